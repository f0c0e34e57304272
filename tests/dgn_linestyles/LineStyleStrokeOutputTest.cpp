// The line-style node's stroke output: dashes without width as centre
// lines, wide dashes as outlines with their caps, clamps, widths from the
// stroke and from the element's modifiers, zero-length dashes and dots, long
// self-crossing outlines as shells, and per-segment markers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "OdGeCircArc3d.h"
#include "OdGeOffsetCurve3d.h"
#include "StrokeOutputFixture.h"

using namespace strokeout;

namespace
{
const OdGeLineSeg3d kLine(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
constexpr double kPi = 3.14159265358979323846;
constexpr OdUInt32 kRay = OdGiDgLinetypeStroke::kStrokeBit1;

double farthestFrom(const std::vector<OdGePoint3d>& points, double x)
{
  double most = -1e300;
  for (const OdGePoint3d& p : points)
    most = std::max(most, p.x - x);
  return most;
}
} // namespace

TEST(DgStrokeOutput, WideStraightDashesByCapMode)
{
  struct Case
  {
    const char* name;
    OdGiDgLinetypeStroke stroke;
    std::vector<std::vector<OdGePoint3d>> want;   // primitives in order
    const char* kind;
    OdGiFillType fill;
  };
  const Case cases[] = {
    {"cap 0: one filled polygon", dash(2, 2, 3, 0),
     {{{0, -1, 0}, {10, -1, 0}, {10, 1, 0}, {0, 1, 0}}}, "polygon", kOdGiFillAlways},
    {"cap 1: the two sides as lines", dash(2, 2, 3, 1),
     {{{0, -1, 0}, {10, -1, 0}}, {{10, 1, 0}, {0, 1, 0}}}, "polyline", kOdGiFillNever},
    {"cap 2: square ends pushed out by the half width", dash(2, 2, 3, 2),
     {{{0, -1, 0}, {10, -1, 0}, {11, -1, 0}, {11, 1, 0}, {10, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, -1, 0}}},
     "polygon", kOdGiFillAlways},
    {"left side only: the right side is the centre line", dash(2, 2, 1, 0),
     {{{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}}}, "polygon", kOdGiFillAlways},
    {"right side only", dash(2, 2, 2, 0),
     {{{0, -1, 0}, {10, -1, 0}, {10, 0, 0}, {0, 0, 0}}}, "polygon", kOdGiFillAlways},
    {"taper without the widen flag stays at the start width", dash(1, 3, 3, 0),
     {{{0, -0.5, 0}, {10, -0.5, 0}, {10, 0.5, 0}, {0, 0.5, 0}}}, "polygon", kOdGiFillAlways},
    {"taper with the widen flag", dash(1, 3, 3, 0, OdGiDgLinetypeStroke::kWidensToEnd),
     {{{0, -0.5, 0}, {10, -1.5, 0}, {10, 1.5, 0}, {0, 0.5, 0}}}, "polygon", kOdGiFillAlways},
    {"narrowing without the narrow flag keeps the start width", dash(3, 1, 3, 0),
     {{{0, -1.5, 0}, {10, -1.5, 0}, {10, 1.5, 0}, {0, 1.5, 0}}}, "polygon", kOdGiFillAlways},
    {"narrowing with the narrow flag", dash(3, 1, 3, 0, OdGiDgLinetypeStroke::kNarrowsToEnd),
     {{{0, -1.5, 0}, {10, -0.5, 0}, {10, 0.5, 0}, {0, 1.5, 0}}}, "polygon", kOdGiFillAlways},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.node->setCurrentCurve(&kLine);
    rig.node->strokeSegment(c.stroke, std::nullopt, std::nullopt, 0.0, 1.0);
    ASSERT_EQ(rig.out.drawn.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < c.want.size(); ++i)
    {
      EXPECT_EQ(rig.out.drawn[i].kind, c.kind) << c.name;
      EXPECT_EQ(rig.out.drawn[i].fill, c.fill) << c.name;
      EXPECT_EQ(rig.out.drawn[i].marker, -1) << c.name;
      EXPECT_TRUE(samePoints(rig.out.drawn[i].points, c.want[i])) << c.name;
    }
    // The fill type is given back afterwards.
    EXPECT_EQ(rig.context.settable.fillType(), kOdGiFillNever) << c.name;
  }
}

TEST(DgStrokeOutput, RoundCapsSpanHalfOrQuarterTurns)
{
  struct Case
  {
    OdUInt32 cap, sides;
    std::size_t points;   // sides' points plus the arcs without shared ends
    double deviation;
  };
  // Cap 30 takes as many points as keep its chords within the deviation:
  // 12 chords of a half turn of radius 1 for 0.01.
  const Case cases[] = {{3, 3, 4 + 2 * 14, 0.5}, {4, 3, 4 + 2 * 6, 0.5}, {5, 3, 4 + 2 * 8, 0.5},
                        {3, 1, 4 + 2 * 15, 0.5}, {4, 2, 4 + 2 * 7, 0.5}, {30, 3, 4 + 2 * 11, 0.01}};
  for (const Case& c : cases)
  {
    Rig rig;
    rig.node->setDeviation(c.deviation);
    rig.node->setCurrentCurve(&kLine);
    rig.node->strokeSegment(dash(2, 2, c.sides, c.cap), std::nullopt, std::nullopt, 0.0, 1.0);
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.cap << "/" << c.sides;
    const std::vector<OdGePoint3d>& pts = rig.out.drawn[0].points;
    EXPECT_EQ(pts.size(), c.points) << c.cap << "/" << c.sides;
    // Arc points lie at the half width around the ends, on the far side of
    // each end; the outline reaches the full half width beyond each end.
    for (const OdGePoint3d& p : pts)
    {
      if (p.x > 10 + 1e-9)
        EXPECT_NEAR(p.distanceTo(OdGePoint3d(10, 0, 0)), 1.0, 1e-9);
      if (p.x < -1e-9)
        EXPECT_NEAR(p.distanceTo(OdGePoint3d(0, 0, 0)), 1.0, 1e-9);
    }
    // The arc's points come within a few hundredths of the tip.
    EXPECT_LE(farthestFrom(pts, 10.0), 1.0 + 1e-9);
    EXPECT_GT(farthestFrom(pts, 10.0), 0.97);
    const bool both = c.sides == 3;
    double lowest = 1e300, highest = -1e300;
    for (const OdGePoint3d& p : pts)
    {
      lowest = std::min(lowest, p.y);
      highest = std::max(highest, p.y);
    }
    EXPECT_NEAR(highest - lowest, both ? 2.0 : 1.0, 1e-9);
  }
}

TEST(DgStrokeOutput, WidthsFromTheElementsModifiers)
{
  struct Case
  {
    const char* name;
    OdGiDgLinetypeModifiers::WidthMode mode;
    double start, end;
    bool trueWidth;
    double scale;
    double from, to;                      // on the line of length 10
    std::vector<OdGePoint3d> want;
  };
  const Case cases[] = {
    {"constant, scaled", OdGiDgLinetypeModifiers::kLsWidthConstant, 2, 2, false, 3, 0.0, 1.0,
     {{0, -3, 0}, {10, -3, 0}, {10, 3, 0}, {0, 3, 0}}},
    {"constant, true width ignores the scale", OdGiDgLinetypeModifiers::kLsWidthConstant, 2, 2, true, 3, 0.0, 1.0,
     {{0, -1, 0}, {10, -1, 0}, {10, 1, 0}, {0, 1, 0}}},
    {"tapered over the total length", OdGiDgLinetypeModifiers::kLsWidthTapered, 0, 4, false, 1, 0.25, 0.75,
     {{2.5, -0.5, 0}, {7.5, -1.5, 0}, {7.5, 1.5, 0}, {2.5, 0.5, 0}}},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.modifiers.setWidthFlag(true);
    rig.modifiers.setWidthMode(c.mode);
    rig.modifiers.setStartWidth(c.start);
    rig.modifiers.setEndWidth(c.end);
    rig.modifiers.setTrueWidthFlag(c.trueWidth);
    rig.useModifiers(10.0);
    rig.node->setLinetypeScale(c.scale);
    rig.node->setCurrentCurve(&kLine);
    // The stroke's own widths give way to the element's.
    rig.node->strokeSegment(dash(7, 7, 3, 0), std::nullopt, std::nullopt, c.from, c.to);
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.name;
    EXPECT_EQ(rig.out.drawn[0].kind, "polygon") << c.name;
    EXPECT_TRUE(samePoints(rig.out.drawn[0].points, c.want)) << c.name;
  }
}

TEST(DgStrokeOutput, AnElementsWidthWidensDashesThatNameNoSide)
{
  // The element asks for a width of 2; the style's dash names no side.
  // Putting both sides on the centre line would draw an outline of no
  // area and lose the width: the dash takes it on both sides.
  Rig rig;
  rig.modifiers.setWidthFlag(true);
  rig.modifiers.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
  rig.modifiers.setStartWidth(2);
  rig.modifiers.setEndWidth(2);
  rig.modifiers.setTrueWidthFlag(true);
  rig.useModifiers(10.0);
  rig.node->setCurrentCurve(&kLine);
  rig.node->strokeSegment(dash(), std::nullopt, std::nullopt, 0.0, 1.0);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  EXPECT_EQ(rig.out.drawn[0].kind, "polygon");
  EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {{0, -1, 0}, {10, -1, 0}, {10, 1, 0}, {0, 1, 0}}));
}

TEST(DgStrokeOutput, NoWidthDrawsTheCentreLineNeverFilled)
{
  Rig rig;
  rig.context.settable.setFillType(kOdGiFillAlways);
  const OdGePolyline3d path = polyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
  rig.node->setCurrentCurve(&path);
  rig.node->strokeSegment(dash(), std::nullopt, std::nullopt, 0.5, 1.5);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  EXPECT_EQ(rig.out.drawn[0].kind, "polyline");
  EXPECT_EQ(rig.out.drawn[0].fill, kOdGiFillNever);
  EXPECT_EQ(rig.out.drawn[0].marker, -1);
  EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {{2, 0, 0}, {4, 0, 0}, {4, 2, 0}}));
  EXPECT_EQ(rig.context.settable.fillType(), kOdGiFillAlways);

  // A width modifier of another mode leaves the dash without width.
  Rig other;
  other.modifiers.setWidthFlag(true);
  other.modifiers.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
  other.modifiers.setStartWidth(0.0);
  other.useModifiers(10.0);
  other.node->setCurrentCurve(&kLine);
  other.node->strokeSegment(dash(2, 2, 3, 0), std::nullopt, std::nullopt, 0.0, 1.0);
  ASSERT_EQ(other.out.drawn.size(), 1u);
  EXPECT_EQ(other.out.drawn[0].kind, "polyline");
}

TEST(DgStrokeOutput, AClosedPathDrawnWholeIsMitredWhereItCloses)
{
  const OdGePolyline3d square = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
  const OdGePolyline3d open = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 3, 0}});
  struct Case
  {
    const OdGePolyline3d* path;
    double from;
    OdGePoint3d first;
  };
  // Only the whole closed path meets itself; a stretch of it, or a path that
  // does not close, has square ends.
  const Case cases[] = {{&square, 0.0, {-1, -1, 0}}, {&square, 0.5, {5, -1, 0}}, {&open, 0.0, {0, -1, 0}}};
  for (const Case& c : cases)
  {
    Rig rig;
    rig.node->setCurrentCurve(c.path);
    rig.node->strokeSegment(dash(2, 2, 3, 0), std::nullopt, std::nullopt, c.from, 4.0);
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.from;
    ASSERT_FALSE(rig.out.drawn[0].points.empty());
    EXPECT_TRUE(near(rig.out.drawn[0].points.front(), c.first, 1e-6)) << c.from;
  }
}

TEST(DgStrokeOutput, TapersRunByDistanceAlongACurve)
{
  // A half circle of radius 5 widening from 1 to 3: the outside edge runs
  // from 5.5 to 6.5 from the centre, in step with the angle walked.
  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 5.0, 0.0, kPi);
  Rig rig;
  rig.node->setDeviation(0.001);
  rig.node->setCurrentCurve(&arc);
  rig.node->strokeSegment(dash(1, 3, 2, 0, OdGiDgLinetypeStroke::kWidensToEnd), std::nullopt, std::nullopt, 0.0,
                          kPi);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  const std::vector<OdGePoint3d>& pts = rig.out.drawn[0].points;
  ASSERT_GT(pts.size(), 20u);
  int outside = 0;
  for (const OdGePoint3d& p : pts)
  {
    const double r = OdGeVector3d(p.x, p.y, 0).length();
    if (r < 5.0 + 1e-9)
      continue;   // the centre line, which the right-only dash keeps on its left
    ++outside;
    const double angle = std::atan2(p.y, p.x);
    EXPECT_NEAR(r - 5.0, 0.5 + (angle < 0 ? angle + 2 * kPi : angle) / kPi, 2e-3) << angle;
  }
  EXPECT_GT(outside, 10);
}

TEST(DgStrokeOutput, AnOddOpenOutlineIsOneLine)
{
  // A dash narrowing to nothing: its open outline has three points.
  Rig rig;
  rig.node->setCurrentCurve(&kLine);
  rig.node->strokeSegment(dash(2, 0, 3, 1, OdGiDgLinetypeStroke::kNarrowsToEnd), std::nullopt, std::nullopt, 0.0,
                          1.0);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  EXPECT_EQ(rig.out.drawn[0].kind, "polyline");
  EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {{0, -1, 0}, {10, 0, 0}, {0, 1, 0}}));
}

TEST(DgStrokeOutput, AnOffsetByNothingIsStrokedAsItsBaseCurve)
{
  Rig rig;
  rig.markers(true);
  const OdGePolyline3d base = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  const OdGeOffsetCurve3d same(base, OdGeVector3d::kZAxis, 0.0);
  rig.node->setCurrentCurve(&same);
  rig.node->strokeSegment(dash(), std::nullopt, std::nullopt, 0.5, 1.5);
  // The base's segments split the dash.
  ASSERT_EQ(rig.out.drawn.size(), 2u);
  EXPECT_EQ(rig.out.drawn[0].traitsMarker, 1);
  EXPECT_EQ(rig.out.drawn[1].traitsMarker, 2);
}

TEST(DgStrokeOutput, WithoutATraitsContextTheFillIsLeftAlone)
{
  Rig rig;
  rig.node->setTraitsContext(nullptr);
  rig.context.settable.setFillType(kOdGiFillNever);
  rig.node->setCurrentCurve(&kLine);
  rig.node->strokeSegment(dash(2, 2, 3, 0), std::nullopt, std::nullopt, 0.0, 1.0);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  EXPECT_EQ(rig.out.drawn[0].kind, "polygon");
  EXPECT_EQ(rig.out.drawn[0].fill, kOdGiFillNever);

  // Without traits every outline of more than four points is taken for one
  // that crosses itself and cleaned up: a square-capped dash comes back as
  // the same area.
  Rig capped;
  capped.node->setTraitsContext(nullptr);
  capped.node->setCurrentCurve(&kLine);
  capped.node->strokeSegment(dash(2, 2, 3, 2), std::nullopt, std::nullopt, 0.0, 1.0);
  ASSERT_EQ(capped.out.drawn.size(), 1u);
  EXPECT_EQ(capped.out.drawn[0].kind, "polygon");
  double area = 0.0;
  const std::vector<OdGePoint3d>& p = capped.out.drawn[0].points;
  for (std::size_t i = 0; i < p.size(); ++i)
    area += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  EXPECT_NEAR(std::fabs(area) / 2.0, 24.0, 1e-6);
}

TEST(DgStrokeOutput, ClampsCutTheOutlineAndDropWhenTiny)
{
  struct Case
  {
    const char* name;
    std::optional<double> endClamp, startClamp;
    double lowestX, highestX;
  };
  // A square-capped dash from x = 2 to x = 8: caps reach 1 beyond its ends
  // unless a clamp cuts them off.
  const Case cases[] = {
    {"no clamps", std::nullopt, std::nullopt, 1.0, 9.0},
    {"end clamp at 6", 0.6, std::nullopt, 1.0, 6.0},
    {"start clamp at 4", std::nullopt, 0.4, 4.0, 9.0},
    {"both", 0.6, 0.4, 4.0, 6.0},
    {"an end clamp a hair short of the end is dropped", 0.8 - 1e-13, std::nullopt, 1.0, 9.0},
    {"a start clamp a hair past the start is dropped", std::nullopt, 0.2 + 1e-13, 1.0, 9.0},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.node->setCurrentCurve(&kLine);
    rig.node->strokeSegment(dash(2, 2, 3, 2), c.endClamp, c.startClamp, 0.2, 0.8);
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.name;
    double lo = 1e300, hi = -1e300, top = -1e300;
    for (const OdGePoint3d& p : rig.out.drawn[0].points)
    {
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
      top = std::max(top, p.y);
    }
    EXPECT_NEAR(lo, c.lowestX, 1e-9) << c.name;
    EXPECT_NEAR(hi, c.highestX, 1e-9) << c.name;
    EXPECT_NEAR(top, 1.0, 1e-9) << c.name;
  }

  // Nothing is drawn for an empty range or a dash ending before its clamp.
  Rig rig;
  rig.node->setCurrentCurve(&kLine);
  rig.node->strokeSegment(dash(2, 2, 3, 0), 0.2, std::nullopt, 0.2, 0.8);
  rig.node->strokeSegment(dash(2, 2, 3, 0), std::nullopt, 0.9, 0.2, 0.8);
  rig.node->strokeSegment(dash(), std::nullopt, std::nullopt, 0.5, 0.5);
  EXPECT_TRUE(rig.out.drawn.empty());
}

TEST(DgStrokeOutput, RaysAreStraightBetweenTheirEnds)
{
  const OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 5.0, 0.0, kPi);
  Rig rig;
  rig.node->setCurrentCurve(&arc);
  rig.node->strokeSegment(dash(0, 0, 0, 0, kRay), std::nullopt, std::nullopt, 0.0, kPi / 2);
  rig.node->strokeSegment(dash(), std::nullopt, std::nullopt, 0.0, kPi / 2);
  ASSERT_EQ(rig.out.drawn.size(), 2u);
  EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {{5, 0, 0}, {0, 5, 0}}));
  EXPECT_GT(rig.out.drawn[1].points.size(), 2u);
  for (const OdGePoint3d& p : rig.out.drawn[1].points)
    EXPECT_NEAR(p.distanceTo(OdGePoint3d(0, 0, 0)), 5.0, 1e-9);

  // A clamped ray keeps only what lies up to the clamp.
  Rig clamped;
  clamped.node->setCurrentCurve(&kLine);
  clamped.node->strokeSegment(dash(0, 0, 0, 0, kRay), 0.5, std::nullopt, 0.2, 0.8);
  ASSERT_EQ(clamped.out.drawn.size(), 1u);
  EXPECT_TRUE(samePoints(clamped.out.drawn[0].points, {{2, 0, 0}, {5, 0, 0}}));
}

TEST(DgStrokeOutput, ZeroLengthDashes)
{
  struct Case
  {
    const char* name;
    bool modifiers;
    OdGiDgLinetypeModifiers::WidthMode mode;
    double start, end, total, scale;
    bool trueWidth;
    double length;   // of the line drawn; 0: a dot
  };
  const Case cases[] = {
    {"constant 0.5 at scale 2", true, OdGiDgLinetypeModifiers::kLsWidthConstant, 0.5, 0.5, 10, 2, false, 1.0},
    {"true width ignores the scale", true, OdGiDgLinetypeModifiers::kLsWidthConstant, 0.5, 0.5, 10, 2, true, 0.5},
    {"tapered at the middle", true, OdGiDgLinetypeModifiers::kLsWidthTapered, 0, 2, 10, 1, false, 1.0},
    {"tapered over no length: a dot", true, OdGiDgLinetypeModifiers::kLsWidthTapered, 0, 2, 0, 1, false, 0.0},
    {"constant width 0: a dot", true, OdGiDgLinetypeModifiers::kLsWidthConstant, 0, 0, 10, 1, false, 0.0},
    {"no modifiers: a dot", false, OdGiDgLinetypeModifiers::kLsNoWidth, 0, 0, 10, 1, false, 0.0},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    if (c.modifiers)
    {
      rig.modifiers.setWidthFlag(true);
      rig.modifiers.setWidthMode(c.mode);
      rig.modifiers.setStartWidth(c.start);
      rig.modifiers.setEndWidth(c.end);
      rig.modifiers.setTrueWidthFlag(c.trueWidth);
      rig.useModifiers(c.total);
    }
    rig.node->setLinetypeScale(c.scale);
    rig.node->setCurrentCurve(&kLine);
    rig.node->zeroLengthStroke(dash(), 0.5);
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.name;
    const Primitive& d = rig.out.drawn[0];
    EXPECT_EQ(d.kind, "polyline") << c.name;
    ASSERT_EQ(d.points.size(), 2u) << c.name;
    EXPECT_NEAR(d.points[0].distanceTo(d.points[1]), c.length, 1e-12) << c.name;
    // Centred on the point, along the curve.
    EXPECT_TRUE(near(d.points[0] + (d.points[1] - d.points[0]) * 0.5, OdGePoint3d(5, 0, 0))) << c.name;
    EXPECT_NEAR(d.points[0].y, 0.0, 1e-12) << c.name;
  }
}

TEST(DgStrokeOutput, ADotIsAPolylineOfTwoEqualPoints)
{
  Rig rig;
  rig.node->setCurrentCurve(&kLine);
  rig.node->dotAt(0.3);
  rig.node->setCurrentCurve(nullptr);
  rig.node->dotAt(0.3);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {{3, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(rig.out.drawn[0].marker, -1);
}

namespace
{
// A wave bending tighter than a wide outline's half width: the outline's
// inner side loops back over itself at every crest.
OdGePolyline3d zigzag(int vertices, double spacing)
{
  std::vector<OdGePoint3d> pts;
  for (int i = 0; i < vertices; ++i)
    pts.emplace_back(spacing * i, std::sin(1.5 * spacing * i), 0.0);
  return polyline(pts);
}
} // namespace

TEST(DgStrokeOutput, LongSelfCrossingOutlinesBecomeShells)
{
  Rig rig;
  const OdGePolyline3d path = zigzag(30, 0.25);
  rig.node->setCurrentCurve(&path);
  rig.node->strokeSegment(dash(4, 4, 3, 0), std::nullopt, std::nullopt, 0.0, 29.0);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  const Primitive& shell = rig.out.drawn[0];
  ASSERT_EQ(shell.kind, "shell");
  EXPECT_EQ(shell.fill, kOdGiFillAlways);
  const OdInt32 n = 60;
  ASSERT_EQ(shell.points.size(), std::size_t(n));
  ASSERT_EQ(shell.faces.size(), std::size_t(29 * 5));
  ASSERT_EQ(shell.edgeVisibility.size(), std::size_t(29 * 4));
  EXPECT_FALSE(shell.hadFaceData);
  for (OdInt32 i = 0; i < 29; ++i)
  {
    const OdInt32* f = &shell.faces[std::size_t(i) * 5];
    EXPECT_EQ(f[0], 4);
    EXPECT_EQ(f[1], i);
    EXPECT_EQ(f[2], i + 1);
    EXPECT_EQ(f[3], n - i - 2);
    EXPECT_EQ(f[4], n - i - 1);
    const OdUInt8* v = &shell.edgeVisibility[std::size_t(i) * 4];
    // Both sides visible; the cross edges only at the ends.
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], i == 28 ? 1 : 0) << i;
    EXPECT_EQ(v[2], 1);
    EXPECT_EQ(v[3], i == 0 ? 1 : 0) << i;
  }
}

TEST(DgStrokeOutput, ShortSelfCrossingOutlinesAreCleanedUp)
{
  Rig rig;
  const OdGePolyline3d path = zigzag(10, 0.5);
  rig.node->setCurrentCurve(&path);
  rig.node->strokeSegment(dash(4, 4, 3, 0), std::nullopt, std::nullopt, 0.0, 9.0);
  ASSERT_FALSE(rig.out.drawn.empty());
  for (const Primitive& d : rig.out.drawn)
  {
    EXPECT_EQ(d.kind, "polygon");
    EXPECT_EQ(d.fill, kOdGiFillAlways);
    ASSERT_GE(d.points.size(), 3u);
    // Simple now: no two edges that do not share a vertex cross.
    const std::size_t m = d.points.size();
    auto cross = [](const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c) {
      return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    for (std::size_t j = 0; j < m; ++j)
      for (std::size_t k = j + 2; k < m; ++k)
      {
        if (j == 0 && k == m - 1)
          continue;
        const OdGePoint3d &a = d.points[j], &b = d.points[(j + 1) % m], &c = d.points[k], &e = d.points[(k + 1) % m];
        const bool crosses = cross(a, b, c) * cross(a, b, e) < -1e-9 && cross(c, e, a) * cross(c, e, b) < -1e-9;
        EXPECT_FALSE(crosses) << j << " " << k;
      }
  }
}

TEST(DgStrokeOutput, VertexMarkersSplitDashesBySegment)
{
  struct Case
  {
    const char* name;
    std::vector<OdGePoint3d> path;
    double from, to;
    std::vector<std::vector<OdGePoint3d>> runs;
    std::vector<OdGiSelectionMarker> markers;
  };
  const Case cases[] = {
    {"within one segment", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0.2, 0.6, {{{2, 0, 0}, {6, 0, 0}}}, {1}},
    {"within the second segment", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1.2, 1.6, {{{10, 2, 0}, {10, 6, 0}}}, {2}},
    {"across two segments", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0.5, 1.5,
     {{{5, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 5, 0}}}, {1, 2}},
    {"across three segments", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}}, 0.5, 2.5,
     {{{5, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {15, 10, 0}}}, {1, 2, 3}},
    {"ending on a vertex", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0.5, 1.0, {{{5, 0, 0}, {10, 0, 0}}}, {1}},
  };
  for (bool asComposite : {false, true})
    for (const Case& c : cases)
    {
      Rig rig;
      rig.markers(true);
      const OdGePolyline3d pl = polyline(c.path);
      const OdGeCompositeCurve3d cc = composite(c.path);
      rig.node->setCurrentCurve(asComposite ? static_cast<const OdGeCurve3d*>(&cc) : &pl);
      rig.node->strokeSegment(dash(), std::nullopt, std::nullopt, c.from, c.to);
      ASSERT_EQ(rig.out.drawn.size(), c.runs.size()) << c.name << " " << asComposite;
      for (std::size_t i = 0; i < c.runs.size(); ++i)
      {
        EXPECT_TRUE(samePoints(rig.out.drawn[i].points, c.runs[i])) << c.name << " " << i;
        EXPECT_EQ(rig.out.drawn[i].traitsMarker, c.markers[i]) << c.name << " " << i;
        EXPECT_EQ(rig.out.drawn[i].marker, -1);
      }
    }
}

TEST(DgStrokeOutput, WideDashesAroundACornerKeepTheMitreInBothSegments)
{
  Rig rig;
  rig.markers(true);
  const OdGePolyline3d path = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  rig.node->setCurrentCurve(&path);
  rig.node->strokeSegment(dash(2, 2, 3, 0), std::nullopt, std::nullopt, 0.5, 1.5);
  ASSERT_EQ(rig.out.drawn.size(), 2u);
  // The outer mitre corner (11,-1) and the inner one (9,1) go to both.
  for (std::size_t i = 0; i < 2; ++i)
  {
    const Primitive& d = rig.out.drawn[i];
    EXPECT_EQ(d.kind, "polygon");
    EXPECT_EQ(d.traitsMarker, OdGiSelectionMarker(i + 1));
    bool outer = false, inner = false;
    for (const OdGePoint3d& p : d.points)
    {
      outer = outer || near(p, OdGePoint3d(11, -1, 0));
      inner = inner || near(p, OdGePoint3d(9, 1, 0));
    }
    EXPECT_TRUE(outer) << i;
    EXPECT_TRUE(inner) << i;
  }
  // The first keeps the start of the dash, the second its end.
  auto has = [](const Primitive& d, const OdGePoint3d& q) {
    for (const OdGePoint3d& p : d.points)
      if (near(p, q))
        return true;
    return false;
  };
  EXPECT_TRUE(has(rig.out.drawn[0], OdGePoint3d(5, -1, 0)));
  EXPECT_FALSE(has(rig.out.drawn[1], OdGePoint3d(5, -1, 0)));
  EXPECT_TRUE(has(rig.out.drawn[1], OdGePoint3d(11, 5, 0)));
  EXPECT_FALSE(has(rig.out.drawn[0], OdGePoint3d(11, 5, 0)));
}

TEST(DgStrokeOutput, ShellsOfLongOutlinesCarryTheirSegmentsMarkersByFace)
{
  Rig rig;
  rig.markers(true);
  const OdGePolyline3d path = zigzag(30, 0.25);
  rig.node->setCurrentCurve(&path);
  rig.node->strokeSegment(dash(4, 4, 3, 0), std::nullopt, std::nullopt, 0.0, 29.0);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  const Primitive& shell = rig.out.drawn[0];
  ASSERT_EQ(shell.kind, "shell");
  ASSERT_EQ(shell.faceMarkers.size(), 29u);
  // Every face carries the marker of one of the path's segments, and the
  // faces at the far end those of its last segments.
  std::set<OdGiSelectionMarker> seen;
  for (OdGiSelectionMarker m : shell.faceMarkers)
  {
    EXPECT_GE(m, 1);
    EXPECT_LE(m, 29);
    seen.insert(m);
  }
  EXPECT_GT(seen.size(), 5u);
  EXPECT_GE(shell.faceMarkers.back(), 27);
  // The marker of the last segment stays set.
  EXPECT_EQ(rig.context.settable.data().marker, 29);
}

TEST(DgStrokeOutput, ClampsCutATaperWhereTheWholeDashWouldBe)
{
  // A dash from x = 2 to x = 8 widening from 1 to 3: its half width at x is
  // 0.5 + (x - 2) / 6 whether or not a clamp cuts it, and the cut shows no
  // cap.
  auto half = [](double x) { return 0.5 + (x - 2.0) / 6.0; };
  struct Case
  {
    const char* name;
    std::optional<double> endClamp, startClamp;
    double from, to;   // the x range drawn
  };
  const Case cases[] = {
    {"end clamp at 5", 0.5, std::nullopt, 2.0, 5.0},
    {"start clamp at 5", std::nullopt, 0.5, 5.0, 8.0},
    {"clamps at 4 and 6", 0.6, 0.4, 4.0, 6.0},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.node->setCurrentCurve(&kLine);
    rig.node->strokeSegment(dash(1, 3, 3, 0, OdGiDgLinetypeStroke::kWidensToEnd), c.endClamp, c.startClamp, 0.2,
                            0.8);
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.name;
    EXPECT_EQ(rig.out.drawn[0].kind, "polygon") << c.name;
    EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {{c.from, -half(c.from), 0},
                                                     {c.to, -half(c.to), 0},
                                                     {c.to, half(c.to), 0},
                                                     {c.from, half(c.from), 0}}))
      << c.name;
  }
}

TEST(DgStrokeOutput, AWideRayIsLaidOutWholeAndCutAtItsClamp)
{
  Rig rig;
  rig.node->setCurrentCurve(&kLine);
  rig.node->strokeSegment(dash(2, 2, 3, 0, kRay), 0.5, std::nullopt, 0.2, 0.8);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  EXPECT_EQ(rig.out.drawn[0].kind, "polygon");
  EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {{2, -1, 0}, {5, -1, 0}, {5, 1, 0}, {2, 1, 0}}));
}

TEST(DgStrokeOutput, SquareCapsStretchTheTaperOverTheCaps)
{
  // Widening from 2 to 4 along (0,0)-(5,0)-(10,0) with square caps: the
  // width runs from a half width before the start to a half width past the
  // end, so at x = 5 the half width is 1 + (5 + 1) / 13.
  const OdGePolyline3d path = polyline({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  Rig rig;
  rig.node->setCurrentCurve(&path);
  rig.node->strokeSegment(dash(2, 4, 3, 2, OdGiDgLinetypeStroke::kWidensToEnd), std::nullopt, std::nullopt, 0.0,
                          2.0);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  EXPECT_EQ(rig.out.drawn[0].kind, "polygon");
  const double h = 1.0 + 6.0 / 13.0;
  EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {{0, -1, 0},
                                                   {5, -h, 0},
                                                   {10, -2, 0},
                                                   {12, -2, 0},
                                                   {12, 2, 0},
                                                   {10, 2, 0},
                                                   {5, h, 0},
                                                   {0, 1, 0},
                                                   {-1, 1, 0},
                                                   {-1, -1, 0}}));
}

TEST(DgStrokeOutput, ModifierWidthsThatComeToNothingDrawTheCentreLine)
{
  struct Case
  {
    const char* name;
    OdGiDgLinetypeModifiers::WidthMode mode;
    double start, end, total;
  };
  const Case cases[] = {
    {"constant within a hundred-thousandth of 0", OdGiDgLinetypeModifiers::kLsWidthConstant, 5e-6, 5e-6, 10},
    {"tapered from 0 to 0", OdGiDgLinetypeModifiers::kLsWidthTapered, 0, 0, 10},
    {"tapered over no length", OdGiDgLinetypeModifiers::kLsWidthTapered, 1, 3, 0},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.modifiers.setWidthFlag(true);
    rig.modifiers.setWidthMode(c.mode);
    rig.modifiers.setStartWidth(c.start);
    rig.modifiers.setEndWidth(c.end);
    rig.useModifiers(c.total);
    rig.node->setCurrentCurve(&kLine);
    // The stroke's own width is not taken instead.
    rig.node->strokeSegment(dash(2, 2, 3, 0), std::nullopt, std::nullopt, 0.2, 0.6);
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.name;
    EXPECT_EQ(rig.out.drawn[0].kind, "polyline") << c.name;
    EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {{2, 0, 0}, {6, 0, 0}})) << c.name;
  }
}

TEST(DgStrokeOutput, MarkersOfZeroLengthDashesAndRays)
{
  const OdGePolyline3d path = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  struct Case
  {
    const char* name;
    bool widthModifier;
    double param;
    OdGiSelectionMarker marker;
  };
  // A dot, or a short line across the width, takes the marker of the
  // segment it stands on.
  const Case cases[] = {
    {"dot on the first segment", false, 0.5, 1},
    {"dot on the second segment", false, 1.5, 2},
    {"short line on the second segment", true, 1.5, 2},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.markers(true);
    if (c.widthModifier)
    {
      rig.modifiers.setWidthFlag(true);
      rig.modifiers.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
      rig.modifiers.setStartWidth(1.0);
      rig.useModifiers(20.0);
    }
    rig.node->setCurrentCurve(&path);
    rig.node->zeroLengthStroke(dash(), c.param);
    ASSERT_EQ(rig.out.drawn.size(), 1u) << c.name;
    EXPECT_EQ(rig.out.drawn[0].traitsMarker, c.marker) << c.name;
    EXPECT_NEAR(rig.out.drawn[0].points[0].distanceTo(rig.out.drawn[0].points[1]), c.widthModifier ? 1.0 : 0.0,
                1e-12)
      << c.name;
  }

  // A ray is one straight line under the marker of the segment it starts
  // on, however many it spans.
  Rig rig;
  rig.markers(true);
  rig.node->setCurrentCurve(&path);
  rig.node->strokeSegment(dash(0, 0, 0, 0, kRay), std::nullopt, std::nullopt, 0.5, 1.5);
  ASSERT_EQ(rig.out.drawn.size(), 1u);
  EXPECT_TRUE(samePoints(rig.out.drawn[0].points, {{5, 0, 0}, {10, 5, 0}}));
  EXPECT_EQ(rig.out.drawn[0].traitsMarker, 1);
}
