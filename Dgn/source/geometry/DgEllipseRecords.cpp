#include "geometry/DgEllipseRecords.h"

using namespace OdDgArcGeometry;

bool EEllipse::read(const OdDgElement& element)
{
  OdDgByteArray bytes;
  if (!fieldBytes(element, 15, fieldSize(is3d()), bytes))
    return false;
  OdByteReader r(bytes.data(), bytes.size());
  readFields(r);
  return true;
}

OdResult EEllipse::write(OdDgElement& element) const
{
  if (element.getElementType() != 15 || element.is3d() != is3d())
    return eInvalidInput;
  return writeFieldBytes(element, toBytes());
}
