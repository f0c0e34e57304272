// The range of an element in integer design units: low corner and sizes on
// each axis (the order of the display block's range fields). The largest
// and the smallest 64-bit values mark a value that is not there.
#pragma once

#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"

struct IntRange
{
  OdInt64 lowX = 0, lowY = 0, lowZ = 0;
  OdInt64 sizeX = 0, sizeY = 0, sizeZ = 0;

  bool isValid() const { return sizeX >= 0 && sizeY >= 0 && sizeZ >= 0; }
  // The z values count only with `is3d`.
  bool isDefined(bool is3d) const;
  // Whether a used value (as for isDefined) is a no-value marker.
  bool hasNoValueMarker(bool is3d) const;
  // OdError(eArithmeticOverflow) for a coordinate no 64-bit integer holds.
  static void checkPoint(const OdGePoint3d& p);
  // Widens the range to the point (checked first).
  void addPoint(const OdGePoint3d& p);
  void addPoint2d(const OdGePoint2d& p) { addPoint(OdGePoint3d(p.x, p.y, 0.0)); }
  void addRange(const IntRange& other);
  // Unchecked: coordinates beyond 64 bits saturate.
  void setToPoint(const OdGePoint3d& p);
  void setToPoint(const OdGePoint2d& p, double z = 0.0) { setToPoint(OdGePoint3d(p.x, p.y, z)); }
  void toBox(OdGeExtents3d& box) const;
  void fromBox(const OdGeExtents3d& box);
  // The high end on axis 0, 1 or 2: low + size in integers (saturated at
  // the 64-bit ends), before any conversion to double.
  OdInt64 high(int axis) const;
  // The six values in stored order: low x, y, z, then size x, y, z.
  static IntRange fromValues(const OdInt64 values[6]);
  void toValues(OdInt64 values[6]) const;
};

// Doubles to integers truncate toward zero; not-a-number gives the smallest
// value and values beyond 64 bits saturate.
OdInt64 odDgRangeInt(double v);

// Ranges of rotated shapes: the range of the first corner widened by the
// others (each checked as by addPoint).
// A box from its corner: the corner, then corner + T(v) for the corners v
// of [0, sx] x [0, sy] (x [0, sz] when sz is not 0).
void odDgBoxRange(IntRange& range, const OdGePoint3d& origin, const OdGePoint3d& sizes, const OdGeMatrix3d& t);
void odDgBoxRange(IntRange& range, const OdGePoint3d& origin, const OdGePoint3d& sizes, const OdGeQuaternion& q);
// A box around its centre: centre + R(v) for v = (+-sx/2, +-sy/2, -sz/2)
// and, when sz is not 0, (+-sx/2, +-sy/2, +sz/2).
void odDgCentredBoxRange(IntRange& range, const OdGePoint3d& centre, const OdGePoint3d& sizes,
                         const OdGeMatrix3d& r);
void odDgCentredBoxRange(IntRange& range, const OdGePoint3d& centre, const OdGePoint3d& sizes,
                         const OdGeQuaternion& q);
// Rectangles in the xy plane (z = 0), turned by `angle`.
void odDgRectangleRange(IntRange& range, const OdGePoint2d& origin, double sx, double sy, double angle);
void odDgCentredRectangleRange(IntRange& range, const OdGePoint2d& centre, double sx, double sy, double angle);
// An elliptical arc (x = rx cos t, y = ry sin t before the rotation q,
// then moved to the centre) from angle `start` over `sweep` (negative runs
// clockwise; a sweep of a full turn or more is the whole ellipse): the
// points where x, y or z is extreme within the arc, and its end points.
// eOk; OdError(eArithmeticOverflow) as addPoint for points beyond 64 bits,
// eInvalidInput for angles or radii that are not finite.
OdResult odDgArcRange(IntRange& range, const OdGePoint3d& centre, const OdGeQuaternion& q, double rx, double ry,
                      double start, double sweep);
// The rotation of a unit quaternion (w, x, y, z) as a matrix.
OdGeMatrix3d odDgQuaternionMatrix(const OdGeQuaternion& q);
