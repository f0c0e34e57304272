#include "cells/DgSharedCellCloning.h"

#include <cmath>
#include <set>
#include <vector>

#include "database/DgDatabase.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgCellFill.h"

void odDgCollectSharedCellDefinitions(const OdDgElement& element,
                                      const std::function<void(const OdDgElementId&)>& report)
{
  // Components are walked with a list of our own, each element once: a
  // file may nest them deeper than the call stack allows, or loop.
  std::vector<OdDgElementPtr> work{OdDgElementPtr(const_cast<OdDgElement*>(&element))};
  OdDgElementIdSet seen;
  while (!work.empty())
  {
    OdDgElementPtr e = work.back();
    work.pop_back();
    if (const OdDgSharedCellReference* ref = dynamic_cast<const OdDgSharedCellReference*>(e.get()))
    {
      OdDgSharedCellDefinitionPtr def;
      try
      {
        def = ref->findDefinition();
      }
      catch (const OdError&)
      {
        // Something else under the definition's name: nothing to take along.
      }
      if (!def.isNull())
        report(def->elementId());
    }
    // A model's references are in its elements.
    std::vector<OdDgElementId> children = e->childIds();
    if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(e.get()))
    {
      children = model->graphicElementIds();
      children.insert(children.end(), model->controlElementIds().begin(), model->controlElementIds().end());
    }
    for (const OdDgElementId& child : children)
    {
      if (child.isNull() || child.isErased() || !seen.insert(child).second)
        continue;
      if (OdDgElementPtr c = child.openObject())
        work.push_back(c);
    }
  }
}

bool odDgTranslateSharedCellReference(OdDgElement& clone, const OdDgIdMapping& mapping)
{
  OdDgSharedCellReference* ref = dynamic_cast<OdDgSharedCellReference*>(&clone);
  OdDgDatabase* origin = mapping.originDatabase();
  if (!ref || !origin || origin == clone.database())
    return false;
  const OdString name = ref->getDefinitionName();
  if (name.isEmpty())
    return false;
  OdDgIdPair pair(origin->getSharedCellDefinitionTable()->getAt(name));
  if (pair.key.isNull() || !mapping.lookup(pair) || pair.value.isNull() || pair.value.isErased())
    return false;
  OdDgElementPtr e = pair.value.openObject();
  OdDgSharedCellDefinition* copy = dynamic_cast<OdDgSharedCellDefinition*>(e.get());
  if (!copy)
    return false;
  const OdString copyName = copy->getName();
  if (copyName != name)
  {
    try
    {
      ref->setDefinitionName(copyName);
    }
    catch (const OdError&)
    {
      // A clone the copy leaves aside is not open for write: it goes.
      return false;
    }
  }
  else if (!ref->m_definitionId.isNull() && ref->m_definitionId != pair.value)
  {
    // Another definition of the destination bears the same name: the
    // reference leaves its list.
    OdDgElementPtr other = ref->m_definitionId.openObject();
    if (OdDgSharedCellDefinition* d = dynamic_cast<OdDgSharedCellDefinition*>(other.get()))
      d->removeReference(ref->elementId());
  }
  ref->m_definitionId = pair.value;
  copy->addReference(ref->elementId());
  return true;
}

namespace
{
// The model whose working units stand for the database: the default model,
// else the active one, else the first of the model table.
OdDgModelPtr unitsModelOf(OdDgDatabase* db)
{
  if (!db)
    return OdDgModelPtr();
  for (const OdDgElementId& id : {db->getDefaultModelId(), db->getActiveModelId()})
    if (!id.isNull() && !id.isErased())
      if (OdDgModelPtr model = OdDgModel::cast(id.openObject().get()))
        return model;
  for (OdUInt32 i = 0; i < db->numModels(); ++i)
    if (OdDgModel* model = db->modelAt(i))
      if (!model->isErased())
        return OdDgModelPtr(model);
  return OdDgModelPtr();
}
} // namespace

void odDgAdaptSharedCellDefinition(OdDgElement* element, OdDgDatabase* target, const OdDgElement* source)
{
  auto* definition = dynamic_cast<OdDgSharedCellDefinition*>(element);
  if (!definition || !source)
    return;
  const OdDgModelPtr to = unitsModelOf(target);
  const OdDgModelPtr from = unitsModelOf(source->database());
  if (to.isNull() || from.isNull())
    return;
  const double sourcePerUor = from->convertUORsToWorkingUnits(1.0);
  if (!(sourcePerUor != 0.0))
    return;
  const double f = to->convertUORsToWorkingUnits(1.0) / sourcePerUor;
  if (!std::isfinite(f) || std::fabs(f - 1.0) <= 1e-10)
    return;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(definition->childIds()))
  {
    if (id.isNull() || id.isErased() || !id.database())
      continue;
    OdDgElementPtr member = id.database()->openForWrite(id);
    if (!member.isNull() && member->isKindOf(OdDgGraphicsElement::desc()))
      odDgScaleLineStyleScales(*member, f);
  }
}
