// Small conversions records and their readers share: the file time of the
// document properties and the whole-number tests of stored ratios.
#pragma once

#include <cmath>
#include <cstring>

#include "OdPlatformTypes.h"
#include "OdTimeStamp.h"

// Ticks of 100 ns from 1601-01-01 to 1970-01-01.
constexpr OdUInt64 kDgFileTime1970 = 116444736000000000ull;
constexpr OdUInt64 kDgFileTicksPerSecond = 10000000ull;

// A count of 100-nanosecond ticks since 1601-01-01 as a universal time
// stamp, sub-second ticks dropped; an instant before 1970 gives the zero
// time stamp.
inline OdTimeStamp fileTimeToTimeStamp(OdUInt64 ticks)
{
  if (ticks < kDgFileTime1970)
    return OdTimeStamp();
  OdTimeStamp t;
  t.setSecondsSince1970(static_cast<OdInt64>((ticks - kDgFileTime1970) / kDgFileTicksPerSecond));
  return t;
}

// Seconds since 1970 of the stamp. The stamp is read as the universal time
// it holds: reading its fields as local time would move every stored date
// by the zone of the machine that saves it.
inline OdInt64 timeStampToTimeT(const OdTimeStamp& t)
{
  return t.secondsSince1970();
}

inline double roundHalfAwayFromZero(double x)
{
  return x >= 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

// The sign bit cleared, whatever the value (a negative zero or NaN too).
inline double absoluteValue(double x)
{
  OdUInt64 bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  bits &= ~(1ull << 63);
  std::memcpy(&x, &bits, sizeof bits);
  return x;
}

inline bool isNearInteger(double x, double tolerance)
{
  return absoluteValue(roundHalfAwayFromZero(x) - x) <= tolerance;
}
