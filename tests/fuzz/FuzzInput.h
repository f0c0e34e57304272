#pragma once
// The fuzzer's bytes read as numbers. Once they run out every read gives
// zero, so a target never has to check how much is left.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

struct FuzzInput
{
  const std::uint8_t* p;
  size_t n;
  double number()
  {
    double v = 0;
    if (n >= sizeof v)
    {
      std::memcpy(&v, p, sizeof v);
      p += sizeof v;
      n -= sizeof v;
    }
    return v;
  }
  std::uint8_t byte()
  {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  OdGePoint3d point() { return OdGePoint3d(number(), number(), number()); }
  OdGeVector3d vector() { return OdGeVector3d(number(), number(), number()); }
};
