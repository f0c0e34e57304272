// The position writer stores what the position reader reads back, and a
// field that does not fit changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "OdByteReader.h"
#include "OdByteWriter.h"
#include "OdError.h"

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
