#include "cloning/DgCloningServices.h"

#include "database/DgCloneHooks.h"

namespace
{
OdDgCloneHooks makeHooks()
{
  OdDgCloneHooks hooks;
  hooks.cloneObjects = &odDgCloneObjectsIntoDatabase;
  hooks.cloneElement = &odDgCloneElementWithReferences;
  return hooks;
}

const OdDgCloneHooks g_hooks = makeHooks();
} // namespace

void odDgRegisterCloning(std::vector<std::function<void()>>& undo)
{
  odDgSetCloneHooks(&g_hooks);
  undo.push_back([] { odDgSetCloneHooks(nullptr); });
}
