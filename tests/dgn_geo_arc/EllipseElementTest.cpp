// Ellipse elements on hand-made ellipses: their curve, the queries over
// 0 to 2 pi (with parameters and distances of any size), reversal, kit
// curves, drawing with fills and thickness, transforms and conversion
// between 2D and 3D.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "ArcFixtures.h"
#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeCircArc3d.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"

using namespace geoarc;

namespace
{
// Builds ellipses through the shared fixture helpers and holds each result against hand-worked
// values or against the geometry library's curve for the same ellipse. The cases rest on one
// parameterization: parameter 0 is the tip of the primary axis and pi/2 the tip of the secondary
// axis, in 2D and 3D alike. Several cases copy the record bytes first and compare them afterwards,
// which shows that drawing, converting and refused input leave the element as it was. The module
// scope is a fixture member, so it opens before a test body creates its first element and closes
// after the body's smart pointers have let go.
class EllipseElements : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// NaN compares false with everything, so a plain range check lets it through; the queries below
// must refuse it explicitly.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST_F(EllipseElements, CurvesKeepThePrimaryAxisAlongXEvenWhenItIsTheShorter)
{
  const struct
  {
    double primary, secondary;
  } cases[] = {{2, 1}, {1, 2}};
  for (const auto& c : cases)
  {
    // With primary 1 and secondary 2 the curve's "major" radius is the smaller one. Swapping the
    // axes to put the longer first would move parameter 0 by a quarter turn, and points asked for
    // by parameter would no longer match.
    OdSmartPtr<OdDgEllipse2d> e = ellipse2d(c.primary, c.secondary, 0, OdGePoint2d(1, 2));
    const OdGeEllipArc3d curve = e->getRecordEllipArc();
    expectPoint(curve.center(), OdGePoint3d(1, 2, 0));
    EXPECT_EQ(curve.majorRadius(), c.primary);
    EXPECT_EQ(curve.minorRadius(), c.secondary);
    EXPECT_EQ(curve.majorAxis(), OdGeVector3d::kXAxis);
    EXPECT_EQ(curve.startAng(), 0.0);
    EXPECT_EQ(curve.endAng(), 2 * kPi);
  }
}

TEST_F(EllipseElements, QueriesOfARotatedEllipse)
{
  // Turned by 90 degrees the primary direction is (0, 1) and the secondary (-1, 0). Parameter 0 is
  // therefore 2 * (0, 1) = (0, 2), and pi/2 is 1 * (-1, 0) = (-1, 0).
  OdSmartPtr<OdDgEllipse2d> e = ellipse2d(2, 1, kPi / 2, OdGePoint2d(0, 0));
  EXPECT_TRUE(e->isClosed());
  EXPECT_TRUE(e->isPeriodic());
  OdGePoint2d p;
  ASSERT_EQ(e->getStartPoint(p), eOk);
  expectPoint(p, OdGePoint2d(0, 2));
  ASSERT_EQ(e->getEndPoint(p), eOk);
  expectPoint(p, OdGePoint2d(0, 2));
  ASSERT_EQ(e->getPointAtParam(kPi / 2, p), eOk);
  expectPoint(p, OdGePoint2d(-1, 0));
  double area = 0;
  ASSERT_EQ(e->getArea(area), eOk);
  // pi times the two semi-axes: pi * 2 * 1.
  EXPECT_NEAR(area, 2 * kPi, 1e-12);
  // Parameters outside 0..2 pi wrap.
  const struct
  {
    // Each pair names the same point: -pi/2 + 2 pi = 3 pi/2, and 5 pi - 4 pi = pi. For 1e300 the
    // expected value comes from fmod, whose remainder is exact even at that size.
    double param, same;
  } wraps[] = {{-kPi / 2, 3 * kPi / 2}, {5 * kPi, kPi}, {1e300, std::fmod(1e300, 2 * kPi)}};
  for (const auto& w : wraps)
  {
    OdGePoint2d a, b;
    ASSERT_EQ(e->getPointAtParam(w.param, a), eOk);
    ASSERT_EQ(e->getPointAtParam(w.same, b), eOk);
    expectPoint(a, b, 1e-6);
  }
  // NaN and infinity have no remainder within a turn, so they are errors instead of being wrapped.
  EXPECT_EQ(e->getPointAtParam(kNaN, p), eInvalidInput);
  OdGeVector2d d;
  EXPECT_EQ(e->getFirstDeriv(std::numeric_limits<double>::infinity(), d), eInvalidInput);
  ASSERT_EQ(e->getFirstDeriv(0.0, d), eOk);
  EXPECT_NEAR(d.x, -1.0, 1e-12);   // minor direction (-1, 0) times 1
}

// Distance runs from the start point along the curve. It grows past one perimeter for parameters
// beyond a turn, while the inverse query folds a distance back into a single turn.
TEST_F(EllipseElements, DistancesCountWholeTurnsAndEndOnAnyInput)
{
  // On a unit circle arc length equals the parameter's size, so the expected values can be read
  // off: 2 pi + 0.5 is one turn plus 0.5, and -pi/2 gives a positive pi/2.
  OdSmartPtr<OdDgEllipse3d> circle = ellipse3d(1, 1, OdGeQuaternion(), OdGePoint3d(1, 1, 1));
  const struct
  {
    double param, dist;
  } cases[] = {{2 * kPi + 0.5, 2 * kPi + 0.5}, {-kPi / 2, kPi / 2}, {0.25, 0.25}};
  for (const auto& c : cases)
  {
    double d = 0;
    ASSERT_EQ(circle->getDistAtParam(c.param, d), eOk);
    EXPECT_NEAR(d, c.dist, 1e-9);
  }
  // A parameter far beyond the range answers at once instead of counting
  // turn by turn; a NaN is refused.
  const auto began = std::chrono::steady_clock::now();
  double d = 0;
  // Near 1e300 neighbouring doubles lie far more than 2 pi apart, so adding a turn leaves the
  // value unchanged and a loop doing so would not end. The number of turns has to come from a
  // division.
  EXPECT_EQ(circle->getDistAtParam(-1e300, d), eOk);
  EXPECT_TRUE(std::isfinite(d));
  EXPECT_EQ(circle->getDistAtParam(kNaN, d), eInvalidInput);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));

  OdSmartPtr<OdDgEllipse2d> e = ellipse2d(3, 1, 0.2, OdGePoint2d(0, 0));
  // The -7 marks p as untouched: after the refused negative distance below it must still be there,
  // so a failed query does not write its output.
  double full = 0, p = -7, q = 0;
  ASSERT_EQ(e->getDistAtParam(2 * kPi, full), eOk);
  // The perimeter agrees with the geometry library's adaptive length.
  EXPECT_NEAR(full, e->getRecordEllipArc().length(0.0, 2 * kPi), 1e-9);
  double quarter = 0;
  ASSERT_EQ(e->getDistAtParam(1.0, quarter), eOk);
  // The length up to parameter 1.0, a partial turn, which checks the integration apart from the
  // whole perimeter.
  EXPECT_NEAR(quarter, e->getRecordEllipArc().length(0.0, 1.0), 1e-9);
  EXPECT_EQ(e->getParamAtDist(-1.0, p), eInvalidInput);
  EXPECT_EQ(p, -7);
  ASSERT_EQ(e->getParamAtDist(3 * full, p), eOk);
  ASSERT_EQ(e->getParamAtDist(full, q), eOk);
  // Three perimeters end where one does. Comparing the two answers with each other leaves open
  // whether that end reads as 0 or as 2 pi.
  EXPECT_NEAR(p, q, 1e-9);
  ASSERT_EQ(e->getParamAtDist(0.3 * full, p), eOk);
  ASSERT_EQ(e->getDistAtParam(p, d), eOk);
  // On a 3 by 1 ellipse the parameter is not proportional to distance, so 0.3 of the perimeter is
  // not 0.3 of 2 pi. The check goes there and back instead of naming a parameter.
  EXPECT_NEAR(d, 0.3 * full, 1e-7);
  EXPECT_EQ(e->getParamAtDist(1e308, p), eOk);
  EXPECT_EQ(e->getParamAtDist(kNaN, p), eInvalidInput);
  // A vanished ellipse has no length to walk.
  OdSmartPtr<OdDgEllipse2d> none = ellipse2d(0, 0, 0, OdGePoint2d(0, 0));
  // The perimeter is 0 here, so a distance cannot be folded into one turn by dividing by it; the
  // query has to stop before that.
  EXPECT_EQ(none->getParamAtDist(1.0, p), eInvalidInput);
}

// After reversal parameter t gives the point that 2 pi - t gave before. Hence 3 pi/2 is sampled
// first and compared with pi/2 afterwards, while the start point stays put.
TEST_F(EllipseElements, ReversalKeepsTheStartAndRunsTheOtherWay)
{
  OdSmartPtr<OdDgEllipse2d> e = ellipse2d(2, 1, 0.4, OdGePoint2d(1, 1));
  OdGePoint2d s0, s1, before, after;
  e->getStartPoint(s0);
  e->getPointAtParam(3 * kPi / 2, before);
  ASSERT_EQ(e->reverseCurve(), eOk);
  e->getStartPoint(s1);
  expectPoint(s1, s0);
  e->getPointAtParam(kPi / 2, after);
  expectPoint(after, before);

  OdSmartPtr<OdDgEllipse3d> f = ellipse3d(2, 1, rotationAboutZ(0.7), OdGePoint3d(1, 2, 3));
  OdGePoint3d t0, t1, b3, a3;
  f->getStartPoint(t0);
  f->getPointAtParam(3 * kPi / 2, b3);
  ASSERT_EQ(f->reverseCurve(), eOk);
  f->getStartPoint(t1);
  expectPoint(t1, t0);
  f->getPointAtParam(kPi / 2, a3);
  expectPoint(a3, b3);
}

TEST_F(EllipseElements, KitCurvesOutAndIn)
{
  OdGeCurve2d* c = nullptr;
  // Axes of 2 and 2 + 1e-11 count as equal within tolerance, so the curve comes out as a circular
  // arc; 2 and 1 below stay an ellipse.
  ASSERT_EQ(ellipse2d(2, 2 + 1e-11, 0.3, OdGePoint2d(1, 1))->getOdGeCurve(c), eOk);
  // The caller owns the curve handed out. The raw pointer c is reused by the next call, so c1 must
  // take the first curve before that.
  std::unique_ptr<OdGeCurve2d> c1(c);
  EXPECT_EQ(c->type(), OdGe::kCircArc2d);
  ASSERT_EQ(ellipse2d(2, 1, 0.3, OdGePoint2d(1, 1))->getOdGeCurve(c), eOk);
  std::unique_ptr<OdGeCurve2d> c2(c);
  EXPECT_EQ(c->type(), OdGe::kEllipArc2d);

  OdSmartPtr<OdDgEllipse2d> e = ellipse2d(1, 1, 0, OdGePoint2d(0, 0));
  const OdDgByteArray before = e->recordBytes();
  // An arc from 0 to 1 radian does not close and an ellipse element has no field for a sweep. It
  // is refused before anything is written, as the unchanged bytes show.
  EXPECT_EQ(e->setFromOdGeCurve(OdGeCircArc2d(OdGePoint2d(5, 5), 3.0, 0.0, 1.0)), eWrongObjectType);
  EXPECT_EQ(e->recordBytes(), before);
  ASSERT_EQ(e->setFromOdGeCurve(OdGeCircArc2d(OdGePoint2d(5, 5), 3.0)), eOk);
  EXPECT_EQ(e->getPrimaryAxis(), 3.0);
  EXPECT_EQ(e->getSecondaryAxis(), 3.0);
  expectPoint(e->getOrigin(), OdGePoint2d(5, 5));

  OdSmartPtr<OdDgEllipse3d> f = ellipse3d(1, 1, OdGeQuaternion(), OdGePoint3d());
  // This plane is not parallel to XY, so the rotation has to carry both axis directions. Matching
  // points at three parameters also pins the radii and the place where parameter 0 lies.
  const OdGeEllipArc3d tilted(OdGePoint3d(1, 2, 3), OdGeVector3d(1, 0, 1), OdGeVector3d(0, 1, 0), 4, 2);
  ASSERT_EQ(f->setFromOdGeCurve(tilted), eOk);
  for (double t : {0.0, 1.0, 2.5})
  {
    OdGePoint3d p;
    f->getPointAtParam(t, p);
    expectPoint(p, tilted.evalPoint(t));
  }
  OdGeCurve3d* out = nullptr;
  ASSERT_EQ(ellipse3d(2, 2, rotationAboutZ(1), OdGePoint3d())->getOdGeCurve(out), eOk);
  std::unique_ptr<OdGeCurve3d> o(out);
  EXPECT_EQ(out->type(), OdGe::kCircArc3d);
}

TEST_F(EllipseElements, TransformsAndScalingKeepTheShape)
{
  OdSmartPtr<OdDgEllipse2d> e = ellipse2d(2, 1, kPi / 6, OdGePoint2d(1, 2));
  // Scaling about the origin moves the centre too: (1, 2) becomes (2, 4), the axes go from 2 and 1
  // to 4 and 2, and the angle stays pi/6.
  ASSERT_EQ(e->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_NEAR(e->getRotationAngle(), kPi / 6, 1e-12);
  EXPECT_NEAR(e->getPrimaryAxis(), 4, 1e-12);
  EXPECT_NEAR(e->getSecondaryAxis(), 2, 1e-12);
  expectPoint(e->getOrigin(), OdGePoint2d(2, 4));

  OdSmartPtr<OdDgEllipse3d> f = ellipse3d(2, 1, rotationAboutZ(0.3), OdGePoint3d(1, 2, 3));
  ASSERT_EQ(f->scaleBy(2.0), eOk);
  // Doubling is exact in binary floating point, so these values are compared without a tolerance.
  EXPECT_EQ(f->getPrimaryAxis(), 4.0);
  EXPECT_EQ(f->getOrigin(), OdGePoint3d(2, 4, 6));
  EXPECT_EQ(f->getRotation(), rotationAboutZ(0.3));

  // The right-hand factor acts first: points are moved by (3, 0, -1) and then turned about the
  // slanted axis.
  const OdGeMatrix3d m = OdGeMatrix3d::rotation(0.9, OdGeVector3d(1, -1, 2).normal()) *
                         OdGeMatrix3d::translation(OdGeVector3d(3, 0, -1));
  OdSmartPtr<OdDgEllipse3d> g = ellipse3d(3, 1, rotationAboutZ(0.3), OdGePoint3d(1, 2, 3));
  std::vector<OdGePoint3d> pts;
  for (double t : {0.0, 1.0, 2.0, 4.0})
  {
    OdGePoint3d p;
    g->getPointAtParam(t, p);
    // Samples are taken before the element changes and moved by the same matrix, giving the places
    // its curve must pass through afterwards.
    pts.push_back(p.transformBy(m));
  }
  ASSERT_EQ(g->transformBy(m), eOk);
  // Distance to the curve is measured, not points at equal parameters, so the transform may choose
  // another start as long as shape and place are right.
  const OdGeEllipArc3d moved = g->getEllipArc();
  for (const OdGePoint3d& p : pts)
    EXPECT_NEAR(moved.distanceTo(p), 0.0, 1e-9);
}

TEST_F(EllipseElements, DrawingChoosesArcPolygonCircleOrPolyline)
{
  // Standard display: the arc; hide: a filled polygon; extents: the arc
  // again whatever the fill.
  const struct
  {
    OdGiRegenType regen;
    const char* kind;
  } cases[] = {{kOdGiStandardDisplay, "ellipArc"}, {kOdGiHideOrShadeCommand, "polygon"}, {kOdGiForExtents, "ellipArc"}};
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgEllipse2d> e = ellipse2d(2, 1, 0.2, OdGePoint2d(1, 1));
    const OdDgByteArray before = e->recordBytes();
    dgntest::RecordingDraw draw(c.regen);
    draw.setDeviation(0.01);
    EXPECT_TRUE(e->worldDraw(&draw));
    ASSERT_EQ(draw.drawn().size(), 1u);
    EXPECT_EQ(draw.drawn()[0].kind, c.kind);
    // Drawing works from the fields without writing them back, whichever kind of primitive is
    // chosen.
    EXPECT_EQ(e->recordBytes(), before);
  }
  // 3D with a thickness: a circle for equal axes, an upward polyline else.
  const OdGeQuaternion down = frameQuaternion(OdGeVector3d::kXAxis, -OdGeVector3d::kYAxis, -OdGeVector3d::kZAxis);
  OdSmartPtr<OdDgEllipse3d> round = ellipse3d(2, 2, down, OdGePoint3d());
  round->setThickness(5.0, false);
  dgntest::RecordingDraw d1;
  round->worldDraw(&d1);
  ASSERT_EQ(d1.drawn().size(), 1u);
  EXPECT_EQ(d1.drawn()[0].kind, "circle");
  OdSmartPtr<OdDgEllipse3d> oval = ellipse3d(3, 2, down, OdGePoint3d());
  oval->setThickness(5.0, false);
  dgntest::RecordingDraw d2;
  d2.setDeviation(0.01);
  oval->worldDraw(&d2);
  ASSERT_EQ(d2.count("polyline"), 1u);
  // The element's own normal points down, yet the polyline must be given one that does not.
  EXPECT_GE(d2.drawn()[0].normal.z, 0.0);
  EXPECT_EQ(round->subSetAttributes(nullptr) & 0x40u, 0x40u);
}

TEST_F(EllipseElements, StrokesAreNoFinerThanTheirRadiusCanShow)
{
  // A deviation a billionth of the radius or less strokes as one of a
  // hundred millionth (a few ten thousand points, not the sampler's cap);
  // coarser deviations, and none at all, stroke as they always did.
  const struct
  {
    // The limit is relative to the primary axis. For 2 a billionth is 2e-9, the third case
    // exactly, and the deviation used instead is 2 * 1e-8 = 2e-8. For 2e9 a deviation of 1e-3 is
    // just as extreme and becomes 20. Zero means no deviation given and is passed on as it is.
    double primary, deviation;
    bool floored;
  } cases[] = {{2, 1e-20, true}, {2e9, 1e-3, true}, {2, 2e-9, true}, {2, 1e-6, false}, {2, 0.01, false}, {2, 0.0, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.deviation);
    OdSmartPtr<OdDgEllipse2d> e = ellipse2d(c.primary, c.primary / 2, 0.3, OdGePoint2d(1, 1));
    OdGePoint3dArray stroked, plain;
    ASSERT_TRUE(e->getStrokePoints(stroked, c.deviation));
    e->getRecordEllipArc().appendSamplePoints(0.0, 2 * kPi, c.floored ? c.primary * 1e-8 : c.deviation, plain);
    EXPECT_EQ(stroked.size(), plain.size());
    // For a circle, a sag of 1e-8 of the radius means chords of about sqrt(8e-8) = 2.83e-4
    // radians, or some 22,200 per turn, which fits under this bound.
    EXPECT_LE(stroked.size(), 25000u);
    // The hidden-line polygon is stroked the same way.
    dgntest::RecordingDraw draw(kOdGiHideOrShadeCommand);
    draw.setDeviation(c.deviation);
    e->worldDraw(&draw);
    ASSERT_EQ(draw.count("polygon"), 1u);
    EXPECT_LE(draw.drawn()[0].points.size(), 25000u);
  }
}

TEST_F(EllipseElements, ConversionTo3dCarriesTheRotationAsAQuaternion)
{
  OdSmartPtr<OdDgEllipse2d> e = ellipse2d(2, 1, kPi / 6, OdGePoint2d(1, 2));
  e->setColorIndex(3);
  const OdDgByteArray before = e->recordBytes();
  OdDgElementPtr made = e->convertTo3d();
  OdDgEllipse3d* f = dynamic_cast<OdDgEllipse3d*>(made.get());
  // The pointer f is borrowed from the smart pointer above it, which has to stay alive while f is
  // used.
  ASSERT_TRUE(f);
  EXPECT_EQ(f->getColorIndex(), 3u);
  EXPECT_EQ(f->getOrigin(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(f->getPrimaryAxis(), 2.0);
  const OdGeEllipArc3d c = f->getEllipArc();
  EXPECT_TRUE(c.majorAxis().isEqualTo(OdGeVector3d(std::cos(kPi / 6), std::sin(kPi / 6), 0)));
  const OdGeQuaternion q = f->getRotation();
  // The stored quaternion turns the opposite way to the curve: the major axis stands at +pi/6, yet
  // z/w is minus the tangent of half that angle. Taking the ratio makes q and -q, which mean the
  // same rotation, compare alike.
  EXPECT_NEAR(q.z / q.w, -std::tan(kPi / 12), 1e-12);
  EXPECT_EQ(e->recordBytes(), before);
}

TEST_F(EllipseElements, ConversionTo2dProjectsOrFallsBackToALine)
{
  // A circle of radius 2 tilted 60 degrees about X: an ellipse 2 by 1.
  const double t = kPi / 3;
  OdSmartPtr<OdDgEllipse3d> tilted =
      ellipse3d(2, 2, frameQuaternion(OdGeVector3d::kXAxis, OdGeVector3d(0, std::cos(t), std::sin(t)),
                                      OdGeVector3d(0, -std::sin(t), std::cos(t))),
                OdGePoint3d(1, 1, 1));
  const OdDgByteArray before = tilted->recordBytes();
  OdDgElementPtr made = tilted->convertTo2d();
  OdDgEllipse2d* e = dynamic_cast<OdDgEllipse2d*>(made.get());
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->getPrimaryAxis(), 2.0, 1e-9);
  EXPECT_NEAR(e->getSecondaryAxis(), 1.0, 1e-9);
  // An ellipse looks the same after half a turn, so the angle is compared modulo pi.
  EXPECT_NEAR(std::remainder(e->getRotationAngle(), kPi), 0.0, 1e-9);
  EXPECT_EQ(tilted->recordBytes(), before);

  // Major axis at +90 degrees in the XY plane: the angle reads -3 pi / 2.
  OdSmartPtr<OdDgEllipse3d> up = ellipse3d(3, 1, rotationAboutZ(-kPi / 2), OdGePoint3d());
  OdDgElementPtr upMade = up->convertTo2d();
  ASSERT_TRUE(dynamic_cast<OdDgEllipse2d*>(upMade.get()));
  // The same direction as pi/2, one turn lower. The literal value is checked, so bringing the
  // angle into another range would fail here.
  EXPECT_NEAR(static_cast<OdDgEllipse2d*>(upMade.get())->getRotationAngle(), -3 * kPi / 2, 1e-9);

  // A circle in a vertical plane: a line across its diameter.
  OdSmartPtr<OdDgEllipse3d> wall =
      ellipse3d(2, 2, frameQuaternion(OdGeVector3d::kXAxis, OdGeVector3d::kZAxis, -OdGeVector3d::kYAxis),
                OdGePoint3d(5, 5, 0));
  OdDgElementPtr line = wall->convertTo2d();
  ASSERT_TRUE(line->isKindOf(OdDgLine2d::desc()));
  double v[4];
  // The line's coordinates start at byte 108 as start x, start y, end x, end y. They are copied
  // out because a byte array promises no alignment for doubles.
  std::memcpy(v, line->recordBytes().data() + 108, sizeof v);
  // The diameter runs along X through the centre (5, 5): 5 - 2 = 3 to 5 + 2 = 7, with y unchanged.
  EXPECT_NEAR(v[0], 3.0, 1e-9);
  EXPECT_NEAR(v[2], 7.0, 1e-9);
  EXPECT_NEAR(v[1], 5.0, 1e-9);
  EXPECT_NEAR(v[3], 5.0, 1e-9);

  // One that projects to a point: a zero-length line at the origin.
  OdSmartPtr<OdDgEllipse3d> dot = ellipse3d(1e-12, 1e-12, OdGeQuaternion(), OdGePoint3d(4, 6, 8));
  // The temporary element lives until the end of this statement, so its bytes are still valid
  // while they are copied.
  std::memcpy(v, dot->convertTo2d()->recordBytes().data() + 108, sizeof v);
  EXPECT_EQ(v[0], 4.0);
  EXPECT_EQ(v[1], 6.0);
  EXPECT_EQ(v[2], 4.0);
  EXPECT_EQ(v[3], 6.0);
}

TEST_F(EllipseElements, RecordsTooShortForTheirFieldsAnswerWithoutReading)
{
  // A type 15 record that stops after its display block: nothing to read,
  // nothing to draw, setters refused.
  OdSmartPtr<OdDgEllipse2d> e = OdDgEllipse2d::createObject();
  OdDgByteArray bytes;
  e->writeRecord(bytes);
  // Cuts the record just where the ellipse's own fields would begin.
  bytes.resize(108);
  for (int i = 0; i < 4; ++i)
    bytes[8 + i] = bytes[12 + i] = static_cast<OdUInt8>(((108 - 4) / 2) >> (8 * i));
  OdDgRecordKey key;
  // Both length words now say (108 - 4) / 2 = 52, so the shortened record agrees with itself. The
  // key is parsed from these patched bytes and must match what readRecord receives.
  key.read(bytes.data(), bytes.size(), 0);
  e->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  // Opened for writing, so that the setter's refusal below comes from the absent fields and not
  // from the open mode.
  e->setOpenMode(kDgForWrite);
  EXPECT_FALSE(e->hasFields());
  EXPECT_EQ(e->setPrimaryAxis(2.0), eInvalidInput);
  dgntest::RecordingDraw draw;
  // Having nothing to draw still counts as drawn: true is returned and no primitive is recorded.
  EXPECT_TRUE(e->worldDraw(&draw));
  EXPECT_TRUE(draw.drawn().empty());
  OdDgByteArray written;
  e->writeRecord(written);
  // Writing does not pad the record out to full size; the short form comes back byte for byte.
  EXPECT_EQ(written, bytes);
}
