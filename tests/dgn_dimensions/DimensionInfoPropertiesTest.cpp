// The record's settings kept in the info linkage: the named flags, the
// codes and the values, their defaults while the linkage is absent, which
// values a setter takes and when a setter brings the linkage into being.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dimensions/DgDimensionRecord.h"
#include "module/DgModule.h"

namespace
{
class DimensionInfoProperties : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

struct FlagRow
{
  const char* name;
  int word;
  int bit;
  bool (EDimension::*get)() const;
  void (EDimension::*set)(bool);
};

const std::vector<FlagRow>& flagRows()
{
  static const std::vector<FlagRow> rows = {
    {"A1", 5, 1, &EDimension::getInfoFlagA1, &EDimension::setInfoFlagA1},
    {"A9", 5, 9, &EDimension::getInfoFlagA9, &EDimension::setInfoFlagA9},
    {"A10", 5, 10, &EDimension::getInfoFlagA10, &EDimension::setInfoFlagA10},
    {"A11", 5, 11, &EDimension::getInfoFlagA11, &EDimension::setInfoFlagA11},
    {"A12", 5, 12, &EDimension::getInfoFlagA12, &EDimension::setInfoFlagA12},
    {"A13", 5, 13, &EDimension::getInfoFlagA13, &EDimension::setInfoFlagA13},
    {"A14", 5, 14, &EDimension::getInfoFlagA14, &EDimension::setInfoFlagA14},
    {"B15", 10, 15, &EDimension::getInfoFlagB15, &EDimension::setInfoFlagB15},
    {"B18", 10, 18, &EDimension::getInfoFlagB18, &EDimension::setInfoFlagB18},
    {"C3", 19, 3, &EDimension::getInfoFlagC3, &EDimension::setInfoFlagC3},
    {"C4", 19, 4, &EDimension::getInfoFlagC4, &EDimension::setInfoFlagC4},
    {"C5", 19, 5, &EDimension::getInfoFlagC5, &EDimension::setInfoFlagC5},
    {"C7", 19, 7, &EDimension::getInfoFlagC7, &EDimension::setInfoFlagC7},
    {"C8", 19, 8, &EDimension::getInfoFlagC8, &EDimension::setInfoFlagC8},
  };
  return rows;
}

OdUInt32 flagWord(const EDimension& r, int word)
{
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = r.getInfoLinkage(false);
  if (info.isNull())
    return 0;
  return word == 5 ? info->getFlagsA() : word == 10 ? info->getFlagsB() : info->getFlagsC();
}

bool wordPresent(const EDimension& r, int word)
{
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = r.getInfoLinkage(false);
  return !info.isNull() && ((info->getPresenceFlags() >> word) & 1u) != 0;
}
} // namespace

TEST_F(DimensionInfoProperties, EachNamedFlagIsItsWordsBitAndFalseMakesNoLinkage)
{
  for (const FlagRow& row : flagRows())
  {
    SCOPED_TRACE(row.name);
    EDimension r;
    r.setProxyCellValid(true);
    (r.*row.set)(false);
    EXPECT_FALSE(r.hasInfoLinkage());
    EXPECT_FALSE((r.*row.get)());
    EXPECT_FALSE(r.isProxyCellValid());

    (r.*row.set)(true);
    ASSERT_TRUE(r.hasInfoLinkage());
    EXPECT_TRUE((r.*row.get)());
    EXPECT_EQ(flagWord(r, row.word), 1u << row.bit);
    EXPECT_TRUE(wordPresent(r, row.word));
    // No other named flag answers for this bit.
    for (const FlagRow& other : flagRows())
    {
      if (&other == &row)
        continue;
      EXPECT_FALSE((r.*other.get)()) << other.name;
    }

    // Cleared again, the word goes absent but the linkage stays.
    (r.*row.set)(false);
    EXPECT_FALSE((r.*row.get)());
    EXPECT_FALSE(wordPresent(r, row.word));
    EXPECT_TRUE(r.hasInfoLinkage());
  }
}

TEST_F(DimensionInfoProperties, CodesHaveTheirDefaultsAndIgnoreValuesOutOfRange)
{
  struct Row
  {
    const char* name;
    OdUInt32 (EDimension::*get)() const;
    void (EDimension::*set)(OdUInt32);
    OdUInt32 absent;        // what a record without the linkage answers
    OdUInt32 largestTaken;  // values above it are ignored
  };
  const std::vector<Row> rows = {
    {"code8", &EDimension::getInfoCode8, &EDimension::setInfoCode8, 0, 7},
    {"codeB0", &EDimension::getInfoCodeB0, &EDimension::setInfoCodeB0, 1, 5},
    {"codeB3", &EDimension::getInfoCodeB3, &EDimension::setInfoCodeB3, 2, 1},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    EDimension fresh;
    EXPECT_EQ((fresh.*row.get)(), row.absent);
    // Just above the range: nothing made, the validity still goes.
    fresh.setProxyCellValid(true);
    (fresh.*row.set)(row.largestTaken + 1);
    EXPECT_FALSE(fresh.hasInfoLinkage());
    EXPECT_FALSE(fresh.isProxyCellValid());
    EXPECT_EQ((fresh.*row.get)(), row.absent);

    // Every value taken reads back, each on a record of its own.
    for (OdUInt32 v = 0; v <= row.largestTaken; ++v)
    {
      EDimension r;
      (r.*row.set)(v);
      EXPECT_TRUE(r.hasInfoLinkage()) << v;
      // Code B3's 0 leaves word B absent on a new linkage, which then
      // answers the absent value.
      const OdUInt32 expected = (row.get == &EDimension::getInfoCodeB3 && v == 0) ? row.absent : v;
      EXPECT_EQ((r.*row.get)(), expected) << v;
      // A value out of range later keeps the one stored.
      (r.*row.set)(row.largestTaken + 1);
      EXPECT_EQ((r.*row.get)(), expected) << v;
    }
  }
}

TEST_F(DimensionInfoProperties, TheEightStateCodeLivesInWordABitsTwoToFourAndFifteen)
{
  const OdUInt32 patterns[8] = {0x0000, 0x0010, 0x0004, 0x0018, 0x0014, 0x0008, 0x8000, 0x8010};
  for (OdUInt32 v = 0; v < 8; ++v)
  {
    EDimension r;
    r.setInfoFlagA1(true);
    r.setInfoCode8(v);
    EXPECT_EQ(flagWord(r, 5), patterns[v] | 0x2u) << v;
    // The flag beside it is untouched.
    EXPECT_TRUE(r.getInfoFlagA1()) << v;
  }
}

TEST_F(DimensionInfoProperties, CodeEightZeroMakesTheLinkageAndBThreeZeroLeavesWordBAbsent)
{
  EDimension a;
  a.setInfoCode8(0);
  EXPECT_TRUE(a.hasInfoLinkage());
  EXPECT_EQ(a.getInfoCode8(), 0u);
  EXPECT_TRUE(wordPresent(a, 5));

  EDimension b;
  b.setInfoCodeB3(0);
  EXPECT_TRUE(b.hasInfoLinkage());
  EXPECT_FALSE(wordPresent(b, 10));
  EXPECT_EQ(b.getInfoCodeB3(), 2u);
}

TEST_F(DimensionInfoProperties, ValuesTwoToFourAnswerOnlyWhenHeld)
{
  struct Row
  {
    const char* name;
    bool (EDimension::*get)(double&) const;
    void (EDimension::*set)(double);
    int presenceBit;
  };
  const std::vector<Row> rows = {
    {"value2", &EDimension::getInfoValue2, &EDimension::setInfoValue2, 7},
    {"value3", &EDimension::getInfoValue3, &EDimension::setInfoValue3, 8},
    {"value4", &EDimension::getInfoValue4, &EDimension::setInfoValue4, 9},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    EDimension r;
    double out = 42.5;
    EXPECT_FALSE((r.*row.get)(out));
    EXPECT_EQ(out, 42.5);
    // Any value is taken, zero and negative ones too.
    for (double v : {-3.25, 0.0, 7.5})
    {
      (r.*row.set)(v);
      ASSERT_TRUE((r.*row.get)(out)) << v;
      EXPECT_EQ(out, v);
      EXPECT_TRUE(wordPresent(r, row.presenceBit));
    }
    // The others stay absent.
    for (const Row& other : rows)
    {
      if (&other == &row)
        continue;
      EXPECT_FALSE((r.*other.get)(out)) << other.name;
    }
  }
}

TEST_F(DimensionInfoProperties, PositiveValuesAndFactorsKeepTheirRules)
{
  EDimension r;
  EXPECT_EQ(r.getInfoValue5(), 1.0);
  EXPECT_EQ(r.getInfoValue6(), 0.0);
  EXPECT_EQ(r.getInfoValue1(), 1.0);
  r.setInfoValue5(0.0);
  r.setInfoValue5(-1.0);
  r.setInfoValue6(0.0);
  r.setInfoValue1(1.0 + 1e-12);
  EXPECT_FALSE(r.hasInfoLinkage());
  r.setInfoValue1(2.0);
  r.setInfoValue1(1.0 + 1e-12);
  EXPECT_EQ(r.getInfoValue1(), 2.0);
  r.setInfoValue1(-2.0);
  EXPECT_EQ(r.getInfoValue1(), 2.0);

  // The 16-bit values by name are the positional pair.
  OdInt32 s = 9;
  EXPECT_FALSE(r.getInfoShort1(s));
  EXPECT_FALSE(r.getInfoShort2(s));
  EXPECT_EQ(s, 9);
  r.setInfoShort2(-4);
  EXPECT_FALSE(r.getInfoShort1(s));
  ASSERT_TRUE(r.getInfoShort2(s));
  EXPECT_EQ(s, -4);
  OdInt32 positional = 0;
  ASSERT_TRUE(r.getInfoShort(1, positional));
  EXPECT_EQ(positional, -4);
}

TEST_F(DimensionInfoProperties, ThePlacementCodeSharesBitNineOfTheFlagWord)
{
  // Mode 0 on a record whose flag word code is 0 stores code 1 and makes
  // no linkage; mode 2 then makes one and takes bit 9 away.
  EDimension r;
  r.setInfoCodeB20(0);
  EXPECT_FALSE(r.hasInfoLinkage());
  EXPECT_EQ((r.getDimFlags() >> 9) & 3u, 1u);
  EXPECT_EQ(r.getInfoCodeB20(), 0u);
  r.setInfoCodeB20(2);
  ASSERT_TRUE(r.hasInfoLinkage());
  EXPECT_EQ((r.getDimFlags() >> 9) & 3u, 0u);
  EXPECT_EQ(r.getInfoCodeB20(), 2u);
  // With the linkage, a mode other than 2 and 3 clears word B's code but
  // leaves word B present.
  r.setInfoCodeB20(1);
  EXPECT_EQ(r.getInfoCodeB20(), 1u);
  EXPECT_TRUE(wordPresent(r, 10));
  EXPECT_EQ(flagWord(r, 10) & 0x300000u, 0u);
  // The two names are one setting.
  r.setExtendedMode(3);
  EXPECT_EQ(r.getInfoCodeB20(), 3u);
  EXPECT_EQ(r.getExtendedMode(), 3u);

  // Bit 10 stays through every mode, and mode 1 on a centred record with
  // bit 10 set does uncentre it.
  for (OdUInt32 mode : {0u, 1u, 2u, 3u, 7u})
  {
    EDimension b;
    b.setDimFlags(3u << 9);
    b.setInfoCodeB20(mode);
    EXPECT_NE(b.getDimFlags() & (1u << 10), 0u) << mode;
    EXPECT_EQ(b.getInfoCodeB20(), mode > 3 ? 0u : mode) << mode;
  }
}

TEST_F(DimensionInfoProperties, TheThreeBitCodeWrittenAsItIsKeepsTheProxyCellValid)
{
  EDimension r;
  r.setProxyCellValid(true);
  r.setInfoCode3(0);
  EXPECT_TRUE(r.isProxyCellValid());
  EXPECT_FALSE(r.hasInfoLinkage());
  r.setInfoCode3(5);
  EXPECT_FALSE(r.isProxyCellValid());
  EXPECT_EQ(r.getInfoCode3(), 5u);
  r.setProxyCellValid(true);
  r.setInfoCode3(5);
  EXPECT_TRUE(r.isProxyCellValid());
}
