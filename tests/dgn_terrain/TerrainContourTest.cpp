// Contour lines of the terrain model: the levels sliced, the chaining of
// slices into polylines, their direction and start, the depression flags,
// the minor levels left out on major ones, and the bounds a hostile
// interval meets.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "TerrainControlFixture.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "terrain/DgTerrainElements.h"
#include "terrain/DgTerrainControlElementImpl.h"
#include "OdError.h"

using namespace terraintest;

namespace
{
class TerrainContour : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  // Four triangles around a centre vertex over the square 0..10.
  static OdDgTerrainControlElementPtr pyramid(double centre, bool rotated = false)
  {
    std::vector<std::vector<OdUInt32>> t = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    if (rotated)
      std::rotate(t.begin(), t.begin() + 1, t.end());
    return withTriangles({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, centre}}, t);
  }
};

double doubledArea(const OdGePoint3dArray& p)
{
  double s = 0;
  for (OdUInt32 i = 1; i < p.size(); ++i)
    s += p[i - 1].x * p[i].y - p[i - 1].y * p[i].x;
  return s;
}

void expectPoints(const OdGePoint3dArray& actual, const std::vector<OdGePoint3d>& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(actual[static_cast<OdUInt32>(i)].isEqualTo(expected[i], OdGeTol(1e-9)))
        << "point " << i << ": " << actual[static_cast<OdUInt32>(i)].x << ", " << actual[static_cast<OdUInt32>(i)].y
        << ", " << actual[static_cast<OdUInt32>(i)].z;
}
} // namespace

TEST_F(TerrainContour, OneTriangleIsSlicedAtEveryLevelBelowItsTop)
{
  OdDgTerrainControlElementPtr c = withTriangles({{0, 0, 0}, {10, 0, 10}, {0, 20, 20}}, {{0, 1, 2}});
  OdDgTerrainFlagArray flags;
  const OdDgTerrainPolylineArray lines = c->getMajorContours(c->vertices(), flags, 5.0);
  // Level 0 touches corner 0 only; 20 is not below the top.
  ASSERT_EQ(lines.size(), 3u);
  // Edges 0-1 and 0-2 at 5; corner 1 and edge 0-2 at 10; edges 0-2 and
  // 1-2 at 15: each turned to run towards larger x.
  expectPoints(lines[0], {{0, 5, 5}, {5, 0, 5}});
  expectPoints(lines[1], {{0, 10, 10}, {10, 0, 10}});
  expectPoints(lines[2], {{0, 15, 15}, {5, 10, 15}});
  ASSERT_EQ(flags.size(), 3u);
  for (bool f : flags)
    EXPECT_FALSE(f);
}

TEST_F(TerrainContour, MinorLevelsOnMajorLevelsAreLeftOut)
{
  OdDgTerrainControlElementPtr c = withTriangles({{0, 0, 0}, {10, 0, 10}, {0, 20, 20}}, {{0, 1, 2}});
  struct Case
  {
    double minor, major;
    std::size_t count;
  } cases[] = {
      {1.0, 5.0, 16},  // 1..19 without 5, 10 and 15
      {1.0, -5.0, 16}, // the major interval is a distance
      {1.0, 0.0, 19},  // no major levels: nothing left out
      {2.5, 5.0, 4},   // 2.5, 7.5, 12.5, 17.5
      {5.0, 5.0, 0},
  };
  for (const Case& k : cases)
  {
    OdDgTerrainFlagArray flags;
    const OdDgTerrainPolylineArray lines = c->getMinorContours(c->vertices(), flags, k.minor, k.major);
    EXPECT_EQ(lines.size(), k.count) << k.minor << " / " << k.major;
    EXPECT_EQ(flags.size(), lines.size());
    for (const OdGePoint3dArray& p : lines)
    {
      const double m = std::fmod(p[0].z, 5.0);
      if (k.major != 0.0)
      {
        EXPECT_FALSE(std::fabs(m) < 1e-9 || std::fabs(m - 5.0) < 1e-9) << p[0].z;
      }
    }
  }
}

TEST_F(TerrainContour, ClosedContoursStartLowLeftRunClockwiseAndTellPitsFromHills)
{
  struct Case
  {
    double centre;
    std::vector<double> levels;
    std::vector<bool> depression;
  } cases[] = {
      {10.0, {0.0, 5.0}, {false, false}},
      {-10.0, {-5.0}, {true}},
  };
  for (const Case& k : cases)
  {
    OdDgTerrainControlElementPtr c = pyramid(k.centre);
    OdDgTerrainFlagArray flags;
    const OdDgTerrainPolylineArray lines = c->getMajorContours(c->vertices(), flags, 5.0);
    ASSERT_EQ(lines.size(), k.levels.size()) << k.centre;
    ASSERT_EQ(flags.size(), k.levels.size());
    for (std::size_t i = 0; i < k.levels.size(); ++i)
    {
      const OdGePoint3dArray& p = lines[static_cast<OdUInt32>(i)];
      SCOPED_TRACE(k.levels[i]);
      ASSERT_EQ(p.size(), 5u);
      EXPECT_TRUE(p.first().isEqualTo(p.last()));
      for (const OdGePoint3d& q : p)
      {
        EXPECT_NEAR(q.z, k.levels[i], 1e-12);
        EXPECT_TRUE(p[0].x < q.x + 1e-10 && (p[0].x < q.x - 1e-10 || p[0].y <= q.y + 1e-10));
      }
      EXPECT_LT(doubledArea(p), 0.0);  // clockwise from above
      EXPECT_EQ(flags[static_cast<OdUInt32>(i)], k.depression[i]);
    }
  }
  // The base outline at 0 runs up the left side first.
  OdDgTerrainControlElementPtr hill = pyramid(10.0);
  OdDgTerrainFlagArray flags;
  expectPoints(hill->getMajorContours(hill->vertices(), flags, 5.0)[0],
               {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}});
}

TEST_F(TerrainContour, ARingChainedAwayFromItsLowLeftPointIsTurnedToStartThere)
{
  // The first slice at 5 comes from the triangle on the right, so the
  // chain starts at (7.5, 2.5); the turned ring keeps the old closing point
  // next to the old first one.
  OdDgTerrainControlElementPtr c = pyramid(10.0, true);
  OdDgTerrainFlagArray flags;
  const OdDgTerrainPolylineArray lines = c->getMajorContours(c->vertices(), flags, 5.0);
  ASSERT_EQ(lines.size(), 2u);
  const OdGePoint3dArray& ring = lines[1];
  expectPoints(ring, {{2.5, 2.5, 5}, {2.5, 7.5, 5}, {7.5, 7.5, 5}, {7.5, 2.5, 5}, {7.5, 2.5, 5}, {2.5, 2.5, 5}});
  EXPECT_FALSE(flags[1]);
}

TEST_F(TerrainContour, ALevelEdgeSharedByTwoTrianglesGivesOneSegment)
{
  OdDgTerrainControlElementPtr c =
      withTriangles({{0, 0, 5}, {10, 0, 5}, {5, -5, 0}, {5, 5, 10}}, {{0, 2, 1}, {1, 3, 0}});
  OdDgTerrainFlagArray flags;
  const OdDgTerrainPolylineArray lines = c->getMajorContours(c->vertices(), flags, 5.0);
  ASSERT_EQ(lines.size(), 1u);
  expectPoints(lines[0], {{0, 0, 5}, {10, 0, 5}});
}

TEST_F(TerrainContour, SlicesOfNeighbouringTrianglesChainThroughTheirSharedEdges)
{
  // A cone of 12 triangles around a peak: every level between base and top
  // is one closed ring through all twelve of them.
  std::vector<OdGePoint3d> points;
  std::vector<std::vector<OdUInt32>> corners;
  for (int i = 0; i < 12; ++i)
  {
    const double a = 2 * 3.14159265358979 * i / 12;
    points.push_back(OdGePoint3d(100 * std::cos(a), 100 * std::sin(a), 0.5 * (i % 3)));
  }
  points.push_back(OdGePoint3d(0, 0, 50));
  for (OdUInt32 i = 0; i < 12; ++i)
    corners.push_back({i, (i + 1) % 12, 12});
  OdDgTerrainControlElementPtr c = withTriangles(points, corners);
  OdDgTerrainFlagArray flags;
  const OdDgTerrainPolylineArray lines = c->getMajorContours(c->vertices(), flags, 10.0);
  ASSERT_EQ(lines.size(), 4u);  // 10, 20, 30, 40 (level 0 touches three corners alone)
  for (OdUInt32 i = 0; i < lines.size(); ++i)
  {
    // The chain starts on the edge at angle 0 and is turned to start on
    // the one at 180 degrees, keeping its old closing point.
    EXPECT_EQ(lines[i].size(), 14u);
    EXPECT_TRUE(lines[i].first().isEqualTo(lines[i].last()));
    EXPECT_NEAR(lines[i][0].z, 10.0 * (i + 1), 1e-9);
    EXPECT_FALSE(flags[i]);
  }
}

TEST_F(TerrainContour, UnusableIntervalsKeepThePreviousResults)
{
  OdDgTerrainControlElementPtr c = pyramid(10.0);
  OdDgTerrainFlagArray flags;
  EXPECT_TRUE(c->getMajorContours(c->vertices(), flags, 0.0).isEmpty());
  EXPECT_TRUE(flags.isEmpty());
  const OdDgTerrainPolylineArray first = c->getMajorContours(c->vertices(), flags, 5.0);
  ASSERT_EQ(first.size(), 2u);
  for (double bad : {0.0, 1e-11, -1e-11, std::nan("")})
  {
    OdDgTerrainFlagArray again;
    const OdDgTerrainPolylineArray kept = c->getMajorContours(c->vertices(), again, bad);
    ASSERT_EQ(kept.size(), first.size()) << bad;
    EXPECT_EQ(again.size(), flags.size());
    for (OdUInt32 i = 0; i < kept.size(); ++i)
      expectPoints(kept[i], std::vector<OdGePoint3d>(first[i].begin(), first[i].end()));
  }
  // A range between two levels has none.
  OdDgTerrainControlElementPtr flat = withTriangles({{0, 0, 1}, {1, 0, 4}, {0, 1, 2}}, {{0, 1, 2}});
  EXPECT_TRUE(flat->getMajorContours(flat->vertices(), flags, 5.0).isEmpty());
  EXPECT_TRUE(flags.isEmpty());
}

TEST_F(TerrainContour, ANegativeIntervalSlicesAtTheLevelsOfItsSize)
{
  OdDgTerrainControlElementPtr c = withTriangles({{0, 0, 0}, {10, 0, 10}, {0, 20, 20}}, {{0, 1, 2}});
  struct Case
  {
    bool minor;
    double interval, majorInterval;
  } cases[] = {{false, 5.0, 0.0}, {true, 1.0, 5.0}, {true, 2.5, -5.0}};
  for (const Case& k : cases)
  {
    OdDgTerrainFlagArray flags, negativeFlags;
    const OdDgTerrainPolylineArray lines =
        k.minor ? c->getMinorContours(c->vertices(), flags, k.interval, k.majorInterval)
                : c->getMajorContours(c->vertices(), flags, k.interval);
    ASSERT_FALSE(lines.isEmpty()) << k.interval;
    // Another interval in between, so that the negative one cannot answer
    // with results left by the positive one.
    if (k.minor)
      c->getMinorContours(c->vertices(), flags, 7.0, 0.0);
    else
      c->getMajorContours(c->vertices(), flags, 7.0);
    const OdDgTerrainPolylineArray negative =
        k.minor ? c->getMinorContours(c->vertices(), negativeFlags, -k.interval, k.majorInterval)
                : c->getMajorContours(c->vertices(), negativeFlags, -k.interval);
    ASSERT_EQ(lines.size(), negative.size()) << k.interval;
    EXPECT_EQ(lines.size(), negativeFlags.size());
    for (OdUInt32 i = 0; i < lines.size(); ++i)
      expectPoints(negative[i], std::vector<OdGePoint3d>(lines[i].begin(), lines[i].end()));
  }
}

TEST_F(TerrainContour, HostileIntervalsAndElevationsAreBounded)
{
  struct Case
  {
    double base, top, interval, majorInterval;
    bool minor;
  } cases[] = {
      {0.0, 100.0, 1e-9, 0.0, false},   // 10^11 levels
      {0.0, 100.0, 1e-9, 5.0, true},
      {0.0, 100.0, 1.0, 1e-9, true},    // majors too dense: nothing left out, 99 minors
      {0.0, 1e300, 1.0, 0.0, false},
      {1e12, 1e12 + 100.0, 1.0, 0.0, false},  // first level index beyond 32 bits
      {0.0, 5e15, 0.5, 0.0, false},
  };
  for (const Case& k : cases)
  {
    OdDgTerrainControlElementPtr c =
        withTriangles({{0, 0, k.base}, {1, 0, k.top}, {0, 1, (k.base + k.top) / 2}}, {{0, 1, 2}});
    OdDgTerrainFlagArray flags;
    const OdDgTerrainPolylineArray lines = k.minor ? c->getMinorContours(c->vertices(), flags, k.interval, k.majorInterval)
                                                   : c->getMajorContours(c->vertices(), flags, k.interval);
    const auto kind = k.minor ? OdDgTerrainControlElementImpl::kMinorContours : OdDgTerrainControlElementImpl::kMajorContours;
    if (k.interval >= 1.0 && k.top == 100.0)
    {
      EXPECT_EQ(lines.size(), 99u);  // 1..99
      EXPECT_EQ(c->terrainModel().lastContourStatus(kind), OdDgTerrainControlElementImpl::kContoursComputed);
    }
    else
    {
      EXPECT_TRUE(lines.isEmpty()) << k.top << " / " << k.interval;
      EXPECT_EQ(c->terrainModel().lastContourStatus(kind), OdDgTerrainControlElementImpl::kContoursTooMany);
    }
    EXPECT_EQ(flags.size(), lines.size());
  }
}

TEST_F(TerrainContour, ManyTrianglesSpanningManyLevelsAreBoundedToo)
{
  // 2 x 200 triangles each spanning 99,999 levels: under the level cap,
  // but some 4e7 slices.
  std::vector<OdGePoint3d> points;
  std::vector<std::vector<OdUInt32>> corners;
  for (OdUInt32 i = 0; i <= 200; ++i)
  {
    points.push_back(OdGePoint3d(i, 0, 0));
    points.push_back(OdGePoint3d(i, 1, 99999.5));
  }
  for (OdUInt32 i = 0; i < 200; ++i)
  {
    corners.push_back({2 * i, 2 * i + 2, 2 * i + 3});
    corners.push_back({2 * i, 2 * i + 3, 2 * i + 1});
  }
  OdDgTerrainControlElementPtr c = withTriangles(points, corners);
  OdDgTerrainFlagArray flags;
  EXPECT_TRUE(c->getMajorContours(c->vertices(), flags, 1.0).isEmpty());
  EXPECT_EQ(OdDgTerrainControlElementImpl::kContoursTooMany,
            c->terrainModel().lastContourStatus(OdDgTerrainControlElementImpl::kMajorContours));
  // Fewer levels give the contours: 0 (the level bottom edge), 1000, ...
  // 99000, one polyline across the strip each.
  const OdDgTerrainPolylineArray lines = c->getMajorContours(c->vertices(), flags, 1000.0);
  ASSERT_EQ(100u, lines.size());
  EXPECT_EQ(201u, lines[0].size());
  EXPECT_EQ(401u, lines[99].size());  // both triangles of each cell cross it
}

TEST_F(TerrainContour, AVertexArrayTooShortFailsAndReleasesTheLock)
{
  OdDgTerrainControlElementPtr c = pyramid(10.0);
  OdGePoint3dArray shorter = c->vertices();
  shorter.removeLast();
  OdDgTerrainFlagArray flags;
  try
  {
    c->getMajorContours(shorter, flags, 5.0);
    FAIL() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
  bool locked = false;
  std::thread other([&] {
    locked = c->terrainModel().mutex().try_lock();
    if (locked)
      c->terrainModel().mutex().unlock();
  });
  other.join();
  EXPECT_TRUE(locked);
  // Other vertices, for instance transformed ones, are contoured instead of
  // the element's own.
  OdGePoint3dArray raised = c->vertices();
  for (OdGePoint3d& p : raised)
    p.z += 100;
  const OdDgTerrainPolylineArray lines = c->getMajorContours(raised, flags, 5.0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0][0].z, 100.0, 1e-12);
}
