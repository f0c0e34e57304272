// The geometry of association points that needs no V7 record: extents
// boxes and the points on a converted multiline.
#include <algorithm>
#include <cmath>

#include "geometry/DgMultilineElements.h"
#include "v7tov8/associations/V7Associations.h"

namespace
{
const OdGePoint3d kZero(0.0, 0.0, 0.0);
} // namespace

// --- extents ------------------------------------------------------------------

void OdDgV7Extents::add(const OdGePoint3d& p)
{
  // The first point becomes both corners, so whatever an untouched box holds never enters the
  // minimum and maximum below.
  if (isEmpty())
  {
    min = max = p;
    return;
  }
  min.set(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
  max.set(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

void OdDgV7Extents::add(const OdDgV7Extents& other)
{
  // An empty box has no real corners; merging them would stretch this one to points that nothing
  // added.
  if (other.isEmpty())
    return;
  if (isEmpty())
  {
    *this = other;
    return;
  }
  add(other.min);
  add(other.max);
}

// Profile `line` gives the distance from the path and `offset` the place along the segment as a
// fraction of its length. Bad indexes and zero-length segments answer the origin instead of
// throwing.
OdGePoint3d odDgV7MultilinePoint(const OdDgMultiline* m, OdUInt32 vertex, OdUInt32 line, bool joint, double offset)
{
  if (!m || line >= m->getProfilesCount() || vertex >= m->getPointsCount())
    return kZero;
  const OdGeVector3d normal = m->getZVector();
  OdDgMultilineProfile profile;
  if (m->getProfile(line, profile) != eOk)
    return kZero;
  const double d = profile.distance;
  if (joint)
    return odDgV7MultilineJointPoint(m, normal, vertex, d);
  OdDgMultilinePoint r, s;
  m->getPoint(vertex, r);
  if (vertex + 1 < m->getPointsCount())
    m->getPoint(vertex + 1, s);
  else if (vertex > 0)
    m->getPoint(vertex - 1, s);
  else
    return kZero;
  const OdGeVector3d D = s.point - r.point;
  if (D.length() <= 1e-12)
    return kZero;
  OdGeVector3d N = D;
  N.rotateBy(OdHalfPI, normal);
  N.normalize();
  // D keeps its full length while N is a unit vector: from (0,0,0) to (10,0,0) about +Z, offset
  // 0.5 and distance 2 give (5,2,0).
  return r.point + D * offset + N * d;
}

OdGePoint3d odDgV7MultilineJointPoint(const OdDgMultiline* m, const OdGeVector3d& normal, OdUInt32 vertex,
                                      double distance)
{
  if (!m || vertex >= m->getPointsCount())
    return kZero;
  OdDgMultilinePoint at;
  m->getPoint(vertex, at);
  // A line on the path itself needs no neighbours, so this comes before the checks that do.
  if (std::fabs(distance) <= 1e-10)
    return at.point;
  const OdUInt32 count = m->getPointsCount();
  const double cap = m->getOriginCapAngle();
  if (vertex == 0 || vertex + 1 == count)
  {
    if (count < 2)
      return kZero;
    OdDgMultilinePoint other;
    OdGeVector3d D;
    if (vertex == 0)
    {
      m->getPoint(1, other);
      D = other.point - at.point;
    }
    else
    {
      m->getPoint(vertex - 1, other);
      D = at.point - other.point;
    }
    // A cap angle of 0 or pi lays the cap along the line: no joint point.
    const double sine = std::sin(cap);
    if (D.length() <= 1e-12 || std::fabs(cap - OdPI) <= 1e-10 || std::fabs(sine) <= 1e-10)
      return kZero;
    D.rotateBy(cap, normal);
    D.normalize();
    // Dividing by the sine keeps the perpendicular distance from the path: a cap at 30 degrees
    // goes out twice `distance`, one at 90 degrees exactly `distance`.
    return at.point + D * (distance / sine);
  }
  OdDgMultilinePoint prev, next;
  m->getPoint(vertex - 1, prev);
  m->getPoint(vertex + 1, next);
  OdGeVector3d A = at.point - prev.point, B = next.point - at.point;
  if (A.length() <= 1e-12 || B.length() <= 1e-12)
    return kZero;
  A.normalize();
  B.normalize();
  OdGeVector3d M = (A + B) / 2.0;
  // When the path doubles back on itself, A and B cancel and their sum has no usable direction.
  if (M.length() < 0.001)
    M = A.crossProduct(normal);
  M.normalize();
  OdGeVector3d J = normal.crossProduct(M);
  J.normalize();
  const double c = normal.crossProduct(A).dotProduct(J);
  // c is the cosine between the joint and the segment's normal. A right-angled corner has c =
  // 0.707, so distance 1 goes out 1.414 to where the two parallels cross. The floor of 0.01 caps a
  // sharp corner at 100 times the distance.
  return at.point + J * (distance / std::max(c, 0.01));
}
