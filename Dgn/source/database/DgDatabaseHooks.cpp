#include "database/DgDatabaseHooks.h"

#include "elements/DgElement.h"

OdDgDatabaseHooks& odDgDatabaseHooks()
{
  static OdDgDatabaseHooks hooks;
  return hooks;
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
