/*
 * Checks how OdByteReader decodes little-endian numbers, strings and sub-ranges from a bounded run
 * of bytes, and what it does when a request does not fit. Cases build a Bytes block, take a reader
 * over it and compare values with the cursor position; the block stays alive beside its reader.
 * Failing calls go through codeOf, which turns a thrown OdError into its code, so success and
 * failure can both be compared as plain values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "ErrorCodeOf.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
// The bytes live in an exactly sized heap block so that ASan sees any read
// past the end.
struct Bytes
{
  // An empty vector still allocates one byte, but size stays 0, so a reader over it has nothing to
  // read.
  explicit Bytes(std::vector<OdUInt8> v) : size(v.size()), data(new OdUInt8[v.empty() ? 1 : v.size()])
  {
    std::copy(v.begin(), v.end(), data.get());
  }
  // Each call starts a new reader at position 0, so cursors over the same block do not affect each
  // other.
  OdByteReader reader() const { return OdByteReader(data.get(), size); }
  std::size_t size;
  std::unique_ptr<OdUInt8[]> data;
};
} // namespace

TEST(OdByteReader, TypedLittleEndianReads)
{
  // The fields take 1+1+2+1+4+8+4+8 = 29 bytes with no padding, so the 32-bit value starts at
  // offset 5 and the 64-bit one at offset 9, both unaligned.
  Bytes b({0x01, 0xFE, 0xFF, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A, 0x78, 0x56, 0x34, 0x12,
           0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF});
  OdByteReader r = b.reader();
  EXPECT_EQ(1, r.readU8());
  EXPECT_EQ(-2, r.readI8());
  // If the peek moved the cursor, the read after it would start at offset 4 and give 0x7812.
  EXPECT_EQ(0x34FFu, r.peekU16());
  EXPECT_EQ(0x34FFu, r.readU16());
  EXPECT_EQ(0x12u, r.readU8());
  EXPECT_EQ(0x12345678u, r.readU32());
  EXPECT_EQ(0x123456789ABCDEF0ull, r.readU64());
  EXPECT_EQ(1.0f, r.readFloat());
  EXPECT_EQ(-1.0, r.readDouble());
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(0u, r.remaining());
}

TEST(OdByteReader, ReadsAtAPositionLeaveTheCursorAndStayInsideTheSpan)
{
  Bytes b({0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F});
  OdByteReader r = b.reader();
  // Moving the cursor off 0 shows that the At positions count from the start of the span: relative
  // to the cursor, u8At(1) would give 0x12.
  r.skip(1);
  EXPECT_EQ(0x34u, r.u8At(1));
  EXPECT_EQ(0x1234u, r.u16At(1));
  EXPECT_EQ(0x12345678u, r.u32At(3));
  EXPECT_EQ(1.0, r.doubleAt(7));
  EXPECT_EQ(0x3FF0000000000000ull, r.u64At(7));
  EXPECT_EQ(1u, r.position());
  // A value that would run past the end, or a position past it, fails
  // without reading a byte beyond the span.
  EXPECT_EQ(codeOf([&] { r.u16At(14); }), eEndOfFile);
  EXPECT_EQ(codeOf([&] { r.u64At(8); }), eEndOfFile);
  EXPECT_EQ(codeOf([&] { r.u8At(15); }), eEndOfFile);
  // Added in std::size_t, this position plus the width 4 wraps round to 2, which looks as if it
  // fits in 15 bytes; the bounds check must hold without relying on that sum.
  EXPECT_EQ(codeOf([&] { r.u32At(static_cast<std::size_t>(-2)); }), eEndOfFile);
  EXPECT_EQ(1u, r.position());
}

TEST(OdByteReader, WordSwappedValuesOfOldDesignFiles)
{
  // High word first, each word low byte first: 0x00010002 is 01 00 02 00.
  Bytes b({0x01, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0xFE, 0xFF});
  OdByteReader r = b.reader();
  EXPECT_EQ(0x00010002u, r.readU32WordSwapped());
  // The high word 0xFFFF and low word 0xFFFE join to 0xFFFFFFFE, which is -2; a plain
  // little-endian read would give 0xFFFEFFFF.
  EXPECT_EQ(-2, r.readI32WordSwapped());
}

TEST(OdByteReader, ReadsPastTheEndFailCleanlyAndKeepThePosition)
{
  Bytes b({1, 2, 3});
  struct Case
  {
    const char* name;
    std::function<void(OdByteReader&)> read;
  };
  // With one byte already consumed, two of the three remain, so each request for 4 or 8 bytes is
  // too long. The seek target 4 is absolute and lies past the size 3.
  const Case cases[] = {
    {"u32", [](OdByteReader& r) { r.readU32(); }},
    {"u64", [](OdByteReader& r) { r.readU64(); }},
    {"double", [](OdByteReader& r) { r.readDouble(); }},
    {"wordswapped", [](OdByteReader& r) { r.readI32WordSwapped(); }},
    {"peek32", [](OdByteReader& r) { r.peekU32(); }},
    {"bytes", [](OdByteReader& r) { OdUInt8 buf[8]; r.readBytes(buf, 8); }},
    {"binary", [](OdByteReader& r) { r.readBinary(4); }},
    {"skip", [](OdByteReader& r) { r.skip(4); }},
    {"seek", [](OdByteReader& r) { r.seek(4); }},
    {"sub", [](OdByteReader& r) { r.subReader(4); }},
    {"fixed", [](OdByteReader& r) { r.readFixedString(4); }},
    {"cstring without terminator", [](OdByteReader& r) { r.readCString(); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdByteReader r = b.reader();
    // Reading one byte first makes the kept position 1, so a failing call that reset the cursor to
    // 0 would be noticed as well as one that advanced it.
    EXPECT_EQ(eOk, codeOf([&] { r.readU8(); }));
    EXPECT_EQ(eEndOfFile, codeOf([&] { c.read(r); }));
    EXPECT_EQ(1u, r.position());
  }
  OdByteReader empty;
  EXPECT_EQ(eEndOfFile, codeOf([&] { empty.readU8(); }));
  EXPECT_EQ(eEndOfFile, codeOf([&] { empty.readCString(); }));
  // Position 0 is also the end of an empty reader, and seeking to the end is allowed.
  EXPECT_EQ(eOk, codeOf([&] { empty.seek(0); }));
}

TEST(OdByteReader, HugeCountsAreRejectedBeforeAnythingIsAllocated)
{
  Bytes b({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
  OdByteReader r = b.reader();
  OdUInt32 count = r.readU32();                  // 4 billion records claimed
  EXPECT_EQ(eEndOfFile, codeOf([&] { r.requireCount(count, 16); }));
  EXPECT_EQ(eEndOfFile, codeOf([&] { r.requireCount(~OdUInt64(0), 1u << 20); }));  // the product would overflow
  // Four bytes are left after the count was read. 2 x 2 and 4 x 1 fill them exactly, while 5 x 1
  // fails although the whole block has 8 bytes: the limit is what remains, not the size.
  EXPECT_EQ(eOk, codeOf([&] { r.requireCount(2, 2); }));
  EXPECT_EQ(eOk, codeOf([&] { r.requireCount(4, 1); }));
  EXPECT_EQ(eEndOfFile, codeOf([&] { r.requireCount(5, 1); }));
  EXPECT_EQ(eEndOfFile, codeOf([&] { r.readBinary(std::size_t(count)); }));
}

TEST(OdByteReader, StringsAndSubReaders)
{
  Bytes b({'a', 'b', 0, 'c', 'd', 0, 0, 'e', 'f', 'g', 'h', 9, 8});
  OdByteReader r = b.reader();
  // The terminator is consumed too, so the next field starts at offset 3.
  EXPECT_EQ("ab", r.readCString());
  EXPECT_EQ("cd", r.readFixedString(4));         // field of 4: text, zero, then skipped bytes
  EXPECT_EQ(7u, r.position());
  EXPECT_EQ("efgh", r.readFixedString(4));       // a full field has no zero
  // The sub-reader takes the byte at offset 11 and moves the parent past it. Its own end holds
  // even though the 8 follows in the same block, and that 8 is what the parent reads next.
  OdByteReader sub = r.subReader(1);
  EXPECT_EQ(1u, sub.size());
  EXPECT_EQ(9, sub.readU8());
  EXPECT_EQ(eEndOfFile, codeOf([&] { sub.readU8(); }));
  EXPECT_EQ(8, r.readU8());
  r.seek(3);
  OdBinaryData bytes = r.readBinary(2);
  ASSERT_EQ(2u, bytes.size());
  EXPECT_EQ('d', bytes[1]);
  r.seek(r.size());
  EXPECT_TRUE(r.atEnd());
}

TEST(OdByteReader, OverABinaryData)
{
  OdBinaryData data;
  data.push_back(0x10);
  data.push_back(0x20);
  OdByteReader r(data);
  EXPECT_EQ(0x2010u, r.readU16());
  EXPECT_EQ(0u, OdByteReader(OdBinaryData()).size());
}
