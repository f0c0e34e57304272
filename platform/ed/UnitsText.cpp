/*
 * Turns lengths and angles into text and reads such text back. Formatting checks the value and the
 * precision, picks the number form by unit code, prints into a plain char string and passes that
 * through withSeparators, which widens it to an OdString. Reading goes the other way: narrow makes
 * a char string of the same length, and readNumber consumes a number from it, moving the caller's
 * position along. No state is kept between calls, and bad input ends in an OdError.
 */
#include "OdUnitsFormatter.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "OdError.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
// The largest magnitude the decimal form still prints digit for digit.
constexpr double kLargestDecimal = 9999999999999998.0;
constexpr int kMaxPrecision = 16;

enum LinearUnits
{
  kScientific = 1,
  kDecimal = 2,
  kEngineering = 3,
  kArchitectural = 4,
  kFractional = 5
};

enum AngleUnits
{
  kDecimalDegrees = 0,
  kDegMinSec = 1,
  kGrads = 2,
  kRadians = 3,
  kSurveyor = 4
};

void checkPrecision(int precision)
{
  if (precision < 0 || precision > kMaxPrecision)
    throw OdError(eInvalidInput);
}

// The point has to be there: without that test "100" would shrink to "1". With it, "2.500" becomes
// "2.5" and "3.000" becomes "3", since the loop stops at the point at the latest.
void dropTrailingZeros(std::string& digits)
{
  if (digits.find('.') == std::string::npos)
    return;
  while (digits.back() == '0')
    digits.pop_back();
  if (digits.back() == '.')
    digits.pop_back();
}

// Printed without stream state, so no locale reaches the text.
std::string fixedText(double value, int precision, int zeroSuppression)
{
  // The longest text is a double near 1e308: a sign, 309 whole digits, the point and 16 decimals
  // make 327 characters. Angles come here without a limit on their magnitude, so the buffer must
  // hold that.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  if (res.ec != std::errc())
    throw OdError(eInvalidInput);
  std::string s(buf, res.ptr);
  if (zeroSuppression & OdUnitsFormatterTool::kSuppressTrailingZeros)
    dropTrailingZeros(s);
  // A negative value that rounds to zero has no sign left to show.
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-')
    s.erase(0, 1);
  return s;
}

std::string scientificText(double value, int precision, int zeroSuppression)
{
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision);
  if (res.ec != std::errc())
    throw OdError(eInvalidInput);
  std::string s(buf, res.ptr);
  const std::size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  if (zeroSuppression & OdUnitsFormatterTool::kSuppressTrailingZeros)
    dropTrailingZeros(mantissa);
  return mantissa + s.substr(e);
}

// The separators replace the point and group the whole digits by three.
OdString withSeparators(const std::string& s, OdChar decimalSeparator, OdChar thousandsSeparator)
{
  std::size_t wholeBegin = (!s.empty() && s[0] == '-') ? 1 : 0;
  std::size_t wholeEnd = s.find_first_not_of("0123456789", wholeBegin);
  if (wholeEnd == std::string::npos)
    wholeEnd = s.size();
  OdString out;
  for (std::size_t i = 0; i < s.size(); ++i)
  {
    // Groups are counted back from the end of the whole digits, and the first digit never gets a
    // separator before it. For "-1234567.5" the whole digits run from 1 to 8, so separators fall
    // before positions 2 and 5: "-1,234,567.5".
    if (thousandsSeparator && i > wholeBegin && i < wholeEnd && (wholeEnd - i) % 3 == 0)
      out += thousandsSeparator;
    OdChar c = static_cast<OdChar>(s[i]);
    if (c == '.' && decimalSeparator)
      c = decimalSeparator;
    out += c;
  }
  return out;
}

// One char per source character, with '?' for whatever is not ASCII. A '?' is no part of a number,
// so reading stops there.
std::string narrow(const OdString& text)
{
  std::string s;
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdChar c = text.getAt(i);
    s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return s;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A number at `at` (after blanks); false when none is there.
bool readNumber(const std::string& s, std::size_t& at, double& value)
{
  while (at < s.size() && isBlank(s[at]))
    ++at;
  const char* begin = s.c_str() + at;
  // strtod would also take "inf", "nan" and hexadecimal forms.
  const char* digits = begin + ((*begin == '+' || *begin == '-') ? 1 : 0);
  if (!(std::isdigit(static_cast<unsigned char>(*digits)) ||
        (*digits == '.' && std::isdigit(static_cast<unsigned char>(digits[1])))) ||
      (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')))
    return false;
  char* end = nullptr;
  // An overflowing number such as "1e999" comes back infinite and counts as no number.
  value = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(value))
    return false;
  at += static_cast<std::size_t>(end - begin);
  return true;
}
} // namespace

OdString OdUnitsFormatterTool::formatLinear(double value, int units, int precision, int zeroSuppression,
                                            OdChar decimalSeparator, OdChar thousandsSeparator)
{
  if (!std::isfinite(value))
    throw OdError(eInvalidInput);
  checkPrecision(precision);
  switch (units)
  {
  case kScientific:
    return withSeparators(scientificText(value, precision, zeroSuppression), decimalSeparator, 0);
  case kDecimal:
    // NaN and infinity were refused above, so only large finite values take this way; the
    // thousands separator is dropped for them because a mantissa has a single whole digit.
    if (std::fabs(value) > kLargestDecimal)
      return withSeparators(scientificText(value, precision, zeroSuppression), decimalSeparator, 0);
    return withSeparators(fixedText(value, precision, zeroSuppression), decimalSeparator, thousandsSeparator);
  case kEngineering:
  case kArchitectural:
  case kFractional:
    throw OdError(eNotImplementedYet);
  default:
    throw OdError(eInvalidInput);
  }
}

double OdUnitsFormatterTool::unformatLinear(const OdString& text)
{
  const std::string s = narrow(text);
  std::size_t at = 0;
  double first = 0.0;
  if (!readNumber(s, at, first))
    throw OdError(eInvalidInput);
  // Without a foot mark the number is the result as it stands, and whatever follows it is not
  // looked at.
  if (at >= s.size() || s[at] != '\'')
    return first;
  // Feet then optional inches: 1'6" and 1'-6" are both eighteen inches
  // (the dash only separates; the sign of the feet is the sign of all).
  ++at;
  while (at < s.size() && isBlank(s[at]))
    ++at;
  if (at + 1 < s.size() && s[at] == '-' && std::isdigit(static_cast<unsigned char>(s[at + 1])))
    ++at;
  double inches = 0.0;
  std::size_t rest = at;
  if (readNumber(s, rest, inches))
    inches = std::fabs(inches);
  // The sign bit is asked instead of "first < 0" so that -0'6" gives -6: its feet are -0.0, which
  // does not compare below zero. Likewise -1'6" gives -12 - 6 = -18.
  const bool negative = std::signbit(first);
  return negative ? first * 12.0 - inches : first * 12.0 + inches;
}

OdString OdUnitsFormatterTool::formatAngle(double radians, int units, int precision, int zeroSuppression,
                                           OdChar decimalSeparator)
{
  if (!std::isfinite(radians))
    throw OdError(eInvalidInput);
  checkPrecision(precision);
  switch (units)
  {
  case kDecimalDegrees:
  {
    const double degrees = radians * 180.0 / kPi;
    // A finite angle can still overflow in the multiplication by 180, hence a second test after
    // the one on the radians.
    if (!std::isfinite(degrees))
      throw OdError(eInvalidInput);
    return withSeparators(fixedText(degrees, precision, zeroSuppression), decimalSeparator, 0);
  }
  case kDegMinSec:
  case kGrads:
  case kRadians:
  case kSurveyor:
    throw OdError(eNotImplementedYet);
  default:
    throw OdError(eInvalidInput);
  }
}

double OdUnitsFormatterTool::unformatAngle(const OdString& text)
{
  const std::string s = narrow(text);
  std::size_t at = 0;
  double degrees = 0.0;
  if (!readNumber(s, at, degrees))
    throw OdError(eInvalidInput);
  return degrees * kPi / 180.0;
}
