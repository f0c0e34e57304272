#include "DgEllipseRecords.h"

#include <cmath>

#include "DgRecordFields.h"

using namespace OdDgArcGeometry;

bool EEllipse::read(const OdDgElement& element)
{
  OdDgByteArray bytes;
  if (!fieldBytes(element, 15, fieldSize(m_threeD), bytes))
    return false;
  OdByteReader r(bytes.data(), bytes.size());
  readConicFields(r, m_threeD, primary, secondary, angle, rotation, origin);
  return true;
}

OdDgByteArray EEllipse::toBytes() const
{
  OdDgByteArray out;
  putConicFields(out, m_threeD, primary, secondary, angle, rotation, origin);
  return out;
}

OdResult EEllipse::write(OdDgElement& element) const
{
  if (element.getElementType() != 15 || element.is3d() != m_threeD)
    return eInvalidInput;
  return writeFieldBytes(element, toBytes());
}

void EEllipse::frame(OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z) const
{
  conicFrame(m_threeD, angle, rotation, x, y, z);
}

OdGeEllipArc3d EEllipse::curve() const
{
  OdGeVector3d x, y, z;
  frame(x, y, z);
  return makeEllipArc(origin, x, y, primary, secondary, 0.0, Od2PI);
}

void EEllipse::scaleBy(double factor)
{
  origin.x *= factor;
  origin.y *= factor;
  origin.z *= factor;
  primary *= factor;
  secondary *= factor;
}

void EEllipse::transformBy(const OdGeMatrix3d& xform)
{
  OdGeMatrix3d m = xform;
  if (!m_threeD)
    for (unsigned i = 0; i < 4; ++i)
      m[2][i] = m[i][2] = (i == 2 ? 1.0 : 0.0);
  OdGeEllipArc3d e = curve();
  e.transformBy(m);
  primary = e.majorRadius();
  secondary = e.minorRadius();
  if (!m_threeD)
  {
    origin.set(e.center().x, e.center().y, 0.0);
    OdGeVector2d dir(e.majorAxis().x, e.majorAxis().y);
    dir = dir.length() > kZero ? dir / dir.length() : OdGeVector2d::kXAxis;
    angle = std::atan2(dir.y, dir.x);
    return;
  }
  origin = e.center();
  OdGeVector3d u = e.majorAxis(), v = e.minorAxis(), n = u.crossProduct(v);
  completeFrame(u, v, n);
  rotation = quaternionOfRows(u, v, n);
}
