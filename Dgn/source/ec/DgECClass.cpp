/*
 * Keeps EC class definitions and moves them between three forms: XML items, a filer stream and
 * live objects that belong to a schema. An edit such as addProperty first calls notifyChange, then
 * alters the class, then asks the owner schema to bring the instances' stored values along. A
 * relationship class adds a source and a target end, which the base class reaches through ends()
 * and a few hooks called at fixed points of reading, writing and copying. Properties and ends
 * carry their own copy of the schema or class reference, so a new class name or schema has to be
 * pushed down to them. The free functions at the end gather the schemas a class refers to and turn
 * a definition into the shape from which an instance is set up.
 */
#include "ec/DgECClass.h"

#include <utility>

#include "ec/DgECForms.h"
#include "ec/DgECItemIds.h"
#include "OdRxObjectImpl.h"
#include "storage/DgFiler.h"
#include "xml/DgECNames.h"

using namespace OdDgECForms;

RX_CONS_DEFINE_MEMBERS(OdDgECClass, OdRxObject, OdDgECClass)
RX_CONS_DEFINE_MEMBERS(OdDgECRelationshipClass, OdDgECClass, OdDgECRelationshipClass)

namespace
{
// The position of a text is the value the class stores and writes to the filer, so "holding" is 2.
// Reordering the texts would change the meaning of stored values, and the first text doubles as
// the answer for anything unknown.
const OdChar* const kStrengthTexts[] = {L"referencing", L"embedding", L"holding"};
const OdChar* const kDirectionTexts[] = {L"forward", L"backward"};

// The position of `text` in `texts` (exact); 0 for any other text.
template <size_t N>
OdUInt32 fromText(const OdString& text, const OdChar* const (&texts)[N])
{
  // The search can start at 1, because a match with the first text and no match at all both give
  // 0.
  for (size_t i = 1; i < N; ++i)
    if (text == texts[i])
      return static_cast<OdUInt32>(i);
  return 0;
}

template <size_t N>
const OdChar* toText(OdUInt32 value, const OdChar* const (&texts)[N])
{
  // A value from a filer can be any byte, so one beyond the table falls back to the first text:
  // strength 7 is written as "referencing".
  return texts[value < N ? value : 0];
}

// Which element names make which property shape, and the filer's kind tags.
struct PropertyShape
{
  const OdChar* element;
  bool isStruct;
  bool isArray;
  // Written before the property in the filer form; 0 is left free there for an empty slot.
  OdInt16 tag;
};
const PropertyShape kShapes[] = {
  {L"ECProperty", false, false, 1},
  {L"ECStructProperty", true, false, 2},
  {L"ECArrayProperty", false, true, 3},
};

// Null for any other element name, which leaves that element among the kept items of readXml.
const PropertyShape* shapeOfElement(const OdString& name)
{
  for (const PropertyShape& s : kShapes)
    if (name == s.element)
      return &s;
  return nullptr;
}

// Null for 0, the tag of an empty slot, and for any tag not in the table; readLists then goes on
// to the next tag without reading a property.
const PropertyShape* shapeOfTag(OdInt16 tag)
{
  for (const PropertyShape& s : kShapes)
    if (tag == s.tag)
      return &s;
  return nullptr;
}

// Has to agree with the tags in kShapes, since readLists picks the property class from them. The
// array test comes first, so a property that answers true to isArray gets 3 whatever its class is.
OdInt16 tagOf(const OdDgECProperty& p)
{
  return p.isArray() ? 3 : dynamic_cast<const OdDgECStructProperty*>(&p) ? 2 : 1;
}
} // namespace

// The kind is fixed when the object is made; readers and clone() must therefore know it before
// they fill the class.
OdDgECClassPtr odDgCreateECClass(bool relationship)
{
  if (relationship)
    return OdDgECClassPtr(OdDgECRelationshipClass::createObject());
  return OdDgECClass::createObject();
}

// Writes the number of slots, then a kind per slot (0 empty, 4 plain class, 5 relationship class)
// followed by the class itself. The kind must come first, as the reader needs it to create the
// right object.
void odDgWriteECClassList(const OdDgECClassList& list, OdDgFiler& filer)
{
  filer.writeInt32(static_cast<OdInt32>(list.size()));
  for (const OdDgECClassPtr& c : list.items())
  {
    filer.writeInt16(!c ? 0 : c->isRelationshipClass() ? 5 : 4);
    if (c)
      c->writeInMemoryForm(filer);
  }
}

// Replaces the content of the list. Empty slots are not restored: a list of a class, an empty slot
// and another class is written with count 3 and comes back with two classes.
void odDgReadECClassList(OdDgECClassList& list, OdDgFiler& filer, OdDgDatabase* database)
{
  list.clear();
  // A negative count becomes a very large unsigned one (-1 gives 4294967295), so it has to pass
  // requireEntries before the loop relies on it. The 2 is the size in bytes of the kind, the least
  // an entry takes up.
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  requireEntries(filer, count, 2);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdInt16 kind = filer.readInt16();
    if (kind != 4 && kind != 5)
      continue;
    OdDgECClassPtr c = odDgCreateECClass(kind == 5);
    c->readInMemoryForm(filer, database);
    // The name is known only after the whole class is read, and reading it also moves the filer to
    // the next entry. Of two classes with one name the first stays.
    if (list.indexOf(OdDgECItemKey(c->getName(), OdString())) < 0)
      list.appendRead(c);
  }
}

OdDgECClass::~OdDgECClass() = default;

// Must run before the fields are touched, so that the schema is told while the class still has its
// old state. During loading the schema is left alone, yet the class is still marked as modified.
void OdDgECClass::notifyChange()
{
  if (!m_loading && m_ownerSchema)
    m_ownerSchema->prepareForChange();
  setModified(true);
}

OdDgECClassReference OdDgECClass::getClassReference() const
{
  return OdDgECClassReference(odDgEncodeECName(m_name), m_schemaReference);
}

// Giving a class its first name is not treated as a change: neither the schema nor the properties
// hear of it. copySettings relies on this path for a new class and hands the properties their
// final owner reference later, through setSchemaReference.
void OdDgECClass::setName(const OdString& text)
{
  const OdString oldName = m_name;
  const OdString newName = odDgEncodeECName(text);
  if (oldName.isEmpty() || oldName == text)
  {
    m_name = newName;
    return;
  }
  notifyChange();
  m_name = newName;
  if (m_ownerSchema && !m_loading)
  {
    // getClassReference already answers with the new name here, so the old reference is rebuilt by
    // putting the old name back. The schema needs the pair to find what still points at the old
    // name.
    OdDgECClassReference before = getClassReference();
    before.setFromSchema(oldName, m_schemaReference);
    m_ownerSchema->classRenamed(before, getClassReference());
  }
  setPropertiesOwnerReference();
}

void OdDgECClass::adoptProperty(const OdString& name)
{
  // The list holds the given property or its copy: bind the one it holds.
  OdDgECPropertyPtr held = m_properties.get(OdDgECItemKey(name, OdString()));
  if (!held)
    return;
  odDgAttachECPropertyToClass(held.get(), this, m_database);
}

// Id 0 means that no id has been given yet, so such properties are left out. The entry pairs the
// id with the class and property name it stands for at this moment.
void OdDgECClass::collectPropertyIds(PropertyIds& ids) const
{
  for (const OdDgECPropertyPtr& p : m_properties.items())
    if (p && p->getId() != 0)
      ids[p->getId()] = std::make_pair(getClassReference(), p->getName());
}

// Binds a property to its class in both ways it knows it: the object pointer and a copy of the
// class reference. The copy does not follow later changes by itself; setPropertiesOwnerReference
// renews it.
void odDgAttachECPropertyToClass(OdDgECProperty* property, OdDgECClass* cls, OdDgDatabase* database)
{
  if (!property || !cls)
    return;
  property->setOwnerClass(cls);
  property->setOwnerClassReference(cls->getClassReference());
  property->setDatabase(database);
  // A property read with its id keeps it; a new one takes the next free id.
  if (property->getId() == 0)
    property->setId(odDgNextECItemId());
}

void odDgAttachECPropertyToRelationshipClass(OdDgECProperty* property, OdDgECRelationshipClass* cls,
                                             OdDgDatabase* database)
{
  odDgAttachECPropertyToClass(property, cls, database);
}

// Needed after any change to the class name or the schema reference, because the properties hold
// the reference by value.
void OdDgECClass::setPropertiesOwnerReference()
{
  const OdDgECClassReference reference = getClassReference();
  for (const OdDgECPropertyPtr& p : m_properties.items())
    if (p)
      p->setOwnerClassReference(reference);
}

OdString OdDgECClass::getDisplayLabel() const
{
  return odDgDecodeECName(m_displayLabel);
}

void OdDgECClass::setDisplayLabel(const OdString& label)
{
  notifyChange();
  m_displayLabel = odDgEncodeECName(label, true);
}

void OdDgECClass::setDescription(const OdString& description)
{
  notifyChange();
  m_description = description;
}

void OdDgECClass::setClassType(OdDgECClassType type)
{
  notifyChange();
  m_classType = type;
}

bool OdDgECClass::setBaseClassAt(OdUInt32 index, const OdDgECClassReference& cls)
{
  notifyChange();
  return OdDgECForms::setClassAt(m_baseClasses, index, cls);
}

bool OdDgECClass::addBaseClass(const OdDgECClassReference& cls)
{
  notifyChange();
  return OdDgECForms::addClass(m_baseClasses, cls);
}

bool OdDgECClass::removeBaseClassAt(OdUInt32 index)
{
  notifyChange();
  return m_baseClasses.removeAt(index);
}

// The name is encoded before the search, as the list is keyed by encoded names; the second half of
// the key stays empty because a property is identified by its name alone.
OdDgECPropertyPtr OdDgECClass::getProperty(const OdString& name) const
{
  return m_properties.get(OdDgECItemKey(odDgEncodeECName(name), OdString()));
}

// The binding follows the add, since the list may hold a copy and the owner, database and id must
// go to the object it really holds.
bool OdDgECClass::addProperty(const OdDgECPropertyPtr& property)
{
  notifyChange();
  if (!m_properties.add(property))
    return false;
  adoptProperty(property->getName());
  return true;
}

bool OdDgECClass::setPropertyAt(OdUInt32 index, const OdDgECPropertyPtr& property)
{
  notifyChange();
  // The old name and type are taken before the slot is overwritten, as they decide what happens to
  // the instances. Replacing "Width" by "Height" drops the stored values of "Width"; replacing a
  // double "Width" by a string "Width" converts them.
  const OdDgECPropertyPtr old = m_properties.getAt(index);
  const OdString oldName = old ? old->getName() : OdString();
  const OdDgECPropertyType oldType = old ? old->getTypeCode() : OdDgECPropertyType(0);
  if (!m_properties.setAt(index, property))
    return false;
  adoptProperty(property->getName());
  // The instances hold values by name: a name gone from the class is gone
  // from them as well; under the same name they take the new type.
  if (!oldName.isEmpty() && oldName != property->getName())
    propertyLeft(oldName);
  else if (old && oldType != property->getTypeCode() && m_ownerSchema && !m_loading)
    m_ownerSchema->convertPropertyValues(getClassReference(), property->getName());
  return true;
}

bool OdDgECClass::removeProperty(const OdString& name)
{
  notifyChange();
  const OdString encoded = odDgEncodeECName(name);
  if (!m_properties.remove(OdDgECItemKey(encoded, OdString())))
    return false;
  propertyLeft(encoded);
  return true;
}

bool OdDgECClass::removePropertyAt(OdUInt32 index)
{
  notifyChange();
  // Fetched before the removal, because the name is still needed afterwards to remove the values.
  const OdDgECPropertyPtr old = m_properties.getAt(index);
  if (!m_properties.removeAt(index))
    return false;
  if (old)
    propertyLeft(old->getName());
  return true;
}

// Called once the property is out of the list. Without an owner schema there are no instances to
// clean up from here, and while loading the stored values must not be touched.
void OdDgECClass::propertyLeft(const OdString& name)
{
  if (m_ownerSchema && !m_loading)
    m_ownerSchema->removePropertyValues(getClassReference(), name);
}

// Adds the property or replaces the one with its name. As the name cannot differ, no values have
// to be removed here, unlike in setPropertyAt; only a change of type reaches the instances.
bool OdDgECClass::setProperty(const OdDgECPropertyPtr& property)
{
  notifyChange();
  const OdDgECPropertyPtr old =
      property ? m_properties.get(OdDgECItemKey(property->getName(), OdString())) : OdDgECPropertyPtr();
  const OdDgECPropertyType oldType = old ? old->getTypeCode() : OdDgECPropertyType(0);
  if (!m_properties.set(property))
    return false;
  adoptProperty(property->getName());
  // A replacement of another type brings the instances' values along.
  if (old && oldType != property->getTypeCode() && m_ownerSchema && !m_loading)
    m_ownerSchema->convertPropertyValues(getClassReference(), property->getName());
  return true;
}

// Pushes the schema down to what holds a copy of it: the properties through their owner reference,
// the custom attributes through their container, and the ends of a relationship.
void OdDgECClass::setSchemaReference(const OdDgECSchemaReference& schema)
{
  m_schemaReference = schema;
  setPropertiesOwnerReference();
  stampContainerSchema();
  // The ends answer to the schema of their relationship, source first.
  for (const OdDgECRelationshipPtr& end : ends())
    end->setSchemaReference(schema);
}

// The shorter form of setSchemaReference: only the class and its ends take the schema, while the
// owner references of the properties and the container of the custom attributes stay as they are.
void OdDgECClass::setSchemaReferenceRead(const OdDgECSchemaReference& schema)
{
  m_schemaReference = schema;
  for (const OdDgECRelationshipPtr& end : ends())
    end->setSchemaReference(schema);
}

void OdDgECClass::setDatabase(OdDgDatabase* database)
{
  m_database = database;
  // A relationship's ends are bound before the custom attributes.
  for (const OdDgECRelationshipPtr& end : ends())
    end->bindItemsToDatabase(database);
  bindCustomAttributes(database);
  for (const OdDgECPropertyPtr& p : m_properties.items())
    if (p)
      p->setDatabase(database);
}

// The list is indexed by name, so the index is rebuilt even while loading or without a schema;
// otherwise a search for the new name would miss the property.
void OdDgECClass::renamePropertyValues(const OdDgECClassReference& ownerClass, const OdString& oldName,
                                       const OdString& newName)
{
  // The index follows the property's new name.
  m_properties.reindex();
  if (m_ownerSchema && !m_loading)
    m_ownerSchema->renamePropertyValues(ownerClass, oldName, newName);
}

// Compares the name as given, without encoding it, so the caller passes it in the encoded form the
// list uses.
bool OdDgECClass::acceptsPropertyName(const OdString& newName) const
{
  return m_properties.indexOf(OdDgECItemKey(newName, OdString())) < 0;
}

void OdDgECClass::convertPropertyValues(const OdDgECClassReference& ownerClass, const OdString& name)
{
  if (m_ownerSchema && !m_loading)
    m_ownerSchema->convertPropertyValues(ownerClass, name);
}

namespace
{
const OdChar* const kClassNameAttribute = L"typeName";
}

OdString OdDgECClass::nameInXml(const OdDgProcessedXmlItemList& element)
{
  return peekText(element, kClassNameAttribute, L"");
}

// Takes what it understands out of the items and keeps the rest for writeXml, so that unknown
// content survives a round trip. The name and schema reference are set before the properties are
// read, because binding a property copies the class reference built from them.
void OdDgECClass::readXml(OdDgProcessedXmlItemList items, const OdDgECSchemaReferenceArray& references,
                          const OdDgECSchemaReference& ownSchema, OdDgDatabase* database)
{
  m_loading = true;
  m_description = takeText(items, L"description", L"");
  m_name = takeText(items, kClassNameAttribute, L"");
  m_displayLabel = takeText(items, L"displayLabel", L"");
  const bool customAttributeClass = takeFlag(items, L"isCustomAttributeClass", false);
  const bool domain = takeFlag(items, L"isDomainClass", false);
  const bool isStruct = takeFlag(items, L"isStruct", false);
  // The custom attribute flag wins over the other two. Otherwise the domain and struct values are
  // joined bit by bit, and a class with neither flag gets 0.
  m_classType = customAttributeClass ? static_cast<int>(kECClassCustomAttribute)
                                     : (domain ? static_cast<int>(kECClassDomain) : 0) |
                                         (isStruct ? static_cast<int>(kECClassStruct) : 0);
  readRelationshipAttributes(items);
  m_schemaReference = ownSchema;
  m_database = database;

  // Walked once each: indexed access starts from the front every time.
  // The items are ours: what is read leaves the list in place, what is
  // not stays where it is, without a copy or a new node for either.
  items.removeIf([&](OdDgProcessedXmlItem& item) {
    if (!item.isComplex() || !item.hasName(L"BaseClass"))
      return false;
    // The base class is named by text in the document; the schema's reference list and its own
    // reference turn that text into a full class reference.
    const OdDgECClassReference base = odDgResolveECClassName(item.getText(), references, ownSchema);
    // A second entry of one base class is kept as read, not dropped.
    return OdDgECForms::addClass(m_baseClasses, base);
  });
  readCustomAttributesXml(items, references, ownSchema, database);
  readEnds(items, references, database);
  items.removeIf([&](OdDgProcessedXmlItem& item) {
    const PropertyShape* shape = item.isComplex() ? shapeOfElement(item.getName()) : nullptr;
    // A property of a name already held, or of none, stays as read: judged
    // by its name before the element is moved into a property.
    const OdString name = shape ? propertyNameInXml(item.childList()) : OdString();
    if (name.isEmpty() || m_properties.get(OdDgECItemKey(name, OdString())))
      return false;
    // Only reached for a name not yet held, so of two elements with the same property name the
    // first becomes a property and the second remains a kept item.
    OdDgECPropertyPtr p = odDgCreateECProperty(shape->isStruct, shape->isArray);
    p->readXml(std::move(item.childList()), references, ownSchema, database);
    const bool taken = m_properties.add(p);
    // The list holds what it took last: bound without a search by name.
    if (taken)
      odDgAttachECPropertyToClass(m_properties.getAt(m_properties.size() - 1).get(), this, m_database);
    return taken;
  });
  // What stays is kept as items only: the element's name and text are
  // written from the class.
  m_keptItems = std::move(items);
  m_keptItems.setName(OdString());
  m_keptItems.setSecondText(OdString());
  m_loading = false;
}

// The counterpart of readXml. The kept items come last, after the parts the class writes itself.
void OdDgECClass::writeXml(OdDgProcessedXmlItemList& parent) const
{
  OdDgProcessedXmlItemList element =
    OdDgProcessedXmlItemList::constructNamed(isRelationshipClass() ? L"ECRelationshipClass" : L"ECClass");
  writeRelationshipAttributes(element);
  if (m_classType == kECClassCustomAttribute)
    appendAttribute(element, L"isCustomAttributeClass", L"true");
  // isDomainClass is written with either value, whereas the other two flags appear only when true.
  // Reading gives the same class back, since an absent flag counts as false.
  const bool domain = m_classType == kECClassDomain || m_classType == kECClassDomainStruct;
  appendAttribute(element, L"isDomainClass", domain ? L"true" : L"false");
  if (m_classType == kECClassStruct || m_classType == kECClassDomainStruct)
    appendAttribute(element, L"isStruct", L"true");
  if (!m_displayLabel.isEmpty())
    appendAttribute(element, L"displayLabel", m_displayLabel);
  if (!m_description.isEmpty())
    appendAttribute(element, L"description", m_description);
  appendAttribute(element, L"typeName", m_name);
  // The name is formed relative to the schema of this class, the same schema against which readXml
  // resolves it.
  for (const OdDgECClassReference& base : entries(m_baseClasses))
    element.appendComplexItem(L"BaseClass", classNameInDocument(base, m_schemaReference.getSchemaName()));
  writeCustomAttributesXml(element);
  for (const OdDgECPropertyPtr& p : m_properties.items())
    if (p)
      p->writeXml(element);
  writeEnds(element);
  writeKeptItems(element);
  parent.insertAt(OdDgProcessedXmlItem::constructComplex(element), -1);
}

// Marks the class directly instead of calling notifyChange, so the schema that runs the renaming
// is not called back. The answer is the number of properties for a class without ends; otherwise
// it is what the last end returns, the target's when both are set.
OdUInt32 OdDgECClass::renameSchemaReferences(const OdDgECSchemaReference& oldSchema, const OdDgECSchemaReference& newSchema)
{
  if (renameSchemaIn(m_baseClasses, oldSchema.getSchemaName(), newSchema))
    m_modified = true;
  for (const OdDgECPropertyPtr& p : m_properties.items())
    if (p)
      p->renameSchemaReferences(oldSchema, newSchema);
  OdUInt32 answer = getPropertyCount();
  for (const OdDgECRelationshipPtr& end : ends())
    answer = end->renameSchemaReferences(oldSchema, newSchema);
  return answer;
}

OdUInt32 OdDgECClass::renameClassReferences(const OdDgECClassReference& oldClass, const OdDgECClassReference& newClass)
{
  if (renameClassIn(m_baseClasses, oldClass, newClass))
    m_modified = true;
  for (const OdDgECPropertyPtr& p : m_properties.items())
    if (p)
      p->renameClassReferences(oldClass, newClass);
  OdUInt32 answer = getPropertyCount();
  for (const OdDgECRelationshipPtr& end : ends())
    answer = end->renameClassReferences(oldClass, newClass);
  return answer;
}

OdUInt32 OdDgECClass::removeClassReferences(const OdDgECClassReference& cls)
{
  // Kept in a variable so that both removals run: joined directly with ||, a success of the first
  // would skip the second.
  const bool attributes = removeCustomAttributesOf(cls);
  if (removeClassIn(m_baseClasses, cls) || attributes)
    m_modified = true;
  // A struct property of the class has no type left: it goes, and its
  // values with it; the others lose their custom attributes of the class.
  removePropertiesTypedBy([&](const OdDgECClassReference& type) {
    // Prefix and version do not count: a struct type matches when its schema name and class name
    // do.
    return type.getSchemaName() == cls.getSchemaName() && type.getClassName() == cls.getClassName();
  });
  for (const OdDgECPropertyPtr& p : m_properties.items())
    if (p)
      p->removeClassReferences(cls);
  OdUInt32 answer = getPropertyCount();
  for (const OdDgECRelationshipPtr& end : ends())
    answer = end->removeClassReferences(cls);
  return answer;
}

OdUInt32 OdDgECClass::removeSchemaReferences(const OdDgECSchemaReference& schema)
{
  const bool attributes = removeCustomAttributesOfSchema(schema.getSchemaName());
  if (removeSchemaIn(m_baseClasses, schema.getSchemaName()) || attributes)
    m_modified = true;
  // Runs before the remaining properties drop their references, while the struct type by which a
  // property is recognised is still in place.
  removePropertiesTypedBy(
      [&](const OdDgECClassReference& type) { return type.getSchemaName() == schema.getSchemaName(); });
  for (const OdDgECPropertyPtr& p : m_properties.items())
    if (p)
      p->removeSchemaReferences(schema.getSchemaName());
  OdUInt32 answer = getPropertyCount();
  for (const OdDgECRelationshipPtr& end : ends())
    answer = end->removeSchemaReferences(schema);
  return answer;
}

void OdDgECClass::removePropertiesTypedBy(const std::function<bool(const OdDgECClassReference&)>& gone)
{
  // Goes from the last slot to the first, so a removal does not shift slots still to be visited:
  // with three properties the indexes are 2, 1, 0, and an empty list ends at once.
  for (unsigned i = m_properties.size(); i-- > 0;)
  {
    const OdDgECPropertyPtr p = m_properties.getAt(i);
    OdDgECClassReference type;
    // A struct property whose type names no schema is kept, as it cannot be said to belong to the
    // class or schema that goes.
    if (!p || p->getType(type) != kECTypeStruct || type.getSchemaName().isEmpty() || !gone(type))
      continue;
    const OdString name = p->getName();
    m_properties.removeAt(i);
    m_modified = true;
    propertyLeft(name);
  }
}

// The order of base classes, custom attributes and properties is shared with readLists and carries
// no markers, so both must change together.
void OdDgECClass::writeLists(OdDgFiler& filer) const
{
  m_baseClasses.writeFields(&filer);
  writeCustomAttributes(filer, customAttributes());
  filer.writeInt32(static_cast<OdInt32>(m_properties.size()));
  for (const OdDgECPropertyPtr& p : m_properties.items())
  {
    filer.writeInt16(p ? tagOf(*p) : 0);
    if (p)
      p->writeInMemoryForm(filer);
  }
}

void OdDgECClass::readLists(OdDgFiler& filer, OdDgDatabase* database)
{
  readClassList(filer, m_baseClasses);
  readCustomAttributes(filer, database, customAttributesToReplace());
  stampContainerSchema();
  m_properties.clear();
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  requireEntries(filer, count, 2);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const PropertyShape* shape = shapeOfTag(filer.readInt16());
    if (!shape)
      continue;
    OdDgECPropertyPtr p = odDgCreateECProperty(shape->isStruct, shape->isArray);
    p->readInMemoryForm(filer, database);
    // The property is read in full before its name is checked, because skipping a duplicate must
    // still leave the filer at the next tag.
    p->setOwnerClass(this);
    // A second property of one name is dropped: the class holds each name once.
    if (m_properties.indexOf(OdDgECItemKey(p->getName(), OdString())) < 0)
      m_properties.appendRead(p);
  }
  m_database = database;
}

// Name, label, description and type are common to both kinds of class. After that a plain class
// writes its id before its schema, a relationship class the schema before its id, so the two forms
// cannot be read for one another.
void OdDgECClass::writeInMemoryForm(OdDgFiler& filer) const
{
  writeText(filer, m_name);
  writeText(filer, m_displayLabel);
  writeText(filer, m_description);
  filer.writeInt16(static_cast<OdInt16>(m_classType));
  if (const OdDgECRelationshipClass* rel = dynamic_cast<const OdDgECRelationshipClass*>(this))
  {
    rel->writeRelationshipForm(filer);
    return;
  }
  filer.writeInt32(static_cast<OdInt32>(m_id));
  writeSchemaName(filer, m_schemaReference);
  writeKeptForm(filer);
  writeLists(filer);
}

void OdDgECClass::readInMemoryForm(OdDgFiler& filer, OdDgDatabase* database)
{
  m_name = readText(filer);
  m_displayLabel = readText(filer);
  m_description = readText(filer);
  m_classType = static_cast<OdUInt16>(filer.readInt16());
  // The object must already be of the kind that was written; odDgReadECClassList ensures this by
  // creating it from the kind tag. The relationship branch reads its own id, schema and lists,
  // hence the early return.
  if (OdDgECRelationshipClass* rel = dynamic_cast<OdDgECRelationshipClass*>(this))
  {
    rel->readRelationshipForm(filer, database);
    m_modified = true;
    return;
  }
  m_id = static_cast<OdUInt32>(filer.readInt32());
  m_schemaReference = readSchemaName(filer);
  readKeptForm(filer);
  readLists(filer, database);
  // A class that came through a copy is one its new schema has not
  // written yet.
  m_modified = true;
}

// Setting the mark concerns the class alone; clearing it also clears the custom attributes,
// properties and ends, since isModified asks them too.
void OdDgECClass::setModified(bool modified)
{
  m_modified = modified;
  if (modified)
    return;
  clearCustomAttributeMarks();
  for (const OdDgECPropertyPtr& p : m_properties.items())
    if (p)
      p->setModified(false);
  for (const OdDgECRelationshipPtr& end : ends())
    end->setModified(false);
}

// A change made directly to a property, an end or a custom attribute counts as a change of the
// class, even when the class itself was never marked.
bool OdDgECClass::isModified() const
{
  if (m_modified || anyCustomAttributeChanged())
    return true;
  for (const OdDgECPropertyPtr& p : m_properties.items())
    if (p && p->isModified())
      return true;
  for (const OdDgECRelationshipPtr& end : ends())
    if (end->isModified())
      return true;
  return false;
}

bool OdDgECClass::acceptsCopyFrom(const OdDgECClass&) const
{
  return true;
}

// The order matters. The relationship ends come before setDatabase so that they are bound with the
// class, and the schema reference comes after the properties and attributes so that it is stamped
// on all of them.
void OdDgECClass::copySettings(const OdDgECClass& source)
{
  setName(source.m_name);
  setDisplayLabel(source.getDisplayLabel());
  setDescription(source.m_description);
  setClassType(source.getClassType());
  copyRelationship(source);
  setDatabase(source.m_database);
  addCustomAttributesOf(source);
  for (const OdDgECClassReference& base : entries(source.m_baseClasses))
    addBaseClass(base);
  for (const OdDgECPropertyPtr& p : source.m_properties.items())
    if (p)
      addProperty(p);
  copyKept(source);
  setSchemaReference(source.m_schemaReference);
  setModified(true);
}

OdDgECClassPtr OdDgECClass::clone() const
{
  // The copy is made in the kind of the source, so that copyRelationship finds ends to fill.
  OdDgECClassPtr copy = odDgCreateECClass(isRelationshipClass());
  if (copy)
    copy->copySettings(*this);
  return copy;
}

// Does nothing for null, for an object that is no EC class, for the class itself, or for a source
// this kind does not accept; a relationship class accepts only another relationship class.
void OdDgECClass::copyFrom(const OdRxObject* source)
{
  const OdDgECClass* other = dynamic_cast<const OdDgECClass*>(source);
  if (other && other != this && acceptsCopyFrom(*other))
    copySettings(*other);
}

// Holds zero to two entries, source first and without nulls, which is why the loops over ends() do
// not test them.
std::vector<OdDgECRelationshipPtr> OdDgECRelationshipClass::ends() const
{
  std::vector<OdDgECRelationshipPtr> set;
  for (const OdDgECRelationshipPtr& end : {m_source, m_target})
    if (end)
      set.push_back(end);
  return set;
}

// An end is shared by smart pointer and may outlive the class, so its plain pointer back to the
// owner is cleared here.
OdDgECRelationshipClass::~OdDgECRelationshipClass()
{
  for (const OdDgECRelationshipPtr& end : {m_source, m_target})
    if (end)
      end->setOwner(nullptr);
}

void OdDgECRelationshipClass::setStrength(OdDgECRelationshipStrength strength)
{
  notifyChange();
  m_strength = strength;
}

void OdDgECRelationshipClass::setDirection(OdDgECRelationshipDirection direction)
{
  notifyChange();
  m_direction = direction;
}

// A free constraint, with no schema name and no owner, is taken as the object itself, so later
// changes by the caller show in the class. One that belongs somewhere is cloned; this keeps two
// classes from sharing an end when copySettings passes the source's ends.
void OdDgECRelationshipClass::setEnd(OdDgECRelationshipPtr& end, const OdDgECRelationshipPtr& constraint)
{
  notifyChange();
  // Holds on to the previous end, which would otherwise be released by the assignment before it
  // could be detached.
  OdDgECRelationshipPtr old = end;
  if (!constraint)
    end = OdDgECRelationshipPtr();
  else if (constraint->getSchemaReference().getSchemaName().isEmpty() && !constraint->getOwner())
    end = constraint;
  else
    end = constraint->clone();
  if (old && old != end)
  {
    // With schema and owner cleared, the former end counts as free again and can be adopted by
    // another class without a clone.
    old->setSchemaReference(OdDgECSchemaReference());
    old->setOwner(nullptr);
  }
  if (end)
  {
    end->setSchemaReference(m_schemaReference);
    end->setOwner(this);
    end->bindItemsToDatabase(m_database);
    // An end that brings a tag keeps it; only a new one, with tag 0, draws from the same id
    // sequence as the properties.
    if (end->getTag() == 0)
      end->setTag(static_cast<OdInt32>(odDgNextECItemId()));
  }
}

void OdDgECRelationshipClass::readRelationshipAttributes(OdDgProcessedXmlItemList& items)
{
  // An absent attribute is the first text, which reads as 0: no text is
  // made for it.
  OdString text;
  m_strength = items.takeText(L"strength", text) ? fromText(text, kStrengthTexts) : 0;
  m_direction = items.takeText(L"strengthDirection", text) ? fromText(text, kDirectionTexts) : 0;
}

void OdDgECRelationshipClass::writeRelationshipAttributes(OdDgProcessedXmlItemList& element) const
{
  appendAttribute(element, L"strengthDirection", toText(m_direction, kDirectionTexts));
  appendAttribute(element, L"strength", toText(m_strength, kStrengthTexts));
}

void OdDgECRelationshipClass::readEnds(OdDgProcessedXmlItemList& items, const OdDgECSchemaReferenceArray& references,
                                       OdDgDatabase* database)
{
  // Each end is emptied first, so a missing element leaves it null. Only the first element of the
  // name is taken; a second "Source" stays in the items and is written back with them.
  for (OdDgECRelationshipPtr* end : {&m_source, &m_target})
  {
    const OdChar* name = end == &m_source ? L"Source" : L"Target";
    *end = OdDgECRelationshipPtr();
    items.removeFirstIf([&](OdDgProcessedXmlItem& item) {
      if (!item.isComplex() || !item.hasName(name))
        return false;
      OdDgECRelationshipPtr made = odDgCreateECRelationship();
      // The element leaves the items: its content moves into the end.
      made->readXml(std::move(item.childList()), references, m_schemaReference, database);
      made->setSchemaReference(m_schemaReference);
      made->setOwner(this);
      *end = made;
      return true;
    });
  }
}

void OdDgECRelationshipClass::writeEnds(OdDgProcessedXmlItemList& element) const
{
  for (const OdDgECRelationshipPtr* end : {&m_source, &m_target})
    if (*end)
    {
      OdDgProcessedXmlItemList list =
        OdDgProcessedXmlItemList::constructNamed(end == &m_source ? L"Source" : L"Target");
      (*end)->writeXml(list, m_schemaReference);
      element.insertAt(OdDgProcessedXmlItem::constructComplex(list), -1);
    }
}

void OdDgECRelationshipClass::copyRelationship(const OdDgECClass& source)
{
  const OdDgECRelationshipClass* other = dynamic_cast<const OdDgECRelationshipClass*>(&source);
  if (!other)
    return;
  setStrength(other->getStrength());
  setDirection(other->getDirection());
  setSource(other->m_source);
  setTarget(other->m_target);
}

bool OdDgECRelationshipClass::acceptsCopyFrom(const OdDgECClass& source) const
{
  return source.isRelationshipClass();
}

void OdDgECRelationshipClass::writeRelationshipForm(OdDgFiler& filer) const
{
  // Only the low byte is stored. The reader goes through an unsigned byte, so 200, written as -56,
  // comes back as 200.
  filer.writeInt8(static_cast<OdInt8>(m_strength & 0xFF));
  filer.writeInt8(static_cast<OdInt8>(m_direction & 0xFF));
  writeSchemaName(filer, m_schemaReference);
  filer.writeInt32(static_cast<OdInt32>(m_id));
  writeKeptForm(filer);
  writeLists(filer);
  for (const OdDgECRelationshipPtr& end : {m_source, m_target})
  {
    // The flag tells the reader whether an end follows, as a class may have one end, both or none.
    filer.writeInt16(end ? 1 : 0);
    if (end)
      end->writeInMemoryForm(filer);
  }
}

void OdDgECRelationshipClass::readRelationshipForm(OdDgFiler& filer, OdDgDatabase* database)
{
  m_strength = static_cast<OdUInt8>(filer.readInt8());
  m_direction = static_cast<OdUInt8>(filer.readInt8());
  m_schemaReference = readSchemaName(filer);
  m_id = static_cast<OdUInt32>(filer.readInt32());
  readKeptForm(filer);
  readLists(filer, database);
  for (OdDgECRelationshipPtr* end : {&m_source, &m_target})
  {
    if (filer.readInt16() == 0)
    {
      *end = OdDgECRelationshipPtr();
      continue;
    }
    // An end the class has already reads its fields afresh.
    OdDgECRelationshipPtr made = *end ? *end : odDgCreateECRelationship();
    made->bindItemsToDatabase(database);
    made->readInMemoryForm(filer, database);
    made->setOwner(this);
    *end = made;
  }
}

namespace
{
// An empty reference names no schema and is not listed.
void collectNamed(const OdDgECSchemaReference& schema, OdDgECSchemaReferenceArray& references)
{
  if (!schema.isEmpty())
    references.append(schema, true);
}

void collectAttributes(const OdDgECCustomAttributeHolder& holder, OdDgECSchemaReferenceArray& references)
{
  for (OdUInt32 i = 0; i < holder.getCustomAttributeCount(); ++i)
    odDgCollectSchemaReferences(holder.getCustomAttributeAt(i), references);
}
} // namespace

void odDgCollectSchemaReferences(const OdDgECClassInstancePtr& instance, OdDgECSchemaReferenceArray& references)
{
  if (instance)
    collectNamed(OdDgECSchemaReference(instance->getSchemaName(), instance->getSchemaVersion(),
                                       instance->getSchemaPrefix()),
                 references);
}

// A property refers to schemas through its custom attributes and, for a struct, through the schema
// of its struct type; other types name no class.
void odDgCollectSchemaReferences(const OdDgECProperty& property, OdDgECSchemaReferenceArray& references)
{
  collectAttributes(property, references);
  OdDgECClassReference structClass;
  if (property.getType(structClass) == kECTypeStruct)
    collectNamed(structClass, references);
}

void odDgCollectSchemaReferences(const OdDgECRelationship& end, OdDgECSchemaReferenceArray& references)
{
  collectAttributes(end, references);
  for (OdUInt32 i = 0; i < end.getClassCount(); ++i)
    collectNamed(end.getClassAt(i), references);
}

// Covers the custom attributes, properties, base classes and relationship ends. The schema of the
// class itself is not filtered out, so it appears when, for example, a base class lives in the
// same schema.
void odDgCollectSchemaReferences(const OdDgECClass& cls, OdDgECSchemaReferenceArray& references)
{
  collectAttributes(cls, references);
  for (OdUInt32 i = 0; i < cls.getPropertyCount(); ++i)
    if (OdDgECPropertyPtr p = cls.getPropertyAt(i))
      odDgCollectSchemaReferences(*p, references);
  for (OdUInt32 i = 0; i < cls.getBaseClassCount(); ++i)
    collectNamed(cls.getBaseClassAt(i), references);
  if (const OdDgECRelationshipClass* rel = dynamic_cast<const OdDgECRelationshipClass*>(&cls))
    for (const OdDgECRelationshipPtr& end : {rel->getSource(), rel->getTarget()})
      if (end)
        odDgCollectSchemaReferences(*end, references);
}

namespace
{
typedef OdDgECPropertyInstance V;

// Struct is absent because odDgECValueTypeOf handles it before the search.
const struct
{
  OdDgECPropertyType type;
  V::ValueType scalar;
  V::ValueType array;
} kValueTypes[] = {
  {kECTypeString, V::kString, V::kStringArray},       {kECTypeDouble, V::kDouble, V::kDoubleArray},
  {kECTypeInt, V::kInt32, V::kInt32Array},            {kECTypeLong, V::kInt64, V::kInt64Array},
  {kECTypeBoolean, V::kBool, V::kBoolArray},          {kECTypeDateTime, V::kDateTime, V::kDateTimeArray},
  {kECTypePoint3d, V::kPoint3d, V::kPoint3dArray},    {kECTypeBinary, V::kBinary, V::kBinaryArray},
};

} // namespace

// An array of doubles gives kDoubleArray and a single double kDouble. A type code that is not in
// the table is treated like a struct, so there is an answer for any property.
OdDgECPropertyInstance::ValueType odDgECValueTypeOf(const OdDgECProperty& property)
{
  const bool isArray = property.isArray();
  if (property.getTypeCode() == kECTypeStruct)
    return isArray ? V::kClassInstanceArray : V::kClassInstance;
  for (const auto& row : kValueTypes)
    if (row.type == property.getTypeCode())
      return isArray ? row.array : row.scalar;
  return isArray ? V::kClassInstanceArray : V::kClassInstance;
}

// Reduces the class to what setting up an instance needs: names, value types and struct classes,
// in the order of the properties. Empty slots are passed over, and base classes are not followed.
OdDgECClassShape odDgECClassShapeOf(const OdDgECClass& cls)
{
  OdDgECClassShape shape;
  for (OdUInt32 i = 0; i < cls.getPropertyCount(); ++i)
    if (const OdDgECPropertyPtr p = cls.getPropertyAt(i))
    {
      OdDgECPropertyShape one;
      one.name = p->getName();
      one.type = odDgECValueTypeOf(*p);
      p->getType(one.structClass);
      shape.properties.push_back(one);
    }
  return shape;
}

void odDgInitECInstanceFromClass(OdDgECClassInstance& instance, const OdDgECClass& definition, bool addMissing,
                                 const OdDgECStructClassFinder& findStruct)
{
  OdDgECStructSetUp structs;
  structs.make = [](const OdDgECClassReference& sc) {
    OdDgECClassInstancePtr nested = odDgCreateGenericECClassInstance();
    nested->assignClassReference(sc.getSchemaName(), sc.getPrefix(), sc.getVersion(), sc.getClassName());
    return nested;
  };
  // The finder is captured by reference, so this function object must not be used after the call
  // returns. Without a finder the member stays unset.
  if (findStruct)
    structs.find = [&findStruct](const OdDgECClassReference& sc, const OdDgECClassInstance&,
                                 OdDgECClassReference& self, OdDgECClassShape& shape) {
      const OdDgECClassPtr cls = findStruct(sc);
      if (!cls)
        return false;
      // Answers with the reference of the class that was found, which need not equal the one asked
      // for in prefix or version.
      self = cls->getClassReference();
      shape = odDgECClassShapeOf(*cls);
      return true;
    };
  // The class itself is being set up: a struct of it inside stays empty.
  const OdDgECClassReference self = definition.getClassReference();
  odDgInitECInstanceFromShape(instance, self, odDgECClassShapeOf(definition), addMissing, structs, {self});
}
