// The knot-vector helpers and the preparation of stored B-spline data into
// clamped NURBS definitions (and back), checked against hand-computed
// tables and against evaluation of the curves they describe.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/DgNurbsData.h"
#include "OdError.h"
#include "OdGeNurbCurve3d.h"

namespace
{
OdGeKnotVector kv(std::vector<double> v) { return OdGeKnotVector(int(v.size()), v.data()); }
std::vector<double> vals(const OdGeKnotVector& k) { return std::vector<double>(k.getArray().begin(), k.getArray().end()); }
std::vector<double> vals(const OdGeDoubleArray& a) { return std::vector<double>(a.begin(), a.end()); }

void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-12)
{
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tol) << "at " << i;
}

OdGePoint3dArray pts(std::vector<OdGePoint3d> v)
{
  OdGePoint3dArray a;
  for (const OdGePoint3d& p : v)
    a.append(p);
  return a;
}
OdGeDoubleArray arr(std::vector<double> v)
{
  OdGeDoubleArray a;
  for (double d : v)
    a.append(d);
  return a;
}
} // namespace

TEST(DgKnotVectorHelpers, TrimClampAndPrepareGiveTheTabulatedVectors)
{
  OdGeKnotVector a = kv({0, 0, 0, 0.5, 1, 1, 1});
  trimKnotEnds(a, 2);
  expectNear(vals(a), {0, 0.5, 1});
  OdGeKnotVector b = kv({0, 0, 0, 0.5, 1, 1, 1});
  trimKnotEnds(b, -1);
  expectNear(vals(b), {0.5});

  OdGeKnotVector c = kv({0.5});
  addClampKnots(c, 3);
  expectNear(vals(c), {0, 0, 0, 0.5, 1, 1, 1});

  OdGeKnotVector d = kv({0, 1, 2, 3, 4, 5});
  clampKnotEnds(d, 3);
  expectNear(vals(d), {2, 2, 2, 3, 3, 3});
  OdGeKnotVector e = kv({0, 1, 2});
  clampKnotEnds(e, 1);
  expectNear(vals(e), {0, 1, 2});

  expectNear(vals(prepareKnotVector(kv({0, 0, 0, 1, 2, 3, 3, 3}), 3, true, false)), {-2, -1, 0, 1, 2, 3, 4, 5});
  // Too short to wrap: only copied.
  expectNear(vals(prepareKnotVector(kv({0, 0, 1, 1}), 2, true, false)), {0, 0, 1, 1});
  expectNear(vals(prepareKnotVector(kv({0, 2, 4}), 2, false, true)), {0, 0.5, 1});
  EXPECT_THROW(prepareKnotVector(OdGeKnotVector(), 2, false, true), OdError);
}

TEST(DgKnotVectorHelpers, StoredKnotsDropUniformAndClampedEnds)
{
  EXPECT_TRUE(makeStoredKnots(kv({0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}), -1, false).isEmpty());
  expectNear(vals(makeStoredKnots(kv({0, 0, 0, 0, 0.2, 0.5, 1, 1, 1, 1}), -1, false)), {0.2, 0.5});
  expectNear(vals(makeStoredKnots(kv({0, 2, 4}), -1, true)), {0, 0.5, 1});
  EXPECT_TRUE(makeStoredKnots(kv({0, 0, 1, 1}), -1, false).isEmpty());
  // A limit keeps clamped ends beyond it.
  expectNear(vals(makeStoredKnots(kv({0, 0, 0, 0.3, 1, 1, 1}), 2, false)), {0, 0.3, 1});
}

TEST(DgKnotVectorHelpers, PowerSeries)
{
  EXPECT_EQ(evaluatePowerSeries(arr({1, 2, 3}), 2), 17.0);
  EXPECT_EQ(evaluatePowerSeries(OdGeDoubleArray(), 5), 0.0);
}

TEST(DgUniformKnots, GeneratorFormsAndRefusals)
{
  struct Case
  {
    bool closed, full;
    int poles, order;
    bool ok;
    std::vector<double> knots;
  };
  const Case cases[] = {
      {false, true, 4, 3, true, {0, 0, 0, 0.5, 1, 1, 1}},
      {false, false, 4, 3, true, {0.5}},
      {true, false, 4, 3, true, {0.25, 0.5, 0.75}},
      {true, true, 4, 3, true, {0.25, 0.5, 0.75}},
      {false, true, 3, 3, true, {0, 0, 0, 1, 1, 1}},
      {false, false, 3, 3, true, {}},
      {true, false, 1, 3, false, {}},
      {false, true, 2, 3, false, {}},
  };
  for (const Case& c : cases)
  {
    OdGeDoubleArray k = arr({9, 9});
    EXPECT_EQ(odDgGenerateUniformKnots(c.closed, c.full, c.poles, c.order, k), c.ok) << c.poles << " " << c.order;
    expectNear(vals(k), c.knots);
  }
}

TEST(DgNurbsTools, FullKnotVectorsFollowTheStoredForms)
{
  const double t = 1.0 / 3.0;
  // Open cubic, 6 poles, 2 interior knots.
  expectNear(vals(NURBSTools2::makeKnotVector(kv({0.3, 0.6}), 4, 6, false)), {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1});
  // No stored knots: uniform.
  expectNear(vals(NURBSTools2::makeKnotVector(OdGeKnotVector(), 4, 6, false)), {0, 0, 0, 0, t, 2 * t, 1, 1, 1, 1},
             1e-15);
  // Closed, 5 poles, 4 stored knots: k zeros, the knots, k ones.
  expectNear(vals(NURBSTools2::makeKnotVector(kv({0.2, 0.4, 0.6, 0.8}), 3, 5, true)),
             {0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1});
  // A stored full vector is clamped in place.
  expectNear(vals(NURBSTools2::makeKnotVector(kv({-1, -0.5, 0, 0.5, 1, 1.5, 2}), 3, 4, false)),
             {0, 0, 0, 0.5, 1, 1, 1});
  // Counts that fit no rule give the defaults.
  expectNear(vals(NURBSTools2::makeKnotVector(kv({0.1, 0.2, 0.3, 0.4}), 2, 3, false)), {0, 0, 0.5, 1, 1});
  EXPECT_EQ(NURBSTools2::makeKnotVector(kv({0.5}), 2, 3, false).tolerance(), 1e-9);

  OdGeDoubleArray fit;
  NURBSTools2::makeFitKnots(5, fit, 4);
  expectNear(vals(fit), {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1});
  OdGeDoubleArray kept = arr({7});
  NURBSTools2::makeUniformKnots(4, kept, 2, false);
  expectNear(vals(kept), {7});
}

TEST(DgNurbsTools, PoleFormCompletesRepairsAndRejects)
{
  const OdGePoint3dArray six = pts({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}, {5, 2, 0}});
  const OdGeDoubleArray ones = arr({1, 1, 1, 1, 1, 1});
  NURBSTools2::CurveData cd;
  cd.fromPoles(six, ones, arr({0.3, 0.6}), 4, false);
  expectNear(vals(cd.knots), {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1});
  EXPECT_EQ(cd.poles.size(), 6u);

  // Steps backwards: 1e-8 is levelled, 1e-6 refused.
  NURBSTools2::CurveData small;
  small.fromPoles(six, ones, arr({0, 0, 0, 0, 0.5, 0.5 - 1e-8, 1, 1, 1, 1}), 4, false);
  EXPECT_EQ(small.knots[5], small.knots[4]);
  NURBSTools2::CurveData big;
  EXPECT_THROW(big.fromPoles(six, ones, arr({0, 0, 0, 0, 0.5, 0.5 - 1e-6, 1, 1, 1, 1}), 4, false), OdError);
  EXPECT_THROW(big.fromPoles(six, ones, OdGeDoubleArray(), 1, false), OdError);
  EXPECT_THROW(big.fromPoles(pts({{0, 0, 0}, {1, 0, 0}}), arr({1, 1}), OdGeDoubleArray(), 3, false), OdError);
  // A NaN knot never reaches the geometry library.
  EXPECT_THROW(big.fromPoles(six, ones, arr({0.3, std::nan("")}), 4, false), OdError);
}

TEST(DgNurbsTools, ClosedPoleFormUnwrapsIntoAClampedCurveWithTheSameShape)
{
  // A closed quadratic through five poles, stored periodic with 4 knots.
  const OdGePoint3dArray five = pts({{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}});
  const OdGeDoubleArray w = arr({1, 1, 1, 1, 1});
  NURBSTools2::CurveData cd;
  cd.fromPoles(five, w, arr({0.2, 0.4, 0.6, 0.8}), 3, true);
  ASSERT_EQ(cd.knots.size(), cd.poles.size() + 3);
  EXPECT_EQ(cd.knots[0], 0.0);
  EXPECT_EQ(cd.knots[cd.knots.size() - 1], 1.0);
  OdGeNurbCurve3d curve(2, OdGeKnotVector(cd.knots), cd.poles, cd.weights);
  // Closed: the ends meet, and the shape is that of the periodic curve
  // (each knot span's midpoint averages its poles as a uniform quadratic).
  EXPECT_TRUE(curve.evalPoint(0.0).isEqualTo(curve.evalPoint(1.0), OdGeTol(1e-9)));
  const OdGePoint3d mid01 = five[0] + (five[1] - five[0]) * 0.5;
  const OdGePoint3d mid12 = five[1] + (five[2] - five[1]) * 0.5;
  // The uniform periodic quadratic passes through the midpoints of its
  // control polygon at the knots.
  bool foundA = false, foundB = false;
  for (int i = 0; i <= 1000; ++i)
  {
    const OdGePoint3d p = curve.evalPoint(i / 1000.0);
    foundA = foundA || p.distanceTo(mid01) < 1e-2;
    foundB = foundB || p.distanceTo(mid12) < 1e-2;
  }
  EXPECT_TRUE(foundA);
  EXPECT_TRUE(foundB);

  // Back to the periodic form: poles once around, poles + 1 knots.
  OdGeKnotVector knots(cd.knots);
  OdGePoint3dArray poles = cd.poles;
  OdGeDoubleArray weights = cd.weights;
  NURBSTools2::toPeriodicForm(2, knots, poles, weights);
  ASSERT_EQ(poles.size(), 5u);
  ASSERT_EQ(knots.length(), 6);
  NURBSTools2::CurveData again;
  again.fromPoles(poles, weights, knots.getArray(), 3, true);
  OdGeNurbCurve3d back(2, OdGeKnotVector(again.knots), again.poles, again.weights);
  for (int i = 0; i <= 20; ++i)
    EXPECT_TRUE(back.evalPoint(i / 20.0).isEqualTo(curve.evalPoint(i / 20.0), OdGeTol(1e-9))) << i;
  // A degree not below poles - 1: unchanged.
  OdGeKnotVector k2 = OdGeKnotVector(arr({0, 0, 0, 1, 1, 1}));
  OdGePoint3dArray p2 = pts({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  OdGeDoubleArray w2 = arr({1, 1, 1});
  NURBSTools2::toPeriodicForm(2, k2, p2, w2);
  EXPECT_EQ(p2.size(), 3u);
  EXPECT_EQ(k2.length(), 6);
}

TEST(DgNurbsTools, PeriodicFormsOfEveryOrderClampAndComeBack)
{
  // Closed rational curves of orders 2 to 9, from a few poles to many,
  // with uneven knots: clamped, their periodic form is the poles, weights
  // and knots they came from, and it clamps back to the same curve. The
  // clamps insert up to a degree's worth of copies of a knot at each end.
  for (int order = 2; order <= 9; ++order)
    for (int count : {order, order + 2, 2 * order + 5, 40})
    {
      SCOPED_TRACE("order " + std::to_string(order) + ", " + std::to_string(count) + " poles");
      OdGePoint3dArray poles;
      OdGeDoubleArray weights, knots;
      for (int i = 0; i < count; ++i)
      {
        const double t = 6.283185307179586 * i / count;
        poles.append(OdGePoint3d(10 * std::cos(t) + (i % 3), 7 * std::sin(t), 0.5 * (i % 4)));
        weights.append(1.0 + 0.25 * (i % 3));
      }
      double at = 0;
      for (int i = 0; i <= count; ++i)
      {
        knots.append(at);
        at += 1.0 + 0.5 * (i % 2);
      }
      NURBSTools2::CurveData clamped;
      clamped.fromPoles(poles, weights, knots, order, true);
      ASSERT_EQ(clamped.knots.size(), clamped.poles.size() + unsigned(order));
      const OdGeNurbCurve3d curve(order - 1, OdGeKnotVector(clamped.knots), clamped.poles, clamped.weights);

      OdGeKnotVector periodicKnots(clamped.knots);
      OdGePoint3dArray periodicPoles = clamped.poles;
      OdGeDoubleArray periodicWeights = clamped.weights;
      NURBSTools2::toPeriodicForm(order - 1, periodicKnots, periodicPoles, periodicWeights);
      if (order - 1 >= int(clamped.poles.size()) - 1)
      {
        EXPECT_EQ(periodicPoles.size(), clamped.poles.size());     // too short: left open
        continue;
      }
      ASSERT_EQ(periodicPoles.size(), unsigned(count));
      ASSERT_EQ(periodicKnots.length(), count + 1);
      for (int i = 0; i < count; ++i)
      {
        EXPECT_TRUE(periodicPoles[unsigned(i)].isEqualTo(poles[unsigned(i)], OdGeTol(1e-9))) << i;
        EXPECT_NEAR(periodicWeights[unsigned(i)], weights[unsigned(i)], 1e-9) << i;
      }
      NURBSTools2::CurveData again;
      again.fromPoles(periodicPoles, periodicWeights, periodicKnots.getArray(), order, true);
      const OdGeNurbCurve3d back(order - 1, OdGeKnotVector(again.knots), again.poles, again.weights);
      const double start = clamped.knots[0], end = clamped.knots[clamped.knots.size() - 1];
      for (int i = 0; i <= 24; ++i)
      {
        const double u = start + (end - start) * i / 24.0;
        EXPECT_TRUE(back.evalPoint(u).isEqualTo(curve.evalPoint(u), OdGeTol(1e-8))) << u;
      }
    }
}

TEST(DgNurbsTools, ClampingKeepsRationalCurvesExact)
{
  // An unclamped rational quadratic: clamping may not move any point.
  const OdGePoint3dArray poles = pts({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}, {6, 1, 0}});
  const OdGeDoubleArray w = arr({1, 2, 0.5, 1, 3});
  const OdGeDoubleArray k = arr({0, 1, 2, 3, 4, 5, 6, 7});
  OdGeNurbCurve3d original(2, OdGeKnotVector(k), poles, w);
  NURBSTools2::CurveData cd;
  cd.fromPoles(poles, w, k, 3, false);
  ASSERT_EQ(cd.knots.size(), cd.poles.size() + 3);
  OdGeNurbCurve3d clamped(2, OdGeKnotVector(cd.knots), cd.poles, cd.weights);
  for (int i = 0; i <= 30; ++i)
  {
    const double u = 2.0 + 3.0 * i / 30.0;
    EXPECT_TRUE(clamped.evalPoint(u).isEqualTo(original.evalPoint(u), OdGeTol(1e-9))) << u;
  }
  EXPECT_TRUE(clamped.evalPoint(2.0).isEqualTo(cd.poles[0], OdGeTol(1e-12)));
}

TEST(DgNurbsTools, FitFormTakesTangentsFromTheTrailingPoints)
{
  // Fit points, then F0 + start tangent and Flast - end tangent.
  OdGePoint3dArray data = pts({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {0, 2, 0}, {4, -3, 0}});
  NURBSTools2::CurveData cd;
  cd.fromFitPoints(data, OdGeDoubleArray(), OdGeDoubleArray(), 4, false);
  EXPECT_EQ(cd.poles.size(), 5u);
  EXPECT_TRUE(cd.startTangent.isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_TRUE(cd.endTangent.isEqualTo(OdGeVector3d(0, 1, 0)));
  expectNear(vals(cd.knots), {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1});

  // Closed with zero tangents: last chord plus first chord, normalised.
  OdGePoint3dArray closedData = pts({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}});
  closedData[4] = closedData[0];
  closedData[5] = closedData[3];
  NURBSTools2::CurveData cl;
  cl.fromFitPoints(closedData, OdGeDoubleArray(), OdGeDoubleArray(), 4, true);
  const OdGeVector3d expected = ((closedData[3] - closedData[2]) + (closedData[1] - closedData[0])).normal();
  EXPECT_TRUE(cl.startTangent.isEqualTo(expected));
  EXPECT_TRUE(cl.endTangent.isEqualTo(expected));

  NURBSTools2::CurveData bad;
  EXPECT_THROW(bad.fromFitPoints(pts({{0, 0, 0}, {1, 1, 1}}), OdGeDoubleArray(), OdGeDoubleArray(), 4, false), OdError);
  // Given knots must number fit points + 2 order - 2.
  EXPECT_THROW(bad.fromFitPoints(data, OdGeDoubleArray(), arr({0, 1}), 4, false), OdError);
}

TEST(DgNurbsTools, SurfaceGridClampsBothDirections)
{
  // 4 x 3 poles, open in U (cubic, no knots), closed in V (quadratic).
  OdGePoint3dArray grid;
  for (int u = 0; u < 4; ++u)
    for (int v = 0; v < 3; ++v)
    {
      const double a = v * 2.0943951023931953;
      grid.append(OdGePoint3d(std::cos(a), std::sin(a), u));
    }
  OdGeDoubleArray w(12);
  w.resize(12, 1.0);
  NURBSTools2::SurfaceData sd;
  sd.fromPoles(grid, w, 4, 3, OdGeDoubleArray(), OdGeDoubleArray(), 4, 3, false, true);
  EXPECT_EQ(int(sd.uKnots.size()), sd.nU + 4);
  EXPECT_EQ(int(sd.vKnots.size()), sd.nV + 3);
  EXPECT_EQ(int(sd.poles.size()), sd.nU * sd.nV);
  EXPECT_EQ(sd.uKnots[0], 0.0);
  // Clamped in V: the domain ends carry the order's multiplicity; the
  // closed direction keeps its whole period of length 1.
  const unsigned nv = sd.vKnots.size();
  EXPECT_EQ(sd.vKnots[0], sd.vKnots[2]);
  EXPECT_EQ(sd.vKnots[nv - 1], sd.vKnots[nv - 3]);
  EXPECT_NEAR(sd.vKnots[nv - 1] - sd.vKnots[0], 1.0, 1e-12);
  // The grid closes on itself in V: each row starts and ends on one point.
  for (int u = 0; u < sd.nU; ++u)
    EXPECT_TRUE(sd.poles[unsigned(u * sd.nV)].isEqualTo(sd.poles[unsigned(u * sd.nV + sd.nV - 1)], OdGeTol(1e-9)));

  NURBSTools2::SurfaceData bad;
  EXPECT_THROW(bad.fromPoles(grid, w, 4, 4, OdGeDoubleArray(), OdGeDoubleArray(), 4, 3, false, false), OdError);
  EXPECT_THROW(bad.fromPoles(grid, w, 4, 3, OdGeDoubleArray(), OdGeDoubleArray(), 1, 3, false, false), OdError);
}

TEST(DgNurbsTools, KnotMultiplicityIsReducedBelowTheOrder)
{
  OdDgBSplineDefinitionData d;
  d.order = 3;
  d.knots = arr({0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1});
  d.points = pts({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}});
  d.weights = arr({1, 1, 1, 1, 1, 1});
  d.reduceKnotMultiplicity();
  EXPECT_EQ(d.knots.size(), 8u);
  EXPECT_EQ(d.points.size(), 5u);
  EXPECT_EQ(d.weights.size(), 5u);
}

TEST(DgNurbsTools, PolygonSelfCrossing)
{
  EXPECT_FALSE(odDgIsPolygonSelfIntersecting(pts({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 1e-9));
  EXPECT_TRUE(odDgIsPolygonSelfIntersecting(pts({{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}), 1e-9));
}
