// A view clipped by a window of the drawing in world coordinates (a named
// view): what crosses the window is cut at it, a text inside stays a text,
// and the window follows the camera and meets the viewport's own clip.
#include <gtest/gtest.h>

#include <cmath>

#include "../platform_gi/GiTestKit.h"
#include "OdGsDevice.h"

using namespace gitest;

namespace
{
constexpr double kLineY = 60.0;

struct Scene
{
  OdSmartPtr<OdGsBaseVectorizeDevice> device{new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach};
  Recorder rec;
  OdGsViewPtr view;
  OdGiTextStyle style;
  DrawablePtr drawing;

  // 200 x 100 pixels showing world 0..100 x 0..50: 2 pixels a unit, y
  // running down (the line at world y 20 is at pixel row 60).
  Scene()
  {
    device->setDestGeometry(&rec);
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 100), OdGsDCPoint(200, 0)));
    view = device->createView();
    view->setView(OdGePoint3d(50, 25, 1), OdGePoint3d(50, 25, 0), OdGeVector3d::kYAxis, 100, 50);
    style.setFont(OdString("DejaVu Sans"), false, false);
    style.setTextSize(2.0);
    drawing = makeDrawable([this](OdGiWorldDraw* wd) {
      const OdGePoint3d line[2] = {OdGePoint3d(0, 20, 0), OdGePoint3d(100, 20, 0)};
      wd->geometry().polyline(2, line);
      wd->geometry().text(OdGePoint3d(30, 25, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"in", -1, false,
                          &style);
      wd->geometry().text(OdGePoint3d(58, 25, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"across", -1, false,
                          &style);
      wd->geometry().text(OdGePoint3d(80, 25, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"out", -1, false,
                          &style);
    });
    view->add(drawing.get(), nullptr);
    device->addView(view.get());
  }
  void window(double x0, double y0, double x1, double y1)
  {
    const OdGePoint3d w[4] = {OdGePoint3d(x0, y0, 0), OdGePoint3d(x1, y0, 0), OdGePoint3d(x1, y1, 0),
                              OdGePoint3d(x0, y1, 0)};
    const int n = 4;
    view->setWorldClipRegion(1, &n, w);
  }
};
} // namespace

TEST(GsViewClip, WorldWindowCutsLinesAndKeepsTextInsideWhole)
{
  Scene s;
  s.device->update();
  ASSERT_EQ(s.rec.of("text").size(), 3u) << "no window: every text whole";
  ASSERT_EQ(s.rec.of("polyline").size(), 1u);

  s.window(20, 10, 60, 40);
  std::vector<int> counts;
  std::vector<OdGePoint3d> corners;
  s.view->worldClipRegion(counts, corners);
  ASSERT_EQ(counts, std::vector<int>{4});
  s.rec.prims.clear();
  s.device->update();
  const auto texts = s.rec.of("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, OdString("in"));
  EXPECT_TRUE(texts[0].points[0].isEqualTo(OdGePoint3d(60, 50, 0), OdGeTol(1e-9)));
  // The line crossing the window is cut at its sides (x 20 and 60 in the
  // world, 40 and 120 on the device); the crossing text comes as outlines
  // that keep inside, the text outside not at all.
  double lineLo = 1e9, lineHi = -1e9;
  size_t outlinePoints = 0;
  for (const auto& p : s.rec.prims)
  {
    if (p.kind == "text")
      continue;
    for (const auto& pt : p.points)
    {
      EXPECT_GE(pt.x, 40 - 1e-6);
      EXPECT_LE(pt.x, 120 + 1e-6);
      if (pt.y == kLineY)
      {
        lineLo = std::min(lineLo, pt.x);
        lineHi = std::max(lineHi, pt.x);
      }
      else
        ++outlinePoints;
    }
  }
  EXPECT_NEAR(lineLo, 40, 1e-9);
  EXPECT_NEAR(lineHi, 120, 1e-9);
  EXPECT_GT(outlinePoints, 10u) << "the start of \"across\" is drawn as outlines";

  // The window follows the camera: panned 10 units right, the window's
  // sides are 20 pixels further left.
  s.view->setView(OdGePoint3d(60, 25, 1), OdGePoint3d(60, 25, 0), OdGeVector3d::kYAxis, 100, 50);
  s.rec.prims.clear();
  s.device->update();
  for (const auto& p : s.rec.of("polyline"))
    for (const auto& pt : p.points)
    {
      EXPECT_EQ(pt.y, kLineY);
      EXPECT_TRUE(std::fabs(pt.x - 20) < 1e-9 || std::fabs(pt.x - 100) < 1e-9) << pt.x;
    }

  // With the viewport's own clip (device pixels 0..42) the two meet; "in"
  // (from pixel 40) crosses its edge.
  const OdGePoint2d vp[4] = {OdGePoint2d(0, 0), OdGePoint2d(42, 0), OdGePoint2d(42, 100), OdGePoint2d(0, 100)};
  const int four = 4;
  s.view->setViewportClipRegion(1, &four, vp);
  s.rec.prims.clear();
  s.device->update();
  ASSERT_EQ(s.rec.of("polyline").size(), 1u);
  const auto line = s.rec.of("polyline")[0].points;
  EXPECT_NEAR(std::min(line.front().x, line.back().x), 20, 1e-9);
  EXPECT_NEAR(std::max(line.front().x, line.back().x), 42, 1e-9);
  EXPECT_TRUE(s.rec.of("text").empty()) << "\"in\" now crosses the viewport's edge";

  // No contours clear the window.
  s.view->setViewportClipRegion(0, nullptr, nullptr);
  s.view->setWorldClipRegion(0, nullptr, nullptr);
  s.rec.prims.clear();
  s.device->update();
  EXPECT_EQ(s.rec.of("text").size(), 3u);
}

TEST(GsViewClip, WindowsThatCannotBeShownHideEverything)
{
  struct Case
  {
    const char* what;
    std::vector<OdGePoint3d> corners;
  } cases[] = {
    {"a flat window", {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0), OdGePoint3d(20, 20, 0)}},
    {"a window with a NaN corner",
     {OdGePoint3d(0, 0, 0), OdGePoint3d(std::nan(""), 0, 0), OdGePoint3d(10, 10, 0), OdGePoint3d(0, 10, 0)}},
    {"a window beyond the drawing", {OdGePoint3d(500, 500, 0), OdGePoint3d(600, 500, 0), OdGePoint3d(600, 600, 0)}},
  };
  for (const auto& c : cases)
  {
    Scene s;
    const int n = int(c.corners.size());
    s.view->setWorldClipRegion(1, &n, c.corners.data());
    EXPECT_NO_THROW(s.device->update()) << c.what;
    EXPECT_TRUE(s.rec.prims.empty()) << c.what;
  }
}
