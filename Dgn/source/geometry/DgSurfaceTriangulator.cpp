/*
 * Cuts each incoming triangle along the grid's v lines and then its u lines, and writes the pieces
 * as triangle fans that lie within single grid cells. triangleOut passes to addTriangle, which has
 * sliceByV make horizontal slices and hands each one to sliceByU, which splits it into fragments
 * for emitFan. The stages share the growing output vertices and refer to them by index, so their
 * order must not change. The z of an output vertex is its mark, and a negative grid line is a
 * marked line whose position is its absolute value. Once emitFan sets m_capped, later triangles
 * are only counted.
 */
#include "geometry/DgSurfaceTriangulator.h"

#include <algorithm>
#include <cmath>

namespace NURBSTools2
{
namespace
{
constexpr double kSame = 1e-10; // two coordinates are one
// Wider than kSame on purpose: a line this close to the low or high end of a shape does not cut
// it, so no sliver is split off there.
constexpr double kLine = 1e-7;  // a grid line counts for a triangle or slice

struct UV
{
  double u = 0, v = 0;
};

UV uvOf(const OdGePoint3d& p) { return UV{p.x, p.y}; }

// The point of segment a-b at height v (a.v != b.v), or at u (a.u != b.u):
// the crossing of the two lines, clamped to the segment against rounding.
UV crossAtV(const UV& a, const UV& b, double v)
{
  // Equal heights would divide by zero below, so a's u stands for the crossing.
  if (a.v == b.v)
    return UV{a.u, v};
  // For a = (0, 0), b = (2, 4) and v = 1, t is 0.25 and the result (0.5, 1). The v asked for is
  // returned as given, so points cut on one line agree in it exactly.
  double t = (v - a.v) / (b.v - a.v);
  t = std::min(1.0, std::max(0.0, t));
  return UV{a.u + t * (b.u - a.u), v};
}
UV crossAtU(const UV& a, const UV& b, double u)
{
  if (a.u == b.u)
    return UV{u, a.v};
  double t = (u - a.u) / (b.u - a.u);
  t = std::min(1.0, std::max(0.0, t));
  return UV{u, a.v + t * (b.v - a.v)};
}

// The first entry whose magnitude is not below `value` (entries sorted by
// magnitude).
std::size_t firstAtLeast(const OdArray<double>& lines, double value)
{
  std::size_t lo = 0, hi = lines.size();
  const double* p = lines.getPtr();
  while (lo < hi)
  {
    const std::size_t mid = (lo + hi) / 2;
    if (std::fabs(p[mid]) < value)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Only the first and last lines form the border. They may be stored negated, hence the absolute
// values; an empty grid has no border.
bool onBorder(double value, const OdArray<double>& lines)
{
  if (lines.isEmpty())
    return false;
  return std::fabs(value - std::fabs(lines.first())) <= kSame || std::fabs(value - std::fabs(lines.last())) <= kSame;
}
} // namespace

// The vertex array is kept as a pointer and not owned, so it must outlive the calls to
// addTriangle. With a null pointer, addTriangle does nothing but count.
Triangulator::Triangulator(const OdArray<double>& uLines, const OdArray<double>& vLines,
                           const OdArray<OdGePoint3d>* vertices)
  : m_pInput(vertices), m_uLines(uLines), m_vLines(vLines)
{
  // Nothing is drawn through it: it only stands as the drawing context.
  setDrawContext(&m_vectorizer);
}

Triangulator::~Triangulator()
{
  // The destructor body runs before the members are destroyed, so the context is detached while
  // m_vectorizer still exists.
  setDrawContext(nullptr);
}

void Triangulator::triangleOut(const OdInt32* vertices, const OdGeVector3d* pNormal)
{
  addTriangle(vertices, pNormal);
}

OdInt32 Triangulator::addVertex(double u, double v, double mark)
{
  m_outVertices.push_back(OdGePoint3d(u, v, mark));
  return static_cast<OdInt32>(m_outVertices.size() - 1);
}

void Triangulator::addTriangle(const OdInt32* vertices, const OdGeVector3d*)
{
  // Counts every call, including triangles that are dropped below, so it is not the number of
  // triangles written.
  ++m_count;
  if (m_capped || !vertices || !m_pInput)
    return;
  const OdArray<OdGePoint3d>& in = *m_pInput;
  // Index errors of the array pass to the caller.
  const OdGePoint3d p0 = in.at(static_cast<OdArray<OdGePoint3d>::size_type>(vertices[0]));
  const OdGePoint3d p1 = in.at(static_cast<OdArray<OdGePoint3d>::size_type>(vertices[1]));
  const OdGePoint3d p2 = in.at(static_cast<OdArray<OdGePoint3d>::size_type>(vertices[2]));
  if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(p1.x) || !std::isfinite(p1.y) ||
      !std::isfinite(p2.x) || !std::isfinite(p2.y))
    return;
  // Slices lie end to end, each as its vertex count followed by its indices: a quad and a triangle
  // give 4, a, b, c, d, 3, e, f, g, and `at` goes from 0 to 5.
  std::vector<OdInt32> polygons;
  sliceByV(p0, p1, p2, polygons);
  std::vector<OdInt32> polygon;
  for (std::size_t at = 0; at < polygons.size() && !m_capped;)
  {
    const std::size_t n = static_cast<std::size_t>(polygons[at]);
    polygon.assign(polygons.begin() + static_cast<std::ptrdiff_t>(at + 1),
                   polygons.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
    sliceByU(polygon);
    at += 1 + n;
  }
}

void Triangulator::sliceByV(const OdGePoint3d& p0, const OdGePoint3d& p1, const OdGePoint3d& p2,
                            std::vector<OdInt32>& polygons)
{
  const UV pts[3] = {uvOf(p0), uvOf(p1), uvOf(p2)};
  int b = 0;
  for (int i = 1; i < 3; ++i)
    if (pts[i].v < pts[b].v)
      b = i;
  int l = b == 0 ? 1 : 0, r = b == 2 ? 1 : 2;
  // Left and right are decided by u alone; either of the two may be the higher, which is why the
  // cases below differ.
  if (pts[l].u > pts[r].u)
    std::swap(l, r);
  const UV B = pts[b], L = pts[l], R = pts[r];
  const double vmax = std::max(L.v, R.v);
  const double turning = (pts[1].u - pts[0].u) * (pts[2].v - pts[0].v) - (pts[2].u - pts[0].u) * (pts[1].v - pts[0].v);
  auto polygonArea = [&](const std::vector<OdInt32>& poly) {
    const OdGePoint3d* v = m_outVertices.getPtr();
    double s = 0;
    for (std::size_t i = 0; i < poly.size(); ++i)
    {
      const OdGePoint3d& a = v[poly[i]];
      const OdGePoint3d& b = v[poly[(i + 1) % poly.size()]];
      s += a.x * b.y - b.x * a.y;
    }
    return s;
  };
  auto borderMark = [&](const UV& p) { return onBorder(p.v, m_vLines) ? -1.0 : 0.0; };

  OdInt32 leftIdx = addVertex(B.u, B.v, borderMark(B));
  OdInt32 rightIdx = leftIdx;
  UV left = B, right = B;
  bool prevMarked = false, cut = false;
  const double* lines = m_vLines.getPtr();
  for (std::size_t i = firstAtLeast(m_vLines, B.v); i < m_vLines.size(); ++i)
  {
    const double w = lines[i], h = std::fabs(w);
    if (!(h - B.v > kLine))
      continue;
    // A line at or above the top does not cut: it closes the last slice with the remaining corners
    // and ends the loop.
    const bool interior = h < vmax - kLine;
    const double mark = interior && w < 0 ? -1.0 : 0.0;
    // The slice above a marked line gets its own copies of the cut's ends, so that slices on
    // opposite sides share no vertex there. If the ends coincide, one copy is enough, because
    // rightIdx is then not added to the polygon.
    if (prevMarked)
    {
      leftIdx = addVertex(left.u, left.v, -1.0);
      if (std::fabs(right.u - left.u) > kSame)
        rightIdx = addVertex(right.u, right.v, -1.0);
    }
    std::vector<OdInt32> poly{leftIdx};
    UV newLeft = left, newRight = right;
    OdInt32 newLeftIdx = leftIdx, newRightIdx = rightIdx;
    // True when a corner lies below the current end of the cut or coincides with it; an earlier
    // slice already holds it, and adding it again would give a duplicate vertex.
    auto passed = [](const UV& p, const UV& current) {
      return p.v < current.v - kSame || (std::fabs(p.u - current.u) <= kSame && std::fabs(p.v - current.v) <= kSame);
    };
    if (interior)
    {
      // L is already below this line, so the left boundary has turned onto edge L-R while the
      // right one is still on R-B.
      if (L.v < h)
      {
        if (!passed(L, left))
          poly.push_back(addVertex(L.u, L.v, borderMark(L)));
        newLeft = crossAtV(L, R, h);
        newRight = crossAtV(R, B, h);
        newLeftIdx = addVertex(newLeft.u, newLeft.v, mark);
        poly.push_back(newLeftIdx);
        newRightIdx = addVertex(newRight.u, newRight.v, mark);
        poly.push_back(newRightIdx);
      }
      else
      {
        newLeft = crossAtV(B, L, h);
        newLeftIdx = addVertex(newLeft.u, newLeft.v, mark);
        poly.push_back(newLeftIdx);
        // Here L is not below the line. If R is at or below it, the right boundary has turned onto
        // edge L-R; when that crossing falls together with the left one, edge R-B supplies the
        // right end instead.
        const bool crossesTop = std::min(L.v, R.v) <= h && h <= std::max(L.v, R.v) && L.v != R.v;
        const UV top = crossesTop ? crossAtV(L, R, h) : UV{};
        if (crossesTop && std::fabs(top.u - newLeft.u) > kSame)
        {
          newRight = top;
          newRightIdx = addVertex(newRight.u, newRight.v, mark);
          poly.push_back(newRightIdx);
          if (R.v < h && !passed(R, right))
            poly.push_back(addVertex(R.u, R.v, borderMark(R)));
        }
        else
        {
          newRight = crossAtV(R, B, h);
          newRightIdx = addVertex(newRight.u, newRight.v, mark);
          poly.push_back(newRightIdx);
        }
      }
    }
    else if (!cut)
    {
      poly.push_back(addVertex(L.u, L.v, borderMark(L)));
      poly.push_back(addVertex(R.u, R.v, borderMark(R)));
    }
    else
    {
      if (left.v < L.v - kSame)
        poly.push_back(addVertex(L.u, L.v, borderMark(L)));
      if (right.v < R.v - kSame)
        poly.push_back(addVertex(R.u, R.v, borderMark(R)));
    }
    if (std::fabs(left.u - right.u) > kSame)
      poly.push_back(rightIdx);
    if (poly.size() >= 3)
    {
      // The slice turns the way the triangle does: the walk up its left
      // side runs clockwise when the left vertex sits at the bottom and
      // counter-clockwise otherwise, and a shell of mixed turning has no
      // consistent front.
      if ((polygonArea(poly) > 0) != (turning > 0))
        std::reverse(poly.begin(), poly.end());
      polygons.push_back(static_cast<OdInt32>(poly.size()));
      polygons.insert(polygons.end(), poly.begin(), poly.end());
    }
    if (!interior)
      break;
    left = newLeft;
    right = newRight;
    leftIdx = newLeftIdx;
    rightIdx = newRightIdx;
    prevMarked = w < 0;
    cut = true;
  }
}

// A slice is convex, so walking both ways from its leftmost vertex meets rising u. For the corners
// 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1) and a line at 0.5, the hits are F (0.5,0) and B (0.5,1), and
// the fragments are 0, F, B, 3 and F, 1, 2, B.
void Triangulator::sliceByU(const std::vector<OdInt32>& polygon)
{
  const int n = static_cast<int>(polygon.size());
  if (n < 3)
    return;
  // The pointer is fetched anew at each call because addVertex may reallocate the array; do not
  // keep it across the cuts.
  auto uv = [&](OdInt32 id) { return uvOf(m_outVertices.getPtr()[id]); };
  auto markOf = [&](OdInt32 id) { return m_outVertices.getPtr()[id].z; };
  auto setMark = [&](OdInt32 id) { m_outVertices[static_cast<OdArray<OdGePoint3d>::size_type>(id)].z = -1.0; };

  int lm = 0;
  double umin = uv(polygon[0]).u, umax = umin, vtop = uv(polygon[0]).v;
  for (int i = 0; i < n; ++i)
  {
    const UV p = uv(polygon[i]);
    // sliceByV tests only the v border, so vertices on the u border get their mark here.
    if (onBorder(p.u, m_uLines))
      setMark(polygon[i]);
    if (p.u < umin)
    {
      umin = p.u;
      lm = i;
    }
    umax = std::max(umax, p.u);
    vtop = std::max(vtop, p.v);
  }

  std::vector<OdInt32> collected;
  auto collectAt = [&](double u) {
    for (int i = 0; i < n; ++i)
      if (std::fabs(uv(polygon[i]).u - u) <= kSame &&
          std::find(collected.begin(), collected.end(), polygon[i]) == collected.end())
        collected.push_back(polygon[i]);
  };
  auto same = [](const UV& a, const UV& b) { return std::fabs(a.u - b.u) <= kSame && std::fabs(a.v - b.v) <= kSame; };

  std::vector<std::vector<OdInt32>> fragments;
  int fIdx = lm, bIdx = lm;
  OdInt32 fCut = polygon[lm], bCut = polygon[lm];
  bool cut = false, ended = false;
  const double* lines = m_uLines.getPtr();
  // Starts slightly left of the slice so that rounding cannot hide a marked line lying on its left
  // end.
  for (std::size_t i = firstAtLeast(m_uLines, umin - kLine); i < m_uLines.size() && !ended; ++i)
  {
    const double w = lines[i], c = std::fabs(w);
    // Must come before the two tests below, which skip or stop at lines on the slice's ends: such
    // lines cut nothing, but their vertices still need the mark.
    if (w < 0 && (std::fabs(c - umin) <= kSame || std::fabs(c - umax) <= kSame))
      collectAt(std::fabs(c - umin) <= kSame ? umin : umax);
    if (!(c - umin > kLine))
      continue;
    if (!(c < umax - kLine))
    {
      ended = true;
      break;
    }
    const double lineMark = w < 0 ? -1.0 : 0.0;
    // Forward: the vertices left of the cut, then the edge that leaves them.
    std::vector<OdInt32> fChain, bChain;
    int k = nextIndex(fIdx, n);
    for (int steps = 0; steps < n && uv(polygon[k]).u < c - kSame; ++steps)
    {
      // A vertex that coincides with the last cut point is already represented by it. Afterwards
      // fIdx is the last vertex left of the line and k the first one not left of it.
      if (!same(uv(polygon[k]), uv(fCut)))
        fChain.push_back(polygon[k]);
      fIdx = k;
      k = nextIndex(k, n);
    }
    const UV fHit = crossAtU(uv(polygon[fIdx]), uv(polygon[k]), c);
    // A crossing on an unmarked line still takes the mark when both ends of the cut edge have it,
    // as on an edge that runs along a marked v line.
    const double fMark = lineMark < 0 || (markOf(polygon[fIdx]) < 0 && markOf(polygon[k]) < 0) ? -1.0 : 0.0;
    k = prevIndex(bIdx, n);
    for (int steps = 0; steps < n && uv(polygon[k]).u < c - kSame; ++steps)
    {
      if (!same(uv(polygon[k]), uv(bCut)))
        bChain.push_back(polygon[k]);
      bIdx = k;
      k = prevIndex(k, n);
    }
    const UV bHit = crossAtU(uv(polygon[bIdx]), uv(polygon[k]), c);
    const double bMark = lineMark < 0 || (markOf(polygon[bIdx]) < 0 && markOf(polygon[k]) < 0) ? -1.0 : 0.0;
    const OdInt32 fHitIdx = addVertex(fHit.u, fHit.v, fMark);
    const OdInt32 bHitIdx = addVertex(bHit.u, bHit.v, bMark);

    std::vector<OdInt32> fragment{fCut};
    fragment.insert(fragment.end(), fChain.begin(), fChain.end());
    fragment.push_back(fHitIdx);
    fragment.push_back(bHitIdx);
    fragment.insert(fragment.end(), bChain.rbegin(), bChain.rend());
    // At the first cut both positions are the leftmost vertex, which must not appear twice.
    if (std::fabs(uv(bCut).v - uv(fCut).v) > kSame)
      fragment.push_back(bCut);
    fragments.push_back(std::move(fragment));

    fCut = fHitIdx;
    bCut = bHitIdx;
    // The next fragment starts from copies, as in sliceByV; across an unmarked line the neighbours
    // share the two hits.
    if (w < 0)
    {
      fCut = addVertex(fHit.u, fHit.v, -1.0);
      bCut = addVertex(bHit.u, bHit.v, -1.0);
    }
    cut = true;
  }
  if (!cut)
    fragments.push_back(polygon);
  else
  {
    // The rest of the boundary, from the forward position round to the
    // backward one.
    std::vector<OdInt32> fragment{fCut};
    // bIdx is left of the last cut and belongs to an earlier fragment, so the walk stops before
    // it.
    for (int k = nextIndex(fIdx, n), steps = 0; k != bIdx && steps < n; k = nextIndex(k, n), ++steps)
      if (!same(uv(polygon[k]), uv(fCut)) && !same(uv(polygon[k]), uv(bCut)))
        fragment.push_back(polygon[k]);
    if (std::fabs(uv(bCut).v - uv(fCut).v) > kSame)
      fragment.push_back(bCut);
    fragments.push_back(std::move(fragment));
  }

  // Vertices on a marked line at the slice's left or right end: the one at
  // its top is taken apart from the neighbouring slice's by a copy.
  std::vector<std::pair<OdInt32, OdInt32>> copies;
  for (OdInt32 id : collected)
    if (std::fabs(uv(id).v - vtop) <= kSame)
    {
      const UV p = uv(id);
      copies.emplace_back(id, addVertex(p.u, p.v, -1.0));
    }
  std::vector<OdInt32> flagged(collected);
  for (auto& fragment : fragments)
    for (OdInt32& id : fragment)
      for (const auto& c : copies)
        if (id == c.first)
        {
          id = c.second;
          break;
        }
  for (const auto& c : copies)
    flagged.push_back(c.second);
  for (OdInt32 id : flagged)
    setMark(id);
  // The slice's own flagged vertices, sorted: a table over every output
  // vertex would make each slice cost as much as the whole mesh so far.
  std::sort(flagged.begin(), flagged.end());
  flagged.erase(std::unique(flagged.begin(), flagged.end()), flagged.end());
  for (const auto& fragment : fragments)
  {
    if (m_capped)
      break;
    emitFan(fragment, flagged);
  }
}

// Fans from the first vertex, which needs a convex fragment: n vertices give n - 2 triangles,
// turning the way the fragment does.
void Triangulator::emitFan(const std::vector<OdInt32>& fragment, const std::vector<OdInt32>& flagged)
{
  if (fragment.size() < 3)
    return;
  // This pointer may be held because nothing in this method adds a vertex.
  const OdGePoint3d* v = m_outVertices.getPtr();
  auto marked = [&](OdInt32 id) {
    return v[id].z < 0 || std::binary_search(flagged.begin(), flagged.end(), id);
  };
  for (std::size_t i = 1; i + 1 < fragment.size(); ++i)
  {
    // Each face takes four entries, so the size divided by 4 is the number of triangles written.
    // The flag is set only when one more is wanted, so a mesh of exactly m_maxTriangles is not
    // capped.
    if (m_outFaces.size() / 4 >= m_maxTriangles)
    {
      m_capped = true;
      return;
    }
    const OdInt32 tri[4] = {3, fragment[0], fragment[i], fragment[i + 1]};
    for (OdInt32 x : tri)
      m_outFaces.push_back(x);
    // A later triangle's first two vertices met an earlier triangle of
    // this fan, which was listed if they are marked: only its newest
    // vertex can be one the list does not reach yet.
    const bool fix = i == 1 ? (marked(fragment[0]) || marked(fragment[1]) || marked(fragment[2])) : marked(fragment[i + 1]);
    if (fix)
      for (OdInt32 x : tri)
        m_outFixes.push_back(x);
  }
}
} // namespace NURBSTools2
