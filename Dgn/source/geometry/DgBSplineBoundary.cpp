/*
 * Keeps a 32-bit value and a counted list of 2D points directly in the record bytes of a type 25
 * element, with no decoded copy in members. Getters decode the whole block through readFields;
 * setters decode it, change one part and encode it all again through writeFields, which hands the
 * bytes to replaceFields. Setters need the element open for write and mark it modified only after
 * the write succeeds.
 */
#include "elements/DgElement.h"

#include <algorithm>
#include <cstring>

#include "geometry/DgBSplineSurfaceRecordBytes.h"
#include "elements/DgRecordFields.h"
#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "geometry/DgBSplineSurfaceElements.h"

using namespace OdDgRecordFields;

namespace
{
constexpr std::size_t kPointSize = 16;
}

OdDgBSplineBoundary::OdDgBSplineBoundary()
{
  // The record must exist first, since writeFields locates the fields inside it.
  initNewRecord(25, 0, false);
  // A new boundary carries its fields: value 0 and no points.
  writeFields(0, std::vector<OdGePoint2d>());
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

void OdDgBSplineBoundary::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  // The base class stores the record first because the field limits are measured on the stored
  // bytes. A second base read follows only if some coordinate had to be cleared.
  OdDgElement::readRecord(key, record, size);
  const std::size_t at = OdDgSurfaceRecordBytes::fieldsBegin(*this);
  const std::size_t end = OdDgSurfaceRecordBytes::fieldsEnd(*this);
  if (getElementType() != 25 || end < at + 8)
    return;
  OdByteReader r(recordBytes().data() + at, end - at);
  r.readU32();
  const OdUInt32 count = r.readU32();
  // Dividing the bytes left avoids the overflow that multiplying a huge count could cause: 40
  // bytes hold 2 points, so a count of 3 is refused. The record then stays as read, and readFields
  // reports it as unreadable.
  if (count > r.remaining() / kPointSize)
    return;
  // The points alone are looked at; the record is copied only to clear one.
  const OdUInt8* from = recordBytes().data() + at + 8;
  std::vector<OdUInt8> points(from, from + std::size_t(count) * kPointSize);
  if (!OdDgRecordFields::clearUnreadableDoubles(points, 0, points.size()))
    return;
  std::vector<OdUInt8> cleared = recordBytes();
  std::copy(points.begin(), points.end(), cleared.begin() + at + 8);
  OdDgElement::readRecord(key, cleared.data(), static_cast<OdUInt32>(cleared.size()));
}

OdUInt32 OdDgBSplineBoundary::maxVertices()
{
  // The 8 bytes are the value and the count in front of the points; the division drops any partial
  // point.
  return static_cast<OdUInt32>((OdDgSurfaceRecordBytes::kMaxRecord - OdDgRecord::kHeaderSize - 8) / kPointSize);
}

// The outputs are assigned only on success, so callers keep their initial values after a failure.
// Bytes left over behind the counted points are accepted.
bool OdDgBSplineBoundary::readFields(OdUInt32& value, std::vector<OdGePoint2d>& points) const
{
  const std::size_t at = OdDgSurfaceRecordBytes::fieldsBegin(*this);
  const std::size_t end = OdDgSurfaceRecordBytes::fieldsEnd(*this);
  if (getElementType() != 25 || end < at)
    return false;
  OdByteReader r(recordBytes().data() + at, end - at);
  if (!r.canRead(8))
    return false;
  const OdUInt32 v = r.readU32();
  const OdUInt32 count = r.readU32();
  // The count is checked against the bytes before anything is allocated.
  if (count > r.remaining() / kPointSize)
    return false;
  std::vector<OdGePoint2d> read(count);
  for (OdGePoint2d& p : read)
  {
    p.x = r.readDouble();
    p.y = r.readDouble();
  }
  value = v;
  points.swap(read);
  return true;
}

bool OdDgBSplineBoundary::hasValidFields() const
{
  OdUInt32 value = 0;
  std::vector<OdGePoint2d> points;
  return readFields(value, points);
}

// Leaves the modified mark to the callers, which lets the constructor use it too.
OdResult OdDgBSplineBoundary::writeFields(OdUInt32 value, const std::vector<OdGePoint2d>& points)
{
  if (points.size() > maxVertices())
    return eInvalidInput;
  std::vector<OdUInt8> bytes;
  bytes.reserve(8 + kPointSize * points.size());
  putU32(bytes, value);
  putU32(bytes, static_cast<OdUInt32>(points.size()));
  for (const OdGePoint2d& p : points)
  {
    putDouble(bytes, p.x);
    putDouble(bytes, p.y);
  }
  return replaceFields(bytes);
}

OdResult OdDgBSplineBoundary::replaceFields(const std::vector<OdUInt8>& fields)
{
  const std::size_t begin = OdDgSurfaceRecordBytes::fieldsBegin(*this);
  const std::size_t end = OdDgSurfaceRecordBytes::fieldsEnd(*this);
  // The same bytes again change nothing (an unedited element stays as read).
  if (!recordBytes().empty() && end >= begin && end - begin == fields.size() &&
      std::equal(fields.begin(), fields.end(), recordBytes().begin() + static_cast<std::ptrdiff_t>(begin)))
    return eOk;
  return replaceOwnFields(fields);
}

OdUInt32 OdDgBSplineBoundary::getBoundaryValue() const
{
  // An unreadable record gives 0, just like a stored 0; hasValidFields tells them apart.
  OdUInt32 value = 0;
  std::vector<OdGePoint2d> points;
  return readFields(value, points) ? value : 0;
}

OdUInt32 OdDgBSplineBoundary::getVerticesCount() const { return static_cast<OdUInt32>(getVertices().size()); }

std::vector<OdGePoint2d> OdDgBSplineBoundary::getVertices() const
{
  OdUInt32 value = 0;
  std::vector<OdGePoint2d> points;
  // The result can be ignored because a failed read leaves the list empty.
  readFields(value, points);
  return points;
}

// Each call decodes the full list, so loops do better with one call of getVertices.
OdGePoint2d OdDgBSplineBoundary::getVertexAt(OdUInt32 index) const
{
  const std::vector<OdGePoint2d> points = getVertices();
  if (index >= points.size())
    throw OdError(eInvalidIndex);
  return points[index];
}

OdResult OdDgBSplineBoundary::setBoundaryValue(OdUInt32 value)
{
  assertWriteEnabled();
  OdUInt32 old = 0;
  std::vector<OdGePoint2d> points;
  if (!readFields(old, points))
    return eInvalidInput;
  const OdResult res = writeFields(value, points);
  if (res == eOk)
    setModified(true);
  return res;
}

OdResult OdDgBSplineBoundary::setVerticesCount(OdUInt32 count)
{
  assertWriteEnabled();
  OdUInt32 value = 0;
  std::vector<OdGePoint2d> points;
  if (!readFields(value, points) || count > maxVertices())
    return eInvalidInput;
  // Growing appends points at (0, 0) and shrinking drops the last ones. The limit was checked
  // above, before any memory is taken for the new count.
  points.resize(count, OdGePoint2d(0.0, 0.0));
  const OdResult res = writeFields(value, points);
  if (res == eOk)
    setModified(true);
  return res;
}

// Unreadable fields are reported by the return value, but an index past the end throws, as in
// getVertexAt.
OdResult OdDgBSplineBoundary::setVertexAt(OdUInt32 index, const OdGePoint2d& point)
{
  assertWriteEnabled();
  OdUInt32 value = 0;
  std::vector<OdGePoint2d> points;
  if (!readFields(value, points))
    return eInvalidInput;
  if (index >= points.size())
    throw OdError(eInvalidIndex);
  points[index] = point;
  const OdResult res = writeFields(value, points);
  if (res == eOk)
    setModified(true);
  return res;
}

OdResult OdDgBSplineBoundary::setVertices(const std::vector<OdGePoint2d>& points)
{
  assertWriteEnabled();
  OdUInt32 value = 0;
  std::vector<OdGePoint2d> old;
  // Read for the value alone, which is written back unchanged beside the new points.
  if (!readFields(value, old))
    return eInvalidInput;
  const OdResult res = writeFields(value, points);
  if (res == eOk)
    setModified(true);
  return res;
}

// The matrix is ignored: the stored points keep their coordinates, and the caller gets eOk.
OdResult OdDgBSplineBoundary::transformRecord(const OdGeMatrix3d&) { return eOk; }
