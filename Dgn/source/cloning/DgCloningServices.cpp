#include "cloning/DgCloningServices.h"

#include "database/DgDatabaseHooks.h"
#include "elements/DgElementHooks.h"

void odDgRegisterCloning()
{
  odDgDatabaseHooks().cloneObjects = &odDgCloneObjectsIntoDatabase;
  odDgElementHooks().cloneElement = &odDgCloneElementWithReferences;
  odDgElementHooks().cloneThroughMapping = &odDgCloneElementThroughMapping;
}
