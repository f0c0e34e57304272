// Geometry the DGN element kinds share: the normal of a point list, a
// coplanarity test, the doubled signed area of a planar polygon, removal
// of coincident vertices, the clean-up of angles read from files and small
// 3 x 3 matrix arithmetic; the clean-up of coordinates comes with it from
// the record floor.
#pragma once

#include <vector>

#include "OdGeInterval.h"
#include "OdGeLineSeg2d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "record/DgCoordinateClamp.h"

// The unit normal of the plane through the points: the z axis for fewer
// than two points or points within lengthTol of the first; for points on
// one line a unit vector perpendicular to it. Unless keepSign is set the
// normal points to positive z (a z within 1e-10 of zero counts as not).
OdGeVector3d computePointListNormal(const std::vector<OdGePoint3d>& points, bool keepSign, double lengthTol,
                                    double angleTol);
// False (normal untouched) without a plane through the points; unless
// keepSign is set a normal with negative z is reversed. OdError
// (eInvalidIndex) for an empty list.
bool tryComputePointListNormal(const std::vector<OdGePoint3d>& points, bool keepSign, OdGeVector3d& normal,
                               double lengthTol, double angleTol);
bool arePointsCoplanar(std::size_t count, const OdGePoint3d* points, double tol);
// Twice the signed area seen from the normal (counter-clockwise positive),
// open or closed alike. OdError(eInvalidIndex) for an empty list.
double computeDoubledSignedArea(const std::vector<OdGePoint3d>& points, const OdGeVector3d& normal);
// Drops each point within the smaller tolerance of the last one kept; a
// result of fewer than 3 points gives the input back unchanged.
std::vector<OdGePoint3d> removeCoincidentPoints(const std::vector<OdGePoint3d>& points, double tolA, double tolB);
std::vector<OdGePoint2d> removeCoincidentPoints2d(const std::vector<OdGePoint2d>& points, double tolA, double tolB);
// The remainder of a over 2 pi (sign of a); 0 beyond +-1e10.
double normalizeAngle(double a);
// The segment as a degree-1 NURBS curve, poles at its ends, knots 0 0 1 1
// (tolerance 1e-9), or the interval's range when it is bounded at both
// ends and not [0, 1]. Answers `curve`.
OdGeNurbCurve2d& makeLinearNurbCurve(OdGeNurbCurve2d& curve, const OdGeLineSeg2d& segment,
                                     const OdGeInterval& interval);

// 3 x 3 matrices as nine doubles in row order.
void odDgMatrix3SetIdentity(double m[9]);
// By cofactor expansion along the first row.
double odDgMatrix3Determinant(const double m[9]);
// The signed minor of `row` and `col` (0 to 2).
double odDgMatrix3Cofactor(const double m[9], int row, int col);
// The transposed cofactor matrix over the determinant; the identity for a
// determinant of exactly 0.
void odDgMatrix3Inverse(const double m[9], double inverse[9]);
// The 2 x 2 matrix (a, b, c, d) as rows (a, b, 0), (c, d, 0), (0, 0, 1), and
// back (the upper left part).
void odDgMatrix3From2x2(const double m2[4], double m[9]);
void odDgMatrix3To2x2(const double m[9], double m2[4]);
// Rx(x) Ry(y) Rz(z), rotations about the axes through the origin, and the
// three angles of a rotation built so (z taken as 0 where y is a quarter
// turn and only x + z or x - z is fixed).
void odDgMatrix3FromAngles(double x, double y, double z, double m[9]);
void odDgMatrix3ToAngles(const double m[9], double& x, double& y, double& z);
