// OdGeQuaternion: a rotation as (w, x, y, z), scalar part first. A new
// quaternion is the identity (1, 0, 0, 0). Values are kept as given: nothing
// normalises them behind the caller's back.
#pragma once

#include "OdGe.h"

class OdGeMatrix3d;
class OdGeVector3d;

class OdGeQuaternion
{
public:
  double w = 1.0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  OdGeQuaternion() = default;
  OdGeQuaternion(double ww, double xx, double yy, double zz) : w(ww), x(xx), y(yy), z(zz) {}
  explicit OdGeQuaternion(const OdGeMatrix3d& m) { set(m); }

  OdGeQuaternion& set(double ww, double xx, double yy, double zz)
  {
    w = ww; x = xx; y = yy; z = zz;
    return *this;
  }
  // The quaternion of the rotation in the upper 3 x 3 part of m, by the
  // standard method: from the trace t when t >= 0 (w = sqrt(t + 1) / 2),
  // otherwise from the largest diagonal element. A matrix with NaN entries
  // gives the identity rather than NaN.
  OdGeQuaternion& set(const OdGeMatrix3d& m);

  // The rotation matrix R(q), row by row
  //   (w2+x2-y2-z2, 2(xy-wz),    2(wy+xz)),
  //   (2(xy+wz),    w2-x2+y2-z2, 2(yz-wx)),
  //   (2(xz-wy),    2(yz+wx),    w2-x2-y2+z2),
  // with no translation; exact for a unit quaternion.
  OdGeMatrix3d getMatrix() const;
  void getMatrix(OdGeMatrix3d& m) const;
  // R(q) applied to v.
  OdGeVector3d rotate(const OdGeVector3d& v) const;

  double norm() const;
  // A zero quaternion stays as it is.
  OdGeQuaternion& normalize();
  OdGeQuaternion conjugate() const { return OdGeQuaternion(w, -x, -y, -z); }
  // Hamilton product: (a * b) rotates by b first, then by a.
  OdGeQuaternion operator*(const OdGeQuaternion& q) const;

  bool operator==(const OdGeQuaternion& q) const { return isEqualTo(q); }
  bool operator!=(const OdGeQuaternion& q) const { return !isEqualTo(q); }
  // Component-wise within tol.equalVector(); q and -q are different values.
  bool isEqualTo(const OdGeQuaternion& q, const OdGeTol& tol = OdGeGlobals::tolerance) const;
};
