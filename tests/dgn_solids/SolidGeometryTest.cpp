// Curve copies, NURBS forms on [0, 1], oriented loop normals, curves lying
// on surfaces and quaternion matrices of the surface and solid geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "OdGeCircArc3d.h"
#include "OdGeCone.h"
#include "OdGeCylinder.h"
#include "OdGeEllipArc3d.h"
#include "OdGeEllipCylinder.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGePlane.h"
#include "solids/DgSolidGeometry.h"

namespace
{
// The tolerance applies to each axis separately, so a passing point may be up to sqrt(3) * tol
// away. A tol of 0.0 demands equal coordinates. The checks are non-fatal, so a mismatch still lets
// the calling loop go on to its later cases.
void expectPoint(const OdGePoint3d& got, const OdGePoint3d& want, double tol = 1e-9)
{
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// Three control points of degree 2 need 3 + 2 + 1 = 6 knots. The tripled end knots clamp the
// curve, so it starts at (0, 0, 0) and ends at (3, 0, 1). The range [2, 5] differs from [0, 1] so
// that a test can tell a rescaled knot vector from an untouched one. No weights are given, which
// keeps the curve non-rational.
OdGeNurbCurve3d nurbsOnTwoToFive()
{
  OdGeKnotVector k;
  const double knots[] = {2, 2, 2, 5, 5, 5};
  k.set(6, knots);
  OdGePoint3dArray pts;
  pts.append(OdGePoint3d(0, 0, 0));
  pts.append(OdGePoint3d(1, 2, 0));
  pts.append(OdGePoint3d(3, 0, 1));
  return OdGeNurbCurve3d(2, k, pts);
}

// Runs from (3, 1, 0) to (1, 3, 0) about the centre (1, 1, 0), with the angle 0 to pi/2 as its
// parameter.
std::shared_ptr<OdGeCurve3d> quarterCircle()
{
  return std::make_shared<OdGeCircArc3d>(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0, 0.0,
                                         OdPI / 2);
}
} // namespace

TEST(SolidGeometry, CloneCurveCopiesTheFourProfileKindsOnly)
{
  const OdGeLineSeg3d seg(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 3));
  const OdGeCircArc3d circ(OdGePoint3d(1, 0, 0), OdGeVector3d::kZAxis, 2.0);
  const OdGeEllipArc3d ell(OdGePoint3d(0, 0, 1), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 3.0, 1.0, 0.5, 2.0);
  const OdGeNurbCurve3d nurbs = nurbsOnTwoToFive();
  const OdGeLine3d line(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis);
  struct Case
  {
    const OdGeCurve3d* curve;
    bool copied;
  };
  // The unbounded line and the null pointer share one expected result, a null copy, so a caller
  // has to test the result before using it.
  const Case cases[] = {{&seg, true}, {&circ, true}, {&ell, true}, {&nurbs, true}, {&line, false}, {nullptr, false}};
  for (const Case& c : cases)
  {
    const std::shared_ptr<OdGeCurve3d> copy = odDgCloneCurve(c.curve);
    // Fatal on purpose: once it passes, a non-null copy implies a non-null c.curve, and the
    // dereferences below are valid. The null row leaves the loop at the continue.
    ASSERT_EQ(copy != nullptr, c.copied);
    if (!copy)
      continue;
    EXPECT_NE(copy.get(), c.curve);
    EXPECT_EQ(copy->type(), c.curve->type());
    const OdGeInterval i = c.curve->interval();
    // The middle of the curve's own parameter range, for example 3.5 for the NURBS on [2, 5] and
    // 1.25 for the ellipse arc on [0.5, 2].
    const double mid = 0.5 * (i.lowerBound() + i.upperBound());
    expectPoint(copy->evalPoint(mid), c.curve->evalPoint(mid), 0.0);
    // Moving the copy leaves the original where it was.
    const OdGePoint3d before = c.curve->evalPoint(mid);
    // Distinct pointers alone would not show that the geometry is separate. Shifting the copy by 5
    // in x would also shift the original if the two shared data, so both are evaluated again
    // afterwards.
    copy->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0)));
    expectPoint(c.curve->evalPoint(mid), before, 0.0);
    expectPoint(copy->evalPoint(mid), before + OdGeVector3d(5, 0, 0));
  }
}

TEST(SolidGeometry, CurveToNurbsRunsOnTheUnitKnotRange)
{
  struct Case
  {
    std::shared_ptr<OdGeCurve3d> curve;
    int degree;
    bool rational;
  };
  // A segment becomes degree 1. Circular and elliptic arcs need weights to be exact, hence degree
  // 2 and rational. A curve that is already NURBS keeps its degree and its lack of weights, and
  // just its knots are rescaled. Row 0 is used again after the loop, so it must stay the segment.
  const Case cases[] = {
      {std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)), 1, false},
      {quarterCircle(), 2, true},
      {std::make_shared<OdGeEllipArc3d>(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 4.0, 1.0,
                                        0.0, Od2PI),
       2, true},
      {std::make_shared<OdGeNurbCurve3d>(nurbsOnTwoToFive()), 2, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(int(c.curve->type()));
    const OdGeNurbCurve3d n = odDgCurveToNurbs(c.curve);
    // An empty curve, with no control points, is how the conversion reports failure. The check is
    // fatal because the knot and point evaluations below need a real curve.
    ASSERT_GT(n.numControlPoints(), 0);
    EXPECT_EQ(n.degree(), c.degree);
    EXPECT_EQ(n.isRational(), c.rational);
    EXPECT_DOUBLE_EQ(n.knotAt(0), 0.0);
    EXPECT_DOUBLE_EQ(n.knotAt(n.numKnots() - 1), 1.0);
    // The original's lower bound must map to 0 and its upper bound to 1, so direction is kept: 2
    // goes to 0 and 5 to 1 for the NURBS case. Between the ends, an arc's rational form does not
    // advance evenly with the angle, so the inner point is tested for lying on the curve and not
    // against a matching parameter.
    const OdGeInterval i = c.curve->interval();
    expectPoint(n.evalPoint(0.0), c.curve->evalPoint(i.lowerBound()));
    expectPoint(n.evalPoint(1.0), c.curve->evalPoint(i.upperBound()));
    // A point of the NURBS form lies on the original curve.
    EXPECT_TRUE(c.curve->isOn(n.evalPoint(0.37), OdGeTol(1e-9)));
  }
  const OdGeNurbCurve3d line = odDgCurveToNurbs(cases[0].curve);
  // Two control points of degree 1 give 2 + 1 + 1 = 4 knots, each end doubled.
  ASSERT_EQ(line.numKnots(), 4);
  const double want[] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(line.knotAt(i), want[i]);
  expectPoint(line.evalPoint(0.5), OdGePoint3d(5, 0, 0));

  // No NURBS form: an unbounded line, an arc of no sweep, no curve.
  EXPECT_EQ(odDgCurveToNurbs(std::make_shared<OdGeLine3d>(OdGePoint3d(), OdGeVector3d::kXAxis)).numControlPoints(), 0);
  // Start and end angle are both 1.0, so the sweep is zero.
  EXPECT_EQ(odDgCurveToNurbs(std::make_shared<OdGeCircArc3d>(OdGePoint3d(), OdGeVector3d::kZAxis,
                                                             OdGeVector3d::kXAxis, 1.0, 1.0, 1.0))
                .numControlPoints(),
            0);
  EXPECT_EQ(odDgCurveToNurbs(nullptr).numControlPoints(), 0);
}

TEST(SolidGeometry, EdgeCurveToNurbsReplacesOnlyLinesAndArcs)
{
  struct Case
  {
    std::shared_ptr<OdGeCurve3d> curve;
    bool replaced;
  };
  // The last two rows are curves for which odDgCurveToNurbs gives an empty result. Here the edge
  // must keep its old curve and not receive the empty one. Row 3 is reused after the loop for its
  // knot range.
  const Case cases[] = {
      {std::make_shared<OdGeLineSeg3d>(OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 4)), true},
      {quarterCircle(), true},
      {std::make_shared<OdGeEllipArc3d>(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2.0, 1.0, 0, 1.0),
       true},
      // A NURBS curve stays as it is, knots included.
      {std::make_shared<OdGeNurbCurve3d>(nurbsOnTwoToFive()), false},
      {std::make_shared<OdGeLine3d>(OdGePoint3d(), OdGeVector3d::kYAxis), false},
      {std::make_shared<OdGeCircArc3d>(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 2.0, 2.0),
       false},
  };
  for (const Case& c : cases)
  {
    // The edge shares the pointer held by the case, so comparing pointers after the call shows
    // whether the curve was replaced or kept.
    OdDgBrepEdge brepEdge(c.curve);
    brepEdge.flags = 7; // left as it is
    odDgEdgeCurveToNurbs(brepEdge);
    EXPECT_EQ(brepEdge.flags, 7u);
    EXPECT_EQ(brepEdge.startVertex, kOdDgBrepNoVertex);
    const std::shared_ptr<OdGeCurve3d>& edge = brepEdge.curve;
    EXPECT_EQ(edge != c.curve, c.replaced);
    if (!c.replaced)
      continue;
    ASSERT_EQ(edge->type(), OdGe::kNurbCurve3d);
    // The cast is valid only because the fatal type check above has passed.
    const OdGeNurbCurve3d& n = static_cast<const OdGeNurbCurve3d&>(*edge);
    EXPECT_DOUBLE_EQ(n.knotAt(0), 0.0);
    EXPECT_DOUBLE_EQ(n.knotAt(n.numKnots() - 1), 1.0);
    const OdGeInterval i = c.curve->interval();
    expectPoint(edge->evalPoint(1.0), c.curve->evalPoint(i.upperBound()));
  }
  // A default edge has no curve; the call must accept that and leave it null.
  OdDgBrepEdge none;
  odDgEdgeCurveToNurbs(none);
  EXPECT_EQ(none.curve, nullptr);
  OdDgBrepEdge kept(cases[3].curve);
  odDgEdgeCurveToNurbs(kept);
  // The first knot is still 2.0, so the kept curve was not rescaled in place either.
  EXPECT_DOUBLE_EQ(static_cast<const OdGeNurbCurve3d&>(*kept.curve).knotAt(0), 2.0);
}

TEST(SolidGeometry, OrientedLoopNormalFollowsTheHint)
{
  const std::vector<OdGePoint3d> ccw = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                        OdGePoint3d(0, 1, 0)};
  const std::vector<OdGePoint3d> cw(ccw.rbegin(), ccw.rend());
  // A square in the plane x = 2, turning about +x.
  const std::vector<OdGePoint3d> side = {OdGePoint3d(2, 0, 0), OdGePoint3d(2, 1, 0), OdGePoint3d(2, 1, 1),
                                         OdGePoint3d(2, 0, 1)};
  struct Case
  {
    const std::vector<OdGePoint3d>* points;
    OdGeVector3d hint, normal;
  };
  // The list's own normal is turned round when it makes more than a right angle with the hint. For
  // the side square the own normal is -x: the hint (-1, 0.5, 0) has a dot product of 1 with it and
  // keeps it, while (0.1, 0, 3) gives -0.1 and flips it to +x, though the hint points mostly along
  // z. A zero hint gives 0 and flips nothing.
  const Case cases[] = {
      {&ccw, OdGeVector3d(0, 0, -1), OdGeVector3d(0, 0, -1)},
      {&ccw, OdGeVector3d(0, 0, 1), OdGeVector3d(0, 0, 1)},
      {&cw, OdGeVector3d(0, 0, 1), OdGeVector3d(0, 0, 1)},
      {&cw, OdGeVector3d(0, 0, -1), OdGeVector3d(0, 0, -1)},
      // A right angle exactly is not more than one: the point list's own
      // normal, which for a counter-clockwise turn seen from +z points to -z
      // and is not turned towards +z.
      {&ccw, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, -1)},
      {&cw, OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1)},
      {&ccw, OdGeVector3d(), OdGeVector3d(0, 0, -1)},
      {&side, OdGeVector3d(-1, 0.5, 0), OdGeVector3d(-1, 0, 0)},
      {&side, OdGeVector3d(0.1, 0, 3), OdGeVector3d(1, 0, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.hint.x << " " << c.hint.y << " " << c.hint.z);
    // The expected vectors have length 1, so this checks the length of the result as well as its
    // direction.
    EXPECT_TRUE(odDgOrientedLoopNormal(*c.points, c.hint).isEqualTo(c.normal, OdGeTol(1e-12)));
  }
}

TEST(SolidGeometry, CurveLiesOnSurface)
{
  const OdGeCylinder cylinder(2.0, OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis);
  const OdGeCircArc3d onCylinder(OdGePoint3d(0, 0, 5), OdGeVector3d::kZAxis, 2.0);
  // Together with nearCylinder this brackets the 1e-6 tolerance passed below: a radius error of
  // 1e-5 is outside it, 1e-7 inside.
  const OdGeCircArc3d offCylinder(OdGePoint3d(0, 0, 5), OdGeVector3d::kZAxis, 2.0 + 1e-5);
  const OdGeCircArc3d nearCylinder(OdGePoint3d(0, 0, 5), OdGeVector3d::kZAxis, 2.0 + 1e-7);
  // A tilted circle meets the cylinder in two points only.
  const OdGeCircArc3d tilted(OdGePoint3d(0, 0, 5), OdGeVector3d(0, 1, 1), 2.0);
  // Cone of half angle 45 degrees, radius 1 at z = 0: radius 3 at z = 2.
  const OdGeCone cone(1.0, 1.0, OdGePoint3d(), 1.0, OdGeVector3d::kZAxis);
  const OdGeCircArc3d onCone(OdGePoint3d(0, 0, 2), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 3.0, 0.0, OdPI);
  OdGeInterval h(0.0, 4.0);
  const OdGeEllipCylinder ellipCylinder(1.0, 3.0, OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, h, 0,
                                        Od2PI);
  const OdGeEllipArc3d onEllipCylinder(OdGePoint3d(0, 0, 1), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 3.0, 1.0,
                                       0.0, Od2PI);
  // Same radii with the axes swapped: it reaches y = 3, where the elliptic cylinder extends to y =
  // 1.
  const OdGeEllipArc3d turnedEllipse(OdGePoint3d(0, 0, 1), OdGeVector3d::kYAxis, OdGeVector3d::kXAxis, 3.0, 1.0,
                                     0.0, Od2PI);
  const OdGePlane plane(OdGePoint3d(0, 0, 1), OdGeVector3d::kZAxis);
  const OdGeLineSeg3d inPlane(OdGePoint3d(-4, 2, 1), OdGePoint3d(7, 7, 1));
  const OdGeLineSeg3d crossing(OdGePoint3d(-4, 2, 1), OdGePoint3d(7, 7, 1.1));
  struct Case
  {
    const OdGeSurface* surface;
    const OdGeCurve3d* curve;
    int samples;
    bool lies;
  };
  // The sample count decides the answer. With 0 samples nothing is tested and even offCylinder
  // passes. With 1 sample the crossing segment passes, because its start at z = 1 is in the plane;
  // with 30 the rise towards z = 1.1 is noticed. On the cone, onCylinder fails because its radius
  // is 2 at z = 5, where the cone's is 6.
  const Case cases[] = {
      {&cylinder, &onCylinder, 30, true},     {&cylinder, &offCylinder, 30, false},
      {&cylinder, &nearCylinder, 30, true},   {&cylinder, &tilted, 30, false},
      {&cylinder, &offCylinder, 0, true},     {&cone, &onCone, 30, true},
      {&cone, &onCylinder, 30, false},        {&ellipCylinder, &onEllipCylinder, 30, true},
      {&ellipCylinder, &turnedEllipse, 30, false}, {&plane, &inPlane, 30, true},
      {&plane, &crossing, 30, false},         {&plane, &crossing, 1, true},
  };
  int i = 0;
  for (const Case& c : cases)
  {
    // Rows are counted left to right, two to a source line, so trace 4 is offCylinder with 0
    // samples.
    SCOPED_TRACE(i++);
    EXPECT_EQ(odDgCurveLiesOnSurface(*c.surface, *c.curve, c.samples, 1e-6), c.lies);
  }
}

TEST(SolidGeometry, QuaternionToMatrix)
{
  // Both the cosine and the sine of 45 degrees, the half angle of a quarter turn. The scalar part
  // comes first in q, followed by x, y and z.
  const double h = std::sqrt(0.5);
  struct Case
  {
    double q[4];
    double block[3][3];
  };
  // Each block is written row by row, and its columns are the images of the axes. Nothing is
  // normalised, so the block scales with the squared norm: length 2 gives entries of 4.
  const Case cases[] = {
      {{1, 0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      // Half turn about z.
      {{0, 0, 0, 1}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
      // Quarter turn about z: x goes to y.
      {{h, 0, 0, h}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
      // Quarter turn about x: y goes to z.
      {{h, h, 0, 0}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
      // Norm 2: the rotation scaled by 4.
      {{2, 0, 0, 0}, {{4, 0, 0}, {0, 4, 0}, {0, 0, 4}}},
      {{0, 0, 0, 2}, {{-4, 0, 0}, {0, -4, 0}, {0, 0, 4}}},
      // Four zeros are not normalised either: nothing is left of the axes.
      {{0, 0, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.q[0] << " " << c.q[1] << " " << c.q[2] << " " << c.q[3]);
    OdGeMatrix3d m;
    // Filled with a value that no case expects, so an entry the function fails to write shows up.
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k)
        m.entry[r][k] = 9.0;
    EXPECT_EQ(&odDgQuaternionToMatrix(m, c.q), &m);
    for (int r = 0; r < 3; ++r)
    {
      // The small tolerance allows for rounding in h * h, which need not be exactly 0.5.
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(m.entry[r][k], c.block[r][k], 1e-15);
      EXPECT_EQ(m.entry[r][3], 0.0);
      EXPECT_EQ(m.entry[3][r], 0.0);
    }
    // The corner stays 1 even for a quaternion of norm 2 or 0; the scaling touches the 3 by 3
    // block alone.
    EXPECT_EQ(m.entry[3][3], 1.0);
  }
}
