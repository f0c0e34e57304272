// Which DGN levels the view or reference being imported shows: a stack of
// level visibility maps in the import context, the last one in force.
#pragma once

#include "OdString.h"

class OdDgLevelMask;
class OdDgLevelTable;

namespace TD_DGN_IMPORT
{
// A map of the table's levels as the mask shows them; a level the mask does
// not cover counts as shown exactly when `showNewLevels`. Without a mask or
// a table the map is empty and every level takes the reader's default.
// OdError(eNotThatKindOfClass), nothing pushed, for a record that is no
// level.
void pushLevelMask(const OdDgLevelMask* mask, const OdDgLevelTable* table, bool showNewLevels);
void popLevelMask();
bool hasLevelMask();
bool isLevelVisible(OdUInt32 levelEntryId, bool byDefault);
// "1"/"0" per level of the last map, by ascending entry id: it enters the
// key of an imported reference.
OdString getLevelMaskSignature();
} // namespace TD_DGN_IMPORT
