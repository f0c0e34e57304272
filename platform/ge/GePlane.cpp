// Planes.

#include <cmath>

#include "OdError.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"

// Keeps a plane as an origin plus a right-handed frame of unit vectors, m_u, m_v and m_normal, and
// answers projection, distance and intersection queries from it. The constructors with arguments,
// the other setters and transformBy all end in one of the two vector forms of set, which check
// their input before they write a member, so a refused input leaves the plane as it was. The
// queries rely on the unit lengths: a single dot product is already a distance or a plane
// coordinate.
const OdGePlane OdGePlane::kXYPlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
const OdGePlane OdGePlane::kYZPlane(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis);
const OdGePlane OdGePlane::kZXPlane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis);

OdGePlane::OdGePlane() : m_normal(OdGeVector3d::kZAxis), m_u(OdGeVector3d::kXAxis), m_v(OdGeVector3d::kYAxis) {}

OdGePlane::OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& normal) { set(origin, normal); }

OdGePlane::OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& uAxis, const OdGeVector3d& vAxis)
{
  set(origin, uAxis, vAxis);
}

OdGePlane::OdGePlane(const OdGePoint3d& p1, const OdGePoint3d& origin, const OdGePoint3d& p2) { set(p1, origin, p2); }

OdGePlane::OdGePlane(double a, double b, double c, double d) { set(a, b, c, d); }

OdGePlane& OdGePlane::set(const OdGePoint3d& origin, const OdGeVector3d& normal)
{
  const OdGeVector3d n = normal.normal();
  if (n.isZeroLength())
    throw OdError(eInvalidInput, OdString(L"plane with a zero normal"));
  m_origin = origin;
  m_normal = n;
  m_u = n.perpVector();
  m_v = n.crossProduct(m_u).normal();
  return *this;
}

OdGePlane& OdGePlane::set(const OdGePoint3d& origin, const OdGeVector3d& uAxis, const OdGeVector3d& vAxis)
{
  const OdGeVector3d n = uAxis.crossProduct(vAxis);
  if (uAxis.isZeroLength() || vAxis.isZeroLength() || uAxis.isParallelTo(vAxis))
    throw OdError(eInvalidInput, OdString(L"plane axes are zero or parallel"));
  m_origin = origin;
  m_normal = n.normal();
  m_u = uAxis.normal();
  // m_v is rebuilt from the normal, so a skewed vAxis only chooses the side: (2,0,0) and (1,1,0)
  // give m_u = (1,0,0) and m_v = (0,1,0).
  m_v = m_normal.crossProduct(m_u).normal();
  return *this;
}

OdGePlane& OdGePlane::set(const OdGePoint3d& p1, const OdGePoint3d& origin, const OdGePoint3d& p2)
{
  // p1 fixes the u direction; swapping p1 and p2 reverses the normal. Collinear or coinciding
  // points are refused by the axis form.
  return set(origin, p1 - origin, p2 - origin);
}

OdGePlane& OdGePlane::set(double a, double b, double c, double d)
{
  // (a, b, c) need not be a unit vector: 0, 0, 2, -10 has len2 = 4 and gives the origin (0, 0, 5).
  const OdGeVector3d n(a, b, c);
  const double len2 = n.lengthSqrd();
  // Written as a negation so that NaN is refused along with zero.
  if (!(len2 > 0.0) || !std::isfinite(len2))
    throw OdError(eInvalidInput, OdString(L"plane with a zero normal"));
  // The point of the plane nearest the origin.
  return set(OdGePoint3d::kOrigin + n * (-d / len2), n);
}

OdGePlane& OdGePlane::transformBy(const OdGeMatrix3d& m)
{
  // Only the axes are mapped; set derives the normal again from their cross product, so it stays
  // perpendicular under shear or uneven scaling. A matrix that collapses the axes makes set throw.
  OdGePoint3d o = m_origin;
  OdGeVector3d u = m_u, v = m_v;
  o.transformBy(m);
  u.transformBy(m);
  v.transformBy(m);
  return set(o, u, v);
}

void OdGePlane::getCoordSystem(OdGePoint3d& origin, OdGeVector3d& uAxis, OdGeVector3d& vAxis) const
{
  origin = m_origin;
  uAxis = m_u;
  vAxis = m_v;
}

void OdGePlane::getCoefficients(double& a, double& b, double& c, double& d) const
{
  a = m_normal.x;
  b = m_normal.y;
  c = m_normal.z;
  // Makes a*x + b*y + c*z + d the signed distance: origin (0, 0, 5) with normal +Z gives d = -5.
  d = -m_normal.dotProduct(m_origin.asVector());
}

OdGePoint2d OdGePlane::paramOf(const OdGePoint3d& p, const OdGeTol&) const
{
  const OdGeVector3d d = p - m_origin;
  return OdGePoint2d(d.dotProduct(m_u), d.dotProduct(m_v));
}

double OdGePlane::signedDistanceTo(const OdGePoint3d& p) const { return (p - m_origin).dotProduct(m_normal); }
double OdGePlane::distanceTo(const OdGePoint3d& p) const { return std::fabs(signedDistanceTo(p)); }

OdGePoint3d OdGePlane::closestPointTo(const OdGePoint3d& p, const OdGeTol&) const
{
  return p - m_normal * signedDistanceTo(p);
}

void OdGePlane::getEnvelope(OdGeInterval& intervalU, OdGeInterval& intervalV) const
{
  intervalU.set();
  intervalV.set();
}

bool OdGePlane::isOn(const OdGePoint3d& p, const OdGeTol& tol) const { return distanceTo(p) <= tol.equalPoint(); }

bool OdGePlane::isParallelTo(const OdGePlane& plane, const OdGeTol& tol) const
{
  return m_normal.isParallelTo(plane.m_normal, tol);
}

bool OdGePlane::isCoplanarTo(const OdGePlane& plane, const OdGeTol& tol) const
{
  return isParallelTo(plane, tol) && isOn(plane.m_origin, tol);
}

bool OdGePlane::intersectWith(const OdGeLine3d& line, OdGePoint3d& point, const OdGeTol& tol) const
{
  const OdGeVector3d d = line.direction();
  const double len = d.length();
  const double denom = d.dotProduct(m_normal);
  // Scaling by len makes this a test on the sine of the angle between line and plane, whatever the
  // length of d. A false return leaves point untouched.
  if (!(len > 0.0) || std::fabs(denom) <= tol.equalVector() * len)
    return false;
  const double t = (m_origin - line.pointOnLine()).dotProduct(m_normal) / denom;
  point = line.pointOnLine() + d * t;
  return true;
}

bool OdGePlane::intersectWith(const OdGeLineSeg3d& seg, OdGePoint3d& point, const OdGeTol& tol) const
{
  OdGePoint3d p;
  if (!intersectWith(OdGeLine3d(seg.startPoint(), seg.endPoint()), p, tol))
    return false;
  // The segment's own parameter of the hit, not clamped to the segment.
  const OdGeVector3d d = seg.endPoint() - seg.startPoint();
  // along is a length, not a fraction, so the point tolerance applies directly: from z = 1 to z =
  // 3 against the XY plane gives -1, a miss.
  const double len = d.length();
  const double along = (p - seg.startPoint()).dotProduct(d) / len;
  if (along < -tol.equalPoint() || along > len + tol.equalPoint())
    return false;
  point = p;
  return true;
}
