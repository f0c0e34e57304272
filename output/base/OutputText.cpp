/*
 * Turns names and numbers into text for XML, JSON, CSV and file names. The text converters repair
 * their input with ValidUtf8 before changing single bytes; EscapeXml skips this for plain ASCII,
 * which needs no repair. After that a byte loop can replace ASCII characters freely, since their
 * codes never occur inside a multi-byte sequence. The number formatters put zero in place of NaN
 * and infinities, and IsInsideFolder compares paths purely as text.
 */
#include "OutputText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when the bytes
// there are not one (overlong forms, surrogates and values above U+10FFFF
// included).
size_t Utf8SequenceLength(const std::string& text, size_t i)
{
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80)
    return 1;
  size_t length;
  unsigned long code;
  // C0 and C1 could start only overlong forms, and bytes from F5 up only values beyond the Unicode
  // range, so they fall through to 0.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    code = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    code = c & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop below, which reads the continuation bytes without a bounds check of
  // its own.
  if (i + length > text.size())
    return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80)
      return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
    code = (code << 6) | (next & 0x3F);
  }
  // E0 80 80 decodes to 0 and is refused as overlong. Two-byte forms need no such test, because C2
  // already starts at 0x80.
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

const char* const kReplacementCharacter = "\xEF\xBF\xBD";

} // namespace

std::string ValidUtf8(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8SequenceLength(text, i);
    // One bad byte yields one replacement character and the scan resumes at the next byte, so
    // valid text after damage is kept.
    if (n == 0) {
      out += kReplacementCharacter;
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

// False means only that EscapeXml has to take its slow path: a tab or an accented letter gives
// false although XML can carry both.
bool IsPlainXmlText(const std::string& utf8)
{
  for (const char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E || ch == '&' || ch == '<' || ch == '>' || ch == '"' || ch == '\'')
      return false;
  }
  return true;
}

std::string EscapeXml(const std::string& utf8)
{
  if (IsPlainXmlText(utf8))
    return utf8;
  const std::string text = ValidUtf8(utf8);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const unsigned char c = static_cast<unsigned char>(ch);
    // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are no XML characters either;
    // after ValidUtf8 an EF always starts a whole three-byte sequence.
    if (c == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      // Together with the loop's own increment this passes over all three bytes.
      i += 2;
      continue;
    }
    switch (ch) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&apos;"; break;
    default:
      if (c < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
        break; // not a character XML 1.0 can carry
      out += ch;
    }
  }
  return out;
}

std::string EscapeJson(const std::string& utf8)
{
  const std::string text = ValidUtf8(utf8);
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (ch) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    default:
      if (c < 0x20) {
        char code[8];
        std::snprintf(code, sizeof code, "\\u%04x", c);
        out += code;
      } else {
        out += ch;
      }
    }
  }
  return out;
}

std::string JsonString(const std::string& utf8)
{
  return "\"" + EscapeJson(utf8) + "\"";
}

std::string QuoteCsvField(const std::string& utf8)
{
  const std::string text = ValidUtf8(utf8);
  std::string out = "\"";
  // a"b becomes "a""b" with the outer quotes included.
  for (char ch : text) {
    if (ch == '"')
      out += "\"\"";
    else
      out += ch;
  }
  out += '"';
  return out;
}

std::string EscapeCsvField(const std::string& utf8)
{
  const std::string text = ValidUtf8(utf8);
  // Outer spaces call for quotes too, so that a reader which trims bare fields does not lose them.
  const bool needsQuotes = text.find_first_of(",\"\r\n") != std::string::npos ||
                           (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  return needsQuotes ? QuoteCsvField(text) : text;
}

std::string FormatNumber(double value)
{
  if (!std::isfinite(value))
    return "0";
  char text[kNumberTextCapacity];
  return std::string(text, WriteGeneralNumber(text, value, 6));
}

std::string FormatFixed(double value, int decimals)
{
  if (!std::isfinite(value))
    value = 0.0;
  char text[kNumberTextCapacity];
  // A request for more than 17 decimals is reduced to 17.
  return std::string(text, WriteFixedNumber(text, value, std::min(decimals, 17)));
}

std::string SafeFileName(const std::string& utf8Name)
{
  const std::string text = ValidUtf8(utf8Name);
  std::string out;
  out.reserve(text.size());
  // Different names can end up equal, as "a/b" and "a:b" both give "a_b"; a caller that needs
  // distinct files has to see to that itself.
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || ch == '/' || ch == '\\' || ch == '<' || ch == '>' || ch == ':' || ch == '"' ||
        ch == '|' || ch == '?' || ch == '*')
      out += '_';
    else
      out += ch;
  }
  // A leading dot would hide the file or, as "." or "..", name a folder.
  if (out.empty() || out.front() == '.')
    out.insert(out.begin(), '_');
  const size_t kMaxBytes = 200;
  if (out.size() > kMaxBytes) {
    // If a three-byte character occupies bytes 198 to 200, the cut moves back from 200 to 198 and
    // drops it whole. An extension already in the name can be lost here as well.
    size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
      --cut; // never split a UTF-8 sequence
    out.resize(cut);
  }
  return out;
}

std::string SafeOutputPath(const std::string& folder, const std::string& utf8Name)
{
  std::string path = folder;
  // An empty folder stays empty, which gives a relative path.
  if (!path.empty() && path.back() != '/')
    path += '/';
  return path + SafeFileName(utf8Name);
}

bool IsInsideFolder(const std::string& folder, const std::string& path)
{
  std::string prefix = folder;
  // The closing slash makes the prefix end at a folder boundary: "/out" does not accept
  // "/outer/a". Links are not resolved.
  if (!prefix.empty() && prefix.back() != '/')
    prefix += '/';
  if (path.compare(0, prefix.size(), prefix) != 0)
    return false;
  const std::string rest = path.substr(prefix.size());
  if (rest.empty())
    return false;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos)
      end = rest.size();
    // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
    const std::string part = rest.substr(start, end - start);
    if (part == "..")
      return false;
    start = end + 1;
  }
  // Refuses a doubled slash after the folder and, when folder is empty, an absolute path.
  return rest.front() != '/';
}
