// The variables list bound to an item type: the steps that follow a change
// of the bound item type, each usable alone (the loading of stored
// parameters runs some of them), and the item-type-based variables' values
// taken from the list's item type instance.
#include "variables/DgVariablesList.h"

#include "elements/DgECInstanceForms.h"
#include "itemtypes/DgECLookup.h"
#include "itemtypes/DgItemType.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "variables/DgVariableElements.h"
#include "variables/DgVariableUnits.h"
#include "variables/DgParameterValues.h"
#include "variables/DgVariationSets.h"
#include "OdError.h"

namespace
{
// The element `id` opens as `Child`; OdError_NotThatKindOfClass for another
// class, as the list's arrays hold only their kind.
template <class Child>
OdSmartPtr<Child> openChild(const OdDgElementId& id, bool openErased = false)
{
  // A null id is never passed to openObject. With openErased left false, an erased element gives
  // the same null result as a null id, so callers need one test for both.
  const OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject(openErased);
  if (e.isNull())
    return OdSmartPtr<Child>();
  // A wrong class throws, while an id that opens nothing gives null: callers may pass over a null,
  // but an element of another kind in these arrays stops the operation.
  Child* child = dynamic_cast<Child*>(e.get());
  if (!child)
    throw OdError_NotThatKindOfClass(e->isA(), Child::desc());
  return OdSmartPtr<Child>(child);
}

// The bound library and its item type; both null when either is missing.
struct BoundItemType
{
  OdSmartPtr<OdDgItemTypeLibrary> library;
  OdDgItemTypePtr itemType;
};

// Callers need to test itemType alone: when it is set, the library it came from is held beside it.
// An unbound list, with a null library id or an empty name, takes the same path as a name the
// library does not have.
BoundItemType boundItemType(const OdDgElementId& libraryId, const OdString& itemTypeName)
{
  BoundItemType bound;
  if (libraryId.isNull() || itemTypeName.isEmpty())
    return bound;
  bound.library = openChild<OdDgItemTypeLibrary>(libraryId);
  if (bound.library.isNull())
    return bound;
  bound.itemType = bound.library->getItemType(itemTypeName);
  // The library was opened, but without the item type it is let go, which keeps the rule that both
  // are set or both are null.
  if (bound.itemType.isNull())
    bound.library.release();
  return bound;
}

bool isStructureProperty(const OdDgItemTypeProperty& property)
{
  // Either sign is enough: a property of type kCustom counts as a structure even when its struct
  // flag is off.
  return property.getStructFlag() || property.getType() == OdDgItemTypeProperty::kCustom;
}

// The local variables' expressions see the list's variables through this.
class BindingLookup : public OdDgExpressionVariableLookup
{
public:
  explicit BindingLookup(const OdDgVariablesList& list) : m_list(list) {}

  OdDgElementId variableByName(const OdString& name) const override
  {
    // Local variables are searched first, so a local one hides an item-type-based one of the same
    // name. Erased ids are skipped, which means a name stops resolving once its variable is
    // erased.
    for (const std::vector<OdDgElementId>* ids : {&m_list.localVariableIds(), &m_list.itemTypeBasedVariableIds()})
      for (const OdDgElementId& id : *ids)
        if (!id.isErased() && getVariableNameById(id) == name)
          return id;
    return OdDgElementId();
  }
  OdString nameOfVariable(const OdDgElementId& id) const override { return getVariableNameById(id); }
  bool itemTypeBasedValue(const OdDgElementId& id, OdDgVariableValueVariant& value) const override
  {
    // Opened even when erased, so a reference by id can still get its value after the variable has
    // gone. When the answer is false, value is left as it was.
    const OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject(true);
    const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get());
    if (!v)
      return false;
    value = v->getValue();
    return true;
  }

private:
  // A reference, not a copy: the list must outlive the lookup, and changes to its id arrays show
  // at once.
  const OdDgVariablesList& m_list;
};
} // namespace

// The order matters. Unbinding needs the old variables alive to read their values; pushing values
// needs both the new instance and the new variables; the variation sets take over both; and the
// recomputation comes last because local expressions may use any of these values. The library id
// and item type name must already be those of the new binding, as the later steps read them from
// the list.
void OdDgVariablesList::rebuildItemTypeSide()
{
  unbindItemType();
  createItemTypeInstance();
  createItemTypeBasedVariables();
  pushInstanceValues();
  rebindVariationSets();
  recomputeAllVariables();
}

// Three passes in a fixed order: the variation sets drop the binding, the local expressions swap
// references for constants, and then the variables are erased. None of them reads the list's
// library id or item type name, so those may already have changed.
void OdDgVariablesList::unbindItemType()
{
  for (const OdDgElementId& setId : m_variationSets)
  {
    // Erased sets are opened too, so a set brought back later does not return with the old
    // binding.
    const OdDgVariableValuesSetPtr set = openChild<OdDgVariableValuesSet>(setId, true);
    if (set.isNull())
      continue;
    OdDgVariationSetImpl& record = set->record();
    record.setItemType(OdDgElementId(), OdString());
    record.releaseItemTypeInstance();
    // The ids are gathered first and forgotten afterwards, so that forgetVariable does not run
    // while values() is being walked.
    std::vector<OdDgElementId> bound;
    for (const auto& entry : record.values())
    {
      const OdDgElementPtr e = entry.first.isNull() ? OdDgElementPtr() : entry.first.openObject(true);
      if (dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
        bound.push_back(entry.first);
    }
    for (const OdDgElementId& id : bound)
      record.forgetVariable(id);
  }
  // The local expressions cannot follow variables that are about to go:
  // they keep the values those had.
  const BindingLookup lookup(*this);
  // This must run before the erasing below, because the lookup finds no erased variable by name.
  // An expression such as Width * 2, with Width at 5, keeps its shape and becomes 5 * 2.
  for (const OdDgElementId& id : m_localVariables)
  {
    const OdDgVariablePtr v = openChild<OdDgVariable>(id);
    if (!v.isNull() && v->hasExpression())
      v->getExpression()->replaceItemTypeBasedVariablesByValues(lookup);
  }
  m_itemTypeBasedVariableNames.clear();
  for (const OdDgElementId& id : m_itemTypeBasedVariables)
  {
    // Unlike openChild, this passes over an element of another class instead of throwing, and
    // leaves it unerased.
    const OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject();
    if (e.isNull() || !dynamic_cast<OdDgItemTypeBasedVariable*>(e.get()))
      continue;
    // A failure stops the loop by throwing; variables erased before it are not restored here.
    const OdResult r = e->erase(true);
    if (r != eOk)
      throw OdError(r);
  }
}

void OdDgVariablesList::createItemTypeInstance()
{
  // Dropped first, so each early return below leaves the list without an instance rather than with
  // one of the former item type.
  m_itemTypeInstance.reset();
  const BoundItemType bound = boundItemType(m_itemTypeLibraryId, m_itemTypeName);
  if (bound.itemType.isNull())
    return;
  // The library's own database is preferred; the list's serves when the library belongs to none.
  OdDgDatabase* db = bound.library->database() ? bound.library->database() : database();
  OdDgECClassReference cls;
  cls.setFromSchema(bound.itemType->getName(), bound.library->getSchemaReference());
  const OdDgECClassInstancePtr instance = odDgCreateECClassInstance(cls, db, true);
  if (!instance)
    return;
  for (unsigned i = 0; i < bound.itemType->getPropertyCount(); ++i)
  {
    const OdSmartPtr<OdDgItemTypeProperty> property = bound.itemType->getProperty(i);
    if (property.isNull())
      continue;
    // The value starts from the property's definition, so the instance has an entry for the
    // property before anyone sets one.
    OdDgECPropertyInstance value;
    odDgInitECValueFromDefinition(value, property.get(), db);
    instance->setPropertyValue(value);
  }
  // Stored last, so an exception while the properties are filled leaves the list with no instance,
  // not a partial one.
  m_itemTypeInstance = instance;
}

namespace
{
// The item-type-based variable a property (or a structure's member) gives,
// named `name`; null for a type that has none.
OdDgItemTypeBasedVariablePtr variableOfProperty(const OdString& name, const OdDgItemTypeProperty& property)
{
  // This also refuses array and structure members of a structure, so structures are expanded one
  // level deep and no further.
  if (property.getArrayFlag() || isStructureProperty(property))
    return OdDgItemTypeBasedVariablePtr();
  OdInt32 type = OdDgVariableType::kNone;
  OdInt32 unitsCode = 0;
  OdDgVariableValueVariant value;
  switch (property.getType())
  {
  case OdDgItemTypeProperty::kInteger:
    type = OdDgVariableType::kInteger;
    value = OdDgVariableValueVariant(OdInt32(0));
    break;
  case OdDgItemTypeProperty::kBoolean:
    type = OdDgVariableType::kBoolean;
    value = OdDgVariableValueVariant(false);
    break;
  case OdDgItemTypeProperty::kDouble:
    // The property's units decide the variable's type, and the zero value on the next line is
    // built with that same type.
    type = OdDgVariableUnits::variableTypeFromPropertyUnits(property.getUnits(), unitsCode);
    value = OdDgVariableValueVariant(type, 0.0);
    break;
  default:
    return OdDgItemTypeBasedVariablePtr();
  }
  OdRxClass* cls = OdDgItemTypeBasedVariable::desc();
  // A missing class description and a failed creation or cast all end in a null v, which is
  // reported by the throw below.
  OdDgItemTypeBasedVariablePtr v =
    cls ? OdDgItemTypeBasedVariable::cast(cls->create().get()) : OdDgItemTypeBasedVariablePtr();
  if (v.isNull())
    throw OdError(OdResult(255));
  OdDgItemTypeBasedVariableImpl& record = v->record();
  record.setName(name);
  record.setType(type);
  record.setUnitsCode(unitsCode);
  record.setVisible(true);
  record.setDefinitionScope(0);
  record.setValue(value);
  return v;
}
} // namespace

// Adds variables and removes none, so those of a former binding must have been erased by
// unbindItemType beforehand.
void OdDgVariablesList::createItemTypeBasedVariables()
{
  const BoundItemType bound = boundItemType(m_itemTypeLibraryId, m_itemTypeName);
  if (bound.itemType.isNull())
    return;
  auto add = [&](const OdString& name, const OdDgItemTypeProperty& property) {
    const OdDgItemTypeBasedVariablePtr v = variableOfProperty(name, property);
    if (!v.isNull())
      addItemTypeBasedVariable(v.get());
  };
  for (unsigned i = 0; i < bound.itemType->getPropertyCount(); ++i)
  {
    const OdSmartPtr<OdDgItemTypeProperty> property = bound.itemType->getProperty(i);
    if (property.isNull() || property->getArrayFlag())
      continue;
    if (!isStructureProperty(*property))
    {
      add(property->getName(), *property);
      continue;
    }
    // A structure stands for its members, one variable each.
    const OdDgItemTypePtr structure = bound.library->getItemType(property->getTypeName());
    // The type name may lead to nothing or to an ordinary item type; without the kStruct category
    // the property gives no variables.
    if (structure.isNull() || structure->getCategory() != OdDgItemType::kStruct)
      continue;
    // A property Size whose structure has members Width and Height gives the variables Size.Width
    // and Size.Height. Values are later matched to variables by these names.
    for (unsigned m = 0; m < structure->getPropertyCount(); ++m)
    {
      const OdSmartPtr<OdDgItemTypeProperty> member = structure->getProperty(m);
      if (!member.isNull())
        add(property->getName() + L"." + member->getName(), *member);
    }
  }
}

// The argument's type picks the overload. The answer is false when no variable has the name or its
// record does not take the value.
bool OdDgVariablesList::setItemTypeBasedValueByName(const OdString& name, bool value)
{
  const OdDgItemTypeBasedVariablePtr v = openChild<OdDgItemTypeBasedVariable>(getItemTypeBasedVariable(name));
  return !v.isNull() && v->record().setValue(OdDgVariableValueVariant(value));
}

bool OdDgVariablesList::setItemTypeBasedValueByName(const OdString& name, OdInt32 value)
{
  const OdDgItemTypeBasedVariablePtr v = openChild<OdDgItemTypeBasedVariable>(getItemTypeBasedVariable(name));
  return !v.isNull() && v->record().setValue(OdDgVariableValueVariant(value));
}

bool OdDgVariablesList::setItemTypeBasedValueByName(const OdString& name, double value)
{
  const OdDgItemTypeBasedVariablePtr v = openChild<OdDgItemTypeBasedVariable>(getItemTypeBasedVariable(name));
  if (v.isNull())
    return false;
  // The number is read in the variable's own type and units, then converted to internal form using
  // the list's units before it is stored.
  const OdDgVariableValueVariant inUnits(v->getType(), value);
  return v->record().setValue(OdDgVariableUnits::toInternal(inUnits, v->getUnitsCode(), m_units));
}

void OdDgVariablesList::pushInstanceValues()
{
  if (!m_itemTypeInstance)
    return;
  // The results of the setters are ignored on purpose of the walk: an instance value whose name
  // has no variable is passed over and the rest still go through.
  auto take = [&](const OdString& name, const OdDgECPropertyInstance& value) {
    switch (value.getType())
    {
    case OdDgECPropertyInstance::kBool:
      setItemTypeBasedValueByName(name, value.getBool());
      break;
    case OdDgECPropertyInstance::kInt32:
      setItemTypeBasedValueByName(name, value.getInt32());
      break;
    case OdDgECPropertyInstance::kDouble:
      setItemTypeBasedValueByName(name, value.getDouble());
      break;
    default:
      break;
    }
  };
  // The instance is the list's own: held here so that a change through a
  // variable cannot drop it halfway.
  const OdDgECClassInstancePtr instance = m_itemTypeInstance;
  odDgForEachBoundValue(*instance, take);
}

void OdDgVariablesList::rebindVariationSets()
{
  for (const OdDgElementId& setId : m_variationSets)
  {
    const OdDgVariableValuesSetPtr set = openChild<OdDgVariableValuesSet>(setId, true);
    if (set.isNull())
      continue;
    OdDgVariationSetImpl& record = set->record();
    // The list can still hold ids of erased variables, so these are filtered out here. The
    // variables are added before the instance is set, so the record knows them by then.
    for (const OdDgElementId& id : m_itemTypeBasedVariables)
      if (!id.isNull() && !id.isErased())
        record.addVariable(id);
    record.setItemType(m_itemTypeLibraryId, m_itemTypeName);
    // With no instance the record must release its own, or the set would go on holding one that no
    // longer matches the list.
    if (m_itemTypeInstance)
      record.setItemTypeInstance(m_itemTypeInstance, m_units);
    else
      record.releaseItemTypeInstance();
  }
}

void OdDgVariablesList::recomputeAllVariables()
{
  // values is the input gathered from the variables, and changed receives the recomputed results;
  // writing back touches just the entries in changed.
  OdDgVariableValuesMap values, changed;
  collectVariableValues(values);
  recomputeAll(this, values, changed);
  for (const auto& entry : changed)
  {
    // An id that is null, erased or of another class fails both casts below and is skipped.
    const OdDgElementPtr e = entry.first.isNull() ? OdDgElementPtr() : entry.first.openObject();
    if (OdDgVariable* local = dynamic_cast<OdDgVariable*>(e.get()))
      local->record().setValue(entry.second);
    else if (OdDgItemTypeBasedVariable* bound = dynamic_cast<OdDgItemTypeBasedVariable*>(e.get()))
    {
      bound->record().setValue(entry.second);
      // An item-type-based value lives in two places, the variable and the list's instance, so
      // both are written to keep them equal.
      writeValueToItemTypeInstance(*bound, entry.second, m_itemTypeInstance, m_units);
    }
  }
}
