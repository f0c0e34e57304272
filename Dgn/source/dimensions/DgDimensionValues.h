// Dimension settings as plain values that a program fills and hands to the
// dimension in one call: one measured point with its association, the text
// format (two format codes and the format flag word) and the nine geometry
// distances. The dimension takes them apart into its record
// (OdDgDimension::setPoint, setDimTextFormat, setDimGeometry).
#pragma once

#include <array>

#include "linkages/DgAssociations.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

// One point: its location, the offsets along and across the extension
// direction, the 16-bit flag word of the stored point, its six texts and
// the association that glues it to another element (none by default).
//
// Flag word: bits 1-2 the relative-location code, bit 4 no witness line,
// bit 5 alternate symbology, bits 6-7 with bit 14 the justification, bits
// 8-13 which of the six texts are present.
class OdDgDimPoint
{
public:
  const OdGePoint3d& getPoint() const { return m_point; }
  void setPoint(const OdGePoint3d& point) { m_point = point; }
  double getOffset() const { return m_offset; }
  void setOffset(double offset) { m_offset = offset; }
  double getOffsetAcross() const { return m_offsetAcross; }
  void setOffsetAcross(double offset) { m_offsetAcross = offset; }

  OdUInt16 getFlags() const { return m_flags; }
  void setFlags(OdUInt16 flags) { m_flags = flags; }
  // The two-bit field; wider values keep their low two bits.
  OdUInt32 getFlagBits1to2() const { return (m_flags >> 1) & 3u; }
  void setFlagBits1to2(OdUInt32 value);
  bool getFlagBit4() const { return (m_flags & 0x10u) != 0; }
  void setFlagBit4(bool on) { setBit(0x10u, on); }
  bool getFlagBit5() const { return (m_flags & 0x20u) != 0; }
  void setFlagBit5(bool on) { setBit(0x20u, on); }
  // Codes 0-4: stored 0 reads 0, 1 reads 1, 2 reads 2 (3 while bit 14 is
  // set), 3 reads 4. Setting 0 clears bits 6-7, 1 stores 1, 2 stores 2 and
  // clears bit 14, 3 stores 2 and sets bit 14, 4 stores 3; another code
  // changes nothing.
  OdUInt32 getJustification() const;
  void setJustification(OdUInt32 code);

  // Texts 0-5; setting one marks it present (bits 8-13). An index outside
  // reads an empty text and is not present.
  bool hasText(int which) const { return which >= 0 && which < 6 && (m_flags & (0x100u << which)) != 0; }
  OdString getText(int which) const;
  void setText0(const OdString& text) { setText(0, text); }
  void setText1(const OdString& text) { setText(1, text); }
  void setText2(const OdString& text) { setText(2, text); }
  void setText3(const OdString& text) { setText(3, text); }
  void setText4(const OdString& text) { setText(4, text); }
  void setText5(const OdString& text) { setText(5, text); }

  // The association is shared, not copied: a copy of the point refers to
  // the same object.
  OdDgAssocPointRootPtr getDimAssociation() const { return m_association; }
  void setDimAssociation(const OdDgAssocPointRootPtr& association) { m_association = association; }

private:
  void setBit(OdUInt32 bit, bool on)
  {
    m_flags = static_cast<OdUInt16>(on ? (m_flags | bit) : (m_flags & ~bit));
  }
  void setText(int which, const OdString& text);

  OdGePoint3d m_point;
  double m_offset = 0.0;
  double m_offsetAcross = 0.0;
  OdUInt16 m_flags = 0;
  std::array<OdString, 6> m_texts;
  OdDgAssocPointRootPtr m_association;
};

// The text format: the primary and secondary format codes (the accuracy
// codes of the values) and the 32-bit format flag word.
class OdDgDimTextFormatData
{
public:
  OdUInt32 getFirstCode() const { return m_first; }
  void setFirstCode(OdUInt32 code) { m_first = code; }
  OdUInt32 getSecondCode() const { return m_second; }
  void setSecondCode(OdUInt32 code) { m_second = code; }
  OdUInt32 getFlags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }

  bool getFlagBit(int bit) const { return bit >= 0 && bit < 32 && ((m_flags >> bit) & 1u) != 0; }
  void setFlagBit0(bool on) { setBit(0, on); }
  void setFlagBit1(bool on) { setBit(1, on); }
  void setFlagBit5(bool on) { setBit(5, on); }
  void setFlagBit6(bool on) { setBit(6, on); }
  void setFlagBit7(bool on) { setBit(7, on); }
  void setFlagBit8(bool on) { setBit(8, on); }
  void setFlagBit15(bool on) { setBit(15, on); }
  void setFlagBit20(bool on) { setBit(20, on); }
  void setFlagBit21(bool on) { setBit(21, on); }
  void setFlagBit22(bool on) { setBit(22, on); }

private:
  void setBit(int bit, bool on) { m_flags = on ? (m_flags | (1u << bit)) : (m_flags & ~(1u << bit)); }
  OdUInt32 m_first = 0;
  OdUInt32 m_second = 0;
  OdUInt32 m_flags = 0;
};

// The nine geometry distances in stored order: witness line offset and
// extension, text lift, text margin, the fifth distance, the two
// terminator sizes, the stack offset and the centre mark size.
class OdDgDimGeometrySettings
{
public:
  static constexpr int kCount = 9;
  // Index 0-8; OdError(eInvalidIndex) outside.
  double getDistance(int index) const;
  void setDistance(int index, double value);

  double getWitnessLineOffset() const { return m_d[0]; }
  double getWitnessLineExtend() const { return m_d[1]; }
  double getTextLift() const { return m_d[2]; }
  double getTextMargin() const { return m_d[3]; }
  double getStackOffset() const { return m_d[7]; }
  double getCenterSize() const { return m_d[8]; }

private:
  std::array<double, kCount> m_d{{0.25, 0.25, 0.25, 0.25, 1.0, 0.5, 0.25, 0.0, 0.25}};
};
