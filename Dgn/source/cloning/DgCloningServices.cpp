#include "cloning/DgCloningServices.h"

#include "database/DgDatabaseHooks.h"
#include "cloning/DgCloneFilers.h"
#include "elements/DgElementHooks.h"

namespace
{
// An element's reference report reaches the queue of a clone filer.
void queueCloneReferences(const OdDgElement& element, OdDgFiler& filer)
{
  if (auto* clone = dynamic_cast<OdDgDeepCloneFiler*>(&filer))
    odDgQueueCloneReferences(element, *clone);
}
} // namespace

void odDgRegisterCloning()
{
  odDgDatabaseHooks().cloneObjects = &odDgCloneObjectsIntoDatabase;
  odDgElementHooks().cloneElement = &odDgCloneElementWithReferences;
  odDgElementHooks().cloneThroughMapping = &odDgCloneElementThroughMapping;
  odDgElementHooks().queueCloneReferences = &queueCloneReferences;
}
