// Small binary X-attributes of views and elements: the auxiliary coordinate
// system, the material projection, element templates and the extended
// element type. Each one has its bytes from the start, keeps the bytes it
// read until a setter runs, and then writes its layout from its fields.
#include "extensions/DgExtendedTypeXAttribute.h"
#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributeBytes.h"
#include "OdByteWriter.h"
#include "OdError.h"

#include <algorithm>

using namespace dgxattr;

RX_CONS_DEFINE_MEMBERS(OdDgAcsXAttribute, OdDgXAttribute, OdDgAcsXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgMatProjectionXAttribute, OdDgXAttribute, OdDgMatProjectionXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTemplateHeaderXAttribute, OdDgXAttribute, OdDgTemplateHeaderXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTemplateIdXAttribute, OdDgXAttribute, OdDgTemplateIdXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgExtendedElementTypeXAttribute, OdDgXAttribute, OdDgExtendedElementTypeXAttribute)

// ---------------------------------------------------------------------------
// Auxiliary coordinate system.

OdDgAcsXAttribute::OdDgAcsXAttribute() : m_extra(40, 0)
{
  setClassValue(0x57170001);
  m_extra[16] = 0x0A;
  // The double fills bytes 32 to 39, the end of the 40-byte block. These defaults reach the data
  // only while m_hasExtra is set.
  OdByteWriter(m_extra.data(), m_extra.size()).doubleAt(32, 1.0);
  rewrite();
}

// Like the setters below it, this rebuilds the whole record, so fields and bytes agree again after
// every call.
void OdDgAcsXAttribute::setAcsOrigin(const OdGePoint3d& origin)
{
  m_origin = origin;
  rewrite();
}
void OdDgAcsXAttribute::setAcsRotation(const OdGeMatrix3d& rotation)
{
  m_rotation = rotation;
  rewrite();
}
void OdDgAcsXAttribute::setAcsFlag(bool flag)
{
  m_flag = flag;
  rewrite();
}
void OdDgAcsXAttribute::setAcsType(const OdInt32& type)
{
  m_type = type;
  rewrite();
}
void OdDgAcsXAttribute::setAcsElementId(OdUInt64 id)
{
  m_elementId = id;
  rewrite();
}
// Only decides whether the block is written. Clearing it keeps m_extra in memory, so setting it
// again brings the same bytes back.
void OdDgAcsXAttribute::setHasAcsExtra(bool has)
{
  m_hasExtra = has;
  rewrite();
}
// Does not turn the block on; that is left to setHasAcsExtra. The block is 40 bytes long as far as
// dataChanged is concerned, which takes exactly that many.
void OdDgAcsXAttribute::setAcsExtra(const std::vector<OdUInt8>& extra)
{
  m_extra = extra;
  rewrite();
}
void OdDgAcsXAttribute::setAcsScale(double scale)
{
  m_scale = scale;
  rewrite();
}

void OdDgAcsXAttribute::dataChanged()
{
  // The fixed part is 124 bytes; data without it (a bare reserved word
  // included) leave every field as it was.
  if (m_data.size() < 124)
    return;
  // The 124 bytes are the skipped word, type and flag (12), origin (24), scale (8), rotation (72)
  // and element id (8).
  OdByteReader r(m_data.data(), m_data.size());
  r.skip(4);
  m_type = static_cast<OdInt32>(r.readU32());
  // Compared as a signed number: 1 is true, while 0 and 0xFFFFFFFF are both false.
  m_flag = static_cast<OdInt32>(r.readU32()) > 0;
  m_origin = checkedPoint(r);
  m_scale = checkedDouble(r);
  m_rotation = OdGeMatrix3d();
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned c = 0; c < 3; ++c)
      m_rotation[row][c] = checkedDouble(r);
  m_elementId = r.readU64();
  // Whether the block is present is judged by length alone: 163 bytes give none, 164 give one.
  // Without it m_extra keeps its earlier content, and bytes past the 40 are not carried into a
  // later rewrite.
  m_hasExtra = false;
  if (r.remaining() >= 40)
  {
    m_extra.assign(r.current(), r.current() + 40);
    m_hasExtra = true;
  }
}

// The order and widths here must match dataChanged field for field, since nothing in the record
// labels its parts. The first word is written as zero whatever was read there.
void OdDgAcsXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  putU32(out, 0);
  putU32(out, static_cast<OdUInt32>(m_type));
  putU32(out, m_flag ? 1 : 0);
  putPoint(out, m_origin);
  putDouble(out, m_scale);
  for (unsigned row = 0; row < 3; ++row)
    for (unsigned c = 0; c < 3; ++c)
      putDouble(out, m_rotation[row][c]);
  putU64(out, m_elementId);
  if (m_hasExtra)
    out.insert(out.end(), m_extra.begin(), m_extra.end());
  m_data.swap(out);
}

// ---------------------------------------------------------------------------
// Material projection.

OdDgMatProjectionXAttribute::OdDgMatProjectionXAttribute()
{
  setClassValue(0x56DF0002);
  rewrite();
}

void OdDgMatProjectionXAttribute::setProjectionMode(OdInt32 mode)
{
  m_mode = mode;
  rewrite();
}
void OdDgMatProjectionXAttribute::setProjectionFlag(bool flag)
{
  m_flag = flag;
  rewrite();
}
void OdDgMatProjectionXAttribute::setProjectionOffset(const OdGeVector3d& v)
{
  m_offset = v;
  rewrite();
}
void OdDgMatProjectionXAttribute::setProjectionScale(const OdGeVector3d& v)
{
  m_scale = v;
  rewrite();
}
void OdDgMatProjectionXAttribute::setProjectionAngles(const OdGeVector3d& v)
{
  m_angles = v;
  rewrite();
}

// The second word states how many bytes follow it. The thresholds below are running totals, so
// each block is reached only when the ones before it were read and the reader stands at the right
// offset. With a stated size of 88 but 50 bytes present, mode, flag and offset are taken, and
// scale and angles keep their values.
void OdDgMatProjectionXAttribute::dataChanged()
{
  if (m_data.size() < 8)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  r.skip(4);
  const OdUInt32 size = r.readU32();
  // Only the parts that end within the stated size, and within the data.
  const std::size_t have = std::min<std::size_t>(size, r.remaining());
  if (have >= 8)
  {
    r.skip(4);
    // Read as 16 bits with sign, so 0xFFFF gives -1. A mode has to lie in -32768 to 32767 to come
    // back unchanged.
    m_mode = static_cast<OdInt16>(r.readU16());
    r.skip(2);
  }
  if (have >= 16)
  {
    m_flag = (r.readU16() & 1) != 0;
    r.skip(6);
  }
  if (have >= 40)
    m_offset = checkedVector(r);
  if (have >= 64)
    m_scale = checkedVector(r);
  if (have >= 88)
    m_angles = checkedVector(r);
}

void OdDgMatProjectionXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  putU32(out, 1);
  // Counts what follows this word: 8 bytes up to the mode and its padding, 8 for the flag and its
  // padding, and three vectors of 24, which makes 88 of the 96 bytes in all.
  putU32(out, 88);
  putU32(out, 0);
  putU16(out, static_cast<OdUInt16>(m_mode));
  putU16(out, 0);
  putU16(out, m_flag ? 1 : 0);
  putU16(out, 0);
  putU32(out, 0);
  putVector(out, m_offset);
  putVector(out, m_scale);
  putVector(out, m_angles);
  m_data.swap(out);
}

// ---------------------------------------------------------------------------
// Element templates.

OdDgTemplateHeaderXAttribute::OdDgTemplateHeaderXAttribute()
{
  setClassValue(0x583B0001);
  rewrite();
}

void OdDgTemplateHeaderXAttribute::setTemplateValue1(OdUInt32 v)
{
  m_value1 = v;
  rewrite();
}
void OdDgTemplateHeaderXAttribute::setTemplateValue2(OdUInt32 v)
{
  m_value2 = v;
  rewrite();
}
void OdDgTemplateHeaderXAttribute::setTemplateName(const OdString& name)
{
  m_name = name;
  rewrite();
}
void OdDgTemplateHeaderXAttribute::setTemplateValue3(OdUInt32 v)
{
  m_value3 = v;
  rewrite();
}

void OdDgTemplateHeaderXAttribute::dataChanged()
{
  if (m_data.size() < 20)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  const OdUInt32 word1 = r.readU32();
  const OdUInt32 word2 = r.readU32();
  const OdUInt32 value1 = r.readU32();
  const OdUInt32 value2 = r.readU32();
  // Counts 16-bit units, not bytes. The first test keeps the doubling in the second from
  // overflowing, and the second also asks for the byte after the name. With 10 bytes left, 5 units
  // need 11 and are refused; 4 units need 9 and pass.
  const OdUInt32 n = r.readU32();
  // The count is checked against the data before anything is read for it.
  if (n > r.remaining() / 2 || 2 * std::size_t(n) + 1 > r.remaining())
    return;
  std::wstring name;
  for (OdUInt32 i = 0; i < n; ++i)
    name.push_back(static_cast<wchar_t>(r.readU16()));
  // Fields are assigned only once the name is known to fit, so a refused record changes none of
  // them.
  m_word1 = word1;
  m_word2 = word2;
  m_value1 = value1;
  m_value2 = value2;
  m_name = OdString(name);
  m_byte = r.readU8();
  // The last word is optional. When it is absent the value becomes 0 instead of keeping the
  // earlier one, and a later rewrite does write it.
  m_value3 = r.remaining() >= 4 ? r.readU32() : 0;
}

// m_word1, m_word2 and m_byte have no setter here; they are carried so that changing another field
// writes back what was read.
void OdDgTemplateHeaderXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  putU32(out, m_word1);
  putU32(out, m_word2);
  putU32(out, m_value1);
  putU32(out, m_value2);
  putU32(out, static_cast<OdUInt32>(m_name.getLength()));
  for (int i = 0; i < m_name.getLength(); ++i)
    putU16(out, static_cast<OdUInt16>(m_name.c_str()[i]));
  out.push_back(m_byte);
  putU32(out, m_value3);
  m_data.swap(out);
}

OdDgTemplateIdXAttribute::OdDgTemplateIdXAttribute()
{
  setClassValue(0x583B0004);
  rewrite();
}

void OdDgTemplateIdXAttribute::setTemplateId(OdUInt32 id)
{
  m_id = id;
  rewrite();
}

void OdDgTemplateIdXAttribute::dataChanged()
{
  if (m_data.size() < 9)
    return;
  // The five leading bytes are kept uninterpreted for rewrite to put back. The id therefore starts
  // at offset 5, and nine bytes are the least that hold both.
  std::memcpy(m_header, m_data.data(), 5);
  OdByteReader r(m_data.data() + 5, m_data.size() - 5);
  m_id = r.readU32();
}

void OdDgTemplateIdXAttribute::rewrite()
{
  std::vector<OdUInt8> out(m_header, m_header + 5);
  putU32(out, m_id);
  m_data.swap(out);
}

// ---------------------------------------------------------------------------
// Extended element type.

OdDgExtendedElementTypeXAttribute::OdDgExtendedElementTypeXAttribute()
{
  setClassValue(0x56EC0000);
  rewrite();
}

void OdDgExtendedElementTypeXAttribute::setExtendedTypeId(const OdUInt32& id)
{
  m_typeId = id;
  rewrite();
}

void OdDgExtendedElementTypeXAttribute::setExtendedTypeValue(OdInt32 value)
{
  m_value = value;
  rewrite();
}

// Both words are needed before either is taken. Anything after the eighth byte stays in the data
// only until a setter rewrites it.
void OdDgExtendedElementTypeXAttribute::dataChanged()
{
  if (m_data.size() < 8)
    return;
  OdByteReader r(m_data.data(), m_data.size());
  m_typeId = r.readU32();
  m_value = static_cast<OdInt32>(r.readU32());
}

void OdDgExtendedElementTypeXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  putU32(out, m_typeId);
  putU32(out, static_cast<OdUInt32>(m_value));
  m_data.swap(out);
}

// ---------------------------------------------------------------------------
// Display style azimuth and altitude.

RX_CONS_DEFINE_MEMBERS(OdDgDisplayStyleAzimuthAltitudeXAttribute, OdDgZippedXAttribute,
                       OdDgDisplayStyleAzimuthAltitudeXAttribute)

OdDgDisplayStyleAzimuthAltitudeXAttribute::OdDgDisplayStyleAzimuthAltitudeXAttribute()
{
  setClassValue(0x58EA1003);
  rewrite();
}

void OdDgDisplayStyleAzimuthAltitudeXAttribute::setAzimuth(double azimuth)
{
  m_azimuth = azimuth;
  rewrite();
}

void OdDgDisplayStyleAzimuthAltitudeXAttribute::setAltitude(double altitude)
{
  m_altitude = altitude;
  rewrite();
}

void OdDgDisplayStyleAzimuthAltitudeXAttribute::dataChanged()
{
  // The base step has to run first, because the values are taken from getData and not from m_data.
  // Fewer than 16 plain bytes leave both angles as they were.
  OdDgZippedXAttribute::dataChanged();
  const std::vector<OdUInt8>& plain = getData();
  if (plain.size() < 16)
    return;
  OdByteReader r(plain.data(), plain.size());
  m_azimuth = checkedDouble(r);
  m_altitude = checkedDouble(r);
}

// Hands the plain 16 bytes to setData instead of swapping them into m_data as the classes above
// do.
void OdDgDisplayStyleAzimuthAltitudeXAttribute::rewrite()
{
  std::vector<OdUInt8> plain;
  putDouble(plain, m_azimuth);
  putDouble(plain, m_altitude);
  setData(plain);
}

// ---------------------------------------------------------------------------
// Display style legend.

RX_CONS_DEFINE_MEMBERS(OdDgDisplayStyleLegendXAttribute, OdDgZippedXAttribute, OdDgDisplayStyleLegendXAttribute)

namespace
{
// The low half of a tag is the record's length including the tag itself. An entry has 0x14, or 20
// bytes: tag 4, value 8, color 4, visibility 4. The color and short records have 8 and the double
// has 12.
constexpr OdUInt32 kLegendEntriesA = 0x00020014;
constexpr OdUInt32 kLegendEntriesB = 0x00030014;
constexpr OdUInt32 kLegendColor = 0x00060008;
constexpr OdUInt32 kLegendShort = 0x00070008;
constexpr OdUInt32 kLegendDouble3 = 0x0008000C;
// Seven leading fields take 24 bytes and the two doubles 16; tagged records start right after
// them.
constexpr std::size_t kLegendHeader = 40;
} // namespace

OdDgDisplayStyleLegendXAttribute::OdDgDisplayStyleLegendXAttribute()
{
  setClassValue(0x58EA1001);
  rewrite();
}

// The stored code and the mode differ: code 1 is mode 1, code 2 is mode 0, and codes 0 and 3 are
// both mode 2. Setting mode 2 stores code 0, so a code 3 that was read is not preserved by it.
OdUInt32 OdDgDisplayStyleLegendXAttribute::getLegendMode() const
{
  const OdUInt32 code = m_modeWord & 3;
  return code == 1 ? 1 : code == 2 ? 0 : 2;
}

void OdDgDisplayStyleLegendXAttribute::setLegendMode(OdUInt32 mode)
{
  setBits(m_modeWord, 3, mode == 0 ? 2 : mode == 1 ? 1 : 0);
}

void OdDgDisplayStyleLegendXAttribute::setLegendScheme(OdInt16 scheme)
{
  // Numbers from 5 up become -1, while negative ones are stored as given. Neither kind touches the
  // entries.
  m_scheme = scheme < 5 ? scheme : OdInt16(-1);
  struct Step
  {
    double value;
    OdUInt32 color;
  };
  // Each scheme runs from value 0 to 1 in rising order.
  static const std::vector<Step> schemes[5] = {
      {{0, 0x00FF00}, {0.25, 0x00FFFF}, {0.5, 0x0000FF}, {0.75, 0xFF00FF}, {1.0, 0xFF0000}},
      {{0, 0xFF0000}, {0.25, 0xFF00FF}, {0.5, 0x0000FF}, {0.75, 0x00FFFF}, {1.0, 0x00FF00}},
      {{0, 0x000000}, {1.0, 0xFFFFFF}},
      {{0, 0x9894BC}, {0.5, 0xCCA0CC}, {1.0, 0x984880}},
      {{0, 0x00FF00}, {0.2, 0x4860A0}, {0.4, 0x9860A0}, {0.6, 0x802068}, {0.7, 0x94B480}, {1.0, 0xF0F0F0}}};
  if (m_scheme >= 0 && m_scheme < 5)
  {
    // A scheme replaces list 0 only; list 1 stays. Visibility is left at the entry type's default.
    m_entries[0].clear();
    for (const Step& s : schemes[m_scheme])
    {
      OdDgDisplayStyleLegendEntry e;
      e.value = s.value;
      e.color = s.color;
      m_entries[0].push_back(e);
    }
  }
  rewrite();
}

// Bit 17 wins if both bits are set, so data with both read as choice 1.
OdUInt32 OdDgDisplayStyleLegendXAttribute::getChoiceC17() const
{
  if (m_flagsC & (1u << 17))
    return 1;
  return (m_flagsC & (1u << 18)) ? 2 : 0;
}

void OdDgDisplayStyleLegendXAttribute::setChoiceC17(const OdUInt32& choice)
{
  // The mask covers both bits, so the old choice is cleared with the new one and at most one bit
  // remains. Choices other than 1 and 2 clear both.
  setBits(m_flagsC, 3u << 17, choice == 1 ? 1u << 17 : choice == 2 ? 1u << 18 : 0);
}

void OdDgDisplayStyleLegendXAttribute::setDouble1(double v)
{
  m_double1 = v;
  rewrite();
}
void OdDgDisplayStyleLegendXAttribute::setDouble2(double v)
{
  m_double2 = v;
  rewrite();
}
// Unlike the first two doubles, which sit in the fixed header, this one is written as a tagged
// record, as are the color and the short value.
void OdDgDisplayStyleLegendXAttribute::setDouble3(double v)
{
  m_double3 = v;
  rewrite();
}
void OdDgDisplayStyleLegendXAttribute::setLegendColor(const OdUInt32& color)
{
  m_color = color;
  rewrite();
}
void OdDgDisplayStyleLegendXAttribute::setShortValue(OdUInt16 value)
{
  m_short = value;
  rewrite();
}

OdDgDisplayStyleLegendEntry OdDgDisplayStyleLegendXAttribute::getEntry(int list, OdUInt32 index) const
{
  // Only the lowest bit selects the list, so the array is never indexed outside its two elements.
  // An index past the end gives a default entry.
  const std::vector<OdDgDisplayStyleLegendEntry>& l = m_entries[list & 1];
  return index < l.size() ? l[index] : OdDgDisplayStyleLegendEntry();
}

void OdDgDisplayStyleLegendXAttribute::setEntry(int list, OdUInt32 index, const OdDgDisplayStyleLegendEntry& entry)
{
  std::vector<OdDgDisplayStyleLegendEntry>& l = m_entries[list & 1];
  // An index past the end is ignored before rewrite, so the changed flag is not raised either.
  if (index >= l.size())
    return;
  l[index] = entry;
  rewrite();
}

void OdDgDisplayStyleLegendXAttribute::addEntry(int list, const OdDgDisplayStyleLegendEntry& entry)
{
  // Appended as it comes; the entries are not sorted by value.
  m_entries[list & 1].push_back(entry);
  rewrite();
}

void OdDgDisplayStyleLegendXAttribute::removeEntry(int list, OdUInt32 index)
{
  std::vector<OdDgDisplayStyleLegendEntry>& l = m_entries[list & 1];
  if (index >= l.size())
    return;
  l.erase(l.begin() + index);
  rewrite();
}

// Replaces only the bits under the mask. Choosing mode 0 on a mode word of 0x0D keeps 0x0C and
// adds 2, giving 0x0E. An unchanged word returns early, without a rewrite or a raised changed
// flag, unlike the plain value setters.
void OdDgDisplayStyleLegendXAttribute::setBits(OdUInt32& word, OdUInt32 mask, OdUInt32 bits)
{
  const OdUInt32 next = (word & ~mask) | (bits & mask);
  if (next == word)
    return;
  word = next;
  rewrite();
}

void OdDgDisplayStyleLegendXAttribute::setDataChanged(bool changed)
{
  // Marking as changed also rebuilds the bytes from the fields. Passing false only lowers the flag
  // and leaves the bytes alone.
  if (changed)
    rewrite();
  m_changed = changed;
}

void OdDgDisplayStyleLegendXAttribute::writeRawData(OdBinaryData& data) const
{
  OdDgZippedXAttribute::writeRawData(data);
  // Lowered after the base call, so an exception from the write leaves the legend marked as
  // changed.
  m_changed = false;
}

void OdDgDisplayStyleLegendXAttribute::dataChanged()
{
  OdDgZippedXAttribute::dataChanged();
  // What was read is what the stored bytes say, whether or not it was
  // whole enough to take values from.
  m_changed = false;
  const std::vector<OdUInt8>& plain = getData();
  if (plain.size() < kLegendHeader)
    return;
  OdByteReader r(plain.data(), plain.size());
  m_word0 = r.readU32();
  m_modeWord = r.readU32();
  // Reading a scheme number does not fill in its entries; they come from the records below.
  m_scheme = static_cast<OdInt16>(r.readU16());
  m_word3 = r.readU16();
  m_flagsC = r.readU32();
  // Bits 2 to 4 of the flags, so 0x14 gives 5. This is a copy: rewrite stores m_flagsC and never
  // this field.
  m_fieldC2 = (m_flagsC >> 2) & 7u;
  m_flagsD = r.readU32();
  m_word6 = r.readU32();
  m_double1 = checkedDouble(r);
  m_double2 = checkedDouble(r);
  // New data replace the lists: the same object read twice must not
  // double them.
  m_entries[0].clear();
  m_entries[1].clear();
  while (r.remaining() >= 4)
  {
    // Stepping over an unknown tag consumes four bytes, so the words of its body are then tried as
    // tags in turn. Records without a match are not kept, and a later rewrite drops them.
    const OdUInt32 tag = r.readU32();
    // A record cut short ends the reading; an unknown tag is passed over
    // alone.
    const std::size_t body = (tag & 0xFFFF) >= 4 ? (tag & 0xFFFF) - 4 : 0;
    const bool known = tag == kLegendEntriesA || tag == kLegendEntriesB || tag == kLegendColor ||
                       tag == kLegendShort || tag == kLegendDouble3;
    // For an entry the body is 16 bytes: with 12 left the loop stops, and what earlier records
    // gave is kept. Color, short and double records that never appear leave their fields
    // unchanged.
    if (known && body > r.remaining())
      break;
    if (tag == kLegendEntriesA || tag == kLegendEntriesB)
    {
      OdDgDisplayStyleLegendEntry e;
      e.value = checkedDouble(r);
      e.color = r.readU32();
      // Stored inverted: a set lowest bit means hidden, so 0 is visible.
      e.visible = (r.readU32() & 1) == 0;
      m_entries[tag == kLegendEntriesB ? 1 : 0].push_back(e);
    }
    else if (tag == kLegendColor)
      m_color = r.readU32();
    else if (tag == kLegendShort)
      m_short = static_cast<OdUInt16>(r.readU32());
    else if (tag == kLegendDouble3)
      m_double3 = checkedDouble(r);
  }
}

// Writes the 40-byte header, 20 bytes for each entry and 28 for the three closing records; five
// entries make 168 bytes. List 0 goes out whole before list 1, and the order within a list is
// kept.
void OdDgDisplayStyleLegendXAttribute::rewrite()
{
  std::vector<OdUInt8> plain;
  putU32(plain, m_word0);
  putU32(plain, m_modeWord);
  putU16(plain, static_cast<OdUInt16>(m_scheme));
  putU16(plain, m_word3);
  putU32(plain, m_flagsC);
  putU32(plain, m_flagsD);
  putU32(plain, m_word6);
  putDouble(plain, m_double1);
  putDouble(plain, m_double2);
  for (int list = 0; list < 2; ++list)
    for (const OdDgDisplayStyleLegendEntry& e : m_entries[list])
    {
      putU32(plain, list == 0 ? kLegendEntriesA : kLegendEntriesB);
      putDouble(plain, e.value);
      putU32(plain, e.color);
      putU32(plain, e.visible ? 0 : 1);
    }
  putU32(plain, kLegendColor);
  putU32(plain, m_color);
  putU32(plain, kLegendShort);
  // Widened to a full word to fill the record's eight bytes; reading takes the low 16 bits back.
  putU32(plain, m_short);
  putU32(plain, kLegendDouble3);
  putDouble(plain, m_double3);
  setData(plain);
  // The constructor comes through here too, so a new legend starts out as changed.
  m_changed = true;
}

// Builds the attribute through its class descriptor. A null descriptor and an object of another
// class are reported by different errors, so the caller never gets a null pointer back.
OdSmartPtr<OdDgExtendedElementTypeXAttribute> odDgNewExtendedTypeXAttribute(OdUInt32 typeId)
{
  OdRxClass* cls = OdDgExtendedElementTypeXAttribute::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgExtendedElementTypeXAttribute> type =
    OdDgExtendedElementTypeXAttribute::cast(cls->create().get());
  if (type.isNull())
    throw OdError(eNotThatKindOfClass);
  type->setExtendedTypeId(typeId);
  // Stored as 0xFFFFFFFF and read back as -1 through the signed cast in dataChanged.
  type->setExtendedTypeValue(-1);
  return type;
}
