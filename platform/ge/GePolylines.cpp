// Polylines in the plane and in space: piecewise linear in the vertex index.

#include <algorithm>
#include <cmath>

#include "GeCurveAlgorithms.h"
#include "OdError.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePolyline2d.h"
#include "OdGePolyline3d.h"

namespace
{
  // Segment index and local parameter for t; outside [0, n - 1] the end
  // segments extend.
  void locate(double t, unsigned n, unsigned& seg, double& local)
  {
    // Needs n >= 2, as n - 2 is unsigned. With n = 4, t = 3 is held to segment 2 with local 1, the
    // last vertex, and t = -0.5 gives segment 0 with local -0.5.
    const double last = double(n - 2);
    double s = std::floor(t);
    // The negated form also turns NaN into 0, which keeps the cast to unsigned defined.
    if (!(s >= 0.0)) s = 0.0;
    if (s > last) s = last;
    seg = unsigned(s);
    local = t - s;
  }

  template <class P, class V, class Array, class DArray>
  P evalPolyline(const Array& pts, double t, int numDeriv, DArray& derivs)
  {
    // derivs holds derivatives only, the first one at index 0; the point is the return value. An
    // empty polyline returns a default point and leaves derivs empty.
    derivs.clear();
    const unsigned n = pts.size();
    if (n == 0)
      return P();
    if (n == 1)
    {
      // A single vertex is a constant curve, so each derivative asked for is zero, up to the same
      // limit of eight as below.
      for (int i = 1; i <= numDeriv && i <= 8; ++i)
        derivs.append(V());
      return pts.getPtr()[0];
    }
    unsigned seg;
    double local;
    locate(t, n, seg, local);
    const P& a = pts.getPtr()[seg];
    // The parameter grows by 1 per segment, so the first derivative is the whole edge vector, not
    // a unit tangent. At an inner vertex it belongs to the segment that starts there.
    const V d = pts.getPtr()[seg + 1] - a;
    for (int i = 1; i <= numDeriv && i <= 8; ++i)
      derivs.append(i == 1 ? d : V());
    return a + d * local;
  }

  template <class Curve, class Array>
  double polylineLength(const Curve& c, const Array& pts, double from, double to)
  {
    if (pts.size() < 2)
      return 0.0;
    if (from > to)
      std::swap(from, to);
    // Clamping leaves out the extended end segments, though evalPoint follows them. A range wholly
    // outside the vertices ends with from >= to and measures 0.
    from = std::max(from, 0.0);
    to = std::min(to, double(pts.size() - 1));
    double len = 0.0;
    double t = from;
    while (t < to)
    {
      // Stops at each vertex so that no chord cuts a corner: 0.5 to 2.25 is summed as 0.5-1, 1-2
      // and 2-2.25.
      const double next = std::min(to, std::floor(t) + 1.0);
      len += c.evalPoint(t).distanceTo(c.evalPoint(next));
      t = next;
    }
    return len;
  }

  template <class Curve, class PArray>
  void polylineSamples(const Curve& c, unsigned n, double from, double to, PArray& points, OdGeDoubleArray& params)
  {
    points.clear();
    params.clear();
    // A non-finite bound yields two empty arrays.
    if (!std::isfinite(from) || !std::isfinite(to))
      return;
    const bool reversed = from > to;
    if (reversed)
      std::swap(from, to);
    // The ends are not clamped, so a range beyond the vertices samples the extended segments.
    // Equal bounds give the same point twice.
    points.append(c.evalPoint(from));
    params.append(from);
    // Comparing i + 1 with n, rather than i with n - 1, keeps the unsigned arithmetic right for an
    // empty polyline.
    for (unsigned i = 1; i + 1 < n; ++i)
      if (double(i) > from && double(i) < to)
      {
        points.append(c.evalPoint(double(i)));
        params.append(double(i));
      }
    points.append(c.evalPoint(to));
    params.append(to);
    // Samples were gathered in rising order; both arrays are turned together so that they still
    // match by index. With four vertices, 2.5 to 0.5 comes out as 2.5, 2, 1, 0.5.
    if (reversed)
    {
      points.reverse();
      params.reverse();
    }
  }

  void vertexBreaks(unsigned n, double from, double to, OdGeDoubleArray& params)
  {
    params.clear();
    // Only inner vertices strictly between the bounds count: five vertices with 1 to 3.5 give 2
    // and 3. The bounds are not swapped, so from > to gives an empty list.
    for (unsigned i = 1; i + 1 < n; ++i)
      if (double(i) > from && double(i) < to)
        params.append(double(i));
  }

  void checkVertex(int i, unsigned n)
  {
    if (i < 0 || unsigned(i) >= n)
      throw OdError_InvalidIndex();
  }

  // The parameter runs over the vertex indices; fewer than two vertices
  // have no extent.
  void vertexInterval(unsigned n, OdGeInterval& interval) { interval.set(0.0, n < 2 ? 0.0 : double(n - 1)); }

  template <class Ext, class Array>
  Ext boxOf(const Array& pts)
  {
    Ext e;
    e.addPoints(pts.getPtr(), pts.size());
    return e;
  }
}

// ---- OdGePolyline3d ------------------------------------------------------

OdGePolyline3d& OdGePolyline3d::transformBy(const OdGeMatrix3d& m)
{
  // Moving the vertices is enough: an affine map keeps segments straight and their points in
  // proportion, so parameters keep their meaning.
  for (OdGePoint3d& p : m_points)
    p.transformBy(m);
  return *this;
}

OdGePoint3d OdGePolyline3d::fitPointAt(int i) const
{
  checkVertex(i, m_points.size());
  return m_points.getPtr()[i];
}

OdGePolyline3d& OdGePolyline3d::setFitPointAt(int i, const OdGePoint3d& p)
{
  // Checked before the write, so a bad index throws with the vertices unchanged.
  checkVertex(i, m_points.size());
  m_points[unsigned(i)] = p;
  return *this;
}

void OdGePolyline3d::getInterval(OdGeInterval& interval) const { vertexInterval(m_points.size(), interval); }

OdGePoint3d OdGePolyline3d::evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const
{
  return evalPolyline<OdGePoint3d, OdGeVector3d>(m_points, param, numDeriv, derivs);
}

double OdGePolyline3d::length(double fromParam, double toParam, double) const
{
  // The unnamed tolerance plays no part, since straight segments are measured directly.
  return polylineLength(*this, m_points, fromParam, toParam);
}

void OdGePolyline3d::getSamplePoints(double fromParam, double toParam, double, OdGePoint3dArray& points,
                                     OdGeDoubleArray& params) const
{
  // The unnamed tolerance is not needed: the vertices between the two ends already reproduce the
  // shape.
  polylineSamples(*this, m_points.size(), fromParam, toParam, points, params);
}

OdGeExtents3d OdGePolyline3d::getGeomExtents() const { return boxOf<OdGeExtents3d>(m_points); }

bool OdGePolyline3d::isPlanar(OdGePlane& plane, const OdGeTol& tol) const
{
  return GeCurveAlgorithms::fitPlane(m_points, plane, tol);
}

void OdGePolyline3d::getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const
{
  vertexBreaks(m_points.size(), fromParam, toParam, params);
}

// ---- OdGePolyline2d ------------------------------------------------------

OdGePolyline2d& OdGePolyline2d::transformBy(const OdGeMatrix2d& m)
{
  for (OdGePoint2d& p : m_points)
    p.transformBy(m);
  return *this;
}

OdGePoint2d OdGePolyline2d::fitPointAt(int i) const
{
  checkVertex(i, m_points.size());
  return m_points.getPtr()[i];
}

OdGePolyline2d& OdGePolyline2d::setFitPointAt(int i, const OdGePoint2d& p)
{
  checkVertex(i, m_points.size());
  m_points[unsigned(i)] = p;
  return *this;
}

void OdGePolyline2d::getInterval(OdGeInterval& interval) const { vertexInterval(m_points.size(), interval); }

OdGePoint2d OdGePolyline2d::evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const
{
  return evalPolyline<OdGePoint2d, OdGeVector2d>(m_points, param, numDeriv, derivs);
}

double OdGePolyline2d::length(double fromParam, double toParam, double) const
{
  return polylineLength(*this, m_points, fromParam, toParam);
}

void OdGePolyline2d::getSamplePoints(double fromParam, double toParam, double, OdGePoint2dArray& points,
                                     OdGeDoubleArray& params) const
{
  // As in space, the density follows from the vertices alone and not from the tolerance argument.
  polylineSamples(*this, m_points.size(), fromParam, toParam, points, params);
}

OdGeExtents2d OdGePolyline2d::getGeomExtents() const { return boxOf<OdGeExtents2d>(m_points); }

void OdGePolyline2d::getBreakParams(double fromParam, double toParam, OdGeDoubleArray& params) const
{
  vertexBreaks(m_points.size(), fromParam, toParam, params);
}
