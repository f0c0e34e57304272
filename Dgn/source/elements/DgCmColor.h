// The DGN colour object: one 32-bit entity colour value read with DGN
// meanings (by level, by cell, true colour, DGN colour index, none), with an
// optional colour name and the colour book it belongs to. Element records
// keep their colour as a bare DGN index; this object is how colours travel
// between tables, styles, colour books and the drawing.
#pragma once

#include "OdCmEntityColor.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDgCmColor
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
  OdDgCmColor& operator=(const OdDgCmColor& other);
  virtual ~OdDgCmColor() = default;

  virtual OdUInt8 colorMethod() const { return static_cast<OdUInt8>(m_value >> 24); }
  // 192, 193, 194, 200 clear the payload; 195, 196, 199 keep the 16-bit
  // index; 197 becomes index 7 of method 195. Other codes: eInvalidInput.
  virtual void setColorMethod(OdUInt8 method);
  virtual bool isByColor() const { return colorMethod() == kByColor; }
  virtual bool isByLevel() const;
  virtual bool isByCell() const;
  // DGN colours never answer as colour-number colours.
  virtual bool isByACI() const { return false; }
  virtual bool isForeground() const;
  virtual bool isByDgnIndex() const { return colorMethod() == kByDgnIndex; }
  bool isNone() const;

  virtual OdUInt32 color() const { return m_value; }
  // The method of the top byte, then what that method carries.
  virtual void setColor(OdUInt32 value);
  virtual void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue);
  // Only on a true colour; eNotApplicable otherwise.
  virtual void setRed(OdUInt8 red);
  virtual void setGreen(OdUInt8 green);
  virtual void setBlue(OdUInt8 blue);
  // A DGN index colour answers from the standard 256-entry palette (0 past
  // its end); other methods but true colour answer 0.
  virtual OdUInt8 red() const;
  virtual OdUInt8 green() const;
  virtual OdUInt8 blue() const;
  virtual OdUInt16 colorIndex() const;
  // Low 16 bits as a signed value: -2 by cell, -1 by level, other negatives
  // eInvalidInput (the value is then 0), else a DGN index colour.
  virtual void setColorIndex(OdInt32 index);

  // A book name needs a colour name: false (and both names empty) otherwise.
  virtual bool setNames(const OdString& colorName, const OdString& bookName);
  virtual OdString colorName() const { return m_colorName; }
  virtual OdString bookName() const { return m_bookName; }
  virtual OdString getDescription() const;

  bool operator==(const OdDgCmColor& other) const;
  bool operator!=(const OdDgCmColor& other) const { return !(*this == other); }

private:
  OdUInt32 m_value = OdUInt32(kByLevel) << 24;
  OdString m_colorName;
  OdString m_bookName;
};

// The setColorIndex rule on a bare entity colour value.
void odDgEntityColorFromIndex(OdCmEntityColor& color, OdInt32 index);
