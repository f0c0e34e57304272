#include "elements/DgElementUndo.h"
#include "elements/DgComplexTree.h"
#include "database/DgDatabase.h"
#include "database/DgDatabaseReactor.h"
#include "elements/DgElementHooks.h"
#include "elements/DgElementReactor.h"
#include "OdGsDevice.h"
#include "record/DgRecordView.h"
#include "storage/DgUndoFiler.h"

#include "OdError.h"

#include <algorithm>
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"

namespace
{
void setOwnerOf(const std::vector<OdDgElementId>& ids, const OdDgElementId& owner)
{
  for (const OdDgElementId& id : ids)
  {
    OdDgElementStub* stub = id.stub();
    if (!stub)
      continue;
    stub->owner = owner.stub();
    // A component still behind its resolver takes the owner when it loads.
    if (!stub->hasFlag(OdDgStubFlags::kRestorePending))
      if (OdDgElement* e = dynamic_cast<OdDgElement*>(stub->object.get()))
        e->storeOwnerId(owner);
  }
}

OdDgByteArray readSized(OdDgFiler* filer)
{
  const OdUInt64 size = static_cast<OdUInt64>(filer->readInt64());
  const OdUInt64 left = filer->length() - filer->tell();
  if (size > left || size > 0xFFFFFFFFu)
    throw OdError(eEndOfFile);
  OdDgByteArray bytes(static_cast<std::size_t>(size));
  if (size)
    filer->readBytes(bytes.data(), static_cast<OdUInt32>(size));
  return bytes;
}

void writeSized(OdDgFiler* filer, const OdDgByteArray& bytes)
{
  filer->writeInt64(static_cast<OdInt64>(bytes.size()));
  if (!bytes.empty())
    filer->writeBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
}

// The record an element writes into a filer. A record being written but
// not readable is in the middle of a change: eNotOpenForRead.
OdDgByteArray recordForFiler(const OdDgElement& element, const OdDgFiler* filer)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  element.assertReadEnabled();
  OdDgByteArray record;
  element.writeRecord(record);
  return record;
}
} // namespace

void OdDgElement::writeAllFields(OdDgFiler* filer) const
{
  const OdDgByteArray record = recordForFiler(*this, filer);
  writeSized(filer, record);
  preWriteFields(filer);
  writeSized(filer, xAttributeSet());
}

namespace
{
// Reading an element's state from a filer is a change like any other: a
// database-resident element records undo and is marked modified; one
// without an id must be open for write, unless it was never opened.
void assertStateReadable(OdDgElement& element)
{
  const OdDgElementId id = element.elementId();
  if (!id.isNull())
  {
    OdDgElementPtr self = id.openObject();
    if (self.get() == &element)
      element.assertWriteEnabled(true, true);
  }
  else if (!element.isWriteEnabled() && element.openMode() != kDgNotOpen)
    throw OdError(eNotOpenForWrite);
}
} // namespace

namespace
{
// Whether a head as written to a filer is followed by the descendant count
// (the head of an element that keeps components): the writer and the
// reader both ask the head itself, so that whatever was written is read
// back, whatever element reads it.
bool headCarriesDescendantCount(const OdDgByteArray& head)
{
  const OdDgRecordView view(head);
  return view.holdsHeader() && odDgRecordKeepsComponents(view.type(), view.isComplex());
}
} // namespace

void OdDgElement::writeHeaderFields(OdDgFiler* filer, OdUInt32 linkagesAt, OdUInt32 endAt, const OdDgByteArray& head) const
{
  if (filer->filerType() == OdDgFiler::kDeepCloneFiler)
    filer->writeIdC(storedOwnerId());
  filer->writeInt32(static_cast<OdInt32>(linkagesAt));
  filer->writeInt32(static_cast<OdInt32>(endAt));
  writeSized(filer, head);
  if (headCarriesDescendantCount(head))
    filer->writeInt32(static_cast<OdInt32>(countDescendants(true)));
}

void OdDgElement::readHeaderFields(OdDgFiler* filer, OdUInt32& linkagesAt, OdUInt32& endAt, OdDgByteArray& head)
{
  if (filer->filerType() == OdDgFiler::kDeepCloneFiler)
  {
    const OdDgElementId owner = filer->readIdD();
    // A free copy has no stub to keep an owner in: it takes one when it
    // is added.
    if (!m_id.isNull())
      storeOwnerId(owner);
  }
  linkagesAt = static_cast<OdUInt32>(filer->readInt32());
  endAt = static_cast<OdUInt32>(filer->readInt32());
  head = readSized(filer);
  // The count is for readers of the stream; the children come with their
  // own records.
  if (headCarriesDescendantCount(head))
    filer->readInt32();
}

void OdDgElement::writeElement(OdDgFiler* filer) const
{
  const OdDgByteArray record = recordForFiler(*this, filer);
  // Head, own fields and linkages as the record lays them out; put back
  // together they are the record again, byte for byte.
  const std::size_t headEnd = std::min(record.size(), OdDgRecord::kHeaderSize);
  std::size_t fieldsEnd = headEnd;
  if (record.size() > headEnd)
    fieldsEnd = std::min(std::max(OdDgRecordView(record.data(), record.size()).fieldsEnd(), headEnd), record.size());
  const auto part = [&record](std::size_t from, std::size_t to) {
    return OdDgByteArray(record.begin() + static_cast<std::ptrdiff_t>(from), record.begin() + static_cast<std::ptrdiff_t>(to));
  };
  const OdDgByteArray head = part(0, headEnd);
  const bool wblock = filer->filerType() == OdDgFiler::kWblockCloneFiler;
  const OdUInt64 start = filer->tell();
  writeHeaderFields(filer, 0, 0, head);
  writeSized(filer, part(headEnd, fieldsEnd));
  if (wblock)
    collectReferences(filer);
  // Linkages start on an even position.
  if ((filer->tell() & 1u) != 0)
    filer->writeBool(false);
  const OdUInt64 linkagesAt = filer->tell() - start;
  writeSized(filer, part(fieldsEnd, record.size()));
  if (wblock)
    collectDependencyReferences(filer);
  const OdUInt64 endAt = filer->tell() - start;
  if (endAt > 0xFFFFFFFFu)
    throw OdError(eOutOfMemory);
  filer->seek(static_cast<OdInt64>(start), 0);
  writeHeaderFields(filer, static_cast<OdUInt32>(linkagesAt), static_cast<OdUInt32>(endAt), head);
  filer->seek(static_cast<OdInt64>(start + endAt), 0);
}

OdResult OdDgElement::readElement(OdDgFiler* filer)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  assertStateReadable(*this);
  OdDgByteArray record;
  // A read that fails leaves the element as it was, its owner included.
  const OdDgElementId ownerBefore = storedOwnerId();
  const auto failed = [&](OdResult code) {
    if (!m_id.isNull() && storedOwnerId() != ownerBefore)
      storeOwnerId(ownerBefore);
    return code;
  };
  try
  {
    const OdUInt64 start = filer->tell();
    OdUInt32 linkagesAt = 0, endAt = 0;
    readHeaderFields(filer, linkagesAt, endAt, record);
    if (record.size() > OdDgRecord::kHeaderSize || linkagesAt > endAt || start + endAt > filer->length())
      return failed(eInvalidInput);
    // Through a wblock clone the copy's head names the copy.
    const OdUInt64 own = elementId().getHandle();
    if (filer->filerType() == OdDgFiler::kWblockCloneFiler && own != 0 &&
        record.size() >= OdDgRecord::kElementIdAt + sizeof(OdUInt64))
      for (std::size_t i = 0; i < sizeof(OdUInt64); ++i)
        record[OdDgRecord::kElementIdAt + i] = static_cast<OdUInt8>(own >> (8 * i));
    const OdDgByteArray fields = readSized(filer);
    if ((filer->tell() & 1u) != 0)
      filer->readBool();
    if (filer->tell() > start + linkagesAt)
      return failed(eInvalidInput);
    filer->seek(static_cast<OdInt64>(start + linkagesAt), 0);
    const OdDgByteArray linkages = readSized(filer);
    if (filer->tell() > start + endAt)
      return failed(eInvalidInput);
    filer->seek(static_cast<OdInt64>(start + endAt), 0);
    record.insert(record.end(), fields.begin(), fields.end());
    record.insert(record.end(), linkages.begin(), linkages.end());
  }
  catch (const OdError& e)
  {
    return failed(e.code());
  }
  if (record.size() < OdDgRecord::kHeaderSize)
    return failed(eInvalidInput);
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  // An element made here and read back (an undo, a clone into a new
  // element) keeps what it knew of a range the bytes bring back unchanged.
  const CDGDispHeader before = m_disp;
  const bool made = !m_fromFile;
  readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  if (made)
    m_disp.keepRangeStateOf(before);
  return eOk;
}

namespace
{
void queueForWblock(const OdDgElement& element, OdDgFiler* filer, bool dependencies)
{
  if (filer && filer->filerType() == OdDgFiler::kWblockCloneFiler && odDgElementHooks().queueCloneReferences)
    odDgElementHooks().queueCloneReferences(element, *filer, dependencies);
}
} // namespace

void OdDgElement::collectReferences(OdDgFiler* filer) const
{
  queueForWblock(*this, filer, false);
}

void OdDgElement::collectDependencyReferences(OdDgFiler* filer) const
{
  queueForWblock(*this, filer, true);
}

OdResult OdDgElement::readAllFields(OdDgFiler* filer)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  assertStateReadable(*this);
  const OdDgByteArray record = readSized(filer);
  if (record.size() < OdDgRecord::kHeaderSize)
    throw OdError(eInvalidInput);
  // A block cut short after the element bytes leaves the element as it
  // was: the bytes before are put back.
  const OdDgByteArray before = recordBytes();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), recordSubType());
  const CDGDispHeader headBefore = m_disp;
  const bool made = !m_fromFile;
  readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  if (made)
    m_disp.keepRangeStateOf(headBefore);
  OdDgByteArray xattr;
  try
  {
    postReadFields(filer);
    xattr = readSized(filer);
  }
  catch (...)
  {
    if (before.size() >= OdDgRecord::kHeaderSize)
    {
      OdDgRecordKey old;
      old.read(before.data(), before.size(), recordSubType());
      readRecord(old, before.data(), static_cast<OdUInt32>(before.size()));
    }
    throw;
  }
  if (!xattr.empty())
    setXAttributeSet(xattr);
  return eOk;
}

void OdDgElement::preWriteFields(OdDgFiler*) const {}

void OdDgElement::postReadFields(OdDgFiler*) {}

void odDgWriteAllFields(const OdDgElement& element, OdDgFiler* filer)
{
  element.writeAllFields(filer);
}

void odDgReadAllFields(OdDgElement& element, OdDgFiler* filer)
{
  const OdResult r = element.readAllFields(filer);
  if (r != eOk)
    throw OdError(r);
}

void OdDgUndoRecorder::suspend()
{
  m_suspended.push_back(true);
}

void OdDgUndoRecorder::restore()
{
  if (m_suspended.empty())
    throw OdError(eInvalidIndex);
  m_suspended.pop_back();
}

void OdDgUndoRecorder::recordErase(const OdDgElementId& id, bool erasing)
{
  if (!isRecording() || !id.stub())
    return;
  m_records.push_back(Record{id.stub(), erasing ? kErased : kUnerased, OdDgByteArray(), nullptr, {}});
}

namespace
{
OdDgByteArray stateBlockOf(const OdDgElement& element)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), element.database());
  odDgWriteAllFields(element, filer.get());
  filer->rewind();
  OdDgByteArray state(static_cast<std::size_t>(filer->length()));
  filer->readBytes(state.data(), static_cast<OdUInt32>(state.size()));
  return state;
}

// A fresh element of `cls` holding the state block.
OdDgElementPtr elementFromState(OdRxClass* cls, const OdDgByteArray& state, OdDgDatabase* db)
{
  OdDgElementPtr back = cls ? OdDgElement::cast(cls->create().get()) : OdDgElementPtr();
  if (back.isNull())
    throw OdError(eNotInitializedYet);
  OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
  stream->putBytes(state.data(), state.size());
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), db);
  filer->rewind();
  odDgReadAllFields(*back, filer.get());
  return back;
}

thread_local OdDgUndoRecorder* t_announcing = nullptr;
} // namespace

void OdDgUndoRecorder::recordHandOver(const OdDgElementId& id, const OdDgElement& old)
{
  if (!isRecording() || !id.stub())
    return;
  m_records.push_back(Record{id.stub(), kHandedOver, stateBlockOf(old), old.isA(), old.childIds()});
}

void OdDgUndoRecorder::recordChange(const OdDgElement& element)
{
  OdDgElementStub* stub = element.elementId().stub();
  if (!isRecording() || !stub)
    return;
  m_records.push_back(Record{stub, kChanged, stateBlockOf(element), element.isA(), {}});
}

OdDgUndoRecorder* OdDgUndoRecorder::announcing()
{
  return t_announcing;
}

void OdDgUndoRecorder::undoAll()
{
  // Undoing records nothing of its own.
  OdDgUndoSuspension quiet(*this);
  while (!m_records.empty())
  {
    Record r = std::move(m_records.back());
    m_records.pop_back();
    switch (r.opcode)
    {
    case kErased:
    case kUnerased:
      if (r.opcode == kErased)
        r.stub->clearFlag(OdDgStubFlags::kErased);
      else
        r.stub->setFlag(OdDgStubFlags::kErased);
      // The owner's cached extents counted the element, or did not; its
      // followers hear the state it is back in (else they keep the one
      // undone, and the element's next erasure goes untold).
      if (OdDgElement* e = dynamic_cast<OdDgElement*>(r.stub->object.get()))
      {
        odDgInvalidateOwnerExtents(e->storedOwnerId());
        e->notifyErasedState();
      }
      break;
    case kChanged:
    {
      // The element keeps its place, children, owner and reactors; only
      // its record goes back (an element that takes over a record follows
      // what the record names, a tag its host).
      OdDgElement* current = dynamic_cast<OdDgElement*>(r.stub->object.get());
      if (!current)
        break;
      OdDgElementPtr back = elementFromState(r.cls, r.state, r.stub->database);
      for (const OdDgElementId& child : current->childIds())
        back->appendChildId(child);
      back->storeOwnerId(current->storedOwnerId());
      // The record flags are the element's state in memory, not its
      // record's: they stay as they are.
      const OdUInt16 flags = current->recordFlags();
      current->copyRecordFrom(*back);
      current->setRecordFlags(0xFFFF, false);
      current->setRecordFlags(flags, true);
      break;
    }
    case kHandedOver:
    {
      OdDgElementPtr back = elementFromState(r.cls, r.state, r.stub->database);
      if (OdDgElement* current = dynamic_cast<OdDgElement*>(r.stub->object.get()))
      {
        for (const OdDgElementId& child : current->childIds())
          back->appendChildId(child);
        back->storeOwnerId(current->storedOwnerId());
      }
      // The children the hand-over left behind come back with their owner.
      for (const OdDgElementId& child : r.children)
        if (!back->hasChild(child))
          back->appendChildId(child);
      setOwnerOf(r.children, OdDgElementId(r.stub));
      if (OdDgElement* current = dynamic_cast<OdDgElement*>(r.stub->object.get()))
      {
        current->moveReactorsTo(*back);
        current->setElementId(OdDgElementId());
      }
      r.stub->setObject(back.get());
      break;
    }
    }
  }
}

OdResult odDgEraseElement(OdDgElement& element, bool erasing, OdDgUndoRecorder* undo)
{
  OdDgElementStub* stub = element.elementId().stub();
  if (!stub)
    return eNoDatabase;
  if (stub->hasFlag(OdDgStubFlags::kErased) == erasing)
    return eOk;
  element.setErasedFlag(erasing);
  element.setModified(true);
  if (undo)
    undo->recordErase(element.elementId(), erasing);
  // Followers (graphics models, caches) must drop or bring back what they
  // keep of the element now, not at some later close; what they change
  // in answer goes into the same recorder.
  struct Announce
  {
    OdDgUndoRecorder* old;
    ~Announce() { t_announcing = old; }
  } announce{t_announcing};
  t_announcing = undo;
  element.notifyErasedState();
  return eOk;
}

void odDgHandOver(OdDgElement& element, OdDgElement& replacement, OdDgUndoRecorder* undo)
{
  if (&element == &replacement)
    return;
  if (!replacement.elementId().isNull())
    throw OdError(eWrongObjectType);
  const OdDgElementId id = element.elementId();
  if (id.isNull())
    throw OdError(eNoDatabase);
  // Recorded before anything moves: an error here leaves both as they were.
  if (undo)
    undo->recordHandOver(id, element);
  OdDgElementPtr keep(&element);
  replacement.storeOwnerId(element.storedOwnerId());
  element.moveReactorsTo(replacement);
  id.stub()->setObject(&replacement);
  element.setElementId(OdDgElementId());
  replacement.setModified(true);
  // The children belong to the element they were made for, not to the
  // identity: they stay behind with it.
  element.demoteResidentChildren();
}

void odDgMoveChildrenTo(OdDgElement& from, OdDgElement& to)
{
  std::vector<OdDgElementId> members;
  members.swap(from.m_pendingChildren);
  // Free elements held over stubs of `from` stay with it: the stubs are
  // its own and go when it does.
  const auto held = std::stable_partition(members.begin(), members.end(), [&from](const OdDgElementId& member) {
    return from.heldPendingChild(member) == nullptr;
  });
  from.m_pendingChildren.assign(held, members.end());
  members.erase(held, members.end());
  for (const OdDgElementId& member : members)
    if (!to.hasChild(member))
      to.appendChildId(member);
  setOwnerOf(members, to.elementId());
}

void OdDgElement::adoptPendingChildren() const
{
  if (m_pendingChildren.empty() || !m_id.database())
    return;
  // The held members' erased state as it is now.
  refreshHeldErasedState();
  // Taken first: a member's owner change may reach this element again.
  std::vector<OdDgElementId> members;
  members.swap(m_pendingChildren);
  OdDgElement& self = const_cast<OdDgElement&>(*this);
  std::vector<OdDgElementId> joined;
  for (OdDgElementId member : members)
  {
    // A free element held over a stub of ours joins the database under
    // this element; its resident id takes the stub's place.
    OdDgElement* held = heldPendingChild(member);
    // An erased member is gone from the element: it does not come along.
    if (member.isErased() || (held && (held->isErased() || (held->recordFlags() & OdDgRecordFlags::kErased))))
    {
      if (held)
      {
        OdDgElementPtr keep(held);
        self.freeOwnedStub(member);
      }
      continue;
    }
    if (held)
    {
      OdDgElementPtr keep(held);
      self.freeOwnedStub(member);
      member = held->elementId().isNull() ? m_id.database()->addElement(held, 0, m_id) : held->elementId();
      if (member.isNull())
        continue;
    }
    // A resident element listed by its id joins only when it stands in the
    // database this element joined: one of another database stays there,
    // unowned by us.
    else if (member.database() != m_id.database())
      continue;
    joined.push_back(member);
    if (!self.hasChild(member))
      self.appendChildId(member);
  }
  setOwnerOf(joined, m_id);
}

void OdDgElement::demoteResidentChildren()
{
  for (const OdDgElementId& child : m_children)
    if (std::find(m_pendingChildren.begin(), m_pendingChildren.end(), child) == m_pendingChildren.end())
      m_pendingChildren.push_back(child);
  m_children.clear();
  ++m_childGeneration;
  // Members already waiting take this element as their owner too. A
  // member still waiting to be restored is not loaded for it.
  setOwnerOf(m_pendingChildren, m_id);
}

void OdDgElement::notifyAppended()
{
  using namespace OdDgRecordFlags;
  OdDgDatabase* db = m_id.database();
  if (!db || !(m_recordFlags & kNew) || m_id.isErased())
    return;
  // Cleared first: a reactor that closes the element must not announce it
  // a second time.
  m_recordFlags = static_cast<OdUInt16>(m_recordFlags & ~kNew);
  OdDgElementEventBroadcast(*this, kDgEventOpenedForModify);
  db->notifyElementReactors([&](OdDgDatabaseReactor* r) { r->elementOpenedForModify(db, this); });
  db->notifyElementReactors([&](OdDgDatabaseReactor* r) { r->elementAppended(db, this); });
}

void OdDgElement::notifyErasedState()
{
  using namespace OdDgRecordFlags;
  OdDgDatabase* db = m_id.database();
  if (!db)
    return;
  const bool erased = m_id.isErased();
  if (erased == ((m_recordFlags & kErased) != 0))
    return;
  setRecordFlags(kErased, erased);
  OdDgElementEventBroadcast(*this, kDgEventErased, erased);
  db->notifyElementReactors([&](OdDgDatabaseReactor* r) { r->elementErased(db, this, erased); });
}

void OdDgElement::notifyOnClose()
{
  using namespace OdDgRecordFlags;
  // What was drawn of a graphic element may differ after any close: the
  // next modified close says so.
  struct MarkGraphicsChanged
  {
    OdDgElement& element;
    ~MarkGraphicsChanged()
    {
      if (element.isKindOf(OdDgGraphicsElement::desc()))
        element.setGraphicsChangedFlag(true);
    }
  } markAfter{*this};
  OdDgDatabase* db = m_id.database();
  if (!db || !(m_recordFlags & (kModified | kGraphicsChanged)))
    return;
  const bool erased = m_id.isErased();
  if (!((m_recordFlags & kNew) && erased))
  {
    // Reactors may read the element but not change it; its open mode comes
    // back on every way out.
    constexpr OdUInt16 kOpenBits = kOpenForRead | kOpenForWrite | kOpenForNotify;
    struct KeepOpenMode
    {
      OdUInt16& flags;
      OdUInt16 bits;
      ~KeepOpenMode() { flags = static_cast<OdUInt16>((flags & ~kOpenBits) | bits); }
    } keep{m_recordFlags, static_cast<OdUInt16>(m_recordFlags & kOpenBits)};
    m_recordFlags |= kOpenForRead;
    notifyAppended();
    if (m_recordFlags & kGraphicsChanged)
      OdDgElementEventBroadcast(*this, kDgEventModifiedGraphics);
    if (m_recordFlags & kLinkagesAdded)
      OdDgElementEventBroadcast(*this, kDgEventModifiedLinkages);
    if (getRecordFlag80())
      notifyUndoReplay();
    notifyErasedState();
    if (m_recordFlags & kModified)
    {
      OdDgElementEventBroadcast(*this, kDgEventModified);
      db->notifyElementReactors([&](OdDgDatabaseReactor* r) { r->elementModified(db, this); });
      // A graphic element's earlier close left its graphics changed.
      if (m_graphicsChangedFlag && isKindOf(OdDgGraphicsElement::desc()))
      {
        OdDgElementEventBroadcast(*this, kDgEventGraphicsChanged);
        setGraphicsChangedFlag(false);
      }
    }
    tellOwner(*db);
    OdDgElementEventBroadcast(*this, kDgEventClosed);
  }
  m_recordFlags = static_cast<OdUInt16>(m_recordFlags & ~(kNew | kUndoReplay | kLinkagesAdded | kAppendUndone));
  setModified(false);
  if (OdDgElementStub* stub = m_id.stub())
    stub->clearFlag(OdDgStubFlags::kLoaded);
}

void OdDgElement::notifyUndoReplay()
{
  using namespace OdDgRecordFlags;
  OdDgDatabase* db = m_id.database();
  if (!db || !getRecordFlag80())
    return;
  // Cleared first: a reactor that closes the element must not hear the
  // same replay twice.
  const bool appendUndone = (m_recordFlags & kAppendUndone) != 0;
  m_recordFlags = static_cast<OdUInt16>(m_recordFlags & ~(kUndoReplay | kAppendUndone));
  OdDgElementEventBroadcast(*this, kDgEventModifyUndone);
  if (appendUndone)
  {
    if (m_id.isErased())
    {
      OdDgElementEventBroadcast(*this, kDgEventUnappended);
      db->fireElementEvent(OdDgDatabase::kElementUnappended, this);
    }
    else
    {
      OdDgElementEventBroadcast(*this, kDgEventReappended);
      db->fireElementEvent(OdDgDatabase::kElementReappended, this);
    }
  }
  notifyErasedState();
}

void OdDgElement::childModified(const OdDgElement*) {}

void OdDgElement::tellOwner(OdDgDatabase& db)
{
  OdDgElementStub* owner = m_ownerId.stub();
  if (!owner || m_ownerId.isErased())
    return;
  // An owner still waiting for its record is not loaded from a worker of a
  // threaded read; it is told nothing then.
  if (owner->hasFlag(OdDgStubFlags::kRestorePending) && db.isLoading() && db.multiThreadedLoad())
    return;
  if (OdDgElementPtr e = m_ownerId.openObject())
    if (e.get() != this)
      e->childModified(this);
}

// ---------------------------------------------------------------------------
// Undo records of the element base in the database's undo filer.

namespace
{
bool isResident(const OdDgElementId& id)
{
  return !id.isNull() && id.database() && id.getHandle() != 0;
}

// The filer a record the write check left open may be finished in: the
// check wrote the element's head and allowed partial data.
OdDgUndoFiler* openRecordFiler(OdDgElement& element)
{
  OdDgDatabase* db = element.elementId().database();
  OdDgUndoFiler* own = element.undoFiler();
  return own && db && db->partialUndoFiler() == own ? own : nullptr;
}

void writeElementOpcode(OdDgUndoFiler* filer, OdInt16 opcode)
{
  filer->writeClass(OdDgElement::desc());
  filer->writeInt16(opcode);
}

// Replaying (or redoing) writes the inverse record whatever the element
// recorded at this depth before.
void forceRecording(OdDgDatabase* db)
{
  if (db)
    db->setUndoFlags(db->undoFlags() | OdDgDatabase::kUndoForce);
}

OdDgModel* asModel(OdDgElement* e)
{
  return dynamic_cast<OdDgModel*>(e);
}

void writeIds(OdDgFiler* filer, const std::vector<OdDgElementId>& ids)
{
  filer->writeInt32(static_cast<OdInt32>(ids.size()));
  for (const OdDgElementId& id : ids)
    filer->writeId(id);
}

std::vector<OdDgElementId> readIds(OdDgFiler* filer)
{
  const OdInt32 count = filer->readInt32();
  // Every id takes eight bytes: a count the rest cannot hold is damage.
  const OdUInt64 left = filer->length() - filer->tell();
  if (count < 0 || static_cast<OdUInt64>(count) * 8u > left)
    throw OdError(eInvalidInput);
  std::vector<OdDgElementId> ids;
  ids.reserve(static_cast<std::size_t>(count));
  for (OdInt32 i = 0; i < count; ++i)
    ids.push_back(filer->readId());
  return ids;
}

// The ids an element keeps besides its components: a model's two lists.
void writeIdContainer(OdDgElement& element, OdDgFiler* filer)
{
  if (OdDgModel* m = asModel(&element))
  {
    writeIds(filer, m->graphicElementIds());
    writeIds(filer, m->controlElementIds());
  }
}
} // namespace

void OdDgElement::writeChildHandles(OdDgFiler* filer) const
{
  // Other filers carry the components as records of their own.
  if (!dynamic_cast<OdDgUndoFiler*>(filer) || !isResident(m_id))
    return;
  writeIds(filer, m_children);
}

void OdDgElement::readChildHandles(OdDgFiler* filer)
{
  if (!dynamic_cast<OdDgUndoFiler*>(filer) || !isResident(m_id))
    return;
  m_children = readIds(filer);
  ++m_childGeneration;
}

void OdDgElement::suspendUndoRecording()
{
  if (!isResident(m_id))
    return;
  OdDgDatabase* db = m_id.database();
  rare().undoSuspendStack.push_back(db->isUndoRecordingSuspended() ? 1 : 0);
  db->setUndoRecordingSuspended(true);
}

void OdDgElement::restoreUndoRecording()
{
  if (!isResident(m_id))
    return;
  OdUInt8 previous = 0;
  if (m_rare && !m_rare->undoSuspendStack.empty())
  {
    previous = m_rare->undoSuspendStack.back();
    m_rare->undoSuspendStack.pop_back();
  }
  m_id.database()->setUndoRecordingSuspended(previous != 0);
}

OdDgUndoFiler* OdDgElement::undoFiler()
{
  using namespace OdDgRecordFlags;
  if ((m_recordFlags & kOpenForRead) && !(m_recordFlags & kOpenForWrite))
    throw OdError(eNotOpenForWrite);
  OdDgDatabase* db = m_id.database();
  if (!db || m_noUndo.load() != 0 || db->isUndoRecordingSuspended())
    return nullptr;
  return db->undoFiler(false);
}

void OdDgElement::writeUndoMarks()
{
  OdDgDatabase* db = m_id.database();
  OdDgUndoFiler* filer = db ? db->undoFiler(true) : nullptr;
  if (!filer)
    return;
  filer->writeObjectRecord(this, false);
  writeElementOpcode(filer, kUndoMarks);
  filer->writeInt32(m_transactionDepth);
  filer->writeInt32(m_undoDepth);
}

void OdDgElement::writeUndoOpcode10(OdDgUndoFiler* filer)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  writeElementOpcode(filer, kUndoTranslateIds);
}

void OdDgElement::handOverTo(OdDgElement* replacement)
{
  if (!replacement || m_id.isNull() || isResident(replacement->elementId()))
    throw OdError(eIllegalReplacement);
  if (replacement == this)
    return;
  OdDgDatabase* db = m_id.database();
  const bool resident = isResident(m_id);
  if (resident)
  {
    forceRecording(db);
    assertWriteEnabled(false, true);
    if (OdDgUndoFiler* undo = openRecordFiler(*this))
    {
      writeElementOpcode(undo, kUndoHandOver);
      undo->writeClass(isA());
      // A proxy comes back standing for the same class.
      OdRxClass* original = nullptr;
      if (const OdDgProxyElement* p = dynamic_cast<const OdDgProxyElement*>(this))
        original = p->getOriginalClass();
      else if (const OdDgProxyGraphicsElement* g = dynamic_cast<const OdDgProxyGraphicsElement*>(this))
        original = g->getOriginalClass();
      if (isA() == OdDgProxyElement::desc() || isA() == OdDgProxyGraphicsElement::desc())
        undo->writeClass(original);
      writeAllFields(undo);
      if (keepsComponents())
        writeChildHandles(undo);
      else
        writeIdContainer(*this, undo);
    }
  }
  subHandOverTo(replacement);
  const OdUInt16 carried = m_recordFlags & (OdDgRecordFlags::kNew | OdDgRecordFlags::kUndoReplay | OdDgRecordFlags::kErased);
  const OdInt32 undoDepth = m_undoDepth, listDepth = m_transactionDepth;
  odDgHandOver(*this, *replacement, nullptr);
  replacement->m_recordFlags = static_cast<OdUInt16>(
    (replacement->m_recordFlags & ~(OdDgRecordFlags::kNew | OdDgRecordFlags::kUndoReplay | OdDgRecordFlags::kErased)) |
    carried);
  if (resident)
    replacement->assertWriteEnabled(false, true);
  // The undo marks go with the identity.
  replacement->m_undoDepth = undoDepth;
  replacement->m_transactionDepth = listDepth;
  m_undoDepth = -1;
  m_transactionDepth = -1;
  // Members the replacement was given while it stood outside the database
  // join it now, under the identity it took.
  replacement->adoptPendingChildren();
  // A replacement built from another record still names that record's
  // handle in its header: stored so, the file read back would give the
  // identity another element's handle.
  if (db && replacement->elementId().getHandle() != 0)
    db->stampStoredHandle(*replacement);
  // The old object is a new, free element, moving nowhere.
  m_recordFlags = static_cast<OdUInt16>((m_recordFlags & ~OdDgRecordFlags::kMovingToModel) | OdDgRecordFlags::kNew);
  if (!db)
    return;
  if (OdGsCache* node = gsNode())
  {
    setGsNode(nullptr);
    replacement->setGsNode(node);
    // The node now draws another object: its model draws it afresh.
    if (OdGsModel* model = node->model())
    {
      const OdDgElementId parentId = OdDgGraphicsElement::getTopOwnerId(replacement);
      const OdDgElementPtr parent = parentId.isNull() ? OdDgElementPtr() : parentId.openObject();
      model->onModified(replacement, parent.get());
    }
  }
}

void OdDgElement::subHandOverTo(OdDgElement*) {}

void OdDgElement::subSwapIdWith(const OdDgElementId&) {}

namespace
{
OdGsModel* nodeModel(OdGsCache* node)
{
  return node ? node->model() : nullptr;
}

OdDgElementPtr ownerOf(const OdDgElement& element)
{
  const OdDgElementId owner = element.storedOwnerId();
  return owner.isNull() ? OdDgElementPtr() : owner.openObject(true);
}
} // namespace

void OdDgElement::swapIdWith(const OdDgElementId& otherId)
{
  OdDgElementPtr other = otherId.openObject(true);
  if (other.isNull() || !isResident(m_id) || !isResident(other->elementId()))
    throw OdError(eNoDatabase);
  if (other->database() != database())
    throw OdError(eWrongDatabase);
  if (other.get() == this)
    return;
  assertWriteEnabled(false, false);
  subSwapIdWith(otherId);
  OdDgElementPtr self(this);
  OdDgDatabase* db = m_id.database();
  forceRecording(db);
  assertWriteEnabled(false, true);
  if (OdDgUndoFiler* undo = openRecordFiler(*this))
  {
    writeElementOpcode(undo, kUndoSwapId);
    undo->writeIdC(otherId);
  }
  other->assertWriteEnabled(false, false);
  other->setModified(true);
  const OdDgElementId mine = m_id;
  const OdDgElementId theirs = other->elementId();
  setElementId(theirs);
  other->setElementId(mine);
  theirs.stub()->object = this;
  mine.stub()->object = other.get();
  // Members either was given outside the database join it under the
  // identity it has now.
  other->adoptPendingChildren();
  adoptPendingChildren();
  // Each graphics node follows its element's new identity. Nodes of two
  // models cannot change hands: each model is told that the one element
  // left it and the other came.
  OdGsCache* myNode = gsNode();
  OdGsCache* theirNode = other->gsNode();
  if (myNode == theirNode)
    return;
  OdGsModel* myModel = nodeModel(myNode);
  OdGsModel* theirModel = nodeModel(theirNode);
  if (myModel != theirModel)
  {
    const OdDgElementPtr myOwner = ownerOf(*this), theirOwner = ownerOf(*other);
    if (myModel)
      myModel->onErased(this, myOwner.get());
    if (theirModel)
      theirModel->onErased(other.get(), theirOwner.get());
    setGsNode(nullptr);
    other->setGsNode(nullptr);
    if (myModel)
      myModel->onAdded(other.get(), theirOwner.get());
    if (theirModel)
      theirModel->onAdded(this, myOwner.get());
    return;
  }
  setGsNode(nullptr);
  other->setGsNode(nullptr);
  setGsNode(theirNode);
  other->setGsNode(myNode);
}

void OdDgElement::applyPartialUndo(OdDgFiler* filer, const OdRxClass* cls)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  if (cls != OdDgElement::desc())
  {
    // A record of the element's own class.
    if (!cls || !isKindOf(cls))
      throw OdError(eNotThatKindOfClass);
    const OdResult r = applyPartialUndo(filer, filer->readInt16());
    if (r != eOk)
      throw OdError(r);
    return;
  }
  const OdUInt16 opcode = static_cast<OdUInt16>(filer->readInt16());
  if (opcode > kUndoTranslateIds)
    return;
  OdDgDatabase* db = m_id.database();
  switch (opcode)
  {
  case kUndoErased:
  case kUndoUnerased:
  case kUndoUnerasedAppend:
  case kUndoErasedAppend:
  {
    if (opcode == kUndoUnerasedAppend || opcode == kUndoErasedAppend)
      m_recordFlags |= OdDgRecordFlags::kAppendUndone;
    // Each record undoes the erase state change that wrote it.
    const OdResult r = erase(opcode == kUndoUnerased || opcode == kUndoUnerasedAppend);
    if (r != eOk)
      throw OdError(r);
    // The owner's content changed with it.
    odDgInvalidateOwnerExtents(storedOwnerId());
    break;
  }
  case kUndoHandOver:
  {
    OdDgUndoFiler* undo = dynamic_cast<OdDgUndoFiler*>(filer);
    const OdRxClass* made = undo ? undo->readClass() : nullptr;
    OdDgElementPtr back = made ? OdDgElement::cast(made->create().get()) : OdDgElementPtr();
    if (back.isNull())
      throw OdError(eNotThatKindOfClass);
    if (made == OdDgProxyElement::desc() || made == OdDgProxyGraphicsElement::desc())
    {
      OdRxClass* original = const_cast<OdRxClass*>(undo->readClass());
      if (OdDgProxyElement* p = dynamic_cast<OdDgProxyElement*>(back.get()))
        p->setOriginalClass(original);
      else if (OdDgProxyGraphicsElement* g = dynamic_cast<OdDgProxyGraphicsElement*>(back.get()))
        g->setOriginalClass(original);
    }
    OdDgElementPtr keep(this);
    handOverTo(back.get());
    // The element put back owns the children again; its record lists them.
    odDgMoveChildrenTo(*this, *back);
    // Rebuilding the element records nothing of its own.
    back->adjustUndoSuppression(true);
    const OdResult r = back->readAllFields(filer);
    if (r != eOk)
      throw OdError(r);
    if (back->keepsComponents())
    {
      back->readChildHandles(filer);
      setOwnerOf(back->m_children, back->elementId());
    }
    else if (OdDgModel* m = asModel(back.get()))
    {
      m->graphicElementIds() = readIds(filer);
      m->controlElementIds() = readIds(filer);
      setOwnerOf(m->graphicElementIds(), back->elementId());
      setOwnerOf(m->controlElementIds(), back->elementId());
    }
    break;
  }
  case kUndoSwapId:
  case 6:
  case 7:
  case 8:
    swapIdWith(filer->readId());
    break;
  case kUndoMarks:
  {
    const OdInt32 listDepth = filer->readInt32();
    const OdInt32 undoDepth = filer->readInt32();
    // An undo run puts the element's state back, not its bookkeeping.
    if (db && (db->undoFlags() & OdDgDatabase::kUndoReplaying))
      break;
    m_transactionDepth = listDepth;
    m_undoDepth = undoDepth;
    m_recordFlags = static_cast<OdUInt16>(m_recordFlags & ~OdDgRecordFlags::kUndoReplay);
    break;
  }
  case kUndoTranslateIds:
  {
    OdStaticRxObject<OdDgUndoXlateFiler> xlate;
    xlate.open(db);
    for (;;)
    {
      const OdDgElementId key = filer->readId();
      if (key.isNull())
        break;
      xlate.idMap()[key] = filer->readId();
    }
    // The translation is no change of graphics.
    const bool graphics = (m_recordFlags & OdDgRecordFlags::kGraphicsChanged) != 0;
    forceRecording(db);
    // Modified, recorded by the redo record below only.
    adjustUndoSuppression(true);
    try
    {
      assertWriteEnabled(false, true);
    }
    catch (...)
    {
      adjustUndoSuppression(false);
      throw;
    }
    adjustUndoSuppression(false);
    if (OdDgUndoFiler* redo = undoFiler())
    {
      redo->writeObjectRecord(this, false);
      writeUndoOpcode10(redo);
      for (const auto& pair : xlate.idMap())
      {
        redo->writeId(pair.second);
        redo->writeId(pair.first);
      }
      redo->writeId(OdDgElementId());
    }
    writeAllFields(&xlate);
    xlate.rewind();
    adjustUndoSuppression(true);
    try
    {
      const OdResult r = readAllFields(&xlate);
      if (r != eOk)
        throw OdError(r);
    }
    catch (...)
    {
      adjustUndoSuppression(false);
      throw;
    }
    adjustUndoSuppression(false);
    // The ids the element holds, through the map.
    storeOwnerId(xlate.translate(storedOwnerId()));
    for (OdDgElementId& c : m_children)
      c = xlate.translate(c);
    if (m_rare)
      for (OdDgElementId& r : m_rare->persistentReactors)
        r = xlate.translate(r);
    setRecordFlags(OdDgRecordFlags::kGraphicsChanged, graphics);
    break;
  }
  default:
    break;
  }
}

void odDgWriteEraseUndo(OdDgElement& element, bool erasing)
{
  OdDgUndoFiler* undo = openRecordFiler(element);
  if (!undo)
    return;
  const bool append = (element.recordFlags() & OdDgRecordFlags::kAppendUndone) != 0;
  const OdInt16 opcode = append ? (erasing ? OdDgElement::kUndoErasedAppend : OdDgElement::kUndoUnerasedAppend)
                                : (erasing ? OdDgElement::kUndoErased : OdDgElement::kUndoUnerased);
  writeElementOpcode(undo, opcode);
}
