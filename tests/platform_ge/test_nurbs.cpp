// NURBS curves and knot vectors: evaluation against closed forms,
// validation of definitions, sampling deviation, knot insertion, trimming
// and interpolation of fit points.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GeCurveAlgorithms.h"
#include "GeNurbsCore.h"
#include "OdError.h"
#include "OdGeKnotVector.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePlane.h"
#include "OdGePolyline3d.h"

namespace
{
  // The middle weight of a circular arc written as a rational quadratic is the cosine of half its
  // sweep; for a quarter circle that is cos 45 degrees.
  const double kS = std::sqrt(2.0) / 2.0;

  OdGeKnotVector kv(std::initializer_list<double> k) { return OdGeKnotVector(OdGeDoubleArray(k)); }

  OdGePoint3dArray pts3(std::initializer_list<OdGePoint3d> p) { return OdGePoint3dArray(p); }

  // A quarter circle of radius r about c as a rational quadratic.
  OdGeNurbCurve3d quarterCircle(const OdGePoint3d& c, double r)
  {
    // Three points of degree 2 need 3 + 2 + 1 = 6 knots. Repeating each end knot three times makes
    // the curve start and end on its outer control points; the middle one is the corner where the
    // two end tangents meet.
    return OdGeNurbCurve3d(2, kv({ 0, 0, 0, 1, 1, 1 }),
                           pts3({ c + OdGeVector3d(r, 0, 0), c + OdGeVector3d(r, r, 0), c + OdGeVector3d(0, r, 0) }),
                           OdGeDoubleArray({ 1.0, kS, 1.0 }));
  }

  // A full circle: nine control points, weights alternating 1 and sqrt(2)/2.
  OdGeNurbCurve3d fullCircle(double r)
  {
    // The points go round a square, taking corners and side midpoints in turn. The midpoints lie
    // on the circle and have weight 1, the corners have weight kS, and the first point is repeated
    // to close the curve.
    OdGePoint3dArray p = pts3({ OdGePoint3d(r, 0, 0), OdGePoint3d(r, r, 0), OdGePoint3d(0, r, 0),
                                OdGePoint3d(-r, r, 0), OdGePoint3d(-r, 0, 0), OdGePoint3d(-r, -r, 0),
                                OdGePoint3d(0, -r, 0), OdGePoint3d(r, -r, 0), OdGePoint3d(r, 0, 0) });
    // Each inner knot is doubled, so the four quarters meet exactly at the side midpoints. The
    // count must be 9 + 2 + 1 = 12.
    return OdGeNurbCurve3d(2, kv({ 0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1 }), p,
                           OdGeDoubleArray({ 1, kS, 1, kS, 1, kS, 1, kS, 1 }));
  }

  // Taking a reference to an array of four lets the compiler reject any other count. Without inner
  // knots and weights, the spline basis is the cubic Bernstein basis that the derivative test
  // writes out by hand.
  OdGeNurbCurve3d cubicBezier(const OdGePoint3d (&p)[4])
  {
    return OdGeNurbCurve3d(3, kv({ 0, 0, 0, 0, 1, 1, 1, 1 }), pts3({ p[0], p[1], p[2], p[3] }));
  }
}

TEST(GeNurbCurve3d, RationalQuarterCircleLiesOnTheCircle)
{
  const OdGePoint3d c(3, -2, 1);
  const double r = 5.0;
  const OdGeNurbCurve3d q = quarterCircle(c, r);
  EXPECT_TRUE(q.isRational());
  // Equal steps of the parameter are not equal steps of angle on a rational arc, so the distance
  // to the centre is checked and not the position.
  for (int i = 0; i <= 100; ++i)
    EXPECT_NEAR(q.evalPoint(i / 100.0).distanceTo(c), r, 1e-12);
  OdGeVector3dArray d;
  q.evalPoint(0.0, 1, d);
  // The array holds the derivatives only, first order at index 0; the point itself is the return
  // value. The size is asserted because d[0] is read next.
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(d[0].isCodirectionalTo(OdGeVector3d::kYAxis));
  EXPECT_NEAR(q.length(), OdHalfPI * r, 1e-8);
  // The probe lies in the 45 degree direction from the centre, outside the arc, so its nearest
  // point is at r * kS along both axes.
  EXPECT_NEAR(q.evalPoint(q.paramOf(c + OdGeVector3d(10, 10, 0))).distanceTo(c + OdGeVector3d(r * kS, r * kS, 0)),
              0.0, 1e-8);
}

TEST(GeNurbCurve3d, SamplingStaysWithinTheDeviation)
{
  const double r = 10.0;
  const OdGeNurbCurve3d circle = fullCircle(r);
  EXPECT_TRUE(circle.isClosed());
  for (double eps : { 0.5, 0.01, 1e-4 })
  {
    OdGePoint3dArray pts;
    OdGeDoubleArray params;
    circle.getSamplePoints(0.0, 1.0, eps, pts, params);
    ASSERT_GE(pts.size(), 3u);
    EXPECT_EQ(pts.size(), params.size());
    double worst = 0.0;
    for (unsigned i = 0; i < pts.size(); ++i)
    {
      EXPECT_NEAR(pts[i].distanceTo(OdGePoint3d::kOrigin), r, 1e-9);
      if (i > 0)
      {
        EXPECT_GT(params[i], params[i - 1]);
        // On a circle the gap between arc and chord is widest at the middle of the chord, so the
        // radius minus the distance of that midpoint from the centre is the true deviation of the
        // step.
        worst = std::max(worst, r - (pts[i] + (pts[i - 1] - pts[i]) * 0.5).distanceTo(OdGePoint3d::kOrigin));
      }
    }
    EXPECT_LE(worst, eps);
    // Halving a chord cuts its gap to about a quarter, so a sixteenth of the tolerance stands for
    // two halvings more than needed.
    EXPECT_GT(worst, eps / 16);   // not wastefully fine
  }
  const OdGeExtents3d e = circle.getGeomExtents();
  EXPECT_NEAR(e.minPoint().x, -r, 1e-4);
  EXPECT_NEAR(e.maxPoint().y, r, 1e-4);
}

TEST(GeNurbCurve3d, SamplingIsBoundedWhateverTheDeviation)
{
  const OdGeNurbCurve3d q = quarterCircle(OdGePoint3d::kOrigin, 1e6);
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  // At a radius of 1e6 rounding alone is far larger than 1e-300, so refining cannot reach this
  // deviation and the sample limit has to end it. The last sample must still be the end of the
  // curve, not the place where the limit was hit.
  q.getSamplePoints(0.0, 1.0, 1e-300, pts, params);
  EXPECT_LE(pts.size(), GeCurveAlgorithms::kMaxSamples + 64);
  EXPECT_TRUE(pts.last().isEqualTo(OdGePoint3d(0, 1e6, 0), OdGeTol(1e-6)));
}

TEST(GeNurbCurve3d, CubicMatchesTheBernsteinFormWithDerivatives)
{
  const OdGePoint3d p[4] = { OdGePoint3d(0, 0, 0), OdGePoint3d(1, 3, 0), OdGePoint3d(4, -1, 2), OdGePoint3d(5, 2, 1) };
  const OdGeNurbCurve3d b = cubicBezier(p);
  for (double t : { 0.0, 0.2, 0.5, 0.9, 1.0 })
  {
    const double s = 1 - t;
    const OdGeVector3d expect = p[0].asVector() * (s * s * s) + p[1].asVector() * (3 * s * s * t) +
                                p[2].asVector() * (3 * s * t * t) + p[3].asVector() * (t * t * t);
    const OdGeVector3d d1 = (p[1] - p[0]) * (3 * s * s) + (p[2] - p[1]) * (6 * s * t) + (p[3] - p[2]) * (3 * t * t);
    // The second derivative of a cubic Bezier is 6s(p2 - 2p1 + p0) + 6t(p3 - 2p2 + p1).
    // Subtracting two points gives a vector, so the last point is added through asVector.
    const OdGeVector3d d2 = (p[2] - p[1] * 2 + p[0].asVector()) * (6 * s) + (p[3] - p[2] * 2 + p[1].asVector()) * (6 * t);
    OdGeVector3dArray d;
    const OdGePoint3d q = b.evalPoint(t, 3, d);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_TRUE(q.isEqualTo(OdGePoint3d::kOrigin + expect, OdGeTol(1e-12)));
    EXPECT_TRUE(d[0].isEqualTo(d1, OdGeTol(1e-11)));
    EXPECT_TRUE(d[1].isEqualTo(d2, OdGeTol(1e-10)));
  }
}

TEST(GeNurbCurve3d, RationalDerivativeMatchesFiniteDifferences)
{
  const OdGeNurbCurve3d c = fullCircle(2.0);
  // The parameters keep clear of the knots at 0.25, 0.5 and 0.75, where the second derivative may
  // jump and a difference taken across the knot would match neither side.
  for (double t : { 0.1, 0.3, 0.62, 0.9 })
  {
    OdGeVector3dArray d;
    c.evalPoint(t, 2, d);
    const double h = 1e-5;
    const OdGeVector3d fd = (c.evalPoint(t + h) - c.evalPoint(t - h)) / (2 * h);
    // Dividing by h * h = 1e-10 enlarges rounding errors of about 1e-16 to about 1e-6, which is
    // why the second derivative gets a much looser tolerance than the first.
    const OdGeVector3d fd2 = (c.evalPoint(t + h) - c.evalPoint(t) * 2 + c.evalPoint(t - h).asVector()) / (h * h);
    EXPECT_TRUE(d[0].isEqualTo(fd, OdGeTol(1e-5)));
    EXPECT_TRUE(d[1].isEqualTo(fd2, OdGeTol(1e-2)));
  }
}

TEST(GeNurbCurve3d, InconsistentDefinitionsAreRefusedAndChangeNothing)
{
  // points is only a count; the loop below makes up that many points.
  struct Case { const char* name; int degree; OdGeKnotVector knots; int points; OdGeDoubleArray weights; };
  const double nan = std::nan("");
  // The rule is knots = points + degree + 1, and most rows satisfy it so that another rule has to
  // refuse them. In "too few points", 2 + 3 + 1 = 6 knots is right, but a cubic needs at least
  // four points.
  const Case cases[] = {
    { "knot count too small", 2, kv({ 0, 0, 0, 1, 1 }), 3, OdGeDoubleArray() },
    { "knot count too large", 2, kv({ 0, 0, 0, 0.5, 1, 1, 1 }), 3, OdGeDoubleArray() },
    { "decreasing knots", 2, kv({ 0, 0, 0, 1, 0.5, 1, 1 }), 4, OdGeDoubleArray() },
    { "not a number knot", 2, kv({ 0, 0, 0, nan, 1, 1, 1 }), 4, OdGeDoubleArray() },
    { "empty domain", 2, kv({ 0, 0, 0, 0, 0, 0 }), 3, OdGeDoubleArray() },
    { "degree zero", 0, kv({ 0, 1, 2 }), 2, OdGeDoubleArray() },
    { "degree absurd", 1000, kv({ 0, 1 }), 1, OdGeDoubleArray() },
    { "too few points", 3, kv({ 0, 0, 0, 1, 1, 1 }), 2, OdGeDoubleArray() },
    { "weight count", 2, kv({ 0, 0, 0, 1, 1, 1 }), 3, OdGeDoubleArray({ 1.0, 1.0 }) },
    { "zero weight", 2, kv({ 0, 0, 0, 1, 1, 1 }), 3, OdGeDoubleArray({ 1.0, 0.0, 1.0 }) },
    { "negative weight", 2, kv({ 0, 0, 0, 1, 1, 1 }), 3, OdGeDoubleArray({ 1.0, -1.0, 1.0 }) },
  };
  // The same curve goes through all cases, so a refused definition that left part of itself behind
  // would spoil the checks after the handler.
  OdGeNurbCurve3d curve = quarterCircle(OdGePoint3d::kOrigin, 1.0);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGePoint3dArray p;
    for (int i = 0; i < c.points; ++i)
      p.append(OdGePoint3d(i, i * i, 0));
    try
    {
      curve.set(c.degree, c.knots, p, c.weights);
      // This failure does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput);
    }
    EXPECT_EQ(curve.numControlPoints(), 3);
    EXPECT_NEAR(curve.evalPoint(0.5).distanceTo(OdGePoint3d::kOrigin), 1.0, 1e-12);
  }
  // Valid control point indices are 0 to 2 and valid knot indices 0 to 5. The setter must apply
  // the same positive weight rule as set().
  EXPECT_THROW(curve.controlPointAt(3), OdError);
  EXPECT_THROW(curve.controlPointAt(-1), OdError);
  EXPECT_THROW(curve.setWeightAt(0, 0.0), OdError);
  EXPECT_THROW(curve.knotAt(6), OdError);
}

TEST(GeNurbCurve3d, EmptyCurveAnswersWithoutReading)
{
  const OdGeNurbCurve3d empty;
  EXPECT_EQ(empty.numControlPoints(), 0);
  // A curve without control points answers with the origin instead of throwing, and sampling it
  // adds nothing.
  EXPECT_TRUE(empty.evalPoint(0.5).isEqualTo(OdGePoint3d::kOrigin));
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  empty.getSamplePoints(0.0, 1.0, 0.01, pts, params);
  EXPECT_TRUE(pts.isEmpty());
  EXPECT_TRUE(params.isEmpty());
}

TEST(GeNurbCurve3d, KnotInsertionAndTrimmingKeepTheShape)
{
  const OdGeNurbCurve3d circle = fullCircle(3.0);
  OdGeNurbCurve3d refined(circle);
  // 0.4 is not yet a knot. Inserting it adds one knot and one control point, 13 and 10, which
  // keeps knots = points + degree + 1.
  refined.insertKnot(0.4);
  EXPECT_EQ(refined.numControlPoints(), circle.numControlPoints() + 1);
  EXPECT_EQ(refined.numKnots(), circle.numKnots() + 1);
  for (double t : { 0.0, 0.13, 0.4, 0.77, 1.0 })
    EXPECT_TRUE(refined.evalPoint(t).isEqualTo(circle.evalPoint(t), OdGeTol(1e-12)));

  OdGeNurbCurve3d piece(circle);
  // The range crosses the knots at 0.25 and 0.5, and the piece keeps the original parameters
  // instead of being rescaled to 0..1. That is why piece and circle can be compared at the same t.
  piece.hardTrimByParams(0.1, 0.6);
  const OdGeInterval i = piece.interval();
  EXPECT_DOUBLE_EQ(i.lowerBound(), 0.1);
  EXPECT_DOUBLE_EQ(i.upperBound(), 0.6);
  EXPECT_EQ(piece.numKnots(), piece.numControlPoints() + piece.degree() + 1);
  for (double t : { 0.1, 0.25, 0.5, 0.6 })
    EXPECT_TRUE(piece.evalPoint(t).isEqualTo(circle.evalPoint(t), OdGeTol(1e-12)));
  // The curve now covers 0.1 to 0.6: the first call has its ends reversed and the second starts
  // before the domain.
  EXPECT_THROW(piece.hardTrimByParams(0.5, 0.2), OdError);
  EXPECT_THROW(piece.hardTrimByParams(0.0, 0.5), OdError);
}

TEST(GeNurbCurve3d, ReverseAndTransform)
{
  const OdGePoint3d p[4] = { OdGePoint3d(0, 0, 0), OdGePoint3d(1, 3, 0), OdGePoint3d(4, -1, 2), OdGePoint3d(5, 2, 1) };
  const OdGeNurbCurve3d b = cubicBezier(p);
  OdGeNurbCurve3d r(b);
  // The domain is 0 to 1, so the reversed curve at t is the original at 1 - t.
  r.reverseParam();
  for (double t : { 0.0, 0.3, 1.0 })
    EXPECT_TRUE(r.evalPoint(t).isEqualTo(b.evalPoint(1.0 - t), OdGeTol(1e-12)));
  const OdGeMatrix3d m = OdGeMatrix3d::rotation(0.8, OdGeVector3d(1, 1, 0)) * OdGeMatrix3d::scaling(2.0);
  OdGeNurbCurve3d t(b);
  t.transformBy(m);
  EXPECT_TRUE(t.evalPoint(0.37).isEqualTo(m * b.evalPoint(0.37), OdGeTol(1e-12)));
}

TEST(GeNurbCurve3d, PeriodicCurveWrapsItsParameter)
{
  // A uniform cubic over a closed control polygon whose first three points
  // repeat at the end: closed and smooth.
  OdGePoint3dArray p = pts3({ OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 2, 0),
                              OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0) });
  OdGeKnotVector k;
  for (int i = 0; i < 11; ++i)
    k.append(i);
  // Seven points and degree 3 take 11 knots, here 0 to 10. The domain runs from knot 3 to knot 7,
  // hence the period of 4; 7.5 and -0.5 lie outside it and must both wrap to 3.5.
  const OdGeNurbCurve3d c(3, k, p, true);
  double period = 0.0;
  ASSERT_TRUE(c.isPeriodic(period));
  EXPECT_DOUBLE_EQ(period, 4.0);
  EXPECT_TRUE(c.isClosed());
  EXPECT_TRUE(c.evalPoint(3.5 + period).isEqualTo(c.evalPoint(3.5), OdGeTol(1e-12)));
  EXPECT_TRUE(c.evalPoint(3.5 - period).isEqualTo(c.evalPoint(3.5), OdGeTol(1e-12)));
  OdGePlane plane;
  ASSERT_TRUE(c.isPlanar(plane));
  EXPECT_TRUE(plane.normal().isParallelTo(OdGeVector3d::kZAxis));
}

// Planarity is a query: control points a few tolerances apart, whose
// cross product is far below the tolerance, still give their plane, and
// points no plane holds (infinite, NaN) give none; neither throws.
TEST(GeNurbCurve3d, PlanarityOfTinyOrBrokenControlPointsAnswersWithoutThrowing)
{
  // The edges are 3e-10 long and their cross product about 9e-20, so a fixed limit on that product
  // would wrongly call the points collinear.
  const OdGeNurbCurve3d tiny(2, kv({ 0, 0, 0, 1, 1, 1 }),
                             pts3({ OdGePoint3d(0, 0, 0), OdGePoint3d(3e-10, 0, 0), OdGePoint3d(0, 3e-10, 0) }));
  OdGePlane plane;
  bool planar = false;
  // The result is stored inside the macro, so a throw and a plain "not planar" are reported as
  // different failures.
  ASSERT_NO_THROW(planar = tiny.isPlanar(plane));
  ASSERT_TRUE(planar);
  EXPECT_TRUE(plane.normal().isParallelTo(OdGeVector3d::kZAxis));

  const double inf = std::numeric_limits<double>::infinity();
  for (const OdGePoint3d& bad : { OdGePoint3d(inf, 0, 0), OdGePoint3d(std::nan(""), 1, 0) })
  {
    // A curve refuses such control points; a polyline, fitted the same
    // way, holds them.
    const OdGePolyline3d broken(pts3({ OdGePoint3d(0, 0, 0), bad, OdGePoint3d(0, 1, 0) }));
    EXPECT_NO_THROW(broken.isPlanar(plane));
  }
}

TEST(GeNurbCurve3d, FitPointsAreInterpolatedWithTheirTangents)
{
  const OdGePoint3dArray fit = pts3({ OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 3, 1),
                                      OdGePoint3d(6, 1, 1), OdGePoint3d(8, 0, 0) });
  // The parameterization changes where along the domain each fit point is met, but not the
  // properties checked below.
  for (OdGe::OdGeKnotParameterization param : { OdGe::kChord, OdGe::kSqrtChord, OdGe::kUniform })
  {
    SCOPED_TRACE(int(param));
    const OdGeNurbCurve3d c(fit, OdGeVector3d(0, 1, 0), OdGeVector3d(1, 0, 0), param);
    EXPECT_EQ(c.degree(), 3);
    // A cubic through five points with two end tangents has to meet seven conditions, hence seven
    // control points.
    EXPECT_EQ(c.numControlPoints(), int(fit.size()) + 2);
    // The parameter of an inner fit point depends on the parameterization, so the test measures
    // the distance to the curve instead of evaluating at a guessed value.
    for (const OdGePoint3d& f : fit)
      EXPECT_LT(c.distanceTo(f), 1e-8);
    OdGeVector3dArray d;
    c.evalPoint(c.interval().lowerBound(), 1, d);
    // Only the direction is compared, since the length of the derivative depends on how the
    // parameters are spread.
    EXPECT_TRUE(d[0].isCodirectionalTo(OdGeVector3d::kYAxis));
    c.evalPoint(c.interval().upperBound(), 1, d);
    EXPECT_TRUE(d[0].isCodirectionalTo(OdGeVector3d::kXAxis));

    OdGePoint3dArray back;
    OdGeTol tol;
    bool tangents = false;
    OdGeVector3d st, et;
    ASSERT_TRUE(c.getFitData(back, tol, tangents, st, et));
    EXPECT_EQ(back.size(), fit.size());
    EXPECT_TRUE(tangents);
    // The stored tangent comes back as it was given.
    EXPECT_TRUE(st.isEqualTo(OdGeVector3d(0, 1, 0)));
  }
}

TEST(GeNurbCurve3d, FitEdgeCases)
{
  // Two points without tangents: a straight line.
  const OdGeNurbCurve3d line(pts3({ OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0) }), OdGeVector3d(), OdGeVector3d());
  // A quarter of the parameter range must give a quarter of the distance, so the line is also run
  // through at constant speed.
  EXPECT_TRUE(line.evalPoint(line.interval().lowerBound() + line.interval().length() * 0.25)
                  .isEqualTo(OdGePoint3d(1, 0, 0), OdGeTol(1e-12)));
  // Repeated points count once instead of dividing by a zero step.
  const OdGeNurbCurve3d dup(pts3({ OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0),
                                   OdGePoint3d(2, 0, 0) }), OdGeVector3d(), OdGeVector3d());
  EXPECT_LT(dup.distanceTo(OdGePoint3d(1, 1, 0)), 1e-9);
  // Nothing to interpolate: refused, previous curve kept.
  OdGeNurbCurve3d c = quarterCircle(OdGePoint3d::kOrigin, 1.0);
  // The two points coincide and count once, which leaves a single point and no curve.
  EXPECT_THROW(c.setFitData(pts3({ OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1) }), OdGeVector3d(), OdGeVector3d()),
               OdError);
  EXPECT_THROW(c.setFitData(OdGePoint3dArray(), OdGeVector3d(), OdGeVector3d()), OdError);
  // The kept curve was built from control points, so it has three of them and no fit data; a
  // failed call must not mark it as fitted.
  EXPECT_EQ(c.numControlPoints(), 3);
  EXPECT_FALSE(c.hasFitData());
  // Editing a control point drops the fit data that no longer fits.
  OdGeNurbCurve3d f(pts3({ OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 0, 0) }), OdGeVector3d(),
                    OdGeVector3d());
  ASSERT_TRUE(f.hasFitData());
  // The moved point would no longer agree with the stored fit points, so the curve has to forget
  // them.
  f.setControlPointAt(1, OdGePoint3d(0, 5, 0));
  EXPECT_FALSE(f.hasFitData());
}

TEST(GeNurbCurve3d, LineSegmentConversion)
{
  // The conversion gives degree 1 over the segment's own range, so 0.5 is still the midpoint.
  const OdGeNurbCurve3d c(OdGeLineSeg3d(OdGePoint3d(1, 1, 1), OdGePoint3d(3, 1, 1)));
  EXPECT_EQ(c.degree(), 1);
  EXPECT_TRUE(c.evalPoint(0.5).isEqualTo(OdGePoint3d(2, 1, 1)));
  EXPECT_NEAR(c.length(), 2.0, 1e-12);
}

TEST(GeNurbCurve2d, QuarterCircleAndDefinitionRoundTrip)
{
  const OdGeNurbCurve2d q(2, kv({ 0, 0, 0, 1, 1, 1 }),
                          OdGePoint2dArray({ OdGePoint2d(2, 0), OdGePoint2d(2, 2), OdGePoint2d(0, 2) }),
                          OdGeDoubleArray({ 1.0, kS, 1.0 }));
  for (int i = 0; i <= 20; ++i)
    EXPECT_NEAR(q.evalPoint(i / 20.0).distanceTo(OdGePoint2d::kOrigin), 2.0, 1e-12);
  int degree = 0;
  // The flags start with the opposite of the expected answers, so an output that is never written
  // fails the test.
  bool rational = false, periodic = true;
  OdGeKnotVector knots;
  OdGePoint2dArray ctrl;
  OdGeDoubleArray w;
  q.getDefinitionData(degree, rational, periodic, knots, ctrl, w);
  EXPECT_EQ(degree, 2);
  EXPECT_TRUE(rational);
  EXPECT_FALSE(periodic);
  EXPECT_EQ(knots.length(), 6);
  ASSERT_EQ(ctrl.size(), 3u);
  EXPECT_TRUE(ctrl[1].isEqualTo(OdGePoint2d(2, 2)));
  // The outputs are passed straight back in. Here the weights come before the periodic flag,
  // unlike the order in which they were read.
  const OdGeNurbCurve2d copy(degree, knots, ctrl, w, periodic);
  EXPECT_TRUE(copy.evalPoint(0.3).isEqualTo(q.evalPoint(0.3)));
  // Three points of degree 2 need six knots, and four are given.
  EXPECT_THROW(OdGeNurbCurve2d(2, kv({ 0, 0, 1, 1 }), ctrl), OdError);
}

TEST(GeKnotVector, RangeMultiplicityAndCheckedAccess)
{
  OdGeKnotVector k = kv({ 0, 0, 1, 1 });
  // The range 0..1 is mapped linearly onto 2..5, so repeated knots stay repeated.
  k.setRange(2, 5);
  EXPECT_DOUBLE_EQ(k[0], 2);
  EXPECT_DOUBLE_EQ(k[1], 2);
  EXPECT_DOUBLE_EQ(k[2], 5);
  EXPECT_DOUBLE_EQ(k[3], 5);

  const OdGeKnotVector m = kv({ 0, 0, 0, 0.5, 0.5, 1, 1, 1 });
  EXPECT_EQ(m.multiplicityAt(0.5), 2);
  EXPECT_EQ(m.multiplicityAt(0), 3);
  // Only the stretches of nonzero length count: 0 to 0.5 and 0.5 to 1.
  EXPECT_EQ(m.numIntervals(), 2);
  OdGeDoubleArray distinct;
  OdArray<int> mult;
  m.getDistinctKnots(distinct, &mult);
  ASSERT_EQ(distinct.size(), 3u);
  // Multiplicities run parallel to the distinct values: 0, 0.5 and 1 occur 3, 2 and 3 times.
  EXPECT_EQ(mult[1], 2);

  OdGeKnotVector r = kv({ 0, 0.25, 1 });
  r.reverse();
  // Reversing mirrors the knots within their range, so 0.25 becomes 0 + 1 - 0.25 and the order
  // stays ascending.
  EXPECT_DOUBLE_EQ(r[1], 0.75);
  EXPECT_THROW(r[3], OdError);
  EXPECT_THROW(r[-1], OdError);
  EXPECT_THROW(r.insertAt(5, 1.0), OdError);
  EXPECT_FALSE(kv({ 0, 1, 0.5 }).isNonDecreasing());
  // An empty vector has no last knot to read and answers 0.
  EXPECT_DOUBLE_EQ(OdGeKnotVector().endParam(), 0.0);
}

TEST(GeNurbCurve3d, ArbitraryDefinitionsEitherFailCleanlyOrEvaluate)
{
  // Definitions as a damaged file could hand over: random degrees, counts,
  // knots (sometimes decreasing or repeated) and weights. Each must be
  // refused with OdError or evaluate to finite points over its domain,
  // sampling included, without reading outside its arrays.
  unsigned seed = 12345;
  // The seed is fixed, so a failing round can be repeated. Unsigned overflow wraps by definition,
  // and the shift drops the lowest bits, which repeat after a short cycle in this kind of
  // generator.
  auto next = [&seed]() { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xffff; };
  int accepted = 0;
  for (int round = 0; round < 300; ++round)
  {
    const int degree = int(next() % 6);
    const int count = int(next() % 9);
    // The count is one too small, right or one too large in roughly equal shares, so both the
    // refusal and the evaluation path get used.
    const int knotCount = count + degree + 1 + int(next() % 3) - 1;
    OdGePoint3dArray p;
    for (int i = 0; i < count; ++i)
      p.append(OdGePoint3d(next() % 100, next() % 100, next() % 7));
    OdGeKnotVector k;
    double v = 0.0;
    for (int i = 0; i < std::max(knotCount, 0); ++i)
    {
      const unsigned r = next() % 10;
      // Three steps in ten repeat the knot, one goes back by 0.5 and the rest advance by 1.
      v += r < 3 ? 0.0 : (r == 9 ? -0.5 : 1.0);
      k.append(v);
    }
    OdGeDoubleArray w;
    // About half the rounds have no weights at all. In the others one weight in five is zero, and
    // that definition must be refused.
    if (next() % 2)
      for (int i = 0; i < count; ++i)
        w.append((next() % 5) * 0.5);
    try
    {
      const OdGeNurbCurve3d c(degree, k, p, w);
      ++accepted;
      const OdGeInterval range = c.interval();
      // The steps run from a fifth of the range before the start to a fifth past the end, so
      // parameters outside the domain are evaluated too.
      for (int i = -2; i <= 12; ++i)
      {
        OdGeVector3dArray d;
        const OdGePoint3d q = c.evalPoint(range.lowerBound() + range.length() * i / 10.0, 2, d);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
      }
      OdGePoint3dArray pts;
      OdGeDoubleArray params;
      c.getSamplePoints(range.lowerBound(), range.upperBound(), 0.5, pts, params);
      EXPECT_GE(pts.size(), 2u);
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput);
    }
  }
  // Without this the test would also pass if every definition were refused.
  EXPECT_GT(accepted, 10);
}

TEST(GeNurbCurve3d, DegreeElevationKeepsTheCurve)
{
  const OdGeNurbCurve3d circle = fullCircle(4.0);
  for (int plus : { 1, 2 })
  {
    OdGeNurbCurve3d e(circle);
    e.elevateDegree(plus);
    EXPECT_EQ(e.degree(), 2 + plus);
    // Elevation has to add knots as well as control points; the two counts must still fit the new
    // degree.
    EXPECT_EQ(e.numKnots(), e.numControlPoints() + e.degree() + 1);
    for (int i = 0; i <= 16; ++i)
      EXPECT_TRUE(e.evalPoint(i / 16.0).isEqualTo(circle.evalPoint(i / 16.0), OdGeTol(1e-12)));
  }
  // An unclamped uniform cubic: elevation clamps it to its domain first.
  OdGePoint3dArray p({ OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 2, 1), OdGePoint3d(4, 0, 0),
                       OdGePoint3d(6, 1, 0) });
  OdGeKnotVector k;
  for (int i = 0; i < 9; ++i)
    k.append(i);
  // Nine knots 0 to 8 with degree 3 give the domain 3 to 5. The elevated curve must keep those
  // bounds, not the outer knots 0 and 8.
  const OdGeNurbCurve3d u(3, k, p);
  OdGeNurbCurve3d e(u);
  e.elevateDegree(1);
  EXPECT_DOUBLE_EQ(e.interval().lowerBound(), 3.0);
  EXPECT_DOUBLE_EQ(e.interval().upperBound(), 5.0);
  for (double t : { 3.0, 3.4, 4.0, 4.9, 5.0 })
    EXPECT_TRUE(e.evalPoint(t).isEqualTo(u.evalPoint(t), OdGeTol(1e-12)));
  EXPECT_THROW(e.elevateDegree(-1), OdError);
  EXPECT_THROW(e.elevateDegree(1000), OdError);
  // Degree 4 comes from the one successful call; the two refused ones must leave it alone.
  EXPECT_EQ(e.degree(), 4);
}

TEST(GeNurbCurve3d, DegreeElevationAcceptsKnotsCloserThanTheKnotTolerance)
{
  // Interior knots that differ by less than the knot vector's tolerance are
  // still two knots of the definition; elevation must treat them the same way
  // when it splits the curve into pieces and when it counts the pieces.
  const OdGePoint3dArray p({ OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(2, 3, 1), OdGePoint3d(3, 1, 0),
                             OdGePoint3d(4, 2, 0), OdGePoint3d(5, 0, 2) });
  const struct
  {
    const char* what;
    double second;
  } cases[] = { { "1e-12 apart", 0.5 + 1e-12 }, { "just inside the tolerance", 0.5 + 0.9e-9 },
                { "half the tolerance", 0.5 + 5e-10 } };
  for (const auto& c : cases)
  {
    // Ten knots match six points of degree 3. The two inner knots leave a span far shorter than
    // the sampling step, so the comparison mainly checks the pieces on both sides of it.
    const OdGeNurbCurve3d u(3, kv({ 0, 0, 0, 0, 0.5, c.second, 1, 1, 1, 1 }), p);
    for (int plus : { 1, 2 })
    {
      OdGeNurbCurve3d e(u);
      ASSERT_NO_THROW(e.elevateDegree(plus)) << c.what;
      EXPECT_EQ(e.degree(), 3 + plus) << c.what;
      EXPECT_EQ(e.numKnots(), e.numControlPoints() + e.degree() + 1) << c.what;
      for (int i = 0; i <= 20; ++i)
        EXPECT_TRUE(e.evalPoint(i / 20.0).isEqualTo(u.evalPoint(i / 20.0), OdGeTol(1e-9))) << c.what << " at " << i;
    }
  }
  // The same in the plane.
  const OdGePoint2dArray q({ OdGePoint2d(0, 0), OdGePoint2d(1, 2), OdGePoint2d(2, 3), OdGePoint2d(3, 1),
                             OdGePoint2d(4, 2), OdGePoint2d(5, 0) });
  // The plane curve is tested separately, so that the two kinds of curve cannot come to differ in
  // how they treat close knots.
  const OdGeNurbCurve2d u2(3, kv({ 0, 0, 0, 0, 0.5, 0.5 + 1e-12, 1, 1, 1, 1 }), q);
  OdGeNurbCurve2d e2(u2);
  ASSERT_NO_THROW(e2.elevateDegree(1));
  for (int i = 0; i <= 20; ++i)
    EXPECT_TRUE(e2.evalPoint(i / 20.0).isEqualTo(u2.evalPoint(i / 20.0), OdGeTol(1e-9))) << i;
}

TEST(GeNurbCurve3d, DegreeElevationKeepsABreakWhereAKnotIsFull)
{
  // An interior knot of multiplicity degree + 1 ends one piece and starts
  // the next at a control point of its own: the curve may jump there.
  // Elevation must keep both pieces and the jump.
  const struct
  {
    const char* what;
    int degree;
    std::initializer_list<double> knots;
    int points;
  } cases[] = {
    { "lines that jump", 1, { 0, 0, 0.4, 0.4, 1, 1 }, 4 },
    { "quadratics that jump", 2, { 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1 }, 6 },
    { "cubic with a full knot and a plain one", 3, { 0, 0, 0, 0, 0.3, 0.3, 0.3, 0.3, 0.7, 1, 1, 1, 1 }, 9 },
  };
  for (const auto& c : cases)
  {
    OdGePoint3dArray p;
    for (int i = 0; i < c.points; ++i)
      p.append(OdGePoint3d(i, (i * 7) % 5, (i * 3) % 4));
    const OdGeNurbCurve3d u(c.degree, kv(c.knots), p);
    for (int plus : { 1, 2 })
    {
      OdGeNurbCurve3d e(u);
      ASSERT_NO_THROW(e.elevateDegree(plus)) << c.what;
      EXPECT_EQ(e.degree(), c.degree + plus) << c.what;
      EXPECT_EQ(e.numKnots(), e.numControlPoints() + e.degree() + 1) << c.what;
      for (int i = 0; i <= 40; ++i)
      {
        // At a full knot the curve has two possible values, one from each side. The offset of a
        // quarter step avoids having to choose: the knot 0.5, for example, lies at 20.5 of these
        // steps.
        const double t = (i + 0.25) / 41.0; // never on a knot
        EXPECT_TRUE(e.evalPoint(t).isEqualTo(u.evalPoint(t), OdGeTol(1e-9))) << c.what << " at " << t;
      }
    }
  }
}

TEST(GeCurveAlgorithms, LengthIntegrationEndsOnASpeedThatNeverSettles)
{
  // A speed that jumps between 0 and 1 on every scale: no subdivision ever
  // agrees with its halves, so only the budget stops the work.
  long calls = 0;
  // The value flips about every 5e-10 of t. The counter is captured by reference, so it adds up
  // over all calls.
  const auto jumpy = [&](double t) {
    ++calls;
    return std::fmod(std::fabs(t) * 1e9, 1.0) < 0.5 ? 0.0 : 1.0;
  };
  const double one = GeCurveAlgorithms::integrate(jumpy, 0.0, 1.0, 1e-12);
  EXPECT_TRUE(std::isfinite(one));
  EXPECT_LT(calls, 200000);

  // Spans of one curve share a single budget, so many spans cost no more.
  calls = 0;
  // This variable is passed to each call below and must run down across them. At ten evaluations
  // per subdivision it allows 81920, and opening 5000 spans at five each adds 25000, well under
  // the limit. A fresh budget for each span would allow 5000 times as many subdivisions.
  int budget = 8192;
  double sum = 0.0;
  for (int k = 0; k < 5000; ++k)
    sum += GeCurveAlgorithms::integrate(jumpy, k * 1e-3, (k + 1) * 1e-3, 1e-12, 0, budget);
  EXPECT_TRUE(std::isfinite(sum));
  EXPECT_LT(calls, 600000);

  // A smooth speed is still integrated to its tolerance.
  const double exact = GeCurveAlgorithms::integrate([](double t) { return std::cos(t); }, 0.0, 3.0, 1e-12);
  // The integral of cos from 0 to 3 is sin 3.
  EXPECT_NEAR(exact, std::sin(3.0), 1e-10);
}

// The basis functions at any degree the curves accept, the highest
// included: they sum to 1 and their derivatives to 0 (partition of unity),
// each derivative matches a finite difference of the one below it, and a
// span of zero length gives zero terms instead of a division by zero.
TEST(GeNurbsBasis, PartitionOfUnityAndDerivativesAtEveryDegree)
{
  for (int p : {1, 2, 3, 7, 20, GeNurbsCore::kMaxDegree})
  {
    SCOPED_TRACE(p);
    // Clamped knots with p + 3 interior spans of uneven length.
    std::vector<double> U(p + 1, 0.0);
    // There are p + 2 inner knots, spaced 0.75, 1.0 and 0.5 in turn, and the last span has length
    // 1. After the loop, at is still the last inner knot, so at + 0.6 below falls into the last
    // span.
    const int spans = p + 3;
    double at = 0.0;
    for (int i = 1; i < spans; ++i)
      U.push_back(at += 0.5 + 0.25 * (i % 3));
    U.insert(U.end(), p + 1, at + 1.0);
    // The vector has 3p + 4 knots, which makes 2p + 3 control points and a last index of 2p + 2.
    const int n = int(U.size()) - p - 2; // last control point index
    // Derivatives of an order above p vanish for a polynomial of degree p, so degree 1 is checked
    // to the first order only.
    const int nd = std::min(p, 3);
    const int w = p + 1;
    // Each buffer holds one row of p + 1 terms per order: term j of derivative k is at k * w + j.
    std::vector<double> d((nd + 1) * w), lo((nd + 1) * w), hi((nd + 1) * w);
    for (double u : {0.1, 1.3, at * 0.5, at + 0.6})
    {
      // Finds the span with U[span] <= u < U[span + 1]. Starting at p and stopping at n skips the
      // zero-length spans made by the repeated end knots.
      int span = p;
      while (span < n && !(u < U[span + 1]))
        ++span;
      odGeBasisDerivatives(U.data(), span, u, p, nd, d.data());
      double sum = 0.0, dsum = 0.0;
      for (int j = 0; j <= p; ++j)
      {
        sum += d[j];
        dsum += d[w + j];
        EXPECT_GE(d[j], -1e-12);
      }
      EXPECT_NEAR(sum, 1.0, 1e-9);
      EXPECT_NEAR(dsum, 0.0, 1e-6 * p);
      // Central differences of each order inside the span.
      const double h = 1e-6;
      // The span found for u is passed again for u - h and u + h, so that both values come from
      // the same polynomial piece.
      odGeBasisDerivatives(U.data(), span, u - h, p, nd, lo.data());
      odGeBasisDerivatives(U.data(), span, u + h, p, nd, hi.data());
      for (int k = 1; k <= nd; ++k)
        for (int j = 0; j <= p; ++j)
        {
          // Row k is checked against the difference of row k - 1, so an error is reported at the
          // order where it first appears.
          const double fd = (hi[(k - 1) * w + j] - lo[(k - 1) * w + j]) / (2 * h);
          // Derivatives grow quickly with the degree, so the tolerance grows with the value; near
          // zero it stays at 1e-4.
          EXPECT_NEAR(d[k * w + j], fd, 1e-4 * (1.0 + std::fabs(fd))) << "order " << k << " term " << j;
        }
    }
  }
  // All knots equal: no span to divide by; the terms stay finite.
  const double flat[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  double out[4 * 4];
  odGeBasisDerivatives(flat, 3, 1.0, 3, 3, out);
  for (double v : out)
    EXPECT_TRUE(std::isfinite(v));
  // The buffer has room for degree 3 and order 3 only and there are just eight knots, so the
  // degree must be refused before anything is read or written.
  EXPECT_THROW(odGeBasisDerivatives(flat, 3, 1.0, GeNurbsCore::kMaxDegree + 1, 0, out), OdError);
}
