/*
 * Keeps a colour book's raw field bytes and entries, converts colours to and from text, and finds
 * a book by name in a table. Edits set a modified switch; loadEntries() clears it, and
 * entriesToWrite() hands out the entries only while it is set.
 */
#include "levels/DgColorBook.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "tables/DgTables.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

void OdDgColorBookImpl::readFields(const OdUInt8* data, std::size_t size)
{
  if (!data || size < kRawSize)
    throw OdError(eEndOfFile);
  // Bytes past the first 64 are ignored, so m_raw keeps its fixed size.
  m_raw.assign(data, data + kRawSize);
}

OdDgColorBookEntry OdDgColorBookImpl::getEntry(OdUInt32 index) const
{
  if (index >= m_entries.size())
    throw OdError(eInvalidIndex);
  return m_entries[index];
}

void OdDgColorBookImpl::setEntry(OdUInt32 index, const OdDgColorBookEntry& entry)
{
  if (index >= m_entries.size())
    throw OdError(eInvalidIndex);
  m_entries[index] = entry;
  m_modified = true;
}

void OdDgColorBookImpl::addEntry(const OdDgColorBookEntry& entry)
{
  m_entries.push_back(entry);
  m_modified = true;
}

void OdDgColorBookImpl::deleteEntry(OdUInt32 index)
{
  if (index >= m_entries.size())
    throw OdError(eInvalidIndex);
  // Later entries move down: after deleting index 1 of three, the former index 2 is index 1.
  m_entries.erase(m_entries.begin() + index);
  m_modified = true;
}

void OdDgColorBookImpl::loadEntries(const std::vector<std::vector<OdDgColorBookEntry>>& xattributes)
{
  m_entries.clear();
  for (const std::vector<OdDgColorBookEntry>& x : xattributes)
    m_entries.insert(m_entries.end(), x.begin(), x.end());
  m_modified = false;
}

bool OdDgColorBookImpl::entriesToWrite(std::vector<OdDgColorBookEntry>& out) const
{
  // Here out is left untouched. A book whose entries were all deleted still returns true, with an
  // empty list.
  if (!m_modified)
    return false;
  out = m_entries;
  return true;
}

OdString OdDgColorBookImpl::formatColor(OdUInt32 color)
{
  char buf[40];
  // The lowest byte comes first and the top byte is dropped: 0x030201 gives "(1,2,3)".
  std::snprintf(buf, sizeof(buf), "(%d,%d,%d)", int(color & 0xFF), int((color >> 8) & 0xFF),
                int((color >> 16) & 0xFF));
  return OdString(buf);
}

bool OdDgColorBookImpl::parseColor(const OdString& text, OdUInt32& color)
{
  const std::wstring t = text.toStdWString();
  int c[3] = {0, 0, 0};
  wchar_t close = 0;
  if (std::swscanf(t.c_str(), L" (%d ,%d ,%d %lc", &c[0], &c[1], &c[2], &close) != 4 || close != L')')
    return false;
  // Reached only after a full match. (256,1,2) keeps low bytes 0, 1 and 2, giving 0x020100.
  color = OdUInt32(c[0] & 0xFF) | OdUInt32(c[1] & 0xFF) << 8 | OdUInt32(c[2] & 0xFF) << 16;
  return true;
}

OdDgElementId odDgColorBookTableGetAt(const OdDgElement& table, const OdString& name)
{
  const OdDgNonDBROCollection* collection = OdDgNonDBROCollection::cast(&table);
  if (!collection)
    return OdDgElementId();
  for (const OdDgElementId& id : collection->members())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    // Tested before the name, so a foreign member ahead of the wanted book ends the search with
    // the error.
    if (!e->isKindOf(OdDgColorBook::desc()))
      throw OdError(eNotThatKindOfClass);
    if (e->getStringLinkageText(1).compare(name) == 0)
      return id;
  }
  return OdDgElementId();
}
