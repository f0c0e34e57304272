// The fixed fields of dimension records and the proxy cell check sum, over
// bytes built here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "record/DgDimensionFields.h"
#include "record/DgRecordBytes.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "RecordBuilder.h"

using namespace rectest;

namespace
{
OdDgDimensionFixedFields someFixedFields(OdUInt32 seed)
{
  OdDgDimensionFixedFields f{};
  f.dimStyleHandle = 0x0102030405060708ull + seed;
  f.textStyleEntryId = 11 + seed;
  f.preservedWord = 12;
  f.scaleFactor = 2.5;
  f.suppressed = 13;
  f.version = 11;
  f.dimensionType = static_cast<OdUInt8>(seed);
  f.auxByte = 0xA1;
  f.pointCount = 2;
  f.optionCount = 1;
  f.preservedByte = 0xA2;
  f.auxShort = -3;
  f.lineStyle = 14;
  f.lineWeight = 15;
  f.color = 16;
  f.textWidth = 0.75;
  f.textHeight = -0.5;
  f.textFontEntryId = 17;
  f.textColor = 18;
  f.textWeight = 19;
  f.textFlags = 20;
  f.accuracy = 0x8182;
  f.textFormatFlags = 21;
  f.preservedShort = -4;
  for (int i = 0; i < 9; ++i)
    f.geometryDistances[i] = 0.125 * (i + 1);
  f.dimFlags = 0x12345678;
  f.templateFlags = 0xC00048;
  const double rotation[4] = {1.0, 0.0, -0.0, 0.5};
  std::memcpy(f.storedRotation, rotation, sizeof rotation);
  return f;
}

std::vector<OdUInt8> bytesOf(const OdDgDimensionFixedFields& f)
{
  std::vector<OdUInt8> out;
  f.write(out);
  return out;
}

OdDgDimensionFixedFields decode(const std::vector<OdUInt8>& bytes)
{
  OdByteReader r(bytes.data(), bytes.size());
  OdDgDimensionFixedFields f{};
  f.read(r);
  EXPECT_EQ(r.position(), OdDgDimensionFields::kFixedSize);
  return f;
}

OdUInt64 bitsOf(double v)
{
  OdUInt64 b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
} // namespace

TEST(DimensionFields, TheFixedFieldsReadBackAsWritten)
{
  for (OdUInt32 seed : {0u, 1u, 53u})
  {
    SCOPED_TRACE(seed);
    const std::vector<OdUInt8> bytes = bytesOf(someFixedFields(seed));
    ASSERT_EQ(bytes.size(), OdDgDimensionFields::kFixedSize);
    const OdDgDimensionFixedFields back = decode(bytes);
    EXPECT_EQ(bytesOf(back), bytes);
    EXPECT_EQ(back.dimensionType, seed);
    EXPECT_EQ(back.auxShort, -3);
    EXPECT_EQ(back.accuracy, 0x8182);
    EXPECT_EQ(back.geometryDistances[8], 1.125);
    // A zero keeps its sign.
    EXPECT_EQ(bitsOf(back.storedRotation[2]), bitsOf(-0.0));
  }
}

TEST(DimensionFields, TheCountsLieWhereTheCheckSumLooksForThem)
{
  const std::vector<OdUInt8> bytes = bytesOf(someFixedFields(7));
  EXPECT_EQ(bytes[OdDgDimensionFields::kVersionAt], 11);
  EXPECT_EQ(bytes[OdDgDimensionFields::kPointCountAt], 2);
  EXPECT_EQ(bytes[OdDgDimensionFields::kOptionCountAt], 1);
}

TEST(DimensionFields, TheFlagWordIsReadAndWrittenWholeTopBitIncluded)
{
  OdDgDimensionFixedFields f = someFixedFields(1);
  f.dimFlags = 0xFFFFFFFFu;
  std::vector<OdUInt8> bytes = bytesOf(f);
  EXPECT_EQ(OdByteReader(bytes.data(), bytes.size()).u32At(160), 0xFFFFFFFFu);
  OdByteWriter(bytes.data(), bytes.size()).u32At(160, 0x80000001u);
  EXPECT_EQ(decode(bytes).dimFlags, 0x80000001u);
  OdByteWriter(bytes.data(), bytes.size()).u32At(160, 0x7FFFFFFEu);
  EXPECT_EQ(decode(bytes).dimFlags, 0x7FFFFFFEu);
}

TEST(DimensionFields, StoredDoublesWithoutAUsableExponentReadAsZerosOfTheirSign)
{
  struct Case
  {
    OdUInt64 bits;
    double reads;
  };
  const Case cases[] = {
      {0x0000000000000001ull, 0.0},  {0x8000000000000001ull, -0.0}, {0x7FF0000000000000ull, 0.0},
      {0xFFF8000000000000ull, -0.0}, {bitsOf(1.5), 1.5},            {bitsOf(-2.0), -2.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(bitsOf(OdDgDimensionFields::storedDouble(c.bits)), bitsOf(c.reads));
    std::vector<OdUInt8> bytes = bytesOf(someFixedFields(0));
    OdByteWriter(bytes.data(), bytes.size()).u64At(48, c.bits);  // the text width
    EXPECT_EQ(bitsOf(decode(bytes).textWidth), bitsOf(c.reads));
  }
}

TEST(DimensionFields, TruncatedFixedFieldsAreRefusedAndNothingChanges)
{
  const std::vector<OdUInt8> bytes = bytesOf(someFixedFields(3));
  for (std::size_t size : {std::size_t(0), std::size_t(8), std::size_t(100), OdDgDimensionFields::kFixedSize - 1})
  {
    SCOPED_TRACE(size);
    OdByteReader r(bytes.data(), size);
    OdDgDimensionFixedFields f = someFixedFields(9);
    EXPECT_THROW(f.read(r), OdError);
    EXPECT_EQ(r.position(), 0u);
    EXPECT_EQ(bytesOf(f), bytesOf(someFixedFields(9)));
  }
}

namespace
{
OdString wide(const std::wstring& w) { return OdString(w); }
} // namespace

TEST(DimensionFields, TextsReadBackInTheFormTheirCharactersNeed)
{
  struct Case
  {
    const char* what;
    OdString text;
    std::vector<OdUInt8> stored;
    OdString readsBack;
  };
  const Case cases[] = {
      {"empty", wide(L""), {0}, wide(L"")},
      {"8-bit", wide(L"A\u00e9"), {'A', 0xE9, 0}, wide(L"A\u00e9")},
      {"beyond 8 bits", wide(L"a\u20ac"), {0xFF, 0xFE, 'a', 0, 0xAC, 0x20, 0, 0}, wide(L"a\u20ac")},
      {"16 bits at most", wide(L"\U0001F600"), {0xFF, 0xFE, 0x00, 0xF6, 0, 0}, wide(L"\uF600")},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<OdUInt8> out{0x77};
    OdDgDimensionFields::putText(out, c.text);
    ASSERT_EQ(std::vector<OdUInt8>(out.begin() + 1, out.end()), c.stored);
    // A second text behind it must not be taken for this one.
    OdDgDimensionFields::putText(out, wide(L"next"));
    OdByteReader r(out.data(), out.size());
    r.skip(1);
    EXPECT_EQ(OdDgDimensionFields::readText(r), c.readsBack);
    EXPECT_EQ(r.position(), 1 + c.stored.size());
    EXPECT_EQ(OdDgDimensionFields::readText(r), wide(L"next"));
    EXPECT_TRUE(r.atEnd());
  }
}

TEST(DimensionFields, TheMarkedEightBitFormReadsItsCharacters)
{
  const std::vector<OdUInt8> stored = {0xFF, 0xFE, 0x01, 0x00, 'x', 0xFC, 0x00};
  OdByteReader r(stored.data(), stored.size());
  EXPECT_EQ(OdDgDimensionFields::readText(r), wide(L"x\u00fc"));
  EXPECT_TRUE(r.atEnd());
}

TEST(DimensionFields, ATextWhoseEndIsNotInTheBytesIsRefused)
{
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> stored;
  };
  const Case cases[] = {
      {"no bytes", {}},
      {"no zero byte", {'a', 'b'}},
      {"a wide text without its zero character", {0xFF, 0xFE, 'a', 0, 'b'}},
      {"a marked text without its zero byte", {0xFF, 0xFE, 0x01, 0x00, 'x'}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdByteReader r(c.stored.data(), c.stored.size());
    try
    {
      OdDgDimensionFields::readText(r);
      ADD_FAILURE() << "read past the end";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eEndOfFile);
    }
  }
}

TEST(DimensionFields, OptionBlockSizesCountWordsWithTheHead)
{
  struct Case
  {
    OdUInt8 sizeByte;
    std::size_t payload;
  };
  const Case cases[] = {{1, 0}, {2, 2}, {10, 18}, {255, 508}, {0, 510}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.sizeByte));
    EXPECT_EQ(OdDgDimensionFields::optionPayloadSize(c.sizeByte), c.payload);
    EXPECT_EQ(OdDgDimensionFields::optionSizeByte(c.payload), c.sizeByte);
  }
}
