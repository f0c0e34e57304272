/*
 * Reads single 32-bit fields of a B-spline curve header by their offset from the property word,
 * and builds the fields a new curve starts with.
 */
#include "record/DgBSplineCurveFields.h"

#include "record/DgRecordBytes.h"

bool OdDgBSplineCurveFields::readField(const OdByteReader& record, OdUInt64 attributeStart, std::size_t wordAt,
                                       std::size_t field, OdUInt32& value)
{
  // With wordAt 40 and the knot count at 8, the field ends at 52, which neither limit may fall
  // short of.
  const std::size_t at = wordAt + field;
  if (record.size() < at + 4 || attributeStart < at + 4)
    return false;
  value = record.u32At(at);
  return true;
}

std::vector<OdUInt8> OdDgBSplineCurveFields::newFields()
{
  std::vector<OdUInt8> f;
  OdDgRecordFields::putU32(f, 0);
  OdDgRecordFields::putU32(f, kDefaultWord);
  OdDgRecordFields::putU32(f, 0);
  OdDgRecordFields::putU32(f, 0);
  return f;
}
