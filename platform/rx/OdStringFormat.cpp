// OdString::format: printf over a wide format. Numbers are printed by the C
// library's snprintf (one conversion at a time, so its rules for flags,
// widths and precisions hold); strings and characters are padded here, since
// they may be wide or narrow whatever the C library thinks of %s.
#include "OdString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace
{
// A format's width or precision cannot make the output grow without bound.
const int kMaxFieldWidth = 65536;

enum class Length { None, hh, h, l, ll, j, z, t, L };

struct Spec
{
  std::string flags;
  int width = -1;        // -1: none
  int precision = -1;    // -1: none
  Length length = Length::None;
  OdChar conv = 0;
  bool leftAlign() const { return flags.find('-') != std::string::npos; }
};

int clampField(long long v) { return v > kMaxFieldWidth ? kMaxFieldWidth : int(v); }

// Reads a decimal field; stops at the first non-digit. Huge numbers saturate.
int readNumber(const OdChar*& p)
{
  long long v = 0;
  while (*p >= L'0' && *p <= L'9')
  {
    if (v <= kMaxFieldWidth)
      v = v * 10 + (*p - L'0');
    ++p;
  }
  return clampField(v);
}

void pad(std::wstring& out, const std::wstring& body, const Spec& spec)
{
  std::size_t w = spec.width > 0 ? std::size_t(spec.width) : 0;
  if (body.size() >= w)
  {
    out += body;
    return;
  }
  if (spec.leftAlign())
  {
    out += body;
    out.append(w - body.size(), L' ');
  }
  else
  {
    out.append(w - body.size(), L' ');
    out += body;
  }
}

std::string narrowSpec(const Spec& spec, const char* lengthText, char conv)
{
  std::string s = "%" + spec.flags;
  if (spec.width >= 0)
    s += std::to_string(spec.width);
  if (spec.precision >= 0)
    s += "." + std::to_string(spec.precision);
  s += lengthText;
  s += conv;
  return s;
}

template <class T> void appendNumber(std::wstring& out, const std::string& fmt, T value)
{
  char small[128];
  int n = std::snprintf(small, sizeof small, fmt.c_str(), value);
  if (n < 0)
    return;
  if (std::size_t(n) < sizeof small)
  {
    for (int i = 0; i < n; ++i)
      out += OdChar((unsigned char)small[i]);
    return;
  }
  std::vector<char> big(std::size_t(n) + 1);
  std::snprintf(big.data(), big.size(), fmt.c_str(), value);
  for (int i = 0; i < n; ++i)
    out += OdChar((unsigned char)big[std::size_t(i)]);
}

void formatSigned(std::wstring& out, const Spec& spec, va_list& ap)
{
  char c = char(spec.conv);
  switch (spec.length)
  {
    case Length::hh: appendNumber(out, narrowSpec(spec, "hh", c), (signed char)va_arg(ap, int)); break;
    case Length::h: appendNumber(out, narrowSpec(spec, "h", c), (short)va_arg(ap, int)); break;
    case Length::l: appendNumber(out, narrowSpec(spec, "l", c), va_arg(ap, long)); break;
    case Length::ll: appendNumber(out, narrowSpec(spec, "ll", c), va_arg(ap, long long)); break;
    case Length::j: appendNumber(out, narrowSpec(spec, "j", c), va_arg(ap, intmax_t)); break;
    case Length::z: appendNumber(out, narrowSpec(spec, "z", c), va_arg(ap, std::ptrdiff_t)); break;
    case Length::t: appendNumber(out, narrowSpec(spec, "t", c), va_arg(ap, std::ptrdiff_t)); break;
    default: appendNumber(out, narrowSpec(spec, "", c), va_arg(ap, int)); break;
  }
}

void formatUnsigned(std::wstring& out, const Spec& spec, va_list& ap)
{
  char c = char(spec.conv);
  switch (spec.length)
  {
    case Length::hh: appendNumber(out, narrowSpec(spec, "hh", c), (unsigned char)va_arg(ap, unsigned)); break;
    case Length::h: appendNumber(out, narrowSpec(spec, "h", c), (unsigned short)va_arg(ap, unsigned)); break;
    case Length::l: appendNumber(out, narrowSpec(spec, "l", c), va_arg(ap, unsigned long)); break;
    case Length::ll: appendNumber(out, narrowSpec(spec, "ll", c), va_arg(ap, unsigned long long)); break;
    case Length::j: appendNumber(out, narrowSpec(spec, "j", c), va_arg(ap, uintmax_t)); break;
    case Length::z: appendNumber(out, narrowSpec(spec, "z", c), va_arg(ap, std::size_t)); break;
    case Length::t: appendNumber(out, narrowSpec(spec, "t", c), (std::size_t)va_arg(ap, std::ptrdiff_t)); break;
    default: appendNumber(out, narrowSpec(spec, "", c), va_arg(ap, unsigned)); break;
  }
}

void formatFloat(std::wstring& out, const Spec& spec, va_list& ap)
{
  char c = char(spec.conv);
  if (spec.length == Length::L)
    appendNumber(out, narrowSpec(spec, "L", c), va_arg(ap, long double));
  else
    appendNumber(out, narrowSpec(spec, "", c), va_arg(ap, double));
}

void formatString(std::wstring& out, const Spec& spec, bool narrow, va_list& ap)
{
  std::wstring body;
  if (narrow)
  {
    const char* s = va_arg(ap, const char*);
    if (!s)
      s = "(null)";
    std::size_t n = std::strlen(s);
    body = odMultiByteToWide(s, n, CP_UNDEFINED);
  }
  else
  {
    const OdChar* s = va_arg(ap, const OdChar*);
    body = s ? s : L"(null)";
  }
  if (spec.precision >= 0 && body.size() > std::size_t(spec.precision))
    body.resize(std::size_t(spec.precision));
  pad(out, body, spec);
}

void formatChar(std::wstring& out, const Spec& spec, bool narrow, va_list& ap)
{
  std::wstring body;
  if (narrow)
  {
    char ch = char(va_arg(ap, int));
    body = odMultiByteToWide(&ch, 1, CP_UNDEFINED);
  }
  else
  {
    body.assign(1, OdChar(va_arg(ap, wint_t)));
  }
  pad(out, body, spec);
}
} // namespace

OdString& OdString::format(const OdChar* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  formatV(fmt, args);
  va_end(args);
  return *this;
}

OdString& OdString::formatV(const OdChar* fmt, va_list args)
{
  va_list ap;
  va_copy(ap, args);
  std::wstring out;
  const OdChar* p = fmt ? fmt : L"";
  while (*p)
  {
    if (*p != L'%')
    {
      out += *p++;
      continue;
    }
    const OdChar* start = p++;
    if (*p == L'%')
    {
      out += L'%';
      ++p;
      continue;
    }
    Spec spec;
    while (*p && std::wcschr(L"-+ #0", *p))
      spec.flags += char(*p++);
    if (*p == L'*')
    {
      ++p;
      int w = va_arg(ap, int);
      if (w < 0)
      {
        spec.flags += '-';
        w = w == INT32_MIN ? kMaxFieldWidth : -w;
      }
      spec.width = clampField(w);
    }
    else if (*p >= L'0' && *p <= L'9')
      spec.width = readNumber(p);
    if (*p == L'.')
    {
      ++p;
      if (*p == L'*')
      {
        ++p;
        int pr = va_arg(ap, int);
        spec.precision = pr < 0 ? -1 : clampField(pr);
      }
      else
        spec.precision = readNumber(p);
    }
    switch (*p)
    {
      case L'h': ++p; spec.length = Length::h; if (*p == L'h') { ++p; spec.length = Length::hh; } break;
      case L'l': ++p; spec.length = Length::l; if (*p == L'l') { ++p; spec.length = Length::ll; } break;
      case L'j': ++p; spec.length = Length::j; break;
      case L'z': ++p; spec.length = Length::z; break;
      case L't': ++p; spec.length = Length::t; break;
      case L'L': ++p; spec.length = Length::L; break;
      case L'q': ++p; spec.length = Length::ll; break;
      case L'I':
        if (p[1] == L'6' && p[2] == L'4') { p += 3; spec.length = Length::ll; }
        else if (p[1] == L'3' && p[2] == L'2') { p += 3; spec.length = Length::None; }
        else { ++p; spec.length = Length::z; }
        break;
      default: break;
    }
    spec.conv = *p;
    if (!spec.conv)
    {
      out.append(start);                   // a dangling '%...' at the end
      break;
    }
    ++p;
    switch (spec.conv)
    {
      case L'd': case L'i': formatSigned(out, spec, ap); break;
      case L'u': case L'o': case L'x': case L'X': formatUnsigned(out, spec, ap); break;
      case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A':
        formatFloat(out, spec, ap);
        break;
      case L's': formatString(out, spec, spec.length == Length::h, ap); break;
      case L'S': formatString(out, spec, spec.length != Length::l, ap); break;
      case L'c': formatChar(out, spec, spec.length == Length::h, ap); break;
      case L'C': formatChar(out, spec, spec.length != Length::l, ap); break;
      case L'p':
      {
        Spec ps = spec;
        ps.precision = -1;
        appendNumber(out, narrowSpec(ps, "", 'p'), va_arg(ap, void*));
        break;
      }
      case L'n':
        // Writing through a pointer taken from the argument list is how
        // format strings get exploited; the pointer is skipped instead.
        (void)va_arg(ap, void*);
        break;
      default:
        out.append(start, p);
        break;
    }
  }
  va_end(ap);
  assign(std::move(out));
  return *this;
}
