#include "OutputText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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
// Below this magnitude (times 10^decimals) the shortest digits of a double
// decide its rounding to the given decimals: a rounding boundary lies at least
// half a unit of the last decimal away from those digits, far beyond the half
// unit in the last place by which they may differ from the exact value.
constexpr double kShortestDigitsLimit = 1e15;

const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// The exact rounding of the shortest digits, or null when they end on a tie
// ("5" right after the last kept decimal) whose side only the exact value
// knows.
char* RoundShortestDigits(char* out, double value, int decimals)
{
  char digits[64];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  if (written.ec != std::errc())
    return nullptr; // a tiny value spelled out in full: left to the exact path
  char* const end = written.ptr;
  const char* p = digits;
  char* o = out;
  if (*p == '-')
    *o++ = *p++;
  const char* const dot = std::find(p, static_cast<const char*>(end), '.');
  const char* const fraction = dot == end ? end : dot + 1;
  const int fractionLength = static_cast<int>(end - fraction);
  bool roundUp = false;
  if (fractionLength > decimals)
  {
    const char next = fraction[decimals];
    // The shortest digits never end in 0: anything after the "5" is more.
    if (next == '5' && fractionLength == decimals + 1)
      return nullptr;
    roundUp = next >= '5';
  }
  char* const first = o;
  o = std::copy(p, dot, o);
  char* const point = o;
  if (decimals > 0)
  {
    *o++ = '.';
    const int kept = std::min(fractionLength, decimals);
    o = std::copy(fraction, fraction + kept, o);
    o = std::fill_n(o, decimals - kept, '0');
  }
  if (roundUp)
  {
    char* q = o;
    while (q != first)
    {
      --q;
      if (q == point)
        continue;
      if (*q != '9')
      {
        ++*q;
        return o;
      }
      *q = '0';
    }
    // Every digit carried: one more in front.
    std::copy_backward(first, o, o + 1);
    *first = '1';
    ++o;
  }
  return o;
}
} // namespace

char* WriteFixedNumber(char* out, double value, int decimals)
{
  decimals = std::clamp(decimals, 0, kMaxNumberDecimals);
  // The exact digits are costly to compute; the shortest ones, which are not,
  // give the same text wherever they decide the rounding.
  if (std::fabs(value) * kPowersOfTen[decimals] < kShortestDigitsLimit)
  {
    if (char* end = RoundShortestDigits(out, value, decimals))
      return end;
  }
  return std::to_chars(out, out + kNumberTextCapacity, value, std::chars_format::fixed, decimals).ptr;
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
