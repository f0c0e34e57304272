// The variables list's own record: its children's ids and stubs, the name
// caches and the units record.
#include "variables/DgVariablesList.h"

#include "OdError.h"


OdDgVariablesList::OdDgVariablesList()
{
  initNewRecord(107, 8, false);
  m_units.base = 0;
  m_units.system = 0;
}

OdDgVariablesList::~OdDgVariablesList()
{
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
        child->setOwnerId(OdDgElementId());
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
  variable->setOwnerId(elementId());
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

