// One line family of a DWG-style hatch pattern: its angle, a point the
// first line passes through, the step from one line to the next, and the
// dash and gap lengths (none: a solid line).
#pragma once

#include <vector>

#include "OdGePoint2d.h"
#include "OdGeVector2d.h"

struct OdDgDwgHatchLine
{
  double angle = 0.0;
  OdGePoint2d base;
  OdGeVector2d offset;
  std::vector<double> dashes;
};
