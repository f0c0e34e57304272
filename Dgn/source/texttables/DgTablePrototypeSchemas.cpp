// The fixed layouts of the prototype's description, header and item
// records.
#include "texttables/DgTablePrototypeSchemas.h"

#include "texttables/DgSchemaBytes.h"
#include "OdError.h"

// Turns the prototype's description, header and item records into bytes and back. Each record
// opens with the same 21-byte head, and a type's getData and setData walk the fields behind it in
// the same order, so changing one means changing the other. OdDgTablePrototypeImpl fills these
// objects to save and reads them to load, where an OdError thrown from setData marks a record that
// does not read.
RX_CONS_DEFINE_MEMBERS(OdDgTablePrototypeDescriptionSchema, OdDgElementSchema, OdDgTablePrototypeDescriptionSchema)
RX_CONS_DEFINE_MEMBERS(OdDgTablePrototypeHeaderSchema, OdDgElementSchema, OdDgTablePrototypeHeaderSchema)
RX_CONS_DEFINE_MEMBERS(OdDgTablePrototypeItemSchema, OdDgElementSchema, OdDgTablePrototypeItemSchema)

namespace
{
constexpr OdUInt32 kHeaderBytes = 17;
// loadSchemas picks the record type by these words, so they must stay equal to its own constants.
constexpr OdUInt16 kDescriptionWord = 0;
constexpr OdUInt16 kItemWord = 1;
constexpr OdUInt16 kHeaderWord = 3;
// Name offsets count from the flags word (record byte 21).
constexpr OdUInt32 kDescriptionNameAt = 24;
constexpr OdUInt32 kItemNameAt = 20;

OdUInt32 textBytes(const OdString& s)
{
  return 2 * static_cast<OdUInt32>(s.getLength());
}

void writeHead(OdDgSchemaByteSink& w, OdUInt16 recordWord, OdUInt16 schemaWord, const OdBinaryData& header)
{
  w.u16(recordWord);
  w.u16(schemaWord);
  // A block of another length would move the flags word away from byte 21, and the name offsets
  // with it.
  w.bytes(header.size() == kHeaderBytes ? header : OdDgTablePrototypeData::getDefaultHeaderData());
}

void readHead(OdByteReader& r, OdUInt16& recordWord, OdBinaryData& header)
{
  recordWord = r.readU16();
  // The schema word is passed over unchecked; loadSchemas has already chosen the type by it.
  r.skip(2);
  header = r.readBinary(kHeaderBytes);
}

// The name between its fixed start and the end offset the record gives.
OdString readName(OdByteReader& r, OdUInt32 start, OdUInt32 end)
{
  // The subtraction below is unsigned: an end before the start would wrap to a huge length.
  if (end < start)
    throw OdError(eInvalidInput);
  return odDgReadSchemaText16(r, end - start);
}
} // namespace

OdDgTablePrototypeDescriptionSchema::OdDgTablePrototypeDescriptionSchema()
  : m_headerData(OdDgTablePrototypeData::getDefaultHeaderData()), m_name(L"TextTableElementPrivateSchema")
{
}

OdBinaryData OdDgTablePrototypeDescriptionSchema::getData()
{
  OdBinaryData out;
  OdDgSchemaByteSink w(out);
  writeHead(w, m_recordWord, kDescriptionWord, m_headerData);
  w.u32(static_cast<OdUInt32>(m_flags));
  w.u32(m_prototypeId);
  w.u32(m_headerWord1);
  w.u32(m_headerWord2);
  w.u32(kDescriptionNameAt);
  w.u32(kDescriptionNameAt + textBytes(m_name) + 2);
  w.text16(m_name);
  return out;
}

void OdDgTablePrototypeDescriptionSchema::setData(const OdBinaryData& data)
{
  OdByteReader r(data);
  readHead(r, m_recordWord, m_headerData);
  m_flags = r.readI32();
  m_prototypeId = r.readU32();
  m_headerWord1 = r.readU32();
  m_headerWord2 = r.readU32();
  r.skip(4);
  const OdUInt32 end = r.readU32();
  // Read last, so that when the name throws, the index and settings are already set for
  // readDescription to keep.
  m_name = readName(r, kDescriptionNameAt, end);
}

OdDgTablePrototypeHeaderSchema::OdDgTablePrototypeHeaderSchema()
  : m_headerData(OdDgTablePrototypeData::getDefaultHeaderData())
{
}

OdBinaryData OdDgTablePrototypeHeaderSchema::getData()
{
  OdBinaryData out;
  OdDgSchemaByteSink w(out);
  // The head is the whole record here: the header block in it is the value stored.
  writeHead(w, m_recordWord, kHeaderWord, m_headerData);
  return out;
}

void OdDgTablePrototypeHeaderSchema::setData(const OdBinaryData& data)
{
  OdByteReader r(data);
  readHead(r, m_recordWord, m_headerData);
}

OdDgTablePrototypeItemSchema::OdDgTablePrototypeItemSchema()
  : m_headerData(OdDgTablePrototypeData::getDefaultHeaderData())
{
}

OdBinaryData OdDgTablePrototypeItemSchema::getData()
{
  // The width follows the mask's value, not the id count; the mask saveSchemas builds for 33 ids
  // has high bits set and takes eight bytes.
  const bool wide = m_itemFlags > 0xFFFFFFFFull;
  const OdUInt32 count = m_ids.size();
  OdBinaryData out;
  OdDgSchemaByteSink w(out);
  writeHead(w, m_recordWord, kItemWord, m_headerData);
  w.u32(static_cast<OdUInt32>(m_flags));
  w.u32(m_schemaId);
  w.u32(kItemNameAt);
  w.u32(kItemNameAt + textBytes(m_name) + 2);
  // The record's end, counted from the flags word: a 3-character name, 2 ids and a narrow mask
  // give 6 + 8 + 30 = 44.
  w.u32(textBytes(m_name) + 4 * count + (wide ? 34 : 30));
  w.text16(m_name);
  w.u32(count);
  if (wide)
    w.u64(m_itemFlags);
  else
    w.u32(static_cast<OdUInt32>(m_itemFlags));
  for (OdUInt32 i = 0; i < count; ++i)
    w.u32(m_ids[i]);
  return out;
}

void OdDgTablePrototypeItemSchema::setData(const OdBinaryData& data)
{
  OdByteReader r(data);
  readHead(r, m_recordWord, m_headerData);
  m_flags = r.readI32();
  m_schemaId = r.readU32();
  r.skip(4);
  const OdUInt32 end = r.readU32();
  r.skip(4);
  m_name = readName(r, kItemNameAt, end);
  const OdUInt32 count = r.readU32();
  // The mask is wide when more than the ids and a 32-bit mask remain.
  const bool wide = static_cast<OdUInt64>(r.remaining()) > 4ull * count + 4;
  // With 2 ids, 12 bytes left mean a four-byte mask and 16 an eight-byte one.
  m_itemFlags = wide ? r.readU64() : r.readU32();
  r.requireCount(count, 4);
  for (OdUInt32 i = 0; i < count; ++i)
    m_ids.push_back(r.readU32());
}
