// Point reduction judges most new points against one interval of
// directions instead of every dropped point; what it keeps must be exactly
// what the point-by-point judgement keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PointReduction.h"

namespace
{
constexpr double kTol = 0.001;

// The point-by-point judgement: every dropped point is checked against
// every candidate segment.
std::vector<DrawPoint> reduceByEachPoint(const std::vector<OdGePoint3d>& pts, double tol, size_t maxRun)
{
  const int count = int(pts.size());
  std::vector<DrawPoint> list;
  list.emplace_back(pts[0].x, pts[0].y);
  std::vector<DrawPoint> dropped;
  for (int i = 1; i < count - 1; ++i)
  {
    const DrawPoint p(pts[i].x, pts[i].y);
    const DrawPoint& last = list.back();
    if (std::fabs(p.x - last.x) <= tol && std::fabs(p.y - last.y) <= tol)
      continue;
    bool replace = list.size() >= 2 && dropped.size() < maxRun;
    if (replace)
    {
      const DrawPoint& anchor = list[list.size() - 2];
      replace = pointBetween(anchor, last, p, tol);
      for (size_t k = 0; replace && k < dropped.size(); ++k)
        replace = pointBetween(anchor, dropped[k], p, tol);
    }
    if (replace)
    {
      dropped.push_back(last);
      list.back() = p;
    }
    else
    {
      dropped.clear();
      list.push_back(p);
    }
  }
  if (count > 1)
    list.emplace_back(pts[count - 1].x, pts[count - 1].y);
  return list;
}

// One reducer serves the polylines of a test one after the other, as it
// serves those of a drawing: nothing of one may leak into the next.
void expectSame(PolylineReducer& reducer, const std::vector<OdGePoint3d>& pts, const std::string& what,
                size_t maxRun = 256)
{
  const std::vector<DrawPoint> ours = reducer.reduce(pts.data(), int(pts.size()), kTol, maxRun);
  const std::vector<DrawPoint> ref = reduceByEachPoint(pts, kTol, maxRun);
  ASSERT_EQ(ours.size(), ref.size()) << what;
  for (size_t i = 0; i < ref.size(); ++i)
  {
    ASSERT_EQ(ours[i].x, ref[i].x) << what << " point " << i;
    ASSERT_EQ(ours[i].y, ref[i].y) << what << " point " << i;
  }
}

std::vector<OdGePoint3d> arc(double cx, double cy, double r, double from, double to, int n)
{
  std::vector<OdGePoint3d> pts;
  for (int i = 0; i < n; ++i)
  {
    const double a = from + (to - from) * i / (n - 1);
    pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
  }
  return pts;
}
} // namespace

TEST(PointReduction, StraightRunsKeepTheirEnds)
{
  std::vector<OdGePoint3d> pts;
  for (int i = 0; i <= 1000; ++i)
    pts.emplace_back(i * 0.5, i * 0.25, 0.0);
  PolylineReducer reducer;
  const std::vector<DrawPoint> out = reducer.reduce(pts.data(), int(pts.size()), kTol);
  // A run ends after 256 dropped points, so a long straight line keeps a
  // few points of its own.
  ASSERT_GE(out.size(), 2u);
  EXPECT_LE(out.size(), 8u);
  EXPECT_EQ(out.front().x, 0.0);
  EXPECT_EQ(out.back().x, 500.0);
  expectSame(reducer, pts, "straight");
}

TEST(PointReduction, SameAsPointByPointOnShapes)
{
  struct Case
  {
    std::string name;
    std::vector<OdGePoint3d> pts;
    size_t maxRun;
  };
  std::vector<Case> cases;
  cases.push_back({"gentle arc", arc(0, 0, 1000.0, 0.0, 1.0, 4000), 256});
  cases.push_back({"tight arc", arc(5, 5, 0.01, 0.0, 6.0, 200), 256});
  cases.push_back({"big coordinates", arc(4.0e6, 3.0e6, 50.0, 0.3, 2.0, 3000), 256});
  cases.push_back({"short run limit", arc(0, 0, 1.0e5, 0.0, 0.01, 2000), 7});
  {
    // Back and forth along one line: points behind the anchor and beyond
    // the new end.
    std::vector<OdGePoint3d> pts;
    for (int i = 0; i < 300; ++i)
      pts.emplace_back((i % 7) * 0.3 + (i % 3) * 0.01, 0.0, 0.0);
    cases.push_back({"zigzag on a line", pts, 256});
  }
  {
    // Steps near the tolerance, around the anchor.
    std::vector<OdGePoint3d> pts;
    for (int i = 0; i < 400; ++i)
      pts.emplace_back(i * 0.0011 + ((i / 5) % 2) * 0.0009, (i % 3) * 0.0007, 0.0);
    cases.push_back({"steps near the tolerance", pts, 256});
  }
  {
    // Points exactly on the tolerance's edge of a straight segment.
    std::vector<OdGePoint3d> pts;
    for (int i = 0; i < 200; ++i)
      pts.emplace_back(i * 1.0, (i % 2) ? kTol : -kTol, 0.0);
    cases.push_back({"edge of the tolerance", pts, 256});
  }
  {
    // Steps of two to four tolerances in every direction: far points whose
    // wedges of directions overlap, touch or lie a quarter turn and more
    // apart.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<OdGePoint3d> pts;
    double x = 0.0, y = 0.0, heading = 0.0;
    for (int i = 0; i < 3000; ++i)
    {
      pts.emplace_back(x, y, 0.0);
      heading += (i % 50 < 25 ? 0.3 : 3.0) * (unit(rng) - 0.5);
      const double step = kTol * (2.0 + 2.0 * unit(rng));
      x += step * std::cos(heading);
      y += step * std::sin(heading);
    }
    cases.push_back({"short steps turning", pts, 256});
  }
  cases.push_back({"single point", {OdGePoint3d(1, 2, 0)}, 256});
  cases.push_back({"two equal points", {OdGePoint3d(1, 2, 0), OdGePoint3d(1, 2, 0)}, 256});
  PolylineReducer reducer;
  for (const Case& c : cases)
    expectSame(reducer, c.pts, c.name, c.maxRun);
}

TEST(PointReduction, SameAsPointByPointOnNoisyRuns)
{
  PolylineReducer reducer;
  std::mt19937 rng(20201);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  for (int round = 0; round < 300; ++round)
  {
    const double step = std::pow(10.0, round % 7 - 3); // from 0.001 to 1000
    const double wobble = kTol * (0.2 + 1.5 * ((round / 7) % 5) / 4.0);
    std::vector<OdGePoint3d> pts;
    double x = noise(rng) * 1000.0, y = noise(rng) * 1000.0, heading = noise(rng) * 3.0;
    const int n = 50 + round * 3;
    for (int i = 0; i < n; ++i)
    {
      pts.emplace_back(x + wobble * noise(rng), y + wobble * noise(rng), 0.0);
      heading += (round % 3 == 0 ? 0.001 : 0.05) * noise(rng) + ((i % 97) == 0 ? 2.0 : 0.0);
      x += step * std::cos(heading);
      y += step * std::sin(heading);
    }
    expectSame(reducer, pts, "noisy run " + std::to_string(round));
  }
}
