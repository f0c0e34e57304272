#include "cells/DgCellElementHooks.h"

#include "cells/DgSharedCellElements.h"
#include "elements/DgElementHooks.h"

namespace
{
// A shared cell definition keeps the extents of its members.
void invalidateOwnerExtents(OdDgElement& owner)
{
  if (owner.isKindOf(OdDgSharedCellDefinition::desc()))
    owner.setExtentsStale(true);
}
} // namespace

void odDgRegisterCellElementHooks()
{
  odDgElementHooks().invalidateOwnerExtents = &invalidateOwnerExtents;
}
