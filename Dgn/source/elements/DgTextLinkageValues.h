// The values texts and text nodes keep in linkages of their own beside the
// text attribute linkage: the annotation scale (0x56F3), the indentation
// and tab stops (0x5810) and the white-space codes (0x56D3). Reading takes
// the first linkage of each id that is of the expected class; linkages of
// another class under the same id are passed over.
#pragma once

#include <vector>

#include "OdPlatformTypes.h"
#include "record/DgLinkageStore.h"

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

// The stored bytes of those linkages as a record last took them from the
// element or wrote them there. While the element holds exactly these bytes
// the record's own values stand: they may say more than the stored form
// keeps (a white-space code beyond 2 is stored as a tab, a tab stop that is
// no finite number reads back as 0). Bytes that differ were changed by
// another route, and the record takes the values from them.
struct OdDgTextLinkageStamp
{
  bool taken = false;
  // The element's record was read again since (an undo, a renumbering):
  // changed linkages are taken as a load takes them.
  bool reread = false;
  std::vector<OdDgLinkageBytes> annotation;
  std::vector<OdDgLinkageBytes> indentation;
  std::vector<OdDgLinkageBytes> whiteSpace;
};
// The element's linkages under 0x56F3, 0x5810 and 0x56D3, `taken` set.
OdDgTextLinkageStamp odDgTextLinkageStamp(const OdDgElement& element);
