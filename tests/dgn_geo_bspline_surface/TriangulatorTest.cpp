#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>

#include "geometry/DgSurfaceTess.h"
#include "geometry/DgSurfaceTriangulator.h"

using NURBSTools2::Triangulator;

namespace
{
struct Result
{
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces, fixes;
};

OdArray<double> lines(std::initializer_list<double> values)
{
  OdArray<double> a;
  for (double v : values)
    a.push_back(v);
  return a;
}

// One counter-clockwise triangle through the simplifier's triangle output,
// as the tessellation passes it.
Result refine(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c, const OdArray<double>& u,
              const OdArray<double>& v)
{
  OdArray<OdGePoint3d> in;
  for (const OdGePoint2d& p : {a, b, c})
    in.push_back(OdGePoint3d(p.x, p.y, 0));
  Triangulator t(u, v, &in);
  t.setVertexData(3, in.getPtr());
  const OdInt32 tri[3] = {0, 1, 2};
  const OdGeVector3d normal(0, 0, 1);
  OdGiGeometrySimplifier& simplifier = t;
  simplifier.triangleOut(tri, &normal);
  EXPECT_EQ(t.triangleCount(), 1u);
  Result r;
  r.vertices.assign(t.outVertices().getPtr(), t.outVertices().getPtr() + t.outVertices().size());
  r.faces.assign(t.outFaces().getPtr(), t.outFaces().getPtr() + t.outFaces().size());
  r.fixes.assign(t.outFixes().getPtr(), t.outFixes().getPtr() + t.outFixes().size());
  return r;
}

double twiceArea(const OdGePoint3d& p, const OdGePoint3d& q, const OdGePoint3d& r)
{
  return (q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y);
}

// Every output triangle turns counter-clockwise, stays on one side of every
// line, and together they cover the input triangle's area.
void expectCover(const Result& r, double area, const OdArray<double>& u, const OdArray<double>& v)
{
  double sum = 0;
  for (std::size_t t = 0; t + 3 < r.faces.size(); t += 4)
  {
    ASSERT_EQ(r.faces[t], 3);
    const OdGePoint3d& p = r.vertices[r.faces[t + 1]];
    const OdGePoint3d& q = r.vertices[r.faces[t + 2]];
    const OdGePoint3d& s = r.vertices[r.faces[t + 3]];
    EXPECT_GT(twiceArea(p, q, s), 0.0) << "triangle " << t / 4;
    sum += 0.5 * twiceArea(p, q, s);
    for (int byU = 0; byU < 2; ++byU)
      for (double w : byU ? u : v)
      {
        const double a = std::fabs(w);
        const double c[3] = {byU ? p.x : p.y, byU ? q.x : q.y, byU ? s.x : s.y};
        const bool below = c[0] < a - 1e-9 || c[1] < a - 1e-9 || c[2] < a - 1e-9;
        const bool above = c[0] > a + 1e-9 || c[1] > a + 1e-9 || c[2] > a + 1e-9;
        EXPECT_FALSE(below && above) << (byU ? "u = " : "v = ") << a;
      }
  }
  EXPECT_NEAR(sum, area, 1e-12);
}

// The vertex indices used by triangles wholly below (side 0) or wholly
// above (side 1) the line at `at` (u when byU, else v).
std::set<OdInt32> usedOnSide(const Result& r, double at, bool byU, int side)
{
  std::set<OdInt32> used;
  for (std::size_t t = 0; t + 3 < r.faces.size(); t += 4)
  {
    bool all = true;
    for (int k = 1; k <= 3; ++k)
    {
      const OdGePoint3d& p = r.vertices[r.faces[t + k]];
      const double c = byU ? p.x : p.y;
      all = all && (side == 0 ? c <= at + 1e-12 : c >= at - 1e-12);
    }
    if (all)
      for (int k = 1; k <= 3; ++k)
        used.insert(r.faces[t + k]);
  }
  return used;
}

std::size_t sharedCount(const std::set<OdInt32>& a, const std::set<OdInt32>& b)
{
  std::size_t n = 0;
  for (OdInt32 i : a)
    n += b.count(i);
  return n;
}

bool inFixList(const Result& r, OdInt32 vertex)
{
  for (std::size_t t = 0; t + 3 < r.fixes.size(); t += 4)
    for (int k = 1; k <= 3; ++k)
      if (r.fixes[t + k] == vertex)
        return true;
  return false;
}
} // namespace

TEST(Triangulator, ATriangleInsideOneCellComesOutAsItIsWithNewVertices)
{
  const OdArray<double> u = lines({0, .5, 1}), v = lines({0, .5, 1});
  const Result r = refine(OdGePoint2d(.1, .1), OdGePoint2d(.4, .1), OdGePoint2d(.2, .4), u, v);
  ASSERT_EQ(r.faces.size(), 4u);
  ASSERT_EQ(r.vertices.size(), 3u);
  std::set<std::pair<double, double>> corners;
  for (const OdGePoint3d& p : r.vertices)
  {
    corners.insert({p.x, p.y});
    EXPECT_EQ(p.z, 0.0);
  }
  EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{.1, .1}, {.4, .1}, {.2, .4}}));
  EXPECT_TRUE(r.fixes.empty());
  expectCover(r, 0.5 * 0.3 * 0.3, u, v);
}

// A plain line: the fragments on its two sides meet in shared vertices. A
// marked line: each side has its own copies, all marked, and every triangle
// that meets them is in the fix list.
TEST(Triangulator, FragmentsShareTheCrossingsOfAPlainLineAndCopyThoseOfAMarkedOne)
{
  struct Case
  {
    const char* what;
    bool byU;
    bool marked;
    OdGePoint2d a, b, c;
  } cases[] = {
      {"plain v line", false, false, {.1, .1}, {.4, .1}, {.2, .9}},
      {"marked v line", false, true, {.1, .1}, {.4, .1}, {.2, .9}},
      {"plain u line", true, false, {.1, .1}, {.9, .2}, {.3, .4}},
      {"marked u line", true, true, {.1, .1}, {.9, .2}, {.3, .4}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const double cut = c.marked ? -.5 : .5;
    const OdArray<double> u = c.byU ? lines({0, cut, 1}) : lines({0, 1});
    const OdArray<double> v = c.byU ? lines({0, 1}) : lines({0, cut, 1});
    const Result r = refine(c.a, c.b, c.c, u, v);
    const OdGePoint3d pa(c.a.x, c.a.y, 0), pb(c.b.x, c.b.y, 0), pc(c.c.x, c.c.y, 0);
    expectCover(r, 0.5 * twiceArea(pa, pb, pc), u, v);
    const std::set<OdInt32> below = usedOnSide(r, .5, c.byU, 0), above = usedOnSide(r, .5, c.byU, 1);
    ASSERT_FALSE(below.empty());
    ASSERT_FALSE(above.empty());
    std::size_t onLine = 0;
    for (std::size_t i = 0; i < r.vertices.size(); ++i)
    {
      const OdGePoint3d& p = r.vertices[i];
      if (std::fabs((c.byU ? p.x : p.y) - .5) > 1e-12)
        continue;
      ++onLine;
      EXPECT_EQ(p.z, c.marked ? -1.0 : 0.0) << i;
      if (c.marked)
        EXPECT_TRUE(inFixList(r, OdInt32(i))) << i;
    }
    if (c.marked)
    {
      EXPECT_EQ(sharedCount(below, above), 0u);
      EXPECT_EQ(onLine, 4u);
    }
    else
    {
      EXPECT_EQ(sharedCount(below, above), 2u);
      EXPECT_EQ(onLine, 2u);
    }
  }
}

TEST(Triangulator, AVertexOnTheGridsBorderIsMarked)
{
  const OdArray<double> u = lines({0, .5, 1}), v = lines({0, .5, 1});
  const Result r = refine(OdGePoint2d(.1, 0), OdGePoint2d(.4, .2), OdGePoint2d(.2, .4), u, v);
  ASSERT_EQ(r.vertices.size(), 3u);
  for (std::size_t i = 0; i < r.vertices.size(); ++i)
  {
    const OdGePoint3d& p = r.vertices[i];
    EXPECT_EQ(p.z, p.y == 0 ? -1.0 : 0.0) << p.x << " " << p.y;
    if (p.y == 0)
      EXPECT_TRUE(inFixList(r, OdInt32(i)));
  }
  expectCover(r, 0.5 * twiceArea(OdGePoint3d(.1, 0, 0), OdGePoint3d(.4, .2, 0), OdGePoint3d(.2, .4, 0)), u, v);
}

// A line through the bottom edge is not above the bottom: no empty slice
// below it.
TEST(Triangulator, ALineThroughTheBottomEdgeDoesNotCount)
{
  const OdArray<double> u = lines({0, 1}), v = lines({0, .5, 1});
  const Result r = refine(OdGePoint2d(.1, .5), OdGePoint2d(.4, .5), OdGePoint2d(.1, .9), u, v);
  EXPECT_EQ(r.faces.size(), 4u);
  EXPECT_EQ(r.vertices.size(), 3u);
  expectCover(r, 0.5 * 0.3 * 0.4, u, v);
}

// Triangles across several lines of both families, marked and plain: the
// fragments still tile the triangle, none crossing a line.
TEST(Triangulator, TrianglesAcrossManyLinesAreTiled)
{
  const OdArray<double> u = lines({0, .2, -.35, .4, .6, -.8, 1}), v = lines({0, -.25, .5, .75, 1});
  const OdGePoint2d tris[][3] = {
      {{.05, .05}, {.95, .3}, {.4, .95}},
      {{.5, .1}, {.9, .9}, {.1, .6}},
      {{.2, .1}, {.6, .1}, {.4, .9}},
      {{.35, .3}, {.8, .3}, {.8, .75}},
  };
  for (const auto& t : tris)
  {
    const Result r = refine(t[0], t[1], t[2], u, v);
    const double area = 0.5 * twiceArea(OdGePoint3d(t[0].x, t[0].y, 0), OdGePoint3d(t[1].x, t[1].y, 0),
                                        OdGePoint3d(t[2].x, t[2].y, 0));
    SCOPED_TRACE(area);
    EXPECT_GT(r.faces.size() / 4, 3u);
    expectCover(r, area, u, v);
    // Vertices on a marked line are marked and fixed.
    std::set<OdInt32> used;
    for (std::size_t f = 0; f + 3 < r.faces.size(); f += 4)
      used.insert(r.faces.begin() + std::ptrdiff_t(f + 1), r.faces.begin() + std::ptrdiff_t(f + 4));
    for (OdInt32 i : used)
    {
      const OdGePoint3d& p = r.vertices[std::size_t(i)];
      const bool onMarked = std::fabs(p.x - .35) < 1e-12 || std::fabs(p.x - .8) < 1e-12 || std::fabs(p.y - .25) < 1e-12;
      if (onMarked)
      {
        EXPECT_EQ(p.z, -1.0) << p.x << " " << p.y;
        EXPECT_TRUE(inFixList(r, i)) << p.x << " " << p.y;
      }
    }
  }
}

TEST(Triangulator, AnIndexOutsideTheVerticesIsAnError)
{
  OdArray<OdGePoint3d> in;
  in.push_back(OdGePoint3d(0, 0, 0));
  Triangulator t(lines({0, 1}), lines({0, 1}), &in);
  const OdInt32 tri[3] = {0, 1, 2};
  EXPECT_THROW(t.addTriangle(tri, nullptr), OdError);
}

// The drawing takes a marked vertex's normal from the first listed triangle
// that meets it, so every marked vertex of a face must meet one; a fan
// triangle whose only marked vertices met an earlier listed triangle of its
// fan is not listed again.
TEST(Triangulator, EveryMarkedVertexMeetsAListedTriangleAndNoFanTriangleIsListedTwice)
{
  const OdArray<double> u = lines({0, .2, -.35, .4, .6, -.8, -1}), v = lines({0, -.25, .5, .75, -1});
  const OdGePoint2d tris[][3] = {
      {{.05, .05}, {.95, .3}, {.4, .95}},
      {{0, 0}, {1, 0}, {1, 1}},
      {{.2, .1}, {.6, .1}, {.4, .9}},
  };
  for (const auto& t : tris)
  {
    const Result r = refine(t[0], t[1], t[2], u, v);
    std::set<std::vector<OdInt32>> faces, listed;
    std::set<OdInt32> marked;
    for (std::size_t f = 0; f + 3 < r.faces.size(); f += 4)
    {
      faces.insert({r.faces[f + 1], r.faces[f + 2], r.faces[f + 3]});
      for (int k = 1; k <= 3; ++k)
        if (r.vertices[std::size_t(r.faces[f + k])].z < 0)
          marked.insert(r.faces[f + k]);
    }
    ASSERT_FALSE(marked.empty());
    for (std::size_t f = 0; f + 3 < r.fixes.size(); f += 4)
    {
      ASSERT_EQ(r.fixes[f], 3);
      const std::vector<OdInt32> tri{r.fixes[f + 1], r.fixes[f + 2], r.fixes[f + 3]};
      EXPECT_TRUE(faces.count(tri)) << "listed triangle " << f / 4 << " is no face";
      EXPECT_TRUE(listed.insert(tri).second) << "listed twice: " << f / 4;
    }
    for (OdInt32 i : marked)
      EXPECT_TRUE(inFixList(r, i)) << r.vertices[std::size_t(i)].x << " " << r.vertices[std::size_t(i)].y;
  }
}

// The output stops at the cap: exactly that many triangles, each listed fix
// one of them, and the triangulator says it stopped.
TEST(Triangulator, OutputStopsAtTheTriangleCap)
{
  OdArray<double> u, v;
  for (int i = 0; i <= 20; ++i)
  {
    u.push_back(i / 20.0);
    v.push_back(-(i / 20.0));
  }
  OdArray<OdGePoint3d> in;
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)})
    in.push_back(p);
  const OdInt32 tri[3] = {0, 1, 2};
  const struct
  {
    std::size_t cap;
    bool capped;
  } cases[] = {{7, true}, {1, true}, {1000000, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.cap);
    Triangulator t(u, v, &in);
    t.setMaxTriangles(c.cap);
    t.addTriangle(tri, nullptr);
    EXPECT_EQ(t.capped(), c.capped);
    const std::size_t made = t.outFaces().size() / 4;
    if (c.capped)
      EXPECT_EQ(made, c.cap);
    else
      EXPECT_GE(made, 400u);
    std::set<std::vector<OdInt32>> faces;
    for (std::size_t f = 0; f + 3 < t.outFaces().size(); f += 4)
      faces.insert({t.outFaces()[f + 1], t.outFaces()[f + 2], t.outFaces()[f + 3]});
    for (std::size_t f = 0; f + 3 < t.outFixes().size(); f += 4)
      EXPECT_TRUE(faces.count({t.outFixes()[f + 1], t.outFixes()[f + 2], t.outFixes()[f + 3]}));
  }
}

// A surface with as many knots as a hostile file may give: the mesh stops
// at its cap within a time budget instead of growing without bound.
TEST(Triangulator, AGridOfTheLargestSizeStopsAtTheMeshCapInTime)
{
  std::vector<double> knots;
  for (int i = 0; i <= 1600; ++i)
    knots.push_back(i / 1600.0);
  NURBSTools2::Mesh mesh;
  const auto start = std::chrono::steady_clock::now();
  NURBSTools2::tessellateTrimmedSurface({}, false, NURBSTools2::Rect(), knots, knots, 10, mesh);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LE(mesh.faceList.size() / 4, NURBSTools2::kMaxTriangles);
  EXPECT_GT(mesh.faceList.size() / 4, 0u);
  EXPECT_TRUE(mesh.capped);
  EXPECT_LT(seconds, 60.0);
}
