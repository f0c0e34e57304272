// Extents: the empty box, growing, merging, containment and transformation.

#include <gtest/gtest.h>

#include <cmath>

#include "OdGeExtents2d.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"

TEST(GeExtents3d, NewBoxIsEmptyWithTheSentinelCorners)
{
  // The corners start inverted, min at 1e20 and max at -1e20. That order marks the box as empty,
  // and it then contains no point and is disjoint even from a box around the origin.
  const OdGeExtents3d e;
  EXPECT_FALSE(e.isValidExtents());
  EXPECT_EQ(e.minPoint().x, 1e20);
  EXPECT_EQ(e.maxPoint().z, -1e20);
  EXPECT_FALSE(e.contains(OdGePoint3d::kOrigin));
  EXPECT_TRUE(e.isDisjoint(OdGeExtents3d(OdGePoint3d(-1, -1, -1), OdGePoint3d(1, 1, 1))));
}

TEST(GeExtents3d, OnePointMakesADegenerateValidBox)
{
  OdGeExtents3d e;
  e.addPoint(OdGePoint3d(1, 2, 3));
  // Min equal to max counts as valid; only an inverted box is empty.
  EXPECT_TRUE(e.isValidExtents());
  EXPECT_TRUE(e.minPoint().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(e.maxPoint().isEqualTo(OdGePoint3d(1, 2, 3)));
  // Coordinates grow independently: x = -1 lowers the min, y = 5 raises the max, and z = 3 changes
  // neither.
  e.addPoint(OdGePoint3d(-1, 5, 3));
  EXPECT_TRUE(e.minPoint().isEqualTo(OdGePoint3d(-1, 2, 3)));
  EXPECT_TRUE(e.maxPoint().isEqualTo(OdGePoint3d(1, 5, 3)));
}

TEST(GeExtents3d, InvalidInputsDoNotCorruptTheBox)
{
  OdGeExtents3d e(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
  const OdGeExtents3d before = e;
  e.addExt(OdGeExtents3d());                        // empty box adds nothing
  e.addPoint(OdGePoint3d(std::nan(""), 0, 0));      // NaN point ignored
  e.addPoint(OdGePoint3d(HUGE_VAL, 0, 0));          // infinite point ignored
  EXPECT_TRUE(e.isEqualTo(before));

  OdGeExtents3d empty;
  empty.addExt(OdGeExtents3d());
  // Rotating the sentinel corners like real points would give a huge, correctly ordered box that
  // passes as valid, so an empty box has to be left as it is.
  empty.transformBy(OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis));
  empty.expandBy(OdGeVector3d(1, 1, 1));
  EXPECT_FALSE(empty.isValidExtents());
  EXPECT_EQ(empty.minPoint().x, 1e20);
}

TEST(GeExtents3d, MergeContainAndIntersect)
{
  OdGeExtents3d a(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 2, 2));
  const OdGeExtents3d b(OdGePoint3d(1, 1, 1), OdGePoint3d(3, 3, 3));
  const OdGeExtents3d far(OdGePoint3d(5, 5, 5), OdGePoint3d(6, 6, 6));
  EXPECT_TRUE(a.intersects(b));
  EXPECT_TRUE(a.isDisjoint(far));
  // Takes the larger of the mins and the smaller of the maxes. With the far box that gives min 5
  // and max 2, which is inverted and so reads as empty.
  const OdGeExtents3d common = a.intersectWith(b);
  EXPECT_TRUE(common.isEqualTo(OdGeExtents3d(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2))));
  EXPECT_FALSE(a.intersectWith(far).isValidExtents());
  a.addExt(b);
  EXPECT_TRUE(a.contains(b));
  // This point was in neither box before the merge, but the merged box spans 0 to 3 on each axis.
  // It also lies on the face x = 3, which counts as inside.
  EXPECT_TRUE(a.contains(OdGePoint3d(3, 0, 1.5)));
  EXPECT_FALSE(a.contains(OdGePoint3d(3.1, 0, 1.5)));
}

TEST(GeExtents3d, TransformUsesAllEightCorners)
{
  // A unit cube turned 45 degrees about Z: the box widens to the diagonal.
  OdGeExtents3d e(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
  // In the plane (1,0) goes to (h,h), (0,1) to (-h,h) and (1,1) to (0,2h). Turning only the min
  // and max corners would give x from 0 to 0 and lose the width.
  e.transformBy(OdGeMatrix3d::rotation(OdQuarterPI, OdGeVector3d::kZAxis));
  const double h = std::sqrt(2.0) / 2.0;
  EXPECT_NEAR(e.minPoint().x, -h, 1e-12);
  EXPECT_NEAR(e.maxPoint().x, h, 1e-12);
  EXPECT_NEAR(e.minPoint().y, 0.0, 1e-12);
  EXPECT_NEAR(e.maxPoint().y, 2 * h, 1e-12);
  EXPECT_NEAR(e.maxPoint().z, 1.0, 1e-12);

  // Mirroring swaps the corners; the result is still ordered.
  OdGeExtents3d m(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  m.transformBy(OdGeMatrix3d::scaling(-1.0));
  EXPECT_TRUE(m.isEqualTo(OdGeExtents3d(OdGePoint3d(-4, -5, -6), OdGePoint3d(-1, -2, -3))));
}

TEST(GeExtents2d, SameRulesInThePlane)
{
  OdGeExtents2d e;
  EXPECT_FALSE(e.isValidExtents());
  e.addPoint(OdGePoint2d(1, 1));
  e.addPoint(OdGePoint2d(3, 2));
  // A quarter turn takes (x, y) to (-y, x), so (1,1) becomes (-1,1) and (3,2) becomes (-2,3).
  e.transformBy(OdGeMatrix2d::rotation(OdHalfPI));
  EXPECT_NEAR(e.minPoint().x, -2, 1e-12);
  EXPECT_NEAR(e.maxPoint().x, -1, 1e-12);
  EXPECT_NEAR(e.minPoint().y, 1, 1e-12);
  EXPECT_NEAR(e.maxPoint().y, 3, 1e-12);
  OdGeExtents2d empty;
  empty.transformBy(OdGeMatrix2d::scaling(2.0));
  EXPECT_FALSE(empty.isValidExtents());
}

TEST(GeExtents, EachAxisSeparatesAndBoundsWithinTolerance)
{
  // A gap along any one axis alone makes the boxes disjoint; a gap below the
  // tolerance does not.
  const OdGeExtents3d unit(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
  const OdGeTol tol(1e-3);
  for (unsigned axis = 0; axis < 3; ++axis)
  {
    OdGePoint3d lo(0, 0, 0), hi(1, 1, 1);
    // The other two axes overlap fully, so only this one can separate the boxes. The gap of 0.01
    // exceeds the tolerance of 0.001, and the later gap of 0.0005 does not.
    lo[axis] = 1.01;
    hi[axis] = 2.0;
    EXPECT_TRUE(unit.isDisjoint(OdGeExtents3d(lo, hi), tol)) << axis;
    lo[axis] = 1.0005;
    EXPECT_FALSE(unit.isDisjoint(OdGeExtents3d(lo, hi), tol)) << axis;
    OdGePoint3d p(0.5, 0.5, 0.5);
    p[axis] = -0.0005;
    EXPECT_TRUE(unit.contains(p, tol)) << axis;
    p[axis] = -0.01;
    EXPECT_FALSE(unit.contains(p, tol)) << axis;
  }
  const OdGeExtents2d square(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  EXPECT_TRUE(square.isDisjoint(OdGeExtents2d(OdGePoint2d(0, 1.5), OdGePoint2d(1, 2))));
  EXPECT_FALSE(square.contains(OdGePoint2d(0.5, 1.5)));
  EXPECT_TRUE(square.intersectWith(OdGeExtents2d(OdGePoint2d(0.5, -1), OdGePoint2d(2, 0.5)))
                  .isEqualTo(OdGeExtents2d(OdGePoint2d(0.5, 0), OdGePoint2d(1, 0.5))));
}

TEST(GeExtents, ComparingSetSortsEachCoordinate)
{
  OdGeExtents3d e;
  // Each result corner mixes both inputs: the min takes x and z from the second point and y from
  // the first.
  e.comparingSet(OdGePoint3d(4, 1, 6), OdGePoint3d(2, 5, 3));
  EXPECT_TRUE(e.isEqualTo(OdGeExtents3d(OdGePoint3d(2, 1, 3), OdGePoint3d(4, 5, 6))));
  OdGeExtents2d f;
  f.comparingSet(OdGePoint2d(4, 1), OdGePoint2d(2, 5));
  EXPECT_TRUE(f.isEqualTo(OdGeExtents2d(OdGePoint2d(2, 1), OdGePoint2d(4, 5))));
  // A non-finite point never enters a box.
  f.addPoint(OdGePoint2d(NAN, 100));
  // The point is dropped whole. Skipping only its NaN coordinate would have raised the max y to
  // 100.
  EXPECT_EQ(f.maxPoint().y, 5);

  // The box's own corners may be passed in.
  OdGeExtents3d g(OdGePoint3d(1, 2, 3), OdGePoint3d(7, 8, 9));
  // If the argument refers to the box's own corner, both inputs must be read before either corner
  // is written. Otherwise x would become 0 first and the max would lose its 1.
  g.comparingSet(g.minPoint(), OdGePoint3d(0, 5, 10));
  EXPECT_TRUE(g.isEqualTo(OdGeExtents3d(OdGePoint3d(0, 2, 3), OdGePoint3d(1, 5, 10))));
  OdGeExtents2d h(OdGePoint2d(1, 2), OdGePoint2d(7, 8));
  h.comparingSet(h.maxPoint(), OdGePoint2d(9, 0));
  EXPECT_TRUE(h.isEqualTo(OdGeExtents2d(OdGePoint2d(7, 0), OdGePoint2d(9, 8))));
}
