// The adaptive length integration: each subdivision evaluates the speed ten
// times (the halves' sums are handed down), and one length has a fixed
// budget of subdivisions, so a speed that never settles costs a known,
// small number of evaluations.
#include <gtest/gtest.h>

#include <cmath>

#include "GeCurveAlgorithms.h"
#include "OdGeNurbCurve3d.h"

TEST(GeLengthBudget, EvaluationsStayWithinTheBudget)
{
  struct Case
  {
    const char* what;
    double (*speed)(double);
    double a, b, exact; // exact < 0: no closed form to compare
    double tolerance;
  } cases[] = {
      {"a speed that jumps on every scale", [](double t) { return std::fmod(t * 1e9, 1.0) < 0.5 ? 0.0 : 1.0; }, 0, 1,
       -1, 0},
      {"a square root, steep at its start", [](double t) { return std::sqrt(t); }, 0, 1, 2.0 / 3.0, 1e-6},
      {"a smooth speed", [](double t) { return std::cos(t); }, 0, 3, std::sin(3.0), 1e-10},
      {"a cusp where the speed turns", [](double t) { return std::fabs(t - 0.3); }, 0, 1, 0.5 * (0.09 + 0.49), 1e-8},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    long calls = 0;
    const auto counted = [&](double t) {
      ++calls;
      return c.speed(t);
    };
    const double value = GeCurveAlgorithms::integrate(counted, c.a, c.b, 1e-12);
    EXPECT_TRUE(std::isfinite(value));
    // Five for the whole, ten for each subdivision, and the right halves
    // still pending when the budget runs out.
    EXPECT_LE(calls, 5 + 10L * (GeCurveAlgorithms::kIntegrationBudget + 21));
    if (c.exact >= 0)
      EXPECT_NEAR(value, c.exact, c.tolerance);
  }
}

TEST(GeLengthBudget, CurveLengthOfManySpansIsBounded)
{
  // A cubic of many spans with control points that swing wildly: the
  // length still comes back finite and no shorter than the chord.
  const int n = 400;
  OdGePoint3dArray points;
  for (int i = 0; i < n; ++i)
    points.append(OdGePoint3d(i, (i % 2 ? 1e6 : -1e6), 0));
  OdGeKnotVector knots;
  for (int i = 0; i < 4; ++i)
    knots.append(0.0);
  for (int i = 1; i < n - 3; ++i)
    knots.append(double(i));
  for (int i = 0; i < 4; ++i)
    knots.append(double(n - 3));
  OdGeNurbCurve3d curve(3, knots, points, OdGeDoubleArray(), false);
  const double length = curve.length(0.0, double(n - 3), 1e-12);
  EXPECT_TRUE(std::isfinite(length));
  EXPECT_GE(length, curve.evalPoint(0.0).distanceTo(curve.evalPoint(double(n - 3))));
}
