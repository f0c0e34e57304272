// What the arc, ellipse and cone elements share above their record fields
// (DgConicFields.h): the fields' place in an element's record, new records
// with room for their fields, arc lengths, and the deviation a drawing
// context asks for.
#pragma once

#include <cstddef>
#include <vector>

#include "record/DgConicFields.h"
#include "elements/DgElement.h"
#include "OdByteReader.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeQuaternion.h"
#include "OdGiDrawable.h"

namespace OdDgArcGeometry
{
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
