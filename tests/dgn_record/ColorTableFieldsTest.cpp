// The colour table's fields: one packing for the element, the table
// functions of the database and palette files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/DgColorTableFields.h"
#include "OdError.h"

using namespace OdDgColorTableFields;

namespace
{
std::vector<OdUInt32> somePalette(OdUInt32 seed)
{
  std::vector<OdUInt32> p(kColorCount);
  for (OdUInt32 i = 0; i < kColorCount; ++i)
    p[i] = ((i * 7u + seed) & 0xFFu) | (((i * 13u + seed) & 0xFFu) << 8) | (((i * 29u + seed) & 0xFFu) << 16);
  return p;
}

OdDgColorTableRecordFields decode(const std::vector<OdUInt8>& bytes)
{
  OdByteReader r(bytes.data(), bytes.size());
  OdDgColorTableRecordFields f;
  f.readFields(r);
  EXPECT_EQ(r.position(), kFieldSize);
  return f;
}

struct Sample
{
  const char* what;
  OdUInt16 word;
  OdUInt32 seed;
  std::string name;
  std::string readsBack;
};
} // namespace

TEST(ColorTableFields, ReadBackAsWritten)
{
  const std::string longest(kNameBytes, 'n');
  const Sample samples[] = {
      {"no name", 0, 0, "", ""},
      {"a name", 0x1234, 5, "color.tbl", "color.tbl"},
      {"a name that fills the field", 0xFFFF, 77, longest, longest},
      {"a longer name is cut", 1, 200, longest + "tail", longest},
  };
  for (const Sample& s : samples)
  {
    SCOPED_TRACE(s.what);
    OdDgColorTableRecordFields f;
    f.tableWord = s.word;
    f.palette = somePalette(s.seed);
    f.name = s.name;
    const std::vector<OdUInt8> bytes = f.toBytes();
    ASSERT_EQ(bytes.size(), kFieldSize);
    const OdDgColorTableRecordFields back = decode(bytes);
    EXPECT_EQ(back.tableWord, s.word);
    EXPECT_EQ(back.palette, f.palette);
    EXPECT_EQ(back.name, s.readsBack);
    EXPECT_EQ(back.toBytes(), bytes);
  }
}

TEST(ColorTableFields, TheBackgroundComesFirstAndEachColourRedLow)
{
  std::vector<OdUInt32> p(kColorCount, 0);
  p[0] = 0x030201;
  p[254] = 0x0C0B0A;
  p[255] = 0x332211;
  OdDgColorTableRecordFields f;
  f.palette = p;
  const std::vector<OdUInt8> b = f.toBytes();
  const std::size_t at[] = {kTriplesAt, kTriplesAt + 3, kTriplesAt + 3 * 255};
  const OdUInt8 want[][3] = {{0x11, 0x22, 0x33}, {0x01, 0x02, 0x03}, {0x0A, 0x0B, 0x0C}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(b[at[i] + static_cast<std::size_t>(k)], want[i][k]) << i << " " << k;
}

TEST(ColorTableFields, ANameLengthTheFieldCannotHoldReadsTheWholeField)
{
  OdDgColorTableRecordFields f;
  f.name = "abc";
  std::vector<OdUInt8> b = f.toBytes();
  for (OdUInt16 stored : {OdUInt16(65), OdUInt16(0xFFFF), OdUInt16(0x8000)})
  {
    SCOPED_TRACE(stored);
    OdByteWriter(b.data(), b.size()).u16At(kNameLengthAt, stored);
    const std::string name = decode(b).name;
    ASSERT_EQ(name.size(), kNameBytes);
    EXPECT_EQ(name.substr(0, 3), "abc");
  }
}

TEST(ColorTableFields, ATruncatedTableIsRefusedAndNothingChanges)
{
  OdDgColorTableRecordFields f;
  f.tableWord = 9;
  f.palette = somePalette(3);
  f.name = "x";
  const std::vector<OdUInt8> whole = f.toBytes();
  for (std::size_t size : {std::size_t(0), std::size_t(1), kTriplesAt + 1, kNameLengthAt - 1, kNameLengthAt + 1,
                           kFieldSize - 1})
  {
    SCOPED_TRACE(size);
    OdByteReader r(whole.data(), size);
    OdDgColorTableRecordFields into;
    into.name = "kept";
    try
    {
      into.readFields(r);
      ADD_FAILURE() << "read past the end";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eEndOfFile);
    }
    EXPECT_EQ(r.position(), 0u);
    EXPECT_EQ(into.name, "kept");
    EXPECT_EQ(into.tableWord, 0);
    EXPECT_EQ(into.palette, std::vector<OdUInt32>(kColorCount, 0));
  }
}

TEST(ColorTableFields, TriplesNeedAWholePaletteAndRoomForIt)
{
  std::vector<OdUInt8> file(kTriplesSize, 0xEE);
  {
    OdByteWriter w(file.data(), file.size());
    try
    {
      putTriples(w, 0, std::vector<OdUInt32>(kColorCount - 1, 0));
      ADD_FAILURE() << "a short palette was written";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput);
    }
    try
    {
      putTriples(w, 1, somePalette(1));
      ADD_FAILURE() << "triples written past the end";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eEndOfFile);
    }
    EXPECT_EQ(file, std::vector<OdUInt8>(kTriplesSize, 0xEE));
    putTriples(w, 0, somePalette(8));
  }
  OdByteReader r(file.data(), file.size());
  EXPECT_EQ(readTriples(r), somePalette(8));
  EXPECT_TRUE(r.atEnd());
  OdByteReader shortFile(file.data(), file.size() - 1);
  EXPECT_THROW(readTriples(shortFile), OdError);
}

TEST(ColorTableFields, TheStandardColourNumbersAreAWholePalette)
{
  const std::vector<OdUInt32>& p = standardColorNumbers();
  ASSERT_EQ(p.size(), kColorCount);
  EXPECT_EQ(p[1], 0x0000FFu);
  EXPECT_EQ(p[2], 0x00FFFFu);
}
