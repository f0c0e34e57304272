// The field writers of the record floor, mirroring OdByteReader: little-
// endian words and doubles, points of the record's dimension, and the
// placement block (rotation, then origin) that texts and text nodes store
// alike. Reads go through OdByteReader; these are the one way back.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "OdByteReader.h"
#include "OdLittleEndian.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdPlatformTypes.h"

namespace OdDgRecordFields
{
// Inline: records are written field by field, and these are the fields.
// The bytes go straight into the grown vector: a range insert per field
// cost more than the field.
inline void putLittleEndian(std::vector<OdUInt8>& out, OdUInt64 value, std::size_t n)
{
  if (n > 8)
    n = 8;
  const std::size_t at = out.size();
  out.resize(at + n);
  odStoreLittleEndian(out.data() + at, value, n);
}
inline void putU16(std::vector<OdUInt8>& out, OdUInt16 value) { putLittleEndian(out, value, 2); }
inline void putU32(std::vector<OdUInt8>& out, OdUInt32 value) { putLittleEndian(out, value, 4); }
inline void putU64(std::vector<OdUInt8>& out, OdUInt64 value) { putLittleEndian(out, value, 8); }
inline void putDouble(std::vector<OdUInt8>& out, double value)
{
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  putU64(out, bits);
}
// A word of 2, 4 or 8 bytes chosen at run time, for records whose layout
// tables give each field its width; any other width is refused.
void putWord(std::vector<OdUInt8>& out, OdUInt64 value, int bytes);

// 2D points are x and y (z reads as 0 and is not written), 3D points x, y
// and z.
OdGePoint3d readPoint(OdByteReader& r, bool threeD);
void putPoint(std::vector<OdUInt8>& out, const OdGePoint3d& p, bool threeD);

// A stored double as the file gives it to its readers: one whose exponent
// bits are all one (infinite, not a number) reads as 0, one whose exponent
// bits are all zero (zero, subnormal) as a zero of its sign, so that a
// stored -0 writes back as it was read.
double storedValue(double value);
// Rewrites in place every 8-byte double of `bytes` [begin, end) that reads
// otherwise through storedValue (a span that runs past the bytes stops at
// their end); true when one changed.
bool clearUnreadableDoubles(std::vector<OdUInt8>& bytes, std::size_t begin, std::size_t end);
} // namespace OdDgRecordFields

// The rotation and origin that close the fixed fields of texts and text
// nodes: 2D records store an angle and x, y (24 bytes), 3D records a
// quaternion w, x, y, z and x, y, z (56 bytes).
struct OdDgRecordPlacement
{
  static constexpr std::size_t size(bool threeD) { return threeD ? 56 : 24; }

  // Reads through the checked reader (which throws when fewer bytes remain
  // than the block needs); a 2D origin gets z = 0.
  void read(OdByteReader& r, bool threeD);
  void write(std::vector<OdUInt8>& out, bool threeD) const;

  double angle = 0.0;
  OdGeQuaternion rotation;
  OdGePoint3d origin;
};
