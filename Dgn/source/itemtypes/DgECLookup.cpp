#include "itemtypes/DgECLookup.h"

#include <algorithm>
#include <set>

#include "database/DgDatabase.h"
#include "ec/DgECClassLookupHook.h"
#include "ecschemas/DgECSchemaElement.h"
#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "extensions/DgNamedControls.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgItemTypeLibraryModel.h"
#include "storage/DgElementIterator.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "registry/DgModuleNames.h"
#include "tables/DgTables.h"
#include "xml/DgECNames.h"

namespace
{
typedef OdDgECPropertyInstance V;

const OdString& libraryPrefix() { return OdDgNames::kItemTypeSchemaPrefix; }

bool hasLibraryPrefix(const OdString& name, bool longerOnly)
{
  const int n = libraryPrefix().getLength();
  return (longerOnly ? name.getLength() > n : name.getLength() >= n) && name.left(n) == libraryPrefix();
}

// The schema an element holds, from its model: a schema, a library (whose
// name gains the leading text) or a custom schema container. A record kept
// in its stored form has no model; its stored name and version stand.
OdDgECSchemaReference referenceOf(const OdDgElement& element)
{
  const OdDgSchemaBearing* bearing = dynamic_cast<const OdDgSchemaBearing*>(&element);
  if (!bearing)
    return OdDgECSchemaReference();
  OdDgECSchemaReference reference;
  if (const OdDgECSchema* schema = OdDgECSchema::cast(&element).get())
    reference = schema->getSchemaReference();
  else if (const OdDgItemTypeLibrary* library = OdDgItemTypeLibrary::cast(&element).get())
    reference = library->getSchemaReference();
  else if (const OdDgXMLCustomSchemaContainer* custom = OdDgXMLCustomSchemaContainer::cast(&element).get())
    reference = custom->getSchemaReference();
  if (!reference.getSchemaName().isEmpty())
    return reference;
  OdString name = bearing->getStoredName();
  if (element.isKindOf(OdDgItemTypeLibrary::desc()) && !hasLibraryPrefix(name, false))
    name = libraryPrefix() + name;
  reference.set(name, bearing->getStoredVersion(), reference.getPrefix());
  return reference;
}

OdDgElementPtr openSchemaElement(const OdDgECClassReference& cls, OdDgDatabase* db)
{
  const OdDgElementId id = odDgFindECSchemaIdAsStored(cls.getSchemaName(), db);
  if (id.isNull())
    return OdDgElementPtr();
  OdRxObjectPtr object = id.openObject();
  if (object.isNull())
    return OdDgElementPtr();
  OdDgElementPtr element = OdDgElement::cast(object.get());
  if (element.isNull())
    throw OdError(eNotThatKindOfClass);
  return element;
}

// The schema a schema-bearing element holds, for instances that carry only
// its handle; false for any other element and for a handle naming nothing.
bool schemaOfElement(OdDgDatabase* db, OdUInt64 handle, OdDgECSchemaReference& out)
{
  const OdDgElementId id = db->getElementId(handle);
  if (id.isNull())
    return false;
  OdRxObjectPtr object = id.openObject();
  const OdDgElementPtr element = OdDgElement::cast(object.get());
  if (element.isNull() || !dynamic_cast<const OdDgSchemaBearing*>(element.get()))
    return false;
  out = referenceOf(*element);
  return !out.getSchemaName().isEmpty();
}

void emptyValue(V& value, V::ValueType type)
{
  V fresh(value.getName());
  if (type == V::kClassInstanceArray)
    fresh.setClassInstanceArray({});
  else if (type != V::kClassInstance)
    fresh.convertTo(type);
  value = fresh;
}

// The struct value of a class reference: a new instance conformed to the
// class when the database has it, no instance otherwise.
void structValue(V& value, const OdDgECClassReference& structClass, OdDgDatabase* db)
{
  V fresh(value.getName());
  fresh.setClassInstanceKind(false);
  if (OdDgECClassPtr cls = odDgFindECClass(structClass, db))
  {
    OdDgECClassInstancePtr nested =
      odDgCreateECClassInstance(structClass.getSchemaName(), structClass.getPrefix(), structClass.getVersion(),
                                structClass.getClassName(), db, false);
    if (!nested || !dynamic_cast<OdDgECCustomClassInstance*>(nested.get()))
      throw OdError(eNotThatKindOfClass);
    odDgInitECInstanceFromClass(*nested, *cls, true,
                                [db](const OdDgECClassReference& r) { return odDgFindECClass(r, db); });
    fresh.setClassInstance(nested);
  }
  value = fresh;
}

const struct
{
  OdUInt32 code;
  V::ValueType scalar;
  V::ValueType array;
} kItemTypeValueTypes[] = {
  {OdDgItemTypeProperty::kString, V::kString, V::kStringArray},
  {OdDgItemTypeProperty::kDouble, V::kDouble, V::kDoubleArray},
  {OdDgItemTypeProperty::kInteger, V::kInt32, V::kInt32Array},
  {OdDgItemTypeProperty::kLong, V::kInt64, V::kInt64Array},
  {OdDgItemTypeProperty::kBoolean, V::kBool, V::kBoolArray},
  {OdDgItemTypeProperty::kDateTime, V::kDateTime, V::kDateTimeArray},
  {OdDgItemTypeProperty::kPoint3d, V::kPoint3d, V::kPoint3dArray},
};

void setDefault(V& value, const OdDgItemTypePropertyValue& d, OdUInt32 code)
{
  switch (code)
  {
  case OdDgItemTypeProperty::kString: value.setString(d.getStringValue()); break;
  case OdDgItemTypeProperty::kDouble: value.setDouble(d.getDoubleValue()); break;
  case OdDgItemTypeProperty::kInteger: value.setInt32(d.getIntegerValue()); break;
  case OdDgItemTypeProperty::kLong: value.setInt64(d.getInt64Value()); break;
  case OdDgItemTypeProperty::kBoolean: value.setBool(d.getBooleanValue()); break;
  case OdDgItemTypeProperty::kDateTime: value.setTimeStamp(d.getDateTimeValue()); break;
  case OdDgItemTypeProperty::kPoint3d: value.setPoint(d.getPoint3dValue()); break;
  default: break;
  }
}

// A custom item type property has no default: a single value is empty.
void takeDefault(V& value, const OdDgItemTypeProperty& p, OdUInt32 code)
{
  if (p.hasDefaultValue())
    setDefault(value, p.getDefaultValue(), code);
}
void takeDefault(V&, const OdDgCustomItemTypeProperty&, OdUInt32) {}

template <class Property>
void initFromItemTypeProperty(V& value, const Property& p, OdDgDatabase* db)
{
  value.setName(p.getName());
  const OdUInt32 code = p.getType();
  if (code == OdDgItemTypeProperty::kCustom)
  {
    if (p.getArrayFlag())
      return emptyValue(value, V::kClassInstanceArray);
    // A property read with its item type, or added before that joined its
    // library, may hold a class reference without the schema: the struct
    // is a class of the item type's schema.
    OdDgECClassReference structClass = p.getClassReference();
    if (structClass.getSchemaName().isEmpty() && p.getOwner())
      structClass.setFromSchema(p.getTypeName(), p.getOwner()->ownerSchemaReference());
    structClass.setClassName(p.getTypeName());
    return structValue(value, structClass, db);
  }
  for (const auto& row : kItemTypeValueTypes)
    if (row.code == code)
    {
      emptyValue(value, p.getArrayFlag() ? row.array : row.scalar);
      if (!p.getArrayFlag())
        takeDefault(value, p, code);
      return;
    }
}
} // namespace

OdDgElementId odDgFindECSchemaIdAsStored(const OdString& storedName, OdDgDatabase* db)
{
  if (!db || storedName.isEmpty())
    return OdDgElementId();
  OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
  const OdDgElementId found = odDgTagSetTableGetAt(table.get(), storedName);
  if (!found.isNull() || !hasLibraryPrefix(storedName, true))
    return found;
  return odDgTagSetTableGetAt(table.get(), storedName.mid(libraryPrefix().getLength()));
}

OdDgElementId odDgFindECSchemaId(const OdString& schemaName, OdDgDatabase* db)
{
  return odDgFindECSchemaIdAsStored(odDgEncodeECName(schemaName), db);
}

OdDgElementId odDgFindECSchema(const OdDgECSchemaReference& schema, OdDgDatabase* db)
{
  return odDgFindECSchemaId(schema.getSchemaName(), db);
}

OdDgECSchemaReference odDgGetECSchemaReference(const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgECSchemaReference();
  OdRxObjectPtr object = id.openObject();
  OdDgElementPtr element = OdDgElement::cast(object.get());
  if (element.isNull())
    return OdDgECSchemaReference();
  return referenceOf(*element);
}

OdDgECSchemaReference odDgGetECSchemaReferenceByName(const OdString& schemaName, OdDgDatabase* db)
{
  return odDgGetECSchemaReference(odDgFindECSchemaId(schemaName, db));
}

OdRxObjectPtr odDgFindECClassObject(const OdDgECClassReference& cls, OdDgDatabase* db)
{
  OdDgElementPtr element = openSchemaElement(cls, db);
  if (element.isNull())
    return OdRxObjectPtr();
  // The element's model answers, so an edit made through the element is
  // seen at once, before any save writes its document.
  const OdString& name = cls.getClassName();
  if (const OdDgECSchema* schema = OdDgECSchema::cast(element.get()).get())
    return OdRxObjectPtr(schema->findClass(name).get());
  if (const OdDgItemTypeLibrary* library = OdDgItemTypeLibrary::cast(element.get()).get())
    return OdRxObjectPtr(library->getItemType(name).get());
  if (const OdDgXMLCustomSchemaContainer* custom = OdDgXMLCustomSchemaContainer::cast(element.get()).get())
    return OdRxObjectPtr(custom->getItemType(name).get());
  return OdRxObjectPtr();
}

OdDgECClassPtr odDgFindECClass(const OdDgECClassReference& cls, OdDgDatabase* db)
{
  if (!db)
    return OdDgECClassPtr();
  OdRxObjectPtr object = odDgFindECClassObject(cls, db);
  if (OdDgECClassPtr ec = OdDgECClass::cast(object.get()))
    return ec;
  if (OdDgItemTypePtr type = OdDgItemType::cast(object.get()))
    return odDgItemTypeToECClass(type.get());
  if (OdDgCustomItemTypePtr custom = OdDgCustomItemType::cast(object.get()))
    return odDgCustomItemTypeToECClass(custom.get());
  return OdDgECClassPtr();
}

OdDgECPropertyPtr odDgFindECProperty(const OdDgECClassReference& cls, const OdString& name, OdDgDatabase* db)
{
  OdDgECClassPtr found = odDgFindECClass(cls, db);
  return found.isNull() ? OdDgECPropertyPtr() : found->getProperty(name);
}

OdDgECClassReference odDgGetECClassReference(const OdRxObject* object)
{
  if (const OdDgECClass* ec = OdDgECClass::cast(object).get())
    return ec->getClassReference();
  if (const OdDgItemType* type = OdDgItemType::cast(object).get())
    return OdDgECClassReference(type->getName(), type->getSchemaReference());
  if (const OdDgCustomItemType* custom = OdDgCustomItemType::cast(object).get())
    return custom->getClassReference();
  return OdDgECClassReference();
}

OdDgECPropertyType odDgMapItemTypePropertyType(OdUInt32 typeCode, const OdString& typeName,
                                               const OdDgECSchemaReference& schema,
                                               OdDgECClassReference& structClass)
{
  if (typeCode >= kECTypeString && typeCode <= kECTypePoint3d)
  {
    structClass = OdDgECClassReference();
    return static_cast<OdDgECPropertyType>(typeCode);
  }
  structClass = OdDgECClassReference(typeName, schema);
  return kECTypeStruct;
}

namespace
{
bool structSwitch(const OdDgItemTypeProperty& p) { return p.getStructFlag(); }
bool structSwitch(const OdDgCustomItemTypeProperty& p) { return p.isStruct(); }

OdDgECClassType classKind(const OdDgItemType& t)
{
  const OdDgItemType::Category category = t.getCategory();
  return category == OdDgItemType::kCustomAttribute ? kECClassCustomAttribute
         : category == OdDgItemType::kStruct        ? kECClassStruct
                                                    : kECClassDomain;
}

// The three switches of a custom item type are independent: a
// custom-attribute class is that alone, the other two combine.
OdDgECClassType classKind(const OdDgCustomItemType& t)
{
  if (t.getCustomAttributeClassFlag())
    return kECClassCustomAttribute;
  const unsigned domain = t.getDomainClassFlag() ? unsigned(kECClassDomain) : 0u;
  const unsigned structure = t.getStructFlag() ? unsigned(kECClassStruct) : 0u;
  return static_cast<OdDgECClassType>(domain | structure);
}

template <class Property>
OdDgECPropertyPtr toECProperty(const Property* property, const OdDgECSchemaReference& schema)
{
  if (!property)
    return OdDgECPropertyPtr();
  OdDgECPropertyPtr made = odDgCreateECProperty(structSwitch(*property), property->getArrayFlag());
  made->setName(property->getName());
  made->setDisplayLabel(property->getDisplayLabel());
  made->setDescription(property->getDescription());
  made->setReadOnly(property->getReadOnlyFlag());
  OdDgECClassReference structClass;
  const OdDgECPropertyType type =
    odDgMapItemTypePropertyType(property->getType(), property->getTypeName(), schema, structClass);
  made->setType(type, structClass);
  return made;
}

template <class ItemType>
OdDgECClassPtr toECClass(const ItemType* itemType)
{
  if (!itemType)
    return OdDgECClassPtr();
  OdDgECClassPtr made = odDgCreateECClass(false);
  made->setName(itemType->getName());
  made->setDisplayLabel(itemType->getDisplayLabel());
  made->setDescription(itemType->getDescription());
  made->setClassType(classKind(*itemType));
  const OdDgECSchemaReference schema = itemType->getSchemaReference();
  made->setSchemaReference(schema);
  for (unsigned i = 0; i < itemType->getPropertyCount(); ++i)
    if (OdDgECPropertyPtr p = toECProperty(itemType->getProperty(i).get(), schema))
      made->addProperty(p);
  return made;
}
} // namespace

OdDgECPropertyPtr odDgItemTypePropertyToECProperty(const OdDgItemTypeProperty* property,
                                                   const OdDgECSchemaReference& schema)
{
  return toECProperty(property, schema);
}

OdDgECPropertyPtr odDgCustomItemTypePropertyToECProperty(const OdDgCustomItemTypeProperty* property,
                                                         const OdDgECSchemaReference& schema)
{
  return toECProperty(property, schema);
}

OdDgECClassPtr odDgItemTypeToECClass(const OdDgItemType* itemType) { return toECClass(itemType); }

OdDgECClassPtr odDgCustomItemTypeToECClass(const OdDgCustomItemType* itemType) { return toECClass(itemType); }

void odDgInitECValueFromDefinition(V& value, const OdRxObject* definition, OdDgDatabase* db)
{
  if (!definition)
    return;
  if (const OdDgECProperty* p = OdDgECProperty::cast(definition).get())
  {
    value.setName(p->getName());
    if (p->getTypeCode() > kECTypeBinary)
      return;
    const V::ValueType type = odDgECValueTypeOf(*p);
    if (type != V::kClassInstance)
      return emptyValue(value, type);
    OdDgECClassReference structClass;
    p->getType(structClass);
    return structValue(value, structClass, db);
  }
  if (const OdDgItemTypeProperty* p = OdDgItemTypeProperty::cast(definition).get())
    initFromItemTypeProperty(value, *p, db);
  else if (const OdDgCustomItemTypeProperty* c = OdDgCustomItemTypeProperty::cast(definition).get())
    initFromItemTypeProperty(value, *c, db);
}

namespace
{
template <class Holder>
void propertiesOf(const Holder& holder, std::vector<OdRxObjectPtr>& properties)
{
  for (unsigned i = 0; i < holder.getPropertyCount(); ++i)
    properties.push_back(OdRxObjectPtr(holder.getProperty(i).get()));
}

bool itemTypeDefinition(const OdRxObject* definition, OdDgECClassReference& cls,
                        std::vector<OdRxObjectPtr>& properties)
{
  if (const OdDgItemType* type = OdDgItemType::cast(definition).get())
    propertiesOf(*type, properties);
  else if (const OdDgCustomItemType* custom = OdDgCustomItemType::cast(definition).get())
    propertiesOf(*custom, properties);
  else
    return false;
  cls = odDgGetECClassReference(definition);
  return true;
}
} // namespace

// ---------------------------------------------------------------------------
// The walks over a database's schema elements that follow a schema or class
// changing its name or leaving.

namespace
{
// The schema names an element's document refers to, its own first; empty
// for an element of no schema kind and for a record kept as stored (it is
// written back as it came, so it has nothing to follow).
std::vector<OdString> schemasNamedBy(const OdDgElement& element)
{
  std::vector<OdString> names;
  const OdDgSchemaBearing* bearing = dynamic_cast<const OdDgSchemaBearing*>(&element);
  if (!bearing || odDgIsKeptAsStored(*bearing))
    return names;
  auto take = [&names](const OdDgECSchemaReference& own, const std::vector<OdDgECSchemaReference>& refs) {
    names.push_back(own.getSchemaName());
    for (const OdDgECSchemaReference& r : refs)
      names.push_back(r.getSchemaName());
  };
  if (const OdDgItemTypeLibrary* library = OdDgItemTypeLibrary::cast(&element).get())
    take(library->getSchemaReference(), library->getSchemaReferences());
  else if (const OdDgXMLCustomSchemaContainer* custom = OdDgXMLCustomSchemaContainer::cast(&element).get())
    take(custom->getSchemaReference(), custom->getSchemaReferences());
  else if (const OdDgECSchema* schema = OdDgECSchema::cast(&element).get())
  {
    std::vector<OdDgECSchemaReference> refs;
    for (unsigned i = 0; i < schema->getReferencedSchemaCount(); ++i)
      refs.push_back(schema->getReferencedSchemaAt(i));
    take(schema->getSchemaReference(), refs);
  }
  return names;
}

// Every live schema element of the database whose document names the
// schema (as its own, or `othersOnly`: among its references only) is
// opened for write while `tell` changes it: its state goes to the undo
// record, and one open for read only is upgraded for the change and
// downgraded afterwards. The elements are the members of the tag set table
// and the non-model elements (a schema element is one of those), each once.
template <class Tell>
void eachElementNaming(OdDgDatabase* db, const OdString& schemaName, bool othersOnly, Tell tell)
{
  if (!db || schemaName.isEmpty())
    return;
  std::vector<OdDgElementId> ids;
  OdDgElementIdSet seen;
  auto collect = [&](const OdDgNonDBROCollection* members) {
    if (!members)
      return;
    for (OdDgElementIteratorPtr it = members->createIterator(); !it->done(); it->step())
      if (seen.insert(it->item()).second)
        ids.push_back(it->item());
  };
  collect(db->getTagDefinitionSetTable().get());
  collect(db->getNonModelElementCollection().get());
  for (const OdDgElementId& id : ids)
  {
    OdDgElementPtr element = id.openObject();
    if (element.isNull())
      continue;
    const std::vector<OdString> names = schemasNamedBy(*element);
    const auto from = names.begin() + (othersOnly && !names.empty() ? 1 : 0);
    if (std::find(from, names.end(), schemaName) == names.end())
      continue;
    db->openForWrite(id);
    const bool upgraded = element->openMode() == kDgForRead;
    if (upgraded)
      element->setOpenMode(kDgForWrite);
    try
    {
      tell(*element);
    }
    catch (...)
    {
      if (upgraded)
        element->setOpenMode(kDgForRead);
      throw;
    }
    if (upgraded)
      element->setOpenMode(kDgForRead);
  }
}

// A schema renamed: the references to it follow in every other schema
// element, and the item types' uses of it with them.
void walkSchemaRenamed(OdDgDatabase* db, const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
{
  eachElementNaming(db, from.getSchemaName(), true, [&](OdDgElement& element) {
    if (OdDgItemTypeLibrary* library = OdDgItemTypeLibrary::cast(&element).get())
      library->renameSchemaReference(from, to);
    else if (OdDgXMLCustomSchemaContainer* custom = OdDgXMLCustomSchemaContainer::cast(&element).get())
      custom->renameSchemaReference(from, to);
    else if (OdDgECSchema* schema = OdDgECSchema::cast(&element).get())
      schema->renameSchemaReference(from, to);
  });
}

// A class renamed: the item types of every library and custom schema
// container using its schema follow (the class's own element too, which
// finds nothing left to change), and so do the classes of the EC schemas
// referring to it.
void walkClassRenamed(OdDgDatabase* db, const OdDgECClassReference& from, const OdDgECClassReference& to)
{
  eachElementNaming(db, from.getSchemaName(), false, [&](OdDgElement& element) {
    if (OdDgItemTypeLibrary* library = OdDgItemTypeLibrary::cast(&element).get())
      library->renameClassReferences(from, to);
    else if (OdDgXMLCustomSchemaContainer* custom = OdDgXMLCustomSchemaContainer::cast(&element).get())
      custom->renameClassReferences(from, to);
    else if (OdDgECSchema* schema = OdDgECSchema::cast(&element).get())
      schema->renameClassReferences(from, to);
  });
}

// A class removed: every library and custom schema container using its
// schema drops the item types' uses of it, every EC schema referring to it
// what its classes say of it.
void walkClassRemoved(OdDgDatabase* db, const OdDgECClassReference& removed)
{
  eachElementNaming(db, removed.getSchemaName(), false, [&](OdDgElement& element) {
    if (OdDgItemTypeLibrary* library = OdDgItemTypeLibrary::cast(&element).get())
      library->removeClassReferences(removed);
    else if (OdDgXMLCustomSchemaContainer* custom = OdDgXMLCustomSchemaContainer::cast(&element).get())
      custom->removeClassReferences(removed);
    else if (OdDgECSchema* schema = OdDgECSchema::cast(&element).get())
      schema->removeClassReferences(removed);
  });
}

// A schema element erased: the custom schema containers and EC schemas
// referring to it drop the reference (libraries keep theirs); an EC schema
// drops what it takes from the erased schema too, which would otherwise
// name a schema the database no longer has.
void walkSchemaErased(OdDgDatabase* db, const OdDgECSchemaReference& erased)
{
  eachElementNaming(db, erased.getSchemaName(), true, [&](OdDgElement& element) {
    if (OdDgXMLCustomSchemaContainer* custom = OdDgXMLCustomSchemaContainer::cast(&element).get())
      custom->removeSchemaReference(erased);
    else if (OdDgECSchema* schema = OdDgECSchema::cast(&element).get())
      schema->removeSchemaReferences(erased);
  });
}
} // namespace

void odDgRegisterECLookupHooks(std::vector<std::function<void()>>& undo)
{
  OdDgECClassLookupHooks hooks = odDgECClassLookupHooks();
  hooks.findSchema = &odDgFindECSchemaIdAsStored;
  hooks.findClass = &odDgFindECClass;
  hooks.findSchemaOfElement = &schemaOfElement;
  hooks.initValueFromDefinition = &odDgInitECValueFromDefinition;
  hooks.itemTypeDefinition = &itemTypeDefinition;
  hooks.schemaRenamed = &walkSchemaRenamed;
  hooks.classRenamed = &walkClassRenamed;
  hooks.classRemoved = &walkClassRemoved;
  hooks.schemaErased = &walkSchemaErased;
  odDgSetECClassLookupHooks(hooks);
  undo.push_back([] {
    OdDgECClassLookupHooks left = odDgECClassLookupHooks();
    left.findSchema = nullptr;
    left.findClass = nullptr;
    left.findSchemaOfElement = nullptr;
    left.initValueFromDefinition = nullptr;
    left.itemTypeDefinition = nullptr;
    left.schemaRenamed = nullptr;
    left.classRenamed = nullptr;
    left.classRemoved = nullptr;
    left.schemaErased = nullptr;
    odDgSetECClassLookupHooks(left);
  });
}
