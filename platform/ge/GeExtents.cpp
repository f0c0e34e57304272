// Axis-aligned boxes in the plane and in space. Both keep the same rules
// coordinate by coordinate, so the work is written once over the corners.

#include <algorithm>
#include <cmath>

#include "OdGeExtents2d.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"

// Keeps a box as a low and a high corner and counts it as valid only while low does not exceed
// high on every axis. The templates below do the per-axis work for both dimensions, and the
// members pass them their own corners. Points added singly, in arrays, from another box or from
// transformed corners all end in include, which also starts empty axes. Containment, overlap,
// expansion and transformation test validity first, since the reversed corners of an empty box
// would otherwise enter the arithmetic as real coordinates.
const OdGeExtents3d OdGeExtents3d::kInvalid;
const OdGeExtents2d OdGeExtents2d::kInvalid;

namespace
{
  // The argument only picks the overload and its value is never read, so a point not yet filled in
  // will do, as in overlap.
  constexpr unsigned dimsOf(const OdGePoint2d&) { return 2; }
  constexpr unsigned dimsOf(const OdGePoint3d&) { return 3; }

  template <class P>
  void sortedCorners(const P& p1, const P& p2, P& lo, P& hi)
  {
    // The corners may be the box's own (ext.comparingSet(ext.maxPoint(), p)):
    // read both before writing either.
    for (unsigned i = 0; i < dimsOf(lo); ++i)
    {
      const double a = p1[i];
      const double b = p2[i];
      lo[i] = std::min(a, b);
      hi[i] = std::max(a, b);
    }
  }

  template <class P>
  bool ordered(const P& lo, const P& hi)
  {
    // Equal coordinates pass, so a single point or a flat box is valid; the negated test makes a
    // NaN coordinate fail.
    for (unsigned i = 0; i < dimsOf(lo); ++i)
      if (!(lo[i] <= hi[i]))
        return false;
    return true;
  }

  // A point with a non-finite coordinate is left out: it would make the box
  // useless for everything drawn after it.
  template <class P>
  void include(const P& p, P& lo, P& hi)
  {
    // Every coordinate is tested before any is written, so (5, NaN) leaves x untouched too.
    for (unsigned i = 0; i < dimsOf(p); ++i)
      if (!std::isfinite(p[i]))
        return;
    // An axis that holds nothing yet (low above high, as in a new box)
    // takes the point as it is: the empty box's corners at +-1e20 must not
    // clip geometry that lies beyond them.
    for (unsigned i = 0; i < dimsOf(p); ++i)
    {
      // With low 1e20 and high -1e20, adding 3e20 by min and max alone would leave low at 1e20.
      if (lo[i] > hi[i])
      {
        lo[i] = hi[i] = p[i];
        continue;
      }
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }

  template <class P>
  bool inside(const P& p, const P& lo, const P& hi, double t)
  {
    // The tolerance widens each axis separately: with 0..10 on both axes and t = 0.5, the point
    // (10.5, 10.5) is still inside, though it is farther than 0.5 from the corner.
    for (unsigned i = 0; i < dimsOf(p); ++i)
      if (!(p[i] >= lo[i] - t && p[i] <= hi[i] + t))
        return false;
    return true;
  }

  template <class P>
  bool apart(const P& lo1, const P& hi1, const P& lo2, const P& hi2, double t)
  {
    // A gap on one axis is enough to separate the boxes. The comparisons are strict, so with t = 0
    // the ranges 0..10 and 10..20 are not apart.
    for (unsigned i = 0; i < dimsOf(lo1); ++i)
      if (lo2[i] > hi1[i] + t || hi2[i] < lo1[i] - t)
        return true;
    return false;
  }

  template <class Ext, class P>
  Ext overlap(const P& lo1, const P& hi1, const P& lo2, const P& hi2)
  {
    P lo, hi;
    for (unsigned i = 0; i < dimsOf(lo); ++i)
    {
      // 0..10 and 6..15 give 6..10, while 0..4 and 6..10 give the reversed range 6..4, which the
      // validity test below turns into an empty box.
      lo[i] = std::max(lo1[i], lo2[i]);
      hi[i] = std::min(hi1[i], hi2[i]);
    }
    const Ext r(lo, hi);
    return r.isValidExtents() ? r : Ext();
  }

  // The box of the transformed corners: exact for any affine map.
  template <class Ext, class P, class M>
  Ext transformedBox(const P& lo, const P& hi, const M& m)
  {
    Ext e;
    for (unsigned k = 0; k < (1u << dimsOf(lo)); ++k)
    {
      P c;
      // Bit i of k chooses the high or low value on axis i: in space, k = 5 (binary 101) takes
      // high x, low y and high z.
      for (unsigned i = 0; i < dimsOf(lo); ++i)
        c[i] = (k >> i) & 1 ? hi[i] : lo[i];
      e.addPoint(c.transformBy(m));
    }
    return e;
  }
}

// ---- OdGeExtents3d -------------------------------------------------------

OdGePoint3d OdGeExtents3d::center() const { return m_min + (m_max - m_min) * 0.5; }

// Stores the corners unordered and unchecked, so a reversed pair makes the box invalid;
// comparingSet is the one that sorts.
void OdGeExtents3d::set(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint)
{
  m_min = minPoint;
  m_max = maxPoint;
}

void OdGeExtents3d::comparingSet(const OdGePoint3d& p1, const OdGePoint3d& p2) { sortedCorners(p1, p2, m_min, m_max); }

bool OdGeExtents3d::isValidExtents() const { return ordered(m_min, m_max); }

OdGeExtents3d& OdGeExtents3d::addPoint(const OdGePoint3d& p)
{
  include(p, m_min, m_max);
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
  // The corners of an empty box may be finite numbers, which addPoint would accept as real points.
  if (e.isValidExtents())
  {
    addPoint(e.m_min);
    addPoint(e.m_max);
  }
  return *this;
}

// Negative components shrink the box and can empty it: 0..10 expanded by -6 becomes 6..4, which
// later calls treat as invalid.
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
  return isValidExtents() && inside(p, m_min, m_max, tol.equalPoint());
}

bool OdGeExtents3d::contains(const OdGeExtents3d& e, const OdGeTol& tol) const
{
  return e.isValidExtents() && contains(e.m_min, tol) && contains(e.m_max, tol);
}

// An invalid box is disjoint from everything, itself included.
bool OdGeExtents3d::isDisjoint(const OdGeExtents3d& e, const OdGeTol& tol) const
{
  return !isValidExtents() || !e.isValidExtents() || apart(m_min, m_max, e.m_min, e.m_max, tol.equalPoint());
}

OdGeExtents3d OdGeExtents3d::intersectWith(const OdGeExtents3d& e) const
{
  if (!isValidExtents() || !e.isValidExtents())
    return OdGeExtents3d();
  return overlap<OdGeExtents3d>(m_min, m_max, e.m_min, e.m_max);
}

OdGeExtents3d& OdGeExtents3d::transformBy(const OdGeMatrix3d& m)
{
  // The new box is built completely from the old corners before it is assigned, so the references
  // passed in stay good throughout.
  if (isValidExtents())
    *this = transformedBox<OdGeExtents3d>(m_min, m_max, m);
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

void OdGeExtents2d::comparingSet(const OdGePoint2d& p1, const OdGePoint2d& p2) { sortedCorners(p1, p2, m_min, m_max); }

bool OdGeExtents2d::isValidExtents() const { return ordered(m_min, m_max); }

OdGeExtents2d& OdGeExtents2d::addPoint(const OdGePoint2d& p)
{
  include(p, m_min, m_max);
  return *this;
}

// A null array adds nothing, whatever the count.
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
  return isValidExtents() && inside(p, m_min, m_max, tol.equalPoint());
}

// Two corners suffice because both boxes are aligned to the axes; an empty box is contained in
// none.
bool OdGeExtents2d::contains(const OdGeExtents2d& e, const OdGeTol& tol) const
{
  return e.isValidExtents() && contains(e.m_min, tol) && contains(e.m_max, tol);
}

bool OdGeExtents2d::isDisjoint(const OdGeExtents2d& e, const OdGeTol& tol) const
{
  return !isValidExtents() || !e.isValidExtents() || apart(m_min, m_max, e.m_min, e.m_max, tol.equalPoint());
}

// Takes no tolerance, so boxes separated by a gap within the tolerance are not disjoint to
// isDisjoint yet have an empty intersection here.
OdGeExtents2d OdGeExtents2d::intersectWith(const OdGeExtents2d& e) const
{
  if (!isValidExtents() || !e.isValidExtents())
    return OdGeExtents2d();
  return overlap<OdGeExtents2d>(m_min, m_max, e.m_min, e.m_max);
}

OdGeExtents2d& OdGeExtents2d::transformBy(const OdGeMatrix2d& m)
{
  if (isValidExtents())
    *this = transformedBox<OdGeExtents2d>(m_min, m_max, m);
  return *this;
}

// Compares corners without a validity test, so two invalid boxes with different reversed corners
// can be unequal.
bool OdGeExtents2d::isEqualTo(const OdGeExtents2d& e, const OdGeTol& tol) const
{
  return m_min.isEqualTo(e.m_min, tol) && m_max.isEqualTo(e.m_max, tol);
}
