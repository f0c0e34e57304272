#include "v7io/IsffRadix50.h"

#include <string>

namespace
{
const char kCodes[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ$._0123456789";

// The code of one character; characters without a code are blanks.
OdUInt16 codeOf(OdChar c)
{
  if (c >= 'a' && c <= 'z')
    c = static_cast<OdChar>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z')
    return static_cast<OdUInt16>(c - 'A' + 1);
  if (c >= '0' && c <= '9')
    return static_cast<OdUInt16>(c - '0' + 30);
  switch (c)
  {
  case '$':
    return 27;
  case '.':
    return 28;
  case '_':
    return 29;
  default:
    return 0;
  }
}
} // namespace

OdString decodeRadix50Half(OdUInt16 half)
{
  std::wstring text;
  const unsigned codes[3] = {half / 1600u, (half / 40u) % 40u, half % 40u};
  for (unsigned code : codes)
    if (code < 40)
      text.push_back(static_cast<wchar_t>(kCodes[code]));
  return OdString(text.c_str());
}

OdString decodeRadix50(OdUInt32 value)
{
  return decodeRadix50Half(static_cast<OdUInt16>(value >> 16)) + decodeRadix50Half(static_cast<OdUInt16>(value));
}

OdUInt32 encodeRadix50(const OdString& text, OdUInt32& value)
{
  const int n = text.getLength();
  if (n > 6)
    return static_cast<OdUInt32>(n);
  // Characters fill the six positions from the first, blanks after them:
  // a short name reads back as it was written.
  OdUInt16 codes[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < n; ++i)
    codes[i] = codeOf(text.getAt(i));
  const OdUInt32 high = codes[0] * 1600u + codes[1] * 40u + codes[2];
  const OdUInt32 low = codes[3] * 1600u + codes[4] * 40u + codes[5];
  value = (high << 16) | low;
  return 0;
}
