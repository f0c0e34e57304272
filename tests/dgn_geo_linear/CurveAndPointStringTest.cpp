// Curve elements along their interpolated curve (parameters 0 to 1, the
// single-point and too-short cases, NURBS curves out and in) and point
// string orientations through transforms.
#include "GeoLinearFixtures.h"
#include "../dgn_testkit/DgRecordingDraw.h"

#include <cmath>
#include <memory>

#include "OdGeMatrix3d.h"
#include "OdGeKnotVector.h"
#include "OdGeLineSeg2d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePlane.h"
#include "OdGeLineSeg3d.h"
#include "geometry/DgLinearElements.h"

using namespace geolin;

namespace
{
std::vector<OdGePoint3d> wave(int n)
{
  std::vector<OdGePoint3d> v;
  for (int i = 0; i < n; ++i)
    v.emplace_back(i, std::sin(i * 0.7), 0);
  return v;
}
} // namespace

class DgCurveElements : public Fixture
{
};

TEST_F(DgCurveElements, AnswersAlongTheInterpolatedCurve)
{
  const std::vector<OdGePoint3d> v = wave(8);
  auto c = withVertices<OdDgCurve3d>(v);
  double s = -1, e = -1;
  EXPECT_EQ(c->getStartParam(s), eOk);
  EXPECT_EQ(c->getEndParam(e), eOk);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(e, 1.0);
  OdGePoint3d p;
  EXPECT_EQ(c->getPointAtParam(0.0, p), eOk);
  EXPECT_TRUE(p.isEqualTo(v[2]));
  EXPECT_EQ(c->getPointAtParam(1.5, p), eInvalidInput);
  double param = -1;
  EXPECT_EQ(c->getParamAtPoint(v[4], param), eOk);
  EXPECT_NEAR(c->getParamAtVertex(4), param, 1e-12);
  // Distances and parameters invert each other.
  double d = 0, back = 0;
  ASSERT_EQ(c->getDistAtParam(0.6, d), eOk);
  EXPECT_GT(d, v[2].distanceTo(v[4]) * 0.5);
  ASSERT_EQ(c->getParamAtDist(d, back), eOk);
  EXPECT_NEAR(back, 0.6, 1e-9);
  EXPECT_EQ(c->getParamAtDist(1e9, back), eInvalidInput);
  OdGeVector3d t;
  EXPECT_EQ(c->getFirstDeriv(0.5, t), eOk);
  EXPECT_GT(t.length(), 0.0);
  EXPECT_EQ(c->getFirstDeriv(std::nan(""), t), eInvalidInput);
  OdGePlane plane;
  EXPECT_EQ(c->getPlane(plane), eOk);
  EXPECT_FALSE(c->isClosed());
  // A NURBS curve out, owned by the caller.
  OdGeCurve3d* out = nullptr;
  ASSERT_EQ(c->getGeCurve(out), eOk);
  std::unique_ptr<OdGeCurve3d> owned(out);
  EXPECT_EQ(out->type(), OdGe::kNurbCurve3d);
  EXPECT_TRUE(static_cast<OdGeNurbCurve3d*>(out)->evalPoint(1.0).isEqualTo(v[5]));
  auto c2 = withVertices<OdDgCurve2d>(std::vector<OdGePoint2d>{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}});
  OdGeCurve2d* out2 = nullptr;
  ASSERT_EQ(c2->getGeCurve(out2), eOk);
  std::unique_ptr<OdGeCurve2d> owned2(out2);
  EXPECT_EQ(out2->type(), OdGe::kNurbCurve2d);
  EXPECT_TRUE(out2->evalPoint(0.0).isEqualTo(OdGePoint2d(2, 0)));
}

TEST_F(DgCurveElements, GeCurvesOfSinglePointsAreLinesOfNoLengthAndTooFewVerticesGiveNone)
{
  std::vector<OdGePoint3d> same = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 2, 0),
                                   OdGePoint3d(2, 2, 0), OdGePoint3d(3, 0, 0), OdGePoint3d(4, 0, 0)};
  const struct
  {
    const char* name;
    std::vector<OdGePoint3d> vertices;
    OdResult result;
  } cases[] = {{"five", wave(5), eOk}, {"collapsed", same, eOk}, {"four", wave(4), eDegenerateGeometry}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto e3 = withVertices<OdDgCurve3d>(c.vertices);
    OdGeCurve3d* out = nullptr;
    ASSERT_EQ(e3->getGeCurve(out), c.result);
    std::unique_ptr<OdGeCurve3d> owned(out);
    std::vector<OdGePoint2d> flat;
    for (const OdGePoint3d& p : c.vertices)
      flat.emplace_back(p.x, p.y);
    auto e2 = withVertices<OdDgCurve2d>(flat);
    OdGeCurve2d* out2 = nullptr;
    ASSERT_EQ(e2->getGeCurve(out2), c.result);
    std::unique_ptr<OdGeCurve2d> owned2(out2);
    if (c.result != eOk)
    {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(out2, nullptr);
      continue;
    }
    ASSERT_EQ(out->type(), OdGe::kLineSeg3d);
    const OdGeLineSeg3d* seg = static_cast<const OdGeLineSeg3d*>(out);
    EXPECT_TRUE(seg->startPoint().isEqualTo(c.vertices[2]));
    EXPECT_TRUE(seg->endPoint().isEqualTo(c.vertices[2]));
    ASSERT_EQ(out2->type(), OdGe::kLineSeg2d);
    const OdGeLineSeg2d* seg2 = static_cast<const OdGeLineSeg2d*>(out2);
    EXPECT_TRUE(seg2->startPoint().isEqualTo(flat[2]));
    EXPECT_TRUE(seg2->endPoint().isEqualTo(flat[2]));
  }
}

TEST_F(DgCurveElements, TheTwoDimensionalCurveIsTheFlatCopyOfTheWholeDefinition)
{
  const std::vector<OdGePoint2d> v = {{0, 0}, {1, 1}, {2, 0}, {3, 1.5}, {4, 0}, {5, 2}, {6, 0}, {7, 1}};
  auto c2 = withVertices<OdDgCurve2d>(v);
  OdGeNurbCurve3d cached;
  ASSERT_TRUE(c2->getCurveGeometry(cached));
  OdGeCurve2d* out = nullptr;
  ASSERT_EQ(c2->getGeCurve(out), eOk);
  std::unique_ptr<OdGeCurve2d> owned(out);
  ASSERT_EQ(out->type(), OdGe::kNurbCurve2d);
  const OdGeNurbCurve2d& flat = static_cast<const OdGeNurbCurve2d&>(*out);
  int degree = 0, degree2 = 0;
  bool rational = false, periodic = false, rational2 = false, periodic2 = false;
  OdGeKnotVector knots, knots2;
  OdGePoint3dArray ctrl;
  OdGePoint2dArray ctrl2;
  OdGeDoubleArray weights, weights2;
  cached.getDefinitionData(degree, rational, periodic, knots, ctrl, weights);
  flat.getDefinitionData(degree2, rational2, periodic2, knots2, ctrl2, weights2);
  EXPECT_EQ(degree2, degree);
  EXPECT_EQ(rational2, rational);
  EXPECT_EQ(periodic2, periodic);
  ASSERT_EQ(knots2.length(), knots.length());
  for (int i = 0; i < knots.length(); ++i)
    EXPECT_EQ(knots2[i], knots[i]);
  ASSERT_EQ(ctrl2.size(), ctrl.size());
  for (std::size_t i = 0; i < ctrl.size(); ++i)
    EXPECT_TRUE(ctrl2[i].isEqualTo(OdGePoint2d(ctrl[i].x, ctrl[i].y)));
  EXPECT_EQ(weights2.size(), weights.size());
  for (double t : {0.0, 0.25, 0.5, 1.0})
  {
    const double p = cached.interval().lowerBound() + t * cached.interval().length();
    const OdGePoint3d a = cached.evalPoint(p);
    EXPECT_TRUE(flat.evalPoint(p).isEqualTo(OdGePoint2d(a.x, a.y)));
  }
}

TEST_F(DgCurveElements, SinglePointAndTooFewVertices)
{
  auto five = withVertices<OdDgCurve3d>(wave(5));
  OdGePoint3d p;
  EXPECT_EQ(five->getPointAtParam(0.0, p), eOk);
  EXPECT_EQ(p, wave(5)[2]);
  EXPECT_EQ(five->getPointAtParam(0.5, p), eInvalidInput);
  double d = -1;
  EXPECT_EQ(five->getDistAtParam(0.0, d), eOk);
  EXPECT_EQ(d, 0.0);
  OdGeVector3d t;
  EXPECT_EQ(five->getFirstDeriv(0.0, t), eDegenerateGeometry);
  auto four = withVertices<OdDgCurve3d>(wave(4));
  EXPECT_EQ(four->getStartParam(d), eDegenerateGeometry);
  EXPECT_EQ(four->getPointAtParam(0.0, p), eDegenerateGeometry);
  EXPECT_EQ(four->getParamAtVertex(1), 0.0);
  OdGeNurbCurve3d none;
  EXPECT_FALSE(four->getCurveGeometry(none));
  // Inner vertices that all coincide: a single point too.
  std::vector<OdGePoint3d> same = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 2, 0),
                                   OdGePoint3d(2, 2, 0), OdGePoint3d(3, 0, 0), OdGePoint3d(4, 0, 0)};
  auto collapsed = withVertices<OdDgCurve3d>(same);
  EXPECT_EQ(collapsed->getParamAtPoint(OdGePoint3d(2, 2, 0), d), eOk);
  EXPECT_EQ(collapsed->getParamAtPoint(OdGePoint3d(9, 2, 0), d), eInvalidInput);
}

TEST_F(DgCurveElements, NurbsCurvesInOnlyWhenReproduced)
{
  auto c = withVertices<OdDgCurve3d>(wave(8));
  // Another curve's own NURBS comes back in unchanged; its fit data are
  // the vertices.
  const std::vector<OdGePoint3d> other = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(2, 0, 1),
                                          OdGePoint3d(3, 2, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(5, 2, 2),
                                          OdGePoint3d(6, 0, 0)};
  OdGeNurbCurve3d withFit;
  OdGePoint3dArray fit;
  for (const OdGePoint3d& p : other)
    fit.push_back(p);
  withFit.setFitData(fit, OdGeVector3d(), OdGeVector3d(), OdGeTol(1e-10));
  // A curve without fit data, or another kind, is refused with the
  // vertices as they were.
  const OdDgByteArray before = bytesOf(*c);
  EXPECT_EQ(c->setFromGeCurve(OdGeLineSeg3d()), eWrongObjectType);
  const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  OdGePoint3dArray poles;
  for (int i = 0; i < 4; ++i)
    poles.push_back(OdGePoint3d(i, i % 3 ? 1 : 0, 0));
  OdGeNurbCurve3d bare(3, OdGeKnotVector(8, knots), poles);
  EXPECT_EQ(c->setFromGeCurve(bare), eWrongObjectType);
  // A fitted curve whose slopes differ from the element's interpolation.
  EXPECT_EQ(c->setFromGeCurve(withFit), eWrongObjectType);
  EXPECT_EQ(bytesOf(*c), before);
}

TEST_F(DgCurveElements, TheInterpolatedCurveIsKeptUntilTheVerticesChange)
{
  auto c = withVertices<OdDgCurve3d>(wave(8));
  const OdGeNurbCurve3d* first = c->getCurve();
  ASSERT_NE(first, nullptr);
  // Asked again, drawn and measured: the same kept curve, not a new one.
  dgntest::RecordingDraw draw;
  c->worldDraw(&draw);
  double d = 0;
  ASSERT_EQ(c->getDistAtParam(0.5, d), eOk);
  EXPECT_EQ(c->getCurve(), first);
  EXPECT_EQ(first->knots().startParam(), 0.0);
  EXPECT_EQ(first->knots().endParam(), 1.0);
  // Moving one interpolated vertex rebuilds it through the new point.
  c->setVertexAt(3, OdGePoint3d(3, 5, 0));
  const OdGeNurbCurve3d* moved = c->getCurve();
  ASSERT_NE(moved, nullptr);
  EXPECT_NEAR(moved->closestPointTo(OdGePoint3d(3, 5, 0)).distanceTo(OdGePoint3d(3, 5, 0)), 0.0, 1e-9);
  // Down to four vertices there is no curve any more, not the old one.
  while (c->getVerticesCount() > 4)
    c->removeLastVertex();
  EXPECT_EQ(c->getCurve(), nullptr);
  OdGeNurbCurve3d copy;
  EXPECT_FALSE(c->getCurveGeometry(copy));
  OdGePoint3dArray pts;
  EXPECT_FALSE(c->getStrokePoints(pts, false, 0.0));
  EXPECT_TRUE(pts.isEmpty());
  EXPECT_TRUE(c->getInteriorPoints().isEmpty());
}

TEST_F(DgCurveElements, CurveRecordCases)
{
  // Six points on the x axis: both tangents (1, 0, 0), the curve the
  // straight segment from (2, 0) to (3, 0).
  auto line = withVertices<OdDgCurve2d>(std::vector<OdGePoint2d>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
  const OdGeNurbCurve3d* seg = line->getCurve();
  ASSERT_NE(seg, nullptr);
  for (double t : {0.0, 0.25, 0.5, 1.0})
    EXPECT_TRUE(seg->evalPoint(t).isEqualTo(OdGePoint3d(2 + t, 0, 0))) << t;
  OdGeVector2d slope;
  ASSERT_EQ(line->getFirstDeriv(0.0, slope), eOk);
  EXPECT_TRUE(slope.isEqualTo(OdGeVector2d(1, 0)));
  const OdGePoint2dArray inner = line->getInteriorPoints();
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(inner[0], OdGePoint2d(2, 0));
  EXPECT_EQ(inner[1], OdGePoint2d(3, 0));
  // Equal chord slopes on both sides of a point weigh nothing: its tangent
  // is the mean of the two slopes after it, here the direction (0.6, 0.8)
  // of the straight run from vertex 2 on.
  auto bend = withVertices<OdDgCurve3d>(std::vector<OdGePoint3d>{
      {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.6, 0.8, 0}, {3.2, 1.6, 0}, {3.8, 2.4, 0}});
  OdGeVector3d t;
  ASSERT_EQ(bend->getFirstDeriv(0.0, t), eOk);
  EXPECT_TRUE(t.isEqualTo(OdGeVector3d(0.6, 0.8, 0))) << t.x << " " << t.y;
  // Five vertices: no curve, the third vertex twice to draw; the points
  // are added to what the array holds.
  auto five = withVertices<OdDgCurve3d>(wave(5));
  EXPECT_EQ(five->getCurve(), nullptr);
  OdGePoint3dArray pts;
  pts.push_back(OdGePoint3d(9, 9, 9));
  ASSERT_TRUE(five->getStrokePoints(pts, false, 0.0));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[1], wave(5)[2]);
  EXPECT_EQ(pts[2], wave(5)[2]);
  // Seven vertices whose three interpolated points coincide: the single
  // point, drawn as vertex 4 twice.
  const std::vector<OdGePoint3d> same = {{0, 0, 0}, {1, 0, 0}, {2, 2, 0}, {2, 2, 0}, {2, 2, 0}, {3, 0, 0}, {4, 0, 0}};
  auto single = withVertices<OdDgCurve3d>(same);
  EXPECT_EQ(single->getCurve(), nullptr);
  EXPECT_TRUE(single->isSinglePoint());
  pts.clear();
  ASSERT_TRUE(single->getStrokePoints(pts, true, 0.1));
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0], same[4]);
  EXPECT_EQ(pts[1], same[4]);
  dgntest::RecordingDraw draw;
  single->worldDraw(&draw);
  EXPECT_EQ(draw.count("polyline"), 1u);
  EXPECT_EQ(draw.count("nurbs"), 0u);
}

TEST_F(DgCurveElements, StrokePointsSampleTheKeptCurve)
{
  auto c3 = withVertices<OdDgCurve3d>(wave(12));
  // A 3D tolerance of 0 samples within a millionth of the knot range.
  OdGePoint3dArray zero, micro, coarse;
  ASSERT_TRUE(c3->getStrokePoints(zero, false, 0.0));
  ASSERT_TRUE(c3->getStrokePoints(micro, false, 1e-6));
  ASSERT_TRUE(c3->getStrokePoints(coarse, false, 0.05));
  ASSERT_EQ(zero.size(), micro.size());
  for (std::size_t i = 0; i < zero.size(); ++i)
    EXPECT_EQ(zero[i], micro[i]);
  EXPECT_GT(micro.size(), coarse.size());
  EXPECT_TRUE(coarse.first().isEqualTo(wave(12)[2]));
  EXPECT_TRUE(coarse.last().isEqualTo(wave(12)[9]));
  const OdGeNurbCurve3d* curve = c3->getCurve();
  for (const OdGePoint3d& p : coarse)
    EXPECT_LT(curve->closestPointTo(p).distanceTo(p), 1e-9);
}

TEST_F(DgCurveElements, ThePlaneToleranceGrowsWithTheCurve)
{
  // Out of the plane by a millionth of the curve's size: planar.
  std::vector<OdGePoint3d> v;
  for (int i = 0; i < 8; ++i)
    v.emplace_back(10.0 * i, 10.0 * std::sin(i * 0.7), (i % 2) * 1e-5);
  auto nearFlat = withVertices<OdDgCurve3d>(v);
  OdGePlane plane;
  EXPECT_EQ(nearFlat->getPlane(plane), eOk);
  // A twisted one is not.
  for (int i = 0; i < 8; ++i)
    v[i].z = (i % 3) * 20.0;
  auto twisted = withVertices<OdDgCurve3d>(v);
  EXPECT_EQ(twisted->getPlane(plane), eNotApplicable);
}

TEST_F(DgCurveElements, PointStringOrientationsFollowTransforms)
{
  auto ps = make<OdDgPointString2d>();
  const double a = M_PI / 6;
  OdGeMatrix2d o;
  o(0, 0) = std::cos(a);
  o(0, 1) = -std::sin(a);
  o(1, 0) = std::sin(a);
  o(1, 1) = std::cos(a);
  ps->addVertexWithOrientation(OdGePoint2d(1, 0), o);
  ASSERT_EQ(ps->transformBy(OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis)), eOk);
  // 30 degrees turned by 90 is 120.
  EXPECT_NEAR(ps->getOrientationAt(0)(0, 0), std::cos(a + M_PI / 2), 1e-12);
  EXPECT_NEAR(ps->getOrientationAt(0)(1, 0), std::sin(a + M_PI / 2), 1e-12);
  EXPECT_TRUE(ps->getVertexAt(0).isEqualTo(OdGePoint2d(0, 1)));
  // A uniform scale or a move keeps the turn.
  ps->transformBy(OdGeMatrix3d::scaling(3.0));
  ps->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 5, 5)));
  EXPECT_NEAR(ps->getOrientationAt(0)(1, 0), std::sin(a + M_PI / 2), 1e-12);

  auto ps3 = make<OdDgPointString3d>();
  ps3->addVertexWithOrientation(OdGePoint3d(1, 2, 3), OdGeQuaternion());
  ASSERT_EQ(ps3->transformBy(OdGeMatrix3d::kIdentity), eOk);
  const OdGeQuaternion q = ps3->getOrientationAt(0);
  EXPECT_NEAR(q.w, 1.0, 1e-12);
  EXPECT_NEAR(q.x, 0.0, 1e-12);
  ps3->transformBy(OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis));
  const OdGeQuaternion r = ps3->getOrientationAt(0);
  // A quarter turn about z: w and z both the square root of a half.
  EXPECT_NEAR(std::fabs(r.w), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(std::fabs(r.z), std::sqrt(0.5), 1e-12);
  // A matrix that collapses the axes keeps the orientation.
  ps3->transformBy(OdGeMatrix3d::scaling(0.0));
  EXPECT_NEAR(std::fabs(ps3->getOrientationAt(0).z), std::sqrt(0.5), 1e-12);
}

// A vertex added without an orientation gets the default one, in either
// form, and the default is the identity turn.
TEST_F(DgCurveElements, PointStringsAddTheDefaultOrientation)
{
  auto ps = make<OdDgPointString2d>();
  OdGeMatrix2d turned;
  turned(0, 1) = -1.0;
  turned(1, 0) = 1.0;
  turned(0, 0) = turned(1, 1) = 0.0;
  ASSERT_EQ(ps->addVertexWithOrientation(OdGePoint2d(1, 0), turned), eOk);
  ASSERT_EQ(ps->addVertex(OdGePoint2d(2, 0)), eOk);
  EXPECT_EQ(ps->getDefaultOrientation(), OdGeMatrix2d());
  EXPECT_EQ(ps->getOrientationAt(1), ps->getDefaultOrientation());
  EXPECT_NE(ps->getOrientationAt(0), ps->getDefaultOrientation());

  auto ps3 = make<OdDgPointString3d>();
  ASSERT_EQ(ps3->addVertexWithOrientation(OdGePoint3d(1, 0, 0), OdGeQuaternion(0, 0, 0, 1)), eOk);
  ASSERT_EQ(ps3->addVertex(OdGePoint3d(2, 0, 0)), eOk);
  const OdGeQuaternion d = ps3->getDefaultOrientation();
  EXPECT_EQ(d.w, 1.0);
  EXPECT_EQ(d.x, 0.0);
  EXPECT_EQ(d.y, 0.0);
  EXPECT_EQ(d.z, 0.0);
  const OdGeQuaternion added = ps3->getOrientationAt(1);
  EXPECT_EQ(added.w, d.w);
  EXPECT_EQ(added.z, d.z);
  EXPECT_EQ(ps3->getOrientationAt(0).z, 1.0);
}
