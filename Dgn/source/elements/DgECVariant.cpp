#include "elements/DgECVariant.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "OdAnsiString.h"

void OdDgECPropertyInstance::reset(ValueType type)
{
  *this = OdDgECPropertyInstance(m_name);
  m_type = type;
}

namespace
{
bool isNumber(OdDgECPropertyInstance::ValueType t)
{
  typedef OdDgECPropertyInstance P;
  return t == P::kBool || t == P::kByte || t == P::kShort || t == P::kInt32 || t == P::kInt64 || t == P::kDouble ||
         t == P::kDateTime;
}
} // namespace

void OdDgECPropertyInstance::convertTo(ValueType type)
{
  if (type == m_type)
    return;
  const bool fromNumber = isNumber(m_type);
  const bool fromText = m_type == kString;
  bool integral = m_type != kDouble;
  OdInt64 whole = m_int;
  double real = m_type == kDouble ? m_double : static_cast<double>(m_int);
  if (fromText)
  {
    const std::string text = OdAnsiString(m_string).c_str();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    const bool read = !text.empty() && end && *end == '\0' && errno == 0 && std::isfinite(parsed);
    real = read ? parsed : 0.0;
    integral = read && std::floor(parsed) == parsed && std::fabs(parsed) < 9.2e18;
    whole = integral ? static_cast<OdInt64>(parsed) : 0;
  }
  if (!integral)
    whole = std::fabs(real) < 9.2e18 ? static_cast<OdInt64>(real) : (real < 0 ? INT64_MIN : INT64_MAX);
  const bool convertible = fromNumber || fromText;
  reset(type);
  if (!convertible)
    return;
  switch (type)
  {
  case kBool: m_int = (integral ? whole != 0 : real != 0.0) ? 1 : 0; break;
  case kByte: m_int = static_cast<OdUInt8>(whole); break;
  case kShort: m_int = static_cast<OdInt16>(whole); break;
  case kInt32: m_int = static_cast<OdInt32>(whole); break;
  case kInt64:
  case kDateTime: m_int = whole; break;
  case kDouble: m_double = integral && !fromText ? static_cast<double>(whole) : real; break;
  case kString:
  {
    char text[40];
    if (integral)
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(whole));
    else
      std::snprintf(text, sizeof text, "%.17g", real);
    m_string = OdString(text);
    break;
  }
  default:
    // Arrays, points, binaries and structs take nothing of a single value.
    if (type < kEmpty || type > kClassInstanceArray)
      m_type = kEmpty;
    break;
  }
}

namespace
{
// An empty array leaves the variant without a value: the flag of an array
// kind means "has elements".
template <class T>
void takeArray(OdUInt32& flags, OdUInt32 flag, OdArray<T>& member, const OdArray<T>& from)
{
  if (from.isEmpty())
    return;
  flags = flag;
  member = from;
}
} // namespace

OdDgBECXMLVariant::OdDgBECXMLVariant(const OdDgECPropertyInstance& value)
{
  typedef OdDgECPropertyInstance P;
  switch (value.getType())
  {
  case P::kBool:
    m_flags = kBool;
    m_small = value.getBool() ? 1 : 0;
    break;
  case P::kByte:
    m_flags = kByte;
    m_small = value.getByte();
    break;
  case P::kShort:
    m_flags = kShort;
    m_short = value.getShort();
    break;
  case P::kInt32:
    m_flags = kInt32;
    m_int32 = value.getInt32();
    break;
  case P::kInt64:
    m_flags = kInt64;
    m_int64 = value.getInt64();
    break;
  case P::kDouble:
    m_flags = kDouble;
    m_double = value.getDouble();
    break;
  case P::kDateTime:
    m_flags = kDateTime;
    m_time = value.getDateTime();
    break;
  case P::kPoint3d:
    m_flags = kPoint;
    m_point = value.getPoint();
    break;
  case P::kString:
    if (!value.getString().isEmpty())
    {
      m_flags = kString;
      m_string = value.getString();
    }
    break;
  case P::kBinary:
    // Binary data is present even when it holds no bytes.
    m_flags = kBinary;
    m_binary = value.getBinary();
    break;
  case P::kBoolArray:
    takeArray(m_flags, kBoolArray, m_bools, value.getBoolArray());
    break;
  case P::kByteArray:
    takeArray(m_flags, kByteArray, m_bytes, value.getByteArray());
    break;
  case P::kShortArray:
    takeArray(m_flags, kShortArray, m_shorts, value.getShortArray());
    break;
  case P::kInt32Array:
    takeArray(m_flags, kInt32Array, m_ints, value.getInt32Array());
    break;
  case P::kInt64Array:
    takeArray(m_flags, kInt64Array, m_int64s, value.getInt64Array());
    break;
  case P::kDoubleArray:
    takeArray(m_flags, kDoubleArray, m_doubles, value.getDoubleArray());
    break;
  case P::kDateTimeArray:
    takeArray(m_flags, kDateTimeArray, m_times, value.getDateTimeArray());
    break;
  case P::kStringArray:
    takeArray(m_flags, kStringArray, m_strings, value.getStringArray());
    break;
  case P::kPoint3dArray:
    takeArray(m_flags, kPointArray, m_points, value.getPointArray());
    break;
  case P::kBinaryArray:
    takeArray(m_flags, kBinaryArray, m_binaries, value.getBinaryArray());
    break;
  default:
    // Empty values and nested instances: no value here.
    m_flags = 0;
    break;
  }
}
