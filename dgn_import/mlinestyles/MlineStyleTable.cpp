#include <new>

#include "OdDbDatabase.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "importer/DgnImporter.h"
#include "importer/DgnImportSteps.h"
#include "linestyles/DgTableRecordClasses.h"
#include "mlinestyles/OdDgnImportMlineStyle.h"
#include "tables/DgnTableRecords.h"
#include "registry/DgnCreatedObjects.h"

namespace TD_DGN_IMPORT
{
void importMultilineStyles(DgnImporter& importer, OdDgDatabase* dgnDb, OdDbDatabase* db, OdDgModel* model)
{
  if (!dgnDb || !db)
    throw OdError(eNullObjectPointer);
  OdSmartPtr<OdDgMultilineStyleTable> table = dgnDb->getMultilineStyleTable(kDgOpenForRead);
  if (table.isNull())
    return;
  // The styles' distances are stored in UORs; the drawing takes them in
  // the working units of the model that fills model space.
  const double unitFactor = model ? model->convertUORsToWorkingUnits(1.0) : 1.0;
  for (const OdDgElementId& id : liveRecords(table.get()))
  {
    try
    {
      OdDgElementPtr element = id.openObject();
      OdDgMultilineStyleTableRecordPtr record = OdDgMultilineStyleTableRecord::cast(element.get());
      // Another kind of record in the table is no style: passed over.
      if (record.isNull())
        continue;
      const OdDbObjectId style = getMlineStyle(describeMlineStyle(record.get(), unitFactor), db, dgnDb);
      // The multiline import finds its style here; a style that could not
      // be had is recorded as none.
      OdDgnImportPathData path;
      path.objectIds.push_back(style);
      importer.setImportedPath(id, path);
      registerResource(style);
    }
    catch (const std::bad_alloc&)
    {
      throw OdError(eOutOfMemory);
    }
    catch (const OdError& error)
    {
      // A record that cannot be read or taken by the drawing is passed
      // over and the others still come; running out of memory or a
      // missing drawing class ends the run.
      if (error.code() == eOutOfMemory || isMissingClassError(error))
        throw;
    }
  }
}
} // namespace TD_DGN_IMPORT
