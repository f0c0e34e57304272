// Polyline loops with bulges become chords for hatch boundaries; whatever
// the numbers, the points stay numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ExGsSimpleDevice.h"

namespace
{
std::vector<EntityFacts::Vertex> segment(double bulge)
{
  std::vector<EntityFacts::Vertex> v(2);
  v[0].point = OdGePoint2d(0, 0);
  v[0].bulge = bulge;
  v[1].point = OdGePoint2d(2, 0);
  return v;
}
} // namespace

TEST(BulgedLoop, AHalfCircleIsSteppedOnItsCircle)
{
  std::vector<OdGePoint2d> points;
  flattenBulgedLoop(segment(1.0), false, points);
  // 180 degrees in steps of at most 5.
  ASSERT_GE(points.size(), 36u);
  for (const OdGePoint2d& p : points)
    EXPECT_NEAR(std::hypot(p.x - 1.0, p.y), 1.0, 1e-6);
  EXPECT_EQ(points.back(), OdGePoint2d(2, 0));
}

TEST(BulgedLoop, BulgesBeyondUseGiveTheChord)
{
  // A radius that overflows, and bulges that are no numbers, once gave
  // a step count from NaN.
  for (double bulge : {1e300, -1e300, 1e155, std::nan(""), HUGE_VAL})
  {
    SCOPED_TRACE(bulge);
    std::vector<OdGePoint2d> points;
    flattenBulgedLoop(segment(bulge), false, points);
    ASSERT_FALSE(points.empty());
    EXPECT_LE(points.size(), 80u);
    for (const OdGePoint2d& p : points)
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_EQ(points.back(), OdGePoint2d(2, 0));
  }
}
