// The simplifier's tessellation: accuracy within the deviation and bounds
// whatever the numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GiTestKit.h"
#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeLineSeg2d.h"

using namespace gitest;

namespace
{
constexpr double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Largest distance of chord midpoints from the circle.
double worstSagitta(const std::vector<OdGePoint3d>& pts, const OdGePoint3d& c, double r)
{
  double worst = 0;
  for (size_t i = 1; i < pts.size(); ++i)
  {
    const OdGePoint3d m((pts[i].x + pts[i - 1].x) / 2, (pts[i].y + pts[i - 1].y) / 2, 0);
    worst = std::max(worst, r - m.distanceTo(c));
  }
  return worst;
}
} // namespace

TEST(GiTessellation, CircleChordsStayWithinTheDeviation)
{
  struct Case
  {
    double radius, deviation;
  } cases[] = {{1, 0.01}, {100, 0.5}, {1e4, 0.25}, {0.001, 0.5}};
  for (const auto& c : cases)
  {
    LineRecorder rec;
    rec.setDeviation(c.deviation);
    rec.circleProc(OdGePoint3d(5, 5, 0), c.radius, OdGeVector3d::kZAxis);
    ASSERT_EQ(rec.lines.size(), 1u) << c.radius;
    const auto& pts = rec.lines[0];
    EXPECT_LE(worstSagitta(pts, OdGePoint3d(5, 5, 0), c.radius), c.deviation * 1.0001) << c.radius;
    EXPECT_TRUE(pts.front().isEqualTo(pts.back(), OdGeTol(1e-9 * c.radius))) << "closed";
    for (const auto& p : pts)
      EXPECT_NEAR(p.distanceTo(OdGePoint3d(5, 5, 0)), c.radius, 1e-9 * c.radius);
  }
}

TEST(GiTessellation, PointCountIsBoundedForHostileNumbers)
{
  struct Case
  {
    double radius, sweep, deviation;
    OdUInt32 expectedMax;
  } cases[] = {
    {1e300, 2 * kPi, 1e-300, OdGiGeometrySimplifier::kMaxCurvePoints},
    {1.0, 2 * kPi, 0.0, OdGiGeometrySimplifier::kMaxCurvePoints},
    {1.0, 1e300, 0.1, OdGiGeometrySimplifier::kMaxCurvePoints},
    {1e-300, 2 * kPi, 1e-300, OdGiGeometrySimplifier::kMaxCurvePoints},
    {1.0, 2 * kPi, 1e10, 9},
  };
  for (const auto& c : cases)
  {
    const OdUInt32 n = OdGiGeometrySimplifier::arcPointCount(c.radius, c.sweep, c.deviation);
    EXPECT_GE(n, 2u);
    EXPECT_LE(n, c.expectedMax) << c.radius << " " << c.deviation;
  }
  EXPECT_EQ(OdGiGeometrySimplifier::arcPointCount(kNaN, 1, 1), 0u);
  EXPECT_EQ(OdGiGeometrySimplifier::arcPointCount(1, kInf, 1), 0u);
  EXPECT_EQ(OdGiGeometrySimplifier::arcPointCount(1, 1, kNaN), 0u);
}

TEST(GiTessellation, NonFiniteCurvesDrawNothing)
{
  LineRecorder rec;
  rec.setDeviation(1e-9);
  rec.circleProc(OdGePoint3d(kNaN, 0, 0), 1, OdGeVector3d::kZAxis);
  rec.circleProc(OdGePoint3d(), kInf, OdGeVector3d::kZAxis);
  rec.circularArcProc(OdGePoint3d(), 1, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, kNaN);
  try
  {
    rec.ellipArcProc(OdGeEllipArc3d(OdGePoint3d(kNaN, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 1, 1, 0, 1));
  }
  catch (const OdError&)
  {
    // refused by the geometry library already
  }
  const OdGePoint3d bad[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(kNaN, 1, 0)};
  rec.polylineProc(2, bad);
  EXPECT_EQ(rec.pointCount(), 0u);
  // A huge but finite circle gives finite points, capped.
  rec.circleProc(OdGePoint3d(), 1e300, OdGeVector3d::kZAxis);
  ASSERT_EQ(rec.lines.size(), 1u);
  EXPECT_LE(rec.lines[0].size(), OdGiGeometrySimplifier::kMaxCurvePoints);
}

TEST(GiTessellation, ArcsFollowTheirSweepAndClosure)
{
  LineRecorder rec;
  rec.setDeviation(0.001);
  rec.circularArcProc(OdGePoint3d(), 2, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, kPi / 2);
  rec.circularArcProc(OdGePoint3d(), 2, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, kPi / 2, kOdGiArcSector);
  // Three-point arc through the far side: 270 degrees, clockwise from (1,0).
  rec.circularArcProc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, -1, 0), OdGePoint3d(0, 1, 0));
  ASSERT_EQ(rec.lines.size(), 2u);
  ASSERT_EQ(rec.areas.size(), 1u);
  EXPECT_TRUE(rec.lines[0].front().isEqualTo(OdGePoint3d(2, 0, 0)));
  EXPECT_TRUE(rec.lines[0].back().isEqualTo(OdGePoint3d(0, 2, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(rec.areas[0].back().isEqualTo(OdGePoint3d(0, 0, 0))) << "sector closes through the centre";
  const auto& far = rec.lines[1];
  EXPECT_TRUE(far.back().isEqualTo(OdGePoint3d(0, 1, 0), OdGeTol(1e-9)));
  bool passesBelow = false, passesLeft = false;
  for (const auto& p : far)
  {
    passesBelow |= p.y < -0.99;
    passesLeft |= p.x < -0.99;
  }
  EXPECT_TRUE(passesBelow && passesLeft) << "the long way round";
}

TEST(GiTessellation, NurbsMatchesItsDefinitionAndRefusesBrokenKnots)
{
  // A quadratic arc: a rational quarter circle of radius 1.
  OdGeKnotVector knots;
  for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    knots.append(k);
  OdGePoint3dArray ctrl;
  ctrl.append(OdGePoint3d(1, 0, 0));
  ctrl.append(OdGePoint3d(1, 1, 0));
  ctrl.append(OdGePoint3d(0, 1, 0));
  OdGeDoubleArray weights;
  weights.append(1.0);
  weights.append(std::sqrt(0.5));
  weights.append(1.0);
  OdGeNurbCurve3d quarter(2, knots, ctrl, weights);
  std::vector<OdGePoint3d> pts;
  OdGiGeometrySimplifier::tessellateNurbs(quarter, 1e-4, pts);
  ASSERT_GE(pts.size(), 3u);
  for (const auto& p : pts)
    EXPECT_NEAR(p.distanceTo(OdGePoint3d()), 1.0, 1e-9);
  EXPECT_TRUE(pts.front().isEqualTo(OdGePoint3d(1, 0, 0)));
  EXPECT_TRUE(pts.back().isEqualTo(OdGePoint3d(0, 1, 0)));

  // Degenerate knots: all equal; decreasing; a non-finite control point.
  struct Bad
  {
    std::vector<double> knots;
    OdGePoint3d mid;
  } bad[] = {{{0, 0, 0, 0, 0, 0}, OdGePoint3d(1, 1, 0)},
             {{0, 0, 0, 1, 0.5, 1}, OdGePoint3d(1, 1, 0)},
             {{0, 0, 0, 1, 1, 1}, OdGePoint3d(kNaN, 1, 0)}};
  for (const auto& b : bad)
  {
    OdGeKnotVector k;
    for (double v : b.knots)
      k.append(v);
    OdGePoint3dArray c;
    c.append(OdGePoint3d(0, 0, 0));
    c.append(b.mid);
    c.append(OdGePoint3d(2, 0, 0));
    OdGeNurbCurve3d curve;
    try
    {
      curve.set(2, k, c, OdGeDoubleArray(), false);
    }
    catch (...)
    {
      continue;  // refused by the curve itself: nothing to tessellate
    }
    OdGiGeometrySimplifier::tessellateNurbs(curve, 1e-3, pts);
    EXPECT_TRUE(pts.empty());
  }
}

TEST(GiTessellation, ShellFaceListsAreCheckedAgainstTheirVertices)
{
  const OdGePoint3d v[8] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0), OdGePoint3d(0, 10, 0),
                            OdGePoint3d(3, 3, 0), OdGePoint3d(7, 3, 0), OdGePoint3d(7, 7, 0), OdGePoint3d(3, 7, 0)};
  {
    LineRecorder rec;
    const OdInt32 faces[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
    rec.shellProc(8, v, 10, faces);
    ASSERT_EQ(rec.areasWithHoles.size(), 1u);
    EXPECT_EQ(rec.areasWithHoles[0].size(), 2u);
  }
  struct Case
  {
    std::vector<OdInt32> faces;
    size_t expectedAreas;
  } cases[] = {
    {{4, 0, 1, 2, 99}, 0},              // index past the vertices
    {{400, 0, 1, 2}, 0},                // count past the list
    {{3, 0, 1, 2, 3, 3, 4, 5, 3, 6, 7, -1}, 2},  // two valid faces, then a negative index
    {{3, 0, 1, 2, INT32_MIN, 1, 2}, 1}, // a count that cannot be negated
  };
  for (const auto& c : cases)
  {
    LineRecorder rec;
    rec.shellProc(8, v, OdInt32(c.faces.size()), c.faces.data());
    EXPECT_EQ(rec.areas.size(), c.expectedAreas);
  }
}

TEST(GiTessellation, MeshesGiveGridLinesOrFilledQuads)
{
  OdGePoint3d grid[6];
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      grid[r * 3 + c] = OdGePoint3d(c, r, 0);
  LineRecorder wire;
  wire.meshProc(2, 3, grid);
  EXPECT_EQ(wire.lines.size(), 2u + 3u);

  Rig rig;
  LineRecorder filled;
  rig.vect.setDestGeometry(&filled);
  filled.setDrawContext(&rig.vect);
  auto d = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    wd->geometry().mesh(2, 3, grid);
  });
  rig.vect.draw(d.get());
  // Passed through whole; the recorder simplifies it with the fill on.
  EXPECT_EQ(filled.areas.size(), 2u);
}

TEST(GiTessellation, EdgeLoopsBecomeOneClosedOutline)
{
  // A half-disc: a line along the diameter and the arc back.
  OdGeLineSeg2d diameter(OdGePoint2d(-1, 0), OdGePoint2d(1, 0));
  OdGeCircArc2d arc(OdGePoint2d(0, 0), 1.0, 0.0, kPi);
  OdGiEdge2dArray edges;
  edges.append(&diameter);
  edges.append(&arc);
  edges.append(nullptr);  // ignored
  LineRecorder rec;
  rec.setDeviation(1e-3);
  rec.edgeProc(edges);
  ASSERT_EQ(rec.lines.size(), 1u);
  const auto& pts = rec.lines[0];
  EXPECT_TRUE(pts.front().isEqualTo(pts.back())) << "closed";
  double maxY = 0;
  for (const auto& p : pts)
  {
    EXPECT_GE(p.y, -1e-12);
    EXPECT_LE(p.distanceTo(OdGePoint3d()), 1.0 + 1e-9);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_NEAR(maxY, 1.0, 1e-3);
  // Filled: one area, through the vectorizer with a transform.
  Rig rig;
  LineRecorder filled;
  filled.setDeviation(1e-3);
  rig.vect.setDestGeometry(&filled);
  filled.setDrawContext(&rig.vect);
  rig.vect.setWorldToDeviceTransform(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  auto d = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    wd->geometry().edge(edges);
  });
  rig.vect.draw(d.get());
  ASSERT_EQ(filled.areas.size(), 1u);
  EXPECT_NEAR(filled.extents().minPoint().x, 9.0, 1e-9);
}

TEST(GiTessellation, FilledLoopsWithArcsOfHugeAnglesStaySmall)
{
  // A loop closed by an arc whose angles lie 1e37 radians and more from
  // zero. Sampled along that parameter range, its points would scatter
  // round the circle, sixteen thousand of them in a loop that crosses
  // itself millions of times, which the clipper takes long seconds and
  // gigabytes to cut. Its turns lost to rounding, the arc sweeps nothing:
  // the loop is its segment and one point, whether clipped or not.
  OdGeLineSeg2d chord(OdGePoint2d(0, 0), OdGePoint2d(10, 0));
  OdGeCircArc2d arc(OdGePoint2d(5, 0), 5.0, 1.999035726212353e+37, -3.1050361846411092e+231);
  OdGiEdge2dArray edges;
  edges.append(&chord);
  edges.append(&arc);
  const OdGiClipRegion regions[] = {
      OdGiClipRegion(),
      OdGiClipRegion::polygons({{OdGePoint2d(-1, -6), OdGePoint2d(11, -6), OdGePoint2d(5, 6)}})};
  for (const OdGiClipRegion& region : regions)
  {
    SCOPED_TRACE(region.isUnbounded() ? "unclipped" : "clipped by a triangle");
    Rig rig;
    LineRecorder filled;
    filled.setDeviation(1e-3);
    rig.vect.setDestGeometry(&filled);
    filled.setDrawContext(&rig.vect);
    rig.vect.setViewClipRegion(region);
    auto d = makeDrawable([&](OdGiWorldDraw* wd) {
      wd->subEntityTraits().setFillType(kOdGiFillAlways);
      wd->geometry().edge(edges);
    });
    rig.vect.draw(d.get());
    EXPECT_LE(filled.pointCount(), 8u);
  }
}
