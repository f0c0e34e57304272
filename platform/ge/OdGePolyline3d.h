// OdGePolyline3d: straight pieces through a list of points in space. The
// parameter of point i is i; between points it runs linearly.
#pragma once

#include "OdGeCurve3d.h"

// Stores a list of points and derives the whole curve from it: there is no separate parameter
// table, since a point's index is its parameter. Changing the points therefore changes the
// interval too.
class OdGePolyline3d : public OdGeCurve3d
{
public:
  OdGePolyline3d() = default;
  explicit OdGePolyline3d(const OdGePoint3dArray& points) : m_points(points) {}

  OdGePolyline3d& set(const OdGePoint3dArray& points) { m_points = points; return *this; }

  OdGe::EntityId type() const override { return OdGe::kPolyline3d; }
  // Also true for the spline family, so a caller that has tested for kSplineEnt3d cannot take the
  // object for a NURBS curve without looking at type().
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kSplineEnt3d || OdGeCurve3d::isKindOf(kind);
  }
  OdGePolyline3d* copy() const override { return new OdGePolyline3d(*this); }
  OdGePolyline3d& transformBy(const OdGeMatrix3d& m) override;
  // The point at parameter t is afterwards at n - 1 - t: with five points, 1 becomes 3.
  OdGePolyline3d& reverseParam() override { m_points.reverse(); return *this; }

  int numFitPoints() const { return int(m_points.size()); }
  // Throws OdError_InvalidIndex outside [0, numFitPoints()).
  OdGePoint3d fitPointAt(int i) const;
  OdGePolyline3d& setFitPointAt(int i, const OdGePoint3d& p);
  // The reference shows the member itself, so a later set() or reverseParam() changes what it
  // shows, and it ends with the polyline.
  const OdGePoint3dArray& getFitPoints() const { return m_points; }

  // [0, n - 1]; [0, 0] for fewer than two points.
  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve3d::evalPoint;
  OdGePoint3d evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const override;
  using OdGeCurve3d::length;
  double length(double fromParam, double toParam, double tol = 1.e-9) const override;
  double paramAtLength(double datumParam, double length, bool posParamDir = true,
                       double tol = 1.e-9) const override;
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint3dArray& points, OdGeDoubleArray& params) const override;
  OdGeExtents3d getGeomExtents() const override;
  bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeGlobals::tolerance) const override;

protected:
  void getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const override;

private:
  OdGePoint3dArray m_points;
};
