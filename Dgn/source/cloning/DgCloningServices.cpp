#include "cloning/DgCloningServices.h"

#include "database/DgDatabaseHooks.h"
#include "cloning/DgCloneFilers.h"
#include "elements/DgElementHooks.h"

namespace
{
// An element's reference report reaches the queue of a clone filer. Of
// what its dependency linkages name, only what lies in the database
// written from comes along.
void queueCloneReferences(const OdDgElement& element, OdDgFiler& filer, bool dependencies)
{
  auto* clone = dynamic_cast<OdDgDeepCloneFiler*>(&filer);
  if (!clone)
    return;
  if (!dependencies)
  {
    odDgQueueCloneReferences(element, *clone);
    return;
  }
  element.collectDependencyReferences([clone](const OdDgElementId& id) {
    if (!id.isNull() && !id.isErased() && id.database() == clone->database())
      clone->writeIdD(id);
  });
}
} // namespace

void odDgRegisterCloning()
{
  odDgDatabaseHooks().cloneObjects = &odDgCloneObjectsIntoDatabase;
  odDgElementHooks().cloneElement = &odDgCloneElementWithReferences;
  odDgElementHooks().cloneThroughMapping = &odDgCloneElementThroughMapping;
  odDgElementHooks().queueCloneReferences = &queueCloneReferences;
}
