// What a conveyor stage may do with the vectorizer that drives it: take the
// vectorizer's output for its source, set traits on it and tell it so; the
// selection-geometry trait; nodes made through their run-time classes; and
// drawables that keep a graphics system's node.
#include <gtest/gtest.h>

#include "GiTestKit.h"
#include "OdError.h"
#include "OdGiConveyorNodes.h"

using gitest::Drawable;
using gitest::makeDrawable;
using gitest::Recorder;

namespace
{
template <class F> OdResult codeOf(F f)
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

// A vectorizer that counts the traits notifications it gets.
struct CountingVectorizer : OdGiBaseVectorizer
{
  int notified = 0;
  void onTraitsModified() override
  {
    OdGiBaseVectorizer::onTraitsModified();
    ++notified;
  }
};
} // namespace

TEST(GiConveyorContext, NodesAreMadeThroughTheirClassOrRefused)
{
  OdGiExtAccumPtr ext = odGiCreateConveyorNode<OdGiExtAccum>();
  ASSERT_FALSE(ext.isNull());
  EXPECT_TRUE(ext->isKindOf(OdGiExtAccum::desc()));
  EXPECT_FALSE(odGiCreateConveyorNode<OdGiConveyorEmbranchment>().isNull());

  // No descriptor: not registered yet. A class making something else: the
  // cast's error.
  EXPECT_EQ(codeOf([] { odGiCreateConveyorNode<OdGiExtAccum>(nullptr); }), eNotInitializedYet);
  EXPECT_EQ(codeOf([] { odGiCreateConveyorNode<OdGiExtAccum>(OdGiXform::desc()); }), eNotThatKindOfClass);
}

TEST(GiConveyorContext, VectorizerOutputFeedsANodeUntilItLetsGo)
{
  gitest::Context ctx;
  OdGiBaseVectorizer v;
  v.setDrawContext(&ctx);
  OdGiConveyorEmbranchmentPtr branch = odGiCreateConveyorNode<OdGiConveyorEmbranchment>();
  OdGiExtAccumPtr ext = odGiCreateConveyorNode<OdGiExtAccum>();
  Recorder rec;
  branch->input().addSourceNode(v.output());
  branch->output().setDestGeometry(rec);
  ext->input().addSourceNode(branch->secondOutput());

  auto line = makeDrawable([](OdGiWorldDraw* wd) {
    const OdGePoint3d pts[2] = {{1, 2, 0}, {4, 6, 3}};
    wd->geometry().polyline(2, pts);
  });
  v.draw(line.get());
  ASSERT_EQ(rec.prims.size(), 1u);
  EXPECT_EQ(rec.prims[0].kind, "polyline");
  OdGeExtents3d box;
  ASSERT_TRUE(ext->getExtents(box));
  EXPECT_EQ(box.minPoint(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(box.maxPoint(), OdGePoint3d(4, 6, 3));
  EXPECT_EQ(v.destGeometry(), &v.output().destGeometry());

  // Let go: the output swallows what follows.
  branch->input().removeSourceNode(v.output());
  v.draw(line.get());
  EXPECT_EQ(rec.prims.size(), 1u);
  EXPECT_EQ(&v.output().destGeometry(), &OdGiEmptyGeometry::instance());
}

TEST(GiConveyorContext, StagesSetTraitsThroughTheContextAndTellIt)
{
  CountingVectorizer v;
  Recorder rec;
  v.setDestGeometry(&rec);
  rec.ctx = &v;
  OdGiConveyorContext& stage = v;

  stage.subEntityTraits().setLineWeight(35);
  stage.subEntityTraits().setTrueColor(OdCmEntityColor(10, 20, 30));
  stage.onTraitsModified();
  EXPECT_EQ(v.notified, 1);
  EXPECT_EQ(v.lineWeight(), 35);
  EXPECT_EQ(stage.effectiveTraits().lineWeight, 35);
  EXPECT_EQ(stage.effectiveTraits().trueColor, OdCmEntityColor(10, 20, 30));
  // What the stage feeds itself arrives with the traits it set.
  const OdGePoint3d pts[2] = {{0, 0, 0}, {1, 0, 0}};
  v.destGeometry()->polylineProc(2, pts);
  ASSERT_EQ(rec.prims.size(), 1u);
  EXPECT_EQ(rec.prims[0].lineWeight, 35);
}

TEST(GiConveyorContext, SelectionGeometryIsATraitOfItsDrawable)
{
  gitest::Rig rig;
  EXPECT_FALSE(rig.vect.selectionGeom());
  bool seenInside = false, seenNested = true;
  auto inner = makeDrawable([&](OdGiWorldDraw*) { seenNested = rig.vect.effectiveTraits().selectionGeom; });
  auto outer = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setSelectionGeom(true);
    seenInside = rig.vect.effectiveTraits().selectionGeom;
    wd->geometry().draw(inner.get());
    EXPECT_TRUE(rig.vect.selectionGeom());  // given back after the nested drawable
  });
  rig.vect.draw(outer.get());
  EXPECT_TRUE(seenInside);
  EXPECT_FALSE(seenNested);  // a nested drawable starts from its own traits
  EXPECT_FALSE(rig.vect.selectionGeom());

  OdGiSubEntityTraitsData a, b;
  b.selectionGeom = true;
  EXPECT_NE(a, b);

  // A recorded flag reaches the player's traits target unless the player
  // takes it itself.
  OdGiGeometryRecorderTraits recording;
  recording.setSelectionGeom(true);
  OdGiDummySubEntityTraits target;
  Recorder sink;
  OdGiGeometryPlayerTraits(recording, sink, &target).play();
  EXPECT_TRUE(target.selectionGeom());
  OdGiGeometryPlayerTraits(recording, sink).play();  // no target: nothing to set
}

TEST(GiConveyorContext, DrawableImplKeepsTheGraphicsSystemNode)
{
  struct Kept : OdGiDrawableImpl<>
  {
    OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
    bool worldDraw(OdGiWorldDraw*) const override { return true; }
  };
  OdSmartPtr<Kept> d(new OdRxObjectImpl<Kept>(), kOdRxAttach);
  EXPECT_EQ(d->gsNode(), nullptr);
  OdGsCache* node = reinterpret_cast<OdGsCache*>(&d);
  d->setGsNode(node);
  EXPECT_EQ(d->gsNode(), node);
  d->setGsNode(nullptr);
  EXPECT_EQ(d->gsNode(), nullptr);

  // The plain drawable keeps none.
  gitest::DrawablePtr plain = makeDrawable(nullptr);
  plain->setGsNode(node);
  EXPECT_EQ(plain->gsNode(), nullptr);
}
