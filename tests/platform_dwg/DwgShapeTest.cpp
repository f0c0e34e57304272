// Shapes read from DWG: where and how they are drawn, and their name from
// the shape file of their style when that file is found beside the drawing
// (else their number); written back with their number.
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include "DwgTestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdFontTable.h"
#include "OdShxFont.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace fs = std::filesystem;

namespace {

OdDbShapePtr shapeOf(OdDbDatabase* pDb, OdUInt64 handle)
{
  return OdDbShape::cast(pDb->getOdDbObjectId(OdDbHandle(handle)).openObject().get());
}

// A folder of its own for one test, removed at the end.
struct TempFolder
{
  fs::path path;
  explicit TempFolder(const std::string& name)
      : path(fs::temp_directory_path() / ("vt_dwg_shape_" + name + "_" + std::to_string(::getpid())))
  {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempFolder() { fs::remove_all(path); }
};

TEST(DwgShapes, ReadWhereTheirDxfTwinsPutThem)
{
  const fs::path dwg = testdataDir() / "dwg/libredwg/2000/entities-2d.dwg";
  const fs::path dxf = testdataDir() / "dxf/libredwg/2000/entities-2d.dxf";
  if (!fs::exists(dwg) || !fs::exists(dxf))
    GTEST_SKIP() << "no test data under " << testdataDir();
  const std::vector<OdUInt8> a = readAll(dwg), b = readAll(dxf);
  OdDbAuditInfo audit;
  OdDbDatabasePtr pDwg = odDbReadDwg(a.data(), a.size());
  OdDbDatabasePtr pDxf = odDbReadDxf(b.data(), b.size(), &audit);
  OdDbShapePtr pShape = shapeOf(pDwg.get(), 0x39), pTwin = shapeOf(pDxf.get(), 0x39);
  ASSERT_FALSE(pShape.isNull());
  ASSERT_FALSE(pTwin.isNull());
  EXPECT_TRUE(pShape->position().isEqualTo(pTwin->position()));
  EXPECT_DOUBLE_EQ(pShape->size(), pTwin->size());
  EXPECT_NEAR(pShape->rotation(), pTwin->rotation(), 1e-12);
  // Its shape file (es.shx) is not at hand: the shape keeps its number.
  EXPECT_EQ(pShape->name().toUtf8(), "#131");
  EXPECT_EQ(pTwin->name().toUtf8(), "DIODE");
}

// The shape file beside the drawing names the shape as the DXF twin does;
// a copy keeps the shape's number, and a drawing whose shape is named is
// saved with the number from the shape file.
TEST(DwgShapes, NamedFromTheShapeFileBesideTheDrawing)
{
  const fs::path dwg = testdataDir() / "dwg/acadsharp/sample_AC1015.dwg";
  const fs::path shx = testdataDir() / "shx/acadsharp/test_shape.shx";
  if (!fs::exists(dwg) || !fs::exists(shx))
    GTEST_SKIP() << "no test data under " << testdataDir();
  odDbInstallDwgReader();
  odgiFontTable().addLoader(odShxFontLoader);
  OdDbHostAppServices services;
  TempFolder without("without");
  fs::copy_file(dwg, without.path / "drawing.dwg");
  OdDbDatabasePtr pAlone = services.readFile(OdString((without.path / "drawing.dwg").string()));
  ASSERT_FALSE(shapeOf(pAlone.get(), 0x889).isNull());
  EXPECT_EQ(shapeOf(pAlone.get(), 0x889)->name().toUtf8(), "#1");

  TempFolder with("with");
  fs::copy_file(dwg, with.path / "drawing.dwg");
  fs::copy_file(shx, with.path / "test_shape.shx");
  OdDbDatabasePtr pDb = services.readFile(OdString((with.path / "drawing.dwg").string()));
  OdDbShapePtr pShape = shapeOf(pDb.get(), 0x889);
  ASSERT_FALSE(pShape.isNull());
  EXPECT_EQ(pShape->name().toUtf8(), "MY-SHAPE");

  for (OdDbDatabase* pSource : {pAlone.get(), pDb.get()})
    for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC32})
    {
      SCOPED_TRACE(OdDb::versionName(version));
      const DwgWriteResult written = odDbWriteDwg(pSource, version);
      for (const std::string& note : written.notes)
        EXPECT_EQ(note.find("SHAPE"), std::string::npos) << note;
      OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
      OdDbShapePtr pCopied = shapeOf(pCopy.get(), 0x889);
      ASSERT_FALSE(pCopied.isNull());
      // Read from bytes alone, the copy has no folder to look in.
      EXPECT_EQ(pCopied->name().toUtf8(), "#1");
      EXPECT_TRUE(pCopied->position().isEqualTo(pShape->position()));
      EXPECT_DOUBLE_EQ(pCopied->size(), pShape->size());
    }
}

} // namespace
