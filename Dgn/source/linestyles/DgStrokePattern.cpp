// The stroke pattern walk of the line-style applier: for each component of
// the current line style, where its pattern starts, how often it repeats,
// how far its stretchable strokes stretch, whether it restarts at every
// vertex and whether it runs at a lateral offset; then every dash,
// zero-length dash and point symbol along the curve, handed to the node.
#include <algorithm>
#include <cmath>
#include <memory>

#include "linestyles/DgLineStyleOffsets.h"
#include "linestyles/DgLinetyper.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeOffsetCurve3d.h"
#include "OdGePlane.h"
#include "OdGePolyline3d.h"
#include "OdGiLinetype.h"

namespace
{
// General tolerance of the walk, applied to lengths, scale results and curve parameters alike.
constexpr double kTol = 1e-10;
// Lengths along curves are measured to this tolerance.
constexpr double kLengthTol = 1e-10;
// A zero-length stroke's symbol is placed along this short a length.
constexpr double kSymbolNudge = 1e-6;
// The least a stretchable stroke is shrunk to.
constexpr double kLeastStretch = 0.7;

typedef OdGiDgLinetypeApplierImpl Applier;
typedef OdGiDgLinetypeComponent Component;
typedef OdGiDgLinetypeStroke Stroke;

// Component flags.
constexpr OdUInt32 kShiftIsFraction = Component::kOption0;
// With this flag the component's optionValue gives the number of repetitions the stretched pattern
// is fitted to; see limitedRepetitions.
constexpr OdUInt32 kIterationLimit = Component::kOption3;
// Asks for the pattern to restart on each segment, unless the modifiers say to run through
// corners.
constexpr OdUInt32 kSegmentStroke = Component::kOption4;
constexpr OdUInt32 kCentredStroke = Component::kOption5;
// Stroke flags.
constexpr OdUInt32 kRay = Stroke::kStrokeBit1;
constexpr OdUInt32 kStretchable = Stroke::kStrokeBit2;
// Symbol flags: at the curve origin, its end and its vertices.
constexpr OdUInt32 kSymbolAtOrigin = 0x1, kSymbolAtEnd = 0x2, kSymbolAtVertices = 0x4;
constexpr OdUInt32 kEndSymbolMask = kSymbolAtOrigin | kSymbolAtEnd | kSymbolAtVertices;

// The bound is inclusive and the sign does not matter. NaN compares false and so counts as not
// zero, which is why callers test std::isfinite separately.
bool isZero(double v) { return std::fabs(v) <= kTol; }
bool isDash(const Stroke& s) { return (s.flags & Stroke::kDash) != 0; }
bool isStretchable(const Stroke& s) { return (s.flags & kStretchable) != 0; }
bool isRay(const Stroke& s) { return (s.flags & kRay) != 0; }
bool hasEndSymbol(const Stroke& s) { return s.hasSymbol() && (s.symbolFlags & kEndSymbolMask) != 0; }

// The index splits the strokes between two methods: walk places the symbols of strokes before it,
// placeEndSymbols handles the strokes from it on. Returns kNoStroke if no stroke has both a symbol
// and an origin, end or vertex flag.
OdUInt32 firstEndSymbolStroke(const Component& c)
{
  for (std::size_t i = 0; i < c.strokes.size(); ++i)
    if (hasEndSymbol(c.strokes[i]))
      return OdUInt32(i);
  return Applier::kNoStroke;
}

// A curve standing for another one unchanged: an offset by nothing.
const OdGeCurve3d* wrappedCurve(const OdGeCurve3d& curve)
{
  if (curve.type() != OdGe::kOffsetCurve3d)
    return nullptr;
  const OdGeOffsetCurve3d& offset = static_cast<const OdGeOffsetCurve3d&>(curve);
  return isZero(offset.offsetDistance()) ? &offset.curve() : nullptr;
}

// A path with nothing between its ends: corners, segments and vertices do
// not arise.
bool isSingleLine(const OdGeCurve3d& curve)
{
  if (curve.type() == OdGe::kLineSeg3d)
    return true;
  if (curve.type() == OdGe::kPolyline3d)
    return static_cast<const OdGePolyline3d&>(curve).numFitPoints() <= 2;
  // An offset by nothing may wrap another such offset, so the question is passed inwards until a
  // real curve answers it.
  if (const OdGeCurve3d* inner = wrappedCurve(curve))
    return isSingleLine(*inner);
  return false;
}

// The length of the result is the curve's speed, length per unit of parameter. Callers divide a
// leftover length by it to get a parameter step, and test it against kTol first because it can
// vanish.
OdGeVector3d firstDerivative(const OdGeCurve3d& curve, double param)
{
  OdGeVector3dArray d;
  curve.evalPoint(param, 1, d);
  return d.empty() ? OdGeVector3d() : d[0];
}

// Gives a value back on every way out of a scope.
template <class T> class Keep
{
public:
  // Holds a reference to the slot and a copy of its value, so the slot must outlive the guard.
  // Create the guard before the first change, or the changed value is what comes back.
  explicit Keep(T& slot) : m_slot(slot), m_was(slot) {}
  ~Keep() { m_slot = m_was; }
  // Not copyable: a second guard on the same slot would write the old value back at a moment of
  // its own.
  Keep(const Keep&) = delete;
  Keep& operator=(const Keep&) = delete;

private:
  T& m_slot;
  T m_was;
};

// Gives applier flags back on every way out of a scope.
class KeepFlags
{
public:
  // Remembers just the bits in the mask.
  KeepFlags(Applier& applier, OdUInt16 mask) : m_applier(applier), m_mask(mask), m_was(applier.flags() & mask) {}
  // Bits outside the mask keep whatever value they got inside the scope; those in the mask return
  // to their old state. With mask 0x6, old flags 0x3 and present flags 0x5, the result is (0x5 &
  // ~0x6) | 0x2 = 0x3.
  ~KeepFlags() { m_applier.setFlags(OdUInt16((m_applier.flags() & ~m_mask) | m_was)); }
  KeepFlags(const KeepFlags&) = delete;
  KeepFlags& operator=(const KeepFlags&) = delete;

private:
  Applier& m_applier;
  OdUInt16 m_mask;
  OdUInt16 m_was;
};

// Gives the node's current curve back on every way out of a scope.
class KeepTakerCurve
{
public:
  explicit KeepTakerCurve(Applier::DgSegTaker& taker) : m_taker(taker), m_was(taker.currentCurve()) {}
  ~KeepTakerCurve() { m_taker.setCurrentCurve(m_was); }
  KeepTakerCurve(const KeepTakerCurve&) = delete;
  KeepTakerCurve& operator=(const KeepTakerCurve&) = delete;

private:
  Applier::DgSegTaker& m_taker;
  const OdGeCurve3d* m_was;
};
} // namespace

// ---------------------------------------------------------------------------
// Set-up

namespace
{
// Whether a component draws anything but the line itself: gaps, dots,
// widths, symbols or an offset.
bool isPatterned(const Component& c)
{
  if (c.offset != 0.0)
    return true;
  for (const Stroke& s : c.strokes)
  {
    // A gap counts if it has a length, a dash if it has none and is thus a dot. A list of plain
    // dashes with lengths looks like a solid line and does not count.
    if (!isDash(s) ? s.length != 0.0 : s.length == 0.0)
      return true;
    if (s.widthMode != 0 && (s.startWidth != 0.0 || s.endWidth != 0.0))
      return true;
    if (s.hasSymbol())
      return true;
  }
  return false;
}
} // namespace

// The holder is kept as a bare pointer, so the cache entry must live as long as this applier uses
// it. Null is accepted: apply then lays no strokes.
void OdGiDgLinetypeApplierImpl::setComponents(const OdGiDgLinetypeCacheEntry* pHolder, double scale)
{
  m_pHolder = pHolder;
  // NaN or an infinite scale would spread into all lengths, so it is replaced by 1.
  m_scale = std::isfinite(scale) ? scale : 1.0;
  m_patterned = false;
  if (pHolder)
    for (const Component& c : pHolder->componentList())
      m_patterned = m_patterned || isPatterned(c);
  // Rebuilt with one default dash, which makes it differ from the empty linetype that linetype()
  // returns for a continuous line.
  m_linetype = OdGiLinetype();
  m_linetype.dashes.push_back(OdGiLinetypeDash());
}

// Returns either the empty linetype, for a line that needs no pattern, or m_linetype, whose single
// dash stands in for the components. The real strokes are not in it; they come from the component
// list in apply.
const OdGiLinetype& OdGiDgLinetypeApplierImpl::linetype() const
{
  static const OdGiLinetype continuous;
  if (!m_pHolder || m_pHolder->componentList().empty())
    return continuous;
  if (m_patterned)
    return m_linetype;
  // Continuous dashes still take the widths an element gives them.
  const OdGiDgLinetypeModifiers* given = nullptr;
  // A draw context, if there is one, wins over the traits context; the traits are asked only
  // without it. decodeModifiers uses the same order, and the two must agree, or a width could be
  // announced here and not applied in the walk.
  OdGiConveyorContext* context = m_ppDrawContext ? *m_ppDrawContext : nullptr;
  if (context)
    given = context->effectiveTraits().lineStyleModifiers;
  else if (m_ppTraitsContext && *m_ppTraitsContext)
    given = (*m_ppTraitsContext)->lineStyleModifiers();
  if (given && given->getWidthFlag() && (given->getStartWidth() != 0.0 || given->getEndWidth() != 0.0))
    return m_linetype;
  return continuous;
}

// The two contexts are linked through pointers to pointers and read again at each use, so a
// context exchanged by their owner is seen without calling this again. None of the links is owned
// here.
void OdGiDgLinetypeApplierImpl::setLinks(DgSegTaker* pTaker, OdGiSubEntityTraits const* const* ppTraitsContext,
                                         OdGiDgLinetypeModifierState* pModifierState,
                                         OdGiConveyorContext* const* ppDrawContext)
{
  m_pSegTaker = pTaker;
  m_ppTraitsContext = ppTraitsContext;
  m_pModifierState = pModifierState;
  m_ppDrawContext = ppDrawContext;
}

// Called at the start of an apply, so that the state matches the traits of the element being
// drawn. With neither source giving modifiers, decode is still called, with null.
void OdGiDgLinetypeApplierImpl::decodeModifiers()
{
  if (!m_pModifierState)
    return;
  const OdGiDgLinetypeModifiers* given = nullptr;
  OdGiConveyorContext* context = m_ppDrawContext ? *m_ppDrawContext : nullptr;
  if (context)
    given = context->effectiveTraits().lineStyleModifiers;
  else if (m_ppTraitsContext && *m_ppTraitsContext)
    given = (*m_ppTraitsContext)->lineStyleModifiers();
  m_pModifierState->decode(given);
}

// False also without a modifier state, so a true result lets callers use m_pModifierState
// unchecked. strokeComponent clears the flag for plain dash lists.
bool OdGiDgLinetypeApplierImpl::modifiersPresent() const
{
  return m_pModifierState && (m_pModifierState->flags & OdGiDgLinetypeModifierState::kModifiersApply) != 0;
}

// The component scale is not included: callers multiply by m_strokeScale or m_walkScale, and by
// the stretch factor where there is one.
double OdGiDgLinetypeApplierImpl::effectiveLength(const OdGiDgLinetypeStroke& stroke) const
{
  return m_pModifierState ? scaledStrokeLength(stroke, *m_pModifierState) : stroke.length;
}

// ---------------------------------------------------------------------------
// Apply

bool OdGiDgLinetypeApplierImpl::apply(OdInt32 numPoints, const OdGePoint3d* points, SegTaker& taker)
{
  if (numPoints <= 0 || !points)
    return false;
  OdGePoint3dArray vertices;
  vertices.reserve(unsigned(numPoints));
  for (OdInt32 i = 0; i < numPoints; ++i)
    vertices.push_back(points[i]);
  if (numPoints == 1)
    vertices.push_back(points[0]);    // a single point walks as a curve of no length
  // A local curve is enough here, because the overload below puts m_pCurve and the node's current
  // curve back before it returns.
  const OdGePolyline3d polyline(vertices);
  return apply(polyline, taker);
}

bool OdGiDgLinetypeApplierImpl::apply(const OdGeCurve3d& curve, SegTaker& taker)
{
  OdGeInterval range(1e-12);
  curve.getInterval(range);
  if (!range.isBounded() || !std::isfinite(range.lowerBound()) || !std::isfinite(range.upperBound()))
    throw OdError(eDegenerateGeometry);
  // The taker argument is used in this branch alone. With a node linked, strokes go to m_pSegTaker
  // instead.
  if (!m_pSegTaker)
  {
    // Without the node there is nowhere to put strokes: the run goes whole.
    OdGePoint3dArray points;
    OdGeDoubleArray params;
    curve.getSamplePoints(range.lowerBound(), range.upperBound(), m_deviation > 0 ? m_deviation : 0.5, points,
                          params);
    if (!points.empty())
      taker.addSegment(OdInt32(points.size()), points.asArrayPtr());
    return false;
  }
  // The guards come before the first assignment, so that the former curve and interval return on
  // failure, abort and exceptions too.
  Keep<OdGeInterval> keepInterval(m_interval);
  Keep<const OdGeCurve3d*> keepCurve(m_pCurve);
  KeepTakerCurve keepTaker(*m_pSegTaker);
  m_interval = range;
  m_pCurve = &curve;
  m_pSegTaker->setCurrentCurve(&curve);
  // Has to precede the components: strokeComponent, computeRepetitions and effectiveLength all
  // read the decoded state.
  decodeModifiers();
  if (!m_pHolder)
    return true;
  // The first component that fails or is aborted ends the run, and the remaining ones are not
  // stroked.
  for (const Component& c : m_pHolder->componentList())
    if (!strokeComponent(c))
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// One component

bool OdGiDgLinetypeApplierImpl::strokeComponent(const OdGiDgLinetypeComponent& c)
{
  // A plain dash list takes no modifiers.
  OdUInt16 unused = 0;
  // The guard needs some variable to refer to, so without a modifier state it watches the local
  // one.
  Keep<OdUInt16> keepState(m_pModifierState ? m_pModifierState->flags : unused);
  if ((c.flags & Component::kDashList) != 0 && m_pModifierState)
    m_pModifierState->flags &= ~OdUInt16(OdGiDgLinetypeModifierState::kModifiersApply);

  // A value left over from the previous component would make walk hold back the wrong symbols.
  m_firstSymbolStroke = kNoStroke;
  if (c.strokes.empty())
    return true;
  m_pSegTaker->fixNormal();
  KeepTakerCurve keepTaker(*m_pSegTaker);
  const bool endSymbols = firstEndSymbolStroke(c) != kNoStroke;
  bool symbolsOnly = false;

  if (hasFlag(kVertices))
  {
    // The run-through setting of the modifiers overrides the component's own wish to restart at
    // corners.
    const bool runThrough =
      modifiersPresent() && m_pModifierState->cornersMode == OdUInt32(OdGiDgLinetypeModifiers::kLsRunThroughCorners);
    const bool segmentMode = !runThrough && (c.flags & kSegmentStroke) != 0;
    if (segmentMode && !isSingleLine(*m_pCurve))
    {
      // Calls back into this method once per segment. strokeSegments clears kVertices first, so
      // the nested calls skip this block and the recursion ends there.
      const bool done = strokeSegments(c);
      if (!done || !endSymbols)
        return done;
      // The segments have their dashes; the origin, end and vertex symbols
      // belong to the whole path.
      m_pSegTaker->setCurrentCurve(m_pCurve);
      symbolsOnly = true;
    }
  }

  // The offset curve lives as long as the component is stroked.
  std::shared_ptr<OdGeCurve3d> offset;
  // A dash list may share a scale worked out over the whole component list; other components use
  // the applier's scale.
  const double strokeScale = (c.flags & Component::kDashList) != 0 ? componentScale(c) : m_scale;
  Keep<double> keepScale(m_strokeScale);
  // Set before makeOffsetCurve and computeRepetitions, which both read it: the first for the
  // lateral distance, the second for lengths and widths.
  m_strokeScale = strokeScale;
  // Inside segment mode the segments are taken from the offset path already.
  if (!isZero(c.offset) && !hasFlag(kSegmentMode))
  {
    if (!makeOffsetCurve(c, *m_pCurve, offset))
      return false;
    // No curve in spite of success means that there is nothing to offset or that the curve cannot
    // be moved sideways; the original is then walked.
    if (offset)
      m_pSegTaker->setCurrentCurve(offset.get());
  }
  if (symbolsOnly)
  {
    // placeEndSymbols starts at this index, and computeRepetitions, which otherwise sets it, is
    // not run on this path.
    m_firstSymbolStroke = firstEndSymbolStroke(c);
    placeEndSymbols(c, offset.get());
    return true;
  }

  bool walked;
  if (computeRepetitions(c, offset.get()))
    walked = walk(c, offset.get());
  else
  {
    // What cannot be patterned is drawn as one continuous dash.
    Component solid;
    // A length of 0 and no symbols send walk into its shortcut, which hands over the front stroke
    // from the curve's start to its end. The dash length of 1 below is therefore never measured.
    solid.length = 0.0;
    solid.optionValue = 1;
    Stroke dash;
    dash.flags = Stroke::kDash;
    dash.length = 1.0;
    solid.strokes.push_back(dash);
    walked = walk(solid, offset.get());
  }
  // Segments leave these symbols out; otherwise a path of three segments would get three origin
  // symbols. strokeComponent places them once for the whole path afterwards.
  if (walked && endSymbols && !hasFlag(kSegmentMode))
  {
    // computeRepetitions can give up before it reaches the strokes, which leaves the index unset.
    if (m_firstSymbolStroke == kNoStroke)
      m_firstSymbolStroke = firstEndSymbolStroke(c);
    placeEndSymbols(c, offset.get());
  }
  return walked;
}

// The node is asked for a common scale only where there is something to balance: several
// components, or a fitted one with at least two strokes. In all other cases m_scale holds.
double OdGiDgLinetypeApplierImpl::componentScale(const OdGiDgLinetypeComponent& c) const
{
  const std::vector<Component>& all = m_pHolder->componentList();
  const bool fit = (c.flags & Component::kFitScale) != 0;
  if ((c.flags & Component::kDashList) != 0 && (all.size() > 1 || (fit && c.strokes.size() >= 2)))
    return m_pSegTaker->simpleComponentScale(fit, all, m_scale);
  return m_scale;
}

// ---------------------------------------------------------------------------
// Segment mode: the pattern starts anew on every segment of the path.

bool OdGiDgLinetypeApplierImpl::strokeSegments(const OdGiDgLinetypeComponent& c)
{
  Keep<const OdGeCurve3d*> keepCurve(m_pCurve);
  Keep<OdGeInterval> keepInterval(m_interval);
  // kVertices must come back after the segments, since the end symbol pass in strokeComponent
  // needs it to place vertex symbols.
  KeepFlags keepFlags(*this, kVertices | kSegmentMode);
  KeepTakerCurve keepTaker(*m_pSegTaker);
  // Tells the nested strokeComponent calls that the offset is already in the segments and that end
  // symbols are not theirs to place.
  setFlag(kSegmentMode, true);
  setFlag(kVertices, false);
  const OdGeCurve3d* path = m_pCurve;
  // The type tests below need the real path, not an offset by nothing around it.
  while (const OdGeCurve3d* inner = wrappedCurve(*path))
    path = inner;

  if (path->type() == OdGe::kPolyline3d)
  {
    const OdGePolyline3d& polyline = static_cast<const OdGePolyline3d&>(*path);
    std::shared_ptr<OdGeCurve3d> offset;
    // The polyline is offset as a whole before it is split, so that neighbouring segments share
    // their offset corner. Offsetting them one by one would open or cross the corners.
    if (!isZero(c.offset))
    {
      // The scale is needed for the offset distance alone and is given back at the end of this
      // block; strokeComponent sets it anew for each segment.
      Keep<double> keepScale(m_strokeScale);
      m_strokeScale = (c.flags & Component::kDashList) != 0 ? componentScale(c) : m_scale;
      if (!makeOffsetCurve(c, polyline, offset))
        return false;
    }
    const OdGePoint3dArray& points =
      offset && offset->type() == OdGe::kPolyline3d ? static_cast<const OdGePolyline3d&>(*offset).getFitPoints()
                                                     : polyline.getFitPoints();
    OdGeLineSeg3d segment;
    // One segment object serves all the pairs of points, so the pointers are set once and only its
    // ends and the interval change in the loop.
    m_pCurve = &segment;
    m_pSegTaker->setCurrentCurve(&segment);
    for (unsigned i = 1; i < points.size(); ++i)
    {
      // Coincident points give a segment with no direction and no length to lay a pattern on.
      if (points[i - 1].distanceTo(points[i]) <= kTol)
        continue;
      segment.set(points[i - 1], points[i]);
      // The interval has to be read again after each set, because walkedCurve returns m_interval
      // whenever no offset curve is passed.
      segment.getInterval(m_interval);
      if (!strokeComponent(c))
        return false;
    }
    return true;
  }
  if (path->type() == OdGe::kCompositeCrv3d)
  {
    OdGeCurve3dPtrArray members;
    static_cast<const OdGeCompositeCurve3d&>(*path).getCurveList(members);
    for (unsigned i = 0; i < members.size(); ++i)
    {
      // Guards the marker flag for one member at a time: it is cleared while the member is stroked
      // and is back for the next one, which then sets its own marker, 0 for the first member, 1
      // for the second.
      KeepFlags keepMarkers(*this, kVertexMarkers);
      if (hasFlag(kVertexMarkers))
      {
        setSegmentMarker(OdInt32(i));
        setFlag(kVertexMarkers, false);
      }
      // Declared inside the loop, so that each member's offset curve lives until its strokes have
      // been handed over.
      std::shared_ptr<OdGeCurve3d> offset;
      const OdGeCurve3d* member = members[i].get();
      if (!isZero(c.offset))
      {
        Keep<double> keepScale(m_strokeScale);
        m_strokeScale = (c.flags & Component::kDashList) != 0 ? componentScale(c) : m_scale;
        if (!makeOffsetCurve(c, *member, offset))
          return false;
        if (offset)
          member = offset.get();
      }
      m_pCurve = member;
      m_pSegTaker->setCurrentCurve(member);
      member->getInterval(m_interval);
      if (!strokeComponent(c))
        return false;
    }
    return true;
  }
  // Polylines and composite curves are the paths that split into segments. For others the false
  // goes up through strokeComponent and ends the loop in apply.
  return false;
}

// ---------------------------------------------------------------------------
// The offset curve of a component

bool OdGiDgLinetypeApplierImpl::makeOffsetCurve(const OdGiDgLinetypeComponent& c, const OdGeCurve3d& curve,
                                                std::shared_ptr<OdGeCurve3d>& offset) const
{
  // There are three outcomes: true with a curve, true with null when the original is to be walked,
  // and false when offsetting failed. Resetting first keeps an older curve from passing for a
  // result.
  offset.reset();
  // The caller must have set m_strokeScale. An offset of 2 at scale 0.5 moves the curve by 1.
  const double distance = m_strokeScale * c.offset;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  m_pSegTaker->normalQuery(normal);
  // A vector of no length gives no sideways direction, so the Z axis takes its place.
  if (normal.isZeroLength())
    normal = OdGeVector3d::kZAxis;
  try
  {
    switch (curve.type())
    {
    case OdGe::kPolyline3d:
    {
      OdGePoint3dArray points;
      offsetPolyline(static_cast<const OdGePolyline3d&>(curve), points, normal, distance);
      offset = std::make_shared<OdGePolyline3d>(points);
      return true;
    }
    case OdGe::kCompositeCrv3d:
    {
      OdGeCurve3dPtrArray members;
      offsetCompositeCurve(static_cast<const OdGeCompositeCurve3d&>(curve), members, normal, distance);
      if (members.empty())
        return false;
      offset = std::make_shared<OdGeCompositeCurve3d>(members);
      return true;
    }
    default:
      break;
    }
    if (const OdGeCurve3d* inner = wrappedCurve(curve))
      return makeOffsetCurve(c, *inner, offset);
    // Tested after the switch, so polylines and composites go through their own offset routines
    // even when the distance is zero.
    if (isZero(distance))
      return true;
    // Only a curve in the plane of the normal can be moved sideways in it.
    OdGePlane plane;
    if (!curve.isPlanar(plane))
      return true;
    const OdGeVector3d planeNormal = plane.normal();
    // Straight curves are exempt from the test: a line lies in many planes, so the one isPlanar
    // reports says nothing about whether the line can be moved in the wanted direction.
    if (!planeNormal.isParallelTo(normal) && !curve.isKindOf(OdGe::kLinearEnt3d) &&
        curve.type() != OdGe::kLineSeg3d)
      return true;
    offset = std::make_shared<OdGeOffsetCurve3d>(curve, normal, distance);
    return true;
  }
  catch (const OdError&)
  {
    offset.reset();
    return false;
  }
}

// Gives computeRepetitions, walk and placeEndSymbols the same curve and range. An offset curve has
// its own parameter range, so m_interval is valid only for m_pCurve.
const OdGeCurve3d& OdGiDgLinetypeApplierImpl::walkedCurve(const OdGeCurve3d* pOffset, OdGeInterval& range) const
{
  range = m_interval;
  if (!pOffset)
    return *m_pCurve;
  pOffset->getInterval(range);
  return *pOffset;
}

// ---------------------------------------------------------------------------
// Repetitions

bool OdGiDgLinetypeApplierImpl::computeRepetitions(const OdGiDgLinetypeComponent& c, const OdGeCurve3d* pOffset)
{
  OdGeInterval range;
  const OdGeCurve3d& curve = walkedCurve(pOffset, range);
  const double lower = range.lowerBound(), upper = range.upperBound();
  // Written as a negated comparison so that NaN bounds are refused as well.
  if (!(upper - lower >= range.tolerance()))
    return false;
  const double s = m_strokeScale;
  m_walkScale = s;
  const double curveLength = curve.length(lower, upper, kLengthTol);
  // Stored before the loop below passes the state on through effectiveLength; walk reads it again
  // for its density test.
  if (m_pModifierState)
    m_pModifierState->totalLength = curveLength;
  if (!std::isfinite(curveLength) || isZero(curveLength))
    return false;

  double pattern = 0.0, stretchable = 0.0;
  OdInt32 count = 0;
  double leftMax = 0.0, rightMax = 0.0;
  bool rays = false;
  m_firstSymbolStroke = kNoStroke;
  for (std::size_t i = 0; i < c.strokes.size(); ++i)
  {
    const Stroke& st = c.strokes[i];
    // Only stretchable strokes have their length adjusted by the modifiers. Their sum is kept
    // apart from the whole, because the fixed rest, pattern minus stretchable, must not stretch.
    if (isStretchable(st))
    {
      const double e = effectiveLength(st);
      pattern += e;
      stretchable += e;
      ++count;
    }
    else
      pattern += st.length;
    if (isDash(st) && st.widthMode != 0)
    {
      const double w = std::max(st.startWidth, st.endWidth);
      // Bit 0x1 puts the width on the left side, bit 0x2 on the right; a stroke may have both.
      if (st.widthMode & 0x1)
        leftMax = std::max(leftMax, w);
      if (st.widthMode & 0x2)
        rightMax = std::max(rightMax, w);
    }
    if (m_firstSymbolStroke == kNoStroke && (st.symbolFlags & kEndSymbolMask) != 0)
      m_firstSymbolStroke = OdUInt32(i);
    rays = rays || isRay(st);
  }
  // A width from the modifiers replaces the strokes' own on both sides. It is scaled like them
  // unless it is marked as a true width.
  if (modifiersPresent() && m_pModifierState->widthMode != 0)
  {
    double w = std::max(m_pModifierState->effectiveStartWidth(), m_pModifierState->effectiveEndWidth());
    if (!m_pModifierState->modifiers.getTrueWidthFlag())
      w *= s;
    leftMax = rightMax = w;
  }
  else
  {
    leftMax *= s;
    rightMax *= s;
  }
  // Left is negative and right positive, measured from the curve. A greatest width of 4 on both
  // sides at scale 0.5 gives -1 and 1.
  m_leftHalfWidth = -0.5 * leftMax;
  m_rightHalfWidth = 0.5 * rightMax;

  // The applier is used for one component after another, so the flags of the previous layout have
  // to go first.
  setFlag(kRepetitionsComputed | kSkipPending | kCentred | kUnlimited, false);
  if (rays)
  {
    // A ray's length is a chord, not a length along the curve, so repetitions cannot be counted
    // beforehand. The walk runs until the curve ends, and a stretch count of 0 keeps the fitting
    // methods out.
    m_stretchableCount = 0;
    setFlag(kUnlimited, true);
  }
  else
  {
    m_stretchableCount = count;
    stretchable *= s;
  }
  pattern *= s;
  m_repetitions = 0;
  // Negative stands for no stretch at all; walk applies the factor only from about 0 upwards. A
  // factor of 0 would shrink the strokes to nothing.
  m_stretchFactor = -1.0;
  m_skipLength = 0.0;
  m_patternLength = pattern;
  if (!std::isfinite(pattern) || !std::isfinite(stretchable))
    return false;

  const bool mods = modifiersPresent();
  const OdGiDgLinetypeModifiers* m = mods ? &m_pModifierState->modifiers : nullptr;
  // The modes are 0 for no shift, 1 for a distance, 2 for a fraction of the first stroke and 3 for
  // centred. Modifiers decide alone when they apply, with unknown values taken as 0; otherwise the
  // fraction flag goes before a phase, and a phase before the centred flag.
  if (mods)
    m_shiftMode = m_pModifierState->shiftMode <= 3 ? m_pModifierState->shiftMode : 0;
  else if (c.flags & kShiftIsFraction)
    m_shiftMode = 2;
  else if (c.phase != 0.0)
    m_shiftMode = 1;
  else if (c.flags & kCentredStroke)
    m_shiftMode = 3;
  else
    m_shiftMode = 0;
  // The repetition count stays 0 here, so a walk that is not unlimited lays no pattern strokes.
  if (isZero(pattern))
    return true;

  switch (m_shiftMode)
  {
  case 1:
    // A pattern with rays ignores the component's own phase and is shifted only by modifiers.
    if (!(rays && !mods))
    {
      m_skipLength = s * (m ? m->getShiftDistance() : c.phase);
      setFlag(kSkipPending, true);
    }
    // laid like an unshifted pattern from there
    [[fallthrough]];
  case 0:
    if (m_stretchableCount > 0 && (c.flags & kIterationLimit) != 0)
      return limitedRepetitions(c, curveLength, pattern, stretchable);
    return plainRepetitions(curveLength, pattern);
  case 2:
    if (m_stretchableCount == 0)
      return plainRepetitions(curveLength, pattern);
    if (c.flags & kIterationLimit)
      return limitedRepetitions(c, curveLength, pattern, stretchable);
    return fractionRepetitions(c, curveLength, pattern, stretchable);
  default:
    break;
  }

  // Centred: equal first and last strokes, the pattern between them.
  setFlag(kCentred, true);
  // Both ends are measured here, so the count is known even if the pattern has rays.
  setFlag(kUnlimited, false);
  const Stroke& first = c.strokes.front();
  const bool widthless = first.widthMode == 0 || (first.startWidth == 0.0 && first.endWidth == 0.0);
  // A lone plain dash without width or symbol has nothing to centre. One repetition is laid, its
  // first stroke taking the whole curve length from m_skipLength.
  if (c.strokes.size() == 1 && isDash(first) && !first.hasSymbol() && widthless)
  {
    m_repetitions = 1;
    m_skipLength = curveLength;
    return true;
  }
  // The tolerance lets a curve that holds the patterns exactly count the last one in spite of
  // rounding. The range is tested before the conversion, since a double too large for OdInt32
  // cannot be converted.
  const double ratio = curveLength / pattern + kTol;
  if (!(ratio <= double(kMaxRepetitions) + 1.0))
    return false;
  const OdInt32 n = OdInt32(std::floor(ratio));
  const double s0 = effectiveLength(first) * s;
  // In this mode m_skipLength is the length of the first and last stroke, not a shift. For a curve
  // of 10 with dash 2 and gap 1, n is 3 and the length (10 - (9 - 2)) / 2 = 1.5. The walk lays 1.5
  // 1 2 1 2 1 1.5, which adds up to 10.
  m_skipLength = (curveLength - (double(n) * pattern - s0)) / 2.0;
  if (n > kMaxRepetitions)
    return false;
  // The curve is shorter than one pattern, so the first stroke alone covers it.
  if (n == 0)
  {
    m_repetitions = 1;
    m_skipLength = curveLength;
    return true;
  }
  // One more repetition than whole patterns fit: its first stroke closes
  // the layout at the curve end, also when the curve holds the patterns
  // exactly.
  m_repetitions = n + 1;
  return true;
}

// Lays the pattern at its natural length and lets the curve cut it off. kRepetitionsComputed tells
// walk to clamp dashes at the end.
bool OdGiDgLinetypeApplierImpl::plainRepetitions(double curveLength, double pattern)
{
  m_patternLength = pattern;
  // A pattern that does not run forwards cannot be laid.
  if (!(pattern > 0.0))
    return false;
  if (hasFlag(kSkipPending))
  {
    // A shift of whole patterns shows nothing: only the remainder counts.
    m_skipLength = std::fmod(m_skipLength, pattern);
    // std::fmod keeps the sign of the shift. With a pattern of 3, a shift of 7 leaves 1, and a
    // shift of -1 becomes 2.
    if (m_skipLength < 0.0)
      m_skipLength += pattern;
    // A remainder next to 0 or next to a whole pattern is rounding; kept, it would leave a sliver
    // of a stroke at the start.
    if (!std::isfinite(m_skipLength) || isZero(m_skipLength) || isZero(m_skipLength - pattern))
      m_skipLength = 0.0;
  }
  const bool shifted = m_skipLength != 0.0;
  if (curveLength >= pattern)
  {
    // Counts the repetition that is cut off, but none for a rounding excess: with pattern 3, a
    // curve of 10 gives 4 and a curve of 9 gives 3. A shift takes part of the first repetition
    // away, so one more is needed to reach the end.
    const double n = std::ceil(curveLength / pattern - kTol);
    if (!(n <= double(kMaxRepetitions)))
      return false;
    setFlag(kRepetitionsComputed, true);
    m_repetitions = OdInt32(n) + (shifted ? 1 : 0);
    return true;
  }
  setFlag(kRepetitionsComputed, true);
  m_repetitions = shifted ? 2 : 1;
  return true;
}

// Fits a given number of repetitions to the curve by stretching the stretchable strokes; the fixed
// ones keep their length.
bool OdGiDgLinetypeApplierImpl::limitedRepetitions(const OdGiDgLinetypeComponent& c, double curveLength,
                                                   double pattern, double stretchable)
{
  // A limit of none fits the stretched pattern to the whole curve, as a
  // limit of one does (a shift then still gets the repetition that reaches
  // the curve end). The walk ends with the curve however large the limit;
  // the count only has to stay countable.
  const OdInt32 limit = std::max<OdInt32>(1, OdInt32(std::min<OdUInt32>(c.optionValue, 0x7FFFFFFEu)));
  const double per = curveLength / double(limit);
  // Patterns too short to measure: laid like an unlimited pattern.
  if (isZero(per))
    return plainRepetitions(curveLength, pattern);
  m_repetitions = limit;
  const double fixed = pattern - stretchable;
  // For a curve of 12 and a limit of 2, each repetition gets 6. With 4 stretchable and 1 fixed the
  // factor is (6 - 1) / 4 = 1.25, and 4 * 1.25 + 1 is 6 again.
  double g = isZero(stretchable) ? 1.0 : (per - fixed) / stretchable;
  if (g < kLeastStretch)
  {
    g = kLeastStretch;
    // At the least stretch the repetitions are longer than their share and run past the curve end,
    // so walk has to clamp them.
    setFlag(kRepetitionsComputed, true);
  }
  m_stretchFactor = g;
  m_patternLength = per;
  if (hasFlag(kSkipPending))
  {
    // A shifted pattern no longer ends with the curve: its last repetition is cut, hence the
    // clamping and the repetition added here.
    setFlag(kRepetitionsComputed, true);
    ++m_repetitions;
    m_skipLength = std::fmod(m_skipLength, per);
    if (m_skipLength < 0.0)
      m_skipLength += per;
  }
  return true;
}

// Stretches the pattern so that the curve opens and closes with the same fraction f of the first
// stroke. Unless the least stretch steps in, n patterns of length P then satisfy curveLength = n *
// P + (2f - 1) * s, with s the stretched first stroke.
bool OdGiDgLinetypeApplierImpl::fractionRepetitions(const OdGiDgLinetypeComponent& c, double curveLength,
                                                    double pattern, double stretchable)
{
  const OdGiDgLinetypeModifiers* m = modifiersPresent() ? &m_pModifierState->modifiers : nullptr;
  const double f = m ? m->getShiftFraction() : c.phase;
  const Stroke& first = c.strokes.front();
  const double s0Plain = effectiveLength(first) * m_strokeScale;
  double s0 = s0Plain;
  const double fixed = pattern - stretchable;
  // The shortest the pattern may get, used to find how many repetitions fit. Dash 2 stretchable
  // and gap 1 fixed give 0.7 * 2 + 1 = 2.4.
  const double least = kLeastStretch * stretchable + fixed;
  if (!std::isfinite(f) || isZero(least) || isZero(stretchable))
    return plainRepetitions(curveLength, pattern);

  // Continuing with that pattern, a curve of 10 and f = 0.5: y is 4.8 and v is 5.2 / 2.4 + 2,
  // about 4.17, so n is 4. Each repetition gets 10 / 4 = 2.5, the factor is (2.5 - 1) / 2 = 0.75,
  // and the dash becomes 1.5.
  const double y = 2.0 * least + (f - 0.5) * 2.0 * s0;
  double n = 1.0;
  if (std::fabs(y) > 2e-10)
  {
    const double v = (curveLength - y) / least - kTol + 2.0;
    n = v > kTol ? std::floor(v) : std::ceil(v);
  }
  if (!(std::fabs(n) <= double(kMaxRepetitions)))
    return false;
  double per = n != 0.0 ? curveLength / n : curveLength;
  double share;
  if (isStretchable(first))
  {
    // If the first stroke stretches, its length depends on the factor being sought. share and
    // divisor solve that equation directly and leave the stretched length in s0; a share of 0
    // would divide by zero.
    share = (f - 1.0) / (0.5 * stretchable) * s0 + n;
    if (share != 0.0)
    {
      const double divisor = s0 / share + stretchable;
      s0 = divisor != 0.0 ? (per - fixed) / divisor * s0 : (per - fixed) * s0;
    }
    else
      share = 1.0;
  }
  else
    share = n < 0.0 || n == 0.0 ? 1.0 : n;
  // Corrects the even share for the cut first and last strokes; at f = 0.5 nothing changes. With a
  // fixed dash of 2, a stretchable gap of 1, f = 1 and a curve of 11, n is 3 and the length 11 / 3
  // - 2 / 3 = 3: 2 1 2 1 2 1 2 fills the curve.
  per = s0 * (1.0 - 2.0 * f) / share + per;
  double g = (per - fixed) / stretchable;
  double length;
  if (((c.flags & kIterationLimit) == 0 && g < kLeastStretch) || n == 0.0)
  {
    // Not shrunk further than this; the pattern then has its least length and walk cuts it at the
    // curve end.
    g = kLeastStretch;
    length = least;
  }
  else if (g < 0.0)
  {
    g = 0.0;
    length = fixed;
  }
  else
    length = per;
  if (!std::isfinite(length) || isZero(length))
    return false;
  const double reps = std::ceil(curveLength / length);
  if (!(reps <= double(kMaxRepetitions)))
    return false;
  m_stretchFactor = g;
  m_patternLength = length;
  m_repetitions = OdInt32(reps);
  if (f < 1.0)
  {
    setFlag(kRepetitionsComputed | kSkipPending, true);
    // The hidden part of the first stroke, taken from the unstretched length because s0 may have
    // been replaced above. In the example with a curve of 10 it is 2 * 0.5 * 0.75 = 0.75.
    m_skipLength = s0Plain * (1.0 - f) * (isStretchable(first) ? g : 1.0);
    // The first repetition shows only length - m_skipLength. If the curve goes on after that, one
    // more is needed: in the example 1.75 is less than 10, so 4 becomes 5, and the last one shows
    // the closing 0.75 of a dash.
    if (curveLength - kTol > length - m_skipLength)
      ++m_repetitions;
  }
  else
    setFlag(kRepetitionsComputed, true);
  return true;
}

// ---------------------------------------------------------------------------
// The walk

double OdGiDgLinetypeApplierImpl::paramBefore(const OdGeCurve3d& curve, double param, double length) const
{
  // Measured backwards along the curve; what runs out of curve goes on
  // along the tangent at its start.
  OdGeInterval range;
  curve.getInterval(range);
  const double tol = m_deviation > 0 ? std::min(m_deviation, 1e-6) : kLengthTol;
  double at = curve.paramAtLength(param, length, false, tol);
  const double measured = curve.length(std::min(at, param), std::max(at, param), kLengthTol);
  const double rest = length - measured;
  if (rest > kTol)
  {
    const double speed = firstDerivative(curve, range.lowerBound()).length();
    // If the curve yields only 1 of a length of 3 and its speed at the start is 1, the result lies
    // 2 below the range. Without a usable speed it stays where the curve stopped.
    if (speed > kTol)
      at = std::min(at, range.lowerBound()) - rest / speed;
  }
  return at;
}

double OdGiDgLinetypeApplierImpl::paramAfter(const OdGeCurve3d& curve, double param, double length) const
{
  // Measured forwards along the curve; a stroke running past the end goes
  // on along the tangent there, so that its cut end can be told from its
  // own.
  OdGeInterval range;
  curve.getInterval(range);
  const double tol = m_deviation > 0 ? std::min(m_deviation, 1e-6) : kLengthTol;
  double at = curve.paramAtLength(param, length, true, tol);
  // Only a result at the curve end can have been cut short. With 2 left of a stroke of 5 and a
  // speed of 1, the result is 3 past the range, which walk recognises as an overrun.
  if (at >= range.upperBound() - range.tolerance())
  {
    const double measured = curve.length(param, range.upperBound(), kLengthTol);
    const double rest = length - measured;
    if (rest > kTol)
    {
      const double speed = firstDerivative(curve, range.upperBound()).length();
      if (speed > kTol)
        at = range.upperBound() + rest / speed;
    }
  }
  return at;
}

// Expects computeRepetitions to have run, unless the component takes the shortcut at the top.
// Returns false only when the node asks to abort.
bool OdGiDgLinetypeApplierImpl::walk(const OdGiDgLinetypeComponent& c, const OdGeCurve3d* pOffset)
{
  OdGeInterval range;
  const OdGeCurve3d& curve = walkedCurve(pOffset, range);
  const double lower = range.lowerBound(), upper = range.upperBound();

  bool symbols = false;
  for (const Stroke& st : c.strokes)
    symbols = symbols || st.hasSymbol();
  if (!c.strokes.empty() && isZero(c.length) && !symbols)
  {
    m_pSegTaker->strokeSegment(c.strokes.front(), std::nullopt, std::nullopt, lower, upper);
    return true;
  }

  const bool centred = hasFlag(kCentred);
  // Tells a real stretch factor from the -1 that stands for none.
  const bool computed = m_stretchFactor >= -kTol;
  double oneRepetition = 0.0;
  for (std::size_t i = 0; i < c.strokes.size(); ++i)
  {
    // The same lengths as in the main loop, summed once to see how dense the pattern is on this
    // curve.
    const Stroke& st = c.strokes[i];
    double l = isStretchable(st) ? effectiveLength(st) * m_walkScale : st.length * m_walkScale;
    if (isStretchable(st) && computed)
      l *= m_stretchFactor;
    if (centred && i == 0)
      l = m_skipLength;
    oneRepetition += l;
  }
  const double curveLength = m_pModifierState ? m_pModifierState->totalLength : curve.length(lower, upper);
  // Above kMaxDensity repetitions the pattern is given up and the curve is handed over as a single
  // default stroke, which keeps the number of strokes bounded.
  if (oneRepetition != 0.0 && std::fabs(curveLength / oneRepetition) > kMaxDensity)
  {
    m_pSegTaker->strokeSegment(Stroke(), std::nullopt, std::nullopt, lower, upper);
    return true;
  }

  const bool unlimited = hasFlag(kUnlimited);
  if (!unlimited && m_repetitions < 1)
    return true;
  const OdInt32 count = unlimited ? kMaxRepetitions : m_repetitions;
  // Counted and unlimited layouts may overrun the curve. A centred or exactly fitted layout ends
  // with it, so its dashes need no cut.
  const bool clampDashes = hasFlag(kRepetitionsComputed) || unlimited;
  const bool clampSymbols = clampDashes || centred;
  double param = lower;
  std::size_t handed = 0;
  for (OdInt32 k = 0; k < count; ++k)
  {
    const double repetitionStart = param;
    const double skipBefore = m_skipLength;
    for (std::size_t i = 0; i < c.strokes.size(); ++i)
    {
      const Stroke& st = c.strokes[i];
      // Polls before the first stroke and then before each tenth, so a long pattern can be stopped
      // without asking for every stroke.
      if (handed++ % 10 == 0 && m_pSegTaker->abortPoll())
        return false;
      // The extra repetition of a centred layout consists of its first stroke only.
      const bool lastCentred = centred && k == count - 1 && i == 0;
      bool stretched = false;
      double length = isStretchable(st) ? effectiveLength(st) * m_walkScale : st.length * m_walkScale;
      if (centred && i == 0 && (k == 0 || lastCentred))
        length = m_skipLength;
      else if (isStretchable(st) && computed)
      {
        length *= m_stretchFactor;
        stretched = m_shiftMode == 2;
      }

      double start = param;
      double inside = length;       // what of the stroke lies from `param` on
      std::optional<double> startClamp;
      if (hasFlag(kSkipPending) && m_skipLength != 0.0 && !centred)
      {
        // The shift is used up stroke by stroke without moving param. With a shift of 2.5 over
        // dash 2 and gap 1, the dash disappears whole and leaves 0.5; the gap then starts 0.5
        // before param and has 0.5 inside.
        if (length <= m_skipLength)
        {
          m_skipLength -= length;
          continue;
        }
        // The stroke keeps its true start, which may lie before the curve, and the clamp marks
        // where it becomes visible. Its widths and symbol can thus be related to the whole stroke.
        start = paramBefore(curve, param, m_skipLength);
        startClamp = param;
        inside = length - m_skipLength;
        m_skipLength = 0.0;
      }

      double end = param;
      if (length != 0.0)
      {
        // A ray is measured with its full length from its true start, since its chord does not
        // split into parts. Other strokes go on from param by what is left inside.
        if (isRay(st))
          end = rayStrokeEnd(curve, start, length);
        else
          end = paramAfter(curve, param, inside);
      }
      if (isDash(st))
      {
        if (length != 0.0)
        {
          if (end > start)
          {
            std::optional<double> endClamp;
            if (clampDashes && end > upper)
              endClamp = upper;
            m_pSegTaker->strokeSegment(st, endClamp, startClamp, start, end);
          }
        }
        else
          m_pSegTaker->zeroLengthStroke(st, start);
      }

      // Symbols of strokes from m_firstSymbolStroke on are not placed here; placeEndSymbols deals
      // with those strokes.
      if (st.symbolPlacement != 0 && st.hasSymbol() &&
          (m_firstSymbolStroke == kNoStroke || i < m_firstSymbolStroke))
      {
        // A zero-length stroke would fail the test below, so its symbol gets an end slightly after
        // its start.
        const double symbolEnd = length == 0.0 ? end + kSymbolNudge : end;
        if (symbolEnd > start)
        {
          std::optional<double> endClamp;
          if (clampSymbols && symbolEnd >= upper - kTol)
            endClamp = upper;
          m_pSegTaker->symbol(st, stretched, endClamp, startClamp, start, symbolEnd);
        }
      }
      // Gaps move the position too, although nothing is handed over for them.
      param = end;
      if (end >= upper || lastCentred)
        return true;
    }
    // A repetition that neither moved on nor used up a shift would be
    // walked again the same way for ever.
    if (!(param > repetitionStart) && !(m_skipLength < skipBefore))
      return true;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Ray strokes: measured as straight chords from their start.

double OdGiDgLinetypeApplierImpl::rayStrokeEnd(const OdGeCurve3d& curve, double startParam, double r) const
{
  OdGeInterval range;
  curve.getInterval(range);
  const double lower = range.lowerBound(), upper = range.upperBound();
  if (const OdGeCurve3d* inner = wrappedCurve(curve))
    return rayStrokeEnd(*inner, startParam, r);

  // Before the curve the start lies on its tangent extended backwards.
  const OdGePoint3d centre = startParam >= lower ? curve.evalPoint(startParam)
                                                 : curve.evalPoint(lower) +
                                                     firstDerivative(curve, lower) * (startParam - lower);
  switch (curve.type())
  {
  case OdGe::kLineSeg3d:
  {
    // On a line the chord and the length along it are the same, so the speed is enough.
    const double speed = firstDerivative(curve, lower).length();
    return speed > kTol ? startParam + r / speed : upper;
  }
  case OdGe::kCircArc3d:
  {
    const double radius = static_cast<const OdGeCircArc3d&>(curve).radius();
    if (radius <= kTol)
      return upper;
    // No chord of the circle is longer than its diameter.
    if (r >= 2.0 * radius)
      return std::max(upper, startParam + OdPI);
    // The parameter is the angle, and a chord r spans 2 * asin(r / 2R). For r equal to the radius
    // R that is a third of pi.
    return startParam + 2.0 * std::asin(r / (2.0 * radius));
  }
  case OdGe::kEllipArc3d:
  {
    const OdGeEllipArc3d& e = static_cast<const OdGeEllipArc3d&>(curve);
    if (e.isCircular())
    {
      try
      {
        const OdGeCircArc3d arc(e.center(), e.normal(), e.majorAxis(), e.majorRadius(), e.startAng(), e.endAng());
        return rayStrokeEnd(arc, startParam, r);
      }
      catch (const OdError&)
      {
        // A degenerate circle is measured as any other curve below.
      }
    }
    break;
  }
  case OdGe::kPolyline3d:
  {
    const OdGePoint3dArray& v = static_cast<const OdGePolyline3d&>(curve).getFitPoints();
    const int n = int(v.size());
    if (n < 2)
      return upper;
    // Vertices sit at whole parameters, so a start at 2.5 looks at vertex 3 first. The clamp below
    // keeps a start at or past the end on the last segment.
    int next = startParam < 0.0 ? 1 : int(std::floor(startParam)) + 1;
    next = std::max(1, std::min(next, n - 1));
    // The first chord begins at the start point itself, not at the vertex before it.
    OdGePoint3d p0 = centre;
    double p0Param = startParam;
    for (int j = next; j < n; ++j)
    {
      const OdGePoint3d& p1 = v[unsigned(j)];
      const bool last = j == n - 1;
      const OdGeVector3d d = p1 - p0, w = p0 - centre;
      // Coefficients of a * t * t + b * t + cc = 0, whose roots are the points p0 + t * d at
      // distance r from the centre.
      const double a = d.dotProduct(d), b = 2.0 * d.dotProduct(w), cc = w.dotProduct(w) - r * r;
      bool hit = false;
      double t = 0.0;
      if (a <= kTol * kTol)
      {
        // A chord of no length: only the linear form is left.
        if (std::fabs(b) > kTol)
        {
          t = -cc / b;
          hit = t >= -kTol;
        }
      }
      else
      {
        const double disc = b * b - 4.0 * a * cc;
        if (disc >= -kTol)
        {
          const double root = std::sqrt(std::max(0.0, disc));
          const double t1 = (-b - root) / (2.0 * a), t2 = (-b + root) / (2.0 * a);
          // Takes the smaller root unless it lies behind p0. When p0 is inside the sphere, the
          // larger root is the way out.
          t = t1 < -kTol ? t2 : t1;
          const bool bothInside = p0.distanceTo(centre) < r && p1.distanceTo(centre) < r;
          // The last segment may be extended past its end, so that an overrunning ray gets an end
          // beyond the curve. On earlier ones the point must lie on the segment, and a segment
          // wholly inside the sphere is passed over.
          hit = last ? t >= -kTol : (!bothInside && t >= -kTol && t <= 1.0000000001);
        }
      }
      // Interpolates between the parameters of the chord's ends. For vertices (0,0), (10,0),
      // (10,20), a start at 0.5 and r = 13, the second chord gives t = 0.6 and the parameter 1.6,
      // the point (10,12).
      if (hit)
        return p0Param + std::max(0.0, t) * (double(j) - p0Param);
      p0 = p1;
      p0Param = double(j);
    }
    return upper;
  }
  default:
    break;
  }

  // Any other curve: sampled a window of r at a time, each chord cut with
  // the sphere of radius r round the start.
  const double eps = m_deviation > 0 ? m_deviation : 0.5;
  double from = std::max(lower, std::min(startParam, upper));
  const double total = curve.length(from, upper, kLengthTol);
  // Each window covers r along the curve. A curve that bends may need several before it is r away
  // in a straight line; the cap bounds the loop for a tiny r.
  const double windows = r > kTol ? std::min(total / r + 2.0, double(kMaxRepetitions)) : 1.0;
  for (int window = 0; window < int(windows) + 1 && from < upper; ++window)
  {
    const double to = curve.paramAtLength(from, r, true, kLengthTol);
    OdGePoint3dArray points;
    OdGeDoubleArray params;
    curve.getSamplePoints(from, std::max(to, from), eps, points, params);
    for (unsigned k = 0; k + 1 < points.size() && k + 1 < params.size(); ++k)
    {
      OdGeVector3d direction;
      double t1 = 0.0, t2 = 0.0;
      if (!lineSphereParameters(centre, r, points[k], points[k + 1], direction, t1, t2))
        continue;
      // The chord leaves the sphere where its larger root lies on it.
      if (t1 >= -kTol && t1 <= 1.0 + kTol && points[k].distanceTo(centre) <= r + kTol)
        return params[k] + std::max(0.0, std::min(1.0, t1)) * (params[k + 1] - params[k]);
    }
    // A window that does not advance would repeat itself until the count runs out.
    if (!(to > from))
      break;
    from = to;
  }
  return upper;
}

// ---------------------------------------------------------------------------
// Symbols at the origin, the end and the vertices of the curve

void OdGiDgLinetypeApplierImpl::placeEndSymbols(const OdGiDgLinetypeComponent& c, const OdGeCurve3d* pOffset)
{
  OdGeInterval range;
  const OdGeCurve3d& curve = walkedCurve(pOffset, range);
  const double lower = range.lowerBound(), upper = range.upperBound();
  for (std::size_t i = m_firstSymbolStroke; i < c.strokes.size(); ++i)
  {
    const Stroke& st = c.strokes[i];
    if (!st.hasSymbol())
      continue;
    if (st.symbolFlags & kSymbolAtOrigin)
      m_pSegTaker->symbol(st, false, std::nullopt, std::nullopt, lower, lower);
    if (st.symbolFlags & kSymbolAtEnd)
      m_pSegTaker->symbol(st, false, std::nullopt, std::nullopt, upper, upper);
    // Vertex symbols need a path known to have vertices and something between its ends. The origin
    // and end symbols above are placed regardless.
    if ((st.symbolFlags & kSymbolAtVertices) == 0 || !hasFlag(kVertices) || isSingleLine(curve))
      continue;
    const OdGeCurve3d* path = &curve;
    while (const OdGeCurve3d* inner = wrappedCurve(*path))
      path = inner;
    if (path->type() == OdGe::kPolyline3d)
    {
      const int n = static_cast<const OdGePolyline3d&>(*path).numFitPoints();
      // Inner vertices only, at parameters equal to their indices: five points give 1, 2 and 3.
      // The first and last belong to the origin and end flags.
      for (int v = 1; v + 1 < n; ++v)
        m_pSegTaker->symbol(st, false, std::nullopt, std::nullopt, double(v), double(v));
    }
    else if (path->type() == OdGe::kCompositeCrv3d)
    {
      const OdGeCompositeCurve3d& composite = static_cast<const OdGeCompositeCurve3d&>(*path);
      OdGeCurve3dPtrArray members;
      composite.getCurveList(members);
      for (unsigned p = 1; p < members.size(); ++p)
      {
        // A joint is the start of a member after the first. Members have parameter ranges of their
        // own, so the start is converted to a parameter of the whole curve.
        const double at = composite.localToGlobalParam(members[p]->interval().lowerBound(), int(p));
        m_pSegTaker->symbol(st, false, std::nullopt, std::nullopt, at, at);
      }
    }
  }
  m_firstSymbolStroke = kNoStroke;
}
