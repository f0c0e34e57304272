// Points and vectors in the plane and in space, and the global tolerance.

#include <cmath>

#include "OdError.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"

// Implements arithmetic on plane and space vectors and points: comparison, normalising, angle
// tests, rotation, projection and matrix transforms. Vector tests in both dimensions go through
// shared templates in the unnamed namespace, which call back into each type's own length and
// products. Transforms funnel into setToProduct, reached through transformBy or the matrix
// operator*; the vector versions use the linear part of the matrix alone, while the point versions
// add translation and the perspective divide. Vectors compare against equalVector() and points
// against equalPoint(), so a caller's OdGeTol can treat the two differently.
OdGeTol OdGeGlobals::tolerance(1.e-10);
OdGeTol OdGeGlobals::zeroTolerance(1.e-300);

const OdGeVector2d OdGeVector2d::kIdentity(0.0, 0.0);
const OdGeVector2d OdGeVector2d::kXAxis(1.0, 0.0);
const OdGeVector2d OdGeVector2d::kYAxis(0.0, 1.0);
const OdGePoint2d OdGePoint2d::kOrigin(0.0, 0.0);
const OdGeVector3d OdGeVector3d::kIdentity(0.0, 0.0, 0.0);
const OdGeVector3d OdGeVector3d::kXAxis(1.0, 0.0, 0.0);
const OdGeVector3d OdGeVector3d::kYAxis(0.0, 1.0, 0.0);
const OdGeVector3d OdGeVector3d::kZAxis(0.0, 0.0, 1.0);
const OdGePoint3d OdGePoint3d::kOrigin(0.0, 0.0, 0.0);

namespace
{
  // Angle in [0, 2pi) from an atan2 result in (-pi, pi].
  double positiveAngle(double a)
  {
    // Adding 2pi to a tiny negative angle can round to 2pi itself: -1e-17 becomes exactly Od2PI.
    // The second test folds that back to 0 so the range stays half open.
    if (a < 0.0)
      a += Od2PI;
    return a >= Od2PI ? 0.0 : a;
  }

  // Tests shared by planar and spatial vectors; each type keeps its own
  // length and products.
  double crossLength(const OdGeVector2d& a, const OdGeVector2d& b) { return std::fabs(a.crossProduct(b)); }
  // A length is never negative, so this overload needs no fabs; the planar one does, since its
  // cross product is a signed number.
  double crossLength(const OdGeVector3d& a, const OdGeVector3d& b) { return a.crossProduct(b).length(); }

  // Scales v to unit length in place and returns it. A vector no longer than the tolerance is left
  // as it was and reported through flag, so callers that need a unit vector must check the flag.
  template <class V>
  V& normalizeVector(V& v, const OdGeTol& tol, OdGe::ErrorCondition& flag)
  {
    const double len = v.length();
    // Written as a negated greater-than so that a NaN length also lands in the failure branch.
    if (!(len > tol.equalVector()))
    {
      flag = OdGe::k0This;
      return v;
    }
    flag = OdGe::kOk;
    return v /= len;
  }

  // Sine (parallel) or cosine (perpendicular) of the angle within tol; a
  // zero vector is neither.
  template <class V>
  bool angleTestWithin(const V& a, const V& b, double product, const OdGeTol& tol)
  {
    const double l1 = a.length(), l2 = b.length();
    if (l1 <= tol.equalVector() || l2 <= tol.equalVector())
      return false;
    // Dividing by both lengths makes the test depend on the angle alone. For (1, 0) and (1000,
    // 1e-8) the cross product is 1e-8, but the sine is 1e-11, which passes a tolerance of 1e-10.
    return product / (l1 * l2) <= tol.equalVector();
  }

  // Opposite directions count as parallel too, because the sign of the cross product is dropped.
  template <class V>
  bool parallel(const V& a, const V& b, const OdGeTol& tol)
  {
    return angleTestWithin(a, b, crossLength(a, b), tol);
  }

  template <class V>
  bool perpendicular(const V& a, const V& b, const OdGeTol& tol)
  {
    // Without fabs every obtuse angle would pass, as a negative cosine is below any positive
    // tolerance.
    return angleTestWithin(a, b, std::fabs(a.dotProduct(b)), tol);
  }
}

// ---- OdGeVector2d --------------------------------------------------------

bool OdGeVector2d::isEqualTo(const OdGeVector2d& v, const OdGeTol& tol) const
{
  return (*this - v).length() <= tol.equalVector();
}

// hypot avoids overflow in the squares: (3e200, 4e200) gives 5e200 rather than infinity.
double OdGeVector2d::length() const { return std::hypot(x, y); }

OdGeVector2d& OdGeVector2d::normalize(const OdGeTol& tol)
{
  // The flag is dropped here, so a vector too short to normalise comes back unchanged with no sign
  // of it.
  OdGe::ErrorCondition flag;
  return normalize(tol, flag);
}

OdGeVector2d& OdGeVector2d::normalize(const OdGeTol& tol, OdGe::ErrorCondition& flag)
{
  return normalizeVector(*this, tol, flag);
}

OdGeVector2d OdGeVector2d::normal(const OdGeTol& tol) const
{
  // Works on a copy, leaving this vector alone. The result is not of unit length when the vector
  // is within tolerance of zero.
  OdGeVector2d v(*this);
  return v.normalize(tol);
}

bool OdGeVector2d::isZeroLength(const OdGeTol& tol) const { return length() <= tol.equalVector(); }

bool OdGeVector2d::isUnitLength(const OdGeTol& tol) const
{
  return std::fabs(length() - 1.0) <= tol.equalVector();
}

bool OdGeVector2d::isParallelTo(const OdGeVector2d& v, const OdGeTol& tol) const { return parallel(*this, v, tol); }

bool OdGeVector2d::isCodirectionalTo(const OdGeVector2d& v, const OdGeTol& tol) const
{
  // Parallel admits both directions; the sign of the dot product keeps the one that points the
  // same way.
  return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}

bool OdGeVector2d::isPerpendicularTo(const OdGeVector2d& v, const OdGeTol& tol) const
{
  return perpendicular(*this, v, tol);
}

double OdGeVector2d::angle() const { return positiveAngle(std::atan2(y, x)); }

// Counter-clockwise angle from this vector to v, in [0, 2pi), so order matters: x axis to y axis
// gives pi/2, y axis to x axis gives 3pi/2.
double OdGeVector2d::angleTo(const OdGeVector2d& v) const
{
  return positiveAngle(std::atan2(crossProduct(v), dotProduct(v)));
}

OdGeVector2d& OdGeVector2d::rotateBy(double a)
{
  const double c = std::cos(a), s = std::sin(a);
  // Both arguments are computed from the old x and y before set stores either.
  return set(c * x - s * y, s * x + c * y);
}

OdGeVector2d& OdGeVector2d::setToProduct(const OdGeMatrix2d& m, const OdGeVector2d& v)
{
  // Results go to locals first because transformBy passes this vector as v; writing x early would
  // spoil the y row.
  const double xx = m.entry[0][0] * v.x + m.entry[0][1] * v.y;
  const double yy = m.entry[1][0] * v.x + m.entry[1][1] * v.y;
  return set(xx, yy);
}

OdGeVector2d& OdGeVector2d::transformBy(const OdGeMatrix2d& m) { return setToProduct(m, *this); }

OdGeVector2d operator*(const OdGeMatrix2d& m, const OdGeVector2d& v)
{
  OdGeVector2d r;
  return r.setToProduct(m, v);
}

// ---- OdGePoint2d ---------------------------------------------------------

bool OdGePoint2d::isEqualTo(const OdGePoint2d& p, const OdGeTol& tol) const
{
  return distanceTo(p) <= tol.equalPoint();
}

double OdGePoint2d::distanceTo(const OdGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }

OdGePoint2d& OdGePoint2d::setToProduct(const OdGeMatrix2d& m, const OdGePoint2d& p)
{
  const double xx = m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2];
  const double yy = m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2];
  const double ww = m.entry[2][0] * p.x + m.entry[2][1] * p.y + m.entry[2][2];
  // A bottom row of (0, 0, 2) halves both coordinates. When ww is 0 the division is skipped and
  // the undivided values are stored.
  if (ww != 1.0 && ww != 0.0)
    return set(xx / ww, yy / ww);
  return set(xx, yy);
}

OdGePoint2d& OdGePoint2d::transformBy(const OdGeMatrix2d& m) { return setToProduct(m, *this); }

OdGePoint2d& OdGePoint2d::rotateBy(double a, const OdGePoint2d& center)
{
  OdGeVector2d v = *this - center;
  v.rotateBy(a);
  return *this = center + v;
}

OdGePoint2d& OdGePoint2d::scaleBy(double factor, const OdGePoint2d& center)
{
  // A factor of 0 collapses the point onto the center and a negative one carries it to the other
  // side. With center (1, 1) and factor 2, (3, 1) moves to (5, 1).
  return *this = center + (*this - center) * factor;
}

OdGePoint2d operator*(const OdGeMatrix2d& m, const OdGePoint2d& p)
{
  OdGePoint2d r;
  return r.setToProduct(m, p);
}

// ---- OdGeVector3d --------------------------------------------------------

bool OdGeVector3d::isEqualTo(const OdGeVector3d& v, const OdGeTol& tol) const
{
  return (*this - v).length() <= tol.equalVector();
}

double OdGeVector3d::length() const { return std::sqrt(x * x + y * y + z * z); }

OdGeVector3d& OdGeVector3d::normalize(const OdGeTol& tol)
{
  OdGe::ErrorCondition flag;
  return normalize(tol, flag);
}

OdGeVector3d& OdGeVector3d::normalize(const OdGeTol& tol, OdGe::ErrorCondition& flag)
{
  return normalizeVector(*this, tol, flag);
}

OdGeVector3d OdGeVector3d::normal(const OdGeTol& tol) const
{
  OdGeVector3d v(*this);
  return v.normalize(tol);
}

OdGeVector3d& OdGeVector3d::setLength(double len)
{
  const double cur = length();
  // A zero vector has no direction to stretch and stays as it is. A negative len reverses the
  // vector; (3, 4, 0) set to 10 becomes (6, 8, 0).
  if (cur > 0.0)
    *this *= len / cur;
  return *this;
}

bool OdGeVector3d::isZeroLength(const OdGeTol& tol) const { return length() <= tol.equalVector(); }

bool OdGeVector3d::isUnitLength(const OdGeTol& tol) const
{
  return std::fabs(length() - 1.0) <= tol.equalVector();
}

bool OdGeVector3d::isParallelTo(const OdGeVector3d& v, const OdGeTol& tol) const { return parallel(*this, v, tol); }

bool OdGeVector3d::isCodirectionalTo(const OdGeVector3d& v, const OdGeTol& tol) const
{
  return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}

bool OdGeVector3d::isPerpendicularTo(const OdGeVector3d& v, const OdGeTol& tol) const
{
  return perpendicular(*this, v, tol);
}

double OdGeVector3d::angleTo(const OdGeVector3d& v) const
{
  // atan2 of |a x b| and a . b stays accurate near 0 and pi, where acos of
  // the normalised dot product loses half the digits.
  return std::atan2(crossProduct(v).length(), dotProduct(v));
}

// Extends the [0, pi] angle to a full turn, using refVector to choose the side it is seen from.
// From x axis to y axis the result is pi/2 with the z axis as reference and 3pi/2 with its
// opposite. For parallel or opposite vectors the cross product vanishes and the plain angle is
// returned.
double OdGeVector3d::angleTo(const OdGeVector3d& v, const OdGeVector3d& refVector) const
{
  const double a = angleTo(v);
  if (crossProduct(v).dotProduct(refVector) < -1.e-10)
    return Od2PI - a;
  return a;
}

OdGeVector3d OdGeVector3d::perpVector() const
{
  OdGeVector3d n = normal();
  OdGeVector3d r;
  // Near the z axis the result is y axis x n, elsewhere z axis x n, since z x n shrinks to nothing
  // as n nears z. The z axis gives (1, 0, 0) and the x axis gives (0, 1, 0). A zero vector yields
  // zero.
  if (std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0)
    r.set(n.z, 0.0, -n.x);
  else
    r.set(-n.y, n.x, 0.0);
  return r.normalize();
}

OdGeVector3d& OdGeVector3d::rotateBy(double a, const OdGeVector3d& axis)
{
  return transformBy(OdGeMatrix3d::rotation(a, axis));
}

OdGeVector3d OdGeVector3d::orthoProject(const OdGeVector3d& planeNormal) const
{
  const OdGeVector3d n = planeNormal.normal();
  // Removes the component along the unit normal: (1, 2, 3) with normal (0, 0, 5) gives (1, 2, 0).
  // Without normalising first, the amount removed would grow with the square of the normal's
  // length.
  return *this - n * dotProduct(n);
}

OdGeVector3d& OdGeVector3d::setToProduct(const OdGeMatrix3d& m, const OdGeVector3d& v)
{
  const double xx = m.entry[0][0] * v.x + m.entry[0][1] * v.y + m.entry[0][2] * v.z;
  const double yy = m.entry[1][0] * v.x + m.entry[1][1] * v.y + m.entry[1][2] * v.z;
  const double zz = m.entry[2][0] * v.x + m.entry[2][1] * v.y + m.entry[2][2] * v.z;
  // Column 3 of the matrix is left out, so translating a direction does not change it.
  return set(xx, yy, zz);
}

OdGeVector3d& OdGeVector3d::transformBy(const OdGeMatrix3d& m) { return setToProduct(m, *this); }

OdGeVector3d operator*(const OdGeMatrix3d& m, const OdGeVector3d& v)
{
  OdGeVector3d r;
  return r.setToProduct(m, v);
}

// ---- OdGePoint3d ---------------------------------------------------------

bool OdGePoint3d::isEqualTo(const OdGePoint3d& p, const OdGeTol& tol) const
{
  return distanceTo(p) <= tol.equalPoint();
}

double OdGePoint3d::distanceTo(const OdGePoint3d& p) const { return (*this - p).length(); }

OdGePoint3d& OdGePoint3d::setToProduct(const OdGeMatrix3d& m, const OdGePoint3d& p)
{
  // All four sums are finished before set, since transformBy passes this point as p.
  const double xx = m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2] * p.z + m.entry[0][3];
  const double yy = m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2] * p.z + m.entry[1][3];
  const double zz = m.entry[2][0] * p.x + m.entry[2][1] * p.y + m.entry[2][2] * p.z + m.entry[2][3];
  const double ww = m.entry[3][0] * p.x + m.entry[3][1] * p.y + m.entry[3][2] * p.z + m.entry[3][3];
  // Perspective rows divide; a point mapped to infinity keeps its raw value.
  if (ww != 1.0 && ww != 0.0)
    return set(xx / ww, yy / ww, zz / ww);
  return set(xx, yy, zz);
}

OdGePoint3d& OdGePoint3d::transformBy(const OdGeMatrix3d& m) { return setToProduct(m, *this); }

OdGePoint3d& OdGePoint3d::rotateBy(double a, const OdGeVector3d& axis, const OdGePoint3d& center)
{
  // The rotation matrix is built about center, so its translation column matters; the vector
  // rotateBy needs no center.
  return transformBy(OdGeMatrix3d::rotation(a, axis, center));
}

OdGePoint3d& OdGePoint3d::scaleBy(double factor, const OdGePoint3d& center)
{
  return *this = center + (*this - center) * factor;
}

OdGePoint2d OdGePoint3d::convert2d() const { return OdGePoint2d(x, y); }

OdGeVector2d OdGeVector3d::convert2d() const { return OdGeVector2d(x, y); }

OdGePoint3d OdGePoint3d::orthoProject(const OdGePlane& plane) const { return plane.closestPointTo(*this); }

OdGePoint3d operator*(const OdGeMatrix3d& m, const OdGePoint3d& p)
{
  OdGePoint3d r;
  return r.setToProduct(m, p);
}
