// OdGeCylinder: a circular cylinder of a radius about an axis through an
// origin. With S = axis x refAxis:
//   point(u, v) = origin + radius * (cos u * refAxis + sin u * S) + v * axis,
// u the angle about the axis from the reference axis, v the height along the
// axis. The height range may be unbounded; the angle range is at most a full
// turn. Axis and reference axis are kept as perpendicular unit vectors.
#pragma once

#include "OdGeRevolvedSurface.h"
#include "OdGeVector3d.h"

class OdGeCylinder : public OdGeRevolvedSurface
{
public:
  // Radius 1 about the z axis, unbounded in height, a full turn.
  OdGeCylinder();
  // Reference axis by the arbitrary axis rule (OdGeVector3d::perpVector).
  OdGeCylinder(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry);
  // A radius that is not positive and finite, a zero axis or a reference axis
  // parallel to the axis throws OdError(eInvalidInput). The reference axis is
  // made perpendicular to the axis; a sweep above a full turn is cut to one.
  OdGeCylinder(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry,
               const OdGeVector3d& refAxis, const OdGeInterval& height, double startAngle, double endAngle);

  OdGeCylinder& set(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry);
  OdGeCylinder& set(double radius, const OdGePoint3d& origin, const OdGeVector3d& axisOfSymmetry,
                    const OdGeVector3d& refAxis, const OdGeInterval& height, double startAngle, double endAngle);

  OdGe::EntityId type() const override { return OdGe::kCylinder; }
  OdGeCylinder* copy() const override { return new OdGeCylinder(*this); }
  // A matrix that is not a rotation, translation, mirror or uniform scaling
  // (it would make the cylinder elliptical) throws OdError(eInvalidInput).
  OdGeCylinder& transformBy(const OdGeMatrix3d& m) override;

  double radius() const { return m_radius; }
  const OdGePoint3d& origin() const { return m_origin; }
  const OdGeVector3d& refAxis() const { return m_ref; }

  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  // The outward unit normal at the parameter.
  OdGeVector3d normal(const OdGePoint2d& param) const;
  // u in [start angle, start angle + 2 pi), v unclamped: the nearest point of
  // the whole unbounded, full-turn cylinder.
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const override;

private:
  double m_radius = 1.0;
};
