// Validating views over the 728-byte body of a dimension style. Each view
// holds only a pointer to the start of the body it edits (null for a view
// that belongs to no style): a change through a view is a change of the
// style's body, and the view always shows its current values. Unlike the
// plain field accessors, every setter checks its value and answers eOk, or
// eInvalidInput with nothing changed (also for a view without a body);
// getters of a view without a body answer 0 unless stated otherwise.
//
// Flag setters take exactly 1 (set) or 0 (clear); code setters take the
// value as an unsigned number and refuse one above the code's bound.
#pragma once

#include <cstddef>

#include "OdPlatformTypes.h"
#include "OdResult.h"

// The body fields the views share, with their positions.
namespace OdDgDimStyleBody
{
constexpr std::size_t kSize = 728;
constexpr std::size_t kAccuracyAt = 40;
constexpr std::size_t kLevelAt = 44;
constexpr std::size_t kGeneralFlagsAt = 48;
constexpr std::size_t kExtendedFlagsAt = 52;
constexpr std::size_t kTextHeightAt = 80;
constexpr std::size_t kToleranceDistance1At = 88;
constexpr std::size_t kToleranceDistance2At = 96;
constexpr std::size_t kToleranceFactor1At = 112;
constexpr std::size_t kWitnessOffsetAt = 120;
constexpr std::size_t kWitnessExtensionAt = 128;
constexpr std::size_t kScaleFactorAt = 136;
constexpr std::size_t kMinLeaderAt = 144;
constexpr std::size_t kDisplayFlagsAt = 152;
constexpr std::size_t kStackOffsetAt = 256;
constexpr std::size_t kCenterMarkSizeAt = 264;
constexpr std::size_t kUnitFormatWordAt = 274;
constexpr std::size_t kCharacterCodesAt = 276;
constexpr std::size_t kDimLineColorAt = 292;
constexpr std::size_t kDimLineWeightAt = 296;
constexpr std::size_t kTextColorAt = 300;
constexpr std::size_t kTextWeightAt = 304;
constexpr std::size_t kTextFontAt = 308;
constexpr std::size_t kFormatFlagsAt = 318;
constexpr std::size_t kDimLineStyleAt = 320;
constexpr std::size_t kTextLiftAt = 328;
constexpr std::size_t kTextMarginAt = 336;
constexpr std::size_t kToleranceFactor2At = 352;
constexpr std::size_t kToleranceFactor3At = 360;
constexpr std::size_t kTerminatorHeightAt = 368;
constexpr std::size_t kTerminatorWidthAt = 376;
constexpr std::size_t kTextWidthAt = 384;
constexpr std::size_t kOverrideFlagsAt = 392;
// Symbology triples: line style, weight, colour.
constexpr std::size_t kExtensionSymbologyAt = 400;
constexpr std::size_t kTerminatorSymbologyAt = 412;
constexpr std::size_t kPrimaryAltThresholdAt = 448;
constexpr std::size_t kPrimaryAltFormatAt = 452;
constexpr std::size_t kLeaderFlagsAt = 456;
// The alternate thresholds are held in ten-thousandths, by the style's own
// accessors and by the units view alike, so that both read one word alike.
constexpr double kAltThresholdScale = 10000.0;

// Accuracy codes a style may hold: the low seven bits 0, 1, 2, 4, 8, 16 or
// 32 (bit 7 free), 0x40 to 0x47, and 0xC0.
bool isAccuracyCode(OdUInt32 code);
// Label display modes: 0, 2, 3, 5, 7, 9 and 11.
bool isDisplayModeCode(OdUInt32 code);
} // namespace OdDgDimStyleBody

class CDGDimLineImp
{
public:
  explicit CDGDimLineImp(OdUInt8* body = nullptr) : m_body(body) {}
  virtual ~CDGDimLineImp() = default;
  void bind(OdUInt8* body) { m_body = body; }

  virtual bool getDisplayFlag10() const;
  virtual OdResult setDisplayFlag10(OdUInt32 value);
  virtual bool getDisplayFlag23() const;
  virtual OdResult setDisplayFlag23(OdUInt32 value);
  virtual bool getDisplayFlag11() const;
  virtual OdResult setDisplayFlag11(OdUInt32 value);
  virtual bool getDisplayFlag28() const;
  virtual OdResult setDisplayFlag28(OdUInt32 value);
  virtual OdUInt32 getDimLineStyleEntryId() const;
  virtual OdResult setDimLineStyleEntryId(OdUInt32 value);
  virtual OdUInt32 getDimLineColor() const;
  virtual OdResult setDimLineColor(OdUInt32 value);
  virtual OdUInt32 getDimLineWeight() const;
  virtual OdResult setDimLineWeight(OdUInt32 value);
  virtual double getStackOffset() const;
  virtual OdResult setStackOffset(double value);
  // eInvalidInput, the output untouched, for a null output.
  virtual OdResult getLevelEntryId(OdUInt32* value) const;

private:
  OdUInt8* m_body;
};

class CDGDimTextSettings
{
public:
  explicit CDGDimTextSettings(OdUInt8* body = nullptr) : m_body(body) {}
  virtual ~CDGDimTextSettings() = default;
  void bind(OdUInt8* body) { m_body = body; }

  // The text font: eInvalidInput for a null output; otherwise the output
  // is cleared before it is filled, and left 0 without a body.
  virtual OdResult getTextLong(OdUInt32* value) const;
  virtual OdUInt32 getTextCode() const;
  virtual OdResult setTextCode(OdUInt32 code);
  // Never 0 in a style (the reader reads 0 as 2): 1 to 3; 2 without a body.
  virtual OdUInt32 getTextPlacementCode() const;
  virtual OdResult setTextPlacementCode(OdUInt32 code);
  virtual double getTextDouble1() const;
  virtual OdResult setTextDouble1(double value);
  virtual double getTextDouble2() const;
  virtual OdResult setTextDouble2(double value);
  virtual bool getTextFlag14() const;
  virtual OdResult setTextFlag14(OdUInt32 value);
  virtual bool getTextFlag16() const;
  virtual OdResult setTextFlag16(OdUInt32 value);
  virtual bool getTextExtraFlag() const;
  virtual OdResult setTextExtraFlag(OdUInt32 value);
  virtual bool getTextFlag12() const;
  virtual OdResult setTextFlag12(OdUInt32 value);
  virtual bool getTextFlag13() const;
  virtual OdResult setTextFlag13(OdUInt32 value);
  virtual double getTextDouble3() const;
  virtual OdResult setTextDouble3(double value);
  virtual double getTextDouble4() const;
  virtual OdResult setTextDouble4(double value);
  virtual OdUInt32 getTextLong1() const;
  virtual OdResult setTextLong1(OdUInt32 value);
  virtual OdUInt32 getTextLong2() const;
  virtual OdResult setTextLong2(OdUInt32 value);
  // Flags 6 and 1 exclude each other: setting one clears the other.
  virtual bool getTextFlag6() const;
  virtual OdResult setTextFlag6(OdUInt32 value);
  virtual bool getTextFlag1() const;
  virtual OdResult setTextFlag1(OdUInt32 value);
  virtual bool getTextFlag22() const;
  virtual OdResult setTextFlag22(OdUInt32 value);

private:
  OdUInt8* m_body;
};

class CDGDimExtSettings
{
public:
  explicit CDGDimExtSettings(OdUInt8* body = nullptr) : m_body(body) {}
  virtual ~CDGDimExtSettings() = default;
  void bind(OdUInt8* body) { m_body = body; }

  virtual bool getUseExtensionLineColor() const;
  virtual OdResult setUseExtensionLineColor(OdUInt32 value);
  virtual bool getUseExtensionLineStyle() const;
  virtual OdResult setUseExtensionLineStyle(OdUInt32 value);
  virtual bool getUseExtensionLineWeight() const;
  virtual OdResult setUseExtensionLineWeight(OdUInt32 value);
  virtual OdUInt32 getExtensionLineStyle() const;
  virtual OdResult setExtensionLineStyle(OdUInt32 value);
  virtual OdUInt32 getExtensionLineColor() const;
  virtual OdResult setExtensionLineColor(OdUInt32 value);
  virtual OdUInt32 getExtensionLineWeight() const;
  virtual OdResult setExtensionLineWeight(OdUInt32 value);
  virtual double getWitnessLineOffset() const;
  virtual OdResult setWitnessLineOffset(double value);
  virtual double getWitnessLineExtension() const;
  virtual OdResult setWitnessLineExtension(double value);
  virtual bool getInnerLineFlag() const;
  virtual OdResult setInnerLineFlag(OdUInt32 value);

private:
  OdUInt8* m_body;
};

class CDGDimTerminatorSettings
{
public:
  explicit CDGDimTerminatorSettings(OdUInt8* body = nullptr) : m_body(body) {}
  virtual ~CDGDimTerminatorSettings() = default;
  void bind(OdUInt8* body) { m_body = body; }

  virtual bool getUseTerminatorColor() const;
  virtual OdResult setUseTerminatorColor(OdUInt32 value);
  virtual bool getUseTerminatorLineStyle() const;
  virtual OdResult setUseTerminatorLineStyle(OdUInt32 value);
  virtual bool getUseTerminatorWeight() const;
  virtual OdResult setUseTerminatorWeight(OdUInt32 value);
  virtual OdUInt32 getTerminatorLineStyle() const;
  virtual OdResult setTerminatorLineStyle(OdUInt32 value);
  virtual OdUInt32 getTerminatorColor() const;
  virtual OdResult setTerminatorColor(OdUInt32 value);
  virtual OdUInt32 getTerminatorWeight() const;
  virtual OdResult setTerminatorWeight(OdUInt32 value);
  virtual double getTerminatorHeight() const;
  virtual OdResult setTerminatorHeight(double value);
  virtual double getTerminatorWidth() const;
  virtual OdResult setTerminatorWidth(double value);
  virtual double getMinLeader() const;
  virtual OdResult setMinLeader(double value);
  // 0 to 3.
  virtual OdUInt32 getTerminatorMode() const;
  virtual OdResult setTerminatorMode(OdUInt32 code);
  // 0 to 2.
  virtual OdUInt32 getArrowheadType() const;
  virtual OdResult setArrowheadType(OdUInt32 code);

private:
  OdUInt8* m_body;
};

class CDGToleranceSettings
{
public:
  explicit CDGToleranceSettings(OdUInt8* body = nullptr) : m_body(body) {}
  virtual ~CDGToleranceSettings() = default;
  void bind(OdUInt8* body) { m_body = body; }

  virtual bool getExtendedFlag11() const;
  virtual OdResult setExtendedFlag11(OdUInt32 value);
  virtual double getToleranceDistance1() const;
  virtual OdResult setToleranceDistance1(double value);
  virtual double getToleranceDistance2() const;
  virtual OdResult setToleranceDistance2(double value);
  virtual bool getExtendedFlag15() const;
  virtual OdResult setExtendedFlag15(OdUInt32 value);
  virtual double getToleranceFactor1() const;
  virtual OdResult setToleranceFactor1(double value);
  // 16-bit codes: the low 16 bits of the value are kept.
  virtual OdUInt16 getCharacterCode3() const;
  virtual OdResult setCharacterCode3(OdUInt32 value);
  virtual OdUInt16 getCharacterCode4() const;
  virtual OdResult setCharacterCode4(OdUInt32 value);
  virtual double getToleranceFactor2() const;
  virtual OdResult setToleranceFactor2(double value);
  virtual double getToleranceFactor3() const;
  virtual OdResult setToleranceFactor3(double value);

private:
  OdUInt8* m_body;
};

class CDGUnitsSettings
{
public:
  explicit CDGUnitsSettings(OdUInt8* body = nullptr) : m_body(body) {}
  virtual ~CDGUnitsSettings() = default;
  void bind(OdUInt8* body) { m_body = body; }

  virtual bool getPrimaryAltFlag15() const;
  virtual OdResult setPrimaryAltFlag15(OdUInt32 value);
  // Only the bit itself: the override flag the record's own setter couples
  // to it stays as it is.
  virtual bool getExtendedFlag9() const;
  virtual OdResult setExtendedFlag9(OdUInt32 value);
  // No storage: 0 always; 0 and 1 answer eNotImplementedYet.
  virtual OdUInt32 getNotImplementedFlag1() const;
  virtual OdResult setNotImplementedFlag1(OdUInt32 value);
  virtual bool getExtendedFlag7() const;
  virtual OdResult setExtendedFlag7(OdUInt32 value);
  virtual OdUInt32 getPrimaryLabelDisplayMode() const;
  virtual OdResult setPrimaryLabelDisplayMode(OdUInt32 code);
  virtual OdUInt32 getPrimaryAccuracy() const;
  virtual OdResult setPrimaryAccuracy(OdUInt32 code);
  // 0 to 3.
  virtual OdUInt32 getPrimaryAltMode() const;
  virtual OdResult setPrimaryAltMode(OdUInt32 code);
  // Held in ten-thousandths (kAltThresholdScale), truncated toward zero;
  // 1000.0 without a body. A value whose scaled form does not fit the stored
  // word (or NaN) is refused.
  virtual double getPrimaryAltThreshold() const;
  virtual OdResult setPrimaryAltThreshold(double value);
  virtual OdUInt32 getPrimaryAltAccuracy() const;
  virtual OdResult setPrimaryAltAccuracy(OdUInt32 code);
  virtual OdUInt32 getPrimaryAltLabelDisplayMode() const;
  virtual OdResult setPrimaryAltLabelDisplayMode(OdUInt32 code);
  // Greater than 0; 1.0 without a body.
  virtual double getScaleFactor() const;
  virtual OdResult setScaleFactor(double value);
  virtual OdUInt32 getSecondaryAccuracy() const;
  virtual OdResult setSecondaryAccuracy(OdUInt32 code);
  // No storage: 0 always; the values that would pass their check answer
  // eNotImplementedYet, the others eInvalidInput.
  virtual OdUInt32 getNotImplementedCode2() const;
  virtual OdResult setNotImplementedCode2(OdUInt32 code);
  virtual double getNotImplementedValue3() const;
  virtual OdResult setNotImplementedValue3(double value);
  virtual OdUInt32 getNotImplementedAccuracy4() const;
  virtual OdResult setNotImplementedAccuracy4(OdUInt32 code);
  virtual OdUInt32 getNotImplementedFormat5() const;
  virtual OdResult setNotImplementedFormat5(OdUInt32 code);

private:
  OdUInt8* m_body;
};

class CDGDimUnitFormatSettings
{
public:
  explicit CDGDimUnitFormatSettings(OdUInt8* body = nullptr) : m_body(body) {}
  virtual ~CDGDimUnitFormatSettings() = default;
  void bind(OdUInt8* body) { m_body = body; }

  virtual bool getGeneralFlag7() const;
  virtual OdResult setGeneralFlag7(OdUInt32 value);
  // The same bit inverted: 1 clears it, 0 sets it.
  virtual bool getNotGeneralFlag7() const;
  virtual OdResult setNotGeneralFlag7(OdUInt32 value);
  virtual bool getFormatFlag0() const;
  virtual OdResult setFormatFlag0(OdUInt32 value);
  virtual bool getFormatFlag1() const;
  virtual OdResult setFormatFlag1(OdUInt32 value);
  // The raw stored codes, untranslated: accuracy 0 to 4, 6 and 7; format
  // 0 to 3.
  virtual OdUInt32 getFractionAccuracyCode() const;
  virtual OdResult setFractionAccuracyCode(OdUInt32 code);
  virtual OdUInt32 getUnitFormatCodeStored() const;
  virtual OdResult setUnitFormatCodeStored(OdUInt32 code);
  virtual bool getUseDecimalComma() const;
  virtual OdResult setUseDecimalComma(OdUInt32 value);
  virtual bool getOverrideFlag16() const;
  virtual OdResult setOverrideFlag16(OdUInt32 value);
  virtual bool getDisplayFlag3() const;
  virtual OdResult setDisplayFlag3(OdUInt32 value);
  virtual bool getDisplayFlag4() const;
  virtual OdResult setDisplayFlag4(OdUInt32 value);
  virtual bool getDisplayFlag30() const;
  virtual OdResult setDisplayFlag30(OdUInt32 value);
  virtual bool getDisplayFlag31() const;
  virtual OdResult setDisplayFlag31(OdUInt32 value);

private:
  OdUInt8* m_body;
};

class CDGDimPlacementSettings
{
public:
  explicit CDGDimPlacementSettings(OdUInt8* body = nullptr) : m_body(body) {}
  virtual ~CDGDimPlacementSettings() = default;
  void bind(OdUInt8* body) { m_body = body; }

  // 0 to 3.
  virtual OdUInt32 getPlacementCode() const;
  virtual OdResult setPlacementCode(OdUInt32 code);
  // Two bits in two words make the mode: 0, 1 or 2 (both bits set reads 0).
  virtual OdUInt32 getPlacementMode() const;
  virtual OdResult setPlacementMode(OdUInt32 mode);
  virtual bool getPlacementFlag24() const;
  virtual OdResult setPlacementFlag24(OdUInt32 value);
  virtual bool getPlacementFlag20() const;
  virtual OdResult setPlacementFlag20(OdUInt32 value);
  virtual bool getPlacementFlag21() const;
  virtual OdResult setPlacementFlag21(OdUInt32 value);
  virtual double getPlacementDouble() const;
  virtual OdResult setPlacementDouble(double value);

private:
  OdUInt8* m_body;
};

class CDGDimLeaderSettings
{
public:
  explicit CDGDimLeaderSettings(OdUInt8* body = nullptr) : m_body(body) {}
  virtual ~CDGDimLeaderSettings() = default;
  void bind(OdUInt8* body) { m_body = body; }

  virtual bool getLeaderFlag11() const;
  virtual OdResult setLeaderFlag11(OdUInt32 value);
  // 0 to 2.
  virtual OdUInt32 getLeaderCode9() const;
  virtual OdResult setLeaderCode9(OdUInt32 code);
  // 0 to 2.
  virtual OdUInt32 getLeaderCode4() const;
  virtual OdResult setLeaderCode4(OdUInt32 code);
  // 0 to 4.
  virtual OdUInt32 getLeaderCode0() const;
  virtual OdResult setLeaderCode0(OdUInt32 code);
  virtual bool getLeaderFlag8() const;
  virtual OdResult setLeaderFlag8(OdUInt32 value);

private:
  OdUInt8* m_body;
};
