#pragma once
// Locale-free reading of the numbers in option values and JSON texts. The C
// library's atof/strtol follow LC_NUMERIC, so a server started under a
// decimal-comma locale would read "0.5" as 0; these readers always take "."
// and, in a number written without ".", also "," as the decimal separator.
// They never change the text they read.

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
// white space, sign, digits, fraction, exponent; the rest ignored), with the
// decimal comma rule above. Hexadecimal, "inf" and "nan" are not numbers here.
NumberRead readDecimalNumber(std::string_view text, double& value);
