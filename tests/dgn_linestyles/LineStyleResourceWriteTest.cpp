// Line-style resources written back: every kind gives back the bytes it was
// read from (point symbols drop their element bytes), and the setters keep
// lengths, widths, phases and flag words within their rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "../dgn_rsc/RscLineStyleFixtures.h"
#include "rsc/DgLineStyleResources.h"

using namespace rsctest;

namespace
{
// Collects what writeData appends into a fresh buffer and hands it back as a plain vector, so
// tests can compare whole byte images with EXPECT_EQ and look at single bytes by offset. The
// resource is taken const, since writing must not change it.
std::vector<std::uint8_t> written(const OdDgLineStyleResource& r)
{
  OdBinaryData out;
  r.writeData(out);
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

// Starts from an empty resource of the kind and lets it read from the front of the bytes. The size
// is the declared length and may differ from what the fields need. The position check sits here so
// that each test reading through this helper also checks that the reader ends at the declared
// size; it is an EXPECT, so the resource is still returned on a mismatch.
OdDgLineStyleResourcePtr readAs(int kind, const std::vector<std::uint8_t>& bytes, OdUInt32 size)
{
  OdDgLineStyleResourcePtr r = OdDgLineStyleResource::createByKind(kind);
  OdByteReader in(bytes.data(), bytes.size());
  r->readData(in, size);
  EXPECT_EQ(in.position(), std::size_t(size));
  return r;
}

// The cast is unchecked: the resource must have been made with kind 2. The reference does not keep
// the object alive, so the smart pointer has to outlive it.
OdDgCompoundLineStyleResource& asCompound(const OdDgLineStyleResourcePtr& r)
{
  return static_cast<OdDgCompoundLineStyleResource&>(*r.get());
}
// Same unchecked cast as asCompound, valid for resources made with kind 3 only.
OdDgLineCodeResource& asLineCode(const OdDgLineStyleResourcePtr& r)
{
  return static_cast<OdDgLineCodeResource&>(*r.get());
}
} // namespace

TEST(LineStyleResourceWrite, EveryKnownKindRoundTripsItsBytes)
{
  struct Case
  {
    const char* what;
    int kind;
    std::vector<std::uint8_t> bytes;
  };
  // The rows include a line code with no strokes and a component of type 0 whose id has the top
  // bit set, so an empty list and a large unsigned id must come back unchanged too. By the sizes
  // used further down, three components take 176 + 3 * 56 = 344 bytes, and two placements take 168
  // + 2 * 88 = 344.
  const std::vector<Case> cases = {
      {"line code", 3, lineCode({{1.5, true}, {0.25, false}, {2.0, true}}, 0.75)},
      {"empty line code", 3, lineCode({})},
      {"compound", 2, compound({{kLsLC, 7, 0.5}, {kLsLP, 9, -1.25}, {0, 0x80000003u, 0.0}})},
      {"line point", 4, linePoint(kLsLC, 4, {{kL8PS, 2, 1, 0x12, 0.5, -0.5, 0.3}, {kLsPS, 3, 0, 0, 0, 0, 0}})},
  };
  for (const Case& c : cases)
  {
    // Names the row in each failure message, including those raised inside readAs, which knows
    // nothing of the table.
    SCOPED_TRACE(c.what);
    const OdDgLineStyleResourcePtr r = readAs(c.kind, c.bytes, OdUInt32(c.bytes.size()));
    EXPECT_EQ(r->getKind(), c.kind);
    EXPECT_EQ(r->getDataSize(), c.bytes.size());
    EXPECT_EQ(written(*r), c.bytes);
  }
}

TEST(LineStyleResourceWrite, PointSymbolWritesNoElementBytes)
{
  const std::vector<std::uint8_t> bytes = pointSymbol(2.5, {1, 2, 3, 4, 5, 6, 7});
  const OdDgLineStyleResourcePtr r = readAs(1, bytes, OdUInt32(bytes.size()));
  const std::vector<std::uint8_t> out = written(*r);
  // ASSERT rather than EXPECT, because the comparisons below step to out.begin() + 324 and would
  // run past the end of a shorter result.
  ASSERT_EQ(out.size(), 336u);
  EXPECT_EQ(r->getDataSize(), 336u);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 324, bytes.begin()));
  // The last 12 bytes, 324 to 335, are all zero, so nothing of the seven element bytes that were
  // read shows up in the output.
  EXPECT_TRUE(std::all_of(out.begin() + 324, out.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(LineStyleResourceWrite, UnknownKindKeepsItsBytesAndKind)
{
  OdSmartPtr<OdDgLineStyleUnknownResource> r = OdDgLineStyleUnknownResource::createWithKind(77);
  EXPECT_EQ(r->getKind(), 77);
  const std::vector<std::uint8_t> bytes = {9, 8, 7, 6, 5};
  {
    // A declared size of 0 must leave the resource empty although the reader still has five bytes
    // to give. The block gives this reader its own scope; the next read uses a new one that starts
    // at the first byte again.
    OdByteReader in(bytes.data(), bytes.size());
    r->readData(in, 0);
    EXPECT_EQ(r->getDataSize(), 0);
    EXPECT_TRUE(written(*r).empty());
  }
  OdByteReader in(bytes.data(), bytes.size());
  r->readData(in, 5);
  EXPECT_EQ(written(*r), bytes);
  // For an unknown kind nothing says which bytes are lengths, so scaling has to leave them as they
  // are instead of multiplying something at random.
  r->applyScale(3.0);
  EXPECT_EQ(written(*r), bytes);
  // More than remains is an error, not an overread.
  OdByteReader shortIn(bytes.data(), bytes.size());
  EXPECT_ANY_THROW(r->readData(shortIn, 6));
}

TEST(LineStyleResourceWrite, CompoundComponentsEditScaleAndStoreTheirTypeCode)
{
  const OdDgLineStyleResourcePtr r = OdDgLineStyleResource::createByKind(2);
  OdDgCompoundLineStyleResource& c = asCompound(r);
  OdDgCompoundComponentInfo a;
  a.setType(kLsTypeLinePoint);
  a.setId(-3);
  a.setOffset(0.5);
  OdDgCompoundComponentInfo b;
  b.setType(kLsTypeLineCode);
  b.setOffset(-1.0);
  c.addComponent(a);
  c.addComponent(b);
  std::vector<std::uint8_t> out = written(c);
  // The 176 bytes before the first component plus two components of 56 bytes make 288. The check
  // must stop the test on failure, since the next one reads up to offset 180.
  ASSERT_EQ(out.size(), 176u + 2 * 56);
  // The first component starts at offset 176 and opens with its four-byte type code.
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 176, out.begin() + 180),
            (std::vector<std::uint8_t>{0x50, 0x4C, 0x73, 0x6C}));

  // Scaling touches the offsets alone: 0.5 becomes 1.0 and -1.0 becomes -2.0, while the id stays
  // -3.
  c.applyScale(2.0);
  OdDgCompoundComponentInfo got;
  ASSERT_TRUE(c.getComponent(0, got));
  EXPECT_EQ(got.getOffset(), 1.0);
  EXPECT_EQ(got.getId(), -3);
  ASSERT_TRUE(c.getComponent(1, got));
  EXPECT_EQ(got.getOffset(), -2.0);

  // Valid indexes are 0 and 1 here. An index equal to the count is refused and the list keeps its
  // length.
  EXPECT_FALSE(c.deleteComponent(2));
  EXPECT_EQ(c.getComponentsCount(), 2u);
  // Deleting the first component moves the second one down, so index 0 now gives the line code.
  EXPECT_TRUE(c.deleteComponent(0));
  ASSERT_EQ(c.getComponentsCount(), 1u);
  ASSERT_TRUE(c.getComponent(0, got));
  EXPECT_EQ(got.getType(), kLsTypeLineCode);

  // Descriptions are cut to 63 bytes and a zero.
  c.setDescription(OdString(std::string(100, 'd'), CP_UTF_8));
  out = written(c);
  // The description starts at the first byte of the data: offset 62 holds the last of the 63
  // characters kept and offset 63 the closing zero.
  EXPECT_EQ(out[62], 'd');
  EXPECT_EQ(out[63], 0);
  EXPECT_EQ(c.getDescription().getLength(), 63);
}

TEST(LineStyleResourceWrite, ReaderEndsAtTheDeclaredSize)
{
  std::vector<std::uint8_t> bytes = compound({{kLsLC, 1, 0.5}});
  // One component gives 176 + 56 = 232 bytes. The two sizes tried below, 200 and 300, are chosen
  // to fall on either side of this.
  ASSERT_EQ(bytes.size(), 232u);
  // Size 200 ends 24 bytes into the only component. The result is dropped because the point is the
  // check in readAs: the reader must stand at 200, not run on to 232.
  readAs(2, bytes, 200);                       // shorter than its fields
  // Adds 68 filler bytes, more than the 56 of a component, so a reader that counted components by
  // the room left would find a second one. The count must stay at 1.
  bytes.resize(300, 0xEE);
  const OdDgLineStyleResourcePtr r = readAs(2, bytes, 300);   // longer: the rest skipped
  EXPECT_EQ(asCompound(r).getComponentsCount(), 1u);
}

TEST(LineStyleResourceWrite, LineCodeSettersKeepTheirRules)
{
  const OdDgLineStyleResourcePtr r = OdDgLineStyleResource::createByKind(3);
  OdDgLineCodeResource& lc = asLineCode(r);
  lc.setPhase(2.0);
  // A negative phase is ignored and the earlier value stays, rather than being clamped to zero.
  lc.setPhase(-1.0);
  EXPECT_EQ(lc.getPhase(), 2.0);

  OdDgLineCodeStrokeInfo s;
  s.setLength(4.0);
  s.setStartWidth(1.0);
  s.setEndWidth(0.5);
  s.setLength(-1.0);
  // NaN must be refused like a negative number. Comparisons with NaN are false, so a setter that
  // only tested for "less than zero" would let it through.
  s.setStartWidth(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(s.getLength(), 4.0);
  EXPECT_EQ(s.getStartWidth(), 1.0);
  // The mode fills the two low bits and the widening flag is bit 2. Mode 3 gives 0x03, the flag
  // makes it 0x07, and mode 1 then replaces only the low bits, leaving 0x05.
  s.setWidthMode(3);
  s.setWidensToEnd(true);
  s.setWidthMode(1);
  EXPECT_EQ(s.widthFlags, 0x05);
  s.setWidthMode(4);                           // outside 0..3: unchanged
  EXPECT_EQ(s.getWidthMode(), 1);
  // The dash flag is bit 0 and adds 1, stroke bit 3 adds 8, and bit 5 is refused, so the byte ends
  // as 0x09.
  s.setDash(true);
  s.setStrokeBit(3, true);
  s.setStrokeBit(5, true);                     // not a stroke flag with accessors
  EXPECT_EQ(s.strokeFlags, 0x09);
  s.setCapCode(200);
  // The stroke is stored by value: setting the length of s to 2.0 afterwards affects the two later
  // strokes but not this one, as the scaled lengths at the end of the test show.
  lc.addStroke(s);
  s.setLength(2.0);
  lc.addStroke(s);
  lc.addStroke(s);
  EXPECT_EQ(lc.getDataSize(), 352);

  OdDgLineCodeStrokeInfo probe;
  // A recognisable length is put in first, so that a failed getStroke can be seen to leave the
  // caller's stroke untouched.
  probe.setLength(9.0);
  EXPECT_FALSE(lc.getStroke(3, probe));
  EXPECT_EQ(probe.getLength(), 9.0);
  EXPECT_FALSE(lc.setStroke(3, probe));
  EXPECT_TRUE(lc.deleteStroke(2));
  EXPECT_EQ(lc.getStrokesCount(), 2u);

  // The phase, the length and both widths are multiplied, for example length 4.0 to 2.0 and end
  // width 0.5 to 0.25. The cap code is not a distance and stays 200.
  lc.applyScale(0.5);
  EXPECT_EQ(lc.getPhase(), 1.0);
  ASSERT_TRUE(lc.getStroke(0, probe));
  EXPECT_EQ(probe.getLength(), 2.0);
  EXPECT_EQ(probe.getStartWidth(), 0.5);
  EXPECT_EQ(probe.getEndWidth(), 0.25);
  EXPECT_EQ(probe.getCapCode(), 200);
  ASSERT_TRUE(lc.getStroke(1, probe));
  EXPECT_EQ(probe.getLength(), 1.0);
  // Zero is a legal phase; only values below it are turned away.
  lc.setPhase(0.0);
  EXPECT_EQ(lc.getPhase(), 0.0);
}

TEST(LineStyleResourceWrite, OptionBitsChangeOnlyTheirBit)
{
  // The fixture's options word is 0x9 (bits 0 and 3).
  const std::vector<std::uint8_t> bytes = lineCode({{1.0, true}});
  OdDgLineStyleResourcePtr r = readAs(3, bytes, OdUInt32(bytes.size()));
  OdDgLineCodeResource& lc = asLineCode(r);
  EXPECT_TRUE(lc.getOptionBit(0));
  EXPECT_TRUE(lc.getOptionBit(3));
  EXPECT_FALSE(lc.getOptionBit(5));
  // The word goes from 0x09 to 0x29 when bit 5 is set, then to 0x28 when bit 0 is cleared. The
  // call for bit 1 changes nothing, and bit 3 survives throughout.
  lc.setOptionBit(5, true);
  lc.setOptionBit(0, false);
  lc.setOptionBit(1, true);                    // no accessor for bit 1
  EXPECT_EQ(lc.getOptions(), 0x28u);
  // The option value is a word of its own, stored low byte first at offset 196, right after the
  // options word at 192. Setting it must not disturb the 0x28 there.
  lc.setOptionValue(0xABCD);
  const std::vector<std::uint8_t> out = written(lc);
  EXPECT_EQ(out[192], 0x28);
  EXPECT_EQ(out[196], 0xCD);
  EXPECT_EQ(out[197], 0xAB);
}

TEST(LineStyleResourceWrite, LinePointPlacementsKeepTheirFlagsAndDegrees)
{
  const OdDgLineStyleResourcePtr r = OdDgLineStyleResource::createByKind(4);
  OdDgLinePointResource& lp = static_cast<OdDgLinePointResource&>(*r.get());
  OdDgLinePointSymbolInfo s;
  s.setType(kLsTypePointSymbolV8);
  s.setId(5);
  s.setStrokeNumber(2);
  s.setFlagBit(7, true);                       // no accessor: left alone
  // Assigned straight to the field to put bit 7 in place, so the setters that follow can be seen
  // to preserve it: placement 2 gives 0x0082, bit 15 gives 0x8082 and bit 2 gives 0x8086.
  s.flags = 0x0080;
  s.setStrokePlacement(2);
  s.setStrokePlacement(7);                     // outside 0..3: unchanged
  s.setFlagBit(15, true);
  s.setFlagBit(2, true);
  EXPECT_EQ(s.flags, 0x8086);
  // The accessors work in radians while the field, like the written bytes, holds degrees. Code
  // that touches the field directly has to convert, as pi / 2 here is kept as 90.
  s.setRotation(3.141592653589793 / 2);
  EXPECT_DOUBLE_EQ(s.rotation, 90.0);
  EXPECT_DOUBLE_EQ(s.getRotation(), 3.141592653589793 / 2);
  s.setOffset(1.0, -2.0);
  lp.addSymbol(s);
  lp.addSymbol(s);
  lp.setLineCodeType(kLsTypeLineCode);
  lp.setLineCodeHandle(0x44);
  EXPECT_EQ(lp.getDataSize(), 168 + 2 * 88);

  // Written bytes read back to the same placements; handles are not stored.
  const std::vector<std::uint8_t> out = written(lp);
  // The read below passes 344 as a literal size, so it only makes sense if exactly that many bytes
  // were written.
  ASSERT_EQ(out.size(), 344u);
  const OdDgLineStyleResourcePtr back = readAs(4, out, 344);
  OdDgLinePointResource& b = static_cast<OdDgLinePointResource&>(*back.get());
  EXPECT_EQ(b.getLineCodeType(), kLsTypeLineCode);
  EXPECT_EQ(b.getLineCodeHandle(), 0u);
  OdDgLinePointSymbolInfo got;
  ASSERT_TRUE(b.getSymbol(1, got));
  EXPECT_EQ(got.flags, 0x8086);
  EXPECT_EQ(got.getType(), kLsTypePointSymbolV8);
  EXPECT_EQ(got.getStrokeNumber(), 2);
  EXPECT_DOUBLE_EQ(got.rotation, 90.0);

  // Both coordinates of the offset are scaled and keep their sign: (1, -2) becomes (3, -6).
  b.applyScale(3.0);
  ASSERT_TRUE(b.getSymbol(0, got));
  EXPECT_EQ(got.getOffsetX(), 3.0);
  EXPECT_EQ(got.getOffsetY(), -6.0);
  EXPECT_FALSE(b.deleteSymbol(2));
  EXPECT_TRUE(b.deleteSymbol(0));
  EXPECT_EQ(b.getSymbolsCount(), 1u);
}

TEST(LineStyleResourceWrite, PointSymbolScaleAndRangeRules)
{
  struct Case
  {
    double stored;
    double expected;
  };
  // A stored scale too close to zero, such as 5e-11, reads as 1. The test is on the magnitude,
  // since -2 is kept as it stands.
  for (const Case& c : {Case{0.0, 1.0}, Case{5e-11, 1.0}, Case{-2.0, -2.0}, Case{3.0, 3.0}})
  {
    const std::vector<std::uint8_t> bytes = pointSymbol(c.stored, {});
    const OdDgLineStyleResourcePtr r = readAs(1, bytes, OdUInt32(bytes.size()));
    EXPECT_EQ(static_cast<OdDgPointSymbolResource&>(*r.get()).getScale(), c.expected) << c.stored;
  }
  const OdDgLineStyleResourcePtr r = OdDgLineStyleResource::createByKind(1);
  OdDgPointSymbolResource& ps = static_cast<OdDgPointSymbolResource&>(*r.get());
  EXPECT_EQ(ps.getScale(), 1.0);
  // The setter is stricter than the reader: it refuses zero and negative scales alike, although a
  // negative scale read from data is kept.
  ps.setScale(0.0);
  ps.setScale(-1.0);
  EXPECT_EQ(ps.getScale(), 1.0);
  ps.setScale(2.0);
  EXPECT_EQ(ps.getScale(), 2.0);
  ps.setRange(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 3));
  // One inverted axis is enough to drop the whole call, so the high y remains 2 from the range set
  // before.
  ps.setRange(OdGePoint3d(0, 0, 0), OdGePoint3d(1, -2, 3));      // inverted in y: ignored
  EXPECT_EQ(ps.getRangeHigh().y, 2.0);
  ps.setFlagBit0(true);
  EXPECT_TRUE(ps.getFlagBit0());
  ps.setFlagBit0(false);
  EXPECT_EQ(ps.getFlags(), 0u);
}

TEST(LineStyleResourceWrite, PointSymbolRangeIsTheBoxOfItsCornersAndScaleMovesTheOrigin)
{
  // Corners written out of order (as a file may hold them): the range is
  // the box they span.
  std::vector<std::uint8_t> bytes = pointSymbol(1.5, {});
  // The first corner is (1, 5, 0) and the second (3, 2, 4). Taking the smaller and the larger
  // value on each axis gives the box (1, 2, 0) to (3, 5, 4).
  const double corners[6] = {1, 5, 0, 3, 2, 4};
  for (int i = 0; i < 6; ++i)
    std::memcpy(bytes.data() + 144 + 8 * i, &corners[i], 8);
  const double origin[3] = {1, 2, 3};
  // The six corner values fill the 48 bytes from offset 144, so the origin follows directly at
  // 192.
  std::memcpy(bytes.data() + 192, origin, sizeof origin);
  const OdDgLineStyleResourcePtr r = readAs(1, bytes, OdUInt32(bytes.size()));
  OdDgPointSymbolResource& ps = static_cast<OdDgPointSymbolResource&>(*r.get());
  const OdGeExtents3d range = ps.getRange();
  EXPECT_EQ(range.minPoint(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(range.maxPoint(), OdGePoint3d(3, 5, 4));
  // The scale is multiplied, 1.5 to 3, and the origin moves from (1, 2, 3) to (2, 4, 6). The range
  // is left in its own units, so both corners must read as before.
  ps.applyScale(2.0);
  EXPECT_EQ(ps.getScale(), 3.0);
  EXPECT_EQ(ps.getOrigin(), OdGePoint3d(2, 4, 6));
  EXPECT_EQ(ps.getRange().minPoint(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(ps.getRange().maxPoint(), OdGePoint3d(3, 5, 4));
}

TEST(LineStyleResourceWrite, ACompoundComponentReadsAndWritesItsFiftySixBytes)
{
  OdDgCompoundComponentInfo c;
  EXPECT_EQ(c.getHandle(), 0u);
  c.setType(kLsTypeLinePoint);
  c.setId(-3);
  c.setOffset(0.25);
  c.setHandle(0x1234);
  OdBinaryData out;
  c.writeData(out);
  ASSERT_EQ(out.size(), 56u);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4), (std::vector<std::uint8_t>{0x50, 0x4C, 0x73, 0x6C}));
  OdDgCompoundComponentInfo back;
  OdByteReader in(out.getPtr(), out.size());
  back.readData(in);
  // Reading has to use up exactly the 56 bytes, otherwise the next component of a list would start
  // at the wrong place.
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(back.getType(), kLsTypeLinePoint);
  EXPECT_EQ(back.getId(), -3);
  EXPECT_EQ(back.getOffset(), 0.25);
  // The handle is the definition record's; the data do not hold it.
  EXPECT_EQ(back.getHandle(), 0u);
}

TEST(LineStyleResourceWrite, NamedBitAccessorsChangeOnlyTheirBit)
{
  // Line-code options: bits 0, 3, 4 and 5.
  struct OptionCase
  {
    // Member pointers let one loop drive each getter and setter pair, so a new accessor needs only
    // a new row.
    bool (OdDgLineCodeResource::*get)() const;
    void (OdDgLineCodeResource::*set)(bool);
    OdUInt32 bit;
  };
  const OptionCase options[] = {{&OdDgLineCodeResource::getOptionBit0, &OdDgLineCodeResource::setOptionBit0, 0x1},
                                {&OdDgLineCodeResource::getOptionBit3, &OdDgLineCodeResource::setOptionBit3, 0x8},
                                {&OdDgLineCodeResource::getOptionBit4, &OdDgLineCodeResource::setOptionBit4, 0x10},
                                {&OdDgLineCodeResource::getOptionBit5, &OdDgLineCodeResource::setOptionBit5, 0x20}};
  for (const OptionCase& c : options)
  {
    SCOPED_TRACE(c.bit);
    // Each row gets a new resource whose options start at 0. Comparing the whole word with the one
    // bit then catches a setter that changes a neighbour as well.
    const OdDgLineStyleResourcePtr r = OdDgLineStyleResource::createByKind(3);
    OdDgLineCodeResource& code = static_cast<OdDgLineCodeResource&>(*r.get());
    (code.*c.set)(true);
    EXPECT_TRUE((code.*c.get)());
    EXPECT_EQ(code.getOptions(), c.bit);
    (code.*c.set)(false);
    EXPECT_EQ(code.getOptions(), 0u);
  }

  // Stroke bits 1 to 4 of a stroke.
  struct StrokeCase
  {
    bool (OdDgLineCodeStrokeInfo::*get)() const;
    void (OdDgLineCodeStrokeInfo::*set)(bool);
    OdUInt8 bit;
  };
  const StrokeCase strokes[] = {{&OdDgLineCodeStrokeInfo::getStrokeBit1, &OdDgLineCodeStrokeInfo::setStrokeBit1, 0x2},
                                {&OdDgLineCodeStrokeInfo::getStrokeBit2, &OdDgLineCodeStrokeInfo::setStrokeBit2, 0x4},
                                {&OdDgLineCodeStrokeInfo::getStrokeBit3, &OdDgLineCodeStrokeInfo::setStrokeBit3, 0x8},
                                {&OdDgLineCodeStrokeInfo::getStrokeBit4, &OdDgLineCodeStrokeInfo::setStrokeBit4, 0x10}};
  for (const StrokeCase& c : strokes)
  {
    SCOPED_TRACE(int(c.bit));
    OdDgLineCodeStrokeInfo s;
    // Bit 0 is set beforehand and must survive both setting and clearing the bit under test: for
    // bit 3 the byte is 0x09, then 1 again.
    s.setDash(true);
    (s.*c.set)(true);
    EXPECT_TRUE((s.*c.get)());
    EXPECT_EQ(s.strokeFlags, OdUInt8(c.bit | 1));
    (s.*c.set)(false);
    EXPECT_EQ(s.strokeFlags, 1);
  }

  // Placement flag bits 2 to 6, 8 to 11, 14 and 15.
  struct PlacementCase
  {
    bool (OdDgLinePointSymbolInfo::*get)() const;
    void (OdDgLinePointSymbolInfo::*set)(bool);
    int bit;
  };
  const PlacementCase placements[] = {
      {&OdDgLinePointSymbolInfo::getFlagBit2, &OdDgLinePointSymbolInfo::setFlagBit2, 2},
      {&OdDgLinePointSymbolInfo::getFlagBit3, &OdDgLinePointSymbolInfo::setFlagBit3, 3},
      {&OdDgLinePointSymbolInfo::getFlagBit4, &OdDgLinePointSymbolInfo::setFlagBit4, 4},
      {&OdDgLinePointSymbolInfo::getFlagBit5, &OdDgLinePointSymbolInfo::setFlagBit5, 5},
      {&OdDgLinePointSymbolInfo::getFlagBit6, &OdDgLinePointSymbolInfo::setFlagBit6, 6},
      {&OdDgLinePointSymbolInfo::getFlagBit8, &OdDgLinePointSymbolInfo::setFlagBit8, 8},
      {&OdDgLinePointSymbolInfo::getFlagBit9, &OdDgLinePointSymbolInfo::setFlagBit9, 9},
      {&OdDgLinePointSymbolInfo::getFlagBit10, &OdDgLinePointSymbolInfo::setFlagBit10, 10},
      {&OdDgLinePointSymbolInfo::getFlagBit11, &OdDgLinePointSymbolInfo::setFlagBit11, 11},
      {&OdDgLinePointSymbolInfo::getFlagBit14, &OdDgLinePointSymbolInfo::setFlagBit14, 14},
      {&OdDgLinePointSymbolInfo::getFlagBit15, &OdDgLinePointSymbolInfo::setFlagBit15, 15}};
  for (const PlacementCase& c : placements)
  {
    SCOPED_TRACE(c.bit);
    OdDgLinePointSymbolInfo p;
    // Placement 2 occupies the low two bits of the same word and must not be disturbed. For bit 4
    // the flags are 0x10 | 0x02 = 0x12, then 2 once the bit is cleared.
    p.setStrokePlacement(2);
    (p.*c.set)(true);
    EXPECT_TRUE((p.*c.get)());
    EXPECT_EQ(p.flags, OdUInt16((1u << c.bit) | 2u));
    (p.*c.set)(false);
    EXPECT_EQ(p.flags, 2);
  }
}

TEST(LineStyleResourceWrite, StrokesAndPlacementsReadAndWriteTheirOwnBytes)
{
  OdDgLineCodeStrokeInfo stroke;
  stroke.setLength(2.5);
  stroke.setStartWidth(0.5);
  stroke.setEndWidth(0.75);
  stroke.setWidthMode(3);
  stroke.setWidensToEnd(true);
  stroke.setCapCode(200);
  OdBinaryData strokeBytes;
  stroke.writeData(strokeBytes);
  ASSERT_EQ(strokeBytes.size(), 48u);
  OdDgLineCodeStrokeInfo strokeBack;
  OdByteReader strokeIn(strokeBytes.getPtr(), strokeBytes.size());
  strokeBack.readData(strokeIn);
  // The stroke takes exactly the 48 bytes it wrote, which is what lets strokes follow one another
  // in a line code.
  EXPECT_TRUE(strokeIn.atEnd());
  EXPECT_EQ(strokeBack.getLength(), 2.5);
  EXPECT_EQ(strokeBack.getStartWidth(), 0.5);
  EXPECT_EQ(strokeBack.getEndWidth(), 0.75);
  EXPECT_EQ(strokeBack.widthFlags, 0x07);
  EXPECT_EQ(strokeBack.getCapCode(), 200);

  OdDgLinePointSymbolInfo placement;
  placement.setType(kLsTypePointSymbolV7);
  placement.setId(4);
  placement.setStrokeNumber(3);
  placement.setStrokePlacement(1);
  placement.setOffset(OdGePoint2d(1.0, -2.0));
  placement.setRotation(3.141592653589793 / 2);
  OdBinaryData placementBytes;
  placement.writeData(placementBytes);
  ASSERT_EQ(placementBytes.size(), 88u);
  double storedRotation = 0.0;
  // The rotation is stored at offset 56 of the placement, in degrees. It is copied out with memcpy
  // because a byte buffer need not be aligned for a double.
  std::memcpy(&storedRotation, placementBytes.getPtr() + 56, 8);
  EXPECT_DOUBLE_EQ(storedRotation, 90.0);
  OdDgLinePointSymbolInfo placementBack;
  OdByteReader placementIn(placementBytes.getPtr(), placementBytes.size());
  placementBack.readData(placementIn);
  EXPECT_TRUE(placementIn.atEnd());
  EXPECT_EQ(placementBack.getType(), kLsTypePointSymbolV7);
  EXPECT_EQ(placementBack.getId(), 4);
  EXPECT_EQ(placementBack.getStrokeNumber(), 3);
  EXPECT_EQ(placementBack.getStrokePlacement(), 1);
  EXPECT_EQ(placementBack.getOffset(), OdGePoint2d(1.0, -2.0));
  EXPECT_DOUBLE_EQ(placementBack.getRotation(), 3.141592653589793 / 2);
}
