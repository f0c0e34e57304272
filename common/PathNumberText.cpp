#include "PathNumberText.h"

#include <climits>
#include <cstring>
#include <sstream>

namespace {

int greaterSeparator(size_t back, size_t slash)
{
  const int b = back == std::string::npos ? -1 : int(back);
  const int s = slash == std::string::npos ? -1 : int(slash);
  return b > s ? b : s;
}

} // namespace

int lastSeparatorPosition(const std::string& path)
{
  // "\U+XXXX" keeps its length as "UUU", so positions of the copy are positions of the path.
  std::string masked = path;
  replaceAll(masked, "\\U+", "UUU");
  return greaterSeparator(masked.rfind('\\'), masked.rfind('/'));
}

int lastSeparatorPosition(const OdString& path)
{
  std::wstring masked = path.toStdWString();
  replaceAll(masked, L"\\U+", L"UUU");
  return greaterSeparator(masked.rfind(L'\\'), masked.rfind(L'/'));
}

bool firstSeparator(const char* text, char& separator)
{
  if (!text)
    return false;
  for (const char* p = text; *p; ++p) {
    if (*p == '\\' || *p == '/') {
      separator = *p;
      return true;
    }
  }
  return false;
}

const char* lastSeparator(const char* text)
{
  if (!text)
    return nullptr;
  for (size_t i = std::strlen(text); i > 0; --i) {
    if (text[i - 1] == '\\' || text[i - 1] == '/')
      return text + i - 1;
  }
  return nullptr;
}

bool isNumberText(const std::string& text)
{
  return !text.empty() && text.find_first_not_of(".-0123456789") == std::string::npos;
}

bool isDigitsOnly(const std::string& text)
{
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

int digitsToInt(const std::string& text)
{
  if (!isDigitsOnly(text))
    return 0;
  // Digits only, so anything beyond the int range can only be too large.
  const size_t first = text.find_first_not_of('0');
  if (first == std::string::npos)
    return 0;
  if (text.size() - first > 10)
    return INT_MAX;
  long long value = 0;
  std::istringstream(text.substr(first)) >> value;
  return value > INT_MAX ? INT_MAX : int(value);
}

namespace {

// Builds the result in a second text: replacing in place moves the whole tail
// for every occurrence, which makes a long text full of escapes (a command
// line argument of "%20"s) quadratic. What follows an inserted text is
// searched from the original, so inserted text is never searched again.
template <typename Text>
void replaceEvery(Text& text, const Text& from, const Text& to)
{
  if (from.empty())
    return;
  std::size_t position = text.find(from);
  if (position == Text::npos)
    return;
  Text result;
  result.reserve(text.size());
  std::size_t start = 0;
  while (position != Text::npos) {
    result.append(text, start, position - start);
    result += to;
    start = position + from.size();
    position = text.find(from, start);
  }
  result.append(text, start, Text::npos);
  text.swap(result);
}

} // namespace

std::string& replaceAll(std::string& text, const std::string& from, const std::string& to)
{
  replaceEvery(text, from, to);
  return text;
}

std::wstring replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
  replaceEvery(text, from, to);
  return text;
}

namespace {

// The first segment's range [lo, hi] (from its end values a1 and a2, not
// a1 + (a2 - a1), which can round past an end and reject a touching segment)
// lies apart from the second's, with the same strictness for either
// orientation of the second segment.
bool outsideRange(double a1, double a2, double v, double b3, double b4)
{
  const double lo = a1 < a2 ? a1 : a2;
  const double hi = a1 < a2 ? a2 : a1;
  if (v > 0)
    return hi < b4 || b3 < lo;
  return hi < b3 || b4 < lo;
}

bool outsideRatio(double n, double f)
{
  if (f > 0)
    return n < 0 || n > f;
  return n > 0 || n < f;
}

} // namespace

int segmentsIntersect(double x1, double y1, double x2, double y2,
                      double x3, double y3, double x4, double y4,
                      double& x, double& y)
{
  const double ux = x2 - x1, vx = x3 - x4;
  if (outsideRange(x1, x2, vx, x3, x4))
    return 0;
  const double uy = y2 - y1, vy = y3 - y4;
  if (outsideRange(y1, y2, vy, y3, y4))
    return 0;
  const double wx = x1 - x3, wy = y1 - y3;
  const double d = vy * wx - vx * wy;
  const double f = uy * vx - ux * vy;
  if (outsideRatio(d, f))
    return 0;
  const double e = ux * wy - uy * wx;
  if (outsideRatio(e, f))
    return 0;
  if (f == 0)
    return 0;
  x = x1 + d * ux / f;
  y = y1 + d * uy / f;
  return 1;
}
