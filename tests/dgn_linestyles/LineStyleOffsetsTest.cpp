// The path offsets and vector routines of line-style stroking: polylines,
// arcs and composite curves moved sideways, directions at vertices, line
// and sphere parameters, and stroke lengths under the element's scales.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "linestyles/DgLineStyleOffsets.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"

namespace
{
// Offsets here are measured against this normal: a positive distance moves a curve to the left of
// its own direction seen from +z, so a path along +x moves towards +y, and a negative distance
// moves it to the right.
const OdGeVector3d kUp = OdGeVector3d::kZAxis;

// The points go in as given, repeated ones included, so a test can feed degenerate polylines; an
// empty list gives a polyline without points.
OdGePolyline3d polyline(const std::vector<OdGePoint3d>& points)
{
  OdGePoint3dArray a;
  for (const OdGePoint3d& p : points)
    a.append(p);
  return OdGePolyline3d(a);
}

OdGePoint3d P(double x, double y, double z = 0.0) { return OdGePoint3d(x, y, z); }

::testing::AssertionResult same(const OdGePoint3d& got, const OdGePoint3d& want, double tol = 1e-9)
{
  if (got.distanceTo(want) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x
                                       << ", " << want.y << ", " << want.z << ")";
}

// The ends are taken from the curve's own parameter interval because the pieces under test differ
// in kind: an arc runs over its angles, a polyline over its vertex indices.
OdGePoint3d startOf(const OdGeCurve3d& c) { return c.evalPoint(c.interval().lowerBound()); }
OdGePoint3d endOf(const OdGeCurve3d& c) { return c.evalPoint(c.interval().upperBound()); }
} // namespace

// Each output point answers to one input point, so counts must match even where vertices repeat.
// End points move along the perpendicular of their segment, inner ones along the mitre. For the
// right-angle corner at (10, 0) the perpendiculars (0, 1) and (-1, 0) give the mitre (-1, 1),
// hence (9, 1). Where the path nearly reverses, a mitre would shoot about 40 units out, so that
// vertex stays in place.
TEST(LineStyleOffsets, PolylineOffsetTable)
{
  struct Case
  {
    const char* name;
    std::vector<OdGePoint3d> in;
    double d;
    // Expected points in input order. Coincident or single points have no direction to be offset
    // from and are expected back unmoved, whatever the distance.
    std::vector<OdGePoint3d> out;
  } cases[] = {
      {"straight left", {P(0, 0), P(10, 0)}, 1.0, {P(0, 1), P(10, 1)}},
      {"straight right", {P(0, 0), P(10, 0)}, -1.0, {P(0, -1), P(10, -1)}},
      {"right-angle corner is mitred", {P(0, 0), P(10, 0), P(10, 10)}, 1.0, {P(0, 1), P(9, 1), P(9, 10)}},
      {"turning back keeps the corner", {P(0, 0), P(10, 0), P(0, 0.5)}, 1.0,
       {P(0, 1), P(10, 0), P(0, 0.5) + offsetPerpendicular(P(10, 0), P(0, 0.5), kUp)}},
      {"repeated vertices", {P(0, 0), P(0, 0), P(10, 0), P(10, 0), P(10, 10), P(10, 10)}, 1.0,
       {P(0, 1), P(0, 1), P(9, 1), P(9, 1), P(9, 10), P(9, 10)}},
      {"all coincident", {P(1, 1, 1), P(1, 1, 1), P(1, 1, 1)}, 5.0, {P(1, 1, 1), P(1, 1, 1), P(1, 1, 1)}},
      {"single point", {P(2, 3)}, 5.0, {P(2, 3)}},
      {"no points", {}, 5.0, {}},
  };
  for (const Case& c : cases)
  {
    OdGePoint3dArray out;
    out.append(P(99, 99));   // whatever the array held is replaced
    offsetPolyline(polyline(c.in), out, kUp, c.d);
    // Fatal on purpose: the loop below indexes the expected points by the size of the result.
    ASSERT_EQ(out.size(), c.out.size()) << c.name;
    for (unsigned i = 0; i < out.size(); ++i)
      EXPECT_TRUE(same(out[i], c.out[i])) << c.name << " point " << i;
  }
  // The mitred corner lies sqrt(2) from the vertex, on the bisector.
  OdGePoint3dArray out;
  // The distance is 1 / cos(45 degrees), as the path turns by 90 degrees and the mitre lies half
  // that turn away from either perpendicular.
  offsetPolyline(polyline({P(0, 0), P(10, 0), P(10, 10)}), out, kUp, 1.0);
  EXPECT_NEAR(out[1].distanceTo(P(10, 0)), std::sqrt(2.0), 1e-12);
}

TEST(LineStyleOffsets, PerpendicularAndMitre)
{
  // The perpendicular is the normal crossed with the segment's direction and has unit length
  // whatever the segment's: z cross x gives +y for a segment of 10, z cross y gives -x for one of
  // 3.
  EXPECT_TRUE(offsetPerpendicular(P(0, 0), P(10, 0), kUp).isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_TRUE(offsetPerpendicular(P(0, 0), P(0, 3), kUp).isEqualTo(OdGeVector3d(-1, 0, 0)));
  // No segment: the normal's own perpendicular.
  EXPECT_TRUE(offsetPerpendicular(P(4, 4), P(4, 4), kUp).isEqualTo(kUp.perpVector()));
  // Along the normal: a unit vector across both.
  const OdGeVector3d along = offsetPerpendicular(P(0, 0, 0), P(0, 0, 5), kUp);
  // Many vectors lie across the normal, so length and angle are checked here instead of one
  // particular direction.
  EXPECT_NEAR(along.length(), 1.0, 1e-12);
  EXPECT_NEAR(along.dotProduct(kUp), 0.0, 1e-12);

  // The arguments are the perpendiculars before and after the vertex, the normal, and the previous
  // segment. The result is meant for a distance of 1 and is longer than a unit vector at a corner:
  // here (-1, 1, 0), of length sqrt(2).
  EXPECT_TRUE(offsetMitre(OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0), kUp, OdGeVector3d(10, 0, 0))
                  .isEqualTo(OdGeVector3d(-1, 1, 0)));
  // Straight on: the perpendicular itself.
  EXPECT_TRUE(offsetMitre(OdGeVector3d(0, 1, 0), OdGeVector3d(0, 1, 0), kUp, OdGeVector3d(3, 0, 0))
                  .isEqualTo(OdGeVector3d(0, 1, 0)));
  // No previous segment, or straight back: the vertex does not move.
  EXPECT_TRUE(offsetMitre(OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0), kUp, OdGeVector3d()).isZeroLength());
  // Opposite perpendiculars mean the path doubles back, where the two offset lines are parallel
  // and have no corner to meet in.
  EXPECT_TRUE(offsetMitre(OdGeVector3d(0, 1, 0), OdGeVector3d(0, -1, 0), kUp, OdGeVector3d(1, 0, 0)).isZeroLength());
}

// The arc runs from (5, 0) to (0, 5) with its centre on the left, so a distance of 1 takes the
// radius from 5 to 4 and -1 takes it to 6. Flipping the arc's normal reverses its direction and
// puts the centre on the right, so the same distance of 1 now gives 6. A distance of 9 would give
// -4, which is held at 0.
TEST(LineStyleOffsets, ArcPiecesGrowOrShrinkByTheirCentre)
{
  struct Case
  {
    const char* name;
    OdGeVector3d normal;
    double d;
    double radius;
  } cases[] = {
      {"centre on the offset side shrinks", kUp, 1.0, 4.0},
      {"centre on the other side grows", kUp, -1.0, 6.0},
      {"clockwise arc grows", -kUp, 1.0, 6.0},
      {"past the centre leaves a point", kUp, 9.0, 0.0},
  };
  for (const Case& c : cases)
  {
    const OdGeCircArc3d arc(P(0, 0), c.normal, OdGeVector3d::kXAxis, 5.0, 0.0, OdHalfPI);
    std::shared_ptr<OdGeCurve3d> out;
    offsetArcPiece(arc, out, kUp, c.d);
    ASSERT_TRUE(out) << c.name;
    ASSERT_EQ(out->type(), OdGe::kCircArc3d) << c.name;
    const OdGeCircArc3d& got = static_cast<const OdGeCircArc3d&>(*out);
    EXPECT_NEAR(got.radius(), c.radius, 1e-12) << c.name;
    // Offsetting changes just the radius; centre and angles stay, so the new arc covers the same
    // sweep.
    EXPECT_TRUE(same(got.center(), arc.center()));
    EXPECT_DOUBLE_EQ(got.startAng(), arc.startAng());
    EXPECT_DOUBLE_EQ(got.endAng(), arc.endAng());
  }
  // Both radii shrink by the distance, 4 to 3 and 2 to 1. The result remains an ellipse, although
  // the exact parallel of an ellipse is not one.
  const OdGeEllipArc3d ellipse(P(1, 1), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 4.0, 2.0, 0.0, OdPI);
  std::shared_ptr<OdGeCurve3d> out;
  offsetArcPiece(ellipse, out, kUp, 1.0);
  ASSERT_EQ(out->type(), OdGe::kEllipArc3d);
  EXPECT_NEAR(static_cast<const OdGeEllipArc3d&>(*out).majorRadius(), 3.0, 1e-12);
  EXPECT_NEAR(static_cast<const OdGeEllipArc3d&>(*out).minorRadius(), 1.0, 1e-12);
  EXPECT_TRUE(same(static_cast<const OdGeEllipArc3d&>(*out).center(), P(1, 1)));

  // Another kind of curve is refused and the output stays as it was.
  std::shared_ptr<OdGeCurve3d> kept = out;
  EXPECT_THROW(offsetArcPiece(OdGeLineSeg3d(P(0, 0), P(1, 0)), out, kUp, 1.0), OdError);
  // Compares the pointers, so even an equal replacement curve would fail.
  EXPECT_EQ(out, kept);
}

TEST(LineStyleOffsets, CompositeOfTwoSegmentsMeetsAtTheMitredCorner)
{
  OdGeCurve3dPtrArray pieces;
  pieces.append(std::make_shared<OdGeLineSeg3d>(P(0, 0), P(10, 0)));
  pieces.append(std::make_shared<OdGeLineSeg3d>(P(10, 0), P(10, 10)));
  OdGeCurve3dPtrArray out;
  offsetCompositeCurve(OdGeCompositeCurve3d(pieces), out, kUp, 1.0);
  // One output entry per input piece; the segments come back as polylines, not as line segments.
  ASSERT_EQ(out.size(), 2u);
  for (const auto& piece : out)
    EXPECT_EQ(piece->type(), OdGe::kPolyline3d);
  EXPECT_TRUE(same(startOf(*out[0]), P(0, 1)));
  EXPECT_TRUE(same(endOf(*out[0]), P(9, 1)));
  EXPECT_TRUE(same(startOf(*out[1]), P(9, 1)));
  EXPECT_TRUE(same(endOf(*out[1]), P(9, 10)));
}

TEST(LineStyleOffsets, CompositeLineThenArcIsTrimmedAtTheirMeeting)
{
  // A line along +x, then an arc about (15, 0) turning right from (10, 0).
  OdGeCurve3dPtrArray pieces;
  pieces.append(std::make_shared<OdGeLineSeg3d>(P(0, 0), P(10, 0)));
  pieces.append(std::make_shared<OdGeCircArc3d>(P(15, 0), kUp, OdGeVector3d::kXAxis, 5.0, OdPI, 1.5 * OdPI));
  OdGeCurve3dPtrArray out;
  // Moved alone, the line would end at (10, 1) and the arc, shrunk to radius 4, would start at
  // (11, 0). They are brought together where y = 1 cuts the circle about (15, 0): (x - 15)^2 + 1 =
  // 16, so x = 15 - sqrt(15), about 11.127. The line is lengthened and the arc starts a little
  // earlier.
  offsetCompositeCurve(OdGeCompositeCurve3d(pieces), out, kUp, 1.0);
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[1]->type(), OdGe::kCircArc3d);
  const OdGeCircArc3d& arc = static_cast<const OdGeCircArc3d&>(*out[1]);
  EXPECT_NEAR(arc.radius(), 4.0, 1e-12);
  const OdGePoint3d meet(15.0 - std::sqrt(15.0), 1.0, 0.0);
  EXPECT_TRUE(same(endOf(*out[0]), meet));
  EXPECT_TRUE(same(arc.startPoint(), meet));
  EXPECT_TRUE(same(startOf(*out[0]), P(0, 1)));
}

TEST(LineStyleOffsets, CompositeLineThenSmallArcGetsAConnector)
{
  // The offset line meets the grown circle farther from the joint than
  // half the gap: a short segment joins the two.
  OdGeCurve3dPtrArray pieces;
  pieces.append(std::make_shared<OdGeLineSeg3d>(P(0, 0), P(10, 0)));
  pieces.append(std::make_shared<OdGeCircArc3d>(P(9.5, 0), kUp, OdGeVector3d::kXAxis, 0.5, 0.0, OdHalfPI));
  OdGeCurve3dPtrArray out;
  // At -3 the line moves to y = -3 and the arc grows to radius 3.5, starting at (13, 0). The line
  // cuts that circle at x = 9.5 + sqrt(3.25), about 11.303, which is 1.697 from the mitred corner
  // (13, -3), while the gap from there to the arc is 3. The line therefore runs on to the corner.
  offsetCompositeCurve(OdGeCompositeCurve3d(pieces), out, kUp, -3.0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(same(endOf(*out[0]), P(13, -3)));
  // The connector is wrapped together with the arc in a composite, so the output still has one
  // entry per input piece; code that reads the result must expect this nested kind.
  ASSERT_EQ(out[1]->type(), OdGe::kCompositeCrv3d);
  const OdGeCompositeCurve3d& joined = static_cast<const OdGeCompositeCurve3d&>(*out[1]);
  ASSERT_EQ(joined.numCurves(), 2);
  OdGeCurve3dPtrArray parts;
  joined.getCurveList(parts);
  EXPECT_EQ(parts[0]->type(), OdGe::kLineSeg3d);
  EXPECT_TRUE(same(startOf(*parts[0]), P(13, -3)));
  EXPECT_TRUE(same(endOf(*parts[0]), P(13, 0)));
  ASSERT_EQ(parts[1]->type(), OdGe::kCircArc3d);
  EXPECT_NEAR(static_cast<const OdGeCircArc3d&>(*parts[1]).radius(), 3.5, 1e-12);
}

TEST(LineStyleOffsets, CompositeArcThenLineEndsTheArcOnTheOffsetLine)
{
  OdGeCurve3dPtrArray pieces;
  pieces.append(std::make_shared<OdGeCircArc3d>(P(0, 0), kUp, OdGeVector3d::kXAxis, 5.0, -OdHalfPI, 0.0));
  pieces.append(std::make_shared<OdGeLineSeg3d>(P(5, 0), P(0, 5)));
  OdGeCurve3dPtrArray out;
  // The offset line is x + y = 5 - sqrt(2) and the arc has shrunk to radius 4. They meet at about
  // -5.7 degrees, before the arc's former end at 0, so the arc is shortened.
  offsetCompositeCurve(OdGeCompositeCurve3d(pieces), out, kUp, 1.0);
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[0]->type(), OdGe::kCircArc3d);
  const OdGeCircArc3d& arc = static_cast<const OdGeCircArc3d&>(*out[0]);
  EXPECT_NEAR(arc.radius(), 4.0, 1e-12);
  EXPECT_LT(arc.endAng(), 0.0);   // pulled back to the line
  // The line starts where the arc ends, and runs along the offset line.
  EXPECT_TRUE(same(startOf(*out[1]), arc.endPoint()));
  const OdGeLine3d offsetLine(P(5, 0) + OdGeVector3d(-1, -1, 0) / std::sqrt(2.0), OdGeVector3d(-1, 1, 0));
  EXPECT_NEAR(offsetLine.distanceTo(arc.endPoint()), 0.0, 1e-9);
  EXPECT_NEAR(offsetLine.distanceTo(endOf(*out[1])), 0.0, 1e-9);
}

TEST(LineStyleOffsets, CompositeSmoothJoinNeedsNoConnectorAndOneArcStandsAlone)
{
  OdGeCurve3dPtrArray pieces;
  pieces.append(std::make_shared<OdGeLineSeg3d>(P(0, 0), P(10, 0)));
  pieces.append(std::make_shared<OdGeCircArc3d>(P(10, 5), kUp, OdGeVector3d::kXAxis, 5.0, -OdHalfPI, 0.0));
  OdGeCurve3dPtrArray out;
  // The arc leaves (10, 0) along +x, the line's own direction, so both offsets reach (10, 1) by
  // themselves and the arc stays a plain arc.
  offsetCompositeCurve(OdGeCompositeCurve3d(pieces), out, kUp, 1.0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1]->type(), OdGe::kCircArc3d);
  EXPECT_TRUE(same(endOf(*out[0]), P(10, 1)));
  EXPECT_TRUE(same(startOf(*out[1]), P(10, 1)));

  OdGeCurve3dPtrArray single;
  single.append(std::make_shared<OdGeCircArc3d>(P(0, 0), kUp, OdGeVector3d::kXAxis, 3.0, 0.0, OdPI));
  OdGeCurve3dPtrArray one;
  one.append(std::make_shared<OdGeLineSeg3d>(P(7, 7), P(8, 8)));   // appended to, not replaced
  // Unlike the polyline offset, this call keeps what the output array already held, so a caller
  // reusing an array has to clear it first.
  offsetCompositeCurve(OdGeCompositeCurve3d(single), one, kUp, -1.0);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_NEAR(static_cast<const OdGeCircArc3d&>(*one[1]).radius(), 4.0, 1e-12);
}

// The direction is the normalised sum of the unit directions into and out of the point; at an open
// end the last segment's direction stands alone. At the square's closing vertex the way in is (0,
// -1) and the way out is the first segment's (1, 0), since the coincident vertex itself gives no
// direction. Inside a segment, the way out from (5, 0) aims at (10, 10) and not at the nearer
// vertex (10, 0).
TEST(LineStyleOffsets, DirectionAtVertexTable)
{
  const OdGePolyline3d open = polyline({P(0, 0), P(10, 0), P(10, 10)});
  const OdGePolyline3d square = polyline({P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)});
  const double h = 1.0 / std::sqrt(2.0);
  struct Case
  {
    const char* name;
    const OdGePolyline3d* pl;
    OdGePoint3d point;
    double param;
    OdGeVector3d dir;
  } cases[] = {
      {"corner bisector", &open, P(10, 0), 1.0, OdGeVector3d(h, h, 0)},
      {"open end", &open, P(10, 10), 2.0, OdGeVector3d(0, 1, 0)},
      {"closed wraps past the closing vertex", &square, P(0, 0), 4.0, OdGeVector3d(h, -h, 0)},
      {"inside a segment", &open, P(5, 0), 0.5, (OdGeVector3d(1, 0, 0) + OdGeVector3d(5, 10, 0).normal()).normal()},
  };
  for (const Case& c : cases)
  {
    OdGeVector3d dir;
    ASSERT_TRUE(directionAtVertex(*c.pl, c.point, c.param, dir)) << c.name;
    EXPECT_TRUE(dir.isEqualTo(c.dir, OdGeTol(1e-12))) << c.name;
  }
  // A recognisable value, to show that a failed call leaves the output vector alone.
  OdGeVector3d untouched(7, 7, 7);
  EXPECT_FALSE(directionAtVertex(polyline({P(1, 1), P(1, 1), P(1, 1)}), P(1, 1), 1.0, untouched));
  EXPECT_TRUE(untouched.isEqualTo(OdGeVector3d(7, 7, 7)));
}

// Parameters are fractions of the way from the first point to the second, the larger first: from
// (-2, 0) to (2, 0) the unit sphere is left at x = 1, which is 0.75, and entered at x = -1, which
// is 0.25. A line that touches gives the same value twice.
TEST(LineStyleOffsets, LineSphereParametersTable)
{
  struct Case
  {
    OdGePoint3d p0, p1;
    bool hit;
    double t1, t2;
  } cases[] = {
      {P(-2, 0), P(2, 0), true, 0.75, 0.25},   // through the centre
      {P(-2, 1), P(2, 1), true, 0.5, 0.5},     // touching
      {P(-2, 2), P(2, 2), false, 0, 0},        // missing
      {P(0, 0), P(0, 0), false, 0, 0},         // no line
  };
  for (const Case& c : cases)
  {
    OdGeVector3d dir;
    double t1 = -9, t2 = -9;
    EXPECT_EQ(lineSphereParameters(P(0, 0), 1.0, c.p0, c.p1, dir, t1, t2), c.hit);
    // The direction is the plain difference of the points, not normalised, and is set on a miss
    // too.
    EXPECT_TRUE(dir.isEqualTo(c.p1 - c.p0));
    // After a miss the parameters carry no promise, so they are not looked at.
    if (c.hit)
    {
      EXPECT_NEAR(t1, c.t1, 1e-12);
      EXPECT_NEAR(t2, c.t2, 1e-12);
    }
  }
}

// The input is scaled to the wanted length, (3, 4, 0) of length 5 doubling to (6, 8, 0), and a
// negative length turns it round. A vector too short to have a dependable direction gives the zero
// vector instead of being blown up.
TEST(LineStyleOffsets, VectorOfLength)
{
  EXPECT_TRUE(vectorOfLength(OdGeVector3d(3, 4, 0), 10.0).isEqualTo(OdGeVector3d(6, 8, 0)));
  EXPECT_TRUE(vectorOfLength(OdGeVector3d(0, 0, 2), -1.0).isEqualTo(OdGeVector3d(0, 0, -1)));
  EXPECT_TRUE(vectorOfLength(OdGeVector3d(1e-12, 0, 0), 5.0).isEqualTo(OdGeVector3d()));
}

// A scale applies when the stroke has kStrokeBit2, the state has both modifier flags, and the
// scale's own flag is on; otherwise the length of 2 comes back. A stroke with neither kDash nor
// kPointDash counts as a gap.
TEST(LineStyleOffsets, ScaledStrokeLengthTable)
{
  using S = OdGiDgLinetypeStroke;
  using M = OdGiDgLinetypeModifierState;
  struct Case
  {
    const char* name;
    OdUInt32 strokeFlags;
    OdUInt16 stateFlags;
    bool dashScale, gapScale;
    double expect;
  } cases[] = {
      {"not stretchable", S::kDash, M::kHasModifiers | M::kModifiersApply, true, true, 2.0},
      {"dash takes the dash scale", S::kDash | S::kStrokeBit2, M::kHasModifiers | M::kModifiersApply, true, true, 6.0},
      {"point dash is a dash", S::kPointDash | S::kStrokeBit2, M::kHasModifiers | M::kModifiersApply, true, false, 6.0},
      {"gap takes the gap scale", S::kStrokeBit2, M::kHasModifiers | M::kModifiersApply, true, true, 10.0},
      {"gap without a gap scale", S::kStrokeBit2, M::kHasModifiers | M::kModifiersApply, true, false, 2.0},
      {"modifiers held off", S::kDash | S::kStrokeBit2, M::kHasModifiers, true, true, 2.0},
      {"no modifiers", S::kDash | S::kStrokeBit2, 0, true, true, 2.0},
  };
  for (const Case& c : cases)
  {
    S stroke;
    stroke.flags = c.strokeFlags;
    stroke.length = 2.0;
    M state;
    state.flags = c.stateFlags;
    state.modifiers.setDashScaleFlag(c.dashScale);
    // Both scales are set in each case and differ, so picking the wrong one shows: 2 * 3 = 6 for a
    // dash, 2 * 5 = 10 for a gap.
    state.modifiers.setDashScale(3.0);
    state.modifiers.setGapScaleFlag(c.gapScale);
    state.modifiers.setGapScale(5.0);
    EXPECT_DOUBLE_EQ(scaledStrokeLength(stroke, state), c.expect) << c.name;
  }
}
