// The accessors of a dimension style by property: each plain property
// lands in its own field and no other, coupled bits move together, and the
// coded and checked properties keep their rules.
#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <limits>
#include <vector>

#include "dimensions/DgDimStyleRecordBody.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
// Each test gets its own fixture, so no write carries over into another test. The tests set a
// value through one accessor and compare it with the raw bytes at a literal offset, read by
// word(), s.u16() or s.body(). A getter and setter that agreed on a wrong place would still fail.
// Where the neighbours matter, without() is called before and after the setter with the same
// range, and the two copies must be equal.
class DimStyleAccessors : public ::testing::Test
{
protected:
  // The default checks below rely on this call, for example a text height of 1.0 or DisplayFlag3
  // being on. Tests that loop over cases either call setDefaults() again or take a fresh baseline
  // for each case.
  void SetUp() override { s.setDefaults(); }
  // The block with the bytes of [at, at + size) masked out, to see that a
  // setter touched nothing else.
  std::vector<OdUInt8> without(std::size_t at, std::size_t size) const
  {
    std::vector<OdUInt8> b(s.body().begin(), s.body().end());
    // The range must lie inside the block, since std::fill checks nothing. For at 4 and size 4,
    // bytes 4 to 7 become 0 in the copy, so a new value there can't make two copies differ, while
    // a change in byte 3 or 8 still does.
    std::fill(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + size), 0);
    return b;
  }
  OdUInt32 word(std::size_t at) const { return s.u32(at); }

  // Members are built in order of declaration and destroyed in reverse, so the module scope is
  // entered before the style exists and left after it is gone. Keep it above the style.
  OdDgModuleScope module;
  CDGDimStyle s;
};

// Offsets as the stored block lays them out, written apart from the
// accessor table so that a wrong row shows.
struct WordCase
{
  const char* name;
  OdUInt32 (CDGDimStyle::*get)() const;
  void (CDGDimStyle::*set)(OdUInt32);
  // Byte offset from the start of the style's block, not a word index.
  std::size_t at;
};
struct DoubleCase
{
  const char* name;
  double (CDGDimStyle::*get)() const;
  void (CDGDimStyle::*set)(double);
  std::size_t at;
  // Compared before the setter of the row runs, so it is the value after setDefaults(). The
  // comparison is exact, so a default has to be given as the very double that is stored.
  double defaultValue;
};
struct BitCase
{
  const char* name;
  bool (CDGDimStyle::*get)() const;
  // The setter takes a 32-bit number although the getter returns a bool. The flag tests pass a
  // bool, which converts to 0 or 1; what other numbers do is covered by the low byte test.
  void (CDGDimStyle::*set)(OdUInt32);
  std::size_t at;
  // Counted from the least significant bit of the 32-bit word at the offset, so bit 31 is the mask
  // 0x80000000.
  int bit;
  bool defaultValue;
};
} // namespace

TEST_F(DimStyleAccessors, WordsLandAtTheirOffsets)
{
  const WordCase cases[] = {
      {"LinkedStyleEntryId", &CDGDimStyle::getLinkedStyleEntryId, &CDGDimStyle::setLinkedStyleEntryId, 4},
      {"LevelEntryId", &CDGDimStyle::getLevelEntryId, &CDGDimStyle::setLevelEntryId, 44},
      {"Symbol0FontEntryId", &CDGDimStyle::getSymbol0FontEntryId, &CDGDimStyle::setSymbol0FontEntryId, 56},
      {"Symbol6FontEntryId", &CDGDimStyle::getSymbol6FontEntryId, &CDGDimStyle::setSymbol6FontEntryId, 68},
      {"DimLineColor", &CDGDimStyle::getDimLineColor, &CDGDimStyle::setDimLineColor, 292},
      {"DimLineWeight", &CDGDimStyle::getDimLineWeight, &CDGDimStyle::setDimLineWeight, 296},
      {"TextColor", &CDGDimStyle::getTextColor, &CDGDimStyle::setTextColor, 300},
      {"TextWeight", &CDGDimStyle::getTextWeight, &CDGDimStyle::setTextWeight, 304},
      {"TextFontEntryId", &CDGDimStyle::getTextFontEntryId, &CDGDimStyle::setTextFontEntryId, 308},
      {"Symbol3FontEntryId", &CDGDimStyle::getSymbol3FontEntryId, &CDGDimStyle::setSymbol3FontEntryId, 312},
      {"DimLineStyleEntryId", &CDGDimStyle::getDimLineStyleEntryId, &CDGDimStyle::setDimLineStyleEntryId, 320},
      {"ExtensionLineStyle", &CDGDimStyle::getExtensionLineStyle, &CDGDimStyle::setExtensionLineStyle, 400},
      {"ExtensionLineWeight", &CDGDimStyle::getExtensionLineWeight, &CDGDimStyle::setExtensionLineWeight, 404},
      {"ExtensionLineColor", &CDGDimStyle::getExtensionLineColor, &CDGDimStyle::setExtensionLineColor, 408},
      {"TerminatorLineStyle", &CDGDimStyle::getTerminatorLineStyle, &CDGDimStyle::setTerminatorLineStyle, 412},
      {"TerminatorWeight", &CDGDimStyle::getTerminatorWeight, &CDGDimStyle::setTerminatorWeight, 416},
      {"TerminatorColor", &CDGDimStyle::getTerminatorColor, &CDGDimStyle::setTerminatorColor, 420},
      {"Symbol4FontEntryId", &CDGDimStyle::getSymbol4FontEntryId, &CDGDimStyle::setSymbol4FontEntryId, 432},
      {"Symbol5FontEntryId", &CDGDimStyle::getSymbol5FontEntryId, &CDGDimStyle::setSymbol5FontEntryId, 436},
  };
  for (const WordCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The baseline is taken anew for each row, because the values written by earlier rows stay in
    // the block and are part of what must not change.
    const std::vector<OdUInt8> rest = without(c.at, 4);
    (s.*c.set)(0xCAFEF00Du);
    // The four bytes of the pattern differ from each other and the top bit is set, so a value cut
    // to 16 bits or written with swapped bytes would not compare equal.
    EXPECT_EQ(word(c.at), 0xCAFEF00Du);
    EXPECT_EQ((s.*c.get)(), 0xCAFEF00Du);
    EXPECT_EQ(without(c.at, 4), rest);
  }
  // The 16-bit values.
  struct ShortCase
  {
    const char* name;
    OdUInt16 (CDGDimStyle::*get)() const;
    void (CDGDimStyle::*set)(OdUInt16);
    std::size_t at;
  };
  // Some of these values share a 32-bit word, such as those at 440 and 442. The mask below is
  // therefore two bytes wide: a setter that wrote four bytes at 440 would change 442 and be
  // caught.
  const ShortCase shorts[] = {
      {"AuxiliaryValue", &CDGDimStyle::getAuxiliaryValue, &CDGDimStyle::setAuxiliaryValue, 8},
      {"Symbol0Char", &CDGDimStyle::getSymbol0Char, &CDGDimStyle::setSymbol0Char, 72},
      {"Symbol6Char", &CDGDimStyle::getSymbol6Char, &CDGDimStyle::setSymbol6Char, 78},
      {"AuxiliaryCount", &CDGDimStyle::getAuxiliaryCount, &CDGDimStyle::setAuxiliaryCount, 272},
      {"Symbol3Char", &CDGDimStyle::getSymbol3Char, &CDGDimStyle::setSymbol3Char, 316},
      {"Symbol4Char", &CDGDimStyle::getSymbol4Char, &CDGDimStyle::setSymbol4Char, 440},
      {"Symbol5Char", &CDGDimStyle::getSymbol5Char, &CDGDimStyle::setSymbol5Char, 442},
      {"Symbol7Char", &CDGDimStyle::getSymbol7Char, &CDGDimStyle::setSymbol7Char, 444},
  };
  for (const ShortCase& c : shorts)
  {
    SCOPED_TRACE(c.name);
    const std::vector<OdUInt8> rest = without(c.at, 2);
    (s.*c.set)(0xBEEF);
    EXPECT_EQ(s.u16(c.at), 0xBEEFu);
    EXPECT_EQ((s.*c.get)(), 0xBEEFu);
    EXPECT_EQ(without(c.at, 2), rest);
  }
}

// The rows cover separate eight-byte ranges, so the default of a later row is still untouched when
// the loop reaches it, even though earlier rows have been overwritten and nothing is reset in
// between.
TEST_F(DimStyleAccessors, DistancesHaveTheirDefaultsAndOffsets)
{
  const DoubleCase cases[] = {
      {"TextHeight", &CDGDimStyle::getTextHeight, &CDGDimStyle::setTextHeight, 80, 1.0},
      {"ToleranceDistance1", &CDGDimStyle::getToleranceDistance1, &CDGDimStyle::setToleranceDistance1, 88, 0.0},
      {"ToleranceDistance2", &CDGDimStyle::getToleranceDistance2, &CDGDimStyle::setToleranceDistance2, 96, 0.0},
      {"ToleranceFactor1", &CDGDimStyle::getToleranceFactor1, &CDGDimStyle::setToleranceFactor1, 112, 1.0},
      {"WitnessLineOffset", &CDGDimStyle::getWitnessLineOffset, &CDGDimStyle::setWitnessLineOffset, 120, 0.5},
      {"WitnessLineExtension", &CDGDimStyle::getWitnessLineExtension, &CDGDimStyle::setWitnessLineExtension, 128,
       0.5},
      {"ScaleFactor", &CDGDimStyle::getScaleFactor, &CDGDimStyle::setScaleFactor, 136, 1.0},
      {"MinLeader", &CDGDimStyle::getMinLeader, &CDGDimStyle::setMinLeader, 144, 3.5},
      {"StackOffset", &CDGDimStyle::getStackOffset, &CDGDimStyle::setStackOffset, 256, 0.0},
      {"CenterMarkSize", &CDGDimStyle::getCenterMarkSize, &CDGDimStyle::setCenterMarkSize, 264, 0.0},
      {"TextLift", &CDGDimStyle::getTextLift, &CDGDimStyle::setTextLift, 328, 0.5},
      {"TextMargin", &CDGDimStyle::getTextMargin, &CDGDimStyle::setTextMargin, 336, 0.5},
      {"ToleranceFactor2", &CDGDimStyle::getToleranceFactor2, &CDGDimStyle::setToleranceFactor2, 352, 0.5},
      {"ToleranceFactor3", &CDGDimStyle::getToleranceFactor3, &CDGDimStyle::setToleranceFactor3, 360, 0.5},
      {"TerminatorHeight", &CDGDimStyle::getTerminatorHeight, &CDGDimStyle::setTerminatorHeight, 368, 0.5},
      {"TerminatorWidth", &CDGDimStyle::getTerminatorWidth, &CDGDimStyle::setTerminatorWidth, 376, 1.0},
      {"TextWidth", &CDGDimStyle::getTextWidth, &CDGDimStyle::setTextWidth, 384, 1.0},
  };
  for (const DoubleCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((s.*c.get)(), c.defaultValue);
    const std::vector<OdUInt8> rest = without(c.at, 8);
    (s.*c.set)(-1234.5625);
    double stored;
    // Copying the bytes reads the double without needing the block to be aligned for it, and
    // without going through the getter under test. The value -1234.5625 has an exact binary form,
    // as .5625 is 9/16, so the comparisons need no tolerance.
    std::memcpy(&stored, s.body().data() + c.at, 8);
    EXPECT_EQ(stored, -1234.5625);
    EXPECT_EQ((s.*c.get)(), -1234.5625);
    EXPECT_EQ(without(c.at, 8), rest);
  }
}

TEST_F(DimStyleAccessors, ScalingMultipliesOnlyTheTextAndMarkSizes)
{
  struct Case
  {
    const char* name;
    double (CDGDimStyle::*get)() const;
    void (CDGDimStyle::*set)(double);
    // True where scaleBy() multiplies the value. The margins, the witness line distances, the
    // terminator sizes and ScaleFactor itself are expected to keep their value.
    bool scaled;
  };
  const Case cases[] = {
      {"TextHeight", &CDGDimStyle::getTextHeight, &CDGDimStyle::setTextHeight, true},
      {"ToleranceDistance1", &CDGDimStyle::getToleranceDistance1, &CDGDimStyle::setToleranceDistance1, true},
      {"ToleranceDistance2", &CDGDimStyle::getToleranceDistance2, &CDGDimStyle::setToleranceDistance2, true},
      {"ToleranceFactor1", &CDGDimStyle::getToleranceFactor1, &CDGDimStyle::setToleranceFactor1, false},
      {"WitnessLineOffset", &CDGDimStyle::getWitnessLineOffset, &CDGDimStyle::setWitnessLineOffset, false},
      {"WitnessLineExtension", &CDGDimStyle::getWitnessLineExtension, &CDGDimStyle::setWitnessLineExtension, false},
      {"ScaleFactor", &CDGDimStyle::getScaleFactor, &CDGDimStyle::setScaleFactor, false},
      {"MinLeader", &CDGDimStyle::getMinLeader, &CDGDimStyle::setMinLeader, false},
      {"StackOffset", &CDGDimStyle::getStackOffset, &CDGDimStyle::setStackOffset, true},
      {"CenterMarkSize", &CDGDimStyle::getCenterMarkSize, &CDGDimStyle::setCenterMarkSize, true},
      {"TextLift", &CDGDimStyle::getTextLift, &CDGDimStyle::setTextLift, false},
      {"TextMargin", &CDGDimStyle::getTextMargin, &CDGDimStyle::setTextMargin, false},
      {"ToleranceFactor2", &CDGDimStyle::getToleranceFactor2, &CDGDimStyle::setToleranceFactor2, false},
      {"ToleranceFactor3", &CDGDimStyle::getToleranceFactor3, &CDGDimStyle::setToleranceFactor3, false},
      {"TerminatorHeight", &CDGDimStyle::getTerminatorHeight, &CDGDimStyle::setTerminatorHeight, false},
      {"TerminatorWidth", &CDGDimStyle::getTerminatorWidth, &CDGDimStyle::setTerminatorWidth, false},
      {"TextWidth", &CDGDimStyle::getTextWidth, &CDGDimStyle::setTextWidth, true},
  };
  // Every property is set before the one scaling call, so a row also shows whether scaling another
  // property reached it. With 2.0 and a factor of 3.0, a scaled row reads 6.0, one left alone 2.0,
  // and one scaled twice would read 18.0.
  for (const Case& c : cases)
    (s.*c.set)(2.0);
  s.scaleBy(3.0);
  for (const Case& c : cases)
    EXPECT_EQ((s.*c.get)(), c.scaled ? 6.0 : 2.0) << c.name;
}

// A flag belongs in this table only if its setter changes its own bit and nothing else. The flags
// that move others, such as DisplayFlag1 or ExtendedFlag9, and the inverted MiscFlag7 have their
// own tests, since the exclusive-or check below doesn't describe them.
TEST_F(DimStyleAccessors, FlagBitsHaveTheirDefaultsAndStandAlone)
{
  const BitCase cases[] = {
      {"GeneralFlag4", &CDGDimStyle::getGeneralFlag4, &CDGDimStyle::setGeneralFlag4, 48, 4, true},
      {"GeneralFlag7", &CDGDimStyle::getGeneralFlag7, &CDGDimStyle::setGeneralFlag7, 48, 7, true},
      {"ExtendedFlag3", &CDGDimStyle::getExtendedFlag3, &CDGDimStyle::setExtendedFlag3, 52, 3, false},
      {"ExtendedFlag7", &CDGDimStyle::getExtendedFlag7, &CDGDimStyle::setExtendedFlag7, 52, 7, false},
      {"ExtendedFlag10", &CDGDimStyle::getExtendedFlag10, &CDGDimStyle::setExtendedFlag10, 52, 10, false},
      {"ExtendedFlag12", &CDGDimStyle::getExtendedFlag12, &CDGDimStyle::setExtendedFlag12, 52, 12, false},
      {"TextHorizontal", &CDGDimStyle::getTextHorizontal, &CDGDimStyle::setTextHorizontal, 52, 13, false},
      {"ExtendedFlag15", &CDGDimStyle::getExtendedFlag15, &CDGDimStyle::setExtendedFlag15, 52, 15, false},
      {"InnerLineFlag", &CDGDimStyle::getInnerLineFlag, &CDGDimStyle::setInnerLineFlag, 152, 0, false},
      {"DisplayFlag3", &CDGDimStyle::getDisplayFlag3, &CDGDimStyle::setDisplayFlag3, 152, 3, true},
      {"UseDecimalComma", &CDGDimStyle::getUseDecimalComma, &CDGDimStyle::setUseDecimalComma, 152, 5, false},
      {"UseTextColor", &CDGDimStyle::getUseTextColor, &CDGDimStyle::setUseTextColor, 152, 12, false},
      {"UseTextWeight", &CDGDimStyle::getUseTextWeight, &CDGDimStyle::setUseTextWeight, 152, 13, false},
      {"UseTextFont", &CDGDimStyle::getUseTextFont, &CDGDimStyle::setUseTextFont, 152, 14, false},
      {"UseTextHeight", &CDGDimStyle::getUseTextHeight, &CDGDimStyle::setUseTextHeight, 152, 16, false},
      {"DisplayFlag20", &CDGDimStyle::getDisplayFlag20, &CDGDimStyle::setDisplayFlag20, 152, 20, true},
      {"FitOff", &CDGDimStyle::getFitOff, &CDGDimStyle::setFitOff, 152, 24, false},
      {"DisplayFlag29", &CDGDimStyle::getDisplayFlag29, &CDGDimStyle::setDisplayFlag29, 152, 29, true},
      {"DisplayFlag30", &CDGDimStyle::getDisplayFlag30, &CDGDimStyle::setDisplayFlag30, 152, 30, true},
      {"DisplayFlag31", &CDGDimStyle::getDisplayFlag31, &CDGDimStyle::setDisplayFlag31, 152, 31, false},
      {"UseTextWidth", &CDGDimStyle::getUseTextWidth, &CDGDimStyle::setUseTextWidth, 392, 0, false},
      {"UseExtensionLineColor", &CDGDimStyle::getUseExtensionLineColor, &CDGDimStyle::setUseExtensionLineColor,
       392, 3, false},
      {"UseTerminatorLineStyle", &CDGDimStyle::getUseTerminatorLineStyle,
       &CDGDimStyle::setUseTerminatorLineStyle, 392, 5, false},
      {"OverrideFlag13", &CDGDimStyle::getOverrideFlag13, &CDGDimStyle::setOverrideFlag13, 392, 13, true},
      {"OverrideFlag27", &CDGDimStyle::getOverrideFlag27, &CDGDimStyle::setOverrideFlag27, 392, 27, false},
      {"MiscFlag3", &CDGDimStyle::getMiscFlag3, &CDGDimStyle::setMiscFlag3, 428, 3, true},
      {"MiscFlag5", &CDGDimStyle::getMiscFlag5, &CDGDimStyle::setMiscFlag5, 428, 5, false},
      {"PrimaryAltFlag15", &CDGDimStyle::getPrimaryAltFlag15, &CDGDimStyle::setPrimaryAltFlag15, 452, 15, false},
      {"LeaderFlag12", &CDGDimStyle::getLeaderFlag12, &CDGDimStyle::setLeaderFlag12, 456, 12, false},
      {"SecondaryAltFlag6", &CDGDimStyle::getSecondaryAltFlag6, &CDGDimStyle::setSecondaryAltFlag6, 464, 6, false},
  };
  for (const BitCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((s.*c.get)(), c.defaultValue);
    const std::vector<OdUInt8> before(s.body().begin(), s.body().end());
    const std::vector<OdUInt8> rest = without(c.at, 4);
    const OdUInt32 w = word(c.at);
    (s.*c.set)(!c.defaultValue);
    EXPECT_EQ((s.*c.get)(), !c.defaultValue);
    // The exclusive-or demands that exactly one bit has flipped. For UseTextColor, bit 12, the new
    // word must be the old one with 0x1000 toggled; a second bit changed in the same word fails
    // here, and a change elsewhere fails in the next check.
    EXPECT_EQ(word(c.at), w ^ (1u << c.bit));
    EXPECT_EQ(without(c.at, 4), rest);
    (s.*c.set)(c.defaultValue);
    // Going back to the default must restore the whole block, which shows that the setter can both
    // set and clear. It also leaves the defaults intact for the next row.
    EXPECT_EQ(std::vector<OdUInt8>(s.body().begin(), s.body().end()), before);
  }
  // The 16-bit format flags.
  s.setFormatFlag2(true);
  // The whole 16-bit value is compared, so besides bit 2 being set, the other fifteen bits have to
  // be 0 by default.
  EXPECT_EQ(s.u16(318), 0x4u);
  EXPECT_TRUE(s.getFormatFlag2());
  EXPECT_FALSE(s.getFormatFlag3());
}

// A switch setter reads the low byte of its value alone: 0x100 clears as 0
// does, 0x280 sets as 1 does, whatever kind of switch it is.
TEST_F(DimStyleAccessors, SwitchSettersLookAtTheLowByteAlone)
{
  struct Case
  {
    const char* name;
    // Function objects stand in for the member pointers used elsewhere because the kind template
    // flag takes a kind as an extra argument. The lambdas hold the fixture's style by reference,
    // so the cases work on one shared block.
    std::function<void(OdUInt32)> set;
    std::function<bool()> get;
  };
  const Case cases[] = {
      {"32-bit word bit", [&](OdUInt32 v) { s.setMiscFlag5(v); }, [&] { return s.getMiscFlag5(); }},
      {"16-bit word bit", [&](OdUInt32 v) { s.setFormatFlag2(v); }, [&] { return s.getFormatFlag2(); }},
      {"exclusive pair", [&](OdUInt32 v) { s.setDisplayFlag1(v); }, [&] { return s.getDisplayFlag1(); }},
      {"mirrored pair", [&](OdUInt32 v) { s.setExtendedFlag9(v); }, [&] { return s.getExtendedFlag9(); }},
      {"kind template bit", [&](OdUInt32 v) { s.setStackedFlag(2, v); }, [&] { return s.getStackedFlag(2); }},
      {"inverted bit", [&](OdUInt32 v) { s.setMiscFlag7(v); }, [&] { return s.getMiscFlag7(); }},
      {"info linkage flag", [&](OdUInt32 v) { s.setInfoFlag1(v); }, [&] { return s.getInfoFlag1(); }},
  };
  struct Value
  {
    OdUInt32 value;
    bool on;
  };
  // The order matters: 0x100 comes after 1, so the flag is on and the setter has to clear it, not
  // just ignore the value. 0x280 then has to switch it on again through its low byte 0x80, and
  // 0xFFFFFF00 has to clear it although its other 24 bits are set.
  const Value values[] = {{1u, true}, {0x100u, false}, {0x280u, true}, {0xFFFFFF00u, false}, {0u, false}, {0xFFu, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    for (const Value& v : values)
    {
      c.set(v.value);
      EXPECT_EQ(c.get(), v.on) << std::hex << v.value;
    }
  }
  // A high byte alone leaves an info linkage that holds nothing uncreated.
  CDGDimStyle fresh;
  // A separate style is needed because the loop above has already switched this flag on in the
  // fixture's style, so that one can't show the untouched state.
  fresh.setDefaults();
  fresh.setInfoFlag1(0x100u);
  EXPECT_TRUE(fresh.getInfoLinkage(false).isNull());
}

// Coupled bits: the flag set, the effect on each named bit.
TEST_F(DimStyleAccessors, CoupledBitsMoveTogether)
{
  struct Step
  {
    void (CDGDimStyle::*set)(OdUInt32);
    bool on;
  };
  struct Case
  {
    const char* name;
    std::vector<Step> steps;
    // The expected state after the last step. Flags that a case doesn't name are expected to be
    // off, which is also how they stand by default.
    bool display1, display2, display6, general2, extended9, override4;
  };
  // DisplayFlag1 and DisplayFlag6 exclude each other, as do DisplayFlag2 and GeneralFlag2:
  // switching one on clears the other, so the last one set wins. Both orders are listed because
  // each setter has to do its own clearing. Switching a flag off doesn't bring its partner back.
  const Case cases[] = {
      {"DisplayFlag6 then DisplayFlag1",
       {{&CDGDimStyle::setDisplayFlag6, true}, {&CDGDimStyle::setDisplayFlag1, true}},
       true, false, false, false, false, false},
      {"DisplayFlag1 then DisplayFlag6",
       {{&CDGDimStyle::setDisplayFlag1, true}, {&CDGDimStyle::setDisplayFlag6, true}},
       false, false, true, false, false, false},
      {"clearing DisplayFlag1 sets nothing",
       {{&CDGDimStyle::setDisplayFlag1, true}, {&CDGDimStyle::setDisplayFlag1, false}},
       false, false, false, false, false, false},
      {"clearing DisplayFlag6 sets nothing",
       {{&CDGDimStyle::setDisplayFlag6, true}, {&CDGDimStyle::setDisplayFlag6, false}},
       false, false, false, false, false, false},
      {"DisplayFlag2 then GeneralFlag2",
       {{&CDGDimStyle::setDisplayFlag2, true}, {&CDGDimStyle::setGeneralFlag2, true}},
       false, false, false, true, false, false},
      {"GeneralFlag2 then DisplayFlag2",
       {{&CDGDimStyle::setGeneralFlag2, true}, {&CDGDimStyle::setDisplayFlag2, true}},
       false, true, false, false, false, false},
      {"clearing GeneralFlag2 sets nothing",
       {{&CDGDimStyle::setGeneralFlag2, true}, {&CDGDimStyle::setGeneralFlag2, false}},
       false, false, false, false, false, false},
      {"ExtendedFlag9 on", {{&CDGDimStyle::setExtendedFlag9, true}}, false, false, false, false, true, true},
      {"ExtendedFlag9 on then off",
       {{&CDGDimStyle::setExtendedFlag9, true}, {&CDGDimStyle::setExtendedFlag9, false}},
       false, false, false, false, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each case must start from the defaults, otherwise a flag left on by the previous case would
    // count as an effect of this one.
    s.setDefaults();
    for (const Step& step : c.steps)
      (s.*step.set)(step.on);
    EXPECT_EQ(s.getDisplayFlag1(), c.display1);
    EXPECT_EQ(s.getDisplayFlag2(), c.display2);
    EXPECT_EQ(s.getDisplayFlag6(), c.display6);
    EXPECT_EQ(s.getGeneralFlag2(), c.general2);
    EXPECT_EQ(s.getExtendedFlag9(), c.extended9);
    // This bit is read raw from the word at 392. ExtendedFlag9 is mirrored there in bit 4, so both
    // must go on together and off together.
    EXPECT_EQ(((word(392) >> 4) & 1u) != 0, c.override4);
    // The getters alone could agree with the setters on a wrong bit, so the positions of
    // DisplayFlag1 and GeneralFlag2 are checked in the raw words too: bit 1 at 152 and bit 2 at
    // 48.
    EXPECT_EQ((word(152) >> 1) & 1u, c.display1 ? 1u : 0u);
    EXPECT_EQ((word(48) >> 2) & 1u, c.general2 ? 1u : 0u);
  }
}

TEST_F(DimStyleAccessors, CodesKeepTheirLowBitsOrTheirRange)
{
  struct Case
  {
    const char* name;
    OdUInt32 (CDGDimStyle::*get)() const;
    void (CDGDimStyle::*set)(OdUInt32);
    std::size_t at;
    // The field covers `width` bits starting at bit `shift` of the word. The width must stay below
    // 32, since the mask is built by shifting 1u by it.
    int shift, width;
    OdUInt32 value, stored;  // stored ~0u: nothing changes
  };
  // No real result can equal this marker, as the widest field here has 8 bits.
  const OdUInt32 kSame = ~0u;
  // Two rules are mixed in this table. Most codes are cut to their width: ProjectionMode 6 is
  // binary 110 and keeps 10, which is 2, and LeaderCode0 9 keeps 1. The OverrideCode fields refuse
  // a value outside their range instead. OverrideCode22 takes 2 but refuses 3, although 3 would
  // fit its two bits, so the limit isn't the width.
  const Case cases[] = {
      {"ProjectionMode 6", &CDGDimStyle::getProjectionMode, &CDGDimStyle::setProjectionMode, 48, 0, 2, 6, 2},
      {"PrimaryAccuracy 0x1A5", &CDGDimStyle::getPrimaryAccuracy, &CDGDimStyle::setPrimaryAccuracy, 40, 0, 8, 0x1A5,
       0xA5},
      {"SecondaryAccuracy 0x42", &CDGDimStyle::getSecondaryAccuracy, &CDGDimStyle::setSecondaryAccuracy, 40, 8, 8,
       0x42, 0x42},
      {"SecondaryLabelDisplayMode 0x1F", &CDGDimStyle::getSecondaryLabelDisplayMode,
       &CDGDimStyle::setSecondaryLabelDisplayMode, 52, 20, 4, 0x1F, 0xF},
      {"PrimaryLabelDisplayMode 9", &CDGDimStyle::getPrimaryLabelDisplayMode,
       &CDGDimStyle::setPrimaryLabelDisplayMode, 52, 27, 4, 9, 9},
      {"ArrowheadType 7", &CDGDimStyle::getArrowheadType, &CDGDimStyle::setArrowheadType, 152, 18, 2, 7, 3},
      {"TerminatorMode 2", &CDGDimStyle::getTerminatorMode, &CDGDimStyle::setTerminatorMode, 152, 25, 2, 2, 2},
      {"OverrideCode14 3", &CDGDimStyle::getOverrideCode14, &CDGDimStyle::setOverrideCode14, 392, 14, 2, 3, 3},
      {"OverrideCode14 4", &CDGDimStyle::getOverrideCode14, &CDGDimStyle::setOverrideCode14, 392, 14, 2, 4, kSame},
      {"OverrideCode22 2", &CDGDimStyle::getOverrideCode22, &CDGDimStyle::setOverrideCode22, 392, 22, 2, 2, 2},
      {"OverrideCode22 3", &CDGDimStyle::getOverrideCode22, &CDGDimStyle::setOverrideCode22, 392, 22, 2, 3, kSame},
      {"OverrideCode24 3", &CDGDimStyle::getOverrideCode24, &CDGDimStyle::setOverrideCode24, 392, 24, 2, 3, kSame},
      {"PrimaryAltMode 5", &CDGDimStyle::getPrimaryAltMode, &CDGDimStyle::setPrimaryAltMode, 452, 4, 2, 5, 1},
      {"PrimaryAltAccuracy 0x184", &CDGDimStyle::getPrimaryAltAccuracy, &CDGDimStyle::setPrimaryAltAccuracy, 452,
       16, 8, 0x184, 0x84},
      {"SecondaryAltLabelDisplayMode 3", &CDGDimStyle::getSecondaryAltLabelDisplayMode,
       &CDGDimStyle::setSecondaryAltLabelDisplayMode, 464, 0, 4, 3, 3},
      {"LeaderCode0 9", &CDGDimStyle::getLeaderCode0, &CDGDimStyle::setLeaderCode0, 456, 0, 3, 9, 1},
      {"LeaderCode9 3", &CDGDimStyle::getLeaderCode9, &CDGDimStyle::setLeaderCode9, 456, 9, 2, 3, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    s.setDefaults();
    // Starting from all ones shows that the setter clears its field before writing. ProjectionMode
    // has to end as 2; merely adding its bits to the old 3 would leave 3.
    s.setU32(c.at, 0xFFFFFFFFu);
    // For a refused value the word starts at zero instead. A 3 wrongly written into a field that
    // already held all ones would look like no change.
    if (c.stored == kSame)
      s.setU32(c.at, 0u);
    const OdUInt32 before = word(c.at);
    (s.*c.set)(c.value);
    if (c.stored == kSame)
    {
      EXPECT_EQ(word(c.at), before);
      continue;
    }
    // For a width of 4 and a shift of 20 this is 0xF shifted by 20, or 0x00F00000. The bits inside
    // the mask must hold the stored code, and those outside must equal the word before the call.
    const OdUInt32 mask = ((1u << c.width) - 1u) << c.shift;
    EXPECT_EQ((s.*c.get)(), c.stored);
    EXPECT_EQ(word(c.at) & mask, c.stored << c.shift);
    EXPECT_EQ(word(c.at) & ~mask, before & ~mask);
  }
  // Defaults: both alternate accuracies 0x88.
  s.setDefaults();
  EXPECT_EQ(s.getPrimaryAltAccuracy(), 0x88u);
  EXPECT_EQ(s.getSecondaryAltAccuracy(), 0x88u);
}

TEST_F(DimStyleAccessors, StrictSettersRefuseOtherValues)
{
  // The value 0 is accepted without an error, yet the flag goes on reading true, so eOk from this
  // setter doesn't mean that the getter returns what was passed.
  EXPECT_EQ(s.setStrictFixedFlag(0), eOk);
  EXPECT_TRUE(s.getStrictFixedFlag());
  // Kept so that the refused value 2 can be shown to leave the flag as it was, whatever the
  // default is.
  const bool before = s.getStrictGeneralFlag4();
  EXPECT_EQ(s.setStrictGeneralFlag4(2), eInvalidInput);
  EXPECT_EQ(s.getStrictGeneralFlag4(), before);
  EXPECT_EQ(s.setStrictGeneralFlag4(0), eOk);
  // The strict setter and the plain getter work on the same flag, so either family sees what the
  // other has written. The strict one differs in accepting just 0 and 1 and reporting anything
  // else, as with 2 here and 7 below.
  EXPECT_FALSE(s.getGeneralFlag4());
  EXPECT_EQ(s.setStrictGeneralFlag4(1), eOk);
  EXPECT_TRUE(s.getGeneralFlag4());
  EXPECT_EQ(s.setStrictExtendedFlag10(7), eInvalidInput);
  EXPECT_FALSE(s.getExtendedFlag10());
  EXPECT_EQ(s.setStrictExtendedFlag10(1), eOk);
  EXPECT_EQ(word(52) & 0x400u, 0x400u);
}

TEST_F(DimStyleAccessors, CharacterCodesKeepTheirLow16Bits)
{
  // The high part is dropped without an error: 0x12345 is stored as 0x2345 and the call still
  // returns eOk. The codes are numbered from 1 and take two bytes each from offset 276, so code 8
  // lies at 276 + 2 * 7 = 290.
  EXPECT_EQ(s.setCharacterCode1(0x12345u), eOk);
  EXPECT_EQ(s.setCharacterCode8(0xABCDu), eOk);
  EXPECT_EQ(s.u16(276), 0x2345u);
  EXPECT_EQ(s.u16(290), 0xABCDu);
  EXPECT_EQ(s.getCharacterCode1(), 0x2345u);
  EXPECT_EQ(s.getCharacterCode8(), 0xABCDu);
  // A ninth code would fall on offset 292, where the dimension line colour is kept, so the index
  // has to be refused before anything is written.
  EXPECT_EQ(s.setCharacterCode(9, 1), eInvalidIndex);
  EXPECT_EQ(s.u32(292), 0u) << "the word after the codes is left alone";
}

TEST_F(DimStyleAccessors, UnitFormatCodeAndFractionAccuracyTranslate)
{
  // Stored -> read.
  const OdUInt32 formatRead[8] = {0, 2, 3, 4, 1, 0, 0, 0};
  // Stored 0 and stored 5 both read as 0x88, so reading and writing back isn't always the identity
  // on the stored bits: 0x88 is written as 0.
  const OdUInt32 fractionRead[8] = {0x88, 0, 0x81, 0x82, 0x84, 0x88, 0x90, 0xA0};
  for (OdUInt16 stored = 0; stored < 8; ++stored)
  {
    // The same code goes into both fields of the word, the unit format in the low bits and the
    // fraction accuracy from bit 8. For 3 the word is 0x0303, and it has to read as format 4 and
    // accuracy 0x82.
    s.setU16(274, static_cast<OdUInt16>(stored | (stored << 8)));
    EXPECT_EQ(s.getUnitFormatCode(), formatRead[stored]) << stored;
    EXPECT_EQ(s.getFractionAccuracy(), fractionRead[stored]) << stored;
  }
  // Read -> stored, and values without a code change nothing.
  struct Case
  {
    OdUInt32 value;
    int stored;  // -1: unchanged
  };
  // For the values 0 to 4 this is the inverse of the first five entries of the read table: stored
  // 4 reads as 1, so 1 is written as 4.
  const Case formats[] = {{0, 0}, {1, 4}, {2, 1}, {3, 2}, {4, 3}, {5, -1}, {100, -1}};
  for (const Case& c : formats)
  {
    // The low three bits start out set, so the old code has to be cleared before the new one goes
    // in. Writing format 1 turns 0xF7F7 into 0xF7F4, and the fraction bits above keep their value.
    s.setU16(274, 0xF7F7);
    s.setUnitFormatCode(c.value);
    EXPECT_EQ(s.u16(274), c.stored < 0 ? 0xF7F7u : (0xF7F0u | static_cast<OdUInt32>(c.stored))) << c.value;
  }
  const Case fractions[] = {{0, 1},    {0x81, 2}, {0x82, 3},  {0x84, 4}, {0x88, 0},
                            {0x90, 6}, {0xA0, 7}, {0x83, -1}, {5, -1}};
  for (const Case& c : fractions)
  {
    s.setU16(274, 0xFFFF);
    s.setFractionAccuracy(c.value);
    // Bits 8 to 10 alone may change. For 0x84 the code is 4, so 0xFFFF becomes 0xFCFF; for 0x83,
    // which has no code, the word stays 0xFFFF.
    EXPECT_EQ(s.u16(274), c.stored < 0 ? 0xFFFFu : (0xF8FFu | (static_cast<OdUInt32>(c.stored) << 8))) << c.value;
  }
  s.setU16(274, 0);
  s.setFractionAccuracy(0x88);
  EXPECT_EQ(s.getFractionAccuracy(), 0x88u);
  EXPECT_EQ(s.u16(274), 0u);
}

TEST_F(DimStyleAccessors, AlternateThresholdsAreFixedPointWithFourDecimals)
{
  // The value is multiplied by 10000 and cut, not rounded: 1.23456 gives 12345.6 and is stored as
  // 12345, so it reads back as 1.2345.
  s.setPrimaryAltThreshold(1.23456);
  EXPECT_EQ(word(448), 12345u);
  EXPECT_DOUBLE_EQ(s.getPrimaryAltThreshold(), 1.2345);
  s.setSecondaryAltThreshold(-0.00009);
  EXPECT_EQ(word(460), 0u) << "truncated toward zero";
  // The product is -1.9, which is cut to -1 and stored as 0xFFFFFFFF. Rounding down would have
  // given -2.
  s.setSecondaryAltThreshold(-0.00019);
  EXPECT_EQ(word(460), 0xFFFFFFFFu);
  s.setSecondaryAltThreshold(-1.0);
  EXPECT_EQ(word(460), static_cast<OdUInt32>(-10000));
  // A negative threshold doesn't survive the round trip. -1.0 is stored as -10000, whose bits read
  // as unsigned are 4294957296, and the getter returns that divided by 10000.
  EXPECT_DOUBLE_EQ(s.getSecondaryAltThreshold(), 4294957296.0 / 10000.0) << "read as unsigned";
  // A value no word can hold leaves the threshold as it was.
  s.setPrimaryAltThreshold(std::numeric_limits<double>::quiet_NaN());
  // The word still holds what the first call of this test stored.
  EXPECT_EQ(word(448), 12345u);
}

TEST_F(DimStyleAccessors, MiscFlag7ReadsInverted)
{
  EXPECT_TRUE(s.getMiscFlag7());
  // The stored bit 7 means off, so a clear bit reads as true, and that is the default.
  EXPECT_EQ(word(428) & 0x80u, 0u);
  s.setMiscFlag7(false);
  EXPECT_EQ(word(428) & 0x80u, 0x80u);
  EXPECT_FALSE(s.getMiscFlag7());
  s.setMiscFlag7(true);
  // The remaining 0x8 is bit 3, MiscFlag3, which is on by default. Comparing the whole word shows
  // that it survived both calls.
  EXPECT_EQ(word(428), 0x8u);
}

TEST_F(DimStyleAccessors, SymbolSlotFlagsFillOrClearTheWholeSlot)
{
  struct Case
  {
    int slot;
    OdInt32 value;
    OdUInt32 slotBits;  // ~0u: unchanged
  };
  // The value is not a plain switch: 1, 2, 3 and -5 fill the slot and 0 clears it, but 4 is
  // nonzero and still changes nothing.
  const Case cases[] = {{0, 2, 0xF}, {3, 1, 0xF}, {7, -5, 0xF}, {5, 0, 0}, {0, 4, ~0u}, {2, 3, 0xF}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.slot);
    // No four-bit group of this pattern is 0 or 0xF, so both filling and clearing a slot are
    // visible. Filling slot 3 gives 0x1234F678, and clearing slot 5 gives 0x12045678.
    s.setU32(424, 0x12345678u);
    s.setSymbolSlotFlag(c.slot, c.value);
    const OdUInt32 mask = 0xFu << (4 * c.slot);
    if (c.slotBits == ~0u)
    {
      EXPECT_EQ(word(424), 0x12345678u);
      continue;
    }
    EXPECT_EQ(word(424) & mask, c.slotBits << (4 * c.slot));
    EXPECT_EQ(word(424) & ~mask, 0x12345678u & ~mask);
    EXPECT_EQ(s.getSymbolSlotFlag(c.slot), c.slotBits != 0);
  }
  // A filled slot 0 reads as symbol kind 3 through the symbol view.
  s.setU32(424, 0);
  s.setSymbolSlotFlag0(2);
  EXPECT_EQ(s.symbol(0).getType(), 3u);
  EXPECT_TRUE(s.getSymbolSlotFlag0());
}

TEST_F(DimStyleAccessors, TemplateAccessorsAddressTheirKindsWord)
{
  // Kind 10 keeps the word of tool index 9 (codes 1 to 11 count from 0).
  const std::size_t at10 = 156 + 4 * 9, at21 = 156 + 4 * 21;
  // Both words are cleared first, so that the whole word can be compared with just the fields
  // written below.
  s.setU32(at10, 0);
  s.setU32(at21, 0);
  // The type codes 50, 51 and 10 all lead to the same word. The values are written under one code
  // and read back under another, so a template changed for one of these kinds changes for the
  // others as well.
  s.setFirstTerminator(50, 3);
  s.setTextLocation(51, 2);
  s.setChordAlignFlag(10, true);
  EXPECT_EQ(word(at10), 3u | (2u << 24) | 0x80000000u);
  EXPECT_EQ(s.getFirstTerminator(10), 3u);
  EXPECT_EQ(s.getTextLocation(50), 2u);
  EXPECT_TRUE(s.getChordAlignFlag(51));
  // A type code outside the list addresses tool index 21.
  s.setSuffixSign(99, 13);
  s.setStackedFlag(99, true);
  EXPECT_EQ(word(at21), (5u << 16) | (1u << 15));
  EXPECT_EQ(s.getSuffixSign(200), 5u);
  // Each field stays in its bits.
  s.setU32(at10, 0);
  s.setLeftTerminator(10, 7);
  s.setRightTerminator(10, 1);
  s.setJointTerminator(10, 2);
  s.setPrefixSign(10, 4);
  s.setCenterMarkBottomFlag(10, true);
  // This fixes where the fields start: left terminator at bit 3, right at 6, joint at 9, prefix
  // sign at 12, and the centre mark flag at bit 30.
  EXPECT_EQ(word(at10), (7u << 3) | (1u << 6) | (2u << 9) | (4u << 12) | (1u << 30));
}

TEST_F(DimStyleAccessors, UnitsKeepTheOtherBitsOfTheirCodeWord)
{
  s.setU32(480, 0xFFFFFFC0u | 0x3Fu);
  OdDgDimUnitDefinition unit;
  unit.base = 1;
  unit.system = 2;
  unit.numerator = 1000.0;
  unit.denominator = 1.0;
  unit.label = L"mm";
  s.setPrimaryMasterUnit(unit);
  // The unit's two codes take three bits each, and the 26 bits above them must be kept. The word
  // starts as all ones and becomes 0xFFFFFFD1, with base 1 in the lowest bits and system 2 shifted
  // by 3.
  EXPECT_EQ(word(480), 0xFFFFFFC0u | 1u | (2u << 3));
  const OdDgDimUnitDefinition back = s.getPrimaryMasterUnit();
  EXPECT_EQ(back.base, 1u);
  EXPECT_EQ(back.system, 2u);
  EXPECT_EQ(back.numerator, 1000.0);
  EXPECT_EQ(back.label, OdString(L"mm"));
  unit.base = 3;
  s.setSecondarySubUnit(unit);
  // The unit entries are 24 bytes apart from offset 480, and the secondary sub unit is the fourth,
  // at 552. The setter doesn't report that the base 3 was replaced by 0.
  EXPECT_EQ(word(480 + 3 * 24) & 7u, 0u) << "a first code other than 1 is stored as 0";
  // A stored first code other than 1 reads as 0; the second code as stored.
  s.setU32(480 + 24, 5u | (6u << 3));
  EXPECT_EQ(s.getPrimarySubUnit().base, 0u);
  EXPECT_EQ(s.getPrimarySubUnit().system, 6u);
}

TEST_F(DimStyleAccessors, ObjectGettersCheckTheirOutParameters)
{
  CDGDimLineImp line;
  EXPECT_EQ(s.getDimLineSettings(&line), eOk);
  // The offset is changed after the settings object was filled, and that order is the point of the
  // check: a copy would still return the default 0.0. Such an object depends on the style and must
  // not be used once the style is gone.
  s.setStackOffset(2.5);
  EXPECT_EQ(line.getStackOffset(), 2.5) << "the view handed out reads this style's block";
  EXPECT_EQ(s.getDimLineSettings(static_cast<CDGDimLineImp*>(nullptr)), eInvalidInput);
  EXPECT_EQ(s.getLeaderSettings(static_cast<CDGDimLeaderSettings*>(nullptr)), eInvalidInput);

  OdRxObjectPtr tool = OdRxObjectPtr();
  // Indexes 1 and 19 are recognised but have no settings to give, while 0 and 20 are outside the
  // range, so a caller can tell the two apart by the result. In neither case is an object handed
  // out.
  EXPECT_EQ(s.getToolSettings(19, &tool), eNotImplementedYet);
  EXPECT_TRUE(tool.isNull());
  EXPECT_EQ(s.getToolSettings(1, &tool), eNotImplementedYet);
  EXPECT_EQ(s.getToolSettings(20, &tool), eInvalidIndex);
  EXPECT_EQ(s.getToolSettings(0, &tool), eInvalidIndex);
  // The index is a valid one, so this shows that a null out parameter is reported before the not
  // implemented result.
  EXPECT_EQ(s.getToolSettings(5, nullptr), eInvalidInput);

  CDGDimSymbol* symbol = nullptr;
  EXPECT_EQ(s.getSymbol(7, &symbol), eOk);
  // The pointer leads to the style's own symbol, not to a new object, so the caller must not
  // delete it.
  EXPECT_EQ(symbol, &s.symbol(7));
  EXPECT_EQ(s.getSymbol(8, &symbol), eInvalidInput);
  // The pointer was valid after the call for index 7, so the failing call itself has reset it. A
  // caller can't go on using an old symbol by mistake.
  EXPECT_EQ(symbol, nullptr);
  EXPECT_EQ(s.getSymbol(-1, &symbol), eInvalidInput);
  EXPECT_EQ(s.getSymbol(0, nullptr), eInvalidInput);
}

TEST_F(DimStyleAccessors, CellNamesAreThoseOfTheSymbolViews)
{
  // The name is written through the style and read through the symbol view, then the other way
  // round for symbol 5, so both directions have to reach the same stored name.
  s.setSymbol3CellName(L"ARROW");
  EXPECT_EQ(s.symbol(3).getName(), OdString(L"ARROW"));
  s.symbol(5).setName(L"DOT");
  EXPECT_EQ(s.getSymbol5CellName(), OdString(L"DOT"));
  EXPECT_EQ(s.getSymbolCellName(6), OdString());
}

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimStyleRecord.h"

// Every stored style answers through its accessors what its settings views
// read from the same bits.
TEST(DimStyleAccessorsFiles, StoredStylesReadAsTheViewsReadThem)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int styles = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path));
    }
    catch (const OdError&)
    {
      // A file that can't be read is passed over and doesn't fail the test by itself. If no file
      // yields a style, the count at the end stays 0 and fails it.
      continue;
    }
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      // The pointer returned by the cast is gone at the end of this statement, so rec is a bare
      // pointer. What keeps the element alive for the rest of the lambda is e, which must stay in
      // scope as long as rec is used.
      OdDgDimStyleTableRecord* rec = e.isNull() ? nullptr : OdDgDimStyleTableRecord::cast(e.get()).get();
      if (!rec)
        return;
      ++styles;
      CDGDimStyle s;
      // An ASSERT returns from the lambda, not from the test, so a style that fails to load ends
      // its own checks and the walk goes on with the next element. The style has been counted by
      // then.
      ASSERT_EQ(s.loadFrom(*rec), eOk);
      // The settings objects are declared after the style they are filled from, so they are
      // destroyed before it.
      CDGDimLineImp line;
      CDGDimExtSettings ext;
      CDGDimTerminatorSettings term;
      CDGToleranceSettings tol;
      CDGUnitsSettings units;
      ASSERT_EQ(s.getDimLineSettings(&line), eOk);
      ASSERT_EQ(s.getExtSettings(&ext), eOk);
      ASSERT_EQ(s.getTerminatorSettings(&term), eOk);
      ASSERT_EQ(s.getToleranceSettings(&tol), eOk);
      ASSERT_EQ(s.getUnitsSettings(&units), eOk);
      // Each pair reads one stored property along two paths, the style's accessor and a settings
      // object. No expected values are needed, so the check holds for whatever styles the files
      // contain.
      EXPECT_EQ(s.getDisplayFlag10(), line.getDisplayFlag10());
      EXPECT_EQ(s.getDisplayFlag28(), line.getDisplayFlag28());
      EXPECT_EQ(s.getDimLineColor(), line.getDimLineColor());
      EXPECT_EQ(s.getDimLineStyleEntryId(), line.getDimLineStyleEntryId());
      EXPECT_EQ(s.getStackOffset(), line.getStackOffset());
      EXPECT_EQ(s.getInnerLineFlag(), ext.getInnerLineFlag());
      EXPECT_EQ(s.getUseExtensionLineWeight(), ext.getUseExtensionLineWeight());
      EXPECT_EQ(s.getExtensionLineColor(), ext.getExtensionLineColor());
      EXPECT_EQ(s.getWitnessLineExtension(), ext.getWitnessLineExtension());
      EXPECT_EQ(s.getUseTerminatorWeight(), term.getUseTerminatorWeight());
      EXPECT_EQ(s.getTerminatorColor(), term.getTerminatorColor());
      EXPECT_EQ(s.getTerminatorWidth(), term.getTerminatorWidth());
      EXPECT_EQ(s.getMinLeader(), term.getMinLeader());
      EXPECT_EQ(s.getArrowheadType(), term.getArrowheadType());
      EXPECT_EQ(s.getTerminatorMode(), term.getTerminatorMode());
      EXPECT_EQ(s.getExtendedFlag11(), tol.getExtendedFlag11());
      EXPECT_EQ(s.getToleranceDistance2(), tol.getToleranceDistance2());
      EXPECT_EQ(s.getCharacterCode3(), tol.getCharacterCode3());
      EXPECT_EQ(s.getToleranceFactor3(), tol.getToleranceFactor3());
      EXPECT_EQ(s.getPrimaryAltFlag15(), units.getPrimaryAltFlag15());
      EXPECT_EQ(s.getExtendedFlag7(), units.getExtendedFlag7());
      EXPECT_EQ(s.getExtendedFlag9(), units.getExtendedFlag9());
      EXPECT_EQ(s.getPrimaryLabelDisplayMode(), units.getPrimaryLabelDisplayMode());
      EXPECT_EQ(s.getPrimaryAccuracy(), units.getPrimaryAccuracy());
      EXPECT_EQ(s.getPrimaryAltMode(), units.getPrimaryAltMode());
      // No settings object is involved here: the entry id is compared with the record the style
      // was loaded from.
      EXPECT_EQ(s.getEntryId(), rec->getEntryId());
    });
  }
  EXPECT_GT(styles, 0);
}
