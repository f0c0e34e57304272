// OdGeNurbCurve2d: a non-uniform rational B-spline curve in the plane; the
// planar twin of OdGeNurbCurve3d with the same rules and failures.
#pragma once

#include "GeNurbsCore.h"
#include "OdGeCurve2d.h"

class OdGeLineSeg2d;
class OdGeEllipArc2d;

class OdGeNurbCurve2d : public OdGeCurve2d
{
public:
  OdGeNurbCurve2d();
  OdGeNurbCurve2d(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
                  bool isPeriodic = false);
  OdGeNurbCurve2d(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
                  const OdGeDoubleArray& weights, bool isPeriodic = false);
  OdGeNurbCurve2d(const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                  const OdGeVector2d& endTangent, OdGe::OdGeKnotParameterization knotParam = OdGe::kChord,
                  const OdGeTol& fitTol = OdGeGlobals::tolerance);
  explicit OdGeNurbCurve2d(const OdGeLineSeg2d& line);
  explicit OdGeNurbCurve2d(const OdGeEllipArc2d& arc);

  OdGeNurbCurve2d& set(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
                       const OdGeDoubleArray& weights, bool isPeriodic = false);

  OdGe::EntityId type() const override { return OdGe::kNurbCurve2d; }
  bool isKindOf(OdGe::EntityId kind) const override
  {
    return kind == OdGe::kSplineEnt2d || OdGeCurve2d::isKindOf(kind);
  }
  OdGeNurbCurve2d* copy() const override { return new OdGeNurbCurve2d(*this); }
  OdGeNurbCurve2d& transformBy(const OdGeMatrix2d& m) override;
  OdGeNurbCurve2d& reverseParam() override;

  int degree() const { return m_core.degree; }
  int order() const { return m_core.degree + 1; }
  bool isRational() const { return m_core.isRational(); }
  int numControlPoints() const { return int(m_core.ctrl.size()); }
  OdGePoint2d controlPointAt(int i) const;
  OdGeNurbCurve2d& setControlPointAt(int i, const OdGePoint2d& p);
  void getControlPoints(OdGePoint2dArray& points) const;
  int numWeights() const { return int(m_core.weights.size()); }
  double weightAt(int i) const;
  OdGeNurbCurve2d& setWeightAt(int i, double w);
  void getWeights(OdGeDoubleArray& weights) const { weights = m_core.weights; }
  int numKnots() const { return m_core.knots.length(); }
  double knotAt(int i) const { return m_core.knots[i]; }
  const OdGeKnotVector& knots() const { return m_core.knots; }
  void getKnots(OdGeKnotVector& knots) const { knots = m_core.knots; }
  void getDefinitionData(int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                         OdGePoint2dArray& controlPoints, OdGeDoubleArray& weights) const;

  OdGeNurbCurve2d& setFitData(const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                              const OdGeVector2d& endTangent, const OdGeTol& fitTol = OdGeGlobals::tolerance);
  OdGeNurbCurve2d& setFitData(const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                              const OdGeVector2d& endTangent, OdGe::OdGeKnotParameterization knotParam,
                              const OdGeTol& fitTol = OdGeGlobals::tolerance);
  bool hasFitData() const { return !m_core.fitPoints.isEmpty(); }
  int numFitPoints() const { return int(m_core.fitPoints.size()); }
  bool getFitPointAt(int i, OdGePoint2d& point) const;
  bool getFitData(OdGePoint2dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                  OdGeVector2d& startTangent, OdGeVector2d& endTangent) const;
  bool getFitData(OdGePoint2dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                  OdGeVector2d& startTangent, OdGeVector2d& endTangent,
                  OdGe::OdGeKnotParameterization& knotParam) const;
  bool purgeFitData();

  OdGeNurbCurve2d& insertKnot(double param);
  // Same curve, degree raised by plusDegree (see GeNurbsCore::elevateDegree);
  // the fit data is dropped. OdError(eInvalidInput) changes nothing.
  OdGeNurbCurve2d& elevateDegree(int plusDegree);
  // Adds a control point at the parameter: knot insertion there, then the
  // new point and weight on the control point that weighs most at it (see
  // GeNurbsCore::addControlPoint). The fit data is dropped. False, the
  // curve unchanged, when the edit is refused.
  bool addControlPointAt(double param, const OdGePoint2d& point, double weight = 1.0);
  // Removes one control point and one knot, keeping degree and domain (see
  // GeNurbsCore::deleteControlPoint). False, the curve unchanged, when refused.
  bool deleteControlPointAt(int index);
  OdGeNurbCurve2d& hardTrimByParams(double newStartParam, double newEndParam);

  void getInterval(OdGeInterval& interval) const override;
  using OdGeCurve2d::evalPoint;
  OdGePoint2d evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const override;
  bool isPeriodic(double& period) const override;
  // An empty curve has no points to give.
  void getSamplePoints(double fromParam, double toParam, double approxEps,
                       OdGePoint2dArray& points, OdGeDoubleArray& params) const override;
  using OdGeCurve2d::getSamplePoints;

protected:
  void getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const override;

private:
  GeNurbsCore m_core;
};
