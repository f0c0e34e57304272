// OdGeEllipArc2d: an elliptical arc in the plane,
// point(t) = center + majorRadius * cos t * majorAxis + minorRadius * sin t * minorAxis.
#pragma once

#include "OdGeCurve2d.h"

// Holds an elliptical arc as a center, two axis directions, two radii and two angles, and
// evaluates, samples and bounds it through the curve interface. The two angles are also the
// parameter interval, so changing them changes what interval() reports. A circle is the case of
// equal radii.
class OdGeCircArc2d;

class OdGeEllipArc2d : public OdGeCurve2d
{
public:
  OdGeEllipArc2d();   // unit circle
  // Not explicit, so a circular arc converts implicitly wherever an elliptical arc is taken by
  // value or const reference.
  OdGeEllipArc2d(const OdGeCircArc2d& arc);
  OdGeEllipArc2d(const OdGePoint2d& center, const OdGeVector2d& majorAxis, const OdGeVector2d& minorAxis,
                 double majorRadius, double minorRadius, double startAng = 0.0, double endAng = Od2PI);

  // As OdGeEllipArc3d::set: conjugate axes become principal axes.
  OdGeEllipArc2d& set(const OdGePoint2d& center, const OdGeVector2d& majorAxis, const OdGeVector2d& minorAxis,
                      double majorRadius, double minorRadius, double startAng = 0.0, double endAng = Od2PI);
  OdGeEllipArc2d& setAngles(double startAng, double endAng);

  OdGe::EntityId type() const override { return OdGe::kEllipArc2d; }
  OdGeEllipArc2d* copy() const override { return new OdGeEllipArc2d(*this); }
  OdGeEllipArc2d& transformBy(const OdGeMatrix2d& m) override;
  OdGeEllipArc2d& reverseParam() override;

  const OdGePoint2d& center() const { return m_center; }
  const OdGeVector2d& majorAxis() const { return m_major; }
  const OdGeVector2d& minorAxis() const { return m_minor; }
  double majorRadius() const { return m_majorRadius; }
  double minorRadius() const { return m_minorRadius; }
  // The angles are values of the parameter t, not directions seen from the center. With radii 2
  // and 1, t = pi/4 gives the offset (1.414, 0.707) along the axes, which lies at about 26.6
  // degrees from the major axis.
  double startAng() const { return m_startAng; }
  double endAng() const { return m_endAng; }
  // Counter-clockwise when the minor axis lies a quarter turn left of the major.
  bool isClockWise() const { return m_major.crossProduct(m_minor) < 0.0; }
  bool isDegenerate(OdGe::EntityId& degenerateType, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  // set() keeps the tolerance of the caller's interval and sorts the bounds, so the lower bound
  // equals startAng() only while startAng() is not above endAng().
  void getInterval(OdGeInterval& interval) const override { interval.set(m_startAng, m_endAng); }
  using OdGeCurve2d::evalPoint;
  OdGePoint2d evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const override;
  bool isClosed(const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isPeriodic(double& period) const override;
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint2dArray& points, OdGeDoubleArray& params) const override;
  OdGeExtents2d getGeomExtents() const override;
  // Both overloads are overridden together, since overriding one alone would hide the other in
  // this class.
  OdGeExtents2d getGeomExtents(double fromParam, double toParam) const override;

private:
  OdGePoint2d m_center;
  OdGeVector2d m_major = OdGeVector2d::kXAxis;
  OdGeVector2d m_minor = OdGeVector2d::kYAxis;
  double m_majorRadius = 1.0;
  double m_minorRadius = 1.0;
  double m_startAng = 0.0;
  double m_endAng = Od2PI;
};
