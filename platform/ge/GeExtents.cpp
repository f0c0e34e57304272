// Axis-aligned boxes in the plane and in space.

#include <algorithm>
#include <cmath>

#include "OdGeExtents2d.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"

const OdGeExtents3d OdGeExtents3d::kInvalid;
const OdGeExtents2d OdGeExtents2d::kInvalid;

// ---- OdGeExtents3d -------------------------------------------------------

OdGePoint3d OdGeExtents3d::center() const { return m_min + (m_max - m_min) * 0.5; }

void OdGeExtents3d::set(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint)
{
  m_min = minPoint;
  m_max = maxPoint;
}

void OdGeExtents3d::comparingSet(const OdGePoint3d& p1, const OdGePoint3d& p2)
{
  m_min.set(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::min(p1.z, p2.z));
  m_max.set(std::max(p1.x, p2.x), std::max(p1.y, p2.y), std::max(p1.z, p2.z));
}

bool OdGeExtents3d::isValidExtents() const
{
  return m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z;
}

OdGeExtents3d& OdGeExtents3d::addPoint(const OdGePoint3d& p)
{
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
    return *this;
  m_min.set(std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z));
  m_max.set(std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z));
  return *this;
}

OdGeExtents3d& OdGeExtents3d::addPoints(const OdGePoint3d* points, unsigned count)
{
  for (unsigned i = 0; points && i < count; ++i)
    addPoint(points[i]);
  return *this;
}

OdGeExtents3d& OdGeExtents3d::addExt(const OdGeExtents3d& e)
{
  if (e.isValidExtents())
  {
    addPoint(e.m_min);
    addPoint(e.m_max);
  }
  return *this;
}

OdGeExtents3d& OdGeExtents3d::expandBy(const OdGeVector3d& v)
{
  if (!isValidExtents())
    return *this;
  m_min -= v;
  m_max += v;
  return *this;
}

bool OdGeExtents3d::contains(const OdGePoint3d& p, const OdGeTol& tol) const
{
  const double t = tol.equalPoint();
  return isValidExtents() && p.x >= m_min.x - t && p.x <= m_max.x + t && p.y >= m_min.y - t &&
         p.y <= m_max.y + t && p.z >= m_min.z - t && p.z <= m_max.z + t;
}

bool OdGeExtents3d::contains(const OdGeExtents3d& e, const OdGeTol& tol) const
{
  return e.isValidExtents() && contains(e.m_min, tol) && contains(e.m_max, tol);
}

bool OdGeExtents3d::isDisjoint(const OdGeExtents3d& e, const OdGeTol& tol) const
{
  if (!isValidExtents() || !e.isValidExtents())
    return true;
  const double t = tol.equalPoint();
  return e.m_min.x > m_max.x + t || e.m_max.x < m_min.x - t || e.m_min.y > m_max.y + t ||
         e.m_max.y < m_min.y - t || e.m_min.z > m_max.z + t || e.m_max.z < m_min.z - t;
}

OdGeExtents3d OdGeExtents3d::intersectWith(const OdGeExtents3d& e) const
{
  if (!isValidExtents() || !e.isValidExtents())
    return OdGeExtents3d();
  OdGeExtents3d r(OdGePoint3d(std::max(m_min.x, e.m_min.x), std::max(m_min.y, e.m_min.y), std::max(m_min.z, e.m_min.z)),
                  OdGePoint3d(std::min(m_max.x, e.m_max.x), std::min(m_max.y, e.m_max.y), std::min(m_max.z, e.m_max.z)));
  return r.isValidExtents() ? r : OdGeExtents3d();
}

OdGeExtents3d& OdGeExtents3d::transformBy(const OdGeMatrix3d& m)
{
  if (!isValidExtents())
    return *this;
  const OdGePoint3d lo = m_min, hi = m_max;
  *this = OdGeExtents3d();
  for (int i = 0; i < 8; ++i)
  {
    OdGePoint3d c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    addPoint(c.transformBy(m));
  }
  return *this;
}

bool OdGeExtents3d::isEqualTo(const OdGeExtents3d& e, const OdGeTol& tol) const
{
  return m_min.isEqualTo(e.m_min, tol) && m_max.isEqualTo(e.m_max, tol);
}

// ---- OdGeExtents2d -------------------------------------------------------

OdGePoint2d OdGeExtents2d::center() const { return m_min + (m_max - m_min) * 0.5; }

void OdGeExtents2d::set(const OdGePoint2d& minPoint, const OdGePoint2d& maxPoint)
{
  m_min = minPoint;
  m_max = maxPoint;
}

void OdGeExtents2d::comparingSet(const OdGePoint2d& p1, const OdGePoint2d& p2)
{
  m_min.set(std::min(p1.x, p2.x), std::min(p1.y, p2.y));
  m_max.set(std::max(p1.x, p2.x), std::max(p1.y, p2.y));
}

bool OdGeExtents2d::isValidExtents() const { return m_min.x <= m_max.x && m_min.y <= m_max.y; }

OdGeExtents2d& OdGeExtents2d::addPoint(const OdGePoint2d& p)
{
  if (!std::isfinite(p.x) || !std::isfinite(p.y))
    return *this;
  m_min.set(std::min(m_min.x, p.x), std::min(m_min.y, p.y));
  m_max.set(std::max(m_max.x, p.x), std::max(m_max.y, p.y));
  return *this;
}

OdGeExtents2d& OdGeExtents2d::addPoints(const OdGePoint2d* points, unsigned count)
{
  for (unsigned i = 0; points && i < count; ++i)
    addPoint(points[i]);
  return *this;
}

OdGeExtents2d& OdGeExtents2d::addExt(const OdGeExtents2d& e)
{
  if (e.isValidExtents())
  {
    addPoint(e.m_min);
    addPoint(e.m_max);
  }
  return *this;
}

OdGeExtents2d& OdGeExtents2d::expandBy(const OdGeVector2d& v)
{
  if (!isValidExtents())
    return *this;
  m_min -= v;
  m_max += v;
  return *this;
}

bool OdGeExtents2d::contains(const OdGePoint2d& p, const OdGeTol& tol) const
{
  const double t = tol.equalPoint();
  return isValidExtents() && p.x >= m_min.x - t && p.x <= m_max.x + t && p.y >= m_min.y - t && p.y <= m_max.y + t;
}

bool OdGeExtents2d::contains(const OdGeExtents2d& e, const OdGeTol& tol) const
{
  return e.isValidExtents() && contains(e.m_min, tol) && contains(e.m_max, tol);
}

bool OdGeExtents2d::isDisjoint(const OdGeExtents2d& e, const OdGeTol& tol) const
{
  if (!isValidExtents() || !e.isValidExtents())
    return true;
  const double t = tol.equalPoint();
  return e.m_min.x > m_max.x + t || e.m_max.x < m_min.x - t || e.m_min.y > m_max.y + t || e.m_max.y < m_min.y - t;
}

OdGeExtents2d OdGeExtents2d::intersectWith(const OdGeExtents2d& e) const
{
  if (!isValidExtents() || !e.isValidExtents())
    return OdGeExtents2d();
  OdGeExtents2d r(OdGePoint2d(std::max(m_min.x, e.m_min.x), std::max(m_min.y, e.m_min.y)),
                  OdGePoint2d(std::min(m_max.x, e.m_max.x), std::min(m_max.y, e.m_max.y)));
  return r.isValidExtents() ? r : OdGeExtents2d();
}

OdGeExtents2d& OdGeExtents2d::transformBy(const OdGeMatrix2d& m)
{
  if (!isValidExtents())
    return *this;
  const OdGePoint2d lo = m_min, hi = m_max;
  *this = OdGeExtents2d();
  for (int i = 0; i < 4; ++i)
  {
    OdGePoint2d c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y);
    addPoint(c.transformBy(m));
  }
  return *this;
}

bool OdGeExtents2d::isEqualTo(const OdGeExtents2d& e, const OdGeTol& tol) const
{
  return m_min.isEqualTo(e.m_min, tol) && m_max.isEqualTo(e.m_max, tol);
}
