#include "elements/DgECVariant.h"

void OdDgECPropertyInstance::reset(ValueType type)
{
  *this = OdDgECPropertyInstance(m_name);
  m_type = type;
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
