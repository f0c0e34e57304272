// Lengths, angles and colours as an editor shows them and reads them back,
// and the text routines that formatters share.
#pragma once

#include "OdCmColorBase.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdUnitsFormatter : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdUnitsFormatter);

public:
  virtual OdString formatColor(const OdCmColorBase& color) const = 0;
  virtual OdCmColorBasePtr unformatColor(const OdString& text) const = 0;
  virtual OdString formatLinear(double value) const = 0;
  virtual double unformatLinear(const OdString& text) const = 0;
  virtual OdString formatAngle(double radians) const = 0;
  virtual double unformatAngle(const OdString& text) const = 0;
};
typedef OdSmartPtr<OdUnitsFormatter> OdUnitsFormatterPtr;

// The number texts of lengths and angles. Unit codes are the drawing's own:
// lengths 1 scientific, 2 decimal (3 engineering, 4 architectural and 5
// fractional are not offered); angles 0 decimal degrees (1 to 4, the
// degree-minute-second, grad, radian and surveyor forms, are not offered).
// Codes not offered throw OdError(eNotImplementedYet), codes that are none
// OdError(eInvalidInput).
class OdUnitsFormatterTool
{
public:
  enum ZeroSuppression
  {
    // Trailing zeros of the fraction go, then a point left bare.
    kSuppressTrailingZeros = 8
  };

  // `precision` digits after the point (0 to 16, else eInvalidInput); a
  // negative value takes a leading "-", and a value that rounds to zero is
  // "0" without a sign. Decimal values beyond 9999999999999998 in magnitude
  // switch to the scientific form, which also keeps `precision` digits.
  // A separator of 0 keeps the point and groups no thousands. Values that
  // are not finite: eInvalidInput.
  static OdString formatLinear(double value, int units, int precision, int zeroSuppression,
                               OdChar decimalSeparator = 0, OdChar thousandsSeparator = 0);
  // Leading blanks, an optional sign and a number, read as feet when a "'"
  // follows (then optional inches, "1'6\"" or "1'-6\"", with the sign of
  // the feet): inches out. eInvalidInput when no number is there.
  static double unformatLinear(const OdString& text);

  // The angle in radians, printed in the unit with `precision` digits.
  // Values that are not finite: eInvalidInput.
  static OdString formatAngle(double radians, int units, int precision, int zeroSuppression,
                              OdChar decimalSeparator = 0);
  // Leading blanks, an optional sign and a number of degrees: radians out
  // (not brought into one turn). eInvalidInput when no number is there.
  static double unformatAngle(const OdString& text);
};
