// Planar polygon cut by a plane and clean-up of self-intersecting outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "OdGiPlanarPolygons.h"

namespace
{
std::vector<OdGePoint3d> toVector(const OdGePoint3dArray& a) { return std::vector<OdGePoint3d>(a.begin(), a.end()); }

// Signed area about the normal.
double areaAbout(const OdGePoint3dArray& loop, const OdGeVector3d& normal)
{
  OdGeVector3d sum;
  for (unsigned i = 0; i < loop.size(); ++i)
  {
    const OdGeVector3d a = loop[i].asVector();
    const OdGeVector3d b = loop[(i + 1) % loop.size()].asVector();
    sum += a.crossProduct(b);
  }
  return sum.dotProduct(normal) / 2.0;
}

bool samePoints(const std::vector<OdGePoint3d>& got, const std::vector<OdGePoint3d>& want)
{
  if (got.size() != want.size())
    return false;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (!got[i].isEqualTo(want[i], OdGeTol(1e-9)))
      return false;
  return true;
}
} // namespace

TEST(PlanarPolygonCut, KeepsTheSideTheNormalPointsTo)
{
  const OdGePoint3d square[4] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
  struct Case
  {
    const char* name;
    OdGePoint3d at;
    OdGeVector3d normal;
    std::vector<OdGePoint3d> want;
  };
  const Case cases[] = {
    {"left of x = 1", {1, 0, 0}, {-1, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}}},
    {"right of x = 1", {1, 0, 0}, {1, 0, 0}, {{1, 0, 0}, {4, 0, 0}, {4, 2, 0}, {1, 2, 0}}},
    {"all on the kept side", {-5, 0, 0}, {1, 0, 0}, {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}}},
    {"nothing on the kept side", {-5, 0, 0}, {-1, 0, 0}, {}},
    {"through a vertex and across", {0, 0, 0}, OdGeVector3d(-1, 1, 0), {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
    {"a zero normal keeps everything", {1, 0, 0}, {0, 0, 0}, {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}}},
  };
  for (const Case& c : cases)
  {
    OdGePoint3dArray out;
    odGiCutPolygonByPlane(4, square, c.at, c.normal, out);
    EXPECT_TRUE(samePoints(toVector(out), c.want)) << c.name << ": " << out.size() << " points";
  }
  OdGePoint3dArray out;
  odGiCutPolygonByPlane(0, nullptr, OdGePoint3d(), OdGeVector3d::kXAxis, out);
  EXPECT_TRUE(out.isEmpty());
}

TEST(PlanarPolygonCleanUp, ABowTieBecomesTwoSimpleTriangles)
{
  // Crossing at (1, 1).
  const OdGePoint3d bowTie[4] = {{0, 0, 3}, {2, 2, 3}, {2, 0, 3}, {0, 2, 3}};
  OdGePoint3dArrayArray loops;
  ASSERT_TRUE(odGiCleanPlanarPolygon(4, bowTie, OdGeVector3d::kZAxis, loops));
  ASSERT_EQ(loops.size(), 2u);
  double total = 0.0;
  for (const OdGePoint3dArray& loop : loops)
  {
    EXPECT_EQ(loop.size(), 3u);
    const double area = areaAbout(loop, OdGeVector3d::kZAxis);
    // Outer loops run counter-clockwise about the normal.
    EXPECT_GT(area, 0.0);
    total += area;
    bool hasCrossing = false;
    for (const OdGePoint3d& p : loop)
    {
      EXPECT_NEAR(p.z, 3.0, 1e-9);
      hasCrossing = hasCrossing || p.isEqualTo(OdGePoint3d(1, 1, 3), OdGeTol(1e-9));
    }
    EXPECT_TRUE(hasCrossing);
  }
  EXPECT_NEAR(total, 2.0, 1e-9);
}

TEST(PlanarPolygonCleanUp, HolesStayOpenThroughABridge)
{
  // Two squares traced one after the other, the inner one the other way
  // round, joined at a corner: a frame of area 144 - 64.
  const OdGePoint3d frame[10] = {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}, {-1, -1, 0},
                                 {1, 1, 0},   {1, 9, 0},   {9, 9, 0},   {9, 1, 0},   {1, 1, 0}};
  OdGePoint3dArrayArray loops;
  ASSERT_TRUE(odGiCleanPlanarPolygon(10, frame, OdGeVector3d::kZAxis, loops));
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_NEAR(areaAbout(loops[0], OdGeVector3d::kZAxis), 80.0, 1e-6);
  // The hole's corners are on the loop.
  for (const OdGePoint3d& corner : {OdGePoint3d(1, 1, 0), OdGePoint3d(9, 9, 0)})
  {
    bool found = false;
    for (const OdGePoint3d& p : loops[0])
      found = found || p.isEqualTo(corner, OdGeTol(1e-9));
    EXPECT_TRUE(found);
  }

  // A square with an island inside its hole: two loops.
  const OdGePoint3d nested[15] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0},
                                  {2, 2, 0}, {2, 8, 0},  {8, 8, 0},   {8, 2, 0},  {2, 2, 0},
                                  {4, 4, 0}, {6, 4, 0},  {6, 6, 0},   {4, 6, 0},  {4, 4, 0}};
  ASSERT_TRUE(odGiCleanPlanarPolygon(15, nested, OdGeVector3d::kZAxis, loops));
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_NEAR(areaAbout(loops[0], OdGeVector3d::kZAxis) + areaAbout(loops[1], OdGeVector3d::kZAxis),
              100.0 - 36.0 + 4.0, 1e-6);
}

TEST(PlanarPolygonCleanUp, WorksInTheOutlinesOwnPlane)
{
  // The bow tie stood up in the XZ plane (normal -Y), and a zero normal
  // falling back to the Z axis for one in the XY plane.
  const OdGePoint3d upright[4] = {{0, 5, 0}, {2, 5, 2}, {2, 5, 0}, {0, 5, 2}};
  OdGePoint3dArrayArray loops;
  ASSERT_TRUE(odGiCleanPlanarPolygon(4, upright, OdGeVector3d(0, -1, 0), loops));
  ASSERT_EQ(loops.size(), 2u);
  for (const OdGePoint3dArray& loop : loops)
    for (const OdGePoint3d& p : loop)
      EXPECT_NEAR(p.y, 5.0, 1e-9);

  const OdGePoint3d flat[4] = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
  ASSERT_TRUE(odGiCleanPlanarPolygon(4, flat, OdGeVector3d(), loops));
  EXPECT_EQ(loops.size(), 2u);
}

TEST(PlanarPolygonCleanUp, WhatCannotBeCleanedIsRefused)
{
  OdGePoint3dArrayArray loops;
  const OdGePoint3d two[2] = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_FALSE(odGiCleanPlanarPolygon(2, two, OdGeVector3d::kZAxis, loops));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const OdGePoint3d bad[3] = {{0, 0, 0}, {nan, 1, 0}, {1, 0, 0}};
  EXPECT_FALSE(odGiCleanPlanarPolygon(3, bad, OdGeVector3d::kZAxis, loops));
  EXPECT_TRUE(loops.isEmpty());
  // A polygon of no area leaves nothing.
  const OdGePoint3d line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_FALSE(odGiCleanPlanarPolygon(3, line, OdGeVector3d::kZAxis, loops));
  // A huge but finite outline still cleans: the grid follows its size.
  const OdGePoint3d huge[4] = {{0, 0, 0}, {2e300, 2e300, 0}, {2e300, 0, 0}, {0, 2e300, 0}};
  EXPECT_TRUE(odGiCleanPlanarPolygon(4, huge, OdGeVector3d::kZAxis, loops));
}
