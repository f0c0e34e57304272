// The side faces between two profiles: planar and bilinear faces between
// lines, ruled NURBS faces between NURBS curves, and the rule edges one
// loop of a profile adds.
#include "SolidBrepFixtures.h"

#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeNurbSurface.h"
#include "solids/DgSolidBrepSides.h"
#include "solids/DgSolidGeometry.h"

using namespace solbrep;

namespace
{
// Drives the side-face builders directly on small hand-made edge tables, without any elements or a
// database. Edges go into the builder data first; a call then names them by index and appends a
// face, whose coedges refer back to the same table. The tests go from one face between two lines,
// over one face between two NURBS curves, to whole loops where odDgAddProjectionSideFaces also
// creates the rule edges. Where a single-face builder refuses its input, the tests also check that
// no face was left behind.
typedef std::shared_ptr<OdGeCurve3d> CurvePtr;

// The pointers lead into the data's own vectors, so they hold only as long as the data lives and
// gets no further faces.
std::vector<const OdDgBrepFace*> facesOf(const OdDgBrepBuilderInitialData& data)
{
  std::vector<const OdDgBrepFace*> faces;
  for (const std::vector<OdDgBrepShell>& complex : data.complexes)
    for (const OdDgBrepShell& shell : complex)
      for (const OdDgBrepFace& f : shell.faces)
        faces.push_back(&f);
  return faces;
}

CurvePtr seg(const OdGePoint3d& a, const OdGePoint3d& b) { return std::make_shared<OdGeLineSeg3d>(a, b); }

class SolidBrepSides : public ::testing::Test
{
protected:
  // Edge curves a to d joined into a side face's data: A from a0 to a1,
  // B from b0 to b1, the rules after them.
  OdDgBrepBuilderInitialData sideData(const OdGePoint3d& a0, const OdGePoint3d& a1, const OdGePoint3d& b0,
                                      const OdGePoint3d& b1)
  {
    OdDgBrepBuilderInitialData d;
    // This order fixes the indexes that the test passes on: A is 0, B is 1, the start rule 2 and
    // the end rule 3.
    d.edges = {std::make_shared<OdGeLineSeg3d>(a0, a1), std::make_shared<OdGeLineSeg3d>(b0, b1),
               std::make_shared<OdGeLineSeg3d>(a0, b0), std::make_shared<OdGeLineSeg3d>(a1, b1)};
    return d;
  }
};
} // namespace

TEST_F(SolidBrepSides, LineSidesArePlanarUnlessTheFourthCornerLeavesThePlane)
{
  // The plane is y = 0, so the y of b1 is the distance by which the fourth corner leaves it: 1e-7
  // still counts as planar, 1e-5 does not. Passing a0 as a1 collapses A to a point. With B
  // collapsed as well, the corners lie on one line and span no plane, so no face can be made.
  const OdGePoint3d a0(0, 0, 0), a1(10, 0, 0), b0(0, 0, 5);
  struct Case
  {
    const char* name;
    OdGePoint3d a1, b1;
    OdGePoint3d b0;
    bool ok;
    OdDgBrepSurface::Kind kind;
  } cases[] = {
    {"parallel equal lines", a1, {10, 0, 5}, b0, true, OdDgBrepSurface::kPlane},
    {"corner 1e-7 off", a1, {10, 1e-7, 5}, b0, true, OdDgBrepSurface::kPlane},
    {"corner 1e-5 off", a1, {10, 1e-5, 5}, b0, true, OdDgBrepSurface::kNurbs},
    {"skew lines", a1, {10, 3, 5}, b0, true, OdDgBrepSurface::kNurbs},
    {"partner collapsed to a point", a1, {0, 0, 5}, b0, true, OdDgBrepSurface::kPlane},
    {"A collapsed to a point", a0, {10, 0, 5}, b0, true, OdDgBrepSurface::kPlane},
    {"both collapsed", a0, {0, 0, 5}, b0, false, OdDgBrepSurface::kPlane},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgBrepBuilderInitialData data = sideData(a0, c.a1, c.b0, c.b1);
    ASSERT_EQ(odDgAddRuledLineFace(data, 0, 1, 2, 3, false), c.ok);
    const std::vector<const OdDgBrepFace*> faces = facesOf(data);
    if (!c.ok)
    {
      // A refusal must leave the data without a half-made face.
      EXPECT_TRUE(faces.empty());
      continue;
    }
    ASSERT_EQ(faces.size(), 1u);
    const OdDgBrepFace& f = *faces[0];
    EXPECT_EQ(f.surface.kind, c.kind);
    ASSERT_EQ(f.loops.size(), 1u);
    ASSERT_EQ(f.loops[0].coedges.size(), 4u);
    if (c.kind == OdDgBrepSurface::kPlane)
    {
      EXPECT_TRUE(f.forward);
      // Either direction of the y axis is accepted: the wanted vector takes the sign of the one
      // found. An axis that is not parallel to y is compared with -y and fails.
      expectVector(f.surface.axis, OdGeVector3d(0, 1, 0).isParallelTo(f.surface.axis) && f.surface.axis.y > 0
                                     ? OdGeVector3d(0, 1, 0)
                                     : OdGeVector3d(0, -1, 0),
                   1e-6);
      // Edges on a plane come without parameter curves, whereas the bilinear branch below wants
      // one on each of its coedges.
      for (const OdDgBrepCoedge& e : f.loops[0].coedges)
        EXPECT_FALSE(e.paramCurve);
      continue;
    }
    EXPECT_FALSE(f.forward);
    ASSERT_TRUE(f.surface.nurbs);
    EXPECT_EQ(f.surface.nurbs->degreeInU(), 1);
    EXPECT_EQ(f.surface.nurbs->degreeInV(), 1);
    // Together the two corners fix the layout: u runs along the lines and v from A to B, so (1, 0)
    // is the end of A and pole (1, 1) the end of B.
    expectPoint(f.surface.nurbs->controlPointAt(1, 1), c.b1);
    expectPoint(f.surface.nurbs->evalPoint(OdGePoint2d(1, 0)), c.a1);
    // The table was filled with line segments, so this shows that the call replaces all four edge
    // curves in place.
    for (const OdDgBrepEdge& edge : data.edges)
      EXPECT_EQ(edge.curve->type(), OdGe::kNurbCurve3d) << "edge curves agree with the surface";
    for (const OdDgBrepCoedge& e : f.loops[0].coedges)
      EXPECT_TRUE(e.paramCurve);
    // The B edge's parameter curve runs along v = 1.
    expectPoint(OdGePoint3d(startOf(*data.edges[1].curve)), c.b0);
  }
}


TEST_F(SolidBrepSides, NurbsPartnersMustMatchInDegreeAndPoles)
{
  OdGePoint3dArray poles3, poles4;
  for (int i = 0; i < 4; ++i)
    poles4.push_back(OdGePoint3d(i, i % 2, 5));
  for (int i = 0; i < 3; ++i)
    poles3.push_back(OdGePoint3d(i, i % 2, 0));
  // A clamped knot vector has poles + degree + 1 entries: 3 + 2 + 1 = 6, 4 + 2 + 1 = 7 and 4 + 3 +
  // 1 = 8. The second one keeps degree 2 and adds a pole, so that row tests the pole count alone.
  // The empty weight arrays make the curves non-rational.
  const double k3[6] = {0, 0, 0, 1, 1, 1}, k4[7] = {0, 0, 0, 0.5, 1, 1, 1}, k4c[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  const OdGeNurbCurve3d a(2, OdGeKnotVector(6, k3), poles3, OdGeDoubleArray());
  struct Case
  {
    const char* name;
    OdGeNurbCurve3d b;
    bool ok;
  } cases[] = {
    {"same form", OdGeNurbCurve3d(2, OdGeKnotVector(6, k3), [&] {
       // The poles of curve a lifted from z = 0 to z = 5, so the two curves agree in degree, knots
       // and pole count.
       OdGePoint3dArray p;
       for (int i = 0; i < 3; ++i)
         p.push_back(OdGePoint3d(i, i % 2, 5));
       return p;
     }(), OdGeDoubleArray()), true},
    {"more poles", OdGeNurbCurve3d(2, OdGeKnotVector(7, k4), poles4, OdGeDoubleArray()), false},
    {"other degree", OdGeNurbCurve3d(3, OdGeKnotVector(8, k4c), poles4, OdGeDoubleArray()), false},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgBrepBuilderInitialData data;
    data.edges = {std::make_shared<OdGeNurbCurve3d>(a), std::make_shared<OdGeNurbCurve3d>(c.b),
                  std::make_shared<OdGeLineSeg3d>(startOf(a), startOf(c.b)),
                  std::make_shared<OdGeLineSeg3d>(endOf(a), endOf(c.b))};
    EXPECT_EQ(odDgAddRuledNurbsFace(data, 0, 1, 2, 3, false, false), c.ok);
    EXPECT_EQ(facesOf(data).size(), c.ok ? 1u : 0u);
    if (c.ok)
    {
      const OdDgBrepFace& f = *facesOf(data)[0];
      ASSERT_TRUE(f.surface.nurbs);
      EXPECT_EQ(f.surface.nurbs->numControlPointsInU(), 3);
      EXPECT_EQ(f.surface.nurbs->numControlPointsInV(), 2);
      // At v = 1 the surface point for u = 0.5 is curve b at its own parameter 0.5, so u carries
      // the curves' parameter over unchanged.
      expectPoint(f.surface.nurbs->evalPoint(OdGePoint2d(0.5, 1)), c.b.evalPoint(0.5));
      expectPoint(startOf(*data.edges[2].curve), startOf(a));
      EXPECT_EQ(f.loops[0].coedges.size(), 4u);
    }
  }
}


TEST_F(SolidBrepSides, EachLoopAddsItsRuleEdgesAndOneFacePerCurve)
{
  struct Case
  {
    const char* name;
    std::vector<CurvePtr> a, b;
    // A closed loop needs as many rules as curves, because the last face ends on the rule where
    // the first began: 4 for 4. An open loop needs one more: 2 for the arc and 3 for the two
    // segments.
    std::size_t faces, rules, firstLoopCoedges;
  } cases[] = {
    {"closed loop of four lines",
     {seg({0, 0, 0}, {1, 0, 0}), seg({1, 0, 0}, {1, 1, 0}), seg({1, 1, 0}, {0, 1, 0}), seg({0, 1, 0}, {0, 0, 0})},
     {seg({0, 0, 2}, {1, 0, 2}), seg({1, 0, 2}, {1, 1, 2}), seg({1, 1, 2}, {0, 1, 2}), seg({0, 1, 2}, {0, 0, 2})}, 4, 4,
     4},
    {"open arc",
     {std::make_shared<OdGeEllipArc3d>(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 1, 1, 0, 1)},
     {std::make_shared<OdGeEllipArc3d>(OdGePoint3d(0, 0, 3), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 1, 1, 0, 1)}, 1,
     2, 4},
    {"open line string", {seg({0, 0, 0}, {1, 0, 0}), seg({1, 0, 0}, {1, 1, 0})},
     {seg({0, 0, 1}, {1, 0, 1}), seg({1, 0, 1}, {1, 1, 1})}, 2, 3, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgProfile a(1), b(1);
    a[0].curves = c.a;
    b[0].curves = c.b;
    OdDgBrepBuilderInitialData data;
    // The curves of A go in first and those of B after them, which is why the call below gets 0
    // and the size of A as the first edge of either profile.
    for (const OdDgProfile* p : {&a, &b})
      for (const CurvePtr& curve : (*p)[0].curves)
        data.edges.push_back(odDgCloneCurve(curve.get()));
    // Taken before the call, so that the growth of the table is the number of rules added.
    const std::size_t profileEdges = data.edges.size();
    ASSERT_TRUE(odDgAddProjectionSideFaces(a, b, 0, OdUInt32(c.a.size()), false, data));
    EXPECT_EQ(data.edges.size() - profileEdges, c.rules);
    const std::vector<const OdDgBrepFace*> faces = facesOf(data);
    ASSERT_EQ(faces.size(), c.faces);
    EXPECT_EQ(faces[0]->loops[0].coedges.size(), c.firstLoopCoedges);
    // Successive faces share their rule edge.
    for (std::size_t i = 1; i < faces.size(); ++i)
      EXPECT_EQ(faces[i]->loops[0].coedges[1].edge, faces[i - 1]->loops[0].coedges[3].edge);
  }
}
