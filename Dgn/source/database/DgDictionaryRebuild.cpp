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
  // Converting what was read is no change of the drawing.
  dictionary->setModified(modified);
  return dictionary;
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
  std::set<OdDgElementId> visited;
  // The header is never left unloaded; elements of a partial read that
  // still wait for their records stay waiting.
  OdDgElementPtr header;
  for (const OdDgElementId& id : m_nonModel)
  {
    if (!id.isLoaded() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.get() && e->isKindOf(OdDgDesignFileHeader::desc()))
    {
      header = e;
      break;
    }
  }
  const OdUInt64 rootHandle = OdDgHeaderSettings(header.get()).getDictionaryTableHandle();
  const OdDgElementId rootId = rootHandle ? getElementId(rootHandle) : OdDgElementId();
  OdDgElementPtr root = openIncludingErased(rootId);
  if (root.get() && root->isKindOf(OdDgDictionaryTable::desc()))
  {
    visited.insert(rootId);
    const std::vector<OdDgElementId> entries = root->childIds();
    handOverToDictionary(*root);
    m_rootDictionaryId = rootId;
    m_dictionaries[rootId] = DictionaryInfo();
    convertDictionaryEntries(rootId, entries, visited);
  }
  // Every dictionary table the tree did not reach is filed as a general
  // non-model element.
  std::vector<OdDgElementId>& dictionaries = m_collections[kDgDictionaries];
  std::vector<OdDgElementId> kept, moved;
  for (const OdDgElementId& id : dictionaries)
  {
    if (id.isErased() || visited.count(id))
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
  OdDgCollectionElement* from = m_collectionObjects[kDgDictionaries].get();
  OdDgCollectionElement* to = m_collectionObjects[kDgOtherNonModelElements].get();
  for (const OdDgElementId& id : moved)
  {
    if (to)
      to->add(id);
    if (from)
      from->removeElementId(id);
  }
}

void OdDgDatabase::convertDictionaryEntries(const OdDgElementId& parent, const std::vector<OdDgElementId>& entries,
                                            std::set<OdDgElementId>& visited)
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
    dictionary->setOwnerId(owner);
    if (table.isNull() || visited.count(table))
    {
      m_dictionaries[id] = info;
      continue;
    }
    visited.insert(table);
    OdDgElementPtr tableElement = openIncludingErased(table);
    const OdDgByteArray own = odDgElementOwnData(*tableElement);
    info.childTable = table;
    // The two words after the table's entry count.
    info.tableSettings[0] = word16(own, 4);
    info.tableSettings[1] = word16(own, 6);
    m_dictionaries[id] = info;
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
  {
    getDictionaryTable(kDgOpenForWrite);
    rebuildDictionaries();
  }
  return openForWrite(m_rootDictionaryId);
}

const OdDgDatabase::DictionaryInfo* OdDgDatabase::getDictionaryInfo(const OdDgElementId& id) const
{
  auto it = m_dictionaries.find(id);
  return it == m_dictionaries.end() ? nullptr : &it->second;
}
