// Terrain models of n x n vertex grids over a rolling surface: the time of
// their major and minor contours, and of saving a terrain into its
// X-attributes (vertices given in shuffled order, so the save sorts them;
// the contours are taken of the grid in stored order),
// each for a grid of 100 x 100 and of 200 x 200 vertices, and their ratios.
// Four times the vertices should cost at most 5 times for the contours
// and at most 6 times for the save (no quadratic step).
// Usage: bench_dgn_terrain [rounds [grid size ...]]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "DgnBenchSupport.h"
#include "terrain/DgTerrainElements.h"
#include "terrain/DgTerrainControlElementImpl.h"

namespace
{
// Hills and pits of about 20 cells across over a gentle slope: both grids
// hold many whole hills, so the larger one is four times the smaller in
// kind as well as in size.
double height(int x, int y)
{
  return 10.0 * std::sin(0.3 * x) * std::cos(0.3 * y) + 0.02 * (x + y);
}

// The grid's vertices and triangles; the vertices in the order a saved
// terrain holds them (by x, then y), or shuffled (in a fixed order).
OdDgTerrainControlElementPtr terrain(int n, bool shuffled)
{
  const OdUInt32 count = static_cast<OdUInt32>(n * n);
  std::vector<OdUInt32> place(count);
  for (OdUInt32 i = 0; i < count; ++i)
    place[i] = i;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      place[y * n + x] = static_cast<OdUInt32>(x * n + y);
  OdUInt32 seed = 12345;
  for (OdUInt32 i = count; shuffled && i-- > 1;)
  {
    seed = seed * 1103515245u + 12345u;
    std::swap(place[i], place[(seed >> 8) % (i + 1)]);
  }
  OdGePoint3dArray vertices;
  vertices.resize(count);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      vertices[place[y * n + x]] = OdGePoint3d(x, y, height(x, y));
  OdDgTerrainControlElementPtr c = OdDgTerrainControlElement::createObject();
  c->setOpenMode(kDgForWrite);
  c->setVertices(vertices);
  auto id = [&](int x, int y) { return place[y * n + x]; };
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x)
    {
      c->addTriangle(OdDgTerrainTriangle{id(x, y), id(x + 1, y), id(x + 1, y + 1), true});
      c->addTriangle(OdDgTerrainTriangle{id(x, y), id(x + 1, y + 1), id(x, y + 1), true});
    }
  return c;
}

struct Figures
{
  double contours = 1e30, save = 1e30;
  std::size_t polylines = 0, points = 0, parts = 0;
};

Figures measure(int n, int rounds)
{
  Figures f;
  for (int r = 0; r < rounds; ++r)
  {
    OdDgTerrainControlElementPtr c = terrain(n, false);
    OdDgTerrainFlagArray flags;
    auto t0 = std::chrono::steady_clock::now();
    const OdDgTerrainPolylineArray majors = c->getMajorContours(c->vertices(), flags, 2.0);
    const OdDgTerrainPolylineArray minors = c->getMinorContours(c->vertices(), flags, 0.5, 2.0);
    f.contours = std::min(f.contours, seconds(t0));
    f.polylines = majors.size() + minors.size();
    f.points = 0;
    for (const OdDgTerrainPolylineArray* kind : {&majors, &minors})
      for (const OdGePoint3dArray& p : *kind)
        f.points += p.size();
    c = terrain(n, true);
    t0 = std::chrono::steady_clock::now();
    OdDgByteArray record;
    c->writeRecord(record);
    f.save = std::min(f.save, seconds(t0));
    f.parts = c->getAllXAttributes().size();
  }
  return f;
}
} // namespace

int main(int argc, char** argv)
{
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  DgnBench bench;
  // Other sizes on request, to see how the times grow.
  for (int i = 2; i < argc; ++i)
  {
    const int n = std::max(2, std::atoi(argv[i]));
    const Figures f = measure(n, rounds);
    std::printf("%dx%d: contours %.3f ms (%zu points), save %.3f ms\n", n, n, f.contours * 1e3, f.points, f.save * 1e3);
  }
  const Figures small = measure(100, rounds);
  const Figures large = measure(200, rounds);
  std::printf("contours 100x100: %.3f ms (%zu polylines, %zu points)\n", small.contours * 1e3, small.polylines,
              small.points);
  std::printf("contours 200x200: %.3f ms (%zu polylines, %zu points)\n", large.contours * 1e3, large.polylines,
              large.points);
  const double contourRatio = large.contours / small.contours;
  std::printf("contours 200x200 / 100x100: %.2f (goal <= 5)\n", contourRatio);
  std::printf("save 10,000 vertices: %.3f ms (%zu X-attributes)\n", small.save * 1e3, small.parts);
  std::printf("save 40,000 vertices: %.3f ms (%zu X-attributes)\n", large.save * 1e3, large.parts);
  const double saveRatio = large.save / small.save;
  std::printf("save 40,000 / 10,000: %.2f (goal <= 6)\n", saveRatio);
  // A missed goal fails the run, so that a script running the benchmarks
  // sees it (a ratio that is not a number counts as missed).
  bool met = true;
  if (!(contourRatio <= 5.0))
  {
    std::printf("FAILED: the contour ratio %.2f is above 5\n", contourRatio);
    met = false;
  }
  if (!(saveRatio <= 6.0))
  {
    std::printf("FAILED: the save ratio %.2f is above 6\n", saveRatio);
    met = false;
  }
  return met ? 0 : 1;
}
