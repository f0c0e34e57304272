// OdGeMatrix3d: a 4 x 4 transformation of space. Points are column vectors
// (p' = M * p); the last column holds the translation, the last row is
// (0, 0, 0, 1) for every affine transform.
#pragma once

#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class OdGePlane;
class OdGeLine3d;
class OdGeScale3d;

class OdGeMatrix3d
{
public:
  double entry[4][4];

  // Identity. Constant-initialised, so static matrices of other files
  // never see an unset kIdentity.
  constexpr OdGeMatrix3d() : entry{ { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } {}

  static const OdGeMatrix3d kIdentity;

  double operator()(unsigned row, unsigned column) const { return entry[row][column]; }
  double& operator()(unsigned row, unsigned column) { return entry[row][column]; }
  const double* operator[](unsigned row) const { return entry[row]; }
  double* operator[](unsigned row) { return entry[row]; }

  OdGeMatrix3d& setToIdentity();

  // Products. postMultBy: this = this * m (m acts first); preMultBy:
  // this = m * this (m acts last).
  OdGeMatrix3d operator*(const OdGeMatrix3d& m) const;
  OdGeMatrix3d& operator*=(const OdGeMatrix3d& m) { return postMultBy(m); }
  OdGeMatrix3d& preMultBy(const OdGeMatrix3d& left);
  OdGeMatrix3d& postMultBy(const OdGeMatrix3d& right);
  OdGeMatrix3d& setToProduct(const OdGeMatrix3d& m1, const OdGeMatrix3d& m2);

  bool operator==(const OdGeMatrix3d& m) const { return isEqualTo(m); }
  bool operator!=(const OdGeMatrix3d& m) const { return !isEqualTo(m); }
  // Every entry within tol.equalVector().
  bool isEqualTo(const OdGeMatrix3d& m, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  double det() const;
  OdGeMatrix3d& transposeIt();
  OdGeMatrix3d transpose() const;

  // Inversion. The flag form answers false and leaves `result` untouched when
  // a pivot of the elimination is no larger than tol in magnitude. The other
  // forms throw OdError(eInvalidInput) on a singular matrix and leave the
  // matrix as it was.
  bool inverse(OdGeMatrix3d& result, double tol) const;
  OdGeMatrix3d inverse(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  OdGeMatrix3d& invert();
  bool isSingular(const OdGeTol& tol = OdGeGlobals::tolerance) const;

  // The 3 x 3 part maps the axes to perpendicular vectors of one length
  // (rotation, uniform scale, mirroring, and translation beside).
  bool isUniScaledOrtho(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // Perpendicular images of the axes, lengths free but not zero.
  bool isScaledOrtho(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isPerspective(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // The largest factor by which the matrix stretches a coordinate axis.
  double scale() const;
  // Largest absolute row sum of the 3 x 3 part.
  double norm() const;

  // Coordinate systems: the columns are the images of the axes, the last
  // column the origin.
  OdGeMatrix3d& setCoordSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                               const OdGeVector3d& yAxis, const OdGeVector3d& zAxis);
  void getCoordSystem(OdGePoint3d& origin, OdGeVector3d& xAxis,
                      OdGeVector3d& yAxis, OdGeVector3d& zAxis) const;
  OdGePoint3d getCsOrigin() const;
  OdGeVector3d getCsXAxis() const;
  OdGeVector3d getCsYAxis() const;
  OdGeVector3d getCsZAxis() const;

  OdGeMatrix3d& setTranslation(const OdGeVector3d& v);
  OdGeVector3d translation() const;

  OdGeMatrix3d& setToTranslation(const OdGeVector3d& v);
  // Right-handed rotation by angle about axis through center.
  OdGeMatrix3d& setToRotation(double angle, const OdGeVector3d& axis,
                              const OdGePoint3d& center = OdGePoint3d::kOrigin);
  OdGeMatrix3d& setToScaling(double scale, const OdGePoint3d& center = OdGePoint3d::kOrigin);
  OdGeMatrix3d& setToScaling(const OdGeScale3d& scale, const OdGePoint3d& center = OdGePoint3d::kOrigin);
  OdGeMatrix3d& setToMirroring(const OdGePlane& plane);
  OdGeMatrix3d& setToMirroring(const OdGePoint3d& point);
  OdGeMatrix3d& setToMirroring(const OdGeLine3d& line);
  // Plane coordinates to world: columns perpVector(n), n x perpVector(n), n
  // (n the unit normal), origin at the world origin or the plane's point.
  OdGeMatrix3d& setToPlaneToWorld(const OdGeVector3d& normal);
  OdGeMatrix3d& setToPlaneToWorld(const OdGePlane& plane);
  OdGeMatrix3d& setToWorldToPlane(const OdGeVector3d& normal);
  OdGeMatrix3d& setToWorldToPlane(const OdGePlane& plane);
  // Maps the "from" system onto the "to" system.
  OdGeMatrix3d& setToAlignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                   const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                   const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                   const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis);

  static OdGeMatrix3d translation(const OdGeVector3d& v);
  static OdGeMatrix3d rotation(double angle, const OdGeVector3d& axis,
                               const OdGePoint3d& center = OdGePoint3d::kOrigin);
  static OdGeMatrix3d scaling(double scale, const OdGePoint3d& center = OdGePoint3d::kOrigin);
  static OdGeMatrix3d scaling(const OdGeScale3d& scale, const OdGePoint3d& center = OdGePoint3d::kOrigin);
  static OdGeMatrix3d mirroring(const OdGePlane& plane);
  static OdGeMatrix3d mirroring(const OdGePoint3d& point);
  static OdGeMatrix3d mirroring(const OdGeLine3d& line);
  static OdGeMatrix3d planeToWorld(const OdGeVector3d& normal);
  static OdGeMatrix3d planeToWorld(const OdGePlane& plane);
  static OdGeMatrix3d worldToPlane(const OdGeVector3d& normal);
  static OdGeMatrix3d worldToPlane(const OdGePlane& plane);
  static OdGeMatrix3d alignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                    const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                    const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                    const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis);
};
