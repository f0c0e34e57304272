/*
 * Reads and writes the fixed fields of the level-mask index table and its records, and answers
 * lookups between names and indexes from two maps. The maps are filled by walking the table's
 * children. Lookups that are given the table rebuild stale maps first; those without it answer
 * from whatever the maps hold.
 */
#include "levels/DgLevelMaskIndex.h"

#include "record/DgElementRecord.h"
#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "record/DgRecordBytes.h"

namespace
{
void put(OdDgByteArray& out, OdUInt32 v)
{
  OdDgRecordFields::putU32(out, v);
}

std::wstring upper(const OdString& s)
{
  OdString u = s;
  u.makeUpper();
  return u.toStdWString();
}
} // namespace

void OdDgLevelMaskIndexTableImpl::readFields(const OdUInt8* data, std::size_t size)
{
  OdByteReader r(data, size);
  r.readU32();
  const OdUInt32 top = r.readU32();
  r.readU32();
  // Stored after the third word is read, so data that end early leave the old maximum. The words
  // around it are dropped and written back as 0.
  m_maxIndex = top;
}

void OdDgLevelMaskIndexTableImpl::writeFields(OdDgByteArray& out) const
{
  out.clear();
  put(out, 0);
  put(out, m_maxIndex);
  put(out, 0);
}

void OdDgLevelMaskIndexRecordFields::read(const OdUInt8* data, std::size_t size)
{
  OdByteReader r(data, size);
  const OdUInt32 i = r.readU32();
  r.readU32();
  r.readU32();
  r.readU32();
  index = i;
}

void OdDgLevelMaskIndexRecordFields::write(OdDgByteArray& out) const
{
  out.clear();
  put(out, index);
  put(out, 0);
  put(out, 0);
  put(out, 0);
}

void OdDgLevelMaskIndexCache::rebuild(const OdDgElement& table)
{
  m_byName.clear();
  m_byIndex.clear();
  for (const OdDgElementId& id : table.childIds())
  {
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || e->recordType() != 95 || e->recordBytes().size() < OdDgRecord::kHeaderSize + 4)
      continue;
    const OdUInt32 index = odDgTableRecordEntryId(e.get());
    const OdString name = e->getStringLinkageText(1);
    // Names differing only in case share one key, and the later child wins. The index map keeps
    // the name as spelled.
    m_byName[upper(name)] = index;
    m_byIndex[index] = name;
  }
  // Cleared last, so a walk cut short by an exception leaves a stale cache stale.
  m_stale = false;
}

OdUInt32 OdDgLevelMaskIndexCache::getIndex(const OdString& name) const
{
  auto it = m_byName.find(upper(name));
  // 0 means no such name.
  return it == m_byName.end() ? 0 : it->second;
}

bool OdDgLevelMaskIndexCache::getNameAtIndex(OdUInt32 index, OdString& name) const
{
  auto it = m_byIndex.find(index);
  if (it == m_byIndex.end())
    return false;
  name = it->second;
  return true;
}

OdUInt32 OdDgLevelMaskIndexCache::getIndex(const OdDgElement& table, const OdString& name)
{
  if (m_stale)
    rebuild(table);
  return getIndex(name);
}

bool OdDgLevelMaskIndexCache::getNameAtIndex(const OdDgElement& table, OdUInt32 index, OdString& name)
{
  if (m_stale)
    rebuild(table);
  return getNameAtIndex(index, name);
}
