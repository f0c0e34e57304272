/*
 * Turns boundary elements into chained 3D curves, closes the resulting loops, rotates copies of
 * them and finds the normal of their plane. odDgAppendElementCurves picks a converter by element
 * type; cells and complex elements call it again for their members, while a per-thread counter
 * bounds the nesting. Open pieces are compared with the end of the last loop through joinOf, so
 * the order in which elements arrive decides how they chain. Shapes, ellipses and closed NURBS
 * curves take a loop through openOwnLoop instead. Small gaps may remain after appending;
 * odDgCloseProfileLoops accepts or closes them afterwards.
 */
#include "solids/DgProfileCurves.h"

#include <algorithm>
#include <cmath>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgGeometryUtils.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePoint3dArray.h"
#include "storage/DgElementIterator.h"

namespace
{
// A piece that starts within kSnapTol of the loop's end counts as joined and is left untouched.
// The wider kLoopTol decides whether a gap needs a connecting line and whether a loop is closed.
constexpr double kSnapTol = 1e-10;
constexpr double kLoopTol = 1e-6;

typedef std::shared_ptr<OdGeCurve3d> CurvePtr;

OdGePoint3d to3d(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
OdGeVector3d to3d(const OdGeVector2d& v) { return OdGeVector3d(v.x, v.y, 0.0); }

OdGeEllipArc3d to3d(const OdGeEllipArc2d& a)
{
  return OdGeEllipArc3d(to3d(a.center()), to3d(a.majorAxis()), to3d(a.minorAxis()), a.majorRadius(),
                        a.minorRadius(), a.startAng(), a.endAng());
}

// The loop that new curves join is the last one. An empty profile gets its first loop here, with
// isHole still false, so converters also work when the caller made none.
OdDgProfileLoop& current(OdDgProfile& profile)
{
  if (profile.empty())
    profile.emplace_back();
  return profile.back();
}

// A closed boundary goes into a loop of its own.
void openOwnLoop(OdDgProfile& profile)
{
  // An empty last loop is used as it is and keeps its isHole flag, so the first boundary of a
  // profile does not become a hole.
  if (!current(profile).curves.empty())
  {
    profile.emplace_back();
    profile.back().isHole = true;
  }
}

bool isArc(const OdGeCurve3d& c) { return c.type() == OdGe::kCircArc3d || c.type() == OdGe::kEllipArc3d; }

// How an open piece from A to B joins the current loop ending at P: as it
// is, into a new loop (the current one's own ends are nearer each other
// than either end of the piece), or reversed when B is nearer P.
enum class Join
{
  kAsIs,
  kNewLoop,
  kAtEnd,
  kAtEndReversed
};

// Chooses by distance from the loop's end P. With a loop from (0,0) to (1,0), a piece from (5,0)
// to (1,0.01) has da = 4, db = 0.01 and gap = 1: the gap is not below db, so the piece is joined
// reversed. If the loop were closed, gap would be 0 and a piece lying away from P would open a new
// loop.
Join joinOf(const OdDgProfileLoop& loop, const OdGePoint3d& a, const OdGePoint3d& b)
{
  if (loop.curves.empty())
    return Join::kAsIs;
  const OdGePoint3d p = odDgCurveEndPoint(*loop.curves.back());
  const double da = a.distanceTo(p), db = b.distanceTo(p);
  // This test comes before the gap test, so a piece starting exactly at the end of an already
  // closed loop still joins that loop.
  if (da <= kSnapTol)
    return Join::kAsIs;
  const double gap = odDgCurveStartPoint(*loop.curves.front()).distanceTo(p);
  if (gap < da && gap < db)
    return Join::kNewLoop;
  return da > db ? Join::kAtEndReversed : Join::kAtEnd;
}

// Brings the curve's start exactly onto p.
void moveStartTo(OdGeCurve3d& c, const OdGePoint3d& p)
{
  switch (c.type())
  {
  case OdGe::kLineSeg3d:
  {
    OdGeLineSeg3d& l = static_cast<OdGeLineSeg3d&>(c);
    l.set(p, l.endPoint());
    break;
  }
  case OdGe::kNurbCurve3d:
    static_cast<OdGeNurbCurve3d&>(c).setControlPointAt(0, p);
    break;
  default:
    c.transformBy(OdGeMatrix3d::translation(p - odDgCurveStartPoint(c)));
    break;
  }
}

// Changes the piece itself when it has to be reversed or moved, so the caller passes a curve that
// nothing else relies on.
void attachPiece(OdDgProfile& profile, const CurvePtr& piece)
{
  OdDgProfileLoop& loop = current(profile);
  switch (joinOf(loop, odDgCurveStartPoint(*piece), odDgCurveEndPoint(*piece)))
  {
  case Join::kAsIs:
    break;
  case Join::kNewLoop:
    profile.emplace_back();
    profile.back().isHole = true;
    break;
  case Join::kAtEndReversed:
    // Reversing comes first because moveStartTo acts on the start, and the end nearer the loop
    // becomes the start only after the reversal.
    piece->reverseParam();
    moveStartTo(*piece, odDgCurveEndPoint(*loop.curves.back()));
    break;
  case Join::kAtEnd:
    moveStartTo(*piece, odDgCurveEndPoint(*loop.curves.back()));
    break;
  }
  // The push goes through profile.back() and not through `loop`: after kNewLoop the new loop is
  // the last one, and emplace_back may have reallocated the vector and left `loop` dangling.
  profile.back().curves.push_back(piece);
}

// N points give N - 1 segments, and fewer than two points give none.
void appendSegments(OdDgProfileLoop& loop, const std::vector<OdGePoint3d>& points)
{
  for (std::size_t i = 1; i < points.size(); ++i)
    loop.curves.push_back(std::make_shared<OdGeLineSeg3d>(points[i - 1], points[i]));
}

// True says only that the element is of a vertex kind; the list may still be empty, so callers
// test for that themselves.
bool vertices(const OdDgGraphicsElement* element, std::vector<OdGePoint3d>& points)
{
  if (const OdDgMultiVertex3d* v3 = dynamic_cast<const OdDgMultiVertex3d*>(element))
  {
    for (OdUInt32 i = 0; i < v3->getVerticesCount(); ++i)
      points.push_back(v3->getVertexAt(i));
    return true;
  }
  if (const OdDgMultiVertex2d* v2 = dynamic_cast<const OdDgMultiVertex2d*>(element))
  {
    for (OdUInt32 i = 0; i < v2->getVerticesCount(); ++i)
      points.push_back(to3d(v2->getVertexAt(i)));
    return true;
  }
  return false;
}

// A NURBS piece: closed ones take a loop of their own, open ones join.
bool appendNurbs(OdDgProfile& profile, const std::shared_ptr<OdGeNurbCurve3d>& curve)
{
  // A curve without control points has no ends to chain, so it is refused before the profile is
  // touched.
  if (curve->numControlPoints() == 0)
    return false;
  if (curve->isClosed())
  {
    openOwnLoop(profile);
    profile.back().curves.push_back(curve);
    return true;
  }
  attachPiece(profile, curve);
  return true;
}

bool startPointOf(const OdDgElement* component, OdGePoint3d& point)
{
  if (const OdDgCurveElement3d* c3 = dynamic_cast<const OdDgCurveElement3d*>(component))
    return c3->getStartPoint(point) == eOk;
  if (const OdDgCurveElement2d* c2 = dynamic_cast<const OdDgCurveElement2d*>(component))
  {
    OdGePoint2d p;
    if (c2->getStartPoint(p) != eOk)
      return false;
    point = to3d(p);
    return true;
  }
  return false;
}

// Chains the members of a complex element in their stored order, bridging gaps between them with
// lines. With `shape` set the members start in a loop of their own, and a last line closes it
// where needed. A failing member ends the conversion, and the curves added before it stay in the
// profile.
bool appendComponents(const OdDgGraphicsElement* element, OdDgProfile& profile, bool shape)
{
  const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(element);
  if (!chain)
    return false;
  if (shape)
    openOwnLoop(profile);
  bool first = true;
  for (const OdDgElementPtr& member : chain->getMembers(true))
  {
    const OdDgGraphicsElement* component = dynamic_cast<const OdDgGraphicsElement*>(member.get());
    if (!component)
      return false;
    // The first member has no predecessor within this element, so no line is added before it; its
    // converter decides how it meets what the profile held before.
    if (!first)
    {
      OdGePoint3d start;
      if (!startPointOf(component, start))
        return false;
      OdDgProfileLoop& loop = current(profile);
      if (!loop.curves.empty())
      {
        const OdGePoint3d end = odDgCurveEndPoint(*loop.curves.back());
        // The line makes the member's start coincide with the loop's end, so joinOf then answers
        // kAsIs. Without it, a member across a wide gap could be reversed or put into a new loop.
        // A gap of 1e-7 gets no line here and is left to joinOf and moveStartTo.
        if (!end.isEqualTo(start, OdGeTol(kLoopTol)))
          loop.curves.push_back(std::make_shared<OdGeLineSeg3d>(end, start));
      }
    }
    first = false;
    if (!odDgAppendElementCurves(component, profile))
      return false;
  }
  if (shape)
  {
    OdDgProfileLoop& loop = current(profile);
    if (!loop.curves.empty())
    {
      const OdGePoint3d s = odDgCurveStartPoint(*loop.curves.front()), e = odDgCurveEndPoint(*loop.curves.back());
      if (!e.isEqualTo(s, OdGeTol(kLoopTol)))
        loop.curves.push_back(std::make_shared<OdGeLineSeg3d>(e, s));
    }
  }
  return true;
}

// Nesting depth of the conversion on this thread.
int& depth()
{
  // Thread-local, so conversions running on different threads do not use up each other's nesting
  // allowance.
  thread_local int d = 0;
  return d;
}

// The destructor lowers the count on each way out, exceptions included; a count left raised would
// make later conversions on the thread refuse too early.
struct DepthGuard
{
  DepthGuard() { ++depth(); }
  ~DepthGuard() { --depth(); }
};

void moveArc(OdGeCurve3d& c, const OdGeVector3d& d) { c.transformBy(OdGeMatrix3d::translation(d)); }
// The curve of an arc or ellipse element of either dimension (`E3`, `E2`),
// in space; null for an element of neither kind.
template <class E3, class E2> std::shared_ptr<OdGeEllipArc3d> ellipArcOf(const OdDgGraphicsElement* element)
{
  if (const E3* e3 = dynamic_cast<const E3*>(element))
    return std::make_shared<OdGeEllipArc3d>(e3->getEllipArc());
  if (const E2* e2 = dynamic_cast<const E2*>(element))
    return std::make_shared<OdGeEllipArc3d>(to3d(e2->getEllipArc()));
  return nullptr;
}

} // namespace

OdGePoint3d odDgCurveStartPoint(const OdGeCurve3d& curve)
{
  OdGePoint3d p;
  curve.hasStartPoint(p);
  return p;
}

OdGePoint3d odDgCurveEndPoint(const OdGeCurve3d& curve)
{
  OdGePoint3d p;
  curve.hasEndPoint(p);
  return p;
}

bool OdDgProfileLoop::isClosed(double tol) const
{
  if (curves.empty())
    return false;
  return odDgCurveStartPoint(*curves.front()).isEqualTo(odDgCurveEndPoint(*curves.back()), OdGeTol(tol, tol));
}

// Both steps are needed: A-B, B-C becomes B-A, C-B after the first and C-B, B-A after the second,
// which chains again. The curves are changed in place, so another holder of the same pointers sees
// them reversed too.
void OdDgProfileLoop::reverse()
{
  for (const CurvePtr& c : curves)
    c->reverseParam();
  std::reverse(curves.begin(), curves.end());
}

// Prefers to stretch a curve that can take it: the start of the first, else the end of the last,
// else a curve between arcs. Arcs are never stretched, only shifted, since changing their ends
// would change their shape.
bool OdDgProfileLoop::closeGap(double tol)
{
  if (curves.empty())
    return false;
  const OdGePoint3d s = odDgCurveStartPoint(*curves.front()), e = odDgCurveEndPoint(*curves.back());
  if (s.isEqualTo(e, OdGeTol(tol, tol)))
    return true;
  // From here s is the loop's start and e its end, further apart than tol. Moving the first
  // curve's start onto e leaves the rest of the loop as it was.
  OdGeCurve3d& first = *curves.front();
  if (first.type() == OdGe::kLineSeg3d || first.type() == OdGe::kNurbCurve3d)
  {
    moveStartTo(first, e);
    return true;
  }
  if (!isArc(first))
    return false;
  OdGeCurve3d& last = *curves.back();
  if (last.type() == OdGe::kLineSeg3d)
  {
    OdGeLineSeg3d& l = static_cast<OdGeLineSeg3d&>(last);
    l.set(l.startPoint(), s);
    return true;
  }
  if (last.type() == OdGe::kNurbCurve3d)
  {
    OdGeNurbCurve3d& n = static_cast<OdGeNurbCurve3d&>(last);
    n.setControlPointAt(n.numControlPoints() - 1, s);
    return true;
  }
  if (!isArc(last))
    return false;
  // Both ends are arcs: the last curve before them that is not an arc takes
  // the gap, the arcs after it move along.
  std::size_t found = 0;
  // The search runs backwards from the last but one curve and stops at index 1, as curve 0 is
  // known to be an arc. With fewer than three curves there is nothing between the ends, and found
  // stays 0.
  for (std::size_t i = curves.size() >= 3 ? curves.size() - 2 : 0; i >= 1; --i)
    if (!isArc(*curves[i]))
    {
      found = i;
      break;
    }
  if (found == 0)
  {
    // Nothing but arcs: a straight line from end to start closes the loop.
    curves.push_back(std::make_shared<OdGeLineSeg3d>(e, s));
    return true;
  }
  // For arc, line, arc with s = (0,0,0) and e = (0,0.1,0), d is (0,-0.1,0). The last arc shifts by
  // d and so ends at s, and the line's end shifts by d as well to stay joined to that arc.
  const OdGeVector3d d = s - e;
  for (std::size_t i = found + 1; i < curves.size(); ++i)
    moveArc(*curves[i], d);
  OdGeCurve3d& stretch = *curves[found];
  if (stretch.type() == OdGe::kLineSeg3d)
  {
    OdGeLineSeg3d& l = static_cast<OdGeLineSeg3d&>(stretch);
    l.set(l.startPoint(), l.endPoint() + d);
    return true;
  }
  if (stretch.type() == OdGe::kNurbCurve3d)
  {
    OdGeNurbCurve3d& n = static_cast<OdGeNurbCurve3d&>(stretch);
    const int lastPole = n.numControlPoints() - 1;
    n.setControlPointAt(lastPole, n.controlPointAt(lastPole) + d);
    return true;
  }
  return false;
}

// An empty loop fails closeGap, so a profile whose first loop was never filled gives false. An
// empty profile gives true. Loops before a failing one stay closed.
bool odDgCloseProfileLoops(OdDgProfile& profile)
{
  for (OdDgProfileLoop& loop : profile)
    if (!loop.closeGap(kLoopTol))
      return false;
  return true;
}

bool odDgAppendElementCurves(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  if (!element)
    return false;
  // Tested before the guard raises the count, so the outermost element enters at 0 and 64 nested
  // levels are converted; the next one is refused.
  if (depth() >= kOdDgProfileCurveDepthLimit)
  {
    if (OdDgDatabase* db = element->database())
      db->warning(OdString("A boundary element nests deeper than the profile conversion follows: the body is left "
                           "without its B-rep input"));
    return false;
  }
  DepthGuard guard;
  // The type only selects the converter. Each converter checks the class with its own dynamic_cast
  // and gives false on a mismatch.
  switch (element->getElementType())
  {
  case 2:
    return odDgAppendCellCurves(element, profile);
  case 3:
    return odDgAppendLineCurve(element, profile);
  case 4:
    return odDgAppendLineStringCurves(element, profile);
  case 6:
    return odDgAppendShapeCurves(element, profile);
  case 11:
    return odDgAppendCurveElementCurve(element, profile);
  case 12:
    return odDgAppendComplexStringCurves(element, profile);
  case 14:
    return odDgAppendComplexShapeCurves(element, profile);
  case 15:
    return odDgAppendEllipseCurve(element, profile);
  case 16:
    return odDgAppendArcCurve(element, profile);
  case 27:
    return odDgAppendBSplineCurve(element, profile);
  default:
    return false;
  }
}

// A cell without children succeeds and adds nothing. Children that are not graphics elements are
// skipped, unlike members of a complex element, where such a member fails the conversion.
bool odDgAppendCellCurves(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  OdDgElementIteratorPtr it = element->newChildIterator(true, true);
  if (it.isNull())
    return true;
  for (; !it->done(); it->step(true, true))
  {
    OdDgElementPtr child = it->item().openObject();
    const OdDgGraphicsElement* g = dynamic_cast<const OdDgGraphicsElement*>(child.get());
    if (!g)
      continue;
    if (!odDgAppendElementCurves(g, profile))
      return false;
  }
  return true;
}

bool odDgAppendLineCurve(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  CurvePtr piece;
  if (const OdDgLine3d* l3 = dynamic_cast<const OdDgLine3d*>(element))
    piece = std::make_shared<OdGeLineSeg3d>(l3->getStartPoint(), l3->getEndPoint());
  else if (const OdDgLine2d* l2 = dynamic_cast<const OdDgLine2d*>(element))
    piece = std::make_shared<OdGeLineSeg3d>(to3d(l2->getStartPoint()), to3d(l2->getEndPoint()));
  else
    return false;
  attachPiece(profile, piece);
  return true;
}

bool odDgAppendArcCurve(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  const std::shared_ptr<OdGeEllipArc3d> piece = ellipArcOf<OdDgArc3d, OdDgArc2d>(element);
  if (!piece)
    return false;
  attachPiece(profile, piece);
  return true;
}

// An ellipse is taken as a closed boundary and does not go through joinOf, while an arc element is
// chained as an open piece.
bool odDgAppendEllipseCurve(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  const std::shared_ptr<OdGeEllipArc3d> piece = ellipArcOf<OdDgEllipse3d, OdDgEllipse2d>(element);
  if (!piece)
    return false;
  openOwnLoop(profile);
  profile.back().curves.push_back(piece);
  return true;
}

bool odDgAppendLineStringCurves(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  std::vector<OdGePoint3d> all, kept;
  if (!vertices(element, all))
    return false;
  // Coordinates this large mark vertices that hold no point.
  for (const OdGePoint3d& p : all)
    if (std::fabs(p.x) < 1e100 && std::fabs(p.y) < 1e100 && std::fabs(p.z) < 1e100)
      kept.push_back(p);
  if (kept.empty())
    return false;
  // A single remaining point spans no segment; this counts as success and leaves the profile
  // unchanged.
  if (kept.size() == 1)
    return true;
  // The whole string is joined as one piece by its two outer points. Only the point that meets the
  // loop is moved onto the loop's end, the others keep their places.
  OdDgProfileLoop& loop = current(profile);
  switch (joinOf(loop, kept.front(), kept.back()))
  {
  case Join::kAsIs:
    break;
  case Join::kNewLoop:
    profile.emplace_back();
    profile.back().isHole = true;
    break;
  case Join::kAtEndReversed:
    std::reverse(kept.begin(), kept.end());
    kept.front() = odDgCurveEndPoint(*loop.curves.back());
    break;
  case Join::kAtEnd:
    kept.front() = odDgCurveEndPoint(*loop.curves.back());
    break;
  }
  appendSegments(profile.back(), kept);
  return true;
}

bool odDgAppendShapeCurves(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  std::vector<OdGePoint3d> points;
  if (!vertices(element, points) || points.empty())
    return false;
  // A square stored with four vertices gets its first one repeated and yields four segments; one
  // stored with five, the last equal to the first, yields four as well.
  if (!points.front().isEqualTo(points.back()))
    points.push_back(points.front());
  openOwnLoop(profile);
  appendSegments(profile.back(), points);
  return true;
}

// Exceptions from reading the curve become false. The profile is touched only after the curve has
// been read, so such a failure leaves it unchanged.
bool odDgAppendBSplineCurve(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  std::shared_ptr<OdGeNurbCurve3d> curve = std::make_shared<OdGeNurbCurve3d>();
  try
  {
    if (const OdDgBSplineCurve3d* b3 = dynamic_cast<const OdDgBSplineCurve3d*>(element))
      b3->getNurbCurve(*curve);
    else if (const OdDgBSplineCurve2d* b2 = dynamic_cast<const OdDgBSplineCurve2d*>(element))
      b2->getNurbCurve(*curve);
    else
      return false;
  }
  catch (...)
  {
    return false;
  }
  return appendNurbs(profile, curve);
}

bool odDgAppendCurveElementCurve(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  std::shared_ptr<OdGeNurbCurve3d> curve = std::make_shared<OdGeNurbCurve3d>();
  try
  {
    bool got = false;
    if (const OdDgCurve3d* c3 = dynamic_cast<const OdDgCurve3d*>(element))
      got = c3->getCurveGeometry(*curve);
    else if (const OdDgCurve2d* c2 = dynamic_cast<const OdDgCurve2d*>(element))
      got = c2->getCurveGeometry(*curve);
    if (!got)
      return false;
  }
  catch (...)
  {
    return false;
  }
  return appendNurbs(profile, curve);
}

bool odDgAppendComplexStringCurves(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  return appendComponents(element, profile, false);
}

bool odDgAppendComplexShapeCurves(const OdDgGraphicsElement* element, OdDgProfile& profile)
{
  return appendComponents(element, profile, true);
}

void odDgRotateProfile(const OdDgProfile& source, OdDgProfile& target, const OdGeVector3d& axisDirection,
                       const OdGePoint3d& axisOrigin, bool reverse, double angle)
{
  // The target is emptied before the source is read, so the two must be different objects.
  target.clear();
  const OdGeMatrix3d rotation = OdGeMatrix3d::rotation(angle, axisDirection, axisOrigin);
  for (const OdDgProfileLoop& loop : source)
  {
    OdDgProfileLoop turned;
    turned.isHole = loop.isHole;
    for (const CurvePtr& c : loop.curves)
    {
      // The copy keeps the source's curves as they were: transformBy and reverse both work in
      // place on the shared curve objects.
      CurvePtr copy(c->copy());
      copy->transformBy(rotation);
      turned.curves.push_back(copy);
    }
    if (reverse)
      turned.reverse();
    target.push_back(std::move(turned));
  }
}

// Gathers points along the profile, fits a plane normal to them and then settles its sign, by the
// hint or by the direction in which the points run.
bool odDgGetProfileNormal(const OdDgProfile& profile, const OdGeVector3d* hint, OdGeVector3d& normal)
{
  std::vector<OdGePoint3d> points;
  for (const OdDgProfileLoop& loop : profile)
    for (const CurvePtr& c : loop.curves)
    {
      if (isArc(*c) || c->type() == OdGe::kNurbCurve3d)
      {
        OdGePoint3dArray samples;
        // Curved pieces need samples between their ends to show their plane. A line gives its
        // start alone, as its end is the start of the next curve in a closed loop.
        c->getSamplePoints(isArc(*c) ? 4 : 10, samples);
        points.insert(points.end(), samples.begin(), samples.end());
      }
      else
        points.push_back(odDgCurveStartPoint(*c));
    }
  OdGeVector3d n;
  const bool found = !points.empty() && tryComputePointListNormal(points, true, n, kLoopTol, kLoopTol);
  if (hint)
  {
    // With hint (0,0,1), a found normal (0,0,-1) is at an angle of pi and is turned to (0,0,1); a
    // normal within a right angle of the hint stays.
    if (!found)
      normal = *hint;
    else
      normal = n.angleTo(*hint) > OdHalfPI ? -n : n;
    return true;
  }
  if (!found)
    return false;
  // A negative area means that the points run clockwise about n, so the opposite normal is the one
  // they run counter-clockwise about.
  normal = computeDoubledSignedArea(points, n) < 0.0 ? -n : n;
  return true;
}
