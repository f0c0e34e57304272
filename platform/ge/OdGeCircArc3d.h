// OdGeCircArc3d: a circular arc in space. The parameter is the angle from
// the reference vector, turning right-handed about the normal:
// point(t) = center + radius * (cos t * refVec + sin t * (normal x refVec)),
// for t from startAng to endAng (endAng >= startAng, sweep at most 2pi).
#pragma once

#include "OdGeCurve3d.h"

class OdGeLine3d;

class OdGeCircArc3d : public OdGeCurve3d
{
public:
  OdGeCircArc3d();   // unit circle in the XY plane
  // Full circle; the reference vector is the normal's arbitrary-axis perpendicular.
  OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, double radius);
  OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                double radius, double startAng = 0.0, double endAng = Od2PI);
  // The arc from startPoint through secondPoint to endPoint.
  OdGeCircArc3d(const OdGePoint3d& startPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& endPoint);

  // Setters validate first and change nothing when they throw
  // OdError(eInvalidInput): zero normal, reference vector parallel to the
  // normal, negative or non-finite radius or angles, collinear points.
  OdGeCircArc3d& set(const OdGePoint3d& center, const OdGeVector3d& normal, double radius);
  OdGeCircArc3d& set(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                     double radius, double startAng, double endAng);
  OdGeCircArc3d& set(const OdGePoint3d& startPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& endPoint);
  OdGeCircArc3d& setCenter(const OdGePoint3d& center) { m_center = center; return *this; }
  OdGeCircArc3d& setRadius(double radius);
  // An end angle below the start angle is moved up by whole turns; a sweep
  // above 2pi is cut to 2pi.
  OdGeCircArc3d& setAngles(double startAng, double endAng);
  OdGeCircArc3d& setAxes(const OdGeVector3d& normal, const OdGeVector3d& refVec);

  OdGe::EntityId type() const override { return OdGe::kCircArc3d; }
  OdGeCircArc3d* copy() const override { return new OdGeCircArc3d(*this); }
  // Exact for rotations, translations, uniform scaling and mirroring; under
  // non-uniform scaling the radius follows the reference vector.
  OdGeCircArc3d& transformBy(const OdGeMatrix3d& m) override;
  OdGeCircArc3d& reverseParam() override;

  const OdGePoint3d& center() const { return m_center; }
  const OdGeVector3d& normal() const { return m_normal; }
  const OdGeVector3d& refVec() const { return m_refVec; }
  double radius() const { return m_radius; }
  double startAng() const { return m_startAng; }
  double endAng() const { return m_endAng; }
  OdGePoint3d startPoint() const { return evalPoint(m_startAng); }
  OdGePoint3d endPoint() const { return evalPoint(m_endAng); }
  OdGeVector3d tangent(double param) const;
  // A radius within tol.equalPoint() of zero makes the arc a point
  // (degenerateType kPointEnt3d); otherwise false.
  bool isDegenerate(OdGe::EntityId& degenerateType, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  OdGePlane getPlane() const;

  void getInterval(OdGeInterval& interval) const override { interval.set(m_startAng, m_endAng); }
  using OdGeCurve3d::evalPoint;
  OdGePoint3d evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const override;
  bool isClosed(const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isPeriodic(double& period) const override;
  double paramOf(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  using OdGeCurve3d::length;
  double length(double fromParam, double toParam, double tol = 1.e-9) const override;
  double paramAtLength(double datumParam, double length, bool posParamDir = true,
                       double tol = 1.e-9) const override;
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint3dArray& points, OdGeDoubleArray& params) const override;
  // Tight: the end points and the points where the arc turns on an axis.
  OdGeExtents3d getGeomExtents() const override;
  OdGeExtents3d getGeomExtents(double fromParam, double toParam) const override;
  bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeGlobals::tolerance) const override;

  // Where an unbounded line meets the arc: numInt (0, 1 or 2) points, a
  // point off the arc's sweep not counted. A line in the arc's plane meets
  // the circle where the two cross (a tangent line once); a line through
  // the plane at most where it pierces it. True when numInt > 0.
  bool intersectWith(const OdGeLine3d& line, int& numInt, OdGePoint3d& p1, OdGePoint3d& p2,
                     const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // Where two arcs of one plane meet, points off either sweep not counted.
  // Arcs of different planes, and arcs of one circle (which meet nowhere or
  // everywhere), give false with numInt 0.
  bool intersectWith(const OdGeCircArc3d& arc, int& numInt, OdGePoint3d& p1, OdGePoint3d& p2,
                     const OdGeTol& tol = OdGeGlobals::tolerance) const;

private:
  OdGePoint3d m_center;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdGeVector3d m_refVec = OdGeVector3d::kXAxis;
  double m_radius = 1.0;
  double m_startAng = 0.0;
  double m_endAng = Od2PI;
};
