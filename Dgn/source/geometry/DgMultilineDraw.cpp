// Drawing a multiline: each profile line as straight pieces per segment
// (less the stretches its breaks blank), a joint line at inner vertices,
// caps at the ends of an open multiline (straight line and half circles).
// Pieces of a line, cap or joint that has its own colour or weight take
// it; the element's traits come back afterwards.
#include <algorithm>
#include "levels/DgElementDrawSymbology.h"
#include <cmath>

#include "geometry/DgArcGeometry.h"
#include "elements/DgNewObject.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgMatrixDoubleData.h"
#include "OdCmEntityColor.h"
#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeCircArc3d.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "linestyles/DgMultilineStyle.h"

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

// The points where each profile line meets the vertex P1 (part of the
// path P0-P1-P2): along the bisector, at most 100 times the offset away.
std::vector<OdGePoint3d> jointPoints(const Frame& f, const OdGePoint3d& p0, const OdGePoint3d& p1,
                                     const OdGePoint3d& p2)
{
  OdGeVector3d direction;
  double factor = 1.0, inverse = 1.0;
  computeMlineJointDirection(p0, p1, p2, f.z, direction, factor, inverse);
  std::vector<OdGePoint3d> out;
  computeMlineOffsetPoints(f.offsets, out, p1, direction, p1.z);
  return out;
}

// The symbology an exploded piece takes.
struct ExplodeSymbology
{
  double scale = 1.0;
  double width = 0.0;
  bool widthFlag = false;
  OdUInt32 level = 0;
  OdUInt32 style = 0;
  OdUInt32 weight = 0;
  OdUInt32 color = 0;
};

// Explode collects what drawing gives as elements: profile-line pieces
// gather per line and join where one ends at the next one's start, caps,
// joints and arcs become elements at once.
class Collector
{
public:
  Collector(const OdDgMultiline& ml, OdDgObjectArray& out) : m_ml(ml), m_out(out) {}

  ExplodeSymbology current;

  void storeInBucket(std::size_t i)
  {
    if (m_buckets.size() <= i)
      m_buckets.resize(i + 1);
    m_buckets[i].first = current;
  }
  void addToBucket(std::size_t i, const OdGePoint3d& a, const OdGePoint3d& b)
  {
    if (i >= m_buckets.size())
      return;
    m_buckets[i].second.push_back(a);
    m_buckets[i].second.push_back(b);
  }

  void emitPolyline(const std::vector<OdGePoint3d>& pts)
  {
    if (pts.size() < 2)
      return;
    OdDgElementPtr e;
    if (pts.size() == 2)
      e = OdDgArcGeometry::makeLine(m_ml.is3d(), pts[0], pts[1]);
    else if (m_ml.is3d())
    {
      OdSmartPtr<OdDgLineString3d> ls = odDgNewObject<OdDgLineString3d>();
      for (const OdGePoint3d& p : pts)
        ls->addVertex(p);
      e = ls.get();
    }
    else
    {
      OdSmartPtr<OdDgLineString2d> ls = odDgNewObject<OdDgLineString2d>();
      for (const OdGePoint3d& p : pts)
        ls->addVertex(OdGePoint2d(p.x, p.y));
      e = ls.get();
    }
    take(e);
  }

  // The arc through three points; points on one line give a line.
  void emitArc(const OdGePoint3d& a, const OdGePoint3d& m, const OdGePoint3d& b)
  {
    try
    {
      if (m_ml.is3d())
      {
        const OdGeCircArc3d arc(a, m, b);
        OdSmartPtr<OdDgArc3d> e = odDgNewObject<OdDgArc3d>();
        if (e->setFromOdGeCurve(arc) != eOk)
          throw OdError(eInvalidInput);
        take(e.get());
      }
      else
      {
        const OdGeCircArc2d arc(OdGePoint2d(a.x, a.y), OdGePoint2d(m.x, m.y), OdGePoint2d(b.x, b.y));
        OdSmartPtr<OdDgArc2d> e = odDgNewObject<OdDgArc2d>();
        if (e->setFromOdGeCurve(arc) != eOk)
          throw OdError(eInvalidInput);
        take(e.get());
      }
    }
    catch (const OdError& err)
    {
      if (err.code() == eNotInitializedYet || err.code() == eNotThatKindOfClass)
        throw;
      emitPolyline({a, b});
    }
  }

  void flush()
  {
    for (const auto& bucket : m_buckets)
    {
      const std::vector<OdGePoint3d>& pts = bucket.second;
      if (pts.size() < 2)
        continue;
      current = bucket.first;
      std::vector<OdGePoint3d> run{pts[0], pts[1]};
      bool joined = false;
      for (std::size_t i = 2; i < pts.size(); ++i)
      {
        if (run.back().distanceTo(pts[i]) > kSmall)
        {
          if (!joined && run.size() > 1)
          {
            emitPolyline(run);
            run.clear();
          }
          run.push_back(pts[i]);
          joined = false;
        }
        else
          joined = true;
      }
      if (run.size() > 1)
        emitPolyline(run);
    }
  }

private:
  void take(const OdDgElementPtr& e)
  {
    if (e.isNull())
      return;
    e->setLevelEntryId(current.level);
    e->setLineStyleEntryId(static_cast<OdInt32>(current.style));
    e->setLineWeight(static_cast<OdInt32>(current.weight));
    e->setColorIndex(current.color);
    if (current.style >= 8)
    {
      OdDgCurveElement3d* c3 = dynamic_cast<OdDgCurveElement3d*>(e.get());
      OdDgCurveElement2d* c2 = dynamic_cast<OdDgCurveElement2d*>(e.get());
      if (!c3 && !c2)
        throw OdError(eNotThatKindOfClass);
      if (std::fabs(current.scale - 1.0) > kSmall)
        c3 ? c3->setLineStyleScale(current.scale) : c2->setLineStyleScale(current.scale);
      if (current.widthFlag)
      {
        OdGiDgLinetypeModifiers m;
        m.setWidthFlag(true);
        m.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
        m.setStartWidth(current.width);
        c3 ? c3->setLineStyleModifiers(m) : c2->setLineStyleModifiers(m);
      }
    }
    m_out.push_back(OdRxObjectPtr(e.get()));
  }

  const OdDgMultiline& m_ml;
  OdDgObjectArray& m_out;
  std::vector<std::pair<ExplodeSymbology, std::vector<OdGePoint3d>>> m_buckets;
};

class Drawer
{
public:
  Drawer(const OdDgMultiline& ml, const OdDgMultilineData& d, OdGiWorldDraw* wd, const Frame& f,
         Collector* collect = nullptr)
      : m_ml(ml), m_d(d), m_wd(wd), m_f(f), m_traits(wd ? &wd->subEntityTraits() : nullptr), m_collect(collect)
  {
    if (m_traits)
    {
      m_color = m_traits->trueColor();
      m_weight = m_traits->lineWeight();
      m_lineTypeScale = m_traits->lineTypeScale();
      // The element's attributes mark a filled element so.
      m_fill = (m_traits->drawFlags() & 0x8000) != 0;
    }
  }
  bool fill() const { return m_fill; }

  void line(const OdGePoint3d& a, const OdGePoint3d& b)
  {
    if (a.isEqualTo(b))
      return;
    if (m_collect)
    {
      if (m_bucket < 0)
        m_collect->emitPolyline({a, b});
      else
        m_collect->addToBucket(static_cast<std::size_t>(m_bucket), a, b);
      return;
    }
    const OdGePoint3d pts[2] = {a, b};
    m_wd->geometry().polyline(2, pts);
  }

  void arc(const OdGePoint3d& a, const OdGePoint3d& m, const OdGePoint3d& b)
  {
    if (m_collect)
      m_collect->emitArc(a, m, b);
    else
      m_wd->geometry().circularArc(a, m, b);
  }

  // The symbology's own colour and weight where its flags say so, the
  // element's otherwise; its own line-style scale where it has one, else 1.
  void apply(const OdDgMultilineSymbology& s)
  {
    if (m_collect)
    {
      ExplodeSymbology& x = m_collect->current;
      x.style = odDgMultilineFlag(s, 16) ? s.lineStyle : static_cast<OdUInt32>(m_ml.getLineStyleEntryId());
      x.weight = odDgMultilineFlag(s, 17) ? s.weight : static_cast<OdUInt32>(m_ml.getLineWeight());
      x.color = odDgMultilineFlag(s, 18) ? s.colorIndex : m_ml.getColorIndex();
      // Level 0 and -1 stand for the element's own.
      x.level = (s.levelEntryId == 0 || s.levelEntryId == 0xFFFFFFFFu) ? m_ml.getLevelEntryId() : s.levelEntryId;
      x.scale = s.scalePresent ? s.lineStyleScale : 1.0;
      x.widthFlag = s.widthPresent != 0;
      x.width = s.lineStyleWidth;
      return;
    }
    if (odDgMultilineFlag(s, 18) && s.colorIndex <= 255)
    {
      OdCmEntityColor c(OdCmEntityColor::kByDgnIndex);
      c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | s.colorIndex);
      m_traits->setTrueColor(c);
    }
    else
      m_traits->setTrueColor(m_color);
    if (odDgMultilineFlag(s, 17) && s.weight <= 31)
      m_traits->setLineWeight(static_cast<int>(s.weight));
    else
      m_traits->setLineWeight(m_weight);
    m_traits->setLineTypeScale(getMlineStyleScaleForDraw(m_wd, s.scalePresent ? s.lineStyleScale : 1.0));
  }
  void restore()
  {
    if (!m_traits)
      return;
    m_traits->setTrueColor(m_color);
    m_traits->setLineWeight(m_weight);
    m_traits->setLineTypeScale(m_lineTypeScale);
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
    if (m_fill && odDgIsFillVisible(static_cast<const OdGiCommonDraw*>(m_wd), m_wd->regenType()))
    {
      // The band between the outermost lines, in the fill colour unless
      // the traits keep their colour.
      const OdGePoint3d band[5] = {prev[m_f.sorted.front()], prev[m_f.sorted.back()], cur[m_f.sorted.back()],
                                   cur[m_f.sorted.front()], prev[m_f.sorted.front()]};
      const OdGiFillType fillType = m_traits->fillType();
      const bool colorLocked = (m_traits->lockFlags() & 1u) != 0;
      m_traits->setFillType(kOdGiFillAlways);
      if (!colorLocked)
        m_traits->setTrueColor(m_traits->secondaryTrueColor());
      m_wd->geometry().polygon(5, band);
      m_traits->setFillType(fillType);
      if (!colorLocked)
        m_traits->setTrueColor(m_color);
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
      if (m_collect)
      {
        m_collect->storeInBucket(k);
        m_bucket = static_cast<int>(k);
      }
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
      m_bucket = -1;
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
    const double deviation = m_wd ? m_wd->deviation(kOdGiMaxDevForCurve, pts[m_f.sorted.front()]) : 0.0;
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
      arc(a, c + (bulge - h) / 1.414, apex);
      apply(odDgMultilineFlag(s, 24) ? m_d.profiles[m_f.sorted[n - 1 - i]].symbology : s);
      arc(apex, c + (bulge + h) / 1.414, b);
    }
    restore();
  }

private:
  const OdDgMultiline& m_ml;
  const OdDgMultilineData& m_d;
  OdGiWorldDraw* m_wd;
  const Frame& m_f;
  OdGiSubEntityTraits* m_traits;
  Collector* m_collect;
  // The profile line whose pieces are being collected, or -1.
  int m_bucket = -1;
  OdCmEntityColor m_color;
  int m_weight = 0;
  double m_lineTypeScale = 1.0;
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

namespace
{
void drawMultiline(const OdDgMultiline& ml, const OdDgMultilineData& d, OdGiWorldDraw* wd, Collector* collect)
{
  Frame f;
  if (!prepare(d, f))
    return;
  const std::vector<std::size_t> kept = keptVertices(d, f.z, kSmall);
  if (kept.size() < 2)
    return;
  const auto pt = [&](std::size_t listIndex) { return d.points[kept[listIndex]].point; };
  Drawer draw(ml, d, wd, f, collect);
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
    return;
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
  return;
}

} // namespace

double getMlineStyleScaleForDraw(const OdGiCommonDraw* draw, double scale)
{
  if (!draw)
    return scale;
  // The traits of a vectorizer are its drawing as well; other draw objects
  // name their context themselves.
  const OdGiContextForDgDatabaseToPlotStyleSupport* print =
      OdGiContextForDgDatabaseToPlotStyleSupport::fromDrawContext(&draw->subEntityTraits());
  if (!print)
    print = dynamic_cast<const OdGiContextForDgDatabaseToPlotStyleSupport*>(
        OdGiContextForDgDatabase::fromContext(draw->context()));
  return print && print->getFlag299() ? print->getLineStyleOverride().scale : scale;
}

bool OdDgMultiline::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  drawMultiline(*this, data(), wd, nullptr);
  // The default draw's last step: the hatch patterns of the bands.
  return OdDgElement::subWorldDraw(wd);
}

void OdDgMultiline::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  Collector collect(*this, pieces);
  drawMultiline(*this, data(), nullptr, &collect);
  collect.flush();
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
