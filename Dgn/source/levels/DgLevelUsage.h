// How many elements stand on each level. Every move of an element from one
// level to another goes through odDgTransferLevelUsage, so that a level
// knows it is in use (flag bit 0x0200) exactly while elements were moved
// onto it and not all moved off again.
#pragma once

#include "elements/DgElement.h"
#include "levels/DgLevelClasses.h"

// Moves one use from `oldLevel` to `newLevel`: false (nothing changed)
// when both are the same id. The old level loses one use (none when it had
// none) and is no longer in use when that was its last; the new one gains
// one, is in use, and is handed out in `newRecord`. A null id on either
// side is no level. OdError(eNotThatKindOfClass) when an id opens to
// something that is not a level, before anything changed;
// OdError(eWasErased) for an id that does not open.
bool odDgTransferLevelUsage(const OdDgElementId& oldLevel, const OdDgElementId& newLevel,
                            OdDgLevelTableRecordPtr& newRecord);
// The same for the level `element` is on, giving the new level's entry id
// (0xFFFFFFFF for none): the graphic elements' level setters reach it
// through their hook table.
bool odDgMoveLevelUsage(const OdDgElement& element, const OdDgElementId& newLevel, OdUInt32& newEntryId);
