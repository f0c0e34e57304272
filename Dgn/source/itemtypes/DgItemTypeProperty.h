// A property of an item type: one EC property of the item type's class in
// its library's schema XML, with its type, flags, default value, units and
// custom attributes. Whatever the property does not understand in its
// element is kept and written back after what it writes itself.
#pragma once

#include "ec/DgECReferences.h"
#include "ec/DgItemTypeValues.h"
#include "extensions/DgExtensionBase.h"
#include "itemtypes/DgItemTypeCustomAttributes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "xml/DgECNames.h"

class OdDgItemTypeProperty;

// What a property needs of the item type that holds it: the library opened
// for write before a change, and the database told of a rename or a type
// change so that the values stored on elements follow.
template <class Property>
class OdDgPropertyOwner
{
public:
  virtual ~OdDgPropertyOwner() = default;
  virtual void assertLibraryWriteEnabled() = 0;
  virtual void renamePropertyValues(const OdString& oldName, const OdString& newName) = 0;
  virtual void convertPropertyValues(const OdString& name, const Property& property) = 0;
  // The schema of the item type: a struct property's class is of it even
  // when the property's own class reference has not taken it yet.
  virtual OdDgECSchemaReference ownerSchemaReference() const { return OdDgECSchemaReference(); }
};
typedef OdDgPropertyOwner<OdDgItemTypeProperty> OdDgItemTypePropertyOwner;

// The value types and small records of a property.
struct OdDgItemTypePropertyTypes
{
  // Held as an int: images read the code back sign-extended, and a code
  // outside the named ones must stay a value, not undefined behaviour.
  enum ItemTypeValueType : int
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

  static const OdUInt32 kUnbounded = 0xFFFFFFFFu;
  static const OdUInt32 kInitialPriority = 2147418111u;
};

// The change steps both kinds of property share; the caller has opened its
// owner for write (`open`) and marks itself changed afterwards.
struct OdDgPropertyEdits : OdDgItemTypePropertyTypes
{
  // Not while the property reads itself: reading is no edit.
  template <class Owner>
  static void open(Owner* owner, bool loading)
  {
    if (!loading && owner)
      owner->assertLibraryWriteEnabled();
  }
  // Where a property keeps its type.
  struct TypeFields
  {
    ItemTypeValueType& code;
    OdString& name;
    bool& isStruct;
  };
  // Stores the type; when the code changed the owner converts the stored
  // values (the property tells its new type and array flag), and only a
  // struct class's name makes the property a struct.
  template <class Property>
  static void setType(const Property& property, OdDgPropertyOwner<Property>* owner, const OdString& propertyName,
                      TypeFields fields, ItemTypeValueType code, const OdString& typeName)
  {
    const bool changed = code != fields.code;
    fields.code = code;
    fields.name = typeName;
    if (changed && owner)
      owner->convertPropertyValues(propertyName, property);
    fields.isStruct = code == kCustom;
  }
  // The label follows every rename, so that a host shows the name as typed;
  // the owner renames the stored values of the old name.
  template <class Owner>
  static void rename(Owner* owner, OdString& name, OdString& label, const OdString& text)
  {
    label = odDgEncodeECName(text, true);
    const OdString old = name;
    name = odDgEncodeECName(text);
    if (!old.isEmpty() && old != name && owner)
      owner->renamePropertyValues(old, name);
  }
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
  OdDgItemTypePropertyValue m_defaultValue;
  OdDgItemTypePropertyUnits m_units;
  OdDgECClassReference m_classReference;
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
  OdDgECClassReference getClassReference() const { return m_classReference; }
  void setClassReference(const OdDgECClassReference& reference) { m_classReference = reference; }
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
  OdDgItemTypePropertyValue getDefaultValue() const
  {
    return m_hasDefault ? m_defaultValue : OdDgItemTypePropertyValue();
  }
  void setDefaultValue(const OdDgItemTypePropertyValue& value);

  OdDgItemTypePropertyUnits getUnits() const { return m_units; }
  void setUnits(const OdDgItemTypePropertyUnits& units);

  OdSmartPtr<OdDgItemTypeProperty> clone() const;
  // The in-memory image (copies and undo). Reading keeps the owner and
  // leaves the property as it was when the image does not read whole.
  void writeToFiler(OdDgFiler* filer) const;
  void readFromFiler(OdDgFiler* filer);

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

  // A schema or class renamed. A struct of the own schema is named by its
  // class name; one of another schema by that schema's prefix, a colon and
  // the class name, and follows a rename of either.
  void updateSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);
  void updateClassReference(const OdDgECClassReference& from, const OdDgECClassReference& to);

  static ItemTypeValueType typeCodeFromName(const OdString& name);
  // A code without a primitive name keeps `current` (a struct's class).
  static OdString typeNameFromCode(OdInt32 code, const OdString& current);
  static OdUInt32 parseOccurs(const OdString& text);
  static OdString formatOccurs(OdUInt32 count);
  OdString formatDefaultValue() const;
  OdDgItemTypePropertyValue parseDefaultValue(const OdString& text) const;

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

// The type name by which a struct class of another schema is named: the
// class reference's prefix, a colon, the class name.
OdString odDgQualifiedTypeName(const OdDgECClassReference& cls);
// A type name of another schema's struct (prefix and colon first) after
// that schema's prefix changed from `from` to `to`; false, the name
// untouched, when it does not start with the old prefix.
bool odDgRenameTypeNamePrefix(OdString& typeName, const OdString& from, const OdString& to);
