// OdGeExtents3d: an axis-aligned box. A new box is empty (invalid): its
// minimum is (1e20, 1e20, 1e20) and its maximum (-1e20, -1e20, -1e20), so the
// first point added becomes both corners.
#pragma once

#include "OdGePoint3d.h"

class OdGeMatrix3d;

class OdGeExtents3d
{
public:
  constexpr OdGeExtents3d() : m_min(1.e20, 1.e20, 1.e20), m_max(-1.e20, -1.e20, -1.e20) {}
  constexpr OdGeExtents3d(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint)
    : m_min(minPoint), m_max(maxPoint) {}

  static const OdGeExtents3d kInvalid;

  const OdGePoint3d& minPoint() const { return m_min; }
  const OdGePoint3d& maxPoint() const { return m_max; }
  OdGePoint3d center() const;
  OdGeVector3d diagonal() const { return m_max - m_min; }

  // Stores the corners as given (no sorting).
  void set(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint);
  // Sorts the coordinates of two opposite corners into minimum and maximum.
  void comparingSet(const OdGePoint3d& p1, const OdGePoint3d& p2);

  // Valid when the minimum is not above the maximum on any axis.
  bool isValidExtents() const;

  // Grows the box to hold the point. Non-finite points are ignored: a NaN
  // would make every later comparison false and freeze the box.
  OdGeExtents3d& addPoint(const OdGePoint3d& p);
  OdGeExtents3d& addPoints(const OdGePoint3d* points, unsigned count);
  // Grows the box to hold another one; an invalid box adds nothing.
  OdGeExtents3d& addExt(const OdGeExtents3d& e);
  // Moves both corners outward (inward for negative components); a box that
  // turns inside out becomes invalid.
  OdGeExtents3d& expandBy(const OdGeVector3d& v);

  bool contains(const OdGePoint3d& p, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool contains(const OdGeExtents3d& e, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  // Disjoint when separated by more than tol on some axis; invalid boxes are
  // disjoint from everything.
  bool isDisjoint(const OdGeExtents3d& e, const OdGeTol& tol = OdGeGlobals::tolerance) const;
  bool intersects(const OdGeExtents3d& e, const OdGeTol& tol = OdGeGlobals::tolerance) const { return !isDisjoint(e, tol); }
  // The common box; invalid when there is none.
  OdGeExtents3d intersectWith(const OdGeExtents3d& e) const;

  // Replaces the box by the box of its 8 transformed corners. An invalid box
  // stays invalid (its sentinel corners would otherwise become real ones).
  OdGeExtents3d& transformBy(const OdGeMatrix3d& m);

  bool operator==(const OdGeExtents3d& e) const { return isEqualTo(e); }
  bool operator!=(const OdGeExtents3d& e) const { return !isEqualTo(e); }
  bool isEqualTo(const OdGeExtents3d& e, const OdGeTol& tol = OdGeGlobals::tolerance) const;

private:
  OdGePoint3d m_min;
  OdGePoint3d m_max;
};
