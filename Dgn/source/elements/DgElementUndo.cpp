#include "elements/DgElementUndo.h"
#include "database/DgDatabase.h"
#include "database/DgDatabaseReactor.h"
#include "elements/DgElementReactor.h"

#include "OdError.h"
#include "OdMemoryStream.h"

void odDgWriteAllFields(const OdDgElement& element, OdDgFiler* filer)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  OdDgByteArray record;
  element.writeRecord(record);
  filer->writeInt64(static_cast<OdInt64>(record.size()));
  if (!record.empty())
    filer->writeBytes(record.data(), static_cast<OdUInt32>(record.size()));
  const OdDgByteArray& xattr = element.xAttributeSet();
  filer->writeInt64(static_cast<OdInt64>(xattr.size()));
  if (!xattr.empty())
    filer->writeBytes(xattr.data(), static_cast<OdUInt32>(xattr.size()));
}

namespace
{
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
} // namespace

void odDgReadAllFields(OdDgElement& element, OdDgFiler* filer)
{
  if (!filer)
    throw OdError(eNullObjectPointer);
  const OdDgByteArray record = readSized(filer);
  const OdDgByteArray xattr = readSized(filer);
  if (record.size() < OdDgRecord::kHeaderSize)
    throw OdError(eInvalidInput);
  OdDgRecordKey key;
  key.read(record.data(), record.size(), element.getElementSubType());
  element.readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  if (!xattr.empty())
    element.setXAttributeSet(xattr);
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
  m_records.push_back(Record{id.stub(), erasing ? kErased : kUnerased, OdDgByteArray(), nullptr});
}

void OdDgUndoRecorder::recordHandOver(const OdDgElementId& id, const OdDgElement& old)
{
  if (!isRecording() || !id.stub())
    return;
  OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), old.database());
  odDgWriteAllFields(old, filer.get());
  filer->rewind();
  OdDgByteArray state(static_cast<std::size_t>(filer->length()));
  filer->readBytes(state.data(), static_cast<OdUInt32>(state.size()));
  m_records.push_back(Record{id.stub(), kHandedOver, std::move(state), old.isA()});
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
      // The owner's cached extents counted the element, or did not.
      if (const OdDgElement* e = dynamic_cast<const OdDgElement*>(r.stub->object.get()))
        odDgInvalidateOwnerExtents(e->ownerId());
      break;
    case kHandedOver:
    {
      OdDgElementPtr back = r.cls ? OdDgElement::cast(r.cls->create().get()) : OdDgElementPtr();
      if (back.isNull())
        throw OdError(eNotInitializedYet);
      OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
      stream->putBytes(r.state.data(), r.state.size());
      OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), r.stub->database);
      filer->rewind();
      odDgReadAllFields(*back, filer.get());
      OdDgElementId id(r.stub);
      if (OdDgElement* current = dynamic_cast<OdDgElement*>(r.stub->object.get()))
      {
        for (const OdDgElementId& child : current->childIds())
          back->appendChildId(child);
        back->setOwnerId(current->ownerId());
        current->moveReactorsTo(*back);
        current->setElementId(OdDgElementId());
      }
      back->setElementId(id);
      r.stub->object = back.get();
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
  if (erasing)
    stub->setFlag(OdDgStubFlags::kErased);
  else
    stub->clearFlag(OdDgStubFlags::kErased);
  element.setModified(true);
  if (undo)
    undo->recordErase(element.elementId(), erasing);
  // Followers (graphics models, caches) must drop or bring back what they
  // keep of the element now, not at some later close.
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
  for (const OdDgElementId& child : element.childIds())
    if (!replacement.hasChild(child))
      replacement.appendChildId(child);
  replacement.setOwnerId(element.ownerId());
  element.moveReactorsTo(replacement);
  replacement.setElementId(id);
  id.stub()->object = &replacement;
  element.setElementId(OdDgElementId());
  replacement.setModified(true);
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
  odDgBroadcastElementEvent(*this, kDgEventOpenedForModify);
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
  odDgBroadcastElementEvent(*this, kDgEventErased, erased);
  db->notifyElementReactors([&](OdDgDatabaseReactor* r) { r->elementErased(db, this, erased); });
}

void OdDgElement::notifyOnClose()
{
  using namespace OdDgRecordFlags;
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
      odDgBroadcastElementEvent(*this, kDgEventModifiedGraphics);
    if (m_recordFlags & kLinkagesAdded)
      odDgBroadcastElementEvent(*this, kDgEventModifiedLinkages);
    if (m_recordFlags & kUndoReplay)
      notifyUndoReplay();
    notifyErasedState();
    if (m_recordFlags & kModified)
    {
      odDgBroadcastElementEvent(*this, kDgEventModified);
      db->notifyElementReactors([&](OdDgDatabaseReactor* r) { r->elementModified(db, this); });
    }
    tellOwner(*db);
    odDgBroadcastElementEvent(*this, kDgEventClosed);
  }
  m_recordFlags = static_cast<OdUInt16>(m_recordFlags & ~(kNew | kUndoReplay | kLinkagesAdded | kAppendUndone));
  setModified(false);
}

void OdDgElement::notifyUndoReplay()
{
  using namespace OdDgRecordFlags;
  OdDgDatabase* db = m_id.database();
  if (!db || !(m_recordFlags & kUndoReplay))
    return;
  // Cleared first: a reactor that closes the element must not hear the
  // same replay twice.
  const bool appendUndone = (m_recordFlags & kAppendUndone) != 0;
  m_recordFlags = static_cast<OdUInt16>(m_recordFlags & ~(kUndoReplay | kAppendUndone));
  odDgBroadcastElementEvent(*this, kDgEventModifyUndone);
  if (appendUndone)
  {
    if (m_id.isErased())
    {
      odDgBroadcastElementEvent(*this, kDgEventUnappended);
      db->fireElementEvent(OdDgDatabase::kElementUnappended, this);
    }
    else
    {
      odDgBroadcastElementEvent(*this, kDgEventReappended);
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
