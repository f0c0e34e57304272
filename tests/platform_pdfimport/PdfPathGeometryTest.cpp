// How curves of a page become bulges and flattened steps.
#include <gtest/gtest.h>

#include <cmath>

#include "PdfPathGeometry.h"

namespace
{
// Equal to 4/3 * (sqrt(2) - 1), which puts the middle of the cubic exactly on the circle. The rest
// of the curve is a very close fit, not a true arc, so the tests compare with tolerances.
const double kK = 0.5522847498; // handle length of a quarter circle of radius 1

// One cubic from (r, 0) to (0, r) around the origin. The clockwise form is its mirror image in the
// x axis, so just the y signs change and the end is (0, -r).
PdfSubpath quarterArc(double r, bool clockwise)
{
  PdfSubpath sp;
  sp.start = OdGePoint2d(r, 0);
  PdfPathSegment s;
  s.cubic = true;
  const double y = clockwise ? -1 : 1;
  s.c1 = OdGePoint2d(r, y * kK * r);
  s.c2 = OdGePoint2d(kK * r, y * r);
  s.end = OdGePoint2d(0, y * r);
  sp.segments.push_back(s);
  return sp;
}

TEST(PdfPathGeometry, QuarterArcsBecomeBulgesOfTheirTurningDirection)
{
  struct Case
  {
    double radius;
    bool clockwise;
  };
  // The same shape at radius 1000 and at 0.05 must come out as one arc, so recognition may not
  // depend on the size within that range.
  for (const Case& c : {Case{1000, false}, Case{1000, true}, Case{0.05, false}})
  {
    const OdImportPolyline pl = pdfSubpathToPolyline(quarterArc(c.radius, c.clockwise), PdfPathOptions());
    ASSERT_EQ(pl.vertices.size(), 2u) << c.radius;
    // A bulge is the tangent of a quarter of the swept angle, positive when counterclockwise. For
    // 90 degrees that is tan(22.5 degrees), about 0.4142, and -0.4142 for the clockwise arc.
    EXPECT_NEAR(pl.vertices[0].bulge, (c.clockwise ? -1 : 1) * std::tan(M_PI / 8), 1e-4) << c.radius;
    OdGePoint2d center;
    double radius = 0;
    // Turns the bulge back into a circle, which must be the one the cubic was drawn from. The
    // allowed error grows with the radius: 1e-3 at 1000, about 5e-8 at 0.05.
    ASSERT_TRUE(pdfBulgeArc(pl.vertices[0].point, pl.vertices[1].point, pl.vertices[0].bulge, center, radius));
    EXPECT_NEAR(center.x, 0, 1e-6 * c.radius + 1e-9);
    EXPECT_NEAR(center.y, 0, 1e-6 * c.radius + 1e-9);
    EXPECT_NEAR(radius, c.radius, 1e-6 * c.radius);
  }
}

TEST(PdfPathGeometry, CurvesThatAreNoArcsAreFlattenedWithinTheTolerance)
{
  PdfSubpath sp;
  sp.start = OdGePoint2d(0, 0);
  PdfPathSegment s;
  s.cubic = true;
  // The handles lie on opposite sides of the chord, so the curve crosses it halfway, at (150, 0),
  // and no single bulge can describe it.
  s.c1 = OdGePoint2d(100, 100);
  s.c2 = OdGePoint2d(200, -100);
  s.end = OdGePoint2d(300, 0);
  sp.segments.push_back(s);
  double bulge = 0;
  EXPECT_FALSE(pdfCubicAsArc(sp.start, s.c1, s.c2, s.end, 0.002, bulge)) << "an S curve is no arc";
  PdfPathOptions fine;
  fine.tolerance = 0.01;
  PdfPathOptions coarse;
  coarse.tolerance = 1.0;
  const size_t n = pdfSubpathToPolyline(sp, fine).vertices.size();
  const size_t m = pdfSubpathToPolyline(sp, coarse).vertices.size();
  EXPECT_GT(n, m);
  EXPECT_LE(n, 65u) << "at most 64 steps a curve";
  for (const OdImportVertex& v : pdfSubpathToPolyline(sp, fine).vertices)
    EXPECT_EQ(v.bulge, 0.0);

  // A control point far away (or not a number) must not overflow the count.
  for (double far : {1e30, std::nan("")})
  {
    // Converting a double too large for an integer type is undefined, and NaN fails every ordered
    // comparison, so a step count taken from such a point needs its limits applied before the
    // conversion. The result must still have between 1 and 64 steps.
    sp.segments[0].c1 = OdGePoint2d(far, far);
    const OdImportPolyline pl = pdfSubpathToPolyline(sp, fine);
    EXPECT_GE(pl.vertices.size(), 2u);
    EXPECT_LE(pl.vertices.size(), 65u);
  }
}
TEST(PdfPathGeometry, OptimizationDropsRepeatsAndMergesStraightRunsOnlyWhenOn)
{
  // (0,0) (10,0) (10,0) (20,0) (20,10): a repeated point and a straight run.
  PdfSubpath sp;
  sp.start = OdGePoint2d(0, 0);
  for (const OdGePoint2d& p : {OdGePoint2d(10, 0), OdGePoint2d(10, 0), OdGePoint2d(20, 0), OdGePoint2d(20, 10)})
  {
    PdfPathSegment s;
    s.end = p;
    sp.segments.push_back(s);
  }
  // Left at its defaults, so this also checks that optimizing is on unless switched off.
  PdfPathOptions on;
  PdfPathOptions off;
  off.optimize = false;
  const OdImportPolyline optimized = pdfSubpathToPolyline(sp, on);
  // The second (10,0) goes as a repeat and the first as a point on the line from (0,0) to (20,0),
  // leaving (0,0), (20,0) and (20,10). Without optimizing, the start and the four segment ends
  // give 5 vertices.
  ASSERT_EQ(optimized.vertices.size(), 3u);
  EXPECT_EQ(optimized.vertices[1].point.x, 20);
  EXPECT_EQ(pdfSubpathToPolyline(sp, off).vertices.size(), 5u);
}
TEST(PdfPathGeometry, ClippingToAConvexPolygonCutsStrokesAndFills)
{
  // A diamond around the origin (clockwise corners), reaching 10 along each axis.
  const std::vector<OdGePoint2d> diamond = {OdGePoint2d(10, 0), OdGePoint2d(0, -10), OdGePoint2d(-10, 0),
                                            OdGePoint2d(0, 10)};
  PdfSubpath across;
  across.start = OdGePoint2d(-20, 0);
  PdfPathSegment s;
  s.end = OdGePoint2d(20, 0);
  across.segments.push_back(s);
  PdfSubpath outside;
  outside.start = OdGePoint2d(20, 20);
  // The segment is reused; push_back stored a copy, so the first stroke keeps its end at (20, 0).
  s.end = OdGePoint2d(30, 20);
  outside.segments = {s};
  const std::vector<PdfSubpath> strokes = pdfClipStroke({across, outside}, diamond, 0.01);
  // The stroke along the x axis is cut to -10..10, and the one at y = 20 misses the diamond and
  // leaves nothing behind.
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_NEAR(strokes[0].start.x, -10, 1e-9);
  EXPECT_NEAR(strokes[0].segments.back().end.x, 10, 1e-9);

  // A closed square crossing the diamond's right corner leaves an open run
  // in and out, and as a fill a smaller loop.
  PdfSubpath square;
  square.start = OdGePoint2d(5, -5);
  for (const OdGePoint2d& p : {OdGePoint2d(15, -5), OdGePoint2d(15, 5), OdGePoint2d(5, 5)})
  {
    s.end = p;
    square.segments.push_back(s);
  }
  // Supplies the fourth side, from (5,5) back to (5,-5), which has no segment of its own. It is
  // the one side that runs through the diamond; the others touch it at those two corners at most.
  square.closed = true;
  const std::vector<PdfSubpath> runs = pdfClipStroke({square}, diamond, 0.01);
  ASSERT_FALSE(runs.empty());
  // A point is in this diamond when |x| + |y| <= 10; the small extra allows for rounding at the
  // cuts.
  for (const PdfSubpath& r : runs)
    for (const PdfPathSegment& seg : r.segments)
      EXPECT_LE(std::fabs(seg.end.x) + std::fabs(seg.end.y), 10 + 1e-9);
  const std::vector<PdfSubpath> fills = pdfClipFill({square}, diamond, 0.01);
  // The common area is the triangle (5,-5), (10,0), (5,5), so one closed loop must remain.
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_TRUE(fills[0].closed);
  EXPECT_GE(fills[0].segments.size(), 3u);
  for (const PdfPathSegment& seg : fills[0].segments)
    EXPECT_LE(std::fabs(seg.end.x) + std::fabs(seg.end.y), 10 + 1e-9);

  // Wholly inside: kept as it was, curves and all.
  const PdfSubpath arc = quarterArc(5, false);
  const std::vector<PdfSubpath> kept = pdfClipStroke({arc}, diamond, 0.01);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].segments[0].cubic);
}
} // namespace
