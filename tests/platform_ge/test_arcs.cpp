// Circular and elliptical arcs: evaluation, tight extents across quadrants,
// sampling deviation, length, transformation and bad input.

#include <gtest/gtest.h>

#include <cmath>

#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"

namespace
{
  // Largest distance from the true arc to the polyline through the samples,
  // measured at many points of each chord.
  template <class Arc, class PArray>
  double chordDeviation(const Arc& arc, const PArray& pts)
  {
    double worst = 0.0;
    for (unsigned i = 0; i + 1 < pts.size(); ++i)
      for (int k = 1; k < 16; ++k)
      {
        const auto q = pts[i] + (pts[i + 1] - pts[i]) * (k / 16.0);
        worst = std::max(worst, std::fabs(q.distanceTo(arc.center()) - arc.radius()));
      }
    return worst;
  }
}

TEST(GeCircArc2d, ExtentsAreTightAcrossQuadrants)
{
  struct Case { double start, end; double minX, minY, maxX, maxY; };
  const double c = std::cos(OdQuarterPI);
  const Case cases[] = {
    { 0.0, OdHalfPI, 0, 0, 1, 1 },                 // first quadrant only
    { OdQuarterPI, 3 * OdQuarterPI, -c, c, c, 1 },          // passes the top point
    { 3 * OdQuarterPI, 5 * OdQuarterPI, -1, -c, -c, c },    // passes the left point
    { -OdQuarterPI, OdQuarterPI, c, -c, 1, c },             // crosses angle 0 (end > start)
    { 7 * OdQuarterPI, OdQuarterPI + Od2PI, c, -c, 1, c }, // the same arc, angles above 2pi
    { 0.1, 0.2, std::cos(0.2), std::sin(0.1), std::cos(0.1), std::sin(0.2) },
    { 0.0, Od2PI, -1, -1, 1, 1 },
  };
  for (const Case& k : cases)
  {
    const OdGeCircArc2d arc(OdGePoint2d(0, 0), 1.0, k.start, k.end);
    const OdGeExtents2d e = arc.getGeomExtents();
    SCOPED_TRACE(k.start);
    EXPECT_NEAR(e.minPoint().x, k.minX, 1e-12);
    EXPECT_NEAR(e.minPoint().y, k.minY, 1e-12);
    EXPECT_NEAR(e.maxPoint().x, k.maxX, 1e-12);
    EXPECT_NEAR(e.maxPoint().y, k.maxY, 1e-12);
  }
}

TEST(GeCircArc2d, ClockwiseArcAndThreePoints)
{
  const OdGeCircArc2d cw(OdGePoint2d(0, 0), 2.0, 0.0, OdHalfPI, OdGeVector2d::kXAxis, true);
  EXPECT_TRUE(cw.evalPoint(OdHalfPI).isEqualTo(OdGePoint2d(0, -2)));
  const OdGeExtents2d e = cw.getGeomExtents();
  EXPECT_NEAR(e.minPoint().y, -2.0, 1e-12);
  EXPECT_NEAR(e.maxPoint().y, 0.0, 1e-12);

  const OdGeCircArc2d three(OdGePoint2d(1, 0), OdGePoint2d(0, 1), OdGePoint2d(-1, 0));
  EXPECT_TRUE(three.center().isEqualTo(OdGePoint2d(0, 0)));
  EXPECT_NEAR(three.radius(), 1.0, 1e-12);
  EXPECT_NEAR(three.endAng() - three.startAng(), OdPI, 1e-12);
  EXPECT_TRUE(three.endPoint().isEqualTo(OdGePoint2d(-1, 0)));
  const OdGeCircArc2d back(OdGePoint2d(-1, 0), OdGePoint2d(0, 1), OdGePoint2d(1, 0));
  EXPECT_TRUE(back.isClockWise());
  EXPECT_TRUE(back.evalPoint(0.5 * (back.startAng() + back.endAng())).isEqualTo(OdGePoint2d(0, 1)));
  EXPECT_THROW(OdGeCircArc2d(OdGePoint2d(0, 0), OdGePoint2d(1, 1), OdGePoint2d(2, 2)), OdError);
}

TEST(GeCircArc3d, TiltedArcExtentsAndEvaluation)
{
  // A circle in the plane x = 0: it spans y and z, not x.
  const OdGeCircArc3d c(OdGePoint3d(5, 0, 0), OdGeVector3d::kXAxis, 2.0);
  const OdGeExtents3d e = c.getGeomExtents();
  EXPECT_NEAR(e.minPoint().x, 5.0, 1e-12);
  EXPECT_NEAR(e.maxPoint().x, 5.0, 1e-12);
  EXPECT_NEAR(e.minPoint().y, -2.0, 1e-12);
  EXPECT_NEAR(e.maxPoint().z, 2.0, 1e-12);

  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 3.0, 0.0, OdHalfPI);
  EXPECT_TRUE(arc.evalPoint(OdHalfPI).isEqualTo(OdGePoint3d(0, 3, 0)));
  EXPECT_TRUE(arc.tangent(0.0).isCodirectionalTo(OdGeVector3d::kYAxis));
  EXPECT_NEAR(arc.length(), 3.0 * OdHalfPI, 1e-12);
  EXPECT_NEAR(arc.paramOf(OdGePoint3d(3, 3, 7)), OdQuarterPI, 1e-12);
  EXPECT_DOUBLE_EQ(arc.paramOf(OdGePoint3d(3, -0.1, 0)), 0.0);   // outside: nearest end
}

TEST(GeCircArc3d, SamplingKeepsTheDeviationAndBothEnds)
{
  const OdGeCircArc3d arc(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 1), OdGeVector3d::kXAxis, 10.0, 0.3, 4.0);
  for (double eps : { 1.0, 0.1, 1e-3 })
  {
    OdGePoint3dArray pts;
    OdGeDoubleArray params;
    arc.getSamplePoints(arc.startAng(), arc.endAng(), eps, pts, params);
    ASSERT_GE(pts.size(), 2u);
    EXPECT_EQ(pts.size(), params.size());
    EXPECT_TRUE(pts.first().isEqualTo(arc.startPoint()));
    EXPECT_TRUE(pts.last().isEqualTo(arc.endPoint()));
    EXPECT_LE(chordDeviation(arc, pts), eps * 1.0001);
  }
  // A deviation of zero or less still samples sensibly instead of looping.
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  arc.getSamplePoints(arc.startAng(), arc.endAng(), 0.0, pts, params);
  EXPECT_GT(pts.size(), 2u);
  EXPECT_LT(pts.size(), 10000u);
}

TEST(GeCircArc3d, TransformKeepsPointsUnderMirrorAndScale)
{
  const OdGeCircArc3d arc(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0, 0.2, 2.0);
  const OdGeMatrix3d m = OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0))) *
                         OdGeMatrix3d::scaling(3.0) * OdGeMatrix3d::rotation(0.4, OdGeVector3d(1, 0, 1));
  OdGeCircArc3d t(arc);
  t.transformBy(m);
  EXPECT_NEAR(t.radius(), 6.0, 1e-12);
  for (double a : { 0.2, 1.0, 2.0 })
    EXPECT_TRUE(t.evalPoint(a).isEqualTo(m * arc.evalPoint(a), OdGeTol(1e-9)));
}

TEST(GeCircArc3d, RejectsBadDefinitionsWithoutChangingTheArc)
{
  OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 1.0);
  EXPECT_THROW(arc.set(OdGePoint3d(0, 0, 0), OdGeVector3d(), 1.0), OdError);
  EXPECT_THROW(arc.set(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kZAxis, 1.0, 0, 1), OdError);
  EXPECT_THROW(arc.set(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, -1.0, 0, 1), OdError);
  EXPECT_THROW(arc.setAngles(0.0, std::nan("")), OdError);
  EXPECT_DOUBLE_EQ(arc.radius(), 1.0);
  EXPECT_NEAR(arc.endAng() - arc.startAng(), Od2PI, 1e-15);
  // An end angle below the start moves up by a turn.
  arc.setAngles(1.0, 0.5);
  EXPECT_NEAR(arc.endAng(), 0.5 + Od2PI, 1e-12);
}

TEST(GeEllipArc3d, EvaluationExtentsAndAffineTransform)
{
  const OdGeEllipArc3d e(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 4.0, 1.0, 0.0, OdPI);
  EXPECT_TRUE(e.evalPoint(OdHalfPI).isEqualTo(OdGePoint3d(0, 1, 0)));
  const OdGeExtents3d x = e.getGeomExtents();
  EXPECT_NEAR(x.minPoint().x, -4, 1e-12);
  EXPECT_NEAR(x.maxPoint().x, 4, 1e-12);
  EXPECT_NEAR(x.minPoint().y, 0, 1e-12);
  EXPECT_NEAR(x.maxPoint().y, 1, 1e-12);
  // Perimeter of the half ellipse a=4, b=1 (midpoint-rule reference 8.5784218).
  EXPECT_NEAR(e.length(), 8.5784218, 1e-6);

  // A shear turns the ellipse into another ellipse with new principal axes;
  // every point must follow the matrix.
  OdGeMatrix3d shear;
  shear.entry[0][1] = 1.5;
  shear.entry[1][0] = 0.2;
  OdGeEllipArc3d t(e);
  t.transformBy(shear);
  EXPECT_GE(t.majorRadius(), t.minorRadius());
  EXPECT_TRUE(t.majorAxis().isPerpendicularTo(t.minorAxis(), OdGeTol(1e-9)));
  for (int i = 0; i <= 8; ++i)
  {
    const double a = OdPI * i / 8;
    const double ta = t.startAng() + (t.endAng() - t.startAng()) * i / 8;
    EXPECT_TRUE(t.evalPoint(ta).isEqualTo(shear * e.evalPoint(a), OdGeTol(1e-9)));
  }
}

TEST(GeEllipArc2d, ReverseKeepsThePointSet)
{
  OdGeEllipArc2d e(OdGePoint2d(1, 1), OdGeVector2d(1, 1), OdGeVector2d(-1, 1), 3.0, 1.0, 0.5, 2.5);
  const OdGePoint2d s = e.evalPoint(e.startAng()), f = e.evalPoint(e.endAng());
  e.reverseParam();
  EXPECT_TRUE(e.evalPoint(e.startAng()).isEqualTo(f, OdGeTol(1e-9)));
  EXPECT_TRUE(e.evalPoint(e.endAng()).isEqualTo(s, OdGeTol(1e-9)));
  OdGeEllipArc2d m(e);
  m.transformBy(OdGeMatrix2d::mirroring(OdGePoint2d(0, 0)));
  EXPECT_TRUE(m.evalPoint(m.startAng()).isEqualTo(OdGePoint2d(-f.x, -f.y), OdGeTol(1e-9)));
}

TEST(GeArcs, AnglesOfAnyMagnitudeSweepAtMostOneTurn)
{
  // Whatever the angles, every kind of arc runs from its start through at
  // most one turn: far from zero the whole turns that bring the end above
  // the start are rounded by many turns.
  struct Case { double start, end; double sweep; };  // sweep < 0: any within a turn
  const Case cases[] = {
    { 5.5, 0.3, Od2PI - 5.2 },
    { 0.5, 0.5 + 3 * Od2PI, Od2PI },
    { 0.0, 2e37, Od2PI },
    { 0.0, -2e37, -1 },
    { 1.999035726212353e+37, -3.1050361846411092e+231, -1 },
    { -1e300, 1e300, -1 },
    { 1e300, -1e300, -1 },
  };
  const OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
    OdGeInterval intervals[4];
    OdGeCircArc2d(OdGePoint2d(), 1.0, c.start, c.end).getInterval(intervals[0]);
    OdGeCircArc3d(OdGePoint3d(), OdGeVector3d::kZAxis, x, 1.0, c.start, c.end).getInterval(intervals[1]);
    OdGeEllipArc2d(OdGePoint2d(), OdGeVector2d::kXAxis, OdGeVector2d::kYAxis, 2.0, 1.0, c.start, c.end)
      .getInterval(intervals[2]);
    OdGeEllipArc3d(OdGePoint3d(), x, y, 2.0, 1.0, c.start, c.end).getInterval(intervals[3]);
    OdGeCircArc2d moved;
    moved.setAngles(c.start, c.end);
    OdGeInterval set;
    moved.getInterval(set);
    for (const OdGeInterval& i : intervals)
    {
      EXPECT_EQ(i.lowerBound(), set.lowerBound());
      EXPECT_EQ(i.upperBound(), set.upperBound());
    }
    EXPECT_LE(set.lowerBound(), set.upperBound());
    EXPECT_LE(set.upperBound() - set.lowerBound(), Od2PI);
    if (c.sweep >= 0)
    {
      EXPECT_NEAR(set.upperBound() - set.lowerBound(), c.sweep, 1e-12);
    }
  }
}

// An ellipse read from damaged fields may hold a NaN or an infinity: it has
// no points to sample, and stepping it to the sample cap gave that many NaN
// points to every drawing of it. A finite one beside them still samples.
TEST(GeEllipArc3d, SamplingGivesNoPointsOfANonFiniteEllipse)
{
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case
  {
    const char* what;
    OdGePoint3d center;
    OdGeVector3d major;
    double majorRadius, minorRadius;
  };
  const Case cases[] = {
    {"NaN centre", OdGePoint3d(nan, 0, 0), OdGeVector3d::kXAxis, 4.0, 1.0},
    {"infinite centre", OdGePoint3d(0, 0, -inf), OdGeVector3d::kXAxis, 4.0, 1.0},
    {"NaN axis", OdGePoint3d(0, 0, 0), OdGeVector3d(nan, 1, 0), 4.0, 1.0},
    {"infinite major radius", OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, inf, 1.0},
    {"NaN minor radius", OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, 4.0, nan},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A radius that is no length is refused when the ellipse is made; what
    // is accepted must sample to nothing.
    OdGeEllipArc3d e;
    try
    {
      e.set(c.center, c.major, OdGeVector3d::kYAxis, c.majorRadius, c.minorRadius, 0.0, Od2PI);
    }
    catch (const OdError&)
    {
      EXPECT_FALSE(std::isfinite(c.majorRadius) && std::isfinite(c.minorRadius));
      continue;
    }
    OdGePoint3dArray pts;
    OdGeDoubleArray params;
    e.getSamplePoints(0.0, Od2PI, 1e-9, pts, params);
    EXPECT_EQ(pts.size(), 0u);
    EXPECT_EQ(params.size(), 0u);
    OdGePoint3dArray appended;
    appended.append(OdGePoint3d(1, 2, 3));
    e.appendSamplePoints(0.0, Od2PI, 1e-9, appended);
    EXPECT_EQ(appended.size(), 1u);
  }
  const OdGeEllipArc3d finite(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 4.0, 1.0, 0.0, Od2PI);
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  finite.getSamplePoints(0.0, Od2PI, 1e-3, pts, params);
  EXPECT_GT(pts.size(), 4u);
  EXPECT_EQ(pts.size(), params.size());
}
