// What every curve can do through its own evaluation: sampling, length,
// closest parameter, extents and planarity.

#include <cmath>
#include <limits>
#include <type_traits>

#include "GeCurveAlgorithms.h"
#include "OdError.h"
#include "OdGeCurve2d.h"
#include "OdGeCurve3d.h"
#include "OdGePlane.h"

// Takes the point farthest from the first as a direction, then the point farthest from that line
// to fix the normal, and finally tests all points against the plane. Widely spaced points keep the
// normal stable. Whenever the answer is false, the caller's plane holds its earlier value.
bool GeCurveAlgorithms::fitPlane(const OdGePoint3dArray& pts, OdGePlane& plane, const OdGeTol& tol)
{
  if (pts.isEmpty())
    return false;
  // A planarity query answers and never throws: a normal too short to give
  // a plane (points so close, or so far apart, that the products underflow
  // or overflow) leaves the question open rather than failing the caller.
  auto setPlane = [&plane](const OdGePoint3d& origin, const OdGeVector3d& normal) {
    const OdGeVector3d unit = normal.normal();
    if (unit.isZeroLength() || !std::isfinite(unit.x) || !std::isfinite(unit.y) || !std::isfinite(unit.z))
      return false;
    plane.set(origin, unit);
    return true;
  };
  const OdGePoint3d* p = pts.getPtr();
  const unsigned n = pts.size();
  unsigned i1 = 0;
  for (unsigned i = 1; i < n; ++i)
    if (p[i].distanceTo(p[0]) > p[i1].distanceTo(p[0]))
      i1 = i;
  // All points coincide within tolerance, so any plane through them fits; the one with the Z axis
  // as normal is chosen.
  if (p[i1].distanceTo(p[0]) <= tol.equalPoint())
    return setPlane(p[0], OdGeVector3d::kZAxis);
  const OdGeVector3d dir = (p[i1] - p[0]).normal();
  unsigned i2 = 0;
  double best = -1.0;
  for (unsigned i = 0; i < n; ++i)
  {
    // Since dir has unit length, the cross product's length is the distance from the line. For
    // points (0,0,0), (10,0,0) and (3,4,0), dir is the X axis and the third point scores 4.
    const double d = (p[i] - p[0]).crossProduct(dir).length();
    if (d > best) { best = d; i2 = i; }
  }
  // Collinear points lie in many planes, so one containing the line is picked through a vector
  // perpendicular to it.
  if (best <= tol.equalPoint())
    return setPlane(p[0], dir.perpVector());
  // The membership test needs the candidate already stored in plane, so the caller's value is
  // saved here to be put back if a point lies off it.
  const OdGePlane kept = plane;
  // Across the unit direction the normal is as long as the third point is
  // far from the line, which is past the tolerance by now.
  if (!setPlane(p[0], dir.crossProduct(p[i2] - p[0])))
    return false;
  for (unsigned i = 0; i < n; ++i)
    if (!plane.isOn(p[i], tol))
    {
      plane = kept;
      return false;
    }
  return true;
}

namespace
{
  // The planar and spatial curve bases share every generic algorithm; they
  // differ only in their point, vector and box types. Breaks come through
  // a callback because getBreakParams is protected.
  template <class Curve>
  using PointOf = std::decay_t<decltype(std::declval<const Curve&>().evalPoint(0.0))>;

  // Returns false and leaves p untouched when the curve has no lower bound; endPoint does the same
  // for the upper bound.
  template <class Curve, class P>
  bool startPoint(const Curve& c, P& p)
  {
    const OdGeInterval i = c.interval();
    if (!i.isBoundedBelow())
      return false;
    p = c.evalPoint(i.lowerBound());
    return true;
  }

  template <class Curve, class P>
  bool endPoint(const Curve& c, P& p)
  {
    const OdGeInterval i = c.interval();
    if (!i.isBoundedAbove())
      return false;
    p = c.evalPoint(i.upperBound());
    return true;
  }

  // A curve unbounded at either end is not closed, since the chain stops at the first missing end
  // point.
  template <class Curve>
  bool closed(const Curve& c, const OdGeTol& tol)
  {
    PointOf<Curve> s, e;
    return c.hasStartPoint(s) && c.hasEndPoint(e) && s.isEqualTo(e, tol);
  }

  // Works in two stages: a search over the whole interval, informed by the breaks, supplies a
  // starting parameter, which is then refined with first and second derivatives. An unbounded
  // curve gets 0.0, which a caller can't tell from a real result. VectorArray has to be named by
  // the caller because no argument reveals it.
  template <class VectorArray, class Curve, class P, class Breaks>
  double closestParam(const Curve& c, const P& p, const Breaks& getBreaks)
  {
    using V = std::decay_t<decltype(std::declval<VectorArray&>()[0])>;
    const OdGeInterval i = c.interval();
    if (!i.isBounded())
      return 0.0;
    OdGeDoubleArray breaks;
    getBreaks(i.lowerBound(), i.upperBound(), breaks);
    const double t = GeCurveAlgorithms::closestParam(i.lowerBound(), i.upperBound(), breaks, p,
                                                     [&c](double u) { return c.evalPoint(u); });
    auto evalD = [&c](double u, P& pt, V& d1, V& d2) {
      VectorArray d;
      pt = c.evalPoint(u, 2, d);
      // A curve may return fewer derivatives than requested; the missing ones are passed on as
      // default vectors instead of being read past the array's end.
      d1 = d.size() > 0 ? d[0] : V();
      d2 = d.size() > 1 ? d[1] : V();
    };
    return GeCurveAlgorithms::refineClosestParam<P, V>(t, i.lowerBound(), i.upperBound(), p, evalD);
  }

  // Integrates the length of the first derivative over the parameter range. An infinite or NaN
  // limit gives infinity at once, before any integration begins.
  template <class VectorArray, class Curve, class Breaks>
  double arcLength(const Curve& c, double fromParam, double toParam, double tol, const Breaks& getBreaks)
  {
    if (!std::isfinite(fromParam) || !std::isfinite(toParam))
      return std::numeric_limits<double>::infinity();
    // Ordering the limits makes the length independent of direction and gives getBreaks an
    // ascending range.
    if (fromParam > toParam)
      std::swap(fromParam, toParam);
    OdGeDoubleArray breaks;
    getBreaks(fromParam, toParam, breaks);
    // Neighbouring entries of s bound one span, so a jump in speed at a break falls between two
    // integrals and not inside one.
    const std::vector<double> s = GeCurveAlgorithms::splitParams(fromParam, toParam, breaks);
    auto speed = [&c](double t) {
      VectorArray d;
      c.evalPoint(t, 1, d);
      // With no derivative available the speed counts as zero, so such a stretch adds nothing.
      return d.isEmpty() ? 0.0 : d.first().length();
    };
    // One budget for every span: a curve of many short spans still ends.
    int budget = 2 * GeCurveAlgorithms::kIntegrationBudget;
    double len = 0.0;
    // Written as k + 1 < size because size() - 1 would wrap round to a huge value for an empty
    // vector.
    for (size_t k = 0; k + 1 < s.size(); ++k)
      len += GeCurveAlgorithms::integrate(speed, s[k], s[k + 1], tol, 0, budget);
    return len;
  }

  template <class Curve>
  double wholeLength(const Curve& c)
  {
    const OdGeInterval i = c.interval();
    if (!i.isBounded())
      return std::numeric_limits<double>::infinity();
    // Goes through the curve's ranged length, so a curve with its own version, such as the
    // composite that sums its pieces, is measured by that.
    return c.length(i.lowerBound(), i.upperBound());
  }

  // Breaks are requested in ascending order, but the sampler receives the limits as given, so the
  // direction of the request reaches it.
  template <class Curve, class PointArray, class Breaks>
  void samplePoints(const Curve& c, double fromParam, double toParam, double approxEps,
                    PointArray& points, OdGeDoubleArray& params, const Breaks& getBreaks)
  {
    OdGeDoubleArray breaks;
    getBreaks(std::min(fromParam, toParam), std::max(fromParam, toParam), breaks);
    GeCurveAlgorithms::sample<PointOf<Curve>>(fromParam, toParam, approxEps, breaks,
                                              [&c](double t) { return c.evalPoint(t); }, points, params);
  }

  // Adds to what the caller's arrays already hold. Samples go into local arrays first because
  // getSamplePoints replaces the contents of its outputs. A null params means the parameters are
  // not wanted.
  template <class Curve, class PointArray>
  void appendSamples(const Curve& c, double fromParam, double toParam, double approxEps,
                     PointArray& points, OdGeDoubleArray* params)
  {
    PointArray pts;
    OdGeDoubleArray prms;
    c.getSamplePoints(fromParam, toParam, approxEps, pts, prms);
    points.reserve(points.size() + pts.size());
    points.append(pts);
    if (params)
    {
      params->reserve(params->size() + prms.size());
      params->append(prms);
    }
  }

  // Points are spaced evenly in parameter, not in distance along the curve. Five samples over [0,
  // 8] fall at 0, 2, 4, 6 and 8. The output is cleared first, so a count of zero or less, or an
  // unbounded curve, leaves it empty.
  template <class Curve, class PointArray>
  void evenSamples(const Curve& c, int numSample, PointArray& points)
  {
    points.clear();
    const OdGeInterval i = c.interval();
    if (numSample <= 0 || !i.isBounded())
      return;
    const unsigned n = std::min<unsigned>(unsigned(numSample), GeCurveAlgorithms::kMaxSamples);
    points.reserve(n);
    // A single sample is taken at the lower bound, as the general formula would divide by zero for
    // n == 1.
    for (unsigned k = 0; k < n; ++k)
      points.append(c.evalPoint(n == 1 ? i.lowerBound() : i.lowerBound() + i.length() * k / (n - 1)));
  }

  template <class Extents, class Curve>
  Extents wholeExtents(const Curve& c)
  {
    // An unbounded curve gets a default-constructed box, so callers should check its validity
    // before using its corners.
    const OdGeInterval i = c.interval();
    if (!i.isBounded())
      return Extents();
    return c.getGeomExtents(i.lowerBound(), i.upperBound());
  }

  template <class Extents, class PointArray, class Curve>
  Extents sampledExtents(const Curve& c, double fromParam, double toParam)
  {
    // A fine deviation relative to the curve's own size: the sampled box then
    // differs from the true one by far less than anything drawn.
    PointArray coarse;
    OdGeDoubleArray params;
    c.getSamplePoints(fromParam, toParam, 0.0, coarse, params);
    Extents e;
    e.addPoints(coarse.getPtr(), coarse.size());
    // The first pass only has to reveal the size that scales the second: a diagonal of 200 gives a
    // deviation of 0.002. Without points, or with all of them in one place, the size is 0 and the
    // fine pass is skipped.
    const double size = e.isValidExtents() ? e.diagonal().length() : 0.0;
    if (size > 0.0)
    {
      PointArray fine;
      c.getSamplePoints(fromParam, toParam, size * 1.e-5, fine, params);
      // The fine points are added to the coarse box, so it can only grow.
      e.addPoints(fine.getPtr(), fine.size());
    }
    return e;
  }
}

// ---- OdGeCurve3d ---------------------------------------------------------

OdGePoint3d OdGeCurve3d::evalPoint(double param) const
{
  // Asks for order 0 and discards the derivative array, which exists only because the full
  // overload requires one.
  OdGeVector3dArray none;
  return evalPoint(param, 0, none);
}

bool OdGeCurve3d::hasStartPoint(OdGePoint3d& p) const { return startPoint(*this, p); }
bool OdGeCurve3d::hasEndPoint(OdGePoint3d& p) const { return endPoint(*this, p); }
bool OdGeCurve3d::isClosed(const OdGeTol& tol) const { return closed(*this, tol); }

// Default answer for a curve that doesn't define a period; period is still written, so the caller
// never reads a stale value.
bool OdGeCurve3d::isPeriodic(double& period) const
{
  period = 0.0;
  return false;
}

// By default a curve reports no breaks and is treated as one smooth span. The composite replaces
// this with its joints, which then reach the generic sampling, length and closest-parameter code.
void OdGeCurve3d::getBreakParams(double, double, OdGeDoubleArray& params) const { params.clear(); }

// The tolerance is unused: the nearest parameter is returned however far p lies from the curve, so
// a caller who needs p to be on it must test with isOn.
double OdGeCurve3d::paramOf(const OdGePoint3d& p, const OdGeTol&) const
{
  return closestParam<OdGeVector3dArray>(*this, p, [this](double a, double b, OdGeDoubleArray& br) { getBreakParams(a, b, br); });
}

// isOn and distanceTo both build on this, so a curve that supplies a better paramOf improves all
// three.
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
  return arcLength<OdGeVector3dArray>(*this, fromParam, toParam, tol,
                         [this](double a, double b, OdGeDoubleArray& br) { getBreakParams(a, b, br); });
}

double OdGeCurve3d::length() const { return wholeLength(*this); }

void OdGeCurve3d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                  OdGePoint3dArray& points, OdGeDoubleArray& params) const
{
  samplePoints(*this, fromParam, toParam, approxEps, points, params,
               [this](double a, double b, OdGeDoubleArray& br) { getBreakParams(a, b, br); });
}

void OdGeCurve3d::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                     OdGePoint3dArray& points, OdGeDoubleArray* params) const
{
  appendSamples(*this, fromParam, toParam, approxEps, points, params);
}

void OdGeCurve3d::getSamplePoints(int numSample, OdGePoint3dArray& points) const { evenSamples(*this, numSample, points); }

OdGeExtents3d OdGeCurve3d::getGeomExtents() const { return wholeExtents<OdGeExtents3d>(*this); }

OdGeExtents3d OdGeCurve3d::getGeomExtents(double fromParam, double toParam) const
{
  return sampledExtents<OdGeExtents3d, OdGePoint3dArray>(*this, fromParam, toParam);
}

// Judged from sample points alone. A straight or point-like curve also answers true, with one of
// the many planes that contain it. An unbounded curve answers false before plane is touched.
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

bool OdGeCurve2d::hasStartPoint(OdGePoint2d& p) const { return startPoint(*this, p); }
bool OdGeCurve2d::hasEndPoint(OdGePoint2d& p) const { return endPoint(*this, p); }
bool OdGeCurve2d::isClosed(const OdGeTol& tol) const { return closed(*this, tol); }

// As in 3d, the period is set to 0 along with the negative answer.
bool OdGeCurve2d::isPeriodic(double& period) const
{
  period = 0.0;
  return false;
}

// Clearing matters even with nothing to report, since the array may arrive with old entries.
void OdGeCurve2d::getBreakParams(double, double, OdGeDoubleArray& params) const { params.clear(); }

double OdGeCurve2d::paramOf(const OdGePoint2d& p, const OdGeTol&) const
{
  // Naming the 2d vector array here is what makes the shared template work with 2d derivatives.
  return closestParam<OdGeVector2dArray>(*this, p, [this](double a, double b, OdGeDoubleArray& br) { getBreakParams(a, b, br); });
}

OdGePoint2d OdGeCurve2d::closestPointTo(const OdGePoint2d& p, const OdGeTol& tol) const
{
  return evalPoint(paramOf(p, tol));
}

// Compares p with its nearest point on the curve, so the tolerance applies to distance and not to
// the parameter.
bool OdGeCurve2d::isOn(const OdGePoint2d& p, const OdGeTol& tol) const
{
  return closestPointTo(p, tol).isEqualTo(p, tol);
}

// Limits may come in either order; tol is handed to the integration of each span, not divided
// among them.
double OdGeCurve2d::length(double fromParam, double toParam, double tol) const
{
  return arcLength<OdGeVector2dArray>(*this, fromParam, toParam, tol,
                         [this](double a, double b, OdGeDoubleArray& br) { getBreakParams(a, b, br); });
}

double OdGeCurve2d::length() const { return wholeLength(*this); }

void OdGeCurve2d::getSamplePoints(double fromParam, double toParam, double approxEps,
                                  OdGePoint2dArray& points, OdGeDoubleArray& params) const
{
  samplePoints(*this, fromParam, toParam, approxEps, points, params,
               [this](double a, double b, OdGeDoubleArray& br) { getBreakParams(a, b, br); });
}

// Existing points are kept, which lets a caller chain several curves into one polyline; a joint
// shared by two curves then appears twice.
void OdGeCurve2d::appendSamplePoints(double fromParam, double toParam, double approxEps,
                                     OdGePoint2dArray& points, OdGeDoubleArray* params) const
{
  appendSamples(*this, fromParam, toParam, approxEps, points, params);
}

void OdGeCurve2d::getSamplePoints(int numSample, OdGePoint2dArray& points) const { evenSamples(*this, numSample, points); }

OdGeExtents2d OdGeCurve2d::getGeomExtents() const { return wholeExtents<OdGeExtents2d>(*this); }

// The box comes from sampled points, so a curve bulging between samples may extend slightly beyond
// it.
OdGeExtents2d OdGeCurve2d::getGeomExtents(double fromParam, double toParam) const
{
  return sampledExtents<OdGeExtents2d, OdGePoint2dArray>(*this, fromParam, toParam);
}
