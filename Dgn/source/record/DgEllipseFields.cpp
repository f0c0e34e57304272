/*
 * Moves an ellipse between its stored fields and a geometric curve. The 2D or 3D choice made at
 * construction is handed to the conic helpers, which select layout and frame by it. A transform
 * goes through the curve and derives radii, rotation and origin from the result again.
 */
#include "record/DgEllipseFields.h"

#include <cmath>

#include "record/DgRecordBytes.h"

using namespace OdDgArcGeometry;

bool OdDgEllipseFields::read(const OdDgRecordView& record)
{
  OdByteReader r;
  if (!record.holdsHeader() || record.type() != 15 || !record.ownFields(fieldSize(m_threeD), r))
    return false;
  readFields(r);
  return true;
}

void OdDgEllipseFields::readFields(OdByteReader& r)
{
  readConicFields(r, m_threeD, primary, secondary, angle, rotation, origin);
}

std::vector<OdUInt8> OdDgEllipseFields::toBytes() const
{
  std::vector<OdUInt8> out;
  putConicFields(out, m_threeD, primary, secondary, angle, rotation, origin);
  return out;
}

void OdDgEllipseFields::frame(OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z) const
{
  conicFrame(m_threeD, angle, rotation, x, y, z);
}

OdGeEllipArc3d OdDgEllipseFields::curve() const
{
  OdGeVector3d x, y, z;
  frame(x, y, z);
  return makeEllipArc(origin, x, y, primary, secondary, 0.0, Od2PI);
}

void OdDgEllipseFields::scaleBy(double factor)
{
  origin.x *= factor;
  origin.y *= factor;
  origin.z *= factor;
  primary *= factor;
  secondary *= factor;
}

void OdDgEllipseFields::transformBy(const OdGeMatrix3d& xform)
{
  OdGeMatrix3d m = xform;
  // In 2D the third row and column become those of the identity, so the ellipse cannot tilt out of
  // its plane.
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
    // The major axis alone gives the angle; a reversed minor axis traces the same whole ellipse.
    angle = std::atan2(dir.y, dir.x);
    return;
  }
  origin = e.center();
  // The normal comes from the two axes, which keeps the frame right-handed.
  OdGeVector3d u = e.majorAxis(), v = e.minorAxis(), n = u.crossProduct(v);
  completeFrame(u, v, n);
  rotation = quaternionOfRows(u, v, n);
}
