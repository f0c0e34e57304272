// OdCmColorBase: what every colour object of a drawing answers, whatever its
// flavour gives the methods: the 32-bit value (method in the top byte), its
// parts, and an optional colour name with the book it comes from. Editors
// hold colours through it so that one prompt or formatter serves any
// database's colours.
#pragma once

#include "OdPlatformTypes.h"
#include "OdSharedPtr.h"
#include "OdString.h"

class OdCmColorBase
{
public:
  virtual ~OdCmColorBase() = default;

  virtual OdUInt8 colorMethod() const = 0;
  virtual void setColorMethod(OdUInt8 method) = 0;
  virtual bool isByColor() const = 0;
  virtual bool isByLayer() const = 0;
  virtual bool isByBlock() const = 0;
  virtual bool isByACI() const = 0;
  virtual bool isForeground() const = 0;
  virtual bool isByDgnIndex() const = 0;

  virtual OdUInt32 color() const = 0;
  virtual void setColor(OdUInt32 value) = 0;
  virtual void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue) = 0;
  virtual void setRed(OdUInt8 red) = 0;
  virtual void setGreen(OdUInt8 green) = 0;
  virtual void setBlue(OdUInt8 blue) = 0;
  virtual OdUInt8 red() const = 0;
  virtual OdUInt8 green() const = 0;
  virtual OdUInt8 blue() const = 0;
  virtual OdUInt16 colorIndex() const = 0;
  virtual void setColorIndex(OdInt32 index) = 0;

  virtual bool setNames(const OdString& colorName, const OdString& bookName) = 0;
  virtual OdString colorName() const = 0;
  virtual OdString bookName() const = 0;

protected:
  OdCmColorBase() = default;
  OdCmColorBase(const OdCmColorBase&) = default;
  OdCmColorBase& operator=(const OdCmColorBase&) = default;
};

typedef OdSharedPtr<OdCmColorBase> OdCmColorBasePtr;
