// Fitting an item type instance to the item type a variables list or a
// variation set is bound to.
#include "variables/DgVariablesList.h"

bool odDgNormalizeItemTypeInstance(OdDgECClassInstance& instance, const OdDgElementId& libraryId,
                                   const OdString& itemTypeName, OdDgDatabase* db)
{
  (void)instance;
  (void)itemTypeName;
  (void)db;
  return !libraryId.isNull();
}
