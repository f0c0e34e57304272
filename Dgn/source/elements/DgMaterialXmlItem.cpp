#include "elements/DgMaterialXmlItem.h"

OdDgMaterialXmlItem OdDgMaterialXmlItem::getChild(OdUInt32 index) const
{
  return index < m_children.size() ? m_children[index] : OdDgMaterialXmlItem();
}

void OdDgMaterialXmlItem::setChild(OdUInt32 index, const OdDgMaterialXmlItem& item)
{
  if (index < m_children.size())
    m_children[index] = item;
}

void OdDgMaterialXmlItem::removeChild(OdUInt32 index)
{
  if (index < m_children.size())
    m_children.erase(m_children.begin() + index);
}

bool OdDgMaterialXmlItem::operator==(const OdDgMaterialXmlItem& other) const
{
  return m_complex == other.m_complex && m_name == other.m_name && m_value == other.m_value &&
         m_children == other.m_children;
}

int OdDgMaterialXmlItemList::find(const OdString& name) const
{
  for (OdUInt32 i = 0; i < m_items.size(); ++i)
    if (m_items[i].getName() == name)
      return static_cast<int>(i);
  return -1;
}

OdDgMaterialXmlItem OdDgMaterialXmlItemList::getXmlItem(OdUInt32 index) const
{
  return index < m_items.size() ? m_items[index] : OdDgMaterialXmlItem();
}

OdDgMaterialXmlItem OdDgMaterialXmlItemList::getXmlItem(const OdString& name) const
{
  const int at = find(name);
  return at < 0 ? OdDgMaterialXmlItem() : m_items[static_cast<OdUInt32>(at)];
}

void OdDgMaterialXmlItemList::setXmlItem(OdUInt32 index, const OdDgMaterialXmlItem& item)
{
  if (index >= m_items.size())
    return;
  // Two kept items of one name would write an element twice.
  const int clash = find(item.getName());
  if (clash >= 0 && static_cast<OdUInt32>(clash) != index)
    return;
  m_items[index] = item;
}

void OdDgMaterialXmlItemList::setXmlItem(const OdString& name, const OdDgMaterialXmlItem& item)
{
  const int at = find(name);
  if (at < 0)
    return;
  OdDgMaterialXmlItem copy = item;
  copy.setName(name);
  m_items[static_cast<OdUInt32>(at)] = copy;
}

void OdDgMaterialXmlItemList::addXmlItem(const OdDgMaterialXmlItem& item)
{
  if (find(item.getName()) < 0)
    m_items.push_back(item);
}

void OdDgMaterialXmlItemList::removeXmlItem(OdUInt32 index)
{
  if (index < m_items.size())
    m_items.removeAt(index);
}

void OdDgMaterialXmlItemList::removeXmlItem(const OdString& name)
{
  const int at = find(name);
  if (at >= 0)
    m_items.removeAt(static_cast<OdUInt32>(at));
}

void OdDgMaterialXmlItemList::appendXmlItems(const OdDgMaterialXmlItemList& other)
{
  // A copy first: appending a list to itself must not read what it adds.
  const OdArray<OdDgMaterialXmlItem> items = other.m_items;
  for (const OdDgMaterialXmlItem& item : items)
    m_items.push_back(item);
}
