// OdGeLineSeg3d: a bounded straight segment, parameter 0 at the start point
// and 1 at the end point.
#pragma once

#include "OdGeCurve3d.h"

// Represents a segment in space by its two end points and answers curve queries in terms of them.
// The inline methods derive their results directly from the points, while the overrides let code
// that holds only the base curve use the segment. Editing an end point therefore changes the
// results of later queries at once.
class OdGeLineSeg3d : public OdGeCurve3d
{
public:
  OdGeLineSeg3d();   // (0,0,0) to (1,0,0)
  OdGeLineSeg3d(const OdGePoint3d& start, const OdGePoint3d& end);

  OdGeLineSeg3d& set(const OdGePoint3d& start, const OdGePoint3d& end);

  OdGe::EntityId type() const override { return OdGe::kLineSeg3d; }
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kLinearEnt3d || OdGeCurve3d::isKindOf(kind);
  }
  OdGeLineSeg3d* copy() const override { return new OdGeLineSeg3d(*this); }
  OdGeLineSeg3d& transformBy(const OdGeMatrix3d& m) override;
  OdGeLineSeg3d& reverseParam() override;

  // Refers to the stored point: copy it before changing the segment if the old value is still
  // needed, and do not keep the reference longer than the segment.
  const OdGePoint3d& startPoint() const { return m_start; }
  const OdGePoint3d& endPoint() const { return m_end; }
  OdGePoint3d midPoint() const { return m_start + (m_end - m_start) * 0.5; }
  OdGeVector3d direction() const { return m_end - m_start; }
  using OdGeCurve3d::length;
  double length() const { return m_start.distanceTo(m_end); }

  // Independent of the length: the midpoint of (0,0,0) to (10,0,0) is 5 units along but at
  // parameter 0.5.
  void getInterval(OdGeInterval& interval) const override { interval.set(0.0, 1.0); }
  using OdGeCurve3d::evalPoint;
  OdGePoint3d evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const override;
  double paramOf(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isOn(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  double length(double fromParam, double toParam, double tol = 1.e-9) const override;
  double paramAtLength(double datumParam, double length, bool posParamDir = true,
                       double tol = 1.e-9) const override;
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint3dArray& points, OdGeDoubleArray& params) const override;
  OdGeExtents3d getGeomExtents() const override;

private:
  OdGePoint3d m_start;
  OdGePoint3d m_end;
};
