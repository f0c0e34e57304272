// The V8 file controller: turns the block tree of a DGN V8 file into the
// contents of a database (header, settings, summary information, models,
// non-model elements), restoring elements on one thread or on the thread
// pool, and builds the block tree of a database for saving.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "record/DgBlock.h"
#include "database/DgDatabase.h"
#include "record/DgElementChunk.h"
#include "storage/DgFiler.h"
#include "storage/DgLoadingWorkers.h"
#include "storage/DgLoadSink.h"
#include "OdGeExtents3d.h"
#include "OdRxObjectImpl.h"

// What a stub holds until its element is restored from its record.
class OdDgElementMTResolver : public OdRxObject
{
public:
  // The model of a model's record; null outside a model.
  virtual OdDgElementId ownerId() const { return m_ownerId; }
  virtual void setOwnerId(const OdDgElementId& id) { m_ownerId = id; }
  // The chunk holding the record; null for an on-demand resolver of a file
  // with a chunk table, which names its chunk by number.
  virtual OdDgElementChunk* chunk() const { return m_chunk.get(); }
  virtual void setChunk(OdDgElementChunk* chunk) { m_chunk = chunk; }
  // The components that followed the record in the file, in record order
  // (put here by the load sink); its element takes them when restored.
  virtual std::vector<OdDgElementId>& childIds() { return m_childIds; }
  const std::vector<OdDgElementId>& childIds() const { return m_childIds; }
  // Where the record starts in the chunk's data.
  virtual OdUInt32 recordOffset() const { return m_recordOffset; }
  virtual void setRecordOffset(OdUInt32 offset) { m_recordOffset = offset; }
  virtual bool isOnDemand() const { return false; }

  // The table subtype in force at this record when the chunk was walked in
  // order: restore workers take records out of order.
  OdUInt32 tableSubtype = 0;

  // Transient reactors attached while the element waits for a restore
  // worker; the element takes them when it is restored. Attachers run on
  // other threads than the worker that restores, so the list is read and
  // changed only under lockPendingReactors(), and once the element has
  // taken it (pendingReactorsTaken) it is closed: what comes later goes to
  // the element itself (restoredElement).
  std::unique_lock<std::mutex> lockPendingReactors() const
  {
    return std::unique_lock<std::mutex>(m_pendingMutex);
  }
  // Under the lock: appends the reactor (one more reference). False, adding
  // nothing, once the list is taken.
  bool addPendingReactor(OdDgElementReactor* reactor);
  // Under the lock: takes out the first entry that is the same object (its
  // reference released, later entries move down); false when absent.
  bool removePendingReactor(OdDgElementReactor* reactor);
  const std::vector<OdDgElementReactorPtr>& pendingReactors() const { return m_pendingReactors; }
  bool pendingReactorsTaken() const { return m_pendingTaken; }
  // The element that took the list; null before, and after a record that
  // could not be restored (its reactors went with it).
  const OdDgElementPtr& restoredElement() const { return m_restored; }
  // Takes the lock; moves every pending reactor, in order, onto `element`'s
  // reactor list (none when null) and closes the list. Once closed, nothing.
  void handPendingReactorsTo(OdDgElement* element);

private:
  OdDgElementId m_ownerId;
  OdUInt32 m_recordOffset = 0;
  OdDgElementChunkPtr m_chunk;
  std::vector<OdDgElementId> m_childIds;
  mutable std::mutex m_pendingMutex;
  std::vector<OdDgElementReactorPtr> m_pendingReactors;
  bool m_pendingTaken = false;
  OdDgElementPtr m_restored;
};
typedef OdSmartPtr<OdDgElementMTResolver> OdDgElementMTResolverPtr;

// The resolver of an element left unloaded by a partial read; restored when
// the element is first opened. It names its chunk by the chunk's number in
// the file the database's controller keeps (odDgResolverChunk), so that an
// unloaded element holds no reference of its own to the file's data; only
// a chunk of a file read without a chunk table is held in `chunk`.
class OdDgElementResolver : public OdDgElementMTResolver
{
public:
  OdInt32 elementType = 0;
  OdUInt32 chunkIndex = 0;
  // How an unloaded table entry, view, shared cell definition or tag set
  // is found before it is loaded.
  OdString entryName;
  OdUInt32 entryNumber = 0;
  bool isOnDemand() const override { return true; }
};

// An action registered while a file loads, run once when loading is over.
class OdDgn8LoadResolver : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgn8LoadResolver);

public:
  virtual void resolve() = 0;
};
typedef OdSmartPtr<OdDgn8LoadResolver> OdDgn8LoadResolverPtr;

// The resolver a raster reference leaves for the end of loading: a counted
// resolver whose objects are made through its class (inside a counted
// wrapper of their own, whose count is the one that lives). Raster
// references need nothing once loading is over, so resolving does nothing;
// the attachment it was made for starts empty.
class Dgn8LoadResolverRasterReference : public OdRxObjectImpl<OdDgn8LoadResolver>
{
  RX_DECLARE_MEMBERS(Dgn8LoadResolverRasterReference);

public:
  void resolve() override {}
  const OdRxObject* attachment() const { return m_attachment; }
  void setAttachment(const OdRxObject* attachment) { m_attachment = attachment; }

private:
  const OdRxObject* m_attachment = nullptr;
};

// The resolver of a stub still waiting for its record, or null. Taken
// under the database's on-demand lock: a restore on another thread puts the
// element in its place and lets the resolver go.
OdDgElementMTResolverPtr odDgWaitingResolver(const OdDgElementStub* stub);

// The element chunk holding a resolver's record: the one it holds, else the
// chunk of its number in the file kept by `db`'s file controller. Null when
// neither is there (no controller, no kept file, a number the file's chunk
// table does not hold, or a chunk that holds no element records).
OdDgElementChunk* odDgResolverChunk(const OdDgElementMTResolver& resolver, const OdDgDatabase* db);

// The range of an element still behind its resolver, read from its raw
// record without restoring it, in design resolution units (the model's
// units are the model's business). eInvalidExtents for a null id, a stub
// not waiting for restoration, too little data, a record without a range
// (not graphic, or of a type whose range is not its extents,
// DgRecordTypeRules.h) and an inverted box.
OdResult odDgGetUnloadedElementExtents(const OdDgElementId& id, OdGeExtents3d& extents);

// The element type of the record behind the id's resolver; -1 when the id
// holds no resolver or its record cannot be reached.
OdInt32 odDgWaitingRecordType(const OdDgElementId& id);

// What measuring an element that still waits in its file asks: the range
// of the element behind the id's resolver, through the file controller of
// its database, in the units its loaded form reports (the file's, which
// elements keep). The box is first made the empty box (1e20 above -1e20).
// True when a box was computed; false without a file controller, for a
// stub holding no resolver, and for a record whose range gives no extents
// (the caller then measures the element itself).
bool odDgResolveElementByController(const OdDgElementId& id, OdGeExtents3d& box);

// Restores one record into a live element of the class its type selects,
// or a proxy. Null when the record is too short for what its header claims.
// With a stub, the element takes the stub's id and the caller puts it in
// the stub once it is complete (restoreElement); without one it becomes
// resident in `db` under its stored handle.
OdDgElementPtr loadElementFromChunk(OdDgElementChunk* chunk, OdUInt32 offset, OdDgDatabase* db,
                                        OdDgElementStub* stub, OdUInt32 tableSubtype);

// Builds an element from one record held in `bytes` (an element stored
// inside another's data), as the loader restores a record but without the
// loader's context: no X-attributes, no check word, no refinement into a
// more specific class, and a table entry keeps its own subtype. `header`
// gets the record's header with element id 0. Unless `notResident`, the
// element joins `db` under a new handle. `element` is null when `bytes`
// hold fewer than 36 bytes, fewer than the record claims, or too few for a
// field its type needs. An attribute offset of 0 is warned about through
// `db` (when given) and the record read without linkages.
void createElementFromBytes(OdDgElementPtr& element, const OdDgByteArray& bytes, OdDgDatabase* db,
                                OdDgElementHeader& header, bool notResident);

// The record of `element` as it is to be stored, appended to `out`; no
// check word patched, no flag word changed, no X-attributes written (the
// byte-array form of elements that other data keep).
void writeElementRecord(const OdDgElement* element, OdDgByteArray& out);

// `bytes` becomes the record of `element` followed by the trees of its
// children, each written the same way, in child order: the form
// createElementFromBytes revives. A dictionary element is not written, and
// `bytes` keeps what it held.
void serializeElementTree(const OdDgElement* element, OdDgByteArray& bytes);


class OdDgHostAppProgressMeter;

class OdDgn8FileController : public OdDgFilerController
{
public:
  // A loader filling `db` through the database's own sink, or through
  // `sink` (which passes on to the database what it is to hold) for the
  // length of loadFile; what a partial load restores later goes to the
  // database's own sink.
  static OdSmartPtr<OdDgn8FileController> create(OdDgDatabase* db);
  static OdSmartPtr<OdDgn8FileController> create(OdDgDatabase* db, OdDgLoadSink* sink);

  // The database the controller loads into. Its host services hand out
  // the progress meter of the controller (given back when the database
  // changes or the controller goes); without a database, none. The
  // database becomes the loader's sink as well.
  void setDatabase(OdDgDatabase* db);
  OdDgDatabase* database() const { return m_db; }
  // The records of the non-model storage (X-attributes from `xattr`, which
  // may be null) into the database, as loadFile reads a model's section.
  void loadNonModelSection(OdDgBaseBlock* section, OdDgBaseBlock* xattr);

  // Loads the block tree into the database. Throws OdError (eNoDatabase
  // without one).
  void loadFile(OdDgFile* file, bool partial);

  void keepFile(OdDgFile* file) { m_kept = file; }
  OdDgFile* keptFile() const { return m_kept.get(); }

  // May be called from restore workers.
  void addLoadResolver(OdDgn8LoadResolver* resolver);
  void runDeferredActions();

  // Restores the element of a stub that still holds a resolver. A record
  // that cannot be read loses its stub: erased, with a warning; its id
  // leaves its owner's list in removeFailedStubs. The caller holds the
  // database's on-demand lock while other threads may look at the stub.
  void restoreElement(OdDgElementStub* stub, bool keepPosition);
  // From now on each restored record is finished as it is restored
  // (OdDgLoadSink::recordFinished): the load's finishing pass has taken
  // those it found in memory.
  void finishRestoredRecords() { m_finishRestored = true; }
  // Takes the stubs of records that could not be read out of their owners'
  // lists. Only where no other thread reads the lists: on the loading
  // thread after every worker has stopped, or when multi-threaded access
  // ends.
  void removeFailedStubs();

  // While loadFile reads the file's records (the database then gives a
  // record's stub a handle of its own only once every handle of the file
  // is known).
  bool loadingRecords() const { return m_loadingRecords; }

  // How the last load went: threads used, chunks that failed to inflate.
  bool usedThreadPool() const { return m_usedPool; }
  OdUInt32 damagedChunks() const { return m_damagedChunks; }

  // The block tree of a database, for writing.
  static OdDgFilePtr saveFile(OdDgDatabase* db, const OdString& path);
  // The elements `ids` name, each with its components, as the element
  // storage `sectionName` of `parent` with their X-attributes in the
  // storage `xattrName`. Answers the number of records written.
  static OdUInt32 writeSection(OdDgBaseBlock* parent, const char* sectionName, const char* xattrName,
                               const std::vector<OdDgElementId>& ids);

  ~OdDgn8FileController() override;

  // Parses `chunks` on the thread pool, each chunk once (`threads` 0: one
  // worker per processor, never more workers than chunks). False, having
  // parsed nothing, when the system has no thread pool.
  static bool runUnzipThreads(const std::vector<OdDgBaseChunk*>& chunks, int threads);

private:
  void releaseMeter();
  void decompressChunks(OdDgFile* file, int threads);
  void loadModels(OdDgFile* file);
  void loadModel(OdDgBaseBlock* storage, OdDgModel* model);
  void loadElementChunks(OdDgBaseBlock* section, OdDgBaseBlock* xattr, OdDgModel* model, bool control);
  void loadElements(OdDgElementChunk* chunk, OdDgModel* model, bool control);
  void loadElementsDeferred(OdDgElementChunk* chunk, OdDgModel* model, bool control);
  // Restores a record at once into a resident element; null, with the
  // warning the restore workers give, when its reader cannot read it.
  OdDgElementPtr loadRecordNow(OdDgElementChunk* chunk, OdUInt32 offset, OdUInt32 tableSubtype);
  void runRestoreThreads(int threads);
  void restoreQueuedStubs(bool onDemandToo);
  // restoreElement; a restore worker (`lockPublication`) puts the element
  // in the stub under the database's on-demand lock, which the callers of
  // restoreElement hold already.
  void restoreWaiting(OdDgElementStub* stub, bool lockPublication);
  friend class OdDgRestoreElementsThread;
  void reportChunk(OdDgBaseChunk* chunk);

  OdDgDatabase* m_db = nullptr;
  // The database as the loader fills it.
  OdDgLoadSink* m_sink = nullptr;
  bool m_mtLoad = false;
  bool m_partial = false;
  bool m_usedPool = false;
  // Set once the database's finishing pass has taken the loaded records:
  // every record restored from then on is finished as it is restored.
  bool m_finishRestored = false;
  bool m_loadingRecords = false;
  OdUInt32 m_damagedChunks = 0;
  std::mutex m_resolverMutex;
  // The database's host services' meter for this controller (none
  // without services or when they give none); handed back on destruction.
  OdDgHostAppProgressMeter* m_meter = nullptr;
  std::vector<OdDgn8LoadResolverPtr> m_resolvers;
  std::mutex m_ownerMutex;   // guards m_failed, filled by restore workers
  std::vector<OdDgElementStub*> m_failed;
  OdDgFilePtr m_kept;
};
typedef OdSmartPtr<OdDgn8FileController> OdDgn8FileControllerPtr;
