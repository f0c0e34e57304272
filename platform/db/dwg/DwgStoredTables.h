// Tables of 2010 and later DWG files keep their bytes as stored.
//
// The writer stores tables only in the form of 2000 to 2007 files. A table
// read from a newer file is therefore remembered with its stored object, and
// a copy of the same version writes those bytes back instead of losing the
// table to the block that draws it. The bytes only stand for the table
// while it is as read: a snapshot of the entity (its class body and common
// properties) goes with them, and any change to either makes the writer
// fall back to the block reference form.
#pragma once

#include <string>

#include "OdDbDatabase.h"
#include "dwg/DwgDrawing.h"

// Remembers every decoded table of a 2010 or later drawing just read into
// pDb. Only the most recent databases are kept (a bounded number), so a
// long-running process does not collect the bytes of every file it read.
void dwgKeepStoredTables(OdDbDatabase* pDb, const DwgDrawing& drawing);

// The stored object of the table with that handle in pDb, when it was read
// from a file of that version and the table is unchanged since.
bool dwgStoredTable(OdDbDatabase* pDb, OdUInt64 handle, DwgVersion version, std::string& bytes,
                    OdUInt64& handleBits);
