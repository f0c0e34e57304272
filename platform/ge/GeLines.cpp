// Straight lines and segments, in the plane and in space.

#include <algorithm>
#include <cmath>

#include "OdError.h"
#include "OdGeLine2d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"

namespace
{
  // Parameter of the foot of p on origin + t * dir; 0 for a zero direction.
  template <class P, class V>
  double footParam(const P& p, const P& origin, const V& dir)
  {
    // The result counts multiples of dir, not distance, since dir need not have unit length: for
    // origin (0, 0), dir (2, 0) and p (3, 1) it is 6 / 4 = 1.5.
    const double len2 = dir.dotProduct(dir);
    return len2 > 0.0 ? (p - origin).dotProduct(dir) / len2 : 0.0;
  }

  template <class P, class V, class Array>
  P evalLinear(const P& origin, const V& dir, double t, int numDeriv, Array& derivs)
  {
    derivs.clear();
    // The first entry is the first derivative, the constant dir; higher orders get a default V. At
    // most 8 entries are written, and none when numDeriv is 0 or less.
    for (int i = 1; i <= numDeriv && i <= 8; ++i)
      derivs.append(i == 1 ? dir : V());
    return origin + dir * t;
  }

  // Segments run from start (parameter 0) to end (parameter 1).
  template <class P>
  double segmentParam(const P& p, const P& start, const P& end)
  {
    // Clamping turns the foot on the endless line into the nearest point of the piece: 1.5 becomes
    // 1. When start equals end, footParam gives 0, the start.
    return std::max(0.0, std::min(1.0, footParam(p, start, end - start)));
  }

  // A straight piece needs no more than its two ends at any deviation.
  template <class Curve, class PointArray>
  void sampleEnds(const Curve& c, double fromParam, double toParam, PointArray& points, OdGeDoubleArray& params)
  {
    // Both arrays are emptied and then filled in step, so params[i] belongs to points[i]. Two
    // entries come out even when fromParam equals toParam, and a descending range keeps its
    // direction.
    points.clear();
    params.clear();
    points.append(c.evalPoint(fromParam));
    params.append(fromParam);
    points.append(c.evalPoint(toParam));
    params.append(toParam);
  }

  // Extents appears only as the return type and cannot be deduced, so callers must name it.
  template <class Extents, class P>
  Extents boxOf(const P& a, const P& b)
  {
    Extents e;
    e.addPoint(a);
    e.addPoint(b);
    return e;
  }
}

const OdGeLine3d OdGeLine3d::kXAxis(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis);
const OdGeLine3d OdGeLine3d::kYAxis(OdGePoint3d::kOrigin, OdGeVector3d::kYAxis);
const OdGeLine3d OdGeLine3d::kZAxis(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);

// ---- OdGeLine3d ----------------------------------------------------------

OdGeLine3d::OdGeLine3d() : m_dir(OdGeVector3d::kXAxis) {}
OdGeLine3d::OdGeLine3d(const OdGePoint3d& point, const OdGeVector3d& direction) { set(point, direction); }
OdGeLine3d::OdGeLine3d(const OdGePoint3d& p1, const OdGePoint3d& p2) { set(p1, p2); }

// The direction is stored as given, neither normalized nor checked: its length sets the parameter
// scale, and a zero vector is accepted. The queries have to cope with that, so footParam returns 0
// while intersectWith and isPlanar return false.
OdGeLine3d& OdGeLine3d::set(const OdGePoint3d& point, const OdGeVector3d& direction)
{
  m_point = point;
  m_dir = direction;
  return *this;
}

// Parameter 0 falls on p1 and parameter 1 on p2. Coincident points give a zero direction.
OdGeLine3d& OdGeLine3d::set(const OdGePoint3d& p1, const OdGePoint3d& p2) { return set(p1, p2 - p1); }

OdGeLine3d& OdGeLine3d::transformBy(const OdGeMatrix3d& m)
{
  m_point.transformBy(m);
  // The direction keeps whatever length the matrix gives it. Normalizing it here would shift the
  // parameters of points on the line.
  m_dir.transformBy(m);
  return *this;
}

OdGePoint3d OdGeLine3d::evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const
{
  return evalLinear(m_point, m_dir, param, numDeriv, derivs);
}

double OdGeLine3d::paramOf(const OdGePoint3d& p, const OdGeTol&) const { return footParam(p, m_point, m_dir); }

OdGePoint3d OdGeLine3d::closestPointTo(const OdGePoint3d& p, const OdGeTol&) const
{
  // The foot is not clamped, since a line has no ends. With a zero direction it is m_point itself.
  return m_point + m_dir * footParam(p, m_point, m_dir);
}

bool OdGeLine3d::isOn(const OdGePoint3d& p, const OdGeTol& tol) const
{
  return closestPointTo(p).isEqualTo(p, tol);
}

bool OdGeLine3d::isParallelTo(const OdGeLine3d& line, const OdGeTol& tol) const
{
  return m_dir.isParallelTo(line.m_dir, tol);
}

bool OdGeLine3d::intersectWith(const OdGeLine3d& line, OdGePoint3d& point, const OdGeTol& tol) const
{
  const OdGeVector3d& d1 = m_dir;
  const OdGeVector3d& d2 = line.m_dir;
  // Parallel lines are turned away, coincident ones included, as they have no single common point.
  // On every return of false, point is left as it was.
  if (d1.isZeroLength(tol) || d2.isZeroLength(tol) || d1.isParallelTo(d2, tol))
    return false;
  // Feet of the common perpendicular: solve for s, t in
  // (p1 + s d1 - p2 - t d2) . d1 = 0 and . d2 = 0.
  const OdGeVector3d w = m_point - line.m_point;
  const double a = d1.dotProduct(d1), b = d1.dotProduct(d2), c = d2.dotProduct(d2);
  const double d = d1.dotProduct(w), e = d2.dotProduct(w);
  // This equals the squared length of d1 x d2, so it goes to 0 as the lines become parallel. The
  // negated comparison below also rejects NaN.
  const double den = a * c - b * b;
  if (!(std::fabs(den) > 0.0))
    return false;
  // For the x axis and a line through (2, -1, 0) along y: a = 1, b = 0, c = 1, d = -2, e = 1, so s
  // = 2 and t = 1, and both feet are (2, 0, 0).
  const double s = (b * e - c * d) / den;
  const double t = (a * e - b * d) / den;
  const OdGePoint3d p1 = m_point + d1 * s;
  const OdGePoint3d p2 = line.m_point + d2 * t;
  // Skew lines also have two feet, but apart from each other. The lines meet only if the feet
  // agree within tol, and the one on this line is reported.
  if (!p1.isEqualTo(p2, tol))
    return false;
  point = p1;
  return true;
}

bool OdGeLine3d::isPlanar(OdGePlane& plane, const OdGeTol&) const
{
  if (m_dir.isZeroLength())
    return false;
  // Infinitely many planes contain a line; perpVector() settles on the normal of one of them.
  plane.set(m_point, m_dir.perpVector());
  return true;
}

// ---- OdGeLineSeg3d -------------------------------------------------------

OdGeLineSeg3d::OdGeLineSeg3d() : m_end(1.0, 0.0, 0.0) {}
OdGeLineSeg3d::OdGeLineSeg3d(const OdGePoint3d& start, const OdGePoint3d& end) : m_start(start), m_end(end) {}

OdGeLineSeg3d& OdGeLineSeg3d::set(const OdGePoint3d& start, const OdGePoint3d& end)
{
  m_start = start;
  m_end = end;
  return *this;
}

OdGeLineSeg3d& OdGeLineSeg3d::transformBy(const OdGeMatrix3d& m)
{
  m_start.transformBy(m);
  m_end.transformBy(m);
  return *this;
}

OdGeLineSeg3d& OdGeLineSeg3d::reverseParam()
{
  // The point that was at parameter t is now at 1 - t.
  std::swap(m_start, m_end);
  return *this;
}

OdGePoint3d OdGeLineSeg3d::evalPoint(double param, int numDeriv, OdGeVector3dArray& derivs) const
{
  // param is not clamped: 2 gives the point one full span past m_end.
  return evalLinear(m_start, m_end - m_start, param, numDeriv, derivs);
}

double OdGeLineSeg3d::paramOf(const OdGePoint3d& p, const OdGeTol&) const
{
  return segmentParam(p, m_start, m_end);
}

bool OdGeLineSeg3d::isOn(const OdGePoint3d& p, const OdGeTol& tol) const
{
  // paramOf clamps to 0..1, so a point past an end is compared with that end: on a segment from x
  // = 0 to x = 10, the point x = 12 is measured against x = 10.
  return evalPoint(paramOf(p)).isEqualTo(p, tol);
}

double OdGeLineSeg3d::length(double fromParam, double toParam, double) const
{
  // Length grows evenly with the parameter: from 0.75 to 0.25 on a segment of length 8 it is 4.
  // The absolute value lets the bounds come in either order.
  return std::fabs(toParam - fromParam) * length();
}

void OdGeLineSeg3d::getSamplePoints(double fromParam, double toParam, double, OdGePoint3dArray& points,
                                    OdGeDoubleArray& params) const
{
  sampleEnds(*this, fromParam, toParam, points, params);
}

OdGeExtents3d OdGeLineSeg3d::getGeomExtents() const { return boxOf<OdGeExtents3d>(m_start, m_end); }

// ---- OdGeLine2d ----------------------------------------------------------

OdGeLine2d::OdGeLine2d() : m_dir(OdGeVector2d::kXAxis) {}
OdGeLine2d::OdGeLine2d(const OdGePoint2d& point, const OdGeVector2d& direction) { set(point, direction); }
OdGeLine2d::OdGeLine2d(const OdGePoint2d& p1, const OdGePoint2d& p2) { set(p1, p2); }

OdGeLine2d& OdGeLine2d::set(const OdGePoint2d& point, const OdGeVector2d& direction)
{
  m_point = point;
  // As in space, the length is kept, so paramOf answers in multiples of this vector.
  m_dir = direction;
  return *this;
}

OdGeLine2d& OdGeLine2d::set(const OdGePoint2d& p1, const OdGePoint2d& p2) { return set(p1, p2 - p1); }

OdGeLine2d& OdGeLine2d::transformBy(const OdGeMatrix2d& m)
{
  m_point.transformBy(m);
  m_dir.transformBy(m);
  return *this;
}

OdGePoint2d OdGeLine2d::evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const
{
  return evalLinear(m_point, m_dir, param, numDeriv, derivs);
}

double OdGeLine2d::paramOf(const OdGePoint2d& p, const OdGeTol&) const { return footParam(p, m_point, m_dir); }

bool OdGeLine2d::isOn(const OdGePoint2d& p, const OdGeTol& tol) const
{
  // A zero direction puts the foot at m_point, so only points equal to m_point within tol are on
  // such a line.
  return (m_point + m_dir * footParam(p, m_point, m_dir)).isEqualTo(p, tol);
}

// ---- OdGeLineSeg2d -------------------------------------------------------

OdGeLineSeg2d::OdGeLineSeg2d() : m_end(1.0, 0.0) {}
OdGeLineSeg2d::OdGeLineSeg2d(const OdGePoint2d& start, const OdGePoint2d& end) : m_start(start), m_end(end) {}

OdGeLineSeg2d& OdGeLineSeg2d::set(const OdGePoint2d& start, const OdGePoint2d& end)
{
  m_start = start;
  m_end = end;
  return *this;
}

OdGeLineSeg2d& OdGeLineSeg2d::transformBy(const OdGeMatrix2d& m)
{
  m_start.transformBy(m);
  m_end.transformBy(m);
  return *this;
}

OdGeLineSeg2d& OdGeLineSeg2d::reverseParam()
{
  std::swap(m_start, m_end);
  return *this;
}

OdGePoint2d OdGeLineSeg2d::evalPoint(double param, int numDeriv, OdGeVector2dArray& derivs) const
{
  // Passing the whole span as the direction, not a unit vector, is what puts m_end at parameter 1.
  return evalLinear(m_start, m_end - m_start, param, numDeriv, derivs);
}

double OdGeLineSeg2d::paramOf(const OdGePoint2d& p, const OdGeTol&) const
{
  // Unlike the parameter on a line, this one stays within 0..1.
  return segmentParam(p, m_start, m_end);
}

bool OdGeLineSeg2d::isOn(const OdGePoint2d& p, const OdGeTol& tol) const
{
  return evalPoint(paramOf(p)).isEqualTo(p, tol);
}

double OdGeLineSeg2d::length(double fromParam, double toParam, double) const
{
  // The unnamed last argument is not needed, because the length of a straight piece is computed
  // directly.
  return std::fabs(toParam - fromParam) * length();
}

void OdGeLineSeg2d::getSamplePoints(double fromParam, double toParam, double, OdGePoint2dArray& points,
                                    OdGeDoubleArray& params) const
{
  sampleEnds(*this, fromParam, toParam, points, params);
}

OdGeExtents2d OdGeLineSeg2d::getGeomExtents() const { return boxOf<OdGeExtents2d>(m_start, m_end); }
