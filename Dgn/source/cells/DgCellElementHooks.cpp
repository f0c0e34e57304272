#include "cells/DgCellElementHooks.h"

#include "cells/DgCellHeaderElements.h"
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

// Models, cell headers and shared cell definitions take the pieces of an
// explosion, each by its own way of adding an element.
bool addExplodedPiece(OdDgElement& owner, OdDgElement* piece)
{
  if (OdDgModel* model = dynamic_cast<OdDgModel*>(&owner))
  {
    if (piece)
      model->addElement(piece);
    return true;
  }
  if (OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(&owner))
  {
    if (piece)
      cell->add(piece);
    return true;
  }
  if (OdDgSharedCellDefinition* definition = dynamic_cast<OdDgSharedCellDefinition*>(&owner))
  {
    if (piece)
      definition->add(piece);
    return true;
  }
  return false;
}

OdDgElementPtr placedDefinition(const OdDgElement& element)
{
  const OdDgSharedCellReference* reference = dynamic_cast<const OdDgSharedCellReference*>(&element);
  return reference ? OdDgElementPtr(reference->findDefinition()) : OdDgElementPtr();
}
} // namespace

void odDgRegisterCellElementHooks()
{
  odDgElementHooks().invalidateOwnerExtents = &invalidateOwnerExtents;
  odDgElementHooks().addExplodedPiece = &addExplodedPiece;
  odDgElementHooks().placedDefinition = &placedDefinition;
}
