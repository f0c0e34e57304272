// The variables list's own record: its children's ids and stubs, the name
// caches and the units record.
#include "variables/DgVariablesList.h"

#include "variables/DgVariableElements.h"
#include "variables/DgVariationSets.h"
#include "OdError.h"


OdDgVariablesList::OdDgVariablesList()
{
  initNewRecord(107, 8, false);
  m_units.base = 0;
  m_units.system = 0;
}

void OdDgVariablesList::detachHeldChildren()
{
  std::vector<OdDgElement*> held;
  for (const std::unique_ptr<OdDgElementStub>& stub : m_childStubs)
    if (stub && stub->object.get() && stub->object->numRefs() > 1)
      if (OdDgElement* child = dynamic_cast<OdDgElement*>(stub->object.get()))
        held.push_back(child);
  if (held.empty())
    return;
  // Every variable's value, read while the ids still open.
  OdDgVariableValuesMap values;
  for (const std::vector<OdDgElementId>* ids : {&m_localVariables, &m_itemTypeBasedVariables})
    for (const OdDgElementId& id : *ids)
    {
      const OdDgElementPtr e = id.openObject(true);
      if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e.get()))
        values[id] = v->getValue();
      else if (const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
        values[id] = v->getValue();
    }
  const OdDgVariablesListLookup lookup(*this);
  for (OdDgElement* child : held)
  {
    OdDgExpressionVariablePtr expression;
    if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(child))
      expression = v->getExpression();
    else if (const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(child))
      expression = v->getExpression();
    else if (OdDgVariableValuesSet* set = dynamic_cast<OdDgVariableValuesSet*>(child))
    {
      // A set's values are keyed by ids about to go.
      for (const auto& entry : values)
        set->record().forgetVariable(entry.first);
      set->record().values().clear();
    }
    if (!expression.isNull())
      for (const auto& entry : values)
        expression->replaceVariableByValue(lookup, entry.first, entry.second);
  }
}

OdDgVariablesList::~OdDgVariablesList()
{
  // A child a caller still holds outlives the ids of its siblings: its
  // expression keeps their values in place of references, a set keeps no
  // values by id.
  try
  {
    detachHeldChildren();
  }
  catch (const OdError&)
  {
  }
  m_localVariableNames.clear();
  m_itemTypeBasedVariableNames.clear();
  m_variationSetNames.clear();
  m_localVariables.clear();
  m_itemTypeBasedVariables.clear();
  m_variationSets.clear();
  for (std::unique_ptr<OdDgElementStub>& stub : m_childStubs)
  {
    if (!stub)
      continue;
    // A child still held by a caller must not keep an id whose stub is
    // about to go.
    if (OdDgElement* child = dynamic_cast<OdDgElement*>(stub->object.get()))
      if (child->elementId().stub() == stub.get())
      {
        child->setElementId(OdDgElementId());
        child->storeOwnerId(OdDgElementId());
      }
    stub->object.release();
  }
  m_childStubs.clear();
}

OdDgElementId OdDgVariablesList::adoptVariable(OdDgElement* variable, const OdString& name, bool itemTypeBased)
{
  if (!variable)
    throw OdError(eNullPtr);
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  std::vector<OdDgElementId>& ids = itemTypeBased ? m_itemTypeBasedVariables : m_localVariables;
  NameMap& names = itemTypeBased ? m_itemTypeBasedVariableNames : m_localVariableNames;
  for (const OdDgElementId& id : ids)
    if (id.stub() && id.stub()->object.get() == variable)
      throw OdError(eDuplicateRecordName);
  assertWriteEnabled();
  std::unique_ptr<OdDgElementStub> stub(new OdDgElementStub());
  ++m_createdIds;
  // The stub goes with the refusal; the count stays, as ids once made are
  // never made again.
  const OdDgElementId own = variable->elementId();
  if (own.database() && own.getHandle() != 0)
    throw OdError(eAlreadyInDb);
  stub->database = database();
  stub->owner = elementId().stub();
  stub->object = variable;
  const OdDgElementId id(stub.get());
  m_childStubs.push_back(std::move(stub));
  variable->setElementId(id);
  variable->storeOwnerId(elementId());
  ids.push_back(id);
  names[name] = id;
  m_contentModified = true;
  return id;
}

void OdDgVariablesList::renameLocalVariable(const OdString& oldName, const OdString& newName,
                                            const OdDgElementId& id)
{
  m_localVariableNames.erase(oldName);
  m_localVariableNames[newName] = id;
}

