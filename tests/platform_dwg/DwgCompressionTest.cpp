#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OdError.h"
#include "dwg/DwgCompression.h"

namespace {

std::string decompress2004(const std::vector<OdUInt8>& in, std::size_t cap)
{
  std::string out(cap, '\0');
  const std::size_t n = dwgDecompressR2004(in.data(), in.size(), reinterpret_cast<OdUInt8*>(&out[0]), cap);
  out.resize(n);
  return out;
}

TEST(DwgDecompressR2004, LiteralsAndBackReferences)
{
  struct Case
  {
    const char* name;
    std::vector<OdUInt8> stream;
    std::string expected;
  };
  const Case cases[] = {
    // A literal run of 4 (opcode 0x01 = 1 + 3), then the end.
    {"literal", {0x01, 'a', 'b', 'c', 'd', 0x11}, "abcd"},
    // A long literal run: 0x00 then a length byte (0x0F + 3 + 1 = 19).
    {"long literal", {0x00, 0x01, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n',
                      'o', 'p', 'q', 'r', 's', 0x11},
     "abcdefghijklmnopqrs"},
    // "abcd", then copy 3 from 4 back (0x40 + ...: count = 4 - 1 = 3, offset
    // byte 0 with bits 2-3 = 3 gives distance 3 + 1), then two literals.
    {"short copy", {0x01, 'a', 'b', 'c', 'd', 0x4E, 0x00, 'x', 'y', 0x11}, "abcdabcxy"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decompress2004(c.stream, 64), c.expected) << c.name;

  // A copy may overlap its own output (a run): "abcd" + copy 6 from
  // distance 2 (opcode 0x24: count 0x24 - 0x1E = 6; b1 = 1 << 2 with no
  // literals, b2 = 0: distance 1 + 1).
  const std::vector<OdUInt8> run = {0x01, 'a', 'b', 'c', 'd', 0x24, 0x04, 0x00, 0x11};
  EXPECT_EQ(decompress2004(run, 64), "abcdcdcdcd");
}

TEST(DwgDecompressR2004, LongCopyCounts)
{
  // Opcode 0x20 takes its count from following bytes: zero bytes add 255
  // each, the first non-zero ends it, plus 0x21.
  std::vector<OdUInt8> in = {0x01, 'a', 'b', 'c', 'd', 0x20, 0x00, 0x02, 0x0C, 0x00, 0x11};
  // Count: 255 + 2 + 0x21 = 290; distance (0x0C >> 2) + 1 = 4.
  const std::string out = decompress2004(in, 1000);
  ASSERT_EQ(out.size(), 4u + 290u);
  for (std::size_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(out[i], "abcd"[i % 4]) << i;
}

TEST(DwgDecompressR2004, EveryCopyRepeatsItsPeriodAsByteByByte)
{
  // Ten literals, then one copy of every count from 3 to 33 at every
  // distance from 1 to 10: the copy overlaps its own output whenever the
  // count passes the distance, and each output byte is the one `distance`
  // before it.
  const std::string literals = "abcdefghij";
  for (std::size_t distance = 1; distance <= literals.size(); ++distance)
    for (std::size_t count = 3; count <= 33; ++count)
    {
      std::vector<OdUInt8> in = {0x07};
      in.insert(in.end(), literals.begin(), literals.end());
      in.push_back(static_cast<OdUInt8>(0x1E + count));
      in.push_back(static_cast<OdUInt8>((distance - 1) << 2));
      in.push_back(0x00);
      in.push_back(0x11);
      std::string expected = literals;
      for (std::size_t i = 0; i < count; ++i)
        expected.push_back(expected[expected.size() - distance]);
      EXPECT_EQ(decompress2004(in, 64), expected) << "distance " << distance << ", count " << count;
    }
}

TEST(DwgDecompressR2004, DamagedStreamsFailWithoutWritingPastTheCap)
{
  struct Case
  {
    const char* name;
    std::vector<OdUInt8> stream;
    std::size_t cap;
  };
  const Case cases[] = {
    {"empty", {}, 16},
    {"no end mark", {0x01, 'a', 'b', 'c', 'd'}, 16},
    {"literal past the input", {0x05, 'a', 'b'}, 16},
    {"literal past the cap", {0x01, 'a', 'b', 'c', 'd', 0x11}, 3},
    {"copy before the start", {0x01, 'a', 'b', 'c', 'd', 0x4E, 0x08, 0x11}, 64},
    {"copy past the cap", {0x01, 'a', 'b', 'c', 'd', 0x20, 0x00, 0x00, 0x00, 0x02, 0x0C, 0x00, 0x11}, 100},
    {"instruction cut short", {0x01, 'a', 'b', 'c', 'd', 0x24, 0x04}, 64},
    {"long count of zeros only", std::vector<OdUInt8>{0x01, 'a', 'b', 'c', 'd', 0x20, 0x00, 0x00, 0x00}, 64},
  };
  for (const Case& c : cases)
  {
    std::vector<OdUInt8> out(c.cap + 8, 0xEE);
    EXPECT_THROW(dwgDecompressR2004(c.stream.data(), c.stream.size(), out.data(), c.cap), OdError) << c.name;
    for (std::size_t i = c.cap; i < out.size(); ++i)
      ASSERT_EQ(out[i], 0xEE) << c.name;
  }
}

TEST(DwgDecompressR2007, LiteralRunsAndCopies)
{
  // A first opcode below 0x10 starts with a literal run of opcode + 8
  // bytes. Runs are stored cut into chunks in reverse order; this one of 13
  // bytes (chunks 8, 4, 1) comes from a 2007 section map and spells
  // "AcDb:Ap" in UTF-16.
  std::vector<OdUInt8> in = {0x05, 0x00, 0x62, 0x00, 0x3A, 0x00, 0x41, 0x00, 0x70, 0x00, 0x63, 0x00, 0x44, 0x41};
  std::string out(64, '\0');
  std::size_t n = dwgDecompressR2007(in.data(), in.size(), reinterpret_cast<OdUInt8*>(&out[0]), out.size());
  EXPECT_EQ(out.substr(0, n), std::string("A\0c\0D\0b\0:\0A\0p", 13));

  // The same run, then a copy of 4 bytes from 1 back, a run (opcode 0x40:
  // length 4; its second byte gives distance ((b & 0xF8) << 1) + 1 = 1 and,
  // in its low bits, one literal byte to follow).
  std::vector<OdUInt8> withCopy = in;
  withCopy.push_back(0x40);
  withCopy.push_back(0x01);                         // literal count 1 follows the copy
  withCopy.push_back('!');
  n = dwgDecompressR2007(withCopy.data(), withCopy.size(), reinterpret_cast<OdUInt8*>(&out[0]), out.size());
  EXPECT_EQ(out.substr(0, n), std::string("A\0c\0D\0b\0:\0A\0ppppp!", 18));

  // Damage: runs past the input or the cap, copies before the start.
  const std::vector<OdUInt8> cut = {0x05, 'a', 'b'};
  EXPECT_THROW(dwgDecompressR2007(cut.data(), cut.size(), reinterpret_cast<OdUInt8*>(&out[0]), out.size()), OdError);
  EXPECT_THROW(dwgDecompressR2007(in.data(), in.size(), reinterpret_cast<OdUInt8*>(&out[0]), 4), OdError);
  std::vector<OdUInt8> badCopy = in;
  badCopy.push_back(0x40);                          // copy 4 from distance ...
  badCopy.push_back(0xF8);                          // ... 0x1F0 + 1, before the start
  EXPECT_THROW(dwgDecompressR2007(badCopy.data(), badCopy.size(), reinterpret_cast<OdUInt8*>(&out[0]), out.size()),
               OdError);
}

TEST(DwgDeinterleave, TakesEveryBlocksBytesInTurn)
{
  // Two code words of 255 bytes interleaved: byte i of word b sits at
  // i * 2 + b.
  std::vector<OdUInt8> in(510);
  for (std::size_t i = 0; i < 255; ++i)
  {
    in[i * 2] = static_cast<OdUInt8>(i);
    in[i * 2 + 1] = static_cast<OdUInt8>(255 - i);
  }
  const std::vector<OdUInt8> data = dwgDeinterleaveR2007(in.data(), in.size(), 2, 239);
  ASSERT_EQ(data.size(), 478u);
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[238], 238);
  EXPECT_EQ(data[239], 255);
  EXPECT_EQ(data[477], 255 - 238);
  EXPECT_THROW(dwgDeinterleaveR2007(in.data(), 509, 2, 239), OdError);
  EXPECT_THROW(dwgDeinterleaveR2007(in.data(), in.size(), 0, 239), OdError);
  EXPECT_THROW(dwgDeinterleaveR2007(in.data(), in.size(), 1, 256), OdError);
}

TEST(DwgChecksums, KnownValues)
{
  const char* digits = "123456789";
  const OdUInt8* p = reinterpret_cast<const OdUInt8*>(digits);
  // CRC-16/ARC check value.
  EXPECT_EQ(dwgCrc16(0, p, 9), 0xBB3D);
  // Against the bit-by-bit definition, from the seeds the format uses and
  // over every byte value, and carried on from a partial sum.
  auto bitwise = [](OdUInt16 crc, const std::vector<OdUInt8>& bytes) {
    for (OdUInt8 b : bytes)
    {
      crc ^= b;
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1) ? static_cast<OdUInt16>((crc >> 1) ^ 0xA001) : static_cast<OdUInt16>(crc >> 1);
    }
    return crc;
  };
  std::vector<OdUInt8> every(512);
  for (std::size_t i = 0; i < every.size(); ++i)
    every[i] = static_cast<OdUInt8>(i * 37 + (i >> 8));
  for (OdUInt16 seed : {OdUInt16(0), OdUInt16(0xC0C1), OdUInt16(0xFFFF)})
  {
    EXPECT_EQ(dwgCrc16(seed, every.data(), every.size()), bitwise(seed, every)) << seed;
    const OdUInt16 half = dwgCrc16(seed, every.data(), 100);
    EXPECT_EQ(dwgCrc16(half, every.data() + 100, every.size() - 100), bitwise(seed, every)) << seed;
    EXPECT_EQ(dwgCrc16(seed, every.data(), 0), seed);
  }
  // The Adler-style page sum with seed 1 is Adler-32.
  EXPECT_EQ(dwgPageChecksum(1, p, 9), 0x091E01DEu);
  // Long inputs reduce in chunks and keep matching Adler-32.
  std::vector<OdUInt8> big(100000, 0xFF);
  OdUInt32 a = 1, b = 0;
  for (OdUInt8 v : big)
  {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(dwgPageChecksum(1, big.data(), big.size()), (b << 16) | a);
}

} // namespace
