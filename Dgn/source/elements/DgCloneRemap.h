// Cloning into another database: the values by which an element names
// records of its database by number rather than by handle. A level, line
// style or font is named by its entry id, an extended colour by its index;
// in the destination database the same number may name something else, or
// nothing. Each value is therefore carried over by what it names: the
// destination's record of the same name, else a copy of the record brought
// into the destination's table (with an entry id that is free there), and
// for colours the destination's colour of the same value.
//
// Records brought over are paired in the mapping with their originals, so
// that every element of one clone operation finds the same record and
// handles that name the record are translated with the others.
#pragma once

#include "DgElement.h"

class OdDgIdMapping;

// Each answers the value that names, in the mapping's destination database,
// what `value` names in its origin database. The value stays as it is
// without an origin or destination, within one database, for reserved
// values (by level, by cell, the standard line codes 0 to 7, palette
// colours 0 to 255) and for numbers that name nothing in the origin.
OdUInt32 odDgRemapLevelEntryId(OdDgIdMapping& mapping, OdUInt32 entryId);
OdInt32 odDgRemapLineStyleEntryId(OdDgIdMapping& mapping, OdInt32 entryId);
OdUInt32 odDgRemapFontEntryId(OdDgIdMapping& mapping, OdUInt32 entryId);
OdUInt32 odDgRemapColorIndex(OdDgIdMapping& mapping, OdUInt32 index);

// Carries the element's own numbered references over: level, line style
// and colour of its display block, the colour of a colour fill and the
// font of texts and text nodes. True when anything changed.
bool odDgTranslateSymbologyReferences(OdDgElement& clone, OdDgIdMapping& mapping);
