#include "linkages/DgConversions.h"
#include "OdTimeStamp.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "OdByteReader.h"
#include "OdError.h"
#include "xml/DgBinXml.h"

namespace
{
OdString narrow(const OdUInt8* bytes, std::size_t size)
{
  std::size_t n = 0;
  while (n < size && bytes[n])
    ++n;
  return OdString(std::string(reinterpret_cast<const char*>(bytes), n).c_str());
}
} // namespace

OdString decodeDgnTextString(const OdUInt8* bytes, std::size_t n)
{
  if (!bytes || n <= 2 || bytes[0] != 0xFF || (bytes[1] != 0xFD && bytes[1] != 0xFE))
    return bytes ? narrow(bytes, n) : OdString();
  if (n == 3)
    return OdString();
  if (n >= 5 && bytes[2] == 1 && bytes[3] == 0)
    return narrow(bytes + 4, n - 4);
  std::wstring text;
  const OdByteReader r(bytes, n);
  for (std::size_t i = 2; i + 1 < n; i += 2)
  {
    const OdChar c = static_cast<OdChar>(r.u16At(i));
    if (c)
      text.push_back(c);
  }
  return OdString(text);
}

OdString whiteSpaceCodesToEscapes(const std::vector<OdUInt32>& codes)
{
  std::wstring s;
  for (OdUInt32 c : codes)
  {
    if (c == 0)
      s += L"\\t";
    else if (c == 1)
      s += L"\\p";
    else if (c == 2)
      s += L"\\n";
  }
  return OdString(s);
}

OdAnsiString toXmlCharRefString(const OdString& text)
{
  OdAnsiString out;
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text.getAt(i));
    if (c < 256)
      out += static_cast<char>(c);
    else
    {
      char ref[16];
      std::snprintf(ref, sizeof ref, "&#x%04X;", c & 0xFFFFu);
      out += ref;
    }
  }
  return out;
}

OdUInt32 findNearestColorIndex(const OdUInt32 table[256], OdUInt32 color)
{
  OdUInt32 best = 0x80000000u, index = 0;
  const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  for (OdUInt32 i = 1; i < 256; ++i)
  {
    const int dr = static_cast<int>(table[i] & 0xFF) - r;
    const int dg = static_cast<int>((table[i] >> 8) & 0xFF) - g;
    const int db = static_cast<int>((table[i] >> 16) & 0xFF) - b;
    const OdUInt32 d = static_cast<OdUInt32>(30 * dr * dr + 59 * dg * dg + 11 * db * db);
    if (d == 0)
      return i;
    if (d < best)
    {
      best = d;
      index = i;
    }
  }
  return index;
}

int decodeLineStyleModifierMode(OdUInt32 modifiers)
{
  return (modifiers & 0x357u) == 0 ? 1 : 0;
}

bool isAcceptedDimensionMode(OdUInt32 value)
{
  return value == 0 || value == 1 || value == 3;
}


OdInt64 timeStampToTicks(const OdTimeStamp& stamp)
{
  // The count of binary XML values, held signed: a stamp past the largest
  // signed count clamps to that count's last whole millisecond.
  constexpr OdUInt64 kLargest = static_cast<OdUInt64>(INT64_MAX) / 10000 * 10000;
  const OdUInt64 ticks = odDgTimeStampToBinXmlTicks(stamp);
  return static_cast<OdInt64>(ticks > kLargest ? kLargest : ticks);
}

OdTimeStamp ticksToTimeStamp(OdInt64 ticks)
{
  // A negative count lies before year 1.
  if (ticks < 0)
    throw OdError(eOutOfRange);
  return odDgBinXmlTicksToTimeStamp(static_cast<OdUInt64>(ticks));
}
