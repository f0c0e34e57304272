#include "ec/DgECForms.h"

#include <algorithm>

#include "OdError.h"
#include "storage/DgFiler.h"

namespace
{
OdDgECInstanceFilerForm g_instanceForm;
}

void odDgSetECInstanceFilerForm(const OdDgECInstanceFilerForm& form)
{
  g_instanceForm = form;
}

int OdDgECClassNameList::indexOf(const OdDgECClassName& c) const
{
  for (size_t i = 0; i < m_list.size(); ++i)
    if (OdDgECForms::sameClass(m_list[i], c))
      return static_cast<int>(i);
  return -1;
}

bool OdDgECClassNameList::add(const OdDgECClassName& c)
{
  if (c.className.isEmpty() || indexOf(c) >= 0)
    return false;
  m_list.push_back(c);
  return true;
}

bool OdDgECClassNameList::setAt(OdUInt32 index, const OdDgECClassName& c)
{
  const int at = indexOf(c);
  if (index >= m_list.size() || c.className.isEmpty() || (at >= 0 && static_cast<OdUInt32>(at) != index))
    return false;
  m_list[index] = c;
  return true;
}

bool OdDgECClassNameList::removeAt(OdUInt32 index)
{
  if (index >= m_list.size())
    return false;
  m_list.erase(m_list.begin() + index);
  return true;
}

bool OdDgECClassNameList::renameSchema(const OdString& oldSchemaName, const OdDgECSchemaName& newSchema)
{
  bool any = false;
  for (OdDgECClassName& c : m_list)
    if (c.schema.name == oldSchemaName)
    {
      c.schema = newSchema;
      any = true;
    }
  return any;
}

bool OdDgECClassNameList::renameClass(const OdDgECClassName& oldClass, const OdDgECClassName& newClass)
{
  bool any = false;
  for (OdDgECClassName& c : m_list)
    if (OdDgECForms::sameClass(c, oldClass))
    {
      c = newClass;
      any = true;
    }
  return any;
}

bool OdDgECClassNameList::removeClass(const OdDgECClassName& target)
{
  const size_t before = m_list.size();
  m_list.erase(std::remove_if(m_list.begin(), m_list.end(),
                              [&](const OdDgECClassName& c) { return OdDgECForms::sameClass(c, target); }),
               m_list.end());
  return m_list.size() != before;
}

bool OdDgECClassNameList::removeSchema(const OdString& schemaName)
{
  const size_t before = m_list.size();
  m_list.erase(std::remove_if(m_list.begin(), m_list.end(),
                              [&](const OdDgECClassName& c) { return c.schema.name == schemaName; }),
               m_list.end());
  return m_list.size() != before;
}

void OdDgECClassNameList::write(OdDgFiler& filer) const
{
  filer.writeInt32(static_cast<OdInt32>(m_list.size()));
  for (const OdDgECClassName& c : m_list)
    OdDgECForms::writeClassName(filer, c);
}

void OdDgECClassNameList::read(OdDgFiler& filer)
{
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  // A class name is four terminated strings: eight bytes at least.
  OdDgECForms::requireEntries(filer, count, 8);
  m_list.clear();
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdDgECClassName c = OdDgECForms::readClassName(filer);
    if (indexOf(c) < 0)
      m_list.push_back(c);
  }
}

OdDgECClassInstancePtr OdDgECCustomAttributeHolder::getCustomAttribute(const OdDgECClassName& cls) const
{
  return m_customAttributes.get(OdDgECItemKey(cls.className, cls.schema.name));
}

bool OdDgECCustomAttributeHolder::addCustomAttribute(const OdDgECClassInstancePtr& instance)
{
  announceChange();
  return m_customAttributes.add(instance);
}

bool OdDgECCustomAttributeHolder::setCustomAttribute(const OdDgECClassInstancePtr& instance)
{
  announceChange();
  return m_customAttributes.set(instance);
}

bool OdDgECCustomAttributeHolder::setCustomAttributeAt(OdUInt32 index, const OdDgECClassInstancePtr& instance)
{
  announceChange();
  return m_customAttributes.setAt(index, instance);
}

bool OdDgECCustomAttributeHolder::removeCustomAttribute(const OdDgECClassName& cls)
{
  announceChange();
  return m_customAttributes.remove(OdDgECItemKey(cls.className, cls.schema.name));
}

bool OdDgECCustomAttributeHolder::removeCustomAttributeAt(OdUInt32 index)
{
  announceChange();
  return m_customAttributes.removeAt(index);
}

bool OdDgECCustomAttributeHolder::anyCustomAttributeChanged() const
{
  for (const OdDgECClassInstancePtr& ca : m_customAttributes.items())
    if (ca && ca->isChanged())
      return true;
  return false;
}

void OdDgECCustomAttributeHolder::clearCustomAttributeMarks()
{
  for (const OdDgECClassInstancePtr& ca : m_customAttributes.items())
    if (ca)
      ca->setChanged(false);
}

bool OdDgECCustomAttributeHolder::removeCustomAttributesOf(const OdDgECClassName& cls)
{
  return m_customAttributes.remove(OdDgECItemKey(cls.className, cls.schema.name));
}

bool OdDgECCustomAttributeHolder::removeCustomAttributesOfSchema(const OdString& schemaName)
{
  bool any = false;
  for (unsigned i = m_customAttributes.size(); i-- > 0;)
  {
    OdDgECClassInstancePtr ca = m_customAttributes.getAt(i);
    if (ca && ca->getSchemaName() == schemaName)
      any = m_customAttributes.removeAt(i) || any;
  }
  return any;
}

void OdDgECCustomAttributeHolder::addCustomAttributesOf(const OdDgECCustomAttributeHolder& source)
{
  for (const OdDgECClassInstancePtr& ca : source.m_customAttributes.items())
    if (ca)
      addCustomAttribute(ca);
}

void OdDgECCustomAttributeHolder::takeKeptCustomAttributes(OdDgProcessedXmlItemList& items)
{
  m_keptCustomAttributes = OdDgProcessedXmlItemList();
  m_hasKeptCustomAttributes = OdDgECForms::takeCustomAttributes(items, m_keptCustomAttributes);
}

void OdDgECCustomAttributeHolder::writeKeptCustomAttributes(OdDgProcessedXmlItemList& element) const
{
  if (m_hasKeptCustomAttributes)
    element.insertAt(OdDgProcessedXmlItem::constructComplex(m_keptCustomAttributes), -1);
}

void OdDgECCustomAttributeHolder::writeKeptItems(OdDgProcessedXmlItemList& element) const
{
  OdDgECForms::appendKept(element, m_keptItems);
}

void OdDgECCustomAttributeHolder::copyKept(const OdDgECCustomAttributeHolder& source)
{
  m_keptItems = source.m_keptItems;
  m_keptCustomAttributes = source.m_keptCustomAttributes;
  m_hasKeptCustomAttributes = source.m_hasKeptCustomAttributes;
}

namespace OdDgECForms
{
void writeText(OdDgFiler& filer, const OdString& text)
{
  filer.writeWideString(text);
  filer.writeInt16(0);
}

OdString readText(OdDgFiler& filer)
{
  return filer.readWideString(-1);
}

void writeSchemaName(OdDgFiler& filer, const OdDgECSchemaName& s)
{
  writeText(filer, s.name);
  writeText(filer, s.version);
  writeText(filer, s.prefix);
}

OdDgECSchemaName readSchemaName(OdDgFiler& filer)
{
  OdDgECSchemaName s;
  s.name = readText(filer);
  s.version = readText(filer);
  s.prefix = readText(filer);
  return s;
}

void writeClassName(OdDgFiler& filer, const OdDgECClassName& c)
{
  writeText(filer, c.className);
  writeSchemaName(filer, c.schema);
}

OdDgECClassName readClassName(OdDgFiler& filer)
{
  OdDgECClassName c;
  c.className = readText(filer);
  c.schema = readSchemaName(filer);
  return c;
}

void requireEntries(OdDgFiler& filer, OdUInt64 count, OdUInt64 entryBytes)
{
  const OdUInt64 left = filer.length() > filer.tell() ? filer.length() - filer.tell() : 0;
  if (count > left / entryBytes)
    throw OdError(eInvalidInput);
}

void writeCustomAttributes(OdDgFiler& filer, const OdDgECCustomAttributeList& list)
{
  const std::vector<OdDgECClassInstancePtr>& items = list.items();
  if (!items.empty() && !g_instanceForm.write)
    throw OdError(eNotInitializedYet);
  filer.writeInt32(static_cast<OdInt32>(items.size()));
  for (const OdDgECClassInstancePtr& ca : items)
  {
    filer.writeInt16(ca ? 7 : 0);
    if (ca)
      g_instanceForm.write(ca, filer);
  }
}

void readCustomAttributes(OdDgFiler& filer, OdDgDatabase* database, OdDgECCustomAttributeList& list)
{
  list.clear();
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  requireEntries(filer, count, 2);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    if (filer.readInt16() != 7)
      continue;
    if (!g_instanceForm.read)
      throw OdError(eNotInitializedYet);
    list.appendRead(g_instanceForm.read(filer, database));
  }
}

OdString takeText(OdDgProcessedXmlItemList& items, const OdChar* name, const OdChar* fallback)
{
  OdDgProcessedXmlItem item;
  OdDgProcessedXmlItemList::addTextItem(item, items, name, fallback, true);
  return item.getText();
}

bool readFlag(const OdString& text)
{
  return OdDgProcessedXmlItem::constructText(L"", text).matchText(L"true", L"false", false);
}

bool takeCustomAttributes(OdDgProcessedXmlItemList& items, OdDgProcessedXmlItemList& out)
{
  for (unsigned i = 0; i < items.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = items.at(i);
    if (item.isComplex() && item.getName() == L"ECCustomAttributes")
    {
      out = item.childList();
      items.removeAt(i);
      return true;
    }
  }
  return false;
}

void appendAttribute(OdDgProcessedXmlItemList& element, const OdChar* name, const OdString& text)
{
  element.setItem(OdDgProcessedXmlItem::constructText(name, text));
}

void appendKept(OdDgProcessedXmlItemList& element, const OdDgProcessedXmlItemList& kept)
{
  for (unsigned i = 0; i < kept.size(); ++i)
    element.insertAt(kept.at(i), -1);
}

bool sameClass(const OdDgECClassName& a, const OdDgECClassName& b)
{
  return a.schema.name == b.schema.name && a.className == b.className;
}

OdString classNameInDocument(const OdDgECClassName& c, const OdString& documentSchemaName)
{
  if (c.schema.name == documentSchemaName)
    return c.className;
  return c.schema.prefix + L":" + c.className;
}
} // namespace OdDgECForms
