// The DGN colour object: one 32-bit entity colour value read with DGN
// meanings (by level, by cell, true colour, DGN colour index, none), with an
// optional colour name and the colour book it belongs to. Element records
// keep their colour as a bare DGN index; this object is how colours travel
// between tables, styles, colour books and the drawing.
#pragma once

#include "OdCmColorBase.h"
#include "OdCmEntityColor.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDgCmColor : public OdCmColorBase
{
public:
  enum Method
  {
    kByLevel = 192,
    kByCell = 193,
    kByColor = 194,
    kByACI = 195,
    kByPen = 196,
    kForeground = 197,
    kByDgnIndex = 199,
    kNone = 200
  };

  OdDgCmColor() = default;
  // Value 0, then the method (OdError(eInvalidInput) for a code that is none).
  explicit OdDgCmColor(OdUInt8 method);
  OdDgCmColor(const OdDgCmColor&) = default;
  // Any colour object's value read with DGN meanings, then its names
  // (OdError(eInvalidInput) for a value whose method is none).
  explicit OdDgCmColor(const OdCmColorBase& color);
  OdDgCmColor& operator=(const OdDgCmColor& other);
  // The other's value through setColor (OdError(eInvalidInput) for a value
  // whose method is none), then both its names (a book name needs a
  // colour name, as for setNames).
  OdDgCmColor& operator=(const OdCmColorBase& other);
  ~OdDgCmColor() override = default;

  OdUInt8 colorMethod() const override { return static_cast<OdUInt8>(m_value >> 24); }
  // 192, 193, 194, 200 clear the payload; 195, 196, 199 keep the 16-bit
  // index; 197 becomes index 7 of method 195. Other codes: eInvalidInput.
  void setColorMethod(OdUInt8 method) override;
  bool isByColor() const override { return colorMethod() == kByColor; }
  virtual bool isByLevel() const;
  virtual bool isByCell() const;
  // The level is what a drawing's layer is, the cell what its block is.
  bool isByLayer() const override { return isByLevel(); }
  bool isByBlock() const override { return isByCell(); }
  // DGN colours never answer as colour-number colours.
  bool isByACI() const override { return false; }
  bool isForeground() const override;
  bool isByDgnIndex() const override { return colorMethod() == kByDgnIndex; }
  bool isNone() const;

  OdUInt32 color() const override { return m_value; }
  // The method of the top byte, then what that method carries.
  void setColor(OdUInt32 value) override;
  void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue) override;
  // Only on a true colour; eNotApplicable otherwise.
  void setRed(OdUInt8 red) override;
  void setGreen(OdUInt8 green) override;
  void setBlue(OdUInt8 blue) override;
  // A DGN index colour answers from the standard 256-entry palette (0 past
  // its end); other methods but true colour answer 0.
  OdUInt8 red() const override;
  OdUInt8 green() const override;
  OdUInt8 blue() const override;
  OdUInt16 colorIndex() const override;
  // Low 16 bits as a signed value: -2 by cell, -1 by level, other negatives
  // eInvalidInput (the value is then 0), else a DGN index colour.
  void setColorIndex(OdInt32 index) override;

  // A book name needs a colour name: false (and both names empty) otherwise.
  bool setNames(const OdString& colorName, const OdString& bookName) override;
  OdString colorName() const override { return m_colorName; }
  OdString bookName() const override { return m_bookName; }
  virtual OdString getDescription() const;

  bool operator==(const OdDgCmColor& other) const;
  bool operator!=(const OdDgCmColor& other) const { return !(*this == other); }
  // Any colour object compares as the DGN colour it converts to
  // (OdError(eInvalidInput) when it converts to none).
  bool operator==(const OdCmColorBase& other) const { return *this == OdDgCmColor(other); }
  bool operator!=(const OdCmColorBase& other) const { return !(*this == other); }

private:
  OdUInt32 m_value = OdUInt32(kByLevel) << 24;
  OdString m_colorName;
  OdString m_bookName;
};

// The setColorIndex rule on a bare entity colour value: a refused index
// leaves the value 0.
void odDgEntityColorFromIndex(OdCmEntityColor& color, OdInt32 index);
