// OdString: the platform's wide text. Characters are UTF-32 code points.
// Copies share one immutable buffer (atomic reference count); the first
// change through a shared copy makes a private one, so copies are cheap and
// may be read from several threads at once.
#pragma once

#include <cstdarg>
#include <memory>
#include <string>

#include "OdCodePage.h"
#include "OdPlatformTypes.h"

class OdAnsiString;

class OdString
{
public:
  static const OdString kEmpty;

  OdString() = default;
  OdString(const OdString&) = default;
  OdString(OdString&&) noexcept = default;
  OdString& operator=(const OdString&) = default;
  OdString& operator=(OdString&&) noexcept = default;

  OdString(const OdChar* source);                  // null gives an empty text
  OdString(const OdChar* source, int length);      // at most `length` characters, stops at none
  OdString(OdChar ch, int repeat);                 // `repeat` copies of `ch` (none when <= 0)
  OdString(const std::wstring& source);
  OdString(std::wstring&& source);                 // takes the buffer over: no copy of a long text
  // Narrow text by the default conversion: UTF-8 when the bytes are
  // well-formed UTF-8, otherwise Windows-1252 (every byte decodes).
  OdString(const char* source);
  OdString(const char* source, OdCodePageId codePage);
  OdString(const char* source, int length, OdCodePageId codePage);
  OdString(const std::string& source, OdCodePageId codePage = CP_UTF_8);
  OdString(const OdAnsiString& source);            // converted with the string's own code page

  // Length and access. Inline: texts are measured and read on every
  // primitive of a drawing, and a call each time cost more than the reading.
  int getLength() const { return m_data ? int(m_data->size()) : 0; }
  bool isEmpty() const { return !m_data || m_data->empty(); }
  const OdChar* c_str() const { return m_data ? m_data->c_str() : kNoText; } // never null; valid until the next change
  operator const OdChar*() const { return c_str(); }
  OdChar getAt(int index) const;                   // index outside [0, length) throws eInvalidIndex
  void setAt(int index, OdChar ch);                // index outside [0, length) throws eInvalidIndex
  OdChar operator[](int index) const { return getAt(index); }
  std::wstring toStdWString() const;

  // Clearing. (Named as the callers know it: empty() clears, isEmpty() tests.)
  OdString& empty();

  // Assignment and concatenation.
  OdString& operator=(const OdChar* source);
  OdString& operator=(OdChar ch);
  OdString& operator=(const char* source);
  OdString& operator+=(const OdString& other);
  OdString& operator+=(const OdChar* other);
  OdString& operator+=(OdChar ch);
  OdString& operator+=(const char* other);
  friend OdString operator+(const OdString& a, const OdString& b);
  friend OdString operator+(const OdString& a, const OdChar* b);
  friend OdString operator+(const OdChar* a, const OdString& b);
  friend OdString operator+(const OdString& a, OdChar b);
  friend OdString operator+(OdChar a, const OdString& b);

  // Comparison: compare is by code point; iCompare folds case (odToLower)
  // before comparing. Results are <0, 0, >0.
  int compare(const OdChar* other) const;
  int compare(const OdString& other) const { return compare(other.c_str()); }
  int compare(const char* other) const;
  int iCompare(const OdChar* other) const;
  int iCompare(const OdString& other) const { return iCompare(other.c_str()); }
  int collate(const OdChar* other) const { return compare(other); }
  int iCollate(const OdChar* other) const { return iCompare(other); }

  // Searching; positions are character indexes, -1 when not found.
  int find(OdChar ch) const;
  int find(OdChar ch, int start) const;
  int find(const OdChar* text) const;
  int find(const OdChar* text, int start) const;
  int reverseFind(OdChar ch) const;
  int reverseFind(OdChar ch, int start) const;     // searches backwards from `start`
  int findOneOf(const OdChar* charSet) const;

  // Extraction; counts and positions are clamped to the text.
  OdString mid(int first) const;
  OdString mid(int first, int count) const;
  OdString left(int count) const;
  OdString right(int count) const;
  OdString spanIncluding(const OdChar* charSet) const;
  OdString spanExcluding(const OdChar* charSet) const;

  // Changes in place; each returns *this.
  OdString& makeUpper();
  OdString& makeLower();
  OdString& makeReverse();
  OdString& trimLeft();                            // white space (iswspace)
  OdString& trimLeft(OdChar ch);
  OdString& trimLeft(const OdChar* charSet);
  OdString& trimRight();
  OdString& trimRight(OdChar ch);
  OdString& trimRight(const OdChar* charSet);
  OdString& trim() { trimRight(); return trimLeft(); }

  // Replacement and editing; the counts are how many were changed.
  int replace(OdChar oldCh, OdChar newCh);
  int replace(const OdChar* oldText, const OdChar* newText); // empty oldText replaces nothing
  int remove(OdChar ch);
  int insert(int index, OdChar ch);                // index clamped to [0, length]; returns new length
  int insert(int index, const OdChar* text);
  int deleteChars(int index, int count = 1);       // returns new length

  // printf-style formatting with a wide format. Conversions: d i u o x X c
  // s e E f F g G a A p and %%; flags, width, precision and '*' as in
  // printf; length modifiers hh h l ll j z t L and I64/I32. %n consumes its
  // pointer and writes nothing. Widths and precisions above 65536 are cut
  // to 65536.
  // Strings: %s and %ls take `const OdChar*` (the format is wide, so plain
  // %s is wide, as in the wide printf family of Windows); %hs and %S take a
  // narrow `const char*`, decoded by the default conversion. %c and %lc take
  // an OdChar, %hc and %C a char. A null string argument prints "(null)".
  // An unknown conversion is copied to the output as it stands.
  OdString& format(const OdChar* fmt, ...);
  OdString& formatV(const OdChar* fmt, va_list args);

  // Conversion to narrow text.
  std::string toUtf8() const;

private:
  // What every empty text reads as: one place, so that two empty texts give
  // the same pointer as two copies of one text do.
  static constexpr OdChar kNoText[1] = {0};
  std::shared_ptr<const std::wstring> m_data;      // null means the empty text
  std::wstring& mutableData();                     // detaches when shared
  void assign(std::wstring&& text);
};

// Copies of one text (and empty texts) share their characters: equal unread.
bool EqualTexts(const OdString& a, const OdString& b);
inline bool operator==(const OdString& a, const OdString& b) { return a.c_str() == b.c_str() || EqualTexts(a, b); }
bool operator==(const OdString& a, const OdChar* b);
bool operator==(const OdChar* a, const OdString& b);
inline bool operator!=(const OdString& a, const OdString& b) { return !(a == b); }
bool operator!=(const OdString& a, const OdChar* b);
bool operator!=(const OdChar* a, const OdString& b);
bool operator<(const OdString& a, const OdString& b);
bool operator>(const OdString& a, const OdString& b);
bool operator<=(const OdString& a, const OdString& b);
bool operator>=(const OdString& a, const OdString& b);

// Unicode simple case mapping of one character, the same whatever locale
// the process runs under.
OdChar odToUpper(OdChar ch);
OdChar odToLower(OdChar ch);

// Code page conversion routines shared by OdString and OdAnsiString.
// CP_UNDEFINED (or an id outside the enumeration) is the default conversion
// (see odDefaultCodePage). Narrow -> wide never fails: bytes that are not a
// character of the page
// become U+FFFD, a truncated sequence at the end is one U+FFFD, and nothing
// past `length` is read. Wide -> narrow turns characters the page cannot
// hold into '?' (UTF-8 holds all; surrogates and values above U+10FFFF
// become U+FFFD first).
std::wstring odMultiByteToWide(const char* bytes, std::size_t length, OdCodePageId codePage);
std::string odWideToMultiByte(const OdChar* text, std::size_t length, OdCodePageId codePage);

// File names are bytes and need not be UTF-8. As text, a name keeps its
// well-formed UTF-8 as characters and every other byte b as the character
// kFileNameByteEscape + b (a lone low surrogate, U+DC80..U+DCFF, which no
// well-formed text holds); the way back turns those into their bytes and
// everything else into UTF-8, so a name survives the way to text and back
// unchanged. Open and test files by the bytes these give.
const OdUInt32 kFileNameByteEscape = 0xDC00;
std::wstring odFileNameToWide(const char* bytes, std::size_t length);
std::string odWideToFileName(const OdChar* text, std::size_t length);
OdString odFileNameToString(const std::string& bytes);
std::string odStringToFileName(const OdString& name);
