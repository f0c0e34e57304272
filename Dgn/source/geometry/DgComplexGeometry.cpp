// The curve queries of a complex chain over its segment table, the stroke
// points of members and chains, and the helpers the chain files share.
#include "geometry/DgComplexChainSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "linkages/DgGeometryUtils.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgMultiVertexRecord.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeInterval.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGePolyline2d.h"
#include "OdGeCircArc3d.h"
#include "OdGeCircArc2d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePolyline3d.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgCurveElement.h"
#include "elements/DgGraphicsElementPE.h"

using namespace OdDgChainSupport;

namespace OdDgChainSupport
{
// A record too short to hold the word at `at` reads as 0, so a caller cannot tell a missing word
// from a stored zero.
OdUInt32 readU32At(const OdDgByteArray& bytes, std::size_t at)
{
  if (bytes.size() < at + 4)
    return 0;
  return OdByteReader(bytes.data(), bytes.size()).u32At(at);
}

namespace
{
// 2D members live in the plane z = 0 for the chain; `lift` and `flat` are the two directions of
// that rule, and `flat` drops whatever z a point had.
OdGePoint3d lift(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
OdGePoint2d flat(const OdGePoint3d& p) { return OdGePoint2d(p.x, p.y); }
// Counts the NestingGuard objects alive on this thread. Being per thread, one thread strokes
// deeply nested chains without using up the depth allowed to another.
thread_local int g_nesting = 0;
} // namespace

// Sorts the element into the 2D or the 3D curve interface. The 3D cast is tried only when the 2D
// one fails, and an element of neither kind makes the queries below answer eNotThatKindOfClass
// instead of being dereferenced.
MemberCurve::MemberCurve(const OdDgElement* element)
{
  m_c2 = dynamic_cast<const OdDgCurveElement2d*>(element);
  if (!m_c2)
    m_c3 = dynamic_cast<const OdDgCurveElement3d*>(element);
}

// The 2D answer goes through a local point and is lifted only on eOk, so `p` keeps its former
// value when a 2D member fails. The other point and vector queries follow the same pattern.
OdResult MemberCurve::startPoint(OdGePoint3d& p) const
{
  if (m_c3)
    return m_c3->getStartPoint(p);
  if (!m_c2)
    return eNotThatKindOfClass;
  OdGePoint2d q;
  const OdResult r = m_c2->getStartPoint(q);
  if (r == eOk)
    p = lift(q);
  return r;
}

OdResult MemberCurve::endPoint(OdGePoint3d& p) const
{
  if (m_c3)
    return m_c3->getEndPoint(p);
  if (!m_c2)
    return eNotThatKindOfClass;
  OdGePoint2d q;
  const OdResult r = m_c2->getEndPoint(q);
  if (r == eOk)
    p = lift(q);
  return r;
}

OdResult MemberCurve::startParam(double& t) const
{
  return m_c3 ? m_c3->getStartParam(t) : m_c2 ? m_c2->getStartParam(t) : eNotThatKindOfClass;
}

OdResult MemberCurve::endParam(double& t) const
{
  return m_c3 ? m_c3->getEndParam(t) : m_c2 ? m_c2->getEndParam(t) : eNotThatKindOfClass;
}

OdResult MemberCurve::pointAtParam(double t, OdGePoint3d& p) const
{
  if (m_c3)
    return m_c3->getPointAtParam(t, p);
  if (!m_c2)
    return eNotThatKindOfClass;
  OdGePoint2d q;
  const OdResult r = m_c2->getPointAtParam(t, q);
  if (r == eOk)
    p = lift(q);
  return r;
}

// For a 2D member the z of `p` is dropped, so a point above the curve is looked up by its
// projection. A caller that compares the result with its point has to flatten that point too, as
// OdDgComplexCurve::getParamAtPoint does.
OdResult MemberCurve::paramAtPoint(const OdGePoint3d& p, double& t) const
{
  return m_c3 ? m_c3->getParamAtPoint(p, t) : m_c2 ? m_c2->getParamAtPoint(flat(p), t) : eNotThatKindOfClass;
}

OdResult MemberCurve::distAtParam(double t, double& d) const
{
  return m_c3 ? m_c3->getDistAtParam(t, d) : m_c2 ? m_c2->getDistAtParam(t, d) : eNotThatKindOfClass;
}

OdResult MemberCurve::paramAtDist(double d, double& t) const
{
  return m_c3 ? m_c3->getParamAtDist(d, t) : m_c2 ? m_c2->getParamAtDist(d, t) : eNotThatKindOfClass;
}

OdResult MemberCurve::firstDeriv(double t, OdGeVector3d& v) const
{
  if (m_c3)
    return m_c3->getFirstDeriv(t, v);
  if (!m_c2)
    return eNotThatKindOfClass;
  OdGeVector2d w;
  const OdResult r = m_c2->getFirstDeriv(t, w);
  if (r == eOk)
    v = OdGeVector3d(w.x, w.y, 0.0);
  return r;
}

OdResult MemberCurve::secondDeriv(double t, OdGeVector3d& v) const
{
  if (m_c3)
    return m_c3->getSecondDeriv(t, v);
  if (!m_c2)
    return eNotThatKindOfClass;
  OdGeVector2d w;
  const OdResult r = m_c2->getSecondDeriv(t, w);
  if (r == eOk)
    v = OdGeVector3d(w.x, w.y, 0.0);
  return r;
}

// Works on the element passed in, not on the stored pointers, because those are const. The caller
// has to have it open for write, for example through OpenForWrite.
OdResult MemberCurve::reverse(OdDgElement* writable) const
{
  if (OdDgCurveElement3d* c3 = dynamic_cast<OdDgCurveElement3d*>(writable))
    return c3->reverseCurve();
  if (OdDgCurveElement2d* c2 = dynamic_cast<OdDgCurveElement2d*>(writable))
    return c2->reverseCurve();
  return eNotThatKindOfClass;
}

// The form used for the chain's own measuring and stroking. The caller owns the result, and null
// means the member has no usable curve.
OdGeCurve3d* MemberCurve::kitCurve3d() const { return liftedKitCurve(false); }

// The form handed out in a composite curve: circles, polylines and NURBS curves of 2D members stay
// exact. For 3D members it gives the same curve as kitCurve3d, since `exact` is looked at only on
// the 2D path.
OdGeCurve3d* MemberCurve::exactKitCurve3d() const { return liftedKitCurve(true); }

// A 3D member hands over its own curve. A 2D member's curve is rebuilt in 3D by type: segments and
// elliptical arcs directly, circles, polylines and NURBS curves only when `exact`, and what is
// left as a polyline through sample points.
OdGeCurve3d* MemberCurve::liftedKitCurve(bool exact) const
{
  if (m_c3)
  {
    OdGeCurve3d* c = nullptr;
    if (m_c3->getOdGeCurve(c) != eOk)
    {
      // A failed call may still have set the pointer, so it is deleted before null is returned;
      // deleting a null pointer does nothing.
      delete c;
      return nullptr;
    }
    return c;
  }
  if (!m_c2)
    return nullptr;
  OdGeCurve2d* c = nullptr;
  if (m_c2->getOdGeCurve(c) != eOk || !c)
  {
    delete c;
    return nullptr;
  }
  // The 2D curve is just a source here. The owner frees it on each of the returns below, including
  // those taken from a catch block.
  std::unique_ptr<OdGeCurve2d> owned(c);
  // The 3D form of the 2D curve in the plane z = 0.
  if (owned->type() == OdGe::kLineSeg2d)
  {
    const OdGeLineSeg2d& s = static_cast<const OdGeLineSeg2d&>(*owned);
    return new OdGeLineSeg3d(lift(s.startPoint()), lift(s.endPoint()));
  }
  if (owned->type() == OdGe::kEllipArc2d)
  {
    const OdGeEllipArc2d& a = static_cast<const OdGeEllipArc2d&>(*owned);
    // The arc constructor can throw OdError for values it does not accept. That becomes null, so
    // callers need to handle just one kind of failure.
    try
    {
      return new OdGeEllipArc3d(lift(a.center()), OdGeVector3d(a.majorAxis().x, a.majorAxis().y, 0.0),
                                OdGeVector3d(a.minorAxis().x, a.minorAxis().y, 0.0), a.majorRadius(),
                                a.minorRadius(), a.startAng(), a.endAng());
    }
    catch (const OdError&)
    {
      return nullptr;
    }
  }
  // Circles, polylines and NURBS curves keep their exact form in 3D when
  // the caller hands the curve out; the chain's own queries work on the
  // stroked form below, which they have always measured and drawn.
  if (exact)
  {
    try
    {
      if (owned->type() == OdGe::kCircArc2d)
      {
        const OdGeCircArc2d& a = static_cast<const OdGeCircArc2d&>(*owned);
        // The turning sense of a clockwise 2D circle moves into the normal: with -Z as normal the
        // same reference vector and angles run through the same points in the same order. With +Z
        // the arc would be mirrored about the reference vector.
        return new OdGeCircArc3d(lift(a.center()), a.isClockWise() ? -OdGeVector3d::kZAxis : OdGeVector3d::kZAxis,
                                 OdGeVector3d(a.refVec().x, a.refVec().y, 0.0), a.radius(), a.startAng(),
                                 a.endAng());
      }
      if (owned->type() == OdGe::kPolyline2d)
      {
        const OdGePolyline2d& line = static_cast<const OdGePolyline2d&>(*owned);
        OdGePoint3dArray pts;
        for (int i = 0; i < line.numFitPoints(); ++i)
          pts.append(lift(line.fitPointAt(i)));
        return new OdGePolyline3d(pts);
      }
      if (owned->type() == OdGe::kNurbCurve2d)
      {
        const OdGeNurbCurve2d& n = static_cast<const OdGeNurbCurve2d&>(*owned);
        int degree = 0;
        bool rational = false, periodic = false;
        OdGeKnotVector knots;
        OdGePoint2dArray poles2;
        OdGeDoubleArray weights;
        // Lifting changes the poles alone; degree, knots, weights and periodicity carry over as
        // they are. The weights are passed on just for a rational curve, which takes a different
        // constructor.
        n.getDefinitionData(degree, rational, periodic, knots, poles2, weights);
        OdGePoint3dArray poles;
        for (const OdGePoint2d& p : poles2)
          poles.append(lift(p));
        return rational ? new OdGeNurbCurve3d(degree, knots, poles, weights, periodic)
                        : new OdGeNurbCurve3d(degree, knots, poles, periodic);
      }
    }
    catch (const OdError&)
    {
      return nullptr;
    }
  }
  // Sampling needs both ends, so an unbounded curve has no stroked form and gives null. The same
  // goes for fewer than two samples, which make no polyline, and for more than kMaxStrokePoints.
  OdGeInterval iv;
  owned->getInterval(iv);
  if (!iv.isBounded())
    return nullptr;
  OdGePoint2dArray pts2;
  OdGeDoubleArray params;
  owned->getSamplePoints(iv.lowerBound(), iv.upperBound(), 1e-6, pts2, params);
  if (pts2.size() < 2 || pts2.size() > kMaxStrokePoints)
    return nullptr;
  OdGePoint3dArray pts;
  for (unsigned i = 0; i < pts2.size(); ++i)
    pts.append(lift(pts2[i]));
  return new OdGePolyline3d(pts);
}

// The count goes up even when the guard refuses, because the destructor lowers it without a
// condition. Callers must test ok() before going deeper and keep the guard alive for the whole
// nested call.
NestingGuard::NestingGuard() : m_ok(++g_nesting <= kMaxNesting) {}
NestingGuard::~NestingGuard() { --g_nesting; }

// Remembers the mode the element had and raises it to write if needed; the destructor puts the old
// mode back. An element already open for write is left alone in both places, so a guard inside
// another on the same element does not close it early. A null element is accepted.
OpenForWrite::OpenForWrite(OdDgElement* element) : m_element(element), m_mode(element ? element->openMode() : kDgNotOpen)
{
  if (m_element && m_mode != kDgForWrite)
    m_element->setOpenMode(kDgForWrite);
}

OpenForWrite::~OpenForWrite()
{
  if (m_element && m_mode != kDgForWrite)
    m_element->setOpenMode(m_mode);
}

// Numbers are compared exactly, without a tolerance, and also when the flag that switches them on
// is off. Two modifier sets that differ just in an unused width therefore count as different.
bool sameModifiers(const OdGiDgLinetypeModifiers& a, const OdGiDgLinetypeModifiers& b)
{
  return modifierFlags(a) == modifierFlags(b) && a.getDashScale() == b.getDashScale() &&
         a.getGapScale() == b.getGapScale() && a.getStartWidth() == b.getStartWidth() &&
         a.getEndWidth() == b.getEndWidth() && a.getShiftDistance() == b.getShiftDistance() &&
         a.getShiftFraction() == b.getShiftFraction() && a.getTrueWidthFlag() == b.getTrueWidthFlag();
}

// Packs the switches and modes into one word so that they compare in a single step: bit 0 dash
// scale, bit 1 gap scale, bit 2 width, bit 3 tapered width, bits 4-5 shift mode, bits 6-7 corners
// mode. A dash scale with a tapered width and shift mode 1 gives 1 + 4 + 8 + 16 = 29.
OdUInt32 modifierFlags(const OdGiDgLinetypeModifiers& m)
{
  OdUInt32 f = 0;
  if (m.getDashScaleFlag())
    f |= 1;
  if (m.getGapScaleFlag())
    f |= 2;
  if (m.getWidthFlag())
    f |= 4;
  // The tapered bit is set only together with the width bit, so a leftover width mode on modifiers
  // without a width makes no difference.
  if (m.getWidthFlag() && m.getWidthMode() == OdGiDgLinetypeModifiers::kLsWidthTapered)
    f |= 8;
  // The masks keep each mode inside its two bits; a larger value would otherwise spill into the
  // field above it.
  f |= (static_cast<OdUInt32>(m.getShiftMode()) & 3) << 4;
  f |= (static_cast<OdUInt32>(m.getCornersMode()) & 3) << 6;
  return f;
}

// Looks for a break in line strings (type 4); other types answer false without their vertices
// being read.
bool hasDisconnect(const OdDgElement* element)
{
  if (!element || element->getElementType() != 4)
    return false;
  // The stored vertices decide: the curve queries answer over the clean
  // vertices, which have the disconnects dropped already.
  const OdDgMultiVertex2d* v2 = dynamic_cast<const OdDgMultiVertex2d*>(element);
  const OdDgMultiVertex3d* v3 = v2 ? nullptr : dynamic_cast<const OdDgMultiVertex3d*>(element);
  if (!v2 && !v3)
    return false;
  // The second argument tells the test whether the point comes from a 3D element, since 2D
  // vertices were given their z on the way here.
  for (const OdGePoint3d& p : v2 ? v2->getVertices3d() : v3->getVertices3d())
    if (odDgIsDisconnect(p, v3 != nullptr))
      return true;
  return false;
}

// An elliptical arc knows its normal; for other curves the plane is worked out from sample points.
// False when there is no curve, the arc's normal has no length, or fewer than three samples are
// left to span a plane.
bool planeNormalOf(const OdDgElement* element, OdGeVector3d& normal)
{
  std::unique_ptr<OdGeCurve3d> kit(MemberCurve(element).kitCurve3d());
  if (!kit)
    return false;
  if (kit->type() == OdGe::kEllipArc3d)
  {
    OdGeVector3d n = static_cast<const OdGeEllipArc3d&>(*kit).normal();
    if (n.length() <= 1e-12)
      return false;
    normal = n.normalize();
    return true;
  }
  OdGeInterval iv;
  kit->getInterval(iv);
  if (!iv.isBounded())
    return false;
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  kit->getSamplePoints(iv.lowerBound(), iv.upperBound(), 1e-4, pts, params);
  if (pts.size() < 3 || pts.size() > kMaxStrokePoints)
    return false;
  std::vector<OdGePoint3d> list(pts.getPtr(), pts.getPtr() + pts.size());
  return tryComputePointListNormal(list, true, normal, 1e-5, 0.01);
}

// Appends to `points` without clearing it, so a caller can gather several members in one list.
// When it returns false nothing has been added.
bool planePointsOf(const OdDgElement* element, double tolerance, std::vector<OdGePoint3d>& points)
{
  std::unique_ptr<OdGeCurve3d> kit(MemberCurve(element).kitCurve3d());
  if (!kit)
    return false;
  OdGeInterval iv;
  kit->getInterval(iv);
  if (!iv.isBounded())
    return false;
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  kit->getSamplePoints(iv.lowerBound(), iv.upperBound(), tolerance, pts, params);
  if (pts.empty() || pts.size() > kMaxStrokePoints)
    return false;
  points.insert(points.end(), pts.getPtr(), pts.getPtr() + pts.size());
  return true;
}
} // namespace OdDgChainSupport

// Goes through the curve interface, so one call serves any 3D element that accepts a line segment;
// the element's own answer is returned.
OdResult odDgSetLineEnds(OdDgCurveElement3d* line, const OdGePoint3d& start, const OdGePoint3d& end)
{
  if (!line)
    return eNullObjectPointer;
  return line->setFromOdGeCurve(OdGeLineSeg3d(start, end));
}

// The 2D twin drops the z of both ends.
OdResult odDgSetLineEnds(OdDgCurveElement2d* line, const OdGePoint3d& start, const OdGePoint3d& end)
{
  if (!line)
    return eNullObjectPointer;
  return line->setFromOdGeCurve(OdGeLineSeg2d(OdGePoint2d(start.x, start.y), OdGePoint2d(end.x, end.y)));
}

// ---------------------------------------------------------------------------
// Stroke points

bool odDgStrokeCurveElement(const OdDgElement* element, double tolerance, std::vector<OdGePoint3d>& points)
{
  // Cleared first, so a false return never leaves points of an earlier call behind.
  points.clear();
  if (const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(element))
  {
    // A chain strokes its members and a member may be a chain again, so the depth is bounded here.
    // A chain nested too deep gives false instead of exhausting the stack.
    NestingGuard guard;
    return guard.ok() && chain->getStrokePoints(points, tolerance);
  }
  // Vertex lists give their vertices as stored, the disconnects left out.
  // Curves sample their interpolated shape below, where the tolerance is
  // bounded by the curve's length.
  const OdDgMultiVertex2d* m2 = dynamic_cast<const OdDgMultiVertex2d*>(element);
  const OdDgMultiVertex3d* m3 = dynamic_cast<const OdDgMultiVertex3d*>(element);
  // Curve elements pass the vertex list casts as well, but their vertices are control data and not
  // points to draw. They are excluded here and sampled as curves further down.
  if ((m2 || m3) && !dynamic_cast<const OdDgCurve2d*>(element) && !dynamic_cast<const OdDgCurve3d*>(element))
  {
    OdGePoint3dArray pts;
    const bool stroked = m2 ? m2->getStrokePoints(pts, true, tolerance) : m3->getStrokePoints(pts, true, tolerance);
    points.assign(pts.begin(), pts.end());
    return stroked && !points.empty();
  }
  MemberCurve c(element);
  if (!c.isCurve())
    return false;
  // The member's kit curve samples itself (arcs in closed form, polylines
  // at their vertices); without one the curve interface is walked.
  std::unique_ptr<OdGeCurve3d> kit(c.kitCurve3d());
  // Zero, negative, infinite or NaN tolerances become 1e-6. From here on eps is above zero, which
  // the division in the step count below relies on.
  double eps = (tolerance > 0.0 && std::isfinite(tolerance)) ? tolerance : 1e-6;
  // No finer than a hundred-millionth of the member's length: a tiny
  // tolerance on a huge curve would ask for points no one can use.
  {
    // With a member 1,000,000 units long the floor is 0.01, so a requested 1e-6 is raised to 0.01.
    // If one of the four queries fails, eps stays as it was.
    double t0 = 0.0, t1 = 0.0, d0 = 0.0, d1 = 0.0;
    if (c.startParam(t0) == eOk && c.endParam(t1) == eOk && c.distAtParam(t0, d0) == eOk &&
        c.distAtParam(t1, d1) == eOk && std::isfinite(d1 - d0))
      eps = std::max(eps, std::fabs(d1 - d0) * 1e-8);
  }
  if (kit)
  {
    // An unbounded interval, no samples or too many samples do not end the call; control falls
    // through to the walk over the curve interface.
    OdGeInterval iv;
    kit->getInterval(iv);
    if (iv.isBounded() && std::isfinite(iv.lowerBound()) && std::isfinite(iv.upperBound()))
    {
      OdGePoint3dArray pts;
      OdGeDoubleArray params;
      kit->getSamplePoints(iv.lowerBound(), iv.upperBound(), eps, pts, params);
      if (pts.size() > 0 && pts.size() <= kMaxStrokePoints)
      {
        points.assign(pts.getPtr(), pts.getPtr() + pts.size());
        return true;
      }
    }
  }
  double t0 = 0.0, t1 = 0.0;
  if (c.startParam(t0) != eOk || c.endParam(t1) != eOk || !std::isfinite(t0) || !std::isfinite(t1))
    return false;
  OdGePoint3d s, e;
  if (c.pointAtParam(t0, s) != eOk || c.pointAtParam(t1, e) != eOk)
    return false;
  // Even steps, more for a longer curve, bounded whatever the numbers.
  double d0 = 0.0, d1 = 0.0;
  std::size_t n = 1;
  if (c.distAtParam(t0, d0) == eOk && c.distAtParam(t1, d1) == eOk && std::isfinite(d1 - d0))
  {
    const double len = std::fabs(d1 - d0);
    // A length of 100 with eps 0.01 gives sqrt(10000) = 100 steps, hence 101 points. The cap is
    // tested on the double, because converting a huge double to an integer first would be
    // undefined.
    const double want = std::sqrt(len / eps);
    n = want >= 1000.0 ? 1000 : std::max<std::size_t>(1, static_cast<std::size_t>(want));
  }
  // Both ends are always in the list. Inner points that cannot be evaluated are left out, so the
  // count can fall below n + 1 but not below two.
  points.push_back(s);
  for (std::size_t i = 1; i < n; ++i)
  {
    OdGePoint3d p;
    if (c.pointAtParam(t0 + (t1 - t0) * double(i) / double(n), p) == eOk)
      points.push_back(p);
  }
  points.push_back(e);
  return true;
}

namespace
{
double dist(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b); }

// Skips the leading points of the piece that lie on the last point of the list, within a fixed
// 1e-10 and not the stroke tolerance, so a joint appears once. A piece lying wholly on that point
// adds nothing.
void appendOriented(std::vector<OdGePoint3d>& points, std::vector<OdGePoint3d>& piece)
{
  std::size_t k = 0;
  while (k < piece.size() && !points.empty() && std::fabs(dist(piece[k], points.back())) <= 1e-10)
    ++k;
  points.insert(points.end(), piece.begin() + static_cast<std::ptrdiff_t>(k), piece.end());
}

// At a joint the list gives up its last point and the piece keeps its first one, so the position
// from the later member stands. The sign of the tolerance does not matter.
void appendOrdered(std::vector<OdGePoint3d>& points, std::vector<OdGePoint3d>& piece, double tolerance)
{
  if (!points.empty() && !piece.empty() && dist(piece.front(), points.back()) <= std::fabs(tolerance))
    points.pop_back();
  points.insert(points.end(), piece.begin(), piece.end());
}
} // namespace

// The first piece was taken as it came, so its direction is still open. The four end-to-end
// distances are compared and the list, the piece or both are turned so that the nearest ends meet.
// `piece` itself may be reversed, so callers should not reuse it.
void odDgJoinSecondChainPiece(std::vector<OdGePoint3d>& points, std::vector<OdGePoint3d>& piece, bool ordered,
                              double tolerance)
{
  if (ordered)
    return appendOrdered(points, piece, tolerance);
  if (piece.empty())
    return;
  if (points.empty())
  {
    points = piece;
    return;
  }
  // First index: end of the list (0 front, 1 back); second index: end of the piece. List 0 to 1
  // and piece 0 to -1 on the x axis have d00 = 0, so the list is turned and the result runs 1, 0,
  // -1.
  const double d00 = dist(points.front(), piece.front()), d01 = dist(points.front(), piece.back());
  const double d10 = dist(points.back(), piece.front()), d11 = dist(points.back(), piece.back());
  // Only a strictly smaller distance replaces the choice, so ties go to the earlier pairing.
  // Halves of a loop, A to B and B to A, touch at both ends: d01 wins over the equal d10, both are
  // turned, and the loop runs the other way round.
  double m = d00;
  int k = 0;
  if (d00 > d01)
  {
    m = d01;
    k = 1;
  }
  if (m > d10)
  {
    m = d10;
    k = 2;
  }
  // Back to back: the list already ends at the joint and just the piece has to turn. The pairing k
  // = 2, back to front, needs no turning and so has no branch.
  if (m > d11)
    std::reverse(piece.begin(), piece.end());
  else if (k == 1)
  {
    std::reverse(points.begin(), points.end());
    std::reverse(piece.begin(), piece.end());
  }
  else if (k == 0)
    std::reverse(points.begin(), points.end());
  appendOriented(points, piece);
}

// From the third piece on the direction of the list is settled, so only the new piece may turn.
void odDgJoinChainPiece(std::vector<OdGePoint3d>& points, std::vector<OdGePoint3d>& piece, bool ordered,
                        double tolerance)
{
  if (ordered)
    return appendOrdered(points, piece, tolerance);
  if (piece.empty())
    return;
  if (points.empty())
  {
    points = piece;
    return;
  }
  // On equal distances the piece is turned, which includes a closed piece whose two ends are the
  // same point. The negated test also sends NaN distances this way.
  if (!(dist(points.back(), piece.front()) < dist(points.back(), piece.back())))
    std::reverse(piece.begin(), piece.end());
  appendOriented(points, piece);
}

// Strokes each member and joins the pieces, with a different rule for the first, the second and
// the later ones. Null members are skipped; an element that is not a graphic one throws OdError,
// with the points gathered so far left in `points`.
bool odDgCollectComplexChainPoints(const std::vector<OdDgElementPtr>& members, std::vector<OdGePoint3d>& points,
                                   bool ordered, double tolerance)
{
  points.clear();
  std::size_t pieces = 0;
  for (const OdDgElementPtr& m : members)
  {
    if (!m.get())
      continue;
    if (!dynamic_cast<const OdDgGraphicsElement*>(m.get()))
      throw OdError(eNotThatKindOfClass);
    std::vector<OdGePoint3d> piece;
    odDgStrokeCurveElement(m.get(), tolerance, piece);
    // Break vertices mark gaps inside a member; they are no points to draw.
    piece.erase(std::remove_if(piece.begin(), piece.end(),
                               [](const OdGePoint3d& p) {
                                 // Written as a negated "within range" so that NaN, for which each
                                 // comparison is false, is removed along with the huge
                                 // coordinates.
                                 return !(std::fabs(p.x) <= 1e100 && std::fabs(p.y) <= 1e100 &&
                                          std::fabs(p.z) <= 1e100);
                               }),
                piece.end());
    if (pieces == 0)
      points.insert(points.end(), piece.begin(), piece.end());
    else if (pieces == 1)
      odDgJoinSecondChainPiece(points, piece, ordered, tolerance);
    else
      odDgJoinChainPiece(points, piece, ordered, tolerance);
    // Empty pieces before the first real one are not counted, so that one still starts the list.
    // Later empty pieces do count: after an empty second piece the next one is joined by the later
    // rule and can no longer turn the list.
    if (!piece.empty() || pieces > 0)
      ++pieces;
  }
  // Lists of one or two points skip the clean-up, so a member shrunk to a single place may keep
  // its two equal points.
  if (points.size() >= 3)
    points = removeCoincidentPoints(points, tolerance, 1e-5);
  return !points.empty();
}

// ---------------------------------------------------------------------------
// Reference point

namespace
{
// A curve element of another class carrying one of those type codes (the
// registry never makes one from a file) answers its curve's start; an
// element of no curve kind is refused.
bool curveStartPoint(const OdDgElement* element, OdGePoint3d& point)
{
  MemberCurve c(element);
  if (!c.isCurve())
    throw OdError(eNotThatKindOfClass);
  return c.startPoint(point) == eOk;
}
} // namespace

bool odDgGetElementStartPoint(const OdDgElement* element, OdGePoint3d& point)
{
  if (!element)
    return false;
  // The type code picks the rule and the casts below it pick the dimension. Points of 2D elements
  // are given z = 0, as in the segment table.
  switch (element->getElementType())
  {
  case 3:
  {
    if (const OdDgLine2d* l2 = dynamic_cast<const OdDgLine2d*>(element))
    {
      const OdGePoint2d p = l2->getStartPoint();
      point.set(p.x, p.y, 0.0);
      return true;
    }
    if (const OdDgLine3d* l3 = dynamic_cast<const OdDgLine3d*>(element))
    {
      point = l3->getStartPoint();
      return true;
    }
    return curveStartPoint(element, point);
  }
  case 4:
  case 6:
  case 11:
  {
    // The first stored vertex, also for a curve, whose own start is its
    // third vertex: a reference point, not a point on the geometry.
    if (const OdDgMultiVertex2d* m2 = dynamic_cast<const OdDgMultiVertex2d*>(element))
    {
      if (m2->getVerticesCount() == 0)
        return false;
      const OdGePoint2d p = m2->getVertexAt(0);
      point.set(p.x, p.y, 0.0);
      return true;
    }
    if (const OdDgMultiVertex3d* m3 = dynamic_cast<const OdDgMultiVertex3d*>(element))
    {
      if (m3->getVerticesCount() == 0)
        return false;
      point = m3->getVertexAt(0);
      return true;
    }
    return curveStartPoint(element, point);
  }
  case 27:
  {
    if (const OdDgBSplineCurve2d* b2 = dynamic_cast<const OdDgBSplineCurve2d*>(element))
    {
      OdGePoint2d p;
      if (b2->numControlPoints() == 0 || b2->getControlPointAt(0, p) != eOk)
        return false;
      point.set(p.x, p.y, 0.0);
      return true;
    }
    if (const OdDgBSplineCurve3d* b3 = dynamic_cast<const OdDgBSplineCurve3d*>(element))
      return b3->numControlPoints() != 0 && b3->getControlPointAt(0, point) == eOk;
    return curveStartPoint(element, point);
  }
  // The first member with a point to give decides, so members without vertices are passed over.
  // The guard bounds the recursion through nested chains, and a chain past the limit answers
  // false.
  case 12:
  case 14:
  {
    const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(element);
    if (!chain)
      throw OdError(eNotThatKindOfClass);
    NestingGuard guard;
    if (!guard.ok())
      return false;
    for (const OdDgElementPtr& m : chain->getMembers(true))
      if (odDgGetElementStartPoint(m.get(), point))
        return true;
    return false;
  }
  case 15:
  case 16:
  {
    MemberCurve c(element);
    if (!c.isCurve())
      throw OdError(eNotThatKindOfClass);
    // A 2D ellipse arrives here already lifted to a 3D arc, so one test covers both dimensions. A
    // curve of another type has no centre to give.
    std::unique_ptr<OdGeCurve3d> kit(c.kitCurve3d());
    if (kit && kit->type() == OdGe::kEllipArc3d)
    {
      point = static_cast<const OdGeEllipArc3d&>(*kit).center();
      return true;
    }
    return false;
  }
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------
// The curve interface of the chain

OdResult OdDgComplexCurve::getStartParam(double& param) const
{
  param = 0.0;
  return eOk;
}

OdResult OdDgComplexCurve::getEndParam(double& param) const
{
  // Each query takes its own fresh segment table with erased members left out. It is empty when
  // there is nothing to walk or a member cannot give its ends or parameters.
  const OdDgComplexCurveSegmentArray s = getSegments(true);
  if (s.empty())
    return eDegenerateGeometry;
  param = static_cast<double>(s.size());
  return eOk;
}

OdResult OdDgComplexCurve::getStartPoint(OdGePoint3d& point) const
{
  const OdDgComplexCurveSegmentArray s = getSegments(true);
  if (s.empty())
    return eDegenerateGeometry;
  point = s.front().start;
  return eOk;
}

OdResult OdDgComplexCurve::getEndPoint(OdGePoint3d& point) const
{
  const OdDgComplexCurveSegmentArray s = getSegments(true);
  if (s.empty())
    return eDegenerateGeometry;
  point = s.back().end;
  return eOk;
}

namespace
{
// Gaps count with their own length, so this is the distance along the chain and not the sum of its
// members.
double totalLength(const OdDgComplexCurveSegmentArray& s)
{
  double t = 0.0;
  for (const OdDgComplexCurveSegment& x : s)
    t += x.length;
  return t;
}

// Whole turns of a closed chain's parameter or distance folded into one.
double wrap(double x, double period)
{
  // A zero or negative period cannot be divided by, as for a shape shrunk to a point, so x comes
  // back unchanged.
  if (!(period > 0.0) || !std::isfinite(x))
    return x;
  // An exact negative multiple lands on the period and not on 0: -4 with period 4 adds 8 and gives
  // 4.
  if (x < 0.0)
    x += period * std::floor(std::fabs(x / period) + 1.0);
  // The period itself is kept, so the end parameter of a closed chain means its end and does not
  // jump back to 0. The 1e-10 lets rounding noise at the end pass as well.
  if (x > period + 1e-10)
    x -= period * std::floor(std::fabs(x / period));
  return x;
}
} // namespace

// Inside a segment distance grows in proportion to the parameter. With segments of length 2 and 4,
// parameter 1.5 gives 2 + 0.5 * 4 = 4. An open chain extends beyond its ends at the rate of its
// first or last segment, so parameters below 0 give negative distances.
OdResult OdDgComplexCurve::getDistAtParam(double param, double& dist) const
{
  const OdDgComplexCurveSegmentArray s = getSegments(true);
  const std::size_t n = s.size();
  if (n == 0)
    return eDegenerateGeometry;
  if (!std::isfinite(param))
    return eInvalidInput;
  double x = param;
  if (isClosedChain())
    x = wrap(x, double(n));
  double d = 0.0;
  if (x < 0.0)
    d = x * s[0].length;
  else if (x > double(n))
    d = totalLength(s) + (x - double(n)) * s[n - 1].length;
  else
  {
    // At x = n all lengths are summed and k equals n; the `k < n` test below then keeps s[k] from
    // being read past the end.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(x), n);
    for (std::size_t i = 0; i < k; ++i)
      d += s[i].length;
    if (k < n && x - double(k) > 1e-10)
      d += (x - double(k)) * s[k].length;
  }
  dist = d;
  return eOk;
}

// The inverse of getDistAtParam: with lengths 2 and 4, distance 4 uses up the first segment and
// leaves 2 of 4, so the parameter is 1.5. Closed chains fold the distance first; open ones extend
// past their ends.
OdResult OdDgComplexCurve::getParamAtDist(double dist, double& param) const
{
  const OdDgComplexCurveSegmentArray s = getSegments(true);
  const std::size_t n = s.size();
  if (n == 0)
    return eDegenerateGeometry;
  if (!std::isfinite(dist))
    return eInvalidInput;
  const double total = totalLength(s);
  double d = dist;
  if (isClosedChain())
    d = wrap(d, total);
  if (d < 0.0)
  {
    // Beyond the ends the first or last length becomes the divisor, so a segment of practically no
    // length cannot carry the extension and the distance is refused.
    if (std::fabs(s[0].length) <= 1e-10)
      return eInvalidInput;
    param = d / s[0].length;
    return eOk;
  }
  if (d > total)
  {
    if (std::fabs(s[n - 1].length) <= 1e-10)
      return eInvalidInput;
    param = double(n) + (d - total) / s[n - 1].length;
    return eOk;
  }
  double p = 0.0;
  for (std::size_t i = 0; i < n; ++i)
  {
    // With >= a joint belongs to the segment after it, and segments of zero length are stepped
    // over. The division below is therefore reached only with a length greater than d, which
    // cannot be zero.
    if (d >= s[i].length)
    {
      p += 1.0;
      d -= s[i].length;
      continue;
    }
    p += d / s[i].length;
    break;
  }
  param = p;
  return eOk;
}

// `d` is a distance along this one segment. On a gap it may be negative or exceed the length; the
// point then lies on the gap's line outside its ends.
OdResult OdDgComplexCurve::segmentPointAt(const OdDgComplexCurveSegment& seg, double d, OdGePoint3d& point) const
{
  if (!seg.isGap())
  {
    MemberCurve c(seg.member.get());
    if (!c.isCurve())
      throw OdError(eNotThatKindOfClass);
    double t = 0.0;
    OdResult r = c.paramAtDist(d, t);
    if (r != eOk)
      return r;
    return c.pointAtParam(t, point);
  }
  const OdGeVector3d dir = seg.end - seg.start;
  if (dir.isZeroLength())
    return eDegenerateGeometry;
  point = seg.start + dir * (d / dir.length());
  return eOk;
}

// Works through the distance: the parameter becomes a distance along the chain, and the walk below
// finds the segment holding it.
OdResult OdDgComplexCurve::getPointAtParam(double param, OdGePoint3d& point) const
{
  double d = 0.0;
  OdResult r = getDistAtParam(param, d);
  if (r != eOk)
    return r;
  const OdDgComplexCurveSegmentArray s = getSegments(true);
  const std::size_t n = s.size();
  if (n == 0)
    return eDegenerateGeometry;
  if (d < 0.0)
    return segmentPointAt(s[0], d, point);
  std::size_t i = 0;
  // The small allowance keeps a joint on the segment that ends there, so rounding in the summed
  // lengths does not tip the point into the next one.
  while (i < n && d > s[i].length + 1e-10)
  {
    d -= s[i].length;
    ++i;
  }
  if (i == n)
  {
    // Beyond the end of an open chain: along the last segment.
    d += s[n - 1].length;
    return segmentPointAt(s[n - 1], d, point);
  }
  return segmentPointAt(s[i], d, point);
}

// Tries the segments in order and the first one holding the point wins, which matters where a
// chain crosses itself. `acc` is the distance up to the current segment; a hit becomes a chain
// distance and getParamAtDist turns it into a parameter.
OdResult OdDgComplexCurve::getParamAtPoint(const OdGePoint3d& point, double& param) const
{
  const OdDgComplexCurveSegmentArray s = getSegments(true);
  if (s.empty())
    return eDegenerateGeometry;
  double acc = 0.0;
  for (const OdDgComplexCurveSegment& seg : s)
  {
    if (!seg.isGap())
    {
      MemberCurve c(seg.member.get());
      if (!c.isCurve())
        throw OdError(eNotThatKindOfClass);
      // A 2D member has no height, so it is asked for the point's projection; without this the
      // comparison with q would fail for any point with z other than 0.
      OdGePoint3d probe = point;
      if (c.is2d())
        probe.z = 0.0;
      double t = 0.0, d = 0.0;
      OdGePoint3d q;
      // The round trip from point to parameter and back is the test of whether the point is on the
      // member; a parameter alone could belong to a place merely near it.
      if (c.paramAtPoint(probe, t) == eOk && c.pointAtParam(t, q) == eOk && q.isEqualTo(probe) &&
          c.distAtParam(t, d) == eOk)
      {
        double t0 = 0.0, d0 = 0.0;
        // Distances along the member count from its start.
        if (c.startParam(t0) == eOk && c.distAtParam(t0, d0) == eOk)
          d -= d0;
        return getParamAtDist(acc + std::fabs(d), param);
      }
      acc += seg.length;
    }
    else
    {
      const double d1 = seg.start.distanceTo(point), d2 = seg.end.distanceTo(point);
      const double g = seg.start.distanceTo(seg.end);
      // A point lies on the gap when its distances to both ends add up to the gap: for a gap of
      // 10, a point at 3 and 7 is on it and gets distance acc + 3.
      if (std::fabs(g - d1 - d2) <= 1e-10)
        return getParamAtDist(acc + d1, param);
      acc += g;
    }
  }
  return eInvalidInput;
}

namespace
{
// The segment holding distance d and the distance inside it; false past
// the end or before the start.
bool locate(const OdDgComplexCurveSegmentArray& s, double& d, std::size_t& i)
{
  if (d < 0.0)
    return false;
  for (i = 0; i < s.size(); ++i)
  {
    if (s[i].length >= d)
      return true;
    d -= s[i].length;
  }
  return false;
}
} // namespace

// The derivatives do not extend past the ends: outside an open chain the answer is eInvalidInput,
// unlike getPointAtParam. At a joint the earlier segment answers.
OdResult OdDgComplexCurve::getFirstDeriv(double param, OdGeVector3d& deriv) const
{
  const OdDgComplexCurveSegmentArray s = getSegments(true);
  if (s.empty())
    return eDegenerateGeometry;
  double d = 0.0;
  OdResult r = getDistAtParam(param, d);
  if (r != eOk)
    return r;
  std::size_t i = 0;
  if (!locate(s, d, i))
    return eInvalidInput;
  if (s[i].isGap())
  {
    // One unit of the chain's parameter spans the whole gap, so its derivative is the full vector
    // from start to end.
    deriv = s[i].end - s[i].start;
    return eOk;
  }
  MemberCurve c(s[i].member.get());
  double t = 0.0;
  r = c.paramAtDist(d, t);
  if (r != eOk)
    return r;
  // The member answers in terms of its own parameter and the vector is not rescaled to the
  // chain's; use its direction rather than its length when comparing segments.
  return c.firstDeriv(t, deriv);
}

OdResult OdDgComplexCurve::getSecondDeriv(double param, OdGeVector3d& deriv) const
{
  const OdDgComplexCurveSegmentArray s = getSegments(true);
  if (s.empty())
    return eDegenerateGeometry;
  double d = 0.0;
  OdResult r = getDistAtParam(param, d);
  if (r != eOk)
    return r;
  std::size_t i = 0;
  if (!locate(s, d, i))
    return eInvalidInput;
  if (s[i].isGap())
  {
    // A gap is straight and evenly run through, so its second derivative is zero.
    deriv = OdGeVector3d();
    return eOk;
  }
  MemberCurve c(s[i].member.get());
  double t = 0.0;
  r = c.paramAtDist(d, t);
  if (r != eOk)
    return r;
  return c.secondDeriv(t, deriv);
}

// Area of the polygon through the members' points, taken in the plane of the chain, plus
// corrections for arcs. Gaps need no handling of their own: joining the points of neighbouring
// members draws them, and an open chain is closed with a straight line. The result carries no
// sign.
OdResult OdDgComplexCurve::getArea(double& area) const
{
  const OdDgComplexCurveSegmentArray segs = getSegments(true);
  if (segs.empty())
    return eDegenerateGeometry;
  // The tolerance scales with the chain, so joints are recognised alike in small and large
  // drawings.
  const double tol = totalLength(segs) * 1e-10;
  const OdGeTol gtol(tol, tol);
  OdGeVector3d N = OdGeVector3d::kZAxis;
  bool planeKnown = false;
  // Arc members count as their chord plus the area between arc and chord,
  // signed by the way they turn.
  struct ArcPart
  {
    double segment;
    OdGeVector3d normal;
  };
  std::vector<ArcPart> arcs;
  std::vector<OdGePoint3d> chain;
  for (const OdDgElementPtr& m : getMembers(true))
  {
    std::vector<OdGePoint3d> P;
    MemberCurve c(m.get());
    if (m->getElementType() == 16 && c.isCurve())
    {
      std::unique_ptr<OdGeCurve3d> kit(c.kitCurve3d());
      if (!kit || kit->type() != OdGe::kEllipArc3d)
        return eNotImplementedYet;
      const OdGeEllipArc3d& arc = static_cast<const OdGeEllipArc3d&>(*kit);
      OdGeVector3d n = arc.normal();
      // Arcs are handled only in planes parallel to XY; a tilted one gives eNotImplementedYet. The
      // first arc fixes the plane normal, +Z or -Z, for the whole sum.
      if (!n.isParallelTo(OdGeVector3d::kZAxis))
        return eNotImplementedYet;
      if (!planeKnown)
        N = n.normalize();
      planeKnown = true;
      double theta = arc.endAng() - arc.startAng();
      theta = std::min(std::max(theta, 0.0), 2.0 * M_PI);
      // The area between an arc and its chord, (theta - sin theta) / 2 times both radii. A half
      // circle of radius 2 gives (pi - 0) / 2 * 4 = 2 pi, the half disc, since its chord is a
      // diameter.
      arcs.push_back({(theta - std::sin(theta)) * 0.5 * arc.majorRadius() * arc.minorRadius(), n});
      // Just the chord goes into the polygon. Adding points along the arc as well would count its
      // bulge twice.
      P.push_back(arc.startPoint());
      P.push_back(arc.endPoint());
    }
    else
      odDgStrokeCurveElement(m.get(), tol > 0.0 ? tol : 1e-10, P);
    P.erase(std::remove_if(P.begin(), P.end(),
                           [](const OdGePoint3d& p) {
                             return !(std::fabs(p.x) <= 1e100 && std::fabs(p.y) <= 1e100 && std::fabs(p.z) <= 1e100);
                           }),
            P.end());
    if (P.empty())
      continue;
    // A piece starting where the chain ends leaves out its first point, so the joint is not
    // doubled.
    std::size_t from = (!chain.empty() && P.front().isEqualTo(chain.back(), gtol)) ? 1 : 0;
    chain.insert(chain.end(), P.begin() + static_cast<std::ptrdiff_t>(from), P.end());
  }
  if (!chain.empty() && !chain.front().isEqualTo(chain.back(), gtol))
    chain.push_back(chain.front());
  // A chain without any points has area 0 and is no error.
  area = 0.0;
  if (chain.empty())
    return eOk;
  if (!planeKnown)
    N = computePointListNormal(chain, true, 1e-5, 0.01);
  // Arcs turning with the plane's normal bulge out of a polygon that runs
  // the same way (the sum below is negative for counter-clockwise runs).
  double arcSum = 0.0;
  // A half circle turning with N and closed by its diameter has a polygon area of 0 and an arc sum
  // of -2 pi for radius 2, which the absolute value below turns into 2 pi.
  for (const ArcPart& a : arcs)
    arcSum += a.normal.dotProduct(N) > 0.0 ? -a.segment : a.segment;
  OdGeVector3d xAxis = N.perpVector();
  xAxis.normalize();
  OdGeVector3d yAxis = N.crossProduct(xAxis);
  yAxis.normalize();
  // Coordinates are taken relative to the first point; far from the origin the products in the sum
  // would otherwise lose the digits that make up the area.
  const OdGePoint3d o = chain.front();
  std::vector<OdGePoint3d> local;
  local.reserve(chain.size());
  for (const OdGePoint3d& p : chain)
  {
    const OdGeVector3d v = p - o;
    local.emplace_back(v.dotProduct(xAxis), v.dotProduct(yAxis), v.dotProduct(N));
  }
  // The local z is the height above the plane. Points off it by more than the tolerance, which
  // grows with the distance from the first point, mean the chain is not flat, and no area is
  // given.
  for (const OdGePoint3d& p : local)
    if (std::fabs(p.z - local.front().z) > std::max(tol, 1e-9 * std::max(1.0, std::fabs(p.x) + std::fabs(p.y))))
      return eNotImplementedYet;
  double a = 0.0;
  if (local.size() == 1)
    a = arcSum;
  else
  {
    for (std::size_t k = 0; k + 1 < local.size(); ++k)
      a += (local[k].y - local[k + 1].y) * (local[k].x + local[k + 1].x) * 0.5;
    a += arcSum;
  }
  area = std::fabs(a);
  return eOk;
}

OdResult OdDgComplexCurve::reverseCurve()
{
  assertWriteEnabled(true, true);
  // Every member turns, and the member order turns with them.
  std::vector<Member> list = memberList(false);
  for (const Member& m : list)
  {
    if (!m.element.get())
      continue;
    // Each member is open for write just for its own turn. One that is not a curve keeps its
    // geometry and merely changes its place in the order.
    OpenForWrite open(m.element.get());
    MemberCurve(m.element.get()).reverse(m.element.get());
  }
  if (elementId().database())
  {
    // The ids are copied first because the loop below empties the list they come from; they are
    // then appended from last to first.
    std::vector<OdDgElementId> ids = childIds();
    while (!childIds().empty())
      removeChildId(childIds().front());
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
      appendChildId(*it);
  }
  else
    std::reverse(m_pendingChildren.begin(), m_pendingChildren.end());
  // Comes after both the members and their order have changed, so that what the chain keeps about
  // its members is not worked out from a half-turned state.
  membersChanged();
  return eOk;
}

// Gaps become line segments, so the pieces follow on from each other. A member without a kit curve
// adds no piece. The caller owns the composite, the tolerance is not used, and `curve` is left as
// it was when an error is returned.
OdResult OdDgComplexCurve::getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol&) const
{
  const OdDgComplexCurveSegmentArray s = getSegments(true);
  if (s.empty())
    return eDegenerateGeometry;
  OdGeCurve3dPtrArray pieces;
  for (const OdDgComplexCurveSegment& seg : s)
  {
    if (seg.isGap())
    {
      pieces.append(std::make_shared<OdGeLineSeg3d>(seg.start, seg.end));
      continue;
    }
    if (OdGeCurve3d* c = MemberCurve(seg.member.get()).exactKitCurve3d())
      pieces.append(std::shared_ptr<OdGeCurve3d>(c));
  }
  try
  {
    curve = new OdGeCompositeCurve3d(pieces);
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// Only a composite curve is accepted, and that is checked before anything changes. The order is:
// make the new elements, erase the former members, append the new ones.
OdResult OdDgComplexCurve::setFromOdGeCurve(const OdGeCurve3d& curve, const void*, const OdGeTol&)
{
  assertWriteEnabled(true, true);
  if (curve.type() != OdGe::kCompositeCrv3d)
    return eWrongObjectType;
  const OdGeCompositeCurve3d& comp = static_cast<const OdGeCompositeCurve3d&>(curve);
  OdGeCurve3dPtrArray list;
  comp.getCurveList(list);
  // The new members are made first; the chain changes only when all the
  // pieces that can be made are there.
  std::vector<OdDgElementPtr> made;
  for (unsigned i = 0; i < list.size(); ++i)
  {
    const std::shared_ptr<OdGeCurve3d>& piece = list[i];
    if (!piece)
      continue;
    // Each piece becomes the curve element of its kind (a closed arc an
    // ellipse, a nested composite a complex string); a 2D chain takes the
    // element's 2D twin. A piece no element stands for is skipped.
    OdDgCurveElement3dPtr element;
    if (OdDgCurveElement3d::createFromOdGeCurve(*piece, element) != eOk || element.isNull())
      continue;
    OdDgElementPtr e(element.get());
    if (!get3dFlag())
    {
      // A 2D chain must hold 2D members, so each piece goes through its conversion extension; one
      // without such an extension ends up null and is dropped below.
      OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(e.get());
      e = pe.isNull() ? OdDgElementPtr() : pe->convertTo2d(e.get());
    }
    if (e.get() && OdDgGraphicsElement::cast(e.get()).get())
      made.push_back(e);
  }
  for (const Member& m : memberList(true))
    if (m.element.get())
    {
      // A member without an id is not in a database, so it is just flagged as erased. One with an
      // id goes through erase, which needs it open for write.
      if (m.id.isNull())
        m.element->setRecordFlags(OdDgRecordFlags::kErased, true);
      else
      {
        OpenForWrite open(m.element.get());
        m.element->erase(true);
      }
    }
  // Appending after the erasing keeps the new members out of the loop above, which would otherwise
  // erase them as well.
  for (const OdDgElementPtr& e : made)
    appendMember(static_cast<OdDgGraphicsElement*>(e.get()));
  membersChanged();
  return eOk;
}
