// OdGeCircArc2d: a circular arc in the plane. The parameter is the angle
// from the reference vector, counter-clockwise unless the arc is clockwise:
// point(t) = center + radius * (cos t * refVec + sin t * perp), perp being
// refVec turned a quarter counter-clockwise (clockwise for a clockwise arc).
#pragma once

#include "OdGeCurve2d.h"

class OdGeCircArc2d : public OdGeCurve2d
{
public:
  OdGeCircArc2d();   // unit circle
  OdGeCircArc2d(const OdGePoint2d& center, double radius);
  OdGeCircArc2d(const OdGePoint2d& center, double radius, double startAng, double endAng,
                const OdGeVector2d& refVec = OdGeVector2d::kXAxis, bool isClockWise = false);
  OdGeCircArc2d(const OdGePoint2d& startPoint, const OdGePoint2d& secondPoint, const OdGePoint2d& endPoint);

  // Validate first; OdError(eInvalidInput) changes nothing.
  OdGeCircArc2d& set(const OdGePoint2d& center, double radius);
  OdGeCircArc2d& set(const OdGePoint2d& center, double radius, double startAng, double endAng,
                     const OdGeVector2d& refVec = OdGeVector2d::kXAxis, bool isClockWise = false);
  OdGeCircArc2d& set(const OdGePoint2d& startPoint, const OdGePoint2d& secondPoint, const OdGePoint2d& endPoint);
  OdGeCircArc2d& setCenter(const OdGePoint2d& center) { m_center = center; return *this; }
  OdGeCircArc2d& setRadius(double radius);
  OdGeCircArc2d& setAngles(double startAng, double endAng);

  OdGe::EntityId type() const override { return OdGe::kCircArc2d; }
  OdGeCircArc2d* copy() const override { return new OdGeCircArc2d(*this); }
  OdGeCircArc2d& transformBy(const OdGeMatrix2d& m) override;
  OdGeCircArc2d& reverseParam() override;

  const OdGePoint2d& center() const { return m_center; }
  double radius() const { return m_radius; }
  double startAng() const { return m_startAng; }
  double endAng() const { return m_endAng; }
  const OdGeVector2d& refVec() const { return m_refVec; }
  bool isClockWise() const { return m_clockWise; }
  OdGePoint2d startPoint() const { return evalPoint(m_startAng); }
  OdGePoint2d endPoint() const { return evalPoint(m_endAng); }
  OdGeVector2d tangent(double param) const;

  void getInterval(OdGeInterval& interval) const override { interval.set(m_startAng, m_endAng); }
  using OdGeCurve2d::evalPoint;
  OdGePoint2d evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const override;
  bool isClosed(const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isPeriodic(double& period) const override;
  double paramOf(const OdGePoint2d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  using OdGeCurve2d::length;
  double length(double fromParam, double toParam, double tol = 1.e-9) const override;
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint2dArray& points, OdGeDoubleArray& params) const override;
  // Tight: the end points and the quadrant points the arc passes.
  OdGeExtents2d getGeomExtents() const override;
  OdGeExtents2d getGeomExtents(double fromParam, double toParam) const override;

private:
  OdGeVector2d perpVec() const;

  OdGePoint2d m_center;
  double m_radius = 1.0;
  double m_startAng = 0.0;
  double m_endAng = Od2PI;
  OdGeVector2d m_refVec = OdGeVector2d::kXAxis;
  bool m_clockWise = false;
};
