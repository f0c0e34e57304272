// Region contours in a surface's parameter plane: a covering rectangle cut
// by the loops as one complex boundary leaves exactly the area the loops
// enclose, holes included.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "cells/DgSurfaceClipBoundary.h"
#include "geometry/DgSurfaceTess.h"

namespace
{
// Feeds small hand-made loops to odDgDrawSurfaceWithComplexClipBoundary and decodes the flat face
// list it fills into faces that can be measured. The helpers build the input loops, unpack counts
// and indices into points, and judge each face without regard to its start vertex or direction.
// The tests cover the expected faces, the effect of a closing repeat, and the input that is
// refused. The last test enters through normaliseLoops instead and reads its contours and hole
// flags directly.
typedef std::vector<OdGePoint3d> Loop;

// With a < b the corners run counter-clockwise, and the first one is not repeated at the end.
Loop square(double a, double b, double z = 0.0)
{
  return {OdGePoint3d(a, a, z), OdGePoint3d(b, a, z), OdGePoint3d(b, b, z), OdGePoint3d(a, b, z)};
}

// The loop needs at least one point, since front() of an empty vector is undefined. It is taken by
// value, so the caller's loop stays open.
Loop closed(Loop l)
{
  l.push_back(l.front());
  return l;
}

// The faces of a shell face list: signed counts with their points.
struct Face
{
  bool hole = false;
  std::vector<OdGePoint2d> points;
};

// Each face is a count followed by that many indices, a negative count marking a hole: {4,
// 0,1,2,3, -4, 4,5,6,7} gives an outline of points 0 to 3 and a hole of points 4 to 7.
std::vector<Face> facesOf(const std::vector<OdGePoint2d>& points, const std::vector<OdInt32>& list)
{
  std::vector<Face> out;
  for (std::size_t at = 0; at < list.size();)
  {
    const OdInt32 n = list[at];
    const OdInt32 count = n < 0 ? -n : n;
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. The failure is
    // recorded and the walk goes on, so the loops below must guard their own reads.
    EXPECT_LE(at + count, list.size() - 1) << "face list runs past its end";
    Face f;
    f.hole = n < 0;
    for (OdInt32 k = 1; k <= count && at + k < list.size(); ++k)
    {
      const OdInt32 index = list[at + k];
      EXPECT_GE(index, 0);
      EXPECT_LT(static_cast<std::size_t>(index), points.size());
      if (index >= 0 && static_cast<std::size_t>(index) < points.size())
        f.points.push_back(points[index]);
    }
    out.push_back(f);
    // Steps over the count as well as its indices, so even a count of 0 moves forward.
    at += 1 + count;
  }
  return out;
}

// Shoelace sum, closed by the modulo. For (0,0), (4,0), (1,3) the terms are 0, 12 and 0, giving 6.
// The absolute value makes holes and outlines measure alike, and a repeated closing point adds
// nothing.
double area(const std::vector<OdGePoint2d>& p)
{
  double s = 0;
  for (std::size_t i = 0; i < p.size(); ++i)
  {
    const OdGePoint2d& a = p[i];
    const OdGePoint2d& b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return std::fabs(0.5 * s);
}

// Every point of the face lies on the border of the given square.
bool onSquare(const Face& f, double a, double b, double tol)
{
  for (const OdGePoint2d& p : f.points)
  {
    // The edge test alone accepts the endless lines through the sides: (0, 50) has x on the border
    // of the square 0 to 10 but lies far outside it.
    const bool inside = p.x >= a - tol && p.x <= b + tol && p.y >= a - tol && p.y <= b + tol;
    const bool onEdge = std::fabs(p.x - a) <= tol || std::fabs(p.x - b) <= tol || std::fabs(p.y - a) <= tol ||
                        std::fabs(p.y - b) <= tol;
    if (!inside || !onEdge)
      return false;
  }
  return true;
}
} // namespace

TEST(SurfaceClipBoundary, AreasOfLoopsWithHolesAndClosingRepeats)
{
  const double tol = 1e-9;
  struct Case
  {
    const char* what;
    std::vector<Loop> loops;
    // Expected faces: hole flag and the square (from, to) each face traces.
    std::vector<std::pair<bool, std::pair<double, double>>> faces;
  } cases[] = {
      {"one square: one face equal to it", {square(0, 10)}, {{false, {0, 10}}}},
      {"the square closed by a repeat: the same face", {closed(square(0, 10))}, {{false, {0, 10}}}},
      {"a square with a smaller one inside: a ring", {square(0, 10), square(3, 7)}, {{false, {0, 10}}, {true, {3, 7}}}},
      {"the ring with both loops closed by repeats",
       {closed(square(0, 10)), closed(square(3, 7))},
       {{false, {0, 10}}, {true, {3, 7}}}},
      {"an empty loop is passed over", {Loop(), square(0, 10)}, {{false, {0, 10}}}},
      // Loops inside loops alternate: an island in the hole is area again.
      {"an island inside the ring's hole: a face of its own",
       {square(0, 10), square(2, 8), square(4, 6)},
       {{false, {0, 10}}, {true, {2, 8}}, {false, {4, 6}}}},
      {"z flat but away from zero", {square(0, 10, 5.0)}, {{false, {0, 10}}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdStaticRxObject<OdGiCreateClippedShellContours> collector;
    std::vector<OdGePoint2d> points{OdGePoint2d(99, 99)}; // cleared on entry
    // If the 42 stayed in front, facesOf would take it as a count running past the end.
    std::vector<OdInt32> faceList{42};
    ASSERT_TRUE(odDgDrawSurfaceWithComplexClipBoundary(collector, c.loops, points, faceList, 1e-6));
    const std::vector<Face> faces = facesOf(points, faceList);
    // Must stop here on a mismatch, since the loop below indexes both lists together. It also
    // fixes the order of the faces.
    ASSERT_EQ(faces.size(), c.faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i)
    {
      EXPECT_EQ(faces[i].hole, c.faces[i].first) << "face " << i;
      const double a = c.faces[i].second.first, b = c.faces[i].second.second;
      // Border and area are needed together: a triangle on three corners of the square 0 to 10
      // passes onSquare but has area 50, not 100.
      EXPECT_TRUE(onSquare(faces[i], a, b, tol)) << "face " << i;
      EXPECT_NEAR(area(faces[i].points), (b - a) * (b - a), 1e-6) << "face " << i;
    }
    // The shell is the collector's, handed over as 2D points.
    ASSERT_EQ(points.size(), collector.vertices().size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
      // Compared exactly, as the coordinates are to be carried over without any arithmetic.
      EXPECT_EQ(points[i].x, collector.vertices()[i].x);
      EXPECT_EQ(points[i].y, collector.vertices()[i].y);
    }
    EXPECT_EQ(faceList, collector.faces());
  }
}

TEST(SurfaceClipBoundary, ClosingRepeatGivesTheSameShell)
{
  const Loop tri = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(1, 3, 0)};
  OdStaticRxObject<OdGiCreateClippedShellContours> a, b;
  std::vector<OdGePoint2d> pa, pb;
  std::vector<OdInt32> fa, fb;
  ASSERT_TRUE(odDgDrawSurfaceWithComplexClipBoundary(a, {tri}, pa, fa, 1e-6));
  ASSERT_TRUE(odDgDrawSurfaceWithComplexClipBoundary(b, {closed(tri)}, pb, fb, 1e-6));
  EXPECT_EQ(fa, fb);
  ASSERT_EQ(pa.size(), pb.size());
  for (std::size_t i = 0; i < pa.size(); ++i)
    EXPECT_TRUE(pa[i].isEqualTo(pb[i])) << i;
  // Measures the whole vertex list as one polygon, which works only while the shell is a single
  // face with its vertices in loop order.
  EXPECT_NEAR(area(pa), 6.0, 1e-6);
}

TEST(SurfaceClipBoundary, LoopsThatBoundNothingGiveFalse)
{
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* what;
    std::vector<Loop> loops;
    // Tells the stages of refusal apart: two squares turned down before clipping leave 4 + 4 = 8
    // points.
    std::size_t gathered; // loop points kept in points2d (none once the clipper ran)
  } cases[] = {
      {"loops on two levels of z further apart than the tolerance", {square(0, 10, 0.0), square(3, 7, 1.0)}, 8},
      {"one loop leaning out of the plane",
       {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0.5), OdGePoint3d(0, 1, 0)}},
       4},
      {"all points on one line",
       {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 0, 0)}},
       0},
      {"all points on a line of constant v", {{OdGePoint3d(0, 2, 0), OdGePoint3d(5, 2, 0), OdGePoint3d(9, 2, 0)}}, 0},
      {"no loops at all", {}, 0},
      {"only empty loops", {Loop(), Loop()}, 0},
      {"a coordinate that is not finite", {{OdGePoint3d(0, 0, 0), OdGePoint3d(inf, 0, 0), OdGePoint3d(0, 1, 0)}}, 3},
      {"coordinates too far apart for the clipper",
       {{OdGePoint3d(-1e308, 0, 0), OdGePoint3d(1e308, 0, 0), OdGePoint3d(0, 1e308, 0)}},
       0},
  };
  // In the last case every coordinate is finite, but the span 1e308 - (-1e308) overflows a double.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdStaticRxObject<OdGiCreateClippedShellContours> collector;
    std::vector<OdGePoint2d> points;
    std::vector<OdInt32> faceList{7};
    EXPECT_FALSE(odDgDrawSurfaceWithComplexClipBoundary(collector, c.loops, points, faceList, 1e-6));
    // A refusal must still empty the list, here of the 7 put in.
    EXPECT_TRUE(faceList.empty());
    EXPECT_EQ(points.size(), c.gathered);
  }
}

TEST(SurfaceClipBoundary, TrimmedSurfaceContoursComeFromTheClippedRectangle)
{
  // The trimmed region's normalised contours are the clipped shell's faces:
  // overlapping loops merge by the even-odd rule, and huge or tiny spans
  // end with no contour instead of a refusal from the clipper.
  using NURBSTools2::normaliseLoops;
  std::vector<std::vector<OdGePoint2d>> contours;
  std::vector<bool> holes;
  // Both loops run counter-clockwise, so the second becomes a hole by its nesting and not by its
  // direction.
  normaliseLoops({{OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1), OdGePoint2d(0, 1)},
                  {OdGePoint2d(.25, .25), OdGePoint2d(.75, .25), OdGePoint2d(.75, .75), OdGePoint2d(.25, .75)}},
                 contours, holes);
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_FALSE(holes[0]);
  EXPECT_TRUE(holes[1]);
  EXPECT_NEAR(area(contours[0]), 1.0, 1e-9);
  EXPECT_NEAR(area(contours[1]), 0.25, 1e-9);

  const double big = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  // The first triangle's width, big - (-big), overflows to infinity; in the second, tiny * tiny
  // underflows to 0, so its area vanishes.
  for (const std::vector<OdGePoint2d>& loop :
       {std::vector<OdGePoint2d>{OdGePoint2d(-big, -big), OdGePoint2d(big, -big), OdGePoint2d(0, big)},
        std::vector<OdGePoint2d>{OdGePoint2d(0, 0), OdGePoint2d(tiny, 0), OdGePoint2d(0, tiny)}})
  {
    // On the first pass contours and holes still hold the two entries from above, so the checks
    // also show that old results are cleared.
    normaliseLoops({loop}, contours, holes);
    EXPECT_TRUE(contours.empty());
    EXPECT_TRUE(holes.empty());
  }
}
