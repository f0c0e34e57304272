// A sheet model shows its paper: the boundary and, inside the margins, the
// print area, grey outlines beneath its elements; an attached extension may
// draw either itself.
#include <gtest/gtest.h>

#include <vector>

#include "../dgn_common/DgRecordingDraw.h"
#include "DgDatabase.h"
#include "DgGiContextForDgDatabase.h"
#include "DgHostAppServices.h"
#include "DgModelOperations.h"
#include "DgModelSheet.h"
#include "DgModule.h"
#include "DgTableRecordClasses.h"
#include "OdRxObjectImpl.h"

namespace
{
struct Outline
{
  std::vector<OdGePoint3d> points;
  OdCmEntityColor color;
  int weight;
  OdDbStub* style;
};

class DgnContext : public OdGiContextForDgDatabase
{
};

// Keeps each polyline with the traits it was drawn with; draws for a DGN
// drawing context unless told otherwise.
class SheetDraw : public dgntest::RecordingDraw
{
public:
  explicit SheetDraw(OdGiRegenType regen = kOdGiStandardDisplay) : RecordingDraw(regen) {}
  OdGiContextForDgDatabasePtr dgnContext = OdRxObjectImpl<DgnContext>::createObject();
  bool withContext = true;
  OdGiContext* context() const override { return withContext ? dgnContext.get() : nullptr; }
  mutable std::vector<Outline> outlines;
  mutable OdGiDummySubEntityTraits traits;
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiWorldGeometry& geometry() const override { return m_geometry; }

private:
  class Geometry : public dgntest::RecordingGeometry
  {
  public:
    explicit Geometry(const SheetDraw* o) : draw(o) {}
    void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*,
                  OdGiSelectionMarker) override
    {
      draw->outlines.push_back(
        {std::vector<OdGePoint3d>(v, v + n), draw->traits.trueColor(), draw->traits.lineWeight(), draw->traits.lineType()});
    }
    const SheetDraw* draw;
  };
  mutable Geometry m_geometry{this};
};

class SheetExtension : public OdDgModelSheetPE
{
public:
  int before = 0;
  bool takeBoundary = false;
  bool takePrintArea = false;
  void beforeSheetDraw(const OdDgModel*, OdGiWorldDraw*, std::vector<OdGePoint3d>* boundary) override
  {
    ++before;
    // The extension may move the boundary.
    if (boundary)
      for (OdGePoint3d& p : *boundary)
        p.z = 7.0;
  }
  bool drawSheetBoundary(const OdDgModel*, OdGiWorldDraw*, std::vector<OdGePoint3d>*) override { return takeBoundary; }
  bool drawPrintArea(const OdDgModel*, OdGiWorldDraw*, std::vector<OdGePoint3d>*) override { return takePrintArea; }
};

class ModelSheetDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    model->graphicElementIds().clear();
    model->controlElementIds().clear();
    model->setType(1);
    OdDgSheetModelValues sheet(*model);
    sheet.setSheetWidth(10.0);
    sheet.setSheetHeight(5.0);
  }
  OdDbStub* styleStub(OdUInt32 entryId)
  {
    return reinterpret_cast<OdDbStub*>(db->getLineStyleTable()->getAt(entryId).stub());
  }
};

TEST_F(ModelSheetDraw, BoundaryAndPrintAreaAreGreyOutlines)
{
  OdDgSheetModelValues sheet(*model);
  {
    SheetDraw draw;
    model->worldDraw(&draw);
    EXPECT_TRUE(draw.outlines.empty()) << "nothing is shown without the switches";
  }
  sheet.setShowSheetBoundary(true);
  sheet.setShowPrintArea(true);
  {
    // All margins 0: no print area, whatever its switch says.
    SheetDraw draw;
    OdCmEntityColor callers;
    callers.setRGB(1, 2, 3);
    draw.traits.setTrueColor(callers);
    model->worldDraw(&draw);
    ASSERT_EQ(1u, draw.outlines.size());
    const std::vector<OdGePoint3d> expected{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 5, 0),
                                            OdGePoint3d(0, 5, 0), OdGePoint3d(0, 0, 0)};
    EXPECT_EQ(expected, draw.outlines[0].points);
    EXPECT_EQ(74, draw.outlines[0].color.red());
    EXPECT_EQ(0, draw.outlines[0].weight);
    EXPECT_EQ(styleStub(0), draw.outlines[0].style);
    // The caller's traits come back.
    EXPECT_EQ(callers.color(), draw.traits.trueColor().color());
  }
  sheet.setLeftMargin(1.0);
  {
    SheetDraw draw;
    model->worldDraw(&draw);
    ASSERT_EQ(2u, draw.outlines.size());
    EXPECT_EQ(OdGePoint3d(-1, 0, 0), draw.outlines[0].points[0]);
    EXPECT_EQ(OdGePoint3d(0, 0, 0), draw.outlines[1].points[0]);
    EXPECT_EQ(OdGePoint3d(10, 5, 0), draw.outlines[1].points[2]);
    EXPECT_EQ(styleStub(2), draw.outlines[1].style);
  }
  {
    // A box being measured has no paper in it, nor a drawing that is no
    // DGN drawing; a design model none at all.
    SheetDraw extents(kOdGiForExtents);
    model->worldDraw(&extents);
    EXPECT_TRUE(extents.outlines.empty());
    SheetDraw plain;
    plain.withContext = false;
    model->worldDraw(&plain);
    EXPECT_TRUE(plain.outlines.empty());
    model->setType(0);
    SheetDraw design;
    model->worldDraw(&design);
    EXPECT_TRUE(design.outlines.empty());
  }
}

TEST_F(ModelSheetDraw, AnAttachedExtensionMayDrawEitherOutline)
{
  OdDgSheetModelValues sheet(*model);
  sheet.setShowSheetBoundary(true);
  sheet.setShowPrintArea(true);
  sheet.setTopMargin(0.5);
  OdSmartPtr<SheetExtension> pe = OdRxObjectImpl<SheetExtension>::createObject();
  OdDgModel::desc()->addX(OdDgModelSheetPE::desc(), pe.get());
  {
    SheetDraw draw;
    model->worldDraw(&draw);
    EXPECT_EQ(1, pe->before);
    ASSERT_EQ(2u, draw.outlines.size());
    EXPECT_EQ(7.0, draw.outlines[0].points[0].z);
    EXPECT_EQ(0.0, draw.outlines[1].points[0].z);
  }
  pe->takeBoundary = true;
  {
    SheetDraw draw;
    model->worldDraw(&draw);
    ASSERT_EQ(1u, draw.outlines.size());
    EXPECT_EQ(OdGePoint3d(10, 5, 0), draw.outlines[0].points[2]);
  }
  pe->takePrintArea = true;
  {
    SheetDraw draw;
    model->worldDraw(&draw);
    EXPECT_TRUE(draw.outlines.empty());
  }
  OdDgModel::desc()->delX(OdDgModelSheetPE::desc());
}

TEST(ModelSheetOutline, FewerThanFourPointsDrawNothing)
{
  OdDgModuleScope module;
  OdDgModelPtr loose = OdDgModel::createObject();
  SheetDraw draw;
  odDgDrawSheetOutline(*loose, &draw, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)}, 0);
  EXPECT_TRUE(draw.outlines.empty());
  // Outside a database the outline keeps the caller's line style.
  odDgDrawSheetOutline(*loose, &draw,
                       {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)}, 0);
  ASSERT_EQ(1u, draw.outlines.size());
  EXPECT_EQ(5u, draw.outlines[0].points.size());
  EXPECT_EQ(nullptr, draw.outlines[0].style);
}
} // namespace

namespace
{
TEST_F(ModelSheetDraw, AModelStartsItsElementsAtLineStyleScaleOne)
{
  OdGiDummySubEntityTraits traits;
  traits.setLineTypeScale(5.0);
  const OdUInt32 flags = model->setAttributes(&traits);
  EXPECT_EQ(1.0, traits.lineTypeScale());
  EXPECT_EQ(0x03u, flags & 0x03u);
  EXPECT_EQ(0x02u, model->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)) & 0x02u);
}
} // namespace
