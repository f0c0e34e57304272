// Integer element ranges: widening, validity, conversions and the ranges
// of rotated boxes and rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "record/DgIntRange.h"
#include "OdError.h"

namespace
{
// Checks an integer box that is held as a low corner plus sizes, so the high corner comes from
// adding the two. The helpers write and compare the six fields in one fixed order, low corner
// first and then sizes. The tests widen ranges, probe validity and the 64-bit limits, convert to
// and from boxes of doubles, and find the axis-aligned range of turned shapes.
IntRange make(OdInt64 lx, OdInt64 ly, OdInt64 lz, OdInt64 sx, OdInt64 sy, OdInt64 sz)
{
  IntRange r;
  r.lowX = lx;
  r.lowY = ly;
  r.lowZ = lz;
  r.sizeX = sx;
  r.sizeY = sy;
  r.sizeZ = sz;
  return r;
}

void expectRange(const IntRange& r, OdInt64 lx, OdInt64 ly, OdInt64 lz, OdInt64 sx, OdInt64 sy, OdInt64 sz)
{
  EXPECT_EQ(r.lowX, lx);
  EXPECT_EQ(r.lowY, ly);
  EXPECT_EQ(r.lowZ, lz);
  EXPECT_EQ(r.sizeX, sx);
  EXPECT_EQ(r.sizeY, sy);
  EXPECT_EQ(r.sizeZ, sz);
}
} // namespace

TEST(DgIntRange, PointsAndRangesWidenIt)
{
  IntRange r;
  // Coordinates are cut toward zero, not floored: -1.9 gives -1, where flooring would give -2.
  r.setToPoint(OdGePoint3d(1.9, -1.9, 0));
  expectRange(r, 1, -1, 0, 0, 0, 0);

  r = make(0, 0, 0, 10, 10, 0);
  // The far side stays put when the low side moves: x ran from 0 to 10, so a low of -5 makes the
  // size 15.
  r.addPoint(OdGePoint3d(-5, 20, 0));
  expectRange(r, -5, 0, 0, 15, 20, 0);
  r.addPoint2d(OdGePoint2d(3, 3)); // inside: no change
  expectRange(r, -5, 0, 0, 15, 20, 0);

  IntRange other = make(-10, 5, -2, 1, 100, 4);
  // The union is taken on corners: y ends at 5 + 100 = 105, and z runs from -2 to 2.
  r.addRange(other);
  expectRange(r, -10, 0, -2, 20, 105, 4);

  // Far corners saturate rather than wrap.
  IntRange far = make(std::numeric_limits<OdInt64>::max() - 1, 0, 0, 0, 0, 0);
  far.addPoint(OdGePoint3d(-4e18, 0, 0));
  EXPECT_EQ(far.sizeX, std::numeric_limits<OdInt64>::max());
  EXPECT_TRUE(far.isValid());
}

TEST(DgIntRange, ValidityDefinitionAndOverflow)
{
  EXPECT_TRUE(make(0, 0, 0, 1, 1, 0).isValid());
  EXPECT_FALSE(make(0, 0, 0, 1, 1, -1).isValid());

  IntRange r = make(0, 0, std::numeric_limits<OdInt64>::max(), 1, 1, 0);
  EXPECT_TRUE(r.isDefined(false));
  EXPECT_FALSE(r.isDefined(true));
  EXPECT_FALSE(make(std::numeric_limits<OdInt64>::min(), 0, 0, 1, 1, 1).isDefined(false));
  EXPECT_FALSE(make(0, 0, 0, -1, 1, 1).isDefined(false));

  // The last value is 2^63, one more than the largest OdInt64. That maximum rounds up to the same
  // double, so a plain "greater than" check would let it through.
  for (double bad : {1e19, -1e19, 9223372036854775808.0})
  {
    IntRange w;
    try
    {
      w.addPoint(OdGePoint3d(0, bad, 0));
      // Reached only when nothing was thrown; without it the test would pass silently.
      ADD_FAILURE() << bad;
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eArithmeticOverflow);
    }
  }
  // Unchecked conversions saturate; not-a-number is the smallest value.
  IntRange s;
  s.setToPoint(OdGePoint3d(1e30, -1e30, std::nan("")));
  expectRange(s, std::numeric_limits<OdInt64>::max(), std::numeric_limits<OdInt64>::min(),
              std::numeric_limits<OdInt64>::min(), 0, 0, 0);
}

TEST(DgIntRange, BoxConversions)
{
  OdGeExtents3d box;
  make(1, 2, 3, 4, 5, 6).toBox(box);
  EXPECT_EQ(box.minPoint(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(box.maxPoint(), OdGePoint3d(5, 7, 9));
  IntRange r;
  // The size is the truncated difference of the original corners, not of the cut ones: 3.7 -
  // (-1.5) = 5.2 gives 5, while 3 - (-1) would give 4.
  r.fromBox(OdGeExtents3d(OdGePoint3d(-1.5, 0.5, 2), OdGePoint3d(3.7, 4.4, 2)));
  expectRange(r, -1, 0, 2, 5, 3, 0);
}

TEST(DgIntRange, RotatedShapes)
{
  const double quarter = std::acos(0.0);
  IntRange r;
  // A quarter turn about z: the box from (10, 0, 0) of size 4 x 2 x 0
  // covers x in [8, 10] and y in [0, 4].
  OdGeQuaternion q;
  // A quaternion holds half the turn, so a quarter turn uses an eighth in both terms.
  q.w = std::cos(quarter / 2);
  q.z = std::sin(quarter / 2);
  odDgBoxRange(r, OdGePoint3d(10, 0, 0), OdGePoint3d(4, 2, 0), q);
  expectRange(r, 8, 0, 0, 2, 4, 0);

  // The identity with a depth: the whole box.
  odDgBoxRange(r, OdGePoint3d(0, 0, 0), OdGePoint3d(3, 4, 5), OdGeMatrix3d());
  expectRange(r, 0, 0, 0, 3, 4, 5);

  odDgCentredBoxRange(r, OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 6), OdGeMatrix3d());
  expectRange(r, -2, -1, -3, 4, 2, 6);
  odDgCentredBoxRange(r, OdGePoint3d(0, 0, 10), OdGePoint3d(4, 2, 0), q);
  expectRange(r, -1, -2, 10, 2, 4, 0);

  // The corner stays fixed: the edge to (4, 0) turns to (0, 4) and the edge to (0, 2) turns to
  // (-2, 0).
  odDgRectangleRange(r, OdGePoint2d(0, 0), 4, 2, quarter);
  expectRange(r, -2, 0, 0, 2, 4, 0);
  odDgCentredRectangleRange(r, OdGePoint2d(100, 100), 10, 20, 0.0);
  expectRange(r, 95, 90, 0, 10, 20, 0);

  EXPECT_THROW(odDgRectangleRange(r, OdGePoint2d(1e19, 0), 1, 1, 0), OdError);
}
