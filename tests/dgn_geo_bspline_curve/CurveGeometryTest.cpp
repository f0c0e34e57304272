// The curve interface of B-spline curves: normalised parameters, lengths,
// derivatives, area, splitting and the conversions to and from
// geometry-library curves; and how the curves draw.
#include <algorithm>
#include <cmath>
#include <vector>

#include "CurveFixtures.h"
#include "geometry/DgNurbsData.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "geometry/DgBSplineCurveElements.h"

using namespace bsctest;

TEST_F(CurveInDatabase, ParametersAreNormalisedAndCheckedAtTheEnds)
{
  makeOpenCubic();
  OdGeNurbCurve3d kit;
  curve->getNurbCurve(kit);
  double t = -1;
  ASSERT_EQ(curve->getStartParam(t), eOk);
  EXPECT_EQ(t, 0.0);
  ASSERT_EQ(curve->getEndParam(t), eOk);
  EXPECT_EQ(t, 1.0);
  OdGePoint3d p;
  EXPECT_EQ(curve->getPointAtParam(1.0 + 2e-10, p), eInvalidInput);
  EXPECT_EQ(curve->getPointAtParam(-2e-10, p), eInvalidInput);
  EXPECT_EQ(curve->getPointAtParam(std::nan(""), p), eInvalidInput);
  ASSERT_EQ(curve->getPointAtParam(1.0 + 5e-11, p), eOk);
  EXPECT_TRUE(p.isEqualTo(OdGePoint3d(5, 2, 0), OdGeTol(1e-9)));
  ASSERT_EQ(curve->getPointAtParam(0.5, p), eOk);
  EXPECT_TRUE(p.isEqualTo(kit.evalPoint(0.5)));

  // Back from the point; a point off the curve answers 5 with its nearest
  // parameter.
  double back = -1;
  ASSERT_EQ(curve->getParamAtPoint(p, back), eOk);
  EXPECT_NEAR(back, 0.5, 1e-7);
  EXPECT_EQ(curve->getParamAtPoint(p + OdGeVector3d(0, 0, 0.5), back), eInvalidInput);
  EXPECT_GT(back, 0.0);
  EXPECT_LT(back, 1.0);

  // Arc length there and back; beyond the ends clamped.
  double whole = 0, half = 0, beyond = 0;
  ASSERT_EQ(curve->getDistAtParam(1.0, whole), eOk);
  ASSERT_EQ(curve->getDistAtParam(0.5, half), eOk);
  ASSERT_EQ(curve->getDistAtParam(7.0, beyond), eOk);
  EXPECT_NEAR(whole, kit.length(0.0, 1.0, 1e-9), 1e-5);
  EXPECT_EQ(beyond, whole);
  double tHalf = 0;
  ASSERT_EQ(curve->getParamAtDist(half, tHalf), eOk);
  EXPECT_NEAR(tHalf, 0.5, 1e-6);
  EXPECT_EQ(curve->getParamAtDist(std::nan(""), tHalf), eInvalidInput);

  OdGeVector3d d1, d2;
  ASSERT_EQ(curve->getFirstDeriv(0.25, d1), eOk);
  OdGeVector3dArray derivs;
  kit.evalPoint(0.25, 2, derivs);
  EXPECT_TRUE(d1.isEqualTo(derivs[0]));
  ASSERT_EQ(curve->getSecondDeriv(0.25, d2), eOk);
  EXPECT_TRUE(d2.isEqualTo(derivs[1]));
  EXPECT_EQ(curve->getFirstDeriv(1.5, d1), eInvalidInput);
}

// The parameter at a distance, on curves whose speed is even, uneven and
// falls to zero at a cusp (where measuring a length uses up its budget):
// the length up to the parameter found is the distance asked for, and the
// parameters grow with the distance.
TEST_F(CurveInDatabase, TheParameterAtADistanceMeasuresBackToThatDistance)
{
  struct Case
  {
    const char* name;
    int order;
    std::vector<OdGePoint3d> poles;
    std::vector<double> inner;
    double near;
  };
  const Case cases[] = {
    {"evenly spaced line", 2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {}, 1e-9},
    {"open cubic", 4, {{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 2, 0}, {4, 0, 0}, {5, 2, 0}}, {0.3, 0.6}, 1e-6},
    {"cusp", 4, {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}}, {}, 1e-5},
    {"cusp at a repeated pole", 3, {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {0.5, 0.5}, 1e-5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGePoint3dArray poles;
    for (const OdGePoint3d& p : c.poles)
      poles.append(p);
    OdGeDoubleArray inner;
    for (double k : c.inner)
      inner.append(k);
    ASSERT_EQ(curve->setControlPoints(c.order, false, false, poles, inner, OdGeDoubleArray()), eOk);
    OdGeNurbCurve3d kit;
    curve->getNurbCurve(kit);
    const double whole = kit.length(0.0, 1.0, 1e-12);
    ASSERT_GT(whole, 0.0);
    double last = 0;
    for (double f : {0.05, 0.25, 0.5, 0.5001, 0.75, 0.999})
    {
      double t = -1, back = -1;
      ASSERT_EQ(curve->getParamAtDist(f * whole, t), eOk);
      EXPECT_GT(t, last) << f;
      last = t;
      // Measured back finely: the element's own distance is measured
      // to a tolerance of the curve's size, too coarse at a cusp.
      back = kit.length(0.0, t, 1e-12);
      EXPECT_NEAR(back, f * whole, c.near * whole) << f;
    }
    double t = -1;
    ASSERT_EQ(curve->getParamAtDist(2 * whole, t), eOk);
    EXPECT_EQ(t, 1.0);
    ASSERT_EQ(curve->getParamAtDist(0.0, t), eOk);
    EXPECT_EQ(t, 0.0);
  }
  // On the evenly spaced line the parameter is the share of the length.
  ASSERT_EQ(curve->setControlPoints(2, false, false, pts3({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}),
                                    OdGeDoubleArray(), OdGeDoubleArray()),
            eOk);
  double t = -1;
  ASSERT_EQ(curve->getParamAtDist(1.2, t), eOk);
  EXPECT_NEAR(t, 0.4, 1e-9);
}

TEST_F(CurveInDatabase, AreaOfAClosedPlanarCurveMatchesItsStrokes)
{
  // A closed rational quadratic circle of radius 2 (nine poles form).
  const double r = 2.0, w = std::sqrt(0.5);
  ASSERT_EQ(curve2d->setControlPoints(
                3, true, false,
                pts2({{r, 0}, {r, r}, {0, r}, {-r, r}, {-r, 0}, {-r, -r}, {0, -r}, {r, -r}, {r, 0}}),
                knots({0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}), doubles({1, w, 1, w, 1, w, 1, w, 1})),
            eOk);
  double area = 0;
  ASSERT_EQ(curve2d->getArea(area), eOk);
  EXPECT_NEAR(area, M_PI * r * r, 1e-3);
  OdGePoint2d s, e;
  curve2d->getStartPoint(s);
  curve2d->getEndPoint(e);
  EXPECT_TRUE(s.isEqualTo(e));
  OdGePoint2d q;
  ASSERT_EQ(curve2d->getPointAtParam(0.125, q), eOk);
  EXPECT_NEAR(q.x * q.x + q.y * q.y, r * r, 1e-9);
}

TEST_F(CurveInDatabase, SplittingSkipsEndsAndRepeats)
{
  makeOpenCubic();
  curve->setColorIndex(5);
  struct Case
  {
    std::vector<double> params;
    std::size_t pieces;
  };
  for (const Case& c : {Case{{0.5, 0.5, 0.0}, 2}, Case{{0.5, 0.5, 0.25}, 3}, Case{{}, 1}, Case{{1.0, 0.0}, 1}})
  {
    // What the array held before is let go: it ends with the pieces alone.
    OdDgObjectArray pieces;
    pieces.push_back(OdRxObjectPtr(OdDgBSplineCurve3d::createObject().get()));
    ASSERT_EQ(curve->getSplitCurvesAtParams(doubles(c.params), pieces), eOk);
    ASSERT_EQ(pieces.size(), c.pieces);
    OdGePoint3d prevEnd;
    curve->getStartPoint(prevEnd);
    for (const OdRxObjectPtr& o : pieces)
    {
      OdDgBSplineCurve3d* piece = dynamic_cast<OdDgBSplineCurve3d*>(o.get());
      ASSERT_TRUE(piece);
      EXPECT_FALSE(piece->isClosed());
      EXPECT_EQ(piece->getColorIndex(), 5u);
      OdGePoint3d s, e;
      ASSERT_EQ(piece->getStartPoint(s), eOk);
      EXPECT_TRUE(s.isEqualTo(prevEnd, OdGeTol(1e-9)));
      piece->getEndPoint(prevEnd);
    }
    OdGePoint3d end;
    curve->getEndPoint(end);
    EXPECT_TRUE(prevEnd.isEqualTo(end, OdGeTol(1e-9)));
  }
  // Lengths of the pieces add up.
  OdDgObjectArray pieces;
  curve->getSplitCurvesAtParams(doubles({0.3}), pieces);
  double a = 0, b = 0, whole = 0;
  dynamic_cast<OdDgBSplineCurve3d&>(*pieces[0]).getDistAtParam(1.0, a);
  dynamic_cast<OdDgBSplineCurve3d&>(*pieces[1]).getDistAtParam(1.0, b);
  curve->getDistAtParam(1.0, whole);
  EXPECT_NEAR(a + b, whole, 1e-4);
}

TEST_F(CurveInDatabase, GeometryLibraryCurvesConvertBothWays)
{
  // A line segment and an arc become NURBS; an infinite line is refused.
  const OdDgByteArray before = curve->recordBytes();
  EXPECT_EQ(curve->setFromOdGeCurve(OdGeLine3d(OdGePoint3d(), OdGeVector3d(1, 0, 0))), eNotImplementedYet);
  EXPECT_EQ(curve->recordBytes(), before);
  const OdGeCircArc3d arc(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, 3.0);
  ASSERT_EQ(curve->setFromOdGeCurve(arc), eOk);
  // A full circle through the open form: stored open.
  EXPECT_FALSE(curve->isClosed());
  OdGePoint3d p;
  for (double t : {0.1, 0.37, 0.8})
  {
    ASSERT_EQ(curve->getPointAtParam(t, p), eOk);
    EXPECT_NEAR(p.distanceTo(OdGePoint3d(1, 1, 0)), 3.0, 1e-9);
  }
  // Through setFromNurbCurve a smooth closed curve is stored closed and
  // is the same curve.
  NURBSTools2::CurveData periodic;
  periodic.fromPoles(pts3({{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 1}}), doubles({1, 1, 1, 1, 1}),
                     doubles({0.2, 0.4, 0.6, 0.8}), 4, true);
  const OdGeNurbCurve3d smooth(3, OdGeKnotVector(periodic.knots), periodic.poles);
  ASSERT_EQ(curve->setFromNurbCurve(smooth), eOk);
  EXPECT_TRUE(curve->isClosed());
  EXPECT_EQ(polesOf(*curve).size(), 5u);
  for (double t : {0.1, 0.37, 0.8})
  {
    ASSERT_EQ(curve->getPointAtParam(t, p), eOk);
    EXPECT_TRUE(p.isEqualTo(smooth.evalPoint(t), OdGeTol(1e-9))) << t;
  }
  // Kept open on request.
  ASSERT_EQ(curve->setFromNurbCurve(smooth, nullptr, 1e-10, true), eOk);
  EXPECT_FALSE(curve->isClosed());
  // A circle: a seam of double knots, stored closed with its eight poles
  // once around.
  const OdGeEllipArc3d ellipse(arc);
  const OdGeNurbCurve3d circle(ellipse);
  ASSERT_EQ(curve->setFromNurbCurve(circle), eOk);
  EXPECT_TRUE(curve->isClosed());
  EXPECT_EQ(polesOf(*curve).size(), 8u);
  for (double t : {0.1, 0.37, 0.8, 0.95})
  {
    ASSERT_EQ(curve->getPointAtParam(t, p), eOk);
    EXPECT_NEAR(p.distanceTo(OdGePoint3d(1, 1, 0)), 3.0, 1e-9);
  }
  // And the geometry-library curve handed out is an owned copy of it.
  OdGeCurve3d* out = nullptr;
  ASSERT_EQ(curve->getOdGeCurve(out), eOk);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->type(), OdGe::kNurbCurve3d);
  EXPECT_NEAR(out->evalPoint(out->interval().lowerBound()).distanceTo(OdGePoint3d(1, 1, 0)), 3.0, 1e-9);
  delete out;

  // A 2D element set from a 2D segment hands out a 3D curve with z = 0.
  ASSERT_EQ(curve2d->setFromOdGeCurve(OdGeLineSeg2d(OdGePoint2d(0, 0), OdGePoint2d(4, 2))), eOk);
  OdGeNurbCurve3d three;
  curve2d->getNurbCurve(three);
  ASSERT_GT(three.numControlPoints(), 1);
  for (int i = 0; i < three.numControlPoints(); ++i)
    EXPECT_EQ(three.controlPointAt(i).z, 0.0);
  OdGeCurve2d* two = nullptr;
  ASSERT_EQ(curve2d->getOdGeCurve(two), eOk);
  ASSERT_TRUE(two);
  EXPECT_TRUE(two->evalPoint(two->interval().upperBound()).isEqualTo(OdGePoint2d(4, 2)));
  delete two;
}

TEST_F(CurveInDatabase, KitEditsKeepTheShapeOrRefuse)
{
  makeOpenCubic();
  OdGeNurbCurve3d before;
  curve->getNurbCurve(before);
  ASSERT_EQ(curve->insertKnot(0.45), eOk);
  EXPECT_EQ(curve->numControlPoints(), 7);
  OdGeNurbCurve3d after;
  curve->getNurbCurve(after);
  for (int i = 0; i <= 20; ++i)
    EXPECT_TRUE(after.evalPoint(i / 20.0).isEqualTo(before.evalPoint(i / 20.0), OdGeTol(1e-9))) << i;
  ASSERT_EQ(curve->elevateDegree(2), eOk);
  EXPECT_EQ(curve->getOrder(), 5);
  curve->getNurbCurve(after);
  for (int i = 0; i <= 20; ++i)
    EXPECT_TRUE(after.evalPoint(i / 20.0).isEqualTo(before.evalPoint(i / 20.0), OdGeTol(1e-9))) << i;
  const int n = curve->numControlPoints();
  ASSERT_EQ(curve->deleteControlPointAt(2), eOk);
  EXPECT_EQ(curve->numControlPoints(), n - 1);
  EXPECT_EQ(curve->deleteControlPointAt(99), eGeneralModelingFailure);
  EXPECT_EQ(curve->numControlPoints(), n - 1);
  ASSERT_EQ(curve->addControlPointAt(OdGePoint3d(2, 5, 0), 0.5), eOk);
  EXPECT_EQ(curve->numControlPoints(), n);
  EXPECT_EQ(curve->addControlPointAt(OdGePoint3d(2, 5, 0), 2.0), eGeneralModelingFailure);
  EXPECT_EQ(curve->numControlPoints(), n);
}

TEST_F(CurveInDatabase, AddingAControlPointMapsTheParameterOntoTheKnotsAndLeavesAPlainCurve)
{
  // Chord-length knots: the kit's parameters run from 0 to 15, not 0 to 1.
  ASSERT_EQ(curve->setFitData(pts3({{0, 0, 0}, {4, 3, 0}, {8, 0, 0}, {12, 3, 0}}), OdGeVector3d(), OdGeVector3d(),
                              false, false),
            eOk);
  OdGeNurbCurve3d before;
  curve->getNurbCurve(before);
  ASSERT_GT(before.knotAt(before.numKnots() - 1), 2.0);
  const int n = curve->numControlPoints();
  const OdGePoint3d target(6, 9, 0);
  ASSERT_EQ(curve->addControlPointAt(target, 0.5), eOk);
  EXPECT_FALSE(curve->isInterpolationCurve());
  EXPECT_EQ(curve->numFitPoints(), 0);
  EXPECT_EQ(curve->numControlPoints(), n + 1);
  OdGeNurbCurve3d after;
  curve->getNurbCurve(after);
  // The middle of the normalised range went to the middle of the kit's;
  // taken back with knots from 0 to 1, that is the new knot 0.5.
  int atMiddle = 0, atTarget = 0;
  for (int i = 0; i < after.numKnots(); ++i)
    atMiddle += std::fabs(after.knotAt(i) - 0.5) < 1e-12 ? 1 : 0;
  for (int i = 0; i < after.numControlPoints(); ++i)
    atTarget += after.controlPointAt(i).isEqualTo(target) ? 1 : 0;
  EXPECT_EQ(atMiddle, 1);
  EXPECT_EQ(atTarget, 1);
  // The ends are far from the moved pole and stay where they were.
  EXPECT_TRUE(after.evalPoint(0.0).isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(after.evalPoint(1.0).isEqualTo(OdGePoint3d(12, 3, 0), OdGeTol(1e-9)));
  EXPECT_LT(after.evalPoint(0.5).distanceTo(target), before.evalPoint(7.5).distanceTo(target));

  // Deleting from an interpolation curve leaves a plain curve too.
  ASSERT_EQ(curve->setFitData(pts3({{0, 0, 0}, {4, 3, 0}, {8, 0, 0}, {12, 3, 0}}), OdGeVector3d(), OdGeVector3d(),
                              false, false),
            eOk);
  ASSERT_EQ(curve->deleteControlPointAt(2), eOk);
  EXPECT_FALSE(curve->isInterpolationCurve());
  EXPECT_EQ(curve->numControlPoints(), n - 1);
}

TEST_F(CurveInDatabase, RefusedControlPointEditsLeaveTheElementAsItWas)
{
  // Nothing loaded: no cache to edit.
  EXPECT_EQ(curve->addControlPointAt(OdGePoint3d(1, 1, 0), 0.5), eDegenerateGeometry);
  EXPECT_EQ(curve->deleteControlPointAt(0), eDegenerateGeometry);

  makeOpenCubic();
  const OdDgByteArray head = curve->recordBytes();
  const std::vector<OdGePoint3d> poles = polesOf(*curve);
  const double nan = std::nan("");
  const struct
  {
    const char* what;
    bool add;
    double param;
    OdGePoint3d point;
    double weight;
    int index;
  } cases[] = {
    {"add at the start", true, 0.0, {1, 1, 0}, 1.0, 0},
    {"add at the end", true, 1.0, {1, 1, 0}, 1.0, 0},
    {"add past the end", true, 1.5, {1, 1, 0}, 1.0, 0},
    {"add at NaN", true, nan, {1, 1, 0}, 1.0, 0},
    {"add a point that is not finite", true, 0.5, {nan, 1, 0}, 1.0, 0},
    {"add with weight zero", true, 0.5, {1, 1, 0}, 0.0, 0},
    {"add with a negative weight", true, 0.5, {1, 1, 0}, -1.0, 0},
    {"delete index -1", false, 0, {}, 0, -1},
    {"delete past the last pole", false, 0, {}, 0, 6},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdResult r = c.add ? curve->addControlPointAt(c.point, c.param, c.weight) : curve->deleteControlPointAt(c.index);
    EXPECT_EQ(r, eGeneralModelingFailure);
    EXPECT_EQ(curve->recordBytes(), head);
    EXPECT_EQ(polesOf(*curve), poles);
    EXPECT_EQ(curve->numControlPoints(), 6);
  }
  // A cubic of four poles has none to spare.
  ASSERT_EQ(curve->setControlPoints(4, false, false, pts3({{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 2, 0}}),
                                    OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  EXPECT_EQ(curve->deleteControlPointAt(1), eGeneralModelingFailure);
  EXPECT_EQ(curve->numControlPoints(), 4);
}

// ---------------------------------------------------------------------------
// Drawing

namespace
{
std::size_t countKind(const KeepingDraw& d, const char* kind) { return d.count(kind); }
} // namespace

TEST_F(CurveInDatabase, AnOpenCurveDrawsAsItsNurbsAndDrawingChangesNothing)
{
  makeOpenCubic();
  const OdDgByteArray head = curve->recordBytes();
  const std::vector<OdGePoint3d> poles = polesOf(*curve);
  KeepingDraw draw;
  EXPECT_TRUE(curve->worldDraw(&draw));
  ASSERT_EQ(draw.drawn().size(), 1u);
  EXPECT_EQ(draw.drawn()[0].kind, "nurbs");
  OdGeNurbCurve3d kit;
  curve->getNurbCurve(kit);
  EXPECT_EQ(draw.drawn()[0].nurbs.numControlPoints(), kit.numControlPoints());
  EXPECT_EQ(curve->recordBytes(), head);
  EXPECT_EQ(polesOf(*curve), poles);
  EXPECT_EQ(curve->subSetAttributes(&draw.traits) & 0x40, 0u);
}

TEST_F(CurveInDatabase, OnlyThePolygonFlagDrawsPolesAndPolygon)
{
  makeOpenCubic();
  curve->setCurveDisplayFlag(false);
  curve->setPolygonDisplayFlag(true);
  KeepingDraw draw;
  curve->worldDraw(&draw);
  EXPECT_EQ(countKind(draw, "nurbs"), 0u);
  ASSERT_EQ(countKind(draw, "polyline"), 7u);
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(draw.drawn()[i].points.size(), 1u);
  EXPECT_EQ(draw.drawn()[6].points.size(), 6u);
  EXPECT_TRUE(draw.traits.flags & 0x400000);
  // The line type was set for the polygon and restored after it.
  ASSERT_FALSE(draw.traits.typesSet.empty());
  EXPECT_EQ(draw.traits.type, nullptr);

  // An interpolation curve never shows its control polygon.
  ASSERT_EQ(curve->setFitData(pts3({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}), OdGeVector3d(), OdGeVector3d(),
                              false),
            eOk);
  curve->setPolygonDisplayFlag(true);
  KeepingDraw fit;
  curve->worldDraw(&fit);
  EXPECT_TRUE(fit.drawn().empty());
}

TEST_F(CurveInDatabase, ClosedCurvesDrawAsOneFaceFilledOnlyInShadedViews)
{
  ASSERT_EQ(curve->setControlPoints(3, false, true, pts3({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}),
                                    OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  EXPECT_EQ(curve->subSetAttributes(nullptr) & 0x40, 0x40u);
  KeepingDraw render(kOdGiRenderCommand);
  curve->worldDraw(&render);
  ASSERT_EQ(countKind(render, "shell"), 1u);
  const dgntest::DrawnPrimitive& shell = render.drawn()[0];
  ASSERT_FALSE(shell.faces.empty());
  EXPECT_EQ(shell.faces[0], OdInt32(shell.points.size()));
  EXPECT_EQ(shell.faces.size(), shell.points.size() + 1);
  // The fill was switched on for the curve and put back.
  ASSERT_EQ(render.traits.fillsSet.size(), 2u);
  EXPECT_EQ(render.traits.fillsSet[0], kOdGiFillAlways);
  EXPECT_EQ(render.traits.fill, kOdGiFillNever);

  KeepingDraw plain(kOdGiStandardDisplay);
  curve->worldDraw(&plain);
  EXPECT_EQ(countKind(plain, "shell"), 1u);
  EXPECT_TRUE(plain.traits.fillsSet.empty());
}

TEST_F(CurveInDatabase, ThickCurvesExtrudeAlongTheirPlaneNormal)
{
  struct Case
  {
    OdGePoint3dArray poles;
    bool drawn;
    OdGeVector3d normal;
  };
  const Case cases[] = {
      {pts3({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}), true, OdGeVector3d(0, 0, 1)},
      {pts3({{0, 0, 0}, {0, 0, 2}, {0, 0, 4}}), true, OdGeVector3d(1, 0, 0)},
      {pts3({{0, 0, 4}, {0, 0, 2}, {0, 0, 0}}), true, OdGeVector3d(1, 0, 0)},
      {pts3({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), true, OdGeVector3d(0, 0, 1)},
      {pts3({{0, 0, 0}, {1, 1, 0}, {2, 0, 3}, {0, 2, 1}}), false, OdGeVector3d()},
  };
  curve->setThickness(5.0, false);
  for (const Case& c : cases)
  {
    ASSERT_EQ(curve->setControlPoints(3, false, false, c.poles, OdGeKnotVector(), OdGeDoubleArray()), eOk);
    curve->setPolygonDisplayFlag(!c.drawn);
    KeepingDraw draw;
    curve->worldDraw(&draw);
    if (c.drawn)
    {
      ASSERT_EQ(draw.drawn().size(), 1u);
      EXPECT_EQ(draw.drawn()[0].kind, "polyline");
      EXPECT_TRUE(draw.drawn()[0].normal.isEqualTo(c.normal, OdGeTol(1e-9)))
          << draw.drawn()[0].normal.x << " " << draw.drawn()[0].normal.y << " " << draw.drawn()[0].normal.z;
    }
    else
    {
      // No curve, but the control polygon still comes.
      EXPECT_EQ(countKind(draw, "nurbs"), 0u);
      EXPECT_EQ(draw.drawn().size(), c.poles.size() + 1);
    }
  }
}

TEST_F(CurveInDatabase, ExtentsAreTheBoxOfTheSampledCurve)
{
  // A parabola from (0,0) over (1,2) to (2,0): its top is at y = 1.
  ASSERT_EQ(curve->setControlPoints(3, false, false, pts3({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}), OdGeKnotVector(),
                                    OdGeDoubleArray()),
            eOk);
  OdGeExtents3d ext;
  ASSERT_EQ(curve->subGetGeomExtents(ext), eOk);
  EXPECT_NEAR(ext.minPoint().x, 0.0, 1e-12);
  EXPECT_NEAR(ext.maxPoint().x, 2.0, 1e-12);
  // 16 samples: t = 7/15 and 8/15 are the nearest to the top.
  const double t = 7.0 / 15.0;
  EXPECT_NEAR(ext.maxPoint().y, 4 * t * (1 - t), 1e-12);
  EXPECT_NEAR(ext.minPoint().y, 0.0, 1e-12);
}

TEST_F(CurveInDatabase, AnEmptyGeometryLibraryCurveChangesNothing)
{
  makeOpenCubic();
  const OdDgByteArray head = curve->recordBytes();
  const std::vector<OdGePoint3d> poles = polesOf(*curve);
  EXPECT_NE(curve->setFromNurbCurve(OdGeNurbCurve3d(), nullptr, 1e-10, true), eOk);
  EXPECT_NE(curve->setFromOdGeCurve(OdGeNurbCurve3d()), eOk);
  EXPECT_EQ(curve->recordBytes(), head);
  EXPECT_EQ(polesOf(*curve), poles);
  EXPECT_EQ(curve->numControlPoints(), 6);
}

// A plane kit curve is taken through its 3D image in z = 0: as an
// interpolation curve only when its fit data is asked for and present,
// else as the plain curve of its definition.
TEST_F(CurveInDatabase, PlaneKitCurvesAreTakenInTheirPlaneWithFitDataOnlyWhenAsked)
{
  OdDgBSplineCurveImpl& impl = curve2d->impl();
  EXPECT_EQ(impl.setFromNurbCurve2d(nullptr, true), eNullObjectPointer);

  OdGePoint2dArray fit;
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(1, 2), OdGePoint2d(3, 1), OdGePoint2d(5, 3)})
    fit.append(p);
  const OdGeNurbCurve2d withFit(fit, OdGeVector2d(1, 0), OdGeVector2d(0, 1));
  OdGeKnotVector kv = knots({0, 0, 0, 0.5, 1, 1, 1});
  OdGePoint2dArray ctrl;
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(1, 3), OdGePoint2d(4, 3), OdGePoint2d(6, 0)})
    ctrl.append(p);
  const OdGeNurbCurve2d plain(2, kv, ctrl);

  struct Case
  {
    const OdGeNurbCurve2d* kit;
    bool useFit;
    bool interpolation;
  } cases[] = {{&withFit, true, true}, {&withFit, false, false}, {&plain, true, false}, {&plain, false, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.kit == &withFit ? "fit" : "plain") << " useFit " << c.useFit);
    ASSERT_EQ(impl.setFromNurbCurve2d(c.kit, c.useFit), eOk);
    EXPECT_EQ(impl.isInterpolationCurve(), c.interpolation);
    EXPECT_TRUE(impl.isNurbsCacheValid());
    if (c.interpolation)
    {
      ASSERT_EQ(impl.numFitPoints(), int(fit.size()));
      for (int i = 0; i < impl.numFitPoints(); ++i)
      {
        OdGePoint3d p;
        ASSERT_EQ(impl.getFitPointAt(i, p), eOk);
        EXPECT_EQ(p, OdGePoint3d(fit[i].x, fit[i].y, 0.0)) << i;
      }
      // The computed poles of the built cache are the curve's poles.
      const OdGeNurbCurve3d* cache = impl.getNurbsCache();
      ASSERT_TRUE(cache);
      EXPECT_EQ(impl.numControlPoints(), cache->numControlPoints());
      EXPECT_EQ(impl.getPoles().size(), unsigned(cache->numControlPoints()));
    }
    else
    {
      EXPECT_EQ(impl.numFitPoints(), 0);
      const OdGePoint3dArray poles = impl.getPoles();
      for (const OdGePoint3d& p : poles)
        EXPECT_EQ(p.z, 0.0);
      // The curve runs through the same plane points as the kit curve.
      const OdGeNurbCurve3d* cache = impl.getNurbsCache();
      ASSERT_TRUE(cache);
      const OdGeInterval a = cache->interval();
      const OdGeInterval b = c.kit->interval();
      for (int i = 0; i <= 8; ++i)
      {
        const OdGePoint3d p = cache->evalPoint(a.lowerBound() + i / 8.0 * a.length());
        const OdGePoint2d q = c.kit->evalPoint(b.lowerBound() + i / 8.0 * b.length());
        EXPECT_NEAR(p.x, q.x, 1e-9) << i;
        EXPECT_NEAR(p.y, q.y, 1e-9) << i;
        EXPECT_EQ(p.z, 0.0) << i;
      }
    }
  }
}

// A kit curve fitted through points keeps its spacing when it is taken,
// in 3D and through the plane form: equal steps give another curve through
// the same points than chords do, so the element must build the kit's own.
TEST_F(CurveInDatabase, AKitFitCurveIsTakenWithItsOwnSpacing)
{
  const OdGePoint3dArray fit =
      pts3({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 3, 0), OdGePoint3d(2, 3.2, 0), OdGePoint3d(9, 0, 0), OdGePoint3d(10, 1, 0)});
  OdGePoint2dArray fit2;
  for (const OdGePoint3d& p : fit)
    fit2.append(OdGePoint2d(p.x, p.y));
  const OdGeVector3d s(1, 1, 0), e(1, -1, 0);
  for (OdGe::OdGeKnotParameterization spacing : {OdGe::kUniform, OdGe::kChord})
  {
    SCOPED_TRACE(spacing == OdGe::kUniform ? "uniform" : "chord");
    OdGeNurbCurve3d kit;
    kit.setFitData(fit, s, e, spacing);
    OdGeNurbCurve2d kit2;
    kit2.setFitData(fit2, OdGeVector2d(s.x, s.y), OdGeVector2d(e.x, e.y), spacing);
    for (bool plane : {false, true})
    {
      SCOPED_TRACE(plane ? "plane" : "3d");
      OdDgBSplineCurveImpl& impl = plane ? curve2d->impl() : curve->impl();
      ASSERT_EQ(plane ? impl.setFromNurbCurve2d(&kit2, true) : impl.setFromNurbCurve(&kit, true), eOk);
      ASSERT_TRUE(impl.isInterpolationCurve());
      EXPECT_EQ(impl.hasStoredKnots(), spacing != OdGe::kUniform);
      const OdGeNurbCurve3d* built = impl.getNurbsCache();
      ASSERT_TRUE(built);
      const OdGeInterval a = built->interval(), b = kit.interval();
      double apart = 0;
      for (int i = 0; i <= 16; ++i)
      {
        const OdGePoint3d p = built->evalPoint(a.lowerBound() + i / 16.0 * a.length());
        const OdGePoint3d q = kit.evalPoint(b.lowerBound() + i / 16.0 * b.length());
        EXPECT_LT(p.distanceTo(q), 1e-9) << i;
      }
      // The other spacing would be a visibly different curve.
      OdGeNurbCurve3d other;
      other.setFitData(fit, s, e, spacing == OdGe::kUniform ? OdGe::kChord : OdGe::kUniform);
      const OdGeInterval c = other.interval();
      for (int i = 0; i <= 16; ++i)
        apart = std::max(apart, other.evalPoint(c.lowerBound() + i / 16.0 * c.length())
                                    .distanceTo(kit.evalPoint(b.lowerBound() + i / 16.0 * b.length())));
      EXPECT_GT(apart, 0.05);
    }
  }
}

// The parameter at a distance measures back to that distance, all along
// the curve, within what the lengths are measured to.
TEST_F(CurveInDatabase, TheParameterAtADistanceMeasuresBackToIt)
{
  makeOpenCubic();
  double whole = 0;
  ASSERT_EQ(curve->getDistAtParam(1.0, whole), eOk);
  ASSERT_GT(whole, 0.0);
  for (double share : {1e-9, 0.001, 0.1, 0.25, 0.5, 0.61, 0.9, 0.999, 1.0 - 1e-9})
  {
    double t = -1, back = -1;
    ASSERT_EQ(curve->getParamAtDist(share * whole, t), eOk) << share;
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 1.0);
    ASSERT_EQ(curve->getDistAtParam(t, back), eOk) << share;
    EXPECT_NEAR(back, share * whole, 1e-7) << share;
  }
}

TEST_F(CurveInDatabase, TheParameterAtADistanceAgreesWithAHalvingOfTheWholeCurve)
{
  // Curves of one, of several and of more spans than are measured one by
  // one, plain and with weights far apart. The parameter found must be the
  // one a halving of the whole curve finds (measuring from the start each
  // time), and measure back to the distance.
  auto many = [](int n, bool weighted, std::vector<OdGePoint3d>& poles, std::vector<double>& inner, std::vector<double>& weights) {
    for (int i = 0; i < n; ++i)
    {
      poles.emplace_back(i, (i % 3) * 1.5, (i % 2) * 0.5);
      weights.push_back(weighted ? (i % 4 == 0 ? 0.05 : (i % 4 == 2 ? 20.0 : 1.0)) : 1.0);
    }
    // Uneven interior knots.
    for (int k = 1; k <= n - 4; ++k)
      inner.push_back((k + 0.3 * (k % 2)) / (n - 3 + 0.3));
  };
  const struct
  {
    const char* name;
    int poles;
    bool weighted;
  } cases[] = {{"one span", 4, false},   {"a few spans", 9, false},     {"weights far apart", 9, true},
               {"many spans", 80, false}, {"many spans, weighted", 80, true}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.name);
    std::vector<OdGePoint3d> poles;
    std::vector<double> inner, weights;
    many(k.poles, k.weighted, poles, inner, weights);
    ASSERT_EQ(curve->setControlPoints(4, false, k.weighted, pts3(poles), knots(inner),
                                      k.weighted ? doubles(weights) : OdGeDoubleArray()),
              eOk);
    // Lengths measured on the curve's own geometry, tighter than the
    // element measures them.
    OdGeNurbCurve3d kit;
    curve->getNurbCurve(kit);
    const double a = kit.interval().lowerBound(), b = kit.interval().upperBound();
    const double whole = kit.length(a, b, 1e-12);
    ASSERT_GT(whole, 0.0);
    for (double share : {1e-9, 0.013, 0.25, 0.5, 0.61, 0.9, 0.999, 1.0 - 1e-9})
    {
      const double dist = share * whole;
      double lo = a, hi = b;
      for (int i = 0; i < 60; ++i)
        (kit.length(a, 0.5 * (lo + hi), 1e-12) < dist ? lo : hi) = 0.5 * (lo + hi);
      double t = -1;
      ASSERT_EQ(curve->getParamAtDist(dist, t), eOk) << share;
      const double u = a + t * (b - a);
      EXPECT_NEAR(u, 0.5 * (lo + hi), 1e-7) << share;
      EXPECT_NEAR(kit.length(a, u, 1e-12), dist, 1e-8 * std::max(1.0, whole)) << share;
    }
  }
}
