// The position writer stores what the position reader reads back, and a
// field that does not fit changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdLittleEndian.h"

TEST(ByteWriter, StoresWhatTheReaderReadsBack)
{
  std::vector<OdUInt8> bytes(24, 0xEE);
  OdByteWriter w(bytes.data(), bytes.size());
  w.u8At(0, 0x12);
  w.u16At(1, 0xBEEF);
  w.u32At(3, 0x01020304u);
  w.u64At(7, 0x1122334455667788ull);
  w.doubleAt(15, -2.5);
  const OdByteReader r(bytes.data(), bytes.size());
  EXPECT_EQ(r.u8At(0), 0x12);
  EXPECT_EQ(r.u16At(1), 0xBEEF);
  EXPECT_EQ(bytes[1], 0xEF);  // little-endian
  EXPECT_EQ(r.u32At(3), 0x01020304u);
  EXPECT_EQ(r.u64At(7), 0x1122334455667788ull);
  EXPECT_EQ(r.doubleAt(15), -2.5);
  EXPECT_EQ(bytes[23], 0xEE);
}

TEST(ByteWriter, AFieldThatDoesNotFitThrowsAndWritesNothing)
{
  struct Case
  {
    std::size_t at, width;
  } cases[] = {{7, 2}, {5, 4}, {1, 8}, {8, 1}, {static_cast<std::size_t>(-1), 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.at);
    std::vector<OdUInt8> bytes(8, 0xAA);
    OdByteWriter w(bytes.data(), bytes.size());
    EXPECT_FALSE(w.fits(c.at, c.width));
    try
    {
      switch (c.width)
      {
      case 1: w.u8At(c.at, 1); break;
      case 2: w.u16At(c.at, 1); break;
      case 4: w.u32At(c.at, 1); break;
      default: w.doubleAt(c.at, 1.0); break;
      }
      ADD_FAILURE() << "stored past the end";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eEndOfFile);
    }
    EXPECT_EQ(bytes, std::vector<OdUInt8>(8, 0xAA));
  }
  std::vector<OdUInt8> bytes(8, 0);
  EXPECT_TRUE(OdByteWriter(bytes.data(), bytes.size()).fits(0, 8));
  EXPECT_TRUE(OdByteWriter(bytes.data(), bytes.size()).fits(8, 0));
}

TEST(LittleEndianWords, EveryWidthStoresAndLoadsItsLowBytesOnly)
{
  // Each width from nothing to past a word against the byte by byte rule:
  // byte i holds bits 8i to 8i+7; a width above 8 is 8. The bytes around
  // the word stay.
  const OdUInt64 value = 0x8877665544332211ull;
  for (std::size_t width = 0; width <= 10; ++width)
  {
    SCOPED_TRACE(width);
    const std::size_t used = width < 8 ? width : 8;
    std::vector<OdUInt8> bytes(16, 0xEE);
    odStoreLittleEndian(bytes.data() + 2, value, width);
    OdUInt64 expected = 0;
    for (std::size_t i = 0; i < 16; ++i)
    {
      const bool inWord = i >= 2 && i < 2 + used;
      EXPECT_EQ(bytes[i], inWord ? static_cast<OdUInt8>(value >> (8 * (i - 2))) : 0xEE) << "byte " << i;
      if (inWord)
        expected |= OdUInt64(bytes[i]) << (8 * (i - 2));
    }
    EXPECT_EQ(odLoadLittleEndian(bytes.data() + 2, width), expected);
    if (width >= 1 && width <= 8)
    {
      const OdByteReader r(bytes.data(), bytes.size());
      EXPECT_EQ(r.u64At(2) & (used == 8 ? ~0ull : ((1ull << (8 * used)) - 1)), expected);
    }
  }
}
