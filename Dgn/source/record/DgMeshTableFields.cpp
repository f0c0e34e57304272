/*
 * Turns the table records of a mesh into field structs and back into bytes. A read checks the
 * record's type, bounds a reader to the record's own fields and hands it to readFields; a write
 * appends the same fields in the same order. The two data records share one layout and differ only
 * in the width and kind of their values, so one template parses both. Each readFields fills a
 * local struct and assigns it last, which leaves the target unchanged when the bytes run out.
 */
#include "record/DgMeshTableFields.h"

#include "record/DgRecordBytes.h"
#include "OdError.h"

namespace OdDgMeshTableFields
{
bool ownFields(const OdDgRecordView& record, OdByteReader& out)
{
  if (!record.holdsHeader())
    return false;
  const std::size_t begin = fieldsAt(record.headSize(), record.isComplex()), end = record.fieldsEnd();
  if (end < begin)
    return false;
  // The reader covers the record from its first byte, so positions count from there, and it stops
  // where the fields end: readTail takes all that remains and would otherwise swallow the linkages
  // too.
  out = OdByteReader(record.data(), end);
  out.seek(begin);
  return true;
}

Reserved readReserved(OdByteReader& r)
{
  Reserved out;
  r.readBytes(out.data(), out.size());
  return out;
}
} // namespace OdDgMeshTableFields

namespace
{
using namespace OdDgMeshTableFields;

// The words of a data record and its value count; the reader then stands
// at the values.
OdUInt32 readDataWords(OdByteReader& r, OdDgMatrixDataWords& d)
{
  d.reserved = readReserved(r);
  const OdUInt32 count = r.readU32();
  d.valueWord = r.readU32();
  d.flags = r.readU32();
  d.further = r.readU32();
  return count;
}

void readTail(OdByteReader& r, OdDgMatrixDataWords& d)
{
  d.tail.resize(r.remaining());
  r.readBytes(d.tail.data(), d.tail.size());
}

// The count is that of the values being written, since the struct keeps none of its own; the two
// agree after an edit.
void writeDataWords(std::vector<OdUInt8>& out, const OdDgMatrixDataWords& d, std::size_t count)
{
  using namespace OdDgRecordFields;
  out.insert(out.end(), d.reserved.begin(), d.reserved.end());
  putU32(out, static_cast<OdUInt32>(count));
  putU32(out, d.valueWord);
  putU32(out, d.flags);
  putU32(out, d.further);
}

template <class Fields> bool readOf(Fields& fields, const OdDgRecordView& record, OdInt16 type)
{
  OdByteReader r;
  if (!record.holdsHeader() || record.type() != type || !ownFields(record, r))
    return false;
  try
  {
    fields.readFields(r);
    return true;
  }
  catch (const OdError&)
  {
    // A record cut short is an ordinary false to the caller; exceptions of other types pass
    // through.
    return false;
  }
}
// The data words, `count` values of `width` bytes each read by `readOne`,
// and the tail; a copy reads, so that a record cut short leaves `r` where
// it was and `out` as it was.
template <class Fields, class ReadOne>
void readDataFields(OdByteReader& r, Fields& out, std::size_t width, ReadOne readOne)
{
  OdByteReader b = r;
  Fields f;
  const OdUInt32 count = readDataWords(b, f);
  // Must come before the resize: a count of 1000 doubles needs 8000 remaining bytes, so a damaged
  // count cannot ask for a huge allocation.
  b.requireCount(count, width);
  f.values.resize(count);
  for (auto& v : f.values)
    v = readOne(b);
  readTail(b, f);
  r = b;
  out = std::move(f);
}
} // namespace

void OdDgMatrixHeaderFields::readFields(OdByteReader& r)
{
  OdByteReader b = r.subReader(kHeaderFieldsSize);
  OdDgMatrixHeaderFields f;
  f.reserved = readReserved(b);
  f.valuesPerItem = b.readI32();
  f.itemsPerRow = b.readI32();
  f.tableType = b.readI32();
  f.word4 = b.readI32();
  f.word5 = b.readI32();
  *this = f;
}

bool OdDgMatrixHeaderFields::read(const OdDgRecordView& record) { return readOf(*this, record, kHeaderType); }

void OdDgMatrixHeaderFields::write(std::vector<OdUInt8>& out) const
{
  out.insert(out.end(), reserved.begin(), reserved.end());
  // The list order is the stored order and must match the reads in readFields.
  for (OdInt32 v : {valuesPerItem, itemsPerRow, tableType, word4, word5})
    OdDgRecordFields::putU32(out, static_cast<OdUInt32>(v));
}

void OdDgMatrixIntegerFields::readFields(OdByteReader& r)
{
  readDataFields(r, *this, 4, [](OdByteReader& b) { return b.readI32(); });
}

bool OdDgMatrixIntegerFields::read(const OdDgRecordView& record) { return readOf(*this, record, kIntegerType); }

void OdDgMatrixIntegerFields::write(std::vector<OdUInt8>& out) const
{
  writeDataWords(out, *this, values.size());
  for (OdInt32 v : values)
    OdDgRecordFields::putU32(out, static_cast<OdUInt32>(v));
  out.insert(out.end(), tail.begin(), tail.end());
}

void OdDgMatrixDoubleFields::readFields(OdByteReader& r)
{
  readDataFields(r, *this, 8, [](OdByteReader& b) { return b.readDouble(); });
}

bool OdDgMatrixDoubleFields::read(const OdDgRecordView& record) { return readOf(*this, record, kDoubleType); }

void OdDgMatrixDoubleFields::write(std::vector<OdUInt8>& out) const
{
  writeDataWords(out, *this, values.size());
  for (double v : values)
    OdDgRecordFields::putDouble(out, v);
  out.insert(out.end(), tail.begin(), tail.end());
}
