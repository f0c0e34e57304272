// The dictionary tree after a read and before a save: stored dictionary
// tables and their records hand their identities to dictionaries.
#include <algorithm>
#include <set>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgElementUndo.h"
#include "tables/DgTableRecord.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "record/DgElementRecord.h"
#include "record/DgRecordView.h"
#include "OdError.h"
#include "elements/DgRecordOnlyElements.h"
#include "tables/DgTables.h"

namespace
{
// Rebuilds run on loaded files whose elements may be erased: they count too.
OdDgElementPtr openIncludingErased(const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgElementPtr();
  if (!id.isErased())
    return id.openObject();
  return OdDgElementPtr(dynamic_cast<OdDgElement*>(id.stub()->object.get()));
}

// Puts the undo switch back on every way out.
struct UndoSuspension
{
  OdDgDatabase& db;
  bool was;
  explicit UndoSuspension(OdDgDatabase& database)
    : db(database), was(database.isUndoRecordingSuspended())
  {
    db.setUndoRecordingSuspended(true);
  }
  ~UndoSuspension() { db.setUndoRecordingSuspended(was); }
};

// A dictionary that takes over `element`'s identity. It keeps the stored
// record, X-attributes and components: a save writes them as they were.
OdDgElementPtr handOverToDictionary(OdDgElement& element)
{
  OdDgElementPtr dictionary = OdDgElement::cast(OdDgDictionary::desc()->create().get());
  if (dictionary.isNull())
    throw OdError(eNotThatKindOfClass);
  dictionary->copyRecordFrom(element);
  const bool modified = element.isModified();
  odDgHandOver(element, *dictionary, nullptr);
  // The entries are the dictionary's in its new form.
  odDgMoveChildrenTo(element, *dictionary);
  // Converting what was read is no change of the drawing.
  dictionary->setModified(modified);
  return dictionary;
}

bool listed(const OdDgElement& element, const OdDgElementId& id)
{
  const std::vector<OdDgElementId>& children = element.childIds();
  return std::find(children.begin(), children.end(), id) != children.end();
}

OdUInt64 leadingValue(const OdDgByteArray& data)
{
  // Fewer than 8 bytes read as the low bytes of the value.
  OdUInt8 bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(8, data.size())), bytes);
  return OdByteReader(bytes, 8).readU64();
}

OdUInt16 word16(const OdDgByteArray& data, std::size_t at)
{
  if (at + 2 > data.size())
    return 0;
  return OdByteReader(data.data(), data.size()).u16At(at);
}

// The first dictionary table that a dependency linkage of the record names.
OdDgElementId childTableOf(const OdDgElement& record, OdDgDatabase& db)
{
  auto dependencies = odDgDatabaseHooks().dependencyHandles;
  if (!dependencies)
    return OdDgElementId();
  std::vector<OdUInt64> handles;
  dependencies(record, handles);
  for (OdUInt64 handle : handles)
  {
    const OdDgElementId id = db.getElementId(handle);
    OdDgElementPtr e = openIncludingErased(id);
    if (e.get() && e->isKindOf(OdDgDictionaryTable::desc()))
      return id;
  }
  return OdDgElementId();
}
} // namespace

void OdDgDatabase::rebuildDictionaries()
{
  UndoSuspension suspended(*this);
  OdDgElementIdSet visited;
  // Elements of a partial read that still wait for their records stay
  // waiting (the header is never one of them).
  const OdDgElementPtr header = getDesignFileHeader();
  const OdUInt64 rootHandle = OdDgHeaderSettings(header.get()).getDictionaryTableHandle();
  const OdDgElementId rootId = rootHandle ? getElementId(rootHandle) : OdDgElementId();
  OdDgElementPtr root = openIncludingErased(rootId);
  if (root.get() && root->isKindOf(OdDgDictionaryTable::desc()))
  {
    visited.insert(rootId);
    const std::vector<OdDgElementId> entries = root->childIds();
    OdDgElementPtr rootDictionary = handOverToDictionary(*root);
    // The root is written back to the table whose identity it took.
    if (OdDgDictionary* d = dynamic_cast<OdDgDictionary*>(rootDictionary.get()))
      d->setSourceTableId(rootId);
    m_rootDictionaryId = rootId;
    m_dictionaries[rootId] = DictionaryInfo();
    convertDictionaryRecords(rootId, entries, visited);
  }
  // Tables an earlier rebuild met stay with the tree: a save fills them
  // with their dictionary's entries again.
  OdDgElementIdSet known;
  if (!m_rootDictionaryId.isNull())
    known.insert(m_rootDictionaryId);
  for (const auto& entry : m_dictionaries)
    if (!entry.second.childTable.isNull())
      known.insert(entry.second.childTable);
  // Every dictionary table the tree did not reach is filed as a general
  // non-model element; those it reached keep no entries, which are their
  // dictionaries' now.
  std::vector<OdDgElementId>& dictionaries = m_collections[kDgDictionaries];
  std::vector<OdDgElementId> kept, moved;
  for (const OdDgElementId& id : dictionaries)
  {
    if (visited.count(id) && !id.isErased())
    {
      kept.push_back(id);
      OdDgElementPtr table = openIncludingErased(id);
      if (table.get() && table->isKindOf(OdDgDictionaryTable::desc()))
      {
        const bool modified = table->isModified();
        const std::vector<OdDgElementId> entries = table->childIds();
        for (const OdDgElementId& entry : entries)
          table->removeChildId(entry);
        table->setModified(modified);
      }
    }
    else if (id.isErased() || visited.count(id) || known.count(id))
      kept.push_back(id);
    else
      moved.push_back(id);
  }
  if (moved.empty())
    return;
  dictionaries = kept;
  std::vector<OdDgElementId>& general = m_collections[kDgOtherNonModelElements];
  general.insert(general.end(), moved.begin(), moved.end());
  // Collection objects handed out already follow the move.
  OdDgNonDBROCollection* from = m_collectionObjects[kDgDictionaries].get();
  OdDgNonDBROCollection* to = m_collectionObjects[kDgOtherNonModelElements].get();
  for (const OdDgElementId& id : moved)
  {
    if (to)
      to->add(id);
    if (from)
      from->removeElementId(id);
  }
}

void OdDgDatabase::convertDictionaryRecords(const OdDgElementId& parent, const std::vector<OdDgElementId>& entries,
                                            OdDgElementIdSet& visited)
{
  // Depth first in entry order, on a stack of our own: a file can chain
  // tables deeper than the call stack would allow.
  struct Level
  {
    OdDgElementId parent;
    std::vector<OdDgElementId> entries;
    std::size_t next = 0;
  };
  std::vector<Level> stack;
  stack.push_back(Level{parent, entries, 0});
  while (!stack.empty())
  {
    Level& level = stack.back();
    if (level.next >= level.entries.size())
    {
      stack.pop_back();
      continue;
    }
    const OdDgElementId id = level.entries[level.next++];
    const OdDgElementId owner = level.parent;
    OdDgElementPtr record = openIncludingErased(id);
    if (record.isNull() || !record->isKindOf(OdDgDictionaryTableRecord::desc()))
      continue;
    OdDgTableRecordPtr asRecord = OdDgTableRecord::cast(record.get());
    DictionaryInfo info;
    info.name = asRecord->getName();
    info.value = leadingValue(asRecord->ownData());
    const OdDgElementId table = childTableOf(*record, *this);
    OdDgElementPtr dictionary = handOverToDictionary(*record);
    dictionary->storeOwnerId(owner);
    // The root took its entries with the table's identity; deeper
    // dictionaries list the entries their tables held.
    if (OdDgElementPtr parentDictionary = openIncludingErased(owner))
      if (!listed(*parentDictionary, id))
        parentDictionary->appendChildId(id);
    if (OdDgElementStub* stub = id.stub())
      stub->owner = owner.stub();
    if (table.isNull() || visited.count(table))
    {
      m_dictionaries[id] = info;
      continue;
    }
    visited.insert(table);
    // The link to the table is how files keep the tree; the dictionary
    // holds its entries itself, and a save links a table again.
    if (auto drop = odDgDatabaseHooks().dropDependencyOn)
    {
      const bool modified = dictionary->isModified();
      drop(*dictionary, table.getHandle());
      dictionary->setModified(modified);
    }
    OdDgElementPtr tableElement = openIncludingErased(table);
    const OdDgByteArray own = odDgElementOwnData(*tableElement);
    info.childTable = table;
    // The two words after the table's entry count.
    info.tableSettings[0] = word16(own, 4);
    info.tableSettings[1] = word16(own, 6);
    m_dictionaries[id] = info;
    if (OdDgDictionary* d = dynamic_cast<OdDgDictionary*>(dictionary.get()))
    {
      const OdDgDictionaryTable* t = dynamic_cast<const OdDgDictionaryTable*>(tableElement.get());
      d->takeEntryTable(table, info.tableSettings[0], info.tableSettings[1], t ? t->getItemHandle() : 0);
    }
    // `level` may move with the push.
    stack.push_back(Level{id, tableElement->childIds(), 0});
  }
}

void OdDgDatabase::rebuildDictionariesForSave()
{
  UndoSuspension suspended(*this);
  rebuildDictionaries();
}

OdDgElementPtr OdDgDatabase::getRootDictionary(int mode)
{
  if (mode != kDgOpenForWrite)
    return m_rootDictionaryId.openObject();
  if (m_rootDictionaryId.isNull())
    createRootDictionary();
  return openForWrite(m_rootDictionaryId);
}

void OdDgDatabase::createRootDictionary()
{
  // The stored form first (a dictionary table the header names), which the
  // rebuild turns into the root dictionary as it does after a read.
  getDictionaryTable(kDgOpenForWrite);
  rebuildDictionaries();
}

const OdDgDatabase::DictionaryInfo* OdDgDatabase::getDictionaryInfo(const OdDgElementId& id) const
{
  auto it = m_dictionaries.find(id);
  return it == m_dictionaries.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// The stored form for a save

namespace
{
// Dependency linkages of dictionary records that name their entry tables.
constexpr OdUInt16 kDictionaryLinkApp = 9994;
constexpr OdUInt32 kDictionaryKind = 9;
constexpr OdUInt16 kNameLinkage = 0x56D2;

// The element's record as it stands, when it is a record of `type` and the
// dictionary kind; empty otherwise.
OdDgByteArray storedDictionaryRecord(const OdDgElement& element, OdInt16 type)
{
  OdDgByteArray bytes;
  element.writeRecord(bytes);
  if (bytes.size() < OdDgRecord::kHeaderSize)
    return OdDgByteArray();
  OdDgElementHeader header;
  OdByteReader reader(bytes.data(), bytes.size());
  header.read(reader);
  if (header.type != type || header.levelOrSubtype != kDictionaryKind)
    return OdDgByteArray();
  return bytes;
}

void putU16(OdDgByteArray& r, std::size_t at, OdUInt16 v) { OdByteWriter(r.data(), r.size()).u16At(at, v); }
void putU32(OdDgByteArray& r, std::size_t at, OdUInt32 v) { OdByteWriter(r.data(), r.size()).u32At(at, v); }
void putU64(OdDgByteArray& r, std::size_t at, OdUInt64 v) { OdByteWriter(r.data(), r.size()).u64At(at, v); }

// A new element of the class the record names, stamped with `handle`.
OdDgElementPtr elementOfRecord(OdDgByteArray bytes, OdUInt64 handle, const OdRxClass* expected)
{
  OdDgRecordEditor(bytes).setElementId(handle);
  OdDgElementPtr e = odDgCreateElementFromRecord(bytes);
  if (e.isNull() || !expected || !e->isKindOf(expected))
    throw OdError(eNotThatKindOfClass);
  return e;
}

// The table record a dictionary is stored as: the record it was read from
// where it keeps one, else a new one with its value, linkages and name.
OdDgElementPtr recordForDictionary(const OdDgElement& dictionary, const OdDgDatabase::DictionaryInfo* info)
{
  const OdUInt64 handle = dictionary.elementId().getHandle();
  OdDgByteArray bytes = storedDictionaryRecord(dictionary, 95);
  const bool stored = !bytes.empty();
  if (!stored)
  {
    bytes.assign(OdDgRecord::kHeaderSize + 8, 0);
    putU16(bytes, 4, 95);
    putU32(bytes, 8, static_cast<OdUInt32>((bytes.size() - 4) / 2));
    putU32(bytes, 12, static_cast<OdUInt32>((bytes.size() - 4) / 2));
    putU32(bytes, 16, kDictionaryKind);
    const OdDgDictionary* d = dynamic_cast<const OdDgDictionary*>(&dictionary);
    putU64(bytes, OdDgRecord::kHeaderSize, d ? d->getItemHandle() : info ? info->value : 0);
  }
  OdDgElementPtr record = elementOfRecord(bytes, handle, OdDgDictionaryTableRecord::desc());
  if (!stored)
  {
    for (const auto& entry : dictionary.linkages().store())
      if (entry.second.size() > 4)
        record->addRawLinkage(entry.first, entry.second.data() + 4, entry.second.size() - 4);
    const OdDgDictionary* d = dynamic_cast<const OdDgDictionary*>(&dictionary);
    const OdString name = d && !d->getName().isEmpty() ? d->getName() : info ? info->name : OdString();
    if (!name.isEmpty() && !record->hasLinkage(kNameLinkage))
      odDgSetTableRecordName(record.get(), name);
  }
  record->setXAttributeSet(dictionary.xAttributeSet());
  return record;
}

// The table values a dictionary carries over to the table of its entries:
// its own where it is a dictionary, else what the rebuild learnt.
struct EntryTableValues
{
  OdUInt16 word1 = 0, word2 = 0;
  OdUInt64 itemHandle = 0;
};
EntryTableValues entryTableValues(const OdDgElement* dictionary, const OdDgDatabase::DictionaryInfo* info)
{
  EntryTableValues v;
  if (const OdDgDictionary* d = dynamic_cast<const OdDgDictionary*>(dictionary))
  {
    v.word1 = d->getTableWord1();
    v.word2 = d->getTableWord2();
    v.itemHandle = d->getTableItemHandle();
  }
  else if (info)
  {
    v.word1 = info->tableSettings[0];
    v.word2 = info->tableSettings[1];
  }
  return v;
}

// A new dictionary table with the values the dictionary carries over.
OdDgElementPtr newDictionaryTable(const EntryTableValues& values)
{
  OdDgByteArray bytes = odDgNewTableRecordBytes(kDictionaryKind, 0);
  if (bytes.size() >= OdDgRecord::kHeaderSize + 8)
  {
    putU16(bytes, OdDgRecord::kHeaderSize + 4, values.word1);
    putU16(bytes, OdDgRecord::kHeaderSize + 6, values.word2);
  }
  // The item handle follows the words, where files keep it; a table
  // without one stays as short as new tables are.
  const std::size_t itemAt = OdDgRecord::kHeaderSize + 8;
  if (values.itemHandle && bytes.size() == itemAt)
  {
    bytes.resize(itemAt + 8, 0);
    putU64(bytes, itemAt, values.itemHandle);
    putU32(bytes, 8, static_cast<OdUInt32>((bytes.size() - 4) / 2));
    putU32(bytes, 12, static_cast<OdUInt32>((bytes.size() - 4) / 2));
  }
  return elementOfRecord(bytes, 0, OdDgDictionaryTable::desc());
}

void setOwner(OdDgElement& element, const OdDgElementId& owner)
{
  element.storeOwnerId(owner);
  if (OdDgElementStub* stub = element.elementId().stub())
    stub->owner = owner.stub();
}
} // namespace

void OdDgDatabase::convertDictionariesForSave(DictionarySaveForm& form)
{
  OdDgElementPtr root = openIncludingErased(m_rootDictionaryId);
  if (root.isNull() || !root->isKindOf(OdDgDictionary::desc()))
    return;
  UndoSuspension suspended(*this);
  auto handOver = [&](OdDgElement& dictionary, OdDgElement& stored) {
    DictionarySaveForm::Handed handed;
    handed.dictionary = &dictionary;
    handed.stored = &stored;
    handed.owner = dictionary.storedOwnerId();
    handed.modified = dictionary.isModified();
    // The dictionary keeps its entries (pending) until it takes its
    // identity back; the stored form lists what it writes.
    odDgHandOver(dictionary, stored, nullptr);
    form.handed.push_back(handed);
  };
  // The root keeps the record of the table it was made from.
  OdDgByteArray rootRecord = storedDictionaryRecord(*root, 96);
  OdDgElementPtr rootTable = rootRecord.empty()
                                 ? newDictionaryTable(entryTableValues(root.get(), nullptr))
                                 : elementOfRecord(rootRecord, m_rootDictionaryId.getHandle(), OdDgDictionaryTable::desc());
  rootTable->setXAttributeSet(root->xAttributeSet());
  const std::vector<OdDgElementId> rootEntries = root->childIds();
  handOver(*root, *rootTable);
  // The root's table writes the root's entries as its own.
  odDgMoveChildrenTo(*root, *rootTable);
  if (std::find(m_collections[kDgDictionaries].begin(), m_collections[kDgDictionaries].end(), m_rootDictionaryId) ==
      m_collections[kDgDictionaries].end())
    m_collections[kDgDictionaries].push_back(m_rootDictionaryId);

  // The table that takes a dictionary's entries: the one it was read
  // with, which kept its handle and settings, else a new one.
  OdDgElementIdSet used;
  auto tableFor = [&](const OdDgElementId& dictionary, const OdDgElement* dictionaryElement,
                      bool makeNew) -> OdDgElementPtr {
    const DictionaryInfo* info = getDictionaryInfo(dictionary);
    const OdDgDictionary* d = dynamic_cast<const OdDgDictionary*>(dictionaryElement);
    OdDgElementId shell = d ? d->getSourceTableId() : OdDgElementId();
    if (shell.isNull() || shell.database() != this)
      shell = info ? info->childTable : OdDgElementId();
    if (!shell.isNull() && shell.database() == this && !shell.isErased() && !used.count(shell))
    {
      OdDgElementPtr table = openIncludingErased(shell);
      if (table.get() && table->isKindOf(OdDgDictionaryTable::desc()))
      {
        used.insert(shell);
        // The values the dictionary carries go back into its table.
        const EntryTableValues v = entryTableValues(dictionaryElement, info);
        const OdDgDictionaryTable* t = static_cast<const OdDgDictionaryTable*>(table.get());
        if (d && (t->getWord1() != v.word1 || t->getWord2() != v.word2 || t->getItemHandle() != v.itemHandle))
          if (OdDgDictionaryTable* w = dynamic_cast<OdDgDictionaryTable*>(openForWrite(shell).get()))
          {
            w->setWord1(v.word1);
            w->setWord2(v.word2);
            w->setItemHandle(v.itemHandle);
          }
        form.filled.emplace_back(table, table->childIds());
        std::vector<OdDgElementId>& general = m_collections[kDgOtherNonModelElements];
        general.erase(std::remove(general.begin(), general.end(), shell), general.end());
        std::vector<OdDgElementId>& dictionaries = m_collections[kDgDictionaries];
        if (std::find(dictionaries.begin(), dictionaries.end(), shell) == dictionaries.end())
          dictionaries.push_back(shell);
        return table;
      }
    }
    if (!makeNew)
      return OdDgElementPtr();
    OdDgElementPtr table = newDictionaryTable(entryTableValues(dictionaryElement, info));
    addElement(table.get(), 0);
    used.insert(table->elementId());
    m_nonModel.push_back(table->elementId());
    m_collections[kDgDictionaries].push_back(table->elementId());
    form.made.push_back(table->elementId());
    return table;
  };

  // Depth first in entry order, on a stack of our own.
  struct Level
  {
    OdDgElementPtr table;
    std::vector<OdDgElementId> entries;
    std::size_t next = 0;
  };
  std::vector<Level> stack;
  stack.push_back(Level{rootTable, rootEntries, 0});
  auto addDependency = odDgDatabaseHooks().addDependencyOn;
  while (!stack.empty())
  {
    if (stack.back().next >= stack.back().entries.size())
    {
      stack.pop_back();
      continue;
    }
    const OdDgElementId id = stack.back().entries[stack.back().next++];
    const OdDgElementPtr table = stack.back().table;
    // A dictionary met once is a record from then on: a child list that
    // names it twice does not loop.
    // An erased dictionary is not written, nor anything under it.
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr dictionary = openIncludingErased(id);
    if (dictionary.isNull() || !dictionary->isKindOf(OdDgDictionary::desc()))
      continue;
    const std::vector<OdDgElementId> entries = dictionary->childIds();
    OdDgElementPtr record = recordForDictionary(*dictionary, getDictionaryInfo(id));
    handOver(*dictionary, *record);
    // The entries belong to the table the record links.
    for (const OdDgElementId& entry : entries)
      record->removeChildId(entry);
    setOwner(*record, table->elementId());
    if (!listed(*table, id))
      table->appendChildId(id);
    // A dictionary read with an entry table keeps it even when empty; one
    // without gets a table only for live entries.
    const bool live =
      std::any_of(entries.begin(), entries.end(), [](const OdDgElementId& e) { return !e.isNull() && !e.isErased(); });
    OdDgElementPtr entryTable = tableFor(id, dictionary.get(), live);
    if (entryTable.isNull())
      continue;
    if (addDependency)
      addDependency(*record, kDictionaryLinkApp, 0, entryTable->elementId().getHandle());
    setOwner(*entryTable, OdDgElementId());
    stack.push_back(Level{entryTable, entries, 0});
  }
}

void OdDgDatabase::restoreDictionariesAfterSave(DictionarySaveForm& form)
{
  UndoSuspension suspended(*this);
  // Each dictionary takes its identity back, newest first.
  for (auto it = form.handed.rbegin(); it != form.handed.rend(); ++it)
  {
    if (it->stored->elementId().isNull() || !it->dictionary->elementId().isNull())
      continue;
    odDgHandOver(*it->stored, *it->dictionary, nullptr);
    it->dictionary->adoptPendingChildren();
    odDgMoveChildrenTo(*it->stored, *it->dictionary);
    setOwner(*it->dictionary, it->owner);
    it->dictionary->setModified(it->modified);
  }
  for (auto& filled : form.filled)
  {
    const std::vector<OdDgElementId> now = filled.first->childIds();
    for (const OdDgElementId& id : now)
      if (std::find(filled.second.begin(), filled.second.end(), id) == filled.second.end())
        filled.first->removeChildId(id);
  }
  // Tables made for the file alone go again.
  for (const OdDgElementId& id : form.made)
  {
    // Its entries are the dictionaries' again: erasing the table must not
    // take them along.
    if (OdDgElementPtr table = openIncludingErased(id))
    {
      const std::vector<OdDgElementId> entries = table->childIds();
      for (const OdDgElementId& entry : entries)
        table->removeChildId(entry);
    }
    eraseElement(id, true);
    auto drop = [&id](std::vector<OdDgElementId>& ids) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); };
    drop(m_nonModel);
    drop(m_collections[kDgDictionaries]);
    if (OdDgNonDBROCollection* c = m_collectionObjects[kDgDictionaries].get())
      c->removeElementId(id);
  }
  form = DictionarySaveForm();
}
