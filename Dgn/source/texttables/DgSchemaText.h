// Texts of schema records: one 16-bit unit per character, closed by a 0
// unit.
#pragma once

#include <string>
#include <vector>

#include "extensions/DgXAttributeBytes.h"
#include "OdByteReader.h"
#include "OdString.h"

inline void odDgPutSchemaText(std::vector<OdUInt8>& out, const OdString& text)
{
  // Byte by byte, without a field writer per unit: records are written
  // again whole at every change of an entry, so this runs over every text
  // each time.
  const OdChar* s = text.c_str();
  const std::size_t n = static_cast<std::size_t>(text.getLength());
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdUInt16 unit = static_cast<OdUInt16>(s[i]);
    out.push_back(static_cast<OdUInt8>(unit & 0xFF));
    out.push_back(static_cast<OdUInt8>(unit >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

// The units from `r`'s position up to a 0 unit or the end of its span.
inline OdString odDgReadSchemaText(OdByteReader& r)
{
  std::wstring s;
  while (r.remaining() >= 2)
  {
    const OdUInt16 u = r.readU16();
    if (u == 0)
      break;
    s.push_back(static_cast<wchar_t>(u));
  }
  return OdString(s);
}
