// Elements made from a record built here rather than read.
#pragma once

#include "elements/DgElement.h"

// A new element (new, modified, open for write) of the class the element
// type table names for a whole record made here: the database or table it
// joins announces it as added, as one made by its class. A record that
// exists already (stored in a file, a resource or another element's data)
// is read as stored by odDgCreateElementFromRecord instead. The errors are
// that one's.
OdDgElementPtr odDgCreateNewElementFromRecord(const OdDgByteArray& record);

// A new table element of that subtype (see odDgCreateTable), new as above:
// for a table that joins a database as an addition. odDgCreateTable's
// table is read as stored, for tables written to while others hold them
// open for read.
OdDgElementPtr odDgCreateNewTable(OdUInt32 subtype);
