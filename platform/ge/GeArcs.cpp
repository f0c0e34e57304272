// Circular and elliptical arcs. Every arc is a conic piece
// P(t) = C + A cos t + B sin t (A and B the scaled axes), which gives exact
// derivatives, exact extents and a closed-form step for sampling.

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "GeCurveAlgorithms.h"
#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"

namespace
{
  // Always throws. The callers count on that and carry on after the call as if the condition held.
  void invalid(const wchar_t* what) { throw OdError(eInvalidInput, OdString(what)); }

  // End moved up by whole turns until it is not below start; sweeps beyond
  // a full turn cut to one. Far from zero those whole turns are rounded by
  // more than a turn (at 1e231 radians by some 1e215): an end still below
  // its start then sweeps nothing. Left there, the arc's interval would
  // span the whole distance between the two, its circle retraced countless
  // times by whoever samples it along its parameter.
  void normalizeAngles(double& start, double& end)
  {
    // Example: 3pi/2 to pi/2 lacks half a turn, ceil(0.5) = 1, so the end becomes 5pi/2 and the
    // arc runs through angle 0. Equal angles stay as they are and sweep nothing; 0 to 2pi stays a
    // full turn.
    if (!std::isfinite(start) || !std::isfinite(end))
      invalid(L"arc angles must be finite");
    if (end < start)
      end += Od2PI * std::ceil((start - end) / Od2PI);
    if (end < start)
      end = start;
    if (end - start > Od2PI)
      end = start + Od2PI;
  }

  void checkRadius(double r)
  {
    // Written as a negated ">=" so that NaN, which fails every comparison, is refused too.
    if (!(r >= 0.0) || !std::isfinite(r))
      invalid(L"arc radius must be finite and not negative");
  }

  // Puts [-end, -start] back near [0, 2pi) for a reversed arc.
  void reverseAngles(double& start, double& end)
  {
    // With the second axis negated by the caller, parameter -t gives the point that t gave before,
    // so the old end becomes the new start. Both angles take the same shift, which keeps the
    // sweep: pi/2 to pi turns into -pi to -pi/2, the shift is -2pi, and the result is pi to 3pi/2.
    double s = -end, e = -start;
    const double shift = Od2PI * std::floor(s / Od2PI);
    start = s - shift;
    end = e - shift;
  }

  // Every arc as its conic piece C + A cos t + B sin t, with the largest
  // radius (for the sampling step) and the number of coordinates.
  template <class P, class V>
  struct Conic
  {
    P c;
    // Already scaled by the radii, so they are not unit vectors. For a circle they are equally
    // long and perpendicular.
    V a, b;
    double maxR;
    unsigned dims;
  };

  // Returns the point and fills derivs with derivatives 1 to numDeriv, the first at index 0. The
  // array is emptied even for numDeriv 0, and more than eight are not given.
  template <class P, class V, class Array>
  P conicEval(const Conic<P, V>& q, double t, int numDeriv, Array& derivs)
  {
    const V& a = q.a;
    const V& b = q.b;
    derivs.clear();
    const double ct = std::cos(t), st = std::sin(t);
    // Derivatives cycle with period four: -A sin + B cos, -A cos - B sin, ...
    for (int k = 1; k <= numDeriv && k <= 8; ++k)
    {
      switch (k % 4)
      {
      case 1: derivs.append(a * -st + b * ct); break;
      case 2: derivs.append(a * -ct + b * -st); break;
      case 3: derivs.append(a * st + b * -ct); break;
      // The fourth and eighth derivatives repeat the curve itself, less the centre.
      default: derivs.append(a * ct + b * st); break;
      }
    }
    return q.c + a * ct + b * st;
  }

  // Box of the conic piece over [from, to]: its two ends and, per axis, the
  // parameters where that coordinate turns (atan2(B_i, A_i) and that plus pi)
  // when they fall inside the range.
  template <class Ext, class P, class V>
  Ext conicExtents(const Conic<P, V>& q, double from, double to)
  {
    const P& c = q.c;
    const V& a = q.a;
    const V& b = q.b;
    // The range may be given backwards, but the search for turning points below runs upwards only.
    if (from > to)
      std::swap(from, to);
    Ext e;
    auto add = [&](double t) { e.addPoint(c + a * std::cos(t) + b * std::sin(t)); };
    add(from);
    add(to);
    for (unsigned i = 0; i < q.dims; ++i)
    {
      // A coordinate that does not change along the curve has no turning point, and the two ends
      // already cover it.
      if (a[i] == 0.0 && b[i] == 0.0)
        continue;
      const double t0 = std::atan2(b[i], a[i]);
      for (int half = 0; half < 2; ++half)
      {
        const double base = t0 + half * OdPI;
        // The first parameter not below from that differs from base by whole turns. For a circle
        // from pi/2 to 3pi/2, the x coordinate has base 0, which moves to 2pi and falls outside,
        // and base pi, which stays and adds the leftmost point.
        double t = base + Od2PI * std::ceil((from - base) / Od2PI);
        // One turn visits every turning point; at angles so large that a
        // turn no longer changes them, the step would never end.
        for (int turn = 0; turn < 2 && t <= to; ++turn, t += Od2PI)
          add(t);
      }
    }
    return e;
  }

  // Equal parameter steps, each short enough that the chord stays within
  // eps of the arc: for an affine image of a circle the deviation is at most
  // maxR * (1 - cos(step / 2)).
  template <class P, class V, class Array>
  void conicSample(const Conic<P, V>& q, double from, double to, double eps, Array& points, OdGeDoubleArray& params)
  {
    const double maxR = q.maxR;
    points.clear();
    params.clear();
    if (!std::isfinite(from) || !std::isfinite(to))
      return;
    // A conic with a coordinate that is not finite has none to give either:
    // its radius is then no measure of the step, and every sample up to the
    // cap would be NaN.
    for (unsigned i = 0; i < q.dims; ++i)
      if (!std::isfinite(q.c[i]) || !std::isfinite(q.a[i]) || !std::isfinite(q.b[i]))
        return;
    const double sweep = std::fabs(to - from);
    // A deviation that is zero, negative, NaN or infinite is replaced by a thousandth of the
    // radius.
    if (!(eps > 0.0) || !std::isfinite(eps))
      eps = maxR * 1.e-3;
    double n = 1.0;
    // Solves maxR * (1 - cos(step / 2)) = eps for the step. With radius 10 and eps 0.1, acos(0.99)
    // is about 0.1415, the step 0.2831, and a full circle takes ceil(22.2) = 23 steps. For eps of
    // maxR or more the quarter-turn rule below decides alone.
    if (maxR > 0.0 && eps < maxR)
      n = std::ceil(sweep / (2.0 * std::acos(1.0 - eps / maxR)));
    // At least a point per quarter turn, so that a coarse deviation still
    // keeps the shape of a full circle.
    n = std::max(n, std::ceil(sweep / OdHalfPI));
    // A tiny eps can round the cosine to 1 and make the count infinite, so the cap has to come
    // before the conversion to unsigned. At least one step remains, so an empty sweep still gives
    // two points.
    n = std::max(1.0, std::min(n, double(GeCurveAlgorithms::kMaxSamples - 1)));
    const unsigned count = unsigned(n);
    points.reserve(count + 1);
    params.reserve(count + 1);
    for (unsigned k = 0; k <= count; ++k)
    {
      // The last sample takes to itself and not a computed value, so rounding cannot leave the
      // curve short of its end. A backward range works too and gives falling parameters.
      const double t = k == count ? to : from + (to - from) * k / count;
      points.append(q.c + q.a * std::cos(t) + q.b * std::sin(t));
      params.append(t);
    }
  }

  // Angle t in [start, end] (modulo full turns) nearest to the given angle;
  // outside the arc, the end whose point is closer.
  template <class Curve, class P>
  double clampAngle(const Curve& arc, double ang, const P& p)
  {
    const double s = arc.startAng(), e = arc.endAng();
    // Angles from atan2 lie within half a turn of zero, while the arc's own range may lie
    // anywhere. For an arc from 3pi/2 to 5pi/2, the angle 0 becomes 2pi, which is inside.
    double t = ang + Od2PI * std::ceil((s - ang) / Od2PI);
    if (t <= e)
      return t;
    // Compares distances between points, not angles; on a tie the start wins.
    return arc.evalPoint(s).distanceTo(p) <= arc.evalPoint(e).distanceTo(p) ? s : e;
  }

  // Principal axes of the ellipse C + A cos t + B sin t for conjugate
  // semi-diameters A and B: returns the shift t0 such that
  // A cos t + B sin t = major cos(t - t0) + minor sin(t - t0).
  template <class V>
  double principalAxes(const V& a, const V& b, V& major, V& minor)
  {
    // The squared length of A cos t + B sin t varies with 2t and peaks where tan 2t = 2 A.B / (A.A
    // - B.B). For A = (1, 0) and B = (1, 1), t0 is about 1.017 and the semi-axes come out 1.618
    // and 0.618 long.
    double t0 = 0.5 * std::atan2(2.0 * a.dotProduct(b), a.dotProduct(a) - b.dotProduct(b));
    major = a * std::cos(t0) + b * std::sin(t0);
    minor = a * -std::sin(t0) + b * std::cos(t0);
    // For nearly equal axes rounding can leave the second one longer. Swapping them takes a
    // quarter turn more in t0 and a sign change, so that the sum still describes the same points
    // and the sense of rotation stays.
    if (minor.length() > major.length())
    {
      const V m = major;
      major = minor;
      minor = -m;
      t0 += OdHalfPI;
    }
    return t0;
  }

  // Second axis of a planar circle: a quarter turn left of the reference
  // vector, or right for a clockwise one.
  OdGeVector2d circlePerp(const OdGeVector2d& ref, bool clockWise)
  {
    return clockWise ? OdGeVector2d(ref.y, -ref.x) : ref.perpVector();
  }

  // The second axis is normal x refVec, so the angle grows counterclockwise as seen from the tip
  // of the normal.
  Conic<OdGePoint3d, OdGeVector3d> conicOf(const OdGeCircArc3d& arc)
  {
    return { arc.center(), arc.refVec() * arc.radius(), arc.normal().crossProduct(arc.refVec()) * arc.radius(),
             arc.radius(), 3 };
  }

  Conic<OdGePoint2d, OdGeVector2d> conicOf(const OdGeCircArc2d& arc)
  {
    // For a clockwise arc the second axis points to the right, so its angles too grow in the
    // direction of travel, and the shared conic routines need no case for it.
    return { arc.center(), arc.refVec() * arc.radius(), circlePerp(arc.refVec(), arc.isClockWise()) * arc.radius(),
             arc.radius(), 2 };
  }

  // Serves both ellipse classes; circles match the two plain overloads above, which win over a
  // template. Point and vector types are taken from what the arc's accessors return.
  template <class Ellipse>
  auto conicOf(const Ellipse& arc)
  {
    using P = std::decay_t<decltype(arc.center())>;
    using V = std::decay_t<decltype(arc.majorAxis())>;
    // The larger radius is looked up, since the one called major may be the shorter: the radius
    // setters do not reorder the axes.
    return Conic<P, V>{ arc.center(), arc.majorAxis() * arc.majorRadius(), arc.minorAxis() * arc.minorRadius(),
                        std::max(arc.majorRadius(), arc.minorRadius()), std::is_same<P, OdGePoint3d>::value ? 3u : 2u };
  }

  // A sweep of a whole turn is closed whatever its end points.
  bool fullTurn(double start, double end, const OdGeTol& tol) { return end - start >= Od2PI - tol.equalVector(); }

  // The period is that of the sine and cosine underneath, so a partial arc reports it as well.
  bool turnPeriod(double& period)
  {
    period = Od2PI;
    return true;
  }

  // Works on copies and stores them last, so angles that are refused leave the arc as it was.
  void setSweep(double& start, double& end, double newStart, double newEnd)
  {
    normalizeAngles(newStart, newEnd);
    start = newStart;
    end = newEnd;
  }

  // The first derivative, not brought to unit length: for a circle it is as long as the radius,
  // and a zero radius gives a zero vector. VectorArray cannot be deduced, so callers name the
  // template arguments.
  template <class Arc, class VectorArray>
  auto arcTangent(const Arc& arc, double param)
  {
    VectorArray d;
    arc.evalPoint(param, 1, d);
    return d.first();
  }

  // One zero radius leaves a segment traced back and forth; both zero, a point.
  bool ellipseDegenerate(double majorRadius, double minorRadius, const OdGeTol& tol, OdGe::EntityId pointId,
                         OdGe::EntityId segmentId, OdGe::EntityId& degenerateType)
  {
    // When neither radius is within the tolerance, degenerateType is left untouched; it means
    // something only when the result is true.
    const bool noMajor = majorRadius <= tol.equalPoint(), noMinor = minorRadius <= tol.equalPoint();
    if (!noMajor && !noMinor)
      return false;
    degenerateType = noMajor && noMinor ? pointId : segmentId;
    return true;
  }
}

// ---- OdGeCircArc3d -------------------------------------------------------

OdGeCircArc3d::OdGeCircArc3d() = default;

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, double radius)
{
  set(center, normal, radius);
}

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                             double radius, double startAng, double endAng)
{
  set(center, normal, refVec, radius, startAng, endAng);
}

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& startPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& endPoint)
{
  set(startPoint, secondPoint, endPoint);
}

// A full circle. The caller names no reference direction, so perpVector picks one from the normal,
// and parameter 0 lies wherever that points.
OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& center, const OdGeVector3d& normal, double radius)
{
  if (normal.isZeroLength())
    invalid(L"arc normal has zero length");
  return set(center, normal, normal.perpVector(), radius, 0.0, Od2PI);
}

// The checks all come before the first assignment, so a call that throws leaves the arc unchanged.
// The constructors and the other forms of set end up here, which makes this the place where the
// unit length of the axes and their right angle are established.
OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                                  double radius, double startAng, double endAng)
{
  checkRadius(radius);
  normalizeAngles(startAng, endAng);
  const OdGeVector3d n = normal.normal();
  if (n.isZeroLength())
    invalid(L"arc normal has zero length");
  // Only the part of the reference vector in the arc's plane counts.
  const OdGeVector3d r = refVec.orthoProject(n).normal();
  if (r.isZeroLength())
    invalid(L"arc reference vector is parallel to the normal");
  m_center = center;
  m_normal = n;
  m_refVec = r;
  m_radius = radius;
  m_startAng = startAng;
  m_endAng = endAng;
  return *this;
}

// The arc that starts at p1, passes p2 and ends at p3. Its normal is u x v, so the way from p1
// over p2 to p3 is counterclockwise about it.
OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3)
{
  const OdGeVector3d u = p2 - p1, v = p3 - p1;
  const OdGeVector3d n = u.crossProduct(v);
  const double n2 = n.lengthSqrd();
  // The length of u x v is |u| |v| times the sine of the angle between them, so the test is on
  // that angle and does not depend on the size of the arc. The second condition guards the
  // division by n2, which can underflow to zero for tiny vectors.
  if (!(n.length() > OdGeGlobals::tolerance.equalVector() * u.length() * v.length()) || !(n2 > 0.0))
    invalid(L"arc points are collinear");
  // The circumcentre relative to p1. For p1 = (0, 0, 0), p2 = (1, 0, 0), p3 = (0, 1, 0), n is (0,
  // 0, 1) and the sum is (1, 1, 0), halved to (0.5, 0.5, 0).
  const OdGeVector3d toCenter = (v.crossProduct(n) * u.lengthSqrd() + n.crossProduct(u) * v.lengthSqrd()) / (2.0 * n2);
  const OdGePoint3d c = p1 + toCenter;
  const double r = toCenter.length();
  const OdGeVector3d nn = n.normal();
  // The reference vector points at p1, so the arc starts at parameter 0. In the example above p2
  // lies at pi/2 and p3 at 3pi/2.
  const OdGeVector3d ref = (p1 - c).normal();
  const double end = ref.angleTo(p3 - c, nn);
  // An end of 0 would be an arc without any sweep; it is taken as a full turn instead.
  return set(c, nn, ref, r, 0.0, end > 0.0 ? end : Od2PI);
}

OdGeCircArc3d& OdGeCircArc3d::setRadius(double radius)
{
  checkRadius(radius);
  m_radius = radius;
  return *this;
}

OdGeCircArc3d& OdGeCircArc3d::setAngles(double startAng, double endAng)
{
  setSweep(m_startAng, m_endAng, startAng, endAng);
  return *this;
}

// The angles keep their values but count from the new reference vector, so the arc turns along
// with its axes.
OdGeCircArc3d& OdGeCircArc3d::setAxes(const OdGeVector3d& normal, const OdGeVector3d& refVec)
{
  return set(m_center, normal, refVec, m_radius, m_startAng, m_endAng);
}

OdGeCircArc3d& OdGeCircArc3d::transformBy(const OdGeMatrix3d& m)
{
  // Both in-plane axes are formed before any member changes, because the second depends on the
  // normal and the reference vector together.
  OdGeVector3d ref = m_refVec, perp = m_normal.crossProduct(m_refVec);
  ref.transformBy(m);
  perp.transformBy(m);
  m_center.transformBy(m);
  // The images of the two in-plane axes give the new normal, so a mirrored
  // arc keeps its points and its direction of travel.
  const OdGeVector3d n = ref.crossProduct(perp);
  // Only the image of refVec gives the scale, which fits a matrix that scales the arc's plane
  // evenly; other images are not circles. The angles need no change, as they are measured from the
  // moved axes.
  const double scale = ref.length();
  // The cross product shrinks with the square of the scale: 1e-6 leaves it 1e-12 long. Hence
  // zeroTolerance here in place of the default. If the plane does collapse, the arc becomes a
  // point and keeps its old axes.
  if (scale > 0.0 && !n.isZeroLength(OdGeGlobals::zeroTolerance))
  {
    m_radius *= scale;
    m_refVec = ref / scale;
    m_normal = n.normal(OdGeGlobals::zeroTolerance);
  }
  else
    m_radius = 0.0;
  return *this;
}

OdGeCircArc3d& OdGeCircArc3d::reverseParam()
{
  // Turning the normal round negates the second axis, as reverseAngles expects, while refVec
  // stays. An arc from 0 to pi/2 then runs from 3pi/2 to 2pi over the same points.
  m_normal = -m_normal;
  reverseAngles(m_startAng, m_endAng);
  return *this;
}

OdGeVector3d OdGeCircArc3d::tangent(double param) const { return arcTangent<OdGeCircArc3d, OdGeVector3dArray>(*this, param); }

// Goes by the radius alone; the sweep plays no part.
bool OdGeCircArc3d::isDegenerate(OdGe::EntityId& degenerateType, const OdGeTol& tol) const
{
  if (m_radius > tol.equalPoint())
    return false;
  degenerateType = OdGe::kPointEnt3d;
  return true;
}

OdGePlane OdGeCircArc3d::getPlane() const { return OdGePlane(m_center, m_normal); }

OdGePoint3d OdGeCircArc3d::evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const
{
  return conicEval(conicOf(*this), param, numDeriv, derivs);
}

// The full-turn test comes first because it does not depend on the computed end points, which
// rounding can pull apart on a large circle. Partial arcs are left to the base class.
bool OdGeCircArc3d::isClosed(const OdGeTol& tol) const
{
  return fullTurn(m_startAng, m_endAng, tol) || OdGeCurve3d::isClosed(tol);
}

bool OdGeCircArc3d::isPeriodic(double& period) const { return turnPeriod(period); }

double OdGeCircArc3d::paramOf(const OdGePoint3d& p, const OdGeTol&) const
{
  const OdGeVector3d d = p - m_center;
  // The two dot products are the coordinates of the point along the arc's axes, so any part of it
  // off the plane drops out. At the centre both are zero, and atan2 gives angle 0.
  const double ang = std::atan2(d.dotProduct(m_normal.crossProduct(m_refVec)), d.dotProduct(m_refVec));
  return clampAngle(*this, ang, p);
}

// Exact, so the tolerance argument goes unused; the parameters may come in either order.
double OdGeCircArc3d::length(double fromParam, double toParam, double) const
{
  return std::fabs(toParam - fromParam) * m_radius;
}

void OdGeCircArc3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                    OdGePoint3dArray& points, OdGeDoubleArray& params) const
{
  conicSample(conicOf(*this), fromParam, toParam, approxEps, points, params);
}

OdGeExtents3d OdGeCircArc3d::getGeomExtents() const { return getGeomExtents(m_startAng, m_endAng); }

OdGeExtents3d OdGeCircArc3d::getGeomExtents(double fromParam, double toParam) const
{
  return conicExtents<OdGeExtents3d>(conicOf(*this), fromParam, toParam);
}

// True even for an arc shrunk to a point, because the normal is kept beside the radius.
bool OdGeCircArc3d::isPlanar(OdGePlane& plane, const OdGeTol&) const
{
  plane.set(m_center, m_normal);
  return true;
}

// ---- OdGeCircArc2d -------------------------------------------------------

OdGeCircArc2d::OdGeCircArc2d() = default;

OdGeCircArc2d::OdGeCircArc2d(const OdGePoint2d& center, double radius) { set(center, radius); }

OdGeCircArc2d::OdGeCircArc2d(const OdGePoint2d& center, double radius, double startAng, double endAng,
                             const OdGeVector2d& refVec, bool isClockWise)
{
  set(center, radius, startAng, endAng, refVec, isClockWise);
}

OdGeCircArc2d::OdGeCircArc2d(const OdGePoint2d& p1, const OdGePoint2d& p2, const OdGePoint2d& p3) { set(p1, p2, p3); }

OdGeCircArc2d& OdGeCircArc2d::set(const OdGePoint2d& center, double radius)
{
  // The reference vector and the direction come from the default arguments of the longer form.
  return set(center, radius, 0.0, Od2PI);
}

// As in 3D, everything is checked before the members are written, so a refused call changes
// nothing. Here a flag takes the place of the normal in giving the direction of travel.
OdGeCircArc2d& OdGeCircArc2d::set(const OdGePoint2d& center, double radius, double startAng, double endAng,
                                  const OdGeVector2d& refVec, bool isClockWise)
{
  checkRadius(radius);
  normalizeAngles(startAng, endAng);
  const OdGeVector2d r = refVec.normal();
  if (r.isZeroLength())
    invalid(L"arc reference vector has zero length");
  m_center = center;
  m_radius = radius;
  m_startAng = startAng;
  m_endAng = endAng;
  m_refVec = r;
  m_clockWise = isClockWise;
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::set(const OdGePoint2d& p1, const OdGePoint2d& p2, const OdGePoint2d& p3)
{
  const OdGeVector2d u = p2 - p1, v = p3 - p1;
  // Twice the signed area of the triangle: positive when the points turn left, negative when they
  // turn right, zero on a line. Its sign later decides the direction of the arc.
  const double cross = u.crossProduct(v);
  if (!(std::fabs(cross) > OdGeGlobals::tolerance.equalVector() * u.length() * v.length()) || cross == 0.0)
    invalid(L"arc points are collinear");
  const double d = 2.0 * cross;
  // The circumcentre seen from p1, with the triangle's terms written out. For (0, 0), (1, 0), (0,
  // 1) the cross product is 1, d is 2 and the centre is (0.5, 0.5).
  const OdGeVector2d toCenter((v.y * u.lengthSqrd() - u.y * v.lengthSqrd()) / d,
                              (u.x * v.lengthSqrd() - v.x * u.lengthSqrd()) / d);
  const OdGePoint2d c = p1 + toCenter;
  const bool cw = cross < 0.0;
  const OdGeVector2d ref = (p1 - c).normal();
  // The sweep is measured along the direction of travel, so a clockwise arc swaps the two vectors.
  // As in 3D, an angle of 0 stands for a full turn.
  double end = cw ? (p3 - c).angleTo(ref) : ref.angleTo(p3 - c);
  return set(c, toCenter.length(), 0.0, end > 0.0 ? end : Od2PI, ref, cw);
}

OdGeCircArc2d& OdGeCircArc2d::setRadius(double radius)
{
  checkRadius(radius);
  m_radius = radius;
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::setAngles(double startAng, double endAng)
{
  setSweep(m_startAng, m_endAng, startAng, endAng);
  return *this;
}

OdGeVector2d OdGeCircArc2d::perpVec() const { return circlePerp(m_refVec, m_clockWise); }

OdGeCircArc2d& OdGeCircArc2d::transformBy(const OdGeMatrix2d& m)
{
  // perpVec depends on m_refVec and m_clockWise, so it has to be read before either is replaced.
  OdGeVector2d ref = m_refVec, perp = perpVec();
  ref.transformBy(m);
  perp.transformBy(m);
  m_center.transformBy(m);
  const double scale = ref.length();
  if (scale > 0.0)
  {
    m_radius *= scale;
    m_refVec = ref / scale;
    // The side on which the second axis lands tells the direction. Mirroring y sends (1, 0) and
    // (0, 1) to (1, 0) and (0, -1), whose cross product is -1, so a counterclockwise arc becomes
    // clockwise and its angles keep their values.
    m_clockWise = ref.crossProduct(perp) < 0.0;
  }
  else
    m_radius = 0.0;
  return *this;
}

OdGeCircArc2d& OdGeCircArc2d::reverseParam()
{
  // Changing the flag negates the second axis, which is the condition reverseAngles relies on.
  m_clockWise = !m_clockWise;
  reverseAngles(m_startAng, m_endAng);
  return *this;
}

OdGeVector2d OdGeCircArc2d::tangent(double param) const { return arcTangent<OdGeCircArc2d, OdGeVector2dArray>(*this, param); }

OdGePoint2d OdGeCircArc2d::evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const
{
  return conicEval(conicOf(*this), param, numDeriv, derivs);
}

bool OdGeCircArc2d::isClosed(const OdGeTol& tol) const
{
  return fullTurn(m_startAng, m_endAng, tol) || OdGeCurve2d::isClosed(tol);
}

bool OdGeCircArc2d::isPeriodic(double& period) const { return turnPeriod(period); }

double OdGeCircArc2d::paramOf(const OdGePoint2d& p, const OdGeTol&) const
{
  const OdGeVector2d d = p - m_center;
  // Measured against perpVec, so the angle follows the arc's own direction, clockwise arcs
  // included.
  const double ang = std::atan2(d.dotProduct(perpVec()), d.dotProduct(m_refVec));
  return clampAngle(*this, ang, p);
}

double OdGeCircArc2d::length(double fromParam, double toParam, double) const
{
  return std::fabs(toParam - fromParam) * m_radius;
}

void OdGeCircArc2d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                    OdGePoint2dArray& points, OdGeDoubleArray& params) const
{
  conicSample(conicOf(*this), fromParam, toParam, approxEps, points, params);
}

OdGeExtents2d OdGeCircArc2d::getGeomExtents() const { return getGeomExtents(m_startAng, m_endAng); }

OdGeExtents2d OdGeCircArc2d::getGeomExtents(double fromParam, double toParam) const
{
  return conicExtents<OdGeExtents2d>(conicOf(*this), fromParam, toParam);
}

// ---- OdGeEllipArc3d ------------------------------------------------------

OdGeEllipArc3d::OdGeEllipArc3d() = default;

OdGeEllipArc3d::OdGeEllipArc3d(const OdGeCircArc3d& arc) { set(arc); }

OdGeEllipArc3d::OdGeEllipArc3d(const OdGePoint3d& center, const OdGeVector3d& majorAxis, const OdGeVector3d& minorAxis,
                               double majorRadius, double minorRadius, double startAng, double endAng)
{
  set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAng, endAng);
}

// The axes may be oblique: they are then taken as conjugate semi-diameters and replaced by the
// principal axes of the same ellipse. Perpendicular axes keep their roles, even when the one
// called minor is the longer.
OdGeEllipArc3d& OdGeEllipArc3d::set(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                                    const OdGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                    double startAng, double endAng)
{
  checkRadius(majorRadius);
  checkRadius(minorRadius);
  normalizeAngles(startAng, endAng);
  if (majorAxis.isZeroLength() || minorAxis.isZeroLength() || majorAxis.isParallelTo(minorAxis))
    invalid(L"ellipse axes are zero or parallel");
  const OdGeVector3d ma = majorAxis.normal(), mi = minorAxis.normal();
  // Taken from the axes as given, before they may be exchanged, so that the direction of travel
  // survives.
  const OdGeVector3d n = ma.crossProduct(mi).normal();
  double t0 = 0.0;
  OdGeVector3d major = ma * majorRadius, minor = mi * minorRadius;
  // principalAxes reads its inputs through references while it writes major and minor. The
  // temporary copies keep it from overwriting what it still needs.
  if (!ma.isPerpendicularTo(mi))
    t0 = principalAxes(OdGeVector3d(major), OdGeVector3d(minor), major, minor);
  m_center = center;
  m_majorRadius = major.length();
  m_minorRadius = minor.length();
  // A zero radius leaves no vector to take a direction from, so the given axis stays.
  m_major = m_majorRadius > 0.0 ? major / m_majorRadius : ma;
  // Rebuilt from the normal, which makes the axes exactly perpendicular and also works when the
  // minor radius is zero.
  m_minor = n.crossProduct(m_major).normal();
  // The new axes start t0 later, so taking t0 off both angles keeps every end point in its place.
  // The results may be negative; only the sweep is kept.
  m_startAng = startAng - t0;
  m_endAng = endAng - t0;
  return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::set(const OdGeCircArc3d& arc)
{
  return set(arc.center(), arc.refVec(), arc.normal().crossProduct(arc.refVec()), arc.radius(), arc.radius(),
             arc.startAng(), arc.endAng());
}

// Changes the length only: the axes are not exchanged when this radius drops below the other one.
OdGeEllipArc3d& OdGeEllipArc3d::setMajorRadius(double r)
{
  checkRadius(r);
  m_majorRadius = r;
  return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::setMinorRadius(double r)
{
  checkRadius(r);
  m_minorRadius = r;
  return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::setAngles(double startAng, double endAng)
{
  setSweep(m_startAng, m_endAng, startAng, endAng);
  return *this;
}

// An affine map takes an ellipse to an ellipse but not its axes to axes: after a shear or an
// uneven scaling their images are merely conjugate. principalAxes finds the true axes and the
// parameter shift that goes with them.
OdGeEllipArc3d& OdGeEllipArc3d::transformBy(const OdGeMatrix3d& m)
{
  OdGeVector3d a = m_major * m_majorRadius, b = m_minor * m_minorRadius;
  // Read before the axes change; it is needed when the image is flat and the minor axis cannot be
  // found from its own vector.
  OdGeVector3d n = normal();
  a.transformBy(m);
  b.transformBy(m);
  n.transformBy(m);
  m_center.transformBy(m);
  OdGeVector3d major, minor;
  const double t0 = principalAxes(a, b, major, minor);
  m_majorRadius = major.length();
  m_minorRadius = minor.length();
  // An axis of zero length keeps its earlier direction instead of being divided by zero.
  if (m_majorRadius > 0.0)
    m_major = major / m_majorRadius;
  if (m_minorRadius > 0.0)
    m_minor = minor / m_minorRadius;
  else if (!n.isZeroLength(OdGeGlobals::zeroTolerance))
    m_minor = n.normal(OdGeGlobals::zeroTolerance).crossProduct(m_major).normal(OdGeGlobals::zeroTolerance);
  // Without the shift the arc would start and end at other points of the same ellipse.
  m_startAng -= t0;
  m_endAng -= t0;
  return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::reverseParam()
{
  // The ellipse stores its second axis, so that one is negated directly; a circle gets the same
  // effect through its normal or its flag.
  m_minor = -m_minor;
  reverseAngles(m_startAng, m_endAng);
  return *this;
}

bool OdGeEllipArc3d::isDegenerate(OdGe::EntityId& degenerateType, const OdGeTol& tol) const
{
  return ellipseDegenerate(m_majorRadius, m_minorRadius, tol, OdGe::kPointEnt3d, OdGe::kLineSeg3d, degenerateType);
}

// An absolute difference in length, not a ratio, so a very small ellipse counts as circular
// whatever its shape.
bool OdGeEllipArc3d::isCircular(const OdGeTol& tol) const
{
  return std::fabs(m_majorRadius - m_minorRadius) <= tol.equalPoint();
}

OdGePoint3d OdGeEllipArc3d::evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const
{
  return conicEval(conicOf(*this), param, numDeriv, derivs);
}

bool OdGeEllipArc3d::isClosed(const OdGeTol& tol) const
{
  return fullTurn(m_startAng, m_endAng, tol) || OdGeCurve3d::isClosed(tol);
}

bool OdGeEllipArc3d::isPeriodic(double& period) const { return turnPeriod(period); }

void OdGeEllipArc3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                    OdGePoint3dArray& points, OdGeDoubleArray& params) const
{
  conicSample(conicOf(*this), fromParam, toParam, approxEps, points, params);
}

OdGeExtents3d OdGeEllipArc3d::getGeomExtents() const { return getGeomExtents(m_startAng, m_endAng); }

OdGeExtents3d OdGeEllipArc3d::getGeomExtents(double fromParam, double toParam) const
{
  return conicExtents<OdGeExtents3d>(conicOf(*this), fromParam, toParam);
}

bool OdGeEllipArc3d::isPlanar(OdGePlane& plane, const OdGeTol&) const
{
  plane.set(m_center, normal());
  return true;
}

// ---- OdGeEllipArc2d ------------------------------------------------------

OdGeEllipArc2d::OdGeEllipArc2d() = default;

// An ellipse has no clockwise flag to set here; the direction goes into which side the minor axis
// lies on. The parameters stay the same as on the circle.
OdGeEllipArc2d::OdGeEllipArc2d(const OdGeCircArc2d& arc)
{
  set(arc.center(), arc.refVec(), circlePerp(arc.refVec(), arc.isClockWise()), arc.radius(), arc.radius(),
      arc.startAng(), arc.endAng());
}

OdGeEllipArc2d::OdGeEllipArc2d(const OdGePoint2d& center, const OdGeVector2d& majorAxis, const OdGeVector2d& minorAxis,
                               double majorRadius, double minorRadius, double startAng, double endAng)
{
  set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAng, endAng);
}

OdGeEllipArc2d& OdGeEllipArc2d::set(const OdGePoint2d& center, const OdGeVector2d& majorAxis,
                                    const OdGeVector2d& minorAxis, double majorRadius, double minorRadius,
                                    double startAng, double endAng)
{
  checkRadius(majorRadius);
  checkRadius(minorRadius);
  normalizeAngles(startAng, endAng);
  if (majorAxis.isZeroLength() || minorAxis.isZeroLength() || majorAxis.isParallelTo(minorAxis))
    invalid(L"ellipse axes are zero or parallel");
  const OdGeVector2d ma = majorAxis.normal(), mi = minorAxis.normal();
  // Noted from the given axes, since the minor axis is rebuilt below from the major one and could
  // otherwise end up on the wrong side.
  const bool ccw = ma.crossProduct(mi) > 0.0;
  double t0 = 0.0;
  OdGeVector2d major = ma * majorRadius, minor = mi * minorRadius;
  // Copies again, for the same reason as in 3D: the outputs are the very vectors passed in.
  if (!ma.isPerpendicularTo(mi))
    t0 = principalAxes(OdGeVector2d(major), OdGeVector2d(minor), major, minor);
  m_center = center;
  m_majorRadius = major.length();
  m_minorRadius = minor.length();
  m_major = m_majorRadius > 0.0 ? major / m_majorRadius : ma;
  m_minor = ccw ? m_major.perpVector() : -m_major.perpVector();
  // Keeps the end points where the caller's axes put them, now that parameter 0 has moved to the
  // principal axis.
  m_startAng = startAng - t0;
  m_endAng = endAng - t0;
  return *this;
}

bool OdGeEllipArc2d::isDegenerate(OdGe::EntityId& degenerateType, const OdGeTol& tol) const
{
  return ellipseDegenerate(m_majorRadius, m_minorRadius, tol, OdGe::kPointEnt2d, OdGe::kLineSeg2d, degenerateType);
}

OdGeEllipArc2d& OdGeEllipArc2d::setAngles(double startAng, double endAng)
{
  setSweep(m_startAng, m_endAng, startAng, endAng);
  return *this;
}

OdGeEllipArc2d& OdGeEllipArc2d::transformBy(const OdGeMatrix2d& m)
{
  // Scaled by the radii before the map, so that their images carry the new lengths as well as the
  // directions.
  OdGeVector2d a = m_major * m_majorRadius, b = m_minor * m_minorRadius;
  const bool flips = m.det() < 0.0;
  a.transformBy(m);
  b.transformBy(m);
  m_center.transformBy(m);
  OdGeVector2d major, minor;
  // a and b stay apart from the results here, so no copies are needed.
  const double t0 = principalAxes(a, b, major, minor);
  m_majorRadius = major.length();
  m_minorRadius = minor.length();
  if (m_majorRadius > 0.0)
    m_major = major / m_majorRadius;
  const bool cw = isClockWise() != flips;
  m_minor = m_minorRadius > 0.0 ? minor / m_minorRadius : (cw ? -m_major.perpVector() : m_major.perpVector());
  // Both angles move by the same amount, so the sweep is unchanged and needs no normalising.
  m_startAng -= t0;
  m_endAng -= t0;
  return *this;
}

OdGeEllipArc2d& OdGeEllipArc2d::reverseParam()
{
  // With the minor axis on the other side the parameter runs the opposite way; the angles then
  // have to be swapped and negated to cover the same piece.
  m_minor = -m_minor;
  reverseAngles(m_startAng, m_endAng);
  return *this;
}

OdGePoint2d OdGeEllipArc2d::evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const
{
  return conicEval(conicOf(*this), param, numDeriv, derivs);
}

// A full sweep is closed at once; for a partial one, such as a flat ellipse traced back to its
// start, the base class decides.
bool OdGeEllipArc2d::isClosed(const OdGeTol& tol) const
{
  return fullTurn(m_startAng, m_endAng, tol) || OdGeCurve2d::isClosed(tol);
}

bool OdGeEllipArc2d::isPeriodic(double& period) const { return turnPeriod(period); }

void OdGeEllipArc2d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                    OdGePoint2dArray& points, OdGeDoubleArray& params) const
{
  conicSample(conicOf(*this), fromParam, toParam, approxEps, points, params);
}

OdGeExtents2d OdGeEllipArc2d::getGeomExtents() const { return getGeomExtents(m_startAng, m_endAng); }

// Takes any range, not only the arc's own, in either order. The box is that of the exact curve and
// not of its samples.
OdGeExtents2d OdGeEllipArc2d::getGeomExtents(double fromParam, double toParam) const
{
  return conicExtents<OdGeExtents2d>(conicOf(*this), fromParam, toParam);
}
