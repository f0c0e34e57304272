#include "DgRecordFields.h"

#include <cstring>

#include "DgElement.h"

namespace OdDgRecordFields
{
void putU16(std::vector<OdUInt8>& out, OdUInt16 value)
{
  out.push_back(static_cast<OdUInt8>(value));
  out.push_back(static_cast<OdUInt8>(value >> 8));
}

void putU32(std::vector<OdUInt8>& out, OdUInt32 value)
{
  putU16(out, static_cast<OdUInt16>(value));
  putU16(out, static_cast<OdUInt16>(value >> 16));
}

void putDouble(std::vector<OdUInt8>& out, double value)
{
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<OdUInt8>(bits >> (8 * i)));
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
  putDouble(out, p.x);
  putDouble(out, p.y);
  if (threeD)
    putDouble(out, p.z);
}

std::size_t fieldsEnd(const OdDgElement& element)
{
  const OdDgByteArray& r = element.recordBytes();
  const OdUInt64 attributes = element.header().attributeStart();
  return static_cast<std::size_t>(attributes < r.size() ? attributes : r.size());
}

namespace
{
// A reader over the value's bytes alone, or none where they do not fit.
bool valueAt(const OdDgElement& element, std::size_t offset, std::size_t size, OdByteReader& reader)
{
  const std::size_t end = fieldsEnd(element);
  if (offset > end || size > end - offset)
    return false;
  reader = OdByteReader(element.recordBytes().data() + offset, size);
  return true;
}
} // namespace

bool readU32(const OdDgElement& element, std::size_t offset, OdUInt32& value)
{
  OdByteReader r;
  if (!valueAt(element, offset, 4, r))
    return false;
  value = r.readU32();
  return true;
}

bool readDouble(const OdDgElement& element, std::size_t offset, double& value)
{
  OdByteReader r;
  if (!valueAt(element, offset, 8, r))
    return false;
  value = r.readDouble();
  return true;
}

bool patchU32(OdDgElement& element, std::size_t offset, OdUInt32 value)
{
  std::vector<OdUInt8> bytes;
  putU32(bytes, value);
  return element.patchRecord(offset, bytes.data(), bytes.size());
}

bool patchDouble(OdDgElement& element, std::size_t offset, double value)
{
  std::vector<OdUInt8> bytes;
  putDouble(bytes, value);
  return element.patchRecord(offset, bytes.data(), bytes.size());
}
} // namespace OdDgRecordFields

void OdDgRecordPlacement::read(OdByteReader& r, bool threeD)
{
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
