#include <gtest/gtest.h>

#include <cmath>

#include "TestDevice.h"

TEST(OutputViews, DefineSaveAndClear)
{
  auto d = MakeDevice();
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 5), Continuous(), 1, true, 0, 0);
  EXPECT_EQ(0, d->DefineView(OdString(L"MODELSPACE"), 1)); // same view: kept
  EXPECT_EQ(1u, d->views.front().layers.size());

  double a = -1, b = -1, c = -1, e = -1;
  EXPECT_EQ(1, d->SaveViewSettings(OdString()));
  EXPECT_FALSE(d->GetCurrentViewFrame(a, b, c, e));
  EXPECT_DOUBLE_EQ(-1, a);
  EXPECT_DOUBLE_EQ(10, d->views.front().extents.maxX);
  EXPECT_DOUBLE_EQ(5, d->views.front().viewBox.maxY);
  d->SaveViewSettings(OdString()); // again, without a point: the same boxes
  EXPECT_DOUBLE_EQ(10, d->views.front().extents.maxX);

  d->SetViewFrame(1, 2, 3, 4);
  d->SaveViewSettings(OdString());
  ASSERT_TRUE(d->GetCurrentViewFrame(a, b, c, e));
  EXPECT_DOUBLE_EQ(1, a);
  EXPECT_DOUBLE_EQ(4, e);
  EXPECT_FALSE(d->frameSet);

  EXPECT_EQ(0, d->ClearDrawing());
  EXPECT_TRUE(d->views.empty());
  EXPECT_EQ(7, d->currentColor);
  EXPECT_FALSE(d->GetCurrentViewFrame(a, b, c, e));
  EXPECT_EQ(1, d->DefineView(OdString(L"Layout1"), 3));
  EXPECT_EQ(1u, d->views.size());
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 5), Continuous(), 1, true, 0, 0);
  EXPECT_EQ(1u, d->views.front().layers.size()); // a new bucket after the reset
}

TEST(OutputViews, ViewThatDrewNothingStaysEmpty)
{
  auto d = MakeDevice();
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 5), Continuous(), 1, true, 0, 0);
  d->SaveViewSettings(OdString());
  ASSERT_FALSE(d->IsViewEmpty(d->views.front()));

  ASSERT_EQ(1, d->DefineView(OdString(L"Layout1"), 3));
  d->SaveViewSettings(OdString());
  ASSERT_EQ(2u, d->views.size());
  EXPECT_TRUE(d->IsViewEmpty(d->views.back()));
  EXPECT_FALSE(d->IsViewEmpty(d->views.front()));
}

TEST(OutputViews, CoordinateTextTable)
{
  auto d = MakeDevice();
  struct Case
  {
    double v;
    const char* text;
  };
  const std::vector<Case> cases = {{12.0, "12"},    {12.5, "12.5"},  {12.34, "12.34"}, {0.05, "0.05"},
                                   {-3.1, "-3.1"},  {100, "100"},    {0.004, "0"},     {-0.004, "-0"},
                                   {2.5, "2.5"},    {1234.567, "1234.57"}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, d->p2x(c.v)) << c.v;
    EXPECT_EQ(c.text, d->p2y(c.v)) << c.v;
  }
  EXPECT_FALSE(d->p2x(1e300).empty());
  EXPECT_EQ("0", d->p2x(std::nan("")));

  // Other precisions keep every significant decimal.
  d->precision = 4;
  const std::vector<Case> fine = {{0.0012, "0.0012"}, {12.5, "12.5"}, {3.1004, "3.1004"}, {7.0, "7"}, {100.0, "100"}};
  for (const Case& c : fine)
    EXPECT_EQ(c.text, d->p2x(c.v)) << c.v;
}

namespace {

struct FitCase
{
  const char* name;
  std::vector<DrawPoint> points; // one polyline through them
  double W, H;
  double minX, minY, maxX, maxY; // expected extents after fitting
  double pointMinX;              // the leftmost point after fitting
};

} // namespace

TEST(OutputViews, FittingTable)
{
  const std::vector<FitCase> cases = {
    {"wide", {DrawPoint(0, 0), DrawPoint(100, 50)}, 2500, 2500, 0, 625, 2500, 1875, 0},
    {"square", {DrawPoint(-5, -5), DrawPoint(5, 5)}, 2500, 2500, 0, 0, 2500, 2500, 0},
    {"tall", {DrawPoint(10, 10), DrawPoint(20, 50)}, 1000, 1000, 375, 0, 625, 1000, 375},
    // A side of no length is padded from the canvas: the view box has an
    // area, and the drawing is centred on it at the scale of its other side.
    {"horizontal line", {DrawPoint(0, 3), DrawPoint(100, 3)}, 2500, 2500, 0, 0, 2500, 2500, 0},
    {"vertical line", {DrawPoint(7, 0), DrawPoint(7, 10)}, 2500, 1000, 0, 0, 2500, 1000, 1250},
    {"one point", {DrawPoint(40, 40), DrawPoint(40, 40)}, 2500, 2500, 0, 0, 2500, 2500, 1250},
  };
  for (const FitCase& c : cases) {
    auto d = MakeDevice(0.00001);
    d->SetOutputSize(c.W, c.H);
    d->DrawPolyline(c.points, false, 0, Continuous(), true, 1, 0, 0);
    d->SaveViewSettings(OdString());
    EXPECT_EQ(0, d->FitAndOutputDrawing(true));
    ASSERT_EQ(1, d->outputCalls) << c.name;
    EXPECT_TRUE(d->lastFlag);
    const DrawView& v = d->seen.front();
    EXPECT_NEAR(c.minX, v.extents.minX, 1e-9) << c.name;
    EXPECT_NEAR(c.minY, v.extents.minY, 1e-9) << c.name;
    EXPECT_NEAR(c.maxX, v.extents.maxX, 1e-9) << c.name;
    EXPECT_NEAR(c.maxY, v.extents.maxY, 1e-9) << c.name;
    const DrawPolyShape& p = v.layers.front().paths.front().polylines.front();
    for (const DrawPoint& q : p.points) {
      EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << c.name;
    }
    EXPECT_NEAR(c.pointMinX, p.points.front().x < p.points.back().x ? p.points.front().x : p.points.back().x, 1e-9)
      << c.name;
  }
}

TEST(OutputViews, FittingScalesEveryKindOnceAndKeepsAnglesAndHoles)
{
  auto d = MakeDevice(0.001);
  d->ellipses = true;
  d->SetOutputSize(200, 200);
  d->DrawPolyline({DrawPoint(0, 0), DrawPoint(100, 100)}, false, 0, Continuous(), true, 1, 0, 0);
  d->DrawArc(DrawPoint(50, 50), 10, 30, 60, Continuous(), 1, true, 0, 0);
  d->DrawCircle(false, Continuous(), true, 0, DrawPoint(50, 50), 5, 1, 0);
  d->DrawEllipse(Continuous(), true, 0, DrawPoint(50, 50), 8, 4, 0, 6.28, 0, 1, 0);
  d->AddPoint(10, 10);
  TextDescription t;
  t.text = OdString(L"A");
  t.height = 2;
  t.position = DrawPoint(20, 20);
  t.fontName = "Arial";
  d->AddText(t);
  d->currentFonts->push_back(DrawFont{"Empty", "Empty", 7.0, false, {}});
  const std::vector<DrawPoint> outer = {DrawPoint(0, 0), DrawPoint(100, 0), DrawPoint(100, 100), DrawPoint(0, 0)};
  const std::vector<DrawPoint> hole = {DrawPoint(40, 10), DrawPoint(60, 10), DrawPoint(60, 30), DrawPoint(40, 10)};
  d->DrawPolyline(outer, true, 1, Continuous(), true, 1, 0, 0);
  d->DrawPolyline(hole, true, 2, Continuous(), true, 1, 0, 0);
  DrawRoomLabel label;
  label.text = OdString(L"101");
  label.point = DrawPoint(50, 50);
  d->AddRoomLabel(label);
  d->SaveViewSettings(OdString());
  d->FitAndOutputDrawing(false);
  // A second call must not scale the same records again.
  d->FitAndOutputDrawing(false);
  EXPECT_EQ(2, d->outputCalls);

  const DrawPath& p = d->views.front().layers.front().paths.front();
  EXPECT_DOUBLE_EQ(200, p.polylines[0].points[1].x);
  EXPECT_DOUBLE_EQ(100, p.arcs[0].centre.x);
  EXPECT_DOUBLE_EQ(20, p.arcs[0].radius);
  EXPECT_DOUBLE_EQ(30, p.arcs[0].startAngle);
  EXPECT_DOUBLE_EQ(10, p.ellipses[0].majorRadius);
  EXPECT_DOUBLE_EQ(16, p.ellipses[1].majorRadius);
  EXPECT_DOUBLE_EQ(8, p.ellipses[1].minorRadius);
  EXPECT_DOUBLE_EQ(20, p.points[0].x);
  EXPECT_DOUBLE_EQ(4, p.fonts.front().size);
  EXPECT_DOUBLE_EQ(40, p.fonts.front().texts[0].position.x);
  EXPECT_DOUBLE_EQ(7, p.fonts.back().size); // no texts: size kept
  ASSERT_EQ(2u, p.fills.size());
  EXPECT_EQ(2, p.fills[1].hatchLoop);
  EXPECT_DOUBLE_EQ(80, p.fills[1].points[0].x);
  EXPECT_DOUBLE_EQ(100, roomLabels.front().point.x);

  // The next view of the run places the label from its original position.
  d->ClearDrawing();
  d->DefineView(OdString(L"Layout1"), 3);
  d->DrawPolyline({DrawPoint(0, 0), DrawPoint(50, 50)}, false, 0, Continuous(), true, 1, 0, 0);
  d->SaveViewSettings(OdString());
  d->FitAndOutputDrawing(false);
  EXPECT_DOUBLE_EQ(200, roomLabels.front().point.x);
}

TEST(OutputViews, EmptyViewStillReachesTheOutputHook)
{
  auto d = MakeDevice();
  d->SetOutputSize(100, 100);
  d->SaveViewSettings(OdString());
  EXPECT_EQ(0, d->FitAndOutputDrawing(true));
  EXPECT_EQ(1, d->outputCalls);
  EXPECT_TRUE(d->IsViewEmpty(d->views.front()));
}

// Extents of no height or no width belong to a view that drew something: the
// view is not empty, and the fit pads the flat side from the canvas so that
// the drawing is centred at the scale of its other side, with finite boxes.
TEST(OutputViews, FlatExtentsAreNotEmptyAndFitCentred)
{
  const struct
  {
    const char* name;
    DrawPoint a, b;
    double outW, outH;
    DrawPoint fittedA, fittedB;
  } cases[] = {
    {"horizontal", DrawPoint(0, 5), DrawPoint(50, 5), 100, 100, DrawPoint(0, 50), DrawPoint(100, 50)},
    {"vertical", DrawPoint(3, 0), DrawPoint(3, 20), 200, 100, DrawPoint(100, 0), DrawPoint(100, 100)},
    // Without a canvas size the flat side is padded to a square, kept at its
    // size and centred on the origin.
    {"no canvas", DrawPoint(0, 5), DrawPoint(50, 5), 0, 0, DrawPoint(-25, 0), DrawPoint(25, 0)},
  };
  DrawBox boxes[3]; // the view box after the fit, case by case
  boxes[0].SetCorners(0, 0, 100, 100);
  boxes[1].SetCorners(0, 0, 200, 100);
  boxes[2].SetCorners(-25, -25, 25, 25);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = MakeDevice();
    d->SetOutputSize(c.outW, c.outH);
    d->DrawLine(c.a, c.b, Continuous(), 1, true, 0, 0);
    d->SaveViewSettings(OdString());
    ASSERT_FALSE(d->IsViewEmpty(d->views.front()));
    EXPECT_EQ(0, d->FitAndOutputDrawing(true));
    EXPECT_EQ(1, d->outputCalls);
    const DrawView& view = d->views.front();
    const DrawBox& want = boxes[n++];
    EXPECT_DOUBLE_EQ(want.minX, view.viewBox.minX);
    EXPECT_DOUBLE_EQ(want.minY, view.viewBox.minY);
    EXPECT_DOUBLE_EQ(want.maxX, view.viewBox.maxX);
    EXPECT_DOUBLE_EQ(want.maxY, view.viewBox.maxY);
    EXPECT_FALSE(d->IsViewEmpty(view));
    ASSERT_EQ(1u, view.layers.size());
    const DrawLineShape& line = view.layers.front().paths.front().lines.front();
    EXPECT_DOUBLE_EQ(c.fittedA.x, line.start.x);
    EXPECT_DOUBLE_EQ(c.fittedA.y, line.start.y);
    EXPECT_DOUBLE_EQ(c.fittedB.x, line.end.x);
    EXPECT_DOUBLE_EQ(c.fittedB.y, line.end.y);
  }
}

// A box that holds no usable number is no drawing to fit.
TEST(OutputViews, ExtentsWithoutUsableNumbersAreEmpty)
{
  auto d = MakeDevice();
  DrawView view;
  view.extents.SetCorners(0, 0, 10, 10);
  EXPECT_FALSE(d->IsViewEmpty(view));
  view.extents.maxY = std::nan("");
  EXPECT_TRUE(d->IsViewEmpty(view));
  view.extents = DrawBox();
  EXPECT_TRUE(d->IsViewEmpty(view));
}
