// The measuring DGN dimensions as drawing dimensions: the definition
// points, orientation and kind each DGN kind gives, segment by segment,
// from small dimensions made in the test's model.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "../dgn_dimensions/DimensionDrawSetUp.h"
#include "CellsFixtures.h"
#include "context/DgnImportContext.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimRotation.h"
#include "dimensions/DgDimensionExportPE.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgnDimensionImport.h"
#include "dimensions/DgnDimensionKindImport.h"
#include "dimensions/DgnDimensionKindSupport.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

CDGDimensionPoint at(double x, double y, double offset = 0.0, OdUInt16 flags = 0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  p.setDimLineOffset(offset);
  p.setFlags(flags);
  return p;
}

// A point at (x, y, z) with its flag word (0x2: an offset from point 0,
// 0x10: no witness line) and its offsets along and across.
CDGDimensionPoint at3(double x, double y, double z, OdUInt16 flags = 0, double along = 0.0, double across = 0.0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, z));
  p.setDimLineOffset(along);
  p.setSecondOffset(across);
  p.setFlags(flags);
  return p;
}

// A view option turning the view by `degrees` (a 2D dimension keeps its
// 2 x 2 matrix column by column).
void setViewTurn(OdDgDimension* dim, double degrees)
{
  OdSmartPtr<OdDgDimOptionView> view =
    OdDgDimOptionView::cast(OdDgDimOption::createObject(OdDgDimOption::kView).get());
  const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
  view->setRotation3d(c, s, -s, c);
  dim->setOption(view.get());
}

void expectPoint(const OdGePoint3d& got, const OdGePoint3d& want, const char* what)
{
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
  EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// Two angles alike up to whole turns.
void expectAngle(double got, double want, const char* what)
{
  EXPECT_NEAR(std::cos(got), std::cos(want), 1e-9) << what;
  EXPECT_NEAR(std::sin(got), std::sin(want), 1e-9) << what;
}

class DimensionKinds : public cellstest::CellFixture
{
protected:
  // A dimension of `kind` in the model: text 1 high, text margin 0.25,
  // witness offset and extension 0.25, no stack offset; `edit` changes
  // the record after its points went in. A 3D one keeps its rotation as
  // a quaternion (the identity), so that a view can turn it over.
  OdSmartPtr<OdDgDimension> place(OdRxClass* kind, const std::vector<CDGDimensionPoint>& points,
                                  const dimdraw::RecordEdit& edit = {}, double textHeight = 1.0,
                                  bool threeD = false)
  {
    const dimdraw::DimensionSizes sizes{
      textHeight, textHeight, {{0, 0.25}, {1, 0.25}, {3, 0.25}, {4, 1.0}, {5, 0.5}, {6, 0.25}, {7, 0.0}}, true};
    OdSmartPtr<OdDgDimension> dim = dimdraw::makeDimension(
      kind, sizes,
      [&](EDimension& r) {
        // Aligned texts, terminators inside: the plain layout.
        r.setDimFlags(r.getDimFlags() & ~((1u << 10) | (3u << 21)));
        for (const CDGDimensionPoint& p : points)
          EXPECT_EQ(r.appendPoint(p), eOk);
      },
      edit);
    // The kind of rotation a dimension keeps is fixed before it joins a
    // model.
    if (threeD)
    {
      dim->set3dFlag(true);
      dim->setRotation3d(OdGeQuaternion(1, 0, 0, 0));
    }
    model->addElement(dim.get());
    return dim;
  }
  // A diameter seen as a line of `kind` and `alignment` through `points`
  // comes in as one rotated dimension with these DXF 13, 14 and 10.
  void expectDiameterLine(OdRxClass* kind, OdUInt32 alignment, const std::vector<CDGDimensionPoint>& points,
                          const OdGePoint3d& first, const OdGePoint3d& second, const OdGePoint3d& line)
  {
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(kind, points, [&](EDimension& r) {
      r.setDimFlags((r.getDimFlags() & ~(3u << 12)) | (alignment << 12));
    });
    import(dim.get());
    const auto dims = made<OdDbRotatedDimension>();
    ASSERT_EQ(dims.size(), 1u);
    expectPoint(dims[0]->xLine1Point(), first, "DXF 13");
    expectPoint(dims[0]->xLine2Point(), second, "DXF 14");
    expectPoint(dims[0]->dimLinePoint(), line, "DXF 10");
  }
  // A new block to import into, so that each case counts its own.
  void freshSpace()
  {
    space = OdDbBlockTableRecord::createObject();
    space->setName(OdString().format(L"Case%u", ++cases));
    OdSmartPtr<OdDbBlockTable> table =
      OdDbBlockTable::cast(drawing->getBlockTableId().openObject(OdDb::kForWrite).get());
    table->add(space.get());
  }
  template <class T> std::vector<OdSmartPtr<T>> made()
  {
    std::vector<OdSmartPtr<T>> out;
    for (const OdDbEntityPtr& e : entitiesOf(space.get()))
      if (T* t = dynamic_cast<T*>(e.get()))
        out.push_back(OdSmartPtr<T>(t));
    return out;
  }
  std::size_t dimensionCount()
  {
    std::size_t n = 0;
    for (const OdDbEntityPtr& e : entitiesOf(space.get()))
      if (dynamic_cast<OdDbDimension*>(e.get()))
        ++n;
    return n;
  }
  unsigned cases = 0;
};
} // namespace

TEST_F(DimensionKinds, ATwoPointSizeDimensionIsOneRotatedDimensionThroughPointZerosOffset)
{
  OdSmartPtr<OdDgDimension> dim = place(OdDgDimSizeArrow::desc(), {at(0, 0, 3), at(10, 0)});
  import(dim.get());
  const auto dims = made<OdDbRotatedDimension>();
  ASSERT_EQ(dims.size(), 1u);
  expectPoint(dims[0]->xLine1Point(), OdGePoint3d(0, 0, 0), "DXF 13");
  expectPoint(dims[0]->xLine2Point(), OdGePoint3d(10, 0, 0), "DXF 14");
  expectPoint(dims[0]->dimLinePoint(), OdGePoint3d(10, 3, 0), "DXF 10");
  expectAngle(dims[0]->rotation(), 0.0, "rotation");
  EXPECT_NEAR(dims[0]->normal().z, 1.0, 1e-12);
  EXPECT_FALSE(dims[0]->dimBlockId().isNull()) << "the DGN graphics as its block";
}

TEST_F(DimensionKinds, TheWitnessAngleSlantsTheExtensionLinesAndMovesTheLinePoint)
{
  struct Case
  {
    double witnessDegrees;
    double oblique;
    OdGePoint3d linePoint;
  } cases[] = {
    {90.0, -kPi / 2, OdGePoint3d(10, 3, 0)},
    // W leans by 30 degrees towards x: the line is 3 along W from point
    // 0, and the second witness line runs along W from (10, 0).
    {60.0, kPi / 3 - kPi, OdGePoint3d(11.5, 1.5 * std::sqrt(3.0), 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.witnessDegrees);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimSizeArrow::desc(), {at(0, 0, 3), at(10, 0)});
    setDimWitnessAngle(dim.get(), c.witnessDegrees * kPi / 180.0);
    import(dim.get());
    const auto dims = made<OdDbRotatedDimension>();
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_NEAR(dims[0]->oblique(), c.oblique, 1e-9);
    expectPoint(dims[0]->dimLinePoint(), c.linePoint, "DXF 10");
  }
}

TEST_F(DimensionKinds, AStackedDimensionMeasuresEverySegmentFromPointZeroEachLineFurtherOut)
{
  OdSmartPtr<OdDgDimension> dim = place(OdDgDimStackedLocation::desc(), {at(0, 0, 2), at(10, 0), at(16, 0), at(25, 0)},
                                        [](EDimension& r) { r.setTemplateFlags(r.getTemplateFlags() | (1u << 15)); });
  import(dim.get());
  const auto dims = made<OdDbRotatedDimension>();
  ASSERT_EQ(dims.size(), 3u);
  // No stack offset: 2 x text height + text margin between the lines.
  const double G = 2 * 1.0 + 0.25;
  const double ends[] = {10, 16, 25};
  for (std::size_t i = 0; i < dims.size(); ++i)
  {
    SCOPED_TRACE(i);
    expectPoint(dims[i]->xLine1Point(), OdGePoint3d(0, 0, 0), "DXF 13");
    expectPoint(dims[i]->xLine2Point(), OdGePoint3d(ends[i], 0, 0), "DXF 14");
    expectPoint(dims[i]->dimLinePoint(), OdGePoint3d(ends[i], 2 + G * double(i), 0), "DXF 10");
  }
}

TEST_F(DimensionKinds, ChainedSegmentsWhoseTextsCollideAreLiftedUnlessTheTerminatorsAreOutside)
{
  struct Case
  {
    const char* what;
    OdUInt32 orientation;
    bool textOnLine;
    bool lifted;
    bool fitOff;
  } cases[] = {
    {"terminators inside", 0, true, true, false},
    {"terminators inside, text above the line", 0, false, true, false},
    {"terminators outside", 1, true, false, false},
    {"terminators reversed", 2, true, false, false},
    // The DGN drawing of the dimension (its block) keeps the line where it
    // is with fit off; the line point must stay with it.
    {"fit off", 0, true, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim =
      place(OdDgDimSizeArrow::desc(), {at(0, 0, 3), at(20, 0), at(20.5, 0), at(21, 0)}, [&](EDimension& r) {
        // Flag bit 9 set puts the text on the line (placement 0).
        r.setDimFlags((r.getDimFlags() & ~((3u << 21) | (1u << 9) | (1u << 16))) | (c.orientation << 21) |
                      (c.textOnLine ? 1u << 9 : 0u) | (c.fitOff ? 1u << 16 : 0u));
      });
    import(dim.get());
    // The spacing without stack offset is text height + text margin (one
    // text height more for a text off the line), or text height + the
    // laid-out text's height when that is taller.
    const double h = TD_DGN_IMPORT::getDimensionExportPE(dim.get())->getTextHeight(dim.get(), 2);
    const double S = c.textOnLine ? 1.25 : 2.25;
    const double lift = !c.lifted ? 0.0 : h > S ? 1.0 + h : S;
    const auto dims = made<OdDbRotatedDimension>();
    ASSERT_EQ(dims.size(), 3u);
    EXPECT_NEAR(dims[0]->dimLinePoint().y, 3.0, 1e-9);
    EXPECT_NEAR(dims[1]->dimLinePoint().y, 3.0 + lift, 1e-9);
    // The third segment starts from the second's line again and takes the
    // spacing the first collision left.
    EXPECT_NEAR(dims[2]->dimLinePoint().y, 3.0 + lift, 1e-9);
    expectPoint(dims[2]->xLine1Point(), OdGePoint3d(20.5, 0, 0), "DXF 13 of the third");
  }
}

TEST_F(DimensionKinds, ADimensionThatDrawsNothingOrHasTooFewPointsImportsNothing)
{
  struct Case
  {
    const char* what;
    OdRxClass* kind;
    std::vector<CDGDimensionPoint> points;
    bool suppressed;
  } cases[] = {
    {"suppressed size", OdDgDimSizeArrow::desc(), {at(0, 0, 3), at(10, 0)}, true},
    {"suppressed angle", OdDgDimAngleSize::desc(), {at(0, 0), at(4, 0), at(0, 4)}, true},
    {"suppressed radius", OdDgDimRadius::desc(), {at(0, 0), at(5, 0), at(3, 4)}, true},
    {"two-point radius", OdDgDimRadius::desc(), {at(0, 0), at(5, 0)}, false},
    {"two-point diameter", OdDgDimDiameter::desc(), {at(0, 0), at(5, 0)}, false},
    {"two-point parallel diameter", OdDgDimDiameterParallel::desc(), {at(0, 0), at(5, 0)}, false},
    {"two-point perpendicular diameter", OdDgDimDiameterPerpendicular::desc(), {at(0, 0), at(5, 0)}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgDimension> dim = place(c.kind, c.points, [&](EDimension& r) {
      r.fixedPartForChange().suppressed = c.suppressed ? 1u : 0u;
    });
    import(dim.get());
    EXPECT_EQ(dimensionCount(), 0u);
  }
}

TEST_F(DimensionKinds, AThreePointAngleIsAnAngularDimensionAboutPointZeroSweptEitherWay)
{
  for (const bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimAngleSize::desc(), {at(0, 0), at(4, 0, 1), at(0, 4)}, [&](EDimension& r) {
      EDimensionFixedPart& f = r.fixedPartForChange();
      // An angle, with unit labels that an angle shows none of.
      f.textFormatFlags |= 1u | (1u << 6);
      f.auxShort = static_cast<OdInt16>(reversed ? (f.auxShort | 0x10) : (f.auxShort & ~0x10));
    });
    import(dim.get());
    const auto dims = made<OdDb3PointAngularDimension>();
    ASSERT_EQ(dims.size(), 1u);
    expectPoint(dims[0]->centerPoint(), OdGePoint3d(0, 0, 0), "centre");
    expectPoint(dims[0]->xLine1Point(), reversed ? OdGePoint3d(0, 4, 0) : OdGePoint3d(4, 0, 0), "DXF 13");
    expectPoint(dims[0]->xLine2Point(), reversed ? OdGePoint3d(4, 0, 0) : OdGePoint3d(0, 4, 0), "DXF 14");
    // The arc runs at the first arm's distance plus its offset.
    EXPECT_NEAR(dims[0]->arcPoint().asVector().length(), 5.0, 1e-9);
    EXPECT_TRUE(dims[0]->dimpost().isEmpty());
    EXPECT_TRUE(dims[0]->dimmzs().isEmpty());
  }
}

TEST_F(DimensionKinds, AnArcSizeOfALengthIsAnArcDimensionWithTheUnitTemplates)
{
  OdSmartPtr<OdDgDimension> dim = place(OdDgDimArcSize::desc(), {at(0, 0), at(4, 0, 1), at(0, 4)},
                                        [](EDimension& r) {
                                          // A length, the arc where the points put it,
                                          // its unit labels shown.
                                          r.fixedPartForChange().textFormatFlags &= ~1u;
                                          r.fixedPartForChange().textFormatFlags |= 1u << 6;
                                          r.setTemplateFlags(r.getTemplateFlags() & ~(1u << 31));
                                        });
  import(dim.get());
  const auto dims = made<OdDbArcDimension>();
  ASSERT_EQ(dims.size(), 1u);
  expectPoint(dims[0]->centerPoint(), OdGePoint3d(0, 0, 0), "centre");
  expectPoint(dims[0]->xLine1Point(), OdGePoint3d(4, 0, 0), "DXF 13");
  expectPoint(dims[0]->xLine2Point(), OdGePoint3d(0, 4, 0), "DXF 14");
  EXPECT_NE(dims[0]->dimpost().find(L"<>"), -1) << dims[0]->dimpost().c_str();
  // The sub unit's label, for values below one master unit.
  EXPECT_FALSE(dims[0]->dimmzs().isEmpty());
  EXPECT_TRUE(made<OdDb3PointAngularDimension>().empty());
}

TEST_F(DimensionKinds, ARadiusTakesItsFitFromWhereItsLeaderEnds)
{
  struct Case
  {
    const char* what;
    CDGDimensionPoint textPoint;
    OdUInt32 templateCode;
    bool inside, textOutside;
    int fit, move;
  } cases[] = {
    {"inside", at(3, 0), 0, true, false, 1, 0},
    {"inside with a template code", at(3, 0), 1, true, true, 1, 2},
    {"on the circle", at(0, 5), 0, false, false, -1, 0},
    {"outside with a template code", at(0, 8), 1, false, true, -1, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimRadius::desc(), {at(0, 0), at(5, 0), c.textPoint}, [&](EDimension& r) {
      r.setTemplateFlags((r.getTemplateFlags() & ~7u) | c.templateCode);
    });
    import(dim.get());
    const auto dims = made<OdDbRadialDimension>();
    ASSERT_EQ(dims.size(), 1u);
    expectPoint(dims[0]->center(), OdGePoint3d(0, 0, 0), "centre");
    expectPoint(dims[0]->chordPoint(), OdGePoint3d(5, 0, 0), "chord point");
    EXPECT_EQ(dims[0]->dimtix(), c.inside);
    EXPECT_EQ(dims[0]->dimtofl(), c.textOutside);
    if (c.fit >= 0)
      EXPECT_EQ(dims[0]->dimatfit(), c.fit);
    EXPECT_EQ(dims[0]->dimtmove(), c.move);
  }
}

TEST_F(DimensionKinds, ADiameterEndsItsLeaderAtTheLastPointAndSpansTheCircle)
{
  OdSmartPtr<OdDgDimension> dim = place(OdDgDimDiameter::desc(), {at(0, 0), at(5, 0), at(3, 4), at(8, 6)});
  import(dim.get());
  const auto dims = made<OdDbDiametricDimension>();
  ASSERT_EQ(dims.size(), 1u);
  expectPoint(dims[0]->chordPoint(), OdGePoint3d(5, 0, 0), "chord point");
  expectPoint(dims[0]->farChordPoint(), OdGePoint3d(-5, 0, 0), "far chord point");
  EXPECT_NEAR(dims[0]->leaderLength(), 0.0, 1e-12);
  // Point 3, outside the circle, is where the leader ends.
  EXPECT_FALSE(dims[0]->dimtix());
}

TEST_F(DimensionKinds, AParallelDiameterLiesAcrossTheCircleByItsAlignment)
{
  struct Case
  {
    const char* what;
    OdUInt32 alignment;
    CDGDimensionPoint textPoint;
    OdGePoint3d first, second, line;
  } cases[] = {
    // Square to the direction from the centre to point 2, through it.
    {"following point 2", 2, at(0, 8), OdGePoint3d(-5, 0, 0), OdGePoint3d(5, 0, 0), OdGePoint3d(5, 8, 0)},
    // Point 2 below the centre: the line's ends change places so that it
    // still runs left to right seen from the circle.
    {"following point 2 below", 3, at(0, -8), OdGePoint3d(-5, 0, 0), OdGePoint3d(5, 0, 0),
     OdGePoint3d(-5, -8, 0)},
    // Snapped to the drawing's axes: the diameter along x, the line at
    // point 2's distance from it.
    {"drawing axes", 1, at(2, 8), OdGePoint3d(-5, 0, 0), OdGePoint3d(5, 0, 0), OdGePoint3d(5, 8, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    expectDiameterLine(OdDgDimDiameterParallel::desc(), c.alignment, {at(0, 0), at(5, 0), c.textPoint}, c.first,
                       c.second, c.line);
  }
}

TEST_F(DimensionKinds, APerpendicularDiameterSpreadsTowardsItsTextPoint)
{
  OdSmartPtr<OdDgDimension> dim = place(OdDgDimDiameterPerpendicular::desc(), {at(0, 0), at(5, 0), at(0, 8)});
  import(dim.get());
  const auto dims = made<OdDbRotatedDimension>();
  ASSERT_EQ(dims.size(), 1u);
  expectPoint(dims[0]->xLine1Point(), OdGePoint3d(0, 5, 0), "DXF 13");
  expectPoint(dims[0]->xLine2Point(), OdGePoint3d(0, -5, 0), "DXF 14");
  // Point 2 lies in the circle's plane: the line runs through the two.
  expectPoint(dims[0]->dimLinePoint(), OdGePoint3d(0, -5, 0), "DXF 10");
  expectAngle(dims[0]->rotation(), -kPi / 2, "rotation");
}

TEST_F(DimensionKinds, AnOrdinateOfOnePointMeasuresItsOwnDatumAlongTheAxisItsLeaderCrosses)
{
  struct Case
  {
    double degrees;
    bool xType;
    // Group 51 in degrees: the turn from the extension direction to the
    // view axis the ordinate measures across, taken as a line (within a
    // right angle either way), so that a slight turn of the dimension
    // turns it slightly and never half round.
    double horizontal;
  } cases[] = {
    // The extension direction within 45 degrees of the view's x axis:
    // a Y-type ordinate; farther off, an X-type one.
    {0.0, false, 0.0},
    {1.0, false, -1.0},
    {30.0, false, -30.0},
    {60.0, true, 30.0},
    {90.0, true, 0.0},
    {120.0, true, -30.0},
    {160.0, false, 20.0},
    {200.0, false, -20.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.degrees);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimOrdinate::desc(), {at(3, 4)});
    dim->setRotation2d(OdGeMatrix3d::rotation(c.degrees * kPi / 180.0, OdGeVector3d::kZAxis));
    import(dim.get());
    const auto dims = made<OdDbOrdinateDimension>();
    ASSERT_EQ(dims.size(), 1u);
    expectPoint(dims[0]->definingPoint(), OdGePoint3d(3, 4, 0), "feature location");
    expectPoint(dims[0]->origin(), OdGePoint3d(3, 4, 0), "origin");
    EXPECT_EQ(dims[0]->isUsingXAxis(), c.xType);
    EXPECT_NEAR(dims[0]->dxfGroups().getDouble(51, -1.0, "AcDbDimension"), c.horizontal, 1e-9);
  }
}

TEST_F(DimensionKinds, OrderedOrdinatesStartFromTheMostNegativePoint)
{
  OdSmartPtr<OdDgDimension> dim = place(OdDgDimOrdinate::desc(), {at(0, 0), at(0, 3), at(0, -2)},
                                        [](EDimension& r) { r.setTemplateFlags(r.getTemplateFlags() | (1u << 15)); });
  import(dim.get());
  const auto dims = made<OdDbOrdinateDimension>();
  ASSERT_EQ(dims.size(), 3u);
  const double features[] = {-2, 0, 3};
  for (std::size_t i = 0; i < dims.size(); ++i)
  {
    SCOPED_TRACE(i);
    expectPoint(dims[i]->origin(), OdGePoint3d(0, -2, 0), "origin");
    expectPoint(dims[i]->definingPoint(), OdGePoint3d(0, features[i], 0), "feature location");
  }
}

TEST_F(DimensionKinds, StackedOrdinateTextsArePushedPastTheirNeighboursEvenByHiddenOnes)
{
  // Text height 0.25 and margin 0.25: texts step 0.5 apart.
  struct Case
  {
    const char* what;
    OdUInt16 middleFlags;
    bool noStacking;
    std::size_t count;
    double lastLeaderEnd;
  } cases[] = {
    // Pushed across by 0.3, up to the limit the 1.0 point left (1.5).
    {"all shown", 0, false, 3, 1.5},
    {"the middle one without witness line", 0x10, false, 2, 1.5},
    // The info linkage's switch keeps every text at its point.
    {"stacking off", 0, true, 3, 1.2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(
      OdDgDimOrdinate::desc(), {at(0, 0), at(0, 1.0, 0, c.middleFlags), at(0, 1.2)},
      [&](EDimension& r) {
        r.setTemplateFlags(r.getTemplateFlags() | (1u << 15));
        if (c.noStacking)
          r.setInfoFlagB18(true);
      },
      0.25);
    import(dim.get());
    const auto dims = made<OdDbOrdinateDimension>();
    ASSERT_EQ(dims.size(), c.count);
    const OdDbOrdinateDimension* last = dims.back().get();
    expectPoint(last->definingPoint(), OdGePoint3d(0, 1.2, 0), "feature location");
    expectPoint(last->leaderEndPoint(), OdGePoint3d(0, c.lastLeaderEnd, 0), "leader end");
    if (c.count == 3)
      expectPoint(dims[1]->leaderEndPoint(), OdGePoint3d(0, 1.0, 0), "the first keeps its place");
  }
}

TEST_F(DimensionKinds, TheExportExtensionIsTheDimensionsOrAnError)
{
  EXPECT_EQ(TD_DGN_IMPORT::getDimensionExportPE(nullptr), nullptr);
  OdSmartPtr<OdDgDimension> dim = place(OdDgDimSizeArrow::desc(), {at(0, 0), at(1, 0)});
  EXPECT_NE(TD_DGN_IMPORT::getDimensionExportPE(dim.get()), nullptr);
  OdSmartPtr<OdDgLine2d> other = line(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  try
  {
    TD_DGN_IMPORT::getDimensionExportPE(other.get());
    ADD_FAILURE() << "no error for an element without the extension";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
}

TEST_F(DimensionKinds, ADrawingDimensionClassThatIsNotLoadedIsNamedInTheError)
{
  try
  {
    TD_DGN_IMPORT::dimkind::createThroughClass(nullptr, "OdDbRotatedDimension");
    ADD_FAILURE() << "no error for a missing class";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.description(), OdString("OdDbOdDbRotatedDimensionis not loaded"));
  }
}

TEST_F(DimensionKinds, TheExportExtensionReadsTheInfoLinkageAndTheWitnessAngle)
{
  OdSmartPtr<OdDgDimension> dim = place(OdDgDimOrdinate::desc(), {at(0, 0), at(0, 2)});
  const OdDgDimensionExportPE* pe = TD_DGN_IMPORT::getDimensionExportPE(dim.get());
  // Without an info linkage every value is off, the angle a right one.
  EXPECT_FALSE(pe->getInfoFlag18(dim.get()));
  EXPECT_FALSE(pe->getFitWordBit8(dim.get()));
  EXPECT_EQ(pe->getInfoDistance(dim.get()), 0.0);
  EXPECT_NEAR(pe->getWitnessLineAngle(dim.get()), kPi / 2, 1e-12);

  dim->kindRecordForChange().setInfoFlagB18(true);
  EXPECT_TRUE(pe->getInfoFlag18(dim.get()));
  EXPECT_FALSE(pe->getFitWordBit8(dim.get()));
  dim->kindRecordForChange().setInfoFlagC8(true);
  EXPECT_TRUE(pe->getFitWordBit8(dim.get()));
  dim->setOrdinateValue(2.5);
  EXPECT_NEAR(pe->getInfoDistance(dim.get()), 2.5, 1e-9);
  setDimWitnessAngle(dim.get(), 1.0);
  EXPECT_NEAR(pe->getWitnessLineAngle(dim.get()), 1.0, 1e-12);
  // Nothing to answer for: no element, or one that is no dimension.
  EXPECT_FALSE(pe->getInfoFlag18(nullptr));
  OdSmartPtr<OdDgLine2d> other = line(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  EXPECT_EQ(pe->getWitnessLineAngle(other.get()), 0.0);
  EXPECT_EQ(pe->getTextWidth(other.get(), 1), 0.0);
}

namespace
{
OdDgAssocPointRootPtr associationTo(OdUInt64 element)
{
  OdSmartPtr<OdDgLinearAssociation> link = OdDgLinearAssociation::cast(OdDgLinearAssociation::desc()->create().get());
  link->setElementId(element);
  return OdDgAssocPointRootPtr(link.get());
}

// The element the association in a slot of a record points at; 0 for an
// empty slot.
OdUInt64 slotElement(const TD_DGN_IMPORT::PendingDimAssociation& record, std::size_t slot)
{
  const OdDgAssocPointRoot* root = record.slots[slot].get();
  return root ? root->getElementId() : 0;
}
} // namespace

TEST_F(DimensionKinds, EachSegmentRecordsTheAssociationsOfItsOwnPoints)
{
  struct Case
  {
    const char* what;
    OdRxClass* kind;
    std::vector<CDGDimensionPoint> points;
    // Per drawing dimension: the elements of slots 0 to 2 and the
    // diameter flag.
    std::vector<std::array<OdUInt64, 4>> records;
    OdUInt32 templateBits = 0;
    // Which points get an association (to element 100 + index).
    std::vector<OdUInt32> associated = {0, 2};
    // The ordinates' start distance.
    double start = 0.0;
  } cases[] = {
    // Point 1 has no association: its slots stay empty. An ordinate
    // without start distance keeps the datum's in slot 0.
    {"chained size", OdDgDimSizeArrow::desc(), {at(0, 0, 3), at(10, 0), at(20, 0)}, {{100, 0, 0, 0}, {0, 102, 0, 0}}},
    {"angle", OdDgDimAngleSize::desc(), {at(0, 0), at(4, 0, 1), at(0, 4)}, {{0, 102, 100, 0}}},
    // Stacked segments all start at point 0; chained angles run arm to
    // arm, stacked ones from the first arm, all about point 0.
    {"stacked size",
     OdDgDimStackedLocation::desc(),
     {at(0, 0, 3), at(10, 0), at(20, 0)},
     {{100, 0, 0, 0}, {100, 102, 0, 0}},
     1u << 15},
    {"chained angle",
     OdDgDimAngleSize::desc(),
     {at(0, 0), at(4, 0, 1), at(0, 4), at(-4, 0)},
     {{101, 102, 100, 0}, {102, 103, 100, 0}},
     0,
     {0, 1, 2, 3}},
    {"stacked angle",
     OdDgDimAngleSize::desc(),
     {at(0, 0), at(4, 0, 1), at(0, 4), at(-4, 0)},
     {{101, 102, 100, 0}, {101, 103, 100, 0}},
     1u << 15,
     {0, 1, 2, 3}},
    {"radius", OdDgDimRadius::desc(), {at(0, 0), at(5, 0), at(3, 0)}, {{100, 0, 0, 0}}},
    {"perpendicular diameter", OdDgDimDiameterPerpendicular::desc(), {at(0, 0), at(5, 0), at(0, 8)},
     {{100, 0, 0, 1}}},
    {"ordinate", OdDgDimOrdinate::desc(), {at(0, 0), at(0, 2), at(0, 4)},
     {{100, 100, 0, 0}, {100, 0, 0, 0}, {100, 102, 0, 0}}},
    // Ordered ordinates: each records its own point and the datum the
    // ordering chose (point 2, the most negative), not the points that
    // happen to share its place in the list.
    {"ordered ordinate",
     OdDgDimOrdinate::desc(),
     {at(0, 0), at(0, 3), at(0, -2)},
     {{102, 102, 0, 0}, {102, 100, 0, 0}, {102, 101, 0, 0}},
     1u << 15,
     {0, 1, 2}},
    // Ordinates that start away from the datum measure from no point: each
    // records its own point alone, and one without an association none.
    {"ordinate with a start distance",
     OdDgDimOrdinate::desc(),
     {at(0, 0), at(0, 2), at(0, 4)},
     {{0, 100, 0, 0}, {0, 0, 0, 0}, {0, 102, 0, 0}},
     0,
     {0, 2},
     2.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    TD_DGN_IMPORT::clearPendingDimAssociations();
    OdSmartPtr<OdDgDimension> dim = place(c.kind, c.points, [&](EDimension& r) {
      r.setTemplateFlags((r.getTemplateFlags() & ~(1u << 15)) | c.templateBits);
    });
    if (c.start != 0.0)
      dim->setOrdinateValue(c.start);
    for (OdUInt32 i : c.associated)
    {
      OdDgDimPoint p = dim->getPoint(i);
      p.setDimAssoc(associationTo(100 + i));
      dim->setPoint(i, p);
    }
    import(dim.get());
    std::vector<std::array<OdUInt64, 4>> filed;
    for (const OdDbEntityPtr& e : entitiesOf(space.get()))
    {
      if (!dynamic_cast<OdDbDimension*>(e.get()))
        continue;
      std::array<OdUInt64, 4> got{};
      for (OdUInt32 k = 0; k < TD_DGN_IMPORT::getPendingDimAssociationCount(); ++k)
      {
        OdDbObjectId id;
        TD_DGN_IMPORT::PendingDimAssociation record;
        TD_DGN_IMPORT::getPendingDimAssociation(k, id, record);
        if (id == e->objectId())
          got = {slotElement(record, 0), slotElement(record, 1), slotElement(record, 2), record.diameter ? 1u : 0u};
      }
      filed.push_back(got);
    }
    EXPECT_EQ(filed, c.records);
  }
}

TEST_F(DimensionKinds, AngularSegmentsChainArmToArmOrStackFromTheFirstArm)
{
  struct Case
  {
    const char* what;
    OdUInt32 templateBits;
    OdGePoint3d secondStart;
    double secondRadius;
  } cases[] = {
    {"chained", 0, OdGePoint3d(0, 4, 0), 5.0},
    // Stacked arcs step out by twice the text height, or four times with
    // the arc symbol.
    {"stacked", 1u << 15, OdGePoint3d(4, 0, 0), 7.0},
    {"stacked with arc symbol", (1u << 15) | (1u << 19), OdGePoint3d(4, 0, 0), 9.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim =
      place(OdDgDimAngleSize::desc(), {at(0, 0), at(4, 0, 1), at(0, 4), at(-4, 0)}, [&](EDimension& r) {
        r.fixedPartForChange().textFormatFlags |= 1u;
        r.setTemplateFlags((r.getTemplateFlags() & ~((1u << 15) | (1u << 19))) | c.templateBits);
      });
    import(dim.get());
    const auto dims = made<OdDb3PointAngularDimension>();
    ASSERT_EQ(dims.size(), 2u);
    expectPoint(dims[0]->xLine1Point(), OdGePoint3d(4, 0, 0), "first DXF 13");
    expectPoint(dims[0]->xLine2Point(), OdGePoint3d(0, 4, 0), "first DXF 14");
    EXPECT_NEAR(dims[0]->arcPoint().asVector().length(), 5.0, 1e-9);
    expectPoint(dims[1]->xLine1Point(), c.secondStart, "second DXF 13");
    expectPoint(dims[1]->xLine2Point(), OdGePoint3d(-4, 0, 0), "second DXF 14");
    EXPECT_NEAR(dims[1]->arcPoint().asVector().length(), c.secondRadius, 1e-9);
  }
}

TEST_F(DimensionKinds, WitnessLinesAlongTheDimensionLineMeetItNowhereAndGiveNoSegment)
{
  for (OdRxClass* kind : {OdDgDimSizeArrow::desc(), OdDgDimStackedLocation::desc()})
  {
    SCOPED_TRACE(kind->name().c_str());
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(kind, {at(0, 0, 3), at(10, 0), at(20, 0)}, [&](EDimension& r) {
      if (kind == OdDgDimStackedLocation::desc())
        r.setTemplateFlags(r.getTemplateFlags() | (1u << 15));
    });
    // Half a turn (an angle of 0 reads as none kept, a right angle).
    setDimWitnessAngle(dim.get(), kPi);
    import(dim.get());
    EXPECT_EQ(dimensionCount(), 0u);
  }
}

// Angle dimensions of kind code 10 are measured like the other angular
// kinds: one drawing dimension, not their loose arcs and texts.
TEST_F(DimensionKinds, AnAngleOfKindCodeTenIsAnAngularDimension)
{
  for (const bool angleText : {true, false})
  {
    SCOPED_TRACE(angleText);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimAngleLines10::desc(), {at(0, 0), at(4, 0, 1), at(0, 4)}, [&](EDimension& r) {
      EDimensionFixedPart& f = r.fixedPartForChange();
      f.textFormatFlags = angleText ? (f.textFormatFlags | 1u) : (f.textFormatFlags & ~1u);
    });
    import(dim.get());
    EXPECT_EQ(made<OdDb3PointAngularDimension>().size(), angleText ? 1u : 0u);
    EXPECT_EQ(made<OdDbArcDimension>().size(), angleText ? 0u : 1u);
    EXPECT_EQ(dimensionCount(), 1u);
  }
}

TEST_F(DimensionKinds, AnOrdinatesLeaderEndsByItsOffsetsAndTheSideItsTextReadsFrom)
{
  // Text margin and witness offset 0.25. While the extension direction
  // lies less than a right angle from the view's x axis the margin comes
  // off an offset along it, else off one against it; a right angle counts
  // by the view's y axis. Offsets along within the witness offset (and
  // the margin where it comes off) leave the leader at the point.
  struct Case
  {
    const char* what;
    double degrees;
    double along, across;
    OdGePoint3d leaderEnd;
  } cases[] = {
    {"along, past the margin", 0, 2, 0, OdGePoint3d(4.75, 4, 0)},
    {"along, within offset and margin", 0, 0.4, 0, OdGePoint3d(3, 4, 0)},
    {"against, past the witness offset", 0, -0.4, 0, OdGePoint3d(2.6, 4, 0)},
    {"against, within the witness offset", 0, -0.2, 0, OdGePoint3d(3, 4, 0)},
    {"jogged across, along", 0, 2, 1, OdGePoint3d(4.75, 5, 0)},
    {"jogged across, against", 0, -2, 1, OdGePoint3d(1, 5, 0)},
    {"no offsets", 0, 0, 0, OdGePoint3d(3, 4, 0)},
    {"half a turn, along", 180, 2, 0, OdGePoint3d(1, 4, 0)},
    {"half a turn, along within the witness offset", 180, 0.2, 0, OdGePoint3d(3, 4, 0)},
    {"half a turn, against within offset and margin", 180, -0.4, 0, OdGePoint3d(3, 4, 0)},
    {"half a turn, against", 180, -2, 0, OdGePoint3d(4.75, 4, 0)},
    {"half a turn, jogged across, along", 180, 2, 1, OdGePoint3d(1, 3, 0)},
    {"half a turn, jogged across, against", 180, -2, 1, OdGePoint3d(4.75, 3, 0)},
    {"a quarter turn reads as less than a right angle", 90, 2, 0, OdGePoint3d(3, 5.75, 0)},
    {"three quarters of a turn read as more", 270, 2, 0, OdGePoint3d(3, 2, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimOrdinate::desc(), {at3(3, 4, 0, 0, c.along, c.across)});
    dim->setRotation2d(OdGeMatrix3d::rotation(c.degrees * kPi / 180.0, OdGeVector3d::kZAxis));
    import(dim.get());
    const auto dims = made<OdDbOrdinateDimension>();
    ASSERT_EQ(dims.size(), 1u);
    expectPoint(dims[0]->definingPoint(), OdGePoint3d(3, 4, 0), "feature location");
    expectPoint(dims[0]->leaderEndPoint(), c.leaderEnd, "leader end");
  }
}

TEST_F(DimensionKinds, AStartDistanceMovesTheOrdinatesOriginAcrossTheExtensionDirection)
{
  struct Case
  {
    double degrees;
    bool ordered;
    OdGePoint3d origin;
  } cases[] = {
    {0, false, OdGePoint3d(0, 2.5, 0)},
    {0, true, OdGePoint3d(0, 2.5, 0)},
    {90, false, OdGePoint3d(-2.5, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.degrees);
    SCOPED_TRACE(c.ordered);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimOrdinate::desc(), {at(0, 0), at(4, 3)}, [&](EDimension& r) {
      r.setTemplateFlags((r.getTemplateFlags() & ~(1u << 15)) | (c.ordered ? 1u << 15 : 0u));
    });
    dim->setRotation2d(OdGeMatrix3d::rotation(c.degrees * kPi / 180.0, OdGeVector3d::kZAxis));
    dim->setOrdinateValue(2.5);
    import(dim.get());
    const auto dims = made<OdDbOrdinateDimension>();
    ASSERT_EQ(dims.size(), 2u);
    for (const auto& d : dims)
      expectPoint(d->origin(), c.origin, "origin");
  }
}

TEST_F(DimensionKinds, OrdinatesWhoseAxesAreMirroredOrderFromTheMostPositivePointAndStackTheOtherWay)
{
  // A mirrored rotation keeps x and z but turns y round: the dimension's
  // y axis runs against the measuring direction, so the list falls from
  // the datum and the texts below it push downwards (step 0.5).
  OdSmartPtr<OdDgDimension> dim = place(
    OdDgDimOrdinate::desc(), {at(0, 0), at(0, -1.2), at(0, -1.0)},
    [](EDimension& r) { r.setTemplateFlags(r.getTemplateFlags() | (1u << 15)); }, 0.25);
  OdGeMatrix3d mirror;
  mirror[1][1] = -1.0;
  dim->setRotation2d(mirror);
  import(dim.get());
  const auto dims = made<OdDbOrdinateDimension>();
  ASSERT_EQ(dims.size(), 3u);
  const OdGePoint3d features[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, -1.0, 0), OdGePoint3d(0, -1.2, 0)};
  // The first below the datum keeps its place; the next is pushed down to
  // the limit the first left (-1.0 - 0.5).
  const OdGePoint3d leaderEnds[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, -1.0, 0), OdGePoint3d(0, -1.5, 0)};
  for (std::size_t i = 0; i < dims.size(); ++i)
  {
    SCOPED_TRACE(i);
    expectPoint(dims[i]->origin(), OdGePoint3d(0, 0, 0), "origin");
    expectPoint(dims[i]->definingPoint(), features[i], "feature location");
    expectPoint(dims[i]->leaderEndPoint(), leaderEnds[i], "leader end");
  }
}

TEST_F(DimensionKinds, TheViewsAxesDecideTheOrdinatesTypeAndTheParallelDiametersSnap)
{
  {
    SCOPED_TRACE("ordinate in a view turned a quarter");
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimOrdinate::desc(), {at(3, 4)});
    setViewTurn(dim.get(), 90.0);
    import(dim.get());
    const auto dims = made<OdDbOrdinateDimension>();
    ASSERT_EQ(dims.size(), 1u);
    // The extension direction (x) is square to the view's x axis.
    EXPECT_TRUE(dims[0]->isUsingXAxis());
  }
  {
    SCOPED_TRACE("parallel diameter snapped to a view turned 30 degrees");
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimDiameterParallel::desc(), {at(0, 0), at(5, 0), at(2, 8)},
                                          [](EDimension& r) { r.setDimFlags(r.getDimFlags() & ~(3u << 12)); });
    setViewTurn(dim.get(), 30.0);
    OdDgDimRotation view;
    TD_DGN_IMPORT::getDimensionViewRotation(dim.get(), view);
    import(dim.get());
    const auto dims = made<OdDbRotatedDimension>();
    ASSERT_EQ(dims.size(), 1u);
    // Point 2 lies nearest the view's y axis: the diameter along the
    // view's x axis, the line through point 2 along it.
    const OdGeVector3d vX = view.rotateVector(OdGeVector3d::kXAxis);
    const OdGeVector3d vY = view.rotateVector(OdGeVector3d::kYAxis);
    ASSERT_NEAR(std::fabs(vX.y), 0.5, 1e-12) << "the view turns by 30 degrees";
    const OdGeVector3d T(2, 8, 0);
    expectPoint(dims[0]->xLine1Point(), OdGePoint3d::kOrigin - 5 * vX, "DXF 13");
    expectPoint(dims[0]->xLine2Point(), OdGePoint3d::kOrigin + 5 * vX, "DXF 14");
    expectPoint(dims[0]->dimLinePoint(), OdGePoint3d::kOrigin + 5 * vX + T.dotProduct(vY) * vY, "DXF 10");
  }
}

TEST_F(DimensionKinds, DiametersAndRadiiReadRelativePointsAndEndAtTheLastPoint)
{
  // 0x2: the point is an offset from point 0.
  struct Case
  {
    const char* what;
    bool diameter;
    std::vector<CDGDimensionPoint> points;
    OdGePoint3d chord, far;
    bool inside;
  } cases[] = {
    {"diameter ending inside", true, {at(0, 0), at(5, 0), at(1, 1)}, OdGePoint3d(5, 0, 0), OdGePoint3d(-5, 0, 0), true},
    {"diameter whose point 3 lies outside", true, {at(0, 0), at(5, 0), at(1, 1), at(8, 6)}, OdGePoint3d(5, 0, 0),
     OdGePoint3d(-5, 0, 0), false},
    {"diameter whose point 3 lies inside", true, {at(0, 0), at(5, 0), at(8, 6), at(1, 1)}, OdGePoint3d(5, 0, 0),
     OdGePoint3d(-5, 0, 0), true},
    {"diameter across a slanted chord", true, {at(0, 0), at(3, 4), at(8, 6)}, OdGePoint3d(3, 4, 0),
     OdGePoint3d(-3, -4, 0), false},
    {"diameter with a relative point 3", true, {at(10, 0), at(15, 0), at(18, 6), at(1, 1, 0, 0x2)},
     OdGePoint3d(15, 0, 0), OdGePoint3d(5, 0, 0), true},
    {"radius with a relative chord point", false, {at(10, 0), at(0, 5, 0, 0x2), at(11, 1)}, OdGePoint3d(10, 5, 0),
     OdGePoint3d(10, 0, 0), true},
    {"radius with a relative point 2", false, {at(10, 0), at(15, 0), at(1, 1, 0, 0x2)}, OdGePoint3d(15, 0, 0),
     OdGePoint3d(10, 0, 0), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(c.diameter ? OdDgDimDiameter::desc() : OdDgDimRadius::desc(), c.points);
    import(dim.get());
    if (c.diameter)
    {
      const auto dims = made<OdDbDiametricDimension>();
      ASSERT_EQ(dims.size(), 1u);
      expectPoint(dims[0]->chordPoint(), c.chord, "chord point");
      expectPoint(dims[0]->farChordPoint(), c.far, "far chord point");
      EXPECT_EQ(dims[0]->dimtix(), c.inside);
    }
    else
    {
      const auto dims = made<OdDbRadialDimension>();
      ASSERT_EQ(dims.size(), 1u);
      expectPoint(dims[0]->chordPoint(), c.chord, "chord point");
      expectPoint(dims[0]->center(), c.far, "centre");
      EXPECT_EQ(dims[0]->dimtix(), c.inside);
    }
  }
}

TEST_F(DimensionKinds, CircleAsLineDiametersTakeTheirCircleFromRelativePointsAndTheNormal)
{
  struct Case
  {
    const char* what;
    OdRxClass* kind;
    OdUInt32 alignment;
    std::vector<CDGDimensionPoint> points;
    OdGePoint3d first, second, line;
  } cases[] = {
    // Point 2 above the centre on the normal: the diameter spreads along
    // the normal, the line at point 2's height.
    {"perpendicular, point 2 on the axis", OdDgDimDiameterPerpendicular::desc(), 0,
     {at3(0, 0, 0), at3(5, 0, 0), at3(0, 0, 8)}, OdGePoint3d(0, 0, 5), OdGePoint3d(0, 0, -5), OdGePoint3d(0, 0, 3)},
    {"perpendicular, point 2 off the plane", OdDgDimDiameterPerpendicular::desc(), 0,
     {at3(0, 0, 0), at3(5, 0, 0), at3(0, 6, 8)}, OdGePoint3d(0, 5, 0), OdGePoint3d(0, -5, 0), OdGePoint3d(0, -5, 8)},
    // Relative points 1 and 2: the radius is point 1's offset (3, not its
    // distance from the centre), point 2 lies off the centre.
    {"parallel on the drawing's axes", OdDgDimDiameterParallel::desc(), 1,
     {at(10, 0), at(0, 3, 0, 0x2), at(2, 8, 0, 0x2)}, OdGePoint3d(7, 0, 0), OdGePoint3d(13, 0, 0),
     OdGePoint3d(13, 8, 0)},
    {"parallel following point 2", OdDgDimDiameterParallel::desc(), 2,
     {at(10, 0), at(0, 3, 0, 0x2), at(0, 8, 0, 0x2)}, OdGePoint3d(7, 0, 0), OdGePoint3d(13, 0, 0),
     OdGePoint3d(13, 8, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    expectDiameterLine(c.kind, c.alignment, c.points, c.first, c.second, c.line);
  }
}

TEST_F(DimensionKinds, CircularKindsReadPointZerosJustificationAsTheirTextStands)
{
  // Justification 0 (flag bits 6 and 7 clear) reads as centred for the
  // diameters seen as a line, so their text takes its default place;
  // diameters and radii read every justification as 0, their text where
  // the DGN drawing put it. The element keeps its own code.
  struct Case
  {
    const char* what;
    OdRxClass* kind;
    OdUInt16 flags;
    bool defaultPlace;
  } cases[] = {
    {"perpendicular, none given", OdDgDimDiameterPerpendicular::desc(), 0, true},
    {"parallel, none given", OdDgDimDiameterParallel::desc(), 0, true},
    {"radius, centred", OdDgDimRadius::desc(), 0x80, false},
    {"diameter, centred", OdDgDimDiameter::desc(), 0x80, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(c.kind, {at(0, 0, 0, c.flags), at(5, 0), at(2, 8)});
    const OdUInt32 before = dim->getPoint(0).getJustification();
    import(dim.get());
    const auto dims = made<OdDbDimension>();
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0]->isUsingDefaultTextPosition(), c.defaultPlace);
    EXPECT_EQ(dim->getPoint(0).getJustification(), before);
  }
}

TEST_F(DimensionKinds, AnOrdinateSeenFromBehindTakesTheViewsSideAsItsNormal)
{
  // A 3D ordinate turned 30 degrees about z, in a view turned half round
  // about x: its plane is seen from behind, so it lies in the plane with
  // the normal facing the view, and the turn from its extension
  // direction to the view's x axis counts about that normal.
  OdSmartPtr<OdDgDimension> dim = place(OdDgDimOrdinate::desc(), {at(3, 4)}, {}, 1.0, true);
  ASSERT_TRUE(dim->get3dFlag());
  const double half = 15.0 * kPi / 180.0;
  dim->setRotation3d(OdGeQuaternion(std::cos(half), 0, 0, std::sin(half)));
  OdSmartPtr<OdDgDimOptionView> view =
    OdDgDimOptionView::cast(OdDgDimOption::createObject(OdDgDimOption::kView).get());
  view->setRotation3d(0.0, 1.0, 0.0, 0.0);
  dim->setOption(view.get());
  OdDgDimRotation rotation, viewRotation;
  rotation.setFromDimension(*dim);
  TD_DGN_IMPORT::getDimensionViewRotation(dim.get(), viewRotation);
  ASSERT_LT(viewRotation.rotateVector(OdGeVector3d::kZAxis).z, -0.99) << "the view looks from behind";
  const OdGeVector3d d = rotation.rotateVector(OdGeVector3d::kXAxis);
  ASSERT_NEAR(std::fabs(d.y), 0.5, 1e-12) << "turned by 30 degrees";
  import(dim.get());
  const auto dims = made<OdDbOrdinateDimension>();
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_NEAR(dims[0]->normal().z, -1.0, 1e-12);
  EXPECT_FALSE(dims[0]->isUsingXAxis());
  // About -z the turn from d to x is d's own angle, not its negative.
  EXPECT_NEAR(dims[0]->dxfGroups().getDouble(51, 0.0, "AcDbDimension"), std::atan2(d.y, d.x) * 180.0 / kPi, 1e-9);
}

TEST_F(DimensionKinds, OnlyRadiiDiametersAndOrdinatesDrawWitnessLinesInTheAlternateSymbology)
{
  // Point 0 asks for the alternate witness symbology (flag 0x20); the
  // diameters seen as a line draw their extension lines as the dimension
  // line, the others in the alternate colour. Horizontal texts (flag bit
  // 10) stay horizontal except along an ordinate's leader.
  struct Case
  {
    const char* what;
    OdRxClass* kind;
    std::vector<CDGDimensionPoint> points;
    bool alternate;
    bool horizontalText;
  } cases[] = {
    {"perpendicular diameter", OdDgDimDiameterPerpendicular::desc(), {at(0, 0, 0, 0x20), at(5, 0), at(2, 8)}, false,
     true},
    {"parallel diameter", OdDgDimDiameterParallel::desc(), {at(0, 0, 0, 0x20), at(5, 0), at(2, 8)}, false, true},
    {"radius", OdDgDimRadius::desc(), {at(0, 0, 0, 0x20), at(5, 0), at(2, 8)}, true, true},
    {"diameter", OdDgDimDiameter::desc(), {at(0, 0, 0, 0x20), at(5, 0), at(2, 8)}, true, true},
    {"ordinate", OdDgDimOrdinate::desc(), {at(0, 0, 0, 0x20)}, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim =
      place(c.kind, c.points, [](EDimension& r) { r.setDimFlags(r.getDimFlags() | (1u << 10)); });
    dim->setColorIndex(1);
    dim->setExtensionLineColor(3);
    import(dim.get());
    const auto dims = made<OdDbDimension>();
    ASSERT_EQ(dims.size(), 1u);
    // The two DGN colours map to two drawing colours.
    EXPECT_EQ(dims[0]->dimclre().colorIndex() != dims[0]->dimclrd().colorIndex(), c.alternate);
    EXPECT_EQ(dims[0]->dimtih(), c.horizontalText);
  }
}

TEST_F(DimensionKinds, AStackedOrdinateTextPushedAcrossSetsTheLimitPastItsNewPlace)
{
  // Step 0.5: 1.0 keeps its place (limit 1.5), 1.2 goes to 1.5 (limit
  // 1.2 + 0.3 + 0.5 = 2.0), so 1.8 goes to 2.0.
  OdSmartPtr<OdDgDimension> dim = place(
    OdDgDimOrdinate::desc(), {at(0, 0), at(0, 1.0), at(0, 1.2), at(0, 1.8)},
    [](EDimension& r) { r.setTemplateFlags(r.getTemplateFlags() | (1u << 15)); }, 0.25);
  import(dim.get());
  const auto dims = made<OdDbOrdinateDimension>();
  ASSERT_EQ(dims.size(), 4u);
  const double leaderEnds[] = {0.0, 1.0, 1.5, 2.0};
  for (std::size_t i = 0; i < dims.size(); ++i)
  {
    SCOPED_TRACE(i);
    expectPoint(dims[i]->leaderEndPoint(), OdGePoint3d(0, leaderEnds[i], 0), "leader end");
  }
}

namespace
{
// How far the dimension line of a rotated dimension lies from its second
// point along the witness direction `w`.
double lineOffsetAlong(const OdDbRotatedDimension* d, const OdGeVector3d& w)
{
  return (d->dimLinePoint() - d->xLine2Point()).dotProduct(w);
}

OdSmartPtr<OdDgDimOption> newOption(OdDgDimOption::Type type)
{
  OdSmartPtr<OdDgDimOption> option = OdDgDimOption::createObject(type);
  EXPECT_FALSE(option.isNull());
  return option;
}
} // namespace

TEST_F(DimensionKinds, ALinearDimensionSeenFromBehindTakesTheViewsSideAsItsNormal)
{
  struct Case
  {
    const char* what;
    bool view;
    OdGeQuaternion turn;
    double normalZ;
    double oblique;
  } cases[] = {
    {"no view", false, OdGeQuaternion(1, 0, 0, 0), 1.0, -kPi / 2},
    // Half a turn about x: the view looks at the dimension from behind.
    {"view turned over", true, OdGeQuaternion(0, 1, 0, 0), -1.0, kPi / 2},
    // A view turned in the dimension's plane keeps the normal.
    {"view turned about z", true, OdGeQuaternion(std::sqrt(0.5), 0, 0, std::sqrt(0.5)), 1.0, -kPi / 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimSizeArrow::desc(), {at(0, 0, 3), at(10, 0)}, {}, 1.0, true);
    if (c.view)
    {
      OdSmartPtr<OdDgDimOptionView> view = OdDgDimOptionView::cast(newOption(OdDgDimOption::kView).get());
      view->setRotationQuaternion(c.turn);
      dim->setOption(view.get());
    }
    import(dim.get());
    const auto dims = made<OdDbRotatedDimension>();
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_NEAR(dims[0]->normal().z, c.normalZ, 1e-12);
    // The witness lines stay square to the line, measured about the normal
    // the dimension took.
    expectAngle(dims[0]->oblique(), c.oblique, "oblique");
    expectAngle(dims[0]->rotation(), 0.0, "rotation");
    expectPoint(dims[0]->xLine1Point(), OdGePoint3d(0, 0, 0), "DXF 13");
    expectPoint(dims[0]->dimLinePoint(), OdGePoint3d(10, 3, 0), "DXF 10");
  }
}

TEST_F(DimensionKinds, StackedLinesStepByTheSpacingOrByTheirOwnTextWhenThatIsLarger)
{
  struct Case
  {
    const char* what;
    double degrees;
    bool horizontal;
    bool dual;
    bool box;
    double stackOffset;
    double margin;
  } cases[] = {
    {"aligned texts", 90.0, false, false, false, 0.0, 2.0},
    // Horizontal texts on a line along the view's x axis stand no higher
    // than the spacing; on a line along its y axis they stand their width
    // and a margin either side, more than the spacing once the margin is
    // wide.
    {"horizontal texts along the view's x", 0.0, true, false, false, 0.0, 2.0},
    {"horizontal texts across the view's x", 90.0, true, false, false, 0.0, 2.0},
    // A stack offset of the dimension's own is the step, whatever the text.
    {"horizontal texts across, stack offset", 90.0, true, false, false, 1.5, 2.0},
    // Dual units stand two texts high, a box around them a text width more.
    {"dual units", 0.0, false, true, false, 0.0, 0.25},
    {"dual units in a box", 0.0, false, true, true, 0.0, 0.25},
  };
  const double lengths[] = {10, 16, 25};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    const double turn = c.degrees * kPi / 180.0;
    const OdGeVector3d x(std::cos(turn), std::sin(turn), 0);
    std::vector<CDGDimensionPoint> points = {at(0, 0, 2)};
    for (double l : lengths)
      points.push_back(at(l * x.x, l * x.y));
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimStackedLocation::desc(), points, [&](EDimension& r) {
      r.setTemplateFlags(r.getTemplateFlags() | (1u << 15));
      r.setDimFlags((r.getDimFlags() & ~((1u << 10) | (1u << 6) | (1u << 1))) | (c.horizontal ? 1u << 10 : 0u) |
                    (c.dual ? 1u << 6 : 0u) | (c.box ? 1u << 1 : 0u));
      r.fixedPartForChange().geometryDistances[7] = c.stackOffset;
      r.fixedPartForChange().geometryDistances[3] = c.margin;
    });
    dim->setRotation2d(OdGeMatrix3d::rotation(turn, OdGeVector3d::kZAxis));
    if (c.dual)
      dim->setOption(newOption(OdDgDimOption::kSecondaryUnits).get());
    import(dim.get());
    const auto dims = made<OdDbRotatedDimension>();
    ASSERT_EQ(dims.size(), 3u);
    // The step after each segment: the spacing (2 x text height + text
    // margin, or the stack offset), or without a stack offset what the
    // segment's text needs when that is more.
    const OdDgDimensionExportPE* pe = TD_DGN_IMPORT::getDimensionExportPE(dim.get());
    const double G = c.stackOffset != 0.0 ? c.stackOffset : 2 * 1.0 + c.margin;
    const OdGeVector3d w(-x.y, x.x, 0);
    double expected = 2.0;
    bool wider = false;
    for (std::size_t i = 0; i < dims.size(); ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_NEAR(lineOffsetAlong(dims[i].get(), w), expected, 1e-9);
      const OdUInt32 segment = OdUInt32(i + 1);
      double v = 0.0;
      if (c.horizontal)
        v = (2 * c.margin + pe->getTextWidth(dim.get(), segment, true)) * std::fabs(x.y);
      if (c.stackOffset == 0.0 && c.dual)
        v = std::max(v, 2 * c.margin + pe->getTextHeight(dim.get(), segment) + (c.box ? 1.0 : 0.0));
      const double step = (c.stackOffset == 0.0 && v > G) ? v : G;
      wider = wider || step > G;
      expected += step;
    }
    // The cases with a text of their own must step by it.
    if (c.stackOffset == 0.0 && (c.dual || (c.horizontal && c.degrees != 0.0)))
      EXPECT_TRUE(wider) << "no text wider than the spacing: the case shows nothing";
  }
}

TEST_F(DimensionKinds, TheLiftOfAChainedSegmentFollowsTheDimensionsSpacing)
{
  // Points 20, 20.5 and 21 along the dimension's x: the texts of the
  // second and third segment run into the ones before them.
  struct Case
  {
    const char* what;
    double degrees;
    bool horizontal;
    bool secondaryUnits;
    double stackOffset;
    double margin;
    // The spacing before any collision.
    double spacing;
  } cases[] = {
    // Text height + text margin with aligned texts, 1.5 text heights +
    // margin with horizontal ones, two text heights more with secondary
    // units; a stack offset replaces them all.
    {"aligned texts", 0.0, false, false, 0.0, 0.25, 1.25},
    {"horizontal texts", 0.0, true, false, 0.0, 0.25, 1.75},
    {"secondary units", 0.0, false, true, 0.0, 0.25, 3.25},
    {"stack offset", 0.0, false, false, 4.0, 0.25, 4.0},
    // A line turned off the view's x: a horizontal text stands its width
    // and two margins times the sine of the turn across the line, more
    // than the spacing with a wide margin.
    {"horizontal texts on a turned line", 60.0, true, false, 0.0, 2.0, 3.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    const double turn = c.degrees * kPi / 180.0;
    const OdGeVector3d x(std::cos(turn), std::sin(turn), 0), w(-x.y, x.x, 0);
    std::vector<CDGDimensionPoint> points = {at(0, 0, 3)};
    for (double l : {20.0, 20.5, 21.0})
      points.push_back(at(l * x.x, l * x.y));
    OdSmartPtr<OdDgDimension> dim = place(OdDgDimSizeArrow::desc(), points, [&](EDimension& r) {
      // Text on the line (placement 0).
      r.setDimFlags((r.getDimFlags() & ~(1u << 10)) | (1u << 9) | (c.horizontal ? 1u << 10 : 0u));
      r.fixedPartForChange().geometryDistances[7] = c.stackOffset;
      r.fixedPartForChange().geometryDistances[3] = c.margin;
    });
    dim->setRotation2d(OdGeMatrix3d::rotation(turn, OdGeVector3d::kZAxis));
    if (c.secondaryUnits)
      dim->setOption(newOption(OdDgDimOption::kSecondaryUnits).get());
    import(dim.get());
    const auto dims = made<OdDbRotatedDimension>();
    ASSERT_EQ(dims.size(), 3u);
    // The line runs along the dimension's x, turned from the drawing's.
    expectAngle(dims[0]->rotation(), turn, "rotation");
    EXPECT_NEAR(lineOffsetAlong(dims[0].get(), w), 3.0, 1e-9);
    // Each colliding segment is lifted off the common line by the spacing,
    // which grows for a text that needs more and keeps what it grew to.
    const OdDgDimensionExportPE* pe = TD_DGN_IMPORT::getDimensionExportPE(dim.get());
    double S = c.spacing;
    for (OdUInt32 segment = 2; segment <= 3; ++segment)
    {
      SCOPED_TRACE(segment);
      const double width = pe->getTextWidth(dim.get(), segment), height = pe->getTextHeight(dim.get(), segment);
      if (c.horizontal)
        S = std::max(S, (2 * c.margin + width) * std::sin(turn));
      if (height > S)
        S = 1.0 + height;
      EXPECT_NEAR(lineOffsetAlong(dims[segment - 1].get(), w), 3.0 + S, 1e-9);
    }
  }
}

TEST_F(DimensionKinds, AnOffsetTextKeepsTheChainedLinesWhereTheyAre)
{
  // The texts of the second and third segment collide, as above; the
  // second point's text is moved along the line by `across`.
  struct Case
  {
    const char* what;
    bool offsetOption;
    bool fitWordBit8;
    double across;
    OdUInt16 justification;
    bool lifted;
  } cases[] = {
    {"no offset option", false, false, 0.0, 0, true},
    {"offset option, text in place", true, false, 0.0, 0, true},
    // The info linkage's fit word says the text was moved off its place.
    {"offset option, moved by the fit word", true, true, 0.0, 0, false},
    // A text moved along the line with no justification of its own no
    // longer sits between the witness lines.
    {"offset option, text moved along", true, false, 0.5, 0, false},
    // One justified on its own still sits there.
    {"offset option, justified text moved along", true, false, 0.5, 0x40, true},
    // Without the option a moved text is no sign.
    {"no offset option, text moved along", false, false, 0.5, 0, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    CDGDimensionPoint second = at(20.5, 0, 0, c.justification);
    second.setSecondOffset(c.across);
    OdSmartPtr<OdDgDimension> dim =
      place(OdDgDimSizeArrow::desc(), {at(0, 0, 3), at(20, 0), second, at(21, 0)}, [&](EDimension& r) {
        r.setDimFlags(r.getDimFlags() | (1u << 9));
        if (c.fitWordBit8)
          r.setInfoFlagC8(true);
      });
    if (c.offsetOption)
      dim->setOption(newOption(OdDgDimOption::kOffset).get());
    import(dim.get());
    const auto dims = made<OdDbRotatedDimension>();
    ASSERT_EQ(dims.size(), 3u);
    const OdGeVector3d w = OdGeVector3d::kYAxis;
    EXPECT_NEAR(lineOffsetAlong(dims[0].get(), w), 3.0, 1e-9);
    if (c.lifted)
    {
      EXPECT_GT(lineOffsetAlong(dims[1].get(), w), 3.0 + 1.0);
      EXPECT_GT(lineOffsetAlong(dims[2].get(), w), 3.0 + 1.0);
    }
    else
    {
      EXPECT_NEAR(lineOffsetAlong(dims[1].get(), w), 3.0, 1e-9);
      EXPECT_NEAR(lineOffsetAlong(dims[2].get(), w), 3.0, 1e-9);
    }
  }
}

TEST_F(DimensionKinds, AChordAlignedArcSizeMovesItsArcAlongTheBisectorByTheOffset)
{
  // Vertex (0, 0), arms through (4, 0) and (0, 4), the first arm's offset
  // 1: the arc at radius 5. Aligned to the chord, the arc keeps the arms'
  // length 4 and its centre moves by the offset along the bisector.
  const double h = std::sqrt(0.5);
  struct Case
  {
    const char* what;
    OdRxClass* kind;
    bool angleValue;
    bool chordAligned;
    bool reversed;
    double offset;
    OdGePoint3d centre;
    double radius;
  } cases[] = {
    {"arc size aligned to its chord", OdDgDimArcSize::desc(), false, true, false, 1.0, OdGePoint3d(h, h, 0), 4.0},
    // An offset towards the vertex moves the arc the other way.
    {"arc size aligned, offset inwards", OdDgDimArcSize::desc(), false, true, false, -1.0, OdGePoint3d(-h, -h, 0), 4.0},
    {"arc size", OdDgDimArcSize::desc(), false, false, false, 1.0, OdGePoint3d(0, 0, 0), 5.0},
    // Swept the other way the arc spans three quarters: no chord to align.
    {"arc size aligned, swept the other way", OdDgDimArcSize::desc(), false, true, true, 1.0, OdGePoint3d(0, 0, 0),
     5.0},
    {"arc size of an angle, aligned", OdDgDimArcSize::desc(), true, true, false, 1.0, OdGePoint3d(0, 0, 0), 5.0},
    {"arc location aligned", OdDgDimArcLocation::desc(), false, true, false, 1.0, OdGePoint3d(0, 0, 0), 5.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim = place(c.kind, {at(0, 0), at(4, 0, c.offset), at(0, 4)}, [&](EDimension& r) {
      EDimensionFixedPart& f = r.fixedPartForChange();
      f.textFormatFlags = c.angleValue ? (f.textFormatFlags | 1u) : (f.textFormatFlags & ~1u);
      f.auxShort = static_cast<OdInt16>(c.reversed ? (f.auxShort | 0x10) : (f.auxShort & ~0x10));
      r.setTemplateFlags((r.getTemplateFlags() & ~(1u << 31)) | (c.chordAligned ? 1u << 31 : 0u));
    });
    import(dim.get());
    OdGePoint3d centre, first, second, arc;
    if (c.angleValue)
    {
      const auto dims = made<OdDb3PointAngularDimension>();
      ASSERT_EQ(dims.size(), 1u);
      centre = dims[0]->centerPoint();
      first = dims[0]->xLine1Point();
      second = dims[0]->xLine2Point();
      arc = dims[0]->arcPoint();
    }
    else
    {
      const auto dims = made<OdDbArcDimension>();
      ASSERT_EQ(dims.size(), 1u);
      centre = dims[0]->centerPoint();
      first = dims[0]->xLine1Point();
      second = dims[0]->xLine2Point();
      arc = dims[0]->arcPoint();
    }
    expectPoint(centre, c.centre, "centre");
    expectPoint(first, c.reversed ? OdGePoint3d(0, 4, 0) : OdGePoint3d(4, 0, 0), "DXF 13");
    expectPoint(second, c.reversed ? OdGePoint3d(4, 0, 0) : OdGePoint3d(0, 4, 0), "DXF 14");
    EXPECT_NEAR(arc.distanceTo(c.centre), c.radius, 1e-9);
  }
}

TEST_F(DimensionKinds, ALocationChainMeasuresInThePlaneOfItsFirstPointASizeChainInThePlaneOfEachStart)
{
  // Points at heights 0, 2 and 5 above the dimension's plane.
  struct Case
  {
    const char* what;
    OdRxClass* kind;
    double secondPlane;
  } cases[] = {
    {"size", OdDgDimSizeArrow::desc(), 2.0},
    {"location", OdDgDimSingleLocation::desc(), 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    freshSpace();
    OdSmartPtr<OdDgDimension> dim =
      place(c.kind,
            {dimdraw::flaggedPoint(0, 0, 0, 0, 3), dimdraw::flaggedPoint(10, 0, 2), dimdraw::flaggedPoint(20, 0, 5)},
            {}, 1.0, true);
    import(dim.get());
    const auto dims = made<OdDbRotatedDimension>();
    ASSERT_EQ(dims.size(), 2u);
    expectPoint(dims[0]->xLine1Point(), OdGePoint3d(0, 0, 0), "first DXF 13");
    expectPoint(dims[0]->xLine2Point(), OdGePoint3d(10, 0, 0), "first DXF 14");
    expectPoint(dims[0]->dimLinePoint(), OdGePoint3d(10, 3, 0), "first DXF 10");
    expectPoint(dims[1]->xLine1Point(), OdGePoint3d(10, 0, c.secondPlane), "second DXF 13");
    expectPoint(dims[1]->xLine2Point(), OdGePoint3d(20, 0, c.secondPlane), "second DXF 14");
    expectPoint(dims[1]->dimLinePoint(), OdGePoint3d(20, 3, c.secondPlane), "second DXF 10");
  }
}

TEST_F(DimensionKinds, AnOffsetOptionOfAnotherClassIsRefused)
{
  OdSmartPtr<OdDgDimension> dim = place(OdDgDimSizeArrow::desc(), {at(0, 0, 3), at(10, 0), at(20, 0)});
  // A view option filed under the offset option's type.
  OdSmartPtr<OdDgDimOption> stranger = newOption(OdDgDimOption::kView);
  stranger->setClassValue(OdDgDimOption::kOffset);
  dim->setOption(stranger.get());
  ASSERT_EQ(dim->getOption(OdDgDimOption::kOffset).get(), stranger.get());
  try
  {
    TD_DGN_IMPORT::linearDimensionImporter()->convertElement(dim.get(), space.get());
    ADD_FAILURE() << "no error for an offset option of another class";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
  EXPECT_EQ(dimensionCount(), 0u);
}
