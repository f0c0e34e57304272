// OdGeScale3d: three scale factors, one per axis.
#pragma once

#include "OdGe.h"

class OdGeMatrix3d;

class OdGeScale3d
{
public:
  double sx = 1.0;
  double sy = 1.0;
  double sz = 1.0;

  OdGeScale3d() = default;
  explicit OdGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
  constexpr OdGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}

  static const OdGeScale3d kIdentity;

  OdGeScale3d& set(double x, double y, double z) { sx = x; sy = y; sz = z; return *this; }
  OdGeScale3d operator*(const OdGeScale3d& s) const { return OdGeScale3d(sx * s.sx, sy * s.sy, sz * s.sz); }
  OdGeScale3d operator*(double f) const { return OdGeScale3d(sx * f, sy * f, sz * f); }
  OdGeScale3d& operator*=(const OdGeScale3d& s) { sx *= s.sx; sy *= s.sy; sz *= s.sz; return *this; }
  double operator[](unsigned i) const { return i == 0 ? sx : (i == 1 ? sy : sz); }
  double& operator[](unsigned i) { return i == 0 ? sx : (i == 1 ? sy : sz); }

  bool operator==(const OdGeScale3d& s) const { return isEqualTo(s); }
  bool operator!=(const OdGeScale3d& s) const { return !isEqualTo(s); }
  bool isEqualTo(const OdGeScale3d& s, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // All three factors equal within tol.
  bool isProportional(const OdGeTol& tol = OdGeGlobals::tolerance) const;

  // The scaling matrix about the origin.
  void getMatrix(OdGeMatrix3d& m) const;
  // The lengths of the matrix's axis images (its column lengths), signed by
  // the determinant on the z factor so that mirroring survives.
  OdGeScale3d& extractScale(const OdGeMatrix3d& m);
};
