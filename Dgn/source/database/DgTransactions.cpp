// Transactions, undo and redo over the records of the undo filer.
#include <algorithm>

#include "database/DgDatabase.h"
#include "elements/DgResidentChanges.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "storage/DgFiler.h"

void OdDgUndoStep::add(OdDgElementStub* stub, OdDgElementImage image)
{
  if (m_index.insert(stub).second)
    images.emplace_back(stub, std::move(image));
}

template <class F>
void OdDgDatabase::tellTransactionReactors(F&& tell)
{
  // A reactor may add or remove reactors while it is told: walk a copy and
  // tell only those still registered at their turn.
  const std::vector<OdDgTransactionReactor*> snapshot = m_txReactors;
  for (std::size_t i = 0; i < snapshot.size(); ++i)
    if (std::find(m_txReactors.begin(), m_txReactors.end(), snapshot[i]) != m_txReactors.end())
      tell(snapshot[i]);
}

void OdDgDatabase::addTransactionReactor(OdDgTransactionReactor* reactor)
{
  if (reactor)
    m_txReactors.push_back(reactor);
}

void OdDgDatabase::removeTransactionReactor(OdDgTransactionReactor* reactor)
{
  const auto it = std::find(m_txReactors.begin(), m_txReactors.end(), reactor);
  if (it != m_txReactors.end())
    m_txReactors.erase(it);
}

namespace
{
// Writes the depth record of every open transaction that has none yet,
// the outermost first: one started while recording was off gets its
// record before any record of a transaction inside it, so that its abort
// replays back over those as well. What the filer held before a record
// is the host's: an abort may forget only the transaction's own.
void markTransactionDepths(std::vector<OdDgUndoStep>& transactions, OdDgUndoFiler& filer)
{
  for (std::size_t i = 0; i < transactions.size(); ++i)
  {
    OdDgUndoStep& step = transactions[i];
    if (step.marked)
      continue;
    step.hadData = filer.hasData();
    filer.startUndoRecord(static_cast<OdInt32>(i + 1));
    step.marked = true;
    step.markAt = filer.lastRecordStart();
  }
}
} // namespace

void OdDgDatabase::startTransaction()
{
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->beforeTransactionStart(this); });
  m_transactions.emplace_back();
  // The transaction's records follow a depth record inside the open
  // top-level record: a transaction starts no top-level record of its own,
  // so what the host began before it and the transaction undo as one step.
  if (OdDgUndoFiler* filer = undoFiler(true))
    markTransactionDepths(m_transactions, *filer);
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->afterTransactionStart(this); });
}

void OdDgDatabase::endTransaction()
{
  if (m_transactions.empty())
    throw OdError(eNoActiveTransactions);
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->beforeTransactionEnd(this); });
  if (m_transactions.size() > 1)
  {
    OdDgUndoStep done = std::move(m_transactions.back());
    m_transactions.pop_back();
    const OdInt32 depth = static_cast<OdInt32>(m_transactions.size());
    lowerUndoDepths(done, depth);
    // The enclosing transaction takes the elements over; their states
    // before stay in the undo filer under this depth's record.
    OdDgUndoStep& outer = m_transactions.back();
    for (auto& entry : done.images)
      outer.add(entry.first, OdDgElementImage());
    outer.abandoned.insert(outer.abandoned.end(), done.abandoned.begin(), done.abandoned.end());
  }
  else
  {
    // Elements told of the end register their dependants; those are
    // brought up to date once all of them have heard.
    m_collectingDeferred = true;
    try
    {
      tellTransactionReactors([&](OdDgTransactionReactor* r) { r->beforeOutermostTransactionEnd(this); });
      closeTransactionElements(true);
    }
    catch (...)
    {
      m_collectingDeferred = false;
      m_deferredUpdates.clear();
      m_transactions.pop_back();
      throw;
    }
    forgetEmptyOutermostRecord(m_transactions.back(), false);
    m_transactions.pop_back();
    runDeferredUpdates();
  }
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->afterTransactionEnd(this); });
}

void OdDgDatabase::forgetEmptyOutermostRecord(const OdDgUndoStep& step, bool aborted)
{
  // A transaction on an empty history that leaves nothing behind (it was
  // aborted, or wrote nothing after its depth record) leaves the history
  // empty: there is nothing to undo.
  OdDgUndoFiler* filer = m_undoFiler.get();
  if (!filer || !step.marked || step.hadData || m_undoFiler.get() != filer)
    return;
  if (aborted || filer->lastRecordStart() == step.markAt)
    filer->forgetRecords();
}

void OdDgDatabase::closeTransactionElements(bool keepWriteAccess)
{
  const auto close = [&](OdDgElementStub* stub) {
    if (stub->hasFlag(OdDgStubFlags::kRestorePending))
      return;
    OdDgElementPtr element(dynamic_cast<OdDgElement*>(stub->object.get()));
    if (element.isNull())
      return;
    element->lowerUndoDepths(0);
    // Elements stay open from one command to the next here: one the
    // caller holds open for write keeps that access after its close.
    const bool forWrite = element->openMode() == kDgForWrite;
    element->downgradeOpen();
    if (forWrite && keepWriteAccess)
      element->setOpenMode(kDgForWrite);
  };
  // Closing an element tells its watchers what changed; what they change
  // in turn joins the same transaction and is closed in this same pass,
  // so the walk goes by index while the list grows.
  for (std::size_t i = 0; i < m_transactions.front().images.size(); ++i)
    close(m_transactions.front().images[i].first);
  for (std::size_t i = 0; i < m_transactions.front().abandoned.size(); ++i)
    if (!m_transactions.front().has(m_transactions.front().abandoned[i]))
      close(m_transactions.front().abandoned[i]);
}

void OdDgDatabase::abortTransaction()
{
  if (m_transactions.empty())
    throw OdError(eNoActiveTransactions);
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->beforeTransactionAbort(this); });
  const OdInt32 depth = static_cast<OdInt32>(m_transactions.size());
  OdDgUndoFilerPtr filer = m_undoFiler;
  // With nothing changed in any open transaction there is nothing to put
  // back. Otherwise the replay stops at this transaction's depth record:
  // the records before it (the enclosing transactions', the host's) stay.
  const bool changed = std::any_of(m_transactions.begin(), m_transactions.end(), [](const OdDgUndoStep& step) {
    return !step.images.empty() || !step.abandoned.empty();
  });
  if (changed && m_transactions.back().marked && filer.get())
  {
    // What is put back is not recorded anew.
    ++m_undoDisabled;
    try
    {
      filer->playBack(depth);
    }
    catch (...)
    {
      --m_undoDisabled;
      m_transactions.pop_back();
      throw;
    }
    --m_undoDisabled;
  }
  // What the aborted transactions changed is closed; its write access
  // ends with them.
  if (depth == 1)
  {
    lowerUndoDepths(m_transactions.back(), 0);
    closeTransactionElements(false);
  }
  else
  {
    // An inner abort leaves its elements to the enclosing transaction,
    // whose own end or abort closes them. One the enclosing transaction
    // has not recorded is put back to before it: its next change there
    // must be recorded, or the enclosing abort could not take it back.
    OdDgUndoStep& aborted = m_transactions.back();
    OdDgUndoStep& outer = m_transactions[m_transactions.size() - 2];
    for (const auto& entry : aborted.images)
    {
      const bool held = outer.has(entry.first);
      if (!entry.first->hasFlag(OdDgStubFlags::kRestorePending))
        if (OdDgElement* element = dynamic_cast<OdDgElement*>(entry.first->object.get()))
          element->lowerUndoDepths(held ? depth - 1 : depth - 2);
      if (!held)
        outer.abandoned.push_back(entry.first);
    }
    outer.abandoned.insert(outer.abandoned.end(), aborted.abandoned.begin(), aborted.abandoned.end());
  }
  if (depth == 1)
    forgetEmptyOutermostRecord(m_transactions.back(), true);
  m_transactions.pop_back();
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->afterTransactionAbort(this); });
}

namespace
{
// The state-block fields a class keeps beside its bytes, as a memory
// block; empty for a class that keeps none.
OdDgByteArray stateFieldsOf(const OdDgElement& element)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
  OdSmartPtr<OdDgUndoStateFiler> filer = OdDgUndoStateFiler::createObject(stream.get(), element.database());
  try
  {
    element.preWriteFields(filer.get());
  }
  catch (const OdError&)
  {
    // The image then holds the bytes alone, as for any other class.
    return OdDgByteArray();
  }
  OdDgByteArray fields(static_cast<std::size_t>(filer->length()));
  if (!fields.empty())
  {
    filer->rewind();
    filer->readBytes(fields.data(), static_cast<OdUInt32>(fields.size()));
  }
  return fields;
}

// The fields back into an element read from the image's bytes; fields that
// do not read leave it as its bytes made it.
void readStateFields(OdDgElement& element, const OdDgByteArray& fields, OdDgDatabase* db)
{
  if (fields.empty())
    return;
  OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
  stream->putBytes(fields.data(), fields.size());
  OdSmartPtr<OdDgUndoStateFiler> filer = OdDgUndoStateFiler::createObject(stream.get(), db);
  filer->rewind();
  try
  {
    element.postReadFields(filer.get());
  }
  catch (const OdError&)
  {
  }
}
} // namespace

OdDgElementImage OdDgDatabase::imageOf(OdDgElementStub* stub, const OdDgElement* element)
{
  OdDgElementImage image;
  if (stub)
  {
    image.erased = stub->hasFlag(OdDgStubFlags::kErased);
    image.element = OdDgElementPtr(dynamic_cast<OdDgElement*>(stub->object.get()));
  }
  else if (element)
    image.element = OdDgElementPtr(const_cast<OdDgElement*>(element));
  if (image.element.get())
  {
    // The bytes with the linkages as they stand: linkages added, replaced
    // or removed since the record was last written are part of what the
    // image puts back, or a redo would lose them. (An element never
    // written keeps no bytes; its image holds what it holds.)
    if (image.element->recordBytes().empty())
      image.record.clear();
    else
      image.element->OdDgElement::writeRecord(image.record);
    // The image holds the stored form: item types changed before it was
    // taken go there first, or undoing would lose them.
    image.element->saveItemTypeInstances();
    image.element->storeModelForUndo();
    image.xattr = image.element->xAttributeSet();
    image.fields = stateFieldsOf(*image.element);
    image.children = image.element->childIds();
    image.owner = image.element->storedOwnerId();
    if (const OdDgModel* m = dynamic_cast<const OdDgModel*>(image.element.get()))
    {
      image.model = true;
      image.graphic = m->graphicElementIds();
      image.control = m->controlElementIds();
    }
  }
  return image;
}

void OdDgDatabase::lowerUndoDepths(const OdDgUndoStep& step, OdInt32 depth)
{
  for (const auto& entry : step.images)
    if (!entry.first->hasFlag(OdDgStubFlags::kRestorePending))
      if (OdDgElement* element = dynamic_cast<OdDgElement*>(entry.first->object.get()))
        element->lowerUndoDepths(depth);
}

void OdDgDatabase::recordImage(OdDgElementStub* stub, const OdDgElementImage& image)
{
  OdDgUndoStep& top = m_transactions.back();
  if (top.has(stub))
    return;
  top.add(stub, OdDgElementImage());
  OdDgUndoFiler* filer = undoFiler(true);
  if (!filer)
    return;
  // Recording came on after the transaction started: its depth record
  // goes first, so that an abort stops at it.
  if (!top.marked)
    markTransactionDepths(m_transactions, *filer);
  filer->writeImageRecord(stub, image);
}

void OdDgDatabase::recordChange(const OdDgElementId& id)
{
  OdDgElementStub* stub = id.stub();
  // Changes that pass by the write gate (a table taking a record, an
  // owner a child) come here first, in a transaction or not. Detached
  // elements (handle 0) are working copies, as they are to the gate.
  if (stub && stub->database == this && stub->handle != 0)
    odDgNoteResidentChange();
  if (!stub || stub->database != this || m_transactions.empty() || m_undoDisabled > 0 || m_undoSuspended)
    return;
  if (m_transactions.back().has(stub))
    return;
  // An element still behind its resolver is restored first: its image must
  // be the element itself.
  if (stub->hasFlag(OdDgStubFlags::kRestorePending))
    id.openObject();
  recordImage(stub, imageOf(stub));
}

void OdDgDatabase::recordAdded(OdDgElementStub* stub)
{
  if (stub && stub->handle != 0)
    odDgNoteResidentChange();
  if (m_undoDisabled > 0 || m_undoSuspended)
    return;
  if (m_transactions.empty())
  {
    recordAppend(stub);
    return;
  }
  if (m_transactions.back().has(stub))
    return;
  // Before the add the element did not exist: its image is an erased one.
  OdDgElementImage image = imageOf(stub);
  image.erased = true;
  image.added = true;
  recordImage(stub, image);
}

void OdDgDatabase::recordAppend(OdDgElementStub* stub)
{
  // Outside transactions an add joins the open undo record as an append
  // record: taking it back erases the element and marks it as an undone
  // append, so that a redo brings it back. Only a record the undo filer
  // has begun takes it (as for every change the write check records).
  OdDgElement* element = stub ? dynamic_cast<OdDgElement*>(stub->object.get()) : nullptr;
  OdDgUndoFiler* undo = undoFiler(false);
  if (!element || !undo || !undo->hasData())
    return;
  undo->writeObjectRecord(element, false);
  undo->writeClass(OdDgElement::desc());
  undo->writeInt16(OdDgElement::kUndoUnerasedAppend);
}

OdDgElementPtr OdDgDatabase::openForWrite(const OdDgElementId& id, bool openErased)
{
  if (id.isNull() || (!openErased && id.isErased()))
    return OdDgElementPtr();
  recordChange(id);
  // An element open for read becomes open for write; one nobody holds in
  // a mode stays so (any change may enter it), as nothing here closes it.
  return id.openForCaller(kDgForWrite, openErased);
}

void OdDgDatabase::eraseElement(const OdDgElementId& id, bool erase)
{
  OdDgElementStub* stub = id.stub();
  if (!stub || stub->database != this)
    throw OdError(eNotInDatabase);
  if (stub->hasFlag(OdDgStubFlags::kErased) == erase)
    return;
  recordChange(id);
  if (erase)
    stub->setFlag(OdDgStubFlags::kErased);
  else
    stub->clearFlag(OdDgStubFlags::kErased);
  // An element still waiting for its record was never shown to anyone.
  if (!stub->hasFlag(OdDgStubFlags::kRestorePending))
    if (OdDgElement* element = dynamic_cast<OdDgElement*>(stub->object.get()))
      element->notifyErasedState();
}

void OdDgDatabase::putBack(OdDgElementStub* stub, const OdDgElementImage& image)
{
  const bool wasErased = stub->hasFlag(OdDgStubFlags::kErased);
  if (OdDgElement* e = image.element.get())
  {
    if (stub->object.get() != e)
      stub->object = e;
    // The image goes back through a scratch element of the same class:
    // one copy puts back record, X-attributes, components and owner,
    // however many components there are.
    OdDgElementPtr scratch = OdDgElement::cast(e->isA()->create().get());
    if (scratch.get() && image.record.size() >= OdDgRecord::kHeaderSize)
    {
      OdDgRecordKey key;
      key.read(image.record.data(), image.record.size(), e->recordSubType());
      scratch->readRecord(key, image.record.data(), static_cast<OdUInt32>(image.record.size()));
    }
    if (scratch.get())
    {
      scratch->setXAttributeSet(image.xattr);
      readStateFields(*scratch, image.fields, this);
      for (const OdDgElementId& c : image.children)
        scratch->appendChildId(c);
      scratch->storeOwnerId(image.owner);
      if (image.record.size() >= OdDgRecord::kHeaderSize)
        e->copyRecordFrom(*scratch);
      else
      {
        // No record (models, collections, elements never written): only
        // what they hold.
        e->setXAttributeSet(image.xattr);
        e->storeOwnerId(image.owner);
        e->takeUndoStateFrom(*scratch);
      }
    }
    if (image.model)
      if (OdDgModel* m = dynamic_cast<OdDgModel*>(e))
      {
        m->graphicElementIds() = image.graphic;
        m->controlElementIds() = image.control;
      }
    e->forgetModelAfterUndo();
  }
  if (image.erased)
    stub->setFlag(OdDgStubFlags::kErased);
  else
    stub->clearFlag(OdDgStubFlags::kErased);
  OdDgElement* element =
    stub->hasFlag(OdDgStubFlags::kRestorePending) ? nullptr : dynamic_cast<OdDgElement*>(stub->object.get());
  if (element)
  {
    element->setRecordFlags(OdDgRecordFlags::kUndoReplay, true);
    // Taking an addition back (or doing it again) is told as such.
    if (image.added && image.erased != wasErased)
      element->setRecordFlags(OdDgRecordFlags::kAppendUndone, true);
  }
}

void OdDgDatabase::replayElementRecord(OdDgUndoFiler* filer, const OdDgUndoFiler::RecordHead& head, OdUInt64 end,
                                       OdDgUndoReplayLog& log)
{
  OdDgElementStub* stub = head.object.stub();
  if (!stub || stub->database != this)
    return;  // not ours: skipped
  OdDgElementImage image;
  const OdRxClass* pClass = nullptr;
  const bool partial = !head.full && filer->tell() < end;
  if (head.full)
    filer->readImage(stub, image, end);
  else if (partial)
  {
    // The class and the opcode at least.
    if (end - filer->tell() < 10)
      throw OdError(eInvalidInput);
    pClass = filer->readClass();
    if (!pClass)
      throw OdError(eInvalidInput);
  }
  else
    return;  // a head whose caller wrote nothing after it
  // The state this replay replaces goes into the recording filer once: a
  // redo puts it back. Inside a transaction (a redo) it joins the
  // transaction like any change.
  if (log.recorded.insert(stub).second)
  {
    log.restored.push_back(stub);
    if (m_undoDisabled == 0 && !m_undoSuspended)
    {
      if (stub->hasFlag(OdDgStubFlags::kRestorePending))
        OdDgElementId(stub).openObject();
      OdDgElementImage now = imageOf(stub);
      now.added = image.added;
      if (!m_transactions.empty())
        recordImage(stub, now);
      else if (OdDgUndoFiler* recording = undoFiler(false))
        recording->writeImageRecord(stub, now);
    }
  }
  if (head.full)
  {
    putBack(stub, image);
    return;
  }
  // Erase records name erased elements too.
  OdDgElementPtr element(dynamic_cast<OdDgElement*>(OdDgElementId(stub).openObject(true).get()));
  if (element.isNull())
    throw OdError(eNotThatKindOfClass);
  element->setRecordFlags(OdDgRecordFlags::kUndoReplay, true);
  element->applyPartialUndo(filer, pClass);
}

void OdDgDatabase::finishUndoReplay(OdDgUndoReplayLog& log)
{
  // Followers hear what undo or redo put back once all of it is back, so
  // that what they look at is consistent; in the order of the changes.
  std::vector<OdDgElementStub*> restored;
  restored.swap(log.restored);
  for (auto it = restored.rbegin(); it != restored.rend(); ++it)
    if (!(*it)->hasFlag(OdDgStubFlags::kRestorePending))
      if (OdDgElement* element = dynamic_cast<OdDgElement*>((*it)->object.get()))
        element->notifyUndoReplay();
}

// ---------------------------------------------------------------------------
// Top-level undo records, groups and marks.

void OdDgDatabase::startUndoRecord()
{
  if (!m_transactions.empty())
    return;
  if (OdDgUndoFiler* filer = undoFiler(true))
    filer->startUndoRecord(0);
}

bool OdDgDatabase::hasUndoData() const
{
  return m_undoFiler.get() && m_undoFiler->hasData();
}

bool OdDgDatabase::hasUndoStep() const
{
  return m_undoFiler.get() && m_undoFiler->hasUndoStep();
}

bool OdDgDatabase::hasRedo() const
{
  OdDgUndoFiler* redo = m_undoFiler.get() ? m_undoFiler->redoFiler(false) : nullptr;
  return redo && redo->hasData();
}

OdUInt32 OdDgDatabase::undoMarkCount() const
{
  return m_undoFiler.get() ? m_undoFiler->markCount() : 0;
}

void OdDgDatabase::undo()
{
  if (!m_transactions.empty())
    return;
  OdDgUndoFilerPtr filer = m_undoFiler;
  if (filer.isNull() || !filer->hasData())
    throw OdError(eUndoOperationNotAvailable);
  // What the replay puts back is recorded into the redo filer.
  OdDgUndoFilerPtr redo(filer->redoFiler(true));
  if (redo.get())
  {
    m_undoFiler = redo;
    m_undoFlags |= kUndoPartialAllowed;
  }
  else
    disableUndo(true);
  auto finish = [&] {
    m_undoFlags &= ~OdUInt32(kUndoReplaying);
    if (redo.get())
      filer->setRedoFiler(redo.get());
    else
      disableUndo(false);
    m_undoFiler = filer;
    m_undoFlags |= kUndoPartialAllowed;
    if (!filer->hasData())
    {
      // Undone past the oldest record kept: no group is left open.
      m_undoFlags &= ~OdUInt32(kUndoGroupOpen | kUndoToMark | kUndoGroupMarks);
      filer->setGroupNesting(0);
    }
  };
  m_undoFlags |= kUndoReplaying;
  try
  {
    if (redo.get())
      redo->startUndoRecord(0);
    filer->playBack(0);
  }
  catch (...)
  {
    // The replay did not get through: no group is being replayed, and an
    // undo to a mark stops here.
    m_undoFlags &= ~OdUInt32(kUndoGroupMarks | kUndoToMark);
    finish();
    throw;
  }
  finish();
}

void OdDgDatabase::redo()
{
  if (!m_transactions.empty())
    return;
  OdDgUndoFilerPtr filer = m_undoFiler;
  if (filer.isNull())
    return;
  OdDgUndoFilerPtr redo(filer->redoFiler(false));
  if (redo.isNull() || !redo->hasData())
    return;
  // The redo runs in a transaction of its own: what it puts back becomes
  // one new top-level record, and a failure is aborted.
  m_undoFlags |= kUndoReplaying;
  try
  {
    filer->startUndoRecord(0);
    startTransaction();
  }
  catch (...)
  {
    m_undoFlags &= ~OdUInt32(kUndoReplaying);
    filer->setRedoFiler(redo.get());
    throw;
  }
  try
  {
    redo->playBack(0);
  }
  catch (...)
  {
    try
    {
      abortTransaction();
    }
    catch (...)
    {
    }
    m_undoFlags &= ~OdUInt32(kUndoReplaying);
    filer->setRedoFiler(redo.get());
    throw;
  }
  endTransaction();
  m_undoFlags &= ~OdUInt32(kUndoReplaying);
  filer->setRedoFiler(redo.get());
}

void OdDgDatabase::clearUndoHistory()
{
  if (m_undoFiler.get())
    m_undoFiler->clearHistory();
}

void OdDgDatabase::assertWriteEnabled() const
{
  if (!isWriteEnabled())
    throw OdError_WithId(eNotOpenForWrite, OdDgUndoFiler::kDatabaseObject, isA()->name());
}

void OdDgDatabase::markUndoGroup(bool begin)
{
  if (!m_transactions.empty() && !(m_undoFlags & kUndoReplaying))
    throw OdError(eTransactionIsActive);
  if (!begin && !(m_undoFlags & kUndoGroupOpen))
    return;  // no open group to close
  if (begin && (m_undoFlags & kUndoGroupOpen))
    markUndoGroup(false);
  startUndoRecord();
  assertWriteEnabled();
  OdDgUndoFiler* filer = undoFiler(false);
  if (!filer)
  {
    if (begin)
      m_undoFlags |= kUndoGroupOpen;
    else
      m_undoFlags &= ~OdUInt32(kUndoGroupOpen);
    return;
  }
  const OdUInt32 nesting = filer->setMarkType(begin ? OdDgUndoFiler::kGroupBegin : OdDgUndoFiler::kGroupEnd);
  writeDatabaseOpcode(filer, begin ? -2 : -1);
  filer->writeInt32(static_cast<OdInt32>(nesting));
  if (begin || nesting > 0)
    m_undoFlags |= kUndoGroupOpen;
  else
    m_undoFlags &= ~OdUInt32(kUndoGroupOpen);
}

void OdDgDatabase::writeUndoMark()
{
  // Inside a transaction no top-level record starts: the mark goes only
  // into the records of the transaction.
  startUndoRecord();
  assertWriteEnabled();
  if (OdDgUndoFiler* filer = undoFiler(false))
    writeDatabaseOpcode(filer, -3);
}

void OdDgDatabase::countUndoMark()
{
  // The mark of the history outside the redo's transaction: written and
  // counted in the record the redo makes, which stays one record.
  if (OdDgUndoFiler* filer = undoFiler(false))
  {
    writeDatabaseOpcode(filer, -3);
    filer->setMarkType(OdDgUndoFiler::kMark);
  }
}

void OdDgDatabase::setUndoMark()
{
  if (!m_transactions.empty())
    return;
  writeUndoMark();
  if (OdDgUndoFiler* filer = undoFiler(false))
    filer->setMarkType(OdDgUndoFiler::kMark);
}

bool OdDgDatabase::undoToMark()
{
  if (!hasUndoData())
    return false;
  if (m_undoFlags & kUndoGroupOpen)
    markUndoGroup(false);
  m_undoFlags |= kUndoToMark;
  while ((m_undoFlags & kUndoToMark) && hasUndoData())
    undo();
  m_undoFlags &= ~OdUInt32(kUndoToMark);
  if (!hasUndoData())
    m_undoFlags &= ~OdUInt32(kUndoGroupOpen);
  return hasUndoData();
}

void OdDgDatabase::disableUndo(bool disable)
{
  if (disable)
  {
    ++m_undoDisabled;
    return;
  }
  // Lowered only while raised: a lowering without a raise is not stored up
  // against the next raise.
  int count = m_undoDisabled.load();
  while (count > 0 && !m_undoDisabled.compare_exchange_weak(count, count - 1))
  {
  }
}

// ---------------------------------------------------------------------------
// The undo filer and database-level partial records.

OdDgUndoFiler* OdDgDatabase::undoFiler(bool create)
{
  if (m_undoDisabled > 0)
    return nullptr;
  if (m_undoFiler.isNull() && create)
  {
    m_undoFiler = OdDgUndoFiler::createForWriting(this);
    m_undoFlags |= kUndoPartialAllowed;
    m_undoFilerNeeded = true;
  }
  return m_undoFiler.get();
}

void OdDgDatabase::noteUndoFilerNeeded()
{
  // While recording is off, a change needs no filer.
  if (m_undoDisabled == 0)
    m_undoFilerNeeded = true;
}

OdDgUndoFiler* OdDgDatabase::partialUndoFiler()
{
  if (m_undoDisabled > 0 || !(m_undoFlags & kUndoPartialAllowed))
    return nullptr;
  return m_undoFiler.get();
}

void OdDgDatabase::writeDatabaseOpcode(OdDgUndoFiler* filer, OdInt16 opcode)
{
  filer->writeDatabaseRecord(false);
  filer->writeClass(nullptr);
  filer->writeInt16(opcode);
}

void OdDgDatabase::applyPartialUndo(OdDgUndoFiler* filer, const OdRxClass* pClass)
{
  if (pClass || !filer)
    return;
  const OdInt16 opcode = filer->readInt16();
  switch (opcode)
  {
  case 0: // start of an undo record: its depth
  {
    const OdInt32 depth = filer->readInt32();
    if (!(m_undoFlags & kUndoGroupMarks))
    {
      filer->setDepth(depth);
      if (depth == 0)
      {
        filer->setHasRecords(false);
        filer->setMarkType(OdDgUndoFiler::kNoMark);
      }
    }
    break;
  }
  case -1: // end of a group: undoing it reopens the group for redo
  {
    assertWriteEnabled();
    filer->readInt32();
    if (OdDgUndoFiler* redo = partialUndoFiler())
      writeDatabaseOpcode(redo, -6);
    m_undoFlags |= kUndoGroupMarks | kUndoToMark | kUndoGroupOpen;
    filer->setMarkType(OdDgUndoFiler::kGroupBegin);
    break;
  }
  case -2: // begin of a group
  {
    assertWriteEnabled();
    const OdInt32 nesting = filer->readInt32();
    if (OdDgUndoFiler* redo = partialUndoFiler())
      writeDatabaseOpcode(redo, -5);
    m_undoFlags &= ~OdUInt32(kUndoToMark | kUndoGroupOpen);
    if (nesting < 2)
      m_undoFlags &= ~OdUInt32(kUndoGroupMarks);
    filer->setMarkType(OdDgUndoFiler::kGroupEnd);
    break;
  }
  case -3: // a mark
    assertWriteEnabled();
    if (OdDgUndoFiler* redo = partialUndoFiler())
      writeDatabaseOpcode(redo, -4);
    m_undoFlags &= ~OdUInt32(kUndoToMark);
    if (filer->ownMarkCount() > 0)
      filer->setMarkCount(filer->ownMarkCount() - 1);
    break;
  case -4: // replay of a mark: the mark again
    writeUndoMark();
    // A redo replays inside its own transaction; the mark it puts back is
    // a mark of the history outside it, counted and undoable on its own.
    if (activeTransactionCount() == 1)
      countUndoMark();
    break;
  case -5: // replay of a group begin
  case -6: // replay of a group end
    markUndoGroup(opcode == -5);
    break;
  default:
    throw OdError(eInvalidInput);
  }
}
