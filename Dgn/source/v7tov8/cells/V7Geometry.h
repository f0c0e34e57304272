// The geometry of V7 records in the forms the V8 elements take. The record
// interfaces hand points out as three doubles (z = 0 in 2D files) and
// rotations and cell transformations as 3x3 matrices (rows 0-2, columns 0-2
// of an OdGeMatrix3d, no translation). None of these functions has side
// effects.
#pragma once

#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"

// The first two values of a point.
OdGePoint2d odDgV7Point2d(const OdGePoint3d& point);
// The three values of a point.
OdGePoint3d odDgV7Point3d(const OdGePoint3d& point);
// The identity with the nine values of `m` in rows 0-2, columns 0-2: no
// translation, whatever the fourth column of `m` holds.
OdGeMatrix3d odDgV7Matrix3d(const OdGeMatrix3d& m);
// The identity with entries (0,0), (0,1), (1,0), (1,1) of `m`: the 2D
// rotation and scale, no translation.
OdGeMatrix2d odDgV7Matrix2d(const OdGeMatrix3d& m);
// The angle of a 2D rotation: atan2(m[1][0], m[0][0]) in radians.
double odDgV7RotationAngle2d(const OdGeMatrix3d& m);
// The rotation quaternion of the transposed matrix: V7 stores its
// rotations transposed against the V8 convention.
OdGeQuaternion odDgV7RotationQuaternion(const OdGeMatrix3d& m);
