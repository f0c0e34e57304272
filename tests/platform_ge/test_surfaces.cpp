// Surfaces: the shared root, the analytic cylinder, cone and elliptical
// cylinder (evaluation, nearest parameter, on-surface test, copies and
// matrices), and where two lines meet.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "OdError.h"
#include "OdGeCone.h"
#include "OdGeCylinder.h"
#include "OdGeEllipCylinder.h"
#include "OdGeLine3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbSurface.h"
#include "OdGePlane.h"

namespace
{
// Compares each coordinate separately, and a tolerance of 0 asks for exact equality. A failure is
// reported at the lines in here, so callers that loop set a trace naming the case.
void expectPoint(const OdGePoint3d& got, const OdGePoint3d& want, double tol = 1e-9)
{
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

OdGeInterval bounded(double a, double b) { return OdGeInterval(a, b); }

// Calling set() without arguments removes both bounds, giving a height range without ends.
OdGeInterval unbounded()
{
  OdGeInterval i;
  i.set();
  return i;
}
} // namespace

TEST(GeSurface, PlaneAndNurbSurfaceServeThroughTheRoot)
{
  const OdGePlane plane(OdGePoint3d(0, 0, 3), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
  OdGePoint3dArray pts;
  // The inner loop runs over v, so the control points come as (0, 0), (0, 3), (2, 0), (2, 3), all
  // at z = 1: a flat patch of 2 by 3.
  for (double u : {0.0, 1.0})
    for (double v : {0.0, 1.0})
      pts.append(OdGePoint3d(2 * u, 3 * v, 1.0));
  OdGeKnotVector k;
  // Degree 1 with two control points needs 2 + 1 + 1 = 4 knots. Doubling both end knots makes the
  // patch reach its corner points.
  const double knots[] = {0, 0, 1, 1};
  k.set(4, knots);
  const OdGeNurbSurface nurbs(1, 1, 0, 0, 2, 2, pts, OdGeDoubleArray(), k, k);

  const OdGeSurface* surfaces[] = {&plane, &nurbs};
  const OdGePoint3d probes[] = {OdGePoint3d(0.5, 0.5, 7), OdGePoint3d(1.5, 2.0, -2)};
  // Indexed by surface, then by probe. Both surfaces are level, so the foot keeps the probe's x
  // and y and takes the height 3 or 1. The probes lie above and below both surfaces and inside the
  // patch outline, so no foot falls on the patch's edge.
  const OdGePoint3d nearest[2][2] = {{OdGePoint3d(0.5, 0.5, 3), OdGePoint3d(1.5, 2.0, 3)},
                                     {OdGePoint3d(0.5, 0.5, 1), OdGePoint3d(1.5, 2.0, 1)}};
  for (int s = 0; s < 2; ++s)
  {
    EXPECT_TRUE(surfaces[s]->isKindOf(OdGe::kSurface));
    EXPECT_TRUE(surfaces[s]->isKindOf(OdGe::kEntity3d));
    for (int p = 0; p < 2; ++p)
    {
      SCOPED_TRACE(testing::Message() << "surface " << s << " probe " << p);
      const OdGePoint2d uv = surfaces[s]->paramOf(probes[p]);
      // paramOf accepts a point off the surface and returns the parameter of its foot, so
      // evaluating that must agree with closestPointTo.
      expectPoint(surfaces[s]->evalPoint(uv), nearest[s][p]);
      expectPoint(surfaces[s]->closestPointTo(probes[p]), nearest[s][p]);
      EXPECT_FALSE(surfaces[s]->isOn(probes[p]));
      EXPECT_TRUE(surfaces[s]->isOn(nearest[s][p]));
    }
  }
  OdGeInterval iu, iv;
  plane.getEnvelope(iu, iv);
  EXPECT_TRUE(iu.isUnBounded());
  EXPECT_TRUE(iv.isUnBounded());
  // Copying through the root hands over ownership, and the copy still reports its concrete type.
  std::unique_ptr<OdGeSurface> copy(plane.copy());
  EXPECT_EQ(copy->type(), OdGe::kPlane);
}

TEST(GeCylinder, EvaluationNearestParameterAndBounds)
{
  // Radius 2 about the z axis through (1, 0, 0), heights 0..10, a half turn.
  const OdGeCylinder cyl(2.0, OdGePoint3d(1, 0, 0), OdGeVector3d(0, 0, 4), OdGeVector3d(3, 0, 0), bounded(0, 10),
                         0.0, OdPI);
  EXPECT_EQ(cyl.type(), OdGe::kCylinder);
  // Pins the numeric value, so a reordering of the enumeration shows up here.
  EXPECT_EQ(int(OdGe::kCylinder), 30);
  EXPECT_TRUE(cyl.isKindOf(OdGe::kSurface));
  // The axis came in as (0, 0, 4) and the reference direction as (3, 0, 0). Only their directions
  // count, so v = 5 is height 5 and not 20, and the radius stays 2.
  EXPECT_TRUE(cyl.axisOfSymmetry().isEqualTo(OdGeVector3d::kZAxis));

  struct Case
  {
    OdGePoint2d uv;
    OdGePoint3d point;
    OdGeVector3d normal;
    bool on;
  };
  const Case cases[] = {
      {OdGePoint2d(0, 0), OdGePoint3d(3, 0, 0), OdGeVector3d(1, 0, 0), true},
      {OdGePoint2d(OdPI / 2, 5), OdGePoint3d(1, 2, 5), OdGeVector3d(0, 1, 0), true},
      {OdGePoint2d(OdPI, 10), OdGePoint3d(-1, 0, 10), OdGeVector3d(-1, 0, 0), true},
      // Outside the half turn or the height range: on the unbounded surface
      // but not on this one.
      {OdGePoint2d(3 * OdPI / 2, 5), OdGePoint3d(1, -2, 5), OdGeVector3d(0, -1, 0), false},
      {OdGePoint2d(OdPI / 2, 11), OdGePoint3d(1, 2, 11), OdGeVector3d(0, 1, 0), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.uv.x << ", " << c.uv.y);
    // Evaluation does not clamp to the bounds: u = 3 pi / 2 lies outside the half turn and still
    // gives (1 + 2 * 0, -2, 5).
    expectPoint(cyl.evalPoint(c.uv), c.point);
    EXPECT_TRUE(cyl.normal(c.uv).isEqualTo(c.normal, OdGeTol(1e-12)));
    // The angle comes back as 3 pi / 2 and not as -pi / 2, although the bounds end at pi. paramOf
    // describes the unbounded surface, and only isOn applies the bounds.
    const OdGePoint2d back = cyl.paramOf(c.point);
    EXPECT_NEAR(back.x, c.uv.x, 1e-12);
    EXPECT_NEAR(back.y, c.uv.y, 1e-12);
    EXPECT_EQ(cyl.isOn(c.point), c.on);
    // Pushed off along the normal: the same parameter, never on.
    const OdGePoint3d off = c.point + c.normal * 0.5;
    // At u = pi / 2 the pushed point is (1, 2.5, 5). Its distance from the axis has grown from 2
    // to 2.5, but the angle and the height are unchanged.
    const OdGePoint2d offUv = cyl.paramOf(off);
    EXPECT_NEAR(offUv.x, c.uv.x, 1e-12);
    EXPECT_NEAR(offUv.y, c.uv.y, 1e-12);
    // The nearest point ignores the bounds too, so in the last two cases it is a point that isOn
    // refuses.
    expectPoint(cyl.closestPointTo(off), c.point);
    EXPECT_FALSE(cyl.isOn(off));
  }
  OdGeInterval iu, iv;
  cyl.getEnvelope(iu, iv);
  // The first interval is the angle and the second the height.
  EXPECT_DOUBLE_EQ(iu.lowerBound(), 0.0);
  EXPECT_DOUBLE_EQ(iu.upperBound(), OdPI);
  EXPECT_DOUBLE_EQ(iv.upperBound(), 10.0);
}

TEST(GeCylinder, RefusesBadDefinitions)
{
  const OdGeInterval h = unbounded();
  EXPECT_THROW(OdGeCylinder(0.0, OdGePoint3d(), OdGeVector3d::kZAxis), OdError);
  EXPECT_THROW(OdGeCylinder(-1.0, OdGePoint3d(), OdGeVector3d::kZAxis), OdError);
  // NaN needs a check of its own kind: every comparison with it is false, so a plain test for
  // radius <= 0 would let it through.
  EXPECT_THROW(OdGeCylinder(NAN, OdGePoint3d(), OdGeVector3d::kZAxis), OdError);
  EXPECT_THROW(OdGeCylinder(1.0, OdGePoint3d(), OdGeVector3d()), OdError);
  // A reference direction along the axis has no part across it, so it cannot fix where angle 0
  // lies.
  EXPECT_THROW(OdGeCylinder(1.0, OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d(0, 0, 2), h, 0, 1), OdError);
  // A failed set leaves the cylinder as it was.
  OdGeCylinder cyl(2.0, OdGePoint3d(), OdGeVector3d::kZAxis);
  // The arguments have to be checked before a member is written, otherwise the radius would no
  // longer be 2 after the throw.
  EXPECT_THROW(cyl.set(-3.0, OdGePoint3d(), OdGeVector3d::kZAxis), OdError);
  EXPECT_DOUBLE_EQ(cyl.radius(), 2.0);
}

TEST(GeCylinder, FollowsSimilaritiesAndRefusesShear)
{
  const OdGeCylinder base(1.0, OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, bounded(0, 4),
                          0.0, Od2PI);
  const OdGeMatrix3d mirror = OdGeMatrix3d::mirroring(OdGePlane::kXYPlane);
  const OdGeMatrix3d moves[] = {
      OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)),
      OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 1, 0)),
      OdGeMatrix3d::scaling(3.0, OdGePoint3d(1, 1, 1)),
      mirror,
  };
  // The last parameter has height 0, on the edge of the bounds, so a transformed range that ends
  // slightly short of it is caught up to the tolerance.
  const OdGePoint2d params[] = {OdGePoint2d(0.3, 1.0), OdGePoint2d(2.5, 3.5), OdGePoint2d(5.0, 0.0)};
  for (const OdGeMatrix3d& m : moves)
  {
    std::unique_ptr<OdGeCylinder> moved(base.copy());
    moved->transformBy(m);
    for (const OdGePoint2d& uv : params)
    {
      // Compares point sets, not parameters: the base is evaluated first and the result is then
      // moved. A mirror may change the angle or height that belongs to a point, and the test
      // leaves that open.
      OdGePoint3d p = base.evalPoint(uv);
      p.transformBy(m);
      // Every image point is on the moved cylinder, inside its bounds.
      EXPECT_TRUE(moved->isOn(p, OdGeTol(1e-9)));
      expectPoint(moved->closestPointTo(p), p);
    }
  }
  std::unique_ptr<OdGeCylinder> moved(base.copy());
  moved->transformBy(mirror);
  OdGeInterval h;
  moved->getHeight(h);
  // The mirrored cylinder spans z = -4 to 0. The expected range shows that the axis keeps pointing
  // along +z while the bounds 0 and 4 are negated and swapped to stay in order.
  EXPECT_DOUBLE_EQ(h.lowerBound(), -4.0);
  EXPECT_DOUBLE_EQ(h.upperBound(), 0.0);

  OdGeMatrix3d shear;
  // Turns x into x + 0.5 y, which makes the round section an ellipse that no single radius
  // describes. The call has to throw and leave the radius alone.
  shear.entry[0][1] = 0.5;
  OdGeCylinder sheared(base);
  EXPECT_THROW(sheared.transformBy(shear), OdError);
  EXPECT_DOUBLE_EQ(sheared.radius(), 1.0);
}

TEST(GeCone, EvaluationApexAndNearestParameter)
{
  // Half angle 30 degrees, base radius 1 at the origin, axis z: the apex is
  // at z = -cot(30) = -sqrt(3).
  const double c = std::cos(OdPI / 6), s = std::sin(OdPI / 6);
  // Cosine and sine are passed at twice their size. Only their ratio matters, as the half angle
  // still comes back as 30 degrees.
  const OdGeCone cone(2 * c, 2 * s, OdGePoint3d(), 1.0, OdGeVector3d::kZAxis);
  EXPECT_EQ(int(cone.type()), 32);
  EXPECT_NEAR(cone.halfAngle(), OdPI / 6, 1e-15);
  expectPoint(cone.apex(), OdGePoint3d(0, 0, -std::sqrt(3.0)));

  const double t = std::tan(OdPI / 6);
  struct Case
  {
    OdGePoint2d uv;
    OdGePoint3d point;
  };
  // The second parameter is the height along the axis, not the distance along the slant, and the
  // radius there is 1 + v * t with t about 0.577. At v = 2 it is 2.155, at v = -1 it is 0.423, and
  // at v = -3 it is -0.732, where the negative sign puts the point on the opposite side of the
  // axis.
  const Case cases[] = {
      {OdGePoint2d(0, 0), OdGePoint3d(1, 0, 0)},
      {OdGePoint2d(OdPI / 2, 2), OdGePoint3d(0, 1 + 2 * t, 2)},
      {OdGePoint2d(OdPI, -1), OdGePoint3d(-(1 - t), 0, -1)},
      // Below the apex: the other half of the double cone.
      {OdGePoint2d(0.0, -3.0), OdGePoint3d(1 - 3 * t, 0, -3)},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.uv.x << ", " << k.uv.y);
    expectPoint(cone.evalPoint(k.uv), k.point);
    EXPECT_TRUE(cone.isOn(k.point));
    // The round trip is compared as points, so it does not prescribe which angle paramOf returns.
    expectPoint(cone.evalPoint(cone.paramOf(k.point)), k.point);
  }
  // Off the surface along the normal: the foot comes back.
  const OdGePoint2d uv(1.0, 1.5);
  const OdGePoint3d foot = cone.evalPoint(uv);
  const OdGeVector3d n = cone.normal(uv);
  EXPECT_NEAR(n.length(), 1.0, 1e-12);
  // The vector is the direction of the slant line at angle 1: a step of c up the axis goes s
  // outwards. The normal has to be perpendicular to it and therefore leans out of the horizontal
  // plane.
  EXPECT_NEAR(n.dotProduct(OdGeVector3d(std::cos(1.0) * s, std::sin(1.0) * s, c)), 0.0, 1e-12);
  const OdGePoint2d back = cone.paramOf(foot + n * 0.25);
  EXPECT_NEAR(back.x, uv.x, 1e-12);
  EXPECT_NEAR(back.y, uv.y, 1e-12);
  // The distance is measured along the normal, so 1e-5 exceeds the tolerance of 1e-6, while 1e-7
  // below stays inside it.
  EXPECT_FALSE(cone.isOn(foot + n * 1e-5, OdGeTol(1e-6)));
  EXPECT_TRUE(cone.isOn(foot + n * 1e-7, OdGeTol(1e-6)));
}

TEST(GeCone, RefusesBadHalfAnglesAndFollowsMatrices)
{
  struct Bad
  {
    double cosine, sine, radius;
  };
  // In order: half angles of 0 and 90 degrees, a negative cosine, a negative sine, no angle at
  // all, a negative radius and NaN.
  const Bad bad[] = {{1, 0, 1}, {0, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {0, 0, 1}, {1, 1, -1}, {NAN, 1, 1}};
  for (const Bad& b : bad)
    EXPECT_THROW(OdGeCone(b.cosine, b.sine, OdGePoint3d(), b.radius, OdGeVector3d::kZAxis), OdError);
  // A base radius of 0 is allowed and puts the apex at the base origin. Cosine and sine of 1 stand
  // for 45 degrees.
  EXPECT_NO_THROW(OdGeCone(1, 1, OdGePoint3d(), 0.0, OdGeVector3d::kZAxis));

  // The radius grows by 0.6 / 0.8 = 0.75 for each unit of height, so the apex lies 2 / 0.75 =
  // 2.667 below the base, at (1, -1.667, 0).
  const OdGeCone base(0.8, 0.6, OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis,
                      bounded(0, 3), 0.0, OdPI);
  // The two mirrors act on different directions: the one in the ZX plane reverses the cone's axis,
  // the one in the XY plane reverses its reference direction.
  const OdGeMatrix3d moves[] = {OdGeMatrix3d::rotation(1.1, OdGeVector3d(0, 1, 1)),
                                OdGeMatrix3d::scaling(0.5), OdGeMatrix3d::mirroring(OdGePlane::kZXPlane),
                                OdGeMatrix3d::mirroring(OdGePlane::kXYPlane)};
  for (const OdGeMatrix3d& m : moves)
  {
    std::unique_ptr<OdGeCone> moved(base.copy());
    moved->transformBy(m);
    double cs, sn;
    moved->getHalfAngle(cs, sn);
    // Rotations, mirrors and even scalings keep angles, so the matrix may change the radius and
    // heights but not this pair.
    EXPECT_NEAR(cs, 0.8, 1e-12);
    EXPECT_NEAR(sn, 0.6, 1e-12);
    for (const OdGePoint2d& uv : {OdGePoint2d(0.2, 0.5), OdGePoint2d(3.0, 2.9)})
    {
      OdGePoint3d p = base.evalPoint(uv);
      p.transformBy(m);
      // In the XY mirror the reference becomes -z while the half turn still passes through +x.
      // Sweeping 0 to pi from the new reference about an unchanged axis would cover the -x side,
      // and these points would fall outside.
      EXPECT_TRUE(moved->isOn(p, OdGeTol(1e-9)));
    }
    // The apex is derived from origin, axis, radius and half angle together, so it moves correctly
    // only if all of them do. Under the scaling by 0.5 it has to reach (0.5, -0.833, 0).
    OdGePoint3d apex = base.apex();
    apex.transformBy(m);
    expectPoint(moved->apex(), apex);
  }
}

TEST(GeEllipCylinder, EvaluationNearestParameterAndMatrices)
{
  // The minor radius comes before the major one, and the given direction is that of the major
  // axis. The minor axis follows as axis x major = z x x = y.
  const OdGeEllipCylinder ec(1.0, 3.0, OdGePoint3d(0, 0, 1), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                             bounded(0, 5), 0.0, Od2PI);
  EXPECT_EQ(int(ec.type()), 74);
  EXPECT_DOUBLE_EQ(ec.radiusRatio(), 1.0 / 3.0);
  EXPECT_TRUE(ec.minorAxis().isEqualTo(OdGeVector3d::kYAxis));
  struct Case
  {
    OdGePoint2d uv;
    OdGePoint3d point;
    OdGeVector3d normal;
  };
  const double r = std::sqrt(0.5);
  // The base is at z = 1, so height 2 gives z = 3.
  const Case cases[] = {
      {OdGePoint2d(0, 0), OdGePoint3d(3, 0, 1), OdGeVector3d(1, 0, 0)},
      {OdGePoint2d(OdPI / 2, 2), OdGePoint3d(0, 1, 3), OdGeVector3d(0, 1, 0)},
      {OdGePoint2d(OdPI, 5), OdGePoint3d(-3, 0, 6), OdGeVector3d(-1, 0, 0)},
      // Normal of x^2/9 + y^2 = 1 at (3 cos t, sin t): (cos t / 3, sin t).
      {OdGePoint2d(OdPI / 4, 1), OdGePoint3d(3 * r, r, 2), OdGeVector3d(r / 3, r, 0).normal()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.uv.x << ", " << c.uv.y);
    expectPoint(ec.evalPoint(c.uv), c.point);
    EXPECT_TRUE(ec.normal(c.uv).isEqualTo(c.normal, OdGeTol(1e-12)));
    EXPECT_TRUE(ec.isOn(c.point));
    const OdGePoint3d off = c.point + c.normal * 0.2;
    // Away from the axes the foot is not found from the direction of the point alone. At pi / 4
    // the pushed point is about (2.185, 0.897), where atan2(0.897 / 1, 2.185 / 3) gives 51
    // degrees, but the nearest parameter is 45 degrees.
    const OdGePoint2d back = ec.paramOf(off);
    EXPECT_NEAR(back.x, c.uv.x, 1e-9);
    EXPECT_NEAR(back.y, c.uv.y, 1e-12);
    EXPECT_FALSE(ec.isOn(off));
  }
  EXPECT_THROW(OdGeEllipCylinder(0, 1, OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, unbounded(), 0, 1),
               OdError);
  // A major axis along the cylinder's axis spans no ellipse and is refused, like the zero radius
  // above.
  EXPECT_THROW(OdGeEllipCylinder(1, 1, OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kZAxis, unbounded(), 0, 1),
               OdError);

  std::unique_ptr<OdGeEllipCylinder> moved(ec.copy());
  // The scaling applies first and the mirror second. Both leave the origin in place, so the other
  // order would give the same matrix.
  const OdGeMatrix3d m = OdGeMatrix3d::mirroring(OdGePlane::kYZPlane) * OdGeMatrix3d::scaling(2.0);
  moved->transformBy(m);
  EXPECT_DOUBLE_EQ(moved->majorRadius(), 6.0);
  EXPECT_DOUBLE_EQ(moved->minorRadius(), 2.0);
  for (const Case& c : cases)
  {
    OdGePoint3d p = c.point;
    p.transformBy(m);
    // The case at v = 5 sits on the upper edge and moves from z = 6 to z = 12, so the height range
    // has to double along with the radii.
    EXPECT_TRUE(moved->isOn(p, OdGeTol(1e-9)));
  }
}

TEST(GeLine3d, MeetsOtherLines)
{
  // The point is compared only when meets is true. Parallelism has a field of its own because
  // intersectWith gives the same false for skew lines, parallel lines and a line without
  // direction.
  struct Case
  {
    OdGeLine3d a, b;
    bool meets;
    bool parallel;
    OdGePoint3d at;
  };
  const Case cases[] = {
      {OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0)), OdGeLine3d(OdGePoint3d(2, -1, 0), OdGeVector3d(0, 3, 0)),
       true, false, OdGePoint3d(2, 0, 0)},
      {OdGeLine3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1)), OdGeLine3d(OdGePoint3d(4, 0, 4), OdGePoint3d(0, 4, 0)),
       true, false, OdGePoint3d(2, 2, 2)},
      // Skew: one unit apart.
      {OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0)), OdGeLine3d(OdGePoint3d(0, 0, 1), OdGeVector3d(0, 1, 0)),
       false, false, OdGePoint3d()},
      // Parallel and even equal lines have no single meeting point.
      {OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1)), OdGeLine3d(OdGePoint3d(1, 0, 0), OdGeVector3d(0, 0, -5)),
       false, true, OdGePoint3d()},
      {OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1)), OdGeLine3d(OdGePoint3d(0, 0, 3), OdGeVector3d(0, 0, 2)),
       false, true, OdGePoint3d()},
      // A line without direction meets nothing and is parallel to nothing.
      {OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0)), OdGeLine3d(OdGePoint3d(1, 0, 0), OdGeVector3d()),
       false, false, OdGePoint3d()},
  };
  int i = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(i++);
    // A marker value: when the lines do not meet, the call must leave the point untouched, which
    // is checked below with a tolerance of 0.
    OdGePoint3d p(-7, -7, -7);
    EXPECT_EQ(c.a.intersectWith(c.b, p), c.meets);
    EXPECT_EQ(c.a.isParallelTo(c.b), c.parallel);
    if (c.meets)
      expectPoint(p, c.at);
    else
      expectPoint(p, OdGePoint3d(-7, -7, -7), 0.0);
  }
  // Lines passing within the tolerance meet; the point is on the first.
  OdGePoint3d p;
  const OdGeLine3d x(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
  // The lines pass 1e-7 apart, inside the tolerance of 1e-6. The exact comparison after this shows
  // that the result has z = 0, on the line the call was made on, and not a point halfway between
  // the two.
  EXPECT_TRUE(x.intersectWith(OdGeLine3d(OdGePoint3d(1, 0, 1e-7), OdGeVector3d(0, 1, 0)), p, OdGeTol(1e-6)));
  expectPoint(p, OdGePoint3d(1, 0, 0), 0.0);
  EXPECT_FALSE(x.intersectWith(OdGeLine3d(OdGePoint3d(1, 0, 1e-5), OdGeVector3d(0, 1, 0)), p, OdGeTol(1e-6)));
}
