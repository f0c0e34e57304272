// Hatch pattern drawing with a recording drawer: line counts and end
// points of linear, cross and DWG patterns, the fill of patterns too dense
// to draw, the limits, and clip pushes that always balance.
#include <gtest/gtest.h>

#include <cmath>

#include "module/DgModule.h"
#include "symbology/DgPatternDraw.h"
#include "OdError.h"

namespace
{
// Stands in for the real drawing target and keeps what it is given, so tests can compare counts
// and end points. Lines are recorded as passed in, not trimmed by the clip boundary, and may
// therefore reach beyond the loops.
struct Recorder : OdGiGeometry
{
  std::vector<std::pair<OdGePoint3d, OdGePoint3d>> lines;
  std::vector<OdInt32> shellFaces;
  int shells = 0;
  // Pushes minus pops: 0 after a call means that every clip was taken off again, also when the
  // call ended in an exception.
  int depth = 0;
  int pushes = 0;
  int maxDepth = 0;
  // Points per loop in the last clip description, with a hole's count negative: {4, -3} is a
  // square with a triangular hole.
  std::vector<OdInt32> lastCounts;
  std::vector<OdGePoint2d> lastPoints;
  // The boundary type of the last description (0: pushed without one).
  int lastType = 0;
  OdGeVector3d lastNormal;

  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    // A failed ASSERT returns from this method, so a polyline of another length is reported and
    // not stored, and v[1] is not read.
    ASSERT_EQ(n, 2);
    lines.emplace_back(v[0], v[1]);
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void shell(OdInt32, const OdGePoint3d*, OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData*,
             const OdGiFaceData*, const OdGiVertexData*) override
  {
    ++shells;
    shellFaces.assign(faceList, faceList + faceListSize);
  }
  void pushClipBoundary(OdGiClipBoundary* b) override
  {
    ++pushes;
    maxDepth = std::max(maxDepth, ++depth);
    lastNormal = b->m_vNormal;
    // Cleared on each push, so that a clip without a description cannot show the values of the one
    // before it.
    lastType = 0;
    lastCounts.clear();
    lastPoints.clear();
  }
  void pushClipBoundary(OdGiClipBoundary* b, OdGiAbstractClipBoundary* d) override
  {
    // The overload above counts the push and clears the old description, so it has to run before
    // the new one is stored.
    pushClipBoundary(b);
    lastType = d ? d->boundaryType() : 0;
    // Complex boundaries derive from the extended ones, so this cast catches both and their loops
    // are read the same way.
    if (const auto* e = dynamic_cast<const OdGiExtendedClipBoundary*>(d))
    {
      lastCounts.assign(e->m_loopCounts.begin(), e->m_loopCounts.end());
      lastPoints.assign(e->m_loopPoints.begin(), e->m_loopPoints.end());
    }
  }
  void popClipBoundary() override { --depth; }
};

class DgPatternDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// A counterclockwise square in the plane z = 0 with its lower left corner at (x, y). The closing
// point is not repeated, and false marks an outer loop.
OdDgPatternLoops square(double side, double x = 0, double y = 0)
{
  OdDgPatternLoops l;
  l.loops.push_back({{OdGePoint3d(x, y, 0), OdGePoint3d(x + side, y, 0), OdGePoint3d(x + side, y + side, 0),
                      OdGePoint3d(x, y + side, 0)},
                     false});
  // The box is derived from the points, so it has to be brought up to date after the loops are
  // filled.
  l.updateBox();
  return l;
}

// The reference points into the pattern, so the pattern must outlive it. A temporary pattern works
// inside a single call expression, because it lives until that expression ends.
OdDgHatchPatternValues& values(const OdSmartPtr<OdDgHatchPattern>& p)
{
  return *odDgPatternValues(p.get());
}

// Compares each coordinate within 1e-9, since lattice points come out of floating-point
// arithmetic.
bool near(const OdGePoint3d& a, const OdGePoint3d& b)
{
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}
} // namespace

TEST_F(DgPatternDraw, MeasuresCornersAlongADirection)
{
  const OdGePoint2d corners[4] = {OdGePoint2d(0, 0), OdGePoint2d(2, 0), OdGePoint2d(2, 1), OdGePoint2d(0, 1)};
  double min1 = 9, max1 = 9, min2 = 9, max2 = 9;
  // Measured from (1, 0), the x values 0 to 2 become -1 to 1 along the direction, and y gives 0 to
  // 1 across it. The starting 9s must be replaced, not merged: a merged maximum would stay 9.
  measurePatternExtents(corners, min1, max1, min2, max2, OdGeVector2d(1, 0), OdGePoint2d(1, 0));
  EXPECT_EQ(min1, -1);
  EXPECT_EQ(max1, 1);
  EXPECT_EQ(min2, 0);
  EXPECT_EQ(max2, 1);
  // No direction: the caller's values stay.
  measurePatternExtents(corners, min1, max1, min2, max2, OdGeVector2d(0, 0), OdGePoint2d(1, 0));
  EXPECT_EQ(min1, -1);
}

TEST_F(DgPatternDraw, LinearAndCrossPatternsLayTheirLattice)
{
  OdSmartPtr<OdDgHatchPattern> linear = createHatchPattern(OdDgHatchPattern::kLinearPattern);
  Recorder r;
  OdDgPatternDrawStats s = odDgDrawHatchPattern(r, nullptr, values(linear), OdDgPatternFrame(), square(3), 0);
  // Spacing 1 over a height of 3 gives rows at y = 0, 1, 2 and 3, both edges included. Each row
  // ends at x = 4, one unit past the square, and is left for the clip to trim.
  ASSERT_EQ(r.lines.size(), 4u);
  for (int j = 0; j < 4; ++j)
  {
    EXPECT_TRUE(near(r.lines[j].first, OdGePoint3d(0, j, 0)));
    EXPECT_TRUE(near(r.lines[j].second, OdGePoint3d(4, j, 0)));
  }
  EXPECT_EQ(s.pushes, 1u);
  EXPECT_EQ(s.pops, 1u);
  EXPECT_EQ(r.depth, 0);
  EXPECT_EQ(r.lastCounts, (std::vector<OdInt32>{4}));

  // Expected counts are height / spacing + 1 per family: 3 / 0.5 + 1 = 7 for the half spacing, and
  // 4 + 4 = 8 for the cross. Spacing 0 draws nothing. The 0 of the near angles case is not
  // compared, because that case has its own check.
  struct Case
  {
    const char* label;
    int type;
    double spacing, angle, spacing2, angle2;
    std::size_t lines;
  } cases[] = {
    {"linear spacing 0", OdDgHatchPattern::kLinearPattern, 0, 0, 1, 1.57, 0},
    {"cross", OdDgHatchPattern::kCrossPattern, 1, 0, 1, std::acos(-1.0) / 2, 8},
    {"cross of near angles is one family", OdDgHatchPattern::kCrossPattern, 1, 0.3, 1, 0.35, 0},
    {"linear at half spacing", OdDgHatchPattern::kLinearPattern, 0.5, 0, 1, 0, 7},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdSmartPtr<OdDgHatchPattern> p = createHatchPattern(c.type);
    values(p).setSpacing(c.spacing);
    values(p).setAngle(c.angle);
    if (c.type == OdDgHatchPattern::kCrossPattern)
    {
      values(p).setSpacing2(c.spacing2);
      values(p).setAngle2(c.angle2);
    }
    Recorder rc;
    const OdDgPatternDrawStats st = odDgDrawHatchPattern(rc, nullptr, values(p), OdDgPatternFrame(), square(3), 0);
    EXPECT_EQ(st.pushes, st.pops);
    // The number of slanted lines is not the point here, so the loop goes on before the count is
    // compared. A second family would show up as lines at 0.35.
    if (std::string(c.label) == "cross of near angles is one family")
    {
      // Only the lines along 0.3, all parallel to it.
      ASSERT_FALSE(rc.lines.empty());
      for (const auto& l : rc.lines)
        EXPECT_NEAR(std::atan2(l.second.y - l.first.y, l.second.x - l.first.x), 0.3, 1e-9);
      continue;
    }
    EXPECT_EQ(rc.lines.size(), c.lines);
  }
}

TEST_F(DgPatternDraw, TheClipBoundaryDescribesEveryLoopWithItsHoles)
{
  // Loops as the boundary gives them: an extended description for one loop
  // or any hole, a complex one for several outer loops; loops that bound
  // nothing are left out of it.
  const OdDgPatternLoop outer{{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                               OdGePoint3d(0, 10, 0)},
                              false};
  // Three points marked as a hole, which the clip description must report as -3.
  const OdDgPatternLoop hole{{OdGePoint3d(2, 2, 0), OdGePoint3d(4, 2, 0), OdGePoint3d(4, 4, 0)}, true};
  const OdDgPatternLoop second{{OdGePoint3d(20, 0, 0), OdGePoint3d(25, 0, 0), OdGePoint3d(25, 5, 0)}, false};
  // The first two points coincide, which leaves two distinct points and no area.
  const OdDgPatternLoop nothing{{OdGePoint3d(30, 0, 0), OdGePoint3d(30, 0, 0), OdGePoint3d(31, 1, 0)}, false};
  struct Case
  {
    const char* label;
    std::vector<OdDgPatternLoop> loops;
    int type;
    std::vector<OdInt32> counts;
  } cases[] = {
    {"one loop", {outer}, OdGiAbstractClipBoundary::kExtended, {4}},
    {"a loop with a hole", {outer, hole}, OdGiAbstractClipBoundary::kExtended, {4, -3}},
    {"two outer loops", {outer, second}, OdGiAbstractClipBoundary::kComplex, {4, 3}},
    {"two outer loops and one that bounds nothing", {outer, nothing, second}, OdGiAbstractClipBoundary::kComplex,
     {4, 3}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdDgPatternLoops loops;
    loops.loops = c.loops;
    loops.updateBox();
    Recorder r;
    // The temporary pattern lives until the call returns, so the values taken from it stay valid
    // throughout.
    odDgDrawHatchPattern(r, nullptr, values(createHatchPattern(OdDgHatchPattern::kLinearPattern)), OdDgPatternFrame(),
                         loops, 0);
    // One push carries all the loops together, however many there are.
    ASSERT_EQ(r.pushes, 1);
    EXPECT_EQ(r.depth, 0);
    EXPECT_EQ(r.lastType, c.type);
    EXPECT_EQ(r.lastCounts, c.counts);
    // The points of the kept loops in order, in the pattern frame.
    std::vector<OdGePoint2d> expected;
    // Picks out the loop that bounds nothing by its shape, three points of which the first two are
    // equal; no other loop in the table matches. The default frame leaves x and y as they are.
    for (const OdDgPatternLoop& l : c.loops)
      if (!(l.points.size() == 3 && l.points[0].isEqualTo(l.points[1])))
        for (const OdGePoint3d& p : l.points)
          expected.emplace_back(p.x, p.y);
    // Stops here if the sizes differ, so the loop below cannot index past the recorded points.
    ASSERT_EQ(r.lastPoints.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(r.lastPoints[i].isEqualTo(expected[i])) << i;
    // The boundary's plane normal is the pattern's -Z.
    EXPECT_TRUE(r.lastNormal.isEqualTo(-OdGeVector3d::kZAxis));
  }
}

TEST_F(DgPatternDraw, DegenerateLoopsDrawNothingAndPushNothing)
{
  OdDgPatternLoops loops;
  // Three points but only two distinct ones: a line without area, so there is neither anything to
  // draw nor a region to clip to.
  loops.loops.push_back({{OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)}, false});
  loops.updateBox();
  Recorder r;
  const OdDgPatternDrawStats s = odDgDrawHatchPattern(
      r, nullptr, values(createHatchPattern(OdDgHatchPattern::kLinearPattern)), OdDgPatternFrame(), loops, 0);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.pushes, 0);
  EXPECT_EQ(s.pushes, 0u);
}

TEST_F(DgPatternDraw, TooDensePatternsBecomeAFillWithTheirHolesOpen)
{
  OdDgPatternLoops loops = square(10);
  loops.loops.push_back({{OdGePoint3d(2, 2, 0), OdGePoint3d(4, 2, 0), OdGePoint3d(4, 4, 0)}, true});
  // Needed again, because square() computed the box before the hole was added.
  loops.updateBox();
  OdSmartPtr<OdDgHatchPattern> p = createHatchPattern(OdDgHatchPattern::kLinearPattern);
  values(p).setSpacing(0.01);
  struct Case
  {
    const char* label;
    double spacing;
    double pixelsPerUnit;
    bool fill;
  } cases[] = {
    {"below 0.7 pixel per spacing", 0.01, 10, true},
    {"visible", 0.5, 10, false},
    // Without a view no density test, but no more lines than a family may
    // have: the pattern is filled rather than drawn with 10^10 lines.
    {"beyond the line limit", 1e-9, 0, true},
  };
  // With 10 pixels per unit, a spacing of 0.01 is 0.1 pixel and is filled, while 0.5 is 5 pixels
  // and is drawn as lines.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    values(p).setSpacing(c.spacing);
    Recorder r;
    const OdDgPatternDrawStats s = odDgDrawHatchPattern(r, nullptr, values(p), OdDgPatternFrame(), loops, c.pixelsPerUnit);
    EXPECT_EQ(s.filled, c.fill);
    EXPECT_EQ(r.shells, c.fill ? 1 : 0);
    // A fill needs no clip, since the shell itself carries the outline and the hole; lines need
    // exactly one.
    EXPECT_EQ(r.pushes, c.fill ? 0 : 1);
    EXPECT_EQ(r.depth, 0);
    if (c.fill)
    {
      EXPECT_TRUE(r.lines.empty());
      // Outer loop of four points, then the hole of three, negative.
      ASSERT_GE(r.shellFaces.size(), 7u);
      // Each loop is its count followed by its point indices. The outer loop takes entries 0 to 4,
      // so the hole's count stands at entry 5.
      EXPECT_EQ(r.shellFaces[0], 4);
      EXPECT_EQ(r.shellFaces[5], -3);
    }
    else
    {
      EXPECT_LE(r.lines.size(), kMaxLinesPerFamily);
      // The boundary carries both loops, the hole's count negative.
      EXPECT_EQ(r.lastCounts, (std::vector<OdInt32>{4, -3}));
    }
  }
}

TEST_F(DgPatternDraw, DwgFamiliesSpacingDashesAndLimits)
{
  OdDgHatchPatternValues* none = nullptr;
  (void)none;
  // Counts are side / spacing + 1: 3 / 1 + 1 = 4 without an offset, 4 / 2 + 1 = 3 for the offset
  // along the line, and 2 / 0.5 + 1 = 5 for the plain one.
  struct Case
  {
    const char* label;
    double angle;
    OdGeVector2d offset;
    std::vector<double> dashes;
    double side;
    std::size_t lines;
  } cases[] = {
    // No offset: one unit apart along the normal.
    {"no offset", 0, OdGeVector2d(0, 0), {}, 3, 4},
    // An offset along the line: spaced by its length.
    {"offset along the line", 0, OdGeVector2d(2, 0), {}, 4, 3},
    {"plain offset", 0, OdGeVector2d(0, 0.5), {}, 2, 5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    DWGHatchLine line;
    line.angle = c.angle;
    line.offset = c.offset;
    line.dashes = c.dashes;
    Recorder r;
    std::size_t count = 0;
    odDgDrawDwgHatchLines(r, {line}, square(c.side), OdGeMatrix3d(), 0, &count);
    EXPECT_EQ(r.lines.size(), c.lines);
    // An undashed line is a single segment, so the reported count equals the number of recorded
    // lines.
    EXPECT_EQ(count, c.lines);
  }

  // Dashes 0.5 and -0.25 start one period before the boundary at or below
  // the rectangle's start.
  DWGHatchLine dashed;
  dashed.offset = OdGeVector2d(0, 1);
  dashed.dashes = {0.5, -0.25};
  Recorder r;
  odDgDrawDwgHatchLines(r, {dashed}, square(1), OdGeMatrix3d(), 0);
  ASSERT_FALSE(r.lines.empty());
  // The period is 0.5 + 0.25 = 0.75, so the first dash runs from -0.75 to -0.25. After the gap of
  // 0.25 the second starts at 0, which keeps the dashes in step with the line's base point.
  EXPECT_TRUE(near(r.lines[0].first, OdGePoint3d(-0.75, 0, 0)));
  EXPECT_TRUE(near(r.lines[0].second, OdGePoint3d(-0.25, 0, 0)));
  EXPECT_TRUE(near(r.lines[1].first, OdGePoint3d(0, 0, 0)));

  // Only gaps: nothing drawn, and no walk along them.
  DWGHatchLine gaps;
  gaps.offset = OdGeVector2d(0, 1);
  // Stepping along such gaps would take 10^9 steps for a square of side 1.
  gaps.dashes = {-1e-9};
  Recorder g;
  odDgDrawDwgHatchLines(g, {gaps}, square(1), OdGeMatrix3d(), 0);
  EXPECT_TRUE(g.lines.empty());
}

TEST_F(DgPatternDraw, DwgLimitsRaiseOverflowAfterPoppingTheClip)
{
  DWGHatchLine line;
  line.offset = OdGeVector2d(0, 1);
  // The limit itself is still allowed: 15000 spacings give 15001 lines, and half a spacing more is
  // refused. In the last case the period of 0.002 gives 5000 dashes over a width of 10, on 101
  // lines, so about half a million segments.
  struct Case
  {
    const char* label;
    double height;
    std::vector<double> dashes;
    bool overflow;
    std::size_t lines;
  } cases[] = {
    {"exactly 15000 spacings", 15000, {}, false, 15001},
    {"15000.5 spacings", 15000.5, {}, true, 0},
    {"dashes beyond the estimate", 100, {0.001, -0.001}, true, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    line.dashes = c.dashes;
    OdSmartPtr<OdDgHatchPattern> p = createHatchPattern(OdDgHatchPattern::kDWGPattern);
    values(p).setHatchLines({line});
    OdDgPatternLoops loops;
    loops.loops.push_back(
        {{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, c.height, 0), OdGePoint3d(0, c.height, 0)},
         false});
    loops.updateBox();
    Recorder r;
    // Caught by hand instead of with EXPECT_THROW, so that the error code is compared and the clip
    // checks below run for both outcomes.
    try
    {
      odDgDrawHatchPattern(r, nullptr, values(p), OdDgPatternFrame(), loops, 0);
      // Reached only when nothing was thrown, so a case that should overflow fails here.
      EXPECT_FALSE(c.overflow);
      EXPECT_EQ(r.lines.size(), c.lines);
    }
    catch (const OdError& e)
    {
      EXPECT_TRUE(c.overflow);
      EXPECT_EQ(e.code(), eArithmeticOverflow);
      // The refusal comes before the first line is drawn, so no partial pattern is left behind.
      EXPECT_TRUE(r.lines.empty());
    }
    // Holds after an exception too: the clip was pushed before the limit was met, and must be
    // popped on the way out.
    EXPECT_EQ(r.pushes, 1);
    EXPECT_EQ(r.depth, 0);
  }
}

TEST_F(DgPatternDraw, SymbolAndProxyPatternsDrawNothingHere)
{
  for (int type : {OdDgHatchPattern::kSymbolPattern, OdDgHatchPattern::kProxyPattern})
  {
    Recorder r;
    odDgDrawHatchPattern(r, nullptr, values(createHatchPattern(type)), OdDgPatternFrame(), square(3), 0);
    EXPECT_TRUE(r.lines.empty());
    // With nothing to draw, not even a clip is pushed.
    EXPECT_EQ(r.pushes, 0);
  }
}

TEST_F(DgPatternDraw, ARotatedFrameMapsTheLatticeToWorld)
{
  OdSmartPtr<OdDgHatchPattern> p = createHatchPattern(OdDgHatchPattern::kLinearPattern);
  OdDgPatternFrame frame;
  // A quarter turn: a frame point (x, y) lands at world (100 - y, 50 + x, 7). The loops are given
  // in frame coordinates, so the square starts at the frame's origin and not at the world's.
  frame.origin = OdGePoint3d(100, 50, 7);
  frame.xAxis = OdGeVector3d::kYAxis;
  frame.yAxis = -OdGeVector3d::kXAxis;
  Recorder r;
  odDgDrawHatchPattern(r, nullptr, values(p), frame, square(1), 0);
  ASSERT_EQ(r.lines.size(), 2u);
  // Row 0 runs from the origin along the frame's x axis (world y).
  EXPECT_TRUE(near(r.lines[0].first, OdGePoint3d(100, 50, 7)));
  // The row runs to x = 2 in the frame, one unit past the square's edge, which is world y = 50 +
  // 2.
  EXPECT_TRUE(near(r.lines[0].second, OdGePoint3d(100, 52, 7)));
  // Row 1 lies at y = 1 in the frame, so world x is 100 - 1 = 99.
  EXPECT_TRUE(near(r.lines[1].first, OdGePoint3d(99, 50, 7)));
}

TEST_F(DgPatternDraw, ManyFamiliesTogetherStayWithinThePatternLimit)
{
  DWGHatchLine line;
  line.offset = OdGeVector2d(0, 1);
  // Fifty families of 15001 lines each: every one within its own limit,
  // together beyond the pattern's.
  std::vector<DWGHatchLine> lines(50, line);
  Recorder r;
  OdDgPatternLoops loops;
  loops.loops.push_back(
      {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 15000, 0), OdGePoint3d(0, 15000, 0)}, false});
  loops.updateBox();
  // 50 families of 15001 lines would make 750050 segments. No single family is at fault, so the
  // limit has to be kept over the sum.
  EXPECT_THROW(odDgDrawDwgHatchLines(r, lines, loops, OdGeMatrix3d(), 0), OdError);
  EXPECT_LE(r.lines.size(), kMaxSegmentsPerPattern);
  // Unlike the refusal of a single family, this one comes partway: lines of earlier families have
  // already been drawn, so a caller that catches the error may hold part of the pattern.
  EXPECT_GT(r.lines.size(), 0u);
}
