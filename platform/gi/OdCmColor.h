// OdCmColor: a drawing colour as the importers fill it and hand it on: by
// layer, by block, an RGB value or a colour number, kept in the 32-bit
// entity colour value, with an optional colour name and the book it comes
// from.
#pragma once

#include "OdCmColorBase.h"
#include "OdCmEntityColor.h"
#include "OdError.h"

class OdCmColor : public OdCmColorBase
{
public:
  OdCmColor() = default;
  explicit OdCmColor(OdCmEntityColor::ColorMethod method) : m_color(method) {}
  explicit OdCmColor(const OdCmEntityColor& color) : m_color(color) {}

  // Codes that are no colour method throw OdError(eInvalidInput), as the
  // entity colour does, and nothing changes.
  OdUInt8 colorMethod() const override { return OdUInt8(m_color.colorMethod()); }
  void setColorMethod(OdUInt8 method) override { m_color.setColorMethod(OdCmEntityColor::ColorMethod(method)); }
  bool isByColor() const override { return m_color.isByColor(); }
  bool isByLayer() const override { return m_color.isByLayer(); }
  bool isByBlock() const override { return m_color.isByBlock(); }
  bool isByACI() const override { return m_color.isByACI(); }
  bool isForeground() const override { return m_color.isForeground(); }
  bool isByDgnIndex() const override { return m_color.isByDgnIndex(); }

  OdUInt32 color() const override { return m_color.color(); }
  void setColor(OdUInt32 value) override { m_color.setColor(value); }
  void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue) override { m_color.setRGB(red, green, blue); }
  void setRed(OdUInt8 red) override { m_color.setRed(red); }
  void setGreen(OdUInt8 green) override { m_color.setGreen(green); }
  void setBlue(OdUInt8 blue) override { m_color.setBlue(blue); }
  OdUInt8 red() const override { return m_color.red(); }
  OdUInt8 green() const override { return m_color.green(); }
  OdUInt8 blue() const override { return m_color.blue(); }
  OdUInt16 colorIndex() const override { return OdUInt16(m_color.colorIndex()); }
  // 0 by block, 256 by layer, 257 none, 1 to 255 a colour number; anything
  // else throws OdError(eInvalidInput) and leaves the colour alone.
  void setColorIndex(OdInt32 index) override
  {
    if (index < OdCmEntityColor::kACIbyBlock || index > OdCmEntityColor::kACInone)
      throw OdError(eInvalidInput);
    m_color.setColorIndex(OdInt16(index));
  }

  bool setNames(const OdString& colorName, const OdString& bookName) override
  {
    m_colorName = colorName;
    m_bookName = bookName;
    return true;
  }
  OdString colorName() const override { return m_colorName; }
  OdString bookName() const override { return m_bookName; }

  // The value that entities, styles and traits take.
  const OdCmEntityColor& entityColor() const { return m_color; }

  bool operator==(const OdCmColor& other) const
  {
    return m_color == other.m_color && m_colorName == other.m_colorName && m_bookName == other.m_bookName;
  }
  bool operator!=(const OdCmColor& other) const { return !(*this == other); }

private:
  OdCmEntityColor m_color;
  OdString m_colorName;
  OdString m_bookName;
};
