// OdGeSurface: the root of the parametric surfaces. A surface maps a
// parameter pair (u, v) to a point, finds the parameter of the surface point
// nearest a given point, and says whether a point lies on it.
#pragma once

#include "OdGeEntity3d.h"
#include "OdGeInterval.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeTol.h"

class OdGeSurface : public OdGeEntity3d
{
public:
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kSurface || OdGeEntity3d::isKindOf(kind);
  }
  OdGeSurface* copy() const override = 0;
  OdGeSurface& transformBy(const OdGeMatrix3d& m) override = 0;

  virtual OdGePoint3d evalPoint(const OdGePoint2d& param) const = 0;
  // The parameter of the surface point nearest to `point` (the point need not
  // lie on the surface).
  virtual OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const = 0;
  // The surface point at paramOf(point).
  virtual OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // Whether the point lies on the surface (within its bounds) within tol.
  virtual bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // The parameter ranges; unbounded intervals for an unbounded direction.
  virtual void getEnvelope(OdGeInterval& intervalU, OdGeInterval& intervalV) const = 0;

protected:
  OdGeSurface() = default;
  OdGeSurface(const OdGeSurface&) = default;
  OdGeSurface& operator=(const OdGeSurface&) = default;
};
