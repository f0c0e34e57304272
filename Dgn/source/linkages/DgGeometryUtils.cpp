/*
 * Small geometric helpers: normals, planarity and area of point lists, removal of repeated points,
 * angle reduction, a linear NURBS curve and 3x3 matrices. Both normal functions rely on
 * planeNormal to find three points that span a plane, and differ in what they do when there are
 * none: one falls back to a substitute direction, the other reports failure. Matrices are nine
 * doubles in row order, element (r, c) at 3 * r + c, and the functions keep no state between
 * calls.
 */
#include "linkages/DgGeometryUtils.h"

#include <algorithm>
#include <cmath>

#include "OdError.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

double len(const OdGeVector3d& v)
{
  return std::sqrt(v.dotProduct(v));
}

OdGeVector3d unit(const OdGeVector3d& v)
{
  const double l = len(v);
  // A zero vector is returned unchanged instead of being divided by zero, so the result has length
  // 1 only for non-zero input.
  return l > 0.0 ? OdGeVector3d(v.x / l, v.y / l, v.z / l) : v;
}

double angleBetween(const OdGeVector3d& a, const OdGeVector3d& b)
{
  const double c = a.dotProduct(b) / (len(a) * len(b));
  // Rounding can push the cosine of parallel vectors slightly past 1, where acos gives NaN; hence
  // the clamp. Neither vector may be zero, which planeNormal ensures by dropping those within its
  // length tolerance.
  return std::acos(std::max(-1.0, std::min(1.0, c)));
}

// The plane's normal of the first three usable points: first edge end j
// and the first point i off that edge's line. False without such points.
bool planeNormal(const std::vector<OdGePoint3d>& pts, double lengthTol, double angleTol, OdGeVector3d& n,
                 std::size_t& edgeEnd, bool& haveEdge)
{
  haveEdge = false;
  // The list must not be empty; both callers turn away lists of fewer than two points first.
  const OdGePoint3d& p0 = pts[0];
  OdGeVector3d e1;
  for (std::size_t i = 1; i < pts.size(); ++i)
  {
    const OdGeVector3d e = pts[i] - p0;
    if (!haveEdge)
    {
      if (len(e) > lengthTol)
      {
        haveEdge = true;
        edgeEnd = i;
        e1 = e;
      }
      continue;
    }
    if (len(e) <= lengthTol)
      continue;
    const double a = angleBetween(e, e1);
    // An angle near 0 or near pi means that the point lies on the first edge's line, ahead of p0
    // or behind it.
    if (a > angleTol && std::fabs(a - kPi) > angleTol)
    {
      const OdGePoint3d& pj = pts[edgeEnd];
      // Not normalised: the length is twice the triangle's area. The sign follows this order of
      // factors: (0,0,0), (1,0,0), (1,1,0) give (-1,0,0) x (0,1,0) = (0,0,-1), so a
      // counterclockwise turn seen from above yields a downward normal unless the caller turns it.
      n = (p0 - pj).crossProduct(pts[i] - pj);
      return true;
    }
  }
  return false;
}
} // namespace

OdGeVector3d computePointListNormal(const std::vector<OdGePoint3d>& pts, bool keepSign, double lengthTol,
                                    double angleTol)
{
  const OdGeVector3d zAxis(0, 0, 1);
  if (pts.size() < 2)
    return zAxis;
  OdGeVector3d n;
  std::size_t j = 0;
  bool haveEdge = false;
  if (planeNormal(pts, lengthTol, angleTol, n, j, haveEdge))
  {
    if (len(n) <= 1e-10)
      return zAxis;
    n = unit(n);
    if (keepSign || n.z > 1e-10)
      return n;
    return OdGeVector3d(-n.x, -n.y, -n.z);
  }
  // Without an edge, all points coincide within the tolerance and j was never set, so this test
  // must come before pts[j] is used.
  if (!haveEdge)
    return zAxis;
  // All on one line: the perpendicular in the plane of the line and z (or
  // x when the line runs along z).
  OdGeVector3d e = pts[j] - pts[0];
  if (len(e) <= 1e-10)
    return zAxis;
  e = unit(e);
  OdGeVector3d v = zAxis;
  if (len(e.crossProduct(zAxis)) <= 1e-10)
    v = OdGeVector3d(1, 0, 0);
  else if (e.z < 0)
    e = OdGeVector3d(-e.x, -e.y, -e.z);
  // The double cross product leaves the part of v perpendicular to the line. A line along x gives
  // k = (0,-1,0) and the result (0,0,1); a line along z uses v = x and gives (1,0,0).
  const OdGeVector3d k = unit(e.crossProduct(v));
  return unit(k.crossProduct(e));
}

// The strict variant: an empty list throws, and a single point, coincident points or points on one
// line give false with `normal` left as it was.
bool tryComputePointListNormal(const std::vector<OdGePoint3d>& pts, bool keepSign, OdGeVector3d& normal,
                               double lengthTol, double angleTol)
{
  if (pts.empty())
    throw OdError(eInvalidIndex);
  if (pts.size() < 2)
    return false;
  OdGeVector3d n;
  std::size_t j = 0;
  bool haveEdge = false;
  if (!planeNormal(pts, lengthTol, angleTol, n, j, haveEdge) || len(n) <= 1e-10)
    return false;
  n = unit(n);
  if (!keepSign && n.z < 0)
    n = OdGeVector3d(-n.x, -n.y, -n.z);
  normal = n;
  return true;
}

bool arePointsCoplanar(std::size_t count, const OdGePoint3d* pts, double tol)
{
  // Up to three points lie in a common plane, so they need no test.
  if (count < 4 || !pts)
    return true;
  const OdGePoint3d& p0 = pts[0];
  bool haveLine = false, havePlane = false;
  std::size_t j = 0;
  OdGeVector3d dir, n;
  // The loop passes through three stages: find a point away from p0, then one off the line through
  // both, then measure the rest against that plane. If a stage is never completed, the points
  // coincide or are collinear and the answer is true.
  for (std::size_t i = 1; i < count; ++i)
  {
    const OdGeVector3d e = pts[i] - p0;
    if (!haveLine)
    {
      if (len(e) > tol)
      {
        haveLine = true;
        j = i;
        dir = unit(e);
      }
      continue;
    }
    if (!havePlane)
    {
      // Distance from the line through p0 along dir.
      if (len(e.crossProduct(dir)) > tol)
      {
        havePlane = true;
        n = (p0 - pts[j]).crossProduct(pts[i] - pts[j]);
        n = len(n) <= 1e-10 ? OdGeVector3d(0, 0, 1) : unit(n);
      }
      continue;
    }
    // n has unit length, so the dot product is the distance from the plane in the same units as
    // tol.
    if (std::fabs(e.dotProduct(n)) > tol)
      return false;
  }
  return true;
}

double computeDoubledSignedArea(const std::vector<OdGePoint3d>& pts, const OdGeVector3d& normal)
{
  if (pts.empty())
    throw OdError(eInvalidIndex);
  const OdGeVector3d n = unit(normal);
  // Any right-handed system (u, n x u, n) gives the same signed area.
  const OdGeVector3d axis =
      (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? OdGeVector3d(0, 1, 0) : OdGeVector3d(0, 0, 1);
  const OdGeVector3d u = unit(axis.crossProduct(n));
  const OdGeVector3d v = n.crossProduct(u);
  auto px = [&](const OdGePoint3d& p) { return p.asVector().dotProduct(u); };
  auto py = [&](const OdGePoint3d& p) { return p.asVector().dotProduct(v); };
  double sum = 0.0;
  // The shoelace sum in the plane's own axes, positive when the points run counterclockwise seen
  // against the normal. The unit square with normal (0,0,1) gives 2, twice its area.
  for (std::size_t k = 0; k + 1 < pts.size(); ++k)
    sum += px(pts[k]) * py(pts[k + 1]) - px(pts[k + 1]) * py(pts[k]);
  // Adds the closing edge when the list does not repeat its first point at the end.
  if (pts.front().distanceTo(pts.back()) > 1e-10)
    sum += px(pts.back()) * py(pts.front()) - px(pts.front()) * py(pts.back());
  return sum;
}

namespace
{
template <class P>
std::vector<P> withoutCoincident(const std::vector<P>& pts, double tolA, double tolB)
{
  if (pts.empty())
    return pts;
  const double tol = std::min(tolA, tolB);
  std::vector<P> kept{pts.front()};
  // Compares with the last point kept, not with the direct predecessor, so short steps add up:
  // with tolerance 0.1, x = 0, 0.06, 0.12, 0.3 keeps 0, 0.12 and 0.3. A closing point equal to the
  // first one stays.
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (pts[i].distanceTo(kept.back()) > tol)
      kept.push_back(pts[i]);
  // If fewer than three points would remain, the input comes back whole, duplicates included.
  return kept.size() < 3 ? pts : kept;
}
} // namespace

std::vector<OdGePoint3d> removeCoincidentPoints(const std::vector<OdGePoint3d>& pts, double tolA, double tolB)
{
  return withoutCoincident(pts, tolA, tolB);
}

std::vector<OdGePoint2d> removeCoincidentPoints2d(const std::vector<OdGePoint2d>& pts, double tolA, double tolB)
{
  return withoutCoincident(pts, tolA, tolB);
}

double normalizeAngle(double a)
{
  if (a > 1e10 || a < -1e10)
    return 0.0;
  // fmod keeps the sign, so the result lies between -2 pi and 2 pi: 7 gives about 0.717 and -7
  // about -0.717. Beyond 1e10 in size the answer is 0.
  return std::fmod(a, 2 * kPi);
}

OdGeNurbCurve2d& makeLinearNurbCurve(OdGeNurbCurve2d& curve, const OdGeLineSeg2d& segment,
                                     const OdGeInterval& interval)
{
  OdGePoint2dArray poles;
  poles.push_back(segment.startPoint());
  poles.push_back(segment.endPoint());
  // Degree 1 with two poles needs four knots, the end knots doubled.
  const double k[4] = {0.0, 0.0, 1.0, 1.0};
  OdGeKnotVector knots(4, k, 1e-9);
  if (interval.isBounded() &&
      (std::fabs(interval.lowerBound()) > 1e-10 || std::fabs(interval.upperBound() - 1.0) > 1e-10))
    knots.setRange(interval.lowerBound(), interval.upperBound());
  return curve.set(1, knots, poles, OdGeDoubleArray(), false);
}

void odDgMatrix3SetIdentity(double m[9])
{
  for (int i = 0; i < 9; ++i)
    m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

double odDgMatrix3Cofactor(const double m[9], int row, int col)
{
  if (row < 0 || row > 2 || col < 0 || col > 2)
    return 0.0;
  // Picks the two rows, and below the two columns, that remain when the given one is struck out;
  // row 1 leaves 0 and 2. An index out of range has already returned 0.
  const int r0 = row == 0 ? 1 : 0, r1 = row == 2 ? 1 : 2;
  const int c0 = col == 0 ? 1 : 0, c1 = col == 2 ? 1 : 2;
  const double minor = m[3 * r0 + c0] * m[3 * r1 + c1] - m[3 * r0 + c1] * m[3 * r1 + c0];
  return ((row + col) % 2 == 0) ? minor : -minor;
}

double odDgMatrix3Determinant(const double m[9])
{
  return m[0] * odDgMatrix3Cofactor(m, 0, 0) + m[1] * odDgMatrix3Cofactor(m, 0, 1) +
         m[2] * odDgMatrix3Cofactor(m, 0, 2);
}

void odDgMatrix3Inverse(const double m[9], double inverse[9])
{
  const double det = odDgMatrix3Determinant(m);
  double out[9];
  // Only an exact zero counts as singular and gives the identity. Otherwise this is the transposed
  // cofactor matrix over the determinant, hence the swapped c and r below: diag(2, 4, 5) has
  // determinant 40, and its first element becomes 20 / 40 = 0.5.
  if (det == 0.0)
    odDgMatrix3SetIdentity(out);
  else
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        out[3 * r + c] = odDgMatrix3Cofactor(m, c, r) / det;
  // Written last, so that `inverse` may be `m` itself.
  for (int i = 0; i < 9; ++i)
    inverse[i] = out[i];
}

void odDgMatrix3From2x2(const double m2[4], double m[9])
{
  // Built aside before writing, so that both arguments may point to the same storage.
  const double out[9] = {m2[0], m2[1], 0.0, m2[2], m2[3], 0.0, 0.0, 0.0, 1.0};
  for (int i = 0; i < 9; ++i)
    m[i] = out[i];
}

void odDgMatrix3To2x2(const double m[9], double m2[4])
{
  const double out[4] = {m[0], m[1], m[3], m[4]};
  for (int i = 0; i < 4; ++i)
    m2[i] = out[i];
}

void odDgMatrix3FromAngles(double x, double y, double z, double m[9])
{
  const double ca = std::cos(x), sa = std::sin(x);
  const double cb = std::cos(y), sb = std::sin(y);
  const double cc = std::cos(z), sc = std::sin(z);
  // The product Rx * Ry * Rz with angles in radians; a column vector is turned about z first, then
  // y, then x. odDgMatrix3ToAngles relies on this order.
  const double out[9] = {cb * cc,
                         -cb * sc,
                         sb,
                         ca * sc + sa * sb * cc,
                         ca * cc - sa * sb * sc,
                         -sa * cb,
                         sa * sc - ca * sb * cc,
                         sa * cc + ca * sb * sc,
                         ca * cb};
  for (int i = 0; i < 9; ++i)
    m[i] = out[i];
}

void odDgMatrix3ToAngles(const double m[9], double& x, double& y, double& z)
{
  // m[2] is sin y; the rest of the first row and the last column carry z
  // and x scaled by cos y.
  const double sy = std::max(-1.0, std::min(1.0, m[2]));
  y = std::asin(sy);
  if (std::fabs(sy) < 1.0 - 1e-12)
  {
    x = std::atan2(-m[5], m[8]);
    z = std::atan2(-m[1], m[0]);
  }
  else
  {
    // With cos y near 0, x and z turn about the same axis and only their combination can be
    // recovered, so all of it goes to x. Angles of 30, 90 and 20 degrees come back as 50, 90 and
    // 0, which describe the same matrix.
    z = 0.0;
    x = std::atan2(m[7], m[4]);
  }
}
