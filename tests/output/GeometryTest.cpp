/*
 * Checks how drawing calls become stored shapes: which are dropped, how values are normalised and
 * where the records end up. A call goes through the device into a tree of view, layer, path and
 * typed shape list, which the tests read back directly. MakeDevice supplies a device with an open
 * view and, if given, the smallest segment worth keeping. The line classes and strokeTextActive
 * are globals outside the device, so some tests set or change them between calls. The last tests
 * also compare the pools of the lists with those of the device.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestDevice.h"

namespace {

// Shapes drawn with one layer and colour share a path, so the tests find theirs here. front needs
// a list that is not empty: use this after a call has created a path.
const DrawPath& FirstPath(const TestDevice& d)
{
  return d.views.front().layers.front().paths.front();
}

} // namespace

TEST(OutputGeometry, LinesBelowToleranceAndRepeatsAreDropped)
{
  auto d = MakeDevice(0.001);
  const OdString& lt = Continuous();
  // Dropped although its length, the root of 0.0005² + 0.0009² or about 0.00103, exceeds 0.001:
  // both axis differences lie below the tolerance. Not even a layer is created for it.
  d->DrawLine(DrawPoint(0, 0), DrawPoint(0.0005, 0.0009), lt, 1, true, 0, 0);
  EXPECT_TRUE(d->views.front().layers.empty());
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 0), lt, 1, true, 0, 0);
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 0), lt, 1, true, 0, 0); // repeat
  d->DrawLine(DrawPoint(10, 0), DrawPoint(0, 0), lt, 1, true, 0, 0); // other direction
  // The repeat is dropped and the reversed line is kept, so two of the three remain.
  EXPECT_EQ(2u, FirstPath(*d).lines.size());

  // Six different lines push the first one out of the ring of five.
  auto ring = MakeDevice(0.001);
  for (int i = 0; i < 6; ++i)
    ring->DrawLine(DrawPoint(0, i), DrawPoint(10, i), lt, 1, true, 0, 0);
  // The ring now holds y = 1 to 5, so y = 0 counts as new and becomes the seventh line; it pushes
  // out y = 1, and y = 5 is still a repeat.
  ring->DrawLine(DrawPoint(0, 0), DrawPoint(10, 0), lt, 1, true, 0, 0);
  EXPECT_EQ(7u, FirstPath(*ring).lines.size());
  ring->DrawLine(DrawPoint(0, 5), DrawPoint(10, 5), lt, 1, true, 0, 0);
  EXPECT_EQ(7u, FirstPath(*ring).lines.size());
}

// However often the ring of recent lines has wrapped, exactly the last five
// lines are repeats and the sixth from the end is not.
TEST(OutputGeometry, RingKeepsExactlyTheLastFiveLinesAfterWrapping)
{
  const OdString& lt = Continuous();
  // 5 fills the ring exactly; 7, 12 and 23 take it round once, twice and four times.
  for (int drawn : {5, 7, 12, 23}) {
    SCOPED_TRACE(drawn);
    auto d = MakeDevice(0.001);
    for (int i = 0; i < drawn; ++i)
      d->DrawLine(DrawPoint(0, i), DrawPoint(10, i), lt, 1, true, 0, 0);
    size_t count = FirstPath(*d).lines.size();
    ASSERT_EQ(size_t(drawn), count);
    // The last five, newest first: each is a repeat.
    for (int back = 1; back <= 5; ++back) {
      // A repeat must not enter the ring again: the first would push out line drawn - 5, which the
      // loop has yet to reach.
      d->DrawLine(DrawPoint(0, drawn - back), DrawPoint(10, drawn - back), lt, 1, true, 0, 0);
      EXPECT_EQ(count, FirstPath(*d).lines.size()) << back;
    }
    if (drawn > 5) {
      d->DrawLine(DrawPoint(0, drawn - 6), DrawPoint(10, drawn - 6), lt, 1, true, 0, 0);
      EXPECT_EQ(count + 1, FirstPath(*d).lines.size());
    }
  }
}

TEST(OutputGeometry, ShapeHeadCarriesDrawableAndLineAttributes)
{
  auto d = MakeDevice();
  d->SetEntityHandle(std::string("2F"));
  d->SetBlockHandle("1A");
  d->SetEntityClass("AcDbLine");
  d->AddViewport(1, 1.0, 0, 0, 1, 1);
  d->SelectViewport(1);
  // The flag is a global read while the line is recorded, so it is put back at once and does not
  // mark later shapes.
  strokeTextActive = true;
  d->DrawLine(DrawPoint(0, 0), DrawPoint(10, 0), OdString(L"DASHED"), 2.0, false, 1, 0.35);
  strokeTextActive = false;
  const DrawLineShape& line = FirstPath(*d).lines.front();
  EXPECT_EQ(kShapeLine, line.kind);
  EXPECT_TRUE(line.LineType() == OdString(L"DASHED"));
  EXPECT_DOUBLE_EQ(2.0, line.LineTypeScale());
  EXPECT_FALSE(line.Continuous());
  EXPECT_TRUE(line.Weighted());
  EXPECT_DOUBLE_EQ(0.35, line.Lineweight());
  EXPECT_EQ(1, line.Viewport());
  EXPECT_TRUE(line.strokeText);
  EXPECT_EQ("2F", line.handle);
  EXPECT_EQ("1A", line.BlockHandle());
  EXPECT_EQ("AcDbLine", line.ClassName());
  ASSERT_EQ(1u, lineClasses.size());
  EXPECT_EQ(1, lineClasses[0].viewport);
}

// Lines taking weights, line types and viewports in turn (more strokes than
// the device keeps at hand) each carry their own stroke, and every weight is
// registered once in order of first appearance, also after the line classes
// were changed behind the device's back (cleared, reordered) between lines.
TEST(OutputGeometry, StrokesTakenInTurnStayApartAndRegisterTheirWeights)
{
  auto d = MakeDevice(0.001);
  d->AddViewport(1, 1.0, 0, 0, 1, 1);
  const OdString dashed(L"DASHED");
  const double weights[] = {0.0, 25.0, 50.0, 100.0, 25.0, 0.0, 70.0};
  struct Drawn
  {
    // Points to dashed or to the string Continuous returns by reference; the address is compared
    // below, so each line must be given one of these two.
    const OdString* lineType;
    double weight;
    int viewport;
  };
  std::vector<Drawn> drawn;
  auto drawAll = [&](int round) {
    for (int i = 0; i < 14; ++i) {
      // The steps 3, 7 and 5 share no factor, so line type, weight and viewport change
      // independently of one another.
      const Drawn line{i % 3 == 2 ? &dashed : &Continuous(), weights[i % 7], i % 5 == 4 ? 1 : 0};
      d->SelectViewport(line.viewport);
      // A y of its own for each line keeps it from being dropped as a repeat.
      d->DrawLine(DrawPoint(0, round * 100 + i), DrawPoint(10, round * 100 + i), *line.lineType, 1.0,
                  line.lineType != &dashed, 1, line.weight);
      drawn.push_back(line);
    }
  };
  auto expectClasses = [](const std::vector<std::pair<double, int>>& want) {
    ASSERT_EQ(want.size(), lineClasses.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(want[i].first, lineClasses[i].lineweight) << i;
      EXPECT_EQ(want[i].second, lineClasses[i].viewport) << i;
      EXPECT_TRUE(lineClasses[i].weighted) << i;
    }
  };
  drawAll(0);
  // A class is a pair of weight and viewport: i = 4 brings 25.0 in viewport 1 and i = 9 brings
  // 50.0 there, so both weights appear twice.
  const std::vector<std::pair<double, int>> firstSeen = {{0.0, 0},  {25.0, 0}, {50.0, 0}, {100.0, 0},
                                                         {25.0, 1}, {70.0, 0}, {50.0, 1}};
  expectClasses(firstSeen);
  lineClasses.clear();
  drawAll(1);
  expectClasses(firstSeen);
  // Every class is still present, but at another place, so this round must add none and leave the
  // reversed order as it is.
  std::reverse(lineClasses.begin(), lineClasses.end());
  drawAll(2);
  std::vector<std::pair<double, int>> reversed(firstSeen.rbegin(), firstSeen.rend());
  expectClasses(reversed);

  std::vector<const DrawLineShape*> lines;
  for (const DrawLayer& layer : d->views.front().layers)
    for (const DrawPath& path : layer.paths)
      for (const DrawLineShape& line : path.lines)
        lines.push_back(&line);
  // Three rounds of 14 make 42 lines; the sizes must match before drawn is read by index.
  ASSERT_EQ(drawn.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i]->LineType() == *drawn[i].lineType) << i;
    EXPECT_EQ(drawn[i].lineType != &dashed, lines[i]->Continuous()) << i;
    EXPECT_EQ(drawn[i].weight, lines[i]->Lineweight()) << i;
    EXPECT_EQ(drawn[i].viewport, lines[i]->Viewport()) << i;
    EXPECT_TRUE(lines[i]->Weighted()) << i;
  }
}

TEST(OutputGeometry, ArcAnglesAreNormalisedAndOnlyEndPointsCount)
{
  struct Case
  {
    double start, end, wantStart, wantEnd;
  };
  // Both angles keep their direction, but the end must lie above the start: 350 to 10 becomes -10
  // to 10, and 90 to -90 becomes 90 to 270, a sweep of 180.
  const std::vector<Case> cases = {
    {350, 10, -10, 10}, {-90, 90, -90, 90}, {90, -90, 90, 270}, {0, 90, 0, 90}};
  for (const Case& c : cases) {
    auto d = MakeDevice();
    d->DrawArc(DrawPoint(0, 0), 5, c.start, c.end, Continuous(), 1, true, 0, 0);
    const DrawArcShape& arc = FirstPath(*d).arcs.front();
    EXPECT_DOUBLE_EQ(c.wantStart, arc.startAngle) << c.start;
    EXPECT_DOUBLE_EQ(c.wantEnd, arc.endAngle) << c.start;
  }
  auto d = MakeDevice();
  d->DrawArc(DrawPoint(0, 0), 10, 0, 90, Continuous(), 1, true, 0, 0);
  // The arc runs from (10, 0) to (0, 10); the box of the whole circle would start at -10 on both
  // axes.
  EXPECT_NEAR(0.0, d->viewExtents.minX, 1e-3);
  EXPECT_NEAR(10.0, d->viewExtents.maxX, 1e-3);
  EXPECT_NEAR(10.0, d->viewExtents.maxY, 1e-3);
  EXPECT_NEAR(0.0, d->viewExtents.minY, 1e-3);
}

TEST(OutputGeometry, CirclesAndEllipses)
{
  auto d = MakeDevice(0.5);
  // A radius equal to the limit is already too small: no shape is stored, yet the extents grow to
  // 10 - 0.5 and 10 + 0.5.
  d->DrawCircle(false, Continuous(), true, 0, DrawPoint(10, 10), 0.5, 1, 0); // radius == minSegment
  EXPECT_TRUE(FirstPath(*d).ellipses.empty());
  EXPECT_DOUBLE_EQ(9.5, d->allExtents.minX);
  EXPECT_DOUBLE_EQ(10.5, d->allExtents.maxY);
  d->DrawCircle(true, Continuous(), true, 0, DrawPoint(10, 10), 2, 1, 0);
  ASSERT_EQ(1u, FirstPath(*d).ellipses.size());
  EXPECT_EQ(kShapeCircle, FirstPath(*d).ellipses[0].kind);
  EXPECT_TRUE(FirstPath(*d).ellipses[0].filled);

  // A device without native ellipses gets a closed 64-point polyline.
  auto pdfLike = MakeDevice(0.01);
  pdfLike->DrawEllipse(Continuous(), true, 0, DrawPoint(0, 0), 4, 2, 0, 6.283185, 0.5, 1, 0);
  ASSERT_EQ(1u, FirstPath(*pdfLike).polylines.size());
  const DrawPolyShape& poly = FirstPath(*pdfLike).polylines[0];
  EXPECT_EQ(64, poly.count);
  EXPECT_TRUE(poly.closed);
  // The first point is the end of the long axis turned by 0.5 radians: 4 * cos(0.5), about 3.51.
  EXPECT_NEAR(4 * std::cos(0.5), poly.points[0].x, 1e-9);
  EXPECT_TRUE(FirstPath(*pdfLike).ellipses.empty());

  // With a coordinate factor the polyline's centre is scaled like its radii.
  auto scaled = MakeDevice(0.01);
  scaled->coordinateFactor = 2.0;
  scaled->DrawEllipse(Continuous(), true, 0, DrawPoint(5, 0), 4, 2, 0, 6.283185, 0.0, 1, 0);
  // (5 + 4) * 2 = 18; with the radii alone scaled it would be 5 + 8 = 13.
  EXPECT_NEAR(18.0, FirstPath(*scaled).polylines[0].points[0].x, 1e-9);

  auto svgLike = MakeDevice(0.01);
  svgLike->ellipses = true;
  svgLike->DrawEllipse(Continuous(), true, 0, DrawPoint(0, 0), 4, 2, 0, 6.283185, 0.5, 1, 0);
  ASSERT_EQ(1u, FirstPath(*svgLike).ellipses.size());
  const DrawEllipseShape& e = FirstPath(*svgLike).ellipses[0];
  EXPECT_EQ(kShapeEllipse, e.kind);
  // The angle is stored in degrees by the rounded factor 57.29578; the exact 180 / pi would differ
  // by more than 1e-9 here.
  EXPECT_NEAR(0.5 * 57.29578, e.rotation, 1e-9);
  EXPECT_DOUBLE_EQ(2, e.minorRadius);
  // The extents come from the radii without the rotation: -4 and 2.
  EXPECT_DOUBLE_EQ(-4, svgLike->allExtents.minX);
  EXPECT_DOUBLE_EQ(2, svgLike->allExtents.maxY);
}

TEST(OutputGeometry, PolylinePointsClosingFillsAndViewportOutlines)
{
  auto d = MakeDevice();
  d->DrawPolyline({DrawPoint(0, 0), DrawPoint(0.00005, 0), DrawPoint(10, 0)}, false, 0, Continuous(), true, 1, 0, 0);
  d->DrawPolyline({DrawPoint(0, 0), DrawPoint(10, 0), DrawPoint(10, 0.00005)}, false, 0, Continuous(), true, 1, 0, 0);
  const auto& lines = FirstPath(*d).polylines;
  ASSERT_EQ(2u, lines.size());
  // The second point lies too close to the first and is left out, so the next one moves up to
  // index 1.
  EXPECT_EQ(2, lines[0].count);
  EXPECT_DOUBLE_EQ(10, lines[0].points[1].x);
  EXPECT_EQ(3, lines[1].count); // the last point is never lost

  const std::vector<DrawPoint> square = {DrawPoint(0, 0), DrawPoint(10, 0), DrawPoint(10, 10), DrawPoint(0, 10),
                                         DrawPoint(0, 0)};
  d->DrawPolyline(square, false, 0, Continuous(), true, 1, 0, 0);
  // An outline is closed when its last point equals the first; without that point the same square
  // stays open.
  EXPECT_TRUE(FirstPath(*d).polylines.back().closed);
  d->DrawPolyline({square.begin(), square.end() - 1}, false, 0, Continuous(), true, 1, 0, 0);
  EXPECT_FALSE(FirstPath(*d).polylines.back().closed);

  // A hatch with a hole: two loops in the fills list, outer first, hole kept.
  const std::vector<DrawPoint> hole = {DrawPoint(4, 4), DrawPoint(6, 4), DrawPoint(6, 6), DrawPoint(4, 6),
                                       DrawPoint(4, 4)};
  d->DrawPolyline(square, true, 1, Continuous(), true, 1, 0, 0);
  d->DrawPolyline(hole, true, 2, Continuous(), true, 1, 0, 0);
  ASSERT_EQ(2u, FirstPath(*d).fills.size());
  EXPECT_EQ(1, FirstPath(*d).fills[0].hatchLoop);
  EXPECT_EQ(2, FirstPath(*d).fills[1].hatchLoop);

  d->SetEntityClass("AcDbViewport");
  d->DrawPolyline(square, false, 0, Continuous(), true, 1, 0, 0);
  ASSERT_EQ(1u, d->viewportBoxes.size());
  EXPECT_DOUBLE_EQ(10, d->viewportBoxes[0].maxX);

  d->SetExportAreas(true);
  // The area is filed under the handle in lower case and must be found for the entity AB, so
  // handles are matched without case.
  d->SetHatchArea("ab", 42.0);
  d->SetEntityHandle(std::string("AB"));
  d->SetEntityClass("AcDbHatch");
  d->SetHyperlink(OdString(L"https://example.org/a"), OdString(L"A"), 1);
  d->DrawPolyline(square, false, 0, Continuous(), true, 1, 0, 0);
  EXPECT_DOUBLE_EQ(42.0, FirstPath(*d).polylines.back().area);
  EXPECT_EQ("https://example.org/a", FirstPath(*d).polylines.back().Hyperlink());

  d->DrawPolyline({DrawPoint(1, 1)}, false, 0, Continuous(), true, 1, 0, 0);
  EXPECT_EQ(6u, FirstPath(*d).polylines.size());
}

TEST(OutputGeometry, PointsAndNoViewDropRecordsQuietly)
{
  auto d = MakeDevice();
  EXPECT_EQ(1, d->AddPoint(3, 4));
  EXPECT_EQ(1u, FirstPath(*d).points.size());
  EXPECT_TRUE(d->viewExtents.IsEmpty()); // points do not widen the extents

  ResetDriverState();
  // No view is defined here: the draw calls must neither crash nor create one.
  TestDevice noView;
  noView.minSegment = 0.001;
  noView.DrawLine(DrawPoint(0, 0), DrawPoint(1, 1), Continuous(), 1, true, 0, 0);
  noView.DrawPolyline({DrawPoint(0, 0), DrawPoint(1, 1)}, false, 0, Continuous(), true, 1, 0, 0);
  noView.AddPoint(1, 1);
  // A group cannot be opened without a view: that failure is logged by name.
  testing::internal::CaptureStdout();
  noView.BeginGroup(OdString(L"GroupWithoutView"));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, log.find("Error in BeginGroup: GroupWithoutView")) << log;
  // inGroup is set although opening failed, so the matching EndGroup still has something to end;
  // currentGroup stays null.
  EXPECT_TRUE(noView.inGroup);
  EXPECT_EQ(nullptr, noView.currentGroup);
  noView.EndGroup(OdString(L"GroupWithoutView"));
  EXPECT_FALSE(noView.inGroup);
  EXPECT_TRUE(noView.views.empty());
}

// Buckets of many lines and texts keep every record, in order of arrival,
// across their growth.
TEST(OutputGeometry, LargeBucketsKeepEveryRecordInOrder)
{
  auto d = MakeDevice(0.001);
  const OdString& lt = Continuous();
  const int kLines = 40000;
  for (int i = 0; i < kLines; ++i)
  {
    d->SetEntityHandle(std::to_string(i));
    d->DrawLine(DrawPoint(i, 0), DrawPoint(i, 5), lt, 1, true, 0, double(i % 3));
  }
  TextDescription t;
  t.height = 2.0;
  t.fontName = "Arial";
  for (int i = 0; i < 5000; ++i)
  {
    t.text = OdString(std::to_string(i).c_str());
    t.position = DrawPoint(i, 1);
    d->AddText(t);
  }
  const DrawPath& path = FirstPath(*d);
  ASSERT_EQ(size_t(kLines), path.lines.size());
  for (int i = 0; i < kLines; ++i)
  {
    ASSERT_DOUBLE_EQ(double(i), path.lines[size_t(i)].start.x) << i;
    ASSERT_EQ(std::to_string(i), path.lines[size_t(i)].handle) << i;
  }
  ASSERT_EQ(1u, path.fonts.size());
  const std::vector<DrawText>& texts = path.fonts.front().texts;
  ASSERT_EQ(5000u, texts.size());
  for (size_t i = 0; i < texts.size(); ++i)
    ASSERT_TRUE(texts[i].text == OdString(std::to_string(i).c_str())) << i;
}

// Arcs are kept in the device's arc pool as lines are in its line pool: in
// order of arrival, every one a record of its own, and a second view takes
// the room the first one gave back instead of new blocks.
TEST(OutputGeometry, ArcsAreKeptInTheDevicePool)
{
  auto d = MakeDevice();
  for (int view = 0; view < 2; ++view)
  {
    // ClearDrawing at the end of the round removes the views, so each round defines its own.
    d->DefineView(OdString(L"Model"), 1);
    for (int i = 0; i < 3000; ++i)
      ASSERT_EQ(0, d->DrawArc(DrawPoint(i, 0), 5 + i % 7, 0, 90, Continuous(), 1, true, 0, 0));
    // This reference points into the view and holds only until ClearDrawing.
    const DrawArcList& arcs = d->currentView->layers.front().paths.front().arcs;
    ASSERT_EQ(3000u, arcs.size());
    EXPECT_EQ(d->arcPool.get(), arcs.Pool());
    int i = 0;
    for (const DrawArcShape& arc : arcs)
    {
      ASSERT_EQ(double(i) * d->coordinateFactor, arc.centre.x) << i;
      ASSERT_EQ(double(5 + i % 7) * d->coordinateFactor, arc.radius) << i;
      ++i;
    }
    const size_t blocks = d->arcPool.get()->BlockCount();
    EXPECT_GE(blocks, 1u);
    d->ClearDrawing();
    if (view == 1)
      EXPECT_EQ(blocks, d->arcPool.get()->BlockCount()) << "the second view took new blocks";
  }
}

// Outlines and fills are kept in the device's outline pool, each with its
// own points, in order of arrival; an ellipse drawn as an outline goes there
// too.
TEST(OutputGeometry, OutlinesAndFillsAreKeptInTheDevicePool)
{
  auto d = MakeDevice();
  for (int i = 0; i < 500; ++i)
  {
    const std::vector<DrawPoint> points{DrawPoint(i, 0), DrawPoint(i + 50, 0), DrawPoint(i + 50, 40 + i % 3)};
    ASSERT_EQ(0, d->DrawPolyline(points, i % 2 == 1, 0, Continuous(), true, 1, 0, 0));
  }
  ASSERT_EQ(0, d->DrawEllipse(Continuous(), true, 0, DrawPoint(0, 0), 100, 50, 0, 0, 0, 1, 0));
  const DrawPath& path = d->currentView->layers.front().paths.front();
  // 250 outlines from the even i plus the ellipse, which this device stores as a polyline; the odd
  // i give the 250 fills.
  ASSERT_EQ(251u, path.polylines.size());
  ASSERT_EQ(250u, path.fills.size());
  EXPECT_EQ(d->polyPool.get(), path.polylines.Pool());
  EXPECT_EQ(d->polyPool.get(), path.fills.Pool());
  const double f = d->coordinateFactor;
  int i = 0;
  for (const DrawPolyShape& poly : path.polylines)
  {
    if (i == 250)
    {
      EXPECT_EQ(64u, poly.points.size()) << "the ellipse";
      break;
    }
    ASSERT_EQ(3u, poly.points.size()) << i;
    // Outline i came from step 2 * i of the drawing loop: outline 1 starts at x = 2 and its third
    // y is 40 + 2 = 42, both times f.
    ASSERT_EQ(2.0 * i * f, poly.points[0].x) << i;
    ASSERT_EQ((40 + (2 * i) % 3) * f, poly.points[2].y) << i;
    ++i;
  }
  i = 0;
  for (const DrawPolyShape& fill : path.fills)
  {
    // Fill i came from step 2 * i + 1 of the drawing loop.
    ASSERT_EQ((2.0 * i + 1) * f, fill.points[0].x) << i;
    ++i;
  }
}
