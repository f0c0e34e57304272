/*
 * Reads and writes single settings inside the raw body of a dimension style, through views that
 * share one block of bytes and keep no copy of their own. An accessor names a byte position, and
 * for packed settings a bit shift and width; the helpers at the top do the masking and reach the
 * bytes through OdByteReader and OdByteWriter. Four macros generate the plain accessor pairs,
 * while settings with a special default, coupled bits or a stricter check are written out by hand.
 * Setters finish their checks before the first write, so a refused value leaves the body as it
 * was.
 */
#include "dimensions/DgDimStyleSettings.h"

#include <cmath>
#include <cstring>

#include "OdByteReader.h"
#include "OdByteWriter.h"

namespace
{
using namespace OdDgDimStyleBody;

// Every view reads through the checked reader over the whole body, so an
// offset past its end throws instead of reading the bytes behind it.
OdByteReader bodyReader(const OdUInt8* b) { return OdByteReader(b, kSize); }

// These six accessors take the block's length from kSize, not from the caller, so b must point to
// a full 728-byte body; a shorter buffer would go unnoticed. They do not test b for null, which is
// left to the callers.
OdUInt32 u32(const OdUInt8* b, std::size_t at) { return bodyReader(b).u32At(at); }
void setU32(OdUInt8* b, std::size_t at, OdUInt32 v) { OdByteWriter(b, kSize).u32At(at, v); }
OdUInt16 u16(const OdUInt8* b, std::size_t at) { return bodyReader(b).u16At(at); }
void setU16(OdUInt8* b, std::size_t at, OdUInt16 v) { OdByteWriter(b, kSize).u16At(at, v); }
double dbl(const OdUInt8* b, std::size_t at) { return bodyReader(b).doubleAt(at); }
void setDbl(OdUInt8* b, std::size_t at, double v) { OdByteWriter(b, kSize).doubleAt(at, v); }

// A field of `width` bits at `shift` of the 32-bit word at `at`.
OdUInt32 field(const OdUInt8* b, std::size_t at, int shift, int width)
{
  // Without a body the field reads 0, which also makes bit() answer false.
  if (!b)
    return 0;
  // Valid for widths below 32, since shifting 1u by 32 is undefined; the widest field used here
  // has 8 bits. With shift 5 and width 2, a word of 0x60 gives 3.
  return (u32(b, at) >> shift) & ((1u << width) - 1u);
}
// Merges the code into the word and keeps the other bits, because several views have settings in
// the same word. There is no null check, so a caller must have tested b first.
void putField(OdUInt8* b, std::size_t at, int shift, int width, OdUInt32 code)
{
  // Shift 18 and width 2 give the mask 0xC0000. The shifted code is masked as well, so an
  // oversized code cannot spill into neighbouring bits.
  const OdUInt32 mask = ((1u << width) - 1u) << shift;
  setU32(b, at, (u32(b, at) & ~mask) | ((code << shift) & mask));
}
bool bit(const OdUInt8* b, std::size_t at, int shift)
{
  return field(b, at, shift, 1) != 0;
}
// 1 sets, 0 clears, anything else is refused.
OdResult setBit(OdUInt8* b, std::size_t at, int shift, OdUInt32 value)
{
  if (!b || value > 1)
    return eInvalidInput;
  putField(b, at, shift, 1, value);
  return eOk;
}
// The bound may be tighter than the width: ArrowheadType has two bits and a bound of 2, so 3 would
// fit but is refused. Getters do not apply the bound and return whatever the bits hold.
OdResult setCode(OdUInt8* b, std::size_t at, int shift, int width, OdUInt32 code, OdUInt32 bound)
{
  if (!b || code > bound)
    return eInvalidInput;
  putField(b, at, shift, width, code);
  return eOk;
}
OdUInt32 word(const OdUInt8* b, std::size_t at)
{
  return b ? u32(b, at) : 0u;
}
OdResult setWord(OdUInt8* b, std::size_t at, OdUInt32 v)
{
  if (!b)
    return eInvalidInput;
  setU32(b, at, v);
  return eOk;
}
// The last argument is the answer for a view without a body; getScaleFactor passes 1.0, the macro
// getters leave it at 0.0.
double value(const OdUInt8* b, std::size_t at, double without = 0.0)
{
  return b ? dbl(b, at) : without;
}
OdResult setValue(OdUInt8* b, std::size_t at, double v)
{
  if (!b)
    return eInvalidInput;
  setDbl(b, at, v);
  return eOk;
}
} // namespace

bool OdDgDimStyleBody::isAccuracyCode(OdUInt32 code)
{
  // Must come before the masking below, or 0x100 would lose its high bit and pass as 0.
  if (code > 0xFF)
    return false;
  // Dropping bit 7 lets each of these codes through with or without it: 0x08 and 0x88 both reach
  // case 8.
  switch (code & 0x7Fu)
  {
  case 0: case 1: case 2: case 4: case 8: case 16: case 32:
    return true;
  default:
    // Tests the whole code again, not the masked one. 0x41 passes by the range and 0xC0 by the
    // equality, while 0xC1 is refused although its low seven bits equal those of 0x41.
    return (code >= 0x40 && code <= 0x47) || code == 0xC0;
  }
}

bool OdDgDimStyleBody::isDisplayModeCode(OdUInt32 code)
{
  // Bit n of 0xAAD is set when mode n is allowed: binary 1010 1010 1101 has bits 0, 2, 3, 5, 7, 9
  // and 11. The range test comes first because a shift by 32 or more would be undefined.
  return code <= 11 && ((0xAADu >> code) & 1u) != 0;
}

// One bit of a 32-bit word, exposed as a bool getter and a setter that takes only 0 or 1.
#define DIM_FLAG(Class, Name, At, Bit)                                                            \
  bool Class::get##Name() const { return bit(m_body, At, Bit); }                                  \
  OdResult Class::set##Name(OdUInt32 v) { return setBit(m_body, At, Bit, v); }
// A code of several bits. Bound is the largest value the setter accepts, not the largest the bits
// can hold.
#define DIM_CODE(Class, Name, At, Shift, Width, Bound)                                            \
  OdUInt32 Class::get##Name() const { return field(m_body, At, Shift, Width); }                   \
  OdResult Class::set##Name(OdUInt32 v) { return setCode(m_body, At, Shift, Width, v, Bound); }
// A whole 32-bit word. The setter fails only without a body; any number is stored as given.
#define DIM_WORD(Class, Name, At)                                                                 \
  OdUInt32 Class::get##Name() const { return word(m_body, At); }                                  \
  OdResult Class::set##Name(OdUInt32 v) { return setWord(m_body, At, v); }
// A double stored as given, with no range check. A setting that needs one, such as the scale
// factor, has its own setter.
#define DIM_DOUBLE(Class, Name, At)                                                               \
  double Class::get##Name() const { return value(m_body, At); }                                   \
  OdResult Class::set##Name(double v) { return setValue(m_body, At, v); }

// ---------------------------------------------------------------------------
// Dimension line

DIM_FLAG(CDGDimLineImp, DisplayFlag10, kDisplayFlagsAt, 10)
DIM_FLAG(CDGDimLineImp, DisplayFlag23, kDisplayFlagsAt, 23)
DIM_FLAG(CDGDimLineImp, DisplayFlag11, kDisplayFlagsAt, 11)
DIM_FLAG(CDGDimLineImp, DisplayFlag28, kDisplayFlagsAt, 28)
DIM_WORD(CDGDimLineImp, DimLineStyleEntryId, kDimLineStyleAt)
DIM_WORD(CDGDimLineImp, DimLineColor, kDimLineColorAt)
DIM_WORD(CDGDimLineImp, DimLineWeight, kDimLineWeightAt)
DIM_DOUBLE(CDGDimLineImp, StackOffset, kStackOffsetAt)

OdResult CDGDimLineImp::getLevelEntryId(OdUInt32* v) const
{
  // Unlike getTextLong, this leaves the output untouched when there is no body, so a caller must
  // look at the result before using the value.
  if (!v || !m_body)
    return eInvalidInput;
  *v = u32(m_body, kLevelAt);
  return eOk;
}

// ---------------------------------------------------------------------------
// Text

OdResult CDGDimTextSettings::getTextLong(OdUInt32* v) const
{
  if (!v)
    return eInvalidInput;
  *v = 0;
  // The output has already been set to 0 here, so the caller gets a defined value along with the
  // error.
  if (!m_body)
    return eInvalidInput;
  *v = u32(m_body, kTextFontAt);
  return eOk;
}

// Two bits and a bound of 3, so each value the bits can hold is accepted.
DIM_CODE(CDGDimTextSettings, TextCode, kExtendedFlagsAt, 12, 2, 3)

OdUInt32 CDGDimTextSettings::getTextPlacementCode() const
{
  // The default of 2 needs its own null test, because field() would answer 0, a code the setter
  // refuses.
  return m_body ? field(m_body, kGeneralFlagsAt, 5, 2) : 2u;
}

OdResult CDGDimTextSettings::setTextPlacementCode(OdUInt32 code)
{
  // The bound in setCode only limits the top of the range, so 0 has to be refused here.
  if (code == 0)
    return eInvalidInput;
  return setCode(m_body, kGeneralFlagsAt, 5, 2, code, 3);
}

DIM_DOUBLE(CDGDimTextSettings, TextDouble1, kTextLiftAt)
DIM_DOUBLE(CDGDimTextSettings, TextDouble2, kTextMarginAt)
DIM_FLAG(CDGDimTextSettings, TextFlag14, kDisplayFlagsAt, 14)
DIM_FLAG(CDGDimTextSettings, TextFlag16, kDisplayFlagsAt, 16)
DIM_FLAG(CDGDimTextSettings, TextExtraFlag, kOverrideFlagsAt, 0)
DIM_FLAG(CDGDimTextSettings, TextFlag12, kDisplayFlagsAt, 12)
DIM_FLAG(CDGDimTextSettings, TextFlag13, kDisplayFlagsAt, 13)
DIM_DOUBLE(CDGDimTextSettings, TextDouble3, kTextHeightAt)
DIM_DOUBLE(CDGDimTextSettings, TextDouble4, kTextWidthAt)
DIM_WORD(CDGDimTextSettings, TextLong1, kTextColorAt)
DIM_WORD(CDGDimTextSettings, TextLong2, kTextWeightAt)
DIM_FLAG(CDGDimTextSettings, TextFlag22, kDisplayFlagsAt, 22)

bool CDGDimTextSettings::getTextFlag6() const
{
  return bit(m_body, kDisplayFlagsAt, 6);
}

OdResult CDGDimTextSettings::setTextFlag6(OdUInt32 v)
{
  const OdResult res = setBit(m_body, kDisplayFlagsAt, 6, v);
  // Only a successful set clears bit 1. Clearing flag 6 leaves flag 1 alone, so both may be off
  // together. The eOk test also proves there is a body, which putField does not check.
  if (res == eOk && v == 1)
    putField(m_body, kDisplayFlagsAt, 1, 1, 0);
  return res;
}

bool CDGDimTextSettings::getTextFlag1() const
{
  return bit(m_body, kDisplayFlagsAt, 1);
}

OdResult CDGDimTextSettings::setTextFlag1(OdUInt32 v)
{
  const OdResult res = setBit(m_body, kDisplayFlagsAt, 1, v);
  // Mirror of setTextFlag6: a successful set clears bit 6 of the same word.
  if (res == eOk && v == 1)
    putField(m_body, kDisplayFlagsAt, 6, 1, 0);
  return res;
}

// ---------------------------------------------------------------------------
// Extension lines

DIM_FLAG(CDGDimExtSettings, UseExtensionLineColor, kOverrideFlagsAt, 3)
DIM_FLAG(CDGDimExtSettings, UseExtensionLineStyle, kOverrideFlagsAt, 1)
DIM_FLAG(CDGDimExtSettings, UseExtensionLineWeight, kOverrideFlagsAt, 2)
DIM_WORD(CDGDimExtSettings, ExtensionLineStyle, kExtensionSymbologyAt)
DIM_WORD(CDGDimExtSettings, ExtensionLineWeight, kExtensionSymbologyAt + 4)
DIM_WORD(CDGDimExtSettings, ExtensionLineColor, kExtensionSymbologyAt + 8)
DIM_DOUBLE(CDGDimExtSettings, WitnessLineOffset, kWitnessOffsetAt)
DIM_DOUBLE(CDGDimExtSettings, WitnessLineExtension, kWitnessExtensionAt)
DIM_FLAG(CDGDimExtSettings, InnerLineFlag, kDisplayFlagsAt, 0)

// ---------------------------------------------------------------------------
// Terminators

DIM_FLAG(CDGDimTerminatorSettings, UseTerminatorColor, kOverrideFlagsAt, 7)
DIM_FLAG(CDGDimTerminatorSettings, UseTerminatorLineStyle, kOverrideFlagsAt, 5)
DIM_FLAG(CDGDimTerminatorSettings, UseTerminatorWeight, kOverrideFlagsAt, 6)
DIM_WORD(CDGDimTerminatorSettings, TerminatorLineStyle, kTerminatorSymbologyAt)
DIM_WORD(CDGDimTerminatorSettings, TerminatorWeight, kTerminatorSymbologyAt + 4)
DIM_WORD(CDGDimTerminatorSettings, TerminatorColor, kTerminatorSymbologyAt + 8)
DIM_DOUBLE(CDGDimTerminatorSettings, TerminatorHeight, kTerminatorHeightAt)
DIM_DOUBLE(CDGDimTerminatorSettings, TerminatorWidth, kTerminatorWidthAt)
DIM_DOUBLE(CDGDimTerminatorSettings, MinLeader, kMinLeaderAt)
DIM_CODE(CDGDimTerminatorSettings, TerminatorMode, kDisplayFlagsAt, 25, 2, 3)
DIM_CODE(CDGDimTerminatorSettings, ArrowheadType, kDisplayFlagsAt, 18, 2, 2)

// ---------------------------------------------------------------------------
// Tolerance

DIM_FLAG(CDGToleranceSettings, ExtendedFlag11, kExtendedFlagsAt, 11)
DIM_DOUBLE(CDGToleranceSettings, ToleranceDistance1, kToleranceDistance1At)
DIM_DOUBLE(CDGToleranceSettings, ToleranceDistance2, kToleranceDistance2At)
DIM_FLAG(CDGToleranceSettings, ExtendedFlag15, kExtendedFlagsAt, 15)
DIM_DOUBLE(CDGToleranceSettings, ToleranceFactor1, kToleranceFactor1At)
DIM_DOUBLE(CDGToleranceSettings, ToleranceFactor2, kToleranceFactor2At)
DIM_DOUBLE(CDGToleranceSettings, ToleranceFactor3, kToleranceFactor3At)

OdUInt16 CDGToleranceSettings::getCharacterCode3() const
{
  return m_body ? u16(m_body, kCharacterCodesAt + 4) : OdUInt16(0);
}

OdResult CDGToleranceSettings::setCharacterCode3(OdUInt32 v)
{
  if (!m_body)
    return eInvalidInput;
  // The cast keeps the low 16 bits, so 0x12345 is stored as 0x2345 and still answers eOk.
  setU16(m_body, kCharacterCodesAt + 4, static_cast<OdUInt16>(v));
  return eOk;
}

OdUInt16 CDGToleranceSettings::getCharacterCode4() const
{
  return m_body ? u16(m_body, kCharacterCodesAt + 6) : OdUInt16(0);
}

OdResult CDGToleranceSettings::setCharacterCode4(OdUInt32 v)
{
  if (!m_body)
    return eInvalidInput;
  setU16(m_body, kCharacterCodesAt + 6, static_cast<OdUInt16>(v));
  return eOk;
}

// ---------------------------------------------------------------------------
// Units

DIM_FLAG(CDGUnitsSettings, PrimaryAltFlag15, kPrimaryAltFormatAt, 15)
DIM_FLAG(CDGUnitsSettings, ExtendedFlag9, kExtendedFlagsAt, 9)
DIM_FLAG(CDGUnitsSettings, ExtendedFlag7, kExtendedFlagsAt, 7)
DIM_CODE(CDGUnitsSettings, PrimaryAltMode, kPrimaryAltFormatAt, 4, 2, 3)

OdUInt32 CDGUnitsSettings::getNotImplementedFlag1() const
{
  return 0;
}

OdResult CDGUnitsSettings::setNotImplementedFlag1(OdUInt32 v)
{
  if (!m_body || v > 1)
    return eInvalidInput;
  // Bad input is sorted out first, so this answer means that the value was acceptable but has no
  // place in the body.
  return eNotImplementedYet;
}

OdUInt32 CDGUnitsSettings::getPrimaryLabelDisplayMode() const
{
  return field(m_body, kExtendedFlagsAt, 27, 4);
}

OdResult CDGUnitsSettings::setPrimaryLabelDisplayMode(OdUInt32 code)
{
  if (!isDisplayModeCode(code))
    return eInvalidInput;
  // The bound of 15 only matches the four-bit field; the real limit is the mode check above.
  return setCode(m_body, kExtendedFlagsAt, 27, 4, code, 15);
}

OdUInt32 CDGUnitsSettings::getPrimaryAccuracy() const
{
  return field(m_body, kAccuracyAt, 0, 8);
}

OdResult CDGUnitsSettings::setPrimaryAccuracy(OdUInt32 code)
{
  if (!isAccuracyCode(code))
    return eInvalidInput;
  // Primary and secondary accuracy share this word, in bits 0 to 7 and 8 to 15, so setting one
  // keeps the other.
  return setCode(m_body, kAccuracyAt, 0, 8, code, 0xFF);
}

OdUInt32 CDGUnitsSettings::getSecondaryAccuracy() const
{
  return field(m_body, kAccuracyAt, 8, 8);
}

OdResult CDGUnitsSettings::setSecondaryAccuracy(OdUInt32 code)
{
  if (!isAccuracyCode(code))
    return eInvalidInput;
  return setCode(m_body, kAccuracyAt, 8, 8, code, 0xFF);
}

double CDGUnitsSettings::getPrimaryAltThreshold() const
{
  // Dividing by a double scale keeps the fraction: a stored 12345 reads as 1.2345.
  return m_body ? u32(m_body, kPrimaryAltThresholdAt) / kAltThresholdScale : 1000.0;
}

OdResult CDGUnitsSettings::setPrimaryAltThreshold(double v)
{
  if (!m_body)
    return eInvalidInput;
  // A scaled value outside what the stored word can say would make the
  // conversion undefined; such a value is refused rather than wrapped.
  const double scaled = std::trunc(v * kAltThresholdScale);
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too. The
  // largest accepted scaled value, 4294967295, stands for a threshold of 429496.7295.
  if (!(scaled >= -2147483648.0 && scaled <= 4294967295.0))
    return eInvalidInput;
  // Converting a negative double straight to an unsigned type is undefined, so it goes through the
  // signed type first: -1.5 scales to -15000 and is stored as 4294952296.
  const OdUInt32 stored = scaled < 0 ? static_cast<OdUInt32>(static_cast<OdInt32>(scaled))
                                     : static_cast<OdUInt32>(scaled);
  setU32(m_body, kPrimaryAltThresholdAt, stored);
  return eOk;
}

OdUInt32 CDGUnitsSettings::getPrimaryAltAccuracy() const
{
  return field(m_body, kPrimaryAltFormatAt, 16, 8);
}

OdResult CDGUnitsSettings::setPrimaryAltAccuracy(OdUInt32 code)
{
  if (!isAccuracyCode(code))
    return eInvalidInput;
  // The word at kPrimaryAltFormatAt packs the label mode in bits 0 to 3, the alternate mode in 4
  // and 5, a flag in 15 and this accuracy in 16 to 23.
  return setCode(m_body, kPrimaryAltFormatAt, 16, 8, code, 0xFF);
}

OdUInt32 CDGUnitsSettings::getPrimaryAltLabelDisplayMode() const
{
  return field(m_body, kPrimaryAltFormatAt, 0, 4);
}

OdResult CDGUnitsSettings::setPrimaryAltLabelDisplayMode(OdUInt32 code)
{
  if (!isDisplayModeCode(code))
    return eInvalidInput;
  return setCode(m_body, kPrimaryAltFormatAt, 0, 4, code, 15);
}

double CDGUnitsSettings::getScaleFactor() const
{
  return value(m_body, kScaleFactorAt, 1.0);
}

OdResult CDGUnitsSettings::setScaleFactor(double v)
{
  // The negated comparison refuses NaN along with zero and negative values. A missing body is
  // caught by setValue.
  if (!(v > 0.0))
    return eInvalidInput;
  return setValue(m_body, kScaleFactorAt, v);
}

OdUInt32 CDGUnitsSettings::getNotImplementedCode2() const
{
  return 0;
}

OdResult CDGUnitsSettings::setNotImplementedCode2(OdUInt32 code)
{
  if (!m_body || code > 3)
    return eInvalidInput;
  return eNotImplementedYet;
}

double CDGUnitsSettings::getNotImplementedValue3() const
{
  return 0.0;
}

OdResult CDGUnitsSettings::setNotImplementedValue3(double)
{
  // The value itself is not examined, so the answer depends only on whether there is a body.
  return m_body ? eNotImplementedYet : eInvalidInput;
}

OdUInt32 CDGUnitsSettings::getNotImplementedAccuracy4() const
{
  return 0;
}

OdResult CDGUnitsSettings::setNotImplementedAccuracy4(OdUInt32 code)
{
  if (!m_body || !isAccuracyCode(code))
    return eInvalidInput;
  return eNotImplementedYet;
}

OdUInt32 CDGUnitsSettings::getNotImplementedFormat5() const
{
  return 0;
}

OdResult CDGUnitsSettings::setNotImplementedFormat5(OdUInt32 code)
{
  if (!m_body || !isDisplayModeCode(code))
    return eInvalidInput;
  return eNotImplementedYet;
}

// ---------------------------------------------------------------------------
// Unit format

DIM_FLAG(CDGDimUnitFormatSettings, GeneralFlag7, kGeneralFlagsAt, 7)
DIM_CODE(CDGDimUnitFormatSettings, UnitFormatCodeStored, kUnitFormatWordAt - 2, 16, 3, 3)
DIM_FLAG(CDGDimUnitFormatSettings, UseDecimalComma, kDisplayFlagsAt, 5)
DIM_FLAG(CDGDimUnitFormatSettings, OverrideFlag16, kOverrideFlagsAt, 16)
DIM_FLAG(CDGDimUnitFormatSettings, DisplayFlag3, kDisplayFlagsAt, 3)
DIM_FLAG(CDGDimUnitFormatSettings, DisplayFlag4, kDisplayFlagsAt, 4)
DIM_FLAG(CDGDimUnitFormatSettings, DisplayFlag30, kDisplayFlagsAt, 30)
DIM_FLAG(CDGDimUnitFormatSettings, DisplayFlag31, kDisplayFlagsAt, 31)

bool CDGDimUnitFormatSettings::getNotGeneralFlag7() const
{
  // The null test keeps a view without a body at false; inverting bit() alone would answer true.
  return m_body && !bit(m_body, kGeneralFlagsAt, 7);
}

OdResult CDGDimUnitFormatSettings::setNotGeneralFlag7(OdUInt32 v)
{
  if (v > 1)
    return eInvalidInput;
  // 1 - v swaps the two accepted values: 1 stores 0 and 0 stores 1.
  return setBit(m_body, kGeneralFlagsAt, 7, 1 - v);
}

bool CDGDimUnitFormatSettings::getFormatFlag0() const
{
  return m_body && (u16(m_body, kFormatFlagsAt) & 1u) != 0;
}

OdResult CDGDimUnitFormatSettings::setFormatFlag0(OdUInt32 v)
{
  if (!m_body || v > 1)
    return eInvalidInput;
  // Works on the 16-bit word alone, so the bytes around it stay out of the write. With 0x0006
  // stored, setting this flag gives 0x0007.
  setU16(m_body, kFormatFlagsAt, static_cast<OdUInt16>((u16(m_body, kFormatFlagsAt) & ~1u) | v));
  return eOk;
}

bool CDGDimUnitFormatSettings::getFormatFlag1() const
{
  return m_body && (u16(m_body, kFormatFlagsAt) & 2u) != 0;
}

OdResult CDGDimUnitFormatSettings::setFormatFlag1(OdUInt32 v)
{
  if (!m_body || v > 1)
    return eInvalidInput;
  // v is shifted to bit 1 before merging: 0x0001 with the flag set becomes 0x0003.
  setU16(m_body, kFormatFlagsAt, static_cast<OdUInt16>((u16(m_body, kFormatFlagsAt) & ~2u) | (v << 1)));
  return eOk;
}

OdUInt32 CDGDimUnitFormatSettings::getFractionAccuracyCode() const
{
  // The 16-bit word at 274 is the high half of the 32-bit word at 272.
  return field(m_body, kUnitFormatWordAt - 2, 24, 3);
}

OdResult CDGDimUnitFormatSettings::setFractionAccuracyCode(OdUInt32 code)
{
  // Five fits the three bits, so the bound of 7 would let it through; it must be refused
  // separately.
  if (code == 5)
    return eInvalidInput;
  return setCode(m_body, kUnitFormatWordAt - 2, 24, 3, code, 7);
}

// ---------------------------------------------------------------------------
// Placement

DIM_CODE(CDGDimPlacementSettings, PlacementCode, kGeneralFlagsAt, 0, 2, 3)
DIM_FLAG(CDGDimPlacementSettings, PlacementFlag24, kDisplayFlagsAt, 24)
DIM_FLAG(CDGDimPlacementSettings, PlacementFlag20, kDisplayFlagsAt, 20)
DIM_FLAG(CDGDimPlacementSettings, PlacementFlag21, kDisplayFlagsAt, 21)
DIM_DOUBLE(CDGDimPlacementSettings, PlacementDouble, kCenterMarkSizeAt)

OdUInt32 CDGDimPlacementSettings::getPlacementMode() const
{
  if (!m_body)
    return 0;
  // With a from the general word and b from the display word, neither bit gives 0, b alone gives 1
  // and a alone gives 2.
  const bool a = bit(m_body, kGeneralFlagsAt, 2), b = bit(m_body, kDisplayFlagsAt, 2);
  if (!a)
    return b ? 1u : 0u;
  return b ? 0u : 2u;
}

OdResult CDGDimPlacementSettings::setPlacementMode(OdUInt32 mode)
{
  if (!m_body || mode > 2)
    return eInvalidInput;
  // Both bits are written for each mode, so nothing of the previous mode remains and the pair is
  // never left with both set. Mode 2 sets only the general bit, mode 1 only the display bit, and
  // mode 0 clears both.
  putField(m_body, kGeneralFlagsAt, 2, 1, mode == 2 ? 1u : 0u);
  putField(m_body, kDisplayFlagsAt, 2, 1, mode == 1 ? 1u : 0u);
  return eOk;
}

// ---------------------------------------------------------------------------
// Leader

DIM_FLAG(CDGDimLeaderSettings, LeaderFlag11, kLeaderFlagsAt, 11)
DIM_CODE(CDGDimLeaderSettings, LeaderCode9, kLeaderFlagsAt, 9, 2, 2)
DIM_CODE(CDGDimLeaderSettings, LeaderCode4, kLeaderFlagsAt, 4, 2, 2)
DIM_CODE(CDGDimLeaderSettings, LeaderCode0, kLeaderFlagsAt, 0, 3, 4)
DIM_FLAG(CDGDimLeaderSettings, LeaderFlag8, kLeaderFlagsAt, 8)
