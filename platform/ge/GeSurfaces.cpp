// The surface root and the analytic surfaces of revolution and extrusion:
// circular cylinder, cone and elliptical cylinder. All three share one frame
// (origin, unit axis, unit reference axis perpendicular to it) and one rule
// for angle ranges and for the matrices they follow.

#include <algorithm>
#include <cmath>

#include "OdError.h"
#include "OdGeCone.h"
#include "OdGeCylinder.h"
#include "OdGeEllipCylinder.h"
#include "OdGeRevolvedSurface.h"
#include "OdGeMatrix3d.h"

// Evaluates points, normals and inverse parameters on cylinders, cones and elliptical cylinders,
// with u an angle about the axis and v a height along it. Setters pass their frame through
// setFrame, which makes the axes unit and perpendicular and orders the angles; the evaluators rely
// on that. paramOf works on the whole surface, ignoring height bounds and sweep, so closestPointTo
// here may return a point outside the trimmed patch; the isOn overrides add those range checks.
// Transforms go through mapFrame, which refuses a matrix before a member changes.
OdGePoint3d OdGeSurface::closestPointTo(const OdGePoint3d& point, const OdGeTol& tol) const
{
  return evalPoint(paramOf(point, tol));
}

bool OdGeSurface::isOn(const OdGePoint3d& point, const OdGeTol& tol) const
{
  return closestPointTo(point, tol).isEqualTo(point, tol);
}

namespace
{
[[noreturn]] void refuse(const wchar_t* what) { throw OdError(eInvalidInput, OdString(what)); }

bool isFinite(double v) { return std::isfinite(v); }

bool isFinite(const OdGePoint3d& p) { return isFinite(p.x) && isFinite(p.y) && isFinite(p.z); }

// A unit axis and a unit reference axis perpendicular to it, from what the
// caller gave.
void makeFrame(const OdGeVector3d& axis, const OdGeVector3d& ref, OdGeVector3d& unitAxis, OdGeVector3d& unitRef)
{
  const double len = axis.length();
  // The negated comparison refuses NaN as well as zero.
  if (!(len > 0.0) || !isFinite(len))
    refuse(L"surface with a zero axis");
  unitAxis = axis / len;
  // Removes the part of ref along the axis, so ref need only be roughly sideways: axis Z with ref
  // (3, 0, 4) leaves (3, 0, 0), hence unit X.
  const OdGeVector3d r = ref - unitAxis * ref.dotProduct(unitAxis);
  const double rLen = r.length();
  // What remains is compared with the size of ref, so a long vector almost parallel to the axis is
  // refused rather than turned into a direction made of rounding noise.
  if (!(rLen > 1.e-12 * std::max(1.0, ref.length())) || !isFinite(rLen))
    refuse(L"surface reference axis is zero or parallel to the axis");
  unitRef = r / rLen;
}

// Angles: a sweep of at most a full turn, start first.
void checkAngles(double& start, double& end)
{
  if (!isFinite(start) || !isFinite(end))
    refuse(L"surface with a non-finite angle");
  // A sweep across angle zero has to be given with an end above its start, such as 3 pi/2 to 5
  // pi/2. Passing 3 pi/2 and pi/2 is swapped here and selects the opposite half.
  if (end < start)
    std::swap(start, end);
  // 0 to 3 pi becomes 0 to 2 pi.
  if (end - start > Od2PI)
    end = start + Od2PI;
}

void checkHeight(const OdGeInterval& h)
{
  // Only a bound that exists is tested; an open side is allowed.
  if ((h.isBoundedBelow() && !isFinite(h.lowerBound())) || (h.isBoundedAbove() && !isFinite(h.upperBound())))
    refuse(L"surface with a non-finite height");
}

// The angle t moved by whole turns into [start, start + 2 pi).
double angleFrom(double start, double t)
{
  // With start = 0, t = -pi/2 has floor(-0.25) = -1 and becomes 3 pi/2.
  double u = t - Od2PI * std::floor((t - start) / Od2PI);
  // For t a hair below start, the added turn can round to exactly start + 2 pi; this brings it
  // back inside the half-open range.
  if (u >= start + Od2PI)
    u -= Od2PI;
  return u;
}

bool angleInRange(double start, double end, double u, double angTol)
{
  // A full turn has no edges, so the angle need not be looked at.
  if (end - start >= Od2PI - 1.e-12)
    return true;
  // The window opens one tolerance early. With start 0 and tolerance 0.01, an angle 0.003 short of
  // 2 pi then becomes -0.003 and passes, instead of landing far beyond end.
  const double a = angleFrom(start - angTol, u);
  return a <= end + angTol;
}

bool heightInRange(const OdGeInterval& h, double v, double tol)
{
  // A side without a bound accepts every height.
  return (!h.isBoundedBelow() || v >= h.lowerBound() - tol) && (!h.isBoundedAbove() || v <= h.upperBound() + tol);
}

// The interval scaled by a positive factor, and negated (bounds swapped) when
// the axis is turned round.
OdGeInterval mapHeight(const OdGeInterval& h, double scale, bool negate)
{
  OdGeInterval out(h.tolerance());
  // Starts unbounded on both sides, so a side that is not set below stays open.
  out.set();
  // Negating also trades the bounds: [2, 5] with scale 2 becomes [-10, -4], and a range open above
  // becomes one open below.
  const double s = negate ? -scale : scale;
  const bool below = negate ? h.isBoundedAbove() : h.isBoundedBelow();
  const bool above = negate ? h.isBoundedBelow() : h.isBoundedAbove();
  if (below)
    out.setLower((negate ? h.upperBound() : h.lowerBound()) * s);
  if (above)
    out.setUpper((negate ? h.lowerBound() : h.upperBound()) * s);
  return out;
}

// The image of a frame under a matrix that must be a similarity. Gives the
// scale and whether the axis had to be turned round to keep the angle sense
// (a mirror): the new axis is then minus the image of the old one, and the
// heights change sign.
struct FrameImage
{
  OdGePoint3d origin;
  OdGeVector3d axis, ref;
  double scale = 1.0;
  bool flipped = false;
};

FrameImage mapFrame(const OdGeMatrix3d& m, const OdGePoint3d& origin, const OdGeVector3d& axis,
                    const OdGeVector3d& ref)
{
  FrameImage f;
  f.origin = origin;
  f.origin.transformBy(m);
  // s completes the frame and is mapped as a vector of its own; comparing it later with the cross
  // product of the mapped axes is what reveals a mirror.
  OdGeVector3d a = axis, r = ref, s = axis.crossProduct(ref);
  a.transformBy(m);
  r.transformBy(m);
  s.transformBy(m);
  const double la = a.length(), lr = r.length(), ls = s.length();
  const double scale = lr;
  // A similarity keeps the three images equally long and mutually perpendicular. The limits grow
  // with the scale, so the test is equally strict for tiny and huge matrices. Uneven scaling fails
  // here because the circular section or the cone angle would not survive it.
  if (!(scale > 0.0) || !isFinite(scale) || !isFinite(f.origin) || std::fabs(la - scale) > 1.e-9 * scale ||
      std::fabs(ls - scale) > 1.e-9 * scale || std::fabs(a.dotProduct(r)) > 1.e-9 * scale * scale ||
      std::fabs(a.dotProduct(s)) > 1.e-9 * scale * scale || std::fabs(r.dotProduct(s)) > 1.e-9 * scale * scale)
    refuse(L"surface transform is not a similarity");
  f.scale = scale;
  f.ref = r / scale;
  f.axis = a / scale;
  // Keep S = axis x ref equal to the image of the old S.
  if (f.axis.crossProduct(f.ref).dotProduct(s) < 0.0)
  {
    // Mirroring in the XY plane with axis Z and ref X maps the axis to -Z, and -Z x X is opposite
    // to the image of Y. The axis is turned back to +Z, and a height range [0, 5] must become [-5,
    // 0].
    f.axis = -f.axis;
    f.flipped = true;
  }
  return f;
}

OdGeVector3d radial(const OdGeVector3d& ref, const OdGeVector3d& side, double u)
{
  // A unit vector at angle u as long as ref and side are unit and perpendicular. Callers pass axis
  // x ref as side, so angles run counter-clockwise seen against the axis.
  return ref * std::cos(u) + side * std::sin(u);
}

void angleEnvelope(double start, double end, OdGeInterval& iu) { iu.set(start, end); }
} // namespace

void OdGeRevolvedSurface::setFrame(const OdGePoint3d& origin, const OdGeVector3d& axis, const OdGeVector3d& ref,
                                   const OdGeInterval& height, double startAngle, double endAngle)
{
  // The frame is built in locals and every check runs before the first assignment, so a throw
  // leaves the surface as it was. The origin is not tested here; the set methods do that before
  // they call.
  OdGeVector3d a, r;
  makeFrame(axis, ref, a, r);
  checkHeight(height);
  checkAngles(startAngle, endAngle);
  m_origin = origin;
  m_axis = a;
  m_ref = r;
  m_height = height;
  m_start = startAngle;
  m_end = endAngle;
}

double OdGeRevolvedSurface::transformFrame(const OdGeMatrix3d& m)
{
  // Throws before a member is written. The angles are left alone because mapFrame keeps their
  // sense, and a mirror shows up in the heights instead.
  const FrameImage f = mapFrame(m, m_origin, m_axis, m_ref);
  m_origin = f.origin;
  m_axis = f.axis;
  m_ref = f.ref;
  m_height = mapHeight(m_height, f.scale, f.flipped);
  // Radii belong to the derived classes, which have to multiply theirs by this factor.
  return f.scale;
}

void OdGeRevolvedSurface::getEnvelope(OdGeInterval& intervalU, OdGeInterval& intervalV) const
{
  angleEnvelope(m_start, m_end, intervalU);
  intervalV = m_height;
}

// ---------------------------------------------------------------- cylinder

OdGeCylinder::OdGeCylinder() = default;

OdGeCylinder::OdGeCylinder(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry)
{
  set(radius, origin, axisOfSymmetry);
}

OdGeCylinder::OdGeCylinder(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry,
                           const OdGeVector3d& refAxis, const OdGeInterval& height, double startAngle,
                           double endAngle)
{
  set(radius, origin, axisOfSymmetry, refAxis, height, startAngle, endAngle);
}

OdGeCylinder& OdGeCylinder::set(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry)
{
  OdGeInterval h;
  // An unbounded height and a full turn give the whole cylinder; perpVector supplies some zero
  // direction for the angle.
  h.set();
  return set(radius, origin, axisOfSymmetry, axisOfSymmetry.perpVector(), h, 0.0, Od2PI);
}

OdGeCylinder& OdGeCylinder::set(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry,
                                const OdGeVector3d& refAxis, const OdGeInterval& height, double startAngle,
                                double endAngle)
{
  if (!(radius > 0.0) || !isFinite(radius))
    refuse(L"cylinder radius must be positive");
  if (!isFinite(origin))
    refuse(L"cylinder origin is not finite");
  setFrame(origin, axisOfSymmetry, refAxis, height, startAngle, endAngle);
  m_radius = radius;
  return *this;
}

OdGeCylinder& OdGeCylinder::transformBy(const OdGeMatrix3d& m)
{
  // If transformFrame throws, the radius has not been touched, so frame and radius stay in step.
  m_radius *= transformFrame(m);
  return *this;
}

OdGePoint3d OdGeCylinder::evalPoint(const OdGePoint2d& param) const
{
  return m_origin + radial(m_ref, m_axis.crossProduct(m_ref), param.x) * m_radius + m_axis * param.y;
}

OdGeVector3d OdGeCylinder::normal(const OdGePoint2d& param) const
{
  // Points away from the axis and does not depend on the height.
  return radial(m_ref, m_axis.crossProduct(m_ref), param.x);
}

OdGePoint2d OdGeCylinder::paramOf(const OdGePoint3d& point, const OdGeTol&) const
{
  const OdGeVector3d d = point - m_origin;
  const double x = d.dotProduct(m_ref), y = d.dotProduct(m_axis.crossProduct(m_ref));
  // On the axis every angle is equally near, so the start angle is taken, which lies in the sweep.
  const double t = (x == 0.0 && y == 0.0) ? m_start : std::atan2(y, x);
  return OdGePoint2d(angleFrom(m_start, t), d.dotProduct(m_axis));
}

bool OdGeCylinder::isOn(const OdGePoint3d& point, const OdGeTol& tol) const
{
  const OdGePoint2d uv = paramOf(point, tol);
  // The parameters ignore the patch, so three things must hold: the point is on the full cylinder,
  // its height is in range and its angle is in the sweep. Dividing by the radius turns the length
  // tolerance into an angle.
  return evalPoint(uv).isEqualTo(point, tol) && heightInRange(m_height, uv.y, tol.equalPoint()) &&
         angleInRange(m_start, m_end, uv.x, tol.equalPoint() / m_radius);
}

// -------------------------------------------------------------------- cone

OdGeCone::OdGeCone() = default;

OdGeCone::OdGeCone(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin, double baseRadius,
                   const OdGeVector3d& axisOfSymmetry)
{
  set(cosineAngle, sineAngle, baseOrigin, baseRadius, axisOfSymmetry);
}

OdGeCone::OdGeCone(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin, double baseRadius,
                   const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis, const OdGeInterval& height,
                   double startAngle, double endAngle)
{
  set(cosineAngle, sineAngle, baseOrigin, baseRadius, axisOfSymmetry, refAxis, height, startAngle, endAngle);
}

OdGeCone& OdGeCone::set(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin, double baseRadius,
                        const OdGeVector3d& axisOfSymmetry)
{
  OdGeInterval h;
  // Unbounded height takes in both halves of the cone, on either side of the apex.
  h.set();
  return set(cosineAngle, sineAngle, baseOrigin, baseRadius, axisOfSymmetry, axisOfSymmetry.perpVector(), h, 0.0,
             Od2PI);
}

OdGeCone& OdGeCone::set(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin, double baseRadius,
                        const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis,
                        const OdGeInterval& height, double startAngle, double endAngle)
{
  // The pair may have any common scale: 3 and 4 are stored as 0.6 and 0.8. Later formulas depend
  // on the squares adding up to 1.
  const double len = std::hypot(cosineAngle, sineAngle);
  if (!isFinite(len) || !(len > 0.0))
    refuse(L"cone half angle is undefined");
  const double c = cosineAngle / len, s = sineAngle / len;
  // Both strictly positive: a flat or a cylindrical cone is refused.
  if (!(c > 1.e-12) || !(s > 1.e-12))
    refuse(L"cone half angle must lie between 0 and 90 degrees");
  if (!(baseRadius >= 0.0) || !isFinite(baseRadius))
    refuse(L"cone base radius must not be negative");
  if (!isFinite(baseOrigin))
    refuse(L"cone origin is not finite");
  // Last call that can throw; the cone's own members are written only after it succeeds.
  setFrame(baseOrigin, axisOfSymmetry, refAxis, height, startAngle, endAngle);
  m_cos = c;
  m_sin = s;
  m_radius = baseRadius;
  return *this;
}

OdGeCone& OdGeCone::transformBy(const OdGeMatrix3d& m)
{
  // Uses mapFrame directly, as transformFrame would answer a mirror by reversing the axis, and a
  // stored cone cannot narrow along its axis.
  const FrameImage f = mapFrame(m, m_origin, m_axis, m_ref);
  if (f.flipped)
  {
    // The radius has to keep growing along the axis: keep the image of the
    // old axis and give up the angle sense instead (angles change sign).
    m_origin = f.origin;
    // mapFrame reversed the axis, so negating it restores the plain image of the old one.
    m_axis = -f.axis;
    m_ref = f.ref;
    m_radius *= f.scale;
    m_height = mapHeight(m_height, f.scale, false);
    // With the axis kept, the side direction is reversed and a point at u is now found at -u. The
    // sweep [0, pi/2] becomes [-pi/2, 0]; the ends change places to stay ordered.
    const double s = -m_end, e = -m_start;
    m_start = s;
    m_end = e;
    return *this;
  }
  m_origin = f.origin;
  m_axis = f.axis;
  m_ref = f.ref;
  m_radius *= f.scale;
  m_height = mapHeight(m_height, f.scale, false);
  return *this;
}

double OdGeCone::halfAngle() const { return std::atan2(m_sin, m_cos); }

// The radius falls to zero at height -m_radius * cos / sin: a 45 degree cone with base radius 2
// has its apex 2 below the base. set keeps m_sin above zero, so the division is defined.
OdGePoint3d OdGeCone::apex() const { return m_origin - m_axis * (m_radius * m_cos / m_sin); }

OdGePoint3d OdGeCone::evalPoint(const OdGePoint2d& param) const
{
  // Height is measured along the axis from the base, not along the slant. At 45 degrees with base
  // radius 2, v = 3 gives 5, and v = -4 gives -2, a point on the other side of the axis beyond the
  // apex.
  const double rad = m_radius + param.y * m_sin / m_cos;
  return m_origin + m_axis * param.y + radial(m_ref, m_axis.crossProduct(m_ref), param.x) * rad;
}

OdGeVector3d OdGeCone::normal(const OdGePoint2d& param) const
{
  const double rad = m_radius + param.y * m_sin / m_cos;
  // The apex has no single normal, so a zero vector is returned and callers have to expect it.
  if (std::fabs(rad) <= 1.e-300)
    return OdGeVector3d();
  const OdGeVector3d n = radial(m_ref, m_axis.crossProduct(m_ref), param.x) * m_cos - m_axis * m_sin;
  // Beyond the apex the radius is negative and the point lies opposite the radial direction, so
  // the sign turns to keep the normal pointing away from the axis.
  return rad > 0.0 ? n : -n;
}

OdGePoint2d OdGeCone::paramOf(const OdGePoint3d& point, const OdGeTol&) const
{
  const OdGeVector3d side = m_axis.crossProduct(m_ref);
  const OdGePoint3d w = apex();
  // Height of the apex, used to turn distances measured from it back into heights from the base.
  const double apexV = -m_radius * m_cos / m_sin;
  const OdGeVector3d d = point - w;
  const double x = d.dotProduct(m_ref), y = d.dotProduct(side);
  const double t = (x == 0.0 && y == 0.0) ? m_start : std::atan2(y, x);
  // The point lies in the plane of the axis and the radial direction at t;
  // the cone meets that plane in two lines through the apex, the one at t
  // and the one at t + pi. The nearer foot of the two is the answer.
  OdGePoint2d best;
  double bestDist = -1.0;
  for (double u : {t, t + OdPI})
  {
    // Unit direction of the line at angle u, so s is a signed distance from the apex; a negative s
    // reaches the other half of the cone.
    const OdGeVector3d g = m_axis * m_cos + radial(m_ref, side, u) * m_sin;
    const double s = d.dotProduct(g);
    const double dist = (d - g * s).length();
    // An exact tie keeps the first candidate, the angle t.
    if (bestDist < 0.0 || dist < bestDist)
    {
      bestDist = dist;
      // At 45 degrees with base radius 2, a point at radial 5 and height 3 lies 5 above the apex;
      // s * cos is 5 and v = -2 + 5 = 3.
      best.set(angleFrom(m_start, u), apexV + s * m_cos);
    }
  }
  return best;
}

bool OdGeCone::isOn(const OdGePoint3d& point, const OdGeTol& tol) const
{
  const OdGePoint2d uv = paramOf(point, tol);
  // Near the apex a tiny step covers any angle, so within the tolerance the sweep test below is
  // skipped; this also avoids dividing by zero.
  const double rad = std::fabs(m_radius + uv.y * m_sin / m_cos);
  return evalPoint(uv).isEqualTo(point, tol) && heightInRange(m_height, uv.y, tol.equalPoint()) &&
         (rad <= tol.equalPoint() || angleInRange(m_start, m_end, uv.x, tol.equalPoint() / rad));
}

// ---------------------------------------------------- elliptical cylinder

OdGeEllipCylinder::OdGeEllipCylinder() = default;

OdGeEllipCylinder::OdGeEllipCylinder(double minorRadius, double majorRadius, const OdGePoint3d& origin,
                                     const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
                                     const OdGeInterval& height, double startAngle, double endAngle)
{
  set(minorRadius, majorRadius, origin, axisOfSymmetry, majorAxis, height, startAngle, endAngle);
}

OdGeEllipCylinder& OdGeEllipCylinder::set(double minorRadius, double majorRadius, const OdGePoint3d& origin,
                                          const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
                                          const OdGeInterval& height, double startAngle, double endAngle)
{
  // The two radii are checked one by one but not against each other.
  if (!(minorRadius > 0.0) || !(majorRadius > 0.0) || !isFinite(minorRadius) || !isFinite(majorRadius))
    refuse(L"elliptical cylinder radii must be positive");
  if (!isFinite(origin))
    refuse(L"elliptical cylinder origin is not finite");
  setFrame(origin, axisOfSymmetry, majorAxis, height, startAngle, endAngle);
  m_minor = minorRadius;
  m_major = majorRadius;
  return *this;
}

OdGeEllipCylinder& OdGeEllipCylinder::transformBy(const OdGeMatrix3d& m)
{
  // The scale is fetched first, so a refused matrix leaves both radii unchanged.
  const double scale = transformFrame(m);
  m_minor *= scale;
  m_major *= scale;
  return *this;
}

OdGePoint3d OdGeEllipCylinder::evalPoint(const OdGePoint2d& param) const
{
  // param.x is the ellipse's own parameter, not the polar angle: with radii 2 and 1, pi/4 gives
  // (1.414, 0.707), which is seen at about 26.6 degrees.
  return m_origin + m_ref * (m_major * std::cos(param.x)) + minorAxis() * (m_minor * std::sin(param.x)) +
         m_axis * param.y;
}

OdGeVector3d OdGeEllipCylinder::normal(const OdGePoint2d& param) const
{
  // The derivative along u crossed with the axis, pointing outward.
  const OdGeVector3d du = m_ref * (-m_major * std::sin(param.x)) + minorAxis() * (m_minor * std::cos(param.x));
  return du.crossProduct(m_axis).normal();
}

OdGePoint2d OdGeEllipCylinder::paramOf(const OdGePoint3d& point, const OdGeTol&) const
{
  const OdGeVector3d d = point - m_origin;
  // Height separates out, leaving the nearest point on an ellipse in the plane, a problem that is
  // solved by search.
  const double x = d.dotProduct(m_ref), y = d.dotProduct(minorAxis());
  const double a = m_major, b = m_minor;
  auto dist2 = [&](double t) {
    const double ex = a * std::cos(t) - x, ey = b * std::sin(t) - y;
    return ex * ex + ey * ey;
  };
  // A coarse scan brackets the nearest angle, a golden-section search narrows
  // the bracket, and Newton steps on the derivative finish; every stage is
  // bounded and only kept when it brings the point nearer.
  constexpr int kScan = 64;
  // About 5.6 degrees. The scan covers the full turn because a point inside the ellipse can have
  // more than one local minimum.
  const double step = Od2PI / kScan;
  double t = 0.0, best = dist2(0.0);
  for (int i = 1; i < kScan; ++i)
  {
    const double d2 = dist2(i * step);
    if (d2 < best)
    {
      best = d2;
      t = i * step;
    }
  }
  // One step on each side of the best sample; lo may be negative, which the periodic sine and
  // cosine allow.
  double lo = t - step, hi = t + step;
  const double g = 0.6180339887498949;
  // The golden ratio lets one inner point be reused after each cut, so a round costs one new
  // distance. Order matters when shifting: the old point and its value move before the new one is
  // computed.
  double c1 = hi - g * (hi - lo), c2 = lo + g * (hi - lo);
  double f1 = dist2(c1), f2 = dist2(c2);
  // The count ends the loop even if rounding stops the bracket from shrinking to the width limit.
  for (int i = 0; i < 80 && hi - lo > 1.e-15; ++i)
  {
    if (f1 < f2)
    {
      hi = c2;
      c2 = c1;
      f2 = f1;
      c1 = hi - g * (hi - lo);
      f1 = dist2(c1);
    }
    else
    {
      lo = c1;
      c1 = c2;
      f1 = f2;
      c2 = lo + g * (hi - lo);
      f2 = dist2(c2);
    }
  }
  t = 0.5 * (lo + hi);
  // The Newton steps are judged against the midpoint's own distance, not the scan's.
  best = dist2(t);
  for (int i = 0; i < 4; ++i)
  {
    const double s = std::sin(t), c = std::cos(t);
    // f is half the derivative of dist2 and df is the derivative of f, so the factor cancels in f
    // / df.
    const double f = (b * b - a * a) * s * c + a * x * s - b * y * c;
    const double df = (b * b - a * a) * (c * c - s * s) + a * x * c + b * y * s;
    if (!(std::fabs(df) > 1.e-300))
      break;
    const double next = t - f / df;
    const double d2 = dist2(next);
    // Newton may head for a maximum as readily as a minimum; a step that increases the distance,
    // or gives NaN, ends the loop with the last good angle kept.
    if (!(d2 <= best))
      break;
    t = next;
    best = d2;
  }
  return OdGePoint2d(angleFrom(m_start, t), d.dotProduct(m_axis));
}

bool OdGeEllipCylinder::isOn(const OdGePoint3d& point, const OdGeTol& tol) const
{
  // With m_minor the smaller radius, one radian covers at least m_minor of arc, so the quotient is
  // the widest angle the length tolerance can span.
  const OdGePoint2d uv = paramOf(point, tol);
  return evalPoint(uv).isEqualTo(point, tol) && heightInRange(m_height, uv.y, tol.equalPoint()) &&
         angleInRange(m_start, m_end, uv.x, tol.equalPoint() / m_minor);
}

