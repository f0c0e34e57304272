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
// Writes the values back. The annotation scale linkage is there exactly
// while `hasAnnotationScale`; the indentation linkage while
// `hasIndentation` and an indent beyond 1e-10 or a tab stop; the first
// white-space linkage holds `whiteSpace` and goes when it is empty, other
// linkages under its id stay. A linkage reused keeps what it holds beyond
// these values; an element whose linkages already say so is not changed.
// `hasWhiteSpace` is not asked.
void odDgWriteTextLinkageValues(OdDgElement& element, const OdDgTextLinkageValues& values);
