// Point-symbol geometry kept as element records: V8 element records, each
// without its leading 32-bit word, one after the other, read into a cell.
#pragma once

#include "OdBinaryData.h"

class OdDgElement;

// Reads the records of `bytes` into `owner` (a cell): complex records take
// as many following records as they announce, the others go to the owner.
// `bytes` is used up as far as it was read. A record too short, claiming
// more bytes than there are or that no element class reads ends the
// reading; what was made so far stays in the owner.
void odDgAddElementsFromRecords(OdDgElement* owner, OdBinaryData& bytes);
