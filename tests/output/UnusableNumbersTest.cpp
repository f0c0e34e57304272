// Numbers a damaged drawing can hand the device base: NaN, infinities and
// magnitudes beyond 1e100. A primitive holding one is dropped whole, so the
// extents of the view, and with them the fit of every other record, stay
// finite.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "DeviceShared.h"
#include "TestDevice.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Finite, so a plain isfinite check would accept it; it is unusable only because it lies above the
// 1e100 bound.
const double kHuge = std::numeric_limits<double>::max();

// Counts the stored shapes over every view, layer and path. Empty views, layers, paths and fonts
// add nothing, so a result of 0 does not mean that no layer or path was created.
size_t RecordCount(const TestDevice& d)
{
  size_t n = 0;
  for (const DrawView& view : d.views)
    for (const DrawLayer& layer : view.layers)
      for (const DrawPath& path : layer.paths) {
        n += path.polylines.size() + path.lines.size() + path.arcs.size() + path.points.size() +
             path.fills.size() + path.ellipses.size() + path.images.size();
        // Texts sit one level deeper, grouped by font, so the texts are counted and not the fonts.
        for (const DrawFont& font : path.fonts)
          n += font.texts.size();
      }
  return n;
}

// Sets only the position, text, height and font name. Rotation and the width and height factors
// keep the defaults of TextDescription until a test overwrites them.
TextDescription Text(double x, double y, double height)
{
  TextDescription t;
  t.position = DrawPoint(x, y);
  t.text = OdString(L"Room");
  t.height = height;
  t.fontName = "DejaVu Sans";
  return t;
}

} // namespace

// The bound is inclusive and applies to both signs: 1e100 and -1e100 pass, 1.0000001e100 does not.
// A point needs both coordinates usable.
TEST(OutputUnusableNumbers, UsableNumberBounds)
{
  EXPECT_TRUE(IsUsableNumber(0.0));
  EXPECT_TRUE(IsUsableNumber(-1e100));
  EXPECT_TRUE(IsUsableNumber(1e100));
  EXPECT_FALSE(IsUsableNumber(1.0000001e100));
  EXPECT_FALSE(IsUsableNumber(kNaN));
  EXPECT_FALSE(IsUsableNumber(-kInf));
  EXPECT_TRUE(IsUsablePoint(1.0, 2.0));
  EXPECT_FALSE(IsUsablePoint(1.0, kNaN));
}

TEST(OutputUnusableNumbers, PrimitivesWithABadNumberAreDropped)
{
  struct Case
  {
    const char* name;
    std::function<void(TestDevice&)> draw;
  };
  const OdString& lt = Continuous();
  // The bad number visits a different argument from case to case, since each has to be checked. In
  // the polyline, hatch and image clip cases one bad vertex among good ones must drop the whole
  // record, not just that vertex.
  const Case cases[] = {
    {"line NaN end", [&](TestDevice& d) { d.DrawLine(DrawPoint(0, 0), DrawPoint(kNaN, 5), lt, 1, true, 0, 0); }},
    {"line infinite start", [&](TestDevice& d) { d.DrawLine(DrawPoint(-kInf, 0), DrawPoint(5, 5), lt, 1, true, 0, 0); }},
    {"line beyond 1e100", [&](TestDevice& d) { d.DrawLine(DrawPoint(-kHuge, 0), DrawPoint(kHuge, 5), lt, 1, true, 0, 0); }},
    {"arc infinite radius", [&](TestDevice& d) { d.DrawArc(DrawPoint(0, 0), kInf, 0, 90, lt, 1, true, 0, 0); }},
    {"arc NaN angle", [&](TestDevice& d) { d.DrawArc(DrawPoint(0, 0), 5, kNaN, 90, lt, 1, true, 0, 0); }},
    {"arc huge centre", [&](TestDevice& d) { d.DrawArc(DrawPoint(kHuge, 0), 5, 0, 90, lt, 1, true, 0, 0); }},
    {"circle infinite radius", [&](TestDevice& d) { d.DrawCircle(false, lt, true, 0, DrawPoint(0, 0), kInf, 1, 0); }},
    {"circle NaN centre", [&](TestDevice& d) { d.DrawCircle(true, lt, true, 0, DrawPoint(kNaN, 0), 5, 1, 0); }},
    {"ellipse infinite axis", [&](TestDevice& d) { d.DrawEllipse(lt, true, 0, DrawPoint(0, 0), kInf, 5, 0, 6.28, 0, 1, 0); }},
    {"ellipse NaN rotation", [&](TestDevice& d) { d.DrawEllipse(lt, true, 0, DrawPoint(0, 0), 10, 5, 0, 6.28, kNaN, 1, 0); }},
    {"polyline one NaN vertex",
     [&](TestDevice& d) { d.DrawPolyline({{0, 0}, {10, 0}, {kNaN, 10}, {0, 0}}, false, 0, lt, true, 1, 0, 0); }},
    {"hatch loop with infinite vertex",
     [&](TestDevice& d) { d.DrawPolyline({{0, 0}, {kInf, 0}, {10, 10}, {0, 0}}, true, 1, lt, true, 1, 0, 0); }},
    {"point infinite", [&](TestDevice& d) { d.AddPoint(kInf, 1); }},
    {"text NaN position", [&](TestDevice& d) { d.AddText(Text(kNaN, 0, 2.5)); }},
    {"text infinite height", [&](TestDevice& d) { d.AddText(Text(0, 0, kInf)); }},
    {"text NaN rotation",
     [&](TestDevice& d) {
       // Starts from a usable text, so the rotation is the only reason for it to be dropped.
       TextDescription t = Text(0, 0, 2.5);
       t.rotation = kNaN;
       d.AddText(t);
     }},
    {"text infinite width factor",
     [&](TestDevice& d) {
       TextDescription t = Text(0, 0, 2.5);
       t.widthFactor = kInf;
       d.AddText(t);
     }},
    {"image NaN corner", [&](TestDevice& d) { d.AddImage("a.png", 10, 10, {}, 0, 0, 0, kNaN, 10, 0); }},
    {"image infinite clip point",
     [&](TestDevice& d) { d.AddImage("a.png", 10, 10, {{0, 0}, {kInf, 0}, {5, 5}}, 0, 0, 0, 10, 10, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh device for each case, so a record wrongly kept by one case cannot be counted in the
    // next.
    auto d = MakeDevice();
    d->SetLayerName(OdString(L"0"));
    c.draw(*d);
    EXPECT_EQ(0u, RecordCount(*d));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Nothing was stored, yet a rejected number could still have widened the extents; this catches
    // that.
    d->GetViewExtents(x0, y0, x1, y1);
    EXPECT_TRUE(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1));
  }
}

// Only the first line should decide the fit: its extents of 0 to 10 on a canvas of 100 give a
// scale of 10, so its end lands on x = 100. Had a huge primitive counted, the line would have
// shrunk to almost nothing.
TEST(OutputUnusableNumbers, GoodRecordsBesideBadOnesAreFittedFinitely)
{
  auto d = MakeDevice();
  d->SetOutputSize(100, 100);
  d->SetLayerName(OdString(L"0"));
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 10), Continuous(), 1, true, 0, 0);
  d->DrawEllipse(Continuous(), true, 0, DrawPoint(kHuge, 0), 1e300, 1e300, 0, 6.28, 0, 1, 0);
  d->DrawLine(DrawPoint(-kHuge, -kHuge), DrawPoint(kHuge, kHuge), Continuous(), 1, true, 0, 0);
  // A tiny height is within the bound, as the limit is on magnitude only.
  d->AddText(Text(5, 5, 1e-300));
  TextDescription wide = Text(5, 5, 1e100);
  wide.heightFactor = 1e-300; // corner beyond any number: the text stays, its corner does not count
  d->AddText(wide);
  d->SetViewFrame(kNaN, 0, 10, 10); // ignored: the drawn extents hold
  // Called after the last primitive and before the fit, because it brings the view's extents up to
  // date with what was drawn.
  d->SaveViewSettings(OdString());
  ASSERT_EQ(0, d->FitAndOutputDrawing(true));
  const DrawView& view = d->seen.front();
  EXPECT_TRUE(std::isfinite(view.extents.minX) && std::isfinite(view.extents.maxX));
  // The good line was drawn first, so it is the front one here.
  const DrawLineShape& line = view.layers.front().paths.front().lines.front();
  EXPECT_DOUBLE_EQ(0.0, line.start.x);
  EXPECT_DOUBLE_EQ(100.0, line.end.x);
}

// Unlike a bad coordinate, a bad canvas side, lineweight or linetype scale drops nothing: it is
// replaced or limited.
TEST(OutputUnusableNumbers, CanvasSizeAndWeightsAreHeldInRange)
{
  struct Case
  {
    double side;
    std::int64_t expected;
  };
  // NaN becomes 0, and anything past 1e15 in either direction stops there. The limit must apply
  // before the conversion to a 64-bit integer, which is undefined in C++ for a double out of range
  // such as 1e300.
  const Case cases[] = {{kNaN, 0}, {kInf, 1000000000000000}, {-kInf, -1000000000000000}, {1e300, 1000000000000000},
                        {640.0, 640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    auto d = MakeDevice();
    d->SetOutputSize(c.side, c.side);
    std::int64_t w = 0, h = 0;
    ASSERT_TRUE(d->GetOutputSize(w, h));
    EXPECT_EQ(c.expected, w);
    EXPECT_EQ(c.expected, h);
  }

  auto d = MakeDevice();
  d->SetLayerName(OdString(L"0"));
  // The fourth argument is the linetype scale and the last one the lineweight. An unusable scale
  // (NaN, 1e300) becomes 1 and an infinite weight becomes 0, whereas a usable but large weight is
  // limited: 1e15 to 1e6 and -1e15 to -1e6.
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 0), Continuous(), kNaN, true, 1, kInf);
  d->DrawLine(DrawPoint(0, 1), DrawPoint(10, 1), Continuous(), 1e300, true, 1, 1e15);
  d->DrawLine(DrawPoint(0, 2), DrawPoint(10, 2), Continuous(), 2.0, true, 1, -1e15);
  // The three lines share a layer and a colour, so they lie in one path in drawing order.
  const auto& lines = d->views.front().layers.front().paths.front().lines;
  ASSERT_EQ(3u, lines.size());
  EXPECT_DOUBLE_EQ(0.0, lines[0].Lineweight());
  EXPECT_DOUBLE_EQ(1.0, lines[0].LineTypeScale());
  EXPECT_DOUBLE_EQ(1e6, lines[1].Lineweight());
  EXPECT_DOUBLE_EQ(1.0, lines[1].LineTypeScale());
  EXPECT_DOUBLE_EQ(-1e6, lines[2].Lineweight());
  EXPECT_DOUBLE_EQ(2.0, lines[2].LineTypeScale());
}
