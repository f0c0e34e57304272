// OdGeRevolvedSurface: what the circular cylinder, the cone and the
// elliptical cylinder share. A frame of an origin, a unit axis and a unit
// reference axis perpendicular to it; u an angle about the axis from the
// reference axis within an angle range of at most a full turn; v the height
// along the axis within a height range that may be unbounded.
#pragma once

#include "OdGeSurface.h"
#include "OdGeVector3d.h"

class OdGeRevolvedSurface : public OdGeSurface
{
public:
  const OdGeVector3d& axisOfSymmetry() const { return m_axis; }
  void getHeight(OdGeInterval& height) const { height = m_height; }
  void getAngles(double& startAngle, double& endAngle) const
  {
    startAngle = m_start;
    endAngle = m_end;
  }
  // u the angle range, v the height range.
  void getEnvelope(OdGeInterval& intervalU, OdGeInterval& intervalV) const override;

protected:
  // About the z axis from the x axis, unbounded in height, a full turn.
  OdGeRevolvedSurface() { m_height.set(); }

  // A zero axis, a reference axis parallel to it, a height range that is
  // not finite where bounded or a bad angle range throws
  // OdError(eInvalidInput) and leaves the frame as it was; otherwise the
  // reference axis is made perpendicular to the axis and a sweep above a
  // full turn is cut to one.
  void setFrame(const OdGePoint3d& origin, const OdGeVector3d& axis, const OdGeVector3d& ref,
                const OdGeInterval& height, double startAngle, double endAngle);
  // Follows a rotation, translation, mirror or uniform scaling (anything
  // else throws OdError(eInvalidInput)); a mirror that turns the frame over
  // negates the height range. Returns the scale the radii take.
  double transformFrame(const OdGeMatrix3d& m);

  OdGePoint3d m_origin;
  OdGeVector3d m_axis = OdGeVector3d::kZAxis;
  OdGeVector3d m_ref = OdGeVector3d::kXAxis;
  OdGeInterval m_height;
  double m_start = 0.0;
  double m_end = Od2PI;
};
