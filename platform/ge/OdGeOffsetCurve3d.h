// OdGeOffsetCurve3d: a curve moved sideways in a plane. Each point of the
// base curve moves by the distance along n x T, with n the unit plane
// normal and T the base curve's tangent there: a positive distance moves a
// curve that runs counter-clockwise about n towards its inside (to the left
// of the direction of travel, looking down from the tip of n), a negative
// one to the other side. The offset keeps the base's parameters, so the two
// curves share their interval. Where the tangent vanishes or runs along the
// normal the point is not moved.
#pragma once

#include <memory>

#include "OdGeCurve3d.h"

class OdGeOffsetCurve3d : public OdGeCurve3d
{
public:
  // A null base curve or a zero normal throws OdError(eInvalidInput).
  OdGeOffsetCurve3d(const OdGeCurve3d& baseCurve, const OdGeVector3d& planeNormal, double offsetDistance);
  OdGeOffsetCurve3d(const OdGeOffsetCurve3d& other);
  OdGeOffsetCurve3d& operator=(const OdGeOffsetCurve3d& other);

  OdGe::EntityId type() const override { return OdGe::kOffsetCurve3d; }
  OdGeOffsetCurve3d* copy() const override { return new OdGeOffsetCurve3d(*this); }
  // The base curve and the normal move with the matrix; the distance
  // scales with the factor the matrix gives to in-plane vectors.
  OdGeOffsetCurve3d& transformBy(const OdGeMatrix3d& m) override;
  // The base curve turns round and the distance changes sign, so the points
  // stay where they are.
  OdGeOffsetCurve3d& reverseParam() override;

  const OdGeCurve3d& curve() const { return *m_base; }
  const OdGeVector3d& normal() const { return m_normal; }
  double offsetDistance() const { return m_distance; }

  void getInterval(OdGeInterval& interval) const override { m_base->getInterval(interval); }
  using OdGeCurve3d::evalPoint;
  // Up to the first derivative in closed form from the base's first two;
  // higher derivatives are not given (derivs then holds fewer vectors).
  OdGePoint3d evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const override;

protected:
  void getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const override;

private:
  std::unique_ptr<OdGeCurve3d> m_base;
  OdGeVector3d m_normal;
  double m_distance = 0.0;
};
