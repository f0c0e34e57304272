// Contour lines of the terrain model: every triangle is sliced by the
// horizontal planes at the multiples of the interval that its elevation
// range spans, the slices of one level are chained through the keys of
// their ends (a vertex, or the edge they cross) into polylines, and the
// closed ones are told apart as rings around lower or higher ground.
#include "terrain/DgTerrainControlElementImpl.h"
#include "terrain/DgTerrainTopologyGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "linkages/DgGeometryUtils.h"
#include "OdError.h"

namespace
{
constexpr double kZero = 1e-10;

bool nearZero(double v)
{
  return v >= -kZero && v <= kZero;
}

// The first multiple of `step` at or above `zmin`, rounded the way the
// stored drawings were made: a negative quotient is truncated towards zero,
// a positive one rounded up unless it is within 1e-10 of a whole number.
// False when the quotient does not fit a signed 32-bit level index.
bool firstLevel(double zmin, double step, double& level)
{
  double q = zmin / step;
  if (!std::isfinite(q) || q < static_cast<double>(std::numeric_limits<OdInt32>::min()) ||
      q > static_cast<double>(std::numeric_limits<OdInt32>::max()) - 1.0)
    return false;
  if (q < 0.0)
    q = static_cast<double>(static_cast<OdInt32>(q));
  else if (!nearZero(q - std::trunc(q)))
    q = std::trunc(q) + 1.0;
  level = q * step;
  return true;
}

// How many levels start at `from` and stay below `zmax`, or more than the
// cap when there are more (also for levels repeated addition cannot
// separate).
double levelCount(double from, double zmax, double step)
{
  if (!(zmax > from))
    return 0.0;
  const double n = std::floor((zmax - from) / step) + 1.0;
  if (!std::isfinite(n) || from + step == from || zmax - step == zmax)
    return std::numeric_limits<double>::infinity();
  return n;
}

bool isClosed(const OdGePoint3dArray& p)
{
  return p.size() > 1 && p.first().isEqualTo(p.last());
}

const OdGePoint3d& vertexAt(const OdGePoint3dArray& vertices, OdUInt32 index)
{
  if (index >= vertices.size())
    throw OdError(eInvalidIndex);
  return vertices[index];
}

// One loop for both directions: from segment `from`, keep taking the first
// free segment that shares the open end's key.
// The points reached are appended to `added` in walking order; the walk
// stops when one equals `otherEnd`, the polyline's far end (closed).
bool extendContour(OdDgTerrainControlElementImpl::ContourLevel& level, OdUInt32 from, bool atEnd,
                   const OdGePoint3d& otherEnd, OdGePoint3dArray& added, OdInt64& lowest)
{
  std::vector<OdDgTerrainControlElementImpl::ContourSegment>& segments = level.segments;
  OdUInt64 openKey = atEnd ? segments[from].endKey : segments[from].startKey;
  bool openOnEdge = atEnd ? segments[from].endOnEdge : segments[from].startOnEdge;
  OdUInt32 current = from;
  // Every step takes one free segment, so the walk ends.
  for (;;)
  {
    const OdDgTerrainControlElementImpl::ContourEnds& ends = openOnEdge ? level.edgeEnds : level.vertexEnds;
    OdUInt32 next = 0;
    bool any = false;
    for (OdInt32 i = ends.first(openKey); i >= 0; i = ends.nodes[static_cast<std::size_t>(i)].next)
    {
      const OdDgTerrainControlElementImpl::ContourEnds::Node& node = ends.nodes[static_cast<std::size_t>(i)];
      if (node.key == openKey && node.segment != current && segments[node.segment].free)
      {
        next = node.segment;
        any = true;
        break;
      }
    }
    if (!any)
      return false;
    OdDgTerrainControlElementImpl::ContourSegment& n = segments[next];
    const OdGePoint3d* point;
    if (n.startKey == openKey)
    {
      point = &n.end;
      openKey = n.endKey;
      openOnEdge = n.endOnEdge;
    }
    else
    {
      point = &n.start;
      openKey = n.startKey;
      openOnEdge = n.startOnEdge;
    }
    added.push_back(*point);
    n.free = false;
    if (lowest < 0 || n.triangle < lowest)
      lowest = n.triangle;
    if (point->isEqualTo(otherEnd))
      return true;
    current = next;
  }
}
} // namespace

OdDgTerrainPolylineArray OdDgTerrainControlElementImpl::getMajorContours(const OdGePoint3dArray& vertices,
                                                                         OdDgTerrainFlagArray& depressions,
                                                                         double interval)
{
  OdGeExtents3d extents;
  extents.addPoints(vertices.asArrayPtr(), vertices.size());
  // Results equal a fresh computation: the caches are not reused, since
  // triangle edits do not mark them.
  computeContours(kMajorContours, vertices, extents, interval, 0.0);
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  depressions = m_majorContourDepressions;
  return m_majorContours;
}

OdDgTerrainPolylineArray OdDgTerrainControlElementImpl::getMinorContours(const OdGePoint3dArray& vertices,
                                                                         OdDgTerrainFlagArray& depressions,
                                                                         double interval, double majorInterval)
{
  OdGeExtents3d extents;
  extents.addPoints(vertices.asArrayPtr(), vertices.size());
  computeContours(kMinorContours, vertices, extents, interval, majorInterval);
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  depressions = m_minorContourDepressions;
  return m_minorContours;
}

OdDgTerrainControlElementImpl::ContourStatus
OdDgTerrainControlElementImpl::computeContours(ContourKind kind, const OdGePoint3dArray& vertices,
                                               const OdGeExtents3d& extents, double interval, double majorInterval)
{
  // The interval is a distance: a negative one slices at the same levels
  // as its size; one too close to zero (or not a number) slices nowhere.
  const double step = std::fabs(interval);
  if (!(step > kZero))
  {
    m_contourStatus[kind] = kContoursUnchanged;
    return kContoursUnchanged;
  }
  std::lock_guard<std::recursive_mutex> guard(m_mutex);
  OdDgTerrainPolylineArray& polylines = kind == kMajorContours ? m_majorContours : m_minorContours;
  OdDgTerrainFlagArray& flags = kind == kMajorContours ? m_majorContourDepressions : m_minorContourDepressions;
  polylines.clear();
  flags.clear();
  m_contourStatus[kind] = kContoursComputed;
  if (vertices.isEmpty())
    return kContoursComputed;
  const double zmin = extents.minPoint().z;
  const double zmax = extents.maxPoint().z;

  double z = 0.0;
  if (!std::isfinite(zmin) || !std::isfinite(zmax) || !firstLevel(zmin, step, z) ||
      levelCount(z, zmax, step) > kMaxContourLevels)
  {
    m_contourStatus[kind] = kContoursTooMany;
    return kContoursTooMany;
  }

  // The major levels a minor request leaves out, ascending. Majors denser
  // than the cap (or a major interval of zero) leave out nothing.
  std::vector<double> skip;
  if (kind == kMinorContours)
  {
    const double a = std::fabs(majorInterval);
    double w = 0.0;
    if (a > kZero && firstLevel(zmin, a, w) && levelCount(w, zmax, a) <= kMaxContourLevels)
      for (; w < zmax; w += a)
        skip.push_back(w);
  }

  const ContourBuckets buckets = bucketTrianglesByContourLevel(vertices, z, zmax, step);
  if (buckets.tooMany)
  {
    m_contourStatus[kind] = kContoursTooMany;
    return kContoursTooMany;
  }
  // The levels by repeated addition, and which of them a minor request
  // leaves out.
  std::vector<double> levels;
  std::vector<bool> active;
  std::size_t nextSkip = 0;
  for (std::size_t k = 0; zmax > z; z += step, ++k)
  {
    bool skipLevel = false;
    while (nextSkip < skip.size())
    {
      const double w = skip[nextSkip];
      if (nearZero(w - z))
      {
        ++nextSkip;
        skipLevel = true;
        break;
      }
      if (z > w)
        ++nextSkip;
      else
        break;
    }
    levels.push_back(z);
    active.push_back(!skipLevel && k < buckets.levels());
  }

  // The triangles are sliced in index order at all the levels each
  // reaches, a window of levels at a time (so the slices held stay
  // bounded); every level's slices are then in its bucket order, and the
  // triangles are read once per window rather than once per level.
  const OdDgTerrainTriangleArray& triangles = m_triangles;
  const std::size_t levelCount = std::min(levels.size(), buckets.levels());
  std::vector<OdInt64> lowestTriangles;
  ContourLevel work;
  work.edgeEnds.reset(vertices.size());
  work.vertexEnds.reset(vertices.size());
  const std::size_t windowSlices = 1u << 20;
  for (std::size_t k0 = 0; k0 < levelCount;)
  {
    std::size_t k1 = k0, held = 0;
    while (k1 < levelCount && (k1 == k0 || held + buckets.start[k1 + 1] - buckets.start[k1] <= windowSlices))
    {
      held += buckets.start[k1 + 1] - buckets.start[k1];
      ++k1;
    }
    std::vector<ContourLevel> window(k1 - k0);
    for (OdUInt32 t = 0; t < triangles.size(); ++t)
    {
      const OdInt64 lo = std::max<OdInt64>(buckets.low[t], static_cast<OdInt64>(k0));
      const OdInt64 hi = std::min<OdInt64>(buckets.high[t], static_cast<OdInt64>(k1) - 1);
      for (OdInt64 k = lo; k <= hi; ++k)
        if (active[static_cast<std::size_t>(k)])
          addTriangleContourSegment(window[static_cast<std::size_t>(k) - k0], vertices, triangles[t],
                                    static_cast<OdInt32>(t), levels[static_cast<std::size_t>(k)]);
    }
    for (std::size_t k = k0; k < k1; ++k)
    {
      if (!active[k])
        continue;
      work.clear();
      work.segments.swap(window[k - k0].segments);
      for (OdUInt32 i = 0; i < work.segments.size(); ++i)
        registerContourSegment(work, i);
      const std::size_t before = polylines.size();
      chainContourSegments(work, polylines, lowestTriangles);
      // Earlier levels are normalised already, and normalising is
      // idempotent.
      normalizeContourDirections(polylines, before);
    }
    k0 = k1;
  }
  computeContourDepressions(vertices, polylines, lowestTriangles, flags);
  return kContoursComputed;
}

OdDgTerrainControlElementImpl::ContourBuckets OdDgTerrainControlElementImpl::bucketTrianglesByContourLevel(
    const OdGePoint3dArray& vertices, double firstLevel, double zmax, double interval) const
{
  ContourBuckets buckets;
  const double n = std::floor((zmax - firstLevel) / interval);
  if (!(n >= 0.0))
    return buckets;
  // The caller keeps the level count under the cap.
  const std::size_t levels = static_cast<std::size_t>(std::min(n, static_cast<double>(kMaxContourLevels))) + 1;
  const double last = static_cast<double>(levels - 1);
  // Each triangle's range of levels, and how many triangles reach each.
  const OdUInt32 count = m_triangles.size();
  std::vector<OdInt32>& lows = buckets.low;
  std::vector<OdInt32>& highs = buckets.high;
  lows.assign(count, 0);
  highs.assign(count, -1);
  std::vector<std::size_t> sizes(levels + 1, 0);
  std::size_t total = 0;
  for (OdUInt32 t = 0; t < count; ++t)
  {
    const OdDgTerrainTriangle& tri = m_triangles[t];
    const double z0 = vertexAt(vertices, tri.vertex0).z;
    const double z1 = vertexAt(vertices, tri.vertex1).z;
    const double z2 = vertexAt(vertices, tri.vertex2).z;
    const double zlo = std::min(z0, std::min(z1, z2));
    const double zhi = std::max(z0, std::max(z1, z2));
    const double lo = std::max(0.0, std::ceil((zlo - firstLevel) / interval));
    const double hi = std::min(last, std::max(0.0, std::floor((zhi - firstLevel) / interval)));
    if (!(hi >= lo))
      continue;
    lows[t] = static_cast<OdInt32>(lo);
    highs[t] = static_cast<OdInt32>(hi);
    // Counting stops as soon as the total passes the bound.
    total += static_cast<std::size_t>(highs[t] - lows[t]) + 1;
    if (total > kMaxContourSlices)
    {
      buckets.tooMany = true;
      return buckets;
    }
    for (OdInt32 b = lows[t]; b <= highs[t]; ++b)
      ++sizes[static_cast<std::size_t>(b) + 1];
  }
  for (std::size_t b = 1; b <= levels; ++b)
    sizes[b] += sizes[b - 1];
  buckets.start.swap(sizes);
  return buckets;
}

void OdDgTerrainControlElementImpl::addTriangleContourSegment(ContourLevel& level, const OdGePoint3dArray& vertices,
                                                              const OdDgTerrainTriangle& triangle, OdInt32 index,
                                                              double z)
{
  const OdUInt32 id[3] = {triangle.vertex0, triangle.vertex1, triangle.vertex2};
  const OdGePoint3d* v[3] = {&vertexAt(vertices, id[0]), &vertexAt(vertices, id[1]), &vertexAt(vertices, id[2])};
  const double d[3] = {v[0]->z - z, v[1]->z - z, v[2]->z - z};
  if ((d[0] > 0 && d[1] > 0 && d[2] > 0) || (d[0] < 0 && d[1] < 0 && d[2] < 0))
    return;
  const bool on[3] = {nearZero(d[0]), nearZero(d[1]), nearZero(d[2])};
  const int onCount = int(on[0]) + int(on[1]) + int(on[2]);
  if (onCount == 3)
    return;

  ContourSegment s;
  s.triangle = index;
  if (onCount == 2)
  {
    const int a = on[0] ? 0 : 1;
    const int b = on[0] ? (on[1] ? 1 : 2) : 2;
    // The triangle on the other side of a level edge adds nothing.
    if (!level.horizontalEdges.insert(makeEdgeKey(id[a], id[b])).second)
      return;
    s.start = *v[a];
    s.startKey = id[a];
    s.end = *v[b];
    s.endKey = id[b];
    level.segments.push_back(s);
    return;
  }

  auto corner = [&](int c, OdGePoint3d& p, OdUInt64& key, bool& onEdge) {
    p.set(v[c]->x, v[c]->y, z);
    key = id[c];
    onEdge = false;
  };
  auto crossing = [&](int a, int b, OdGePoint3d& p, OdUInt64& key, bool& onEdge) {
    if (!((d[a] > 0 && d[b] < 0) || (d[a] < 0 && d[b] > 0)))
      return false;
    const double f = (z - v[a]->z) / (v[b]->z - v[a]->z);
    p.set(v[a]->x + (v[b]->x - v[a]->x) * f, v[a]->y + (v[b]->y - v[a]->y) * f, z);
    key = makeEdgeKey(id[a], id[b]);
    onEdge = true;
    return true;
  };
  if (on[0])
  {
    corner(0, s.start, s.startKey, s.startOnEdge);
    if (!crossing(1, 2, s.end, s.endKey, s.endOnEdge))
      return;
  }
  else if (on[1])
  {
    corner(1, s.start, s.startKey, s.startOnEdge);
    if (!crossing(0, 2, s.end, s.endKey, s.endOnEdge))
      return;
  }
  else if (on[2])
  {
    if (!crossing(0, 1, s.start, s.startKey, s.startOnEdge))
      return;
    corner(2, s.end, s.endKey, s.endOnEdge);
  }
  else
  {
    static const int kEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    int found = 0;
    for (const auto& e : kEdges)
    {
      if (found == 0 && crossing(e[0], e[1], s.start, s.startKey, s.startOnEdge))
        found = 1;
      else if (found == 1 && crossing(e[0], e[1], s.end, s.endKey, s.endOnEdge))
        found = 2;
    }
    if (found != 2)
      return;
  }
  level.segments.push_back(s);
}

void OdDgTerrainControlElementImpl::registerContourSegment(ContourLevel& level, OdUInt32 index)
{
  const ContourSegment& segment = level.segments[index];
  addSegmentEnd(segment.startOnEdge ? level.edgeEnds : level.vertexEnds, segment.startKey, index);
  addSegmentEnd(segment.endOnEdge ? level.edgeEnds : level.vertexEnds, segment.endKey, index);
}

void OdDgTerrainControlElementImpl::addSegmentEnd(ContourEnds& ends, OdUInt64 key, OdUInt32 segment)
{
  // The callers' keys name vertices below the vertex count.
  const OdUInt32 b = static_cast<OdUInt32>(key);
  if (b >= ends.head.size())
    throw OdError(eInvalidIndex);
  const OdInt32 index = static_cast<OdInt32>(ends.nodes.size());
  ends.nodes.push_back({key, segment, -1});
  if (ends.head[b] < 0)
  {
    ends.head[b] = index;
    ends.touched.push_back(b);
  }
  else
    ends.nodes[static_cast<std::size_t>(ends.tail[b])].next = index;
  ends.tail[b] = index;
}

bool OdDgTerrainControlElementImpl::extendContourAtEnd(ContourLevel& level, OdUInt32 from, OdGePoint3dArray& polyline,
                                                       OdInt64& lowest)
{
  const OdGePoint3d first = polyline.first();
  return extendContour(level, from, true, first, polyline, lowest);
}

bool OdDgTerrainControlElementImpl::extendContourAtStart(ContourLevel& level, OdUInt32 from,
                                                         OdGePoint3dArray& polyline, OdInt64& lowest)
{
  // The points are gathered in walking order and put in front at once, so
  // a long contour costs no quadratic shifting.
  OdGePoint3dArray front;
  const bool closed = extendContour(level, from, false, polyline.last(), front, lowest);
  if (!front.isEmpty())
  {
    OdGePoint3dArray joined;
    joined.reserve(front.size() + polyline.size());
    for (OdUInt32 i = front.size(); i-- > 0;)
      joined.push_back(front[i]);
    joined.append(polyline);
    polyline = joined;
  }
  return closed;
}

void OdDgTerrainControlElementImpl::chainContourSegments(ContourLevel& level, OdDgTerrainPolylineArray& polylines,
                                                         std::vector<OdInt64>& lowestTriangles)
{
  std::vector<ContourSegment>& segments = level.segments;
  // Taken segments stay taken, so the first free one only moves forward.
  for (OdUInt32 first = 0; first < segments.size(); ++first)
  {
    if (!segments[first].free)
      continue;
    ContourSegment& s = segments[first];
    s.free = false;
    OdInt64 lowest = s.triangle;
    OdGePoint3dArray polyline;
    polyline.push_back(s.start);
    polyline.push_back(s.end);
    if (!extendContourAtEnd(level, first, polyline, lowest))
      extendContourAtStart(level, first, polyline, lowest);
    if (polyline.size() > 1)
    {
      polylines.push_back(polyline);
      lowestTriangles.push_back(lowest);
    }
  }
}

void OdDgTerrainControlElementImpl::normalizeContourDirections(OdDgTerrainPolylineArray& polylines, std::size_t from)
{
  for (std::size_t i = from; i < polylines.size(); ++i)
  {
    OdGePoint3dArray& p = polylines[static_cast<OdUInt32>(i)];
    const OdUInt32 n = p.size();
    if (n == 0)
      continue;
    if (isClosed(p))
    {
      OdUInt32 k = 0;
      for (OdUInt32 j = 1; j < n; ++j)
      {
        if (std::fabs(p[j].x - p[k].x) > kZero)
        {
          if (p[j].x < p[k].x)
            k = j;
        }
        else if (p[j].y < p[k].y)
          k = j;
      }
      if (k != 0)
      {
        OdGePoint3dArray ring;
        ring.reserve(n + 1);
        for (OdUInt32 j = k; j < n; ++j)
          ring.push_back(p[j]);
        for (OdUInt32 j = 0; j < k; ++j)
          ring.push_back(p[j]);
        ring.push_back(p[k]);
        p = ring;
      }
      const std::vector<OdGePoint3d> points(p.begin(), p.end());
      // The library's oriented normal of a list points down for a ring
      // that runs counter-clockwise seen from above; such a ring is turned.
      const OdGeVector3d normal = -computePointListNormal(points, true, 1e-5, 0.01);
      if (normal.isCodirectionalTo(OdGeVector3d::kZAxis, OdGeTol(1e-4)))
        p.reverse();
    }
    else if (std::fabs(p[0].x - p[n - 1].x) > kZero ? p[0].x > p[n - 1].x : p[0].y > p[n - 1].y)
      p.reverse();
  }
}

void OdDgTerrainControlElementImpl::computeContourDepressions(const OdGePoint3dArray& vertices,
                                                              const OdDgTerrainPolylineArray& polylines,
                                                              const std::vector<OdInt64>& lowestTriangles,
                                                              OdDgTerrainFlagArray& flags) const
{
  flags.clear();
  for (OdUInt32 i = 0; i < polylines.size(); ++i)
  {
    const OdGePoint3dArray& p = polylines[i];
    bool depression = false;
    const OdInt64 t = i < lowestTriangles.size() ? lowestTriangles[i] : -1;
    if (isClosed(p) && t >= 0 && t < static_cast<OdInt64>(m_triangles.size()))
    {
      std::vector<OdGePoint2d> polygon;
      polygon.reserve(p.size());
      for (const OdGePoint3d& q : p)
        polygon.emplace_back(q.x, q.y);
      const OdDgTerrainTriangle& tri = m_triangles[static_cast<OdUInt32>(t)];
      for (OdUInt32 c : {tri.vertex0, tri.vertex1, tri.vertex2})
      {
        const OdGePoint3d& corner = vertexAt(vertices, c);
        if (odDgTerrainGeometry::classifyPoint(OdGePoint2d(corner.x, corner.y), polygon, kZero, kZero) == 1)
        {
          depression = corner.z < p[0].z;
          break;
        }
      }
    }
    flags.push_back(depression);
  }
}
