// The element writers one by one, on hand-made records, against the exact
// texts the viewer reads.
#include "SvgTestSupport.h"

using namespace svgtest;

namespace
{
// The default weight of 0 leads to the class ZW; any weight above it leads to nZW and a width
// class.
DrawLineShape MakeLine(double x1, double y1, double x2, double y2, double lineweight = 0.0)
{
  DrawLineShape line(DrawPoint(x1, y1), DrawPoint(x2, y2));
  line.SetContinuous(true);
  line.SetLineType(OdString("CONTINUOUS"));
  line.SetLineweight(lineweight);
  return line;
}

DrawPolyShape MakePoly(const std::vector<DrawPoint>& points, int hatchLoop = 0)
{
  DrawPolyShape poly;
  for (const DrawPoint& p : points)
    poly.AddPoint(p);
  poly.SetContinuous(true);
  poly.SetLineType(OdString("CONTINUOUS"));
  poly.hatchLoop = hatchLoop;
  return poly;
}

// Only the major radius is set, as a circle needs no other. Ellipses in the tests below set both
// radii themselves.
DrawEllipseShape MakeCircle(double x, double y, double r, double lineweight = 0.0)
{
  DrawEllipseShape circle(kShapeCircle);
  circle.centre = DrawPoint(x, y);
  circle.majorRadius = r;
  circle.SetContinuous(true);
  circle.SetLineType(OdString("CONTINUOUS"));
  circle.SetLineweight(lineweight);
  return circle;
}

// The default width factor of 0.9 is the one that needs no scale in the transform, so tests that
// do not care about scaling get the plain form.
DrawText MakeText(const std::string& utf8, double x, double y, double rotation = 0.0, double widthFactor = 0.9)
{
  DrawText text;
  text.text = utf8ToOdString(utf8);
  text.position = DrawPoint(x, y);
  text.rotation = rotation;
  text.widthFactor = widthFactor;
  return text;
}

// A PNG file of the given size in one colour.
bool WritePng(const std::string& path, int width, int height, int red, int green, int blue)
{
  // On failure there is no bitmap to release yet, so the early return loses nothing.
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  if (bitmap == nullptr)
    return false;
  RGBQUAD colour;
  colour.rgbRed = static_cast<BYTE>(red);
  colour.rgbGreen = static_cast<BYTE>(green);
  colour.rgbBlue = static_cast<BYTE>(blue);
  colour.rgbReserved = 255;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      FreeImage_SetPixelColor(bitmap, x, y, &colour);
  // The result is kept until after the unload, so the bitmap is released even when saving fails.
  const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0) != 0;
  FreeImage_Unload(bitmap);
  return saved;
}
} // namespace

// Fixture for calling one element writer at a time: no view is begun or ended, and what the writer
// sends out is read back from a string buffer.
class SvgWriterTest : public SvgDeviceTest
{
protected:
  void SetUp() override
  {
    // The base class has to run first, because Capture works on the device.
    SvgDeviceTest::SetUp();
    Capture(0, 0, 100, 100);
  }
  // Output into a buffer, the drawing origin at (minX, maxY).
  void Capture(double minX, double minY, double maxX, double maxY)
  {
    // Replacing the text does not reset the stream's error state, so both calls are needed. The
    // element counter is left alone: ids go on counting across captures unless a test sets the
    // counter itself.
    out.str(std::string());
    out.clear();
    // Element writers run after the header, which switches the document's
    // numbers to fixed notation.
    device->writer.numbersFixed = true;
    device->outputStream = &out;
    // The extents fix the origin of what is written: x loses minX, and y is taken from maxY
    // because SVG counts downwards. With maxY 100 a point at (10,5) is written as 10,95.
    device->allExtents.SetCorners(minX, minY, maxX, maxY);
  }
  std::string Text() const { return out.str(); }
  std::ostringstream out;
};

TEST_F(SvgWriterTest, SegmentsChooseTheShortestCommand)
{
  // Short steps are written relative, with a small letter, and long ones as absolute positions,
  // with a capital. From (3,1) to (3,4) the pen moves from 99 by -3; to (3,201) it goes to 100 -
  // 201 = -101. Steps along one axis use h or v and name one number only.
  const struct
  {
    double x1, y1, x2, y2;
    const char* data;
  } cases[] = {
    {10, 5, 12, 5, "d=\"M10,95h2\""},
    {10, 5, 210, 5, "d=\"M10,95H210\""},
    {3, 1, 3, 4, "d=\"M3,99v-3\""},
    {3, 1, 3, 201, "d=\"M3,99V-101\""},
    {0, 0, 5, 5, "d=\"M0,100l5,-5\""},
    {0, 0, 150, 120, "d=\"M0,100L150,-20\""},
  };
  for (const auto& c : cases)
  {
    Capture(0, 0, 100, 100);
    DrawLineList lines{MakeLine(c.x1, c.y1, c.x2, c.y2)};
    device->OutputLines(lines);
    EXPECT_NE(std::string::npos, Text().find(c.data)) << Text();
  }
}

// Weights taken in turn start an element each, with the width class of each
// weight; a stroke-text line names its class first.
TEST_F(SvgWriterTest, LinesOfWeightsInTurnGetAnElementAndWidthClassEach)
{
  // With maxY 0 the written y is just the negated one, which keeps the expected texts easy to
  // follow.
  Capture(0, -100, 100, 0);
  // Weights 0, 50, 0, 50, 50 give four elements for five lines: only the last two follow each
  // other with the same weight, and they share lm_4 as h10h10. Weight 50 is drawn 5 units wide,
  // hence sLW_5_0.
  DrawLineList lines{MakeLine(0, 0, 10, 0), MakeLine(10, 0, 10, 10, 50.0), MakeLine(10, 10, 20, 10),
                                   MakeLine(20, 10, 30, 10, 50.0), MakeLine(30, 10, 40, 10, 50.0)};
  lines[3].strokeText = true;
  device->OutputLines(lines);
  EXPECT_EQ("<path id=\"lm_1\" class=\"ZW\" d=\"M0,0h10\" />\n"
            "<path id=\"lm_2\" class=\"nZW sLW_5_0\" d=\"M10,0v-10\" />\n"
            "<path id=\"lm_3\" class=\"ZW\" d=\"M10,-10h10\" />\n"
            "<path id=\"lm_4\" class=\"STxt nZW sLW_5_0\" d=\"M20,-10h10h10\" />\n",
            Text());
}

TEST_F(SvgWriterTest, ConnectedLinesShareAnElementUnlessHandlesAreOn)
{
  Capture(0, -100, 100, 0);
  // The third line does not start where the second ends, so it gets a new move command, yet stays
  // in the same element.
  DrawLineList lines{MakeLine(0, 0, 10, 0), MakeLine(10, 0, 10, 10), MakeLine(50, 50, 60, 50)};
  device->OutputLines(lines);
  EXPECT_EQ("<path id=\"lm_1\" class=\"ZW\" d=\"M0,0h10v-10M50,-50h10\" />\n", Text());

  Capture(0, -100, 100, 0);
  device->SetAllHandleLayers();
  // An element can carry just one handle, so with handles on even connected lines of the same
  // weight are split.
  device->handlesOn = true;
  lines[0].handle = "A1";
  lines[0].SetClassName("AcDbLine");
  lines[1].handle = "A2";
  lines[1].SetBlockHandle("B7");
  lines[1].SetClassName("AcDbLine");
  device->OutputLines(lines);
  const std::string text = Text();
  EXPECT_NE(std::string::npos, text.find("class=\"ZW lmjs_handles AcDbLine\" lmjs:handle='A1' d=\"M0,0h10\" />"))
    << text;
  EXPECT_NE(std::string::npos, text.find("lmjs:handle='A2' lmjs:bhandle='B7' d=\"M10,0v-10\" />")) << text;
  // The table is closed before it is read, so that its rows are in the file. The ids are lm_2 and
  // lm_3 because lm_1 went to the first capture, the class is listed without its AcDb prefix, and
  // a missing block handle leaves an empty field.
  device->CloseCsv();
  const std::string csv = ReadText(device->CsvFileName());
  EXPECT_NE(std::string::npos, csv.find("lm_2,A1,,Line,")) << csv;
  EXPECT_NE(std::string::npos, csv.find("lm_3,A2,B7,Line,")) << csv;
}

TEST_F(SvgWriterTest, FillsDropSliversAndWidenTheTolerance)
{
  // The triangle is 1 wide but only 0.01 high, too thin to be drawn. The call returns 0 and writes
  // nothing, not even an opening tag.
  DrawPolyList fills{MakePoly({{0, 0}, {1, 0}, {0, 0.01}})};
  EXPECT_EQ(0, device->OutputFill(fills));
  EXPECT_EQ("", Text());
  fills = {MakePoly({{0, 0}, {1, 0}, {0.5, 0.01}, {0, 0.005}})};
  EXPECT_EQ(0, device->OutputFill(fills));
  fills = {MakePoly({{0, 0}, {1, 0}, {0, 1}})};
  DrawLineList shortLine{MakeLine(10, 10, 10.005, 10)};
  // The line is written before the first real fill on purpose: the two slivers dropped above must
  // not have widened the tolerance.
  device->OutputLines(shortLine);
  EXPECT_NE(std::string::npos, Text().find("h0.01")) << Text(); // 0.005 is above 0.001
  EXPECT_EQ(1, device->OutputFill(fills));
  EXPECT_NE(std::string::npos, Text().find("d=\"M0,100h1l-1,-1 Z \"/>")) << Text();
  // A new capture empties the buffer but not the device, so the tolerance widened by the drawn
  // triangle still holds and the same line of 0.005 now disappears.
  Capture(0, 0, 100, 100);
  device->OutputLines(shortLine);
  EXPECT_EQ(std::string::npos, Text().find("h0.01")) << Text();
}

TEST_F(SvgWriterTest, ArcsChooseTheLargeArcAndMergeByWidth)
{
  // From 10 to 200 degrees the arc spans 190, more than half a turn, so its large-arc flag is 1.
  // The second spans exactly 180 and gets 0. Both have the same width and share one path, each
  // with its own move command.
  DrawArcShape a;
  a.centre = DrawPoint(50, 50);
  a.radius = 5;
  a.startAngle = 10;
  a.endAngle = 200;
  a.SetContinuous(true);
  DrawArcShape b = a;
  b.endAngle = 190;
  DrawArcList arcs{a, b};
  device->OutputArcs(arcs);
  const std::string text = Text();
  EXPECT_EQ(1u, CountOf(text, "<path"));
  EXPECT_EQ(2u, CountOf(text, "M"));
  EXPECT_NE(std::string::npos, text.find("A 5.000000 5.000000 0 1 0 ")) << text;
  EXPECT_NE(std::string::npos, text.find("A 5.000000 5.000000 0 0 0 ")) << text;
  EXPECT_EQ("\" />\n", text.substr(text.size() - 5));
}

TEST_F(SvgWriterTest, CirclesEllipsesAndTheirLimits)
{
  modelSpaceActive = false;
  // The counter is raised before it is used, so 7 gives the id lm_8. Outside model space the class
  // list opens with the viewport, here sLO_1.
  device->elementCounter = 7;
  DrawEllipseShape layoutCircle = MakeCircle(10, 40, 2);
  layoutCircle.SetViewport(1);
  std::vector<DrawEllipseShape> shapes{layoutCircle};
  EXPECT_TRUE(device->OutputCircles(shapes));
  EXPECT_EQ("<circle id=\"lm_8\" class=\"sLO_1 ZW\" cx=\"10\" cy=\"60\" r=\"2.000000\" />\n", Text());

  modelSpaceActive = true;
  Capture(0, 0, 100, 100);
  DrawEllipseShape round(kShapeEllipse);
  round.centre = DrawPoint(20, 20);
  round.majorRadius = 3;
  round.minorRadius = 3;
  round.SetContinuous(true);
  DrawEllipseShape turned = round;
  turned.minorRadius = 1;
  turned.rotation = 30.7;
  // A radius of 0.25 is dropped and 0.26 is drawn. An ellipse with equal radii becomes a circle,
  // so two circles and one ellipse remain. The turn is 360 - 30.7 = 329.3, cut to 329.
  shapes = {MakeCircle(5, 5, 0.25), MakeCircle(5, 5, 0.26), round, turned};
  EXPECT_TRUE(device->OutputCircles(shapes));
  std::string text = Text();
  EXPECT_EQ(2u, CountOf(text, "<circle"));
  EXPECT_NE(std::string::npos, text.find("r=\"0.260000\"")) << text;
  EXPECT_NE(std::string::npos, text.find("r=\"3.000000\" />")) << text;
  EXPECT_NE(std::string::npos, text.find("rx=\"3.000000\" ry=\"1.000000\" transform=\"rotate(329 20 80)\" />")) << text;
  // The circle left out as too small is marked as written too. Otherwise the next call would find
  // work again and not return false.
  EXPECT_TRUE(shapes[0].written);
  Capture(0, 0, 100, 100);
  EXPECT_FALSE(device->OutputCircles(shapes)); // every one was handled already

  Capture(0, 0, 100, 100);
  // Circles are written grouped by weight, not in list order: the third shares 0.25 with the first
  // and so comes before the second.
  shapes = {MakeCircle(1, 1, 1, 0.25), MakeCircle(2, 2, 1, 0.5), MakeCircle(3, 3, 1, 0.25)};
  device->OutputCircles(shapes);
  text = Text();
  const size_t first = text.find("cx=\"1\"");
  const size_t third = text.find("cx=\"3\"");
  const size_t second = text.find("cx=\"2\"");
  EXPECT_LT(first, third);
  EXPECT_LT(third, second);
}

TEST_F(SvgWriterTest, PointsBecomeShortStrokes)
{
  // The least line width is also the length of a point's stroke. The second move counts from the
  // end of the first stroke: 9.99 + 0.01 + 0.49 = 10.49, just left of 10.5.
  device->minLineWidth = 0.01;
  std::vector<DrawPoint> two{{10, 10}, {10.5, 10}};
  device->OutputPoints(two);
  EXPECT_EQ("<path id=\"lm_1\" class=\"brwPoints\" d=\"M9.99,90h0.010000m0.49,0h0.010000\" />\n", Text());

  Capture(0, 0, 100, 100);
  // The points lie on a grid 50 wide, so no two neighbours share a spot and none is left out. One
  // path takes 250 of them, which leaves 2 for the second.
  std::vector<DrawPoint> many;
  for (int i = 0; i < 252; ++i)
    many.emplace_back(i % 50, 10 + i / 50);
  device->OutputPoints(many);
  const std::string text = Text();
  EXPECT_EQ(2u, CountOf(text, "<path"));
  // The second path is found by the two spaces after its class; the first has one. In it each
  // point has a move command of its own, hence two of them.
  const std::string second = text.substr(text.find("class=\"brwPoints\"  d=\""));
  EXPECT_EQ(2u, CountOf(second, "M"));
  EXPECT_EQ(2u, CountOf(second, "h0.010000"));
  EXPECT_EQ(252u, CountOf(text, "h0.010000"));

  Capture(0, 0, 100, 100);
  device->SetPointOutput(1);
  device->OutputPoints(two);
  EXPECT_EQ(2u, CountOf(Text(), "<circle id=\"lm_"));
  EXPECT_NE(std::string::npos, Text().find("class=\"brwPoints\" cx=\"10.5\" cy=\"90\" />"));

  // Points that print at the spot of the point before them are written
  // once: tiny text far below the canvas resolution gives thousands.
  std::vector<DrawPoint> stacked{{10, 10}, {10.001, 10.002}, {10, 10}, {20, 10}, {10, 10}};
  // The first three points all print as 10,90 and count once. The last one prints there too but is
  // written again, since only the point directly before it is compared, and that is 20,90. Three
  // remain in both modes.
  for (int mode : {0, 1})
  {
    Capture(0, 0, 100, 100);
    device->SetPointOutput(mode);
    device->OutputPoints(stacked);
    const std::string text = Text();
    EXPECT_EQ(3u, CountOf(text, mode ? "<circle id=\"lm_" : "h0.010000")) << mode;
  }
}

TEST_F(SvgWriterTest, TextPositionsTransformsAndContent)
{
  device->colorText = "#FFF";
  // With the width factor mode on, the scale is relative to 0.9: factor 1.0 gives 1 / 0.9 =
  // 1.111111, and x shrinks to 9 so that the scaled text still starts at 10. Factor 0.9 needs no
  // scale, and 0.905 is close enough to go without. With the mode off, the factor itself is the
  // scale. Angles are written as 360 minus the rotation.
  const struct
  {
    DrawText text;
    bool widthFactorMode;
    const char* expected;
  } cases[] = {
    {MakeText("A&B", 12.5, 40), true, "<text id=\"lm_1\" x=\"12.5\" y=\"60\" >A&amp;B</text>\n"},
    {MakeText("w", 10, 40, 0.0, 1.0), false, "<text id=\"lm_1\" x=\"10\" y=\"60\" >w</text>\n"},
    {MakeText("r", 10, 40, 45.0, 1.0), true,
     "<text id=\"lm_1\" transform=\"scale(1.111111 1) translate(9 60) rotate(315) \" >r</text>\n"},
    {MakeText("s", 10, 40, 30.0, 0.9), true, "<text id=\"lm_1\" transform=\"translate(10 60) rotate(330) \" >s</text>\n"},
    {MakeText("u", 10, 40, 30.0, 1.0), false,
     "<text id=\"lm_1\" transform=\"scale(1.000000 1) translate(10 60) rotate(330) \" >u</text>\n"},
    {MakeText("v", 10, 40, 0.0, 0.905), true, "<text id=\"lm_1\" transform=\"translate(10 60) \" >v</text>\n"},
    {MakeText("x<1 \\(a\\\\b)", 0, 0), true, "<text id=\"lm_1\" x=\"0\" y=\"100\" >x&lt;1 (a\\b)</text>\n"},
    {MakeText("a\tb", 0, 0), true, "<text id=\"lm_1\" x=\"0\" y=\"100\" >a_b</text>\n"},
    // Plain texts take a short way; it must end where the general one does.
    {MakeText("  Room 12  ", 0, 0), true, "<text id=\"lm_1\" x=\"0\" y=\"100\" >Room 12</text>\n"},
    {MakeText("   ", 0, 0), true, "<text id=\"lm_1\" x=\"0\" y=\"100\" ></text>\n"},
    {MakeText(" caf\xC3\xA9 ", 0, 0), true, "<text id=\"lm_1\" x=\"0\" y=\"100\" >caf&#x00E9;</text>\n"},
    {MakeText("x\\u00E9", 0, 0), true, "<text id=\"lm_1\" x=\"0\" y=\"100\" >x&#x00E9;</text>\n"},
  };
  for (const auto& c : cases)
  {
    Capture(0, 0, 100, 100);
    // Every expected text names lm_1, and Capture does not restart the counter.
    device->elementCounter = 0;
    device->widthFactorMode = c.widthFactorMode;
    EXPECT_TRUE(device->OutputTexts({c.text}, std::string(), false, false));
    EXPECT_EQ(c.expected, Text());
  }
  // Small rotated texts are left out; a font size of 1.5 is not small.
  Capture(0, 0, 100, 100);
  // The third argument marks the font as small. The rotated texts above passed false there and
  // were written.
  EXPECT_FALSE(device->OutputTexts({MakeText("tiny", 1, 1, 90.0)}, std::string(), true, false));
  EXPECT_EQ("", Text());

  Capture(0, 0, 100, 100);
  // The hidden text keeps its element and attributes, but neither its words nor its tooltip reach
  // the file. The other text shows its hyphen as a reference in both places.
  device->SetHiddenText(OdString("HIDE"));
  device->SetDoTooltips();
  DrawText tagged = MakeText("hide", 0, 0);
  tagged.tag = OdString("T");
  tagged.hidden = true;
  tagged.decoration = 1;
  tagged.bold = true;
  device->OutputTexts({tagged, MakeText("a-b", 0, 0)}, "7F", false, true);
  EXPECT_NE(std::string::npos, Text().find("text-decoration=\"underline\" font-weight=\"bold\"  lmjs:tag='T' "
                                           "lmjs:blockhandle='7F' style=\"visibility: hidden;\" ><title></title></text>"))
    << Text();
  EXPECT_NE(std::string::npos, Text().find(">a&#x002D;b<title>a&#x002D;b</title></text>")) << Text();
}

TEST_F(SvgWriterTest, FontFamiliesEndInBrowserFallbacks)
{
  // A style that names a font file comes first in the list, in lower case. Folder and extension
  // are cut from a font name, and a default font equal to it is not added again. For romans the
  // list ends in serif fonts. Characters that could end the style rule are removed from the name.
  const struct
  {
    const char* name;
    const char* style;
    const char* defaultFont;
    const char* family;
  } cases[] = {
    {"txt", "TXT.SHX", "arial", "txt.shx, txt, arial, helvetica, sans-serif"},
    {"C:\\Fonts\\Arial.ttf", "Bold", "arial.ttf", "arial, helvetica, sans-serif"},
    {"romans", "", "arial", "romans, arial, times, serif"},
    {"simplex", "", "arial", "simplex, arial, arial, helvetica, sans-serif"},
    {"evil;} x{", "", "arial", "evil x, arial, helvetica, sans-serif"},
  };
  for (const auto& c : cases)
  {
    device->SetDefaultFont(OdAnsiString(c.defaultFont));
    DrawFont font;
    font.name = c.name;
    font.style = c.style;
    EXPECT_EQ(c.family, device->FontFamilyList(font)) << c.name;
  }
  device->SetDefaultFont(OdAnsiString("arial"));
  std::list<DrawFont> fonts;
  double size = 10;
  // The first two fonts have the same family list and share one outer group, while each of the
  // sizes 10, 15 and 20 has an inner group: two family groups and three size groups.
  for (const char* name : {"txt", "txt", "simplex"})
  {
    DrawFont font;
    font.name = name;
    font.size = size;
    font.texts.push_back(MakeText(name, 10, 10));
    fonts.push_back(font);
    size += 5;
  }
  EXPECT_EQ(1, device->OutputFontGroups(fonts, std::string(), false));
  EXPECT_EQ(2u, CountOf(Text(), "<g style=\"font-family:"));
  EXPECT_EQ(3u, CountOf(Text(), "<g font-size="));
}

TEST_F(SvgWriterTest, PolylinesMergeRunAndCarryNodes)
{
  // Two separate outlines of the same width go into one path, each with its own move command.
  DrawPolyList polys{MakePoly({{0, 0}, {10, 0}}), MakePoly({{0, 10}, {10, 10}})};
  EXPECT_EQ(1, device->OutputPath(polys, 0));
  EXPECT_EQ("<path id=\"lm_1\" class=\" ZW\" d=\"M0,100h10M0,90h10\" />\n", Text());

  Capture(0, 0, 100, 100);
  // All eleven points lie on one line. The steps before the last are joined into h9 and the last
  // stays a step of its own.
  std::vector<DrawPoint> eleven;
  for (int i = 0; i <= 10; ++i)
    eleven.emplace_back(i, 0);
  polys = {MakePoly(eleven)};
  device->OutputPath(polys, 0);
  EXPECT_NE(std::string::npos, Text().find("d=\"M0,100h9h1\"")) << Text();

  Capture(0, 0, 100, 100);
  // The node counter is shared by the whole process and is reset so that the ids start at NODE_1.
  // With nodes asked for, outlines no longer merge, and without a label the handle serves as room
  // name and id.
  svgNodeCounter = 0;
  polys = {MakePoly({{0, 0}, {10, 0}}), MakePoly({{0, 10}, {10, 10}})};
  polys[0].handle = "H1";
  polys[1].handle = "H2";
  device->OutputPath(polys, 1);
  std::string text = Text();
  EXPECT_EQ(2u, CountOf(text, "<path"));
  EXPECT_NE(std::string::npos, text.find("lmjs:node='NODE_1'  lmjs:roomName=\"H1\" lmjs:roomId=\"H1\" lmjs:handle=\"H1\" "))
    << text;
  EXPECT_NE(std::string::npos, text.find("lmjs:node='NODE_2'")) << text;

  Capture(0, 0, 100, 100);
  modelSpaceActive = false;
  polys = {MakePoly({{0, 0}, {10, 0}, {10, 10}})};
  // A viewport frame gets nZW although its weight was never set, where the plain outlines above
  // got ZW.
  polys[0].SetClassName("AcDbViewport");
  polys[0].SetViewport(2);
  device->OutputPath(polys, 0);
  EXPECT_NE(std::string::npos, Text().find("class=\"sLO_2 AcDbViewport nZW\" d=\"M0,100h10v-10\" />")) << Text();

  Capture(0, 0, 100, 100);
  modelSpaceActive = true;
  // With areas exported, a labelled outline carries its room attributes. The id is the label with
  // its space turned into an underscore.
  device->SetExportAreas(true);
  polys = {MakePoly({{0, 0}, {5, 0}, {5, 2.5}, {0, 0}}), MakePoly({{50, 50}, {60, 50}})};
  polys[0].label = "Room 1";
  polys[0].area = 12.5;
  polys[0].SetLineweight(0.0);
  device->OutputPath(polys, 0);
  text = Text();
  EXPECT_NE(std::string::npos, text.find("lmjs:roomName='Room 1' lmjs:roomId='Room_1' fill=\"transparent\" "
                                         "lmjs:area=\"12.5000000000\" d=\""))
    << text;
  // The call follows directly on the same stream, where a number format left behind by the area
  // would show.
  device->OutputNodePath("n", polys[0].box);
  // The area's ten decimals are its own; the node path has the usual six.
  EXPECT_NE(std::string::npos, Text().find("h5.000000v2.500000")) << Text();
}

TEST_F(SvgWriterTest, NodePathOutlinesTheCornersOfItsBox)
{
  // The points are given as opposite corners in mixed order. The box spans 10 to 40 and 5 to 20,
  // so the outline starts at its upper left, 10 and 100 - 20 = 80, and runs 30 across and 15 down.
  DrawBox box;
  box.AddPoint(40, 5);
  box.AddPoint(10, 20);
  const struct
  {
    bool cleared;
    const char* written; // nullptr: nothing at all
  } cases[] = {
    {false, "fill=\"transparent\" d=\"M10,80h30.000000v15.000000h-30.000000v-15.000000\" />\n"},
    // A box that collected no point (the numbers it still holds are stale).
    {true, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.cleared ? "cleared" : "with points");
    Capture(0, 0, 100, 100);
    DrawBox used = box;
    if (c.cleared)
      used.Clear();
    // An empty box must not use up an element id or a node number either.
    const std::int64_t before = device->elementCounter;
    const int nodesBefore = svgNodeCounter;
    device->OutputNodePath("R1", used);
    if (c.written == nullptr)
    {
      EXPECT_EQ("", Text());
      EXPECT_EQ(before, device->elementCounter);
      EXPECT_EQ(nodesBefore, svgNodeCounter);
    }
    else
    {
      EXPECT_NE(std::string::npos, Text().find(c.written)) << Text();
      EXPECT_NE(std::string::npos, Text().find("lmjs:roomName='R1' lmjs:roomId='R1' ")) << Text();
    }
  }
}

TEST_F(SvgWriterTest, ImagesAreEmbeddedOnceWithTheirClipPaths)
{
  const std::string png = Path("picture.png");
  ASSERT_TRUE(WritePng(png, 4, 4, 255, 0, 0));
  const std::string fake = Path("secret.png");
  std::ofstream(fake) << "not an image";
  // The clip counter is shared by the whole process; from 0 the first clip path is Clip_1.
  svgClipPathCounter = 0;
  DrawImage image;
  image.file = png;
  image.corner1 = DrawPoint(10, 10);
  image.corner2 = DrawPoint(60, 40);
  image.width = 4;
  image.height = 4;
  // Two clip points are opposite corners of a rectangle. Here they match the picture's own, so
  // clip path and image both start at 10,60.
  image.clip = {DrawPoint(10, 40), DrawPoint(60, 10)};
  DrawImage twin = image;
  std::string upper = png;
  upper.replace(upper.size() - 3, 3, "PNG");
  twin.file = upper;
  DrawImage notPng = image;
  notPng.file = fake;
  notPng.flag = true;
  DrawImage missing = image;
  missing.file = Path("missing.png");
  // Four records give one image element: the twin differs only in the letter case of its
  // extension, the third file holds no PNG data, and the last does not exist.
  std::vector<DrawImage> images{image, twin, notPng, missing};
  // Whatever the call prints is kept off the console and dropped; the test does not judge it.
  testing::internal::CaptureStdout();
  device->OutputImages(images);
  testing::internal::GetCapturedStdout();
  std::string text = Text();
  EXPECT_EQ(1u, CountOf(text, "<image"));
  // The file exported for this run is deleted at its end even though it was not embedded.
  EXPECT_EQ(1, std::count(device->temporaryFiles.begin(), device->temporaryFiles.end(), fake));
  EXPECT_NE(std::string::npos, text.find("<clipPath id=\"Clip_1\">\n   <path d=\"M10,60h50.000000v30.000000h-50.000000"
                                         "v-30.000000\" />\n</clipPath>\n<image x=\"10\" y=\"60\" width=\"50\" "
                                         "height=\"30\" xlink:href=\"data:image/png;base64,iVBORw0KGgo"))
    << text;
  EXPECT_EQ("clip-path=\"url(#Clip_1)\" />", text.substr(text.size() - 27));
  // The Base64 text follows "base64," directly, in lines of 72 characters.
  const size_t data = text.find("base64,") + 7;
  const std::string encoded = text.substr(data, text.find('"', data) - data);
  std::vector<std::string> lines;
  for (std::istringstream in(encoded); in;)
  {
    std::string line;
    if (std::getline(in, line))
      lines.push_back(line);
  }
  // With a single line the check of full lines below would run over nothing.
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_EQ(72u, lines[i].size());
  EXPECT_LE(lines.back().size(), 72u);

  Capture(0, 0, 100, 100);
  // The angle is in radians: 0.5 is 28.647890 degrees, written negative because y points down. A
  // negative angle is first brought into the full circle, which gives about -331.35. Each image
  // turns about its own first corner, and rotated images get no clip path although one is set.
  image.rotation = 0.5;
  DrawImage negative = image;
  negative.rotation = -0.5;
  negative.corner1 = DrawPoint(20, 10);
  images = {image, negative};
  device->OutputImages(images);
  text = Text();
  EXPECT_EQ(0u, CountOf(text, "clipPath"));
  EXPECT_NE(std::string::npos, text.find("transform=\"rotate(-28.647890 10 90)\"")) << text;
  EXPECT_NE(std::string::npos, text.find("transform=\"rotate(-331.352095 20 90)\"")) << text;
  EXPECT_EQ(2u, CountOf(text, "\" \n/>\n"));

  // Clip ids keep counting.
  Capture(0, 0, 100, 100);
  // The rotated images took no number, so the next clip path is Clip_2. A repeated id in one file
  // would make references ambiguous.
  image.rotation = 0.0;
  images = {image};
  device->OutputImages(images);
  EXPECT_NE(std::string::npos, Text().find("<clipPath id=\"Clip_2\">"));
}

TEST_F(SvgDeviceTest, EmbeddedImagesRender)
{
  const std::string png = Path("green.png");
  ASSERT_TRUE(WritePng(png, 8, 8, 0, 255, 0));
  BeginView("ModelSpace", 1);
  Frame();
  Layer("Walls", 1);
  // The image goes through a whole view here, not straight to the writer. It ends up on a layer of
  // its own, Image Layer, although Walls is the current one.
  device->AddImage(png, 8, 8, {}, 0, 20, 20, 60, 60, 0.0);
  ASSERT_EQ(0, EndView("ModelSpace", true));
  const std::string file = Path("plan.svg");
  ASSERT_TRUE(WellFormed(file));
  EXPECT_EQ("Image Layer", XPath(file, "string(//*[@id='layer_Image_Layer']/@*[local-name()='layerName'])"));
  Rendering image(file);
  ASSERT_TRUE(image.ok) << image.message;
  // The middle of the picture is (40,40) in the drawing, which is 100 - 40 = 60 from the top. The
  // second sample lies outside it and must stay transparent.
  const Pixel inside = image.At(40, 60);
  EXPECT_EQ(255, inside.g);
  EXPECT_EQ(0, inside.r);
  EXPECT_EQ(0, image.At(80, 20).a);
}
