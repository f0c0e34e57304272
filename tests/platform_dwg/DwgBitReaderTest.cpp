#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "OdError.h"
#include "DwgTestBits.h"
#include "dwg/DwgBitReader.h"

namespace {

DwgBitReader readerOf(const TestBitWriter& w, DwgVersion version = DwgVersion::kR2000)
{
  return DwgBitReader(w.bytes().data(), w.bytes().size(), version);
}

TEST(DwgBitReader, CompressedIntegersTakeEveryEncoding)
{
  const int16_t shorts[] = {0, 256, 1, 255, 257, -1, 32767, -32768};
  const int32_t longs[] = {0, 1, 255, 256, -1, 0x7FFFFFFF, std::numeric_limits<int32_t>::min()};
  TestBitWriter w;
  w.bit(true);                                      // misalign everything that follows
  for (int16_t v : shorts)
    w.bs(v);
  for (int32_t v : longs)
    w.bl(v);
  DwgBitReader r = readerOf(w);
  EXPECT_TRUE(r.readB());
  for (int16_t v : shorts)
    EXPECT_EQ(r.readBS(), v);
  for (int32_t v : longs)
    EXPECT_EQ(r.readBL(), v);
}

TEST(DwgBitReader, DoublesAndDefaults)
{
  TestBitWriter w;
  w.bd(1.0);
  w.bd(0.0);
  w.bd(-2.75);
  // DD: code 0 keeps the default, 1 patches its low four bytes, 2 its low
  // six, 3 stores a whole double.
  const double def = 1234.5678;
  uint64_t defBits;
  std::memcpy(&defBits, &def, 8);
  w.bits(0, 2);
  w.bits(1, 2);
  for (int i = 0; i < 4; ++i)
    w.rc(static_cast<uint8_t>(i + 1));
  w.bits(2, 2);
  w.rc(0xAA);
  w.rc(0xBB);
  for (int i = 0; i < 4; ++i)
    w.rc(static_cast<uint8_t>(0x10 + i));
  w.bits(3, 2);
  w.rd(-0.5);
  DwgBitReader r = readerOf(w);
  EXPECT_EQ(r.readBD(), 1.0);
  EXPECT_EQ(r.readBD(), 0.0);
  EXPECT_EQ(r.readBD(), -2.75);
  EXPECT_EQ(r.readDD(def), def);
  uint64_t expect1 = (defBits & 0xFFFFFFFF00000000ull) | 0x04030201ull;
  double got = r.readDD(def);
  uint64_t gotBits;
  std::memcpy(&gotBits, &got, 8);
  EXPECT_EQ(gotBits, expect1);
  uint64_t expect2 = (defBits & 0xFFFF000000000000ull) | (0xBBAAull << 32) | 0x13121110ull;
  got = r.readDD(def);
  std::memcpy(&gotBits, &got, 8);
  EXPECT_EQ(gotBits, expect2);
  EXPECT_EQ(r.readDD(def), -0.5);
}

TEST(DwgBitReader, ModularNumbersAndHandles)
{
  const int64_t signedValues[] = {0, 1, -1, 63, -63, 64, -64, 1000000, -1000000, 0x7FFFFFFFFFLL};
  TestBitWriter w;
  for (int64_t v : signedValues)
    w.mc(v);
  w.umc(0);
  w.umc(127);
  w.umc(128);
  w.umc(0xFFFFFFFFull);
  w.rs(0x8001);                                     // MS: 1 + (2 << 15)
  w.rs(0x0002);
  w.handle(4, 0);
  w.handle(5, 0x1F);
  w.handle(0xC, 0x12345);
  DwgBitReader r = readerOf(w);
  for (int64_t v : signedValues)
    EXPECT_EQ(r.readMC(), v);
  EXPECT_EQ(r.readUMC(), 0u);
  EXPECT_EQ(r.readUMC(), 127u);
  EXPECT_EQ(r.readUMC(), 128u);
  EXPECT_EQ(r.readUMC(), 0xFFFFFFFFull);
  EXPECT_EQ(r.readMS(), 1u + (2u << 15));
  DwgHandleRef h = r.readH();
  EXPECT_EQ(h.code, 4);
  EXPECT_EQ(h.value, 0u);
  h = r.readH();
  EXPECT_EQ(h.code, 5);
  EXPECT_EQ(h.value, 0x1Fu);
  EXPECT_EQ(h.absolute(1000), 0x1Fu);
  h = r.readH();
  EXPECT_EQ(h.code, 0xC);
  EXPECT_EQ(h.absolute(0x20000), 0x20000u - 0x12345u);
  EXPECT_EQ(r.bitsRemaining(), 0u);
}

TEST(DwgBitReader, RelativeHandleCodes)
{
  // A step past either end of the handles names none (0), not a handle
  // at the other end.
  struct Case { uint8_t code; uint64_t value; uint64_t referrer; uint64_t expected; };
  const Case cases[] = {{0x2, 7, 100, 7},        {0x3, 7, 100, 7},   {0x4, 7, 100, 7},   {0x5, 7, 100, 7},
                        {0x6, 0, 100, 101},      {0x8, 0, 100, 99},  {0xA, 5, 100, 105}, {0xC, 5, 100, 95},
                        {0xC, 101, 100, 0},      {0x8, 0, 0, 0},     {0xA, ~0ull, 100, 0},
                        {0x6, 0, ~0ull, 0},      {0xC, 100, 100, 0}};
  for (const Case& c : cases)
  {
    DwgHandleRef ref;
    ref.code = c.code;
    ref.value = c.value;
    EXPECT_EQ(ref.absolute(c.referrer), c.expected) << int(c.code) << " " << c.value << " from " << c.referrer;
  }
}

TEST(DwgBitReader, VersionDependentValues)
{
  // From 2000 on a set bit stands for the usual thickness 0 and extrusion
  // (0,0,1); R13 and R14 always store them.
  TestBitWriter w2000;
  w2000.bit(true);
  w2000.bit(true);
  w2000.bit(false);
  w2000.bd(2.5);
  DwgBitReader r = readerOf(w2000, DwgVersion::kR2000);
  EXPECT_EQ(r.readBT(), 0.0);
  EXPECT_EQ(r.readBE(), OdGeVector3d(0, 0, 1));
  EXPECT_EQ(r.readBT(), 2.5);

  TestBitWriter w14;
  w14.bd(2.5);
  w14.bd(0.0);
  w14.bd(1.0);
  w14.bd(0.0);
  r = readerOf(w14, DwgVersion::kR14);
  EXPECT_EQ(r.readBT(), 2.5);
  EXPECT_EQ(r.readBE(), OdGeVector3d(0, 1, 0));

  // Texts: 8-bit before 2007, UTF-16 after.
  TestBitWriter wt;
  wt.tv("Abc");
  wt.tu(u"\u00e9t\u00e9");
  r = readerOf(wt, DwgVersion::kR2004);
  EXPECT_EQ(r.readT().toUtf8(), "Abc");
  r.setVersion(DwgVersion::kR2007);
  EXPECT_EQ(r.readT().toUtf8(), "\xc3\xa9t\xc3\xa9");

  // Object types: a BS before 2010, a two-bit-coded short after.
  TestBitWriter wo;
  wo.bits(0, 2);
  wo.rc(0x13);
  wo.bits(1, 2);
  wo.rc(0x10);
  wo.bits(2, 2);
  wo.rs(0x1234);
  r = readerOf(wo, DwgVersion::kR2010);
  EXPECT_EQ(r.readOT(), 0x13);
  EXPECT_EQ(r.readOT(), 0x200);
  EXPECT_EQ(r.readOT(), 0x1234);
}

TEST(DwgBitReader, ColoursOfEachVersion)
{
  TestBitWriter w;
  w.bs(5);                                          // R2000 CMC: the index only
  w.bs(0);                                          // 2004 CMC: index, RGB word, flags, name
  w.bl(static_cast<int32_t>(0xC2112233));
  w.rc(1);
  w.tv("Red");
  w.bs(static_cast<int16_t>(0x8000 | 0x2000 | 7)); // 2004 ENC: true colour and transparency
  w.bl(0x00AABBCC);
  w.bl(0x02000080);
  w.bs(static_cast<int16_t>(0xC000 | 42));          // colour-book colour: a handle, no RGB
  w.bs(3);
  DwgBitReader r = readerOf(w, DwgVersion::kR2000);
  EXPECT_EQ(r.readCMC().index, 5);
  r.setVersion(DwgVersion::kR2004);
  DwgColor c = r.readCMC();
  EXPECT_TRUE(c.hasRgb);
  EXPECT_EQ(c.rgb, 0x112233u);
  EXPECT_EQ(c.name.toUtf8(), "Red");
  c = r.readENC();
  EXPECT_EQ(c.index, 7);
  EXPECT_TRUE(c.hasRgb);
  EXPECT_EQ(c.rgb, 0xAABBCCu);
  EXPECT_TRUE(c.hasTransparency);
  EXPECT_EQ(c.transparency, 0x02000080u);
  c = r.readENC();
  EXPECT_EQ(c.index, 42);
  EXPECT_TRUE(c.hasBookReference);
  EXPECT_FALSE(c.hasRgb);
  EXPECT_EQ(r.readENC().index, 3);
}

TEST(DwgBitReader, BytesOffTheByteGridAreTheBitsThatFollow)
{
  // Runs of bytes read at every bit offset are the bytes one at a time
  // would give, up to the last bit of the data and no further.
  const OdUInt8 data[] = {0x81, 0x7E, 0xC3, 0x3C, 0xF0, 0x0F, 0xAA, 0x55, 0xFF};
  for (unsigned offset = 0; offset < 8; ++offset)
  {
    SCOPED_TRACE(offset);
    const std::size_t n = (sizeof data * 8 - offset) / 8;
    DwgBitReader one(data, sizeof data, DwgVersion::kR2000);
    DwgBitReader run(data, sizeof data, DwgVersion::kR2000);
    one.skipBits(offset);
    run.skipBits(offset);
    std::string expected;
    for (std::size_t i = 0; i < n; ++i)
      expected.push_back(static_cast<char>(one.readRC()));
    EXPECT_EQ(run.readBytes(n), expected);
    EXPECT_EQ(run.bitPosition(), one.bitPosition());
    DwgBitReader past(data, sizeof data, DwgVersion::kR2000);
    past.skipBits(offset);
    EXPECT_THROW(past.readBytes(n + 1), OdError);
    EXPECT_EQ(past.bitPosition(), offset);
  }
}

TEST(DwgBitReader, ReadsPastTheLimitFailAndKeepThePosition)
{
  TestBitWriter w;
  w.bits(0, 2);                                     // BS announcing a 16-bit value ...
  w.rc(0x12);                                       // ... of which only 8 bits follow
  DwgBitReader r = readerOf(w);
  EXPECT_THROW(r.readBS(), OdError);
  EXPECT_EQ(r.bitPosition(), 0u);
  EXPECT_EQ(r.readBB(), 0);

  // A limit narrows the reader to one object.
  TestBitWriter w2;
  w2.rl(0x01020304);
  w2.rl(0x05060708);
  DwgBitReader limited = readerOf(w2);
  limited.setBitLimit(32);
  EXPECT_EQ(limited.readRL(), 0x01020304);
  EXPECT_THROW(limited.readB(), OdError);
  EXPECT_THROW(limited.setBitLimit(64 + 1), OdError);
  EXPECT_THROW(limited.seekBit(33), OdError);

  // A text or handle longer than the data is refused before anything is
  // allocated for it.
  TestBitWriter w3;
  w3.bs(30000);
  w3.rc('x');
  r = readerOf(w3, DwgVersion::kR2004);
  EXPECT_THROW(r.readTV(), OdError);
  EXPECT_EQ(r.bitPosition(), 0u);
  r.setVersion(DwgVersion::kR2007);
  EXPECT_THROW(r.readTU(), OdError);
  TestBitWriter w4;
  w4.rc(0x4F);                                      // a handle of 15 bytes
  r = readerOf(w4);
  EXPECT_THROW(r.readH(), OdError);

  // Endless modular numbers end.
  std::vector<uint8_t> ones(20, 0xFF);
  DwgBitReader mc(ones.data(), ones.size(), DwgVersion::kR2000);
  EXPECT_THROW(mc.readMC(), OdError);
  EXPECT_THROW(mc.readUMC(), OdError);
  EXPECT_THROW(mc.readMS(), OdError);
  EXPECT_EQ(mc.bitPosition(), 0u);

  // Ten bytes carry up to 70 bits: what does not fit 64 bits, or the
  // magnitude 2^63 that no signed value has, is damage, not a value.
  std::vector<uint8_t> wide(9, 0x80);
  wide.push_back(0x41);
  DwgBitReader tooWide(wide.data(), wide.size(), DwgVersion::kR2000);
  EXPECT_THROW(tooWide.readMC(), OdError);
  EXPECT_EQ(tooWide.bitPosition(), 0u);
  wide.back() = 0x02;
  DwgBitReader tooWideUnsigned(wide.data(), wide.size(), DwgVersion::kR2000);
  EXPECT_THROW(tooWideUnsigned.readUMC(), OdError);
  wide.back() = 0x01;
  DwgBitReader widest(wide.data(), wide.size(), DwgVersion::kR2000);
  EXPECT_EQ(widest.readUMC(), OdUInt64(1) << 63);

}

TEST(DwgBitReader, StartsWhereTheByteReaderStands)
{
  const OdUInt8 bytes[] = {0xFF, 0x40, 0x00};
  OdByteReader bytesIn(bytes, sizeof bytes);
  bytesIn.skip(1);
  DwgBitReader r(bytesIn, DwgVersion::kR2000);
  EXPECT_EQ(r.byteSize(), 2u);
  EXPECT_EQ(r.readBB(), 1);                         // 01: BS of one byte
}

} // namespace
