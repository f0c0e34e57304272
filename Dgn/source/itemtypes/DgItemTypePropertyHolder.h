// What item types and custom item types share: a named class of a schema
// held by a library or container, and its list of properties. A property
// that joins is attached (class reference, owner, run-time id), one that
// leaves is detached, and replacing or deleting a property tells the
// stored values through the owner.
#pragma once

#include "ec/DgECReferences.h"
#include "ecschemas/DgECSchemaSnapshot.h"
#include "ecschemas/DgSchemaStorage.h"
#include "extensions/DgExtensionBase.h"
#include "itemtypes/DgItemTypeProperty.h"
#include "storage/DgFiler.h"
#include "xml/DgECNames.h"

// What an item type needs of the library that holds it. A library that is
// not in a database answers false from isDatabaseResident, and then no
// change is recorded or passed on.
class OdDgItemTypeOwner
{
public:
  typedef OdDgECClassReference ClassReference;
  virtual ~OdDgItemTypeOwner() = default;
  virtual bool isDatabaseResident() const = 0;
  // Opens the library element for write (undo, modified flag).
  virtual void assertLibraryWriteEnabled() = 0;
  // The library passes a class rename to its other item types.
  virtual void renameClassReferences(const ClassReference& from, const ClassReference& to) = 0;
  // The database's notices to the stored item-type instances.
  virtual void renameItemTypeClass(const ClassReference& from, const ClassReference& to) = 0;
  // The values of `name` are converted to the property's new type; the
  // array flag tells whether they are an array's entries or one value.
  virtual void convertItemTypePropertyValues(const ClassReference& item, const OdString& name,
                                             OdDgItemTypeProperty::ItemTypeValueType type, bool isArray) = 0;
  virtual void removeItemTypePropertyValues(const ClassReference& item, const OdString& name) = 0;
  virtual void renameItemTypePropertyValues(const ClassReference& item, const OdString& oldName,
                                            const OdString& newName) = 0;
};

template <class Property>
class OdDgItemTypePropertyHolder : public OdDgExtensionObject, protected OdDgPropertyOwner<Property>
{
public:
  typedef OdSmartPtr<Property> PropertyPtr;

  ~OdDgItemTypePropertyHolder() override
  {
    // A property that outlives its item type holds no dangling owner.
    for (PropertyPtr& p : m_properties)
      if (!p.isNull())
        detach(*p);
  }

  // The class name as stored, in its encoded EC form.
  OdString getName() const { return m_name; }
  // True when the text needed no encoding. Renaming also resets the label.
  bool setName(const OdString& name)
  {
    assertWriteEnabled();
    m_displayLabel = odDgEncodeECName(name, true);
    const OdString old = m_name;
    m_name = odDgEncodeECName(name);
    if (!old.isEmpty() && old != m_name && resident())
    {
      const OdDgECClassReference from(old, m_schemaReference);
      m_owner->renameClassReferences(from, getClassReference());
      m_owner->renameItemTypeClass(from, getClassReference());
    }
    m_modified = true;
    return m_name == name;
  }
  OdDgECClassReference getClassReference() const { return OdDgECClassReference(m_name, m_schemaReference); }
  OdString getDisplayLabel() const { return odDgDecodeECName(m_displayLabel); }
  void setDisplayLabel(const OdString& label) { change(m_displayLabel, odDgEncodeECName(label, true)); }
  OdString getDescription() const { return m_description; }
  void setDescription(const OdString& description) { change(m_description, description); }

  OdDgItemTypeOwner* getOwner() const { return m_owner; }
  void setOwner(OdDgItemTypeOwner* owner) { m_owner = owner; }
  OdDgECSchemaReference getSchemaReference() const { return m_schemaReference; }
  OdDgECSchemaReference ownerSchemaReference() const override { return m_schemaReference; }
  // The properties held name the class with its schema: those read or
  // added before the class joined its schema follow, so that renames of
  // the schema's classes reach them.
  void setSchemaReference(const OdDgECSchemaReference& reference)
  {
    m_schemaReference = reference;
    for (PropertyPtr& p : m_properties)
      if (p->getOwner() == this)
        p->setClassReference(getClassReference());
  }
  OdUInt32 getRuntimeId() const { return m_runtimeId; }
  void setRuntimeId(OdUInt32 id) { m_runtimeId = id; }
  bool isModified() const
  {
    if (m_modified)
      return true;
    for (const PropertyPtr& p : m_properties)
      if (p->isModified())
        return true;
    return false;
  }

  // Enters each property that has a run-time id under that id, with this
  // class and its name, so that a later snapshot tells renames apart from
  // removals.
  void describeForCompare(OdDgECSchemaSnapshot& snapshot) const
  {
    for (const PropertyPtr& p : m_properties)
      if (p->getRuntimeId() != 0)
        snapshot.properties[p->getRuntimeId()] = std::make_pair(getClassReference(), p->getName());
  }

  // Gives every property without a run-time id one (those read from a
  // document have none), so that a snapshot taken before an edit tells a
  // rename from a removal.
  void giveRuntimeIds()
  {
    for (PropertyPtr& p : m_properties)
      if (p->getRuntimeId() == 0)
        p->setRuntimeId(odDgNextECItemId());
  }

  unsigned getPropertyCount() const { return m_properties.size(); }
  PropertyPtr getProperty(unsigned index) const
  {
    return index < m_properties.size() ? m_properties[index] : PropertyPtr();
  }
  // By the name as typed (encoded before it is compared, case counts).
  PropertyPtr getProperty(const OdString& name) const
  {
    const int at = indexOf(odDgEncodeECName(name));
    return at < 0 ? PropertyPtr() : m_properties[at];
  }
  virtual void addProperty(Property* property)
  {
    if (property && !property->getName().isEmpty() && indexOf(property->getName()) < 0)
      appendProperty(property);
  }
  void setProperty(unsigned index, Property* property)
  {
    if (!property || index >= m_properties.size() || property->getName().isEmpty() ||
        indexOf(property->getName(), static_cast<int>(index)) >= 0)
      return;
    assertWriteEnabled();
    PropertyPtr old = m_properties[index];
    detach(*old);
    m_properties[index] = PropertyPtr(property);
    attach(*property);
    m_modified = true;
    if (!resident())
      return;
    // The values of the name that went are dropped, not those of the new one.
    if (!old->getName().isEmpty() && old->getName() != property->getName())
      m_owner->removeItemTypePropertyValues(getClassReference(), old->getName());
    else if (property->getType() != old->getType())
      m_owner->convertItemTypePropertyValues(getClassReference(), property->getName(), property->getType(),
                                              property->getArrayFlag());
  }
  // Replaces the property of the same name, or adds it.
  void setProperty(Property* property)
  {
    const int at = !property || property->getName().isEmpty() ? -1 : indexOf(property->getName());
    if (at < 0)
    {
      addProperty(property);
      return;
    }
    assertWriteEnabled();
    PropertyPtr old = m_properties[at];
    detach(*old);
    if (old->getType() != property->getType() && resident())
      m_owner->convertItemTypePropertyValues(getClassReference(), property->getName(), property->getType(),
                                              property->getArrayFlag());
    m_properties[at] = PropertyPtr(property);
    attach(*property);
    m_modified = true;
  }
  void deleteProperty(unsigned index)
  {
    if (index >= m_properties.size())
      return;
    assertWriteEnabled();
    PropertyPtr old = m_properties[index];
    detach(*old);
    if (resident())
      m_owner->removeItemTypePropertyValues(getClassReference(), old->getName());
    m_properties.removeAt(index);
    m_modified = true;
  }
  void deleteProperty(const OdString& name)
  {
    const int at = indexOf(odDgEncodeECName(name));
    if (at >= 0)
      deleteProperty(static_cast<unsigned>(at));
  }

protected:
  void assertWriteEnabled()
  {
    if (!m_loading && resident())
      m_owner->assertLibraryWriteEnabled();
  }
  // A guarded change: the library opened for write first, then marked.
  template <class T>
  void change(T& field, const T& value)
  {
    assertWriteEnabled();
    field = value;
    m_modified = true;
  }
  bool resident() const { return m_owner && m_owner->isDatabaseResident(); }
  int indexOf(const OdString& storedName, int except = -1) const
  {
    for (unsigned i = 0; i < m_properties.size(); ++i)
      if (static_cast<int>(i) != except && m_properties[i]->getName() == storedName)
        return static_cast<int>(i);
    return -1;
  }
  void attach(Property& property)
  {
    property.setClassReference(getClassReference());
    property.setOwner(this);
    if (property.getRuntimeId() == 0)
      property.setRuntimeId(odDgNextECItemId());
  }
  static void detach(Property& property)
  {
    property.setClassReference(OdDgECClassReference());
    property.setOwner(nullptr);
  }
  void appendProperty(Property* property)
  {
    m_properties.push_back(PropertyPtr(property));
    attach(*property);
    m_modified = true;
  }
  // The class attributes of an ECClass element, taken out of its list;
  // a flag is "false" when absent and reads "true" ignoring case.
  void takeClassAttributes(OdDgProcessedXmlItemList& rest)
  {
    OdDgProcessedXmlItem item;
    auto take = [&](const wchar_t* name, const wchar_t* defaultText) -> OdDgProcessedXmlItem& {
      return OdDgProcessedXmlItemList::addTextItem(item, rest, name, defaultText, true);
    };
    auto flag = [&](const wchar_t* name) { return take(name, L"false").matchText(L"true", L"false", false); };
    m_description = take(L"description", L"").getText();
    m_name = take(L"typeName", L"").getText();
    m_displayLabel = take(L"displayLabel", L"").getText();
    m_isCustomAttributeClass = flag(L"isCustomAttributeClass");
    m_isDomainClass = flag(L"isDomainClass");
    m_isStruct = flag(L"isStruct");
  }
  // The ECClass element's name and attributes, in their written order: the
  // description (an item type writes it even empty), the three flags, the
  // name, and the label when there is one.
  void writeClassAttributes(OdDgProcessedXmlItemList& element, bool emptyDescription) const
  {
    element.setName(L"ECClass");
    auto attribute = [&](const wchar_t* name, const OdString& text) {
      element.insertAt(OdDgProcessedXmlItem::constructText(name, text), -1);
    };
    auto flag = [](bool value) { return value ? OdString(L"true") : OdString(L"false"); };
    if (emptyDescription || !m_description.isEmpty())
      attribute(L"description", m_description);
    attribute(L"isCustomAttributeClass", flag(m_isCustomAttributeClass));
    attribute(L"isDomainClass", flag(m_isDomainClass));
    attribute(L"isStruct", flag(m_isStruct));
    attribute(L"typeName", m_name);
    if (!m_displayLabel.isEmpty())
      attribute(L"displayLabel", m_displayLabel);
  }
  // What is left of an ECClass element: its property elements become
  // properties, read and joined as read (`joined` sees each), anything
  // else is kept in `extraItems` in its order.
  template <class Joined>
  void readProperties(const OdDgProcessedXmlItemList& rest, OdArray<OdDgProcessedXmlItem>& extraItems, Joined joined)
  {
    for (unsigned i = 0; i < rest.size(); ++i)
    {
      const OdDgProcessedXmlItem& child = rest.at(i);
      const OdString name = child.getName();
      const bool isArray = name == L"ECArrayProperty";
      const bool isStruct = name == L"ECStructProperty";
      if (!child.isComplex() || (!isArray && !isStruct && name != L"ECProperty"))
      {
        extraItems.push_back(child);
        continue;
      }
      PropertyPtr p = Property::createObject();
      p->setArrayFlag(isArray);
      p->setIsStruct(isStruct);
      p->readXml(child.childList());
      appendRead(p);
      joined(*p);
    }
  }
  // A property joining as read: owner and class, no run-time id yet.
  void appendRead(const PropertyPtr& property)
  {
    property->setOwner(this);
    property->setClassReference(getClassReference());
    m_properties.push_back(property);
  }
  void renameSchemaInProperties(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
  {
    if (m_schemaReference.getSchemaName() == from.getSchemaName())
      m_schemaReference = to;
    for (PropertyPtr& p : m_properties)
      p->updateSchemaReference(from, to);
  }
  void renameClassInProperties(const OdDgECClassReference& from, const OdDgECClassReference& to)
  {
    for (PropertyPtr& p : m_properties)
      p->updateClassReference(from, to);
  }
  // Properties typed with a removed struct class go, detached, and their
  // stored values with them. True when one went (the class is changed).
  bool removePropertiesTypedWith(const OdString& className)
  {
    OdArray<PropertyPtr> kept;
    for (PropertyPtr& p : m_properties)
    {
      if (p->getType() != OdDgItemTypeProperty::kCustom || p->getTypeName() != className)
      {
        kept.push_back(p);
        continue;
      }
      detach(*p);
      if (resident())
        m_owner->removeItemTypePropertyValues(getClassReference(), p->getName());
    }
    if (kept.size() == m_properties.size())
      return false;
    m_properties = kept;
    m_modified = true;
    return true;
  }
  // Copies what a clone shares with its original; the properties are cloned.
  void copyInto(OdDgItemTypePropertyHolder& c) const
  {
    c.m_isCustomAttributeClass = m_isCustomAttributeClass;
    c.m_isDomainClass = m_isDomainClass;
    c.m_isStruct = m_isStruct;
    c.m_name = m_name;
    c.m_description = m_description;
    c.m_displayLabel = m_displayLabel;
    c.m_schemaReference = m_schemaReference;
    for (const PropertyPtr& p : m_properties)
      c.m_properties.push_back(p->clone());
  }

  // The head of the in-memory image of both kinds: entry id, the three
  // class flags, name, description and label, one flag byte of the kind,
  // the schema reference and the run-time id.
  void writeImageHead(OdDgFiler* f, bool kindFlag) const
  {
    auto flag = [f](bool value) { f->writeInt8(value ? 1 : 0); };
    f->writeInt32(static_cast<OdInt32>(m_entryId));
    flag(m_isCustomAttributeClass);
    flag(m_isDomainClass);
    flag(m_isStruct);
    for (const OdString* text : {&m_name, &m_description, &m_displayLabel})
      OdDgItemTypeXml::writeString(f, *text);
    flag(kindFlag);
    OdDgItemTypeXml::writeString(f, m_schemaReference.getSchemaName());
    OdDgItemTypeXml::writeString(f, m_schemaReference.getVersion());
    OdDgItemTypeXml::writeString(f, m_schemaReference.getPrefix());
    f->writeInt32(static_cast<OdInt32>(m_runtimeId));
  }
  // Answers the kind's flag byte.
  bool readImageHead(OdDgFiler* f)
  {
    auto flag = [f]() { return f->readInt8() != 0; };
    m_entryId = static_cast<OdUInt32>(f->readInt32());
    m_isCustomAttributeClass = flag();
    m_isDomainClass = flag();
    m_isStruct = flag();
    for (OdString* text : {&m_name, &m_description, &m_displayLabel})
      *text = OdDgItemTypeXml::readString(f);
    const bool kindFlag = flag();
    const OdString schemaName = OdDgItemTypeXml::readString(f);
    const OdString version = OdDgItemTypeXml::readString(f);
    m_schemaReference.set(schemaName, version, OdDgItemTypeXml::readString(f));
    m_runtimeId = static_cast<OdUInt32>(f->readInt32());
    return kindFlag;
  }

  // The tail of the in-memory image of both kinds: the properties' own
  // images, counted. Reading appends to a fresh holder, whose properties
  // join the real one in `takeOver`.
  void writePropertyImages(OdDgFiler* f) const
  {
    f->writeInt32(static_cast<OdInt32>(m_properties.size()));
    for (const PropertyPtr& p : m_properties)
      p->writeToFiler(f);
  }
  void readPropertyImages(OdDgFiler* f)
  {
    const OdUInt32 count = static_cast<OdUInt32>(f->readInt32());
    for (OdUInt32 i = 0; i < count; ++i)
    {
      PropertyPtr p = Property::createObject();
      p->readFromFiler(f);
      m_properties.push_back(p);
    }
  }

  // Takes over what an image read into `read` holds: the class's own
  // fields and its properties, which join this holder (the owner stays).
  void takeOver(OdDgItemTypePropertyHolder& read)
  {
    m_entryId = read.m_entryId;
    m_isCustomAttributeClass = read.m_isCustomAttributeClass;
    m_isDomainClass = read.m_isDomainClass;
    m_isStruct = read.m_isStruct;
    m_name = read.m_name;
    m_description = read.m_description;
    m_displayLabel = read.m_displayLabel;
    m_schemaReference = read.m_schemaReference;
    m_runtimeId = read.m_runtimeId;
    m_modified = read.m_modified;
    for (PropertyPtr& p : m_properties)
      detach(*p);
    m_properties = read.m_properties;
    read.m_properties.clear();
    for (PropertyPtr& p : m_properties)
      p->setOwner(this);
  }

  // What the properties ask of their item type.
  void assertLibraryWriteEnabled() override { assertWriteEnabled(); }
  void renamePropertyValues(const OdString& oldName, const OdString& newName) override
  {
    if (resident())
      m_owner->renameItemTypePropertyValues(getClassReference(), oldName, newName);
  }
  void convertPropertyValues(const OdString& name, const Property& property) override
  {
    if (resident())
      m_owner->convertItemTypePropertyValues(getClassReference(), name, property.getType(), property.getArrayFlag());
  }

  // The class's place in its library and its three ECClass flags.
  OdUInt32 m_entryId = 0;
  bool m_isCustomAttributeClass = false;
  bool m_isDomainClass = true;
  bool m_isStruct = false;
  OdString m_name;
  OdString m_description;
  OdString m_displayLabel;
  OdDgECSchemaReference m_schemaReference;
  OdDgItemTypeOwner* m_owner = nullptr;
  OdUInt32 m_runtimeId = 0;
  OdArray<PropertyPtr> m_properties;
  bool m_loading = false;
  bool m_modified = true;
};
