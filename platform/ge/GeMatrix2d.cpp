// The 3 x 3 transformation matrix of the plane.

#include <algorithm>
#include <cmath>

#include "GeMatrixInvert.h"
#include "OdError.h"
#include "OdGeLine2d.h"
#include "OdGeMatrix2d.h"

// Handles maps of the plane as entry[row][column] acting on column vectors, with the axes in
// columns 0 and 1, the translation in column 2 and 0 0 1 as the last row of an affine map.
// Builders such as setToRotation() begin with setToIdentity(), which clears earlier contents, then
// write the linear part and the translation. setTranslation() leaves the linear part alone, so it
// can finish a matrix already under way. The static factories run the same builders on a fresh
// matrix, and inversion, comparison and transposing go to GeMatrixInvert.
const OdGeMatrix2d OdGeMatrix2d::kIdentity;

OdGeMatrix2d& OdGeMatrix2d::setToIdentity()
{
  GeMatrixInvert::setIdentity(entry);
  return *this;
}

OdGeMatrix2d OdGeMatrix2d::operator*(const OdGeMatrix2d& m) const
{
  OdGeMatrix2d r;
  return r.setToProduct(*this, m);
}

OdGeMatrix2d& OdGeMatrix2d::setToProduct(const OdGeMatrix2d& m1, const OdGeMatrix2d& m2)
{
  // Built aside because m1 or m2 may be this matrix, as in preMultBy() and postMultBy(); writing
  // into entry directly would feed new values into later sums.
  double t[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      t[r][c] = m1.entry[r][0] * m2.entry[0][c] + m1.entry[r][1] * m2.entry[1][c] + m1.entry[r][2] * m2.entry[2][c];
  std::copy(&t[0][0], &t[0][0] + 9, &entry[0][0]);
  return *this;
}

// On a column vector the left factor acts last, so preMultBy adds a step after the present map and
// postMultBy one before it.
OdGeMatrix2d& OdGeMatrix2d::preMultBy(const OdGeMatrix2d& left) { return setToProduct(left, *this); }
OdGeMatrix2d& OdGeMatrix2d::postMultBy(const OdGeMatrix2d& right) { return setToProduct(*this, right); }

bool OdGeMatrix2d::isEqualTo(const OdGeMatrix2d& m, const OdGeTol& tol) const
{
  return GeMatrixInvert::entriesEqual(entry, m.entry, tol.equalVector());
}

double OdGeMatrix2d::det() const
{
  const auto& m = entry;
  // With a last row of 0 0 1 this comes to m[0][0] * m[1][1] - m[0][1] * m[1][0], negative when
  // the map flips orientation.
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

OdGeMatrix2d& OdGeMatrix2d::transposeIt()
{
  GeMatrixInvert::transposeInPlace(entry);
  return *this;
}

OdGeMatrix2d OdGeMatrix2d::transpose() const
{
  OdGeMatrix2d m(*this);
  return m.transposeIt();
}

bool OdGeMatrix2d::inverse(OdGeMatrix2d& result, double tol) const
{
  return GeMatrixInvert::invertInto(entry, result.entry, tol);
}

OdGeMatrix2d OdGeMatrix2d::inverse(const OdGeTol& tol) const { return GeMatrixInvert::inverseOrThrow(*this, tol); }

OdGeMatrix2d& OdGeMatrix2d::invert() { return *this = inverse(); }

bool OdGeMatrix2d::isSingular(const OdGeTol& tol) const { return GeMatrixInvert::singular(*this, tol); }

bool OdGeMatrix2d::isScaledOrtho(const OdGeTol& tol) const
{
  // Only the axis columns are tested, so unequal lengths and mirrored axes pass.
  const OdGeVector2d x(entry[0][0], entry[1][0]), y(entry[0][1], entry[1][1]);
  return !x.isZeroLength(tol) && !y.isZeroLength(tol) && x.isPerpendicularTo(y, tol);
}

bool OdGeMatrix2d::isUniScaledOrtho(const OdGeTol& tol) const
{
  if (!isScaledOrtho(tol))
    return false;
  const double lx = std::hypot(entry[0][0], entry[1][0]), ly = std::hypot(entry[0][1], entry[1][1]);
  // The allowance grows with the scale but never drops below the plain tolerance: with 0.001,
  // lengths near 1000 may differ by about 1.
  return std::fabs(lx - ly) <= tol.equalVector() * std::max(1.0, lx);
}

double OdGeMatrix2d::scale() const
{
  // Lengths carry no sign, so a mirror has scale 1. With unequal axes the longer one counts.
  return std::max(std::hypot(entry[0][0], entry[1][0]), std::hypot(entry[0][1], entry[1][1]));
}

OdGeMatrix2d& OdGeMatrix2d::setCoordSystem(const OdGePoint2d& origin, const OdGeVector2d& xAxis,
                                           const OdGeVector2d& yAxis)
{
  setToIdentity();
  // The axes become columns unchecked and unnormalized, so (1, 0) maps to origin + xAxis.
  entry[0][0] = xAxis.x; entry[1][0] = xAxis.y;
  entry[0][1] = yAxis.x; entry[1][1] = yAxis.y;
  entry[0][2] = origin.x; entry[1][2] = origin.y;
  return *this;
}

void OdGeMatrix2d::getCoordSystem(OdGePoint2d& origin, OdGeVector2d& xAxis, OdGeVector2d& yAxis) const
{
  origin.set(entry[0][2], entry[1][2]);
  xAxis.set(entry[0][0], entry[1][0]);
  yAxis.set(entry[0][1], entry[1][1]);
}

OdGeMatrix2d& OdGeMatrix2d::setTranslation(const OdGeVector2d& v)
{
  entry[0][2] = v.x;
  entry[1][2] = v.y;
  return *this;
}

OdGeVector2d OdGeMatrix2d::translation() const { return OdGeVector2d(entry[0][2], entry[1][2]); }

OdGeMatrix2d& OdGeMatrix2d::setToTranslation(const OdGeVector2d& v)
{
  setToIdentity();
  return setTranslation(v);
}

OdGeMatrix2d& OdGeMatrix2d::setToRotation(double angle, const OdGePoint2d& center)
{
  const double c = std::cos(angle), s = std::sin(angle);
  setToIdentity();
  entry[0][0] = c; entry[0][1] = -s;
  entry[1][0] = s; entry[1][1] = c;
  // The translation is center - R * center, which keeps the center fixed: a quarter turn about (1,
  // 0) gets (1, -1) and sends (1, 0) to (0 + 1, 1 - 1).
  entry[0][2] = center.x - (c * center.x - s * center.y);
  entry[1][2] = center.y - (s * center.x + c * center.y);
  return *this;
}

OdGeMatrix2d& OdGeMatrix2d::setToScaling(double s, const OdGePoint2d& center)
{
  setToIdentity();
  entry[0][0] = entry[1][1] = s;
  // Scaling by 2 about x = 3 gives the translation -3, so 3 stays at 6 - 3.
  entry[0][2] = center.x * (1.0 - s);
  entry[1][2] = center.y * (1.0 - s);
  return *this;
}

// Negating both axes of the plane is a half turn, so orientation is kept.
OdGeMatrix2d& OdGeMatrix2d::setToMirroring(const OdGePoint2d& point) { return setToScaling(-1.0, point); }

OdGeMatrix2d& OdGeMatrix2d::setToMirroring(const OdGeLine2d& line)
{
  const OdGeVector2d d = line.direction().normal();
  if (d.isZeroLength())
    throw OdError(eInvalidInput, OdString(L"mirroring about a degenerate line"));
  setToIdentity();
  entry[0][0] = 2.0 * d.x * d.x - 1.0; entry[0][1] = 2.0 * d.x * d.y;
  entry[1][0] = 2.0 * d.x * d.y;       entry[1][1] = 2.0 * d.y * d.y - 1.0;
  const OdGeVector2d p = line.pointOnLine().asVector();
  // The linear part must be complete before this product. For the line y = 1, p = (0, 1) goes to
  // (0, -1), so the translation is (0, 2).
  return setTranslation(p - *this * p);
}

OdGeMatrix2d& OdGeMatrix2d::setToAlignCoordSys(const OdGePoint2d& fromOrigin, const OdGeVector2d& fromXAxis,
                                               const OdGeVector2d& fromYAxis, const OdGePoint2d& toOrigin,
                                               const OdGeVector2d& toXAxis, const OdGeVector2d& toYAxis)
{
  OdGeMatrix2d from, to;
  from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis);
  to.setCoordSystem(toOrigin, toXAxis, toYAxis);
  // Read from the right: the inverse turns a point into source coordinates, and the other factor
  // places them in the target. The source axes must be independent for the inverse to exist.
  return setToProduct(to, from.inverse());
}

OdGeMatrix2d OdGeMatrix2d::translation(const OdGeVector2d& v) { return OdGeMatrix2d().setToTranslation(v); }
OdGeMatrix2d OdGeMatrix2d::rotation(double angle, const OdGePoint2d& center) { return OdGeMatrix2d().setToRotation(angle, center); }
OdGeMatrix2d OdGeMatrix2d::scaling(double s, const OdGePoint2d& center) { return OdGeMatrix2d().setToScaling(s, center); }
OdGeMatrix2d OdGeMatrix2d::mirroring(const OdGePoint2d& point) { return OdGeMatrix2d().setToMirroring(point); }
OdGeMatrix2d OdGeMatrix2d::mirroring(const OdGeLine2d& line) { return OdGeMatrix2d().setToMirroring(line); }
