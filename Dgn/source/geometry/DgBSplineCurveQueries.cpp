// What a B-spline curve answers from its cached curve: points, parameters,
// lengths, plane and normal, strokes, splitting, self-crossing and the
// filled area of a closed curve.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/DgBSplineCurveRecord.h"
#include "cells/DgClippedShell.h"
#include "linkages/DgGeometryUtils.h"
#include "geometry/DgNurbsData.h"
#include "elements/DgPoolLock.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "GeCurveAlgorithms.h"
#include "geometry/DgLinearElements.h"

namespace
{
constexpr double kParamTol = 1e-10;

double polygonLength(const OdGePoint3dArray& pts)
{
  double len = 0.0;
  for (unsigned i = 1; i < pts.size(); ++i)
    len += pts[i].distanceTo(pts[i - 1]);
  return len;
}

double boxDiagonal(const OdGePoint3dArray& pts)
{
  if (pts.isEmpty())
    return 0.0;
  OdGePoint3d lo = pts[0], hi = pts[0];
  for (const OdGePoint3d& p : pts)
  {
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    lo.z = std::min(lo.z, p.z);
    hi.x = std::max(hi.x, p.x);
    hi.y = std::max(hi.y, p.y);
    hi.z = std::max(hi.z, p.z);
  }
  const double d = lo.distanceTo(hi);
  return std::isfinite(d) ? d : 0.0;
}
} // namespace

double OdDgBSplineCurveImpl::toKit(double t) const
{
  const int n = m_cache.numKnots();
  if (n == 0)
    return t;
  const double k0 = m_cache.knotAt(0), kN = m_cache.knotAt(n - 1);
  return k0 + (kN - k0) * t;
}

double OdDgBSplineCurveImpl::fromKit(double u) const
{
  const int n = m_cache.numKnots();
  if (n == 0)
    return u;
  const double k0 = m_cache.knotAt(0), kN = m_cache.knotAt(n - 1);
  return kN != k0 ? (u - k0) / (kN - k0) : 0.0;
}

double OdDgBSplineCurveImpl::fallbackDeviation() const
{
  OdGePoint3dArray ctrl;
  if (m_cacheValid)
    m_cache.getControlPoints(ctrl);
  const double d = boxDiagonal(ctrl) / 1000.0;
  return d > 1e-10 ? d : 1e-6;
}

OdResult OdDgBSplineCurveImpl::evaluatePoint(double t, OdGePoint3d& point) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  if (!std::isfinite(t) || t < -kParamTol || t > 1.0 + kParamTol)
    return eInvalidInput;
  point = c->evalPoint(toKit(t));
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getParameterOfPoint(const OdGePoint3d& point, double& t) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  const double u = c->paramOf(point);
  const OdGeInterval iv = c->interval();
  if (u < iv.lowerBound() - kParamTol || u > iv.upperBound() + kParamTol)
  {
    t = u;
    return eOk;
  }
  t = fromKit(u);
  return c->evalPoint(u).isEqualTo(point) ? eOk : eInvalidInput;
}

OdResult OdDgBSplineCurveImpl::getStartParam(double& t) const
{
  if (!getNurbsCache())
    return eDegenerateGeometry;
  t = 0.0;
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getEndParam(double& t) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  t = fromKit(c->interval().upperBound());
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getStartPoint(OdGePoint3d& point) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  point = c->evalPoint(c->interval().lowerBound());
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getEndPoint(OdGePoint3d& point) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  point = c->evalPoint(c->interval().upperBound());
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getDistanceAtParameter(double t, double& dist) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  if (std::isnan(t))
    return eInvalidInput;
  const OdGeInterval iv = c->interval();
  const double u = std::min(std::max(toKit(t), iv.lowerBound()), iv.upperBound());
  OdGePoint3dArray ctrl;
  c->getControlPoints(ctrl);
  double tol = std::min(1e-6 * polygonLength(ctrl), 0.01);
  if (!(tol > 0.0))
    tol = 1e-9;
  dist = c->length(iv.lowerBound(), u, tol);
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getParameterAtDistance(double dist, double& t) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  if (!std::isfinite(dist))
    return eInvalidInput;
  const OdGeInterval iv = c->interval();
  const double a = iv.lowerBound(), b = iv.upperBound();
  if (dist <= 0.0)
  {
    t = fromKit(a);
    return eOk;
  }
  // The knot spans are measured once, each on its own: the running sums
  // place the distance in one span, and only that span is halved further.
  // Halving the whole curve measured pieces across many spans and their
  // kinks, each piece using up what one length may cost. A curve of very
  // many spans is measured in at most kMaxPieces runs of whole spans.
  constexpr std::size_t kMaxPieces = 8;
  OdGeDoubleArray distinct;
  c->knots().getDistinctKnots(distinct);
  std::vector<double> breaks;
  for (double k : distinct)
    if (k > a && k < b)
      breaks.push_back(k);
  std::vector<double> edges{a};
  const std::size_t every = breaks.size() / kMaxPieces + 1;
  for (std::size_t i = every - 1; i < breaks.size(); i += every)
    if (breaks[i] > edges.back())
      edges.push_back(breaks[i]);
  edges.push_back(b);
  const auto speedAt = [c](double u) {
    OdGeVector3dArray d;
    c->evalPoint(u, 1, d);
    return d.isEmpty() ? 0.0 : d[0].length();
  };
  // Each piece is measured as its length would be (split at its knots, to
  // the same tolerance, on one budget), keeping the short leaves the
  // measure settled on, until the running sum passes the distance; the
  // distance then falls in one leaf, where the speed varies little, so
  // Newton steps inside it (the length so far plus the rest over the
  // speed) close in on it at little cost a try. Measuring each
  // try as a length cost a whole measure a try: near a cusp, where a
  // measure uses up its budget, dozens of them.
  struct Leaf
  {
    double from, to, length;
  };
  std::vector<Leaf> leaves;
  double atLeaf = 0.0;
  bool found = false, finite = true;
  for (std::size_t k = 0; k + 1 < edges.size() && !found && finite; ++k)
  {
    leaves.clear();
    std::vector<double> cuts{edges[k]};
    for (double x : breaks)
      if (x > edges[k] && x < edges[k + 1])
        cuts.push_back(x);
    cuts.push_back(edges[k + 1]);
    int budget = 2 * GeCurveAlgorithms::kIntegrationBudget;
    const auto keep = [&leaves](double from, double to, double length) { leaves.push_back({from, to, length}); };
    for (std::size_t j = 0; j + 1 < cuts.size(); ++j)
      GeCurveAlgorithms::integrateSpanLeaves(speedAt, cuts[j], cuts[j + 1],
                                             GeCurveAlgorithms::gaussLegendre5(speedAt, cuts[j], cuts[j + 1]), 1e-9,
                                             0, budget, keep);
    std::sort(leaves.begin(), leaves.end(), [](const Leaf& x, const Leaf& y) { return x.from < y.from; });
    double sum = 0.0;
    for (const Leaf& l : leaves)
      sum += l.length;
    if (!std::isfinite(sum))
      finite = false;
    else if (atLeaf + sum >= dist)
      found = true;
    else
      atLeaf += sum;
  }
  if (finite && !found)
  {
    t = fromKit(b);
    return eOk;
  }
  OdGePoint3dArray ctrl;
  c->getControlPoints(ctrl);
  const double tol = std::max(1e-9, 1e-12 * polygonLength(ctrl));
  // The leaf that holds the distance, searched with a step that would
  // leave the bracket, or a speed of zero, halving the bracket instead.
  // At most 60 tries, so the search is bounded whatever the numbers. It
  // ends once the length at the try is within the tolerance the lengths
  // are measured to. Lengths that are not finite leave the whole curve to
  // the search.
  double lo = a, hi = b, from = a, atFrom = 0.0, bracket = 0.0;
  if (finite)
  {
    std::size_t at = 0;
    while (at + 1 < leaves.size() && atLeaf + leaves[at].length < dist)
      atLeaf += leaves[at++].length;
    if (!leaves.empty())
    {
      from = lo = leaves[at].from;
      hi = leaves[at].to;
      bracket = leaves[at].length;
    }
    atFrom = atLeaf;
  }
  double atLo = atFrom;
  // A leaf may still hold a kink of the speed (a cusp, where the measure
  // stopped at its depth): each try is measured adaptively too, on a small
  // budget of its own, which a leaf where the speed is smooth does not
  // touch.
  const auto lengthTo = [&](double u) {
    int budget = GeCurveAlgorithms::kIntegrationBudget / 16;
    return atFrom + (u > from ? GeCurveAlgorithms::integrate(speedAt, from, u, tol, 0, budget) : 0.0);
  };
  double u = 0.5 * (lo + hi);
  if (bracket > 0.0 && std::isfinite(bracket))
    u = lo + (hi - lo) * std::min(std::max((dist - atLo) / bracket, 0.0), 1.0);
  double atU = lengthTo(u);
  for (int i = 0; i < 60 && std::isfinite(atU) && std::fabs(atU - dist) > tol && hi - lo > 0.0; ++i)
  {
    if (atU < dist)
    {
      lo = u;
      atLo = atU;
    }
    else
      hi = u;
    const double speed = speedAt(u);
    double next = speed > 0.0 ? u + (dist - atU) / speed : lo - 1.0;
    if (!(next > lo && next < hi))
      next = 0.5 * (lo + hi);
    if (next == u)
      break;
    atU = lengthTo(next);
    u = next;
  }
  t = fromKit(u);
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getFirstDerivative(double t, OdGeVector3d& deriv) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  const double u = toKit(t);
  const OdGeInterval iv = c->interval();
  if (!std::isfinite(u) || u < iv.lowerBound() - kParamTol || u > iv.upperBound() + kParamTol)
    return eInvalidInput;
  OdGeVector3dArray d;
  c->evalPoint(u, 1, d);
  deriv = d.isEmpty() ? OdGeVector3d() : d[0];
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getSecondDerivative(double t, OdGeVector3d& deriv) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  const double u = toKit(t);
  const OdGeInterval iv = c->interval();
  if (!std::isfinite(u) || u < iv.lowerBound() - kParamTol || u > iv.upperBound() + kParamTol)
    return eInvalidInput;
  OdGeVector3dArray d;
  c->evalPoint(u, 2, d);
  deriv = d.size() < 2 ? OdGeVector3d() : d[1];
  return eOk;
}

OdResult OdDgBSplineCurveImpl::getPlane(OdGePlane& plane) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  OdGePoint3dArray ctrl;
  c->getControlPoints(ctrl);
  const double tol = std::max(1e-4 * boxDiagonal(ctrl), 1e-10);
  return c->isPlanar(plane, OdGeTol(tol, tol)) ? eOk : eNotApplicable;
}

OdResult OdDgBSplineCurveImpl::getArea(double& area) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  OdGePlane plane;
  if (getPlane(plane) != eOk)
    return eNotApplicable;
  OdGePoint3dArray ctrl;
  c->getControlPoints(ctrl);
  const double tol = std::max(1e-4 * boxDiagonal(ctrl), 1e-10);
  OdGePoint3dArray pts;
  OdGeDoubleArray params;
  const OdGeInterval iv = c->interval();
  c->getSamplePoints(iv.lowerBound(), iv.upperBound(), tol * 1e-2, pts, params);
  if (pts.size() < 3)
    return eNotApplicable;
  const std::vector<OdGePoint3d> list(pts.begin(), pts.end());
  area = std::fabs(computeDoubledSignedArea(list, plane.normal())) / 2.0;
  return std::isfinite(area) ? eOk : eNotApplicable;
}

bool OdDgBSplineCurveImpl::hasNoControlPoints() const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  return !c || c->numControlPoints() == 0;
}

OdResult OdDgBSplineCurveImpl::getSplitCurves(const OdGeDoubleArray& params,
                                              std::vector<OdGeNurbCurve3d>& pieces) const
{
  pieces.clear();
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return eDegenerateGeometry;
  std::vector<double> sorted(params.begin(), params.end());
  sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [](double v) { return !std::isfinite(v); }),
               sorted.end());
  std::sort(sorted.begin(), sorted.end());
  OdGeNurbCurve3d work = *c;
  const double tol = c->knots().tolerance();
  double before = 0.0;
  bool first = true;
  for (double t : sorted)
  {
    const double u = toKit(t);
    const OdGeInterval iv = work.interval();
    const bool repeat = !first && std::fabs(t - before) <= kParamTol;
    before = t;
    first = false;
    if (u < iv.lowerBound() + tol || repeat)
      continue;
    if (u > iv.upperBound() - tol)
      break;
    OdGeNurbCurve3d head = work, tail = work;
    try
    {
      head.hardTrimByParams(iv.lowerBound(), u);
      tail.hardTrimByParams(u, iv.upperBound());
    }
    catch (const OdError&)
    {
      break;
    }
    head.purgeFitData();
    pieces.push_back(head);
    work = tail;
  }
  work.purgeFitData();
  pieces.push_back(work);
  return eOk;
}

bool OdDgBSplineCurveImpl::getStrokePoints(OdGePoint3dArray& points, double deviation) const
{
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return false;
  if (!(deviation > 0.0) || !std::isfinite(deviation))
    deviation = fallbackDeviation();
  try
  {
    OdGeDoubleArray params;
    const OdGeInterval iv = c->interval();
    c->getSamplePoints(iv.lowerBound(), iv.upperBound(), deviation, points, params);
  }
  catch (const OdError&)
  {
    points = isInterpolationCurve() ? m_fitPoints : m_poles;
  }
  return true;
}

bool OdDgBSplineCurveImpl::getNormal(OdGeVector3d& normal) const
{
  if (!m_owner.is3d())
  {
    normal = OdGeVector3d::kZAxis;
    return true;
  }
  const OdGeNurbCurve3d* c = getNurbsCache();
  if (!c)
    return false;
  OdGePoint3dArray ctrl;
  c->getControlPoints(ctrl);
  normal = computePointListNormal(std::vector<OdGePoint3d>(ctrl.begin(), ctrl.end()), false, 1e-5, 0.01);
  return true;
}

bool OdDgBSplineCurveImpl::isSelfIntersecting() const
{
  if (!m_derivedStale)
    return m_selfIntersecting;
  bool answer = false;
  if (isClosed() && loadGeometry())
  {
    const OdGePoint3dArray& polygon = m_poles.isEmpty() ? m_fitPoints : m_poles;
    const double tol = boxDiagonal(polygon) / 1000.0;
    // The pairwise test is quadratic: polygons beyond a few thousand points
    // are not tested and count as not crossing.
    if (polygon.size() <= 4096 && odDgIsPolygonSelfIntersecting(polygon, tol))
    {
      if (const OdGeNurbCurve3d* c = getNurbsCache())
      {
        OdDgElementPoolLock lock(m_owner.elementId(), m_owner.database());
        OdGePoint3dArray pts;
        OdGeDoubleArray params;
        const OdGeInterval iv = c->interval();
        c->getSamplePoints(iv.lowerBound(), iv.upperBound(), tol > 0 ? tol : fallbackDeviation(), pts, params);
        answer = pts.size() <= 4096 && odDgIsPolygonSelfIntersecting(pts, tol);
      }
    }
  }
  OdDgElementPoolLock lock(m_owner.elementId(), m_owner.database());
  m_selfIntersecting = answer;
  m_derivedStale = false;
  m_fillDeviation = -1.0;
  return answer;
}

bool OdDgBSplineCurveImpl::getFillShell(OdGePoint3dArray& vertices, std::vector<OdInt32>& faces,
                                        double deviation) const
{
  bool answer = false;
  // Asked before the lock is taken: a fresh answer takes it too, and
  // forgets the kept shell.
  const bool crossing = std::isfinite(deviation) && deviation >= 0.0 && isSelfIntersecting();
  if (!(deviation >= 0.0) || !std::isfinite(deviation))
    answer = false;
  else if (std::fabs(deviation - m_fillDeviation) > 1e-10)
  {
    OdDgElementPoolLock lock(m_owner.elementId(), m_owner.database());
    m_fillVertices.clear();
    m_fillFaces.clear();
    if (const OdGeNurbCurve3d* c = getNurbsCache())
    {
      OdGePoint3dArray pts;
      OdGeDoubleArray params;
      const OdGeInterval iv = c->interval();
      c->getSamplePoints(iv.lowerBound(), iv.upperBound(), deviation > 0 ? deviation : fallbackDeviation(), pts,
                         params);
      // The closed outline is the one loop of the area, in its own plane
      // (a loop that leaves it a little is still filled). A complex clip
      // boundary fills by the even-odd rule, so an outline that crosses
      // itself keeps the regions it winds round an odd number of times,
      // each a face of its own.
      const std::vector<OdGePoint3d> loop(pts.begin(), pts.end());
      std::vector<OdGePoint3d> shellPoints;
      std::vector<OdInt32> shellFaces;
      if (crossing)
        answer = odDgEvenOddFillShell(loop, true, shellPoints, shellFaces);
      else
      {
        OdStaticRxObject<OdGiCreateClippedShellContours> collector;
        answer = odDgDrawWithComplexClipBoundary(collector, {loop}, nullptr, true, shellPoints, shellFaces,
                                                 deviation > 0 ? deviation : fallbackDeviation());
      }
      if (answer)
      {
        for (const OdGePoint3d& q : shellPoints)
          m_fillVertices.append(q);
        m_fillFaces = shellFaces;
      }
      else
        m_fillFaces.clear();
    }
    m_fillDeviation = deviation;
  }
  else
    answer = !m_fillFaces.empty();
  vertices = m_fillVertices;
  faces = m_fillFaces;
  return answer;
}

bool OdDgBSplineCurveImpl::isPlanarCached() const
{
  if (!m_planarKnown)
  {
    OdGePlane plane;
    m_planar = getPlane(plane) == eOk;
    m_planarKnown = true;
  }
  return m_planar;
}
