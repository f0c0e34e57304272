// The key names are matched by: symbol tables and dictionaries treat names
// that differ only in case as one name, so both index records by the
// case-folded name. Folding runs once per lookup, not once per comparison.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "OdString.h"

inline wchar_t dbFoldNameChar(wchar_t c)
{
  // Nearly every name is ASCII; the locale's folding is only needed beyond it.
  if (c < 0x80)
    return c >= L'A' && c <= L'Z' ? wchar_t(c + (L'a' - L'A')) : c;
  return wchar_t(odToLower(OdChar(c)));
}

inline std::wstring dbNameKey(const OdString& name)
{
  std::wstring key = name.toStdWString();
  for (wchar_t& c : key)
    c = dbFoldNameChar(c);
  return key;
}

// A name being looked up, wide or plain ASCII, folded as it is read: a
// lookup makes no key of its own, so it allocates nothing.
struct DbNameView
{
  explicit DbNameView(const OdString& name) : wide(name.c_str()), size(std::size_t(name.getLength())) {}
  // Only for bytes below 0x80: they are the characters they stand for.
  explicit DbNameView(std::string_view asciiName) : ascii(asciiName.data()), size(asciiName.size()) {}

  wchar_t folded(std::size_t i) const
  {
    return dbFoldNameChar(wide ? wchar_t(wide[i]) : wchar_t(static_cast<unsigned char>(ascii[i])));
  }

  const OdChar* wide = nullptr;
  const char* ascii = nullptr;
  std::size_t size = 0;
};

// How the folded name orders against a key, the way keys order among
// themselves (<0, 0, >0).
inline int dbCompareNameKey(const DbNameView& name, const std::wstring& key)
{
  const std::size_t n = name.size < key.size() ? name.size : key.size();
  for (std::size_t i = 0; i < n; ++i)
  {
    const wchar_t a = name.folded(i), b = key[i];
    if (a != b)
      return std::char_traits<wchar_t>::lt(a, b) ? -1 : 1;
  }
  return name.size < key.size() ? -1 : name.size > key.size() ? 1 : 0;
}

// Whether the name is the looked-up one but for case.
inline bool dbSameName(const DbNameView& name, const OdString& other)
{
  const DbNameView o(other);
  if (o.size != name.size)
    return false;
  for (std::size_t i = 0; i < name.size; ++i)
    if (name.folded(i) != o.folded(i))
      return false;
  return true;
}

// True when the bytes are plain ASCII without a zero byte or a backslash,
// which the database's text decoding would change: such a name is its own
// text.
inline bool dbIsPlainName(std::string_view utf8)
{
  for (const char c : utf8)
    if (c == '\0' || c == '\\' || static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}
