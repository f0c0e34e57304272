/*
 * Keeps the summary and document summary property sets of a compound file in memory and moves them
 * to and from its streams. Reading merges: a stream is parsed apart, its values replace held ones
 * of the same id or name, and the rest stays, constructor defaults included. Narrow strings depend
 * on the code page in property 1 of their section, so a merge converts those whose code page no
 * longer fits. Streams are reached through the chunks of a root block or directly by file name, as
 * the thumbnail functions do.
 */
#include "database/DgSummaryInformation.h"

#include <algorithm>

#include "database/DgDatabase.h"

#include "record/DgBlock.h"
#include "record/DgChunk.h"
#include "record/DgCompoundStorage.h"
#include "record/DgRecordNumbers.h"
#include "OdByteReader.h"
#include "OdCodePage.h"
#include "OdError.h"
#include "OdRxClass.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgSummaryInformation, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDocumentSummaryInformation, OdRxObject)

namespace
{
const OdInt64 kMsecPerDay = 86400000;

// The application that writes the files of this system.
const wchar_t* const kApplicationName = L"RIR AVU ZEV 22.12.0.0";
const wchar_t* const kCompanyName = L"Rure Roradu Vizuvaru";

OdPropertyValue int16Property(OdInt16 value)
{
  OdPropertyValue v;
  v.kind = OdPropertyValue::kInt16;
  v.type = 2;
  v.integer = value;
  return v;
}

// Gives 0 when the section states no code page as a 16-bit number. The cast undoes the sign: a
// value held as -535 comes back as code page 65001.
OdUInt16 codePageOf(const OdPropertyMap& section)
{
  const auto cp = section.find(1);
  if (cp != section.end() && cp->second.kind == OdPropertyValue::kInt16)
    return OdUInt16(cp->second.integer);
  return 0;
}

// The pointer leads into the map itself. It is good until that entry is erased or the whole map is
// replaced, as a successful readStream does.
const OdPropertyValue* find(const OdPropertyMap& map, OdUInt32 id)
{
  const auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

// Narrow strings hold bytes of the code page they were read under. When a
// read leaves a section with another code page, such strings are held as the
// wide strings they stand for: written as bytes under the new code page (or
// as 16-bit units under 1200) they would say something else.
void keepTextsReadable(OdPropertyMap& merged, const OdPropertyMap& fresh, OdUInt16 freshCodePage,
                       OdUInt16 oldCodePage)
{
  // The merged section already carries the code page of the new stream, if that stream states one.
  // Example: strings held under 1252 meet a stream under 1251. The held ones it does not replace
  // become wide strings, while the ones it brings stay narrow.
  const OdUInt16 codePage = codePageOf(merged);
  for (auto& [id, value] : merged)
  {
    if (value.kind != OdPropertyValue::kNarrowString)
      continue;
    // An id present in the new stream has that stream's bytes; any other value still has the bytes
    // of the earlier state.
    const OdUInt16 source = fresh.count(id) ? freshCodePage : oldCodePage;
    if (source != codePage)
      value = odDgMakeTextProperty(odDgPropertyText(&value, source));
  }
}

// Universal time, so that the stored dates do not depend on the local time zone.
OdTimeStamp now()
{
  OdTimeStamp t(OdTimeStamp::kInitUniversalTime);
  return t;
}
} // namespace

OdPropertyValue odDgMakeTextProperty(const OdString& text)
{
  OdPropertyValue v;
  v.kind = OdPropertyValue::kWideString;
  v.type = 31;
  v.wide = text;
  return v;
}

OdPropertyValue odDgMakeInt32Property(OdUInt32 type, OdInt32 value)
{
  OdPropertyValue v;
  v.kind = OdPropertyValue::kInt32;
  v.type = type;
  v.integer = value;
  return v;
}

OdPropertyValue odDgMakeInt64Property(OdUInt32 type, OdInt64 value)
{
  OdPropertyValue v;
  v.kind = OdPropertyValue::kInt64;
  v.type = type;
  v.integer = value;
  return v;
}

// Gives text for the two string kinds and an empty string for null or any other kind, so a number
// does not show up as text. The code page matters for narrow strings only; an unknown one is read
// as 1252.
OdString odDgPropertyText(const OdPropertyValue* value, OdUInt16 codePage)
{
  if (!value)
    return OdString();
  if (value->kind == OdPropertyValue::kWideString)
    return value->wide;
  if (value->kind != OdPropertyValue::kNarrowString)
    return OdString();
  OdCodePageId page = odCodePageFromWindowsNumber(codePage);
  if (page == CP_UNDEFINED)
    page = CP_ANSI_1252;
  return OdString(value->narrow, page);
}

// Turns a stored property into the object form handed to callers; odDgStoredProperty is the way
// back. The type number travels beside the value because the kind cannot replace it: a property of
// type 19, for example, is held as kInt32.
OdDgPropertyValuePtr odDgPropertyObject(OdUInt32 id, const OdPropertyValue& stored, const OdString& name)
{
  OdVariant value;
  switch (stored.kind)
  {
  case OdPropertyValue::kBoolean: value.setBool(stored.boolean); break;
  case OdPropertyValue::kInt8: value.setInt8(OdInt8(stored.integer)); break;
  case OdPropertyValue::kInt16: value.setInt16(OdInt16(stored.integer)); break;
  case OdPropertyValue::kInt32: value.setInt32(OdInt32(stored.integer)); break;
  case OdPropertyValue::kInt64: value.setInt64(stored.integer); break;
  case OdPropertyValue::kDouble: value.setDouble(stored.real); break;
  case OdPropertyValue::kNarrowString: value.setAnsiString(OdAnsiString(stored.narrow)); break;
  case OdPropertyValue::kWideString: value.setString(stored.wide); break;
  case OdPropertyValue::kBytes:
  {
    OdBinaryData bytes;
    bytes.resize(static_cast<unsigned>(stored.bytes.size()));
    std::copy(stored.bytes.begin(), stored.bytes.end(), bytes.begin());
    value.setByteArray(bytes);
    break;
  }
  case OdPropertyValue::kNone: break;
  }
  OdDgPropertyValuePtr made = makePropertyValue(id, OdUInt16(stored.type), value);
  made->setName(name);
  return made;
}

// A variant of a type not listed here yields a property with its type number set but no kind or
// value assigned.
OdPropertyValue odDgStoredProperty(const OdDgPropertyValue& property)
{
  OdPropertyValue v;
  v.type = property.getType();
  const OdVariant& value = property.getValue();
  switch (value.varType())
  {
  case OdVariant::kBool: v.kind = OdPropertyValue::kBoolean; v.boolean = value.getBool(); break;
  case OdVariant::kInt8: v.kind = OdPropertyValue::kInt8; v.integer = value.getInt8(); break;
  case OdVariant::kInt16: v.kind = OdPropertyValue::kInt16; v.integer = value.getInt16(); break;
  case OdVariant::kInt32: v.kind = OdPropertyValue::kInt32; v.integer = value.getInt32(); break;
  case OdVariant::kInt64: v.kind = OdPropertyValue::kInt64; v.integer = value.getInt64(); break;
  case OdVariant::kDouble: v.kind = OdPropertyValue::kDouble; v.real = value.getDouble(); break;
  case OdVariant::kAnsiString: v.kind = OdPropertyValue::kNarrowString; v.narrow = value.getAnsiString().str(); break;
  case OdVariant::kString: v.kind = OdPropertyValue::kWideString; v.wide = value.getString(); break;
  case OdVariant::kByteArray:
  {
    const OdBinaryData& bytes = value.getByteArray();
    v.kind = OdPropertyValue::kBytes;
    v.bytes.assign(bytes.begin(), bytes.end());
    break;
  }
  default:
    break;
  }
  return v;
}

namespace
{
// The bytes of the named stream of a root block: null without one.
const OdDgByteArray* propertySetStream(const OdDgBaseBlock* file, const wchar_t* name)
{
  // A missing block is an error, a missing stream is not: the caller gets null and takes it as
  // nothing to read.
  if (!file)
    throw OdError(eNullObjectPointer);
  const OdDgBaseChunk* chunk = file->findChunk(OdString(name));
  // Points at the chunk's own bytes, not at a copy, so the block must outlive the use of the
  // result.
  return chunk ? &chunk->getData() : nullptr;
}

// The named stream of a root block holds `bytes` from now on: the stream
// the block has, or a new one it is given.
void putPropertySetStream(OdDgBaseBlock* file, const wchar_t* name, const OdDgByteArray& bytes)
{
  if (!file)
    throw OdError(eNullObjectPointer);
  const OdString streamName(name);
  OdDgBaseChunkPtr chunk(file->findChunk(streamName));
  const bool fresh = chunk.isNull();
  if (fresh)
    chunk = OdDgBaseChunk::createForStream(streamName);
  if (chunk.isNull())
    return;
  // Emptied before the write, so that a set shorter than the last one leaves no old bytes at its
  // end.
  chunk->resize(0);
  if (!bytes.empty() && chunk->write(0, bytes.data(), static_cast<OdUInt32>(bytes.size())) != eOk)
    throw OdError(eInvalidInput, OdString("A stream of the DGN file could not be filled: ") + streamName);
  // A new chunk joins the block only after it is filled; if the write throws, the block does not
  // get a half-made stream.
  if (fresh)
    file->addChunk(chunk.get());
}
} // namespace

// True also when the block has no such stream, and the held values then stay as they are. False
// means that the stream is there but could not be parsed.
bool OdDgSummaryInformation::readFromFile(const OdDgBaseBlock* file)
{
  const OdDgByteArray* stream = propertySetStream(file, kSummaryInformationStream);
  return !stream || readStream(*stream);
}

// Not const, unlike its counterpart in the document summary, because writing stamps property 13.
void OdDgSummaryInformation::writeToFile(OdDgBaseBlock* file)
{
  OdDgByteArray stream;
  writeStream(stream);
  putPropertySetStream(file, kSummaryInformationStream, stream);
}

bool OdDgDocumentSummaryInformation::readFromFile(const OdDgBaseBlock* file)
{
  const OdDgByteArray* stream = propertySetStream(file, kDocumentSummaryInformationStream);
  return !stream || readStream(*stream);
}

void OdDgDocumentSummaryInformation::writeToFile(OdDgBaseBlock* file) const
{
  OdDgByteArray stream;
  writeStream(stream);
  putPropertySetStream(file, kDocumentSummaryInformationStream, stream);
}

// The pointer leads to the database's own object; no ownership passes to the caller, and changes
// take effect in the database.
OdDgSummaryInformation* getDatabaseSummaryInformation(OdDgDatabase* database)
{
  return database ? &database->summaryInfo() : nullptr;
}

OdDgDocumentSummaryInformation* getDatabaseDocumentSummaryInformation(OdDgDatabase* database)
{
  return database ? &database->documentSummaryInfo() : nullptr;
}

// ---------------------------------------------------------------------------

OdDgSummaryInformation::OdDgSummaryInformation()
{
  // Wide strings do not need this code page; it is what codePageOf reports for the section until a
  // stream brings another.
  m_properties[1] = int16Property(1200);
  m_properties[0x80000000u] = odDgMakeInt32Property(19, 1033);
  m_properties[18] = odDgMakeTextProperty(kApplicationName);
  m_properties[9] = odDgMakeTextProperty(L"1");
  m_properties[10] = odDgMakeInt64Property(64, 0);
  m_properties[11] = odDgMakeInt64Property(64, 0);
  // One clock reading serves both dates, so a new set starts with 12 and 13 equal. Later writes
  // move 13 alone.
  const OdTimeStamp created = now();
  setDate(12, created);
  setDate(13, created);
}

bool OdDgSummaryInformation::readStream(const OdDgByteArray& stream)
{
  // Read apart first: a stream that fails half-way changes nothing.
  OdPropertyMap fresh;
  std::map<OdUInt32, OdString> names;
  try
  {
    if (!odReadSummaryInformation(stream.data(), stream.size(), fresh, names))
      return false;
  }
  catch (const OdError&)
  {
    return false;
  }
  OdPropertyMap merged = m_properties;
  for (const auto& [id, value] : fresh)
    merged[id] = value;
  // Has to run before m_properties is replaced, since the old code page is still read from it.
  keepTextsReadable(merged, fresh, codePageOf(fresh), codePageOf(m_properties));
  m_properties = std::move(merged);
  // Names are merged only once the stream has been accepted; those for ids that it does not name
  // are kept.
  for (const auto& [id, name] : names)
    m_names[id] = name;
  return true;
}

// Property 13 takes the current time on every write, even when nothing else has changed, so two
// writes of the same set can differ.
void OdDgSummaryInformation::writeStream(OdDgByteArray& stream)
{
  setDate(13, now());
  stream.clear();
  odWriteSummaryInformation(m_properties, m_names, stream);
}

OdString OdDgSummaryInformation::text(OdUInt32 id) const
{
  return odDgPropertyText(getProperty(id), codePageOf(m_properties));
}

// The common way in for the setters of this class. Any name held for the id is dropped along with
// the old value.
void OdDgSummaryInformation::store(OdUInt32 id, const OdPropertyValue& value)
{
  m_properties[id] = value;
  m_names.erase(id);
}

void OdDgSummaryInformation::setText(OdUInt32 id, const OdString& s)
{
  store(id, odDgMakeTextProperty(s));
}

// A property that is missing or not held as a 64-bit number gives the zero time stamp instead of
// an error.
OdTimeStamp OdDgSummaryInformation::date(OdUInt32 id) const
{
  const OdPropertyValue* v = getProperty(id);
  if (!v || v->kind != OdPropertyValue::kInt64)
    return OdTimeStamp();
  return fileTimeToTimeStamp(OdUInt64(v->integer));
}

void OdDgSummaryInformation::setDate(OdUInt32 id, const OdTimeStamp& t)
{
  OdInt64 value = 0;
  if (!t.isZero())
  {
    // Whole seconds; an instant before 1970 has no place in this form and is
    // read back as the zero time stamp either way.
    const OdInt64 seconds = timeStampToTimeT(t);
    // Seconds since 1970 become file time ticks: 10 seconds after the start of 1970 gives 10 *
    // kDgFileTicksPerSecond + kDgFileTime1970. The zero time stamp skips this and is stored as 0.
    value = seconds < 0 ? 0 : OdInt64(OdUInt64(seconds) * kDgFileTicksPerSecond + kDgFileTime1970);
  }
  store(id, odDgMakeInt64Property(64, value));
}

OdTimeStamp OdDgSummaryInformation::getTotalEditingTime() const
{
  const OdPropertyValue* v = getProperty(10);
  if (!v || v->kind != OdPropertyValue::kInt64 || v->integer <= 0)
    return OdTimeStamp();
  OdTimeStamp t;
  // The number is taken as milliseconds and split into days and the time of day, with parts of a
  // second dropped. Example: 90061500 gives 90061500 / 86400000 = 1 day, and 90061 % 86400 = 3661
  // seconds, passed on as 3661000 milliseconds.
  t.setJulianDate(OdUInt32(v->integer / kMsecPerDay), OdUInt32(((v->integer / 1000) % 86400) * 1000));
  return t;
}

void OdDgSummaryInformation::setTotalEditingTime(const OdTimeStamp& duration)
{
  store(10, odDgMakeInt64Property(64, duration.isZero() ? 0 : duration.packedValue()));
}

// Only a 32-bit value counts; a missing property and one of another kind both read as 0.
OdInt32 OdDgSummaryInformation::getSecurity() const
{
  const OdPropertyValue* v = getProperty(19);
  return v && v->kind == OdPropertyValue::kInt32 ? OdInt32(v->integer) : 0;
}

void OdDgSummaryInformation::setSecurity(OdInt32 value)
{
  store(19, odDgMakeInt32Property(19, value));
}

OdDgByteArray OdDgSummaryInformation::getThumbnailBitmap() const
{
  const OdPropertyValue* v = getProperty(17);
  // The first eight bytes are a marker and a format, so anything shorter cannot be a thumbnail.
  if (!v || v->kind != OdPropertyValue::kBytes || v->bytes.size() < 8)
    return OdDgByteArray();
  OdByteReader r(v->bytes.data(), v->bytes.size());
  const OdUInt32 marker = r.readU32();
  const OdUInt32 format = r.readU32();
  // Clipboard data: Windows formats (-1), a DIB (8) or a bitmap (2).
  if (marker != 0xFFFFFFFFu || (format != 8 && format != 2))
    return OdDgByteArray();
  // Callers get the bitmap without its eight-byte prefix, in the same form that setThumbnailBitmap
  // takes.
  return OdDgByteArray(v->bytes.begin() + 8, v->bytes.end());
}

void OdDgSummaryInformation::setThumbnailBitmap(const OdDgByteArray& bitmap)
{
  // An empty bitmap means no thumbnail: the property is removed, not stored as a bare prefix.
  if (bitmap.empty())
  {
    m_properties.erase(17);
    m_names.erase(17);
    return;
  }
  OdPropertyValue v;
  v.kind = OdPropertyValue::kBytes;
  v.type = 71;
  // The prefix that getThumbnailBitmap tests: marker 0xFFFFFFFF, then format 8 with its low byte
  // first. A bitmap of 100 bytes is thus stored as 108. The setter writes format 8 whatever the
  // bytes hold, while the getter accepts 2 as well.
  v.bytes = {0xFF, 0xFF, 0xFF, 0xFF, 8, 0, 0, 0};
  v.bytes.insert(v.bytes.end(), bitmap.begin(), bitmap.end());
  store(17, v);
}

const OdPropertyValue* OdDgSummaryInformation::getProperty(OdUInt32 id) const
{
  return find(m_properties, id);
}

// Ids 10, 12, 13 and 19 are written by setters that fix their kind, and the getters rely on that
// kind; 11 is refused along with them. Those setters call store directly, so the refusal meets
// only callers of this method.
void OdDgSummaryInformation::setProperty(OdUInt32 id, const OdPropertyValue& value)
{
  if ((id >= 10 && id <= 13) || id == 19)
    throw OdError(eNotApplicable);
  store(id, value);
}

// ---------------------------------------------------------------------------

OdDgDocumentSummaryInformation::OdDgDocumentSummaryInformation()
{
  m_summary.first[1] = int16Property(1200);
  m_summary.first[0x80000000u] = odDgMakeInt32Property(19, 1033);
  m_summary.first[15] = odDgMakeTextProperty(kCompanyName);
}

bool OdDgDocumentSummaryInformation::readStream(const OdDgByteArray& stream)
{
  OdDocumentSummary fresh;
  try
  {
    if (!odReadDocumentSummaryInformation(stream.data(), stream.size(), fresh))
      return false;
  }
  catch (const OdError&)
  {
    return false;
  }
  // The merge works on a copy, so m_summary changes in one step at the end.
  OdDocumentSummary summary = m_summary;
  for (const auto& [id, value] : fresh.first)
    summary.first[id] = value;
  keepTextsReadable(summary.first, fresh.first, codePageOf(fresh.first), codePageOf(m_summary.first));

  // The user-defined section: unnamed values by id, named ones by name; its
  // strings, named ones included, are in that section's code page.
  const OdUInt16 oldUserCodePage = codePageOf(m_summary.second);
  const OdUInt16 freshUserCodePage = codePageOf(fresh.second);
  for (const auto& [id, value] : fresh.second)
    summary.second[id] = value;
  for (const OdNamedProperty& p : fresh.named)
  {
    bool replaced = false;
    for (OdNamedProperty& existing : summary.named)
      if (existing.name == p.name)
      {
        // The whole entry is taken over, its id included, so a property keeps its place in the
        // list but may change its id.
        existing = p;
        replaced = true;
        break;
      }
    if (!replaced)
      summary.named.push_back(p);
  }
  keepTextsReadable(summary.second, fresh.second, freshUserCodePage, oldUserCodePage);
  const OdUInt16 userCodePage = codePageOf(summary.second);
  for (OdNamedProperty& p : summary.named)
  {
    // A replaced entry carries the bytes of the new stream, so the name decides which code page
    // its string was read under. Named values need this loop of their own because
    // keepTextsReadable goes by id.
    bool isFresh = false;
    for (const OdNamedProperty& f : fresh.named)
      isFresh = isFresh || f.name == p.name;
    const OdUInt16 source = isFresh ? freshUserCodePage : oldUserCodePage;
    if (p.value.kind == OdPropertyValue::kNarrowString && source != userCodePage)
      p.value = odDgMakeTextProperty(odDgPropertyText(&p.value, source));
  }
  m_summary = std::move(summary);
  // Raises the counter for new ids and does not lower it. With three named properties it becomes
  // at least 3, so the next id tried is 5 or higher.
  if (m_nextEntry < m_summary.named.size())
    m_nextEntry = OdUInt32(m_summary.named.size());
  return true;
}

void OdDgDocumentSummaryInformation::writeStream(OdDgByteArray& stream) const
{
  stream.clear();
  odWriteDocumentSummaryInformation(m_summary, stream);
}

OdString OdDgDocumentSummaryInformation::text(OdUInt32 id) const
{
  return odDgPropertyText(getProperty(id), codePageOf(m_summary.first));
}

const OdPropertyValue* OdDgDocumentSummaryInformation::getProperty(OdUInt32 id) const
{
  return find(m_summary.first, id);
}

void OdDgDocumentSummaryInformation::setProperty(OdUInt32 id, const OdPropertyValue& value)
{
  m_summary.first[id] = value;
}

// The result points into the list of named properties. Adding, removing or reading in properties
// may move the entries, so it should not be kept across such calls.
const OdPropertyValue* OdDgDocumentSummaryInformation::getUserDefinedProperty(const OdString& name) const
{
  for (const OdNamedProperty& p : m_summary.named)
    if (p.name == name)
      return &p.value;
  return nullptr;
}

// A null value removes the property, and does nothing when the name is unknown. An existing name
// gets the new value in place; only a new name takes a new id.
void OdDgDocumentSummaryInformation::setUserDefinedProperty(const OdString& name, const OdPropertyValue* value)
{
  for (auto it = m_summary.named.begin(); it != m_summary.named.end(); ++it)
  {
    if (it->name != name)
      continue;
    if (value)
      it->value = *value;               // the entry, and so its id, stays
    else
      m_summary.named.erase(it);
    return;
  }
  if (!value)
    return;
  // An id the section already holds would be written twice: such entries
  // are passed over.
  auto used = [&](OdUInt32 id) {
    if (m_summary.second.count(id))
      return true;
    for (const OdNamedProperty& p : m_summary.named)
      if (p.id == id)
        return true;
    return false;
  };
  // New ids start at 2, clear of id 1, which holds the code page. With an empty section the first
  // property gets id 2 and the counter moves to 1, so the next gets 3. If an unnamed value already
  // has id 2, the first one gets 3.
  while (used(m_nextEntry + 2))
    ++m_nextEntry;
  m_summary.named.push_back({name, m_nextEntry + 2, *value});
  ++m_nextEntry;
}

// Holds the named properties only; unnamed values of the section are not in it. The entries are
// built for the call, so a change to them reaches this object only through
// setUserDefinedProperties.
OdRxDictionaryPtr OdDgDocumentSummaryInformation::getUserDefinedProperties() const
{
  OdRxDictionaryPtr dictionary = odrxCreateRxDictionary();
  for (const OdNamedProperty& p : m_summary.named)
    dictionary->putAt(p.name, odDgPropertyObject(p.id, p.value, p.name).get());
  return dictionary;
}

// Replaces the whole list and does not merge: a held property that the dictionary lacks is gone
// afterwards, and a null dictionary removes them all.
void OdDgDocumentSummaryInformation::setUserDefinedProperties(const OdRxDictionary* properties)
{
  // Every entry is checked before anything is taken, so that a refused
  // dictionary leaves the held properties as they were.
  std::vector<OdNamedProperty> named;
  OdUInt32 nextEntry = 0;
  if (properties)
  {
    for (OdRxDictionaryIteratorPtr it = properties->newIterator(); !it->done(); it->next())
    {
      OdRxObjectPtr object = it->object();
      OdDgPropertyValuePtr value = OdDgPropertyValue::cast(object.get());
      if (value.isNull())
        throw OdError_NotThatKindOfClass(object.isNull() ? nullptr : object->isA(), OdDgPropertyValue::desc());
      // As for one property put in: an id the unnamed part of the section
      // holds would be written twice, so it is passed over.
      OdUInt32 id = it->id() + 2;
      auto used = [&](OdUInt32 candidate) {
        if (m_summary.second.count(candidate))
          return true;
        for (const OdNamedProperty& p : named)
          if (p.id == candidate)
            return true;
        return false;
      };
      // An iterator id of 3 asks for property id 5; if that is taken, 6 is tried, and so on. Ids
      // given earlier in this loop count as taken too.
      while (used(id))
        ++id;
      // The chosen id is also written into the caller's property object, which then agrees with
      // the stored entry.
      value->setId(id);
      named.push_back({it->getKey(), id, odDgStoredProperty(*value)});
      // Keeps the counter just behind the highest id: id 5 gives 4, and setUserDefinedProperty
      // then starts at 4 + 2 = 6.
      nextEntry = std::max(nextEntry, id - 1);
    }
  }
  m_summary.named = std::move(named);
  m_nextEntry = nextEntry;
}

OdString OdDgDocumentSummaryInformation::userDefinedText(const OdString& name) const
{
  // The user-defined section has a code page of its own, which may differ from the one that text()
  // uses.
  return odDgPropertyText(getUserDefinedProperty(name), codePageOf(m_summary.second));
}

// ---------------------------------------------------------------------------

namespace
{
// The bytes of a root stream of a compound file; false when the file is no
// compound file or lacks the stream.
bool rootStreamBytes(const OdString& fileName, const wchar_t* name, OdDgByteArray& bytes)
{
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFile(fileName);
  if (root.isNull())
    return false;
  OdDgOle2StreamPtr stream = root->openStream(OdString(name));
  if (stream.isNull())
    return false;
  bytes.resize(stream->size());
  // An empty stream still counts as found; it is the parser that decides what to make of no bytes.
  if (!bytes.empty())
    stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return true;
}

template <class T>
std::unique_ptr<T> readFromFile(const OdString& fileName, const wchar_t* name)
{
  OdDgByteArray bytes;
  // Null tells the caller that there is no compound file or no such stream. A result alone does
  // not prove that the stream could be read.
  if (!rootStreamBytes(fileName, name, bytes))
    return nullptr;
  std::unique_ptr<T> result(new T);
  result->readStream(bytes);                 // a damaged stream leaves the defaults
  return result;
}
} // namespace

std::unique_ptr<OdDgSummaryInformation> readSummaryInformation(const OdString& fileName)
{
  return readFromFile<OdDgSummaryInformation>(fileName, kSummaryInformationStream);
}

std::unique_ptr<OdDgDocumentSummaryInformation> readDocumentSummaryInformation(const OdString& fileName)
{
  return readFromFile<OdDgDocumentSummaryInformation>(fileName, kDocumentSummaryInformationStream);
}

// The bitmap is cleared first, so it is empty whenever the result is false. False covers a file
// that is no compound file, a missing stream and a set without a usable thumbnail alike.
bool odDgReadThumbnailFromFile(const OdString& fileName, OdDgByteArray& bitmap)
{
  bitmap.clear();
  std::unique_ptr<OdDgSummaryInformation> si = readSummaryInformation(fileName);
  if (!si)
    return false;
  bitmap = si->getThumbnailBitmap();
  return !bitmap.empty();
}

// Rewrites the summary stream with the new thumbnail; an empty bitmap takes the thumbnail out.
// False means that the file could not be opened as a storage for writing. Later failures to create
// the stream or commit throw a file error.
bool odDgWriteThumbnailToFile(const OdString& fileName, const OdDgByteArray& bitmap)
{
  OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFileForWriting(fileName);
  if (root.isNull())
    return false;
  OdDgSummaryInformation si;
  OdDgOle2StreamPtr stream = root->openStream(OdString(kSummaryInformationStream));
  // The set in the file is read in first, so that its other properties are written back and not
  // lost with the old stream.
  if (!stream.isNull())
  {
    OdDgByteArray bytes(stream->size());
    if (!bytes.empty())
      stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
    si.readStream(bytes);                    // a damaged stream is replaced by the defaults
  }
  else
  {
    stream = root->createStream(OdString(kSummaryInformationStream));
    if (stream.isNull())
      throw OdError_FileException(eFileAccessErr, fileName);
  }
  si.setThumbnailBitmap(bitmap);
  OdDgByteArray out;
  // This also stamps property 13, so changing the thumbnail changes that date as well.
  si.writeStream(out);
  // Every object here is of the portable kind the open made.
  auto* impl = static_cast<OdDgOle2StreamPortableImpl*>(stream.get());
  // Cut to nothing before the new bytes go in: when the thumbnail shrinks or is removed, the old
  // end of the stream would otherwise remain.
  impl->setLength(0);
  stream->putBytes(out.data(), static_cast<OdUInt32>(out.size()));
  stream.release();
  try
  {
    odDgOle2Commit(root.get());
  }
  catch (const OdError&)
  {
    // The error is replaced by one that names the file, which the commit's own error need not do.
    throw OdError_FileException(eFileAccessErr, fileName);
  }
  return true;
}
