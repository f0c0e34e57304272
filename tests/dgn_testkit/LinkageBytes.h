// Byte builders for linkage fixtures.
#pragma once

#include <cstring>
#include <vector>

#include "record/DgLinkageStore.h"

namespace lk
{
typedef OdDgLinkageBytes Bytes;

inline void put16(Bytes& b, unsigned v)
{
  b.push_back(static_cast<OdUInt8>(v));
  b.push_back(static_cast<OdUInt8>(v >> 8));
}
inline void put32(Bytes& b, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}
inline void put64(Bytes& b, OdUInt64 v)
{
  for (int i = 0; i < 8; ++i)
    b.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}
inline void putD(Bytes& b, double v)
{
  OdUInt64 bits;
  std::memcpy(&bits, &v, 8);
  put64(b, bits);
}
inline OdUInt32 get32(const Bytes& b, std::size_t at)
{
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<OdUInt32>(b[at + 3]) << 24);
}
inline double getD(const Bytes& b, std::size_t at)
{
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

// A whole linkage: header sized for the data (plain form, whole words,
// zero fill to it), the id, the data.
inline Bytes linkage(OdUInt16 id, const Bytes& data)
{
  std::size_t size = data.size() + 4;
  size = (size + 7) & ~std::size_t(7);
  Bytes b;
  put16(b, 0x1000 | static_cast<unsigned>(size / 2 - 1));
  put16(b, id);
  b.insert(b.end(), data.begin(), data.end());
  b.resize(size, 0);
  return b;
}
} // namespace lk
