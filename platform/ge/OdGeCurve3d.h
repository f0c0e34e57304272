// OdGeCurve3d: a parametric curve in space. Each curve evaluates itself and
// names its parameter interval; sampling, length, parameter-of-point,
// extents and planarity have generic forms here that curves with closed
// forms replace.
#pragma once

#include "OdGeDoubleArray.h"
#include "OdGeEntity3d.h"
#include "OdGeExtents3d.h"
#include "OdGeInterval.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector3dArray.h"

class OdGePlane;

class OdGeCurve3d : public OdGeEntity3d
{
public:
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kCurve3d || OdGeEntity3d::isKindOf(kind);
  }
  OdGeCurve3d* copy() const override = 0;

  virtual void getInterval(OdGeInterval& interval) const = 0;
  OdGeInterval interval() const
  {
    OdGeInterval i;
    getInterval(i);
    return i;
  }

  OdGePoint3d evalPoint(double param) const;
  // The point and its first numDeriv derivatives (derivs is cleared first).
  virtual OdGePoint3d evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const = 0;

  // Start and end of a bounded curve; false for an unbounded one.
  bool hasStartPoint(OdGePoint3d& p) const;
  bool hasEndPoint(OdGePoint3d& p) const;
  // Bounded, with start and end points equal within tol.
  virtual bool isClosed(const OdGeTol& tol = OdGeGlobals::tolerance) const;
  virtual bool isPeriodic(double& period) const;

  // The parameter of the curve point closest to p (p need not be on it).
  virtual double paramOf(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  virtual OdGePoint3d closestPointTo(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  virtual bool isOn(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  double distanceTo(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  // Arc length between two parameters (of a bounded piece).
  virtual double length(double fromParam, double toParam, double tol = 1.e-9) const;
  double length() const;
  // The parameter at arc length `length` from datumParam, towards higher
  // parameters with posParamDir, else towards lower ones. A length past the
  // end of a bounded curve gives that end; a negative length measures the
  // other way. Curves with closed forms answer exactly, others to within
  // about tol of the length.
  virtual double paramAtLength(double datumParam, double length, bool posParamDir = true,
                               double tol = 1.e-9) const;

  // Points from fromParam to toParam, both ends included, such that no
  // chord is farther than about approxEps from the curve. The sampling is
  // bounded: a curve too long for its deviation gets at most a fixed number
  // of points rather than an unbounded array.
  virtual void getSamplePoints(double fromParam, double toParam, double approxEps,
                               OdGePoint3dArray& points, OdGeDoubleArray& params) const;
  // numSample points at equal parameter steps over the whole interval.
  void getSamplePoints(int numSample, OdGePoint3dArray& points) const;
  // As getSamplePoints, but adds to what the arrays already hold.
  void appendSamplePoints(double fromParam, double toParam, double approxEps,
                          OdGePoint3dArray& points, OdGeDoubleArray* params = nullptr) const;

  // Box of the curve over its interval (or over [fromParam, toParam]).
  virtual OdGeExtents3d getGeomExtents() const;
  virtual OdGeExtents3d getGeomExtents(double fromParam, double toParam) const;

  // True when the curve lies in one plane within tol; the plane is set then.
  // A straight curve lies in many planes: the plane returned contains it.
  virtual bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeGlobals::tolerance) const;

  OdGeCurve3d& transformBy(const OdGeMatrix3d& m) override = 0;
  virtual OdGeCurve3d& reverseParam() = 0;

protected:
  // Offsets ask their base curve where it bends.
  friend class OdGeOffsetCurve3d;

  OdGeCurve3d() = default;
  OdGeCurve3d(const OdGeCurve3d&) = default;
  OdGeCurve3d& operator=(const OdGeCurve3d&) = default;

  // Parameters at which the curve may bend sharply (knots, vertices); the
  // generic sampler always samples them so that corners are kept.
  virtual void getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const;
};
