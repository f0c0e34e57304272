// What the arc, ellipse and cone elements share: reading and writing their
// own record fields, the frame a stored quaternion stands for, elliptical
// arcs built without ever throwing on stored values, new records with room
// for their fields, and the deviation a drawing context asks for.
#pragma once

#include <cstddef>
#include <vector>

#include "DgElement.h"
#include "OdByteReader.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeQuaternion.h"
#include "OdGiDrawable.h"

namespace OdDgArcGeometry
{
// Values within this of zero count as zero.
constexpr double kZero = 1.e-10;

// A stored double as the file reader takes it: a value whose exponent bits
// are all zero (zeros, denormals) reads as a zero of its sign, one whose
// exponent bits are all one (infinities, NaN) as 0.
double sanitise(double value);

// Where the element's own fields begin: behind the head and display block.
std::size_t fieldsAt(const OdDgElement& element);
// The own fields of the element as bytes, `size` of them; false when the
// record is of another type or too short for them.
bool fieldBytes(const OdDgElement& element, int type, std::size_t size, OdDgByteArray& out);
// Overwrites the own fields in place and marks the element modified;
// eInvalidInput (nothing changed) when the record has no room for them.
OdResult writeFieldBytes(OdDgElement& element, const OdDgByteArray& bytes);

// A new element gets a record of its head followed by `fields`, so that its
// setters have bytes to change; the element stays new and open for write.
void giveNewRecord(OdDgElement& element, const OdDgByteArray& fields);

// The rows of the quaternion's rotation matrix (not normalised): local X,
// Y and Z.
void quaternionRows(const OdGeQuaternion& q, OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z);
// The fields arcs and ellipses share, in their stored order: primary and
// secondary axis, the rotation (2D: an angle about Z; 3D: a quaternion
// w, x, y, z) and the origin (z only in 3D). Read values are sanitised.
void readConicFields(OdByteReader& r, bool threeD, double& primary, double& secondary, double& angle,
                     OdGeQuaternion& rotation, OdGePoint3d& origin);
void putConicFields(OdDgByteArray& out, bool threeD, double primary, double secondary, double angle,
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

// Arc length of an ellipse of radii a and b (principal axes) between two
// parameters: quarter turns measured with a fixed Gauss rule and whole turns
// counted at once, so that the cost is bounded whatever the radii and the
// parameters (NaN or infinite parameters give NaN).
double ellipseLength(double a, double b, double from, double to);
double ellipseLength(const OdGeEllipArc3d& arc, double from, double to);

// The drawing deviation of the kind at the point, scaled by the largest
// axis of the geometry's model transform.
double scaledDeviation(const OdGiCommonDraw& ctx, OdGiDeviationType kind, const OdGePoint3d& at,
                       const OdGiGeometry& geometry);
// The largest axis length of a matrix's upper 3 x 3 part.
double largestAxisScale(const OdGeMatrix3d& m);

// A new 2D or 3D line element from a to b, outside any database (2D: z
// dropped).
OdDgElementPtr makeLine(bool threeD, const OdGePoint3d& a, const OdGePoint3d& b);
} // namespace OdDgArcGeometry

namespace OdDgArcGeometry
{
// A new element of class `cls` (outside any database) made from `source`'s
// whole record: its head with element type `type` and the 3D flag of
// `threeD`, `fields` in place of the source's `oldFieldSize` bytes of own
// fields, then whatever followed them (linkages included), and the
// source's X-attributes. OdError(eNotInitializedYet) for an unregistered
// class.
OdDgElementPtr convertRecord(const OdDgElement& source, OdRxClass* cls, int type, bool threeD,
                             std::size_t oldFieldSize, const OdDgByteArray& fields);

// The shared tail of the conversions that fall back to a 2D line: the
// source's symbology on `line`, its thickness, and every linkage except
// pattern, thickness and fill-colour ones.
OdDgElementPtr lineFromProjection(const OdDgElement& source, const OdGePoint3d& a, const OdGePoint3d& b);

// Where a projected conic (centre `origin`, extents `lo`..`hi` of the
// unprojected curve in XY) degenerates to a line: along the diagonal of the
// extents that runs with the major (else minor) direction, or a point at
// the origin. Ellipses run that diagonal from its low corner, arcs from its
// high one.
void projectedLineEnds(const OdGeEllipArc3d& projected, const OdGePoint3d& origin, const OdGeExtents3d& box,
                       bool fromLow, OdGePoint3d& a, OdGePoint3d& b);
} // namespace OdDgArcGeometry
