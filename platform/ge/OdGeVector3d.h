// OdGeVector3d: a direction and length in space.
#pragma once

#include "OdGe.h"

class OdGeMatrix3d;
class OdGeVector2d;

class OdGeVector3d
{
public:
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr OdGeVector3d() = default;
  constexpr OdGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  static const OdGeVector3d kIdentity;   // (0, 0, 0)
  static const OdGeVector3d kXAxis;
  static const OdGeVector3d kYAxis;
  static const OdGeVector3d kZAxis;

  OdGeVector3d& set(double xx, double yy, double zz) { x = xx; y = yy; z = zz; return *this; }

  OdGeVector3d operator+(const OdGeVector3d& v) const { return OdGeVector3d(x + v.x, y + v.y, z + v.z); }
  OdGeVector3d operator-(const OdGeVector3d& v) const { return OdGeVector3d(x - v.x, y - v.y, z - v.z); }
  OdGeVector3d operator-() const { return OdGeVector3d(-x, -y, -z); }
  OdGeVector3d operator*(double s) const { return OdGeVector3d(x * s, y * s, z * s); }
  OdGeVector3d operator/(double s) const { return OdGeVector3d(x / s, y / s, z / s); }
  OdGeVector3d& operator+=(const OdGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
  OdGeVector3d& operator-=(const OdGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  OdGeVector3d& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
  OdGeVector3d& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
  double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }

  bool operator==(const OdGeVector3d& v) const { return isEqualTo(v); }
  bool operator!=(const OdGeVector3d& v) const { return !isEqualTo(v); }
  bool isEqualTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  double length() const;
  double lengthSqrd() const { return x * x + y * y + z * z; }
  double dotProduct(const OdGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  OdGeVector3d crossProduct(const OdGeVector3d& v) const
  {
    return OdGeVector3d(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
  }

  // A vector no longer than tol.equalVector() is left unchanged (flag k0This).
  OdGeVector3d& normalize(const OdGeTol& tol = OdGeGlobals::tolerance);
  OdGeVector3d& normalize(const OdGeTol& tol, OdGe::ErrorCondition& flag);
  OdGeVector3d normal(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  OdGeVector3d& setLength(double len);
  bool isZeroLength(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isUnitLength(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isParallelTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isCodirectionalTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isPerpendicularTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  // Unsigned angle between the two vectors, in [0, pi].
  double angleTo(const OdGeVector3d& v) const;
  // Angle from this vector to v turning about refVector, in [0, 2pi): the
  // unsigned angle, or 2pi minus it when (this x v) points against refVector.
  double angleTo(const OdGeVector3d& v, const OdGeVector3d& refVector) const;

  // A unit vector perpendicular to this one by the arbitrary axis rule of
  // drawing files: with n this vector normalised, (n.z, 0, -n.x) when both
  // |n.x| and |n.y| are below 1/64, else (-n.y, n.x, 0), normalised. That is
  // world Y x n near the z axis and world Z x n elsewhere, so the same normal
  // always gives the same plane axes.
  OdGeVector3d perpVector() const;

  // Right-handed rotation about axis (any length but zero).
  OdGeVector3d& rotateBy(double angle, const OdGeVector3d& axis);
  OdGeVector3d& negate() { x = -x; y = -y; z = -z; return *this; }
  // The component of this vector that lies in the plane of the given normal.
  OdGeVector3d orthoProject(const OdGeVector3d& planeNormal) const;
  OdGeVector2d convert2d() const;

  // Linear part of the matrix only: vectors do not translate.
  OdGeVector3d& transformBy(const OdGeMatrix3d& m);
  OdGeVector3d& setToProduct(const OdGeMatrix3d& m, const OdGeVector3d& v);
};

inline OdGeVector3d operator*(double s, const OdGeVector3d& v) { return v * s; }
OdGeVector3d operator*(const OdGeMatrix3d& m, const OdGeVector3d& v);
