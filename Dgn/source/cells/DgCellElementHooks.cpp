#include "cells/DgCellElementHooks.h"

#include "cells/DgSharedCellElements.h"
#include "elements/DgElementHooks.h"

namespace
{
// A shared cell definition keeps the extents of its members and the order
// they draw in.
void invalidateOwnerExtents(OdDgElement& owner)
{
  if (OdDgSharedCellDefinition* definition = dynamic_cast<OdDgSharedCellDefinition*>(&owner))
    definition->invalidateDisplayOrder();
}
} // namespace

void odDgRegisterCellElementHooks()
{
  odDgElementHooks().invalidateOwnerExtents = &invalidateOwnerExtents;
}
