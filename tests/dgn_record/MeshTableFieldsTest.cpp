// The fields of a mesh's table records: matrix headers and their integer
// and double data, read through the record view from records built here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "record/DgMeshTableFields.h"
#include "record/DgRecordBytes.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "RecordBuilder.h"

using namespace rectest;

namespace
{
// Neighbouring bytes differ, so a copy that starts a byte too early or too late compares unequal.
OdDgMeshTableFields::Reserved someReserved()
{
  OdDgMeshTableFields::Reserved r{};
  for (std::size_t i = 0; i < r.size(); ++i)
    r[i] = static_cast<OdUInt8>(0x40 + i);
  return r;
}

// The negative values show that signed fields keep their sign on the way through the record's
// words, and the distinct digits of word5 show its byte order.
OdDgMatrixHeaderFields someHeader()
{
  OdDgMatrixHeaderFields h;
  h.reserved = someReserved();
  h.valuesPerItem = 3;
  h.itemsPerRow = -7;
  h.tableType = 2;
  h.word4 = -1;
  h.word5 = 0x12345678;
  return h;
}

// The values take in a negative number, zero and the largest signed 32-bit integer. The tail is
// what follows the last counted value and still belongs to the fields.
OdDgMatrixIntegerFields someIntegers(std::vector<OdUInt8> tail)
{
  OdDgMatrixIntegerFields d;
  d.reserved = someReserved();
  d.valueWord = 4;
  d.flags = 0x1122;
  d.further = 9;
  d.values = {1, -2, 0, 0x7FFFFFFF};
  d.tail = std::move(tail);
  return d;
}

// 1e300 has to come back unchanged: the limit of 1e100 that the pole lists put on coordinates does
// not hold for table values.
OdDgMatrixDoubleFields someDoubles(std::vector<OdUInt8> tail)
{
  OdDgMatrixDoubleFields d;
  d.reserved = someReserved();
  d.valueWord = 3;
  d.flags = 0x131;
  d.further = 0xFFFFFFFFu;
  d.values = {0.5, -1.25, 1e300};
  d.tail = std::move(tail);
  return d;
}

// A table record: header and no display block (table records are not
// graphic), a child count for a header, then the fields.
std::vector<OdUInt8> tableRecord(OdInt16 type, const std::vector<OdUInt8>& fields,
                                 const std::vector<OdUInt8>& linkages = {})
{
  Head h;
  h.type = type;
  h.flags = type == OdDgMeshTableFields::kHeaderType ? OdDgRecord::kComplexFlag : 0;
  // Without the block the fields start 36 bytes into the record, right behind the head that
  // makeRecord writes.
  h.displayBlock = false;
  std::vector<OdUInt8> own;
  if (type == OdDgMeshTableFields::kHeaderType)
    OdDgRecordFields::putU32(own, 3);
  own.insert(own.end(), fields.begin(), fields.end());
  return makeRecord(h, own, linkages);
}

// One record kind: its type, a sample's fields, the size below which the
// fields are cut short, and a reader that answers the bytes of what it read.
struct Kind
{
  std::string name;
  OdInt16 type;
  std::function<std::vector<OdUInt8>()> sample;
  // Runs to the end of the last counted value and leaves the tail out: for the four integers it is
  // kValuesAt + 16, with or without the two tail bytes.
  std::size_t minimum;
  std::function<bool(const OdDgRecordView&, std::vector<OdUInt8>&)> read;
};

// Emptying back before the read means a refusal leaves it empty, whatever the caller had in it. On
// success it holds the fields written out again, so one comparison with the sample's bytes covers
// what write puts out.
template <class Fields> bool readBack(const OdDgRecordView& view, std::vector<OdUInt8>& back)
{
  Fields f;
  back.clear();
  if (!f.read(view))
    return false;
  f.write(back);
  return true;
}

template <class Fields> std::vector<OdUInt8> bytesOf(const Fields& f)
{
  std::vector<OdUInt8> out;
  f.write(out);
  return out;
}

// The function objects hide the three field classes behind one signature, so the tests can loop
// over rows of different classes.
std::vector<Kind> kinds()
{
  using namespace OdDgMeshTableFields;
  return {
      {"header", kHeaderType, [] { return bytesOf(someHeader()); }, kHeaderFieldsSize,
       readBack<OdDgMatrixHeaderFields>},
      {"integers", kIntegerType, [] { return bytesOf(someIntegers({})); }, kValuesAt + 4 * 4,
       readBack<OdDgMatrixIntegerFields>},
      {"integers with a tail", kIntegerType, [] { return bytesOf(someIntegers({0xAB, 0xCD})); }, kValuesAt + 4 * 4,
       readBack<OdDgMatrixIntegerFields>},
      {"doubles", kDoubleType, [] { return bytesOf(someDoubles({})); }, kValuesAt + 3 * 8,
       readBack<OdDgMatrixDoubleFields>},
      {"doubles with a tail", kDoubleType, [] { return bytesOf(someDoubles({1, 2, 3, 4})); }, kValuesAt + 3 * 8,
       readBack<OdDgMatrixDoubleFields>},
  };
}
} // namespace

TEST(MeshTableFields, ReadBackThroughTheRecordViewAsWritten)
{
  for (const Kind& k : kinds())
  {
    SCOPED_TRACE(k.name);
    const std::vector<OdUInt8> fields = k.sample();
    // Linkages behind the fields are neither values nor tail.
    const std::vector<OdUInt8> record = tableRecord(k.type, fields, userLinkage(0x5678, 3));
    std::vector<OdUInt8> back;
    ASSERT_TRUE(k.read(OdDgRecordView(record), back));
    EXPECT_EQ(back, fields);
  }
}

// A round trip would still pass if read and write shared a wrong offset, so the written bytes are
// checked here at fixed positions: 72 reserved bytes, then 32-bit words.
TEST(MeshTableFields, FieldsLieWhereTheirLayoutSays)
{
  const OdDgMatrixHeaderFields h = someHeader();
  const std::vector<OdUInt8> header = bytesOf(h);
  ASSERT_EQ(header.size(), OdDgMeshTableFields::kHeaderFieldsSize);
  const OdByteReader hr(header.data(), header.size());
  EXPECT_EQ(hr.u8At(0), 0x40);
  // The word at 76 holds 0xFFFFFFF9, which is -7 once cast to signed.
  EXPECT_EQ(static_cast<OdInt32>(hr.u32At(72 + 4)), -7);
  EXPECT_EQ(hr.u32At(72 + 16), 0x12345678u);

  const std::vector<OdUInt8> data = bytesOf(someDoubles({}));
  const OdByteReader dr(data.data(), data.size());
  EXPECT_EQ(dr.u32At(72), 3u);  // the count: the values held
  EXPECT_EQ(dr.u32At(76), 3u);  // the value word
  EXPECT_EQ(dr.u32At(80), 0x131u);
  // The second of the doubles, 8 bytes past the first.
  EXPECT_EQ(dr.doubleAt(OdDgMeshTableFields::kValuesAt + 8), -1.25);
}

TEST(MeshTableFields, ATruncatedRecordIsRefusedAndNothingChanges)
{
  for (const Kind& k : kinds())
  {
    const std::vector<OdUInt8> fields = k.sample();
    // Nothing, one byte, the reserved bytes without a count, and one byte short of the last value.
    // In the last case the integers' count still says 4 while 15 of the 16 value bytes are there.
    for (std::size_t size : {std::size_t(0), std::size_t(1), OdDgMeshTableFields::kReservedSize, k.minimum - 1})
    {
      SCOPED_TRACE(k.name + " cut to " + std::to_string(size));
      const std::vector<OdUInt8> cut(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(size));
      const std::vector<OdUInt8> record = tableRecord(k.type, cut);
      std::vector<OdUInt8> back{1};
      EXPECT_FALSE(k.read(OdDgRecordView(record), back));
      EXPECT_TRUE(back.empty());
    }
  }
}

TEST(MeshTableFields, ACountTheBytesCannotHoldThrowsBeforeAnythingIsAllocated)
{
  std::vector<OdUInt8> fields = bytesOf(someIntegers({}));
  // The count word at 72 now promises 0xFFFFFFFF integers, nearly 16 GiB, where 16 bytes follow.
  OdByteWriter(fields.data(), fields.size()).u32At(72, 0xFFFFFFFFu);
  OdByteReader r(fields.data(), fields.size());
  // Filled beforehand, with a tail the bytes do not have, so that a partial read would show in the
  // checks below.
  OdDgMatrixIntegerFields d = someIntegers({7});
  try
  {
    // Called directly, readFields throws for a bad count, whereas read answers false for the
    // truncated records above.
    d.readFields(r);
    ADD_FAILURE() << "a count past the bytes was taken";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eEndOfFile);
  }
  EXPECT_EQ(r.position(), 0u);
  EXPECT_EQ(d.values, someIntegers({}).values);
  EXPECT_EQ(d.tail, std::vector<OdUInt8>{7});
}

TEST(MeshTableFields, ARecordOfAnotherTypeIsRefused)
{
  // The record is whole, so its type has to decide. Judged by the bytes alone, the count of 3
  // would also fit three integers, with the other 12 value bytes left over as a tail.
  const std::vector<OdUInt8> record = tableRecord(OdDgMeshTableFields::kDoubleType, bytesOf(someDoubles({})));
  OdDgMatrixIntegerFields d;
  EXPECT_FALSE(d.read(OdDgRecordView(record)));
  OdDgMatrixHeaderFields h;
  EXPECT_FALSE(h.read(OdDgRecordView(record)));
}
