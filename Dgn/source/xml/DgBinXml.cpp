/*
 * Reads and writes a tree of named nodes and typed values in a tagged byte form, and provides the
 * copying, editing and date conversion behind it. Writing takes two passes: the first gathers
 * names and texts into a string table, the second emits the items with table indexes in their
 * place. Reading rebuilds the same index space, starting from the caller's predefined strings, so
 * both directions need the same predefined list in the same order. Trees own their items: whatever
 * is put into one is cloned, while getChild hands out the item itself. Variants are filled through
 * the access setters, whose flag later decides the tag that putTyped writes.
 */
#include "xml/DgBinXml.h"
#include "OdTimeStamp.h"

#include <cstring>

#include "OdByteReader.h"
#include "OdError.h"
#include "record/DgRecordBytes.h"

// ---------------------------------------------------------------------------
// Variant fields.

typedef OdDgBinXMLVariantAccess Access;

// The truth value is kept in m_reserved under a flag of its own, because kBool and m_small already
// serve the small integers of setSmall.
void Access::setBoolean(V& v, bool value)
{
  // Each setter starts from an empty variant, so exactly one kind flag is set and no content of an
  // earlier kind stays behind. For the setters that take a reference, `value` must therefore not
  // refer into `v`: it would be cleared before it is copied.
  v = V();
  v.m_flags = kDgBinXmlBooleanKind;
  v.m_reserved = value ? 1 : 0;
}
// Despite the flag's name this is a small number, not a truth value: one that the byte form can
// carry in the tag byte itself.
void Access::setSmall(V& v, OdUInt8 value)
{
  v = V();
  v.m_flags = V::kBool;
  v.m_small = value;
}
// Shares m_small with setSmall. Only the flag tells the two apart, and with it whether the number
// gets a tag of its own when written.
void Access::setByte(V& v, OdUInt8 value)
{
  v = V();
  v.m_flags = V::kByte;
  v.m_small = value;
}
void Access::setShort(V& v, OdInt16 value)
{
  v = V();
  v.m_flags = V::kShort;
  v.m_short = value;
}
void Access::setInt32(V& v, OdInt32 value)
{
  v = V();
  v.m_flags = V::kInt32;
  v.m_int32 = value;
}
void Access::setInt64(V& v, OdInt64 value)
{
  v = V();
  v.m_flags = V::kInt64;
  v.m_int64 = value;
}
void Access::setDouble(V& v, double value)
{
  v = V();
  v.m_flags = V::kDouble;
  v.m_double = value;
}
void Access::setString(V& v, const OdString& value)
{
  v = V();
  v.m_flags = V::kString;
  v.m_string = value;
}
void Access::setBinary(V& v, const OdBinaryData& value)
{
  v = V();
  v.m_flags = V::kBinary;
  v.m_binary = value;
}
void Access::setPoint(V& v, const OdGePoint3d& value)
{
  v = V();
  v.m_flags = V::kPoint;
  v.m_point = value;
}
void Access::setDateTime(V& v, OdUInt64 ticks)
{
  v = V();
  v.m_flags = V::kDateTime;
  v.m_time = ticks;
}
void Access::setStringArray(V& v, const OdArray<OdString>& value)
{
  v = V();
  v.m_flags = V::kStringArray;
  v.m_strings = value;
}
void Access::setBoolArray(V& v, const OdArray<OdUInt8>& value)
{
  v = V();
  v.m_flags = V::kBoolArray;
  v.m_bools = value;
}
void Access::setByteArray(V& v, const OdArray<OdUInt8>& value)
{
  v = V();
  v.m_flags = V::kByteArray;
  v.m_bytes = value;
}
void Access::setShortArray(V& v, const OdArray<OdInt16>& value)
{
  v = V();
  v.m_flags = V::kShortArray;
  v.m_shorts = value;
}
void Access::setInt32Array(V& v, const OdArray<OdInt32>& value)
{
  v = V();
  v.m_flags = V::kInt32Array;
  v.m_ints = value;
}
void Access::setInt64Array(V& v, const OdArray<OdInt64>& value)
{
  v = V();
  v.m_flags = V::kInt64Array;
  v.m_int64s = value;
}
void Access::setDoubleArray(V& v, const OdArray<double>& value)
{
  v = V();
  v.m_flags = V::kDoubleArray;
  v.m_doubles = value;
}
void Access::setDateTimeArray(V& v, const OdArray<OdUInt64>& value)
{
  v = V();
  v.m_flags = V::kDateTimeArray;
  v.m_times = value;
}
void Access::setPointArray(V& v, const OdArray<OdGePoint3d>& value)
{
  v = V();
  v.m_flags = V::kPointArray;
  v.m_points = value;
}
void Access::setBinaryArray(V& v, const OdArray<OdBinaryData>& value)
{
  v = V();
  v.m_flags = V::kBinaryArray;
  v.m_binaries = value;
}

// ---------------------------------------------------------------------------
// Dates.

namespace
{
constexpr OdUInt64 kTicksPerMsec = 10000;
// The multiplication is done in 64 bits, as a day's ticks do not fit into 32.
constexpr OdUInt64 kTicksPerDay = kTicksPerMsec * static_cast<OdUInt64>(OdTimeStamp::kMsecPerDay);
// Julian day number of 0001-01-01 in the proleptic Gregorian calendar, the
// stamp's own calendar: the count is the stamp's day number moved to start
// there, so every real date, 29 February of leap years included, has its
// own count.
constexpr OdUInt32 kJulianDayOfYear1 = 1721426;
} // namespace

OdTimeStamp odDgBinXmlTicksToTimeStamp(OdUInt64 ticks)
{
  // The largest count is some 21 million days, far inside the 32-bit day
  // numbers of a stamp: every count converts.
  OdTimeStamp stamp;
  // Whole days go to the day number and the rest of the day to milliseconds. With 86,400,000 ms a
  // day, 864,000,010,000 ticks give day 1721427 and 1 ms. Ticks below a millisecond are cut off,
  // so converting back can give up to 9999 ticks less.
  stamp.setJulianDate(static_cast<OdUInt32>(kJulianDayOfYear1 + ticks / kTicksPerDay),
                      static_cast<OdUInt32>(ticks % kTicksPerDay / kTicksPerMsec));
  return stamp;
}

OdUInt64 odDgTimeStampToBinXmlTicks(const OdTimeStamp& stamp)
{
  // A date before the count's start has no count: it clamps to the start.
  if (stamp.julianDay() < kJulianDayOfYear1)
    return 0;
  // The latest counts pass the signed range, so the count is formed
  // unsigned; a stamp past the largest count clamps to its last
  // millisecond.
  const OdUInt64 days = stamp.julianDay() - kJulianDayOfYear1;
  // Widened before the multiplication, since a late hour in ticks passes the 32-bit range.
  const OdUInt64 rest = static_cast<OdUInt64>(stamp.msecsPastMidnight()) * kTicksPerMsec;
  // The largest multiple of 10000 in 64 bits, 18446744073709550000, so that the clamped count is a
  // whole number of milliseconds too.
  constexpr OdUInt64 kLargest = ~OdUInt64(0) / kTicksPerMsec * kTicksPerMsec;
  // Comparing by division keeps the test itself from overflowing, which days * kTicksPerDay + rest
  // could do before it was compared.
  if (days > (kLargest - rest) / kTicksPerDay)
    return kLargest;
  return days * kTicksPerDay + rest;
}

// ---------------------------------------------------------------------------
// Tree items.

OdDgBinXMLItemPtr OdDgBinXMLValue::clone() const
{
  return std::make_shared<OdDgBinXMLValue>(m_name, m_value);
}

// A deep copy: every child is cloned by its own kind, so the two trees share no item. The
// recursion goes as deep as the tree. Children are dereferenced unchecked, which relies on the
// editing methods never storing a null one.
OdDgBinXMLItemPtr OdDgBinXMLNode::clone() const
{
  auto copy = std::make_shared<OdDgBinXMLNode>(m_name);
  copy->m_children.reserve(m_children.size());
  for (const OdDgBinXMLItemPtr& child : m_children)
    copy->m_children.push_back(child->clone());
  return copy;
}

// Gives the stored item, not a copy, so a change made through it changes this tree. Null past the
// end.
OdDgBinXMLItemPtr OdDgBinXMLNode::getChild(OdUInt32 index) const
{
  return index < m_children.size() ? m_children[index] : OdDgBinXMLItemPtr();
}

// Replaces an existing child only and never extends the list. Storing a clone keeps one item from
// sitting in two trees or below itself.
void OdDgBinXMLNode::setChild(OdUInt32 index, const OdDgBinXMLItemPtr& item)
{
  // Putting a child back in its own place does nothing, so pointers to it that callers hold still
  // name the item in the tree.
  if (index >= m_children.size() || !item || m_children[index] == item)
    return;
  m_children[index] = item->clone();
}

void OdDgBinXMLNode::setChildValue(OdUInt32 index, const OdDgBinXMLValue& value)
{
  // The address is compared, not the content: an equal but separate value still replaces the
  // child.
  if (index < m_children.size() && m_children[index].get() != &value)
    m_children[index] = value.clone();
}

void OdDgBinXMLNode::setChildNode(OdUInt32 index, const OdDgBinXMLNode& node)
{
  if (index < m_children.size() && m_children[index].get() != &node)
    m_children[index] = node.clone();
}

void OdDgBinXMLNode::addChild(const OdDgBinXMLItemPtr& item)
{
  // A null item is dropped here, which keeps the child list free of nulls for clone, collect and
  // putItems.
  if (item)
    m_children.push_back(item->clone());
}

void OdDgBinXMLNode::addChildCloneWithArg(const OdDgBinXMLValue& value)
{
  m_children.push_back(value.clone());
}

void OdDgBinXMLNode::addChildClone(const OdDgBinXMLNode& node)
{
  // The clone is complete before the list grows, so a node can even be added to itself: it gets a
  // snapshot of its earlier state as the last child.
  m_children.push_back(node.clone());
}

void OdDgBinXMLNode::removeChild(OdUInt32 index)
{
  // Later children move down by one, so a loop that removes by index should run from the end.
  if (index < m_children.size())
    m_children.erase(m_children.begin() + index);
}

// ---------------------------------------------------------------------------
// Documents.

OdDgBinXMLData::OdDgBinXMLData(const OdDgBinXMLData& other)
  : m_headerByte(other.m_headerByte), m_attributes(other.m_attributes), m_name(other.m_name)
{
  // Cloned so that the two documents do not share a tree. Cloning a node makes a node, which is
  // what the cast relies on.
  if (other.m_root)
    m_root = std::static_pointer_cast<OdDgBinXMLNode>(other.m_root->clone());
}

OdDgBinXMLData& OdDgBinXMLData::operator=(const OdDgBinXMLData& other)
{
  if (this != &other)
  {
    // The copy is made in full before any member changes, so a failure while the tree is cloned
    // leaves this document as it was.
    OdDgBinXMLData copy(other);
    m_headerByte = copy.m_headerByte;
    m_attributes = std::move(copy.m_attributes);
    m_root = std::move(copy.m_root);
    m_name = copy.m_name;
  }
  return *this;
}

// Past the end `out` keeps what the caller had in it, so it should hold a default beforehand.
void OdDgBinXMLData::getAttribute(OdUInt32 index, Attribute& out) const
{
  if (index < m_attributes.size())
    out = m_attributes[index];
}

void OdDgBinXMLData::setAttribute(OdUInt32 index, const Attribute& attribute)
{
  if (index < m_attributes.size())
    m_attributes[index] = attribute;
}

void OdDgBinXMLData::removeAttribute(OdUInt32 index)
{
  if (index < m_attributes.size())
    m_attributes.erase(m_attributes.begin() + index);
}

void OdDgBinXMLData::setRootNode(const OdDgBinXMLNode& node)
{
  // Cloned before the old root is released, so passing the document's present root works. The root
  // is not written as an item of its own; its name reaches the bytes only as the document name,
  // hence the update below, which an empty root name skips.
  m_root = std::static_pointer_cast<OdDgBinXMLNode>(node.clone());
  if (!m_root->getName().isEmpty())
    m_name = m_root->getName();
}

void OdDgBinXMLData::setRootNode(const OdDgBinXMLNodePtr& node)
{
  if (node)
    setRootNode(*node);
}

// ---------------------------------------------------------------------------
// The byte form.

namespace
{
typedef std::vector<OdUInt8> Bytes;
typedef OdDgBECXMLVariant V;

// Written as it stands before every document. The reader skips the same number of bytes without
// comparing them, so the array's length is part of the format.
const OdUInt8 kHeader[18] = {0x01, 'B', 'E', 'C', 'X', 'M', 'L', 0x00, 0xFF,
                             0x0A, 0x0D, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x30};

void put8(Bytes& out, OdUInt8 v)
{
  out.push_back(v);
}
template <class T>
void putLE(Bytes& out, T value)
{
  static_assert(sizeof value == 2 || sizeof value == 4 || sizeof value == 8, "a word of the binary form");
  // Copying the bit pattern sends doubles and signed numbers out exactly. The narrowing casts
  // below take the low bits, which are the ones memcpy fills on a little-endian machine.
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  if constexpr (sizeof value == 2)
    OdDgRecordFields::putU16(out, static_cast<OdUInt16>(bits));
  else if constexpr (sizeof value == 4)
    OdDgRecordFields::putU32(out, static_cast<OdUInt32>(bits));
  else
    OdDgRecordFields::putU64(out, bits);
}
void putPoint(Bytes& out, const OdGePoint3d& p)
{
  putLE(out, p.x);
  putLE(out, p.y);
  putLE(out, p.z);
}

// Numbers up to EF take one byte, larger ones a marker and a wider field: 239 is EF, 240 is F1 F0,
// 300 is F2 and a 16-bit word, 5000 is F3 and a 32-bit word. The 16-bit form stops at FFF,
// although the reader takes any 16-bit word after F2.
void putCompact(Bytes& out, OdUInt32 v)
{
  if (v <= 0xEF)
    put8(out, static_cast<OdUInt8>(v));
  else if (v <= 0xFF)
  {
    put8(out, 0xF1);
    put8(out, static_cast<OdUInt8>(v));
  }
  else if (v <= 0xFFF)
  {
    put8(out, 0xF2);
    putLE(out, static_cast<OdUInt16>(v));
  }
  else
  {
    put8(out, 0xF3);
    putLE(out, v);
  }
}

OdUInt32 readCompact(OdByteReader& r)
{
  const OdUInt8 b = r.readU8();
  switch (b)
  {
  case 0xF1:
    return r.readU8();
  case 0xF2:
    return r.readU16();
  case 0xF3:
    return r.readU32();
  // Any other byte is the number itself, F0 and F4 to FF included, though putCompact never starts
  // a number with those.
  default:
    return b;
  }
}

// `elementSize` is the least number of bytes one element can take. Checking the count against it
// comes before the callers size their buffers by it, so a damaged count is tested first.
std::size_t checkedCount(OdByteReader& r, std::size_t elementSize)
{
  const OdUInt32 n = readCompact(r);
  r.requireCount(n, elementSize);
  return n;
}

// One byte per character, the byte's own code (a single-byte code page
// that keeps every byte as it is, so a text read writes back the same).
OdString readNarrowBody(OdByteReader& r)
{
  const std::size_t n = checkedCount(r, 1);
  std::wstring text(n, L'\0');
  for (std::size_t i = 0; i < n; ++i)
    text[i] = static_cast<wchar_t>(r.readU8());
  return OdString(text);
}

// One 16-bit unit per character; no surrogate pairs are formed.
OdString readWideBody(OdByteReader& r)
{
  const std::size_t n = checkedCount(r, 2);
  std::wstring text(n, L'\0');
  for (std::size_t i = 0; i < n; ++i)
    text[i] = static_cast<wchar_t>(r.readU16());
  return OdString(text);
}

void putString(Bytes& out, const OdString& text)
{
  const int n = text.getLength();
  // One character above 127 makes the whole text wide. The reader accepts narrow codes up to 255,
  // so a narrow text holding one of 128 to 255 is written back wide, with the same characters.
  bool wide = false;
  for (int i = 0; i < n && !wide; ++i)
    wide = static_cast<OdUInt32>(text.getAt(i)) > 127;
  put8(out, wide ? 0xFB : 0xFA);
  // The count is in characters, not bytes; a wide text takes twice as many bytes after it.
  putCompact(out, static_cast<OdUInt32>(n));
  for (int i = 0; i < n; ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text.getAt(i));
    if (wide)
      putLE(out, static_cast<OdUInt16>(c));
    else
      put8(out, static_cast<OdUInt8>(c));
  }
}

// Zero, subnormal, infinite and NaN doubles read as 0.
double readDouble(OdByteReader& r)
{
  const OdUInt64 bits = r.readU64();
  // The eleven exponent bits: 0 covers both zeros and the subnormals, 7FF infinity and NaN. A
  // negative zero therefore comes back as a positive one.
  const unsigned exponent = static_cast<unsigned>((bits >> 52) & 0x7FF);
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

OdGePoint3d readPoint(OdByteReader& r)
{
  // x and y are read in statements of their own because the order in which call arguments are
  // evaluated is not fixed; only one read may remain in the call.
  const double x = readDouble(r);
  const double y = readDouble(r);
  return OdGePoint3d(x, y, readDouble(r));
}

OdString lookUp(const std::vector<OdString>& space, OdUInt32 index)
{
  return index < space.size() ? space[index] : OdString();
}

// `readOne` must take exactly one element from the same reader. `minSize` only bounds the count;
// elements of varying length may take more.
template <class T, class F>
OdArray<T> readArray(OdByteReader& r, std::size_t minSize, F readOne)
{
  const std::size_t n = checkedCount(r, minSize);
  OdArray<T> out;
  out.reserve(static_cast<typename OdArray<T>::size_type>(n));
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(readOne());
  return out;
}

OdBinaryData readBinaryBody(OdByteReader& r)
{
  const std::size_t n = checkedCount(r, 1);
  return r.readBinary(n);
}

// The value after a 10 tag; a tag without a kind leaves the variant empty.
V readTyped(OdByteReader& r, const std::vector<OdString>& space)
{
  V v;
  const OdUInt8 tag = r.readU8();
  // The tag is the value here: a tag of 05 yields the small number 5 and no further byte is read.
  if (tag <= 0xEF)
  {
    Access::setSmall(v, tag);
    return v;
  }
  switch (tag)
  {
  case 0xF0:
    Access::setBoolean(v, r.readU8() != 0);
    break;
  case 0xF1:
    Access::setByte(v, r.readU8());
    break;
  case 0xF2:
    Access::setShort(v, r.readI16());
    break;
  case 0xF3:
    Access::setInt32(v, r.readI32());
    break;
  case 0xF4:
    Access::setInt64(v, r.readI64());
    break;
  case 0xF6:
    Access::setBinary(v, readBinaryBody(r));
    break;
  case 0xF7:
    Access::setDouble(v, readDouble(r));
    break;
  case 0xF8:
    Access::setDateTime(v, r.readU64());
    break;
  case 0xF9:
    Access::setPoint(v, readPoint(r));
    break;
  case 0xFA:
    Access::setString(v, readNarrowBody(r));
    break;
  case 0xFB:
    Access::setString(v, readWideBody(r));
    break;
  case 0xFD:
  {
    const OdUInt8 element = r.readU8();
    // F0 stands for truth values, each brought to 0 or 1. Every other element byte up to F1, 00 to
    // EF included, is read as an array of plain bytes.
    if (element <= 0xF1)
    {
      if (element == 0xF0)
        Access::setBoolArray(v, readArray<OdUInt8>(r, 1, [&] { return OdUInt8(r.readU8() != 0 ? 1 : 0); }));
      else
        Access::setByteArray(v, readArray<OdUInt8>(r, 1, [&] { return r.readU8(); }));
      break;
    }
    switch (element)
    {
    case 0xF2:
      Access::setShortArray(v, readArray<OdInt16>(r, 2, [&] { return r.readI16(); }));
      break;
    case 0xF3:
      Access::setInt32Array(v, readArray<OdInt32>(r, 4, [&] { return r.readI32(); }));
      break;
    case 0xF4:
      Access::setInt64Array(v, readArray<OdInt64>(r, 8, [&] { return r.readI64(); }));
      break;
    case 0xF6:
      // The minimum is 1 because even an empty block still has its one-byte count; the same holds
      // for the string arrays below.
      Access::setBinaryArray(v, readArray<OdBinaryData>(r, 1, [&] { return readBinaryBody(r); }));
      break;
    case 0xF7:
      Access::setDoubleArray(v, readArray<double>(r, 8, [&] { return readDouble(r); }));
      break;
    case 0xF8:
      Access::setDateTimeArray(v, readArray<OdUInt64>(r, 8, [&] { return r.readU64(); }));
      break;
    case 0xF9:
      Access::setPointArray(v, readArray<OdGePoint3d>(r, 24, [&] { return readPoint(r); }));
      break;
    case 0xFA:
      // The element byte settles narrow or wide for all strings of the array; the single strings
      // carry only a count and their characters.
      Access::setStringArray(v, readArray<OdString>(r, 1, [&] { return readNarrowBody(r); }));
      break;
    case 0xFB:
      Access::setStringArray(v, readArray<OdString>(r, 1, [&] { return readWideBody(r); }));
      break;
    default:
      // F5 and FC to FF: the count and nothing after it.
      readCompact(r);
      break;
    }
    break;
  }
  case 0xFE:
    // The strings are given as table indexes, one compact number each. This is the form putTyped
    // writes for string arrays; the FA and FB arrays above are only read.
    Access::setStringArray(v, readArray<OdString>(r, 1, [&] { return lookUp(space, readCompact(r)); }));
    break;
  default:
    // F5, FC and FF carry no value.
    break;
  }
  return v;
}

// The strings of a document in the order the table stores them.
class StringTable
{
public:
  // Predefined strings take the first indexes but are never stored, so the first stored string
  // gets the index predefined.size(), just as when the reader appends to its own copy.
  explicit StringTable(const std::vector<OdString>& predefined) : m_space(predefined) {}
  void add(const OdString& s)
  {
    // The search covers the predefined strings too, so a string the reader already has takes no
    // room in the table.
    for (const OdString& known : m_space)
      if (known == s)
        return;
    m_space.push_back(s);
    m_stored.push_back(s);
  }
  OdUInt32 indexOf(const OdString& s) const
  {
    for (std::size_t i = 0; i < m_space.size(); ++i)
      if (m_space[i] == s)
        return static_cast<OdUInt32>(i);
    // 0 is also the index of the first string, so a miss cannot be told from a hit. Every string
    // that gets written must have been added beforehand.
    return 0;
  }
  const std::vector<OdString>& stored() const { return m_stored; }

  // Has to visit every name and text that putItems and putTyped later look up. A new kind of value
  // that refers to strings must be added here as well.
  void collect(const OdDgBinXMLNode& node)
  {
    for (OdUInt32 i = 0; i < node.getChildCount(); ++i)
    {
      const OdDgBinXMLItemPtr child = node.getChild(i);
      if (child->isNode())
      {
        // An empty name is a name too: left out of the table, the node's
        // index would name whatever stands first and the next read would
        // drop it or rename it.
        add(child->getName());
        collect(static_cast<const OdDgBinXMLNode&>(*child));
        continue;
      }
      add(child->getName());
      const V& v = static_cast<const OdDgBinXMLValue&>(*child).value();
      if (v.flags() & V::kString)
        add(v.stringValue());
      if (v.flags() & V::kStringArray)
        for (const OdString& s : v.stringArray())
          add(s);
    }
  }

private:
  std::vector<OdString> m_space;
  std::vector<OdString> m_stored;
};

// The counterpart of the FD branch in readTyped: tag, element byte, compact count, then the
// elements without tags of their own.
template <class T, class F>
void putArray(Bytes& out, OdUInt8 element, const OdArray<T>& values, F putOne)
{
  put8(out, 0xFD);
  put8(out, element);
  putCompact(out, static_cast<OdUInt32>(values.size()));
  for (const T& value : values)
    putOne(value);
}

void putBinaryBody(Bytes& out, const OdBinaryData& data)
{
  putCompact(out, static_cast<OdUInt32>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

void putTyped(Bytes& out, const V& v, const StringTable& table)
{
  // The first matching flag decides the form. Single strings are not handled here: putItems writes
  // them with an 11 tag before it comes to this function.
  const OdUInt32 f = v.flags();
  if (f & V::kBool)
  {
    // The tag byte holds 0 to 239; a larger value would read as another
    // tag, so it goes as a byte value instead.
    if (v.smallValue() <= 0xEF)
      put8(out, v.smallValue());
    else
    {
      put8(out, 0xF1);
      put8(out, v.smallValue());
    }
  }
  else if (f & kDgBinXmlBooleanKind)
  {
    put8(out, 0xF0);
    put8(out, Access::boolean(v) ? 1 : 0);
  }
  else if (f & V::kByte)
  {
    put8(out, 0xF1);
    put8(out, v.smallValue());
  }
  else if (f & V::kShort)
  {
    put8(out, 0xF2);
    putLE(out, v.shortValue());
  }
  else if (f & V::kInt32)
  {
    put8(out, 0xF3);
    putLE(out, v.int32Value());
  }
  else if (f & V::kInt64)
  {
    put8(out, 0xF4);
    putLE(out, v.int64Value());
  }
  else if (f & V::kDouble)
  {
    put8(out, 0xF7);
    putLE(out, v.doubleValue());
  }
  else if (f & V::kDateTime)
  {
    put8(out, 0xF8);
    putLE(out, v.dateTimeValue());
  }
  else if (f & V::kPoint)
  {
    put8(out, 0xF9);
    putPoint(out, v.pointValue());
  }
  else if (f & V::kBinary)
  {
    put8(out, 0xF6);
    putBinaryBody(out, v.binaryValue());
  }
  else if (f & V::kStringArray)
  {
    put8(out, 0xFE);
    const OdUInt32 n = static_cast<OdUInt32>(v.stringArray().size());
    // Counts up to 255 take the two-byte form even where one byte would do: 3 goes out as F1 03.
    // readCompact reads both forms alike.
    if (n <= 0xFF)
    {
      put8(out, 0xF1);
      put8(out, static_cast<OdUInt8>(n));
    }
    else
      putCompact(out, n);
    for (const OdString& s : v.stringArray())
      putCompact(out, table.indexOf(s));
  }
  else if (f & V::kByteArray)
    putArray(out, 0xF1, v.byteArray(), [&](OdUInt8 b) { put8(out, b); });
  else if (f & V::kBoolArray)
    putArray(out, 0xF0, v.boolArray(), [&](OdUInt8 b) { put8(out, b); });
  else if (f & V::kShortArray)
    putArray(out, 0xF2, v.shortArray(), [&](OdInt16 x) { putLE(out, x); });
  else if (f & V::kInt32Array)
    putArray(out, 0xF3, v.int32Array(), [&](OdInt32 x) { putLE(out, x); });
  else if (f & V::kInt64Array)
    putArray(out, 0xF4, v.int64Array(), [&](OdInt64 x) { putLE(out, x); });
  else if (f & V::kDoubleArray)
    putArray(out, 0xF7, v.doubleArray(), [&](double x) { putLE(out, x); });
  else if (f & V::kDateTimeArray)
    putArray(out, 0xF8, v.dateTimeArray(), [&](OdUInt64 x) { putLE(out, x); });
  else if (f & V::kPointArray)
    putArray(out, 0xF9, v.pointArray(), [&](const OdGePoint3d& p) { putPoint(out, p); });
  else if (f & V::kBinaryArray)
    putArray(out, 0xF6, v.binaryArray(), [&](const OdBinaryData& b) { putBinaryBody(out, b); });
  else
  {
    // No value: an empty byte array.
    put8(out, 0xFD);
    // The item reads back as a value with a byte array of no elements. Without any value it would
    // come back as an empty node instead.
    put8(out, 0xF1);
    put8(out, 0x00);
  }
}

void putItems(Bytes& out, const OdDgBinXMLNode& node, const StringTable& table)
{
  for (OdUInt32 i = 0; i < node.getChildCount(); ++i)
  {
    const OdDgBinXMLItemPtr child = node.getChild(i);
    // An item runs from its 02 to its 04, with nothing to say whether it is a node or a value; the
    // reader learns that from a 10 or 11 in between. A small number 5 under name index 3 is 02 03
    // 10 05 04.
    put8(out, 0x02);
    putCompact(out, table.indexOf(child->getName()));
    if (child->isNode())
      putItems(out, static_cast<const OdDgBinXMLNode&>(*child), table);
    else
    {
      const V& v = static_cast<const OdDgBinXMLValue&>(*child).value();
      if (v.flags() & V::kString)
      {
        put8(out, 0x11);
        putCompact(out, table.indexOf(v.stringValue()));
      }
      else
      {
        put8(out, 0x10);
        putTyped(out, v, table);
      }
    }
    put8(out, 0x04);
  }
}
} // namespace

void OdDgBinXMLData::writeToBytes(std::vector<OdUInt8>& bytes, const std::vector<OdString>& predefined) const
{
  Bytes out(kHeader, kHeader + sizeof kHeader);
  // The table must be complete before the first index is written, as it stands ahead of the items
  // and its order fixes the indexes.
  StringTable table(predefined);
  if (!m_name.isEmpty())
    table.add(m_name);
  for (const Attribute& a : m_attributes)
  {
    table.add(a.first);
    table.add(a.second);
  }
  if (m_root)
    table.collect(*m_root);

  putCompact(out, static_cast<OdUInt32>(table.stored().size()));
  for (const OdString& s : table.stored())
    putString(out, s);
  // Ends the table: the reader goes on taking strings until it meets a tag other than FA and FB.
  put8(out, 0x03);
  put8(out, static_cast<OdUInt8>(m_headerByte));
  for (const Attribute& a : m_attributes)
  {
    put8(out, 0x05);
    putCompact(out, table.indexOf(a.first));
    put8(out, 0x11);
    putCompact(out, table.indexOf(a.second));
  }
  put8(out, 0x06);
  if (m_root)
    putItems(out, *m_root, table);
  // Closes the root, which has no 02 of its own; this last 04 empties the reader's stack and ends
  // its loop.
  put8(out, 0x04);
  // The caller's vector changes only here, so a failure earlier on leaves it as it was.
  bytes.swap(out);
}

void OdDgBinXMLData::readFromBytes(const std::vector<OdUInt8>& bytes, const std::vector<OdString>& predefined)
{
  OdByteReader r(bytes.data(), bytes.size());
  r.skip(sizeof kHeader);

  std::vector<OdString> space(predefined);
  readCompact(r); // the stored count; the tags say where the table ends
  OdUInt8 tag = r.readU8();
  while (tag == 0xFA || tag == 0xFB)
  {
    space.push_back(tag == 0xFA ? readNarrowBody(r) : readWideBody(r));
    tag = r.readU8();
  }
  if (!space.empty())
    m_name = space.front();

  // The tag that ended the table is already consumed by the loop above, so the next byte is the
  // header byte.
  m_headerByte = r.readU8();
  OdUInt8 w = r.readU8();
  while (w == 0x05)
  {
    const OdUInt32 nameIndex = readCompact(r);
    // The 11 tag between name and value, passed over without a check.
    r.skip(1);
    const OdUInt32 valueIndex = readCompact(r);
    // An index out of range gives an empty text; the attribute itself is kept.
    m_attributes.emplace_back(lookUp(space, nameIndex), lookUp(space, valueIndex));
    w = r.readU8();
  }

  const OdDgBinXMLNodePtr root = std::make_shared<OdDgBinXMLNode>(m_name);
  // Set before any item is read, so a document whose items do not follow still ends up with a
  // named root without children.
  m_root = root;
  if (w != 0x06)
    return;

  // The node each open 02 pushed. After a value replaced its node, the
  // stack still holds the replaced one, so anything the stream nests inside
  // a value lands in a node outside the tree and is dropped.
  std::vector<OdDgBinXMLNodePtr> stack{root};
  OdDgBinXMLNodePtr parent = root;
  // The item the last 02 or 05 opened, or the value that took its place: a
  // further value before the item's 04 replaces that one again. None after
  // a 02 whose name was out of range, so that no earlier sibling goes.
  OdDgBinXMLItemPtr opened;
  OdString openedName;
  auto replaceOpened = [&](const V& v) {
    // The opened item must still be the last child of its parent; otherwise the value is ignored
    // rather than put over some other item.
    if (!opened || parent->m_children.empty() || parent->m_children.back() != opened)
      return;
    opened = std::make_shared<OdDgBinXMLValue>(openedName, v);
    parent->m_children.back() = opened;
  };
  // Each 02 with a known name pushes and each 04 pops, until the root itself is popped. For 02 03
  // 10 05 04 04, the node is pushed, replaced by the value 5 and popped, then the root is popped.
  // Bytes after that are not read.
  while (!stack.empty())
  {
    tag = r.readU8();
    switch (tag)
    {
    case 0x05:
      // A 05 inside the tree starts again at the root.
      stack.assign(1, root);
      [[fallthrough]];
    case 0x02:
    {
      parent = stack.back();
      const OdUInt32 index = readCompact(r);
      opened.reset();
      if (index < space.size())
      {
        // The stack counts the root too, so items can nest kMaxDepth levels below it. This also
        // bounds the recursion of clone, collect and putItems on a tree that was read.
        if (stack.size() > static_cast<std::size_t>(kMaxDepth))
          throw OdError(eInvalidInput);
        openedName = space[index];
        const OdDgBinXMLNodePtr node = std::make_shared<OdDgBinXMLNode>(openedName);
        parent->m_children.push_back(node);
        stack.push_back(node);
        opened = node;
      }
      break;
    }
    case 0x04:
      stack.pop_back();
      break;
    case 0x10:
    {
      const V v = readTyped(r, space);
      // The kind is tested, not the content, so a value of 0 still makes the item a value. A tag
      // that carries no value leaves it a node.
      if (v.flags() != 0)
        replaceOpened(v);
      break;
    }
    case 0x11:
    {
      const OdUInt32 index = readCompact(r);
      // An unknown string index leaves the item as it is, a node, instead of giving it an empty
      // text.
      if (index < space.size())
      {
        V v;
        Access::setString(v, space[index]);
        replaceOpened(v);
      }
      break;
    }
    // An unknown tag is passed over as a single byte; whatever follows it is read as the next tag.
    default:
      break;
    }
  }
}
