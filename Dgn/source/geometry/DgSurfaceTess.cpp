/*
 * Turns the trim boundaries of a B-spline surface into a triangle mesh in the parameter plane,
 * with z left at 0. Boundaries are first filtered, nested and given a hole or outline sign, and
 * their extents fix the range of the grid lines. The clipper then resolves the loops into
 * contours, a sweep in v cuts these into trapezoids, and the triangulator splits the resulting
 * triangles along the grid. Grid lines stay sorted by magnitude and carry a sign, so code here
 * compares their absolute values. Caps on points, lines, edge visits and triangles bound the work,
 * and a sweep or triangulation cut short sets the mesh's capped flag.
 */
#include "geometry/DgSurfaceTess.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgSurfaceTriangulator.h"
#include "OdGeNurbSurface.h"
#include "cells/DgSurfaceClipBoundary.h"

namespace NURBSTools2
{
namespace
{
bool finite(const OdGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Points that are not finite are left out, so one bad coordinate cannot spoil the box that later
// sets the grid range.
void addToExtents(OdGeExtents2d& extents, const OdGePoint2d& p)
{
  if (!finite(p))
    return;
  extents.addPoint(p);
}

// Four corners without repeating the first; the code that walks loops closes them itself by taking
// the index modulo the size.
std::vector<OdGePoint2d> rectangleLoop(const Rect& r)
{
  return {OdGePoint2d(r.uMin, r.vMin), OdGePoint2d(r.uMin, r.vMax), OdGePoint2d(r.uMax, r.vMax),
          OdGePoint2d(r.uMax, r.vMin)};
}

// A representative point of a loop: one that does not touch the rectangle.
OdGePoint2d representative(const TrimLoop& loop, const Rect& r)
{
  // An empty loop has no point to offer, and front() below needs at least one.
  if (loop.points.empty())
    return OdGePoint2d(0, 0);
  for (const OdGePoint2d& p : loop.points)
  {
    // A point on the rectangle's border gives no clear answer when tested against the rectangle
    // loop, so an interior point is preferred. When every point touches the border, the first one
    // has to do.
    const bool touches = std::fabs(p.x - r.uMin) <= 1e-10 || std::fabs(p.x - r.uMax) <= 1e-10 ||
                         std::fabs(p.y - r.vMin) <= 1e-10 || std::fabs(p.y - r.vMax) <= 1e-10;
    if (!touches)
      return p;
  }
  return loop.points.front();
}
} // namespace

// Even-odd test that counts the edges crossed on the side of smaller x. For (0.5, 0.5) in the unit
// square only the edge at x = 0 counts, which is odd, so the point is inside. An empty loop
// contains nothing.
bool isPointInLoop(const OdGePoint2d& point, const std::vector<OdGePoint2d>& loop)
{
  const std::size_t n = loop.size();
  int count = 0;
  const double x = point.x, y = point.y;
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdGePoint2d& a = loop[i];
    const OdGePoint2d& b = loop[(i + 1) % n];
    // An edge takes part only when one end is below y and the other is at or above it. A vertex
    // exactly at y is therefore counted once where the outline passes through it, and horizontal
    // edges, which have no single crossing, drop out.
    if ((a.y >= y && b.y >= y) || (y > a.y && y > b.y) || a.y == b.y)
      continue;
    if (std::fabs(a.x - b.x) <= 1e-10 && std::fabs(a.x - x) <= 1e-10)
      continue;
    // Cross-multiplied form of comparing x with the edge's x at height y, which avoids a division.
    // The comparison turns round for a descending edge, hence the test against a.y > b.y on the
    // next line.
    const bool side = (x - a.x) * (b.y - a.y) > (y - a.y) * (b.x - a.x);
    if (side != (a.y > b.y))
      ++count;
  }
  return (count & 1) != 0;
}

// Changes the points in place, even when the answer is false, so callers pass a copy they can
// discard. The area is measured after the shift, on the points as they will be used.
bool wrapBoundaryAndCheckArea(std::vector<OdGePoint2d>& points, const Rect& r, bool strict)
{
  if (points.empty())
    return false;
  for (OdGePoint2d& p : points)
  {
    if (p.x < r.uMin)
      p.x += r.uMax;
    else if (p.x > r.uMax)
      p.x -= r.uMax;
    if (p.y < r.vMin)
      p.y += r.vMax;
    else if (p.y > r.vMax)
      p.y -= r.vMax;
  }
  // Shoelace sum, which is twice the signed area; fabs makes the direction of the loop irrelevant.
  // A square of side 0.002 gives 8e-6, so it passes the strict limit of 1e-8 but not the normal
  // one of 1e-5.
  double sum = 0.0;
  const std::size_t n = points.size();
  for (std::size_t i = 1; i < n; ++i)
    sum += points[i - 1].x * points[i].y - points[i].x * points[i - 1].y;
  // The closing edge is added only when the last point does not already repeat the first.
  if (!points.back().isEqualTo(points.front()))
    sum += points[n - 1].x * points[0].y - points[0].x * points[n - 1].y;
  // A sum that is not finite encloses nothing usable.
  return std::isfinite(sum) && std::fabs(sum) > (strict ? 1e-8 : 1e-5);
}

void collectTrimLoops(const OdDgBSplineSurface& surface, const Rect& rect, std::vector<OdGePoint3d>& vertices,
                      std::vector<OdInt32>& faceList, OdGeExtents2d& extents, std::vector<TrimLoop>& loops)
{
  const OdUInt32 count = surface.getBoundariesCount();
  std::vector<std::vector<OdGePoint2d>> boundaries(count);
  // A boundary that cannot be read stays as an empty entry, which the area check rejects later.
  // Keeping its slot means index 0 still refers to the surface's first boundary.
  for (OdUInt32 i = 0; i < count; ++i)
    if (surface.getBoundary(i, boundaries[i]) != eOk)
      boundaries[i].clear();
  collectTrimLoops(boundaries, surface.getTrimInsideFlag(), rect, vertices, faceList, extents, loops);
}

void collectTrimLoops(const std::vector<std::vector<OdGePoint2d>>& boundaries, bool trimInside, const Rect& rect,
                      std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faceList, OdGeExtents2d& extents,
                      std::vector<TrimLoop>& loops)
{
  std::vector<TrimLoop> found;
  std::size_t total = 0;
  // Without trimInside the rectangle itself is the outer loop, and boundaries lying in it are
  // found as contained loops below.
  if (!trimInside)
  {
    TrimLoop r;
    r.points = rectangleLoop(rect);
    found.push_back(r);
    addToExtents(extents, OdGePoint2d(rect.uMin, rect.vMin));
    addToExtents(extents, OdGePoint2d(rect.uMax, rect.vMax));
    total += 4;
  }
  for (std::size_t i = 0; i < boundaries.size(); ++i)
  {
    std::vector<OdGePoint2d> points = boundaries[i];
    // The limit covers all loops together, the rectangle's four points included. The first
    // boundary that would pass it ends the collection, so later ones are not looked at either.
    if (total + points.size() > kMaxLoopPoints)
      break;
    bool allFinite = true;
    for (const OdGePoint2d& p : points)
      allFinite = allFinite && finite(p);
    // One coordinate that is not finite drops the whole boundary. The extents are updated only
    // after this test, so a rejected loop does not widen the grid.
    if (!allFinite || !wrapBoundaryAndCheckArea(points, rect, trimInside && i == 0))
      continue;
    for (const OdGePoint2d& p : points)
      addToExtents(extents, p);
    total += points.size();
    TrimLoop loop;
    loop.points.swap(points);
    found.push_back(std::move(loop));
  }
  // When trimming keeps the inside but no boundary was usable, the full rectangle stands in, so
  // the surface is shown untrimmed.
  if (found.empty() && trimInside)
  {
    TrimLoop r;
    r.points = rectangleLoop(rect);
    found.push_back(r);
    addToExtents(extents, OdGePoint2d(rect.uMin, rect.vMin));
    addToExtents(extents, OdGePoint2d(rect.uMax, rect.vMax));
  }
  const std::size_t n = found.size();
  std::vector<OdGePoint2d> reps(n);
  for (std::size_t i = 0; i < n; ++i)
    reps[i] = representative(found[i], rect);
  // Records containment at any level, not only the direct parent. Each loop is judged by its one
  // representative point, which relies on loops not crossing each other.
  for (std::size_t h = 0; h < n; ++h)
    for (std::size_t l = 0; l < n; ++l)
      if (h != l && isPointInLoop(reps[l], found[h].points))
        found[h].contained.push_back(static_cast<OdUInt32>(l));
  for (std::size_t i = 0; i < n; ++i)
  {
    found[i].group = static_cast<OdUInt32>(i);
    found[i].depth = 0;
  }
  // Deepening ends: a loop only moves into another group, and depths stay
  // below the loop count.
  for (std::size_t pass = 0; pass <= n; ++pass)
  {
    bool changed = false;
    for (std::size_t h = 0; h < n; ++h)
      for (OdUInt32 m : found[h].contained)
        if (found[m].depth < found[h].depth + 1 && found[m].group != found[h].group)
        {
          found[m].depth = found[h].depth + 1;
          found[m].group = found[h].group;
          changed = true;
        }
    if (!changed)
      break;
  }
  std::vector<OdUInt32> stack, order;
  std::vector<bool> placed(n, false);
  for (std::size_t i = 0; i < n; ++i)
    if (found[i].depth == 0)
      stack.push_back(static_cast<OdUInt32>(i));
  // Walks from the loops of depth 0 inwards, one depth at a time, and flips the hole flag at each
  // step. A loop can be pushed by more than one container, and the placed check keeps it from
  // being written twice.
  while (!stack.empty())
  {
    const OdUInt32 top = stack.back();
    stack.pop_back();
    if (placed[top])
      continue;
    placed[top] = true;
    order.push_back(top);
    for (OdUInt32 m : found[top].contained)
      if (found[m].depth == found[top].depth + 1 && !placed[m])
      {
        found[m].hole = !found[top].hole;
        stack.push_back(m);
      }
  }
  std::size_t points = 0;
  for (OdUInt32 i : order)
    points += found[i].points.size();
  vertices.reserve(vertices.size() + points);
  // Room for one index per point and one leading count per loop.
  faceList.reserve(faceList.size() + points + order.size());
  for (OdUInt32 i : order)
  {
    TrimLoop& loop = found[i];
    const OdInt32 count = static_cast<OdInt32>(loop.points.size());
    // Each loop is written as a count followed by its vertex indices, the count negated for a
    // hole. A rectangle followed by a triangular hole gives 4, 0, 1, 2, 3, -3, 4, 5, 6 when the
    // vertex list starts empty.
    faceList.push_back(loop.hole ? -count : count);
    for (const OdGePoint2d& p : loop.points)
    {
      faceList.push_back(static_cast<OdInt32>(vertices.size()));
      vertices.emplace_back(p.x, p.y, 0.0);
      // These bounds are read again in meshLoops, where minV and maxV decide which flat stretches
      // need a grid line.
      loop.minU = std::min(loop.minU, p.x);
      loop.minV = std::min(loop.minV, p.y);
      loop.maxU = std::max(loop.maxU, p.x);
      loop.maxV = std::max(loop.maxV, p.y);
    }
  }
  // Appended in collection order, which can differ from the order in which the vertices and faces
  // were written.
  loops.insert(loops.end(), found.begin(), found.end());
}

namespace
{
// Every knot takes part, those outside the range too: the knot lines at the
// ends of a surface trimmed inside its rectangle stay its first and last lines.
void insertKnotLines(const std::vector<double>& knots, std::vector<double>& lines)
{
  for (double w : knots)
  {
    // Once the cap is reached the remaining knots get no line of their own.
    if (!std::isfinite(w) || int(lines.size()) >= kMaxGridLines)
      continue;
    bool done = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i)
    {
      if (std::fabs(std::fabs(lines[i]) - w) <= 1e-7)
      {
        lines[i] = -std::fabs(lines[i]);
        done = true;
      }
      else if (std::fabs(lines[i]) > w)
      {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), -w);
        done = true;
      }
    }
    if (!done)
      lines.push_back(-w);
  }
}

// Compares neighbours only, so the knots must be sorted. 0, 0, 0, 1, 1, 1 gives 2, meaning a
// single span.
int distinctKnots(const std::vector<double>& knots)
{
  int n = 0;
  for (std::size_t i = 0; i < knots.size(); ++i)
    if (i == 0 || std::fabs(knots[i] - knots[i - 1]) > 1e-10)
      ++n;
  return n;
}
} // namespace

namespace
{
// The grid for tU and tV lines before the single-span adjustment.
void gridLines(const std::vector<double>& uKnots, const std::vector<double>& vKnots, int tU, int tV, int density,
               double uMin, double vMin, double uMax, double vMax, std::vector<double>& uLines,
               std::vector<double>& vLines)
{
  uLines.clear();
  vLines.clear();
  // Both line lists stay empty for a range that is not finite.
  if (!std::isfinite(uMin) || !std::isfinite(uMax) || !std::isfinite(vMin) || !std::isfinite(vMax))
    return;
  // Turns a number of intervals into a number of lines. Capping at a quarter of the limit means
  // that even the doubling below uses only about half of it, which leaves room for knot lines.
  tU = std::min(tU, kMaxGridLines / 4) + 1;
  tV = std::min(tV, kMaxGridLines / 4) + 1;
  // A single span in one direction moves lines to the other one. With density 10 both start at 11;
  // a single span in u alone gives 5 and 22, and single spans in both give 10 and 11.
  if (distinctKnots(uKnots) <= 2 && density <= 29)
  {
    tU /= 2;
    tV *= 2;
  }
  if (distinctKnots(vKnots) <= 2 && density <= 29)
  {
    tU *= 2;
    tV /= 2;
  }
  // At least two lines, the ends of the range, which also keeps the divisor tU - 1 or tV - 1 from
  // being zero.
  tU = std::max(tU, 2);
  tV = std::max(tV, 2);
  for (int m = 0; m < tU; ++m)
    uLines.push_back(uMin + m * (uMax - uMin) / (tU - 1));
  for (int m = 0; m < tV; ++m)
    vLines.push_back(vMin + m * (vMax - vMin) / (tV - 1));
  insertKnotLines(uKnots, uLines);
  insertKnotLines(vKnots, vLines);
}
} // namespace

void buildGridLines(const std::vector<double>& uKnots, const std::vector<double>& vKnots, int density, double uMin,
                    double vMin, double uMax, double vMax, std::vector<double>& uLines, std::vector<double>& vLines)
{
  if (density < 1)
    density = 10;
  density = std::min(density, kMaxGridLines / 4);
  gridLines(uKnots, vKnots, density, density, density, uMin, vMin, uMax, vMax, uLines, vLines);
}

void buildGridLines(const OdDgBSplineSurface& surface, const std::vector<double>& uKnots,
                    const std::vector<double>& vKnots, std::vector<double>& uLines, std::vector<double>& vLines,
                    int density, double uMin, double vMin, double uMax, double vMax, int useRuleLines)
{
  // A negative density asks the host for its setting; a surface without a database or host
  // services gets 10.
  if (density < 0)
  {
    const OdDgDatabase* db = surface.database();
    const OdDgHostAppServices* host = db ? db->appServices() : nullptr;
    density = host ? host->getSurfaceGridLines() : 10;
  }
  // A host that asks for no lines, or a count past the cap, is bounded.
  if (density < 1)
    density = 10;
  density = std::min(density, kMaxGridLines / 4);
  OdUInt32 ruleU = 0, ruleV = 0;
  if (surface.getNumberOfRuleLinesU(ruleU) != eOk)
    ruleU = 0;
  if (surface.getNumberOfRuleLinesV(ruleV) != eOk)
    ruleV = 0;
  // The unsigned count is limited before the cast, so a huge stored value cannot turn negative as
  // an int. Four rule lines become 3 intervals here, and gridLines adds the one back.
  const OdUInt32 cap = OdUInt32(kMaxGridLines / 4) + 1;
  int tU = int(std::min(ruleU, cap)) - 1, tV = int(std::min(ruleV, cap)) - 1;
  // Rule lines count only when asked for and when there are at least three of them; otherwise the
  // density applies. A failed read was set to 0 and ends up here too.
  if (tU <= 1 || useRuleLines != 1)
    tU = density;
  if (tV <= 1 || useRuleLines != 1)
    tV = density;
  gridLines(uKnots, vKnots, tU, tV, density, uMin, vMin, uMax, vMax, uLines, vLines);
}

// Passes the loops through the clipper and unpacks its result into contours and matching hole
// flags, one flag per contour. Both lists come back empty when nothing usable goes in or the
// clipper fails, and meshLoops relies on that to fall back to a box.
void normaliseLoops(const std::vector<std::vector<OdGePoint2d>>& loops, std::vector<std::vector<OdGePoint2d>>& contours,
                    std::vector<bool>& holes)
{
  contours.clear();
  holes.clear();
  // Points that are not finite drop out of their loop; loops left without
  // an area bound nothing.
  std::vector<std::vector<OdGePoint3d>> flat;
  for (const auto& l : loops)
  {
    std::vector<OdGePoint3d> loop;
    for (const OdGePoint2d& p : l)
      if (finite(p))
        loop.emplace_back(p.x, p.y, 0.0);
    if (loop.size() >= 3)
      flat.push_back(std::move(loop));
  }
  if (flat.empty())
    return;
  OdStaticRxObject<OdGiCreateClippedShellContours> collector;
  std::vector<OdGePoint2d> points;
  std::vector<OdInt32> faces;
  if (!odDgDrawSurfaceWithComplexClipBoundary(collector, flat, points, faces, 1e-10))
    return;
  for (std::size_t at = 0; at < faces.size();)
  {
    const OdInt32 n = faces[at];
    // Widened to 64 bits before negating, since the smallest 32-bit value has no positive
    // counterpart.
    const std::size_t count = static_cast<std::size_t>(n < 0 ? -static_cast<OdInt64>(n) : n);
    // A zero count or a record running past the end stops the reading; the contours read so far
    // are kept.
    if (count == 0 || at + count >= faces.size())
      break;
    std::vector<OdGePoint2d> contour;
    for (std::size_t k = 1; k <= count; ++k)
    {
      const OdInt32 index = faces[at + k];
      if (index >= 0 && static_cast<std::size_t>(index) < points.size())
        contour.push_back(points[static_cast<std::size_t>(index)]);
    }
    contours.push_back(std::move(contour));
    holes.push_back(n < 0);
    at += 1 + count;
  }
}

// Cuts the line u = value (byU) or v = value against the polygons and appends the parts inside, by
// even-odd pairing. For the unit square with a hole from 0.25 to 0.75, the line at 0.5 hits 0,
// 0.25, 0.75 and 1, which gives the pieces 0 to 0.25 and 0.75 to 1.
void clipLineByLoops(const std::vector<std::vector<OdGePoint2d>>& polygons, double value, bool byU,
                     std::vector<std::pair<OdGePoint2d, OdGePoint2d>>& pieces)
{
  if (!std::isfinite(value))
    return;
  std::vector<double> hits;
  for (const auto& poly : polygons)
  {
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i)
    {
      const OdGePoint2d& a = poly[i];
      const OdGePoint2d& b = poly[(i + 1) % n];
      const double ca = byU ? a.x : a.y, cb = byU ? b.x : b.y;
      // Half-open edges: a line through a vertex counts it once.
      if (!((ca <= value && value < cb) || (cb <= value && value < ca)))
        continue;
      // The half-open test has already excluded ca == cb, so the division is defined.
      const double t = (value - ca) / (cb - ca);
      const double along = byU ? a.y + t * (b.y - a.y) : a.x + t * (b.x - a.x);
      if (std::isfinite(along))
        hits.push_back(along);
    }
  }
  std::sort(hits.begin(), hits.end());
  for (std::size_t i = 0; i + 1 < hits.size(); i += 2)
  {
    if (hits[i + 1] - hits[i] <= 1e-10)
      continue;
    if (byU)
      pieces.emplace_back(OdGePoint2d(value, hits[i]), OdGePoint2d(value, hits[i + 1]));
    else
      pieces.emplace_back(OdGePoint2d(hits[i], value), OdGePoint2d(hits[i + 1], value));
  }
}

namespace
{
// A non-horizontal contour edge with its lower end first. Callers must keep lo.y < hi.y, as xAt
// divides by the difference.
struct Edge
{
  OdGePoint2d lo, hi; // lo.y < hi.y
  double xAt(double y) const
  {
    // At its ends the edge returns the stored coordinate itself, so trapezoids above and below a
    // vertex meet without a rounding gap.
    if (y <= lo.y)
      return lo.x;
    if (y >= hi.y)
      return hi.x;
    return lo.x + (hi.x - lo.x) * (y - lo.y) / (hi.y - lo.y);
  }
};

} // namespace

namespace
{
// Lets both entry points share meshLoops while each brings its own way of choosing lines; the
// range is known only once the loops have been collected.
typedef std::function<void(double uMin, double vMin, double uMax, double vMax, std::vector<double>& uLines,
                           std::vector<double>& vLines)>
    GridBuilder;
void meshLoops(std::vector<TrimLoop>& loops, const OdGeExtents2d& extents, const GridBuilder& grid, Mesh& mesh);
} // namespace

void tessellateTrimmedSurface(const std::vector<std::vector<OdGePoint2d>>& boundaries, bool trimInside,
                             const Rect& rect, const std::vector<double>& uKnots, const std::vector<double>& vKnots,
                             int density, Mesh& mesh)
{
  // Cleared first, because meshLoops returns without touching the mesh when the extents are not
  // valid.
  mesh = Mesh();
  std::vector<OdGePoint3d> loopVertices;
  std::vector<OdInt32> loopFaces;
  OdGeExtents2d extents;
  std::vector<TrimLoop> loops;
  collectTrimLoops(boundaries, trimInside, rect, loopVertices, loopFaces, extents, loops);
  meshLoops(loops, extents,
            [&](double u0, double v0, double u1, double v1, std::vector<double>& u, std::vector<double>& v) {
              buildGridLines(uKnots, vKnots, density, u0, v0, u1, v1, u, v);
            },
            mesh);
}

void tessellateTrimmedSurface(const OdDgBSplineSurface& surface, const OdGeNurbSurface& nurbs, const Rect& rect,
                             std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faceList,
                             std::vector<OdInt32>& fixList)
{
  std::vector<OdGePoint3d> loopVertices;
  std::vector<OdInt32> loopFaces;
  OdGeExtents2d extents;
  std::vector<TrimLoop> loops;
  collectTrimLoops(surface, rect, loopVertices, loopFaces, extents, loops);
  const std::vector<double> ku(nurbs.uKnots().getPtr(), nurbs.uKnots().getPtr() + nurbs.numKnotsInU());
  const std::vector<double> kv(nurbs.vKnots().getPtr(), nurbs.vKnots().getPtr() + nurbs.numKnotsInV());
  Mesh mesh;
  // The host's density and the uniform counts: the rule lines are the
  // wireframe's, not the mesh's.
  meshLoops(loops, extents,
            [&](double u0, double v0, double u1, double v1, std::vector<double>& u, std::vector<double>& v) {
              buildGridLines(surface, ku, kv, u, v, -1, u0, v0, u1, v1, 0);
            },
            mesh);
  vertices.swap(mesh.vertices);
  faceList.swap(mesh.faceList);
  fixList.swap(mesh.fixList);
}

namespace
{
void meshLoops(std::vector<TrimLoop>& loops, const OdGeExtents2d& extents, const GridBuilder& grid, Mesh& mesh)
{
  if (!extents.isValidExtents())
    return;
  std::vector<std::vector<OdGePoint2d>> raw;
  for (const TrimLoop& l : loops)
    raw.push_back(l.points);
  std::vector<std::vector<OdGePoint2d>> contours;
  std::vector<bool> holes;
  normaliseLoops(raw, contours, holes);
  const OdGePoint2d emin = extents.minPoint(), emax = extents.maxPoint();
  if (contours.empty())
  {
    // Loops the clipper leaves nothing of: the box of the loops, untrimmed,
    // and the loops gone with their turning vertices.
    contours.push_back({emin, OdGePoint2d(emax.x, emin.y), emax, OdGePoint2d(emin.x, emax.y)});
    loops.clear();
  }
  std::vector<double> uLines, vLines;
  // The grid spans the box of the accepted loops, not the whole parameter rectangle.
  grid(emin.x, emin.y, emax.x, emax.y, uLines, vLines);
  // Turning vertices (local extremes in v, and the ends of flat stretches
  // at a loop's lowest or highest v) get a u line of their own, unmarked.
  // A loop is walked closed: a stored last point that repeats the first is
  // the same vertex, so its neighbours are the points on either side of
  // the pair, never the zero-length edge between them.
  for (const TrimLoop& l : loops)
  {
    std::size_t n = l.points.size();
    if (n > 1 && l.points[n - 1].isEqualTo(l.points[0]))
      --n;
    if (n < 3)
      continue;
    for (std::size_t i = 0; i < n && int(uLines.size()) < kMaxGridLines; ++i)
    {
      const OdGePoint2d& p = l.points[i];
      const double in = p.y - l.points[(i + n - 1) % n].y, out = l.points[(i + 1) % n].y - p.y;
      const bool inFlat = std::fabs(in) <= 1e-10, outFlat = std::fabs(out) <= 1e-10;
      // A change of direction in v: heights 0, 1, 0 give in = 1 and out = -1 at the middle point.
      // Flat neighbours are handled separately by flatEnd.
      const bool extreme = !inFlat && !outFlat && (in > 0) != (out > 0);
      const bool flatEnd = inFlat != outFlat && (std::fabs(p.y - l.minV) <= 1e-10 || std::fabs(p.y - l.maxV) <= 1e-10);
      if (!(extreme || flatEnd) || !std::isfinite(p.x))
        continue;
      std::size_t at = 0;
      // Finds the place by magnitude, so the order the other grid code depends on is kept; a line
      // already within 1e-7 serves this vertex as well.
      while (at < uLines.size() && std::fabs(uLines[at]) < p.x - 1e-7)
        ++at;
      if (at < uLines.size() && std::fabs(std::fabs(uLines[at]) - p.x) <= 1e-7)
        continue;
      uLines.insert(uLines.begin() + static_cast<std::ptrdiff_t>(at), -p.x);
    }
  }

  std::vector<Edge> edges;
  std::vector<double> ys;
  for (const auto& c : contours)
    for (std::size_t i = 0; i < c.size(); ++i)
    {
      const OdGePoint2d& a = c[i];
      const OdGePoint2d& b = c[(i + 1) % c.size()];
      // The height is recorded before horizontal edges are skipped. With every vertex height as a
      // strip border, no edge starts or ends inside a strip.
      ys.push_back(a.y);
      if (a.y == b.y)
        continue;
      edges.push_back(a.y < b.y ? Edge{a, b} : Edge{b, a});
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Sorted by lower end so that the sweep can take up edges with one index that only moves
  // forward.
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.lo.y < r.lo.y; });

  // The region as triangles: the trapezoids between consecutive vertex
  // heights, each split in two.
  OdArray<OdGePoint3d> regionVertices;
  OdArray<OdInt32> regionFaces;
  auto addRegionTriangle = [&](const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c) {
    // Keeps only triangles with positive, counterclockwise area. Where two edges meet in a vertex
    // the trapezoid has a side of zero length, and its empty half is dropped here.
    if (!((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) > 0))
      return;
    const OdInt32 base = static_cast<OdInt32>(regionVertices.size());
    regionVertices.push_back(OdGePoint3d(a.x, a.y, 0.0));
    regionVertices.push_back(OdGePoint3d(b.x, b.y, 0.0));
    regionVertices.push_back(OdGePoint3d(c.x, c.y, 0.0));
    // A record is four integers, the count 3 and three indices, which is why sizes are divided by
    // 4 and the loop over the faces steps by 4.
    const OdInt32 tri[4] = {3, base, base + 1, base + 2};
    for (OdInt32 x : tri)
      regionFaces.push_back(x);
  };
  // The work done is bounded whatever the loops: a budget of edge visits.
  std::size_t budget = 50u * 1000u * 1000u;
  std::vector<const Edge*> active;
  std::size_t nextEdge = 0;
  for (std::size_t s = 0; s + 1 < ys.size() && !mesh.capped; ++s)
  {
    const double y0 = ys[s], y1 = ys[s + 1];
    if (!(y1 > y0))
      continue;
    while (nextEdge < edges.size() && edges[nextEdge].lo.y <= y0)
      active.push_back(&edges[nextEdge++]);
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->hi.y <= y0; }),
                 active.end());
    // Compared before subtracting, because the unsigned budget would otherwise wrap round to a
    // huge value.
    if (budget < active.size())
    {
      mesh.capped = true;
      break;
    }
    budget -= active.size();
    // Edges are ordered at mid-height, since two that share a vertex on a strip border have equal
    // x there and could not be told apart.
    const double ym = 0.5 * (y0 + y1);
    std::vector<const Edge*> crossing;
    for (const Edge* e : active)
      if (e->lo.y <= y0 && e->hi.y >= y1)
        crossing.push_back(e);
    std::sort(crossing.begin(), crossing.end(),
              [&](const Edge* a, const Edge* b) { return a->xAt(ym) < b->xAt(ym); });
    // Crossings taken in pairs from left to right enclose the region, so holes need no flag here.
    // In the unit square with a central hole, the middle strip has four crossings and gives two
    // trapezoids, one on each side of the hole.
    for (std::size_t i = 0; i + 1 < crossing.size(); i += 2)
    {
      if (regionFaces.size() / 4 >= kMaxTriangles)
      {
        mesh.capped = true;
        break;
      }
      const Edge* l = crossing[i];
      const Edge* r = crossing[i + 1];
      const OdGePoint2d a(l->xAt(y0), y0), b(r->xAt(y0), y0), c(r->xAt(y1), y1), d(l->xAt(y1), y1);
      addRegionTriangle(a, b, c);
      addRegionTriangle(a, c, d);
    }
  }

  // Every region triangle cut along the grid lines.
  OdArray<double> uArray, vArray;
  for (double w : uLines)
    uArray.push_back(w);
  for (double w : vLines)
    vArray.push_back(w);
  Triangulator triangulator(uArray, vArray, &regionVertices);
  triangulator.setMaxTriangles(kMaxTriangles);
  // The raw pointer is taken only after the last region vertex has been added, since further
  // growth could move the array.
  triangulator.setVertexData(static_cast<OdInt32>(regionVertices.size()), regionVertices.getPtr());
  const OdGeVector3d normal(0.0, 0.0, 1.0);
  const OdInt32* faces = regionFaces.getPtr();
  // Passes the address of the three indices, just past the leading count, and stops as soon as the
  // triangulator reports its cap.
  for (std::size_t at = 0; at + 3 < regionFaces.size() && !triangulator.capped(); at += 4)
    triangulator.triangleOut(faces + at + 1, &normal);
  if (triangulator.capped())
    mesh.capped = true;
  const OdArray<OdGePoint3d>& outV = triangulator.outVertices();
  const OdArray<OdInt32>& outF = triangulator.outFaces();
  const OdArray<OdInt32>& outX = triangulator.outFixes();
  mesh.vertices.assign(outV.getPtr(), outV.getPtr() + outV.size());
  mesh.faceList.assign(outF.getPtr(), outF.getPtr() + outF.size());
  mesh.fixList.assign(outX.getPtr(), outX.getPtr() + outX.size());
}
} // namespace
} // namespace NURBSTools2
