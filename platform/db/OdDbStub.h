// The database's record of one object, which every id of the object points
// at. Only the database floor looks inside it.
#pragma once

#include "OdDbHandle.h"

class OdDbDatabase;
class OdDbObject;

class OdDbStub
{
public:
  OdDbStub(OdDbDatabase* pDb, const OdDbHandle& h) : database(pDb), handle(h) {}

  OdDbDatabase* database;
  OdDbHandle handle;
  // The object, holding one reference while set; null for a handle reserved
  // before its object exists.
  OdDbObject* object = nullptr;
  bool erased = false;
};
