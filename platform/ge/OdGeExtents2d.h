// OdGeExtents2d: an axis-aligned rectangle; the planar twin of OdGeExtents3d,
// empty (minimum 1e20, maximum -1e20) when new.
#pragma once

#include "OdGePoint2d.h"

// Keeps a rectangle as two corners that callers grow with points or other rectangles and then
// query for containment and overlap. No flag marks an empty box: the corner values alone say it,
// so isValidExtents() has to be asked before the center or diagonal is used.
class OdGeMatrix2d;

class OdGeExtents2d
{
public:
  constexpr OdGeExtents2d() : m_min(1.e20, 1.e20), m_max(-1.e20, -1.e20) {}
  // Stores the corners unsorted; swapped corners give an inside-out box. comparingSet() takes
  // corners in either order.
  constexpr OdGeExtents2d(const OdGePoint2d& minPoint, const OdGePoint2d& maxPoint)
    : m_min(minPoint), m_max(maxPoint) {}

  static const OdGeExtents2d kInvalid;

  const OdGePoint2d& minPoint() const { return m_min; }
  const OdGePoint2d& maxPoint() const { return m_max; }
  OdGePoint2d center() const;
  // For a new box both components are -2e20, not zero.
  OdGeVector2d diagonal() const { return m_max - m_min; }

  void set(const OdGePoint2d& minPoint, const OdGePoint2d& maxPoint);
  void comparingSet(const OdGePoint2d& p1, const OdGePoint2d& p2);
  bool isValidExtents() const;

  OdGeExtents2d& addPoint(const OdGePoint2d& p);
  OdGeExtents2d& addPoints(const OdGePoint2d* points, unsigned count);
  OdGeExtents2d& addExt(const OdGeExtents2d& e);
  OdGeExtents2d& expandBy(const OdGeVector2d& v);

  bool contains(const OdGePoint2d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool contains(const OdGeExtents2d& e, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool isDisjoint(const OdGeExtents2d& e, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool intersects(const OdGeExtents2d& e, const OdGeTol& tol = OdGeGlobals::tolerance) const { return !isDisjoint(e, tol); }
  OdGeExtents2d intersectWith(const OdGeExtents2d& e) const;

  // The box of the 4 transformed corners; an invalid box stays invalid.
  OdGeExtents2d& transformBy(const OdGeMatrix2d& m);

  // Compares with the global tolerance, so two boxes that differ slightly can be equal; such
  // equality is not transitive and does not suit hashing.
  bool operator==(const OdGeExtents2d& e) const { return isEqualTo(e); }
  bool operator!=(const OdGeExtents2d& e) const { return !isEqualTo(e); }
  bool isEqualTo(const OdGeExtents2d& e, const OdGeTol& tol = OdGeGlobals::tolerance) const;

private:
  OdGePoint2d m_min;
  OdGePoint2d m_max;
};
