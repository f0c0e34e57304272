// NURBS curves in the plane and in space, over the shared B-spline engine.

#include <algorithm>
#include <cmath>

#include "GeCurveAlgorithms.h"
#include "OdError.h"
#include "OdGeEllipArc2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePlane.h"

namespace
{
  void checkIndex(int i, int count)
  {
    if (i < 0 || i >= count)
      throw OdError_InvalidIndex();
  }

  void checkWeight(double w)
  {
    if (!(w > 0.0) || !std::isfinite(w))
      throw OdError(eInvalidInput, OdString(L"B-spline weights must be finite and positive"));
  }

  OdGePoint3dArray to3d(const OdGePoint2dArray& pts)
  {
    OdGePoint3dArray r;
    r.reserve(pts.size());
    for (const OdGePoint2d& p : pts)
      r.append(OdGePoint3d(p.x, p.y, 0.0));
    return r;
  }

  OdGePoint2dArray to2d(const OdGePoint3dArray& pts)
  {
    OdGePoint2dArray r;
    r.reserve(pts.size());
    for (const OdGePoint3d& p : pts)
      r.append(OdGePoint2d(p.x, p.y));
    return r;
  }

  // The plane's matrix as a space matrix acting on z = 0.
  OdGeMatrix3d to3d(const OdGeMatrix2d& m)
  {
    OdGeMatrix3d r;
    r.entry[0][0] = m.entry[0][0]; r.entry[0][1] = m.entry[0][1]; r.entry[0][3] = m.entry[0][2];
    r.entry[1][0] = m.entry[1][0]; r.entry[1][1] = m.entry[1][1]; r.entry[1][3] = m.entry[1][2];
    r.entry[3][0] = m.entry[2][0]; r.entry[3][1] = m.entry[2][1]; r.entry[3][3] = m.entry[2][2];
    return r;
  }

  // The conic piece C + A cos t + B sin t, t in [from, to], as rational
  // quadratic pieces of at most a quarter turn: each piece's middle control
  // point lies where the end tangents meet, with weight cos(half sweep).
  void conicToNurbs(GeNurbsCore& core, const OdGePoint3d& c, const OdGeVector3d& a, const OdGeVector3d& b,
                    double from, double to)
  {
    const double sweep = to - from;
    const int n = std::max(1, int(std::ceil(sweep / OdaPI2 - 1e-12)));
    const double d = sweep / n;
    const double w = std::cos(d / 2.0);
    auto at = [&](double t) { return c + a * std::cos(t) + b * std::sin(t); };
    OdGePoint3dArray pts;
    OdGeDoubleArray weights;
    OdGeKnotVector knots;
    for (int k = 0; k < 3; ++k)
      knots.append(from);
    pts.append(at(from));
    weights.append(1.0);
    for (int i = 0; i < n; ++i)
    {
      const double t0 = from + d * i, t1 = i + 1 == n ? to : t0 + d, tm = 0.5 * (t0 + t1);
      pts.append(c + (a * std::cos(tm) + b * std::sin(tm)) / w);
      weights.append(w);
      pts.append(at(t1));
      weights.append(1.0);
      if (i + 1 < n)
      {
        knots.append(t1);
        knots.append(t1);
      }
    }
    for (int k = 0; k < 3; ++k)
      knots.append(to);
    core.set(2, knots, pts, weights, false);
  }

  void knotBreaks(const GeNurbsCore& core, double from, double to, OdGeDoubleArray& params)
  {
    params.clear();
    OdGeDoubleArray distinct;
    core.knots.getDistinctKnots(distinct);
    for (double k : distinct)
      if (k > from && k < to)
        params.append(k);
  }

  bool periodOf(const GeNurbsCore& core, double& period)
  {
    period = 0.0;
    if (!core.periodic || core.isEmpty())
      return false;
    period = core.endParam() - core.startParam();
    return true;
  }
}

// ---- OdGeNurbCurve3d -----------------------------------------------------

OdGeNurbCurve3d::OdGeNurbCurve3d() = default;

OdGeNurbCurve3d::OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                                 bool isPeriodic)
{
  m_core.set(degree, knots, controlPoints, OdGeDoubleArray(), isPeriodic);
}

OdGeNurbCurve3d::OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                                 const OdGeDoubleArray& weights, bool isPeriodic)
{
  m_core.set(degree, knots, controlPoints, weights, isPeriodic);
}

OdGeNurbCurve3d::OdGeNurbCurve3d(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                                 const OdGeVector3d& endTangent, OdGe::OdGeKnotParameterization knotParam,
                                 const OdGeTol& fitTol)
{
  setFitData(fitPoints, startTangent, endTangent, knotParam, fitTol);
}

OdGeNurbCurve3d::OdGeNurbCurve3d(const OdGeLineSeg3d& line)
{
  const double k[4] = { 0.0, 0.0, 1.0, 1.0 };
  OdGePoint3dArray pts;
  pts.append(line.startPoint());
  pts.append(line.endPoint());
  m_core.set(1, OdGeKnotVector(4, k), pts, OdGeDoubleArray(), false);
}

OdGeNurbCurve3d::OdGeNurbCurve3d(const OdGeEllipArc3d& arc)
{
  conicToNurbs(m_core, arc.center(), arc.majorAxis() * arc.majorRadius(), arc.minorAxis() * arc.minorRadius(),
               arc.startAng(), arc.endAng());
}

OdGeNurbCurve3d& OdGeNurbCurve3d::set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                                      const OdGeDoubleArray& weights, bool isPeriodic)
{
  m_core.set(degree, knots, controlPoints, weights, isPeriodic);
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::transformBy(const OdGeMatrix3d& m)
{
  m_core.transformBy(m);
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::reverseParam()
{
  m_core.reverse();
  return *this;
}

OdGePoint3d OdGeNurbCurve3d::controlPointAt(int i) const
{
  checkIndex(i, numControlPoints());
  return m_core.ctrl.getPtr()[i];
}

OdGeNurbCurve3d& OdGeNurbCurve3d::setControlPointAt(int i, const OdGePoint3d& p)
{
  checkIndex(i, numControlPoints());
  m_core.ctrl[unsigned(i)] = p;
  m_core.fitPoints.clear();
  return *this;
}

double OdGeNurbCurve3d::weightAt(int i) const
{
  checkIndex(i, numControlPoints());
  return isRational() ? m_core.weights.getPtr()[i] : 1.0;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::setWeightAt(int i, double w)
{
  checkIndex(i, numControlPoints());
  checkWeight(w);
  if (!isRational())
    m_core.weights.resize(m_core.ctrl.size(), 1.0);
  m_core.weights[unsigned(i)] = w;
  m_core.fitPoints.clear();
  return *this;
}

void OdGeNurbCurve3d::getDefinitionData(int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                                        OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights) const
{
  degree = m_core.degree;
  rational = m_core.isRational();
  periodic = m_core.periodic;
  knots = m_core.knots;
  controlPoints = m_core.ctrl;
  weights = m_core.weights;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::setFitData(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                                             const OdGeVector3d& endTangent, const OdGeTol& fitTol)
{
  return setFitData(fitPoints, startTangent, endTangent, OdGe::kChord, fitTol);
}

OdGeNurbCurve3d& OdGeNurbCurve3d::setFitData(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                                             const OdGeVector3d& endTangent, OdGe::OdGeKnotParameterization knotParam,
                                             const OdGeTol& fitTol)
{
  GeNurbsCore c;
  c.interpolate(fitPoints, startTangent, endTangent, knotParam, fitTol.equalPoint());
  m_core = c;
  return *this;
}

bool OdGeNurbCurve3d::getFitPointAt(int i, OdGePoint3d& point) const
{
  if (i < 0 || i >= numFitPoints())
    return false;
  point = m_core.fitPoints.getPtr()[i];
  return true;
}

bool OdGeNurbCurve3d::getFitData(OdGePoint3dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                                 OdGeVector3d& startTangent, OdGeVector3d& endTangent) const
{
  OdGe::OdGeKnotParameterization param;
  return getFitData(fitPoints, fitTol, tangentsExist, startTangent, endTangent, param);
}

bool OdGeNurbCurve3d::getFitData(OdGePoint3dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                                 OdGeVector3d& startTangent, OdGeVector3d& endTangent,
                                 OdGe::OdGeKnotParameterization& knotParam) const
{
  if (!hasFitData())
    return false;
  fitPoints = m_core.fitPoints;
  fitTol = OdGeTol(m_core.fitTolerance);
  tangentsExist = m_core.tangentsExist;
  startTangent = m_core.startTangent;
  endTangent = m_core.endTangent;
  knotParam = m_core.knotParam;
  return true;
}

bool OdGeNurbCurve3d::getFitTangents(OdGeVector3d& startTangent, OdGeVector3d& endTangent) const
{
  if (!hasFitData())
    return false;
  startTangent = m_core.startTangent;
  endTangent = m_core.endTangent;
  return true;
}

bool OdGeNurbCurve3d::purgeFitData()
{
  const bool had = hasFitData();
  m_core.fitPoints.clear();
  m_core.tangentsExist = false;
  return had;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::insertKnot(double param)
{
  GeNurbsCore c(m_core);
  c.insertKnot(param, 1);
  m_core = c;
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::elevateDegree(int plusDegree)
{
  GeNurbsCore c(m_core);
  c.elevateDegree(plusDegree);
  m_core = c;
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::hardTrimByParams(double newStartParam, double newEndParam)
{
  GeNurbsCore c(m_core);
  c.hardTrim(newStartParam, newEndParam);
  m_core = c;
  return *this;
}

void OdGeNurbCurve3d::getInterval(OdGeInterval& interval) const
{
  if (m_core.isEmpty())
    interval.set(0.0, 0.0);
  else
    interval.set(m_core.startParam(), m_core.endParam());
}

OdGePoint3d OdGeNurbCurve3d::evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const
{
  return m_core.evaluate(param, numDeriv, derivs);
}

bool OdGeNurbCurve3d::isPeriodic(double& period) const { return periodOf(m_core, period); }

void OdGeNurbCurve3d::getSamplePoints(double fromParam, double toParam, double approxEps, OdGePoint3dArray& points,
                                     OdGeDoubleArray& params) const
{
  if (m_core.isEmpty())
  {
    points.clear();
    params.clear();
    return;
  }
  OdGeCurve3d::getSamplePoints(fromParam, toParam, approxEps, points, params);
}

bool OdGeNurbCurve3d::isPlanar(OdGePlane& plane, const OdGeTol& tol) const
{
  // The curve lies in the convex hull of its control points, so planar
  // control points make a planar curve, and a curve in a plane has its
  // control points in it.
  return GeCurveAlgorithms::fitPlane(m_core.ctrl, plane, tol);
}

void OdGeNurbCurve3d::getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const
{
  knotBreaks(m_core, fromParam, toParam, params);
}

// ---- OdGeNurbCurve2d -----------------------------------------------------

OdGeNurbCurve2d::OdGeNurbCurve2d() = default;

OdGeNurbCurve2d::OdGeNurbCurve2d(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
                                 bool isPeriodic)
{
  m_core.set(degree, knots, to3d(controlPoints), OdGeDoubleArray(), isPeriodic);
}

OdGeNurbCurve2d::OdGeNurbCurve2d(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
                                 const OdGeDoubleArray& weights, bool isPeriodic)
{
  m_core.set(degree, knots, to3d(controlPoints), weights, isPeriodic);
}

OdGeNurbCurve2d::OdGeNurbCurve2d(const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                                 const OdGeVector2d& endTangent, OdGe::OdGeKnotParameterization knotParam,
                                 const OdGeTol& fitTol)
{
  setFitData(fitPoints, startTangent, endTangent, knotParam, fitTol);
}

OdGeNurbCurve2d::OdGeNurbCurve2d(const OdGeLineSeg2d& line)
{
  const double k[4] = { 0.0, 0.0, 1.0, 1.0 };
  OdGePoint3dArray pts;
  pts.append(OdGePoint3d(line.startPoint().x, line.startPoint().y, 0.0));
  pts.append(OdGePoint3d(line.endPoint().x, line.endPoint().y, 0.0));
  m_core.set(1, OdGeKnotVector(4, k), pts, OdGeDoubleArray(), false);
}

OdGeNurbCurve2d::OdGeNurbCurve2d(const OdGeEllipArc2d& arc)
{
  const OdGeVector2d a = arc.majorAxis() * arc.majorRadius(), b = arc.minorAxis() * arc.minorRadius();
  conicToNurbs(m_core, OdGePoint3d(arc.center().x, arc.center().y, 0.0), OdGeVector3d(a.x, a.y, 0.0),
               OdGeVector3d(b.x, b.y, 0.0), arc.startAng(), arc.endAng());
}

OdGeNurbCurve2d& OdGeNurbCurve2d::set(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
                                      const OdGeDoubleArray& weights, bool isPeriodic)
{
  m_core.set(degree, knots, to3d(controlPoints), weights, isPeriodic);
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::transformBy(const OdGeMatrix2d& m)
{
  m_core.transformBy(to3d(m));
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::reverseParam()
{
  m_core.reverse();
  return *this;
}

OdGePoint2d OdGeNurbCurve2d::controlPointAt(int i) const
{
  checkIndex(i, numControlPoints());
  const OdGePoint3d& p = m_core.ctrl.getPtr()[i];
  return OdGePoint2d(p.x, p.y);
}

OdGeNurbCurve2d& OdGeNurbCurve2d::setControlPointAt(int i, const OdGePoint2d& p)
{
  checkIndex(i, numControlPoints());
  m_core.ctrl[unsigned(i)] = OdGePoint3d(p.x, p.y, 0.0);
  m_core.fitPoints.clear();
  return *this;
}

void OdGeNurbCurve2d::getControlPoints(OdGePoint2dArray& points) const { points = to2d(m_core.ctrl); }

double OdGeNurbCurve2d::weightAt(int i) const
{
  checkIndex(i, numControlPoints());
  return isRational() ? m_core.weights.getPtr()[i] : 1.0;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::setWeightAt(int i, double w)
{
  checkIndex(i, numControlPoints());
  checkWeight(w);
  if (!isRational())
    m_core.weights.resize(m_core.ctrl.size(), 1.0);
  m_core.weights[unsigned(i)] = w;
  m_core.fitPoints.clear();
  return *this;
}

void OdGeNurbCurve2d::getDefinitionData(int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                                        OdGePoint2dArray& controlPoints, OdGeDoubleArray& weights) const
{
  degree = m_core.degree;
  rational = m_core.isRational();
  periodic = m_core.periodic;
  knots = m_core.knots;
  controlPoints = to2d(m_core.ctrl);
  weights = m_core.weights;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::setFitData(const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                                             const OdGeVector2d& endTangent, const OdGeTol& fitTol)
{
  return setFitData(fitPoints, startTangent, endTangent, OdGe::kChord, fitTol);
}

OdGeNurbCurve2d& OdGeNurbCurve2d::setFitData(const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                                             const OdGeVector2d& endTangent, OdGe::OdGeKnotParameterization knotParam,
                                             const OdGeTol& fitTol)
{
  GeNurbsCore c;
  c.interpolate(to3d(fitPoints), OdGeVector3d(startTangent.x, startTangent.y, 0.0),
                OdGeVector3d(endTangent.x, endTangent.y, 0.0), knotParam, fitTol.equalPoint());
  m_core = c;
  return *this;
}

bool OdGeNurbCurve2d::getFitPointAt(int i, OdGePoint2d& point) const
{
  if (i < 0 || i >= numFitPoints())
    return false;
  const OdGePoint3d& p = m_core.fitPoints.getPtr()[i];
  point.set(p.x, p.y);
  return true;
}

bool OdGeNurbCurve2d::getFitData(OdGePoint2dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                                 OdGeVector2d& startTangent, OdGeVector2d& endTangent) const
{
  if (!hasFitData())
    return false;
  fitPoints = to2d(m_core.fitPoints);
  fitTol = OdGeTol(m_core.fitTolerance);
  tangentsExist = m_core.tangentsExist;
  startTangent.set(m_core.startTangent.x, m_core.startTangent.y);
  endTangent.set(m_core.endTangent.x, m_core.endTangent.y);
  return true;
}

bool OdGeNurbCurve2d::purgeFitData()
{
  const bool had = hasFitData();
  m_core.fitPoints.clear();
  m_core.tangentsExist = false;
  return had;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::insertKnot(double param)
{
  GeNurbsCore c(m_core);
  c.insertKnot(param, 1);
  m_core = c;
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::elevateDegree(int plusDegree)
{
  GeNurbsCore c(m_core);
  c.elevateDegree(plusDegree);
  m_core = c;
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::hardTrimByParams(double newStartParam, double newEndParam)
{
  GeNurbsCore c(m_core);
  c.hardTrim(newStartParam, newEndParam);
  m_core = c;
  return *this;
}

void OdGeNurbCurve2d::getInterval(OdGeInterval& interval) const
{
  if (m_core.isEmpty())
    interval.set(0.0, 0.0);
  else
    interval.set(m_core.startParam(), m_core.endParam());
}

OdGePoint2d OdGeNurbCurve2d::evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const
{
  OdGeVector3dArray d3;
  const OdGePoint3d p = m_core.evaluate(param, numDeriv, d3);
  derivs.clear();
  for (const OdGeVector3d& v : d3)
    derivs.append(OdGeVector2d(v.x, v.y));
  return OdGePoint2d(p.x, p.y);
}

bool OdGeNurbCurve2d::isPeriodic(double& period) const { return periodOf(m_core, period); }

void OdGeNurbCurve2d::getSamplePoints(double fromParam, double toParam, double approxEps, OdGePoint2dArray& points,
                                     OdGeDoubleArray& params) const
{
  if (m_core.isEmpty())
  {
    points.clear();
    params.clear();
    return;
  }
  OdGeCurve2d::getSamplePoints(fromParam, toParam, approxEps, points, params);
}

void OdGeNurbCurve2d::getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const
{
  knotBreaks(m_core, fromParam, toParam, params);
}
