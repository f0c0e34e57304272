// Shared cells made by test code: a definition listed in its database's
// table, a reference placed in a model or inside a definition.
#pragma once

#include "database/DgDatabase.h"
#include "cells/DgSharedCellElements.h"
#include "tables/DgTables.h"

namespace dgntest
{
inline OdDgSharedCellDefinitionPtr addSharedCellDefinition(OdDgDatabase& db, const OdString& name)
{
  OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
  db.addElement(def.get(), 0);
  def->setName(name);
  db.getSharedCellDefinitionTable()->add(def.get());
  return def;
}

// In `owner` when given, else among the model's graphic elements.
inline OdDgSharedCellReferencePtr addSharedCellReference(OdDgDatabase& db, OdDgModel& model, const OdString& name,
                                                         OdDgSharedCellDefinition* owner = nullptr)
{
  OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::createObject();
  db.addElement(ref.get(), 0, owner ? owner->elementId() : model.elementId());
  if (owner)
    owner->add(ref.get());
  else
    model.graphicElementIds().push_back(ref->elementId());
  ref->setDefinitionName(name);
  return ref;
}
} // namespace dgntest
