#include "explode/ExplodePrimitives.h"

#include "explode/OdTGDrawObjectForExplode.h"

#include <algorithm>
#include <cmath>

namespace TD_DGN_IMPORT
{
bool isConvertiblePoint(const OdGePoint3d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::fabs(p.x) <= kMaxCoordinate &&
         std::fabs(p.y) <= kMaxCoordinate && std::fabs(p.z) <= kMaxCoordinate;
}

bool areConvertiblePoints(OdInt64 count, const OdGePoint3d* points)
{
  if (count > 0 && !points)
    return false;
  for (OdInt64 i = 0; i < count; ++i)
    if (!isConvertiblePoint(points[i]))
      return false;
  return true;
}

namespace
{
// The normal of the points' polygon by the sum of the cross products of
// its sides (exact for planar loops, the best plane for near-planar ones),
// taken about the centroid so that far coordinates keep their precision.
OdGeVector3d loopNormalSum(OdInt64 count, const OdGePoint3d* points, OdGePoint3d& centroid, double& size)
{
  OdGeVector3d c(0, 0, 0);
  for (OdInt64 i = 0; i < count; ++i)
    c += points[i].asVector();
  c /= double(count);
  centroid = OdGePoint3d(c.x, c.y, c.z);
  size = 0.0;
  OdGeVector3d sum(0, 0, 0);
  for (OdInt64 i = 0; i < count; ++i)
  {
    const OdGeVector3d a = points[i] - centroid;
    const OdGeVector3d b = points[(i + 1) % count] - centroid;
    sum += a.crossProduct(b);
    size = std::max(size, a.length());
  }
  return sum;
}

// The normal of the points by their spread when the loop's own normal
// vanishes (a loop that doubles back on itself can still be planar): the
// largest cross product of two offsets from the first point.
OdGeVector3d spreadNormal(OdInt64 count, const OdGePoint3d* points)
{
  OdInt64 far = 0;
  double farDist = 0.0;
  for (OdInt64 i = 1; i < count; ++i)
  {
    const double d = points[i].distanceTo(points[0]);
    if (d > farDist)
    {
      farDist = d;
      far = i;
    }
  }
  OdGeVector3d best(0, 0, 0);
  if (far == 0)
    return best;
  const OdGeVector3d axis = points[far] - points[0];
  for (OdInt64 i = 1; i < count; ++i)
  {
    const OdGeVector3d c = axis.crossProduct(points[i] - points[0]);
    if (c.lengthSqrd() > best.lengthSqrd())
      best = c;
  }
  return best;
}
} // namespace

bool planeNormalOf(OdInt64 count, const OdGePoint3d* points, OdGeVector3d& normal, double tolerance)
{
  if (count < 3 || !areConvertiblePoints(count, points))
    return false;
  OdGePoint3d centroid;
  double size = 0.0;
  OdGeVector3d n = loopNormalSum(count, points, centroid, size);
  const double tol = tolerance * std::max(1.0, size);
  // A side product of two vectors of the loop's size: below the tolerance
  // squared relative to that size, the points span no area.
  const double areaTol = tolerance * std::max(1.0, size * size);
  if (n.length() <= areaTol)
  {
    n = spreadNormal(count, points);
    if (n.length() <= areaTol)
      return false;
  }
  n /= n.length();
  for (OdInt64 i = 0; i < count; ++i)
    if (std::fabs((points[i] - centroid).dotProduct(n)) > tol)
      return false;
  normal = n;
  return true;
}

bool arePointsCoplanar(OdInt32 count, const OdGePoint3d* points)
{
  OdGeVector3d n;
  return count > 0 && planeNormalOf(count, points, n, 1e-8);
}

bool faceListHasHoles(OdInt32 size, const OdInt32* list)
{
  if (size <= 0 || !list)
    return false;
  OdInt32 i = 0;
  while (i < size)
  {
    const OdInt32 count = list[i];
    if (count < 0)
      return true;
    if (count == 0)
      return false;
    // Steps by the loop's own length; a count past the end ends the walk.
    if (count >= size - i)
      return false;
    i += count + 1;
  }
  return false;
}

void planeFrameOf(const OdGeVector3d& normal, OdGeVector3d& entityNormal, OdGeMatrix3d& worldToPlane)
{
  if (normal.isEqualTo(OdGeVector3d::kZAxis))
  {
    entityNormal = OdGeVector3d::kZAxis;
    worldToPlane = OdGeMatrix3d();
    return;
  }
  entityNormal = normal;
  worldToPlane = OdGeMatrix3d::worldToPlane(normal);
}

bool readShellLoops(OdInt32 vertexCount, OdInt32 size, const OdInt32* list, std::vector<ShellLoop>& loops)
{
  loops.clear();
  if (size <= 0 || !list || vertexCount <= 0)
    return size == 0;
  if (OdInt64(size) > kMaxConvertedVertices * 4)
    return false;
  OdInt32 i = 0, face = -1, edge = 0;
  while (i < size)
  {
    const OdInt32 count = list[i];
    if (count == 0 || count == INT32_MIN)
      break;
    const OdInt32 n = count < 0 ? -count : count;
    if (n > size - i - 1 || (count < 0 && face < 0))
    {
      loops.clear();
      return false;
    }
    if (count > 0)
      ++face;
    for (OdInt32 k = 0; k < n; ++k)
    {
      const OdInt32 index = list[i + 1 + k];
      if (index < 0 || index >= vertexCount)
      {
        loops.clear();
        return false;
      }
    }
    ShellLoop loop;
    loop.start = i + 1;
    loop.count = n;
    loop.hole = count < 0;
    loop.face = face;
    loop.firstEdge = edge;
    loops.push_back(loop);
    edge += n;
    i += n + 1;
  }
  // Trailing entries after a zero count are not a face list a drawable
  // means: refuse rather than guess.
  for (OdInt32 k = i; k < size; ++k)
    if (list[k] != 0)
    {
      loops.clear();
      return false;
    }
  return true;
}

bool splitShell(OdInt32 vertexCount, const OdGePoint3d* vertices, OdInt32 size, const OdInt32* list,
                std::vector<ShellChunk>& chunks)
{
  chunks.clear();
  std::vector<ShellLoop> loops;
  if (!vertices || !readShellLoops(vertexCount, size, list, loops))
    return false;
  for (const ShellLoop& l : loops)
    if (l.hole)
      return false;
  // The running sum of face sizes bounds the distinct vertices a chunk
  // uses, so no chunk numbers more than a face record can hold.
  std::vector<OdInt32> newIndex(size_t(vertexCount), -1);
  ShellChunk current;
  OdInt64 sum = 0;
  auto flush = [&] {
    if (current.faceList.empty())
      return;
    for (OdUInt32 v : current.sourceVertices)
      newIndex[v] = -1;
    chunks.push_back(std::move(current));
    current = ShellChunk();
    sum = 0;
  };
  for (const ShellLoop& l : loops)
  {
    if (l.count > kMaxFaceRecordVertices)
      continue;
    if (sum + l.count > kMaxFaceRecordVertices)
      flush();
    sum += l.count;
    current.sourceFaces.push_back(OdUInt32(l.face));
    current.faceList.push_back(l.count);
    for (OdInt32 k = 0; k < l.count; ++k)
    {
      const OdInt32 v = list[l.start + k];
      if (newIndex[size_t(v)] < 0)
      {
        newIndex[size_t(v)] = OdInt32(current.vertices.size());
        current.vertices.push_back(vertices[v]);
        current.sourceVertices.push_back(OdUInt32(v));
      }
      current.faceList.push_back(newIndex[size_t(v)]);
      current.sourceEdges.push_back(OdUInt32(l.firstEdge + k));
    }
  }
  flush();
  return true;
}

namespace
{
// One corner of the polygon being clipped: the shell vertex, its place in
// the face's plane and the source edge of the side that leaves it.
struct EarNode
{
  OdInt32 vertex;
  OdGePoint2d p;
  OdInt32 edge;
};

double cross(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c)
{
  return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

bool insideTriangle(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c, const OdGePoint2d& p,
                    double sign)
{
  const double d1 = sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x));
  const double d2 = sign * ((c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x));
  const double d3 = sign * ((a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x));
  return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

bool segmentsCross(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c, const OdGePoint2d& d)
{
  auto orient = [](const OdGePoint2d& p, const OdGePoint2d& q, const OdGePoint2d& r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

// Whether p lies on the segment a-b, strictly between its ends.
bool onSegment(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& p)
{
  const OdGeVector2d ab = b - a, ap = p - a;
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  if (len2 <= 0.0)
    return false;
  const double t = (ap.x * ab.x + ap.y * ab.y) / len2;
  if (t <= 1e-12 || t >= 1.0 - 1e-12)
    return false;
  const double cross = ab.x * ap.y - ab.y * ap.x;
  return cross * cross <= 1e-20 * len2 * len2;
}

bool insideRing(const std::vector<EarNode>& ring, const OdGePoint2d& p)
{
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
  {
    const OdGePoint2d &a = ring[i].p, &b = ring[j].p;
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

double signedArea(const std::vector<EarNode>& ring)
{
  double a = 0.0;
  for (size_t i = 0; i < ring.size(); ++i)
  {
    const OdGePoint2d& p = ring[i].p;
    const OdGePoint2d& q = ring[(i + 1) % ring.size()].p;
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2.0;
}

// Faces larger than this are cut into a fan from their first corner: ear
// clipping costs the square of the corner count, and faces that size come
// from generated meshes, whose faces are convex.
constexpr size_t kMaxEarClipCorners = 4096;

void emitTriangle(const EarNode& a, const EarNode& b, const EarNode& c, OdInt32 edgeCA, OdInt32 face,
                  const ShellFaceSink& sink)
{
  const OdInt32 tri[4] = {3, a.vertex, b.vertex, c.vertex};
  const OdInt32 edges[3] = {a.edge, b.edge, edgeCA};
  sink(face, tri, edges);
}

void clipEars(std::vector<EarNode> ring, OdInt32 face, const ShellFaceSink& sink)
{
  if (ring.size() < 3)
    return;
  const double sign = signedArea(ring) < 0 ? -1.0 : 1.0;
  if (ring.size() > kMaxEarClipCorners)
  {
    for (size_t i = 1; i + 1 < ring.size(); ++i)
    {
      const EarNode first{ring[0].vertex, ring[0].p, i == 1 ? ring[0].edge : -1};
      emitTriangle(first, ring[i], ring[i + 1], i + 2 == ring.size() ? ring[i + 1].edge : -1, face, sink);
    }
    return;
  }
  size_t misses = 0;
  size_t i = 0;
  while (ring.size() > 3)
  {
    const size_t n = ring.size();
    const size_t ia = (i + n - 1) % n, ib = i % n, ic = (i + 1) % n;
    const EarNode &a = ring[ia], &b = ring[ib], &c = ring[ic];
    bool ear = sign * cross(a.p, b.p, c.p) > 0;
    for (size_t k = 0; ear && k < n; ++k)
    {
      const EarNode& q = ring[k];
      if (k == ia || k == ib || k == ic || q.vertex == a.vertex || q.vertex == b.vertex || q.vertex == c.vertex)
        continue;
      if (insideTriangle(a.p, b.p, c.p, q.p, sign))
        ear = false;
    }
    // A ring without any ear left is degenerate (self-touching or
    // collinear): cutting anyway keeps the walk finite.
    if (ear || misses >= n)
    {
      emitTriangle(a, b, c, -1, face, sink);
      ring[ia].edge = -1;
      ring.erase(ring.begin() + std::ptrdiff_t(ib));
      misses = 0;
      i = ib < ring.size() ? ib : 0;
      continue;
    }
    ++misses;
    i = ic;
  }
  emitTriangle(ring[0], ring[1], ring[2], ring[2].edge, face, sink);
}

// The outline with each hole joined to it through a bridge from the hole's
// rightmost corner to the nearest outline corner the bridge reaches
// without crossing a side; both bridge sides are edges made inside the
// face.
void bridgeHoles(std::vector<EarNode>& ring, std::vector<std::vector<EarNode>> holes, double outerSign)
{
  for (auto& h : holes)
    if ((signedArea(h) < 0) == (outerSign < 0))
    {
      // A hole must run against the outline. Reversed, side i leaves
      // corner i for corner i - 1: that side is the source side i - 1.
      std::vector<EarNode> r;
      const size_t n = h.size();
      for (size_t k = 0; k < n; ++k)
      {
        const size_t j = (n - k) % n;
        EarNode node = h[j];
        node.edge = h[(j + n - 1) % n].edge;
        r.push_back(node);
      }
      h.swap(r);
    }
  std::sort(holes.begin(), holes.end(), [](const std::vector<EarNode>& a, const std::vector<EarNode>& b) {
    auto maxX = [](const std::vector<EarNode>& v) {
      double m = -HUGE_VAL;
      for (const EarNode& e : v)
        m = std::max(m, e.p.x);
      return m;
    };
    return maxX(a) > maxX(b);
  });
  for (const auto& h : holes)
  {
    if (h.size() < 3)
      continue;
    size_t hi = 0;
    for (size_t k = 1; k < h.size(); ++k)
      if (h[k].p.x > h[hi].p.x)
        hi = k;
    const OdGePoint2d hp = h[hi].p;
    size_t best = ring.size();
    double bestDist = HUGE_VAL;
    for (size_t k = 0; k < ring.size(); ++k)
    {
      // Corners to the right of the hole come first: a bridge that way
      // leaves the hole at once.
      const OdGePoint2d q = ring[k].p;
      const double d = (q - hp).lengthSqrd() + (q.x < hp.x ? 1e300 : 0.0);
      if (d >= bestDist)
        continue;
      bool clear = !insideRing(h, OdGePoint2d((hp.x + q.x) / 2, (hp.y + q.y) / 2));
      for (size_t s = 0; clear && s < ring.size(); ++s)
        clear = !segmentsCross(hp, q, ring[s].p, ring[(s + 1) % ring.size()].p) && !onSegment(hp, q, ring[s].p);
      for (size_t s = 0; clear && s < h.size(); ++s)
        clear = !segmentsCross(hp, q, h[s].p, h[(s + 1) % h.size()].p) && !onSegment(hp, q, h[s].p);
      if (clear)
      {
        best = k;
        bestDist = d;
      }
    }
    if (best == ring.size())
      continue;  // a hole nothing reaches is left open rather than guessed
    std::vector<EarNode> merged(ring.begin(), ring.begin() + std::ptrdiff_t(best) + 1);
    merged.back().edge = -1;  // outline corner -> hole
    for (size_t k = 0; k < h.size(); ++k)
      merged.push_back(h[(hi + k) % h.size()]);
    EarNode back = h[hi];
    back.edge = -1;  // hole -> outline corner
    merged.push_back(back);
    EarNode again = ring[best];
    merged.push_back(again);
    merged.insert(merged.end(), ring.begin() + std::ptrdiff_t(best) + 1, ring.end());
    ring.swap(merged);
  }
}
} // namespace

void generateShellFaces(const OdGePoint3d* vertices, const OdInt32* list, const std::vector<ShellLoop>& loops,
                        OdInt32 maxFaceSize, const ShellFaceSink& sink)
{
  std::vector<OdInt32> face;
  std::vector<OdInt32> edges;
  for (size_t li = 0; li < loops.size(); ++li)
  {
    const ShellLoop& outer = loops[li];
    if (outer.hole)
      continue;
    size_t next = li + 1;
    while (next < loops.size() && loops[next].hole)
      ++next;
    const bool hasHoles = next > li + 1;
    if (!hasHoles && outer.count <= maxFaceSize)
    {
      if (outer.count < 3)
        continue;
      face.assign(1, outer.count);
      edges.clear();
      for (OdInt32 k = 0; k < outer.count; ++k)
      {
        face.push_back(list[outer.start + k]);
        edges.push_back(outer.firstEdge + k);
      }
      sink(outer.face, face.data(), edges.data());
      continue;
    }
    // The face's plane from its outline; a degenerate outline falls back
    // on the plane of all its points' spread.
    std::vector<OdGePoint3d> pts;
    for (OdInt32 k = 0; k < outer.count; ++k)
      pts.push_back(vertices[list[outer.start + k]]);
    OdGeVector3d n(0, 0, 0);
    if (!planeNormalOf(OdInt64(pts.size()), pts.data(), n, 1e-3))
    {
      OdGePoint3d c;
      double size = 0.0;
      n = pts.size() >= 3 ? loopNormalSum(OdInt64(pts.size()), pts.data(), c, size) : OdGeVector3d(0, 0, 0);
      if (n.isZeroLength())
        n = OdGeVector3d::kZAxis;
      n.normalize();
    }
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(n);
    auto ringOf = [&](const ShellLoop& l) {
      std::vector<EarNode> r;
      for (OdInt32 k = 0; k < l.count; ++k)
      {
        const OdInt32 v = list[l.start + k];
        OdGePoint3d q = vertices[v];
        q.transformBy(toPlane);
        r.push_back(EarNode{v, OdGePoint2d(q.x, q.y), l.firstEdge + k});
      }
      return r;
    };
    std::vector<EarNode> ring = ringOf(outer);
    if (hasHoles)
    {
      std::vector<std::vector<EarNode>> holes;
      for (size_t h = li + 1; h < next; ++h)
        holes.push_back(ringOf(loops[h]));
      bridgeHoles(ring, holes, signedArea(ring) < 0 ? -1.0 : 1.0);
    }
    clipEars(ring, outer.face, sink);
  }
}
} // namespace TD_DGN_IMPORT
