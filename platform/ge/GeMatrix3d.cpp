// The 4 x 4 transformation matrix and the scale triple.

#include <algorithm>
#include <cmath>

#include "GeMatrixInvert.h"
#include "OdError.h"
#include "OdGeLine3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"
#include "OdGeScale3d.h"

// Builds, combines and takes apart 4 x 4 maps of space, held as entry[row][column] for column
// vectors: three axis columns, then the translation, over a last row that is 0 0 0 1 unless the
// map is a perspective one. Rotations, mirrors and plane systems write the 3 x 3 part first and
// the translation last, an order that matters wherever the translation is computed from the
// finished 3 x 3 part. The static factories run the same builders on a new matrix. OdGeScale3d
// goes both ways: getMatrix() makes a diagonal matrix, and extractScale() reads factors back from
// column lengths and the determinant's sign.
const OdGeMatrix3d OdGeMatrix3d::kIdentity;
const OdGeScale3d OdGeScale3d::kIdentity(1.0, 1.0, 1.0);

OdGeMatrix3d& OdGeMatrix3d::setToIdentity()
{
  GeMatrixInvert::setIdentity(entry);
  return *this;
}

OdGeMatrix3d OdGeMatrix3d::operator*(const OdGeMatrix3d& m) const
{
  OdGeMatrix3d r;
  return r.setToProduct(*this, m);
}

OdGeMatrix3d& OdGeMatrix3d::setToProduct(const OdGeMatrix3d& m1, const OdGeMatrix3d& m2)
{
  // Through a temporary: either operand may be this matrix.
  double t[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
    {
      double s = 0.0;
      for (int k = 0; k < 4; ++k)
        s += m1.entry[r][k] * m2.entry[k][c];
      t[r][c] = s;
    }
  std::copy(&t[0][0], &t[0][0] + 16, &entry[0][0]);
  return *this;
}

// As products act on column vectors, left takes effect after the present map. With postMultBy,
// right takes effect before it.
OdGeMatrix3d& OdGeMatrix3d::preMultBy(const OdGeMatrix3d& left) { return setToProduct(left, *this); }
OdGeMatrix3d& OdGeMatrix3d::postMultBy(const OdGeMatrix3d& right) { return setToProduct(*this, right); }

bool OdGeMatrix3d::isEqualTo(const OdGeMatrix3d& m, const OdGeTol& tol) const
{
  return GeMatrixInvert::entriesEqual(entry, m.entry, tol.equalVector());
}

namespace
{
  // The arguments run row by row: a, b, c are the first row.
  double det3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
  {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  }
}

double OdGeMatrix3d::det() const
{
  const auto& m = entry;
  // The whole matrix counts, last row included. With 0 0 0 1 there, the result equals the
  // determinant of the 3 x 3 axis part, so its sign tells whether the map mirrors.
  double d = 0.0;
  for (int c = 0; c < 4; ++c)
  {
    // Expansion along row 0: cols collects the columns other than c in ascending order. For c = 1
    // they are 0, 2, 3, and the term is subtracted.
    int cols[3], k = 0;
    for (int j = 0; j < 4; ++j)
      if (j != c)
        cols[k++] = j;
    const double minor = det3(m[1][cols[0]], m[1][cols[1]], m[1][cols[2]],
                              m[2][cols[0]], m[2][cols[1]], m[2][cols[2]],
                              m[3][cols[0]], m[3][cols[1]], m[3][cols[2]]);
    d += ((c & 1) ? -1.0 : 1.0) * m[0][c] * minor;
  }
  return d;
}

OdGeMatrix3d& OdGeMatrix3d::transposeIt()
{
  GeMatrixInvert::transposeInPlace(entry);
  return *this;
}

OdGeMatrix3d OdGeMatrix3d::transpose() const
{
  OdGeMatrix3d m(*this);
  return m.transposeIt();
}

bool OdGeMatrix3d::inverse(OdGeMatrix3d& result, double tol) const
{
  return GeMatrixInvert::invertInto(entry, result.entry, tol);
}

OdGeMatrix3d OdGeMatrix3d::inverse(const OdGeTol& tol) const { return GeMatrixInvert::inverseOrThrow(*this, tol); }

// The inverse is a separate matrix, assigned only once complete, so an exception from inverse()
// leaves this one unchanged.
OdGeMatrix3d& OdGeMatrix3d::invert() { return *this = inverse(); }

bool OdGeMatrix3d::isSingular(const OdGeTol& tol) const { return GeMatrixInvert::singular(*this, tol); }

bool OdGeMatrix3d::isScaledOrtho(const OdGeTol& tol) const
{
  // Only the axis columns are tested: unequal lengths and left-handed axes pass, and the
  // translation and last row play no part. Collapsed axes are ruled out first, since a zero vector
  // has no direction to be perpendicular to.
  const OdGeVector3d a[3] = { getCsXAxis(), getCsYAxis(), getCsZAxis() };
  for (int i = 0; i < 3; ++i)
    if (a[i].isZeroLength(tol))
      return false;
  return a[0].isPerpendicularTo(a[1], tol) && a[1].isPerpendicularTo(a[2], tol) && a[0].isPerpendicularTo(a[2], tol);
}

bool OdGeMatrix3d::isUniScaledOrtho(const OdGeTol& tol) const
{
  if (!isScaledOrtho(tol))
    return false;
  const double l0 = getCsXAxis().length(), l1 = getCsYAxis().length(), l2 = getCsZAxis().length();
  // Lengths compared relative to the scale, so that the test means the same
  // for a drawing in millimetres and one in kilometres.
  const double t = tol.equalVector() * std::max(1.0, l0);
  // Both differences are taken from l0, so l1 and l2 may lie up to 2 t apart.
  return std::fabs(l0 - l1) <= t && std::fabs(l0 - l2) <= t;
}

bool OdGeMatrix3d::isPerspective(const OdGeTol& tol) const
{
  // The last row is compared with 0 0 0 1. A row of 0 0 0 2 counts as well, because it changes the
  // homogeneous coordinate.
  return std::fabs(entry[3][0]) > tol.equalVector() || std::fabs(entry[3][1]) > tol.equalVector() ||
         std::fabs(entry[3][2]) > tol.equalVector() || std::fabs(entry[3][3] - 1.0) > tol.equalVector();
}

double OdGeMatrix3d::scale() const
{
  // The longest axis decides: factors 1, 2, 3 give 3. Lengths carry no sign, so a mirror gives 1.
  return std::max(getCsXAxis().length(), std::max(getCsYAxis().length(), getCsZAxis().length()));
}

double OdGeMatrix3d::norm() const
{
  double n = 0.0;
  // The largest row sum of absolute values bounds how much the largest coordinate of a vector can
  // grow; the translation is left out. A 45 degree turn about z gives about 1.414, where scale()
  // gives 1.
  for (int r = 0; r < 3; ++r)
    n = std::max(n, std::fabs(entry[r][0]) + std::fabs(entry[r][1]) + std::fabs(entry[r][2]));
  return n;
}

OdGeMatrix3d& OdGeMatrix3d::setCoordSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                           const OdGeVector3d& yAxis, const OdGeVector3d& zAxis)
{
  setToIdentity();
  for (unsigned r = 0; r < 3; ++r)
  {
    // The axes go in as columns with no check of length or angle, and getCoordSystem() reads the
    // same cells back.
    entry[r][0] = xAxis[r];
    entry[r][1] = yAxis[r];
    entry[r][2] = zAxis[r];
    entry[r][3] = origin[r];
  }
  return *this;
}

void OdGeMatrix3d::getCoordSystem(OdGePoint3d& origin, OdGeVector3d& xAxis,
                                  OdGeVector3d& yAxis, OdGeVector3d& zAxis) const
{
  origin = getCsOrigin();
  xAxis = getCsXAxis();
  yAxis = getCsYAxis();
  zAxis = getCsZAxis();
}

OdGePoint3d OdGeMatrix3d::getCsOrigin() const { return OdGePoint3d(entry[0][3], entry[1][3], entry[2][3]); }
OdGeVector3d OdGeMatrix3d::getCsXAxis() const { return OdGeVector3d(entry[0][0], entry[1][0], entry[2][0]); }
OdGeVector3d OdGeMatrix3d::getCsYAxis() const { return OdGeVector3d(entry[0][1], entry[1][1], entry[2][1]); }
OdGeVector3d OdGeMatrix3d::getCsZAxis() const { return OdGeVector3d(entry[0][2], entry[1][2], entry[2][2]); }

OdGeMatrix3d& OdGeMatrix3d::setTranslation(const OdGeVector3d& v)
{
  // Nothing but this column changes, so builders can call this last without disturbing the 3 x 3
  // part.
  entry[0][3] = v.x;
  entry[1][3] = v.y;
  entry[2][3] = v.z;
  return *this;
}

OdGeVector3d OdGeMatrix3d::translation() const { return OdGeVector3d(entry[0][3], entry[1][3], entry[2][3]); }

OdGeMatrix3d& OdGeMatrix3d::setToTranslation(const OdGeVector3d& v)
{
  setToIdentity();
  return setTranslation(v);
}

OdGeMatrix3d& OdGeMatrix3d::setToRotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center)
{
  const double len = axis.length();
  // Written as a negation so that a NaN length is refused too. A positive finite length is enough,
  // because the axis is normalized next.
  if (!(len > 0.0) || !std::isfinite(len))
    throw OdError(eInvalidInput, OdString(L"rotation about a zero axis"));
  const OdGeVector3d u = axis / len;
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  setToIdentity();
  // Rodrigues' formula, which holds only for a unit u. A quarter turn about z has c = 0, s = 1, t
  // = 1, giving -1 in entry[0][1] and 1 in entry[1][0], so x turns to y.
  entry[0][0] = t * u.x * u.x + c;
  entry[0][1] = t * u.x * u.y - s * u.z;
  entry[0][2] = t * u.x * u.z + s * u.y;
  entry[1][0] = t * u.x * u.y + s * u.z;
  entry[1][1] = t * u.y * u.y + c;
  entry[1][2] = t * u.y * u.z - s * u.x;
  entry[2][0] = t * u.x * u.z - s * u.y;
  entry[2][1] = t * u.y * u.z + s * u.x;
  entry[2][2] = t * u.z * u.z + c;
  // Keep the center fixed: T = center - R * center.
  const OdGeVector3d rc = *this * center.asVector();
  return setTranslation(center.asVector() - rc);
}

OdGeMatrix3d& OdGeMatrix3d::setToScaling(double s, const OdGePoint3d& center)
{
  return setToScaling(OdGeScale3d(s, s, s), center);
}

OdGeMatrix3d& OdGeMatrix3d::setToScaling(const OdGeScale3d& s, const OdGePoint3d& center)
{
  setToIdentity();
  for (unsigned i = 0; i < 3; ++i)
  {
    entry[i][i] = s[i];
    // Keeps the center fixed axis by axis: a factor of 3 about 2 gives the translation -4, and 2
    // maps to 6 - 4. A zero factor flattens its axis and leaves the matrix without an inverse.
    entry[i][3] = center[i] * (1.0 - s[i]);
  }
  return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToMirroring(const OdGePlane& plane)
{
  // Reflection: I - 2 n n^T about a plane through p, translated by 2 (p.n) n.
  const OdGeVector3d n = plane.normal();
  // d is the plane's signed distance from the origin, provided n has unit length, which the
  // reflection formula needs as well. For the plane z = 3, d is 3, entry[2][2] becomes -1 and the
  // z translation 6, so z = 1 goes to 5.
  const double d = plane.pointOnPlane().asVector().dotProduct(n);
  setToIdentity();
  for (unsigned r = 0; r < 3; ++r)
  {
    for (unsigned c = 0; c < 3; ++c)
      entry[r][c] -= 2.0 * n[r] * n[c];
    entry[r][3] = 2.0 * d * n[r];
  }
  return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToMirroring(const OdGePoint3d& point)
{
  // Three sign changes turn right-handed axes into left-handed ones, unlike in the plane, where
  // the two cancel.
  return setToScaling(-1.0, point);
}

OdGeMatrix3d& OdGeMatrix3d::setToMirroring(const OdGeLine3d& line)
{
  // Half turn about the line: 2 d d^T - I, with the line's points fixed.
  const OdGeVector3d d = line.direction().normal();
  // With a zero d the formula below would shrink to -I, a mirror about a point, so such a line is
  // refused.
  if (d.isZeroLength())
    throw OdError(eInvalidInput, OdString(L"mirroring about a degenerate line"));
  setToIdentity();
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c)
      entry[r][c] = 2.0 * d[r] * d[c] - (r == c ? 1.0 : 0.0);
  // Whichever point of the line is taken, p minus its image is the shift that puts it back. The 3
  // x 3 part has to be finished first, since the product uses it.
  const OdGeVector3d p = line.pointOnLine().asVector();
  return setTranslation(p - *this * p);
}

OdGeMatrix3d& OdGeMatrix3d::setToPlaneToWorld(const OdGeVector3d& normal)
{
  const OdGeVector3d n = normal.normal();
  if (n.isZeroLength())
    throw OdError(eInvalidInput, OdString(L"plane of a zero normal"));
  // The normal alone does not fix the turn of the axes within the plane; perpVector() makes that
  // choice.
  const OdGeVector3d x = n.perpVector();
  // This order of factors makes x, y, n right-handed: with n along z and x = (1, 0, 0), y is (0,
  // 1, 0).
  const OdGeVector3d y = n.crossProduct(x).normal();
  return setCoordSystem(OdGePoint3d::kOrigin, x, y, n);
}

OdGeMatrix3d& OdGeMatrix3d::setToPlaneToWorld(const OdGePlane& plane)
{
  // The overload for a normal resets the translation too, so the plane's point must go in
  // afterwards. Plane coordinates (0, 0, 0) then land on that point.
  setToPlaneToWorld(plane.normal());
  return setTranslation(plane.pointOnPlane().asVector());
}

OdGeMatrix3d& OdGeMatrix3d::setToWorldToPlane(const OdGeVector3d& normal)
{
  // The plane system is orthonormal: its inverse is its transpose.
  setToPlaneToWorld(normal);
  // The translation is still zero here, so the transpose carries nothing into the last row.
  // Setting a translation before this step would break that.
  return transposeIt();
}

OdGeMatrix3d& OdGeMatrix3d::setToWorldToPlane(const OdGePlane& plane)
{
  setToWorldToPlane(plane.normal());
  // The inverse of v -> R v + p is w -> R^T (w - p), so the translation is -R^T p, with R^T
  // already in place here. For a plane z = 3 facing +z, the z translation is -3 and world z = 5
  // becomes 2.
  const OdGeVector3d t = *this * plane.pointOnPlane().asVector();
  return setTranslation(-t);
}

OdGeMatrix3d& OdGeMatrix3d::setToAlignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                               const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                               const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                               const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis)
{
  OdGeMatrix3d from, to;
  from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
  to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
  // A point goes to its source coordinates first and from there into the target system. Linearly
  // dependent source axes have no inverse.
  return setToProduct(to, from.inverse());
}

// The builder returns a reference to the temporary; returning by value copies the matrix before
// the temporary ends.
OdGeMatrix3d OdGeMatrix3d::translation(const OdGeVector3d& v) { return OdGeMatrix3d().setToTranslation(v); }
OdGeMatrix3d OdGeMatrix3d::rotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center)
{
  return OdGeMatrix3d().setToRotation(angle, axis, center);
}
OdGeMatrix3d OdGeMatrix3d::scaling(double s, const OdGePoint3d& center) { return OdGeMatrix3d().setToScaling(s, center); }
OdGeMatrix3d OdGeMatrix3d::scaling(const OdGeScale3d& s, const OdGePoint3d& center)
{
  return OdGeMatrix3d().setToScaling(s, center);
}
OdGeMatrix3d OdGeMatrix3d::mirroring(const OdGePlane& plane) { return OdGeMatrix3d().setToMirroring(plane); }
OdGeMatrix3d OdGeMatrix3d::mirroring(const OdGePoint3d& point) { return OdGeMatrix3d().setToMirroring(point); }
OdGeMatrix3d OdGeMatrix3d::mirroring(const OdGeLine3d& line) { return OdGeMatrix3d().setToMirroring(line); }
OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGeVector3d& normal) { return OdGeMatrix3d().setToPlaneToWorld(normal); }
OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGePlane& plane) { return OdGeMatrix3d().setToPlaneToWorld(plane); }
OdGeMatrix3d OdGeMatrix3d::worldToPlane(const OdGeVector3d& normal) { return OdGeMatrix3d().setToWorldToPlane(normal); }
OdGeMatrix3d OdGeMatrix3d::worldToPlane(const OdGePlane& plane) { return OdGeMatrix3d().setToWorldToPlane(plane); }
OdGeMatrix3d OdGeMatrix3d::alignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                         const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                         const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                         const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis)
{
  return OdGeMatrix3d().setToAlignCoordSys(fromOrigin, fromXAxis, fromYAxis, fromZAxis,
                                           toOrigin, toXAxis, toYAxis, toZAxis);
}

// ---- OdGeScale3d ---------------------------------------------------------

bool OdGeScale3d::isEqualTo(const OdGeScale3d& s, const OdGeTol& tol) const
{
  // The difference is absolute, not relative to the size of the factors, and signs count.
  return std::fabs(sx - s.sx) <= tol.equalVector() && std::fabs(sy - s.sy) <= tol.equalVector() &&
         std::fabs(sz - s.sz) <= tol.equalVector();
}

bool OdGeScale3d::isProportional(const OdGeTol& tol) const
{
  // Signs count here too: 2, 2, -2 is not proportional, as sx and sz differ by 4.
  return std::fabs(sx - sy) <= tol.equalVector() && std::fabs(sx - sz) <= tol.equalVector();
}

void OdGeScale3d::getMatrix(OdGeMatrix3d& m) const { m.setToScaling(*this); }

OdGeScale3d& OdGeScale3d::extractScale(const OdGeMatrix3d& m)
{
  // Rotating after scaling leaves the column lengths as they are, so the factors of R * S come out
  // whatever R is.
  sx = m.getCsXAxis().length();
  sy = m.getCsYAxis().length();
  sz = m.getCsZAxis().length();
  // Lengths cannot show a mirror, so it is recorded as a negative sz. Which axis was flipped is
  // lost: a diagonal of -2, 3, 4 has determinant -24 and comes back as 2, 3, -4.
  if (m.det() < 0.0)
    sz = -sz;
  return *this;
}
