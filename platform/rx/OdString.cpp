/*
 * Holds wide text as a shared buffer and implements construction, editing, searching, trimming and
 * comparison on it. Constructors that build new text funnel it through assign, which cuts it at
 * the first zero character and stores an empty result as a null m_data. In-place edits go through
 * mutableData, which first copies a buffer that other objects share, then restore those two rules
 * themselves. Extraction ends in mid, which the trim helpers also use. Case mapping and the white
 * space test share one lazily created locale, and narrow text passes through the code page
 * converters.
 */
#include "OdString.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "OdAnsiString.h"
#include "OdError.h"

const OdString OdString::kEmpty;

namespace
{
// Read in place of a null argument by compare and iCompare, so a null pointer orders like an empty
// text.
const OdChar kEmptyText[1] = {0};

// Case mapping must not depend on the locale the process happens to run
// under (a server's "C" locale maps only ASCII), so it uses the C library's
// Unicode tables through a C.UTF-8 locale of its own, created once.
locale_t unicodeLocale()
{
  // A function-local static is initialised once even when several threads arrive together. It
  // stays null if the C library accepts neither spelling of the name, and the callers then fall
  // back to the functions that follow the process locale.
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!l)
      l = newlocale(LC_CTYPE_MASK, "C.utf8", locale_t(0));
    return l;
  }();
  return loc;
}

// Tests the limit before reading s[n], so a source without a terminator is not read past
// maxLength. Null or a limit of 0 or less gives 0.
std::size_t boundedLength(const OdChar* s, int maxLength)
{
  std::size_t n = 0;
  if (s && maxLength > 0)
    while (n < std::size_t(maxLength) && s[n])
      ++n;
  return n;
}

// The test of ch is needed because wcschr also matches the terminator, which would put the zero
// character in every set. A null set contains nothing.
bool inSet(OdChar ch, const OdChar* set)
{
  return set && ch && std::wcschr(set, ch) != nullptr;
}

} // namespace

OdChar odToUpper(OdChar ch)
{
  locale_t loc = unicodeLocale();
  return OdChar(loc ? towupper_l(wint_t(ch), loc) : std::towupper(wint_t(ch)));
}

OdChar odToLower(OdChar ch)
{
  locale_t loc = unicodeLocale();
  return OdChar(loc ? towlower_l(wint_t(ch), loc) : std::towlower(wint_t(ch)));
}

OdString::OdString(const OdChar* source)
{
  if (source && *source)
    assign(std::wstring(source));
}

OdString::OdString(const OdChar* source, int length)
{
  std::size_t n = boundedLength(source, length);
  if (n)
    assign(std::wstring(source, n));
}

OdString::OdString(OdChar ch, int repeat)
{
  if (repeat > 0)
    assign(std::wstring(std::size_t(repeat), ch));
}

OdString::OdString(const std::wstring& source)
{
  // Text stops at the first zero character, as it would through c_str().
  std::size_t n = source.find(L'\0');
  if (n == std::wstring::npos)
    n = source.size();
  if (n)
    assign(source.substr(0, n));
}

// As the copying one (assign stops at the first zero character too).
OdString::OdString(std::wstring&& source) { assign(std::move(source)); }

OdString::OdString(const char* source) : OdString(source, CP_UNDEFINED) {}

OdString::OdString(const char* source, OdCodePageId codePage)
{
  if (source && *source)
    assign(odMultiByteToWide(source, std::strlen(source), codePage));
}

OdString::OdString(const char* source, int length, OdCodePageId codePage)
{
  if (source && length > 0)
  {
    std::size_t n = 0;
    while (n < std::size_t(length) && source[n])
      ++n;
    assign(odMultiByteToWide(source, n, codePage));
  }
}

// The size is capped at the largest int because the constructor it delegates to takes an int
// length. That one also stops at the first zero byte.
OdString::OdString(const std::string& source, OdCodePageId codePage)
  : OdString(source.c_str(), int(std::min<std::size_t>(source.size(), 0x7FFFFFFF)), codePage)
{
}

OdString::OdString(const OdAnsiString& source) : OdString(source.c_str(), source.getLength(), source.codepage()) {}

// A null m_data for the empty text lets all empty texts read the same static character through
// c_str(), which the pointer test in operator== relies on.
void OdString::assign(std::wstring&& text)
{
  // A zero character would make c_str() and getLength() disagree.
  std::size_t z = text.find(L'\0');
  if (z != std::wstring::npos)
    text.resize(z);
  if (text.empty())
    m_data.reset();
  else
    m_data = std::make_shared<const std::wstring>(std::move(text));
}

// Edits through the returned reference bypass assign, so the caller must keep zero characters out
// and reset m_data if the text becomes empty. Call it only once a change is certain, since it may
// copy the whole text, and expect pointers from an earlier c_str() to be stale afterwards.
std::wstring& OdString::mutableData()
{
  // A use count of 1 cannot rise behind our back: only this object holds
  // the buffer, and changing this object from two threads is a data race
  // anyway. Any other count means the buffer is shared and must be copied.
  if (!m_data)
    m_data = std::make_shared<const std::wstring>();
  else if (m_data.use_count() != 1)
    m_data = std::make_shared<const std::wstring>(*m_data);
  return const_cast<std::wstring&>(*m_data);
}

OdChar OdString::getAt(int index) const
{
  if (index < 0 || index >= getLength())
    throw OdError_InvalidIndex();
  // The range check also rules out a null m_data, because an empty text has length 0.
  return (*m_data)[std::size_t(index)];
}

void OdString::setAt(int index, OdChar ch)
{
  if (index < 0 || index >= getLength())
    throw OdError_InvalidIndex();
  // For example, setAt(2, 0) on "abcd" leaves "ab", and setAt(0, 0) leaves the empty text.
  if (ch == 0)
  {
    // Setting a zero character ends the text there.
    mutableData().resize(std::size_t(index));
    if (m_data->empty())
      m_data.reset();
    return;
  }
  mutableData()[std::size_t(index)] = ch;
}

std::wstring OdString::toStdWString() const { return m_data ? *m_data : std::wstring(); }

OdString& OdString::empty()
{
  m_data.reset();
  return *this;
}

// The new text is built completely before the old buffer is dropped, so source may point into this
// very string.
OdString& OdString::operator=(const OdChar* source)
{
  *this = OdString(source);
  return *this;
}

// A zero character clears the text, because assign cuts it at position 0.
OdString& OdString::operator=(OdChar ch)
{
  *this = OdString(ch, 1);
  return *this;
}

OdString& OdString::operator=(const char* source)
{
  *this = OdString(source);
  return *this;
}

OdString& OdString::operator+=(const OdString& other)
{
  if (other.isEmpty())
    return *this;
  // Shares the other buffer instead of copying its characters.
  if (isEmpty())
    return *this = other;
  // The extra reference raises the use count when both share a buffer, so mutableData copies and
  // keep still reads the old characters.
  OdString keep(other);                    // other may be *this
  mutableData() += *keep.m_data;
  return *this;
}

OdString& OdString::operator+=(const OdChar* other) { return *this += OdString(other); }

OdString& OdString::operator+=(OdChar ch)
{
  if (ch)
    mutableData() += ch;
  return *this;
}

OdString& OdString::operator+=(const char* other) { return *this += OdString(other); }

OdString operator+(const OdString& a, const OdString& b)
{
  OdString r(a);
  r += b;
  return r;
}
OdString operator+(const OdString& a, const OdChar* b) { return a + OdString(b); }
OdString operator+(const OdChar* a, const OdString& b) { return OdString(a) + b; }
OdString operator+(const OdString& a, OdChar b)
{
  OdString r(a);
  r += b;
  return r;
}
OdString operator+(OdChar a, const OdString& b) { return OdString(a, 1) + b; }

// The terminator takes part in the comparison as 0, so a prefix sorts first: "ab" against "abc"
// meets 0 and 'c' at the third step and gives -1.
int OdString::compare(const OdChar* other) const
{
  const OdChar* a = c_str();
  const OdChar* b = other ? other : kEmptyText;
  // By code point, unsigned, whatever the sign of wchar_t.
  for (;; ++a, ++b)
  {
    OdUInt32 ca = OdUInt32(*a), cb = OdUInt32(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

int OdString::compare(const char* other) const { return compare(OdString(other).c_str()); }

// Folding to lower case affects the order as well as equality. '_' (0x5F) sorts after "A" (0x41)
// in compare, but before it here, where 'A' has become 'a' (0x61).
int OdString::iCompare(const OdChar* other) const
{
  const OdChar* a = c_str();
  const OdChar* b = other ? other : kEmptyText;
  for (;; ++a, ++b)
  {
    OdUInt32 ca = OdUInt32(odToLower(*a)), cb = OdUInt32(odToLower(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

int OdString::find(OdChar ch) const { return find(ch, 0); }

int OdString::find(OdChar ch, int start) const
{
  if (!m_data || start < 0 || start >= getLength() || !ch)
    return -1;
  std::size_t p = m_data->find(ch, std::size_t(start));
  return p == std::wstring::npos ? -1 : int(p);
}

int OdString::find(const OdChar* text) const { return find(text, 0); }

int OdString::find(const OdChar* text, int start) const
{
  // Unlike the character search, start may equal the length, so an empty text is found at the very
  // end. This is also why m_data is tested only after the empty case.
  if (!text || start < 0 || start > getLength())
    return -1;
  if (!*text)
    return start;
  if (!m_data)
    return -1;
  std::size_t p = m_data->find(text, std::size_t(start));
  return p == std::wstring::npos ? -1 : int(p);
}

// On an empty text the start becomes -1, which the other overload answers with -1.
int OdString::reverseFind(OdChar ch) const { return reverseFind(ch, getLength() - 1); }

int OdString::reverseFind(OdChar ch, int start) const
{
  if (!m_data || start < 0 || !ch)
    return -1;
  std::size_t p = m_data->rfind(ch, std::size_t(start));
  return p == std::wstring::npos ? -1 : int(p);
}

int OdString::findOneOf(const OdChar* charSet) const
{
  if (!m_data || !charSet || !*charSet)
    return -1;
  std::size_t p = m_data->find_first_of(charSet);
  return p == std::wstring::npos ? -1 : int(p);
}

OdString OdString::mid(int first) const { return mid(first, getLength()); }

OdString OdString::mid(int first, int count) const
{
  int len = getLength();
  // A negative start is moved to 0 without shortening count: mid(-3, 4) gives the first four
  // characters, not one.
  if (first < 0)
    first = 0;
  if (count < 0 || first >= len)
    return OdString();
  // Written as a subtraction because first + count could overflow int. On "abcde", mid(2, 100)
  // gets count 3 and gives "cde".
  if (count > len - first)
    count = len - first;
  if (first == 0 && count == len)
    return *this;
  return OdString(m_data->substr(std::size_t(first), std::size_t(count)));
}

OdString OdString::left(int count) const { return mid(0, count); }

OdString OdString::right(int count) const
{
  int len = getLength();
  if (count <= 0)
    return OdString();
  if (count >= len)
    return *this;
  return mid(len - count, count);
}

// With a null set nothing matches, so this gives the empty text while spanExcluding gives the
// whole text.
OdString OdString::spanIncluding(const OdChar* charSet) const
{
  int n = 0, len = getLength();
  while (n < len && inSet((*m_data)[std::size_t(n)], charSet))
    ++n;
  return left(n);
}

OdString OdString::spanExcluding(const OdChar* charSet) const
{
  int n = 0, len = getLength();
  while (n < len && !inSet((*m_data)[std::size_t(n)], charSet))
    ++n;
  return left(n);
}

// Each character maps to exactly one, so the length never changes and the buffer can be rewritten
// in place.
OdString& OdString::makeUpper()
{
  if (!isEmpty())
    for (OdChar& c : mutableData())
      c = odToUpper(c);
  return *this;
}

OdString& OdString::makeLower()
{
  if (!isEmpty())
    for (OdChar& c : mutableData())
      c = odToLower(c);
  return *this;
}

OdString& OdString::makeReverse()
{
  if (getLength() > 1)
  {
    std::wstring& d = mutableData();
    std::reverse(d.begin(), d.end());
  }
  return *this;
}

namespace
{
// The scan is finished before s is replaced, so p, and a set that points into s, stay valid as
// long as they are read. When nothing matches, s keeps its shared buffer.
template <class Pred> void trimLeftIf(OdString& s, Pred pred)
{
  int n = 0, len = s.getLength();
  const OdChar* p = s.c_str();
  while (n < len && pred(p[n]))
    ++n;
  if (n)
    s = s.mid(n);
}

template <class Pred> void trimRightIf(OdString& s, Pred pred)
{
  int len = s.getLength(), n = len;
  const OdChar* p = s.c_str();
  while (n > 0 && pred(p[n - 1]))
    --n;
  if (n != len)
    s = s.left(n);
}

bool isSpace(OdChar c)
{
  locale_t loc = unicodeLocale();
  return (loc ? iswspace_l(wint_t(c), loc) : std::iswspace(wint_t(c))) != 0;
}
} // namespace

OdString& OdString::trimLeft() { trimLeftIf(*this, isSpace); return *this; }
OdString& OdString::trimLeft(OdChar ch) { trimLeftIf(*this, [ch](OdChar c) { return c == ch; }); return *this; }
OdString& OdString::trimLeft(const OdChar* set) { trimLeftIf(*this, [set](OdChar c) { return inSet(c, set); }); return *this; }
OdString& OdString::trimRight() { trimRightIf(*this, isSpace); return *this; }
OdString& OdString::trimRight(OdChar ch) { trimRightIf(*this, [ch](OdChar c) { return c == ch; }); return *this; }
OdString& OdString::trimRight(const OdChar* set) { trimRightIf(*this, [set](OdChar c) { return inSet(c, set); }); return *this; }

int OdString::replace(OdChar oldCh, OdChar newCh)
{
  if (find(oldCh) < 0)
    return 0;
  // Storing a zero would break the text, so the matches are removed instead: replacing 'b' by 0 in
  // "abcb" leaves "ac" and returns 2.
  if (!newCh)
    return remove(oldCh);
  int count = 0;
  for (OdChar& c : mutableData())
    if (c == oldCh)
    {
      c = newCh;
      ++count;
    }
  return count;
}

int OdString::replace(const OdChar* oldText, const OdChar* newText)
{
  if (!oldText || !*oldText || find(oldText) < 0)
    return 0;
  // Both arguments are copied first, since they may point into the buffer that assign replaces.
  const std::wstring from(oldText), to(newText ? newText : L"");
  const std::wstring& src = *m_data;
  std::wstring out;
  int count = 0;
  std::size_t pos = 0, hit;
  while ((hit = src.find(from, pos)) != std::wstring::npos)
  {
    out.append(src, pos, hit - pos);
    out += to;
    // The search resumes after the match in the source, so inserted text is never searched again.
    // Replacing "aa" by "a" in "aaa" gives "aa" with a count of 1.
    pos = hit + from.size();
    ++count;
  }
  out.append(src, pos, std::wstring::npos);
  assign(std::move(out));
  return count;
}

int OdString::remove(OdChar ch)
{
  if (!ch || find(ch) < 0)
    return 0;
  std::wstring& d = mutableData();
  std::size_t before = d.size();
  d.erase(std::remove(d.begin(), d.end(), ch), d.end());
  int count = int(before - d.size());
  if (d.empty())
    m_data.reset();
  return count;
}

// A zero character makes text empty, so nothing is inserted and the current length is returned.
int OdString::insert(int index, OdChar ch)
{
  OdChar text[2] = {ch, 0};
  return insert(index, text);
}

int OdString::insert(int index, const OdChar* text)
{
  if (!text || !*text)
    return getLength();
  index = std::max(0, std::min(index, getLength()));
  std::wstring keep(text);                 // text may point into this string
  mutableData().insert(std::size_t(index), keep);
  return getLength();
}

int OdString::deleteChars(int index, int count)
{
  int len = getLength();
  if (index < 0)
    index = 0;
  if (count > 0 && index < len)
  {
    if (count > len - index)
      count = len - index;
    // On "abcde", deleteChars(3, 10) arrives here with count 2, leaves "abc" and returns 3.
    mutableData().erase(std::size_t(index), std::size_t(count));
    if (m_data->empty())
      m_data.reset();
  }
  return getLength();
}

OdString odFileNameToString(const std::string& bytes)
{
  return OdString(odFileNameToWide(bytes.data(), bytes.size()));
}

std::string odStringToFileName(const OdString& name)
{
  return odWideToFileName(name.c_str(), std::size_t(name.getLength()));
}

std::string OdString::toUtf8() const
{
  return odWideToMultiByte(c_str(), std::size_t(getLength()), CP_UTF_8);
}

// Reached from the inline operator== when the two character pointers differ. Comparing lengths
// first settles many unequal pairs without reading a character.
bool EqualTexts(const OdString& a, const OdString& b) { return a.getLength() == b.getLength() && a.compare(b) == 0; }
// A null b equals the empty text, as compare treats null.
bool operator==(const OdString& a, const OdChar* b) { return a.compare(b) == 0; }
bool operator==(const OdChar* a, const OdString& b) { return b.compare(a) == 0; }
bool operator!=(const OdString& a, const OdChar* b) { return !(a == b); }
bool operator!=(const OdChar* a, const OdString& b) { return !(a == b); }
bool operator<(const OdString& a, const OdString& b) { return a.compare(b) < 0; }
bool operator>(const OdString& a, const OdString& b) { return a.compare(b) > 0; }
bool operator<=(const OdString& a, const OdString& b) { return a.compare(b) <= 0; }
bool operator>=(const OdString& a, const OdString& b) { return a.compare(b) >= 0; }
