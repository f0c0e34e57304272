// Point-symbol geometry kept as element records: V8 element records, each
// without its leading 32-bit word, one after the other, read into a cell.
#pragma once

#include "OdBinaryData.h"
#include "elements/DgElement.h"

class OdDgDatabase;
class OdDgPointSymbolResource;

// Reads the records of `bytes` into `owner` (a cell): complex records take
// as many following records as they announce, the others go to the owner.
// `bytes` is used up as far as it was read. A record too short, claiming
// more bytes than there are or that no element class reads ends the
// reading; what was made so far stays in the owner.
void odDgAddElementsFromRecords(OdDgElement* owner, OdBinaryData& bytes);

// A new cell without id (no database holds it) holding the symbol's geometry read
// from its element bytes (V7 records through the V7 module when `v7`);
// null without bytes, without the module for V7 records, or when the
// module cannot read them. Nothing is cached.
OdDgElementPtr odDgBuildSymbolCell(const OdDgPointSymbolResource& symbol, OdDgDatabase* db, bool v7);
