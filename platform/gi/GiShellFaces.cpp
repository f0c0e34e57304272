// Cutting a shell's faces into faces without holes: convex faces pass as
// they are, others are bridged to their holes and cut into triangles by
// clipping ears, in the plane of the face.
#include "OdGiConveyorGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace
{
struct Corner
{
  OdInt32 vertex; // index into the shell's vertices
  double x, y;    // in the plane of the face
};

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a. (0,0), (1,0), (0,1) gives 1.
double cross(const Corner& o, const Corner& a, const Corner& b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum, positive for a counter-clockwise loop; generateShellFaceLoops uses the sign to
// turn holes clockwise.
double signedArea(const std::vector<Corner>& loop)
{
  double a = 0.0;
  for (std::size_t i = 0, n = loop.size(); i < n; ++i)
  {
    const Corner& p = loop[i];
    const Corner& q = loop[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a * 0.5;
}

// Whether the segments ab and cd cross at a point inside both.
bool crossesProperly(const Corner& a, const Corner& b, const Corner& c, const Corner& d, double eps)
{
  // Each segment must have the other's ends clearly on both sides. Touching or sharing an end does
  // not count, which is why bridgeHoles also asks onSegment.
  const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
  return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

// Even-odd: whether p lies inside the loop.
bool insideLoop(double x, double y, const std::vector<Corner>& loop)
{
  // An edge counts only if its ends lie on different sides of y, with a strict comparison for
  // both. A corner at height y is therefore not counted twice, and horizontal edges are skipped,
  // so the division never meets a zero.
  bool inside = false;
  for (std::size_t i = 0, n = loop.size(), j = n - 1; i < n; j = i++)
    if ((loop[i].y > y) != (loop[j].y > y) &&
        x < (loop[j].x - loop[i].x) * (y - loop[i].y) / (loop[j].y - loop[i].y) + loop[i].x)
      inside = !inside;
  return inside;
}

// Whether p lies on the segment ab strictly between its ends.
bool onSegment(const Corner& p, const Corner& a, const Corner& b, double eps)
{
  if (std::fabs(cross(a, b, p)) > eps)
    return false;
  // Position along ab scaled by its squared length: 0 is a and l is b, which saves a square root
  // and a division.
  const double t = (p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y);
  const double l = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
  return t > 0.0 && t < l && !(p.x == a.x && p.y == a.y) && !(p.x == b.x && p.y == b.y);
}

// Exact comparison suffices for the corners that bridging repeats, since they are copies with
// identical coordinates.
bool samePlace(const Corner& a, const Corner& b)
{
  return a.x == b.x && a.y == b.y;
}

// Expects a counter-clockwise triangle. The border counts as inside, so a corner merely touching
// it also stops an ear.
bool insideTriangle(const Corner& p, const Corner& a, const Corner& b, const Corner& c, double eps)
{
  return cross(a, b, p) >= -eps && cross(b, c, p) >= -eps && cross(c, a, p) >= -eps;
}

// Independent of direction: the edge from 7 to 3 has the same key as the one from 3 to 7.
std::uint64_t edgeKey(OdInt32 a, OdInt32 b)
{
  if (a > b)
    std::swap(a, b);
  return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

// Joins each hole to the outline by a pair of bridge edges to the nearest
// outline corner that the bridge reaches through the area itself: crossing
// no edge, touching no corner on its way, and so (its middle tells) lying
// inside the outline and outside every hole.
void bridgeHoles(std::vector<Corner>& outline, std::vector<std::vector<Corner>>& holes, double eps)
{
  // The outline grows with each joined hole; the middle-point test needs it as it was, with the
  // holes tested separately.
  const std::vector<Corner> original = outline;
  // Holes go from right to left by their rightmost corner, so a later hole may bridge to one
  // already joined on its right. max_element is dereferenced, so no hole may be empty.
  std::sort(holes.begin(), holes.end(), [](const std::vector<Corner>& a, const std::vector<Corner>& b) {
    auto right = [](const std::vector<Corner>& l) {
      return std::max_element(l.begin(), l.end(), [](const Corner& p, const Corner& q) { return p.x < q.x; })->x;
    };
    return right(a) > right(b);
  });
  for (std::size_t h = 0; h < holes.size(); ++h)
  {
    const std::vector<Corner>& hole = holes[h];
    const std::size_t m = std::size_t(
      std::max_element(hole.begin(), hole.end(), [](const Corner& p, const Corner& q) { return p.x < q.x; }) -
      hole.begin());
    const Corner& M = hole[m];
    std::size_t best = outline.size();
    double bestDistance = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
      const Corner& P = outline[i];
      const double d = (P.x - M.x) * (P.x - M.x) + (P.y - M.y) * (P.y - M.y);
      // Candidates no nearer than the best so far skip the costly tests; on a tie the first one
      // stays.
      if (best != outline.size() && d >= bestDistance)
        continue;
      if (samePlace(P, M))
        continue;
      bool clear = true;
      for (std::size_t j = 0, n = outline.size(); j < n && clear; ++j)
        clear = !crossesProperly(M, P, outline[j], outline[(j + 1) % n], eps) && !onSegment(outline[j], M, P, eps);
      // Holes before h are already part of the outline and were tested with it.
      for (std::size_t k = h; k < holes.size() && clear; ++k)
        for (std::size_t j = 0, n = holes[k].size(); j < n && clear; ++j)
          clear = !crossesProperly(M, P, holes[k][j], holes[k][(j + 1) % n], eps) && !onSegment(holes[k][j], M, P, eps);
      // A bridge that crosses and touches nothing lies wholly in one region, so a single point of
      // it decides.
      const double mx = 0.5 * (M.x + P.x), my = 0.5 * (M.y + P.y);
      clear = clear && insideLoop(mx, my, original);
      for (std::size_t k = 0; k < holes.size() && clear; ++k)
        clear = !insideLoop(mx, my, holes[k]);
      if (clear)
      {
        best = i;
        bestDistance = d;
      }
    }
    // With no clear corner the hole is joined to the outline's first corner.
    if (best == outline.size())
      best = 0;
    // The outline runs up to the bridge corner, round the hole from M back to M, then on from the
    // bridge corner again. Both bridge ends appear twice: 4 outline corners and 4 hole corners
    // make a ring of 10.
    std::vector<Corner> joined(outline.begin(), outline.begin() + std::ptrdiff_t(best) + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k)
      joined.push_back(hole[(m + k) % hole.size()]);
    joined.insert(joined.end(), outline.begin() + std::ptrdiff_t(best), outline.end());
    outline.swap(joined);
  }
}
} // namespace

// Keeps the pointers without copying, so the arrays must stay alive while faces are produced. A
// null list or a negative count leaves 0 vertices.
void OdGiGeometrySimplifier::setVertexData(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                           const OdGiVertexData* pVertexData)
{
  m_numVertices = vertexList ? std::max(numVertices, OdInt32(0)) : 0;
  m_pVertices = vertexList;
  m_pVertexData = pVertexData;
}

// Receives the faces from generateShellFaceLoops: a vertex list led by its count, and an edge
// number for each side, -1 where the side is a cut. This version drops them.
void OdGiGeometrySimplifier::shellFaceOut(OdInt32, const OdInt32*, const OdInt32*) {}

void OdGiGeometrySimplifier::triangleOut(const OdInt32* vertices, const OdGeVector3d* pNormal)
{
  if (!vertices || !m_pVertices)
    return;
  OdGePoint3d points[3];
  for (int i = 0; i < 3; ++i)
  {
    // One bad index drops the whole triangle before anything is output.
    if (vertices[i] < 0 || vertices[i] >= m_numVertices)
      return;
    points[i] = m_pVertices[vertices[i]];
  }
  polygonOut(3, points, pNormal);
}

// Splits the face list into faces with their holes, projects each onto its own plane, and sends it
// to shellFaceOut either whole or as triangles. A face with bad vertices or no area is skipped and
// the others go on.
void OdGiGeometrySimplifier::generateShellFaceLoops(OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData*,
                                                const OdGiFaceData*)
{
  if (!faceList || faceListSize < 1 || !m_pVertices)
    return;
  // The loops of the face list, each with the number of its first edge.
  struct Loop
  {
    std::vector<OdInt32> vertices;
    OdInt32 firstEdge;
    bool hole;
  };
  std::vector<std::vector<Loop>> faces;
  OdInt32 at = 0, edge = 0;
  while (at < faceListSize)
  {
    const OdInt32 count = faceList[at];
    // INT32_MIN is tested first because std::abs cannot represent its result. A count running past
    // the list ends the reading, but the faces before it are still output.
    if (count == INT32_MIN || std::abs(count) > faceListSize - at - 1)
      break;
    // A negative count marks a hole: {4, 0, 1, 2, 3, -3, 4, 5, 6} is an outline with edges 0 to 3
    // and a hole whose edges start at 4.
    Loop loop{std::vector<OdInt32>(faceList + at + 1, faceList + at + 1 + std::abs(count)), edge, count < 0};
    at += std::abs(count) + 1;
    edge += std::abs(count);
    // A hole before any outline has no face and is dropped, yet its edges have been counted, so
    // later edge numbers still match the list.
    if (loop.hole && !faces.empty())
      faces.back().push_back(std::move(loop));
    else if (!loop.hole)
      faces.push_back({std::move(loop)});
  }
  std::vector<OdInt32> out, edges;
  for (const std::vector<Loop>& face : faces)
  {
    bool valid = face.front().vertices.size() >= 3;
    for (const Loop& loop : face)
      for (OdInt32 v : loop.vertices)
        valid = valid && v >= 0 && v < m_numVertices && odgiAllFinite(m_pVertices + v, 1);
    if (!valid)
      continue;
    const std::vector<OdInt32>& outer = face.front().vertices;
    const OdInt32 n = OdInt32(outer.size());
    // Newell's normal of the outline gives the face's plane.
    OdGeVector3d normal;
    // Summing over all edges also works for concave outlines and straight corners, where the cross
    // product at one corner could mislead or vanish.
    for (OdInt32 i = 0; i < n; ++i)
    {
      const OdGePoint3d& p = m_pVertices[outer[i]];
      const OdGePoint3d& q = m_pVertices[outer[(i + 1) % n]];
      normal += OdGeVector3d((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
    }
    const double length = normal.length();
    // Written as a negation so that NaN is rejected along with zero.
    if (!(length > 0.0) || !std::isfinite(length))
      continue;
    normal /= length;
    // In the frame of the normal the outline runs counter-clockwise.
    const OdGeVector3d u = (std::fabs(normal.x) < 1.0 / 64 && std::fabs(normal.y) < 1.0 / 64
                              ? OdGeVector3d::kYAxis.crossProduct(normal)
                              : OdGeVector3d::kZAxis.crossProduct(normal))
                             .normal();
    // u, w and the normal form a right-handed frame. u starts from the Y axis when the normal is
    // nearly parallel to Z, where a cross product with Z would almost vanish.
    const OdGeVector3d w = normal.crossProduct(u);
    auto corners = [&](const std::vector<OdInt32>& loop) {
      std::vector<Corner> c;
      for (OdInt32 v : loop)
      {
        // Measured from the outline's first corner, so a face far from the origin does not lose
        // precision in the products that follow.
        const OdGeVector3d d = m_pVertices[v] - m_pVertices[outer[0]];
        c.push_back(Corner{v, d.dotProduct(u), d.dotProduct(w)});
      }
      return c;
    };
    std::vector<Corner> outline = corners(outer);
    double extent = 0.0;
    for (const Corner& c : outline)
      extent = std::max(extent, std::max(std::fabs(c.x), std::fabs(c.y)));
    // eps is compared with cross products, which are areas, so it grows with the square of the
    // size: an extent of 10 gives 1e-10.
    const double eps = 1e-12 * extent * extent;

    // The edges of the face by the vertices they join.
    std::map<std::uint64_t, OdInt32> edgeOf;
    // emplace keeps the first entry, so where two edges join the same vertices the lower edge
    // number is reported.
    for (const Loop& loop : face)
      for (std::size_t i = 0, k = loop.vertices.size(); i < k; ++i)
        edgeOf.emplace(edgeKey(loop.vertices[i], loop.vertices[(i + 1) % k]), loop.firstEdge + OdInt32(i));
    // Diagonals and bridges are no edges of the face and give -1.
    auto edgeBetween = [&](OdInt32 a, OdInt32 b) {
      const auto it = edgeOf.find(edgeKey(a, b));
      return it == edgeOf.end() ? -1 : it->second;
    };

    std::size_t total = 0;
    for (const Loop& loop : face)
      total += loop.vertices.size();
    // Straight corners pass within eps; a single hole is enough to make the face not convex.
    bool convex = face.size() == 1;
    for (OdInt32 i = 0; i < n && convex; ++i)
      convex = cross(outline[i], outline[(i + 1) % n], outline[(i + 2) % n]) >= -eps;
    // A face with more corners than kMaxTriangulatedFace also leaves here, as its outline alone
    // without holes.
    if (convex || total > std::size_t(kMaxTriangulatedFace))
    {
      out.assign(1, n);
      out.insert(out.end(), outer.begin(), outer.end());
      edges.clear();
      for (OdInt32 i = 0; i < n; ++i)
        edges.push_back(face.front().firstEdge + i);
      shellFaceOut(OdInt32(out.size()), out.data(), edges.data());
      continue;
    }
    std::vector<std::vector<Corner>> holes;
    for (std::size_t h = 1; h < face.size(); ++h)
    {
      std::vector<Corner> hole = corners(face[h].vertices);
      if (hole.size() < 3)
        continue;
      // Holes must run against the counter-clockwise outline, so that the area stays on the left
      // all along the bridged ring.
      if (signedArea(hole) > 0.0)
        std::reverse(hole.begin(), hole.end());
      holes.push_back(std::move(hole));
    }
    bridgeHoles(outline, holes, eps);

    // Ears are clipped while any is left; a ring that has none left (a
    // self-touching outline) ends as a fan.
    std::vector<Corner> ring = outline;
    auto emit = [&](const Corner& a, const Corner& b, const Corner& c) {
      const OdInt32 tri[4] = {3, a.vertex, b.vertex, c.vertex};
      const OdInt32 e[3] = {edgeBetween(a.vertex, b.vertex), edgeBetween(b.vertex, c.vertex),
                            edgeBetween(c.vertex, a.vertex)};
      shellFaceOut(4, tri, e);
    };
    // Every pass removes one corner or ends in the fan, so the loop terminates. After a removal
    // the search starts again at the first corner.
    while (ring.size() > 3)
    {
      const std::size_t k = ring.size();
      bool clipped = false;
      for (std::size_t i = 0; i < k && !clipped; ++i)
      {
        const Corner& a = ring[(i + k - 1) % k];
        const Corner& b = ring[i];
        const Corner& c = ring[(i + 1) % k];
        const double turn = cross(a, b, c);
        if (std::fabs(turn) <= eps)
        {
          // A corner on a straight run adds no area.
          ring.erase(ring.begin() + std::ptrdiff_t(i));
          clipped = true;
          break;
        }
        // A right turn is a concave corner, whose triangle would lie outside the area.
        if (turn < 0.0)
          continue;
        bool empty = true;
        for (std::size_t j = 0; j < k && empty; ++j)
        {
          const Corner& p = ring[j];
          // Compared by place, not index: the copies of bridge ends coincide with a triangle's
          // corners and would otherwise block the ears beside a bridge.
          if (samePlace(p, a) || samePlace(p, b) || samePlace(p, c))
            continue;
          empty = !insideTriangle(p, a, b, c, eps);
        }
        if (!empty)
          continue;
        // Must come before the erase, since a, b and c refer to elements of ring.
        emit(a, b, c);
        ring.erase(ring.begin() + std::ptrdiff_t(i));
        clipped = true;
      }
      if (!clipped)
      {
        for (std::size_t i = 1; i + 1 < ring.size(); ++i)
          emit(ring[0], ring[i], ring[i + 1]);
        // Emptied so that the loop ends and the last-triangle step below adds nothing.
        ring.clear();
      }
    }
    // The three corners left form the last triangle, dropped if it has no area.
    if (ring.size() == 3 && std::fabs(cross(ring[0], ring[1], ring[2])) > eps)
      emit(ring[0], ring[1], ring[2]);
  }
}
