#include "itemtypes/DgCustomItemType.h"

#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

using namespace OdDgItemTypeXml;

RX_CONS_DEFINE_MEMBERS(OdDgCustomItemType, OdRxObject, OdDgCustomItemType)

void OdDgCustomItemType::changeFlag(bool& flag, bool value)
{
  if (flag == value)
    return;
  assertWriteEnabled();
  flag = value;
  m_modified = true;
}

OdSmartPtr<OdDgCustomItemType> OdDgCustomItemType::clone() const
{
  OdSmartPtr<OdDgCustomItemType> copy = createObject();
  OdDgCustomItemType& c = *copy;
  c.m_isCustomAttributeClass = m_isCustomAttributeClass;
  c.m_isDomainClass = m_isDomainClass;
  c.m_isStruct = m_isStruct;
  c.m_extraItems = m_extraItems;
  c.m_customAttributeItems = m_customAttributeItems;
  copyInto(c);
  return copy;
}

void OdDgCustomItemType::renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
{
  renameSchemaInProperties(from, to);
}

void OdDgCustomItemType::renameClassReferences(const OdDgECClassReference& from, const OdDgECClassReference& to)
{
  renameClassInProperties(from, to);
}

void OdDgCustomItemType::removeClassReferences(const OdDgECClassReference& removed)
{
  if (removed.getSchemaName() == m_schemaReference.getSchemaName())
    removePropertiesTypedWith(removed.getClassName());
}

void OdDgCustomItemType::readXml(const OdDgProcessedXmlItemList& element)
{
  m_loading = true;
  m_customAttributeItems.clear();
  m_extraItems.clear();
  OdDgProcessedXmlItemList rest(element);
  takeClassAttributes(rest, m_isCustomAttributeClass, m_isDomainClass, m_isStruct);
  OdDgProcessedXmlItem item;
  if (takeItem(rest, L"ECCustomAttributes", item))
    for (unsigned i = 0; i < item.childList().size(); ++i)
      m_customAttributeItems.add(item.childList().at(i));
  readProperties(rest, m_extraItems.items(), [](OdDgCustomItemTypeProperty&) {});
  m_modified = false;
  m_loading = false;
}

void OdDgCustomItemType::writeXml(OdDgProcessedXmlItemList& element, const OdString& /*schemaName*/)
{
  element.setName(L"ECClass");
  auto attribute = [&](const wchar_t* name, const OdString& text) {
    element.insertAt(OdDgProcessedXmlItem::constructText(name, text), -1);
  };
  auto flag = [](bool value) { return value ? OdString(L"true") : OdString(L"false"); };
  if (!m_description.isEmpty())
    attribute(L"description", m_description);
  attribute(L"isCustomAttributeClass", flag(m_isCustomAttributeClass));
  attribute(L"isDomainClass", flag(m_isDomainClass));
  attribute(L"isStruct", flag(m_isStruct));
  attribute(L"typeName", m_name);
  if (!m_displayLabel.isEmpty())
    attribute(L"displayLabel", m_displayLabel);
  if (!m_customAttributeItems.empty())
  {
    OdDgProcessedXmlItemList attributes = OdDgProcessedXmlItemList::constructNamed(L"ECCustomAttributes");
    m_customAttributeItems.appendTo(attributes);
    element.insertAt(OdDgProcessedXmlItem::constructComplex(attributes), -1);
  }
  for (OdDgCustomItemTypePropertyPtr& p : m_properties)
  {
    OdDgProcessedXmlItemList child;
    p->writeXml(child);
    element.insertAt(OdDgProcessedXmlItem::constructComplex(child), -1);
  }
  m_extraItems.appendTo(element);
  m_modified = false;
}
