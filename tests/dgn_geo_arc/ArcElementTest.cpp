// The arc elements on hand-made arcs: the curve of their record, negative
// axes and sweeps as stored, the curve queries, reversal, the kit curves out
// and in, transforms, drawing, and conversion between 2D and 3D.
#include <gtest/gtest.h>

#include <chrono>

#include "ArcFixtures.h"
#include "geometry/DgArcRecords.h"
#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeCircArc3d.h"
#include "OdGeLineSeg3d.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"

using namespace geoarc;

namespace
{
// Holds the module scope for a single test. The test framework builds a new fixture for every test
// and destroys it after the body returns, so the elements a body keeps in local smart pointers are
// released while the scope is still open.
class ArcElements : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Lifts the 2D start point to z = 0, so that 2D and 3D arcs can be compared through the same 3D
// points.
OdGePoint3d start3(const OdDgArc2d& a)
{
  OdGePoint2d p;
  a.getStartPoint(p);
  return OdGePoint3d(p.x, p.y, 0);
}
OdGePoint3d end3(const OdDgArc2d& a)
{
  OdGePoint2d p;
  a.getEndPoint(p);
  return OdGePoint3d(p.x, p.y, 0);
}
} // namespace

// Values are compared exactly, without a tolerance, because a setter must store the number as
// given: a sweep of -7 is neither reduced to one turn nor made positive.
TEST_F(ArcElements, NewArcsHaveTheirFieldsAndKeepWhatIsSet)
{
  OdSmartPtr<OdDgArc2d> a = OdDgArc2d::createObject();
  EXPECT_TRUE(a->hasFields());
  EXPECT_EQ(a->getElementType(), 16);
  EXPECT_FALSE(a->is3d());
  EXPECT_EQ(a->getPrimaryAxis(), 0.0);
  OdSmartPtr<OdDgArc3d> b = OdDgArc3d::createObject();
  EXPECT_TRUE(b->is3d());
  EXPECT_EQ(b->getRotation(), OdGeQuaternion(1, 0, 0, 0));
  // No value is checked: negative and zero axes, any angle are kept.
  const struct
  {
    double primary, secondary, start, sweep;
  } cases[] = {{-2.6e66, -1.0, 0.0, -7.0}, {0.0, 0.0, 1e300, 0.0}, {3.0, -4.0, -kPi, 2 * kPi}};
  // The same element takes all the cases in turn, so each round also shows that new values replace
  // those of the round before.
  for (const auto& c : cases)
  {
    ASSERT_EQ(b->setPrimaryAxis(c.primary), eOk);
    ASSERT_EQ(b->setSecondaryAxis(c.secondary), eOk);
    ASSERT_EQ(b->setStartAngle(c.start), eOk);
    ASSERT_EQ(b->setSweepAngle(c.sweep), eOk);
    EXPECT_EQ(b->getPrimaryAxis(), c.primary);
    EXPECT_EQ(b->getSecondaryAxis(), c.secondary);
    EXPECT_EQ(b->getStartAngle(), c.start);
    EXPECT_EQ(b->getSweepAngle(), c.sweep);
    // The element writes what it holds.
    OdDgByteArray written;
    b->writeRecord(written);
    EXPECT_EQ(written, b->recordBytes());
  }
}

// A refused setter must fail before it touches the record, which is why the whole byte image is
// compared and not just the field in question.
TEST_F(ArcElements, SettersOfAnArcOpenForReadThrowAndChangeNothing)
{
  OdSmartPtr<OdDgArc2d> a = arc2d(2, 1, 0, OdGePoint2d(0, 0), 0, 1);
  const OdDgByteArray before = a->recordBytes();
  // The mode changes only after the fixture has built the arc, since building it goes through the
  // same setters.
  a->setOpenMode(kDgForRead);
  EXPECT_THROW(a->setPrimaryAxis(5), OdError);
  EXPECT_THROW(a->reverseCurve(), OdError);
  EXPECT_EQ(a->recordBytes(), before);
}

// With the axes given below, the first case starts at (10, 0) + 2 X = (10, 2) and ends a quarter
// turn on at (10, 0) + Y = (9, 0). A negative sweep ends at (10, 0) - Y = (11, 0), and a negative
// primary axis moves the start to (10, -2) but leaves the end alone.
TEST_F(ArcElements, RecordCurvesFollowTheStoredSignsOfAxesAndSweep)
{
  // Rotation pi/2, start 0, axes 2 and 1, origin (10, 0): X = (0, 1),
  // Y = (-1, 0).
  const struct
  {
    double primary, sweep;
    OdGePoint3d start, end;
  } cases[] = {
      {2.0, kPi / 2, {10, 2, 0}, {9, 0, 0}},
      {2.0, -kPi / 2, {10, 2, 0}, {11, 0, 0}},   // clockwise the other way
      {-2.0, kPi / 2, {10, -2, 0}, {9, 0, 0}},   // the primary axis as stored, along -X
  };
  for (const auto& c : cases)
  {
    // The sum is just a label for failures; it differs for each case, at about 3.57, 0.43 and
    // -0.43.
    SCOPED_TRACE(c.primary + c.sweep);
    OdSmartPtr<OdDgArc2d> a = arc2d(c.primary, 1, kPi / 2, OdGePoint2d(10, 0), 0, c.sweep);
    const OdGeEllipArc3d curve = a->getRecordEllipArc();
    expectPoint(curve.startPoint(), c.start);
    expectPoint(curve.endPoint(), c.end);
    expectPoint(start3(*a), c.start);
    expectPoint(end3(*a), c.end);
    EXPECT_EQ(a->getPrimaryAxis(), c.primary);
    OdGeVector3d n;
    EXPECT_TRUE(a->getNormal(n));
    // The normal stays +Z for clockwise arcs too: in 2D the direction is carried by the sign of
    // the sweep alone.
    EXPECT_EQ(n, OdGeVector3d::kZAxis);
    // The record maps angles onto its curve: pi - t for a negative sweep.
    EArc2D rec;
    ASSERT_TRUE(rec.read(*a));
    // A curve about the turned major axis -X, with Y kept, has at pi - t the point that the record
    // has at t, and its parameter grows while t falls. That lets a clockwise arc be held by a
    // curve with rising parameters.
    EXPECT_DOUBLE_EQ(rec.mapParameter(0.0), c.sweep < 0 ? kPi : 0.0);
  }
}

// Parameters are the stored angles, so on this arc they run downwards from 0 to -pi/2. The
// expected points follow from (1 + 2 cos t, 1 + sin t): (3, 1) at the start and (1, 0) at the end.
TEST_F(ArcElements, QueriesOfANegativeSweepRunClockwise)
{
  OdSmartPtr<OdDgArc2d> a = arc2d(2, 1, 0, OdGePoint2d(1, 1), 0, -kPi / 2);
  expectPoint(start3(*a), OdGePoint3d(3, 1, 0));
  expectPoint(end3(*a), OdGePoint3d(1, 0, 0));
  double end = 0;
  ASSERT_EQ(a->getEndParam(end), eOk);
  EXPECT_DOUBLE_EQ(end, -kPi / 2);
  OdGePoint2d mid;
  ASSERT_EQ(a->getPointAtParam(-kPi / 4, mid), eOk);
  expectPoint(mid, OdGePoint2d(1 + 2 * std::cos(kPi / 4), 1 - std::sin(kPi / 4)));
  // The parameter of that point comes back, and points off the arc are
  // refused.
  double p = 0;
  ASSERT_EQ(a->getParamAtPoint(mid, p), eOk);
  EXPECT_NEAR(p, -kPi / 4, 1e-9);
  // The point (1, 2) lies at angle +pi/2, on the full ellipse but outside the swept range from
  // -pi/2 to 0.
  EXPECT_EQ(a->getParamAtPoint(OdGePoint2d(1, 2), p), eInvalidInput);   // on the ellipse, not the arc
  EXPECT_EQ(a->getParamAtPoint(OdGePoint2d(5, 5), p), eInvalidInput);
  // Distances and parameters invert each other.
  double d = 0, back = 0;
  ASSERT_EQ(a->getDistAtParam(-kPi / 4, d), eOk);
  // Distance is measured along the way the arc runs, so it is positive although the parameter is
  // negative.
  EXPECT_GT(d, 0);
  ASSERT_EQ(a->getParamAtDist(d, back), eOk);
  EXPECT_NEAR(back, -kPi / 4, 1e-7);
  // A distance before the start or beyond the arc's length is refused rather than clamped; the
  // whole ellipse is less than 10 long, so 100 cannot be reached.
  EXPECT_EQ(a->getParamAtDist(-1.0, back), eInvalidInput);
  EXPECT_EQ(a->getParamAtDist(100.0, back), eInvalidInput);
  // A full circle is not closed.
  OdSmartPtr<OdDgArc3d> full = arc3d(1, 1, OdGeQuaternion(), OdGePoint3d(), 0, 2 * kPi);
  // The end points coincide after a sweep of 2 pi, yet both queries answer false, so callers
  // cannot use them to detect a full turn. The area is still that of the whole disc.
  EXPECT_FALSE(full->isClosed());
  EXPECT_FALSE(full->isPeriodic());
  double area = 0;
  ASSERT_EQ(full->getArea(area), eOk);
  EXPECT_NEAR(area, kPi, 1e-12);
}

// The arc ends at parameter 2.5, but distances are also given for parameters far beyond it, going
// on round the ellipse.
TEST_F(ArcElements, DistancesAtParametersOfAnySizeEndAtOnce)
{
  OdSmartPtr<OdDgArc3d> a = arc3d(3, 1, OdGeQuaternion(), OdGePoint3d(), 0.5, 2.0);
  double turn = 0, d = 0;
  // One whole turn past the start gives the perimeter. The next parameter is two turns and 1.0
  // past the start, so its distance must be twice the perimeter plus the stretch from 0.5 to 1.5.
  ASSERT_EQ(a->getDistAtParam(0.5 + 2 * kPi, turn), eOk);
  ASSERT_EQ(a->getDistAtParam(0.5 + 4 * kPi + 1.0, d), eOk);
  double part = 0;
  ASSERT_EQ(a->getDistAtParam(1.5, part), eOk);
  EXPECT_NEAR(d, 2 * turn + part, 1e-7);
  const auto began = std::chrono::steady_clock::now();
  // Whole turns have to be counted by arithmetic here. A loop taking off 2 pi at a time would
  // never finish, because at 1e300 the subtraction leaves the double unchanged.
  EXPECT_EQ(a->getDistAtParam(1e300, d), eOk);
  EXPECT_TRUE(std::isfinite(d));
  EXPECT_EQ(a->getDistAtParam(std::nan(""), d), eInvalidInput);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
}

// Neighbouring doubles near 1e17 are 16 apart, so adding or subtracting 2 pi rounds back to the
// same number, and so does the 0.5 below. Loops that bring an angle into range step by step would
// hang, hence the time limit around the conversion, the extents and the distance.
TEST_F(ArcElements, ArcsAtHugeAnglesConvertAndMeasureInBoundedTime)
{
  // Angles where a whole turn no longer changes the value.
  const auto began = std::chrono::steady_clock::now();
  OdSmartPtr<OdDgArc3d> a = arc3d(2, 1, rotationAboutZ(0.3), OdGePoint3d(1, 2, 3), 1e17, -1.0);
  OdDgElementPtr flat = a->convertTo2d();
  EXPECT_FALSE(flat.isNull());
  EXPECT_TRUE(a->getEllipArc().getGeomExtents().isValidExtents());
  double d = 0;
  EXPECT_EQ(a->getDistAtParam(1e17 - 0.5, d), eOk);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
}

// With a zero secondary axis the ellipse collapses to a segment. The centre lies on it, at angle
// pi/2 within the sweep, and is refused all the same, since the flat shape gives no usable angle.
TEST_F(ArcElements, ParamAtPointRefusesDegenerateArcs)
{
  OdSmartPtr<OdDgArc3d> a = arc3d(2, 0, OdGeQuaternion(), OdGePoint3d(), 0, kPi);
  double p = 0;
  EXPECT_EQ(a->getParamAtPoint(OdGePoint3d(), p), eInvalidInput);
}

// Reversal moves the start to the old end, 0 + pi/2, and negates the sweep. The angles themselves
// keep their meaning, so parameter 0.3 must give the same point before and after.
TEST_F(ArcElements, ReversalKeepsThePointsAndTurnsTheDirection)
{
  OdSmartPtr<OdDgArc2d> a = arc2d(2, 1, 0.4, OdGePoint2d(3, -1), 0, kPi / 2);
  const OdGePoint3d s = start3(*a), e = end3(*a);
  OdGePoint2d q;
  a->getPointAtParam(0.3, q);
  ASSERT_EQ(a->reverseCurve(), eOk);
  EXPECT_DOUBLE_EQ(a->getStartAngle(), kPi / 2);
  EXPECT_DOUBLE_EQ(a->getSweepAngle(), -kPi / 2);
  expectPoint(start3(*a), e);
  expectPoint(end3(*a), s);
  OdGePoint2d r;
  a->getPointAtParam(0.3, r);
  expectPoint(r, q);
}

// Evaluated as stored, this arc is at (-2, 0, 0) for angle 0 and at (0, 2, 0) for pi/2. The 3D
// element reports these two points the other way round, with a positive major radius, while the 2D
// element reports them in stored order. Code that handles both kinds must not assume the same
// direction for a negative primary axis.
TEST_F(ArcElements, A3dArcWithANegativePrimaryStartsWhereItsStartAnglePoints)
{
  OdSmartPtr<OdDgArc3d> a = arc3d(-2, 2, OdGeQuaternion(1, 0, 0, 0), OdGePoint3d(), 0, kPi / 2);
  const OdGeEllipArc3d curve = a->getEllipArc();
  EXPECT_NEAR(curve.majorRadius(), 2, 1e-12);
  OdGePoint3d s, e;
  a->getStartPoint(s);
  a->getEndPoint(e);
  expectPoint(s, OdGePoint3d(0, 2, 0));
  expectPoint(e, OdGePoint3d(-2, 0, 0));
  // The 2D record keeps its curve unreversed.
  OdSmartPtr<OdDgArc2d> b = arc2d(-2, 2, 0, OdGePoint2d(), 0, kPi / 2);
  expectPoint(start3(*b), OdGePoint3d(-2, 0, 0));
}

// Axes that differ by 1e-12 still count as equal and give a circle; 2.0 against 2.5 gives an
// ellipse. The sweeps are negative so that the end point checks also catch a curve handed out in
// the wrong direction.
TEST_F(ArcElements, KitCurvesOutAreCirclesWithinTheToleranceAndEllipsesBeyond)
{
  const struct
  {
    double secondary;
    OdGe::EntityId kind;
  } cases[] = {{2.0 + 1e-12, OdGe::kCircArc3d}, {2.5, OdGe::kEllipArc3d}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgArc3d> a = arc3d(2.0, c.secondary, rotationAboutZ(0.5), OdGePoint3d(1, 2, 3), 0.2, -1.0);
    OdGeCurve3d* curve = nullptr;
    ASSERT_EQ(a->getOdGeCurve(curve), eOk);
    // The caller owns the curve it is handed, so it goes into a smart pointer before any check can
    // leave the scope.
    std::unique_ptr<OdGeCurve3d> owned(curve);
    EXPECT_EQ(curve->type(), c.kind);
    // Either runs from the element's start to its end.
    OdGePoint3d s, e, p;
    a->getStartPoint(s);
    a->getEndPoint(e);
    ASSERT_TRUE(curve->hasStartPoint(p));
    expectPoint(p, s);
    ASSERT_TRUE(curve->hasEndPoint(p));
    expectPoint(p, e);
  }
  OdSmartPtr<OdDgArc2d> b = arc2d(2.0, 2.0, 0.3, OdGePoint2d(1, 1), 1.0, -0.5);
  OdGeCurve2d* c2 = nullptr;
  ASSERT_EQ(b->getOdGeCurve(c2), eOk);
  std::unique_ptr<OdGeCurve2d> owned2(c2);
  // This has to be an assertion that stops the test, because the cast below is valid only for a
  // circular arc.
  ASSERT_EQ(c2->type(), OdGe::kCircArc2d);
  EXPECT_NEAR(static_cast<OdGeCircArc2d*>(c2)->radius(), 2.0, 1e-12);
  OdGePoint2d s, p;
  b->getStartPoint(s);
  ASSERT_TRUE(c2->hasStartPoint(p));
  expectPoint(p, s);
}

TEST_F(ArcElements, KitCurvesInSetTheArcAndOtherKindsChangeNothing)
{
  OdSmartPtr<OdDgArc3d> a = arc3d(1, 1, OdGeQuaternion(), OdGePoint3d(), 0, 1);
  const OdDgByteArray before = a->recordBytes();
  // An unsupported curve is refused before anything is written, so the record must stay the same
  // byte for byte.
  EXPECT_EQ(a->setFromOdGeCurve(OdGeLineSeg3d(OdGePoint3d(), OdGePoint3d(1, 0, 0))), eWrongObjectType);
  EXPECT_EQ(a->recordBytes(), before);

  // The reference vector is Y, so the angles 0.5 and 2.0 count from there. Comparing end points
  // rather than angles leaves the element free to choose its own rotation.
  const OdGeCircArc3d circ(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0), 4.0, 0.5, 2.0);
  ASSERT_EQ(a->setFromOdGeCurve(circ), eOk);
  EXPECT_EQ(a->getPrimaryAxis(), 4.0);
  EXPECT_EQ(a->getSecondaryAxis(), 4.0);
  OdGePoint3d s;
  a->getStartPoint(s);
  expectPoint(s, circ.startPoint());
  a->getEndPoint(s);
  expectPoint(s, circ.endPoint());

  // The axis directions are not of unit length; the size comes from the radii 3 and 1.
  const OdGeEllipArc3d ell(OdGePoint3d(0, 0, 5), OdGeVector3d(1, 1, 0), OdGeVector3d(-1, 1, 0), 3.0, 1.0, 0.1, 1.1);
  ASSERT_EQ(a->setFromOdGeCurve(ell), eOk);
  a->getStartPoint(s);
  expectPoint(s, ell.startPoint());
  a->getEndPoint(s);
  expectPoint(s, ell.endPoint());

  OdSmartPtr<OdDgArc2d> b = arc2d(1, 1, 0, OdGePoint2d(), 0, 1);
  const OdGeCircArc2d cw(OdGePoint2d(1, 1), 2.0, 0.0, 1.0, OdGeVector2d::kXAxis, true);
  ASSERT_EQ(b->setFromOdGeCurve(cw), eOk);
  // The kit arc holds angles 0 to 1 and a clockwise flag; the element has no such flag and stores
  // the direction as a sweep of -1.
  EXPECT_DOUBLE_EQ(b->getSweepAngle(), -1.0);
}

// The 2D and 3D elements treat direction differently: a mirrored 2D arc needs a negative sweep,
// while a transformed 3D arc ends up with a sweep that is not negative, even if it began at -1.2.
// In both, start must stay start and end must stay end.
TEST_F(ArcElements, TransformsMoveThePointsAndMirrorsTurnTheSweep)
{
  // Mirroring a 2D arc: the start point is the mirrored start, the sweep
  // negative.
  OdSmartPtr<OdDgArc2d> a = arc2d(2, 1, 0.3, OdGePoint2d(1, 2), 0.2, 1.0);
  const OdGePoint3d s = start3(*a), e = end3(*a);
  // A new matrix is the identity, so changing this one entry maps x to -x.
  OdGeMatrix3d mirror;
  mirror[0][0] = -1;
  ASSERT_EQ(a->transformBy(mirror), eOk);
  expectPoint(start3(*a), OdGePoint3d(-s.x, s.y, 0));
  expectPoint(end3(*a), OdGePoint3d(-e.x, e.y, 0));
  EXPECT_LT(a->getSweepAngle(), 0.0);

  // Scaling doubles origin and axes, keeps the angles.
  OdSmartPtr<OdDgArc2d> b = arc2d(2, 1, 0.3, OdGePoint2d(1, 2), 0.2, 1.0);
  ASSERT_EQ(b->scaleBy(2.0), eOk);
  EXPECT_EQ(b->getPrimaryAxis(), 4.0);
  EXPECT_EQ(b->getSecondaryAxis(), 2.0);
  expectPoint(b->getOrigin(), OdGePoint2d(2, 4));
  EXPECT_EQ(b->getRotationAngle(), 0.3);
  EXPECT_EQ(b->getStartAngle(), 0.2);

  // A 3D arc under a rotation and translation: the same points, moved.
  const OdGeMatrix3d m = OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 2, 3).normal(), OdGePoint3d(1, 0, 0)) *
                         OdGeMatrix3d::translation(OdGeVector3d(5, 6, 7));
  for (double sweep : {1.2, -1.2})
  {
    OdSmartPtr<OdDgArc3d> c = arc3d(3, 1, rotationAboutZ(0.4), OdGePoint3d(1, 1, 1), 0.5, sweep);
    OdGePoint3d p0, p1, q0, q1;
    c->getStartPoint(p0);
    c->getEndPoint(p1);
    ASSERT_EQ(c->transformBy(m), eOk);
    c->getStartPoint(q0);
    c->getEndPoint(q1);
    expectPoint(q0, p0.transformBy(m));
    expectPoint(q1, p1.transformBy(m));
    EXPECT_GE(c->getSweepAngle(), 0.0);
  }
}

// Stroke points are appended: the point already in the array stays first, and the two centre
// points make the size 3.
TEST_F(ArcElements, StrokingAnArcWithoutPrimaryAxisGivesItsCentreTwice)
{
  OdSmartPtr<OdDgArc2d> a = arc2d(0, 1, 0, OdGePoint2d(4, 5), 0, 1);
  OdGePoint3dArray pts;
  pts.append(OdGePoint3d(9, 9, 9));
  EXPECT_TRUE(a->getStrokePoints(pts, 0.01));
  ASSERT_EQ(pts.size(), 3u);
  expectPoint(pts[1], OdGePoint3d(4, 5, 0));
  expectPoint(pts[2], OdGePoint3d(4, 5, 0));
}

TEST_F(ArcElements, DrawingGivesTheArcAndThickCircularArcsFaceUp)
{
  OdSmartPtr<OdDgArc3d> a = arc3d(2, 1, rotationAboutZ(0.3), OdGePoint3d(1, 1, 1), 0.1, 1.5);
  const OdDgByteArray before = a->recordBytes();
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(a->worldDraw(&draw));
  ASSERT_EQ(draw.count("ellipArc"), 1u);
  OdGePoint3d s;
  a->getStartPoint(s);
  expectPoint(draw.drawn()[0].ellipse.startPoint(), s);
  // Drawing only reads the element, so its bytes must be unchanged afterwards.
  EXPECT_EQ(a->recordBytes(), before);

  // A circular arc facing down, with a thickness: drawn about the upward
  // normal, starting from the arc's end.
  const OdGeQuaternion down = frameQuaternion(OdGeVector3d::kXAxis, -OdGeVector3d::kYAxis, -OdGeVector3d::kZAxis);
  // This arc runs from (2, 0, 0) to (0, -2, 0), clockwise when seen from above. About the upward
  // normal the same points run anticlockwise from (0, -2, 0) to (2, 0, 0), so the first drawn
  // point is the element's end and the third its start.
  OdSmartPtr<OdDgArc3d> c = arc3d(2, 2, down, OdGePoint3d(), 0, kPi / 2);
  c->setThickness(5.0, false);
  dgntest::RecordingDraw thick;
  c->worldDraw(&thick);
  ASSERT_EQ(thick.drawn().size(), 1u);
  ASSERT_EQ(thick.drawn()[0].kind, "arc");
  OdGePoint3d e;
  c->getEndPoint(e);
  expectPoint(thick.drawn()[0].points[0], e);
  expectPoint(thick.drawn()[0].points[2], OdGePoint3d(2, 0, 0));

  // An elliptical one is drawn as a polyline about the upward normal.
  OdSmartPtr<OdDgArc3d> d = arc3d(3, 1, down, OdGePoint3d(), 0, kPi / 2);
  d->setThickness(5.0, false);
  dgntest::RecordingDraw poly;
  poly.setDeviation(0.01);
  d->worldDraw(&poly);
  ASSERT_EQ(poly.count("polyline"), 1u);
  // More than two points show that the curve was really stroked at the set deviation and not
  // replaced by its chord.
  EXPECT_GT(poly.drawn()[0].points.size(), 2u);
  EXPECT_GT(poly.drawn()[0].normal.z, 0.0);
}

TEST_F(ArcElements, TwoDimensionalArcsBecome3dInTheXYPlaneAndBack)
{
  for (double sweep : {1.5, -1.5})
  {
  SCOPED_TRACE(sweep);
  OdSmartPtr<OdDgArc2d> a = arc2d(2, 1, 0.3, OdGePoint2d(1, 2), 0.25, sweep);
  a->setColorIndex(5);
  a->setLevelEntryId(7);
  const OdDgByteArray before = a->recordBytes();
  OdDgElementPtr made = a->convertTo3d();
  // The cast pointer is only borrowed; the smart pointer above must outlive it.
  OdDgArc3d* b = dynamic_cast<OdDgArc3d*>(made.get());
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->is3d());
  EXPECT_EQ(b->getColorIndex(), 5u);
  EXPECT_EQ(b->getLevelEntryId(), 7u);
  const OdGeQuaternion q = b->getRotation();
  EXPECT_NEAR(q.x, 0, 1e-15);
  EXPECT_NEAR(q.y, 0, 1e-15);
  // A quaternion and its negative are the same rotation, so the test takes the size of w and the
  // ratio z / w, where the sign cancels. Half of 0.3 is 0.15, and the minus follows from a 2D
  // angle a matching a 3D rotation by -a.
  EXPECT_NEAR(std::fabs(q.w), std::cos(0.15), 1e-12);
  EXPECT_NEAR(q.z / q.w, -std::tan(0.15), 1e-12);
  EXPECT_EQ(b->getStartAngle(), 0.25);
  EXPECT_EQ(b->getSweepAngle(), sweep);
  EXPECT_EQ(b->getOrigin(), OdGePoint3d(1, 2, 0));
  OdGePoint3d s;
  b->getStartPoint(s);
  expectPoint(s, start3(*a));
  EXPECT_EQ(a->recordBytes(), before);

  OdDgElementPtr back = b->convertTo2d();
  OdDgArc2d* c = dynamic_cast<OdDgArc2d*>(back.get());
  ASSERT_TRUE(c);
  // A negative sweep comes back about the turned major axis; the points
  // are the same either way.
  const double angle = c->getRotationAngle() + (sweep < 0 ? kPi : 0.0);
  // The rotation may come back one full turn lower. For the sweep -1.5, a rotation of 0.3 - pi
  // passes, because pi has been added above.
  EXPECT_TRUE(std::fabs(angle - 0.3) < 1e-9 || std::fabs(angle - 0.3 + 2 * kPi) < 1e-9) << angle;
  expectPoint(start3(*c), start3(*a));
  expectPoint(end3(*c), end3(*a));
  }
}

// Seen from above, this downward arc is (1 + 2 cos t, 1 - sin t), so a 3D angle t becomes -t in
// 2D. Start 0.5 turns into 2 pi - 0.5 and sweep 1 into -1; start 0 gives 2 pi, not 0.
TEST_F(ArcElements, ThreeDimensionalArcsProjectOntoXY)
{
  const OdGeQuaternion down = frameQuaternion(OdGeVector3d::kXAxis, -OdGeVector3d::kYAxis, -OdGeVector3d::kZAxis);
  const struct
  {
    double start, sweep, wantStart, wantSweep;
  } cases[] = {{0.5, 1.0, 2 * kPi - 0.5, -1.0}, {0.0, 1.0, 2 * kPi, -1.0}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgArc3d> a = arc3d(2, 1, down, OdGePoint3d(1, 1, 4), c.start, c.sweep);
    const OdDgByteArray before = a->recordBytes();
    OdDgElementPtr made = a->convertTo2d();
    OdDgArc2d* b = dynamic_cast<OdDgArc2d*>(made.get());
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->getRotationAngle(), 0.0, 1e-12);
    EXPECT_NEAR(b->getStartAngle(), c.wantStart, 1e-12);
    EXPECT_NEAR(b->getSweepAngle(), c.wantSweep, 1e-12);
    OdGePoint3d s, e;
    a->getStartPoint(s);
    a->getEndPoint(e);
    expectPoint(start3(*b), OdGePoint3d(s.x, s.y, 0));
    expectPoint(end3(*b), OdGePoint3d(e.x, e.y, 0));
    EXPECT_EQ(a->recordBytes(), before);
  }
}

TEST_F(ArcElements, ArcsSeenEdgeOnOrTooSmallBecomeLines)
{
  // The plane x = 0 holds the arc: from above it is a segment along Y.
  const OdGeQuaternion upright = frameQuaternion(OdGeVector3d::kYAxis, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis);
  // The half circle goes from (5, 7, 0) over (5, 5, 2) to (5, 3, 0), which from above covers y
  // from 3 to 7 at x = 5.
  OdSmartPtr<OdDgArc3d> a = arc3d(2, 2, upright, OdGePoint3d(5, 5, 0), 0, kPi);
  // The thickness is set after its linkage: a thickness linkage added
  // later would give the element its own value.
  ASSERT_EQ(a->addRawLinkage(0x56D4, std::vector<OdUInt8>(8, 0).data(), 8), eOk);
  ASSERT_EQ(a->addRawLinkage(0x1234, std::vector<OdUInt8>(4, 1).data(), 4), eOk);
  a->setThickness(3.0, false);
  a->setColorIndex(9);
  OdDgElementPtr made = a->convertTo2d();
  ASSERT_TRUE(made->isKindOf(OdDgLine2d::desc()));
  EXPECT_EQ(made->getColorIndex(), 9u);
  EXPECT_EQ(made->getThickness(), 3.0);
  // The thickness reaches the line as a value while its linkage is left behind; the unrelated
  // linkage is carried over.
  EXPECT_FALSE(made->hasLinkage(0x56D4));
  EXPECT_TRUE(made->hasLinkage(0x1234));
  // The line's own points follow the head (2 x, y pairs).
  const OdDgByteArray& r = made->recordBytes();
  double v[4];
  // Copies four doubles, bytes 108 to 139. The offset is not a multiple of eight, so the bytes are
  // copied rather than read through a double pointer.
  std::memcpy(v, r.data() + 108, sizeof v);
  // Either end of the segment may come first, so only the size of the difference is checked.
  EXPECT_NEAR(std::fabs(v[1] - v[3]), 4.0, 1e-9);   // the diameter along Y
  EXPECT_NEAR(v[0], 5.0, 1e-9);
  EXPECT_NEAR(v[2], 5.0, 1e-9);

  // This arc lies flat in XY and is not seen edge-on; its radius of 1e-6 alone makes it a line.
  OdSmartPtr<OdDgArc3d> tiny = arc3d(1e-6, 1e-6, OdGeQuaternion(), OdGePoint3d(1, 2, 3), 0, kPi);
  EXPECT_TRUE(tiny->convertTo2d()->isKindOf(OdDgLine2d::desc()));
}
