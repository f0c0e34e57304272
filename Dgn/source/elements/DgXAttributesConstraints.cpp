/*
 * Turns the bytes of a constraints X-attribute into one typed data item and back. The attribute
 * derives the item's kind from its id and has a new item parse the bytes; writeData() later copies
 * the item's own form into m_data. An item does not know which attribute holds it, so a change
 * made inside it stays out of m_data until writeData() runs. Items report short data by throwing,
 * and the attribute's dataChanged() turns that into having no item.
 */
#include "DgXAttributesConstraints.h"

#include "OdByteReader.h"
#include "OdError.h"

// The base has pure virtual methods, so it is registered without a constructor. The shared list
// class has no runtime class of its own, which is why both list kinds name this base as their
// parent.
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

// The low byte goes first: 0x1234 is written as 34 12.
void put16(Bytes& out, OdUInt16 v)
{
  out.push_back(static_cast<OdUInt8>(v));
  out.push_back(static_cast<OdUInt8>(v >> 8));
}
void put32(Bytes& out, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}
} // namespace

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
  // The item is still null here, so an unknown kind yields null and does not throw.
  default: return item;
  }
  // Empty bytes must not reach setBinaryData(): each kind begins by reading a fixed-size field and
  // would throw. The item keeps its defaults instead.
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
  if (i < m_list.size() && !r.isNull() && r->isKindOf(representationClass()))
    m_list[i] = r;
  // The result is eOk also when the index, a null or a foreign class kept the representation out.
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
  // A throw here comes before any member changes, so data too short for a count leaves the item as
  // it was.
  const OdUInt32 count = r.readU32();
  m_rawData = false;
  // No representation is read here: a list that holds any keeps the bytes
  // as they were stored.
  if (count != 0)
  {
    m_rawData = true;
    m_raw = bytes;
  }
}

Bytes OdDgRepresentationListConstraintsData::getBinaryData() const
{
  // While m_rawData is set the stored bytes take precedence, and changes to m_list do not show in
  // the result.
  if (m_rawData)
    return m_raw;
  Bytes out;
  put32(out, static_cast<OdUInt32>(m_list.size()));
  // Representations added by code carry no stored form of their own yet;
  // only their count is written.
  return out;
}

// ---------------------------------------------------------------------------

Bytes OdDgVersionConstraintsDataXAttr::getBinaryData() const
{
  Bytes out;
  put16(out, m_first);
  put16(out, m_second);
  return out;
}

void OdDgVersionConstraintsDataXAttr::setBinaryData(const Bytes& bytes)
{
  OdByteReader r(bytes.data(), bytes.size());
  // The first value waits in a local until the second has been read, so short data changes neither
  // member.
  const OdUInt16 first = r.readU16();
  m_second = r.readU16();
  m_first = first;
}

bool OdDgIdMapConstraintsDataXAttr::getEntryAt(OdUInt32 position, OdUInt32& key, OdUInt64& value) const
{
  if (position >= m_map.size())
    return false;
  auto it = m_map.begin();
  // Map iterators move one step at a time, so the cost grows with the position, and deleting an
  // entry shifts the positions of those after it.
  std::advance(it, position);
  key = it->first;
  value = it->second;
  return true;
}

OdUInt64 OdDgIdMapConstraintsDataXAttr::findValue(OdUInt32 key) const
{
  auto it = m_map.find(key);
  // A result of 0 may also be a stored 0; getEntryAt() tells the two apart.
  return it == m_map.end() ? 0 : it->second;
}

OdUInt32 OdDgIdMapConstraintsDataXAttr::findKey(OdUInt64 value) const
{
  // There is no reverse index, so this walks the map in ascending key order. With 2 and 5 both
  // mapped to 9, looking for 9 gives 2.
  for (const auto& e : m_map)
    if (e.second == value)
      return e.first;
  return 0;
}

Bytes OdDgIdMapConstraintsDataXAttr::getBinaryData() const
{
  Bytes out;
  put32(out, static_cast<OdUInt32>(m_map.size()));
  for (const auto& e : m_map)
  {
    // An entry takes nine bytes: the key, a constant byte that the reader skips unchecked, and the
    // low 32 bits of the value.
    put32(out, e.first);
    out.push_back(21);
    put32(out, static_cast<OdUInt32>(e.second));
  }
  return out;
}

void OdDgIdMapConstraintsDataXAttr::setBinaryData(const Bytes& bytes)
{
  OdByteReader r(bytes.data(), bytes.size());
  const OdUInt32 count = r.readU32();
  // Nine is the entry size, 4 + 1 + 4, and has to change together with the layout written by
  // getBinaryData().
  r.requireCount(count, 9);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdUInt32 key = r.readU32();
    r.skip(1);
    // Going through the signed type extends the sign: stored FF FF FF FF becomes
    // 0xFFFFFFFFFFFFFFFF. A key that occurs twice keeps its later value.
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
  put32(out, static_cast<OdUInt32>(m_map.size()));
  for (const auto& e : m_map)
  {
    put32(out, e.first);
    out.push_back(e.second ? 1 : 0);
  }
  return out;
}

void OdDgElmVisibilityConstraintsDataXAttr::setBinaryData(const Bytes& bytes)
{
  OdByteReader r(bytes.data(), bytes.size());
  const OdUInt32 count = r.readU32();
  // Five is the entry size here, a four-byte key and one flag byte.
  r.requireCount(count, 5);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdUInt32 key = r.readU32();
    // Any nonzero byte counts as visible and is written back as 1.
    m_map[key] = r.readU8() != 0;
  }
}

// ---------------------------------------------------------------------------

OdUInt32 OdDgConstraintsXAttribute::getXAttributeId() const
{
  // Kinds count from 0 and ids from 1, so an id map, kind 3, has id 4.
  return m_item.isNull() ? getXAttrId() : m_item->getDataType() + 1;
}

void OdDgConstraintsXAttribute::setXAttributeId(OdUInt32 id)
{
  // With an item held the call is ignored, since the id must keep naming that item's kind.
  if (m_item.isNull())
    setXAttrId(id);
}

void OdDgConstraintsXAttribute::setConstraintsData(const OdDgConstraintsDataXAttrPtr& item)
{
  if (!item.isNull())
    setXAttrId(item->getDataType() + 1);
  // A null item drops the held one but leaves the id and m_data alone, because writeData() then
  // does nothing.
  m_item = item;
  writeData();
}

void OdDgConstraintsXAttribute::writeData()
{
  if (!m_item.isNull())
    m_data = m_item->getBinaryData();
}

void OdDgConstraintsXAttribute::dataChanged()
{
  // The old item goes first, so that it cannot outlive the bytes it was read from if parsing
  // fails.
  m_item.release();
  m_readable = false;
  try
  {
    // An id of 0 wraps to 0xFFFFFFFF, which is no known kind and gives a null item.
    m_item = OdDgConstraintsDataXAttr::createConstraintsData(getXAttrId() - 1, m_data);
    m_readable = true;
  }
  catch (const OdError&)
  {
    m_item.release();
  }
}
