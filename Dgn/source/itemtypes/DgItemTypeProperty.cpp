#include "itemtypes/DgItemTypeProperty.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "OdError.h"
#include "ec/DgECForms.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "ec/DgECProperty.h"
#include "ec/DgECValueTexts.h"
#include "storage/DgFiler.h"
#include "xml/DgBinXml.h"
#include "xml/DgECNames.h"

using namespace OdDgItemTypeXml;

namespace
{
const wchar_t* const kAttributes = L"ECCustomAttributes";

// The shortest text that reads back to the same double, so that a default
// value survives a save unchanged.
OdString roundTripText(double value)
{
  const OdString text = odDgECFormatDouble(value);
  // A whole number keeps a decimal point, so that the expression still
  // reads as a real (the files write 0.0).
  bool digitsOnly = true;
  for (int i = 0; i < text.getLength(); ++i)
    digitsOnly = digitsOnly && ((text[i] >= L'0' && text[i] <= L'9') || text[i] == L'-');
  return digitsOnly ? text + L".0" : text;
}

OdString withoutPrefix(const OdString& text, OdChar first)
{
  return !text.isEmpty() && text[0] == first ? text.mid(1) : text;
}

OdString withoutSuffix(const OdString& text, OdChar last)
{
  return !text.isEmpty() && text[text.getLength() - 1] == last ? text.left(text.getLength() - 1) : text;
}
} // namespace

RX_CONS_DEFINE_MEMBERS(OdDgItemTypeProperty, OdRxObject, OdDgItemTypeProperty)

void OdDgItemTypeProperty::assertWriteEnabled()
{
  OdDgPropertyEdits::open(m_owner, m_loading);
}

// Item types take the EC type names and codes, every primitive type but
// binary.
static_assert(int(OdDgItemTypeProperty::kString) == int(kECTypeString) &&
                int(OdDgItemTypeProperty::kDouble) == int(kECTypeDouble) &&
                int(OdDgItemTypeProperty::kInteger) == int(kECTypeInt) &&
                int(OdDgItemTypeProperty::kLong) == int(kECTypeLong) &&
                int(OdDgItemTypeProperty::kBoolean) == int(kECTypeBoolean) &&
                int(OdDgItemTypeProperty::kDateTime) == int(kECTypeDateTime) &&
                int(OdDgItemTypeProperty::kPoint3d) == int(kECTypePoint3d),
              "item type codes are the EC type codes");

OdDgItemTypeProperty::ItemTypeValueType OdDgItemTypeProperty::typeCodeFromName(const OdString& name)
{
  const OdDgECPropertyType type = odDgParseECTypeName(name);
  return type >= kECTypeString && type <= kECTypePoint3d ? static_cast<ItemTypeValueType>(type) : kCustom;
}

OdString OdDgItemTypeProperty::typeNameFromCode(OdInt32 code, const OdString& current)
{
  return code >= kString && code <= kPoint3d ? OdString(odDgECTypeName(static_cast<OdDgECPropertyType>(code)))
                                              : current;
}

void OdDgItemTypeProperty::setType(const ItemTypeValueType& code)
{
  assertWriteEnabled();
  OdDgPropertyEdits::setType(*this, m_owner, m_name, {m_typeCode, m_typeName, m_isStruct}, code,
                             typeNameFromCode(code, m_typeName));
  m_modified = true;
}

void OdDgItemTypeProperty::setTypeName(const OdString& name)
{
  assertWriteEnabled();
  OdDgPropertyEdits::setType(*this, m_owner, m_name, {m_typeCode, m_typeName, m_isStruct}, typeCodeFromName(name),
                             name);
  m_modified = true;
}

bool OdDgItemTypeProperty::setName(const OdString& name)
{
  assertWriteEnabled();
  OdDgPropertyEdits::rename(m_owner, m_name, m_displayLabel, name);
  m_modified = true;
  return m_name == name;
}

OdString OdDgItemTypeProperty::getDisplayLabel() const
{
  return odDgDecodeECName(m_displayLabel);
}

void OdDgItemTypeProperty::setDisplayLabel(const OdString& label)
{
  change(m_displayLabel, odDgEncodeECName(label, true));
}

void OdDgItemTypeProperty::setDescription(const OdString& description)
{
  change(m_description, description);
}

void OdDgItemTypeProperty::setReadOnlyFlag(bool flag)
{
  change(m_readOnly, flag);
}

void OdDgItemTypeProperty::setArrayFlag(bool flag)
{
  assertWriteEnabled();
  m_isArray = flag;
  m_arrayBehavior = ArrayBehaviorAttribute{kEditorNamespace, true, true, true};
  m_modified = true;
}

void OdDgItemTypeProperty::setStructFlag(bool flag)
{
  change(m_isStruct, flag);
}

void OdDgItemTypeProperty::setMinOccurs(OdUInt32 count)
{
  change(m_minOccurs, count);
}

void OdDgItemTypeProperty::setMaxOccurs(OdUInt32 count)
{
  change(m_maxOccurs, count);
}

void OdDgItemTypeProperty::removeDefaultValue()
{
  m_hasDefault = false;
  m_modified = true;
}

void OdDgItemTypeProperty::setDefaultValue(const OdDgItemTypePropertyValue& value)
{
  assertWriteEnabled();
  m_defaultValue = value;
  m_hasDefault = true;
  m_defaultSpec.namespaceText = kStandardNamespace;
  m_defaultSpec.isDefaultValueOnly = true;
  m_defaultSpec.enforceUnits = true;
  m_modified = true;
}

void OdDgItemTypeProperty::setUnits(const OdDgItemTypePropertyUnits& units)
{
  assertWriteEnabled();
  m_units = units;
  m_unitSpec = UnitSpecAttribute{kUnitsNamespace, units.getUnitsName()};
  m_extendType = ExtendTypeAttribute{kEditorNamespace, 8};
  m_modified = true;
}

void OdDgItemTypeProperty::setPriority(OdUInt32 priority)
{
  assertWriteEnabled();
  m_propertyPriority.priority = priority;
  if (m_propertyPriority.namespaceText.isEmpty())
    m_propertyPriority.namespaceText = kEditorNamespace;
  m_modified = true;
}

OdSmartPtr<OdDgItemTypeProperty> OdDgItemTypeProperty::clone() const
{
  OdSmartPtr<OdDgItemTypeProperty> copy = createObject();
  OdDgItemTypeProperty& c = *copy;
  static_cast<OdDgItemTypePropertyFields&>(c) = *this;
  // A copy belongs to no item type until one takes it.
  c.m_owner = nullptr;
  c.m_loading = false;
  c.m_runtimeId = 0;
  c.m_modified = true;
  return copy;
}

void OdDgItemTypeProperty::writeToFiler(OdDgFiler* f) const
{
  auto flag = [f](bool value) { f->writeInt8(value ? 1 : 0); };
  f->writeInt32(static_cast<OdInt32>(m_entryId));
  f->writeInt8(static_cast<OdInt8>(m_typeCode));
  for (const OdString* text : {&m_name, &m_typeName, &m_description, &m_displayLabel})
    writeString(f, *text);
  flag(m_readOnly);
  flag(m_isArray);
  flag(m_isStruct);
  flag(m_modified);
  f->writeInt32(static_cast<OdInt32>(m_minOccurs));
  f->writeInt32(static_cast<OdInt32>(m_maxOccurs));
  flag(m_hasDefault);
  m_defaultValue.writePropertyValueImage(f);
  // The kind and the name it answers with: reading the name back sets the
  // kind it names, so a fixed kind read with a custom name stays itself.
  f->writeInt8(static_cast<OdInt8>(m_units.getUnitsType()));
  writeString(f, m_units.getUnitsName());
  writeString(f, m_classReference.getClassName());
  writeString(f, m_classReference.getSchemaName());
  writeString(f, m_classReference.getVersion());
  writeString(f, m_classReference.getPrefix());
  f->writeInt32(static_cast<OdInt32>(m_runtimeId));
  for (const OdString* text : {&m_alwaysExpandNamespace, &m_localizableNamespace, &m_componentNamespace})
    writeString(f, *text);
  flag(m_arrayBehavior.oneElementAsArray);
  flag(m_arrayBehavior.showEmpty);
  flag(m_arrayBehavior.supportsAddAndRemove);
  writeString(f, m_arrayBehavior.namespaceText);
  writeString(f, m_category.namespaceText);
  writeString(f, m_category.name);
  writeString(f, m_category.displayLabel);
  flag(m_category.expand);
  f->writeInt32(m_category.priority);
  flag(m_standardValues.mustBeFromList);
  writeString(f, m_standardValues.namespaceText);
  f->writeInt32(static_cast<OdInt32>(m_standardValues.entries.size()));
  for (const ValueMapEntry& entry : m_standardValues.entries)
  {
    f->writeInt32(entry.value);
    writeString(f, entry.displayString);
  }
  f->writeInt32(static_cast<OdInt32>(m_propertyPriority.priority));
  writeString(f, m_propertyPriority.namespaceText);
  writeString(f, m_defaultSpec.namespaceText);
  writeString(f, m_defaultSpec.ecExpression);
  flag(m_defaultSpec.enforceUnits);
  flag(m_defaultSpec.isDefaultValueOnly);
  writeString(f, m_unitSpec.namespaceText);
  writeString(f, m_unitSpec.unitName);
  writeString(f, m_extendType.namespaceText);
  f->writeInt32(m_extendType.standard);
  writeString(f, m_upgradedTagDef.namespaceText);
  f->writeInt32(m_upgradedTagDef.id);
  writeItems(f, m_extraCustomAttributes);
  writeItems(f, m_extraItems);
}

void OdDgItemTypeProperty::readFromFiler(OdDgFiler* f)
{
  // Read into a copy, so that an image that ends early changes nothing.
  OdDgItemTypePropertyFields r = *this;
  auto flag = [f]() { return f->readInt8() != 0; };
  r.m_entryId = static_cast<OdUInt32>(f->readInt32());
  r.m_typeCode = static_cast<ItemTypeValueType>(f->readInt8());
  for (OdString* text : {&r.m_name, &r.m_typeName, &r.m_description, &r.m_displayLabel})
    *text = readString(f);
  r.m_readOnly = flag();
  r.m_isArray = flag();
  r.m_isStruct = flag();
  r.m_modified = flag();
  r.m_minOccurs = static_cast<OdUInt32>(f->readInt32());
  r.m_maxOccurs = static_cast<OdUInt32>(f->readInt32());
  r.m_hasDefault = flag();
  if (!r.m_defaultValue.readPropertyValueImage(f))
    throw OdError(eInvalidInput);
  // Nothing of the units held before stays; an empty name keeps the kind
  // read (none, or one this class does not name).
  r.m_units = OdDgItemTypePropertyUnits();
  r.m_units.setUnitsType(f->readInt8());
  const OdString unitName = readString(f);
  if (!unitName.isEmpty())
    r.m_units.setUnitsName(unitName);
  const OdString className = readString(f);
  const OdString schemaName = readString(f);
  const OdString version = readString(f);
  const OdString prefix = readString(f);
  r.m_classReference.set(className, schemaName, version, prefix);
  r.m_runtimeId = static_cast<OdUInt32>(f->readInt32());
  for (OdString* text : {&r.m_alwaysExpandNamespace, &r.m_localizableNamespace, &r.m_componentNamespace})
    *text = readString(f);
  r.m_arrayBehavior.oneElementAsArray = flag();
  r.m_arrayBehavior.showEmpty = flag();
  r.m_arrayBehavior.supportsAddAndRemove = flag();
  r.m_arrayBehavior.namespaceText = readString(f);
  r.m_category.namespaceText = readString(f);
  r.m_category.name = readString(f);
  r.m_category.displayLabel = readString(f);
  r.m_category.expand = flag();
  r.m_category.priority = f->readInt32();
  r.m_standardValues.mustBeFromList = flag();
  r.m_standardValues.namespaceText = readString(f);
  r.m_standardValues.entries.clear();
  const OdUInt32 entries = static_cast<OdUInt32>(f->readInt32());
  // An entry takes six bytes at least.
  if (entries > (f->length() - std::min(f->length(), f->tell())) / 6)
    throw OdError(eInvalidInput);
  for (OdUInt32 i = 0; i < entries; ++i)
  {
    ValueMapEntry entry;
    entry.value = f->readInt32();
    entry.displayString = readString(f);
    r.m_standardValues.entries.push_back(entry);
  }
  r.m_propertyPriority.priority = static_cast<OdUInt32>(f->readInt32());
  r.m_propertyPriority.namespaceText = readString(f);
  r.m_defaultSpec.namespaceText = readString(f);
  r.m_defaultSpec.ecExpression = readString(f);
  r.m_defaultSpec.enforceUnits = flag();
  r.m_defaultSpec.isDefaultValueOnly = flag();
  r.m_unitSpec.namespaceText = readString(f);
  r.m_unitSpec.unitName = readString(f);
  r.m_extendType.namespaceText = readString(f);
  r.m_extendType.standard = f->readInt32();
  r.m_upgradedTagDef.namespaceText = readString(f);
  r.m_upgradedTagDef.id = f->readInt32();
  readItems(f, r.m_extraCustomAttributes);
  readItems(f, r.m_extraItems);
  r.m_owner = m_owner;
  r.m_loading = false;
  static_cast<OdDgItemTypePropertyFields&>(*this) = r;
}

OdDgProcessedXmlItem OdDgItemTypeProperty::getCustomAttribute(unsigned index) const
{
  return index < m_extraCustomAttributes.size() ? m_extraCustomAttributes[index] : OdDgProcessedXmlItem();
}

OdDgProcessedXmlItem OdDgItemTypeProperty::getExtraItem(unsigned index) const
{
  return index < m_extraItems.size() ? m_extraItems[index] : OdDgProcessedXmlItem();
}

OdString odDgQualifiedTypeName(const OdDgECClassReference& cls)
{
  return cls.getPrefix() + OdString(L":") + cls.getClassName();
}

bool odDgRenameTypeNamePrefix(OdString& typeName, const OdString& from, const OdString& to)
{
  const OdString head = from + OdString(L":");
  if (from.isEmpty() || from == to || typeName.getLength() <= head.getLength() ||
      typeName.left(head.getLength()) != head)
    return false;
  typeName = to + OdString(L":") + typeName.mid(head.getLength());
  return true;
}

void OdDgItemTypeProperty::updateSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
{
  if (from.getSchemaName() == m_classReference.getSchemaName())
    m_classReference.setFromSchema(m_classReference.getClassName(), to);
  else if (m_typeCode == kCustom)
    odDgRenameTypeNamePrefix(m_typeName, from.getPrefix(), to.getPrefix());
}

void OdDgItemTypeProperty::updateClassReference(const OdDgECClassReference& from, const OdDgECClassReference& to)
{
  if (from.getSchemaName() != m_classReference.getSchemaName())
  {
    // A struct of the other schema, named with its prefix.
    if (m_typeCode == kCustom && !from.getPrefix().isEmpty() && m_typeName == odDgQualifiedTypeName(from))
      m_typeName = odDgQualifiedTypeName(to);
    return;
  }
  if (m_typeName == from.getClassName())
    m_typeName = to.getClassName();
  if (m_classReference.getClassName() == from.getClassName())
    m_classReference = to;
}

OdUInt32 OdDgItemTypeProperty::parseOccurs(const OdString& text)
{
  if (text == L"unbounded")
    return kUnbounded;
  return static_cast<OdUInt32>(std::wcstoll(text.c_str(), nullptr, 10));
}

OdString OdDgItemTypeProperty::formatOccurs(OdUInt32 count)
{
  if (count == kUnbounded)
    return L"unbounded";
  OdString text;
  text.format(L"%d", static_cast<OdInt32>(count));
  return text;
}

OdString OdDgItemTypeProperty::formatDefaultValue() const
{
  const OdDgItemTypePropertyValue& v = m_defaultValue;
  OdString text;
  switch (v.getType())
  {
  case OdDgItemTypePropertyValue::kString:
  {
    // An expression's string literal doubles its quotes, so that a quote
    // inside the text does not end it.
    OdString inner = v.getStringValue();
    inner.replace(L"\"", L"\"\"");
    return OdString(L"\"") + inner + L"\"";
  }
  case OdDgItemTypePropertyValue::kDouble:
    return roundTripText(v.getDoubleValue());
  case OdDgItemTypePropertyValue::kInteger:
    text.format(L"%d", v.getIntegerValue());
    return text;
  case OdDgItemTypePropertyValue::kInt64:
    text.format(L"%lld", static_cast<long long>(v.getInt64Value()));
    return text;
  case OdDgItemTypePropertyValue::kBoolean:
    return v.getBooleanValue() ? OdString(L"True") : OdString(L"False");
  case OdDgItemTypePropertyValue::kDateTime:
    text.format(L"@%lld", static_cast<long long>(odDgTimeStampToBinXmlTicks(v.getDateTimeValue())));
    return text;
  case OdDgItemTypePropertyValue::kPoint3d:
  {
    const OdGePoint3d p = v.getPoint3dValue();
    return OdString(L"{") + roundTripText(p.x) + L"," + roundTripText(p.y) + L"," + roundTripText(p.z) + L"}";
  }
  default:
    return text;
  }
}

OdDgItemTypePropertyValue OdDgItemTypeProperty::parseDefaultValue(const OdString& text) const
{
  OdDgItemTypePropertyValue v;
  switch (m_typeCode)
  {
  case kString:
  {
    OdString inner = withoutSuffix(withoutPrefix(text, L'"'), L'"');
    inner.replace(L"\"\"", L"\"");
    v.setStringValue(inner);
    break;
  }
  case kDouble:
    v.setDoubleValue(std::wcstod(text.c_str(), nullptr));
    break;
  case kInteger:
    v.setIntegerValue(static_cast<OdInt32>(static_cast<OdUInt32>(std::wcstoll(text.c_str(), nullptr, 10))));
    break;
  case kLong:
    v.setInt64Value(std::wcstoll(text.c_str(), nullptr, 10));
    break;
  case kBoolean:
  {
    OdString upper = text;
    v.setBooleanValue(upper.makeUpper() == L"TRUE");
    break;
  }
  case kDateTime:
    v.setDateTimeValue(odDgBinXmlTicksToTimeStamp(
      static_cast<OdUInt64>(std::wcstoll(withoutPrefix(text, L'@').c_str(), nullptr, 10))));
    break;
  case kPoint3d:
    v.setPoint3dValue(odDgECParsePoint(withoutSuffix(withoutPrefix(text, L'{'), L'}')));
    break;
  default:
    break;
  }
  return v;
}

void OdDgItemTypeProperty::clearCustomAttributes()
{
  m_localizableNamespace.empty();
  m_componentNamespace.empty();
  m_arrayBehavior.namespaceText.empty();
  m_category = CategoryAttribute();
  m_propertyPriority.namespaceText.empty();
  m_defaultSpec.namespaceText.empty();
  m_defaultSpec.ecExpression.empty();
  m_unitSpec = UnitSpecAttribute();
  m_extendType.namespaceText.empty();
  m_standardValues = StandardValuesAttribute();
  m_hasDefault = false;
  m_units.setUnitsType(OdDgItemTypePropertyUnits::kNone);
  m_extraCustomAttributes.clear();
  m_extraItems.clear();
}

void OdDgItemTypeProperty::readXml(const OdDgProcessedXmlItemList& element)
{
  m_loading = true;
  clearCustomAttributes();
  OdDgProcessedXmlItemList rest(element);
  PropertyAttributes a;
  a.isStruct = m_isStruct;
  takePropertyAttributes(rest, a);
  m_name = a.name;
  m_typeName = a.typeName;
  m_typeCode = typeCodeFromName(m_typeName);
  m_description = a.description;
  m_displayLabel = a.displayLabel;
  m_readOnly = a.readOnly;
  m_isStruct = a.isStruct;
  OdDgProcessedXmlItem item;
  auto take = [&](const wchar_t* name, const wchar_t* defaultText) {
    return OdDgProcessedXmlItemList::addTextItem(item, rest, name, defaultText, true).getText();
  };
  m_minOccurs = parseOccurs(take(L"minOccurs", L"0"));
  m_maxOccurs = parseOccurs(take(L"maxOccurs", L"4294967295"));

  OdDgProcessedXmlItemList attributes;
  if (OdDgECForms::takeElement(rest, kAttributes, attributes))
  {
    OdDgProcessedXmlItem fragment;
    auto next = [&](const wchar_t* name) { return takeItem(attributes, name, fragment) && fragment.isComplex(); };
    if (next(L"Localizable"))
      m_localizableNamespace = readMarker(fragment.childList());
    if (next(L"StandardValues"))
      readFragment(fragment.childList(), m_standardValues);
    if (next(L"ItemTypeLibraryComponentAttributes"))
    {
      m_componentNamespace = readMarker(fragment.childList());
      m_entryId = componentPropertyEntryId(numberOf(fragment.childList(), L"ID", L"0"));
    }
    if (next(L"ArrayBehaviorAttributes"))
      readFragment(fragment.childList(), m_arrayBehavior);
    if (next(L"Category"))
      readFragment(fragment.childList(), m_category);
    if (next(L"PropertyPriority"))
      readFragment(fragment.childList(), m_propertyPriority);
    // Only a default-only expression carries a default value; a calculated
    // property's expression (with its symbol sets and failure rules) stays
    // as it was read.
    OdDgProcessedXmlItem calculated;
    if (attributes.getItem(L"CalculatedECPropertySpecification", calculated) && calculated.isComplex() &&
        flagOf(calculated.childList(), L"IsDefaultValueOnly", L"True") && next(L"CalculatedECPropertySpecification"))
    {
      readFragment(fragment.childList(), m_defaultSpec);
      m_defaultValue = parseDefaultValue(m_defaultSpec.ecExpression);
      m_hasDefault = true;
    }
    if (next(L"UnitSpecification"))
    {
      readFragment(fragment.childList(), m_unitSpec);
      m_units.setUnitsName(m_unitSpec.unitName);
    }
    for (const wchar_t* name : {L"ExtendType", L"MemberExtendedType"})
      if (next(name))
      {
        readFragment(fragment.childList(), m_extendType);
        m_units.setUnitsType(unitsKindFromStandard(m_extendType.standard));
      }
    if (next(L"UpgradedTagDefAttributes"))
      readFragment(fragment.childList(), m_upgradedTagDef);
    if (next(L"AlwaysExpand"))
      m_alwaysExpandNamespace = readMarker(fragment.childList());
    for (unsigned i = 0; i < attributes.size(); ++i)
      m_extraCustomAttributes.push_back(attributes.at(i));
  }
  for (unsigned i = 0; i < rest.size(); ++i)
    m_extraItems.push_back(rest.at(i));
  m_modified = false;
  m_loading = false;
}

void OdDgItemTypeProperty::writeXml(OdDgProcessedXmlItemList& element, const OdString& schemaName,
                                    const OdString& className, OdUInt32 itemTypeEntryId)
{
  writePropertyAttributes(element, {m_name, m_typeName, m_description, m_displayLabel, m_readOnly, m_isStruct},
                          m_isArray);
  auto set = [&](const wchar_t* name, const OdString& text) {
    element.setItem(OdDgProcessedXmlItem::constructText(name, text));
  };
  // The bounds of an array of structs live on its struct class.
  if (m_isArray && !m_isStruct)
  {
    set(L"minOccurs", formatOccurs(m_minOccurs));
    set(L"maxOccurs", formatOccurs(m_maxOccurs));
  }

  OdDgProcessedXmlItemList attributes = OdDgProcessedXmlItemList::constructNamed(kAttributes);
  if (!m_localizableNamespace.isEmpty())
    writeMarker(attributes, L"Localizable", m_localizableNamespace);
  if (!m_standardValues.namespaceText.isEmpty())
    writeFragment(attributes, m_standardValues);
  if (!m_componentNamespace.isEmpty())
  {
    OdString id;
    id.format(L"%u", componentPropertyId(m_entryId, itemTypeEntryId));
    writeComponent(attributes, m_componentNamespace, id);
  }
  if (m_isArray && !m_arrayBehavior.namespaceText.isEmpty())
    writeFragment(attributes, m_arrayBehavior);
  if (!m_category.namespaceText.isEmpty())
    writeFragment(attributes, m_category, schemaName + L":" + className);
  if (!m_propertyPriority.namespaceText.isEmpty())
    writeFragment(attributes, m_propertyPriority);
  if (m_hasDefault)
  {
    CalculatedSpecAttribute expression = m_defaultSpec;
    if (expression.namespaceText.isEmpty())
      expression.namespaceText = kStandardNamespace;
    writeFragment(attributes, expression, formatDefaultValue());
  }
  writeUnits(attributes, m_units.getUnitsType(), m_units.getUnitsName(), m_typeCode == kPoint3d, m_unitSpec.namespaceText,
             m_extendType.namespaceText);
  if (!m_upgradedTagDef.namespaceText.isEmpty())
    writeFragment(attributes, m_upgradedTagDef);
  if (!m_isArray && !m_alwaysExpandNamespace.isEmpty())
    writeMarker(attributes, L"AlwaysExpand", m_alwaysExpandNamespace);
  for (const OdDgProcessedXmlItem& kept : m_extraCustomAttributes)
    attributes.insertAt(kept, -1);
  if (attributes.size())
    element.insertAt(OdDgProcessedXmlItem::constructComplex(attributes), -1);
  for (const OdDgProcessedXmlItem& kept : m_extraItems)
    element.insertAt(kept, -1);
  m_modified = false;
}
