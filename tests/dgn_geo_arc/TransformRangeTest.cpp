// A moved or scaled curve takes its stored range along: the range is what
// extents answer from and what readers of the saved file cull by.
#include <gtest/gtest.h>

#include <functional>

#include "ArcFixtures.h"
#include "OdGeExtents3d.h"
#include "geometry/DgArcElements.h"

using namespace geoarc;

namespace
{
class TransformedRanges : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(TransformedRanges, CurvesAndConesAnswerTheExtentsOfWhereTheyWent)
{
  struct Case
  {
    const char* name;
    std::function<OdDgElementPtr()> make;
    OdGePoint3d low, high; // after scaling by 2 and moving by (1000, -500, 0)
  };
  const Case cases[] = {
      {"arc 2d", [] { return OdDgElementPtr(arc2d(2, 2, 0, OdGePoint2d(0, 0), 0, 2 * kPi)); },
       OdGePoint3d(996, -504, 0), OdGePoint3d(1004, -496, 0)},
      {"arc 3d", [] { return OdDgElementPtr(arc3d(2, 2, rotationAboutZ(0), OdGePoint3d(0, 0, 5), 0, 2 * kPi)); },
       OdGePoint3d(996, -504, 10), OdGePoint3d(1004, -496, 10)},
      {"ellipse 2d", [] { return OdDgElementPtr(ellipse2d(3, 1, 0, OdGePoint2d(0, 0))); },
       OdGePoint3d(994, -502, 0), OdGePoint3d(1006, -498, 0)},
      {"ellipse 3d", [] { return OdDgElementPtr(ellipse3d(3, 1, rotationAboutZ(0), OdGePoint3d(0, 0, 0))); },
       OdGePoint3d(994, -502, 0), OdGePoint3d(1006, -498, 0)},
      {"cone", [] { return OdDgElementPtr(cone(OdGePoint3d(0, 0, 0), 1, OdGePoint3d(0, 0, 10), 1)); },
       OdGePoint3d(998, -502, 0), OdGePoint3d(1002, -498, 20)},
  };
  const OdGeMatrix3d move =
      OdGeMatrix3d::translation(OdGeVector3d(1000, -500, 0)) * OdGeMatrix3d::scaling(2.0, OdGePoint3d::kOrigin);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = c.make();
    // A range as a file gave it, around the element where it stood.
    const OdInt64 before[6] = {-10, -10, -10, 20, 20, 20};
    ASSERT_EQ(e->setRange(before, true), eOk);
    ASSERT_EQ(e->transformBy(move), eOk);
    // The stored range, as the element keeps it after the move.
    OdGeExtents3d got;
    ASSERT_EQ(e->getExtentsWithoutDrawing(got), eOk);
    // Whole units: the low corner rounded down, the size rounded up.
    for (int axis = 0; axis < 3; ++axis)
    {
      EXPECT_LE(got.minPoint()[axis], c.low[axis]) << axis;
      EXPECT_GT(got.minPoint()[axis], c.low[axis] - 1.0 - 1e-9) << axis;
      EXPECT_GE(got.maxPoint()[axis], c.high[axis]) << axis;
      EXPECT_LT(got.maxPoint()[axis], c.high[axis] + 2.0 + 1e-9) << axis;
    }
  }
}

TEST_F(TransformedRanges, AnElementMovedBeyondTheIntegerRangeKeepsTheRangeItHad)
{
  OdSmartPtr<OdDgArc2d> a = arc2d(2, 2, 0, OdGePoint2d(0, 0), 0, 2 * kPi);
  const OdInt64 before[6] = {-3, -3, 0, 6, 6, 0};
  ASSERT_EQ(a->setRange(before, true), eOk);
  ASSERT_EQ(a->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1e20, 0, 0))), eOk);
  OdGeExtents3d got;
  ASSERT_EQ(a->getExtentsWithoutDrawing(got), eOk);
  EXPECT_EQ(got.minPoint(), OdGePoint3d(-3, -3, 0));
  EXPECT_EQ(got.maxPoint(), OdGePoint3d(3, 3, 0));
}
