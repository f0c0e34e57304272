// Curves drawn into the wire collector become wire children of the cell.
#include <cmath>
#include <string>

#include "cells/DgWiresWorldGeometry.h"
#include "OdGeKnotVector.h"
#include "../dgn_testkit/SmartSolidsKit.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"

namespace
{
using solidstest::FreshDb;
constexpr double kPi = 3.14159265358979323846;

// Each test gets a new fixture object, so the cell starts out empty and no wires leak from one
// test into another. Within one test, though, its children accumulate.
class DgWiresCollector : public FreshDb
{
protected:
  void SetUp() override
  {
    FreshDb::SetUp();
    // The cell goes into the model so that it has an element id; the first test compares that id
    // with the owner id of what was drawn.
    cell = addToModel<OdDgCellHeader3d>();
  }
  // Runs one drawing callback through a short-lived collector and returns only the children it
  // added. It takes the child count first and then copies the tail of the list, so it relies on
  // new children being appended at the end. With 3 children before and 4 after, the result holds
  // just the element at index 3. The children are read while the collector is still alive, so a
  // wire has to be in the cell as soon as it is drawn.
  std::vector<OdDgElementPtr> drawn(const std::function<void(OdGiWorldGeometry&)>& draw)
  {
    const std::size_t before = children(*cell).size();
    OdWiresWorldGeometry_dgn wires(cell.get());
    draw(wires.geometry());
    std::vector<OdDgElementPtr> all = children(*cell);
    return std::vector<OdDgElementPtr>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
  OdSmartPtr<OdDgCellHeader3d> cell;
};

// Compares each coordinate on its own, with an absolute tolerance. A failure is non-fatal, so the
// remaining checks still run.
void expectPoint(const OdGePoint3d& p, double x, double y, double z)
{
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}
} // namespace

TEST_F(DgWiresCollector, EachPrimitiveKindBecomesItsElementOrNothing)
{
  const OdGePoint3d two[2] = {{0, 0, 0}, {1, 0, 0}};
  const OdGePoint3d three[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  OdGeKnotVector knots;
  for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    knots.append(k);
  OdGePoint3dArray poles;
  poles.append(OdGePoint3d(0, 0, 0));
  poles.append(OdGePoint3d(1, 2, 0));
  poles.append(OdGePoint3d(2, 0, 0));
  // Degree 2 with 3 poles needs 3 + 2 + 1 = 6 knots, which is what the loop above appends. The
  // empty weight array makes the curve non-rational.
  const OdGeNurbCurve3d nurbs(2, knots, poles, OdGeDoubleArray(), false);
  const OdGeEllipArc3d ellipse(OdGePoint3d(5, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 3.0, 1.0, 0.0, kPi);
  // Shell face list: a vertex count followed by that many indices, so one triangle takes 4
  // entries, the length passed to shell below.
  const OdInt32 faces[] = {3, 0, 1, 2};
  struct Case
  {
    const char* what;
    // Several of these callbacks capture the arrays and curves above by reference, so they may
    // only run while this test body is active.
    std::function<void(OdGiWorldGeometry&)> draw;
    const OdRxClass* made; // null: nothing is made
  } cases[] = {
      {"circle by centre", [](OdGiWorldGeometry& g) { g.circle(OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kZAxis); },
       OdDgArc3d::desc()},
      {"circle by points",
       [](OdGiWorldGeometry& g) { g.circle(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0)); },
       OdDgArc3d::desc()},
      {"arc by centre",
       [](OdGiWorldGeometry& g) {
         g.circularArc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, kPi / 2);
       },
       OdDgArc3d::desc()},
      {"arc by points",
       [](OdGiWorldGeometry& g) {
         g.circularArc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
       },
       OdDgArc3d::desc()},
      {"two-point polyline", [&](OdGiWorldGeometry& g) { g.polyline(2, two); }, OdDgLine3d::desc()},
      {"three-point polyline", [&](OdGiWorldGeometry& g) { g.polyline(3, three); }, OdDgLineString3d::desc()},
      {"one-point polyline", [&](OdGiWorldGeometry& g) { g.polyline(1, two); }, nullptr},
      {"elliptical arc", [&](OdGiWorldGeometry& g) { g.ellipArc(ellipse); }, OdDgArc3d::desc()},
      {"nurbs", [&](OdGiWorldGeometry& g) { g.nurbs(nurbs); }, OdDgBSplineCurve3d::desc()},
      {"polygon", [&](OdGiWorldGeometry& g) { g.polygon(3, three); }, nullptr},
      {"shell", [&](OdGiWorldGeometry& g) { g.shell(3, three, 4, faces); }, nullptr},
      {"mesh", [&](OdGiWorldGeometry& g) { g.mesh(1, 3, three); }, nullptr},
      {"text",
       [](OdGiWorldGeometry& g) {
         g.text(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0, OdString("abc"));
       },
       nullptr},
      {"xline", [](OdGiWorldGeometry& g) { g.xline(OdGePoint3d(), OdGePoint3d(1, 0, 0)); }, nullptr},
      {"nested drawable", [&](OdGiWorldGeometry& g) { g.draw(cell.get()); }, nullptr},
  };
  // All cases draw into the same cell, so by the end it holds a wire from each case that makes
  // one. The checks per case still hold because drawn() leaves out the earlier children.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::vector<OdDgElementPtr> made = drawn(c.draw);
    // A case with no class expects no child at all, and must skip the checks below because there
    // is no first element to look at.
    if (!c.made)
    {
      EXPECT_TRUE(made.empty());
      continue;
    }
    // Fatal on purpose: the next lines index the first element.
    ASSERT_EQ(made.size(), 1u);
    // isA() compares the exact class, so a derived or merely related element would not pass.
    EXPECT_EQ(made[0]->isA(), c.made);
    EXPECT_EQ(made[0]->ownerId(), cell->elementId());
  }
}

TEST_F(DgWiresCollector, ArcsKeepCentreRadiiAnglesAndNormal)
{
  // Draws and hands back the single arc. A fatal assertion cannot be used in a lambda that returns
  // a value, so an empty result becomes a null pointer, which callers must test before using it.
  auto arcOf = [&](const std::function<void(OdGiWorldGeometry&)>& draw) {
    std::vector<OdDgElementPtr> made = drawn(draw);
    EXPECT_EQ(made.size(), 1u);
    return made.empty() ? OdSmartPtr<OdDgArc3d>() : OdSmartPtr<OdDgArc3d>(made[0]);
  };
  OdSmartPtr<OdDgArc3d> a =
      arcOf([](OdGiWorldGeometry& g) { g.circle(OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kZAxis); });
  ASSERT_FALSE(a.isNull());
  expectPoint(a->getOrigin(), 1, 1, 0);
  EXPECT_DOUBLE_EQ(a->getPrimaryAxis(), 2.0);
  EXPECT_DOUBLE_EQ(a->getSecondaryAxis(), 2.0);
  EXPECT_DOUBLE_EQ(a->getStartAngle(), 0.0);
  EXPECT_NEAR(a->getSweepAngle(), 2 * kPi, 1e-12);

  // A tilted circle keeps its plane: the stored rotation's normal is the
  // drawn one, and its points lie where the drawn circle's do.
  const OdGeVector3d tilt = OdGeVector3d(1, 1, 1).normalize();
  a = arcOf([&](OdGiWorldGeometry& g) { g.circle(OdGePoint3d(0, 0, 5), 3.0, tilt); });
  ASSERT_FALSE(a.isNull());
  const OdGeVector3d n = a->getNormal();
  EXPECT_NEAR(n.x, tilt.x, 1e-9);
  EXPECT_NEAR(n.y, tilt.y, 1e-9);
  EXPECT_NEAR(n.z, tilt.z, 1e-9);
  const OdGeEllipArc3d drawnArc = a->getEllipArc();
  // Distance 3 from the centre and no component along the normal together put a point on the drawn
  // circle; either check alone would also accept points off it.
  for (double t : {0.0, 1.0, 2.5})
  {
    const OdGePoint3d p = drawnArc.evalPoint(t);
    EXPECT_NEAR((p - OdGePoint3d(0, 0, 5)).length(), 3.0, 1e-9);
    EXPECT_NEAR((p - OdGePoint3d(0, 0, 5)).dotProduct(tilt), 0.0, 1e-9);
  }

  // An arc by centre starts at its start vector and sweeps what it was given.
  a = arcOf([](OdGiWorldGeometry& g) {
    g.circularArc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, kPi / 2);
  });
  ASSERT_FALSE(a.isNull());
  // The start vector is Y, yet the start angle is a quarter turn, not zero: the angle is counted
  // from the X axis. Adding the quarter sweep ends at a half turn, which is the point (-1, 0, 0).
  EXPECT_NEAR(a->getStartAngle(), kPi / 2, 1e-12);
  EXPECT_NEAR(a->getSweepAngle(), kPi / 2, 1e-12);
  expectPoint(a->getEllipArc().startPoint(), 0, 1, 0);
  expectPoint(a->getEllipArc().endPoint(), -1, 0, 0);

  // Through three points: the half circle from (1,0) over (0,1) to (-1,0).
  a = arcOf([](OdGiWorldGeometry& g) {
    g.circularArc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
  });
  ASSERT_FALSE(a.isNull());
  expectPoint(a->getOrigin(), 0, 0, 0);
  EXPECT_NEAR(a->getPrimaryAxis(), 1.0, 1e-12);
  // The sign is dropped because the sweep may be stored in either direction; the midpoint check
  // that follows settles which half was kept.
  EXPECT_NEAR(std::fabs(a->getSweepAngle()), kPi, 1e-9);
  // Halfway between the end angles the arc must pass (0, 1, 0). The lower half circle has the same
  // ends, radius and sweep size, but would give (0, -1, 0).
  expectPoint(a->getEllipArc().evalPoint(0.5 * (a->getEllipArc().startAng() + a->getEllipArc().endAng())), 0, 1, 0);

  // Points in one line make a line string instead of an arc.
  std::vector<OdDgElementPtr> made = drawn([](OdGiWorldGeometry& g) {
    g.circularArc(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0));
  });
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0]->isKindOf(OdDgLineString3d::desc()));

  // The elliptical arc keeps both radii and its angles.
  const OdGeEllipArc3d e(OdGePoint3d(5, 0, 0), OdGeVector3d::kYAxis, -OdGeVector3d::kXAxis, 3.0, 1.0, 0.25, 2.0);
  a = arcOf([&](OdGiWorldGeometry& g) { g.ellipArc(e); });
  ASSERT_FALSE(a.isNull());
  EXPECT_DOUBLE_EQ(a->getPrimaryAxis(), 3.0);
  EXPECT_DOUBLE_EQ(a->getSecondaryAxis(), 1.0);
  EXPECT_NEAR(a->getStartAngle(), 0.25, 1e-12);
  EXPECT_NEAR(a->getSweepAngle(), 1.75, 1e-12);
  // Radii and angles alone would not reveal a lost rotation, so points at the start, inside and at
  // the end are compared too. The same parameter fits both curves because the start angle is kept.
  for (double t : {0.25, 1.0, 2.0})
  {
    const OdGePoint3d want = e.evalPoint(t), got = a->getEllipArc().evalPoint(t);
    expectPoint(got, want.x, want.y, want.z);
  }
}

TEST_F(DgWiresCollector, APushedMatrixReplacesTheLastAndAPopKeepsIt)
{
  // One collector serves the whole sequence, since the matrix under test is state that lives in it
  // between calls.
  OdWiresWorldGeometry_dgn wires(cell.get());
  OdGiWorldGeometry& g = wires.geometry();
  const OdGePoint3d seg[2] = {{0, 0, 0}, {1, 0, 0}};
  const OdGePoint3d run[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  g.pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  g.polyline(2, seg);
  g.pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(0, 5, 0)));
  g.polyline(2, seg);
  g.popModelTransform();
  // Drawn after the pop, yet still moved by the second matrix: vertex (1, 1, 0) is stored as (1,
  // 6, 0). The first matrix coming back would give (11, 1, 0), and no matrix at all (1, 1, 0).
  g.polyline(3, run);
  // The queries answer the identity whatever was pushed.
  EXPECT_TRUE(g.getModelToWorldTransform() == OdGeMatrix3d());
  EXPECT_TRUE(g.getWorldToModelTransform() == OdGeMatrix3d());
  const std::vector<OdDgElementPtr> made = children(*cell);
  ASSERT_EQ(made.size(), 3u);
  OdSmartPtr<OdDgLine3d> first = made[0], second = made[1];
  expectPoint(first->getStartPoint(), 10, 0, 0);
  expectPoint(first->getEndPoint(), 11, 0, 0);
  // Only the second offset applies. If matrices were multiplied together, this start point would
  // be (10, 5, 0).
  expectPoint(second->getStartPoint(), 0, 5, 0);
  expectPoint(second->getEndPoint(), 1, 5, 0);
  OdSmartPtr<OdDgLineString3d> ls = made[2];
  ASSERT_EQ(ls->getVerticesCount(), 3u);
  expectPoint(ls->getVertexAt(2), 1, 6, 0);
}

TEST_F(DgWiresCollector, TheWorldDrawFaceAnswersAStandardDisplay)
{
  OdWiresWorldGeometry_dgn wires(cell.get());
  OdGiWorldDraw& wd = wires;
  EXPECT_EQ(wd.regenType(), kOdGiStandardDisplay);
  EXPECT_FALSE(wd.regenAbort());
  EXPECT_EQ(wd.numberOfIsolines(), 4u);
  EXPECT_EQ(wd.deviation(kOdGiMaxDevForCurve, OdGePoint3d()), 0.0);
  EXPECT_EQ(wd.context(), nullptr);
  // The collector is its own raw geometry. The cast to the base matters, because a base subobject
  // can have a different address from the whole object.
  EXPECT_EQ(&wd.rawGeometry(), static_cast<OdGiGeometry*>(&wires));
}

TEST_F(DgWiresCollector, ACollectorWithoutCellOrOverAReadOnlyCellRaises)
{
  // Building a collector without a cell is accepted; the error is expected only when something is
  // drawn.
  OdWiresWorldGeometry_dgn none(nullptr);
  const OdGePoint3d seg[2] = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(solidstest::codeOf([&] { none.geometry().polyline(2, seg); }), eNullObjectPointer);
  // Degenerate curves make nothing rather than an element nobody can draw.
  OdWiresWorldGeometry_dgn wires(cell.get());
  wires.geometry().circle(OdGePoint3d(), 0.0, OdGeVector3d::kZAxis);
  // A zero-length normal defines no plane for the circle, while the call before it fails on the
  // radius instead.
  wires.geometry().circle(OdGePoint3d(), 1.0, OdGeVector3d());
  EXPECT_TRUE(children(*cell).empty());
}

TEST_F(DgWiresCollector, ElementsDrawnIntoTheCollectorComeBackAsTheirWires)
{
  // Neither source element is added to a model; drawing them is enough to create the wires in the
  // cell.
  OdSmartPtr<OdDgArc3d> arc = OdDgArc3d::createObject();
  arc->setOrigin(OdGePoint3d(3, 4, 5));
  arc->setPrimaryAxis(2.0);
  arc->setSecondaryAxis(1.0);
  arc->setStartAngle(0.5);
  arc->setSweepAngle(2.0);
  // A quaternion holds half the angle, so this turns the arc by 0.6 radians about X and lifts it
  // out of the XY plane. A collector that ignored the rotation would then fail the point
  // comparison.
  arc->setRotation(OdGeQuaternion(std::cos(0.3), std::sin(0.3), 0.0, 0.0));
  OdSmartPtr<OdDgLineString3d> run = OdDgLineString3d::createObject();
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 1)})
    ASSERT_EQ(run->addVertex(p), eOk);
  OdWiresWorldGeometry_dgn wires(cell.get());
  // The collector is passed as the world-draw context itself, so the element's own drawing code
  // reaches the wires through it. True means that no per-viewport drawing is needed.
  EXPECT_TRUE(arc->worldDraw(&wires));
  EXPECT_TRUE(run->worldDraw(&wires));
  const std::vector<OdDgElementPtr> made = children(*cell);
  ASSERT_EQ(made.size(), 2u);
  ASSERT_TRUE(made[0]->isKindOf(OdDgArc3d::desc()));
  const OdGeEllipArc3d want = arc->getEllipArc(), got = OdSmartPtr<OdDgArc3d>(made[0])->getEllipArc();
  // Points are matched by fraction of the sweep, not by angle, so the copy may count its angles
  // from another axis. For the source arc, 0.5 gives 0.5 + 0.5 * 2.0 = 1.5. The direction still
  // has to agree.
  for (double f : {0.0, 0.25, 0.5, 1.0})
  {
    const double t = want.startAng() + f * (want.endAng() - want.startAng());
    const double u = got.startAng() + f * (got.endAng() - got.startAng());
    EXPECT_TRUE(want.evalPoint(t).isEqualTo(got.evalPoint(u), OdGeTol(1e-9)));
  }
  ASSERT_TRUE(made[1]->isKindOf(OdDgLineString3d::desc()));
  OdSmartPtr<OdDgLineString3d> back = made[1];
  ASSERT_EQ(back->getVerticesCount(), 3u);
  expectPoint(back->getVertexAt(2), 1, 1, 1);
}
