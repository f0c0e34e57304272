#include "tables/DgTableRecord.h"

#include "elements/DgElementHooks.h"
#include "tables/DgTableChildren.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "storage/Dgn8FileController.h"
#include "tables/DgTables.h"
#include "record/DgRecordView.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"

namespace
{
void putU32(OdDgByteArray& r, std::size_t at, OdUInt32 v)
{
  OdByteWriter(r.data(), r.size()).u32At(at, v);
}
} // namespace

OdDgByteArray odDgElementOwnData(const OdDgElement& element)
{
  OdDgByteArray r;
  element.writeRecord(r);
  if (r.size() < OdDgRecord::kHeaderSize)
    return OdDgByteArray();
  const std::size_t end = OdDgRecordView(r).fieldsEnd();
  if (end <= OdDgRecord::kHeaderSize)
    return OdDgByteArray();
  return OdDgByteArray(r.begin() + OdDgRecord::kHeaderSize, r.begin() + static_cast<std::ptrdiff_t>(end));
}

OdDgByteArray odDgRecordWithOwnData(const OdDgElement& element, const OdDgByteArray& data)
{
  // The record as it stands (pending linkage changes included), so the
  // linkages survive the new fields.
  OdDgByteArray r;
  element.writeRecord(r);
  if (r.size() < OdDgRecord::kHeaderSize)
    throw OdError(eInvalidInput);
  const std::size_t attributes = std::max<std::size_t>(OdDgRecord::kHeaderSize, OdDgRecordView(r).fieldsEnd());
  OdDgByteArray out(r.begin(), r.begin() + OdDgRecord::kHeaderSize);
  out.insert(out.end(), data.begin(), data.end());
  // Records count in 16-bit words.
  if (out.size() & 1)
    out.push_back(0);
  const std::size_t newAttributes = out.size();
  out.insert(out.end(), r.begin() + static_cast<std::ptrdiff_t>(attributes), r.end());
  if (out.size() & 1)
    out.push_back(0);
  putU32(out, 12, static_cast<OdUInt32>((newAttributes - 4) / 2));
  putU32(out, 8, static_cast<OdUInt32>((out.size() - 4) / 2));
  return out;
}

// ---------------------------------------------------------------------------
// Table record base

OdDgTableRecord::OdDgTableRecord() { initNewRecord(95, 0, false); }

OdDgTable::OdDgTable() { initNewRecord(96, 0, false); }

OdString OdDgTableRecord::getName() const
{
  return getStringLinkageText(1);
}

void OdDgTableRecord::setName(const OdString& name)
{
  assertWriteEnabled();
  const OdString old = getName();
  subSetName(name);
  // The table finds the record under its new name.
  const OdDgElementId owner = storedOwnerId();
  if (!owner.isNull() && owner.isLoaded() && !owner.isErased())
    if (OdDgTable* table = dynamic_cast<OdDgTable*>(owner.openObject().get()))
      if (table->has(elementId()))
        table->renameInIndex(old, getName());
}

void OdDgTableRecord::subSetName(const OdString& name)
{
  setStringLinkageText(1, name);
}

OdDgByteArray OdDgTableRecord::ownData() const
{
  return odDgElementOwnData(*this);
}

OdDgElementPtr OdDgTable::clone() const
{
  OdDgElementPtr copy = OdDgElement::cast(isA()->create().get());
  if (copy.isNull())
    throw OdError(eNotThatKindOfClass);
  // The copy takes the record and the record ids along; id, owner and the
  // database's marks stay those of a new table.
  copy->copyFrom(this);
  return copy;
}

void odDgTableMarkLoaded(OdDgElement* table)
{
  if (OdDgTable* t = dynamic_cast<OdDgTable*>(table))
    t->m_loaded = true;
}

void OdDgTable::writeRecord(OdDgByteArray& record) const
{
  OdDgElement::writeRecord(record);
  if (record.size() < OdDgRecord::kHeaderSize)
    return;
  const OdDgRecordView view(record);
  const std::size_t start = view.childCountOffset() + (view.isComplex() ? 4 : 0);
  const std::size_t end = view.fieldsEnd();
  // A record too short for its own head is left to its readers.
  if (end < start || end - start > 3)
    return;
  record.erase(record.begin() + static_cast<std::ptrdiff_t>(start), record.begin() + static_cast<std::ptrdiff_t>(end));
  record.insert(record.begin() + static_cast<std::ptrdiff_t>(start), 4, 0);
  // Records count in 16-bit words; the linkages now begin behind the word.
  if (record.size() & 1)
    record.push_back(0);
  OdDgRecordEditor(record).setSizes(start + 4);
}

bool OdDgTable::hasFixedFirstRecord() const
{
  return isKindOf(OdDgDimStyleTable::desc());
}

bool OdDgTable::isFirstRecordProtected() const { return isKindOf(OdDgDimStyleTable::desc()); }

OdDgElementId OdDgDimStyleTable::add(OdDgElement* record, bool checkLinkedStyle)
{
  if (!odDgElementHooks().addDimStyle)
    throw OdError(eNotInitializedYet);
  return odDgElementHooks().addDimStyle(*this, record, checkLinkedStyle);
}

OdDgElementPtr OdDgDimStyleTable::getDefaultRecord(int mode) const
{
  if (!odDgElementHooks().dimStyleDefaultRecord)
    return OdDgElementPtr();
  return odDgElementHooks().dimStyleDefaultRecord(*this, mode == kDgOpenForWrite);
}

OdDgElementPtr OdDgDimStyleTable::getActiveStyle(int mode) const
{
  if (!odDgElementHooks().dimStyleActiveStyle)
    return OdDgElementPtr();
  return odDgElementHooks().dimStyleActiveStyle(*this, mode == kDgOpenForWrite);
}

bool OdDgDimStyleTable::setActiveStyle(const OdDgElement* record, bool copyValues)
{
  if (!odDgElementHooks().setActiveDimStyle)
    return false;
  return odDgElementHooks().setActiveDimStyle(*this, record, copyValues);
}

void OdDgDimStyleTable::setUpNewTable()
{
  if (!odDgElementHooks().createDefaultDimStyle)
    throw OdError(eNotInitializedYet);
  odDgElementHooks().createDefaultDimStyle(*this);
}

namespace
{
// Where a repositioned record goes besides an index of its own.
constexpr int kToFront = -1;
constexpr int kToEnd = -2;
} // namespace

OdResult OdDgTable::moveToFront(const OdDgElementId& id, bool refuseErased)
{
  assertWriteEnabled();
  return reposition(kToFront, id, refuseErased);
}

OdResult OdDgTable::moveToEnd(const OdDgElementId& id, bool refuseErased)
{
  assertWriteEnabled();
  return reposition(kToEnd, id, refuseErased);
}

OdResult OdDgTable::moveTo(int index, const OdDgElementId& id, bool refuseErased)
{
  assertWriteEnabled();
  if (index < 0)
    return eInvalidIndex;
  return reposition(index, id, refuseErased);
}

OdResult OdDgTable::reposition(int index, const OdDgElementId& id, bool refuseErased)
{
  if (id.isNull())
    return eNullObjectId;
  // An erased record cannot be opened; its owner is then the one its stub
  // was filed under.
  const bool erased = id.isErased();
  OdDgElementId owner;
  if (erased)
  {
    if (OdDgElement* loaded = dynamic_cast<OdDgElement*>(id.stub()->object.get()))
      owner = loaded->storedOwnerId();
    else if (id.stub()->owner)
      owner = OdDgElementId(id.stub()->owner);
  }
  else
  {
    OdDgDatabase* db = id.database();
    const OdDgElementPtr record = db ? db->openForWrite(id) : id.openObject();
    if (record.isNull())
      throw OdError(eNotThatKindOfClass);
    owner = record->storedOwnerId();
  }
  if (owner.isNull() || owner != elementId())
    return eInvalidOwnerObject;
  if (erased && refuseErased)
    return eWasErased;
  const bool fixed = hasFixedFirstRecord();
  if (fixed)
  {
    if (indexOfChild(id, false) == 0)
      return eInvalidObjectId;
    if (index == 0)
      return eInvalidIndex;
  }
  if (index >= 0)
  {
    const int at = indexOfChild(id, refuseErased);
    if (at < 0)
      return eInvalidInput;
    if (at == index)
      return eOk;
  }
  removeChildId(id);
  if (index == kToFront)
    index = fixed ? 1 : 0;
  // Past the counted records means the end.
  insertChildAt(index == kToEnd ? static_cast<int>(childIds().size()) : index, id, refuseErased);
  return eOk;
}

void OdDgTableRecord::replaceOwnData(const OdDgByteArray& data)
{
  rereadRecord(odDgRecordWithOwnData(*this, data));
}

void OdDgTableRecord::rereadRecord(const OdDgByteArray& record)
{
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  readRecordKeepingRange(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
}

// ---------------------------------------------------------------------------
// Look-ups and the indexes of tables with unique names

OdString odDgIndexedRecordName(const OdDgElement& record)
{
  if (const OdDgTableRecord* r = dynamic_cast<const OdDgTableRecord*>(&record))
    return r->getName();
  return record.getStringLinkageText(1);
}

OdUInt32 odDgIndexedRecordEntryId(const OdDgElement& record)
{
  // All bits set is what kinds without entry ids answer, but a line style
  // (table kind 7) may carry it as its number: a file's "Continuous" is -1.
  if (const OdDgTableRecord* r = dynamic_cast<const OdDgTableRecord*>(&record))
    if (r->getTableEntryId() != 0xFFFFFFFFu || (record.recordType() == 95 && record.recordSubType() == 7))
      return r->getTableEntryId();
  const OdDgByteArray& bytes = record.recordBytes();
  if (bytes.size() < OdDgRecord::kHeaderSize + 4)
    return 0;
  return OdByteReader(bytes.data(), bytes.size()).u32At(OdDgRecord::kHeaderSize);
}

OdDgElementPtr odDgTableChildElement(const OdDgElementId& id, bool getErased)
{
  if (id.isNull())
    return OdDgElementPtr();
  if (id.isErased())
    return getErased && id.stub() ? OdDgElementPtr(dynamic_cast<OdDgElement*>(id.stub()->object.get()))
                                  : OdDgElementPtr();
  return id.openObject();
}

namespace
{
bool isTableRecord(const OdDgElement& e)
{
  return e.recordType() == 95;
}
} // namespace

OdDgElementId OdDgTable::walkAt(const OdString& name, bool getErased) const
{
  for (const OdDgElementId& id : childIds())
  {
    OdDgElementPtr e = odDgTableChildElement(id, getErased);
    if (e.get() && isTableRecord(*e) && odDgIndexedRecordName(*e).compare(name) == 0)
      return id;
  }
  return OdDgElementId();
}

OdDgElementId OdDgTable::walkAtEntryId(OdUInt32 entryId, bool getErased) const
{
  for (const OdDgElementId& id : childIds())
  {
    OdDgElementPtr e = odDgTableChildElement(id, getErased);
    if (e.get() && isTableRecord(*e) && odDgIndexedRecordEntryId(*e) == entryId)
      return id;
  }
  return OdDgElementId();
}

bool OdDgTable::hasUniqueNames() const
{
  if (recordType() != 96)
    return false;
  switch (recordSubType())
  {
  case 1:    // levels
  case 2:    // fonts
  case 3:    // text styles
  case 4:    // level filters
  case 5:    // dimension styles
  case 7:    // line styles
  case 18:   // materials
  case 19:   // level mask indexes
    return true;
  default:
    return false;
  }
}

void OdDgTable::buildIndex() const
{
  m_names.clear();
  m_entryIds.clear();
  indexChildrenFrom(0);
}

void OdDgTable::enterInIndex(const OdString& name, OdUInt32 entryId, const OdDgElementId& id) const
{
  // The first live record of a name or entry id is the one found, as a
  // walk finds it; an erased record is entered where no live one is, so
  // that it is found when asked for and its entry id counts as taken.
  const std::wstring key = name.toStdWString();
  auto n = m_names.find(key);
  if (n == m_names.end())
    m_names.emplace(key, id);
  else if (n->second.isErased() && !id.isErased())
    n->second = id;
  auto e = m_entryIds.find(entryId);
  if (e == m_entryIds.end())
    m_entryIds.emplace(entryId, id);
  else if (e->second.isErased() && !id.isErased())
    e->second = id;
}

void OdDgTable::indexChildrenFrom(std::size_t first) const
{
  auto enter = [this](const OdString& name, OdUInt32 entryId, const OdDgElementId& id) {
    enterInIndex(name, entryId, id);
  };
  const std::vector<OdDgElementId>& children = childIds();
  for (std::size_t i = first; i < children.size(); ++i)
  {
    const OdDgElementId& id = children[i];
    if (id.isNull())
      continue;
    // A record a partial read left waiting is indexed from what its stub
    // keeps, without loading it.
    if (!id.isLoaded() && !id.isErased())
      if (const OdDgElementResolver* r = dynamic_cast<const OdDgElementResolver*>(id.stub()->object.get()))
      {
        enter(r->entryName, r->entryNumber, id);
        continue;
      }
    OdDgElementPtr e = odDgTableChildElement(id, true);
    if (e.get() && isTableRecord(*e))
      enter(odDgIndexedRecordName(*e), odDgIndexedRecordEntryId(*e), id);
  }
  m_indexBuilt = true;
  m_indexedGeneration = childListGeneration();
  m_indexedRewrites = childListRewrites();
  m_indexedCount = children.size();
}

bool OdDgTable::indexAppended(const OdString& name, OdUInt32 entryId, const OdDgElementId& id) const
{
  // Only a record appended to indexes that were up to date before it: the
  // list is otherwise as they saw it, so entering it is what a refresh would
  // do after reading its record again.
  const std::vector<OdDgElementId>& children = childIds();
  if (!m_indexBuilt || id.isNull() || children.empty() || children.back() != id ||
      m_indexedCount + 1 != children.size() || m_indexedRewrites != childListRewrites())
    return false;
  enterInIndex(name, entryId, id);
  m_indexedGeneration = childListGeneration();
  m_indexedCount = children.size();
  return true;
}

void OdDgTable::refreshIndex() const
{
  if (m_indexBuilt && m_indexedGeneration == childListGeneration())
    return;
  // Records only appended since: they are taken in after the others, in
  // the order a full build would meet them.
  if (m_indexBuilt && m_indexedRewrites == childListRewrites() && m_indexedCount <= childIds().size())
    indexChildrenFrom(m_indexedCount);
  else
    buildIndex();
}

namespace
{
// A record an erase took out of the database for good: its id stays in the
// list, erased, but names nothing, so a look-up must not answer it and the
// name is free again.
bool isDetachedRecord(const OdDgElementId& id)
{
  return id.stub() && id.stub()->hasFlag(OdDgStubFlags::kNoElement) && !id.stub()->object.get();
}
} // namespace

OdDgElementId OdDgTable::fromIndex(const OdDgElementId& found, bool getErased) const
{
  if (found.isNull() || (found.isErased() && !getErased))
    return OdDgElementId();
  return found;
}

namespace
{
// The rules of the table's own class, else of its nearest base class that
// has a row.
const OdDgElementHooks::TableRules* kindRulesOf(const OdDgTable& table)
{
  const std::vector<OdDgElementHooks::TableRules>& rows = odDgElementHooks().tableRules;
  if (rows.empty())
    return nullptr;
  for (const OdRxClass* cls = table.isA(); cls; cls = cls->myParent())
    for (const OdDgElementHooks::TableRules& row : rows)
      if (row.tableClass && row.tableClass() == cls)
        return &row;
  return nullptr;
}
} // namespace

OdDgElementId OdDgTable::getAt(const OdString& name, bool getErased) const
{
  const OdDgElementHooks::TableRules* rules = kindRulesOf(*this);
  if (rules && rules->getAt)
    return rules->getAt(*this, name, getErased);
  return baseGetAt(name, getErased);
}

OdDgElementId OdDgTable::baseGetAt(const OdString& name, bool getErased) const
{
  if (!hasUniqueNames() || !m_indexValid)
    return walkAt(name, getErased);
  refreshIndex();
  for (int pass = 0; pass < 2; ++pass)
  {
    const auto it = m_names.find(name.toStdWString());
    if (it == m_names.end())
      break;
    // A record renamed past the table (its name written directly) is found
    // under its old name, and one detached since the index was built still
    // stands there: the index is built again once (a build passes over
    // detached records).
    if (!isDetachedRecord(it->second))
    {
      OdDgElementPtr e = odDgTableChildElement(it->second, true);
      if (e.isNull() || odDgIndexedRecordName(*e).compare(name) == 0)
        return fromIndex(it->second, getErased);
    }
    buildIndex();
  }
  return OdDgElementId();
}

OdDgElementId OdDgTable::getAtEntryId(OdUInt32 entryId, bool getErased) const
{
  const OdDgElementHooks::TableRules* rules = kindRulesOf(*this);
  if (rules && rules->getAtEntryId)
    return rules->getAtEntryId(*this, entryId, getErased);
  return baseGetAtEntryId(entryId, getErased);
}

OdDgElementId OdDgTable::baseGetAtEntryId(OdUInt32 entryId, bool getErased) const
{
  if (!hasUniqueNames() || !m_indexValid)
    return walkAtEntryId(entryId, getErased);
  refreshIndex();
  auto it = m_entryIds.find(entryId);
  if (it != m_entryIds.end() && isDetachedRecord(it->second))
  {
    buildIndex();
    it = m_entryIds.find(entryId);
  }
  return it == m_entryIds.end() ? OdDgElementId() : fromIndex(it->second, getErased);
}

OdUInt32 OdDgTable::getMaxEntryId() const
{
  OdUInt32 highest = 0;
  for (const OdDgElementId& id : childIds())
  {
    OdDgElementPtr e = odDgTableChildElement(id, false);
    if (e.get() && isTableRecord(*e))
      highest = std::max(highest, odDgIndexedRecordEntryId(*e));
  }
  return highest;
}

OdUInt32 OdDgTable::getRecordCount(bool skipErased) const
{
  if (!skipErased)
    return static_cast<OdUInt32>(childIds().size());
  return static_cast<OdUInt32>(std::count_if(childIds().begin(), childIds().end(),
                                             [](const OdDgElementId& id) { return !id.isErased(); }));
}

bool OdDgTable::has(const OdDgElementId& id) const
{
  return !id.isNull() && std::find(childIds().begin(), childIds().end(), id) != childIds().end();
}

void OdDgTable::add(OdDgElement* record)
{
  assertWriteEnabled();
  if (!record)
    throw OdError(eNullObjectPointer);
  if (!record->isKindOf(OdDgTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  if (!record->elementId().isNull() && record->database() != db)
    throw OdError(eWrongDatabase);
  const OdDgElementHooks::TableRules* rules = kindRulesOf(*this);
  if (rules && rules->add)
    rules->add(*this, record);
  else
    appendRecord(record);
}

void OdDgTable::appendRecord(OdDgElement* record)
{
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  if (record->elementId().isNull())
    db->addElement(record, 0, elementId());
  odDgAppendTableRecord(this, record);
}

OdDgElementIteratorPtr OdDgTable::createIterator(bool atBeginning, bool skipErased) const
{
  return odDgCreateElementIterator(&childIds(), atBeginning, skipErased);
}

void OdDgTable::addToIndex(const OdString& name, OdUInt32 entryId, const OdDgElementId& id)
{
  m_names[name.toStdWString()] = id;
  m_entryIds[entryId] = id;
}

void OdDgTable::removeFromIndex(const OdDgElementId& id)
{
  for (auto it = m_names.begin(); it != m_names.end(); ++it)
    if (it->second == id)
    {
      m_names.erase(it);
      break;
    }
  for (auto it = m_entryIds.begin(); it != m_entryIds.end(); ++it)
    if (it->second == id)
    {
      m_entryIds.erase(it);
      break;
    }
}

void OdDgTable::renameInIndex(const OdString& oldName, const OdString& newName)
{
  const auto it = m_names.find(oldName.toStdWString());
  if (it == m_names.end())
    return;
  const OdDgElementId id = it->second;
  m_names.erase(it);
  m_names[newName.toStdWString()] = id;
}

OdUInt32 OdDgTable::getFreeEntryId(OdUInt32 start, OdUInt32 limit, bool reuseErased) const
{
  refreshIndex();
  OdUInt32 i = start;
  if (m_entryIds.empty() || m_entryIds.begin()->first >= limit)
    return start;
  for (const auto& entry : m_entryIds)
  {
    if (entry.first >= limit)
      break;
    if (entry.first < start)
      continue;
    if (i < entry.first)
      break;
    if (reuseErased)
    {
      if (!entry.second.isNull() && !entry.second.isErased() && entry.second.isLoaded() &&
          !OdDgElement::cast(entry.second.openObject().get()).get())
        throw OdError(eNotThatKindOfClass);
      if (entry.second.isErased())
        break;
    }
    ++i;
  }
  return i;
}

void OdDgTable::pushIndexValid(bool valid, bool save)
{
  if (save)
    m_validStack.push_back(m_indexValid);
  m_indexValid = valid;
}

void OdDgTable::popIndexValid()
{
  if (m_validStack.empty())
    return;
  m_indexValid = m_validStack.back();
  m_validStack.pop_back();
}
