// OdGePoint3d: a position in space.
#pragma once

#include "OdGeVector3d.h"

// Holds a position in space as three doubles; adding a vector moves it, and subtracting another
// point gives the vector between them. Moves and scalings come in two forms, operators that return
// a new point and members that change this one and return it for chaining. Comparison with == uses
// the global tolerance rather than exact equality.
class OdGeMatrix3d;
class OdGePoint2d;
class OdGePlane;

class OdGePoint3d
{
public:
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr OdGePoint3d() = default;
  constexpr OdGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  static const OdGePoint3d kOrigin;

  OdGePoint3d& set(double xx, double yy, double zz) { x = xx; y = yy; z = zz; return *this; }

  OdGePoint3d operator+(const OdGeVector3d& v) const { return OdGePoint3d(x + v.x, y + v.y, z + v.z); }
  OdGePoint3d operator-(const OdGeVector3d& v) const { return OdGePoint3d(x - v.x, y - v.y, z - v.z); }
  OdGeVector3d operator-(const OdGePoint3d& p) const { return OdGeVector3d(x - p.x, y - p.y, z - p.z); }
  OdGePoint3d& operator+=(const OdGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
  OdGePoint3d& operator-=(const OdGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  OdGePoint3d operator*(double s) const { return OdGePoint3d(x * s, y * s, z * s); }
  // The divisor is not checked; dividing by zero gives infinite or NaN coordinates.
  OdGePoint3d operator/(double s) const { return OdGePoint3d(x / s, y / s, z / s); }
  // Index 0 is x, 1 is y and whatever else is z, so an index that is too large reads z instead of
  // failing.
  double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }

  // Two points that are each equal to a third may still differ from one another, because the test
  // allows a tolerance.
  bool operator==(const OdGePoint3d& p) const { return isEqualTo(p); }
  bool operator!=(const OdGePoint3d& p) const { return !isEqualTo(p); }
  bool isEqualTo(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  double distanceTo(const OdGePoint3d& p) const;
  OdGeVector3d asVector() const { return OdGeVector3d(x, y, z); }
  OdGePoint2d convert2d() const;

  OdGePoint3d& transformBy(const OdGeMatrix3d& m);
  OdGePoint3d& setToProduct(const OdGeMatrix3d& m, const OdGePoint3d& p);
  OdGePoint3d& rotateBy(double angle, const OdGeVector3d& axis, const OdGePoint3d& center = kOrigin);
  OdGePoint3d& scaleBy(double factor, const OdGePoint3d& center = kOrigin);
  // The foot of the perpendicular from this point onto the plane.
  OdGePoint3d orthoProject(const OdGePlane& plane) const;
};

inline OdGePoint3d operator*(double s, const OdGePoint3d& p) { return p * s; }
OdGePoint3d operator*(const OdGeMatrix3d& m, const OdGePoint3d& p);
