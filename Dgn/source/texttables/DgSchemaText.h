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
  const OdChar* s = text.c_str();
  for (int i = 0; i < text.getLength(); ++i)
    dgxattr::putU16(out, static_cast<OdUInt16>(s[i]));
  dgxattr::putU16(out, 0);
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
