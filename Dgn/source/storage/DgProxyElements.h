// Elements of a type no class reads are kept whole as proxies (the loader
// picks one of four proxy classes by the record's complex and graphic
// flags); these are the questions callers ask of them.
#pragma once

#include "elements/DgElement.h"

// A new, empty element of the class the type table names for the key;
// one of the four proxies when it names none. Throws eNotInitializedYet
// without a type table (the DGN module is not running).
OdDgElementPtr createElementForKey(const OdDgRecordKey& key);

// The bytes no class interprets: those after the header (and display block)
// up to the linkages, exactly as read. Empty for null and for a record that
// has none; a linkage offset that points inside the header or past the end
// of the record is taken as the end.
OdDgByteArray odDgProxyElementData(const OdDgElement* element);

// Whether a graphic element carries a geometry cache: the graphic flag of
// its header and an X-attribute of handler 0x57180000. False for null.
bool odDgHasGraphicsCache(const OdDgElement* element);
