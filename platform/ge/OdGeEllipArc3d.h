// OdGeEllipArc3d: an elliptical arc in space,
// point(t) = center + majorRadius * cos t * majorAxis + minorRadius * sin t * minorAxis,
// for t from startAng to endAng; the axes are unit vectors, the normal is
// majorAxis x minorAxis.
#pragma once

#include "OdGeCurve3d.h"

class OdGeCircArc3d;
class OdGeLine3d;

class OdGeEllipArc3d : public OdGeCurve3d
{
public:
  OdGeEllipArc3d();   // unit circle in the XY plane
  OdGeEllipArc3d(const OdGeCircArc3d& arc);
  OdGeEllipArc3d(const OdGePoint3d& center, const OdGeVector3d& majorAxis, const OdGeVector3d& minorAxis,
                 double majorRadius, double minorRadius, double startAng = 0.0, double endAng = Od2PI);

  // Validates first; OdError(eInvalidInput) changes nothing: zero or
  // parallel axes, negative or non-finite radii or angles. Axes that are
  // not perpendicular are taken as conjugate semi-diameters and replaced by
  // the principal axes, the angles shifted so that the points stay the same.
  OdGeEllipArc3d& set(const OdGePoint3d& center, const OdGeVector3d& majorAxis, const OdGeVector3d& minorAxis,
                      double majorRadius, double minorRadius, double startAng = 0.0, double endAng = Od2PI);
  OdGeEllipArc3d& set(const OdGeCircArc3d& arc);
  OdGeEllipArc3d& setCenter(const OdGePoint3d& center) { m_center = center; return *this; }
  OdGeEllipArc3d& setMajorRadius(double r);
  OdGeEllipArc3d& setMinorRadius(double r);
  OdGeEllipArc3d& setAngles(double startAng, double endAng);

  OdGe::EntityId type() const override { return OdGe::kEllipArc3d; }
  OdGeEllipArc3d* copy() const override { return new OdGeEllipArc3d(*this); }
  // Any affine matrix: the image of an ellipse is an ellipse; its principal
  // axes are found again and the angles shifted to keep the same points.
  OdGeEllipArc3d& transformBy(const OdGeMatrix3d& m) override;
  OdGeEllipArc3d& reverseParam() override;

  const OdGePoint3d& center() const { return m_center; }
  const OdGeVector3d& majorAxis() const { return m_major; }
  const OdGeVector3d& minorAxis() const { return m_minor; }
  OdGeVector3d normal() const { return m_major.crossProduct(m_minor); }
  double majorRadius() const { return m_majorRadius; }
  double minorRadius() const { return m_minorRadius; }
  double startAng() const { return m_startAng; }
  double endAng() const { return m_endAng; }
  OdGePoint3d startPoint() const { return evalPoint(m_startAng); }
  OdGePoint3d endPoint() const { return evalPoint(m_endAng); }
  bool isCircular(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // Both radii within tol.equalPoint() of zero: a point (kPointEnt3d); one
  // of them: a line segment (kLineSeg3d); otherwise false.
  bool isDegenerate(OdGe::EntityId& degenerateType, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  void getInterval(OdGeInterval& interval) const override { interval.set(m_startAng, m_endAng); }
  using OdGeCurve3d::evalPoint;
  OdGePoint3d evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const override;
  bool isClosed(const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isPeriodic(double& period) const override;
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint3dArray& points, OdGeDoubleArray& params) const override;
  OdGeExtents3d getGeomExtents() const override;
  OdGeExtents3d getGeomExtents(double fromParam, double toParam) const override;
  bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeGlobals::tolerance) const override;

  // Where an unbounded line meets the arc, as OdGeCircArc3d::intersectWith
  // does; an ellipse with a zero radius meets nothing.
  bool intersectWith(const OdGeLine3d& line, int& numInt, OdGePoint3d& p1, OdGePoint3d& p2,
                     const OdGeTol& tol = OdGeGlobals::tolerance) const;

private:
  OdGePoint3d m_center;
  OdGeVector3d m_major = OdGeVector3d::kXAxis;
  OdGeVector3d m_minor = OdGeVector3d::kYAxis;
  double m_majorRadius = 1.0;
  double m_minorRadius = 1.0;
  double m_startAng = 0.0;
  double m_endAng = Od2PI;
};
