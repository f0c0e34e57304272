// Point symbols placed along the strokes of a line style: where a symbol
// stands on its stroke (start, end or centre, or the element's origin, end
// and vertices), how it is turned and scaled there, and how it is cut where
// its stroke runs past the drawn range. The recorded symbol is replayed
// through the node's symbol conveyor: straight into the transform node, or
// through the clipper first.
#include "linestyles/DgLinetyper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "linestyles/DgLineStyleOffsets.h"
#include "linestyles/DgSymbolRecording.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeOffsetCurve3d.h"
#include "OdGePolyline3d.h"
#include "OdGeScale3d.h"

namespace
{
constexpr double kTol = 1e-10;

// Symbol flags of a stroke.
enum SymbolFlags : OdUInt32
{
  kAtOrigin = 0x1,
  kAtEnd = 0x2,
  kAtVertex = 0x4,
  kUpright = 0x8,
  kAbsoluteRotation = 0x10,
  kUnscaled = 0x20,
  kNeverClip = 0x40,
  kOwnColour = 0x200,
  kOwnWeight = 0x400
};

// Where on its stroke a symbol stands.
enum SymbolPosition : OdUInt32
{
  kOnStrokeStart = 1,
  kOnStrokeEnd = 2,
  kOnStrokeCentre = 3
};

constexpr OdUInt32 kRayStroke = OdGiDgLinetypeStroke::kStrokeBit1;
constexpr OdUInt32 kStretchableStroke = OdGiDgLinetypeStroke::kStrokeBit2;

// The divisor of the scale a symbol is drawn at. A size of 0 (or one that
// is no number) would blow the symbol up without bound: it divides by
// nothing instead.
double symbolSize(const OdGiDgLinetypeStroke& stroke)
{
  const double size = stroke.symbolScale;
  return std::isfinite(size) && std::fabs(size) > kTol ? size : 1.0;
}

OdGeVector3d tangentAt(const OdGeCurve3d& curve, double param)
{
  OdGeVector3dArray derivs;
  curve.evalPoint(param, 1, derivs);
  return derivs.size() > 0 ? derivs[0] : OdGeVector3d();
}

// The path whose vertices a curve has: an offset by nothing stands for the
// curve it wraps, as the applier counts its vertices.
const OdGeCurve3d& vertexPath(const OdGeCurve3d& curve)
{
  const OdGeCurve3d* path = &curve;
  while (path->type() == OdGe::kOffsetCurve3d)
  {
    const OdGeOffsetCurve3d& offset = static_cast<const OdGeOffsetCurve3d&>(*path);
    if (std::fabs(offset.offsetDistance()) > kTol)
      break;
    path = &offset.curve();
  }
  return *path;
}

OdGeVector3d unitOrZero(const OdGeVector3d& v)
{
  const double length = v.length();
  return std::isfinite(length) && length > kTol ? v / length : OdGeVector3d();
}

// The bisector of a composite path at the vertex where one of its curves
// starts: the unit tangents at the end of the curve before and at the start
// of the curve after, summed (either alone when the other has no length).
// False when the parameter is no joint between two curves, or neither
// tangent has a length.
bool compositeVertexDirection(const OdGeCompositeCurve3d& curve, double param, OdGeVector3d& direction)
{
  OdGeCurve3dPtrArray members;
  curve.getCurveList(members);
  const int count = int(members.size());
  double local = 0.0;
  const int at = curve.globalToLocalParam(param, local);
  if (at < 0 || at >= count || !members[at])
    return false;
  OdGeInterval own;
  members[at]->getInterval(own);
  // A joint is the start of the later curve, or the end of the earlier.
  int after = -1;
  if (at > 0 && std::fabs(local - own.lowerBound()) <= kTol)
    after = at;
  else if (at + 1 < count && std::fabs(local - own.upperBound()) <= kTol)
    after = at + 1;
  if (after < 1 || !members[after - 1] || !members[after])
    return false;
  const OdGeCurve3d& before = *members[after - 1];
  const OdGeCurve3d& next = *members[after];
  const OdGeVector3d in = unitOrZero(tangentAt(before, before.interval().upperBound()));
  const OdGeVector3d out = unitOrZero(tangentAt(next, next.interval().lowerBound()));
  OdGeVector3d sum = in + out;
  if (in.isZeroLength() && out.isZeroLength())
    return false;
  // A path that turns straight back keeps the incoming direction.
  sum = unitOrZero(sum);
  direction = sum.isZeroLength() ? (in.isZeroLength() ? out : in) : sum;
  return true;
}

bool isFiniteMatrix(const OdGeMatrix3d& m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.entry[r][c]))
        return false;
  return true;
}
} // namespace

// Where a symbol stands on its stroke and what bounds its stroke.
struct OdGiDgLinetyperImpl::SymbolSpan
{
  OdGePoint3d start;            // A: the stroke's start, extrapolated before a cutting start clamp
  OdGePoint3d end;              // B: its end, extrapolated past a cutting end clamp
  double chord = 0.0;           // |B - A|
  OdGePoint3d anchor;
  OdGeVector3d direction;       // unit
  bool hasStartClamp = false;
  bool startClamped = false;    // the start clamp cuts the stroke
  OdGePoint3d startClampPoint;
  bool hasEndClamp = false;
  bool endClamped = false;      // the end clamp cuts the stroke
  OdGePoint3d endClampPoint;
};

OdGeVector3d OdGiDgLinetyperImpl::symbolNormal() const
{
  const OdGeVector3d n = unitOrZero(m_normal);
  return n.isZeroLength() ? OdGeVector3d::kZAxis : n;
}

void OdGiDgLinetyperImpl::symbol(const OdGiDgLinetypeStroke& stroke, bool stretched,
                                 const std::optional<double>& endClamp, const std::optional<double>& startClamp,
                                 double startParam, double endParam)
{
  if (!stroke.hasSymbol())
    return;
  // A symbol the style names has its slot in the entry, recorded or not.
  OdGiDrawablePtr& slot = OdGiDgLinetypeCache::symbolSlot(m_pCurrentEntry->symbols, m_pCurrentEntry->symbols.end(),
                                                          reinterpret_cast<OdDbStub*>(stroke.symbol.stub()));
  // Held for the placement: a replay may let the entry go meanwhile.
  const OdGiDgSymDrawablePtr recorded = OdGiDgSymDrawable::cast(slot.get());
  if (recorded.isNull() || !m_pCurve || !m_pDrawContext)
    return;

  SymbolSpan span;
  if (!placeSymbolOnStroke(stroke, endClamp, startClamp, startParam, endParam, span))
    return;
  const OdGeMatrix3d xform = symbolTransform(stroke, stretched, span);
  if (!isFiniteMatrix(xform))
    return;
  replayPlacedSymbol(*recorded, stroke, xform, span);
}

bool OdGiDgLinetyperImpl::placeSymbolOnStroke(const OdGiDgLinetypeStroke& stroke,
                                              const std::optional<double>& endClamp,
                                              const std::optional<double>& startClamp, double startParam,
                                              double endParam, SymbolSpan& span)
{
  if (!std::isfinite(startParam) || !std::isfinite(endParam))
    return false;
  const OdGeCurve3d& curve = *m_pCurve;
  const bool hasStartClamp = startClamp && std::isfinite(*startClamp);
  const bool hasEndClamp = endClamp && std::isfinite(*endClamp);
  const bool startClamped = hasStartClamp && *startClamp > startParam + kTol;
  const bool endClamped = hasEndClamp && endParam > *endClamp + kTol;

  // The selection marker of the source segment under the middle of what is
  // drawn.
  if (m_pDgApplier->hasFlag(OdGiDgLinetypeApplierImpl::kVertexMarkers))
  {
    const double from = startClamped ? *startClamp : startParam;
    const double to = endClamped ? *endClamp : endParam;
    markSymbolSegment(0.5 * (from + to));
  }

  // A symbol at the element's origin, end or a vertex comes with one
  // parameter; a stroke's symbol with the stroke's two.
  const bool vertexType = std::fabs(endParam - startParam) <= kTol;
  if (vertexType)
  {
    OdGeVector3dArray derivs;
    span.start = curve.evalPoint(startParam, 1, derivs);
    span.end = span.start + (derivs.size() > 0 ? derivs[0] : OdGeVector3d());
  }
  else
  {
    span.start = curve.evalPoint(startClamped ? *startClamp : startParam);
    if (!endClamped)
      span.end = curve.evalPoint(endParam);
  }
  if (hasEndClamp)
  {
    span.hasEndClamp = true;
    span.endClamped = endClamped;
    span.endClampPoint = curve.evalPoint(*endClamp);
    if (endClamped && !vertexType)
    {
      // The stroke goes on past the clamp as far, in proportion, as it
      // would have along the curve.
      const double t0 = hasStartClamp ? *startClamp : startParam;
      const double drawn = *endClamp - t0;
      const double cutOff = std::fabs(drawn) > kTol
                              ? (span.endClampPoint - span.start).length() * (endParam - *endClamp) / drawn
                              : 0.0;
      span.end = span.endClampPoint + vectorOfLength(tangentAt(curve, *endClamp), cutOff);
    }
  }
  if (hasStartClamp)
  {
    span.hasStartClamp = true;
    span.startClamped = startClamped;
    span.startClampPoint = curve.evalPoint(*startClamp);
    if (startClamped && !vertexType)
    {
      const double drawn = endParam - *startClamp;
      const double cutOff = std::fabs(drawn) > kTol
                              ? (span.end - span.startClampPoint).length() * (*startClamp - startParam) / drawn
                              : 0.0;
      span.start = span.startClampPoint - vectorOfLength(tangentAt(curve, *startClamp), cutOff);
    }
  }

  const OdGeVector3d chord = span.end - span.start;
  span.chord = chord.length();
  span.direction = unitOrZero(chord);

  if (vertexType)
  {
    const OdUInt32 flags = stroke.symbolFlags;
    OdGeInterval range;
    curve.getInterval(range);
    const bool atOrigin = range.isBoundedBelow() && std::fabs(startParam - range.lowerBound()) <= kTol;
    const bool atEnd = range.isBoundedAbove() && std::fabs(startParam - range.upperBound()) <= kTol;
    // One stroke may ask for several: the parameter tells which this is.
    OdUInt32 kind = 0;
    if ((flags & kAtOrigin) && atOrigin)
      kind = kAtOrigin;
    else if ((flags & kAtEnd) && atEnd)
      kind = kAtEnd;
    else if ((flags & kAtVertex) && !atOrigin && !atEnd)
      kind = kAtVertex;
    else if (flags & kAtOrigin)
      kind = kAtOrigin;
    else if (flags & kAtEnd)
      kind = kAtEnd;
    else if (flags & kAtVertex)
      kind = kAtVertex;
    else
      return false;

    span.anchor = span.start;
    if (kind == kAtEnd)
      span.anchor = span.start - span.direction * (m_linetypeScale / symbolSize(stroke));
    else if (kind == kAtVertex)
    {
      OdGeVector3d bisector;
      bool found = false;
      const OdGeCurve3d& path = vertexPath(curve);
      if (const OdGePolyline3d* polyline = dynamic_cast<const OdGePolyline3d*>(&path))
        found = directionAtVertex(*polyline, span.start, startParam, bisector);
      else if (const OdGeCompositeCurve3d* composite = dynamic_cast<const OdGeCompositeCurve3d*>(&path))
        found = compositeVertexDirection(*composite, startParam, bisector);
      if (found)
        span.direction = bisector;
    }
    if (span.direction.isZeroLength())
      span.direction = symbolNormal().perpVector();
    return true;
  }

  switch (stroke.symbolPlacement)
  {
  case kOnStrokeEnd:
    span.anchor = span.end;
    break;
  case kOnStrokeCentre:
    if ((stroke.flags & kRayStroke) != 0 || startClamped)
      span.anchor = span.start + chord * 0.5;
    else
    {
      const double middle = 0.5 * (startParam + endParam);
      if ((hasStartClamp && middle < *startClamp - kTol) || (hasEndClamp && middle > *endClamp + kTol))
        return false;
      span.anchor = curve.evalPoint(middle);
      const OdGeVector3d along = unitOrZero(tangentAt(curve, middle));
      if (!along.isZeroLength())
        span.direction = along;
    }
    break;
  case kOnStrokeStart:
    span.anchor = span.start;
    break;
  default:
    return false;
  }
  if (span.direction.isZeroLength())
    span.direction = symbolNormal().perpVector();

  // A symbol whose anchor lies outside the drawn range belongs to what is
  // not drawn of the stroke.
  if (span.hasStartClamp && (span.anchor - span.startClampPoint).dotProduct(span.direction) < -kTol)
    return false;
  if (span.hasEndClamp && (span.anchor - span.endClampPoint).dotProduct(span.direction) > kTol)
    return false;
  return true;
}

OdGeMatrix3d OdGiDgLinetyperImpl::symbolTransform(const OdGiDgLinetypeStroke& stroke, bool stretched,
                                                  const SymbolSpan& span) const
{
  const OdUInt32 flags = stroke.symbolFlags;
  const OdGeVector3d normal = symbolNormal();
  const double s = m_linetypeScale;

  // Orientation: along the stroke, or the plane's own axis.
  OdGeVector3d xAxis = (flags & kAbsoluteRotation) ? normal.perpVector() : span.direction;
  if (flags & kUpright)
  {
    // Never upside down: the first world axis the x axis is not square to
    // decides which way is up.
    const OdGeVector3d worldAxes[3] = {OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis};
    for (const OdGeVector3d& axis : worldAxes)
    {
      const double along = xAxis.dotProduct(axis);
      if (along < -kTol)
      {
        xAxis = -xAxis;
        break;
      }
      if (along > kTol)
        break;
    }
  }
  OdGeVector3d yAxis = normal.crossProduct(xAxis);
  if (yAxis.isZeroLength())
  {
    xAxis = normal.perpVector();
    yAxis = normal.crossProduct(xAxis);
  }
  yAxis.normalize();

  OdGeMatrix3d xform = OdGeMatrix3d::translation(span.anchor - OdGePoint3d::kOrigin);
  OdGeMatrix3d orientation;
  orientation.setCoordSystem(OdGePoint3d::kOrigin, xAxis, yAxis, normal);
  xform.postMultBy(orientation);
  xform.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(stroke.symbolOffsetX * s, stroke.symbolOffsetY * s, 0.0)));
  if (std::fabs(stroke.symbolRotation) > kTol && std::isfinite(stroke.symbolRotation))
    xform.postMultBy(OdGeMatrix3d::rotation(stroke.symbolRotation, OdGeVector3d::kZAxis));

  // Scale: a symbol grows along its stroke with the stroke's stretch,
  // unless it is not to be scaled with the stroke.
  const double size = symbolSize(stroke);
  double divisor = size;
  if ((flags & kUnscaled) == 0)
  {
    if (stretched)
    {
      const double nominal = s * stroke.length;
      if (std::fabs(nominal) > kTol && span.chord > kTol)
        divisor = size * nominal / span.chord;
    }
    else if ((stroke.flags & kStretchableStroke) != 0 &&
             (m_modifiers.flags & OdGiDgLinetypeModifierState::kModifiersApply) != 0)
    {
      const OdGiDgLinetypeModifiers& m = m_modifiers.modifiers;
      const bool dash = (stroke.flags & (OdGiDgLinetypeStroke::kDash | OdGiDgLinetypeStroke::kPointDash)) != 0;
      double factor = 0.0;
      if (dash && m.getDashScaleFlag())
        factor = m.getDashScale();
      else if (!dash && m.getGapScaleFlag())
        factor = m.getGapScale();
      if (std::isfinite(factor) && factor > kTol)
        divisor = size / factor;
    }
  }
  xform.postMultBy(OdGeMatrix3d::scaling(OdGeScale3d(s / divisor, s / size, s / size)));
  return xform;
}

void OdGiDgLinetyperImpl::replayPlacedSymbol(const OdGiDgSymDrawable& symbol, const OdGiDgLinetypeStroke& stroke,
                                             const OdGeMatrix3d& xform, SymbolSpan& span)
{
  const OdGeVector3d& direction = span.direction;
  OdGeExtents3d own;
  const bool measured = symbol.getGeomExtents(own) == eOk;

  if ((span.hasStartClamp || span.hasEndClamp) && measured)
  {
    // How far the placed symbol reaches along its stroke, either side of
    // its centre: a clamp it does not reach is let go, one it lies wholly
    // beyond leaves nothing to draw.
    const OdGePoint3d& lo = own.minPoint();
    const OdGePoint3d& hi = own.maxPoint();
    double nearest = std::numeric_limits<double>::max();
    double farthest = -std::numeric_limits<double>::max();
    for (int corner = 0; corner < 8; ++corner)
    {
      const OdGePoint3d p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
      const double along = (xform * p - span.anchor).dotProduct(direction);
      nearest = std::min(nearest, along);
      farthest = std::max(farthest, along);
    }
    const OdGePoint3d centre = span.anchor + direction * (0.5 * (nearest + farthest));
    const double halfWidth = 0.5 * (farthest - nearest);
    if (span.hasStartClamp)
    {
      const double past = (centre - span.startClampPoint).dotProduct(direction);
      if (past - halfWidth > 0.0)
        span.hasStartClamp = false;
      else if (past + halfWidth < 0.0)
        return;
    }
    if (span.hasEndClamp)
    {
      const double before = (span.endClampPoint - centre).dotProduct(direction);
      if (before - halfWidth > 0.0)
        span.hasEndClamp = false;
      else if (before + halfWidth < 0.0)
        return;
    }
  }

  m_pSymbolXform->output().setDestGeometry(destGeometry());
  m_pSymbolXform->setTransform(xform);
  const bool ownColour = (stroke.symbolFlags & kOwnColour) != 0;
  const bool ownWeight = (stroke.symbolFlags & kOwnWeight) != 0;

  if ((!span.hasStartClamp && !span.hasEndClamp) || (stroke.symbolFlags & kNeverClip) != 0)
  {
    OdGiDgSymReader::replaySymbol(symbol, &m_directSymbolEntry.geometry(), m_pDrawContext, ownColour, ownWeight);
    return;
  }

  // The clip rectangle, in the symbol's own coordinates: across the stroke
  // where a clamp cuts the stroke, and elsewhere far enough beyond the
  // stroke's end and to either side to keep all of the symbol there. A
  // stroke that merely ends at the end of the drawn range keeps its symbol
  // whole there: what stands at the element's end is not cut by it. A
  // symbol whose extents are unknown is cut where its stroke is cut and
  // nowhere else.
  double reach = 0.0;
  if (measured)
    reach = (own.maxPoint() - own.minPoint()).length() * xform.scale();
  if (!std::isfinite(reach) || reach <= kTol)
    reach = 1e6 * std::max({1.0, xform.scale(), span.chord});
  const OdGeVector3d across = unitOrZero(symbolNormal().crossProduct(direction));
  const OdGePoint3d endSide = span.endClamped ? span.endClampPoint : span.end + direction * reach;
  const OdGePoint3d startSide = span.startClamped ? span.startClampPoint : span.start - direction * reach;
  const OdGePoint3d corners[4] = {startSide - across * reach, endSide - across * reach, endSide + across * reach,
                                  startSide + across * reach};
  OdGeMatrix3d toSymbol;
  if (!xform.inverse(toSymbol, kTol))
    return;
  OdGePoint2d boundary[4];
  for (int i = 0; i < 4; ++i)
  {
    const OdGePoint3d p = toSymbol * corners[i];
    boundary[i].set(p.x, p.y);
  }
  m_pSymbolClipper->set(4, boundary);
  OdGiDgSymReader::replaySymbol(symbol, &m_clippedSymbolEntry.geometry(), m_pDrawContext, ownColour, ownWeight);
}

void OdGiDgLinetyperImpl::markSymbolSegment(double param)
{
  if (!std::isfinite(param) || !m_pCurve)
    return;
  OdInt32 segment = 0;
  const OdGeCurve3d& path = vertexPath(*m_pCurve);
  if (const OdGePolyline3d* polyline = dynamic_cast<const OdGePolyline3d*>(&path))
  {
    const double last = std::max(0, polyline->numFitPoints() - 2);
    segment = OdInt32(std::min(last, std::max(0.0, std::floor(param))));
  }
  else if (const OdGeCompositeCurve3d* composite = dynamic_cast<const OdGeCompositeCurve3d*>(&path))
  {
    double local = 0.0;
    segment = std::max(0, composite->globalToLocalParam(param, local));
  }
  m_pDgApplier->setSegmentMarker(segment);
}
