// OdGePolyline2d: straight pieces through a list of points in the plane;
// the parameter of point i is i.
#pragma once

#include "OdGeCurve2d.h"

// Keeps the curve as nothing but its point array, so replacing, reversing and reading the points
// work on m_points directly. The interval, evaluation, length, sampling and break parameters
// override the general curve versions.
class OdGePolyline2d : public OdGeCurve2d
{
public:
  OdGePolyline2d() = default;
  explicit OdGePolyline2d(const OdGePoint2dArray& points) : m_points(points) {}

  OdGePolyline2d& set(const OdGePoint2dArray& points) { m_points = points; return *this; }

  OdGe::EntityId type() const override { return OdGe::kPolyline2d; }
  // Answers for the spline family as well as for what the base class claims, so code that asks for
  // a spline entity accepts a polyline.
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kSplineEnt2d || OdGeCurve2d::isKindOf(kind);
  }
  OdGePolyline2d* copy() const override { return new OdGePolyline2d(*this); }
  OdGePolyline2d& transformBy(const OdGeMatrix2d& m) override;
  // Reversing the array moves parameter t to n - 1 - t: of four points, the one at 1 is then found
  // at 2.
  OdGePolyline2d& reverseParam() override { m_points.reverse(); return *this; }

  int numFitPoints() const { return int(m_points.size()); }
  OdGePoint2d fitPointAt(int i) const;
  OdGePolyline2d& setFitPointAt(int i, const OdGePoint2d& p);
  const OdGePoint2dArray& getFitPoints() const { return m_points; }

  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve2d::evalPoint;
  OdGePoint2d evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const override;
  using OdGeCurve2d::length;
  double length(double fromParam, double toParam, double tol = 1.e-9) const override;
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint2dArray& points, OdGeDoubleArray& params) const override;
  OdGeExtents2d getGeomExtents() const override;

protected:
  void getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const override;

private:
  OdGePoint2dArray m_points;
};
