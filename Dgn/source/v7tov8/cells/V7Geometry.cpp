/*
 * Rebuilds V7 points and matrices entry by entry in the V8 types, so that whatever the source
 * holds outside the copied rows and columns is dropped.
 */
#include "v7tov8/cells/V7Geometry.h"

#include <cmath>

OdGePoint2d odDgV7Point2d(const OdGePoint3d& point) { return OdGePoint2d(point.x, point.y); }

OdGePoint3d odDgV7Point3d(const OdGePoint3d& point) { return OdGePoint3d(point.x, point.y, point.z); }

OdGeMatrix3d odDgV7Matrix3d(const OdGeMatrix3d& m)
{
  OdGeMatrix3d out;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      out(row, col) = m(row, col);
  return out;
}

OdGeMatrix2d odDgV7Matrix2d(const OdGeMatrix3d& m)
{
  OdGeMatrix2d out;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      out(row, col) = m(row, col);
  return out;
}

double odDgV7RotationAngle2d(const OdGeMatrix3d& m) { return std::atan2(m(1, 0), m(0, 0)); }

OdGeQuaternion odDgV7RotationQuaternion(const OdGeMatrix3d& m)
{
  OdGeMatrix3d t = odDgV7Matrix3d(m);
  // Transposing the copy leaves `m` alone; without this step a turn of 30 degrees would come out
  // as -30.
  t.transposeIt();
  OdGeQuaternion q(1.0, 0.0, 0.0, 0.0);
  q.set(t);
  return q;
}
