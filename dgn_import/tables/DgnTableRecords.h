// What the table steps share beside their interface.
#pragma once

#include <vector>

#include "OdDbObjectId.h"
#include "OdError.h"
#include "database/DgElementId.h"

class OdCmEntityColor;
class OdDgDatabase;
class OdDgElement;

namespace TD_DGN_IMPORT
{
class DgnImporter;
}

namespace TD_DGN_IMPORT
{
// The table's records that are not erased, in table order.
std::vector<OdDgElementId> liveRecords(const OdDgElement* table);
// A drawing class that is not there ends the step; any other error of one
// record only passes that record over.
bool isMissingClassError(const OdError& error);
// The drawing object made from a DGN record, in the importer's records
// (and as a resource when asked); nothing without an importer.
void recordTableObject(DgnImporter& importer, const OdDgElementId& element, const OdDbObjectId& object,
                       bool resource);
// The drawing object recorded for a DGN record, marked used so that the
// erasing of unused resources keeps it; null when none.
OdDbObjectId usedRecordObject(DgnImporter& importer, const OdDgElementId& element);
// A level's colour index as a drawing colour: the colour number of an
// exact colour-map entry (indexes up to 255, outside true-colour mode),
// else the true colour of the file's colour table.
OdCmEntityColor colorFromDgnIndex(const OdDgDatabase* dgn, OdUInt32 index);
} // namespace TD_DGN_IMPORT
