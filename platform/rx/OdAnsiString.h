// OdAnsiString: narrow text together with the code page its bytes are in.
// The bytes are kept as they are; the code page only matters when the text
// is turned into an OdString.
#pragma once

#include <cstdarg>
#include <string>

#include "OdCodePage.h"
#include "OdPlatformTypes.h"

class OdString;

class OdAnsiString
{
public:
  OdAnsiString() = default;
  OdAnsiString(const char* source, OdCodePageId codePage = CP_UTF_8); // null gives empty
  OdAnsiString(const char* source, int length, OdCodePageId codePage = CP_UTF_8);
  OdAnsiString(const std::string& source, OdCodePageId codePage = CP_UTF_8);
  OdAnsiString(char ch, int repeat);
  // Wide text converted to `codePage`; characters it cannot hold become '?'.
  OdAnsiString(const OdString& source, OdCodePageId codePage = CP_UTF_8);

  int getLength() const { return int(m_text.size()); }
  bool isEmpty() const { return m_text.empty(); }
  const char* c_str() const { return m_text.c_str(); }
  operator const char*() const { return c_str(); }
  char getAt(int index) const;                     // index outside [0, length) throws eInvalidIndex
  void setAt(int index, char ch);
  const std::string& str() const { return m_text; }
  OdAnsiString& empty() { m_text.clear(); return *this; }

  OdCodePageId codepage() const { return m_codePage; }
  void setCodepage(OdCodePageId codePage) { m_codePage = codePage; }

  OdAnsiString& operator=(const char* source);
  OdAnsiString& operator+=(const OdAnsiString& other) { m_text += other.m_text; return *this; }
  OdAnsiString& operator+=(const char* other);
  OdAnsiString& operator+=(char ch) { m_text += ch; return *this; }
  friend OdAnsiString operator+(const OdAnsiString& a, const OdAnsiString& b);

  int compare(const char* other) const;            // byte-wise; <0, 0, >0
  int iCompare(const char* other) const;           // ASCII letters folded
  bool operator==(const OdAnsiString& o) const { return m_text == o.m_text; }
  bool operator!=(const OdAnsiString& o) const { return m_text != o.m_text; }
  bool operator<(const OdAnsiString& o) const { return m_text < o.m_text; }

  int find(char ch, int start = 0) const;          // -1 when not found
  int find(const char* text, int start = 0) const;
  int reverseFind(char ch) const;
  OdAnsiString mid(int first) const;
  OdAnsiString mid(int first, int count) const;    // clamped to the text
  OdAnsiString left(int count) const;
  OdAnsiString right(int count) const;

  OdAnsiString& makeUpper();                       // ASCII letters only: bytes of other pages stay
  OdAnsiString& makeLower();
  OdAnsiString& trimLeft();
  OdAnsiString& trimRight();
  int replace(char oldCh, char newCh);
  int replace(const char* oldText, const char* newText);

  // printf formatting with the C library's narrow rules (%s is char*).
  OdAnsiString& format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  OdAnsiString& formatV(const char* fmt, va_list args);

  // The text as wide characters, decoded with the string's code page.
  OdString toWide() const;

private:
  std::string m_text;
  OdCodePageId m_codePage = CP_UTF_8;
};
