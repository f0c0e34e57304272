// The clean-up of coordinates read from files: a value beyond +-1e100 is
// what damaged or foreign writers leave where they had none, and it reads
// as 0 so that no later sum overflows. Not-a-number stays as read. Kept on
// the record floor so the field readers and the element kinds above share
// one rule.
#pragma once

#include "OdGePoint2d.h"
#include "OdGePoint3d.h"

// Answers the value before the change.
double clampCoordinate(double& v);
OdGePoint2d& clampPoint2d(OdGePoint2d& p);
OdGePoint3d& clampPoint3d(OdGePoint3d& p);
OdGePoint2d copyClampedPoint2d(const OdGePoint2d& p);
OdGePoint3d copyClampedPoint3d(const OdGePoint3d& p);
