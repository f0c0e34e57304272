// The steps of an import run that carry one kind of DGN record into the
// drawing database, in the order the run calls them. Each takes the
// importer (its properties, element and resource maps), the DGN database
// and the drawing database; a record that cannot be carried over is
// skipped, not the run. Steps that need the model of model space get it.
#pragma once

#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgLevelTable;
class OdDgModel;
class OdDbDatabase;

namespace TD_DGN_IMPORT
{
class DgnImporter;

// The line-style importer the module keeps from start to stop and hands
// out as "LineStyleImporter" (null when there is none).
OdRxObjectPtr createLineStyleImporter();
// Before the tables: the symbols the DGN line styles draw are made ready.
void prepareLineStyleSymbols(OdDgDatabase* dgnDb);

void importRegApps(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db);
void importTextStyles(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db);
// Each DGN material as a drawing material in the material dictionary (made
// even when the file has no materials), recorded for its DGN material.
void importMaterials(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db);
// The line-style step of the importer (DgnImporter::importLineStyles).
void importLineStyles(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db);
// `prefixNames` and `filePath` name the levels of a referenced file; the
// main file's are imported without a prefix and with an empty path.
void importLevels(DgnImporter& importer, OdDgLevelTable* levels, OdDbDatabase* db, bool prefixNames,
                  const OdString& filePath);
// Each DGN display style as a drawing visual style of its name (repaired
// as a symbol name) in the visual style dictionary, recorded for its
// display style; a name the dictionary holds already is passed over.
void importDisplayStyles(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db);
// The view of `model` (the model of model space; nothing without one) that
// ImportViewIndex names, or in automatic mode the first view that is on,
// becomes the drawing's active viewport; in automatic mode ImportViewIndex
// then names that view for the rest of the run.
void importActiveView(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db, OdDgModel* model);
// Each named view as a drawing view of its repaired name; a name the
// drawing has already is passed over.
void importNamedViews(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db);
// The DGN multiline styles as drawing multiline styles, distances in the
// working units of `model`, the model of model space (as stored when
// null).
void importMultilineStyles(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db, OdDgModel* model);
// Shared cell definitions become blocks in two calls, each making all its
// blocks before filling any: the first takes the "_..." definitions that
// serve as dimension terminators and brings them to unit size, the second
// (`secondPass`) takes all others.
void importSharedCellDefinitions(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db, bool secondPass);
// The active settings of the design file header.
void importHeader(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db);

// The model of model space, and a sheet model into a layout of its own.
void importModelToModelSpace(DgnImporter& importer, OdDgModel* model, OdDbDatabase* db);
void importSheetModelToLayout(DgnImporter& importer, OdDgModel* model, OdDbDatabase* db);
} // namespace TD_DGN_IMPORT
