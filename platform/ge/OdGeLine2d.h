// OdGeLine2d: an unbounded straight line in the plane,
// point(t) = point + t * direction.
#pragma once

#include "OdGeCurve2d.h"

// Represents an endless straight line by a point and a direction, with the point at parameter 0.
// Since the interval has no bounds, callers that need a finite piece must choose the parameters
// themselves.
class OdGeLine2d : public OdGeCurve2d
{
public:
  OdGeLine2d();   // the x axis
  OdGeLine2d(const OdGePoint2d& point, const OdGeVector2d& direction);
  OdGeLine2d(const OdGePoint2d& p1, const OdGePoint2d& p2);

  OdGeLine2d& set(const OdGePoint2d& point, const OdGeVector2d& direction);
  OdGeLine2d& set(const OdGePoint2d& p1, const OdGePoint2d& p2);

  OdGe::EntityId type() const override { return OdGe::kLine2d; }
  // Adds the linear kind between the line's own kind and the curve kind, so code can ask for
  // straight entities in general.
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kLinearEnt2d || OdGeCurve2d::isKindOf(kind);
  }
  OdGeLine2d* copy() const override { return new OdGeLine2d(*this); }
  OdGeLine2d& transformBy(const OdGeMatrix2d& m) override;
  // The point stays at parameter 0; what was at t is now at -t.
  OdGeLine2d& reverseParam() override { m_dir = -m_dir; return *this; }

  const OdGePoint2d& pointOnLine() const { return m_point; }
  const OdGeVector2d& direction() const { return m_dir; }

  void getInterval(OdGeInterval& interval) const override { interval.set(); }
  using OdGeCurve2d::evalPoint;
  OdGePoint2d evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const override;
  double paramOf(const OdGePoint2d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isOn(const OdGePoint2d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;

private:
  OdGePoint2d m_point;
  // The parameter equals the distance from m_point only when this vector has length 1.
  OdGeVector2d m_dir;
};
