// A property of a custom item type (a class of a custom schema that an XML
// custom schema container holds): the name, type, label and flags of an
// item type property, of its custom attributes only the priority; every
// other custom attribute and item of its element is kept, and open to the
// caller.
#pragma once

#include "itemtypes/DgItemTypeProperty.h"

class OdDgCustomItemTypeProperty;
typedef OdDgPropertyOwner<OdDgCustomItemTypeProperty> OdDgCustomItemTypePropertyOwner;

class OdDgCustomItemTypeProperty : public OdDgExtensionObject
{
  RX_DECLARE_MEMBERS(OdDgCustomItemTypeProperty);

public:
  typedef OdDgItemTypeProperty::ItemTypeValueType ItemTypeValueType;

  ItemTypeValueType getType() const { return m_typeCode; }
  void setType(const ItemTypeValueType& code);
  OdString getTypeName() const { return m_attributes.typeName; }
  void setTypeName(const OdString& name);
  OdString getName() const { return m_attributes.name; }
  void setName(const OdString& name);
  OdDgECClassReference getClassReference() const { return m_classReference; }
  void setClassReference(const OdDgECClassReference& reference) { m_classReference = reference; }
  OdString getDisplayLabel() const;
  void setDisplayLabel(const OdString& label);
  OdString getDescription() const { return m_attributes.description; }
  void setDescription(const OdString& description);
  bool getReadOnlyFlag() const { return m_attributes.readOnly; }
  void setReadOnlyFlag(bool flag);
  bool getArrayFlag() const { return m_isArray; }
  void setArrayFlag(bool flag);
  bool isStruct() const { return m_attributes.isStruct; }
  void setIsStruct(bool flag);

  // The kept custom attributes and items; a change marks the property.
  DG_KEPT_ITEM_ACCESSORS(CustomAttribute, m_extraCustomAttributes)
  DG_KEPT_ITEM_ACCESSORS(ExtraItem, m_extraItems)

  // 0 without a PropertyPriority fragment.
  OdUInt32 getPriority() const;
  void setPriority(OdUInt32 priority);

  OdSmartPtr<OdDgCustomItemTypeProperty> clone() const;
  // The in-memory image; the priority is not part of it and stays. An
  // image that does not read whole changes nothing.
  void writeToFiler(OdDgFiler* filer) const;
  void readFromFiler(OdDgFiler* filer);
  OdDgCustomItemTypePropertyOwner* getOwner() const { return m_owner; }
  void setOwner(OdDgCustomItemTypePropertyOwner* owner) { m_owner = owner; }
  OdUInt32 getRuntimeId() const { return m_runtimeId; }
  void setRuntimeId(OdUInt32 id) { m_runtimeId = id; }
  bool isModified() const { return m_modified; }

  void readXml(const OdDgProcessedXmlItemList& element);
  void writeXml(OdDgProcessedXmlItemList& element);

  void updateSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);
  void updateClassReference(const OdDgECClassReference& from, const OdDgECClassReference& to);

private:
  void assertWriteEnabled();
  OdDgPropertyEdits::TypeFields typeFields() { return {m_typeCode, m_attributes.typeName, m_attributes.isStruct}; }
  template <class T>
  void change(T& field, const T& value)
  {
    assertWriteEnabled();
    field = value;
    m_modified = true;
  }

  ItemTypeValueType m_typeCode = OdDgItemTypeProperty::kCustom;
  OdDgItemTypeXml::PropertyAttributes m_attributes;
  bool m_isArray = false;
  OdDgItemTypeXml::KeptItems m_extraCustomAttributes;
  OdDgItemTypeXml::KeptItems m_extraItems;
  OdDgItemTypeXml::PropertyPriorityAttribute m_propertyPriority;
  bool m_modified = true;
  OdDgECClassReference m_classReference;
  OdDgCustomItemTypePropertyOwner* m_owner = nullptr;
  bool m_loading = false;
  OdUInt32 m_runtimeId = 0;
};

typedef OdSmartPtr<OdDgCustomItemTypeProperty> OdDgCustomItemTypePropertyPtr;
