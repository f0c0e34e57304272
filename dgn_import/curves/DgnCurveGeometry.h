// Geometry the curve and polyline importers share: the tolerances of the
// import, which coordinates the drawing can take, the plane of a point
// list, angles in a plane, and drawing ellipses and splines set from the
// geometric curves that DGN elements hand out.
#pragma once

#include "OdGeMatrix3d.h"
#include "OdGePlane.h"
#include "OdGePoint3d.h"
#include "OdGePoint3dArray.h"
#include "OdGeQuaternion.h"
#include "OdGeTol.h"
#include "OdGeVector3d.h"
#include "explode/ExplodePrimitives.h"

class OdDbEllipse;
class OdDbSpline;
class OdGeEllipArc3d;
class OdGeNurbCurve3d;

namespace TD_DGN_IMPORT
{
// A magnitude at most this counts as zero.
constexpr double kImportZero = 1e-10;
// Elliptical pieces whose size stays below this are too small to keep.
constexpr double kImportSizeFloor = 1e-6;
// DGN stores a vertex beyond this as a break in a chain; the drawing
// cannot take such values either.
constexpr double kImportCoordinateLimit = kMaxCoordinate;

// |value| <= 1e-10; never for NaN.
inline bool isImportZero(double value)
{
  return value <= kImportZero && value >= -kImportZero;
}
// Finite and within the coordinate limit (points: explode/ExplodePrimitives.h).
bool isUsableCoordinate(double value);
bool isUsableVector(const OdGeVector3d& vector);

// How the points of a list lie.
enum class PointListPlane
{
  kPlanar,        // in one plane, which is given
  kNonCoplanar,   // in no plane
  kCollinear,     // on one line (not all equal)
  kCoincident     // all equal (or no points)
};
// The plane through the points within the tolerance: the first point, the
// one farthest from it and the one farthest from the line through both,
// every point tested against it. For a plane the normal points to +Z where
// it is not horizontal (else to +Y, else +X), so that one geometry always
// gives the same plane.
PointListPlane classifyPointList(const OdGePoint3dArray& points, OdGePlane& plane, const OdGeTol& tol);
// The unit normal of the points' plane; false when they are coincident,
// collinear or not in one plane.
bool calculatePointListNormal(const OdGePoint3dArray& points, OdGeVector3d& normal, const OdGeTol& tol);
// The normalised sum of the cross products of the fan triangles from the
// first point; zero for a loop that encloses no area.
OdGeVector3d polygonNormal(const OdGePoint3dArray& points);

// The angle of the vector's projection on the plane, from the plane's own
// X axis (the arbitrary-axis perpendicular of its normal) about its
// normal, in [0, 2 pi).
double angleOnPlane(const OdGeVector3d& vector, const OdGePlane& plane);

// Sets a drawing ellipse to the elliptical arc: the longer axis as the
// major one (the angles shifted to keep the same points), ratio in (0, 1].
// False, the ellipse unchanged, for an arc with a radius counting as zero
// or values the drawing cannot take.
bool setEllipseFromArc(OdDbEllipse* ellipse, const OdGeEllipArc3d& arc);
// Sets a drawing spline to the NURBS definition (degree, rational, closed
// within the default tolerance, periodic, control points, knots, weights,
// control point tolerance 0). False, the spline unchanged, for an empty
// curve or one with unusable control points.
bool setSplineFromNurbs(OdDbSpline* spline, const OdGeNurbCurve3d& curve);
} // namespace TD_DGN_IMPORT
