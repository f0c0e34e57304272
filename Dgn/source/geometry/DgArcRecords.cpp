/*
 * Moves arc fields to and from elements of type 16 as one block of bytes; writing also demands
 * that both sides agree on 3D.
 */
#include "geometry/DgArcRecords.h"

using namespace OdDgArcGeometry;

bool EArc::read(const OdDgElement& element)
{
  OdDgByteArray bytes;
  if (!fieldBytes(element, 16, fieldSize(is3d()), bytes))
    return false;
  OdByteReader r(bytes.data(), bytes.size());
  readFields(r);
  return true;
}

OdResult EArc::write(OdDgElement& element) const
{
  if (element.getElementType() != 16 || element.is3d() != is3d())
    return eInvalidInput;
  return writeFieldBytes(element, toBytes());
}
