// A property of an item type: one EC property of the item type's class in
// its library's schema XML, with its type, flags, default value, units and
// custom attributes. Whatever the property does not understand in its
// element is kept and written back after what it writes itself.
#pragma once

#include "extensions/DgExtensionBase.h"
#include "itemtypes/DgItemTypeCustomAttributes.h"
#include "OdGePoint3d.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgItemTypeProperty;

// What a property needs of the item type that holds it: the library opened
// for write before a change, and the database told of a rename or a type
// change so that the values stored on elements follow.
class OdDgItemTypePropertyOwner
{
public:
  virtual ~OdDgItemTypePropertyOwner() = default;
  virtual void assertLibraryWriteEnabled() = 0;
  virtual void renamePropertyValues(const OdString& oldName, const OdString& newName) = 0;
  virtual void convertPropertyValues(const OdString& name, const OdDgItemTypeProperty& property) = 0;
};

// The value types and small records of a property.
struct OdDgItemTypePropertyTypes
{
  enum ItemTypeValueType
  {
    kCustom = 0,  // a struct class's name
    kString = 1,
    kDouble = 2,
    kInteger = 3,
    kLong = 4,
    kBoolean = 5,
    kDateTime = 6,
    kPoint3d = 7
  };

  // A default value: its kind uses the type codes above. Date-times are
  // held as 100-nanosecond ticks.
  struct DefaultValue
  {
    OdInt32 kind = 0;
    OdString text;
    double real = 0.0;
    OdInt64 integer = 0;  // int, long, boolean and ticks
    OdGePoint3d point;
  };

  // The owning item type's class in its library's schema.
  struct ClassReference
  {
    OdString schemaName;
    OdString prefix;
    OdString version;
    OdString className;
  };

  static const OdUInt32 kUnbounded = 0xFFFFFFFFu;
  static const OdUInt32 kInitialPriority = 2147418111u;
};

// The fields of a property, apart so that a clone copies them at once.
struct OdDgItemTypePropertyFields : OdDgItemTypePropertyTypes
{
  OdUInt32 m_entryId = 0;
  ItemTypeValueType m_typeCode = kCustom;
  OdString m_name;
  OdString m_typeName;
  OdString m_description;
  OdString m_displayLabel;
  bool m_readOnly = false;
  bool m_isArray = false;
  bool m_isStruct = false;
  OdUInt32 m_minOccurs = 0;
  OdUInt32 m_maxOccurs = kUnbounded;
  bool m_hasDefault = false;
  DefaultValue m_defaultValue;
  OdInt32 m_unitsKind = 0;
  OdString m_unitsName;
  ClassReference m_classReference;
  OdDgItemTypePropertyOwner* m_owner = nullptr;
  bool m_loading = false;
  OdUInt32 m_runtimeId = 0;
  OdString m_alwaysExpandNamespace;
  OdString m_localizableNamespace;
  OdString m_componentNamespace;
  OdDgItemTypeXml::ArrayBehaviorAttribute m_arrayBehavior;
  OdDgItemTypeXml::CategoryAttribute m_category;
  OdDgItemTypeXml::StandardValuesAttribute m_standardValues;
  OdDgItemTypeXml::PropertyPriorityAttribute m_propertyPriority{OdString(), kInitialPriority};
  OdDgItemTypeXml::CalculatedSpecAttribute m_defaultSpec;
  OdDgItemTypeXml::UnitSpecAttribute m_unitSpec;
  OdDgItemTypeXml::ExtendTypeAttribute m_extendType;
  OdDgItemTypeXml::UpgradedTagDefAttribute m_upgradedTagDef;
  OdArray<OdDgProcessedXmlItem> m_extraCustomAttributes;
  OdArray<OdDgProcessedXmlItem> m_extraItems;
  bool m_modified = true;
};

class OdDgItemTypeProperty : public OdDgExtensionObject, private OdDgItemTypePropertyFields
{
  RX_DECLARE_MEMBERS(OdDgItemTypeProperty);
  // An item type gives a property that joins it its category, component
  // and priority fragments.
  friend class OdDgItemType;

public:
  using OdDgItemTypePropertyTypes::ItemTypeValueType;
  using OdDgItemTypePropertyTypes::DefaultValue;
  using OdDgItemTypePropertyTypes::ClassReference;
  using OdDgItemTypePropertyTypes::kCustom;
  using OdDgItemTypePropertyTypes::kString;
  using OdDgItemTypePropertyTypes::kDouble;
  using OdDgItemTypePropertyTypes::kInteger;
  using OdDgItemTypePropertyTypes::kLong;
  using OdDgItemTypePropertyTypes::kBoolean;
  using OdDgItemTypePropertyTypes::kDateTime;
  using OdDgItemTypePropertyTypes::kPoint3d;
  using OdDgItemTypePropertyTypes::kUnbounded;
  using OdDgItemTypePropertyTypes::kInitialPriority;

  OdUInt32 getEntryId() const { return m_entryId; }
  void setEntryId(OdUInt32 id) { m_entryId = id; }
  ItemTypeValueType getType() const { return m_typeCode; }
  void setType(const ItemTypeValueType& code);
  OdString getTypeName() const { return m_typeName; }
  void setTypeName(const OdString& name);
  ClassReference getClassReference() const { return m_classReference; }
  void setClassReference(const ClassReference& reference) { m_classReference = reference; }
  // The name as stored, in its encoded EC form.
  OdString getName() const { return m_name; }
  // True when the text needed no encoding.
  bool setName(const OdString& name);
  OdString getDisplayLabel() const;
  void setDisplayLabel(const OdString& label);
  OdString getDescription() const { return m_description; }
  void setDescription(const OdString& description);
  bool getReadOnlyFlag() const { return m_readOnly; }
  void setReadOnlyFlag(bool flag);
  bool getArrayFlag() const { return m_isArray; }
  // Whatever the value, the array behaviour becomes the editor's default.
  void setArrayFlag(bool flag);
  bool getStructFlag() const { return m_isStruct; }
  void setStructFlag(bool flag);
  bool isStruct() const { return m_isStruct; }
  void setIsStruct(bool flag) { setStructFlag(flag); }
  OdUInt32 getMinOccurs() const { return m_minOccurs; }
  void setMinOccurs(OdUInt32 count);
  OdUInt32 getMaxOccurs() const { return m_maxOccurs; }
  void setMaxOccurs(OdUInt32 count);

  bool hasDefaultValue() const { return m_hasDefault; }
  void removeDefaultValue();
  DefaultValue getDefaultValue() const { return m_hasDefault ? m_defaultValue : DefaultValue(); }
  void setDefaultValue(const DefaultValue& value);

  // Units: kind 0 none, 1 a named unit, 2 to 5 the working-unit texts.
  OdInt32 getUnitsKind() const { return m_unitsKind; }
  OdString getUnitsName() const;
  void setUnits(OdInt32 kind, const OdString& unitName);
  void setUnitsName(const OdString& name);

  OdSmartPtr<OdDgItemTypeProperty> clone() const;

  OdDgItemTypePropertyOwner* getOwner() const { return m_owner; }
  void setOwner(OdDgItemTypePropertyOwner* owner) { m_owner = owner; }
  OdUInt32 getRuntimeId() const { return m_runtimeId; }
  void setRuntimeId(OdUInt32 id) { m_runtimeId = id; }
  bool isModified() const { return m_modified; }

  // Fills the property from its ECProperty, ECArrayProperty or
  // ECStructProperty element; the array and struct flags are set first by
  // the item type from the element's name.
  void readXml(const OdDgProcessedXmlItemList& element);
  void writeXml(OdDgProcessedXmlItemList& element, const OdString& schemaName, const OdString& className,
                OdUInt32 itemTypeEntryId);

  // The custom attributes and items kept as read, in document order.
  unsigned customAttributeCount() const { return m_extraCustomAttributes.size(); }
  OdDgProcessedXmlItem getCustomAttribute(unsigned index) const;
  unsigned extraItemCount() const { return m_extraItems.size(); }
  OdDgProcessedXmlItem getExtraItem(unsigned index) const;

  const OdDgItemTypeXml::CategoryAttribute& category() const { return m_category; }
  const OdDgItemTypeXml::StandardValuesAttribute& standardValues() const { return m_standardValues; }
  const OdDgItemTypeXml::PropertyPriorityAttribute& propertyPriority() const { return m_propertyPriority; }
  void setPriority(OdUInt32 priority);

  void updateSchemaReference(const ClassReference& from, const ClassReference& to);
  void updateClassReference(const ClassReference& from, const ClassReference& to);

  static ItemTypeValueType typeCodeFromName(const OdString& name);
  // A code without a primitive name keeps `current` (a struct's class).
  static OdString typeNameFromCode(OdInt32 code, const OdString& current);
  static OdUInt32 parseOccurs(const OdString& text);
  static OdString formatOccurs(OdUInt32 count);
  OdString formatDefaultValue() const;
  DefaultValue parseDefaultValue(const OdString& text) const;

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
  void clearCustomAttributes();
};

typedef OdSmartPtr<OdDgItemTypeProperty> OdDgItemTypePropertyPtr;
