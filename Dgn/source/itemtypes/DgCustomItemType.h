// A custom item type: one EC class of a custom schema that an XML custom
// schema container holds. It reads and writes the ECClass element of an
// item type but models only the class attributes and its properties; every
// custom attribute of the class is kept as it was read, and the three class
// flags are independent.
#pragma once

#include "itemtypes/DgCustomItemTypeProperty.h"
#include "itemtypes/DgItemType.h"

class OdDgCustomItemType : public OdDgExtensionObject, private OdDgCustomItemTypePropertyOwner
{
  RX_DECLARE_MEMBERS(OdDgCustomItemType);

public:
  ~OdDgCustomItemType() override;

  OdString getName() const { return m_name; }
  void setName(const OdString& name);
  OdDgECClassReference getClassReference() const { return OdDgECClassReference(m_name, m_schemaReference); }
  bool getCustomAttributeClassFlag() const { return m_isCustomAttributeClass; }
  void setCustomAttributeClassFlag(bool flag) { changeFlag(m_isCustomAttributeClass, flag); }
  bool getDomainClassFlag() const { return m_isDomainClass; }
  void setDomainClassFlag(bool flag) { changeFlag(m_isDomainClass, flag); }
  bool getStructFlag() const { return m_isStruct; }
  void setStructFlag(bool flag) { changeFlag(m_isStruct, flag); }
  OdString getDisplayLabel() const;
  void setDisplayLabel(const OdString& label);
  OdString getDescription() const { return m_description; }
  void setDescription(const OdString& description);

  unsigned getCustomAttributeCount() const { return m_customAttributeItems.size(); }
  OdDgProcessedXmlItem getCustomAttribute(unsigned index) const;
  void setCustomAttribute(unsigned index, const OdDgProcessedXmlItem& item);
  void addCustomAttribute(const OdDgProcessedXmlItem& item);
  void removeCustomAttribute(unsigned index);
  unsigned getExtraItemCount() const { return m_extraItems.size(); }
  OdDgProcessedXmlItem getExtraItem(unsigned index) const;
  void setExtraItem(unsigned index, const OdDgProcessedXmlItem& item);
  void addExtraItem(const OdDgProcessedXmlItem& item);
  void removeExtraItem(unsigned index);

  unsigned getPropertyCount() const { return m_properties.size(); }
  OdDgCustomItemTypePropertyPtr getProperty(unsigned index) const;
  OdDgCustomItemTypePropertyPtr getProperty(const OdString& name) const;
  void setProperty(unsigned index, OdDgCustomItemTypeProperty* property);
  void setProperty(OdDgCustomItemTypeProperty* property);
  void addProperty(OdDgCustomItemTypeProperty* property);
  void deleteProperty(unsigned index);
  void deleteProperty(const OdString& name);

  OdSmartPtr<OdDgCustomItemType> clone() const;
  OdDgItemTypeOwner* getOwner() const { return m_owner; }
  void setOwner(OdDgItemTypeOwner* owner) { m_owner = owner; }
  OdDgECSchemaReference getSchemaReference() const { return m_schemaReference; }
  void setSchemaReference(const OdDgECSchemaReference& reference) { m_schemaReference = reference; }
  void renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);
  void renameClassReferences(const OdDgECClassReference& from, const OdDgECClassReference& to);
  // Properties typed with a removed class of the same schema go, detached,
  // and their stored values with them.
  void removeClassReferences(const OdDgECClassReference& removed);
  OdUInt32 getRuntimeId() const { return m_runtimeId; }
  void setRuntimeId(OdUInt32 id) { m_runtimeId = id; }
  bool isModified() const;

  void readXml(const OdDgProcessedXmlItemList& element);
  void writeXml(OdDgProcessedXmlItemList& element, const OdString& schemaName);

private:
  void assertWriteEnabled();
  bool resident() const { return m_owner && m_owner->isDatabaseResident(); }
  void changeFlag(bool& flag, bool value);
  void attach(OdDgCustomItemTypeProperty& property);
  static void detach(OdDgCustomItemTypeProperty& property);
  int indexOf(const OdString& storedName, int except = -1) const;
  void assertLibraryWriteEnabled() override { assertWriteEnabled(); }
  void renamePropertyValues(const OdString& oldName, const OdString& newName) override;
  void convertPropertyValues(const OdString& name, const OdDgCustomItemTypeProperty& property) override;

  bool m_isCustomAttributeClass = false;
  bool m_isDomainClass = true;
  bool m_isStruct = false;
  OdString m_name;
  OdString m_description;
  OdString m_displayLabel;
  OdArray<OdDgProcessedXmlItem> m_extraItems;
  OdArray<OdDgProcessedXmlItem> m_customAttributeItems;
  OdArray<OdDgCustomItemTypePropertyPtr> m_properties;
  bool m_modified = true;
  OdDgECSchemaReference m_schemaReference;
  OdDgItemTypeOwner* m_owner = nullptr;
  bool m_loading = false;
  OdUInt32 m_runtimeId = 0;
};

typedef OdSmartPtr<OdDgCustomItemType> OdDgCustomItemTypePtr;
