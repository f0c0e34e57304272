// What the record fields of arcs, ellipses and cones share: stored doubles
// as the reader takes them, the conic fields in their stored order, the
// frame a stored quaternion stands for, and elliptical arcs built without
// ever throwing on stored values.
#pragma once

#include <vector>

#include "OdByteReader.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdGeVector2d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"

namespace OdDgArcGeometry
{
// Values within this of zero count as zero.
constexpr double kZero = 1.e-10;

// A stored double as the file reader takes it: a value whose exponent bits
// are all zero (zeros, denormals) reads as a zero of its sign, one whose
// exponent bits are all one (infinities, NaN) as 0.
double sanitise(double value);

// The rows of the quaternion's rotation matrix (not normalised): local X,
// Y and Z.
void quaternionRows(const OdGeQuaternion& q, OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z);
// The fields arcs and ellipses share, in their stored order: primary and
// secondary axis, the rotation (2D: an angle about Z; 3D: a quaternion
// w, x, y, z) and the origin (z only in 3D). Read values are sanitised.
void readConicFields(OdByteReader& r, bool threeD, double& primary, double& secondary, double& angle,
                     OdGeQuaternion& rotation, OdGePoint3d& origin);
void putConicFields(std::vector<OdUInt8>& out, bool threeD, double primary, double secondary, double angle,
                    const OdGeQuaternion& rotation, const OdGePoint3d& origin);
// Local axes of the rotation: 2D from the angle, 3D the quaternion's rows.
void conicFrame(bool threeD, double angle, const OdGeQuaternion& rotation, OdGeVector3d& x, OdGeVector3d& y,
                OdGeVector3d& z);
// The quaternion whose matrix has the rows x, y and z.
OdGeQuaternion quaternionOfRows(const OdGeVector3d& x, const OdGeVector3d& y, const OdGeVector3d& z);
// Completes a frame where some of x, y, z are zero, so that it is
// right-handed: all three missing give the world axes; two missing take the
// arbitrary perpendicular of the one present; one missing is the cross
// product of the other two. Present vectors are normalised first.
void completeFrame(OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z);

// An elliptical arc of the given centre, directions, radii and angles. A
// negative radius is taken as its magnitude with its direction turned
// round. Values the geometry library refuses (not finite, zero or parallel
// directions) never throw: non-finite values count as 0 and unusable
// directions fall back to the world X and Y axes, so that what a file holds
// always gives some curve to draw and measure.
OdGeEllipArc3d makeEllipArc(const OdGePoint3d& center, const OdGeVector3d& major, const OdGeVector3d& minor,
                            double majorRadius, double minorRadius, double startAng, double endAng);

// The arc over the element's angles: from `start` through `sweep`, built
// over [start + sweep, start] and turned round for a negative sweep, so that
// it starts at the element's start point and runs its way.
OdGeEllipArc3d makeSweptArc(const OdGePoint3d& center, const OdGeVector3d& x, const OdGeVector3d& y,
                            double primary, double secondary, double start, double sweep);
// The largest axis length of a matrix's upper 3 x 3 part.
double largestAxisScale(const OdGeMatrix3d& m);
} // namespace OdDgArcGeometry
