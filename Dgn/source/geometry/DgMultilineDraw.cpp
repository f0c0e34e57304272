// Drawing a multiline: each profile line as straight pieces per segment
// (less the stretches its breaks blank), a joint line at inner vertices,
// caps at the ends of an open multiline (straight line and half circles).
// Pieces of a line, cap or joint that has its own colour or weight take
// it; the element's traits come back afterwards.
#include <algorithm>
#include <functional>
#include <memory>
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
#include "geometry/DgMultilineExplode.h"
#include "linestyles/DgMultilineStyle.h"
#include "linestyles/DgTableRecordClasses.h"
#include "levels/DgLevelClasses.h"
#include "database/DgDatabase.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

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

OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }

// Index 0 of the DGN colour table, as the traits take it.
OdCmEntityColor colorZero()
{
  OdCmEntityColor c;
  c.setColor(OdUInt32(OdCmEntityColor::kByDgnIndex) << 24);
  return c;
}

class Drawer
{
public:
  Drawer(const OdDgMultiline& ml, const OdDgMultilineData& d, OdGiWorldDraw* wd, const Frame& f,
         OdDgMultilineExplodeCollector* collect = nullptr)
      : m_ml(ml), m_d(d), m_wd(wd), m_f(f), m_traits(wd ? &wd->subEntityTraits() : nullptr), m_collect(collect)
  {
    if (m_traits)
    {
      m_startColor = m_traits->trueColor();
      // The element's attributes mark a filled element so.
      m_fill = (m_traits->drawFlags() & 0x8000) != 0;
      // The traits of a vectorizer are its drawing; other draw objects
      // name their context themselves.
      m_ctx = OdGiContextForDgDatabase::fromDrawContext(m_traits);
      if (!m_ctx)
        m_ctx = OdGiContextForDgDatabase::fromContext(wd->context());
      if (m_ctx)
        m_aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(m_traits);
    }
  }
  bool fill() const { return m_fill; }
  const OdCmEntityColor& startColor() const { return m_startColor; }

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

  // The symbology of a line, cap or joint: its own values where its use
  // flags say so, the element's otherwise, each resolved as the DGN
  // context draws it. Drawing without a DGN context keeps the traits.
  void apply(const OdDgMultilineSymbology& s)
  {
    if (m_collect)
    {
      OdDgMultilineExplodeSymbology x;
      m_collect->getCurrentSymbology(x);
      x.style = odDgMultilineFlag(s, 16) ? s.lineStyle : static_cast<OdUInt32>(m_ml.getLineStyleEntryId());
      x.weight = odDgMultilineFlag(s, 17) ? s.weight : static_cast<OdUInt32>(m_ml.getLineWeight());
      x.color = odDgMultilineFlag(s, 18) ? s.colorIndex : m_ml.getColorIndex();
      // Level 0 and -1 stand for the element's own.
      x.level = (s.levelEntryId == 0 || s.levelEntryId == 0xFFFFFFFFu) ? m_ml.getLevelEntryId() : s.levelEntryId;
      x.widthFlag = s.widthPresent != 0;
      x.width = s.lineStyleWidth;
      m_collect->setCurrentSymbology(x);
      return;
    }
    if (!m_ctx)
      return;
    applyMultilineLevel(resolveMultilineLevelId(s));
    const OdDgElementPtr level = drawnLevel(s);
    applyMultilineColor(s, level.get());
    applyMultilineLineStyle(s, level.get());
    applyMultilineLineWeight(s, level.get());
    applyMultilineWidth(s);
  }

  // The line-type scale a line, cap or joint draws with: its own when it
  // has one, else 1, as the context adjusts it.
  void applyScale(bool own, double scale)
  {
    if (m_traits)
      m_traits->setLineTypeScale(getMlineStyleScaleForDraw(m_wd, own ? scale : 1.0));
    else if (m_collect)
    {
      OdDgMultilineExplodeSymbology x;
      m_collect->getCurrentSymbology(x);
      x.scale = own ? scale : 1.0;
      m_collect->setCurrentSymbology(x);
    }
  }

  // What a segment, cap or joint changes of the traits besides its
  // symbology, taken back when it is done.
  struct Saved
  {
    double scale = 1.0;
    const OdGiDgLinetypeModifiers* modifiers = nullptr;
  };
  Saved save() const
  {
    Saved out;
    if (m_traits)
    {
      out.scale = m_traits->lineTypeScale();
      out.modifiers = m_traits->lineStyleModifiers();
    }
    return out;
  }
  void restore(const Saved& saved)
  {
    if (!m_traits)
      return;
    m_traits->setLineTypeScale(saved.scale);
    m_traits->setLineStyleModifiers(saved.modifiers);
  }

  // The outermost lines' joint points along the path, for the outline of
  // a multiline with thickness.
  void outlineStart(const std::vector<OdGePoint3d>& prev)
  {
    if (!m_outlineLow.empty() || prev.empty())
      return;
    m_outlineLow.push_back(prev[m_f.sorted.front()]);
    m_outlineHigh.push_back(prev[m_f.sorted.back()]);
  }
  void outlineAdd(const std::vector<OdGePoint3d>& cur)
  {
    if (cur.empty())
      return;
    m_outlineLow.push_back(cur[m_f.sorted.front()]);
    m_outlineHigh.push_back(cur[m_f.sorted.back()]);
  }
  void outline(bool closed)
  {
    if (!m_traits || m_outlineLow.empty() || !(std::fabs(m_ml.getThickness()) > kSmall))
      return;
    if (closed && m_outlineLow.front().distanceTo(m_outlineLow.back()) > kSmall)
    {
      m_outlineLow.push_back(m_outlineLow.front());
      m_outlineHigh.push_back(m_outlineHigh.front());
    }
    m_traits->setTrueColor(m_startColor);
    OdGiGeometry& g = m_wd->geometry();
    const OdGeVector3d& z = m_f.z;
    g.polyline(static_cast<OdInt32>(m_outlineLow.size()), m_outlineLow.data(), &z);
    g.polyline(static_cast<OdInt32>(m_outlineHigh.size()), m_outlineHigh.data(), &z);
    if (closed)
      return;
    const OdGePoint3d first[2] = {m_outlineLow.front(), m_outlineHigh.front()};
    const OdGePoint3d last[2] = {m_outlineLow.back(), m_outlineHigh.back()};
    g.polyline(2, first, &z);
    g.polyline(2, last, &z);
  }

  void drawMultilineSegment(const OdDgMultilinePoint& from, const std::vector<OdGePoint3d>& prev,
               const std::vector<OdGePoint3d>& cur, const OdGePoint3d& p0, const OdGePoint3d& p1)
  {
    if ((p1 - p0).length() <= kSmall)
      return;
    const std::size_t n = m_f.offsets.size();
    if (prev.size() < n || cur.size() < n)
      throw OdError(eInvalidIndex);
    OdGeVector3d dir = p1 - p0;
    dir.normalize();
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
      const OdCmEntityColor color = m_traits->trueColor();
      m_traits->setFillType(kOdGiFillAlways);
      setTraitsTrueColorUnlessLocked(m_traits->secondaryTrueColor(), m_traits);
      m_wd->geometry().polygon(5, band);
      m_traits->setFillType(fillType);
      setTraitsTrueColorUnlessLocked(color, m_traits);
    }
    Saved saved = save();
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
      const OdDgMultilineSymbology& sym = m_d.profiles[k].symbology();
      apply(sym);
      applyScale(sym.scalePresent != 0, sym.lineStyleScale);
      if (m_collect)
      {
        m_collect->storeSymbologyInBucket(k);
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
    restore(saved);
  }

  // The straight line across all lines from the first to the last sorted
  // one, in two halves that meet on the path; with bit 24 each half in
  // the colour of the line it starts from. Exploded without bit 24 it is
  // one line.
  void acrossLine(const OdDgMultilineSymbology& s, const std::vector<OdGePoint3d>& pts)
  {
    const OdGePoint3d& a = pts[m_f.sorted.front()];
    const OdGePoint3d& b = pts[m_f.sorted.back()];
    const OdGePoint3d m = (a + b.asVector()) * 0.5;
    const bool split = odDgMultilineFlag(s, 24);
    if (m_collect && !split)
    {
      line(a, b);
      return;
    }
    applyMultilineColor(split ? m_d.profiles[m_f.sorted.front()].symbology() : s);
    line(a, m);
    applyMultilineColor(split ? m_d.profiles[m_f.sorted.back()].symbology() : s);
    line(m, b);
  }

  void drawMultilineJoint(const std::vector<OdGePoint3d>& pts)
  {
    const OdDgMultilineSymbology& s = m_d.middleCap;
    if (pts.size() < 2 || !odDgMultilineFlag(s, 21))
      return;
    Saved saved = save();
    // Exploded, a joint takes the middle's scale only with its bit 23.
    applyScale(m_collect ? odDgMultilineFlag(s, 23) : s.scalePresent != 0, s.lineStyleScale);
    applyExceptColor(s);
    acrossLine(s, pts);
    restore(saved);
  }

  // A cap at the first (origin) or last vertex; `along` points along the
  // path. Shearing moves the joint points so that the lines end on it.
  void drawMultilineCap(bool origin, std::vector<OdGePoint3d>& pts, const OdGeVector3d& along, bool shear, bool drawIt)
  {
    if (pts.size() < 2)
      return;
    if (pts.size() < m_f.offsets.size())
      throw OdError(eInvalidIndex);
    const OdDgMultilineSymbology& s = origin ? m_d.originCap : m_d.endCap;
    const double angle = origin ? m_d.originCapAngle : m_d.endCapAngle;
    // A cap narrower than the drawing deviation is left out.
    if (!m_collect && computeScaledDeviation(m_wd, kOdGiMaxDevForCurve, pts[m_f.sorted.front()]) >
                          pts[m_f.sorted.front()].distanceTo(pts[m_f.sorted.back()]))
      return;
    Saved saved = save();
    applyScale(s.scalePresent != 0, s.lineStyleScale);
    if (shear && std::isfinite(angle) && std::sin(angle) != 0.0 && angle != kHalfPi && along.length() > kSmall)
    {
      OdGeVector3d u = along;
      u.normalize();
      const double t = std::tan(angle);
      for (std::size_t k = 0; k < pts.size() && k < m_f.offsets.size(); ++k)
        pts[k] += u * (m_f.offsets[k] / t);
    }
    if (drawIt)
    {
      applyExceptColor(s);
      if (odDgMultilineFlag(s, 21))
        acrossLine(s, pts);
      if (odDgMultilineFlag(s, 20) || odDgMultilineFlag(s, 19))
        arcs(origin, s, pts);
    }
    restore(saved);
  }

private:
  // Half circles between the pairs of lines from the outside in: the
  // outermost pair with bit 20, the others with bit 19, bulging away from
  // the multiline.
  void arcs(bool origin, const OdDgMultilineSymbology& s, const std::vector<OdGePoint3d>& pts)
  {
    const OdGePoint3d& a0 = pts[m_f.sorted.front()];
    const OdGePoint3d& b0 = pts[m_f.sorted.back()];
    OdGeVector3d w = origin ? m_f.z.crossProduct(b0 - a0) : m_f.z.crossProduct(a0 - b0);
    if (w.length() <= kSmall)
      return;
    w.normalize();
    const bool split = odDgMultilineFlag(s, 24);
    const std::size_t n = m_f.sorted.size();
    for (std::size_t i = 0; i < n / 2; ++i)
    {
      if ((i == 0 && !odDgMultilineFlag(s, 20)) || (i > 0 && !odDgMultilineFlag(s, 19)))
        continue;
      const OdGePoint3d& a = pts[m_f.sorted[i]];
      const OdGePoint3d& b = pts[m_f.sorted[n - 1 - i]];
      const OdGePoint3d c = (a + b.asVector()) * 0.5;
      const OdGeVector3d h = (b - a) * 0.5;
      const OdGeVector3d bulge = w * h.length();
      const OdGePoint3d apex = c + bulge;
      const OdGePoint3d firstMid = c + (bulge - h) / 1.414;
      if (m_collect && !split)
      {
        arc(a, firstMid, b);
        continue;
      }
      applyMultilineColor(split ? m_d.profiles[m_f.sorted[i]].symbology() : s);
      arc(a, firstMid, apex);
      applyMultilineColor(split ? m_d.profiles[m_f.sorted[n - 1 - i]].symbology() : s);
      arc(apex, c + (bulge + h) / 1.414, b);
    }
  }

  // The level a symbology names: its own entry, the element's for 0, in
  // the database's level table; null without one.
  OdDgElementId resolveMultilineLevelId(const OdDgMultilineSymbology& s) const
  {
    OdDgDatabase* db = m_ml.database();
    if (!db)
      return OdDgElementId();
    OdSmartPtr<OdDgLevelTable> table = db->getLevelTable(kDgOpenForRead);
    if (table.isNull())
      return OdDgElementId();
    return table->getAt(s.levelEntryId != 0 ? s.levelEntryId : m_ml.getLevelEntryId());
  }

  void applyMultilineLevel(const OdDgElementId& levelId)
  {
    if (!levelId.isNull())
      setTraitsLayerUnlessLocked(stubOf(levelId), m_traits);
  }

  // The level record the context resolves a symbology's values by: the
  // one standing in for the named level while layers are overridden.
  OdDgElementPtr drawnLevel(const OdDgMultilineSymbology& s) const
  {
    const OdDgElementId levelId = resolveMultilineLevelId(s);
    if (levelId.isNull())
      return OdDgElementPtr();
    const OdDgElementId drawn = translateIdForDrawing(levelId, m_aux.get());
    if (drawn.isNull())
      return OdDgElementPtr();
    OdDgElementPtr level = drawn.openObject(kDgOpenForRead);
    if (!level.isNull() && !dynamic_cast<const OdDgLevelTableRecord*>(level.get()))
      throw OdError(eNotThatKindOfClass);
    return level;
  }

  void applyMultilineColor(const OdDgMultilineSymbology& s)
  {
    if (m_collect)
    {
      OdDgMultilineExplodeSymbology x;
      m_collect->getCurrentSymbology(x);
      x.color = odDgMultilineFlag(s, 18) ? s.colorIndex : m_ml.getColorIndex();
      m_collect->setCurrentSymbology(x);
      return;
    }
    if (!m_ctx)
      return;
    applyMultilineColor(s, drawnLevel(s).get());
  }

  void applyMultilineColor(const OdDgMultilineSymbology& s, const OdDgElement* level)
  {
    const OdUInt32 index = odDgMultilineFlag(s, 18) ? s.colorIndex : m_ml.getColorIndex();
    OdCmEntityColor c(OdCmEntityColor::kByColor);
    c.setColor(OdUInt32(OdCmEntityColor::kByColor) << 24);
    if (!m_ctx->resolveColor(index, c, level, m_aux.get(), true, m_ml.database()))
      return;
    if (c.colorMethod() == OdCmEntityColor::kByBlock)
    {
      // By cell means something only to a stored element that a cell
      // places; inside a model there is no cell to take it from.
      const OdDgElementId id = m_ml.elementId();
      const bool stored = id.database() && id.getHandle() != 0;
      if (!stored || !m_ml.getRootModelId().isNull())
        c = colorZero();
    }
    setTraitsTrueColorUnlessLocked(c, m_traits);
  }

  void applyMultilineLineStyle(const OdDgMultilineSymbology& s, const OdDgElement* level)
  {
    const OdInt32 style = odDgMultilineFlag(s, 16) ? static_cast<OdInt32>(s.lineStyle) : m_ml.getLineStyleEntryId();
    OdInt32 entry = style;
    if (!m_ctx->resolveLineStyle(style, entry, level, m_aux.get(), true))
      return;
    OdDgDatabase* db = m_ml.database();
    OdSmartPtr<OdDgLineStyleTable> table = db ? db->getLineStyleTable(kDgOpenForRead) : OdSmartPtr<OdDgLineStyleTable>();
    if (table.isNull())
      return;
    const OdDgElementId id = table->getAt(static_cast<OdUInt32>(entry));
    if (!id.isNull())
      setTraitsLineTypeUnlessLocked(stubOf(id), m_traits);
  }

  void applyMultilineLineWeight(const OdDgMultilineSymbology& s, const OdDgElement* level)
  {
    const OdInt32 weight = odDgMultilineFlag(s, 17) ? static_cast<OdInt32>(s.weight) : m_ml.getLineWeight();
    OdInt32 out = weight;
    if (m_ctx->resolveLineWeight(weight, out, level, m_aux.get(), true, true))
      setTraitsLineWeightUnlessLocked(out, m_traits);
  }

  // A width of its own draws the line style at that constant width; else
  // the line style draws without modifiers.
  void applyMultilineWidth(const OdDgMultilineSymbology& s)
  {
    if (!s.widthPresent)
    {
      m_traits->setLineStyleModifiers(nullptr);
      return;
    }
    auto m = std::make_unique<OdGiDgLinetypeModifiers>();
    m->setWidthFlag(true);
    m->setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
    m->setStartWidth(s.lineStyleWidth);
    m_traits->setLineStyleModifiers(m.get());
    m_modifiers.push_back(std::move(m));
  }

  // Caps and joints take their level, line style, weight and width here;
  // their colour goes with each piece.
  void applyExceptColor(const OdDgMultilineSymbology& s)
  {
    if (m_collect)
    {
      apply(s);
      return;
    }
    if (!m_ctx)
      return;
    applyMultilineLevel(resolveMultilineLevelId(s));
    const OdDgElementPtr level = drawnLevel(s);
    applyMultilineLineStyle(s, level.get());
    applyMultilineLineWeight(s, level.get());
    applyMultilineWidth(s);
  }

  const OdDgMultiline& m_ml;
  const OdDgMultilineData& m_d;
  OdGiWorldDraw* m_wd;
  const Frame& m_f;
  OdGiSubEntityTraits* m_traits;
  OdDgMultilineExplodeCollector* m_collect;
  OdGiContextForDgDatabase* m_ctx = nullptr;
  OdGiAuxDataForDgDatabasePtr m_aux;
  // The profile line whose pieces are being collected, or -1.
  int m_bucket = -1;
  OdCmEntityColor m_startColor;
  bool m_fill = false;
  // Modifiers the traits were pointed at: they live as long as the drawing.
  std::vector<std::unique_ptr<OdGiDgLinetypeModifiers>> m_modifiers;
  std::vector<OdGePoint3d> m_outlineLow, m_outlineHigh;
};

// The vertices that count: each further from the last kept one than the
// tolerance, as seen along the normal; a closed path ends with its first
// three vertices again.
std::vector<std::size_t> keptVertices(const OdDgMultilineData& d, const OdGeVector3d& z,
                                      const std::function<double(const OdGePoint3d&)>& tolAt)
{
  std::vector<std::size_t> kept{0};
  const auto coincides = [&](std::size_t i) {
    const OdGePoint3d& p = d.points[i].point;
    return !(z.crossProduct(p - d.points[kept.back()].point).length() > tolAt(p));
  };
  for (std::size_t i = 1; i < d.points.size(); ++i)
    if (!coincides(i))
      kept.push_back(i);
  if (kept.size() < 2 || !d.isClosed())
    return kept;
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

std::vector<std::size_t> keptVertices(const OdDgMultilineData& d, const OdGeVector3d& z, double tol)
{
  return keptVertices(d, z, [tol](const OdGePoint3d&) { return tol; });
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
  // An exchange sort: lines of equal offsets come in the order it leaves
  // them, which decides the outermost pair and the caps' arcs.
  for (std::size_t i = 0; i < f.sorted.size(); ++i)
    for (std::size_t j = i + 1; j < f.sorted.size(); ++j)
      if (f.offsets[f.sorted[i]] > f.offsets[f.sorted[j]])
        std::swap(f.sorted[i], f.sorted[j]);
  return true;
}
} // namespace

namespace
{
// The traits a drawing of pieces changes, given back when it ends (also
// when it throws), so that what the element draws after its pieces draws
// with the element's own symbology.
class TraitsKeeper
{
public:
  explicit TraitsKeeper(OdGiSubEntityTraits* traits) : m_traits(traits)
  {
    if (!m_traits)
      return;
    m_color = m_traits->trueColor();
    m_layer = m_traits->layer();
    m_lineType = m_traits->lineType();
    m_weight = m_traits->lineWeight();
    m_scale = m_traits->lineTypeScale();
    m_modifiers = m_traits->lineStyleModifiers();
  }
  ~TraitsKeeper()
  {
    if (!m_traits)
      return;
    m_traits->setTrueColor(m_color);
    m_traits->setLayer(m_layer);
    m_traits->setLineType(m_lineType);
    m_traits->setLineWeight(m_weight);
    m_traits->setLineTypeScale(m_scale);
    m_traits->setLineStyleModifiers(m_modifiers);
  }
  TraitsKeeper(const TraitsKeeper&) = delete;
  TraitsKeeper& operator=(const TraitsKeeper&) = delete;

private:
  OdGiSubEntityTraits* m_traits;
  OdCmEntityColor m_color;
  OdDbStub* m_layer = nullptr;
  OdDbStub* m_lineType = nullptr;
  int m_weight = 0;
  double m_scale = 1.0;
  const OdGiDgLinetypeModifiers* m_modifiers = nullptr;
};

void drawPieces(const OdDgMultiline& ml, const OdDgMultilineData& d, OdGiWorldDraw* wd, OdDgMultilineExplodeCollector* collect,
                const Frame& f)
{
  // Vertices closer than the drawing deviation, as seen along the normal,
  // are one: a zoomed-out multiline draws nothing below it.
  const std::vector<std::size_t> kept =
      wd ? keptVertices(d, f.z, [wd](const OdGePoint3d& p) { return computeScaledDeviation(wd, kOdGiMaxDevForCurve, p); })
         : keptVertices(d, f.z, kSmall);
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
    draw.drawMultilineCap(true, prev, pt(1) - pt(0), true, !fill);
    for (std::size_t i = 1; i + 1 < n; ++i)
    {
      std::vector<OdGePoint3d> cur = jointPoints(f, pt(i - 1), pt(i), pt(i + 1));
      draw.drawMultilineSegment(d.points[kept[i - 1]], prev, cur, pt(i - 1), pt(i));
      if (fill && i == 1)
        draw.drawMultilineCap(true, prev, pt(1) - pt(0), false, true);
      else if (fill)
        draw.drawMultilineJoint(prev);
      draw.outlineStart(prev);
      draw.outlineAdd(cur);
      if (!fill)
        draw.drawMultilineJoint(cur);
      prev.swap(cur);
    }
    std::vector<OdGePoint3d> last = jointPoints(f, pt(n - 2), pt(n - 1), pt(n - 1));
    draw.drawMultilineCap(false, last, pt(n - 1) - pt(n - 2), true, !fill);
    draw.drawMultilineSegment(d.points[kept[n - 2]], prev, last, pt(n - 2), pt(n - 1));
    if (fill)
    {
      if (n == 2)
        draw.drawMultilineCap(true, prev, pt(1) - pt(0), false, true);
      else
        draw.drawMultilineJoint(prev);
      draw.drawMultilineCap(false, last, pt(n - 1) - pt(n - 2), false, true);
    }
    draw.outlineStart(prev);
    draw.outlineAdd(last);
    draw.outline(false);
    return;
  }
  std::vector<OdGePoint3d> prev;
  for (std::size_t i = 1; i + 1 < n; ++i)
  {
    std::vector<OdGePoint3d> cur = jointPoints(f, pt(i - 1), pt(i), pt(i + 1));
    if (i > 1)
    {
      draw.drawMultilineSegment(d.points[kept[i - 1]], prev, cur, pt(i - 1), pt(i));
      if (fill)
        draw.drawMultilineJoint(prev);
      draw.outlineStart(prev);
      draw.outlineAdd(cur);
      if (!fill)
        draw.drawMultilineJoint(cur);
    }
    prev.swap(cur);
  }
  draw.outline(true);
}

void drawMultiline(const OdDgMultiline& ml, const OdDgMultilineData& d, OdGiWorldDraw* wd, OdDgMultilineExplodeCollector* collect)
{
  Frame f;
  if (!prepare(d, f))
    return;
  if (!wd)
  {
    drawPieces(ml, d, nullptr, collect, f);
    return;
  }
  OdGiSubEntityTraits* traits = &wd->subEntityTraits();
  const OdDgContextSymbologyFix printing(traits, false, wd->context());
  const TraitsKeeper keep(traits);
  drawPieces(ml, d, wd, collect, f);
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
  OdDgMultilineExplodeCollector collect(*this);
  collect.setExplodeMode(1);
  collect.clearExplodeCache();
  drawMultiline(*this, data(), nullptr, &collect);
  collect.flushBuckets();
  collect.setExplodeMode(0);
  collect.appendExplodedElements(pieces);
}

// ---------------------------------------------------------------------------
// Explode collector

bool OdDgMultilineExplodeCollector::getBucket(std::size_t index, OdDgMultilineExplodeSymbology& entry) const
{
  if (index >= m_buckets.size())
    return false;
  entry = m_buckets[index];
  return true;
}

bool OdDgMultilineExplodeCollector::setBucket(std::size_t index, const OdDgMultilineExplodeSymbology& entry)
{
  if (index >= m_buckets.size())
    return false;
  m_buckets[index] = entry;
  return true;
}

void OdDgMultilineExplodeCollector::storeSymbologyInBucket(std::size_t i)
{
  if (m_buckets.size() <= i)
    m_buckets.resize(i + 1);
  OdDgMultilineExplodeSymbology& b = m_buckets[i];
  std::vector<OdGePoint3d> own = std::move(b.points);
  b = m_current;
  b.points = std::move(own);
}

void OdDgMultilineExplodeCollector::addToBucket(std::size_t i, const OdGePoint3d& a, const OdGePoint3d& b)
{
  if (i >= m_buckets.size())
    return;
  m_buckets[i].points.push_back(a);
  m_buckets[i].points.push_back(b);
}

void OdDgMultilineExplodeCollector::emitPolyline(const std::vector<OdGePoint3d>& pts)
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
  applyCurrentSymbology(e);
}

void OdDgMultilineExplodeCollector::emitArc(const OdGePoint3d& a, const OdGePoint3d& m, const OdGePoint3d& b)
{
  try
  {
    if (m_ml.is3d())
    {
      const OdGeCircArc3d arc(a, m, b);
      OdSmartPtr<OdDgArc3d> e = odDgNewObject<OdDgArc3d>();
      if (e->setFromOdGeCurve(arc) != eOk)
        throw OdError(eInvalidInput);
      applyCurrentSymbology(e.get());
    }
    else
    {
      const OdGeCircArc2d arc(OdGePoint2d(a.x, a.y), OdGePoint2d(m.x, m.y), OdGePoint2d(b.x, b.y));
      OdSmartPtr<OdDgArc2d> e = odDgNewObject<OdDgArc2d>();
      if (e->setFromOdGeCurve(arc) != eOk)
        throw OdError(eInvalidInput);
      applyCurrentSymbology(e.get());
    }
  }
  catch (const OdError& err)
  {
    if (err.code() == eNotInitializedYet || err.code() == eNotThatKindOfClass)
      throw;
    emitPolyline({a, b});
  }
}

void OdDgMultilineExplodeCollector::flushBuckets()
{
  OdDgMultilineExplodeSymbology bucket;
  for (std::size_t b = 0; getBucket(b, bucket); ++b)
  {
    const std::vector<OdGePoint3d>& pts = bucket.points;
    if (pts.size() < 2)
      continue;
    setCurrentSymbology(bucket);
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

void OdDgMultilineExplodeCollector::clearExplodeCache()
{
  m_elements.clear();
  m_buckets.clear();
}

void OdDgMultilineExplodeCollector::appendExplodedElements(OdDgObjectArray& out) const
{
  out.insert(out.end(), m_elements.begin(), m_elements.end());
}

void OdDgMultilineExplodeCollector::applyCurrentSymbology(const OdDgElementPtr& e)
{
  if (e.isNull())
    return;
  const OdDgMultilineExplodeSymbology& current = m_current;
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
  m_elements.push_back(OdRxObjectPtr(e.get()));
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
