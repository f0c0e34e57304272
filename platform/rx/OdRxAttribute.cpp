/*
 * Creates attribute objects and keeps them in collections with one slot per exact class. Each
 * createObject fills a new object and returns it as a base pointer; add() files an attribute under
 * the class its isA() reports, and get() finds it by that same class. The collection has no lock
 * of its own.
 */
#include "OdRxAttribute.h"

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxValueType.h"

RX_DEFINE_BUILTIN_MEMBERS(OdRxAttribute, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxTypePromotionAttribute, OdRxAttribute, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxRefersToAttribute, OdRxAttribute, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxHierarchyLevelAttribute, OdRxAttribute, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxDisplayAsAttribute, OdRxAttribute, nullptr)

const OdRxAttribute* OdRxAttributeCollection::getAt(int index) const
{
  if (index < 0 || index >= count())
    throw OdError_InvalidIndex();
  return m_attributes[static_cast<std::size_t>(index)].get();
}

const OdRxAttribute* OdRxAttributeCollection::get(const OdRxClass* attributeClass) const
{
  // Compares exact classes, not kinds: asking for OdRxAttribute does not find an
  // OdRxRefersToAttribute.
  for (const OdRxAttributePtr& a : m_attributes)
    if (a->isA() == attributeClass)
      return a.get();
  return nullptr;
}

OdResult OdRxAttributeCollection::add(const OdRxAttribute* attribute)
{
  if (!attribute)
    return eInvalidInput;
  for (OdRxAttributePtr& a : m_attributes)
  {
    if (a->isA() == attribute->isA())
    {
      // Replaced in place, so the count and the indexes used by getAt() stay the same.
      a = attribute;
      return eOk;
    }
  }
  m_attributes.push_back(OdRxAttributePtr(attribute));
  return eOk;
}

OdRxAttributePtr OdRxTypePromotionAttribute::createObject(const OdString& properties)
{
  OdSmartPtr<OdRxTypePromotionAttribute> a = OdRxObjectImpl<OdRxTypePromotionAttribute>::createObject();
  a->m_properties = properties;
  return OdRxAttributePtr(a.get());
}

OdRxAttributePtr OdRxRefersToAttribute::createObject(const OdString& path)
{
  OdSmartPtr<OdRxRefersToAttribute> a = OdRxObjectImpl<OdRxRefersToAttribute>::createObject();
  a->m_path = path;
  return OdRxAttributePtr(a.get());
}

OdRxAttributePtr OdRxHierarchyLevelAttribute::createObject(const OdString& level)
{
  OdSmartPtr<OdRxHierarchyLevelAttribute> a = OdRxObjectImpl<OdRxHierarchyLevelAttribute>::createObject();
  a->m_level = level;
  return OdRxAttributePtr(a.get());
}

OdString OdRxHierarchyLevelAttribute::levelOfValue(const OdRxValue&) const
{
  // The value is ignored here; it matters only to overrides.
  return m_level;
}

OdString OdRxDisplayAsAttribute::displayTextOfValue(const OdRxValue& value, bool) const
{
  // The flag goes unused, since the value's own text needs no member lookup.
  return value.toString();
}
