// The settings views of a dimension style: each property lands in its own
// bits of the style's body and nowhere else, refused values change nothing,
// and a view without a body refuses every change.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "dimensions/DgDimStyleRecordBody.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"

namespace
{
typedef std::array<OdUInt8, CDGDimStyle::kBodySize> Body;

// A style whose body is a pattern of every byte value, so that a write to
// the wrong place or of the wrong width shows.
CDGDimStyle patternStyle()
{
  std::vector<OdUInt8> b(CDGDimStyle::kBodySize);
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<OdUInt8>(i * 37 + 11);
  // Bits 5-6 of the flags at 48 set, so the reader keeps the word.
  b[48] |= 0x60;
  CDGDimStyle s;
  EXPECT_EQ(s.readData(b.data(), b.size()), eOk);
  return s;
}

OdUInt32 word32(const Body& b, std::size_t at)
{
  OdUInt32 v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

double double64(const Body& b, std::size_t at)
{
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

// The bytes in which two bodies differ.
std::vector<std::size_t> changedBytes(const Body& a, const Body& b)
{
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      out.push_back(i);
  return out;
}

template <class View> using Bare = std::remove_reference_t<View>;

// A bit field of a 32-bit body word (a one-bit flag or a code).
struct FieldCase
{
  const char* name;
  std::function<OdResult(CDGDimStyle&, OdUInt32)> set;
  std::function<OdUInt32(CDGDimStyle&)> get;
  std::function<OdResult(OdUInt32)> setWithoutBody;
  std::function<OdUInt32()> getWithoutBody;
  std::size_t at;
  int shift;
  int width;
  std::vector<OdUInt32> valid;
  std::vector<OdUInt32> invalid;
};

#define VIEW_FIELD(View, Name, At, Shift, Width, Valid, Invalid)                                  \
  FieldCase                                                                                       \
  {                                                                                               \
    #Name, [](CDGDimStyle& s, OdUInt32 v) { return s.View().set##Name(v); },                      \
        [](CDGDimStyle& s) { return static_cast<OdUInt32>(s.View().get##Name()); },               \
        [](OdUInt32 v) {                                                                          \
          Bare<decltype(std::declval<CDGDimStyle&>().View())> none;                               \
          return none.set##Name(v);                                                               \
        },                                                                                        \
        []() {                                                                                    \
          Bare<decltype(std::declval<CDGDimStyle&>().View())> none;                               \
          return static_cast<OdUInt32>(none.get##Name());                                         \
        },                                                                                        \
        At, Shift, Width, std::vector<OdUInt32> Valid, std::vector<OdUInt32> Invalid              \
  }
#define VIEW_FLAG(View, Name, At, Bit) VIEW_FIELD(View, Name, At, Bit, 1, ({0, 1}), ({2, 0xFFFFFFFFu}))

const std::vector<OdUInt32> kAccuracyCodes = {0,    1,    2,    4,    8,    0x10, 0x20, 0x40, 0x41, 0x42,
                                              0x47, 0x80, 0x81, 0x82, 0x84, 0x88, 0x90, 0xA0, 0xC0};
const std::vector<OdUInt32> kNotAccuracyCodes = {3, 5, 0x48, 0x83, 0xC1, 0xC7, 0xFF, 0x100, 0x188, 0xFFFFFFFFu};

std::vector<FieldCase> fieldCases()
{
  return {
      // Dimension line.
      VIEW_FLAG(getDimLineSettings, DisplayFlag10, 152, 10),
      VIEW_FLAG(getDimLineSettings, DisplayFlag23, 152, 23),
      VIEW_FLAG(getDimLineSettings, DisplayFlag11, 152, 11),
      VIEW_FLAG(getDimLineSettings, DisplayFlag28, 152, 28),
      // Text.
      VIEW_FIELD(getTextSettings, TextCode, 52, 12, 2, ({0, 1, 2, 3}), ({4, 0xFFFFFFFFu})),
      VIEW_FIELD(getTextSettings, TextPlacementCode, 48, 5, 2, ({1, 2, 3}), ({0, 4, 7})),
      VIEW_FLAG(getTextSettings, TextFlag14, 152, 14),
      VIEW_FLAG(getTextSettings, TextFlag16, 152, 16),
      VIEW_FLAG(getTextSettings, TextExtraFlag, 392, 0),
      VIEW_FLAG(getTextSettings, TextFlag12, 152, 12),
      VIEW_FLAG(getTextSettings, TextFlag13, 152, 13),
      VIEW_FLAG(getTextSettings, TextFlag22, 152, 22),
      // Extension lines.
      VIEW_FLAG(getExtSettings, UseExtensionLineColor, 392, 3),
      VIEW_FLAG(getExtSettings, UseExtensionLineStyle, 392, 1),
      VIEW_FLAG(getExtSettings, UseExtensionLineWeight, 392, 2),
      VIEW_FLAG(getExtSettings, InnerLineFlag, 152, 0),
      // Terminators.
      VIEW_FLAG(getTerminatorSettings, UseTerminatorColor, 392, 7),
      VIEW_FLAG(getTerminatorSettings, UseTerminatorLineStyle, 392, 5),
      VIEW_FLAG(getTerminatorSettings, UseTerminatorWeight, 392, 6),
      VIEW_FIELD(getTerminatorSettings, TerminatorMode, 152, 25, 2, ({0, 1, 2, 3}), ({4, 0xFFFFFFFFu})),
      VIEW_FIELD(getTerminatorSettings, ArrowheadType, 152, 18, 2, ({0, 1, 2}), ({3, 4})),
      // Tolerance.
      VIEW_FLAG(getToleranceSettings, ExtendedFlag11, 52, 11),
      VIEW_FLAG(getToleranceSettings, ExtendedFlag15, 52, 15),
      // Units.
      VIEW_FLAG(getUnitsSettings, PrimaryAltFlag15, 452, 15),
      VIEW_FLAG(getUnitsSettings, ExtendedFlag9, 52, 9),
      VIEW_FLAG(getUnitsSettings, ExtendedFlag7, 52, 7),
      VIEW_FIELD(getUnitsSettings, PrimaryLabelDisplayMode, 52, 27, 4, ({0, 2, 3, 5, 7, 9, 11}),
                 ({1, 4, 6, 8, 10, 12, 15, 16})),
      VIEW_FIELD(getUnitsSettings, PrimaryAccuracy, 40, 0, 8, (kAccuracyCodes), (kNotAccuracyCodes)),
      VIEW_FIELD(getUnitsSettings, SecondaryAccuracy, 40, 8, 8, (kAccuracyCodes), (kNotAccuracyCodes)),
      VIEW_FIELD(getUnitsSettings, PrimaryAltMode, 452, 4, 2, ({0, 1, 2, 3}), ({4})),
      VIEW_FIELD(getUnitsSettings, PrimaryAltAccuracy, 452, 16, 8, (kAccuracyCodes), (kNotAccuracyCodes)),
      VIEW_FIELD(getUnitsSettings, PrimaryAltLabelDisplayMode, 452, 0, 4, ({0, 2, 3, 5, 7, 9, 11}), ({1, 4, 12})),
      // Unit format: the 16-bit word at 274 is the high half of the word at 272.
      VIEW_FLAG(getUnitFormatSettings, GeneralFlag7, 48, 7),
      VIEW_FIELD(getUnitFormatSettings, FractionAccuracyCode, 272, 24, 3, ({0, 1, 2, 3, 4, 6, 7}), ({5, 8, 15})),
      VIEW_FIELD(getUnitFormatSettings, UnitFormatCodeStored, 272, 16, 3, ({0, 1, 2, 3}), ({4, 7})),
      VIEW_FLAG(getUnitFormatSettings, UseDecimalComma, 152, 5),
      VIEW_FLAG(getUnitFormatSettings, OverrideFlag16, 392, 16),
      VIEW_FLAG(getUnitFormatSettings, DisplayFlag3, 152, 3),
      VIEW_FLAG(getUnitFormatSettings, DisplayFlag4, 152, 4),
      VIEW_FLAG(getUnitFormatSettings, DisplayFlag30, 152, 30),
      VIEW_FLAG(getUnitFormatSettings, DisplayFlag31, 152, 31),
      VIEW_FLAG(getUnitFormatSettings, FormatFlag0, 316, 16),
      VIEW_FLAG(getUnitFormatSettings, FormatFlag1, 316, 17),
      // Placement.
      VIEW_FIELD(getPlacementSettings, PlacementCode, 48, 0, 2, ({0, 1, 2, 3}), ({4})),
      VIEW_FLAG(getPlacementSettings, PlacementFlag24, 152, 24),
      VIEW_FLAG(getPlacementSettings, PlacementFlag20, 152, 20),
      VIEW_FLAG(getPlacementSettings, PlacementFlag21, 152, 21),
      // Leader.
      VIEW_FLAG(getLeaderSettings, LeaderFlag11, 456, 11),
      VIEW_FIELD(getLeaderSettings, LeaderCode9, 456, 9, 2, ({0, 1, 2}), ({3})),
      VIEW_FIELD(getLeaderSettings, LeaderCode4, 456, 4, 2, ({0, 1, 2}), ({3})),
      VIEW_FIELD(getLeaderSettings, LeaderCode0, 456, 0, 3, ({0, 1, 2, 3, 4}), ({5, 7, 8})),
      VIEW_FLAG(getLeaderSettings, LeaderFlag8, 456, 8),
  };
}

// A plain 32-bit or 16-bit value or a double at its position.
struct ValueCase
{
  const char* name;
  std::function<OdResult(CDGDimStyle&, double)> set;
  std::function<double(CDGDimStyle&)> get;
  std::function<OdResult(double)> setWithoutBody;
  std::function<double()> getWithoutBody;
  std::size_t at;
  int kind; // 0 32-bit, 1 16-bit, 2 double
};

#define VIEW_VALUE(View, Name, Type, At, Kind)                                                    \
  ValueCase                                                                                       \
  {                                                                                               \
    #Name, [](CDGDimStyle& s, double v) { return s.View().set##Name(static_cast<Type>(v)); },      \
        [](CDGDimStyle& s) { return static_cast<double>(s.View().get##Name()); },                 \
        [](double v) {                                                                            \
          Bare<decltype(std::declval<CDGDimStyle&>().View())> none;                               \
          return none.set##Name(static_cast<Type>(v));                                            \
        },                                                                                        \
        []() {                                                                                    \
          Bare<decltype(std::declval<CDGDimStyle&>().View())> none;                               \
          return static_cast<double>(none.get##Name());                                           \
        },                                                                                        \
        At, Kind                                                                                  \
  }

std::vector<ValueCase> valueCases()
{
  return {
      VIEW_VALUE(getDimLineSettings, DimLineStyleEntryId, OdUInt32, 320, 0),
      VIEW_VALUE(getDimLineSettings, DimLineColor, OdUInt32, 292, 0),
      VIEW_VALUE(getDimLineSettings, DimLineWeight, OdUInt32, 296, 0),
      VIEW_VALUE(getDimLineSettings, StackOffset, double, 256, 2),
      VIEW_VALUE(getTextSettings, TextDouble1, double, 328, 2),
      VIEW_VALUE(getTextSettings, TextDouble2, double, 336, 2),
      VIEW_VALUE(getTextSettings, TextDouble3, double, 80, 2),
      VIEW_VALUE(getTextSettings, TextDouble4, double, 384, 2),
      VIEW_VALUE(getTextSettings, TextLong1, OdUInt32, 300, 0),
      VIEW_VALUE(getTextSettings, TextLong2, OdUInt32, 304, 0),
      VIEW_VALUE(getExtSettings, ExtensionLineStyle, OdUInt32, 400, 0),
      VIEW_VALUE(getExtSettings, ExtensionLineWeight, OdUInt32, 404, 0),
      VIEW_VALUE(getExtSettings, ExtensionLineColor, OdUInt32, 408, 0),
      VIEW_VALUE(getExtSettings, WitnessLineOffset, double, 120, 2),
      VIEW_VALUE(getExtSettings, WitnessLineExtension, double, 128, 2),
      VIEW_VALUE(getTerminatorSettings, TerminatorLineStyle, OdUInt32, 412, 0),
      VIEW_VALUE(getTerminatorSettings, TerminatorWeight, OdUInt32, 416, 0),
      VIEW_VALUE(getTerminatorSettings, TerminatorColor, OdUInt32, 420, 0),
      VIEW_VALUE(getTerminatorSettings, TerminatorHeight, double, 368, 2),
      VIEW_VALUE(getTerminatorSettings, TerminatorWidth, double, 376, 2),
      VIEW_VALUE(getTerminatorSettings, MinLeader, double, 144, 2),
      VIEW_VALUE(getToleranceSettings, ToleranceDistance1, double, 88, 2),
      VIEW_VALUE(getToleranceSettings, ToleranceDistance2, double, 96, 2),
      VIEW_VALUE(getToleranceSettings, ToleranceFactor1, double, 112, 2),
      VIEW_VALUE(getToleranceSettings, ToleranceFactor2, double, 352, 2),
      VIEW_VALUE(getToleranceSettings, ToleranceFactor3, double, 360, 2),
      VIEW_VALUE(getToleranceSettings, CharacterCode3, OdUInt32, 280, 1),
      VIEW_VALUE(getToleranceSettings, CharacterCode4, OdUInt32, 282, 1),
      VIEW_VALUE(getPlacementSettings, PlacementDouble, double, 264, 2),
  };
}
} // namespace

TEST(DimStyleSettings, EveryFieldLandsInItsOwnBitsAndRefusesWhatIsOutOfRange)
{
  for (const FieldCase& c : fieldCases())
  {
    SCOPED_TRACE(c.name);
    const OdUInt32 mask = (c.width == 32 ? 0xFFFFFFFFu : ((1u << c.width) - 1u)) << c.shift;
    for (OdUInt32 v : c.valid)
    {
      CDGDimStyle s = patternStyle();
      const Body before = s.body();
      ASSERT_EQ(c.set(s, v), eOk) << v;
      const Body after = s.body();
      EXPECT_EQ((word32(after, c.at) & mask) >> c.shift, v) << v;
      // Nothing but the field's bits changed.
      EXPECT_EQ(word32(after, c.at) & ~mask, word32(before, c.at) & ~mask) << v;
      for (std::size_t at : changedBytes(before, after))
        EXPECT_TRUE(at >= c.at && at < c.at + 4) << v << " changed byte " << at;
      EXPECT_EQ(c.get(s), v);
    }
    for (OdUInt32 v : c.invalid)
    {
      CDGDimStyle s = patternStyle();
      const Body before = s.body();
      const OdUInt32 was = c.get(s);
      EXPECT_EQ(c.set(s, v), eInvalidInput) << v;
      EXPECT_TRUE(s.body() == before) << v;
      EXPECT_EQ(c.get(s), was);
    }
    EXPECT_EQ(c.setWithoutBody(c.valid.back()), eInvalidInput);
  }
}

TEST(DimStyleSettings, ValuesAreStoredAtTheirPositionsUnchecked)
{
  for (const ValueCase& c : valueCases())
  {
    SCOPED_TRACE(c.name);
    for (double v : {0.0, 7.0, 65535.0, c.kind == 2 ? -2.75 : 4000000000.0})
    {
      if (c.kind == 1 && v > 65535.0)
        continue;
      CDGDimStyle s = patternStyle();
      const Body before = s.body();
      ASSERT_EQ(c.set(s, v), eOk);
      const Body after = s.body();
      const std::size_t width = c.kind == 2 ? 8 : c.kind == 1 ? 2 : 4;
      for (std::size_t at : changedBytes(before, after))
        EXPECT_TRUE(at >= c.at && at < c.at + width) << v << " changed byte " << at;
      if (c.kind == 2)
        EXPECT_EQ(double64(after, c.at), v);
      else if (c.kind == 1)
        EXPECT_EQ(static_cast<double>(after[c.at] | (after[c.at + 1] << 8)), v);
      else
        EXPECT_EQ(static_cast<double>(word32(after, c.at)), v);
      EXPECT_EQ(c.get(s), v);
    }
    EXPECT_EQ(c.setWithoutBody(1.0), eInvalidInput);
    EXPECT_EQ(c.getWithoutBody(), 0.0);
  }
}

TEST(DimStyleSettings, ViewsWithoutABodyAnswerTheirNeutralValues)
{
  for (const FieldCase& c : fieldCases())
    EXPECT_EQ(c.getWithoutBody(), std::string(c.name) == "TextPlacementCode" ? 2u : 0u) << c.name;
  CDGUnitsSettings units;
  EXPECT_EQ(units.getScaleFactor(), 1.0);
  EXPECT_EQ(units.getPrimaryAltThreshold(), 1000.0);
  EXPECT_EQ(units.setPrimaryAltThreshold(1.0), eInvalidInput);
  EXPECT_EQ(units.setScaleFactor(2.0), eInvalidInput);
  EXPECT_EQ(units.setNotImplementedFlag1(0), eInvalidInput);
  EXPECT_EQ(units.setNotImplementedValue3(0.0), eInvalidInput);
  CDGDimTextSettings text;
  OdUInt32 font = 77;
  EXPECT_EQ(text.getTextLong(&font), eInvalidInput);
  EXPECT_EQ(font, 0u);
  CDGDimLineImp line;
  OdUInt32 level = 77;
  EXPECT_EQ(line.getLevelEntryId(&level), eInvalidInput);
  EXPECT_EQ(level, 77u);
  CDGDimPlacementSettings placement;
  EXPECT_EQ(placement.setPlacementMode(1), eInvalidInput);
  EXPECT_EQ(placement.getPlacementMode(), 0u);
  CDGDimUnitFormatSettings format;
  EXPECT_FALSE(format.getNotGeneralFlag7());
  EXPECT_EQ(format.setNotGeneralFlag7(1), eInvalidInput);
}

TEST(DimStyleSettings, CoupledAndInvertedFlags)
{
  CDGDimStyle s;
  s.setDefaults();
  // Text flags 6 and 1 exclude each other.
  CDGDimTextSettings& text = s.getTextSettings();
  ASSERT_EQ(text.setTextFlag1(1), eOk);
  ASSERT_EQ(text.setTextFlag6(1), eOk);
  EXPECT_TRUE(text.getTextFlag6());
  EXPECT_FALSE(text.getTextFlag1());
  ASSERT_EQ(text.setTextFlag1(1), eOk);
  EXPECT_FALSE(text.getTextFlag6());
  EXPECT_TRUE(text.getTextFlag1());
  // Clearing one leaves the other.
  ASSERT_EQ(text.setTextFlag6(0), eOk);
  EXPECT_TRUE(text.getTextFlag1());
  EXPECT_EQ(text.setTextFlag6(2), eInvalidInput);
  EXPECT_TRUE(text.getTextFlag1());
  EXPECT_EQ(s.u32(152) & 0x42u, 0x02u);
  // Text code 2 sets bit 13 and clears bit 12.
  ASSERT_EQ(text.setTextCode(3), eOk);
  ASSERT_EQ(text.setTextCode(2), eOk);
  EXPECT_EQ(s.u32(52) & 0x3000u, 0x2000u);

  // The inverted bit 7 of the flags at 48.
  CDGDimUnitFormatSettings& format = s.getUnitFormatSettings();
  ASSERT_TRUE(format.getGeneralFlag7());
  ASSERT_EQ(format.setNotGeneralFlag7(1), eOk);
  EXPECT_FALSE(format.getGeneralFlag7());
  EXPECT_TRUE(format.getNotGeneralFlag7());
  EXPECT_EQ(s.u32(48) & 0x80u, 0u);
  ASSERT_EQ(format.setNotGeneralFlag7(0), eOk);
  EXPECT_EQ(s.u32(48) & 0x80u, 0x80u);
  EXPECT_EQ(format.setNotGeneralFlag7(2), eInvalidInput);
  EXPECT_EQ(s.u32(48) & 0x80u, 0x80u);

  // The placement mode is made of bit 2 at 48 (A) and bit 2 at 152 (B).
  CDGDimPlacementSettings& placement = s.getPlacementSettings();
  struct Mode
  {
    OdUInt32 mode;
    OdUInt32 a, b;
  };
  for (const Mode m : {Mode{2, 4, 0}, Mode{1, 0, 4}, Mode{0, 0, 0}})
  {
    ASSERT_EQ(placement.setPlacementMode(m.mode), eOk);
    EXPECT_EQ(s.u32(48) & 4u, m.a) << m.mode;
    EXPECT_EQ(s.u32(152) & 4u, m.b) << m.mode;
    EXPECT_EQ(placement.getPlacementMode(), m.mode);
  }
  EXPECT_EQ(placement.setPlacementMode(3), eInvalidInput);
  s.setU32(48, s.u32(48) | 4u);
  s.setU32(152, s.u32(152) | 4u);
  EXPECT_EQ(placement.getPlacementMode(), 0u);
}

TEST(DimStyleSettings, UnitsRulesAndThresholdScale)
{
  CDGDimStyle s;
  s.setDefaults();
  CDGUnitsSettings& units = s.getUnitsSettings();
  EXPECT_EQ(units.getPrimaryAccuracy(), 0x88u);
  EXPECT_EQ(units.getSecondaryAccuracy(), 0x88u);
  EXPECT_EQ(units.getPrimaryAltAccuracy(), 0x88u);
  EXPECT_EQ(units.getScaleFactor(), 1.0);

  // Ten-thousandths, truncated toward zero, as the style's own accessor of
  // the same word counts them: a value written through either reads back the
  // same through both.
  struct ThresholdCase
  {
    double written;
    OdUInt32 stored;
    double read;
  };
  const ThresholdCase thresholds[] = {
      {2.5, 25000u, 2.5},
      {1.00009, 10000u, 1.0},
      {-0.00019, 0xFFFFFFFFu, 4294967295.0 / 10000.0},
      {0.0, 0u, 0.0},
      {400000.0, 4000000000u, 400000.0},
  };
  for (const ThresholdCase& c : thresholds)
  {
    ASSERT_EQ(units.setPrimaryAltThreshold(c.written), eOk) << c.written;
    EXPECT_EQ(s.u32(448), c.stored) << c.written;
    EXPECT_DOUBLE_EQ(units.getPrimaryAltThreshold(), c.read) << c.written;
    EXPECT_DOUBLE_EQ(s.getPrimaryAltThreshold(), c.read) << c.written;
    s.setU32(448, 0x5A5A5A5Au);
    s.setPrimaryAltThreshold(c.written);
    EXPECT_EQ(s.u32(448), c.stored) << "style accessor " << c.written;
    EXPECT_DOUBLE_EQ(units.getPrimaryAltThreshold(), c.read) << c.written;
  }
  // Values the stored word cannot hold are refused, not wrapped.
  s.setU32(448, 1234);
  for (double v : {std::nan(""), 1e12, -1e12, 430000.0, -214749.0, std::numeric_limits<double>::infinity()})
  {
    EXPECT_EQ(units.setPrimaryAltThreshold(v), eInvalidInput) << v;
    EXPECT_EQ(s.u32(448), 1234u);
  }

  for (double v : {0.0, -1.0, std::nan("")})
  {
    EXPECT_EQ(units.setScaleFactor(v), eInvalidInput) << v;
    EXPECT_EQ(units.getScaleFactor(), 1.0);
  }
  ASSERT_EQ(units.setScaleFactor(0.001), eOk);
  EXPECT_EQ(units.getScaleFactor(), 0.001);

  // Bit 9 alone; the override flags stay.
  const OdUInt32 overrides = s.u32(392);
  ASSERT_EQ(units.setExtendedFlag9(1), eOk);
  EXPECT_EQ(s.u32(52) & 0x200u, 0x200u);
  EXPECT_EQ(s.u32(392), overrides);

  // The properties without storage.
  const Body before = s.body();
  struct NotStored
  {
    std::function<OdResult(OdUInt32)> set;
    OdUInt32 passes, fails;
  };
  for (const NotStored& n : {NotStored{[&](OdUInt32 v) { return units.setNotImplementedFlag1(v); }, 1, 2},
                             NotStored{[&](OdUInt32 v) { return units.setNotImplementedCode2(v); }, 3, 4},
                             NotStored{[&](OdUInt32 v) { return units.setNotImplementedAccuracy4(v); }, 0x42, 0x83},
                             NotStored{[&](OdUInt32 v) { return units.setNotImplementedFormat5(v); }, 11, 1}})
  {
    EXPECT_EQ(n.set(n.passes), eNotImplementedYet);
    EXPECT_EQ(n.set(n.fails), eInvalidInput);
  }
  EXPECT_EQ(units.setNotImplementedValue3(2.0), eNotImplementedYet);
  EXPECT_TRUE(s.body() == before);
  EXPECT_EQ(units.getNotImplementedFlag1(), 0u);
  EXPECT_EQ(units.getNotImplementedCode2(), 0u);
  EXPECT_EQ(units.getNotImplementedValue3(), 0.0);
  EXPECT_EQ(units.getNotImplementedAccuracy4(), 0u);
  EXPECT_EQ(units.getNotImplementedFormat5(), 0u);
}

TEST(DimStyleSettings, OutputsAndReadOnlyFields)
{
  CDGDimStyle s = patternStyle();
  OdUInt32 level = 0;
  ASSERT_EQ(s.getDimLineSettings().getLevelEntryId(&level), eOk);
  EXPECT_EQ(level, s.u32(44));
  EXPECT_EQ(s.getDimLineSettings().getLevelEntryId(nullptr), eInvalidInput);
  OdUInt32 font = 0;
  ASSERT_EQ(s.getTextSettings().getTextLong(&font), eOk);
  EXPECT_EQ(font, s.u32(308));
  EXPECT_EQ(s.getTextSettings().getTextLong(nullptr), eInvalidInput);
  // A character code keeps its low 16 bits.
  ASSERT_EQ(s.getToleranceSettings().setCharacterCode3(0x12345), eOk);
  EXPECT_EQ(s.u16(280), 0x2345);
}

TEST(DimStyleSettings, ViewsFollowTheStyleAcrossCopiesAndReads)
{
  CDGDimStyle a;
  a.setDefaults();
  CDGDimStyle b(a);
  ASSERT_EQ(b.getLeaderSettings().setLeaderCode0(4), eOk);
  EXPECT_EQ(b.u32(456) & 7u, 4u);
  EXPECT_EQ(a.u32(456) & 7u, 0u);
  a = b;
  ASSERT_EQ(a.getLeaderSettings().setLeaderCode0(3), eOk);
  EXPECT_EQ(a.u32(456) & 7u, 3u);
  EXPECT_EQ(b.u32(456) & 7u, 4u);
  // A read replaces the body behind the same views.
  std::vector<OdUInt8> body(b.body().begin(), b.body().end());
  body[456] = 2;
  ASSERT_EQ(a.readData(body.data(), body.size()), eOk);
  EXPECT_EQ(a.getLeaderSettings().getLeaderCode0(), 2u);
}
