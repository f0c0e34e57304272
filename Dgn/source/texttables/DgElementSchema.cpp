/*
 * Turns a list of named, typed values into the bytes of a prototype-based record and back. A
 * record is the prototype id, the schema id, a header, the null-flags word, the values in item
 * order and then the tail data of strings, lists and arrays, which the entries in the value part
 * point to by offset. On reading, the two ids pick a schema from the prototype element, and its
 * items say how each stretch of bytes is read. On writing, the values' own types decide the form,
 * so the list has to be conformed to the schema first if its bytes are to read back. Names are
 * looked up through an index that is rebuilt on the next search after the list has changed.
 */
#include "texttables/DgElementSchema.h"

#include <cstring>
#include <string>
#include <vector>

#include "extensions/DgXAttributeBytes.h"
#include "OdError.h"
#include "xml/DgBinXml.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgElementSchema, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgPrototypeBasedElementSchema, OdDgElementSchema, OdDgPrototypeBasedElementSchemaImpl)

#define DG_EXT_KINDS_UNDER_OdDgElementSchema ~, 1
#define DG_EXT_KINDS_UNDER_OdDgPrototypeBasedElementSchema ~, 1
#include "extensions/DgExtensionClassDefinition.h"
#undef DG_EXT_KINDS_UNDER_OdDgPrototypeBasedElementSchema
#undef DG_EXT_KINDS_UNDER_OdDgElementSchema

namespace
{
using dgxattr::checkedDouble;
using dgxattr::checkedPoint;
typedef std::vector<OdUInt8> Bytes;

OdBinaryData toBinary(const Bytes& bytes)
{
  OdBinaryData out;
  out.resize(static_cast<OdUInt32>(bytes.size()));
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty())
    std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

Bytes toBytes(const OdBinaryData& data)
{
  return Bytes(data.getPtr(), data.getPtr() + data.size());
}

// Overwrites four bytes already in the buffer, lowest byte first, so 0x01020304 is stored as 04 03
// 02 01. The writer uses it to fill in offsets that are known only once the tail data has been
// placed; the four bytes at `at` must exist.
void patchU32(Bytes& out, std::size_t at, OdUInt32 value)
{
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<OdUInt8>(value >> (8 * i));
}

// Writes one 16-bit unit per character and a closing zero, so a text of n characters takes 2n + 2
// bytes. The string array's offsets in putTail are computed from that size.
void putText(Bytes& out, const OdString& text)
{
  const OdChar* s = text.c_str();
  for (int i = 0; i < text.getLength(); ++i)
    dgxattr::putU16(out, static_cast<OdUInt16>(s[i]));
  dgxattr::putU16(out, 0);
}

// The units of `length` bytes up to the first zero unit.
OdString readText(OdByteReader& r, std::size_t length)
{
  std::wstring s;
  // An odd last byte is left unread: a length of 5 gives at most two units. A text without a
  // closing zero simply ends with its span.
  for (std::size_t i = 0; i + 2 <= length; i += 2)
  {
    const OdUInt16 u = r.readU16();
    if (u == 0)
      break;
    s.push_back(static_cast<wchar_t>(u));
  }
  return OdString(s);
}

// Tells which types are written as an offset entry with their data in the tail. It has to cover
// the same types as offsetItemType and putTail; otherwise the reader would look for entries the
// writer never placed, and every later value would shift.
bool hasOffsetEntry(OdDgSchemaValue::Type t)
{
  switch (t)
  {
  case OdDgSchemaValue::kString:
  case OdDgSchemaValue::kInstanceIdList:
  case OdDgSchemaValue::kVariableList:
  case OdDgSchemaValue::kStringArray:
  case OdDgSchemaValue::kDoubleArray:
  case OdDgSchemaValue::kInt32Array:
  case OdDgSchemaValue::kBoolArray:
  case OdDgSchemaValue::kPoint3dArray:
  case OdDgSchemaValue::kDateTimeArray:
    return true;
  default:
    return false;
  }
}

// The value type an item kind with a stored offset reads into.
bool offsetItemType(OdInt32 item, OdDgSchemaValue::Type& type)
{
  switch (item)
  {
  case 0: type = OdDgSchemaValue::kInstanceIdList; return true;
  case 1: type = OdDgSchemaValue::kVariableList; return true;
  case 9: type = OdDgSchemaValue::kString; return true;
  case 12: type = OdDgSchemaValue::kBoolArray; return true;
  case 13: type = OdDgSchemaValue::kDateTimeArray; return true;
  case 14: type = OdDgSchemaValue::kDoubleArray; return true;
  case 15: type = OdDgSchemaValue::kInt32Array; return true;
  case 18: type = OdDgSchemaValue::kPoint3dArray; return true;
  case 19: type = OdDgSchemaValue::kStringArray; return true;
  default: return false;
  }
}

// Eight bytes in front of the elements. Three elements give the words 3 and 0xFFFFFFF8, the clear
// low bits standing for the elements present.
void putCountHead(Bytes& out, OdUInt32 count)
{
  dgxattr::putU32(out, count);
  dgxattr::putU32(out, odDgNullFlagsForCount(count));
}

// An array's count, the null-flags word for it and its elements; nothing
// for an empty one.
template <class T, class Put>
void putArray(Bytes& out, const OdArray<T>& a, Put put)
{
  // Writing nothing makes the value's offset equal to the next entry, which the reader takes as an
  // empty array. A count of 0 would be written as data instead.
  if (a.isEmpty())
    return;
  putCountHead(out, a.size());
  for (const T& e : a)
    put(e);
}

// The tail data of an offset-carrying value; nothing for an empty one.
void putTail(Bytes& out, const OdDgSchemaValue& v)
{
  switch (v.getType())
  {
  case OdDgSchemaValue::kString:
    if (!v.getString().isEmpty())
      putText(out, v.getString());
    break;
  case OdDgSchemaValue::kInstanceIdList:
  {
    const OdArray<OdUInt32> ids = v.getInstanceIdList().getIds();
    if (ids.isEmpty())
      break;
    putCountHead(out, ids.size());
    for (OdUInt32 id : ids)
      dgxattr::putU32(out, id);
    break;
  }
  case OdDgSchemaValue::kVariableList:
  {
    const OdDgSchemaVariableList list = v.getVariableList();
    const OdUInt32 n = list.getCount();
    if (n == 0)
      break;
    putCountHead(out, n);
    // The variables are serialized first because the offsets, which come before the data, depend
    // on the sizes. A null variable keeps an empty block of length 0, so the count and the offsets
    // still agree.
    std::vector<OdBinaryData> stored(n);
    for (OdUInt32 i = 0; i < n; ++i)
    {
      const OdDgExpressionVariablePtr variable = list.getAt(i);
      if (!variable.isNull())
        stored[i] = variable->getData();
    }
    // Inner offsets count from the start of this value's own tail: 8 bytes of count head, then n
    // offset words. Two variables of 10 and 6 bytes start at 8 + 8 = 16 and at 16 + 4 + 10 = 30,
    // the 4 being the length word in front of each.
    OdUInt32 at = 8 + 4 * n;
    for (const OdBinaryData& bytes : stored)
    {
      dgxattr::putU32(out, at);
      at += 4 + bytes.size();
    }
    for (const OdBinaryData& bytes : stored)
    {
      dgxattr::putU32(out, bytes.size());
      out.insert(out.end(), bytes.getPtr(), bytes.getPtr() + bytes.size());
    }
    break;
  }
  case OdDgSchemaValue::kStringArray:
  {
    const OdArray<OdString> a = v.getStringArray();
    if (a.isEmpty())
      break;
    putCountHead(out, a.size());
    // The same layout without length words: for "ab" and "c" the offsets are 16 and 16 + 2 * 2 + 2
    // = 22, and the tail ends at 26.
    OdUInt32 at = 8 + 4 * a.size();
    for (const OdString& s : a)
    {
      dgxattr::putU32(out, at);
      at += 2 * s.getLength() + 2;
    }
    for (const OdString& s : a)
      putText(out, s);
    break;
  }
  case OdDgSchemaValue::kDoubleArray:
    putArray(out, v.getDoubleArray(), [&](double d) { dgxattr::putDouble(out, d); });
    break;
  case OdDgSchemaValue::kInt32Array:
    putArray(out, v.getInt32Array(), [&](OdInt32 i) { dgxattr::putU32(out, static_cast<OdUInt32>(i)); });
    break;
  case OdDgSchemaValue::kBoolArray:
    putArray(out, v.getBoolArray(), [&](OdUInt8 b) { out.push_back(b ? 1 : 0); });
    break;
  case OdDgSchemaValue::kPoint3dArray:
    putArray(out, v.getPoint3dArray(), [&](const OdGePoint3d& p) { dgxattr::putPoint(out, p); });
    break;
  case OdDgSchemaValue::kDateTimeArray:
    putArray(out, v.getDateTimeArray(), [&](const OdTimeStamp& t) {
      dgxattr::putU64(out, static_cast<OdUInt64>(odDgDateTimeToTicks(t)));
    });
    break;
  default:
    break;
  }
}

// Reads a count checked against what the span holds for elements of
// `size` bytes after the count and null-flags words.
OdUInt32 readCount(OdByteReader& r, std::size_t size)
{
  const OdUInt32 n = r.readU32();
  r.readU32(); // the null-flags word for the count
  // The check has to come before the callers reserve memory, so that a damaged count cannot size
  // the array.
  r.requireCount(n, size);
  return n;
}

template <class T, class Read>
OdArray<T> readArray(OdByteReader& r, std::size_t size, Read read)
{
  const OdUInt32 n = readCount(r, size);
  OdArray<T> a;
  a.reserve(n);
  for (OdUInt32 i = 0; i < n; ++i)
    a.push_back(read());
  return a;
}

// What the elements of one variable list or string array take from their
// span. Each element names its own place by an inner offset, and many may
// name the same bytes: without this, a record of n bytes could make n / 4
// copies of itself. Written lists lay their elements one after the other,
// so they never take more than the span holds.
class SpanBudget
{
public:
  explicit SpanBudget(std::size_t size) : m_left(size) {}
  void take(std::size_t n)
  {
    // Compared before subtracting, since m_left is unsigned and would wrap.
    if (n > m_left)
      throw OdError(eEndOfFile);
    m_left -= n;
  }

private:
  std::size_t m_left;
};

// The tail data of one value, read from a span that holds exactly it.
void readTail(OdByteReader& r, OdDgSchemaValue& v)
{
  switch (v.getType())
  {
  case OdDgSchemaValue::kString:
    v.setString(readText(r, r.size()));
    break;
  case OdDgSchemaValue::kInstanceIdList:
  {
    OdDgSchemaInstanceIdList list;
    const OdUInt32 n = r.readU32();
    list.setNullFlags(r.readI32());
    r.requireCount(n, 4);
    OdArray<OdUInt32> ids;
    ids.reserve(n);
    for (OdUInt32 i = 0; i < n; ++i)
      ids.push_back(r.readU32());
    list.setIds(ids);
    v.setInstanceIdList(list);
    break;
  }
  case OdDgSchemaValue::kVariableList:
  {
    OdDgSchemaVariableList list;
    const OdUInt32 n = r.readU32();
    // A list with a count of 0 ends after that word; its null-flags word is not read.
    if (n > 0)
    {
      list.setNullFlags(r.readI32());
      r.requireCount(n, 4);
      std::vector<OdUInt32> offsets(n);
      for (OdUInt32& o : offsets)
        o = r.readU32();
      SpanBudget budget(r.size());
      for (OdUInt32 o : offsets)
      {
        r.seek(o);
        const OdUInt32 length = r.readU32();
        // The length word counts too. The length is widened first because 0xFFFFFFFF + 4 in 32
        // bits would wrap to 3 and pass the check.
        budget.take(4 + static_cast<std::size_t>(length));
        OdDgExpressionVariablePtr variable = OdDgExpressionVariable::createObject();
        try
        {
          variable->setData(r.readBinary(length));
        }
        catch (const OdError&)
        {
          // A tree that breaks off inside its span: the variable keeps the
          // name read before the break, without an expression.
        }
        // Added even when its data broke off, so the list keeps as many entries as the record
        // names.
        list.append(variable);
      }
    }
    v.setVariableList(list);
    break;
  }
  case OdDgSchemaValue::kStringArray:
  {
    const OdUInt32 n = readCount(r, 4);
    std::vector<OdUInt32> offsets(n);
    for (OdUInt32& o : offsets)
      o = r.readU32();
    OdArray<OdString> strings;
    strings.reserve(n);
    SpanBudget budget(r.size());
    for (OdUInt32 i = 0; i < n; ++i)
    {
      // A string has no length word of its own: it ends where the next one starts, the last one at
      // the end of the span. Offsets 16 and 22 in a span of 26 bytes give lengths of 6 and 4,
      // closing zeros included. Offsets that do not rise give a length of 0 and an empty string.
      const OdUInt32 end = i + 1 < n ? offsets[i + 1] : static_cast<OdUInt32>(r.size());
      const OdUInt32 length = end > offsets[i] ? end - offsets[i] : 0;
      budget.take(length);
      r.seek(offsets[i]);
      OdByteReader one = r.subReader(length);
      strings.push_back(readText(one, length));
    }
    v.setStringArray(strings);
    break;
  }
  case OdDgSchemaValue::kDoubleArray:
    v.setDoubleArray(readArray<double>(r, 8, [&] { return checkedDouble(r); }));
    break;
  case OdDgSchemaValue::kInt32Array:
    v.setInt32Array(readArray<OdInt32>(r, 4, [&] { return r.readI32(); }));
    break;
  case OdDgSchemaValue::kBoolArray:
    // Any non-zero byte becomes 1, the only true value that putTail writes.
    v.setBoolArray(readArray<OdUInt8>(r, 1, [&] { return static_cast<OdUInt8>(r.readU8() != 0 ? 1 : 0); }));
    break;
  case OdDgSchemaValue::kPoint3dArray:
    v.setPoint3dArray(readArray<OdGePoint3d>(r, 24, [&] { return checkedPoint(r); }));
    break;
  case OdDgSchemaValue::kDateTimeArray:
    v.setDateTimeArray(readArray<OdTimeStamp>(r, 8, [&] { return odDgTicksToDateTime(r.readI64()); }));
    break;
  default:
    break;
  }
}
} // namespace

// ---------------------------------------------------------------------------

OdUInt32 odDgNullFlagsForCount(OdUInt32 n)
{
  // Clears the lowest n bits and sets the rest: n = 5 gives 0xFFFFFFE0. From 32 on every bit is
  // clear, and the case is split off because shifting a 32-bit value by 32 is undefined.
  return n >= 32 ? 0u : ~((1u << n) - 1u);
}

// The record's eight bytes are the count binary XML values carry; the
// signed form keeps its bits, so every count reads as a date and writes back
// as it was read (to the millisecond).
OdInt64 odDgDateTimeToTicks(const OdTimeStamp& time)
{
  return static_cast<OdInt64>(odDgTimeStampToBinXmlTicks(time));
}

OdTimeStamp odDgTicksToDateTime(OdInt64 ticks)
{
  return odDgBinXmlTicksToTimeStamp(static_cast<OdUInt64>(ticks));
}

// ---------------------------------------------------------------------------

OdDgPrototypeBasedElementSchemaBaseImpl::OdDgPrototypeBasedElementSchemaBaseImpl()
  : m_headerData(OdDgTablePrototypeData::getDefaultHeaderData())
{
}

OdUInt32 OdDgPrototypeBasedElementSchemaBaseImpl::getHeaderWord1() const
{
  // The first word lies in bytes 4 to 7 of the header and the second in bytes 8 to 11. A header
  // too short for a word reads as 1 here and as 0 for the second word.
  return m_headerData.size() >= 9 ? OdByteReader(m_headerData.getPtr(), m_headerData.size()).u32At(4) : 1u;
}

OdUInt32 OdDgPrototypeBasedElementSchemaBaseImpl::getHeaderWord2() const
{
  return m_headerData.size() >= 13 ? OdByteReader(m_headerData.getPtr(), m_headerData.size()).u32At(8) : 0u;
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setHeaderWord1(OdUInt32 word)
{
  // A header too short to hold the word is left as it is, without an error.
  if (m_headerData.size() < 9)
    return;
  for (int i = 0; i < 4; ++i)
    m_headerData[4 + i] = static_cast<OdUInt8>(word >> (8 * i));
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setHeaderWord2(OdUInt32 word)
{
  if (m_headerData.size() < 13)
    return;
  for (int i = 0; i < 4; ++i)
    m_headerData[8 + i] = static_cast<OdUInt8>(word >> (8 * i));
}

OdBinaryData OdDgPrototypeBasedElementSchemaBaseImpl::getData()
{
  // Left out of date: every call while modified writes afresh, so a change
  // made through a value copy is never missed.
  if (m_modified)
    serialize();
  return m_data;
}

// Only stores the bytes; the values, ids and flags keep their old state until readData parses them
// against a prototype. Until something raises m_modified, getData returns these bytes unchanged.
void OdDgPrototypeBasedElementSchemaBaseImpl::setData(const OdBinaryData& data)
{
  m_data = data;
  m_modified = false;
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setPrototypeId(OdUInt16 id)
{
  m_prototypeId = id;
  m_modified = true;
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setSchemaId(OdUInt16 id)
{
  m_schemaId = id;
  m_modified = true;
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setHeaderData(const OdBinaryData& data)
{
  m_headerData = data;
  m_modified = true;
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setNullFlags(OdUInt32 flags)
{
  // Only the low half changes; the high half keeps its value and is written only for schemas with
  // 64-bit null flags.
  m_nullFlags = flags;
  m_modified = true;
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setNullFlags64(OdUInt64 flags)
{
  // 0x00000001FFFFFFF0 splits into the low word 0xFFFFFFF0 and the high word 1.
  m_nullFlags = static_cast<OdUInt32>(flags);
  m_nullFlagsHigh = static_cast<OdUInt32>(flags >> 32);
  m_modified = true;
}

OdDgSchemaValue OdDgPrototypeBasedElementSchemaBaseImpl::getPropertyAt(OdUInt32 index) const
{
  // A position past the end gives an empty value without a name; setting or removing at such a
  // position does nothing.
  return index < m_values.size() ? m_values[index] : OdDgSchemaValue();
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setPropertyAt(OdUInt32 index, const OdDgSchemaValue& value)
{
  if (index >= m_values.size())
    return;
  m_values[index] = value;
  m_modified = true;
  // The new value may carry another name, so the name index cannot be kept.
  m_indexStale = true;
}

void OdDgPrototypeBasedElementSchemaBaseImpl::addProperty(const OdDgSchemaValue& value)
{
  m_values.push_back(value);
  m_modified = true;
  m_indexStale = true;
}

void OdDgPrototypeBasedElementSchemaBaseImpl::removePropertyAt(OdUInt32 index)
{
  if (index >= m_values.size())
    return;
  m_values.removeAt(index);
  m_modified = true;
  // Every value behind the removed one moves down by one, which makes the indexed positions wrong.
  m_indexStale = true;
}

void OdDgPrototypeBasedElementSchemaBaseImpl::rebuildIndex() const
{
  if (!m_indexStale)
    return;
  m_index.clear();
  // Runs from the last value to the first so that the first of several equal names wins: for A, B,
  // A the name A ends up at position 0. That is also the one setProperty replaces.
  for (OdUInt32 i = m_values.size(); i-- > 0;)
    m_index[m_values[i].getName()] = i;
  m_indexStale = false;
}

// The index found refers to m_values and holds only until the list changes. When the name is
// missing, both outputs keep what the caller put in them.
bool OdDgPrototypeBasedElementSchemaBaseImpl::findProperty(const OdString& name, OdDgSchemaValue& value,
                                                           OdUInt32& index) const
{
  rebuildIndex();
  const auto it = m_index.find(name);
  if (it == m_index.end())
    return false;
  if (it->second >= m_values.size())
    throw OdError(eInvalidIndex);
  index = it->second;
  value = m_values[index];
  return true;
}

bool OdDgPrototypeBasedElementSchemaBaseImpl::getProperty(const OdString& name, OdDgSchemaValue& value) const
{
  OdUInt32 index = 0;
  return findProperty(name, value, index);
}

bool OdDgPrototypeBasedElementSchemaBaseImpl::hasProperty(const OdString& name) const
{
  rebuildIndex();
  return m_index.count(name) != 0;
}

// Replaces the first value with this name and leaves later duplicates alone; a new name goes to
// the end of the list.
void OdDgPrototypeBasedElementSchemaBaseImpl::setProperty(const OdDgSchemaValue& value)
{
  for (OdUInt32 i = 0; i < m_values.size(); ++i)
    if (m_values[i].getName() == value.getName())
    {
      m_values[i] = value;
      m_modified = true;
      m_indexStale = true;
      return;
    }
  addProperty(value);
}

namespace
{
// Shared body of the typed setters. The position comes from self's own search, so `values` must be
// self's list and not a copy. A value found is changed in place under its old name, which leaves
// the name index valid; only adding one makes it stale. With `append` a second value of the same
// name is added, and a search by name still returns the first.
template <class Set>
void setTyped(OdArray<OdDgSchemaValue>& values, const OdDgPrototypeBasedElementSchemaBaseImpl& self,
              bool& indexStale, const OdString& name, bool append, Set set)
{
  OdDgSchemaValue found;
  OdUInt32 index = 0;
  if (!append && self.findProperty(name, found, index))
  {
    set(values[index]);
    return;
  }
  OdDgSchemaValue v(name);
  set(v);
  values.push_back(v);
  indexStale = true;
}
} // namespace

void OdDgPrototypeBasedElementSchemaBaseImpl::setBoolProperty(const OdString& name, bool value)
{
  setTyped(m_values, *this, m_indexStale, name, false, [&](OdDgSchemaValue& v) { v.setBool(value); });
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setInt32Property(const OdString& name, OdInt32 value, bool append)
{
  setTyped(m_values, *this, m_indexStale, name, append, [&](OdDgSchemaValue& v) { v.setInt32(value); });
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setDoubleProperty(const OdString& name, double value, bool append)
{
  setTyped(m_values, *this, m_indexStale, name, append, [&](OdDgSchemaValue& v) { v.setDouble(value); });
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setPoint3dProperty(const OdString& name, const OdGePoint3d& value,
                                                                 bool append)
{
  setTyped(m_values, *this, m_indexStale, name, append, [&](OdDgSchemaValue& v) { v.setPoint3d(value); });
}

void OdDgPrototypeBasedElementSchemaBaseImpl::setStringProperty(const OdString& name, const OdString& value,
                                                                bool append)
{
  setTyped(m_values, *this, m_indexStale, name, append, [&](OdDgSchemaValue& v) { v.setString(value); });
}

// Gives an empty or zero value of the type that readValues makes for the same item code.
// conformedValue relies on this, as it takes the wanted type from the default. An unlisted code
// gives a named value without data, for which writeValues puts out no bytes.
OdDgSchemaValue OdDgPrototypeBasedElementSchemaBaseImpl::defaultValue(const OdDgPrototypeSchemaItem& item)
{
  const OdString name = item.getName();
  switch (item.getType())
  {
  case 0: return OdDgSchemaValue(name, OdDgSchemaInstanceIdList());
  case 1: return OdDgSchemaValue(name, OdDgSchemaVariableList());
  case 2: return OdDgSchemaValue(name, false);
  case 3: return OdDgSchemaValue(name, OdTimeStamp());
  case 4: return OdDgSchemaValue(name, 0.0);
  case 5: return OdDgSchemaValue(name, OdInt32(0));
  case 8: return OdDgSchemaValue(name, OdGePoint3d());
  case 9: return OdDgSchemaValue(name, OdString());
  case 12: return OdDgSchemaValue(name, OdArray<OdUInt8>());
  case 13: return OdDgSchemaValue(name, OdArray<OdTimeStamp>());
  case 14: return OdDgSchemaValue(name, OdArray<double>());
  case 15: return OdDgSchemaValue(name, OdArray<OdInt32>());
  case 18: return OdDgSchemaValue(name, OdArray<OdGePoint3d>());
  case 19: return OdDgSchemaValue(name, OdArray<OdString>());
  default: return OdDgSchemaValue(name);
  }
}

namespace
{
// A number as a 32-bit integer: rounded, held to the integer's range, and
// anything not a number is 0.
OdInt32 toInt32(double d)
{
  // Only a NaN differs from itself.
  if (!(d == d))
    return 0;
  // The range is tested before the cast because converting a double outside the integer's range is
  // undefined.
  if (d >= 2147483647.0)
    return 2147483647;
  if (d <= -2147483648.0)
    return static_cast<OdInt32>(-2147483647 - 1);
  // The cast cuts toward zero, so the half is added away from it: 2.5 gives 3 and -2.5 gives -3.
  return static_cast<OdInt32>(d < 0 ? d - 0.5 : d + 0.5);
}

// The value a conformed list keeps for an item: the reader makes each value
// of the item's kind, so a value of another kind would be written in a form
// that does not read back. Numbers and booleans change kind; anything else
// of another kind gives the item's default.
OdDgSchemaValue conformedValue(const OdDgSchemaValue& found, const OdDgSchemaValue& itemDefault)
{
  const OdDgSchemaValue::Type want = itemDefault.getType();
  const OdDgSchemaValue::Type have = found.getType();
  if (have == want)
    return found;
  double number = 0.0;
  switch (have)
  {
  case OdDgSchemaValue::kBool: number = found.getBool() ? 1.0 : 0.0; break;
  case OdDgSchemaValue::kInt32: number = found.getInt32(); break;
  case OdDgSchemaValue::kDouble: number = found.getDouble(); break;
  default: return itemDefault;
  }
  // Starting from the default gives the result the item's name, and leaves it as the default when
  // the item is not a number or boolean. A double 2.6 becomes the integer 3, true becomes 1.0, and
  // a NaN becomes false.
  OdDgSchemaValue v = itemDefault;
  switch (want)
  {
  case OdDgSchemaValue::kBool: v.setBool(number == number && number != 0.0); break;
  case OdDgSchemaValue::kInt32: v.setInt32(toInt32(number)); break;
  case OdDgSchemaValue::kDouble: v.setDouble(number); break;
  default: break;
  }
  return v;
}
} // namespace

// Reshapes the list to the schema's items: values are matched by name and put in item order,
// missing ones get defaults, and values the schema does not name are dropped. If the prototype or
// the schema is not found, it returns false before anything has changed.
bool OdDgPrototypeBasedElementSchemaBaseImpl::applyPrototype(const OdDgPrototypeElementPtr& element)
{
  const OdDgTablePrototypeData* prototype = odDgPrototypeLayouts(element);
  OdDgPrototypeSchema schema;
  if (!prototype || !prototype->getSchemaAt(m_schemaId, schema))
    return false;
  m_prototypeId = prototype->getPrototypeId();
  m_schemaId = schema.getId();
  m_wideNullFlags = schema.getItemCount() > 0 && schema.getItemAt(0).getType() == 101;
  m_headerData = prototype->getHeaderData();
  if (m_headerData.isEmpty())
    m_headerData = OdDgTablePrototypeData::getDefaultHeaderData();
  // Built apart from m_values, because findProperty still searches the old list while the loop
  // runs.
  OdArray<OdDgSchemaValue> conformed;
  for (OdUInt32 i = 0; i < schema.getItemCount(); ++i)
  {
    const OdDgPrototypeSchemaItem item = schema.getItemAt(i);
    // A leading null-flags item has its place in the flag members, not in the list, so value
    // positions may lie one below item positions.
    if (i == 0 && (item.getType() == 100 || item.getType() == 101))
      continue;
    OdDgSchemaValue found;
    OdUInt32 index = 0;
    const OdDgSchemaValue itemDefault = defaultValue(item);
    conformed.push_back(findProperty(item.getName(), found, index) ? conformedValue(found, itemDefault)
                                                                   : itemDefault);
  }
  if (!(m_values.isEmpty() && conformed.isEmpty()))
  {
    m_values = conformed;
    m_modified = true;
    m_indexStale = true;
  }
  return true;
}

// Parses a record with the schema its two ids name. A false result can leave the ids, the header
// and the values read so far changed, so the object should not be taken as untouched after a
// failure.
bool OdDgPrototypeBasedElementSchemaBaseImpl::readData(const OdDgPrototypeElementPtr& element,
                                                       const OdBinaryData& data)
{
  const OdDgTablePrototypeData* prototype = odDgPrototypeLayouts(element);
  if (!prototype)
    return false;
  // Bytes already held win over the argument, which is used only when there are none.
  if (m_data.isEmpty())
    m_data = data;
  OdByteReader r(m_data.getPtr(), m_data.size());
  // A record shorter than its two ids is no record: the caller hears of it.
  m_prototypeId = r.readU16();
  m_schemaId = r.readU16();
  if (prototype->getPrototypeId() != m_prototypeId || !prototype->hasSchema(m_schemaId))
    return false;
  try
  {
    OdDgPrototypeSchema schema;
    prototype->getSchemaAt(m_schemaId, schema);
    OdBinaryData header = prototype->getHeaderData();
    // The record does not store its header's length; it follows from the prototype's header, or
    // from the default header when that is empty. A wrong length would shift the null-flags word
    // and everything after it.
    const OdUInt32 headerLength =
      header.isEmpty() ? OdDgTablePrototypeData::getDefaultHeaderData().size() : header.size();
    m_headerData = r.readBinary(headerLength);
    readValues(schema, r);
    // The values now mirror m_data, so getData can return the bytes as read instead of writing
    // them again.
    m_modified = false;
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

// Appends to `out` in two passes: first the fixed part, with a zero placeholder for each value
// that has tail data, then the tails, filling in the placeholders on the way. `lead` is the number
// of null-flags bytes in front of the values, since the offsets count from that word and not from
// the first value.
void OdDgPrototypeBasedElementSchemaBaseImpl::writeValues(OdBinaryData& out, OdUInt32 lead) const
{
  Bytes bytes = toBytes(out);
  const std::size_t base = bytes.size();
  std::vector<std::pair<std::size_t, OdUInt32>> placeholders;
  for (OdUInt32 i = 0; i < m_values.size(); ++i)
  {
    const OdDgSchemaValue& v = m_values[i];
    switch (v.getType())
    {
    case OdDgSchemaValue::kBool: bytes.push_back(v.getBool() ? 1 : 0); break;
    case OdDgSchemaValue::kDateTime:
      dgxattr::putU64(bytes, static_cast<OdUInt64>(odDgDateTimeToTicks(v.getDateTime())));
      break;
    case OdDgSchemaValue::kDouble: dgxattr::putDouble(bytes, v.getDouble()); break;
    case OdDgSchemaValue::kInt32: dgxattr::putU32(bytes, static_cast<OdUInt32>(v.getInt32())); break;
    case OdDgSchemaValue::kPoint3d: dgxattr::putPoint(bytes, v.getPoint3d()); break;
    default:
      if (hasOffsetEntry(v.getType()))
      {
        placeholders.push_back({bytes.size(), i});
        dgxattr::putU32(bytes, 0);
      }
      break;
    }
  }
  // Without such values there is no end entry either, and readValues returns before looking for
  // one.
  if (!placeholders.empty())
  {
    const std::size_t endEntry = bytes.size();
    dgxattr::putU32(bytes, 0);
    for (const auto& p : placeholders)
    {
      // Patched before the tail is written, so it names the tail's start. For an integer and the
      // string "ab" with a lead of 4, the fixed part takes 4 + 4 + 4 = 12 bytes, so the string's
      // entry is 16 and, after its 6 bytes, the end entry is 22.
      patchU32(bytes, p.first, static_cast<OdUInt32>(bytes.size() - base + lead));
      putTail(bytes, m_values[p.second]);
    }
    patchU32(bytes, endEntry, static_cast<OdUInt32>(bytes.size() - base + lead));
  }
  out = toBinary(bytes);
}

OdBinaryData OdDgPrototypeBasedElementSchemaBaseImpl::writeValuesData() const
{
  OdBinaryData out;
  writeValues(out);
  return out;
}

// The order of the parts is the one readData expects. The header goes out as held, so its length
// has to match the prototype's for the record to read back.
void OdDgPrototypeBasedElementSchemaBaseImpl::serialize()
{
  Bytes bytes;
  bytes.reserve(2048);
  dgxattr::putU16(bytes, m_prototypeId);
  dgxattr::putU16(bytes, m_schemaId);
  bytes.insert(bytes.end(), m_headerData.getPtr(), m_headerData.getPtr() + m_headerData.size());
  dgxattr::putU32(bytes, m_nullFlags);
  // A 64-bit null-flags item reads 8 bytes: write what it reads.
  if (m_wideNullFlags)
    dgxattr::putU32(bytes, m_nullFlagsHigh);
  OdBinaryData out = toBinary(bytes);
  writeValues(out, m_wideNullFlags ? 8 : 4);
  m_data = out;
}

// Walks the items in order, reading plain values at once and only noting the offsets of the
// others, whose data is read in a second loop. With `valuesOnly` the bytes start at the first
// value.
bool OdDgPrototypeBasedElementSchemaBaseImpl::readValues(const OdDgPrototypeSchema& schema, OdByteReader& r,
                                                          bool valuesOnly)
{
  m_values.clear();
  m_indexStale = true;
  // Taken before the null-flags word is read, because the stored offsets count from there.
  const std::size_t base = r.position();
  // Offsets count from the null-flags word; a part standing alone has none
  // before it, so they count from four bytes before its start.
  const bool alone = valuesOnly || base == 0;
  bool result = true;
  // Every value with data has one offset entry in its place among the fixed
  // entries, and one end entry follows them all: the form the writer gives.
  // A value's data runs to the next entry; an entry not past its start
  // leaves the value empty and the next one starts where this one did.
  struct Pending
  {
    OdUInt32 index;
    OdUInt32 entry;
  };
  std::vector<Pending> withData;
  for (OdUInt32 i = 0; i < schema.getItemCount(); ++i)
  {
    const OdDgPrototypeSchemaItem item = schema.getItemAt(i);
    const OdString name = item.getName();
    OdDgSchemaValue::Type offsetType = OdDgSchemaValue::kEmpty;
    switch (item.getType())
    {
    case 2: m_values.push_back(OdDgSchemaValue(name, r.readU8() != 0)); break;
    case 3: m_values.push_back(OdDgSchemaValue(name, odDgTicksToDateTime(r.readI64()))); break;
    case 4: m_values.push_back(OdDgSchemaValue(name, checkedDouble(r))); break;
    case 5: m_values.push_back(OdDgSchemaValue(name, r.readI32())); break;
    case 8: m_values.push_back(OdDgSchemaValue(name, checkedPoint(r))); break;
    case 100:
    case 101:
      // A part standing alone has no null-flags word: its first item of
      // these codes is a value without data, as any later one.
      if (i == 0 && !valuesOnly)
      {
        m_wideNullFlags = item.getType() == 101;
        m_nullFlags = r.readU32();
        // With a 32-bit word the high half is set to all ones, marking the bits beyond it as null.
        m_nullFlagsHigh = m_wideNullFlags ? r.readU32() : 0xFFFFFFFFu;
      }
      else
        m_values.push_back(OdDgSchemaValue(name));
      break;
    default:
      if (!offsetItemType(item.getType(), offsetType))
      {
        // Nothing is read or added for an unknown item code; the remaining items are still read,
        // and the caller gets false at the end.
        result = false;
        break;
      }
      {
        // An empty value of the right type goes in first, so a value whose span turns out empty
        // still has its name and kind.
        OdDgSchemaValue v(name);
        switch (offsetType)
        {
        case OdDgSchemaValue::kInstanceIdList: v.setInstanceIdList(OdDgSchemaInstanceIdList()); break;
        case OdDgSchemaValue::kVariableList: v.setVariableList(OdDgSchemaVariableList()); break;
        case OdDgSchemaValue::kString: v.setString(OdString()); break;
        case OdDgSchemaValue::kBoolArray: v.setBoolArray(OdArray<OdUInt8>()); break;
        case OdDgSchemaValue::kDateTimeArray: v.setDateTimeArray(OdArray<OdTimeStamp>()); break;
        case OdDgSchemaValue::kDoubleArray: v.setDoubleArray(OdArray<double>()); break;
        case OdDgSchemaValue::kInt32Array: v.setInt32Array(OdArray<OdInt32>()); break;
        case OdDgSchemaValue::kPoint3dArray: v.setPoint3dArray(OdArray<OdGePoint3d>()); break;
        default: v.setStringArray(OdArray<OdString>()); break;
        }
        m_values.push_back(v);
        withData.push_back({m_values.size() - 1, r.readU32()});
      }
      break;
    }
  }
  if (withData.empty())
  {
    m_indexStale = true;
    return result;
  }
  const OdUInt32 lastEnd = r.readU32();
  OdUInt32 start = withData.front().entry;
  for (std::size_t k = 0; k < withData.size(); ++k)
  {
    // Entries 16 and 16 with an end of 22 leave the first value empty and give the second the six
    // bytes from 16 to 22.
    const OdUInt32 end = k + 1 < withData.size() ? withData[k + 1].entry : lastEnd;
    const Pending& p = withData[k];
    if (start < end)
    {
      // Each value's data lies in its own span of the record: nothing it
      // holds (counts, inner offsets) reaches past that span.
      if (p.index >= m_values.size())
        throw OdError(eInvalidIndex);
      // For a part standing alone, an entry of 12 means byte 8 of the part. An entry below 4 makes
      // this subtraction wrap, but the test below throws before the result is used.
      const OdUInt32 at = alone ? start - 4 : start;
      if (alone && start < 4)
        throw OdError(eEndOfFile);
      r.seek(base + at);
      // The span has its own position 0, which is what the inner offsets of lists and string
      // arrays count from.
      OdByteReader span = r.subReader(end - start);
      readTail(span, m_values[p.index]);
      start = end;
    }
  }
  m_indexStale = true;
  return result;
}
