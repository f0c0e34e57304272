// Exploding an element into a block in the coordinates of a plane (what
// the dimension importers place themselves) and a symbol into a block
// definition with its patterns shown.
#include <gtest/gtest.h>

#include <cmath>

#include "../dgn_testkit/LevelDatabaseFixture.h"
#include "CellsFixtures.h"
#include "OdRxObjectImpl.h"
#include "context/DgnImportContext.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionExportPE.h"
#include "explode/DgnPlaneExplode.h"
#include "models/DgViewClasses.h"
#include "protocol/OdDgnImportPE.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace
{
const OdGePoint3d kWorldPoint(1.0, 2.0, 3.0);

// Draws a text at kWorldPoint as the asked part of a dimension; throws
// after it when told to, as a broken dimension would.
class PartDrawer : public OdDgDimensionExportPE
{
public:
  mutable OdUInt32 lastPart = 0xFFFFFFFF;
  bool failAfterText = false;
  void addRef() override {}
  void release() override {}
  void drawDimensionPart(OdDgDimension*, OdGiCommonDraw* draw, OdUInt32 partNumber) const override
  {
    lastPart = partNumber;
    draw->rawGeometry().text(kWorldPoint, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0,
                             OdString("12.5"));
    if (failAfterText)
      throw OdError(eInvalidInput);
  }
};

double dot(const OdGePoint3d& p, const OdGeVector3d& v)
{
  return p.x * v.x + p.y * v.y + p.z * v.z;
}

class PlaneExplode : public cellstest::CellFixture
{
protected:
  void SetUp() override
  {
    cellstest::CellFixture::SetUp();
    dimension = OdDgDimSizeArrow::createObject();
    dimension->set3dFlag(true);
    // Outside any database: a dimension without points is no record the
    // model would take, and the drawing of its part is the test's own.
    library = dimension->isA()->getX(OdDgDimensionExportPE::desc());
    dimension->isA()->addX(OdDgDimensionExportPE::desc(), &drawer);
    freshBlock();
  }
  // A new block in the drawing, as the callers make one for each explode.
  void freshBlock()
  {
    block = OdDbBlockTableRecord::createObject();
    block->setName(OdString().format(L"PlaneBlock%u", ++blocks));
    OdSmartPtr<OdDbBlockTable> table =
        OdDbBlockTable::cast(drawing->getBlockTableId().openObject(OdDb::kForWrite).get());
    table->add(block.get());
  }
  void TearDown() override
  {
    if (library.isNull())
      dimension->isA()->delX(OdDgDimensionExportPE::desc());
    else
      dimension->isA()->addX(OdDgDimensionExportPE::desc(), library.get());
    cellstest::CellFixture::TearDown();
  }
  std::vector<OdGePoint3d> textPositions()
  {
    std::vector<OdGePoint3d> out;
    for (const OdDbEntityPtr& e : entitiesOf(block.get()))
      if (const OdDbText* text = dynamic_cast<const OdDbText*>(e.get()))
        out.push_back(text->position());
    return out;
  }

  PartDrawer drawer;
  OdRxObjectPtr library;
  OdSmartPtr<OdDgDimension> dimension;
  OdDbBlockTableRecordPtr block;
  unsigned blocks = 0;
};
} // namespace

TEST_F(PlaneExplode, EntitiesEndInTheLocalCoordinatesOfThePlane)
{
  // The plane's X axis by the arbitrary-axis rule: world Y x normal near
  // the Z axis (both X and Y parts below 1/64), world Z x normal otherwise.
  const double s = std::sqrt(0.01 * 0.01 + 1.0);
  const OdGeVector3d nearZ(0.01 / s, 0.0, 1.0 / s);
  const OdGeVector3d nearZx = OdGeVector3d(nearZ.z, 0.0, -nearZ.x).normal();
  struct Case
  {
    const char* what;
    OdGeVector3d normal;
    double elevation;
    OdGeVector3d x, y;
  } cases[] = {
    {"world plane", OdGeVector3d(0, 0, 1), 0.0, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0)},
    {"raised world plane", OdGeVector3d(0, 0, 1), 5.0, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0)},
    {"side plane", OdGeVector3d(1, 0, 0), 0.0, OdGeVector3d(0, 1, 0), OdGeVector3d(0, 0, 1)},
    {"nearly flat plane", nearZ, 2.0, nearZx, nearZ.crossProduct(nearZx)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshBlock();
    TD_DGN_IMPORT::explodeElementInPlane(dimension.get(), 0, c.normal, block.get(), c.elevation);
    const std::vector<OdGePoint3d> positions = textPositions();
    ASSERT_EQ(positions.size(), 1u);
    const OdGeVector3d n = c.normal.normal();
    EXPECT_NEAR(positions[0].x, dot(kWorldPoint, c.x), 1e-9);
    EXPECT_NEAR(positions[0].y, dot(kWorldPoint, c.y), 1e-9);
    EXPECT_NEAR(positions[0].z, dot(kWorldPoint, n) - c.elevation, 1e-9);
  }
}

TEST_F(PlaneExplode, TheImportTransformationAndTheSelectorAreHonoured)
{
  OdGeMatrix3d saved;
  TD_DGN_IMPORT::getCellTransform(saved);
  TD_DGN_IMPORT::setCellTransform(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  TD_DGN_IMPORT::explodeElementInPlane(dimension.get(), 7, OdGeVector3d::kZAxis, block.get(), 0.0);
  TD_DGN_IMPORT::setCellTransform(saved);
  EXPECT_EQ(drawer.lastPart, 7u);
  const std::vector<OdGePoint3d> positions = textPositions();
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_NEAR(positions[0].x, kWorldPoint.x - 10.0, 1e-9);
  EXPECT_NEAR(positions[0].y, kWorldPoint.y, 1e-9);
}

TEST_F(PlaneExplode, FailuresKeepWhatWasAppendedAndOtherKindsAreRefused)
{
  // A drawing that throws half way: nothing reaches the caller, and the
  // block holds what the explode had made (nothing here: the explode
  // hands out its entities only when the drawing completes).
  drawer.failAfterText = true;
  EXPECT_NO_THROW(TD_DGN_IMPORT::explodeElementInPlane(dimension.get(), 0, OdGeVector3d::kZAxis, block.get(), 0.0));
  EXPECT_TRUE(textPositions().empty());
  // A graphics element that is no dimension draws no dimension part.
  OdSmartPtr<OdDgLine2d> plain = line(OdGePoint2d(0, 0), OdGePoint2d(1, 0));
  model->addElement(plain.get());
  EXPECT_NO_THROW(TD_DGN_IMPORT::explodeElementInPlane(plain.get(), 0, OdGeVector3d::kZAxis, block.get(), 0.0));
  EXPECT_TRUE(entitiesOf(block.get()).empty());
  // An element that is no graphics element goes back to the caller.
  OdDgElementPtr levelTable = dgn->getLevelTableId().openObject();
  EXPECT_EQ(levelfixture::errorOf([&] {
              TD_DGN_IMPORT::explodeElementInPlane(levelTable.get(), 0, OdGeVector3d::kZAxis, block.get(), 0.0);
            }),
            eNotThatKindOfClass);
}

namespace
{
// A symbol's element: one line outside any clip, one inside a clip (what a
// symbol draws inside its clip boundary), noting what the import showed of
// patterns while it was drawn.
class SymbolProbe : public OdDgLine3d
{
public:
  mutable bool drawn = false;
  mutable bool patternsShown = false;
  mutable bool viewShowsPatterns = false;
  OdDgView* view = nullptr;
  bool subWorldDraw(OdGiWorldDraw* wd) const override
  {
    drawn = true;
    patternsShown = OdDgnImportViewFlags::getCurrent().getShowPatterns();
    viewShowsPatterns = view && view->getViewFlag4();
    const OdGePoint3d outside[2] = {OdGePoint3d(50, 50, 0), OdGePoint3d(60, 50, 0)};
    wd->geometry().polyline(2, outside);
    OdGiClipBoundary boundary;
    boundary.m_Points = {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)};
    wd->geometry().pushClipBoundary(&boundary);
    const OdGePoint3d inside[2] = {OdGePoint3d(1, 1, 0), OdGePoint3d(4, 1, 0)};
    wd->geometry().polyline(2, inside);
    wd->geometry().popClipBoundary();
    return true;
  }
};
} // namespace

TEST_F(PlaneExplode, SymbolsKeepWhatTheirClipHoldsWithPatternsShown)
{
  OdSmartPtr<SymbolProbe> probe(new OdRxObjectImpl<SymbolProbe>(), kOdRxAttach);
  probe->setStartPoint(OdGePoint3d(0, 0, 0));
  probe->setEndPoint(OdGePoint3d(1, 0, 0));
  model->addElement(probe.get());
  // The model's import view, as a model import sets it.
  OdDgViewPtr view = OdDgView::createObject();
  TD_DGN_IMPORT::setCurrentView(view.get());
  view->setViewFlag4(false);
  probe->view = view.get();
  // The import hides patterns, as a view with pattern display off says.
  OdDgnImportViewFlags hidden = OdDgnImportViewFlags::getCurrent();
  hidden.setShowPatterns(false);
  hidden.pushCurrent();

  TD_DGN_IMPORT::explodeSymbolToBlock(probe.get(), block.get());
  EXPECT_TRUE(probe->drawn);
  EXPECT_TRUE(probe->patternsShown);
  EXPECT_TRUE(probe->viewShowsPatterns);
  // Only the line inside the clip is kept, where it was drawn.
  const std::vector<OdDbEntityPtr> kept = entitiesOf(block.get());
  ASSERT_EQ(kept.size(), 1u);
  OdGeExtents3d extents;
  ASSERT_EQ(kept[0]->getGeomExtents(extents), eOk);
  EXPECT_NEAR(extents.minPoint().x, 1.0, 1e-9);
  EXPECT_NEAR(extents.maxPoint().x, 4.0, 1e-9);
  // Both switches are back as they were.
  EXPECT_FALSE(view->getViewFlag4());
  EXPECT_FALSE(OdDgnImportViewFlags::getCurrent().getShowPatterns());
  OdDgnImportViewFlags::popCurrent();
  TD_DGN_IMPORT::setCurrentView(nullptr);

  // An element that is no graphics element leaves the block as it was.
  OdDbBlockTableRecordPtr empty = OdDbBlockTableRecord::createObject();
  OdDgElementPtr levelTable = dgn->getLevelTableId().openObject();
  EXPECT_NO_THROW(TD_DGN_IMPORT::explodeSymbolToBlock(levelTable.get(), empty.get()));
  EXPECT_TRUE(entitiesOf(empty.get()).empty());
}
