#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <memory>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "database/DgMutexPool.h"
#include "OdMutex.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeCompositeCurve3d.h"
#include "OdGeLineSeg3d.h"
#include "geometry/DgArcElements.h"
#include "OdGeInterval.h"
#include "OdGePolyline3d.h"
#include <string>
#include "OdGeNurbCurve3d.h"
#include "OdGeCircArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "TestCurves.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "OdGeKnotVector.h"
#include "elements/DgGradientFill.h"
#include "elements/DgOverrules.h"
#include "OdRxOverrule.h"

namespace geotest
{
RX_CONS_DEFINE_MEMBERS(TestCurve3d, OdDgCurveElement3d, TestCurve3d)
RX_CONS_DEFINE_MEMBERS(TestCurve2d, OdDgCurveElement2d, TestCurve2d)
} // namespace geotest

using namespace geotest;

namespace
{
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class Chain : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  TestCurveClasses classes;

  static OdSmartPtr<OdDgComplexString> string3()
  {
    OdSmartPtr<OdDgComplexString> c = OdDgComplexString::createObject();
    c->set3dFlag(true);
    return c;
  }
  static OdSmartPtr<OdDgComplexShape> shape3()
  {
    OdSmartPtr<OdDgComplexShape> c = OdDgComplexShape::createObject();
    c->set3dFlag(true);
    return c;
  }
  // Two touching lines of lengths 3 and 1: (0,0,0)-(3,0,0)-(3,1,0).
  template <class C> static void addTwoLines(C& c)
  {
    c->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0)).get());
    c->add(line3(OdGePoint3d(3, 0, 0), OdGePoint3d(3, 1, 0)).get());
  }
  template <class C> static void addSquare(C& c, double z, bool ccw)
  {
    OdGePoint3d p[4] = {{0, 0, z}, {2, 0, z}, {2, 2, z}, {0, 2, z}};
    if (!ccw)
      std::swap(p[1], p[3]);
    for (int i = 0; i < 4; ++i)
      c->add(line3(p[i], p[(i + 1) % 4]).get());
  }
};
} // namespace

TEST_F(Chain, NewChainsCarryTheirRecordHeadAndChainWord)
{
  OdSmartPtr<OdDgComplexString> s = OdDgComplexString::createObject();
  OdSmartPtr<OdDgComplexShape> h = OdDgComplexShape::createObject();
  EXPECT_EQ(s->getElementType(), 12);
  EXPECT_EQ(h->getElementType(), 14);
  EXPECT_TRUE(s->isComplex());
  EXPECT_EQ(s->recordBytes().size(), 116u);
  EXPECT_EQ(s->getChainWord(), 0u);
  EXPECT_FALSE(s->isClosed());
  EXPECT_TRUE(h->isClosed());
  EXPECT_TRUE(h->isPeriodic());
  // The member count in the record follows the members.
  addTwoLines(s);
  const OdDgByteArray& r = s->recordBytes();
  EXPECT_EQ(r[108] | (r[109] << 8), 2);
}

TEST_F(Chain, ReadRecordKeepsTheChainWordAndWritesBackUnchanged)
{
  OdSmartPtr<OdDgComplexString> s = OdDgComplexString::createObject();
  OdDgByteArray r = s->recordBytes();
  r[112] = 0x78;
  r[113] = 0x56;
  r[114] = 0x34;
  r[115] = 0x12;
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgComplexString> t = OdDgComplexString::createObject();
  t->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  EXPECT_EQ(t->getChainWord(), 0x12345678u);
  OdDgByteArray back;
  t->writeRecord(back);
  EXPECT_EQ(back, r);
}

TEST_F(Chain, SegmentTablesCountMembersAndGaps)
{
  struct Case
  {
    const char* what;
    bool shape;
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> lines;
    unsigned segments;
  };
  const std::vector<Case> cases = {
      {"touching string", false, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}, 2},
      {"string with a gap", false, {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}}, 3},
      {"open shape gets a closing gap", true, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}, 3},
      {"closed shape has none", true, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}}, 2},
      {"string never closes", false, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgComplexCurve> chain;
    if (c.shape)
      chain = shape3();
    else
      chain = string3();
    for (const auto& l : c.lines)
      chain->add(line3(l.first, l.second).get());
    EXPECT_EQ(chain->getSegmentCount(true), c.segments);
    const OdDgComplexCurveSegmentArray segs = chain->getSegments(true);
    double total = 0;
    for (const OdDgComplexCurveSegment& s : segs)
      total += s.length;
    double end = 0, dist = 0;
    ASSERT_EQ(chain->getEndParam(end), eOk);
    ASSERT_EQ(chain->getDistAtParam(end, dist), eOk);
    EXPECT_NEAR(dist, total, 1e-12);
  }
}

TEST_F(Chain, ParametersAndDistancesOfAnOpenString)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  addTwoLines(c);
  double v = 0;
  ASSERT_EQ(c->getEndParam(v), eOk);
  EXPECT_EQ(v, 2.0);
  ASSERT_EQ(c->getDistAtParam(1.5, v), eOk);
  EXPECT_NEAR(v, 3.5, 1e-12);
  ASSERT_EQ(c->getParamAtDist(3.5, v), eOk);
  EXPECT_NEAR(v, 1.5, 1e-12);
  ASSERT_EQ(c->getDistAtParam(-0.5, v), eOk);
  EXPECT_NEAR(v, -1.5, 1e-12);
  ASSERT_EQ(c->getParamAtDist(-1.5, v), eOk);
  EXPECT_NEAR(v, -0.5, 1e-12);
  ASSERT_EQ(c->getParamAtDist(4.0, v), eOk);
  EXPECT_NEAR(v, 2.0, 1e-12);
  OdGePoint3d p;
  ASSERT_EQ(c->getPointAtParam(2.5, p), eOk);
  EXPECT_TRUE(p.isEqualTo(OdGePoint3d(3, 1.5, 0))) << p.x << " " << p.y;
  ASSERT_EQ(c->getPointAtParam(0.5, p), eOk);
  EXPECT_TRUE(p.isEqualTo(OdGePoint3d(1.5, 0, 0)));
  // The middle of the second member.
  ASSERT_EQ(c->getParamAtPoint(OdGePoint3d(3, 0.5, 0), v), eOk);
  EXPECT_NEAR(v, 1.5, 1e-12);
  EXPECT_EQ(c->getParamAtPoint(OdGePoint3d(9, 9, 0), v), eInvalidInput);
  EXPECT_EQ(c->getParamAtDist(std::nan(""), v), eInvalidInput);
  OdGeVector3d d;
  ASSERT_EQ(c->getFirstDeriv(1.5, d), eOk);
  EXPECT_TRUE(d.isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_EQ(c->getFirstDeriv(-0.5, d), eInvalidInput);
}

TEST_F(Chain, ClosedShapeWrapsParametersAndDistances)
{
  OdSmartPtr<OdDgComplexShape> c = shape3();
  addTwoLines(c);
  double end = 0, a = 0, b = 0;
  ASSERT_EQ(c->getEndParam(end), eOk);
  EXPECT_EQ(end, 3.0);
  ASSERT_EQ(c->getDistAtParam(-0.5, a), eOk);
  ASSERT_EQ(c->getDistAtParam(2.5, b), eOk);
  EXPECT_NEAR(a, b, 1e-12);
  ASSERT_EQ(c->getDistAtParam(4.0, a), eOk);
  ASSERT_EQ(c->getDistAtParam(1.0, b), eOk);
  EXPECT_NEAR(a, b, 1e-12);
  OdGePoint3d e;
  ASSERT_EQ(c->getEndPoint(e), eOk);
  EXPECT_TRUE(e.isEqualTo(OdGePoint3d(0, 0, 0)));
}

TEST_F(Chain, GapsAreStraightSegments)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  c->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  c->add(line3(OdGePoint3d(1, 2, 0), OdGePoint3d(2, 2, 0)).get());
  ASSERT_EQ(c->getSegmentCount(), 3u);
  OdGePoint3d p;
  ASSERT_EQ(c->getPointAtParam(1.5, p), eOk);
  EXPECT_TRUE(p.isEqualTo(OdGePoint3d(1, 1, 0)));
  OdGeVector3d d;
  ASSERT_EQ(c->getFirstDeriv(1.5, d), eOk);
  EXPECT_TRUE(d.isEqualTo(OdGeVector3d(0, 2, 0)));
  ASSERT_EQ(c->getSecondDeriv(1.5, d), eOk);
  EXPECT_TRUE(d.isZeroLength());
  double t = 0;
  ASSERT_EQ(c->getParamAtPoint(OdGePoint3d(1, 0.5, 0), t), eOk);
  EXPECT_NEAR(t, 1.25, 1e-12);
  // The kit curve has the gap as its middle piece.
  OdGeCurve3d* kit = nullptr;
  ASSERT_EQ(c->getOdGeCurve(kit), eOk);
  std::unique_ptr<OdGeCurve3d> owned(kit);
  ASSERT_EQ(kit->type(), OdGe::kCompositeCrv3d);
  OdGeCurve3dPtrArray pieces;
  static_cast<OdGeCompositeCurve3d*>(kit)->getCurveList(pieces);
  ASSERT_EQ(pieces.size(), 3u);
  ASSERT_EQ(pieces[1]->type(), OdGe::kLineSeg3d);
  const OdGeLineSeg3d& gap = static_cast<const OdGeLineSeg3d&>(*pieces[1]);
  EXPECT_TRUE(gap.startPoint().isEqualTo(OdGePoint3d(1, 0, 0)));
  EXPECT_TRUE(gap.endPoint().isEqualTo(OdGePoint3d(1, 2, 0)));
}

// The kit curve of a 2D chain lifts each member's own curve into z = 0 in
// its exact form: a circular arc stays a circular arc, a line string a
// polyline through its vertices, a B-spline curve a NURBS curve on its own
// poles, not a sampled stand-in; each piece runs the way its member runs.
TEST_F(Chain, TheKitCurveOfA2dChainKeepsEachMembersExactForm)
{
  OdSmartPtr<OdDgComplexString> c = OdDgComplexString::createObject();
  OdSmartPtr<OdDgArc2d> arc = OdDgArc2d::createObject();
  arc->setPrimaryAxis(1.0);
  arc->setSecondaryAxis(1.0);
  arc->setOrigin(OdGePoint2d(1, 0));
  arc->setStartAngle(3.14159265358979323846);
  arc->setSweepAngle(-3.14159265358979323846);
  c->add(arc.get());
  OdSmartPtr<OdDgLineString2d> zig = OdDgLineString2d::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(2, 0), OdGePoint2d(3, 1), OdGePoint2d(4, 0)})
    ASSERT_EQ(zig->addVertex(p), eOk);
  c->add(zig.get());
  OdSmartPtr<OdDgBSplineCurve2d> spline = OdDgBSplineCurve2d::createObject();
  const OdGePoint2dArray poles = {OdGePoint2d(4, 0), OdGePoint2d(5, 2), OdGePoint2d(6, -1), OdGePoint2d(7, 0)};
  const double kv[] = {0, 0, 0, 0, 1, 1, 1, 1};
  ASSERT_EQ(spline->setControlPoints(4, false, false, poles, OdGeKnotVector(8, kv), OdGeDoubleArray()), eOk);
  c->add(spline.get());
  OdGeCurve3d* kit = nullptr;
  ASSERT_EQ(c->getOdGeCurve(kit), eOk);
  std::unique_ptr<OdGeCurve3d> owned(kit);
  ASSERT_EQ(kit->type(), OdGe::kCompositeCrv3d);
  OdGeCurve3dPtrArray pieces;
  static_cast<OdGeCompositeCurve3d*>(kit)->getCurveList(pieces);
  ASSERT_EQ(pieces.size(), 3u);
  ASSERT_EQ(pieces[0]->type(), OdGe::kCircArc3d);
  const OdGeCircArc3d& circle = static_cast<const OdGeCircArc3d&>(*pieces[0]);
  EXPECT_TRUE(circle.center().isEqualTo(OdGePoint3d(1, 0, 0)));
  EXPECT_NEAR(circle.radius(), 1.0, 1e-12);
  OdGeInterval iv;
  circle.getInterval(iv);
  // The member runs clockwise from (0, 0) over (1, 1) to (2, 0).
  EXPECT_TRUE(circle.evalPoint(iv.lowerBound()).isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(circle.evalPoint(iv.upperBound()).isEqualTo(OdGePoint3d(2, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(circle.evalPoint(iv.lowerBound() + 0.5 * iv.length()).isEqualTo(OdGePoint3d(1, 1, 0), OdGeTol(1e-9)));
  for (double t : {0.1, 0.5, 1.3})
  {
    const double at = iv.lowerBound() + t / 1.3 * iv.length();
    EXPECT_NEAR(circle.evalPoint(at).distanceTo(OdGePoint3d(1, 0, 0)), 1.0, 1e-12);
    EXPECT_NEAR(circle.evalPoint(at).z, 0.0, 1e-15);
  }
  ASSERT_EQ(pieces[1]->type(), OdGe::kPolyline3d);
  const OdGePolyline3d& line = static_cast<const OdGePolyline3d&>(*pieces[1]);
  ASSERT_EQ(line.numFitPoints(), 3);
  EXPECT_EQ(line.fitPointAt(1), OdGePoint3d(3, 1, 0));
  ASSERT_EQ(pieces[2]->type(), OdGe::kNurbCurve3d);
  const OdGeNurbCurve3d& nurbs = static_cast<const OdGeNurbCurve3d&>(*pieces[2]);
  ASSERT_EQ(nurbs.numControlPoints(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(nurbs.controlPointAt(i).isEqualTo(OdGePoint3d(poles[i].x, poles[i].y, 0.0)));
  EXPECT_EQ(nurbs.degree(), 3);
}

TEST_F(Chain, EmptyChainsAnswerDegenerateGeometry)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  double v = 7;
  OdGePoint3d p(1, 2, 3);
  EXPECT_EQ(c->getStartParam(v), eOk);
  EXPECT_EQ(v, 0.0);
  v = 7;
  EXPECT_EQ(c->getEndParam(v), eDegenerateGeometry);
  EXPECT_EQ(v, 7.0);
  EXPECT_EQ(c->getStartPoint(p), eDegenerateGeometry);
  EXPECT_EQ(c->getDistAtParam(0.5, v), eDegenerateGeometry);
  EXPECT_EQ(c->getArea(v), eDegenerateGeometry);
  EXPECT_TRUE(p.isEqualTo(OdGePoint3d(1, 2, 3)));
  OdGeExtents3d e;
  EXPECT_EQ(c->getGeomExtents(e), eOk);
  EXPECT_EQ(e.minPoint().x, 1e20);
  EXPECT_EQ(e.maxPoint().z, -1e20);
}

TEST_F(Chain, AreaOfClosedAndOpenChains)
{
  struct Case
  {
    const char* what;
    double z;
    bool ccw;
  };
  for (const Case& k : {Case{"ccw", 0.0, true}, Case{"cw", 0.0, false}, Case{"lifted", 5.0, true}})
  {
    SCOPED_TRACE(k.what);
    OdSmartPtr<OdDgComplexShape> c = shape3();
    addSquare(c, k.z, k.ccw);
    double a = 0;
    ASSERT_EQ(c->getArea(a), eOk);
    EXPECT_NEAR(a, 4.0, 1e-12);
  }
  // Not coplanar.
  OdSmartPtr<OdDgComplexShape> bent = shape3();
  bent->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)).get());
  bent->add(line3(OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 1)).get());
  bent->add(line3(OdGePoint3d(2, 2, 1), OdGePoint3d(0, 2, 0)).get());
  bent->add(line3(OdGePoint3d(0, 2, 0), OdGePoint3d(0, 0, 3)).get());
  double a = 0;
  EXPECT_EQ(bent->getArea(a), eNotImplementedYet);
  // An open L closes itself: a triangle.
  OdSmartPtr<OdDgComplexString> l = string3();
  l->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)).get());
  l->add(line3(OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0)).get());
  ASSERT_EQ(l->getArea(a), eOk);
  EXPECT_NEAR(a, 6.0, 1e-12);
  // A 3D arc out of the XY plane.
  OdSmartPtr<OdDgComplexShape> tilted = shape3();
  tilted->add(arc3(OdGePoint3d(0, 0, 0), 1, 0, M_PI, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis).get());
  EXPECT_EQ(tilted->getArea(a), eNotImplementedYet);
}

TEST_F(Chain, StadiumAreaWhicheverWayItRuns)
{
  const double r = 1.5, L = 4.0;
  for (bool reversed : {false, true})
  {
    SCOPED_TRACE(reversed);
    OdSmartPtr<OdDgComplexShape> c = OdDgComplexShape::createObject();
    ASSERT_FALSE(c->get3dFlag());
    c->add(line2(0, 0, L, 0).get());
    c->add(arc2(L, r, r, -M_PI / 2, M_PI).get());
    c->add(line2(L, 2 * r, 0, 2 * r).get());
    c->add(arc2(0, r, r, M_PI / 2, M_PI).get());
    if (reversed)
      ASSERT_EQ(c->reverseCurve(), eOk);
    double a = 0;
    ASSERT_EQ(c->getArea(a), eOk);
    EXPECT_NEAR(a, 2 * r * L + M_PI * r * r, 1e-9);
    // The stroked points enclose the same area within the stroke error.
    std::vector<OdGePoint3d> pts;
    ASSERT_TRUE(c->getStrokePoints(pts, 1e-9));
    double twice = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
    {
      const OdGePoint3d& p = pts[i];
      const OdGePoint3d& q = pts[(i + 1) % pts.size()];
      twice += p.x * q.y - q.x * p.y;
    }
    EXPECT_NEAR(std::fabs(twice) / 2, a, a * 1e-6);
  }
}

TEST_F(Chain, ExtentsAreTheUnionOfTheMembers)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  c->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1)).get());
  c->add(line3(OdGePoint3d(5, -2, 0), OdGePoint3d(6, 0, -3)).get());
  c->add(arc3(OdGePoint3d(10, 0, 0), 2, 0, M_PI).get());
  OdGeExtents3d e;
  ASSERT_EQ(c->getGeomExtents(e), eOk);
  EXPECT_TRUE(e.minPoint().isEqualTo(OdGePoint3d(0, -2, -3)));
  EXPECT_NEAR(e.maxPoint().x, 12, 1e-9);
  EXPECT_NEAR(e.maxPoint().y, 2, 1e-6);
  EXPECT_NEAR(e.maxPoint().z, 1, 1e-12);
}

TEST_F(Chain, ExplodeGivesMemberClonesAndLeavesTheChain)
{
  OdSmartPtr<OdDgComplexShape> c = shape3();
  addSquare(c, 0, true);
  c->removeSegmentElement(3);
  ASSERT_EQ(c->getMembers().size(), 3u);
  const OdDgByteArray before = c->recordBytes();
  OdDgObjectArray pieces;
  ASSERT_EQ(c->explode(pieces), eOk);
  ASSERT_EQ(pieces.size(), 3u);
  const std::vector<OdDgElementPtr> members = c->getMembers();
  for (std::size_t i = 0; i < 3; ++i)
  {
    const TestCurve3d* piece = dynamic_cast<const TestCurve3d*>(pieces[i].get());
    ASSERT_NE(piece, nullptr);
    EXPECT_NE(piece, members[i].get());
    EXPECT_TRUE(piece->shape.a.isEqualTo(static_cast<const TestCurve3d*>(members[i].get())->shape.a));
  }
  EXPECT_EQ(c->recordBytes(), before);
  EXPECT_EQ(c->getMembers().size(), 3u);
}

TEST_F(Chain, AddUnerasesAndAttachesOneReactor)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  OdSmartPtr<TestCurve3d> l = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  l->setRecordFlags(OdDgRecordFlags::kErased, true);
  c->add(l.get());
  EXPECT_FALSE(l->recordFlags() & OdDgRecordFlags::kErased);
  EXPECT_EQ(OdDgComplexCurveItemReactor::countOn(l.get()), 1u);
  // Added again it moves to the end once, still with one reactor.
  c->add(line3(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)).get());
  c->add(l.get());
  ASSERT_EQ(c->getMembers().size(), 2u);
  EXPECT_EQ(c->getMembers().back().get(), l.get());
  EXPECT_EQ(OdDgComplexCurveItemReactor::countOn(l.get()), 1u);
}

// A composite kit curve becomes members of the kinds its pieces stand for:
// an open circular arc an arc, a closed one an ellipse, a nested composite
// a complex string, a NURBS curve a B-spline curve, a segment a line; a 2D
// chain takes their 2D twins.
TEST_F(Chain, SetFromAKitCurveMakesEachPieceThroughItsOwnKind)
{
  OdGeCurve3dPtrArray nested;
  nested.append(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(6, 0, 0), OdGePoint3d(7, 0, 0)));
  nested.append(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(7, 0, 0), OdGePoint3d(7, 1, 0)));
  const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  OdGePoint3dArray poles;
  for (int i = 0; i < 4; ++i)
    poles.push_back(OdGePoint3d(7 + i, 1 + (i % 2), 0));
  OdGeCurve3dPtrArray pieces;
  pieces.append(std::make_shared<OdGeLineSeg3d>(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
  pieces.append(std::make_shared<OdGeCircArc3d>(OdGePoint3d(2, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis * -1.0,
                                                1.0, 0.0, 3.14159265358979323846));
  pieces.append(std::make_shared<OdGeCircArc3d>(OdGePoint3d(5, 0, 0), OdGeVector3d::kZAxis, 1.0));
  pieces.append(std::make_shared<OdGeCompositeCurve3d>(nested));
  pieces.append(std::make_shared<OdGeNurbCurve3d>(3, OdGeKnotVector(8, knots), poles));
  const OdGeCompositeCurve3d composite(pieces);

  OdSmartPtr<OdDgComplexString> deep = string3();
  addTwoLines(deep);
  ASSERT_EQ(deep->setFromOdGeCurve(composite), eOk);
  std::vector<std::string> kinds;
  for (const OdDgElementPtr& m : deep->getMembers())
    kinds.push_back(OdAnsiString(m->isA()->name()).c_str());
  EXPECT_EQ(kinds, (std::vector<std::string>{"OdDgLine3d", "OdDgArc3d", "OdDgEllipse3d", "OdDgComplexString",
                                             "OdDgBSplineCurve3d"}));

  OdSmartPtr<OdDgComplexString> flat = OdDgComplexString::createObject();
  ASSERT_FALSE(flat->get3dFlag());
  ASSERT_EQ(flat->setFromOdGeCurve(composite), eOk);
  kinds.clear();
  for (const OdDgElementPtr& m : flat->getMembers())
  {
    kinds.push_back(OdAnsiString(m->isA()->name()).c_str());
    EXPECT_FALSE(m->is3d());
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"OdDgLine2d", "OdDgArc2d", "OdDgEllipse2d", "OdDgComplexString",
                                             "OdDgBSplineCurve2d"}));
}

TEST_F(Chain, RefusedEditsLeaveTheChainAsItWas)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  addTwoLines(c);
  const std::size_t before = c->getMembers().size();
  // The chain itself, or a chain holding it, cannot become a member.
  EXPECT_EQ(codeOf([&] { c->add(c.get()); }), eInvalidInput);
  OdSmartPtr<OdDgComplexString> outer = string3();
  outer->add(c.get());
  EXPECT_EQ(codeOf([&] { c->add(outer.get()); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { c->add(nullptr); }), eNullObjectPointer);
  // A set-from-curve with another kind of curve changes nothing.
  EXPECT_EQ(c->setFromOdGeCurve(OdGeLineSeg3d(OdGePoint3d(), OdGePoint3d(1, 1, 1))), eWrongObjectType);
  EXPECT_EQ(c->getMembers().size(), before);
  // Read-only chains refuse every change.
  c->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { c->add(line3(OdGePoint3d(), OdGePoint3d(1, 0, 0)).get()); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { c->removeSegmentElement(0); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { c->reverseCurve(); }), eNotOpenForWrite);
  EXPECT_EQ(c->getMembers().size(), before);
}

TEST_F(Chain, SegmentEditsAddressMembersAndGaps)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  c->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  c->add(line3(OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0)).get());
  ASSERT_EQ(c->getSegmentCount(), 3u);
  // Removing the gap changes nothing.
  c->removeSegmentElement(1);
  EXPECT_EQ(c->getMembers().size(), 2u);
  // Setting an element into the gap that meets both neighbours closes it.
  c->setSegmentElement(1, line3(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)).get());
  EXPECT_EQ(c->getMembers().size(), 3u);
  EXPECT_EQ(c->getSegmentCount(), 3u);
  double len = 0, end = 0;
  c->getEndParam(end);
  c->getDistAtParam(end, len);
  EXPECT_NEAR(len, 3.0, 1e-12);
  // Replacing the last member replaces exactly it.
  OdSmartPtr<TestCurve3d> last = line3(OdGePoint3d(2, 0, 0), OdGePoint3d(2, 5, 0));
  c->setSegmentElement(2, last.get());
  ASSERT_EQ(c->getMembers().size(), 3u);
  EXPECT_EQ(c->getMembers()[2].get(), last.get());
  // Insert at 0 puts first; past the end appends.
  OdSmartPtr<TestCurve3d> first = line3(OdGePoint3d(-1, 0, 0), OdGePoint3d(0, 0, 0));
  c->insertSegmentElement(0, first.get());
  OdSmartPtr<TestCurve3d> tail = line3(OdGePoint3d(2, 5, 0), OdGePoint3d(0, 5, 0));
  c->insertSegmentElement(100, tail.get());
  const std::vector<OdDgElementPtr> m = c->getMembers();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m.front().get(), first.get());
  EXPECT_EQ(m.back().get(), tail.get());
  // Out of range: nothing.
  EXPECT_TRUE(c->getSegmentElement(c->getSegmentCount()).isNull());
  c->removeSegmentElement(99);
  EXPECT_EQ(c->getMembers().size(), 5u);
}

TEST_F(Chain, GapSegmentsComeBackAsLinesWithTheNeighboursSymbology)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  OdSmartPtr<TestCurve3d> a = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  a->setColorIndex(5);
  a->setLineWeight(3);
  c->add(a.get());
  c->add(arc3(OdGePoint3d(3, 0, 0), 1, M_PI, M_PI).get());
  ASSERT_EQ(c->getSegmentCount(), 3u);
  OdDgElementPtr gap = c->getSegmentElement(1);
  ASSERT_FALSE(gap.isNull());
  EXPECT_TRUE(gap->isKindOf(OdDgLine3d::desc()));
  EXPECT_EQ(gap->getColorIndex(), 5u);
  EXPECT_EQ(gap->getLineWeight(), 3);
  EXPECT_TRUE(gap->elementId().isNull());
  EXPECT_EQ(c->getSegmentElement(0).get(), a.get());
  // A 2D chain hands out 2D lines.
  OdSmartPtr<OdDgComplexString> flat = OdDgComplexString::createObject();
  flat->add(line2(0, 0, 1, 0).get());
  flat->add(line2(2, 0, 3, 0).get());
  OdDgElementPtr gap2 = flat->getSegmentElement(1);
  ASSERT_FALSE(gap2.isNull());
  EXPECT_TRUE(gap2->isKindOf(OdDgLine2d::desc()));
}

// The gap line of a chain in a database takes that database's defaults:
// it belongs with it for its look-ups without being held by it, and the
// neighbour's symbology still wins over the active settings.
TEST_F(Chain, AGapLineOfAChainInADatabaseBelongsWithThatDatabase)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgComplexString> c = string3();
  OdSmartPtr<TestCurve3d> a = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  a->setColorIndex(5);
  c->add(a.get());
  c->add(line3(OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0)).get());
  OdDgElementPtr loose = c->getSegmentElement(1);
  ASSERT_FALSE(loose.isNull());
  EXPECT_EQ(loose->database(), nullptr);
  db->addElement(c.get(), 0);
  db->setActiveColor(9);
  OdDgElementPtr gap = c->getSegmentElement(1);
  ASSERT_FALSE(gap.isNull());
  EXPECT_EQ(gap->database(), db.get());
  EXPECT_TRUE(gap->elementId().isNull());
  EXPECT_EQ(gap->getColorIndex(), 5u);
}

TEST_F(Chain, CopyFromReplacesTheMembersByClones)
{
  OdSmartPtr<OdDgComplexString> src = string3();
  src->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  src->add(line3(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)).get());
  src->add(line3(OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0)).get());
  OdSmartPtr<OdDgComplexString> dst = string3();
  OdSmartPtr<TestCurve3d> old1 = line3(OdGePoint3d(5, 5, 5), OdGePoint3d(6, 5, 5));
  OdSmartPtr<TestCurve3d> old2 = line3(OdGePoint3d(6, 5, 5), OdGePoint3d(7, 5, 5));
  dst->add(old1.get());
  dst->add(old2.get());
  dst->copyFrom(src.get());
  const std::vector<OdDgElementPtr> m = dst->getMembers();
  ASSERT_EQ(m.size(), 3u);
  const std::vector<OdDgElementPtr> s = src->getMembers();
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_NE(m[i].get(), s[i].get());
    EXPECT_TRUE(static_cast<TestCurve3d*>(m[i].get())->shape.b.isEqualTo(static_cast<TestCurve3d*>(s[i].get())->shape.b));
  }
  EXPECT_TRUE(old1->recordFlags() & OdDgRecordFlags::kErased);
  EXPECT_EQ(old1->getReactors().size(), 0u);
  EXPECT_EQ(old2->getReactors().size(), 0u);
  // Another kind is refused before anything changes.
  OdSmartPtr<OdDgComplexShape> other = shape3();
  EXPECT_EQ(codeOf([&] { dst->copyFrom(other.get()); }), eWrongObjectType);
  EXPECT_EQ(codeOf([&] { dst->copyFrom(line3(OdGePoint3d(), OdGePoint3d(1, 0, 0)).get()); }), eWrongObjectType);
  EXPECT_EQ(dst->getMembers().size(), 3u);
}

TEST_F(Chain, ReverseTurnsMembersAndOrder)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  addTwoLines(c);
  ASSERT_EQ(c->reverseCurve(), eOk);
  OdGePoint3d s, e;
  ASSERT_EQ(c->getStartPoint(s), eOk);
  ASSERT_EQ(c->getEndPoint(e), eOk);
  EXPECT_TRUE(s.isEqualTo(OdGePoint3d(3, 1, 0)));
  EXPECT_TRUE(e.isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_EQ(c->getSegmentCount(), 2u);
}

TEST_F(Chain, SymbologyUniformity)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  OdSmartPtr<TestCurve3d> a = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  c->add(a.get());
  EXPECT_TRUE(c->isSymbologyUniform());
  OdSmartPtr<TestCurve3d> b = line3(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0));
  c->add(b.get());
  EXPECT_TRUE(c->isSymbologyUniform());
  // The header's own colour takes no part; a member's does.
  c->setColorIndex(9);
  EXPECT_TRUE(c->isSymbologyUniform());
  b->setColorIndex(4);
  EXPECT_FALSE(c->isSymbologyUniform());
}

// A line-string member holding a disconnect vertex (its z alone beyond
// 1e100 is one in 3D) makes the chain draw member by member. A long member
// without one keeps the chain uniform, and its check reads every stored
// vertex once.
TEST_F(Chain, LineStringMembersWithADisconnectAreNotUniform)
{
  struct Case
  {
    OdGePoint3d middle;
    bool uniform;
  };
  const Case cases[] = {
      {OdGePoint3d(1, 0.5, 0), true},
      {OdGePoint3d(1, 0.5, 1e101), false},
      {OdGePoint3d(-2e100, 0.5, 0), false},
  };
  for (const Case& k : cases)
  {
    OdSmartPtr<OdDgComplexString> c = string3();
    c->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
    OdSmartPtr<OdDgLineString3d> ls = OdDgLineString3d::cast(OdDgLineString3d::desc()->create().get());
    ASSERT_FALSE(ls.isNull());
    ls->addVertex(OdGePoint3d(1, 0, 0));
    ls->addVertex(k.middle);
    ls->addVertex(OdGePoint3d(1, 1, 0));
    c->add(ls.get());
    EXPECT_EQ(c->isSymbologyUniform(), k.uniform) << k.middle.x << " " << k.middle.z;
  }
  OdSmartPtr<OdDgComplexString> c = string3();
  OdSmartPtr<OdDgLineString3d> ls = OdDgLineString3d::cast(OdDgLineString3d::desc()->create().get());
  for (int i = 0; i < 2000; ++i)
    ls->addVertex(OdGePoint3d(50.0 * i, (i % 2) * 5.0, 0));
  c->add(ls.get());
  c->add(line3(OdGePoint3d(50.0 * 1999, 5, 0), OdGePoint3d(0, 0, 0)).get());
  EXPECT_TRUE(c->isSymbologyUniform());
}

TEST_F(Chain, UniformChainsDrawOnePolylineOthersMembersAndGapLines)
{
  OdSmartPtr<OdDgComplexShape> c = shape3();
  c->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  c->add(line3(OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)).get());
  {
    dgntest::RecordingDraw wd;
    wd.setDeviation(0.01);
    c->worldDraw(&wd);
    ASSERT_EQ(wd.count("polyline"), 1u);
    const std::vector<OdGePoint3d>& p = wd.drawn()[0].points;
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(p.back().isEqualTo(p.front()));
  }
  OdSmartPtr<OdDgComplexString> s = string3();
  OdSmartPtr<TestCurve3d> a = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  OdSmartPtr<TestCurve3d> b = line3(OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0));
  b->setColorIndex(3);
  s->add(a.get());
  s->add(b.get());
  dgntest::RecordingDraw wd;
  wd.setDeviation(0.01);
  s->worldDraw(&wd);
  // The test members draw nothing of their own; the gap line is drawn.
  ASSERT_EQ(wd.count("polyline"), 1u);
  EXPECT_TRUE(wd.drawn()[0].points[0].isEqualTo(OdGePoint3d(1, 0, 0)));
  EXPECT_TRUE(wd.drawn()[0].points[1].isEqualTo(OdGePoint3d(2, 0, 0)));
}

// Members drawn one by one join without a line between them where the next
// starts where the last ended but for the rounding of far coordinates, even
// when the draw asks for no deviation; a true gap, however small beside the
// coordinates' rounding it is not, still draws its line.
TEST_F(Chain, MembersMeetingButForRoundingDrawNoGapLine)
{
  struct Case
  {
    const char* what;
    OdGePoint3d end;   // where the first member ends
    OdGeVector3d step; // from there to the second member's start
    double deviation;
    std::size_t gapLines;
  };
  const Case cases[] = {
      {"exact join", {1, 0, 0}, {0, 0, 0}, 0.0, 0},
      {"last digits apart near the origin", {-6731, 7.8e-15, 0}, {0, -1.55e-14, 0}, 0.0, 0},
      {"last digits apart far out", {-242848.123, 161804.456, 0}, {3e-11, -2e-11, 0}, 0.0, 0},
      {"true small gap near the origin", {-6731, 0, 0}, {0, 1e-4, 0}, 0.0, 1},
      {"true small gap far out", {-242848.123, 161804.456, 0}, {0, 1e-3, 0}, 0.0, 1},
      {"within the deviation", {1, 0, 0}, {0.004, 0, 0}, 0.01, 0},
      {"beyond the deviation", {1, 0, 0}, {0.02, 0, 0}, 0.01, 1},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    OdSmartPtr<OdDgComplexString> s = string3();
    OdSmartPtr<TestCurve3d> a = line3(k.end - OdGeVector3d(100, 0, 0), k.end);
    OdSmartPtr<TestCurve3d> b = line3(k.end + k.step, k.end + k.step + OdGeVector3d(0, 50, 0));
    // Members of two colours draw one by one.
    b->setColorIndex(3);
    s->add(a.get());
    s->add(b.get());
    ASSERT_FALSE(s->isSymbologyUniform());
    dgntest::RecordingDraw wd;
    wd.setDeviation(k.deviation);
    s->worldDraw(&wd);
    // The test members draw nothing of their own: each polyline is a gap line.
    ASSERT_EQ(wd.count("polyline"), k.gapLines);
    if (k.gapLines == 1)
    {
      EXPECT_TRUE(wd.drawn()[0].points[0].isEqualTo(k.end, OdGeTol(0, 0)));
      EXPECT_TRUE(wd.drawn()[0].points[1].isEqualTo(k.end + k.step, OdGeTol(0, 0)));
    }
  }
}

TEST_F(Chain, JoiningPieces)
{
  typedef std::vector<OdGePoint3d> Pts;
  // Orienting: a second piece touching the list's first point with its
  // last point turns both.
  Pts list = {{0, 0, 0}, {1, 0, 0}};
  Pts piece = {{5, 5, 0}, {0, 0, 0}};
  odDgJoinSecondChainPiece(list, piece, false, 0.0);
  EXPECT_EQ(list, (Pts{{1, 0, 0}, {0, 0, 0}, {5, 5, 0}}));
  // A later piece only turns itself.
  Pts third = {{9, 9, 0}, {5, 5, 0}};
  odDgJoinChainPiece(list, third, false, 0.0);
  EXPECT_EQ(list.back(), OdGePoint3d(9, 9, 0));
  EXPECT_EQ(list.size(), 4u);
  // Ordered with tolerance 0: only an exact repeat goes.
  Pts a = {{0, 0, 0}, {1, 0, 0}};
  Pts b = {{1, 0, 0}, {2, 0, 0}};
  odDgJoinChainPiece(a, b, true, 0.0);
  EXPECT_EQ(a.size(), 3u);
  Pts c = {{2.0000001, 0, 0}, {3, 0, 0}};
  odDgJoinChainPiece(a, c, true, 0.0);
  EXPECT_EQ(a.size(), 5u);
}

TEST_F(Chain, StartPointsByKind)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  OdGePoint3d p;
  EXPECT_FALSE(odDgGetElementStartPoint(c.get(), p));
  c->add(arc3(OdGePoint3d(4, 5, 0), 1, 0, 1).get());
  // An arc answers its centre, and so does a chain that starts with one.
  ASSERT_TRUE(odDgGetElementStartPoint(c.get(), p));
  EXPECT_TRUE(p.isEqualTo(OdGePoint3d(4, 5, 0)));
  EXPECT_FALSE(odDgGetElementStartPoint(nullptr, p));
}

// A chain outside a database holds its members as pending members: its
// walk reaches them in order through every edit, passes over one erased
// after it was given, and they join the database with the chain.
TEST_F(Chain, AFreeChainWalksItsPendingMembersInOrderAndTheyJoinWithIt)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  OdSmartPtr<TestCurve3d> a = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0));
  OdSmartPtr<TestCurve3d> b = line3(OdGePoint3d(3, 0, 0), OdGePoint3d(3, 1, 0));
  OdSmartPtr<TestCurve3d> b2 = line3(OdGePoint3d(3, 0, 0), OdGePoint3d(3, 1, 0));
  OdSmartPtr<TestCurve3d> d = line3(OdGePoint3d(3, 1, 0), OdGePoint3d(0, 0, 0));
  OdSmartPtr<TestCurve3d> e = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5));
  auto walk = [](const OdDgComplexCurve& chain, bool skipErased) {
    std::vector<OdDgElement*> out;
    for (OdDgElementIteratorPtr it = chain.createIterator(true, skipErased); !it->done(); it->step(true, skipErased))
    {
      OdDgElementPtr m = it->item().openObject(true);
      out.push_back(m.get());
    }
    return out;
  };
  typedef std::vector<OdDgElement*> Walk;
  c->add(a.get());
  c->add(b.get());
  c->add(d.get());
  c->add(a.get()); // a member given again moves to the end, listed once
  struct Step
  {
    const char* what;
    std::function<void()> edit;
    Walk expected;
  };
  const Step steps[] = {
      {"added", [] {}, {b.get(), d.get(), a.get()}},
      {"inserted", [&] { c->insertSegmentElement(2, e.get()); }, {b.get(), d.get(), e.get(), a.get()}},
      {"removed", [&] { c->removeSegmentElement(2); }, {b.get(), d.get(), a.get()}},
      {"replaced", [&] { c->setSegmentElement(0, b2.get()); }, {b2.get(), d.get(), a.get()}},
      {"reversed", [&] { ASSERT_EQ(c->reverseCurve(), eOk); }, {a.get(), d.get(), b2.get()}},
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.what);
    s.edit();
    EXPECT_EQ(walk(*c, true), s.expected);
    EXPECT_EQ(c->getSecondListCount(), s.expected.size());
    Walk members;
    for (const OdDgElementPtr& m : c->getMembers())
      members.push_back(m.get());
    EXPECT_EQ(members, s.expected);
  }
  // Held members keep no id of their own.
  EXPECT_TRUE(a->elementId().isNull());
  // Erased after it was given: the walk that skips erased members passes
  // over it, the one that does not still reaches it.
  d->setRecordFlags(OdDgRecordFlags::kErased, true);
  EXPECT_EQ(walk(*c, true), (Walk{a.get(), b2.get()}));
  EXPECT_EQ(walk(*c, false), (Walk{a.get(), d.get(), b2.get()}));
  d->setRecordFlags(OdDgRecordFlags::kErased, false);
  EXPECT_EQ(walk(*c, true), (Walk{a.get(), d.get(), b2.get()}));

  // A copy holds copies of the members, in the same order.
  OdSmartPtr<OdDgComplexString> copy = string3();
  copy->copyRecordFrom(*c);
  const Walk copied = walk(*copy, true);
  ASSERT_EQ(copied.size(), 3u);
  const Walk source = walk(*c, true);
  for (std::size_t i = 0; i < copied.size(); ++i)
  {
    EXPECT_NE(copied[i], source[i]);
    const OdDgCurveElement3d* from = dynamic_cast<const OdDgCurveElement3d*>(source[i]);
    const OdDgCurveElement3d* to = dynamic_cast<const OdDgCurveElement3d*>(copied[i]);
    ASSERT_TRUE(from && to);
    OdGePoint3d p, q;
    ASSERT_EQ(to->getStartPoint(p), eOk);
    ASSERT_EQ(from->getStartPoint(q), eOk);
    EXPECT_TRUE(p.isEqualTo(q));
  }

  // Joining: the members become the chain's components in the same order,
  // owned by it and carrying its reactor; nothing stays pending.
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->addElement(c.get(), 0);
  EXPECT_EQ(c->getSecondListCount(), 0u);
  ASSERT_EQ(c->childIds().size(), 3u);
  const Walk joined = {a.get(), d.get(), b2.get()};
  for (std::size_t i = 0; i < joined.size(); ++i)
  {
    EXPECT_EQ(c->childIds()[i].openObject().get(), joined[i]);
    EXPECT_EQ(joined[i]->elementId(), c->childIds()[i]);
    EXPECT_EQ(joined[i]->ownerId(), c->elementId());
    EXPECT_EQ(OdDgComplexCurveItemReactor::countOn(joined[i]), 1u);
  }
  EXPECT_EQ(walk(*c, true), joined);
  double len = 0;
  double end = 0;
  ASSERT_EQ(c->getEndParam(end), eOk);
  ASSERT_EQ(c->getDistAtParam(end, len), eOk);
  EXPECT_NEAR(len, 1.0 + std::sqrt(10.0) + 3.0, 1e-9);
}

TEST_F(Chain, DatabaseChainsKeepMembersAsComponents)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgComplexString> c = string3();
  addTwoLines(c);
  db->addElement(c.get(), 0);
  // The members held so far join the database on first use.
  ASSERT_EQ(c->getMembers().size(), 2u);
  ASSERT_EQ(c->childIds().size(), 2u);
  for (const OdDgElementId& id : c->childIds())
  {
    OdDgElementPtr m = id.openObject();
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(m->ownerId(), c->elementId());
    EXPECT_EQ(OdDgComplexCurveItemReactor::countOn(m.get()), 1u);
  }
  double len = 0;
  ASSERT_EQ(c->getDistAtParam(2.0, len), eOk);
  EXPECT_NEAR(len, 4.0, 1e-12);
  c->add(line3(OdGePoint3d(3, 1, 0), OdGePoint3d(0, 0, 0)).get());
  EXPECT_EQ(c->childIds().size(), 3u);
  // A resident chain keeps its dimension.
  c->set3dFlag(false);
  EXPECT_TRUE(c->get3dFlag());
  // Members of another database are refused.
  OdDgDatabasePtr other = services->createDatabase();
  OdSmartPtr<TestCurve3d> foreign = line3(OdGePoint3d(), OdGePoint3d(1, 0, 0));
  other->addElement(foreign.get(), 0);
  EXPECT_EQ(codeOf([&] { c->add(foreign.get()); }), eWrongDatabase);
  EXPECT_EQ(c->childIds().size(), 3u);
  // A transformed copy outside the database moves copies of the members.
  OdDgElementPtr moved;
  ASSERT_EQ(c->getTransformedCopy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 10)), moved), eOk);
  OdDgComplexCurve* mc = dynamic_cast<OdDgComplexCurve*>(moved.get());
  ASSERT_NE(mc, nullptr);
  OdGePoint3d s0;
  ASSERT_EQ(mc->getStartPoint(s0), eOk);
  EXPECT_TRUE(s0.isEqualTo(OdGePoint3d(0, 0, 10)));
  ASSERT_EQ(c->getStartPoint(s0), eOk);
  EXPECT_TRUE(s0.isEqualTo(OdGePoint3d(0, 0, 0)));
  // The item reactor marks the chain when a member reports a change.
  OdDgElementPtr m = c->childIds()[0].openObject();
  for (const OdDgElementReactorPtr& r : m->getReactors())
    r->modified(m.get());
  EXPECT_EQ(c->getSegmentCount(), 3u);
}

// The stored member count names every record that follows the chain: each
// member and what it holds. It must stay right however the members came.
TEST_F(Chain, TheStoredMemberCountFollowsEveryWayOfAddingMembers)
{
  const auto storedCount = [](const OdDgComplexCurve& c) {
    const OdDgByteArray& r = c.recordBytes();
    return static_cast<OdUInt32>(r[108] | (r[109] << 8) | (r[110] << 16) | (r[111] << 24));
  };
  const auto line = [](double x) { return line3(OdGePoint3d(x, 0, 0), OdGePoint3d(x + 1, 0, 0)); };
  struct Case
  {
    const char* name;
    std::function<void(OdDgDatabase&, OdDgComplexString&)> build;
    OdUInt32 expected;
  };
  const Case cases[] = {
      {"many appended one by one",
       [&](OdDgDatabase&, OdDgComplexString& c) {
         for (int i = 0; i < 300; ++i)
           c.add(line(i).get());
       },
       300u},
      {"a member added again moves and counts once",
       [&](OdDgDatabase&, OdDgComplexString& c) {
         OdSmartPtr<TestCurve3d> first = line(0);
         c.add(first.get());
         c.add(line(1).get());
         c.add(first.get());
         c.add(line(2).get());
       },
       3u},
      {"a removed member leaves the count",
       [&](OdDgDatabase&, OdDgComplexString& c) {
         for (int i = 0; i < 4; ++i)
           c.add(line(i).get());
         c.removeSegmentElement(1, false);
         c.add(line(9).get());
       },
       4u},
      {"a nested chain that grows after it was added",
       [&](OdDgDatabase& db, OdDgComplexString& c) {
         c.add(line(0).get());
         OdSmartPtr<OdDgComplexString> inner = string3();
         db.addElement(inner.get(), 0);
         c.add(inner.get());
         inner->add(line(1).get());
         inner->add(line(2).get());
         c.add(line(3).get());
       },
       5u},
      {"a record read with a wrong count",
       [&](OdDgDatabase&, OdDgComplexString& c) {
         c.add(line(0).get());
         c.add(line(1).get());
         OdDgByteArray r = c.recordBytes();
         r[108] = 99;
         OdDgRecordKey key;
         key.read(r.data(), r.size(), 0);
         c.readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
         c.add(line(2).get());
       },
       3u},
  };
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    OdDgDatabasePtr db = services->createDatabase();
    OdSmartPtr<OdDgComplexString> c = string3();
    db->addElement(c.get(), 0);
    k.build(*db, *c);
    EXPECT_EQ(storedCount(*c), k.expected);
  }
}

TEST_F(Chain, ConversionOfTheOtherDimension)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  addTwoLines(c);
  // Already 3D: the same chain.
  EXPECT_EQ(c->convertTo3d().get(), c.get());
  // The members of this library's line kind cannot be built from a kit
  // curve yet here: the conversion fails and the chain stays as it was.
  const OdDgByteArray before = c->recordBytes();
  const OdResult r = codeOf([&] { c->convertTo2d(); });
  if (r == eOk)
  {
    OdDgElementPtr twin = c->convertTo2d();
    OdDgComplexCurve* t = dynamic_cast<OdDgComplexCurve*>(twin.get());
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->get3dFlag());
    EXPECT_EQ(t->getMembers().size(), 2u);
  }
  EXPECT_EQ(c->recordBytes(), before);
  EXPECT_EQ(c->getMembers().size(), 2u);
  EXPECT_TRUE(c->get3dFlag());
}

TEST_F(Chain, DrawingClosesOnlyOpenShapesAndExtendedTypesDrawTheirMembers)
{
  // A shape already ending at its start gets no repeated point.
  OdSmartPtr<OdDgComplexShape> closed = shape3();
  closed->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  closed->add(line3(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)).get());
  closed->add(line3(OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 0)).get());
  {
    dgntest::RecordingDraw wd;
    wd.setDeviation(0.01);
    closed->worldDraw(&wd);
    ASSERT_EQ(wd.count("polyline"), 1u);
    EXPECT_EQ(wd.drawn()[0].points.size(), 4u);
  }
  // Members that do not meet: only the extended type with X-attribute id 1
  // leaves out the gap lines.
  struct Case
  {
    OdUInt32 xattrId;
    OdUInt32 type;
    std::size_t gapLines;
  };
  for (const Case& k : {Case{1, 0x58D30007, 0}, Case{1, 0x58D30008, 0}, Case{2, 0x58D30008, 1}, Case{1, 0x12345678, 1}})
  {
    SCOPED_TRACE(k.type);
    OdSmartPtr<OdDgComplexString> s = string3();
    OdSmartPtr<TestCurve3d> a = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    OdSmartPtr<TestCurve3d> b = line3(OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0));
    b->setColorIndex(3);
    s->add(a.get());
    s->add(b.get());
    OdDgByteArray data(4);
    for (int i = 0; i < 4; ++i)
      data[i] = static_cast<OdUInt8>(k.type >> (8 * i));
    s->addXAttribute(0x56EC0000, k.xattrId, data);
    dgntest::RecordingDraw wd;
    wd.setDeviation(0.01);
    s->worldDraw(&wd);
    EXPECT_EQ(wd.count("polyline"), k.gapLines);
  }
}

TEST_F(Chain, CollectedPointsDropRepeatsAndBreaks)
{
  OdSmartPtr<OdDgComplexString> s = string3();
  s->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)).get());
  s->add(line3(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)).get());
  s->add(line3(OdGePoint3d(3, 0, 0), OdGePoint3d(2, 0, 0)).get());   // runs backwards
  std::vector<OdGePoint3d> pts;
  ASSERT_TRUE(odDgCollectComplexChainPoints(s->getMembers(), pts, true, 1e-9));
  EXPECT_EQ(pts, (std::vector<OdGePoint3d>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 0, 0}}));
  // Orienting turns the backward piece.
  ASSERT_TRUE(s->getStrokePoints(pts, 1e-9));
  EXPECT_EQ(pts, (std::vector<OdGePoint3d>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  std::vector<OdGePoint3d> none;
  EXPECT_FALSE(odDgCollectComplexChainPoints({}, none, true, 0.0));
  EXPECT_TRUE(none.empty());
}

TEST_F(Chain, FilledClosedChainsDrawTheAreaTheirOutlineCoversEvenOdd)
{
  // A bow tie of four lines: the two triangles it covers, area 2 in all.
  OdSmartPtr<OdDgComplexShape> c = shape3();
  const OdGePoint3d p[4] = {{0, 0, 1}, {2, 2, 1}, {2, 0, 1}, {0, 2, 1}};
  for (int i = 0; i < 4; ++i)
    c->add(line3(p[i], p[(i + 1) % 4]).get());
  const auto drawShaded = [&](dgntest::RecordingDraw& wd) {
    wd.setDeviation(0.01);
    c->worldDraw(&wd);
  };
  dgntest::RecordingDraw shaded(kOdGiHideOrShadeCommand);
  drawShaded(shaded);
  ASSERT_EQ(shaded.count("shell"), 1u);
  const dgntest::DrawnPrimitive& shell = shaded.drawn()[0];
  ASSERT_EQ(shell.kind, "shell");
  double area = 0;
  std::size_t regions = 0;
  for (std::size_t at = 0; at < shell.faces.size(); at += 1 + std::abs(shell.faces[at]), ++regions)
  {
    const OdInt32 n = std::abs(shell.faces[at]);
    double twice = 0;
    for (OdInt32 k = 0; k < n; ++k)
    {
      const OdGePoint3d& a = shell.points[shell.faces[at + 1 + k]];
      const OdGePoint3d& b = shell.points[shell.faces[at + 1 + (k + 1) % n]];
      twice += a.x * b.y - b.x * a.y;
      EXPECT_NEAR(a.z, 1.0, 1e-9);
    }
    area += (shell.faces[at] < 0 ? -0.5 : 0.5) * std::fabs(twice);
  }
  EXPECT_EQ(regions, 2u);
  EXPECT_NEAR(area, 2.0, 1e-9);
  // Shaded, the area is the whole drawing: no outline follows it.
  EXPECT_EQ(shaded.count("polyline"), 0u);
  // Drawing again gives the same shell.
  dgntest::RecordingDraw again(kOdGiHideOrShadeCommand);
  drawShaded(again);
  EXPECT_EQ(again.drawn()[0].points, shell.points);
  EXPECT_EQ(again.drawn()[0].faces, shell.faces);
  // Unfilled in a standard view: the outline alone; an open chain never
  // fills.
  dgntest::RecordingDraw plain;
  drawShaded(plain);
  EXPECT_EQ(plain.count("shell"), 0u);
  OdSmartPtr<OdDgComplexString> s = string3();
  for (int i = 0; i < 4; ++i)
    s->add(line3(p[i], p[(i + 1) % 4]).get());
  dgntest::RecordingDraw open(kOdGiHideOrShadeCommand);
  open.setDeviation(0.01);
  s->worldDraw(&open);
  EXPECT_EQ(open.count("shell"), 0u);
}

namespace
{
class NoteModel : public OdGsModel
{
public:
  std::vector<std::pair<const OdGiDrawable*, const OdGiDrawable*>> modified;
  void onModified(OdGiDrawable* d, OdGiDrawable* p) override { modified.emplace_back(d, p); }
};
class ModelNode : public OdGsCache
{
public:
  OdGsModel* gsModel = nullptr;
  OdGsModel* model() const override { return gsModel; }
};
} // namespace

TEST_F(Chain, AMemberChangeMakesTheChainsGraphicsModelDrawItAgain)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0);
  OdSmartPtr<OdDgComplexString> c = string3();
  cell->add(c.get());
  addTwoLines(c);
  OdDgElementPtr m = c->childIds()[1].openObject();
  ASSERT_FALSE(m.isNull());
  const auto tell = [&] {
    for (const OdDgElementReactorPtr& r : m->getReactors())
      r->modified(m.get());
  };
  OdSmartPtr<NoteModel> gsModel(new OdRxObjectImpl<NoteModel>(), kOdRxAttach);
  OdSmartPtr<ModelNode> cache(new OdRxObjectImpl<ModelNode>(), kOdRxAttach);
  // No cached graphics of the chain, or a node without a model: nobody to
  // tell.
  tell();
  c->setGsNode(cache.get());
  tell();
  EXPECT_TRUE(gsModel->modified.empty());
  // With a model the chain is drawn again; the node stays. Its parent is
  // the nearest owner with graphics of its own: none while the cell has
  // none, then the cell.
  cache->gsModel = gsModel.get();
  tell();
  ASSERT_EQ(gsModel->modified.size(), 1u);
  EXPECT_EQ(gsModel->modified[0].first, c.get());
  EXPECT_EQ(gsModel->modified[0].second, nullptr);
  EXPECT_EQ(c->gsNode(), cache.get());
  OdSmartPtr<ModelNode> cellCache(new OdRxObjectImpl<ModelNode>(), kOdRxAttach);
  cell->setGsNode(cellCache.get());
  tell();
  ASSERT_EQ(gsModel->modified.size(), 2u);
  EXPECT_EQ(gsModel->modified[1].first, c.get());
  EXPECT_EQ(gsModel->modified[1].second, cell.get());
  cell->setGsNode(nullptr);
  c->setGsNode(nullptr);
}

TEST_F(Chain, AMemberChangeTellsTheCellHoldingTheChain)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0);
  OdSmartPtr<OdDgComplexString> c = string3();
  cell->add(c.get());
  ASSERT_EQ(c->ownerId(), cell->elementId());
  addTwoLines(c);
  ASSERT_EQ(c->getMembers().size(), 2u);
  OdDgElementPtr m = c->childIds()[0].openObject();
  ASSERT_FALSE(m.isNull());
  const auto tell = [&] {
    for (const OdDgElementReactorPtr& r : m->getReactors())
      r->modified(m.get());
  };
  const auto cellMarked = [&] { return (cell->recordFlags() & OdDgRecordFlags::kGraphicsChanged) != 0; };
  // A change that left the member's graphics as they were says nothing to
  // the cell.
  cell->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  m->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  tell();
  EXPECT_FALSE(cellMarked());
  m->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  const OdDgOpenMode mode = cell->openMode();
  tell();
  EXPECT_TRUE(cellMarked());
  // The cell is opened for the mark and left in its mode.
  EXPECT_EQ(cell->openMode(), mode);

  // A chain straight in the model has nothing above it to tell.
  OdSmartPtr<OdDgComplexString> loose = string3();
  db->addElement(loose.get(), 0);
  addTwoLines(loose);
  OdDgElementPtr lm = loose->childIds()[0].openObject();
  lm->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  for (const OdDgElementReactorPtr& r : lm->getReactors())
    EXPECT_NO_THROW(r->modified(lm.get()));
}

namespace
{
class ChainRegionReactor : public OdDgAssocRegionItemReactor
{
};
} // namespace

// Every edit of the member list marks the chain's graphics through the
// curve's own mark, so that a region the chain bounds learns of it.
TEST_F(Chain, MemberEditsTellTheRegionTheChainBounds)
{
  struct Edit
  {
    const char* what;
    std::function<void(OdDgComplexString&)> apply;
  };
  const std::vector<Edit> edits = {
      {"add", [](OdDgComplexString& c) { c.add(line3(OdGePoint3d(3, 1, 0), OdGePoint3d(0, 0, 0)).get()); }},
      {"set", [](OdDgComplexString& c) { c.setSegmentElement(1, line3(OdGePoint3d(3, 0, 0), OdGePoint3d(3, 4, 0)).get()); }},
      {"insert", [](OdDgComplexString& c) { c.insertSegmentElement(0, line3(OdGePoint3d(-1, 0, 0), OdGePoint3d(0, 0, 0)).get()); }},
      {"remove", [](OdDgComplexString& c) { c.removeSegmentElement(1); }},
  };
  for (const Edit& edit : edits)
  {
    SCOPED_TRACE(edit.what);
    OdSmartPtr<OdDgComplexString> c = string3();
    addTwoLines(c);
    OdSmartPtr<ChainRegionReactor> region = OdRxObjectImpl<ChainRegionReactor>::createObject();
    c->addReactor(region.get());
    c->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
    ASSERT_FALSE(region->isBoundaryChanged());
    edit.apply(*c);
    EXPECT_TRUE(region->isBoundaryChanged());
    EXPECT_TRUE(c->isGraphicsChanged());
    c->removeReactor(region.get());
  }
}

// Loading on several threads: drawings asking a resident chain for its
// uniform symbology at once all get the one answer, and every pool lock
// taken for it is given back.
TEST_F(Chain, ThreadsAskingForUniformSymbologyAgree)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgComplexString> c = OdDgComplexString::createObject();
  db->addElement(c.get(), 0, db->getDefaultModelId());
  for (int i = 0; i < 6; ++i)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(i, 0, 0));
    l->setEndPoint(OdGePoint3d(i + 1, 0, 0));
    l->setColorIndex(i == 4 ? 3 : 1);
    c->add(l.get());
  }
  db->setMultithreadingMode(2);
  constexpr int kThreads = 4;
  std::vector<int> answers(kThreads, -1);
  odThreadsCounterIncrease();
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        odThreadsCounterIncrease();
        bool all = true;
        for (int k = 0; k < 50; ++k)
          all = all && !c->isSymbologyUniform();
        answers[static_cast<std::size_t>(t)] = all ? 0 : 1;
        odThreadsCounterDecrease();
      });
    for (std::thread& t : threads)
      t.join();
  }
  odThreadsCounterDecrease();
  for (int a : answers)
    EXPECT_EQ(a, 0);
  EXPECT_EQ(db->mutexPool().keysInBucketOf(c->elementId().stub()), 0u);
  db->setMultithreadingMode(0);
}

// The reference point of vertex lists is their first stored vertex, also
// for a curve, whose curve starts at its third; a B-spline curve's is its
// first pole. Lists without vertices give none.
TEST_F(Chain, ReferencePointsOfVertexListsAndSplines)
{
  OdSmartPtr<OdDgCurve3d> curve = OdDgCurve3d::createObject();
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(curve->addVertex(OdGePoint3d(i, i * i, 1)), eOk);
  OdGePoint3d start;
  ASSERT_EQ(curve->getStartPoint(start), eOk);
  OdGePoint3d p;
  ASSERT_TRUE(odDgGetElementStartPoint(curve.get(), p));
  EXPECT_TRUE(p.isEqualTo(curve->getVertexAt(0)));
  EXPECT_FALSE(p.isEqualTo(start));

  OdSmartPtr<OdDgLineString2d> flat = OdDgLineString2d::createObject();
  EXPECT_FALSE(odDgGetElementStartPoint(flat.get(), p));
  ASSERT_EQ(flat->addVertex(OdGePoint2d(1e300, 1e300)), eOk);
  ASSERT_EQ(flat->addVertex(OdGePoint2d(2, 3)), eOk);
  ASSERT_TRUE(odDgGetElementStartPoint(flat.get(), p));
  EXPECT_EQ(p, OdGePoint3d(1e300, 1e300, 0));

  OdDgBSplineCurve3dPtr spline = OdDgBSplineCurve3d::createObject();
  OdGePoint3dArray poles;
  for (const OdGePoint3d& q : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0), OdGePoint3d(0, 4, 0)})
    poles.append(q);
  ASSERT_EQ(spline->setControlPoints(3, false, true, poles, OdGeKnotVector(), OdGeDoubleArray()), eOk);
  OdGePoint3d splineStart;
  ASSERT_EQ(spline->getStartPoint(splineStart), eOk);
  ASSERT_TRUE(odDgGetElementStartPoint(spline.get(), p));
  EXPECT_TRUE(p.isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_FALSE(p.isEqualTo(splineStart));
}

// A line-string member gives the chain its stored vertices: the disconnect
// is left out and nothing is sampled between them.
TEST_F(Chain, LineStringMembersStrokeAtTheirVertices)
{
  OdSmartPtr<OdDgComplexString> c = string3();
  OdSmartPtr<OdDgLineString3d> ls = OdDgLineString3d::createObject();
  const std::vector<OdGePoint3d> v = {{0, 0, 0}, {10, 0, 0}, {1e300, 0, 0}, {10, 10, 0}, {20, 10, 0}};
  for (const OdGePoint3d& q : v)
    ASSERT_EQ(ls->addVertex(q), eOk);
  c->add(ls.get());
  std::vector<OdGePoint3d> pts;
  ASSERT_TRUE(c->getStrokePoints(pts, 1e-3));
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_TRUE(pts[0].isEqualTo(v[0]));
  EXPECT_TRUE(pts[1].isEqualTo(v[1]));
  EXPECT_TRUE(pts[2].isEqualTo(v[3]));
  EXPECT_TRUE(pts[3].isEqualTo(v[4]));
}

namespace
{
// Refuses every move of a line string with three vertices.
class RefusesThreeVertices : public OdDgTransformOverrule
{
public:
  bool isApplicable(const OdRxObject* o) const override
  {
    const OdDgLineString3d* ls = dynamic_cast<const OdDgLineString3d*>(o);
    return ls && ls->getVerticesCount() == 3;
  }
  OdResult transformBy(OdDgElement*, const OdGeMatrix3d&) override { return eNotApplicable; }
};
} // namespace

TEST_F(Chain, LineStringMembersOfADatabaseChainMoveAllOrNone)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  const auto lineString = [](std::initializer_list<OdGePoint3d> pts) {
    OdSmartPtr<OdDgLineString3d> ls = OdDgLineString3d::createObject();
    for (const OdGePoint3d& q : pts)
      EXPECT_EQ(ls->addVertex(q), eOk);
    return ls;
  };
  OdSmartPtr<OdDgComplexString> c = string3();
  c->add(lineString({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}}).get());
  c->add(lineString({{3, 1, 0}, {3, 4, 0}}).get());
  db->addElement(c.get(), 0);
  ASSERT_EQ(c->getMembers().size(), 2u);
  const std::vector<OdDgElementId> ids = c->childIds();
  ASSERT_EQ(ids.size(), 2u);
  const auto vertices = [&](std::size_t k) {
    OdSmartPtr<OdDgLineString3d> m = OdDgLineString3d::cast(ids[k].openObject().get());
    std::vector<OdGePoint3d> out;
    if (!m.isNull())
      for (OdUInt32 i = 0; i < m->getVerticesCount(); ++i)
        out.push_back(m->getVertexAt(i));
    return out;
  };

  // Scaled by 2 and moved up by 5: each member moves where it is, keeps its
  // id, its owner and one item reactor.
  const OdGeMatrix3d xform = OdGeMatrix3d::translation(OdGeVector3d(0, 0, 5)) * OdGeMatrix3d::scaling(2.0);
  ASSERT_EQ(c->transformBy(xform), eOk);
  const std::vector<std::vector<OdGePoint3d>> moved = {{{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {6, 2, 5}},
                                                       {{6, 2, 5}, {6, 8, 5}}};
  EXPECT_EQ(c->childIds(), ids);
  for (std::size_t k = 0; k < ids.size(); ++k)
  {
    SCOPED_TRACE(k);
    const std::vector<OdGePoint3d> got = vertices(k);
    ASSERT_EQ(got.size(), moved[k].size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(got[i].isEqualTo(moved[k][i])) << i;
    OdDgElementPtr m = ids[k].openObject();
    EXPECT_EQ(m->ownerId(), c->elementId());
    EXPECT_EQ(OdDgComplexCurveItemReactor::countOn(m.get()), 1u);
  }
  OdGePoint3d start;
  ASSERT_EQ(c->getStartPoint(start), eOk);
  EXPECT_TRUE(start.isEqualTo(OdGePoint3d(0, 0, 5)));

  // A third member that refuses: none of them moves.
  c->add(lineString({{6, 8, 5}, {7, 8, 5}, {7, 9, 5}}).get());
  ASSERT_EQ(c->childIds().size(), 3u);
  OdSmartPtr<RefusesThreeVertices> refuses = OdRxObjectImpl<RefusesThreeVertices>::createObject();
  OdRxOverrule::setIsOverruling(true);
  OdRxOverrule::addOverrule(OdDgLineString3d::desc(), refuses.get(), true);
  const OdResult refused = c->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  OdRxOverrule::removeOverrule(OdDgLineString3d::desc(), refuses.get());
  OdRxOverrule::setIsOverruling(false);
  EXPECT_NE(refused, eOk);
  for (std::size_t k = 0; k < ids.size(); ++k)
  {
    SCOPED_TRACE(k);
    const std::vector<OdGePoint3d> got = vertices(k);
    ASSERT_EQ(got.size(), moved[k].size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(got[i].isEqualTo(moved[k][i])) << i;
  }
}

namespace
{
// Traits that keep the colours, material and flags they are given.
class ColourTraits : public dgntest::KeepingTraits
{
public:
  OdCmEntityColor colour, secondary{OdCmEntityColor::kNone};
  OdDbStub* materialId = nullptr;
  void setTrueColor(const OdCmEntityColor& c) override { colour = c; }
  OdCmEntityColor trueColor() const override { return colour; }
  void setSecondaryTrueColor(const OdCmEntityColor& c) override { secondary = c; }
  OdCmEntityColor secondaryTrueColor() const override { return secondary; }
  void setMaterial(OdDbStub* m) override { materialId = m; }
  OdDbStub* material() const override { return materialId; }
};
} // namespace

TEST_F(Chain, AGradientFillStandsForTheComplexShapeOrLiesUnderItsOutline)
{
  OdSmartPtr<OdDgComplexShape> shape = shape3();
  addSquare(shape, 0.0, true);
  struct Case
  {
    const char* what;
    bool outline;
    OdGiRegenType regen;
    std::size_t polylines;
  } cases[] = {
      {"without its outline", false, kOdGiStandardDisplay, 0},
      {"with its outline", true, kOdGiStandardDisplay, 1},
      {"with its outline, rendered", true, kOdGiRenderCommand, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgGradientFill gradient;
    gradient.setOutlineFlag(c.outline);
    ASSERT_TRUE(shape->setGradientFill(gradient, true));
    dgntest::KeepingDraw wd(c.regen);
    shape->worldDraw(&wd);
    // First the gradient's triangles over the square, then the outline
    // when it is asked for.
    ASSERT_FALSE(wd.drawn().empty());
    EXPECT_EQ(wd.drawn()[0].kind, "shell");
    // Triangles, split until no edge is longer than a thirtieth of the
    // square's side, so that colours between their corners show the
    // gradient; together they cover the square.
    const std::vector<OdInt32>& faces = wd.drawn()[0].faces;
    const std::vector<OdGePoint3d>& points = wd.drawn()[0].points;
    ASSERT_FALSE(faces.empty());
    ASSERT_EQ(faces.size() % 4, 0u);
    EXPECT_GT(faces.size(), 8u);
    double area = 0.0, longest = 0.0;
    for (std::size_t i = 0; i + 3 < faces.size(); i += 4)
    {
      EXPECT_EQ(faces[i], 3);
      const OdGePoint3d& a = points.at(faces[i + 1]);
      const OdGePoint3d& b = points.at(faces[i + 2]);
      const OdGePoint3d& d = points.at(faces[i + 3]);
      area += (b - a).crossProduct(d - a).length() / 2;
      longest = std::max({longest, a.distanceTo(b), b.distanceTo(d), d.distanceTo(a)});
    }
    EXPECT_NEAR(area, 4.0, 1e-9);
    EXPECT_LE(longest, 2.0 / 30 + 1e-9);
    EXPECT_EQ(wd.count("shell"), 1u);
    EXPECT_EQ(wd.count("polyline"), c.polylines);
    EXPECT_EQ(wd.traits.fill, kOdGiFillNever);
  }
}

TEST_F(Chain, AUniformComplexShapeTakesItsMembersTraitsButKeepsItsFill)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  // Triangles of members in colour 3, the shape in colour 5; the last
  // member of the second in colour 4.
  const auto triangle = [&](OdUInt32 lastColour) {
    OdSmartPtr<OdDgComplexShape> shape = shape3();
    const OdGePoint3d p[3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    for (int i = 0; i < 3; ++i)
    {
      OdSmartPtr<TestCurve3d> member = line3(p[i], p[(i + 1) % 3]);
      member->setColorIndex(i == 2 ? lastColour : 3);
      shape->add(member.get());
    }
    shape->setColorIndex(5);
    db->addElement(shape.get(), 0);
    return shape;
  };
  OdSmartPtr<OdDgComplexShape> uniform = triangle(3), mixed = triangle(4);
  ASSERT_TRUE(uniform->isSymbologyUniform());
  ASSERT_FALSE(mixed->isSymbologyUniform());

  ColourTraits byMember, byShape;
  const OdUInt32 memberFlags = uniform->getMembers()[0]->setAttributes(&byMember);
  mixed->OdDgGraphicsElement::subSetAttributes(&byShape);
  ASSERT_NE(byMember.colour.color(), byShape.colour.color());

  ColourTraits traits;
  traits.secondary = OdCmEntityColor(10, 20, 30);
  traits.flags = 0x8000;
  const OdUInt32 flags = uniform->setAttributes(&traits);
  EXPECT_EQ(traits.colour.color(), byMember.colour.color());
  // What fills the area stays the shape's.
  EXPECT_EQ(traits.secondary.color(), OdCmEntityColor(10, 20, 30).color());
  EXPECT_NE(traits.flags & 0x8000, 0u);
  EXPECT_EQ(flags, memberFlags | 0x40);

  // Members of their own symbology leave the shape's traits.
  ColourTraits own;
  EXPECT_NE(mixed->setAttributes(&own) & 0x40, 0u);
  EXPECT_EQ(own.colour.color(), byShape.colour.color());
}

// A spline member that has no plane of its own (it is straight) still
// lends its points to the chain's normal: a line and that spline at an
// angle lie in one plane, which two collinear line points alone could not
// tell.
TEST_F(Chain, AStraightSplineMemberLendsItsPointsToTheChainsNormal)
{
  for (bool splineFirst : {false, true})
  {
    SCOPED_TRACE(splineFirst ? "spline first" : "line first");
    OdDgBSplineCurve3dPtr spline = OdDgBSplineCurve3d::createObject();
    OdGePoint3dArray poles;
    for (const OdGePoint3d& q : {OdGePoint3d(3, 0, 0), OdGePoint3d(3, 1, 1), OdGePoint3d(3, 2, 2)})
      poles.append(q);
    ASSERT_EQ(spline->setControlPoints(2, false, false, poles, OdGeKnotVector(), OdGeDoubleArray()), eOk);
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(3, 0, 0));
    OdSmartPtr<OdDgComplexString> c = string3();
    if (splineFirst)
      c->add(spline.get());
    c->add(line.get());
    if (!splineFirst)
      c->add(spline.get());
    OdGeVector3d n;
    ASSERT_TRUE(c->getNormal(n));
    EXPECT_TRUE(n.isParallelTo(OdGeVector3d(0, -1, 1), OdGeTol(1e-6))) << n.x << " " << n.y << " " << n.z;
  }
}

TEST_F(Chain, AFilledShapeWithoutAreaIsDrawnAsItsMembers)
{
  // Out and back along one line: the outline covers nothing.
  OdSmartPtr<OdDgComplexShape> c = shape3();
  c->add(line3(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)).get());
  c->add(line3(OdGePoint3d(2, 0, 0), OdGePoint3d(0, 0, 0)).get());
  dgntest::RecordingDraw shaded(kOdGiHideOrShadeCommand);
  shaded.setDeviation(0.01);
  c->worldDraw(&shaded);
  EXPECT_EQ(shaded.count("shell"), 0u);
  ASSERT_GE(shaded.count("polyline"), 1u);
  bool reachesTheFarEnd = false;
  for (const dgntest::DrawnPrimitive& p : shaded.drawn())
    for (const OdGePoint3d& q : p.points)
      reachesTheFarEnd = reachesTheFarEnd || q.isEqualTo(OdGePoint3d(2, 0, 0));
  EXPECT_TRUE(reachesTheFarEnd);
}
