/*
 * Shared helpers that read and write conic fields, convert between quaternions and axis rows, and
 * build ellipse arcs from values that may be unusable. The reading side passes each double through
 * sanitise, while the arc builders replace non-finite input themselves and fall back to simpler
 * arcs. makeSweptArc reduces a start and sweep to the two angles makeEllipArc takes.
 */
#include "record/DgConicFields.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "record/DgRecordBytes.h"
#include "OdError.h"

namespace OdDgArcGeometry
{
double sanitise(double value) { return OdDgRecordFields::storedValue(value); }

void quaternionRows(const OdGeQuaternion& q, OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z)
{
  const OdGeMatrix3d m = q.getMatrix();
  x.set(m[0][0], m[0][1], m[0][2]);
  y.set(m[1][0], m[1][1], m[1][2]);
  z.set(m[2][0], m[2][1], m[2][2]);
}

// Takes nine doubles (72 bytes) in 3D and five (40 bytes) in 2D. Only the orientation that was
// read is assigned: angle keeps the caller's value in 3D, rotation in 2D.
void readConicFields(OdByteReader& r, bool threeD, double& primary, double& secondary, double& angle,
                     OdGeQuaternion& rotation, OdGePoint3d& origin)
{
  auto d = [&r] { return sanitise(r.readDouble()); };
  primary = d();
  secondary = d();
  if (threeD)
  {
    rotation.w = d();
    rotation.x = d();
    rotation.y = d();
    rotation.z = d();
  }
  else
    angle = d();
  origin.x = d();
  origin.y = d();
  origin.z = threeD ? d() : 0.0;
}

void putConicFields(std::vector<OdUInt8>& out, bool threeD, double primary, double secondary, double angle,
                    const OdGeQuaternion& rotation, const OdGePoint3d& origin)
{
  OdDgRecordFields::putDouble(out, primary);
  OdDgRecordFields::putDouble(out, secondary);
  // Rotation and origin are stored as texts store their placement.
  OdDgRecordPlacement placement;
  placement.angle = angle;
  placement.rotation = rotation;
  placement.origin = origin;
  placement.write(out, threeD);
}

void conicFrame(bool threeD, double angle, const OdGeQuaternion& rotation, OdGeVector3d& x, OdGeVector3d& y,
                OdGeVector3d& z)
{
  if (threeD)
  {
    quaternionRows(rotation, x, y, z);
    return;
  }
  x.set(std::cos(angle), std::sin(angle), 0.0);
  y.set(-std::sin(angle), std::cos(angle), 0.0);
  z = OdGeVector3d::kZAxis;
}

// Inverse of quaternionRows: the axes go into rows, not columns, as swapping them would give the
// opposite rotation.
OdGeQuaternion quaternionOfRows(const OdGeVector3d& x, const OdGeVector3d& y, const OdGeVector3d& z)
{
  OdGeMatrix3d m;
  const OdGeVector3d rows[3] = {x, y, z};
  for (unsigned r = 0; r < 3; ++r)
  {
    m[r][0] = rows[r].x;
    m[r][1] = rows[r].y;
    m[r][2] = rows[r].z;
  }
  return OdGeQuaternion(m);
}

// Zero or non-finite axes count as missing and are rebuilt from the rest in cyclic order, which
// keeps the frame right-handed: with only X and Y given, Z becomes X x Y. Three usable axes are
// just normalised, not made perpendicular.
void completeFrame(OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z)
{
  OdGeVector3d* v[3] = {&x, &y, &z};
  bool zero[3];
  int missing = 0;
  for (int i = 0; i < 3; ++i)
  {
    zero[i] = !(v[i]->isZeroLength()) ? false : true;
    if (!std::isfinite(v[i]->x) || !std::isfinite(v[i]->y) || !std::isfinite(v[i]->z))
      zero[i] = true;
    if (zero[i])
    {
      *v[i] = OdGeVector3d();
      ++missing;
    }
    else
      v[i]->normalize();
  }
  if (missing == 3)
  {
    x = OdGeVector3d::kXAxis;
    y = OdGeVector3d::kYAxis;
    z = OdGeVector3d::kZAxis;
    return;
  }
  if (missing == 2)
  {
    if (!zero[0])
    {
      y = x.perpVector();
      z = x.crossProduct(y);
    }
    else if (!zero[1])
    {
      x = y.perpVector();
      z = x.crossProduct(y);
    }
    else
    {
      x = z.perpVector();
      y = z.crossProduct(x);
    }
  }
  else if (missing == 1)
  {
    if (zero[0])
      x = y.crossProduct(z);
    else if (zero[1])
      y = z.crossProduct(x);
    else
      z = x.crossProduct(y);
  }
  // A cross product of unit axes that are not perpendicular is shorter than one: at 30 degrees its
  // length is 0.5.
  for (OdGeVector3d* p : v)
    if (!p->isZeroLength())
      p->normalize();
}

namespace
{
// The overload for doubles returns a usable value, the one for vectors only a yes or no.
double finite(double v) { return std::isfinite(v) ? v : 0.0; }
bool finite(const OdGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

OdGeEllipArc3d makeEllipArc(const OdGePoint3d& center, const OdGeVector3d& major, const OdGeVector3d& minor,
                            double majorRadius, double minorRadius, double startAng, double endAng)
{
  OdGePoint3d c(finite(center.x), finite(center.y), finite(center.z));
  double ra = finite(majorRadius), rb = finite(minorRadius);
  OdGeVector3d a = finite(major) ? major : OdGeVector3d(), b = finite(minor) ? minor : OdGeVector3d();
  // Moving the sign from radius to axis keeps every point: -2 along (1, 0, 0) is 2 along (-1, 0,
  // 0).
  if (ra < 0.0)
  {
    ra = -ra;
    a = -a;
  }
  if (rb < 0.0)
  {
    rb = -rb;
    b = -b;
  }
  // Radii beyond what squares of doubles hold would overflow the axis
  // arithmetic; they are kept, and only directions that no longer give a
  // plane fall back.
  if (a.isZeroLength() || b.isZeroLength() || a.isParallelTo(b))
  {
    a = OdGeVector3d::kXAxis;
    b = OdGeVector3d::kYAxis;
  }
  const double s = finite(startAng), e = finite(endAng);
  OdGeEllipArc3d arc;
  // If the arc refuses these axes, the world axes are tried with the same radii, then an arc of
  // zero radii at the centre.
  try
  {
    arc.set(c, a, b, ra, rb, s, e);
  }
  catch (const OdError&)
  {
    try
    {
      arc.set(c, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, ra, rb, s, e);
    }
    catch (const OdError&)
    {
      arc.set(c, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 0.0, 0.0, 0.0, 0.0);
    }
  }
  return arc;
}

OdGeEllipArc3d makeSweptArc(const OdGePoint3d& center, const OdGeVector3d& x, const OdGeVector3d& y,
                            double primary, double secondary, double start, double sweep)
{
  // Cleaned before the sign test, since a NaN sweep would fail it and take the reversed branch.
  start = finite(start);
  sweep = finite(sweep);
  // For start 0 and sweep -pi/2 the reversed arc runs from pi to 3pi/2 about -x, so it begins at x
  // and ends at -y, with its angles still increasing.
  if (sweep >= 0.0)
    return makeEllipArc(center, x, y, primary, secondary, start, start + sweep);
  // The major axis turned round maps the angle t to pi - t: the arc over
  // [pi - start, pi - start - sweep] passes the element's points from its
  // start to its end.
  return makeEllipArc(center, -x, y, primary, secondary, OdPI - start, OdPI - start - sweep);
}

// The columns are the images of the unit axes, so the longest one gives the scale; the translation
// column is left out.
double largestAxisScale(const OdGeMatrix3d& m)
{
  double best = 0.0;
  for (unsigned c = 0; c < 3; ++c)
    best = std::max(best, m[0][c] * m[0][c] + m[1][c] * m[1][c] + m[2][c] * m[2][c]);
  return std::sqrt(best);
}
} // namespace OdDgArcGeometry
