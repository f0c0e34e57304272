/*
 * Formats the tokens that the PDF writing code puts into files and page content. The number
 * functions all lead to writeNumber, which limits its input before formatting, while the string
 * and name functions escape byte by byte. infoString chooses between literalString and hexString
 * according to the text.
 */
#include "PdfSyntax.h"

#include "NumberText.h"

#include <charconv>
#include <cmath>

#include "OdString.h"

namespace pdfsyntax
{
std::string number(double value)
{
  return number(value, 4);
}

char* writeNumber(char* out, double value, int decimals)
{
  // Decimals outside 0 to 10 are brought into range, since the buffer sizes count on that limit.
  if (decimals < 0)
    decimals = 0;
  if (decimals > 10)
    decimals = 10;
  if (!std::isfinite(value))
  {
    *out = '0';
    return out + 1;
  }
  // Readers handle reals well beyond any page size; larger values are
  // certainly broken input, kept finite so the number stays a number.
  if (value > 1e12)
    value = 1e12;
  if (value < -1e12)
    value = -1e12;
  char* end = WriteTrimmedNumber(out, value, decimals);
  // A negative value that rounds to zero is plain 0 in a content stream.
  if (end - out == 2 && out[0] == '-' && out[1] == '0')
  {
    *out = '0';
    return out + 1;
  }
  return end;
}

void appendNumber(std::string& out, double value, int decimals)
{
  char buffer[kNumberTextCapacity];
  out.append(buffer, static_cast<size_t>(writeNumber(buffer, value, decimals) - buffer));
}

std::string number(double value, int decimals)
{
  std::string text;
  appendNumber(text, value, decimals);
  return text;
}

std::string literalString(const std::string& bytes)
{
  std::string out = "(";
  for (unsigned char b : bytes)
  {
    if (b == '(' || b == ')' || b == '\\')
    {
      out += '\\';
      out += static_cast<char>(b);
    }
    else if (b < 32 || b >= 127)
    {
      // Always three octal digits, so a digit that follows in the text is not taken as part of the
      // escape: byte 0xE9 becomes \351.
      char octal[5] = {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + ((b >> 3) & 7)),
                       static_cast<char>('0' + (b & 7)), 0};
      out += octal;
    }
    else
      out += static_cast<char>(b);
  }
  out += ')';
  return out;
}

std::string hexString(const std::string& bytes)
{
  static const char digits[] = "0123456789ABCDEF";
  // Filling with '<' already puts the opening bracket in place; the digits and the closing '>'
  // overwrite the rest.
  std::string out(bytes.size() * 2 + 2, '<');
  char* o = &out[1];
  for (unsigned char b : bytes)
  {
    *o++ = digits[b >> 4];
    *o++ = digits[b & 15];
  }
  *o = '>';
  return out;
}

std::string name(const std::string& text)
{
  static const char digits[] = "0123456789ABCDEF";
  static const std::string delimiters = "()<>[]{}/%#";
  std::string out = "/";
  for (unsigned char b : text)
  {
    // A space in "A B" gives "/A#20B". The '#' itself is escaped too, or it would be read as the
    // start of an escape.
    if (b <= 32 || b >= 127 || delimiters.find(static_cast<char>(b)) != std::string::npos)
    {
      out += '#';
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    else
      out += static_cast<char>(b);
  }
  return out;
}

std::string infoString(const std::string& utf8)
{
  bool ascii = true;
  // Control characters count as non-ASCII here, so a single tab or line break switches the whole
  // text to UTF-16.
  for (unsigned char b : utf8)
    if (b < 32 || b >= 127)
      ascii = false;
  if (ascii)
    return literalString(utf8);
  // The byte-order mark tells readers that the string is UTF-16BE: "é" becomes <FEFF00E9>.
  std::string utf16 = "\xFE\xFF";
  for (char32_t c : decodeUtf8(utf8))
  {
    unsigned long code = c;
    if (code >= 0x10000)
    {
      // Characters above U+FFFF are split into a surrogate pair, ten bits in each half.
      code -= 0x10000;
      unsigned long high = 0xD800 + (code >> 10), low = 0xDC00 + (code & 0x3FF);
      utf16 += static_cast<char>(high >> 8);
      utf16 += static_cast<char>(high & 0xFF);
      utf16 += static_cast<char>(low >> 8);
      utf16 += static_cast<char>(low & 0xFF);
    }
    else
    {
      utf16 += static_cast<char>(code >> 8);
      utf16 += static_cast<char>(code & 0xFF);
    }
  }
  return hexString(utf16);
}

std::wstring decodeUtf8Wide(const std::string& utf8)
{
  return odMultiByteToWide(utf8.data(), utf8.size(), CP_UTF_8);
}

std::u32string decodeUtf8(const std::string& utf8)
{
  std::wstring wide = odMultiByteToWide(utf8.data(), utf8.size(), CP_UTF_8);
  return std::u32string(wide.begin(), wide.end());
}

void appendUtf8(std::string& out, unsigned long code)
{
  // Codes beyond the Unicode range become the replacement character U+FFFD.
  OdChar c = static_cast<OdChar>(code > 0x10FFFF ? 0xFFFD : code);
  out += odWideToMultiByte(&c, 1, CP_UTF_8);
}
} // namespace pdfsyntax
