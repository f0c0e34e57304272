/*
 * Decides whether an element bounds an area and turns such elements into point loops that can be
 * laid in a plane and merged into one outline. closedArea and closedCell recurse through nested
 * cells, while strokeOutline turns one closed element into points. OdDgPolygonLoops gathers loops
 * in world coordinates through addElementAt, and setFromElementInPlane then stores the plane and
 * calls transformToPlane, which overwrites the points with plane coordinates. setFromElement first
 * derives that plane from the points and then gathers again. Loop 0 acts as the outer loop when
 * mergeHolesIntoOuterLoop splices the others into it.
 */
#include "cells/DgPolygonLoops.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "detailing/DgDetailingSymbol.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "solids/DgSurfaceSolidAccessor.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiConveyorGeometry.h"

namespace
{
// These are the type codes of the DGN format itself, compared directly with getElementType(), so
// the values cannot be renumbered.
enum : OdUInt32
{
  kTypeCell = 2,
  kTypeShape = 6,
  kTypeComplexShape = 14,
  kTypeEllipse = 15,
  kTypeBSplineCurve = 27,
  kTypeMultiline = 36
};

// Cells nest no deeper than this in any file that reads; a deeper chain is
// damage, and stops the walk rather than the stack.
constexpr int kMaxDepth = 64;
// Closed B-spline curves are sampled at this many points per loop.
constexpr int kCurveSamples = 256;
// Without a deviation, multiline vertices closer than this to the last
// kept one add no joint.
constexpr double kMultilineTolerance = 1e-10;

// An element without a display block counts as a solid: the property bit is asked for only when
// the block is there.
bool holeFlag(const OdDgGraphicsElement& g)
{
  return g.displayHeader().hasDisplayBlock() && g.getPropertyBit15();
}

// Without a display block the answer is false, so strokeOutline treats such an element as 2D and
// sets its z to 0.
bool is3d(const OdDgGraphicsElement& g)
{
  return g.displayHeader().hasDisplayBlock() && g.get3dFlag();
}

// Both the type code and the class must match, because an element can carry the cell type code
// without being an OdDgCellHeaderElement.
bool isCell(const OdDgElement& e)
{
  return e.getElementType() == kTypeCell && dynamic_cast<const OdDgCellHeaderElement*>(&e);
}

// Each desc() is tested before use so that a null class descriptor is not handed to isKindOf;
// isRegion does the same.
bool isDetailingSymbol(const OdDgElement& e)
{
  return (OdDgDetailingSymbolCellHeader2d::desc() && e.isKindOf(OdDgDetailingSymbolCellHeader2d::desc())) ||
         (OdDgDetailingSymbolCellHeader3d::desc() && e.isKindOf(OdDgDetailingSymbolCellHeader3d::desc()));
}

bool isRegion(const OdDgElement& e)
{
  return (OdDgAssocRegion2d::desc() && e.isKindOf(OdDgAssocRegion2d::desc())) ||
         (OdDgAssocRegion3d::desc() && e.isKindOf(OdDgAssocRegion3d::desc()));
}

bool closedBSpline(const OdDgElement& e)
{
  if (const OdDgBSplineCurve2d* c2 = dynamic_cast<const OdDgBSplineCurve2d*>(&e))
    return c2->isClosed();
  if (const OdDgBSplineCurve3d* c3 = dynamic_cast<const OdDgBSplineCurve3d*>(&e))
    return c3->isClosed();
  return false;
}

// Declared ahead because closedCell and closedArea call each other; depth grows by one with each
// level of cell nesting.
bool closedArea(const OdDgGraphicsElement& e, bool strict, bool multilineCounts, bool lenient, int depth);

// Walks the members in order and stops at the first one that settles the answer. A cell with no
// accepted member ends with result still false, so an empty cell bounds nothing.
bool closedCell(const OdDgCellHeaderElement& cell, bool strict, bool lenient, int depth)
{
  if (isDetailingSymbol(cell) || depth > kMaxDepth)
    return false;
  const bool areaFlag = cell.areaFlag();
  bool result = false;
  bool first = true;
  int closedLeaves = 0;
  for (const OdDgElementPtr& member : cell.members(true))
  {
    const OdDgGraphicsElement* child = dynamic_cast<const OdDgGraphicsElement*>(member.get());
    // Members are asked without multilineCounts, so a multiline inside a cell does not count as
    // closed whatever the caller passed for the cell itself. A member that is no graphic element
    // is treated like an open one.
    if (!child || !closedArea(*child, false, false, lenient, depth + 1))
    {
      if (areaFlag && lenient)
        continue;
      return false;
    }
    if (strict)
    {
      if (isCell(*child))
      {
        if (areaFlag && lenient)
          continue;
        return false;
      }
      ++closedLeaves;
    }
    const bool hole = holeFlag(*child);
    // Without the area flag the sequence must be solid, hole, hole: a leading hole fails, and so
    // does solid, solid. With the flag a leading hole passes, and solid, solid passes too unless
    // strict is set.
    if (first ? (hole && !areaFlag) : (!hole && !(areaFlag && !strict)))
      return false;
    // Returning here also skips the strict count below, so with lenient a single accepted member
    // is enough.
    if (lenient)
      return true;
    result = true;
    first = false;
  }
  // Under strict a cell holding one shape gives closedLeaves 1 and fails, while a shape followed
  // by one hole gives 2 and passes. Without strict both pass.
  return strict ? (result && closedLeaves > 1) : result;
}

// The simple types answer at once; only cells need a walk, and their answers are stored on the
// cell so that repeated queries need not visit the members again.
bool closedArea(const OdDgGraphicsElement& e, bool strict, bool multilineCounts, bool lenient, int depth)
{
  switch (e.getElementType())
  {
  case kTypeShape:
  case kTypeComplexShape:
  case kTypeEllipse:
    return true;
  case kTypeMultiline:
    return multilineCounts;
  case kTypeBSplineCurve:
    return closedBSpline(e);
  case kTypeCell:
  {
    const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&e);
    if (!cell)
      return false;
    // One bit per option keeps the answers apart: strict with lenient gives 1 + 4 = 5, and no
    // options give 0. A new option that affects the result needs its own bit, or answers for
    // different questions would be mixed up.
    const unsigned optionSet = (strict ? 1u : 0u) | (multilineCounts ? 2u : 0u) | (lenient ? 4u : 0u);
    bool answer = false;
    if (cell->closedAreaAnswer(optionSet, answer))
      return answer;
    answer = closedCell(*cell, strict, lenient, depth);
    // A walk cut short by the depth limit is no answer to keep.
    if (depth <= kMaxDepth)
      cell->keepClosedAreaAnswer(optionSet, answer);
    return answer;
  }
  default:
    return false;
  }
}

// Steps evenly in parameter, not in arc length. The loop includes both ends, so 256 intervals give
// up to 257 points, and a closed curve ends where it began. Unusable parameter limits leave out as
// it was.
template <class Curve, class Point>
void sampleCurve(const Curve& c, OdGePoint3dArray& out)
{
  double t0 = 0, t1 = 0;
  if (c.getStartParam(t0) != eOk || c.getEndParam(t1) != eOk || !std::isfinite(t0) || !std::isfinite(t1))
    return;
  for (int i = 0; i <= kCurveSamples; ++i)
  {
    Point p;
    // A parameter that fails to evaluate is left out, so the outline may have fewer points but
    // holds no invented ones.
    if (c.getPointAtParam(t0 + (t1 - t0) * i / kCurveSamples, p) != eOk)
      continue;
    OdGePoint3d q(p.x, p.y, 0.0);
    // The test has to be made at compile time, since a 2D point type has no z member to read.
    if constexpr (std::is_same<Point, OdGePoint3d>::value)
      q.z = p.z;
    out.append(q);
  }
}
} // namespace

bool OdDgElementHelpers::isClosedAreaElement(const OdDgGraphicsElementPtr& element, bool strict,
                                             bool multilineCounts, bool lenient)
{
  return !element.isNull() && isClosedAreaElement(*element, strict, multilineCounts, lenient);
}

bool OdDgElementHelpers::isClosedAreaElement(const OdDgGraphicsElement& element, bool strict, bool multilineCounts,
                                             bool lenient)
{
  return closedArea(element, strict, multilineCounts, lenient, 0);
}

// Either mark is enough. closedCell relies on it to allow a hole as the first member and, without
// strict, further solids after it.
bool OdDgCellHeaderElement::areaFlag() const
{
  return hasLinkage(0x7D28) || !getStringLinkageText(38).isEmpty();
}

// Points are gathered in a local array first, so a failure part way leaves the caller's array
// untouched and the flattening of z reaches only this element's points. Shapes return their
// vertices as they are; the deviation matters only for curved outlines.
bool strokeOutline(const OdDgElement& e, double deviation, OdGePoint3dArray& points)
{
  OdGePoint3dArray pts;
  switch (e.getElementType())
  {
  case kTypeShape:
    if (const OdDgMultiVertex2d* s2 = dynamic_cast<const OdDgMultiVertex2d*>(&e))
      for (const OdGePoint3d& p : s2->getVertices3d())
        pts.append(p);
    else if (const OdDgMultiVertex3d* s3 = dynamic_cast<const OdDgMultiVertex3d*>(&e))
      for (const OdGePoint3d& p : s3->getVertices3d())
        pts.append(p);
    else
      return false;
    break;
  case kTypeEllipse:
  {
    const OdDgEllipse2d* e2 = dynamic_cast<const OdDgEllipse2d*>(&e);
    const OdDgEllipse3d* e3 = dynamic_cast<const OdDgEllipse3d*>(&e);
    if (!(e2 ? e2->getStrokePoints(pts, deviation) : (e3 && e3->getStrokePoints(pts, deviation))))
      return false;
    break;
  }
  case kTypeComplexShape:
  {
    const OdDgComplexCurve* c = dynamic_cast<const OdDgComplexCurve*>(&e);
    std::vector<OdGePoint3d> stroke;
    if (!c)
      return false;
    c->getStrokePoints(stroke, deviation);
    for (const OdGePoint3d& p : stroke)
      pts.append(p);
    break;
  }
  case kTypeBSplineCurve:
  {
    // A curve is stroked to the deviation asked; without one it is sampled
    // evenly.
    if (deviation > 0.0 && std::isfinite(deviation))
    {
      OdGeNurbCurve3d curve;
      if (const OdDgBSplineCurve2d* b2 = dynamic_cast<const OdDgBSplineCurve2d*>(&e))
        b2->getNurbCurve(curve);
      else if (const OdDgBSplineCurve3d* b3 = dynamic_cast<const OdDgBSplineCurve3d*>(&e))
        b3->getNurbCurve(curve);
      std::vector<OdGePoint3d> stroke;
      OdGiGeometrySimplifier::tessellateNurbs(curve, deviation, stroke);
      for (const OdGePoint3d& p : stroke)
        pts.append(p);
      // The break leaves the switch. When tessellation yields no points, control goes on to the
      // even sampling below instead of returning an empty outline.
      if (!pts.isEmpty())
        break;
    }
    if (const OdDgCurveElement2d* c2 = dynamic_cast<const OdDgCurveElement2d*>(&e))
      sampleCurve<OdDgCurveElement2d, OdGePoint2d>(*c2, pts);
    else if (const OdDgCurveElement3d* c3 = dynamic_cast<const OdDgCurveElement3d*>(&e))
      sampleCurve<OdDgCurveElement3d, OdGePoint3d>(*c3, pts);
    else
      return false;
    break;
  }
  default:
    return false;
  }
  const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(&e);
  if (g && !is3d(*g))
    for (OdGePoint3d& p : pts)
      p.z = 0.0;
  points.append(pts);
  return true;
}

namespace
{
// One profile element as points: the area outlines as strokeOutline
// gives them, open curves (lines, line strings, arcs, complex strings) by
// their own strokes.
bool strokeProfileElement(const OdDgGraphicsElement& e, double tolerance, OdGePoint3dArray& out)
{
  // A false result has appended nothing, so the open-curve cases below start from an unchanged
  // out.
  if (strokeOutline(e, tolerance, out))
    return true;
  OdGePoint3dArray pts;
  if (const OdDgLine3d* l3 = dynamic_cast<const OdDgLine3d*>(&e))
  {
    pts.append(l3->getStartPoint());
    pts.append(l3->getEndPoint());
  }
  else if (const OdDgLine2d* l2 = dynamic_cast<const OdDgLine2d*>(&e))
  {
    pts.append(OdGePoint3d(l2->getStartPoint().x, l2->getStartPoint().y, 0.0));
    pts.append(OdGePoint3d(l2->getEndPoint().x, l2->getEndPoint().y, 0.0));
  }
  else if (const OdDgMultiVertex3d* v3 = dynamic_cast<const OdDgMultiVertex3d*>(&e))
    v3->getStrokePoints(pts, true, tolerance);
  else if (const OdDgMultiVertex2d* v2 = dynamic_cast<const OdDgMultiVertex2d*>(&e))
    v2->getStrokePoints(pts, true, tolerance);
  else if (const OdDgArc3d* a3 = dynamic_cast<const OdDgArc3d*>(&e))
    a3->getStrokePoints(pts, tolerance);
  else if (const OdDgArc2d* a2 = dynamic_cast<const OdDgArc2d*>(&e))
    a2->getStrokePoints(pts, tolerance);
  else if (const OdDgComplexCurve* c = dynamic_cast<const OdDgComplexCurve*>(&e))
  {
    std::vector<OdGePoint3d> stroke;
    c->getStrokePoints(stroke, tolerance);
    for (const OdGePoint3d& p : stroke)
      pts.append(p);
  }
  else
    return false;
  out.append(pts);
  return true;
}
} // namespace

// Parts are joined in stored order and direction; none is reversed to fit its neighbour. Lines
// (0,0)-(4,0), (4,0)-(4,3) and (4,3)-(0,0) give 2, 3 and then 4 points, at which stage the first
// equals the last and the walk ends, leaving later parts unread.
bool odDgCollectProfileOutline(OdGePoint3dArray& points, const OdDgElementPtr& element, double tolerance)
{
  const OdDgSurfaceSolidAccessor accessor(element);
  OdDgProfileElementPairArray profiles;
  accessor.collectProfiles(profiles);
  // Points already in the array belong to the caller. Measuring from this index keeps them out of
  // the closing test, the joint test and the return value.
  const std::size_t before = points.size();
  const auto closed = [&] {
    // At least three new points are required, because a single point would equal itself and pass
    // as closed.
    return points.size() > before + 2 && points[before].isEqualTo(points[points.size() - 1]);
  };
  for (const OdDgProfileElementPair& profile : profiles)
    for (const OdSmartPtr<OdDgGraphicsElement>& part : profile.boundaryElements)
    {
      if (part.isNull())
        continue;
      OdGePoint3dArray stroke;
      // A part that cannot be stroked is passed over without failing the whole outline.
      if (!strokeProfileElement(*part, tolerance, stroke) || stroke.isEmpty())
        continue;
      std::size_t first = 0;
      if (points.size() > before && points[points.size() - 1].isEqualTo(stroke[0]))
        first = 1;
      for (std::size_t i = first; i < stroke.size(); ++i)
        points.append(stroke[i]);
      if (closed())
        return true;
    }
  return points.size() > before;
}

// ---- OdDgPolygonLoops ----------------------------------------------------

void OdDgPolygonLoops::addElement(const OdDgGraphicsElement& element, OdUInt32 fromLine, OdUInt32 toLine,
                                  bool closedOnly, bool skipHoles, double deviation)
{
  addElementAt(element, fromLine, toLine, closedOnly, skipHoles, deviation, 0);
}

// Recurses through cells and adds at most one loop for each other element. Whatever loops are
// already held stay in front of the new ones.
void OdDgPolygonLoops::addElementAt(const OdDgGraphicsElement& element, OdUInt32 fromLine, OdUInt32 toLine,
                                    bool closedOnly, bool skipHoles, double deviation, int depth)
{
  const OdUInt32 type = element.getElementType();
  if (type == kTypeCell)
  {
    const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&element);
    // A cell nested too deeply is dropped silently, without an error.
    if (!cell || depth > kMaxDepth)
      return;
    const bool region = isRegion(*cell);
    for (const OdDgElementPtr& member : cell->members(true))
    {
      const OdDgGraphicsElement* child = dynamic_cast<const OdDgGraphicsElement*>(member.get());
      if (!child)
        throw OdError(eNotThatKindOfClass);
      // Line numbers apply only to a multiline passed in directly, so members get 0 and 0. Hole
      // skipping is decided afresh by each cell from whether it is a region.
      addElementAt(*child, 0, 0, closedOnly, region, deviation, depth + 1);
    }
    // Must return before the size check at the end, which assumes that a loop has just been
    // appended; after a cell, the last loop may be an older one or not exist.
    return;
  }
  if (type == kTypeMultiline)
  {
    OdDgPolygonLoop& loop = appendLoop();
    loop.hole = false;
    // The band is kept to the deviation asked: vertices within it of the
    // last kept one add no joint.
    const double tolerance = deviation > 0.0 && std::isfinite(deviation) ? deviation : kMultilineTolerance;
    collectMultilineFillBoundary(loop.points, OdDgElementPtr(const_cast<OdDgGraphicsElement*>(&element)),
                                 fromLine, toLine, tolerance);
  }
  else
  {
    // This filter comes before appendLoop, so a rejected element leaves no empty loop behind.
    if (closedOnly && !OdDgElementHelpers::isClosedAreaElement(element, false, false, false))
      return;
    const bool hole = holeFlag(element);
    if (skipHoles && hole)
      return;
    OdDgPolygonLoop& loop = appendLoop();
    loop.hole = hole;
    strokeOutline(element, deviation, loop.points);
  }
  // Also removes the empty loop left when strokeOutline refuses the element or a multiline yields
  // no boundary.
  if (m_loops.last().points.size() <= 2)
    m_loops.removeLast();
}

// The element and axis checks come before the loops are cleared, so a rejected call keeps the
// earlier contents.
void OdDgPolygonLoops::setFromElementInPlane(const OdDgGraphicsElement& element, const OdGePoint3d& origin,
                                             const OdGeVector3d& normal, const OdGeVector3d& xAxis,
                                             OdUInt32 fromLine, double deviation, OdUInt32 toLine, bool closedOnly,
                                             bool skipHoles)
{
  if (!OdDgElementHelpers::isClosedAreaElement(element, false, element.getElementType() == kTypeMultiline,
                                               closedOnly))
    throw OdError(eNotThatKindOfClass);
  const double nl = normal.length(), xl = xAxis.length();
  // Written as !(length > 0) so that NaN is refused along with zero.
  if (!(nl > 0.0) || !(xl > 0.0) || !std::isfinite(nl) || !std::isfinite(xl))
    throw OdError(eNotThatKindOfClass);
  // This is the absolute cosine of the angle between the axes. Normal (0,0,2) with xAxis
  // (1,0,0.02) gives about 0.02 and is refused; xAxis (1,0,0.005) gives about 0.005 and is
  // accepted.
  if (std::fabs(normal.dotProduct(xAxis)) / (nl * xl) > 0.01)
    throw OdError(eInvalidInput);
  m_loops.clear();
  addElement(element, fromLine, toLine, closedOnly, skipHoles, deviation);
  // Normal, axis and origin must be stored before transformToPlane, which reads all three.
  m_normal = normal / nl;
  m_xAxis = xAxis / xl;
  m_origin = origin;
  transformToPlane();
}

// The first gathering serves only to find the plane; setFromElementInPlane then clears the loops
// and collects them again.
void OdDgPolygonLoops::setFromElement(const OdDgGraphicsElement& element, double deviation)
{
  m_loops.clear();
  addElement(element, 0, 0, false, false, deviation);
  if (m_loops.isEmpty())
    throw OdError(eInvalidInput);
  // Held as a copy, not a reference: it is passed on as the origin, and the call at the end clears
  // the array it comes from.
  const OdGePoint3d p0 = m_loops[0].points[0];
  OdGePoint3d farPoint = p0;
  double farthest = 0.0;
  for (const OdDgPolygonLoop& loop : m_loops)
    for (const OdGePoint3d& q : loop.points)
    {
      const double d = q.distanceTo(p0);
      if (d > farthest)
      {
        farthest = d;
        farPoint = q;
      }
    }
  // The line from the farthest point to p0 serves as a long baseline. The point farthest from that
  // line gives the longest cross product, and so the steadiest normal.
  const OdGeVector3d d = p0 - farPoint;
  OdGeVector3d kept;
  double keptLength = 0.0;
  for (const OdDgPolygonLoop& loop : m_loops)
  {
    for (const OdGePoint3d& q : loop.points)
    {
      const OdGeVector3d c = d.crossProduct(p0 - q);
      const double l = c.length();
      if (l > keptLength)
      {
        keptLength = l;
        kept = c;
      }
    }
    // The kept vector only ever grows, so in effect this fires after loop 0: the outer loop itself
    // must have a point off the baseline, even if a later loop would span a plane.
    if (kept.isZeroLength())
      throw OdError(eInvalidInput);
  }
  const OdGeVector3d n = kept / keptLength;
  OdGeVector3d x(1.0, 0.0, 0.0);
  // (n.y, -n.x, 0) is perpendicular to n and horizontal: n = (0,1,0) gives x = (1,0,0). For a
  // vertical normal it would have no length, so world X stays in use.
  if (n.x != 0.0 || n.y != 0.0)
    x = OdGeVector3d(n.y, -n.x, 0.0).normal(OdGeGlobals::zeroTolerance);
  setFromElementInPlane(element, p0, n, x, 0, deviation, 0, false, false);
}

// Minimum above maximum marks the extents as empty.
void OdDgPolygonLoops::setEmptyExtents()
{
  m_min.set(1e20, 1e20, 1e20);
  m_max.set(-1e20, -1e20, -1e20);
}

// Replaces the points in place, so calling it twice would map points that are already in plane
// coordinates.
void OdDgPolygonLoops::transformToPlane()
{
  OdGeMatrix3d toPlane;
  // The third axis is minus the normal, which keeps the system right-handed with the other two in
  // this order. With origin 0, normal (0,0,1) and xAxis (1,0,0), the world point (3,5,0) becomes
  // (5,3,0).
  toPlane.setCoordSystem(m_origin, m_normal.crossProduct(m_xAxis), m_xAxis, -m_normal);
  toPlane.invert();
  if (m_loops.isEmpty())
  {
    setEmptyExtents();
    return;
  }
  double zSum = 0.0;
  std::size_t count = 0;
  for (OdDgPolygonLoop& loop : m_loops)
    for (OdGePoint3d& p : loop.points)
    {
      p.transformBy(toPlane);
      zSum += p.z;
      ++count;
    }
  // The mean below divides by count, so loops without any points must stop here.
  if (count == 0)
    return;
  setEmptyExtents();
  // The mean needs every z, so flattening takes a second pass, which also collects the extents.
  const double mean = zSum / static_cast<double>(count);
  bool firstPoint = true;
  for (OdDgPolygonLoop& loop : m_loops)
    for (OdGePoint3d& p : loop.points)
    {
      p.z = mean;
      if (firstPoint)
      {
        m_min = m_max = p;
        firstPoint = false;
        continue;
      }
      m_min.set(std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z));
      m_max.set(std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z));
    }
}

// A closed square of side 10 has length 40 and a limit of 2, so all four edges are split and 5
// points become 13. The closing edge takes part only if the loop repeats its first point at the
// end.
void OdDgPolygonLoops::densifyOuterLoop()
{
  if (m_loops.isEmpty())
    return;
  const OdGePoint3dArray& pts = m_loops[0].points;
  const unsigned n = pts.size();
  // With no points, the unsigned n - 1 used below would wrap around.
  if (n == 0)
    return;
  double total = 0.0;
  for (unsigned i = 0; i + 1 < n; ++i)
    total += pts[i].distanceTo(pts[i + 1]);
  const double limit = total / 20.0;
  OdGePoint3dArray out;
  out.reserve(n * 3);
  for (unsigned i = 0; i + 1 < n; ++i)
  {
    const OdGePoint3d& a = pts[i];
    const OdGePoint3d& b = pts[i + 1];
    out.append(a);
    if (a.distanceTo(b) > limit)
    {
      out.append(a + (b - a) / 3.0);
      out.append(a + (b - a) * (2.0 / 3.0));
    }
  }
  out.append(pts[n - 1]);
  m_loops[0].points = out;
}

// Hole points keep their stored direction. An empty hole gets no bridge but is still removed with
// the others.
void OdDgPolygonLoops::mergeHolesIntoOuterLoop()
{
  if (m_loops.size() < 2)
    return;
  // Has to happen before the bridges are found, since they store indices into the outer points.
  // The added points also give several holes more places to attach.
  if (m_loops.size() > 2 && m_loops[0].points.size() <= 19)
    densifyOuterLoop();
  struct Bridge
  {
    unsigned outer, hole, loop;
  };
  std::vector<Bridge> bridges;
  const OdGePoint3dArray& outer = m_loops[0].points;
  // The strict comparison keeps the lowest index on a tie, so a closed loop answers with its first
  // point rather than the repeat at its end.
  auto nearest = [](const OdGePoint3dArray& pts, const OdGePoint3d& to) {
    unsigned best = 0;
    double bestDist = HUGE_VAL;
    for (unsigned i = 0; i < pts.size(); ++i)
    {
      const double d = pts[i].distanceTo(to);
      if (d < bestDist)
      {
        bestDist = d;
        best = i;
      }
    }
    return best;
  };
  for (unsigned h = 1; h < m_loops.size(); ++h)
  {
    const OdGePoint3dArray& hole = m_loops[h].points;
    if (hole.isEmpty() || outer.isEmpty())
      continue;
    // Two searches in turn: the outer point nearest to the hole's first point, then the hole point
    // nearest to that outer point. The pair need not be the shortest one possible.
    const unsigned o = nearest(outer, hole[0]);
    const unsigned j = nearest(hole, outer[o]);
    bridges.push_back({o, j, h});
  }
  for (std::size_t p = 0; p < bridges.size(); ++p)
    for (std::size_t q = p + 1; q < bridges.size(); ++q)
      if (bridges[q].outer < bridges[p].outer)
        std::swap(bridges[p], bridges[q]);
  OdGePoint3dArray merged;
  for (unsigned i = 0; i < outer.size(); ++i)
  {
    for (const Bridge& b : bridges)
    {
      if (b.outer != i)
        continue;
      // For outer point O and hole A B C D A entered at index 2, this emits O C D A B C, and the
      // append after the bridge loop adds O again. The hole is thus closed on C before the path
      // returns to O.
      merged.append(outer[i]);
      const OdGePoint3dArray& hole = m_loops[b.loop].points;
      unsigned k = b.hole;
      for (unsigned step = 0; step < hole.size(); ++step)
      {
        merged.append(hole[k]);
        // A closed hole repeats its first point at the end: wrapping goes
        // on from index 1.
        k = k + 1 < hole.size() ? k + 1 : (hole.size() > 1 ? 1 : 0);
      }
    }
    merged.append(outer[i]);
  }
  // The holes were needed until the merged copy was complete. Removing from the back keeps the
  // remaining indices valid, and the early return for fewer than two loops ensures the unsigned
  // counter starts at 1 or more.
  for (unsigned h = m_loops.size() - 1; h >= 1; --h)
    m_loops.removeAt(h);
  m_loops[0].points = merged;
}

void OdDgPolygonLoops::addLoop(const OdGePoint3dArray& points)
{
  OdDgPolygonLoop loop;
  loop.points = points;
  m_loops.append(loop);
}

// The reference is good only until the array grows or shrinks again, so a caller should fill the
// loop before adding another.
OdDgPolygonLoop& OdDgPolygonLoops::appendLoop()
{
  return m_loops.append();
}

// Later loops move down by one index; removing loop 0 makes the next loop the outer one.
void OdDgPolygonLoops::removeLoop(unsigned index)
{
  if (index >= m_loops.size())
    throw OdError(eInvalidIndex);
  m_loops.removeAt(index);
}

OdDgPolygonLoop& OdDgPolygonLoops::loopAt(unsigned index)
{
  if (index >= m_loops.size())
    throw OdError(eInvalidIndex);
  return m_loops[index];
}

const OdDgPolygonLoop& OdDgPolygonLoops::loopAt(unsigned index) const
{
  if (index >= m_loops.size())
    throw OdError(eInvalidIndex);
  return m_loops[index];
}
