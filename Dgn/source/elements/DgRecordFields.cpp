/*
 * Reads and patches single values at byte offsets in an element's record. Reads stop where the
 * attributes begin and leave the caller's value untouched when they fail. Patches encode the value
 * first and return what patchRecord reports.
 */
#include "elements/DgRecordFields.h"

#include "elements/DgElement.h"

namespace OdDgRecordFields
{
std::size_t fieldsEnd(const OdDgElement& element)
{
  const OdDgByteArray& r = element.recordBytes();
  const OdUInt64 attributes = element.header().attributeStart();
  // An attribute start beyond the record is cut back to its real size.
  return static_cast<std::size_t>(attributes < r.size() ? attributes : r.size());
}

namespace
{
// A reader over the value's bytes alone, or none where they do not fit.
bool valueAt(const OdDgElement& element, std::size_t offset, std::size_t size, OdByteReader& reader)
{
  const std::size_t end = fieldsEnd(element);
  // Testing the offset first keeps the subtraction from wrapping. With an end of 100 and an offset
  // of 98, two bytes remain, so a four-byte value is refused.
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
