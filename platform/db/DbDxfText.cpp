// Text conversions between DXF files and the database's UTF-8 groups.

#include "DbDxfText.h"

#include <algorithm>
#include <cctype>

#include "OdAnsiString.h"

namespace
{
// Turns the bytes of DXF group values into the database's text and back. Reading goes from
// odDbDxfToUtf8(), which brings code page bytes to UTF-8, to odDbDxfDecodeText(), which resolves
// the backslash escapes with readHex(), mbcsPage() and appendUtf8(). Writing takes odDbDxfUtf8()
// and, for characters a file cannot hold, odDbDxfEscapeNonAscii(). The caret functions are a
// separate layer for control characters, and the last two compare values. The functions keep no
// state between calls.
int hexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Needs exactly n digits inside s. On false, value may hold part of a number, so callers use it
// only after true.
bool readHex(std::string_view s, std::size_t at, std::size_t n, unsigned& value)
{
  if (at + n > s.size())
    return false;
  value = 0;
  for (std::size_t i = 0; i < n; ++i)
  {
    const int h = hexValue(s[at + i]);
    if (h < 0)
      return false;
    value = value * 16 + unsigned(h);
  }
  return true;
}

// The code pages \M+n names: 1 Japanese, 2 Traditional Chinese, 3 Korean
// (Wansung), 4 Korean (Johab), 5 Simplified Chinese.
OdCodePageId mbcsPage(char n)
{
  switch (n)
  {
  case '1':
    return CP_ANSI_932;
  case '2':
    return CP_ANSI_950;
  case '3':
    return CP_ANSI_949;
  case '4':
    return CP_ANSI_1361;
  case '5':
    return CP_ANSI_936;
  // An unknown digit is not an error: odDbDxfDecodeText() then leaves the escape in the text as it
  // stands.
  default:
    return CP_UNDEFINED;
  }
}

// The ranges give one to four bytes. U+20AC takes three: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, which
// is E2 82 AC. Surrogates are not rejected here, so the caller replaces them first.
void appendUtf8(std::string& out, unsigned cp)
{
  if (cp < 0x80)
    out += char(cp);
  else if (cp < 0x800)
  {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  }
  else if (cp < 0x10000)
  {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  else
  {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}
} // namespace

OdString odDbDxfDecodeText(std::string_view s)
{
  // Converted where the bytes lie: texts are read for every entity drawn.
  if (s.find('\\') == std::string_view::npos)
    return OdString(s.data(), int(std::min<std::size_t>(s.size(), 0x7FFFFFFF)), CP_UTF_8);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
  {
    unsigned v = 0;
    if (s[i] == '\\' && i + 2 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+' &&
        readHex(s, i + 3, 4, v))
    {
      // Surrogate pairs written as two escapes.
      unsigned low = 0;
      // A high surrogate counts only with a low one right behind it. \U+D83D\U+DE00 gives 0x10000
      // + (0x3D << 10) + 0x200 = U+1F600. The step of 13 and the loop's own step pass all 14
      // characters.
      if (v >= 0xD800 && v < 0xDC00 && i + 13 < s.size() + 3 && s.substr(i + 7, 3) == "\\U+" &&
          readHex(s, i + 10, 4, low) && low >= 0xDC00 && low < 0xE000)
      {
        appendUtf8(out, 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00));
        i += 13;
        continue;
      }
      // Half a pair has no UTF-8 form, so U+FFFD stands in for it.
      if (v >= 0xD800 && v < 0xE000)
        v = 0xFFFD;
      appendUtf8(out, v);
      i += 6;
      continue;
    }
    if (s[i] == '\\' && i + 3 < s.size() && (s[i + 1] == 'M' || s[i + 1] == 'm') && s[i + 2] == '+' &&
        mbcsPage(s[i + 3]) != CP_UNDEFINED && readHex(s, i + 4, 4, v))
    {
      // The four digits are a lead and a trail byte: \M+182A0 becomes 82 A0, read in code page
      // 932. The escape is eight characters long, seven skipped here and one by the loop.
      const char bytes[3] = {char(v >> 8), char(v & 0xFF), 0};
      out += OdAnsiString(OdString(bytes, 2, mbcsPage(s[i + 3])), CP_UTF_8).str();
      i += 7;
      continue;
    }
    // A backslash that starts no complete escape is copied like any other character, so malformed
    // escapes stay readable.
    out += s[i];
  }
  return OdString(out, CP_UTF_8);
}

std::string odDbDxfUtf8(const OdString& text)
{
  return OdAnsiString(text, CP_UTF_8).str();
}

std::string odDbDxfToUtf8(std::string_view bytes, OdCodePageId codePage)
{
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80)
    {
      ascii = false;
      break;
    }
  if (ascii || codePage == CP_UTF_8)
    return std::string(bytes);
  return OdAnsiString(OdString(bytes.data(), int(bytes.size()), codePage), CP_UTF_8).str();
}

std::string odDbDxfEscapeNonAscii(std::string_view s)
{
  std::string out;
  out.reserve(s.size());
  const OdString wide(std::string(s), CP_UTF_8);
  const int n = wide.getLength();
  for (int i = 0; i < n; ++i)
  {
    const unsigned c = unsigned(wide.getAt(i));
    if (c < 0x80)
      out += char(c);
    else
    {
      auto put = [&](unsigned u) {
        char buf[8];
        const char* hex = "0123456789ABCDEF";
        buf[0] = hex[(u >> 12) & 15];
        buf[1] = hex[(u >> 8) & 15];
        buf[2] = hex[(u >> 4) & 15];
        buf[3] = hex[u & 15];
        out += "\\U+";
        out.append(buf, 4);
      };
      // The reverse of the pair the decoder joins: U+1F600 leaves v = 0xF600, written as
      // \U+D83D\U+DE00.
      if (c > 0xFFFF)
      {
        const unsigned v = c - 0x10000;
        put(0xD800 + (v >> 10));
        put(0xDC00 + (v & 0x3FF));
      }
      else
        put(c);
    }
  }
  return out;
}

bool odDbDxfHasCaret(std::string_view text)
{
  return text.find('^') != std::string_view::npos;
}

std::string odDbDxfDecodeCaret(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    if (text[i] == '^' && i + 1 < text.size())
    {
      const char next = text[i + 1];
      if (next == ' ')
      {
        out += '^';
        ++i;
        continue;
      }
      // "^@" would be a zero byte, which no text can hold: it stays.
      if (next > '@' && next <= '_')
      {
        out += char(next - 64);
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool odDbDxfNeedsCaret(std::string_view text)
{
  for (char c : text)
    if (c == '^' || (static_cast<unsigned char>(c) < 0x20))
      return true;
  return false;
}

std::string odDbDxfEncodeCaret(std::string_view text)
{
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text)
  {
    if (c == '^')
      out += "^ ";
    else if (static_cast<unsigned char>(c) < 0x20)
    {
      out += '^';
      out += char(c + 64);
    }
    else
      out += c;
  }
  return out;
}

// The result is a view into the caller's bytes and lives no longer than they do.
std::string_view odDbDxfTrimmed(std::string_view text)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

bool odDbDxfEqualsNoCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  // The casts matter: toupper() is undefined for negative char values, which UTF-8 bytes can be.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
