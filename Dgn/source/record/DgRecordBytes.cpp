/*
 * Turns words, points and placement blocks into little-endian record bytes and back, and replaces
 * stored doubles that readers take as zero. The writers append to the vector they are given, so
 * the order of calls is the layout. Placements end in a point, and the in-place cleaning asks
 * storedValue about each double.
 */
#include "record/DgRecordBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "OdError.h"

namespace OdDgRecordFields
{
void putWord(std::vector<OdUInt8>& out, OdUInt64 value, int bytes)
{
  if (bytes == 2)
    putU16(out, static_cast<OdUInt16>(value));
  else if (bytes == 4)
    putU32(out, static_cast<OdUInt32>(value));
  else if (bytes == 8)
    putU64(out, value);
  else
    throw OdError(eInvalidInput, OdString("A record word is 2, 4 or 8 bytes wide"));
}

OdGePoint3d readPoint(OdByteReader& r, bool threeD)
{
  OdGePoint3d p;
  p.x = r.readDouble();
  p.y = r.readDouble();
  p.z = threeD ? r.readDouble() : 0.0;
  return p;
}

void putPoint(std::vector<OdUInt8>& out, const OdGePoint3d& p, bool threeD)
{
  // Vertex lists are written point by point: one step for each point.
  OdUInt8 bytes[24];
  const double xyz[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i)
  {
    OdUInt64 bits = 0;
    std::memcpy(&bits, &xyz[i], sizeof(bits));
    odStoreLittleEndian(bytes + 8 * i, bits, 8);
  }
  out.insert(out.end(), bytes, bytes + (threeD ? 24 : 16));
}

double storedValue(double value)
{
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  // The 11 exponent bits sit above the 52 fraction bits: 1.0 gives 0x3FF and passes unchanged,
  // negative infinity gives 0x7FF and becomes +0.
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0x7FF)
    return 0.0;
  return exponent == 0 ? std::copysign(0.0, value) : value;
}

bool clearUnreadableDoubles(std::vector<OdUInt8>& bytes, std::size_t begin, std::size_t end)
{
  end = std::min(end, bytes.size());
  bool changed = false;
  // Steps count from begin, which must be the first byte of a double; a 20-byte span holds two,
  // and its last four bytes stay untouched.
  for (std::size_t at = begin; at + 8 <= end; at += 8)
  {
    OdUInt64 bits = odLoadLittleEndian(bytes.data() + at, 8);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    const double kept = storedValue(value);
    OdUInt64 keptBits = 0;
    std::memcpy(&keptBits, &kept, sizeof(keptBits));
    if (keptBits == bits)
      continue;
    odStoreLittleEndian(bytes.data() + at, keptBits, 8);
    changed = true;
  }
  return changed;
}
} // namespace OdDgRecordFields

void OdDgRecordPlacement::read(OdByteReader& r, bool threeD)
{
  // A 2D read leaves rotation as it was, and a 3D read leaves angle.
  if (threeD)
  {
    rotation.w = r.readDouble();
    rotation.x = r.readDouble();
    rotation.y = r.readDouble();
    rotation.z = r.readDouble();
  }
  else
    angle = r.readDouble();
  origin = OdDgRecordFields::readPoint(r, threeD);
}

void OdDgRecordPlacement::write(std::vector<OdUInt8>& out, bool threeD) const
{
  using namespace OdDgRecordFields;
  if (threeD)
  {
    putDouble(out, rotation.w);
    putDouble(out, rotation.x);
    putDouble(out, rotation.y);
    putDouble(out, rotation.z);
  }
  else
    putDouble(out, angle);
  putPoint(out, origin, threeD);
}
