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
  if (i + length > text.size())
    return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (next & 0x3F);
  }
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

std::string EscapeXml(const std::string& utf8)
{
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
  const bool needsQuotes = text.find_first_of(",\"\r\n") != std::string::npos ||
                           (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  return needsQuotes ? QuoteCsvField(text) : text;
}

char* WriteGeneralNumber(char* out, double value, int precision)
{
  precision = std::clamp(precision, 1, kMaxNumberDecimals);
  return std::to_chars(out, out + kNumberTextCapacity, value, std::chars_format::general, precision).ptr;
}

namespace
{
const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
const std::uint64_t kIntegerPowersOfTen[] = {1ULL,
                                            10ULL,
                                            100ULL,
                                            1000ULL,
                                            10000ULL,
                                            100000ULL,
                                            1000000ULL,
                                            10000000ULL,
                                            100000000ULL,
                                            1000000000ULL,
                                            10000000000ULL,
                                            100000000000ULL,
                                            1000000000000ULL,
                                            10000000000000ULL,
                                            100000000000000ULL,
                                            1000000000000000ULL,
                                            10000000000000000ULL,
                                            100000000000000000ULL,
                                            1000000000000000000ULL,
                                            10000000000000000000ULL};

// value times 10^decimals, exactly rounded to a whole number (ties to even,
// as printf rounds), when it stays below 2^52; false otherwise. The product
// is p + e exactly (fma gives the part the multiplication rounded away), so
// the rounding of p is corrected where that part decides it.
bool ScaledUnits(double value, int decimals, std::uint64_t& units)
{
  const double scale = kPowersOfTen[decimals];
  const double p = std::fabs(value) * scale;
  if (!(p < 4503599627370496.0)) // 2^52, and false for NaN
    return false;
  // Adding and taking away 2^52 rounds p to a whole number, ties to even.
  double r = (p + 4503599627370496.0) - 4503599627370496.0;
  const double rest = p - r; // exact: r is the whole number nearest p
  if (rest == 0.5 || rest == -0.5)
  {
    const double e = std::fma(std::fabs(value), scale, -p);
    if (rest == 0.5 && e > 0.0)
      r += 1.0;
    else if (rest == -0.5 && e < 0.0)
      r -= 1.0;
  }
  units = static_cast<std::uint64_t>(r);
  return true;
}
} // namespace

char* WriteFixedNumber(char* out, double value, int decimals)
{
  decimals = std::clamp(decimals, 0, kMaxNumberDecimals);
  // The exact digits of any double are costly to compute; a value of a few
  // significant digits, as every coordinate is, is rounded in whole numbers.
  std::uint64_t units = 0;
  if (!ScaledUnits(value, decimals, units))
    return std::to_chars(out, out + kNumberTextCapacity, value, std::chars_format::fixed, decimals).ptr;
  char* o = out;
  if (std::signbit(value))
    *o++ = '-'; // printf keeps the sign of a negative value that rounds to zero
  const std::uint64_t unit = kIntegerPowersOfTen[decimals];
  std::uint64_t whole;
  // Division by a constant is a multiplication; the usual decimals get one.
  switch (decimals)
  {
    case 0: whole = units; break;
    case 1: whole = units / 10; break;
    case 2: whole = units / 100; break;
    case 3: whole = units / 1000; break;
    case 4: whole = units / 10000; break;
    case 6: whole = units / 1000000; break;
    default: whole = units / unit; break;
  }
  o = std::to_chars(o, out + kNumberTextCapacity, whole).ptr;
  if (decimals > 0)
  {
    *o++ = '.';
    // The decimals from the last, two at a time.
    std::uint64_t fraction = units - whole * unit;
    char* q = o + decimals;
    while (q - o >= 2)
    {
      const unsigned pair = static_cast<unsigned>(fraction % 100);
      fraction /= 100;
      q -= 2;
      q[0] = static_cast<char>('0' + pair / 10);
      q[1] = static_cast<char>('0' + pair % 10);
    }
    if (q != o)
      *o = static_cast<char>('0' + fraction % 10);
    o += decimals;
  }
  return o;
}

char* WriteTrimmedFixed(char* out, double value, int decimals)
{
  if (!std::isfinite(value))
    value = 0.0;
  char* end = WriteFixedNumber(out, value, std::min(decimals, 17));
  if (std::find(out, end, '.') != end)
  {
    while (end != out && end[-1] == '0')
      --end;
    if (end != out && end[-1] == '.')
      --end;
  }
  return end;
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
  return std::string(text, WriteFixedNumber(text, value, std::min(decimals, 17)));
}

std::string SafeFileName(const std::string& utf8Name)
{
  const std::string text = ValidUtf8(utf8Name);
  std::string out;
  out.reserve(text.size());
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
  if (!path.empty() && path.back() != '/')
    path += '/';
  return path + SafeFileName(utf8Name);
}

bool IsInsideFolder(const std::string& folder, const std::string& path)
{
  std::string prefix = folder;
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
    const std::string part = rest.substr(start, end - start);
    if (part == "..")
      return false;
    start = end + 1;
  }
  return rest.front() != '/';
}
