#pragma once
// Checked reading of the numbers in option values and JSON texts: what the C
// library's atoi/atof take from the start of a text, without their silent
// overflow (a value beyond the range is reported, not wrapped or made
// infinite). The decimal separator is the caller's: "." as the C library reads
// it in the C locale, or "," when the locale reads a decimal comma. They never
// change the text they read.

#include <string_view>

enum class NumberRead
{
  Ok,
  NoNumber,    // no digits where the number should start: the value is 0
  OutOfRange   // digits that do not fit the result type: the value is 0
};

// The whole number at the start of the text, as strtol reads it: leading
// white space, an optional sign, decimal digits; whatever follows is ignored.
NumberRead readWholeNumber(std::string_view text, int& value);

// The decimal number at the start of the text, as strtod reads it (leading
// white space, sign, digits, fraction, exponent; the rest ignored), with
// `separator` as the decimal point: "2,5" is 2 when the separator is ".".
// Hexadecimal, "inf" and "nan" are not numbers here.
NumberRead readDecimalNumber(std::string_view text, double& value, char separator = '.');
