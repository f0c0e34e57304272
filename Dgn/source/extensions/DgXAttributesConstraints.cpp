/*
 * Turns stored bytes into editable constraint objects and back. When data arrive, the X-attribute
 * takes its id less one as a kind, the factory makes the matching item, and that item parses the
 * bytes; list items hand the stream on to representations, and those to their points. Writing runs
 * the same chain in the other direction. Composing may pick other widths or filler bytes than the
 * source had, so the X-attribute and the list items both remember the form composed right after
 * reading, and return the stored bytes while the current form still equals it.
 */
#include "extensions/DgXAttributesConstraints.h"
#include "extensions/DgXAttributeBytes.h"

#include <cstring>
#include <string>

#include "OdByteReader.h"
#include "OdError.h"

// The two bases registered without a constructor have pure virtual methods, so no object of them
// can exist. OdDgRepresentationListConstraintsData has no entry here, which is why the 2D and
// dimensional items name OdDgConstraintsDataXAttr as their parent.
RX_NO_CONS_DEFINE_MEMBERS(OdDgConstraintRepresentation, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDg2dConstraintRepresentation, OdDgConstraintRepresentation, OdDg2dConstraintRepresentation)
RX_CONS_DEFINE_MEMBERS(OdDgDimensionalConstraintRepresentation, OdDgConstraintRepresentation,
                       OdDgDimensionalConstraintRepresentation)
RX_NO_CONS_DEFINE_MEMBERS(OdDgConstraintsDataXAttr, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDg2dConstraintsDataXAttr, OdDgConstraintsDataXAttr, OdDg2dConstraintsDataXAttr)
RX_CONS_DEFINE_MEMBERS(OdDgDimConstraintsDataXAttr, OdDgConstraintsDataXAttr, OdDgDimConstraintsDataXAttr)
RX_CONS_DEFINE_MEMBERS(OdDgVersionConstraintsDataXAttr, OdDgConstraintsDataXAttr, OdDgVersionConstraintsDataXAttr)
RX_CONS_DEFINE_MEMBERS(OdDgIdMapConstraintsDataXAttr, OdDgConstraintsDataXAttr, OdDgIdMapConstraintsDataXAttr)
RX_CONS_DEFINE_MEMBERS(OdDgElmVisibilityConstraintsDataXAttr, OdDgConstraintsDataXAttr,
                       OdDgElmVisibilityConstraintsDataXAttr)
RX_CONS_DEFINE_MEMBERS(OdDgConstraintsXAttribute, OdDgXAttribute, OdDgConstraintsXAttribute)

namespace
{
typedef std::vector<OdUInt8> Bytes;

// Kind codes 0 to 3 as bits 1 to 4 of the flag word.
const OdUInt32 kKindBits[4] = {0, 10, 16, 26};
} // namespace

// ---------------------------------------------------------------------------

Bytes OdDgConstraintRepPoint::toBinary() const
{
  // One width serves the whole list, so a single large value widens all of them: 5, 7 and 300 give
  // code 1 and two bytes each. An empty list gets code 0.
  OdUInt32 largest = 0;
  for (OdUInt32 v : m_values)
    largest = v > largest ? v : largest;
  const OdUInt8 code = largest <= 0xFF ? 0 : (largest <= 0xFFFF ? 1 : 2);
  const OdUInt32 width = 1u << code;
  Bytes out;
  dgxattr::putU32(out, m_firstId);
  // The length counts the two words, the tag, the width code (6 bytes) and the values, but not the
  // ids, itself or the packed word. Three 2-byte values give 12 in a point of 28 bytes;
  // readFromStream relies on that constant difference of 16.
  dgxattr::putU32(out, static_cast<OdUInt32>(m_values.size()) * width + 6);
  dgxattr::putU16(out, m_firstWord);
  dgxattr::putU16(out, m_secondWord);
  out.push_back(static_cast<OdUInt8>(m_tag));
  out.push_back(code);
  for (OdUInt32 v : m_values)
    if (width == 4)
      dgxattr::putU32(out, v);
    else if (width == 2)
      dgxattr::putU16(out, static_cast<OdUInt16>(v));
    else
      out.push_back(static_cast<OdUInt8>(v));
  dgxattr::putU32(out, m_secondId);
  // Low part in bits 0-5, high part in bits 6-23, flag in bit 26. The masks keep an oversized
  // value from spilling into its neighbour. Low 3, high 1 and the flag set give 0x04000043.
  dgxattr::putU32(out, (m_low & 0x3Fu) | ((m_high & 0x3FFFFu) << 6) | (m_flag ? (1u << 26) : 0u));
  return out;
}

void OdDgConstraintRepPoint::fromBinary(const Bytes& bytes)
{
  OdByteReader r(bytes.data(), bytes.size());
  m_firstId = r.readU32();
  const OdUInt32 length = r.readU32();
  m_firstWord = r.readU16();
  m_secondWord = r.readU16();
  m_tag = r.readU8();
  const OdUInt8 code = r.readU8();
  // Undoes the length of toBinary: 12 with code 1 gives (12 - 6) >> 1 = 3 values. The mask keeps
  // the shift below 32, as a larger one is undefined for a 32-bit value.
  const OdUInt32 count = (length - 6) >> (code & 31);
  const std::size_t width = code == 1 ? 2 : (code == 2 ? 4 : 1);
  // The count is checked against the bytes there are before anything grows.
  r.requireCount(count, width);
  for (OdUInt32 i = 0; i < count; ++i)
    m_values.push_back(width == 2 ? r.readU16() : (width == 4 ? r.readU32() : r.readU8()));
  m_secondId = r.readU32();
  const OdUInt32 packed = r.readU32();
  m_low = packed & 0x3Fu;
  m_high = (packed >> 6) & 0x3FFFFu;
  m_flag = (packed >> 26) & 1u;
}

OdSmartPtr<OdDgConstraintRepresentation> OdDgConstraintRepresentation::createRepresentation(OdUInt32 kind)
{
  if (kind == 0)
    return OdDg2dConstraintRepresentation::createObject();
  return OdDgDimensionalConstraintRepresentation::createObject();
}

bool OdDgConstraintRepresentation::readFromStream(OdByteReader& r)
{
  try
  {
    m_code = r.readU8();
    // These are the three bytes that writeToStream fills with the word 5 and a zero; their content
    // is not kept.
    r.skip(3);
    const OdUInt32 count = r.readU32();
    // Every point takes at least its 20 bytes.
    r.requireCount(count, 20);
    for (OdUInt32 i = 0; i < count; ++i)
    {
      // Looks ahead for the length, which follows the first id, then goes back, because fromBinary
      // needs the block from its first byte.
      const std::size_t at = r.position();
      r.skip(4);
      const OdUInt32 length = r.readU32();
      r.seek(at);
      // The sum is formed in 64 bits: a length of 0xFFFFFFF8 plus 16 would wrap to 8 in 32 bits
      // and pass for a short block.
      r.requireCount(OdUInt64(length) + 16, 1);
      const Bytes block(r.current(), r.current() + length + 16);
      r.skip(block.size());
      OdDgConstraintRepPoint p;
      p.fromBinary(block);
      // Added only after the whole block was parsed, so a failure leaves complete points in the
      // list and no partial one.
      m_points.push_back(p);
    }
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

void OdDgConstraintRepresentation::writeToStream(Bytes& out) const
{
  out.push_back(static_cast<OdUInt8>(m_code));
  dgxattr::putU16(out, 5);
  out.push_back(0);
  dgxattr::putU32(out, static_cast<OdUInt32>(m_points.size()));
  for (const OdDgConstraintRepPoint& p : m_points)
  {
    const Bytes b = p.toBinary();
    out.insert(out.end(), b.begin(), b.end());
  }
}

bool OdDgDimensionalConstraintRepresentation::readFromStream(OdByteReader& r)
{
  // The common part comes first in the stream, and its end is the only mark of where the value
  // begins.
  if (!OdDgConstraintRepresentation::readFromStream(r))
    return false;
  try
  {
    m_value = dgxattr::checkedDouble(r);
    std::wstring name;
    // The name has no length in front; it is 16-bit units up to a zero unit, which is consumed
    // too.
    for (OdUInt16 unit = r.readU16(); unit != 0; unit = r.readU16())
      name.push_back(static_cast<wchar_t>(unit));
    m_name = OdString(name);
    for (int i = 0; i < 3; ++i)
      m_params[i] = dgxattr::checkedDouble(r);
    m_flags = r.readU32();
    m_extra = r.readI32();
    // The fourth parameter is stored apart from the other three, after the flag word and the extra
    // integer.
    m_params[3] = dgxattr::checkedDouble(r);
    m_flagBit = (m_flags & 1u) != 0;
    // A pattern in bits 1-4 that matches no table entry leaves m_kind as it was, 0 in a new
    // object. The word 0x6CB has 10 there, so kind 1; the lines below take 2, 1 and 3 from it, and
    // bit 0 is set.
    for (OdUInt32 k = 0; k < 4; ++k)
      if ((m_flags & 0x1Eu) == kKindBits[k])
        m_kind = k;
    m_codeA = static_cast<OdUInt8>((m_flags >> 5) & 3u);
    m_codeB = static_cast<OdUInt8>((m_flags >> 7) & 3u);
    m_three = (m_flags >> 9) & 7u;
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

void OdDgDimensionalConstraintRepresentation::writeToStream(Bytes& out) const
{
  OdDgConstraintRepresentation::writeToStream(out);
  dgxattr::putDouble(out, m_value);
  for (int i = 0; i < m_name.getLength(); ++i)
    dgxattr::putU16(out, static_cast<OdUInt16>(static_cast<OdUInt32>(m_name.getAt(i)) & 0xFFFFu));
  dgxattr::putU16(out, 0);
  for (int i = 0; i < 3; ++i)
    dgxattr::putDouble(out, m_params[i]);
  // Bits 0-11 are rebuilt from the separate fields and only the rest comes from m_flags, so
  // setFlagsWord alone cannot change the kind, the codes or the flag bit. A kind above 3 writes
  // the same zero bits as kind 0.
  const OdUInt32 word = (m_flagBit ? 1u : 0u) | (m_kind < 4 ? kKindBits[m_kind] : 0u) |
                        (OdUInt32(m_codeA & 3u) << 5) | (OdUInt32(m_codeB & 3u) << 7) | ((m_three & 7u) << 9) |
                        (m_flags & 0xFFFFF000u);
  dgxattr::putU32(out, word);
  dgxattr::putU32(out, static_cast<OdUInt32>(m_extra));
  dgxattr::putDouble(out, m_params[3]);
}

// ---------------------------------------------------------------------------

OdDgConstraintsDataXAttrPtr OdDgConstraintsDataXAttr::createConstraintsData(OdUInt32 kind, const Bytes& bytes)
{
  OdDgConstraintsDataXAttrPtr item;
  switch (kind)
  {
  case 0: item = OdDg2dConstraintsDataXAttr::createObject(); break;
  case 1: item = OdDgDimConstraintsDataXAttr::createObject(); break;
  case 2: item = OdDgVersionConstraintsDataXAttr::createObject(); break;
  case 3: item = OdDgIdMapConstraintsDataXAttr::createObject(); break;
  case 4: item = OdDgElmVisibilityConstraintsDataXAttr::createObject(); break;
  // The caller passes the id less one, so an id of 0 wraps to the largest 32-bit number and ends
  // here with a null item, like any id above 5.
  default: return item;
  }
  // Without bytes the item keeps its default values. An OdError from the parsing passes through to
  // the caller, and the unfinished item is dropped.
  if (!bytes.empty())
    item->setBinaryData(bytes);
  return item;
}

// ---------------------------------------------------------------------------

OdSmartPtr<OdDgConstraintRepresentation> OdDgRepresentationListConstraintsData::getRepresentation(OdUInt32 i) const
{
  return i < m_list.size() ? m_list[i] : OdSmartPtr<OdDgConstraintRepresentation>();
}

OdResult OdDgRepresentationListConstraintsData::setRepresentation(
    OdUInt32 i, const OdSmartPtr<OdDgConstraintRepresentation>& r)
{
  // The class must match because reading creates representations by the item's data type, not by
  // anything stored with them. A refused call changes nothing and still returns eOk.
  if (i < m_list.size() && !r.isNull() && r->isKindOf(representationClass()))
    m_list[i] = r;
  return eOk;
}

OdResult OdDgRepresentationListConstraintsData::addRepresentation(const OdSmartPtr<OdDgConstraintRepresentation>& r)
{
  if (!r.isNull() && r->isKindOf(representationClass()))
    m_list.push_back(r);
  return eOk;
}

void OdDgRepresentationListConstraintsData::deleteRepresentation(OdUInt32 i)
{
  if (i < m_list.size())
    m_list.erase(m_list.begin() + i);
}

void OdDgRepresentationListConstraintsData::setBinaryData(const Bytes& bytes)
{
  OdByteReader r(bytes.data(), bytes.size());
  const OdUInt32 count = r.readU32();
  m_rawData = false;
  // The count needs no check beforehand, since the first representation that runs out of bytes
  // ends the loop. Results are appended to m_list, so this expects an item whose list is empty, as
  // the factory provides.
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdSmartPtr<OdDgConstraintRepresentation> rep =
        OdDgConstraintRepresentation::createRepresentation(getDataType());
    if (!rep->readFromStream(r))
    {
      // The representations read so far stay visible in the list, but getBinaryData now returns
      // the stored bytes whatever is done to them.
      m_rawData = true;
      break;
    }
    m_list.push_back(rep);
  }
  if (m_rawData)
  {
    m_raw = bytes;
    return;
  }
  m_raw = bytes;
  // Must follow the loop, as it records what the freshly read list composes to. It holds at least
  // the four count bytes, so an empty m_readForm means nothing was read successfully.
  m_readForm = compose();
}

Bytes OdDgRepresentationListConstraintsData::compose() const
{
  Bytes out;
  dgxattr::putU32(out, static_cast<OdUInt32>(m_list.size()));
  for (const OdSmartPtr<OdDgConstraintRepresentation>& rep : m_list)
    rep->writeToStream(out);
  return out;
}

Bytes OdDgRepresentationListConstraintsData::getBinaryData() const
{
  if (m_rawData)
    return m_raw;
  Bytes now = compose();
  // Unchanged since reading: the stored bytes, whatever widths and words
  // the writer would choose now.
  if (!m_readForm.empty() && now == m_readForm)
    return m_raw;
  return now;
}

// ---------------------------------------------------------------------------

Bytes OdDgVersionConstraintsDataXAttr::getBinaryData() const
{
  Bytes out;
  dgxattr::putU16(out, m_first);
  dgxattr::putU16(out, m_second);
  return out;
}

void OdDgVersionConstraintsDataXAttr::setBinaryData(const Bytes& bytes)
{
  OdByteReader r(bytes.data(), bytes.size());
  // Held in a local until the second read succeeds, so data that are too short leave both versions
  // unchanged.
  const OdUInt16 first = r.readU16();
  m_second = r.readU16();
  m_first = first;
}

bool OdDgIdMapConstraintsDataXAttr::getEntryAt(OdUInt32 position, OdUInt32& key, OdUInt64& value) const
{
  if (position >= m_map.size())
    return false;
  auto it = m_map.begin();
  // Map iterators move one step at a time, so the cost grows with the position.
  std::advance(it, position);
  key = it->first;
  value = it->second;
  return true;
}

OdUInt64 OdDgIdMapConstraintsDataXAttr::findValue(OdUInt32 key) const
{
  auto it = m_map.find(key);
  // A stored value of 0 looks the same as a missing key; getEntryAt tells them apart.
  return it == m_map.end() ? 0 : it->second;
}

OdUInt32 OdDgIdMapConstraintsDataXAttr::findKey(OdUInt64 value) const
{
  for (const auto& e : m_map)
    if (e.second == value)
      return e.first;
  return 0;
}

Bytes OdDgIdMapConstraintsDataXAttr::getBinaryData() const
{
  Bytes out;
  dgxattr::putU32(out, static_cast<OdUInt32>(m_map.size()));
  for (const auto& e : m_map)
  {
    dgxattr::putU32(out, e.first);
    // Each entry is 9 bytes: the key, this constant byte and the low 32 bits of the value. The
    // reader skips the byte without checking it.
    out.push_back(21);
    dgxattr::putU32(out, static_cast<OdUInt32>(e.second));
  }
  return out;
}

void OdDgIdMapConstraintsDataXAttr::setBinaryData(const Bytes& bytes)
{
  OdByteReader r(bytes.data(), bytes.size());
  const OdUInt32 count = r.readU32();
  r.requireCount(count, 9);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdUInt32 key = r.readU32();
    r.skip(1);
    // Going through a signed type extends the sign: stored 0xFFFFFFFE becomes 0xFFFFFFFFFFFFFFFE,
    // and writing cuts it back to the same four bytes. A repeated key keeps its last value.
    m_map[key] = static_cast<OdUInt64>(static_cast<OdInt64>(r.readI32()));
  }
}

bool OdDgElmVisibilityConstraintsDataXAttr::getEntryAt(OdUInt32 position, OdUInt32& key, bool& visible) const
{
  if (position >= m_map.size())
    return false;
  auto it = m_map.begin();
  std::advance(it, position);
  key = it->first;
  visible = it->second;
  return true;
}

bool OdDgElmVisibilityConstraintsDataXAttr::getVisibility(OdUInt32 key) const
{
  auto it = m_map.find(key);
  return it != m_map.end() && it->second;
}

Bytes OdDgElmVisibilityConstraintsDataXAttr::getBinaryData() const
{
  Bytes out;
  dgxattr::putU32(out, static_cast<OdUInt32>(m_map.size()));
  for (const auto& e : m_map)
  {
    dgxattr::putU32(out, e.first);
    out.push_back(e.second ? 1 : 0);
  }
  return out;
}

void OdDgElmVisibilityConstraintsDataXAttr::setBinaryData(const Bytes& bytes)
{
  OdByteReader r(bytes.data(), bytes.size());
  const OdUInt32 count = r.readU32();
  // Four bytes of key and one of visibility per entry.
  r.requireCount(count, 5);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdUInt32 key = r.readU32();
    // Any byte other than 0 counts as visible and is composed as 1.
    m_map[key] = r.readU8() != 0;
  }
}

// ---------------------------------------------------------------------------

OdUInt32 OdDgConstraintsXAttribute::getXAttributeId() const
{
  return m_item.isNull() ? OdDgXAttribute::getXAttributeId() : m_item->getDataType() + 1;
}

void OdDgConstraintsXAttribute::setXAttributeId(OdUInt32 id)
{
  // While an item is held its kind decides the id, so the call has no effect.
  if (m_item.isNull())
    OdDgXAttribute::setXAttributeId(id);
}

void OdDgConstraintsXAttribute::setConstraintsData(const OdDgConstraintsDataXAttrPtr& item)
{
  // Calls the base class directly, because the override would ignore the new id while an earlier
  // item is still held. A null item leaves the id and the stored bytes alone.
  if (!item.isNull())
    OdDgXAttribute::setXAttributeId(item->getDataType() + 1);
  m_item = item;
  writeData();
}

void OdDgConstraintsXAttribute::writeData()
{
  if (!m_item.isNull())
    m_data = m_item->getBinaryData();
  // The remembered form belongs to the bytes just replaced. If it stayed, an item changed, written
  // and then changed back would match it, and writeRawData would return the bytes of the changed
  // state.
  m_readForm.clear();
}

void OdDgConstraintsXAttribute::writeRawData(OdBinaryData& data) const
{
  if (m_item.isNull())
  {
    OdDgXAttribute::writeRawData(data);
    return;
  }
  const std::vector<OdUInt8> now = m_item->getBinaryData();
  // Compares composed forms rather than tracking edits, because callers can change the item
  // through the pointer from getConstraintsData unnoticed.
  copyOut(!m_readForm.empty() && now == m_readForm ? m_data : now, data);
}

void OdDgConstraintsXAttribute::dataChanged()
{
  m_item.release();
  // Stays false if the parsing below throws; the item and the remembered form are then empty, and
  // the stored bytes remain in m_data.
  m_readable = false;
  m_readForm.clear();
  try
  {
    m_item = OdDgConstraintsDataXAttr::createConstraintsData(OdDgXAttribute::getXAttributeId() - 1, m_data);
    // Also reached for an id of no kind, where the item is null, and for a list item that fell
    // back to its raw bytes, since neither throws.
    m_readable = true;
    m_readForm = m_item.isNull() ? Bytes() : m_item->getBinaryData();
  }
  catch (const OdError&)
  {
    m_item.release();
  }
}
