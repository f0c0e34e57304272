// Conveyor nodes chained into a recording device: transforms, clipping,
// dashing and record/replay.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "GiTestKit.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLine3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeScale3d.h"
#include "OdGiConveyorNodes.h"
#include "OdRxClass.h"

using gitest::Prim;
using gitest::Recorder;

namespace
{
const double kNaN = std::numeric_limits<double>::quiet_NaN();

void expectNear(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9)
{
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

bool within(const OdGePoint3d& p, double lo, double hi, double tol = 1e-6)
{
  return p.x >= lo - tol && p.x <= hi + tol && p.y >= lo - tol && p.y <= hi + tol;
}

OdGiLinetype dashed(double dash, double gap)
{
  OdGiLinetype lt;
  OdGiLinetypeDash d;
  d.length = dash;
  lt.dashes.push_back(d);
  d.length = -gap;
  lt.dashes.push_back(d);
  return lt;
}

// entry -> node -> recorder
template <class Node> struct Chain
{
  OdGiConveyorEntryPoint entry;
  OdSmartPtr<Node> node = OdRxObjectImpl<Node>::createObject();
  Recorder rec;
  Chain()
  {
    node->input().addSourceNode(entry);
    node->output().setDestGeometry(rec);
  }
  OdGiConveyorGeometry& g() { return entry.geometry(); }
};
} // namespace

TEST(GiConveyorNodes, EntryPointPassesAndUnconnectedOutputsSwallow)
{
  OdGiConveyorEntryPoint entry;
  const OdGePoint3d pts[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)};
  entry.geometry().polylineProc(2, pts);  // nowhere to go: dropped, no crash
  Recorder rec;
  entry.setDestGeometry(rec);
  entry.geometry().polylineProc(2, pts);
  entry.geometry().circleProc(OdGePoint3d(1, 2, 3), 4.0, OdGeVector3d::kZAxis);
  ASSERT_EQ(rec.prims.size(), 2u);
  EXPECT_EQ(rec.prims[0].points[1], pts[1]);
  EXPECT_EQ(rec.prims[1].kind, "circle");

  // Removing a source disconnects it; a stranger is left alone.
  OdGiXformPtr x = OdRxObjectImpl<OdGiXform>::createObject();
  x->output().setDestGeometry(rec);
  x->input().addSourceNode(entry);
  OdGiConveyorEntryPoint stranger;
  stranger.setDestGeometry(rec);
  x->input().removeSourceNode(stranger);
  EXPECT_EQ(&stranger.destGeometry(), &rec);
  x->input().removeSourceNode(entry);
  entry.geometry().polylineProc(2, pts);
  EXPECT_EQ(rec.prims.size(), 2u);
}

TEST(GiConveyorNodes, OnlyTheLastReleaseDestroysANode)
{
  // A node may be shared by several chains: a delete through any of its
  // classes would leave the others pointing at freed memory, so none of
  // them can be deleted, and the counted wrapper is the one that destroys.
  EXPECT_FALSE(std::is_destructible<OdGiConveyorNode>::value);
  EXPECT_FALSE(std::is_destructible<OdGiConveyorNodeImpl>::value);
  EXPECT_FALSE(std::is_destructible<OdGiLinetyperImpl>::value);
  EXPECT_FALSE(std::is_destructible<OdGiXform>::value);
  EXPECT_FALSE(std::is_destructible<OdGiOrthoClipper>::value);
  EXPECT_FALSE(std::is_destructible<OdGiConveyorEmbranchment>::value);
  EXPECT_FALSE(std::is_destructible<OdGiExtAccum>::value);
  EXPECT_TRUE(std::is_destructible<OdRxObjectImpl<OdGiLinetyperImpl>>::value);
  EXPECT_TRUE(std::is_destructible<OdRxObjectImpl<OdGiXform>>::value);
  // Nor through the faces a node offers the chain: its input, its output,
  // and the segment taker a line-type node is to its applier.
  EXPECT_FALSE(std::is_destructible<OdGiConveyorInput>::value);
  EXPECT_FALSE(std::is_destructible<OdGiConveyorOutput>::value);
  EXPECT_FALSE(std::is_destructible<OdGiLinetypeApplier::SegTaker>::value);
  // What is not counted keeps its own class and goes as that.
  EXPECT_TRUE(std::is_destructible<OdGiConveyorEntryPoint>::value);

  // The wrapper still destroys the node with the last reference.
  struct Counted : OdGiLinetyperImpl
  {
    int* gone = nullptr;
    ~Counted() override { ++*gone; }
  };
  int gone = 0;
  OdSmartPtr<Counted> node = OdRxObjectImpl<Counted>::createObject();
  node->gone = &gone;
  OdGiConveyorNodePtr second(node.get());
  node.release();
  EXPECT_EQ(gone, 0);
  second.release();
  EXPECT_EQ(gone, 1);
}

TEST(GiConveyorNodes, NodesAreMadeThroughTheirRunTimeClasses)
{
  for (OdRxClass* cls : {OdGiXform::desc(), OdGiOrthoClipper::desc(), OdGiLinetyperImpl::desc()})
  {
    ASSERT_NE(cls, nullptr);
    OdRxObjectPtr obj = cls->create();
    ASSERT_FALSE(obj.isNull());
    EXPECT_TRUE(obj->isKindOf(OdGiConveyorNode::desc()));
    EXPECT_EQ(obj->isA(), cls);
  }
  EXPECT_FALSE(OdGiXform::cast(OdGiOrthoClipper::desc()->create()).get());
}

TEST(GiConveyorNodes, TransformMovesPointsAndKeepsCirclesUnderSimilarities)
{
  Chain<OdGiXform> c;
  const OdGeMatrix3d m = OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)) * OdGeMatrix3d::scaling(2.0);
  c.node->setTransform(m);
  const OdGePoint3d pts[2] = {OdGePoint3d(1, 1, 0), OdGePoint3d(2, 3, 0)};
  c.g().polylineProc(2, pts);
  c.g().circleProc(OdGePoint3d(1, 0, 0), 3.0, OdGeVector3d::kZAxis);
  c.g().textProc(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), L"ab", 2, true, nullptr);
  ASSERT_EQ(c.rec.prims.size(), 3u);
  expectNear(c.rec.prims[0].points[0], OdGePoint3d(12, 2, 0));
  expectNear(c.rec.prims[0].points[1], OdGePoint3d(14, 6, 0));
  EXPECT_EQ(c.rec.prims[1].kind, "circle");
  expectNear(c.rec.prims[1].points[0], OdGePoint3d(12, 0, 0));
  EXPECT_NEAR(c.rec.prims[1].radius, 6.0, 1e-12);
  // text: position, position + u, position + v
  expectNear(c.rec.prims[2].points[0], OdGePoint3d(10, 0, 0));
  expectNear(c.rec.prims[2].points[1], OdGePoint3d(12, 0, 0));
  expectNear(c.rec.prims[2].points[2], OdGePoint3d(10, 2, 0));
}

TEST(GiConveyorNodes, MirroredArcsTurnTheOtherWayAndStretchedCirclesBecomeEllipses)
{
  Chain<OdGiXform> c;
  c.node->setTransform(OdGeMatrix3d::scaling(OdGeScale3d(-1, 1, 1)));
  c.g().circularArcProc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0);
  ASSERT_EQ(c.rec.prims.size(), 1u);
  EXPECT_EQ(c.rec.prims[0].kind, "arc");
  expectNear(OdGePoint3d::kOrigin + c.rec.prims[0].normal, OdGePoint3d(0, 0, -1));

  Chain<OdGiXform> s;
  s.node->setTransform(OdGeMatrix3d::scaling(OdGeScale3d(3, 1, 1)));
  s.g().circleProc(OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kZAxis);
  ASSERT_EQ(s.rec.prims.size(), 1u);
  EXPECT_EQ(s.rec.prims[0].kind, "ellipse");
  expectNear(s.rec.prims[0].points[0], OdGePoint3d(3, 1, 0));
  EXPECT_NEAR(s.rec.prims[0].radius, 6.0, 1e-9);

  // Three-point arcs stay exact under a stretch too: the ellipse passes
  // through the stretched points.
  struct EllipseCheck : Recorder
  {
    std::vector<OdGeEllipArc3d> arcs;
    void ellipArcProc(const OdGeEllipArc3d& e, const OdGePoint3d* o, OdGiArcType t, const OdGeVector3d* x) override
    {
      arcs.push_back(e);
      Recorder::ellipArcProc(e, o, t, x);
    }
  } rec;
  s.node->output().setDestGeometry(rec);
  s.g().circularArcProc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
  ASSERT_EQ(rec.arcs.size(), 1u);
  expectNear(rec.arcs[0].startPoint(), OdGePoint3d(3, 0, 0), 1e-9);
  expectNear(rec.arcs[0].endPoint(), OdGePoint3d(-3, 0, 0), 1e-9);
  // collinear points make no arc and no crash
  s.g().circularArcProc(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0));
  EXPECT_EQ(rec.arcs.size(), 1u);
}

TEST(GiConveyorNodes, TransformRefusesNonFiniteAndPerspectiveMatrices)
{
  OdGiXformPtr x = OdRxObjectImpl<OdGiXform>::createObject();
  const OdGeMatrix3d good = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
  x->setTransform(good);
  OdGeMatrix3d bad;
  bad[0][0] = kNaN;
  EXPECT_THROW(x->setTransform(bad), OdError);
  OdGeMatrix3d persp;
  persp[3][2] = -0.5;
  EXPECT_THROW(x->setTransform(persp), OdError);
  EXPECT_TRUE(x->transform().isEqualTo(good));
}

TEST(GiConveyorNodes, ClipperPassesInsideDropsOutsideAndCutsCrossings)
{
  Chain<OdGiOrthoClipper> c;
  const OdGePoint2d box[2] = {OdGePoint2d(0, 0), OdGePoint2d(10, 10)};
  c.node->set(2, box);
  c.node->setDeviation(0.01);
  struct Case
  {
    OdGePoint3d a, b;
    int pieces;
    OdGePoint3d first, last;
  };
  const Case cases[] = {
    {{1, 1, 0}, {9, 9, 0}, 1, {1, 1, 0}, {9, 9, 0}},        // inside: unchanged
    {{-5, -5, 0}, {-1, 20, 0}, 0, {}, {}},                   // outside
    {{-5, 5, 0}, {5, 5, 0}, 1, {0, 5, 0}, {5, 5, 0}},         // enters
    {{-5, 5, 0}, {15, 5, 0}, 1, {0, 5, 0}, {10, 5, 0}},       // passes through
  };
  for (const Case& k : cases)
  {
    c.rec.prims.clear();
    const OdGePoint3d pts[2] = {k.a, k.b};
    c.g().polylineProc(2, pts);
    ASSERT_EQ(int(c.rec.prims.size()), k.pieces);
    if (k.pieces)
    {
      expectNear(c.rec.prims[0].points.front(), k.first);
      expectNear(c.rec.prims[0].points.back(), k.last);
    }
  }

  // A circle inside reaches the device as a circle; one across the border
  // as polylines within the box.
  c.rec.prims.clear();
  c.g().circleProc(OdGePoint3d(5, 5, 0), 2.0, OdGeVector3d::kZAxis);
  ASSERT_EQ(c.rec.prims.size(), 1u);
  EXPECT_EQ(c.rec.prims[0].kind, "circle");
  c.rec.prims.clear();
  c.g().circleProc(OdGePoint3d(10, 5, 0), 2.0, OdGeVector3d::kZAxis);
  ASSERT_FALSE(c.rec.prims.empty());
  bool touchesBorder = false;
  for (const Prim& p : c.rec.prims)
  {
    EXPECT_EQ(p.kind, "polyline");
    for (const auto& q : p.points)
    {
      EXPECT_TRUE(within(q, 0, 10)) << q.x << "," << q.y;
      touchesBorder = touchesBorder || std::fabs(q.x - 10) < 1e-9;
    }
  }
  EXPECT_TRUE(touchesBorder);

  // An area across the border is cut to an area.
  c.rec.prims.clear();
  const OdGePoint3d sq[4] = {{5, 5, 0}, {15, 5, 0}, {15, 15, 0}, {5, 15, 0}};
  c.g().polygonProc(4, sq);
  ASSERT_EQ(c.rec.prims.size(), 1u);
  EXPECT_EQ(c.rec.prims[0].kind, "polygon");
  double area = 0;
  const auto& p = c.rec.prims[0].points;
  for (size_t i = 0; i < p.size(); ++i)
    area += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  EXPECT_NEAR(std::fabs(area) / 2, 25.0, 1e-6);
}

TEST(GiConveyorNodes, ClipperCutsAtPolygonBoundariesAndZPlanes)
{
  Chain<OdGiOrthoClipper> c;
  // A triangle: the line y = 1 from x = -10 to 10 keeps x in [-1, 1]
  // (apex (0,2), base from (-2,0) to (2,0)).
  const OdGePoint2d tri[3] = {OdGePoint2d(-2, 0), OdGePoint2d(2, 0), OdGePoint2d(0, 2)};
  c.node->set(3, tri);
  const OdGePoint3d line[2] = {{-10, 1, 0}, {10, 1, 0}};
  c.g().polylineProc(2, line);
  ASSERT_EQ(c.rec.prims.size(), 1u);
  EXPECT_NEAR(c.rec.prims[0].points.front().x, -1.0, 1e-6);
  EXPECT_NEAR(c.rec.prims[0].points.back().x, 1.0, 1e-6);

  // z planes only: a rising line keeps its part between them.
  c.rec.prims.clear();
  c.node->set(0, nullptr, true, 0.0, true, 2.0);
  EXPECT_TRUE(c.node->isActive());
  const OdGePoint3d rise[2] = {{0, 0, -4}, {0, 0, 4}};
  c.g().polylineProc(2, rise);
  ASSERT_EQ(c.rec.prims.size(), 1u);
  expectNear(c.rec.prims[0].points.front(), OdGePoint3d(0, 0, 0));
  expectNear(c.rec.prims[0].points.back(), OdGePoint3d(0, 0, 2));
  std::vector<OdGePoint2d> got;
  bool lo = false, hi = false;
  double zlo = 0, zhi = 0;
  c.node->get(got, lo, zlo, hi, zhi);
  EXPECT_TRUE(got.empty() && lo && hi && zlo == 0.0 && zhi == 2.0);

  // Off: everything passes, even infinite lines.
  c.rec.prims.clear();
  c.node->set(0, nullptr);
  EXPECT_FALSE(c.node->isActive());
  c.g().xlineProc(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  ASSERT_EQ(c.rec.prims.size(), 1u);
  EXPECT_EQ(c.rec.prims[0].kind, "xline");

  // An infinite line under a boundary is cut to it.
  c.rec.prims.clear();
  const OdGePoint2d box[2] = {OdGePoint2d(0, 0), OdGePoint2d(10, 10)};
  c.node->set(2, box);
  c.g().xlineProc(OdGePoint3d(100, 5, 0), OdGePoint3d(101, 5, 0));
  ASSERT_EQ(c.rec.prims.size(), 1u);
  EXPECT_NEAR(std::min(c.rec.prims[0].points.front().x, c.rec.prims[0].points.back().x), 0.0, 1e-6);
  EXPECT_NEAR(std::max(c.rec.prims[0].points.front().x, c.rec.prims[0].points.back().x), 10.0, 1e-6);
}

TEST(GiConveyorNodes, ClipperStaysBoundedOnHostileInput)
{
  Chain<OdGiOrthoClipper> c;
  const OdGePoint2d box[2] = {OdGePoint2d(0, 0), OdGePoint2d(10, 10)};
  c.node->set(2, box);
  const OdGePoint3d nanPts[2] = {{kNaN, 1, 0}, {5, 5, 0}};
  c.g().polylineProc(2, nanPts);
  c.g().circleProc(OdGePoint3d(5, 5, 0), 1e300, OdGeVector3d::kZAxis);
  c.g().circleProc(OdGePoint3d(5, 5, 0), kNaN, OdGeVector3d::kZAxis);
  c.g().polylineProc(-7, nanPts);
  c.g().xlineProc(OdGePoint3d(kNaN, 0, 0), OdGePoint3d(1, 0, 0));
  for (const Prim& p : c.rec.prims)
    for (const auto& q : p.points)
      EXPECT_TRUE(within(q, 0, 10));
  EXPECT_TRUE(c.rec.prims.size() < 100000u);

  // A boundary that is not a number lets nothing through.
  c.rec.prims.clear();
  const OdGePoint2d nanBox[3] = {OdGePoint2d(kNaN, 0), OdGePoint2d(1, 0), OdGePoint2d(0, 1)};
  c.node->set(3, nanBox);
  const OdGePoint3d pts[2] = {{0.1, 0.1, 0}, {0.2, 0.2, 0}};
  c.g().polylineProc(2, pts);
  EXPECT_TRUE(c.rec.prims.empty());
}

TEST(GiConveyorNodes, LinetyperLaysDashesAndPassesWhatIsNotALine)
{
  Chain<OdGiLinetyperImpl> c;
  c.node->setLinetype(dashed(1.0, 1.0), 1.0);
  EXPECT_TRUE(c.node->isDashing());
  const OdGePoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
  c.g().polylineProc(2, pts);
  ASSERT_EQ(c.rec.prims.size(), 5u);
  for (size_t i = 0; i < 5; ++i)
  {
    expectNear(c.rec.prims[i].points.front(), OdGePoint3d(2.0 * i, 0, 0));
    expectNear(c.rec.prims[i].points.back(), OdGePoint3d(2.0 * i + 1, 0, 0));
  }

  // A circle is broken down and dashed; an area passes as an area.
  c.rec.prims.clear();
  c.node->setDeviation(0.001);
  c.g().circleProc(OdGePoint3d(0, 0, 0), 10.0, OdGeVector3d::kZAxis);
  EXPECT_NEAR(double(c.rec.of("polyline").size()), 2 * 3.14159265 * 10 / 2, 1.0);
  const OdGePoint3d tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  c.g().polygonProc(3, tri);
  EXPECT_EQ(c.rec.of("polygon").size(), 1u);

  // Continuous or switched off: curves pass whole.
  c.rec.prims.clear();
  c.node->enable(false);
  c.g().circleProc(OdGePoint3d(0, 0, 0), 10.0, OdGeVector3d::kZAxis);
  c.node->enable(true);
  c.node->setLinetype(OdGiLinetype(), 1.0);
  c.g().circleProc(OdGePoint3d(0, 0, 0), 10.0, OdGeVector3d::kZAxis);
  ASSERT_EQ(c.rec.prims.size(), 2u);
  EXPECT_EQ(c.rec.prims[0].kind, "circle");
  EXPECT_EQ(c.rec.prims[1].kind, "circle");
}

TEST(GiConveyorNodes, LinetyperPlacesShapesAndStaysBoundedForDensePatterns)
{
  Chain<OdGiLinetyperImpl> c;
  OdGiLinetype lt = dashed(2.0, 1.0);
  lt.dashes[1].kind = OdGiLinetypeDash::kShape;
  lt.dashes[1].shapeNumber = 7;
  c.node->setLinetype(lt, 1.0);
  const OdGePoint3d pts[2] = {{0, 0, 0}, {0, 6, 0}};
  c.g().polylineProc(2, pts);
  const auto shapes = c.rec.of("shape");
  ASSERT_EQ(shapes.size(), 2u);
  expectNear(shapes[0].points[0], OdGePoint3d(0, 2, 0));
  expectNear(shapes[1].points[0], OdGePoint3d(0, 5, 0));

  // A pattern far too fine for the line is drawn solid, once.
  c.rec.prims.clear();
  c.node->setLinetype(dashed(1e-9, 1e-9), 1.0);
  const OdGePoint3d longLine[2] = {{0, 0, 0}, {1e6, 0, 0}};
  c.g().polylineProc(2, longLine);
  ASSERT_EQ(c.rec.prims.size(), 1u);
  // Non-finite numbers give nothing rather than endless dashes.
  c.rec.prims.clear();
  c.node->setLinetype(dashed(1.0, 1.0), kNaN);
  const OdGePoint3d nanLine[2] = {{0, 0, 0}, {kNaN, 0, 0}};
  c.g().polylineProc(2, nanLine);
  EXPECT_TRUE(c.rec.prims.empty());
}

TEST(GiConveyorNodes, LinetyperDrawsPatternsBelowTheOutputResolutionAsPlainLines)
{
  // A repeat shorter than the distance curves are flattened to shows no
  // gap in any output: one plain line, however many segments or however
  // short the line, so no pattern scale can make millions of dashes.
  const double edge = OdGiDashStroker::kMinRepeat;
  const struct
  {
    double dash, gap, scale;
    size_t fewest, most; // pieces along the 10 units of line
  } cases[] = {
      {1.0, 1.0, 1.0, 5, 5},              // a plain dash pattern
      {0.5, 0.5, 0.01, 1, 1},             // a repeat of 0.01: solid
      {edge / 4, edge / 4, 1.0, 1, 1},    // half the limit: solid
      {edge, edge, 1.0, 100, 101},        // twice the limit: dashed
      {0.25, 0.25, edge, 1, 1},           // scaled below the limit: solid
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(testing::Message() << k.dash << " " << k.gap << " " << k.scale);
    Chain<OdGiLinetyperImpl> c;
    c.node->setLinetype(dashed(k.dash, k.gap), k.scale);
    const OdGePoint3d pts[3] = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}};
    c.g().polylineProc(3, pts);
    EXPECT_GE(c.rec.prims.size(), k.fewest);
    EXPECT_LE(c.rec.prims.size(), k.most);
    if (k.most == 1)
    {
      // Drawn solid: the whole polyline, corner included.
      ASSERT_EQ(c.rec.prims[0].points.size(), 3u);
      expectNear(c.rec.prims[0].points[1], OdGePoint3d(5, 0, 0));
    }
  }
}

TEST(GiConveyorNodes, LinetyperTakesAnotherApplier)
{
  // An applier that keeps every line whole but counts the calls.
  struct Counting : OdGiLinetypeApplierImpl
  {
    using OdGiLinetypeApplierImpl::apply;
    int calls = 0;
    bool apply(OdInt32 n, const OdGePoint3d* p, SegTaker& taker) override
    {
      ++calls;
      taker.addSegment(n, p);
      return false;
    }
  };
  Chain<OdGiLinetyperImpl> c;
  OdSmartPtr<Counting> counting = OdRxObjectImpl<Counting>::createObject();
  c.node->setApplier(counting.get());
  c.node->setLinetype(dashed(1.0, 1.0), 1.0);
  const OdGePoint3d pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  c.g().polylineProc(3, pts);
  EXPECT_EQ(counting->calls, 1);
  ASSERT_EQ(c.rec.prims.size(), 1u);
  EXPECT_EQ(c.rec.prims[0].points.size(), 3u);
  c.node->setApplier(nullptr);
  EXPECT_NE(c.node->applier(), counting.get());
}

namespace
{
// Draws one of everything the recorder keeps.
void drawScene(OdGiConveyorGeometry& g, std::vector<OdGePoint3d>& scratch)
{
  scratch = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  g.polylineProc(4, scratch.data());
  g.polygonProc(3, scratch.data());
  g.circleProc(OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kZAxis);
  g.circularArcProc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 2.0);
  g.ellipArcProc(OdGeEllipArc3d(OdGePoint3d(5, 5, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 3.0, 1.0));
  const OdInt32 faces[] = {4, 0, 1, 2, 3};
  g.shellProc(4, scratch.data(), 5, faces);
  g.meshProc(2, 2, scratch.data());
  g.textProc(OdGePoint3d(1, 2, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), L"hello", -1, false, nullptr);
  g.xlineProc(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
  g.rayProc(OdGePoint3d(0, 0, 0), OdGePoint3d(1, -1, 0));
}

void expectSame(const std::vector<Prim>& a, const std::vector<Prim>& b)
{
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i)
  {
    EXPECT_EQ(a[i].kind, b[i].kind);
    ASSERT_EQ(a[i].points.size(), b[i].points.size()) << a[i].kind;
    for (size_t k = 0; k < a[i].points.size(); ++k)
      expectNear(a[i].points[k], b[i].points[k], 1e-12);
    EXPECT_EQ(a[i].faces, b[i].faces);
    EXPECT_EQ(a[i].radius, b[i].radius);
    EXPECT_EQ(a[i].text, b[i].text);
  }
}
} // namespace

TEST(GiConveyorNodes, ReplayEqualsDirectDrawingAndOutlivesTheCallersArrays)
{
  std::vector<OdGePoint3d> scratch;
  Recorder direct;
  drawScene(direct, scratch);

  OdGiGeometryRecorderTraits recording;
  drawScene(recording, scratch);
  scratch.assign(4, OdGePoint3d(99, 99, 99));  // the caller's arrays change
  EXPECT_EQ(recording.numRecords(), 10u);

  for (int round = 0; round < 2; ++round)  // any number of replays
  {
    Recorder replayed;
    OdGiGeometryPlayerTraits(recording, replayed).play();
    expectSame(direct.prims, replayed.prims);
  }

  // Replaying through a chain equals drawing through it.
  const OdGeMatrix3d m = OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis) *
                         OdGeMatrix3d::translation(OdGeVector3d(1, 2, 0));
  Chain<OdGiXform> viaDirect, viaReplay;
  viaDirect.node->setTransform(m);
  viaReplay.node->setTransform(m);
  drawScene(viaDirect.g(), scratch);
  OdGiGeometryPlayerTraits(recording, viaReplay.g()).play();
  expectSame(viaDirect.rec.prims, viaReplay.rec.prims);
}

TEST(GiConveyorNodes, ReplayAppliesRecordedTraitsAndMarksChanges)
{
  OdGiGeometryRecorderTraits recording;
  recording.setColor(3);
  recording.setLineWeight(50);
  recording.setFillType(kOdGiFillAlways);
  recording.setSelectionGeom(true);
  recording.recordTraitsModified();
  const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
  recording.polylineProc(2, pts);
  recording.polylineProc(-5, pts);        // refused: nothing recorded
  recording.polygonProc(-1, nullptr);
  EXPECT_EQ(recording.numRecords(), 6u);
  EXPECT_FALSE(recording.isTruncated());

  struct Player : OdGiGeometryPlayerTraits
  {
    using OdGiGeometryPlayerTraits::OdGiGeometryPlayerTraits;
    int modified = 0;
    bool selection = false;
    size_t primsAtModified = 99;
    Recorder* rec = nullptr;
    void onTraitsModified() override
    {
      ++modified;
      primsAtModified = rec->prims.size();
    }
    void setSelectionGeom(bool on) override { selection = on; }
  };
  OdGiBaseVectorizer traits;
  Recorder rec;
  Player player(recording, rec, &traits);
  player.rec = &rec;
  player.play();
  EXPECT_EQ(traits.color(), 3);
  EXPECT_EQ(traits.lineWeight(), 50);
  EXPECT_EQ(traits.fillType(), kOdGiFillAlways);
  EXPECT_TRUE(player.selection);
  EXPECT_EQ(player.modified, 1);
  EXPECT_EQ(player.primsAtModified, 0u);  // in stream order, before the line
  EXPECT_EQ(rec.prims.size(), 1u);

  // Without a traits target the geometry still replays.
  Recorder plain;
  OdGiGeometryPlayerTraits(recording, plain).play();
  EXPECT_EQ(plain.prims.size(), 1u);

  recording.clear();
  EXPECT_TRUE(recording.isEmpty());
}

TEST(GiConveyorNodes, ApplierWalksBoundedCurvesAndRefusesUnboundedOnes)
{
  struct Taker : OdGiLinetypeApplier::SegTaker
  {
    std::vector<std::vector<OdGePoint3d>> dashes;
    const OdGiLinetypeApplierImpl* applier = nullptr;
    bool sawCurve = false;
    void addSegment(OdInt32 n, const OdGePoint3d* p) override
    {
      dashes.emplace_back(p, p + n);
      sawCurve = sawCurve || applier->currentCurve() != nullptr;
    }
  } taker;
  OdSmartPtr<OdGiLinetypeApplierImpl> applier =
    OdRxObjectImpl<OdGiLinetypeApplierImpl, OdGiLinetypeApplierImpl>::createObject();
  taker.applier = applier.get();
  applier->setLinetype(dashed(1.0, 1.0), 1.0);
  applier->setDeviation(0.001);

  EXPECT_TRUE(applier->apply(OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)), taker));
  ASSERT_EQ(taker.dashes.size(), 5u);
  expectNear(taker.dashes[4].back(), OdGePoint3d(9, 0, 0));
  EXPECT_TRUE(taker.sawCurve);
  EXPECT_EQ(applier->currentCurve(), nullptr);

  // A half circle of radius 10: about 31.4 long, 16 dashes.
  taker.dashes.clear();
  OdGeCircArc3d arc(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 10.0, 0.0, 3.14159265358979);
  EXPECT_TRUE(applier->apply(arc, taker));
  EXPECT_EQ(taker.dashes.size(), 16u);
  for (const auto& d : taker.dashes)
    for (const auto& p : d)
      EXPECT_NEAR(p.distanceTo(OdGePoint3d::kOrigin), 10.0, 0.01);

  taker.dashes.clear();
  EXPECT_FALSE(applier->apply(OdGeLine3d(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis), taker));
  EXPECT_TRUE(taker.dashes.empty());
}

TEST(GiConveyorNodes, RecordedSymbolPlacedDirectlyOrCutThroughTwoEntriesIntoOneTransform)
{
  // The wiring of a symbol placer: one entry straight into the transform,
  // another through a clipper (boundary in the symbol's own coordinates)
  // into the same transform, whose output is the device.
  Recorder device;
  OdGiXformPtr place = OdRxObjectImpl<OdGiXform>::createObject();
  OdGiOrthoClipperPtr cut = OdRxObjectImpl<OdGiOrthoClipper>::createObject();
  OdGiConveyorEntryPoint direct, clipped;
  place->input().addSourceNode(direct);
  place->input().addSourceNode(cut->output());
  cut->input().addSourceNode(clipped);
  place->output().setDestGeometry(device);

  // A unit cross around the symbol's origin.
  OdGiGeometryRecorderTraits symbol;
  const OdGePoint3d h[2] = {{-1, 0, 0}, {1, 0, 0}}, v[2] = {{0, -1, 0}, {0, 1, 0}};
  symbol.polylineProc(2, h);
  symbol.polylineProc(2, v);

  place->setTransform(OdGeMatrix3d::translation(OdGeVector3d(5, 5, 0)) * OdGeMatrix3d::scaling(2.0));
  OdGiGeometryPlayerTraits(symbol, direct).play();
  ASSERT_EQ(device.prims.size(), 2u);
  expectNear(device.prims[0].points[0], OdGePoint3d(3, 5, 0));
  expectNear(device.prims[0].points[1], OdGePoint3d(7, 5, 0));

  // Cut at the symbol's x = 0: only the left half of the bar and the whole
  // upright (on the border) remain, then placed.
  device.prims.clear();
  const OdGePoint2d keepLeft[4] = {{-10, -10}, {0, -10}, {0, 10}, {-10, 10}};
  cut->set(4, keepLeft);
  OdGiGeometryPlayerTraits(symbol, clipped).play();
  ASSERT_FALSE(device.prims.empty());
  double maxX = -1e9, minX = 1e9;
  for (const Prim& p : device.prims)
    for (const auto& q : p.points)
    {
      maxX = std::max(maxX, q.x);
      minX = std::min(minX, q.x);
    }
  EXPECT_NEAR(minX, 3.0, 1e-6);
  EXPECT_NEAR(maxX, 5.0, 1e-6);
}

TEST(GiConveyorNodes, EmbranchmentFeedsARecordingAndAnExtentsAccumulator)
{
  // A vectorizer's output split two ways: what is drawn is recorded and
  // measured at once.
  OdGiConveyorEntryPoint entry;
  OdGiConveyorEmbranchmentPtr branch =
    OdGiConveyorEmbranchment::cast(OdGiConveyorEmbranchment::desc()->create());
  OdGiExtAccumPtr ext = OdGiExtAccum::cast(OdGiExtAccum::desc()->create());
  ASSERT_FALSE(branch.isNull());
  ASSERT_FALSE(ext.isNull());
  OdGiGeometryRecorderTraits recording;
  branch->input().addSourceNode(entry);
  branch->output().setDestGeometry(recording);
  ext->input().addSourceNode(branch->secondOutput());
  ext->setDeviation(1e-4);

  OdGeExtents3d box;
  EXPECT_FALSE(ext->getExtents(box));
  const OdGePoint3d pts[2] = {{-1, -2, 0}, {3, 0, 0}};
  entry.geometry().polylineProc(2, pts);
  entry.geometry().circleProc(OdGePoint3d(10, 10, 1), 2.0, OdGeVector3d::kZAxis);
  const OdGePoint3d nanPt[2] = {{kNaN, 0, 0}, {kNaN, 1, 0}};
  entry.geometry().polylineProc(2, nanPt);
  EXPECT_EQ(recording.numRecords(), 3u);
  ASSERT_TRUE(ext->getExtents(box));
  expectNear(box.minPoint(), OdGePoint3d(-1, -2, 0), 1e-3);
  expectNear(box.maxPoint(), OdGePoint3d(12, 12, 1), 1e-3);
  ext->resetExtents();
  EXPECT_FALSE(ext->getExtents(box));
}
