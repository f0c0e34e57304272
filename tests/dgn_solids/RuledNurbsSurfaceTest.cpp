// The one ruled NURBS surface between two curves that the side surface
// between arcs, the elliptical side faces and the NURBS side faces all
// take: its layout, point stand-ins, refusals, and the same surface
// reaching each caller.
#include "SolidBrepFixtures.h"

#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeNurbSurface.h"
#include "solids/DgRuleGeometry.h"
#include "solids/DgSolidBrepSides.h"

using namespace solbrep;

namespace
{
// Zigzag quadratic curve at height z through the poles (0,0), (1,1), (2,0) and, with four, (3,1).
// Knots must number poles + 3, so the two knot tables fit three or four poles and no other count.
// The three-pole form runs from 0 to 2 on purpose, which makes the rescaling to 0..1 visible in
// the surface.
OdGeNurbCurve3d quadratic(double z, int poles = 3)
{
  OdGePoint3dArray p;
  for (int i = 0; i < poles; ++i)
    p.push_back(OdGePoint3d(i, i % 2, z));
  if (poles == 3)
  {
    const double k[6] = {0, 0, 0, 2, 2, 2};
    return OdGeNurbCurve3d(2, OdGeKnotVector(6, k), p, OdGeDoubleArray());
  }
  const double k[7] = {0, 0, 0, 0.5, 1, 1, 1};
  return OdGeNurbCurve3d(2, OdGeKnotVector(7, k), p, OdGeDoubleArray());
}

// A cubic needs at least four poles and, with four, eight knots. It serves as a partner that a
// quadratic curve cannot be ruled with.
OdGeNurbCurve3d cubic(double z)
{
  OdGePoint3dArray p;
  for (int i = 0; i < 4; ++i)
    p.push_back(OdGePoint3d(i, i % 2, z));
  const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  return OdGeNurbCurve3d(3, OdGeKnotVector(8, k), p, OdGeDoubleArray());
}

// The counts are asserted first because they bound the index loops; a mismatch leaves this helper
// before an index could run past the smaller surface. Points are compared together with their
// weights, since equal points with other weights would still give another surface.
void expectSameSurface(const OdGeNurbSurface& got, const OdGeNurbSurface& want)
{
  ASSERT_EQ(got.numControlPointsInU(), want.numControlPointsInU());
  ASSERT_EQ(got.numControlPointsInV(), want.numControlPointsInV());
  EXPECT_EQ(got.degreeInU(), want.degreeInU());
  EXPECT_EQ(got.propertiesInU(), want.propertiesInU());
  ASSERT_EQ(got.numKnotsInU(), want.numKnotsInU());
  for (int i = 0; i < got.numKnotsInU(); ++i)
    EXPECT_DOUBLE_EQ(got.uKnots()[i], want.uKnots()[i]);
  for (int i = 0; i < got.numControlPointsInU(); ++i)
    for (int j = 0; j < got.numControlPointsInV(); ++j)
    {
      expectPoint(got.controlPointAt(i, j), want.controlPointAt(i, j));
      EXPECT_DOUBLE_EQ(got.weightAt(i, j), want.weightAt(i, j));
    }
}
} // namespace

// The two curves become the two columns of control points, so they must agree in degree and number
// of poles. A null curve is replaced by the apex, repeated once for each pole of the other curve.
// With two null curves there is no layout to copy, and no surface is made.
TEST(RuledNurbsSurface, CurvesAndPointStandInsGiveOneLayout)
{
  const OdGeNurbCurve3d a = quadratic(0), b = quadratic(5), more = quadratic(5, 4), other = cubic(5);
  const OdGePoint3d apex(1, 1, 9);
  struct Case
  {
    const char* name;
    const OdGeNurbCurve3d* a;
    const OdGeNurbCurve3d* b;
    bool closed;
    bool made;
  } cases[] = {
    {"two curves of one layout", &a, &b, false, true},
    {"closed in u", &a, &b, true, true},
    {"first a point", nullptr, &b, false, true},
    {"second a point", &a, nullptr, false, true},
    {"both points", nullptr, nullptr, false, false},
    {"more control points", &a, &more, false, false},
    {"another degree", &a, &other, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The apex is passed on both sides in each case; it counts only where the curve pointer is
    // null.
    const std::shared_ptr<OdGeNurbSurface> s = odDgMakeRuledNurbsSurface(c.a, apex, c.b, apex, c.closed);
    ASSERT_EQ(s != nullptr, c.made);
    if (!s)
      continue;
    EXPECT_EQ(s->degreeInU(), 2);
    EXPECT_EQ(s->degreeInV(), 1);
    EXPECT_EQ(s->propertiesInU(), c.closed ? 2 : 0);
    ASSERT_EQ(s->numControlPointsInU(), 3);
    ASSERT_EQ(s->numControlPointsInV(), 2);
    EXPECT_DOUBLE_EQ(s->uKnots()[0], 0.0);
    EXPECT_DOUBLE_EQ(s->uKnots()[s->numKnotsInU() - 1], 1.0) << "the curves' knots rescaled";
    for (int i = 0; i < 3; ++i)
    {
      // Index i follows the curve and the second index picks the side: 0 for the first curve, 1
      // for the second.
      expectPoint(s->controlPointAt(i, 0), c.a ? c.a->controlPointAt(i) : apex);
      expectPoint(s->controlPointAt(i, 1), c.b ? c.b->controlPointAt(i) : apex);
    }
    // Along v the surface runs straight from the first curve to the second.
    for (double u : {0.0, 0.25, 1.0})
    {
      // The curves run over 0..2 and the surface over 0..1, so u on the surface matches 2u on a
      // curve; u = 0.25 is compared with the curve at 0.5. Halfway in v the point must be the
      // plain midpoint, at z = 2.5 between heights 0 and 5.
      const OdGePoint3d p0 = c.a ? c.a->evalPoint(2 * u) : apex, p1 = c.b ? c.b->evalPoint(2 * u) : apex;
      expectPoint(s->evalPoint(OdGePoint2d(u, 0)), p0);
      expectPoint(s->evalPoint(OdGePoint2d(u, 1)), p1);
      expectPoint(s->evalPoint(OdGePoint2d(u, 0.5)), p0 + (p1 - p0) * 0.5);
    }
  }
}

// The arcs are converted to NURBS curves and passed to the general function. One with both radii
// zero is treated as a point, while one with a single zero radius has collapsed to a line and is
// refused, as are two points.
TEST(RuledNurbsSurface, ArcsTakeTheirNurbsFormsAndAShrunkArcIsItsCentre)
{
  const OdGeEllipArc3d arc1(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2, 1, 0, OdPI);
  const OdGeEllipArc3d arc2(OdGePoint3d(1, 0, 4), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 3, 2, 0, OdPI);
  const OdGeEllipArc3d point(OdGePoint3d(0, 0, 7), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 0, 0, 0, OdPI);
  const OdGeEllipArc3d flat(OdGePoint3d(0, 0, 7), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 0, 1, 0, OdPI);
  const OdGeNurbCurve3d n1(arc1), n2(arc2);
  {
    const std::shared_ptr<OdGeNurbSurface> s = odDgMakeRuledNurbsBetweenArcs(arc1, arc2, false);
    ASSERT_TRUE(s);
    // Both curves are given, so the default points have no effect on the surface.
    const std::shared_ptr<OdGeNurbSurface> same = odDgMakeRuledNurbsSurface(&n1, OdGePoint3d(), &n2, OdGePoint3d(),
                                                                          false);
    ASSERT_TRUE(same);
    expectSameSurface(*s, *same);
    EXPECT_TRUE(s->isRational());
  }
  const std::shared_ptr<OdGeNurbSurface> cone = odDgMakeRuledNurbsBetweenArcs(arc1, point, false);
  ASSERT_TRUE(cone);
  // The whole second column collapses onto the centre, but its weights still follow the first arc
  // pole by pole, so both columns stay alike in layout and weights.
  for (int i = 0; i < cone->numControlPointsInU(); ++i)
  {
    expectPoint(cone->controlPointAt(i, 1), point.center());
    EXPECT_DOUBLE_EQ(cone->weightAt(i, 1), n1.weightAt(i)) << "the point takes the arc's weights";
  }
  EXPECT_FALSE(odDgMakeRuledNurbsBetweenArcs(arc1, flat, false)) << "an arc shrunk to a line";
  EXPECT_FALSE(odDgMakeRuledNurbsBetweenArcs(point, point, false));
}

TEST(RuledNurbsSurface, EveryCallerReceivesTheSharedSurface)
{
  // Skew arcs: the side surface between them is the ruled NURBS surface.
  const OdGeEllipArc3d arc1(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2, 2, 0, OdHalfPI);
  // This arc lies in a plane y = 2, the first one in z = 0, so their planes are not parallel. It
  // leads from (4,2,4) to (1,2,5).
  const OdGeEllipArc3d arc2(OdGePoint3d(1, 2, 4), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis, 3, 1, 0, OdHalfPI);
  const OdGeLineSeg3d rule1(arc1.startPoint(), arc2.startPoint()), rule2(arc1.endPoint(), arc2.endPoint());
  std::shared_ptr<OdGeSurface> between;
  bool direction = false;
  ASSERT_TRUE(odDgMakeRuledSurfaceBetweenArcs(between, arc1, arc2, rule1, rule2, direction, false));
  // The function hands back the base type. The kind has to be confirmed before the cast in the
  // next check, which would otherwise be undefined for another surface.
  ASSERT_EQ(between->type(), OdGe::kNurbSurface);
  expectSameSurface(static_cast<const OdGeNurbSurface&>(*between), *odDgMakeRuledNurbsBetweenArcs(arc1, arc2, false));

  // Two full ellipses one above the other: the face is the elliptical
  // cylinder itself, bounded by the two ellipses alone, and the loop's two
  // rule edges go again.
  const OdGeEllipArc3d e1(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 3, 1, 0, Od2PI);
  const OdGeEllipArc3d e2(OdGePoint3d(0, 0, 10), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 3, 1, 0, Od2PI);
  OdDgBrepBuilderInitialData data;
  // The order matters, because the call names its edges by index: 0 and 1 are the ellipses, 2 and
  // 3 the rules. A full ellipse starts and ends at the same point, so both rules run from (3,0,0)
  // to (3,0,10).
  data.edges = {std::make_shared<OdGeEllipArc3d>(e1), std::make_shared<OdGeEllipArc3d>(e2),
                std::make_shared<OdGeLineSeg3d>(e1.startPoint(), e2.startPoint()),
                std::make_shared<OdGeLineSeg3d>(e1.endPoint(), e2.endPoint())};
  ASSERT_TRUE(odDgAddRuledArcFace(e1, data, 0, 1, 2, 3, false, true));
  ASSERT_EQ(data.complexes.size(), 1u);
  ASSERT_EQ(data.complexes[0].size(), 1u);
  ASSERT_EQ(data.complexes[0][0].faces.size(), 1u);
  const OdDgBrepFace& face = data.complexes[0][0].faces[0];
  ASSERT_EQ(face.surface.kind, OdDgBrepSurface::kEllipCylinder);
  EXPECT_NEAR(face.surface.radius, 3.0, 1e-12);
  EXPECT_NEAR(face.surface.minorRadius, 1.0, 1e-12);
  EXPECT_TRUE(face.surface.axis.isParallelTo(OdGeVector3d::kZAxis));
  EXPECT_TRUE(face.surface.refAxis.isParallelTo(OdGeVector3d::kXAxis)) << "the major axis";
  // The z of the origin is left open, since a cylinder may have its origin at any point of its
  // axis.
  EXPECT_NEAR(face.surface.origin.x, 0.0, 1e-12);
  EXPECT_NEAR(face.surface.origin.y, 0.0, 1e-12);
  // A full ellipse closes on itself, so one coedge makes a complete loop. Two separate loops bound
  // the face, with no seam between them.
  ASSERT_EQ(face.loops.size(), 2u);
  ASSERT_EQ(face.loops[0].coedges.size(), 1u);
  ASSERT_EQ(face.loops[1].coedges.size(), 1u);
  // Both ellipses turn the same way about z, but as the two borders of one face they must be
  // passed in opposite senses; hence the lower one is reversed and the upper one is not.
  EXPECT_EQ(face.loops[0].coedges[0].edge, 0u);
  EXPECT_TRUE(face.loops[0].coedges[0].reversed);
  EXPECT_EQ(face.loops[1].coedges[0].edge, 1u);
  EXPECT_FALSE(face.loops[1].coedges[0].reversed);
  // The rules stood behind the ellipses in the list, so removing them leaves the indices 0 and 1
  // in the coedges valid.
  EXPECT_EQ(data.edges.size(), 2u) << "the two rule edges are removed";

  // NURBS partners: the face is the shared surface between the two curves.
  const OdGeNurbCurve3d a = quadratic(0), b = quadratic(5);
  OdDgBrepBuilderInitialData nurbs;
  // Same edge order as before: the two curves, then the rules joining their starts and their ends.
  // The curves are open here, so the rules are two different lines, at x = 0 and x = 2.
  nurbs.edges = {std::make_shared<OdGeNurbCurve3d>(a), std::make_shared<OdGeNurbCurve3d>(b),
                 std::make_shared<OdGeLineSeg3d>(startOf(a), startOf(b)),
                 std::make_shared<OdGeLineSeg3d>(endOf(a), endOf(b))};
  ASSERT_TRUE(odDgAddRuledNurbsFace(nurbs, 0, 1, 2, 3, false, false));
  // The surface pointer is checked before the comparison dereferences it.
  ASSERT_TRUE(nurbs.complexes[0][0].faces[0].surface.nurbs);
  expectSameSurface(*nurbs.complexes[0][0].faces[0].surface.nurbs,
                    *odDgMakeRuledNurbsSurface(&a, OdGePoint3d(), &b, OdGePoint3d(), false));
}
