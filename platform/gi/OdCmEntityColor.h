// OdCmEntityColor: the 32-bit colour value every drawing colour travels as.
// The top byte is the colour method; the bytes below hold red, green and blue
// (method kByColor) or a 16-bit index (kByACI, kByPen, kByDgnIndex).
#pragma once

#include "OdPlatformTypes.h"

class OdCmEntityColor
{
public:
  enum ColorMethod
  {
    kByLayer = 0xC0,
    kByBlock = 0xC1,
    kByColor = 0xC2,
    kByACI = 0xC3,
    kByPen = 0xC4,
    kForeground = 0xC5,
    kByDgnIndex = 0xC7,
    kNone = 0xC8
  };

  // Colour numbers with a meaning of their own.
  enum ACIcolorMethod
  {
    kACIbyBlock = 0,
    kACIRed = 1,
    kACIYellow = 2,
    kACIGreen = 3,
    kACICyan = 4,
    kACIBlue = 5,
    kACIMagenta = 6,
    kACIforeground = 7,
    kACIbyLayer = 256,
    kACInone = 257
  };

  // By colour, black.
  OdCmEntityColor() : m_value(OdUInt32(kByColor) << 24) {}
  explicit OdCmEntityColor(ColorMethod method) : m_value(0) { setColorMethod(method); }
  OdCmEntityColor(OdUInt8 red, OdUInt8 green, OdUInt8 blue) : m_value(0) { setRGB(red, green, blue); }

  // The value exactly as given, unchecked: a colour cleared to 0 is one no
  // method describes, which a refused conversion leaves behind.
  static OdCmEntityColor fromRaw(OdUInt32 value)
  {
    OdCmEntityColor c;
    c.m_value = value;
    return c;
  }

  // The raw value exactly as stored.
  OdUInt32 color() const { return m_value; }
  // Applies the method of the top byte (which must be a method, else
  // OdError(eInvalidInput) and nothing changes), then keeps what that method
  // carries: the RGB for kByColor, the colour number for kByACI (through
  // setColorIndex), the 16-bit index for kByPen and kByDgnIndex.
  void setColor(OdUInt32 value);

  ColorMethod colorMethod() const { return ColorMethod(m_value >> 24); }
  // kByLayer, kByBlock, kByColor, kNone clear the payload; kByACI, kByPen,
  // kByDgnIndex keep the 16-bit index; kForeground becomes colour number 7.
  // A code that is no method throws OdError(eInvalidInput).
  void setColorMethod(ColorMethod method);

  bool isByLayer() const { return colorMethod() == kByLayer || (colorMethod() == kByACI && index() == kACIbyLayer); }
  bool isByBlock() const { return colorMethod() == kByBlock || (colorMethod() == kByACI && index() == kACIbyBlock); }
  bool isByColor() const { return colorMethod() == kByColor; }
  bool isByACI() const { return colorMethod() == kByACI; }
  bool isByPen() const { return colorMethod() == kByPen; }
  bool isForeground() const { return colorMethod() == kForeground || (colorMethod() == kByACI && index() == kACIforeground); }
  bool isByDgnIndex() const { return colorMethod() == kByDgnIndex; }
  bool isNone() const { return colorMethod() == kNone || (colorMethod() == kByACI && index() == kACInone); }

  // kByColor with the three components.
  void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue);
  // Only for kByColor; any other method throws OdError(eNotApplicable).
  void setRed(OdUInt8 red);
  void setGreen(OdUInt8 green);
  void setBlue(OdUInt8 blue);
  // kByColor: the stored bytes; kByACI and kByDgnIndex: the standard palette
  // entry of the index; any other method: 0.
  OdUInt8 red() const;
  OdUInt8 green() const;
  OdUInt8 blue() const;

  // kByLayer 256, kByBlock 0, kByColor the nearest colour number 1 to 255,
  // kByACI and kByDgnIndex the stored index, kByPen and kForeground 7,
  // kNone 257.
  OdInt16 colorIndex() const;
  // 0 by block, 256 by layer, 257 none, 1 to 255 kByACI with that number;
  // anything else throws OdError(eInvalidInput) and leaves the colour alone.
  void setColorIndex(OdInt16 index);

  bool operator==(const OdCmEntityColor& other) const { return m_value == other.m_value; }
  bool operator!=(const OdCmEntityColor& other) const { return m_value != other.m_value; }

  // The standard 256-entry colour-number palette, as 0x00RRGGBB (0 is black,
  // 7 white, 250 to 255 the greys).
  static OdUInt32 lookUpRGB(OdUInt8 colorIndex);
  // The colour number 1 to 255 whose palette colour lies nearest (smallest
  // squared RGB distance; the lowest number on ties, an exact match at once).
  static OdUInt8 lookUpACI(OdUInt8 red, OdUInt8 green, OdUInt8 blue);

private:
  OdUInt16 index() const { return OdUInt16(m_value & 0xFFFF); }

  OdUInt32 m_value;
};
