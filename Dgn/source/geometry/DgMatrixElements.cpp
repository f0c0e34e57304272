// Matrix headers and integer data over their record bytes.
#include "elements/DgElement.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "storage/DgFiler.h"
#include "elements/DgMatrixDoubleData.h"
#include "elements/DgRecordFields.h"
#include "OdMemoryStream.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "geometry/DgMatrixElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdByteWriter.h"
#include "storage/DgRecordTypeRules.h"

using namespace OdDgRecordFields;

// ---------------------------------------------------------------------------
// Integer data section

bool EMatrixIntData::read(const OdUInt8* bytes, std::size_t size)
{
  // 88 bytes are the fixed head: 2 for the leading word, 70 reserved, then four 32-bit words (16).
  // A shorter buffer cannot even name its count.
  if (!bytes || size < kHeadSize)
    return false;
  OdByteReader r(bytes, size);
  // Parsing fills a local object that replaces *this in the last step, so a failed read leaves the
  // previous contents as they were.
  EMatrixIntData d;
  d.m_leading = static_cast<OdInt16>(r.readU16());
  for (OdUInt8& b : d.m_reserved)
    b = r.readU8();
  const OdUInt32 count = r.readU32();
  d.m_intValue = r.readU32();
  d.m_flags = r.readU32();
  d.m_trailing = r.readU32();
  // The count is checked against the bytes before anything is allocated.
  if (count > r.remaining() / 4)
    return false;
  // Dividing the remaining bytes, instead of multiplying the count, keeps a huge count from
  // overflowing the test. With 100 bytes, 12 follow the head, so counts up to 3 pass; a count of 2
  // also passes, and the 4 bytes left over are ignored here and kept by store().
  d.m_values.resize(count);
  for (OdInt32& v : d.m_values)
    v = static_cast<OdInt32>(r.readU32());
  *this = std::move(d);
  return true;
}

// Applies the record limit and then shares sectionBytes(): 32518 values pass, 32519 throw before
// any byte is produced.
std::vector<OdUInt8> EMatrixIntData::toBytes() const
{
  if (m_values.size() > kMaxValues)
    throw OdError(eInvalidInput);
  return sectionBytes();
}

// Writes the fields in the order read() takes them, so the two must change together. The count is
// not a stored field but comes from the vector, so it cannot disagree with the values that follow:
// 3 values give 88 + 12 = 100 bytes.
std::vector<OdUInt8> EMatrixIntData::sectionBytes() const
{
  std::vector<OdUInt8> out;
  out.reserve(kHeadSize + 4 * m_values.size());
  putU16(out, static_cast<OdUInt16>(m_leading));
  out.insert(out.end(), m_reserved, m_reserved + sizeof(m_reserved));
  putU32(out, static_cast<OdUInt32>(m_values.size()));
  putU32(out, m_intValue);
  putU32(out, m_flags);
  putU32(out, m_trailing);
  for (OdInt32 v : m_values)
    putU32(out, static_cast<OdUInt32>(v));
  return out;
}

// ---------------------------------------------------------------------------
// Integer data element

OdDgMatrixIntegerData::OdDgMatrixIntegerData()
{
  initNewRecord(102, 0, false);
  // The record has to exist first, because store() places the section by the display header. The
  // default section carries flag word 0x10, which reads back as type nibble 0 and subtype nibble
  // 1.
  store(EMatrixIntData());
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

// The section starts directly behind the display header; unlike the matrix header's fields, no
// component count comes in between.
std::size_t OdDgMatrixIntegerData::fieldsAt() const { return m_disp.size(); }

bool OdDgMatrixIntegerData::hasData() const
{
  // Testing end > at before subtracting matters: both are unsigned, and a record ending before its
  // fields would otherwise give an enormous length.
  const std::size_t at = fieldsAt(), end = fieldsEnd(*this);
  EMatrixIntData d;
  return end > at && d.read(m_record.data() + at, end - at);
}

// Parses the record anew on each call and returns a separate object; edits to it reach the record
// only through store(). The result of read() is ignored on purpose of the defaults: without a
// whole section the caller gets an empty one, and a setter that stores it back gives the record a
// complete section.
EMatrixIntData OdDgMatrixIntegerData::data() const
{
  EMatrixIntData d;
  const std::size_t at = fieldsAt(), end = fieldsEnd(*this);
  if (end > at)
    d.read(m_record.data() + at, end - at);
  return d;
}

namespace
{
// Puts a new field section at `at` in place of the one that ended at
// `oldEnd`: the bytes stored after the old section up to the linkages
// (files keep a word there) and the linkages stay behind the new one.
void replaceSection(OdDgByteArray& record, CDGDispHeader& disp, OdDgElementHeader& header, std::size_t at,
                    std::size_t oldEnd, std::size_t fieldsStop, const std::vector<OdUInt8>& fields)
{
  // Tail and linkages are copied out first, since both sit behind the old section and move when
  // the new one has a different length.
  OdDgByteArray tail, linkages;
  if (oldEnd < fieldsStop && fieldsStop <= record.size())
    tail.assign(record.begin() + static_cast<std::ptrdiff_t>(oldEnd),
                record.begin() + static_cast<std::ptrdiff_t>(fieldsStop));
  const OdUInt64 attrStart = header.attributeStart();
  // The smaller of the real size and the size the header states bounds the linkages, so a header
  // that claims too much does not lead past the buffer.
  const OdUInt64 end = std::min<OdUInt64>(record.size(), header.recordSize());
  if (attrStart >= at && attrStart < end)
    linkages.assign(record.begin() + static_cast<std::ptrdiff_t>(attrStart),
                    record.begin() + static_cast<std::ptrdiff_t>(end));
  // The part before the section is kept byte for byte; if the record is shorter than `at`, the gap
  // stays zero.
  OdDgByteArray out(at, 0);
  std::copy(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(std::min(at, record.size())), out.begin());
  out.insert(out.end(), fields.begin(), fields.end());
  out.insert(out.end(), tail.begin(), tail.end());
  // Header offsets count 16-bit words, so the fixed part is padded to an even length before the
  // linkages are attached.
  if (out.size() & 1)
    out.push_back(0);
  const std::size_t fixed = out.size();
  out.insert(out.end(), linkages.begin(), linkages.end());
  if (out.size() & 1)
    out.push_back(0);
  // Both values are in words and leave out the first 4 bytes. With 200 bytes before the linkages
  // and 10 bytes of linkages, attributeOffset is (200 - 4) / 2 = 98 and wordsToFollow is (210 - 4)
  // / 2 = 103.
  disp.attributeOffset = static_cast<OdUInt32>((fixed - 4) / 2);
  disp.wordsToFollow = static_cast<OdUInt32>((out.size() - 4) / 2);
  // The element header repeats these two display header values and must stay equal to them; the
  // callers then run syncHeaderBytes().
  header.attributeOffset = disp.attributeOffset;
  header.wordsToFollow = disp.wordsToFollow;
  record.swap(out);
}
} // namespace

void OdDgMatrixIntegerData::store(const EMatrixIntData& d)
{
  // The section is rebuilt whole: its length follows the value count (the
  // limit is the write's, and the setters' own).
  const std::vector<OdUInt8> fields = d.sectionBytes();
  const std::size_t at = fieldsAt();
  const std::size_t fieldsStop = fieldsEnd(*this);
  std::size_t oldEnd = at;
  EMatrixIntData old;
  // The old section's real length comes from its own count: with 2 values it ends 88 + 8 = 96
  // bytes after `at`, and whatever lies between there and fieldsStop is carried over as the tail.
  // If the old bytes do not parse, the whole stretch up to fieldsStop is replaced and no tail is
  // kept.
  if (fieldsStop > at && old.read(m_record.data() + at, fieldsStop - at))
    oldEnd = at + EMatrixIntData::kHeadSize + 4 * old.values().size();
  else
    oldEnd = fieldsStop;
  replaceSection(m_record, m_disp, m_header, at, oldEnd, fieldsStop, fields);
  // The rebuilt record may have a new length and its linkages a new position, so header bytes and
  // linkages are brought up to date after the replacement, not before.
  syncHeaderBytes();
  readLinkages();
}

void OdDgMatrixIntegerData::setIntValue(OdUInt32 v)
{
  // The setters share one order: write check, parse, edit, store, mark modified. A refused write
  // check therefore leaves the record untouched.
  assertWriteEnabled();
  EMatrixIntData d = data();
  d.setIntValue(v);
  store(d);
  setModified(true);
}

// Replaces the bits under the mask and keeps the rest of the flag word. Setting type nibble 3 on
// 0x10 gives (0x10 & ~0xF) | 3 = 0x13; setting subtype nibble 2 after that gives 0x23.
void OdDgMatrixIntegerData::setFlagBits(OdUInt32 mask, OdUInt32 bits)
{
  assertWriteEnabled();
  EMatrixIntData d = data();
  d.setFlagWord((d.flagWord() & ~mask) | (bits & mask));
  store(d);
  setModified(true);
}

void OdDgMatrixIntegerData::setValues(const std::vector<OdInt32>& values)
{
  assertWriteEnabled();
  // Tested before the record is parsed or rebuilt, so an oversized list changes nothing.
  if (values.size() > EMatrixIntData::kMaxValues)
    throw OdError(eInvalidInput);
  EMatrixIntData d = data();
  d.values() = values;
  store(d);
  setModified(true);
}

OdDgValuesForWrite<OdDgMatrixIntegerData, OdInt32> OdDgMatrixIntegerData::getValuesForWrite()
{
  assertWriteEnabled();
  return OdDgValuesForWrite<OdDgMatrixIntegerData, OdInt32>(*this);
}

// Same path as setValues() without the limit, so an element may exceed it while being edited;
// writeRecord() is where the count is then refused.
void OdDgMatrixIntegerData::holdValues(const std::vector<OdInt32>& values)
{
  assertWriteEnabled();
  EMatrixIntData d = data();
  d.values() = values;
  store(d);
  setModified(true);
}

void OdDgMatrixIntegerData::writeRecord(OdDgByteArray& record) const
{
  // The count is taken from the record as it stands, which also covers values stored through
  // holdValues(), and the check comes before the base class puts anything into the output.
  if (data().values().size() > EMatrixIntData::kMaxValues)
    throw OdError(eInvalidInput);
  OdDgElement::writeRecord(record);
}

// ---------------------------------------------------------------------------
// Header

OdDgMatrixHeader::OdDgMatrixHeader()
{
  initNewRecord(101, 0, false);
  // The component count, the leading word and reserved block, then the
  // five fields.
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);
  // Behind the display header come 4 bytes of component count, 72 for the leading word and
  // reserved block, and 20 for the five 32-bit fields.
  const std::size_t size = CDGDispHeader::kHeaderSize + 4 + 72 + 20;
  // The two word counts are equal because a new header has no linkages.
  m_disp.wordsToFollow = m_disp.attributeOffset = static_cast<OdUInt32>((size - 4) / 2);
  m_header.flags = m_disp.flags;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  m_header.attributeOffset = m_disp.attributeOffset;
  m_record.assign(size, 0);
  syncHeaderBytes();
  // The first three fields start at 1, the value their getters fall back to, since their setters
  // refuse 0. The record must already have its full size and the complex flag must be set, because
  // fieldAt() depends on that flag.
  for (int n = 0; n < 3; ++n)
  {
    const OdUInt8 one[4] = {1, 0, 0, 0};
    patchRecord(fieldAt(n), one, 4);
  }
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

// The component count is there only in a complex record, so its 4 bytes are added conditionally.
// For n = 2 in a complex header the offset is the display header size + 4 + 72 + 8.
std::size_t OdDgMatrixHeader::fieldAt(int n) const
{
  return m_disp.size() + (m_header.isComplex() ? 4 : 0) + 72 + 4 * static_cast<std::size_t>(n);
}

OdUInt32 OdDgMatrixHeader::field(int n, OdUInt32 fallback) const
{
  const std::size_t at = fieldAt(n);
  // A record too short for the field yields the fallback, so a truncated header still reads as 1
  // value per item and 1 item per row.
  if (fieldsEnd(*this) < at + 4)
    return fallback;
  OdUInt32 v = 0;
  // Assembled low byte first, whatever the machine's byte order: 2C 01 00 00 gives 300.
  for (int i = 0; i < 4; ++i)
    v |= OdUInt32(m_record[at + i]) << (8 * i);
  return v;
}

// Overwrites the four bytes in place; the record keeps its length, so no offsets need rebuilding.
// A zero is refused before the patch, and a patch that fails throws before the element is marked
// modified.
void OdDgMatrixHeader::setField(int n, OdUInt32 v, bool nonZero)
{
  assertWriteEnabled();
  if (nonZero && v == 0)
    throw OdError(eInvalidInput);
  OdUInt8 b[4];
  OdByteWriter(b, sizeof b).u32At(0, v);
  if (!patchRecord(fieldAt(n), b, 4))
    throw OdError(eInvalidInput);
  setModified(true);
}

void OdDgMatrixHeader::setValuesPerItem(OdUInt32 v) { setField(0, v, true); }
void OdDgMatrixHeader::setItemsPerRow(OdUInt32 v) { setField(1, v, true); }
void OdDgMatrixHeader::setTableKind(OdUInt32 v) { setField(2, v, true); }
void OdDgMatrixHeader::setAuxiliaryValue(OdUInt32 v) { setField(3, v, false); }
void OdDgMatrixHeader::setTableTag(OdUInt32 v) { setField(4, v, false); }

void OdDgMatrixHeader::add(OdDgElement* data)
{
  assertWriteEnabled();
  if (!data)
    throw OdError(eNullObjectPointer);
  OdDgDatabase* db = elementId().database();
  if (!db)
  {
    // Outside a database the header keeps the element itself.
    m_held.push_back(OdDgElementPtr(data));
    return;
  }
  // An element without a database is accepted here and joins the header's one below; one that
  // belongs to another database is refused.
  if (data->database() && data->database() != db)
    throw OdError(eWrongDatabase);
  OdDgElementId id = data->elementId();
  // Only an element without an id is added to the database; one already there keeps its id and
  // just gets this header as its owner.
  if (id.isNull())
    id = db->addElement(data, 0, elementId());
  data->storeOwnerId(elementId());
  // The largest int as position puts the element behind the existing children.
  insertChildAt(std::numeric_limits<int>::max(), id, false);
}

OdSmartPtr<OdDgElementIterator> OdDgMatrixHeader::createIterator(bool atBeginning, bool skipErased) const
{
  return newChildIterator(atBeginning, skipErased);
}

OdDgElementPtr OdDgMatrixHeader::clone() const
{
  // The data are copied with the record (copyRecordFrom).
  OdDgElementPtr copy = odDgCopyOfElement(*this);
  // The cast also fails for a null copy, so the caller gets either a matrix header or an
  // exception.
  if (!dynamic_cast<OdDgMatrixHeader*>(copy.get()))
    throw OdError(eNotThatKindOfClass);
  return copy;
}

void OdDgMatrixHeader::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  const OdDgMatrixHeader* source = dynamic_cast<const OdDgMatrixHeader*>(&other);
  // A header in a database taking a record back (undo) keeps its own data.
  if (!source || source == this || elementId().database())
    return;
  // The copy owns copies of the data, never the source's own elements.
  std::vector<OdDgElementPtr> sources = source->m_held;
  // Both kinds of data are gathered: elements held outside a database and children opened by id.
  // Erased children and those that do not open are skipped.
  for (const OdDgElementId& id : source->childIds())
    if (!id.isErased())
      if (OdDgElementPtr e = id.openObject())
        sources.push_back(e);
  // Child ids present on this header are dropped before the copies are taken in, so it does not
  // refer to data elements of a database it is not in.
  while (!childIds().empty())
    removeChildId(childIds().front());
  m_held.clear();
  for (const OdDgElementPtr& e : sources)
    if (OdDgElementPtr c = odDgCopyOfElement(*e))
      m_held.push_back(c);
}

// ---------------------------------------------------------------------------
// Double data: the flag word and value accessors over the record's section

EMatrixDoubleData OdDgMatrixDoubleData::data() const
{
  EMatrixDoubleData d;
  getData(d);
  return d;
}

// The common path of the double data setters: parse, apply the edit to a local object, check the
// limit, serialise, replace the section. The limit is tested after the edit but before the record
// is touched, so a refusal leaves the element unchanged.
void OdDgMatrixDoubleData::change(const std::function<void(EMatrixDoubleData&)>& edit, bool withinLimit)
{
  assertWriteEnabled();
  EMatrixDoubleData d = data();
  edit(d);
  if (withinLimit && d.values().size() > EMatrixDoubleData::kMaxValues)
    throw OdError(eInvalidInput);
  OdMemoryStreamPtr s = OdMemoryStream::create();
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(s.get(), nullptr);
  d.writeSection(*filer);
  // After writing, the stream position is the section's length; the stream is then rewound to read
  // the same bytes back.
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(s->tell()));
  s->seek(0, OdDb::kSeekFromStart);
  if (!bytes.empty())
    s->getBytes(bytes.data(), bytes.size());
  const std::size_t at = fieldsBegin();
  const std::size_t stop = fieldsEnd();
  EMatrixDoubleData old;
  // The double section has an 88-byte head and 8 bytes per value, so 3 values end 112 bytes after
  // `at`. Without a readable old section everything up to `stop` is replaced.
  const std::size_t oldEnd = getData(old) ? at + 88 + 8 * old.values().size() : stop;
  replaceSection(m_record, m_disp, m_header, at, std::min(oldEnd, stop), stop, bytes);
  syncHeaderBytes();
  readLinkages();
  setModified(true);
}

void OdDgMatrixDoubleData::setIntValue(OdUInt32 v)
{
  change([v](EMatrixDoubleData& d) { d.setIntValue(v); });
}
void OdDgMatrixDoubleData::setTypeNibble(OdUInt32 v)
{
  change([v](EMatrixDoubleData& d) { d.setTypeValue(v & 0xF); });
}
void OdDgMatrixDoubleData::setSubtypeNibble(OdUInt32 v)
{
  change([v](EMatrixDoubleData& d) { d.setSubTypeValue(v & 0xF); });
}
void OdDgMatrixDoubleData::setFlagBit8(bool on)
{
  change([on](EMatrixDoubleData& d) { d.setFlag8(on); });
}
void OdDgMatrixDoubleData::setValues(const std::vector<double>& values)
{
  // Refuses an oversized list before it is copied. The write check is repeated in this branch so
  // that a closed element reports that error first, as it does through change().
  if (values.size() > EMatrixDoubleData::kMaxValues)
  {
    assertWriteEnabled();
    throw OdError(eInvalidInput);
  }
  change([&values](EMatrixDoubleData& d) { d.values() = values; });
}
// These getters each parse the whole section again; a loop over the values should take one copy
// from getValues().
OdUInt32 OdDgMatrixDoubleData::getIntValue() const { return data().getIntValue(); }
OdUInt32 OdDgMatrixDoubleData::getTypeNibble() const { return data().getTypeValue(); }
OdUInt32 OdDgMatrixDoubleData::getSubtypeNibble() const { return data().getSubTypeValue(); }
bool OdDgMatrixDoubleData::getFlagBit8() const { return data().getFlag8(); }
std::vector<double> OdDgMatrixDoubleData::getValues() const { return data().values(); }
OdDgValuesForWrite<OdDgMatrixDoubleData, double> OdDgMatrixDoubleData::getValuesForWrite()
{
  assertWriteEnabled();
  return OdDgValuesForWrite<OdDgMatrixDoubleData, double>(*this);
}
void OdDgMatrixDoubleData::holdValues(const std::vector<double>& values)
{
  // Passing false skips the limit, so the element can hold an oversized list in memory.
  change([&values](EMatrixDoubleData& d) { d.values() = values; }, false);
}


void odDgRegisterMatrixLoadRules(std::vector<std::function<void()>>& undo)
{
  odDgAddRecordTypeRules(103, kDgRuleKeepsUnitScale, undo);
}
