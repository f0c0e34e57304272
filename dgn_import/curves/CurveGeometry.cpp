/*
 * Judges how points lie in space and turns geometric curves into drawing entities. Planes come
 * from classifyPointList, with orientedNormal settling the sign; calculatePointListNormal keeps
 * just the normal of its planar answer. The two set functions check what they read from a curve
 * first and touch the drawing entity last, so a false result leaves it as it was.
 */
#include "curves/DgnCurveGeometry.h"

#include <cmath>

#include "OdDbEntities.h"
#include "OdGeDoubleArray.h"
#include "OdGeEllipArc3d.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kHalfPi = 1.57079632679489661923;
// Knots closer than this count as one in a drawing spline.
constexpr double kKnotTolerance = 1e-9;

// One geometry, one orientation: the normal points up where it can.
OdGeVector3d orientedNormal(OdGeVector3d normal)
{
  // Z decides first, then Y, then X: for (0, -1, 0) Z counts as zero, so Y settles it and the
  // result is (0, 1, 0).
  const double* c[3] = {&normal.z, &normal.y, &normal.x};
  for (const double* v : c)
  {
    if (isImportZero(*v))
      continue;
    if (*v < 0.0)
      normal = -normal;
    break;
  }
  return normal;
}
} // namespace

bool isUsableCoordinate(double value)
{
  return std::isfinite(value) && std::fabs(value) <= kImportCoordinateLimit;
}

bool isUsableVector(const OdGeVector3d& vector)
{
  return isUsableCoordinate(vector.x) && isUsableCoordinate(vector.y) && isUsableCoordinate(vector.z);
}

PointListPlane classifyPointList(const OdGePoint3dArray& points, OdGePlane& plane, const OdGeTol& tol)
{
  const unsigned n = points.size();
  if (n == 0)
    return PointListPlane::kCoincident;
  const OdGePoint3d& p0 = points[0];
  unsigned far = 0;
  double farDistance = 0.0;
  for (unsigned i = 1; i < n; ++i)
  {
    const double d = points[i].distanceTo(p0);
    if (d > farDistance)
    {
      farDistance = d;
      far = i;
    }
  }
  if (!(farDistance > tol.equalPoint()))
    return PointListPlane::kCoincident;
  const OdGeVector3d direction = (points[far] - p0) / farDistance;
  unsigned side = 0;
  double sideDistance = 0.0;
  for (unsigned i = 1; i < n; ++i)
  {
    // The direction has unit length, so the cross product's length is the distance from the line:
    // with p0 at the origin and the line along X, (1, 2, 0) gives 2.
    const double d = (points[i] - p0).crossProduct(direction).length();
    if (d > sideDistance)
    {
      sideDistance = d;
      side = i;
    }
  }
  if (!(sideDistance > tol.equalPoint()))
    return PointListPlane::kCollinear;
  // The point farthest from the line gives the longest cross product, which keeps rounding from
  // tilting the normal.
  OdGeVector3d normal = direction.crossProduct(points[side] - p0);
  const double length = normal.length();
  if (!(length > 0.0) || !std::isfinite(length))
    return PointListPlane::kCollinear;
  normal /= length;
  normal = orientedNormal(normal);
  for (unsigned i = 0; i < n; ++i)
  {
    if (std::fabs((points[i] - p0).dotProduct(normal)) > tol.equalPoint())
      return PointListPlane::kNonCoplanar;
  }
  plane.set(p0, normal);
  return PointListPlane::kPlanar;
}

bool calculatePointListNormal(const OdGePoint3dArray& points, OdGeVector3d& normal, const OdGeTol& tol)
{
  OdGePlane plane;
  if (classifyPointList(points, plane, tol) != PointListPlane::kPlanar)
    return false;
  normal = plane.normal();
  return true;
}

OdGeVector3d polygonNormal(const OdGePoint3dArray& points)
{
  OdGeVector3d sum(0.0, 0.0, 0.0);
  // Writing i + 1 < size keeps the unsigned arithmetic from wrapping on an empty list. A unit
  // square adds (0, 0, 1) twice, and the division below brings (0, 0, 2) back to unit length.
  for (unsigned i = 1; i + 1 < points.size(); ++i)
    sum += (points[i] - points[0]).crossProduct(points[i + 1] - points[0]);
  const double length = sum.length();
  if (!(length > 0.0) || !std::isfinite(length))
    return OdGeVector3d(0.0, 0.0, 0.0);
  return sum / length;
}

double angleOnPlane(const OdGeVector3d& vector, const OdGePlane& plane)
{
  OdGePoint3d origin;
  OdGeVector3d u, v;
  plane.getCoordSystem(origin, u, v);
  double angle = std::atan2(vector.dotProduct(v), vector.dotProduct(u));
  // atan2 answers from -pi to pi; a quarter turn clockwise, -pi/2, becomes 3 pi/2.
  if (angle < 0.0)
    angle += kTwoPi;
  return angle;
}

bool setEllipseFromArc(OdDbEllipse* ellipse, const OdGeEllipArc3d& arc)
{
  double major = arc.majorRadius();
  double minor = arc.minorRadius();
  OdGeVector3d majorAxis = arc.majorAxis();
  const OdGeVector3d normal = arc.normal();
  double start = arc.startAng();
  double end = arc.endAng();
  if (!(major > kImportZero) || !(minor > kImportZero) || !isConvertiblePoint(arc.center()) ||
      !isUsableCoordinate(major) || !isUsableCoordinate(minor) || !std::isfinite(start) || !std::isfinite(end) ||
      normal.isZeroLength())
    return false;
  // With radii 2 and 5 the ratio would be 2.5; after the swap it is 0.4, and a start of pi/2
  // becomes 0, the same point at the end of the longer axis.
  if (minor > major)
  {
    // The minor direction becomes the major one; the same points come a
    // quarter turn earlier in the parameter.
    majorAxis = arc.minorAxis();
    std::swap(major, minor);
    start -= kHalfPi;
    end -= kHalfPi;
  }
  ellipse->set(arc.center(), normal.normal(), majorAxis.normal() * major, minor / major, start, end);
  return true;
}

bool setSplineFromNurbs(OdDbSpline* spline, const OdGeNurbCurve3d& curve)
{
  int degree = 0;
  bool rational = false;
  bool periodic = false;
  OdGeKnotVector knots;
  OdGePoint3dArray controlPoints;
  OdGeDoubleArray weights;
  curve.getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
  if (degree < 1 || controlPoints.size() < 2)
    return false;
  for (const OdGePoint3d& p : controlPoints)
  {
    if (!isConvertiblePoint(p))
      return false;
  }
  OdGeDoubleArray knotValues;
  for (int i = 0; i < knots.length(); ++i)
    knotValues.push_back(knots[i]);
  // A rational curve needs one weight for each control point; a non-rational one passes whatever
  // weights it has.
  if (rational && weights.size() != controlPoints.size())
    return false;
  // Closed is asked of the curve's geometry, apart from the periodic flag of its definition.
  spline->setNurbsData(degree, rational, curve.isClosed(), periodic, controlPoints, knotValues, weights, 0.0,
                       kKnotTolerance);
  return true;
}
} // namespace TD_DGN_IMPORT
