// Adding and deleting NURBS control points: what changes, what must not,
// and that every refusal leaves the curve exactly as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OdGeKnotVector.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"

namespace
{
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  // This is cos 45°, the middle weight that makes a three-pole quadratic trace an exact quarter
  // circle when its outer weights are 1.
  const double kS = std::sqrt(2.0) / 2.0;

  OdGeKnotVector kv(std::initializer_list<double> k) { return OdGeKnotVector(OdGeDoubleArray(k)); }

  // Taking x = i keeps the poles distinct, so a shifted or swapped pole shows up in a comparison.
  // The first four are (0,0,0), (1,2,3), (2,4,2) and (3,1,1). They don't lie on a line, so
  // dropping one changes the shape.
  OdGePoint3dArray wavyPoles(int n)
  {
    OdGePoint3dArray p;
    for (int i = 0; i < n; ++i)
      p.append(OdGePoint3d(i, (i * 7) % 5, (i * 3) % 4));
    return p;
  }

  // A clamped cubic with unevenly spaced interior knots.
  OdGeNurbCurve3d clampedCubic()
  {
    // The knot count must be poles + degree + 1, here 6 + 3 + 1 = 10. The ends repeat four times
    // and 0.3 and 0.6 occur once, so either interior knot can still be raised in multiplicity.
    return OdGeNurbCurve3d(3, kv({ 0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1 }), wavyPoles(6));
  }

  // A periodic cubic on uniform knots over a square, its first three poles
  // repeated at the end.
  OdGeNurbCurve3d periodicCubic()
  {
    const OdGePoint3dArray poles({ OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0),
                                   OdGePoint3d(0, 2, 0), OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0),
                                   OdGePoint3d(2, 2, 0) });
    // Seven poles of degree 3 need 11 knots, 0 to 10. The domain runs from knot 3 to knot 7, so a
    // parameter such as 4.5 lies well inside it.
    OdGeKnotVector uniform;
    for (int i = 0; i < 11; ++i)
      uniform.append(i);
    return OdGeNurbCurve3d(3, uniform, poles, true);
  }

  OdGeNurbCurve3d fullCircle(double r)
  {
    const OdGePoint3dArray p({ OdGePoint3d(r, 0, 0), OdGePoint3d(r, r, 0), OdGePoint3d(0, r, 0),
                               OdGePoint3d(-r, r, 0), OdGePoint3d(-r, 0, 0), OdGePoint3d(-r, -r, 0),
                               OdGePoint3d(0, -r, 0), OdGePoint3d(r, -r, 0), OdGePoint3d(r, 0, 0) });
    // Four quarter arcs are joined end to end: the poles on the axes weigh 1 and the corners of
    // the square weigh kS. Each interior knot is doubled, which equals the degree, so 0.25, 0.5
    // and 0.75 can take no further insertion.
    return OdGeNurbCurve3d(2, kv({ 0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1 }), p,
                           OdGeDoubleArray({ 1, kS, 1, kS, 1, kS, 1, kS, 1 }));
  }

  // Bit for bit the same definition and fit data.
  ::testing::AssertionResult identical(const OdGeNurbCurve3d& a, const OdGeNurbCurve3d& b)
  {
    // Counts are compared first because the loops below index both curves by the counts of the
    // first one.
    if (a.degree() != b.degree() || a.numControlPoints() != b.numControlPoints() || a.numKnots() != b.numKnots() ||
        a.numWeights() != b.numWeights() || a.hasFitData() != b.hasFitData() || a.numFitPoints() != b.numFitPoints())
      return ::testing::AssertionFailure() << "counts differ";
    for (int i = 0; i < a.numKnots(); ++i)
      if (a.knotAt(i) != b.knotAt(i))
        return ::testing::AssertionFailure() << "knot " << i << " differs";
    for (int i = 0; i < a.numControlPoints(); ++i)
      if (a.controlPointAt(i).x != b.controlPointAt(i).x || a.controlPointAt(i).y != b.controlPointAt(i).y ||
          a.controlPointAt(i).z != b.controlPointAt(i).z)
        return ::testing::AssertionFailure() << "control point " << i << " differs";
    OdGeDoubleArray wa, wb;
    a.getWeights(wa);
    b.getWeights(wb);
    for (unsigned i = 0; i < wa.size(); ++i)
      if (wa[i] != wb[i])
        return ::testing::AssertionFailure() << "weight " << i << " differs";
    return ::testing::AssertionSuccess();
  }

  // Gives the multiplicity of u by exact comparison, with no tolerance. That suits these tests
  // because the parameter and the knot come from the same literal: 0.3 counts once in clampedCubic
  // and must count twice after an addition there.
  int countKnot(const OdGeNurbCurve3d& c, double u)
  {
    int n = 0;
    for (int i = 0; i < c.numKnots(); ++i)
      n += c.knotAt(i) == u ? 1 : 0;
    return n;
  }
}

TEST(GeNurbControlPoints, AddingInsertsTheKnotAndMovesExactlyOneControlPoint)
{
  const OdGePoint3d target(2.5, 9.0, -3.0);
  // The rows cover a fresh knot, a knot of multiplicity 1 in a cubic, parameters near both ends,
  // weights other than 1, curves that are already rational, and degree 1. Every parameter lies
  // strictly inside its domain.
  const struct
  {
    const char* what;
    OdGeNurbCurve3d curve;
    double u;
    double weight;
  } cases[] = {
    { "cubic, new knot", clampedCubic(), 0.45, 1.0 },
    { "cubic, on an existing knot", clampedCubic(), 0.3, 1.0 },
    { "cubic, near the start, weighted", clampedCubic(), 0.05, 0.5 },
    { "cubic, near the end, weighted", clampedCubic(), 0.9, 3.0 },
    { "rational circle, unit weight", fullCircle(2.0), 0.4, 1.0 },
    { "rational circle, own weight", fullCircle(2.0), 0.6, 0.25 },
    { "polyline", OdGeNurbCurve3d(1, kv({ 0, 0, 1, 2, 3, 3 }), wavyPoles(4)), 1.5, 1.0 },
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The reference curve gets the knot but no moved point. An addition should equal this curve
    // with one pole replaced, so the two can be compared index by index.
    OdGeNurbCurve3d refined(c.curve);
    refined.insertKnot(c.u);
    OdGeNurbCurve3d edited(c.curve);
    ASSERT_TRUE(edited.addControlPointAt(c.u, target, c.weight));
    EXPECT_EQ(edited.degree(), c.curve.degree());
    EXPECT_EQ(edited.numControlPoints(), c.curve.numControlPoints() + 1);
    EXPECT_EQ(edited.numKnots(), edited.numControlPoints() + edited.degree() + 1);
    EXPECT_EQ(countKnot(edited, c.u), countKnot(c.curve, c.u) + 1);
    EXPECT_TRUE(edited.knots().isNonDecreasing());
    EXPECT_EQ(edited.interval().lowerBound(), c.curve.interval().lowerBound());
    EXPECT_EQ(edited.interval().upperBound(), c.curve.interval().upperBound());
    // A plain cubic has to become rational when the new weight is not 1, while a weight of 1 must
    // leave it non-rational.
    EXPECT_EQ(edited.isRational(), c.curve.isRational() || c.weight != 1.0);

    // Insertion alone keeps the shape; the edit then differs from it in one
    // control point, which is the given one with the given weight.
    int moved = -1;
    for (int i = 0; i < edited.numControlPoints(); ++i)
    {
      if (edited.controlPointAt(i) == refined.controlPointAt(i))
      {
        // When a weighted point is added to a plain cubic, edited is rational and refined is not.
        // The check then needs weightAt to report the same value for a curve without weights as
        // for the untouched poles of the rational one.
        EXPECT_EQ(edited.weightAt(i), refined.weightAt(i)) << i;
      }
      else
      {
        EXPECT_EQ(moved, -1) << "a second control point moved: " << i;
        moved = i;
      }
    }
    // This has to stop the test, since moved is used as an index from here on and -1 would be out
    // of range.
    ASSERT_GE(moved, 0);
    EXPECT_EQ(edited.controlPointAt(moved), target);
    EXPECT_EQ(edited.weightAt(moved), c.weight);

    // The moved point's basis function is non-zero at u: the curve goes
    // towards the target there, and stays put outside that function's span.
    EXPECT_LT(edited.evalPoint(c.u).distanceTo(target), c.curve.evalPoint(c.u).distanceTo(target));
    // No other single control point, moved there with that weight, would
    // bring the curve at u closer to the target.
    const double reached = edited.evalPoint(c.u).distanceTo(target);
    // Tries every pole in turn as a brute-force check of which one was chosen. The pass where j
    // equals moved rebuilds the edited curve by another route, so the 1e-12 allows for rounding
    // between the two.
    for (int j = 0; j < refined.numControlPoints(); ++j)
    {
      OdGeNurbCurve3d other(refined);
      other.setControlPointAt(j, target);
      // The weight is left alone only when the curve is non-rational and the requested weight is
      // 1, where there is nothing to set.
      if (c.weight != 1.0 || other.isRational())
        other.setWeightAt(j, c.weight);
      EXPECT_LE(reached, other.evalPoint(c.u).distanceTo(target) + 1e-12) << "moving " << j << " does better";
    }
    // A basis function of degree p with index i is non-zero only between knots i and i + p + 1.
    // For the polyline at 1.5 the knots become 0, 0, 1, 1.5, 2, 3, 3 and the new vertex has index
    // 2, so lo = 1 and hi = 2. Samples up to 1 and from 2 on must match the original curve.
    const double lo = edited.knotAt(moved), hi = edited.knotAt(moved + edited.degree() + 1);
    EXPECT_LT(lo, c.u);
    EXPECT_GT(hi, c.u);
    const OdGeInterval domain = c.curve.interval();
    for (int i = 0; i <= 40; ++i)
    {
      // Forty steps give 41 samples, both ends of the domain included.
      const double t = domain.lowerBound() + domain.length() * i / 40.0;
      if (t <= lo || t >= hi)
      {
        EXPECT_TRUE(edited.evalPoint(t).isEqualTo(c.curve.evalPoint(t), OdGeTol(1e-9))) << "at " << t;
      }
    }
  }
  // A polyline's new vertex is the given point itself, at the parameter.
  OdGeNurbCurve3d line(1, kv({ 0, 0, 1, 2, 3, 3 }), wavyPoles(4));
  // With degree 1 only one basis function is non-zero at a simple interior knot, and its value
  // there is 1. The curve therefore passes through the new pole instead of merely being drawn
  // towards it.
  ASSERT_TRUE(line.addControlPointAt(1.5, target));
  EXPECT_TRUE(line.evalPoint(1.5).isEqualTo(target, OdGeTol(1e-12)));
}

TEST(GeNurbControlPoints, AddingDropsFitDataThatNoLongerFits)
{
  OdGeNurbCurve3d fitted(OdGePoint3dArray({ OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 3, 1),
                                             OdGePoint3d(6, 1, 1) }),
                         OdGeVector3d(), OdGeVector3d());
  // Without this precondition the last check would also pass for a curve that never had fit data.
  ASSERT_TRUE(fitted.hasFitData());
  const OdGeInterval d = fitted.interval();
  // The midpoint is taken from the interval because the parametrization is chosen by the fit, so
  // no fixed number is sure to lie inside it.
  ASSERT_TRUE(fitted.addControlPointAt(d.lowerBound() + 0.5 * d.length(), OdGePoint3d(3, 8, 0)));
  EXPECT_FALSE(fitted.hasFitData());
}

TEST(GeNurbControlPoints, RefusedAdditionsChangeNothing)
{
  const OdGeNurbCurve3d cubic = clampedCubic();
  const OdGePoint3d p(1, 1, 1);
  // Each row spoils one condition and keeps the other arguments valid, so a refusal points to that
  // condition. At 0.25 the circle's knot already has multiplicity 2, its degree, and 4.5 is inside
  // the periodic curve's domain. NaN needs its own rows because every ordered comparison with it
  // is false, so a plain range test may let it through.
  const struct
  {
    const char* what;
    OdGeNurbCurve3d curve;
    double u;
    OdGePoint3d point;
    double weight;
  } cases[] = {
    { "at the start", cubic, 0.0, p, 1.0 },
    { "at the end", cubic, 1.0, p, 1.0 },
    { "before the start", cubic, -0.5, p, 1.0 },
    { "after the end", cubic, 1.5, p, 1.0 },
    { "parameter NaN", cubic, kNaN, p, 1.0 },
    { "parameter infinite", cubic, kInf, p, 1.0 },
    { "point NaN", cubic, 0.5, OdGePoint3d(kNaN, 0, 0), 1.0 },
    { "point infinite", cubic, 0.5, OdGePoint3d(0, 0, -kInf), 1.0 },
    { "weight zero", cubic, 0.5, p, 0.0 },
    { "weight negative", cubic, 0.5, p, -2.0 },
    { "weight NaN", cubic, 0.5, p, kNaN },
    { "weight infinite", cubic, 0.5, p, kInf },
    { "knot already full", fullCircle(1.0), 0.25, p, 1.0 },
    { "periodic", periodicCubic(), 4.5, p, 1.0 },
    { "empty", OdGeNurbCurve3d(), 0.5, p, 1.0 },
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdGeNurbCurve3d edited(c.curve);
    EXPECT_FALSE(edited.addControlPointAt(c.u, c.point, c.weight));
    EXPECT_TRUE(identical(edited, c.curve));
  }
  // Fit data survives a refusal.
  OdGeNurbCurve3d fitted(OdGePoint3dArray({ OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 3, 1) }),
                         OdGeVector3d(), OdGeVector3d());
  const OdGeNurbCurve3d before(fitted);
  // One past the upper bound is outside the domain whatever parametrization the fit chose.
  EXPECT_FALSE(fitted.addControlPointAt(fitted.interval().upperBound() + 1.0, p));
  EXPECT_TRUE(fitted.hasFitData());
  EXPECT_TRUE(identical(fitted, before));
}

TEST(GeNurbControlPoints, DeletingKeepsDegreeDomainAndTheOtherPoles)
{
  // The uniform cubic has the domain 3 to 6, with unused-looking knots on either side that still
  // shape the curve. After a deletion nine knots remain and the domain runs from knot 3 to knot 5,
  // which must still be 3 and 6. In the quadratic, 0.5 has multiplicity 3, one more than the
  // degree, so its two halves share no pole.
  const struct
  {
    const char* what;
    OdGeNurbCurve3d curve;
  } cases[] = {
    { "clamped cubic", clampedCubic() },
    { "rational circle", fullCircle(2.0) },
    { "unclamped uniform cubic", OdGeNurbCurve3d(3, kv({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }), wavyPoles(6)) },
    { "quadratic with a break", OdGeNurbCurve3d(2, kv({ 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1 }), wavyPoles(6)) },
  };
  for (const auto& c : cases)
  {
    const int n = c.curve.numControlPoints();
    for (int index = 0; index < n; ++index)
    {
      SCOPED_TRACE(::testing::Message() << c.what << ", control point " << index);
      OdGeNurbCurve3d edited(c.curve);
      ASSERT_TRUE(edited.deleteControlPointAt(index));
      EXPECT_EQ(edited.degree(), c.curve.degree());
      EXPECT_EQ(edited.numControlPoints(), n - 1);
      EXPECT_EQ(edited.numKnots(), n - 1 + edited.degree() + 1);
      EXPECT_TRUE(edited.knots().isNonDecreasing());
      EXPECT_EQ(edited.interval().lowerBound(), c.curve.interval().lowerBound());
      EXPECT_EQ(edited.interval().upperBound(), c.curve.interval().upperBound());
      EXPECT_EQ(edited.isRational(), c.curve.isRational());
      // i walks the original poles and j the edited ones, falling one behind after the deleted
      // index. With index 2, original pole 3 is compared with edited pole 2.
      for (int i = 0, j = 0; i < n; ++i)
      {
        if (i == index)
          continue;
        EXPECT_EQ(edited.controlPointAt(j), c.curve.controlPointAt(i)) << i;
        EXPECT_EQ(edited.weightAt(j), c.curve.weightAt(i)) << i;
        ++j;
      }
      // The result is a definition the curve accepts anew.
      OdGeKnotVector k;
      OdGePoint3dArray pts;
      OdGeDoubleArray w;
      int degree = 0;
      bool rational = false, periodic = false;
      edited.getDefinitionData(degree, rational, periodic, k, pts, w);
      EXPECT_NO_THROW(OdGeNurbCurve3d().set(degree, k, pts, w));
    }
  }
  // A clamped curve stays clamped: without its first or last control point
  // it starts or ends at the neighbour.
  const OdGeNurbCurve3d cubic = clampedCubic();
  // A clamped curve starts at its first pole and ends at its last. Removing pole 0 must therefore
  // move the start to pole 1 and leave the end at pole 5, and removing pole 5 does the reverse.
  OdGeNurbCurve3d noFirst(cubic), noLast(cubic);
  ASSERT_TRUE(noFirst.deleteControlPointAt(0));
  ASSERT_TRUE(noLast.deleteControlPointAt(5));
  EXPECT_TRUE(noFirst.evalPoint(0.0).isEqualTo(cubic.controlPointAt(1), OdGeTol(1e-12)));
  EXPECT_TRUE(noFirst.evalPoint(1.0).isEqualTo(cubic.controlPointAt(5), OdGeTol(1e-12)));
  EXPECT_TRUE(noLast.evalPoint(0.0).isEqualTo(cubic.controlPointAt(0), OdGeTol(1e-12)));
  EXPECT_TRUE(noLast.evalPoint(1.0).isEqualTo(cubic.controlPointAt(4), OdGeTol(1e-12)));
  // A polyline loses the vertex and joins its neighbours straight.
  const OdGePoint3dArray v = wavyPoles(5);
  // Vertex i sits at knot i + 1, so the five vertices lie at parameters 0 to 4. Deleting vertex 2
  // has to take the knot at 2 with it, or vertices 1 and 3 would not stay at parameters 1 and 3.
  // The curve at 2 is then their midpoint (2, 1.5, 2), not the old vertex (2, 4, 2).
  OdGeNurbCurve3d line(1, kv({ 0, 0, 1, 2, 3, 4, 4 }), v);
  ASSERT_TRUE(line.deleteControlPointAt(2));
  EXPECT_TRUE(line.evalPoint(1.0).isEqualTo(v[1], OdGeTol(1e-12)));
  EXPECT_TRUE(line.evalPoint(3.0).isEqualTo(v[3], OdGeTol(1e-12)));
  EXPECT_TRUE(line.evalPoint(2.0).isEqualTo(v[1] + (v[3] - v[1]) * 0.5, OdGeTol(1e-12)));
}

TEST(GeNurbControlPoints, RefusedDeletionsChangeNothing)
{
  // A curve needs at least degree + 1 poles: a cubic with four would drop to three, and a segment
  // with two would drop to one. The periodic row uses a valid index and would keep six poles, so
  // only its periodicity gives grounds for refusal.
  const struct
  {
    const char* what;
    OdGeNurbCurve3d curve;
    int index;
  } cases[] = {
    { "negative index", clampedCubic(), -1 },
    { "index at the count", clampedCubic(), 6 },
    { "huge index", clampedCubic(), 1 << 30 },
    { "fewer than the order would remain", OdGeNurbCurve3d(3, kv({ 0, 0, 0, 0, 1, 1, 1, 1 }), wavyPoles(4)), 1 },
    { "line segment", OdGeNurbCurve3d(1, kv({ 0, 0, 1, 1 }), wavyPoles(2)), 0 },
    { "periodic", periodicCubic(), 2 },
    { "empty", OdGeNurbCurve3d(), 0 },
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdGeNurbCurve3d edited(c.curve);
    EXPECT_FALSE(edited.deleteControlPointAt(c.index));
    EXPECT_TRUE(identical(edited, c.curve));
  }
}

TEST(GeNurbControlPoints, PlaneCurvesEditLikeSpaceCurvesInTheirPlane)
{
  // Both curves are built from the same knots, and the space poles are the plane poles with z = 0,
  // so any difference must come from the editing.
  const double k[] = { 0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1 };
  OdGePoint2dArray p2;
  OdGePoint3dArray p3;
  for (int i = 0; i < 6; ++i)
  {
    p2.append(OdGePoint2d(i, (i * 7) % 5));
    p3.append(OdGePoint3d(i, (i * 7) % 5, 0));
  }
  OdGeNurbCurve2d plane(3, OdGeKnotVector(10, k), p2);
  OdGeNurbCurve3d space(3, OdGeKnotVector(10, k), p3);
  // Adding with weight 0.5 first makes both curves rational, so the deletion that follows must
  // also keep the weights in step with the poles. The pole count goes from 6 to 7 and back to 6.
  ASSERT_TRUE(plane.addControlPointAt(0.45, OdGePoint2d(2, 7), 0.5));
  ASSERT_TRUE(space.addControlPointAt(0.45, OdGePoint3d(2, 7, 0), 0.5));
  ASSERT_TRUE(plane.deleteControlPointAt(1));
  ASSERT_TRUE(space.deleteControlPointAt(1));
  // Equal counts are required before the loops, which index both curves by the count of the plane
  // one.
  ASSERT_EQ(plane.numControlPoints(), space.numControlPoints());
  ASSERT_EQ(plane.numKnots(), space.numKnots());
  for (int i = 0; i < plane.numKnots(); ++i)
    EXPECT_EQ(plane.knotAt(i), space.knotAt(i));
  for (int i = 0; i < plane.numControlPoints(); ++i)
  {
    const OdGePoint3d s = space.controlPointAt(i);
    EXPECT_EQ(plane.controlPointAt(i), OdGePoint2d(s.x, s.y)) << i;
    EXPECT_EQ(plane.weightAt(i), space.weightAt(i)) << i;
  }
  // And refuse alike, unchanged.
  EXPECT_FALSE(plane.addControlPointAt(2.0, OdGePoint2d(0, 0)));
  // An index equal to the count is the first one past the last pole. The space curve is not
  // touched by these refusals, so its count still serves as the expected value below.
  EXPECT_FALSE(plane.deleteControlPointAt(plane.numControlPoints()));
  EXPECT_EQ(plane.numControlPoints(), space.numControlPoints());
}
