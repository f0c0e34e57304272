/*
 * One scalar test serves all forms; the point versions run it on each component, in place or on a
 * local copy.
 */
#include "record/DgCoordinateClamp.h"

double clampCoordinate(double& v)
{
  const double before = v;
  // NaN fails both comparisons and passes; infinities become 0.
  if (v > 1e100 || v < -1e100)
    v = 0.0;
  return before;
}

OdGePoint2d& clampPoint2d(OdGePoint2d& p)
{
  clampCoordinate(p.x);
  clampCoordinate(p.y);
  return p;
}

OdGePoint3d& clampPoint3d(OdGePoint3d& p)
{
  clampCoordinate(p.x);
  clampCoordinate(p.y);
  clampCoordinate(p.z);
  return p;
}

OdGePoint2d copyClampedPoint2d(const OdGePoint2d& p)
{
  OdGePoint2d c = p;
  return clampPoint2d(c);
}

OdGePoint3d copyClampedPoint3d(const OdGePoint3d& p)
{
  OdGePoint3d c = p;
  return clampPoint3d(c);
}
