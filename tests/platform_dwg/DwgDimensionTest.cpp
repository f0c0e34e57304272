// Dimensions made in code reach DWG copies of each written version as
// their kind, with their points, their block and their per-dimension
// variable overrides.
#include <gtest/gtest.h>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

// Builds one rotated dimension in a new database, writes that database once per version and checks
// each copy that is read back. The dimension is found again by its handle, since object ids belong
// to one database while handles are stored in the drawing. Block *D1 serves both as the
// dimension's own block and as its first arrow block, so two references are checked against one
// handle.
TEST(DwgDimension, KindPointsBlockAndOverridesReachEachVersion)
{
  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.createDatabase();
  OdDbBlockTablePtr blocks = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(L"*D1");
  const OdDbObjectId blockId = blocks->add(block.get());
  OdDbLinePtr line = OdDbLine::createObject();
  line->setEndPoint(OdGePoint3d(10, 0, 0));
  block->appendOdDbEntity(line.get());
  OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
  OdDbRotatedDimensionPtr dim = OdDbRotatedDimension::createObject();
  space->appendOdDbEntity(dim.get());
  dim->setXLine1Point(OdGePoint3d(0, 0, 0));
  dim->setXLine2Point(OdGePoint3d(10, 0, 0));
  dim->setDimLinePoint(OdGePoint3d(10, 4, 0));
  dim->setRotation(0.25);
  dim->setArrowSecondIsFlipped(true);
  dim->setDimBlockId(blockId);
  dim->setTextPosition(OdGePoint3d(5, 4.5, 0));
  dim->useSetTextPosition();
  dim->setDimensionText(L"<> m");
  dim->setDimdec(3);
  dim->setDimtxt(2.5);
  dim->setDimpost(L"<>\"");
  dim->setDimblk1(blockId);
  // Needs the dimension to be in the database already, which the append to model space did; the
  // handle is taken before the pointer is let go.
  const OdDbHandle handle = dim->objectId().handle();
  // The objects opened for write are let go before the writer goes over the database.
  dim.release();
  space.release();
  block.release();
  blocks.release();

  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC32})
  {
    SCOPED_TRACE(version);
    const DwgWriteResult written = odDbWriteDwg(db.get(), version);
    OdDbDatabasePtr copy = odDbReadDwg(written.bytes.data(), written.bytes.size());
    ASSERT_FALSE(copy.isNull());
    OdDbRotatedDimensionPtr r = OdDbRotatedDimension::cast(copy->getOdDbObjectId(handle).openObject().get());
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r->xLine2Point(), OdGePoint3d(10, 0, 0));
    EXPECT_EQ(r->dimLinePoint(), OdGePoint3d(10, 4, 0));
    EXPECT_FALSE(r->isUsingDefaultTextPosition());
    EXPECT_NEAR(r->rotation(), 0.25, 1e-12);
    // The arrow flips have a place from 2007 on.
    EXPECT_FALSE(r->getArrowFirstIsFlipped());
    // The source has this flip set, so the vAC15 and vAC18 copies must read false and the vAC24
    // and vAC32 copies true.
    EXPECT_EQ(r->getArrowSecondIsFlipped(), version >= OdDb::vAC21);
    EXPECT_EQ(r->dimensionText(), OdString(L"<> m"));
    EXPECT_EQ(r->dimBlockId().handle(), blockId.handle());
    EXPECT_EQ(r->dimdec(), 3);
    EXPECT_DOUBLE_EQ(r->dimtxt(), 2.5);
    EXPECT_EQ(r->dimpost(), OdString(L"<>\""));
    EXPECT_EQ(r->dimblk1().handle(), blockId.handle());
  }
}
