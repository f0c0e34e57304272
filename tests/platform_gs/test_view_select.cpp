// Picking through a view of the device: the views here only draw, so a pick
// tells its reactor of nothing, whatever the view shows.
#include <gtest/gtest.h>

#include "../platform_gi/GiTestKit.h"
#include "OdGsDevice.h"

using namespace gitest;

namespace
{
struct CountingReactor : OdGsSelectionReactor
{
  int told = 0;
  bool selected(const OdGiDrawableDesc&) override
  {
    ++told;
    return true;
  }
  OdUInt32 selected(const OdGiPathNode&, const OdGiViewport&) override
  {
    ++told;
    return kNotImplemented;
  }
};
} // namespace

TEST(ViewSelect, AViewThatOnlyDrawsReportsNoPick)
{
  OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
  Recorder rec;
  Context ctx;
  device->setDestGeometry(&rec);
  device->setUserGiContext(&ctx);
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 100), OdGsDCPoint(100, 0)));
  DrawablePtr drawing = makeDrawable([](OdGiWorldDraw* wd) {
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  OdGsViewPtr view = device->createView();
  device->addView(view.get());
  ASSERT_TRUE(view->add(drawing.get(), nullptr));
  const OdGsDCPoint box[2] = {OdGsDCPoint(-1000, -1000), OdGsDCPoint(1000, 1000)};
  for (OdGsView::SelectionMode mode : {OdGsView::kWindow, OdGsView::kCrossing, OdGsView::kFence, OdGsView::kWPoly,
                                       OdGsView::kCPoly, OdGsView::kPoint})
  {
    CountingReactor reactor;
    view->select(box, 2, &reactor, mode);
    EXPECT_EQ(reactor.told, 0) << mode;
  }
  // The drawing itself is still there to draw.
  EXPECT_EQ(view->numDrawables(), 1u);
}
