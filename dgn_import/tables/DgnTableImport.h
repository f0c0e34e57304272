// What the table steps of importer/DgnImportSteps.h share: registered
// applications, text styles, levels (as layers: "Default" in any case is
// layer 0; in a referenced file a name in use becomes short name + "_" +
// name, then gets "_1", "_2"... until it is free), and the design file
// header's active settings as CECOLOR, CELTYPE, CELWEIGHT, CLAYER,
// CMLSTYLE and TEXTSTYLE (those whose drawing object is missing stay).
// Every record made from a DGN record is entered in the importer's
// element records, styles and layers as resources; a record that cannot
// be converted is passed over, the others still come.
#pragma once

#include "OdDbObjectId.h"
#include "OdString.h"
#include "database/DgElementId.h"
#include "importer/DgnImportSteps.h"

class OdDbDatabase;
class OdDbLayerTableRecord;
class OdDbObject;
class OdDgDatabase;
class OdDgLevelTable;
class OdDgLevelTableRecord;

namespace TD_DGN_IMPORT
{
// The name as a drawing symbol name ("_" for what names may not hold, a
// prefix before leading blanks); the name itself when the repair fails or
// gives nothing.
OdString repairedSymbolName(const OdString& name, const OdDbDatabase* database);
// Adds a new record to the table with the DGN record's handle when the
// drawing has no object of that handle, else with a new one.
OdDbObjectId addRecordKeepingHandle(OdDbDatabase* database, const OdDbObjectId& tableId, OdDbObject* record,
                                    OdUInt64 dgnHandle);

// The file's short name for level names that clash in a referenced file:
// what follows the last "/" or "\", cut at its first ".".
OdString referenceFileShortName(const OdString& path);
// The level's weight, linetype, states, colour, transparency,
// description and material onto its layer (open for write); linetypes
// and materials are those the importer recorded.
void setLayerFromLevel(DgnImporter& importer, const OdDgLevelTableRecord* level, OdDbLayerTableRecord* layer);

// The drawing linetype of a DGN line style entry id: 0 Continuous, 1 to 7
// "DGN1" to "DGN7", by level and by cell ByLayer and ByBlock, any other
// the linetype recorded for the line style of that entry id; null when
// there is none.
OdDbObjectId linetypeFromDgn(OdDbDatabase* database, OdDgDatabase* dgn, OdUInt32 entryId);
} // namespace TD_DGN_IMPORT
