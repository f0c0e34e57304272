// Lines, planes, polylines, planarity, ellipse conversions and the generic
// curve services (closest point, length, appended sampling).

#include <gtest/gtest.h>

#include <cmath>

#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePlane.h"
#include "OdGePolyline2d.h"
#include "OdGePolyline3d.h"

TEST(GePlane, ConstructionDistanceProjectionAndIntersection)
{
  // The normal is passed with length 5 on purpose: the distances below hold only if it is scaled
  // to unit length. Kept as (0, 0, 5), it would put (1, 1, 5) at 15 instead of 3.
  const OdGePlane p(OdGePoint3d(0, 0, 2), OdGeVector3d(0, 0, 5));
  EXPECT_TRUE(p.normal().isEqualTo(OdGeVector3d::kZAxis));
  EXPECT_DOUBLE_EQ(p.signedDistanceTo(OdGePoint3d(1, 1, 5)), 3.0);
  EXPECT_DOUBLE_EQ(p.signedDistanceTo(OdGePoint3d(1, 1, -1)), -3.0);
  EXPECT_TRUE(p.closestPointTo(OdGePoint3d(1, 1, 5)).isEqualTo(OdGePoint3d(1, 1, 2)));
  double a, b, c, d;
  p.getCoefficients(a, b, c, d);
  // The plane is a*x + b*y + c*z + d = 0 with a unit normal, so a point at z = 2 gives 2 + d = 0.
  EXPECT_DOUBLE_EQ(d, -2.0);
  EXPECT_TRUE(OdGePlane(a, b, c, d).isCoplanarTo(p));

  OdGePoint3d hit;
  EXPECT_TRUE(p.intersectWith(OdGeLine3d(OdGePoint3d(1, 1, 0), OdGeVector3d(0, 0, 1)), hit));
  EXPECT_TRUE(hit.isEqualTo(OdGePoint3d(1, 1, 2)));
  EXPECT_FALSE(p.intersectWith(OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0)), hit));
  // The segment's carrier line would cross at z = 2, but the segment runs from z = 3 to z = 4, so
  // its ends must count.
  EXPECT_FALSE(p.intersectWith(OdGeLineSeg3d(OdGePoint3d(0, 0, 3), OdGePoint3d(0, 0, 4)), hit));

  // Three points: the normal follows the turn from the first to the last.
  const OdGePlane three(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0));
  // (first - middle) x (last - middle) = (1, 0, 0) x (0, 1, 0) = (0, 0, 1); swapping the outer
  // points would flip the normal.
  EXPECT_TRUE(three.normal().isEqualTo(OdGeVector3d::kZAxis));
  const OdGePoint2d uv = three.paramOf(OdGePoint3d(3, 4, 9));
  EXPECT_TRUE(three.evalPoint(uv).isEqualTo(OdGePoint3d(3, 4, 0)));

  EXPECT_THROW(OdGePlane(OdGePoint3d(0, 0, 0), OdGeVector3d()), OdError);
  EXPECT_THROW(OdGePlane(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2)), OdError);
  EXPECT_THROW(OdGePlane(0, 0, 0, 1), OdError);

  OdGePlane moved(p);
  // A quarter turn about X sends (x, y, z) to (x, -z, y), so the plane z = 2 becomes y = -2 and
  // (7, 3, 2) lands on (7, -2, 3).
  moved.transformBy(OdGeMatrix3d::rotation(OdHalfPI, OdGeVector3d::kXAxis));
  EXPECT_TRUE(moved.normal().isEqualTo(OdGeVector3d(0, -1, 0)));
  EXPECT_TRUE(moved.isOn(OdGePoint3d(7, -2, 3)));
}

TEST(GeLine3d, ProjectionAndSegments)
{
  const OdGeLine3d line(OdGePoint3d(1, 1, 0), OdGePoint3d(3, 1, 0));
  // The two points sit at parameters 0 and 1, so the direction keeps its length 2. The foot (2, 1,
  // 0) is halfway; a unit direction would give 1 instead.
  EXPECT_DOUBLE_EQ(line.paramOf(OdGePoint3d(2, 5, 0)), 0.5);
  EXPECT_TRUE(line.isOn(OdGePoint3d(-10, 1, 0)));
  EXPECT_FALSE(line.isOn(OdGePoint3d(-10, 1.001, 0)));
  EXPECT_FALSE(line.interval().isBounded());

  const OdGeLineSeg3d seg(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 3, 0));
  EXPECT_DOUBLE_EQ(seg.length(), 5.0);
  EXPECT_DOUBLE_EQ(seg.paramOf(OdGePoint3d(10, 10, 0)), 1.0);   // clamped to the segment
  // (8, 6, 0) is on the carrier line, at parameter 2, but past the end of the segment.
  EXPECT_FALSE(seg.isOn(OdGePoint3d(8, 6, 0)));
  EXPECT_TRUE(seg.isOn(OdGePoint3d(2, 1.5, 0)));
  EXPECT_TRUE(seg.getGeomExtents().maxPoint().isEqualTo(OdGePoint3d(4, 3, 0)));
  OdGeLineSeg2d s2(OdGePoint2d(0, 0), OdGePoint2d(2, 0));
  s2.reverseParam();
  EXPECT_TRUE(s2.evalPoint(0.25).isEqualTo(OdGePoint2d(1.5, 0)));
}

TEST(GePolyline3d, ParametersLengthAndPlanarity)
{
  OdGePoint3dArray pts({ OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0), OdGePoint3d(3, 4, 0), OdGePoint3d(0, 4, 0) });
  const OdGePolyline3d poly(pts);
  // Each segment takes one unit of parameter whatever its length: four vertices span 0 to 3, and
  // 1.5 is the middle of the second segment.
  EXPECT_DOUBLE_EQ(poly.interval().upperBound(), 3.0);
  EXPECT_TRUE(poly.evalPoint(1.5).isEqualTo(OdGePoint3d(3, 2, 0)));
  EXPECT_DOUBLE_EQ(poly.length(), 10.0);
  // Half of the first segment (1.5) plus half of the second (2).
  EXPECT_NEAR(poly.length(0.5, 1.5), 3.5, 1e-12);
  EXPECT_THROW(poly.fitPointAt(4), OdError);
  OdGePlane plane;
  ASSERT_TRUE(poly.isPlanar(plane));
  EXPECT_TRUE(plane.normal().isParallelTo(OdGeVector3d::kZAxis));

  pts.append(OdGePoint3d(0, 0, 1));
  EXPECT_FALSE(OdGePolyline3d(pts).isPlanar(plane));

  // Vertices are kept as sample points: corners are never cut.
  OdGePoint3dArray samples;
  OdGeDoubleArray params;
  // A deviation of 100 is larger than the whole polyline, so it alone would ask for no inner
  // points; the four samples are the vertices. They also show that appending to pts left poly
  // unchanged.
  poly.getSamplePoints(0.0, 3.0, 100.0, samples, params);
  EXPECT_EQ(samples.size(), 4u);
  const OdGePolyline2d p2(OdGePoint2dArray({ OdGePoint2d(0, 0), OdGePoint2d(1, 1) }));
  EXPECT_TRUE(p2.closestPointTo(OdGePoint2d(1, 0)).isEqualTo(OdGePoint2d(0.5, 0.5), OdGeTol(1e-9)));
}

TEST(GeCurve3d, GenericServicesOnACurveWithoutClosedForms)
{
  // A tilted ellipse has no closed-form length or closest point; the
  // generic routines must still find them.
  const OdGeEllipArc3d e(OdGePoint3d(1, 2, 3), OdGeVector3d(1, 0, 1), OdGeVector3d(0, 1, 0), 3.0, 2.0);
  // The probe is moved along the normal of the ellipse's plane, so its nearest point is still the
  // one at 1.2, now 0.5 away.
  const OdGePoint3d probe = e.evalPoint(1.2) + e.normal() * 0.5;
  EXPECT_NEAR(e.paramOf(probe), 1.2, 1e-7);
  EXPECT_TRUE(e.isOn(e.evalPoint(4.0)));
  EXPECT_FALSE(e.isOn(probe));
  // Perimeter of the 3 x 2 ellipse (reference 15.8654396).
  EXPECT_NEAR(e.length(), 15.8654396, 1e-6);

  // The array starts with one point, which the append form must keep: afterwards it holds one
  // point more than params holds parameters.
  OdGePoint3dArray pts(0);
  pts.append(OdGePoint3d(-1, -1, -1));
  OdGeDoubleArray params;
  e.appendSamplePoints(0.0, OdPI, 0.01, pts, &params);
  EXPECT_TRUE(pts.first().isEqualTo(OdGePoint3d(-1, -1, -1)));
  EXPECT_EQ(pts.size(), params.size() + 1);
  EXPECT_TRUE(pts.last().isEqualTo(e.evalPoint(OdPI)));
}

TEST(GeEllipArc3d, ConjugateAxesBecomePrincipalWithTheSamePoints)
{
  const OdGeVector3d a(2, 0, 0), b(1, 1, 0);   // not perpendicular
  // The radii equal the lengths of a and b, so the input describes the points a * cos(t) + b *
  // sin(t) for t from 0.3 to 2.
  const OdGeEllipArc3d e(OdGePoint3d(0, 0, 0), a, b, 2.0, std::sqrt(2.0), 0.3, 2.0);
  EXPECT_TRUE(e.majorAxis().isPerpendicularTo(e.minorAxis(), OdGeTol(1e-12)));
  EXPECT_GE(e.majorRadius(), e.minorRadius());
  for (int i = 0; i <= 4; ++i)
  {
    const double t = 0.3 + 1.7 * i / 4;
    const OdGePoint3d expect = OdGePoint3d::kOrigin + a * std::cos(t) + b * std::sin(t);
    // Changing to principal axes shifts the parameter by a constant, so points are matched by
    // their distance from the start angle and not by t itself.
    EXPECT_TRUE(e.evalPoint(e.startAng() + (t - 0.3)).isEqualTo(expect, OdGeTol(1e-9)));
  }
}

TEST(GeEllipArc3d, DegeneracyKinds)
{
  OdGe::EntityId kind = OdGe::kEntity3d;
  OdGeEllipArc3d e(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2.0, 1.0);
  EXPECT_FALSE(e.isDegenerate(kind));
  e.setMinorRadius(0.0);
  ASSERT_TRUE(e.isDegenerate(kind));
  EXPECT_EQ(kind, OdGe::kLineSeg3d);
  e.setMajorRadius(0.0);
  ASSERT_TRUE(e.isDegenerate(kind));
  EXPECT_EQ(kind, OdGe::kPointEnt3d);
  EXPECT_THROW(e.setMajorRadius(-1.0), OdError);
  OdGeCircArc3d c(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 0.0);
  EXPECT_TRUE(c.isDegenerate(kind));
}

TEST(GeNurbCurve3d, ExactConversionOfEllipticalArcs)
{
  struct Case { double start, end; int pieces; };
  // One piece covers at most a quarter turn: a sweep of 3 radians needs two, while a sweep of
  // exactly a quarter must not be rounded up to two.
  const Case cases[] = { { 0.0, Od2PI, 4 }, { 0.2, 1.0, 1 }, { -1.0, 2.0, 2 }, { 0.0, OdHalfPI, 1 } };
  const OdGeEllipArc3d base(OdGePoint3d(1, -1, 2), OdGeVector3d(1, 1, 0), OdGeVector3d(-1, 1, 1), 5.0, 2.0);
  for (const Case& c : cases)
  {
    OdGeEllipArc3d arc(base);
    arc.setAngles(c.start, c.end);
    const OdGeNurbCurve3d n(arc);
    SCOPED_TRACE(c.start);
    EXPECT_EQ(n.degree(), 2);
    // Neighbouring quadratic pieces share their end point, so the full ellipse has 9 control
    // points.
    EXPECT_EQ(n.numControlPoints(), 2 * c.pieces + 1);
    EXPECT_DOUBLE_EQ(n.interval().lowerBound(), arc.startAng());
    EXPECT_DOUBLE_EQ(n.interval().upperBound(), arc.endAng());
    EXPECT_TRUE(n.evalPoint(n.interval().lowerBound()).isEqualTo(arc.startPoint(), OdGeTol(1e-12)));
    EXPECT_TRUE(n.evalPoint(n.interval().upperBound()).isEqualTo(arc.endPoint(), OdGeTol(1e-12)));
    // Every point lies on the ellipse: in the ellipse's own frame
    // (x / a)^2 + (y / b)^2 = 1.
    for (int i = 0; i <= 40; ++i)
    {
      // Between the ends of a piece the rational parameter is not the ellipse angle, so comparing
      // with arc.evalPoint at the same value would fail. The ellipse equation and the distance
      // from its plane are checked instead.
      const OdGeVector3d d = n.evalPoint(c.start + (c.end - c.start) * i / 40) - arc.center();
      const double x = d.dotProduct(arc.majorAxis()) / arc.majorRadius();
      const double y = d.dotProduct(arc.minorAxis()) / arc.minorRadius();
      EXPECT_NEAR(x * x + y * y, 1.0, 1e-12);
      EXPECT_NEAR(d.dotProduct(arc.normal()), 0.0, 1e-12);
    }
  }
  const OdGeNurbCurve2d n2(OdGeEllipArc2d(OdGePoint2d(0, 0), OdGeVector2d::kXAxis, OdGeVector2d::kYAxis, 1.0, 1.0,
                                          0.0, OdPI));
  EXPECT_TRUE(n2.evalPoint(OdPI).isEqualTo(OdGePoint2d(-1, 0), OdGeTol(1e-12)));
  OdGeEllipArc3d none(base);
  // Equal angles leave no sweep to convert, and the conversion must throw.
  none.setAngles(1.0, 1.0);
  EXPECT_THROW(OdGeNurbCurve3d{ none }, OdError);
}
