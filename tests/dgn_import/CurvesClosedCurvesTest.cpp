// Closed curves beyond their outline: regions by the import modes, solid
// fills as hatches, the fill colour of outlines drawn wide, and curve
// elements through their interpolated geometry.
#include "CurvesFixtures.h"

#include "OdGeNurbCurve3d.h"
#include "context/DgnImportContext.h"
#include "curves/DgnCurveImporters.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgLinearElements.h"
#include "symbology/DgnElementSymbology.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
// Converts closed elements with the importers and looks at what lands in the owner block: a
// region, an outline with or without a hatch, or a spline. The import mode, the fill and the line
// style width of the element decide which of these appears and in what colour. Each case starts
// from an emptied owner, so the entities counted afterwards come from that one conversion.
class ClosedCurves : public ImportFixture
{
protected:
  // entities() returns a copy of the list, so erasing while looping does not disturb the
  // iteration. Erased entities are left out of later counts.
  void clear()
  {
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
  }
  int count(const char* dxfName) const
  {
    int n = 0;
    for (const OdDbEntityPtr& e : entities())
      n += e->dxfName() == OdString(dxfName);
    return n;
  }
  // Semi-axes 4 and 2 give an area of 8 pi, which the region check uses. Fill colour 5 is the one
  // byFill is compared by.
  OdSmartPtr<OdDgEllipse2d> ellipse2d(bool filled)
  {
    OdSmartPtr<OdDgEllipse2d> e = add(OdDgEllipse2d::createObject());
    e->setPrimaryAxis(4);
    e->setSecondaryAxis(2);
    e->setOrigin(OdGePoint2d(1, 1));
    if (filled)
      EXPECT_EQ(e->setFillColor(5), eOk);
    return e;
  }
};

struct ModeCase
{
  const char* name;
  // Picks the mode property as well as the element class and its importer.
  bool threeD;
  int mode;
  bool filled;
  const char* outline;   // what stands for the element
  // Hatches expected beside the outline, so the owner must hold 1 + hatches entities.
  int hatches;
};

TEST_F(ClosedCurves, EllipseModesChooseBetweenOutlineAndRegion)
{
  // Mode 1 gives a region only while the ellipse is unfilled. With a fill the outline stays an
  // ellipse in either mode and a hatch joins it.
  const ModeCase cases[] = {
      {"mode 1 unfilled: a region", false, 1, false, "REGION", 0},
      {"mode 0 unfilled: the ellipse", false, 0, false, "ELLIPSE", 0},
      {"mode 1 filled: the ellipse and its fill", false, 1, true, "ELLIPSE", 1},
      {"mode 0 filled: the ellipse and its fill", false, 0, true, "ELLIPSE", 1},
      {"3D mode 1 unfilled: a region", true, 1, false, "REGION", 0},
  };
  for (const ModeCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    clear();
    setMode(c.threeD ? "3dEllipseImportMode" : "2dEllipseImportMode", c.mode);
    // A plain pointer that owns nothing. e2 and e3 are declared outside the branches so that the
    // element is still alive when its record is looked up.
    OdDgGraphicsElement* element = nullptr;
    OdSmartPtr<OdDgEllipse2d> e2;
    OdSmartPtr<OdDgEllipse3d> e3;
    if (c.threeD)
    {
      e3 = add(OdDgEllipse3d::createObject());
      e3->setPrimaryAxis(4);
      e3->setSecondaryAxis(2);
      element = e3.get();
      ellipse3dImporter()->convertElement(element, owner);
    }
    else
    {
      e2 = ellipse2d(c.filled);
      element = e2.get();
      ellipse2dImporter()->convertElement(element, owner);
    }
    EXPECT_EQ(count(c.outline), 1);
    EXPECT_EQ(count("HATCH"), c.hatches);
    // The total rules out an ellipse left behind next to its region.
    EXPECT_EQ(int(entities().size()), 1 + c.hatches);
    // The entity that stands for the element is recorded, region or not.
    const OdDbObjectId recorded = recordedFor(element);
    ASSERT_FALSE(recorded.isNull());
    OdDbEntityPtr standing = OdDbEntity::cast(recorded.openObject().get());
    ASSERT_FALSE(standing.isNull());
    EXPECT_FALSE(standing->isErased());
    EXPECT_EQ(standing->dxfName(), OdString(c.outline));
    if (std::string(c.outline) == "REGION")
    {
      OdDbRegionPtr region = OdDbRegion::cast(standing.get());
      ASSERT_FALSE(region.isNull());
      double area = 0;
      ASSERT_EQ(region->getArea(area), eOk);
      // The exact area is about 25.13, and the check allows 5 percent of it, about 1.26.
      EXPECT_NEAR(area, kPi * 4 * 2, 0.05 * kPi * 8);
    }
  }
}

TEST_F(ClosedCurves, OutlinesDrawnWideTakeTheFillColour)
{
  struct Case
  {
    const char* name;
    bool filled;
    OdGiDgLinetypeModifiers::WidthMode width;
    bool fillColour;
  } cases[] = {
      {"constant width", true, OdGiDgLinetypeModifiers::kLsWidthConstant, true},
      {"tapered width", true, OdGiDgLinetypeModifiers::kLsWidthTapered, true},
      {"no width", true, OdGiDgLinetypeModifiers::kLsNoWidth, false},
      {"not filled", false, OdGiDgLinetypeModifiers::kLsWidthConstant, false},
  };
  // What the outline looks like with either colour, by the import's own
  // colour rules.
  OdDbLinePtr byFill = OdDbLine::createObject();
  owner->appendOdDbEntity(byFill);
  // The reference line gets its colour through the same function as imported entities. clear()
  // later erases it from the owner, but byFill still holds the object and its colour can be read.
  setEntityColor(dgn, byFill, 5);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    clear();
    OdSmartPtr<OdDgEllipse2d> e = ellipse2d(c.filled);
    // The line colour must differ from fill colour 5, or the two outcomes could not be told apart.
    e->setColorIndex(2);
    OdGiDgLinetypeModifiers modifiers;
    if (c.width != OdGiDgLinetypeModifiers::kLsNoWidth)
    {
      modifiers.setWidthFlag(true);
      modifiers.setWidthMode(c.width);
      // Both widths are equal even in the tapered case, so it is the width mode, not a real taper,
      // that brings in the fill colour.
      modifiers.setStartWidth(0.5);
      modifiers.setEndWidth(0.5);
    }
    e->setLineStyleModifiers(modifiers);
    ellipse2dImporter()->convertElement(e, owner);
    OdDbEntityPtr outline = OdDbEntity::cast(recordedFor(e).openObject().get());
    ASSERT_FALSE(outline.isNull());
    OdDbLinePtr bySymbology = OdDbLine::createObject();
    owner->appendOdDbEntity(bySymbology);
    // The second reference takes its colour from the element's own symbology, which is what an
    // outline without width or without fill must show.
    applyElementSymbology(e, bySymbology);
    const OdCmEntityColor expected = c.fillColour ? byFill->entityColor() : bySymbology->entityColor();
    EXPECT_EQ(outline->entityColor().color(), expected.color());
    // The two colours differ, so the case says which one was taken.
    EXPECT_NE(byFill->entityColor().color(), bySymbology->entityColor().color());
  }
}

TEST_F(ClosedCurves, ClosedBSplineCurvesBecomeRegionsInMode1)
{
  OdSmartPtr<OdDgBSplineCurve3d> curve = add(OdDgBSplineCurve3d::createObject());
  OdGePoint3dArray poles;
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0), OdGePoint3d(0, 4, 0)})
    poles.append(p);
  ASSERT_EQ(curve->setControlPoints(3, false, true, poles, OdGeKnotVector(), OdGeDoubleArray()), eOk);
  bsplineCurve3dImporter()->convertElement(curve, owner);
  // No mode is set in this test, so the region comes from the mode in force without a setMode
  // call.
  EXPECT_EQ(count("REGION"), 1);
  EXPECT_EQ(count("SPLINE"), 0);
  // The region branch records nothing for the element.
  EXPECT_TRUE(recordedFor(curve).isNull());
}

TEST_F(ClosedCurves, CurveElementsBecomeSplinesThroughTheirInterpolatedGeometry)
{
  OdSmartPtr<OdDgCurve2d> curve = add(OdDgCurve2d::createObject());
  for (int i = 0; i < 8; ++i)
    ASSERT_EQ(curve->addVertex(OdGePoint2d(i, (i % 3) * 0.5)), eOk);
  OdGeNurbCurve3d expected;
  // The expected poles come from the element itself, so the test compares the spline with the
  // element's interpolated curve and not with fixed numbers.
  ASSERT_TRUE(curve->getCurveGeometry(expected));
  curve2dImporter()->convertElement(curve, owner);
  const auto splines = entitiesOf<OdDbSpline>();
  ASSERT_EQ(splines.size(), 1u);
  EXPECT_EQ(recordedFor(curve), splines[0]->objectId());
  // Asserted first because the loop below uses one index for both curves.
  ASSERT_EQ(splines[0]->numControlPoints(), expected.numControlPoints());
  for (int i = 0; i < expected.numControlPoints(); ++i)
  {
    OdGePoint3d p;
    splines[0]->getControlPointAt(i, p);
    EXPECT_TRUE(p.isEqualTo(expected.controlPointAt(i), OdGeTol(1e-12)));
  }

  // Too few vertices for a curve: the generic conversion draws it, and no
  // spline of the importer is left.
  clear();
  OdSmartPtr<OdDgCurve2d> stub = add(OdDgCurve2d::createObject());
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(stub->addVertex(OdGePoint2d(i, i * i)), eOk);
  OdGeNurbCurve3d none;
  // Confirms that four vertices give no curve, where eight did. Without this the check below would
  // not reach the fallback.
  ASSERT_FALSE(stub->getCurveGeometry(none));
  curve2dImporter()->convertElement(stub, owner);
  EXPECT_TRUE(entitiesOf<OdDbSpline>().empty());
}
} // namespace
