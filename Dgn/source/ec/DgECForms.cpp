#include "ec/DgECForms.h"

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

int indexOfClass(const std::vector<OdDgECClassName>& list, const OdDgECClassName& c)
{
  for (size_t i = 0; i < list.size(); ++i)
    if (sameClass(list[i], c))
      return static_cast<int>(i);
  return -1;
}

void writeClassNames(OdDgFiler& filer, const std::vector<OdDgECClassName>& list)
{
  filer.writeInt32(static_cast<OdInt32>(list.size()));
  for (const OdDgECClassName& c : list)
    writeClassName(filer, c);
}

void readClassNames(OdDgFiler& filer, std::vector<OdDgECClassName>& list)
{
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  // A class name is four terminated strings: eight bytes at least.
  requireEntries(filer, count, 8);
  list.clear();
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdDgECClassName c = readClassName(filer);
    if (indexOfClass(list, c) < 0)
      list.push_back(c);
  }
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
