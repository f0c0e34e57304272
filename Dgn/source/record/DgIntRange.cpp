/*
 * Builds integer bounding ranges, held as a low corner and a size per axis, from points, boxes,
 * rectangles and arcs. A shape function checks its first point, sets the range to it and widens it
 * by the others, so the earlier contents are lost. Coordinates are cut to whole numbers on the way
 * in, and integer sums stop at the 64-bit limits. A later point that does not fit throws
 * eArithmeticOverflow and leaves the range partly built.
 */
#include "record/DgIntRange.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "OdError.h"

namespace
{
constexpr OdInt64 kMax = std::numeric_limits<OdInt64>::max();
constexpr OdInt64 kMin = std::numeric_limits<OdInt64>::min();
// 2^63 is exact as a double, while kMax is not: it would round up to this same value.
constexpr double kTwo63 = 9223372036854775808.0;

// Sizes that would leave 64 bits saturate instead of wrapping.
OdInt64 satSub(OdInt64 a, OdInt64 b)
{
  OdInt64 r;
  // Subtracting a negative number can overflow only upwards, a positive one only downwards: kMax -
  // (-1) stays kMax.
  if (__builtin_sub_overflow(a, b, &r))
    return b < 0 ? kMax : kMin;
  return r;
}

OdInt64 satAdd(OdInt64 a, OdInt64 b)
{
  OdInt64 r;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? kMax : kMin;
  return r;
}

// Grows the range just enough to take in p. With low 10 and size 5, p = 7 gives low 7 and size 8,
// so the high end stays at 15; p = 20 gives size 10.
void widen(OdInt64& low, OdInt64& size, OdInt64 p)
{
  if (p < low)
  {
    size = satAdd(size, satSub(low, p));
    low = p;
  }
  const OdInt64 high = satAdd(low, size);
  if (p > high)
    size = satSub(p, low);
}

void widenRange(OdInt64& low, OdInt64& size, OdInt64 otherLow, OdInt64 otherSize)
{
  if (otherLow < low)
  {
    size = satAdd(size, satSub(low, otherLow));
    low = otherLow;
  }
  const OdInt64 otherHigh = satAdd(otherLow, otherSize);
  if (otherHigh > satAdd(low, size))
    size = satSub(otherHigh, low);
}

// Either limit of the type means "no value", so a size that has saturated also makes its range
// undefined.
bool marker(OdInt64 v)
{
  return v == kMax || v == kMin;
}

OdGePoint3d transformed(const OdGeMatrix3d& m, const OdGePoint3d& v)
{
  const double x = m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z + m(0, 3);
  const double y = m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z + m(1, 3);
  const double z = m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z + m(2, 3);
  const double w = m(3, 0) * v.x + m(3, 1) * v.y + m(3, 2) * v.z + m(3, 3);
  // Only a projective matrix needs the division; with w = 0 there is no finite point and the
  // undivided values are returned.
  if (w != 0.0 && w != 1.0)
    return OdGePoint3d(x / w, y / w, z / w);
  return OdGePoint3d(x, y, z);
}

// Uses the 3x3 part alone, so unlike transformed it ignores any translation in the matrix.
OdGePoint3d rotated(const OdGeMatrix3d& r, const OdGePoint3d& v)
{
  return OdGePoint3d(r(0, 0) * v.x + r(0, 1) * v.y + r(0, 2) * v.z, r(1, 0) * v.x + r(1, 1) * v.y + r(1, 2) * v.z,
                     r(2, 0) * v.x + r(2, 1) * v.y + r(2, 2) * v.z);
}

OdGePoint3d plus(const OdGePoint3d& a, const OdGePoint3d& b)
{
  return OdGePoint3d(a.x + b.x, a.y + b.y, a.z + b.z);
}
} // namespace

// Truncates towards zero: 2.9 gives 2 and -2.9 gives -2. The tests come before the cast because
// converting NaN or a value out of range to an integer is undefined in C++; -2^63 itself fits.
OdInt64 odDgRangeInt(double v)
{
  if (std::isnan(v))
    return kMin;
  if (v >= kTwo63)
    return kMax;
  if (v < -kTwo63)
    return kMin;
  return static_cast<OdInt64>(v);
}

bool IntRange::isDefined(bool is3d) const
{
  return !hasNoValueMarker(is3d) && sizeX >= 0 && sizeY >= 0 && (!is3d || sizeZ >= 0);
}

bool IntRange::hasNoValueMarker(bool is3d) const
{
  return marker(lowX) || marker(lowY) || marker(sizeX) || marker(sizeY) ||
         (is3d && (marker(lowZ) || marker(sizeZ)));
}

void IntRange::checkPoint(const OdGePoint3d& p)
{
  // 2^63 itself is refused too: no 64-bit integer holds it.
  for (double v : {p.x, p.y, p.z})
    if (v < -kTwo63 || v >= kTwo63)
      throw OdError(eArithmeticOverflow);
}

void IntRange::addPoint(const OdGePoint3d& p)
{
  // All three coordinates are checked before the first axis changes, so a throw here leaves the
  // range as it was.
  checkPoint(p);
  widen(lowX, sizeX, odDgRangeInt(p.x));
  widen(lowY, sizeY, odDgRangeInt(p.y));
  widen(lowZ, sizeZ, odDgRangeInt(p.z));
}

void IntRange::addRange(const IntRange& o)
{
  widenRange(lowX, sizeX, o.lowX, o.sizeX);
  widenRange(lowY, sizeY, o.lowY, o.sizeY);
  widenRange(lowZ, sizeZ, o.lowZ, o.sizeZ);
}

// Large values are clamped here rather than refused, so the shape functions below call checkPoint
// before it.
void IntRange::setToPoint(const OdGePoint3d& p)
{
  lowX = odDgRangeInt(p.x);
  lowY = odDgRangeInt(p.y);
  lowZ = odDgRangeInt(p.z);
  sizeX = sizeY = sizeZ = 0;
}

// Beyond 2^53 a double cannot hold every integer, so corners that far out may be rounded.
void IntRange::toBox(OdGeExtents3d& box) const
{
  box.set(OdGePoint3d(double(lowX), double(lowY), double(lowZ)),
          OdGePoint3d(double(high(0)), double(high(1)), double(high(2))));
}

OdInt64 IntRange::high(int axis) const
{
  switch (axis)
  {
  case 0: return satAdd(lowX, sizeX);
  case 1: return satAdd(lowY, sizeY);
  default: return satAdd(lowZ, sizeZ);
  }
}

IntRange IntRange::fromValues(const OdInt64 values[6])
{
  IntRange r;
  r.lowX = values[0];
  r.lowY = values[1];
  r.lowZ = values[2];
  r.sizeX = values[3];
  r.sizeY = values[4];
  r.sizeZ = values[5];
  return r;
}

void IntRange::toValues(OdInt64 values[6]) const
{
  const OdInt64 v[6] = {lowX, lowY, lowZ, sizeX, sizeY, sizeZ};
  std::copy(v, v + 6, values);
}

void IntRange::fromBox(const OdGeExtents3d& box)
{
  const OdGePoint3d& lo = box.minPoint();
  const OdGePoint3d& hi = box.maxPoint();
  lowX = odDgRangeInt(lo.x);
  lowY = odDgRangeInt(lo.y);
  lowZ = odDgRangeInt(lo.z);
  sizeX = odDgRangeInt(hi.x - lo.x);
  sizeY = odDgRangeInt(hi.y - lo.y);
  sizeZ = odDgRangeInt(hi.z - lo.z);
}

// The quaternion is not normalised, and the matrix scales by its squared length: w = 2 with x, y
// and z zero puts 4 on the diagonal. Sizes are kept only for a unit quaternion.
OdGeMatrix3d odDgQuaternionMatrix(const OdGeQuaternion& q)
{
  const double a = q.w, b = q.x, c = q.y, d = q.z;
  OdGeMatrix3d m;
  m(0, 0) = a * a + b * b - c * c - d * d;
  m(0, 1) = 2 * (b * c - a * d);
  m(0, 2) = 2 * (a * c + b * d);
  m(1, 0) = 2 * (b * c + a * d);
  m(1, 1) = a * a - b * b + c * c - d * d;
  m(1, 2) = 2 * (c * d - a * b);
  m(2, 0) = 2 * (b * d - a * c);
  m(2, 1) = 2 * (c * d + a * b);
  m(2, 2) = a * a - b * b - c * c + d * d;
  return m;
}

void odDgBoxRange(IntRange& range, const OdGePoint3d& o, const OdGePoint3d& s, const OdGeMatrix3d& t)
{
  IntRange::checkPoint(o);
  range.setToPoint(o);
  const double sx = s.x, sy = s.y, sz = s.z;
  for (const OdGePoint3d& v : {OdGePoint3d(sx, sy, 0), OdGePoint3d(sx, 0, 0), OdGePoint3d(0, sy, 0)})
    range.addPoint(plus(o, transformed(t, v)));
  // A box without height has just the four corners of its base, which are in the range by now.
  if (sz != 0.0)
    for (const OdGePoint3d& v :
         {OdGePoint3d(sx, sy, sz), OdGePoint3d(sx, 0, sz), OdGePoint3d(0, sy, sz), OdGePoint3d(0, 0, sz)})
      range.addPoint(plus(o, transformed(t, v)));
}

void odDgBoxRange(IntRange& range, const OdGePoint3d& origin, const OdGePoint3d& sizes, const OdGeQuaternion& q)
{
  odDgBoxRange(range, origin, sizes, odDgQuaternionMatrix(q));
}

// The corners lie half a size either side of c and are turned about it. The first one starts the
// range, since the centre is no corner and is never added itself.
void odDgCentredBoxRange(IntRange& range, const OdGePoint3d& c, const OdGePoint3d& s, const OdGeMatrix3d& r)
{
  const double hx = s.x / 2, hy = s.y / 2, hz = s.z / 2;
  bool first = true;
  auto take = [&](double x, double y, double z) {
    const OdGePoint3d p = plus(c, rotated(r, OdGePoint3d(x, y, z)));
    if (first)
    {
      IntRange::checkPoint(p);
      range.setToPoint(p);
      first = false;
    }
    else
      range.addPoint(p);
  };
  const int layers = s.z != 0.0 ? 2 : 1;
  for (int k = 0; k < layers; ++k)
  {
    const double z = k == 0 ? -hz : hz;
    take(-hx, -hy, z);
    take(hx, -hy, z);
    take(hx, hy, z);
    take(-hx, hy, z);
  }
}

void odDgCentredBoxRange(IntRange& range, const OdGePoint3d& centre, const OdGePoint3d& sizes,
                         const OdGeQuaternion& q)
{
  odDgCentredBoxRange(range, centre, sizes, odDgQuaternionMatrix(q));
}

// The rectangle turns about its corner o, not its middle. With o at 0,0, sizes 4 and 2 and an
// angle of pi/2, the result is low -2,0 and size 2,4.
void odDgRectangleRange(IntRange& range, const OdGePoint2d& o, double sx, double sy, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  IntRange::checkPoint(OdGePoint3d(o.x, o.y, 0));
  range.setToPoint(o);
  for (const OdGePoint2d& v : {OdGePoint2d(sx, 0), OdGePoint2d(sx, sy), OdGePoint2d(0, sy)})
    range.addPoint2d(OdGePoint2d(o.x + c * v.x - s * v.y, o.y + s * v.x + c * v.y));
}

void odDgCentredRectangleRange(IntRange& range, const OdGePoint2d& m, double sx, double sy, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  const double hx = sx / 2, hy = sy / 2;
  bool first = true;
  for (const OdGePoint2d& v : {OdGePoint2d(-hx, -hy), OdGePoint2d(hx, -hy), OdGePoint2d(hx, hy), OdGePoint2d(-hx, hy)})
  {
    const OdGePoint2d p(m.x + c * v.x - s * v.y, m.y + s * v.x + c * v.y);
    if (first)
    {
      IntRange::checkPoint(OdGePoint3d(p.x, p.y, 0));
      range.setToPoint(p);
      first = false;
    }
    else
      range.addPoint2d(p);
  }
}

// An arc is bounded by its two ends and by the points where a coordinate turns back. For a half
// circle of radius 10 from 0 to pi the ends give y = 0 only; the turning point at pi/2 adds y =
// 10. Angles or radii that are not finite return before the range is touched.
OdResult odDgArcRange(IntRange& range, const OdGePoint3d& centre, const OdGeQuaternion& q, double rx, double ry,
                      double start, double sweep)
{
  if (!std::isfinite(start) || !std::isfinite(sweep) || !std::isfinite(rx) || !std::isfinite(ry))
    return eInvalidInput;
  constexpr double kTwoPi = 6.28318530717958647692;
  const OdGeMatrix3d r = odDgQuaternionMatrix(q);
  const bool full = std::fabs(sweep) >= kTwoPi;
  // The arc as [lo, lo + span] counter-clockwise, whichever way it runs.
  double lo = sweep < 0 ? start + sweep : start;
  const double span = full ? kTwoPi : std::fabs(sweep);
  // Brings the start into the turn from 0 to 2 pi where the candidate angles lie. Start 0 with
  // sweep -pi/2 becomes lo = 3 pi/2 and span pi/2.
  lo = std::fmod(lo, kTwoPi);
  if (lo < 0)
    lo += kTwoPi;
  // The arc may run past 2 pi, so an angle below lo is tried one turn later: in the arc from 3
  // pi/2, angle 0 counts as 2 pi and is inside. The tolerance keeps rounding from losing an
  // extreme at an end.
  const auto within = [&](double t) { return t >= lo - 1e-12 ? t <= lo + span + 1e-12 : t + kTwoPi <= lo + span + 1e-12; };
  const auto pointAt = [&](double t) {
    const double ex = rx * std::cos(t), ey = ry * std::sin(t);
    return OdGePoint3d(centre.x + r.entry[0][0] * ex + r.entry[0][1] * ey,
                       centre.y + r.entry[1][0] * ex + r.entry[1][1] * ey,
                       centre.z + r.entry[2][0] * ex + r.entry[2][1] * ey);
  };
  std::vector<double> angles;
  // A full turn needs no ends: every candidate below is accepted then, so the list is never empty.
  if (!full)
  {
    angles.push_back(lo);
    angles.push_back(lo + span);
  }
  for (int axis = 0; axis < 3; ++axis)
  {
    // d/dt (a rx cos t + b ry sin t) = 0 where tan t = b ry / (a rx).
    double t = std::atan2(r.entry[axis][1] * ry, r.entry[axis][0] * rx);
    if (t < 0)
      t += kTwoPi;
    // The two solutions lie half a turn apart, one the largest and one the smallest value on the
    // axis. Where the ellipse has no extent along an axis, atan2(0, 0) gives 0, and the extra
    // points still lie on the curve.
    for (double c : {t, t + kTwoPi / 2})
    {
      if (c >= kTwoPi)
        c -= kTwoPi;
      if (full || within(c))
        angles.push_back(c);
    }
  }
  bool first = true;
  for (double t : angles)
  {
    const OdGePoint3d p = pointAt(t);
    IntRange::checkPoint(p);
    if (first)
      range.setToPoint(p);
    else
      range.addPoint(p);
    first = false;
  }
  return eOk;
}
