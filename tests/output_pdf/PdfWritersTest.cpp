// The writers of one DrawPath, checked on the content stream they produce.
#include "PdfDeviceFixture.h"

#include <cmath>

TEST_F(PdfDeviceTest, HatchLoopsFormOneEvenOddGroupPerHatch)
{
  OpenPage();
  device->SelectPathColor(4); // blue
  // The last argument of Poly steers the grouping: 1 opens a hatch, each following 2 joins it as a
  // further loop, and 0 stands for itself. The order of the list therefore decides which hatch a
  // loop belongs to; here the groups have three and two loops.
  std::vector<DrawPolyShape> fills = {
    Poly({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 1),
    Poly({{10, 10}, {20, 10}, {20, 20}, {10, 10}}, 2),
    Poly({{50, 50}, {60, 50}, {60, 60}, {50, 50}}, 2),
    Poly({{200, 0}, {300, 0}, {300, 100}, {200, 0}}, 1),
    Poly({{210, 10}, {220, 10}, {220, 20}, {210, 10}}, 2),
    Poly({{500, 500}, {500.001, 500.001}, {500.002, 500}}, 0), // within minSegment: nothing
    Poly({{400, 400}, {450, 400}, {450, 450}}, 0),              // a plain polygon
  };
  EXPECT_TRUE(device->OutputFills(fills));
  const std::string c = Content();
  EXPECT_EQ(Count(c, "q\n"), 2u);
  EXPECT_EQ(Count(c, "Q\n"), 2u);
  EXPECT_EQ(Count(c, "f*\n"), 2u) << "each hatch is filled once, holes by the even-odd rule";
  EXPECT_EQ(Count(c, "h\n"), 2u) << "a hatch path is closed once, before its fill";
  // One subpath per loop: three in the first hatch, two in the second and one for the plain
  // polygon. The tiny triangle adds none.
  EXPECT_EQ(Count(c, " m\n"), 6u);
  EXPECT_NE(c.find("q\n0 0 1 rg\n0 0 1 RG\n0 0 m\n100 0 l\n"), std::string::npos) << c;
  // The colour is written again after the last hatch because Q restores the graphics state from
  // before its q. The plain polygon needs no h, as f closes an open subpath itself.
  EXPECT_NE(c.find("0 0 1 rg\n400 400 m\n450 400 l\n450 450 l\nf\n"), std::string::npos) << c;
  EXPECT_EQ(c.find("500 500"), std::string::npos);
}

TEST_F(PdfDeviceTest, InnerLoopWithoutOuterLoopIsKept)
{
  OpenPage();
  device->SelectPathColor(1);
  // No loop of type 1 comes before these, so there is no hatch to join and each is filled as a
  // polygon of its own. The count of "f\n" cannot pick up even-odd fills, which end in "f*\n".
  std::vector<DrawPolyShape> fills = {Poly({{0, 0}, {10, 0}, {10, 10}}, 2), Poly({{20, 0}, {30, 0}, {30, 10}}, 2)};
  device->OutputFills(fills);
  EXPECT_EQ(Count(Content(), "f\n"), 2u) << Content();
}

TEST_F(PdfDeviceTest, DashPatternsFromTheLineTypeTable)
{
  OpenPage();
  linetypeDashTable.push_back(LinetypeDashRecord{"DASHDOT", {0.5, -0.25, 0}});
  device->worldScale = 0.5;
  device->dashScale = 1;
  std::vector<double> dashes;
  // The name matches in any letter case. A negative entry, a gap, gives a positive length (-0.25
  // becomes 0.8, at the same factor 3.2 that turns 0.5 into 1.6), and a zero entry gets a length
  // of its own, 2.0, instead of vanishing.
  device->DashPattern(OdString("DashDot"), dashes, 1.0);
  ASSERT_EQ(dashes.size(), 3u);
  EXPECT_NEAR(dashes[0], 1.6, 1e-9);
  EXPECT_NEAR(dashes[1], 0.8, 1e-9);
  EXPECT_NEAR(dashes[2], 2.0, 1e-9);

  // The drawing's continuous line type, in any letter case, is solid; an
  // unchanged line type writes nothing.
  ASSERT_EQ(continuousLineType, OdString("Continuous")) << "BeginOutput reads the drawing's record";
  // On an OdString, empty() clears the string; it is not a query as in std::string.
  device->dashLineType.empty(); // as at the start of a page
  device->SetDash(OdString("dashdot"), 2.0);
  device->SetDash(OdString("DASHDOT"), 2.0);
  device->SetDash(OdString("CONTINUOUS"), 1.0);
  device->SetDash(OdString("Unknown"), 1.0);
  // Four calls leave three operators: the second differs from the first in letter case only. The
  // unknown type is solid like the continuous one before it, yet is written, because its name
  // differs.
  EXPECT_EQ(Content(), "[1.6 0.8 2] 0 d\n[] 0 d\n[] 0 d\n");
}

// The pattern is cached with everything it was computed from: the same line
// type at another scale, or on a page with another dash scale, is written
// again; only a repeat of the whole state writes nothing.
TEST_F(PdfDeviceTest, DashCacheComparesTheWholeState)
{
  OpenPage();
  linetypeDashTable.push_back(LinetypeDashRecord{"DASHDOT", {0.5, -0.25, 0}});
  device->worldScale = 0.5;
  device->dashScale = 1;
  device->dashLineType.empty();
  device->SetDash(OdString("DASHDOT"), 2.0);
  device->SetDash(OdString("DASHDOT"), 4.0);
  device->SetDash(OdString("DASHDOT"), 4.0);
  device->dashScale = 0.5;
  device->SetDash(OdString("DASHDOT"), 4.0);
  device->worldScale = 1.0;
  device->SetDash(OdString("DASHDOT"), 4.0);
  // In these cases the entry 0.5 comes out as 0.4 * scale * dashScale / worldScale: 2 * 1 / 0.5 =
  // 4 gives 1.6, and 4 * 0.5 / 1 = 2 gives 0.8. The third pattern repeats the numbers of the first
  // but is written, since 3.2 was in force in between.
  EXPECT_EQ(Content(), "[1.6 0.8 2] 0 d\n[3.2 1.6 4] 0 d\n[1.6 0.8 2] 0 d\n[0.8 0.4 1] 0 d\n");
}

TEST_F(PdfDeviceTest, LinesArcsAndCircles)
{
  OpenPage();
  device->SelectPathColor(1);
  std::vector<DrawLineShape> lines = {DrawLineShape(DrawPoint(0, 0), DrawPoint(0.005, 0.009)),
                                      DrawLineShape(DrawPoint(0, 0), DrawPoint(100, 0))};
  device->OutputLines(lines);
  std::string c = Content();
  EXPECT_EQ(Count(c, " S\n") + Count(c, "\nS\n"), 1u) << "a line below minSegment is not drawn";
  EXPECT_NE(c.find("1 0 0 RG\n0.1 w\n0 0 m\n100 0 l\nS\n"), std::string::npos) << c;

  std::vector<DrawArcShape> arcs(1);
  arcs[0].centre = DrawPoint(500, 500);
  arcs[0].radius = 100;
  arcs[0].startAngle = -10;
  arcs[0].endAngle = 10;
  device->OutputArcs(arcs);
  // The stream only grows, so cutting at its former length leaves just the operators of the arc.
  c = Content().substr(c.size());
  EXPECT_EQ(Count(c, " l\n"), 36u) << "start point, 35 steps and the end point";
  // Through 350 degrees (start), about 0 degrees (half way) and 10 degrees
  // (end), with the device's 0.017453 radians per degree.
  EXPECT_NE(c.find("598.4808 482.6355 m\n"), std::string::npos) << c;
  // 360 * 0.017453 is 6.28308, about 0.000105 short of a full turn, so y is 500 - 100 * 0.000105 =
  // 499.9895. A more exact factor would change this text and the end points too.
  EXPECT_NE(c.find("600 499.9895 l\n"), std::string::npos);
  EXPECT_NE(c.find("598.4808 517.3645 l\nS\n"), std::string::npos);

  std::vector<DrawEllipseShape> circles(3);
  circles[0].centre = DrawPoint(10, 10);
  circles[0].majorRadius = 0.25;
  circles[1].centre = DrawPoint(20, 20);
  circles[1].majorRadius = 0.26;
  circles[2].centre = DrawPoint(30, 30);
  circles[2].majorRadius = 5;
  circles[2].filled = true;
  const size_t before = Content().size();
  EXPECT_TRUE(device->OutputCircles(circles));
  c = Content().substr(before);
  EXPECT_EQ(c.find("10.25 10 m"), std::string::npos) << "radius 0.25 is too small";
  EXPECT_NE(c.find("20.26 20 m\n"), std::string::npos);
  EXPECT_NE(c.find("1 0 0 rg\n35 30 m\n"), std::string::npos) << "a filled circle is filled";
  // The circle that was too small to draw is marked as well, so the second call finds nothing left
  // to do and returns false.
  EXPECT_TRUE(circles[0].written && circles[1].written && circles[2].written);
  EXPECT_FALSE(device->OutputCircles(circles)) << "written circles are not written again";
}

TEST_F(PdfDeviceTest, ColourModes)
{
  const struct
  {
    int mode; // 0 colour, 1 monochrome, 2 grayscale
    int r, g, b;
    const char* stroke;
  } cases[] = {
    {1, 251, 251, 251, "1 G\n"}, {1, 250, 255, 255, "0 G\n"}, {2, 255, 0, 0, "0.302 G\n"},
    {0, 255, 0, 0, "1 0 0 RG\n"}, {0, 0, 0, 0, "0 0 0 RG\n"},
  };
  OpenPage();
  for (const auto& c : cases)
  {
    device->monochrome = c.mode == 1;
    device->grayscale = c.mode == 2;
    device->SetColorTableEntry(8, c.r, c.g, c.b);
    device->SelectPathColor(8);
    const size_t before = Content().size();
    device->pageContext->DrawPath({{0, 0}, {1, 1}}, device->strokeOptions);
    // Monochrome gives white only when all three components exceed 250: 251, 251, 251 does, 250,
    // 255, 255 does not. Pure red in grayscale becomes level 77, and 77 / 255 is 0.302.
    // Neighbouring cases differ in colour, so each has an operator of its own to write.
    EXPECT_EQ(Content().substr(before, std::string(c.stroke).size()), c.stroke) << c.r << " " << c.g << " " << c.b;
  }
  device->monochrome = device->grayscale = false;
  unsigned gray = 0;
  // Both modes are off here, and white still yields a gray level; three unequal components do not.
  EXPECT_TRUE(device->GrayLevel(255, 255, 255, gray));
  EXPECT_EQ(gray, 255u);
  EXPECT_FALSE(device->GrayLevel(10, 20, 30, gray));
  // An index outside the table takes colour 7.
  device->SelectPathColor(1000);
  EXPECT_EQ(device->pathRed, 255u);
}

TEST_F(PdfDeviceTest, StrokeWidthsFromLineweights)
{
  device->worldScale = 2;
  device->lineWidthScale = 1;
  device->minLineWidth = 0;
  // With the flag true the viewport's scale plays no part: only the lineweight, worldScale and 7.2
  // count.
  EXPECT_NEAR(device->LineWidthFromLineweight(0, true, 0.5), 7.2 * 0.5 * 2, 1e-9);
  viewportScales = {0.5, 0.001};
  EXPECT_NEAR(device->LineWidthFromLineweight(0, false, 30), 7.2 * 0.01 * 30 * 2, 1e-9) << "scale capped at 0.01";
  EXPECT_NEAR(device->LineWidthFromLineweight(1, false, 30), 7.2 * 0.001 * 30 * 2, 1e-9);
  EXPECT_NEAR(device->LineWidthFromLineweight(9, false, 30), 7.2 * 0.01 * 30 * 2, 1e-9) << "unknown viewport: entry 0";
  device->penWidths[30] = 4;
  // The key is the integer part, so 30.7 finds entry 30. The pen width replaces both the
  // lineweight and its factor worldScale, which is why no "* 2" follows.
  EXPECT_NEAR(device->LineWidthFromLineweight(1, false, 30.7), 7.2 * 0.001 * 4, 1e-9);
  // Lineweights no pen code can hold take the plain formula, not a pen entry.
  device->penWidths[-2147483647 - 1] = 9;
  EXPECT_NEAR(device->LineWidthFromLineweight(1, false, 1e12), 7.2 * 0.001 * 1e12 * 2, 1e3);
  EXPECT_EQ(device->LineWidthFromLineweight(1, false, -1e12), 0.0) << "minLineWidth 0 is the greater";
  EXPECT_TRUE(std::isnan(device->LineWidthFromLineweight(1, false, std::nan(""))));
  device->minLineWidth = 1;
  // The minimum applies before the factor 7.2: 0.001 * 4 is below 1, so the result is 1 * 7.2.
  EXPECT_NEAR(device->LineWidthFromLineweight(1, false, 30), 7.2, 1e-9);
  device->dashScale = 0.5;
  // The width is multiplied by dashScale before the lower bound applies: 0.1 * 0.5 = 0.05 is
  // raised to 0.1, while 4 * 0.5 = 2 stays.
  device->SetStrokeWidth(0.1);
  EXPECT_NEAR(device->strokeOptions.strokeWidth, 0.1, 1e-12) << "never thinner than 0.1";
  device->SetStrokeWidth(4);
  EXPECT_NEAR(device->strokeOptions.strokeWidth, 2, 1e-12);
}

TEST_F(PdfDeviceTest, PolylinesKeepSignificantPointsAndClose)
{
  OpenPage();
  device->SelectPathColor(0);
  std::vector<DrawPolyShape> polylines = {Poly({{0, 0}, {0.005, 0}, {50, 0}, {50, 50}, {0, 0}}),
                                          Poly({{7, 7}, {7.001, 7.001}})};
  polylines[0].closed = true;
  EXPECT_TRUE(device->OutputPath(polylines));
  const std::string c = Content();
  // The point at 0.005 is dropped as too near the one before it. The closing point is kept
  // although it equals the first, and the closed flag shows in the operator: s closes and strokes,
  // S only strokes.
  EXPECT_NE(c.find("0 0 m\n50 0 l\n50 50 l\n0 0 l\ns\n"), std::string::npos) << c;
  EXPECT_NE(c.find("7 7 m\nS\n"), std::string::npos) << "a polyline of one kept point stays a point";
}

// The lines of one colour and width set them once; a hatch (drawn inside q and
// Q) between two runs of lines makes the next run set them again.
TEST_F(PdfDeviceTest, LinesOfOneColourAndWidthSetThemOnce)
{
  OpenPage();
  device->SelectPathColor(1);
  std::vector<DrawLineShape> lines;
  for (int i = 0; i < 1000; ++i)
    lines.push_back(DrawLineShape(DrawPoint(i % 100, i / 100), DrawPoint(i % 100 + 5, i / 100 + 5)));
  device->OutputLines(lines);
  std::string c = Content();
  EXPECT_EQ(Count(c, "\nS\n"), 1000u);
  EXPECT_EQ(Count(c, " RG\n"), 1u) << c.substr(0, 200);
  EXPECT_EQ(Count(c, " w\n"), 1u);

  std::vector<DrawPolyShape> fills = {Poly({{0, 0}, {100, 0}, {100, 100}, {0, 0}}, 1)};
  device->OutputFills(fills);
  const size_t before = Content().size();
  device->OutputLines(lines);
  c = Content().substr(before);
  // The hatch has the same colour as the lines, so it is the restored graphics state and not a new
  // colour that calls for the repeat. The 18 characters reach just into the first line's start
  // point.
  EXPECT_EQ(c.compare(0, 18, "1 0 0 RG\n0.1 w\n0 0"), 0) << c.substr(0, 40);
  EXPECT_EQ(Count(c, " RG\n"), 1u);
}
