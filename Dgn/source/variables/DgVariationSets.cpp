// Variation sets: the set record, the set element that keeps its list
// consistent, the list's operations on its sets, and the item type
// instance a set (or the list) holds, rebuilt against its item type.
#include "variables/DgVariationSets.h"

#include "elements/DgECInstanceForms.h"
#include "itemtypes/DgECLookup.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "variables/DgVariableUnits.h"
#include "variables/DgParameterValues.h"
#include "OdError.h"

namespace
{
// The name of a local or item-type-based variable; false for anything
// else.
bool variableName(const OdDgElement* e, OdString& name)
{
  if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e))
  {
    name = v->getName();
    return true;
  }
  if (const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e))
  {
    name = v->getName();
    return true;
  }
  return false;
}

// The units record a set outside a list converts with.
UnitDefinition defaultUnits()
{
  UnitDefinition units;
  units.base = 0;
  units.system = 0;
  units.numerator = 1.0;
  units.denominator = 1.0;
  return units;
}

OdDgECPropertyInstance defaultValue(const OdRxObject* definition, OdDgDatabase* db)
{
  OdDgECPropertyInstance value;
  odDgInitECValueFromDefinition(value, definition, db);
  return value;
}

// A struct value rebuilt member by member for `structType`: members the
// taken instance holds are kept, the others take their defaults.
OdDgECClassInstancePtr rebuildStruct(const OdDgItemType& structType, const OdDgECSchemaReference& schema,
                                     const OdDgECClassInstance& taken, OdDgDatabase* db)
{
  OdDgECClassReference cls;
  cls.setFromSchema(structType.getName(), schema);
  OdDgECClassInstancePtr fresh = odDgCreateECClassInstance(cls, db, false);
  if (!fresh)
    return fresh;
  for (unsigned m = 0; m < structType.getPropertyCount(); ++m)
  {
    const auto member = structType.getProperty(m);
    if (member.isNull())
      continue;
    // A value with an empty name means the instance holds no such member. Since the walk follows
    // the struct type, a type with members a and b given an instance with a = 3 and c = 7 yields a
    // = 3, b at its default and no c.
    const OdDgECPropertyInstance held = taken.getPropertyValue(member->getName());
    fresh->setPropertyValue(held.getName().isEmpty() ? defaultValue(member.get(), db) : held);
  }
  return fresh;
}

// Builds a new instance of the item type and only reads `instance`, so the caller keeps the old
// one until it accepts the result. A null `instance` gives an instance made of defaults. The
// result is null when the library id is null or opens as something else, when the library lacks
// the item type, or when the class instance cannot be created.
OdDgECClassInstancePtr normalized(const OdDgECClassInstance* instance, const OdDgElementId& libraryId,
                                  const OdString& itemTypeName, OdDgDatabase* db)
{
  if (libraryId.isNull())
    return OdDgECClassInstancePtr();
  const OdDgElementPtr e = libraryId.openObject();
  const OdDgItemTypeLibrary* library = dynamic_cast<const OdDgItemTypeLibrary*>(e.get());
  if (!library)
    return OdDgECClassInstancePtr();
  const OdDgItemTypePtr itemType = library->getItemType(itemTypeName);
  if (itemType.isNull())
    return OdDgECClassInstancePtr();
  // The library's own database takes precedence over the one passed in, because the schema and the
  // definitions read below come from the library.
  if (library->database())
    db = library->database();
  const OdDgECSchemaReference schema = library->getSchemaReference();
  OdDgECClassReference cls;
  cls.setFromSchema(itemType->getName(), schema);
  OdDgECClassInstancePtr fresh = odDgCreateECClassInstance(cls, db, true);
  if (!fresh)
    return fresh;
  for (unsigned i = 0; i < itemType->getPropertyCount(); ++i)
  {
    const auto property = itemType->getProperty(i);
    if (property.isNull())
      continue;
    // With no instance the default-constructed value stands in, on the expectation that its name
    // is empty like that of a property not held, so both cases end in the default below.
    OdDgECPropertyInstance taken = instance ? instance->getPropertyValue(property->getName())
                                            : OdDgECPropertyInstance();
    if (taken.getName().isEmpty())
    {
      fresh->setPropertyValue(defaultValue(property.get(), db));
      continue;
    }
    // Custom properties are structs described by another item type of the library and need a
    // closer look. The others carry over as they are held.
    if (property->getType() != OdDgItemTypeProperty::kCustom)
    {
      fresh->setPropertyValue(taken);
      continue;
    }
    // A struct whose type the library no longer has cannot be rebuilt.
    const OdDgItemTypePtr structType = library->getItemType(property->getTypeName());
    // The property then keeps whatever the newly created instance has for it.
    if (structType.isNull())
      continue;
    if (property->getArrayFlag())
    {
      // An array is kept or dropped as a whole, and its first element decides: the class name must
      // be that of the struct type. The elements are not rebuilt member by member, unlike a single
      // struct. An array without a first instance is replaced by the default.
      const OdDgECClassInstancePtr first = taken.getClassInstanceAt(0);
      const bool fits = taken.getType() == OdDgECPropertyInstance::kClassInstanceArray && first &&
                        first->getClassName() == structType->getName();
      fresh->setPropertyValue(fits ? taken : defaultValue(property.get(), db));
      continue;
    }
    const OdDgECClassInstancePtr nested = taken.getClassInstance();
    if (taken.getType() != OdDgECPropertyInstance::kClassInstance || !nested)
    {
      fresh->setPropertyValue(defaultValue(property.get(), db));
      continue;
    }
    // Reusing `taken` keeps the property's name and swaps just the instance inside it. The rebuild
    // goes one level deep: a struct held as a member of this struct is carried over as it is.
    taken.setClassInstance(rebuildStruct(*structType, schema, *nested, db));
    fresh->setPropertyValue(taken);
  }
  return fresh;
}
} // namespace

// Fits an instance to the item type in place. The rebuilt instance is made apart and copied over
// at the end, so when false is returned the caller's instance is unchanged.
bool odDgNormalizeItemTypeInstance(OdDgECClassInstance& instance, const OdDgElementId& libraryId,
                                   const OdString& itemTypeName, OdDgDatabase* db)
{
  const OdDgECClassInstancePtr fresh = normalized(&instance, libraryId, itemTypeName, db);
  if (!fresh)
    return false;
  instance.copyFrom(*fresh);
  return true;
}

// ---------------------------------------------------------------------------
// The set record

void OdDgVariationSetImpl::setItemType(const OdDgElementId& libraryId, const OdString& itemTypeName)
{
  if (libraryId == m_libraryId && itemTypeName == m_itemTypeName)
    return;
  // Only the binding changes here. The held instance and the values keep their old state until
  // setItemTypeInstance rebuilds them against this library and name, so the binding has to be set
  // first.
  m_libraryId = libraryId;
  m_itemTypeName = itemTypeName;
}

// Takes a fitted copy of the instance, never the caller's object, and then carries its values into
// the set's variables. A null instance is accepted and stands for the defaults. If the binding
// does not lead to an item type, the result is false, and the held instance and the values stay as
// they were.
bool OdDgVariationSetImpl::setItemTypeInstance(const OdDgECClassInstancePtr& instance,
                                               const UnitDefinition& units)
{
  const OdDgECClassInstancePtr fresh =
    normalized(instance.get(), m_libraryId, m_itemTypeName, m_libraryId.database());
  if (!fresh)
    return false;
  m_instance = fresh;
  // The variables bound to the item type take their values of the set
  // from the instance.
  auto setReal = [&](const OdString& name, double real) {
    // Erased variables are opened too, so one that is brought back later has the value of the
    // current instance. A name that leads to a local variable, or to none, is passed over.
    const OdDgElementId id = findVariable(name);
    const OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject(true);
    const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get());
    if (!v)
      return;
    // The instance holds a real in the variable's own units, while the set's map holds it in
    // internal units, so it is converted on the way in. Passing false for writeInstance keeps the
    // value from being written back into the instance it was just read from.
    const OdDgVariableValueVariant inUnits(v->getType(), real);
    setValueByName(name, OdDgVariableUnits::toInternal(inUnits, v->getUnitsCode(), units), false, units);
  };
  auto take = [&](const OdString& name, const OdDgECPropertyInstance& value) {
    switch (value.getType())
    {
    case OdDgECPropertyInstance::kBool:
      setValueByName(name, OdDgVariableValueVariant(value.getBool()), false, units);
      break;
    case OdDgECPropertyInstance::kInt32:
      setValueByName(name, OdDgVariableValueVariant(value.getInt32()), false, units);
      break;
    case OdDgECPropertyInstance::kDouble:
      setReal(name, value.getDouble());
      break;
    // Values of other types, such as nested instances, have no matching conversion here and leave
    // the variables' values alone.
    default:
      break;
    }
  };
  // The walk reads m_instance while `take` changes m_values. That works because `take` never asks
  // for a write to the instance.
  odDgForEachBoundValue(*m_instance, take);
  return true;
}

// Erased variables keep their entry in the map but are not counted. The test must stay the same as
// in getVariableIdAt, so that indexes from 0 to count - 1 all lead to an id.
unsigned OdDgVariationSetImpl::getVariableCount() const
{
  unsigned count = 0;
  for (const auto& entry : m_values)
    if (!entry.first.isNull() && !entry.first.isErased())
      ++count;
  return count;
}

// Counts down over the entries that are neither null nor erased, in the map's own order. With
// entries A, erased B and C, index 0 gives A, index 1 gives C and index 2 gives a null id.
OdDgElementId OdDgVariationSetImpl::getVariableIdAt(unsigned index) const
{
  for (const auto& entry : m_values)
  {
    if (entry.first.isNull() || entry.first.isErased())
      continue;
    if (index == 0)
      return entry.first;
    --index;
  }
  return OdDgElementId();
}

// Enters the variable with its own current value as the starting value. If the set already has an
// entry for the id, its value is overwritten, so this is not a harmless call to repeat. Null ids
// and elements that are not variables are ignored.
void OdDgVariationSetImpl::addVariable(const OdDgElementId& id)
{
  if (id.isNull())
    return;
  const OdDgElementPtr e = id.openObject(true);
  OdString name;
  if (e.isNull() || !variableName(e.get(), name))
    return;
  m_nameCache[name] = id;
  if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e.get()))
    m_values[id] = v->getValue();
  else
    m_values[id] = static_cast<const OdDgItemTypeBasedVariable*>(e.get())->getValue();
}

// Looks in the name cache first and falls back to a scan of the entries. The cache is only a hint:
// a variable may have been renamed since, so the cached element is opened and its name compared
// before the id is returned. Erased variables can be found as well.
OdDgElementId OdDgVariationSetImpl::findVariable(const OdString& name)
{
  const auto cached = m_nameCache.find(name);
  if (cached != m_nameCache.end())
  {
    const OdDgElementId id = cached->second;
    const OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject(true);
    OdString found;
    if (e.isNull())
      m_nameCache.erase(cached);
    else if (variableName(e.get(), found))
    {
      if (found == name)
        return id;
      // The entry is stale, as the variable now has another name. The iterator is invalid after
      // this, and control goes straight on to the scan, which may enter the name again with the
      // right id.
      m_nameCache.erase(cached);
    }
    // An element of another class under the name is left as it is; the
    // scan decides.
  }
  for (const auto& entry : m_values)
  {
    if (entry.first.isNull())
      continue;
    const OdDgElementPtr e = entry.first.openObject(true);
    OdString found;
    if (!e.isNull() && variableName(e.get(), found) && found == name)
    {
      m_nameCache[name] = entry.first;
      return entry.first;
    }
  }
  return OdDgElementId();
}

// Keeps the cache in step with a rename. The old name is dropped only while it still leads to this
// id. Say a is 1 and b is 2 and they swap names: renaming 1 to b leaves b at 1, then renaming 2 to
// a finds b at 1, not 2, and leaves it, giving b = 1 and a = 2.
void OdDgVariationSetImpl::renameVariable(const OdString& oldName, const OdString& newName,
                                          const OdDgElementId& id)
{
  const auto old = m_nameCache.find(oldName);
  if (old != m_nameCache.end() && old->second == id)
    m_nameCache.erase(old);
  m_nameCache[newName] = id;
}

// An id without an entry gives a default-constructed variant rather than an error.
OdDgVariableValueVariant OdDgVariationSetImpl::getValueById(const OdDgElementId& id) const
{
  const auto found = m_values.find(id);
  return found == m_values.end() ? OdDgVariableValueVariant() : found->second;
}

OdDgVariableValueVariant OdDgVariationSetImpl::getValueByName(const OdString& name)
{
  const OdDgElementId id = findVariable(name);
  return id.isNull() ? OdDgVariableValueVariant() : getValueById(id);
}

// Replaces the value of an existing entry and refuses an unknown id instead of adding it. Neither
// the value's type nor an expression on the variable is checked at this level; the set element
// does that before it calls here.
bool OdDgVariationSetImpl::setValueById(const OdDgElementId& id, const OdDgVariableValueVariant& value,
                                        bool writeInstance, const UnitDefinition& units)
{
  const auto found = m_values.find(id);
  if (found == m_values.end())
    return false;
  found->second = value;
  if (writeInstance)
  {
    // With writeInstance the value also goes into the item type instance, so that both tell the
    // same. A local variable has no property there, and the cast sends it past the write.
    const OdDgElementPtr e = id.openObject(true);
    if (const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
      OdDgVariablesList::writeValueToItemTypeInstance(*v, value, m_instance, units);
  }
  return true;
}

bool OdDgVariationSetImpl::setValueByName(const OdString& name, const OdDgVariableValueVariant& value,
                                          bool writeInstance, const UnitDefinition& units)
{
  const OdDgElementId id = findVariable(name);
  return !id.isNull() && setValueById(id, value, writeInstance, units);
}

void OdDgVariationSetImpl::copyFrom(const OdDgVariationSetImpl& source)
{
  if (&source == this)
    return;
  m_name = source.m_name;
  m_description = source.m_description;
  m_sortOrder = source.m_sortOrder;
  m_libraryId = source.m_libraryId;
  m_itemTypeName = source.m_itemTypeName;
  if (source.m_instance)
  {
    // The instance gets a copy of its own because it is held by pointer. The variable ids, in
    // contrast, are taken over as they are, so both records refer to the same variable elements.
    OdDgECClassInstancePtr copy = source.m_instance->createCopy();
    if (!copy)
      throw OdError_NotThatKindOfClass(source.m_instance->isA(), OdDgECClassInstance::desc());
    m_instance = copy;
  }
  else
    m_instance.reset();
  m_nameCache = source.m_nameCache;
  m_values = source.m_values;
}

// Matches variables by name, not by id, so the two sets need not share variable elements. If the
// source has w = 5 and h = 2 and this set has w = 1 and d = 9, the result is w = 5 and d = 9.
// Name, description, sort order and item type binding are not touched.
void OdDgVariationSetImpl::copyValuesFrom(const OdDgVariationSetImpl& source)
{
  if (&source == this)
    return;
  m_instance = source.m_instance;
  for (const auto& entry : source.m_values)
  {
    if (entry.first.isNull() || entry.first.isErased())
      continue;
    const OdDgElementPtr e = entry.first.openObject();
    OdString name;
    if (e.isNull() || !variableName(e.get(), name))
      continue;
    const OdDgElementId mine = findVariable(name);
    if (!mine.isNull())
      m_values[mine] = entry.second;
  }
}

// ---------------------------------------------------------------------------
// The set element

OdDgVariableValuesSet::OdDgVariableValuesSet() { initNewRecord(107, 11, false); }

OdDgVariableValuesSet::~OdDgVariableValuesSet() = default;

void OdDgVariableValuesSet::setName(const OdString& name)
{
  // The setters of the element mark the owning list before they touch the record, so the record is
  // still unchanged if marking throws. Changes made directly through the record skip this step.
  markList(*this);
  m_record.setName(name);
}

void OdDgVariableValuesSet::setDescription(const OdString& description)
{
  markList(*this);
  m_record.setDescription(description);
}

void OdDgVariableValuesSet::setSortOrder(OdInt32 order)
{
  markList(*this);
  m_record.setSortOrder(order);
}

bool OdDgVariableValuesSet::setItemTypeInstance(const OdDgECClassInstancePtr& instance)
{
  markList(*this);
  return m_record.setItemTypeInstance(instance, unitsInfo());
}

// The units belong to the list, so a set that has no owner yet converts with the default record. A
// newly made set must therefore be given the list's units explicitly until its owner is stored.
UnitDefinition OdDgVariableValuesSet::unitsInfo() const
{
  const OdDgVariablesListPtr list = owningList(*this, true);
  return list.isNull() ? defaultUnits() : list->getUnitsInfo();
}

namespace
{
// A value a set may hold for a variable: none for a computed variable, and
// only one of the variable's type otherwise. Ids of other elements pass.
bool valueSuits(const OdDgElementId& id, const OdDgVariableValueVariant& value)
{
  // A null id passes here and is turned down by the entry lookup in setValueById, since
  // addVariable never enters one.
  if (id.isNull())
    return true;
  const OdDgElementPtr e = id.openObject(true);
  if (const OdDgVariable* v = dynamic_cast<const OdDgVariable*>(e.get()))
    return !v->hasExpression() && v->getType() == value.getType();
  if (const OdDgItemTypeBasedVariable* v = dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
    return !v->hasExpression() && v->getType() == value.getType();
  return true;
}
} // namespace

// Both tests come before markList, so a refused value leaves the list unmarked. The recomputation
// comes last because the dependents have to be worked out from the new value.
bool OdDgVariableValuesSet::setValueById(const OdDgElementId& id, const OdDgVariableValueVariant& value)
{
  if (!valueSuits(id, value) || m_record.values().find(id) == m_record.values().end())
    return false;
  markList(*this);
  m_record.setValueById(id, value, true, unitsInfo());
  recomputeDependentsInSet(id);
  return true;
}

// Goes through the element's setValueById rather than the record's setValueByName, which would
// skip the type test, the marking and the recomputation.
bool OdDgVariableValuesSet::setValueByName(const OdString& name, const OdDgVariableValueVariant& value)
{
  const OdDgElementId id = m_record.findVariable(name);
  return !id.isNull() && setValueById(id, value);
}

// Creates a new element through the class descriptor and copies the set record alone. The base
// element's data is not copied here, unlike in copyFrom.
OdSmartPtr<OdDgVariableValuesSet> OdDgVariableValuesSet::clone() const
{
  OdRxClass* cls = desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgVariableValuesSetPtr copy = OdDgVariableValuesSet::cast(cls->create().get());
  if (copy.isNull())
    throw OdError_NotThatKindOfClass(cls, desc());
  copy->m_record.copyFrom(m_record);
  return copy;
}

void OdDgVariableValuesSet::copyFrom(const OdRxObject* source)
{
  OdDgElement::copyFrom(source);
  // The element's copy has checked the class.
  const OdDgVariableValuesSet* from =
    static_cast<const OdDgVariableValuesSet*>(static_cast<const OdDgElement*>(source));
  m_record.copyFrom(from->m_record);
}

OdResult OdDgVariableValuesSet::subOpen(OdDgOpenMode mode)
{
  // Opening for write takes hold of the list before the base class opens the element, and subClose
  // lets go of it before the base class closes. Other open modes take no hold here.
  if (mode == kDgForWrite)
    takeHeldList(*this);
  return OdDgElement::subOpen(mode);
}

OdResult OdDgVariableValuesSet::subClose()
{
  dropHeldList();
  return OdDgElement::subClose();
}

// Bringing a set back changes the list as much as erasing it does, so the list is marked whatever
// `erasing` says.
OdResult OdDgVariableValuesSet::subErase(bool erasing)
{
  markList(*this);
  return OdDgElement::subErase(erasing);
}

// ---------------------------------------------------------------------------
// The list's sets

OdDgElementId OdDgVariablesList::getVariationSet(const OdString& name, bool skipErased)
{
  if (name.isEmpty())
    return OdDgElementId();
  // False means the id does not open, which with skipErased includes an erased set. An element of
  // another class in the list is an error and throws.
  auto nameOf = [&](const OdDgElementId& id, OdString& found) {
    const OdDgElementPtr e = id.openObject(!skipErased);
    if (e.isNull())
      return false;
    const OdDgVariableValuesSet* set = dynamic_cast<const OdDgVariableValuesSet*>(e.get());
    if (!set)
      throw OdError_NotThatKindOfClass(e->isA(), OdDgVariableValuesSet::desc());
    found = set->getName();
    return true;
  };
  const auto cached = m_variationSetNames.find(name);
  if (cached != m_variationSetNames.end())
  {
    OdString found;
    if (nameOf(cached->second, found) && found == name)
      return cached->second;
    // Dropped when the set was renamed, or when it does not open under the current skipErased. The
    // scan then looks for another set of that name, for instance a live one that shares it with an
    // erased one.
    m_variationSetNames.erase(cached);
  }
  for (const OdDgElementId& id : m_variationSets)
  {
    OdString found;
    if (nameOf(id, found) && found == name)
    {
      m_variationSetNames[name] = id;
      return id;
    }
  }
  return OdDgElementId();
}

// Builds the set completely before the list learns of it: name, variables with their starting
// values, binding and instance, and only then id, owner and the list's entries. Throws on an empty
// name and on one that a set which is not erased already has.
OdDgElementId OdDgVariablesList::addVariationSet(const OdString& name)
{
  assertWriteEnabled();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  // Erased sets give their names free.
  for (const OdDgElementId& id : m_variationSets)
  {
    const OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    const OdDgVariableValuesSet* set = dynamic_cast<const OdDgVariableValuesSet*>(e.get());
    if (!set)
      throw OdError_NotThatKindOfClass(e->isA(), OdDgVariableValuesSet::desc());
    if (set->getName() == name)
      throw OdError(eDuplicateRecordName);
  }
  // The unique_ptr frees the stub if one of the checks below throws.
  std::unique_ptr<OdDgElementStub> stub(new OdDgElementStub());
  ++m_createdIds;
  OdRxClass* cls = OdDgVariableValuesSet::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgVariableValuesSetPtr set = OdDgVariableValuesSet::cast(cls->create().get());
  if (set.isNull())
    throw OdError_NotThatKindOfClass(cls, OdDgVariableValuesSet::desc());
  set->setName(name);
  // The element must be new. One that already has a database and a handle belongs somewhere else
  // and cannot be given a second id.
  const OdDgElementId own = set->elementId();
  if (own.database() && own.getHandle() != 0)
    throw OdError(eAlreadyInDb);
  OdDgVariationSetImpl& record = set->record();
  // Every local variable, erased ones too: one brought back has its value
  // in the set already.
  for (const OdDgElementId& id : m_localVariables)
    record.addVariable(id);
  for (const OdDgElementId& id : m_itemTypeBasedVariables)
  {
    // Opened without erased ones, so erased item-type-based variables get no entry, unlike the
    // local variables above.
    const OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    if (!dynamic_cast<const OdDgItemTypeBasedVariable*>(e.get()))
      throw OdError_NotThatKindOfClass(e->isA(), OdDgItemTypeBasedVariable::desc());
    record.addVariable(id);
  }
  // The set is bound like its list; its instance is a fitted copy of the
  // list's, converted with the units the set will take from the list.
  record.setItemType(m_itemTypeLibraryId, m_itemTypeName);
  // This has to follow the binding, which the rebuild reads, and the variables, as a value is
  // stored only for an id that has an entry. A list without an item type makes this return false,
  // which is fine: the set then keeps the variables' own values.
  record.setItemTypeInstance(m_itemTypeInstance, m_units);
  stub->database = database();
  stub->owner = elementId().stub();
  stub->object = set.get();
  const OdDgElementId id(stub.get());
  // Ownership of the stub passes to the list, which must keep it while ids point at it. Up to here
  // neither m_childStubs nor m_variationSets has changed, so a throw above leaves no half-built
  // set in them.
  m_childStubs.push_back(std::move(stub));
  set->setElementId(id);
  set->storeOwnerId(elementId());
  m_variationSets.push_back(id);
  // Overwrites a cache entry that an erased set of the same name may have left.
  m_variationSetNames[name] = id;
  m_contentModified = true;
  return id;
}

OdDgElementIteratorPtr OdDgVariablesList::createVariationSetsIterator(bool atBeginning, bool skipErased) const
{
  return odDgCreateElementIterator(&m_variationSets, atBeginning, skipErased);
}

// Gives a variable to the sets that are not erased, with the variable's own value as the start. It
// works on the records directly, so the sets do not mark the list. A set that already has the
// variable loses its own value for it.
void OdDgVariablesList::addVariableToVariationSets(const OdDgElementId& variableId) const
{
  for (OdDgElementIteratorPtr it = createVariationSetsIterator(true, true); !it->done(); it->step(true, true))
  {
    const OdDgElementPtr e = it->item().openObject();
    if (e.isNull())
      continue;
    OdDgVariableValuesSet* set = dynamic_cast<OdDgVariableValuesSet*>(e.get());
    if (!set)
      throw OdError_NotThatKindOfClass(e->isA(), OdDgVariableValuesSet::desc());
    set->record().addVariable(variableId);
  }
}
