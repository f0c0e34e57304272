#include "references/DgReferenceLevelTables.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "database/DgMutexPool.h"
#include "elements/DgLayerOverrides.h"
#include "elements/DgResidentChanges.h"
#include "elements/DgRecordOnlyElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelMask.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelTable.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgValueLinkages.h"
#include "models/DgViewClasses.h"
#include "record/DgRecordView.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "tables/DgTables.h"

namespace
{
constexpr OdUInt16 kReferenceAttachPathId = 0x56F1;
constexpr OdUInt16 kLevelDisplayedBit = 0x0020;
constexpr OdUInt16 kLevelFrozenBit = 0x4000;
// A level mask's answer for a level it hides.
constexpr OdUInt32 kMaskHides = 2;
// Entry id and level number of a level record (after the record header).
constexpr std::size_t kEntryIdAt = OdDgRecord::kHeaderSize;
constexpr std::size_t kNumberAt = OdDgRecord::kHeaderSize + 60;

bool isAttachment(const OdDgElement* e)
{
  return e && e->isKindOf(OdDgReferenceAttachmentHeader::desc());
}

// The handle of the attachment a copy was made from; 0 when none.
OdUInt64 cloneSourceOf(const OdDgElement& attachment)
{
  const OdDgReferenceAttachmentHeader* a = dynamic_cast<const OdDgReferenceAttachmentHeader*>(&attachment);
  return a ? a->getCloneSourceHandle() : 0;
}

// The element of the id; an object of the id that is no element is an
// error of the file's structure.
OdDgElementPtr elementOf(const OdDgElementId& id, bool openErased = false)
{
  if (id.isNull())
    return OdDgElementPtr();
  OdDgElementPtr e = id.openObject(openErased);
  if (e.isNull() && id.stub() && !id.stub()->object.isNull() && !OdDgElement::cast(id.stub()->object.get()).get())
    throw OdError_NotThatKindOfClass(id.stub()->object->isA(), OdDgElement::desc());
  return e;
}

// A level record of another table as a new element holding the same
// record.
OdDgLevelTableRecordPtr copyOfLevel(const OdDgElement& level)
{
  OdRxClass* cls = OdDgLevelTableRecord::desc();
  OdDgLevelTableRecordPtr copy = OdDgLevelTableRecord::cast(cls ? cls->create().get() : nullptr);
  if (copy.isNull())
    throw OdError(eNotInitializedYet);
  const OdDgByteArray& bytes = level.recordBytes();
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), level.recordSubType());
  copy->rereadOwnRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return copy;
}

OdUInt32 readU32(const OdDgElement& e, std::size_t at)
{
  return OdByteReader(e.recordBytes().data(), e.recordBytes().size()).u32At(at);
}

void patchU32(OdDgElement& e, std::size_t at, OdUInt32 v)
{
  OdUInt8 b[4];
  OdByteWriter(b, sizeof(b)).u32At(0, v);
  if (!e.patchRecord(at, b, 4))
    throw OdError(eInvalidInput);
}

// Holds the element lock of `key` in its database's pool; the pool locks
// only in multi-threaded access.
struct PoolLock
{
  OdDgMutexPool* pool = nullptr;
  const void* key = nullptr;
  PoolLock(OdDgDatabase* db, const void* k) : key(k)
  {
    if (db && db->getMultithreadingMode() == 2)
    {
      pool = &db->mutexPool();
      pool->lock(key);
    }
  }
  ~PoolLock()
  {
    if (pool)
      pool->unlock(key);
  }
};

std::vector<OdDgElementPtr> liveLevels(const OdDgElement& table)
{
  std::vector<OdDgElementPtr> out;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(table.childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr level = elementOf(id);
    if (!level.isNull() && level->isKindOf(OdDgLevelTableRecord::desc()))
      out.push_back(level);
  }
  return out;
}

// Every drawing of a path stores its table anew. The table stored before
// under the key takes the file's levels again where it holds the same
// levels in the same order, so that drawing a path again and again makes
// no new elements; null when it cannot, after its levels were let go (the
// database keeps the ids of detached elements for its lifetime, the
// elements themselves need not stay).
OdDgElementPtr refreshedPathTable(OdDgDatabase& store, const OdString& key, const OdDgElement& source)
{
  OdDgElementPtr old = store.findNamedLevelTable(key);
  if (old.isNull())
    return old;
  const std::vector<OdDgElementPtr> from = liveLevels(source);
  std::vector<OdDgElementPtr> into;
  bool same = true;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(old->childIds()))
  {
    OdDgElementPtr level = id.isNull() ? OdDgElementPtr() : elementOf(id, true);
    if (level.isNull())
      continue;
    into.push_back(level);
    if (id.isErased())
      same = false;
  }
  same = same && into.size() == from.size();
  for (std::size_t i = 0; same && i < from.size(); ++i)
    same = into[i]->getStringLinkageText(OdDgLevelKeys::kName) == from[i]->getStringLinkageText(OdDgLevelKeys::kName);
  if (same)
  {
    for (std::size_t i = 0; i < from.size(); ++i)
      into[i]->copyRecordFrom(*from[i]);
    return old;
  }
  for (const OdDgElementId& id : std::vector<OdDgElementId>(old->childIds()))
    if (OdDgElementStub* stub = id.stub())
    {
      if (OdDgElement* e = dynamic_cast<OdDgElement*>(stub->object.get()))
        e->setElementId(OdDgElementId());
      stub->object = nullptr;
      stub->setFlag(OdDgStubFlags::kNoElement);
    }
  return OdDgElementPtr();
}
} // namespace

// ---------------------------------------------------------------------------
// What nesting paths keep between drawings

// The decisions of one nesting path in one view, and what they were made
// under. Written once before it is shared, apart from the drawing's level
// overrides, which the first drawing that asks makes under `mutex`.
struct OdDgNestedReferenceLevels
{
  bool displayed = true;
  OdDgElementId levelMask, referencedTable, pathTable, governing;
  std::vector<OdUInt64> path;
  // The name the path table is stored under.
  std::wstring tableName;

  OdUInt64 changes = 0;
  OdUInt64 epoch = 0;
  bool newLevelDefault = false;
  OdUInt64 mark = 0;

  std::mutex mutex;
  OdGiLayerOverridesForDgDatabasePtr overrides;
};

class OdDgNestedReferenceLevelCache
{
public:
  struct Key
  {
    OdUInt32 viewIndex = 0;
    OdDgElementId view;
    std::vector<OdDgElementId> chain;
    bool operator<(const Key& o) const
    {
      if (viewIndex != o.viewIndex)
        return viewIndex < o.viewIndex;
      if (view != o.view)
        return view < o.view;
      return chain < o.chain;
    }
  };

  // What the path kept, when it still holds under these stamps.
  std::shared_ptr<OdDgNestedReferenceLevels> find(const Key& key, OdUInt64 changes, OdUInt64 epoch,
                                                  bool newLevelDefault)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_paths.find(key);
    if (it == m_paths.end())
      return nullptr;
    const OdDgNestedReferenceLevels& kept = *it->second;
    bool holds = kept.changes == changes && kept.epoch == epoch && kept.newLevelDefault == newLevelDefault;
    if (holds && !kept.pathTable.isNull())
    {
      const auto writer = m_writers.find(kept.tableName);
      holds = writer != m_writers.end() && writer->second == kept.mark;
    }
    if (!holds)
    {
      m_paths.erase(it);
      return nullptr;
    }
    return it->second;
  }
  void keep(const Key& key, const std::shared_ptr<OdDgNestedReferenceLevels>& levels)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paths[key] = levels;
  }
  // The path table of that name was written (or made anew) by the
  // computation of that mark (0: one that keeps nothing): whatever another
  // mark kept on it is stale.
  void noteWriter(const std::wstring& tableName, OdUInt64 mark)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writers[tableName] = mark;
  }
  // Held while a path computes, so that paths sharing a table, and
  // threads drawing one path, build one after the other.
  std::recursive_mutex& buildMutex() { return m_build; }

  static OdUInt64 nextMark() { return s_marks.fetch_add(1, std::memory_order_relaxed) + 1; }

private:
  std::mutex m_mutex;
  std::recursive_mutex m_build;
  std::map<Key, std::shared_ptr<OdDgNestedReferenceLevels>> m_paths;
  std::map<std::wstring, OdUInt64> m_writers;
  static std::atomic<OdUInt64> s_marks;
};

std::atomic<OdUInt64> OdDgNestedReferenceLevelCache::s_marks{0};

OdDgNestedReferenceLevelCache& OdDgReferenceDatabaseRegistry::levelCache()
{
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!m_levelCache)
    m_levelCache = std::make_shared<OdDgNestedReferenceLevelCache>();
  return *m_levelCache;
}

namespace
{
// The database a path's table is stored in: the drawing data's, else the
// innermost attachment's.
OdDgDatabase* pathStore(const OdGiAuxDataForDgDatabase& auxData)
{
  if (OdDgDatabase* db = auxData.getDatabase())
    return db;
  const std::size_t n = auxData.getReferenceCount();
  return n ? auxData.getReferenceEntry(n - 1).id.database() : nullptr;
}

bool newLevelDefaultOf(OdDgDatabase* db)
{
  OdDgHostAppServices* services = db ? db->appServices() : nullptr;
  return services && services->getNewLevelDisplayDefault();
}
} // namespace

// ---------------------------------------------------------------------------
// Level tables outside the file

OdDgElementPtr odDgDetachedLevelTableCopy(OdDgDatabase& db, const OdDgElement& source, const OdString& name,
                                          const OdDgElementId& owner)
{
  OdDgElementPtr table = odDgCreateTable(1);
  OdDgLevelTable* levels = OdDgLevelTable::cast(table.get()).get();
  if (!levels)
    throw OdError_NotThatKindOfClass(table.isNull() ? nullptr : table->isA(), OdDgLevelTable::desc());
  if (name.isEmpty())
    db.addDetachedElement(table.get(), owner);
  else
    db.registerNamedObject(name, table.get());
  for (const OdDgElementId& id : std::vector<OdDgElementId>(source.childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr level = elementOf(id);
    if (level.isNull() || !level->isKindOf(OdDgLevelTableRecord::desc()))
      continue;
    OdDgLevelTableRecordPtr copy = copyOfLevel(*level);
    // Detached before it joins: the table then takes it without giving it
    // a handle of the file.
    db.addDetachedElement(copy.get(), table->elementId());
    levels->add(copy.get(), true);
  }
  return table;
}

OdDgElementPtr odDgReferenceReadingLevelTable(const OdDgReferenceAttachmentHeader& attachment,
                                              const OdDgElement& source)
{
  OdDgDatabase* host = attachment.elementId().database();
  if (!host)
    return OdDgElementPtr();
  OdDgReferenceDatabaseRegistry& registry = OdDgReferenceDatabaseRegistry::of(*host);
  OdDgElementPtr kept = registry.readingLevelTable(attachment.elementId());
  if (!kept.isNull())
    return kept;
  kept = odDgDetachedLevelTableCopy(*host, source, OdString(), attachment.elementId());
  registry.keepReadingLevelTable(attachment.elementId(), kept);
  return kept;
}

OdString odDgNestedReferencePathKey(OdUInt32 viewIndex, const std::vector<OdUInt64>& handles)
{
  char chunk[32];
  std::snprintf(chunk, sizeof chunk, "%d", static_cast<int>(viewIndex));
  std::string key = chunk;
  for (OdUInt64 h : handles)
  {
    std::snprintf(chunk, sizeof chunk, "_%x", static_cast<unsigned>(h & 0xFFFFFFFFu));
    key += chunk;
  }
  return OdString(key.c_str());
}

OdDgElementId odDgFindReferenceOverride(const std::vector<OdUInt64>& path, const OdDgElement& element)
{
  if (path.empty() || !isAttachment(&element))
    return OdDgElementId();
  for (const OdDgElementId& id : std::vector<OdDgElementId>(element.childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = elementOf(id);
    if (child.isNull() || !child->isKindOf(OdDgReferenceOverride::desc()))
      continue;
    const OdDgReferenceOverride* over = dynamic_cast<const OdDgReferenceOverride*>(child.get());
    if (!over)
      throw OdError_NotThatKindOfClass(child->isA(), OdDgReferenceOverride::desc());
    std::vector<OdUInt64> handles;
    over->getPath(handles);
    if (handles == path)
      return id;
  }
  return OdDgElementId();
}

bool odDgCollectOwnerChain(const OdDgElementId& id, const OdDgElementId& stop, std::vector<OdDgElementId>& chain)
{
  OdDgElementId at = id;
  // Each round appends one id not met before, so the chain ends.
  for (;;)
  {
    if (at == stop)
      return false;
    chain.push_back(at);
    OdDgElementPtr e = elementOf(at, true);
    const OdDgElementId owner = e.isNull() ? OdDgElementId() : e->storedOwnerId();
    if (owner.isNull() || std::find(chain.begin(), chain.end(), owner) != chain.end())
      return true;
    at = owner;
  }
}

// ---------------------------------------------------------------------------
// The nested reference context

OdDgNestedReferenceContext::OdDgNestedReferenceContext(OdGiAuxDataForDgDatabase* auxData, OdUInt32 viewIndex,
                                                       const OdDgView* view)
    : m_view(view), m_viewIndex(viewIndex), m_auxData(auxData)
{
  // A named view keeps the index it is drawn under.
  if (m_view && !m_view->isNamedView())
    m_viewIndex = m_view->getIndex();
  compute();
}

void OdDgNestedReferenceContext::compute()
{
  // Only a path of resident attachments seen in a resident view (or in
  // none) has a key that names it for good.
  OdDgDatabase* store = m_auxData ? pathStore(*m_auxData) : nullptr;
  OdDgNestedReferenceLevelCache::Key key;
  bool keyed = store && m_auxData->getReferenceCount() != 0 && (!m_view || !m_view->elementId().isNull());
  for (std::size_t i = 0; keyed && i < m_auxData->getReferenceCount(); ++i)
  {
    const OdDgElementId id = m_auxData->getReferenceEntry(i).id;
    keyed = !id.isNull();
    key.chain.push_back(id);
  }
  if (!keyed)
  {
    computeAfresh();
    return;
  }
  key.viewIndex = m_viewIndex;
  key.view = m_view ? m_view->elementId() : OdDgElementId();
  OdDgNestedReferenceLevelCache& cache = OdDgReferenceDatabaseRegistry::of(*store).levelCache();
  const bool newLevelDefault = newLevelDefaultOf(store);
  auto take = [&](const OdDgNestedReferenceLevels& kept) {
    m_displayed = kept.displayed;
    m_levelMaskId = kept.levelMask;
    m_referencedLevelTableId = kept.referencedTable;
    m_pathLevelTableId = kept.pathTable;
    m_overrideId = kept.governing;
    m_path = kept.path;
    m_fromCache = true;
  };
  m_kept = cache.find(key, odDgResidentChangeCount(), OdDgReferenceDatabaseRegistry::resolutionEpoch(), newLevelDefault);
  if (m_kept)
  {
    take(*m_kept);
    return;
  }
  std::lock_guard<std::recursive_mutex> building(cache.buildMutex());
  // Another thread may have built it while this one waited.
  const OdUInt64 changes = odDgResidentChangeCount();
  const OdUInt64 epoch = OdDgReferenceDatabaseRegistry::resolutionEpoch();
  m_kept = cache.find(key, changes, epoch, newLevelDefault);
  if (m_kept)
  {
    take(*m_kept);
    return;
  }
  m_buildMark = OdDgNestedReferenceLevelCache::nextMark();
  computeAfresh();
  // A shown attachment whose file did not resolve may resolve later
  // without any registry noticing: nothing is kept for it.
  if (m_displayed && m_referencedLevelTableId.isNull())
    return;
  auto kept = std::make_shared<OdDgNestedReferenceLevels>();
  kept->displayed = m_displayed;
  kept->levelMask = m_levelMaskId;
  kept->referencedTable = m_referencedLevelTableId;
  kept->pathTable = m_pathLevelTableId;
  kept->governing = m_overrideId;
  kept->path = m_path;
  kept->tableName = pathKey().toStdWString();
  kept->changes = changes;
  kept->epoch = epoch;
  kept->newLevelDefault = newLevelDefault;
  kept->mark = m_buildMark;
  cache.keep(key, kept);
  m_kept = kept;
}

void OdDgNestedReferenceContext::computeAfresh()
{
  m_displayed = true;
  m_levelMaskId = m_referencedLevelTableId = m_pathLevelTableId = m_overrideId = OdDgElementId();
  buildPath();
  if (m_view)
    m_levelMaskId = viewLevelMask();
  resolveGoverningElement();
  if (!m_displayed || !m_auxData || m_auxData->getReferenceCount() == 0)
    return;
  buildPathLevelTable(attachmentAt(m_auxData->getReferenceCount() - 1));
}

OdRxObjectPtr OdDgNestedReferenceContext::drawingLevelOverrides(const OdDgElement& referencedTable,
                                                                const OdDgElement& pathTable) const
{
  const OdDgLevelTable* referenced = dynamic_cast<const OdDgLevelTable*>(&referencedTable);
  const OdDgLevelTable* path = dynamic_cast<const OdDgLevelTable*>(&pathTable);
  if (!referenced || !path)
    throw OdError(eNotThatKindOfClass);
  std::unique_lock<std::mutex> lock;
  if (m_kept)
  {
    lock = std::unique_lock<std::mutex>(m_kept->mutex);
    if (!m_kept->overrides.isNull())
      return m_kept->overrides.get();
  }
  OdRxClass* cls = OdGiLayerOverridesForDgDatabase::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  OdGiLayerOverridesForDgDatabasePtr overrides = OdGiLayerOverridesForDgDatabase::cast(made.get());
  if (overrides.isNull())
    throw OdError(eNotThatKindOfClass);
  for (OdDgElementIteratorPtr it = referenced->createIterator(true, true); !it->done(); it->step(true, true))
  {
    OdDgElementPtr e = it->item().openObject();
    if (e.isNull())
      continue;
    const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(e.get());
    if (!level)
      throw OdError(eNotThatKindOfClass);
    const OdDgElementId standIn = path->getAt(level->getName());
    if (!standIn.isNull())
      overrides->set(it->item(), standIn);
  }
  if (m_kept)
    m_kept->overrides = overrides;
  return overrides.get();
}

void OdDgNestedReferenceContext::buildPath()
{
  m_path.clear();
  if (!m_auxData)
    return;
  for (std::size_t i = 0; i < m_auxData->getReferenceCount(); ++i)
  {
    const OdDgElementId id = m_auxData->getReferenceEntry(i).id;
    if (!id.isNull())
    {
      m_path.push_back(id.getHandle());
      continue;
    }
    // A copy outside any database stands first: the handle of the element
    // it was copied from stands for it (its record's id may be another).
    const OdDgElement* root = m_auxData->getTopAttachment();
    const OdUInt64 source = isAttachment(root) ? cloneSourceOf(*root) : 0;
    if (i == 0 && source != 0)
    {
      m_path.push_back(source);
      continue;
    }
    if (i != 0)
      m_path.clear();
    return;
  }
}

OdDgElementPtr OdDgNestedReferenceContext::attachmentAt(std::size_t position) const
{
  if (!m_auxData)
    return OdDgElementPtr();
  const OdDgElementId id = m_auxData->getReferenceEntry(position).id;
  if (id.isNull())
  {
    const OdDgElement* root = position == 0 ? m_auxData->getTopAttachment() : nullptr;
    return isAttachment(root) ? OdDgElementPtr(const_cast<OdDgElement*>(root)) : OdDgElementPtr();
  }
  OdDgElementPtr e = elementOf(id);
  return isAttachment(e.get()) ? e : OdDgElementPtr();
}

OdDgElementId OdDgNestedReferenceContext::viewLevelMask() const
{
  if (m_path.empty())
    return OdDgElementId();
  std::vector<OdDgElementId> container = m_view->childIds();
  for (std::size_t k = 0; k + 1 < m_path.size(); ++k)
  {
    const OdUInt64 handle = m_path[k];
    bool found = false;
    for (const OdDgElementId& id : container)
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr e = elementOf(id);
      if (e.isNull())
        continue;
      bool leads = false;
      if (const OdDgReferenceAttachmentLevelMaskGroup* group =
              dynamic_cast<const OdDgReferenceAttachmentLevelMaskGroup*>(e.get()))
        leads = group->getReferenceAttachHandle() == handle;
      else if (e->isKindOf(OdDgComplexProxyElement::desc()))
      {
        OdDgReferenceAttachPathLinkagePtr path =
            OdDgReferenceAttachPathLinkage::cast(odDgLinkageAt(*e, kReferenceAttachPathId, 0).get());
        leads = !path.isNull() && path->getCount() != 0 && path->getId(path->getCount() - 1) == handle;
      }
      if (leads)
      {
        container = e->childIds();
        found = true;
        break;
      }
    }
    if (!found)
      return OdDgElementId();
  }
  for (const OdDgElementId& id : container)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = elementOf(id);
    const OdDgLevelMask* mask = e.isNull() ? nullptr : OdDgLevelMask::cast(e.get()).get();
    if (mask && mask->getLevelTableHandle() != 0 && mask->getLevelTableHandle() == m_path.back())
      return id;
  }
  return OdDgElementId();
}

void OdDgNestedReferenceContext::resolveGoverningElement()
{
  const std::size_t count = m_auxData ? m_auxData->getReferenceCount() : 0;
  std::vector<OdUInt64> rest = m_path;
  for (std::size_t i = 0; i < count; ++i)
  {
    // An attachment copied out of any database without the handle of its
    // source leaves no path to match: nothing governs it, which is no
    // error of the drawing.
    if (rest.empty())
      return;
    OdDgElementPtr a = attachmentAt(i);
    if (a.isNull())
    {
      rest.erase(rest.begin());
      continue;
    }
    const OdUInt64 identity = a->elementId().isNull() ? cloneSourceOf(*a) : a->elementId().getHandle();
    OdDgElementPtr governing;
    if (rest.front() == identity)
    {
      if (rest.size() == 1)
        governing = a;
      else
        governing = elementOf(odDgFindReferenceOverride(std::vector<OdUInt64>(rest.begin() + 1, rest.end()), *a));
    }
    if (governing.isNull())
    {
      rest.erase(rest.begin());
      continue;
    }
    m_overrideId = governing->elementId();
    if (governing.get() == a.get())
      m_displayed = OdDgReferenceAttachment(*a).getDisplayFlag();
    else
    {
      const OdDgReferenceOverride* over = dynamic_cast<const OdDgReferenceOverride*>(governing.get());
      if (over && over->isDisplayOverridden())
        m_displayed = over->getDisplay();
      else
      {
        OdDgElementPtr innermost = attachmentAt(count - 1);
        m_displayed = innermost.isNull() || OdDgReferenceAttachment(*innermost).getDisplayFlag();
      }
    }
    if (m_levelMaskId.isNull())
      for (const OdDgElementId& id : std::vector<OdDgElementId>(governing->childIds()))
      {
        if (id.isNull() || id.isErased())
          continue;
        OdDgElementPtr e = elementOf(id);
        const OdDgLevelMask* mask = e.isNull() ? nullptr : OdDgLevelMask::cast(e.get()).get();
        if (mask && mask->getViewIndex() == m_viewIndex)
        {
          m_levelMaskId = id;
          break;
        }
      }
    return;
  }
}

bool OdDgNestedReferenceContext::newLevelSetting(const OdDgElement& innermost) const
{
  OdDgDatabasePtr referenced = odDgReferenceGetReferencedDatabase(innermost);
  if (!referenced.isNull() && referenced.get() == innermost.database())
    return true;
  switch (OdDgReferenceAttachment(innermost).getLevelDisplayMode())
  {
  case 2:
    return false;
  case 1:
    return true;
  default:
    break;
  }
  OdDgDatabase* db = m_auxData && m_auxData->getDatabase() ? m_auxData->getDatabase() : innermost.database();
  OdDgHostAppServices* services = db ? db->appServices() : nullptr;
  return services && services->getNewLevelDisplayDefault();
}

void OdDgNestedReferenceContext::buildPathLevelTable(const OdDgElementPtr& innermost)
{
  if (innermost.isNull())
    return;
  OdDgModelPtr model = odDgReferenceGetReferencedModel(*innermost);
  OdDgDatabase* referenced = model.isNull() ? nullptr : model->database();
  OdDgLevelTablePtr source = referenced ? referenced->getLevelTable() : OdDgLevelTablePtr();
  if (source.isNull())
    return;
  m_referencedLevelTableId = source->elementId();
  // Without a path there is no key to keep a table of its own under; the
  // file's levels answer as they are.
  if (m_path.empty())
    return;

  // The host side's levels for this attachment: the governing element's
  // table, else the one the innermost attachment's file keeps for the last
  // attachment of the stack.
  OdDgElementPtr hostSide;
  if (!m_overrideId.isNull() && m_overrideId.database())
    hostSide = m_overrideId.database()->getReferenceLevelTable(m_overrideId);
  if (hostSide.isNull())
  {
    const OdDgElementId last = m_auxData->getReferenceEntry(m_auxData->getReferenceCount() - 1).id;
    if (!last.isNull() && last.database())
      hostSide = last.database()->getReferenceLevelTable(last);
    else if (m_auxData->getReferenceCount() == 1 && m_auxData->getDatabase() && !m_path.empty())
    {
      const OdDgElementId named = m_auxData->getDatabase()->getElementId(m_path.front());
      if (!named.isNull())
        hostSide = m_auxData->getDatabase()->getReferenceLevelTable(named);
    }
  }

  OdDgDatabase* store = m_auxData->getDatabase() ? m_auxData->getDatabase() : innermost->database();
  if (!store)
    return;
  OdDgElementPtr copy;
  {
    PoolLock lock(referenced, source.get());
    copy = refreshedPathTable(*store, pathKey(), *source);
    if (copy.isNull())
      copy = odDgDetachedLevelTableCopy(*store, *source, pathKey(), OdDgElementId());
  }
  // The levels of the table are this computation's now: a path that kept
  // them under another mark computes again.
  OdDgReferenceDatabaseRegistry::of(*store).levelCache().noteWriter(pathKey().toStdWString(), m_buildMark);
  OdDgLevelTable* levels = OdDgLevelTable::cast(copy.get()).get();
  if (!levels)
    throw OdError_NotThatKindOfClass(copy.isNull() ? nullptr : copy->isA(), OdDgLevelTable::desc());

  // The host's settings for a level replace the file's where both have it;
  // the level keeps its identity, entry id and number.
  if (!hostSide.isNull())
    for (const OdDgElementId& id : std::vector<OdDgElementId>(hostSide->childIds()))
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgElementPtr setting = elementOf(id);
      if (setting.isNull() || !setting->isKindOf(OdDgLevelTableRecord::desc()))
        throw OdError_NotThatKindOfClass(setting.isNull() ? nullptr : setting->isA(), OdDgLevelTableRecord::desc());
      const OdDgElementId sameId = odDgLevelTableGetAt(levels, setting->getStringLinkageText(OdDgLevelKeys::kName));
      OdDgElementPtr same = elementOf(sameId);
      if (same.isNull())
        continue;
      const OdUInt32 entryId = readU32(*same, kEntryIdAt), number = readU32(*same, kNumberAt);
      same->copyRecordFrom(*setting);
      patchU32(*same, kEntryIdAt, entryId);
      patchU32(*same, kNumberAt, number);
    }

  // The mask hides what it hides among the levels shown and not frozen.
  OdDgElementPtr maskElement = elementOf(m_levelMaskId);
  const OdDgLevelMask* mask = maskElement.isNull() ? nullptr : OdDgLevelMask::cast(maskElement.get()).get();
  if (!maskElement.isNull() && !mask)
    throw OdError_NotThatKindOfClass(maskElement->isA(), OdDgLevelMask::desc());
  if (mask)
  {
    const bool hideUncovered = !newLevelSetting(*innermost);
    for (const OdDgElementId& id : std::vector<OdDgElementId>(levels->childIds()))
    {
      OdDgElementPtr e = elementOf(id, true);
      OdDgLevelTableRecord* level = e.isNull() ? nullptr : OdDgLevelTableRecord::cast(e.get()).get();
      if (!level)
        continue;
      const OdUInt16 flags = level->getFlagWord();
      if ((flags & kLevelFrozenBit) || !(flags & kLevelDisplayedBit))
        continue;
      if (mask->getLevelIsVisible(id, hideUncovered) == kMaskHides)
        level->setFlagBit14(true);
    }
  }
  m_pathLevelTableId = copy->elementId();
}
