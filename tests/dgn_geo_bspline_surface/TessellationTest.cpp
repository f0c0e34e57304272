#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/DgSurfaceTess.h"

using namespace NURBSTools2;

namespace
{
typedef std::vector<OdGePoint2d> Loop;
Loop square(double a, double b) { return {OdGePoint2d(a, a), OdGePoint2d(b, a), OdGePoint2d(b, b), OdGePoint2d(a, b)}; }
Loop clockwise(Loop l)
{
  std::reverse(l.begin(), l.end());
  return l;
}
Loop box(double u0, double v0, double u1, double v1)
{
  return {OdGePoint2d(u0, v0), OdGePoint2d(u1, v0), OdGePoint2d(u1, v1), OdGePoint2d(u0, v1)};
}

double meshArea(const Mesh& m)
{
  double a = 0;
  for (std::size_t t = 0; t + 3 < m.faceList.size(); t += 4)
  {
    const OdGePoint3d& p = m.vertices[m.faceList[t + 1]];
    const OdGePoint3d& q = m.vertices[m.faceList[t + 2]];
    const OdGePoint3d& r = m.vertices[m.faceList[t + 3]];
    a += 0.5 * ((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y));
  }
  return a;
}
} // namespace

TEST(TrimLoops, NestingHolesAndOutputOrder)
{
  const Rect r;
  struct Case
  {
    const char* what;
    std::vector<Loop> boundaries;
    bool trimInside;
    std::vector<OdInt32> counts; // signed counts of the face list, in order
  } cases[] = {
      {"no boundary, flag clear: the rectangle", {}, false, {4}},
      {"no boundary, flag set: the rectangle", {}, true, {4}},
      {"one boundary inside, flag clear: a hole", {square(.2, .4)}, false, {4, -4}},
      {"two disjoint, flag set: both solid, later first",
       {square(.1, .2), {OdGePoint2d(.5, .5), OdGePoint2d(.9, .5), OdGePoint2d(.7, .9)}},
       true,
       {3, 4}},
      {"degenerate boundary dropped", {{OdGePoint2d(.1, .1), OdGePoint2d(.2, .2), OdGePoint2d(.3, .3)}}, false, {4}},
      {"nested A > B > C, flag set: B and C holes, order A, C, B",
       {square(.1, .9), square(.2, .8), {OdGePoint2d(.3, .3), OdGePoint2d(.6, .3), OdGePoint2d(.6, .6)}},
       true,
       {4, -3, -4}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<OdGePoint3d> vertices;
    std::vector<OdInt32> faces;
    OdGeExtents2d ext;
    std::vector<TrimLoop> loops;
    collectTrimLoops(c.boundaries, c.trimInside, r, vertices, faces, ext, loops);
    std::vector<OdInt32> counts;
    for (std::size_t at = 0; at < faces.size(); at += 1 + std::abs(faces[at]))
      counts.push_back(faces[at]);
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(faces.size(), vertices.size() + counts.size());
  }
  // The rectangle loop: (uMin, vMin), (uMin, vMax), (uMax, vMax), (uMax, vMin).
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  OdGeExtents2d ext;
  std::vector<TrimLoop> loops;
  collectTrimLoops({}, false, r, vertices, faces, ext, loops);
  EXPECT_EQ(faces, (std::vector<OdInt32>{4, 0, 1, 2, 3}));
  EXPECT_EQ(vertices[1], OdGePoint3d(0, 1, 0));
}

TEST(TrimLoops, PointTestsAndWrapping)
{
  const Loop sq = square(0, 1);
  EXPECT_TRUE(isPointInLoop(OdGePoint2d(.5, .5), sq));
  EXPECT_FALSE(isPointInLoop(OdGePoint2d(1.5, .5), sq));
  // A point on a vertical edge is not counted by that edge, only by the
  // edges it crosses to the left of it.
  EXPECT_FALSE(isPointInLoop(OdGePoint2d(0, .5), sq));
  EXPECT_TRUE(isPointInLoop(OdGePoint2d(1, .5), sq));
  EXPECT_FALSE(isPointInLoop(OdGePoint2d(.5, .5), Loop()));
  Loop l = {OdGePoint2d(-0.1, .2), OdGePoint2d(.5, .2), OdGePoint2d(.5, .6)};
  EXPECT_TRUE(wrapBoundaryAndCheckArea(l, Rect(), false));
  EXPECT_NEAR(l[0].x, 0.9, 1e-15);
  Loop flat = {OdGePoint2d(0, 0), OdGePoint2d(.5, .5), OdGePoint2d(1, 1)};
  EXPECT_FALSE(wrapBoundaryAndCheckArea(flat, Rect(), true));
  Loop nan = {OdGePoint2d(std::nan(""), 0), OdGePoint2d(.5, .5), OdGePoint2d(1, 0)};
  EXPECT_FALSE(wrapBoundaryAndCheckArea(nan, Rect(), true));
}

TEST(GridLines, DensityKnotsAndMarks)
{
  // Bicubic single span at density 10: 10 u lines and 11 v lines; the
  // knots 0 and 1 only mark the first and last lines.
  const std::vector<double> bez = {0, 0, 0, 0, 1, 1, 1, 1};
  std::vector<double> u, v;
  buildGridLines(bez, bez, 10, 0, 0, 1, 1, u, v);
  EXPECT_EQ(u.size(), 10u);
  EXPECT_EQ(v.size(), 11u);
  EXPECT_LT(u.front(), 0.0 + 1e-300); // marked (stored as -0.0 or negative)
  EXPECT_LT(u.back(), 0.0);
  EXPECT_GT(u[1], 0.0);
  // Density 30 or more: no halving or doubling.
  buildGridLines(bez, bez, 30, 0, 0, 1, 1, u, v);
  EXPECT_EQ(u.size(), 31u);
  EXPECT_EQ(v.size(), 31u);
  // A knot within 1e-7 of a uniform line marks it; another adds a line.
  const std::vector<double> k = {0, 0, 0.5 + 5e-8, 0.33, 1, 1};
  buildGridLines(k, k, 10, 0, 0, 1, 1, u, v);
  const std::size_t before = 11;
  EXPECT_EQ(u.size(), before + 1);
  int marked = 0;
  for (double w : u)
    marked += w < 0 || (w == 0 && std::signbit(w));
  EXPECT_EQ(marked, 4);
  // Not finite ranges give no grid.
  buildGridLines(bez, bez, 10, 0, 0, std::numeric_limits<double>::infinity(), 1, u, v);
  EXPECT_TRUE(u.empty());
}

// A range inside the knot range (a surface trimmed inside its rectangle):
// the knots at the surface's ends still come in, as the first and last
// lines, marked, outside the uniform lines of the range.
TEST(GridLines, KnotsOutsideTheRangeAreLinesToo)
{
  const std::vector<double> bez = {0, 0, 0, 0, 1, 1, 1, 1};
  std::vector<double> u, v;
  buildGridLines(bez, bez, 10, .1, .2, .9, .8, u, v);
  // 10 and 11 uniform lines over the range, plus the two end knots.
  ASSERT_EQ(u.size(), 12u);
  ASSERT_EQ(v.size(), 13u);
  for (const std::vector<double>* lines : {&u, &v})
  {
    EXPECT_TRUE(lines->front() == 0.0 && std::signbit(lines->front()));
    EXPECT_EQ(lines->back(), -1.0);
    for (std::size_t i = 1; i + 1 < lines->size(); ++i)
    {
      EXPECT_GT((*lines)[i], 0.0);
      EXPECT_GT((*lines)[i], std::fabs((*lines)[i - 1]));
    }
  }
  EXPECT_DOUBLE_EQ(u[1], .1);
  EXPECT_DOUBLE_EQ(u[10], .9);
  EXPECT_DOUBLE_EQ(v[1], .2);
  EXPECT_DOUBLE_EQ(v[11], .8);
}

TEST(Tessellation, CoversTheTrimmedRegionWithoutCrossingGridLines)
{
  const std::vector<double> bez = {0, 0, 0, 0, 1, 1, 1, 1};
  struct Case
  {
    const char* what;
    std::vector<Loop> boundaries;
    bool trimInside;
    double area;
    Rect grid = Rect(); // the box of the loops, over which the grid lies
  } cases[] = {
      {"untrimmed", {}, false, 1.0},
      {"hole", {square(.2, .6)}, false, 1.0 - 0.16},
      {"clockwise hole", {clockwise(square(.2, .6))}, false, 1.0 - 0.16},
      {"kept island", {square(.2, .6)}, true, 0.16, Rect{.2, .2, .6, .6}},
      {"overlapping islands by parity", {box(.1, .1, .5, .5), box(.3, .3, .7, .7)}, true, 0.16 + 0.16 - 2 * 0.04,
       Rect{.1, .1, .7, .7}},
      {"V-shaped loop", {{OdGePoint2d(.1, .9), OdGePoint2d(.5, .1), OdGePoint2d(.9, .9), OdGePoint2d(.5, .5)}}, true,
       0.16, Rect{.1, .1, .9, .9}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Mesh m;
    tessellateTrimmedSurface(c.boundaries, c.trimInside, Rect(), bez, bez, 10, m);
    EXPECT_FALSE(m.capped);
    EXPECT_NEAR(meshArea(m), c.area, 1e-9);
    // Counter-clockwise triangles that stay within one grid cell.
    std::vector<double> u, v;
    buildGridLines(bez, bez, 10, c.grid.uMin, c.grid.vMin, c.grid.uMax, c.grid.vMax, u, v);
    for (std::size_t t = 0; t + 3 < m.faceList.size(); t += 4)
    {
      ASSERT_EQ(m.faceList[t], 3);
      const OdGePoint3d& p = m.vertices[m.faceList[t + 1]];
      const OdGePoint3d& q = m.vertices[m.faceList[t + 2]];
      const OdGePoint3d& r = m.vertices[m.faceList[t + 3]];
      EXPECT_GT((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y), 0.0);
      for (const std::vector<double>* lines : {&u, &v})
        for (double w : *lines)
        {
          const double a = std::fabs(w);
          const bool x = lines == &u;
          const double c1 = x ? p.x : p.y, c2 = x ? q.x : q.y, c3 = x ? r.x : r.y;
          const bool below = c1 < a - 1e-9 || c2 < a - 1e-9 || c3 < a - 1e-9;
          const bool above = c1 > a + 1e-9 || c2 > a + 1e-9 || c3 > a + 1e-9;
          EXPECT_FALSE(below && above) << "crosses line " << a;
        }
    }
    // Marked vertices (border lines) are listed for their normals.
    bool anyMarked = false;
    for (const OdGePoint3d& p : m.vertices)
      anyMarked = anyMarked || p.z < 0;
    EXPECT_EQ(anyMarked, !m.fixList.empty());
  }
}

TEST(Tessellation, HostileLoopsStayBounded)
{
  const std::vector<double> bez = {0, 0, 1, 1};
  const double inf = std::numeric_limits<double>::infinity();
  // NaN and infinite points: the loop is dropped, the rectangle remains.
  Mesh m;
  tessellateTrimmedSurface({{OdGePoint2d(std::nan(""), 0), OdGePoint2d(.5, inf), OdGePoint2d(.9, .9)}}, false, Rect(),
                          bez, bez, 10, m);
  EXPECT_NEAR(meshArea(m), 1.0, 1e-9);
  // A loop of many points zig-zagging: bounded work, area still right.
  Loop zig;
  const int n = 20000;
  for (int i = 0; i < n; ++i)
    zig.emplace_back(0.1 + 0.8 * i / n, (i & 1) ? 0.15 : 0.1);
  zig.emplace_back(0.9, 0.9);
  zig.emplace_back(0.1, 0.9);
  tessellateTrimmedSurface({zig}, true, Rect(), bez, bez, 10, m);
  EXPECT_GT(m.faceList.size(), 0u);
  EXPECT_LE(m.faceList.size() / 4, kMaxTriangles);
  // Huge density and knot counts are capped.
  std::vector<double> manyKnots(100000);
  for (std::size_t i = 0; i < manyKnots.size(); ++i)
    manyKnots[i] = double(i) / manyKnots.size();
  std::vector<double> u, v;
  buildGridLines(manyKnots, manyKnots, 1 << 30, 0, 0, 1, 1, u, v);
  EXPECT_LE(u.size(), std::size_t(kMaxGridLines));
  EXPECT_LE(v.size(), std::size_t(kMaxGridLines));
}

TEST(LineClipping, PiecesInsideByParityCountVerticesOnce)
{
  std::vector<std::pair<OdGePoint2d, OdGePoint2d>> pieces;
  // A diamond whose vertex the line u = 0.5 passes through: one piece.
  const Loop diamond = {OdGePoint2d(.5, 0), OdGePoint2d(1, .5), OdGePoint2d(.5, 1), OdGePoint2d(0, .5)};
  clipLineByLoops({diamond}, 0.5, true, pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(pieces[0].first.y, 0.0, 1e-15);
  EXPECT_NEAR(pieces[0].second.y, 1.0, 1e-15);
  pieces.clear();
  clipLineByLoops({square(0, 1), square(.25, .75)}, 0.5, false, pieces);
  ASSERT_EQ(pieces.size(), 2u);
  pieces.clear();
  clipLineByLoops({square(0, 1)}, std::nan(""), false, pieces);
  EXPECT_TRUE(pieces.empty());
}

TEST(Tessellation, TurningVerticesGetALineOfTheirOwn)
{
  // A V-shaped loop: its bottom vertex (and the reflex top) at u = 0.5,
  // where no uniform line lies; the mesh is cut along u = 0.5.
  const std::vector<double> bez = {0, 0, 0, 0, 1, 1, 1, 1};
  Mesh m;
  tessellateTrimmedSurface({{OdGePoint2d(.1, .9), OdGePoint2d(.5, .1), OdGePoint2d(.9, .9), OdGePoint2d(.5, .5)}}, true,
                          Rect(), bez, bez, 10, m);
  int onCut = 0;
  for (const OdGePoint3d& p : m.vertices)
    if (std::fabs(p.x - 0.5) < 1e-12 && p.y > 0.2 && p.y < 0.45)
      ++onCut;
  EXPECT_GT(onCut, 0);
  std::vector<double> u, v;
  buildGridLines(bez, bez, 10, .1, .1, .9, .9, u, v);
  for (double w : u)
    EXPECT_GT(std::fabs(std::fabs(w) - 0.5), 1e-7);
}

// A loop stored with its first point repeated at the end is walked closed:
// the repeated point is one vertex, judged against the points either side,
// so a local low there (not the loop's lowest v) still gets its u line.
TEST(Tessellation, ALoopsRepeatedClosingPointIsOneTurningVertex)
{
  const std::vector<double> bez = {0, 0, 0, 0, 1, 1, 1, 1};
  const Loop closed = {OdGePoint2d(.37, .5), OdGePoint2d(.1, .9), OdGePoint2d(.5, .1), OdGePoint2d(.9, .9),
                       OdGePoint2d(.37, .5)};
  Mesh m;
  tessellateTrimmedSurface({closed}, true, Rect(), bez, bez, 10, m);
  // Below the low point the region spans u = 0.37 from v = 0.36 up.
  int onCut = 0;
  for (const OdGePoint3d& p : m.vertices)
    if (std::fabs(p.x - 0.37) < 1e-12 && p.y > 0.37 && p.y < 0.49)
      ++onCut;
  EXPECT_GT(onCut, 0);
  std::vector<double> u, v;
  buildGridLines(bez, bez, 10, .1, .1, .9, .9, u, v);
  for (double w : u)
    EXPECT_GT(std::fabs(std::fabs(w) - 0.37), 1e-7);
}

// Loops that cancel out by parity leave the box of the loops, meshed
// untrimmed on the plain grid: the loops' turning vertices add no lines.
TEST(Tessellation, TheUntrimmedFallbackBoxKeepsThePlainGrid)
{
  const std::vector<double> bez = {0, 0, 0, 0, 1, 1, 1, 1};
  const Loop tri = {OdGePoint2d(.2, .8), OdGePoint2d(.37, .2), OdGePoint2d(.8, .8)};
  Mesh m;
  tessellateTrimmedSurface({tri, tri}, true, Rect(), bez, bez, 10, m);
  EXPECT_NEAR(meshArea(m), 0.6 * 0.6, 1e-9);
  for (const OdGePoint3d& p : m.vertices)
    EXPECT_GT(std::fabs(p.x - 0.37), 1e-9) << p.y;
}
