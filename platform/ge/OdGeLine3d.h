// OdGeLine3d: an unbounded straight line, point(t) = point + t * direction.
#pragma once

#include "OdGeCurve3d.h"

class OdGeLine3d : public OdGeCurve3d
{
public:
  // The x axis.
  OdGeLine3d();
  OdGeLine3d(const OdGePoint3d& point, const OdGeVector3d& direction);
  OdGeLine3d(const OdGePoint3d& p1, const OdGePoint3d& p2);

  static const OdGeLine3d kXAxis;
  static const OdGeLine3d kYAxis;
  static const OdGeLine3d kZAxis;

  OdGeLine3d& set(const OdGePoint3d& point, const OdGeVector3d& direction);
  OdGeLine3d& set(const OdGePoint3d& p1, const OdGePoint3d& p2);

  OdGe::EntityId type() const override { return OdGe::kLine3d; }
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kLinearEnt3d || OdGeCurve3d::isKindOf(kind);
  }
  OdGeLine3d* copy() const override { return new OdGeLine3d(*this); }
  OdGeLine3d& transformBy(const OdGeMatrix3d& m) override;
  OdGeLine3d& reverseParam() override { m_dir = -m_dir; return *this; }

  const OdGePoint3d& pointOnLine() const { return m_point; }
  const OdGeVector3d& direction() const { return m_dir; }

  void getInterval(OdGeInterval& interval) const override { interval.set(); }
  using OdGeCurve3d::evalPoint;
  OdGePoint3d evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const override;
  double paramOf(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  OdGePoint3d closestPointTo(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isOn(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isParallelTo(const OdGeLine3d& line, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // The point where the two lines meet: false when they are parallel (or one
  // has no direction) or pass each other farther apart than tol.equalPoint().
  // The point given is the one of this line nearest the other line.
  bool intersectWith(const OdGeLine3d& line, OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeGlobals::tolerance) const override;

private:
  OdGePoint3d m_point;
  OdGeVector3d m_dir;
};
