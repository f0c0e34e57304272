// The values texts and text nodes keep in linkages of their own beside the
// text attribute linkage: the annotation scale (0x56F3), the indentation
// and tab stops (0x5810) and the white-space codes (0x56D3). Reading takes
// the first linkage of each id that is of the expected class; linkages of
// another class under the same id are passed over.
#pragma once

#include <vector>

#include "OdPlatformTypes.h"

class OdDgElement;

struct OdDgTextLinkageValues
{
  bool hasAnnotationScale = false;
  double annotationScale = 1.0;
  bool hasIndentation = false;
  double firstIndent = 0.0;
  double secondIndent = 0.0;
  std::vector<double> tabStops;
  bool hasWhiteSpace = false;
  std::vector<OdUInt32> whiteSpace;
};

OdDgTextLinkageValues odDgReadTextLinkageValues(const OdDgElement& element);
