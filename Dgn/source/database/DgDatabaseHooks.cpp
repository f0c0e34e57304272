/*
 * Keeps the process's one hook table and answers class lookups and kind tests through it.
 */
#include "database/DgDatabaseHooks.h"

#include "elements/DgElement.h"

OdDgDatabaseHooks& odDgDatabaseHooks()
{
  static OdDgDatabaseHooks hooks;
  return hooks;
}

void odDgResetDatabaseHooksOnStop(std::vector<std::function<void()>>& undo)
{
  // Assigns over the same object, so references handed out earlier stay valid and see empty
  // entries.
  undo.push_back([] { odDgDatabaseHooks() = OdDgDatabaseHooks(); });
}

OdRxClass* odDgDatabaseKindClass(OdDgDatabaseKindClass which)
{
  OdRxClass* (*desc)() = odDgDatabaseHooks().kindClass[which];
  return desc ? desc() : nullptr;
}

bool odDgIsDatabaseKind(const OdDgElement& element, OdDgDatabaseKindClass which)
{
  OdRxClass* cls = odDgDatabaseKindClass(which);
  return cls && element.isKindOf(cls);
}
