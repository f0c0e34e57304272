// Fuzzes the DWG reader: the first byte picks the entry point, the rest is
// the input. Whole files exercise version detection, section locators, the
// 2004 page and section maps and every object; the other entries reach the
// decompressors, the object map and single objects directly (of classes
// decoded by value too), and the last but one reads a file into a database
// the way a recover does, saves it as DWG and reads the copy back; the last
// compresses the input as a page and checks that it decompresses to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "OdError.h"
#include "dwg/DwgCompression.h"
#include "dwg/DwgDrawing.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  const uint8_t mode = data[0];
  const uint8_t* in = data + 1;
  const size_t n = size - 1;
  static const DwgVersion kVersions[] = {DwgVersion::kR13,  DwgVersion::kR14,  DwgVersion::kR2000,
                                         DwgVersion::kR2004, DwgVersion::kR2007, DwgVersion::kR2010,
                                         DwgVersion::kR2013, DwgVersion::kR2018};
  try
  {
    switch (mode % 8)
    {
    case 7:
    {
      if (n >= 1 && n <= 3)
        break;                                      // no page of the form is that short
      const std::vector<OdUInt8> packed = dwgCompressR2004(in, n);
      std::vector<OdUInt8> out(n + 16);
      const std::size_t got = dwgDecompressR2004(packed.data(), packed.size(), out.data(), out.size());
      if (got != n || (n && std::memcmp(out.data(), in, n) != 0))
        std::abort();
      break;
    }
    case 6:
    {
      // The whole road into the database, recovering.
      OdDbAuditInfo audit;
      OdDbDatabasePtr pDb = odDbReadDwg(in, n, &audit);
      // What was read saves as DWG, and the copy reads back whole: a file
      // the writer makes that its own reader refuses is a fault.
      static const OdDb::DwgVersion kWritten[] = {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32};
      const DwgWriteResult copy = odDbWriteDwg(pDb.get(), kWritten[(mode / 8) % 5]);
      try
      {
        odDbReadDwg(copy.bytes.data(), copy.bytes.size());
      }
      catch (const OdError&)
      {
        std::abort();
      }
      break;
    }
    case 0:
    {
      const DwgFile file = DwgFile::open(in, n);
      DwgDrawing::read(file);
      break;
    }
    case 1:
    {
      std::vector<OdUInt8> out(0x7400);
      dwgDecompressR2004(in, n, out.data(), out.size());
      break;
    }
    case 2:
    {
      std::vector<OdUInt8> out(0x7400);
      dwgDecompressR2007(in, n, out.data(), out.size());
      break;
    }
    case 3:
    {
      std::vector<std::string> problems;
      DwgDrawing::readObjectMap(std::vector<OdUInt8>(in, in + n), problems);
      break;
    }
    case 4:
    {
      std::vector<std::string> problems;
      DwgDrawing::readClasses(std::vector<OdUInt8>(in, in + n), kVersions[(mode / 6) % 8], mode & 0x40 ? 5 : 0,
                              CP_ANSI_1252, problems);
      break;
    }
    default:
    {
      // With the top bit of the mode the classes are ones the reader
      // decodes by value (tables, multileaders), else nameless ones.
      static const char* const kNamed[] = {"ACAD_TABLE", "MULTILEADER", "MLEADERSTYLE"};
      std::vector<DwgClass> classes(3);
      for (int i = 0; i < 3; ++i)
      {
        classes[i].number = 500 + i;
        classes[i].isEntity = (mode & 0x80) ? i < 2 : i == 1;
        if (mode & 0x80)
          classes[i].dxfName = kNamed[i];
      }
      DwgDrawing::readObject(std::vector<OdUInt8>(in, in + n), 0, kVersions[(mode / 6) % 8], CP_ANSI_1252, classes);
      break;
    }
    }
  }
  catch (const OdError&)
  {
  }
  return 0;
}
