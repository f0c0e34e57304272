#include "database/DgDatabase.h"
#include "database/DgV7Module.h"

#include "database/DgDatabaseHooks.h"
#include "database/DgTableCast.h"
#include "database/DgSunLight.h"
#include "tables/DgColorTable.h"
#include "tables/DgNewElementFromRecord.h"
#include "database/DgLockFlags.h"

#include <algorithm>
#include <new>
#include <cmath>
#include <cstring>
#include <shared_mutex>
#include <type_traits>
#include <cstdio>
#include <fstream>

#include "elements/DgComplexTree.h"
#include "elements/DgDispHeader.h"
#include "elements/DgOwnRecordElements.h"
#include "storage/DgPostLoadPass.h"
#include "record/DgRecordView.h"
#include "database/DgRxEvent.h"
#include "record/DgXAttributes.h"
#include "storage/DgFileStamp.h"
#include "storage/DgDatabaseHeaderData.h"
#include "storage/Dgn8FileController.h"
#include "storage/DgLoadingWorkers.h"
#include "OdFlatMemStream.h"
#include "OdAnsiString.h"
#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGsDevice.h"
#include "OdRxDynamicLinker.h"
#include "OdRxThreadPoolService.h"
#include "elements/DgRecordOnlyElements.h"
#include "OdRxClass.h"

RX_USER_CONS_DEFINE_MEMBERS(OdDgDatabase, OdGiDrawable)
RX_NO_CONS_DEFINE_MEMBERS(OdDgTransactionReactor, OdRxObject)

namespace
{
bool isReferenceLevelTable(const OdDgElement& e)
{
  auto isReference = odDgDatabaseHooks().isReferenceLevelTable;
  return isReference && isReference(e);
}
} // namespace

OdDgDatabase::OdDgDatabase(OdDgHostAppServices* services)
  : m_services(services)
{
  m_mtMode = (services && services->multiThreadedLoad()) ? 1 : 0;
  m_unitsFormatter.setDatabase(this);
  // The own id last: nothing above can fail after the stub holds us.
  m_ownStub.reset(new OdDgElementStub);
  m_ownStub->handle = ~OdUInt64(0);
  m_ownStub->database = this;
  m_ownStub->object = OdRxObjectPtr(static_cast<OdRxObject*>(this));
}

OdRxObjectPtr OdDgDatabase::pseudoConstructor()
{
  return OdRxObjectPtr(new OdDgDatabase(), kOdRxAttach);
}

void OdDgDatabase::addRef()
{
  m_refs.fetch_add(1);
}

void OdDgDatabase::release()
{
  // Acts on the value this decrement returns: of two threads dropping the
  // last two outside references exactly one sees 2.
  if (m_refs.fetch_sub(1) != 2 || m_released.exchange(true))
    return;
  // The stub's reference goes with the stub (the count reaches 0 here and
  // that release does nothing more), then the database.
  m_ownStub->object = nullptr;
  m_ownStub.reset();
  delete this;
}

long OdDgDatabase::numRefs() const
{
  return m_refs.load();
}

OdDbStub* OdDgDatabase::id() const
{
  return reinterpret_cast<OdDbStub*>(m_ownStub.get());
}

OdGsCache* OdDgDatabase::gsNode() const
{
  return static_cast<OdGsCache*>(m_gsNode.get());
}

void OdDgDatabase::setGsNode(OdGsCache* node)
{
  m_gsNode = node;
}

void OdDgDatabase::bindServices(OdDgHostAppServices* services)
{
  if (m_services)
    throw OdError(eAlreadyInDb, OdString("The DGN database has its host services already"));
  m_services = services;
  m_mtMode = (services && services->multiThreadedLoad()) ? 1 : 0;
}

void OdDgDatabase::setMultithreadingMode(int mode)
{
  if (mode < 0 || mode > 2)
    throw OdError(eInvalidInput);
  if (mode == m_mtMode)
    return;
  // Stored first: a reference that reaches back finds the mode set.
  m_mtMode = mode;
  m_threadedLoad = false;
  m_mutexPool.setActive(mode == 2);
  // Elements kept loaded for multi-threaded access are let go.
  releaseHeldStubs();
  // The thread that changes the mode owns the database and no reader walks
  // it now: the records that failed to restore leave their owners' lists.
  if (m_controller.get())
    m_controller->removeFailedStubs();
  // Mode 1 is each read's own business; 0 and 2 hold for the references.
  if (mode == 1)
    return;
  propagateMultithreadingMode(mode);
  // Files the attachments show that are not loaded yet load now.
  if (auto take = odDgDatabaseHooks().takeMultithreadingMode)
    take(*this, mode);
}

void OdDgDatabase::propagateMultithreadingMode(int mode)
{
  // A copy: a referenced database that changes mode may change the list.
  const std::vector<OdSmartPtr<OdDgDatabase>> referenced = m_referencedDatabases;
  for (const OdSmartPtr<OdDgDatabase>& db : referenced)
    db->setMultithreadingMode(mode);
}

bool OdDgDatabase::loadThreadPool(OdDgDatabase* database, bool wanted)
{
  if (!wanted)
    return false;
  OdRxThreadPoolServicePtr pool;
  try
  {
    pool = odDgLoadThreadPool();
  }
  catch (const OdError_NotThatKindOfClass&)
  {
    // The callers of a database's load are told the code alone.
    throw OdError(eNotThatKindOfClass);
  }
  if (pool.isNull())
    return false;
  if (!database || !database->appServices())
    return false;
  int threads = database->appServices()->numThreads(OdDgHostAppServices::kLoading);
  if (threads == 0)
    threads = pool->numCPUs();
  return threads != 1;
}

bool OdDgDatabase::reaches(const OdDgDatabase* target) const
{
  // Breadth first over the references, each database once.
  std::vector<const OdDgDatabase*> pending(1, this);
  std::set<const OdDgDatabase*> seen(pending.begin(), pending.end());
  while (!pending.empty())
  {
    const OdDgDatabase* db = pending.back();
    pending.pop_back();
    if (db == target)
      return true;
    for (const OdSmartPtr<OdDgDatabase>& r : db->m_referencedDatabases)
      if (seen.insert(r.get()).second)
        pending.push_back(r.get());
  }
  return false;
}

bool OdDgDatabase::addReferencedDatabase(OdDgDatabase* referenced)
{
  if (!referenced || referenced->reaches(this))
    return false;
  for (const OdSmartPtr<OdDgDatabase>& r : m_referencedDatabases)
    if (r.get() == referenced)
      return true;
  m_referencedDatabases.emplace_back(referenced);
  return true;
}

void OdDgDatabase::removeReferencedDatabase(OdDgDatabase* referenced)
{
  for (auto it = m_referencedDatabases.begin(); it != m_referencedDatabases.end(); ++it)
    if (it->get() == referenced)
    {
      m_referencedDatabases.erase(it);
      return;
    }
}

OdDgDatabase::~OdDgDatabase()
{
  // The DGN event reactors hear of the end first, then the database's own.
  // A teardown cannot pass an error on: a notification that fails (no
  // memory for its snapshot, a reactor that throws) ends only itself.
  try
  {
    if (OdDgRxEventPtr events = odDgRxEvent())
      events->fire([&](OdDgRxEventReactor* r) { r->databaseDestroying(this); });
  }
  catch (...)
  {
  }
  // No goodbye from a database that goes while its file loads on several
  // threads: notifyReactors tells nobody then.
  try
  {
    notifyReactors([&](OdDgDatabaseReactor* r) { r->goodbye(this); });
  }
  catch (...)
  {
  }
  // Instances that go with the elements leave the registry alone, and
  // those held beyond the database forget it before it goes.
  m_ecRegistry.setDestroying(true);
  m_ecRegistry.releaseInstances();
  m_destroying = true;
  releaseHeldStubs();
  for (auto& entry : m_substitutes)
    entry.second->object = nullptr;
  m_substitutes.clear();
  // The controller keeps chunks that resolvers in the stubs point into.
  m_controller = nullptr;
  m_models.clear();
  // An element somebody still holds forgets its id here: the stubs go
  // with the database.
  for (auto& stub : m_stubs)
  {
    odDgDetachElementFromStub(stub.get());
    stub->object = nullptr;
  }
}

void OdDgDatabase::warning(const OdString& message) const
{
  if (m_services)
    m_services->warning(message);
}

bool OdDgDatabase::isFirstWarning(OnceWarning which, OdUInt32 key) const
{
  std::lock_guard<std::mutex> lock(m_warnedOnceLock);
  return m_warnedOnce.emplace(which, key).second;
}

bool OdDgDatabase::warnOnce(OnceWarning which, const OdString& message) const
{
  if (!isFirstWarning(which))
    return false;
  warning(message);
  return true;
}

OdDgModel* OdDgDatabase::findByEntryId(OdUInt32 number) const
{
  for (const OdDgModelPtr& m : m_models)
    if (m->getEntryId() == number)
      return m.get();
  // A model added through the model table since (the table is not made
  // here when nobody made it yet).
  if (const OdDgNonDBROCollection* table = m_collectionObjects[kDgNonModelCollectionCount].get())
    for (const OdDgElementId& id : table->members())
      if (!id.isNull() && !id.isErased())
        if (OdDgModel* m = dynamic_cast<OdDgModel*>(id.stub()->object.get()))
          if (m->getEntryId() == number)
            return m;
  return nullptr;
}

namespace
{
// Where the header data sits in the inflated header stream.
// The entry id the last new model got; the next model takes one above.
constexpr std::size_t kLastModelIdAt = 308;
constexpr std::size_t kDefaultModelAt = 312;
constexpr std::size_t kHandleSeedAt = 316;
// Milliseconds since 1970 in local time, as files hold it.
constexpr std::size_t kTimeStampAt = 324;
// The number the next text node gets (one above the highest in files).
constexpr std::size_t kNextTextNodeAt = 336;

template <class T>
bool readAt(const OdDgByteArray& bytes, std::size_t at, T& value)
{
  if (at > bytes.size() || bytes.size() - at < sizeof(T))
    return false;
  OdByteReader reader(bytes.data() + at, sizeof(T));
  if (sizeof(T) == 8 && std::is_floating_point<T>::value)
    value = static_cast<T>(reader.readDouble());
  else if (sizeof(T) == 8)
    value = static_cast<T>(reader.readU64());
  else
    value = static_cast<T>(reader.readU32());
  return true;
}
} // namespace

OdUInt32 OdDgDatabase::getDefaultModelEntryId() const
{
  OdUInt32 v = 0;
  readAt(m_header, kDefaultModelAt, v);
  return v;
}

OdInt32 OdDgDatabase::getLastModelId() const
{
  OdInt32 id = -1;
  return readAt(m_header, kLastModelIdAt, id) ? id : -1;
}

void OdDgDatabase::setLastModelId(OdInt32 id)
{
  if (m_header.size() < kLastModelIdAt + 4)
    return;
  OdByteWriter(m_header.data(), m_header.size()).u32At(kLastModelIdAt, static_cast<OdUInt32>(id));
}

OdUInt32 OdDgDatabase::getNextTextNodeNumber() const
{
  OdUInt32 next = 0;
  return readAt(m_header, kNextTextNodeAt, next) ? next : 0;
}

void OdDgDatabase::numberTextNode(OdDgElement* element)
{
  // Text nodes are the text kind's: without it nothing is numbered.
  const OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  if (!element || !hooks.textNodeNumber || !hooks.setTextNodeNumber)
    return;
  if (hooks.textNodeNumber(*element) != 0 || m_header.size() < kNextTextNodeAt + 4)
    return;
  OdUInt32 next = getNextTextNodeNumber();
  if (next == 0)
    next = 1;
  if (!hooks.setTextNodeNumber(*element, next))
    return;
  OdByteWriter(m_header.data(), m_header.size()).u32At(kNextTextNodeAt, next + 1);
}

OdUInt64 OdDgDatabase::getHandleSeed() const
{
  OdUInt64 v = 0;
  readAt(m_header, kHandleSeedAt, v);
  return v;
}

double OdDgDatabase::getHeaderTimeStamp() const
{
  double v = 0.0;
  readAt(m_header, kTimeStampAt, v);
  return v;
}

void OdDgDatabase::headerSavedAt(double time)
{
  if (m_header.size() < kTimeStampAt + 8)
    return;
  OdByteWriter(m_header.data(), m_header.size()).doubleAt(kTimeStampAt, time);
}

OdDgElementId OdDgDatabase::getDefaultModelId() const
{
  if (OdDgModel* m = findByEntryId(getDefaultModelEntryId()))
    if (!m->isErased())
      return m->elementId();
  // The first live model in table order (the table lists the file's
  // models first, then those added since).
  std::vector<OdDgElementId> order;
  if (const OdDgNonDBROCollection* table = m_collectionObjects[kDgNonModelCollectionCount].get())
    order = table->members();
  else
    for (const OdDgModelPtr& m : m_models)
      order.push_back(m->elementId());
  for (const OdDgElementId& id : order)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr object = id.openObject();
    if (object.isNull())
      continue;
    OdDgModelPtr model = OdDgModel::cast(object.get());
    if (model.isNull())
      throw OdError_NotThatKindOfClass(object->isA(), OdDgModel::desc());
    // The stored entry follows the answer, so that the next call finds it
    // at once and a save names a model the file has.
    OdDgByteArray& header = const_cast<OdDgDatabase*>(this)->m_header;
    if (header.size() >= kHeaderDefaultModelAt + 4)
      OdByteWriter(header.data(), header.size()).u32At(kHeaderDefaultModelAt, model->getEntryId());
    return id;
  }
  return OdDgElementId();
}

OdDgHeaderSettings OdDgDatabase::headerSettings() const
{
  OdDgElementPtr dfh = getDesignFileHeaderId().openObject();
  return OdDgHeaderSettings(dfh.get());
}

OdUInt32 OdDgDatabase::getActiveModelEntryId() const
{
  return static_cast<OdUInt32>(headerSettings().getActiveModelEntryId());
}
OdUInt64 OdDgDatabase::getActiveViewGroupHandle() const { return headerSettings().getActiveViewGroupHandle(); }
OdUInt32 OdDgDatabase::getActiveLevelEntryId() const
{
  return static_cast<OdUInt32>(headerSettings().getActiveLevelEntryId());
}
OdUInt32 OdDgDatabase::getActiveColor() const { return static_cast<OdUInt32>(headerSettings().getActiveColor()); }
double OdDgDatabase::getLineStyleScale() const { return headerSettings().getLineStyleScale(); }

bool OdDgDatabase::setLineStyleScale(double scale)
{
  const OdDgElementId id = getDesignFileHeaderId();
  if (id.isNull())
    return false;
  // Opened for write: the change is recorded for undo.
  OdDgElementPtr element = openForWrite(id);
  if (element.isNull())
    return false;
  element->assertWriteEnabled();
  OdDgHeaderSettings header(element.get());
  if (!header.isValid())
    return false;
  const double old = header.getLineStyleScale();
  if (!header.setLineStyleScale(scale))
    return false;
  // A change within rounding noise is no change to the reactors.
  if (std::fabs(scale - old) > 1e-10)
    notifyReactors([&](OdDgDatabaseReactor* r) { r->lineStyleScaleChanged(this); });
  return true;
}

void OdDgDatabase::addReactor(OdDgDatabaseReactor* reactor)
{
  // A failed growth leaves the array as it was.
  try
  {
    m_reactors.push_back(reactor);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory, OdString("No memory to add a DGN database reactor"));
  }
}

OdDgReactorSnapshot<OdDgDatabaseReactor*> OdDgDatabase::reactorSnapshot() const
{
  try
  {
    return OdDgReactorSnapshot<OdDgDatabaseReactor*>(m_reactors);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory, OdString("No memory to tell the DGN database reactors"));
  }
}

void OdDgDatabase::removeReactor(OdDgDatabaseReactor* reactor)
{
  const auto it = std::find(m_reactors.begin(), m_reactors.end(), reactor);
  if (it != m_reactors.end())
    m_reactors.erase(it);
}

OdDgElementId OdDgDatabase::getActiveModelId() const
{
  OdDgModel* m = findByEntryId(getActiveModelEntryId());
  return m ? m->elementId() : OdDgElementId();
}

OdDgElementId OdDgDatabase::findNonModelElement(const OdRxClass* cls, bool last) const
{
  if (!cls)
    return OdDgElementId();
  OdDgElementId found;
  // Whether the walk ends at `id`.
  auto matches = [&](const OdDgElementId& id) {
    OdDgElementPtr e = id.openObject();
    // Level tables of reference attachments may come before the file's own.
    if (!e.get() || !e->isKindOf(cls) || isReferenceLevelTable(*e))
      return false;
    found = id;
    return !last;
  };
  // Opening an element left unloaded may drop one that fails to read from
  // the list being walked: the rest is walked in a copy from the first
  // such element on. Every table getter comes here, so the loaded ones
  // before it are walked in place.
  std::size_t at = 0;
  for (; at < m_nonModel.size() && m_nonModel[at].isLoaded(); ++at)
    if (matches(m_nonModel[at]))
      return found;
  if (at < m_nonModel.size())
  {
    const std::vector<OdDgElementId> rest(m_nonModel.begin() + static_cast<std::ptrdiff_t>(at), m_nonModel.end());
    for (const OdDgElementId& id : rest)
      if (matches(id))
        return found;
  }
  return found;
}

OdDgElementId OdDgDatabase::getDesignFileHeaderId() const
{
  return findNonModelElement(OdDgDesignFileHeader::desc());
}

OdDgElementId OdDgDatabase::getLevelTableId() const
{
  return findNonModelElement(odDgDatabaseKindClass(kDgLevelTableClass), kLastOfKind);
}

OdDgElementId OdDgDatabase::getLevelFilterTableId() const
{
  return findNonModelElement(odDgDatabaseKindClass(kDgLevelFilterTableClass), kLastOfKind);
}

OdDgElementId OdDgDatabase::getFontTableId() const
{
  return findNonModelElement(odDgDatabaseKindClass(kDgFontTableClass), kLastOfKind);
}

OdDgElementId OdDgDatabase::getTextStyleTableId() const
{
  return findNonModelElement(odDgDatabaseKindClass(kDgTextStyleTableClass), kLastOfKind);
}

OdDgElementId OdDgDatabase::getDimStyleTableId() const
{
  return findNonModelElement(OdDgDimStyleTable::desc(), kLastOfKind);
}

OdDgElementId OdDgDatabase::getMultilineStyleTableId() const
{
  return findNonModelElement(odDgDatabaseKindClass(kDgMultilineStyleTableClass), kLastOfKind);
}

OdDgElementId OdDgDatabase::getLineStyleTableId() const
{
  return findNonModelElement(odDgDatabaseKindClass(kDgLineStyleTableClass), kLastOfKind);
}

OdDgElementId OdDgDatabase::getLineStyleDefTableId() const
{
  return findNonModelElement(odDgDatabaseKindClass(kDgLineStyleDefTableClass), kLastOfKind);
}

OdDgElementId OdDgDatabase::getRegAppTableId() const
{
  return findNonModelElement(OdDgRegAppTable::desc(), kLastOfKind);
}

OdDgElementId OdDgDatabase::getMaterialTableId() const
{
  return findNonModelElement(OdDgMaterialTable::desc(), kLastOfKind);
}

OdDgElementId OdDgDatabase::getColorTableId() const
{
  return findNonModelElement(odDgDatabaseKindClass(kDgColorTableClass), kLastOfKind);
}

const std::vector<OdDgElementId>& OdDgDatabase::collection(OdDgNonModelCollection kind) const
{
  static const std::vector<OdDgElementId> none;
  return kind >= 0 && kind < kDgNonModelCollectionCount ? m_collections[kind] : none;
}

// The collection a top-level non-model element belongs in; -1 for elements
// reached by their getters (tables, the design file header, the colour table).
int OdDgDatabase::nonModelCollectionOf(const OdDgElementId& id) const
{
  if (!id.isLoaded())
  {
    // Filed by the type its resolver knows, without loading it.
    if (auto* r = dynamic_cast<OdDgElementResolver*>(id.stub()->object.get()))
    {
      if (r->elementType == 34)
        return kDgSharedCellDefinitions;
      if (r->elementType == 98)
        return kDgNamedViews;
      if (r->elementType == 66 || r->elementType == 107)
        return kDgOtherNonModelElements;
    }
  }
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return -1;
  const OdInt32 type = e->recordType();
  const OdUInt32 subtype = e->recordSubType();
  if (type == 9 || (type == 5 && subtype == 1))
    return -1;                                       // reached by their getters
  if (type == 96)
  {
    if (subtype == 9)
      return kDgDictionaries;
    if (subtype == 1 || subtype == 2 || subtype == 3 || subtype == 4 || subtype == 5 || subtype == 6 ||
        subtype == 7 || subtype == 8 || subtype == 10 || subtype == 18 || subtype == 19)
      return -1;                                     // tables are reached by their getters
    return kDgOtherNonModelElements;
  }
  if (type == 97)
    return kDgViewGroups;
  if (type == 98)
    return kDgNamedViews;
  if (type == 34)
    return kDgSharedCellDefinitions;
  if (type == 39 && (subtype == 0 || (subtype >= 235 && subtype <= 238)))
    return kDgTagDefinitionSets;
  if (odDgIsDatabaseKind(*e, kDgElementTemplateClass))
    return kDgElementTemplates;
  if (odDgIsDatabaseKind(*e, kDgLinkSetClass))
    return kDgLinkSets;
  if (odDgIsDatabaseKind(*e, kDgPrintStyleTableRecordClass))
    return kDgPrintStyles;
  if (odDgIsDatabaseKind(*e, kDgColorBookClass))
    return kDgColorBooks;
  if (odDgIsDatabaseKind(*e, kDgPrototypeElementClass))
    return kDgPrototypeElements;
  return kDgOtherNonModelElements;
}

void OdDgDatabase::addNonModelElement(const OdDgElementId& id)
{
  if (id.isNull() || id.database() != this)
    throw OdError(eWrongDatabase);
  if (std::find(m_nonModel.begin(), m_nonModel.end(), id) != m_nonModel.end())
    return;
  m_nonModel.push_back(id);
  const int kind = nonModelCollectionOf(id);
  if (kind < 0)
    return;
  m_collections[kind].push_back(id);
  if (OdDgNonDBROCollection* c = m_collectionObjects[kind].get())
    c->add(id);
}

void OdDgDatabase::fileNonModelElements()
{
  for (auto& c : m_collections)
    c.clear();
  // A copy: filing may restore elements, and one that fails to read leaves
  // the list when the read mends the lists.
  const std::vector<OdDgElementId> ids = m_nonModel;
  for (const OdDgElementId& id : ids)
  {
    if (id.isErased())
      continue;
    const int kind = nonModelCollectionOf(id);
    if (kind >= 0)
      m_collections[kind].push_back(id);
  }
  // Collection objects handed out already follow the new filing.
  for (int k = 0; k < kDgNonModelCollectionCount; ++k)
    if (OdDgNonDBROCollection* c = m_collectionObjects[k].get())
    {
      c->clear();
      for (const OdDgElementId& id : m_collections[k])
        c->add(id);
    }
}

OdDgElementId OdDgDatabase::getElementId(OdUInt64 handle) const
{
  // Shared: restore workers look handles up side by side.
  std::shared_lock<std::shared_mutex> lock(m_stubMutex);
  auto it = m_byHandle.find(handle);
  return it == m_byHandle.end() ? OdDgElementId() : OdDgElementId(it->second);
}

OdUInt64 OdDgDatabase::getStubCount() const
{
  std::shared_lock<std::shared_mutex> lock(m_stubMutex);
  return m_stubs.size();
}

namespace
{
// Handles run from 1 to 2^64-2. 0 names no element; the header's seed is
// the last handle given, and a counter past 2^64-2 would have to wrap round
// to 0 and hand out handles the file holds already.
constexpr OdUInt64 kLastCountedHandle = ~0ull - 1;

// The first handle at or above `from` that no stub holds. Throws
// eOutOfRange when there is none left rather than wrapping.
OdUInt64 firstFreeHandle(const std::unordered_map<OdUInt64, OdDgElementStub*>& tree, OdUInt64 from)
{
  for (OdUInt64 h = std::max<OdUInt64>(from, 1); h <= kLastCountedHandle; ++h)
    if (!tree.count(h))
      return h;
  throw OdError(eOutOfRange, OdString("The DGN database has no element handle left to hand out"));
}
} // namespace

OdDgElementStub* OdDgDatabase::createStub(OdUInt64 handle, OdRxObject* object, bool inTree)
{
  std::unique_lock<std::shared_mutex> lock(m_stubMutex);
  // A handle already taken (or none) is replaced by the next free one.
  // While the file's records load, a record with handle 0 or a taken one
  // waits for its handle outside the tree instead (assignPendingHandles,
  // above every handle of the file). Renumbering keeps the element, and
  // no reference of the file is lost by it: 0 names no element, and a
  // taken handle names the record that holds it. A handle given at once
  // could be one a later record holds, and that record, renumbered in turn,
  // would no longer be the one the file's references name.
  const bool replaced = inTree && (handle == 0 || m_byHandle.count(handle));
  const bool waits = !inTree || (replaced && m_controller.get() && m_controller->loadingRecords());
  if (replaced && !waits)
    handle = firstFreeHandle(m_byHandle, m_nextHandle);
  m_stubs.emplace_back(new OdDgElementStub());
  OdDgElementStub* stub = m_stubs.back().get();
  stub->database = this;
  stub->object = object;
  if (waits)
  {
    m_pending.push_back(stub);
    return stub;
  }
  if (handle >= m_nextHandle && handle <= kLastCountedHandle)
    m_nextHandle = handle + 1;
  stub->handle = handle;
  m_byHandle.emplace(handle, stub);
  return stub;
}

void OdDgDatabase::reserveStubs(std::size_t count)
{
  std::unique_lock<std::shared_mutex> lock(m_stubMutex);
  m_byHandle.reserve(m_byHandle.size() + count);
}

OdDgElementId OdDgDatabase::addTableOwnedRecord(OdDgElement* record, OdUInt64 handle, const OdDgElementId& tableId)
{
  if (!record)
    return OdDgElementId();
  OdDgElementStub* stub = nullptr;
  {
    std::unique_lock<std::shared_mutex> lock(m_stubMutex);
    if (handle == 0 || m_byHandle.count(handle))
      handle = firstFreeHandle(m_byHandle, handle);
    m_stubs.emplace_back(new OdDgElementStub());
    stub = m_stubs.back().get();
    stub->database = this;
    stub->object = record;
    stub->handle = handle;
    m_byHandle.emplace(handle, stub);
  }
  stub->setFlag(OdDgStubFlags::kLoaded);
  stub->owner = tableId.stub();
  record->setElementId(OdDgElementId(stub));
  record->storeOwnerId(tableId);
  stub->setFlag(OdDgStubFlags::kDatabaseOwn);
  return record->elementId();
}

void OdDgDatabase::assignPendingHandles()
{
  // A loaded model's element takes the handle its header stored, which the
  // file's references to the model name, when no record of the file holds
  // it; else it is numbered like any waiting record.
  std::vector<std::pair<OdDgElementStub*, OdUInt64>> modelHandles;
  if (const auto own = odDgDatabaseHooks().modelOwnHandle)
    for (const OdDgModelPtr& model : m_models)
      if (!model.isNull() && model->elementId().stub())
        modelHandles.emplace_back(model->elementId().stub(), own(*model));
  // Handles the file handed out once are not handed out again.
  const OdUInt64 seed = getHandleSeed();
  std::unique_lock<std::shared_mutex> lock(m_stubMutex);
  for (const auto& m : modelHandles)
  {
    const auto at = std::find(m_pending.begin(), m_pending.end(), m.first);
    if (at == m_pending.end() || m.second == 0 || m.second > kLastCountedHandle || m_byHandle.count(m.second))
      continue;
    m.first->handle = m.second;
    m_byHandle.emplace(m.second, m.first);
    m_pending.erase(at);
    if (m.second >= m_nextHandle)
      m_nextHandle = m.second + 1;
  }
  if (seed < ~0ull && seed + 1 > m_nextHandle)
    m_nextHandle = seed + 1;
  for (OdDgElementStub* stub : m_pending)
  {
    stub->handle = firstFreeHandle(m_byHandle, m_nextHandle);
    m_nextHandle = stub->handle + 1;
    m_byHandle.emplace(stub->handle, stub);
  }
  m_pending.clear();
}

void OdDgDatabase::stampStoredHandle(OdDgElement& element)
{
  // The stored record names its element by handle: a new element, or one
  // whose handle was taken, must say the handle it now has. Only the
  // handle's bytes change, so the element is not read back from its
  // record: it stays new and open as it joins (whoever follows the
  // database hears of it), and what it was given and not yet written into
  // its record (changed linkages, fields kept beside it) goes with it when
  // it is written.
  element.stampHandle(element.elementId().getHandle());
}

OdDgElementId OdDgDatabase::addElement(OdDgElement* element, OdUInt64 handle, const OdDgElementId& ownerId)
{
  if (!element)
    return OdDgElementId();
  if (auto file = odDgDatabaseHooks().fileDisplayStyleRecord)
  {
    OdDgElementId id;
    if (file(*this, *element, id))
    {
      // Filed in its table, the record is as new as any element added.
      if (!m_loading)
        m_undoFlags |= kUndoForce;
      return id;
    }
  }
  return addElementAsElement(element, handle, ownerId);
}

OdDgElementId OdDgDatabase::addElementAsElement(OdDgElement* element, OdUInt64 handle, const OdDgElementId& ownerId)
{
  if (!element)
    return OdDgElementId();
  if (OdDgDatabase* other = element->elementId().database())
  {
    if (other == this)
      return OdDgElementId();
    throw OdError(eAlreadyInDb);
  }
  // The owner comes first: members that join with the element ask it for
  // their model.
  element->storeOwnerId(ownerId);
  odDgAssignElementHandle(this, element, handle);
  // Followers hear of the element once it is fully in place; elements a
  // load adds were there all along.
  if (!m_loading)
    element->notifyAppended();
  return element->elementId();
}

OdDgElementStub* OdDgDatabase::assignElementHandle(OdDgElement& element, OdUInt64& handle)
{
  // While a file loads, the handle tree alone decides (restore workers
  // add elements at once).
  if (handle == 0 && !m_loading)
    handle = getNextHandle();
  OdDgElementStub* stub = createStub(handle, &element, true);
  stub->setFlag(OdDgStubFlags::kLoaded);
  stub->owner = element.storedOwnerId().stub();
  element.setElementId(OdDgElementId(stub));
  handle = stub->handle;
  if (m_loading)
    return stub;
  // The next change of an element is recorded for undo even where that
  // element was recorded at this depth already. (Not while a file loads:
  // its workers add elements on several threads, and a load records
  // nothing.)
  m_undoFlags |= kUndoForce;
  recordAdded(stub);
  if (stub->handle > getHandleSeed())
    setHandleSeed(stub->handle);
  stampStoredHandle(element);
  numberTextNode(&element);
  // The whole subtree joins in this one call: the members the element was
  // given outside any database take the handles after its own.
  element.adoptPendingChildren();
  return stub;
}

OdDgElementStub* odDgAssignElementHandle(OdDgDatabase* database, OdDgElement* element, OdUInt64& handle)
{
  if (!database)
    throw OdError(eNoDatabase);
  if (!element)
    throw OdError(eNullObjectPointer);
  if (element->elementId().database())
    throw OdError(eAlreadyInDb);
  return database->assignElementHandle(*element, handle);
}

OdDgElementStub* odDgCreateStub(OdDgDatabase* database, OdRxObject* object, OdUInt64& handle)
{
  if (!database)
    throw OdError(eNoDatabase);
  // While a file loads, the handle tree alone decides, as for elements.
  const bool loading = database->isLoading();
  const bool none = handle == 0;
  OdUInt64 asked = handle;
  OdDgElementStub* stub = nullptr;
  try
  {
    if (none && !loading)
      asked = database->getNextHandle();
    stub = database->createStub(asked, object, true);
  }
  catch (const OdError&)
  {
    // The handle tree is full: the caller has no stub for the object.
    return nullptr;
  }
  handle = stub->handle;
  // A handle chosen here is the last one the database handed out: the
  // header keeps it so that a save does not hand it out again.
  if (!loading && (none || handle != asked) && handle > database->getHandleSeed())
    database->setHandleSeed(handle);
  stub->setFlag(OdDgStubFlags::kRestorePending | OdDgStubFlags::kLoaded);
  return stub;
}

OdUInt64 OdDgDatabase::getNextHandle() const
{
  const OdUInt64 seed = getHandleSeed();
  std::unique_lock<std::shared_mutex> lock(m_stubMutex);
  OdUInt64 from = m_nextHandle;
  if (seed < ~0ull && seed + 1 > from)
    from = seed + 1;
  return firstFreeHandle(m_byHandle, from);
}

void OdDgDatabase::setHandleSeed(OdUInt64 seed)
{
  if (m_header.size() < kHandleSeedAt + 8)
    return;
  OdByteWriter(m_header.data(), m_header.size()).u64At(kHandleSeedAt, seed);
}

void OdDgDatabase::forEachStub(const std::function<void(OdDgElementStub&)>& visit) const
{
  // The stubs in the order they were made, which is handle order unless a
  // record of the file named a handle below one given before it. A stub
  // still waiting for its handle has none (0 names no element) and is in
  // no tree yet.
  std::vector<OdDgElementStub*> stubs;
  {
    std::unique_lock<std::shared_mutex> lock(m_stubMutex);
    stubs.reserve(m_byHandle.size());
    for (const auto& stub : m_stubs)
      if (stub->handle != 0 && !stub->hasFlag(OdDgStubFlags::kDatabaseOwn))
        stubs.push_back(stub.get());
  }
  const auto byHandle = [](const OdDgElementStub* a, const OdDgElementStub* b) { return a->handle < b->handle; };
  if (!std::is_sorted(stubs.begin(), stubs.end(), byHandle))
    std::sort(stubs.begin(), stubs.end(), byHandle);
  for (OdDgElementStub* s : stubs)
    visit(*s);
}

void OdDgDatabase::noteOwnStubs()
{
  for (const OdDgElementPtr& e : m_defaultElements)
    if (e.get() && e->elementId().stub())
      e->elementId().stub()->setFlag(OdDgStubFlags::kDatabaseOwn);
  if (OdDgModelTablePtr table = getModelTable())
    if (table->elementId().stub())
      table->elementId().stub()->setFlag(OdDgStubFlags::kDatabaseOwn);
}

void OdDgDatabase::setFileController(OdDgn8FileController* controller)
{
  m_controller = controller;
}

bool OdDgDatabase::takeFileStream(FileStream which, const OdDgByteArray& bytes)
{
  switch (which)
  {
  case kDesignHeader:
    m_header = bytes;
    return true;
  case kFileStamp:
  {
    m_stamp = bytes;
    OdFlatMemStreamPtr in = OdFlatMemStream::create(m_stamp.data(), m_stamp.size());
    m_savedByVersion = readFileStamp(in.get(), odDgFileStampKey(getHeaderTimeStamp()));
    return true;
  }
  case kSettings:
    m_settings1 = bytes;
    return true;
  case kSecondSettings:
    m_settings2 = bytes;
    return true;
  case kModelIndex:
    m_modelIndex = bytes;
    return true;
  }
  return false;
}

OdDgModel* OdDgDatabase::newModel(OdUInt32 number)
{
  OdDgModel* model = newLoadedModel(OdDgModel::desc());
  if (auto name = odDgDatabaseHooks().nameNewModel)
    name(*model, OdString("Model"));
  model->setEntryId(number);
  return model;
}

OdDgModel* OdDgDatabase::newModel(const OdDgModelIndexEntry& entry)
{
  // The entry's kind says what the model is: 1 a sheet.
  OdDgModel* model = newLoadedModel(entry.kind == 1 ? OdDgSheetModel::desc() : OdDgModel::desc());
  odDgFillModelFromIndexEntry(entry, *model);
  return model;
}

OdDgModel* OdDgDatabase::newLoadedModel(OdRxClass* cls)
{
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgModelPtr model = OdDgModel::cast(cls->create().get());
  if (model.isNull())
    throw OdError(eNotThatKindOfClass);
  // The model's handle is given after the load (assignPendingHandles): the
  // one its header says could, taken now, collide with an element's.
  OdDgElementStub* stub = createStub(0, model.get(), false);
  model->setElementId(OdDgElementId(stub));
  stub->setFlag(OdDgStubFlags::kLoaded);
  m_models.push_back(model);
  return model.get();
}

void OdDgDatabase::topLevelRecord(OdDgModel* model, bool control, const OdDgElementId& id)
{
  if (!model)
  {
    m_nonModel.push_back(id);
    return;
  }
  (control ? model->controlElementIds() : model->graphicElementIds()).push_back(id);
  // A record still waiting knows its model by its stub alone until it is
  // restored.
  if (OdDgElementStub* stub = id.stub())
    stub->owner = model->elementId().stub();
  if (OdDgElement* element = dynamic_cast<OdDgElement*>(id.stub() ? id.stub()->object.get() : nullptr))
    element->storeOwnerId(model->elementId());
}

void OdDgDatabase::componentRecord(const OdDgElementId& owner, const OdDgElementId& component)
{
  OdDgElementStub* ownerStub = owner.stub();
  OdDgElementStub* stub = component.stub();
  if (!ownerStub || !stub)
    throw OdError(eNullObjectPointer);
  stub->owner = ownerStub;
  // The components of an owner that waits for its record wait with it and
  // reach it when it is restored (recordRestored).
  if (OdDgElement* element = dynamic_cast<OdDgElement*>(ownerStub->object.get()))
  {
    // A component whose stub still waits outside the handle tree for its
    // number is listed by the stub itself.
    const OdUInt64 handle = component.getHandle();
    if (handle == 0 || element->elementId().stub() != ownerStub || getElementId(handle).stub() != stub ||
        !element->addChildStubByHandle(handle))
      element->appendResidentChildId(component);
  }
  else if (OdDgElementMTResolver* resolver = dynamic_cast<OdDgElementMTResolver*>(ownerStub->object.get()))
    resolver->childIds().push_back(component);
  else
    throw OdError(eNotThatKindOfClass);
  if (OdDgElement* element = dynamic_cast<OdDgElement*>(stub->object.get()))
    element->storeOwnerId(owner);
}

void OdDgDatabase::recordRestored(OdDgElement& element, const OdDgElementId& owner,
                                  const std::vector<OdDgElementId>& components)
{
  element.storeOwnerId(owner);
  for (const OdDgElementId& component : components)
    element.appendChildId(component);
}

void OdDgDatabase::recordLost(const OdDgElementId& id)
{
  OdDgElementStub* owner = id.stub() ? id.stub()->owner : nullptr;
  if (!owner)
  {
    m_nonModel.erase(std::remove(m_nonModel.begin(), m_nonModel.end(), id), m_nonModel.end());
    return;
  }
  if (OdDgModel* model = dynamic_cast<OdDgModel*>(owner->object.get()))
    model->removeElementId(id);
  else if (OdDgElementMTResolver* r = dynamic_cast<OdDgElementMTResolver*>(owner->object.get()))
    r->childIds().erase(std::remove(r->childIds().begin(), r->childIds().end(), id), r->childIds().end());
  else if (OdDgElement* e = dynamic_cast<OdDgElement*>(owner->object.get()))
    e->removeChildId(id);
}

void OdDgDatabase::loadDone(bool partial)
{
  // Records whose handles were taken wait for the file's own handles to be
  // in before they are numbered.
  assignPendingHandles();
  if (!partial)
    setFileController(nullptr);
}

bool OdDgDatabase::setParentDatabase(OdDgDatabase* parent, bool force)
{
  if (force)
  {
    m_parent = parent;
    return true;
  }
  if (m_parent)
    return false;
  if (!parent)
    return true;
  // The chain of parents above `parent` must not reach this database. A
  // chain is finite as long as every link was made here; the bound guards
  // against one that was forced into a loop.
  std::size_t steps = 0;
  for (const OdDgDatabase* p = parent; p; p = p->m_parent)
    if (p == this || ++steps > 100000)
      return false;
  m_parent = parent;
  return true;
}

bool OdDgDatabase::getThumbnail(OdDgByteArray& bitmap) const
{
  bitmap = m_summaryInfo.getThumbnailBitmap();
  return !bitmap.empty();
}

bool OdDgDatabase::setThumbnail(const OdDgByteArray& bitmap)
{
  m_summaryInfo.setThumbnailBitmap(bitmap);
  return true;
}

bool OdDgDatabase::readThumbnailFromFile(const OdString& fileName, OdDgByteArray& bitmap)
{
  return odDgReadThumbnailFromFile(fileName, bitmap);
}

bool OdDgDatabase::writeThumbnailToFile(const OdString& fileName, const OdDgByteArray& bitmap)
{
  return odDgWriteThumbnailToFile(fileName, bitmap);
}

void OdDgDatabase::clearContents()
{
  releaseHeldStubs();
  m_controller = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_warnedOnceLock);
    m_warnedOnce.clear();
  }
  m_referenceLinks.clear();
  m_header.clear();
  m_settings1.clear();
  m_settings2.clear();
  m_summaryInfo = OdDgSummaryInformation();
  m_docSummaryInfo = OdDgDocumentSummaryInformation();
  m_modelIndex.clear();
  m_stamp.clear();
  m_savedByVersion = 0;
  m_backgroundColorOn = false;
  m_backgroundColor = kDefaultBackgroundColor;
  m_models.clear();
  m_nonModel.clear();
  for (auto& c : m_collections)
    c.clear();
  std::unique_lock<std::shared_mutex> lock(m_stubMutex);
  // An element somebody still holds forgets its id before the stubs go,
  // as when the database goes.
  for (auto& stub : m_stubs)
  {
    odDgDetachElementFromStub(stub.get());
    stub->object = nullptr;
  }
  m_stubs.clear();
  m_byHandle.clear();
  m_pending.clear();
  m_nextHandle = 1;
  for (auto& t : m_tables)
    t = nullptr;
  for (auto& c : m_collectionObjects)
    c = nullptr;
  m_displayStyleTableId = m_environmentMapTableId = m_colorTableId = m_dictionaryId = OdDgElementId();
  m_rootDictionaryId = OdDgElementId();
  m_dictionaries.clear();
  for (auto& e : m_defaultElements)
    e = nullptr;
  // The references of the file read before belong to it.
  m_referencedDatabases.clear();
  m_initialized = false;
  m_transactions.clear();
  // The undo history names the records of the file read before.
  if (m_undoFiler.get())
    m_undoFiler->clearHistory();
  m_undoFiler = nullptr;
  m_undoFilerNeeded = false;
  m_undoFlags &= ~OdUInt32(kUndoGroupOpen | kUndoToMark | kUndoGroupMarks);
  m_referenceLevelTables.clear();
  m_unplacedReferenceLevelTables.clear();
  m_materialTableData = nullptr;
  m_referenceLayouts.clear();
  m_namedObjects.clear();
  m_handlePaths.clear();
  m_deferredUpdates.clear();
  m_collectingDeferred = false;
  for (auto& map : m_resourceLineStyles)
    map.clear();
  m_substitutes.clear();
  m_auxData = nullptr;
  m_lastScaleArgument = 0;
  // Detached stubs stay until the database goes: an element may still name
  // one as its id.
  for (auto& stub : m_detachedStubs)
  {
    stub->object = nullptr;
    stub->setFlag(OdDgStubFlags::kNoElement);
  }
}

namespace
{
// The road of files that are no compound file: DGN V7 (ISFF) files. The
// V7 reader passes deleted elements at the start of a file over and takes
// the first live element when it is a type-9 header, on whatever level; the
// router lets the same files through. `at` reads the 4 bytes of an element
// header at a position (false at the end of the input).
template <class ReadAt>
bool isV7Start(ReadAt&& at)
{
  unsigned char b[8];
  if (at(0, b, 8) && b[0] == 0xD0 && b[1] == 0xCF && b[2] == 0x11 && b[3] == 0xE0)
    return false; // a compound file is a V8 file
  OdUInt64 pos = 0;
  // Deleted elements are passed over, each of at most 128 KiB: a file of
  // nothing else costs one look per element, and the look stops at the end.
  for (;;)
  {
    if (!at(pos, b, 4))
      return false;
    const unsigned word = b[0] | (b[1] << 8);
    if (word == 0xFFFF)
      return false; // end of design before any header
    const unsigned type = (word >> 8) & 0x7F;
    if (!(word & 0x8000))
      return type == 9;
    pos += 4 + 2ull * (b[2] | (b[3] << 8));
  }
}

bool looksLikeV7(const OdString& fileName)
{
  std::FILE* f = std::fopen(OdAnsiString(fileName).c_str(), "rb");
  if (!f)
    return false;
  const bool v7 = isV7Start([f](OdUInt64 pos, unsigned char* out, std::size_t n) {
    return pos <= 0x7FFFFFFFull && std::fseek(f, static_cast<long>(pos), SEEK_SET) == 0 &&
           std::fread(out, 1, n, f) == n;
  });
  std::fclose(f);
  return v7;
}

bool looksLikeV7(OdStreamBuf* stream)
{
  const OdUInt64 length = stream->length();
  const bool v7 = isV7Start([stream, length](OdUInt64 pos, unsigned char* out, std::size_t n) {
    if (pos > length || length - pos < n)
      return false;
    stream->seek(static_cast<OdInt64>(pos), OdDb::kSeekFromStart);
    stream->getBytes(out, n);
    return true;
  });
  stream->rewind();
  return v7;
}

} // namespace

// Sets the loading state of a read and takes it back on every way out: a
// failed read leaves no loading flag set and no controller attached.
struct OdDgDatabase::LoadScope
{
  OdDgDatabase* db;
  bool done = false;
  LoadScope(OdDgDatabase* database, bool partial)
    : db(database)
  {
    db->m_loading = true;
    db->m_partialLoading = partial;
    db->m_ecRegistry.deactivate();
  }
  ~LoadScope()
  {
    db->m_loading = false;
    db->m_threadedLoad = false;
    db->m_partialLoading = false;
    // Also after a failed read: the registry must not stay off.
    if (!db->m_ecRegistry.isActive())
      db->activateECRegistry();
    if (!done)
      db->setFileController(nullptr);
  }
};

namespace
{
bool isModel(const OdRxObject* object)
{
  return object && object->isKindOf(OdDgModel::desc());
}

// The owner an element names itself, else the one its stub knows from the
// read (a stub still waiting for its record).
const OdDgElementStub* ownerOfStub(const OdDgElementStub& stub, const OdDgElement* element)
{
  if (element && !element->storedOwnerId().isNull())
    return element->storedOwnerId().stub();
  return stub.owner;
}

// The model found up the owners from `owner` (a component's owner is its
// complex header, whose owner is the model); the null id for non-model
// elements and for owner chains deeper than any file nests.
OdDgElementId modelFromOwner(const OdDgElementStub* owner)
{
  for (int depth = 0; owner && depth <= OdDgComplexTree::kMaxDepth; ++depth)
  {
    if (isModel(owner->object.get()))
      return OdDgElementId(const_cast<OdDgElementStub*>(owner));
    owner = ownerOfStub(*owner, dynamic_cast<const OdDgElement*>(owner->object.get()));
  }
  return OdDgElementId();
}

// The model a loaded element (`element`, the object of `stub`) belongs to.
OdDgElementId modelOfStub(const OdDgElementStub& stub, const OdDgElement* element)
{
  return modelFromOwner(ownerOfStub(stub, element));
}

// The part of finishing a loaded element that needs no other element
// finished first; `model` is null for non-model elements.
void finishInWorker(OdDgElement* element, const OdDgElementId& model)
{
  element->setLevelFromModel(true, false, model.isNull() ? nullptr : &model);
}
} // namespace

void OdDgDatabase::recordFinished(OdDgElementStub& stub)
{
  OdDgElement* element = dynamic_cast<OdDgElement*>(stub.object.get());
  if (!element || !element->finishWhenRestored())
    return;
  // The steps of the finishing pass, in its order, for this one element.
  if (isModel(element))
    element->setLevelFromModel(true, false, nullptr);
  else
    finishInWorker(element, modelOfStub(stub, element));
  if (!element->canInitInThread())
    element->afterLoad();
}

OdDgDatabase::LevelIndexScope::LevelIndexScope(OdDgDatabase* database)
{
  if (!database || database->m_loadLevels)
    return;
  auto lookup = std::make_unique<LoadLevelLookup>();
  lookup->table = database->getLevelTableId();
  lookup->missesAreFinal = false;
  odDgForEachLevelRecord(lookup->table, [&](const OdDgElementId& id, OdUInt32 number) {
    lookup->byEntry.emplace(number, id);
    return true;
  });
  database->m_loadLevels = std::move(lookup);
  m_database = database;
}

OdDgDatabase::LevelIndexScope::~LevelIndexScope()
{
  if (m_database)
    m_database->m_loadLevels.reset();
}

void OdDgDatabase::initElementsAfterLoad(bool threaded, bool partial)
{
  // The sun as the header stores it; its direction is recomputed only when
  // a solar setting changes.
  updateSunLight(false);
  if (auto setName = odDgDatabaseHooks().setImageBackgroundName)
    if (m_defaultElements[1].get())
      setName(*m_defaultElements[1], odDgLoadedHeaderSettings(this).getImageBackgroundName());
  // Every loaded element is finished exactly once: the non-model elements
  // (tables and their entries) first, then the models, then the elements
  // of the models, each of those told its model. Components are entries of
  // their own, so no hook recurses into children. Elements still waiting
  // for their record (a partial read) are finished when they load.
  OdDgPostLoadWork nonModel, modelElements;
  std::vector<OdDgElementStub*> models;
  // The walk leaves out what the read added for the database itself:
  // nothing of it comes from the file, and looking its level up would load
  // what a partial read left waiting.
  // Runs of elements share their owner (a model's elements follow one
  // another): the model is looked up once per run.
  const OdDgElementStub* lastOwner = nullptr;
  OdDgElementId lastModel;
  forEachStub([&](OdDgElementStub& stub) {
    if (stub.hasFlag(OdDgStubFlags::kRestorePending))
      return;
    OdDgElement* element = dynamic_cast<OdDgElement*>(stub.object.get());
    if (!element)
      return;
    if (isModel(element))
    {
      models.push_back(&stub);
      return;
    }
    const OdDgElementStub* owner = ownerOfStub(stub, element);
    if (owner != lastOwner)
    {
      lastOwner = owner;
      lastModel = modelFromOwner(owner);
    }
    (lastModel.isNull() ? nonModel : modelElements).add(&stub, lastModel);
  });
  // What the walk left waiting is finished when it loads.
  if (partial && m_controller.get())
    m_controller->finishRestoredRecords();
  OdDgPostLoadSteps steps;
  steps.canFinishInThread = [](OdDgElement* e) { return e->canInitInThread(); };
  steps.inWorker = finishInWorker;
  // Elements whose finishing reads other elements do that work here, on
  // the calling thread, after every worker stopped.
  steps.deferred = [](OdDgElement* e, const OdDgElementId&) { e->afterLoad(); };
  int threads = 1;
  if (threaded && m_services)
    threads = m_services->numThreads(OdDgHostAppServices::kLoading);
  auto run = [&](const OdDgPostLoadWork& work) {
    if (!threaded || !odDgRunPostLoadPass(work, threads, steps))
      odDgRunPostLoadPassSerial(work, steps);
  };
  // Looking the table up per element walks every non-model element and
  // every level record; on big files that was most of a read. A partial
  // read looks levels up one by one, so that only what is asked for loads.
  if (!partial)
  {
    auto lookup = std::make_unique<LoadLevelLookup>();
    lookup->table = getLevelTableId();
    odDgForEachLevelRecord(lookup->table, [&](const OdDgElementId& id, OdUInt32 number) {
      lookup->byEntry.emplace(number, id);
      return true;
    });
    m_loadLevels = std::move(lookup);
  }
  struct EndLookup
  {
    std::unique_ptr<LoadLevelLookup>& lookup;
    ~EndLookup() { lookup.reset(); }
  } endLookup{m_loadLevels};
  run(nonModel);
  for (OdDgElementStub* stub : models)
    if (OdDgElement* model = dynamic_cast<OdDgElement*>(stub->object.get()))
      model->setLevelFromModel(true, false, nullptr);
  run(modelElements);
  m_loadLevels.reset();
  if (auto finish = odDgDatabaseHooks().finishLoadedLevels)
    finish(*this, partial);
  rebuildDictionaries();
  activateECRegistry();
  collectReferenceLinks();
  // Reactors told of the read look the instances up: the registry must be
  // on before they hear of it, not only when the read's scope ends.
  m_ecRegistry.activate();
}

namespace
{
// Switches every model to `mode` (each model's own data is rescaled as it
// switches) and answers the work of scaling their elements.
OdDgScaleWork switchUnitsModes(OdDgDatabase& db, OdInt32 mode)
{
  OdDgScaleWork work;
  for (const OdDgModelPtr& model : std::vector<OdDgModelPtr>(db.models()))
  {
    if (model.isNull() || model->isErased())
      continue;
    auto switchUnits = odDgDatabaseHooks().switchModelUnits;
    const double factor = switchUnits ? switchUnits(*model, mode) : 1.0;
    if (std::fabs(factor - 1.0) <= 1e-10)
      continue;
    for (const std::vector<OdDgElementId>* list : {&model->graphicElementIds(), &model->controlElementIds()})
      for (const OdDgElementId& id : *list)
        if (!id.isNull() && !id.isErased())
          work.add(id.stub(), factor);
  }
  db.setLastScaleArgument(mode);
  return work;
}

void scaleElement(OdDgElement* e, double factor)
{
  e->transformBy(OdGeMatrix3d::scaling(factor));
}
} // namespace

OdResult OdDgDatabase::scaleElementsSerial(OdInt32 mode)
{
  odDgRunScalePassSerial(switchUnitsModes(*this, mode), scaleElement);
  return eOk;
}

bool OdDgDatabase::scaleElementsMT(OdInt32 mode)
{
  if (!m_services || !loadThreadPool(this, true))
    return false;
  int threads = m_services->numThreads(OdDgHostAppServices::kLoading);
  if (threads == 1)
    return false;
  const OdDgScaleWork work = switchUnitsModes(*this, mode);
  if (!odDgRunScalePass(work, threads, scaleElement))
    odDgRunScalePassSerial(work, scaleElement);
  return true;
}

void OdDgDatabase::readV7File(const OdString& fileName, OdStreamBuf* stream)
{
  // No loading state here: the module converts the V7 file by editing this
  // database, and loading means records that arrive complete from a V8
  // file. Under it addElement would hand the converted elements no handles
  // (nor stamp their records, number text nodes or tell followers), and
  // tags would stay without their associations.
  clearContents();
  // The module starts the database as a new one (initialize), which a
  // database with a file name is not; the name comes back after the read.
  m_fileName = OdString();
  m_fileVersion = 8;
  OdRxModulePtr loaded = odrxDynamicLinker()->getModule(kOdDgn7IOModuleName);
  if (loaded.isNull())
    loaded = odrxDynamicLinker()->loadModule(kOdDgn7IOModuleName, true);
  if (loaded.isNull())
    throw OdError_FileNotFound(OdString(kOdDgn7IOModuleName));
  OdDgn7IOModule* v7 = dynamic_cast<OdDgn7IOModule*>(loaded.get());
  if (!v7)
    throw OdError(eNotThatKindOfClass, OdString("The module DA_Voz7AR reads no V7 files"));
  if (stream)
    v7->readStream(this, stream);
  else
    v7->readFile(this, fileName);
  m_fileName = fileName;
  m_fileVersion = 7;
  // A converted V7 file takes its material assignments from the file
  // beside it, as a V8 file does.
  if (!stream && !getDesignFileHeaderId().isNull())
    readMaterialAssignmentFile();
  noteOwnStubs();
  initElementsAfterLoad(false, false);
  // No units pass: the module leaves the design model in master units
  // (mode 3) and the models it makes of cells in the units it read them
  // in (mode 0). A pass in any one mode would rescale the elements of the
  // models in the other.
  if (OdDgRxEventPtr events = odDgRxEvent())
  {
    if (!stream)
      events->fire([&](OdDgRxEventReactor* r) { r->fileRead(this, fileName); });
    events->fire([&](OdDgRxEventReactor* r) { r->loadCompleted(this); });
  }
  if (OdSmartPtr<OdDgDatabaseRecoveryPE> recovery = OdDgDatabaseRecoveryPE::of(this))
    recovery->afterRead(this);
}

void OdDgDatabase::readFile(const OdString& fileName, bool partial)
{
  // A V7 design file is read whole by its own module, never in part.
  if (looksLikeV7(fileName))
  {
    readV7File(fileName, nullptr);
    return;
  }
  clearContents();
  m_fileVersion = 8;
  m_fileName = fileName;
  LoadScope scope(this, partial);
  m_threadedLoad = loadThreadPool(this, m_mtMode == 1);
  const bool defer = partial || multiThreadedLoad();
  OdDgFilePtr file = OdDgFile::open(fileName, false, defer, partial);
  if (file.isNull())
    throw OdError(eUnknownFileType, OdString("The file is not a DGN file: ") + fileName);
  OdDgn8FileControllerPtr controller = OdDgn8FileController::create(this);
  controller->loadFile(file.get(), partial);
  assignPendingHandles();
  fileNonModelElements();
  bindFileTables();
  // A read on several threads leaves the material table data to the end.
  if (multiThreadedLoad())
    loadMaterialTableData();
  readMaterialAssignmentFile();
  addDefaultElements();
  noteOwnStubs();
  initElementsAfterLoad(multiThreadedLoad(), partial);
  // Elements keep the units the file stores them in.
  if (!multiThreadedLoad() || !scaleElementsMT(kStoredUnitsMode))
    scaleElementsSerial(kStoredUnitsMode);
  // Records the steps above restored and could not read leave their
  // owners' lists here, on the loading thread.
  if (m_controller.get())
    m_controller->removeFailedStubs();
  scope.done = true;
  if (OdDgRxEventPtr events = odDgRxEvent())
  {
    events->fire([&](OdDgRxEventReactor* r) { r->fileRead(this, fileName); });
    events->fire([&](OdDgRxEventReactor* r) { r->loadCompleted(this); });
  }
  if (!partial)
    if (OdSmartPtr<OdDgDatabaseRecoveryPE> recovery = OdDgDatabaseRecoveryPE::of(this))
      recovery->afterRead(this);
}

void OdDgDatabase::readFile(OdStreamBuf* stream)
{
  if (!stream)
    throw OdError(eNullObjectPointer);
  // A stream read leaves the database single-threaded on every way out.
  struct ModeReset
  {
    OdDgDatabase* db;
    ~ModeReset() { db->setMultithreadingMode(0); }
  } modeReset{this};
  if (looksLikeV7(stream))
  {
    setMultithreadingMode(0);
    readV7File(OdString(), stream);
    return;
  }
  clearContents();
  m_fileVersion = 8;
  m_fileName = OdString();
  LoadScope scope(this, false);
  // The host's load option decides here; no thread pool is loaded.
  const bool threaded = m_services && m_services->multiThreadedLoad();
  setMultithreadingMode(threaded ? 1 : 0);
  m_threadedLoad = threaded;
  const OdUInt64 length = stream->length();
  if (length > 0x7FFFFFFFull)
    throw OdError(eOutOfRange, OdString("The DGN stream is too large"));
  OdDgByteArray bytes(static_cast<std::size_t>(length));
  stream->rewind();
  if (length)
    stream->getBytes(bytes.data(), length);
  OdDgFilePtr file = OdDgFile::openBytes(bytes, multiThreadedLoad(), false);
  if (file.isNull())
    throw OdError(eUnknownFileType, OdString("The stream is not a DGN file"));
  OdDgn8FileControllerPtr controller = OdDgn8FileController::create(this);
  controller->loadFile(file.get(), false);
  assignPendingHandles();
  fileNonModelElements();
  bindFileTables();
  if (multiThreadedLoad())
    loadMaterialTableData();
  addDefaultElements();
  noteOwnStubs();
  initElementsAfterLoad(multiThreadedLoad(), false);
  if (!multiThreadedLoad() || !scaleElementsMT(kStoredUnitsMode))
    scaleElementsSerial(kStoredUnitsMode);
  scope.done = true;
  if (OdDgRxEventPtr events = odDgRxEvent())
    events->fire([&](OdDgRxEventReactor* r) { r->loadCompleted(this); });
  if (OdSmartPtr<OdDgDatabaseRecoveryPE> recovery = OdDgDatabaseRecoveryPE::of(this))
    recovery->afterRead(this);
}

template <class Started, class Failed, class Save>
void OdDgDatabase::savePrepared(bool withThumbnail, Started&& started, Failed&& failed, Save&& save)
{
  // The adjustments are recorded in a transaction of their own and taken
  // back after the file is written: a save leaves the database as it was.
  rebuildDictionariesForSave();
  // The display styles go into their table element for the file only: in
  // the database they stay records of the table.
  OdDgElementPtr styles;
  if (m_displayStyleTableId.isLoaded() && !m_displayStyleTableId.isErased())
    styles = m_displayStyleTableId.openObject();
  const OdDgByteArray keptStyles = styles.isNull() ? OdDgByteArray() : styles->xAttributeSet();
  // So do the extended colours and the material table data: written into
  // the header for the file, the header keeps what it held.
  OdDgElementPtr header = getDesignFileHeaderId().openObject();
  const OdDgByteArray keptHeaderXAttributes = header.isNull() ? OdDgByteArray() : header->xAttributeSet();
  DictionarySaveForm dictionaries;
  auto restore = [&] {
    restoreDictionariesAfterSave(dictionaries);
    if (styles.get())
    {
      if (auto stored = odDgDatabaseHooks().displayStyleRecordsStored)
        stored(*styles);
      styles->setXAttributeSet(keptStyles);
    }
    if (header.get())
      header->setXAttributeSet(keptHeaderXAttributes);
  };
  const SaveMark mark = saveMark();
  bool begun = false;
  // How the save failed is told before the adjustments go; a listener
  // that fails on hearing it does not keep them in the database.
  auto tellFailed = [&] {
    if (!begun)
      return;
    try
    {
      failed();
    }
    catch (...)
    {
    }
  };
  // The adjustments are undone with a meter of the host's on the undo
  // filer, handed back once the undoing is over.
  auto rollBack = [&] {
    OdDgHostAppProgressMeter* meter = m_services && hasUndoData() ? m_services->newProgressMeter(this) : nullptr;
    OdDgUndoFilerPtr filer = m_undoFiler;
    if (filer.get())
      filer->setProgressMeter(meter);
    auto handBack = [&] {
      if (filer.get())
        filer->setProgressMeter(nullptr);
      if (meter)
        m_services->releaseProgressMeter(meter);
    };
    try
    {
      restore();
      abortTransaction();
      dropSaveAdditions(mark);
    }
    catch (...)
    {
      handBack();
      throw;
    }
    handBack();
  };
  startTransaction();
  try
  {
    ensureActiveModel();
    ensureActiveViewGroup();
    if (withThumbnail)
      updateThumbnail();
    begun = true;
    started();
    prepareForSave();
    convertDictionariesForSave(dictionaries);
    if (styles.get())
      if (auto store = odDgDatabaseHooks().storeDisplayStyleRecords)
        store(*styles);
    if (header.get())
      if (auto store = odDgDatabaseHooks().storeTrueColors)
        store(*this, *header);
    if (header.get())
      if (auto store = odDgDatabaseHooks().storeMaterialTableData)
        store(*this, *header);
    save();
  }
  catch (const OdError& error)
  {
    tellFailed();
    try
    {
      rollBack();
    }
    catch (const OdError& second)
    {
      // The roll-back's own failure goes on, caused by the save's.
      struct Chained : OdError
      {
        Chained(const OdError& later, const OdError& cause) : OdError(later)
        {
          m_previous = std::make_shared<OdError>(cause);
        }
      };
      throw Chained(second, error);
    }
    throw;
  }
  catch (...)
  {
    tellFailed();
    rollBack();
    throw;
  }
  rollBack();
}

OdDgDatabase::SaveMark OdDgDatabase::saveMark() const
{
  SaveMark mark;
  {
    std::unique_lock<std::shared_mutex> lock(m_stubMutex);
    mark.stubs = m_stubs.size();
    mark.nextHandle = m_nextHandle;
  }
  mark.seed = getHandleSeed();
  return mark;
}

void OdDgDatabase::dropSaveAdditions(const SaveMark& mark)
{
  std::vector<OdRxObjectPtr> released;
  std::unordered_set<const OdDgElementStub*> gone;
  bool dropped = false;
  {
    std::unique_lock<std::shared_mutex> lock(m_stubMutex);
    // Newest first; a stub still in use (not erased, or waiting for its
    // handle) stops the walk, so that nothing anyone holds goes.
    while (m_stubs.size() > mark.stubs)
    {
      OdDgElementStub* stub = m_stubs.back().get();
      if (!stub->hasFlag(OdDgStubFlags::kErasedMask) || stub->hasFlag(OdDgStubFlags::kHeld) ||
          std::find(m_pending.begin(), m_pending.end(), stub) != m_pending.end())
        break;
      const auto it = m_byHandle.find(stub->handle);
      if (it != m_byHandle.end() && it->second == stub)
        m_byHandle.erase(it);
      // The objects go after the lock: their destructors may ask for stubs.
      // The stub itself stays allocated outside the tree: an id someone
      // kept (an undo filer, a reactor) then names an erased nothing
      // instead of freed memory.
      released.push_back(stub->object);
      stub->object = nullptr;
      gone.insert(stub);
      m_droppedStubs.push_back(std::move(m_stubs.back()));
      m_stubs.pop_back();
      dropped = true;
    }
    if (dropped && m_stubs.size() == mark.stubs)
      m_nextHandle = mark.nextHandle;
  }
  if (dropped && m_stubs.size() == mark.stubs && getHandleSeed() != mark.seed)
    setHandleSeed(mark.seed);
  if (gone.empty())
    return;
  // A group filed for the save leaves the non-model lists again.
  auto isGone = [&](const OdDgElementId& id) { return gone.count(id.stub()) != 0; };
  m_nonModel.erase(std::remove_if(m_nonModel.begin(), m_nonModel.end(), isGone), m_nonModel.end());
  for (int k = 0; k < kDgNonModelCollectionCount; ++k)
  {
    std::vector<OdDgElementId>& ids = m_collections[k];
    for (const OdDgElementId& id : ids)
      if (isGone(id))
        if (OdDgNonDBROCollection* c = m_collectionObjects[k].get())
          c->removeElementId(id);
    ids.erase(std::remove_if(ids.begin(), ids.end(), isGone), ids.end());
  }
}

void OdDgDatabase::writeFile(OdStreamBuf* stream, bool withThumbnail)
{
  if (!stream)
    throw OdError(eNullObjectPointer);
  // A stream is no file of the database: the reactors hear of saves to
  // files only, and the database keeps its file name.
  savePrepared(withThumbnail, [] {}, [] {}, [&] {
    OdDgFilePtr file = OdDgn8FileController::saveFile(this, OdString("Tmp.dgn"));
    file->saveTo(stream);
  });
}

void OdDgDatabase::writeFile(const OdString& fileName, bool withThumbnail)
{
  OdDgRxEventPtr events = odDgRxEvent();
  // The reactors hear of the save once it starts: a thumbnail that fails
  // before it is no save begun, and no abort to tell of. They hear how it
  // ended before the save's adjustments are taken back, and the material
  // assignments are written beside the file while the database is still
  // as the file has it.
  bool ended = false;
  savePrepared(withThumbnail, [&] {
    if (events)
      events->fire([&](OdDgRxEventReactor* r) { r->saveStarting(this, fileName); });
  }, [&] {
    if (!ended && events)
      events->fire([&](OdDgRxEventReactor* r) { r->saveAborted(this); });
  }, [&] {
    OdDgFilePtr file = OdDgn8FileController::saveFile(this, fileName);
    file->saveAs(fileName);
    if (m_materials.writeMaterialFile)
      odDgWriteMaterialAssignmentFile(this, fileName);
    m_fileName = fileName;
    ended = true;
    if (events)
      events->fire([&](OdDgRxEventReactor* r) { r->saveCompleted(this, fileName); });
  });
}

// ---------------------------------------------------------------------------
// Tables and collections

namespace
{
struct BuiltinTableInfo
{
  OdUInt32 subtype;
  OdRxClass* (*desc)();
};

// The level, text and line style tables are the kinds' classes, as they
// registered them.
OdRxClass* levelTableClass() { return odDgDatabaseKindClass(kDgLevelTableClass); }
OdRxClass* levelMaskIndexTableClass() { return odDgDatabaseKindClass(kDgLevelMaskIndexTableClass); }
OdRxClass* levelFilterTableClass() { return odDgDatabaseKindClass(kDgLevelFilterTableClass); }
OdRxClass* fontTableClass() { return odDgDatabaseKindClass(kDgFontTableClass); }
OdRxClass* textStyleTableClass() { return odDgDatabaseKindClass(kDgTextStyleTableClass); }
OdRxClass* multilineStyleTableClass() { return odDgDatabaseKindClass(kDgMultilineStyleTableClass); }
OdRxClass* lineStyleTableClass() { return odDgDatabaseKindClass(kDgLineStyleTableClass); }
OdRxClass* lineStyleDefTableClass() { return odDgDatabaseKindClass(kDgLineStyleDefTableClass); }

const BuiltinTableInfo kBuiltinTables[kDgBuiltinTableCount] = {
  {1, &levelTableClass},              {19, &levelMaskIndexTableClass},      {4, &levelFilterTableClass},
  {2, &fontTableClass},               {3, &textStyleTableClass},            {5, &OdDgDimStyleTable::desc},
  {18, &OdDgMaterialTable::desc},     {18, &OdDgMaterialTable::desc},       {6, &multilineStyleTableClass},
  {7, &lineStyleTableClass},          {8, &lineStyleDefTableClass},         {10, &OdDgRegAppTable::desc},
};

// Slots of the collection objects beyond the non-model collections.
constexpr int kModelTableSlot = kDgNonModelCollectionCount;

OdRxObjectPtr createOf(OdRxClass* cls)
{
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr obj = cls->create();
  if (obj.isNull())
    throw OdError(eNotInitializedYet);
  return obj;
}

void putU32(OdDgByteArray& b, std::size_t at, OdUInt32 v)
{
  OdByteWriter(b.data(), b.size()).u32At(at, v);
}
} // namespace

namespace
{
// The tables the database keeps hold its reference besides their id's.
void markMemberTable(OdDgElement* element)
{
  if (OdDgTable* table = dynamic_cast<OdDgTable*>(element))
    table->setDatabaseMemberTable(true);
}
} // namespace

OdDgElementPtr OdDgDatabase::builtinTable(OdDgBuiltinTable which)
{
  if (which < 0 || which >= kDgBuiltinTableCount)
    throw OdError(eInvalidIndex);
  if (m_tables[which].isNull())
  {
    OdDgElementPtr table = odDgCreateTable(kBuiltinTables[which].subtype);
    const OdRxClass* cls = kBuiltinTables[which].desc();
    if (cls && !table->isKindOf(cls))
      throw OdError(eNotThatKindOfClass);
    markMemberTable(table.get());
    // Every database's level filter table has the standard filters, also
    // one made in place of a table a read file lacks (addDefaultElements
    // keeps a save from adding that one to the file while unchanged).
    if (which == kDgLevelFilterTable)
      if (auto setUp = odDgDatabaseHooks().setUpLevelFilterTable)
        setUp(*table);
    // The second material table holds what palette files give.
    if (which == kDgSecondMaterialTable)
      if (OdDgMaterialTable* palettes = dynamic_cast<OdDgMaterialTable*>(table.get()))
        palettes->setPaletteTable(true);
    m_tables[which] = table;
  }
  return m_tables[which];
}

OdDgElementPtr OdDgDatabase::getBuiltinTable(OdDgBuiltinTable which, int mode)
{
  OdDgElementPtr table = builtinTable(which);
  if (table->elementId().isNull())
  {
    if (mode != kDgOpenForWrite)
      return table;
    addElement(table.get(), 0);
    // The second material table is the database's own and is not stored.
    if (which != kDgSecondMaterialTable)
      m_nonModel.push_back(table->elementId());
  }
  OdDgElementPtr opened = table->elementId().openObject();
  if (opened.isNull())
    throw OdError(eWasErased);
  const OdRxClass* cls = kBuiltinTables[which].desc();
  if (cls && !opened->isKindOf(cls))
    throw OdError(eNotThatKindOfClass);
  return opened;
}

OdSmartPtr<OdDgDimStyleTable> OdDgDatabase::getDimStyleTable(int mode)
{
  return odDgCastTable<OdDgDimStyleTable>(getBuiltinTable(kDgDimStyleTable, mode));
}
OdSmartPtr<OdDgMaterialTable> OdDgDatabase::getMaterialTable(int mode)
{
  return odDgCastTable<OdDgMaterialTable>(getBuiltinTable(kDgMaterialTable, mode));
}
OdSmartPtr<OdDgRegAppTable> OdDgDatabase::getRegAppTable(int mode)
{
  return odDgCastTable<OdDgRegAppTable>(getBuiltinTable(kDgRegAppTable, mode));
}

OdDgNonDBROCollectionPtr OdDgDatabase::collectionObject(int which, OdRxClass* cls)
{
  OdDgNonDBROCollectionPtr& slot = m_collectionObjects[which];
  if (slot.isNull())
  {
    slot = OdDgNonDBROCollection::cast(createOf(cls).get());
    if (slot.isNull())
      throw OdError(eNotThatKindOfClass);
    slot->bindToDatabase(this);
    // A collection created after a read starts with what the read filed.
    if (which < kDgNonModelCollectionCount)
      for (const OdDgElementId& id : m_collections[which])
        slot->add(id);
    else if (which == kModelTableSlot)
      for (const OdDgModelPtr& m : m_models)
        slot->add(m->elementId());
  }
  return slot;
}

OdDgViewGroupTablePtr OdDgDatabase::getViewGroupTable(int)
{
  return odDgCastTable<OdDgViewGroupTable>(collectionObject(kDgViewGroups, OdDgViewGroupTable::desc()));
}
OdDgNamedViewTablePtr OdDgDatabase::getNamedViewTable(int)
{
  return odDgCastTable<OdDgNamedViewTable>(collectionObject(kDgNamedViews, OdDgNamedViewTable::desc()));
}
OdDgModelTablePtr OdDgDatabase::getModelTable(int)
{
  return odDgCastTable<OdDgModelTable>(collectionObject(kModelTableSlot, OdDgModelTable::desc()));
}

void OdDgDatabase::addDefaultElements()
{
  // The tables a file may lack but every database keeps resident: a read
  // gives them ids as initialize does. Empty, they are not saved.
  for (OdDgBuiltinTable which : {kDgLevelTable, kDgLevelFilterTable, kDgFontTable, kDgTextStyleTable, kDgDimStyleTable,
                                 kDgMaterialTable, kDgMultilineStyleTable, kDgLineStyleTable, kDgLineStyleDefTable,
                                 kDgRegAppTable})
  {
    OdDgElementPtr table = builtinTable(which);
    if (!table->elementId().isNull())
      continue;
    addElement(table.get(), 0);
    // A read gives no record its handle; a table filled later is saved
    // (through its getter, it is no element of the file's list) under the
    // one it has.
    stampStoredHandle(*table);
    // Nothing of it comes from the file (see noteOwnStubs).
    if (m_loading && table->elementId().stub())
      table->elementId().stub()->setFlag(OdDgStubFlags::kDatabaseOwn);
    // The read file had no level filter table: the standard one answers
    // for it, and a save writes it only once it is changed.
    if (m_loading && which == kDgLevelFilterTable)
      if (OdDgTable* made = dynamic_cast<OdDgTable*>(table.get()))
        made->setMadeByDatabaseUnchanged(true);
  }
  const OdRxClass* defaults[] = {odDgDatabaseKindClass(kDgSunLightClass), odDgDatabaseKindClass(kDgImageBackgroundClass),
                                 OdDgWhiteMaterial::desc()};
  for (int i = 0; i < 3; ++i)
  {
    OdDgElementPtr& slot = m_defaultElements[i];
    // A kind that registered no class has no default element.
    if (slot.isNull() && !defaults[i])
      continue;
    if (slot.isNull())
    {
      slot = OdDgElement::cast(createOf(const_cast<OdRxClass*>(defaults[i])).get());
      if (slot.isNull())
        throw OdError(eNotThatKindOfClass);
    }
    if (slot->elementId().isNull())
      addElement(slot.get(), 0);
  }
  createBuiltInLineStyles();
  adoptModels();
}

void OdDgDatabase::adoptModels()
{
  OdDgModelTablePtr table = getModelTable();
  if (table->elementId().isNull())
    addElement(table.get(), 0);
  const OdDgElementId tableId = table->elementId();
  for (const OdDgModelPtr& model : m_models)
  {
    model->storeOwnerId(tableId);
    if (OdDgElementStub* stub = model->elementId().stub())
      stub->owner = tableId.stub();
  }
}
OdDgSharedCellDefinitionTablePtr OdDgDatabase::getSharedCellDefinitionTable(int)
{
  return odDgCastTable<OdDgSharedCellDefinitionTable>(
    collectionObject(kDgSharedCellDefinitions, OdDgSharedCellDefinitionTable::desc()));
}
OdDgTagDefinitionSetTablePtr OdDgDatabase::getTagDefinitionSetTable(int)
{
  return odDgCastTable<OdDgTagDefinitionSetTable>(
    collectionObject(kDgTagDefinitionSets, OdDgTagDefinitionSetTable::desc()));
}
OdDgNonModelElementCollectionPtr OdDgDatabase::getNonModelElementCollection(int)
{
  return odDgCastTable<OdDgNonModelElementCollection>(
    collectionObject(kDgOtherNonModelElements, OdDgNonModelElementCollection::desc()));
}

OdSmartPtr<OdDgPrototypeElementTable> OdDgDatabase::getPrototypeElementTable(int)
{
  return odDgCastTable<OdDgPrototypeElementTable>(
    collectionObject(kDgPrototypeElements, OdDgPrototypeElementTable::desc()));
}

OdDgElementPtr OdDgDatabase::createdTable(OdDgElementId& id, OdRxClass* cls, int mode, bool fromRecord)
{
  if (!id.isNull())
  {
    // Opened for write, the table's state is kept for undo first.
    OdDgElementPtr e = mode == kDgOpenForWrite ? openForWrite(id) : id.openObject();
    if (e.isNull())
      throw OdError(eWasErased);
    markMemberTable(e.get());
    return e;
  }
  if (mode != kDgOpenForWrite)
    return OdDgElementPtr();
  OdDgElementPtr table;
  if (fromRecord)
    table = odDgCreateNewTable(9);
  else
    table = OdDgElement::cast(createOf(cls).get());
  if (table.isNull() || !table->isKindOf(cls))
    throw OdError(eNotThatKindOfClass);
  markMemberTable(table.get());
  addElement(table.get(), 0);
  id = table->elementId();
  return table;
}

namespace
{
// The extended type files give their display style table; a table is
// known by it even while it holds no entry.
constexpr OdUInt32 kDisplayStyleTableType = 0x006F0000;
constexpr std::size_t kExtendedTableRecordSize = 44;
} // namespace

OdDgElementPtr OdDgDatabase::createdExtendedTable(OdDgElementId& id, OdRxClass* cls, int mode, OdUInt32 extendedType)
{
  if (!id.isNull() || mode != kDgOpenForWrite)
    return createdTable(id, cls, mode, false);
  // A type-107 record as files hold these tables: non-graphic, its
  // attribute offset at its end, its extended type in an X-attribute.
  OdDgByteArray r(kExtendedTableRecordSize, 0);
  OdDgRecordEditor head(r);
  head.setType(107);
  head.setFlags(0x04C0);
  head.setSizes(kExtendedTableRecordSize);
  OdDgElementPtr table = OdDgElement::cast(createOf(cls).get());
  if (table.isNull() || !table->isKindOf(cls))
    throw OdError(eNotThatKindOfClass);
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  table->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  // Reading takes the record as stored; this table is an addition, which
  // the database announces only for a new element.
  table->setRecordFlags(OdDgRecordFlags::kNewRecord, true);
  OdDgRawXAttributeSet set;
  set.add(odDgExtendedTypeXAttribute(extendedType));
  markMemberTable(table.get());
  addElement(table.get(), 0);
  id = table->elementId();
  set.setOwnerHandle(id.getHandle());
  table->setXAttributeSet(set.toBytes());
  // Stored with the non-model elements, so a save keeps it.
  m_nonModel.push_back(id);
  return table;
}

OdDgElementPtr OdDgDatabase::displayStyleTableElement(int mode)
{
  OdRxClass* cls = odDgDatabaseKindClass(kDgDisplayStyleTableClass);
  if (!cls)
    throw OdError(eNotInitializedYet);
  return createdExtendedTable(m_displayStyleTableId, cls, mode, kDisplayStyleTableType);
}

OdDgElementPtr OdDgDatabase::getColorTableElement()
{
  if (m_colorTableId.isNull())
    return OdDgElementPtr();
  OdRxClass* cls = odDgDatabaseKindClass(kDgColorTableClass);
  OdDgElementPtr table = createdTable(m_colorTableId, cls, kDgOpenForRead, false);
  if (table.get() && cls && !table->isKindOf(cls))
    throw OdError(eNotThatKindOfClass);
  return table;
}

OdSmartPtr<OdDgDictionaryTable> OdDgDatabase::getDictionaryTable(int mode)
{
  // A table that became the root dictionary is no table any more; making a
  // new one would take the header's link from the tree.
  if (!m_dictionaryId.isNull() && m_dictionaryId == m_rootDictionaryId)
    return OdSmartPtr<OdDgDictionaryTable>();
  const bool existed = !m_dictionaryId.isNull();
  OdDgElementPtr e = createdTable(m_dictionaryId, OdDgDictionaryTable::desc(), mode, true);
  if (e.get() && !existed)
  {
    // Stored with the non-model elements and named by the header.
    m_nonModel.push_back(m_dictionaryId);
    m_collections[kDgDictionaries].push_back(m_dictionaryId);
    if (m_collectionObjects[kDgDictionaries].get())
      m_collectionObjects[kDgDictionaries]->add(m_dictionaryId);
    headerSettings().setDictionaryTableHandle(m_dictionaryId.getHandle());
  }
  return odDgCastTable<OdDgDictionaryTable>(e);
}

void OdDgDatabase::bindFileTables()
{
  // Tables are loaded with the file even by a partial read; what a partial
  // read left unloaded stays so.
  // A file holding two tables of one kind: the later one counts, except
  // for the display style and environment map tables and the header.
  auto findLoaded = [this](const OdRxClass* cls, bool last = false) -> OdDgElementPtr {
    OdDgElementPtr found;
    if (!cls)
      return found;
    for (const OdDgElementId& id : m_nonModel)
    {
      if (!id.isLoaded())
        continue;
      OdDgElementPtr e = id.openObject();
      if (e.get() && e->isKindOf(cls) && !isReferenceLevelTable(*e))
      {
        if (!last)
          return e;
        found = e;
      }
    }
    return found;
  };
  auto idOf = [](const OdDgElementPtr& e) { return e.isNull() ? OdDgElementId() : e->elementId(); };
  // Every table the file brought is marked as filed from it.
  for (const OdDgElementId& id : m_nonModel)
    if (id.isLoaded() && !id.isErased())
      if (OdDgElementPtr e = id.openObject())
        odDgTableMarkLoaded(e.get());
  // The file's tables take the place of the built-in ones; the second
  // material table is the database's own.
  for (int i = 0; i < kDgBuiltinTableCount; ++i)
  {
    m_tables[i] = nullptr;
    if (i != kDgSecondMaterialTable)
      m_tables[i] = findLoaded(kBuiltinTables[i].desc(), kLastOfKind);
    markMemberTable(m_tables[i].get());
  }
  m_colorTableId = idOf(findLoaded(odDgDatabaseKindClass(kDgColorTableClass), kLastOfKind));
  m_displayStyleTableId = idOf(findLoaded(odDgDatabaseKindClass(kDgDisplayStyleTableClass)));
  m_environmentMapTableId = idOf(findLoaded(odDgDatabaseKindClass(kDgEnvironmentMapTableClass)));
  if (OdDgElementPtr styles = m_displayStyleTableId.openObject())
    if (auto load = odDgDatabaseHooks().loadDisplayStyleRecords)
      load(*this, *styles);
  m_dictionaryId = OdDgElementId();
  fileModelLevelTables();
  loadHeaderColorsAndMaterials();
  OdDgElementPtr header = findLoaded(OdDgDesignFileHeader::desc());
  const OdUInt64 dictionaryHandle = OdDgHeaderSettings(header.get()).getDictionaryTableHandle();
  if (dictionaryHandle)
  {
    const OdDgElementId id = getElementId(dictionaryHandle);
    OdDgElementPtr e = id.openObject();
    if (e.get() && e->isKindOf(OdDgDictionaryTable::desc()))
      m_dictionaryId = id;
  }
  if (m_dictionaryId.isNull() && !m_collections[kDgDictionaries].empty())
    m_dictionaryId = m_collections[kDgDictionaries].front();
  for (auto& c : m_collectionObjects)
    c = nullptr;
}

// ---------------------------------------------------------------------------
// A new database

namespace
{
OdDgByteArray newDesignFileHeaderRecord()
{
  const std::size_t size = OdDgHeaderSettings::kFieldsStart + OdDgHeaderSettings::kFieldsSize;
  OdDgByteArray r(size, 0);
  OdDgRecordEditor head(r);
  head.setType(9);
  head.setFlags(0x04C0);
  head.setSizes(size);
  head.setLevelOrSubtype(8);
  // The settings a new drawing starts with (offsets in the element data);
  // everything not named here starts at 0.
  struct Values
  {
    std::size_t at;
    char kind;                                       // 'b' 8-bit, 'h' 16-bit, 'i' 32-bit, 'd' double
    std::vector<double> values;
  };
  static const Values kDefaults[] = {
    {0x0000, 'i', {8}},
    {0x000C, 'h', {70, 0x0410}},
    {0x0010, 'i', {0x30200600}},
    {0x0018, 'd', {1000, 0, 1, 10000}},
    {0x0040, 'd', {1, 1, 1, 1, 1}},
    {0x0090, 'd', {0, -1866, -1886, 100000, 100000, 100000}},
    {0x00C0, 'i', {64, 0, 0, 2, -1}},
    {0x00D4, 'h', {2048}},
    // The active text style parameters.
    {0x0138, 'i', {3, 0}},
    {0x0140, 'd', {5000, 5000, 0, 5000}},
    {0x0194, 'h', {255}},
    {0x01D4, 'i', {2048}},
    {0x01FC, 'h', {1}},
    {0x023C, 'h', {2, 2}},
    {0x0246, 'h', {5, 256, 1}},
    {0x02C0, 'i', {1}},
    {0x0AD0, 'd', {1}},
    {0x0ED8, 'd', {1, 45, -45, 1000, 10000, 0}},
    {0x1390, 'd', {0, 0, 1000, 2000, 0, 0}},
    {0x13D8, 'i', {5, 7}},
    {0x13E0, 'd', {90, 0, 10000, 10000, 10, 10000, 10000, 0, 10000, 10000, 0, 30, 10000, 10000, 10000, 10000, 10000,
                   90, 10000}},
    {0x1478, 'h', {6, 3, 4, 2, 2}},
    {0x1482, 'b', {0, 3, 1, 1}},
    {0x1486, 'h', {1}},
    {0x1488, 'd', {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {0x1568, 'h', {0x3955, 0, 512}},
    {0x1570, 'h', {39}},
    {0x1572, 'b', {56, 0}},
    {0x1574, 'h', {-75}},
    {0x1576, 'b', {9, 0}},
    {0x1578, 'i', {0x66000A01, 2001}},
    {0x1580, 'd', {-5, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0.3, 1, 1, 1, 1, 0, 0.75, 0, 1, 1, 1, 0.02, 0.5}},
    {0x165A, 'h', {7}},
    {0x165C, 'i', {2000}},
    {0x170C, 'i', {5}},
    // The fourth value of each of the three 20-byte integer records is 1.
    {0x2520, 'i', {1}},
    {0x2534, 'i', {1}},
    {0x258C, 'i', {1}},
  };
  const std::size_t base = OdDgHeaderSettings::kFieldsStart;
  for (const Values& v : kDefaults)
  {
    std::size_t at = base + v.at;
    for (double value : v.values)
    {
      switch (v.kind)
      {
      case 'b':
        r[at] = static_cast<OdUInt8>(static_cast<int>(value));
        at += 1;
        break;
      case 'h':
        OdByteWriter(r.data(), r.size()).u16At(at, static_cast<OdUInt16>(static_cast<OdInt32>(value)));
        at += 2;
        break;
      case 'i':
        putU32(r, at, static_cast<OdUInt32>(static_cast<OdInt64>(value)));
        at += 4;
        break;
      default:
      {
        OdByteWriter(r.data(), r.size()).doubleAt(at, value);
        at += 8;
        break;
      }
      }
    }
  }
  return r;
}
} // namespace

void OdDgDatabase::initialize(bool defaultModelIs3d)
{
  if (!m_services)
    throw OdError(eInvalidContext);
  if (m_initialized || !m_fileName.isEmpty() || !m_models.empty() || getStubCount() != 0)
    throw OdError(eInvalidInput, OdString("The DGN database is not new"));
  // The default model is the model table's to make: without the model kind
  // the database refuses before it changes anything.
  auto createDefaultModel = odDgDatabaseHooks().createDefaultModel;
  if (!createDefaultModel)
    throw OdError(eNotInitializedYet);

  // The header data first: handles handed out below raise its seed.
  m_header = CDGDatabaseHeaderData().storedBytes();
  m_settings1 = CDGRawStream::newSStream().bytes();
  m_settings2 = CDGRawStream::newMfStream().bytes();

  // Handles 1 to 16, in this order.
  for (int i = 0; i <= kDgRegAppTable; ++i)
  {
    OdDgElementPtr table = builtinTable(static_cast<OdDgBuiltinTable>(i));
    addElement(table.get(), 0);
    if (i != kDgSecondMaterialTable)
      m_nonModel.push_back(table->elementId());
  }
  OdDgModelTablePtr modelTable = getModelTable();
  addElement(modelTable.get(), 0);
  addDefaultElements();

  // The design file header leads the stored non-model elements.
  OdDgElementPtr dfh = OdDgElement::cast(createOf(OdDgDesignFileHeader::desc()).get());
  if (dfh.isNull())
    throw OdError(eNotThatKindOfClass);
  {
    const OdDgByteArray record = newDesignFileHeaderRecord();
    OdDgRecordKey key;
    key.read(record.data(), record.size(), 0);
    dfh->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  }
  addElement(dfh.get(), 0);
  m_nonModel.insert(m_nonModel.begin(), dfh->elementId());

  // The default model, three-dimensional or not as asked: it takes the
  // first entry id of the reset header data and comes with its view group.
  // A V7 read edits this model into the file's.
  OdDgModelPtr model = modelTable->createDefaultModel(defaultModelIs3d);
  if (model.isNull())
    throw OdError(eNotInitializedYet);
  m_models.push_back(model);
  adoptModels();

  // The default level.
  OdDgElementPtr level =
    odDgCreateLevelRecord(OdString("Default"), OdDgTableRecords::kDefaultLevelEntryId);
  OdDgElementPtr levelTable = getBuiltinTable(kDgLevelTable, kDgOpenForWrite);
  addElement(level.get(), 0, levelTable->elementId());
  odDgAppendTableRecord(levelTable.get(), level.get());
  // The tables that start with records of their own (the dimension style
  // table's default record) take them.
  for (int i = 0; i <= kDgRegAppTable; ++i)
    if (OdDgTable* table = dynamic_cast<OdDgTable*>(builtinTable(static_cast<OdDgBuiltinTable>(i)).get()))
      table->setUpNewTable();

  // What is active: the default level, model and the model's view group.
  OdDgHeaderSettings settings(dfh.get());
  initHeaderDefaults();
  settings.setLineStyleScale(1.0);
  putU32(m_header, kDefaultModelAt, 0);
  // The text settings and the default text style of a new drawing.
  if (auto setUp = odDgDatabaseHooks().setUpNewText)
    setUp(*this);
  {
    // The drawing is stamped with the time it was made at, in milliseconds
    // of universal time, whatever the machine's zone.
    OdByteWriter(m_header.data(), m_header.size()).doubleAt(kTimeStampAt, currentTimeMilliseconds());
  }
  fileNonModelElements();
  m_initialized = true;
}

void OdDgDatabase::initHeaderDefaults()
{
  OdDgElementPtr header = ensureDesignFileHeader();
  if (header.isNull())
    return;
  OdDgHeaderSettings settings(header.get());
  OdInt32 level = -1;
  if (OdDgElementPtr levels = m_tables[kDgLevelTable])
    for (const OdDgElementId& id : levels->childIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      if (OdDgElementPtr record = id.openObject())
      {
        level = static_cast<OdInt32>(odDgTableRecordEntryId(record.get()));
        break;
      }
    }
  settings.setActiveLevelEntryId(level);
  if (level >= 0)
    markActiveLevel(static_cast<OdUInt32>(level), true);
  settings.setActiveModelEntryId(0);
  // The first group of the model, whatever group was active before.
  auto find = odDgDatabaseHooks().findActiveModelViewGroup;
  const OdDgElementId group = find ? find(*this) : OdDgElementId();
  settings.setActiveViewGroupHandle(group.isNull() ? 0 : group.getHandle());
}

OdDgElementPtr OdDgDatabase::getDesignFileHeader(int mode) const
{
  // The header is never left unloaded: what a partial read left waiting
  // is not loaded to look for it.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(m_nonModel))
  {
    if (id.isNull() || id.isErased() || !id.isLoaded())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || !e->isKindOf(OdDgDesignFileHeader::desc()))
      continue;
    if (mode == kDgOpenForWrite)
      return const_cast<OdDgDatabase*>(this)->openForWrite(id);
    return e;
  }
  return OdDgElementPtr();
}

OdDgElementPtr OdDgDatabase::ensureDesignFileHeader()
{
  if (OdDgElementPtr header = getDesignFileHeader())
    return header;
  OdRxClass* cls = OdDgDesignFileHeader::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr dfh = OdDgElement::cast(cls->create().get());
  if (dfh.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdDgByteArray record = newDesignFileHeaderRecord();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  dfh->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  addElement(dfh.get(), 0);
  // The header leads the stored non-model elements.
  m_nonModel.insert(m_nonModel.begin(), dfh->elementId());
  return dfh;
}
