// The fonts of a drawing as texts look them up: the font table read from
// the drawing's font records, and the font a text draws with, which falls
// back to the host's substitute or fast font (with a message) and is never
// missing while the fast font can be made.
#pragma once

#include "rsc/DgFontTable.h"

class OdDgDatabase;
class OdDgElement;
class OdDgRscFontHost;

// The drawing's font records (the components of its font table, erased
// ones left out). Records whose fields cannot be read are skipped.
CDGFontTable odDgLoadFontTable(OdDgDatabase* db);
// One font record element's fields; false when the element is no font
// record or its fields are cut short.
bool odDgReadFontRecord(const OdDgElement& element, CDGFontPtr& out);

// The name registered for a V7 font number (0 to 255), else the one the
// resource font map records for it; empty for a number without one. V7 texts name their fonts by these
// numbers only; the look-up is serialised, as readers on several threads
// may ask while a host loads its resource fonts.
OdString odDgGetV7FontName(OdUInt8 number);
// The name the resource font map records for a number; empty for none.
// Serialised with the look-up above.
OdString odDgGetRscFontName(OdUInt32 number);
