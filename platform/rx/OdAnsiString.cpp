/*
 * Keeps narrow text in m_text beside a code page and implements its conversion from wide text,
 * comparison, searching, slicing, editing and printf formatting. All work is done on bytes:
 * positions and lengths count bytes, so a slice can cut through a multi-byte character. Case
 * changes, trimming and formatting alter the string in place and return it for chaining, while
 * mid, left and right build new strings that carry the same code page.
 */
#include "OdAnsiString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "OdError.h"
#include "OdString.h"

namespace
{
// Shifts only a to z, by 32 (97 'a' becomes 65 'A'), so the result does not depend on the C
// locale.
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
bool asciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
} // namespace

OdAnsiString::OdAnsiString(const char* source, OdCodePageId codePage)
  : m_text(source ? source : ""), m_codePage(codePage)
{
}

OdAnsiString::OdAnsiString(const char* source, int length, OdCodePageId codePage) : m_codePage(codePage)
{
  if (source && length > 0)
  {
    std::size_t n = 0;
    // Stops at a zero byte or at length, whichever comes first, so source needs no terminator:
    // five bytes "ab\0cd" give "ab".
    while (n < std::size_t(length) && source[n])
      ++n;
    m_text.assign(source, n);
  }
}

OdAnsiString::OdAnsiString(const std::string& source, OdCodePageId codePage)
  : m_text(source.c_str()), m_codePage(codePage)
{
}

OdAnsiString::OdAnsiString(char ch, int repeat)
{
  if (repeat > 0 && ch)
    m_text.assign(std::size_t(repeat), ch);
}

// CP_UNDEFINED is recorded as CP_UTF_8, while the converter still receives the value as passed.
OdAnsiString::OdAnsiString(const OdString& source, OdCodePageId codePage)
  : m_text(odWideToMultiByte(source.c_str(), std::size_t(source.getLength()), codePage)),
    m_codePage(codePage == CP_UNDEFINED ? CP_UTF_8 : codePage)
{
  // A zero byte in the converted text (UTF-16 pages) would cut c_str() short.
  std::size_t z = m_text.find('\0');
  if (z != std::string::npos && codePage != CP_ANSI_1200)
    m_text.resize(z);
}

char OdAnsiString::getAt(int index) const
{
  if (index < 0 || index >= getLength())
    throw OdError_InvalidIndex();
  return m_text[std::size_t(index)];
}

void OdAnsiString::setAt(int index, char ch)
{
  if (index < 0 || index >= getLength())
    throw OdError_InvalidIndex();
  // Storing a zero ends the text there: setAt(2, 0) on "abcd" leaves "ab".
  if (ch == 0)
    m_text.resize(std::size_t(index));
  else
    m_text[std::size_t(index)] = ch;
}

// Replaces the bytes only; the code page stays as it was.
OdAnsiString& OdAnsiString::operator=(const char* source)
{
  m_text = source ? source : "";
  return *this;
}

OdAnsiString& OdAnsiString::operator+=(const char* other)
{
  if (other)
    m_text += other;
  return *this;
}

OdAnsiString operator+(const OdAnsiString& a, const OdAnsiString& b)
{
  // Starting from a copy of a gives the result a's code page; b's bytes are appended without
  // conversion.
  OdAnsiString r(a);
  r += b;
  return r;
}

int OdAnsiString::compare(const char* other) const
{
  int r = std::strcmp(c_str(), other ? other : "");
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int OdAnsiString::iCompare(const char* other) const
{
  const char* a = c_str();
  const char* b = other ? other : "";
  for (;; ++a, ++b)
  {
    // Compared as unsigned, bytes above 127 sort after ASCII. A string that is a prefix of the
    // other reaches its zero first and sorts lower.
    unsigned char ca = (unsigned char)asciiLower(*a), cb = (unsigned char)asciiLower(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

int OdAnsiString::find(char ch, int start) const
{
  if (start < 0 || !ch)
    return -1;
  std::size_t p = m_text.find(ch, std::size_t(start));
  return p == std::string::npos ? -1 : int(p);
}

int OdAnsiString::find(const char* text, int start) const
{
  if (!text || start < 0 || start > getLength())
    return -1;
  std::size_t p = m_text.find(text, std::size_t(start));
  return p == std::string::npos ? -1 : int(p);
}

int OdAnsiString::reverseFind(char ch) const
{
  std::size_t p = m_text.rfind(ch);
  return (p == std::string::npos || !ch) ? -1 : int(p);
}

OdAnsiString OdAnsiString::mid(int first) const { return mid(first, getLength()); }

OdAnsiString OdAnsiString::mid(int first, int count) const
{
  int len = getLength();
  if (first < 0)
    first = 0;
  OdAnsiString r;
  r.m_codePage = m_codePage;
  // Limiting count to len - first avoids the overflow that first + count could cause: mid(4, 10)
  // on six bytes takes 2.
  if (count > 0 && first < len)
    r.m_text = m_text.substr(std::size_t(first), std::size_t(std::min(count, len - first)));
  return r;
}

OdAnsiString OdAnsiString::left(int count) const { return mid(0, count); }

OdAnsiString OdAnsiString::right(int count) const
{
  int len = getLength();
  if (count > len)
    count = len;
  // A zero or negative count starts at len and yields an empty string.
  return mid(len - std::max(count, 0), count);
}

OdAnsiString& OdAnsiString::makeUpper()
{
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), asciiUpper);
  return *this;
}

OdAnsiString& OdAnsiString::makeLower()
{
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), asciiLower);
  return *this;
}

OdAnsiString& OdAnsiString::trimLeft()
{
  std::size_t n = 0;
  while (n < m_text.size() && asciiSpace(m_text[n]))
    ++n;
  m_text.erase(0, n);
  return *this;
}

OdAnsiString& OdAnsiString::trimRight()
{
  std::size_t n = m_text.size();
  while (n > 0 && asciiSpace(m_text[n - 1]))
    --n;
  m_text.resize(n);
  return *this;
}

int OdAnsiString::replace(char oldCh, char newCh)
{
  if (!oldCh)
    return 0;
  int count = 0;
  std::string out;
  for (char c : m_text)
  {
    if (c == oldCh)
    {
      ++count;
      if (newCh)
        out += newCh;
    }
    else
      out += c;
  }
  m_text.swap(out);
  return count;
}

// Matches are taken left to right without overlap, and inserted text is not searched again:
// replacing "aa" by "b" in "aaa" gives "ba" and returns 1. A null newText deletes the matches.
int OdAnsiString::replace(const char* oldText, const char* newText)
{
  if (!oldText || !*oldText)
    return 0;
  const std::string from(oldText), to(newText ? newText : "");
  std::string out;
  int count = 0;
  std::size_t pos = 0, hit;
  while ((hit = m_text.find(from, pos)) != std::string::npos)
  {
    out.append(m_text, pos, hit - pos);
    out += to;
    pos = hit + from.size();
    ++count;
  }
  if (count)
  {
    out.append(m_text, pos, std::string::npos);
    m_text.swap(out);
  }
  return count;
}

OdAnsiString& OdAnsiString::format(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  formatV(fmt, args);
  va_end(args);
  return *this;
}

OdAnsiString& OdAnsiString::formatV(const char* fmt, va_list args)
{
  if (!fmt)
  {
    m_text.clear();
    return *this;
  }
  // vsnprintf uses up the list it is given, so each pass works on its own copy of args.
  va_list ap;
  va_copy(ap, args);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n < 0)
  {
    m_text.clear();
    return *this;
  }
  // n excludes the terminator, so 255 characters still fit in small, while 256 need the second
  // pass with 257 bytes. Either way m_text changes only after formatting, so an argument may point
  // into this string.
  if (std::size_t(n) < sizeof small)
  {
    m_text.assign(small, std::size_t(n));
    return *this;
  }
  std::vector<char> big(std::size_t(n) + 1);
  va_copy(ap, args);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  m_text.assign(big.data(), std::size_t(n));
  return *this;
}

OdString OdAnsiString::toWide() const { return OdString(*this); }
