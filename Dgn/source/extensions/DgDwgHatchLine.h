// One line family of a DWG-style hatch pattern: its angle, a point the
// first line passes through, the step from one line to the next, and the
// dash and gap lengths (none: a solid line).
#pragma once

#include <vector>

#include "OdGePoint2d.h"
#include "OdGeVector2d.h"

struct DWGHatchLine
{
  double angle = 0.0;
  OdGePoint2d base;
  OdGeVector2d offset;
  std::vector<double> dashes;
};

// Back to the line a new one is: no angle, through the origin, no step and
// no dashes. Readers reuse one line (and its dash storage) for every line of
// an array and start each from here.
inline void initDWGHatchLine(DWGHatchLine& line)
{
  line.angle = 0.0;
  line.base.set(0.0, 0.0);
  line.offset.set(0.0, 0.0);
  line.dashes.clear();
}
