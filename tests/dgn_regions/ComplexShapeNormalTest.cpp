// The outline and plane of a complex shape, as the grouped-hole drawing
// takes a complex shape member for a loop.
#include "RegionFixtures.h"

#include <cmath>

#include "cells/DgAssocRegionElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"

namespace
{
class DgComplexShapeNormal : public regions::Fixture
{
};
} // namespace

TEST_F(DgComplexShapeNormal, AComplexShapeGivesItsOutlineAndItsPlane)
{
  // A triangle in the plane x = 2: its normal is the x axis, either way.
  OdSmartPtr<OdDgComplexShape> shape = regions::make<OdDgComplexShape>();
  add(shape);
  const OdGePoint3d a(2, 0, 0), b(2, 4, 0), c(2, 0, 3);
  for (const auto& seg : {std::make_pair(a, b), std::make_pair(b, c), std::make_pair(c, a)})
    shape->add(line(seg.first, seg.second).get());
  std::vector<OdGePoint3d> points;
  OdGeVector3d normal;
  ASSERT_TRUE(odDgComplexShapeNormal(shape.get(), nullptr, points, normal));
  ASSERT_GE(points.size(), 3u);
  for (const OdGePoint3d& p : points)
    EXPECT_NEAR(p.x, 2.0, 1e-9);
  EXPECT_NEAR(std::fabs(normal.x), 1.0, 1e-9);
  EXPECT_NEAR(normal.y, 0.0, 1e-9);
  EXPECT_NEAR(normal.z, 0.0, 1e-9);
}

TEST_F(DgComplexShapeNormal, AnythingElseAnswersNoWithTheZAxis)
{
  std::vector<OdGePoint3d> points;
  OdGeVector3d normal(1, 2, 3);
  OdSmartPtr<OdDgLine3d> l = line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5));
  EXPECT_FALSE(odDgComplexShapeNormal(l.get(), nullptr, points, normal));
  EXPECT_EQ(normal, OdGeVector3d::kZAxis);
  normal = OdGeVector3d(1, 2, 3);
  EXPECT_FALSE(odDgComplexShapeNormal(nullptr, nullptr, points, normal));
  EXPECT_EQ(normal, OdGeVector3d::kZAxis);
  // A complex shape without members has no start point.
  OdSmartPtr<OdDgComplexShape> empty = regions::make<OdDgComplexShape>();
  add(empty);
  normal = OdGeVector3d(1, 2, 3);
  EXPECT_FALSE(odDgComplexShapeNormal(empty.get(), nullptr, points, normal));
  EXPECT_EQ(normal, OdGeVector3d::kZAxis);
}
