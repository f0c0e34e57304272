#include "ec/DgECValueTexts.h"

#include <charconv>
#include <cwchar>

// The shortest text that reads back to the same double: a fixed six
// decimals ("%f") would turn 1e-7 into "0.000000" and cut every value
// finer than a millionth, so a value would not survive its own text.
std::string odDgECDoubleText(double value)
{
  // Fifteen digits read back for most doubles; the few that need more take
  // sixteen or seventeen. The "%g" notation keeps round numbers in fixed
  // form ("10000000", "0.0001") as the files write them.
  char buffer[40];
  std::to_chars_result r{};
  for (int precision = 15; precision <= 17; ++precision)
  {
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    double back = 0.0;
    std::from_chars(buffer, r.ptr, back, std::chars_format::general);
    if (back == value || value != value)
      break;
  }
  return std::string(buffer, r.ptr);
}

OdString odDgECFormatDouble(double value)
{
  return OdString(odDgECDoubleText(value).c_str());
}

OdString odDgECPointText(const OdGePoint3d& point)
{
  const std::string text =
    odDgECDoubleText(point.x) + ", " + odDgECDoubleText(point.y) + ", " + odDgECDoubleText(point.z);
  return OdString(text.c_str());
}

int odDgECScanPoint(const OdString& text, OdGePoint3d& point, int& used)
{
  const OdChar* const start = text.c_str();
  const int length = text.getLength();
  double xyz[3] = {0.0, 0.0, 0.0};
  int read = 0;
  int at = 0;
  used = 0;
  for (double& c : xyz)
  {
    if (at >= length)
      break;
    OdChar* end = nullptr;
    const double v = std::wcstod(start + at, &end);
    const int after = static_cast<int>(end - start);
    if (after > at)
    {
      c = v;
      ++read;
      used = after;
    }
    else if (start[at] != OdChar(' ') && start[at] != OdChar(','))
      break; // no number and no separator: nothing more to read
    at = after > at ? after : at;
    while (at < length && (start[at] == OdChar(' ') || start[at] == OdChar(',')))
      ++at;
  }
  point.set(xyz[0], xyz[1], xyz[2]);
  return read;
}

OdGePoint3d odDgECParsePoint(const OdString& text)
{
  OdGePoint3d point;
  int used = 0;
  odDgECScanPoint(text, point, used);
  return point;
}

bool odDgECReadWholePoint(const OdString& text, OdGePoint3d& point)
{
  OdGePoint3d read;
  int used = 0;
  if (odDgECScanPoint(text, read, used) != 3 || used != text.getLength())
    return false;
  point = read;
  return true;
}
