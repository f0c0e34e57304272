// The environment map table over its X-attributes: entries loaded from
// them after a read, kept by value, written back before a save once
// changed.
#include "environment/DgEnvironmentMapTable.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgTableCast.h"
#include "environment/DgEnvironmentMapXml.h"
#include "extensions/DgExtensionClasses.h"
#include "record/DgXAttributes.h"
#include "OdByteWriter.h"
#include "OdError.h"

// The entries and what the table kept of its X-attributes beside them.
class OdDgEnvironmentMapTableImpl
{
public:
  std::vector<OdDgEnvironmentMapEntry> entries;
  // Entry X-attributes that gave no entry, in their stored order.
  std::vector<OdDgXAttributeEntry> kept;
  // The entries differ from the X-attributes; a new table's first save
  // writes them (and the marker).
  bool changed = true;
  // The X-attribute set the entries were last taken from or written to.
  OdDgByteArray source;
  // The record was read anew: the entries follow the X-attributes again.
  bool stale = false;

  // First index of the name, or the count.
  std::size_t find(const OdString& name) const
  {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const OdDgEnvironmentMapEntry& e) { return e.getName() == name; });
    return static_cast<std::size_t>(it - entries.begin());
  }

  void loadFromXAttributes(const OdDgElement& table);
  void saveToXAttributes(OdDgElement& table);
};

void OdDgEnvironmentMapTableImpl::loadFromXAttributes(const OdDgElement& table)
{
  entries.clear();
  kept.clear();
  const std::vector<OdDgXAttributeEntry> raw = table.getXAttributes(OdDgEnvironmentMapTable::kEntryHandlerId);
  const std::vector<OdDgXAttributePtr> objects = table.getXAttributeObjects(OdDgEnvironmentMapTable::kEntryHandlerId);
  OdRxClass* cls = OdDgEnvironmentMapXAttribute::desc();
  for (std::size_t i = 0; i < raw.size(); ++i)
  {
    const OdDgXAttribute* x = i < objects.size() ? objects[i].get() : nullptr;
    if (!x || !cls || !x->isKindOf(cls))
    {
      // Not ours to read, but not ours to lose either: the load goes on
      // and a save writes it back as it was.
      kept.push_back(raw[i]);
      if (OdDgDatabase* db = table.database())
        db->warning(OdString("An environment map X-attribute of class ") + (x ? x->isA()->name() : OdString("none")) +
                    OdString(" is kept as it is"));
      continue;
    }
    OdDgEnvironmentMapEntry entry;
    if (parseEnvironmentMapXml(static_cast<const OdDgXmlXAttribute*>(x)->getXmlString(), entry))
      entries.push_back(entry);
    else
      kept.push_back(raw[i]);
  }
  changed = false;
}

void OdDgEnvironmentMapTableImpl::saveToXAttributes(OdDgElement& table)
{
  // Everything is made before anything goes, so that a missing class or a
  // damaged set leaves the element as it was.
  OdRxClass* cls = OdDgEnvironmentMapXAttribute::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgRawXAttributeSet set;
  const OdDgByteArray& bytes = table.xAttributeSet();
  if (!bytes.empty() && !set.parse(bytes.data(), bytes.size()))
    throw OdError(eInvalidInput, OdString("The environment map table's X-attributes do not read"));
  if (bytes.empty())
    set.setOwnerHandle(table.elementId().getHandle());
  std::vector<OdDgXAttributeEntry> written;
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    OdSmartPtr<OdDgEnvironmentMapXAttribute> x = OdDgEnvironmentMapXAttribute::cast(cls->create().get());
    if (x.isNull())
      throw OdError(eNotThatKindOfClass);
    x->setXmlString(writeEnvironmentMapXml(entries[i]));
    OdDgXAttributeEntry e;
    e.handlerId = OdDgEnvironmentMapTable::kEntryHandlerId;
    e.xAttributeId = static_cast<OdUInt32>(i);
    e.data = x->getData();
    written.push_back(e);
  }
  // Those that gave no entry follow, numbered on from the entries.
  for (const OdDgXAttributeEntry& k : kept)
  {
    OdDgXAttributeEntry e = k;
    e.xAttributeId = static_cast<OdUInt32>(written.size());
    written.push_back(e);
  }
  set.removeByHandler(OdDgEnvironmentMapTable::kEntryHandlerId);
  for (const OdDgXAttributeEntry& e : written)
    set.append(e);
  if (!set.has(OdDgEnvironmentMapTable::kExtendedTypeHandlerId))
    set.append(odDgExtendedTypeXAttribute(OdDgEnvironmentMapTable::kExtendedTypeId));
  table.setXAttributeSet(set.toBytes());
  source = table.xAttributeSet();
  changed = false;
}

// ---------------------------------------------------------------------------

OdDgEnvironmentMapTable::OdDgEnvironmentMapTable()
  : m_impl(new OdDgEnvironmentMapTableImpl())
{
  initNewRecord(107, 1, false);
}

OdDgEnvironmentMapTable::~OdDgEnvironmentMapTable() = default;

OdDgEnvironmentMapTableImpl& OdDgEnvironmentMapTable::table() const
{
  OdDgEnvironmentMapTableImpl& t = *m_impl;
  if (t.stale || (!t.changed && xAttributeSet() != t.source))
  {
    t.loadFromXAttributes(*this);
    t.source = xAttributeSet();
    t.stale = false;
  }
  return t;
}

void OdDgEnvironmentMapTable::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgElement::readRecord(key, record, size);
  // The X-attributes may arrive after the record (an undo restores both).
  m_impl->stale = true;
}

void OdDgEnvironmentMapTable::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  m_impl->stale = true;
}

OdUInt32 OdDgEnvironmentMapTable::getEnvironmentMapCount() const
{
  return static_cast<OdUInt32>(table().entries.size());
}

OdDgEnvironmentMapEntry OdDgEnvironmentMapTable::getEnvironmentMapAt(OdUInt32 index) const
{
  const OdDgEnvironmentMapTableImpl& t = table();
  return index < t.entries.size() ? t.entries[index] : OdDgEnvironmentMapEntry();
}

OdDgEnvironmentMapEntry OdDgEnvironmentMapTable::getEnvironmentMap(const OdString& name) const
{
  const OdDgEnvironmentMapTableImpl& t = table();
  const std::size_t at = t.find(name);
  return at < t.entries.size() ? t.entries[at] : OdDgEnvironmentMapEntry();
}

bool OdDgEnvironmentMapTable::hasEnvironmentMap(const OdString& name) const
{
  const OdDgEnvironmentMapTableImpl& t = table();
  return t.find(name) < t.entries.size();
}

void OdDgEnvironmentMapTable::setEnvironmentMapAt(OdUInt32 index, const OdDgEnvironmentMapEntry& entry)
{
  assertWriteEnabled();
  OdDgEnvironmentMapTableImpl& t = table();
  const OdString name = entry.getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  for (std::size_t i = 0; i < t.entries.size(); ++i)
    if (i != index && t.entries[i].getName() == name)
      throw OdError(eDuplicateRecordName);
  if (index >= t.entries.size())
    return;
  t.entries[index] = entry;
  t.changed = true;
}

void OdDgEnvironmentMapTable::addEnvironmentMap(const OdDgEnvironmentMapEntry& entry)
{
  assertWriteEnabled();
  OdDgEnvironmentMapTableImpl& t = table();
  if (entry.getName().isEmpty())
    throw OdError(eEmptyRecordName);
  if (t.find(entry.getName()) < t.entries.size())
    throw OdError(eDuplicateRecordName);
  t.entries.push_back(entry);
  t.changed = true;
}

void OdDgEnvironmentMapTable::deleteEnvironmentMapAt(OdUInt32 index)
{
  assertWriteEnabled();
  OdDgEnvironmentMapTableImpl& t = table();
  if (index >= t.entries.size())
    return;
  t.entries.erase(t.entries.begin() + static_cast<std::ptrdiff_t>(index));
  t.changed = true;
}

void OdDgEnvironmentMapTable::deleteEnvironmentMap(const OdString& name)
{
  assertWriteEnabled();
  OdDgEnvironmentMapTableImpl& t = table();
  const std::size_t at = t.find(name);
  if (at >= t.entries.size())
    return;
  t.entries.erase(t.entries.begin() + static_cast<std::ptrdiff_t>(at));
  t.changed = true;
}

bool OdDgEnvironmentMapTable::isChanged() const
{
  return table().changed;
}

OdUInt32 OdDgEnvironmentMapTable::getKeptXAttributeCount() const
{
  return static_cast<OdUInt32>(table().kept.size());
}

void OdDgEnvironmentMapTable::prepareForSave()
{
  OdDgEnvironmentMapTableImpl& t = table();
  if (!t.changed)
    return;
  t.saveToXAttributes(*this);
  // The record's own two words: 0, then how many entries there are.
  OdUInt8 words[8] = {};
  OdByteWriter(words, sizeof words).u32At(4, static_cast<OdUInt32>(t.entries.size()));
  patchRecord(m_disp.size(), words, sizeof words);
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgEnvironmentMapTable> OdDgDatabase::getEnvironmentMapTable(int mode)
{
  return odDgCastTable<OdDgEnvironmentMapTable>(createdExtendedTable(
    m_environmentMapTableId, OdDgEnvironmentMapTable::desc(), mode, OdDgEnvironmentMapTable::kExtendedTypeId));
}

void odDgRegisterEnvironmentMapDatabaseHooks()
{
  odDgDatabaseHooks().kindClass[kDgEnvironmentMapTableClass] = &OdDgEnvironmentMapTable::desc;
}
