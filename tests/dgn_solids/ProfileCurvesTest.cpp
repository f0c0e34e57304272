// Boundary elements turned into loops of 3D curves: the attaching rule,
// the converters of each element kind, closing loops, reversing, rotating
// and the normal of a profile.
#include "SolidBrepFixtures.h"

#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve3d.h"
#include "geometry/DgBSplineCurveElements.h"

using namespace solbrep;

namespace
{
// Curves are held by shared pointer, so copying a vector of these shares the curve objects instead
// of duplicating them.
typedef std::shared_ptr<OdGeCurve3d> CurvePtr;

CurvePtr seg(const OdGePoint3d& a, const OdGePoint3d& b) { return std::make_shared<OdGeLineSeg3d>(a, b); }

// Circular arc about c, given as an ellipse with two equal radii. It lies in the plane z = c.z and
// runs counter-clockwise seen from +z when a1 > a0; about the origin with r = 1, angles 0 to OdPI
// lead from (1,0,0) to (-1,0,0).
CurvePtr circleArc(const OdGePoint3d& c, double r, double a0, double a1)
{
  return std::make_shared<OdGeEllipArc3d>(c, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, r, r, a0, a1);
}

// One-loop profile that takes over the given vector. The curves behind the pointers stay shared
// with whoever else holds them.
OdDgProfile profileOf(std::vector<CurvePtr> curves)
{
  OdDgProfile p(1);
  p[0].curves = std::move(curves);
  return p;
}

class ProfileCurves : public Fixture
{
};
} // namespace

// One segment from (-5,0,0) to (0,0,0) in the loop; where the new line goes.
TEST_F(ProfileCurves, LinesAttachByTheRuleOfTheNearerEnd)
{
  // Each case appends the line a to b to a loop that ends at the origin. The end of the line
  // nearer to that point becomes its start. An offset of 1e-11 is left as it is, while offsets of
  // 1e-9 and 1e-3 are pulled onto the origin; the far end keeps its place, as (5,1,0) does in the
  // last case.
  struct Case
  {
    const char* name;
    OdGePoint3d a, b;
    std::size_t loops;
    OdGePoint3d wantStart, wantEnd;
  } cases[] = {
    {"reversed", {10, 0, 0}, {0, 0, 0}, 1, {0, 0, 0}, {10, 0, 0}},
    {"within the snap tolerance", {0, 1e-11, 0}, {5, 0, 0}, 1, {0, 1e-11, 0}, {5, 0, 0}},
    {"beyond the snap tolerance", {0, 1e-9, 0}, {5, 0, 0}, 1, {0, 0, 0}, {5, 0, 0}},
    {"snapped", {1e-3, 0, 0}, {5, 0, 0}, 1, {0, 0, 0}, {5, 0, 0}},
    {"snapped reversed", {5, 1, 0}, {1e-3, 0, 0}, 1, {0, 0, 0}, {5, 1, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgProfile p = profileOf({seg(OdGePoint3d(-5, 0, 0), OdGePoint3d(0, 0, 0))});
    ASSERT_TRUE(odDgAppendElementCurves(line(c.a, c.b).get(), p));
    ASSERT_EQ(p.size(), c.loops);
    ASSERT_EQ(p[0].curves.size(), 2u);
    EXPECT_EQ(p[0].curves[1]->type(), OdGe::kLineSeg3d);
    // The tolerance has to stay below 1e-11, or the case that keeps its small offset could not be
    // told from one that was snapped to the origin.
    expectPoint(startOf(*p[0].curves[1]), c.wantStart, 1e-12);
    expectPoint(endOf(*p[0].curves[1]), c.wantEnd, 1e-12);
  }
}

// Nothing but the order of the lines tells the two rectangles apart. Once the fourth outer line
// has closed loop 0, the next line can no longer extend it and has to open another loop.
TEST_F(ProfileCurves, ASecondClosedRectangleOfLinesOpensAHoleLoop)
{
  OdDgProfile p(1);
  const std::vector<OdGePoint3d> outer = square(0, 0, 10, 10, 0), inner = square(2, 2, 4, 4, 0);
  for (std::size_t i = 0; i + 1 < outer.size(); ++i)
    ASSERT_TRUE(odDgAppendElementCurves(line(outer[i], outer[i + 1]).get(), p));
  // The first inner line starts about 2.83 away from the outer corner (0,0,0) where loop 0 ended.
  // It is neither snapped to that corner nor reversed, which the check of the start point (2,2,0)
  // at the end confirms.
  for (std::size_t i = 0; i + 1 < inner.size(); ++i)
    ASSERT_TRUE(odDgAppendElementCurves(line(inner[i], inner[i + 1]).get(), p));
  ASSERT_EQ(p.size(), 2u);
  EXPECT_FALSE(p[0].isHole);
  EXPECT_TRUE(p[1].isHole);
  EXPECT_EQ(p[0].curves.size(), 4u);
  EXPECT_EQ(p[1].curves.size(), 4u);
  EXPECT_TRUE(p[0].isClosed(1e-10));
  EXPECT_TRUE(p[1].isClosed(1e-10));
  expectPoint(startOf(*p[1].curves[0]), OdGePoint3d(2, 2, 0));
}

TEST_F(ProfileCurves, LineStringsDropFarVerticesAndShapesCloseThemselves)
{
  // A vertex with a coordinate of magnitude 1e100 or more is left out and its neighbours are
  // joined directly: of the four points in the first case three remain, giving two segments. The
  // sign does not matter, as -1e100 is dropped too. A single usable vertex succeeds without a
  // segment, but having no usable vertex is a failure.
  struct Case
  {
    const char* name;
    bool isShape;
    std::vector<OdGePoint3d> points;
    bool ok;
    // Segments expected in the loop, including the closing one. The open shape has three points
    // and so two sides of its own; the third segment leads back from (1,1,0) to (0,0,0).
    std::size_t segments;
  } cases[] = {
    {"far vertex dropped", false, {{0, 0, 0}, {1e100, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true, 2},
    {"just below the mark kept", false, {{0, 0, 0}, {9.9e99, 0, 0}}, true, 1},
    {"one vertex adds nothing", false, {{3, 4, 5}}, true, 0},
    {"only far vertices", false, {{1e101, 0, 0}, {0, -1e100, 0}}, false, 0},
    {"closed shape", true, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, true, 3},
    {"open shape closed", true, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgProfile p(1);
    // The two helpers return different element types, so one arm is cast to the common base to
    // give the conditional a single type.
    const OdDgGraphicsElement* e =
      c.isShape ? static_cast<OdDgGraphicsElement*>(shape(c.points).get()) : lineString(c.points).get();
    EXPECT_EQ(odDgAppendElementCurves(e, p), c.ok);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].curves.size(), c.segments);
    // Closure is demanded of shapes alone; the line strings in the table stay open or empty.
    if (c.isShape)
    {
      EXPECT_TRUE(p[0].isClosed(1e-12));
    }
  }
}

// A closed element fills the loop at hand only while that loop is empty. Later ones get a new loop
// marked as a hole, whatever their kind: here a circle, then an ellipse, then a shape give loops
// 0, 1 and 2.
TEST_F(ProfileCurves, ClosedBoundariesTakeALoopOfTheirOwn)
{
  OdDgProfile p(1);
  ASSERT_TRUE(odDgAppendElementCurves(ellipse(OdGePoint3d(0, 0, 0), 5, 5).get(), p));
  ASSERT_EQ(p.size(), 1u) << "the first boundary fills the empty loop";
  ASSERT_TRUE(odDgAppendElementCurves(ellipse(OdGePoint3d(0, 0, 0), 2, 1).get(), p));
  ASSERT_TRUE(odDgAppendElementCurves(shape(square(-1, -1, 1, 1, 0)).get(), p));
  ASSERT_EQ(p.size(), 3u);
  EXPECT_TRUE(p[1].isHole);
  EXPECT_TRUE(p[2].isHole);
  // The ellipse stays one exact curve that closes on itself; it is not broken into segments.
  EXPECT_EQ(p[1].curves[0]->type(), OdGe::kEllipArc3d);
  EXPECT_TRUE(p[1].curves[0]->isClosed());
}

TEST_F(ProfileCurves, ComplexShapesFillGapsAndCloseWithLines)
{
  OdSmartPtr<OdDgComplexShape> chain = add(make<OdDgComplexShape>());
  // Two half circles of radius 1 about x = 0 and x = 0.1, the second
  // leaving a gap of 0.1 at each end.
  chain->add(arc(OdGePoint3d(0, 0, 0), 1, 0, OdPI).get());
  // The first arc runs from (1,0,0) to (-1,0,0), this one from (-0.9,0,0) to (1.1,0,0). One line
  // therefore bridges -1 to -0.9 between the arcs, and another leads from 1.1 back to 1, so the
  // loop becomes arc, line, arc, line.
  chain->add(arc(OdGePoint3d(0.1, 0, 0), 1, OdPI, OdPI).get());
  OdDgProfile p(1);
  // A curve far away already occupies loop 0. The chain must leave it alone and go to loop 1, with
  // no line drawn from (60,50,0) to the chain.
  p[0].curves.push_back(seg(OdGePoint3d(50, 50, 0), OdGePoint3d(60, 50, 0)));
  ASSERT_TRUE(odDgAppendElementCurves(chain.get(), p));
  ASSERT_EQ(p.size(), 2u) << "a complex shape is a loop of its own";
  const OdDgProfileLoop& loop = p[1];
  ASSERT_EQ(loop.curves.size(), 4u);
  EXPECT_EQ(loop.curves[0]->type(), OdGe::kEllipArc3d);
  EXPECT_EQ(loop.curves[1]->type(), OdGe::kLineSeg3d);
  EXPECT_NEAR(loop.curves[1]->length(), 0.1, 1e-9);
  EXPECT_EQ(loop.curves[3]->type(), OdGe::kLineSeg3d);
  EXPECT_NEAR(loop.curves[3]->length(), 0.1, 1e-9);
  EXPECT_TRUE(loop.isClosed(1e-9));
}

// The return value tells "nothing to add" from "cannot be converted": an empty cell is a success
// without curves, while a null element and a solid are refused. None of the three leaves a curve
// in the profile.
TEST_F(ProfileCurves, UnknownKindsAndNoElementGiveFalse)
{
  OdDgProfile p(1);
  EXPECT_FALSE(odDgAppendElementCurves(nullptr, p));
  OdSmartPtr<OdDgCellHeader3d> notCurve = add(make<OdDgCellHeader3d>());
  EXPECT_TRUE(odDgAppendElementCurves(notCurve.get(), p)) << "an empty cell adds nothing";
  OdSmartPtr<OdDgSolid> solid = add(make<OdDgSolid>());
  EXPECT_FALSE(odDgAppendElementCurves(solid.get(), p));
  EXPECT_TRUE(p[0].curves.empty());
}

// Reading a cell descends into its children, and the depth limit bounds that descent. The cases
// lie on both sides of the limit without fixing the exact depth at which refusal begins.
TEST_F(ProfileCurves, CellsNestTooDeepAreRefusedWithAWarning)
{
  struct Case
  {
    int depth;
    bool ok;
  } cases[] = {{1, true}, {5, true}, {kOdDgProfileCurveDepthLimit - 1, true}, {kOdDgProfileCurveDepthLimit + 5, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.depth);
    // The warnings are compared with the count taken here, because the list may already hold
    // entries from earlier cases.
    const std::size_t warnings = services->warnings().size();
    OdSmartPtr<OdDgCellHeader3d> outer = add(make<OdDgCellHeader3d>());
    // outer keeps the top of the chain while cell moves inward. The loop starts at 1 because outer
    // is the first level, so depth counts the cells in total and the line ends up in the innermost
    // one.
    OdSmartPtr<OdDgCellHeader3d> cell = outer;
    for (int i = 1; i < c.depth; ++i)
    {
      OdSmartPtr<OdDgCellHeader3d> inner = add(make<OdDgCellHeader3d>());
      cell->add(inner.get());
      cell = inner;
    }
    cell->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
    OdDgProfile p(1);
    EXPECT_EQ(odDgAppendElementCurves(outer.get(), p), c.ok);
    // A refusal leaves the profile without a curve and adds exactly one warning, not one for each
    // level on the way back.
    EXPECT_EQ(p[0].curves.size(), c.ok ? 1u : 0u);
    EXPECT_EQ(services->warnings().size(), warnings + (c.ok ? 0u : 1u));
  }
}

// How a gap between the last end and the first start is closed depends on which curves can give
// way. A line at either end of the loop is stretched, otherwise a line further inside takes up the
// gap, and a loop of arcs alone gets an extra line. An unbounded line has no end to work with, so
// closing fails and the curve count stays the same.
TEST_F(ProfileCurves, CloseGapMovesEndsOrAddsALine)
{
  const OdGePoint3d o(0, 0, 0);
  struct Case
  {
    const char* name;
    std::vector<CurvePtr> curves;
    bool ok;
    // Curves expected afterwards; a rise shows that a line was added. The two arcs go from (1,0,0)
    // round to (0,-1,0), and the added line leads back to (1,0,0), making three.
    std::size_t count;
  } cases[] = {
    {"closed already", {seg(o, {1, 0, 0}), seg({1, 0, 0}, {0, 1, 0}), seg({0, 1, 0}, o)}, true, 3},
    {"first line takes the end", {seg({0.1, 0, 0}, {1, 0, 0}), seg({1, 0, 0}, {0, 1, 0}), seg({0, 1, 0}, o)}, true, 3},
    {"last line takes the start", {circleArc(o, 1, 0, OdHalfPI), seg({0, 1, 0}, {0.9, 0, 0})}, true, 2},
    {"two arcs get a line", {circleArc(o, 1, 0, OdPI), circleArc(o, 1, OdPI, 1.5 * OdPI)}, true, 3},
    {"arc, line, arc, arc", {circleArc(o, 1, 0, OdHalfPI), seg({0, 1, 0}, {-1, 1, 0}), circleArc({-1, 0, 0}, 1, OdHalfPI, OdPI),
                             circleArc({-1, 0, 0}, 1, OdPI, 1.5 * OdPI)}, true, 4},
    {"unbounded line", {std::make_shared<OdGeLine3d>(OdGePoint3d(0.5, 0, 0), OdGeVector3d::kXAxis), seg(o, {0, 1, 0})}, false, 2},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgProfileLoop loop;
    // The loop shares the curves of the case, so an end moved in place changes them there too.
    // That does no harm, as the case is not used again.
    loop.curves = c.curves;
    EXPECT_EQ(loop.closeGap(1e-6), c.ok);
    EXPECT_EQ(loop.curves.size(), c.count);
    if (c.ok)
    {
      EXPECT_TRUE(loop.isClosed(1e-9));
      // Closing the loop must not open another joint, so neighbouring curves are compared as well
      // as the two outer ends.
      for (std::size_t i = 1; i < loop.curves.size(); ++i)
        EXPECT_TRUE(startOf(*loop.curves[i]).isEqualTo(endOf(*loop.curves[i - 1]), OdGeTol(1e-9)))
          << "curve " << i << " still starts where the previous one ends";
    }
  }
}

// When the loop ends in arcs, they cannot be stretched without changing their shape. They are
// shifted as a whole, and the last line before them absorbs the shift.
TEST_F(ProfileCurves, CloseGapMovesTheTrailingArcsByTheGap)
{
  const OdGePoint3d o(0, 0, 0);
  OdDgProfileLoop loop;
  loop.curves = {circleArc(o, 1, 0, OdHalfPI), seg({0, 1, 0}, {-1, 1, 0}), circleArc({-1, 0, 0}, 1, OdHalfPI, OdPI),
                 circleArc({-1, 0, 0}, 1, OdPI, 1.5 * OdPI)};
  // The last arc ends at (-1,-1,0); the loop starts at (1,0,0).
  const OdGeVector3d gap = OdGePoint3d(1, 0, 0) - OdGePoint3d(-1, -1, 0);
  // The gap is (2,1,0), so both trailing arcs move their centre from (-1,0,0) to (1,1,0). The last
  // one then ends at (-1,-1,0) + (2,1,0) = (1,0,0), where the loop starts.
  ASSERT_TRUE(loop.closeGap(1e-6));
  expectPoint(static_cast<OdGeEllipArc3d&>(*loop.curves[2]).center(), OdGePoint3d(-1, 0, 0) + gap);
  expectPoint(static_cast<OdGeEllipArc3d&>(*loop.curves[3]).center(), OdGePoint3d(-1, 0, 0) + gap);
  // The end of the line follows the arcs from (-1,1,0) to (1,2,0), while its start stays at
  // (0,1,0), where the first arc ends.
  expectPoint(endOf(*loop.curves[1]), OdGePoint3d(-1, 1, 0) + gap);
  expectPoint(startOf(*loop.curves[1]), OdGePoint3d(0, 1, 0));
}

// Loops are closed in order and nothing is rolled back: after a failure the loops before the
// failing one are closed and the later ones untouched. A caller that gets false holds a partly
// changed profile.
TEST_F(ProfileCurves, CloseProfileLoopsStopsAtTheFirstFailure)
{
  OdDgProfile p(3);
  p[0].curves = {seg({0, 0, 0}, {1, 0, 0}), seg({1, 0, 0}, {0.5, 1, 0})};
  // The unbounded line makes this loop impossible to close. Loops 0 and 2 are both triangles
  // lacking their third side, so the difference between them afterwards comes from the early stop.
  p[1].curves = {std::make_shared<OdGeLine3d>(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis), seg({0, 0, 0}, {0, 1, 0})};
  p[2].curves = {seg({5, 0, 0}, {6, 0, 0}), seg({6, 0, 0}, {5, 1, 0})};
  EXPECT_FALSE(odDgCloseProfileLoops(p));
  EXPECT_TRUE(p[0].isClosed(1e-9));
  EXPECT_FALSE(p[2].isClosed(1e-9)) << "loops after the failing one stay as they were";
  OdDgProfile none;
  // A profile without loops has nothing that could fail and counts as success.
  EXPECT_TRUE(odDgCloseProfileLoops(none));
}

// Both steps are needed to keep the chain connected. The path (0,0,0), (1,0,0), (2,1,0) must come
// back as the arc from (2,1,0) to (1,0,0) followed by the line to (0,0,0); swapping the order
// alone would leave the curves pointing the wrong way.
TEST_F(ProfileCurves, ReverseTurnsEachCurveAndTheirOrder)
{
  OdDgProfileLoop loop;
  loop.curves = {seg({0, 0, 0}, {1, 0, 0}), circleArc({1, 1, 0}, 1, 1.5 * OdPI, 2 * OdPI)};
  loop.reverse();
  expectPoint(startOf(*loop.curves[0]), OdGePoint3d(2, 1, 0));
  expectPoint(endOf(*loop.curves[0]), OdGePoint3d(1, 0, 0));
  expectPoint(endOf(*loop.curves[1]), OdGePoint3d(0, 0, 0));
  OdDgProfileLoop empty;
  empty.reverse();
  EXPECT_TRUE(empty.curves.empty());
  // An empty loop does not count as closed, even with a tolerance as wide as 1.0.
  EXPECT_FALSE(empty.isClosed(1.0));
}

// A quarter turn about z takes (x,y,z) to (-y,x,z), so the start (1,0,0) lands on (0,1,0). With
// reverse set, the path begins at the old end (2,0,1), which lands on (0,2,1).
TEST_F(ProfileCurves, RotateProfileTurnsCopiesAboutTheAxis)
{
  OdDgProfile source = profileOf({seg({1, 0, 0}, {2, 0, 0}), seg({2, 0, 0}, {2, 0, 1})});
  source[0].isHole = true;
  for (bool reverse : {false, true})
  {
    SCOPED_TRACE(reverse);
    // The target begins with four loops to show that its former content is replaced, not added to.
    OdDgProfile target(4);
    odDgRotateProfile(source, target, OdGeVector3d::kZAxis, OdGePoint3d(0, 0, 0), reverse, OdHalfPI);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_TRUE(target[0].isHole);
    ASSERT_EQ(target[0].curves.size(), 2u);
    const OdGeCurve3d& first = *target[0].curves[0];
    expectPoint(startOf(first), reverse ? OdGePoint3d(0, 2, 1) : OdGePoint3d(0, 1, 0));
    EXPECT_NE(target[0].curves[0].get(), source[0].curves[0].get()) << "copies, not the source's curves";
  }
  // Turning the copies must leave the source where it was, since the second pass of the loop reads
  // it again.
  expectPoint(startOf(*source[0].curves[0]), OdGePoint3d(1, 0, 0));
}

// Without a hint the direction of travel decides: counter-clockwise seen from +z gives +z. A hint
// turns the result to its own side, as for the counter-clockwise square with the hint -z.
// Collinear curves span no plane, so they fail without a hint and return the hint when there is
// one.
TEST_F(ProfileCurves, ProfileNormalFollowsTheWindingOrTheHint)
{
  const OdGeVector3d down(0, 0, -1);
  struct Case
  {
    const char* name;
    std::vector<CurvePtr> curves;
    // Null lets the winding decide. The pointer refers to the local vector above, which outlives
    // the table.
    const OdGeVector3d* hint;
    bool ok;
    OdGeVector3d want;
  } cases[] = {
    {"counter-clockwise", {seg({0, 0, 0}, {1, 0, 0}), seg({1, 0, 0}, {1, 1, 0}), seg({1, 1, 0}, {0, 1, 0}), seg({0, 1, 0}, {0, 0, 0})},
     nullptr, true, {0, 0, 1}},
    {"clockwise", {seg({0, 0, 0}, {0, 1, 0}), seg({0, 1, 0}, {1, 1, 0}), seg({1, 1, 0}, {1, 0, 0}), seg({1, 0, 0}, {0, 0, 0})},
     nullptr, true, {0, 0, -1}},
    {"hint down", {seg({0, 0, 0}, {1, 0, 0}), seg({1, 0, 0}, {1, 1, 0}), seg({1, 1, 0}, {0, 1, 0}), seg({0, 1, 0}, {0, 0, 0})},
     &down, true, {0, 0, -1}},
    {"circle", {circleArc({0, 0, 3}, 2, 0, Od2PI)}, nullptr, true, {0, 0, 1}},
    {"collinear", {seg({0, 0, 0}, {1, 0, 0}), seg({1, 0, 0}, {2, 0, 0})}, nullptr, false, {0, 0, 0}},
    {"collinear with hint", {seg({0, 0, 0}, {1, 0, 0}), seg({1, 0, 0}, {2, 0, 0})}, &down, true, {0, 0, -1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGeVector3d n;
    EXPECT_EQ(odDgGetProfileNormal(profileOf(c.curves), c.hint, n), c.ok);
    if (c.ok)
      expectVector(n, c.want);
  }
}

// The 2D elements carry no z, so their curves get z = 0 and join like those of 3D elements. The
// arc about (3,3) with radius 1 starts at angle -90 degrees, which is (3,2), just where the line
// ends, and a quarter turn takes it to (4,3).
TEST_F(ProfileCurves, TwoDimensionalElementsLieInThePlaneZZero)
{
  OdSmartPtr<OdDgLine2d> l = add(make<OdDgLine2d>());
  l->setStartPoint(OdGePoint2d(1, 2));
  l->setEndPoint(OdGePoint2d(3, 2));
  OdSmartPtr<OdDgArc2d> a = add(make<OdDgArc2d>());
  a->setOrigin(OdGePoint2d(3, 3));
  a->setPrimaryAxis(1);
  a->setSecondaryAxis(1);
  a->setStartAngle(-OdHalfPI);
  a->setSweepAngle(OdHalfPI);
  OdDgProfile p(1);
  ASSERT_TRUE(odDgAppendElementCurves(l.get(), p));
  ASSERT_TRUE(odDgAppendElementCurves(a.get(), p));
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].curves.size(), 2u);
  expectPoint(startOf(*p[0].curves[0]), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(p[0].curves[1]->type(), OdGe::kEllipArc3d);
  expectPoint(startOf(*p[0].curves[1]), OdGePoint3d(3, 2, 0));
  expectPoint(endOf(*p[0].curves[1]), OdGePoint3d(4, 3, 0));
}

// An open B-spline follows the same rule as a line: its nearer end is moved onto the end of the
// loop, after a reversal if needed. One whose first and last poles coincide starts a loop of its
// own and keeps its place.
TEST_F(ProfileCurves, BSplineCurvesJoinWhenOpenAndTakeALoopWhenClosed)
{
  struct Case
  {
    const char* name;
    std::vector<OdGePoint3d> poles;
    std::size_t loops;
    OdGePoint3d wantStart;
  } cases[] = {
    {"open, snapped onto the end", {{0.001, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 1, {0, 0, 0}},
    {"open, reversed", {{2, 0, 0}, {1, 1, 0}, {0.001, 0, 0}}, 1, {0, 0, 0}},
    {"closed", {{5, 0, 0}, {6, 1, 0}, {7, 0, 0}, {5, 0, 0}}, 2, {5, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGePoint3dArray poles;
    for (const OdGePoint3d& q : c.poles)
      poles.push_back(q);
    // A quadratic curve needs poles + 3 knots. Three equal knots at either end make it start on
    // the first pole and end on the last, which the expected start points rely on. Three poles
    // give 0,0,0,1,1,1; four give 0,0,0,0.5,1,1,1.
    std::vector<double> k(poles.size() + 3, 0.0);
    for (std::size_t i = 0; i < k.size(); ++i)
      k[i] = i < 3 ? 0.0 : (i >= poles.size() ? 1.0 : double(i - 2) / double(poles.size() - 2));
    const OdGeNurbCurve3d curve(2, OdGeKnotVector(int(k.size()), k.data()), poles, OdGeDoubleArray());
    OdSmartPtr<OdDgBSplineCurve3d> b = add(make<OdDgBSplineCurve3d>());
    ASSERT_EQ(b->setFromOdGeCurve(curve), eOk);
    OdDgProfile p = profileOf({seg(OdGePoint3d(-1, 0, 0), OdGePoint3d(0, 0, 0))});
    ASSERT_TRUE(odDgAppendElementCurves(b.get(), p));
    ASSERT_EQ(p.size(), c.loops);
    // The last curve of the last loop is the added one both when it joined loop 0 and when it
    // opened loop 1.
    const OdGeCurve3d& added = *p.back().curves.back();
    EXPECT_EQ(added.type(), OdGe::kNurbCurve3d);
    expectPoint(startOf(added), c.wantStart, 1e-9);
  }
}

// Like a complex shape, the string gets a line across the gap from (1,0,0) to (1,0.5,0). Its outer
// ends (0,0,0) and (1,1,0) are not joined, however, so there are three curves and not four.
TEST_F(ProfileCurves, ComplexStringsBridgeGapsButStayOpen)
{
  OdSmartPtr<OdDgComplexString> chain = add(make<OdDgComplexString>());
  chain->add(line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  chain->add(line(OdGePoint3d(1, 0.5, 0), OdGePoint3d(1, 1, 0)).get());
  OdDgProfile p(1);
  ASSERT_TRUE(odDgAppendElementCurves(chain.get(), p));
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].curves.size(), 3u);
  EXPECT_NEAR(p[0].curves[1]->length(), 0.5, 1e-12) << "the gap is bridged";
  EXPECT_FALSE(p[0].isClosed(1e-6));
}
