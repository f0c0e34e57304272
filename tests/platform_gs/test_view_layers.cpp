// Layers frozen in one view: nothing on them is drawn there, other views
// of the device still draw them, and the drawing context's own off and
// frozen layers stay hidden in every view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../platform_gi/GiTestKit.h"
#include "OdGsDevice.h"

using namespace gitest;

namespace
{
// Layer n draws a line n units long, so what was drawn tells its layers;
// layer 0 stands for primitives without a layer.
struct LayerScene
{
  OdSmartPtr<OdGsBaseVectorizeDevice> device{new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach};
  Recorder rec;
  Context ctx;
  DrawablePtr drawing;

  LayerScene()
  {
    device->setDestGeometry(&rec);
    device->setUserGiContext(&ctx);
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 100), OdGsDCPoint(100, 0)));
    drawing = makeDrawable([](OdGiWorldDraw* wd) {
      for (int n = 0; n <= 4; ++n)
      {
        wd->subEntityTraits().setLayer(n ? stub(n) : nullptr);
        const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(n + 1, 0, 0)};
        wd->geometry().polyline(2, line);
      }
    });
  }
  OdGsViewPtr addView()
  {
    OdGsViewPtr view = device->createView();
    view->setView(OdGePoint3d(50, 0, 1), OdGePoint3d(50, 0, 0), OdGeVector3d::kYAxis, 100, 100);
    view->add(drawing.get(), nullptr);
    device->addView(view.get());
    return view;
  }
  // The layers drawn by one update, in drawing order.
  std::vector<int> drawnLayers()
  {
    rec.prims.clear();
    device->update();
    std::vector<int> out;
    for (const auto& p : rec.of("polyline"))
      out.push_back(static_cast<int>(std::lround(std::fabs(p.points.back().x - p.points.front().x))) - 1);
    return out;
  }
};
} // namespace

TEST(GsViewLayers, AViewLeavesOutWhatLiesOnLayersFrozenInIt)
{
  const struct
  {
    const char* name;
    std::vector<int> frozen;  // in the first view
    bool contextOff;          // layer 3 off in the drawing context
    std::vector<int> drawn;   // first view, then second view
  } cases[] = {
    {"nothing frozen", {}, false, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
    {"one layer", {2}, false, {0, 1, 3, 4, 0, 1, 2, 3, 4}},
    {"two layers, one twice", {4, 1, 4}, false, {0, 2, 3, 0, 1, 2, 3, 4}},
    {"the context's off layer", {}, true, {0, 1, 2, 4, 0, 1, 2, 4}},
    {"both together", {1}, true, {0, 2, 4, 0, 1, 2, 4}},
    {"a null layer freezes nothing", {0}, false, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    LayerScene s;
    if (c.contextOff)
      s.ctx.layers[stub(3)].isOff = true;
    OdGsViewPtr first = s.addView();
    s.addView();
    for (int n : c.frozen)
      first->freezeLayer(n ? stub(n) : nullptr);
    EXPECT_EQ(s.drawnLayers(), c.drawn);
  }
}

TEST(GsViewLayers, ClearingTheFrozenLayersDrawsThemAgain)
{
  LayerScene s;
  OdGsViewPtr view = s.addView();
  view->freezeLayer(stub(1));
  view->freezeLayer(stub(3));
  auto* base = dynamic_cast<OdGsBaseVectorizeView*>(view.get());
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->frozenLayers(), (std::vector<OdDbStub*>{stub(1), stub(3)}));
  EXPECT_EQ(s.drawnLayers(), (std::vector<int>{0, 2, 4}));
  view->clearFrozenLayers();
  EXPECT_TRUE(base->frozenLayers().empty());
  EXPECT_EQ(s.drawnLayers(), (std::vector<int>{0, 1, 2, 3, 4}));
  // Frozen again after clearing: the set was emptied with the list.
  view->freezeLayer(stub(3));
  EXPECT_EQ(s.drawnLayers(), (std::vector<int>{0, 1, 2, 4}));
}
