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

// One parsed '%' directive, filled from left to right by formatV: flags, width, precision, length,
// conversion. For "%-8.3lld" it holds flags "-", width 8, precision 3, length ll and conv 'd'.
struct Directive
{
  std::string flags;
  int width = -1;        // -1: none
  int precision = -1;    // -1: none
  Length length = Length::None;
  OdChar conv = 0;
  bool leftAlign() const { return flags.find('-') != std::string::npos; }
};

// Limits the upper end only; a negative value would pass through, so callers hand in values of
// zero or more.
int clampField(long long v) { return v > kMaxFieldWidth ? kMaxFieldWidth : int(v); }

// Reads a decimal field; stops at the first non-digit. Huge numbers saturate.
int readNumber(const OdChar*& p)
{
  long long v = 0;
  while (*p >= L'0' && *p <= L'9')
  {
    // Past the limit, further digits are skipped but not added, so v cannot overflow. "99999999"
    // stops growing at 99999 and comes back as 65536, with p still moved past the last digit.
    if (v <= kMaxFieldWidth)
      v = v * 10 + (*p - L'0');
    ++p;
  }
  return clampField(v);
}

// Pads text to the field width, counted in OdChar units. Width -1 and width 0 both mean no
// padding, and a body longer than the field is kept whole. Of the flags only '-' matters here: '0'
// does not zero-fill strings or characters.
void pad(std::wstring& out, const std::wstring& body, const Directive& directive)
{
  std::size_t w = directive.width > 0 ? std::size_t(directive.width) : 0;
  if (body.size() >= w)
  {
    out += body;
    return;
  }
  if (directive.leftAlign())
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

// Rebuilds the directive as narrow text for snprintf. Width and precision are written out as
// digits, even if they came from '*', so the result takes exactly one argument. The length text is
// the caller's, which turns "%I64d" into "%lld".
std::string narrowDirective(const Directive& directive, const char* lengthText, char conv)
{
  std::string s = "%" + directive.flags;
  if (directive.width >= 0)
    s += std::to_string(directive.width);
  if (directive.precision >= 0)
    s += "." + std::to_string(directive.precision);
  s += lengthText;
  s += conv;
  return s;
}

// Prints one value and widens the result byte by byte. T must be the type that the length and
// conversion in fmt call for, because snprintf reads the value back as a variable argument.
template <class T> void appendNumber(std::wstring& out, const std::string& fmt, T value)
{
  char small[128];
  int n = std::snprintf(small, sizeof small, fmt.c_str(), value);
  // On failure nothing is appended, but the caller has already taken the argument, so later
  // directives still read the right ones.
  if (n < 0)
    return;
  // snprintf returns the length without the terminator: 127 characters still fit in the 128 bytes,
  // 128 do not. "%200d" gives n = 200 and is printed again into a vector of 201.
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

// The argument list comes by reference, so the argument taken here is also gone for formatV's loop
// and the next directive starts at the following one.
void formatSigned(std::wstring& out, const Directive& directive, va_list& ap)
{
  char c = char(directive.conv);
  switch (directive.length)
  {
    // Types narrower than int are promoted when passed through "...", so they are read as int and
    // then cut to size: 300 under "%hhd" prints 44.
    case Length::hh: appendNumber(out, narrowDirective(directive, "hh", c), (signed char)va_arg(ap, int)); break;
    case Length::h: appendNumber(out, narrowDirective(directive, "h", c), (short)va_arg(ap, int)); break;
    case Length::l: appendNumber(out, narrowDirective(directive, "l", c), va_arg(ap, long)); break;
    case Length::ll: appendNumber(out, narrowDirective(directive, "ll", c), va_arg(ap, long long)); break;
    case Length::j: appendNumber(out, narrowDirective(directive, "j", c), va_arg(ap, intmax_t)); break;
    case Length::z: appendNumber(out, narrowDirective(directive, "z", c), va_arg(ap, std::ptrdiff_t)); break;
    case Length::t: appendNumber(out, narrowDirective(directive, "t", c), va_arg(ap, std::ptrdiff_t)); break;
    default: appendNumber(out, narrowDirective(directive, "", c), va_arg(ap, int)); break;
  }
}

// Unsigned twin of formatSigned; the cut to size matters for hex too, where -1 under "%hhx" prints
// ff instead of ffffffff.
void formatUnsigned(std::wstring& out, const Directive& directive, va_list& ap)
{
  char c = char(directive.conv);
  switch (directive.length)
  {
    case Length::hh: appendNumber(out, narrowDirective(directive, "hh", c), (unsigned char)va_arg(ap, unsigned)); break;
    case Length::h: appendNumber(out, narrowDirective(directive, "h", c), (unsigned short)va_arg(ap, unsigned)); break;
    case Length::l: appendNumber(out, narrowDirective(directive, "l", c), va_arg(ap, unsigned long)); break;
    case Length::ll: appendNumber(out, narrowDirective(directive, "ll", c), va_arg(ap, unsigned long long)); break;
    case Length::j: appendNumber(out, narrowDirective(directive, "j", c), va_arg(ap, uintmax_t)); break;
    case Length::z: appendNumber(out, narrowDirective(directive, "z", c), va_arg(ap, std::size_t)); break;
    case Length::t: appendNumber(out, narrowDirective(directive, "t", c), (std::size_t)va_arg(ap, std::ptrdiff_t)); break;
    default: appendNumber(out, narrowDirective(directive, "", c), va_arg(ap, unsigned)); break;
  }
}

// A float is promoted to double when passed, so "%f", "%lf" and other lengths read a double; L
// alone selects long double.
void formatFloat(std::wstring& out, const Directive& directive, va_list& ap)
{
  char c = char(directive.conv);
  if (directive.length == Length::L)
    appendNumber(out, narrowDirective(directive, "L", c), va_arg(ap, long double));
  else
    appendNumber(out, narrowDirective(directive, "", c), va_arg(ap, double));
}

void formatString(std::wstring& out, const Directive& directive, bool narrow, va_list& ap)
{
  std::wstring body;
  if (narrow)
  {
    const char* s = va_arg(ap, const char*);
    if (!s)
      s = "(null)";
    // The whole string is measured and converted before the precision cuts it, so it must be
    // terminated even when a precision is given.
    std::size_t n = std::strlen(s);
    body = odMultiByteToWide(s, n, CP_UNDEFINED);
  }
  else
  {
    const OdChar* s = va_arg(ap, const OdChar*);
    body = s ? s : L"(null)";
  }
  // The precision counts converted OdChar units, not source bytes, and is applied before padding:
  // "%6.2ls" with "abc" gives four spaces and "ab".
  if (directive.precision >= 0 && body.size() > std::size_t(directive.precision))
    body.resize(std::size_t(directive.precision));
  pad(out, body, directive);
}

// A character is padded like a one-unit string; a precision has no effect on it.
void formatChar(std::wstring& out, const Directive& directive, bool narrow, va_list& ap)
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
  pad(out, body, directive);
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
  // The helpers take va_list by reference. Where va_list is an array type, the parameter args has
  // decayed to a pointer and could not bind to that, so a local copy is used; it also needs its
  // own va_end.
  va_list ap;
  va_copy(ap, args);
  // The text is built apart and assigned at the end, so arguments that point into this string's
  // own buffer stay readable while formatting.
  std::wstring out;
  const OdChar* p = fmt ? fmt : L"";
  while (*p)
  {
    if (*p != L'%')
    {
      out += *p++;
      continue;
    }
    // Remembers the '%', so that an unknown or unfinished directive can be copied out as written.
    const OdChar* start = p++;
    if (*p == L'%')
    {
      out += L'%';
      ++p;
      continue;
    }
    Directive directive;
    // The test for the terminator is needed because wcschr also finds the terminating zero of its
    // search string, which would carry the loop past the end of the format.
    while (*p && std::wcschr(L"-+ #0", *p))
      directive.flags += char(*p++);
    if (*p == L'*')
    {
      ++p;
      int w = va_arg(ap, int);
      // A negative '*' width means left alignment in a field of that size: -8 becomes flag '-' and
      // width 8. INT32_MIN has no positive counterpart in int, so it goes straight to the limit.
      if (w < 0)
      {
        directive.flags += '-';
        w = w == INT32_MIN ? kMaxFieldWidth : -w;
      }
      directive.width = clampField(w);
    }
    else if (*p >= L'0' && *p <= L'9')
      directive.width = readNumber(p);
    // A '.' without digits means precision 0, since readNumber then returns 0; a negative '*'
    // precision counts as none given.
    if (*p == L'.')
    {
      ++p;
      if (*p == L'*')
      {
        ++p;
        int pr = va_arg(ap, int);
        directive.precision = pr < 0 ? -1 : clampField(pr);
      }
      else
        directive.precision = readNumber(p);
    }
    switch (*p)
    {
      case L'h': ++p; directive.length = Length::h; if (*p == L'h') { ++p; directive.length = Length::hh; } break;
      case L'l': ++p; directive.length = Length::l; if (*p == L'l') { ++p; directive.length = Length::ll; } break;
      case L'j': ++p; directive.length = Length::j; break;
      case L'z': ++p; directive.length = Length::z; break;
      case L't': ++p; directive.length = Length::t; break;
      case L'L': ++p; directive.length = Length::L; break;
      case L'q': ++p; directive.length = Length::ll; break;
      case L'I':
        if (p[1] == L'6' && p[2] == L'4') { p += 3; directive.length = Length::ll; }
        else if (p[1] == L'3' && p[2] == L'2') { p += 3; directive.length = Length::None; }
        else { ++p; directive.length = Length::z; }
        break;
      default: break;
    }
    directive.conv = *p;
    if (!directive.conv)
    {
      out.append(start);                   // a dangling '%...' at the end
      break;
    }
    ++p;
    switch (directive.conv)
    {
      case L'd': case L'i': formatSigned(out, directive, ap); break;
      case L'u': case L'o': case L'x': case L'X': formatUnsigned(out, directive, ap); break;
      case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A':
        formatFloat(out, directive, ap);
        break;
      // Lower-case s and c take wide arguments unless h is given; upper-case S and C take narrow
      // ones unless l is given. So "%s" and "%ls" are wide, "%hs" and "%S" narrow.
      case L's': formatString(out, directive, directive.length == Length::h, ap); break;
      case L'S': formatString(out, directive, directive.length != Length::l, ap); break;
      case L'c': formatChar(out, directive, directive.length == Length::h, ap); break;
      case L'C': formatChar(out, directive, directive.length != Length::l, ap); break;
      case L'p':
      {
        // Flags and width are kept for a pointer; precision and length are dropped.
        Directive ps = directive;
        ps.precision = -1;
        appendNumber(out, narrowDirective(ps, "", 'p'), va_arg(ap, void*));
        break;
      }
      case L'n':
        // Writing through a pointer taken from the argument list is how
        // format strings get exploited; the pointer is skipped instead.
        (void)va_arg(ap, void*);
        break;
      // Unknown conversions are copied as written and take no argument of their own, apart from
      // those already read for '*'. "%5%" ends up here and prints as "%5%".
      default:
        out.append(start, p);
        break;
    }
  }
  va_end(ap);
  assign(std::move(out));
  return *this;
}
