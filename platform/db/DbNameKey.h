// The key names are matched by: symbol tables and dictionaries treat names
// that differ only in case as one name, so both index records by the
// case-folded name. Folding runs once per lookup, not once per comparison.
#pragma once

#include <string>

#include "OdString.h"

inline std::wstring dbNameKey(const OdString& name)
{
  std::wstring key = name.toStdWString();
  for (wchar_t& c : key)
  {
    // Nearly every name is ASCII; the locale's folding is only needed beyond it.
    if (c < 0x80)
    {
      if (c >= L'A' && c <= L'Z')
        c = wchar_t(c + (L'a' - L'A'));
    }
    else
      c = wchar_t(odToLower(OdChar(c)));
  }
  return key;
}
