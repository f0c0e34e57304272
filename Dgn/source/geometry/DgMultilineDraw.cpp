// Drawing a multiline: each profile line as straight pieces per segment
// (less the stretches its breaks blank), a joint line at inner vertices,
// caps at the ends of an open multiline (straight line and half circles).
// Pieces of a line, cap or joint that has its own colour or weight take
// it; the element's traits come back afterwards.
#include <algorithm>
#include <cmath>

#include "DgElement.h"
#include "OdCmEntityColor.h"
#include "OdError.h"

namespace
{
constexpr double kSmall = 1e-10;
constexpr double kHalfPi = 1.5707963267948966;

struct Frame
{
  OdGeVector3d z;
  std::vector<double> offsets;
  std::vector<std::size_t> sorted;   // profile indexes by ascending offset
};

// The points where each profile line meets the vertex P1 (Part of the
// path P0-P1-P2): along the bisector, at most 100 times the offset away.
std::vector<OdGePoint3d> jointPoints(const Frame& f, const OdGePoint3d& p0, const OdGePoint3d& p1,
                                     const OdGePoint3d& p2)
{
  OdGeVector3d a = p1 - p0, b = p2 - p1;
  if (a.length() > kSmall && b.length() <= kSmall)
    b = a;
  if (a.length() <= kSmall)
    a = b;
  if (a.length() > 0)
    a.normalize();
  if (b.length() > 0)
    b.normalize();
  OdGeVector3d h = (a + b) * 0.5;
  if (h.length() < 0.001)
    h = a.crossProduct(f.z);
  if (h.length() > 0)
    h.normalize();
  OdGeVector3d j = f.z.crossProduct(h);
  if (j.length() > 0)
    j.normalize();
  double s = f.z.crossProduct(a).dotProduct(j);
  if (s < 0.01)
    s = 0.01;
  const OdGeVector3d m = j / s;
  std::vector<OdGePoint3d> out;
  out.reserve(f.offsets.size());
  for (double d : f.offsets)
    out.push_back(p1 + m * d);
  return out;
}

class Drawer
{
public:
  Drawer(const OdDgMultiline& ml, const OdDgMultilineData& d, OdGiWorldDraw* wd, const Frame& f)
      : m_d(d), m_wd(wd), m_f(f), m_traits(wd->subEntityTraits())
  {
    (void)ml;
    m_color = m_traits.trueColor();
    m_weight = m_traits.lineWeight();
    // The element's attributes mark a filled element so.
    m_fill = (m_traits.drawFlags() & 0x8000) != 0;
  }
  bool fill() const { return m_fill; }

  void line(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    if (a.isEqualTo(b))
      return;
    const OdGePoint3d pts[2] = {a, b};
    m_wd->geometry().polyline(2, pts);
  }

  // The symbology's own colour and weight where its flags say so, the
  // element's otherwise.
  void apply(const OdDgMultilineSymbology& s)
  {
    if (odDgMultilineFlag(s, 18) && s.colorIndex <= 255)
    {
      OdCmEntityColor c(OdCmEntityColor::kByDgnIndex);
      c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | s.colorIndex);
      m_traits.setTrueColor(c);
    }
    else
      m_traits.setTrueColor(m_color);
    if (odDgMultilineFlag(s, 17) && s.weight <= 31)
      m_traits.setLineWeight(static_cast<int>(s.weight));
    else
      m_traits.setLineWeight(m_weight);
  }
  void restore()
  {
    m_traits.setTrueColor(m_color);
    m_traits.setLineWeight(m_weight);
  }

  void segment(const OdDgMultilinePoint& from, const std::vector<OdGePoint3d>& prev,
               const std::vector<OdGePoint3d>& cur, const OdGePoint3d& p0, const OdGePoint3d& p1)
  {
    if ((p1 - p0).length() <= kSmall)
      return;
    OdGeVector3d dir = p1 - p0;
    dir.normalize();
    const std::size_t n = m_f.offsets.size();
    std::vector<double> s(n), e(n);
    std::vector<OdGePoint3d> base(n);
    double smin = 0, emax = 0;
    for (std::size_t k = 0; k < n; ++k)
    {
      OdGePoint3d a = prev[k], b = cur[k];
      const OdGeVector3d ab = b - a;
      if (ab.length() > kSmall && std::fabs(ab.angleTo(dir)) > 0.7853981633974483)
        std::swap(a, b);
      s[k] = (a - p0).dotProduct(dir);
      e[k] = s[k] + (b - a).length();
      base[k] = a - dir * s[k];
      smin = std::min(smin, s[k]);
      emax = std::max(emax, e[k]);
    }
    if (m_fill)
    {
      // The band between the outermost lines, in the fill colour.
      const OdGePoint3d band[5] = {prev[m_f.sorted.front()], prev[m_f.sorted.back()], cur[m_f.sorted.back()],
                                   cur[m_f.sorted.front()], prev[m_f.sorted.front()]};
      const OdGiFillType fillType = m_traits.fillType();
      m_traits.setFillType(kOdGiFillAlways);
      m_traits.setTrueColor(m_traits.secondaryTrueColor());
      m_wd->geometry().polygon(5, band);
      m_traits.setFillType(fillType);
      m_traits.setTrueColor(m_color);
    }
    for (std::size_t k = 0; k < n; ++k)
    {
      // The line's visible stretches: [s, e] less every break of it.
      std::vector<std::pair<double, double>> gaps;
      for (const OdDgMultilineBreak& br : from.breaks)
      {
        if (k >= 32 || !br.isLineBroken(static_cast<OdUInt32>(k)))
          continue;
        double a = br.offset, b = br.offset + br.length;
        if (br.flags == 0x4000)
          b = emax;
        else if (br.flags == 0x8000)
          a = smin;
        if (std::isfinite(a) && std::isfinite(b) && b > a)
          gaps.emplace_back(a, b);
      }
      std::sort(gaps.begin(), gaps.end());
      apply(m_d.profiles[k].symbology);
      double at = s[k];
      for (const auto& g : gaps)
      {
        if (g.first > at)
          line(base[k] + dir * at, base[k] + dir * std::min(g.first, e[k]));
        at = std::max(at, g.second);
        if (at >= e[k])
          break;
      }
      if (at < e[k])
        line(base[k] + dir * at, base[k] + dir * e[k]);
    }
    restore();
  }

  // The straight line across all lines, in two halves that meet on the
  // path; with bit 24 each half in the colour of the line it starts from.
  void acrossLine(const OdDgMultilineSymbology& s, const std::vector<OdGePoint3d>& pts)
  {
    const OdGePoint3d& a = pts[m_f.sorted.front()];
    const OdGePoint3d& b = pts[m_f.sorted.back()];
    const OdGePoint3d m = a + (b - a) * 0.5;
    apply(odDgMultilineFlag(s, 24) ? m_d.profiles[m_f.sorted.front()].symbology : s);
    line(a, m);
    apply(odDgMultilineFlag(s, 24) ? m_d.profiles[m_f.sorted.back()].symbology : s);
    line(m, b);
    restore();
  }

  void joint(const std::vector<OdGePoint3d>& pts)
  {
    if (pts.size() < 2 || !odDgMultilineFlag(m_d.middleCap, 21))
      return;
    acrossLine(m_d.middleCap, pts);
  }

  // A cap at the first (origin) or last vertex; `along` points along the
  // path. Shearing moves the joint points so that the lines end on it.
  void cap(bool origin, std::vector<OdGePoint3d>& pts, const OdGeVector3d& along, bool shear, bool drawIt)
  {
    if (pts.size() < 2)
      return;
    const OdDgMultilineSymbology& s = origin ? m_d.originCap : m_d.endCap;
    const double angle = origin ? m_d.originCapAngle : m_d.endCapAngle;
    const double deviation = m_wd->deviation(kOdGiMaxDevForCurve, pts[m_f.sorted.front()]);
    if (deviation > pts[m_f.sorted.front()].distanceTo(pts[m_f.sorted.back()]))
      return;
    if (shear && std::isfinite(angle) && std::sin(angle) != 0.0 && angle != kHalfPi && along.length() > kSmall)
    {
      OdGeVector3d u = along;
      u.normalize();
      const double t = std::tan(angle);
      for (std::size_t k = 0; k < pts.size(); ++k)
        pts[k] += u * (m_f.offsets[k] / t);
    }
    if (!drawIt)
      return;
    if (odDgMultilineFlag(s, 21))
      acrossLine(s, pts);
    if (!odDgMultilineFlag(s, 20) && !odDgMultilineFlag(s, 19))
      return;
    const OdGePoint3d& a0 = pts[m_f.sorted.front()];
    const OdGePoint3d& b0 = pts[m_f.sorted.back()];
    OdGeVector3d w = origin ? m_f.z.crossProduct(b0 - a0) : m_f.z.crossProduct(a0 - b0);
    if (w.length() <= kSmall)
      return;
    w.normalize();
    const std::size_t n = m_f.sorted.size();
    for (std::size_t i = 0; i < n / 2; ++i)
    {
      if ((i == 0 && !odDgMultilineFlag(s, 20)) || (i > 0 && !odDgMultilineFlag(s, 19)))
        continue;
      const OdGePoint3d& a = pts[m_f.sorted[i]];
      const OdGePoint3d& b = pts[m_f.sorted[n - 1 - i]];
      const OdGePoint3d c = a + (b - a) * 0.5;
      const OdGeVector3d h = (b - a) * 0.5;
      const OdGeVector3d bulge = w * h.length();
      const OdGePoint3d apex = c + bulge;
      apply(odDgMultilineFlag(s, 24) ? m_d.profiles[m_f.sorted[i]].symbology : s);
      m_wd->geometry().circularArc(a, c + (bulge - h) / 1.414, apex);
      apply(odDgMultilineFlag(s, 24) ? m_d.profiles[m_f.sorted[n - 1 - i]].symbology : s);
      m_wd->geometry().circularArc(apex, c + (bulge + h) / 1.414, b);
    }
    restore();
  }

private:
  const OdDgMultilineData& m_d;
  OdGiWorldDraw* m_wd;
  const Frame& m_f;
  OdGiSubEntityTraits& m_traits;
  OdCmEntityColor m_color;
  int m_weight = 0;
  bool m_fill = false;
};

// The vertices that count: each further from the last kept one than the
// tolerance, as seen along the normal; a closed path ends with its first
// three vertices again.
std::vector<std::size_t> keptVertices(const OdDgMultilineData& d, const OdGeVector3d& z, double tol)
{
  std::vector<std::size_t> kept{0};
  for (std::size_t i = 1; i < d.points.size(); ++i)
    if (z.crossProduct(d.points[i].point - d.points[kept.back()].point).length() > tol)
      kept.push_back(i);
  if (kept.size() < 2 || !d.isClosed())
    return kept;
  const auto coincides = [&](std::size_t i) {
    return z.crossProduct(d.points[i].point - d.points[kept.back()].point).length() <= tol;
  };
  if (coincides(0))
    kept.back() = 0;
  else
    kept.push_back(0);
  int added = 0;
  for (std::size_t i = 1; added < 2 && i <= 2 * d.points.size(); ++i)
  {
    const std::size_t v = i % d.points.size();
    if (!coincides(v))
    {
      kept.push_back(v);
      ++added;
    }
  }
  return kept;
}

bool prepare(const OdDgMultilineData& d, Frame& f)
{
  f.z = d.zVector;
  if (!std::isfinite(f.z.x) || !std::isfinite(f.z.y) || !std::isfinite(f.z.z) || f.z.isZeroLength())
    return false;
  if (d.drawSuppression != 0 || d.points.size() < 2 || d.profiles.empty())
    return false;
  f.z.normalize();
  for (const OdDgMultilineProfile& p : d.profiles)
    f.offsets.push_back(std::isfinite(p.distance) ? p.distance : 0.0);
  f.sorted.resize(f.offsets.size());
  for (std::size_t i = 0; i < f.sorted.size(); ++i)
    f.sorted[i] = i;
  std::stable_sort(f.sorted.begin(), f.sorted.end(),
                   [&](std::size_t a, std::size_t b) { return f.offsets[a] < f.offsets[b]; });
  return true;
}
} // namespace

bool OdDgMultiline::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  const OdDgMultilineData d = data();
  Frame f;
  if (!prepare(d, f))
    return true;
  const std::vector<std::size_t> kept = keptVertices(d, f.z, kSmall);
  if (kept.size() < 2)
    return true;
  const auto pt = [&](std::size_t listIndex) { return d.points[kept[listIndex]].point; };
  Drawer draw(*this, d, wd, f);
  const std::size_t n = kept.size();
  // Without fill, caps and joints come before the segment that follows
  // them; with fill, after the segment (and its band) before them, so
  // that the band does not cover them.
  const bool fill = draw.fill();
  if (!d.isClosed())
  {
    std::vector<OdGePoint3d> prev = jointPoints(f, pt(0), pt(0), pt(1));
    draw.cap(true, prev, pt(1) - pt(0), true, !fill);
    for (std::size_t i = 1; i + 1 < n; ++i)
    {
      std::vector<OdGePoint3d> cur = jointPoints(f, pt(i - 1), pt(i), pt(i + 1));
      draw.segment(d.points[kept[i - 1]], prev, cur, pt(i - 1), pt(i));
      if (fill && i == 1)
        draw.cap(true, prev, pt(1) - pt(0), false, true);
      else if (fill)
        draw.joint(prev);
      if (!fill)
        draw.joint(cur);
      prev.swap(cur);
    }
    std::vector<OdGePoint3d> last = jointPoints(f, pt(n - 2), pt(n - 1), pt(n - 1));
    draw.cap(false, last, pt(n - 1) - pt(n - 2), true, !fill);
    draw.segment(d.points[kept[n - 2]], prev, last, pt(n - 2), pt(n - 1));
    if (fill)
    {
      if (n == 2)
        draw.cap(true, prev, pt(1) - pt(0), false, true);
      else
        draw.joint(prev);
      draw.cap(false, last, pt(n - 1) - pt(n - 2), false, true);
    }
    return true;
  }
  std::vector<OdGePoint3d> prev;
  for (std::size_t i = 1; i + 1 < n; ++i)
  {
    std::vector<OdGePoint3d> cur = jointPoints(f, pt(i - 1), pt(i), pt(i + 1));
    if (i > 1)
    {
      draw.segment(d.points[kept[i - 1]], prev, cur, pt(i - 1), pt(i));
      draw.joint(fill ? prev : cur);
    }
    prev.swap(cur);
  }
  return true;
}

OdResult OdDgMultiline::subGetGeomExtents(OdGeExtents3d& extents) const
{
  extents = OdGeExtents3d();
  const OdDgMultilineData d = data();
  Frame f;
  if (!prepare(d, f))
    return eInvalidExtents;
  const std::vector<std::size_t> kept = keptVertices(d, f.z, kSmall);
  if (kept.size() < 2)
    return eInvalidExtents;
  for (std::size_t i = 0; i < kept.size(); ++i)
  {
    const OdGePoint3d& p1 = d.points[kept[i]].point;
    const OdGePoint3d& p0 = i > 0 ? d.points[kept[i - 1]].point : p1;
    const OdGePoint3d& p2 = i + 1 < kept.size() ? d.points[kept[i + 1]].point : p1;
    for (const OdGePoint3d& p : jointPoints(f, p0, p1, p2))
      extents.addPoint(p);
  }
  return extents.isValidExtents() ? eOk : eInvalidExtents;
}

void collectMultilineFillBoundary(OdGePoint3dArray& out, const OdDgElementPtr& element, OdUInt32 first,
                                  OdUInt32 second, double tol)
{
  const OdDgMultiline* ml = OdDgMultiline::cast(element.get()).get();
  if (!ml)
    throw OdError(eNotThatKindOfClass);
  const OdDgMultilineData d = ml->data();
  if (d.zVector.isZeroLength() || d.points.size() < 2 || d.profiles.size() < 2)
    return;
  if (first != second && (first >= d.profiles.size() || second >= d.profiles.size()))
    return;
  Frame f;
  f.z = d.zVector;
  f.z.normalize();
  double low = 0, high = 0;
  if (first == second)
  {
    low = high = d.profiles[0].distance;
    for (const OdDgMultilineProfile& p : d.profiles)
    {
      low = std::min(low, p.distance);
      high = std::max(high, p.distance);
    }
  }
  else
  {
    low = d.profiles[first].distance;
    high = d.profiles[second].distance;
    if (low > high)
      std::swap(low, high);
  }
  if (!(std::fabs(high - low) > kSmall))
    return;
  f.offsets = {low, high};
  f.sorted = {0, 1};
  const std::vector<std::size_t> kept = keptVertices(d, f.z, tol);
  if (kept.size() < 2)
    return;
  const auto pt = [&](std::size_t i) { return d.points[kept[i]].point; };
  const std::size_t n = kept.size();
  std::vector<OdGePoint3d> lows, highs;
  const auto take = [&](const std::vector<OdGePoint3d>& j) {
    lows.push_back(j[0]);
    highs.push_back(j[1]);
  };
  if (!d.isClosed())
  {
    take(jointPoints(f, pt(0), pt(0), pt(1)));
    for (std::size_t i = 1; i + 1 < n; ++i)
      take(jointPoints(f, pt(i - 1), pt(i), pt(i + 1)));
    take(jointPoints(f, pt(n - 2), pt(n - 1), pt(n - 1)));
  }
  else
  {
    for (std::size_t i = 1; i + 1 < n; ++i)
      take(jointPoints(f, pt(i - 1), pt(i), pt(i + 1)));
    if (!lows.empty() && lows.front().distanceTo(lows.back()) > kSmall)
    {
      lows.push_back(lows.front());
      highs.push_back(highs.front());
    }
  }
  for (const OdGePoint3d& p : lows)
    out.push_back(p);
  for (auto it = highs.rbegin(); it != highs.rend(); ++it)
    out.push_back(*it);
  if (!out.isEmpty())
    out.push_back(out[0]);
}
