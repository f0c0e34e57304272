// OdGeLineSeg2d: a bounded straight segment in the plane, parameter 0 at
// the start point and 1 at the end point.
#pragma once

#include "OdGeCurve2d.h"

// Stores a planar segment as its two end points, adds no other state of its own, and presents it
// through the curve interface. Midpoint, direction and full length are worked out from the points
// at each call, so there is no cached value to refresh when a point changes. The parameter
// interval is the same for every segment, so parameters are fractions of it, not distances.
class OdGeLineSeg2d : public OdGeCurve2d
{
public:
  OdGeLineSeg2d();   // (0,0) to (1,0)
  OdGeLineSeg2d(const OdGePoint2d& start, const OdGePoint2d& end);

  OdGeLineSeg2d& set(const OdGePoint2d& start, const OdGePoint2d& end);

  OdGe::EntityId type() const override { return OdGe::kLineSeg2d; }
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kLinearEnt2d || OdGeCurve2d::isKindOf(kind);
  }
  // Allocated with new, so the caller has to delete the result.
  OdGeLineSeg2d* copy() const override { return new OdGeLineSeg2d(*this); }
  OdGeLineSeg2d& transformBy(const OdGeMatrix2d& m) override;
  OdGeLineSeg2d& reverseParam() override;

  const OdGePoint2d& startPoint() const { return m_start; }
  const OdGePoint2d& endPoint() const { return m_end; }
  OdGePoint2d midPoint() const { return m_start + (m_end - m_start) * 0.5; }
  // Not normalised: (0,0) to (3,4) gives (3,4), whose length 5 is the segment's own; coincident
  // end points give the zero vector.
  OdGeVector2d direction() const { return m_end - m_start; }
  using OdGeCurve2d::length;
  double length() const { return m_start.distanceTo(m_end); }

  void getInterval(OdGeInterval& interval) const override { interval.set(0.0, 1.0); }
  using OdGeCurve2d::evalPoint;
  OdGePoint2d evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const override;
  double paramOf(const OdGePoint2d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isOn(const OdGePoint2d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  double length(double fromParam, double toParam, double tol = 1.e-9) const override;
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint2dArray& points, OdGeDoubleArray& params) const override;
  OdGeExtents2d getGeomExtents() const override;

private:
  OdGePoint2d m_start;
  OdGePoint2d m_end;
};
