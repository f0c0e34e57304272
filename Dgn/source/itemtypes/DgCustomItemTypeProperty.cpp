#include "itemtypes/DgCustomItemTypeProperty.h"

#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "xml/DgECNames.h"

using namespace OdDgItemTypeXml;

RX_CONS_DEFINE_MEMBERS(OdDgCustomItemTypeProperty, OdRxObject, OdDgCustomItemTypeProperty)

void OdDgCustomItemTypeProperty::assertWriteEnabled()
{
  if (!m_loading && m_owner)
    m_owner->assertLibraryWriteEnabled();
}

void OdDgCustomItemTypeProperty::setType(const ItemTypeValueType& code)
{
  assertWriteEnabled();
  const bool changed = code != m_typeCode;
  m_typeCode = code;
  m_attributes.typeName = OdDgItemTypeProperty::typeNameFromCode(code, m_attributes.typeName);
  if (changed && m_owner)
    m_owner->convertPropertyValues(m_attributes.name, *this);
  m_attributes.isStruct = code == OdDgItemTypeProperty::kCustom;
  m_modified = true;
}

void OdDgCustomItemTypeProperty::setTypeName(const OdString& name)
{
  assertWriteEnabled();
  const ItemTypeValueType code = OdDgItemTypeProperty::typeCodeFromName(name);
  const bool changed = code != m_typeCode;
  m_attributes.typeName = name;
  m_typeCode = code;
  if (changed && m_owner)
    m_owner->convertPropertyValues(m_attributes.name, *this);
  m_attributes.isStruct = code == OdDgItemTypeProperty::kCustom;
  m_modified = true;
}

void OdDgCustomItemTypeProperty::setName(const OdString& name)
{
  assertWriteEnabled();
  m_attributes.displayLabel = odDgEncodeECName(name, true);
  const OdString encoded = odDgEncodeECName(name);
  const OdString old = m_attributes.name;
  m_attributes.name = encoded;
  if (!old.isEmpty() && old != encoded && m_owner)
    m_owner->renamePropertyValues(old, encoded);
  m_modified = true;
}

OdString OdDgCustomItemTypeProperty::getDisplayLabel() const
{
  return odDgDecodeECName(m_attributes.displayLabel);
}

void OdDgCustomItemTypeProperty::setDisplayLabel(const OdString& label)
{
  change(m_attributes.displayLabel, odDgEncodeECName(label, true));
}

void OdDgCustomItemTypeProperty::setDescription(const OdString& description)
{
  change(m_attributes.description, description);
}

void OdDgCustomItemTypeProperty::setReadOnlyFlag(bool flag)
{
  change(m_attributes.readOnly, flag);
}

void OdDgCustomItemTypeProperty::setArrayFlag(bool flag)
{
  change(m_isArray, flag);
}

void OdDgCustomItemTypeProperty::setIsStruct(bool flag)
{
  change(m_attributes.isStruct, flag);
}

OdUInt32 OdDgCustomItemTypeProperty::getPriority() const
{
  return m_propertyPriority.namespaceText.isEmpty() ? 0 : m_propertyPriority.priority;
}

void OdDgCustomItemTypeProperty::setPriority(OdUInt32 priority)
{
  if (m_propertyPriority.namespaceText.isEmpty())
    m_propertyPriority.namespaceText = L"EditorCustomAttributes.01.00";
  m_propertyPriority.priority = priority;
}

OdSmartPtr<OdDgCustomItemTypeProperty> OdDgCustomItemTypeProperty::clone() const
{
  OdSmartPtr<OdDgCustomItemTypeProperty> copy = createObject();
  copy->m_typeCode = m_typeCode;
  copy->m_attributes = m_attributes;
  copy->m_isArray = m_isArray;
  copy->m_extraCustomAttributes = m_extraCustomAttributes;
  copy->m_extraItems = m_extraItems;
  copy->m_classReference = m_classReference;
  return copy;
}

void OdDgCustomItemTypeProperty::updateSchemaReference(const OdDgECSchemaReference& from,
                                                       const OdDgECSchemaReference& to)
{
  if (from.getSchemaName() == m_classReference.getSchemaName())
    m_classReference.setFromSchema(m_classReference.getClassName(), to);
}

void OdDgCustomItemTypeProperty::updateClassReference(const OdDgECClassReference& from,
                                                      const OdDgECClassReference& to)
{
  if (from.getSchemaName() != m_classReference.getSchemaName())
    return;
  if (m_attributes.typeName == from.getClassName())
    m_attributes.typeName = to.getClassName();
  if (m_classReference.getClassName() == from.getClassName())
    m_classReference = to;
}

void OdDgCustomItemTypeProperty::readXml(const OdDgProcessedXmlItemList& element)
{
  m_loading = true;
  m_extraCustomAttributes.clear();
  m_extraItems.clear();
  OdDgProcessedXmlItemList rest(element);
  takePropertyAttributes(rest, m_attributes);
  m_typeCode = OdDgItemTypeProperty::typeCodeFromName(m_attributes.typeName);
  OdDgProcessedXmlItem item;
  if (takeItem(rest, L"ECCustomAttributes", item) && item.isComplex())
  {
    OdDgProcessedXmlItemList attributes = item.childList();
    OdDgProcessedXmlItem priority;
    if (takeItem(attributes, L"PropertyPriority", priority) && priority.isComplex())
      readFragment(priority.childList(), m_propertyPriority);
    for (unsigned i = 0; i < attributes.size(); ++i)
      m_extraCustomAttributes.add(attributes.at(i));
  }
  else if (!item.getName().isEmpty())
    rest.insertAt(item, -1);
  for (unsigned i = 0; i < rest.size(); ++i)
    m_extraItems.add(rest.at(i));
  m_modified = false;
  m_loading = false;
}

void OdDgCustomItemTypeProperty::writeXml(OdDgProcessedXmlItemList& element)
{
  writePropertyAttributes(element, m_attributes, m_isArray);
  if (!m_propertyPriority.namespaceText.isEmpty() || !m_extraCustomAttributes.empty())
  {
    OdDgProcessedXmlItemList attributes = OdDgProcessedXmlItemList::constructNamed(L"ECCustomAttributes");
    if (!m_propertyPriority.namespaceText.isEmpty())
      writeFragment(attributes, m_propertyPriority);
    m_extraCustomAttributes.appendTo(attributes);
    element.insertAt(OdDgProcessedXmlItem::constructComplex(attributes), -1);
  }
  m_extraItems.appendTo(element);
  m_modified = false;
}
