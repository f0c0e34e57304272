// Curve elements along their interpolated curve (parameters 0 to 1, the
// single-point and too-short cases, NURBS curves out and in) and point
// string orientations through transforms.
#include "GeoLinearFixtures.h"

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
  ASSERT_EQ(c->getOdGeCurve(out), eOk);
  std::unique_ptr<OdGeCurve3d> owned(out);
  EXPECT_EQ(out->type(), OdGe::kNurbCurve3d);
  EXPECT_TRUE(static_cast<OdGeNurbCurve3d*>(out)->evalPoint(1.0).isEqualTo(v[5]));
  auto c2 = withVertices<OdDgCurve2d>(std::vector<OdGePoint2d>{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}});
  OdGeCurve2d* out2 = nullptr;
  ASSERT_EQ(c2->getOdGeCurve(out2), eOk);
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
    ASSERT_EQ(e3->getOdGeCurve(out), c.result);
    std::unique_ptr<OdGeCurve3d> owned(out);
    std::vector<OdGePoint2d> flat;
    for (const OdGePoint3d& p : c.vertices)
      flat.emplace_back(p.x, p.y);
    auto e2 = withVertices<OdDgCurve2d>(flat);
    OdGeCurve2d* out2 = nullptr;
    ASSERT_EQ(e2->getOdGeCurve(out2), c.result);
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
  ASSERT_EQ(c2->getOdGeCurve(out), eOk);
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
  EXPECT_EQ(c->setFromOdGeCurve(OdGeLineSeg3d()), eWrongObjectType);
  const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  OdGePoint3dArray poles;
  for (int i = 0; i < 4; ++i)
    poles.push_back(OdGePoint3d(i, i % 3 ? 1 : 0, 0));
  OdGeNurbCurve3d bare(3, OdGeKnotVector(8, knots), poles);
  EXPECT_EQ(c->setFromOdGeCurve(bare), eWrongObjectType);
  // A fitted curve whose slopes differ from the element's interpolation.
  EXPECT_EQ(c->setFromOdGeCurve(withFit), eWrongObjectType);
  EXPECT_EQ(bytesOf(*c), before);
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
