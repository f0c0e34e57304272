// OdGeCurve2d: a parametric curve in the plane, the twin of OdGeCurve3d.
#pragma once

#include "OdGeDoubleArray.h"
#include "OdGeEntity2d.h"
#include "OdGeExtents2d.h"
#include "OdGeInterval.h"
#include "OdGePoint2dArray.h"
#include "OdGeVector2dArray.h"

// Gives planar curves one interface split in two layers. A concrete curve must supply its
// parameter interval, evaluation with derivatives, copying, transforming and reversal; sampling,
// length, closest point and extents are virtual with a base version that it may replace.
class OdGeCurve2d : public OdGeEntity2d
{
public:
  // Each class tests its own kind and passes the rest up. The root compares with type(), so an
  // OdGeEllipArc2d answers true for kEllipArc2d without an override of its own.
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kCurve2d || OdGeEntity2d::isKindOf(kind);
  }
  OdGeCurve2d* copy() const override = 0;

  virtual void getInterval(OdGeInterval& interval) const = 0;
  OdGeInterval interval() const
  {
    // Starts unbounded with tolerance 1e-12; getInterval() then sets the bounds or clears them.
    OdGeInterval i;
    getInterval(i);
    return i;
  }

  OdGePoint2d evalPoint(double param) const;
  // An override of this overload hides the one-argument evalPoint in the derived class, so derived
  // curves repeat it with a using declaration.
  virtual OdGePoint2d evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const = 0;

  bool hasStartPoint(OdGePoint2d& p) const;
  bool hasEndPoint(OdGePoint2d& p) const;
  virtual bool isClosed(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  virtual bool isPeriodic(double& period) const;

  virtual double paramOf(const OdGePoint2d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  virtual OdGePoint2d closestPointTo(const OdGePoint2d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  virtual bool isOn(const OdGePoint2d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  virtual double length(double fromParam, double toParam, double tol = 1.e-9) const;
  double length() const;

  virtual void getSamplePoints(double fromParam, double toParam, double approxEps,
                               OdGePoint2dArray& points, OdGeDoubleArray& params) const;
  void getSamplePoints(int numSample, OdGePoint2dArray& points) const;
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint2dArray& points, OdGeDoubleArray* params = nullptr) const;

  virtual OdGeExtents2d getGeomExtents() const;
  virtual OdGeExtents2d getGeomExtents(double fromParam, double toParam) const;

  OdGeCurve2d& transformBy(const OdGeMatrix2d& m) override = 0;
  virtual OdGeCurve2d& reverseParam() = 0;

protected:
  OdGeCurve2d() = default;
  OdGeCurve2d(const OdGeCurve2d&) = default;
  // Protected, so outside code cannot assign through base references and copy only the base part
  // of a curve.
  OdGeCurve2d& operator=(const OdGeCurve2d&) = default;

  virtual void getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const;
};
