// Where lines, circles and ellipses of one plane meet. Circles and ellipses
// are both taken as c + a cos t + b sin t with a and b their axis vectors, so
// one routine serves both: the line is written in the (a, b) coordinates, in
// which the curve is the unit circle.

#include <cmath>

#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLine3d.h"

namespace
{
struct Conic
{
  OdGePoint3d c;
  OdGeVector3d a, b;
  double start = 0.0, end = Od2PI;
};

Conic conicOf(const OdGeCircArc3d& arc)
{
  return {arc.center(), arc.refVec() * arc.radius(), arc.normal().crossProduct(arc.refVec()) * arc.radius(),
          arc.startAng(), arc.endAng()};
}

Conic conicOf(const OdGeEllipArc3d& arc)
{
  return {arc.center(), arc.majorAxis() * arc.majorRadius(), arc.minorAxis() * arc.minorRadius(), arc.startAng(),
          arc.endAng()};
}

// Whether angle t (any number of turns away) lies in the sweep, within an
// angle that moves a point of the curve by about tol.
bool inSweep(const Conic& q, double t, double tol)
{
  if (q.end - q.start >= Od2PI - 1.e-12)
    return true;
  const double r = std::max(q.a.length(), q.b.length());
  const double angTol = r > 0.0 ? std::min(tol / r, 1.e-3) : 1.e-9;
  const double s = t + Od2PI * std::floor((q.start - t) / Od2PI + 0.5);
  double u = s;
  if (u < q.start - angTol)
    u += Od2PI;
  return u <= q.end + angTol || std::fabs(s - q.start) <= angTol;
}

// Coordinates (x, y) of v in the basis a, b of their plane, and what of v
// lies off the plane.
bool planeCoords(const Conic& q, const OdGeVector3d& v, double& x, double& y, double& off)
{
  const double aa = q.a.dotProduct(q.a), ab = q.a.dotProduct(q.b), bb = q.b.dotProduct(q.b);
  const double det = aa * bb - ab * ab;
  if (!(std::fabs(det) > 1.e-300))
    return false;
  const double va = v.dotProduct(q.a), vb = v.dotProduct(q.b);
  x = (va * bb - vb * ab) / det;
  y = (vb * aa - va * ab) / det;
  off = (v - q.a * x - q.b * y).length();
  return true;
}

void keep(const Conic& q, double x, double y, int& num, OdGePoint3d& p1, OdGePoint3d& p2, const OdGeTol& tol)
{
  if (!inSweep(q, std::atan2(y, x), tol.equalPoint()))
    return;
  const OdGePoint3d p = q.c + q.a * x + q.b * y;
  if (num == 1 && p.isEqualTo(p1, tol))
    return;
  (num == 0 ? p1 : p2) = p;
  ++num;
}

bool lineMeetsConic(const Conic& q, const OdGeLine3d& line, int& num, OdGePoint3d& p1, OdGePoint3d& p2,
                    const OdGeTol& tol)
{
  num = 0;
  const OdGeVector3d n = q.a.crossProduct(q.b);
  const double rMax = std::max(q.a.length(), q.b.length());
  if (n.isZeroLength(OdGeGlobals::zeroTolerance) || line.direction().isZeroLength(OdGeGlobals::zeroTolerance) ||
      !(rMax > tol.equalPoint()))
    return false;
  const OdGeVector3d unitN = n.normal(OdGeGlobals::zeroTolerance);
  const OdGeVector3d dir = line.direction().normal(OdGeGlobals::zeroTolerance);
  const double across = dir.dotProduct(unitN);
  OdGePoint3d base = line.pointOnLine();
  if (std::fabs(across) > tol.equalVector())
  {
    // Through the plane: only the piercing point can be on the curve.
    const double s = (q.c - base).dotProduct(unitN) / across;
    const OdGePoint3d hit = base + dir * s;
    double x = 0, y = 0, off = 0;
    if (!planeCoords(q, hit - q.c, x, y, off))
      return false;
    const double rho = std::sqrt(x * x + y * y);
    if (rho > 0.0 && (q.c + (q.a * x + q.b * y) / rho).distanceTo(hit) <= tol.equalPoint())
      keep(q, x / rho, y / rho, num, p1, p2, tol);
    return num > 0;
  }
  if (std::fabs((base - q.c).dotProduct(unitN)) > tol.equalPoint())
    return false;
  double px = 0, py = 0, dx = 0, dy = 0, off = 0;
  if (!planeCoords(q, base - q.c, px, py, off) || !planeCoords(q, dir, dx, dy, off))
    return false;
  // |(px, py) + s (dx, dy)| = 1.
  const double A = dx * dx + dy * dy, B = px * dx + py * dy, C = px * px + py * py - 1.0;
  if (!(A > 0.0))
    return false;
  double disc = B * B - A * C;
  if (disc < 0.0)
  {
    // A line that passes within tol of the curve touches it once.
    const double s = -B / A;
    const double mx = px + s * dx, my = py + s * dy;
    const double rho = std::sqrt(mx * mx + my * my);
    const OdGePoint3d nearest = q.c + q.a * mx + q.b * my;
    if (rho > 0.0 && (q.c + (q.a * mx + q.b * my) / rho).distanceTo(nearest) <= tol.equalPoint())
      keep(q, mx / rho, my / rho, num, p1, p2, tol);
    return num > 0;
  }
  disc = std::sqrt(disc);
  for (double s : {(-B - disc) / A, (-B + disc) / A})
    keep(q, px + s * dx, py + s * dy, num, p1, p2, tol);
  return num > 0;
}
} // namespace

bool OdGeCircArc3d::intersectWith(const OdGeLine3d& line, int& numInt, OdGePoint3d& p1, OdGePoint3d& p2,
                                  const OdGeTol& tol) const
{
  return lineMeetsConic(conicOf(*this), line, numInt, p1, p2, tol);
}

bool OdGeEllipArc3d::intersectWith(const OdGeLine3d& line, int& numInt, OdGePoint3d& p1, OdGePoint3d& p2,
                                   const OdGeTol& tol) const
{
  numInt = 0;
  if (!(m_majorRadius > tol.equalPoint()) || !(m_minorRadius > tol.equalPoint()))
    return false;
  return lineMeetsConic(conicOf(*this), line, numInt, p1, p2, tol);
}

bool OdGeCircArc3d::intersectWith(const OdGeCircArc3d& arc, int& numInt, OdGePoint3d& p1, OdGePoint3d& p2,
                                  const OdGeTol& tol) const
{
  numInt = 0;
  if (!m_normal.isParallelTo(arc.normal(), tol) ||
      std::fabs((arc.center() - m_center).dotProduct(m_normal)) > tol.equalPoint())
    return false;
  const double r1 = m_radius, r2 = arc.radius();
  const OdGeVector3d between = arc.center() - m_center;
  const double d = between.length();
  if (!(d > tol.equalPoint()) || d > r1 + r2 + tol.equalPoint() || d < std::fabs(r1 - r2) - tol.equalPoint())
    return false;
  const OdGeVector3d u = between / d;
  const OdGeVector3d v = m_normal.crossProduct(u);
  const double along = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
  const double h2 = r1 * r1 - along * along;
  const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
  const Conic mine = conicOf(*this), other = conicOf(arc);
  auto add = [&](const OdGePoint3d& p) {
    double x = 0, y = 0, off = 0;
    if (!planeCoords(mine, p - mine.c, x, y, off) || !inSweep(mine, std::atan2(y, x), tol.equalPoint()))
      return;
    if (!planeCoords(other, p - other.c, x, y, off) || !inSweep(other, std::atan2(y, x), tol.equalPoint()))
      return;
    if (numInt == 1 && p.isEqualTo(p1, tol))
      return;
    (numInt == 0 ? p1 : p2) = p;
    ++numInt;
  };
  const OdGePoint3d foot = m_center + u * along;
  if (h <= tol.equalPoint())
    add(foot);
  else
  {
    add(foot + v * h);
    add(foot - v * h);
  }
  return numInt > 0;
}
