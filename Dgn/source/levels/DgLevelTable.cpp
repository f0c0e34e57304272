#include "levels/DgLevelTable.h"

#include <algorithm>
#include <cstring>

#include "database/DgDatabase.h"
#include "record/DgElementRecord.h"
#include "levels/DgLevelRecord.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgValueLinkages.h"
#include "tables/DgTables.h"
#include "tables/DgTableRecord.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "OdByteWriter.h"
#include "record/DgRecordBytes.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceLevelTables.h"

namespace
{
constexpr OdUInt16 kReferenceAttachPathId = 0x56F1;
// Level tables keep a 32-bit component count ahead of their own fields.
constexpr std::size_t kFieldsAt = OdDgRecord::kHeaderSize + 4;
// Offsets of a level's entry id and level number in its record.
constexpr std::size_t kEntryIdAt = OdDgRecord::kHeaderSize;
constexpr std::size_t kNumberAt = OdDgRecord::kHeaderSize + 60;
constexpr OdUInt32 kReferenceModelNameKey = 42;

template <class F> void forEachLevel(const OdDgElement* table, bool includeErased, F f)
{
  if (!table)
    return;
  for (const OdDgElementId& id : table->childIds())
  {
    OdDgElementPtr e;
    if (id.isErased())
    {
      if (!includeErased || !id.stub())
        continue;
      e = OdDgElement::cast(id.stub()->object.get());
    }
    else
      e = id.openObject();
    if (e.isNull() || e->recordType() != 95 || e->recordBytes().size() < kNumberAt + 4)
      continue;
    if (!f(id, *e))
      return;
  }
}

OdUInt32 readU32(const OdDgByteArray& r, std::size_t at)
{
  return OdByteReader(r.data(), r.size()).u32At(at);
}

void patchU32(OdDgElement& e, std::size_t at, OdUInt32 v)
{
  OdUInt8 b[4];
  OdByteWriter(b, sizeof(b)).u32At(0, v);
  if (!e.patchRecord(at, b, 4))
    throw OdError(eInvalidInput);
}

bool isLevelRecord(const OdDgElement* e)
{
  return e && e->recordType() == 95 && e->isKindOf(OdDgLevelTableRecord::desc()) &&
         e->recordBytes().size() >= kNumberAt + 4;
}
} // namespace

void CDGLevelTable::readFields(const OdUInt8* data, std::size_t size)
{
  OdByteReader r(data, size);
  m_word = r.readI16();
  m_flags = r.readU16();
  m_owner = r.readU64();
  m_real1 = r.readDouble();
  m_real2 = r.readDouble();
}

void CDGLevelTable::writeFields(OdDgByteArray& out) const
{
  out.clear();
  auto put = [&out](OdUInt64 v, int bytes) { OdDgRecordFields::putWord(out, v, bytes); };
  put(static_cast<OdUInt16>(m_word), 2);
  put(m_flags, 2);
  put(m_owner, 8);
  OdUInt64 bits = 0;
  std::memcpy(&bits, &m_real1, 8);
  put(bits, 8);
  std::memcpy(&bits, &m_real2, 8);
  put(bits, 8);
}

CDGLevelTable odDgReadLevelTableFields(const OdDgElement& table)
{
  CDGLevelTable fields;
  const OdDgByteArray& r = table.recordBytes();
  const std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(table.header().attributeStart(), r.size()));
  if (end >= kFieldsAt + CDGLevelTable::kFieldsSize)
    fields.readFields(r.data() + kFieldsAt, end - kFieldsAt);
  return fields;
}

void odDgWriteLevelTableOwner(OdDgElement& table, OdUInt64 owner)
{
  table.assertWriteEnabled();
  CDGLevelTable fields = odDgReadLevelTableFields(table);
  fields.setOwnerAttachmentHandle(owner);
  OdDgByteArray written;
  fields.writeFields(written);
  const OdDgByteArray old = odDgElementOwnData(table);
  OdDgByteArray own(4, 0);
  std::copy_n(old.begin(), std::min<std::size_t>(old.size(), 4), own.begin());
  own.insert(own.end(), written.begin(), written.end());
  if (old.size() > own.size())
    own.insert(own.end(), old.begin() + static_cast<std::ptrdiff_t>(own.size()), old.end());
  const OdDgByteArray record = odDgRecordWithOwnData(table, own);
  const OdUInt16 flags = table.recordFlags();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), table.recordSubType());
  table.rereadOwnRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  table.setRecordFlags(0xFFFF, false);
  table.setRecordFlags(flags, true);
  table.setModified(true);
}

OdDgElementId odDgLevelTableGetAt(const OdDgElement* table, const OdString& name, bool includeErased)
{
  // A level table answers from its index of unique names.
  if (const OdDgTable* t = dynamic_cast<const OdDgTable*>(table))
    if (t->hasUniqueNames())
      return t->getAt(name, includeErased);
  OdDgElementId found;
  forEachLevel(table, includeErased, [&](const OdDgElementId& id, const OdDgElement& e) {
    if (e.getStringLinkageText(OdDgLevelKeys::kName).compare(name) != 0)
      return true;
    found = id;
    return false;
  });
  return found;
}

OdDgElementId odDgLevelTableGetAtEntryId(const OdDgElement* table, OdUInt32 entryId, bool includeErased)
{
  if (const OdDgTable* t = dynamic_cast<const OdDgTable*>(table))
    if (t->hasUniqueNames())
      return t->getAtEntryId(entryId, includeErased);
  OdDgElementId found;
  forEachLevel(table, includeErased, [&](const OdDgElementId& id, const OdDgElement& e) {
    if (readU32(e.recordBytes(), kEntryIdAt) != entryId)
      return true;
    found = id;
    return false;
  });
  return found;
}

namespace
{
// The number index of a level table brought up to date; null for any other
// table, whose look-ups walk. Levels appended since it was built are taken
// in; any other change of the list, a level's number set through the level
// (OdDgLevelTable::levelNumberChanged), or an erased level it could not read
// coming back, builds it again. Erased levels are kept, at the number their
// loaded record has, so that erasing and reviving need no rebuild.
OdDgLevelTable::NumberIndex* levelNumbers(const OdDgElement* table)
{
  const OdDgLevelTable* levels = dynamic_cast<const OdDgLevelTable*>(table);
  if (!levels)
    return nullptr;
  OdDgLevelTable::NumberIndex& index = levels->numberIndex();
  const std::vector<OdDgElementId>& children = table->childIds();
  bool revived = false;
  for (const OdDgElementId& id : index.unread)
    revived = revived || !id.isErased();
  if (index.built && !revived && index.generation == table->childListGeneration())
    return &index;
  if (!index.built || revived || index.rewrites != table->childListRewrites() || index.count > children.size())
    index = OdDgLevelTable::NumberIndex();
  for (std::size_t i = index.count; i < children.size(); ++i)
  {
    const OdDgElementId& id = children[i];
    OdDgElementPtr e;
    if (id.isErased())
    {
      // The walk passes over an erased level without loading it.
      if (id.stub())
        e = OdDgElement::cast(id.stub()->object.get());
      if (e.isNull())
      {
        index.unread.push_back(id);
        continue;
      }
    }
    else
      e = id.openObject();
    if (!e.isNull() && e->recordType() == 95 && e->recordBytes().size() >= kNumberAt + 4)
      index.levels[readU32(e->recordBytes(), kNumberAt)].push_back(id);
  }
  index.count = children.size();
  index.generation = table->childListGeneration();
  index.rewrites = table->childListRewrites();
  index.built = true;
  return &index;
}

// The level just appended, entered in a number index that was up to date
// before it came (see OdDgTable::indexAppended); else the next look-up
// takes it in.
void indexAppendedNumber(const OdDgElement* table, const OdDgElementId& id, OdUInt32 number)
{
  const OdDgLevelTable* levels = dynamic_cast<const OdDgLevelTable*>(table);
  if (!levels)
    return;
  OdDgLevelTable::NumberIndex& index = levels->numberIndex();
  const std::vector<OdDgElementId>& children = table->childIds();
  if (!index.built || id.isNull() || children.empty() || children.back() != id ||
      index.count + 1 != children.size() || index.rewrites != table->childListRewrites())
    return;
  index.levels[number].push_back(id);
  index.count = children.size();
  index.generation = table->childListGeneration();
}

// Whether the id is a live level whose record holds that number.
bool isLiveLevelAt(const OdDgElementId& id, OdUInt32 number)
{
  if (id.isErased())
    return false;
  OdDgElementPtr e = id.openObject();
  return !e.isNull() && e->recordType() == 95 && e->recordBytes().size() >= kNumberAt + 4 &&
         readU32(e->recordBytes(), kNumberAt) == number;
}

} // namespace

OdDgElementId odDgLevelTableGetAtNumber(const OdDgElement* table, OdUInt32 number)
{
  // The first live level the index holds under the number, checked against
  // its record: one whose number was written past the level's setters is
  // found under its old number, and the index is built again once (as a
  // table's name index does for names written directly).
  for (int pass = 0; pass < 2; ++pass)
  {
    OdDgLevelTable::NumberIndex* index = levelNumbers(table);
    if (!index)
      break;
    const auto at = index->levels.find(number);
    if (at == index->levels.end())
      return OdDgElementId();
    bool moved = false;
    for (const OdDgElementId& id : at->second)
    {
      if (id.isErased())
        continue;
      if (isLiveLevelAt(id, number))
        return id;
      moved = true;
    }
    if (!moved)
      return OdDgElementId();
    index->built = false;
  }
  OdDgElementId found;
  forEachLevel(table, false, [&](const OdDgElementId& id, const OdDgElement& e) {
    if (readU32(e.recordBytes(), kNumberAt) != number)
      return true;
    found = id;
    return false;
  });
  return found;
}

OdUInt32 odDgLevelTableMaxEntryId(const OdDgElement* table)
{
  OdUInt32 top = 0;
  forEachLevel(table, false, [&](const OdDgElementId&, const OdDgElement& e) {
    const OdUInt32 id = readU32(e.recordBytes(), kEntryIdAt);
    if (id != CDGLevel::kDefaultEntryId)
      top = std::max(top, id);
    return true;
  });
  return top;
}

OdUInt32 odDgLevelTableMaxNumber(const OdDgElement* table)
{
  OdUInt32 top = 0;
  forEachLevel(table, false, [&](const OdDgElementId&, const OdDgElement& e) {
    top = std::max(top, readU32(e.recordBytes(), kNumberAt));
    return true;
  });
  return top;
}

OdUInt32 odDgLevelTableLevelCount(const OdDgElement* table)
{
  OdUInt32 n = 0;
  forEachLevel(table, false, [&](const OdDgElementId&, const OdDgElement&) {
    ++n;
    return true;
  });
  return n;
}

OdDgElementId odDgLevelTableAdd(OdDgElement* table, OdDgElement* level)
{
  if (!table || !level)
    throw OdError(eNullObjectPointer);
  table->assertWriteEnabled();
  if (!isLevelRecord(level))
    throw OdError(eNotThatKindOfClass);
  const OdString name = level->getStringLinkageText(OdDgLevelKeys::kName);
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  const OdDgElementId same = odDgLevelTableGetAt(table, name, true);
  if (!same.isNull())
  {
    if (!same.isErased())
      throw OdError(eDuplicateRecordName);
    // Revival: the erased level's identity, entry id and number come back,
    // and the caller's object is the level the table holds under them. A
    // free level takes the identity over; one already in the database
    // trades identities with the old level, which stays erased under the
    // new level's former id and owner.
    OdDgElementPtr old = OdDgElement::cast(same.stub()->object.get());
    if (old.isNull() || old.get() == level)
      throw OdError(eInvalidInput);
    const OdUInt32 entryId = readU32(old->recordBytes(), kEntryIdAt);
    const OdUInt32 number = readU32(old->recordBytes(), kNumberAt);
    const OdResult r = old->erase(false);
    if (r != eOk)
      throw OdError(r);
    old->assertWriteEnabled();
    const OdDgElementId levelId = level->elementId();
    if (!levelId.isNull() && levelId.database() && levelId.getHandle() != 0)
    {
      const OdDgElementId formerOwner = level->storedOwnerId();
      old->swapIdWith(levelId);
      level->storeOwnerId(table->elementId());
      old->storeOwnerId(formerOwner);
      old->erase(true);
    }
    else
      old->handOverTo(level);
    patchU32(*level, kEntryIdAt, entryId);
    patchU32(*level, kNumberAt, number);
    return same;
  }

  OdUInt32 entryId = readU32(level->recordBytes(), kEntryIdAt);
  if (entryId == 0 || !odDgLevelTableGetAtEntryId(table, entryId).isNull())
  {
    entryId = odDgLevelTableMaxEntryId(table) + 1;
    if (entryId == CDGLevel::kDefaultEntryId)
      entryId = CDGLevel::kDefaultEntryId + 1;
  }
  OdUInt32 number = readU32(level->recordBytes(), kNumberAt);
  if (number == 0 || !odDgLevelTableGetAtNumber(table, number).isNull())
    number = odDgLevelTableGetAtNumber(table, entryId).isNull() ? entryId : odDgLevelTableMaxNumber(table) + 1;
  patchU32(*level, kEntryIdAt, entryId);
  patchU32(*level, kNumberAt, number);

  if (level->elementId().isNull())
  {
    OdDgDatabase* db = table->database();
    if (!db)
      throw OdError(eNotInDatabase);
    db->addElement(level, 0, table->elementId());
  }
  odDgAppendTableRecord(table, level);
  // The look-ups above brought the indexes up to date: the new level goes
  // in under what was read of it here, not read from its record again.
  if (const OdDgTable* t = dynamic_cast<const OdDgTable*>(table))
    t->indexAppended(name, odDgIndexedRecordEntryId(*level), level->elementId());
  indexAppendedNumber(table, level->elementId(), number);
  return level->elementId();
}

OdUInt64 odDgLevelTableOwnerFromPath(const OdDgElement& table)
{
  OdDgDatabase* db = table.database();
  if (!db)
    return 0;
  OdDgReferenceAttachPathLinkagePtr path =
      OdDgReferenceAttachPathLinkage::cast(odDgLinkageAt(table, kReferenceAttachPathId, 0).get());
  if (path.isNull() || path->getCount() == 0)
    return 0;
  // The first handle names an attachment of this file; only one already
  // loaded counts, so that asking never loads elements.
  const OdDgElementId first = db->getElementId(path->getId(0));
  if (first.isNull() || !first.isLoaded())
    return 0;
  OdDgElementPtr e = first.openObject();
  const OdRxClass* attachment = OdDgReferenceAttachmentHeader::desc();
  if (e.isNull() || !attachment || !e->isKindOf(attachment))
    return 0;
  if (path->getCount() == 1)
    return path->getId(0);
  // A longer path names an attachment nested in the referenced file; the
  // table then belongs to the reference override the first attachment keeps
  // for the rest of the path, when it keeps one.
  std::vector<OdUInt64> rest;
  for (OdUInt32 i = 1; i < path->getCount(); ++i)
    rest.push_back(path->getId(i));
  const OdDgElementId over = odDgFindReferenceOverride(rest, *e);
  return over.isNull() ? 0 : over.getHandle();
}

bool odDgIsReferenceLevelTable(const OdDgElement& table)
{
  if (table.recordType() != 96 || table.recordSubType() != 1)
    return false;
  if (odDgReadLevelTableFields(table).getOwnerAttachmentHandle() != 0)
    return true;
  return odDgLevelTableOwnerFromPath(table) != 0;
}

OdString odDgLevelTableReferenceFileName(const OdDgElement& table)
{
  return table.getStringLinkageText(OdDgLevelKeys::kName);
}

OdString odDgLevelTableReferenceModelName(const OdDgElement& table)
{
  return table.getStringLinkageText(kReferenceModelNameKey);
}
