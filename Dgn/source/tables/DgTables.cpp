#include "tables/DgTables.h"
#include "tables/DgNewElementFromRecord.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTableChildren.h"
#include "storage/DgProxyElements.h"

#include <algorithm>
#include <new>
#include <set>
#include <string>

#include "database/DgDatabase.h"
#include "storage/DgDeferredLoading.h"
#include "storage/DgFiler.h"
#include "storage/Dgn8FileController.h"
#include "registry/DgElementTypeTable.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "elements/DgRecordOnlyElements.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgOwnRecordElements.h"

namespace
{
// Whether `cls` is the kind's class the database knows or derives from it;
// false while no kind registered one.
bool isDerivedFromKind(const OdRxClass* cls, OdDgDatabaseKindClass which)
{
  const OdRxClass* kind = odDgDatabaseKindClass(which);
  return cls && kind && cls->isDerivedFrom(kind);
}

// The first live member of the kind whose name equals `name` ignoring case
// (view groups and views keep it as string linkage 1); the empty name finds
// the first member without a name.
OdDgElementId memberOfKindByName(const std::vector<OdDgElementId>& ids, OdDgDatabaseKindClass which,
                                 const OdString& name)
{
  const OdRxClass* kind = odDgDatabaseKindClass(which);
  if (!kind)
    return OdDgElementId();
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || !e->isKindOf(kind))
      continue;
    if (e->getStringLinkageText(1).iCompare(name) == 0)
      return id;
  }
  return OdDgElementId();
}
} // namespace

// The two view tables answer by name here, beside the collection base, so
// that a look-up through the base reaches them.
OdDgElementId OdDgViewGroupTable::getAt(const OdString& name) const
{
  return memberOfKindByName(members(), kDgViewGroupClass, name);
}

OdDgElementId OdDgNamedViewTable::getAt(const OdString& name) const
{
  return memberOfKindByName(members(), kDgViewClass, name);
}

// Collections are never stored and have no pair of their own.
#define DG_NO_PAIR_ANSWERS(Name)                                                                  \
  OdInt32 Name::getElementType() const { return -1; }                                            \
  OdInt32 Name::getElementSubType() const { return -1; }
OdDgNonDBROCollectionPtr OdDgNonDBROCollection::cast(const OdRxObject* object)
{
  return OdDgNonDBROCollectionPtr(dynamic_cast<const OdDgNonDBROCollection*>(object));
}
#define DG_COLLECTION_CLASS(Name, Member)                                                         \
  DG_DEFINE_COLLECTION_MEMBERS(Name)                                       \
  DG_NO_PAIR_ANSWERS(Name)                                                                        \
  bool Name::acceptsChildClass(const OdRxClass* cls) const                                        \
  {                                                                                               \
    return cls && Member::desc() && cls->isDerivedFrom(Member::desc());                           \
  }
#define DG_KIND_COLLECTION_CLASS(Name, KindClass)                                                 \
  DG_DEFINE_COLLECTION_MEMBERS(Name)                                       \
  DG_NO_PAIR_ANSWERS(Name)                                                                        \
  bool Name::acceptsChildClass(const OdRxClass* cls) const                                        \
  {                                                                                               \
    return isDerivedFromKind(cls, KindClass);                                                 \
  }
// Rows a kind declares with operations of its own are defined and
// registered by that kind. Rows declared by hand here decide their members
// in their own sources.
#define DG_OWN_KIND_COLLECTION_CLASS(Name, KindClass)
#define DG_OWN_COLLECTION_CLASS(Name, Member)                                                     \
  DG_DEFINE_COLLECTION_MEMBERS(Name)                                       \
  DG_NO_PAIR_ANSWERS(Name)
#include "tables/DgCollectionClasses.def"
#undef DG_OWN_COLLECTION_CLASS
#undef DG_OWN_KIND_COLLECTION_CLASS
#undef DG_KIND_COLLECTION_CLASS
#undef DG_COLLECTION_CLASS
DG_DEFINE_COLLECTION_MEMBERS(OdDgSharedCellDefinitionTable)
DG_DEFINE_COLLECTION_MEMBERS(OdDgViewGroupTable)
DG_DEFINE_COLLECTION_MEMBERS(OdDgNamedViewTable)
DG_NO_PAIR_ANSWERS(OdDgSharedCellDefinitionTable)
DG_NO_PAIR_ANSWERS(OdDgViewGroupTable)
DG_NO_PAIR_ANSWERS(OdDgNamedViewTable)
#undef DG_NO_PAIR_ANSWERS

OdDgPrototypeElementTable::OdDgPrototypeElementTable()
{
  initNewRecord(107, 6, false);
}

bool OdDgPrototypeElementTable::acceptsChildClass(const OdRxClass* cls) const
{
  return isDerivedFromKind(cls, kDgPrototypeElementClass);
}

OdDgElementId OdDgPrototypeElementTable::add(OdDgElement* prototype)
{
  assertWriteEnabled(false, true);
  const OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  OdString name;
  OdUInt16 index = 0;
  if (prototype && prototype->elementId().isNull() && hooks.prototypeKey &&
      hooks.prototypeKey(*prototype, name, index))
  {
    const OdDgElementId held = getAt(name);
    if (!held.isNull())
      return held;
    if (!getAtIndex(index).isNull() && hooks.setPrototypeIndex)
      hooks.setPrototypeIndex(*prototype, getFreeIndex());
  }
  OdDgNonDBROCollection::add(prototype);
  if (!prototype)
    return OdDgElementId();
  // The database writes the non-model elements it files: a prototype only
  // the table lists would be found by name now and be gone after a save.
  // An element a read (or an earlier add) filed is not filed twice.
  const OdDgElementId id = prototype->elementId();
  if (OdDgDatabase* db = owningDatabase())
  {
    const std::vector<OdDgElementId>& filed = db->collection(kDgPrototypeElements);
    if (std::find(filed.begin(), filed.end(), id) == filed.end())
      db->addNonModelElement(id);
  }
  return id;
}

OdDgElementId OdDgPrototypeElementTable::getAt(const OdString& name) const
{
  return odDgFindPrototype(members(), &name, 0);
}

OdDgElementId OdDgPrototypeElementTable::getAtIndex(OdUInt16 index) const
{
  return odDgFindPrototype(members(), nullptr, index);
}

OdUInt16 OdDgPrototypeElementTable::getFreeIndex() const
{
  return odDgFreePrototypeIndex(members());
}

namespace
{
// Name and index of a live prototype member; false for anything else.
bool prototypeKeyOf(const OdDgElementId& id, OdString& name, OdUInt16& index)
{
  const auto key = odDgDatabaseHooks().prototypeKey;
  if (!key || id.isNull() || id.isErased())
    return false;
  OdDgElementPtr e = id.openObject();
  return !e.isNull() && key(*e, name, index);
}
} // namespace

OdDgElementId odDgFindPrototype(const std::vector<OdDgElementId>& members, const OdString* name, OdUInt16 index)
{
  OdDgElementIteratorPtr it = odDgCreateElementIterator(&members, true, true);
  for (; !it->done(); it->step())
  {
    const OdDgElementId id = it->item();
    OdString n;
    OdUInt16 i = 0;
    if (prototypeKeyOf(id, n, i) && (name ? n == *name : i == index))
      return id;
  }
  return OdDgElementId();
}

OdUInt16 odDgFreePrototypeIndex(const std::vector<OdDgElementId>& members)
{
  std::set<OdUInt16> taken;
  for (const OdDgElementId& id : members)
  {
    OdString n;
    OdUInt16 i = 0;
    if (prototypeKeyOf(id, n, i))
      taken.insert(i);
  }
  OdUInt16 index = 1;
  while (taken.count(index) && index != 0xFFFF)
    ++index;
  return index;
}

OdDgElementId OdDgNonDBROCollection::getFirstListItem(OdUInt32 index) const
{
  if (index >= m_members.size())
    throw OdError(eInvalidIndex);
  return m_members[index];
}

void OdDgNonDBROCollection::addNonResident(OdDgElement* element)
{
  assertWriteEnabled();
  if (!element)
    return;
  if (!acceptsChildClass(element->isA()))
    throw OdError(eNotThatKindOfClass);
  if (owningDatabase())
  {
    add(element);
    return;
  }
  if (!element->elementId().isNull())
    throw OdError(eWrongDatabase);
  holdPendingChild(element);
}

void OdDgNonDBROCollection::bindToDatabase(OdDgDatabase* db)
{
  m_owner = db;
  if (!db)
    return;
  // The held ones in their order; a pending id that is no stub of ours
  // (none is put there for a collection) stays.
  while (hasOwnedStubs())
  {
    const auto held = std::find_if(m_pendingChildren.begin(), m_pendingChildren.end(),
                                   [this](const OdDgElementId& id) { return heldPendingChild(id) != nullptr; });
    if (held == m_pendingChildren.end())
    {
      freeOwnedStubs();
      break;
    }
    const OdDgElementId heldId = *held;
    OdDgElementPtr element(heldPendingChild(heldId));
    if (element->elementId().isNull())
      db->addElement(element.get(), 0);
    else if (element->database() != db)
      throw OdError(eWrongDatabase);
    add(element->elementId());
    freeOwnedStub(heldId);
  }
}

void OdDgNonDBROCollection::adoptPendingChildren() const
{
  if (OdDgDatabase* db = database())
    if (hasOwnedStubs())
      const_cast<OdDgNonDBROCollection*>(this)->bindToDatabase(db);
  OdDgElement::adoptPendingChildren();
}

bool OdDgNonDBROCollection::add(const OdDgElementId& id)
{
  if (id.isNull() || !m_index.insert(id.stub()).second)
    return false;
  m_members.push_back(id);
  ++m_generation;
  return true;
}

void OdDgNonDBROCollection::removeElementId(const OdDgElementId& id)
{
  const auto member = std::find(m_members.begin(), m_members.end(), id);
  if (member != m_members.end())
  {
    m_index.erase(member->stub());
    m_members.erase(member);
    ++m_generation;
    ++m_rewrites;
    return;
  }
  releasePendingChild(id);
}

OdDgElementId OdDgNonDBROCollection::getAt(const OdString&) const
{
  return OdDgElementId();
}

bool OdDgNonDBROCollection::acceptsChildClass(const OdRxClass*) const
{
  return true;
}

void OdDgNonDBROCollection::add(OdDgElement* element)
{
  assertWriteEnabled();
  if (!element)
    return;
  if (!acceptsChildClass(element->isA()))
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = owningDatabase();
  if (!element->elementId().isNull())
  {
    if (element->database() != db)
      throw OdError(eWrongDatabase);
  }
  else
  {
    if (!db)
      throw OdError(eNoDatabase);
    db->addElement(element, 0);
  }
  add(element->elementId());
}

void OdDgNonDBROCollection::collectReferences(OdDgFiler* filer) const
{
  OdDgElement::collectReferences(filer);
  if (!filer || filer->filerType() != OdDgFiler::kWblockCloneFiler)
    return;
  for (const OdDgElementId& id : m_members)
    if (!id.isNull() && !id.isErased())
      filer->writeIdB(id);
}

bool OdDgNonDBROCollection::has(const OdDgElementId& id) const
{
  return m_index.count(id.stub()) != 0;
}

void odDgRegisterCollectionClasses()
{
  // What this start registered, taken back newest first when a later
  // registration fails: a class someone else registered stays theirs.
  std::vector<void (*)()> undo;
  try
  {
#define DG_COLLECTION_CLASS(Name, Member)                                                         \
  Name::rxInit();                                                                                 \
  undo.push_back(&Name::rxUninit);
#define DG_OWN_KIND_COLLECTION_CLASS(Name, KindClass)
#include "tables/DgCollectionClasses.def"
#undef DG_OWN_KIND_COLLECTION_CLASS
#undef DG_COLLECTION_CLASS
    OdDgSharedCellDefinitionTable::rxInit();
    undo.push_back(&OdDgSharedCellDefinitionTable::rxUninit);
    OdDgViewGroupTable::rxInit();
    undo.push_back(&OdDgViewGroupTable::rxUninit);
    OdDgNamedViewTable::rxInit();
    undo.push_back(&OdDgNamedViewTable::rxUninit);
  }
  catch (...)
  {
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
      (*it)();
    throw;
  }
}

void odDgUnregisterCollectionClasses()
{
  if (OdDgNamedViewTable::desc())
    OdDgNamedViewTable::rxUninit();
  if (OdDgViewGroupTable::desc())
    OdDgViewGroupTable::rxUninit();
  if (OdDgSharedCellDefinitionTable::desc())
    OdDgSharedCellDefinitionTable::rxUninit();
#define DG_COLLECTION_CLASS(Name, Member)                                                         \
  if (Name::desc())                                                                               \
    Name::rxUninit();
#define DG_OWN_KIND_COLLECTION_CLASS(Name, KindClass)
#include "tables/DgCollectionClasses.def"
#undef DG_OWN_KIND_COLLECTION_CLASS
#undef DG_COLLECTION_CLASS
}

namespace
{
void putU16(OdDgByteArray& b, std::size_t at, OdUInt16 v) { OdByteWriter(b.data(), b.size()).u16At(at, v); }
void putU32(OdDgByteArray& b, std::size_t at, OdUInt32 v) { OdByteWriter(b.data(), b.size()).u32At(at, v); }
void putU64(OdDgByteArray& b, std::size_t at, OdUInt64 v) { OdByteWriter(b.data(), b.size()).u64At(at, v); }

// Header of a record of `size` bytes without linkages.
OdDgByteArray newRecord(OdInt16 type, OdUInt16 flags, std::size_t size, OdUInt32 word, OdUInt64 handle)
{
  OdDgByteArray r(size, 0);
  putU16(r, 4, static_cast<OdUInt16>(type));
  putU16(r, 6, flags);
  putU32(r, 8, static_cast<OdUInt32>((size - 4) / 2));
  putU32(r, 12, static_cast<OdUInt32>((size - 4) / 2));
  putU32(r, 16, word);
  putU64(r, 20, handle);
  return r;
}

// Appends a name string linkage (id 0x56D2, string 1: UTF-8, zero ended),
// after the fields, and makes the header's sizes say so.
void appendNameLinkage(OdDgByteArray& r, const OdString& name)
{
  const std::string text = name.toUtf8();
  std::size_t bytes = 12 + text.size() + 1;
  bytes = (bytes + 7) & ~std::size_t(7);
  // The linkage head holds its size in 12 bits of words.
  if (bytes / 2 - 1 > 0x0FFF)
    throw OdError(eOutOfRange, OdString("The name is too long for a record"));
  OdDgByteArray l(bytes, 0);
  putU16(l, 0, static_cast<OdUInt16>(0x1000 | (bytes / 2 - 1)));
  putU16(l, 2, 0x56D2);
  putU32(l, 4, 1);
  putU32(l, 8, static_cast<OdUInt32>(text.size() + 1));
  std::copy(text.begin(), text.end(), l.begin() + 12);
  r.insert(r.end(), l.begin(), l.end());
  putU32(r, 8, static_cast<OdUInt32>((r.size() - 4) / 2));
}

// Where the record comes from: reading takes it as stored, but one made
// here is still a new element (new, modified, open for write), so that
// what it joins announces it.
enum class RecordSource
{
  kMadeHere,
  kStored
};

OdDgElementPtr elementFromRecord(const OdDgByteArray& record, OdUInt32 tableSubtype, RecordSource source)
{
  OdDgRecordKey key;
  key.read(record.data(), record.size(), tableSubtype);
  // As the loader does: a type no class reads is kept in a proxy.
  OdDgElementPtr element = createElementForKey(key);
  element->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  if (source == RecordSource::kMadeHere)
    element->setRecordFlags(OdDgRecordFlags::kNewRecord, true);
  return element;
}

constexpr std::size_t kComponentCountAt = 36;
} // namespace

OdDgByteArray odDgNewTableRecordBytes(OdUInt32 subtype, OdUInt64 handle)
{
  // Tables are complex records (their table records follow them); a few
  // carry initial bytes of their own after the component count.
  OdUInt16 flags = OdDgRecord::kComplexFlag;
  // Memory running out while the bytes are sized is the library's own
  // error, as everywhere a record is built.
  try
  {
    OdDgByteArray extra(4, 0);                     // one 32-bit 0 when a table has nothing else
    switch (subtype)
    {
    case 2:
    case 3:
      flags |= 0x0400;
      break;
    case 4:
      flags |= 0x4400;
      extra.assign(12, 0);
      putU16(extra, 0, 1);
      putU32(extra, 4, 0xFFFFFFFFu);
      break;
    case 5:
    case 18:
      // The dimension style and material tables start with 28 zero bytes
      // of their own.
      extra.assign(28, 0);
      break;
    default:
      break;
    }
    OdDgByteArray r = newRecord(96, flags, OdDgRecord::kHeaderSize + 4 + extra.size(), subtype, handle);
    std::copy(extra.begin(), extra.end(), r.begin() + static_cast<std::ptrdiff_t>(kComponentCountAt + 4));
    return r;
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
}

OdDgElementPtr odDgCreateTable(OdUInt32 subtype)
{
  // Read as stored, not made new: reference level tables are written to
  // while other holders have them open for read, which a new table (open
  // for write) would refuse.
  return elementFromRecord(odDgNewTableRecordBytes(subtype, 0), 0, RecordSource::kStored);
}

OdDgElementPtr odDgCreateNewTable(OdUInt32 subtype)
{
  return elementFromRecord(odDgNewTableRecordBytes(subtype, 0), 0, RecordSource::kMadeHere);
}

namespace
{
OdDgElementPtr elementFromWholeRecord(const OdDgByteArray& record, RecordSource source)
{
  if (record.size() < OdDgRecord::kHeaderSize)
    throw OdError(eInvalidInput);
  return elementFromRecord(record, 0, source);
}
} // namespace

OdDgElementPtr odDgCreateElementFromRecord(const OdDgByteArray& record)
{
  return elementFromWholeRecord(record, RecordSource::kStored);
}

OdDgElementPtr odDgCreateNewElementFromRecord(const OdDgByteArray& record)
{
  return elementFromWholeRecord(record, RecordSource::kMadeHere);
}

OdDgElementPtr odDgCreateLevelRecord(const OdString& name, OdUInt32 entryId)
{
  // Entry id, then the parent level's (none); a new level is displayed and
  // plotted and has no time stamp; the rest of the level's fields start
  // at 0.
  OdDgByteArray r = newRecord(95, 0x4480, OdDgRecord::kHeaderSize + 72, 1, 0);
  putU32(r, 36, entryId);
  putU32(r, 40, 0xFFFFFFFFu);
  // A new level is shown and plotted, with the record's defaults: a level
  // made hidden would hide every element put on it (the default level of a
  // new database included).
  putU16(r, 44, 2);
  putU16(r, 46, 0x0260);
  putU32(r, 48, 0xFFFFFFFFu);
  appendNameLinkage(r, name);
  return elementFromRecord(r, 1, RecordSource::kMadeHere);
}

OdString odDgTableRecordName(const OdDgElement* record)
{
  // The element reads both stored forms of the text (8-bit with its marker,
  // and the 16-bit form files use) and sees a name changed since the record
  // bytes were last written.
  return record ? record->getStringLinkageText(1) : OdString();
}

void odDgSetTableRecordName(OdDgElement* record, const OdString& name)
{
  if (!record)
    throw OdError(eNullObjectPointer);
  OdDgByteArray r = record->recordBytes();
  if (r.size() < OdDgRecord::kHeaderSize)
    throw OdError(eInvalidInput);
  std::size_t at = static_cast<std::size_t>(std::min<OdUInt64>(record->header().attributeStart(), r.size()));
  // Take out every name linkage; other linkages keep their order.
  while (at + 4 <= r.size())
  {
    const OdByteReader bytes(r.data(), r.size());
    const OdUInt16 head = bytes.u16At(at);
    const OdUInt16 id = bytes.u16At(at + 2);
    const std::size_t size = 2u * ((head & 0x0FFFu) + 1u);
    if (size < 4 || size > r.size() - at)
      break;
    bool isName = false;
    if (id == 0x56D2 && size >= 12)
      isName = bytes.u32At(at + 4) == 1;
    if (isName)
      r.erase(r.begin() + static_cast<std::ptrdiff_t>(at), r.begin() + static_cast<std::ptrdiff_t>(at + size));
    else
      at += size;
  }
  appendNameLinkage(r, name);
  // The record is replaced past the write gate: an open transaction keeps
  // its state first, also when it was opened for write before the
  // transaction began (opening it then recorded nothing).
  if (OdDgDatabase* db = record->database())
    db->recordChange(record->elementId());
  OdDgRecordKey key;
  key.read(r.data(), r.size(), record->recordSubType());
  record->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
}

OdUInt32 odDgTableRecordEntryId(const OdDgElement* record)
{
  if (!record || record->recordBytes().size() < OdDgRecord::kHeaderSize + 4)
    return 0;
  const OdDgByteArray& r = record->recordBytes();
  return OdByteReader(r.data(), r.size()).u32At(OdDgRecord::kHeaderSize);
}

void odDgAppendTableRecord(OdDgElement* table, OdDgElement* record)
{
  if (!table || !record)
    throw OdError(eNullObjectPointer);
  if (record->recordType() != 95 || table->recordType() != 96)
    throw OdError(eNotThatKindOfClass);
  if (record->elementId().isNull())
    throw OdError(eNotInDatabase);
  // The table changes: an open transaction keeps its state first.
  if (OdDgDatabase* db = table->database())
    db->recordChange(table->elementId());
  table->appendChildId(record->elementId());
  record->storeOwnerId(table->elementId());
  // Components of a table are flat records, so the stored count is the
  // number of live components.
  OdUInt32 count = 0;
  for (const OdDgElementId& id : table->childIds())
    if (!id.isErased())
      ++count;
  OdUInt8 bytes[4];
  OdByteWriter(bytes, sizeof bytes).u32At(0, count);
  if (!table->patchRecord(kComponentCountAt, bytes, 4))
    throw OdError(eInvalidInput);
}

OdDgElementId odDgTableGetAt(const OdDgElement* table, const OdString& name, bool getErased)
{
  if (!table)
    return OdDgElementId();
  if (const OdDgTable* t = dynamic_cast<const OdDgTable*>(table))
    return t->getAt(name, getErased);
  // A complex element of another class: its components are walked.
  for (const OdDgElementId& id : table->childIds())
  {
    OdDgElementPtr e = odDgTableChildElement(id, getErased);
    if (e.get() && odDgTableRecordName(e.get()) == name)
      return id;
  }
  return OdDgElementId();
}

OdDgElementId odDgTableGetAtEntryId(const OdDgElement* table, OdUInt32 entryId, bool getErased)
{
  if (!table)
    return OdDgElementId();
  if (const OdDgTable* t = dynamic_cast<const OdDgTable*>(table))
    return t->getAtEntryId(entryId, getErased);
  for (const OdDgElementId& id : table->childIds())
  {
    OdDgElementPtr e = odDgTableChildElement(id, getErased);
    if (e.get() && odDgTableRecordEntryId(e.get()) == entryId)
      return id;
  }
  return OdDgElementId();
}

bool OdDgSharedCellDefinitionTable::acceptsChildClass(const OdRxClass* cls) const
{
  return isDerivedFromKind(cls, kDgSharedCellDefinitionClass);
}

void OdDgSharedCellDefinitionTable::add(OdDgElement* definition)
{
  assertWriteEnabled();
  if (!definition)
    throw OdError(eNullObjectPointer);
  if (!odDgIsDatabaseKind(*definition, kDgSharedCellDefinitionClass))
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = owningDatabase();
  if (!db)
    throw OdError(eNoDatabase);
  if (definition->elementId().isNull())
    db->addElement(definition, 0);
  else if (definition->database() != db)
    throw OdError(eWrongDatabase);
  add(definition->elementId());
  // The table is a view of the non-model elements; a definition not listed
  // there would be dropped by the next save.
  db->addNonModelElement(definition->elementId());
}

namespace
{
// The name a definition is found by: the resolver's for one a partial read
// left unloaded (it is not loaded for this), else the name as it stands in
// the linkages, renames not yet written back into the record included.
bool definitionName(const OdDgElementId& id, OdString& name)
{
  if (!id.isLoaded() && !id.isErased())
    if (const OdDgElementResolver* r = dynamic_cast<const OdDgElementResolver*>(id.stub()->object.get()))
    {
      name = r->entryName;
      return true;
    }
  // An erased definition keeps its element on the stub.
  OdDgElementPtr e = id.isErased() ? OdDgElementPtr(dynamic_cast<OdDgElement*>(id.stub()->object.get()))
                                   : id.openObject();
  if (e.isNull())
    return false;
  name = e->getStringLinkageText(1);
  return true;
}
} // namespace

void OdDgSharedCellDefinitionTable::buildNameIndex() const
{
  m_names.clear();
  indexNamesFrom(0);
}

void OdDgSharedCellDefinitionTable::indexNamesFrom(std::size_t first) const
{
  const std::vector<OdDgElementId>& ids = members();
  for (std::size_t i = first; i < ids.size(); ++i)
  {
    const OdDgElementId& id = ids[i];
    OdString name;
    if (!id.isNull() && id.stub() && definitionName(id, name))
      m_names[name.toStdWString()].push_back(id);
  }
  m_namesStale = false;
  m_namesGeneration = memberGeneration();
  m_namesRewrites = memberRewrites();
  m_namesCount = ids.size();
}

void OdDgSharedCellDefinitionTable::refreshNameIndex() const
{
  if (!m_namesStale && m_namesGeneration == memberGeneration())
    return;
  // A table filled one definition at a time, each looked up as the next
  // comes, indexed all of them again at every look-up.
  if (!m_namesStale && m_namesRewrites == memberRewrites() && m_namesCount <= members().size())
    indexNamesFrom(m_namesCount);
  else
    buildNameIndex();
}

OdDgElementId OdDgSharedCellDefinitionTable::getAt(const OdString& name, bool includeErased) const
{
  refreshNameIndex();
  for (int pass = 0; pass < 2; ++pass)
  {
    const auto it = m_names.find(name.toStdWString());
    if (it == m_names.end())
      return OdDgElementId();
    bool renamed = false;
    for (const OdDgElementId& id : it->second)
    {
      if (id.isErased() && !includeErased)
        continue;
      // A definition whose name was written past the table is found
      // under its new name once the index is built again.
      OdString now;
      if (definitionName(id, now) && now == name)
        return id;
      renamed = true;
    }
    if (!renamed)
      return OdDgElementId();
    buildNameIndex();
  }
  return OdDgElementId();
}

void OdDgSharedCellDefinitionTable::renameEntry(const OdString& oldName, const OdString& newName,
                                                const OdDgElementId& id)
{
  if (m_namesStale || m_namesGeneration != memberGeneration())
  {
    // Built afresh on the next look-up: the members indexed so far may
    // hold the renamed one under its old name.
    m_namesStale = true;
    return;
  }
  auto it = m_names.find(oldName.toStdWString());
  if (it != m_names.end())
  {
    it->second.erase(std::remove(it->second.begin(), it->second.end(), id), it->second.end());
    if (it->second.empty())
      m_names.erase(it);
  }
  // Member order decides among definitions of one name.
  std::vector<OdDgElementId>& list = m_names[newName.toStdWString()];
  list.push_back(id);
  std::stable_sort(list.begin(), list.end(), [this](const OdDgElementId& a, const OdDgElementId& b) {
    const auto& m = members();
    return std::find(m.begin(), m.end(), a) < std::find(m.begin(), m.end(), b);
  });
}
