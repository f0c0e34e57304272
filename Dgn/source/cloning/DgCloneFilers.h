// In-memory copy filers: an element writes itself into one and its copy
// reads itself back after a rewind. Doubles pass unchanged. An id travels
// as 8 bytes: its place (plus one, 0 for the null id) in the filer's own
// list of the ids written, so any id comes back as it went in, whatever
// its database, and bytes that name no written id read as the null id.
//
// The clone filers also watch the reference-id writes: what a clone must
// carry along is queued and marked in the id mapping, and cloned once the
// copy of the element exists.
#pragma once

#include <functional>
#include <vector>

#include "storage/DgFiler.h"
#include "storage/DgIdMapping.h"

class OdDgMemoryCopyFiler : public OdDgFileFiler
{
public:
  static OdSmartPtr<OdDgMemoryCopyFiler> createObject(OdDgDatabase* database);

  int filerType() const override { return kCopyFiler; }
  // A copy filer has no file controller: eNotApplicable.
  void setController(OdDgFilerController* controller) override;
  OdDgFilerController* controller() const override { return nullptr; }
  // Origin 0 start, 1 current, 2 end; eInvalidInput for another origin and
  // eEndOfFile for a target outside the data.
  void seek(OdInt64 offset, int origin) override;
  double readDouble() override;
  OdDgElementId readId() override;
  OdDgElementId readIdA() override { return readId(); }
  OdDgElementId readIdB() override { return readId(); }
  OdDgElementId readIdC() override { return readId(); }
  OdDgElementId readIdD() override { return readId(); }
  void writeDouble(double value) override;
  void writeId(const OdDgElementId& id) override;
  void writeIdA(const OdDgElementId& id) override { writeId(id); }
  void writeIdB(const OdDgElementId& id) override { writeId(id); }
  void writeIdC(const OdDgElementId& id) override { writeId(id); }
  void writeIdD(const OdDgElementId& id) override { writeId(id); }

protected:
  void initMemory(OdDgDatabase* database);

private:
  std::vector<OdDgElementId> m_ids;
};
typedef OdSmartPtr<OdDgMemoryCopyFiler> OdDgMemoryCopyFilerPtr;

// The plain copy filer over an id mapping; it translates nothing itself.
// Its run-time class "OdDgXlateFilerImpl" (parent OdDgFiler) has no
// pseudo-constructor.
class OdDgXlateFilerImpl : public OdDgMemoryCopyFiler
{
  RX_DECLARE_MEMBERS(OdDgXlateFilerImpl);

public:
  static OdSmartPtr<OdDgXlateFilerImpl> createObject(OdDgIdMapping* mapping);
  OdDgIdMapping* idMapping() const { return m_mapping; }

private:
  OdDgIdMapping* m_mapping = nullptr;            // not counted
};
typedef OdSmartPtr<OdDgXlateFilerImpl> OdDgXlateFilerPtr;

// The clone filers' interface: a copy filer that also keeps a queue of
// the ids a clone must carry along. Run-time class "OdDgDeepCloneFiler"
// (parent OdDgFiler), without pseudo-constructor; the deep clone filer
// (OdDgDeepCloneFilerImpl, kind 6) answers it as its class.
class OdDgDeepCloneFiler : public OdDgMemoryCopyFiler
{
  RX_DECLARE_MEMBERS(OdDgDeepCloneFiler);

public:
  // The queue of ids to clone: read position back to the start (answers 0).
  virtual OdUInt64 rewindQueue() = 0;
  // The next queued id; false (id untouched) past the end.
  virtual bool nextQueuedId(OdDgElementId& id) = 0;
  virtual OdDgIdMapping* idMapping() const = 0;
  // Clones every queued element into the mapping's destination, also those
  // queued while this runs, through the element's deep clone (wblock clone
  // for the wblock kind) over the mapping; ids that do not open are
  // skipped. An error of a clone leaves the rest of the queue unprocessed.
  virtual void cloneQueuedElements() = 0;
  // Every id queued, in the order of queueing.
  virtual const std::vector<OdDgElementId>& queue() const = 0;
};
typedef OdSmartPtr<OdDgDeepCloneFiler> OdDgDeepCloneFilerPtr;

// The interface of the wblock kind (into another database). Run-time class
// "OdDgWblockCloneFiler" (parent OdDgDeepCloneFiler), answered by
// OdDgWblockCloneFilerImpl (kind 9).
class OdDgWblockCloneFiler : public OdDgDeepCloneFiler
{
  RX_DECLARE_MEMBERS(OdDgWblockCloneFiler);
};
typedef OdSmartPtr<OdDgWblockCloneFiler> OdDgWblockCloneFilerPtr;

// The reference queue of a clone filer and the marks it leaves in the id
// mapping.
class OdDgCloneElementIdContainer
{
protected:
  void initQueue(OdDgIdMapping* mapping);
  // Queues the id unless its clone exists; marks it owner-translated.
  void follow(const OdDgElementId& id);
  // Marks the id owner-translated only.
  void markOwner(const OdDgElementId& id);
  // Queues the id unless its clone exists, without the owner mark.
  void queueOnly(const OdDgElementId& id);
  OdUInt64 rewindIds();
  bool nextId(OdDgElementId& id);
  // Clones each queued element through its own clone operation over the
  // mapping: the deep one, or with `wblock` the wblock one.
  void cloneQueued(bool wblock);

  std::vector<OdDgElementId> m_queue;
  std::size_t m_queuePos = 0;
  OdDgIdMappingPtr m_mapping;
};

// The queue operations of both clone filers over their interface.
template <class Interface>
class OdDgCloneFilerStack : public Interface, protected OdDgCloneElementIdContainer
{
public:
  OdUInt64 rewindQueue() override { return rewindIds(); }
  bool nextQueuedId(OdDgElementId& id) override { return nextId(id); }
  OdDgIdMapping* idMapping() const override { return m_mapping.get(); }
  const std::vector<OdDgElementId>& queue() const override { return m_queue; }

protected:
  void initClone(OdDgIdMapping* mapping)
  {
    initQueue(mapping);
    this->initMemory(mapping->originDatabase());
  }
};

// Deep clone (kind 6): writeIdA and writeIdB follow their reference.
class OdDgDeepCloneFilerImpl : public OdDgCloneFilerStack<OdDgDeepCloneFiler>
{
public:
  static OdDgDeepCloneFilerPtr createObject(OdDgIdMapping* mapping);

  int filerType() const override { return kDeepCloneFiler; }
  void writeIdA(const OdDgElementId& id) override;
  void writeIdB(const OdDgElementId& id) override;
  void cloneQueuedElements() override { cloneQueued(false); }
};

// Wblock clone (kind 9), into another database: writeIdA only marks the
// owner; writeIdB follows without writing, writeIdD queues without the
// owner mark and without writing.
class OdDgWblockCloneFilerImpl : public OdDgCloneFilerStack<OdDgWblockCloneFiler>
{
public:
  static OdDgWblockCloneFilerPtr createObject(OdDgIdMapping* mapping);

  int filerType() const override { return kWblockCloneFiler; }
  void writeIdA(const OdDgElementId& id) override;
  void writeIdB(const OdDgElementId& id) override;
  void writeIdD(const OdDgElementId& id) override;
  void cloneQueuedElements() override { cloneQueued(true); }
};

// Registers the run-time classes of the clone and translation filers
// (after their parent OdDgFiler, which the database side registers) and
// records their removal in `undo` (run newest first). A second
// registration throws OdError(eExtendedError).
void odDgRegisterFilerClasses(std::vector<std::function<void()>>& undo);
