/*
 * Keeps a database's undo history as a stream of records linked backwards, and replays it newest
 * first. Writers append a head through writeHead and then the body; m_lastRecordStart and the
 * stream position together say where the history ends. startUndoRecord at depth 0 packs the
 * finished stream into a page for the controller, and loadPreviousPage brings such a page back
 * when replay runs out of records. Ids and classes travel as pointer values, so a value read back
 * is accepted only if it is in m_known, which the write methods fill.
 */
#include "storage/DgUndoFiler.h"

#include <cstdint>
#include <limits>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
// A null pointer is taken as 0 by the readers, which is why 0 serves as the null id and the null
// class in the stream.
OdUInt64 identityOf(const void* p)
{
  return static_cast<OdUInt64>(reinterpret_cast<std::uintptr_t>(p));
}
} // namespace

OdSmartPtr<OdStreamBuf> OdDgUndoFiler::newStream() const
{
  // The host's undo stream when it offers one, else memory.
  OdSmartPtr<OdStreamBuf> stream;
  if (OdDgDatabase* db = database())
    if (OdDgHostAppServices* services = db->appServices())
      stream = services->newUndoStream();
  // Reached in three cases: no database, no host services, or services that answer null.
  if (stream.isNull())
    stream = OdMemoryStream::create(OdMemoryStream::kDefaultPageSize);
  return stream;
}

OdSmartPtr<OdDgUndoFiler> OdDgUndoFiler::createForWriting(OdDgDatabase* database)
{
  OdSmartPtr<OdDgUndoFiler> filer(new OdRxObjectImpl<OdDgUndoFiler>(), kOdRxAttach);
  // The first init sets only the database, because newStream asks database() for the host
  // services; the second one attaches the stream that came back.
  filer->init(nullptr, database);
  OdSmartPtr<OdStreamBuf> stream = filer->newStream();
  filer->init(stream.get(), database);
  // A probe, not a record: the position after it gives the trailer size. After the rewind the
  // first record overwrites it, and m_lastRecordStart is still -1.
  filer->writeInt32(-1);
  filer->m_trailerSize = static_cast<OdUInt32>(filer->tell());
  filer->rewind();
  return filer;
}

// The new filer knows no identities, so ids and classes in the stream read as null until
// trustIdentitiesOf passes on those of the filer that wrote them.
OdSmartPtr<OdDgUndoFiler> OdDgUndoFiler::createForReading(OdStreamBuf* stream, OdDgDatabase* database)
{
  if (!stream)
    throw OdError(eNullObjectPointer);
  OdSmartPtr<OdDgUndoFiler> filer(new OdRxObjectImpl<OdDgUndoFiler>(), kOdRxAttach);
  filer->init(stream, database);
  filer->rewind();
  return filer;
}

void OdDgUndoFiler::setController(OdDgFilerController*)
{
  throw OdError(eNotApplicable);
}

void OdDgUndoFiler::writeId(const OdDgElementId& id)
{
  const OdUInt64 identity = identityOf(id.stub());
  // Null stays out of the set; the readers test for 0 before they look anything up.
  if (identity)
    m_known.insert(identity);
  writeRaw64(identity);
}

OdDgElementId OdDgUndoFiler::readId()
{
  const OdUInt64 identity = readRaw64();
  if (!identity || !m_known.count(identity))
    return OdDgElementId();
  return OdDgElementId(reinterpret_cast<OdDgElementStub*>(static_cast<std::uintptr_t>(identity)));
}

void OdDgUndoFiler::writeClass(const OdRxClass* pClass)
{
  const OdUInt64 identity = identityOf(pClass);
  if (identity)
    m_known.insert(identity);
  writeRaw64(identity);
}

const OdRxClass* OdDgUndoFiler::readClass()
{
  const OdUInt64 identity = readRaw64();
  if (!identity || !m_known.count(identity))
    return nullptr;
  return reinterpret_cast<const OdRxClass*>(static_cast<std::uintptr_t>(identity));
}

// Copies the set as it is at this moment: identities the writer records later need another call.
// Kept element objects are not passed on.
void OdDgUndoFiler::trustIdentitiesOf(const OdDgUndoFiler& writer)
{
  m_known.insert(writer.m_known.begin(), writer.m_known.end());
}

// Writes 4 + 8 + 1 = 13 bytes, the size kHeadSize stands for. The caller must have put the
// object's identity in m_known, or readRecordHead will not give the object back.
void OdDgUndoFiler::writeHead(OdUInt64 object, bool full)
{
  const OdUInt64 start = tell();
  // Back-links are 32-bit: a stream past that cannot link its records.
  if (start > static_cast<OdUInt64>(std::numeric_limits<OdInt32>::max()))
    throw OdError(eOutOfMemory);
  // The link has to go out before the member moves on to this record. With a first record of 27
  // bytes, that one stores -1 and the next, starting at 27, stores 0.
  writeInt32(m_lastRecordStart);
  m_lastRecordStart = static_cast<OdInt32>(start);
  writeRaw64(object);
  writeInt8(full ? 1 : 0);
}

// With full unset only the head is written, and the caller must append the class, opcode and data.
// With full set the element's current state is captured as an image and written whole.
void OdDgUndoFiler::writeObjectRecord(const OdDgElement* element, bool full)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  const OdDgElementId id = element->elementId();
  OdDgElementStub* stub = id.stub();
  if (!full)
  {
    // writeHead does not register the identity itself. Without this insert the head would read
    // back with a null object and replay would pass over the record.
    const OdUInt64 identity = identityOf(stub);
    if (identity)
      m_known.insert(identity);
    writeHead(identity, false);
    return;
  }
  OdDgElementImage image = OdDgDatabase::imageOf(stub, element);
  writeImageRecord(stub, image);
}

namespace
{
// Counts are stored as signed 32-bit values, and readImage rejects negative ones, so a larger size
// must fail here before it is cast.
OdInt32 checkedCount(size_t n)
{
  if (n > static_cast<size_t>(std::numeric_limits<OdInt32>::max()))
    throw OdError(eOutOfMemory);
  return static_cast<OdInt32>(n);
}
enum ImageFlags : OdUInt8
{
  kImageErased = 1,
  kImageAdded = 2,
  kImageModel = 4,
  kImageElement = 8,
  // Tells the reader that one more length and block follow the X-attributes; without the bit
  // nothing at all is written for the fields.
  kImageFields = 16
};
} // namespace

// The order of the writes is the format: readImage takes the parts back in the same sequence, so a
// change here needs the same change there.
void OdDgUndoFiler::writeImageRecord(OdDgElementStub* stub, const OdDgElementImage& image)
{
  const OdUInt64 identity = identityOf(stub);
  if (identity)
  {
    m_known.insert(identity);
    // One object is held per stub, so a later full record for the same stub replaces it. The smart
    // pointer keeps the object alive while it is in the map.
    if (image.element.get())
      m_elements[identity] = OdRxObjectPtr(image.element.get());
  }
  writeHead(identity, true);
  writeInt32(checkedCount(image.record.size()));
  if (!image.record.empty())
    writeBytes(image.record.data(), static_cast<OdUInt32>(image.record.size()));
  OdUInt8 flags = 0;
  if (image.erased)
    flags |= kImageErased;
  if (image.added)
    flags |= kImageAdded;
  if (image.model)
    flags |= kImageModel;
  if (image.element.get())
    flags |= kImageElement;
  if (!image.fields.empty())
    flags |= kImageFields;
  // Goes before the optional parts because the reader needs it to know whether fields, graphic ids
  // and control ids follow. An added model with an element object gives 2 + 4 + 8 = 14.
  writeInt8(static_cast<OdInt8>(flags));
  writeInt32(checkedCount(image.xattr.size()));
  if (!image.xattr.empty())
    writeBytes(image.xattr.data(), static_cast<OdUInt32>(image.xattr.size()));
  if (!image.fields.empty())
  {
    writeInt32(checkedCount(image.fields.size()));
    writeBytes(image.fields.data(), static_cast<OdUInt32>(image.fields.size()));
  }
  auto writeIds = [&](const std::vector<OdDgElementId>& ids) {
    writeInt32(checkedCount(ids.size()));
    for (const OdDgElementId& i : ids)
      writeId(i);
  };
  writeIds(image.children);
  writeId(image.owner);
  if (image.model)
  {
    writeIds(image.graphic);
    writeIds(image.control);
  }
}

// The pointer is borrowed from m_elements: it lasts only until the entry is replaced or
// clearHistory empties the map, unless the caller takes a reference.
OdDgElement* OdDgUndoFiler::keptElement(const OdDgElementId& id) const
{
  const auto it = m_elements.find(identityOf(id.stub()));
  return it == m_elements.end() ? nullptr : static_cast<OdDgElement*>(it->second.get());
}

void OdDgUndoFiler::readImage(OdDgElementStub* stub, OdDgElementImage& image, OdUInt64 end)
{
  // Every length is checked against what is left of the record: damage
  // never turns into a huge allocation.
  auto left = [&]() -> OdUInt64 { return tell() < end ? end - tell() : 0; };
  auto readLength = [&](OdUInt64 unit) -> OdUInt32 {
    if (left() < 4)
      throw OdError(eInvalidInput);
    const OdInt32 n = readInt32();
    // The product is formed in 64 bits, so a large count cannot wrap. With 40 bytes left, a count
    // of 6 ids needs 48 and is refused before anything is reserved.
    if (n < 0 || static_cast<OdUInt64>(n) * unit > left())
      throw OdError(eInvalidInput);
    return static_cast<OdUInt32>(n);
  };
  auto readBlock = [&](OdDgByteArray& out) {
    const OdUInt32 n = readLength(1);
    out.resize(n);
    if (n)
      readBytes(out.data(), n);
  };
  auto readIds = [&](std::vector<OdDgElementId>& out) {
    const OdUInt32 n = readLength(8);
    out.clear();
    out.reserve(n);
    for (OdUInt32 i = 0; i < n; ++i)
      out.push_back(readId());
  };
  readBlock(image.record);
  if (left() < 1)
    throw OdError(eInvalidInput);
  const OdUInt8 flags = static_cast<OdUInt8>(readInt8());
  image.erased = (flags & kImageErased) != 0;
  image.added = (flags & kImageAdded) != 0;
  image.model = (flags & kImageModel) != 0;
  readBlock(image.xattr);
  // Cleared first because the block is optional: a reused image must not keep the fields of an
  // earlier record.
  image.fields.clear();
  if (flags & kImageFields)
    readBlock(image.fields);
  readIds(image.children);
  // The owner is a single 8-byte id with no count before it, so readLength does not cover it.
  if (left() < 8)
    throw OdError(eInvalidInput);
  image.owner = readId();
  if (image.model)
  {
    readIds(image.graphic);
    readIds(image.control);
  }
  image.element = OdDgElementPtr();
  if (flags & kImageElement)
  {
    // The stream holds just the flag; the object itself comes from this filer's map. If the map
    // has no entry for the stub, the element stays null.
    const auto it = m_elements.find(identityOf(stub));
    if (it != m_elements.end())
      image.element = OdDgElementPtr(static_cast<OdDgElement*>(it->second.get()));
  }
}

void OdDgUndoFiler::writeDatabaseRecord(bool full)
{
  writeHead(kDatabaseObject, full);
}

// Three outcomes: a database record, a known object, or neither. In the last case database is
// false and object is null, and replay steps over the record without applying it.
OdDgUndoFiler::RecordHead OdDgUndoFiler::readRecordHead()
{
  RecordHead head;
  head.backLink = readInt32();
  const OdUInt64 object = readRaw64();
  head.full = readInt8() != 0;
  if (object == kDatabaseObject)
    head.database = true;
  else if (object && m_known.count(object))
    head.object = OdDgElementId(reinterpret_cast<OdDgElementStub*>(static_cast<std::uintptr_t>(object)));
  return head;
}

// ---------------------------------------------------------------------------
// The history: top-level records, pages, replay and redo.

namespace
{
// Opcode 0 of the database's records: the start of a record and its depth.
constexpr OdInt16 kDepthRecord = 0;
// The smallest record: its head.
constexpr OdUInt64 kHeadSize = 13;
} // namespace

OdDgUndoController* OdDgUndoFiler::undoController() const
{
  return static_cast<OdDgUndoController*>(m_controller.get());
}

bool OdDgUndoFiler::hasData() const
{
  const OdDgUndoController* c = undoController();
  return m_hasRecords || (c && c->hasPages());
}

// A mark inside an open group still becomes the mark type but is not counted, so a group with
// three marks in it adds nothing to m_markCount.
OdUInt32 OdDgUndoFiler::setMarkType(OdUInt32 kind)
{
  if (kind == kGroupBegin)
    ++m_groupNesting;
  else if (kind == kGroupEnd)
  {
    // An end without a begin leaves no nesting below zero.
    if (m_groupNesting > 0)
      --m_groupNesting;
  }
  else if (kind == kMark && m_groupNesting == 0)
    ++m_markCount;
  m_markType = kind;
  return m_groupNesting;
}

OdUInt32 OdDgUndoFiler::markCount() const
{
  OdUInt32 count = m_markCount;
  // A page's value holds the mark type in its low 16 bits and the mark count in the high 16:
  // 0x00020003 is two marks, the last operation being a mark.
  if (const OdDgUndoController* c = undoController())
    c->visitPages([&](OdUInt32 value) { count += value >> 16; });
  return count;
}

bool OdDgUndoFiler::hasUndoStep() const
{
  if (m_markType == kGroupBegin || m_markType == kMark)
    return true;
  const OdDgUndoController* c = undoController();
  if (!c)
    return false;
  // Pages come newest first: an end makes the begin before it no step.
  bool found = false, afterGroupEnd = false;
  // The callback cannot end the visit, so once a step is found it ignores the remaining pages. For
  // pages of end, begin, mark, the end cancels the begin and the mark is the step found.
  c->visitPages([&](OdUInt32 value) {
    if (found)
      return;
    switch (value & 0xFFFFu)
    {
    case kGroupEnd:
      afterGroupEnd = true;
      break;
    case kGroupBegin:
      if (afterGroupEnd)
        afterGroupEnd = false;
      else
        found = true;
      break;
    case kMark:
      found = true;
      break;
    }
  });
  return found;
}

// Also resets the back-link, so that the next record is written as the first of its stream.
// m_hasRecords is left for the caller to set.
void OdDgUndoFiler::emptyStream()
{
  rewind();
  stream()->truncate();
  m_lastRecordStart = -1;
}

// `end` is where the live records stop and the trailer follows directly. A single 27-byte record
// at 0 gives a page of 31 bytes whose last four hold 0.
void OdDgUndoFiler::storePage(OdStreamBuf* source, OdUInt64 end, OdInt32 lastRecordStart, OdUInt32 value)
{
  OdDgUndoController* c = undoController();
  if (!c)
    return;
  // The page is a stream of its own: the records, then the start of the
  // newest one. What the stream holds past the position was replayed.
  OdSmartPtr<OdMemoryStream> page = OdMemoryStream::create(OdMemoryStream::kDefaultPageSize);
  if (end)
    source->copyDataTo(page.get(), 0, end);
  const OdUInt32 link = static_cast<OdUInt32>(lastRecordStart);
  OdUInt8 trailer[4];
  OdByteWriter(trailer, sizeof(trailer)).u32At(0, link);
  page->putBytes(trailer, 4);
  page->rewind();
  c->storePage(page.get(), value);
}

// Depths other than 0 just append a depth record to the current stream. Depth 0 first closes the
// previous top-level record, and it must do so before the stream is emptied.
void OdDgUndoFiler::startUndoRecord(OdInt32 depth)
{
  if (depth == 0)
  {
    // A replay's own records (undo into the redo data, redo back) are no
    // new command: what they record they record themselves.
    if (OdDgDatabase* db = database())
      if (!(db->undoFlags() & OdDgDatabase::kUndoReplaying))
        db->noteUndoRecordStarted();
    // A stream whose records were all replayed (an abort back to the first
    // depth record) holds nothing to keep: an empty page would read back
    // as a damaged one.
    if (m_hasRecords && m_lastRecordStart >= 0)
    {
      if (!m_controllerAsked && m_controller.isNull())
      {
        // Set before the host is asked, so a host that answers null is not asked again at every
        // later record.
        m_controllerAsked = true;
        OdDgHostAppServices* services = database() ? database()->appServices() : nullptr;
        OdDgUndoControllerPtr c = services ? services->newUndoController() : OdDgUndoControllerPtr();
        m_controller = OdRxObjectPtr(c.get());
      }
      // The position, not the stream length, ends the page, since replay may have moved it back.
      // Two marks with a mark last are packed as 3 | 2 << 16 = 0x20003.
      if (!m_controller.isNull())
        storePage(stream(), tell(), m_lastRecordStart, (m_markType & 0xFFFFu) | (m_markCount << 16));
      // The marks go with the record: into its page, or, without a
      // controller, away with it (counted on, they would name steps that
      // no undo can reach).
      m_markType = m_markCount = 0;
    }
    // Without a controller the record before is gone.
    emptyStream();
    m_redo = nullptr;
  }
  // The whole record takes 13 + 8 + 2 + 4 = 27 bytes: head, null class, opcode and depth. Replay
  // uses these records as its stopping points.
  writeDatabaseRecord(false);
  writeClass(nullptr);
  writeInt16(kDepthRecord);
  writeInt32(depth);
  m_depth = depth;
  m_hasRecords = true;
}

bool OdDgUndoFiler::loadPreviousPage()
{
  OdDgUndoController* c = undoController();
  if (!c || !c->hasPages())
    return false;
  OdUInt32 value = 0;
  // The page leaves the controller before it is checked, so a damaged one cannot be met again on
  // the next attempt.
  const OdRxObjectPtr taken = c->takeNewestPage(value);
  emptyStream();
  m_hasRecords = false;
  OdStreamBuf* page = dynamic_cast<OdStreamBuf*>(taken.get());
  if (!page)
    throw OdError(eNotThatKindOfClass);
  // The marks packed by startUndoRecord come back with the page, since its records are now the
  // ones being written on.
  m_markType = value & 0xFFFFu;
  m_markCount = value >> 16;
  const OdUInt64 size = page->length();
  if (size == 0)
    return false;
  // The records and their trailer: the start of the newest record, which
  // lies before the trailer by at least a head.
  if (size < static_cast<OdUInt64>(m_trailerSize) + kHeadSize)
    throw OdError(eInvalidInput);
  page->copyDataTo(stream(), 0, size);
  const OdUInt64 trailerAt = size - m_trailerSize;
  seek(static_cast<OdInt64>(trailerAt), 0);
  const OdInt32 last = readInt32();
  // In a 31-byte page the trailer starts at 27, so the newest record may start at 14 at the
  // latest; otherwise its head would run into the trailer.
  if (last < 0 || static_cast<OdUInt64>(last) + kHeadSize > trailerAt)
  {
    emptyStream();
    throw OdError(eInvalidInput);
  }
  // New records overwrite the trailer.
  seek(static_cast<OdInt64>(trailerAt), 0);
  m_lastRecordStart = last;
  m_hasRecords = true;
  return true;
}

void OdDgUndoFiler::playBack(OdInt32 targetDepth)
{
  try
  {
    replay(targetDepth);
  }
  catch (...)
  {
    // What was replayed so far went into the recording filer: replaying
    // that back leaves the database as it was before.
    OdDgDatabase* db = database();
    // A redo's transaction is aborted by the redo itself.
    OdDgUndoFiler* own = db ? db->undoFiler(false) : nullptr;
    if (own && own != this && db->activeTransactionCount() == 0)
    {
      // Holds a reference so that the filer outlives the rollback even if the database lets go of
      // it meanwhile.
      OdDgUndoFilerPtr keep(own);
      // The rollback must not be recorded as new undo data while the same filer is being read.
      db->disableUndoRecording(true);
      try
      {
        // Calls replay rather than playBack, so a second failure does not start another rollback.
        // It is swallowed below, and the caller gets the first error.
        own->replay(static_cast<OdInt32>(db->activeTransactionCount()));
      }
      catch (...)
      {
      }
      db->disableUndoRecording(false);
    }
    throw;
  }
}

// Walks the back-links from the newest record, with endLimit as the end of the record at hand.
// With records at 0, 27 and 90 and the position at 130, the spans replayed are 90 to 130, 27 to 90
// and 0 to 27.
void OdDgUndoFiler::replay(OdInt32 targetDepth)
{
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  // Keeps this filer alive while the database's callbacks run.
  OdDgUndoFilerPtr self(this);
  OdDgUndoReplayLog log;
  // Forgets the depth left from recording; otherwise the loop could stop after its first record,
  // before any depth record was replayed.
  m_depth = -1;
  OdUInt64 endLimit = tell();
  OdInt64 replayedStart = -1;
  try
  {
    for (;;)
    {
      if (m_lastRecordStart < 0)
      {
        if (!loadPreviousPage())
        {
          m_hasRecords = false;
          // The position goes back to the oldest record replayed, so new records overwrite what
          // was undone.
          if (replayedStart >= 0)
            seek(replayedStart, 0);
          else
            emptyStream();
          break;
        }
        endLimit = tell();
        replayedStart = -1;
      }
      const OdInt32 start = m_lastRecordStart;
      // A record lies wholly before the one replayed after it.
      if (static_cast<OdUInt64>(start) + kHeadSize > endLimit)
        throw OdError(eInvalidInput);
      seek(start, 0);
      const RecordHead head = readRecordHead();
      if (head.backLink < -1 || (head.backLink >= 0 && static_cast<OdUInt64>(head.backLink) + kHeadSize > static_cast<OdUInt64>(start)))
        throw OdError(eInvalidInput);
      m_lastRecordStart = head.backLink;
      replayedStart = start;
      if (head.database)
      {
        if (!head.full && tell() < endLimit)
        {
          // 8 bytes of class and 2 of opcode are the least a partial record's body can hold.
          if (endLimit - tell() < 10)
            throw OdError(eInvalidInput);
          const OdRxClass* cls = readClass();
          db->applyPartialUndo(this, cls);
        }
      }
      else if (!head.object.isNull())
        db->replayElementRecord(this, head, endLimit, log);
      // The handlers read from the stream themselves, so this catches one that went beyond its
      // record into data already replayed.
      if (tell() > endLimit)
        throw OdError(eInvalidInput);
      if (m_meter)
        m_meter->meterProgress();
      endLimit = static_cast<OdUInt64>(start);
      if (m_depth == targetDepth)
      {
        // Here m_lastRecordStart already names the record before, so position and link agree and
        // writing can continue from this point.
        seek(start, 0);
        break;
      }
    }
  }
  catch (const OdError& e)
  {
    // A damaged record cannot be replayed again: what is left of its page
    // is dropped, and the history goes on with the page before.
    if (e.code() == eInvalidInput || e.code() == eEndOfFile)
    {
      emptyStream();
      m_hasRecords = false;
    }
    if (m_meter)
      m_meter->stop();
    db->finishUndoReplay(log);
    throw;
  }
  catch (...)
  {
    if (m_meter)
      m_meter->stop();
    db->finishUndoReplay(log);
    throw;
  }
  if (m_meter)
    m_meter->stop();
  db->finishUndoReplay(log);
}

// Answers null when no redo filer exists and either `create` is unset or one of the conditions
// fails, so callers must check the result.
OdDgUndoFiler* OdDgUndoFiler::redoFiler(bool create)
{
  if (m_redo.isNull() && create && database() && !database()->isUndoRecordingDisabled() && hasData())
  {
    m_redo = createForWriting(database());
    m_redo->m_ownPages = true;
    m_redo->m_controllerAsked = true;
    // Redo steps are paged into a controller made here; the host is not asked for one.
    m_redo->m_controller = OdRxObjectPtr(new OdRxObjectImpl<OdDgUndoController>(), kOdRxAttach);
  }
  return m_redo.get();
}

void OdDgUndoFiler::clearHistory()
{
  if (OdDgUndoController* c = undoController())
    if (c->hasPages())
      c->clearPages();
  // Marks with nothing left to undo to are gone too.
  m_hasRecords = false;
  m_markType = kNoMark;
  m_markCount = 0;
  emptyStream();
  m_redo = nullptr;
  // Drops the references that kept the elements of full records alive for replay.
  m_elements.clear();
}

void OdDgUndoFiler::forgetRecords()
{
  emptyStream();
  m_hasRecords = false;
}

// ---------------------------------------------------------------------------
// The id-translation filer.

void OdDgUndoXlateFiler::open(OdDgDatabase* database)
{
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create(OdMemoryStream::kDefaultPageSize);
  init(stream.get(), database);
}

// Looks up once and does not follow chains: with 5 mapped to 7 and 7 to 9, id 5 gives 7.
OdDgElementId OdDgUndoXlateFiler::translate(const OdDgElementId& id) const
{
  const auto it = m_map.find(id);
  return it == m_map.end() ? id : it->second;
}
