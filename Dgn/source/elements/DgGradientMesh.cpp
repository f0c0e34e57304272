#include "elements/DgGradientMesh.h"

#include <algorithm>
#include <cmath>

#include "elements/DgElement.h"
#include "elements/DgGradientFill.h"

namespace
{
// Callers keep their outlines within this many points: ear clipping is
// quadratic, and a loop that needs more cuts than twice this has stalled.
constexpr std::size_t kMaxOutlinePoints = 1500;

struct P2
{
  double x, y;
};

double cross(const P2& o, const P2& a, const P2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double signedArea(const std::vector<P2>& pts, const std::vector<int>& loop)
{
  double a = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i)
  {
    const P2& p = pts[static_cast<std::size_t>(loop[i])];
    const P2& q = pts[static_cast<std::size_t>(loop[(i + 1) % loop.size()])];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2.0;
}

bool segmentsCross(const P2& a, const P2& b, const P2& c, const P2& d)
{
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool inTriangle(const P2& p, const P2& a, const P2& b, const P2& c)
{
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Joins each hole into the outer loop by a bridge from its rightmost
// point to the nearest outer point the bridge does not cross an edge for.
void bridgeHoles(const std::vector<P2>& pts, std::vector<int>& outer, std::vector<std::vector<int>>& holes)
{
  std::sort(holes.begin(), holes.end(), [&](const std::vector<int>& a, const std::vector<int>& b) {
    auto maxX = [&](const std::vector<int>& l) {
      double m = -1e300;
      for (int i : l)
        m = std::max(m, pts[static_cast<std::size_t>(i)].x);
      return m;
    };
    return maxX(a) > maxX(b);
  });
  for (const std::vector<int>& hole : holes)
  {
    std::size_t hi = 0;
    for (std::size_t i = 1; i < hole.size(); ++i)
      if (pts[static_cast<std::size_t>(hole[i])].x > pts[static_cast<std::size_t>(hole[hi])].x)
        hi = i;
    const P2& h = pts[static_cast<std::size_t>(hole[hi])];
    std::size_t best = outer.size();
    double bestDist = 1e300;
    for (std::size_t i = 0; i < outer.size(); ++i)
    {
      const P2& o = pts[static_cast<std::size_t>(outer[i])];
      const double d = (o.x - h.x) * (o.x - h.x) + (o.y - h.y) * (o.y - h.y);
      if (d >= bestDist)
        continue;
      bool blocked = false;
      for (std::size_t j = 0; j < outer.size() && !blocked; ++j)
        blocked = segmentsCross(h, o, pts[static_cast<std::size_t>(outer[j])],
                                pts[static_cast<std::size_t>(outer[(j + 1) % outer.size()])]);
      for (std::size_t j = 0; j < hole.size() && !blocked; ++j)
        blocked = segmentsCross(h, o, pts[static_cast<std::size_t>(hole[j])],
                                pts[static_cast<std::size_t>(hole[(j + 1) % hole.size()])]);
      if (!blocked)
      {
        best = i;
        bestDist = d;
      }
    }
    if (best == outer.size())
      continue;
    // outer[best], hole from its rightmost point round to it, back to outer[best].
    std::vector<int> merged(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k)
      merged.push_back(hole[(hi + k) % hole.size()]);
    merged.insert(merged.end(), outer.begin() + static_cast<std::ptrdiff_t>(best), outer.end());
    outer.swap(merged);
  }
}

// Ear clipping of a counter-clockwise loop; false when it stalls.
bool earClip(const std::vector<P2>& pts, std::vector<int> loop, std::vector<OdInt32>& faces)
{
  std::size_t guard = 0;
  while (loop.size() > 3)
  {
    if (++guard > 2 * kMaxOutlinePoints)
      return false;
    bool cut = false;
    for (std::size_t i = 0; i < loop.size(); ++i)
    {
      const std::size_t ip = (i + loop.size() - 1) % loop.size(), in = (i + 1) % loop.size();
      const P2& a = pts[static_cast<std::size_t>(loop[ip])];
      const P2& b = pts[static_cast<std::size_t>(loop[i])];
      const P2& c = pts[static_cast<std::size_t>(loop[in])];
      if (cross(a, b, c) <= 0)
        continue;
      bool inside = false;
      for (std::size_t k = 0; k < loop.size() && !inside; ++k)
      {
        if (k == ip || k == i || k == in)
          continue;
        const int v = loop[k];
        if (v == loop[ip] || v == loop[i] || v == loop[in])
          continue;
        inside = inTriangle(pts[static_cast<std::size_t>(v)], a, b, c);
      }
      if (inside)
        continue;
      faces.insert(faces.end(), {3, loop[ip], loop[i], loop[in]});
      loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
      break;
    }
    if (!cut)
      return false;
  }
  if (loop.size() == 3)
    faces.insert(faces.end(), {3, loop[0], loop[1], loop[2]});
  return true;
}

OdCmEntityColor gradientColor(const OdDgGradientFill& g, double t)
{
  t = std::min(1.0, std::max(0.0, std::isfinite(t) ? t : 0.0));
  if (g.getInvertFlag())
    t = 1.0 - t;
  const std::vector<OdDgGradientKey>& keys = g.keys();
  OdUInt32 a = keys.empty() ? 0 : keys.front().color, b = a;
  double f = 0.0;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i)
    if (t >= keys[i].position && t <= keys[i + 1].position)
    {
      a = keys[i].color;
      b = keys[i + 1].color;
      const double span = keys[i + 1].position - keys[i].position;
      f = span > 1e-12 ? (t - keys[i].position) / span : 0.0;
      break;
    }
  auto channel = [&](int shift) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return static_cast<OdUInt8>(std::lround(ca + (cb - ca) * f));
  };
  return OdCmEntityColor(channel(0), channel(8), channel(16));
}
} // namespace

bool odDgGradientMeshOfLoops(const std::vector<std::vector<OdGePoint3d>>& runs, const OdDgGradientFill& gradient,
                             OdDgGradientMeshCache& mesh)
{
  if (runs.empty())
    return false;
  for (const std::vector<OdGePoint3d>& run : runs)
    for (const OdGePoint3d& p : run)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return false;
  // The plane of the outside loop (Newell's normal), then 2D coordinates.
  OdGeVector3d n;
  const std::vector<OdGePoint3d>& out = runs.front();
  for (std::size_t i = 0; i < out.size(); ++i)
  {
    const OdGePoint3d& p = out[i];
    const OdGePoint3d& q = out[(i + 1) % out.size()];
    n.x += (p.y - q.y) * (p.z + q.z);
    n.y += (p.z - q.z) * (p.x + q.x);
    n.z += (p.x - q.x) * (p.y + q.y);
  }
  if (!(n.length() > 1e-12))
    return false;
  n.normalize();
  const OdGeVector3d u = n.perpVector().normalize();
  const OdGeVector3d v = n.crossProduct(u);
  const OdGePoint3d base = out.front();

  std::vector<P2> pts;
  std::vector<OdGePoint3d> vertices;
  std::vector<std::vector<int>> loops;
  for (const std::vector<OdGePoint3d>& run : runs)
  {
    std::vector<int> loop;
    for (const OdGePoint3d& p : run)
    {
      const OdGeVector3d d = p - base;
      loop.push_back(static_cast<int>(pts.size()));
      pts.push_back({d.dotProduct(u), d.dotProduct(v)});
      vertices.push_back(p);
    }
    loops.push_back(loop);
  }
  // The outside counter-clockwise, the holes clockwise.
  for (std::size_t i = 0; i < loops.size(); ++i)
  {
    const bool ccw = signedArea(pts, loops[i]) > 0;
    if ((i == 0) != ccw)
      std::reverse(loops[i].begin(), loops[i].end());
  }
  std::vector<int> outer = loops.front();
  std::vector<std::vector<int>> holes(loops.begin() + 1, loops.end());
  bridgeHoles(pts, outer, holes);
  std::vector<OdInt32> faces;
  if (!earClip(pts, outer, faces) || faces.empty())
    return false;

  // Colours: the gradient runs along its angle across the area (linear
  // kinds), or out from the area's centre (the round kinds).
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (const P2& p : pts)
  {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  const double radius = std::max(1e-12, std::hypot(maxX - minX, maxY - minY) / 2);
  const P2 dir{std::cos(gradient.getAngle()), std::sin(gradient.getAngle())};
  double lo = 1e300, hi = -1e300;
  for (const P2& p : pts)
  {
    const double s = p.x * dir.x + p.y * dir.y;
    lo = std::min(lo, s), hi = std::max(hi, s);
  }
  mesh.vertices = vertices;
  mesh.faceList = faces;
  mesh.vertexColors.clear();
  for (const P2& p : pts)
  {
    double t;
    switch (gradient.getType())
    {
    case OdDgGradientFill::kCylindrical:
      t = std::fabs((p.x - cx) * -dir.y + (p.y - cy) * dir.x) / radius;
      break;
    case OdDgGradientFill::kSpherical:
    case OdDgGradientFill::kHemispherical:
      t = std::hypot(p.x - cx, p.y - cy) / radius;
      break;
    default:
      t = hi - lo > 1e-12 ? (p.x * dir.x + p.y * dir.y - lo) / (hi - lo) : 0.0;
      break;
    }
    mesh.vertexColors.push_back(gradientColor(gradient, t + gradient.getShift()));
  }
  return true;
}
