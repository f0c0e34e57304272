#include "Escapes.h"

#include "MessageLog.h"
#include "TextConversion.h"

#include <cctype>
#include <cstdio>
#include <iostream>

namespace {

bool isHex4(const std::string& text, size_t pos)
{
  if (pos + 4 > text.size())
    return false;
  for (size_t i = pos; i < pos + 4; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i])))
      return false;
  return true;
}

// Rewrites "\U1234" / "\u1234" that a text spells out as references. Only
// four valid hexadecimal digits make a reference; any other marker stays as
// it is, since "&#xZZZZ;" would be a broken reference in the XML.
void rewriteSpelledCodes(std::string& text, const std::string& marker,
                         const std::string& prefix, const std::string& suffix)
{
  size_t pos = 0;
  while ((pos = text.find(marker, pos)) != std::string::npos) {
    if (pos + marker.size() + 4 > text.size())
      break;
    if (!isHex4(text, pos + marker.size())) {
      pos += marker.size();
      continue;
    }
    const std::string replacement = prefix + text.substr(pos + marker.size(), 4) + suffix;
    text.replace(pos, marker.size() + 4, replacement);
    pos += replacement.size();
  }
}

int hexDigitValue(OdChar c)
{
  if (c >= L'0' && c <= L'9') return int(c - L'0');
  if (c >= L'a' && c <= L'f') return int(c - L'a' + 10);
  if (c >= L'A' && c <= L'F') return int(c - L'A' + 10);
  return -1;
}

} // namespace

std::string escapeNonAscii(const OdString& text, const OdString& prefix, const OdString& suffix, bool wide)
{
  const OdInt32 limit = wide ? 255 : 127;
  const std::string prefixUtf8 = odStringToUtf8(prefix);
  const std::string suffixUtf8 = odStringToUtf8(suffix);
  const bool debug = isDebugMode();
  std::string result;
  const std::wstring chars = text.toStdWString();
  for (wchar_t ch : chars) {
    const OdInt32 c = OdInt32(ch);
    if (debug)
      std::cout << OdUInt32(c) << ' ';
    if (c > limit || c <= 31) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%04X", unsigned(c));
      result += prefixUtf8;
      result += digits;
      result += suffixUtf8;
    } else {
      // Narrow texts are UTF-8, so with the wide flag 128 to 255 take two bytes.
      result += utf32ToUtf8(std::wstring(1, ch));
    }
  }
  if (debug)
    std::cout << std::endl;
  const size_t first = result.find_first_not_of(' ');
  if (first == std::string::npos)
    result.clear();
  else
    result = result.substr(first, result.find_last_not_of(' ') - first + 1);
  if (equalsIgnoreCase(prefixUtf8, "&#x")) {
    rewriteSpelledCodes(result, "\\U", prefixUtf8, suffixUtf8);
    rewriteSpelledCodes(result, "\\u", prefixUtf8, suffixUtf8);
  }
  return result;
}

OdString decodeUnicodeEscapes(const OdString& text)
{
  std::wstring s = text.toStdWString();
  size_t pos = 0;
  while ((pos = s.find(L"\\u", pos)) != std::wstring::npos) {
    // Leading hexadecimal digits, at most four. A marker without any, or one
    // that spells the code 0 (which would end the text), stays unchanged.
    OdUInt32 code = 0;
    size_t digits = 0;
    while (digits < 4 && pos + 2 + digits < s.size()) {
      const int v = hexDigitValue(s[pos + 2 + digits]);
      if (v < 0)
        break;
      code = code * 16 + OdUInt32(v);
      ++digits;
    }
    if (digits == 0 || code == 0) {
      pos += 2;
      continue;
    }
    s.replace(pos, 2 + digits, 1, wchar_t(code));
    pos += 1;
  }
  return OdString(s);
}

OdString decodeUnicodeEscapes(const std::string& text)
{
  return decodeUnicodeEscapes(OdString(text, CP_UTF_8));
}

std::string urlEncode(const std::string& text)
{
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string hexEscapeBytes(const OdString& text, const OdAnsiString& prefix)
{
  const std::string utf8 = text.toUtf8();
  std::string out;
  for (char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%02x", unsigned(c));
      out += prefix.str();
      out += digits;
    } else {
      out += char(c);
    }
  }
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos)
    return std::string();
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string toHexCodes(const std::string& text)
{
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    out += "00";
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}
