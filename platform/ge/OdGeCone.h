// OdGeCone: a right circular cone given by its half angle F (as cosine and
// sine), a base circle of a radius about the axis through the base origin,
// and the axis, along which the radius grows. With S = axis x refAxis:
//   point(u, v) = baseOrigin + v * axis + (baseRadius + v * tan F)
//                 * (cos u * refAxis + sin u * S),
// u the angle about the axis, v the height along it from the base. The apex
// lies at v = -baseRadius / tan F; below it the formula runs on over the
// other half of the double cone.
#pragma once

#include "OdGeRevolvedSurface.h"
#include "OdGeVector3d.h"

class OdGeCone : public OdGeRevolvedSurface
{
public:
  // Half angle 45 degrees, base radius 1 at the origin, axis z.
  OdGeCone();
  // The half angle must lie strictly between 0 and pi/2 (cosine and sine
  // both positive after scaling to unit length), the base radius must be
  // finite and not negative, the axis not zero, the reference axis not
  // parallel to it; otherwise OdError(eInvalidInput).
  OdGeCone(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin, double baseRadius,
           const OdGeVector3d& axisOfSymmetry);
  OdGeCone(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin, double baseRadius,
           const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis, const OdGeInterval& height,
           double startAngle, double endAngle);

  OdGeCone& set(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin, double baseRadius,
                const OdGeVector3d& axisOfSymmetry);
  OdGeCone& set(double cosineAngle, double sineAngle, const OdGePoint3d& baseOrigin, double baseRadius,
                const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& refAxis, const OdGeInterval& height,
                double startAngle, double endAngle);

  OdGe::EntityId type() const override { return OdGe::kCone; }
  OdGeCone* copy() const override { return new OdGeCone(*this); }
  // As OdGeCylinder::transformBy: similarities only.
  OdGeCone& transformBy(const OdGeMatrix3d& m) override;

  double halfAngle() const;
  void getHalfAngle(double& cosineAngle, double& sineAngle) const
  {
    cosineAngle = m_cos;
    sineAngle = m_sin;
  }
  const OdGePoint3d& baseCenter() const { return m_origin; }
  double baseRadius() const { return m_radius; }
  const OdGeVector3d& refAxis() const { return m_ref; }
  OdGePoint3d apex() const;

  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  // The unit normal pointing away from the axis on the apex's growing side;
  // zero at the apex.
  OdGeVector3d normal(const OdGePoint2d& param) const;
  // The parameter of the nearest point of the whole double cone, u in
  // [start angle, start angle + 2 pi).
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const override;

private:
  double m_cos = 0.70710678118654757;
  double m_sin = 0.70710678118654757;
  double m_radius = 1.0;
};
