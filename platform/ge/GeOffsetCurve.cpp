// The curve moved sideways in a plane, and the parameter at an arc length.

#include <cmath>

#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeOffsetCurve3d.h"
#include "OdGePolyline3d.h"

// ---- OdGeOffsetCurve3d ---------------------------------------------------

OdGeOffsetCurve3d::OdGeOffsetCurve3d(const OdGeCurve3d& baseCurve, const OdGeVector3d& planeNormal,
                                     double offsetDistance)
  : m_distance(offsetDistance)
{
  if (planeNormal.isZeroLength(OdGeGlobals::zeroTolerance) || !std::isfinite(offsetDistance))
    throw OdError(eInvalidInput);
  m_normal = planeNormal.normal(OdGeGlobals::zeroTolerance);
  // The offset holds the curve that copy() returns rather than a reference to the caller's curve,
  // and the copy constructor and assignment copy the base again in the same way.
  m_base.reset(baseCurve.copy());
}

OdGeOffsetCurve3d::OdGeOffsetCurve3d(const OdGeOffsetCurve3d& other)
  : OdGeCurve3d(other), m_base(other.m_base->copy()), m_normal(other.m_normal), m_distance(other.m_distance)
{
}

OdGeOffsetCurve3d& OdGeOffsetCurve3d::operator=(const OdGeOffsetCurve3d& other)
{
  if (this != &other)
  {
    m_base.reset(other.m_base->copy());
    m_normal = other.m_normal;
    m_distance = other.m_distance;
  }
  return *this;
}

OdGeOffsetCurve3d& OdGeOffsetCurve3d::transformBy(const OdGeMatrix3d& m)
{
  // An in-plane direction shows how much the matrix stretches the offset.
  OdGeVector3d inPlane = m_normal.perpVector();
  inPlane.transformBy(m);
  OdGeVector3d other = m_normal.crossProduct(m_normal.perpVector());
  other.transformBy(m);
  // The two images span the transformed plane, so their cross product gives its normal, including
  // the flip under a mirror. Mirroring x with normal +z gives -z, and that flip keeps the curve on
  // the mirrored side without changing the sign of m_distance.
  const OdGeVector3d n = inPlane.crossProduct(other);
  m_base->transformBy(m);
  // A matrix that flattens the plane leaves no direction to normalise, so the old normal and
  // distance stay.
  if (!n.isZeroLength(OdGeGlobals::zeroTolerance))
  {
    m_normal = n.normal(OdGeGlobals::zeroTolerance);
    // This relies on perpVector() returning a unit vector, whose transformed length is then the
    // scale factor: a uniform scale of 2 turns a distance of 3 into 6.
    m_distance *= inPlane.length();
  }
  return *this;
}

OdGeOffsetCurve3d& OdGeOffsetCurve3d::reverseParam()
{
  m_base->reverseParam();
  // Reversal turns the tangent round and with it the side vector; negating the distance keeps the
  // same points.
  m_distance = -m_distance;
  return *this;
}

OdGePoint3d OdGeOffsetCurve3d::evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const
{
  OdGeVector3dArray base;
  // The point already needs the base tangent, and the offset's first derivative needs the base's
  // second, so one order more than the caller's is requested.
  const OdGePoint3d p = m_base->evalPoint(param, numDeriv > 0 ? 2 : 1, base);
  derivs.clear();
  const OdGeVector3d t = base.size() > 0 ? base[0] : OdGeVector3d();
  const OdGeVector3d side = m_normal.crossProduct(t);
  const double len = side.length();
  // This catches a zero tangent and one parallel to the normal; the negated test also catches NaN.
  if (!(len > OdGeGlobals::tolerance.equalVector()))
  {
    // No side to move to: the point stays on the base.
    if (numDeriv > 0)
      derivs.append(t);
    return p;
  }
  const OdGeVector3d unit = side / len;
  if (numDeriv > 0)
  {
    const OdGeVector3d t2 = base.size() > 1 ? base[1] : OdGeVector3d();
    const OdGeVector3d sideD = m_normal.crossProduct(t2);
    // Derivative of a normalised vector: drop the part along unit, then divide by the length. On a
    // counter-clockwise circle of radius 2 about +z with distance 0.5, the derivative's length
    // becomes 1.5, the radius of the offset circle.
    const OdGeVector3d unitD = (sideD - unit * unit.dotProduct(sideD)) / len;
    derivs.append(t + unitD * m_distance);
  }
  return p + unit * m_distance;
}

void OdGeOffsetCurve3d::getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const
{
  // Offset and base share one parameter, so the base's breaks apply unchanged.
  m_base->getBreakParams(fromParam, toParam, params);
}

// ---- paramAtLength -------------------------------------------------------

namespace
{
// The end of the interval the walk runs towards; unbounded ends are far.
double endTowards(const OdGeCurve3d& c, bool up)
{
  const OdGeInterval i = c.interval();
  if (up)
    return i.isBoundedAbove() ? i.upperBound() : HUGE_VAL;
  return i.isBoundedBelow() ? i.lowerBound() : -HUGE_VAL;
}
} // namespace

double OdGeCurve3d::paramAtLength(double datumParam, double length, bool posParamDir, double tol) const
{
  if (!std::isfinite(datumParam) || !std::isfinite(length))
    throw OdError(eInvalidInput);
  if (length < 0.0)
  {
    length = -length;
    posParamDir = !posParamDir;
  }
  if (length == 0.0)
    return datumParam;
  double end = endTowards(*this, posParamDir);
  if (!std::isfinite(end))
  {
    // An unbounded end: step out by doubling until the length is passed,
    // a bounded number of times.
    double step = 1.0;
    end = datumParam;
    // At unit speed a length of 5 tries 1, 2, 4 and stops at 8. Even 200 doublings from 1 stay
    // within double range.
    for (int k = 0; k < 200; ++k, step *= 2.0)
    {
      end = datumParam + (posParamDir ? step : -step);
      if (this->length(datumParam, end, tol) >= length)
        break;
    }
  }
  const double total = this->length(datumParam, end, tol);
  // A curve too short for the length yields its end rather than an error.
  if (!(total > length))
    return end;
  // The length grows with the parameter: bisection, bounded in steps.
  double lo = datumParam, hi = end;
  const double eps = tol > 0.0 ? tol : 1.e-9;
  for (int k = 0; k < 200; ++k)
  {
    const double mid = 0.5 * (lo + hi);
    const double l = this->length(datumParam, mid, tol);
    // lo is the datum side even when walking down, so hi may be the smaller number. Meeting lo or
    // hi means no double is left between them.
    if (std::fabs(l - length) <= eps || mid == lo || mid == hi)
      return mid;
    (l < length ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

double OdGeLineSeg3d::paramAtLength(double datumParam, double length, bool posParamDir, double) const
{
  const double l = this->length();
  if (!(l > 0.0))
    return datumParam;
  // The parameter runs from 0 to 1: on a segment of length 10, going 3 up from 0.2 gives 0.5. A
  // negative length walks backwards through its sign.
  const double t = datumParam + (posParamDir ? length : -length) / l;
  return std::max(0.0, std::min(1.0, t));
}

double OdGeCircArc3d::paramAtLength(double datumParam, double length, bool posParamDir, double) const
{
  if (!(m_radius > 0.0))
    return datumParam;
  // Arc length over radius is the angle travelled; the result is then held within the arc's
  // angles.
  const double t = datumParam + (posParamDir ? length : -length) / m_radius;
  return std::max(m_startAng, std::min(m_endAng, t));
}

double OdGePolyline3d::paramAtLength(double datumParam, double length, bool posParamDir, double) const
{
  const int n = int(m_points.size());
  if (n < 2 || !std::isfinite(datumParam) || !std::isfinite(length))
    return n < 2 ? 0.0 : datumParam;
  if (length < 0.0)
  {
    length = -length;
    posParamDir = !posParamDir;
  }
  double t = std::max(0.0, std::min(double(n - 1), datumParam));
  // Walk the segments from the datum, each in closed form.
  while (length > 0.0)
  {
    // The parameter is a vertex index plus a fraction. Walking down from vertex 2 must take
    // segment 1, hence ceil minus one; floor would pick the segment above.
    int seg = posParamDir ? int(std::floor(t)) : int(std::ceil(t)) - 1;
    if (posParamDir && seg >= n - 1)
      return double(n - 1);
    if (!posParamDir && seg < 0)
      return 0.0;
    const double segLen = m_points[seg].distanceTo(m_points[seg + 1]);
    const double to = posParamDir ? seg + 1.0 : double(seg);
    const double left = segLen * std::fabs(to - t);
    if (left >= length && segLen > 0.0)
      return t + (posParamDir ? length : -length) / segLen;
    // With segments of 4 and 10, going 7 up from 0.5 uses 2 to reach vertex 1, and the remaining 5
    // gives 1.5. Coincident vertices use up nothing and are stepped over.
    length -= left;
    t = to;
  }
  return t;
}
