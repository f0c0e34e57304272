/*
 * Converts between OdString and UTF-16 units, joining or splitting surrogate pairs on the way.
 */
#include "record/DgUtf16Text.h"

#include <string>

std::vector<OdUInt16> odDgToUtf16(const OdString& text)
{
  std::vector<OdUInt16> units;
  const int n = text.getLength();
  units.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i)
  {
    const OdUInt32 c = OdUInt32(text.getAt(i));
    if (c > 0xFFFF && c <= 0x10FFFF)
    {
      // U+1F600 leaves v = 0xF600, which gives the units 0xD83D and 0xDE00.
      const OdUInt32 v = c - 0x10000;
      units.push_back(OdUInt16(0xD800 + (v >> 10)));
      units.push_back(OdUInt16(0xDC00 + (v & 0x3FF)));
    }
    else if (c > 0x10FFFF)
      units.push_back(OdUInt16(0xFFFD));
    else
      units.push_back(OdUInt16(c));
  }
  return units;
}

OdString odDgFromUtf16(const std::vector<OdUInt16>& units)
{
  std::wstring text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i)
  {
    const OdUInt16 u = units[i];
    // The i + 1 test keeps a high surrogate in last place from reading past the end.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
    {
      text.push_back(wchar_t(0x10000 + ((OdUInt32(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
      // The low unit is already used up.
      ++i;
    }
    else
      text.push_back(wchar_t(u));
  }
  return OdString(text);
}
