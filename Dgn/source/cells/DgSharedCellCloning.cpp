#include "cells/DgSharedCellCloning.h"

#include <set>
#include <vector>

#include "database/DgDatabase.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "cells/DgSharedCellElements.h"

void odDgCollectSharedCellDefinitions(const OdDgElement& element,
                                      const std::function<void(const OdDgElementId&)>& report)
{
  // Components are walked with a list of our own, each element once: a
  // file may nest them deeper than the call stack allows, or loop.
  std::vector<OdDgElementPtr> work{OdDgElementPtr(const_cast<OdDgElement*>(&element))};
  std::set<OdDgElementId> seen;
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
