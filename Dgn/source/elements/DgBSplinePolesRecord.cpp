#include "DgBSplinePolesRecord.h"


#include "DgRecordFields.h"
#include "OdByteReader.h"
#include "OdError.h"

using namespace OdDgRecordFields;

std::size_t OdDgBSplinePolesRecord::fieldsAt(const OdDgElement& element)
{
  return OdDgRecord::kHeaderSize + (element.displayHeader().hasDisplayBlock() ? OdDgRecord::kDisplayBlockSize : 0);
}

bool OdDgBSplinePolesRecord::read(const OdDgElement& element)
{
  if (element.getElementType() != 21)
    return false;
  const std::size_t at = fieldsAt(element), end = fieldsEnd(element);
  if (end < at)
    return false;
  const bool threeD = element.is3d();
  OdByteReader r(element.recordBytes().data() + at, end - at);
  if (!r.canRead(8))
    return false;
  const OdUInt32 count = r.readU32();
  const OdUInt32 value = r.readU32();
  const std::size_t pointSize = threeD ? 24 : 16;
  // The count is checked against the bytes before anything is allocated.
  if (count > r.remaining() / pointSize)
    return false;
  std::vector<OdGePoint3d> poles(count);
  for (OdGePoint3d& p : poles)
    p = readPoint(r, threeD);
  m_threeD = threeD;
  m_value = value;
  m_poles.swap(poles);
  return true;
}

std::vector<OdUInt8> OdDgBSplinePolesRecord::toBytes() const
{
  std::vector<OdUInt8> out;
  putU32(out, static_cast<OdUInt32>(m_poles.size()));
  putU32(out, m_value);
  for (const OdGePoint3d& p : m_poles)
    putPoint(out, p, m_threeD);
  return out;
}

OdResult OdDgBSplinePolesRecord::write(OdDgElement& element) const
{
  if (element.getElementType() != 21 || element.is3d() != m_threeD)
    return eInvalidInput;
  OdDgBSplinePolesRecord stored;
  if (!stored.read(element) || stored.getNumPoles() != getNumPoles())
    return eInvalidInput;
  const std::vector<OdUInt8> bytes = toBytes();
  element.assertWriteEnabled();
  if (!element.patchRecord(fieldsAt(element), bytes.data(), bytes.size()))
    return eInvalidInput;
  element.setModified(true);
  return eOk;
}

OdGePoint3d OdDgBSplinePolesRecord::getPole(OdUInt32 index) const
{
  if (index >= m_poles.size())
    throw OdError(eInvalidIndex);
  return m_poles[index];
}

void OdDgBSplinePolesRecord::setPoles(const std::vector<OdGePoint3d>& poles)
{
  m_poles = poles;
  if (!m_threeD)
    for (OdGePoint3d& p : m_poles)
      p.z = 0.0;
}

void OdDgBSplinePolesRecord::applyUnitScale(double factor)
{
  for (OdGePoint3d& p : m_poles)
  {
    p.x *= factor;
    p.y *= factor;
    p.z *= factor;
  }
}
