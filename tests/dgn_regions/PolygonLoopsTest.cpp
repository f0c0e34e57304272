// The closed-area test and the polygon loops of elements: which elements
// and cells bound areas under each option, loops brought into an element's
// plane, and holes merged into the outer loop through bridges.

#include <cmath>
#include <vector>

#include "RegionFixtures.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgPolygonLoops.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgMultilineElements.h"
#include "linkages/DgHatchPatternKinds.h"
#include "solids/DgSurfaceSolid.h"
#include "solids/DgSurfaceSolidAccessor.h"

using namespace regions;

namespace
{
class PolygonLoops : public Fixture
{
protected:
  OdSmartPtr<OdDgShape2d> square(double side, double x = 0, double y = 0, bool hole = false)
  {
    OdSmartPtr<OdDgShape2d> s = make<OdDgShape2d>();
    for (const OdGePoint2d& p : {OdGePoint2d(x, y), OdGePoint2d(x + side, y), OdGePoint2d(x + side, y + side),
                                 OdGePoint2d(x, y + side), OdGePoint2d(x, y)})
      s->addVertex(p);
    s->setHoleFlag(hole);
    return s;
  }
  OdSmartPtr<OdDgLineString2d> polyline()
  {
    OdSmartPtr<OdDgLineString2d> l = make<OdDgLineString2d>();
    for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(5, 0), OdGePoint2d(5, 5)})
      l->addVertex(p);
    return l;
  }
  OdSmartPtr<OdDgEllipse2d> ellipse()
  {
    OdSmartPtr<OdDgEllipse2d> e = make<OdDgEllipse2d>();
    e->setPrimaryAxis(2.0);
    e->setSecondaryAxis(1.0);
    e->setOrigin(OdGePoint2d(3, 3));
    return e;
  }
  OdSmartPtr<OdDgMultiline> multiline()
  {
    OdSmartPtr<OdDgMultiline> m = make<OdDgMultiline>();
    for (double offset : {-1.0, 1.0})
    {
      OdDgMultilineProfile profile;
      profile.distance = offset;
      m->addProfile(profile);
    }
    for (double x : {0.0, 10.0})
    {
      OdDgMultilinePoint point;
      point.point = OdGePoint3d(x, 0, 0);
      m->addPoint(point);
    }
    return m;
  }
  // A cell of the database holding the given members in order; with
  // `areaFlag` it carries a pattern linkage.
  OdSmartPtr<OdDgCellHeader2d> cell(const std::vector<OdDgElementPtr>& members, bool areaFlag = false,
                                    bool inDatabase = true)
  {
    OdSmartPtr<OdDgCellHeader2d> c = make<OdDgCellHeader2d>();
    if (inDatabase)
      add(c);
    for (const OdDgElementPtr& m : members)
      c->add(m.get());
    if (areaFlag)
    {
      OdDgHatchPatternEntry e;
      e.type = OdDgHatchPatternEntry::Type(OdDgHatchPattern::kLinearPattern);
      e.pattern = OdRxObjectPtr(createHatchPattern(OdDgHatchPattern::kLinearPattern).get());
      c->addHatchPattern(e);
    }
    return c;
  }
  static bool closed(const OdDgElementPtr& e, bool strict, bool multilines, bool lenient)
  {
    return OdDgElementHelpers::isClosedAreaElement(
        OdDgGraphicsElementPtr(dynamic_cast<OdDgGraphicsElement*>(e.get())), strict, multilines, lenient);
  }
  static OdGePoint3dArray points(std::initializer_list<OdGePoint3d> list)
  {
    OdGePoint3dArray a;
    for (const OdGePoint3d& p : list)
      a.append(p);
    return a;
  }
  static OdGePoint3dArray closedSquare(double x0, double y0, double side)
  {
    return points({OdGePoint3d(x0, y0, 0), OdGePoint3d(x0 + side, y0, 0), OdGePoint3d(x0 + side, y0 + side, 0),
                   OdGePoint3d(x0, y0 + side, 0), OdGePoint3d(x0, y0, 0)});
  }
};
} // namespace

TEST_F(PolygonLoops, ElementKindsUnderEveryOptionSet)
{
  const OdDgElementPtr shape = square(4), ell = ellipse(), line = polyline(), ml = multiline();
  for (int options = 0; options < 8; ++options)
  {
    const bool strict = options & 1, multilines = options & 2, lenient = options & 4;
    SCOPED_TRACE(options);
    EXPECT_TRUE(closed(shape, strict, multilines, lenient));
    EXPECT_TRUE(closed(ell, strict, multilines, lenient));
    EXPECT_FALSE(closed(line, strict, multilines, lenient));
    EXPECT_EQ(closed(ml, strict, multilines, lenient), multilines);
  }
  EXPECT_FALSE(OdDgElementHelpers::isClosedAreaElement(OdDgGraphicsElementPtr(), false, true, true));
}

TEST_F(PolygonLoops, CellsByTheirMembers)
{
  struct Case
  {
    const char* name;
    std::vector<OdDgElementPtr> members;
    bool areaFlag;
    bool strict, lenient;
    bool expect;
  };
  // Each case gets members of its own: a member belongs to one cell.
  auto solid = [this] { return OdDgElementPtr(square(10)); };
  auto hole = [this] { return OdDgElementPtr(square(2, 4, 4, true)); };
  auto open = [this] { return OdDgElementPtr(polyline()); };
  const Case cases[] = {
      {"strict: one shape is no group", {solid()}, false, true, false, false},
      {"strict: solid then hole", {solid(), hole()}, false, true, false, true},
      {"strict: a nested cell is refused", {solid(), OdDgElementPtr(cell({solid(), hole()}, false, false).get())}, false, true, false,
       false},
      {"plain: one shape", {solid()}, false, false, false, true},
      {"plain: two solids need the area flag", {solid(), solid()}, false, false, false, false},
      {"plain: two solids with the area flag", {solid(), solid()}, true, false, false, true},
      {"strict: two solids even with the area flag", {solid(), solid()}, true, true, false, false},
      {"a hole first is refused", {hole(), solid()}, false, false, false, false},
      {"a hole first with the area flag", {hole(), solid()}, true, false, false, true},
      {"plain: an open member refuses", {solid(), open()}, false, false, false, false},
      {"lenient: the first accepted member settles it", {solid(), open()}, false, false, true, true},
      {"lenient: an open member first still refuses", {open(), solid()}, false, false, true, false},
      {"lenient with the area flag passes over it", {open(), solid()}, true, false, true, true},
      {"no members", {}, false, false, false, false},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgCellHeader2d> cl = cell(c.members, c.areaFlag);
    EXPECT_EQ(cl->areaFlag(), c.areaFlag) << c.name;
    EXPECT_EQ(closed(cl, c.strict, false, c.lenient), c.expect) << c.name;
    // Asked again, the kept answer is the same.
    EXPECT_EQ(closed(cl, c.strict, false, c.lenient), c.expect) << c.name;
  }
}

TEST_F(PolygonLoops, ACellKeepsOneAnswerPerOptionSetUntilAMemberIsAdded)
{
  OdSmartPtr<OdDgCellHeader2d> c = cell({OdDgElementPtr(square(10))});
  EXPECT_FALSE(closed(c, true, false, false));
  EXPECT_TRUE(closed(c, false, false, false));
  EXPECT_FALSE(closed(c, true, false, false));
  bool answer = true;
  ASSERT_TRUE(c->closedAreaAnswer(1, answer));
  EXPECT_FALSE(answer);
  ASSERT_TRUE(c->closedAreaAnswer(0, answer));
  EXPECT_TRUE(answer);
  EXPECT_FALSE(c->closedAreaAnswer(4, answer));
  // A hole makes it a group; the kept answers go with the new member (the
  // strict one is asked again at once: the cell decides whether it is now
  // a grouped hole).
  OdSmartPtr<OdDgShape2d> h = square(2, 4, 4, true);
  c->add(h.get());
  EXPECT_FALSE(c->closedAreaAnswer(0, answer));
  EXPECT_TRUE(closed(c, true, false, false));
  ASSERT_TRUE(c->closedAreaAnswer(1, answer));
  EXPECT_TRUE(answer);
}

TEST_F(PolygonLoops, AddElementCollectsCellMembersAndDropsWhatBoundsNothing)
{
  OdSmartPtr<OdDgCellHeader2d> c = cell({OdDgElementPtr(square(10)), OdDgElementPtr(square(2, 4, 4, true)),
                                         OdDgElementPtr(polyline()), OdDgElementPtr(ellipse())});
  OdDgPolygonLoops loops;
  loops.addElement(*c, 0, 0, true, false, 0.01);
  ASSERT_EQ(loops.getLoops().size(), 3u);
  EXPECT_FALSE(loops.loopAt(0).hole);
  EXPECT_TRUE(loops.loopAt(1).hole);
  EXPECT_EQ(loops.loopAt(0).points.size(), 5u);   // closed: the first point again
  EXPECT_EQ(loops.loopAt(0).tag, -1);
  EXPECT_GT(loops.loopAt(2).points.size(), 8u);   // the stroked ellipse

  // Holes skipped; an open element gives no loop even without the test.
  OdDgPolygonLoops solid;
  solid.addElement(*square(2, 0, 0, true), 0, 0, false, true, 0.01);
  solid.addElement(*polyline(), 0, 0, false, false, 0.01);
  EXPECT_TRUE(solid.getLoops().isEmpty());
  // The multiline band between its two lines.
  solid.addElement(*multiline(), 0, 1, false, false, 0.01);
  ASSERT_EQ(solid.getLoops().size(), 1u);
  EXPECT_GE(solid.loopAt(0).points.size(), 4u);
}

TEST_F(PolygonLoops, SetFromElementFlattensIntoTheShapesPlane)
{
  OdSmartPtr<OdDgShape3d> s = make<OdDgShape3d>();
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 5), OdGePoint3d(4, 0, 5), OdGePoint3d(4, 3, 5),
                               OdGePoint3d(0, 3, 5), OdGePoint3d(0, 0, 5)})
    s->addVertex(p);
  OdDgPolygonLoops loops;
  loops.setFromElement(*s, 0.01);
  ASSERT_EQ(loops.getLoops().size(), 1u);
  const OdGePoint3dArray& pts = loops.loopAt(0).points;
  ASSERT_EQ(pts.size(), 5u);
  for (const OdGePoint3d& p : pts)
    EXPECT_DOUBLE_EQ(p.z, pts[0].z);
  EXPECT_DOUBLE_EQ(loops.extentsMin().z, loops.extentsMax().z);
  // The loop keeps its shape: its sides are 4 and 3 long.
  EXPECT_NEAR(pts[0].distanceTo(pts[1]), 4.0, 1e-9);
  EXPECT_NEAR(pts[1].distanceTo(pts[2]), 3.0, 1e-9);
  EXPECT_NEAR(std::fabs(loops.normal().z), 1.0, 1e-12);
  EXPECT_TRUE(loops.origin().isEqualTo(OdGePoint3d(0, 0, 5)));

  // No loop, or points that span no plane, give no plane.
  EXPECT_EQ(errorOf([&] { loops.setFromElement(*polyline(), 0.01); }), eInvalidInput);
}

TEST_F(PolygonLoops, SetFromElementInPlaneChecksFirstAndKeepsTheLoopsWhenItFails)
{
  OdSmartPtr<OdDgShape2d> s = square(10, 1, 2);
  OdDgPolygonLoops loops;
  loops.setFromElementInPlane(*s, OdGePoint3d(1, 2, 0), OdGeVector3d(0, 0, -1), OdGeVector3d::kYAxis, 0, 0.01, 0,
                              false, false);
  ASSERT_EQ(loops.getLoops().size(), 1u);
  // Plane axes: normal x xAxis = (1, 0, 0), then the y axis: the square
  // from the origin.
  EXPECT_TRUE(loops.loopAt(0).points[0].isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(loops.loopAt(0).points[2].isEqualTo(OdGePoint3d(10, 10, 0)));
  EXPECT_TRUE(loops.extentsMin().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(loops.extentsMax().isEqualTo(OdGePoint3d(10, 10, 0)));

  const OdGeVector3d n(0, 0, 1);
  struct Case
  {
    const char* name;
    OdDgElementPtr element;
    OdGeVector3d normal, xAxis;
    OdResult code;
  } cases[] = {
      {"45 degrees apart", OdDgElementPtr(s.get()), n, OdGeVector3d(1, 0, 1), eInvalidInput},
      {"zero normal", OdDgElementPtr(s.get()), OdGeVector3d(), OdGeVector3d::kXAxis, eNotThatKindOfClass},
      {"zero x axis", OdDgElementPtr(s.get()), n, OdGeVector3d(), eNotThatKindOfClass},
      {"no closed area", OdDgElementPtr(polyline().get()), n, OdGeVector3d::kXAxis, eNotThatKindOfClass},
  };
  for (const Case& c : cases)
  {
    const OdDgGraphicsElement& g = static_cast<const OdDgGraphicsElement&>(*c.element);
    EXPECT_EQ(errorOf([&] {
                loops.setFromElementInPlane(g, OdGePoint3d(), c.normal, c.xAxis, 0, 0.01, 0, false, false);
              }),
              c.code)
        << c.name;
    ASSERT_EQ(loops.getLoops().size(), 1u) << c.name;
    EXPECT_TRUE(loops.loopAt(0).points[2].isEqualTo(OdGePoint3d(10, 10, 0))) << c.name;
  }
}

TEST_F(PolygonLoops, MergingOneHoleGivesElevenPoints)
{
  OdDgPolygonLoops loops;
  loops.addLoop(closedSquare(0, 0, 20));
  loops.addLoop(points({OdGePoint3d(12, 12, 0), OdGePoint3d(14, 12, 0), OdGePoint3d(14, 14, 0),
                        OdGePoint3d(12, 14, 0), OdGePoint3d(12, 12, 0)}));
  loops.mergeHolesIntoOuterLoop();
  ASSERT_EQ(loops.getLoops().size(), 1u);
  const OdGePoint3dArray expect = points({OdGePoint3d(0, 0, 0), OdGePoint3d(20, 0, 0), OdGePoint3d(20, 20, 0),
                                          // the bridge from the outer corner nearest to the hole
                                          OdGePoint3d(14, 14, 0), OdGePoint3d(12, 14, 0), OdGePoint3d(12, 12, 0),
                                          OdGePoint3d(14, 12, 0), OdGePoint3d(14, 14, 0), OdGePoint3d(20, 20, 0),
                                          OdGePoint3d(0, 20, 0), OdGePoint3d(0, 0, 0)});
  const OdGePoint3dArray& got = loops.loopAt(0).points;
  ASSERT_EQ(got.size(), 11u);
  for (unsigned i = 0; i < got.size(); ++i)
    EXPECT_TRUE(got[i].isEqualTo(expect[i])) << i;

  // One loop: nothing to merge.
  OdDgPolygonLoops one;
  one.addLoop(closedSquare(0, 0, 1));
  one.mergeHolesIntoOuterLoop();
  EXPECT_EQ(one.loopAt(0).points.size(), 5u);
}

TEST_F(PolygonLoops, DensifyingPutsTwoPointsIntoEveryLongEdge)
{
  OdDgPolygonLoops loops;
  loops.addLoop(closedSquare(0, 0, 10));
  loops.densifyOuterLoop();
  const OdGePoint3dArray& pts = loops.loopAt(0).points;
  ASSERT_EQ(pts.size(), 13u);
  EXPECT_TRUE(pts[1].isEqualTo(OdGePoint3d(10.0 / 3.0, 0, 0)));
  EXPECT_TRUE(pts[2].isEqualTo(OdGePoint3d(20.0 / 3.0, 0, 0)));
  EXPECT_TRUE(pts[3].isEqualTo(OdGePoint3d(10, 0, 0)));

  // An edge no longer than a twentieth of the loop keeps its ends only.
  OdDgPolygonLoops shortEdge;
  shortEdge.addLoop(points({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                            OdGePoint3d(0, 10, 0), OdGePoint3d(0, 9, 0)}));
  shortEdge.densifyOuterLoop();
  EXPECT_EQ(shortEdge.loopAt(0).points.size(), 11u);

  // Three loops and a 5-point outer loop: densified to 13 first, then each
  // hole adds its 5 points and the bridge point again.
  OdDgPolygonLoops three;
  three.addLoop(closedSquare(0, 0, 10));
  three.addLoop(closedSquare(1, 1, 1));
  three.addLoop(closedSquare(7, 7, 1));
  three.mergeHolesIntoOuterLoop();
  ASSERT_EQ(three.getLoops().size(), 1u);
  EXPECT_EQ(three.loopAt(0).points.size(), 13u + 2u * 6u);
}

TEST_F(PolygonLoops, LoopAccessAndSharing)
{
  OdDgPolygonLoops loops;
  const OdGePoint3dArray pts = closedSquare(0, 0, 1);
  loops.addLoop(pts);
  EXPECT_EQ(loops.loopAt(0).points.getPtr(), pts.getPtr());   // shared, not copied
  EXPECT_FALSE(loops.loopAt(0).hole);
  OdDgPolygonLoop& added = loops.appendLoop();
  added.tag = 7;
  EXPECT_EQ(loops.getLoops().size(), 2u);
  EXPECT_EQ(loops.loopAt(1).tag, 7);
  EXPECT_EQ(errorOf([&] { loops.loopAt(2); }), eInvalidIndex);
  EXPECT_EQ(errorOf([&] { loops.removeLoop(2); }), eInvalidIndex);
  loops.removeLoop(0);
  ASSERT_EQ(loops.getLoops().size(), 1u);
  EXPECT_EQ(loops.loopAt(0).tag, 7);
  // No loops: empty extents.
  OdDgPolygonLoops none;
  none.transformToPlane();
  EXPECT_DOUBLE_EQ(none.extentsMin().x, 1e20);
  EXPECT_DOUBLE_EQ(none.extentsMax().x, -1e20);
}

// A B-spline curve's outline is stroked to the deviation the caller asks:
// a coarse deviation gives fewer points than a fine one, from the curve's
// start to its end.
TEST_F(PolygonLoops, BSplineOutlinesAreStrokedToTheDeviation)
{
  OdGePoint3dArray poles;
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                               OdGePoint3d(0, 10, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0),
                               OdGePoint3d(10, 10, 0)})
    poles.append(p);
  OdGeKnotVector knots;
  for (int i = 0; i < 11; ++i)
    knots.append(double(i));
  const OdGeNurbCurve3d nurb(3, knots, poles, false);
  OdSmartPtr<OdDgBSplineCurve3d> curve = make<OdDgBSplineCurve3d>();
  ASSERT_EQ(curve->setFromNurbCurve(nurb), eOk);
  std::size_t counts[2] = {0, 0};
  const double deviations[2] = {0.5, 1e-4};
  for (int i = 0; i < 2; ++i)
  {
    OdDgPolygonLoops loops;
    loops.addElement(*curve, 0, 0, false, false, deviations[i]);
    ASSERT_EQ(loops.getLoops().size(), 1u) << i;
    const OdGePoint3dArray& pts = loops.getLoops()[0].points;
    counts[i] = pts.size();
    OdGeNurbCurve3d kept;
    curve->getNurbCurve(kept);
    OdGeInterval range;
    kept.getInterval(range);
    ASSERT_FALSE(pts.isEmpty());
    EXPECT_LT(pts[0].distanceTo(kept.evalPoint(range.lowerBound())), 1e-9) << i;
    EXPECT_LT(pts[pts.size() - 1].distanceTo(kept.evalPoint(range.upperBound())), 1e-9) << i;
  }
  EXPECT_GT(counts[0], 3u);
  EXPECT_LT(counts[0], counts[1]);
}

// A multiline band is kept to the deviation asked: a vertex within it of
// the last kept one adds no joint, one beyond it does.
TEST_F(PolygonLoops, MultilineBandsAreKeptToTheDeviation)
{
  OdSmartPtr<OdDgMultiline> m = make<OdDgMultiline>();
  for (double offset : {-1.0, 1.0})
  {
    OdDgMultilineProfile profile;
    profile.distance = offset;
    m->addProfile(profile);
  }
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10.002, 0, 0),
                               OdGePoint3d(20, 5, 0)})
  {
    OdDgMultilinePoint point;
    point.point = p;
    m->addPoint(point);
  }
  const struct
  {
    double deviation;
    std::size_t vertices;
  } cases[] = {{0.01, 3}, {1e-6, 4}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.deviation);
    OdDgPolygonLoops loops;
    loops.addElement(*m, 0, 1, false, false, c.deviation);
    ASSERT_EQ(loops.getLoops().size(), 1u);
    // Each kept vertex gives a point on either line; the loop closes.
    const OdGePoint3dArray& pts = loops.loopAt(0).points;
    EXPECT_EQ(pts.size(), 2 * c.vertices + 1);
    EXPECT_TRUE(pts[0].isEqualTo(pts[pts.size() - 1]));
  }
}

// A surface's profile outline: its profile's elements one after the other,
// the repeated joint dropped, up to where the points close.
TEST_F(PolygonLoops, AProfileOutlineJoinsTheProfilesElementsUntilItCloses)
{
  OdSmartPtr<OdDgSurface> surface = add(make<OdDgSurface>());
  OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(surface.get())};
  for (const double z : {0.0, 5.0})
  {
    OdSmartPtr<OdDgLineString3d> run = make<OdDgLineString3d>();
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, z), OdGePoint3d(10, 0, z), OdGePoint3d(10, 10, z)})
      run->addVertex(p);
    ASSERT_EQ(accessor.addBoundaryElement(OdDgElementPtr(run.get())), eOk);
    OdSmartPtr<OdDgLine3d> back = make<OdDgLine3d>();
    back->setStartPoint(OdGePoint3d(10, 10, z));
    back->setEndPoint(OdGePoint3d(0, 0, z));
    ASSERT_EQ(accessor.addBoundaryElement(OdDgElementPtr(back.get())), eOk);
  }
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)})
  {
    OdSmartPtr<OdDgLine3d> rule = make<OdDgLine3d>();
    rule->setStartPoint(p);
    rule->setEndPoint(p + OdGeVector3d(0, 0, 5));
    ASSERT_EQ(accessor.addRuleElement(OdDgElementPtr(rule.get())), eOk);
  }
  OdGePoint3dArray outline;
  ASSERT_TRUE(odDgCollectProfileOutline(outline, OdDgElementPtr(surface.get()), 0.01));
  const OdGePoint3dArray expected =
    points({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0), OdGePoint3d(0, 0, 0)});
  ASSERT_EQ(outline.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(outline[i].isEqualTo(expected[i])) << i;

  // Only surfaces and solids have profiles.
  OdGePoint3dArray none;
  EXPECT_EQ(errorOf([&] { odDgCollectProfileOutline(none, OdDgElementPtr(square(2).get()), 0.01); }), eInvalidInput);
  EXPECT_TRUE(none.isEmpty());
}
