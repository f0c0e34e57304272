#include "PointReduction.h"

#include <algorithm>
#include <cmath>

bool pointBetween(const DrawPoint& a, const DrawPoint& b, const DrawPoint& c, double tol)
{
  const double ux = c.x - a.x, uy = c.y - a.y;
  const double len2 = ux * ux + uy * uy;
  const double vx = b.x - a.x, vy = b.y - a.y;
  if (len2 <= tol * tol)
    return std::fabs(vx) <= tol && std::fabs(vy) <= tol;
  const double len = std::sqrt(len2);
  const double across = std::fabs(ux * vy - uy * vx) / len;
  const double along = (ux * vx + uy * vy) / len;
  return across <= tol && along >= -tol && along <= len + tol;
}

namespace
{
// Directions closer than this (as the sine of the angle) to a wedge's edge
// are judged point by point, so that the quick answers never differ from
// the point-by-point ones through rounding.
constexpr double kAngleMargin = 1e-6;

struct Direction
{
  double x = 1.0, y = 0.0;
};

// The sine of the angle from a to b, positive counter-clockwise.
double turn(const Direction& a, const Direction& b) { return a.x * b.y - a.y * b.x; }

// The points dropped since the anchor (the kept point before the last),
// with what a new end point must satisfy to keep them all on its segment.
// A point farther than twice the tolerance from the anchor allows only a
// wedge of directions for the segment, less than 30 degrees to either side;
// the wedges' common part is kept as its two edge directions, so that most
// new points are judged in constant time rather than against every dropped
// point. Directions are compared by cross products, which order them
// correctly while they lie within a quarter turn of the first wedge's
// middle. Points near the anchor are few (they are spread by more than the
// tolerance) and are judged one by one.
class DroppedRun
{
public:
  DroppedRun(double tol, std::vector<DrawPoint>& points, std::vector<DrawPoint>& near)
    : m_tol(tol), m_points(points), m_near(near)
  {
  }

  void restart(const DrawPoint& anchor, const DrawPoint& first)
  {
    m_anchor = anchor;
    m_points.clear();
    m_near.clear();
    m_hasFar = false;
    m_empty = false;
    m_maxR = 0.0;
    add(first);
  }

  size_t droppedCount() const { return m_points.size() - 1; }

  void add(const DrawPoint& s)
  {
    m_points.push_back(s);
    const double dx = s.x - m_anchor.x, dy = s.y - m_anchor.y;
    const double r = std::sqrt(dx * dx + dy * dy);
    m_maxR = std::max(m_maxR, r);
    if (!(r > 2.0 * m_tol * (1.0 + kAngleMargin)))
    {
      m_near.push_back(s);
      return;
    }
    const Direction d{dx / r, dy / r};
    const double sinHalf = m_tol / r, cosHalf = std::sqrt(1.0 - sinHalf * sinHalf);
    const Direction lo{d.x * cosHalf + d.y * sinHalf, d.y * cosHalf - d.x * sinHalf};
    const Direction hi{d.x * cosHalf - d.y * sinHalf, d.y * cosHalf + d.x * sinHalf};
    if (!m_hasFar)
    {
      m_hasFar = true;
      m_base = d;
      m_lo = lo;
      m_hi = hi;
      return;
    }
    if (m_empty)
      return;
    // The common part lies within 30 degrees of the base and the new wedge
    // within 30 degrees of its middle: middles a quarter turn or more apart
    // share nothing, and closer ones keep every edge compared within half a
    // turn of the other, where the sign of the cross product orders them.
    if (m_base.x * d.x + m_base.y * d.y > 0.0)
    {
      if (turn(m_lo, lo) > 0.0)
        m_lo = lo;
      if (turn(m_hi, hi) < 0.0)
        m_hi = hi;
    }
    // Edges crossed by more than the margins of both leave no direction the
    // quick test would not turn down anyway; later wedges only narrow it.
    m_empty = !(m_base.x * d.x + m_base.y * d.y > 0.0) || turn(m_lo, m_hi) < -2.0 * kAngleMargin;
  }

  // Whether every point of the run lies between the anchor and p.
  bool allBetween(const DrawPoint& p) const
  {
    const double ux = p.x - m_anchor.x, uy = p.y - m_anchor.y;
    const double len = std::sqrt(ux * ux + uy * uy);
    if (!(len > 2.0 * m_tol * (1.0 + kAngleMargin)))
      return checkEach(p);
    if (m_hasFar)
    {
      const Direction q{ux / len, uy / len};
      // Outside a far point's wedge that point is off the segment or behind
      // the anchor by more than the tolerance; so is every direction a
      // quarter turn or more from the first far point's.
      if (m_empty || !(m_base.x * q.x + m_base.y * q.y > 0.0))
        return false;
      const double fromLo = turn(m_lo, q), toHi = turn(q, m_hi);
      if (fromLo < -kAngleMargin || toHi < -kAngleMargin)
        return false;
      if (fromLo < kAngleMargin || toHi < kAngleMargin)
        return checkEach(p);
      // A point could still lie beyond the new end.
      if (m_maxR > len + m_tol * (1.0 - kAngleMargin))
        return checkEach(p);
    }
    else if (m_maxR > len + m_tol * (1.0 - kAngleMargin))
      return checkEach(p);
    for (const DrawPoint& s : m_near)
    {
      if (!pointBetween(m_anchor, s, p, m_tol))
        return false;
    }
    return true;
  }

private:
  bool checkEach(const DrawPoint& p) const
  {
    // The newest point (the current last) first: it fails most often.
    for (size_t k = m_points.size(); k-- > 0;)
    {
      if (!pointBetween(m_anchor, m_points[k], p, m_tol))
        return false;
    }
    return true;
  }

  double m_tol;
  DrawPoint m_anchor;
  std::vector<DrawPoint>& m_points; // the dropped points and the last kept one
  std::vector<DrawPoint>& m_near;
  bool m_hasFar = false;
  bool m_empty = false; // the far points' wedges share no direction
  Direction m_base, m_lo, m_hi;
  double m_maxR = 0.0;
};
} // namespace

std::vector<DrawPoint>& PolylineReducer::reduce(const OdGePoint3d* points, int count, double tol, size_t maxRun)
{
  std::vector<DrawPoint>& list = m_kept;
  list.clear();
  if (count <= 0 || points == nullptr)
    return list;
  list.reserve(size_t(count) + 1);
  list.emplace_back(points[0].x, points[0].y);
  DroppedRun run(tol, m_dropped, m_near);
  for (int i = 1; i < count - 1; ++i)
  {
    const DrawPoint p(points[i].x, points[i].y);
    const DrawPoint& last = list.back();
    if (std::fabs(p.x - last.x) <= tol && std::fabs(p.y - last.y) <= tol)
      continue;
    const bool replace = list.size() >= 2 && run.droppedCount() < maxRun && run.allBetween(p);
    if (replace)
    {
      list.back() = p;
      run.add(p);
    }
    else
    {
      run.restart(list.back(), p);
      list.push_back(p);
    }
  }
  if (count > 1)
    list.emplace_back(points[count - 1].x, points[count - 1].y);
  return list;
}
