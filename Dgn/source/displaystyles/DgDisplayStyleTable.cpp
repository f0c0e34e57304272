#include "displaystyles/DgDisplayStyleTable.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <set>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgTableCast.h"
#include "record/DgXAttributes.h"
#include "registry/DgElementTypeTable.h"
#include "storage/DgElementIterator.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"

namespace
{
constexpr OdUInt32 kDocumentHandler = OdDgDisplayStyleTableRecord::kDocumentHandler;
constexpr OdUInt64 kRecordHandles = 0xF00000;
constexpr OdUInt32 kCompanions[] = {0x58EA1000, 0x58EA1001, 0x58EA1003};
constexpr OdUInt32 kExtendedTypeHandler = 0x56EC0000;
constexpr OdUInt32 kTableType = 0x006F0000;

// Where the table element's two words lie: right after its header, when
// the record holds them before its attributes.
bool wordsAt(const OdDgElement& table, std::size_t& at)
{
  const OdDgByteArray& r = table.recordBytes();
  at = table.header().headSize();
  const std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(table.header().attributeStart(), r.size()));
  return at + 8 <= end;
}

bool isCompanion(OdUInt32 handler)
{
  return std::find(std::begin(kCompanions), std::end(kCompanions), handler) != std::end(kCompanions);
}

OdDgDisplayStyleTableRecord* styleOf(const OdDgElementPtr& e)
{
  OdDgDisplayStyleTableRecord* record = dynamic_cast<OdDgDisplayStyleTableRecord*>(e.get());
  if (e.get() && !record)
    throw OdError(eNotThatKindOfClass);
  return record;
}

// The live records in table order, opened.
template <class Visit> OdDgElementId firstLive(const std::vector<OdDgElementId>& ids, Visit matches)
{
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgDisplayStyleTableRecord* record = styleOf(id.openObject());
    if (record && matches(*record))
      return id;
  }
  return OdDgElementId();
}
} // namespace

OdDgDisplayStyleTable::OdDgDisplayStyleTable()
{
  initNewRecord(107, 2, false);
  // A new table carries its two data words from the start (0 and no
  // index yet), so that a drawing made from nothing writes them too.
  const OdDgByteArray record = odDgRecordWithOwnData(*this, OdDgByteArray(8, 0));
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  rereadOwnRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
}

OdDgElementId OdDgDisplayStyleTable::getAt(const OdString& name, bool) const
{
  // Erased records never open for the comparison, so the switch changes
  // nothing of the answer.
  const std::vector<OdDgElementId> ids = childIds();
  return firstLive(ids, [&](const OdDgDisplayStyleTableRecord& r) { return wcscmp(r.getName().c_str(), name.c_str()) == 0; });
}

OdDgElementId OdDgDisplayStyleTable::getAtIndex(OdInt32 index, bool) const
{
  const std::vector<OdDgElementId> ids = childIds();
  return firstLive(ids, [&](const OdDgDisplayStyleTableRecord& r) { return r.getIndex() == index; });
}

OdDgElementId OdDgDisplayStyleTable::getAtEntryId(OdUInt32 entryId, bool includeErased) const
{
  if (entryId > 0x7FFFFFFFu)
    return OdDgElementId();
  return getAtIndex(static_cast<OdInt32>(entryId), includeErased);
}

bool OdDgDisplayStyleTable::has(const OdDgElementId& id) const
{
  const std::vector<OdDgElementId>& ids = childIds();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void OdDgDisplayStyleTable::add(OdDgDisplayStyleTableRecord* record, bool checkNames)
{
  if (!record)
    throw OdError(eNullObjectPointer);
  assertWriteEnabled(true, true);
  if (checkNames)
  {
    const OdString name = record->getName();
    if (name.isEmpty())
      throw OdError(eEmptyRecordName);
    if (!getAt(name).isNull())
      throw OdError(eDuplicateRecordName);
  }
  // Every index a record of the table holds, erased ones included: an
  // undo may bring them back, and their handles stay taken.
  std::set<OdInt32> taken;
  OdInt32 firstLiveIndex = -1;
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull())
      continue;
    // An erased record does not open: its element is taken from its stub.
    OdDgElementPtr e = id.isErased() && id.stub() ? OdDgElement::cast(id.stub()->object.get()) : id.openObject();
    OdDgDisplayStyleTableRecord* r = styleOf(e);
    if (!r || r == record)
      continue;
    taken.insert(r->getIndex());
    if (firstLiveIndex < 0 && !id.isErased())
      firstLiveIndex = r->getIndex();
  }
  OdInt32 index = record->getIndex();
  if (index < 0 || taken.count(index))
  {
    index = firstLiveIndex < 0 ? 0 : firstLiveIndex + 1;
    while (taken.count(index))
      ++index;
  }
  OdDgDatabase* db = database();
  // The record's handle is one of the table's database: a table outside a
  // database cannot give one, and a record of another database is not
  // taken over.
  if (!db)
    throw OdError(eNoDatabase);
  if (!record->elementId().isNull() && record->elementId().database() != db)
    throw OdError(eWrongDatabase);
  if (record->elementId().isNull())
    db->addTableOwnedRecord(record, kRecordHandles + static_cast<OdUInt32>(index), elementId());
  record->setIndex(index);
  appendChildId(record->elementId());
  record->storeOwnerId(elementId());
  if (OdDgElementStub* stub = record->elementId().stub())
    stub->owner = elementId().stub();
  m_recordsAdded = true;
}

OdSmartPtr<OdDgElementIterator> OdDgDisplayStyleTable::createIterator(bool atBeginning, bool skipErased) const
{
  if (m_hideRecords)
    return OdSmartPtr<OdDgElementIterator>();
  return odDgCreateElementIterator(&childIds(), atBeginning, skipErased);
}

OdInt32 OdDgDisplayStyleTable::getTableDataValue() const
{
  std::size_t at = 0;
  if (!wordsAt(*this, at))
    return 0;
  return static_cast<OdInt32>(OdByteReader(recordBytes().data(), recordBytes().size()).u32At(at));
}

OdUInt32 OdDgDisplayStyleTable::getStoredIndexWord() const
{
  std::size_t at = 0;
  OdUInt32 stored = 0;
  if (wordsAt(*this, at))
    stored = OdByteReader(recordBytes().data(), recordBytes().size()).u32At(at + 4);
  return stored;
}

OdUInt32 OdDgDisplayStyleTable::liveRecordCount() const
{
  OdUInt32 count = 0;
  for (const OdDgElementId& id : childIds())
    if (!id.isNull() && !id.isErased())
      ++count;
  return count;
}

void OdDgDisplayStyleTable::writeRecord(OdDgByteArray& record) const
{
  OdDgElement::writeRecord(record);
  std::size_t at = 0;
  const OdUInt32 live = liveRecordCount();
  if ((!m_recordsAdded && live == m_loadedRecordCount) || !wordsAt(*this, at) || at + 8 > record.size())
    return;
  OdByteWriter(record.data(), record.size()).u32At(at + 4, live);
}

void OdDgDisplayStyleTable::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  if (const OdDgDisplayStyleTable* t = dynamic_cast<const OdDgDisplayStyleTable*>(&other))
  {
    m_recordsAdded = t->m_recordsAdded;
    m_loadedRecordCount = t->m_loadedRecordCount;
  }
}

// ---------------------------------------------------------------------------

void OdDgDisplayStyleTable::loadRecordsFromXAttributes(OdDgDatabase& db)
{
  OdDgRawXAttributeSet set;
  const OdDgByteArray& bytes = xAttributeSet();
  if (bytes.empty() || !set.parse(bytes.data(), bytes.size()) || !set.has(kDocumentHandler))
    return;
  // A table that holds its records already has them as its documents say
  // (a store puts the documents beside them): they are not made twice.
  for (const OdDgElementId& id : childIds())
    if (!id.isNull())
      return;
  OdRxClass* cls = OdDgDisplayStyleTableRecord::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  const bool wasModified = isModified();
  const std::vector<OdDgXAttributeEntry> entries = set.entries();
  std::vector<bool> taken(entries.size(), false);
  // The companions of each kind and number in stored order, so that each
  // style finds its own at once however many the table holds.
  std::map<std::pair<OdUInt32, OdUInt32>, std::deque<std::size_t>> companions;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (isCompanion(entries[i].handlerId))
      companions[{entries[i].handlerId, entries[i].xAttributeId}].push_back(i);
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    if (entries[i].handlerId != kDocumentHandler)
      continue;
    OdDgDisplayStyleTableRecordPtr record = OdDgDisplayStyleTableRecord::cast(cls->create().get());
    if (record.isNull())
      throw OdError(eNotThatKindOfClass);
    const OdUInt32 number = entries[i].xAttributeId;
    const OdDgElementId id = db.addTableOwnedRecord(record.get(), kRecordHandles + number, elementId());
    OdDgRawXAttributeSet own;
    own.setOwnerHandle(id.getHandle());
    own.append(entries[i]);
    taken[i] = true;
    for (OdUInt32 companion : kCompanions)
    {
      const auto found = companions.find({companion, number});
      if (found == companions.end() || found->second.empty())
        continue;
      const std::size_t j = found->second.front();
      found->second.pop_front();
      own.append(entries[j]);
      taken[j] = true;
    }
    // The record reads its document from what it now holds.
    record->setXAttributeSet(own.toBytes());
    // Styles of a file are taken as the file numbers them; a name or index
    // the file repeats stays as it is.
    appendChildId(record->elementId());
    record->storeOwnerId(elementId());
  }
  m_loadedRecordCount = liveRecordCount();
  // The table keeps its other X-attributes as stored; the companions no
  // style took follow them, grouped by kind (type filter, legend,
  // azimuth-altitude), each kind in stored order.
  OdDgRawXAttributeSet rest;
  rest.setOwnerHandle(set.ownerHandle());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!taken[i] && !isCompanion(entries[i].handlerId))
      rest.append(entries[i]);
  for (OdUInt32 companion : kCompanions)
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (!taken[i] && entries[i].handlerId == companion)
        rest.append(entries[i]);
  setXAttributeSet(rest.toBytes());
  setModified(wasModified);
}

void OdDgDisplayStyleTable::storeRecordsAsXAttributes()
{
  OdDgRawXAttributeSet set;
  const OdDgByteArray& bytes = xAttributeSet();
  // Stored over a set that does not read, the styles would be left out of
  // the save without a word.
  if (!bytes.empty() && !set.parse(bytes.data(), bytes.size()))
    throw OdError(eInvalidInput, OdString("The display style table's X-attributes do not read"));
  // The X-attributes the table keeps of its own come first; what the
  // styles give follows. Each of the table's own is found by kind and
  // number at once, however many there are.
  std::vector<OdDgXAttributeEntry> own;
  for (const OdDgXAttributeEntry& e : set.entries())
    if (e.handlerId != kDocumentHandler)
      own.push_back(e);
  std::vector<bool> dropped(own.size(), false);
  std::map<std::pair<OdUInt32, OdUInt32>, std::vector<std::size_t>> ownAt;
  for (std::size_t i = 0; i < own.size(); ++i)
    ownAt[{own[i].handlerId, own[i].xAttributeId}].push_back(i);
  std::vector<OdDgXAttributeEntry> styles, displaced;
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    OdDgDisplayStyleTableRecord* record = dynamic_cast<OdDgDisplayStyleTableRecord*>(e.get());
    if (!record)
      throw OdError_NotThatKindOfClass(e->isA(), OdDgDisplayStyleTableRecord::desc());
    // The document made anew from the record, under its index: 0 stays 0.
    const OdDgXAttributeEntry doc = record->documentEntry();
    const OdUInt32 number = doc.xAttributeId;
    styles.push_back(doc);
    const std::vector<OdDgXAttributeEntry> carried = record->getAllXAttributes();
    // A companion the table keeps with the style's number, of a kind the
    // style has none of, is the one the next load gives the style: it is
    // stored as the style's, so that the stored form is what a load reads.
    for (OdUInt32 kind : kCompanions)
    {
      if (std::any_of(carried.begin(), carried.end(), [&](const OdDgXAttributeEntry& x) { return x.handlerId == kind; }))
        continue;
      const auto found = ownAt.find({kind, number});
      if (found == ownAt.end())
        continue;
      const OdDgXAttributeEntry& adopted = own[found->second.front()];
      for (std::size_t at : found->second)
      {
        dropped[at] = true;
        if (at != found->second.front() && own[at].data != adopted.data)
          displaced.push_back(own[at]);
      }
      styles.push_back(adopted);
      ownAt.erase(found);
    }
    for (const OdDgXAttributeEntry& x : carried)
    {
      if (x.handlerId == kDocumentHandler)
        continue;
      OdDgXAttributeEntry copy = x;
      copy.xAttributeId = number;
      // A load gives a style the first companion of each kind with its
      // number: other ones the table kept of that kind and number go after
      // all the styles' own, so that each style keeps its companion from
      // one save to the next. The companions stay on their records, so an
      // earlier store left a copy of this one on the table: it is replaced.
      const auto found = ownAt.find({copy.handlerId, number});
      if (found != ownAt.end())
      {
        for (std::size_t at : found->second)
        {
          dropped[at] = true;
          if (own[at].data != copy.data)
            displaced.push_back(own[at]);
        }
        ownAt.erase(found);
      }
      styles.push_back(copy);
    }
  }
  // The table's own in the form a load leaves them: its other
  // X-attributes in order (a new extended type after them), then the
  // companions no style takes, grouped by kind. So a stored table, loaded
  // and stored again, gives the same X-attributes.
  std::vector<OdDgXAttributeEntry> all;
  for (std::size_t i = 0; i < own.size(); ++i)
    if (!dropped[i] && !isCompanion(own[i].handlerId))
      all.push_back(own[i]);
  const std::size_t ownCount = all.size();
  for (OdUInt32 companion : kCompanions)
    for (std::size_t i = 0; i < own.size(); ++i)
      if (!dropped[i] && own[i].handlerId == companion)
        all.push_back(own[i]);
  all.insert(all.end(), styles.begin(), styles.end());
  all.insert(all.end(), displaced.begin(), displaced.end());
  const OdDgXAttributeEntry type = odDgExtendedTypeXAttribute(kTableType);
  // One that says it already stays where it is, so that a table read and
  // written again keeps its X-attributes in their order; a new one goes
  // with the table's own, in front of the styles', where a load leaves it.
  std::size_t types = 0;
  bool good = false;
  for (const OdDgXAttributeEntry& e : all)
    if (e.handlerId == kExtendedTypeHandler)
    {
      ++types;
      good = e.xAttributeId == 1 && e.data == type.data;
    }
  OdDgRawXAttributeSet out;
  out.setOwnerHandle(elementId().getHandle());
  const bool replace = types != 1 || !good;
  for (std::size_t i = 0; i <= all.size(); ++i)
  {
    if (replace && i == ownCount)
      out.append(type);
    if (i < all.size() && !(replace && all[i].handlerId == kExtendedTypeHandler))
      out.append(all[i]);
  }
  setXAttributeSet(out.toBytes());
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgDisplayStyleTable> OdDgDatabase::getDisplayStyleTable(int mode)
{
  return odDgCastTable<OdDgDisplayStyleTable>(displayStyleTableElement(mode));
}

void odDgRegisterDisplayStyleHooks(OdDgElementTypeTable& table)
{
  OdDgKindHooks hooks;
  hooks.componentsAreRecords = [](const OdDgElement& element) {
    return !element.isKindOf(OdDgDisplayStyleTable::desc());
  };
  table.registerKindHooks(107, hooks);
}

namespace
{
void loadStyles(OdDgDatabase& db, OdDgElement& table)
{
  if (OdDgDisplayStyleTable* t = dynamic_cast<OdDgDisplayStyleTable*>(&table))
    t->loadRecordsFromXAttributes(db);
}

bool hasLiveRecord(const OdDgDisplayStyleTable& t)
{
  for (const OdDgElementId& id : t.childIds())
    if (!id.isNull() && !id.isErased())
      return true;
  return false;
}

void storeStyles(OdDgElement& table)
{
  OdDgDisplayStyleTable* t = dynamic_cast<OdDgDisplayStyleTable*>(&table);
  if (!t)
    return;
  t->storeRecordsAsXAttributes();
  // While the table element is written its records are not walked.
  t->setHideRecordsFlag(hasLiveRecord(*t));
}

// What elements ask: the style of their number. A member of another class
// is passed over unless its document names that number, which makes the
// table unusable for the element (eNotThatKindOfClass).
OdDgElementId styleOfIndex(OdDgDatabase& db, OdInt32 index)
{
  OdDgDisplayStyleTablePtr table = db.getDisplayStyleTable();
  if (table.isNull() || index < 0)
    return OdDgElementId();
  const std::vector<OdDgElementId> ids = table->childIds();
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    if (const OdDgDisplayStyleTableRecord* r = dynamic_cast<const OdDgDisplayStyleTableRecord*>(e.get()))
    {
      if (r->getIndex() == index)
        return id;
      continue;
    }
    for (const OdDgXAttributeEntry& x : e->getXAttributes(kDocumentHandler))
      if (x.xAttributeId == static_cast<OdUInt32>(index))
        throw OdError(eNotThatKindOfClass);
  }
  return OdDgElementId();
}

// A record that never had a document has no number elements could keep.
bool indexOfStyle(const OdDgElement& record, OdInt32& index)
{
  const OdDgDisplayStyleTableRecord* r = dynamic_cast<const OdDgDisplayStyleTableRecord*>(&record);
  if (!r)
    return false;
  index = r->hasXAttribute(kDocumentHandler) ? r->getIndex() : -1;
  return true;
}

bool fileStyle(OdDgDatabase& db, OdDgElement& element, OdDgElementId& id)
{
  if (!element.isKindOf(OdDgDisplayStyleTableRecord::desc()))
    return false;
  OdDgDisplayStyleTableRecord* record = dynamic_cast<OdDgDisplayStyleTableRecord*>(&element);
  if (!record)
    throw OdError(eNotThatKindOfClass);
  // Filed once: a record resident here already would stand in the table
  // twice.
  if (element.elementId().database() == &db)
  {
    id = OdDgElementId();
    return true;
  }
  db.getDisplayStyleTable(kDgOpenForWrite)->add(record);
  id = record->elementId();
  return true;
}

void stylesStored(OdDgElement& table)
{
  if (OdDgDisplayStyleTable* t = dynamic_cast<OdDgDisplayStyleTable*>(&table))
    t->setHideRecordsFlag(false);
}
} // namespace

void odDgRegisterDisplayStyleDatabaseHooks()
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgDisplayStyleTableClass] = &OdDgDisplayStyleTable::desc;
  hooks.loadDisplayStyleRecords = &loadStyles;
  hooks.storeDisplayStyleRecords = &storeStyles;
  hooks.displayStyleRecordsStored = &stylesStored;
  hooks.displayStyleOfIndex = &styleOfIndex;
  hooks.displayStyleIndex = &indexOfStyle;
  hooks.fileDisplayStyleRecord = &fileStyle;
}
