// The vectorizer's hook for DGN line styles: lines and curves whose line
// type the registered "OdGiDgLinetyper" node claims go through that node
// (with the vectorizer's draw context, deviation and traits), and what the
// node draws reaches the destination; every other line type keeps the
// drawing context's plain dash list.
#include <gtest/gtest.h>

#include "GiTestKit.h"
#include "OdError.h"
#include "OdGiDgLinetyper.h"
#include "OdRxObjectImpl.h"

using namespace gitest;

namespace
{
// Claims one id; records what it is told and passes everything on.
class FakeDgLinetyper : public OdGiDgLinetyper
{
public:
  static OdDbStub* claimed;
  static int made;
  static FakeDgLinetyper* last;
  struct Call
  {
    OdDbStub* id;
    double scale;
  };
  std::vector<Call> calls;
  const OdGiSubEntityTraits* traits = nullptr;
  bool caching = false;
  int resets = 0;

  static OdRxObjectPtr make()
  {
    ++made;
    OdSmartPtr<FakeDgLinetyper> node = OdRxObjectImpl<FakeDgLinetyper, FakeDgLinetyper>::createObject();
    last = node.get();
    return OdRxObjectPtr(node.get());
  }
  bool isDgLineStyle(OdDbStub* id) override { return id == claimed; }
  OdUInt32 setDgLinetype(OdDbStub* id, double scale, double, double) override
  {
    calls.push_back({id, scale});
    // A node with nothing to stroke: everything passes unchanged.
    OdGiLinetype none;
    setLinetype(none, scale);
    return 0x80000;
  }
  void setTraitsContext(const OdGiSubEntityTraits* p) override { traits = p; }
  const OdGiSubEntityTraits* traitsContext() const override { return traits; }
  void enableCaching() override { caching = true; }
  void disableCaching() override { caching = false; }
  bool isCachingEnabled() const override { return caching; }
  void reset() override { ++resets; }
};
OdDbStub* FakeDgLinetyper::claimed = nullptr;
int FakeDgLinetyper::made = 0;
FakeDgLinetyper* FakeDgLinetyper::last = nullptr;

// The fake registered for one test, the class left as it was found.
struct Registered
{
  Registered()
  {
    FakeDgLinetyper::made = 0;
    OdGiDgLinetyper::rxInit(&FakeDgLinetyper::make);
  }
  ~Registered() { OdGiDgLinetyper::rxUninit(); }
};

OdGiLinetype dashes(double on, double off)
{
  OdGiLinetype lt;
  OdGiLinetypeDash a, b;
  a.length = on;
  b.length = -off;
  lt.dashes = {a, b};
  return lt;
}
} // namespace

TEST(GiDgLinetyperHook, TheClassIsRegisteredOnceAndTakenBackOnce)
{
  ASSERT_EQ(OdGiDgLinetyper::desc(), nullptr);
  {
    Registered reg;
    ASSERT_NE(OdGiDgLinetyper::desc(), nullptr);
    EXPECT_EQ(OdGiDgLinetyper::desc()->name(), OdString("OdGiDgLinetyper"));
    // Found under the kit's line-type node class, beside the kit's own node.
    EXPECT_EQ(OdGiDgLinetyper::desc()->myParent(), OdGiLinetyper::desc());
    EXPECT_EQ(OdGiLinetyperImpl::desc()->myParent(), OdGiLinetyper::desc());
    EXPECT_EQ(OdGiLinetyper::desc()->name(), OdString("OdGiLinetyper"));
    EXPECT_TRUE(OdGiDgLinetyper::desc()->isDerivedFrom(OdGiConveyorNode::desc()));
    OdGiDgLinetyperPtr made = odGiCreateConveyorNode<OdGiDgLinetyper>();
    EXPECT_TRUE(made->isKindOf(OdGiLinetyper::desc()));
    EXPECT_FALSE(OdGiLinetyper::cast(made.get()).isNull());
    try
    {
      OdGiDgLinetyper::rxInit(&FakeDgLinetyper::make);
      ADD_FAILURE() << "registered twice";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eExtendedError);
    }
    OdGiDgLinetyperPtr node = odGiCreateConveyorNode<OdGiDgLinetyper>();
    EXPECT_NE(node.get(), nullptr);
  }
  EXPECT_EQ(OdGiDgLinetyper::desc(), nullptr);
  try
  {
    OdGiDgLinetyper::rxUninit();
    ADD_FAILURE() << "unregistered twice";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
}

TEST(GiDgLinetyperHook, LinesAndCurvesOfAClaimedStyleGoThroughTheNode)
{
  Registered reg;
  FakeDgLinetyper::claimed = stub(5);
  Rig rig;
  // Were the plain route still taken, these would come out dashed.
  rig.ctx.linetypes[stub(5)] = dashes(1.0, 1.0);
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineType(stub(5));
    wd->subEntityTraits().setLineTypeScale(2.0);
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};
    wd->geometry().polyline(2, line);
    wd->geometry().circle(OdGePoint3d(0, 0, 0), 3.0, OdGeVector3d::kZAxis);
    wd->geometry().circularArc(OdGePoint3d(0, 0, 0), 2.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0);
  });
  rig.vect.draw(d.get());
  EXPECT_EQ(FakeDgLinetyper::made, 1);
  // Continuous through the node: one whole polyline, the curves whole.
  ASSERT_EQ(rig.rec.of("polyline").size(), 1u);
  EXPECT_EQ(rig.rec.of("polyline")[0].points.size(), 2u);
  EXPECT_EQ(rig.rec.of("circle").size(), 1u);
  EXPECT_EQ(rig.rec.of("arc").size(), 1u);

  // The node was set up once and told the style before each primitive.
  rig.vect.draw(d.get());
  EXPECT_EQ(FakeDgLinetyper::made, 1);
}

TEST(GiDgLinetyperHook, TheNodeIsToldTheStyleAndScaleAndGetsTheTraits)
{
  Registered reg;
  FakeDgLinetyper::claimed = stub(5);
  Rig rig;
  rig.vect.setWorldToDeviceTransform(OdGeMatrix3d::scaling(3.0));
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineType(stub(5));
    wd->subEntityTraits().setLineTypeScale(2.0);
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  rig.vect.draw(d.get());
  ASSERT_EQ(FakeDgLinetyper::made, 1);
  const FakeDgLinetyper& node = *FakeDgLinetyper::last;
  // The line-type scale times the view's scale, for the claimed id.
  ASSERT_FALSE(node.calls.empty());
  EXPECT_EQ(node.calls.back().id, stub(5));
  EXPECT_NEAR(node.calls.back().scale, 6.0, 1e-12);
  EXPECT_EQ(node.traitsContext(), static_cast<const OdGiSubEntityTraits*>(&rig.vect));
  EXPECT_EQ(node.drawContext(), static_cast<OdGiConveyorContext*>(&rig.vect));
  EXPECT_TRUE(node.isCachingEnabled());
  ASSERT_EQ(rig.rec.of("polyline").size(), 1u);
  EXPECT_NEAR(rig.rec.of("polyline")[0].points[1].x, 3.0, 1e-12);
}

TEST(GiDgLinetyperHook, TheNodeFindsTheViewItDrawsForThroughItsContext)
{
  Registered reg;
  FakeDgLinetyper::claimed = stub(5);
  Rig rig;
  rig.ctx.commonScale = 4.0;
  rig.vect.setWorldToDeviceTransform(OdGeMatrix3d::scaling(3.0));
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineType(stub(5));
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  rig.vect.draw(d.get());
  ASSERT_EQ(FakeDgLinetyper::made, 1);
  const OdGiViewport* view = FakeDgLinetyper::last->drawContext()->conveyorViewport();
  ASSERT_EQ(view, static_cast<const OdGiViewport*>(&rig.vect));
  // The view's own line-type scale, in the device units the node works in:
  // the drawing's common scale times the view's.
  EXPECT_NEAR(view->linetypeScaleMultiplier(), 12.0, 1e-12);
  double width = 0.0, height = 0.0;
  EXPECT_FALSE(view->getViewFieldSize(width, height));  // no bounds yet
  rig.vect.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(10, 20), OdGePoint2d(110, 70)));
  ASSERT_TRUE(view->getViewFieldSize(width, height));
  EXPECT_DOUBLE_EQ(width, 100.0);
  EXPECT_DOUBLE_EQ(height, 50.0);
}

TEST(GiDgLinetyperHook, StylesTheNodeDoesNotClaimKeepThePlainDashList)
{
  Registered reg;
  FakeDgLinetyper::claimed = stub(5);
  Rig rig;
  rig.ctx.linetypes[stub(6)] = dashes(1.0, 1.0);
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineType(stub(6));
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  rig.vect.draw(d.get());
  EXPECT_EQ(rig.rec.of("polyline").size(), 5u);
}

TEST(GiDgLinetyperHook, WithoutTheClassEveryStyleKeepsThePlainRoute)
{
  ASSERT_EQ(OdGiDgLinetyper::desc(), nullptr);
  Rig rig;
  rig.ctx.linetypes[stub(5)] = dashes(1.0, 1.0);
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineType(stub(5));
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  rig.vect.draw(d.get());
  EXPECT_EQ(rig.rec.of("polyline").size(), 5u);
}

TEST(GiDgLinetyperHook, WhatTheNodeDrawsIsClippedLikeTheRest)
{
  Registered reg;
  FakeDgLinetyper::claimed = stub(5);
  Rig rig;
  rig.vect.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(0, -1), OdGePoint2d(4, 1)));
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineType(stub(5));
    const OdGePoint3d line[2] = {OdGePoint3d(-5, 0, 0), OdGePoint3d(10, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  rig.vect.draw(d.get());
  ASSERT_EQ(rig.rec.of("polyline").size(), 1u);
  const auto pts = rig.rec.of("polyline")[0].points;
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(pts[0].x, 0.0, 1e-9);
  EXPECT_NEAR(pts[1].x, 4.0, 1e-9);
}
