// Pattern hatching: the line families of a hatch pattern cut to the hatch's
// loops (filled even-odd, so inner loops are holes), in the loops' plane.
#pragma once

#include <utility>
#include <vector>

#include "OdGePoint2d.h"
#include "OdGeVector2d.h"
#include "OdPlatformTypes.h"

struct OdGiHatchPatternLine
{
  double angle = 0.0;          // radians
  OdGePoint2d basePoint;
  OdGeVector2d offset;         // from one line of the family to the next
  std::vector<double> dashes;  // positive drawn, negative gap, zero a dot; empty: solid
};

typedef std::pair<OdGePoint2d, OdGePoint2d> OdGiHatchSegment;

// Appends the pattern's segments inside the loops. A pattern whose families
// would need more than maxLines lines across the loops, or more than
// maxSegments segments, is too dense to show: nothing is added and the
// answer is false (the caller may fill solid). Degenerate families (zero
// spacing, non-finite numbers) are skipped.
bool odgiHatchPatternSegments(const std::vector<std::vector<OdGePoint2d>>& loops,
                              const std::vector<OdGiHatchPatternLine>& pattern,
                              std::vector<OdGiHatchSegment>& segments, OdUInt32 maxLines = 100000,
                              OdUInt32 maxSegments = 2000000);
