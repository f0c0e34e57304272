/*
 * Turns the own fields of an arc record into geometry and back. The fields stay in the record's
 * terms, with a signed sweep and radii as stored, and curve() builds a geometry arc from them on
 * demand. transformBy goes both ways: it moves that arc and takes all fields back from the result.
 * readFields and toBytes pass through the fields in the same order, so a change of layout must be
 * made in both.
 */
#include "record/DgArcFields.h"

#include <cmath>

#include "record/DgRecordBytes.h"

using namespace OdDgArcGeometry;

// The size asked for, 56 or 88 bytes, follows m_threeD, so the object must be constructed for the
// record's kind.
bool OdDgArcFields::read(const OdDgRecordView& record)
{
  OdByteReader r;
  if (!record.holdsHeader() || record.type() != 16 || !record.ownFields(fieldSize(m_threeD), r))
    return false;
  readFields(r);
  return true;
}

void OdDgArcFields::readFields(OdByteReader& r)
{
  start = sanitise(r.readDouble());
  sweep = sanitise(r.readDouble());
  readConicFields(r, m_threeD, primary, secondary, angle, rotation, origin);
}

std::vector<OdUInt8> OdDgArcFields::toBytes() const
{
  std::vector<OdUInt8> out;
  OdDgRecordFields::putDouble(out, start);
  OdDgRecordFields::putDouble(out, sweep);
  putConicFields(out, m_threeD, primary, secondary, angle, rotation, origin);
  return out;
}

void OdDgArcFields::frame(OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z) const
{
  conicFrame(m_threeD, angle, rotation, x, y, z);
}

OdGeEllipArc3d OdDgArcFields::curve() const
{
  OdGeVector3d x, y, z;
  frame(x, y, z);
  return makeSweptArc(origin, x, y, primary, secondary, start, sweep);
}

OdGeVector3d OdDgArcFields::normal() const
{
  if (!m_threeD)
    return OdGeVector3d::kZAxis;
  OdGeVector3d x, y, z;
  frame(x, y, z);
  // A row of zero length has no direction and is left as it is.
  if (!z.isZeroLength())
    z.normalize();
  return sweep < 0.0 ? -z : z;
}

// A uniform factor changes no angle, so start, sweep and rotation stay.
void OdDgArcFields::scaleBy(double factor)
{
  origin.x *= factor;
  origin.y *= factor;
  if (m_threeD)
    origin.z *= factor;
  primary *= factor;
  secondary *= factor;
}

void OdDgArcFields::transformBy(const OdGeMatrix3d& xform)
{
  if (!m_threeD)
  {
    // Only the XY part moves a 2D arc: row and column 2 become those of the
    // identity, translation and the projective row stay.
    OdGeMatrix3d m = xform;
    // At i = 3 this clears m[2][3] too, so a shift along Z is dropped.
    for (unsigned i = 0; i < 4; ++i)
      m[2][i] = m[i][2] = (i == 2 ? 1.0 : 0.0);
    OdGeEllipArc3d arc = curve();
    arc.transformBy(m);
    OdGe::EntityId kind;
    bool mirrored = false;
    // The normal points to -Z after a negative sweep or a mirroring matrix. A 2D record cannot
    // store a normal, so the arc is reversed to face +Z and the direction goes into the sign of
    // the sweep. A degenerate arc has no usable normal and is not tested.
    if (!arc.isDegenerate(kind) && std::fabs(arc.normal().angleTo(OdGeVector3d::kZAxis) - OdPI) <= kZero)
    {
      arc.reverseParam();
      mirrored = true;
    }
    origin.set(arc.center().x, arc.center().y, 0.0);
    primary = arc.majorRadius();
    secondary = arc.minorRadius();
    OdGeVector2d dir(arc.majorAxis().x, arc.majorAxis().y);
    dir = dir.length() > kZero ? dir / dir.length() : OdGeVector2d::kXAxis;
    angle = std::atan2(dir.y, dir.x);
    if (mirrored)
    {
      // The ends are swapped: a reversed arc from 30 to 120 degrees is stored as start 120, sweep
      // -90.
      start = arc.endAng();
      sweep = arc.startAng() - arc.endAng();
    }
    else
    {
      start = arc.startAng();
      sweep = arc.endAng() - arc.startAng();
    }
    return;
  }
  OdGeEllipArc3d arc = curve();
  arc.transformBy(xform);
  OdGe::EntityId kind;
  const bool degenerate = arc.isDegenerate(kind);
  origin = arc.center();
  primary = arc.majorRadius();
  secondary = arc.minorRadius();
  // For a degenerate arc a zero vector is handed on instead of a normal.
  OdGeVector3d x = arc.majorAxis(), y = arc.minorAxis(), z = degenerate ? OdGeVector3d() : arc.normal();
  completeFrame(x, y, z);
  rotation = quaternionOfRows(x, y, z);
  // A transformed arc runs with its normal: a former negative sweep shows
  // as the turned normal.
  start = arc.startAng();
  sweep = arc.endAng() - arc.startAng();
}
