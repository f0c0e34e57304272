#pragma once
// The circle through three points, as circle detection fits it to the
// tessellation of a curve. radius() is -1 when the points admit no circle
// (collinear, or coincident).

#include "OdGePoint2d.h"

class Circle
{
public:
  Circle() = default;
  Circle(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c);
  virtual ~Circle() = default;

  double radius() const { return m_radius; }
  const OdGePoint2d& center() const { return m_center; }
  // Directions from the first and from the last point towards the centre.
  double startAngle() const { return m_startAngle; }
  double endAngle() const { return m_endAngle; }

private:
  static bool acceptedOrder(const OdGePoint2d& p1, const OdGePoint2d& p2, const OdGePoint2d& p3);
  void fit(const OdGePoint2d& p1, const OdGePoint2d& p2, const OdGePoint2d& p3);

  double m_radius = -1.0;
  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
  OdGePoint2d m_center = OdGePoint2d(0, 0);
};
