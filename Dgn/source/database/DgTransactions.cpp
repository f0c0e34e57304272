// Transactions, undo and redo over images of the elements they change.
#include <algorithm>

#include "DgDatabase.h"
#include "OdError.h"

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

void OdDgDatabase::startTransaction()
{
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->beforeTransactionStart(this); });
  m_transactions.emplace_back();
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->afterTransactionStart(this); });
}

void OdDgDatabase::endTransaction()
{
  if (m_transactions.empty())
    throw OdError(eNoActiveTransactions);
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->beforeTransactionEnd(this); });
  OdDgUndoStep done = std::move(m_transactions.back());
  m_transactions.pop_back();
  if (!m_transactions.empty())
  {
    // The enclosing transaction keeps the earliest image of each element.
    OdDgUndoStep& outer = m_transactions.back();
    for (auto& entry : done.images)
      outer.add(entry.first, std::move(entry.second));
  }
  else
  {
    // Elements told of the end register their dependants; those are
    // brought up to date once all of them have heard.
    m_collectingDeferred = true;
    try
    {
      tellTransactionReactors([&](OdDgTransactionReactor* r) { r->beforeOutermostTransactionEnd(this); });
    }
    catch (...)
    {
      m_collectingDeferred = false;
      m_deferredUpdates.clear();
      throw;
    }
    if (!done.images.empty())
    {
      OdDgUndoRecordPtr record(new OdRxObjectImpl<OdDgUndoRecord>(), kOdRxAttach);
      record->step = std::move(done);
      startUndoRecord(record);
    }
    runDeferredUpdates();
  }
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->afterTransactionEnd(this); });
}

void OdDgDatabase::abortTransaction()
{
  if (m_transactions.empty())
    throw OdError(eNoActiveTransactions);
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->beforeTransactionAbort(this); });
  const OdDgUndoStep step = std::move(m_transactions.back());
  m_transactions.pop_back();
  // What is put back is not recorded anew.
  ++m_undoDisabled;
  try
  {
    restore(step);
  }
  catch (...)
  {
    --m_undoDisabled;
    throw;
  }
  --m_undoDisabled;
  tellTransactionReactors([&](OdDgTransactionReactor* r) { r->afterTransactionAbort(this); });
}

OdDgElementImage OdDgDatabase::imageOf(OdDgElementStub* stub) const
{
  OdDgElementImage image;
  image.erased = stub->hasFlag(OdDgStubFlags::kErased);
  image.element = OdDgElementPtr(dynamic_cast<OdDgElement*>(stub->object.get()));
  if (image.element.get())
  {
    image.record = image.element->recordBytes();
    image.xattr = image.element->xAttributeSet();
    image.children = image.element->childIds();
    image.owner = image.element->ownerId();
    if (const OdDgModel* m = dynamic_cast<const OdDgModel*>(image.element.get()))
    {
      image.model = true;
      image.graphic = m->graphicElementIds();
      image.control = m->controlElementIds();
    }
  }
  return image;
}

void OdDgDatabase::recordChange(const OdDgElementId& id)
{
  OdDgElementStub* stub = id.stub();
  if (!stub || stub->database != this || m_transactions.empty() || m_undoDisabled > 0 || m_undoSuspended)
    return;
  OdDgUndoStep& top = m_transactions.back();
  if (top.has(stub))
    return;
  // An element still behind its resolver is restored first: its image must
  // be the element itself.
  if (stub->hasFlag(OdDgStubFlags::kRestorePending))
    id.openObject();
  top.add(stub, imageOf(stub));
}

void OdDgDatabase::recordAdded(OdDgElementStub* stub)
{
  if (m_transactions.empty() || m_undoDisabled > 0 || m_undoSuspended)
    return;
  OdDgUndoStep& top = m_transactions.back();
  if (top.has(stub))
    return;
  // Before the add the element did not exist: its image is an erased one.
  OdDgElementImage image = imageOf(stub);
  image.erased = true;
  image.added = true;
  top.add(stub, image);
}

OdDgElementPtr OdDgDatabase::openForWrite(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return OdDgElementPtr();
  recordChange(id);
  return id.openObject();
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

OdDgUndoStep OdDgDatabase::restore(const OdDgUndoStep& step)
{
  OdDgUndoStep inverse;
  for (auto it = step.images.rbegin(); it != step.images.rend(); ++it)
  {
    OdDgElementStub* stub = it->first;
    const OdDgElementImage& image = it->second;
    OdDgElementImage back = imageOf(stub);
    back.added = image.added;
    const bool wasErased = back.erased;
    inverse.add(stub, std::move(back));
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
        key.read(image.record.data(), image.record.size(), e->getElementSubType());
        scratch->readRecord(key, image.record.data(), static_cast<OdUInt32>(image.record.size()));
      }
      if (scratch.get())
      {
        scratch->setXAttributeSet(image.xattr);
        for (const OdDgElementId& c : image.children)
          scratch->appendChildId(c);
        scratch->setOwnerId(image.owner);
        if (image.record.size() >= OdDgRecord::kHeaderSize)
          e->copyRecordFrom(*scratch);
        else
        {
          // No record (models, collections): only what they hold.
          e->setXAttributeSet(image.xattr);
          e->setOwnerId(image.owner);
        }
      }
      if (image.model)
        if (OdDgModel* m = dynamic_cast<OdDgModel*>(e))
        {
          m->graphicElementIds() = image.graphic;
          m->controlElementIds() = image.control;
        }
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
  // Followers hear what undo or redo put back once the whole step is
  // back, so that what they look at is consistent.
  for (const auto& entry : step.images)
    if (!entry.first->hasFlag(OdDgStubFlags::kRestorePending))
      if (OdDgElement* element = dynamic_cast<OdDgElement*>(entry.first->object.get()))
        element->notifyUndoReplay();
  // Undone in reverse: the inverse replays forward.
  std::reverse(inverse.images.begin(), inverse.images.end());
  return inverse;
}

// ---------------------------------------------------------------------------
// Top-level undo records, groups and marks.

void OdDgDatabase::startUndoRecord(OdDgUndoRecordPtr record)
{
  if (m_undoRecord.get())
  {
    if (m_undoController.isNull() && m_services)
      m_undoController = m_services->newUndoController();
    if (m_undoController.get())
      m_undoController->storePage(m_undoRecord.get(), (m_markType & 0xFFFFu) | (m_markCount << 16));
    m_markType = m_markCount = 0;
  }
  // Without a controller the record before is gone. What redo puts back
  // keeps the rest of the redo data.
  m_undoRecord = record;
  if (!(m_undoFlags & kUndoReplaying))
    m_redo.clear();
}

OdUInt32 OdDgDatabase::setMarkType(OdUInt32 kind)
{
  if (kind == OdDgUndoRecord::kGroupBegin)
    ++m_groupNesting;
  else if (kind == OdDgUndoRecord::kGroupEnd && m_groupNesting > 0)
    --m_groupNesting;
  else if (kind == OdDgUndoRecord::kMark && m_groupNesting == 0)
    ++m_markCount;
  m_markType = kind;
  return m_groupNesting;
}

bool OdDgDatabase::loadPreviousUndoRecord()
{
  if (m_undoController.isNull() || !m_undoController->hasPages())
    return false;
  OdUInt32 value = 0;
  // The record has no class of its own to query: a page the host hands
  // back must be one of ours.
  const OdRxObjectPtr page = m_undoController->takeNewestPage(value);
  OdDgUndoRecord* record = dynamic_cast<OdDgUndoRecord*>(page.get());
  if (!record)
    throw OdError(eNotThatKindOfClass);
  m_undoRecord = record;
  m_markType = value & 0xFFFFu;
  m_markCount = value >> 16;
  return true;
}

bool OdDgDatabase::hasUndoData() const
{
  return m_undoRecord.get() || (m_undoController.get() && m_undoController->hasPages());
}

bool OdDgDatabase::hasUndoStep() const
{
  if (m_markType == OdDgUndoRecord::kGroupBegin || m_markType == OdDgUndoRecord::kMark)
    return true;
  if (m_undoController.isNull())
    return false;
  // A page's kind is the low half of its value; the high half counts marks.
  bool found = false, afterGroupEnd = false;
  m_undoController->visitPages([&](OdUInt32 value) {
    if (found)
      return;
    switch (value & 0xFFFFu)
    {
    case OdDgUndoRecord::kGroupEnd:
      afterGroupEnd = true;
      break;
    case OdDgUndoRecord::kGroupBegin:
      // The begin of a group that ended later is no step of its own.
      if (afterGroupEnd)
        afterGroupEnd = false;
      else
        found = true;
      break;
    case OdDgUndoRecord::kMark:
      found = true;
      break;
    }
  });
  return found;
}

OdUInt32 OdDgDatabase::undoMarkCount() const
{
  OdUInt32 count = m_markCount;
  if (m_undoController.get())
    m_undoController->visitPages([&](OdUInt32 value) { count += value >> 16; });
  return count;
}

void OdDgDatabase::undoRecord(OdDgUndoRecord& record, std::vector<OdDgUndoRecordPtr>& redo)
{
  OdDgUndoRecordPtr inverse(new OdRxObjectImpl<OdDgUndoRecord>(), kOdRxAttach);
  inverse->kind = record.kind;
  inverse->nesting = record.nesting;
  switch (record.kind)
  {
  case OdDgUndoRecord::kStep:
    inverse->step = restore(record.step);
    break;
  case OdDgUndoRecord::kGroupEnd:
    // Going back into a group: the records before belong to this undo.
    m_undoFlags |= kUndoGroupMarks | kUndoToMark | kUndoGroupOpen;
    ++m_groupNesting;
    break;
  case OdDgUndoRecord::kGroupBegin:
    m_undoFlags &= ~OdUInt32(kUndoToMark | kUndoGroupOpen);
    if (record.nesting < 2)
      m_undoFlags &= ~OdUInt32(kUndoGroupMarks);
    if (m_groupNesting > 0)
      --m_groupNesting;
    if (m_groupNesting > 0)
      m_undoFlags |= kUndoGroupOpen;
    break;
  case OdDgUndoRecord::kMark:
    m_undoFlags &= ~OdUInt32(kUndoToMark);
    if (m_markCount > 0)
      --m_markCount;
    break;
  }
  redo.push_back(inverse);
}

void OdDgDatabase::undo()
{
  if (!m_transactions.empty())
    return;
  if (!hasUndoData())
    throw OdError(eUndoOperationNotAvailable);
  std::vector<OdDgUndoRecordPtr> redo;
  m_undoFlags |= kUndoReplaying;
  try
  {
    do
    {
      if (m_undoRecord.isNull() && !loadPreviousUndoRecord())
      {
        // Undone past the oldest record kept: no group is left open.
        m_undoFlags &= ~OdUInt32(kUndoGroupOpen | kUndoToMark);
        m_groupNesting = 0;
        break;
      }
      OdDgUndoRecordPtr record = m_undoRecord;
      m_undoRecord = nullptr;
      undoRecord(*record, redo);
      m_markType = 0;
    } while (m_undoFlags & kUndoGroupMarks);
  }
  catch (...)
  {
    m_undoFlags &= ~OdUInt32(kUndoReplaying);
    if (!redo.empty())
      m_redo.push_back(std::move(redo));
    throw;
  }
  m_undoFlags &= ~OdUInt32(kUndoReplaying | kUndoGroupMarks);
  if (!redo.empty())
    m_redo.push_back(std::move(redo));
}

void OdDgDatabase::redo()
{
  if (!m_transactions.empty() || m_redo.empty())
    return;
  // Replayed backwards: the last record taken back comes first, and each
  // becomes a record of its own again.
  const std::vector<OdDgUndoRecordPtr> redo = std::move(m_redo.back());
  m_redo.pop_back();
  m_undoFlags |= kUndoReplaying;
  try
  {
    for (auto it = redo.rbegin(); it != redo.rend(); ++it)
    {
      OdDgUndoRecord& r = **it;
      if (r.kind == OdDgUndoRecord::kStep)
      {
        OdDgUndoRecordPtr again(new OdRxObjectImpl<OdDgUndoRecord>(), kOdRxAttach);
        again->step = restore(r.step);
        startUndoRecord(again);
      }
      else if (r.kind == OdDgUndoRecord::kMark)
        setUndoMark();
      else
        markUndoGroup(r.kind == OdDgUndoRecord::kGroupBegin);
    }
  }
  catch (...)
  {
    m_undoFlags &= ~OdUInt32(kUndoReplaying);
    throw;
  }
  m_undoFlags &= ~OdUInt32(kUndoReplaying);
}

void OdDgDatabase::clearUndoHistory()
{
  if (m_undoController.get())
    m_undoController->clearPages();
  m_undoRecord = nullptr;
  m_redo.clear();
  // Marks with nothing left to undo to are gone too.
  m_markType = m_markCount = 0;
}

void OdDgDatabase::markUndoGroup(bool begin)
{
  if (!m_transactions.empty() && !(m_undoFlags & kUndoReplaying))
    throw OdError(eTransactionIsActive);
  if (!begin && !(m_undoFlags & kUndoGroupOpen))
    return;  // no open group to close
  if (begin && (m_undoFlags & kUndoGroupOpen))
    markUndoGroup(false);
  OdDgUndoRecordPtr record(new OdRxObjectImpl<OdDgUndoRecord>(), kOdRxAttach);
  record->kind = begin ? OdDgUndoRecord::kGroupBegin : OdDgUndoRecord::kGroupEnd;
  startUndoRecord(record);
  record->nesting = setMarkType(record->kind);
  if (begin || record->nesting > 0)
    m_undoFlags |= kUndoGroupOpen;
  else
    m_undoFlags &= ~OdUInt32(kUndoGroupOpen);
}

OdDgUndoRecord* OdDgDatabase::writeMarkRecord(bool topLevel)
{
  OdDgUndoRecord* started = nullptr;
  if (topLevel)
  {
    OdDgUndoRecordPtr record(new OdRxObjectImpl<OdDgUndoRecord>(), kOdRxAttach);
    record->kind = OdDgUndoRecord::kMark;
    record->nesting = m_groupNesting;
    startUndoRecord(record);
    started = record.get();
  }
  if (OdDgUndoFiler* u = undoFiler(false))
    writeDatabaseOpcode(u, -3);
  return started;
}

void OdDgDatabase::writeUndoMark()
{
  // Inside a transaction no top-level record starts: the mark goes only
  // into the byte record of the transaction.
  writeMarkRecord(m_transactions.empty());
}

void OdDgDatabase::countUndoMark()
{
  OdDgUndoRecord* record = writeMarkRecord(true);
  const OdUInt32 nesting = setMarkType(OdDgUndoRecord::kMark);
  if (record)
    record->nesting = nesting;
  if (OdDgUndoFiler* u = undoFiler(false))
  {
    u->setMarkType(OdDgUndoFiler::kMark);
    if (u->groupNesting() == 0)
      u->setMarkCount(u->markCount() + 1);
  }
}

void OdDgDatabase::setUndoMark()
{
  if (!m_transactions.empty())
    return;
  countUndoMark();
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

void OdDgDatabase::disableUndoRecording(bool disable)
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
  }
  return m_undoFiler.get();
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
    filer->readInt32();
    if (OdDgUndoFiler* redo = partialUndoFiler())
      writeDatabaseOpcode(redo, -6);
    m_undoFlags |= kUndoGroupMarks | kUndoToMark | kUndoGroupOpen;
    filer->setMarkType(OdDgUndoFiler::kGroupBegin);
    break;
  }
  case -2: // begin of a group
  {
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
    if (OdDgUndoFiler* redo = partialUndoFiler())
      writeDatabaseOpcode(redo, -4);
    m_undoFlags &= ~OdUInt32(kUndoToMark);
    if (filer->markCount() > 0)
      filer->setMarkCount(filer->markCount() - 1);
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
    if (OdDgUndoFiler* u = undoFiler(false))
    {
      const bool begin = opcode == -5;
      const OdUInt32 nesting = u->groupNesting();
      if (!begin && nesting == 0)
        break; // no open group to close
      u->setGroupNesting(begin ? nesting + 1 : nesting - 1);
      u->setMarkType(begin ? OdDgUndoFiler::kGroupBegin : OdDgUndoFiler::kGroupEnd);
      writeDatabaseOpcode(u, begin ? -2 : -1);
      u->writeInt32(static_cast<OdInt32>(u->groupNesting()));
      if (begin)
        m_undoFlags |= kUndoGroupOpen;
      else if (u->groupNesting() == 0)
        m_undoFlags &= ~OdUInt32(kUndoGroupOpen);
    }
    break;
  default:
    throw OdError(eInvalidInput);
  }
}
