/*
 * Converts between the bytes of a pole record and a vector of 3D points that serves both kinds.
 * The count is not kept as a field: toBytes takes it from the vector's size, so the two cannot
 * disagree. On a 2D element the setters that take points force z to 0.
 */
#include "record/DgBSplinePolesFields.h"

#include "record/DgCoordinateClamp.h"
#include "record/DgRecordBytes.h"
#include "record/DgRecordRebuild.h"
#include "OdByteReader.h"
#include "OdError.h"

using namespace OdDgRecordFields;

// The kind comes from the record's 3D property and replaces the one given at construction.
bool OdDgBSplinePolesFields::read(const OdDgRecordView& record)
{
  OdByteReader r;
  if (!record.holdsHeader() || record.type() != 21 || !record.ownFields(r))
    return false;
  return readFields(r, record.isThreeD());
}

bool OdDgBSplinePolesFields::readFields(OdByteReader& r, bool threeD)
{
  if (!r.canRead(8))
    return false;
  const OdUInt32 count = r.readU32();
  const OdUInt32 value = r.readU32();
  // Dividing the remaining bytes by this size, instead of multiplying the count by it, cannot
  // overflow. 100 bytes left admit 4 poles in 3D and 6 in 2D.
  const std::size_t pointSize = threeD ? 24 : 16;
  // The count is checked against the bytes before anything is allocated.
  if (count > r.remaining() / pointSize)
    return false;
  std::vector<OdGePoint3d> poles(count);
  for (OdGePoint3d& p : poles)
  {
    p = readPoint(r, threeD);
    clampPoint3d(p);
  }
  // The members change together, after the last step that can throw.
  m_threeD = threeD;
  m_value = value;
  m_poles.swap(poles);
  return true;
}

std::vector<OdUInt8> OdDgBSplinePolesFields::toBytes() const
{
  std::vector<OdUInt8> out;
  putU32(out, static_cast<OdUInt32>(m_poles.size()));
  putU32(out, m_value);
  for (const OdGePoint3d& p : m_poles)
    putPoint(out, p, m_threeD);
  return out;
}

OdGePoint3d OdDgBSplinePolesFields::getPole(OdUInt32 index) const
{
  if (index >= m_poles.size())
    throw OdError(eInvalidIndex);
  return m_poles[index];
}

void OdDgBSplinePolesFields::setPole(OdUInt32 index, const OdGePoint3d& pole)
{
  if (index >= m_poles.size())
    throw OdError(eInvalidIndex);
  m_poles[index] = pole;
  if (!m_threeD)
    m_poles[index].z = 0.0;
}

// The fields begin with the count and the value after it.
OdUInt32 OdDgBSplinePolesFields::maxPoles(bool threeD)
{
  return static_cast<OdUInt32>((OdDgSurfaceRecordBytes::kMaxRecord - 8) / (threeD ? 24 : 16));
}

void OdDgBSplinePolesFields::setPoleCount(OdUInt32 count)
{
  if (count > maxPoles(m_threeD))
    throw OdError(eInvalidInput);
  m_poles.resize(count, OdGePoint3d());
}

void OdDgBSplinePolesFields::setPoles(const std::vector<OdGePoint3d>& poles)
{
  m_poles = poles;
  if (!m_threeD)
    for (OdGePoint3d& p : m_poles)
      p.z = 0.0;
}

// The z of a 2D pole is 0 and stays 0 under a finite factor, so both kinds share one loop.
void OdDgBSplinePolesFields::applyUnitScale(double factor)
{
  for (OdGePoint3d& p : m_poles)
  {
    p.x *= factor;
    p.y *= factor;
    p.z *= factor;
  }
}
