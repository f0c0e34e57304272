// OdGePlane: an unbounded plane with a point, a unit normal and two unit
// in-plane axes (u, v) that parameterise it: point(u, v) = origin + u*U + v*V.
#pragma once

#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeSurface.h"

class OdGeLine3d;
class OdGeLineSeg3d;

class OdGePlane : public OdGeSurface
{
public:
  // The XY plane through the origin.
  OdGePlane();
  // Axes from the normal by the arbitrary axis rule (OdGeVector3d::perpVector).
  // A zero normal throws OdError(eInvalidInput).
  OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& normal);
  // The plane spanned by two in-plane axes; parallel or zero axes throw.
  OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& uAxis, const OdGeVector3d& vAxis);
  // Through three points that are not on one line (else eInvalidInput).
  OdGePlane(const OdGePoint3d& p1, const OdGePoint3d& origin, const OdGePoint3d& p2);
  // a*x + b*y + c*z + d = 0.
  OdGePlane(double a, double b, double c, double d);

  static const OdGePlane kXYPlane;
  static const OdGePlane kYZPlane;
  static const OdGePlane kZXPlane;

  OdGePlane& set(const OdGePoint3d& origin, const OdGeVector3d& normal);
  OdGePlane& set(const OdGePoint3d& origin, const OdGeVector3d& uAxis, const OdGeVector3d& vAxis);
  OdGePlane& set(const OdGePoint3d& p1, const OdGePoint3d& origin, const OdGePoint3d& p2);
  OdGePlane& set(double a, double b, double c, double d);

  OdGe::EntityId type() const override { return OdGe::kPlane; }
  OdGePlane* copy() const override { return new OdGePlane(*this); }
  OdGePlane& transformBy(const OdGeMatrix3d& m) override;

  const OdGeVector3d& normal() const { return m_normal; }
  const OdGePoint3d& pointOnPlane() const { return m_origin; }
  void getCoordSystem(OdGePoint3d& origin, OdGeVector3d& uAxis, OdGeVector3d& vAxis) const;
  void getCoefficients(double& a, double& b, double& c, double& d) const;

  OdGePoint3d evalPoint(const OdGePoint2d& uv) const override { return m_origin + m_u * uv.x + m_v * uv.y; }
  OdGePoint2d paramOf(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  // Both directions unbounded.
  void getEnvelope(OdGeInterval& intervalU, OdGeInterval& intervalV) const override;

  // Positive on the side the normal points to.
  double signedDistanceTo(const OdGePoint3d& p) const;
  double distanceTo(const OdGePoint3d& p) const;
  OdGePoint3d closestPointTo(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isOn(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const override;
  bool isParallelTo(const OdGePlane& plane, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isCoplanarTo(const OdGePlane& plane, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  // The point where the line meets the plane; false when they are parallel.
  bool intersectWith(const OdGeLine3d& line, OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool intersectWith(const OdGeLineSeg3d& seg, OdGePoint3d& point, const OdGeTol& tol = OdGeGlobals::tolerance) const;

private:
  OdGePoint3d m_origin;
  OdGeVector3d m_normal;
  OdGeVector3d m_u;
  OdGeVector3d m_v;
};
