// The side surface between two arcs of successive profiles: cylinders,
// elliptical cylinders, cones both ways, and ruled NURBS surfaces.

#include <gtest/gtest.h>

#include <cmath>

#include "OdGeCone.h"
#include "OdGeCylinder.h"
#include "OdGeEllipCylinder.h"
#include "OdGeNurbSurface.h"
#include "solids/DgRuleGeometry.h"
#include "solids/DgSolidGeometry.h"

namespace
{
// Feeds pairs of arcs to odDgMakeRuledSurfaceBetweenArcs and checks the surface and the direction
// flag that come back. Two small builders supply the arcs and one wrapper makes the call, passing
// the rules as segments from start point to start point and from end point to end point. A table
// first pins the kind of surface for a pair; the two tests after it look inside the result, at the
// measures of cylinders and cones and at the poles, weights and knots of the ruled surface.
OdGeEllipArc3d circle(const OdGePoint3d& c, double r, const OdGeVector3d& normal = OdGeVector3d::kZAxis,
                      double start = 0.0, double end = Od2PI)
{
  // isParallelTo also holds for the opposite direction, so a normal of -z keeps x as the major
  // axis and gets -y as the minor one. Such a circle starts at the same point as its +z twin and
  // runs the other way round.
  const OdGeVector3d major = normal.isParallelTo(OdGeVector3d::kZAxis) ? OdGeVector3d::kXAxis : normal.perpVector();
  return OdGeEllipArc3d(c, major, normal.crossProduct(major).normal(), r, r, start, end);
}

// Two zero radii give the point arc that the tables use for an apex or a collapsed profile.
OdGeEllipArc3d ellipse(const OdGePoint3d& c, double major, double minor)
{
  return OdGeEllipArc3d(c, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, major, minor);
}

struct Result
{
  std::shared_ptr<OdGeSurface> surface;
  bool direction = false;
};

// For two full arcs the start rule and the end rule are the same segment. The closed flag is
// handed through as given and is not derived from the arcs.
Result between(const OdGeEllipArc3d& a, const OdGeEllipArc3d& b, bool closed)
{
  Result r;
  // The holder starts out non-null so that the null wanted by the rows of kind 0 shows that the
  // call itself cleared it.
  r.surface = std::make_shared<OdGeCylinder>();   // emptied first
  std::shared_ptr<OdGeSurface> returned =
      odDgMakeRuledSurfaceBetweenArcs(r.surface, a, b, OdGeLineSeg3d(a.startPoint(), b.startPoint()),
                                      OdGeLineSeg3d(a.endPoint(), b.endPoint()), r.direction, closed);
  // The return value and the in-out argument must be the same pointer, also when both are null.
  EXPECT_EQ(returned, r.surface);
  return r;
}

bool liesOn(const OdGeSurface& s, const OdGeEllipArc3d& arc)
{
  return odDgCurveLiesOnSurface(s, arc, 30, 1e-6);
}
} // namespace

TEST(RuledSurface, KindOfSurfaceForEachArcPair)
{
  // With h = sqrt(0.5) the major vector is 2 sqrt(2) * (0, h, -h) = (0, 2, -2), so x * x + y * y
  // stays 4 along the curve. At t = pi/2 it passes (2, 0, 10), right above the circle's start (2,
  // 0, 0), which makes the start rule parallel to the axis.
  const double h = std::sqrt(0.5);
  // An oblique section of the radius-2 cylinder about z, starting where the
  // circle below starts: (2 sin t, 2 cos t, 10 - 2 cos t) from t = pi/2.
  const OdGeEllipArc3d oblique(OdGePoint3d(0, 0, 10), OdGeVector3d(0, h, -h), OdGeVector3d::kXAxis, 2 * std::sqrt(2.0),
                               2.0, OdPI / 2, OdPI / 2 + Od2PI);
  struct Case
  {
    const char* what;
    OdGeEllipArc3d a, b;
    bool closed;
    // Compared with the integer value of the surface's type. Later tests meet the same frustum
    // pairs as OdGe::kCone and the concentric circles as OdGe::kNurbSurface, which are 32 and 49
    // here.
    int kind;   // 0: no surface
    bool direction;
  };
  // For the cylinder and cone rows the flag tells whether the first arc's normal points towards
  // the second centre: +z against a sweep of (0, 0, 10) gives true, -z gives false. In the twisted
  // row the second half circle starts one radian further on, so its rules are not parallel to the
  // axis and no cylinder fits.
  const Case cases[] = {
      {"two circles along their normal", circle(OdGePoint3d(), 2), circle(OdGePoint3d(0, 0, 10), 2), true, 30, true},
      {"normal against the sweep", circle(OdGePoint3d(), 2, -OdGeVector3d::kZAxis),
       circle(OdGePoint3d(0, 0, 10), 2, -OdGeVector3d::kZAxis), true, 30, false},
      {"two equal ellipses", ellipse(OdGePoint3d(), 3, 1), ellipse(OdGePoint3d(0, 0, 4), 3, 1), true, 74, true},
      {"a circle and an oblique section", circle(OdGePoint3d(), 2), oblique, true, 30, true},
      // The section's normal (0, -1, -1) turns away from the second centre.
      {"an oblique section and a circle", oblique, circle(OdGePoint3d(0, 0, 20), 2), true, 30, false},
      {"narrowing frustum", circle(OdGePoint3d(), 2), circle(OdGePoint3d(0, 0, 4), 1), true, 32, true},
      {"widening frustum", circle(OdGePoint3d(), 1), circle(OdGePoint3d(0, 0, 4), 2), true, 32, true},
      {"circle to its apex", circle(OdGePoint3d(), 2), ellipse(OdGePoint3d(0, 0, 5), 0, 0), true, 32, true},
      // No cylinder or cone: the ruled NURBS surface, direction = closed.
      {"ellipses of different size", ellipse(OdGePoint3d(), 3, 1), ellipse(OdGePoint3d(0, 0, 4), 4, 2), true, 49,
       true},
      {"concentric circles", circle(OdGePoint3d(), 1), circle(OdGePoint3d(), 2), false, 49, false},
      {"concentric circles, closed", circle(OdGePoint3d(), 1), circle(OdGePoint3d(), 2), true, 49, true},
      {"circle and its centre", circle(OdGePoint3d(), 2), ellipse(OdGePoint3d(), 0, 0), false, 49, false},
      {"twisted circles", circle(OdGePoint3d(), 2, OdGeVector3d::kZAxis, 0, OdPI),
       circle(OdGePoint3d(0, 0, 3), 2, OdGeVector3d::kZAxis, 1.0, 1.0 + OdPI), false, 49, false},
      // No NURBS layout in common: nothing.
      {"full and half circle", circle(OdGePoint3d(), 1), circle(OdGePoint3d(), 2, OdGeVector3d::kZAxis, 0, OdPI), true,
       0, true},
      {"a line-like arc", circle(OdGePoint3d(), 1),
       OdGeEllipArc3d(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 0.0, 1.0), true, 0, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Result r = between(c.a, c.b, c.closed);
    // Checked before the rows without a surface leave the loop, because the flag is defined for
    // them too: both pass closed = true and want true back.
    EXPECT_EQ(r.direction, c.direction);
    if (c.kind == 0)
    {
      EXPECT_EQ(r.surface, nullptr);
      continue;
    }
    ASSERT_NE(r.surface, nullptr);
    EXPECT_EQ(int(r.surface->type()), c.kind);
    // Whatever its kind, the surface holds both arcs and the rules.
    EXPECT_TRUE(liesOn(*r.surface, c.a));
    EXPECT_TRUE(liesOn(*r.surface, c.b));
    EXPECT_TRUE(odDgCurveLiesOnSurface(*r.surface, OdGeLineSeg3d(c.a.startPoint(), c.b.startPoint()), 10, 1e-6));
  }
}

TEST(RuledSurface, AnalyticSurfacesHaveTheArcsMeasures)
{
  // The centres lie off the world origin, so a cylinder placed at zero or at the second centre
  // would show up in the origin check.
  const Result cyl = between(circle(OdGePoint3d(1, 2, 3), 2), circle(OdGePoint3d(1, 2, 13), 2), true);
  ASSERT_NE(cyl.surface, nullptr);
  const OdGeCylinder& c = static_cast<const OdGeCylinder&>(*cyl.surface);
  EXPECT_DOUBLE_EQ(c.radius(), 2.0);
  EXPECT_TRUE(c.origin().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(c.axisOfSymmetry().isEqualTo(OdGeVector3d::kZAxis));

  const Result ec = between(ellipse(OdGePoint3d(), 3, 1), ellipse(OdGePoint3d(0, 0, 4), 3, 1), true);
  ASSERT_NE(ec.surface, nullptr);
  // The cast relies on the table above, where this same pair of ellipses has its kind pinned.
  const OdGeEllipCylinder& e = static_cast<const OdGeEllipCylinder&>(*ec.surface);
  EXPECT_DOUBLE_EQ(e.majorRadius(), 3.0);
  EXPECT_DOUBLE_EQ(e.minorRadius(), 1.0);
  EXPECT_TRUE(e.majorAxis().isEqualTo(OdGeVector3d::kXAxis));
  // The height is measured from the first ellipse, so the interval is 0 to the centre distance of
  // 4.
  OdGeInterval height;
  e.getHeight(height);
  EXPECT_DOUBLE_EQ(height.lowerBound(), 0.0);
  EXPECT_DOUBLE_EQ(height.upperBound(), 4.0);

  // The axis runs from the apex towards the first circle, which is the base in both rows. The
  // slope is the change of radius over the height, (2 - 1) / 4 = 0.25, and it gives the base
  // radius back from the apex distance: 8 * 0.25 = 2 and 4 * 0.25 = 1.
  struct ConeCase
  {
    double r1, r2;
    OdGePoint3d apex;
    OdGeVector3d axis;
    double tanHalf;
  };
  // Radius 2 at z = 0 to 1 at z = 4: apex at z = 8; the other way round the
  // apex lies at z = -4 behind the first circle.
  const ConeCase cones[] = {{2, 1, OdGePoint3d(0, 0, 8), -OdGeVector3d::kZAxis, 0.25},
                            {1, 2, OdGePoint3d(0, 0, -4), OdGeVector3d::kZAxis, 0.25}};
  for (const ConeCase& k : cones)
  {
    const Result r = between(circle(OdGePoint3d(), k.r1), circle(OdGePoint3d(0, 0, 4), k.r2), true);
    ASSERT_NE(r.surface, nullptr);
    ASSERT_EQ(r.surface->type(), OdGe::kCone);
    const OdGeCone& cone = static_cast<const OdGeCone&>(*r.surface);
    EXPECT_TRUE(cone.apex().isEqualTo(k.apex, OdGeTol(1e-9)));
    EXPECT_TRUE(cone.axisOfSymmetry().isEqualTo(k.axis));
    EXPECT_NEAR(std::tan(cone.halfAngle()), k.tanHalf, 1e-12);
    EXPECT_NEAR(cone.baseRadius(), k.r1, 1e-12);
    EXPECT_TRUE(cone.baseCenter().isEqualTo(OdGePoint3d()));
  }
}

TEST(RuledSurface, NurbsLayoutRunsAlongTheArcsAndAcrossTheRules)
{
  const OdGeEllipArc3d inner = circle(OdGePoint3d(), 1), outer = circle(OdGePoint3d(), 2);
  // The arcs are the same in both passes, so the difference between 8 and 10 in the u properties
  // comes from the caller's flag and not from the geometry.
  for (const bool closed : {false, true})
  {
    const Result r = between(inner, outer, closed);
    ASSERT_NE(r.surface, nullptr);
    ASSERT_EQ(r.surface->type(), OdGe::kNurbSurface);
    const OdGeNurbSurface& s = static_cast<const OdGeNurbSurface&>(*r.surface);
    // The arcs converted on their own serve as the expected values: the surface must take over
    // their poles and weights unchanged, the first arc as row 0 and the second as row 1.
    const OdGeNurbCurve3d a(inner), b(outer);
    EXPECT_EQ(s.degreeInU(), a.degree());
    EXPECT_EQ(s.degreeInV(), 1);
    EXPECT_EQ(s.propertiesInU(), closed ? 10 : 8);
    EXPECT_EQ(s.propertiesInV(), 0);
    ASSERT_EQ(s.numControlPointsInU(), a.numControlPoints());
    ASSERT_EQ(s.numControlPointsInV(), 2);
    for (int i = 0; i < a.numControlPoints(); ++i)
    {
      EXPECT_TRUE(s.controlPointAt(i, 0).isEqualTo(a.controlPointAt(i)));
      EXPECT_TRUE(s.controlPointAt(i, 1).isEqualTo(b.controlPointAt(i)));
      EXPECT_DOUBLE_EQ(s.weightAt(i, 0), a.weightAt(i));
      EXPECT_DOUBLE_EQ(s.weightAt(i, 1), b.weightAt(i));
    }
    EXPECT_DOUBLE_EQ(s.uKnots()[0], 0.0);
    EXPECT_DOUBLE_EQ(s.uKnots()[s.numKnotsInU() - 1], 1.0);
    // Degree 1 with two poles needs 2 + 1 + 1 = 4 knots, clamped at both ends.
    ASSERT_EQ(s.numKnotsInV(), 4);
    for (int i = 0; i < 4; ++i)
      EXPECT_DOUBLE_EQ(s.vKnots()[i], i < 2 ? 0.0 : 1.0);
    // v = 0 is the first arc, v = 1 the second, straight in between.
    for (const double u : {0.0, 0.3, 0.8})
    {
      const OdGePoint3d p0 = s.evalPoint(OdGePoint2d(u, 0)), p1 = s.evalPoint(OdGePoint2d(u, 1));
      EXPECT_TRUE(inner.isOn(p0, OdGeTol(1e-9)));
      EXPECT_TRUE(outer.isOn(p1, OdGeTol(1e-9)));
      // The exact midpoint at v = 0.5 depends on both rows having equal weights; unequal ones
      // would pull the point towards the heavier arc.
      EXPECT_TRUE(s.evalPoint(OdGePoint2d(u, 0.5)).isEqualTo(p0 + (p1 - p0) * 0.5, OdGeTol(1e-9)));
    }
  }
  // A point arc repeats its centre with the other arc's weights.
  const Result disc = between(outer, ellipse(OdGePoint3d(), 0, 0), false);
  ASSERT_NE(disc.surface, nullptr);
  const OdGeNurbSurface& s = static_cast<const OdGeNurbSurface&>(*disc.surface);
  // The circle is the first argument this time, so row 1 belongs to the point arc while the
  // weights to compare with come from the circle.
  const OdGeNurbCurve3d b(outer);
  for (int i = 0; i < s.numControlPointsInU(); ++i)
  {
    EXPECT_TRUE(s.controlPointAt(i, 1).isEqualTo(OdGePoint3d()));
    EXPECT_DOUBLE_EQ(s.weightAt(i, 1), b.weightAt(i));
  }
}
