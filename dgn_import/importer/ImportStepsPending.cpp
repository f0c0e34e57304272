// The steps whose importers are not part of this build yet: each leaves the
// drawing database as it is, so that a run still carries what the other
// steps import. The importers replace these bodies with their own.
#include "importer/DgnImportSteps.h"

namespace TD_DGN_IMPORT
{
} // namespace TD_DGN_IMPORT
