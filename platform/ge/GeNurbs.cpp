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

  // The engine works in space; planar curves keep z = 0. These lift planar
  // data into it and drop it back, and pass spatial data through, so that
  // the one body below serves both curves.
  OdGePoint3d lift(const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); }
  OdGeVector3d lift(const OdGeVector2d& v) { return OdGeVector3d(v.x, v.y, 0.0); }
  const OdGePoint3d& lift(const OdGePoint3d& p) { return p; }
  const OdGeVector3d& lift(const OdGeVector3d& v) { return v; }
  const OdGePoint3dArray& lift(const OdGePoint3dArray& pts) { return pts; }
  OdGePoint3dArray lift(const OdGePoint2dArray& pts)
  {
    OdGePoint3dArray r;
    r.reserve(pts.size());
    for (const OdGePoint2d& p : pts)
      r.append(lift(p));
    return r;
  }

  void drop(const OdGePoint3d& p, OdGePoint3d& out) { out = p; }
  void drop(const OdGeVector3d& v, OdGeVector3d& out) { out = v; }
  void drop(const OdGePoint3dArray& pts, OdGePoint3dArray& out) { out = pts; }
  void drop(const OdGePoint3d& p, OdGePoint2d& out) { out.set(p.x, p.y); }
  void drop(const OdGeVector3d& v, OdGeVector2d& out) { out.set(v.x, v.y); }
  void drop(const OdGePoint3dArray& pts, OdGePoint2dArray& out)
  {
    OdGePoint2dArray r;
    r.reserve(pts.size());
    for (const OdGePoint3d& p : pts)
      r.append(OdGePoint2d(p.x, p.y));
    out = r;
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
    const int n = std::max(1, int(std::ceil(sweep / OdHalfPI - 1e-12)));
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

  void lineToNurbs(GeNurbsCore& core, const OdGePoint3d& start, const OdGePoint3d& end)
  {
    const double k[4] = { 0.0, 0.0, 1.0, 1.0 };
    OdGePoint3dArray pts;
    pts.append(start);
    pts.append(end);
    core.set(1, OdGeKnotVector(4, k), pts, OdGeDoubleArray(), false);
  }

  // Knot insertion, trimming and elevation work on a copy, so that a failure
  // leaves the curve as it was.
  template <class Op>
  void modifyCopy(GeNurbsCore& core, const Op& op)
  {
    GeNurbsCore c(core);
    op(c);
    core = c;
  }

  template <class P>
  P controlPoint(const GeNurbsCore& core, int i)
  {
    checkIndex(i, int(core.ctrl.size()));
    P p;
    drop(core.ctrl.getPtr()[i], p);
    return p;
  }

  void setControlPoint(GeNurbsCore& core, int i, const OdGePoint3d& p)
  {
    checkIndex(i, int(core.ctrl.size()));
    core.ctrl[unsigned(i)] = p;
    core.fitPoints.clear();
  }

  double weightOf(const GeNurbsCore& core, int i)
  {
    checkIndex(i, int(core.ctrl.size()));
    return core.isRational() ? core.weights.getPtr()[i] : 1.0;
  }

  void setWeight(GeNurbsCore& core, int i, double w)
  {
    checkIndex(i, int(core.ctrl.size()));
    checkWeight(w);
    if (!core.isRational())
      core.weights.resize(core.ctrl.size(), 1.0);
    core.weights[unsigned(i)] = w;
    core.fitPoints.clear();
  }

  template <class PointArray>
  void definitionOf(const GeNurbsCore& core, int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                    PointArray& controlPoints, OdGeDoubleArray& weights)
  {
    degree = core.degree;
    rational = core.isRational();
    periodic = core.periodic;
    knots = core.knots;
    drop(core.ctrl, controlPoints);
    weights = core.weights;
  }

  template <class PointArray, class V>
  void interpolateInto(GeNurbsCore& core, const PointArray& fitPoints, const V& startTangent, const V& endTangent,
                       OdGe::OdGeKnotParameterization knotParam, const OdGeTol& fitTol)
  {
    GeNurbsCore c;
    c.interpolate(lift(fitPoints), lift(startTangent), lift(endTangent), knotParam, fitTol.equalPoint());
    core = c;
  }

  template <class P>
  bool fitPointOf(const GeNurbsCore& core, int i, P& point)
  {
    if (i < 0 || i >= int(core.fitPoints.size()))
      return false;
    drop(core.fitPoints.getPtr()[i], point);
    return true;
  }

  template <class PointArray, class V>
  bool fitDataOf(const GeNurbsCore& core, PointArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                 V& startTangent, V& endTangent, OdGe::OdGeKnotParameterization& knotParam)
  {
    if (core.fitPoints.isEmpty())
      return false;
    drop(core.fitPoints, fitPoints);
    fitTol = OdGeTol(core.fitTolerance);
    tangentsExist = core.tangentsExist;
    drop(core.startTangent, startTangent);
    drop(core.endTangent, endTangent);
    knotParam = core.knotParam;
    return true;
  }

  bool purgeFit(GeNurbsCore& core)
  {
    const bool had = !core.fitPoints.isEmpty();
    core.fitPoints.clear();
    core.tangentsExist = false;
    return had;
  }

  void intervalOf(const GeNurbsCore& core, OdGeInterval& interval)
  {
    if (core.isEmpty())
      interval.set(0.0, 0.0);
    else
      interval.set(core.startParam(), core.endParam());
  }

  // An empty curve has nothing to sample; true when the arrays were just
  // cleared for that reason.
  template <class PointArray>
  bool emptySampling(const GeNurbsCore& core, PointArray& points, OdGeDoubleArray& params)
  {
    if (!core.isEmpty())
      return false;
    points.clear();
    params.clear();
    return true;
  }
}

// ---- OdGeNurbCurve3d -----------------------------------------------------

OdGeNurbCurve3d::OdGeNurbCurve3d() = default;

OdGeNurbCurve3d::OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                                 bool isPeriodic)
{
  m_core.set(degree, knots, lift(controlPoints), OdGeDoubleArray(), isPeriodic);
}

OdGeNurbCurve3d::OdGeNurbCurve3d(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                                 const OdGeDoubleArray& weights, bool isPeriodic)
{
  m_core.set(degree, knots, lift(controlPoints), weights, isPeriodic);
}

OdGeNurbCurve3d::OdGeNurbCurve3d(const OdGePoint3dArray& fitPoints, const OdGeVector3d& startTangent,
                                 const OdGeVector3d& endTangent, OdGe::OdGeKnotParameterization knotParam,
                                 const OdGeTol& fitTol)
{
  setFitData(fitPoints, startTangent, endTangent, knotParam, fitTol);
}

OdGeNurbCurve3d::OdGeNurbCurve3d(const OdGeLineSeg3d& line) { lineToNurbs(m_core, lift(line.startPoint()), lift(line.endPoint())); }

OdGeNurbCurve3d::OdGeNurbCurve3d(const OdGeEllipArc3d& arc)
{
  conicToNurbs(m_core, lift(arc.center()), lift(arc.majorAxis() * arc.majorRadius()),
               lift(arc.minorAxis() * arc.minorRadius()), arc.startAng(), arc.endAng());
}

OdGeNurbCurve3d& OdGeNurbCurve3d::set(int degree, const OdGeKnotVector& knots, const OdGePoint3dArray& controlPoints,
                                      const OdGeDoubleArray& weights, bool isPeriodic)
{
  m_core.set(degree, knots, lift(controlPoints), weights, isPeriodic);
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

OdGePoint3d OdGeNurbCurve3d::controlPointAt(int i) const { return controlPoint<OdGePoint3d>(m_core, i); }

OdGeNurbCurve3d& OdGeNurbCurve3d::setControlPointAt(int i, const OdGePoint3d& p)
{
  setControlPoint(m_core, i, lift(p));
  return *this;
}

double OdGeNurbCurve3d::weightAt(int i) const { return weightOf(m_core, i); }

OdGeNurbCurve3d& OdGeNurbCurve3d::setWeightAt(int i, double w)
{
  setWeight(m_core, i, w);
  return *this;
}

void OdGeNurbCurve3d::getDefinitionData(int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                                        OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights) const
{
  definitionOf(m_core, degree, rational, periodic, knots, controlPoints, weights);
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
  interpolateInto(m_core, fitPoints, startTangent, endTangent, knotParam, fitTol);
  return *this;
}

bool OdGeNurbCurve3d::getFitPointAt(int i, OdGePoint3d& point) const { return fitPointOf(m_core, i, point); }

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
  return fitDataOf(m_core, fitPoints, fitTol, tangentsExist, startTangent, endTangent, knotParam);
}

bool OdGeNurbCurve3d::getFitTangents(OdGeVector3d& startTangent, OdGeVector3d& endTangent) const
{
  if (!hasFitData())
    return false;
  startTangent = m_core.startTangent;
  endTangent = m_core.endTangent;
  return true;
}

bool OdGeNurbCurve3d::purgeFitData() { return purgeFit(m_core); }

OdGeNurbCurve3d& OdGeNurbCurve3d::insertKnot(double param)
{
  modifyCopy(m_core, [&](GeNurbsCore& c) { c.insertKnot(param, 1); });
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::elevateDegree(int plusDegree)
{
  modifyCopy(m_core, [&](GeNurbsCore& c) { c.elevateDegree(plusDegree); });
  return *this;
}

bool OdGeNurbCurve3d::addControlPointAt(double param, const OdGePoint3d& point, double weight)
{
  return m_core.addControlPoint(param, lift(point), weight);
}

bool OdGeNurbCurve3d::deleteControlPointAt(int index) { return m_core.deleteControlPoint(index); }

OdGeNurbCurve3d& OdGeNurbCurve3d::hardTrimByParams(double newStartParam, double newEndParam)
{
  modifyCopy(m_core, [&](GeNurbsCore& c) { c.hardTrim(newStartParam, newEndParam); });
  return *this;
}

void OdGeNurbCurve3d::getInterval(OdGeInterval& interval) const { intervalOf(m_core, interval); }

OdGePoint3d OdGeNurbCurve3d::evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const
{
  return m_core.evaluate(param, numDeriv, derivs);
}

bool OdGeNurbCurve3d::isPeriodic(double& period) const { return periodOf(m_core, period); }

void OdGeNurbCurve3d::getSamplePoints(double fromParam, double toParam, double approxEps, OdGePoint3dArray& points,
                                     OdGeDoubleArray& params) const
{
  if (!emptySampling(m_core, points, params))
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
  m_core.set(degree, knots, lift(controlPoints), OdGeDoubleArray(), isPeriodic);
}

OdGeNurbCurve2d::OdGeNurbCurve2d(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
                                 const OdGeDoubleArray& weights, bool isPeriodic)
{
  m_core.set(degree, knots, lift(controlPoints), weights, isPeriodic);
}

OdGeNurbCurve2d::OdGeNurbCurve2d(const OdGePoint2dArray& fitPoints, const OdGeVector2d& startTangent,
                                 const OdGeVector2d& endTangent, OdGe::OdGeKnotParameterization knotParam,
                                 const OdGeTol& fitTol)
{
  setFitData(fitPoints, startTangent, endTangent, knotParam, fitTol);
}

OdGeNurbCurve2d::OdGeNurbCurve2d(const OdGeLineSeg2d& line) { lineToNurbs(m_core, lift(line.startPoint()), lift(line.endPoint())); }

OdGeNurbCurve2d::OdGeNurbCurve2d(const OdGeEllipArc2d& arc)
{
  conicToNurbs(m_core, lift(arc.center()), lift(arc.majorAxis() * arc.majorRadius()),
               lift(arc.minorAxis() * arc.minorRadius()), arc.startAng(), arc.endAng());
}

OdGeNurbCurve2d& OdGeNurbCurve2d::set(int degree, const OdGeKnotVector& knots, const OdGePoint2dArray& controlPoints,
                                      const OdGeDoubleArray& weights, bool isPeriodic)
{
  m_core.set(degree, knots, lift(controlPoints), weights, isPeriodic);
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

OdGePoint2d OdGeNurbCurve2d::controlPointAt(int i) const { return controlPoint<OdGePoint2d>(m_core, i); }

OdGeNurbCurve2d& OdGeNurbCurve2d::setControlPointAt(int i, const OdGePoint2d& p)
{
  setControlPoint(m_core, i, lift(p));
  return *this;
}

void OdGeNurbCurve2d::getControlPoints(OdGePoint2dArray& points) const { drop(m_core.ctrl, points); }

double OdGeNurbCurve2d::weightAt(int i) const { return weightOf(m_core, i); }

OdGeNurbCurve2d& OdGeNurbCurve2d::setWeightAt(int i, double w)
{
  setWeight(m_core, i, w);
  return *this;
}

void OdGeNurbCurve2d::getDefinitionData(int& degree, bool& rational, bool& periodic, OdGeKnotVector& knots,
                                        OdGePoint2dArray& controlPoints, OdGeDoubleArray& weights) const
{
  definitionOf(m_core, degree, rational, periodic, knots, controlPoints, weights);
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
  interpolateInto(m_core, fitPoints, startTangent, endTangent, knotParam, fitTol);
  return *this;
}

bool OdGeNurbCurve2d::getFitPointAt(int i, OdGePoint2d& point) const { return fitPointOf(m_core, i, point); }

bool OdGeNurbCurve2d::getFitData(OdGePoint2dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                                 OdGeVector2d& startTangent, OdGeVector2d& endTangent) const
{
  OdGe::OdGeKnotParameterization param;
  return fitDataOf(m_core, fitPoints, fitTol, tangentsExist, startTangent, endTangent, param);
}

bool OdGeNurbCurve2d::getFitData(OdGePoint2dArray& fitPoints, OdGeTol& fitTol, bool& tangentsExist,
                                 OdGeVector2d& startTangent, OdGeVector2d& endTangent,
                                 OdGe::OdGeKnotParameterization& knotParam) const
{
  return fitDataOf(m_core, fitPoints, fitTol, tangentsExist, startTangent, endTangent, knotParam);
}

bool OdGeNurbCurve2d::purgeFitData() { return purgeFit(m_core); }

OdGeNurbCurve2d& OdGeNurbCurve2d::insertKnot(double param)
{
  modifyCopy(m_core, [&](GeNurbsCore& c) { c.insertKnot(param, 1); });
  return *this;
}

OdGeNurbCurve2d& OdGeNurbCurve2d::elevateDegree(int plusDegree)
{
  modifyCopy(m_core, [&](GeNurbsCore& c) { c.elevateDegree(plusDegree); });
  return *this;
}

bool OdGeNurbCurve2d::addControlPointAt(double param, const OdGePoint2d& point, double weight)
{
  return m_core.addControlPoint(param, lift(point), weight);
}

bool OdGeNurbCurve2d::deleteControlPointAt(int index) { return m_core.deleteControlPoint(index); }

OdGeNurbCurve2d& OdGeNurbCurve2d::hardTrimByParams(double newStartParam, double newEndParam)
{
  modifyCopy(m_core, [&](GeNurbsCore& c) { c.hardTrim(newStartParam, newEndParam); });
  return *this;
}

void OdGeNurbCurve2d::getInterval(OdGeInterval& interval) const { intervalOf(m_core, interval); }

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
  if (!emptySampling(m_core, points, params))
    OdGeCurve2d::getSamplePoints(fromParam, toParam, approxEps, points, params);
}

void OdGeNurbCurve2d::getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const
{
  knotBreaks(m_core, fromParam, toParam, params);
}
