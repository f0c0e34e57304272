// The text settings of a dimension as one value: size, font, colour and
// weight, and the text flag word, which is the record's own (bits this
// value does not name travel unchanged). No accessor checks its argument:
// a dimension checks what it stores.
#pragma once

#include "OdPlatformTypes.h"

// Text flag word: bit 0 use colour, bit 1 use weight, bit 2 (4) the
// primary (secondary) label extension that completes the label display
// mode of the format flag word, bits 3 and 5 set with the alternate
// formats, bits 6-7 and 8-9 two-bit codes, bit 10 a flag of its own.
class OdDgDimTextAttributes
{
public:
  // Width and height 0.5, default font, colour 2 and weight 0, both used
  // (flag word 3).
  void setDefaults()
  {
    m_width = m_height = 0.5;
    m_font = 0;
    m_color = 2;
    m_weight = 0;
    m_flags = 3;
  }

  double getWidth() const { return m_width; }
  void setWidth(double width) { m_width = width; }
  double getHeight() const { return m_height; }
  void setHeight(double height) { m_height = height; }
  // 0 is the default font.
  OdUInt32 getFontEntryId() const { return m_font; }
  void setFontEntryId(OdUInt32 id) { m_font = id; }
  // Meaningful while use colour (flag bit 0) is set.
  OdUInt32 getColor() const { return m_color; }
  void setColor(OdUInt32 color) { m_color = color; }
  // 0 to 31, meaningful while use weight (flag bit 1) is set.
  OdUInt32 getWeight() const { return m_weight; }
  void setWeight(OdUInt32 weight) { m_weight = weight; }
  OdUInt16 getFlags() const { return m_flags; }
  void setFlags(OdUInt16 flags) { m_flags = flags; }
  bool getUseColor() const { return flag(1u); }
  void setUseColor(bool on) { setFlag(1u, on); }
  bool getUseWeight() const { return flag(2u); }
  void setUseWeight(bool on) { setFlag(2u, on); }
  bool getPrimaryLabelExtension() const { return flag(4u); }
  void setPrimaryLabelExtension(bool on) { setFlag(4u, on); }
  bool getTextFlagBit3() const { return flag(8u); }
  void setTextFlagBit3(bool on) { setFlag(8u, on); }
  bool getSecondaryLabelExtension() const { return flag(0x10u); }
  void setSecondaryLabelExtension(bool on) { setFlag(0x10u, on); }
  bool getTextFlagBit5() const { return flag(0x20u); }
  void setTextFlagBit5(bool on) { setFlag(0x20u, on); }
  // Bits 6-7 and 8-9; a wider value keeps its low two bits.
  OdUInt32 getTextCodeA() const { return (m_flags >> 6) & 3u; }
  void setTextCodeA(OdUInt32 code) { setField(6, code); }
  OdUInt32 getTextCodeB() const { return (m_flags >> 8) & 3u; }
  void setTextCodeB(OdUInt32 code) { setField(8, code); }

private:
  bool flag(OdUInt16 bit) const { return (m_flags & bit) != 0; }
  void setFlag(OdUInt16 bit, bool on) { m_flags = static_cast<OdUInt16>(on ? (m_flags | bit) : (m_flags & ~bit)); }
  void setField(int shift, OdUInt32 code)
  {
    m_flags = static_cast<OdUInt16>((m_flags & ~(3u << shift)) | ((code & 3u) << shift));
  }
  double m_width = 0.0;
  double m_height = 0.0;
  OdUInt32 m_font = 0;
  OdUInt32 m_color = 0;
  OdUInt32 m_weight = 0;
  OdUInt16 m_flags = 0;
};
