#include "storage/Dgn8FileController.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"

#include <set>
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <deque>
#include <exception>
#include <thread>

#include "database/DgDatabaseHooks.h"
#include "storage/DgDeferredLoading.h"
#include "elements/DgDictionary.h"
#include "elements/DgComplexTree.h"
#include "elements/DgDispHeader.h"
#include "registry/DgElementTypeTable.h"
#include "storage/DgDatabaseHeaderData.h"
#include "registry/DgModuleNames.h"
#include "OdMemoryStream.h"
#include "storage/DgModelIndex.h"
#include "tables/DgTables.h"
#include "record/DgRecordView.h"
#include "OdError.h"
#include "storage/DgProxyElements.h"
#include "storage/DgRecordTypeRules.h"
#include "OdRxDynamicLinker.h"
#include "OdRxThreadPoolService.h"
#include "OdRxClass.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgn8LoadResolver, OdRxObject)
RX_CONS_DEFINE_MEMBERS(Dgn8LoadResolverRasterReference, OdDgn8LoadResolver, Dgn8LoadResolverRasterReference)

namespace
{
OdString hexHandle(OdUInt64 handle)
{
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%llX", static_cast<unsigned long long>(handle));
  return OdString(buf);
}


// Errors of a record's reader that mean its bytes cannot be read: the record
// is dropped with a warning, on every path the same; any other error ends
// the load.
bool isUnreadableRecord(const OdError& e)
{
  return e.code() == eInvalidInput || e.code() == eEndOfFile;
}

void warnUnreadable(OdDgDatabase* db, OdUInt64 handle)
{
  db->warning(OdString("Dgn element <") + hexHandle(handle) + OdString("> could not be read"));
}

// Descendant count: the records after a complex record that belong to it.
struct Nesting
{
  OdUInt32 start;
  OdUInt32 count;
  OdDgElementId owner;   // null for the section itself
};
} // namespace

// ---------------------------------------------------------------------------

namespace
{
// What every restoration does once the key of a record is known: an
// element of the class the key selects (or a proxy) reading the record.
OdDgElementPtr createAndReadRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgElementPtr element = createElementForKey(key);
  element->readRecord(key, record, size);
  return element;
}

// An attribute offset of 0 claims the linkages start inside the header:
// the record is read without linkages, and the user is told.
void warnIfNoAttributeOffset(const OdDgElement& element, const OdDgElementHeader& header, OdDgDatabase* db,
                             OdUInt64 handle)
{
  if (header.attributeOffset == 0 && db)
    db->warning(OdString("Dgn element ") + element.isA()->name() + OdString("<") + hexHandle(handle) +
                OdString("> has invalid header data"));
}
} // namespace

OdDgElementPtr loadElementFromChunk(OdDgElementChunk* chunk, OdUInt32 offset, OdDgDatabase* db,
                                        OdDgElementStub* stub, OdUInt32 tableSubtype)
{
  if (!chunk)
    throw OdError(eNullObjectPointer);
  const OdUInt64 dataSize = chunk->getDataSize();
  if (static_cast<OdUInt64>(offset) + OdDgRecord::kHeaderSize > dataSize)
    return OdDgElementPtr();
  const OdUInt8* record = chunk->data() + offset;
  OdDgElementHeader header;
  {
    OdByteReader reader(record, static_cast<std::size_t>(dataSize - offset));
    header.read(reader);
  }
  const OdUInt64 size = header.recordSize();
  if (size < OdDgRecord::kHeaderSize || size > dataSize - offset)
    return OdDgElementPtr();
  OdDgRecordKey key;
  try
  {
    key.read(record, static_cast<std::size_t>(size), tableSubtype);
  }
  catch (const OdError& e)
  {
    if (e.code() != eEndOfFile)
      throw;
    if (db)
      db->warning(OdString("Dgn element <") + hexHandle(header.elementId) +
                  OdString("> is too short for its type and was skipped"));
    return OdDgElementPtr();
  }
  OdDgElementPtr element = createAndReadRecord(key, record, static_cast<OdUInt32>(size));
  warnIfNoAttributeOffset(*element, header, db, header.elementId);
  const OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  const OdDgKindHooks* hooks = table ? table->kindHooks(header.type) : nullptr;
  if (hooks && hooks->recordRead)
    hooks->recordRead(*element, record, static_cast<std::size_t>(size), header.attributeOffset);
  if (OdDgBaseChunk* linked = chunk->linkedChunk())
  {
    if (linked->kind() != OdDgBaseChunk::kXAttribute)
      throw OdError(eNotThatKindOfClass);
    if (const OdDgXAttributeChunk::Set* set = static_cast<OdDgXAttributeChunk*>(linked)->findSet(header.elementId))
      element->setXAttributeSet(set->bytes);
  }
  if (hooks && hooks->refine)
    if (OdDgElementPtr refined =
          hooks->refine(*element, rawComplexChildCount(record, static_cast<std::size_t>(size), header)))
      element = refined;
  if (stub)
    element->setElementId(OdDgElementId(stub));
  else if (db)
  {
    db->addElement(element.get(), header.elementId);
  }
  return element;
}

void createElementFromBytes(OdDgElementPtr& element, const OdDgByteArray& bytes, OdDgDatabase* db,
                                OdDgElementHeader& header, bool notResident)
{
  element.release();
  if (bytes.size() < OdDgRecord::kHeaderSize)
    return;
  {
    OdByteReader reader(bytes.data(), bytes.size());
    header.read(reader);
  }
  // A revived element is a new one: a resident one gets a handle of its
  // own rather than the one its bytes were stored under.
  header.elementId = 0;
  const OdUInt64 size = header.recordSize();
  if (size < OdDgRecord::kHeaderSize || size > bytes.size())
    return;
  OdDgRecordKey key;
  try
  {
    // Stored elements come one at a time: no table record precedes a
    // table entry, which keeps its own level entry id as its subtype.
    key.read(bytes.data(), static_cast<std::size_t>(size), 0);
  }
  catch (const OdError& e)
  {
    if (e.code() != eEndOfFile)
      throw;
    return;
  }
  key.header.elementId = 0;
  // Only a graphic record's display block says whether it is 3D here.
  if (!key.header.isGraphic())
    key.threeD = false;
  OdDgElementPtr made = createAndReadRecord(key, bytes.data(), static_cast<OdUInt32>(size));
  if (!notResident && db)
    db->addElement(made.get(), 0);
  warnIfNoAttributeOffset(*made, header, db, made->elementId().getHandle());
  // Revived as stored, not as a change: neither new nor modified.
  made->setRecordFlags(OdDgRecordFlags::kNew, false);
  made->setModified(false);
  if (!notResident)
    if (OdDgElementStub* stub = made->elementId().stub())
      stub->setFlag(OdDgStubFlags::kLoaded);
  element = made;
}

void writeElementRecord(const OdDgElement* element, OdDgByteArray& out)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  OdDgByteArray record;
  element->writeRecord(record);
  out.insert(out.end(), record.begin(), record.end());
}

void serializeElementTree(const OdDgElement* element, OdDgByteArray& bytes)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  if (element->isKindOf(OdDgDictionary::desc()))
    return;
  OdDgByteArray tree;
  writeElementRecord(element, tree);
  // Children are written depth first with a stack of their own: a tree can
  // nest deeper than the call stack would allow.
  std::vector<OdDgElementId> pending(element->childIds().rbegin(), element->childIds().rend());
  while (!pending.empty())
  {
    const OdDgElementId id = pending.back();
    pending.pop_back();
    OdDgElementPtr child = id.openObject();
    if (child.isNull() || child->isKindOf(OdDgDictionary::desc()))
      continue;
    writeElementRecord(child.get(), tree);
    pending.insert(pending.end(), child->childIds().rbegin(), child->childIds().rend());
  }
  bytes.swap(tree);
}

bool OdDgElementMTResolver::addPendingReactor(OdDgElementReactor* reactor)
{
  if (m_pendingTaken || !reactor)
    return false;
  m_pendingReactors.emplace_back(reactor);
  return true;
}

bool OdDgElementMTResolver::removePendingReactor(OdDgElementReactor* reactor)
{
  auto at = std::find_if(m_pendingReactors.begin(), m_pendingReactors.end(),
                         [&](const OdDgElementReactorPtr& r) { return r.get() == reactor; });
  if (at == m_pendingReactors.end())
    return false;
  m_pendingReactors.erase(at);
  return true;
}

void OdDgElementMTResolver::handPendingReactorsTo(OdDgElement* element)
{
  const std::unique_lock<std::mutex> lock = lockPendingReactors();
  if (m_pendingTaken)
    return;
  if (element)
    for (const OdDgElementReactorPtr& r : m_pendingReactors)
      element->addReactor(r.get());
  m_pendingReactors.clear();
  m_pendingTaken = true;
  m_restored = element;
}

OdDgElementMTResolverPtr odDgWaitingResolver(const OdDgElementStub* stub)
{
  if (!stub || !stub->hasFlag(OdDgStubFlags::kRestorePending))
    return OdDgElementMTResolverPtr();
  std::unique_lock<std::recursive_mutex> lock;
  if (stub->database)
    lock = std::unique_lock<std::recursive_mutex>(stub->database->onDemandMutex());
  if (!stub->hasFlag(OdDgStubFlags::kRestorePending))
    return OdDgElementMTResolverPtr();
  return OdDgElementMTResolverPtr(dynamic_cast<OdDgElementMTResolver*>(stub->object.get()));
}

OdDgElementChunk* odDgResolverChunk(const OdDgElementMTResolver& resolver, const OdDgDatabase* db)
{
  if (OdDgElementChunk* held = resolver.chunk())
    return held;
  const OdDgElementResolver* waiting = dynamic_cast<const OdDgElementResolver*>(&resolver);
  const OdDgn8FileController* controller = db ? db->fileController() : nullptr;
  const OdDgFile* file = controller ? controller->keptFile() : nullptr;
  if (!waiting || !file)
    return nullptr;
  OdDgBaseChunk* chunk = file->chunkByIndex(waiting->chunkIndex);
  return chunk && chunk->kind() == OdDgBaseChunk::kElement ? static_cast<OdDgElementChunk*>(chunk) : nullptr;
}

namespace
{
// The stored bytes of the record behind the id's resolver, at least as
// many as the header and its range take; null when there are not. The
// resolver is kept: a restore on another thread may let it go, and with it
// a chunk only it holds.
struct WaitingRecord
{
  OdDgElementMTResolverPtr resolver;
  const OdUInt8* data = nullptr;
  std::size_t size = 0;
};
WaitingRecord waitingRecord(const OdDgElementId& id)
{
  const OdDgElementMTResolverPtr resolver = odDgWaitingResolver(id.stub());
  if (resolver.isNull())
    return WaitingRecord();
  const OdDgElementChunk* chunk = odDgResolverChunk(*resolver, id.stub()->database);
  if (!chunk)
    return WaitingRecord();
  const OdUInt64 offset = resolver->recordOffset();
  if (offset > chunk->getDataSize() || chunk->getDataSize() - offset < 108)
    return WaitingRecord();
  return WaitingRecord{resolver, chunk->data() + offset, static_cast<std::size_t>(chunk->size() - offset)};
}
} // namespace

OdInt32 odDgWaitingRecordType(const OdDgElementId& id)
{
  const WaitingRecord record = waitingRecord(id);
  if (!record.data)
    return -1;
  OdByteReader reader(record.data, record.size);
  OdDgElementHeader header;
  header.read(reader);
  return header.type;
}

OdResult odDgGetUnloadedElementExtents(const OdDgElementId& id, OdGeExtents3d& extents)
{
  extents = OdGeExtents3d();
  const WaitingRecord record = waitingRecord(id);
  if (!record.data)
    return eInvalidExtents;
  OdByteReader reader(record.data, record.size);
  OdDgElementHeader header;
  header.read(reader);
  if (!header.isGraphic() || odDgRecordTypeHasRule(header.type, kDgRuleRangeIsNotExtents))
    return eInvalidExtents;
  reader.seek(60);
  OdInt64 v[6];
  for (OdInt64& x : v)
    x = reader.readI64();
  const OdGePoint3d low(static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]));
  const OdGePoint3d high(static_cast<double>(v[0]) + static_cast<double>(v[3]),
                         static_cast<double>(v[1]) + static_cast<double>(v[4]),
                         static_cast<double>(v[2]) + static_cast<double>(v[5]));
  if (high.x < low.x || high.y < low.y || high.z < low.z)
    return eInvalidExtents;
  extents.set(low, high);
  return eOk;
}

bool odDgResolveElementByController(const OdDgElementId& id, OdGeExtents3d& box)
{
  box.set(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  const OdDgElementStub* stub = id.stub();
  if (!stub || !stub->database || !stub->database->fileController())
    return false;
  OdGeExtents3d range;
  if (odDgGetUnloadedElementExtents(id, range) != eOk)
    return false;
  box = range;
  return true;
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgn8FileController> OdDgn8FileController::create(OdDgDatabase* db)
{
  return create(db, db);
}

OdSmartPtr<OdDgn8FileController> OdDgn8FileController::create(OdDgDatabase* db, OdDgLoadSink* sink)
{
  if (!db || !sink)
    throw OdError(eNullObjectPointer);
  OdSmartPtr<OdDgn8FileController> c(new OdRxObjectImpl<OdDgn8FileController>(), kOdRxAttach);
  c->setDatabase(db);
  c->m_sink = sink;
  return c;
}

void OdDgn8FileController::releaseMeter()
{
  if (m_meter && m_db && m_db->appServices())
    m_db->appServices()->releaseProgressMeter(m_meter);
  m_meter = nullptr;
}

void OdDgn8FileController::setDatabase(OdDgDatabase* db)
{
  if (db == m_db)
    return;
  releaseMeter();
  m_db = db;
  m_sink = db;
  if (db)
    if (OdDgHostAppServices* services = db->appServices())
      m_meter = services->newProgressMeter(db);
}

OdDgn8FileController::~OdDgn8FileController()
{
  try
  {
    runDeferredActions();
  }
  catch (...)
  {
    // A destructor must not throw; the actions were the loader's to report.
  }
  releaseMeter();
}

namespace
{
// Starts a meter and stops it on every way out of the operation.
struct MeterRun
{
  OdDgHostAppProgressMeter* meter;
  MeterRun(OdDgHostAppProgressMeter* m, const OdString& text, OdUInt64 limit) : meter(m)
  {
    if (!meter)
      return;
    meter->start(text);
    meter->setLimit(static_cast<int>(std::min<OdUInt64>(limit, 0x7FFFFFFF)));
  }
  ~MeterRun()
  {
    if (meter)
      meter->stop();
  }
  MeterRun(const MeterRun&) = delete;
  MeterRun& operator=(const MeterRun&) = delete;
};
} // namespace

void OdDgn8FileController::addLoadResolver(OdDgn8LoadResolver* resolver)
{
  if (!resolver)
    return;
  std::lock_guard<std::mutex> lock(m_resolverMutex);
  m_resolvers.emplace_back(resolver);
}

void OdDgn8FileController::runDeferredActions()
{
  for (;;)
  {
    OdDgn8LoadResolverPtr next;
    {
      std::lock_guard<std::mutex> lock(m_resolverMutex);
      if (m_resolvers.empty())
        return;
      // Newest first, each once.
      next = m_resolvers.back();
      m_resolvers.pop_back();
    }
    next->resolve();
  }
}

void OdDgn8FileController::reportChunk(OdDgBaseChunk* chunk)
{
  if (chunk->kind() == OdDgBaseChunk::kPlain)
    return;
  OdDgZipChunk* zip = static_cast<OdDgZipChunk*>(chunk);
  if (zip->parseResult() != eOk)
  {
    ++m_damagedChunks;
    m_db->warning(OdString("Dgn chunk ") + chunk->name() +
                  (zip->parseResult() == eOutOfRange ? OdString(" inflates beyond the size limit")
                                                     : OdString(" holds damaged compressed data")) +
                  OdString("; its contents were not loaded"));
    return;
  }
  if (chunk->kind() == OdDgBaseChunk::kElement)
  {
    OdDgElementChunk* ec = static_cast<OdDgElementChunk*>(chunk);
    if (ec->recordCountTooLarge())
    {
      ++m_damagedChunks;
      m_db->warning(OdString("Dgn chunk ") + chunk->name() + OdString(": its header counts ") +
                    OdString(std::to_string(ec->headerRecordCount())) +
                    OdString(" element records, more than its ") +
                    OdString(std::to_string(chunk->size() > 16 ? chunk->size() - 16 : 0)) +
                    OdString(" bytes can hold; the ") + OdString(std::to_string(ec->getRecordCount())) +
                    OdString(" found were loaded"));
    }
    else if (ec->droppedRecords())
    {
      ++m_damagedChunks;
      m_db->warning(OdString("Dgn chunk ") + chunk->name() + OdString(": ") +
                    OdString(std::to_string(ec->droppedRecords())) +
                    OdString(" element records run past the chunk and were not loaded"));
    }
  }
}

bool OdDgn8FileController::runUnzipThreads(const std::vector<OdDgBaseChunk*>& chunks, int threads)
{
  const int processors = odDgLoadingProcessors();
  // The job's positions are 32-bit, and every worker counts one past the
  // end: a larger array is parsed serially.
  if (processors == 0 || chunks.size() > 0x7FFFFFFFu)
    return false;
  if (threads <= 0)
    threads = processors;
  // Handed out one at a time through one position: a worker done with a
  // small chunk takes the next at once. The array is the caller's and does
  // not change until the workers are done.
  OdDgUnzipJob job;
  job.chunks = chunks.empty() ? nullptr : chunks.data();
  job.count = static_cast<OdUInt32>(chunks.size());
  // No more workers than chunks; none at all for no chunks.
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(threads), chunks.size());
  if (count == 0)
    return true;
  std::vector<OdSmartPtr<OdDgUnzipAndMarkThread>> workers;
  std::vector<OdDgLoadingWorker*> posts;
  workers.reserve(count);
  posts.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
  {
    workers.push_back(OdDgUnzipAndMarkThread::create(&job));
    posts.push_back(workers.back().get());
  }
  return odDgRunOnLoadingWorkers(posts);
}

void OdDgn8FileController::decompressChunks(OdDgFile* file, int threads)
{
  std::vector<OdDgBaseChunk*> chunks;
  {
    std::vector<OdDgBaseChunk*> all;
    file->gatherChunks(all);
    // Chunks parsed when the file was read are left alone.
    for (OdDgBaseChunk* c : all)
      if (c->kind() != OdDgBaseChunk::kPlain && !static_cast<OdDgZipChunk*>(c)->isParsed())
        chunks.push_back(c);
  }
  // The largest first: a drawing often keeps most of its records in one
  // chunk, and workers that start on it early finish together.
  std::stable_sort(chunks.begin(), chunks.end(),
                   [](const OdDgBaseChunk* a, const OdDgBaseChunk* b) { return a->size() > b->size(); });
  // A worker for less than about 256 KB of stored data costs more than it
  // gives (starting threads against inflating a few chunks).
  std::size_t stored = 0;
  for (const OdDgBaseChunk* c : chunks)
    stored += c->size();
  const int useful = static_cast<int>(std::min<std::size_t>(
    std::min<std::size_t>(chunks.size(), stored / (256u * 1024u) + 1),
    static_cast<std::size_t>(!m_mtLoad ? 1 : threads > 0 ? threads : std::max(1, odDgLoadingProcessors()))));
  m_usedPool = m_mtLoad && useful > 1 && runUnzipThreads(chunks, useful);
  if (!m_usedPool)
    for (OdDgBaseChunk* c : chunks)
      c->parse();
}

void OdDgn8FileController::loadFile(OdDgFile* file, bool partial)
{
  if (!file)
    throw OdError(eNullObjectPointer);
  if (!m_db)
    throw OdError(eNoDatabase);
  m_db->setFileController(this);
  m_loadingRecords = true;
  // Inside a read the read has decided; a controller used on its own asks
  // the same question.
  m_mtLoad = m_db->isLoading() ? m_db->multiThreadedLoad()
                               : OdDgDatabase::loadThreadPool(m_db, m_db->getMultithreadingMode() == 1);
  m_partial = partial;
  int threads = 1;
  if (m_db->appServices())
    threads = m_db->appServices()->numThreads(OdDgHostAppServices::kLoading);
  if (partial)
    keepFile(file);

  // Refused before anything is read: the rest of a protected file is
  // encrypted. The marker counts as a storage or as a stream.
  if (file->findBlock(OdString("Dgn~ULC")) || file->findChunk(OdString("Dgn~ULC")))
    throw OdError(eSecErrorEncryptingData,
                  OdString("The DGN file is protected by digital rights and cannot be read"));

  // Whatever the read left raw is parsed here, on the pool when the load
  // uses it: a file read with its chunks parsed loads as well as one read
  // raw, on either path.
  decompressChunks(file, threads);
  std::vector<OdDgBaseChunk*> all;
  file->gatherChunks(all);
  for (OdDgBaseChunk* c : all)
    reportChunk(c);
  const MeterRun meter(m_meter, m_db->appServices() ? m_db->appServices()->formatMessage(903) : OdString(),
                       file->numElements());
  if (m_mtLoad)
  {
    m_next.store(0);
    m_queue.reserve(static_cast<std::size_t>(std::min<OdUInt64>(file->numElements(), 1u << 26)));
  }

  // The header, then the settings, then the summaries, then the second
  // settings: a file without one of the three streams is refused before
  // any model is read.
  OdDgBaseChunk* header = file->findChunk(OdDgNames::kDesignHeaderStream);
  if (header && (header->kind() != OdDgBaseChunk::kZip || static_cast<OdDgZipChunk*>(header)->parseResult() != eOk))
    throw OdError(eInvalidInput, OdString("The DGN file has no readable design file header"));
  CDGDatabaseHeaderData headerData;
  headerData.readFromFile(file);
  {
    // Kept as stored, but for a save time that is no number: the database
    // answers the time the header record read.
    OdDgByteArray stored = header->bytes();
    OdByteWriter(stored.data(), stored.size()).doubleAt(kDgHeaderLastSaveTimeAt, headerData.getLastSaveTime());
    m_sink->takeFileStream(OdDgLoadSink::kDesignHeader, stored);
  }
  if (OdDgBaseChunk* stamp = file->findChunk(OdDgNames::kSecondHeaderStream))
    m_sink->takeFileStream(OdDgLoadSink::kFileStamp, stamp->bytes());
  CDGRawStream settings(OdDgNames::kSettingsStream);
  settings.readFromFile(file);
  m_sink->takeFileStream(OdDgLoadSink::kSettings, settings.bytes());
  if (!m_db->summaryInfo().readFromFile(file))
    m_db->warning(OdString("The summary information of the DGN file is damaged and was not read"));
  if (!m_db->documentSummaryInfo().readFromFile(file))
    m_db->warning(OdString("The document summary information of the DGN file is damaged and was not read"));
  CDGRawStream secondSettings(OdDgNames::kModelFlagsStream);
  secondSettings.readFromFile(file);
  m_sink->takeFileStream(OdDgLoadSink::kSecondSettings, secondSettings.bytes());

  loadModels(file);

  m_db->loadNonModelElements(file);
  // The handle paths serve the restoring of the elements read so far; a
  // partial read keeps no map of them for the rest of its life.
  if (partial)
    m_db->clearHandlePaths();

  if (m_mtLoad)
    runRestoreThreads(threads);
  else if (partial)
    restoreQueuedStubs(false);
  removeFailedStubs();
  runDeferredActions();
  clearStubs();
  m_loadingRecords = false;
  m_sink->loadDone(partial);
  // Records a partial load left waiting are restored whenever they are
  // first opened, long after a sink of the caller's may be gone: they go to
  // the database itself.
  m_sink = m_db;
}

void OdDgn8FileController::loadModels(OdDgFile* file)
{
  // The file's list of its models, when it has one that reads and lists
  // any: it says which models the file holds and in which order.
  std::vector<OdDgModelIndexEntry> index;
  bool useIndex = false;
  // Whether the index carries the mark of one: an index without it is read
  // all the same, but it is not trusted to say which storages are no models.
  bool marked = false;
  if (OdDgBaseBlock* ix = file->findBlock(OdString("Dgn^Ix")))
    if (OdDgBaseChunk* mix = ix->findChunk(OdString("Dgn~Mix")))
    {
      m_sink->takeFileStream(OdDgLoadSink::kModelIndex, mix->bytes());
      // An index cut short inside an entry lists models it cannot name
      // for sure: the storages themselves say which models there are.
      useIndex = OdDgModelTable::readFromStream(&mix->bytes(), index) == eOk && !index.empty();
      const OdDgByteArray& bytes = mix->bytes();
      marked = bytes.size() >= 4 && OdByteReader(bytes.data(), 4).readU32() == OdDgModelIndex::kMark;
    }
  OdDgBaseBlock* md = file->findBlock(OdString("Dgn-Md"));
  if (!md)
    return;
  // Without an index, models in the order of their numbers: a compound
  // file lists a storage's entries in the order of its directory tree,
  // which says nothing about the order the models were made in. The
  // index's own layout belongs to the model table, which keeps it as read.
  std::vector<std::pair<OdUInt32, OdDgBaseBlock*>> storages;
  std::set<OdDgBaseBlock*> numbered;
  for (OdUInt32 i = 0; i < md->numBlocks(); ++i)
  {
    OdDgBaseBlock* storage = md->getBlock(i);
    if (storage->kind() != OdDgBaseBlock::kModel)
      continue;
    // A storage whose name gives no number stands for model 0 (but the
    // index, which lists numbers, never names it).
    OdUInt32 number = 0;
    if (parseModelStorageName(storage->name(), number))
      numbered.insert(storage);
    storages.emplace_back(number, storage);
  }
  // An index that names none of the storages is not this file's list.
  if (useIndex)
  {
    bool namesOne = false;
    for (const OdDgModelIndexEntry& entry : index)
      for (const auto& storage : storages)
        namesOne = namesOne || (storage.first == entry.number && numbered.count(storage.second));
    useIndex = namesOne || storages.empty();
  }
  std::set<OdDgBaseBlock*> loaded;
  if (useIndex)
  {
    // The listed models that have a storage, in index order, each of the
    // class and with the fields its entry gives (its header, read next,
    // decides what it carries itself); a storage the index does not list
    // is no model of the file. The storage is found by
    // the number its name gives, so that the letter case of the hex digits
    // does not matter, and each is read once however often it is listed.
    for (const OdDgModelIndexEntry& entry : index)
      for (const auto& storage : storages)
        if (storage.first == entry.number && numbered.count(storage.second))
        {
          if (loaded.insert(storage.second).second)
            loadModel(storage.second, m_sink->newModel(entry));
          break;
        }
    if (marked)
      return;
  }
  // Without a trusted index, the storages not loaded yet, in the order of
  // their numbers.
  std::stable_sort(storages.begin(), storages.end(),
                   [](const std::pair<OdUInt32, OdDgBaseBlock*>& a, const std::pair<OdUInt32, OdDgBaseBlock*>& b) {
                     return a.first < b.first;
                   });
  for (const auto& entry : storages)
    if (!loaded.count(entry.second))
      loadModel(entry.second, m_sink->newModel(entry.first));
}

void OdDgn8FileController::loadModel(OdDgBaseBlock* storage, OdDgModel* model)
{
  if (!storage || !model)
    throw OdError(eNullObjectPointer);
  if (OdDgBaseChunk* mh = storage->findChunk(OdString("Dgn~Mh")))
    model->setHeaderData(mh->bytes());
  static const struct
  {
    const char* section;
    const char* xattr;
    bool control;
  } sections[] = {{"Dgn^G", "Dgn^GA", false}, {"Dgn^C", "Dgn^CA", true}};
  for (const auto& s : sections)
  {
    OdDgBaseBlock* sec = storage->findBlock(OdString(s.section));
    OdDgBaseBlock* xa = storage->findBlock(OdString(s.xattr));
    if (sec && sec->kind() != OdDgBaseBlock::kElement)
      throw OdError(eNotThatKindOfClass);
    if (xa && xa->kind() != OdDgBaseBlock::kXAttribute)
      throw OdError(eNotThatKindOfClass);
    if (sec)
      loadElementChunks(sec, xa, model, s.control);
  }
}

void OdDgn8FileController::loadNonModelSection(OdDgBaseBlock* section, OdDgBaseBlock* xattr)
{
  loadElementChunks(section, xattr, nullptr, false);
}

void OdDgn8FileController::loadElementChunks(OdDgBaseBlock* section, OdDgBaseBlock* xattr, OdDgModel* model,
                                             bool control)
{
  if (!section)
    throw OdError(eNullObjectPointer);
  // Chunks in the order of the numbers in their names: the chunk number in
  // the chunk header holds junk in real files.
  std::vector<std::pair<OdUInt32, OdDgElementChunk*>> order;
  for (OdUInt32 i = 0; i < section->numChunks(); ++i)
  {
    OdDgBaseChunk* c = section->getChunk(i);
    if (c->kind() != OdDgBaseChunk::kElement)
      continue;
    const std::wstring name = c->name().toStdWString();
    OdUInt32 number = 0;
    try
    {
      number = static_cast<OdUInt32>(std::stoul(name.substr(1), nullptr, 10));
    }
    catch (const std::exception&)
    {
      number = 0;
    }
    order.emplace_back(number, static_cast<OdDgElementChunk*>(c));
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const std::pair<OdUInt32, OdDgElementChunk*>& a, const std::pair<OdUInt32, OdDgElementChunk*>& b) {
                     return a.first < b.first;
                   });
  for (const auto& p : order)
  {
    OdDgElementChunk* chunk = p.second;
    chunk->setLinkedChunk(xattr ? xattr->findChunk(chunk->name()) : nullptr);
    // A chunk whose header flag bit 0 is set is not the last of its section
    // in real files: the chunks after it hold records too, so every chunk
    // is loaded.
    if (m_mtLoad || m_partial)
      loadElementsDeferred(chunk, model, control);
    else
      loadElements(chunk, model, control);
  }
}

void OdDgn8FileController::loadElements(OdDgElementChunk* chunk, OdDgModel* model, bool control)
{
  std::vector<Nesting> stack;
  const OdUInt32 n = chunk->getRecordCount();
  stack.push_back({0, n, OdDgElementId()});
  for (OdUInt32 i = 0; i < n; ++i)
  {
    if (m_meter)
      m_meter->meterProgress();
    const OdUInt32 offset = chunk->getRecordOffset(i);
    OdDgRecordKey key;
    const OdUInt32 size = chunk->recordSizeAt(offset);
    bool keyRead = true;
    try
    {
      key.read(chunk->data() + offset, size, chunk->currentTableSubtype());
    }
    catch (const OdError&)
    {
      keyRead = false;
    }
    OdDgElementPtr element = loadRecordNow(chunk, offset, chunk->currentTableSubtype());
    if (keyRead)
      chunk->setCurrentTableSubtype(key.header.type == 96 ? key.header.levelOrSubtype
                                                            : key.header.type == 95 ? chunk->currentTableSubtype() : 0);
    if (element.get())
    {
      if (!stack.back().owner.isNull())
        m_sink->componentRecord(stack.back().owner, element->elementId());
      else
        m_sink->topLevelRecord(model, control, element->elementId());
    }
    if (keyRead && key.header.isComplex() && key.childCount)
    {
      // Children counted past the chunk's end belong to nobody here.
      const OdUInt32 count = std::min<OdUInt32>(key.childCount, n - i - 1);
      if (element.get())
        stack.push_back({i + 1, count, element->elementId()});
      else
        i += count;
    }
    while (stack.size() > 1 && static_cast<OdUInt64>(stack.back().start) + stack.back().count <= i + 1)
      stack.pop_back();
  }
}

void OdDgn8FileController::loadElementsDeferred(OdDgElementChunk* chunk, OdDgModel* model, bool control)
{
  std::vector<Nesting> stack;
  const OdUInt32 n = chunk->getRecordCount();
  stack.push_back({0, n, OdDgElementId()});
  OdDgElementChunkPtr keep(chunk);
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const OdUInt32 offset = chunk->getRecordOffset(i);
    const OdUInt32 tableSubtype = chunk->currentTableSubtype();
    OdDgRecordKey key;
    bool keyRead = true;
    try
    {
      key.read(chunk->data() + offset, chunk->recordSizeAt(offset), tableSubtype);
    }
    catch (const OdError&)
    {
      keyRead = false;
    }
    if (keyRead)
      chunk->setCurrentTableSubtype(key.header.type == 96 ? key.header.levelOrSubtype
                                                            : key.header.type == 95 ? tableSubtype : 0);
    if (!keyRead)
    {
      m_db->warning(OdString("Dgn element record ") + OdString(std::to_string(i)) + OdString(" of chunk ") +
                    chunk->name() + OdString(" is too short for its type and was skipped"));
      continue;
    }
    Nesting& top = stack.back();
    const bool topLevel = top.owner.isNull();
    const OdUInt8* record = chunk->data() + offset;
    const std::size_t size = chunk->recordSizeAt(offset);
    const OdDgXAttributeChunk* xattr =
      chunk->linkedChunk() && chunk->linkedChunk()->kind() == OdDgBaseChunk::kXAttribute
        ? static_cast<const OdDgXAttributeChunk*>(chunk->linkedChunk())
        : nullptr;
    bool mayDefer = m_partial && mayDeferLoading(key, record, size, xattr);
    OdString entryName;
    OdUInt32 entryNumber = 0;
    if (mayDefer)
      readUnloadedEntryName(key, record, size, xattr, entryName, entryNumber, mayDefer);

    // What the rest of the file needs at once: top-level non-model records
    // that may not wait, other than those whose kinds read them on demand.
    // So in a read on the pool as well: the tables are in memory before any
    // worker restores an element that looks at them.
    if (!mayDefer && !model && topLevel &&
        !odDgRecordTypeHasRule(key.header.type, kDgRuleWaitsOnPartialLoad))
    {
      OdDgElementPtr element = loadRecordNow(chunk, offset, tableSubtype);
      if (element.get())
      {
        m_sink->topLevelRecord(model, control, element->elementId());
        if (key.header.isComplex() && key.childCount)
          stack.push_back({i + 1, std::min<OdUInt32>(key.childCount, n - i - 1), element->elementId()});
      }
      else if (key.header.isComplex())
        i += std::min<OdUInt32>(key.childCount, n - i - 1);
      while (stack.size() > 1 && static_cast<OdUInt64>(stack.back().start) + stack.back().count <= i + 1)
        stack.pop_back();
      continue;
    }

    OdDgElementMTResolverPtr resolver;
    if (mayDefer)
    {
      OdDgElementResolver* r = new OdRxObjectImpl<OdDgElementResolver>();
      r->elementType = key.header.type;
      r->chunkIndex = static_cast<OdUInt32>(chunk->index());
      r->entryName = entryName;
      r->entryNumber = entryNumber;
      resolver = OdDgElementMTResolverPtr(r, kOdRxAttach);
      // Found again through the kept file's chunk table when it is opened;
      // a file read without a table has no number to find it by.
      if (r->chunkIndex == 0 || !m_kept.get() || m_kept->chunkByIndex(r->chunkIndex) != chunk)
        resolver->setChunk(chunk);
    }
    else
    {
      resolver = OdDgElementMTResolverPtr(new OdRxObjectImpl<OdDgElementMTResolver>(), kOdRxAttach);
      resolver->setChunk(chunk);
    }
    resolver->setRecordOffset(offset);
    resolver->tableSubtype = tableSubtype;
    if (model)
      resolver->setOwnerId(model->elementId());
    OdUInt64 handle = key.header.elementId;
    OdDgElementStub* stub = odDgCreateStub(m_db, resolver.get(), handle);
    if (!stub)
    {
      // No handle left for it: the record and its components are skipped
      // as an unreadable one is.
      warnUnreadable(m_db, key.header.elementId);
      if (key.header.isComplex())
        i += std::min<OdUInt32>(key.childCount, n - i - 1);
      while (stack.size() > 1 && static_cast<OdUInt64>(stack.back().start) + stack.back().count <= i + 1)
        stack.pop_back();
      continue;
    }
    // Unloaded reference attachments and overrides are found by their path
    // keys before they are ever restored.
    if (mayDefer && (key.header.type == 100 || key.header.type == 108))
      registerReferencePathKey(m_db, key.header.type == 108, record, size, top.owner, OdDgElementId(stub));
    if (topLevel)
      m_sink->topLevelRecord(model, control, OdDgElementId(stub));
    else
      m_sink->componentRecord(top.owner, OdDgElementId(stub));
    if (!mayDefer)
      addStub(stub);
    if (key.header.isComplex() && key.childCount)
    {
      const OdUInt32 count = std::min<OdUInt32>(key.childCount, n - i - 1);
      stack.push_back({i + 1, count, OdDgElementId(stub)});
    }
    while (stack.size() > 1 && static_cast<OdUInt64>(stack.back().start) + stack.back().count <= i + 1)
      stack.pop_back();
  }
}

OdDgElementPtr OdDgn8FileController::loadRecordNow(OdDgElementChunk* chunk, OdUInt32 offset, OdUInt32 tableSubtype)
{
  try
  {
    return loadElementFromChunk(chunk, offset, m_db, nullptr, tableSubtype);
  }
  catch (const OdError& e)
  {
    if (!isUnreadableRecord(e))
      throw;
  }
  // The offset table holds only records with a whole header.
  OdByteReader reader(chunk->data() + offset, chunk->recordSizeAt(offset));
  OdDgElementHeader header;
  header.read(reader);
  warnUnreadable(m_db, header.elementId);
  return OdDgElementPtr();
}

void OdDgn8FileController::restoreElement(OdDgElementStub* stub, bool keepPosition)
{
  (void)keepPosition;
  restoreWaiting(stub, false);
}

void OdDgn8FileController::restoreWaiting(OdDgElementStub* stub, bool lockPublication)
{
  if (!stub || !stub->hasFlag(OdDgStubFlags::kRestorePending))
    return;
  OdDgElementMTResolverPtr resolver = OdDgElementMTResolverPtr(
    dynamic_cast<OdDgElementMTResolver*>(stub->object.get()));
  if (resolver.isNull())
    return;
  OdDgElementPtr element;
  // A chunk that cannot be found reads as a record that cannot be read.
  if (OdDgElementChunk* chunk = odDgResolverChunk(*resolver, m_db))
  {
    try
    {
      element = loadElementFromChunk(chunk, resolver->recordOffset(), m_db, stub, resolver->tableSubtype);
    }
    catch (const OdError& e)
    {
      if (!isUnreadableRecord(e))
        throw;
    }
  }
  // On both ways out the wait ends last: a reader on another thread that
  // finds the flag cleared takes the stub's object without the on-demand
  // lock, so the object and all it holds must be in place before. A reader
  // that finds the flag set takes the object under that lock
  // (odDgWaitingResolver): a worker changes the object only while it holds
  // the lock too, so that the reader never takes a resolver that is being
  // let go. Whoever put an element in the stub first keeps it there.
  std::unique_lock<std::recursive_mutex> publication;
  auto publish = [&]() {
    if (lockPublication && m_db)
      publication = std::unique_lock<std::recursive_mutex>(m_db->onDemandMutex());
    return stub->hasFlag(OdDgStubFlags::kRestorePending) && stub->object.get() == resolver.get();
  };
  if (element.get())
  {
    m_sink->recordRestored(*element, stub->owner ? OdDgElementId(stub->owner) : resolver->ownerId(),
                           resolver->childIds());
    if (!publish())
      return;
    // The load of the element is complete here: the reactors attached to
    // it while it waited move from the resolver onto the element, before
    // anyone can find the element in the stub.
    resolver->handPendingReactorsTo(element.get());
    stub->object = element.get();
    stub->setFlag(OdDgStubFlags::kLoaded);
    stub->clearFlag(OdDgStubFlags::kRestorePending);
    // A record left waiting past the load's finishing pass gets that
    // pass's step now, still under the lock, so that no second caller
    // finishes it again.
    if (m_finishRestored)
      m_sink->recordFinished(*stub);
    return;
  }
  // An unreadable record loses its stub: erased, as an erased element is,
  // its id stays in its owner's list until the thread that owns the lists
  // mends them (removeFailedStubs). Its owner may be restored on another
  // worker at this moment, and a caller may be walking that list.
  if (!publish())
    return;
  warnUnreadable(m_db, stub->handle);
  // No element will carry what was attached while it waited.
  resolver->handPendingReactorsTo(nullptr);
  stub->object = nullptr;
  stub->setFlag(OdDgStubFlags::kNoElement);
  {
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    m_failed.push_back(stub);
  }
  stub->clearFlag(OdDgStubFlags::kRestorePending);
}

void OdDgn8FileController::removeFailedStubs()
{
  std::vector<OdDgElementStub*> failed;
  {
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    failed.swap(m_failed);
  }
  for (OdDgElementStub* stub : failed)
    m_sink->recordLost(OdDgElementId(stub));
}

void OdDgn8FileController::restoreQueuedStubs(bool onDemandToo)
{
  for (OdDgElementStub* stub = nextStub(); stub; stub = nextStub())
  {
    OdDgElementMTResolver* r = dynamic_cast<OdDgElementMTResolver*>(stub->object.get());
    if (!r || !stub->hasFlag(OdDgStubFlags::kRestorePending))
      continue;
    if (r->isOnDemand() && !onDemandToo)
      continue;
    restoreWaiting(stub, true);
  }
}

void OdDgn8FileController::runRestoreThreads(int threads)
{
  m_next.store(0);
  const int processors = odDgLoadingProcessors();
  if (threads <= 0)
    threads = processors;
  // A worker for fewer than about 1024 records costs more than it gives.
  const int useful = static_cast<int>(
    std::min<std::size_t>(m_queue.size() / 1024 + 1, static_cast<std::size_t>(std::max(threads, 1))));
  if (processors > 0 && useful > 1)
  {
    // One worker for every thread: the queue and its position are the
    // shared state.
    const OdSmartPtr<OdDgRestoreElementsThread> worker = OdDgRestoreElementsThread::create(this);
    if (odDgRunOnLoadingWorkers(std::vector<OdDgLoadingWorker*>(static_cast<std::size_t>(useful), worker.get())))
    {
      m_usedPool = true;
      clearStubs();
      return;
    }
  }
  restoreQueuedStubs(true);
}

// ---------------------------------------------------------------------------
// Saving

namespace
{
// An element and its components, depth first in record order. Walked with
// a stack of its own: a file can nest complex elements deeper than the
// call stack would allow.
// `elements` is what the element counts as for the chunk limit: itself and
// every component it lists, erased ones too (the records written may be
// fewer, as erased components are left out).
void appendTree(const OdDgElementId& id, OdDgByteArray& records, OdUInt32& count, OdUInt32& elements,
                std::vector<const OdDgByteArray*>& sets, std::vector<OdDgElementPtr>& keep,
                std::deque<OdDgByteArray>& rehomed)
{
  // A complex record stores how many records follow it as its descendants.
  // The count kept in memory goes stale when members are added, erased or
  // never counted (a new element), and a wrong count makes the next read hand
  // the following records to the wrong owner: it is set from what is written.
  struct Open
  {
    std::size_t countAt;     // offset of the stored count in `records`
    OdUInt32 countBefore;    // records written before the element's descendants
    std::size_t pendingBase; // `pending` size once its descendants are done
  };
  std::vector<Open> open;
  std::vector<OdDgElementId> pending(1, id);
  bool atRoot = true;
  auto closeDone = [&](bool all) {
    while (!open.empty() && (all || pending.size() <= open.back().pendingBase))
    {
      const OdUInt32 descendants = count - open.back().countBefore;
      OdByteWriter(records.data(), records.size()).u32At(open.back().countAt, descendants);
      open.pop_back();
    }
  };
  // The count's place in a record just appended at `start`, or 0 when the
  // record is not complex or too short to hold one.
  auto countOffset = [&](std::size_t start) -> std::size_t {
    const OdDgRecordView view(records.data() + start, records.size() - start);
    if (!view.holdsHeader() || !view.isComplex())
      return 0;
    const std::size_t at = start + view.childCountOffset();
    return at + 4 <= records.size() ? at : 0;
  };
  auto opened = [&](std::size_t start, std::size_t childrenPushed) {
    const std::size_t at = countOffset(start);
    if (at)
      open.push_back({at, count, pending.size() - childrenPushed});
  };
  while (!pending.empty())
  {
    closeDone(false);
    const OdDgElementId current = pending.back();
    pending.pop_back();
    OdDgElementStub* stub = current.stub();
    if (!stub || stub->hasFlag(OdDgStubFlags::kErasedMask))
      continue;
    const bool root = atRoot;
    atRoot = false;
    // An element a partial read left unloaded is written from its stored
    // record, without loading it.
    if (const OdDgElementMTResolverPtr r = odDgWaitingResolver(stub))
    {
      const OdDgElementChunk* chunk = odDgResolverChunk(*r, stub->database);
      const OdUInt32 size = chunk ? chunk->recordSizeAt(r->recordOffset()) : 0;
      if (size >= OdDgRecord::kHeaderSize)
      {
        const std::size_t start = records.size();
        records.insert(records.end(), chunk->data() + r->recordOffset(), chunk->data() + r->recordOffset() + size);
        ++count;
        if (root)
          elements = r->childIds().empty() ? 1 : 1 + countComponentElements(r->childIds());
        // Its X-attributes were stored under the id its record holds; an
        // element whose handle changed since takes a copy stamped with the
        // handle it has now.
        const OdDgBaseChunk* linked = chunk->linkedChunk();
        const OdUInt64 stored = OdDgRecordView(chunk->data() + r->recordOffset(), size).elementId();
        if (linked && linked->kind() == OdDgBaseChunk::kXAttribute)
          if (const OdDgXAttributeChunk::Set* set = static_cast<const OdDgXAttributeChunk*>(linked)->findSet(stored))
          {
            if (stored == stub->handle || set->bytes.size() < 24)
              sets.push_back(&set->bytes);
            else
            {
              rehomed.push_back(set->bytes);
              OdByteWriter(rehomed.back().data(), rehomed.back().size()).u64At(16, stub->handle);
              sets.push_back(&rehomed.back());
            }
          }
        pending.insert(pending.end(), r->childIds().rbegin(), r->childIds().rend());
        opened(start, r->childIds().size());
        continue;
      }
    }
    OdDgElementPtr element = current.openObject();
    if (element.isNull())
      continue;
    OdDgByteArray record;
    element->writeRecordForStoring(record);
    if (record.size() < OdDgRecord::kHeaderSize)
      continue;
    // The linkages added are in the file now.
    element->setRecordFlags(OdDgRecordFlags::kLinkagesAdded, false);
    // Keyed by the type of the record just written, as on reading.
    const OdDgKindHooks* hooks = nullptr;
    {
      OdDgElementHeader header;
      OdByteReader reader(record.data(), record.size());
      header.read(reader);
      const OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
      hooks = table ? table->kindHooks(header.type) : nullptr;
    }
    if (hooks && hooks->recordWritten)
      hooks->recordWritten(*element, record);
    const std::size_t start = records.size();
    records.insert(records.end(), record.begin(), record.end());
    ++count;
    if (root)
      elements = OdDgElement::getElementCount(*element);
    const OdDgByteArray& xattr = element->xAttributeSet();
    if (xattr.size() >= 24)
    {
      // A set is found on reading by the handle its record names. One made
      // before its element joined the database names the owner it had then.
      const OdUInt64 handle = OdDgRecordView(record).elementId();
      if (OdByteReader(xattr.data() + 16, 8).readU64() == handle)
        sets.push_back(&xattr);
      else
      {
        rehomed.push_back(xattr);
        OdByteWriter(rehomed.back().data(), rehomed.back().size()).u64At(16, handle);
        sets.push_back(&rehomed.back());
      }
    }
    keep.push_back(element);
    if (hooks && hooks->componentsAreRecords && !hooks->componentsAreRecords(*element))
      continue;
    const std::vector<OdDgElementId>& children = element->childIds();
    pending.insert(pending.end(), children.rbegin(), children.rend());
    opened(start, children.size());
  }
  closeDone(true);
}

} // namespace

OdUInt32 OdDgn8FileController::writeSection(OdDgBaseBlock* parent, const char* sectionName, const char* xattrName,
                                            const std::vector<OdDgElementId>& ids)
{
  OdUInt32 written = 0;
  OdDgBaseBlockPtr section = OdDgBaseBlock::createForStorage(OdString(sectionName));
  OdDgBaseBlockPtr xattr = OdDgBaseBlock::createForStorage(OdString(xattrName));
  OdDgElementBlock* eb = static_cast<OdDgElementBlock*>(section.get());
  OdDgXAttributeBlock* xb = static_cast<OdDgXAttributeBlock*>(xattr.get());
  eb->setXAttributeBlock(xb);
  for (const OdDgElementId& id : ids)
  {
    OdDgByteArray records;
    OdUInt32 count = 0, elements = 0;
    std::vector<const OdDgByteArray*> sets;
    std::vector<OdDgElementPtr> keep;
    std::deque<OdDgByteArray> rehomed;
    appendTree(id, records, count, elements, sets, keep, rehomed);
    if (!count)
      continue;
    written += count;
    // The sets go to the X-attribute chunk paired with the chunk that took
    // the records.
    OdDgElementChunk* chunk = eb->appendRecords(records, count, std::max(elements, count));
    OdDgBaseChunk* linked = chunk->linkedChunk();
    for (const OdDgByteArray* set : sets)
      if (linked && linked->kind() == OdDgBaseChunk::kXAttribute)
        static_cast<OdDgXAttributeChunk*>(linked)->addSet(*set);
  }
  xb->writeHeader();
  parent->addBlock(eb);
  parent->addBlock(xb);
  return written;
}

namespace
{

void addChunk(OdDgBaseBlock* block, OdDgBaseChunk* chunk, const OdDgByteArray& bytes)
{
  if (!bytes.empty())
    chunk->write(0, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  block->addChunk(chunk);
}
} // namespace

void OdDgDatabase::saveModelIndex(OdDgBaseBlock* root)
{
  if (!root)
    throw OdError(eNullObjectPointer);
  // In model table order: a model added through the table is saved like
  // one read from the file.
  OdDgModelTablePtr table = getModelTable();
  const std::vector<OdDgModelPtr> saved = table->savedModels();
  OdDgBaseBlockPtr ix(root->findBlock(OdString("Dgn^Ix")));
  const bool newIndex = ix.isNull();
  if (newIndex)
    ix = OdDgBaseBlock::createForStorage(OdString("Dgn^Ix"));
  OdDgBaseChunk* mix = ix->findChunk(OdString("Dgn~Mix"));
  if (!mix)
  {
    OdDgBaseChunkPtr made = OdDgBaseChunk::createForStream(OdString("Dgn~Mix"));
    ix->addChunk(made.get());
    mix = made.get();
  }
  // The index replaces whatever the chunk held: each entry made from its
  // model's fields (a renamed or new model is listed as it is now).
  OdDgByteArray index;
  table->writeToStream(&index);
  mix->resize(0);
  if (!index.empty())
    mix->write(0, index.data(), static_cast<OdUInt32>(index.size()));
  if (newIndex)
    root->addBlock(ix.get());
  // Without a live model there is no model storage at all.
  if (saved.empty())
    return;
  OdDgBaseBlockPtr md(root->findBlock(OdString("Dgn-Md")));
  const bool newModels = md.isNull();
  if (newModels)
    md = OdDgBaseBlock::createForStorage(OdString("Dgn-Md"));
  for (const OdDgModelPtr& model : saved)
  {
    OdDgBaseBlockPtr mb = OdDgBaseBlock::createForStorage(formatModelStorageName(model->getEntryId()));
    OdUInt32 entries = OdDgn8FileController::writeSection(mb.get(), "Dgn^G", "Dgn^GA", model->graphicElementIds());
    entries += OdDgn8FileController::writeSection(mb.get(), "Dgn^C", "Dgn^CA", model->controlElementIds());
    // The header is written from the model's record, with the entry count
    // of its two element storages and the time of the save; without the
    // models' kinds it goes as held.
    const auto headerForSave = odDgDatabaseHooks().modelHeaderForSave;
    addChunk(mb.get(), OdDgZipChunk::create(OdString("Dgn~Mh"), 0).get(),
             headerForSave ? headerForSave(*model, entries) : model->headerData());
    md->addBlock(mb.get());
  }
  if (newModels)
    root->addBlock(md.get());
}

OdDgFilePtr OdDgn8FileController::saveFile(OdDgDatabase* db, const OdString& path)
{
  if (!db)
    throw OdError(eNullObjectPointer);
  OdDgHostAppServices* services = db->appServices();
  OdDgHostAppProgressMeter* meter = services ? services->newProgressMeter(db) : nullptr;
  struct Release
  {
    OdDgHostAppServices* services;
    OdDgHostAppProgressMeter* meter;
    ~Release()
    {
      if (meter)
        services->releaseProgressMeter(meter);
    }
  } release{services, meter};
  const MeterRun run(meter, services ? services->formatMessage(901, path) : OdString(), db->getStubCount());
  OdDgFilePtr file = OdDgFile::createNew(path);
  {
    // The header as the database holds it, grown by the extension block's
    // defaults where the file it was read from ended earlier; the stamp
    // says that this library saved the file.
    CDGDatabaseHeaderData header;
    if (!db->headerData().empty())
      header.readFromBytes(db->headerData().data(), db->headerData().size());
    header.writeToFile(file.get());
    db->headerSavedAt(header.getLastSaveTime());
  }
  CDGRawStream settings(OdDgNames::kSettingsStream);
  settings.setBytes(db->settingsBlock1());
  settings.writeToFile(file.get());
  db->saveModelIndex(file.get());
  db->saveNonModelElements(file.get());
  // Both property sets are written from the database's objects (the
  // summary with the time of this save), also when the file had none.
  db->summaryInfo().writeToFile(file.get());
  db->documentSummaryInfo().writeToFile(file.get());
  CDGRawStream secondSettings(OdDgNames::kModelFlagsStream);
  secondSettings.setBytes(db->settingsBlock2());
  secondSettings.writeToFile(file.get());
  return file;
}
