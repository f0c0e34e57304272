// Dimension settings as plain values that a program fills and hands to the
// dimension in one call: one measured point with its association, the text
// format (two accuracy codes and the format flag word) and the geometry
// settings (nine distances and the minimum leader switch). The dimension
// takes them apart into its record (OdDgDimension::setPoint,
// setDimTextFormat, setDimGeometry).
#pragma once

#include <array>

#include "linkages/DgAssociations.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

// One point: its location, the offset of the dimension line from it, the
// offset of its text along the dimension line, the 16-bit flag word of the
// stored point, its six texts and the association that glues it to another
// element (none by default). No accessor checks its argument: a dimension
// checks what it stores.
//
// Flag word: bit 0 and bit 3 carried as stored, bits 1-2 the relative
// code, bit 4 no witness line, bit 5 alternate symbology, bits 6-7 with bit
// 14 the justification, bits 8-13 which of the six texts are present, bit
// 15 kept as it is.
class OdDgDimPoint
{
public:
  // The texts, in the order of the presence bits 8 to 13.
  enum Text
  {
    kPrimaryText = 0,
    kPrimaryUpperToleranceText,
    kPrimaryLowerToleranceText,
    kSecondaryText,
    kSecondaryUpperToleranceText,
    kSecondaryLowerToleranceText,
    kTextCount
  };

  const OdGePoint3d& getPoint() const { return m_point; }
  void getPoint(OdGePoint3d& point) const { point = m_point; }
  void setPoint(const OdGePoint3d& point) { m_point = point; }
  double getOffset() const { return m_offset; }
  void setOffset(double offset) { m_offset = offset; }
  double getTextOffset() const { return m_textOffset; }
  void setTextOffset(double offset) { m_textOffset = offset; }

  OdUInt16 getFlags() const { return m_flags; }
  void setFlags(OdUInt16 flags) { m_flags = flags; }
  bool getFlagBit0() const { return bit(0x1u); }
  void setFlagBit0(bool on) { setBit(0x1u, on); }
  // Bits 1-2; a wider value keeps its low two bits.
  OdUInt32 getRelative() const { return (m_flags >> 1) & 3u; }
  void setRelative(OdUInt32 value);
  bool getFlagBit3() const { return bit(0x8u); }
  void setFlagBit3(bool on) { setBit(0x8u, on); }
  bool getNoWitnessLine() const { return bit(0x10u); }
  void setNoWitnessLine(bool on) { setBit(0x10u, on); }
  bool getUseAltSymbology() const { return bit(0x20u); }
  void setUseAltSymbology(bool on) { setBit(0x20u, on); }
  // Codes 0-4 over bits 6-7 and 14: stored 0 reads 0, 1 reads 1, 2 reads 2
  // (3 while bit 14 is set), 3 reads 4. Setting 0 clears bits 6-7 and 14,
  // 1 stores 1, 2 stores 2, 3 stores 2 with bit 14, 4 stores 3 (bit 14
  // clear for all but 3); another code changes nothing.
  OdUInt32 getJustification() const;
  void setJustification(OdUInt32 code);
  bool getFlagBit14() const { return bit(0x4000u); }
  void setFlagBit14(bool on) { setBit(0x4000u, on); }

  // Presence bits of the texts; they say whether a text replaces what the
  // drawing would measure.
  bool getPrimaryTextFlag() const { return hasText(kPrimaryText); }
  void setPrimaryTextFlag(bool on) { setTextFlag(kPrimaryText, on); }
  bool getPrimaryUpperToleranceTextFlag() const { return hasText(kPrimaryUpperToleranceText); }
  void setPrimaryUpperToleranceTextFlag(bool on) { setTextFlag(kPrimaryUpperToleranceText, on); }
  bool getPrimaryLowerToleranceTextFlag() const { return hasText(kPrimaryLowerToleranceText); }
  void setPrimaryLowerToleranceTextFlag(bool on) { setTextFlag(kPrimaryLowerToleranceText, on); }
  bool getSecondaryTextFlag() const { return hasText(kSecondaryText); }
  void setSecondaryTextFlag(bool on) { setTextFlag(kSecondaryText, on); }
  bool getSecondaryUpperToleranceTextFlag() const { return hasText(kSecondaryUpperToleranceText); }
  void setSecondaryUpperToleranceTextFlag(bool on) { setTextFlag(kSecondaryUpperToleranceText, on); }
  bool getSecondaryLowerToleranceTextFlag() const { return hasText(kSecondaryLowerToleranceText); }
  void setSecondaryLowerToleranceTextFlag(bool on) { setTextFlag(kSecondaryLowerToleranceText, on); }

  // The texts; a setter stores the text and marks it present exactly when
  // it is not empty.
  OdString getPrimaryText() const { return getText(kPrimaryText); }
  void setPrimaryText(const OdString& text) { setText(kPrimaryText, text); }
  OdString getPrimaryUpperToleranceText() const { return getText(kPrimaryUpperToleranceText); }
  void setPrimaryUpperToleranceText(const OdString& text) { setText(kPrimaryUpperToleranceText, text); }
  OdString getPrimaryLowerToleranceText() const { return getText(kPrimaryLowerToleranceText); }
  void setPrimaryLowerToleranceText(const OdString& text) { setText(kPrimaryLowerToleranceText, text); }
  OdString getSecondaryText() const { return getText(kSecondaryText); }
  void setSecondaryText(const OdString& text) { setText(kSecondaryText, text); }
  OdString getSecondaryUpperToleranceText() const { return getText(kSecondaryUpperToleranceText); }
  void setSecondaryUpperToleranceText(const OdString& text) { setText(kSecondaryUpperToleranceText, text); }
  OdString getSecondaryLowerToleranceText() const { return getText(kSecondaryLowerToleranceText); }
  void setSecondaryLowerToleranceText(const OdString& text) { setText(kSecondaryLowerToleranceText, text); }

  // By text index (0-5); an index outside reads an empty text that is not
  // present, and setting it changes nothing.
  bool hasText(int which) const { return which >= 0 && which < kTextCount && (m_flags & (0x100u << which)) != 0; }
  OdString getText(int which) const;
  void setText(int which, const OdString& text);
  void setTextFlag(int which, bool on);

  // The association is shared, not copied: a copy of the point refers to
  // the same object. Setting the object held again changes nothing.
  OdDgAssocPointRootPtr getDimAssoc() const { return m_association; }
  void setDimAssoc(const OdDgAssocPointRootPtr& association);

  // The names the V7 conversion was written against.
  double getOffsetAcross() const { return getTextOffset(); }
  void setOffsetAcross(double offset) { setTextOffset(offset); }
  OdUInt32 getFlagBits1to2() const { return getRelative(); }
  void setFlagBits1to2(OdUInt32 value) { setRelative(value); }
  bool getFlagBit4() const { return getNoWitnessLine(); }
  void setFlagBit4(bool on) { setNoWitnessLine(on); }
  bool getFlagBit5() const { return getUseAltSymbology(); }
  void setFlagBit5(bool on) { setUseAltSymbology(on); }
  void setText0(const OdString& text) { setText(0, text); }
  void setText1(const OdString& text) { setText(1, text); }
  void setText2(const OdString& text) { setText(2, text); }
  void setText3(const OdString& text) { setText(3, text); }
  void setText4(const OdString& text) { setText(4, text); }
  void setText5(const OdString& text) { setText(5, text); }
  OdDgAssocPointRootPtr getDimAssociation() const { return getDimAssoc(); }
  void setDimAssociation(const OdDgAssocPointRootPtr& association) { setDimAssoc(association); }

private:
  bool bit(OdUInt32 mask) const { return (m_flags & mask) != 0; }
  void setBit(OdUInt32 mask, bool on)
  {
    m_flags = static_cast<OdUInt16>(on ? (m_flags | mask) : (m_flags & ~mask));
  }

  OdGePoint3d m_point;
  double m_offset = 0.0;
  double m_textOffset = 0.0;
  OdUInt16 m_flags = 0;
  std::array<OdString, kTextCount> m_texts;
  OdDgAssocPointRootPtr m_association;
};

// The text format: the primary and secondary accuracy codes and the
// 32-bit format flag word, which is the record's own (bits without an
// accessor travel unchanged).
//
// Format flag word: bit 2-4 a three-bit code, bits 5-7 (primary) and
// 20-22 (secondary) the label display bits, bit 8 the decimal comma, bits
// 23-24 a two-bit code.
class OdDgDimTextFormatData
{
public:
  OdUInt32 getPrimaryAccuracy() const { return m_primary; }
  void setPrimaryAccuracy(OdUInt32 code) { m_primary = code; }
  OdUInt32 getSecondaryAccuracy() const { return m_secondary; }
  void setSecondaryAccuracy(OdUInt32 code) { m_secondary = code; }
  OdUInt32 getFlags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }

#define DG_DIM_FORMAT_FLAG_BIT(N)                                                                                    \
  bool getFlagBit##N() const { return getFlagBit(N); }                                                              \
  void setFlagBit##N(bool on) { setBit(N, on); }
  DG_DIM_FORMAT_FLAG_BIT(0)
  DG_DIM_FORMAT_FLAG_BIT(1)
  DG_DIM_FORMAT_FLAG_BIT(5)
  DG_DIM_FORMAT_FLAG_BIT(6)
  DG_DIM_FORMAT_FLAG_BIT(7)
  DG_DIM_FORMAT_FLAG_BIT(9)
  DG_DIM_FORMAT_FLAG_BIT(10)
  DG_DIM_FORMAT_FLAG_BIT(12)
  DG_DIM_FORMAT_FLAG_BIT(13)
  DG_DIM_FORMAT_FLAG_BIT(14)
  DG_DIM_FORMAT_FLAG_BIT(15)
  DG_DIM_FORMAT_FLAG_BIT(16)
  DG_DIM_FORMAT_FLAG_BIT(20)
  DG_DIM_FORMAT_FLAG_BIT(21)
  DG_DIM_FORMAT_FLAG_BIT(22)
  DG_DIM_FORMAT_FLAG_BIT(25)
  DG_DIM_FORMAT_FLAG_BIT(26)
  DG_DIM_FORMAT_FLAG_BIT(27)
  DG_DIM_FORMAT_FLAG_BIT(28)
  DG_DIM_FORMAT_FLAG_BIT(29)
  DG_DIM_FORMAT_FLAG_BIT(30)
  DG_DIM_FORMAT_FLAG_BIT(31)
#undef DG_DIM_FORMAT_FLAG_BIT
  bool getUseDecimalComma() const { return getFlagBit(8); }
  void setUseDecimalComma(bool on) { setBit(8, on); }
  // Bits 2-4 and 23-24; a wider value keeps its low bits.
  OdUInt32 getFormatCode3() const { return (m_flags >> 2) & 7u; }
  void setFormatCode3(OdUInt32 code) { setField(2, 7u, code); }
  OdUInt32 getFormatCode2() const { return (m_flags >> 23) & 3u; }
  void setFormatCode2(OdUInt32 code) { setField(23, 3u, code); }

  // Any bit by number; false outside 0-31.
  bool getFlagBit(int bit) const { return bit >= 0 && bit < 32 && ((m_flags >> bit) & 1u) != 0; }

  // The names the V7 conversion was written against.
  OdUInt32 getFirstCode() const { return getPrimaryAccuracy(); }
  void setFirstCode(OdUInt32 code) { setPrimaryAccuracy(code); }
  OdUInt32 getSecondCode() const { return getSecondaryAccuracy(); }
  void setSecondCode(OdUInt32 code) { setSecondaryAccuracy(code); }
  void setFlagBit8(bool on) { setUseDecimalComma(on); }

private:
  void setBit(int bit, bool on) { m_flags = on ? (m_flags | (1u << bit)) : (m_flags & ~(1u << bit)); }
  void setField(int shift, OdUInt32 mask, OdUInt32 code)
  {
    m_flags = (m_flags & ~(mask << shift)) | ((code & mask) << shift);
  }
  OdUInt32 m_primary = 0;
  OdUInt32 m_secondary = 0;
  OdUInt32 m_flags = 0;
};

// Whether a dimension takes an accuracy code: 0 whole units; 1, 2, 4, 8,
// 16, 32 fractions; 3, 5, 6 (shown whole); 64 to 71 scientific; 128, 129,
// 130, 132, 136, 144, 160, 192 decimals.
bool odDgDimIsAccuracyCode(OdUInt32 code);

// The label display mode of a unit (0, 2, 3, 5, 7, 9 or 11) from its three
// format bits (5-7 primary, 20-22 secondary) and its text bit (text flag
// bit 2 primary, 4 secondary), and back. A mode outside that list encodes
// as 0.
OdUInt32 odDgDimLabelDisplayMode(bool bitA, bool bitB, bool bitC, bool textBit);
void odDgDimLabelDisplayBits(OdUInt32 mode, bool& bitA, bool& bitB, bool& bitC, bool& textBit);

// The nine geometry distances in stored order (witness line offset and
// extension, text lift, text margin, minimum leader, terminator width and
// height, stack offset, centre mark size) and whether the minimum leader
// applies as given (else twice the terminator width takes its place).
class OdDgDimGeometrySettings
{
public:
  static constexpr int kCount = 9;
  // 0.25, 0.25, 0.25, 0.25, 1.0, 0.5, 0.25, 0 and 0.25, minimum leader on.
  void setDefaults();

  double getWitnessLineOffset() const { return m_d[0]; }
  double setWitnessLineOffset(double v) { return m_d[0] = v; }
  double getWitnessLineExtension() const { return m_d[1]; }
  double setWitnessLineExtension(double v) { return m_d[1] = v; }
  double getTextLift() const { return m_d[2]; }
  double setTextLift(double v) { return m_d[2] = v; }
  double getTextMargin() const { return m_d[3]; }
  double setTextMargin(double v) { return m_d[3] = v; }
  double getMinLeader() const { return m_d[4]; }
  double setMinLeader(double v) { return m_d[4] = v; }
  double getTerminatorWidth() const { return m_d[5]; }
  double setTerminatorWidth(double v) { return m_d[5] = v; }
  double getTerminatorHeight() const { return m_d[6]; }
  double setTerminatorHeight(double v) { return m_d[6] = v; }
  double getStackOffset() const { return m_d[7]; }
  double setStackOffset(double v) { return m_d[7] = v; }
  double getCenterMarkSize() const { return m_d[8]; }
  double setCenterMarkSize(double v) { return m_d[8] = v; }
  bool getUseMinLeader() const { return m_useMinLeader; }
  void setUseMinLeader(bool on) { m_useMinLeader = on; }

  // By index 0-8, in the order above; OdError(eInvalidIndex) outside.
  double getDistance(int index) const;
  void setDistance(int index, double value);

private:
  std::array<double, kCount> m_d{};
  bool m_useMinLeader = true;
};
