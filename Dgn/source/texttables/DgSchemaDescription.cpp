// Schema description items and their X-attribute: the stored layouts of
// the three item kinds, and the choice of kind when an X-attribute is read.
#include "texttables/DgSchemaDescription.h"

#include "database/DgDatabase.h"
#include "tables/DgTables.h"
#include "texttables/DgSchemaBytes.h"
#include "texttables/DgTablePrototype.h"
#include "OdError.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgSchemaDescriptionItem, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgProxySchemaDescriptionItem, OdDgSchemaDescriptionItem, OdDgProxySchemaDescriptionItem)
RX_CONS_DEFINE_MEMBERS(OdDgTableSchemaDescriptionItem, OdDgSchemaDescriptionItem, OdDgTableSchemaDescriptionItem)
RX_CONS_DEFINE_MEMBERS(OdDgCellParamSchemaDescriptionItem, OdDgSchemaDescriptionItem,
                       OdDgCellParamSchemaDescriptionItem)
RX_CONS_DEFINE_MEMBERS(OdDgSchemaDescriptionXAttribute, OdDgXAttribute, OdDgSchemaDescriptionXAttribute)

namespace
{
// Offsets inside an item count from the instance's null-flags word, four
// bytes before the item's own first byte: a table item's name at item
// byte 40, a cell parameter's first string at item byte 32.
constexpr OdUInt32 kTableNameAt = 44;
constexpr OdUInt32 kCellParamTextsAt = 36;
constexpr OdUInt32 kNullBitHighHalf = 4;
constexpr OdUInt32 kNullFlagsBlockSize = 24;

OdUInt32 nameEnd(const OdString& name)
{
  return kTableNameAt + 2 + 2 * static_cast<OdUInt32>(name.getLength());
}

// The bytes between two offsets; none when the end lies before the start.
std::size_t span(OdUInt32 from, OdUInt32 to)
{
  return to > from ? to - from : 0;
}
} // namespace

OdDgSchemaDescriptionItemPtr OdDgSchemaDescriptionItem::createByType(OdUInt32 kind)
{
  switch (kind)
  {
  case kTable:
    return OdDgTableSchemaDescriptionItem::createObject();
  case kCellParameter:
    return OdDgCellParamSchemaDescriptionItem::createObject();
  default:
    return OdDgProxySchemaDescriptionItem::createObject();
  }
}

// ---------------------------------------------------------------------------

OdUInt64 OdDgTableSchemaDescriptionItem::getNullBit() const
{
  return (m_nullBitWord & kNullBitHighHalf) ? static_cast<OdUInt64>(m_nullBitValue) << 32 : m_nullBitValue;
}

void OdDgTableSchemaDescriptionItem::setNullBit(OdUInt64 mask)
{
  if (mask >= (1ull << 32))
  {
    m_nullBitValue = static_cast<OdUInt32>(mask >> 32);
    m_nullBitWord |= kNullBitHighHalf;
  }
  else
  {
    m_nullBitValue = static_cast<OdUInt32>(mask);
    m_nullBitWord &= ~kNullBitHighHalf;
  }
}

void OdDgTableSchemaDescriptionItem::readData(const OdBinaryData& data)
{
  OdByteReader r(data);
  m_itemWord = r.readU32();
  m_entryKind = r.readU32();
  m_raw = false;
  m_rawData.clear();
  if (m_entryKind == kProperty || m_entryKind == kArrayProperty)
  {
    r.skip(1);
    m_valueType = r.readU16();
    r.skip(1);
    m_valueOffset = r.readU32();
    m_nullBitWord = r.readU32();
    m_nullBitValue = r.readU32();
    m_itemFlag = r.readU64();
    m_nameStart = r.readU32();
    // The name always follows the fixed fields, whatever its start says.
    const OdUInt32 end = r.readU32();
    m_name = odDgReadSchemaText16(r, span(kTableNameAt, end));
  }
  else if (m_entryKind == kNullFlagsItem)
  {
    m_block = r.readBinary(kNullFlagsBlockSize);
    const OdUInt32 start = r.readU32();
    const OdUInt32 end = r.readU32();
    m_name = odDgReadSchemaText16(r, span(start, end));
  }
  else
  {
    m_raw = true;
    m_rawData = r.readBinary(r.remaining());
  }
}

void OdDgTableSchemaDescriptionItem::writeData(OdBinaryData& data) const
{
  OdBinaryData out;
  OdDgSchemaByteSink w(out);
  w.u32(m_itemWord);
  w.u32(m_entryKind & 0xFFFF);
  if (m_entryKind == kProperty || m_entryKind == kArrayProperty)
  {
    w.u8(m_entryKind == kArrayProperty && m_valueType == 0 ? 2 : 1);
    w.u16(static_cast<OdUInt16>(m_valueType));
    w.u8(0);
    w.u32(m_valueOffset);
    w.u32(m_nullBitWord);
    w.u32(m_nullBitValue);
    w.u64(m_itemFlag);
    w.u32(m_nameStart);
    w.u32(nameEnd(m_name));
    w.text16(m_name);
  }
  else if (m_entryKind == kNullFlagsItem)
  {
    OdBinaryData block = m_block;
    if (block.size() != kNullFlagsBlockSize)
    {
      // A block of another size is brought to size and marked "Type." as
      // files carry it: only the low byte of each of those units is set,
      // the bytes between keep what a cut block held.
      block.resize(kNullFlagsBlockSize, 0);
      const OdUInt8 marks[5] = {0x54, 0x79, 0x70, 0x65, 0x2E};
      for (int i = 0; i < 5; ++i)
        block[8 + 2 * i] = marks[i];
    }
    w.bytes(block);
    w.u32(kTableNameAt);
    w.u32(nameEnd(m_name));
    w.text16(m_name);
  }
  else
    w.bytes(m_rawData);
  data = out;
}

// ---------------------------------------------------------------------------

void OdDgCellParamSchemaDescriptionItem::readData(const OdBinaryData& data)
{
  OdByteReader r(data);
  m_adhocType = r.readI32();
  for (OdUInt8& flag : m_flags)
    flag = r.readU8();
  OdUInt32 at[6];
  for (OdUInt32& a : at)
    a = r.readU32();
  for (int i = 0; i < 5; ++i)
  {
    m_spans[i] = r.readBinary(span(at[i], at[i + 1]));
    OdByteReader text(m_spans[i]);
    m_texts[i] = odDgReadSchemaText16(text, text.size());
  }
  m_asRead = true;
}

void OdDgCellParamSchemaDescriptionItem::writeData(OdBinaryData& data) const
{
  // A string is written when it or one after it is not empty; the name
  // always is. One left out takes no bytes: its start is the next one's.
  // Strings as read keep their stored bytes.
  OdBinaryData encoded[5];
  if (m_asRead)
    for (int i = 0; i < 5; ++i)
      encoded[i] = m_spans[i];
  else
  {
    int last = 0;
    for (int i = 1; i < 5; ++i)
      if (!m_texts[i].isEmpty())
        last = i;
    for (int i = 0; i <= last; ++i)
      OdDgSchemaByteSink(encoded[i]).text16(m_texts[i]);
  }
  OdUInt32 at[6];
  OdUInt32 pos = kCellParamTextsAt;
  for (int i = 0; i < 5; ++i)
  {
    at[i] = pos;
    pos += encoded[i].size();
  }
  at[5] = pos;
  OdBinaryData out;
  OdDgSchemaByteSink w(out);
  w.u32(static_cast<OdUInt32>(m_adhocType));
  for (OdUInt8 flag : m_flags)
    w.u8(flag);
  for (OdUInt32 a : at)
    w.u32(a);
  for (const OdBinaryData& e : encoded)
    w.bytes(e);
  data = out;
}

// ---------------------------------------------------------------------------

namespace
{
const OdUInt16 kComponentPrototypeId = 4;

// Whether the prototype `db` holds under `prototypeId` is the parametric
// cells' one and describes its parameters by that schema.
bool describesCellParameters(OdDgDatabase* db, OdUInt16 prototypeId, OdUInt16 schemaId)
{
  if (!db || prototypeId == 0 || prototypeId == kComponentPrototypeId)
    return false;
  OdDgPrototypeElementTablePtr table = db->getPrototypeElementTable();
  if (table.isNull())
    return false;
  OdDgElementPtr e = table->getAtIndex(prototypeId).openObject();
  OdDgPrototypeElementPtr prototype = OdDgPrototypeElement::cast(e.get());
  if (prototype.isNull() || prototype->getName() != OdString(L"DgnComponentSchema"))
    return false;
  OdDgPrototypeSchema schema;
  return prototype->getSchema(schemaId, schema) && schema.getName() == OdString(L"DgnParameterValuesContainer");
}
} // namespace

void OdDgSchemaDescriptionXAttribute::setItem(const OdDgSchemaDescriptionItemPtr& item)
{
  if (item.get() != m_item.get())
    m_item = item;
  m_readable = true;
}

void OdDgSchemaDescriptionXAttribute::readRawData(const OdBinaryData& data, OdDgDatabase* db)
{
  m_data.assign(data.getPtr(), data.getPtr() + data.size());
  m_item.release();
  try
  {
    readDescription(data, db);
    m_readable = true;
  }
  catch (const OdError&)
  {
    m_item.release();
    m_readable = false;
  }
}

void OdDgSchemaDescriptionXAttribute::readDescription(const OdBinaryData& data, OdDgDatabase* db)
{
  OdByteReader r(data);
  m_prototypeId = r.readU16();
  m_schemaId = r.readU16();
  m_headerMark = r.readU16();
  m_headerVersion = r.readU16();
  m_headerWord1 = r.readU32();
  m_headerWord2 = r.readU32();
  m_tailA = r.readU16();
  m_tailB = r.readU16();
  m_tailByte = r.readU8();
  m_nullFlags = r.readU32();
  const OdBinaryData itemBytes = r.readBinary(r.remaining());
  m_item.release();
  OdUInt32 kind = OdDgSchemaDescriptionItem::kProxy;
  if (m_prototypeId == 0 && m_schemaId == 2)
    kind = OdDgSchemaDescriptionItem::kTable;
  else if (describesCellParameters(db, m_prototypeId, m_schemaId))
    kind = OdDgSchemaDescriptionItem::kCellParameter;
  OdDgSchemaDescriptionItemPtr item = OdDgSchemaDescriptionItem::createByType(kind);
  item->readData(itemBytes);
  if (OdDgProxySchemaDescriptionItem* proxy = dynamic_cast<OdDgProxySchemaDescriptionItem*>(item.get()))
    proxy->setPrototypeId(m_prototypeId);
  m_item = item;
}

void OdDgSchemaDescriptionXAttribute::writeRawData(OdBinaryData& data) const
{
  if (!m_readable)
  {
    data.resize(0);
    for (OdUInt8 b : m_data)
      data.push_back(b);
    return;
  }
  if (m_item.isNull())
    return;
  OdBinaryData out;
  OdDgSchemaByteSink w(out);
  w.u16(m_prototypeId);
  w.u16(m_schemaId);
  w.u16(m_headerMark);
  w.u16(m_headerVersion);
  w.u32(m_headerWord1);
  w.u32(m_headerWord2);
  w.u16(m_tailA);
  w.u16(m_tailB);
  w.u8(m_tailByte);
  w.u32(m_nullFlags);
  OdBinaryData item;
  m_item->writeData(item);
  w.bytes(item);
  data = out;
}
