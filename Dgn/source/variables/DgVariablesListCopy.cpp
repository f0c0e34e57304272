// Copying a whole variables list: the list's own fields, and a clone of
// every live child under an id of the new list, with the copied
// expressions bound to the new list's variables and the sets' values
// given by variable name. Also the list's id handed on to children that
// were added before it had one, as a copy's are.
#include "variables/DgVariablesList.h"

#include "elements/DgItemTypes.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariationSets.h"
#include "OdError.h"

#include <memory>
#include <vector>

namespace
{
// The element `id` opens as (erased ones too when asked), taken as
// `Child`; null for an id that does not open, OdError_NotThatKindOfClass
// for an element of another class.
template <class Child>
OdSmartPtr<Child> openChild(const OdDgElementId& id, bool openErased = false)
{
  const OdDgElementPtr e = id.openObject(openErased);
  if (e.isNull())
    return OdSmartPtr<Child>();
  Child* child = dynamic_cast<Child*>(e.get());
  if (!child)
    throw OdError_NotThatKindOfClass(e->isA(), Child::desc());
  return OdSmartPtr<Child>(child);
}

bool liveId(const OdDgElementId& id) { return !id.isNull() && !id.isErased(); }

// The copied expression, through its stored form, refers to variables by
// name: resolved against `list` it refers to the variables of that list.
template <class Variable>
void bindExpression(OdDgVariablesList& list, Variable& variable)
{
  if (!variable.hasExpression())
    return;
  const OdDgExpressionVariablePtr resolved = list.resolveVariableNames(*variable.getExpression());
  variable.record().setExpression(resolved.get());
}
} // namespace

OdSmartPtr<OdDgVariablesList> OdDgVariablesList::clone() const
{
  OdRxClass* cls = desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgVariablesListPtr copy = OdDgVariablesList::cast(cls->create().get());
  if (copy.isNull())
    throw OdError_NotThatKindOfClass(cls, desc());
  copy->copyContentFrom(this);
  return copy;
}

void OdDgVariablesList::copyContentFrom(const OdDgVariablesList* source)
{
  if (!source || source == this)
    return;
  copyContent(*source, source->m_itemTypeLibraryId);
}

void OdDgVariablesList::takeClonedContent(const OdDgVariablesList& source, const OdDgElementId& libraryId)
{
  if (&source == this)
    return;
  // Filled once: a clone translated again, or one that read its stored
  // form already, keeps what it holds.
  if (m_parametersLoaded || !m_localVariables.empty() || !m_itemTypeBasedVariables.empty() ||
      !m_variationSets.empty())
    return;
  // A source that never read its stored form holds nothing in memory: the
  // stored form the clone came with is all there is, and it stays.
  if (!source.m_parametersLoaded && source.m_localVariables.empty() && source.m_itemTypeBasedVariables.empty() &&
      source.m_variationSets.empty() && source.m_itemTypeLibraryId.isNull())
    return;
  copyContent(source, libraryId);
  // Loading the stored form beside the copy, once the clone joins a model,
  // would double every variable.
  m_parametersLoaded = true;
  // The stored form the record came with names prototype elements by index
  // in the source's database; another database keeps other elements under
  // those indices, or none. Written again here, it is laid out by this
  // database's own, which the writing makes where missing.
  prepareForSave();
}

void OdDgVariablesList::copyContent(const OdDgVariablesList& original, const OdDgElementId& libraryId)
{
  const OdDgVariablesList* source = &original;
  // Adding the source's children to a list that has its own would mix
  // two lists' ids and refuse names half way through.
  if (!m_localVariables.empty() || !m_itemTypeBasedVariables.empty() || !m_variationSets.empty())
    throw OdError(eInvalidInput);
  // The children's ids name this list's database: a copy outside any
  // database stays with the source's, where its item type library is.
  if (!database() && source->database() && elementId().isNull())
    setDatabase(source->database());

  m_rawElementData = source->m_rawElementData;
  // A binding without its library goes whole: name, instance and the
  // variables of the item type's properties.
  const bool keepBinding = !libraryId.isNull() || source->m_itemTypeLibraryId.isNull();
  m_itemTypeLibraryId = libraryId;
  m_itemTypeName = keepBinding ? source->m_itemTypeName : OdString();
  m_itemTypeInstance.reset();
  if (keepBinding && source->m_itemTypeInstance)
  {
    OdDgECClassInstancePtr instance = source->m_itemTypeInstance->createCopy();
    if (!instance)
      throw OdError_NotThatKindOfClass(source->m_itemTypeInstance->isA(), OdDgECClassInstance::desc());
    m_itemTypeInstance = instance;
  }
  m_units = source->m_units;
  m_createdIds = source->m_createdIds;
  m_contentModified = true;

  // Clones first, all of them, so that every name an expression uses has
  // its variable in this list before any expression is bound.
  std::vector<OdDgElementId> withExpression;
  for (const OdDgElementId& id : source->m_localVariables)
  {
    if (!liveId(id))
      continue;
    const OdDgVariablePtr variable = openChild<OdDgVariable>(id);
    if (variable.isNull())
      continue;
    const OdDgVariablePtr copy = variable->clone();
    const OdDgElementId added = addLocalVariable(copy.get());
    if (copy->hasExpression())
      withExpression.push_back(added);
  }
  for (const OdDgElementId& id : source->m_itemTypeBasedVariables)
  {
    if (!keepBinding || !liveId(id))
      continue;
    const OdDgItemTypeBasedVariablePtr variable = openChild<OdDgItemTypeBasedVariable>(id);
    if (variable.isNull())
      continue;
    const OdDgItemTypeBasedVariablePtr copy = variable->clone();
    const OdDgElementId added = addItemTypeBasedVariable(copy.get());
    if (copy->hasExpression())
      withExpression.push_back(added);
  }
  for (const OdDgElementId& id : withExpression)
  {
    const OdDgElementPtr e = id.openObject();
    if (OdDgVariable* v = dynamic_cast<OdDgVariable*>(e.get()))
      bindExpression(*this, *v);
    else if (OdDgItemTypeBasedVariable* v = dynamic_cast<OdDgItemTypeBasedVariable*>(e.get()))
      bindExpression(*this, *v);
  }

  for (const OdDgElementId& id : source->m_variationSets)
  {
    if (!liveId(id))
      continue;
    const OdDgVariableValuesSetPtr from = openChild<OdDgVariableValuesSet>(id);
    if (from.isNull())
      continue;
    const OdString name = from->getName();
    addVariationSet(name);
    const OdDgElementId made = getVariationSet(name, false);
    if (made.isNull())
      continue;
    const OdDgVariableValuesSetPtr set = openChild<OdDgVariableValuesSet>(made, true);
    if (set.isNull())
      continue;
    OdDgVariationSetImpl& record = set->record();
    record.setItemType(m_itemTypeLibraryId, m_itemTypeName);
    // A copy of the source record owns an instance of its own, which the
    // new set then holds: a change of either list's set instance must not
    // reach the other. The values go over by name, as the ids differ.
    OdDgVariationSetImpl own;
    own.copyFrom(from->record());
    record.copyValuesFrom(own);
    if (!keepBinding)
      record.releaseItemTypeInstance();
    // The set's description and place in the order are the set's own
    // data: a copy that left them at their defaults would lose them.
    record.setDescription(from->getDescription());
    record.setSortOrder(from->getSortOrder());
  }
  m_contentModified = true;
}

void OdDgVariablesList::ownChildren()
{
  const OdDgElementId own = elementId();
  if (own.isNull())
    return;
  for (const std::unique_ptr<OdDgElementStub>& stub : m_childStubs)
  {
    if (!stub)
      continue;
    stub->owner = own.stub();
    if (!stub->database)
      stub->database = database();
    OdDgElement* child = dynamic_cast<OdDgElement*>(stub->object.get());
    if (child && child->elementId().stub() == stub.get())
      child->storeOwnerId(own);
  }
}
