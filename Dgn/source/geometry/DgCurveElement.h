// The one parametric interface of every DGN curve element (lines, arcs,
// ellipses, line strings, curves, B-spline curves, complex chains): start
// and end, parameters, arc length, derivatives, area, reversal and the
// conversion to and from geometry-library curves. Each curve class
// overrides what it can compute; the rest answers eNotImplementedYet, and
// the composed operations (distance at a point and the like) work for any
// class that has the primitive ones.
//
// Included by DgElement.h before the element vocabulary is expanded, so
// that the curve classes find their bases declared.
#pragma once

#include "OdGeCurve2d.h"
#include "OdGeCurve3d.h"
#include "OdGeDoubleArray.h"
#include "OdGePoint2d.h"
#include "OdGeTol.h"
#include "OdGeVector2d.h"
#include "OdGiDgLinetypeModifiers.h"

class OdDgCurveElement2d : public OdDgGraphicsElement
{
  RX_DECLARE_MEMBERS(OdDgCurveElement2d);

public:
  // The line-style overrides and scale curves share; both live in the
  // element's line-style modification linkage.
  virtual OdGiDgLinetypeModifiers getLineStyleModifiers() const;
  virtual void setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers);
  virtual double getLineStyleScale() const;
  virtual void setLineStyleScale(double scale);

  // Start and end points equal within the default tolerance.
  virtual bool isClosed() const;
  virtual bool isPeriodic() const { return false; }
  virtual OdResult getStartParam(double& param) const;
  virtual OdResult getEndParam(double& param) const;
  virtual OdResult getStartPoint(OdGePoint2d& point) const;
  virtual OdResult getEndPoint(OdGePoint2d& point) const;
  virtual OdResult getPointAtParam(double param, OdGePoint2d& point) const;
  virtual OdResult getParamAtPoint(const OdGePoint2d& point, double& param) const;
  virtual OdResult getDistAtParam(double param, double& dist) const;
  virtual OdResult getParamAtDist(double dist, double& param) const;
  virtual OdResult getDistAtPoint(const OdGePoint2d& point, double& dist) const;
  virtual OdResult getPointAtDist(double dist, OdGePoint2d& point) const;
  virtual OdResult getFirstDeriv(double param, OdGeVector2d& deriv) const;
  virtual OdResult getFirstDerivAtPoint(const OdGePoint2d& point, OdGeVector2d& deriv) const;
  virtual OdResult getSecondDeriv(double param, OdGeVector2d& deriv) const;
  virtual OdResult getSecondDerivAtPoint(const OdGePoint2d& point, OdGeVector2d& deriv) const;
  virtual OdResult getArea(double& area) const;
  // New elements, one per piece, appended to `pieces`.
  virtual OdResult getSplitCurvesAtParams(const OdGeDoubleArray& params, OdDgObjectArray& pieces) const;
  virtual OdResult reverseCurve();
  // A new geometry-library curve that the caller owns.
  virtual OdResult getOdGeCurve(OdGeCurve2d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  virtual OdResult setFromOdGeCurve(const OdGeCurve2d& curve, const OdGeTol& tol = OdGeGlobals::tolerance);
};

class OdDgCurveElement3d : public OdDgGraphicsElement
{
  RX_DECLARE_MEMBERS(OdDgCurveElement3d);

public:
  virtual OdGiDgLinetypeModifiers getLineStyleModifiers() const;
  virtual void setLineStyleModifiers(const OdGiDgLinetypeModifiers& modifiers);
  virtual double getLineStyleScale() const;
  virtual void setLineStyleScale(double scale);

  virtual bool isClosed() const;
  virtual bool isPeriodic() const { return false; }
  virtual OdResult getStartParam(double& param) const;
  virtual OdResult getEndParam(double& param) const;
  virtual OdResult getStartPoint(OdGePoint3d& point) const;
  virtual OdResult getEndPoint(OdGePoint3d& point) const;
  virtual OdResult getPointAtParam(double param, OdGePoint3d& point) const;
  virtual OdResult getParamAtPoint(const OdGePoint3d& point, double& param) const;
  virtual OdResult getDistAtParam(double param, double& dist) const;
  virtual OdResult getParamAtDist(double dist, double& param) const;
  virtual OdResult getDistAtPoint(const OdGePoint3d& point, double& dist) const;
  virtual OdResult getPointAtDist(double dist, OdGePoint3d& point) const;
  virtual OdResult getFirstDeriv(double param, OdGeVector3d& deriv) const;
  virtual OdResult getFirstDerivAtPoint(const OdGePoint3d& point, OdGeVector3d& deriv) const;
  virtual OdResult getSecondDeriv(double param, OdGeVector3d& deriv) const;
  virtual OdResult getSecondDerivAtPoint(const OdGePoint3d& point, OdGeVector3d& deriv) const;
  virtual OdResult getArea(double& area) const;
  virtual OdResult getSplitCurvesAtParams(const OdGeDoubleArray& params, OdDgObjectArray& pieces) const;
  virtual OdResult reverseCurve();
  virtual OdResult getOdGeCurve(OdGeCurve3d*& curve, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // `hint` is passed on by composite curves and read by no class.
  virtual OdResult setFromOdGeCurve(const OdGeCurve3d& curve, const void* hint = nullptr,
                                    const OdGeTol& tol = OdGeGlobals::tolerance);
};
