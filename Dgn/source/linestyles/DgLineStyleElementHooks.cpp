#include "linestyles/DgLineStyleElementHooks.h"

#include "database/DgDatabase.h"
#include "elements/DgElementHooks.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
OdDgElementId lineStyleIdOf(OdDgDatabase* database, OdUInt32 entry, bool storedTableOnly)
{
  OdSmartPtr<OdDgLineStyleTable> table =
      storedTableOnly ? OdDgLineStyleTable::cast(database->getLineStyleTableId().openObject().get())
                      : database->getLineStyleTable();
  return table.isNull() ? OdDgElementId() : table->getAt(entry, false);
}

bool lineStyleRecordValues(const OdDgElement& record, OdUInt32& entryId, OdUInt32& unitsType)
{
  const OdDgLineStyleTableRecord* style = dynamic_cast<const OdDgLineStyleTableRecord*>(&record);
  if (!style)
    return false;
  entryId = style->getEntryId();
  unitsType = style->getUnitsType();
  return true;
}
double lineStyleUnitsPerMaster(OdDgDatabase* database)
{
  double g = 1.0, m = 1.0;
  odDgLineStyleUnitsFactors(database, g, m);
  return g;
}
} // namespace

void odDgRegisterLineStyleElementHooks()
{
  OdDgElementHooks& hooks = odDgElementHooks();
  hooks.lineStyleIdOf = &lineStyleIdOf;
  hooks.lineStyleRecordValues = &lineStyleRecordValues;
  hooks.lineStyleUnitsPerMaster = &lineStyleUnitsPerMaster;
}
