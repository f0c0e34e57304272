// Reading and writing [MS-OLEPS] property sets.
#include "OdPropertySet.h"

#include <algorithm>
#include <cstring>

#include "OdAnsiString.h"
#include "OdError.h"

// Converts between the bytes of property-set streams and typed values, section tables and name
// dictionaries. Reading runs from the stream header to a section's table of ids and offsets, and
// from there to single values, whose places the caller finds by adding the section offset to the
// entry's offset. The section's code page has to be known before its type-30 strings and
// user-defined names are read, since it decides how their bytes are split into characters. Writing
// goes the other way: a section writer gathers values in a body with offsets relative to that
// body, and its flush turns them into section offsets once the size of the table is known.
const OdPropertySetFmtid OdPropertySetFmtid::kSummaryInformation = {
  {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
const OdPropertySetFmtid OdPropertySetFmtid::kDocSummaryInformation = {
  {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};
const OdPropertySetFmtid OdPropertySetFmtid::kUserDefinedProperties = {
  {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};

const wchar_t* const kSummaryInformationStream = L"\x0005SummaryInformation";
// The literal is in two pieces because D is a hex digit: in one piece the escape would run on as
// \x0005D and yield the single character 0x5D. The S of the other name is no hex digit, so that
// literal needs no split.
const wchar_t* const kDocumentSummaryInformationStream = L"\x0005" L"DocumentSummaryInformation";

bool OdPropertySetFmtid::operator==(const OdPropertySetFmtid& other) const
{
  return std::memcmp(bytes, other.bytes, 16) == 0;
}

// Compares every member, also those the kind does not use, so a leftover in an unused member makes
// two values differ. Two NaNs count as equal, which keeps a value equal to its own copy.
bool OdPropertyValue::operator==(const OdPropertyValue& other) const
{
  return kind == other.kind && type == other.type && boolean == other.boolean && integer == other.integer &&
         (real == other.real || (real != real && other.real != other.real)) && narrow == other.narrow &&
         wide == other.wide && bytes == other.bytes;
}

namespace
{
// Skips to the next multiple of 4 of the reader's bytes, or to their end.
void alignReader(OdByteReader& reader)
{
  // The outer remainder turns a pad of 4 into 0: position 10 gives 2, position 12 gives 0.
  const std::size_t pad = (4 - reader.position() % 4) % 4;
  // The last entry may end the bytes without its padding, so the skip is held to what remains.
  reader.skip(std::min(pad, reader.remaining()));
}

// 16-bit units of a wide text (characters beyond 16 bits as surrogate pairs).
std::vector<OdUInt16> unitsOf(const OdString& text)
{
  std::vector<OdUInt16> units;
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text.getAt(i));
    if (c >= 0x10000 && c <= 0x10FFFF)
    {
      // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten bits 0x200
      // give 0xDE00.
      units.push_back(OdUInt16(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(OdUInt16(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    else
    {
      units.push_back(OdUInt16(c));
    }
  }
  return units;
}

// Surrogate pairs are not joined: each half becomes a character of its own. unitsOf passes such
// halves through unchanged, so a text that was read is written back with the same units.
OdString wideOf(const std::vector<OdUInt16>& units)
{
  std::wstring text;
  text.reserve(units.size());
  for (OdUInt16 u : units)
    text.push_back(wchar_t(u));                          // widened without sign, as stored
  return OdString(text);
}

// Reads `count` 16-bit units and keeps the first `keep` of them, or, with
// stopAtZero, those before the first zero unit.
OdString readUnits(OdByteReader& reader, OdUInt64 count, OdUInt64 keep, bool stopAtZero)
{
  // Checked before the loop, so a damaged count fails here and not after the vector has grown. The
  // count is 64 bits wide, so callers can round a 32-bit length up without wrapping.
  reader.requireCount(count, 2);
  std::vector<OdUInt16> units;
  bool ended = false;
  for (OdUInt64 i = 0; i < count; ++i)
  {
    const OdUInt16 u = reader.readU16();
    if (i >= keep || (stopAtZero && u == 0))
      ended = true;
    // Units after the end are still read, only not kept, so the reader always finishes just behind
    // the stored field.
    if (!ended)
      units.push_back(u);
  }
  return wideOf(units);
}

// Appends little-endian values to a vector it holds by reference, whatever the byte order of the
// machine. align4 pads by the length of that whole vector, not from where this writer began.
class ByteWriter
{
public:
  explicit ByteWriter(std::vector<OdUInt8>& out)
    : m_out(out)
  {
  }
  void u8(OdUInt8 v) { m_out.push_back(v); }
  void u16(OdUInt16 v)
  {
    u8(OdUInt8(v));
    u8(OdUInt8(v >> 8));
  }
  void u32(OdUInt32 v)
  {
    for (int i = 0; i < 4; ++i)
      u8(OdUInt8(v >> (8 * i)));
  }
  void u64(OdUInt64 v)
  {
    for (int i = 0; i < 8; ++i)
      u8(OdUInt8(v >> (8 * i)));
  }
  void bytes(const void* p, std::size_t n)
  {
    const OdUInt8* b = static_cast<const OdUInt8*>(p);
    m_out.insert(m_out.end(), b, b + n);
  }
  void align4()
  {
    while (m_out.size() % 4)
      u8(0);
  }

private:
  std::vector<OdUInt8>& m_out;
};
} // namespace

bool odReadPropertySetHeader(OdByteReader& reader, OdPropertySetHeader& header)
{
  // The 28 fixed bytes are read before anything is judged, so shorter input throws instead of
  // answering false. The fields go into a local header, so the caller's stays unchanged in both
  // cases.
  const std::size_t start = reader.position();
  OdPropertySetHeader h;
  h.byteOrder = reader.readU16();
  h.version = reader.readU16();
  h.systemId = reader.readU32();
  reader.readBytes(h.classId, 16);
  const OdUInt32 count = reader.readU32();
  if (h.byteOrder != 0xFFFE || h.version != 0 || count == 0)
  {
    reader.seek(start);
    return false;
  }
  // Each section record takes 20 bytes: 16 of identifier and 4 of offset.
  reader.requireCount(count, 20);
  h.sections.reserve(count);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdPropertySetFmtid id;
    reader.readBytes(id.bytes, 16);
    h.sections.emplace_back(id, reader.readU32());
  }
  header = std::move(h);
  return true;
}

void odReadPropertySection(OdByteReader& reader, OdUInt32 sectionOffset, OdUInt32& size,
                           std::vector<OdPropertySectionEntry>& entries)
{
  // An offset equal to the size passes here and fails in the next read. The size read below is
  // handed on without being compared with the bytes present; that is left to the caller.
  if (sectionOffset > reader.size())
    throw OdError(eEndOfFile);
  reader.seek(sectionOffset);
  size = reader.readU32();
  const OdUInt32 count = reader.readU32();
  reader.requireCount(count, 8);
  entries.clear();
  entries.reserve(count);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdPropertySectionEntry e;
    e.id = reader.readU32();
    e.offset = reader.readU32();
    entries.push_back(e);
  }
}

// Fills a local value and moves it out only at the end, so an unknown type or a failed read leaves
// the caller's value as it was. Padding after the data is not consumed, and an unknown type leaves
// the reader just behind the type code, so seek to each entry's offset instead of reading values
// one after another.
bool odReadPropertyValue(OdByteReader& reader, OdPropertyValue& value, OdUInt16 codePage)
{
  OdPropertyValue v;
  v.type = reader.readU32();
  switch (v.type)
  {
  case 2:
  case 18:
    v.kind = OdPropertyValue::kInt16;
    // The sign follows the type: the bytes of 65001 read as -535 under type 2 and as 65001 under
    // type 18. Writing casts back to 16 bits, which gives the same bytes for both.
    v.integer = v.type == 2 ? OdInt64(reader.readI16()) : OdInt64(reader.readU16());
    break;
  case 3:
  case 19:
    v.kind = OdPropertyValue::kInt32;
    v.integer = v.type == 3 ? OdInt64(reader.readI32()) : OdInt64(reader.readU32());
    break;
  case 4:
    v.kind = OdPropertyValue::kDouble;
    v.real = reader.readFloat();
    break;
  case 5:
    v.kind = OdPropertyValue::kDouble;
    v.real = reader.readDouble();
    break;
  case 11:
    v.kind = OdPropertyValue::kBoolean;
    v.boolean = reader.readU16() != 0;
    break;
  case 20:
  case 21:
  case 64:
    v.kind = OdPropertyValue::kInt64;
    // Unsigned values of 2^63 and above turn negative here, but keep their bits and are written
    // back unchanged.
    v.integer = reader.readI64();
    break;
  case 30:
  {
    const OdUInt32 count = reader.readU32();
    if (codePage == 1200)
    {
      // The count is in bytes; an odd last byte belongs to no unit. Held
      // (and so written back) as the wide string it is.
      v.kind = OdPropertyValue::kWideString;
      v.type = 31;
      reader.requireCount(count, 1);
      v.wide = readUnits(reader, count / 2, count / 2, true);
      // A count of 7 gives three units and one byte to skip.
      reader.skip(count % 2);
      break;
    }
    v.kind = OdPropertyValue::kNarrowString;
    reader.requireCount(count, 1);
    const OdUInt8* p = reader.current();
    const OdUInt8* end = std::find(p, p + count, OdUInt8(0));
    v.narrow.assign(reinterpret_cast<const char*>(p), std::size_t(end - p));
    // Skips the full stored count, though the text may have ended at an earlier zero byte.
    reader.skip(count);
    break;
  }
  case 31:
  {
    v.kind = OdPropertyValue::kWideString;
    const OdUInt32 count = reader.readU32();
    // The first count - 1 units; the last is the terminator.
    v.wide = readUnits(reader, count, count ? count - 1 : 0, false);
    break;
  }
  case 65:
  case 71:
  {
    v.kind = OdPropertyValue::kBytes;
    const OdUInt32 count = reader.readU32();
    const std::size_t n = std::min<std::size_t>(count, reader.remaining());
    v.bytes.assign(reader.current(), reader.current() + n);
    reader.skip(n);
    break;
  }
  default:
    return false;
  }
  value = std::move(v);
  return true;
}

// Moves the reader and does not restore its position, so seek again before reading on.
OdUInt16 odReadSectionCodePage(OdByteReader& reader, OdUInt32 sectionOffset,
                               const std::vector<OdPropertySectionEntry>& entries, OdUInt16 fallback)
{
  // The last readable value of id 1 counts, as it is the one the section's
  // map keeps (and writes back): the strings are then read again the same way.
  OdUInt16 codePage = fallback;
  for (const OdPropertySectionEntry& e : entries)
  {
    if (e.id != 1)
      continue;
    // Added in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the check below.
    const OdUInt64 at = OdUInt64(sectionOffset) + e.offset;
    if (at > reader.size())
      throw OdError(eEndOfFile);
    reader.seek(static_cast<std::size_t>(at));
    OdPropertyValue value;
    // A later entry of another readable type resets the result to the fallback, while one of an
    // unreadable type leaves the earlier result standing. The cast turns -535 back into 65001.
    if (odReadPropertyValue(reader, value))
      codePage = value.kind == OdPropertyValue::kInt16 ? OdUInt16(value.integer) : fallback;
  }
  return codePage;
}

void odReadPropertyDictionary(OdByteReader& reader, std::map<OdUInt32, OdString>& names)
{
  const OdUInt32 count = reader.readU32();
  reader.requireCount(count, 8);                         // an id and a length at least
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdUInt32 id = reader.readU32();
    const OdUInt32 length = reader.readU32();
    const OdString name = readUnits(reader, length, length ? length - 1 : 0, false);
    alignReader(reader);
    if (id != 0 && !name.isEmpty())
      names[id] = name;
  }
}

// Appends to names without clearing it. Unlike the summary form, it keeps entries with id 0 or an
// empty name.
void odReadUserDefinedDictionary(OdByteReader& reader, OdUInt16 codePage,
                                 std::vector<std::pair<OdUInt32, OdString>>& names)
{
  const OdUInt32 count = reader.readU32();
  reader.requireCount(count, 8);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdUInt32 id = reader.readU32();
    const OdUInt32 length = reader.readU32();
    OdString name;
    if (codePage == 1200)
    {
      // The stored length counts units without the padding, so it is rounded up to an even number:
      // length 3 reads 4 units, or 8 bytes. Stopping at the first zero drops terminator and
      // padding alike.
      const OdUInt64 units = (OdUInt64(length) + 1) & ~OdUInt64(1);
      name = readUnits(reader, units, units, true);
    }
    else
    {
      reader.requireCount(length, 1);
      const OdUInt8* p = reader.current();
      const OdUInt8* end = std::find(p, p + length, OdUInt8(0));
      const std::string text(reinterpret_cast<const char*>(p), std::size_t(end - p));
      // Narrow entries follow each other without padding, so there is no alignment step here.
      reader.skip(length);
      const OdCodePageId page = odCodePageFromWindowsNumber(codePage);
      name = OdString(text, page);
    }
    names.emplace_back(id, name);
  }
}

void odWritePropertySetHeader(std::vector<OdUInt8>& out,
                              const std::vector<std::pair<OdPropertySetFmtid, OdUInt32>>& sections)
{
  ByteWriter w(out);
  w.u16(0xFFFE);
  w.u16(0);
  // Two 16-bit halves, low one first, give the same four bytes as one 32-bit little-endian value.
  w.u16(5);                                              // system identifier 0x00020005
  w.u16(2);
  for (int i = 0; i < 16; ++i)
    w.u8(0);
  w.u32(OdUInt32(sections.size()));
  for (const auto& [id, offset] : sections)
  {
    w.bytes(id.bytes, 16);
    w.u32(offset);
  }
}

void odPatchPropertySetOffset(std::vector<OdUInt8>& out, std::size_t index, OdUInt32 offset)
{
  // 28 fixed bytes, then 20 per section with the offset behind the 16-byte identifier: index 0
  // gives 44, index 1 gives 64. The header must stand at the very start of out, and index must be
  // below the number of sections written.
  const std::size_t at = 28 + 20 * index + 16;
  if (at + 4 > out.size())
    throw OdError(eInvalidIndex);
  for (int i = 0; i < 4; ++i)
    out[at + i] = OdUInt8(offset >> (8 * i));
}

void OdPropertySectionWriter::writeProperty(OdUInt32 id, const OdPropertyValue& value)
{
  if (value.kind == OdPropertyValue::kNone)
    return;
  // Taken before the value is appended, so the pair points at its type code.
  m_pairs.push_back({id, OdUInt32(m_body.size())});
  ByteWriter w(m_body);
  switch (value.kind)
  {
  case OdPropertyValue::kWideString:
  {
    const std::vector<OdUInt16> units = unitsOf(value.wide);
    w.u32(31);
    // The count includes the terminator but not the padding: "ab" is stored as 3 units, 6 bytes,
    // then 2 bytes of padding.
    w.u32(OdUInt32(units.size() + 1));
    for (OdUInt16 u : units)
      w.u16(u);
    w.u16(0);
    w.align4();
    break;
  }
  case OdPropertyValue::kNarrowString:
    w.u32(30);
    w.u32(OdUInt32(value.narrow.size() + 1));
    w.bytes(value.narrow.data(), value.narrow.size());
    w.u8(0);
    w.align4();
    break;
  case OdPropertyValue::kBoolean:
    w.u32(value.type);
    w.u16(value.boolean ? 0xFFFF : 0);
    w.u16(0);
    break;
  case OdPropertyValue::kInt8:
    w.u32(value.type);
    w.u8(OdUInt8(value.integer));
    w.u16(0);
    w.u8(0);
    break;
  case OdPropertyValue::kInt16:
    w.u32(value.type);
    w.u16(OdUInt16(value.integer));
    w.u16(0);
    break;
  case OdPropertyValue::kInt32:
    w.u32(value.type);
    w.u32(OdUInt32(value.integer));
    break;
  case OdPropertyValue::kInt64:
    w.u32(value.type);
    w.u64(OdUInt64(value.integer));
    break;
  case OdPropertyValue::kDouble:
    // Type 4 was widened when read and must go back to 4 bytes, or the data would not match its
    // type code.
    if (value.type == 4)
    {
      w.u32(4);
      const float f = float(value.real);
      OdUInt32 bits;
      std::memcpy(&bits, &f, 4);
      w.u32(bits);
    }
    else
    {
      w.u32(value.type);
      OdUInt64 bits;
      std::memcpy(&bits, &value.real, 8);
      w.u64(bits);
    }
    break;
  case OdPropertyValue::kBytes:
    w.u32(value.type);
    w.u32(OdUInt32(value.bytes.size()));
    w.bytes(value.bytes.data(), value.bytes.size());
    w.align4();
    break;
  case OdPropertyValue::kNone:
    break;
  }
}

// Writes each name it is given, and the pair and count even for an empty map.
void OdPropertySectionWriter::writeDictionary(const std::map<OdUInt32, OdString>& names)
{
  m_pairs.push_back({0, OdUInt32(m_body.size())});
  ByteWriter w(m_body);
  w.u32(OdUInt32(names.size()));
  for (const auto& [id, name] : names)
  {
    const std::vector<OdUInt16> units = unitsOf(name);
    w.u32(id);
    w.u32(OdUInt32(units.size() + 1));
    for (OdUInt16 u : units)
      w.u16(u);
    w.u16(0);
    w.align4();
  }
}

void OdPropertySectionWriter::writeUserDefinedDictionary(OdUInt16 codePage,
                                                         const std::vector<std::pair<OdUInt32, OdString>>& names)
{
  m_pairs.push_back({0, OdUInt32(m_body.size())});
  ByteWriter w(m_body);
  w.u32(OdUInt32(names.size()));
  for (const auto& [id, name] : names)
  {
    w.u32(id);
    if (codePage == 1200)
    {
      const std::vector<OdUInt16> units = unitsOf(name);
      w.u32(OdUInt32(units.size() + 1));
      for (OdUInt16 u : units)
        w.u16(u);
      w.u16(0);
      // Counterpart of the rounding in odReadUserDefinedDictionary: "ab" has 2 units and a
      // terminator, so a fourth unit is added; "abc" with its terminator already makes 4.
      if (units.size() % 2 == 0)                         // the name fills a multiple of 4 bytes
        w.u16(0);
    }
    else
    {
      const OdAnsiString text(name, odCodePageFromWindowsNumber(codePage));
      // The length is that of the converted bytes, not of the wide name; the two differ in
      // multi-byte code pages.
      w.u32(OdUInt32(text.getLength() + 1));
      w.bytes(text.c_str(), std::size_t(text.getLength()));
      w.u8(0);
    }
  }
}

void OdPropertySectionWriter::flush(std::vector<OdUInt8>& out) const
{
  ByteWriter w(out);
  // The size and count fields take 8 bytes and each pair 8 more, so with 3 pairs the body starts
  // at 32 and a body offset of 12 is stored as 44. The head is a multiple of 8, so padding done
  // within the body still holds from the start of the section.
  const OdUInt32 head = 8 + 8 * OdUInt32(m_pairs.size());
  w.u32(head + OdUInt32(m_body.size()));
  w.u32(OdUInt32(m_pairs.size()));
  for (const OdPropertySectionEntry& p : m_pairs)
  {
    w.u32(p.id);
    w.u32(p.offset + head);
  }
  w.bytes(m_body.data(), m_body.size());
}
