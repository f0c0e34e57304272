// The line styles every database knows without a record in its file: line
// codes 1, 4 and 6 as strokes of dash and gap lengths, so that elements
// drawn with those codes have a pattern to follow.
#pragma once

#include <vector>

#include "OdPlatformTypes.h"

struct OdDgLineStyleStroke
{
  double length = 0.0;                               // negative: a gap
  double width = 0.0;
};

struct OdDgBuiltInLineStyle
{
  OdUInt32 entryId = 0;                              // the line code
  bool strokePattern = true;
  bool secondSwitch = false;
  double patternLength = 0.0;                        // the sum of the absolute stroke lengths
  std::vector<OdDgLineStyleStroke> strokes;
};

// The built-in line style of line code 1, 4 or 6; null for any other code.
const OdDgBuiltInLineStyle* odDgBuiltInLineStyle(OdUInt32 lineCode);
