// V7 dimension records read from elements built in code, their flag
// tables, and their conversion and associations with records of the other
// kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../dgn_testkit/V7TestFiles.h"
#include "../dgn_testkit/V7FixtureBuilder.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "dimensions/DgDimension.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdRxDynamicLinker.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/Dgn7IOModule.h"
#include "v7io/IsffRadix50.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/dimensions/IsffDimension.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/settings/IsffSettings.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/associations/V7Associations.h"
#include "v7tov8/dimensions/V7Dimension.h"

namespace
{
// The words of a native int32 (least significant byte first).
std::vector<std::uint16_t> nativeWords(std::int32_t v)
{
  // The unsigned cast keeps the bits of a negative value and makes the shift well defined. -200
  // gives {0xFF38, 0xFFFF} and 250 gives {250, 0}.
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint16_t>(u & 0xFFFF), static_cast<std::uint16_t>(u >> 16)};
}

// One stored point takes 20 bytes: x at 0, y at 4, the kind in byte 11, the offset at 12, the text
// start at 16 and the flag word at 18. The default text start of 0xFFFF marks a point with no
// texts, whatever slot bits its flags carry.
struct FixturePoint
{
  std::int32_t x = 0, y = 0;
  std::uint8_t kindByte = 0;   // byte 11 of the stored association point
  std::int32_t offset = 0;
  std::uint16_t textStart = 0xFFFF;
  std::uint16_t flags = 0;
};

// One dimension element, 2D, with no linkages: the fixed part with the
// given kind and flags, the points, option blocks given as words and text
// bytes.
struct DimensionFixture
{
  // Goes to byte 47 of the element, next to a fixed 4 in byte 46.
  std::uint8_t kind = 1;
  std::uint16_t fw = 0;
  // The top bit of f2 is the inverted store of combined flag bit 47, so this default reads back
  // with bit 47 clear. A default-built CIsffDimension has that bit set.
  std::uint32_t f1 = 0, f2 = 0x80000000u;
  std::int32_t assocId = 0;
  // Row by row, the 2D rotation in fixed point. 2147483647 reads back as 1, so the default is the
  // identity.
  std::int32_t q[4] = {2147483647, 0, 0, 2147483647};
  std::vector<FixturePoint> points;
  std::uint16_t optionCount = 0;
  std::vector<std::uint16_t> options;
  std::vector<std::uint8_t> texts;

  // Calls must stay in file order, since each one appends at the current position and the numbers
  // at the right are byte offsets from the start of the element. The points begin at 136, after
  // the sixteen bytes of the rotation.
  std::vector<std::uint8_t> bytes() const
  {
    v7test::V7FileBuilder file(false, false);
    v7test::V7FileBuilder::Element e = file.element(33, 1);
    e.range(0, 0, 0, 100, 100, 0).display(0, 0, 3, 0);
    e.dfloat(1.0);                                                  // 36 R36
    e.word(0);                                                      // 44
    e.word(static_cast<std::uint16_t>(4 | (kind << 8)));            // 46, 47
    // The count sits in the high byte of this word, so a fixture can hold at most 255 points. Two
    // points give 0x0201.
    e.word(static_cast<std::uint16_t>(1 | (points.size() << 8)));   // 48, 49
    e.word(optionCount);                                            // 50
    e.word(0x1234);                                                 // 52
    e.bytes({'m', 'm'});                                            // 54
    e.words(nativeWords(250)).words(nativeWords(300));              // 56, 60
    // The low byte comes first, so this reads back as tb1 = 5 and tb2 = 7.
    e.word(0x0705).word(0x0000);                                    // 64-67
    // Byte 68 gets 0x81 and byte 69 gets 0x82. They differ so that a swap would show, as both are
    // 0x82 in a new record.
    e.word(0x8281);                                                 // 68, 69
    e.word(fw);                                                     // 70
    // Nine values from 10 to 90, each unlike the others, so a value block read one place off gives
    // a wrong number.
    for (int i = 0; i < 9; ++i)
      e.words(nativeWords(10 * (i + 1)));                           // 72
    e.offsetInt32(static_cast<std::int32_t>(f1)).offsetInt32(static_cast<std::int32_t>(f2));
    e.int32(assocId);                                               // 116
    for (std::int32_t v : q)
      e.words(nativeWords(v));                                      // 120
    for (const FixturePoint& p : points)
    {
      e.words(nativeWords(p.x));
      // int32Words yields the high word first, so its two words are written in reverse to get the
      // low word first.
      const std::vector<std::uint16_t> y = v7test::int32Words(p.y);
      e.word(y[1]).word(y[0]);                                       // w(4): low word first
      e.word(0).word(static_cast<std::uint16_t>(p.kindByte << 8));   // w(8), byte 11
      e.words(nativeWords(p.offset)).word(p.textStart).word(p.flags);
    }
    // The option blocks come straight after the points and the texts straight after the blocks.
    // Their heads are not checked here, which lets a test write a wrong count or a size of 0.
    e.words(options);
    e.bytes(texts);
    e.done();
    return file.bytes(false);
  }
};

// Runs the reader as far as one dimension: the header is read first, its word is copied to the new
// record, and readDimension then takes the rest from the same stream. The bytes and the stream end
// with this function, so the returned record must not depend on them.
std::unique_ptr<CIsffDimension> readFixture(const DimensionFixture& f)
{
  const std::vector<std::uint8_t> b = f.bytes();
  CIsffInStream in(b.data(), b.size());
  const CRecHeader& h = in.readHeader();
  // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
  EXPECT_EQ(h.getType(), 33);
  // Owned from the start, so the record is released when readDimension throws, as the tests with
  // bad elements make it do.
  std::unique_ptr<CIsffDimension> r(new CIsffDimension());
  r->setHeaderWord(h.headerWord());
  readDimension(in, r.get());
  return r;
}

// The size counts 16-bit words and includes this head word. A type 3 block with one word of data
// has size 2 and the head 0x0302.
std::uint16_t blockHead(std::uint8_t size, std::uint8_t type)
{
  return static_cast<std::uint16_t>(size | (type << 8));
}
} // namespace

TEST(V7DimensionRecord, NewRecordDefaultsAndFlags)
{
  CIsffDimension d;
  EXPECT_EQ(d.getType(), 33);
  EXPECT_EQ(d.getLevel(), 1);
  EXPECT_EQ(d.getProperties() & 0xF, 3);
  EXPECT_DOUBLE_EQ(d.getDimReal36(), 1.0);
  EXPECT_EQ(d.getDimByte48(), 1);
  EXPECT_EQ(d.getDimByte68(), 0x82);
  EXPECT_EQ(d.getDimByte69(), 0x82);
  EXPECT_DOUBLE_EQ(d.getValueBlock()[2], 0.5);
  EXPECT_EQ(d.getPointCount(), 0u);
  EXPECT_FALSE(d.is3dRecord());
  // The combined 64-bit value is put together from three stored flag words. This default has bit
  // 47 set, which means the top bit of flags2 is clear.
  EXPECT_EQ(d.getDimensionFlags(), 0x80492028201Dull);

  // Bit 55 goes to two places and reads back; bit 47 is stored inverted.
  d.setDimensionFlags(d.getDimensionFlags() | (1ull << 55));
  // Bits 13 and 14 of flags2 both follow combined bit 55, so a change to one of them alone would
  // split a single flag.
  EXPECT_EQ(d.flags2() & 0x6000u, 0x6000u);
  EXPECT_TRUE(d.getDimensionFlags() & (1ull << 55));
  d.setDimensionFlags(d.getDimensionFlags() & ~(1ull << 47));
  EXPECT_TRUE(d.flags2() & 0x80000000u);
  // The shift leaves bits 58 to 63, which must read as zero.
  EXPECT_EQ(d.getDimensionFlags() >> 58, 0u);
}

TEST(V7DimensionRecord, EveryFlagBitRoundTripsToItsSource)
{
  // Ties one bit of the combined value to the one stored bit it comes from.
  struct Case
  {
    int bit;
    int word;  // 0 FW, 1 F1, 2 F2
    int from;
  };
  // A sample of the mapping: {10, 1, 16} says that combined bit 10 is bit 16 of F1. Bit 55 cannot
  // be listed, because it changes two stored bits and the comparison below expects one.
  const Case cases[] = {{0, 0, 0},   {3, 0, 6},   {5, 0, 8},   {7, 0, 13},  {9, 0, 15},  {10, 1, 16},
                        {12, 1, 20}, {17, 1, 27}, {20, 1, 30}, {22, 1, 0},  {23, 1, 3},  {26, 1, 7},
                        {28, 1, 13}, {30, 2, 17}, {43, 2, 30}, {45, 2, 1},  {48, 2, 3},  {50, 2, 7},
                        {51, 2, 10}, {52, 1, 1},  {54, 2, 12}, {56, 2, 15}, {57, 1, 4}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bit);
    // The bit is toggled instead of set, so the case works from either default. Bit 0 starts set
    // and gets cleared, while bit 5 starts clear and gets set.
    CIsffDimension d;
    const OdUInt64 before = d.getDimensionFlags();
    d.setDimensionFlags(before ^ (1ull << c.bit));
    const OdUInt32 words[] = {d.flagsWord(), d.flags1(), d.flags2()};
    // An untouched record supplies the words as they were, since d has already been changed.
    CIsffDimension fresh;
    const OdUInt32 was[] = {fresh.flagsWord(), fresh.flags1(), fresh.flags2()};
    // The XOR leaves just the changed bits, so equality with a single bit also proves that the
    // rest of that word did not move.
    EXPECT_EQ(words[c.word] ^ was[c.word], 1u << c.from);
    EXPECT_EQ(d.getDimensionFlags(), before ^ (1ull << c.bit));
  }
  // Bit 24 and 58-63 have no source.
  CIsffDimension d;
  d.setDimensionFlags(d.getDimensionFlags() | (1ull << 24) | (0x3Full << 58));
  EXPECT_EQ(d.getDimensionFlags(), 0x80492028201Dull);

  IsffDimTextInfo info;
  info.textFlags = 0xFFFFFFFFu;
  d.setTextInfo(info);
  IsffDimTextInfo back;
  // The high half is filled and the low half is empty, to tell the record's bits from the
  // caller's. The result 0xFFFF3FFF has bits 0-13 from the record, while 14 and 15 stay clear and
  // 16-31 stay set as the caller left them.
  back.textFlags = 0xFFFF0000u;
  d.getTextInfo(back);
  EXPECT_EQ(back.textFlags, 0xFFFF3FFFu) << "only bits 0-13 are the record's";
  // 0x6F covers bits 0-3, 5 and 6; bit 4 is left out of the check.
  EXPECT_EQ(d.textBits() & 0x6Fu, 0x6Fu);
}

TEST(V7DimensionRecord, PointFlagCodes)
{
  // A stored word keeps a code in its bits 6, 7 and 14, and getPoint returns it in bits 10-12 of
  // the flags.
  struct Case
  {
    OdUInt16 word;
    OdUInt32 code;
  };
  // With bit 14 clear, bits 6 and 7 give 0, 1, 2 and 4 in order. With bit 14 set, 0x0080 gives 3
  // and the other three patterns fall back to 2. Code 3 therefore has just one stored form, and
  // code 2 has several.
  const Case cases[] = {{0x0000, 0}, {0x0040, 1}, {0x0080, 2}, {0x00C0, 4},
                        {0x4080, 3}, {0x4000, 2}, {0x40C0, 2}, {0x4040, 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.word);
    DimensionFixture f;
    FixturePoint p;
    // 0x0130 adds bit 8, the flag of text slot 0, and bits 4 and 5, which come back in bits 8 and
    // 9 of the flags. Slot 0 needs no text here because the text start is still 0xFFFF.
    p.flags = static_cast<std::uint16_t>(c.word | 0x0130);
    f.points.push_back(p);
    std::unique_ptr<CIsffDimension> d = readFixture(f);
    // getPoint merges into the value passed in, so the high bits are filled beforehand to show
    // that they survive.
    OdUInt32 flags = 0xFFFF0000u;
    d->getPoint(0, flags);
    EXPECT_EQ((flags >> 10) & 7u, c.code);
    EXPECT_EQ(flags >> 13, 0xFFFF0000u >> 13) << "bits above 12 keep the caller's";
    EXPECT_EQ((flags >> 2) & 0x3Fu, 1u) << "slot 0";
    EXPECT_EQ((flags >> 8) & 3u, 3u) << "word bits 5 and 4";
  }
  CIsffDimension d;
  d.setPointCount(1);
  OdUInt32 probe = 0;
  d.getPoint(0, probe);
  // By the table above, 0x0080 means that a new point starts with code 2, not 0.
  EXPECT_EQ(d.pointFlagsWord(0), 0x0080) << "a new point";
  EXPECT_EQ(d.pointTextStart(0), 0xFFFF);
  IsffDimPoint point;
  // These five codes have a stored form and must survive a write followed by a read.
  for (OdUInt32 code = 0; code <= 4; ++code)
  {
    d.setPoint(0, point, code << 10);
    OdUInt32 back = 0;
    d.getPoint(0, back);
    EXPECT_EQ((back >> 10) & 7u, code);
  }
  // Code 4 is stored first so that both bits are set; a write of code 6 that touched them would
  // then be visible.
  d.setPoint(0, point, 4u << 10);
  d.setPoint(0, point, 6u << 10);
  EXPECT_EQ(d.pointFlagsWord(0) & 0x40C0u, 0x00C0u) << "codes 5-7 leave the bits";
  // With one point, index 1 is the first one out of range.
  EXPECT_THROW(d.getPoint(1, probe), OdError);
}

TEST(V7DimensionRecord, FixedPartPointsAndRotation)
{
  DimensionFixture f;
  f.kind = 5;
  f.assocId = 77;
  // A quarter turn with opposite signs off the diagonal. A reader that swapped rows and columns
  // would return -1 where 1 is expected.
  f.q[0] = 0;
  f.q[1] = 2147483647;
  f.q[2] = -2147483647;
  f.q[3] = 0;
  FixturePoint a;
  a.x = 100;
  // A negative y tests both the sign and the reversed word order used for this field.
  a.y = -200;
  a.offset = 40;
  // Two equal points: reading the second one correctly proves that the reader steps the full 20
  // bytes.
  f.points = {a, a};
  std::unique_ptr<CIsffDimension> d = readFixture(f);
  EXPECT_EQ(d->getDimByte47(), 5);
  EXPECT_EQ(d->getDimWord52(), 0x1234);
  EXPECT_EQ(d->getShortLabel(), OdString(L"mm"));
  EXPECT_EQ(d->getDimByte68(), 0x81);
  EXPECT_EQ(d->getDimByte69(), 0x82);
  IsffDimTextInfo t;
  d->getTextInfo(t);
  EXPECT_DOUBLE_EQ(t.t1, 250.0);
  EXPECT_DOUBLE_EQ(t.t2, 300.0);
  EXPECT_EQ(t.tb1, 5);
  EXPECT_EQ(t.tb2, 7);
  // The ninth value written, 10 * (8 + 1).
  EXPECT_DOUBLE_EQ(d->getValueBlock()[8], 90.0);
  OdUInt32 id = 0;
  EXPECT_TRUE(d->getAssocId(id));
  EXPECT_EQ(id, 77u);
  ASSERT_EQ(d->getPointCount(), 2u);
  OdUInt32 flags = 0;
  const IsffDimPoint* p = d->getPoint(1, flags);
  EXPECT_DOUBLE_EQ(p->x, 100.0);
  EXPECT_DOUBLE_EQ(p->y, -200.0);
  EXPECT_DOUBLE_EQ(d->getPointOffset(1), 40.0);
  // A 2D rotation keeps Q0, Q1 / Q2, Q3 in the upper block.
  const OdGeMatrix3d& m = *d->getDimRotation();
  EXPECT_DOUBLE_EQ(m[0][0], 0.0);
  EXPECT_DOUBLE_EQ(m[0][1], 1.0);
  EXPECT_DOUBLE_EQ(m[1][0], -1.0);
  EXPECT_DOUBLE_EQ(m[1][1], 0.0);
  EXPECT_DOUBLE_EQ(m[2][2], 1.0);
  EXPECT_DOUBLE_EQ(m[2][0], 0.0);
}

TEST(V7DimensionRecord, OptionBlocksBySizeAndType)
{
  struct Case
  {
    const char* what;
    std::uint16_t count;
    std::vector<std::uint16_t> words;
    OdUInt16 present;
  };
  // The data word 0x0201 holds two bytes, a3 = 1 in the low one and b3 = 2 in the high one.
  const std::vector<std::uint16_t> block3 = {blockHead(2, 3), 0x0201};
  // The same type with one more word. The reader accepts type 3 at size 2 only, so the size
  // matters as much as the type.
  const std::vector<std::uint16_t> block3Long = {blockHead(3, 3), 0x0201, 0x0000};
  const std::vector<std::uint16_t> block10 = {blockHead(3, 10), 0x1111, 0x2222};
  // Follows the skipped or ended lists below: if it is found, the reader landed exactly on its
  // head. The low byte of 0x0403 is a7 = 3.
  const std::vector<std::uint16_t> block7 = {blockHead(2, 7), 0x0403};
  auto join = [](std::initializer_list<std::vector<std::uint16_t>> parts) {
    std::vector<std::uint16_t> out;
    for (const auto& p : parts)
      out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // A skipped block must move the reader by its own size: after the 3 words of block3Long it
  // stands on the head of block7. A size of 0 gives no way forward, so the list ends there
  // although the count promises another block. The last case has a good second block that the
  // count of 1 leaves unread.
  const Case cases[] = {
    {"one block", 1, block3, IsffDimOptionData::kBlock3},
    {"a type 3 of size 3 is skipped whole", 2, join({block3Long, block7}), IsffDimOptionData::kBlock7},
    {"a type 10 is skipped by its size", 2, join({block10, block3}), IsffDimOptionData::kBlock3},
    {"a size of 0 ends the list", 2, join({{blockHead(0, 3), 0x0201}, block7}), 0},
    {"the count bounds the list", 1, join({block3, block7}), IsffDimOptionData::kBlock3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    DimensionFixture f;
    f.optionCount = c.count;
    f.options = c.words;
    std::unique_ptr<CIsffDimension> d = readFixture(f);
    IsffDimOptionData o;
    d->getOptionData(o);
    // present is a bit mask compared whole, so a block reported by mistake fails as well as a
    // missing one.
    EXPECT_EQ(o.present, c.present);
    if (c.present & IsffDimOptionData::kBlock3)
    {
      EXPECT_EQ(o.a3, 1);
      EXPECT_EQ(o.b3, 2);
    }
    if (c.present & IsffDimOptionData::kBlock7)
    {
      EXPECT_EQ(o.a7, 3);
    }
  }
}

TEST(V7DimensionRecord, TerminatorViewAndSymbologyBlocks)
{
  // Terminator cell names are stored as packed radix 50 values, and encodeRadix50 returns 0 when
  // it succeeds.
  OdUInt32 arrow = 0, dot = 0;
  ASSERT_EQ(encodeRadix50(L"ARROW", arrow), 0u);
  ASSERT_EQ(encodeRadix50(L"DOT", dot), 0u);
  DimensionFixture f;
  f.optionCount = 3;
  // Kinds (2, 0, 2, 0) in the 3-bit fields.
  f.options = {blockHead(10, 2), static_cast<std::uint16_t>(2 | (2 << 6))};
  // These values are stored high word first, unlike the view values below. The 32 bits of each of
  // the four terminators, with the head and the kinds word, make up the size of 10.
  for (std::uint32_t v : {arrow, 0u, dot, 0u})
    f.options.insert(f.options.end(), {static_cast<std::uint16_t>(v >> 16), static_cast<std::uint16_t>(v & 0xFFFF)});
  f.options.insert(f.options.end(), {blockHead(10, 12), 0});
  // Four values form the 2D transform row by row. 1073741824 is 2^30, and 2^30 / 2^31 = 0.5.
  for (std::int32_t g : {1073741824, 0, 0, -1073741824})
  {
    const std::vector<std::uint16_t> w = nativeWords(g);
    f.options.insert(f.options.end(), w.begin(), w.end());
  }
  // A value with different bytes, so that a wrong word order in this third layout cannot read back
  // as the same number.
  const std::vector<std::uint16_t> l = v7test::offsetInt32Words(static_cast<std::int32_t>(0x00070A15u));
  f.options.insert(f.options.end(), {blockHead(4, 11), 0x0009, l[0], l[1]});
  std::unique_ptr<CIsffDimension> d = readFixture(f);
  IsffDimOptionData o;
  d->getOptionData(o);
  EXPECT_EQ(o.present, IsffDimOptionData::kTerminators | IsffDimOptionData::kView |
                         IsffDimOptionData::kTerminatorSymbology);
  EXPECT_EQ(o.terminators[0].kind, 2u);
  EXPECT_EQ(o.terminators[1].kind, 0u);
  EXPECT_EQ(o.terminators[2].kind, 2u);
  // The name is compared after decoding and without padding, though the stored form has room for
  // six characters.
  EXPECT_EQ(odDgV7TerminatorCellName(o.terminators[0].chars), OdString(L"ARROW"));
  EXPECT_EQ(odDgV7TerminatorCellName(o.terminators[2].chars), OdString(L"DOT"));
  // View values are over 2^31.
  EXPECT_DOUBLE_EQ(o.viewTransform[0][0], 0.5);
  EXPECT_DOUBLE_EQ(o.viewTransform[1][1], -0.5);
  EXPECT_DOUBLE_EQ(o.negatedView[0], -0.5);
  EXPECT_EQ(o.k11, 9);
  EXPECT_EQ(o.l11, 0x00070A15u);
}

TEST(V7DimensionRecord, TextsOfThePoints)
{
  // Each point gives the byte where its texts start and a flag bit for each slot that has one. The
  // texts follow one another in slot order, each ended by a zero byte.
  DimensionFixture f;
  FixturePoint two, none, one;
  two.textStart = 0;
  two.flags = 0x0100 | 0x0800;   // slots 0 and 3
  none.textStart = 0xFFFF;
  none.flags = 0x0100;
  one.textStart = 8;
  one.flags = 0x0200;            // slot 1
  f.points = {two, none, one};
  // "10.5" fills bytes 0-4 with its zero and "AB" fills 5-7, so the third point's text starts at
  // 8. Slots 1 and 2 of the first point have no flag and use up no bytes, which is why slot 3 gets
  // "AB".
  f.texts = {'1', '0', '.', '5', 0, 'A', 'B', 0, 'x', 0xB1, 0};
  std::unique_ptr<CIsffDimension> d = readFixture(f);
  IsffDimPointTexts t;
  d->getPointTexts(0, t);
  EXPECT_EQ(t.texts[0], OdString(L"10.5"));
  EXPECT_EQ(t.texts[3], OdString(L"AB"));
  EXPECT_TRUE(t.texts[1].isEmpty());
  // t still holds the texts of point 0, so this also shows that the call empties slots it does not
  // fill.
  d->getPointTexts(1, t);
  for (const OdString& s : t.texts)
    EXPECT_TRUE(s.isEmpty());
  d->getPointTexts(2, t);
  // The byte 0xB1 becomes the character with the same code.
  EXPECT_EQ(t.texts[1], OdString(L"x\x00B1"));
  EXPECT_THROW(d->getPointTexts(3, t), OdError);

  // A text start past the text bytes, or a text without its end, is an
  // element error.
  for (std::uint16_t start : {std::uint16_t(40), std::uint16_t(9)})
  {
    DimensionFixture bad;
    FixturePoint p;
    p.textStart = start;
    p.flags = 0x0100 | 0x0200;
    bad.points = {p};
    // Eleven bytes: a start of 40 lies well outside them, and a start of 9 points at the last run,
    // "GH", which has no zero byte after it.
    bad.texts = {'A', 'B', 0, 'C', 'D', 0, 'E', 'F', 0, 'G', 'H'};
    // The error comes while the element is read, not later when getPointTexts is called.
    EXPECT_THROW(readFixture(bad), OdError) << start;
  }
}

TEST(V7DimensionRecord, ACountBeyondTheElementIsAnElementError)
{
  DimensionFixture f;
  FixturePoint p;
  f.points = {p};
  // The buffer begins with the element itself, so an index into it equals the byte offset in the
  // element.
  std::vector<std::uint8_t> b = f.bytes();
  // Claim 200 points in byte 49 of the element.
  b[49] = 200;
  // 200 points would need 4000 bytes, far more than the element has. The reader must check this
  // before it goes on past the end.
  CIsffInStream in(b.data(), b.size());
  in.readHeader();
  CIsffDimension d;
  EXPECT_THROW(readDimension(in, &d), OdError);
}

// --- conversion -------------------------------------------------------------------

namespace
{
// A root list with a design file header of the given units and the
// records a test adds.
struct Tree
{
  // Records go in as raw pointers and the tests do not delete them. The pointers that the helpers
  // return are used after the append, so they must stay valid as long as the tree.
  CIsffRecordsList list;
  // The defaults give 10 * 1000 = 10000 units of resolution per master unit.
  explicit Tree(const char* master = "mm", OdInt64 sub = 10, OdInt64 uor = 1000)
  {
    CIsffSettings* s = new CIsffSettings(0x0908);
    IsffWorkingUnits u;
    u.masterUnitName = master;
    u.subUnitName = "su";
    u.subUnitsPerMaster = sub;
    u.uorsPerSubUnit = uor;
    s->setWorkingUnits(u);
    list.appendRecord(s);
  }
};

// Lays the points on the x axis at 0, 10, 20 and so on, each with an offset of 5 and flags of 0,
// so none has an association. Tests then change the returned record in place.
CIsffDimension* addDimension(Tree& t, OdUInt8 kind, OdUInt32 points)
{
  CIsffDimension* d = new CIsffDimension();
  d->setDimByte47(kind);
  // The count comes first because the loop fills points that must already exist.
  d->setPointCount(points);
  for (OdUInt32 i = 0; i < points; ++i)
  {
    IsffDimPoint p;
    p.x = 10.0 * i;
    p.y = 0.0;
    d->setPoint(i, p, 0);
    d->setPointOffset(i, 5.0);
  }
  t.list.appendRecord(d);
  return d;
}
} // namespace

TEST(V7DimensionConversion, KindsWithoutAClassGiveNothing)
{
  // Declared first so that it is destroyed last, after the converter and the elements made while
  // it was active.
  OdDgModuleScope module;
  Tree t;
  OdDgDgnV7ToV8Converter converter(&t.list);
  // An unsupported kind is an expected case and gives a null pointer, in contrast to the null
  // arguments below, which throw.
  for (OdUInt8 kind : {OdUInt8(20), OdUInt8(49), OdUInt8(54)})
    EXPECT_TRUE(odDgV7ConvertDimension(&converter, addDimension(t, kind, 2)).isNull()) << int(kind);
  // Code 10 has a class: angle lines that report 10.
  OdDgElementPtr ten = odDgV7ConvertDimension(&converter, addDimension(t, 10, 2));
  ASSERT_FALSE(ten.isNull());
  EXPECT_EQ(ten->isA(), OdDgDimAngleLines10::desc());
  EXPECT_THROW(odDgV7ConvertDimension(nullptr, addDimension(t, 1, 2)), OdError);
  EXPECT_THROW(odDgV7ConvertDimension(&converter, nullptr), OdError);
}

TEST(V7DimensionConversion, PointsOffsetsAndKind)
{
  OdDgModuleScope module;
  Tree t;
  OdDgDgnV7ToV8Converter converter(&t.list);
  CIsffDimension* r = addDimension(t, 1, 3);
  // 2147483632 in the record means that no offset was set. Conversion replaces it with a value
  // that depends on the point's place in the list.
  r->setPointOffset(0, 2147483632.0);
  r->setPointOffset(2, 2147483632.0);
  IsffDimPoint relative;
  relative.x = 20.0;
  relative.y = 4.0;
  // The low two bits of the flags hold the association mode. Mode 2 keeps the stored place, and
  // the converted point reports it as 1 in its flag bits 1 to 2.
  r->setPoint(2, relative, 2);
  OdDgElementPtr e = odDgV7ConvertDimension(&converter, r);
  OdDgDimension* d = dynamic_cast<OdDgDimension*>(e.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getDimensionType(), 1);
  ASSERT_EQ(d->getPointsCount(), 3u);
  // The first point has no earlier point to measure from, so its unset offset becomes a fixed 1.
  EXPECT_DOUBLE_EQ(d->getPoint(0).getOffset(), 1.0) << "the first unset offset";
  EXPECT_DOUBLE_EQ(d->getPoint(1).getOffset(), 5.0);
  // Half the way from point 1 (10, 0) to point 2 (20, 4).
  EXPECT_DOUBLE_EQ(d->getPoint(2).getOffset(), std::sqrt(116.0) / 2.0);
  EXPECT_EQ(d->getPoint(2).getFlagBits1to2(), 1u);
  EXPECT_TRUE(d->getPoint(2).getPoint().isEqualTo(OdGePoint3d(20, 4, 0)));

  // An association of kind 3 cannot be converted.
  CIsffDimension* bad = addDimension(t, 1, 2);
  IsffDimPoint p;
  // The 3 is passed as the point's mode, while p keeps its default kind. Conversion rejects this
  // mode, although odDgV7AssociatedPoint accepts it and returns the stored point.
  bad->setPoint(1, p, 3);
  EXPECT_THROW(odDgV7ConvertDimension(&converter, bad), OdError);
}

TEST(V7DimensionConversion, UnitsScaleAndSecondaryUnits)
{
  OdDgModuleScope module;
  Tree t("mm", 10, 1000);
  OdDgDgnV7ToV8Converter converter(&t.list);
  converter.setUorsPerMaster(10000.0);
  CIsffDimension* r = addDimension(t, 1, 2);
  // D17 set, D13 clear, D14 set (secondary units), c = D6-8 = 7, m = 2.
  OdUInt64 D = r->getDimensionFlags();
  // The fields must be cleared before the new values are added. Bits 2-4 are all set in a new
  // record, so adding 2 without clearing would leave 7.
  D &= ~((7ull << 2) | (7ull << 6) | (1ull << 13) | (1ull << 14) | (1ull << 17));
  D |= (2ull << 2) | (7ull << 6) | (1ull << 14) | (1ull << 17);
  r->setDimensionFlags(D);
  r->setDimReal36(2.0);
  OdDgElementPtr e = odDgV7ConvertDimension(&converter, r);
  OdDgDimension* d = dynamic_cast<OdDgDimension*>(e.get());
  ASSERT_NE(d, nullptr);
  // The record's own factor takes part too: 2.0 * 10000 / (10 * 1000) = 2.0.
  EXPECT_DOUBLE_EQ(d->getScaleFactor(), 2.0) << "10000 UORs over 10 x 1000";
  // Option 9 holds the primary units and option 10 the secondary ones. Option 10 is expected here
  // because bit 14 was set.
  OdSmartPtr<OdDgDimOptionUnits> primary = OdDgDimOptionUnits::cast(d->getOption(9).get());
  ASSERT_FALSE(primary.isNull());
  OdDgDimUnitDefinition master, sub;
  primary->getMasterUnit(master);
  primary->getSubUnit(sub);
  EXPECT_DOUBLE_EQ(master.numerator, 1000.0);
  EXPECT_DOUBLE_EQ(master.denominator, 1.0);
  EXPECT_EQ(master.system, 1u);
  // Built from the master unit: 1000 times the 10 sub units per master gives 10000.
  EXPECT_DOUBLE_EQ(sub.numerator, 10000.0);
  OdSmartPtr<OdDgDimOptionUnits> secondary = OdDgDimOptionUnits::cast(d->getOption(10).get());
  ASSERT_FALSE(secondary.isNull());
  OdDgDimUnitDefinition second;
  secondary->getMasterUnit(second);
  EXPECT_NEAR(second.numerator, 304.8, 1e-9);
  EXPECT_EQ(second.system, 2u);
  OdDgDimTextFormatData format;
  d->getDimTextFormat(format);
  EXPECT_TRUE(format.getFlagBit(6)) << "m = 2 shows the primary labels";
  EXPECT_TRUE(format.getFlagBit(21));
  EXPECT_FALSE(format.getFlagBit(5));

  // Zero unit counts leave the scale as it is.
  Tree zero("mm", 0, 0);
  OdDgDgnV7ToV8Converter c0(&zero.list);
  CIsffDimension* z = addDimension(zero, 1, 2);
  z->setDimensionFlags(D);
  OdDgElementPtr ez = odDgV7ConvertDimension(&c0, z);
  EXPECT_DOUBLE_EQ(dynamic_cast<OdDgDimension*>(ez.get())->getScaleFactor(), 1.0);
}

TEST(V7DimensionConversion, TerminatorNamesGoToTheConverter)
{
  OdDgModuleScope module;
  Tree t;
  OdDgDgnV7ToV8Converter converter(&t.list);
  CIsffDimension* r = addDimension(t, 1, 2);
  IsffDimOptionData o;
  // The current options are read first and written back after the changes, so fields that the test
  // does not name keep the record's values.
  r->getOptionData(o);
  o.present = IsffDimOptionData::kTerminators;
  o.terminators[0].kind = 2;
  // Six characters padded with blanks and a closing zero; the blank between R and W belongs to the
  // name.
  o.terminators[0].chars = {{'A', 'R', ' ', 'W', ' ', ' ', 0}};
  o.terminators[1].kind = 1;
  // For style 1 the first two entries are not a name but the two halves of a 64-bit cell handle,
  // low half first.
  o.terminators[1].chars = {{3, 'x', 0, 0, 0, 0, 0}};
  o.terminators[2].kind = 2;
  o.terminators[2].chars = {{'D', 'O', 'T', ' ', ' ', ' ', 0}};
  r->setOptionData(o);
  OdDgElementPtr e = odDgV7ConvertDimension(&converter, r);
  OdDgDimension* d = dynamic_cast<OdDgDimension*>(e.get());
  ASSERT_NE(d, nullptr);
  OdSmartPtr<OdDgDimOptionTerminators> terms = OdDgDimOptionTerminators::cast(d->getOption(2).get());
  ASSERT_FALSE(terms.isNull());
  EXPECT_EQ(terms->getTerminatorStyle(0), 2u);
  EXPECT_EQ(terms->getTerminatorStyle(1), 1u);
  EXPECT_EQ(terms->getTerminatorStyle(2), 2u);
  // Terminator 3 was not touched and keeps style 0.
  EXPECT_EQ(terms->getTerminatorStyle(3), 0u);
  // 'x' is 0x78, so the handle is 0x7800000003.
  EXPECT_EQ(terms->getCellHandle(1), 3u | (OdUInt64('x') << 32));
  // One entry for the dimension, although terminators 0 and 2 both name cells.
  EXPECT_EQ(converter.getDimensionTerminatorsCount(), 1u);
}

// --- associations -----------------------------------------------------------------

namespace
{
// Type 4 is used for chains of several vertices and type 3 for the two-point lines of the
// intersection tests. An id of 0 adds no association id, so no point can be glued to that record.
CIsffShape* addLineString(Tree& t, OdUInt32 assocId, std::initializer_list<OdGePoint3d> points, OdUInt16 type = 4)
{
  CIsffShape* s = new CIsffShape(type, static_cast<int>(points.size()));
  OdUInt32 i = 0;
  for (const OdGePoint3d& p : points)
    s->setPoint(i++, p);
  if (assocId)
    s->setAssocId(assocId);
  t.list.appendRecord(s);
  return s;
}

// Equal axes make it a circular arc. Angles are in radians, and the sweep is measured from the
// start angle.
CIsffArc* addArc(Tree& t, OdUInt32 assocId, const OdGePoint3d& center, double radius, double start, double sweep)
{
  CIsffArc* a = new CIsffArc(16);
  a->setOrigin(center);
  a->setPrimaryAxis(radius);
  a->setSecondaryAxis(radius);
  a->setStartAngle(start);
  a->setSweepAngle(sweep);
  a->setAssocId(assocId);
  t.list.appendRecord(a);
  return a;
}

// Names a place on a line string: from the given vertex, go num / den of the way to the next one.
IsffAssocPoint linear(OdUInt32 id, OdUInt16 vertex, OdUInt16 num, OdUInt16 den)
{
  IsffAssocPoint p;
  p.kind = IsffAssocPoint::kLinear;
  p.associationId = id;
  p.linearVertex = vertex;
  p.linearNumerator = num;
  p.linearDenominator = den;
  return p;
}
} // namespace

TEST(V7Associations, ResolvedPointsOnLinearTargets)
{
  OdDgModuleScope module;
  Tree t;
  // The second segment runs straight up, so a point on it changes in y only and cannot be confused
  // with one on the first segment.
  addLineString(t, 5, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  OdDgDgnV7ToV8Converter converter(&t.list);
  struct Case
  {
    const char* what;
    IsffAssocPoint p;
    OdGePoint3d expected;
  };
  IsffAssocPoint projection;
  projection.kind = IsffAssocPoint::kProjection;
  projection.associationId = 5;
  projection.projectionVertex = 0;
  projection.projectionFraction = 0.25;
  // Vertex 1 is (10, 0) and the next is (10, 10), so a quarter on is (10, 2.5). The last vertex
  // has no next one and gives itself for any fraction, and a denominator of 0 skips the division.
  // A vertex that does not exist gives the zero point without an error. The projection goes 0.25
  // along the first segment, to (2.5, 0).
  const Case cases[] = {
    {"vertex 1, a quarter on", linear(5, 1, 1, 4), {10, 2.5, 0}},
    {"the last vertex uses itself twice", linear(5, 2, 1, 2), {10, 10, 0}},
    {"a denominator of 0 stays on the vertex", linear(5, 1, 3, 0), {10, 0, 0}},
    {"a vertex past the end", linear(5, 7, 1, 2), {0, 0, 0}},
    {"projection", projection, {2.5, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(odDgV7ResolveAssociation(&converter, c.p).isEqualTo(c.expected));
    // Mode 1 is the glued mode and must agree with the direct call.
    EXPECT_TRUE(odDgV7AssociatedPoint(&converter, c.p, 1).isEqualTo(c.expected));
  }
  // A missing target, and the modes that keep the stored point.
  IsffAssocPoint missing = linear(99, 0, 0, 1);
  // A mark on the stored point, to tell it from the zero point in the checks below.
  missing.x = 3;
  // A target that is not in the list throws, whereas a bad vertex on a target that is there does
  // not.
  EXPECT_THROW(odDgV7ResolveAssociation(&converter, missing), OdError);
  EXPECT_THROW(odDgV7ResolveAssociation(&converter, linear(0, 0, 0, 1)), OdError) << "id 0 names nothing";
  // Modes 0, 2 and 3 keep the stored point; a value outside the two-bit
  // field gives the zero point.
  for (int mode : {0, 2, 3})
    EXPECT_DOUBLE_EQ(odDgV7AssociatedPoint(&converter, missing, mode).x, 3.0) << mode;
  // 0x41 has 1 in its low two bits. If the mode were masked, it would count as glued and throw for
  // the missing target, so the whole value has to be compared.
  for (int mode : {-1, 4, 5, 0x41})
    EXPECT_TRUE(odDgV7AssociatedPoint(&converter, missing, mode).isEqualTo(OdGePoint3d::kOrigin)) << mode;
}

TEST(V7Associations, ArcKeyPointsAndIntersections)
{
  OdDgModuleScope module;
  Tree t;
  // A quarter circle from (5, 0) to (0, 5) around the origin.
  addArc(t, 8, {0, 0, 0}, 5.0, 0.0, OdHalfPI);
  addLineString(t, 9, {{0, 0, 0}, {10, 0, 0}}, 3);
  addLineString(t, 10, {{0, 1, 0}, {10, 1, 0}}, 3);
  addLineString(t, 11, {{2, -5, 0}, {2, 5, 0}}, 3);
  addLineString(t, 12, {{-10, 3, 0}, {10, 3, 0}}, 3);
  OdDgDgnV7ToV8Converter converter(&t.list);
  IsffAssocPoint arc;
  arc.kind = IsffAssocPoint::kArc;
  arc.associationId = 8;
  struct KeyCase
  {
    OdUInt32 key;
    OdGePoint3d expected;
  };
  // Key 1 is the centre, 2 the start and 3 the end of the arc. An unknown key such as 9 gives the
  // zero point, which here is the same place as the centre.
  for (const KeyCase& c : {KeyCase{1, {0, 0, 0}}, KeyCase{2, {5, 0, 0}}, KeyCase{3, {0, 5, 0}}, KeyCase{9, {0, 0, 0}}})
  {
    arc.arcKeyPoint = c.key;
    const OdGePoint3d p = odDgV7ResolveAssociation(&converter, arc);
    EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.key;
    EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.key;
  }
  // Key point 0 without a converted element takes the record's angle.
  arc.arcKeyPoint = 0;
  arc.arcAngle = OdHalfPI / 2;
  // At 45 degrees on radius 5, x is 5 * sqrt(0.5), about 3.54.
  EXPECT_NEAR(odDgV7ResolveAssociation(&converter, arc).x, 5.0 * std::sqrt(0.5), 1e-9);

  // Ids 9 and 11 are the lines y = 0 and x = 2.
  EXPECT_TRUE(odDgV7IntersectionPoint(&converter, 9, 11, 0, 0, 0).isEqualTo(OdGePoint3d(2, 0, 0)));
  EXPECT_TRUE(odDgV7IntersectionPoint(&converter, 9, 10, 0, 0, 0).isEqualTo(OdGePoint3d(0, 0, 0)))
    << "parallel lines meet nowhere";
  // A missing target gives the zero point here, unlike odDgV7ResolveAssociation, which throws.
  EXPECT_TRUE(odDgV7IntersectionPoint(&converter, 9, 404, 0, 0, 0).isEqualTo(OdGePoint3d(0, 0, 0)));
  // The line y = 3 crosses the quarter circle once, at (4, 3).
  const OdGePoint3d x = odDgV7IntersectionPoint(&converter, 12, 8, 0, 0, 0);
  // The full circle would also meet the line at (-4, 3), but that lies outside the sweep of 0 to
  // 90 degrees and must be left out.
  EXPECT_NEAR(x.x, 4.0, 1e-6);
  EXPECT_NEAR(x.y, 3.0, 1e-6);
}

TEST(V7Associations, ConvertedAssociationsNeedTheirTargets)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  Tree t;
  addLineString(t, 5, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  addArc(t, 8, {0, 0, 0}, 5.0, 0.0, OdHalfPI);
  OdDgDgnV7ToV8Converter converter(&t.list);
  IsffAssocPoint p = linear(5, 1, 1, 4);
  // Without the converted element there is nothing to name.
  EXPECT_TRUE(odDgV7ConvertAssociation(&converter, p, 1).isNull());

  OdSmartPtr<OdDgLineString3d> ls = OdDgLineString3d::createObject();
  for (const OdGePoint3d& v : {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)})
    ls->addVertex(v);
  const OdDgElementId lsId = db->addElement(ls.get(), 0x600);
  // A plain line is enough for association id 8: the checks below use its element id and the fact
  // that it reports no vertices.
  OdSmartPtr<OdDgLine3d> arcStandIn = OdDgLine3d::createObject();
  const OdDgElementId arcId = db->addElement(arcStandIn.get(), 0x601);
  // From here on, V7 ids 5 and 8 lead to these V8 elements. Both must be in the database first,
  // because their ids come from addElement.
  converter.addAssociation(5, lsId);
  converter.addAssociation(8, arcId);

  OdDgAssocPointRootPtr a = odDgV7ConvertAssociation(&converter, p, 1);
  const OdDgLinearAssociation* lin = dynamic_cast<const OdDgLinearAssociation*>(a.get());
  ASSERT_NE(lin, nullptr);
  EXPECT_EQ(lin->getElementId(), 0x600u);
  EXPECT_EQ(lin->getRefAttachId(), 0u);
  EXPECT_EQ(lin->getVertexIndex(), 1);
  EXPECT_EQ(lin->getNumerator(), 1);
  EXPECT_EQ(lin->getDivisor(), 4);
  // Counted on the V8 line string, not taken from the V7 association.
  EXPECT_EQ(lin->getVertexCount(), 3);
  EXPECT_TRUE(odDgV7ConvertAssociation(&converter, p, 0).isNull()) << "not associative";
  EXPECT_EQ(odDgV7VerticesCount(lsId), 3u);
  EXPECT_EQ(odDgV7VerticesCount(arcId), 0u);
  EXPECT_EQ(odDgV7VerticesCount(OdDgElementId()), 0u);

  // An intersection with a multi-vertex element takes the second form.
  IsffAssocPoint x;
  x.kind = IsffAssocPoint::kIntersection;
  // The line string has three vertices, so the result must also say which segment is meant.
  // firstVertex becomes the first segment, and the second element's count of 0 says that it has no
  // segments.
  x.associationId = 5;
  x.secondAssociationId = 8;
  x.firstVertex = 1;
  OdDgAssocPointRootPtr xa = odDgV7ConvertAssociation(&converter, x, 1);
  const OdDgIntersect2Association* x2 = dynamic_cast<const OdDgIntersect2Association*>(xa.get());
  ASSERT_NE(x2, nullptr);
  EXPECT_EQ(x2->getSecondElementId(), 0x601u);
  EXPECT_EQ(x2->getFirstSegment(), 1);
  EXPECT_EQ(x2->getFirstVertexCount(), 3);
  EXPECT_EQ(x2->getSecondVertexCount(), 0);

  struct KindCase
  {
    OdUInt32 kind;
    OdUInt32 type;
  };
  // These kinds keep their number as the type of the new association. They are left at their
  // default values except for the target, which is all that conversion needs to make one.
  for (const KindCase& c : {KindCase{3, 3}, KindCase{4, 4}, KindCase{5, 5}, KindCase{6, 6}, KindCase{7, 7}})
  {
    IsffAssocPoint k;
    k.kind = c.kind;
    k.associationId = 8;
    OdDgAssocPointRootPtr made = odDgV7ConvertAssociation(&converter, k, 1);
    ASSERT_FALSE(made.isNull()) << c.kind;
    EXPECT_EQ(made->getType(), c.type);
    EXPECT_EQ(made->getElementId(), 0x601u);
  }
  // The target is valid here, so the null result comes from the kind alone.
  IsffAssocPoint none;
  none.associationId = 8;
  EXPECT_TRUE(odDgV7ConvertAssociation(&converter, none, 1).isNull()) << "kind 0";
}

// --- the drawings of the test data -------------------------------------------------

namespace
{
// Non-deleted type 33 elements of a V7 file by a walk of its headers (each
// element, components included, has its own header).
int dimensionHeaders(const std::string& path)
{
  // The count comes from the raw bytes without the V7 reader, so it can serve as an independent
  // check of what the reader finds.
  FILE* f = std::fopen(path.c_str(), "rb");
  // -1 tells a file that cannot be opened from one that has no dimensions; the test relies on this
  // to skip.
  if (!f)
    return -1;
  std::vector<std::uint8_t> b;
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    b.insert(b.end(), buf, buf + n);
  std::fclose(f);
  int count = 0;
  // The four bytes of both header words must be present, so a short tail ends the walk without
  // reading past the buffer.
  for (std::size_t at = 0; at + 4 <= b.size();)
  {
    // The first header word holds the type in bits 8-14 and the deleted mark in bit 15. A live
    // dimension has 0x21 as its high byte. 0xFFFF in this place ends the file.
    const std::uint16_t w0 = static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
    if (w0 == 0xFFFF)
      break;
    const std::uint16_t follow = static_cast<std::uint16_t>(b[at + 2] | (b[at + 3] << 8));
    if (((w0 >> 8) & 0x7F) == 33 && !(w0 & 0x8000))
      ++count;
    // The second word counts the 16-bit words that follow it. A count of 0 still moves on by 4
    // bytes, so the loop cannot stand still.
    at += 4 + 2u * follow;
  }
  return count;
}
} // namespace

TEST(V7DimensionFiles, EveryDimensionOfTheDrawingsIsConverted)
{
  struct Case
  {
    const char* name;
    int dimensions;
  };
  const Case cases[] = {{"1344468370.dgn", 212}, {"1344468729.dgn", 56}, {"1344469651.dgn", 58},
                        {"1344469714.dgn", 272}, {"1344470002.dgn", 2}};
  const std::string dir = v7files::pathOf("tika/");
  // Only the first drawing is probed. If it is there and another is not, that one returns -1 and
  // fails its count below.
  if (dimensionHeaders(dir + cases[0].name) < 0)
    GTEST_SKIP() << "no V7 test data in " << dir;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = dir + c.name;
    EXPECT_EQ(dimensionHeaders(path), c.dimensions);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    int converted = 0, associations = 0, dangling = 0;
    db->forEachStub([&](OdDgElementStub& stub) {
      const OdDgElementId id(&stub);
      if (id.isErased())
        return;
      // e keeps the object open for as long as d points into it.
      OdDgElementPtr e = id.openObject();
      const OdDgDimension* d = dynamic_cast<const OdDgDimension*>(e.get());
      if (!d)
        return;
      ++converted;
      for (OdUInt32 i = 0; i < d->getPointsCount(); ++i)
      {
        const OdDgAssocPointRootPtr a = d->getPoint(i).getDimAssociation();
        if (a.isNull())
          continue;
        ++associations;
        // An association stores an element id as a plain number, so it can name something that is
        // not in the database.
        if (db->getElementId(a->getElementId()).isNull())
          ++dangling;
      }
    });
    EXPECT_EQ(converted, c.dimensions);
    EXPECT_EQ(dangling, 0) << "every association names an element of the drawing";

    // The associations made are those of the V7 points whose targets are
    // in the file.
    CIsffRecordsList* tree = odIsffLibrary().readFile(OdString(path.c_str()));
    ASSERT_NE(tree, nullptr);
    // The converter and the flat array both point into the tree, so neither may be used after
    // freeRecords below.
    OdDgDgnV7ToV8Converter lookup(tree);
    OdArray<CRecHeader*> flat;
    odDgV7FlattenRecords(tree, flat);
    int resolvable = 0;
    std::set<OdUInt32> seen;
    for (CRecHeader* r : flat)
    {
      // Null for records that are not dimensions, which the next check passes over.
      const I_dgDimension* d = odIsffInterface<I_dgDimension>(r);
      OdUInt32 own = 0;
      if (!d || !d->getPointCount())
        continue;
      I_dgDispElemHeader* disp = r->getElemHeader() ? r->getElemHeader()->getDispElemHeader() : nullptr;
      // A dimension without an association id of its own is not counted, even when its points are
      // glued.
      if (!disp || !disp->getAssocId(own))
        continue;
      // A dimension whose own id an earlier record carries stays as stored.
      if (own == 0 || odDgV7FindAssociatedRecord(&lookup, own) != r)
        continue;
      for (OdUInt32 i = 0; i < d->getPointCount(); ++i)
      {
        OdUInt32 flags = 0;
        const IsffDimPoint* p = d->getPoint(i, flags);
        // A point counts when its mode is 1, its kind is from 1 to 8 and its target is in the
        // file.
        if ((flags & 3u) != 1 || p->kind == 0 || p->kind > 8 || !odDgV7FindAssociatedRecord(&lookup, p->associationId))
          continue;
        // Kinds 2 and 8 depend on two elements, so both must be found.
        if ((p->kind == 2 || p->kind == 8) && !odDgV7FindAssociatedRecord(&lookup, p->secondAssociationId))
          continue;
        ++resolvable;
      }
    }
    odIsffLibrary().freeRecords(tree);
    // An upper bound and not an equality, because a V7 target whose element was not converted
    // gives no association. The check below then rules out that none is made at all.
    EXPECT_LE(associations, resolvable);
    if (resolvable > 0)
    {
      EXPECT_GT(associations, 0) << "resolvable associations exist and none was made";
    }
  }
}

// --- the pass after the walk --------------------------------------------------------

namespace
{
// A line string (association id 5) and a dimension (id 20) whose points 0
// and 2 are glued to its vertices 0 and 1, with their V8 elements in a
// database.
struct RecalcScene
{
  // The order of the members matters: the database is made by the services, and the converter
  // takes the address of the list in t. Destruction runs the other way round.
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  Tree t;
  OdDgDgnV7ToV8Converter converter{&t.list};
  CIsffDimension* dimension = nullptr;
  CIsffDimension* twin = nullptr;
  OdDgElementId dimensionId;
  OdDgElementId twinId;

  RecalcScene()
  {
    addLineString(t, 5, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    dimension = addDimension(t, 1, 3);
    dimension->setAssocId(20);
    // A denominator of 0 puts point 0 right on vertex 0, at (0, 0).
    glue(dimension, 0, 0, 0);
    // Half the way from vertex 1 (10, 0) to vertex 2 (10, 10), so point 2 belongs at (10, 5).
    glue(dimension, 2, 1, 2);
    // A second dimension carrying the same id: not the element id 20 maps
    // to.
    twin = addDimension(t, 1, 1);
    twin->setAssocId(20);
    // A valid target, so when this point stays where it is, the shared id is the reason.
    glue(twin, 0, 1, 2);

    OdSmartPtr<OdDgLineString3d> ls = OdDgLineString3d::createObject();
    for (const OdGePoint3d& v : {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0)})
      ls->addVertex(v);
    // The line string gets its entry before the dimensions are converted, so id 5 already has an
    // element when their points are looked at.
    converter.addAssociation(5, db->addElement(ls.get(), 0x700));
    OdDgElementPtr d = odDgV7ConvertDimension(&converter, dimension);
    dimensionId = db->addElement(d.get(), 0x701);
    // Id 20 is tied to the first dimension only; the twin is added to the database without an
    // entry.
    converter.addAssociation(20, dimensionId);
    OdDgElementPtr d2 = odDgV7ConvertDimension(&converter, twin);
    twinId = db->addElement(d2.get(), 0x702);
  }

  // Stores (99, 99), far from the line string, so that a recalculated place cannot be mistaken for
  // the stored one. The last argument of setPoint is mode 1, glued.
  static void glue(CIsffDimension* d, OdUInt32 point, OdUInt16 vertex, OdUInt16 denominator)
  {
    IsffDimPoint p = linear(5, vertex, 1, denominator);
    p.x = 99;
    p.y = 99;
    d->setPoint(point, p, 1);
  }

  OdSmartPtr<OdDgDimension> v8(const OdDgElementId& id) const
  {
    // The temporary from openObject lives until the end of this statement, so the object is still
    // held while the new pointer is made. An element of another class gives a null pointer, which
    // the tests check for.
    return OdSmartPtr<OdDgDimension>(dynamic_cast<OdDgDimension*>(id.openObject().get()));
  }
};
} // namespace

TEST(V7AssociationPass, CollectsTheRecordsWhosePointsAreGlued)
{
  OdDgModuleScope module;
  RecalcScene s;
  OdDgDgnV7ToV8Converter& lookup = s.converter;
  OdArray<CRecHeader*> flat;
  odDgV7FlattenRecords(&s.t.list, flat);
  // The settings record, the line string and the two dimensions.
  ASSERT_EQ(flat.size(), 4u);
  OdArray<OdUInt32> list;
  // An old entry, there to show that the call replaces the list and does not add to it.
  list.push_back(77);
  OdDgDgnV7ToV8Converter::collectAssociatedRecords(&lookup, flat, list);
  ASSERT_EQ(list.size(), 1u) << "the twin carrying an id already taken stays unassociated";
  // The entries are positions in flat, so they mean nothing with another array.
  EXPECT_EQ(flat[list[0]], static_cast<CRecHeader*>(s.dimension));
}

TEST(V7AssociationPass, SerialAndThreadedPassesGiveTheSamePoints)
{
  OdDgModuleScope module;
  for (bool threaded : {false, true})
  {
    SCOPED_TRACE(threaded);
    // A new scene for each run, because the pass changes the elements in the database and a second
    // run would find them already moved.
    RecalcScene s;
    OdDgDgnV7ToV8Converter& converter = s.converter;
    // The module is registered first so that the linker can find it by its name.
    odDgRegisterV7Module();
    OdRxModulePtr loaded = odrxDynamicLinker()->loadModule(kOdDgn7IOModuleName);
    OdDgn7IOModuleImpl* module7 = dynamic_cast<OdDgn7IOModuleImpl*>(loaded.get());
    ASSERT_NE(module7, nullptr);
    module7->setMtConversion(threaded);
    module7->setConversionThreads(threaded ? 2 : 0);
    OdDgDgnV7ToV8Converter::recalculateAssociations(module7, &converter, &s.t.list, s.db.get());
    // The list stays with the module after the pass and holds the one dimension, without its twin.
    EXPECT_EQ(module7->recalculationList().size(), 1u);

    OdSmartPtr<OdDgDimension> d = s.v8(s.dimensionId);
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(d->getPoint(0).getPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
    // Vertex 1 plus 1/2 of (0, 10) is (10, 5), no longer the stored (99, 99).
    EXPECT_TRUE(d->getPoint(2).getPoint().isEqualTo(OdGePoint3d(10, 5, 0)));
    // Point 1 was not glued: it keeps its place and has no association.
    EXPECT_TRUE(d->getPoint(1).getPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
    EXPECT_TRUE(d->getPoint(1).getDimAssociation().isNull());
    // The point holds its association while it is looked at.
    const OdDgDimPoint glued = d->getPoint(2);
    const auto association = glued.getDimAssociation();
    const OdDgLinearAssociation* a = dynamic_cast<const OdDgLinearAssociation*>(association.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getElementId(), 0x700u);
    EXPECT_EQ(a->getVertexIndex(), 1);
    // The twin keeps its stored point and no association.
    OdSmartPtr<OdDgDimension> twin = s.v8(s.twinId);
    ASSERT_FALSE(twin.isNull());
    EXPECT_TRUE(twin->getPoint(0).getPoint().isEqualTo(OdGePoint3d(99, 99, 0)));
    EXPECT_TRUE(twin->getPoint(0).getDimAssociation().isNull());
  }
}

TEST(V7AssociationPass, TheNextIndexHandsEachRecordOut)
{
  // The values are out of order on purpose: they come back as listed, and they are record indexes,
  // not places in this list.
  OdArray<OdUInt32> indexes;
  for (OdUInt32 i : {4u, 9u, 2u})
    indexes.push_back(i);
  OdArray<CRecHeader*> none;
  OdDgDgnV7ToV8AssocRecalcContext context;
  // Handing out indexes needs just the list, so the other arguments can be null or empty. The
  // context is given the address of the list, which therefore has to outlive it.
  context.init(&indexes, nullptr, nullptr, &none);
  context.setThreadCount(3);
  EXPECT_EQ(context.threadCount(), 3u);
  EXPECT_EQ(context.nextRecordIndex(), 4);
  EXPECT_EQ(context.nextRecordIndex(), 9);
  EXPECT_EQ(context.nextRecordIndex(), 2);
  // The end is reported again on each further call, so several threads can each ask and each get
  // -1.
  EXPECT_EQ(context.nextRecordIndex(), -1);
  EXPECT_EQ(context.nextRecordIndex(), -1);
}
