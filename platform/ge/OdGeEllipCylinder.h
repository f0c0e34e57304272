// OdGeEllipCylinder: a cylinder over an ellipse. With S = axis x majorAxis:
//   point(u, v) = origin + majorRadius * cos u * majorAxis
//                 + minorRadius * sin u * S + v * axis,
// u the ellipse angle from the major axis, v the height along the axis.
#pragma once

#include "OdGeRevolvedSurface.h"
#include "OdGeVector3d.h"

class OdGeEllipCylinder : public OdGeRevolvedSurface
{
public:
  // Radii 1 about the z axis, major axis x, unbounded, a full turn.
  OdGeEllipCylinder();
  // Radii that are not positive and finite, a zero axis or a major axis
  // parallel to the axis throw OdError(eInvalidInput); the major axis is made
  // perpendicular to the axis.
  OdGeEllipCylinder(double minorRadius, double majorRadius, const OdGePoint3d& origin,
                    const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
                    const OdGeInterval& height, double startAngle, double endAngle);

  OdGeEllipCylinder& set(double minorRadius, double majorRadius, const OdGePoint3d& origin,
                         const OdGeVector3d& axisOfSymmetry, const OdGeVector3d& majorAxis,
                         const OdGeInterval& height, double startAngle, double endAngle);

  OdGe::EntityId type() const override { return OdGe::kEllipCylinder; }
  OdGeEllipCylinder* copy() const override { return new OdGeEllipCylinder(*this); }
  // As OdGeCylinder::transformBy: similarities only.
  OdGeEllipCylinder& transformBy(const OdGeMatrix3d& m) override;

  double minorRadius() const { return m_minor; }
  double majorRadius() const { return m_major; }
  double radiusRatio() const { return m_minor / m_major; }
  const OdGePoint3d& origin() const { return m_origin; }
  const OdGeVector3d& majorAxis() const { return m_ref; }
  OdGeVector3d minorAxis() const { return m_axis.crossProduct(m_ref); }

  OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
  OdGeVector3d normal(const OdGePoint2d& param) const;
  // The nearest point of the whole unbounded, full-turn surface (a bounded
  // search over the ellipse angle), u in [start angle, start angle + 2 pi).
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const override;

private:
  double m_minor = 1.0;
  double m_major = 1.0;
};
