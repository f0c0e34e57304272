// The steps whose importers are not part of this build yet: each leaves the
// drawing database as it is, so that a run still carries what the other
// steps import. The importers replace these bodies with their own.
#include "importer/DgnImportSteps.h"

namespace TD_DGN_IMPORT
{
OdRxObjectPtr createLineStyleImporter() { return OdRxObjectPtr(); }
void prepareLineStyleSymbols(OdDgDatabase*) {}
void importRegApps(DgnImporter&, OdDgDatabase*, OdDbDatabase*) {}
void importTextStyles(DgnImporter&, OdDgDatabase*, OdDbDatabase*) {}
void importLineStyles(DgnImporter&, OdDgDatabase*, OdDbDatabase*) {}
void importLevels(DgnImporter&, OdDgLevelTable*, OdDbDatabase*, bool, const OdString&) {}
void importSharedCellDefinitions(DgnImporter&, OdDgDatabase*, OdDbDatabase*, bool) {}
void importHeader(DgnImporter&, OdDgDatabase*, OdDbDatabase*) {}
void importModelToModelSpace(DgnImporter&, OdDgModel*, OdDbDatabase*) {}
void importSheetModelToLayout(DgnImporter&, OdDgModel*, OdDbDatabase*) {}
} // namespace TD_DGN_IMPORT
