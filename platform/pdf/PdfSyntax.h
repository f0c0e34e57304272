// Tokens of the PDF file syntax: numbers, strings and names as the kit writes
// them, and the UTF-8 conversions the text operations share.
#pragma once

#include <cstddef>
#include <string>

#include "NumberText.h"

namespace pdfsyntax
{
// A real number without exponent and with at most four decimals, in the C
// locale whatever the process locale is; NaN and infinities become 0 so a
// bad coordinate can never make the file unreadable.
std::string number(double value);
// The same with up to `decimals` decimals (0 to 10): for the factors of a
// transformation matrix, whose rounding error grows with every coordinate
// drawn under it.
std::string number(double value, int decimals);
// number(value, decimals) appended to out.
void appendNumber(std::string& out, double value, int decimals);
// The same into out, which has room for kNumberWidth bytes; returns the end.
char* writeNumber(char* out, double value, int decimals);
// Room for the longest number writeNumber writes (25 bytes: values are kept
// within 1e12 and to ten decimals).
constexpr size_t kNumberWidth = 32;

// writeNumber for the four decimals of page content, inline: the coordinates
// of a page (below 10 000) are written here, everything else by writeNumber.
inline char* writeContentNumber(char* out, double value)
{
  unsigned units;
  if (numbertext::ShortUnits(value, 10000.0, 99999999.5, units))
  {
    if (units != 0)
      return WriteTrimmedNumber(out, value, 4);
    // What rounds to zero is "0", never "-0" (the zeros of a text matrix).
    *out = '0';
    return out + 1;
  }
  return writeNumber(out, value, 4); // large and non-finite values, and ties
}

// "(...)" with "(", ")" and "\" escaped and bytes below 32 or of 127 and more
// written as octal escapes.
std::string literalString(const std::string& bytes);

// "<...>" with two upper-case hexadecimal digits per byte.
std::string hexString(const std::string& bytes);

// "/Name" with every byte outside the regular printable characters written as
// "#xx", as ISO 32000 7.3.5 asks for delimiters, blanks and "#".
std::string name(const std::string& text);

// Text for the document information dictionary: a literal string when it is
// printable ASCII, otherwise UTF-16BE with a byte-order mark.
std::string infoString(const std::string& utf8);

std::u32string decodeUtf8(const std::string& utf8);
// The same characters, one per wchar_t, without the copy into a u32string.
std::wstring decodeUtf8Wide(const std::string& utf8);
void appendUtf8(std::string& out, unsigned long code);
} // namespace pdfsyntax
