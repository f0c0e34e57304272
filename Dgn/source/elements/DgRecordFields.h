// What the readers of the records with fields of their own (texts, text
// nodes, cell headers, B-spline poles) share: the little-endian writers
// that mirror OdByteReader, points of the record's dimension, where a
// record's own fields end, and the placement block (rotation, then origin)
// that texts and text nodes store alike.
#pragma once

#include <cstddef>
#include <vector>

#include "OdByteReader.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdPlatformTypes.h"

class OdDgElement;

namespace OdDgRecordFields
{
void putU16(std::vector<OdUInt8>& out, OdUInt16 value);
void putU32(std::vector<OdUInt8>& out, OdUInt32 value);
void putDouble(std::vector<OdUInt8>& out, double value);

// 2D points are x and y (z reads as 0 and is not written), 3D points x, y
// and z.
OdGePoint3d readPoint(OdByteReader& r, bool threeD);
void putPoint(std::vector<OdUInt8>& out, const OdGePoint3d& p, bool threeD);

// The end of a record's own fields: where its attribute area starts, or
// the end of the record when the header points past it.
std::size_t fieldsEnd(const OdDgElement& element);

// Single values of the record's own fields, `offset` bytes into the
// record: false (nothing read, nothing changed) where the value does not
// lie wholly before the attribute area. Writing does not mark the element
// modified; the caller checked write access and marks it.
bool readU32(const OdDgElement& element, std::size_t offset, OdUInt32& value);
bool readDouble(const OdDgElement& element, std::size_t offset, double& value);
bool patchU32(OdDgElement& element, std::size_t offset, OdUInt32 value);
bool patchDouble(OdDgElement& element, std::size_t offset, double value);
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
