// OdGeVector2d: a direction and length in the plane.
#pragma once

#include "OdGe.h"

class OdGeMatrix2d;

class OdGeVector2d
{
public:
  double x = 0.0;
  double y = 0.0;

  constexpr OdGeVector2d() = default;
  constexpr OdGeVector2d(double xx, double yy) : x(xx), y(yy) {}

  static const OdGeVector2d kIdentity;   // (0, 0)
  static const OdGeVector2d kXAxis;
  static const OdGeVector2d kYAxis;

  OdGeVector2d& set(double xx, double yy) { x = xx; y = yy; return *this; }

  OdGeVector2d operator+(const OdGeVector2d& v) const { return OdGeVector2d(x + v.x, y + v.y); }
  OdGeVector2d operator-(const OdGeVector2d& v) const { return OdGeVector2d(x - v.x, y - v.y); }
  OdGeVector2d operator-() const { return OdGeVector2d(-x, -y); }
  OdGeVector2d operator*(double s) const { return OdGeVector2d(x * s, y * s); }
  OdGeVector2d operator/(double s) const { return OdGeVector2d(x / s, y / s); }
  OdGeVector2d& operator+=(const OdGeVector2d& v) { x += v.x; y += v.y; return *this; }
  OdGeVector2d& operator-=(const OdGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
  OdGeVector2d& operator*=(double s) { x *= s; y *= s; return *this; }
  OdGeVector2d& operator/=(double s) { x /= s; y /= s; return *this; }
  double operator[](unsigned i) const { return i == 0 ? x : y; }
  double& operator[](unsigned i) { return i == 0 ? x : y; }

  // Equality within the global tolerance, as every comparison of the library.
  bool operator==(const OdGeVector2d& v) const { return isEqualTo(v); }
  bool operator!=(const OdGeVector2d& v) const { return !isEqualTo(v); }
  bool isEqualTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  double length() const;
  double lengthSqrd() const { return x * x + y * y; }
  double dotProduct(const OdGeVector2d& v) const { return x * v.x + y * v.y; }
  // z component of the 3D cross product: positive when v lies counter-clockwise.
  double crossProduct(const OdGeVector2d& v) const { return x * v.y - y * v.x; }

  // A vector no longer than tol.equalVector() is left unchanged.
  OdGeVector2d& normalize(const OdGeTol& tol = OdGeGlobals::tolerance);
  OdGeVector2d& normalize(const OdGeTol& tol, OdGe::ErrorCondition& flag);
  OdGeVector2d normal(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isZeroLength(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isUnitLength(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isParallelTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isCodirectionalTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isPerpendicularTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  // Counter-clockwise angle of the vector from the x axis, in [0, 2pi).
  double angle() const;
  // Counter-clockwise angle from this vector to v, in [0, 2pi).
  double angleTo(const OdGeVector2d& v) const;
  OdGeVector2d& rotateBy(double angle);
  OdGeVector2d& negate() { x = -x; y = -y; return *this; }
  OdGeVector2d perpVector() const { return OdGeVector2d(-y, x); }

  // Linear part of the matrix only: vectors do not translate.
  OdGeVector2d& transformBy(const OdGeMatrix2d& m);
  OdGeVector2d& setToProduct(const OdGeMatrix2d& m, const OdGeVector2d& v);
};

inline OdGeVector2d operator*(double s, const OdGeVector2d& v) { return v * s; }
OdGeVector2d operator*(const OdGeMatrix2d& m, const OdGeVector2d& v);
