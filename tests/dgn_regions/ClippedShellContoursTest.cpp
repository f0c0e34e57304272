// The filled area of planar loops in model space: the loops' plane (given,
// found from a loop, or Z), closing repeats, loops too narrow or not flat,
// and the shell mapped back into the loops' plane.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cells/DgClippedShell.h"

namespace
{
typedef std::vector<OdGePoint3d> Loop;

// A square from (a, a) to (b, b) in the plane given by the mapping.
enum Plane
{
  kXY,     // z = 0
  kYZ,     // x = 0 (normal along X)
  kXYHigh  // z = 1
};

OdGePoint3d at(Plane plane, double s, double t)
{
  switch (plane)
  {
  case kYZ:
    return OdGePoint3d(0, s, t);
  case kXYHigh:
    return OdGePoint3d(s, t, 1);
  default:
    return OdGePoint3d(s, t, 0);
  }
}

Loop square(double a, double b, Plane plane = kXY)
{
  return {at(plane, a, a), at(plane, b, a), at(plane, b, b), at(plane, a, b)};
}

Loop closed(Loop l)
{
  l.push_back(l.front());
  return l;
}

// Signed area sum of a shell seen from the normal: faces add, holes take
// away.
double shellArea(const std::vector<OdGePoint3d>& v, const std::vector<OdInt32>& f, const OdGeVector3d& normal)
{
  double area = 0;
  for (std::size_t i = 0; i < f.size();)
  {
    const std::size_t n = static_cast<std::size_t>(std::abs(f[i]));
    if (i + n >= f.size())
    {
      ADD_FAILURE() << "face list runs past its end";
      break;
    }
    OdGeVector3d twice;
    for (std::size_t k = 0; k < n; ++k)
    {
      const OdGePoint3d& a = v.at(static_cast<std::size_t>(f[i + 1 + k]));
      const OdGePoint3d& b = v.at(static_cast<std::size_t>(f[i + 1 + (k + 1) % n]));
      twice += (a - OdGePoint3d::kOrigin).crossProduct(b - OdGePoint3d::kOrigin);
    }
    area += (f[i] > 0 ? 1 : -1) * std::fabs(twice.dotProduct(normal)) / 2;
    i += n + 1;
  }
  return area;
}

int faceCount(const std::vector<OdInt32>& f, bool holes)
{
  int count = 0;
  for (std::size_t i = 0; i < f.size(); i += static_cast<std::size_t>(std::abs(f[i])) + 1)
    count += (f[i] < 0) == holes;
  return count;
}
} // namespace

TEST(ClippedShellContours, AreasOfPlanarLoops)
{
  const OdGeVector3d x = OdGeVector3d::kXAxis, z = OdGeVector3d::kZAxis;
  struct Case
  {
    std::string what;
    std::vector<Loop> loops;
    const OdGeVector3d* normal;   // null: found from the loops
    OdGeVector3d plane;           // the plane's normal the result lies square to
    double offPlane;              // the result's distance from the origin along it
    double area;
    int faces, holes;
  };
  const std::vector<Case> cases = {
    {"one square", {square(0, 10)}, &z, z, 0.0, 100.0, 1, 0},
    {"one square, its plane found", {square(0, 10)}, nullptr, z, 0.0, 100.0, 1, 0},
    {"a square with a smaller one inside: a ring", {square(0, 10), square(3, 7)}, &z, z, 0.0, 84.0, 1, 1},
    {"the ring closed by repeats", {closed(square(0, 10)), closed(square(3, 7))}, &z, z, 0.0, 84.0, 1, 1},
    {"an empty loop first is passed over", {Loop(), square(0, 10)}, &z, z, 0.0, 100.0, 1, 0},
    {"in the plane x = 0, normal given", {square(0, 10, kYZ), square(3, 7, kYZ)}, &x, x, 0.0, 84.0, 1, 1},
    {"in the plane x = 0, normal found", {square(0, 10, kYZ), square(3, 7, kYZ)}, nullptr, x, 0.0, 84.0, 1, 1},
    {"away from z = 0", {square(0, 10, kXYHigh)}, nullptr, z, 1.0, 100.0, 1, 0},
    // Every loop goes into one boundary filled by the even-odd rule.
    {"two separate squares are both kept", {square(0, 10), square(20, 30)}, &z, z, 0.0, 200.0, 2, 0},
    {"a square listed after one far off", {square(20, 30), square(0, 10), square(3, 7)}, &z, z, 0.0, 184.0, 2, 1},
    {"an island inside a hole is area again", {square(0, 10), square(2, 8), square(4, 6)}, &z, z, 0.0, 68.0, 2, 1},
    {"the island in the plane x = 0", {square(0, 10, kYZ), square(2, 8, kYZ), square(4, 6, kYZ)}, &x, x, 0.0, 68.0,
     2, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdStaticRxObject<OdGiCreateClippedShellContours> collector;
    std::vector<OdGePoint3d> points{OdGePoint3d(99, 99, 99)}; // cleared on entry
    std::vector<OdInt32> faceList{42};
    ASSERT_TRUE(odDgDrawWithComplexClipBoundary(collector, c.loops, c.normal, false, points, faceList, 1e-6));
    EXPECT_EQ(collector.m_deviation, 1e-6);
    // The collector works in the loops' plane; the points are its shell
    // mapped back, the same points where no mapping was needed.
    EXPECT_EQ(points.size(), collector.vertices().size());
    if (c.plane.isEqualTo(z))
      EXPECT_EQ(points, collector.vertices());
    EXPECT_EQ(faceList, collector.faces());
    EXPECT_EQ(faceCount(faceList, false), c.faces);
    EXPECT_EQ(faceCount(faceList, true), c.holes);
    EXPECT_NEAR(shellArea(points, faceList, c.plane), c.area, 1e-6);
    for (const OdGePoint3d& p : points)
      EXPECT_NEAR((p - OdGePoint3d::kOrigin).dotProduct(c.plane), c.offPlane, 1e-9);
  }
}

TEST(ClippedShellContours, AClosingRepeatGivesTheSameShell)
{
  const OdGeVector3d z = OdGeVector3d::kZAxis;
  const Loop tri = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(1, 3, 0)};
  OdStaticRxObject<OdGiCreateClippedShellContours> a, b;
  std::vector<OdGePoint3d> pa, pb;
  std::vector<OdInt32> fa, fb;
  ASSERT_TRUE(odDgDrawWithComplexClipBoundary(a, {tri}, &z, false, pa, fa, 1e-6));
  ASSERT_TRUE(odDgDrawWithComplexClipBoundary(b, {closed(tri)}, &z, false, pb, fb, 1e-6));
  EXPECT_EQ(fa, fb);
  ASSERT_EQ(pa.size(), pb.size());
  for (std::size_t i = 0; i < pa.size(); ++i)
    EXPECT_TRUE(pa[i].isEqualTo(pb[i])) << i;
  EXPECT_NEAR(shellArea(pa, fa, z), 6.0, 1e-6);
}

TEST(ClippedShellContours, LoopsTooNarrowOrNotFlatBoundNothing)
{
  const OdGeVector3d z = OdGeVector3d::kZAxis;
  struct Case
  {
    std::string what;
    std::vector<Loop> loops;
    bool skipPlanarityCheck;
    double tolerance;
    std::size_t gathered;   // loop points left in the points (closing repeats dropped)
  };
  const std::vector<Case> cases = {
    {"two parallel planes further apart than the tolerance", {square(0, 10), square(3, 7, kXYHigh)}, false, 0.5, 8},
    {"one loop leaning out of its plane",
     {{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 2), OdGePoint3d(0, 10, 0)}}, false, 0.5, 4},
    {"points on a line along x: no width across", {closed({OdGePoint3d(0, 0, 0), OdGePoint3d(5, 0, 0), OdGePoint3d(9, 0, 0)})},
     false, 1e-6, 3},
    {"narrower than a hundredth of the tolerance", {square(0, 1e-4)}, false, 0.1, 4},
    {"no width, planarity not checked", {{OdGePoint3d(0, 2, 0), OdGePoint3d(5, 2, 0), OdGePoint3d(9, 2, 0)}}, true,
     1e-6, 3},
    {"no loops at all", {}, false, 1e-6, 0},
    {"only empty loops", {Loop(), Loop()}, false, 1e-6, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdStaticRxObject<OdGiCreateClippedShellContours> collector;
    std::vector<OdGePoint3d> points;
    std::vector<OdInt32> faceList{7};
    EXPECT_FALSE(
      odDgDrawWithComplexClipBoundary(collector, c.loops, &z, c.skipPlanarityCheck, points, faceList, c.tolerance));
    EXPECT_TRUE(faceList.empty());
    EXPECT_EQ(points.size(), c.gathered);
  }
}

TEST(ClippedShellContours, LoopsOnTwoPlanesFillWhenTheirFlatnessIsNotChecked)
{
  const OdGeVector3d z = OdGeVector3d::kZAxis;
  const std::vector<Loop> loops = {square(0, 10), square(3, 7, kXYHigh)};
  OdStaticRxObject<OdGiCreateClippedShellContours> collector;
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faceList;
  ASSERT_TRUE(odDgDrawWithComplexClipBoundary(collector, loops, &z, true, points, faceList, 0.5));
  EXPECT_NEAR(shellArea(points, faceList, z), 84.0, 1e-6);
  // Within the tolerance the planes count as one.
  ASSERT_TRUE(odDgDrawWithComplexClipBoundary(collector, loops, &z, false, points, faceList, 1.5));
  EXPECT_NEAR(shellArea(points, faceList, z), 84.0, 1e-6);
}

TEST(ClippedShellContours, ThePlaneIsFoundFromTheFirstLoopOfMoreThanThreePoints)
{
  // A triangle standing in x = 0 shows no plane: the Z axis is taken and
  // the loops have no width across it. Seen in that plane its last point
  // repeats its first and goes.
  const Loop upright = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 4, 0), OdGePoint3d(0, 0, 4)};
  OdStaticRxObject<OdGiCreateClippedShellContours> collector;
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faceList;
  EXPECT_FALSE(odDgDrawWithComplexClipBoundary(collector, {upright}, nullptr, false, points, faceList, 1e-6));
  EXPECT_EQ(points.size(), 2u);
  // Behind a square in x = 0 the same triangle is taken in that plane.
  const OdGeVector3d x = OdGeVector3d::kXAxis;
  ASSERT_TRUE(odDgDrawWithComplexClipBoundary(collector, {square(-1, 10, kYZ), upright}, nullptr, false, points,
                                              faceList, 1e-6));
  EXPECT_NEAR(shellArea(points, faceList, x), 121.0 - 8.0, 1e-6);
  // A normal of no length counts as none.
  const OdGeVector3d none;
  ASSERT_TRUE(odDgDrawWithComplexClipBoundary(collector, {square(-1, 10, kYZ), upright}, &none, false, points,
                                              faceList, 1e-6));
  EXPECT_NEAR(shellArea(points, faceList, x), 121.0 - 8.0, 1e-6);
}

// The collector is a vectorizer of its own: drawn for shading, its own DGN
// drawing context, its conveyor ending in its simplifier, which keeps the
// last shell it is handed; every deviation question gets the stored value.
TEST(ClippedShellContours, TheCollectorIsAVectorizerThatKeepsTheLastShell)
{
  OdStaticRxObject<OdGiCreateClippedShellContours> collector;
  EXPECT_EQ(collector.vectorizerFlags() & 0xEu, 0xEu);
  EXPECT_EQ(static_cast<OdGiWorldDraw&>(collector).regenType(), kOdGiHideOrShadeCommand);
  EXPECT_EQ(static_cast<OdGiViewportDraw&>(collector).regenType(), kOdGiHideOrShadeCommand);
  EXPECT_EQ(static_cast<OdGiConveyorContext&>(collector).conveyorRegenType(), kOdGiHideOrShadeCommand);
  EXPECT_EQ(collector.giContext(), static_cast<OdGiContext*>(static_cast<OdGiContextForDgDatabase*>(&collector)));
  EXPECT_EQ(collector.destGeometry(), static_cast<OdGiConveyorGeometry*>(&collector));
  EXPECT_EQ(static_cast<OdGiGeometrySimplifier&>(collector).drawContext(),
            static_cast<OdGiConveyorContext*>(&collector));
  EXPECT_TRUE(collector.m_points.isEmpty() && collector.m_faceList.isEmpty());

  const OdGePoint3d at(3, 4, 5);
  for (const double stored : {0.0, 0.25})
  {
    collector.m_deviation = stored;
    for (int k = kOdGiMaxDevForCircle; k <= kOdGiMaxDevForFacet; ++k)
    {
      const OdGiDeviationType type = static_cast<OdGiDeviationType>(k);
      EXPECT_EQ(static_cast<OdGiWorldDraw&>(collector).deviation(type, at), stored);
      EXPECT_EQ(static_cast<OdGiViewportDraw&>(collector).deviation(type, at), stored);
      EXPECT_EQ(static_cast<OdGiDeviation&>(collector).deviation(type, at), stored);
      // Curves the simplifier breaks down follow the stored value; it keeps
      // its own for none, as chords of no deviation never end.
      if (stored > 0)
        EXPECT_EQ(static_cast<OdGiGeometrySimplifier&>(collector).deviation(type, at), stored);
    }
  }

  // Shells drawn through the vectorizer: the second replaces the first,
  // shorter lists included.
  const OdGePoint3d quad[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)};
  const OdInt32 quadFaces[5] = {4, 0, 1, 2, 3};
  const OdGePoint3d tri[3] = {OdGePoint3d(5, 5, 1), OdGePoint3d(6, 5, 1), OdGePoint3d(5, 6, 1)};
  const OdInt32 triFaces[4] = {3, 2, 1, 0};
  collector.shell(4, quad, 5, quadFaces);
  ASSERT_EQ(collector.m_points.size(), 4u);
  ASSERT_EQ(collector.m_faceList.size(), 5u);
  collector.shell(3, tri, 4, triFaces);
  ASSERT_EQ(collector.m_points.size(), 3u);
  ASSERT_EQ(collector.m_faceList.size(), 4u);
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_TRUE(collector.m_points[i].isEqualTo(tri[i]));
  for (unsigned i = 0; i < 4; ++i)
    EXPECT_EQ(collector.m_faceList[i], triFaces[i]);

  // A shell with no face list handed to the simplifier: its vertices are
  // kept, the face list is empty.
  static_cast<OdGiGeometrySimplifier&>(collector).shellProc(4, quad, 0, nullptr);
  ASSERT_EQ(collector.m_points.size(), 4u);
  EXPECT_TRUE(collector.m_points[3].isEqualTo(quad[3]));
  EXPECT_TRUE(collector.m_faceList.isEmpty());
}

// A collector used again keeps nothing of its earlier run when the new
// loops leave no area.
TEST(ClippedShellContours, ARunThatLeavesNoAreaGivesNoEarlierShell)
{
  OdStaticRxObject<OdGiCreateClippedShellContours> collector;
  std::vector<OdGePoint3d> points;
  std::vector<OdInt32> faceList;
  ASSERT_TRUE(odDgDrawWithComplexClipBoundary(collector, {square(0, 10)}, nullptr, false, points, faceList, 1e-6));
  EXPECT_FALSE(
    odDgDrawWithComplexClipBoundary(collector, {square(0, 10), square(0, 10)}, nullptr, false, points, faceList, 1e-6));
  EXPECT_TRUE(points.empty());
  EXPECT_TRUE(faceList.empty());
}
