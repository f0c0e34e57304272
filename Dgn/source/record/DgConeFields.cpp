/*
 * Decodes the own fields of a type 23 record, encodes them back and derives the cone's axes. read
 * checks the record before readFields takes over, and toBytes writes in the order readFields
 * reads, so the two must change together. Axes are not stored: drawFrame and transformBy get them
 * from the quaternion through axes.
 */
#include "record/DgConeFields.h"

#include <cmath>

#include "record/DgRecordBytes.h"

using namespace OdDgArcGeometry;

bool OdDgConeFields::read(const OdDgRecordView& record)
{
  OdByteReader r;
  if (!record.holdsHeader() || record.type() != 23 || !record.ownFields(kFieldSize, r))
    return false;
  readFields(r);
  return true;
}

// The widths must add up to kFieldSize: 8 bytes of flags and words, 32 of rotation and 32 for each
// end circle make 104.
void OdDgConeFields::readFields(OdByteReader& r)
{
  auto d = [&r] { return sanitise(r.readDouble()); };
  flags = r.readU16();
  for (OdUInt16& w : words)
    w = r.readU16();
  rotation.w = d();
  rotation.x = d();
  rotation.y = d();
  rotation.z = d();
  center1.x = d();
  center1.y = d();
  center1.z = d();
  radius1 = d();
  center2.x = d();
  center2.y = d();
  center2.z = d();
  radius2 = d();
}

std::vector<OdUInt8> OdDgConeFields::toBytes() const
{
  using namespace OdDgRecordFields;
  std::vector<OdUInt8> out;
  putU16(out, flags);
  for (OdUInt16 w : words)
    putU16(out, w);
  putDouble(out, rotation.w);
  putDouble(out, rotation.x);
  putDouble(out, rotation.y);
  putDouble(out, rotation.z);
  putPoint(out, center1, true);
  putDouble(out, radius1);
  putPoint(out, center2, true);
  putDouble(out, radius2);
  return out;
}

void OdDgConeFields::axes(OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z) const { quaternionRows(rotation, x, y, z); }

void OdDgConeFields::drawFrame(OdGeVector3d& a, OdGeVector3d& b, OdGeVector3d& c) const
{
  OdGeVector3d x, y;
  axes(x, y, a);
  // A rotation of four zeros gives no axis to normalise: bad input, refused
  // as the cone's B-rep form refuses it, not drawn about an invented axis.
  if (a.isZeroLength() || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z))
    throw OdError(eInvalidInput);
  a.normalize();
  b = a.perpVector();
  c = a.crossProduct(b).normal();
}

void OdDgConeFields::scaleBy(double factor)
{
  center1.set(center1.x * factor, center1.y * factor, center1.z * factor);
  center2.set(center2.x * factor, center2.y * factor, center2.z * factor);
  radius1 *= factor;
  radius2 *= factor;
}

void OdDgConeFields::transformBy(const OdGeMatrix3d& xform)
{
  center1.transformBy(xform);
  center2.transformBy(xform);
  // One number holds each radius, so an uneven transform keeps only its largest stretch: scaling
  // by (2, 3, 1) multiplies both radii by 3.
  const double s = largestAxisScale(xform);
  radius1 *= s;
  radius2 *= s;
  OdGeVector3d x, y, z;
  axes(x, y, z);
  x.transformBy(xform);
  y.transformBy(xform);
  z.transformBy(xform);
  // The stretch is removed because the rows must describe a rotation only; an axis flattened to
  // zero has no direction to normalise.
  for (OdGeVector3d* v : {&x, &y, &z})
    if (!v->isZeroLength())
      v->normalize();
  rotation = quaternionOfRows(x, y, z);
}
