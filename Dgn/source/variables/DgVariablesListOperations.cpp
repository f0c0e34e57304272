// What the variables list does with its children: finding them by name,
// adding them, walking them, reading their values, the item type binding
// and the units the bound values are written in.
#include "variables/DgVariablesList.h"

#include "elements/DgItemTypes.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "xml/DgECNames.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariableUnits.h"
#include "OdError.h"

namespace
{
// The element `id` opens as, taken as `Child`; OdError_NotThatKindOfClass
// for an element of another class: the list's arrays hold only their
// kind, so anything else is a broken list.
template <class Child>
Child* childOfKind(const OdDgElementPtr& e)
{
  if (e.isNull())
    return nullptr;
  Child* child = dynamic_cast<Child*>(e.get());
  if (!child)
    throw OdError_NotThatKindOfClass(e->isA(), Child::desc());
  return child;
}
} // namespace

// ---------------------------------------------------------------------------
// Finding by name

OdDgElementId OdDgVariablesList::findByName(const OdString& name, bool skipErased, bool itemTypeBased)
{
  if (name.isEmpty())
    return OdDgElementId();
  NameMap& names = itemTypeBased ? m_itemTypeBasedVariableNames : m_localVariableNames;
  const auto cached = names.find(name);
  if (cached != names.end())
  {
    const OdDgElementId id = cached->second;
    const OdDgElementPtr e = id.openObject(!skipErased);
    if (!e.isNull())
    {
      const OdString found = itemTypeBased ? childOfKind<OdDgItemTypeBasedVariable>(e)->getName()
                                           : childOfKind<OdDgVariable>(e)->getName();
      if (found == name)
        return id;
    }
    // Renamed or erased since it was entered.
    names.erase(name);
  }
  for (const OdDgElementId& id : itemTypeBased ? m_itemTypeBasedVariables : m_localVariables)
  {
    const OdDgElementPtr e = id.openObject(!skipErased);
    if (e.isNull())
      continue;
    OdString found;
    if (itemTypeBased)
    {
      // The array may hold elements of the item type side that are no
      // variables: they have no name to match.
      const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get());
      if (!v)
        continue;
      found = v->getName();
    }
    else
      found = childOfKind<OdDgVariable>(e)->getName();
    if (found == name)
    {
      names[name] = id;
      return id;
    }
  }
  return OdDgElementId();
}

OdDgElementId OdDgVariablesList::getLocalVariable(const OdString& name, bool skipErased)
{
  return findByName(name, skipErased, false);
}

OdDgElementId OdDgVariablesList::getItemTypeBasedVariable(const OdString& name, bool skipErased)
{
  return findByName(name, skipErased, true);
}

OdDgElementId OdDgVariablesList::getVariable(const OdString& name, bool skipErased)
{
  const OdDgElementId local = getLocalVariable(name, skipErased);
  return local.isNull() ? getItemTypeBasedVariable(name, skipErased) : local;
}

// ---------------------------------------------------------------------------
// Adding

OdDgElementId OdDgVariablesList::addLocalVariable(OdDgVariable* variable)
{
  if (!variable)
    throw OdError(eNullPtr);
  const OdString name = variable->getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  for (const OdDgElementId& id : m_localVariables)
  {
    OdDgVariable* existing = childOfKind<OdDgVariable>(id.openObject(true));
    if (!existing || existing->getName() != name)
      continue;
    if (!id.isErased())
      throw OdError(eDuplicateRecordName);
    // An erased variable of another type keeps its name to itself: the new
    // one is added beside it.
    if (existing->getType() != variable->getType())
      continue;
    assertWriteEnabled();
    const OdResult r = existing->erase(false);
    if (r != eOk)
      throw OdError(r);
    existing->record().setValue(variable->getValue());
    existing->setDisplayLabel(variable->getDisplayLabel());
    existing->setReadOnly(variable->isReadOnly());
    existing->setDefinitionScope(variable->getDefinitionScope());
    existing->setUnitsName(variable->getUnitsName());
    existing->setVisible(variable->isVisible());
    // The revived variable takes an expression of its own: the caller
    // keeps the one it gave.
    const OdDgExpressionVariablePtr given = variable->getExpression();
    existing->record().setExpression(given.isNull() ? nullptr : odDgCopyExpression(*given).get());
    m_localVariableNames[name] = id;
    m_contentModified = true;
    addVariableToVariationSets(id);
    return id;
  }
  const OdDgElementId id = adoptVariable(variable, name, false);
  addVariableToVariationSets(id);
  return id;
}

OdDgElementId OdDgVariablesList::addItemTypeBasedVariable(OdDgItemTypeBasedVariable* variable)
{
  if (!variable)
    throw OdError(eNullPtr);
  const OdString name = variable->getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  for (const OdDgElementId& id : m_itemTypeBasedVariables)
  {
    OdDgItemTypeBasedVariable* existing = childOfKind<OdDgItemTypeBasedVariable>(id.openObject());
    if (!existing || existing->getName() != name)
      continue;
    // Two live bound variables of one name could not be told apart by the
    // expressions and sets that name them, and only one of them would come
    // back from the file: a used name of another type is refused.
    if (existing->getType() != variable->getType())
      throw OdError(eDuplicateRecordName);
    // The same variable given again: the list's own takes its definition
    // scope, visibility, value and expression (a copy: the caller keeps
    // the one it gave), and nothing is added.
    assertWriteEnabled();
    existing->setDefinitionScope(variable->getDefinitionScope());
    existing->setVisible(variable->isVisible());
    existing->record().setValue(variable->getValue());
    const OdDgExpressionVariablePtr given = variable->getExpression();
    existing->record().setExpression(given.isNull() ? nullptr : odDgCopyExpression(*given).get());
    m_contentModified = true;
    return id;
  }
  return adoptVariable(variable, name, true);
}

// ---------------------------------------------------------------------------
// Walking and reading

OdDgElementIteratorPtr OdDgVariablesList::createLocalVariablesIterator(bool atBeginning, bool skipErased) const
{
  return odDgCreateElementIterator(&m_localVariables, atBeginning, skipErased);
}

OdDgElementIteratorPtr OdDgVariablesList::createItemTypeBasedVariablesIterator(bool atBeginning,
                                                                               bool skipErased) const
{
  return odDgCreateElementIterator(&m_itemTypeBasedVariables, atBeginning, skipErased);
}

OdDgVariableValueVariant OdDgVariablesList::getVariableValue(const OdString& name)
{
  const OdDgElementId local = getLocalVariable(name, true);
  if (!local.isNull())
    if (const OdDgVariable* v = childOfKind<OdDgVariable>(local.openObject()))
      return v->getValue();
  // Without a library the bound variables have no property to stand for.
  if (!m_itemTypeLibraryId.isNull())
  {
    const OdDgElementId bound = getItemTypeBasedVariable(name, true);
    if (!bound.isNull())
      if (const OdDgItemTypeBasedVariable* v = childOfKind<OdDgItemTypeBasedVariable>(bound.openObject()))
        return v->getValue();
  }
  return OdDgVariableValueVariant();
}

void OdDgVariablesList::collectVariableValues(OdDgVariableValuesMap& values) const
{
  values.clear();
  for (OdDgElementIteratorPtr it = createLocalVariablesIterator(); !it->done(); it->step())
    if (const OdDgVariable* v = childOfKind<OdDgVariable>(it->item().openObject()))
      values[it->item()] = v->getValue();
  for (OdDgElementIteratorPtr it = createItemTypeBasedVariablesIterator(); !it->done(); it->step())
    if (const OdDgItemTypeBasedVariable* v = childOfKind<OdDgItemTypeBasedVariable>(it->item().openObject()))
      values[it->item()] = v->getValue();
}

// ---------------------------------------------------------------------------
// The item type binding

void OdDgVariablesList::setItemType(const OdDgElementId& libraryId, const OdString& itemTypeName)
{
  const OdString encoded = odDgEncodeECName(itemTypeName);
  if (!libraryId.isNull())
  {
    // A library that cannot be opened or has no such item type changes
    // nothing; an element of another class is refused before anything.
    const OdDgElementPtr e = libraryId.openObject();
    if (e.isNull())
      return;
    const OdDgItemTypeLibrary* library = dynamic_cast<const OdDgItemTypeLibrary*>(e.get());
    if (!library)
      throw OdError_NotThatKindOfClass(e->isA(), OdDgItemTypeLibrary::desc());
    if (library->getItemType(encoded).isNull())
      return;
  }
  if (libraryId == m_itemTypeLibraryId && encoded == m_itemTypeName)
    return;
  assertWriteEnabled();
  m_itemTypeLibraryId = libraryId;
  m_itemTypeName = encoded;
  m_contentModified = true;
  rebuildItemTypeSide();
}

bool OdDgVariablesList::setItemTypeInstance(const OdDgECClassInstancePtr& instance)
{
  // The caller keeps its object: the list holds a copy it alone changes.
  // No instance gives the item type's defaults, as fitting an empty one
  // does: a bound list always has the instance its values go to.
  OdDgECClassInstancePtr copy = instance ? instance->createCopy() : odDgCreateGenericECClassInstance();
  if (!copy)
    throw OdError(eNotThatKindOfClass);
  if (!odDgNormalizeItemTypeInstance(*copy, m_itemTypeLibraryId, m_itemTypeName, database()))
    return false;
  assertWriteEnabled();
  m_itemTypeInstance = copy;
  m_contentModified = true;
  pushInstanceValues();
  return true;
}

namespace
{
// `value` as the property of `variable` holds it: integers and booleans as
// they are, everything else as a real in the property's units.
void storeValue(OdDgECPropertyInstance& property, const OdDgItemTypeBasedVariable& variable,
                const OdDgVariableValueVariant& value, const UnitDefinition& units)
{
  switch (variable.getType())
  {
  case OdDgVariableType::kInteger:
    property.setInt32(value.getIntegerValue());
    break;
  case OdDgVariableType::kBoolean:
    property.setBool(value.getBooleanValue());
    break;
  default:
    property.setDouble(
      OdDgVariableUnits::fromInternal(value, variable.getUnitsCode(), units).getRealValue());
    break;
  }
}
} // namespace

void OdDgVariablesList::writeValueToItemTypeInstance(const OdDgItemTypeBasedVariable& variable,
                                                     const OdDgVariableValueVariant& value,
                                                     const OdDgECClassInstancePtr& instance,
                                                     const UnitDefinition& units)
{
  if (!instance)
    return;
  const OdString name = variable.getName();
  OdDgECPropertyInstance property = instance->getPropertyValue(name);
  if (!property.getName().isEmpty())
  {
    storeValue(property, variable, value, units);
    instance->setPropertyValue(property);
    return;
  }
  // A variable may stand for one member of a struct property, named
  // "property.member".
  for (OdUInt32 i = 0; i < instance->getPropertyCount(); ++i)
  {
    OdDgECPropertyInstance outer = instance->getPropertyValueAt(i);
    if (outer.getType() != OdDgECPropertyInstance::kClassInstance)
      continue;
    const OdDgECClassInstancePtr nested = outer.getClassInstance();
    if (!nested)
      continue;
    for (OdUInt32 j = 0; j < nested->getPropertyCount(); ++j)
    {
      OdDgECPropertyInstance member = nested->getPropertyValueAt(j);
      if (outer.getName() + L"." + member.getName() != name)
        continue;
      storeValue(member, variable, value, units);
      nested->setPropertyValue(member);
      outer.setClassInstance(nested);
      instance->setPropertyValue(outer);
      return;
    }
  }
}

OdResult OdDgVariablesList::setUnitsInfo(const UnitDefinition& units)
{
  if (units.denominator == 0.0)
    return eInvalidInput;
  assertWriteEnabled();
  m_units = units;
  for (OdDgElementIteratorPtr it = createItemTypeBasedVariablesIterator(); !it->done(); it->step())
    if (const OdDgItemTypeBasedVariable* v = childOfKind<OdDgItemTypeBasedVariable>(it->item().openObject()))
      writeValueToItemTypeInstance(*v, v->getValue(), m_itemTypeInstance, m_units);
  return eOk;
}

// ---------------------------------------------------------------------------
// The list seen from its expressions

OdDgElementId OdDgVariablesListLookup::variableByName(const OdString& name) const
{
  for (const std::vector<OdDgElementId>* ids : {&m_list.localVariableIds(), &m_list.itemTypeBasedVariableIds()})
    for (const OdDgElementId& id : *ids)
      if (!id.isErased() && getVariableNameById(id) == name)
        return id;
  return OdDgElementId();
}

OdString OdDgVariablesListLookup::nameOfVariable(const OdDgElementId& id) const { return getVariableNameById(id); }

namespace
{
// The value of an item-type-based variable; false for any other id.
bool itemTypeBasedValueOf(const OdDgElementId& id, OdDgVariableValueVariant& value)
{
  const OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject();
  const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get());
  if (!v)
    return false;
  value = v->getValue();
  return true;
}
} // namespace

bool OdDgVariablesListLookup::itemTypeBasedValue(const OdDgElementId& id, OdDgVariableValueVariant& value) const
{
  return itemTypeBasedValueOf(id, value);
}

namespace
{
// Variables seen from the database alone, or through one list when it is
// given: names of ids are the names they open with, a name is found only
// in the list, and values only of item-type-based variables.
class ListOrDatabaseLookup : public OdDgExpressionVariableLookup
{
public:
  explicit ListOrDatabaseLookup(const OdDgVariablesList* list) : m_list(list) {}

  OdDgElementId variableByName(const OdString& name) const override
  {
    return m_list ? OdDgVariablesListLookup(*m_list).variableByName(name) : OdDgElementId();
  }
  OdString nameOfVariable(const OdDgElementId& id) const override { return getVariableNameById(id); }
  bool itemTypeBasedValue(const OdDgElementId& id, OdDgVariableValueVariant& value) const override
  {
    return itemTypeBasedValueOf(id, value);
  }

private:
  const OdDgVariablesList* m_list;
};

// The list the id opens as; null for a null id. An element of another
// class is a caller's mistake, not an empty list.
OdDgElementPtr openVariablesList(const OdDgElementId& listId, const OdDgVariablesList*& list)
{
  list = nullptr;
  if (listId.isNull())
    return OdDgElementPtr();
  OdDgElementPtr e = listId.openObject();
  if (e.isNull())
    throw OdError(eNullObjectPointer);
  list = dynamic_cast<const OdDgVariablesList*>(e.get());
  if (!list)
    throw OdError_NotThatKindOfClass(e->isA(), OdDgVariablesList::desc());
  return e;
}
} // namespace

bool OdDgExpressionVariable::getDependentVariables(const OdDgElementId& listId, OdArray<OdDgElementId>& ids) const
{
  if (listId.isNull())
    return false;
  const OdDgVariablesList* list = nullptr;
  const OdDgElementPtr held = openVariablesList(listId, list);
  getDependentVariables(OdDgVariablesListLookup(*list), ids);
  return true;
}

void OdDgExpressionVariable::replaceVariableByValue(const OdDgElementId& variableId,
                                                    const OdDgVariableValueVariant& value)
{
  replaceVariableByValue(ListOrDatabaseLookup(nullptr), variableId, value);
}

void OdDgExpressionVariable::replaceItemTypeBasedVariablesByValues(const OdDgElementId& listId)
{
  const OdDgVariablesList* list = nullptr;
  const OdDgElementPtr held = openVariablesList(listId, list);
  replaceItemTypeBasedVariablesByValues(ListOrDatabaseLookup(list));
}

bool refersToVariable(const OdDgExpressionItem* item, const OdDgElementId& variableId)
{
  return refersToVariable(item, variableId, ListOrDatabaseLookup(nullptr));
}
