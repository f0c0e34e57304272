#include "itemtypes/DgCustomItemType.h"

#include <atomic>

#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "xml/DgECNames.h"

using namespace OdDgItemTypeXml;

RX_CONS_DEFINE_MEMBERS(OdDgCustomItemType, OdRxObject, OdDgCustomItemType)

namespace
{
OdUInt32 nextRuntimeId()
{
  static std::atomic<OdUInt32> counter(0x40000000u);
  return ++counter;
}

void setAt(OdArray<OdDgProcessedXmlItem>& items, unsigned index, const OdDgProcessedXmlItem& item, bool& modified)
{
  if (index >= items.size())
    return;
  items[index] = item;
  modified = true;
}

void removeAt(OdArray<OdDgProcessedXmlItem>& items, unsigned index, bool& modified)
{
  if (index >= items.size())
    return;
  items.removeAt(index);
  modified = true;
}

OdDgProcessedXmlItem itemAt(const OdArray<OdDgProcessedXmlItem>& items, unsigned index)
{
  return index < items.size() ? items[index] : OdDgProcessedXmlItem();
}
} // namespace

OdDgCustomItemType::~OdDgCustomItemType()
{
  for (OdDgCustomItemTypePropertyPtr& p : m_properties)
    if (!p.isNull())
      detach(*p);
}

void OdDgCustomItemType::assertWriteEnabled()
{
  if (!m_loading && resident())
    m_owner->assertLibraryWriteEnabled();
}

void OdDgCustomItemType::changeFlag(bool& flag, bool value)
{
  if (flag == value)
    return;
  assertWriteEnabled();
  flag = value;
  m_modified = true;
}

void OdDgCustomItemType::setName(const OdString& name)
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
}

OdString OdDgCustomItemType::getDisplayLabel() const
{
  return odDgDecodeECName(m_displayLabel);
}

void OdDgCustomItemType::setDisplayLabel(const OdString& label)
{
  assertWriteEnabled();
  m_displayLabel = odDgEncodeECName(label, true);
  m_modified = true;
}

void OdDgCustomItemType::setDescription(const OdString& description)
{
  assertWriteEnabled();
  m_description = description;
  m_modified = true;
}

OdDgProcessedXmlItem OdDgCustomItemType::getCustomAttribute(unsigned index) const
{
  return itemAt(m_customAttributeItems, index);
}

void OdDgCustomItemType::setCustomAttribute(unsigned index, const OdDgProcessedXmlItem& item)
{
  setAt(m_customAttributeItems, index, item, m_modified);
}

void OdDgCustomItemType::addCustomAttribute(const OdDgProcessedXmlItem& item)
{
  m_customAttributeItems.push_back(item);
  m_modified = true;
}

void OdDgCustomItemType::removeCustomAttribute(unsigned index)
{
  removeAt(m_customAttributeItems, index, m_modified);
}

OdDgProcessedXmlItem OdDgCustomItemType::getExtraItem(unsigned index) const
{
  return itemAt(m_extraItems, index);
}

void OdDgCustomItemType::setExtraItem(unsigned index, const OdDgProcessedXmlItem& item)
{
  setAt(m_extraItems, index, item, m_modified);
}

void OdDgCustomItemType::addExtraItem(const OdDgProcessedXmlItem& item)
{
  m_extraItems.push_back(item);
  m_modified = true;
}

void OdDgCustomItemType::removeExtraItem(unsigned index)
{
  removeAt(m_extraItems, index, m_modified);
}

int OdDgCustomItemType::indexOf(const OdString& storedName, int except) const
{
  for (unsigned i = 0; i < m_properties.size(); ++i)
    if (static_cast<int>(i) != except && m_properties[i]->getName() == storedName)
      return static_cast<int>(i);
  return -1;
}

OdDgCustomItemTypePropertyPtr OdDgCustomItemType::getProperty(unsigned index) const
{
  return index < m_properties.size() ? m_properties[index] : OdDgCustomItemTypePropertyPtr();
}

OdDgCustomItemTypePropertyPtr OdDgCustomItemType::getProperty(const OdString& name) const
{
  const int at = indexOf(odDgEncodeECName(name));
  return at < 0 ? OdDgCustomItemTypePropertyPtr() : m_properties[at];
}

void OdDgCustomItemType::attach(OdDgCustomItemTypeProperty& property)
{
  property.setClassReference(getClassReference());
  property.setOwner(this);
  if (property.getRuntimeId() == 0)
    property.setRuntimeId(nextRuntimeId());
}

void OdDgCustomItemType::detach(OdDgCustomItemTypeProperty& property)
{
  property.setClassReference(OdDgECClassReference());
  property.setOwner(nullptr);
}

void OdDgCustomItemType::addProperty(OdDgCustomItemTypeProperty* property)
{
  if (!property || property->getName().isEmpty() || indexOf(property->getName()) >= 0)
    return;
  m_properties.push_back(OdDgCustomItemTypePropertyPtr(property));
  attach(*property);
  m_modified = true;
}

void OdDgCustomItemType::setProperty(unsigned index, OdDgCustomItemTypeProperty* property)
{
  if (!property || index >= m_properties.size() || property->getName().isEmpty() ||
      indexOf(property->getName(), static_cast<int>(index)) >= 0)
    return;
  assertWriteEnabled();
  OdDgCustomItemTypePropertyPtr old = m_properties[index];
  detach(*old);
  m_properties[index] = OdDgCustomItemTypePropertyPtr(property);
  attach(*property);
  m_modified = true;
  if (!resident())
    return;
  // The values of the name that went are dropped, not those of the new one.
  if (!old->getName().isEmpty() && old->getName() != property->getName())
    m_owner->removeItemTypePropertyValues(getClassReference(), old->getName());
  else if (property->getType() != old->getType())
    m_owner->convertItemTypePropertyValues(getClassReference(), property->getName(), property->getType());
}

void OdDgCustomItemType::setProperty(OdDgCustomItemTypeProperty* property)
{
  const int at = !property || property->getName().isEmpty() ? -1 : indexOf(property->getName());
  if (at < 0)
  {
    addProperty(property);
    return;
  }
  assertWriteEnabled();
  OdDgCustomItemTypePropertyPtr old = m_properties[at];
  detach(*old);
  if (old->getType() != property->getType() && resident())
    m_owner->convertItemTypePropertyValues(getClassReference(), property->getName(), property->getType());
  m_properties[at] = OdDgCustomItemTypePropertyPtr(property);
  attach(*property);
  m_modified = true;
}

void OdDgCustomItemType::deleteProperty(unsigned index)
{
  if (index >= m_properties.size())
    return;
  assertWriteEnabled();
  OdDgCustomItemTypePropertyPtr old = m_properties[index];
  detach(*old);
  if (resident())
    m_owner->removeItemTypePropertyValues(getClassReference(), old->getName());
  m_properties.removeAt(index);
  m_modified = true;
}

void OdDgCustomItemType::deleteProperty(const OdString& name)
{
  const int at = indexOf(odDgEncodeECName(name));
  if (at >= 0)
    deleteProperty(static_cast<unsigned>(at));
}

void OdDgCustomItemType::renamePropertyValues(const OdString& oldName, const OdString& newName)
{
  if (resident())
    m_owner->renameItemTypePropertyValues(getClassReference(), oldName, newName);
}

void OdDgCustomItemType::convertPropertyValues(const OdString& name, const OdDgCustomItemTypeProperty& property)
{
  if (resident())
    m_owner->convertItemTypePropertyValues(getClassReference(), name, property.getType());
}

OdSmartPtr<OdDgCustomItemType> OdDgCustomItemType::clone() const
{
  OdSmartPtr<OdDgCustomItemType> copy = createObject();
  OdDgCustomItemType& c = *copy;
  c.m_isCustomAttributeClass = m_isCustomAttributeClass;
  c.m_isDomainClass = m_isDomainClass;
  c.m_isStruct = m_isStruct;
  c.m_name = m_name;
  c.m_description = m_description;
  c.m_displayLabel = m_displayLabel;
  c.m_extraItems = m_extraItems;
  c.m_customAttributeItems = m_customAttributeItems;
  c.m_schemaReference = m_schemaReference;
  for (const OdDgCustomItemTypePropertyPtr& p : m_properties)
    c.m_properties.push_back(p->clone());
  return copy;
}

void OdDgCustomItemType::renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to)
{
  if (m_schemaReference.getSchemaName() == from.getSchemaName())
    m_schemaReference = to;
  for (OdDgCustomItemTypePropertyPtr& p : m_properties)
    p->updateSchemaReference(from, to);
}

void OdDgCustomItemType::renameClassReferences(const OdDgECClassReference& from, const OdDgECClassReference& to)
{
  for (OdDgCustomItemTypePropertyPtr& p : m_properties)
    p->updateClassReference(from, to);
}

void OdDgCustomItemType::removeClassReferences(const OdDgECClassReference& removed)
{
  if (removed.getSchemaName() != m_schemaReference.getSchemaName())
    return;
  OdArray<OdDgCustomItemTypePropertyPtr> kept;
  for (OdDgCustomItemTypePropertyPtr& p : m_properties)
  {
    if (p->getType() != OdDgItemTypeProperty::kCustom || p->getTypeName() != removed.getClassName())
    {
      kept.push_back(p);
      continue;
    }
    detach(*p);
    if (resident())
      m_owner->removeItemTypePropertyValues(getClassReference(), p->getName());
  }
  m_properties = kept;
}

bool OdDgCustomItemType::isModified() const
{
  if (m_modified)
    return true;
  for (const OdDgCustomItemTypePropertyPtr& p : m_properties)
    if (p->isModified())
      return true;
  return false;
}

void OdDgCustomItemType::readXml(const OdDgProcessedXmlItemList& element)
{
  m_loading = true;
  m_customAttributeItems.clear();
  m_extraItems.clear();
  OdDgProcessedXmlItemList rest(element);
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
  if (takeItem(rest, L"ECCustomAttributes", item))
    for (unsigned i = 0; i < item.childList().size(); ++i)
      m_customAttributeItems.push_back(item.childList().at(i));
  for (unsigned i = 0; i < rest.size(); ++i)
  {
    const OdDgProcessedXmlItem& child = rest.at(i);
    const OdString name = child.getName();
    const bool isArray = name == L"ECArrayProperty";
    const bool isStruct = name == L"ECStructProperty";
    if (!child.isComplex() || (!isArray && !isStruct && name != L"ECProperty"))
    {
      m_extraItems.push_back(child);
      continue;
    }
    OdDgCustomItemTypePropertyPtr p = OdDgCustomItemTypeProperty::createObject();
    p->setArrayFlag(isArray);
    p->setIsStruct(isStruct);
    p->setClassReference(getClassReference());
    p->setOwner(this);
    p->readXml(child.childList());
    m_properties.push_back(p);
  }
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
    for (const OdDgProcessedXmlItem& kept : m_customAttributeItems)
      attributes.insertAt(kept, -1);
    element.insertAt(OdDgProcessedXmlItem::constructComplex(attributes), -1);
  }
  for (OdDgCustomItemTypePropertyPtr& p : m_properties)
  {
    OdDgProcessedXmlItemList child;
    p->writeXml(child);
    element.insertAt(OdDgProcessedXmlItem::constructComplex(child), -1);
  }
  for (const OdDgProcessedXmlItem& kept : m_extraItems)
    element.insertAt(kept, -1);
  m_modified = false;
}
