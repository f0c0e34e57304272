// Clipping of polylines and areas against rectangles and polygons.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

#include "OdGiClipRegion.h"

namespace
{
using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Integer coordinates span +-2^40 over the region's box: far inside
// Clipper's range, and a resolution of 1e-12 of the box.
constexpr double kIntRange = 1099511627776.0;

struct IntFrame
{
  OdGePoint2d origin;
  double scale = 1.0;

  explicit IntFrame(const OdGeExtents2d& box)
  {
    origin = box.center();
    const OdGeVector2d d = box.diagonal();
    const double half = std::max(std::max(std::fabs(d.x), std::fabs(d.y)), 1e-300);
    scale = kIntRange / half;
  }
  IntPoint to(double x, double y) const
  {
    return IntPoint(cInt(std::llround((x - origin.x) * scale)), cInt(std::llround((y - origin.y) * scale)));
  }
  OdGePoint3d from(const IntPoint& p, double z) const
  {
    return OdGePoint3d(p.X / scale + origin.x, p.Y / scale + origin.y, z);
  }
};

// Liang-Barsky: the part of a segment inside a box; false when none. The
// cut coordinate is set to the box edge itself and the others follow from
// the slope: a + t (b - a) would lose the edge entirely for segments whose
// ends lie far outside (1e30 away from a box a few pixels wide).
bool clipSegment(const OdGeExtents2d& box, OdGePoint3d& a, OdGePoint3d& b)
{
  double t0 = 0.0, t1 = 1.0;
  int i0 = -1, i1 = -1;
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double p[4] = {-dx, dx, -dy, dy};
  const double edge[4] = {box.minPoint().x, box.maxPoint().x, box.minPoint().y, box.maxPoint().y};
  const double q[4] = {a.x - edge[0], edge[1] - a.x, a.y - edge[2], edge[3] - a.y};
  for (int i = 0; i < 4; ++i)
  {
    if (p[i] == 0.0)
    {
      if (q[i] < 0.0)
        return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
    {
      if (t > t0)
        t0 = t, i0 = i;
    }
    else if (t < t1)
      t1 = t, i1 = i;
    if (t0 > t1)
      return false;
  }
  const OdGePoint3d a0 = a;
  auto at = [&](int i, const OdGePoint3d& keep) {
    if (i < 0)
      return keep;
    if (i < 2)
    {
      const double r = (edge[i] - a0.x) / dx;
      return OdGePoint3d(edge[i], a0.y + r * dy, a0.z + r * dz);
    }
    const double r = (edge[i] - a0.y) / dy;
    return OdGePoint3d(a0.x + r * dx, edge[i], a0.z + r * dz);
  };
  const OdGePoint3d b0 = b;
  a = at(i0, a0);
  b = at(i1, b0);
  return true;
}

void clipPolylineToBox(const OdGeExtents2d& box, const OdGePoint3d* pts, int n,
                       std::vector<OdGiClipRegion::Piece>& pieces)
{
  OdGiClipRegion::Piece cur;
  if (n == 1 || (n >= 2 && std::all_of(pts + 1, pts + n, [&](const OdGePoint3d& p) { return p.x == pts[0].x && p.y == pts[0].y; })))
  {
    if (box.contains(OdGePoint2d(pts[0].x, pts[0].y), OdGeTol(0.0)))
      pieces.push_back(OdGiClipRegion::Piece(pts, pts + n));
    return;
  }
  for (int i = 1; i < n; ++i)
  {
    OdGePoint3d a = pts[i - 1], b = pts[i];
    const bool inside = clipSegment(box, a, b);
    if (!inside)
    {
      if (cur.size() >= 2)
        pieces.push_back(cur);
      cur.clear();
      continue;
    }
    if (cur.empty() || !(cur.back().x == a.x && cur.back().y == a.y))
    {
      if (cur.size() >= 2)
        pieces.push_back(cur);
      cur.assign(1, a);
    }
    cur.push_back(b);
    if (!(b.x == pts[i].x && b.y == pts[i].y))
    {
      pieces.push_back(cur);
      cur.clear();
    }
  }
  if (cur.size() >= 2)
    pieces.push_back(cur);
}

// Sutherland-Hodgman against one box edge at a time.
OdGiClipRegion::Piece clipAreaToBox(const OdGeExtents2d& box, const OdGiClipRegion::Piece& poly)
{
  OdGiClipRegion::Piece cur = poly;
  for (int edge = 0; edge < 4 && !cur.empty(); ++edge)
  {
    auto inside = [&](const OdGePoint3d& p) {
      switch (edge)
      {
      case 0: return p.x >= box.minPoint().x;
      case 1: return p.x <= box.maxPoint().x;
      case 2: return p.y >= box.minPoint().y;
      default: return p.y <= box.maxPoint().y;
      }
    };
    // The crossing lies on the edge exactly (see clipSegment).
    auto cross = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
      const double e = edge == 0 ? box.minPoint().x : edge == 1 ? box.maxPoint().x : edge == 2 ? box.minPoint().y
                                                                                                : box.maxPoint().y;
      if (edge < 2)
      {
        const double t = (e - a.x) / (b.x - a.x);
        return OdGePoint3d(e, a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
      }
      const double t = (e - a.y) / (b.y - a.y);
      return OdGePoint3d(a.x + t * (b.x - a.x), e, a.z + t * (b.z - a.z));
    };
    OdGiClipRegion::Piece next;
    for (size_t i = 0; i < cur.size(); ++i)
    {
      const OdGePoint3d& a = cur[i];
      const OdGePoint3d& b = cur[(i + 1) % cur.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia)
        next.push_back(a);
      if (ia != ib)
        next.push_back(cross(a, b));
    }
    cur.swap(next);
  }
  return cur.size() >= 3 ? cur : OdGiClipRegion::Piece();
}

Paths regionPaths(const std::vector<OdGiClipRegion::Contour>& contours, const IntFrame& f)
{
  Paths paths;
  for (const auto& c : contours)
  {
    Path p;
    for (const auto& pt : c)
      p.push_back(f.to(pt.x, pt.y));
    paths.push_back(p);
  }
  return paths;
}

OdGeExtents2d boxOf(const OdGePoint3d* pts, int n)
{
  OdGeExtents2d b;
  for (int i = 0; i < n; ++i)
    b.addPoint(OdGePoint2d(pts[i].x, pts[i].y));
  return b;
}

struct Edge
{
  OdGePoint2d a, b;
  OdGeExtents2d box;
};

// Whether a segment meets a closed box: their boxes overlap and the box's
// corners do not all lie strictly on one side of the segment's line.
bool edgeMeetsBox(const Edge& e, const OdGeExtents2d& box)
{
  if (e.box.maxPoint().x < box.minPoint().x || e.box.minPoint().x > box.maxPoint().x ||
      e.box.maxPoint().y < box.minPoint().y || e.box.minPoint().y > box.maxPoint().y)
    return false;
  const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
  const double xs[2] = {box.minPoint().x, box.maxPoint().x}, ys[2] = {box.minPoint().y, box.maxPoint().y};
  int above = 0, below = 0;
  for (double x : xs)
    for (double y : ys)
    {
      const double s = dx * (y - e.a.y) - dy * (x - e.a.x);
      if (s > 0)
        ++above;
      else if (s < 0)
        ++below;
      else
        return true;
    }
  return above != 4 && below != 4;
}

// Clipper finds every crossing of the edges it is given, those of a subject
// with itself too, and gives back a vertex for each: an outline that winds
// over itself thousands of times (a damaged hatch boundary, an arc edge of
// a million turns) cost time and output quadratic in its length. This
// counts its own crossings, with an x sweep over the edges' boxes, and
// answers whether they pass kMaxAreaCrossings. The sweep's own work is
// bounded too; when that runs out first the outline is taken as untangled.
constexpr size_t kMaxAreaCrossings = 20000;
constexpr size_t kMaxCrossingTests = 4000000;

bool properlyCross(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGePoint3d& d)
{
  auto side = [](const OdGePoint3d& p, const OdGePoint3d& q, const OdGePoint3d& r) {
    const double s = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    return s > 0 ? 1 : s < 0 ? -1 : 0;
  };
  const int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
  return s1 * s2 < 0 && s3 * s4 < 0;
}

bool tooTangled(const std::vector<OdGiClipRegion::Piece>& contours)
{
  struct Side
  {
    const OdGePoint3d* a;
    const OdGePoint3d* b;
    double x0, x1, y0, y1;
  };
  std::vector<Side> sides;
  for (const auto& c : contours)
    for (size_t i = 0; c.size() >= 3 && i < c.size(); ++i)
    {
      const OdGePoint3d& a = c[i];
      const OdGePoint3d& b = c[(i + 1) % c.size()];
      sides.push_back({&a, &b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
    }
  // Fewer sides than that cannot cross more often.
  if (sides.size() * (sides.size() - 1) / 2 <= kMaxAreaCrossings)
    return false;
  std::sort(sides.begin(), sides.end(), [](const Side& l, const Side& r) { return l.x0 < r.x0; });
  size_t crossings = 0, tests = 0;
  for (size_t i = 0; i < sides.size(); ++i)
    for (size_t j = i + 1; j < sides.size() && sides[j].x0 <= sides[i].x1; ++j)
    {
      if (++tests > kMaxCrossingTests)
        return false;
      const Side& l = sides[i];
      const Side& r = sides[j];
      if (r.y1 < l.y0 || r.y0 > l.y1)
        continue;
      if (properlyCross(*l.a, *l.b, *r.a, *r.b) && ++crossings > kMaxAreaCrossings)
        return true;
    }
  return false;
}
} // namespace

struct OdGiClipRegion::Prepared
{
  explicit Prepared(const OdGeExtents2d& bounds) : frame(bounds) {}
  IntFrame frame;
  Paths paths;              // the contours on Clipper's integer grid
  std::vector<Edge> edges;  // the contours' sides, for the box tests
  double slack = 0.0;       // boxes grow by this before the border test
};

OdGiClipRegion OdGiClipRegion::rectangle(const OdGePoint2d& c1, const OdGePoint2d& c2)
{
  OdGiClipRegion r;
  if (!(std::isfinite(c1.x) && std::isfinite(c1.y) && std::isfinite(c2.x) && std::isfinite(c2.y)))
  {
    r.m_kind = kEmpty;
    return r;
  }
  r.m_kind = kRect;
  r.m_bounds.comparingSet(c1, c2);
  const OdGePoint2d lo = r.m_bounds.minPoint(), hi = r.m_bounds.maxPoint();
  r.m_contours.push_back({lo, OdGePoint2d(hi.x, lo.y), hi, OdGePoint2d(lo.x, hi.y)});
  return r;
}

OdGiClipRegion OdGiClipRegion::polygons(const std::vector<Contour>& contours)
{
  OdGiClipRegion r;
  r.m_kind = kEmpty;
  for (const auto& c : contours)
  {
    if (c.size() < 3)
      continue;
    bool ok = true;
    for (const auto& p : c)
      ok = ok && std::isfinite(p.x) && std::isfinite(p.y);
    if (!ok)
      continue;
    r.m_contours.push_back(c);
    r.m_bounds.addPoints(c.data(), unsigned(c.size()));
  }
  // A region without area, or too large to scale to integers, shows
  // nothing.
  const OdGeVector2d d = r.m_bounds.diagonal();
  // The area test takes every triangle of a contour's fan by its size, so
  // that an outline crossing itself (a bow tie, whose lobes turn opposite
  // ways) is not taken for one of no area.
  double area = 0;
  for (const auto& c : r.m_contours)
    for (size_t i = 1; i + 1 < c.size(); ++i)
    {
      const OdGeVector2d a = c[i] - c[0], b = c[i + 1] - c[0];
      area += std::fabs(a.x * b.y - a.y * b.x);
    }
  const bool scalable = std::isfinite(kIntRange / std::max(d.x, d.y));
  if (!r.m_contours.empty() && d.x > 0 && d.y > 0 && std::isfinite(d.x) && std::isfinite(d.y) && area > 0 && scalable)
    r.m_kind = kPolygons;
  else
  {
    r.m_contours.clear();
    return r;
  }
  // Viewport borders and most block clips are plain rectangles: they take
  // the exact segment clipper instead of Clipper.
  if (r.m_contours.size() == 1)
  {
    Contour c = r.m_contours[0];
    if (c.size() == 5 && c.front() == c.back())
      c.pop_back();
    const OdGePoint2d lo = r.m_bounds.minPoint(), hi = r.m_bounds.maxPoint();
    bool rect = c.size() == 4;
    for (size_t i = 0; rect && i < 4; ++i)
    {
      const OdGePoint2d& p = c[i];
      const OdGePoint2d& q = c[(i + 1) % 4];
      rect = (p.x == lo.x || p.x == hi.x) && (p.y == lo.y || p.y == hi.y) && ((p.x == q.x) != (p.y == q.y));
    }
    if (rect)
      return rectangle(lo, hi);
  }
  auto prep = std::make_shared<Prepared>(r.m_bounds);
  prep->paths = regionPaths(r.m_contours, prep->frame);
  for (const auto& c : r.m_contours)
    for (size_t i = 0; i < c.size(); ++i)
    {
      Edge e;
      e.a = c[i];
      e.b = c[(i + 1) % c.size()];
      e.box.comparingSet(e.a, e.b);
      prep->edges.push_back(e);
    }
  prep->slack = 1e-12 * std::max(d.x, d.y);
  r.m_prepared = prep;
  return r;
}

bool OdGiClipRegion::containsPoint(const OdGePoint2d& pt) const
{
  switch (m_kind)
  {
  case kUnbounded: return true;
  case kEmpty: return false;
  case kRect: return m_bounds.contains(pt, OdGeTol(0.0));
  case kPolygons: break;
  }
  bool inside = false;
  for (const Edge& e : m_prepared->edges)
    if ((e.a.y > pt.y) != (e.b.y > pt.y) && pt.x < e.a.x + (pt.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y))
      inside = !inside;
  return inside;
}

OdGiClipRegion OdGiClipRegion::intersectWith(const OdGiClipRegion& other) const
{
  if (isUnbounded())
    return other;
  if (other.isUnbounded())
    return *this;
  OdGiClipRegion empty;
  empty.m_kind = kEmpty;
  if (isEmpty() || other.isEmpty())
    return empty;
  if (isRectangle() && other.isRectangle())
  {
    const OdGeExtents2d b = m_bounds.intersectWith(other.m_bounds);
    return b.isValidExtents() ? rectangle(b.minPoint(), b.maxPoint()) : empty;
  }
  // One region inside the other, or apart from it: no Clipper run.
  if (other.containsBox(m_bounds))
    return *this;
  if (containsBox(other.m_bounds))
    return other;
  if (missesBox(other.m_bounds) || other.missesBox(m_bounds))
    return empty;
  OdGeExtents2d box = m_bounds;
  box.addExt(other.m_bounds);
  const IntFrame f(box);
  ClipperLib::Clipper c;
  Paths out;
  try
  {
    c.AddPaths(regionPaths(m_contours, f), ClipperLib::ptSubject, true);
    c.AddPaths(regionPaths(other.m_contours, f), ClipperLib::ptClip, true);
    c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  }
  catch (const std::exception&)
  {
    return empty;
  }
  std::vector<Contour> contours;
  for (const auto& p : out)
  {
    Contour ct;
    for (const auto& ip : p)
    {
      const OdGePoint3d q = f.from(ip, 0.0);
      ct.emplace_back(q.x, q.y);
    }
    contours.push_back(ct);
  }
  return polygons(contours);
}

// For polygons: a box that no side meets lies wholly on one side of the
// border, which its centre tells.
bool OdGiClipRegion::containsBox(const OdGeExtents2d& box) const
{
  if (isUnbounded())
    return true;
  if (isRectangle())
    return m_bounds.contains(box, OdGeTol(0.0));
  if (isEmpty() || !box.isValidExtents() || !m_bounds.contains(box, OdGeTol(0.0)))
    return false;
  const OdGeExtents2d grown(OdGePoint2d(box.minPoint().x - m_prepared->slack, box.minPoint().y - m_prepared->slack),
                            OdGePoint2d(box.maxPoint().x + m_prepared->slack, box.maxPoint().y + m_prepared->slack));
  for (const Edge& e : m_prepared->edges)
    if (edgeMeetsBox(e, grown))
      return false;
  return containsPoint(box.center());
}

bool OdGiClipRegion::missesBox(const OdGeExtents2d& box) const
{
  if (isUnbounded())
    return false;
  if (isEmpty())
    return true;
  if (!box.isValidExtents() || m_bounds.isDisjoint(box, OdGeTol(0.0)))
    return true;
  if (isRectangle())
    return false;
  const OdGeExtents2d grown(OdGePoint2d(box.minPoint().x - m_prepared->slack, box.minPoint().y - m_prepared->slack),
                            OdGePoint2d(box.maxPoint().x + m_prepared->slack, box.maxPoint().y + m_prepared->slack));
  for (const Edge& e : m_prepared->edges)
    if (edgeMeetsBox(e, grown))
      return false;
  return !containsPoint(box.center());
}

void OdGiClipRegion::clipPolyline(const OdGePoint3d* pts, int n, std::vector<Piece>& pieces) const
{
  if (n <= 0 || !pts || isEmpty())
    return;
  const OdGeExtents2d box = boxOf(pts, n);
  if (containsBox(box))
  {
    pieces.push_back(Piece(pts, pts + n));
    return;
  }
  if (missesBox(box))
    return;
  std::vector<Piece> boxed;
  clipPolylineToBox(m_bounds, pts, n, boxed);
  if (isRectangle() || boxed.empty())
  {
    pieces.insert(pieces.end(), boxed.begin(), boxed.end());
    return;
  }
  // Clipper finds every crossing among the edges it is given, the
  // polyline's own ones with each other too, so a long polyline that crosses
  // itself often cost time quadratic in its length. The polyline therefore
  // goes in as runs of a few dozen segments, each clipped on its own; where
  // a run's first piece starts at the previous run's last point, it
  // continues that piece.
  constexpr size_t kRunSegments = 64;
  const IntFrame& f = m_prepared->frame;
  const double z = pts[0].z;
  std::vector<Piece> made;
  Piece run;
  Paths open;
  Path p;
  for (const auto& b : boxed)
    for (size_t at = 0; at + 1 < b.size(); at += kRunSegments)
    {
      run.assign(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + kRunSegments + 1)));
      open.clear();
      try
      {
        ClipperLib::Clipper c;
        p.clear();
        for (const auto& pt : run)
          p.push_back(f.to(pt.x, pt.y));
        c.AddPath(p, ClipperLib::ptSubject, false);
        c.AddPaths(m_prepared->paths, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        ClipperLib::OpenPathsFromPolyTree(tree, open);
      }
      catch (const std::exception&)
      {
        // Clipper refuses coordinates out of its range; nothing is drawn
        // rather than something outside the region.
        return;
      }
      // Clipper may hand open paths back reversed and in any order; pieces
      // keep the direction of the polyline (line types and arrows depend
      // on it) and follow it, placed by their ends' nearest segment.
      std::vector<double> along(run.size(), 0.0);
      for (size_t i = 1; i < run.size(); ++i)
        along[i] = along[i - 1] + run[i].distanceTo(run[i - 1]);
      auto paramOf = [&](const OdGePoint3d& q) {
        double best = 1e300, param = 0;
        for (size_t i = 1; i < run.size(); ++i)
        {
          const OdGePoint3d& a = run[i - 1];
          const OdGeVector3d seg = run[i] - a;
          const double len2 = seg.x * seg.x + seg.y * seg.y;
          double t = len2 > 0 ? ((q.x - a.x) * seg.x + (q.y - a.y) * seg.y) / len2 : 0;
          t = std::max(0.0, std::min(1.0, t));
          const double dx = a.x + t * seg.x - q.x, dy = a.y + t * seg.y - q.y;
          const double dist = dx * dx + dy * dy;
          if (dist < best)
            best = dist, param = along[i - 1] + t * std::sqrt(len2);
        }
        return param;
      };
      std::vector<std::pair<double, Piece>> ordered;
      for (const auto& ip : open)
      {
        Piece piece;
        for (const auto& q : ip)
          piece.push_back(f.from(q, z));
        if (piece.size() < 2)
          continue;
        double from = paramOf(piece.front());
        const double to = paramOf(piece.back());
        if (from > to)
        {
          std::reverse(piece.begin(), piece.end());
          from = to;
        }
        ordered.emplace_back(from, std::move(piece));
      }
      std::stable_sort(ordered.begin(), ordered.end(),
                       [](const std::pair<double, Piece>& a, const std::pair<double, Piece>& b) { return a.first < b.first; });
      for (size_t k = 0; k < ordered.size(); ++k)
      {
        Piece& piece = ordered[k].second;
        const bool continues = k == 0 && at > 0 && !made.empty() && made.back().back().x == piece.front().x &&
                               made.back().back().y == piece.front().y;
        if (continues)
          made.back().insert(made.back().end(), piece.begin() + 1, piece.end());
        else
          made.push_back(std::move(piece));
      }
    }
  pieces.insert(pieces.end(), made.begin(), made.end());
}

void OdGiClipRegion::clipArea(const std::vector<Piece>& contours, std::vector<Piece>& result) const
{
  if (isEmpty())
    return;
  OdGeExtents2d box;
  for (const auto& c : contours)
    box.addExt(boxOf(c.data(), int(c.size())));
  if (containsBox(box))
  {
    for (const auto& c : contours)
      if (c.size() >= 3)
        result.push_back(c);
    return;
  }
  if (missesBox(box))
    return;
  if (isRectangle())
  {
    // Each contour cut to the box keeps the even-odd meaning of the set.
    for (const auto& c : contours)
    {
      Piece clipped = clipAreaToBox(m_bounds, c);
      if (!clipped.empty())
        result.push_back(clipped);
    }
    return;
  }
  // An outline that crosses itself more often than any drawn area does is
  // left out, as Clipper's refusals are below.
  if (tooTangled(contours))
    return;
  const IntFrame& f = m_prepared->frame;
  ClipperLib::Clipper cl;
  const double z = contours.empty() || contours[0].empty() ? 0.0 : contours[0][0].z;
  Paths out;
  try
  {
    for (const auto& c : contours)
    {
      const Piece boxed = clipAreaToBox(m_bounds, c);
      if (boxed.empty())
        continue;
      Path p;
      for (const auto& pt : boxed)
        p.push_back(f.to(pt.x, pt.y));
      cl.AddPath(p, ClipperLib::ptSubject, true);
    }
    cl.AddPaths(m_prepared->paths, ClipperLib::ptClip, true);
    cl.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  }
  catch (const std::exception&)
  {
    return;  // nothing is drawn rather than something outside the region
  }
  for (const auto& p : out)
  {
    Piece piece;
    for (const auto& ip : p)
      piece.push_back(f.from(ip, z));
    if (piece.size() >= 3)
      result.push_back(piece);
  }
}

namespace
{
// Whether a point lies strictly inside a contour by the even-odd rule:
// +1 inside, -1 outside, 0 on its border (within tol).
int pointInContour(const OdGePoint3d& p, const OdGiClipRegion::Piece& c, double tol)
{
  bool in = false;
  for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
  {
    const OdGePoint3d& a = c[j];
    const OdGePoint3d& b = c[i];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    if (ex * ex + ey * ey <= tol * tol)
      return 0;
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * dx / dy)
      in = !in;
  }
  return in ? 1 : -1;
}

// Whether contour `inner` lies inside contour `outer`: decided by the first
// of its vertices (then edge midpoints) that is off outer's border.
bool contourInside(const OdGiClipRegion::Piece& inner, const OdGeExtents2d& innerBox,
                   const OdGiClipRegion::Piece& outer, const OdGeExtents2d& outerBox, double tol)
{
  if (innerBox.minPoint().x < outerBox.minPoint().x - tol || innerBox.minPoint().y < outerBox.minPoint().y - tol ||
      innerBox.maxPoint().x > outerBox.maxPoint().x + tol || innerBox.maxPoint().y > outerBox.maxPoint().y + tol)
    return false;
  for (const OdGePoint3d& p : inner)
    if (const int side = pointInContour(p, outer, tol))
      return side > 0;
  for (size_t i = 0; i < inner.size(); ++i)
  {
    const OdGePoint3d& a = inner[i];
    const OdGePoint3d& b = inner[(i + 1) % inner.size()];
    if (const int side = pointInContour(OdGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, a.z), outer, tol))
      return side > 0;
  }
  return false;  // the same outline twice: neither holds the other
}
} // namespace

void OdGiClipRegion::shellOfArea(const std::vector<Piece>& given, std::vector<OdGePoint3d>& vertices,
                                 std::vector<OdInt32>& faces)
{
  std::vector<const Piece*> contours;
  for (const Piece& c : given)
    if (c.size() >= 3)
      contours.push_back(&c);
  const size_t n = contours.size();
  std::vector<OdGeExtents2d> boxes(n);
  OdGeExtents2d all;
  for (size_t i = 0; i < n; ++i)
  {
    boxes[i] = boxOf(contours[i]->data(), int(contours[i]->size()));
    all.addExt(boxes[i]);
  }
  const double span = n ? std::max(all.maxPoint().x - all.minPoint().x, all.maxPoint().y - all.minPoint().y) : 0.0;
  const double tol = std::isfinite(span) ? span * 1e-10 : 0.0;
  // Nesting depth and the nearest contour round each one.
  std::vector<int> depth(n, 0);
  std::vector<long> parent(n, -1);
  std::vector<std::vector<size_t>> holders(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      if (i != j && contourInside(*contours[i], boxes[i], *contours[j], boxes[j], tol))
        holders[i].push_back(j);
  for (size_t i = 0; i < n; ++i)
    depth[i] = int(holders[i].size());
  for (size_t i = 0; i < n; ++i)
    for (size_t j : holders[i])
      if (parent[i] < 0 || depth[j] > depth[size_t(parent[i])])
        parent[i] = long(j);
  auto put = [&](const Piece& c, bool hole) {
    faces.push_back(hole ? -OdInt32(c.size()) : OdInt32(c.size()));
    for (const OdGePoint3d& p : c)
    {
      faces.push_back(OdInt32(vertices.size()));
      vertices.push_back(p);
    }
  };
  // Contours that cross one another can leave a hole with no outline
  // round it: it is an outline itself rather than lost.
  for (size_t i = 0; i < n; ++i)
    if (depth[i] % 2 && (parent[i] < 0 || depth[size_t(parent[i])] % 2))
    {
      depth[i] = 0;
      parent[i] = -1;
    }
  for (size_t i = 0; i < n; ++i)
  {
    if (depth[i] % 2)
      continue;
    put(*contours[i], false);
    for (size_t k = 0; k < n; ++k)
      if (depth[k] % 2 && parent[k] == long(i))
        put(*contours[k], true);
  }
}
