// Writing a drawing database as a DWG file. The database is taken in its
// DXF form (the same records the DXF writer produces), so that every class
// keeps the properties it has there; each record is then stored in the
// DWG form of its kind.
#pragma once

#include <string>
#include <vector>

#include "OdDbDatabase.h"

struct DwgWriteResult
{
  std::string bytes;
  OdDb::DwgVersion version = OdDb::vAC15;         // the version written
  // What could not be stored as asked: kinds left out (with counts), a
  // version written in place of another.
  std::vector<std::string> notes;
};

// The DWG versions this writer stores; others are written as the nearest
// one that it does (noted in the result).
OdDb::DwgVersion dwgWritableVersion(OdDb::DwgVersion version);

// The whole file in memory: nothing is written anywhere until it is
// complete, so a failure never leaves half a file behind. Throws OdError
// for a null database.
DwgWriteResult odDbWriteDwg(OdDbDatabase* pDb, OdDb::DwgVersion version);

// Makes OdDbDatabase::writeFile(kDwg) use this writer.
void odDbInstallDwgWriter();
