// OdGePoint2d: a position in the plane.
#pragma once

#include "OdGeVector2d.h"

// Holds a position in the plane as two doubles and keeps positions apart from directions through
// its operators: a point plus a vector gives a point, and the difference of two points gives a
// vector. The arithmetic works on the raw coordinates, while == and != go through isEqualTo and so
// through the global tolerance.
class OdGeMatrix2d;

class OdGePoint2d
{
public:
  double x = 0.0;
  double y = 0.0;

  constexpr OdGePoint2d() = default;
  constexpr OdGePoint2d(double xx, double yy) : x(xx), y(yy) {}

  static const OdGePoint2d kOrigin;

  OdGePoint2d& set(double xx, double yy) { x = xx; y = yy; return *this; }

  OdGePoint2d operator+(const OdGeVector2d& v) const { return OdGePoint2d(x + v.x, y + v.y); }
  OdGePoint2d operator-(const OdGeVector2d& v) const { return OdGePoint2d(x - v.x, y - v.y); }
  OdGeVector2d operator-(const OdGePoint2d& p) const { return OdGeVector2d(x - p.x, y - p.y); }
  OdGePoint2d& operator+=(const OdGeVector2d& v) { x += v.x; y += v.y; return *this; }
  OdGePoint2d& operator-=(const OdGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
  OdGePoint2d operator*(double s) const { return OdGePoint2d(x * s, y * s); }
  // There is no check of the divisor: s = 0 gives infinite or NaN coordinates.
  OdGePoint2d operator/(double s) const { return OdGePoint2d(x / s, y / s); }
  // Index 0 is x and whatever else is y, with no range check.
  double operator[](unsigned i) const { return i == 0 ? x : y; }
  double& operator[](unsigned i) { return i == 0 ? x : y; }

  // Equality within a tolerance is not transitive, so it does not suit hashing or sorted keys.
  bool operator==(const OdGePoint2d& p) const { return isEqualTo(p); }
  bool operator!=(const OdGePoint2d& p) const { return !isEqualTo(p); }
  bool isEqualTo(const OdGePoint2d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  double distanceTo(const OdGePoint2d& p) const;
  OdGeVector2d asVector() const { return OdGeVector2d(x, y); }

  OdGePoint2d& transformBy(const OdGeMatrix2d& m);
  OdGePoint2d& setToProduct(const OdGeMatrix2d& m, const OdGePoint2d& p);
  OdGePoint2d& rotateBy(double angle, const OdGePoint2d& center = kOrigin);
  OdGePoint2d& scaleBy(double factor, const OdGePoint2d& center = kOrigin);
};

inline OdGePoint2d operator*(double s, const OdGePoint2d& p) { return p * s; }
OdGePoint2d operator*(const OdGeMatrix2d& m, const OdGePoint2d& p);
