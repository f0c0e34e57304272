#include "elements/DgGradientMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "elements/DgElement.h"
#include "elements/DgGradientFill.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"

namespace
{
// The cutting of an outline into triangles may take this many steps in
// all: the work stays bounded whatever the outline, while any outline a
// drawing holds in practice is cut long before.
constexpr std::uint64_t kTriangulationBudget = 200000000u;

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

// Steps left of the work one outline may take; false once it is spent.
struct Budget
{
  std::uint64_t left = kTriangulationBudget;
  bool spent = false;
  bool take(std::uint64_t steps = 1)
  {
    if (steps > left)
    {
      left = 0;
      spent = true;
      return false;
    }
    left -= steps;
    return true;
  }
};

// Joins each hole into the outer loop by a bridge from its rightmost
// point to the nearest outer point the bridge does not cross an edge for
// (nearest first, so the first free one serves).
bool bridgeHoles(const std::vector<P2>& pts, std::vector<int>& outer, std::vector<std::vector<int>>& holes,
                 Budget& budget)
{
  auto maxX = [&](const std::vector<int>& l) {
    double m = -1e300;
    for (int i : l)
      m = std::max(m, pts[static_cast<std::size_t>(i)].x);
    return m;
  };
  std::sort(holes.begin(), holes.end(),
            [&](const std::vector<int>& a, const std::vector<int>& b) { return maxX(a) > maxX(b); });
  for (const std::vector<int>& hole : holes)
  {
    if (hole.empty())
      continue;
    std::size_t hi = 0;
    for (std::size_t i = 1; i < hole.size(); ++i)
      if (pts[static_cast<std::size_t>(hole[i])].x > pts[static_cast<std::size_t>(hole[hi])].x)
        hi = i;
    const P2& h = pts[static_cast<std::size_t>(hole[hi])];
    std::vector<std::pair<double, std::size_t>> byDistance;
    byDistance.reserve(outer.size());
    for (std::size_t i = 0; i < outer.size(); ++i)
    {
      const P2& o = pts[static_cast<std::size_t>(outer[i])];
      byDistance.emplace_back((o.x - h.x) * (o.x - h.x) + (o.y - h.y) * (o.y - h.y), i);
    }
    std::sort(byDistance.begin(), byDistance.end());
    std::size_t best = outer.size();
    for (const auto& candidate : byDistance)
    {
      if (!budget.take(outer.size() + hole.size()))
        return false;
      const P2& o = pts[static_cast<std::size_t>(outer[candidate.second])];
      bool blocked = false;
      for (std::size_t j = 0; j < outer.size() && !blocked; ++j)
        blocked = segmentsCross(h, o, pts[static_cast<std::size_t>(outer[j])],
                                pts[static_cast<std::size_t>(outer[(j + 1) % outer.size()])]);
      for (std::size_t j = 0; j < hole.size() && !blocked; ++j)
        blocked = segmentsCross(h, o, pts[static_cast<std::size_t>(hole[j])],
                                pts[static_cast<std::size_t>(hole[(j + 1) % hole.size()])]);
      if (!blocked)
      {
        best = candidate.second;
        break;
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
  return true;
}

// Ear clipping of a counter-clockwise loop, walking on from each cut so
// that a long outline is not searched from its start for every ear; only
// the reflex corners can lie inside an ear, so only they are tested.
// False when it stalls or the budget is spent.
bool earClip(const std::vector<P2>& pts, const std::vector<int>& loop, std::vector<OdInt32>& faces, Budget& budget)
{
  const std::size_t n = loop.size();
  if (n < 3)
    return false;
  std::vector<std::size_t> prev(n), next(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  std::vector<char> removed(n, 0);
  auto at = [&](std::size_t i) -> const P2& { return pts[static_cast<std::size_t>(loop[i])]; };
  auto convex = [&](std::size_t i) { return cross(at(prev[i]), at(i), at(next[i])) > 0; };
  std::vector<std::size_t> reflex;
  for (std::size_t i = 0; i < n; ++i)
    if (!convex(i))
      reflex.push_back(i);
  std::size_t left = n, i = 0, sinceCut = 0, cuts = 0;
  while (left > 3)
  {
    // A whole turn round the loop without an ear: it cannot be cut.
    if (sinceCut > left)
      return false;
    const std::size_t ip = prev[i], in = next[i];
    bool ear = convex(i);
    if (ear)
    {
      const P2& a = at(ip);
      const P2& b = at(i);
      const P2& c = at(in);
      if (!budget.take(reflex.size() + 1))
        return false;
      for (const std::size_t k : reflex)
      {
        if (removed[k] || k == ip || k == i || k == in)
          continue;
        const int v = loop[k];
        // A bridge visits its two ends twice: the same point is no obstacle.
        if (v == loop[ip] || v == loop[i] || v == loop[in])
          continue;
        if (inTriangle(pts[static_cast<std::size_t>(v)], a, b, c))
        {
          ear = false;
          break;
        }
      }
    }
    else if (!budget.take())
      return false;
    if (!ear)
    {
      i = in;
      ++sinceCut;
      continue;
    }
    faces.insert(faces.end(), {3, loop[ip], loop[i], loop[in]});
    removed[i] = 1;
    next[ip] = in;
    prev[in] = ip;
    --left;
    sinceCut = 0;
    // Corners cut away leave the list from time to time.
    if (++cuts % 64 == 0)
      reflex.erase(std::remove_if(reflex.begin(), reflex.end(),
                                  [&](std::size_t k) { return removed[k] != 0 || convex(k); }),
                   reflex.end());
    i = ip;
  }
  std::size_t first = 0;
  while (removed[first])
    ++first;
  faces.insert(faces.end(), {3, loop[prev[first]], loop[first], loop[next[first]]});
  return true;
}

// The angle from a to b turning about `axis`: the unsigned angle, or 2 pi
// less it when their cross product points against the axis.
double angleAbout(const OdGeVector3d& a, const OdGeVector3d& b, const OdGeVector3d& axis)
{
  const double angle = a.angleTo(b);
  return a.crossProduct(b).dotProduct(axis) < -1e-10 ? Od2PI - angle : angle;
}

// Edges longer than this share of the boundary's largest span are split:
// finer meshes show no more of a gradient.
constexpr double kMaxEdgesAcross = 30.0;

// The loops of a shell face list (a count, then that many indexes; a
// negative count a hole of the face before it), each an outside with its
// holes; a last index that repeats the first point closes the loop and is
// dropped. False for an index outside the points.
struct Area
{
  std::vector<int> outside;
  std::vector<std::vector<int>> holes;
};

bool areasOf(const std::vector<OdGePoint3d>& points, const std::vector<OdInt32>& faceList, std::vector<Area>& areas)
{
  for (std::size_t i = 0; i < faceList.size();)
  {
    const OdInt32 count = faceList[i];
    const std::size_t size = static_cast<std::size_t>(count < 0 ? -static_cast<std::int64_t>(count) : count);
    if (i + 1 + size > faceList.size())
      return false;
    std::vector<int> loop;
    loop.reserve(size);
    for (std::size_t k = 0; k < size; ++k)
    {
      const OdInt32 index = faceList[i + 1 + k];
      if (index < 0 || static_cast<std::size_t>(index) >= points.size())
        return false;
      loop.push_back(index);
    }
    i += size + 1;
    while (loop.size() > 1 && points[static_cast<std::size_t>(loop.back())].distanceTo(
                                  points[static_cast<std::size_t>(loop.front())]) <= 1e-10)
      loop.pop_back();
    if (loop.size() < 3)
      continue;
    if (count > 0 || areas.empty())
      areas.push_back(Area{loop, {}});
    else
      areas.back().holes.push_back(loop);
  }
  return !areas.empty();
}
} // namespace

bool odDgMeshGradientBoundary(const std::vector<OdGePoint3d>& points, const std::vector<OdInt32>& faceList,
                              const OdGePoint3d& lo, const OdGePoint3d& hi, bool threeD,
                              const OdDgGradientFill& gradient, OdDgGradientMeshCache& mesh, double maxEdgeLength,
                              bool* budgetSpent)
{
  if (budgetSpent)
    *budgetSpent = false;
  for (const OdGePoint3d& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return false;
  std::vector<Area> areas;
  if (!areasOf(points, faceList, areas))
    return false;
  // The plane of the first outside loop (Newell's normal), then 2D
  // coordinates of every point in it.
  OdGeVector3d n;
  const std::vector<int>& out = areas.front().outside;
  for (std::size_t i = 0; i < out.size(); ++i)
  {
    const OdGePoint3d& p = points[static_cast<std::size_t>(out[i])];
    const OdGePoint3d& q = points[static_cast<std::size_t>(out[(i + 1) % out.size()])];
    n.x += (p.y - q.y) * (p.z + q.z);
    n.y += (p.z - q.z) * (p.x + q.x);
    n.z += (p.x - q.x) * (p.y + q.y);
  }
  if (!(n.length() > 1e-12))
    return false;
  n.normalize();
  const OdGeVector3d u = n.perpVector().normalize();
  const OdGeVector3d v = n.crossProduct(u);
  const OdGePoint3d base = points[static_cast<std::size_t>(out.front())];
  std::vector<P2> pts;
  pts.reserve(points.size());
  for (const OdGePoint3d& p : points)
  {
    const OdGeVector3d d = p - base;
    pts.push_back({d.dotProduct(u), d.dotProduct(v)});
  }

  // The edge length the triangles keep to, within a thirtieth of the
  // boundary's largest span.
  const double size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  if (!(size > 0.0) || !std::isfinite(size))
    return false;
  double edge = maxEdgeLength;
  const bool limited = !(edge > 1e-10) || !std::isfinite(edge) || std::floor(size / edge) > kMaxEdgesAcross;
  if (limited)
  {
    edge = size / kMaxEdgesAcross;
    // The mesh held is as fine as this one would be: it stays, and it is
    // told that the length asked for was limited.
    if (mesh.edgeLength > 0.0 && !(edge < mesh.edgeLength))
    {
      mesh.limited = true;
      return false;
    }
  }

  // Each area: the outside counter-clockwise, the holes clockwise, joined
  // into one loop and cut into triangles.
  Budget budget;
  std::vector<OdInt32> triangles;
  for (Area& area : areas)
  {
    if (signedArea(pts, area.outside) < 0)
      std::reverse(area.outside.begin(), area.outside.end());
    for (std::vector<int>& hole : area.holes)
      if (signedArea(pts, hole) > 0)
        std::reverse(hole.begin(), hole.end());
    if (!bridgeHoles(pts, area.outside, area.holes, budget) || !earClip(pts, area.outside, triangles, budget))
    {
      if (budgetSpent)
        *budgetSpent = budget.spent;
      return false;
    }
  }
  if (triangles.empty())
    return false;

  std::vector<OdGePoint3d> meshVertices;
  std::vector<OdInt32> meshFaces;
  {
    OdDgGradientTriangulator triangulator(meshVertices, meshFaces, lo, hi, edge);
    triangulator.setInputVertices(points);
    for (std::size_t i = 0; i + 3 < triangles.size(); i += 4)
      triangulator.triangleOut(&triangles[i + 1]);
  }

  // The boundary's normal by its winding (the first outside loop's): a
  // counter-clockwise outline in the drawing plane faces +Z and runs the
  // gradient mirrored. The normal of a point list's first three points
  // (linkages/DgGeometryUtils.h) faces -Z for that outline and would not.
  const OdGeVector3d normal = points.size() > 2 ? n : OdGeVector3d::kZAxis;
  const OdDgGradientUnitSquare square(points, lo, hi, normal, threeD,
                                      gradient.getType() == OdDgGradientFill::kSpherical ||
                                        gradient.getType() == OdDgGradientFill::kHemispherical);
  mesh.vertices = meshVertices;
  mesh.faceList = meshFaces;
  // Every edge invisible: one per index of each face.
  mesh.edgeVisibilities.clear();
  for (std::size_t i = 0; i < meshFaces.size(); i += static_cast<std::size_t>(meshFaces[i]) + 1)
    mesh.edgeVisibilities.insert(mesh.edgeVisibilities.end(), static_cast<std::size_t>(meshFaces[i]), 0);
  mesh.edgeLength = edge;
  mesh.limited = limited;
  mesh.vertexColors.clear();
  mesh.vertexColors.reserve(meshVertices.size());
  for (const OdGePoint3d& p : meshVertices)
  {
    const OdGePoint2d uv = square.map(p);
    mesh.vertexColors.push_back(odDgGradientColorAt(gradient, uv.x, uv.y));
  }
  return true;
}

OdDgGradientTriangulator::OdDgGradientTriangulator(std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faces,
                                                   const OdGePoint3d& min, const OdGePoint3d& max,
                                                   double maxEdgeLength)
  : m_maxEdgeLength(maxEdgeLength), m_vertices(vertices), m_faces(faces)
{
  m_vertices.clear();
  m_faces.clear();
  if (!(std::fabs(maxEdgeLength) > 1e-10))
    throw OdError(eInvalidInput);
  // About one triangle per 0.1083 L squared of the box: reserved once.
  const double estimate = (max.x - min.x) * (max.y - min.y) / maxEdgeLength / maxEdgeLength / 0.1083;
  const std::size_t n =
    estimate >= 1.0 && estimate < 1e7 ? static_cast<std::size_t>(estimate) : (estimate >= 1e7 ? 10000000u : 0u);
  if (n != 0)
  {
    m_stack.reserve(n);
    m_vertices.reserve(3 * n);
    m_faces.reserve(3 * n);
  }
  else
  {
    std::vector<Triangle>().swap(m_stack);
    std::vector<OdGePoint3d>().swap(m_vertices);
    std::vector<OdInt32>().swap(m_faces);
  }
}

void OdDgGradientTriangulator::setInputVertices(const std::vector<OdGePoint3d>& input)
{
  m_input = &input;
}

OdInt32 OdDgGradientTriangulator::outputIndex(OdInt32 input)
{
  const auto found = m_vertexMap.find(static_cast<OdUInt32>(input));
  if (found != m_vertexMap.end())
    return found->second;
  if (!m_input || input < 0 || static_cast<std::size_t>(input) >= m_input->size())
    throw OdError(eInvalidIndex);
  const OdInt32 index = static_cast<OdInt32>(m_vertices.size());
  m_vertices.push_back((*m_input)[static_cast<std::size_t>(input)]);
  m_vertexMap.emplace(static_cast<OdUInt32>(input), index);
  return index;
}

OdInt32 OdDgGradientTriangulator::midpoint(OdInt32 a, OdInt32 b)
{
  const std::pair<OdUInt32, OdUInt32> key(static_cast<OdUInt32>(std::min(a, b)), static_cast<OdUInt32>(std::max(a, b)));
  const auto found = m_midpoints.find(key);
  if (found != m_midpoints.end())
    return found->second;
  const OdGePoint3d& p = m_vertices[static_cast<std::size_t>(a)];
  const OdGePoint3d& q = m_vertices[static_cast<std::size_t>(b)];
  const OdInt32 index = static_cast<OdInt32>(m_vertices.size());
  m_vertices.push_back(OdGePoint3d((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2));
  m_midpoints.emplace(key, index);
  return index;
}

void OdDgGradientTriangulator::triangleOut(const OdInt32* indices, const OdGeVector3d*)
{
  // A new third vertex gets the lowest new index.
  const OdInt32 c = outputIndex(indices[2]);
  const OdInt32 b = outputIndex(indices[1]);
  const OdInt32 a = outputIndex(indices[0]);
  m_stack.push_back({{a, b, c}});
  while (!m_stack.empty())
  {
    const Triangle t = m_stack.back();
    m_stack.pop_back();
    const OdGePoint3d& pa = m_vertices[static_cast<std::size_t>(t.v[0])];
    const OdGePoint3d& pb = m_vertices[static_cast<std::size_t>(t.v[1])];
    const OdGePoint3d& pc = m_vertices[static_cast<std::size_t>(t.v[2])];
    const double ab = pa.distanceTo(pb), bc = pb.distanceTo(pc), ac = pa.distanceTo(pc);
    OdInt32 p = t.v[0], q = t.v[1], r = t.v[2];
    double longest = ab;
    if (bc > longest)
    {
      longest = bc;
      p = t.v[1], q = t.v[2], r = t.v[0];
    }
    if (ac > longest)
    {
      longest = ac;
      p = t.v[2], q = t.v[0], r = t.v[1];
    }
    if (longest > m_maxEdgeLength)
    {
      const OdInt32 m = midpoint(p, q);
      m_stack.push_back({{p, m, r}});
      m_stack.push_back({{m, q, r}});
    }
    else
      m_faces.insert(m_faces.end(), {3, t.v[0], t.v[1], t.v[2]});
  }
}

OdDgGradientUnitSquare::OdDgGradientUnitSquare(const std::vector<OdGePoint3d>& boundary, const OdGePoint3d& min,
                                               const OdGePoint3d& max, const OdGeVector3d& normal, bool threeD,
                                               bool radial)
{
  OdGePoint3d lo = min, hi = max;
  if (normal.isParallelTo(OdGeVector3d::kZAxis))
  {
    // A 3D area seen from above runs its gradient mirrored.
    m_mirror = threeD && normal.angleTo(OdGeVector3d::kZAxis) <= 1e-10;
  }
  else
  {
    const OdGePoint3d c((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2);
    const OdGeVector3d yz(0.0, normal.y, normal.z);
    const double a1 = yz.length() <= 1e-10 ? 0.0 : angleAbout(OdGeVector3d::kZAxis, yz, OdGeVector3d::kXAxis);
    OdGeVector3d v = OdGeVector3d::kZAxis;
    v.rotateBy(a1, OdGeVector3d::kXAxis);
    const double a2 = angleAbout(v, normal, OdGeVector3d::kYAxis);
    const OdGeMatrix3d r =
      OdGeMatrix3d::rotation(a1, OdGeVector3d::kXAxis, c) * OdGeMatrix3d::rotation(a2, OdGeVector3d::kYAxis, c);
    m_toPlane = r.inverse();
    lo.set(1e20, 1e20, 1e20);
    hi.set(-1e20, -1e20, -1e20);
    for (const OdGePoint3d& b : boundary)
    {
      const OdGePoint3d p = m_toPlane * b;
      lo.set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
      hi.set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
  }
  m_sx = 1.0 / (hi.x - lo.x);
  m_sy = 1.0 / (hi.y - lo.y);
  m_corner = OdGePoint2d(lo.x, lo.y);
  if (radial)
  {
    // A square of the box's larger side, centred on it.
    const double s = std::min(m_sx, m_sy);
    m_sx = m_sy = s;
    m_corner = OdGePoint2d((lo.x + hi.x) / 2 - 0.5 / s, (lo.y + hi.y) / 2 - 0.5 / s);
  }
}

OdGePoint2d OdDgGradientUnitSquare::map(const OdGePoint3d& point) const
{
  const OdGePoint3d p = m_toPlane * point;
  const double u = (p.x - m_corner.x) * m_sx, v = (p.y - m_corner.y) * m_sy;
  return OdGePoint2d(m_mirror ? 1.0 - u : u, v);
}

OdCmEntityColor odDgGradientColorAt(const OdDgGradientFill& gradient, double u, double v)
{
  OdCmEntityColor result(255, 255, 255);
  u = std::min(1.0, std::max(0.0, u));
  v = std::min(1.0, std::max(0.0, v));
  if (std::isnan(u))
    u = 0.0;
  if (std::isnan(v))
    v = 0.0;
  const double angle = gradient.getAngle();
  if (std::fabs(angle) > 1e-10 && std::isfinite(angle))
  {
    const double c = std::cos(-angle), s = std::sin(-angle);
    const double k = 1.0 / (std::fabs(std::cos(angle)) + std::fabs(std::sin(angle)));
    const double du = u - 0.5, dv = v - 0.5;
    u = 0.5 + (du * c - dv * s) * k;
    v = 0.5 + (du * s + dv * c) * k;
  }
  double t;
  switch (gradient.getType())
  {
  case OdDgGradientFill::kCurved:
  case OdDgGradientFill::kHemispherical:
    t = std::max(0.0, 1.0 - ((u - 0.5) * (u - 0.5) + v * v));
    break;
  case OdDgGradientFill::kCylindrical:
    t = 1.0 - (2.0 * (u - 0.5)) * (2.0 * (u - 0.5));
    break;
  case OdDgGradientFill::kSpherical:
  {
    const double d = std::hypot(u - 0.5, v - 0.5);
    t = 1.0 - (2.0 * d) * (2.0 * d);
    break;
  }
  default:
    t = u;
    break;
  }
  if (gradient.getInvertFlag())
    t = 1.0 - t;
  const OdUInt16 count = gradient.getKeyCount();
  if (count == 0)
    return result;
  OdUInt32 at = 0;
  while (at + 1 < count && gradient.getKey(at).position < t)
    ++at;
  const OdDgGradientKey key = gradient.getKey(at);
  const OdDgGradientKey previous = gradient.getKey(at == 0 ? 0 : at - 1);
  const double span = key.position - previous.position;
  const double f = std::fabs(span) > 1e-10 ? (t - previous.position) / span : 0.0;
  auto channel = [&](int shift) {
    const double a = (previous.color >> shift) & 0xFF, b = (key.color >> shift) & 0xFF;
    const double value = a + (b - a) * f;
    double whole = std::floor(value);
    if (value - whole >= 0.5)
      whole += 1.0;
    if (!(whole <= 255.0))
      return static_cast<OdUInt8>(std::isnan(whole) ? 0 : 255);
    // Extrapolation below the first colour keeps the low byte of the
    // whole number.
    return static_cast<OdUInt8>(static_cast<OdInt64>(whole) & 0xFF);
  };
  return OdCmEntityColor(channel(0), channel(8), channel(16));
}
