// The body writers of the simplified SVG, each fed records directly, with the
// drawing origin at (0, 100): output x is x, output y is 100 - y.
#include "SimpleSvgFixture.h"

namespace {

// hatchLoop decides how a fill joins its neighbours: 1 begins a hatch outline, 2 is an island
// inside the outline before it, and 0 is a fill of its own. Points are given without a repeated
// first point for fills, because the writer closes the subpath with Z.
DrawPolyShape Poly(std::vector<DrawPoint> points, int hatchLoop = 0, double lineweight = 0.0)
{
  DrawPolyShape p;
  for (const DrawPoint& q : points)
    p.AddPoint(q);
  p.hatchLoop = hatchLoop;
  p.SetLineweight(lineweight);
  p.SetContinuous(true);
  p.SetLineType(OdString(L"CONTINUOUS"));
  return p;
}

// Solid and without weight unless told otherwise, so the expected class is ZW. A lineweight above
// 0 gives nZW and a width class, for example 50 gives sLW_5_0.
DrawLineShape Line(double x1, double y1, double x2, double y2, double lineweight = 0.0)
{
  DrawLineShape l(DrawPoint(x1, y1), DrawPoint(x2, y2));
  l.SetContinuous(true);
  l.SetLineType(OdString(L"CONTINUOUS"));
  l.SetLineweight(lineweight);
  return l;
}

// Works on any shape through the common base. With scale 1 the tests expect the shared class
// sLt_DASHED, with another scale a stroke-dasharray on the element itself. The lengths come from
// linetypeDashTable, so a test must fill that table before it writes.
void Dashed(DrawShape& shape, double scale)
{
  shape.SetContinuous(false);
  shape.SetLineType(OdString(L"DASHED"));
  shape.SetLineTypeScale(scale);
}

// An island is appended to the path of its outline as a second subpath, which is what lets the
// even-odd rule leave it open. The sliver has an area of 1 x 0.01 / 2 = 0.005 and must vanish
// without using up an id, so the last triangle is lm_2.
TEST_F(SimpleSvgTest, FillsKeepHatchHolesAsSubpaths)
{
  WriteToString();
  std::vector<DrawPolyShape> fills = {
      Poly(Square(10, 10, 50, 50), 1),
      Poly(Square(20, 20, 30, 30), 2),                                   // island of the same hatch
      Poly({DrawPoint(0, 0), DrawPoint(1, 0), DrawPoint(0, 0.01)}, 1),   // sliver: dropped
      Poly({DrawPoint(60, 60), DrawPoint(70, 60), DrawPoint(60, 70)}, 0)};
  EXPECT_EQ(1, device->OutputFill(fills));
  // The first point is absolute with y turned over (10 becomes 90), the others are steps from the
  // point before. A step up in the drawing is therefore negative: 10 to 50 gives -40.
  EXPECT_EQ("<path id=\"lm_1\" d=\"M10,90l40,0l0,-40l-40,0 Z M20,80l10,0l0,-10l-10,0 Z \"/>\n"
            "<path id=\"lm_2\" d=\"M60,40l10,0l-10,-10 Z \"/>\n",
            written.str());
  // OutputFill must leave the step tolerance at 0.001. It is the same field that the polyline
  // writer measures its steps against.
  EXPECT_DOUBLE_EQ(0.001, device->minSegment);
}

// A quadrilateral is judged by its two triangles, here 0.005 each, and dropped like a sliver. The
// island after it has lost its outline. It must not slip into the path of the first hatch, where
// it would count as a hole of the wrong fill, so it gets a path of its own.
TEST_F(SimpleSvgTest, FillDegenerateQuadrilateralsAndHolesOfDroppedOutlines)
{
  WriteToString();
  std::vector<DrawPolyShape> fills = {
      Poly(Square(10, 10, 20, 20), 1),
      Poly({DrawPoint(0, 0), DrawPoint(1, 0), DrawPoint(1, 0.01), DrawPoint(0, 0.01)}, 1), // both halves 0.005
      Poly(Square(30, 30, 40, 40), 2)}; // belongs to the dropped outline, not to the first hatch
  device->OutputFill(fills);
  EXPECT_EQ(2u, CountOf(written.str(), "<path "));
  EXPECT_EQ(1u, CountOf(written.str(), "M10,90"));
  EXPECT_EQ(std::string::npos, written.str().find("M10,90l10,0l0,-10l-10,0 Z M30"));
}

TEST_F(SimpleSvgTest, PolylinesShareElementsUnlessSomethingChanges)
{
  WriteToString();
  std::vector<DrawPolyShape> polys = {Poly({DrawPoint(0, 0), DrawPoint(5, 0)}),
                                      Poly({DrawPoint(0, 10), DrawPoint(0, 20)}),
                                      Poly({DrawPoint(1, 1)}),                          // one point: no part
                                      Poly({DrawPoint(0, 50), DrawPoint(300, 50)}, 0, 0.0)};
  polys[3].label = "Room 1"; // a label begins an element of its own
  // The first two polylines share lm_1 although they do not touch, as a new M separates them. The
  // single point leaves neither a part nor an id. The long step of 300 is written as an absolute
  // H, the short ones as relative h and v.
  EXPECT_EQ(1, device->OutputPath(polys, 0));
  EXPECT_EQ("<path id=\"lm_1\" class=\"ZW\" d=\"M0,100h5M0,90v-10\" />\n"
            "<path id=\"lm_2\" class=\"ZW\" d=\"M0,50H300\" />\n",
            written.str());
}

// Pins the limit from both sides: 999 points still join the element of the short polyline, 1000 do
// not.
TEST_F(SimpleSvgTest, PolylineOfThousandPointsBeginsItsOwnElement)
{
  for (size_t count : {999u, 1000u}) {
    written.str("");
    WriteToString();
    std::vector<DrawPoint> many;
    // Points run along rows of 50 (i / 50 is a whole-number division), so neighbours are at least
    // a full unit apart and none is lost to the step tolerance.
    for (size_t i = 0; i < count; ++i)
      many.emplace_back(static_cast<double>(i % 50), static_cast<double>(i / 50));
    std::vector<DrawPolyShape> polys = {Poly({DrawPoint(0, 0), DrawPoint(1, 0)}), Poly(many)};
    device->OutputPath(polys, 0);
    EXPECT_EQ(count == 1000u ? 2u : 1u, CountOf(written.str(), "<path ")) << count;
  }
}

// The distance is measured from the last point written, not from the point before. Measured from
// the point before, every step of 0.004 would fall under 0.01 and the whole line would disappear.
TEST_F(SimpleSvgTest, PolylineShortStepsAddUpBeyondTheTolerance)
{
  WriteToString();
  std::vector<DrawPoint> steps;
  for (int i = 0; i <= 5; ++i)
    steps.emplace_back(0.004 * i, 0.0);
  std::vector<DrawPolyShape> polys = {Poly(steps)};
  // Set after WriteToString and directly before the call, so that the tolerance under test is the
  // one in force.
  device->minSegment = 0.01;
  device->OutputPath(polys, 0);
  // 0.004 and 0.008 stay within 0.01; 0.012 is written (two decimals), then
  // the rest (0.008) is not.
  EXPECT_EQ("<path id=\"lm_1\" class=\"ZW\" d=\"M0,100h0.01\" />\n", written.str());
}

// The same line type takes two forms. Scale 1 can use the shared class, while scale 2 needs its
// own pattern: 0.5 x 2 x 4.5 / 0.625 = 7.2 for the dash and 0.25 x 2 x 4.5 / 0.625 = 3.6 for the
// gap. The minus sign that marks a gap in the table is not written.
TEST_F(SimpleSvgTest, PolylineClassesWidthsAndDashes)
{
  linetypeDashTable = {{"DASHED", {0.5, -0.25}}};
  lineScaleFactor = 4.5;
  WriteToString();
  DrawPolyShape a = Poly({DrawPoint(0, 0), DrawPoint(5, 0)}, 0, 50.0);
  Dashed(a, 1.0);
  DrawPolyShape b = Poly({DrawPoint(0, 0), DrawPoint(5, 0)}, 0, 60.0);
  Dashed(b, 2.0);
  std::vector<DrawPolyShape> polys = {a, b};
  device->OutputPath(polys, 0);
  // 0.1 * 50 = 5 without a layout scale list.
  EXPECT_EQ("<path id=\"lm_1\" class=\"nZW sLW_5_0 sLt_DASHED\" d=\"M0,100h5\" />\n"
            "<path id=\"lm_2\" class=\"nZW sLW_6_0\" stroke-dasharray=\"7.200000 3.600000\" d=\"M0,100h5\" />\n",
            written.str());
}

// A line that starts where the last one ended continues without an M, as v-3h2 shows. The last
// line is 0.0005 long and is left out.
TEST_F(SimpleSvgTest, LineSegmentsAndHeads)
{
  WriteToString();
  DrawLineList lines = {Line(3, 1, 3, 4), Line(3, 4, 5, 4), Line(10, 5, 12, 5),
                                      Line(0, 0, 5, 5), Line(10, 5, 210, 5), Line(1, 1, 1.0005, 1)};
  device->OutputLines(lines);
  EXPECT_EQ("<path id=\"lm_1\" class=\"ZW\" d=\"M3,99v-3h2M10,95h2M0,100l5,-5M10,95H210\" />\n", written.str());

  // Clears the text but not the element counter of the device, so the ids go on with lm_2.
  written.str("");
  linetypeDashTable = {{"DASHED", {0.5, -0.25}}};
  // 0.1 x 0.3 = 0.03 lies under the smallest width, so the class names 0.3 instead.
  DrawLineShape dashed = Line(0, 0, 5, 0, 0.3);
  Dashed(dashed, 1.0);
  dashed.strokeText = true;
  DrawLineShape wide = Line(0, 10, 5, 10, 50.0);
  std::vector<DrawLineShape> heads = {dashed, wide};
  device->OutputLines(heads);
  EXPECT_EQ("<path id=\"lm_2\" class=\"sLt_DASHED  STxt nZW sLW_0_3\" d=\"M0,100h5\" />\n"
            "<path id=\"lm_3\" class=\"nZW sLW_5_0\" d=\"M0,90h5\" />\n",
            written.str());
}

// Weights taken in turn start an element each; a solid stroke-text line
// names its class first, as a dashed one does.
TEST_F(SimpleSvgTest, SolidLinesOfWeightsInTurn)
{
  WriteToString();
  DrawLineList lines = {Line(0, 0, 5, 0), Line(5, 0, 5, 5, 50.0), Line(5, 5, 10, 5),
                                      Line(10, 5, 15, 5, 50.0), Line(15, 5, 20, 5, 50.0)};
  // The next line has the same weight but no stroke-text flag. It still joins this element (h5h5),
  // so the class comes from the line that opened it.
  lines[3].strokeText = true;
  device->OutputLines(lines);
  EXPECT_EQ("<path id=\"lm_1\" class=\"ZW\" d=\"M0,100h5\" />\n"
            "<path id=\"lm_2\" class=\"nZW sLW_5_0\" d=\"M5,100v-5\" />\n"
            "<path id=\"lm_3\" class=\"ZW\" d=\"M5,95h5\" />\n"
            "<path id=\"lm_4\" class=\" STxt nZW sLW_5_0\" d=\"M10,95h5h5\" />\n",
            written.str());
}

// The class part of solid start tags is kept from bucket to bucket: every
// element must still name its own width once more widths were met than are
// kept, up and down again, in buckets of a few lines each.
TEST_F(SimpleSvgTest, SolidLinesNameTheirOwnWidthFromBucketToBucket)
{
  WriteToString();
  // Widths 1 to 20 and back to 1, 39 in all. The way back asks again for widths met long before,
  // which a kept class part could answer with the wrong one.
  std::vector<int> order;
  for (int k = 1; k <= 20; ++k)
    order.push_back(k);
  for (int k = 19; k >= 1; --k)
    order.push_back(k);
  std::vector<std::string> expected;
  std::vector<std::string> got;
  // Steps through the widths in pairs: (1,2) up to (19,20), then (19,18) down to (3,2). The single
  // 1 at the end has no partner and is used in the one large bucket below.
  for (size_t i = 0; i + 1 < order.size(); i += 2) {
    // A bucket of two lines of other widths, and a line without weight.
    DrawLineList lines = {Line(0, 0, 5, 0, 10.0 * order[i]), Line(0, 0, 5, 0, 10.0 * order[i + 1]),
                                        Line(0, 0, 5, 0)};
    written.str("");
    device->OutputLines(lines);
    const std::string text = written.str();
    // Collects the class value of every element in writing order; 7 is the length of class=" with
    // its quote.
    for (size_t at = text.find("class=\""); at != std::string::npos; at = text.find("class=\"", at + 7))
      got.push_back(text.substr(at + 7, text.find('"', at + 7) - at - 7));
    // 0.1 * 10 k = k without a layout scale list.
    expected.push_back("nZW sLW_" + std::to_string(order[i]) + "_0");
    expected.push_back("nZW sLW_" + std::to_string(order[i + 1]) + "_0");
    expected.push_back("ZW");
  }
  // And all of them in one bucket, where a head made late takes the place of
  // one the bucket chose before.
  DrawLineList lines;
  for (int k : order) {
    // All lines have the same ends, so none continues the one before, and neighbouring weights
    // always differ. Each line must open its own element.
    lines.push_back(Line(0, 0, 5, 0, 10.0 * k));
    expected.push_back("nZW sLW_" + std::to_string(k) + "_0");
  }
  written.str("");
  device->OutputLines(lines);
  const std::string text = written.str();
  for (size_t at = text.find("class=\""); at != std::string::npos; at = text.find("class=\"", at + 7))
    got.push_back(text.substr(at + 7, text.find('"', at + 7) - at - 7));
  // Compares the whole lists, so a missing, extra or swapped element fails as well as a wrong
  // width.
  EXPECT_EQ(expected, got);
}

// The first line is too short to be written. The start tag must then come with the second line;
// tying it to the first index would leave path data without an element.
TEST_F(SimpleSvgTest, LineAfterASkippedFirstLineStillGetsItsHead)
{
  WriteToString();
  complexLinetypeNames = {"FENCE"};
  DrawLineShape fence = Line(0, 20, 10, 20);
  fence.SetContinuous(false);
  fence.SetLineType(OdString(L"FENCE"));
  DrawLineList lines = {Line(1, 1, 1.0005, 1), Line(0, 10, 10, 10), fence};
  device->OutputLines(lines);
  // A complex line type gets no class; its change of line type begins a new element.
  EXPECT_EQ("<path id=\"lm_1\" class=\"ZW\" d=\"M0,90h10\" />\n"
            "<path id=\"lm_2\" class=\"ZW\" d=\"M0,80h10\" />\n",
            written.str());
  complexLinetypeNames.clear();
}

// a and b share one element, c needs another because its scale of 2 gives it a dash pattern. With
// y turned over, the arc from (60,50) to (50,60) ends at SVG y 40 and has sweep flag 0.
TEST_F(SimpleSvgTest, ArcsShareElementsByWeightTypeAndViewport)
{
  linetypeDashTable = {{"DASHED", {0.5, -0.25}}};
  WriteToString();
  DrawArcShape a;
  a.SetContinuous(true);
  a.SetLineType(OdString(L"CONTINUOUS"));
  a.centre = DrawPoint(50, 50);
  a.radius = 10;
  a.startAngle = 0;
  a.endAngle = 90;
  DrawArcShape b = a;
  b.startAngle = 10;
  b.endAngle = 200;
  DrawArcShape c = a;
  Dashed(c, 2.0);
  std::vector<DrawArcShape> arcs = {a, b, c};
  device->OutputArcs(arcs);
  const std::string text = written.str();
  EXPECT_EQ(0u, text.find("<path id=\"lm_1\" class=\" ZW\" d=\"M60,50A 10 10 0 0 0 50 40")) << text;
  EXPECT_NE(std::string::npos, text.find("A 10 10 0 1 0 ")); // 190 degrees: the large arc
  EXPECT_NE(std::string::npos, text.find("\" /><path id=\"lm_2\" class=\" ZW\" stroke-dasharray=\""));
  // The line break comes after the last element alone; between two elements the tags follow each
  // other directly.
  EXPECT_EQ(text.size() - 5, text.rfind("\" />\n"));
}

// Shapes are written by lineweight, not in list order: the weighted circle is second in the list
// but comes out last as lm_5. The circle of radius 0.25 is too small and takes no id.
TEST_F(SimpleSvgTest, CirclesByLineweightAndEllipses)
{
  linetypeDashTable = {{"DASHED", {0.5, -0.25}}};
  WriteToString();
  device->fillColor = "#F00";
  auto circle = [](double x, double r, double lw) {
    DrawEllipseShape c(kShapeCircle);
    c.SetContinuous(true);
    c.SetLineType(OdString(L"CONTINUOUS"));
    c.centre = DrawPoint(x, 50);
    c.majorRadius = r;
    c.SetLineweight(lw);
    return c;
  };
  std::vector<DrawEllipseShape> shapes = {circle(10, 2, 0.0), circle(20, 3, 50.0), circle(30, 0.25, 0.0),
                                          circle(40, 4, 0.0)};
  Dashed(shapes[1], 1.0);
  shapes[1].strokeText = true;
  shapes[3].filled = true;
  // An ellipse with equal radii comes out as a circle element. The tilted one turns the other way
  // in SVG, 360 - 30.7 = 329.3, written as whole degrees.
  DrawEllipseShape round(kShapeEllipse);
  round.SetContinuous(true);
  round.centre = DrawPoint(60, 50);
  round.majorRadius = 3;
  round.minorRadius = 3;
  DrawEllipseShape tilted = round;
  tilted.minorRadius = 1.5;
  tilted.rotation = 30.7;
  shapes.push_back(round);
  shapes.push_back(tilted);
  EXPECT_TRUE(device->OutputCircles(shapes));
  EXPECT_EQ("<circle id=\"lm_1\" class=\"ZW\" cx=\"10\" cy=\"50\" r=\"2\" />\n"
            "<circle id=\"lm_2\" class=\"ZW\" fill=\"#F00\" cx=\"40\" cy=\"50\" r=\"4\" />\n"
            "<circle id=\"lm_3\" class=\"ZW\" cx=\"60\" cy=\"50\" r=\"3\" />\n"
            "<ellipse id=\"lm_4\" class=\"ZW\" cx=\"60\" cy=\"50\" rx=\"3\" ry=\"1.5\" "
            "transform=\"rotate(329 60 50)\" />\n"
            "<circle id=\"lm_5\" class=\"sLt_DASHED  STxt nZW sLW_5_0\" cx=\"20\" cy=\"50\" r=\"3\" />\n",
            written.str());
  // The dropped small circle is marked too. Otherwise it would be looked at again in each later
  // call.
  for (const DrawEllipseShape& s : shapes)
    EXPECT_TRUE(s.written);
  // Everything is written once: a second call writes nothing.
  EXPECT_FALSE(device->OutputCircles(shapes));
}

// A point becomes a stroke as long as the smallest line width and centred on it: 10 - 0.5 / 2 =
// 9.75, then h0.5. In circle form the element carries no radius.
TEST_F(SimpleSvgTest, PointsAsStrokesOrCircles)
{
  WriteToString();
  device->SetMinLineWidth(0.5);
  std::vector<DrawPoint> points = {DrawPoint(10, 10), DrawPoint(20, 10), DrawPoint(30, 10)};
  device->OutputPoints(points);
  EXPECT_EQ("<path id=\"lm_1\" class=\"brwPoints\" d=\"M9.75,90h0.5M19.75,90h0.5M29.75,90h0.5\" />\n",
            written.str());
  written.str("");
  device->SetPointOutput(1);
  device->OutputPoints(points);
  EXPECT_EQ(3u, CountOf(written.str(), "class=\"brwPoints\" cx="));
  EXPECT_EQ(std::string::npos, written.str().find(" r="));

  written.str("");
  device->SetPointOutput(0);
  // Equal points in one place are neither merged nor skipped, and 300 of them still fit in one
  // path.
  std::vector<DrawPoint> many(300, DrawPoint(1, 1));
  device->OutputPoints(many);
  EXPECT_EQ(1u, CountOf(written.str(), "<path "));
  EXPECT_EQ(300u, CountOf(written.str(), "M0.75,99h0.5"));
}

// The four lists are the layer settings of the device; expected holds the names that should be
// written, in drawing order.
struct VisibilityCase
{
  std::vector<std::string> only, skip, visible, hidden;
  std::vector<std::string> expected;
};

TEST_F(SimpleSvgTest, LayerVisibilityTable)
{
  const VisibilityCase cases[] = {
      {{}, {}, {}, {}, {"Walls", "Text"}},                      // database: Off and Frozen hidden
      {{"walls"}, {"Walls"}, {}, {}, {"Walls"}},                // only wins over skip, any case
      {{}, {"TEXT"}, {}, {}, {"Walls", "Off", "Frozen"}},       // skip replaces the database
      {{}, {}, {"off"}, {"Walls"}, {"Text", "Off"}},            // forced on and forced off
      {{}, {}, {}, {}, {"Walls", "Text"}},
  };
  for (const VisibilityCase& c : cases) {
    // All four lists are replaced for every case, so nothing carries over. The last case repeats
    // the first to show that the database decides again once the lists are empty.
    device->onlyLayers = c.only;
    device->skipLayers = c.skip;
    device->visibleLayers = c.visible;
    device->hiddenLayers = c.hidden;
    std::ostringstream out;
    device->outputStream = &out;
    device->allExtents.SetCorners(0, 0, 100, 100);
    DrawView view;
    for (const char* name : {"Walls", "Text", "Off", "Frozen"}) {
      DrawLayer layer;
      layer.name = OdString(name);
      layer.nameText = name;
      DrawPath path;
      // One line per layer gives a written layer exactly one colour group, which lets the group
      // count below stand for the number of layers.
      path.lines.push_back(Line(0, 0, 10, 0));
      layer.paths.push_back(path);
      view.layers.push_back(layer);
    }
    testing::internal::CaptureStdout();
    device->WriteDrawing(view, OdString());
    const std::string printed = testing::internal::GetCapturedStdout();
    std::string expected;
    for (const std::string& name : c.expected)
      expected += name + "\n";
    // WriteDrawing prints the name of each layer it writes, so the printed text shows which layers
    // passed and in which order.
    EXPECT_EQ(expected, printed);
    EXPECT_EQ(c.expected.size(), CountOf(out.str(), "<g id=\"lmclr_"));
  }
}

TEST_F(SimpleSvgTest, BucketGroupsCountWithTheElements)
{
  WriteToString();
  DrawView view;
  DrawLayer layer;
  layer.name = OdString("Walls");
  layer.nameText = "Walls";
  DrawPath path;
  path.color = 1;
  path.fills.push_back(Poly(Square(10, 10, 20, 20), 1));
  path.fills.push_back(Poly(Square(30, 30, 40, 40), 1));
  path.lines.push_back(Line(0, 0, 10, 0));
  layer.paths.push_back(path);
  view.layers.push_back(layer);
  testing::internal::CaptureStdout();
  device->WriteDrawing(view, OdString());
  testing::internal::GetCapturedStdout();
  const std::string text = written.str();
  EXPECT_EQ(0u, text.find("<g id=\"lmclr_1\" stroke=\"none\" fill=\"#F00\" opacity=\"1.\">\n<path id=\"lm_2\""));
  EXPECT_NE(std::string::npos, text.find("<path id=\"lm_3\""));
  EXPECT_NE(std::string::npos, text.find("</g>\n<g id=\"lmclr_4\" stroke=\"#F00\" fill=\"none\">\n<path id=\"lm_5\""));
}

} // namespace

namespace {

// expectedHead is the start tag from behind the id up to the first M. The id is left out because
// the counter runs on from case to case.
struct ArcHeadCase
{
  bool continuous;
  double scale;
  double lineweight;
  const char* expectedHead;
};

TEST_F(SimpleSvgTest, ArcHeadsByLineTypeScaleAndWeight)
{
  linetypeDashTable = {{"DASHED", {0.5, -0.25}}};
  lineScaleFactor = 4.5;
  const ArcHeadCase cases[] = {
      {true, 1.0, 0.0, "class=\" ZW\" d=\"M"},
      {true, 1.0, 0.3, "class=\" nZW sLW_0_3\" d=\"M"}, // 0.1 * 0.3 is below the minimum 0.3
      {false, 1.0, 0.0, "class=\" sLt_DASHED ZW\" d=\"M"},
      {false, 2.0, 0.0, "class=\" ZW\" stroke-dasharray=\"7.200000 3.600000\" d=\"M"},
  };
  for (const ArcHeadCase& c : cases) {
    written.str("");
    WriteToString();
    DrawArcShape arc;
    arc.SetContinuous(c.continuous);
    arc.SetLineType(OdString(c.continuous ? L"CONTINUOUS" : L"DASHED"));
    arc.SetLineTypeScale(c.scale);
    arc.SetLineweight(c.lineweight);
    arc.centre = DrawPoint(50, 50);
    arc.radius = 10;
    arc.endAngle = 90;
    std::vector<DrawArcShape> arcs = {arc};
    device->OutputArcs(arcs);
    const std::string text = written.str();
    EXPECT_EQ(0u, text.find("<path id=\"lm_")) << text;
    EXPECT_NE(std::string::npos, text.find(std::string("\" ") + c.expectedHead)) << text;
    EXPECT_EQ(text.size() - 5, text.rfind("\" />\n")) << text;
  }
}

// A shape too small to draw must be dropped before its width is registered, or the style block
// would get a rule that no element uses. It also takes no id, yet counts as written.
TEST_F(SimpleSvgTest, TinyCirclesLeaveNoWidthClassBehind)
{
  WriteToString();
  std::vector<DrawEllipseShape> shapes(2);
  shapes[1].kind = kShapeEllipse;
  for (DrawEllipseShape& s : shapes) {
    s.SetContinuous(true);
    s.centre = DrawPoint(10, 10);
    s.majorRadius = 0.25;
    s.minorRadius = 0.1;
    // 0.1 x 70 = 7, the key looked up in widthClasses below.
    s.SetLineweight(70.0); // a width (7) no other shape has
  }
  testing::internal::CaptureStdout();
  EXPECT_FALSE(device->OutputCircles(shapes));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ("", written.str());
  EXPECT_EQ(0u, device->widthClasses.count(7.0));
  EXPECT_EQ(std::string::npos, printed.find("**LineType"));
  for (const DrawEllipseShape& s : shapes)
    EXPECT_TRUE(s.written);
  EXPECT_EQ(0, device->elementCounter);
}

} // namespace
