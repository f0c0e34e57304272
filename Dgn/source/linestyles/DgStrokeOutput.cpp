// The dashes the applier lays, turned into output geometry: a dash without
// width is its centre line, a dash with width a filled outline with its
// caps (two side lines for open caps, a shell of quadrilaterals for a long
// outline that crosses itself), a dash of no length a short line across the
// width or a dot. With vertex markers everything goes out under the marker
// of the source segment it lies on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "linestyles/DgLineStyleOffsets.h"
#include "linestyles/DgLinetyper.h"
#include "linestyles/DgSegmentSplitter.h"
#include "OdGeOffsetCurve3d.h"
#include "OdGePolyline3d.h"
#include "OdGiPlanarPolygons.h"

namespace
{
constexpr double kTiny = 1e-10;
constexpr double kWidthTol = 1e-5;
constexpr double kPi = 3.14159265358979323846;
// Outlines that cross themselves with more points than this are drawn as a
// shell of quadrilaterals rather than cleaned up.
constexpr std::size_t kMaxCleanedOutline = 44;
// A cap arc sampled by deviation never takes more points than this.
constexpr int kMaxCapPoints = 256;

bool isRay(const OdGiDgLinetypeStroke& stroke) { return (stroke.flags & OdGiDgLinetypeStroke::kStrokeBit1) != 0; }

OdGeVector3d unit(const OdGeVector3d& v)
{
  const double length = v.length();
  return length > 0.0 && std::isfinite(length) ? v / length : OdGeVector3d();
}

double clampToInterval(const OdGeCurve3d& curve, double param)
{
  const OdGeInterval interval = curve.interval();
  return std::min(std::max(param, interval.lowerBound()), interval.upperBound());
}

// Curve length from its start to a parameter (0 before the start).
double lengthFromStart(const OdGeCurve3d& curve, double param)
{
  const double lower = curve.interval().lowerBound();
  const double p = clampToInterval(curve, param);
  return p > lower ? curve.length(lower, p) : 0.0;
}

// Curve length over a range, taken inside the curve's interval.
double lengthBetween(const OdGeCurve3d& curve, double from, double to)
{
  from = clampToInterval(curve, from);
  to = clampToInterval(curve, to);
  return to > from ? curve.length(from, to) : 0.0;
}

OdGeVector3d tangentAt(const OdGeCurve3d& curve, double param, OdGePoint3d* pPoint = nullptr)
{
  OdGeVector3dArray derivs;
  const OdGePoint3d p = curve.evalPoint(param, 1, derivs);
  if (pPoint)
    *pPoint = p;
  return derivs.isEmpty() ? OdGeVector3d() : unit(derivs[0]);
}

// Sets a fill type on the drawing's traits for one primitive and gives the
// old one back on every way out.
class FillTypeScope
{
public:
  FillTypeScope(OdGiSubEntityTraits* traits, bool apply, OdGiFillType type)
    : m_traits(apply ? traits : nullptr)
  {
    if (m_traits)
    {
      m_saved = m_traits->fillType();
      m_traits->setFillType(type);
    }
  }
  ~FillTypeScope()
  {
    if (m_traits)
      m_traits->setFillType(m_saved);
  }
  FillTypeScope(const FillTypeScope&) = delete;
  FillTypeScope& operator=(const FillTypeScope&) = delete;

private:
  OdGiSubEntityTraits* m_traits;
  OdGiFillType m_saved = kOdGiFillNever;
};

// The widths a dash is drawn with.
struct StrokeWidths
{
  bool wide = false;
  double start = 0.0;
  double end = 0.0;
  bool trueWidth = false;
  bool fromModifiers = false;
};

StrokeWidths widthsOf(const OdGiDgLinetypeStroke& stroke, const OdGiDgLinetypeModifierState& state,
                      const OdGeCurve3d& curve, double startParam, double endParam)
{
  StrokeWidths w;
  const bool modifiers = (state.flags & OdGiDgLinetypeModifierState::kModifiersApply) != 0;
  if (modifiers && state.widthMode == OdGiDgLinetypeModifiers::kLsWidthConstant)
  {
    w.start = w.end = state.effectiveStartWidth();
    w.trueWidth = state.modifiers.getTrueWidthFlag();
    w.fromModifiers = true;
    w.wide = std::fabs(w.start) > kWidthTol;
    return w;
  }
  if (modifiers && state.widthMode == OdGiDgLinetypeModifiers::kLsWidthTapered)
  {
    const double ws0 = state.effectiveStartWidth();
    const double we0 = state.effectiveEndWidth();
    const double total = state.totalLength;
    if ((std::fabs(ws0) > kWidthTol || std::fabs(we0) > kWidthTol) && total != 0.0 && std::isfinite(total))
    {
      w.start = ws0 + (we0 - ws0) * lengthFromStart(curve, startParam) / total;
      w.end = ws0 + (we0 - ws0) * lengthFromStart(curve, endParam) / total;
      w.trueWidth = state.modifiers.getTrueWidthFlag();
      w.fromModifiers = true;
      w.wide = true;
    }
    return w;
  }
  if (modifiers && state.widthMode != OdGiDgLinetypeModifiers::kLsNoWidth)
    return w;
  const bool mayWiden = (stroke.flags & OdGiDgLinetypeStroke::kWidensToEnd) != 0;
  if ((stroke.widthMode != 0 && stroke.startWidth != 0.0) || (stroke.endWidth != 0.0 && mayWiden))
  {
    w.wide = true;
    w.start = stroke.startWidth;
    w.end = stroke.endWidth;
  }
  return w;
}

// Which sides of the centre line a wide dash has: bit 0 left, bit 1 right.
// Widths from the element's modifiers take the stroke's sides, both when
// the stroke names none.
OdUInt32 sidesOf(const OdGiDgLinetypeStroke& stroke, const StrokeWidths& widths)
{
  const OdUInt32 sides = stroke.widthMode & 3u;
  return sides == 0 && widths.fromModifiers ? 3u : sides;
}

// The unit offset direction between two segments, lengthened so that both
// offset sides keep their width (the mitre of the corner).
OdGeVector3d mitre(const OdGeVector3d& prevPerp, const OdGeVector3d& nextPerp, const OdGeVector3d& normal)
{
  OdGeVector3d m = prevPerp + nextPerp;
  if (m.isZeroLength())
    m = normal.crossProduct(prevPerp);
  m = unit(m);
  const double projection = m.dotProduct(nextPerp);
  if (std::fabs(projection) > kTiny)
    m /= projection;
  return m;
}

// The points of a cap arc of radius h about `centre`, from direction
// `from` turning about the normal by `sweep` in `count` points, with the
// first and/or last point left out where the sides already have them.
void appendArc(std::vector<OdGePoint3d>& out, const OdGePoint3d& centre, const OdGeVector3d& from,
               const OdGeVector3d& normal, double sweep, double h, int count, bool skipFirst, bool skipLast)
{
  count = std::max(count, 2);
  const OdGeVector3d axis = unit(normal).isZeroLength() ? OdGeVector3d::kZAxis : unit(normal);
  for (int k = 0; k < count; ++k)
  {
    if ((k == 0 && skipFirst) || (k == count - 1 && skipLast))
      continue;
    OdGeVector3d v = from;
    v.rotateBy(sweep * double(k) / double(count - 1), axis);
    out.push_back(centre + v * h);
  }
}

struct CapStyle
{
  OdUInt32 mode = 0;
  double deviation = 0.5;   // for arcs sampled by deviation
};

int arcPointCount(const CapStyle& cap, double sweep, double radius)
{
  switch (cap.mode)
  {
  case 3:
    return 16;
  case 4:
    return 8;
  case 5:
    return 10;
  default:
    break;
  }
  // Sampled by deviation: chords whose sagitta stays within it.
  const double dev = cap.deviation;
  if (!(dev > 0.0) || !std::isfinite(dev) || !(radius > dev))
    return 3;
  const double chordAngle = 2.0 * std::acos(1.0 - dev / radius);
  if (!(chordAngle > 0.0))
    return kMaxCapPoints;
  return std::min(kMaxCapPoints, std::max(3, int(std::ceil(sweep / chordAngle)) + 1));
}

bool capHasArc(OdUInt32 mode) { return mode == 3 || mode == 4 || mode == 5 || mode == 30; }

// The cap at the end (or start) of an outline, between the two sides.
void appendCap(std::vector<OdGePoint3d>& out, bool atEnd, const OdGePoint3d& centre, double h, OdGeVector3d d,
               const OdGeVector3d& perp, OdUInt32 sides, const CapStyle& cap, const OdGeVector3d& normal)
{
  const bool left = (sides & 1u) != 0;
  const bool right = (sides & 2u) != 0;
  if (d.isZeroLength())
    d = unit(perp.crossProduct(normal));
  if (cap.mode == 2)
  {
    // Square: the end pushed out by the half width at both sides.
    const OdGePoint3d r = right ? centre - perp * h : centre;
    const OdGePoint3d l = left ? centre + perp * h : centre;
    if (atEnd)
    {
      out.push_back(r + d * h);
      out.push_back(l + d * h);
    }
    else
    {
      out.push_back(l - d * h);
      out.push_back(r - d * h);
    }
    return;
  }
  if (!capHasArc(cap.mode))
    return;
  const double sweep = left && right ? kPi : kPi / 2.0;
  const int count = arcPointCount(cap, sweep, std::fabs(h));
  if (atEnd)
    appendArc(out, centre, right ? -perp : d, normal, sweep, h, count, right, left);
  else
    appendArc(out, centre, left ? perp : -d, normal, sweep, h, count, left, right);
}

struct OutlineInput
{
  double ws = 0.0;
  double we = 0.0;
  bool trueWidth = false;
  bool ownWidths = true;      // the stroke's widths, not the element's
  OdUInt32 strokeFlags = 0;
  OdUInt32 sides = 3;
  CapStyle cap;
  bool closed = false;
  double scale = 1.0;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
};

// The outline of a centre line (points with distance parameters): the right
// side, the end cap, the left side backwards, the start cap.
void buildOutline(const OdGePoint3d* points, const double* params, unsigned count, const OutlineInput& in,
                  std::vector<OdGePoint3d>& out)
{
  out.clear();
  std::vector<OdGePoint3d> p;
  std::vector<double> t;
  p.reserve(count);
  t.reserve(count);
  for (unsigned i = 0; i < count; ++i)
  {
    if (!p.empty() && p.back().isEqualTo(points[i]))
      continue;
    p.push_back(points[i]);
    t.push_back(params[i]);
  }
  const std::size_t n = p.size();
  if (n < 2)
    return;

  double hs = in.ws / 2.0;
  double he = in.we / 2.0;
  if (!in.trueWidth)
  {
    hs *= in.scale;
    he *= in.scale;
  }
  if (in.ownWidths)
  {
    if (hs > he && (in.strokeFlags & OdGiDgLinetypeStroke::kNarrowsToEnd) == 0)
      he = hs;
    if (hs < he && (in.strokeFlags & OdGiDgLinetypeStroke::kWidensToEnd) == 0)
      he = hs;
  }
  const bool left = (in.sides & 1u) != 0;
  const bool right = (in.sides & 2u) != 0;
  const OdGeVector3d& normal = in.normal;

  double t0 = t.front();
  double tn = t.back();
  if (in.cap.mode == 2)
  {
    if (hs != 0.0)
      t0 -= hs;
    if (he != 0.0)
      tn += he;
  }
  const double span = tn - t0;

  std::vector<OdGeVector3d> perp(n - 1);
  for (std::size_t j = 0; j + 1 < n; ++j)
    perp[j] = offsetPerpendicular(p[j], p[j + 1], normal);
  // A closed outline: the segment before the start and the one after the
  // end come round from the other end.
  OdGeVector3d beforeStart, afterEnd;
  if (in.closed)
  {
    const bool ringClosed = p.back().isEqualTo(p.front());
    beforeStart = ringClosed ? perp.back() : offsetPerpendicular(p.back(), p.front(), normal);
    afterEnd = ringClosed ? perp.front() : beforeStart;
  }

  std::vector<OdGeVector3d> dir(n);
  std::vector<double> half(n);
  dir[0] = in.closed ? mitre(beforeStart, perp.front(), normal) : perp.front();
  dir[n - 1] = in.closed ? mitre(perp.back(), afterEnd, normal) : perp.back();
  half[0] = std::fabs(hs) > kWidthTol ? hs : 0.0;
  half[n - 1] = std::fabs(he) > kWidthTol ? he : 0.0;
  for (std::size_t i = 1; i + 1 < n; ++i)
  {
    dir[i] = p[i].isEqualTo(p[i - 1]) ? OdGeVector3d() : mitre(perp[i - 1], perp[i], normal);
    half[i] = span != 0.0 ? hs + (he - hs) * (t[i] - t0) / span : hs;
  }

  out.reserve(3 * n + 2 * kMaxCapPoints);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(right ? p[i] - dir[i] * half[i] : p[i]);
  const bool endCap = std::fabs(he) > kWidthTol;
  if (endCap)
    appendCap(out, true, p[n - 1], he, unit(p[n - 1] - p[n - 2]), perp.back(), in.sides, in.cap, normal);
  for (std::size_t k = endCap ? n : n - 1; k-- > 0;)
    out.push_back(left ? p[k] + dir[k] * half[k] : p[k]);
  if (std::fabs(hs) > kWidthTol)
    appendCap(out, false, p[0], hs, unit(p[1] - p[0]), perp.front(), in.sides, in.cap, normal);
}

// Plane coordinates of the outline for the crossing test.
struct Flat
{
  double u, v;
};

double orient(const Flat& a, const Flat& b, const Flat& c)
{
  return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
}

bool edgesCross(const Flat& a, const Flat& b, const Flat& c, const Flat& d, double eps)
{
  const double d1 = orient(a, b, c), d2 = orient(a, b, d);
  const double d3 = orient(c, d, a), d4 = orient(c, d, b);
  return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

// Whether two edges of the closed outline that do not share a vertex cross.
bool outlineCrossesItself(const std::vector<OdGePoint3d>& outline, const OdGeVector3d& normal)
{
  const std::size_t m = outline.size();
  if (m < 4)
    return false;
  OdGeVector3d n = unit(normal);
  if (n.isZeroLength())
    n = OdGeVector3d::kZAxis;
  const OdGeVector3d u = unit(n.perpVector());
  const OdGeVector3d v = n.crossProduct(u);
  std::vector<Flat> flat(m);
  double size = 0.0;
  for (std::size_t i = 0; i < m; ++i)
  {
    const OdGeVector3d d = outline[i] - outline[0];
    flat[i] = Flat{d.dotProduct(u), d.dotProduct(v)};
    size = std::max(size, std::max(std::fabs(flat[i].u), std::fabs(flat[i].v)));
  }
  const double eps = kTiny * std::max(1.0, size * size);
  for (std::size_t j = 0; j < m; ++j)
    for (std::size_t k = j + 2; k < m; ++k)
    {
      if (j == 0 && k == m - 1)
        continue;
      if (edgesCross(flat[j], flat[(j + 1) % m], flat[k], flat[(k + 1) % m], eps))
        return true;
    }
  return false;
}

// The faces of a long outline (first half one side, second half the other
// backwards) as quadrilaterals across it, and a closing triangle for an odd
// count; only the outline's own edges are visible.
void stripFaces(OdInt32 n, std::vector<OdInt32>& faces, std::vector<OdUInt8>& visibility)
{
  faces.clear();
  visibility.clear();
  const OdInt32 half = n / 2;
  for (OdInt32 i = 0; i + 2 <= half; ++i)
  {
    faces.insert(faces.end(), {4, i, i + 1, n - i - 2, n - i - 1});
    visibility.push_back(1);
    visibility.push_back(n - i - 2 == i + 2 ? 1 : 0);
    visibility.push_back(1);
    visibility.push_back(i == 0 ? 1 : 0);
  }
  if (n % 2 == 1)
  {
    faces.insert(faces.end(), {3, half - 1, half, half + 1});
    visibility.insert(visibility.end(), {1, 1, 0});
  }
}

// What of a straight dash lies inside the half spaces kept at its clamps.
bool cutLine(OdGePoint3d& a, OdGePoint3d& b, const OdGePoint3d& planePoint, const OdGeVector3d& keepSide)
{
  const double da = (a - planePoint).dotProduct(keepSide);
  const double db = (b - planePoint).dotProduct(keepSide);
  if (da < -kTiny && db < -kTiny)
    return false;
  if (da < -kTiny)
    a = a + (b - a) * (da / (da - db));
  else if (db < -kTiny)
    b = a + (b - a) * (da / (da - db));
  return true;
}
} // namespace

OdGiSubEntityTraits* OdGiDgLinetyperImpl::fillTraits() const
{
  return m_pDrawContext ? &m_pDrawContext->subEntityTraits() : nullptr;
}

void OdGiDgLinetyperImpl::dotAt(double param)
{
  if (!m_pCurve || !std::isfinite(param))
    return;
  // A dot is drawn as the kit draws one: a polyline of two equal points.
  const OdGePoint3d p = m_pCurve->evalPoint(param);
  const OdGePoint3d dot[2] = {p, p};
  destGeometry().polylineProc(2, dot, &m_normal, m_pExtrusion, -1);
}

void OdGiDgLinetyperImpl::zeroLengthStroke(const OdGiDgLinetypeStroke& stroke, double param)
{
  (void)stroke;
  if (!m_pCurve || !std::isfinite(param))
    return;
  const OdGeCurve3d& curve = *m_pCurve;
  if (m_pDgApplier->hasFlag(OdGiDgLinetypeApplierImpl::kVertexMarkers))
    m_pDgApplier->setSegmentMarker(DgSegmentSplitter::segmentAt(curve, param));
  const OdGiDgLinetypeModifierState& state = m_modifiers;
  const bool modifiers = (state.flags & OdGiDgLinetypeModifierState::kModifiersApply) != 0;
  if (!modifiers || (state.widthMode != OdGiDgLinetypeModifiers::kLsWidthConstant &&
                     state.widthMode != OdGiDgLinetypeModifiers::kLsWidthTapered))
  {
    dotAt(param);
    return;
  }
  double w = 0.0;
  if (state.widthMode == OdGiDgLinetypeModifiers::kLsWidthConstant)
  {
    w = state.effectiveStartWidth();
    if (std::fabs(w) <= kTiny)
    {
      dotAt(param);
      return;
    }
  }
  else
  {
    const double ws = state.effectiveStartWidth();
    const double we = state.effectiveEndWidth();
    const double total = state.totalLength;
    if ((std::fabs(ws) <= kTiny && std::fabs(we) <= kTiny) || total == 0.0 || !std::isfinite(total))
    {
      dotAt(param);
      return;
    }
    w = ws + (we - ws) * lengthFromStart(curve, param) / total;
  }
  if (!state.modifiers.getTrueWidthFlag())
    w *= m_linetypeScale;
  OdGeVector3dArray derivs;
  const OdGePoint3d at = curve.evalPoint(param, 1, derivs);
  OdGeVector3d along;
  if (!derivs.isEmpty() && !derivs[0].isZeroLength())
    along = unit(derivs[0]) * (w / 2.0);
  const OdGePoint3d line[2] = {at - along, at + along};
  destGeometry().polylineProc(2, line, &m_normal, m_pExtrusion, -1);
}

void OdGiDgLinetyperImpl::strokeSegment(const OdGiDgLinetypeStroke& stroke, const std::optional<double>& endClamp,
                                        const std::optional<double>& startClamp, double startParam, double endParam)
{
  const OdGeCurve3d* pCurve = m_pCurve;
  if (!pCurve || !std::isfinite(startParam) || !std::isfinite(endParam))
    return;
  // A curve that only stands for another (an offset by nothing) is stroked
  // as that curve.
  while (pCurve->type() == OdGe::kOffsetCurve3d &&
         std::fabs(static_cast<const OdGeOffsetCurve3d*>(pCurve)->offsetDistance()) <= kTiny)
    pCurve = &static_cast<const OdGeOffsetCurve3d*>(pCurve)->curve();
  const OdGeCurve3d& curve = *pCurve;

  std::optional<double> endAt = endClamp;
  std::optional<double> startAt = startClamp;
  if (endAt && !std::isfinite(*endAt))
    endAt.reset();
  if (startAt && !std::isfinite(*startAt))
    startAt.reset();

  if (endAt)
  {
    // What lies behind the clamp is measured by the length per parameter
    // of what lies before it: it may run past the end of the curve.
    const double from = startAt ? std::max(*startAt, startParam) : startParam;
    const double before = lengthBetween(curve, from, *endAt);
    if (before < kTiny)
      return;
    const double span = *endAt - from;
    const double behind = span > 0.0 ? (endParam - *endAt) * before / span : 0.0;
    if (behind < kTiny)
    {
      if (behind >= 0.0)
        endParam = *endAt;
      endAt.reset();
    }
  }
  if (startAt)
  {
    if (endParam < *startAt)
      return;
    const double to = endAt ? std::min(*endAt, endParam) : endParam;
    const double after = lengthBetween(curve, *startAt, to);
    const double span = to - *startAt;
    const double ahead = span > 0.0 ? (*startAt - startParam) * after / span : 0.0;
    if (ahead < kTiny)
    {
      if (ahead >= 0.0)
        startParam = *startAt;
      startAt.reset();
    }
  }
  const double drawnStart = startAt ? std::max(startParam, *startAt) : startParam;
  const double drawnEnd = endAt ? std::min(endParam, *endAt) : endParam;
  drawStroke(curve, stroke, endAt, startAt, startParam, endParam, drawnStart, drawnEnd);
}

void OdGiDgLinetyperImpl::drawStroke(const OdGeCurve3d& curve, const OdGiDgLinetypeStroke& stroke,
                                     const std::optional<double>& endClamp, const std::optional<double>& startClamp,
                                     double startParam, double endParam, double drawnStart, double drawnEnd)
{
  const bool ray = isRay(stroke);
  if (!(drawnEnd > drawnStart))
    return;
  const double drawnLength = ray ? curve.evalPoint(drawnStart).distanceTo(curve.evalPoint(drawnEnd))
                                 : lengthBetween(curve, drawnStart, drawnEnd);
  if (!(drawnLength >= kTiny))
    return;

  // Vertex markers: the segment the dash starts on, and a splitter when it
  // runs on into later segments.
  DgSegmentSplitter splitter;
  if (m_pDgApplier->hasFlag(OdGiDgLinetypeApplierImpl::kVertexMarkers))
  {
    const OdInt32 first = DgSegmentSplitter::segmentAt(curve, drawnStart);
    m_pDgApplier->setSegmentMarker(first);
    if (!ray)
    {
      const OdInt32 last = DgSegmentSplitter::segmentAt(curve, drawnEnd, true);
      if (last != first)
      {
        splitter.enabled = true;
        splitter.firstSegment = first;
        splitter.lastSegment = last;
        splitter.startParam = drawnStart;
        splitter.endParam = drawnEnd;
        splitter.path = &curve;
        splitter.applier = m_pDgApplier.get();
      }
    }
  }
  OdGiConveyorGeometry& dest = destGeometry();
  OdGiSubEntityTraits* traits = fillTraits();
  const bool hasTraits = m_pTraitsContext != nullptr;

  const StrokeWidths widths = widthsOf(stroke, m_modifiers, curve, startParam, endParam);
  // Length per parameter of the drawn range: what the parts behind the
  // clamps are measured by.
  const double perParam = drawnLength / (drawnEnd - drawnStart);
  OdGePoint3d endClampPoint, startClampPoint;
  const OdGeVector3d endTangent = endClamp ? tangentAt(curve, *endClamp, &endClampPoint) : OdGeVector3d();
  const OdGeVector3d startTangent = startClamp ? tangentAt(curve, *startClamp, &startClampPoint) : OdGeVector3d();
  const double endCutOff = endClamp ? (endParam - *endClamp) * perParam : 0.0;
  const double startCutOff = startClamp ? (*startClamp - startParam) * perParam : 0.0;

  // The centre line.
  OdGePoint3dArray& points = m_samplePoints;
  OdGeDoubleArray& params = m_sampleParams;
  points.clear();
  params.clear();
  if (ray)
  {
    OdGePoint3d a = startClamp ? startClampPoint - startTangent * startCutOff : curve.evalPoint(startParam);
    OdGePoint3d b = endClamp ? endClampPoint + endTangent * endCutOff : curve.evalPoint(endParam);
    if (!widths.wide)
    {
      // Only what lies between the clamps is drawn.
      if (endClamp && !cutLine(a, b, endClampPoint, -endTangent))
        return;
      if (startClamp && !cutLine(a, b, startClampPoint, startTangent))
        return;
    }
    points.append(a);
    points.append(b);
    params.append(0.0);
    params.append(a.distanceTo(b));
  }
  else
  {
    double deviation = this->deviation();
    if (!(deviation > 0.0) || !std::isfinite(deviation))
      deviation = 0.5;
    curve.getSamplePoints(drawnStart, drawnEnd, deviation, points, params);
    if (points.size() != params.size())
      return;
  }

  if (!widths.wide)
  {
    if (points.size() < 2)
      return;
    FillTypeScope fill(traits, hasTraits && !m_pExtrusion, kOdGiFillNever);
    splitter.emitPolyline(dest, OdInt32(points.size()), points.getPtr(), &m_normal, m_pExtrusion);
    return;
  }

  // Distances along the centre line for the width interpolation.
  if (!ray && points.size() >= 2)
  {
    double* t = params.asArrayPtr();
    const unsigned n = params.size();
    if (curve.type() == OdGe::kPolyline3d)
    {
      // Polyline parameters count vertices: the chords give the distances.
      double run = 0.0;
      t[0] = 0.0;
      for (unsigned i = 1; i < n; ++i)
      {
        run += points[i - 1].distanceTo(points[i]);
        t[i] = run;
      }
    }
    else
    {
      double chords = 0.0;
      for (unsigned i = 1; i < n; ++i)
        chords += points[i - 1].distanceTo(points[i]);
      const double p0 = t[0];
      const double range = t[n - 1] - p0;
      if (range != 0.0 && std::fabs(chords - range) > kTiny)
        for (unsigned i = 0; i < n; ++i)
          t[i] = (t[i] - p0) * chords / range;
    }
  }
  // Clamped ends: the dash laid out as if whole, cut at the clamps below.
  // (A ray's ends were put there when its line was made.)
  if (endClamp && !ray)
  {
    const double last = params[params.size() - 1];
    points.append(endClampPoint + endTangent * endCutOff);
    params.append(last + endCutOff);
  }
  if (startClamp && !ray)
  {
    const double first = params[0];
    points.insertAt(0, startClampPoint - startTangent * startCutOff);
    params.insertAt(0, first - startCutOff);
  }

  OutlineInput in;
  in.ws = widths.start;
  in.we = widths.end;
  in.trueWidth = widths.trueWidth;
  in.ownWidths = !widths.fromModifiers;
  in.strokeFlags = stroke.flags;
  in.sides = sidesOf(stroke, widths);
  in.cap.mode = stroke.capCode;
  in.cap.deviation = deviation();
  in.scale = m_linetypeScale;
  in.normal = m_normal;
  if (!ray && !startClamp && !endClamp && curve.isClosed())
  {
    const OdGeInterval interval = curve.interval();
    in.closed = std::fabs(drawnStart - interval.lowerBound()) <= kTiny &&
                std::fabs(drawnEnd - interval.upperBound()) <= kTiny;
  }
  // The split band must hold the whole outline, square cap corners too.
  splitter.outputHalfWidth = std::max(std::fabs(widths.start), std::fabs(widths.end)) / 2.0 *
                             (widths.trueWidth ? 1.0 : std::fabs(m_linetypeScale)) *
                             (stroke.capCode == 2 ? std::sqrt(2.0) : 1.0);
  std::vector<OdGePoint3d> outline;
  buildOutline(points.getPtr(), params.getPtr(), points.size(), in, outline);

  // Cut at the clamps: the clamp shows no cap.
  if (endClamp || startClamp)
  {
    OdGePoint3dArray cut;
    if (endClamp)
    {
      odGiCutPolygonByPlane(OdInt32(outline.size()), outline.data(), endClampPoint, -endTangent, cut);
      outline.assign(cut.begin(), cut.end());
    }
    if (startClamp)
    {
      odGiCutPolygonByPlane(OdInt32(outline.size()), outline.data(), startClampPoint, startTangent, cut);
      outline.assign(cut.begin(), cut.end());
    }
  }
  const std::size_t n = outline.size();
  if (n <= 1)
    return;

  if (stroke.capCode == 1)
  {
    // Open: the two sides as lines, not filled.
    FillTypeScope fill(traits, hasTraits && !m_pExtrusion, kOdGiFillNever);
    if (n % 2 == 0)
    {
      const OdInt32 halfCount = OdInt32(n / 2);
      splitter.emitPolyline(dest, halfCount, outline.data(), &m_normal, m_pExtrusion);
      splitter.emitPolyline(dest, halfCount, outline.data() + halfCount, &m_normal, m_pExtrusion);
    }
    else
      splitter.emitPolyline(dest, OdInt32(n), outline.data(), &m_normal, m_pExtrusion);
    return;
  }

  FillTypeScope fill(traits, hasTraits, kOdGiFillAlways);
  bool crosses = false;
  if (!hasTraits)
    crosses = n > 4;
  else if (n > 4 || (n == 4 && !outline.front().isEqualTo(outline.back())))
    crosses = outlineCrossesItself(outline, m_normal);

  if (crosses && n > kMaxCleanedOutline)
  {
    std::vector<OdInt32> faces;
    std::vector<OdUInt8> visibility;
    stripFaces(OdInt32(n), faces, visibility);
    OdGiEdgeData edges;
    edges.setVisibility(visibility.data());
    if (splitter.enabled)
      splitter.emitSplitShell(dest, OdInt32(n), outline.data(), OdInt32(faces.size()), faces.data(), &edges);
    else
      dest.shellProc(OdInt32(n), outline.data(), OdInt32(faces.size()), faces.data(), &edges, nullptr, nullptr);
    return;
  }
  if (crosses)
  {
    OdGePoint3dArrayArray loops;
    if (odGiCleanPlanarPolygon(OdInt32(n), outline.data(), m_normal, loops))
    {
      for (const OdGePoint3dArray& loop : loops)
        splitter.emitPolygon(dest, OdInt32(loop.size()), loop.getPtr(), &m_normal, m_pExtrusion);
      return;
    }
  }
  splitter.emitPolygon(dest, OdInt32(n), outline.data(), &m_normal, m_pExtrusion);
}
