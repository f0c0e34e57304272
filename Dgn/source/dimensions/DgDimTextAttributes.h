// The text settings of a dimension as one value: size, font, colour and
// weight, and the text flag word, which is the record's own (bits this
// value does not name travel unchanged). No accessor checks its argument:
// a dimension checks what it stores.
#pragma once

#include "OdPlatformTypes.h"

class OdDgDimTextAttributes
{
public:
  double getWidth() const { return m_width; }
  void setWidth(double width) { m_width = width; }
  double getHeight() const { return m_height; }
  void setHeight(double height) { m_height = height; }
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
  bool getUseColor() const { return (m_flags & 1u) != 0; }
  void setUseColor(bool on) { setFlag(1u, on); }
  bool getUseWeight() const { return (m_flags & 2u) != 0; }
  void setUseWeight(bool on) { setFlag(2u, on); }

private:
  void setFlag(OdUInt16 bit, bool on) { m_flags = static_cast<OdUInt16>(on ? (m_flags | bit) : (m_flags & ~bit)); }
  double m_width = 0.0;
  double m_height = 0.0;
  OdUInt32 m_font = 0;
  OdUInt32 m_color = 0;
  OdUInt32 m_weight = 0;
  OdUInt16 m_flags = 0;
};
