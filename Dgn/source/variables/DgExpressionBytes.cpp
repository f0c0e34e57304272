// The stored form of expressions. A blob is the name (16-bit units and a 0
// unit), the byte 1, the word 5 and the record of the root. A record is its
// header size (4), type code (1), payload length (4), payload, operand
// count (1) and one 4-byte offset per operand, counted from the record's
// first byte, then the operands' records one after the other.
//
// Blobs come from files, so every length, size and offset is checked
// against the bytes left before it is used, an operand's record must lie
// after the offset table and after the records of the operands before it
// (so no record is read twice and the work stays linear in the bytes), and
// nesting is capped: a crafted blob fails with an error instead of
// recursing without end or multiplying its items.
#include "variables/DgExpressionItems.h"

#include <cstring>
#include <vector>

#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;

// Deeper than any expression a user types; a blob nested further is
// refused, and so is writing a tree that the reader would refuse.
constexpr unsigned kMaxNesting = 1000;
// Shared operands are written once per parent, so a small graph in memory
// can stand for a huge tree; writing stops at this many records.
constexpr std::size_t kMaxRecords = 1u << 20;
constexpr std::size_t kRecordFixedSize = 10;

OdBinaryData toBinary(const std::vector<OdUInt8>& bytes)
{
  OdBinaryData data;
  if (!bytes.empty())
  {
    data.resize(static_cast<OdBinaryData::size_type>(bytes.size()));
    std::memcpy(data.asArrayPtr(), bytes.data(), bytes.size());
  }
  return data;
}

// Characters beyond the 16-bit range travel as surrogate pairs, so they
// come back whole.
void putUnits(std::vector<OdUInt8>& out, const OdString& text)
{
  const int n = text.getLength();
  for (int i = 0; i < n; ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text.getAt(i));
    if (c > 0xFFFF && c <= 0x10FFFF)
    {
      const OdUInt32 v = c - 0x10000;
      putU16(out, static_cast<OdUInt16>(0xD800 + (v >> 10)));
      putU16(out, static_cast<OdUInt16>(0xDC00 + (v & 0x3FF)));
    }
    else
      putU16(out, static_cast<OdUInt16>(c));
  }
}

void putTerminatedUnits(std::vector<OdUInt8>& out, const OdString& text)
{
  putUnits(out, text);
  putU16(out, 0);
}

// Appends a unit to a text, joining a low surrogate to the high one before
// it.
void appendUnit(OdString& text, OdUInt16 unit)
{
  const int n = text.getLength();
  if (unit >= 0xDC00 && unit <= 0xDFFF && n > 0)
  {
    const OdUInt32 high = static_cast<OdUInt32>(text.getAt(n - 1));
    if (high >= 0xD800 && high <= 0xDBFF)
    {
      OdString joined(text.c_str(), n - 1);
      joined += static_cast<OdChar>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      text = joined;
      return;
    }
  }
  text += static_cast<OdChar>(unit);
}

// The units of a payload from `from` on: up to the first 0 unit, or all
// of them (skipping 0 units) when `skipZeros`.
OdString unitsOf(const OdBinaryData& data, std::size_t from, bool skipZeros)
{
  OdString text;
  OdByteReader r(data);
  if (from > r.size())
    return text;
  r.seek(from);
  while (r.remaining() >= 2)
  {
    const OdUInt16 unit = r.readU16();
    if (unit == 0)
    {
      if (skipZeros)
        continue;
      break;
    }
    appendUnit(text, unit);
  }
  return text;
}

// Zero, subnormal, infinite and not-a-number doubles read as 0.0.
double storedDouble(OdByteReader& r)
{
  const double value = r.readDouble();
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  return (exponent == 0 || exponent == 0x7FF) ? 0.0 : value;
}

bool holdsReal(OdUInt32 type)
{
  return type == OdDgExpressionConstValueVariant::kScalar || type == OdDgExpressionConstValueVariant::kDistance ||
         type == OdDgExpressionConstValueVariant::kAngle || type == OdDgExpressionConstValueVariant::kArea;
}

void writeRecord(std::vector<OdUInt8>& out, const OdDgExpressionItem& item, unsigned depth, std::size_t& records)
{
  if (depth > kMaxNesting || ++records > kMaxRecords)
    throw OdError(eInvalidInput);
  const std::size_t start = out.size();
  const OdUInt32 count = item.getOperandCount();
  // The count is one byte: more operands would leave offsets nobody reads.
  if (count > 0xFF)
    throw OdError(eInvalidInput);
  std::vector<OdDgExpressionItemPtr> operands(count);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    operands[i] = item.getOperand(i);
    // The form has no record for a missing item.
    if (operands[i].isNull())
      throw OdError(eInvalidInput);
  }
  const OdBinaryData payload = item.getData();
  const OdUInt32 code = item.getType();
  putU32(out, 0);
  out.push_back(static_cast<OdUInt8>(code == OdDgExpressionItem::kVariableById ? OdUInt32(OdDgExpressionItem::kVariableByName) : code));
  putU32(out, payload.size());
  if (!payload.isEmpty())
    out.insert(out.end(), payload.getPtr(), payload.getPtr() + payload.size());
  out.push_back(static_cast<OdUInt8>(count));
  const std::size_t table = out.size();
  out.resize(out.size() + 4 * count);
  auto patch = [&out](std::size_t at, std::size_t value) {
    for (int b = 0; b < 4; ++b)
      out[at + b] = static_cast<OdUInt8>(value >> (8 * b));
  };
  patch(start, out.size() - start);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    patch(table + 4 * i, out.size() - start);
    writeRecord(out, *operands[i], depth + 1, records);
  }
}

} // namespace

struct OdDgExpressionRecordReader
{
  static OdDgExpressionItemPtr read(OdByteReader& r, unsigned depth);
};

OdDgExpressionItemPtr OdDgExpressionRecordReader::read(OdByteReader& r, unsigned depth)
{
  if (depth > kMaxNesting)
    throw OdError(eInvalidInput);
  const std::size_t start = r.position();
  const OdUInt32 headerSize = r.readU32();
  if (headerSize < kRecordFixedSize || headerSize > r.size() - start)
    throw OdError(eEndOfFile);
  const OdUInt8 code = r.readU8();
  // A reference by id is stored by name; a record that claims the id code
  // is read as what it holds, a name.
  OdDgExpressionItemPtr item =
    createExpressionItem(code == OdDgExpressionItem::kVariableById ? OdUInt32(OdDgExpressionItem::kVariableByName) : code);
  const OdUInt32 payloadSize = r.readU32();
  if (payloadSize)
    item->setData(r.readBinary(payloadSize));
  const OdUInt8 count = r.readU8();
  r.requireCount(count, 4);
  OdUInt32 offsets[0xFF];
  for (OdUInt8 i = 0; i < count; ++i)
    offsets[i] = r.readU32();
  if (r.position() - start > headerSize)
    throw OdError(eEndOfFile);
  std::size_t nextFree = r.position();
  // A fixed item takes as many operands as it reports, an array item all
  // of them. A "not" also has a right-hand field, which the stored form
  // never writes: an operand set there would vanish from the tree at the
  // next write and change its text.
  const bool array = dynamic_cast<const OdDgExpressionItemWithOperandArray*>(item.get()) != nullptr;
  const OdUInt32 takes = item->getOperandCount();
  for (OdUInt8 i = 0; i < count; ++i)
  {
    const std::size_t at = start + offsets[i];
    if (at < nextFree || at >= r.size())
      throw OdError(eInvalidInput);
    r.seek(at);
    OdDgExpressionItemPtr operand = read(r, depth + 1);
    nextFree = r.position();
    if (array || i < takes)
      item->putOperand(i, operand.get());
  }
  r.seek(nextFree);
  return item;
}

OdBinaryData OdDgExpressionItem::getData() const { return OdBinaryData(); }

void OdDgExpressionItem::setData(const OdBinaryData&) {}

OdBinaryData OdDgConstantValue::getData() const
{
  std::vector<OdUInt8> out;
  const OdUInt32 type = m_value.getType();
  if (holdsReal(type))
  {
    putU16(out, static_cast<OdUInt16>(type));
    OdDgRecordFields::putDouble(out, m_value.getDoubleValue());
  }
  else if (type == OdDgExpressionConstValueVariant::kInteger)
  {
    putU16(out, static_cast<OdUInt16>(type));
    putU32(out, static_cast<OdUInt32>(m_value.getIntValue()));
  }
  else if (type == OdDgExpressionConstValueVariant::kString)
  {
    putU16(out, static_cast<OdUInt16>(type));
    putTerminatedUnits(out, m_value.getStringValue());
  }
  return toBinary(out);
}

void OdDgConstantValue::setData(const OdBinaryData& data)
{
  OdByteReader r(data);
  const OdUInt16 type = r.readU16();
  if (holdsReal(type))
    m_value.setDoubleValue(type, storedDouble(r));
  else if (type == OdDgExpressionConstValueVariant::kInteger)
    m_value.setIntValue(r.readI32());
  else if (type == OdDgExpressionConstValueVariant::kString)
    m_value.setStringValue(unitsOf(data, 2, false));
}

OdBinaryData OdDgVariableValue::getData() const
{
  std::vector<OdUInt8> out;
  putTerminatedUnits(out, m_name);
  return toBinary(out);
}

void OdDgVariableValue::setData(const OdBinaryData& data) { m_name = unitsOf(data, 0, true); }

OdBinaryData OdDgVariableIdValue::getData() const
{
  std::vector<OdUInt8> out;
  putTerminatedUnits(out, getVariableNameById(m_id));
  return toBinary(out);
}

void OdDgVariableIdValue::setData(const OdBinaryData&) { throw OdError(eNotImplementedYet); }

namespace
{
OdBinaryData codeWord(OdUInt32 code)
{
  std::vector<OdUInt8> out;
  putU16(out, static_cast<OdUInt16>(code));
  return toBinary(out);
}

// Short payloads leave the code as it was.
void readCodeWord(const OdBinaryData& data, OdUInt32& code)
{
  if (data.size() >= 2)
    code = OdByteReader(data).readU16();
}
} // namespace

OdBinaryData OdDgCompareOperator::getData() const { return codeWord(m_operator); }
void OdDgCompareOperator::setData(const OdBinaryData& data) { readCodeWord(data, m_operator); }
OdBinaryData OdDgEqualOrNotOperator::getData() const { return codeWord(m_operator); }
void OdDgEqualOrNotOperator::setData(const OdBinaryData& data) { readCodeWord(data, m_operator); }
OdBinaryData OdDgFunctionOperator::getData() const { return codeWord(m_function); }
void OdDgFunctionOperator::setData(const OdBinaryData& data) { readCodeWord(data, m_function); }

OdBinaryData OdDgSpecialConstant::getData() const
{
  OdBinaryData data;
  data.push_back(static_cast<OdUInt8>(m_constant));
  return data;
}

void OdDgSpecialConstant::setData(const OdBinaryData& data)
{
  if (data.isEmpty())
    throw OdError_InvalidIndex();
  m_constant = data[0];
}

OdBinaryData OdDgExpressionVariable::getData() const
{
  std::vector<OdUInt8> out;
  putTerminatedUnits(out, m_name);
  out.push_back(1);
  putU32(out, 5);
  // Without a root the blob ends after the markers, and reads back rootless.
  std::size_t records = 0;
  if (!m_root.isNull())
    writeRecord(out, *m_root, 0, records);
  return toBinary(out);
}

void OdDgExpressionVariable::setData(const OdBinaryData& data)
{
  OdByteReader r(data);
  while (!r.atEnd())
  {
    const OdUInt16 unit = r.readU16();
    if (unit == 0)
      break;
    appendUnit(m_name, unit);
  }
  r.readU8();
  r.readU32();
  // The root is replaced only once the whole tree has been read.
  OdDgExpressionItemPtr root;
  if (!r.atEnd())
    root = OdDgExpressionRecordReader::read(r, 0);
  m_root = root;
}
