// The plain dimension values a program fills and hands to a dimension: the
// point with its packed flag fields and texts, the text attributes, the
// text format with its label display modes, and the geometry settings.
#include <gtest/gtest.h>

#include "dimensions/DgDimTextAttributes.h"
#include "dimensions/DgDimensionValues.h"
#include "linkages/DgAssociations.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
// One single-bit flag of a point, reached through member pointers so that one loop can drive every
// accessor pair. The name only labels the trace of a failing row.
struct PointBit
{
  const char* name;
  bool (OdDgDimPoint::*get)() const;
  void (OdDgDimPoint::*set)(bool);
  // The one bit the pair may touch, as it stands in the word that getFlags returns.
  OdUInt16 mask;
};

// Bits 1 and 2 are left out because together they hold the relative code, and bits 6 and 7 because
// they belong to the justification. A new flag accessor needs a row here to be checked.
const PointBit kPointBits[] = {
  {"bit 0", &OdDgDimPoint::getFlagBit0, &OdDgDimPoint::setFlagBit0, 0x0001},
  {"bit 3", &OdDgDimPoint::getFlagBit3, &OdDgDimPoint::setFlagBit3, 0x0008},
  {"no witness line", &OdDgDimPoint::getNoWitnessLine, &OdDgDimPoint::setNoWitnessLine, 0x0010},
  {"alternate symbology", &OdDgDimPoint::getUseAltSymbology, &OdDgDimPoint::setUseAltSymbology, 0x0020},
  {"primary text", &OdDgDimPoint::getPrimaryTextFlag, &OdDgDimPoint::setPrimaryTextFlag, 0x0100},
  {"primary upper", &OdDgDimPoint::getPrimaryUpperToleranceTextFlag,
   &OdDgDimPoint::setPrimaryUpperToleranceTextFlag, 0x0200},
  {"primary lower", &OdDgDimPoint::getPrimaryLowerToleranceTextFlag,
   &OdDgDimPoint::setPrimaryLowerToleranceTextFlag, 0x0400},
  {"secondary text", &OdDgDimPoint::getSecondaryTextFlag, &OdDgDimPoint::setSecondaryTextFlag, 0x0800},
  {"secondary upper", &OdDgDimPoint::getSecondaryUpperToleranceTextFlag,
   &OdDgDimPoint::setSecondaryUpperToleranceTextFlag, 0x1000},
  {"secondary lower", &OdDgDimPoint::getSecondaryLowerToleranceTextFlag,
   &OdDgDimPoint::setSecondaryLowerToleranceTextFlag, 0x2000},
  {"bit 14", &OdDgDimPoint::getFlagBit14, &OdDgDimPoint::setFlagBit14, 0x4000},
};
} // namespace

TEST(DimensionValues, APointStartsEmpty)
{
  const OdDgDimPoint p;
  EXPECT_TRUE(p.getPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_EQ(p.getOffset(), 0.0);
  EXPECT_EQ(p.getTextOffset(), 0.0);
  // Zero here also says that no text is present, since the presence bits of the six texts, 0x0100
  // to 0x2000, lie in this word.
  EXPECT_EQ(p.getFlags(), 0u);
  EXPECT_TRUE(p.getPrimaryText().isEmpty());
  EXPECT_TRUE(p.getSecondaryLowerToleranceText().isEmpty());
  EXPECT_TRUE(p.getDimAssoc().isNull());
}

// The flag is written as the opposite of its surroundings: set in an empty word, then cleared in a
// full one. The first pass shows a setter that sets too much, the second one that clears too much.
TEST(DimensionValues, EachPointFlagOwnsItsBitAlone)
{
  for (const OdUInt16 background : {OdUInt16(0), OdUInt16(0xFFFF)})
    for (const PointBit& b : kPointBits)
    {
      SCOPED_TRACE(b.name);
      OdDgDimPoint p;
      p.setFlags(background);
      (p.*b.set)(!background);
      EXPECT_EQ((p.*b.get)(), !background);
      // For bit 3 the empty word must become 0x0008 and the full word 0xFFF7.
      EXPECT_EQ(p.getFlags(), background ? OdUInt16(background & ~b.mask) : b.mask);
    }
}

TEST(DimensionValues, TheRelativeCodeKeepsItsLowTwoBitsInBitsOneAndTwo)
{
  OdDgDimPoint p;
  // 0xFFF9 is a full word with only bits 1 and 2 clear, so a change to any neighbouring bit would
  // show.
  p.setFlags(0xFFF9);
  p.setRelative(2);
  EXPECT_EQ(p.getRelative(), 2u);
  // Code 2 shifted left by one is 0x0004, and 0xFFF9 with that bit is 0xFFFD.
  EXPECT_EQ(p.getFlags(), 0xFFFDu);
  // A code too wide for the field is cut, not refused: 7 & 3 leaves 3, which fills both bits.
  p.setRelative(7);
  EXPECT_EQ(p.getRelative(), 3u);
  EXPECT_EQ(p.getFlags(), 0xFFFFu);
}

// The code is not stored as a plain number: each of the five codes has its own pattern over the
// three bits, so both directions are checked against a table.
TEST(DimensionValues, JustificationSpreadsOverBitsSixSevenAndFourteen)
{
  struct Case
  {
    OdUInt32 code;
    OdUInt16 bits;
  };
  // Codes 2 and 3 differ only in bit 14, the bit that setFlagBit14 also writes, so changing that
  // flag on a justified point can change its justification.
  const Case cases[] = {{0, 0x0000}, {1, 0x0040}, {2, 0x0080}, {3, 0x4080}, {4, 0x00C0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.code);
    OdDgDimPoint p;
    // Whatever stood there before goes.
    p.setFlags(0x40C0 | 0x0101);
    p.setJustification(c.code);
    // 0x0101 stands for unrelated flags that must survive: code 3 has to give 0x4181, whatever the
    // three bits held before.
    EXPECT_EQ(p.getFlags(), OdUInt16(0x0101 | c.bits));
    EXPECT_EQ(p.getJustification(), c.code);
  }
  OdDgDimPoint p;
  p.setJustification(3);
  // Unlike the relative code, a justification above 4 is dropped whole and the old one stays. 8
  // would turn into 0 if the setter masked its input to the low three bits.
  for (const OdUInt32 ignored : {5u, 8u, 0xFFFFFFFFu})
    p.setJustification(ignored);
  EXPECT_EQ(p.getJustification(), 3u);
  EXPECT_EQ(p.getFlags(), 0x4080u);
}

// The presence bit follows the content: a text setter raises it for a non-empty string and clears
// it for an empty one, so callers need not touch the flag themselves.
TEST(DimensionValues, APointTextIsPresentExactlyWhileItIsNotEmpty)
{
  typedef void (OdDgDimPoint::*Setter)(const OdString&);
  typedef OdString (OdDgDimPoint::*Getter)() const;
  struct Case
  {
    Setter set;
    Getter get;
    OdUInt16 bit;
  };
  const Case cases[] = {
    {&OdDgDimPoint::setPrimaryText, &OdDgDimPoint::getPrimaryText, 0x0100},
    {&OdDgDimPoint::setPrimaryUpperToleranceText, &OdDgDimPoint::getPrimaryUpperToleranceText, 0x0200},
    {&OdDgDimPoint::setPrimaryLowerToleranceText, &OdDgDimPoint::getPrimaryLowerToleranceText, 0x0400},
    {&OdDgDimPoint::setSecondaryText, &OdDgDimPoint::getSecondaryText, 0x0800},
    {&OdDgDimPoint::setSecondaryUpperToleranceText, &OdDgDimPoint::getSecondaryUpperToleranceText, 0x1000},
    {&OdDgDimPoint::setSecondaryLowerToleranceText, &OdDgDimPoint::getSecondaryLowerToleranceText, 0x2000},
  };
  for (const Case& c : cases)
  {
    // Each row gets a new point, so the flag word must equal this one bit exactly, and a setter
    // that marked a neighbouring text would fail.
    SCOPED_TRACE(c.bit);
    OdDgDimPoint p;
    (p.*c.set)(L"*");
    EXPECT_EQ((p.*c.get)(), OdString(L"*"));
    EXPECT_EQ(p.getFlags(), c.bit);
    (p.*c.set)(OdString());
    EXPECT_TRUE((p.*c.get)().isEmpty());
    EXPECT_EQ(p.getFlags(), 0u);
  }
  OdDgDimPoint p;
  // The six texts have the indices 0 to 5. An index on either side of that range is ignored on
  // writing and gives an empty text on reading, without an exception.
  p.setText(6, L"out");
  p.setText(-1, L"out");
  EXPECT_EQ(p.getFlags(), 0u);
  EXPECT_TRUE(p.getText(6).isEmpty());
  EXPECT_FALSE(p.hasText(6));
}

TEST(DimensionValues, APointSharesItsAssociationWithItsCopies)
{
  // Declared before the smart pointers and points, so it is destroyed after them and the module
  // outlives the association they hold.
  OdDgModuleScope module;
  OdSmartPtr<OdDgLinearAssociation> link = OdDgLinearAssociation::cast(OdDgLinearAssociation::desc()->create().get());
  OdDgDimPoint p;
  p.setDimAssoc(OdDgAssocPointRootPtr(link.get()));
  // Copying a point copies the pointer, not the association: both points then refer to the same
  // object, and a change made through one is seen through the other.
  const OdDgDimPoint copy = p;
  EXPECT_EQ(copy.getDimAssoc().get(), link.get());
  // Handing a point the association it already holds must leave it in place.
  p.setDimAssoc(p.getDimAssoc());
  EXPECT_EQ(p.getDimAssoc().get(), link.get());
  p.setDimAssoc(OdDgAssocPointRootPtr());
  EXPECT_TRUE(p.getDimAssoc().isNull());
  // Clearing the original drops only its own reference; the copy still holds the association.
  EXPECT_EQ(copy.getDimAssoc().get(), link.get());
}

TEST(DimensionValues, TextAttributesStartZeroAndTakeTheirDefaults)
{
  OdDgDimTextAttributes a;
  EXPECT_EQ(a.getWidth(), 0.0);
  EXPECT_EQ(a.getHeight(), 0.0);
  EXPECT_EQ(a.getColor(), 0u);
  EXPECT_EQ(a.getFlags(), 0u);
  // Flags and font are filled with other values first, to show that setDefaults replaces what was
  // there instead of adding to it.
  a.setFlags(0xFFFF);
  a.setFontEntryId(9);
  a.setDefaults();
  EXPECT_EQ(a.getWidth(), 0.5);
  EXPECT_EQ(a.getHeight(), 0.5);
  EXPECT_EQ(a.getFontEntryId(), 0u);
  EXPECT_EQ(a.getColor(), 2u);
  EXPECT_EQ(a.getWeight(), 0u);
  // 3 is the colour bit 0x01 and the weight bit 0x02; the rest of the full word set above is gone.
  EXPECT_EQ(a.getFlags(), 3u);
  EXPECT_TRUE(a.getUseColor());
  EXPECT_TRUE(a.getUseWeight());
}

TEST(DimensionValues, EachTextFlagOwnsItsBitAndTheCodesKeepTheirLowBits)
{
  struct Case
  {
    bool (OdDgDimTextAttributes::*get)() const;
    void (OdDgDimTextAttributes::*set)(bool);
    OdUInt16 mask;
  };
  const Case cases[] = {
    {&OdDgDimTextAttributes::getUseColor, &OdDgDimTextAttributes::setUseColor, 0x01},
    {&OdDgDimTextAttributes::getUseWeight, &OdDgDimTextAttributes::setUseWeight, 0x02},
    {&OdDgDimTextAttributes::getPrimaryLabelExtension, &OdDgDimTextAttributes::setPrimaryLabelExtension, 0x04},
    {&OdDgDimTextAttributes::getTextFlagBit3, &OdDgDimTextAttributes::setTextFlagBit3, 0x08},
    {&OdDgDimTextAttributes::getSecondaryLabelExtension, &OdDgDimTextAttributes::setSecondaryLabelExtension, 0x10},
    {&OdDgDimTextAttributes::getTextFlagBit5, &OdDgDimTextAttributes::setTextFlagBit5, 0x20},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mask);
    OdDgDimTextAttributes a;
    // Bits 11 to 15 belong to none of the setters in the table and have to come through both the
    // set and the clear.
    a.setFlags(0xF800);
    (a.*c.set)(true);
    EXPECT_TRUE((a.*c.get)());
    EXPECT_EQ(a.getFlags(), OdUInt16(0xF800 | c.mask));
    (a.*c.set)(false);
    EXPECT_EQ(a.getFlags(), 0xF800u);
  }
  OdDgDimTextAttributes a;
  // 0xFC3F leaves bits 6 to 9 clear, which is where the two codes go, and sets all others.
  a.setFlags(0xFC3F);
  // Code A has two bits from bit 6 on, so 6 is cut to 2 and lands as 0x0080.
  a.setTextCodeA(6);
  a.setTextCodeB(1);
  EXPECT_EQ(a.getTextCodeA(), 2u);
  EXPECT_EQ(a.getTextCodeB(), 1u);
  EXPECT_EQ(a.getFlags(), OdUInt16(0xFC3F | (2u << 6) | (1u << 8)));
}

TEST(DimensionValues, EachFormatFlagOwnsItsBitAndTheCodesTheirFields)
{
  struct Case
  {
    bool (OdDgDimTextFormatData::*get)() const;
    void (OdDgDimTextFormatData::*set)(bool);
    int bit;
  };
// Pastes the number into both accessor names and repeats it as the bit, so name and expected
// position cannot drift apart. Bit 8 has a name of its own and is therefore written out as the
// last row.
#define ROW(N) {&OdDgDimTextFormatData::getFlagBit##N, &OdDgDimTextFormatData::setFlagBit##N, N}
  const Case cases[] = {ROW(0),  ROW(1),  ROW(5),  ROW(6),  ROW(7),  ROW(9),  ROW(10), ROW(12),
                        ROW(13), ROW(14), ROW(15), ROW(16), ROW(20), ROW(21), ROW(22), ROW(25),
                        ROW(26), ROW(27), ROW(28), ROW(29), ROW(30), ROW(31),
                        {&OdDgDimTextFormatData::getUseDecimalComma, &OdDgDimTextFormatData::setUseDecimalComma, 8}};
#undef ROW
  // Bits 11 and 17 to 19 have no accessor and travel unchanged.
  const OdUInt32 unnamed = (1u << 11) | (7u << 17);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bit);
    OdDgDimTextFormatData f;
    f.setFlags(unnamed);
    (f.*c.set)(true);
    EXPECT_TRUE((f.*c.get)());
    EXPECT_EQ(f.getFlags(), unnamed | (1u << c.bit));
    (f.*c.set)(false);
    EXPECT_EQ(f.getFlags(), unnamed);
  }
  OdDgDimTextFormatData f;
  f.setFlags(0xFFFFFFFFu);
  // Code 3 is three bits wide and starts at bit 2: 0x0A loses its top bit and becomes 2, binary
  // 010, so of bits 2 to 4 only bit 3 stays set.
  f.setFormatCode3(0x0A);
  // Code 2 is two bits wide and starts at bit 23: 6 is cut to 2, binary 10, which clears bit 23
  // and keeps bit 24.
  f.setFormatCode2(0x06);
  EXPECT_EQ(f.getFormatCode3(), 2u);
  EXPECT_EQ(f.getFormatCode2(), 2u);
  EXPECT_EQ(f.getFlags(), 0xFFFFFFFFu & ~(5u << 2) & ~(1u << 23));
  f.setPrimaryAccuracy(130);
  f.setSecondaryAccuracy(8);
  EXPECT_EQ(f.getPrimaryAccuracy(), 130u);
  EXPECT_EQ(f.getSecondaryAccuracy(), 8u);
}

TEST(DimensionValues, LabelDisplayModesSpreadOverThreeFormatBitsAndOneTextBit)
{
  struct Case
  {
    OdUInt32 mode;
    bool a, b, c, text;
  };
  // The mode reads as a sum in which the three format bits count 1, 2 and 4 and the text bit 8:
  // mode 11 is 1 + 2 + 8. Only these seven sums are modes.
  const Case cases[] = {{0, 0, 0, 0, 0}, {2, 0, 1, 0, 0}, {3, 1, 1, 0, 0}, {5, 1, 0, 1, 0},
                        {7, 1, 1, 1, 0}, {9, 1, 0, 0, 1}, {11, 1, 1, 0, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mode);
    // All four start true, so a bit that the function failed to write would show up wherever the
    // mode wants it clear.
    bool a = true, b = true, cc = true, text = true;
    odDgDimLabelDisplayBits(c.mode, a, b, cc, text);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(cc, c.c);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(odDgDimLabelDisplayMode(c.a, c.b, c.c, c.text), c.mode);
  }
  // Combinations no mode writes still decode.
  EXPECT_EQ(odDgDimLabelDisplayMode(true, false, true, true), 9u);
  // Without the first format bit, the third and the text bit do not count, which leaves 2.
  EXPECT_EQ(odDgDimLabelDisplayMode(false, true, true, true), 2u);
  // The first format bit alone is no mode and reads as 0.
  EXPECT_EQ(odDgDimLabelDisplayMode(true, false, false, false), 0u);
  bool a = true, b = true, cc = true, text = true;
  // 4 is not a mode, and an unknown mode clears all four bits instead of leaving them as they
  // were.
  odDgDimLabelDisplayBits(4, a, b, cc, text);
  EXPECT_FALSE(a || b || cc || text);
}

TEST(DimensionValues, GeometryStartsZeroWithTheMinimumLeaderOnAndTakesItsDefaults)
{
  OdDgDimGeometrySettings g;
  for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
    EXPECT_EQ(g.getDistance(i), 0.0);
  EXPECT_TRUE(g.getUseMinLeader());
  // Switched off first, so that the check further down proves that setDefaults turns it on again.
  g.setUseMinLeader(false);
  g.setDefaults();
  // In stored order, so the 1.0 at index 4 is the minimum leader and the 0.0 at index 7 the stack
  // offset. The values are exact in binary, which allows comparing with ==.
  const double defaults[] = {0.25, 0.25, 0.25, 0.25, 1.0, 0.5, 0.25, 0.0, 0.25};
  for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
    EXPECT_EQ(g.getDistance(i), defaults[i]) << i;
  EXPECT_TRUE(g.getUseMinLeader());
  // A bad distance index throws on reading and on writing, where a bad text index of a point is
  // quietly ignored.
  EXPECT_THROW(g.getDistance(9), OdError);
  EXPECT_THROW(g.setDistance(-1, 1.0), OdError);
}

TEST(DimensionValues, EachGeometryDistanceHasItsPlaceInStoredOrder)
{
  typedef double (OdDgDimGeometrySettings::*Getter)() const;
  typedef double (OdDgDimGeometrySettings::*Setter)(double);
  struct Case
  {
    Getter get;
    Setter set;
  };
  // The position of a row is the index that getDistance must use for it, so the order of the rows
  // is part of the check.
  const Case cases[] = {
    {&OdDgDimGeometrySettings::getWitnessLineOffset, &OdDgDimGeometrySettings::setWitnessLineOffset},
    {&OdDgDimGeometrySettings::getWitnessLineExtension, &OdDgDimGeometrySettings::setWitnessLineExtension},
    {&OdDgDimGeometrySettings::getTextLift, &OdDgDimGeometrySettings::setTextLift},
    {&OdDgDimGeometrySettings::getTextMargin, &OdDgDimGeometrySettings::setTextMargin},
    {&OdDgDimGeometrySettings::getMinLeader, &OdDgDimGeometrySettings::setMinLeader},
    {&OdDgDimGeometrySettings::getTerminatorWidth, &OdDgDimGeometrySettings::setTerminatorWidth},
    {&OdDgDimGeometrySettings::getTerminatorHeight, &OdDgDimGeometrySettings::setTerminatorHeight},
    {&OdDgDimGeometrySettings::getStackOffset, &OdDgDimGeometrySettings::setStackOffset},
    {&OdDgDimGeometrySettings::getCenterMarkSize, &OdDgDimGeometrySettings::setCenterMarkSize},
  };
  for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
  {
    SCOPED_TRACE(i);
    // A new object for each row keeps the distances set by earlier rows from hiding a setter that
    // writes to the wrong place.
    OdDgDimGeometrySettings g;
    // The setter hands back the value it was given.
    EXPECT_EQ((g.*cases[i].set)(3.5 + i), 3.5 + i);
    EXPECT_EQ((g.*cases[i].get)(), 3.5 + i);
    for (int j = 0; j < OdDgDimGeometrySettings::kCount; ++j)
      EXPECT_EQ(g.getDistance(j), j == i ? 3.5 + i : 0.0) << j;
  }
}

TEST(DimensionValues, TheAccuracyCodesADimensionTakes)
{
  // From 128 on, the codes taken are 128 alone or with a single power of two up to 64 added, as in
  // 130 = 128 + 2; from 64 to 71 every number is taken.
  const OdUInt32 taken[] = {0,  1,  2,  3,  4,  5,   6,   8,   16,  32,  64,  65,  66, 67,
                            68, 69, 70, 71, 128, 129, 130, 132, 136, 144, 160, 192};
  for (const OdUInt32 code : taken)
    EXPECT_TRUE(odDgDimIsAccuracyCode(code)) << code;
  // 131 is 128 + 3 and so adds two bits at once. 0x182 has the valid code 130 in its low byte and
  // must still be refused, so the test may not cut the code to a byte.
  const OdUInt32 refused[] = {7, 9, 15, 33, 63, 72, 127, 131, 133, 161, 193, 255, 256, 0x182};
  for (const OdUInt32 code : refused)
    EXPECT_FALSE(odDgDimIsAccuracyCode(code)) << code;
}
