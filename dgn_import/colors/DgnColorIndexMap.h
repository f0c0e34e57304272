// The colour table in force for the import: for each DGN colour index of
// the file being imported, the nearest drawing colour number, the exact
// colour and whether the number only approximates it. Filled once per run
// from the file's palette; references that bring their own colours save
// it, refill it and restore it.
#pragma once

#include "OdPlatformTypes.h"
#include "context/DgnImportContext.h"

class OdDgDatabase;

namespace TD_DGN_IMPORT
{
void saveColorIndexMap();
// Back to the last saved map, which is dropped; nothing when none is saved.
void restoreColorIndexMap();
// All 256 entries from 256 palette values (red in the low byte); nothing
// for a null palette.
void setColorIndexMapFromPalette(const OdUInt32* palette);
// The palette in force for the database: its colour table's, else the
// built-in one.
void setColorIndexMapFromDatabase(const OdDgDatabase* database);
// Entry 255, the background, when the map has one.
void setBackgroundColor(OdUInt32 rgb);
bool lookupColorIndex(OdUInt32 index, DgnColorMapEntry& entry);
// The entry a palette colour gives at an index other than 0: the nearest
// colour number, inexact when that number's own colour differs.
DgnColorMapEntry colorMapEntryFor(OdUInt32 rgb);
} // namespace TD_DGN_IMPORT
