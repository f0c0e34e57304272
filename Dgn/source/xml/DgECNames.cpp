#include "xml/DgECNames.h"

#include <cstdio>
#include <string>

namespace
{
bool isLetter(OdChar c)
{
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
}

int hexDigit(OdChar c)
{
  if (c >= L'0' && c <= L'9')
    return c - L'0';
  if (c >= L'a' && c <= L'f')
    return c - L'a' + 10;
  if (c >= L'A' && c <= L'F')
    return c - L'A' + 10;
  return -1;
}

// The four hexadecimal digits at `at`, or -1: an escape that is not four
// digits stays literal text. Reading only its leading digits would turn
// "__x2DZZ__" into "-" (losing "ZZ") and "__xZZZZ__" into a NUL character,
// which cuts the name wherever it is handled as a C string.
long hex4(const std::wstring& s, std::size_t at)
{
  if (at + 4 > s.size())
    return -1;
  long v = 0;
  for (std::size_t i = 0; i < 4; ++i)
  {
    const int d = hexDigit(s[at + i]);
    if (d < 0)
      return -1;
    v = v * 16 + d;
  }
  return v;
}
} // namespace

OdString odDgEncodeECName(const OdString& name, bool unicodeEscapes)
{
  // Every class reference made encodes its names, and nearly all need no
  // escape: such a name is answered as it is, without copies.
  const OdChar* in = name.c_str();
  const std::size_t size = static_cast<std::size_t>(name.getLength());
  std::size_t i = 0;
  while (i < size && (isLetter(in[i]) || (i > 0 && in[i] >= L'0' && in[i] <= L'9')))
    ++i;
  if (i == size)
    return name;
  std::wstring out(in, i);
  out.reserve(size);
  for (; i < size; ++i)
  {
    const OdChar c = in[i];
    if (isLetter(c) || (i > 0 && c >= L'0' && c <= L'9'))
    {
      out.push_back(c);
      continue;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, unicodeEscapes ? "\\U+%04X" : "__x%04X__", static_cast<unsigned>(c));
    for (const char* p = buf; *p; ++p)
      out.push_back(static_cast<wchar_t>(*p));
  }
  return OdString(out);
}

OdString odDgDecodeECName(const OdString& name)
{
  const std::wstring in = name.toStdWString();
  std::wstring out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();)
  {
    if (in.compare(i, 3, L"__x") == 0 && i + 9 <= in.size() && in.compare(i + 7, 2, L"__") == 0)
    {
      const long v = hex4(in, i + 3);
      if (v >= 0)
      {
        out.push_back(static_cast<wchar_t>(v));
        i += 9;
        continue;
      }
    }
    if (in.compare(i, 3, L"\\U+") == 0)
    {
      const long v = hex4(in, i + 3);
      if (v >= 0)
      {
        out.push_back(static_cast<wchar_t>(v));
        i += 7;
        continue;
      }
    }
    out.push_back(in[i++]);
  }
  return OdString(out);
}
