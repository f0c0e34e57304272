#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgGraphicsElementPE.h"
#include "OdGeMatrix3d.h"
#include "OdRxObjectImpl.h"
#include "SurfaceFixtures.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgBSplineSurfaceImpl.h"
#include "geometry/DgBrepBuilderData.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgEditorServices.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgSurfaceTess.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace surftest;

namespace
{
class Surface : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  Stubs stubs;
};

std::vector<OdUInt8> recordOf(const OdDgElement& e)
{
  OdDgByteArray r;
  e.writeRecord(r);
  return r;
}
} // namespace

TEST_F(Surface, NewSurfaceWritesItsDefaultWords)
{
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
  const std::vector<OdUInt8> r = recordOf(*s);
  ASSERT_EQ(r.size(), 36u + 72 + 36);
  const OdUInt32 expect[9] = {0x20, 0, 0, 10, 0, 0, 0, 10, 0};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(getU32(r, 108 + 4 * i), expect[i]) << i;
  EXPECT_TRUE(s->is3d());
  // Without components there is no definition.
  OdGePoint3d p;
  EXPECT_EQ(s->evaluatePoint(0, 0, p), eDegenerateGeometry);
  OdInt32 n = 0;
  EXPECT_EQ(s->numControlPointsInU(n), eDegenerateGeometry);
  OdGeExtents3d ext;
  EXPECT_EQ(s->subGetGeomExtents(ext), eInvalidExtents);
}

TEST_F(Surface, NewSurfaceTakesItsFirstDefinitionWithoutComponents)
{
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
  OdGePoint3dArray poles;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i)
      poles.append(OdGePoint3d(i, j, i * j));
  // A refused definition leaves it without one.
  EXPECT_NE(s->setBSplineSurfaceData(2, 2, false, false, false, 3, 2, OdGePoint3dArray(), OdGeDoubleArray(),
                                     OdGeKnotVector(), OdGeKnotVector()),
            eOk);
  OdInt32 n = 0;
  EXPECT_EQ(s->numControlPointsInU(n), eDegenerateGeometry);
  ASSERT_EQ(s->setBSplineSurfaceData(2, 2, false, false, false, 3, 2, poles, OdGeDoubleArray(), OdGeKnotVector(),
                                     OdGeKnotVector()),
            eOk);
  ASSERT_EQ(s->numControlPointsInU(n), eOk);
  EXPECT_EQ(n, 3);
  OdGePoint3d p;
  ASSERT_EQ(s->evaluatePoint(1, 1, p), eOk);
  EXPECT_LT(p.distanceTo(OdGePoint3d(2, 1, 2)), 1e-12);
  // Without a database there are no components to write it into.
  EXPECT_TRUE(s->isWriteBackPending());
  EXPECT_EQ(s->addBoundary({OdGePoint2d(0.1, 0.1), OdGePoint2d(0.9, 0.1), OdGePoint2d(0.5, 0.9)}), eOk);
  EXPECT_EQ(s->getBoundariesCount(), 1u);
}

TEST_F(Surface, LoadsItsComponentsAndEvaluates)
{
  SurfaceFixture fixture = bicubic();
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  const std::vector<OdUInt8> before = recordOf(*s);
  OdInt32 nu = 0, nv = 0;
  OdGePoint3dArray poles;
  ASSERT_EQ(s->getControlPoints(nu, nv, poles), eOk);
  EXPECT_EQ(nu, 4);
  EXPECT_EQ(nv, 4);
  OdGePoint3d last;
  ASSERT_EQ(s->getControlPointAt(3, 3, last), eOk);
  EXPECT_EQ(last, OdGePoint3d(3, 3, 0));
  EXPECT_EQ(s->getControlPointAt(4, 0, last), eInvalidIndex);
  double w = 0;
  EXPECT_EQ(s->getWeightAt(0, 0, w), eInvalidInput);
  EXPECT_EQ(s->getWeightAt(99, 0, w), eInvalidInput);

  // Corners of a Bezier patch are its corner poles; the middle bulges.
  OdGePoint3d p;
  ASSERT_EQ(s->evaluatePoint(1, 1, p), eOk);
  EXPECT_LT(p.distanceTo(OdGePoint3d(3, 3, 0)), 1e-12);
  ASSERT_EQ(s->evaluatePoint(0.5, 0.5, p), eOk);
  EXPECT_NEAR(p.z, 2.0 * 0.75 * 0.75, 1e-12);
  // The envelope: 1e-13 outside passes, 1e-11 outside is refused.
  EXPECT_EQ(s->evaluatePoint(1 + 1e-13, 0.5, p), eOk);
  OdGePoint3d untouched(7, 7, 7);
  EXPECT_EQ(s->evaluatePoint(1 + 1e-11, 0.5, untouched), eInvalidInput);
  EXPECT_EQ(untouched, OdGePoint3d(7, 7, 7));
  EXPECT_EQ(s->evaluatePoint(std::nan(""), 0.5, untouched), eInvalidInput);
  OdGeVector3d n;
  ASSERT_EQ(s->evaluateNormal(0.5, 0.5, n), eOk);
  EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
  double u = 0, v = 0;
  ASSERT_EQ(s->evaluatePoint(0.3, 0.6, p), eOk);
  ASSERT_EQ(s->getParameterOfPoint(p, u, v), eOk);
  EXPECT_NEAR(u, 0.3, 1e-8);
  EXPECT_NEAR(v, 0.6, 1e-8);
  OdInt32 knots = 0;
  ASSERT_EQ(s->numKnotsInU(knots), eOk);
  EXPECT_EQ(knots, 8);
  // Reading never changes the stored element.
  EXPECT_EQ(recordOf(*s), before);
  EXPECT_FALSE(s->isWriteBackPending());
}

TEST_F(Surface, ComponentsThatDoNotFitGiveNoDefinition)
{
  struct Case
  {
    const char* what;
    std::function<void(SurfaceFixture&)> spoil;
  } cases[] = {
      {"rows of different length", [](SurfaceFixture& s) { s.numU = 3; s.poles.resize(9, OdGePoint3d()); s.numV = 3; }},
      {"knot count beyond the knots", [](SurfaceFixture& s) { s.uKnots = {0.5}; s.uKnotWord = 0xFFFF; }},
      {"decreasing knots", [](SurfaceFixture& s) { s.numU = 6; s.poles.resize(24, OdGePoint3d(1, 1, 1)); s.uKnots = {0.6, 0.3}; s.vKnots = {0.1}; s.vKnotWord = 4; }},
      {"knots claimed, none there", [](SurfaceFixture& s) { s.uKnotWord = 3; }},
      {"rational without weights", [](SurfaceFixture& s) { s.rational = true; s.weights.clear(); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SurfaceFixture fixture = bicubic();
    c.spoil(fixture);
    if (fixture.rational && fixture.weights.empty())
    {
      // Weights components missing altogether.
      fixture.rational = false;
      OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
      OdUInt32 words[9];
      s->getHeaderWords(words);
      words[0] |= 0x80;
      ASSERT_EQ(s->setHeaderWords(words), eOk);
      OdGePoint3d p;
      EXPECT_EQ(s->evaluatePoint(0, 0, p), eDegenerateGeometry);
      continue;
    }
    OdSmartPtr<OdDgBSplineSurface> s;
    if (std::string(c.what) == "rows of different length")
    {
      // Three rows, the last one short.
      s = makeSurface(stubs, fixture);
      OdDgElementPtr shortRow =
          stubs.make<OdDgBSplinePoles3d>(record(21, true, false, polesFields({OdGePoint3d(), OdGePoint3d()})));
      s->appendChildId(shortRow->elementId());
    }
    else
      s = makeSurface(stubs, fixture);
    OdGePoint3d p;
    EXPECT_EQ(s->evaluatePoint(0, 0, p), eDegenerateGeometry);
    OdGePoint3dArray poles;
    OdInt32 nu, nv;
    EXPECT_EQ(s->getControlPoints(nu, nv, poles), eDegenerateGeometry);
    OdGeExtents3d ext;
    EXPECT_EQ(s->subGetGeomExtents(ext), eInvalidExtents);
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(s->worldDraw(&draw));
    EXPECT_TRUE(draw.drawn().empty());
  }
}

TEST_F(Surface, APoleThatIsNotANumberIsKeptButGivesNoGeometry)
{
  SurfaceFixture fixture = bicubic();
  fixture.poles[5].y = std::nan("");
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  // The poles come back as their components hold them.
  OdGePoint3dArray poles;
  OdInt32 nu = 0, nv = 0;
  ASSERT_EQ(s->getControlPoints(nu, nv, poles), eOk);
  ASSERT_EQ(poles.size(), 16u);
  EXPECT_TRUE(std::isnan(poles[5].y));
  EXPECT_EQ(poles[6], fixture.poles[6]);
  // Nothing is evaluated, measured or drawn from them.
  OdGePoint3d p;
  EXPECT_EQ(s->evaluatePoint(0.5, 0.5, p), eDegenerateGeometry);
  OdGeExtents3d ext;
  EXPECT_EQ(s->subGetGeomExtents(ext), eInvalidExtents);
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(s->worldDraw(&draw));
  EXPECT_TRUE(draw.drawn().empty());
}

TEST_F(Surface, DefinitionChangesAreAllOrNothing)
{
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, bicubic());
  OdGePoint3d before;
  ASSERT_EQ(s->evaluatePoint(0.5, 0.5, before), eOk);
  // Too few poles for the order: refused by the build, nothing changes.
  OdGePoint3dArray three;
  three.resize(3, OdGePoint3d(1, 2, 3));
  EXPECT_NE(s->setControlPoints(3, 1, three), eOk);
  OdInt32 nu = 0;
  ASSERT_EQ(s->numControlPointsInU(nu), eOk);
  EXPECT_EQ(nu, 4);
  OdGePoint3d after;
  ASSERT_EQ(s->evaluatePoint(0.5, 0.5, after), eOk);
  EXPECT_EQ(after, before);
  EXPECT_EQ(s->setControlPointAt(0, 4, OdGePoint3d()), eInvalidIndex);
  // A NaN pole fails the build and is not kept.
  EXPECT_NE(s->setControlPointAt(1, 1, OdGePoint3d(std::nan(""), 0, 0)), eOk);
  ASSERT_EQ(s->getControlPointAt(1, 1, after), eOk);
  EXPECT_EQ(after, OdGePoint3d(1, 1, 2));
  // Orders below 2 keep the stored order; 33 stores 31, 34 wraps to 0.
  OdUInt8 ou, ov;
  bool rational, cu, cv;
  OdInt32 nU, nV;
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  OdGeKnotVector ku, kv;
  ASSERT_EQ(s->getBSplineSurfaceData(ou, ov, rational, cu, cv, nU, nV, poles, weights, ku, kv), eOk);
  ASSERT_EQ(s->setBSplineSurfaceData(1, 0, rational, cu, cv, nU, nV, poles, weights, OdGeKnotVector(), OdGeKnotVector()), eOk);
  OdUInt8 order = 0;
  s->getOrderU(order);
  EXPECT_EQ(order, 4);
  s->getOrderV(order);
  EXPECT_EQ(order, 4);
  OdGePoint3dArray many;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 34; ++i)
      many.append(OdGePoint3d(i, j, (i * j) % 3));
  ASSERT_EQ(s->setBSplineSurfaceData(33, 4, false, false, false, 34, 4, many, weights, OdGeKnotVector(), OdGeKnotVector()),
            eOk);
  s->getOrderU(order);
  EXPECT_EQ(order, 33);
  ASSERT_EQ(s->setBSplineSurfaceData(34, 4, false, false, false, 34, 4, many, weights, OdGeKnotVector(), OdGeKnotVector()),
            eOk);
  s->getOrderU(order);
  EXPECT_EQ(order, 2);
}

TEST_F(Surface, RationalWeightsAndPoleGridChanges)
{
  SurfaceFixture fixture = bicubic();
  fixture.rational = true;
  fixture.weights.assign(16, 1.0);
  fixture.weights[5] = 2.0;
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  double w = 0;
  ASSERT_EQ(s->getWeightAt(1, 1, w), eOk);
  EXPECT_EQ(w, 2.0);
  EXPECT_EQ(s->getWeightAt(4, 0, w), eInvalidIndex);
  ASSERT_EQ(s->setWeightAt(1, 1, 3.0), eOk);
  EXPECT_EQ(s->setWeightAt(1, 1, -1.0), eInvalidInput); // refused by the build
  ASSERT_EQ(s->getWeightAt(1, 1, w), eOk);
  EXPECT_EQ(w, 3.0);
  // The same grid size keeps the weights; another size drops them.
  OdInt32 nu, nv;
  OdGePoint3dArray poles;
  ASSERT_EQ(s->getControlPoints(nu, nv, poles), eOk);
  ASSERT_EQ(s->setControlPoints(4, 4, poles), eOk);
  bool rational = false;
  s->isRational(rational);
  EXPECT_TRUE(rational);
  OdGePoint3dArray wider;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i)
      wider.append(OdGePoint3d(i, j, 0));
  ASSERT_EQ(s->setControlPoints(5, 4, wider), eOk);
  s->isRational(rational);
  EXPECT_FALSE(rational);
  EXPECT_EQ(s->getWeightAt(0, 0, w), eInvalidInput);
}

TEST_F(Surface, EditsInPlaceReachTheComponents)
{
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, bicubic());
  ASSERT_EQ(s->setControlPointAt(2, 1, OdGePoint3d(2, 1, 9)), eOk);
  EXPECT_FALSE(s->isWriteBackPending());
  // The second row's component holds the moved pole.
  OdDgElementPtr row = s->childIds()[1].openObject();
  ASSERT_TRUE(row.get());
  EXPECT_EQ(static_cast<OdDgBSplinePolesElement*>(row.get())->getPole(2), OdGePoint3d(2, 1, 9));
  // A transformation moves the poles (and the components with them).
  ASSERT_EQ(s->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
  OdDgElementPtr first = s->childIds()[0].openObject();
  EXPECT_EQ(static_cast<OdDgBSplinePolesElement*>(first.get())->getPole(0), OdGePoint3d(10, 0, 0));
  OdGePoint3d p;
  ASSERT_EQ(s->evaluatePoint(0, 0, p), eOk);
  EXPECT_EQ(p, OdGePoint3d(10, 0, 0));
  // Rows of another length are rebuilt around their new poles, and the
  // knots component takes the knot vector of the new grid.
  OdGePoint3dArray wider;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i)
      wider.append(OdGePoint3d(i, j, j == 2 ? 1 : 0));
  ASSERT_EQ(s->setControlPoints(5, 4, wider), eOk);
  EXPECT_FALSE(s->isWriteBackPending());
  std::size_t rows = 0;
  for (const OdDgElementId& id : s->childIds())
  {
    OdDgElementPtr kid = id.openObject();
    if (auto* poles = dynamic_cast<OdDgBSplinePolesElement*>(kid.get()))
    {
      ASSERT_EQ(poles->getNumPoles(), 5u);
      EXPECT_EQ(poles->getPole(4), wider[rows * 5 + 4]);
      ++rows;
    }
    else if (auto* knots = dynamic_cast<OdDgBSplineKnots*>(kid.get()))
    {
      OdUInt32 w[9];
      s->getHeaderWords(w);
      EXPECT_EQ(knots->getNumKnots(), w[2] + w[6]);
    }
  }
  EXPECT_EQ(rows, 4u);
}

TEST_F(Surface, BoundariesLoadByNumberAndEditAsLoops)
{
  SurfaceFixture fixture = flatPatch();
  const std::vector<OdGePoint2d> tri = {OdGePoint2d(.1, .1), OdGePoint2d(.4, .1), OdGePoint2d(.2, .4)};
  const std::vector<OdGePoint2d> two = {OdGePoint2d(.6, .6), OdGePoint2d(.7, .7)};
  // Numbers 5, 2, 5: two loops, the first joined from both number-5
  // pieces; a lone piece of two points gives no loop.
  fixture.boundaries = {{5, tri}, {2, tri}, {5, {OdGePoint2d(.3, .3)}}, {9, two}};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  ASSERT_EQ(s->getBoundariesCount(), 2u);
  std::vector<OdGePoint2d> loop;
  ASSERT_EQ(s->getBoundary(0, loop), eOk);
  EXPECT_EQ(loop.size(), 4u);
  EXPECT_EQ(s->getBoundary(2, loop), eInvalidIndex);
  EXPECT_EQ(s->addBoundary(two), eInvalidInput);
  EXPECT_EQ(s->getBoundariesCount(), 2u);
  ASSERT_EQ(s->addBoundary(tri), eOk);
  EXPECT_EQ(s->getBoundariesCount(), 3u);
  EXPECT_EQ(s->setBoundary(7, tri), eInvalidIndex);
  EXPECT_EQ(s->setBoundary(0, two), eInvalidInput);
  ASSERT_EQ(s->removeBoundary(0), eOk);
  EXPECT_EQ(s->getBoundariesCount(), 2u);
}

TEST_F(Surface, LongLoopsAreWrittenIn151PointPieces)
{
  SurfaceFixture fixture = flatPatch();
  fixture.boundaries = {{1, {OdGePoint2d(.1, .1), OdGePoint2d(.4, .1), OdGePoint2d(.2, .4)}}};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  for (std::size_t n : {151u, 152u, 303u})
  {
    SCOPED_TRACE(n);
    std::vector<OdGePoint2d> ring;
    for (std::size_t k = 0; k < n; ++k)
      ring.emplace_back(0.5 + 0.3 * std::cos(k * 6.283 / n), 0.5 + 0.3 * std::sin(k * 6.283 / n));
    ASSERT_EQ(s->setBoundary(0, ring), eOk);
    // Without a database no new component can be made: only the 151 fits.
    if (n == 151)
    {
      EXPECT_FALSE(s->isWriteBackPending());
      std::vector<std::size_t> sizes;
      for (const OdDgElementId& id : s->childIds())
        if (OdDgBSplineBoundary* b = dynamic_cast<OdDgBSplineBoundary*>(id.openObject().get()))
          if (!id.isErased())
            sizes.push_back(b->getVerticesCount());
      EXPECT_EQ(sizes, std::vector<std::size_t>{151});
    }
    else
      EXPECT_TRUE(s->isWriteBackPending());
    std::vector<OdGePoint2d> back;
    ASSERT_EQ(s->getBoundary(0, back), eOk);
    EXPECT_EQ(back.size(), n);
  }
}

TEST_F(Surface, DrawsAShellOnTheSurfaceAndGivesExtents)
{
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, bicubic());
  const std::vector<OdUInt8> before = recordOf(*s);
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(s->worldDraw(&draw));
  ASSERT_EQ(draw.count("shell"), 1u);
  const dgntest::DrawnPrimitive& shell = draw.drawn()[0];
  ASSERT_FALSE(shell.faces.empty());
  // Every vertex lies on the surface, inside the pole box.
  for (const OdGePoint3d& p : shell.points)
  {
    double u, v;
    ASSERT_EQ(s->getParameterOfPoint(p, u, v), eOk);
    OdGePoint3d q;
    ASSERT_EQ(s->evaluatePoint(u, v, q), eOk);
    EXPECT_LT(q.distanceTo(p), 1e-7);
    EXPECT_GE(p.x, -1e-12);
    EXPECT_LE(p.x, 3 + 1e-12);
  }
  OdGeExtents3d ext;
  ASSERT_EQ(s->subGetGeomExtents(ext), eOk);
  EXPECT_LT(ext.minPoint().distanceTo(OdGePoint3d(0, 0, 0)), 1e-12);
  EXPECT_LT(ext.maxPoint().distanceTo(OdGePoint3d(3, 3, 0)), 1e-12);
  EXPECT_EQ(s->subSetAttributes(nullptr) & 0x40, 0x40u);
  EXPECT_EQ(recordOf(*s), before);
}

TEST_F(Surface, ExplodeGeometryFollowsRuleLinesAndBoundaries)
{
  // Rule lines: 2 in U (none drawn), 3 in V (one u line in the middle).
  SurfaceFixture fixture = flatPatch();
  fixture.rules[0] = 2;
  fixture.rules[1] = 3;
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  std::vector<OdGeNurbCurve3d> curves;
  std::vector<std::vector<OdGePoint3d>> outlines;
  ASSERT_TRUE(s->getExplodeGeometry(curves, outlines));
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_LT(curves[0].evalPoint(curves[0].knots()[1]).distanceTo(OdGePoint3d(1, 0, 0)), 1e-12);
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0].size(), 20u);
  OdGeInterval untrimmed;
  curves[0].getInterval(untrimmed);

  // A hole leaves the rule line whole, the full isoparametric curve, and
  // adds its outline.
  fixture.rules[1] = 3;
  fixture.boundaries = {{1, {OdGePoint2d(.25, .25), OdGePoint2d(.75, .25), OdGePoint2d(.75, .75), OdGePoint2d(.25, .75)}}};
  OdSmartPtr<OdDgBSplineSurface> holed = makeSurface(stubs, fixture);
  curves.clear();
  outlines.clear();
  ASSERT_TRUE(holed->getExplodeGeometry(curves, outlines));
  ASSERT_EQ(curves.size(), 1u);
  OdGeInterval whole;
  curves[0].getInterval(whole);
  EXPECT_NEAR(whole.lowerBound(), untrimmed.lowerBound(), 1e-12);
  EXPECT_NEAR(whole.upperBound(), untrimmed.upperBound(), 1e-12);
  EXPECT_LT(whole.lowerBound(), 0.25);
  EXPECT_GT(whole.upperBound(), 0.75);
  // Only the hole's outline: the rectangle is no boundary of its own when
  // the loops stay as many as they were.
  ASSERT_EQ(outlines.size(), 1u);
  ASSERT_EQ(outlines[0].size(), 20u);
  for (const OdGePoint3d& p : outlines[0])
  {
    EXPECT_GE(p.x, 0.5 - 1e-9);
    EXPECT_LE(p.x, 1.5 + 1e-9);
  }
  // Rule counts 0, 1, 2: outlines only.
  for (OdUInt32 r : {0u, 1u, 2u})
  {
    fixture.rules[0] = fixture.rules[1] = r;
    fixture.boundaries.clear();
    OdSmartPtr<OdDgBSplineSurface> plain = makeSurface(stubs, fixture);
    curves.clear();
    outlines.clear();
    ASSERT_TRUE(plain->getExplodeGeometry(curves, outlines));
    EXPECT_TRUE(curves.empty());
    EXPECT_EQ(outlines.size(), 1u);
  }
}

TEST_F(Surface, CopiesKeepTheirOwnDefinition)
{
  OdSmartPtr<OdDgBSplineSurface> a = makeSurface(stubs, bicubic());
  OdGePoint3d p;
  ASSERT_EQ(a->evaluatePoint(0, 0, p), eOk);
  OdSmartPtr<OdDgBSplineSurface> b = OdDgBSplineSurface::createObject();
  b->copyRecordFrom(*a);
  b->setOpenMode(kDgForWrite);
  OdInt32 nu, nv;
  OdGePoint3dArray poles;
  ASSERT_EQ(b->getControlPoints(nu, nv, poles), eOk);
  EXPECT_EQ(nu, 4);
}

TEST_F(Surface, WireframeDrawsClippedRuleLinesAndBoundaries)
{
  SurfaceFixture fixture = flatPatch();
  fixture.rules[0] = fixture.rules[1] = 5;
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  dgntest::RecordingDraw draw;
  s->drawTrimmedSurfaceWireframe(&draw);
  // Three lines each way at the quarter points, one piece each; the
  // rectangle, with its twelve crossings, as 16 x 100 + 1 points.
  EXPECT_EQ(draw.count("nurbs"), 6u);
  ASSERT_EQ(draw.count("polyline"), 1u);
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
  {
    if (p.kind == "polyline")
    {
      EXPECT_EQ(p.points.size(), 1601u);
    }
  }

  // A double interior knot at 0.5 in V splits every u line at it.
  SurfaceFixture cubic;
  cubic.orderU = 2;
  cubic.orderV = 4;
  cubic.numU = 2;
  cubic.numV = 6;
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 2; ++i)
      cubic.poles.emplace_back(i, j, j % 2);
  cubic.vKnots = {0.5, 0.5};
  cubic.rules[0] = 2;
  cubic.rules[1] = 3;
  OdSmartPtr<OdDgBSplineSurface> k = makeSurface(stubs, cubic);
  dgntest::RecordingDraw draw2;
  k->drawTrimmedSurfaceWireframe(&draw2);
  EXPECT_EQ(draw2.count("nurbs"), 2u);
  // Rule counts of 2 or less draw only the boundaries.
  fixture.rules[0] = fixture.rules[1] = 2;
  OdSmartPtr<OdDgBSplineSurface> none = makeSurface(stubs, fixture);
  dgntest::RecordingDraw draw3;
  none->drawTrimmedSurfaceWireframe(&draw3);
  EXPECT_EQ(draw3.count("nurbs"), 0u);
  EXPECT_EQ(draw3.count("polyline"), 1u);
}

#include "OdGeNurbCurve2d.h"

namespace
{
double signedArea(const OdDgBrepLoop& loop)
{
  std::vector<OdGePoint2d> pts;
  for (const OdDgBrepCoedge& c : loop.coedges)
    for (int i = 0; i + 1 < c.paramCurve->numControlPoints(); ++i)
      pts.push_back(c.paramCurve->controlPointAt(i));
  double a = 0;
  for (std::size_t i = 0; i < pts.size(); ++i)
    a += pts[i].x * pts[(i + 1) % pts.size()].y - pts[(i + 1) % pts.size()].x * pts[i].y;
  return a / 2;
}
} // namespace

TEST_F(Surface, BrepDataFacesLoopsAndScale)
{
  // The flat patch is 2 by 3 (by 0): its extents' diagonal is sqrt(13).
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, flatPatch());
  OdDgBrepBuilderInitialData data;
  double scale = 0;
  ASSERT_TRUE(odDgBSplineSurfaceBrepBuilderData(s.get(), data, scale));
  EXPECT_NEAR(scale, std::sqrt(13.0), 1e-12);
  ASSERT_EQ(data.complexes.size(), 1u);
  ASSERT_EQ(data.complexes[0].size(), 1u);
  const std::vector<OdDgBrepFace>& shell = data.complexes[0][0].faces;
  ASSERT_EQ(shell.size(), 1u);
  ASSERT_EQ(shell[0].loops.size(), 1u);
  EXPECT_EQ(shell[0].loops[0].coedges.size(), 4u);
  EXPECT_GT(signedArea(shell[0].loops[0]), 0);
  EXPECT_EQ(data.edges.size(), 4u);
  EXPECT_EQ(shell[0].surface.kind, OdDgBrepSurface::kNurbs);
  // Control points divided by the scale.
  EXPECT_NEAR(shell[0].surface.nurbs->controlPointAt(1, 1).distanceTo(OdGePoint3d(2, 3, 0) / scale), 0, 1e-12);

  // A hole given counter-clockwise comes out clockwise, its collinear
  // points and its sharp turns as they should split.
  SurfaceFixture fixture = flatPatch();
  fixture.boundaries = {{1, {OdGePoint2d(.2, .2), OdGePoint2d(.5, .2), OdGePoint2d(.8, .2), OdGePoint2d(.8, .8),
                          OdGePoint2d(.2, .8)}}};
  OdSmartPtr<OdDgBSplineSurface> holed = makeSurface(stubs, fixture);
  OdDgBrepBuilderInitialData d2;
  ASSERT_TRUE(odDgBSplineSurfaceBrepBuilderData(holed.get(), d2, scale));
  const std::vector<OdDgBrepFace>& sh = d2.complexes[0][0].faces;
  ASSERT_EQ(sh.size(), 1u);
  ASSERT_EQ(sh[0].loops.size(), 2u);
  EXPECT_GT(signedArea(sh[0].loops[0]), 0);
  EXPECT_LT(signedArea(sh[0].loops[1]), 0);
  // Four straight sides: the collinear point at (.5, .2) joins its side.
  EXPECT_EQ(sh[0].loops[1].coedges.size(), 4u);

  // A clockwise outline kept inside comes out counter-clockwise.
  fixture.trimInside = true;
  fixture.boundaries = {{1, {OdGePoint2d(.2, .2), OdGePoint2d(.2, .8), OdGePoint2d(.8, .8), OdGePoint2d(.8, .2)}}};
  OdSmartPtr<OdDgBSplineSurface> kept = makeSurface(stubs, fixture);
  OdDgBrepBuilderInitialData d3;
  ASSERT_TRUE(odDgBSplineSurfaceBrepBuilderData(kept.get(), d3, scale));
  ASSERT_EQ(d3.complexes[0][0].faces.size(), 1u);
  EXPECT_GT(signedArea(d3.complexes[0][0].faces[0].loops[0]), 0);

  // Null and other kinds; a surface without definition gives false.
  EXPECT_FALSE(odDgBSplineSurfaceBrepBuilderData(nullptr, d3, scale));
  OdSmartPtr<OdDgBSplineBoundary> b = OdDgBSplineBoundary::createObject();
  EXPECT_THROW(odDgBSplineSurfaceBrepBuilderData(b.get(), d3, scale), OdError);
  OdSmartPtr<OdDgBSplineSurface> empty = OdDgBSplineSurface::createObject();
  const std::size_t before = d3.complexes.size();
  EXPECT_FALSE(odDgBSplineSurfaceBrepBuilderData(empty.get(), d3, scale));
  EXPECT_EQ(d3.complexes.size(), before);
}

TEST_F(Surface, BoundaryLoopsForBrepDataAreTakenAsStored)
{
  typedef std::vector<OdGePoint2d> Loop;
  const Loop inner = {OdGePoint2d(.2, .2), OdGePoint2d(.6, .2), OdGePoint2d(.6, .6)};
  // Points on one line: no check drops it here.
  const Loop flat = {OdGePoint2d(.1, .1), OdGePoint2d(.2, .2), OdGePoint2d(.3, .3)};
  struct Case
  {
    const char* what;
    bool trimInside;
    std::vector<Loop> boundaries;
    bool rectangle; // the rectangle comes first
  } cases[] = {
      {"nothing stored, flag clear", false, {}, true},
      {"nothing stored, flag set", true, {}, true},
      {"flag clear: the rectangle, then the boundaries", false, {inner, flat}, true},
      {"flag set: the boundaries alone", true, {inner, flat}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SurfaceFixture fixture = flatPatch();
    fixture.trimInside = c.trimInside;
    // Each boundary under a number of its own.
    for (const Loop& b : c.boundaries)
      fixture.boundaries.push_back({OdUInt32(fixture.boundaries.size() + 1), b});
    OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
    OdGeNurbSurface nurbs;
    s->getNurbSurface(nurbs);
    OdGeInterval iu, iv;
    nurbs.getEnvelope(iu, iv);
    const Loop rect = {OdGePoint2d(iu.lowerBound(), iv.lowerBound()), OdGePoint2d(iu.lowerBound(), iv.upperBound()),
                       OdGePoint2d(iu.upperBound(), iv.upperBound()), OdGePoint2d(iu.upperBound(), iv.lowerBound())};
    std::vector<Loop> expected;
    if (c.rectangle)
      expected.push_back(rect);
    expected.insert(expected.end(), c.boundaries.begin(), c.boundaries.end());
    bool used = !c.rectangle;
    std::vector<Loop> loops;
    NURBSTools2::collectBoundaryLoops(*s, nurbs, used, loops);
    EXPECT_EQ(used, c.rectangle);
    ASSERT_EQ(loops.size(), expected.size());
    for (std::size_t i = 0; i < loops.size(); ++i)
    {
      ASSERT_EQ(loops[i].size(), expected[i].size()) << i;
      for (std::size_t k = 0; k < loops[i].size(); ++k)
        EXPECT_TRUE(loops[i][k].isEqualTo(expected[i][k])) << i << ":" << k;
    }
  }
}

TEST_F(Surface, ABoundaryTurningMoreThan45DegreesStartsANewCoedge)
{
  // Two outlines kept inside, each with two stretches that rise (or fall)
  // in both coordinates over two steps. In the first every such bend turns
  // by about 70 degrees, in the second by about 30. Where the loop starts
  // is the clipper's choice, so two bends: at most one of them can be the
  // start.
  struct Case
  {
    const char* what;
    std::vector<OdGePoint2d> outline;
    int longest; // points of the longest coedge
    std::size_t coedges; // 0: not checked
  } cases[] = {
      {"sharp bends: every side its own straight coedge",
       {OdGePoint2d(.1, .1), OdGePoint2d(.5, .1), OdGePoint2d(.8, .15), OdGePoint2d(.85, .45), OdGePoint2d(.5, .45),
        OdGePoint2d(.3, .5), OdGePoint2d(.25, .9), OdGePoint2d(.1, .9)},
       2, 8},
      {"gentle bends: polyline coedges",
       {OdGePoint2d(.1, .1), OdGePoint2d(.5, .1), OdGePoint2d(.7, .2), OdGePoint2d(.85, .45), OdGePoint2d(.5, .45),
        OdGePoint2d(.35, .6), OdGePoint2d(.25, .9), OdGePoint2d(.1, .9)},
       3, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SurfaceFixture fixture = flatPatch();
    fixture.trimInside = true;
    fixture.boundaries = {{1, c.outline}};
    OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
    OdDgBrepBuilderInitialData data;
    double scale = 0;
    ASSERT_TRUE(odDgBSplineSurfaceBrepBuilderData(s.get(), data, scale));
    ASSERT_EQ(data.complexes[0][0].faces.size(), 1u);
    ASSERT_EQ(data.complexes[0][0].faces[0].loops.size(), 1u);
    const OdDgBrepLoop& loop = data.complexes[0][0].faces[0].loops[0];
    int longest = 0;
    for (const OdDgBrepCoedge& e : loop.coedges)
      longest = std::max(longest, e.paramCurve->numControlPoints());
    EXPECT_EQ(longest, c.longest);
    if (c.coedges)
    {
      EXPECT_EQ(loop.coedges.size(), c.coedges);
    }
    EXPECT_EQ(data.edges.size(), loop.coedges.size());
  }
}

TEST_F(Surface, BrepDataOfAClosedSurfaceSharesTheSeam)
{
  // A cylinder closed in U: four rows around (order 2, closed), two rows
  // up. Its rectangle's edges u = upper and u = lower are one edge.
  SurfaceFixture fixture;
  fixture.orderU = 2;
  fixture.orderV = 2;
  fixture.numU = 4;
  fixture.numV = 2;
  fixture.closedU = true;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      fixture.poles.emplace_back(std::cos(i * M_PI / 2), std::sin(i * M_PI / 2), j);
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  OdDgBrepBuilderInitialData data;
  double scale = 0;
  ASSERT_TRUE(odDgBSplineSurfaceBrepBuilderData(s.get(), data, scale));
  const OdDgBrepLoop& loop = data.complexes[0][0].faces[0].loops[0];
  ASSERT_EQ(loop.coedges.size(), 4u);
  int reversed = 0;
  std::vector<OdUInt32> edges;
  for (const OdDgBrepCoedge& c : loop.coedges)
  {
    reversed += c.reversed ? 1 : 0;
    edges.push_back(c.edge);
  }
  EXPECT_EQ(reversed, 1);
  std::sort(edges.begin(), edges.end());
  EXPECT_EQ(std::unique(edges.begin(), edges.end()) - edges.begin(), 3);
  EXPECT_EQ(data.edges.size(), 3u);
}

TEST_F(Surface, AClosedDirectionIsBuiltClampedAndMeetsItself)
{
  // A quadratic ring closed in U (six poles around, stored once) on two
  // rows: built with clamped knots, its seam at the two ends of the domain
  // is one line and the ring stays within the poles' circle.
  SurfaceFixture fixture;
  fixture.orderU = 3;
  fixture.orderV = 2;
  fixture.numU = 6;
  fixture.numV = 2;
  fixture.closedU = true;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 6; ++i)
      fixture.poles.emplace_back(2 * std::cos(i * M_PI / 3), 2 * std::sin(i * M_PI / 3), j);
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  OdGeNurbSurface built;
  s->getNurbSurface(built);
  const OdGeKnotVector& ku = built.uKnots();
  ASSERT_EQ(ku.length(), built.numControlPointsInU() + 3);
  const double lo = ku[0], hi = ku[ku.length() - 1];
  ASSERT_LT(lo, hi);
  for (int i = 1; i < 3; ++i)
  {
    EXPECT_EQ(ku[i], lo);
    EXPECT_EQ(ku[ku.length() - 1 - i], hi);
  }
  for (double v : {0.0, 0.4, 1.0})
  {
    EXPECT_LT(built.evalPoint(OdGePoint2d(lo, v)).distanceTo(built.evalPoint(OdGePoint2d(hi, v))), 1e-9);
    for (double t : {0.1, 0.37, 0.8})
    {
      const OdGePoint3d p = built.evalPoint(OdGePoint2d(lo + t * (hi - lo), v));
      EXPECT_NEAR(p.z, v, 1e-9);
      EXPECT_LE(std::hypot(p.x, p.y), 2.0 + 1e-9);
      EXPECT_GE(std::hypot(p.x, p.y), 2.0 * std::cos(M_PI / 6) - 1e-9);
    }
  }
}

TEST_F(Surface, AKnotStepBackBeyondRoundingGivesNoSurface)
{
  // Stored interior knots of an open cubic direction: a step back of 1e-8
  // is rounding and is evened out, one of 1e-6 is refused.
  for (double back : {1e-8, 1e-6})
  {
    SCOPED_TRACE(back);
    SurfaceFixture fixture;
    fixture.orderU = 4;
    fixture.numU = 6;
    fixture.numV = 2;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 6; ++i)
        fixture.poles.emplace_back(i, j, i % 2);
    fixture.uKnots = {0.5, 0.5 - back};
    OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
    OdGePoint3d p;
    const OdResult r = s->evaluatePoint(0.3, 0.5, p);
    if (back < 1e-7)
    {
      ASSERT_EQ(r, eOk);
      OdGeNurbSurface built;
      s->getNurbSurface(built);
      EXPECT_EQ(built.uKnots()[5], built.uKnots()[4]);
    }
    else
      EXPECT_NE(r, eOk);
  }
}

TEST_F(Surface, SurfacesAnswerTheBrepExtensionOfTheModule)
{
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, flatPatch());
  const OdRxObjectPtr held(s->queryX(OdDgBrepBuilderInitialDataPE::desc()), kOdRxAttach);
  OdRxObject* x = held.get();
  ASSERT_TRUE(x);
  ASSERT_TRUE(x->isKindOf(OdDgBSplineSurfaceBrepBuilderInitialDataPE::desc()));
  EXPECT_EQ(OdDgBSplineSurfaceBrepBuilderInitialDataPE::desc()->name(),
            OdString("OdDgBSplineSurfaceBrepBuilderInitialDataPE"));
  const auto* pe = static_cast<const OdDgBSplineSurfaceBrepBuilderInitialDataPE*>(x);
  // The typed entry appends to what is there, with the scale.
  OdDgBrepBuilderInitialData data;
  double scale = 0;
  ASSERT_TRUE(pe->getBrepBuilderInitialData(s.get(), data, scale));
  ASSERT_TRUE(pe->getBrepBuilderInitialData(s.get(), data, scale));
  EXPECT_NEAR(scale, std::sqrt(13.0), 1e-12);
  ASSERT_EQ(data.complexes.size(), 2u);
  EXPECT_EQ(data.edges.size(), 8u);
  for (const OdDgBrepCoedge& c : data.complexes[1][0].faces[0].loops[0].coedges)
    EXPECT_GE(c.edge, 4u);
  // The generic entry takes builder data objects only.
  OdSmartPtr<OdDgBrepBuilderInitialDataObject> obj(new OdRxObjectImpl<OdDgBrepBuilderInitialDataObject>(),
                                                   kOdRxAttach);
  ASSERT_TRUE(pe->getBrepBuilderInitialData(s.get(), obj.get()));
  EXPECT_EQ(obj->data.complexes.size(), 1u);
  EXPECT_THROW(pe->getBrepBuilderInitialData(s.get(), s.get()), OdError);
  // The class registers once.
  EXPECT_THROW(OdDgBSplineSurfaceBrepBuilderInitialDataPE::rxInit(), OdError);
}

TEST_F(Surface, FullMultiplicityKnotsAreReducedOnlyInTheBuiltSurface)
{
  // Order 2 in U with the interior knot 0.5 twice: one knot and one row of
  // poles fewer in the built surface, the stored definition unchanged.
  SurfaceFixture fixture;
  fixture.numU = 4;
  fixture.numV = 2;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      fixture.poles.emplace_back(i < 2 ? i : i - 1, j, 0);
  fixture.uKnots = {0.5, 0.5};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  OdGeNurbSurface built;
  s->getNurbSurface(built);
  EXPECT_EQ(built.numControlPointsInU(), 3);
  EXPECT_EQ(built.numKnotsInU(), 5);
  OdInt32 nu = 0;
  ASSERT_EQ(s->numControlPointsInU(nu), eOk);
  EXPECT_EQ(nu, 4);
}

TEST_F(Surface, ADefinitionThatDoesNotBuildStillHandsOutItsData)
{
  // Order 4 over two poles per row: loads, but does not build.
  SurfaceFixture fixture = flatPatch();
  fixture.orderU = 4;
  fixture.uKnots = {};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  OdUInt8 ou, ov;
  bool rational, cu, cv;
  OdInt32 nU, nV;
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  OdGeKnotVector ku, kv;
  EXPECT_EQ(s->getBSplineSurfaceData(ou, ov, rational, cu, cv, nU, nV, poles, weights, ku, kv), eGeneralModelingFailure);
  EXPECT_EQ(ou, 4);
  EXPECT_EQ(nU, 2);
  EXPECT_EQ(poles.size(), 4u);
  EXPECT_EQ(s->getUKnots(ku), eDegenerateGeometry);
  OdGeNurbSurface g;
  EXPECT_THROW(s->getNurbSurface(g), OdError);
  OdGeExtents3d ext;
  EXPECT_EQ(s->subGetGeomExtents(ext), eInvalidExtents);
}

TEST_F(Surface, ClosedFlagsLiveInTheirOwnBits)
{
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, bicubic());
  OdUInt8 ou, ov;
  bool rational, cu, cv;
  OdInt32 nU, nV;
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  OdGeKnotVector ku, kv;
  ASSERT_EQ(s->getBSplineSurfaceData(ou, ov, rational, cu, cv, nU, nV, poles, weights, ku, kv), eOk);
  // The full knots come back normalised to 0 .. 1.
  EXPECT_EQ(ku.length(), 8);
  EXPECT_EQ(ku[0], 0.0);
  EXPECT_EQ(ku[7], 1.0);
  ASSERT_EQ(s->setBSplineSurfaceData(ou, ov, false, true, false, nU, nV, poles, weights, OdGeKnotVector(),
                                     OdGeKnotVector()),
            eOk);
  OdUInt32 w[9];
  s->getHeaderWords(w);
  EXPECT_TRUE(w[0] & 0x100);  // closed in U: bit 8 of the U word
  EXPECT_FALSE(w[4] & 0x40);  // closed in V: bit 6 of the V word, untouched
  bool closed = false;
  s->isClosedInV(closed);
  EXPECT_FALSE(closed);
  s->isClosedInU(closed);
  EXPECT_TRUE(closed);
  // The surface now wraps around in U: its two U ends meet.
  OdGePoint3d a, b;
  OdGeNurbSurface g;
  s->getNurbSurface(g);
  OdGeInterval iu, iv;
  g.getEnvelope(iu, iv);
  a = g.evalPoint(OdGePoint2d(iu.lowerBound(), 0.4));
  b = g.evalPoint(OdGePoint2d(iu.upperBound(), 0.4));
  EXPECT_LT(a.distanceTo(b), 1e-9);
}

TEST_F(Surface, ExtentsOfATrimmedSurfaceReachTheBoundariesBox)
{
  // Kept inside a boundary box [.25, .75]^2 of a single-span patch: no
  // knot lies inside the box, so its corners are what the extents hold
  // (the knots above the box must not end the walk before them).
  SurfaceFixture fixture = bicubic();
  fixture.trimInside = true;
  fixture.boundaries = {{1, {OdGePoint2d(.25, .25), OdGePoint2d(.75, .25), OdGePoint2d(.75, .75), OdGePoint2d(.25, .75)}}};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  OdGeExtents3d ext;
  ASSERT_EQ(s->subGetGeomExtents(ext), eOk);
  ASSERT_TRUE(ext.isValidExtents());
  OdGePoint3d lo, hi;
  ASSERT_EQ(s->evaluatePoint(.25, .25, lo), eOk);
  ASSERT_EQ(s->evaluatePoint(.75, .75, hi), eOk);
  EXPECT_LT(ext.minPoint().x, lo.x + 1e-12);
  EXPECT_GT(ext.maxPoint().x, hi.x - 1e-12);
  // Nothing outside the box's parameter range.
  EXPECT_GT(ext.minPoint().x, 0.5);
  EXPECT_LT(ext.maxPoint().x, 2.5);
}

#include "database/DgDatabase.h"

TEST_F(Surface, LoopsBeyondTheComponentsGetNewBoundaryComponentsInADatabase)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  // The surface and its components, all in the database.
  SurfaceFixture fixture = flatPatch();
  std::vector<OdUInt8> r = record(24, true, true, surfaceWords(fixture), 0);
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
  load(*s, r);
  const OdDgElementId sid = db->addElement(s.get(), 0x5000);
  s->setOpenMode(kDgForWrite);
  OdUInt64 handle = 0x5001;
  for (int j = 0; j < 2; ++j)
  {
    OdSmartPtr<OdDgBSplinePoles3d> row = OdDgBSplinePoles3d::createObject();
    std::vector<OdGePoint3d> pts(fixture.poles.begin() + 2 * j, fixture.poles.begin() + 2 * j + 2);
    load(*row, record(21, true, false, polesFields(pts)));
    db->addElement(row.get(), handle++, sid);
    s->appendChildId(row->elementId());
  }
  const std::vector<OdGePoint2d> tri = {OdGePoint2d(.1, .1), OdGePoint2d(.4, .1), OdGePoint2d(.2, .4)};
  ASSERT_EQ(s->addBoundary(tri), eOk);
  std::vector<OdGePoint2d> ring;
  for (int k = 0; k < 152; ++k)
    ring.emplace_back(0.5 + 0.3 * std::cos(k * 6.283 / 152), 0.5 + 0.3 * std::sin(k * 6.283 / 152));
  ASSERT_EQ(s->addBoundary(ring), eOk);
  EXPECT_FALSE(s->isWriteBackPending());
  // Three boundary components: 3 points (number 1), 151 and 1 (number 2).
  std::vector<std::pair<OdUInt32, OdUInt32>> pieces;
  for (const OdDgElementId& id : s->childIds())
    if (OdDgBSplineBoundary* b = dynamic_cast<OdDgBSplineBoundary*>(id.openObject().get()))
      pieces.emplace_back(b->getBoundaryValue(), b->getVerticesCount());
  EXPECT_EQ(pieces, (std::vector<std::pair<OdUInt32, OdUInt32>>{{1, 3}, {2, 151}, {2, 1}}));
  OdUInt32 w[9];
  s->getHeaderWords(w);
  EXPECT_EQ(w[8], 3u);
  OdDgByteArray written;
  s->writeRecord(written);
  EXPECT_EQ(getU32(written, 36 + 72 + 4 + 32), 3u);
  // A surface read again (its record as written, the same components)
  // has both loops whole.
  OdSmartPtr<OdDgBSplineSurface> again = OdDgBSplineSurface::createObject();
  again->copyRecordFrom(*s);
  again->readRecord([&] { OdDgRecordKey k; k.read(written.data(), written.size(), 0); return k; }(), written.data(),
                    static_cast<OdUInt32>(written.size()));
  EXPECT_EQ(again->childIds(), s->childIds());
  ASSERT_EQ(again->getBoundariesCount(), 2u);
  std::vector<OdGePoint2d> back;
  ASSERT_EQ(again->getBoundary(1, back), eOk);
  EXPECT_EQ(back.size(), 152u);
}

TEST_F(Surface, RowsAndWeightsOfANewGridAreMadeOrErasedInADatabase)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  SurfaceFixture fixture = flatPatch();
  std::vector<OdUInt8> r = record(24, true, true, surfaceWords(fixture), 0);
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
  load(*s, r);
  const OdDgElementId sid = db->addElement(s.get(), 0x6000);
  s->setOpenMode(kDgForWrite);
  OdUInt64 handle = 0x6001;
  for (int j = 0; j < 2; ++j)
  {
    OdSmartPtr<OdDgBSplinePoles3d> row = OdDgBSplinePoles3d::createObject();
    std::vector<OdGePoint3d> pts(fixture.poles.begin() + 2 * j, fixture.poles.begin() + 2 * j + 2);
    load(*row, record(21, true, false, polesFields(pts)));
    db->addElement(row.get(), handle++, sid);
    s->appendChildId(row->elementId());
  }
  const auto count = [&](OdInt16 type) {
    std::size_t n = 0;
    for (const OdDgElementId& id : s->childIds())
      if (!id.isErased())
        if (OdDgElementPtr kid = id.openObject(); kid.get() && kid->getElementType() == type)
          ++n;
    return n;
  };
  // Three rows of three: one more row, wider rows and a knots component.
  OdGePoint3dArray grid;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      grid.append(OdGePoint3d(i, j, 0.5 * j));
  ASSERT_EQ(s->setControlPoints(3, 3, grid), eOk);
  EXPECT_FALSE(s->isWriteBackPending());
  EXPECT_EQ(count(21), 3u);
  // The new third row keeps the heights of its poles, as the stored ones do.
  {
    int j = 0;
    for (const OdDgElementId& id : s->childIds())
      if (!id.isErased())
        if (auto* row = dynamic_cast<OdDgBSplinePolesElement*>(id.openObject().get()))
        {
          EXPECT_TRUE(row->is3d()) << j;
          EXPECT_EQ(row->getPole(2), OdGePoint3d(2, j, 0.5 * j));
          ++j;
        }
    EXPECT_EQ(j, 3);
  }
  // Weights of the grid: one weights component per row.
  {
    OdUInt8 ou, ov;
    bool rational, cu, cv;
    OdInt32 nu, nv;
    OdGePoint3dArray poles;
    OdGeDoubleArray weights;
    OdGeKnotVector uk, vk;
    ASSERT_EQ(s->getBSplineSurfaceData(ou, ov, rational, cu, cv, nu, nv, poles, weights, uk, vk), eOk);
    weights.resize(9, 1.0);
    weights[4] = 2.0;
    ASSERT_EQ(s->setBSplineSurfaceData(ou, ov, true, cu, cv, nu, nv, poles, weights, uk, vk), eOk);
  }
  EXPECT_FALSE(s->isWriteBackPending());
  EXPECT_EQ(count(28), 3u);
  // Back to two rows of two: the surplus rows and every weight go.
  OdGePoint3dArray small;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i)
      small.append(OdGePoint3d(i, j, 1));
  ASSERT_EQ(s->setControlPoints(2, 2, small), eOk);
  EXPECT_FALSE(s->isWriteBackPending());
  EXPECT_EQ(count(21), 2u);
  EXPECT_EQ(count(28), 0u);
  std::vector<OdGePoint3d> lastRow;
  for (const OdDgElementId& id : s->childIds())
    if (!id.isErased())
      if (auto* row = dynamic_cast<OdDgBSplinePolesElement*>(id.openObject().get()))
      {
        EXPECT_EQ(row->getNumPoles(), 2u);
        lastRow = {row->getPole(0), row->getPole(1)};
      }
  ASSERT_EQ(lastRow.size(), 2u);
  EXPECT_EQ(lastRow[1], OdGePoint3d(1, 1, 1));
}

TEST_F(Surface, ExplodeGivesCurveAndLineStringElementsInTheSurfaceSymbology)
{
  // 3 rule lines in V, none in U, no boundary: one B-spline curve at the
  // middle u over the whole v range and one line string around the
  // rectangle (4 edges of 5 points).
  SurfaceFixture fixture = flatPatch();
  fixture.rules[0] = 0;
  fixture.rules[1] = 3;
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  s->setOpenMode(kDgForWrite);
  s->setColorIndex(6);
  s->setLineWeight(3);
  s->setLevelEntryId(9);
  const std::vector<OdUInt8> before = recordOf(*s);
  OdDgObjectArray pieces;
  ASSERT_EQ(s->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 2u);
  OdDgBSplineCurve3d* curve = OdDgBSplineCurve3d::cast(pieces[0].get()).get();
  ASSERT_NE(curve, nullptr);
  OdGePoint3d start, end;
  ASSERT_EQ(curve->getStartPoint(start), eOk);
  ASSERT_EQ(curve->getEndPoint(end), eOk);
  OdGePoint3d want0, want1;
  ASSERT_EQ(s->evaluatePoint(0.5, 0.0, want0), eOk);
  ASSERT_EQ(s->evaluatePoint(0.5, 1.0, want1), eOk);
  EXPECT_LT(start.distanceTo(want0), 1e-9);
  EXPECT_LT(end.distanceTo(want1), 1e-9);
  OdDgLineString3d* outline = OdDgLineString3d::cast(pieces[1].get()).get();
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->getVerticesCount(), 20u);
  for (const OdRxObjectPtr& o : pieces)
  {
    const OdDgElement* e = OdDgElement::cast(o.get()).get();
    EXPECT_EQ(e->getColorIndex(), 6u);
    EXPECT_EQ(e->getLineWeight(), 3);
    EXPECT_EQ(e->getLevelEntryId(), 9u);
  }
  EXPECT_EQ(recordOf(*s), before);

  // Rule-line counts of 0, 1 or 2 give the outline alone.
  for (OdUInt32 rules : {0u, 1u, 2u})
  {
    fixture.rules[0] = fixture.rules[1] = rules;
    OdDgObjectArray only;
    ASSERT_EQ(makeSurface(stubs, fixture)->explode(only), eOk);
    ASSERT_EQ(only.size(), 1u) << rules;
    EXPECT_FALSE(OdDgLineString3d::cast(only[0].get()).isNull());
  }
}

TEST_F(Surface, WireframeStretchesTooShortAlongTheirLineDrawAsTheSurfacePoint)
{
  // One line of constant u through a region that ends just past the double
  // knot at v = 0.5: the stretch below the knot is a curve, the one above it
  // (5e-7 long) the surface point where it starts.
  SurfaceFixture cubic;
  cubic.orderU = 2;
  cubic.orderV = 4;
  cubic.numU = 2;
  cubic.numV = 6;
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 2; ++i)
      cubic.poles.emplace_back(i, j, j % 2);
  cubic.vKnots = {0.5, 0.5};
  cubic.rules[0] = 2;
  cubic.rules[1] = 3;
  const double top = 0.5 + 5e-7;
  cubic.trimInside = true;
  cubic.boundaries = {{1, {OdGePoint2d(.1, .1), OdGePoint2d(.9, .1), OdGePoint2d(.9, top), OdGePoint2d(.1, top)}}};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, cubic);
  OdGeNurbSurface surface;
  s->getNurbSurface(surface);
  dgntest::RecordingDraw draw;
  s->drawTrimmedSurfaceWireframe(&draw);
  ASSERT_EQ(draw.count("nurbs"), 1u);
  std::vector<const dgntest::DrawnPrimitive*> dots;
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    if (p.kind == "polyline" && p.points.size() == 2)
      dots.push_back(&p);
  ASSERT_EQ(dots.size(), 1u);
  const OdGePoint3d at = surface.evalPoint(OdGePoint2d(0.5, 0.5));
  EXPECT_LT(dots[0]->points[0].distanceTo(at), 1e-9);
  EXPECT_EQ(dots[0]->points[0], dots[0]->points[1]);
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    if (p.kind == "nurbs")
    {
      OdGeInterval iv;
      p.nurbs.getInterval(iv);
      EXPECT_LT(p.nurbs.evalPoint(iv.lowerBound()).distanceTo(surface.evalPoint(OdGePoint2d(0.5, 0.1))), 1e-9);
      EXPECT_LT(p.nurbs.evalPoint(iv.upperBound()).distanceTo(at), 1e-9);
    }
}

TEST_F(Surface, IsoSegmentsDrawTheirPieceOfTheIsolineOrAPoint)
{
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, bicubic());
  OdGeNurbSurface surface;
  s->getNurbSurface(surface);
  struct Case
  {
    OdGePoint2d a, b;
    bool alongV;
    const char* kind;
  } cases[] = {
      {OdGePoint2d(0.3, 0.2), OdGePoint2d(0.3, 0.9), true, "nurbs"},
      {OdGePoint2d(0.1, 0.4), OdGePoint2d(0.8, 0.4), false, "nurbs"},
      {OdGePoint2d(0.7, 0.6), OdGePoint2d(0.2, 0.6), false, "nurbs"},        // backwards
      {OdGePoint2d(0.3, 0.5), OdGePoint2d(0.9, 0.5 + 1e-7), true, "polyline"}, // no span along V
      {OdGePoint2d(0.3, 0.5), OdGePoint2d(0.3, 5.0), true, "polyline"},       // beyond the domain
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    dgntest::RecordingDraw draw;
    drawSurfaceIsoSegment(c.a, c.b, surface, c.alongV, &draw);
    ASSERT_EQ(draw.drawn().size(), 1u);
    const dgntest::DrawnPrimitive& p = draw.drawn()[0];
    EXPECT_EQ(p.kind, c.kind);
    if (p.kind == "nurbs")
    {
      OdGeInterval iv;
      p.nurbs.getInterval(iv);
      // From a to b on the surface.
      EXPECT_LT(p.nurbs.evalPoint(iv.lowerBound()).distanceTo(surface.evalPoint(c.a)), 1e-9);
      EXPECT_LT(p.nurbs.evalPoint(iv.upperBound()).distanceTo(surface.evalPoint(c.b)), 1e-9);
    }
    else
    {
      ASSERT_EQ(p.points.size(), 2u);
      EXPECT_LT(p.points[0].distanceTo(surface.evalPoint(c.a)), 1e-12);
      EXPECT_EQ(p.points[0], p.points[1]);
    }
  }
}

TEST_F(Surface, ConversionTo2dGivesACellOfTheFlattenedExplodePieces)
{
  SurfaceFixture fixture = flatPatch();
  fixture.rules[0] = 0;
  fixture.rules[1] = 3;
  // Outside a database no cell can hold children: a clear refusal.
  OdSmartPtr<OdDgBSplineSurface> loose = makeSurface(stubs, fixture);
  try
  {
    OdDgBSplineSurfaceImpl::convertTo2d(loose.get());
    ADD_FAILURE() << "a surface outside any database was converted";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNoDatabase);
  }
  EXPECT_THROW(OdDgBSplineSurfaceImpl::convertTo2d(nullptr), OdError);

  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  std::vector<OdUInt8> r = record(24, true, true, surfaceWords(fixture), 0);
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
  load(*s, r);
  const OdDgElementId sid = db->addElement(s.get(), 0x7100);
  s->setOpenMode(kDgForWrite);
  s->setColorIndex(5);
  OdUInt64 handle = 0x7101;
  for (int j = 0; j < 2; ++j)
  {
    OdSmartPtr<OdDgBSplinePoles3d> row = OdDgBSplinePoles3d::createObject();
    std::vector<OdGePoint3d> pts(fixture.poles.begin() + 2 * j, fixture.poles.begin() + 2 * j + 2);
    load(*row, record(21, true, false, polesFields(pts)));
    db->addElement(row.get(), handle++, sid);
    s->appendChildId(row->elementId());
  }
  const std::vector<OdUInt8> before = recordOf(*s);
  OdDgElementPtr made = OdDgBSplineSurfaceImpl::convertTo2d(s.get());
  OdDgCellHeader2d* cell = dynamic_cast<OdDgCellHeader2d*>(made.get());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->getColorIndex(), 5u);
  // The one conversion entry reaches the same flat cell, in the surface's
  // database; outside one it refuses as the surface does.
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(s.get());
  ASSERT_FALSE(pe.isNull());
  OdDgElementPtr viaEntry = pe->convertTo2d(s.get());
  OdDgCellHeader2d* entryCell = dynamic_cast<OdDgCellHeader2d*>(viaEntry.get());
  ASSERT_NE(entryCell, nullptr);
  EXPECT_EQ(entryCell->database(), db.get());
  EXPECT_EQ(entryCell->ownerId(), s->ownerId());
  EXPECT_EQ(entryCell->childIds().size(), cell->childIds().size());
  try
  {
    pe->convertTo2d(loose.get());
    ADD_FAILURE() << "a surface outside any database was converted through the entry";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNoDatabase);
  }
  // One rule curve and the outline, both 2D.
  std::size_t curves = 0, strings = 0;
  for (const OdDgElementId& id : cell->childIds())
  {
    OdDgElementPtr kid = id.openObject();
    ASSERT_FALSE(kid.isNull());
    EXPECT_FALSE(kid->is3d());
    curves += dynamic_cast<OdDgBSplineCurve2d*>(kid.get()) != nullptr;
    strings += dynamic_cast<OdDgLineString2d*>(kid.get()) != nullptr;
  }
  EXPECT_EQ(curves, 1u);
  EXPECT_EQ(strings, 1u);
  EXPECT_EQ(recordOf(*s), before);
}

namespace
{
// The surface of a fixture and its pole rows, all in `db`.
OdSmartPtr<OdDgBSplineSurface> surfaceIn(OdDgDatabase& db, const SurfaceFixture& fixture, OdUInt64 handle)
{
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
  load(*s, record(24, true, true, surfaceWords(fixture), 0));
  const OdDgElementId sid = db.addElement(s.get(), handle++);
  s->setOpenMode(kDgForWrite);
  for (int j = 0; j < fixture.numV; ++j)
  {
    OdSmartPtr<OdDgBSplinePoles3d> row = OdDgBSplinePoles3d::createObject();
    std::vector<OdGePoint3d> pts(fixture.poles.begin() + fixture.numU * j,
                                 fixture.poles.begin() + fixture.numU * (j + 1));
    load(*row, record(21, true, false, polesFields(pts)));
    db.addElement(row.get(), handle++, sid);
    s->appendChildId(row->elementId());
  }
  return s;
}

std::size_t shellVertices(const OdDgBSplineSurface& s)
{
  dgntest::RecordingDraw draw;
  s.worldDraw(&draw);
  return draw.count("shell") == 1 ? draw.drawn()[0].points.size() : 0;
}
} // namespace

TEST_F(Surface, TheHostChoosesWireframeInStandardDisplayAndTheGridDensity)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  SurfaceFixture fixture = flatPatch();
  fixture.rules[0] = fixture.rules[1] = 5;
  OdSmartPtr<OdDgBSplineSurface> s = surfaceIn(*db, fixture, 0x7000);
  const std::vector<OdUInt8> before = recordOf(*s);

  // By default a shell, in every kind of drawing.
  dgntest::RecordingDraw plain;
  EXPECT_TRUE(s->worldDraw(&plain));
  EXPECT_EQ(plain.count("shell"), 1u);
  EXPECT_EQ(plain.count("nurbs"), 0u);

  // Wireframe: rule lines and the outline in standard display only.
  services->setDrawSurfaceWireframe(true);
  dgntest::RecordingDraw wire;
  EXPECT_TRUE(s->worldDraw(&wire));
  EXPECT_EQ(wire.count("shell"), 0u);
  EXPECT_EQ(wire.count("nurbs"), 6u);
  EXPECT_EQ(wire.count("polyline"), 1u);
  for (OdGiRegenType regen : {kOdGiHideOrShadeCommand, kOdGiRenderCommand, kOdGiForExtents})
  {
    dgntest::RecordingDraw other(regen);
    EXPECT_TRUE(s->worldDraw(&other));
    EXPECT_EQ(other.count("shell"), 1u) << regen;
    EXPECT_EQ(other.count("nurbs"), 0u) << regen;
  }
  services->setDrawSurfaceWireframe(false);

  // More grid lines, more vertices; any count the host gives stays bounded.
  const std::size_t ten = shellVertices(*s);
  ASSERT_GT(ten, 4u);
  EXPECT_EQ(services->getSurfaceGridLines(), 10);
  services->setSurfaceGridLines(20);
  const std::size_t twenty = shellVertices(*s);
  EXPECT_GT(twenty, ten);
  services->setSurfaceGridLines(0x7FFFFFFF);
  const std::size_t most = shellVertices(*s);
  EXPECT_GE(most, twenty);
  EXPECT_LE(most, std::size_t(1030) * 1030);
  services->setSurfaceGridLines(-5);
  EXPECT_EQ(shellVertices(*s), ten);
  EXPECT_EQ(recordOf(*s), before);
}

TEST_F(Surface, TrimInsideIsBit15OfThePropertiesWordByEitherName)
{
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::createObject();
  s->setOpenMode(kDgForWrite);
  const auto stored = [&] {
    const std::vector<OdUInt8> r = recordOf(*s);
    return (r[45] & 0x80u) != 0;  // high byte of the properties word at 44
  };
  EXPECT_FALSE(s->getTrimInsideBit());
  s->setTrimInsideBit(true);
  EXPECT_TRUE(s->getTrimInsideFlag());
  EXPECT_TRUE(s->getPropertyBit15());
  EXPECT_TRUE(stored());
  s->setTrimInsideFlag(false);
  EXPECT_FALSE(s->getTrimInsideBit());
  EXPECT_FALSE(stored());
  // The 3D bit beside it stays.
  EXPECT_TRUE(s->is3d());
  s->setOpenMode(kDgForRead);
  EXPECT_THROW(s->setTrimInsideBit(true), OdError);
  EXPECT_FALSE(s->getTrimInsideBit());
}

TEST(SurfaceKnots, KnotVectorsAreShiftedToStartAtZeroAndScaledToEndAtOne)
{
  struct Case
  {
    const char* name;
    std::vector<double> in, out;
  };
  const Case cases[] = {
      {"shifted and scaled", {2, 2, 3, 4, 4}, {0, 0, 0.5, 1, 1}},
      {"only shifted", {-1, -1, 0, 0}, {0, 0, 1, 1}},
      {"only scaled", {0, 0, 2, 4, 4}, {0, 0, 0.5, 1, 1}},
      {"already normal, within the tolerance", {1e-11, 0.5, 1 + 1e-11}, {1e-11, 0.5, 1 + 1e-11}},
      {"all knots equal stay at zero", {3, 3, 3}, {0, 0, 0}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGeKnotVector k(int(c.in.size()), c.in.data());
    odDgNormalizeKnotVector(k);
    ASSERT_EQ(int(c.out.size()), k.length());
    for (int i = 0; i < k.length(); ++i)
      EXPECT_NEAR(c.out[i], k[i], 1e-15);
  }
}

// A closed direction hands its knots out with the periodic continuation at
// both ends, and what is handed out gives the same surface when set again.
TEST_F(Surface, KnotsOfAClosedDirectionAreHandedOutPeriodic)
{
  SurfaceFixture fixture;
  fixture.orderU = 3;
  fixture.orderV = 2;
  fixture.numU = 6;
  fixture.numV = 2;
  fixture.closedU = true;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 6; ++i)
      fixture.poles.emplace_back(2 * std::cos(i * M_PI / 3), 2 * std::sin(i * M_PI / 3), j);
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  OdGeNurbSurface built;
  s->getNurbSurface(built);
  const OdGeKnotVector clamped = built.uKnots();
  OdGeKnotVector ku, kv;
  ASSERT_EQ(s->getUKnots(ku), eOk);
  ASSERT_EQ(s->getVKnots(kv), eOk);
  const int n = clamped.length(), k = 3;
  ASSERT_EQ(ku.length(), n);
  // The inner knots as built; the clamped ends are continued outwards.
  for (int i = k - 1; i <= n - k; ++i)
    EXPECT_EQ(ku[i], clamped[i]) << i;
  EXPECT_LT(ku[0], ku[1]);
  EXPECT_LT(ku[1], clamped[0]);
  EXPECT_GT(ku[n - 1], ku[n - 2]);
  EXPECT_GT(ku[n - 2], clamped[n - 1]);
  // The open direction is as built.
  for (int i = 0; i < kv.length(); ++i)
    EXPECT_EQ(kv[i], built.vKnots()[i]);

  OdUInt8 ou, ov;
  bool rational, cu, cv;
  OdInt32 nU, nV;
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  OdGeKnotVector du, dv;
  ASSERT_EQ(s->getBSplineSurfaceData(ou, ov, rational, cu, cv, nU, nV, poles, weights, du, dv), eOk);
  EXPECT_TRUE(cu);
  // Normalised to 0 .. 1 first: the ends then continue the steps of the
  // other end, one period (1) away.
  ASSERT_EQ(du.length(), n);
  EXPECT_EQ(du[k - 1], 0.0);
  EXPECT_EQ(du[n - k], 1.0);
  for (int j = 0; j <= k - 2; ++j)
  {
    EXPECT_NEAR(du[k - 2 - j], du[n - 1 - k - j] - 1.0, 1e-12) << j;
    EXPECT_NEAR(du[n - k + 1 + j], du[k + j] + 1.0, 1e-12) << j;
  }
  OdSmartPtr<OdDgBSplineSurface> again = makeSurface(stubs, fixture);
  ASSERT_EQ(again->setBSplineSurfaceData(ou, ov, rational, cu, cv, nU, nV, poles, weights, du, dv), eOk);
  OdGeNurbSurface rebuilt;
  again->getNurbSurface(rebuilt);
  OdGeInterval iu, iv, ru, rv;
  built.getEnvelope(iu, iv);
  rebuilt.getEnvelope(ru, rv);
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0})
    for (double v : {0.0, 0.5, 1.0})
    {
      const OdGePoint3d a = built.evalPoint(OdGePoint2d(iu.lowerBound() + t * iu.length(), iv.lowerBound() + v * iv.length()));
      const OdGePoint3d b =
          rebuilt.evalPoint(OdGePoint2d(ru.lowerBound() + t * ru.length(), rv.lowerBound() + v * rv.length()));
      EXPECT_LT(a.distanceTo(b), 1e-9) << t << " " << v;
    }
}

// The cache is built on demand: asked without building, a surface that
// was only loaded has none; built once, it is handed out without a build.
TEST_F(Surface, TheCacheIsBuiltOnlyWhenAskedTo)
{
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, bicubic());
  OdDgBSplineSurfaceImpl impl(*s);
  OdGeNurbSurface out;
  EXPECT_EQ(impl.getNurbsCache(false), nullptr);
  EXPECT_FALSE(impl.getNurbSurface(out, false));
  EXPECT_FALSE(impl.isNurbsCacheValid());
  EXPECT_TRUE(impl.ensureNurbsCache());
  EXPECT_TRUE(impl.isNurbsCacheValid());
  const OdGeNurbSurface* c = impl.getNurbsCache(false);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(impl.getNurbSurface(out, false));
  EXPECT_EQ(out.numControlPointsInU(), c->numControlPointsInU());
  EXPECT_LT(out.evalPoint(OdGePoint2d(0.3, 0.6)).distanceTo(c->evalPoint(OdGePoint2d(0.3, 0.6))), 1e-12);
  // A rebuild builds afresh in place.
  EXPECT_EQ(impl.rebuildNurbsCache(), eOk);
  EXPECT_EQ(impl.getNurbsCache(false), c);
}

// The loops of a surface element come from its own boundaries and its
// trim-inside flag: clear, the rectangle is solid and the boundary a hole;
// set, the boundary itself is the kept region.
TEST_F(Surface, TrimLoopsAreGatheredFromTheElementsBoundariesAndFlag)
{
  SurfaceFixture fixture = flatPatch();
  const std::vector<OdGePoint2d> tri = {OdGePoint2d(.2, .2), OdGePoint2d(.8, .2), OdGePoint2d(.5, .7)};
  fixture.boundaries = {{1, tri}};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  NURBSTools2::Rect rect;
  ASSERT_TRUE(s->getParameterRectangle(rect.uMin, rect.vMin, rect.uMax, rect.vMax));
  ASSERT_EQ(s->getBoundariesCount(), 1u);
  for (bool inside : {false, true})
  {
    SCOPED_TRACE(inside);
    s->setTrimInsideFlag(inside);
    std::vector<OdGePoint3d> vertices;
    std::vector<OdInt32> faces;
    OdGeExtents2d box;
    std::vector<NURBSTools2::TrimLoop> loops;
    NURBSTools2::collectTrimLoops(*s, rect, vertices, faces, box, loops);
    if (!inside)
    {
      ASSERT_EQ(loops.size(), 2u);
      ASSERT_EQ(faces.size(), 5u + 4u);
      EXPECT_EQ(faces[0], 4);
      EXPECT_EQ(faces[5], -3);
      EXPECT_EQ(vertices[0], OdGePoint3d(rect.uMin, rect.vMin, 0));
      EXPECT_EQ(box.minPoint(), OdGePoint2d(rect.uMin, rect.vMin));
    }
    else
    {
      ASSERT_EQ(loops.size(), 1u);
      ASSERT_EQ(faces.size(), 4u);
      EXPECT_EQ(faces[0], 3);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(vertices[i], OdGePoint3d(tri[i].x, tri[i].y, 0));
      EXPECT_EQ(box.minPoint(), OdGePoint2d(.2, .2));
      EXPECT_EQ(box.maxPoint(), OdGePoint2d(.8, .7));
    }
  }
}

// The grid of an element: a negative density is the host's count (10 with
// no database); with the rule-line flag 1 the element's rule lines less one
// give the count per direction, with any other flag the density does.
TEST_F(Surface, GridLinesTakeTheHostsDensityAndTheRuleLinesOnlyWhenAsked)
{
  SurfaceFixture fixture = flatPatch();
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  ASSERT_EQ(s->setNumberOfRuleLinesU(4), eOk);
  ASSERT_EQ(s->setNumberOfRuleLinesV(7), eOk);
  const std::vector<double> knots = {0, 0, 1, 1};
  std::vector<double> u, v, uRef, vRef;
  NURBSTools2::buildGridLines(knots, knots, 10, 0, 0, 1, 1, uRef, vRef);
  NURBSTools2::buildGridLines(*s, knots, knots, u, v, -1, 0, 0, 1, 1, 0);
  EXPECT_EQ(u, uRef);
  EXPECT_EQ(v, vRef);
  // One span each way at density 10: 11 lines, halved in U and doubled in
  // V, then doubled in U and halved in V.
  EXPECT_EQ(u.size(), 10u);
  EXPECT_EQ(v.size(), 11u);
  // Rule lines asked for: 3 and 6 spans, single-span halving and doubling
  // undone by the other direction: 4 and 7 lines through the corners.
  NURBSTools2::buildGridLines(*s, knots, knots, u, v, -1, 0, 0, 1, 1, 1);
  ASSERT_EQ(u.size(), 4u);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_NEAR(std::fabs(u[1]), 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(std::fabs(v[1]), 1.0 / 6.0, 1e-12);
  // A rule line count of 2 (one span) falls back to the density.
  ASSERT_EQ(s->setNumberOfRuleLinesU(2), eOk);
  NURBSTools2::buildGridLines(*s, knots, knots, u, v, 5, 0, 0, 1, 1, 1);
  EXPECT_EQ(u.size(), 6u);
  EXPECT_EQ(v.size(), 7u);
}

// The mesh of an element over its rectangle: the hole of its boundary cut
// out, the rest covered, no triangle across a grid line of the host's
// density.
TEST_F(Surface, TheElementsMeshCoversItsTrimmedRegion)
{
  SurfaceFixture fixture = flatPatch();
  fixture.boundaries = {{1, {OdGePoint2d(.2, .2), OdGePoint2d(.6, .2), OdGePoint2d(.6, .6), OdGePoint2d(.2, .6)}}};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  ASSERT_EQ(s->setNumberOfRuleLinesU(4), eOk);
  NURBSTools2::Rect rect;
  ASSERT_TRUE(s->getParameterRectangle(rect.uMin, rect.vMin, rect.uMax, rect.vMax));
  OdGeNurbSurface nurbs;
  s->getNurbSurface(nurbs);
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces, fix;
  NURBSTools2::tessellateTrimmedSurface(*s, nurbs, rect, vertices, faces, fix);
  ASSERT_FALSE(faces.empty());
  const std::vector<double> knots = {0, 0, 1, 1};
  std::vector<double> uLines, vLines;
  NURBSTools2::buildGridLines(knots, knots, 10, 0, 0, 1, 1, uLines, vLines);
  ASSERT_EQ(uLines.size(), 10u);
  double area = 0;
  for (std::size_t t = 0; t + 3 < faces.size(); t += 4)
  {
    ASSERT_EQ(faces[t], 3);
    const OdGePoint3d& p = vertices[faces[t + 1]];
    const OdGePoint3d& q = vertices[faces[t + 2]];
    const OdGePoint3d& r = vertices[faces[t + 3]];
    area += 0.5 * std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y));
    // The lines of the host's density, not the three spans of the rule
    // lines.
    for (double line : uLines)
    {
      const double w = std::fabs(line);
      const bool below = p.x < w - 1e-9 || q.x < w - 1e-9 || r.x < w - 1e-9;
      const bool above = p.x > w + 1e-9 || q.x > w + 1e-9 || r.x > w + 1e-9;
      EXPECT_FALSE(below && above) << "crosses u = " << w;
    }
  }
  EXPECT_NEAR(area, 1.0 - 0.16, 1e-9);
  EXPECT_FALSE(fix.empty());
  bool onNinth = false;
  for (const OdGePoint3d& p : vertices)
    onNinth = onNinth || std::fabs(p.x - 1.0 / 9.0) < 1e-12;
  EXPECT_TRUE(onNinth);
}

// A roof folded along an interior knot: the shell's triangles keep to one
// side of the fold and the two sides share no vertex, so that each side
// takes its own normals there; across the plain grid lines the triangles
// meet in shared vertices.
TEST_F(Surface, TheShellIsSplitAtItsKnotLinesAndJoinedAcrossItsPlainLines)
{
  SurfaceFixture fixture;
  fixture.numU = 3;
  fixture.uKnots = {0.37};
  fixture.poles = {OdGePoint3d(0, 0, 0), OdGePoint3d(0.74, 0, 1), OdGePoint3d(2, 0, 0),
                   OdGePoint3d(0, 3, 0), OdGePoint3d(0.74, 3, 1), OdGePoint3d(2, 3, 0)};
  OdSmartPtr<OdDgBSplineSurface> s = makeSurface(stubs, fixture);
  dgntest::RecordingDraw draw;
  ASSERT_TRUE(s->worldDraw(&draw));
  ASSERT_EQ(draw.count("shell"), 1u);
  const dgntest::DrawnPrimitive& shell = draw.drawn()[0];
  const double fold = 0.74;
  std::set<OdInt32> left, right;
  std::map<double, std::pair<std::set<OdInt32>, std::set<OdInt32>>> byHeight; // below, above each vertex height
  std::set<double> heights;
  for (const OdGePoint3d& p : shell.points)
    heights.insert(p.y);
  std::size_t faces = 0;
  for (std::size_t at = 0; at + 3 < shell.faces.size(); at += 4)
  {
    ASSERT_EQ(shell.faces[at], 3);
    ++faces;
    const OdInt32* t = &shell.faces[at + 1];
    double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
    for (int k = 0; k < 3; ++k)
    {
      const OdGePoint3d& p = shell.points[std::size_t(t[k])];
      xMin = std::min(xMin, p.x);
      xMax = std::max(xMax, p.x);
      yMin = std::min(yMin, p.y);
      yMax = std::max(yMax, p.y);
    }
    ASSERT_FALSE(xMin < fold - 1e-9 && xMax > fold + 1e-9) << "across the fold";
    (xMax <= fold + 1e-9 ? left : right).insert(t, t + 3);
    for (double h : heights)
    {
      if (yMax <= h + 1e-9)
        byHeight[h].first.insert(t, t + 3);
      if (yMin >= h - 1e-9)
        byHeight[h].second.insert(t, t + 3);
    }
  }
  EXPECT_GT(faces, 20u);
  for (OdInt32 i : left)
    EXPECT_EQ(right.count(i), 0u) << "vertex " << i << " on both sides of the fold";
  // Every height strictly inside the surface that has vertices on both
  // sides joins them.
  std::size_t joined = 0;
  for (const auto& h : byHeight)
  {
    if (h.first <= 1e-9 || h.first >= 3 - 1e-9)
      continue;
    for (OdInt32 i : h.second.first)
      joined += h.second.second.count(i);
  }
  EXPECT_GT(joined, 0u);
}
