// The geometry sink: circles, arcs and ellipses in the drawing plane reach
// the device as they are, everything else as polylines; areas with holes.
#include <cmath>
#include <filesystem>

#include <FreeImage.h>

#include "OdGeEllipArc3d.h"
#include "OdGiRasterImageFile.h"
#include "TextConversion.h"
#include "VectorizeRig.h"

using namespace vtest;

TEST(Sink, CirclesInThePlaneAndOutOfIt)
{
  Rig rig;
  ViewDrawState& s = viewDrawState();
  // Both signs of the z normal count as lying in the plane, so the first two circles must arrive
  // unchanged: centre (10, 10) and radius 5, the latter read from majorRadius.
  rig.sink().circleProc(OdGePoint3d(10, 10, 0), 5, OdGeVector3d(0, 0, -1));
  rig.sink().circleProc(OdGePoint3d(30, 10, 0), 5, OdGeVector3d(0, 0, 1));
  auto circles = Ellipses(*rig.out);
  ASSERT_EQ(2u, circles.size());
  EXPECT_DOUBLE_EQ(10, circles[0].centre.x);
  EXPECT_DOUBLE_EQ(5, circles[0].majorRadius);

  // A tilted circle is tessellated and arrives as a polyline.
  rig.sink().circleProc(OdGePoint3d(50, 50, 0), 5, OdGeVector3d(1, 0, 1));
  // The count staying at two proves that the tilted circle was not taken for a plane one; its
  // normal (1, 0, 1) leans 45 degrees away from the z axis.
  EXPECT_EQ(2u, Ellipses(*rig.out).size());
  EXPECT_FALSE(Polylines(*rig.out).empty());

  // The hatch switch fills the next circle only.
  s.hatchPending = true;
  rig.sink().circleProc(OdGePoint3d(70, 70, 0), 4, OdGeVector3d::kZAxis);
  rig.sink().circleProc(OdGePoint3d(80, 80, 0), 4, OdGeVector3d::kZAxis);
  circles = Ellipses(*rig.out);
  // One rig collects the output of the whole test, so the two circles from the start keep indices
  // 0 and 1. Index 2 is the circle drawn while the switch was on, index 3 the one drawn after it
  // had been used up.
  ASSERT_EQ(4u, circles.size());
  EXPECT_TRUE(circles[2].filled);
  EXPECT_FALSE(circles[3].filled);
  EXPECT_FALSE(s.hatchPending);
}

TEST(Sink, ArcsByCentreAndByThreePoints)
{
  struct Case
  {
    const char* name;
    std::function<void(OdGiConveyorGeometryDumper&)> draw;
    bool arc;
    double start, end; // degrees as handed to the device
  };
  const Case cases[] = {
    {"clockwise arc becomes the counter-clockwise one",
     [](OdGiConveyorGeometryDumper& k) {
       // The normal points down, so a quarter turn from (1, 0) runs through negative angles, from
       // 0 to -90 degrees. Told counter-clockwise, the same arc starts at -90 and ends at 0.
       k.circularArcProc(OdGePoint3d(0, 0, 0), 10, OdGeVector3d(0, 0, -1), OdGeVector3d(1, 0, 0), 1.5707963267948966);
     },
     true, -1.5707963267948966 * 57.29578, 0.0},
    {"three points over the top span a half turn",
     [](OdGiConveyorGeometryDumper& k) {
       k.circularArcProc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0));
     },
     true, 0.0, 180.0},
    {"three points through the bottom span three quarters",
     [](OdGiConveyorGeometryDumper& k) {
       // Start at 0, middle at -90 and end at 90 degrees: passing the middle point means going
       // clockwise through 270 degrees. Counter-clockwise that is -270 to 0, where -270 is the end
       // point's 90 degrees less one turn.
       k.circularArcProc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, -1, 0), OdGePoint3d(0, 1, 0));
     },
     true, -270.0, 0.0},
    {"an arc out of the plane goes to tessellation",
     [](OdGiConveyorGeometryDumper& k) {
       // The middle point's z of 1 tilts the plane, although seen from above the points are those
       // of the half turn in the second case.
       k.circularArcProc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 1), OdGePoint3d(-1, 0, 0));
     },
     false, 0, 0},
    {"collinear points are no arc",
     [](OdGiConveyorGeometryDumper& k) {
       k.circularArcProc(OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(3, 0, 0));
     },
     false, 0, 0},
  };
  for (const Case& c : cases)
  {
    // A new rig for each case, so the counts below see one figure's output.
    Rig rig;
    c.draw(rig.sink());
    const auto arcs = Arcs(*rig.out);
    if (!c.arc)
    {
      EXPECT_TRUE(arcs.empty()) << c.name;
      EXPECT_FALSE(Polylines(*rig.out).empty() && Lines(*rig.out).empty()) << c.name << ": drawn as lines";
      continue;
    }
    ASSERT_EQ(1u, arcs.size()) << c.name;
    // The device keeps the sweep; compare it and the start modulo a turn.
    const double sweep = arcs[0].endAngle - arcs[0].startAngle;
    EXPECT_NEAR(c.end - c.start, sweep, 1e-4) << c.name;
    // std::remainder brings the difference into -180 to 180 degrees, so starts of 90 and -270
    // match: their difference of 360 leaves 0. The sweep is compared on its own because the start
    // would not show a wrong end.
    EXPECT_NEAR(0.0, std::remainder(arcs[0].startAngle - c.start, 360.0), 1e-4) << c.name;
  }
}

TEST(Sink, EllipsesWholeOrTessellated)
{
  {
    Rig rig;
    // From 0.05 to 6.2 the arc covers 6.15 of 6.283 radians and leaves about 7.6 degrees open, yet
    // it has to count as a whole ellipse.
    OdGeEllipArc3d whole(OdGePoint3d(50, 50, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), 20, 10, 0.05, 6.2);
    rig.sink().ellipArcProc(whole);
    const auto e = Ellipses(*rig.out);
    ASSERT_EQ(1u, e.size());
    // Ellipses also returns plain circles, as the circle test above relies on, so the kind has to
    // be checked as well.
    EXPECT_EQ(kShapeEllipse, e[0].kind);
    EXPECT_DOUBLE_EQ(20, e[0].majorRadius);
  }
  {
    Rig rig;
    OdGeEllipArc3d half(OdGePoint3d(50, 50, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), 20, 10, 0, 3.14);
    rig.sink().ellipArcProc(half);
    EXPECT_TRUE(Ellipses(*rig.out).empty());
    EXPECT_FALSE(Polylines(*rig.out).empty());
  }
}

TEST(Sink, ClosedSwitchFollowsEachOperation)
{
  Rig rig;
  ViewDrawState& s = viewDrawState();
  // The fourth point repeats the first: passing 4 points gives a closed line, passing 3 stops at
  // (10, 10) and gives an open one.
  const OdGePoint3d ring[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                               OdGePoint3d(0, 0, 0)};
  rig.sink().polylineProc(4, ring);
  EXPECT_TRUE(s.closedPath);
  rig.sink().polylineProc(3, ring);
  EXPECT_FALSE(s.closedPath);
  // With a single point the first and the last are the same, so the switch reads closed.
  rig.sink().polylineProc(1, ring);
  EXPECT_TRUE(s.closedPath);
  // The three points that were open as a polyline are closed as a polygon, although the last
  // differs from the first.
  rig.sink().polygonProc(3, ring);
  EXPECT_TRUE(s.closedPath);
  // The switch is still on from the polygon, so reading false shows that circleProc clears it
  // instead of leaving it alone.
  rig.sink().circleProc(OdGePoint3d(5, 5, 0), 1, OdGeVector3d::kZAxis);
  EXPECT_FALSE(s.closedPath);
}

TEST(Sink, HolesOfAnAreaStayHoles)
{
  Rig rig;
  ViewDrawState& s = viewDrawState();
  s.fillOn = true;
  // Both loops run counter-clockwise, so their direction does not tell the hole from the outline;
  // the loop number has to.
  const OdGePoint3d pts[8] = {OdGePoint3d(0, 0, 0),  OdGePoint3d(40, 0, 0),  OdGePoint3d(40, 40, 0),
                              OdGePoint3d(0, 40, 0), OdGePoint3d(10, 10, 0), OdGePoint3d(20, 10, 0),
                              OdGePoint3d(20, 20, 0), OdGePoint3d(10, 20, 0)};
  // The counts cut the flat point list into loops: points 0 to 3 are the 40 by 40 outline, points
  // 4 to 7 the 10 by 10 hole.
  const OdInt32 counts[2] = {4, 4};
  rig.sink().polygonWithHolesOut(2, counts, pts);
  const auto fills = Fills(*rig.out);
  ASSERT_EQ(2u, fills.size());
  EXPECT_EQ(1, fills[0].hatchLoop);
  EXPECT_EQ(2, fills[1].hatchLoop);
  EXPECT_EQ(0, s.contourType) << "the loop kind does not outlive the area";
}

// The three-point circle: points that bound no circle are drawn as what
// they describe, by the base simplifier, like any other figure the sink
// does not draw itself.
TEST(Sink, ThreePointCirclesWithoutACircle)
{
  struct Case
  {
    const char* name;
    OdGePoint3d a, b, c;
    size_t circles, lines, dots;
  };
  const Case cases[] = {
    {"three points on a circle", OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(-1, 0, 0), 1, 0, 0},
    {"collinear points: the run through them", OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0), 0,
     1, 0},
    {"one point three times: a dot", OdGePoint3d(3, 3, 0), OdGePoint3d(3, 3, 0), OdGePoint3d(3, 3, 0), 0, 0, 1},
  };
  for (const Case& c : cases)
  {
    Rig rig;
    rig.sink().circleProc(c.a, c.b, c.c);
    EXPECT_EQ(c.circles, Ellipses(*rig.out).size()) << c.name;
    // The run may arrive as a polyline or as a line, so both are added up; for the circle and the
    // dot the sum must be 0.
    EXPECT_EQ(c.lines, Polylines(*rig.out).size() + Lines(*rig.out).size()) << c.name;
    EXPECT_EQ(c.dots, Dots(*rig.out).size()) << c.name;
    // A single point sent through polylineProc turns this switch on; the dot drawn here must leave
    // it off.
    EXPECT_FALSE(viewDrawState().closedPath) << c.name;
  }
  Rig rig;
  rig.sink().circleProc(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0));
  const auto polylines = Polylines(*rig.out);
  ASSERT_EQ(1u, polylines.size());
  // The middle point is kept as well, though the two ends alone would draw the same line.
  ASSERT_EQ(3u, polylines[0].points.size());
  EXPECT_DOUBLE_EQ(2, polylines[0].points[2].x);
}

// A filled shell with a hole reaches the device as one area whose second
// loop is a hole: the base simplifier hands faces with holes to the sink's
// area operation.
TEST(Sink, HolesOfAShellStayHoles)
{
  Rig rig;
  const OdGePoint3d pts[8] = {OdGePoint3d(0, 0, 0),  OdGePoint3d(40, 0, 0),  OdGePoint3d(40, 40, 0),
                              OdGePoint3d(0, 40, 0), OdGePoint3d(10, 10, 0), OdGePoint3d(20, 10, 0),
                              OdGePoint3d(20, 20, 0), OdGePoint3d(10, 20, 0)};
  // A positive count opens a face, a negative one a hole in the face before it: 4 is followed by
  // vertices 0 to 3, -4 by vertices 4 to 7, ten entries in all.
  const OdInt32 faces[10] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
  rig.sink().shellProc(8, pts, 10, faces);
  const auto fills = Fills(*rig.out);
  ASSERT_EQ(2u, fills.size());
  EXPECT_EQ(1, fills[0].hatchLoop);
  EXPECT_EQ(2, fills[1].hatchLoop);
  EXPECT_DOUBLE_EQ(10, fills[1].points[0].x);
  EXPECT_EQ(0, viewDrawState().contourType);
}

namespace
{
// A 4 by 2 image that computes its pixels from the parity of x + y, so it needs no file or buffer:
// (0, 0) gives 0x0000FF, (1, 0) gives 0xFF0000.
class Checker : public OdGiRasterImage
{
public:
  OdUInt32 pixelWidth() const override { return 4; }
  OdUInt32 pixelHeight() const override { return 2; }
  OdUInt32 colorDepth() const override { return 24; }
  OdUInt32 pixelAt(OdUInt32 x, OdUInt32 y) const override { return (x + y) % 2 ? 0xFF0000 : 0x0000FF; }
};
} // namespace

TEST(Sink, EmbeddedImagesBecomePngFilesOnTheirRectangle)
{
  const std::string folder = std::string(VT_BINARY_DIR) + "/test_vectorize_tmp";
  std::filesystem::create_directories(folder);
  Rig rig;
  rig.out->SetOutputFileName(utf8ToOdString(folder + "/plan.svg"));
  const Checker image;
  // The two vectors are the steps for one pixel. Four pixels of 2 units reach from x = 10 to 18,
  // two pixels of 2 units from y = 20 to 24, which are the corners checked below.
  rig.sink().rasterImageProc(OdGePoint3d(10, 20, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), &image, nullptr,
                             0);
  // A degenerate pixel size places nothing.
  rig.sink().rasterImageProc(OdGePoint3d(10, 20, 0), OdGeVector3d(0, 0, 0), OdGeVector3d(0, 2, 0), &image, nullptr,
                             0);
  const auto images =
    Collect<DrawImage>(*rig.out, [](const DrawPath& p) -> const std::vector<DrawImage>& { return p.images; });
  ASSERT_EQ(1u, images.size());
  EXPECT_TRUE(std::filesystem::exists(images[0].file)) << images[0].file;
  EXPECT_EQ(4u, images[0].width);
  EXPECT_EQ(2u, images[0].height);
  EXPECT_DOUBLE_EQ(10, images[0].corner1.x);
  EXPECT_DOUBLE_EQ(18, images[0].corner2.x);
  EXPECT_DOUBLE_EQ(24, images[0].corner2.y);
}

namespace
{
// Has pixels through Checker and a file name through RasterImageSource, so the sink could use
// either; the test below expects the named file to be placed.
class SourcedImage : public Checker, public RasterImageSource
{
public:
  OdString name;
  OdString sourceFileName() const override { return name; }
};
} // namespace

TEST(Sink, SourceImagesArePlacedFromTheirFile)
{
  const std::string folder = std::string(VT_BINARY_DIR) + "/test_vectorize_tmp/source";
  // Emptying the folder first makes sure that no none.png is left in it and that pic.png is the
  // one written here.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  FIBITMAP* bitmap = FreeImage_Allocate(4, 2, 24);
  ASSERT_NE(nullptr, bitmap);
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, (folder + "/pic.png").c_str(), 0));
  // FreeImage leaves the bitmap to the caller, who has to release it after saving.
  FreeImage_Unload(bitmap);

  Rig rig;
  rig.out->SetInputFileName(utf8ToOdString(folder + "/drawing.dwg"));
  rig.out->SetOutputFileName(utf8ToOdString(folder + "/plan.svg"));
  SourcedImage image;
  image.name = utf8ToOdString(folder + "/pic.png");
  rig.sink().rasterImageProc(OdGePoint3d(10, 20, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), &image, nullptr,
                             0);
  SourcedImage missing;
  missing.name = utf8ToOdString(folder + "/none.png");
  rig.sink().rasterImageProc(OdGePoint3d(10, 20, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), &missing,
                             nullptr, 0);
  // The drawing's own images name their file through the image itself.
  OdGiRasterImageFile drawn(utf8ToOdString(folder + "/pic.png"), OdString(), 4, 2);
  rig.sink().rasterImageProc(OdGePoint3d(10, 20, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), &drawn, nullptr,
                             0);
  const auto images =
    Collect<DrawImage>(*rig.out, [](const DrawPath& p) -> const std::vector<DrawImage>& { return p.images; });
  // Three images were drawn, but the one whose file does not exist places nothing, even though its
  // pixels could be read. Index 1 is therefore the OdGiRasterImageFile.
  ASSERT_EQ(2u, images.size());
  EXPECT_EQ(folder + "/pic.png", images[0].file);
  // Takes the larger x of the two corners, so the check holds whichever corner is the right one:
  // 10 + 4 * 2 = 18.
  EXPECT_DOUBLE_EQ(18, std::max(images[0].corner1.x, images[0].corner2.x));
  EXPECT_EQ(folder + "/pic.png", images[1].file);
}

TEST(Sink, ShellsAreFilledAreas)
{
  Rig rig;
  const OdGePoint3d v[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 10, 0),
                            OdGePoint3d(0, 10, 0)};
  const OdInt32 faces[5] = {4, 0, 1, 2, 3};
  rig.sink().shellProc(4, v, 5, faces);
  const auto fills = Fills(*rig.out);
  ASSERT_EQ(1u, fills.size());
  // At least four, because the outline may come back with its first point repeated at the end.
  EXPECT_GE(fills[0].points.size(), 4u);
  EXPECT_TRUE(viewDrawState().fillOn);
}
