// An item type: one EC class of an item type library, a named set of typed
// properties that users attach to elements. It reads itself from, and
// writes itself to, one "ECClass" element of the library's schema XML and
// keeps what it does not understand there. Struct classes and
// custom-attribute classes are item types too; the category tells them
// apart.
#pragma once

#include <map>

#include "itemtypes/DgItemTypeProperty.h"

class OdDgItemType;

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
  // The values of `name` are converted to the property's new type.
  virtual void convertItemTypePropertyValues(const ClassReference& item, const OdString& name,
                                             OdDgItemTypeProperty::ItemTypeValueType type) = 0;
  virtual void removeItemTypePropertyValues(const ClassReference& item, const OdString& name) = 0;
  virtual void renameItemTypePropertyValues(const ClassReference& item, const OdString& oldName,
                                            const OdString& newName) = 0;
};

class OdDgItemType : public OdDgExtensionObject, private OdDgItemTypePropertyOwner
{
  RX_DECLARE_MEMBERS(OdDgItemType);

public:
  enum Category
  {
    kItemType = 0,
    kStruct = 1,
    kCustomAttribute = 2
  };

  ~OdDgItemType() override;

  OdUInt32 getEntryId() const { return m_entryId; }
  void setEntryId(OdUInt32 id) { m_entryId = id; }
  Category getCategory() const;
  void setCategory(Category category);
  // The class name as stored, in its encoded EC form.
  OdString getName() const { return m_name; }
  // True when the text needed no encoding.
  bool setName(const OdString& name);
  OdDgECClassReference getClassReference() const;
  OdString getDisplayLabel() const;
  void setDisplayLabel(const OdString& label);
  OdString getDescription() const { return m_description; }
  void setDescription(const OdString& description);
  bool getItemIdentifiesHost() const { return m_itemIdentifiesHost; }
  void setItemIdentifiesHost(bool flag);

  unsigned getPropertyCount() const { return m_properties.size(); }
  OdDgItemTypePropertyPtr getProperty(unsigned index) const;
  // By the name as typed (encoded before it is compared, case counts).
  OdDgItemTypePropertyPtr getProperty(const OdString& name) const;
  void setProperty(unsigned index, OdDgItemTypeProperty* property);
  void setProperty(OdDgItemTypeProperty* property);
  void addProperty(OdDgItemTypeProperty* property);
  void deleteProperty(unsigned index);
  void deleteProperty(const OdString& name);

  OdSmartPtr<OdDgItemType> clone() const;

  OdDgItemTypeOwner* getOwner() const { return m_owner; }
  void setOwner(OdDgItemTypeOwner* owner) { m_owner = owner; }
  void addBaseClass(const OdString& name);
  unsigned baseClassCount() const { return m_baseClasses.size(); }
  OdString getBaseClass(unsigned index) const;
  void setDisplayOptions(const OdString& namespaceText, bool hidden, bool hideInstances);
  bool getHidden() const { return m_hidden; }
  bool getHideInstances() const { return m_hideInstances; }
  void setHostNamespace(const OdString& namespaceText) { m_hostNamespace = namespaceText; }
  void setCustomImageSpecification(const OdDgItemTypeXml::CustomImageAttribute& image) { m_customImage = image; }
  void setInstanceLabelNamespace(const OdString& namespaceText) { m_instanceLabelNamespace = namespaceText; }
  const OdDgItemTypeXml::ReferencePropertiesAttribute& classReferenceProperties() const
  {
    return m_classReferenceProperties;
  }

  // Meant for a new item type: base classes and properties read are
  // appended to those it has.
  void readXml(const OdDgProcessedXmlItemList& element);
  void writeXml(OdDgProcessedXmlItemList& element, const OdString& schemaName);
  bool isModified() const;

  OdUInt32 getRuntimeId() const { return m_runtimeId; }
  void setRuntimeId(OdUInt32 id) { m_runtimeId = id; }
  OdDgECSchemaReference getSchemaReference() const { return m_schemaReference; }
  void setSchemaReference(const OdDgECSchemaReference& reference) { m_schemaReference = reference; }

  void renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);
  void renameClassReferences(const OdDgECClassReference& from, const OdDgECClassReference& to);
  // Drops every use of a removed class of the same schema: base classes,
  // class-reference names and the properties typed with it, whose stored
  // values the owner is asked to drop. The properties taken out are
  // detached.
  void removeClassReferences(const OdDgECClassReference& removed);

  unsigned customAttributeCount() const { return m_extraCustomAttributes.size(); }
  OdDgProcessedXmlItem getCustomAttribute(unsigned index) const;
  unsigned extraItemCount() const { return m_extraItems.size(); }
  OdDgProcessedXmlItem getExtraItem(unsigned index) const;

private:
  void assertWriteEnabled();
  // A guarded change: the library opened for write first, then marked.
  template <class T>
  void change(T& field, const T& value)
  {
    assertWriteEnabled();
    field = value;
    m_modified = true;
  }
  bool resident() const { return m_owner && m_owner->isDatabaseResident(); }
  void attach(OdDgItemTypeProperty& property);
  static void detach(OdDgItemTypeProperty& property);
  // Keeps the counters past what a property joining as read carries.
  void follow(const OdDgItemTypeProperty& property);
  int indexOf(const OdString& storedName, int except = -1) const;

  // What the properties ask of their item type.
  void assertLibraryWriteEnabled() override { assertWriteEnabled(); }
  void renamePropertyValues(const OdString& oldName, const OdString& newName) override;
  void convertPropertyValues(const OdString& name, const OdDgItemTypeProperty& property) override;

  OdUInt32 m_entryId = 0;
  bool m_isCustomAttributeClass = false;
  bool m_isDomainClass = true;
  bool m_isStruct = false;
  OdString m_name;
  OdString m_description;
  OdString m_displayLabel;
  bool m_itemIdentifiesHost = false;
  OdDgECSchemaReference m_schemaReference;
  OdDgItemTypeOwner* m_owner = nullptr;
  OdUInt32 m_runtimeId = 0;
  OdDgItemTypeXml::ReferencePropertiesAttribute m_propertyReferenceProperties;
  OdDgItemTypeXml::ReferencePropertiesAttribute m_classReferenceProperties;
  OdDgItemTypeXml::UpgradedTagSetAttribute m_upgradedTagSet;
  OdDgItemTypeXml::CustomImageAttribute m_customImage;
  OdArray<OdDgProcessedXmlItem> m_extraItems;
  OdArray<OdDgProcessedXmlItem> m_extraCustomAttributes;
  OdArray<OdString> m_baseClasses;
  OdString m_instanceLabelNamespace;
  OdString m_hostNamespace;
  OdString m_componentNamespace;
  OdString m_displayOptionsNamespace;
  OdArray<OdDgItemTypePropertyPtr> m_properties;
  OdUInt32 m_nextPropertyId = 1;
  OdUInt32 m_nextPriority = OdDgItemTypeProperty::kInitialPriority;
  bool m_hidden = false;
  bool m_hideInstances = true;
  bool m_modified = true;

protected:
  OdDgItemType();
};

typedef OdSmartPtr<OdDgItemType> OdDgItemTypePtr;
