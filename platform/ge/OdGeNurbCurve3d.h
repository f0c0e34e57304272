// OdGeNurbCurve3d: a non-uniform rational B-spline curve in space, defined
// by degree, knots, control points and optional weights, or made by cubic
// interpolation of fit points (the fit data is then kept beside the
// definition). The parameter domain is [knot(degree), knot(controls)].
//
// Definitions are validated before anything changes: inconsistent counts,
// decreasing or non-finite knots, an empty domain, non-positive weights or
// non-finite points throw OdError(eInvalidInput) and leave the curve as it
// was. Indexed access out of range throws OdError_InvalidIndex.
#pragma once

#include "GeNurbsCore.h"
#include "OdGeCurve3d.h"

class OdGeLineSeg3d;
class OdGeEllipArc3d;

class OdGeNurbCurve3d : public OdGeCurve3d
{
public:
  OdGeNurbCurve3d();   // empty: no control points, nothing to evaluate
  OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                  bool isPeriodic = false);
  OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                  const OdGeDoubleArray& weights, bool isPeriodic = false);
  // Cubic through the fit points; a zero tangent is estimated from the
  // neighbouring points.
  OdGeNurbCurve3d(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                  const OdGeVector3d& endTangent, OdGe::OdGeKnotParameterization knotParam = OdGe::kChord,
                  const OdGeTol& fitTol = OdGeGlobals::tolerance);
  explicit OdGeNurbCurve3d(const OdGeLineSeg3d& line);
  // The exact rational quadratic of the arc, one piece per quarter turn at
  // most; the domain is the arc's angle range. A circular arc converts
  // through OdGeEllipArc3d. An arc of zero sweep has no domain and throws
  // OdError(eInvalidInput).
  explicit OdGeNurbCurve3d(const OdGeEllipArc3d& arc);

  OdGeNurbCurve3d& set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                       const OdGeDoubleArray& weights, bool isPeriodic = false);

  OdGe::EntityId type() const override { return OdGe::kNurbCurve3d; }
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kSplineEnt3d || OdGeCurve3d::isKindOf(kind);
  }
  OdGeNurbCurve3d* copy() const override { return new OdGeNurbCurve3d(*this); }
  OdGeNurbCurve3d& transformBy(const OdGeMatrix3d& m) override;
  OdGeNurbCurve3d& reverseParam() override;

  // Definition.
  int degree() const { return m_core.degree; }
  int order() const { return m_core.degree + 1; }
  bool isRational() const { return m_core.isRational(); }
  int numControlPoints() const { return int(m_core.ctrl.size()); }
  OdGePoint3d controlPointAt(int i) const;
  // Replaces one control point; the fit data no longer describes the curve
  // and is dropped.
  OdGeNurbCurve3d& setControlPointAt(int i, const OdGePoint3d& p);
  void getControlPoints(OdGePoint3dArray& points) const { points = m_core.ctrl; }
  int numWeights() const { return int(m_core.weights.size()); }
  // 1 for every control point of a curve that is not rational.
  double weightAt(int i) const;
  // Makes the curve rational when it was not; w must be finite and positive.
  OdGeNurbCurve3d& setWeightAt(int i, double w);
  void getWeights(OdGeDoubleArray& weights) const { weights = m_core.weights; }
  int numKnots() const { return m_core.knots.length(); }
  double knotAt(int i) const { return m_core.knots[i]; }
  const OdGeKnotVector& knots() const { return m_core.knots; }
  void getKnots(OdGeKnotVector& knots) const { knots = m_core.knots; }
  void getDefinitionData(int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                         OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights) const;

  // Fit data.
  OdGeNurbCurve3d& setFitData(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                              const OdGeVector3d& endTangent, const OdGeTol& fitTol = OdGeGlobals::tolerance);
  OdGeNurbCurve3d& setFitData(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                              const OdGeVector3d& endTangent, OdGe::OdGeKnotParameterization knotParam,
                              const OdGeTol& fitTol = OdGeGlobals::tolerance);
  bool hasFitData() const { return !m_core.fitPoints.isEmpty(); }
  int numFitPoints() const { return int(m_core.fitPoints.size()); }
  bool getFitPointAt(int i, OdGePoint3d& point) const;
  bool getFitData(OdGePoint3dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                  OdGeVector3d& startTangent, OdGeVector3d& endTangent) const;
  bool getFitData(OdGePoint3dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                  OdGeVector3d& startTangent, OdGeVector3d& endTangent,
                  OdGe::OdGeKnotParameterization& knotParam) const;
  bool getFitTangents(OdGeVector3d& startTangent, OdGeVector3d& endTangent) const;
  bool purgeFitData();

  // Editing.
  OdGeNurbCurve3d& insertKnot(double param);
  // Same curve, degree raised by plusDegree (see GeNurbsCore::elevateDegree);
  // the fit data is dropped. OdError(eInvalidInput) changes nothing.
  OdGeNurbCurve3d& elevateDegree(int plusDegree);
  // Adds a control point at the parameter: knot insertion there, then the
  // new point and weight on the control point that weighs most at it (see
  // GeNurbsCore::addControlPoint). The fit data is dropped. False, the
  // curve unchanged, when the edit is refused.
  bool addControlPointAt(double param, const OdGePoint3d& point, double weight = 1.0);
  // Removes one control point and one knot, keeping degree and domain (see
  // GeNurbsCore::deleteControlPoint). False, the curve unchanged, when refused.
  bool deleteControlPointAt(int index);
  // Keeps the piece between the two parameters as a clamped curve; throws
  // OdError(eInvalidInput) unless start < end inside the domain.
  OdGeNurbCurve3d& hardTrimByParams(double newStartParam, double newEndParam);

  // Curve.
  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve3d::evalPoint;
  OdGePoint3d evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const override;
  bool isPeriodic(double& period) const override;
  // An empty curve has no points to give.
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint3dArray& points, OdGeDoubleArray& params) const override;
  using OdGeCurve3d::getSamplePoints;
  bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeGlobals::tolerance) const override;

protected:
  void getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const override;

private:
  GeNurbsCore m_core;
};
