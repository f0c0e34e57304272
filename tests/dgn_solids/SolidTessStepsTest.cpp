// The steps of the shell drawing one by one: sampling of boundary elements,
// sampling at a reference loop's parameters, grouping into loops, the
// orientation and smoothness tests, pair records and their merging, caps,
// face and vertex normals and the revolving of points.
#include "SolidTessFixtures.h"

#include <cmath>
#include <functional>

#include "OdError.h"
#include "OdGeEllipArc3d.h"
#include "OdGeKnotVector.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"

using namespace soltess;

namespace
{
// Needs the module but no database, because these tests work on free elements and hand-made
// profiles that belong to no file.
class SolidTessSteps : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Fills the points and the orientation flag alone. A test whose call reads the loop's parameters
// or curve point counts has to set them itself, as the last test here does.
OdDgTessellatedLoop loopOf(const std::vector<OdGePoint3d>& points, bool oriented = true)
{
  OdDgTessellatedLoop l;
  l.points = points;
  l.oriented = oriented;
  return l;
}
} // namespace

// Checks the profile's length against a second path to the same number: the sum of the lengths
// that the texture parameters give for each loop.
TEST_F(SolidTessSteps, ProfileLengthSumsTheLoopPolylines)
{
  struct Case
  {
    const char* name;
    std::vector<std::vector<OdGePoint3d>> loops;
    double length;
  };
  // The three-point loop measures 3 + 4 = 7 and the lone point adds nothing. The two squares give
  // 4 * 1 + 4 * 2 = 12, so the jump from one loop to the next is not counted.
  const std::vector<Case> cases = {
    {"no loops", {}, 0.0},
    {"three points and a single point",
     {{OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0), OdGePoint3d(3, 4, 0)}, {OdGePoint3d(9, 9, 9)}},
     7.0},
    {"closed unit square", {square(1, 0)}, 4.0},
    {"two squares", {square(1, 0), square(2, 5)}, 12.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgTessellatedProfile p;
    for (const auto& pts : c.loops)
      p.loops.push_back(loopOf(pts));
    EXPECT_DOUBLE_EQ(p.length(), c.length);
    std::vector<OdDgLoopTextureParameters> tex;
    p.computeTextureParameters(tex);
    ASSERT_EQ(tex.size(), c.loops.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < tex.size(); ++i)
    {
      ASSERT_EQ(tex[i].parameters.size(), c.loops[i].size());
      EXPECT_DOUBLE_EQ(tex[i].parameters.front(), 0.0);
      // Parameters are distances run along the loop from its first point, and the divisor is the
      // last of them. For the three-point loop that is 7; for a single point the first parameter
      // is also the last, so the divisor is 0.
      EXPECT_DOUBLE_EQ(tex[i].divisor, tex[i].parameters.back());
      sum += tex[i].divisor;
    }
    EXPECT_DOUBLE_EQ(sum, c.length);
  }
}

TEST_F(SolidTessSteps, ElementsSampleIntoCurvesByType)
{
  // A 2D line is the element kind the sampling refuses; the other cases are all 3D elements.
  OdSmartPtr<OdDgLine2d> flat = make<OdDgLine2d>();
  flat->setStartPoint(OdGePoint2d(0, 0));
  flat->setEndPoint(OdGePoint2d(1, 0));
  struct Case
  {
    const char* name;
    OdDgTessElementPtr element;
    bool result;
    std::vector<OdGePoint3d> points;
    std::vector<double> parameters;
    bool closed;
  };
  // A line string's parameters are the vertices' original indexes, so dropping the middle vertex
  // leaves {0, 2} rather than {0, 1}. The limit of 1e100 itself still passes. Shapes get a 0 for
  // every point, including the closing one that is added when the last vertex differs from the
  // first.
  const std::vector<Case> cases = {
    {"2D line", OdDgTessElementPtr(flat.get()), false, {}, {}, false},
    {"3D line", line3(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)), true,
     {OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6)}, {0, 1}, false},
    {"line string loses a vertex beyond the limit",
     vertices<OdDgLineString3d>({OdGePoint3d(0, 0, 0), OdGePoint3d(1e101, 0, 0), OdGePoint3d(2, 0, 0)}), true,
     {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)}, {0, 2}, false},
    {"line string keeps a vertex exactly at the limit",
     vertices<OdDgLineString3d>({OdGePoint3d(0, 0, 0), OdGePoint3d(1e100, 0, 0), OdGePoint3d(2, 0, 0)}), true,
     {OdGePoint3d(0, 0, 0), OdGePoint3d(1e100, 0, 0), OdGePoint3d(2, 0, 0)}, {0, 1, 2}, false},
    {"closed shape", vertices<OdDgShape3d>(square(1, 0)), true, square(1, 0), {0, 0, 0, 0, 0}, true},
    {"open shape gets its first vertex again",
     vertices<OdDgShape3d>({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)}), true,
     {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 0, 0)}, {0, 0, 0, 0}, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<OdDgSampledCurve> curves;
    EXPECT_EQ(odDgSampleElementCurves(c.element, curves, 0.01), c.result);
    if (!c.result)
    {
      // A refused element must leave nothing behind, because the sampling appends to the caller's
      // list and a stray curve would become part of a loop.
      EXPECT_TRUE(curves.empty());
      continue;
    }
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].elementType, c.element->getElementType());
    // Compared exactly, without a tolerance: vertices are taken over as they stand and not
    // computed.
    EXPECT_EQ(curves[0].points, c.points);
    EXPECT_EQ(curves[0].parameters, c.parameters);
    EXPECT_EQ(curves[0].isClosed, c.closed);
    EXPECT_FALSE(curves[0].inComplexChain);
  }
}

TEST_F(SolidTessSteps, ArcsSampleFromZeroToOneAndStayBoundedAtAnyTolerance)
{
  struct Case
  {
    const char* name;
    OdDgTessElementPtr element;
    double tolerance;
    bool closed;
  };
  // The last case asks for no deviation at all on a circle of radius 1e6, which the tolerance
  // alone would never stop refining; the sample limit has to end it.
  const std::vector<Case> cases = {
    {"full ellipse", ellipse3(OdGePoint3d(1, 1, 0), 2.0), 0.01, true},
    {"quarter arc", arc3(OdGePoint3d(0, 0, 0), 2.0, 0.5, OdHalfPI), 0.01, false},
    {"huge circle at tolerance 0", ellipse3(OdGePoint3d(0, 0, 0), 1e6), 0.0, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<OdDgSampledCurve> curves;
    ASSERT_TRUE(odDgSampleElementCurves(c.element, curves, c.tolerance));
    ASSERT_EQ(curves.size(), 1u);
    const OdDgSampledCurve& s = curves[0];
    EXPECT_EQ(s.isClosed, c.closed);
    ASSERT_GE(s.points.size(), 3u);
    EXPECT_LE(s.points.size(), kOdDgMaxSamplesPerCurve);
    ASSERT_EQ(s.parameters.size(), s.points.size());
    // Parameters are fractions of the sweep and not angles: the quarter arc starts at 0.5 radians,
    // yet its first parameter is 0 and its last is 1. That lets a later arc with other angles be
    // sampled at the same fractions.
    EXPECT_NEAR(s.parameters.front(), 0.0, 1e-12);
    EXPECT_NEAR(s.parameters.back(), 1.0, 1e-9);
    // Strictly increasing, so no two samples fall on the same parameter and no strip between
    // neighbouring samples has zero width.
    for (std::size_t i = 1; i < s.parameters.size(); ++i)
      EXPECT_GT(s.parameters[i], s.parameters[i - 1]);
  }
}

// A complex element yields one sampled curve per child instead of one for the whole chain, and
// each is marked as coming from a chain.
TEST_F(SolidTessSteps, ComplexChainsMarkTheirCurves)
{
  OdSmartPtr<OdDgComplexShape> chain = make<OdDgComplexShape>();
  OdDgTessElementPtr a = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  OdDgTessElementPtr b = line3(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 0, 0));
  chain->add(a.get());
  chain->add(b.get());
  std::vector<OdDgSampledCurve> curves;
  ASSERT_TRUE(odDgSampleElementCurves(OdDgTessElementPtr(chain.get()), curves, 0.01));
  ASSERT_EQ(curves.size(), 2u);
  for (const OdDgSampledCurve& c : curves)
  {
    EXPECT_TRUE(c.inComplexChain);
    // The type is that of the child line and not that of the complex shape around it.
    EXPECT_EQ(c.elementType, 3);
  }
  // A complex string is sampled only when it closes.
  struct Case
  {
    const char* name;
    OdGePoint3d lastEnd;
    bool sampled;
  };
  // The three lines run (0, 0) to (1, 0) to (1, 1) and on to the case's end point. Only an end at
  // (0, 0, 0) meets the start of the first line.
  const std::vector<Case> cases = {
    {"open string", OdGePoint3d(0, 1, 0), false},
    {"string back at its start", OdGePoint3d(0, 0, 0), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgComplexString> string = make<OdDgComplexString>();
    OdDgTessElementPtr first = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    OdDgTessElementPtr second = line3(OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0));
    OdDgTessElementPtr third = line3(OdGePoint3d(1, 1, 0), c.lastEnd);
    string->add(first.get());
    string->add(second.get());
    string->add(third.get());
    std::vector<OdDgSampledCurve> got;
    EXPECT_EQ(odDgSampleElementCurves(OdDgTessElementPtr(string.get()), got, 0.01), c.sampled);
    // An open string is refused as a whole; the lines that could be sampled one by one do not
    // appear either.
    EXPECT_EQ(got.size(), c.sampled ? 3u : 0u);
  }
}

// Checks that a later profile gets its points at the reference loop's parameters, which is what
// lets the points of two profiles be paired one to one.
TEST_F(SolidTessSteps, LaterProfilesSampleAtTheReferenceParameters)
{
  // Reference loop: a line (parameters 0, 1) then a line string of three
  // vertices (parameters 0, 1, 2).
  const std::vector<double> params = {0, 1, 0, 1, 2};
  // Running totals and not sizes: curve k owns the parameters from counts[k - 1], or 0 for the
  // first, up to counts[k]. The line has indexes 0 and 1, the line string 2 to 4.
  const std::vector<OdInt32> counts = {2, 5};
  struct Case
  {
    const char* name;
    OdDgTessElementPtr element;
    // Which reference curve the element is matched with. The call moves it on when it succeeds.
    OdInt32 counter;
    bool result;
    std::vector<OdGePoint3d> points;
    OdInt32 counterAfter;
  };
  // At counter 1 the line string reads parameters {0, 1, 2} and uses them as vertex indexes. With
  // two vertices, index 2 has no vertex, so the element is refused and the counter stays at 1. A
  // vertex beyond the limit is left out without refusing the element, and the counter still moves
  // on by one. The open shape moves it by its four points, from 0 to 4.
  const std::vector<Case> cases = {
    {"line", line3(OdGePoint3d(0, 0, 5), OdGePoint3d(1, 0, 5)), 0, true,
     {OdGePoint3d(0, 0, 5), OdGePoint3d(1, 0, 5)}, 1},
    {"line string", vertices<OdDgLineString3d>({OdGePoint3d(0, 0, 5), OdGePoint3d(1, 0, 5), OdGePoint3d(2, 0, 5)}), 1,
     true, {OdGePoint3d(0, 0, 5), OdGePoint3d(1, 0, 5), OdGePoint3d(2, 0, 5)}, 2},
    {"shorter line string is refused", vertices<OdDgLineString3d>({OdGePoint3d(0, 0, 5), OdGePoint3d(1, 0, 5)}), 1,
     false, {}, 1},
    {"line string vertex beyond the limit is left out",
     vertices<OdDgLineString3d>({OdGePoint3d(0, 0, 5), OdGePoint3d(-1e101, 0, 5), OdGePoint3d(2, 0, 5)}), 1, true,
     {OdGePoint3d(0, 0, 5), OdGePoint3d(2, 0, 5)}, 2},
    {"open shape closes and counts its vertices",
     vertices<OdDgShape3d>({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)}), 0, true,
     {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 0, 0)}, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<OdGePoint3d> pts;
    OdInt32 counter = c.counter;
    EXPECT_EQ(odDgSampleElementAtParameters(c.element, pts, params, counts, counter, 0.01), c.result);
    if (c.result)
      EXPECT_EQ(pts, c.points);
    else
      EXPECT_TRUE(pts.empty());
    EXPECT_EQ(counter, c.counterAfter);
  }
  // An arc at the reference parameters 0 and 1 gives its ends.
  std::vector<OdGePoint3d> pts;
  OdInt32 counter = 0;
  // Here the reference parameters are read as fractions of the sweep: 0 is the angle 0 at (2, 0,
  // 0) and 1 is pi/2 at (0, 2, 0).
  ASSERT_TRUE(odDgSampleElementAtParameters(arc3(OdGePoint3d(0, 0, 0), 2.0, 0.0, OdHalfPI), pts, params, counts,
                                            counter, 0.01));
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_TRUE(pts[0].isEqualTo(OdGePoint3d(2, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(pts[1].isEqualTo(OdGePoint3d(0, 2, 0), OdGeTol(1e-9)));
}

TEST_F(SolidTessSteps, CurvesGroupIntoLoops)
{
  // Makes a sampled line directly, so a case can choose the closed and chain flags on their own,
  // whatever its points say. The parameters are only filler of the right count.
  auto curve = [](std::vector<OdGePoint3d> pts, bool closed = false, bool chain = false) {
    OdDgSampledCurve c;
    c.elementType = 3;
    c.points = pts;
    c.parameters.assign(pts.size(), 0.0);
    c.isClosed = closed;
    c.inComplexChain = chain;
    return c;
  };
  struct Case
  {
    const char* name;
    std::vector<OdDgSampledCurve> curves;
    std::vector<std::size_t> loopSizes;
  };
  // In the first case the second line stops at (0.1, 0.1), a little off the loop's start, and the
  // next curve begins about 50 units away, so two curves form one loop and the far line another. A
  // closed curve is a loop by itself. Two curves that meet stay together although only the first
  // is marked as part of a chain, and curves still open when the list ends are kept as a loop.
  const std::vector<Case> cases = {
    {"two lines at a corner then a far line",
     {curve({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}), curve({OdGePoint3d(1, 0, 0), OdGePoint3d(0.1, 0.1, 0)}),
      curve({OdGePoint3d(50, 0, 0), OdGePoint3d(51, 0, 0)})},
     {2, 1}},
    {"closed curves each a loop", {curve(square(1, 0), true), curve(square(2, 0), true)}, {1, 1}},
    {"chain ends where a loose curve follows",
     {curve({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}, false, true), curve({OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)})},
     {2}},
    {"open chain left at the end", {curve({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)})}, {1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<OdDgSampledCurve>> loops;
    odDgGroupSampledCurves(c.curves, loops);
    std::vector<std::size_t> sizes;
    // Only the number of curves in each loop is compared; the cases are built so that this is
    // enough to tell where the loops were split.
    for (const auto& l : loops)
      sizes.push_back(l.size());
    EXPECT_EQ(sizes, c.loopSizes);
  }
}

TEST_F(SolidTessSteps, LoopOrientationFollowsTheSignedArea)
{
  const std::vector<OdGePoint3d> ccw = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                        OdGePoint3d(0, 1, 0)};
  std::vector<OdGePoint3d> cw(ccw.rbegin(), ccw.rend());
  struct Case
  {
    const char* name;
    std::vector<OdGePoint3d> points;
    OdGeVector3d normal;
    bool wantPositive;
    bool result;
  };
  // The unit square has signed area +1 about +z when counter-clockwise, and -1 when either the
  // order or the normal is reversed; the check is true if that sign is the one wanted. Repeating
  // the first point adds no area, so the closed copy answers the same. A single point has no area
  // and fails even though a positive sign is asked for.
  const std::vector<Case> cases = {
    {"ccw about +z, positive wanted", ccw, OdGeVector3d::kZAxis, true, true},
    {"ccw about +z, negative wanted", ccw, OdGeVector3d::kZAxis, false, false},
    {"cw about +z, negative wanted", cw, OdGeVector3d::kZAxis, false, true},
    {"ccw about -z, negative wanted", ccw, -OdGeVector3d::kZAxis, false, true},
    {"closed copy the same", square(1, 0), OdGeVector3d::kZAxis, true, true},
    {"one point", {OdGePoint3d(1, 1, 1)}, OdGeVector3d::kZAxis, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(odDgCheckLoopOrientation(c.points, c.normal, c.wantPositive), c.result);
  }
}

TEST_F(SolidTessSteps, SmoothFlagsMarkCornersAndTangentJoints)
{
  // The expectation does not stop the test, so at(0) is there to throw on an empty list instead of
  // reading past it.
  auto sampled = [](const OdDgTessElementPtr& e) {
    std::vector<OdDgSampledCurve> c;
    EXPECT_TRUE(odDgSampleElementCurves(e, c, 0.01));
    return c.at(0);
  };
  // Two quarter arcs meeting tangentially at (0, 2): the second continues
  // the first about a centre on the other side.
  const OdDgSampledCurve arcA = sampled(arc3(OdGePoint3d(0, 0, 0), 2.0, 0.0, OdHalfPI));
  // Starts at the bottom of its circle, (0, 2), and runs clockwise, so it leaves in direction -x,
  // the direction in which the first arc arrives. It ends at (-2, 4).
  const OdDgSampledCurve arcB = sampled(arc3(OdGePoint3d(0, 4, 0), 2.0, -OdHalfPI, -OdHalfPI));
  const OdDgSampledCurve lineA = sampled(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
  const OdDgSampledCurve lineB = sampled(line3(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)));
  struct Case
  {
    const char* name;
    const OdDgSampledCurve* curve;
    const OdDgSampledCurve* previous;
    const OdDgSampledCurve* next;
    OdUInt8 first, inner, last;
  };
  // The first flag compares the curve with the previous one and the last flag with the next. The
  // second arc ends at (-2, 4), away from (2, 0) where the next curve starts, and its last flag is
  // 0. Lines get 0 at every point, even where they run on in the same direction.
  const std::vector<Case> cases = {
    {"arc after a tangent arc", &arcB, &arcA, &arcA, 1, 1, 0},
    {"line after a collinear line", &lineB, &lineA, &lineA, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<OdUInt8> flags;
    // Appends one flag per point, which is why the flags list is made anew for each case.
    c.curve->appendSmoothFlags(*c.previous, *c.next, flags, true, true, 0.01);
    ASSERT_EQ(flags.size(), c.curve->points.size());
    EXPECT_EQ(flags.front(), c.first);
    EXPECT_EQ(flags.back(), c.last);
    for (std::size_t i = 1; i + 1 < flags.size(); ++i)
      EXPECT_EQ(flags[i], c.inner);
  }
  // A full ellipse is smooth everywhere.
  const OdDgSampledCurve circle = sampled(ellipse3(OdGePoint3d(0, 0, 0), 1.0));
  std::vector<OdUInt8> flags;
  circle.appendSmoothFlags(lineA, lineA, flags, true, true, 0.01);
  // The neighbours passed here are lines that the ellipse does not touch; a closed smooth curve
  // takes no corner from them, not even at its seam.
  EXPECT_EQ(flags, std::vector<OdUInt8>(circle.points.size(), 1));
}

// Checks how the rule elements between two profiles decide the kind of the strip: lines give a
// projection with a length, arcs and ellipses a revolution with an axis and a sweep. Both kinds
// advance the texture's v.
TEST_F(SolidTessSteps, PairRecordsTellRevolutionsFromProjections)
{
  // The two squares lie 3 apart in z. That distance is the length used when the rule line has
  // none.
  OdDgTessellatedProfile a, b;
  a.loops.push_back(loopOf(square(1, 0)));
  b.loops.push_back(loopOf(square(1, 3)));
  struct Case
  {
    const char* name;
    OdDgTessElementArray rules;
    bool revolution;
    double sweep;
    double ruleLength;
    double vAdvance;
  };
  // For a revolution v grows by the rule's arc length: radius 2 over pi/2 gives pi, and over a
  // full turn 4 * pi. Of several rule lines the longest counts, so 2 and 4 give 4.
  const std::vector<Case> cases = {
    {"rule line of length 5", {line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5))}, false, 0.0, 5.0, 5.0},
    {"longest of two rule lines", {line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 2)),
                                   line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 4))},
     false, 0.0, 4.0, 4.0},
    {"rule of no length takes the profiles' distance", {line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0))}, false, 0.0,
     3.0, 3.0},
    {"quarter arc", {arc3(OdGePoint3d(0, 0, 0), 2.0, 0.0, OdHalfPI)}, true, OdHalfPI, 0.0, OdPI},
    {"ellipse rule is a full turn", {ellipse3(OdGePoint3d(0, 0, 0), 2.0)}, true, Od2PI, 0.0, 4 * OdPI},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgTessellatedPairRecord r;
    // Goes in as the v where this pair starts and comes out as the v where the next one starts.
    // Starting at 10 instead of 0 shows that the advance is added and does not replace the value.
    double v = 10.0;
    bool texture = true;
    odDgBuildPairRecord(r, c.rules, a, b, v, texture);
    EXPECT_EQ(r.isRevolution, c.revolution);
    EXPECT_FALSE(r.skip);
    EXPECT_NEAR(r.sweepAngle, c.sweep, 1e-12);
    EXPECT_TRUE(texture);
    ASSERT_EQ(r.textureParameters.size(), 2u);
    EXPECT_DOUBLE_EQ(r.textureParameters[0], 10.0);
    EXPECT_NEAR(r.textureParameters[1], 10.0 + c.vAdvance, 1e-6);
    EXPECT_NEAR(v, 10.0 + c.vAdvance, 1e-6);
    if (c.revolution)
    {
      // The direction is normalised before comparing, because the record's axis need not have unit
      // length for the test to hold.
      EXPECT_TRUE(r.axis.direction().normal().isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-9)));
      EXPECT_TRUE(r.axis.pointOnLine().isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-9)));
    }
    else
      EXPECT_DOUBLE_EQ(r.ruleLength, c.ruleLength);
  }
  // An elliptical rule arc advances v by its length from parameter 0 to the
  // sweep, not from its start angle: the two differ off the quarter marks.
  {
    // The length of the ellipse of radii 2 and 1 from parameter 0 to
    // pi/4, by Simpson's rule.
    const int steps = 2000;
    // Simpson's rule needs an even number of steps; the inner points then take the weights 4 and 2
    // in turn and the two ends the weight 1.
    const double h = (OdPI / 4) / steps;
    // The length of the derivative of (2 cos t, sin t), which is what has to be integrated to get
    // arc length.
    auto speed = [](double t) { return std::sqrt(4.0 * std::sin(t) * std::sin(t) + std::cos(t) * std::cos(t)); };
    double sum = speed(0.0) + speed(OdPI / 4);
    for (int i = 1; i < steps; ++i)
      sum += (i % 2 ? 4.0 : 2.0) * speed(i * h);
    const double fromZero = sum * h / 3.0;
    // All six combinations expect the same advance. The starts change nothing, and the sweep -pi/4
    // gives the same length as pi/4 because the ellipse is symmetric about its primary axis.
    for (const double start : {OdPI / 4, OdPI / 3, 0.0})
      for (const double sweep : {OdPI / 4, -OdPI / 4})
      {
        SCOPED_TRACE(start);
        SCOPED_TRACE(sweep);
        OdSmartPtr<OdDgArc3d> e = make<OdDgArc3d>();
        e->setPrimaryAxis(2.0);
        e->setSecondaryAxis(1.0);
        e->setStartAngle(start);
        e->setSweepAngle(sweep);
        OdDgTessellatedPairRecord r;
        double v = 1.0;
        bool texture = true;
        odDgBuildPairRecord(r, {OdDgTessElementPtr(e.get())}, a, b, v, texture);
        EXPECT_TRUE(r.isRevolution);
        ASSERT_EQ(r.textureParameters.size(), 2u);
        EXPECT_NEAR(r.textureParameters[1] - r.textureParameters[0], fromZero, 1e-6);
        EXPECT_NEAR(v, 1.0 + fromZero, 1e-6);
      }
    // The arc's own stretch from pi/4 to pi/2 is longer: the rule's start
    // angle is not where v is measured from.
    EXPECT_GT(OdGeEllipArc3d(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2.0, 1.0, 0.0, Od2PI)
                .length(OdPI / 4, OdHalfPI),
              fromZero + 0.1);
  }
  // Arcs without radius give a revolution about no axis.
  {
    OdDgTessellatedPairRecord r;
    double v = 0.0;
    bool texture = false;
    odDgBuildPairRecord(r, {arc3(OdGePoint3d(1, 1, 1), 0.0, 0.0, OdHalfPI)}, a, b, v, texture);
    EXPECT_TRUE(r.isRevolution);
    // With no radius the axis direction stays zero, though the sweep is still recorded. Code that
    // uses the axis has to test for this, as the merging does.
    EXPECT_TRUE(r.axis.direction().isZeroLength());
    EXPECT_NEAR(r.sweepAngle, OdHalfPI, 1e-12);
  }
  // Without textures no v values are kept; with profiles without loops the
  // texture switch goes off.
  OdDgTessellatedPairRecord r;
  double v = 0.0;
  bool texture = false;
  // Switching textures off drops only the v values; the rule length is still worked out, as the
  // geometry needs it.
  odDgBuildPairRecord(r, {line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5))}, a, b, v, texture);
  EXPECT_TRUE(r.textureParameters.empty());
  EXPECT_DOUBLE_EQ(r.ruleLength, 5.0);
  // The switch is passed by reference, so the call can turn it off for its caller. It has to be
  // set to true again here for the change to show.
  texture = true;
  odDgBuildPairRecord(r, {line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5))}, OdDgTessellatedProfile(),
                      OdDgTessellatedProfile(), v, texture);
  EXPECT_FALSE(texture);
}

// Neighbouring revolutions are joined into one longer sweep when they turn about the same axis and
// the profiles are congruent. Each case changes one condition and leaves the others fulfilled.
TEST_F(SolidTessSteps, CongruentRevolutionsAboutOneAxisMerge)
{
  auto turned = [](double angle) {
    OdDgTessellatedProfile p;
    std::vector<OdGePoint3d> pts = {OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0), OdGePoint3d(3, 0, 1)};
    for (OdGePoint3d& q : pts)
      q.transformBy(OdGeMatrix3d::rotation(angle, OdGeVector3d::kZAxis));
    p.loops.push_back(loopOf(pts));
    return p;
  };
  // Record i runs from profile i to its partner. Partner 1 gets the v range {0, 1} and partner 2
  // gets {1, 2}, so a merged record must span {0, 2}. Adding 0.0 makes the second value a double.
  auto revolution = [](const OdGePoint3d& at, const OdGeVector3d& dir, OdInt32 partner) {
    OdDgTessellatedPairRecord r;
    r.isRevolution = true;
    r.axis.set(at, dir);
    r.sweepAngle = OdHalfPI;
    r.partnerIndex = partner;
    r.textureParameters = {partner - 1.0, partner + 0.0};
    return r;
  };
  struct Case
  {
    const char* name;
    OdGePoint3d secondAxisPoint;
    OdGeVector3d secondAxis;
    double scaleLast;
    bool merged;
  };
  // An axis is compared as a line, so moving its point from z = 0 to z = 7 changes nothing. Its
  // direction counts too: the opposite axis lies on the same line, but a positive sweep about it
  // turns the other way, so the two sweeps cannot be added.
  const std::vector<Case> cases = {
    {"same axis", OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 1.0, true},
    {"axis point moved along the axis", OdGePoint3d(0, 0, 7), OdGeVector3d::kZAxis, 1.0, true},
    {"opposite axis", OdGePoint3d(0, 0, 0), -OdGeVector3d::kZAxis, 1.0, false},
    {"parallel axis elsewhere", OdGePoint3d(5, 0, 0), OdGeVector3d::kZAxis, 1.0, false},
    {"last profile of another size", OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 2.0, false},
    {"second without an axis", OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 0), 1.0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<OdDgTessellatedProfile> profiles = {turned(0), turned(OdHalfPI), turned(OdPI)};
    // A scale of 2 moves the last section from x in [2, 3] to x in [4, 6], so it can no longer be
    // the first section turned about the axis. A scale of 1 leaves the points alone.
    for (OdGePoint3d& p : profiles[2].loops[0].points)
      p.transformBy(OdGeMatrix3d::scaling(c.scaleLast));
    std::vector<OdDgTessellatedPairRecord> records = {revolution(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 1),
                                                      revolution(c.secondAxisPoint, c.secondAxis, 2)};
    odDgMergeRevolutionPairs(profiles, records, 1e-6);
    // The absorbed record stays in the list and is marked to be skipped, so the indexes of the
    // other records remain valid. The first record takes over its sweep, pi/2 + pi/2 = pi, its
    // partner and its last v value.
    EXPECT_EQ(records[1].skip, c.merged);
    EXPECT_NEAR(records[0].sweepAngle, c.merged ? OdPI : OdHalfPI, 1e-12);
    EXPECT_EQ(records[0].partnerIndex, c.merged ? 2 : 1);
    EXPECT_DOUBLE_EQ(records[0].textureParameters[1], c.merged ? 2.0 : 1.0);
  }
}

TEST_F(SolidTessSteps, CapsRunForwardOrBackwardByOrientation)
{
  // The profile's normal is +z. Its loops run counter-clockwise about the
  // normal the cap is turned to (holes the other way), whichever cap it
  // is: the winding names the outside the cap normal names.
  struct Case
  {
    const char* name;
    bool oriented;
    bool firstCap;
    double side;  // z of the normal asked for
    bool backwards;
  };
  // The order is reversed exactly when the loop is oriented and the side is +z, or when it is not
  // oriented and the side is -z. Being the first or last cap makes no difference, which is why
  // each pair of such cases expects the same.
  const std::vector<Case> cases = {
    {"oriented first cap turned down", true, true, -1, false},
    {"oriented last cap turned down", true, false, -1, false},
    {"unoriented first cap turned down", false, true, -1, true},
    {"unoriented last cap turned down", false, false, -1, true},
    {"oriented first cap turned up", true, true, 1, true},
    {"oriented last cap turned up", true, false, 1, true},
    {"unoriented first cap turned up", false, true, 1, false},
    {"unoriented last cap turned up", false, false, 1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgTessellatedProfile p;
    p.normal = OdGeVector3d::kZAxis;
    // The points are the same in every case and only the flag changes: the cap goes by the flag
    // and does not work out the winding again.
    p.loops.push_back(loopOf(square(4, 0), c.oriented));
    p.loops.push_back(loopOf({OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0), OdGePoint3d(2, 2, 0)}, c.oriented));
    p.loops.push_back(loopOf({OdGePoint3d(3, 3, 0), OdGePoint3d(3.5, 3, 0)}, c.oriented));  // too few points
    ShellDraw draw(kOdGiHideOrShadeCommand);
    odDgDrawCap(&draw, p, c.firstCap, OdGeVector3d(0, 0, c.side));
    ASSERT_EQ(draw.shells().size(), 1u);
    const Shell& s = draw.shells()[0];
    // 5 + 3 points: the loop of two points is left out of the point list as well as the face list.
    ASSERT_EQ(s.points.size(), 8u);
    // Forward the list reads {5, 0, 1, 2, 3, 4, -3, 5, 6, 7}, backward {5, 4, 3, 2, 1, 0, -3, 7,
    // 6, 5}. The hole's indexes go on after the five points of the outer loop and turn round
    // together with it.
    std::vector<OdInt32> expected = {5};
    for (OdInt32 k = 0; k < 5; ++k)
      expected.push_back(c.backwards ? 4 - k : k);
    expected.push_back(-3);
    for (OdInt32 k = 0; k < 3; ++k)
      expected.push_back(5 + (c.backwards ? 2 - k : k));
    EXPECT_EQ(s.faces, expected);
    // The cap normal is turned to the side asked for.
    ASSERT_EQ(s.normals.size(), 8u);
    for (const OdGeVector3d& n : s.normals)
      EXPECT_TRUE(n.isEqualTo(OdGeVector3d(0, 0, c.side)));
  }
  // A first loop of two points draws nothing; standard display no normals.
  OdDgTessellatedProfile thin;
  // The first loop is the outline. If it has too few points there is no face for holes to lie in,
  // so no shell is drawn at all.
  thin.loops.push_back(loopOf({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}));
  ShellDraw draw;
  odDgDrawCap(&draw, thin, true, OdGeVector3d::kZAxis);
  EXPECT_TRUE(draw.shells().empty());
  OdDgTessellatedProfile plain;
  plain.normal = OdGeVector3d::kZAxis;
  plain.loops.push_back(loopOf(square(1, 0)));
  odDgDrawCap(&draw, plain, true, OdGeVector3d::kZAxis);
  // The same drawing was used for the thin profile, so a count of one also confirms that the thin
  // profile added nothing.
  ASSERT_EQ(draw.shells().size(), 1u);
  EXPECT_TRUE(draw.shells()[0].normals.empty());
}

TEST_F(SolidTessSteps, PointsRevolveCounterClockwiseAboutTheAxis)
{
  struct Case
  {
    const char* name;
    OdGePoint3d point;
    std::vector<double> angles;
    bool onAxis;
    std::vector<OdGePoint3d> result;
  };
  // A point on the axis does not move, but the result still has one entry per angle. Callers can
  // therefore count on the size of the list and use the flag to treat the equal points specially.
  const std::vector<Case> cases = {
    {"quarter turn", OdGePoint3d(1, 0, 0), {0.0, OdHalfPI}, false, {OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)}},
    {"half turn above the origin", OdGePoint3d(2, 0, 3), {OdPI}, false, {OdGePoint3d(-2, 0, 3)}},
    {"on the axis", OdGePoint3d(0, 0, 4), {0.0, 1.0, 2.0}, true,
     {OdGePoint3d(0, 0, 4), OdGePoint3d(0, 0, 4), OdGePoint3d(0, 0, 4)}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
    // fails the check.
    bool onAxis = !c.onAxis;
    const std::vector<OdGePoint3d> got = odDgRevolvePoint(c.point, OdGeLine3d::kZAxis, c.angles, onAxis, 1e-10);
    EXPECT_EQ(onAxis, c.onAxis);
    ASSERT_EQ(got.size(), c.result.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(got[i].isEqualTo(c.result[i], OdGeTol(1e-12))) << i;
  }
}

TEST_F(SolidTessSteps, VertexNormalsAccumulateAndAxisVerticesTakeTheAxis)
{
  // The lists start with +z but are marked as holding nothing yet, so the first normal added must
  // replace the +z and not be summed with it.
  std::vector<OdGeVector3d> normals(3, OdGeVector3d::kZAxis);
  std::vector<bool> has(3, false);
  odDgAddVertexNormal(normals, has, 0, OdGeVector3d::kXAxis);
  EXPECT_TRUE(has[0]);
  EXPECT_EQ(normals[0], OdGeVector3d::kXAxis);
  odDgAddVertexNormal(normals, has, 0, OdGeVector3d(1, 1, 0).normal());
  // The sum of two unit vectors at 0 and 45 degrees points halfway between them, at 22.5 degrees
  // or pi/8, and is brought back to unit length.
  EXPECT_TRUE(normals[0].isEqualTo(OdGeVector3d(std::cos(OdPI / 8), std::sin(OdPI / 8), 0), OdGeTol(1e-12)));
  // A face normal at a right angle or more is subtracted.
  odDgAddVertexNormal(normals, has, 1, OdGeVector3d::kXAxis);
  // The dot product with +x is -2, so the vector is subtracted: (1, 0, 0) - (-2, -1, 0) = (3, 1,
  // 0), then normalised. The vector added goes in at its own length, so a longer one pulls harder.
  odDgAddVertexNormal(normals, has, 1, OdGeVector3d(-2, -1, 0));
  EXPECT_TRUE(normals[1].isEqualTo(OdGeVector3d(3, 1, 0).normal(), OdGeTol(1e-12)));
  odDgAddVertexNormal(normals, has, 2, OdGeVector3d::kXAxis);
  // At exactly a right angle the dot product is 0 and the rule is still to subtract, giving (1,
  // -1, 0) rather than (1, 1, 0).
  odDgAddVertexNormal(normals, has, 2, OdGeVector3d::kYAxis);
  EXPECT_TRUE(normals[2].isEqualTo(OdGeVector3d(1, -1, 0).normal(), OdGeTol(1e-12)));
  // The same normal twice stays itself.
  std::vector<OdGeVector3d> single(1);
  std::vector<bool> one(1, false);
  odDgAddVertexNormal(single, one, 0, OdGeVector3d::kXAxis);
  odDgAddVertexNormal(single, one, 0, OdGeVector3d::kXAxis);
  EXPECT_TRUE(single[0].isEqualTo(OdGeVector3d::kXAxis, OdGeTol(1e-12)));
  EXPECT_THROW(odDgAddVertexNormal(normals, has, 7, OdGeVector3d::kXAxis), OdError);

  std::vector<OdGeVector3d> n2 = {-OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis};
  std::vector<bool> h2 = {true, true, false};
  // The first two vertices end up at -z, the side vertex 0 already has, although the axis is given
  // as +z. The third has no normal yet, so it is left as it was.
  odDgSetAxisVertexNormals(n2, h2, {{0, 1, 2}}, OdGeLine3d::kZAxis);
  EXPECT_EQ(n2[0], -OdGeVector3d::kZAxis);
  EXPECT_EQ(n2[1], -OdGeVector3d::kZAxis);
  EXPECT_EQ(n2[2], OdGeVector3d::kYAxis);
}

TEST_F(SolidTessSteps, FaceNormalsTakeTheReferenceOrTheEdgeSide)
{
  // A vertical quad of a strip along +x, from z = 0 up to z = 1.
  const std::vector<OdGePoint3d> pts = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 0, 1),
                                        OdGePoint3d(1, 0, 1)};
  // Runs round the quad, as the points are stored in two rows: (0, 0, 0), (1, 0, 0), (1, 0, 1),
  // (0, 0, 1). Taken in this order the winding gives x cross z, which is -y.
  const OdInt32 idx[4] = {0, 1, 3, 2};
  struct Case
  {
    const char* name;
    bool direction;
    OdGeVector3d reference;
    OdGeVector3d result;
  };
  // With a reference at right angles to the face, the side is the reference crossed with the edge
  // direction: -z cross +x is -y, and for the edge run backward it is +y. With a reference along
  // the face normal, the result is turned to the reference's side.
  const std::vector<Case> cases = {
    {"edge forward about -z", true, -OdGeVector3d::kZAxis, -OdGeVector3d::kYAxis},
    {"edge backward about -z", false, -OdGeVector3d::kZAxis, OdGeVector3d::kYAxis},
    {"reference parallel to the face normal", true, OdGeVector3d::kYAxis, OdGeVector3d::kYAxis},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    bool flipped = false;
    const OdGeVector3d n = odDgFirstFaceNormal(pts, idx, c.direction, c.reference, flipped);
    EXPECT_TRUE(n.isEqualTo(c.result, OdGeTol(1e-9))) << n.x << " " << n.y << " " << n.z;
    // The flag set for the first face is handed to the following faces, so a whole strip keeps one
    // side. Asking for the same face again must give the same normal.
    const OdGeVector3d next = odDgNextFaceNormal(pts, idx, c.reference, flipped, false);
    EXPECT_TRUE(next.isEqualTo(c.result, OdGeTol(1e-9)));
  }
}

TEST_F(SolidTessSteps, LoopsShareTheJointPointOfTheirCurves)
{
  std::vector<OdDgSampledCurve> curves;
  // All three calls append to one list, so the six line ends arrive in drawing order for the
  // grouping to join.
  for (const auto& ends : {std::make_pair(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)),
                           std::make_pair(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)),
                           std::make_pair(OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 0))})
    ASSERT_TRUE(odDgSampleElementCurves(line3(ends.first, ends.second), curves, 0.01));
  OdDgTessellatedProfile profile;
  std::vector<std::vector<OdUInt8>> flags;
  odDgBuildTessellatedLoops(curves, profile, flags, -OdGeVector3d::kZAxis, 0.01);
  ASSERT_EQ(profile.loops.size(), 1u);
  const OdDgTessellatedLoop& loop = profile.loops[0];
  EXPECT_EQ(loop.points, (std::vector<OdGePoint3d>{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0),
                                                    OdGePoint3d(0, 0, 0)}));
  // Each joint takes the next line's start parameter.
  EXPECT_EQ(loop.parameters, (std::vector<double>{0, 0, 0, 1}));
  // The first two lines give one point each, since their end is the start of the next line, and
  // the last line keeps both: 1, 1 + 1 = 2, 2 + 2 = 4. These running totals are what later
  // profiles use to find their parameters.
  EXPECT_EQ(loop.curvePointCounts, (std::vector<OdInt32>{1, 2, 4}));
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0], (std::vector<OdUInt8>{0, 0, 0, 0}));
  EXPECT_TRUE(profile.normal.isEqualTo(-OdGeVector3d::kZAxis));
  // Counter-clockwise about +z, so clockwise about the normal: oriented.
  EXPECT_TRUE(loop.oriented);

  // A later profile sampled at these parameters has the same counts; one
  // element short gives false, one kind without sampling an error.
  const OdDgTessElementArray next = {line3(OdGePoint3d(0, 0, 2), OdGePoint3d(1, 0, 2)),
                                     line3(OdGePoint3d(1, 0, 2), OdGePoint3d(0, 1, 2)),
                                     line3(OdGePoint3d(0, 1, 2), OdGePoint3d(0, 0, 2))};
  OdDgTessellatedProfile second;
  ASSERT_TRUE(odDgTessellateNextProfile(next, profile, second, -OdGeVector3d::kZAxis, 0.01));
  ASSERT_EQ(second.loops.size(), 1u);
  EXPECT_EQ(second.loops[0].points.size(), 4u);
  EXPECT_EQ(second.loops[0].points[1], OdGePoint3d(1, 0, 2));
  EXPECT_EQ(second.loops[0].oriented, loop.oriented);
  OdDgTessellatedProfile shortOne;
  // Two elements cannot fill three reference curves. That mismatch is an ordinary false result,
  // unlike the unsupported element below, which raises an error.
  EXPECT_FALSE(odDgTessellateNextProfile({next[0], next[1]}, profile, shortOne, -OdGeVector3d::kZAxis, 0.01));
  OdSmartPtr<OdDgLine2d> flat = make<OdDgLine2d>();
  OdDgTessellatedProfile refused;
  // Catches the error by hand so that its code can be checked as well as its type.
  try
  {
    odDgTessellateNextProfile({OdDgTessElementPtr(flat.get()), next[1], next[2]}, profile, refused,
                              -OdGeVector3d::kZAxis, 0.01);
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotImplementedYet);
  }
  OdDgTessellatedProfile empty, untouched;
  // No elements against a reference without loops is a match of nothing with nothing: it succeeds
  // and adds no loop.
  EXPECT_TRUE(odDgTessellateNextProfile({}, empty, untouched, -OdGeVector3d::kZAxis, 0.01));
  EXPECT_TRUE(untouched.loops.empty());
}

// Checks the normal used to orient the first profile: the unit vector against the direction of the
// first rule that has one, searched through the pairs in order.
TEST_F(SolidTessSteps, HintNormalComesFromTheFirstUsableRules)
{
  OdSmartPtr<OdDgLine2d> flat = make<OdDgLine2d>();
  struct Case
  {
    const char* name;
    std::vector<OdDgTessElementArray> rules;
    OdGeVector3d normal;
  };
  // The first pair is empty in every case, so a result other than the default -z must come from a
  // later pair. A line along (3, 0, 0) gives (-1, 0, 0). The arc starts at (2, 0, 0) heading for
  // +y, which gives -y.
  const std::vector<Case> cases = {
    {"no rules", {{}, {}}, OdGeVector3d(0, 0, -1)},
    {"rule line up", {{}, {line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5))}}, OdGeVector3d(0, 0, -1)},
    {"zero rule skipped", {{}, {line3(OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1)),
                                line3(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0))}},
     OdGeVector3d(-1, 0, 0)},
    {"2D rules only, later pair used", {{}, {OdDgTessElementPtr(flat.get())},
                                         {line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 2, 0))}},
     OdGeVector3d(0, -1, 0)},
    {"arc rule: reversed start tangent", {{}, {arc3(OdGePoint3d(0, 0, 0), 2.0, 0.0, OdHalfPI)}},
     OdGeVector3d(0, -1, 0)},
    {"ellipse rule: an arc of a full turn", {{}, {ellipse3(OdGePoint3d(0, 0, 0), 2.0)}}, OdGeVector3d(0, -1, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgProfileElementPairArray pairs(c.rules.size());
    for (std::size_t i = 0; i < c.rules.size(); ++i)
      pairs[i].ruleElements = c.rules[i];
    OdGeVector3d n;
    odDgGetDrawingHintNormal(pairs, n, 1e-10);
    EXPECT_TRUE(n.isEqualTo(c.normal, OdGeTol(1e-9))) << n.x << " " << n.y << " " << n.z;
  }
  OdGeVector3d d;
  // When no rule is usable the direction is still written, as +z, besides the false result. Its
  // opposite is the -z seen above for pairs without rules.
  EXPECT_FALSE(odDgTessRuleDirection({OdDgTessElementPtr(flat.get())}, d, false, 1e-10));
  EXPECT_EQ(d, OdGeVector3d::kZAxis);
  ASSERT_TRUE(odDgTessRuleDirection({arc3(OdGePoint3d(0, 0, 0), 2.0, 0.0, OdHalfPI)}, d, true, 1e-10));
  // With the third argument true the same arc answers +x and no longer a direction along its start
  // tangent, which lies on the y axis.
  EXPECT_TRUE(d.isEqualTo(OdGeVector3d(1, 0, 0), OdGeTol(1e-9)));
}

TEST_F(SolidTessSteps, BSplineCurvesSampleOverTheirInterval)
{
  struct Case
  {
    const char* name;
    std::vector<OdGePoint3d> poles;
    bool closed;
  };
  const std::vector<Case> cases = {
    {"open arch", {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 10, 0), OdGePoint3d(10, 0, 0)}, false},
    {"closed by its poles", {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 10, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(0, 0, 0)},
     true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgBSplineCurve3dPtr curve = odDgCreateBSplineCurve3d();
    OdGePoint3dArray poles;
    for (const OdGePoint3d& p : c.poles)
      poles.push_back(p);
    // The knots and weights are left empty. The 3 is the order, as three poles are enough for it,
    // and the checks below need a curve that starts and ends on its end poles.
    ASSERT_EQ(curve->setControlPoints(3, false, false, poles, OdGeKnotVector(), OdGeDoubleArray()), eOk);
    std::vector<OdDgSampledCurve> curves;
    ASSERT_TRUE(odDgSampleElementCurves(OdDgTessElementPtr(curve.get()), curves, 0.01));
    ASSERT_EQ(curves.size(), 1u);
    const OdDgSampledCurve& s = curves[0];
    EXPECT_EQ(s.elementType, 27);
    // The curve is never declared closed in the call above; the second case counts as closed
    // because its first and last poles coincide.
    EXPECT_EQ(s.isClosed, c.closed);
    ASSERT_GE(s.points.size(), 4u);
    EXPECT_TRUE(s.points.front().isEqualTo(c.poles.front(), OdGeTol(1e-9)));
    EXPECT_TRUE(s.points.back().isEqualTo(c.poles.back(), OdGeTol(1e-9)));
    // Later profiles evaluate the curve at these parameters.
    std::vector<OdGePoint3d> again;
    OdInt32 counter = 0;
    // A single running total covering all samples makes the curve its own reference. Getting the
    // same points back shows that the stored parameters belong to the curve and were not rescaled.
    ASSERT_TRUE(odDgSampleElementAtParameters(OdDgTessElementPtr(curve.get()), again, s.parameters,
                                              {static_cast<OdInt32>(s.points.size())}, counter, 0.01));
    ASSERT_EQ(again.size(), s.points.size());
    for (std::size_t i = 0; i < again.size(); ++i)
      EXPECT_TRUE(again[i].isEqualTo(s.points[i], OdGeTol(1e-9)));
  }
}

TEST_F(SolidTessSteps, IndexesOutsideTheirListsRaiseInvalidIndex)
{
  const std::vector<double> params = {0, 1, 0, 1, 2};
  const std::vector<OdInt32> counts = {2, 5};
  const std::vector<OdGePoint3d> quad = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                         OdGePoint3d(0, 1, 0)};
  const OdInt32 inside[4] = {0, 1, 2, 3};
  const OdInt32 outside[4] = {0, 1, 2, 4};
  const OdInt32 negative[4] = {-1, 1, 2, 3};
  // The counter is taken by value, so the step forward made by a successful call does not reach
  // the next case.
  auto sampleAt = [&](OdInt32 counter, const std::vector<OdInt32>& refCounts) {
    std::vector<OdGePoint3d> pts;
    return odDgSampleElementAtParameters(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)), pts, params, refCounts,
                                         counter, 0.01);
  };
  struct Case
  {
    const char* name;
    std::function<void()> call;
  };
  // With five parameters and two totals, counter 2 is one past the last curve. Totals {2, 9} make
  // curve 1 read up to index 9, and {4, 2} give it a range that ends before it starts. In the face
  // cases the valid indexes are 0 to 3, so 4 is the first one too many.
  const std::vector<Case> cases = {
    {"counter past the reference curves", [&] { sampleAt(2, counts); }},
    {"negative counter", [&] { sampleAt(-1, counts); }},
    {"counts past the reference parameters", [&] { sampleAt(1, {2, 9}); }},
    {"counts running backwards", [&] { sampleAt(1, {4, 2}); }},
    {"first face normal, vertex past the list",
     [&] {
       bool flipped = false;
       odDgFirstFaceNormal(quad, outside, true, OdGeVector3d::kZAxis, flipped);
     }},
    {"next face normal, negative vertex", [&] { odDgNextFaceNormal(quad, negative, OdGeVector3d::kZAxis, false, true); }},
    {"vertex normal past the list",
     [&] {
       std::vector<OdGeVector3d> normals(4);
       std::vector<bool> has(4, false);
       odDgAddVertexNormal(normals, has, 4, OdGeVector3d::kZAxis);
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    try
    {
      c.call();
      // Reached only when the call returns, so a missing error is reported and the remaining cases
      // still run.
      ADD_FAILURE() << "no error raised";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidIndex);
    }
  }
  // The same reads inside their lists answer.
  bool flipped = false;
  // The quad runs counter-clockwise in the XY plane, so its own normal is already the +z given as
  // reference.
  EXPECT_TRUE(odDgFirstFaceNormal(quad, inside, true, OdGeVector3d::kZAxis, flipped).isEqualTo(OdGeVector3d::kZAxis));
  EXPECT_TRUE(sampleAt(0, counts));
  // The next profile of a reference whose curve counts run past its
  // parameters ends with the same error.
  OdDgTessellatedProfile lineFirst;
  lineFirst.loops.push_back(loopOf({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}));
  lineFirst.loops[0].parameters = {0, 1};
  // The first curve reads parameters 0 and 1, which exist. The second would read indexes 2 to 6 of
  // a list of two, so the error comes from the second element, after the first has been sampled.
  lineFirst.loops[0].curvePointCounts = {2, 7};
  OdDgTessellatedProfile lineNext;
  try
  {
    odDgTessellateNextProfile({line3(OdGePoint3d(0, 0, 1), OdGePoint3d(1, 0, 1)),
                               line3(OdGePoint3d(1, 0, 1), OdGePoint3d(0, 0, 1))},
                              lineFirst, lineNext, OdGeVector3d::kZAxis, 0.01);
    ADD_FAILURE() << "no error raised";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
}
