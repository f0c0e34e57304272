// Little-endian writers (the record floor's) and the checked double reader shared by the
// X-attribute kinds that keep binary layouts.
#pragma once

#include <cstring>
#include <vector>

#include "OdByteReader.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "record/DgRecordBytes.h"

namespace dgxattr
{
using OdDgRecordFields::putDouble;
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;
using OdDgRecordFields::putU64;

inline void putFloat(std::vector<OdUInt8>& out, float value)
{
  OdUInt32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  putU32(out, bits);
}

inline void putPoint(std::vector<OdUInt8>& out, const OdGePoint3d& p)
{
  putDouble(out, p.x);
  putDouble(out, p.y);
  putDouble(out, p.z);
}

inline void putVector(std::vector<OdUInt8>& out, const OdGeVector3d& v)
{
  putDouble(out, v.x);
  putDouble(out, v.y);
  putDouble(out, v.z);
}

// Zero, subnormal, infinite and NaN doubles read as 0: stored garbage never
// reaches geometry as a non-number.
inline double checkedDouble(OdByteReader& r)
{
  const OdUInt64 bits = r.readU64();
  const unsigned exponent = static_cast<unsigned>((bits >> 52) & 0x7FF);
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline OdGePoint3d checkedPoint(OdByteReader& r)
{
  const double x = checkedDouble(r);
  const double y = checkedDouble(r);
  return OdGePoint3d(x, y, checkedDouble(r));
}

inline OdGeVector3d checkedVector(OdByteReader& r)
{
  const double x = checkedDouble(r);
  const double y = checkedDouble(r);
  return OdGeVector3d(x, y, checkedDouble(r));
}
} // namespace dgxattr
