/*
 * Fills the function table through which element code reaches level data: a level's default
 * symbology, a level looked up by entry id, and the moving of usage marks.
 */
#include "levels/DgLevelElementHooks.h"

#include "elements/DgElementHooks.h"
#include "levels/DgElementDrawSymbology.h"
#include "levels/DgElementVisibility.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelUsage.h"
#include "database/DgDatabase.h"

namespace
{
bool levelValues(const OdDgElement& level, OdDgLevelValues& values)
{
  // An element of another class answers false and leaves values untouched.
  const OdDgLevelTableRecord* record = dynamic_cast<const OdDgLevelTableRecord*>(&level);
  if (!record)
    return false;
  values.elementColorIndex = record->getElementColorIndex();
  values.elementLineStyleEntryId = record->getElementLineStyleEntryId();
  return true;
}
} // namespace

void odDgRegisterLevelElementHooks()
{
  odDgRegisterGraphicsDrawAttributes();
  odDgRegisterElementVisibilityInView();
  odDgElementHooks().levelValues = &levelValues;
  odDgElementHooks().levelAtEntryId = [](OdDgDatabase* database, OdUInt32 entryId) {
    // The cast gives null when no level table opens, and the lookup then answers a null id.
    OdSmartPtr<OdDgLevelTable> table = OdDgLevelTable::cast(database->getLevelTableId().openObject().get());
    return table.get() ? table->getAt(entryId, false) : OdDgElementId();
  };
  odDgElementHooks().moveLevelUsage = &odDgMoveLevelUsage;
}
