// The design extents the design file header keeps.
#include "database/DgDatabase.h"
#include "database/DgHeaderSettings.h"

OdGePoint3d OdDgDatabase::getExtMin() const
{
  // The corner is read through the header settings on each call; no copy of it is kept here.
  const OdDgHeaderSettings s = headerSettings();
  return OdGePoint3d(s.getExtMinX(), s.getExtMinY(), s.getExtMinZ());
}

OdGePoint3d OdDgDatabase::getExtMax() const
{
  const OdDgHeaderSettings s = headerSettings();
  return OdGePoint3d(s.getExtMaxX(), s.getExtMaxY(), s.getExtMaxZ());
}

// The point is not compared with the stored maximum here, so a caller that moves both corners
// keeps them in order itself.
void OdDgDatabase::setExtMin(const OdGePoint3d& point)
{
  OdDgHeaderSettings s = headerForWrite();
  s.setExtMinX(point.x);
  s.setExtMinY(point.y);
  s.setExtMinZ(point.z);
}

void OdDgDatabase::setExtMax(const OdGePoint3d& point)
{
  OdDgHeaderSettings s = headerForWrite();
  s.setExtMaxX(point.x);
  s.setExtMaxY(point.y);
  s.setExtMaxZ(point.z);
}
