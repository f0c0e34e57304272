// The add and the take-back of vertex deltas every element kind with a
// vertex linkage shares.
#include <gtest/gtest.h>

#include "V7LinkageTestKit.h"
#include "OdGePoint3d.h"
#include "v7io/linkages/IsffLinkages.h"

using namespace v7link;

namespace
{
// A 2D area's vertex linkage of the given values (pairs when they fit).
Words vertexArea(const std::vector<std::uint16_t>& values)
{
  std::vector<std::uint16_t> content = {static_cast<std::uint16_t>(values.size()), 0};
  content.insert(content.end(), values.begin(), values.end());
  return userLinkage(0x51A9, content);
}
} // namespace

TEST(V7VertexDeltas, AddAndTakeBackWhenTheDeltasFitThePoints)
{
  struct Case
  {
    const char* name;
    std::vector<std::uint16_t> values;
    int count;
    bool fits;
    OdGePoint3d firstMoved; // the first point after the add, from (10, 20, 30)
  };
  const Case cases[] = {
    {"pairs of two points", {32767, static_cast<std::uint16_t>(-32767), 0, 3}, 2, true, {11.0, 19.0, 30.0}},
    {"triplets of one point", {32767, 0, 32767}, 1, true, {11.0, 20.0, 31.0}},
    {"three values for two points", {1, 2, 3}, 2, false, {10.0, 20.0, 30.0}},
    {"no point", {1, 2}, 0, false, {10.0, 20.0, 30.0}},
  };
  for (const Case& c : cases)
  {
    Split s(vertexArea(c.values));
    ASSERT_EQ(1u, s.size()) << c.name;
    EXPECT_EQ(c.fits, fittingVertexDeltas(s.list, c.count) != nullptr) << c.name;
    OdGePoint3d points[2] = {{10.0, 20.0, 30.0}, {10.0, 20.0, 30.0}};
    EXPECT_EQ(c.fits, addVertexDeltas(s.list, points, c.count)) << c.name;
    EXPECT_DOUBLE_EQ(c.firstMoved.x, points[0].x) << c.name;
    EXPECT_DOUBLE_EQ(c.firstMoved.y, points[0].y) << c.name;
    EXPECT_DOUBLE_EQ(c.firstMoved.z, points[0].z) << c.name;
    // The take-back gives the points as they were read.
    EXPECT_EQ(c.fits, takeVertexDeltas(s.list, points, c.count)) << c.name;
    for (const OdGePoint3d& p : points)
    {
      EXPECT_DOUBLE_EQ(10.0, p.x) << c.name;
      EXPECT_DOUBLE_EQ(20.0, p.y) << c.name;
      EXPECT_DOUBLE_EQ(30.0, p.z) << c.name;
    }
  }
  // A list without a vertex linkage moves nothing.
  CBaseAttribArray none;
  OdGePoint3d p(1.0, 2.0, 3.0);
  EXPECT_FALSE(addVertexDeltas(none, &p, 1));
  EXPECT_EQ(OdGePoint3d(1.0, 2.0, 3.0), p);
}

TEST(V7VertexDeltas, ARelativePointCountsFromTheFirstDelta)
{
  const IsffDeltaPoint first{100, -100, 0}, second{200, 32767, -32767};
  IsffAssocPoint p;
  addVertexDelta(p, second, &first);
  EXPECT_DOUBLE_EQ(100.0 / 32767.0, p.x);
  // The difference does not fit 16 bits and is not cut to them.
  EXPECT_DOUBLE_EQ(32867.0 / 32767.0, p.y);
  EXPECT_DOUBLE_EQ(-1.0, p.z);
  takeVertexDelta(p, second, &first);
  EXPECT_DOUBLE_EQ(0.0, p.x);
  EXPECT_DOUBLE_EQ(0.0, p.y);
  EXPECT_DOUBLE_EQ(0.0, p.z);
}
