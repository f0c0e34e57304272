// What every curve can do through its own evaluation: sampling, length,
// closest parameter, extents and planarity.

#include <cmath>
#include <limits>

#include "GeCurveAlgorithms.h"
#include "OdError.h"
#include "OdGeCurve2d.h"
#include "OdGeCurve3d.h"
#include "OdGePlane.h"

bool GeCurveAlgorithms::fitPlane(const OdGePoint3dArray& pts, OdGePlane& plane, const OdGeTol& tol)
{
  if (pts.isEmpty())
    return false;
  const OdGePoint3d* p = pts.getPtr();
  const unsigned n = pts.size();
  unsigned i1 = 0;
  for (unsigned i = 1; i < n; ++i)
    if (p[i].distanceTo(p[0]) > p[i1].distanceTo(p[0]))
      i1 = i;
  if (p[i1].distanceTo(p[0]) <= tol.equalPoint())
  {
    plane.set(p[0], OdGeVector3d::kZAxis);
    return true;
  }
  const OdGeVector3d dir = (p[i1] - p[0]).normal();
  unsigned i2 = 0;
  double best = -1.0;
  for (unsigned i = 0; i < n; ++i)
  {
    const double d = (p[i] - p[0]).crossProduct(dir).length();
    if (d > best) { best = d; i2 = i; }
  }
  if (best <= tol.equalPoint())
  {
    plane.set(p[0], dir.perpVector());
    return true;
  }
  OdGePlane candidate(p[0], (p[i1] - p[0]).crossProduct(p[i2] - p[0]));
  for (unsigned i = 0; i < n; ++i)
    if (!candidate.isOn(p[i], tol))
      return false;
  plane = candidate;
  return true;
}

// ---- OdGeCurve3d ---------------------------------------------------------

OdGePoint3d OdGeCurve3d::evalPoint(double param) const
{
  OdGeVector3dArray none;
  return evalPoint(param, 0, none);
}

bool OdGeCurve3d::hasStartPoint(OdGePoint3d& p) const
{
  const OdGeInterval i = interval();
  if (!i.isBoundedBelow())
    return false;
  p = evalPoint(i.lowerBound());
  return true;
}

bool OdGeCurve3d::hasEndPoint(OdGePoint3d& p) const
{
  const OdGeInterval i = interval();
  if (!i.isBoundedAbove())
    return false;
  p = evalPoint(i.upperBound());
  return true;
}

bool OdGeCurve3d::isClosed(const OdGeTol& tol) const
{
  OdGePoint3d s, e;
  return hasStartPoint(s) && hasEndPoint(e) && s.isEqualTo(e, tol);
}

bool OdGeCurve3d::isPeriodic(double& period) const
{
  period = 0.0;
  return false;
}

void OdGeCurve3d::getBreakParams(double, double, OdGeDoubleArray& params) const { params.clear(); }

double OdGeCurve3d::paramOf(const OdGePoint3d& p, const OdGeTol&) const
{
  const OdGeInterval i = interval();
  if (!i.isBounded())
    return 0.0;
  OdGeDoubleArray breaks;
  getBreakParams(i.lowerBound(), i.upperBound(), breaks);
  const double t = GeCurveAlgorithms::closestParam(i.lowerBound(), i.upperBound(), breaks, p,
                                                   [this](double u) { return evalPoint(u); });
  auto evalD = [this](double u, OdGePoint3d& c, OdGeVector3d& d1, OdGeVector3d& d2) {
    OdGeVector3dArray d;
    c = evalPoint(u, 2, d);
    d1 = d.size() > 0 ? d[0] : OdGeVector3d();
    d2 = d.size() > 1 ? d[1] : OdGeVector3d();
  };
  return GeCurveAlgorithms::refineClosestParam<OdGePoint3d, OdGeVector3d>(t, i.lowerBound(), i.upperBound(), p, evalD);
}

OdGePoint3d OdGeCurve3d::closestPointTo(const OdGePoint3d& p, const OdGeTol& tol) const
{
  return evalPoint(paramOf(p, tol));
}

bool OdGeCurve3d::isOn(const OdGePoint3d& p, const OdGeTol& tol) const
{
  return closestPointTo(p, tol).isEqualTo(p, tol);
}

double OdGeCurve3d::distanceTo(const OdGePoint3d& p, const OdGeTol& tol) const
{
  return closestPointTo(p, tol).distanceTo(p);
}

double OdGeCurve3d::length(double fromParam, double toParam, double tol) const
{
  if (!std::isfinite(fromParam) || !std::isfinite(toParam))
    return std::numeric_limits<double>::infinity();
  if (fromParam > toParam)
    std::swap(fromParam, toParam);
  OdGeDoubleArray breaks;
  getBreakParams(fromParam, toParam, breaks);
  const std::vector<double> s = GeCurveAlgorithms::splitParams(fromParam, toParam, breaks);
  auto speed = [this](double t) {
    OdGeVector3dArray d;
    evalPoint(t, 1, d);
    return d.isEmpty() ? 0.0 : d.first().length();
  };
  double len = 0.0;
  for (size_t k = 0; k + 1 < s.size(); ++k)
    len += GeCurveAlgorithms::integrate(speed, s[k], s[k + 1], tol);
  return len;
}

double OdGeCurve3d::length() const
{
  const OdGeInterval i = interval();
  if (!i.isBounded())
    return std::numeric_limits<double>::infinity();
  return length(i.lowerBound(), i.upperBound());
}

void OdGeCurve3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                  OdGePoint3dArray& points, OdGeDoubleArray& params) const
{
  OdGeDoubleArray breaks;
  getBreakParams(std::min(fromParam, toParam), std::max(fromParam, toParam), breaks);
  GeCurveAlgorithms::sample<OdGePoint3d>(fromParam, toParam, approxEps, breaks,
                                         [this](double t) { return evalPoint(t); }, points, params);
}

void OdGeCurve3d::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                     OdGePoint3dArray& points, OdGeDoubleArray* params) const
{
  OdGePoint3dArray pts;
  OdGeDoubleArray prms;
  getSamplePoints(fromParam, toParam, approxEps, pts, prms);
  points.reserve(points.size() + pts.size());
  points.append(pts);
  if (params)
  {
    params->reserve(params->size() + prms.size());
    params->append(prms);
  }
}

void OdGeCurve3d::getSamplePoints(int numSample, OdGePoint3dArray& points) const
{
  points.clear();
  const OdGeInterval i = interval();
  if (numSample <= 0 || !i.isBounded())
    return;
  const unsigned n = std::min<unsigned>(unsigned(numSample), GeCurveAlgorithms::kMaxSamples);
  points.reserve(n);
  for (unsigned k = 0; k < n; ++k)
    points.append(evalPoint(n == 1 ? i.lowerBound() : i.lowerBound() + i.length() * k / (n - 1)));
}

OdGeExtents3d OdGeCurve3d::getGeomExtents() const
{
  const OdGeInterval i = interval();
  if (!i.isBounded())
    return OdGeExtents3d();
  return getGeomExtents(i.lowerBound(), i.upperBound());
}

OdGeExtents3d OdGeCurve3d::getGeomExtents(double fromParam, double toParam) const
{
  // A fine deviation relative to the curve's own size: the sampled box then
  // differs from the true one by far less than anything drawn.
  OdGePoint3dArray coarse;
  OdGeDoubleArray params;
  getSamplePoints(fromParam, toParam, 0.0, coarse, params);
  OdGeExtents3d e;
  e.addPoints(coarse.getPtr(), coarse.size());
  const double size = e.isValidExtents() ? e.diagonal().length() : 0.0;
  if (size > 0.0)
  {
    OdGePoint3dArray fine;
    getSamplePoints(fromParam, toParam, size * 1.e-5, fine, params);
    e.addPoints(fine.getPtr(), fine.size());
  }
  return e;
}

bool OdGeCurve3d::isPlanar(OdGePlane& plane, const OdGeTol& tol) const
{
  const OdGeInterval i = interval();
  if (!i.isBounded())
    return false;
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  getSamplePoints(i.lowerBound(), i.upperBound(), 0.0, pts, params);
  return GeCurveAlgorithms::fitPlane(pts, plane, tol);
}

// ---- OdGeCurve2d ---------------------------------------------------------

OdGePoint2d OdGeCurve2d::evalPoint(double param) const
{
  OdGeVector2dArray none;
  return evalPoint(param, 0, none);
}

bool OdGeCurve2d::hasStartPoint(OdGePoint2d& p) const
{
  const OdGeInterval i = interval();
  if (!i.isBoundedBelow())
    return false;
  p = evalPoint(i.lowerBound());
  return true;
}

bool OdGeCurve2d::hasEndPoint(OdGePoint2d& p) const
{
  const OdGeInterval i = interval();
  if (!i.isBoundedAbove())
    return false;
  p = evalPoint(i.upperBound());
  return true;
}

bool OdGeCurve2d::isClosed(const OdGeTol& tol) const
{
  OdGePoint2d s, e;
  return hasStartPoint(s) && hasEndPoint(e) && s.isEqualTo(e, tol);
}

bool OdGeCurve2d::isPeriodic(double& period) const
{
  period = 0.0;
  return false;
}

void OdGeCurve2d::getBreakParams(double, double, OdGeDoubleArray& params) const { params.clear(); }

double OdGeCurve2d::paramOf(const OdGePoint2d& p, const OdGeTol&) const
{
  const OdGeInterval i = interval();
  if (!i.isBounded())
    return 0.0;
  OdGeDoubleArray breaks;
  getBreakParams(i.lowerBound(), i.upperBound(), breaks);
  const double t = GeCurveAlgorithms::closestParam(i.lowerBound(), i.upperBound(), breaks, p,
                                                   [this](double u) { return evalPoint(u); });
  auto evalD = [this](double u, OdGePoint2d& c, OdGeVector2d& d1, OdGeVector2d& d2) {
    OdGeVector2dArray d;
    c = evalPoint(u, 2, d);
    d1 = d.size() > 0 ? d[0] : OdGeVector2d();
    d2 = d.size() > 1 ? d[1] : OdGeVector2d();
  };
  return GeCurveAlgorithms::refineClosestParam<OdGePoint2d, OdGeVector2d>(t, i.lowerBound(), i.upperBound(), p, evalD);
}

OdGePoint2d OdGeCurve2d::closestPointTo(const OdGePoint2d& p, const OdGeTol& tol) const
{
  return evalPoint(paramOf(p, tol));
}

bool OdGeCurve2d::isOn(const OdGePoint2d& p, const OdGeTol& tol) const
{
  return closestPointTo(p, tol).isEqualTo(p, tol);
}

double OdGeCurve2d::length(double fromParam, double toParam, double tol) const
{
  if (!std::isfinite(fromParam) || !std::isfinite(toParam))
    return std::numeric_limits<double>::infinity();
  if (fromParam > toParam)
    std::swap(fromParam, toParam);
  OdGeDoubleArray breaks;
  getBreakParams(fromParam, toParam, breaks);
  const std::vector<double> s = GeCurveAlgorithms::splitParams(fromParam, toParam, breaks);
  auto speed = [this](double t) {
    OdGeVector2dArray d;
    evalPoint(t, 1, d);
    return d.isEmpty() ? 0.0 : d.first().length();
  };
  double len = 0.0;
  for (size_t k = 0; k + 1 < s.size(); ++k)
    len += GeCurveAlgorithms::integrate(speed, s[k], s[k + 1], tol);
  return len;
}

double OdGeCurve2d::length() const
{
  const OdGeInterval i = interval();
  if (!i.isBounded())
    return std::numeric_limits<double>::infinity();
  return length(i.lowerBound(), i.upperBound());
}

void OdGeCurve2d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                  OdGePoint2dArray& points, OdGeDoubleArray& params) const
{
  OdGeDoubleArray breaks;
  getBreakParams(std::min(fromParam, toParam), std::max(fromParam, toParam), breaks);
  GeCurveAlgorithms::sample<OdGePoint2d>(fromParam, toParam, approxEps, breaks,
                                         [this](double t) { return evalPoint(t); }, points, params);
}

void OdGeCurve2d::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                     OdGePoint2dArray& points, OdGeDoubleArray* params) const
{
  OdGePoint2dArray pts;
  OdGeDoubleArray prms;
  getSamplePoints(fromParam, toParam, approxEps, pts, prms);
  points.reserve(points.size() + pts.size());
  points.append(pts);
  if (params)
  {
    params->reserve(params->size() + prms.size());
    params->append(prms);
  }
}

void OdGeCurve2d::getSamplePoints(int numSample, OdGePoint2dArray& points) const
{
  points.clear();
  const OdGeInterval i = interval();
  if (numSample <= 0 || !i.isBounded())
    return;
  const unsigned n = std::min<unsigned>(unsigned(numSample), GeCurveAlgorithms::kMaxSamples);
  points.reserve(n);
  for (unsigned k = 0; k < n; ++k)
    points.append(evalPoint(n == 1 ? i.lowerBound() : i.lowerBound() + i.length() * k / (n - 1)));
}

OdGeExtents2d OdGeCurve2d::getGeomExtents() const
{
  const OdGeInterval i = interval();
  if (!i.isBounded())
    return OdGeExtents2d();
  return getGeomExtents(i.lowerBound(), i.upperBound());
}

OdGeExtents2d OdGeCurve2d::getGeomExtents(double fromParam, double toParam) const
{
  OdGePoint2dArray coarse;
  OdGeDoubleArray params;
  getSamplePoints(fromParam, toParam, 0.0, coarse, params);
  OdGeExtents2d e;
  e.addPoints(coarse.getPtr(), coarse.size());
  const double size = e.isValidExtents() ? e.diagonal().length() : 0.0;
  if (size > 0.0)
  {
    OdGePoint2dArray fine;
    getSamplePoints(fromParam, toParam, size * 1.e-5, fine, params);
    e.addPoints(fine.getPtr(), fine.size());
  }
  return e;
}
