// Little-endian words of 1 to 8 bytes held in byte buffers: the loads and
// stores under OdByteReader, OdByteWriter and the record writers. A count
// above 8 is taken as 8 (the low eight bytes of the word). Callers check
// the bounds first.
#pragma once

#include <cstddef>

#include "OdPlatformTypes.h"

// Unrolled rather than a loop per byte: they are the inner loop of every
// record reader and writer, and wherever the code is instrumented a loop
// pays a compare and a branch for each byte.
inline OdUInt64 odLoadLittleEndian(const OdUInt8* p, std::size_t n)
{
  OdUInt64 v = 0;
  switch (n < 8 ? n : 8)
  {
  case 8: v |= OdUInt64(p[7]) << 56; [[fallthrough]];
  case 7: v |= OdUInt64(p[6]) << 48; [[fallthrough]];
  case 6: v |= OdUInt64(p[5]) << 40; [[fallthrough]];
  case 5: v |= OdUInt64(p[4]) << 32; [[fallthrough]];
  case 4: v |= OdUInt64(p[3]) << 24; [[fallthrough]];
  case 3: v |= OdUInt64(p[2]) << 16; [[fallthrough]];
  case 2: v |= OdUInt64(p[1]) << 8; [[fallthrough]];
  case 1: v |= OdUInt64(p[0]); [[fallthrough]];
  default: break;
  }
  return v;
}

inline void odStoreLittleEndian(OdUInt8* p, OdUInt64 v, std::size_t n)
{
  switch (n < 8 ? n : 8)
  {
  case 8: p[7] = static_cast<OdUInt8>(v >> 56); [[fallthrough]];
  case 7: p[6] = static_cast<OdUInt8>(v >> 48); [[fallthrough]];
  case 6: p[5] = static_cast<OdUInt8>(v >> 40); [[fallthrough]];
  case 5: p[4] = static_cast<OdUInt8>(v >> 32); [[fallthrough]];
  case 4: p[3] = static_cast<OdUInt8>(v >> 24); [[fallthrough]];
  case 3: p[2] = static_cast<OdUInt8>(v >> 16); [[fallthrough]];
  case 2: p[1] = static_cast<OdUInt8>(v >> 8); [[fallthrough]];
  case 1: p[0] = static_cast<OdUInt8>(v); [[fallthrough]];
  default: break;
  }
}
