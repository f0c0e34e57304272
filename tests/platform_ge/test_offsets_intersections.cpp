// Offset curves, the parameter at an arc length, and where lines, circles
// and ellipses of one plane meet.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeOffsetCurve3d.h"
#include "OdGePolyline3d.h"

namespace
{
// Builds a circle in the plane z = 0 with +x as the reference direction, so angle 0 is at (cx + r,
// cy) and angles grow counterclockwise towards +y. Without the last two arguments the sweep is a
// full turn.
OdGeCircArc3d circle(double cx, double cy, double r, double start = 0.0, double end = Od2PI)
{
  return OdGeCircArc3d(OdGePoint3d(cx, cy, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, r, start, end);
}

// Compares the distance to the centre with r and knows nothing of a sweep, so a point on the
// missing half of a half circle passes too. Tests with partial arcs have to check the sweep in
// another way.
bool onCircle(const OdGePoint3d& p, double cx, double cy, double r)
{
  return std::fabs(p.distanceTo(OdGePoint3d(cx, cy, 0)) - r) < 1e-9;
}
} // namespace

TEST(GeOffsetCurve3d, MovesToTheLeftOfTravelForPositiveDistances)
{
  // Along +x with +z up, the left is +y.
  const OdGeLineSeg3d seg(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  // Distance 0 has to give back the base curve, and a negative distance the right-hand side.
  struct Case { double d; double y; } cases[] = {{1.0, 1.0}, {-2.0, -2.0}, {0.0, 0.0}};
  for (const Case& c : cases)
  {
    const OdGeOffsetCurve3d off(seg, OdGeVector3d::kZAxis, c.d);
    // The offset curve keeps the parameters of its base, so 0 and 1 are the shifted ends: for d =
    // -2 they are (0, -2, 0) and (10, -2, 0).
    EXPECT_TRUE(off.evalPoint(0.0).isEqualTo(OdGePoint3d(0, c.y, 0))) << c.d;
    EXPECT_TRUE(off.evalPoint(1.0).isEqualTo(OdGePoint3d(10, c.y, 0))) << c.d;
    EXPECT_NEAR(off.length(), 10.0, 1e-9);
  }
}

// At (5, 0) the counterclockwise circle travels along +y, so its left is -x, towards the centre.
// An offset of 1 therefore gives radius 5 - 1 = 4.
TEST(GeOffsetCurve3d, CounterClockwiseCircleShrinksAndReversalKeepsThePoints)
{
  const OdGeCircArc3d c = circle(0, 0, 5);
  OdGeOffsetCurve3d off(c, OdGeVector3d::kZAxis, 1.0);
  for (double t : {0.0, 1.0, 2.5, 4.0})
    EXPECT_TRUE(onCircle(off.evalPoint(t), 0, 0, 4.0)) << t;
  // The derivative is the tangent of the radius-4 circle.
  OdGeVector3dArray d;
  // The array receives derivatives only and not the point, so d[0] is the first derivative. At
  // angle 0 the tangent of (4 cos t, 4 sin t) is (0, 4, 0): its length is the new radius 4, not
  // the base's 5.
  off.evalPoint(0.0, 1, d);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(d[0].isEqualTo(OdGeVector3d(0, 4, 0), OdGeTol(1e-9)));

  const OdGePoint3d before = off.evalPoint(1.0);
  off.reverseParam();
  // Reversing the travel swaps left and right. The distance has to change sign with it, or the
  // curve would jump from radius 4 to radius 6.
  EXPECT_DOUBLE_EQ(off.offsetDistance(), -1.0);
  const OdGeInterval i = off.interval();
  bool found = false;
  // Looks for the old point without assuming which parameter it has after the reversal. The 1001
  // samples lie about 2 * pi * 4 / 1000 = 0.025 apart, so one of them must come well within 0.05
  // of any point of the curve.
  for (int k = 0; k <= 1000; ++k)
    found = found || off.evalPoint(i.lowerBound() + i.length() * k / 1000).distanceTo(before) < 0.05;
  EXPECT_TRUE(found);
  for (int k = 0; k <= 4; ++k)
    EXPECT_TRUE(onCircle(off.evalPoint(i.lowerBound() + i.length() * k / 4), 0, 0, 4.0));
}

TEST(GeOffsetCurve3d, TransformScalesTheDistanceAndZeroNormalIsRefused)
{
  // The segment is a temporary that ends with this statement, so the evaluations below need the
  // offset curve to hold a base of its own.
  OdGeOffsetCurve3d off(OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)), OdGeVector3d::kZAxis, 1.0);
  OdGeMatrix3d m;
  m.setToScaling(3.0);
  // Scaling about the origin moves the segment's end from x = 1 to x = 3 and has to stretch the
  // distance from 1 to 3 as well, which puts the end of the offset curve at (3, 3, 0).
  off.transformBy(m);
  EXPECT_NEAR(off.offsetDistance(), 3.0, 1e-12);
  EXPECT_TRUE(off.evalPoint(1.0).isEqualTo(OdGePoint3d(3, 3, 0)));
  // The caller owns what copy() returns. The copy is made after the scaling and must carry the
  // scaled base and distance, and keep its concrete type behind the base pointer.
  std::unique_ptr<OdGeCurve3d> copy(off.copy());
  EXPECT_EQ(copy->type(), OdGe::kOffsetCurve3d);
  EXPECT_TRUE(copy->evalPoint(0.0).isEqualTo(OdGePoint3d(0, 3, 0)));
  // Without a normal there is no left side to move to, so the constructor throws.
  EXPECT_THROW({ OdGeOffsetCurve3d bad(OdGeLineSeg3d(), OdGeVector3d(), 1.0); }, OdError);
}

TEST(GeCurve3dParamAtLength, ClosedFormsAndTheGenericWalkAgree)
{
  const OdGeLineSeg3d seg(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0));
  const OdGeCircArc3d arc = circle(0, 0, 2, 0.0, OdPI);
  OdGePoint3dArray pts;
  pts.append(OdGePoint3d(0, 0, 0));
  pts.append(OdGePoint3d(3, 0, 0));
  pts.append(OdGePoint3d(3, 4, 0));
  const OdGePolyline3d pl(pts);
  const OdGeOffsetCurve3d generic(seg, OdGeVector3d::kZAxis, 1.0);   // no closed form: the generic walk
  // The length is walked from datum towards higher parameters when up is true, and towards lower
  // ones otherwise. On the segment of length 4, one unit from 0 gives 1/4; a length of -1 walks
  // the other way, from 0.5 to 0.25; too long a walk stops at the end of the curve. On the
  // polyline each segment spans one unit of parameter: length 5 uses the first 3 and half of the
  // next 4, giving 1.5, while 6 back from 2.0 leaves 1 - 2/3 = 1/3.
  struct Case
  {
    const OdGeCurve3d* curve;
    double datum, length;
    bool up;
    double param;
  } cases[] = {
      {&seg, 0.0, 1.0, true, 0.25},       {&seg, 1.0, 2.0, false, 0.5},  {&seg, 0.5, 10.0, true, 1.0},
      {&seg, 0.5, -1.0, true, 0.25},      {&arc, 0.0, OdPI, true, OdHalfPI}, {&arc, OdPI, 1.0, false, OdPI - 0.5},
      {&arc, 0.0, 100.0, true, OdPI},     {&pl, 0.0, 5.0, true, 1.5},    {&pl, 2.0, 6.0, false, 1.0 / 3.0},
      {&pl, 0.0, 50.0, true, 2.0},        {&generic, 0.0, 1.0, true, 0.25}, {&generic, 0.0, 9.0, true, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.curve->paramAtLength(c.datum, c.length, c.up), c.param, 1e-7)
        << c.datum << " " << c.length << " " << c.up;
  // Found parameters give back the length asked for.
  const double t = generic.paramAtLength(0.0, 2.5);
  EXPECT_NEAR(generic.length(0.0, t), 2.5, 1e-7);
  // A zero length returns the datum itself, even in the middle of the curve.
  EXPECT_DOUBLE_EQ(seg.paramAtLength(0.3, 0.0), 0.3);
  // A NaN datum is refused with an error and does not come back as a parameter.
  EXPECT_THROW(generic.paramAtLength(std::nan(""), 1.0), OdError);
}

TEST(GeCircArc3dIntersect, LineAndCircleTable)
{
  const OdGeCircArc3d full = circle(0, 0, 1);
  const OdGeCircArc3d upper = circle(0, 0, 1, 0.0, OdPI);
  struct Case
  {
    const OdGeCircArc3d* arc;
    OdGeLine3d line;
    int count;
    std::vector<OdGePoint3d> expect;
  } cases[] = {
      {&full, OdGeLine3d(OdGePoint3d(-2, 0, 0), OdGePoint3d(2, 0, 0)), 2, {OdGePoint3d(-1, 0, 0), OdGePoint3d(1, 0, 0)}},
      {&full, OdGeLine3d(OdGePoint3d(-2, 1, 0), OdGePoint3d(2, 1, 0)), 1, {OdGePoint3d(0, 1, 0)}},   // tangent
      {&full, OdGeLine3d(OdGePoint3d(-2, 2, 0), OdGePoint3d(2, 2, 0)), 0, {}},
      {&upper, OdGeLine3d(OdGePoint3d(0, -2, 0), OdGePoint3d(0, 2, 0)), 1, {OdGePoint3d(0, 1, 0)}},  // (0,-1) off the sweep
      {&full, OdGeLine3d(OdGePoint3d(1, 0, -1), OdGePoint3d(1, 0, 1)), 1, {OdGePoint3d(1, 0, 0)}},   // through the plane
      {&full, OdGeLine3d(OdGePoint3d(0.5, 0, -1), OdGePoint3d(0.5, 0, 1)), 0, {}},
      {&full, OdGeLine3d(OdGePoint3d(-2, 0, 1), OdGePoint3d(2, 0, 1)), 0, {}},                      // parallel plane
  };
  for (const Case& c : cases)
  {
    // Starts at a value no case expects, so a count of 0 proves that the call wrote it.
    int n = -1;
    OdGePoint3d p1, p2;
    EXPECT_EQ(c.arc->intersectWith(c.line, n, p1, p2), c.count > 0);
    // Stops the test on a wrong count, because the loop below relies on n to tell which of p1 and
    // p2 were filled.
    ASSERT_EQ(n, c.count);
    for (int k = 0; k < n; ++k)
    {
      // The order of the two points is left open, so each is compared with all expected points.
      const OdGePoint3d& got = k == 0 ? p1 : p2;
      bool matched = false;
      for (const OdGePoint3d& e : c.expect)
        matched = matched || got.isEqualTo(e, OdGeTol(1e-9));
      EXPECT_TRUE(matched) << got.x << "," << got.y << "," << got.z;
    }
  }
}

TEST(GeCircArc3dIntersect, TwoCircles)
{
  // The count follows from the centre distance d and the radii: d = 1 lies between 1 - 1 and 1 + 1
  // and gives two points, d = 2 = 1 + 1 and d = 1 = 2 - 1 give one, d = 3 gives none. Equal
  // circles share all their points, which is reported as 0. In the last case the points are (0.5,
  // +-0.866), and a sweep of 0 to pi keeps only the upper one.
  struct Case
  {
    OdGeCircArc3d a, b;
    int count;
  } cases[] = {
      {circle(0, 0, 1), circle(1, 0, 1), 2},
      {circle(0, 0, 1), circle(2, 0, 1), 1},     // touching outside
      {circle(0, 0, 2), circle(1, 0, 1), 1},     // touching inside
      {circle(0, 0, 1), circle(3, 0, 1), 0},
      {circle(0, 0, 1), circle(0, 0, 1), 0},     // one circle
      {circle(0, 0, 1, 0, OdPI), circle(1, 0, 1), 1},   // the lower point is off the half circle
  };
  for (const Case& c : cases)
  {
    int n = -1;
    OdGePoint3d p1, p2;
    c.a.intersectWith(c.b, n, p1, p2);
    ASSERT_EQ(n, c.count);
    for (int k = 0; k < n; ++k)
    {
      const OdGePoint3d& p = k == 0 ? p1 : p2;
      EXPECT_TRUE(onCircle(p, c.a.center().x, c.a.center().y, c.a.radius()));
      EXPECT_TRUE(onCircle(p, c.b.center().x, c.b.center().y, c.b.radius()));
    }
  }
  // Circles of different planes do not meet here.
  const OdGeCircArc3d tilted(OdGePoint3d(1, 0, 0), OdGeVector3d::kXAxis, 1.0);
  int n = -1;
  OdGePoint3d p1, p2;
  // The tilted circle lies in the plane x = 1, which touches the unit circle only at (1, 0, 0),
  // the tilted circle's own centre.
  EXPECT_FALSE(circle(0, 0, 1).intersectWith(tilted, n, p1, p2));
  EXPECT_EQ(n, 0);
}

TEST(GeEllipArc3dIntersect, LineAndEllipse)
{
  const OdGeEllipArc3d e(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 4.0, 2.0);
  int n = -1;
  OdGePoint3d p1, p2;
  EXPECT_TRUE(e.intersectWith(OdGeLine3d(OdGePoint3d(-9, 0, 0), OdGePoint3d(9, 0, 0)), n, p1, p2));
  ASSERT_EQ(n, 2);
  // Either end may come first, so the test checks the size of one x and that the two cancel out.
  EXPECT_NEAR(std::fabs(p1.x), 4.0, 1e-12);
  EXPECT_NEAR(p1.x + p2.x, 0.0, 1e-12);
  EXPECT_TRUE(e.intersectWith(OdGeLine3d(OdGePoint3d(2, -9, 0), OdGePoint3d(2, 9, 0)), n, p1, p2));
  ASSERT_EQ(n, 2);
  // On x^2/16 + y^2/4 = 1 the line x = 2 meets the ellipse at y = +-2 * sqrt(1 - 4/16) =
  // +-sqrt(3).
  EXPECT_NEAR(std::fabs(p1.y), std::sqrt(3.0), 1e-12);
  EXPECT_FALSE(e.intersectWith(OdGeLine3d(OdGePoint3d(-9, 3, 0), OdGePoint3d(9, 3, 0)), n, p1, p2));
  EXPECT_EQ(n, 0);
  // With a minor radius of 0 the ellipse collapses onto the x axis. The line x = 0 runs through
  // its centre, yet no meeting is reported.
  const OdGeEllipArc3d flat(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 4.0, 0.0);
  EXPECT_FALSE(flat.intersectWith(OdGeLine3d(OdGePoint3d(0, -9, 0), OdGePoint3d(0, 9, 0)), n, p1, p2));
}
