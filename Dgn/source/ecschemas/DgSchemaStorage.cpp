/*
 * Stores an EC schema's XML text in an element's own record and reads it back. Writing packs the
 * text into a container payload and puts six words in front of it; what exceeds one chunk goes
 * into child components of the element. Reading goes the other way: words, chunks, payload,
 * container, text, and the first step that fails gives the state reported. The result of the last
 * read is cached under a key made from the record and its children, guarded by a recursive mutex,
 * and a write drops it. The name, version, provider and extended type are kept apart from the
 * document, as X-attributes.
 */
#include "ecschemas/DgSchemaStorage.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>

#include "database/DgDatabase.h"
#include "elements/DgRecordFields.h"
#include "extensions/DgExtensionClasses.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "record/DgRecordView.h"
#include "tags/DgTagDefinitions.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
// The X-attribute handlers this code uses. The name, version and provider handlers hold strings
// and are the ones setStringXAttribute accepts; the extended type handler holds a 32-bit value and
// has its own getter and setter.
constexpr OdUInt32 kNameHandler = 0x56D2003D;
constexpr OdUInt32 kVersionHandler = 0x56D20050;
constexpr OdUInt32 kProviderHandler = 0x56D20054;
constexpr OdUInt32 kExtendedTypeHandler = 0x56EC0000;
constexpr OdUInt32 kSchemaExtendedType = 0xEC340000;
const wchar_t kProviderText[] = L"ECXAProvider";

// Appends the low byte first, whatever the machine's byte order: 0x01020304 goes out as 04 03 02
// 01.
void putU32(std::vector<OdUInt8>& out, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

// Where an element's own fields begin: after its head and, for a complex
// record, its child count.
std::size_t ownFieldsAt(const OdDgElement& e) { return e.displayHeader().size() + (e.isComplex() ? 4 : 0); }

// Tells an opening tag from the other uses of '<': '/', '!' and '?' start an end tag, a
// declaration or comment, and a processing instruction. Blanks and control characters are refused
// by the comparison with the space.
bool isNameStart(wchar_t c) { return c != L'/' && c != L'!' && c != L'?' && c > L' ' && c != L'>'; }
} // namespace

// Returns string literals, so the caller must not free them. A value without a case of its own
// gives "unknown".
const char* odDgSchemaRecordStateText(OdDgSchemaRecordState state)
{
  switch (state)
  {
  case OdDgSchemaRecordState::kRead: return "read";
  case OdDgSchemaRecordState::kTooShort: return "record too short for its six words";
  case OdDgSchemaRecordState::kWrongMagic: return "record is not an XML container record";
  case OdDgSchemaRecordState::kTooLarge: return "payload size beyond the limit";
  case OdDgSchemaRecordState::kCutShort: return "stored size beyond the record";
  case OdDgSchemaRecordState::kChunksMissing: return "continuation chunks missing";
  case OdDgSchemaRecordState::kChunksDoNotAddUp: return "continuation chunks do not add up to the payload";
  case OdDgSchemaRecordState::kDocumentUnreadable: return "document does not read";
  case OdDgSchemaRecordState::kForeignRoot: return "document root is not ECSchema";
  default: return "unknown";
  }
}

// Reads the six words and the bytes stored behind them, without looking at chunks. The record is
// reset first, and on a failure after the length check the words stay filled in while `held` stays
// empty. setXmlText relies on that to carry words over from a record that does not read.
OdDgSchemaRecordState odDgReadSchemaRecord(const OdUInt8* fields, std::size_t size, OdDgSchemaRecord& record)
{
  record = OdDgSchemaRecord();
  // Six words of four bytes each. The subtraction of 24 further down cannot wrap because of this
  // test.
  if (!fields || size < 24)
    return OdDgSchemaRecordState::kTooShort;
  OdByteReader r(fields, size);
  record.word0 = r.readU32();
  record.magic = r.readU32();
  record.word2 = r.readU32();
  record.checksum = r.readU32();
  record.payloadSize = r.readU32();
  record.storedSize = r.readU32();
  if (record.magic != kOdDgSchemaRecordMagic)
    return OdDgSchemaRecordState::kWrongMagic;
  // Tested before anything is allocated, so a size word taken from the record cannot ask for more
  // than the limit.
  if (record.payloadSize > kOdDgSchemaPayloadLimit)
    return OdDgSchemaRecordState::kTooLarge;
  if (record.storedSize > record.payloadSize)
    return OdDgSchemaRecordState::kChunksDoNotAddUp;
  // Bytes beyond the stored size are accepted and ignored, which lets the pad byte of an odd
  // payload through: a stored size of 5 in 30 bytes of fields leaves 6 available.
  if (record.storedSize > size - 24)
    return OdDgSchemaRecordState::kCutShort;
  record.held.assign(fields + 24, fields + 24 + record.storedSize);
  return OdDgSchemaRecordState::kRead;
}

// Joins the held bytes and the chunks in the order of the vector; a chunk's form number is not
// consulted here. The record's sizes are tested again because a caller may pass a record that
// odDgReadSchemaRecord did not fill. The payload is empty on every failure.
OdDgSchemaRecordState odDgAssembleSchemaPayload(const OdDgSchemaRecord& record,
                                                const std::vector<OdDgSchemaChunk>& chunks,
                                                std::vector<OdUInt8>& payload)
{
  payload.clear();
  if (record.held.size() != record.storedSize || record.storedSize > record.payloadSize ||
      record.payloadSize > kOdDgSchemaPayloadLimit)
    return OdDgSchemaRecordState::kChunksDoNotAddUp;
  if (!record.continued())
  {
    payload = record.held;
    return OdDgSchemaRecordState::kRead;
  }
  if (chunks.empty())
    return OdDgSchemaRecordState::kChunksMissing;
  // Summed in 64 bits, so adding 32-bit size words cannot wrap round to a total that seems to fit.
  // With 100 bytes held and a payload of 250, chunks of 100 and 50 pass, while 100 and 60 stop at
  // 260.
  OdUInt64 total = record.storedSize;
  for (const OdDgSchemaChunk& p : chunks)
  {
    // A chunk may hold more data than its size word says; the surplus is left out when the payload
    // is joined. Less data is an error, since the copy below would run past its end.
    if (p.sizeWord > p.data.size())
      return OdDgSchemaRecordState::kChunksDoNotAddUp;
    total += p.sizeWord;
    if (total > record.payloadSize)
      return OdDgSchemaRecordState::kChunksDoNotAddUp;
  }
  if (total != record.payloadSize)
    return OdDgSchemaRecordState::kChunksDoNotAddUp;
  payload.reserve(record.payloadSize);
  payload = record.held;
  for (const OdDgSchemaChunk& p : chunks)
    payload.insert(payload.end(), p.data.begin(), p.data.begin() + static_cast<std::ptrdiff_t>(p.sizeWord));
  return OdDgSchemaRecordState::kRead;
}

// The counterpart of odDgReadSchemaRecord and odDgAssembleSchemaPayload. With C for the chunk
// size, a payload of exactly C stays whole in the record, and one of 2C + 10 bytes leaves C in the
// record and makes chunk 1 of C bytes and chunk 2 of 10. A payload over the limit throws before
// the outputs are touched.
void odDgComposeSchemaRecord(OdUInt32 word0, OdUInt32 word2, const std::vector<OdUInt8>& payload,
                             std::vector<OdUInt8>& fields, std::vector<OdDgSchemaChunk>& chunks)
{
  if (payload.size() > kOdDgSchemaPayloadLimit)
    throw OdError(eInvalidInput);
  const std::size_t n = payload.size();
  const bool split = n > kOdDgSchemaChunkSize;
  const std::size_t stored = split ? kOdDgSchemaChunkSize : n;
  // The checksum covers the zero byte that follows an odd payload.
  OdUInt32 checksum = 0;
  if (n % 2)
  {
    std::vector<OdUInt8> padded(payload);
    padded.push_back(0);
    checksum = odDgXorChecksum32(padded);
  }
  else
    checksum = odDgXorChecksum32(payload);
  fields.clear();
  fields.reserve(24 + stored + 1);
  putU32(fields, word0);
  putU32(fields, kOdDgSchemaRecordMagic);
  putU32(fields, word2);
  putU32(fields, checksum);
  putU32(fields, static_cast<OdUInt32>(n));
  putU32(fields, static_cast<OdUInt32>(stored));
  fields.insert(fields.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(stored));
  // The pad is not counted in the size words: a payload of 5 bytes gives 24 + 5 + 1 = 30 bytes of
  // fields, with both sizes 5. A split payload gets no pad in the record.
  if (!split && n % 2)
    fields.push_back(0);
  chunks.clear();
  // Chunk forms count from 1. For a payload held whole, `from` already equals `n`, so no chunk is
  // made.
  for (std::size_t from = stored, form = 1; from < n; from += kOdDgSchemaChunkSize, ++form)
  {
    OdDgSchemaChunk p;
    const std::size_t length = std::min(kOdDgSchemaChunkSize, n - from);
    p.form = static_cast<OdUInt32>(form);
    p.sizeWord = static_cast<OdUInt32>(length);
    p.data.assign(payload.begin() + static_cast<std::ptrdiff_t>(from),
                  payload.begin() + static_cast<std::ptrdiff_t>(from + length));
    chunks.push_back(std::move(p));
  }
}

// Finds the first opening tag without parsing the document. The name is returned as written, a
// namespace prefix included, and is empty when there is no such tag. For <?xml
// version="1.0"?><ECSchema a="1"> the declaration is skipped and the name ends at the blank:
// ECSchema.
OdString odDgXmlRootName(const OdString& text)
{
  const wchar_t* s = text.c_str();
  const std::size_t n = static_cast<std::size_t>(text.getLength());
  std::size_t i = 0;
  while (i < n)
  {
    if (s[i] != L'<')
    {
      ++i;
      continue;
    }
    if (i + 1 < n && isNameStart(s[i + 1]))
    {
      std::size_t end = i + 1;
      while (end < n && s[end] > L' ' && s[end] != L'>' && s[end] != L'/')
        ++end;
      return OdString(s + i + 1, static_cast<int>(end - i - 1));
    }
    // A declaration, comment or processing instruction: skip to its end.
    const wchar_t* close = (i + 3 < n && s[i + 1] == L'!' && s[i + 2] == L'-' && s[i + 3] == L'-') ? L"-->" : L">";
    // Searched in place: a declaration comes first, and a copy of the rest
    // would be the whole document.
    const std::wstring_view rest(s + i + 1, n - i - 1);
    const std::size_t at = rest.find(close);
    if (at == std::wstring_view::npos)
      return OdString();
    // The 1 is there because the search began one past the '<'. In <?xml?><R> the '>' is found at
    // 5 of the rest, so i becomes 0 + 1 + 5 + 1 = 7, the '<' of the root.
    i += 1 + at + std::wcslen(close);
  }
  return OdString();
}

// Unpacks the container and accepts its text only when the root is ECSchema. `text` is cleared
// first and set last, so it is empty for every state but kRead. Only OdError is turned into a
// state; other exceptions pass through.
OdDgSchemaRecordState odDgReadSchemaDocument(const std::vector<OdUInt8>& payload, OdString& text)
{
  text.empty();
  OdDgTagDefinitionXmlPtr container = OdDgTagDefinitionXml::createObject();
  try
  {
    container->readFromBytes(payload);
  }
  catch (const OdError&)
  {
    return OdDgSchemaRecordState::kDocumentUnreadable;
  }
  const OdString root = odDgXmlRootName(container->getXmlText());
  if (root.isEmpty())
    return OdDgSchemaRecordState::kDocumentUnreadable;
  if (root != L"ECSchema")
    return OdDgSchemaRecordState::kForeignRoot;
  text = container->getXmlText();
  return OdDgSchemaRecordState::kRead;
}

// Packs the text into a payload. Given a previous payload, its container is read first and only
// then given the new text, so the text is set on the container already held and not on a new one.
std::vector<OdUInt8> odDgWriteSchemaDocument(const OdString& text, const std::vector<OdUInt8>* previous)
{
  OdDgTagDefinitionXmlPtr container = OdDgTagDefinitionXml::createObject();
  if (previous)
  {
    try
    {
      container->readFromBytes(*previous);
    }
    catch (const OdError&)
    {
      // The failed read may have left the container half filled, so a new one takes its place.
      container = OdDgTagDefinitionXml::createObject();
    }
  }
  container->setXmlText(text);
  std::vector<OdUInt8> out;
  container->writeToBytes(out);
  return out;
}

// ---------------------------------------------------------------------------

void OdDgSchemaRecordWriter::store(OdDgElement& e, OdUInt32 word0, OdUInt32 word2, const std::vector<OdUInt8>& payload)
{
  // Replaces the element's fields and chunk children with those of the payload. Composing and the
  // tests for a database and a registered component class come before the first change, so a throw
  // from them leaves the element as it was. The caller must have the element open for write and
  // must drop its cached document afterwards.
  std::vector<OdUInt8> fields;
  std::vector<OdDgSchemaChunk> chunks;
  odDgComposeSchemaRecord(word0, word2, payload, fields, chunks);
  if (!chunks.empty() && !e.elementId().database())
    throw OdError(eNoDatabase);
  OdRxClass* cls = OdDgDgnStoreComponent::desc();
  if (!chunks.empty() && !cls)
    throw OdError(eNotInitializedYet);
  const OdResult res = e.rebuildOwnFields(ownFieldsAt(e), fields);
  if (res != eOk)
    throw OdError(res);
  // Walks a copy of the child list, because removeChildId changes the list itself. Children of
  // another element type stay, and so keep their places ahead of the new chunks.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(e.childIds()))
  {
    OdDgElementPtr child = id.openObject(kDgForWrite);
    if (!child.isNull() && child->getElementType() == 38)
    {
      child->erase(true);
      e.removeChildId(id);
    }
  }
  if (chunks.empty())
  {
    // A record that is already complex stays so even when no chunk is needed; its count word must
    // then match the children left.
    if (e.isComplex())
    {
      std::vector<OdUInt8> count;
      putU32(count, static_cast<OdUInt32>(e.childIds().size()));
      e.patchRecord(OdDgRecord::kHeaderSize, count.data(), count.size());
    }
    return;
  }
  if (!e.isComplex())
  {
    // The record takes components: its count word goes in front of the
    // fields.
    std::vector<OdUInt8> own(4, 0);
    own.insert(own.end(), fields.begin(), fields.end());
    // Both copies of the flags must agree that the record is complex. From here on ownFieldsAt
    // counts four bytes more, which is why the rebuild starts at the display header's end and
    // brings a zero count word along.
    e.m_disp.flags = static_cast<OdUInt16>(e.m_disp.flags | OdDgRecord::kComplexFlag);
    e.m_header.flags = e.m_disp.flags;
    const OdResult again = e.rebuildOwnFields(e.displayHeader().size(), own);
    if (again != eOk)
      throw OdError(again);
  }
  // Appended in rising form order, the order in which loaded() later walks the children to join
  // the payload.
  for (const OdDgSchemaChunk& p : chunks)
  {
    OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::cast(cls->create().get());
    c->setFormWord(p.form);
    c->setSizeWord(p.sizeWord);
    const OdResult set = c->setData(p.data.data(), static_cast<OdUInt32>(p.data.size()));
    if (set != eOk)
      throw OdError(set);
    e.appendChild(c.get());
  }
  // The count comes last, when the chunks are in the list, and covers every child: two others and
  // three chunks give 5.
  std::vector<OdUInt8> count;
  putU32(count, static_cast<OdUInt32>(e.childIds().size()));
  e.patchRecord(OdDgRecord::kHeaderSize, count.data(), count.size());
}

// ---------------------------------------------------------------------------

void OdDgSchemaBearing::initSchemaRecord(OdUInt32 word2)
{
  // An empty payload fits in the six words alone, so this needs no chunks and works for an element
  // outside a database.
  OdDgSchemaRecordWriter::store(m_self, 0, word2, std::vector<OdUInt8>());
  m_haveLoaded = false;
}

// Loads first, so a changed record is noticed before the number is returned. The number rises with
// each fresh read, even one that yields the same text; equal numbers mean the same read.
OdUInt64 OdDgSchemaBearing::documentGeneration() const
{
  std::lock_guard<std::recursive_mutex> lock(m_loadMutex);
  loaded();
  return m_generation;
}

// Returns the cached read, or reads again when the key differs. The reference points into the
// cache and the next read overwrites it, so callers hold the mutex until they have copied what
// they need; the mutex is recursive because this method locks it too.
const OdDgSchemaBearing::Loaded& OdDgSchemaBearing::loaded() const
{
  std::lock_guard<std::recursive_mutex> lock(m_loadMutex);
  const OdDgByteArray& r = m_self.recordBytes();
  const std::size_t at = ownFieldsAt(m_self);
  const std::size_t end = std::min(OdDgRecordFields::fieldsEnd(m_self), r.size());
  // A record that ends before its own fields gives a null pointer and size 0, which
  // odDgReadSchemaRecord reports as too short.
  const OdUInt8* fields = (end > at) ? r.data() + at : nullptr;
  const std::size_t size = (end > at) ? end - at : 0;
  // The words, the record's length and the chunks' handles, lengths and
  // heads tell whether the record is the one read last (a chunk's data
  // changed in place, at the same length, is not seen: only this writer
  // changes them).
  std::vector<OdUInt8> key(fields, fields + std::min<std::size_t>(size, 24));
  putU32(key, static_cast<OdUInt32>(r.size()));
  // A child adds its handle in two halves, then its length and up to 96 leading bytes. One that is
  // erased or does not open adds the handle alone, so erasing a chunk changes the key as well.
  for (const OdDgElementId& id : m_self.childIds())
  {
    const OdUInt64 h = id.getHandle();
    putU32(key, static_cast<OdUInt32>(h));
    putU32(key, static_cast<OdUInt32>(h >> 32));
    // A chunk changed in place shows in its length or its words.
    OdDgElementPtr child = id.isErased() ? OdDgElementPtr() : id.openObject();
    if (child.isNull())
      continue;
    const OdDgByteArray& c = child->recordBytes();
    putU32(key, static_cast<OdUInt32>(c.size()));
    key.insert(key.end(), c.begin(), c.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(c.size(), 96)));
  }
  // Failed reads are cached like good ones: a record that does not read is not tried again until
  // its key changes or a write drops the cache.
  if (m_haveLoaded && key == m_loadedKey)
    return m_loaded;
  // Built aside and moved into the cache at the end, so an exception on the way leaves the earlier
  // result and its key together.
  Loaded l;
  l.state = odDgReadSchemaRecord(fields, size, l.record);
  if (l.state == OdDgSchemaRecordState::kRead)
  {
    std::vector<OdDgSchemaChunk> chunks;
    if (l.record.continued())
    {
      // Only chunks up to the payload size are held: a hostile file cannot
      // make us copy more than it claims.
      OdUInt64 held = l.record.storedSize;
      for (const OdDgElementId& id : m_self.childIds())
      {
        if (id.isErased())
          continue;
        OdDgElementPtr child = id.openObject();
        const OdDgDgnStoreComponent* chunk = dynamic_cast<const OdDgDgnStoreComponent*>(child.get());
        if (!chunk)
          continue;
        // The words and the data from one read of the chunk's fields: each
        // getter reads them all again, data included.
        OdDgDgnStoreComponent::Fields f;
        if (!chunk->readFields(f))
        {
          // One more than the payload size can never match it, so an unreadable chunk ends as
          // kChunksDoNotAddUp below.
          held = OdUInt64(l.record.payloadSize) + 1;
          break;
        }
        OdDgSchemaChunk p;
        p.form = f.formWord;
        p.sizeWord = f.sizeWord;
        held += p.sizeWord;
        if (held > l.record.payloadSize)
          break;
        p.data = std::move(f.data);
        chunks.push_back(std::move(p));
      }
      // For a payload of 1000 with 400 stored, no chunk children leave `held` at 400 and give
      // kChunksMissing; a single chunk of 300 gives 700 and kChunksDoNotAddUp.
      if (held != l.record.payloadSize)
        l.state = chunks.empty() && held == l.record.storedSize ? OdDgSchemaRecordState::kChunksMissing
                                                                : OdDgSchemaRecordState::kChunksDoNotAddUp;
    }
    if (l.state == OdDgSchemaRecordState::kRead)
      l.state = odDgAssembleSchemaPayload(l.record, chunks, l.payload);
    // When the document itself fails, the assembled payload is still kept: getXmlData returns it,
    // and setXmlText offers it as the previous container.
    if (l.state == OdDgSchemaRecordState::kRead)
      l.state = odDgReadSchemaDocument(l.payload, l.text);
  }
  if (l.state != OdDgSchemaRecordState::kRead)
    l.text.empty();
  m_loaded = std::move(l);
  m_loadedKey = std::move(key);
  m_haveLoaded = true;
  ++m_generation;
  return m_loaded;
}

OdDgSchemaRecordState OdDgSchemaBearing::getStorageState() const
{
  std::lock_guard<std::recursive_mutex> lock(m_loadMutex);
  return loaded().state;
}

std::vector<OdUInt8> OdDgSchemaBearing::getXmlData() const
{
  std::lock_guard<std::recursive_mutex> lock(m_loadMutex);
  return loaded().payload;
}

OdString OdDgSchemaBearing::getXmlText() const
{
  std::lock_guard<std::recursive_mutex> lock(m_loadMutex);
  return loaded().text;
}

// The default: no document is waiting, so the two methods below fall back on the stored one.
bool OdDgSchemaBearing::pendingDocument(OdString&) const { return false; }

OdString OdDgSchemaBearing::currentXmlText() const
{
  OdString text;
  return pendingDocument(text) ? text : getXmlText();
}

// A pending text is packed into the stored container, as setXmlText would do it, but nothing is
// written to the element.
std::vector<OdUInt8> OdDgSchemaBearing::currentXmlData() const
{
  OdString text;
  if (!pendingDocument(text))
    return getXmlData();
  const std::vector<OdUInt8> held = getXmlData();
  return odDgWriteSchemaDocument(text, held.empty() ? nullptr : &held);
}

// The words may be filled in although the state is a failure; getStorageState tells which.
OdDgSchemaRecord OdDgSchemaBearing::getStoredRecord() const
{
  std::lock_guard<std::recursive_mutex> lock(m_loadMutex);
  return loaded().record;
}

// Copies the raw bytes without going through the cache, so it also serves a record that does not
// read.
std::vector<OdUInt8> OdDgSchemaBearing::getRecordFields() const
{
  const OdDgByteArray& r = m_self.recordBytes();
  const std::size_t at = ownFieldsAt(m_self);
  const std::size_t end = std::min(OdDgRecordFields::fieldsEnd(m_self), r.size());
  return end > at ? std::vector<OdUInt8>(r.begin() + static_cast<std::ptrdiff_t>(at),
                                         r.begin() + static_cast<std::ptrdiff_t>(end))
                  : std::vector<OdUInt8>();
}

// Refusals by result code come before assertWriteEnabled, so a refused text leaves the element
// untouched. The root name must match exactly; one with a prefix is refused. The size tests mirror
// those that would make the store throw, though other failures there still arrive as OdError.
OdResult OdDgSchemaBearing::setXmlText(const OdString& text)
{
  std::lock_guard<std::recursive_mutex> lock(m_loadMutex);
  if (odDgXmlRootName(text) != L"ECSchema")
    return eInvalidInput;
  const Loaded& now = loaded();
  const std::vector<OdUInt8> payload =
    odDgWriteSchemaDocument(text, now.payload.empty() ? nullptr : &now.payload);
  if (payload.size() > kOdDgSchemaChunkSize && !m_self.elementId().database())
    return eNoDatabase;
  if (payload.size() > kOdDgSchemaPayloadLimit)
    return eInvalidInput;
  m_self.assertWriteEnabled();
  // Only a record too short for its words has none to keep. One with a wrong magic, for example,
  // keeps its own first and third words while the store writes the right magic between them. Both
  // are copied out of the cache before the store changes the element.
  const OdUInt32 word0 = now.state == OdDgSchemaRecordState::kTooShort ? 0 : now.record.word0;
  const OdUInt32 word2 = now.state == OdDgSchemaRecordState::kTooShort ? kOdDgSchemaRecordWord2 : now.record.word2;
  OdDgSchemaRecordWriter::store(m_self, word0, word2, payload);
  // A schema or library is known again when its file is read by the
  // extended element type its record carries, as the files do; one that
  // lacks it (made here, or an older schema) takes it with its document.
  if (!m_self.hasXAttribute(kExtendedTypeHandler) &&
      (m_kind == OdDgSchemaElementKind::kECSchema || m_kind == OdDgSchemaElementKind::kItemTypeLibrary))
    setWriteExtendedTypeFlag(true);
  m_modified = true;
  // Forces the next call of loaded() to read the record just written, and so raises the
  // generation.
  m_haveLoaded = false;
  return eOk;
}

// Rewrites the two free words and, if given, the container's leading data, leaving the XML text
// alone. It needs a document that reads fully; without `leading` the payload goes back byte for
// byte.
OdResult OdDgSchemaBearing::setRecordLayout(OdUInt32 word0, OdUInt32 word2, const std::vector<OdUInt8>* leading)
{
  std::lock_guard<std::recursive_mutex> lock(m_loadMutex);
  const Loaded& now = loaded();
  if (now.state != OdDgSchemaRecordState::kRead)
    return eNotApplicable;
  std::vector<OdUInt8> payload = now.payload;
  if (leading)
  {
    // The payload read, so its container reads again.
    OdDgTagDefinitionXmlPtr container = OdDgTagDefinitionXml::createObject();
    container->readFromBytes(now.payload);
    container->setLeadingData(std::make_shared<const std::vector<OdUInt8>>(*leading));
    container->writeToBytes(payload);
  }
  if (payload.size() > kOdDgSchemaChunkSize && !m_self.elementId().database())
    return eNoDatabase;
  if (payload.size() > kOdDgSchemaPayloadLimit)
    return eInvalidInput;
  m_self.assertWriteEnabled();
  OdDgSchemaRecordWriter::store(m_self, word0, word2, payload);
  m_modified = true;
  m_haveLoaded = false;
  return eOk;
}

// Looks at the first X-attribute of the handler only. None, or one of another class, gives an
// empty string, so an absent text and an empty one look the same to the caller.
OdString OdDgSchemaBearing::stringXAttribute(OdUInt32 handler) const
{
  const std::vector<OdDgXAttributePtr> list = m_self.getXAttributeObjects(handler);
  const OdDgStringXAttribute* s = list.empty() ? nullptr : dynamic_cast<const OdDgStringXAttribute*>(list.front().get());
  return s ? s->getString() : OdString();
}

OdString OdDgSchemaBearing::getStoredName() const { return stringXAttribute(kNameHandler); }

OdString OdDgSchemaBearing::getStoredVersion() const { return stringXAttribute(kVersionHandler); }

void OdDgSchemaBearing::setStringXAttribute(OdUInt32 handler, const OdString& text)
{
  const std::vector<OdDgXAttributePtr> list = m_self.getXAttributeObjects(handler);
  const OdDgStringXAttribute* first =
    list.empty() ? nullptr : dynamic_cast<const OdDgStringXAttribute*>(list.front().get());
  // An unchanged text returns before assertWriteEnabled, so setting the same value needs no
  // element open for write.
  if (first && first->getString() == text)
    return;
  OdRxClass* cls = nullptr;
  // The handler decides the class of the new X-attribute; any other handler throws before the
  // element is changed.
  switch (handler)
  {
  case kNameHandler: cls = OdDgItemLibNameXAttribute::desc(); break;
  case kVersionHandler: cls = OdDgItemLibVersionXAttribute::desc(); break;
  case kProviderHandler: cls = OdDgItemLibProviderXAttribute::desc(); break;
  default: throw OdError(eInvalidInput);
  }
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgStringXAttribute> x = OdDgStringXAttribute::cast(cls->create().get());
  if (x.isNull())
    throw OdError(eNotThatKindOfClass);
  x->setString(text);
  // A replaced X-attribute keeps the id of the one it replaces.
  x->setXAttributeId(list.empty() ? 1 : list.front()->getXAttributeId());
  m_self.assertWriteEnabled();
  m_self.setXAttributes(handler, {OdDgXAttributePtr(x.get())});
}

void OdDgSchemaBearing::setStoredName(const OdString& name) { setStringXAttribute(kNameHandler, name); }

void OdDgSchemaBearing::setStoredVersion(const OdString& version) { setStringXAttribute(kVersionHandler, version); }

// The first string X-attribute decides: a provider with another text counts as flag off, although
// an attribute is there.
bool OdDgSchemaBearing::getWriteProviderFlag() const
{
  for (const OdDgXAttributePtr& x : m_self.getXAttributeObjects(kProviderHandler))
    if (const OdDgStringXAttribute* s = dynamic_cast<const OdDgStringXAttribute*>(x.get()))
      return s->getString() == kProviderText;
  return false;
}

void OdDgSchemaBearing::setWriteProviderFlag(bool on)
{
  // Off is done only when no attribute is left. With another provider's text held, the flag
  // already reads false, yet switching it off goes on and removes that text.
  if (on == getWriteProviderFlag() && (on || !m_self.hasXAttribute(kProviderHandler)))
    return;
  if (on)
    setStringXAttribute(kProviderHandler, kProviderText);
  else
  {
    m_self.assertWriteEnabled();
    m_self.removeXAttributes(kProviderHandler);
  }
}

OdString OdDgSchemaBearing::getStoredProvider() const { return stringXAttribute(kProviderHandler); }

// An empty provider removes the X-attribute instead of storing an empty string, and needs no write
// access when there is none.
void OdDgSchemaBearing::setStoredProvider(const OdString& provider)
{
  if (!provider.isEmpty())
  {
    setStringXAttribute(kProviderHandler, provider);
    return;
  }
  if (!m_self.hasXAttribute(kProviderHandler))
    return;
  m_self.assertWriteEnabled();
  m_self.removeXAttributes(kProviderHandler);
}

bool OdDgSchemaBearing::getWriteExtendedTypeFlag() const
{
  for (const OdDgXAttributeEntry& x : m_self.getXAttributes(kExtendedTypeHandler))
  {
    if (x.data.size() < 4)
      return false;
    // Low byte first, so the bytes 00 00 34 EC give 0xEC340000. Each byte is widened before its
    // shift, which keeps the top one out of a signed int's sign bit.
    const OdUInt32 v = OdUInt32(x.data[0]) | OdUInt32(x.data[1]) << 8 | OdUInt32(x.data[2]) << 16 |
                       OdUInt32(x.data[3]) << 24;
    return v == kSchemaExtendedType;
  }
  return false;
}

void OdDgSchemaBearing::setWriteExtendedTypeFlag(bool on)
{
  // As with the provider flag, off still removes an attribute that holds another type, and on
  // replaces it.
  if (on == getWriteExtendedTypeFlag() && (on || !m_self.hasXAttribute(kExtendedTypeHandler)))
    return;
  m_self.assertWriteEnabled();
  if (!on)
  {
    m_self.removeXAttributes(kExtendedTypeHandler);
    return;
  }
  OdRxClass* cls = OdDgExtendedElementTypeXAttribute::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgExtendedElementTypeXAttribute> x = OdDgExtendedElementTypeXAttribute::cast(cls->create().get());
  x->setExtendedTypeId(kSchemaExtendedType);
  const std::vector<OdDgXAttributePtr> list = m_self.getXAttributeObjects(kExtendedTypeHandler);
  // The new attribute takes over the id of the first one held, or 1 when there was none.
  x->setXAttributeId(list.empty() ? 1 : list.front()->getXAttributeId());
  m_self.setXAttributes(kExtendedTypeHandler, {OdDgXAttributePtr(x.get())});
}
