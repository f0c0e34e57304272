#include "TextConversion.h"

#include "OdAnsiString.h"
#include "PathNumberText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

void appendUtf8(std::string& out, OdInt32 code)
{
  const OdUInt32 c = OdUInt32(code);
  if (code < 0) {
    // Not a character code at all: keep its low byte so nothing shifts.
    out += char(c & 0xFF);
  } else if (c >= kFileNameByteEscape + 0x80 && c <= kFileNameByteEscape + 0xFF) {
    // A byte of a file name that was not UTF-8: the byte itself, so that
    // the name still names its file.
    out += char(c - kFileNameByteEscape);
  } else if (c <= 0x7F) {
    out += char(c);
  } else if (c <= 0x7FF) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c <= 0xFFFF) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += '?';
  }
}

bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

} // namespace

std::string odStringToUtf8(const OdString& text)
{
  std::string out;
  for (const OdChar* p = text.c_str(); *p; ++p)
    appendUtf8(out, OdInt32(*p));
  return out;
}

void utf32ToUtf8(const std::wstring& text, std::string& out)
{
  out.clear();
  for (wchar_t c : text)
    appendUtf8(out, OdInt32(c));
}

std::string utf32ToUtf8(const std::wstring& text)
{
  std::string out;
  utf32ToUtf8(text, out);
  return out;
}

OdString utf8ToOdString(const std::string& text)
{
  // The text ends at the first zero byte, as every reader of the buffer sees
  // it; OdString keeps no zero character, so the decoded text is the result.
  return OdString(text, CP_UTF_8);
}

std::string utf8ToLatin1(const std::string& text)
{
  std::string out;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += char(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < n &&
               isContinuation(static_cast<unsigned char>(text[i + 1]))) {
      const unsigned char next = static_cast<unsigned char>(text[i + 1]);
      out += char(c == 0xC2 ? next : (next + 0x40) & 0xFF);
      ++i;
    }
    // Any other byte of 0x80 or more is stray, a lead byte without its
    // follower included: it is dropped rather than paired with what follows.
  }
  return out;
}

std::string latin1ToUtf8(const std::string& text)
{
  std::string out;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0xC0) {
      out += char(0xC2);
      out += char(c);
    } else {
      out += char(0xC3);
      out += char(c - 0x40);
    }
  }
  return out;
}

std::string wideToNarrow(const wchar_t* text)
{
  if (!text)
    return std::string();
  return OdAnsiString(OdString(text)).str();
}

void toUpperCase(std::string& text)
{
  for (char& c : text)
    c = char(std::toupper(static_cast<unsigned char>(c)));
}

void toLowerCase(std::string& text)
{
  for (char& c : text)
    c = char(std::tolower(static_cast<unsigned char>(c)));
}

char* upperCaseBuffer(char* text)
{
  if (text)
    for (char* p = text; *p; ++p)
      *p = char(std::toupper(static_cast<unsigned char>(*p)));
  return text;
}

char* lowerCaseBuffer(char* text)
{
  if (text)
    for (char* p = text; *p; ++p)
      *p = char(std::tolower(static_cast<unsigned char>(*p)));
  return text;
}

void toLowerCaseWide(std::wstring& text)
{
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z')
      c = wchar_t(c + (L'a' - L'A'));
}

bool equalsIgnoreCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool equalsWideText(const std::wstring& a, const std::wstring& b)
{
  if (a.size() != b.size())
    return false;
  return std::wcscmp(a.c_str(), b.c_str()) == 0;
}

bool isLetter(int c) { return (c >= 65 && c <= 90) || (c >= 97 && c <= 122); }
bool isLetter(char c) { return isLetter(int(static_cast<unsigned char>(c))); }
bool isUpperLetter(int c) { return c >= 65 && c <= 90; }
bool isUpperLetter(char c) { return isUpperLetter(int(static_cast<unsigned char>(c))); }
bool isLowerLetter(int c) { return c >= 97 && c <= 122; }
bool isLowerLetter(char c) { return isLowerLetter(int(static_cast<unsigned char>(c))); }

bool hasNonLatin1(const OdString& text)
{
  for (const OdChar* p = text.c_str(); *p; ++p)
    if (OdUInt32(*p) > 255)
      return true;
  return false;
}

namespace {

// Plain letters for the second byte of the two-byte UTF-8 forms that start with 0xC3.
const char* foldC3(unsigned n)
{
  if (n >= 0x80 && n <= 0x85) return "A";
  if (n == 0x86) return "AE";
  if (n == 0x87) return "C";
  if (n >= 0x88 && n <= 0x8B) return "E";
  if (n >= 0x8C && n <= 0x8F) return "I";
  if (n == 0x90) return "D";
  if (n == 0x91) return "N";
  if ((n >= 0x92 && n <= 0x96) || n == 0x98) return "O";
  if (n >= 0x99 && n <= 0x9C) return "U";
  if (n == 0x9D) return "Y";
  if (n == 0x9E) return "P";
  if (n == 0x9F) return "ss";
  if (n >= 0xA0 && n <= 0xA5) return "a";
  if (n == 0xA6) return "ae";
  if (n == 0xA7) return "c";
  if (n >= 0xA8 && n <= 0xAB) return "e";
  if (n >= 0xAC && n <= 0xAF) return "i";
  if (n == 0xB0) return "d";
  if (n == 0xB1) return "n";
  if ((n >= 0xB2 && n <= 0xB6) || n == 0xB8) return "o";
  if (n >= 0xB9 && n <= 0xBC) return "u";
  if (n == 0xBD || n == 0xBF) return "y";
  if (n == 0xBE) return "p";
  return nullptr;
}

char foldLatin1(unsigned c)
{
  if (c >= 0xC0 && c <= 0xC5) return 'A';
  if (c == 0xC7) return 'C';
  if (c >= 0xC8 && c <= 0xCB) return 'E';
  if (c >= 0xCC && c <= 0xCF) return 'I';
  if (c == 0xD0) return 'D';
  if (c == 0xD1) return 'N';
  if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8) return 'O';
  if (c >= 0xD9 && c <= 0xDC) return 'U';
  if (c == 0xDD) return 'Y';
  if (c == 0xDE) return 'P';
  if (c >= 0xE0 && c <= 0xE5) return 'a';
  if (c == 0xE7) return 'c';
  if (c >= 0xE8 && c <= 0xEB) return 'e';
  if (c >= 0xEC && c <= 0xEF) return 'i';
  if (c == 0xF0) return 'd';
  if (c == 0xF1) return 'n';
  if ((c >= 0xF2 && c <= 0xF6) || c == 0xF8) return 'o';
  if (c >= 0xF9 && c <= 0xFC) return 'u';
  if (c == 0xFD || c == 0xFF) return 'y';
  if (c == 0xFE) return 'p';
  return 0;
}

} // namespace

bool foldAccentsUtf8(OdString& text)
{
  std::wstring s = text.toStdWString();
  const std::wstring original = s;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != 0xC3 || i + 1 >= s.size())
      continue;
    const char* repl = foldC3(unsigned(s[i + 1]));
    if (!repl)
      continue;
    const std::wstring wide(repl, repl + std::strlen(repl));
    s.replace(i, 2, wide);
    i += wide.size() - 1;
  }
  if (s == original)
    return false;
  text = OdString(s);
  return true;
}

bool foldAccentsLatin1(std::string& text)
{
  const std::string original = text;
  for (;;) {
    size_t i = 0;
    for (; i < text.size(); ++i) {
      const unsigned c = static_cast<unsigned char>(text[i]);
      if ((c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || c >= 0xF8)
        break;
    }
    if (i == text.size())
      return text != original;
    const unsigned c = static_cast<unsigned char>(text[i]);
    if (c == 0xC6)
      replaceAll(text, std::string(1, char(0xC6)), "AE");
    else if (c == 0xE6)
      replaceAll(text, std::string(1, char(0xE6)), "ae");
    else if (c == 0xDF)
      replaceAll(text, std::string(1, char(0xDF)), "ss");
    else
      text[i] = foldLatin1(c);
  }
}

bool splitAtChar(const std::string& text, std::vector<std::string>& pieces, char delimiter)
{
  std::istringstream in(text);
  bool any = false;
  std::string piece;
  while (in.good()) {
    std::getline(in, piece, delimiter);
    pieces.push_back(piece);
    any = true;
  }
  return any;
}

void fillText(char* buffer, int count, char c)
{
  if (!buffer)
    return;
  int i = 0;
  for (; i < count; ++i)
    buffer[i] = c;
  buffer[i] = '\0';
}

std::string intToString(int value)
{
  std::ostringstream s;
  s << value;
  return s.str();
}

std::string intToText(int value)
{
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

std::string formatInteger(int value) { return intToText(value); }

std::string doubleToString(double value)
{
  std::ostringstream s;
  s << value;
  return s.str();
}

bool getEnvString(const char* name, std::string& value)
{
  const char* v = name ? std::getenv(name) : nullptr;
  if (!v)
    return false;
  value = v;
  return true;
}

const char* getEnvText(const char* name)
{
  static const char empty[1] = {0};
  const char* v = name ? std::getenv(name) : nullptr;
  return v ? v : empty;
}

int rgbToCmyk(int red, int green, int blue, double& c, double& m, double& y, double& k)
{
  c = 1.0 - red / 255.0;
  m = 1.0 - green / 255.0;
  y = 1.0 - blue / 255.0;
  k = 1.0;
  if (c < k) k = c;
  if (m < k) k = m;
  if (y < k) k = y;
  if (k != 1.0) {
    c = (c - k) / (1.0 - k);
    m = (m - k) / (1.0 - k);
    y = (y - k) / (1.0 - k);
  } else {
    c = m = y = 0.0;
  }
  return 1;
}
