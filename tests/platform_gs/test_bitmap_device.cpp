// The graphics system: devices, views, the layout helper, the abstract
// view interface and the bitmap device, whose renders are compared with
// rsvg-convert renders of the same scene written as SVG.
#include <gtest/gtest.h>

#include <cairo.h>
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "../platform_gi/GiTestKit.h"
#include "OdGiRasterImageFile.h"
#include "OdGsBitmapDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdError.h"
#include "OdFontTable.h"
#include "OdShxFont.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"

using namespace gitest;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The process id in the name keeps test processes that run at the same time from overwriting each
// other's files. The directory falls back to /tmp when TMPDIR is not set.
std::string tempPath(const std::string& name)
{
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/vt_gs_" + std::to_string(getpid()) + "_" + name;
}

// Runs rsvg-convert without a shell; false when it is missing or fails.
bool rsvgConvert(const std::string& svg, const std::string& png)
{
  // Going through fork and exec, not system(), hands both paths over as plain arguments, so spaces
  // or quotes in them need no escaping.
  const pid_t pid = fork();
  if (pid < 0)
    return false;
  if (pid == 0)
  {
    // Searches PATH for the converter. The call returns only when the exec fails. The end marker
    // is cast because a bare null in a variable argument list need not be passed with the size of
    // a pointer.
    execlp("rsvg-convert", "rsvg-convert", "-o", png.c_str(), svg.c_str(), static_cast<char*>(nullptr));
    // _exit, not exit: the child is a copy of the test process and must not flush its copied stdio
    // buffers or run its exit handlers. The parent sees the 127 as a nonzero status and reports
    // false.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit status, so WIFEXITED has to hold before WEXITSTATUS
  // means anything.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two measures that complement each other: the mean notices a slight difference spread over the
// whole picture, the fraction notices a shape that is misplaced or absent but too small to move
// the mean.
struct Diff
{
  // In channel levels from 0 to 255, averaged over the three channels of each pixel.
  double meanAbs = 0;
  double badFraction = 0;  // pixels with a channel off by more than 64
};

// Compares the device image with a PNG (composited over white).
Diff compare(const OdGsRasterImage& image, const std::string& png)
{
  Diff d;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(OdUInt32(cairo_image_surface_get_width(s)), image.pixelWidth());
  EXPECT_EQ(OdUInt32(cairo_image_surface_get_height(s)), image.pixelHeight());
  // The EXPECTs above record a failure but carry on, so the function has to leave by itself before
  // it reads pixels from a picture that did not load or has rows of another length.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS || OdUInt32(cairo_image_surface_get_width(s)) != image.pixelWidth())
  {
    // cairo hands back a surface object even when loading fails, so it is destroyed on this path
    // as well.
    cairo_surface_destroy(s);
    // 1 means that all pixels are bad, which is over any limit the callers set, so they fail too.
    d.badFraction = 1;
    return d;
  }
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  double sum = 0;
  size_t bad = 0;
  for (OdUInt32 y = 0; y < image.pixelHeight(); ++y)
    for (OdUInt32 x = 0; x < image.pixelWidth(); ++x)
    {
      // The stride counts bytes and may exceed four times the width, so the row is found in bytes
      // first and only then indexed as 32-bit pixels. cairo keeps alpha in the top byte of each
      // such native-endian word, then red, green and blue.
      const OdUInt32 p = reinterpret_cast<const OdUInt32*>(data + size_t(y) * size_t(stride))[x];
      // cairo's colours are already multiplied by alpha, so laying them over white only adds the
      // white that shows through. Black at alpha 128 gives 0 + 255 * (1 - 128 / 255) = 127. The
      // 0.5 added below rounds to the nearest level.
      const double a = (p >> 24) / 255.0;
      // Premultiplied over white.
      const int ref[3] = {int((p >> 16 & 0xFF) + 255 * (1 - a) + 0.5), int((p >> 8 & 0xFF) + 255 * (1 - a) + 0.5),
                          int((p & 0xFF) + 255 * (1 - a) + 0.5)};
      const OdUInt32 q = image.pixelAt(x, y);
      const int got[3] = {int(q >> 16 & 0xFF), int(q >> 8 & 0xFF), int(q & 0xFF)};
      int worst = 0;
      for (int c = 0; c < 3; ++c)
      {
        sum += std::abs(ref[c] - got[c]);
        worst = std::max(worst, std::abs(ref[c] - got[c]));
      }
      // Only the worst channel decides, so a pixel counts once however many channels are off. A
      // difference of exactly 64 is still accepted.
      bad += worst > 64 ? 1 : 0;
    }
  cairo_surface_destroy(s);
  const double n = double(image.pixelWidth()) * image.pixelHeight();
  d.meanAbs = sum / (3 * n);
  d.badFraction = bad / n;
  return d;
}

// The image against the SVG as rsvg-convert renders it; nothing when the
// converter is not installed.
std::optional<Diff> compareWithSvg(const OdGsRasterImage& image, const std::string& svg, const std::string& name)
{
  const std::string svgPath = tempPath(name + ".svg"), pngPath = tempPath(name + ".png");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file. The converter would otherwise be started on a file that may still be empty.
  std::ofstream(svgPath) << svg;
  // A failed fork, an absent converter and an SVG it refuses all end up here, so an empty result
  // does not tell them apart.
  if (!rsvgConvert(svgPath, pngPath))
  {
    std::remove(svgPath.c_str());
    return std::nullopt;
  }
  const Diff d = compare(image, pngPath);
  std::remove(svgPath.c_str());
  std::remove(pngPath.c_str());
  return d;
}

// Gets the device the way an application would, by loading the module under its name, with the
// registration done first. A null result covers both a module that did not load and one of another
// type, because dynamic_cast turns either into null.
OdGsDevicePtr bitmapDeviceFromModule()
{
  odgsRegisterBitmapModule();
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString("WinBitmap.txv"));
  auto* gsModule = dynamic_cast<OdGsBaseModule*>(module.get());
  return gsModule ? gsModule->createDevice() : OdGsDevicePtr();
}

// The module's device drawing with the given context on white; null when
// the module cannot be loaded.
OdGsDevicePtr whiteBitmapDevice(OdGiContext* ctx)
{
  // The context goes in as a plain pointer, so it has to stay alive while the device draws. The
  // callers keep it alive by creating it before the device, which makes it the later of the two to
  // be destroyed.
  OdGsDevicePtr device = bitmapDeviceFromModule();
  if (device.isNull())
    return device;
  device->setUserGiContext(ctx);
  // The light palette goes with the white background: its entry 0 is white and its entry 7 black,
  // so drawing in Scene's layer colour 7 shows up on the paper.
  device->setLogicalPalette(odcmLightPalette(), 256);
  device->setBackgroundColor(ODRGB(255, 255, 255));
  return device;
}

// Device pixel x of a device coordinate, in the SVG's pixel space.
std::string px(double v)
{
  // The device puts pixel centres at whole coordinates and SVG puts them at halves, hence the
  // shift: device 10 becomes 10.5. It is the same for x and y. Ten digits are kept because the
  // stream's default of six would round long coordinates.
  std::ostringstream s;
  s.precision(10);
  s << v + 0.5;
  return s.str();
}

// The least context a device needs to draw: whatever layer is asked for has colour 7, and the
// default line weight is 0. The layouts and the plot style contexts further down derive from it
// and add only what they are about.
class Scene : public OdGiContext
{
public:
  OdGiLayerTraits layerTraits(OdDbStub*) const override
  {
    OdGiLayerTraits t;
    t.color.setColorIndex(7);
    return t;
  }
  int defaultLineWeight() const override { return 0; }
};
} // namespace

// The scene is drawn once by the device and once described as SVG, with the SVG coordinates taken
// through the view's own matrix. The comparison therefore judges how shapes are filled, stroked
// and ordered, and not where the view puts them.
TEST(GsBitmapDevice, ModuleDeviceRendersTheSceneLikeAnSvgRenderer)
{
  Scene ctx;
  OdGsDevicePtr device = whiteBitmapDevice(&ctx);
  ASSERT_FALSE(device.isNull());
  const long W = 240, H = 160;
  // The corners are given as lower left and upper right in rows that count downwards, so the lower
  // one has the larger y. Both belong to the image: 0 to 239 makes the 240 pixels asserted below.
  device->onSize(OdGsDCRect(OdGsDCPoint(0, H - 1), OdGsDCPoint(W - 1, 0)));
  OdGsViewPtr view = device->createView();
  // The camera stands one unit above the target and looks straight down. The field measures as
  // many units as the image has pixels, so a drawing unit is about a pixel.
  view->setView(OdGePoint3d(120, 80, 1), OdGePoint3d(120, 80, 0), OdGeVector3d::kYAxis, 240, 160);

  // A red triangle, a thick blue line, a green circle, a filled square
  // with a hole, and a block: a magenta square turned 45 degrees inside a
  // translated reference.
  auto square = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setColor(6);
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    const OdGePoint3d sq[4] = {OdGePoint3d(-8, -8, 0), OdGePoint3d(8, -8, 0), OdGePoint3d(8, 8, 0),
                               OdGePoint3d(-8, 8, 0)};
    wd->geometry().polygon(4, sq);
  });
  // The right-hand factor acts first: the square turns about its own centre at the origin and is
  // then moved to (40, 135). The other order would swing it around the drawing's origin.
  const OdGeMatrix3d blockXform =
    OdGeMatrix3d::translation(OdGeVector3d(40, 135, 0)) * OdGeMatrix3d::rotation(kPi / 4, OdGeVector3d::kZAxis);
  auto reference = makeDrawable([&](OdGiWorldDraw* wd) {
    // The pop has to match the push, or whatever is drawn after the block would be turned and
    // moved as well.
    wd->geometry().pushModelTransform(blockXform);
    wd->geometry().draw(square.get());
    wd->geometry().popModelTransform();
  });
  auto scene = makeDrawable([&](OdGiWorldDraw* wd) {
    OdGiSubEntityTraits& t = wd->subEntityTraits();
    t.setColor(1);
    t.setFillType(kOdGiFillAlways);
    const OdGePoint3d tri[3] = {OdGePoint3d(20, 20, 0), OdGePoint3d(100, 20, 0), OdGePoint3d(60, 90, 0)};
    wd->geometry().polygon(3, tri);
    // Traits stay in force until they are changed, so filling has to be switched off here for the
    // circle to come out as an outline. It is switched on again before the shell.
    t.setFillType(kOdGiFillNever);
    t.setColor(5);
    // The weight is in hundredths of a millimetre, so this is 1 mm. The SVG gets the same width as
    // 100 / 2540 * 96, about 3.78 pixels at 96 to the inch.
    t.setLineWeight(100);
    const OdGePoint3d line[2] = {OdGePoint3d(10, 140, 0), OdGePoint3d(230, 110, 0)};
    wd->geometry().polyline(2, line);
    t.setColor(3);
    // A line of weight 0 still shows, as thin as the device draws; the SVG answers it with a
    // stroke of one pixel.
    t.setLineWeight(0);
    wd->geometry().circle(OdGePoint3d(170, 60, 0), 40, OdGeVector3d::kZAxis);
    t.setTrueColor(OdCmEntityColor(OdUInt8(0x80), OdUInt8(0x40), OdUInt8(0x00)));
    t.setFillType(kOdGiFillAlways);
    const OdGePoint3d v[8] = {OdGePoint3d(140, 30, 0), OdGePoint3d(200, 30, 0), OdGePoint3d(200, 90, 0),
                              OdGePoint3d(140, 90, 0), OdGePoint3d(160, 50, 0), OdGePoint3d(180, 50, 0),
                              OdGePoint3d(180, 70, 0), OdGePoint3d(160, 70, 0)};
    // Each loop starts with its vertex count, and a negative count makes the loop a hole in the
    // face before it. Here vertices 0 to 3 form the square and 4 to 7 its hole. The 10 passed to
    // shell is the length of this list, not a number of faces.
    const OdInt32 faces[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
    wd->geometry().shell(8, v, 10, faces);
    wd->geometry().draw(reference.get());
  });
  view->add(scene.get(), nullptr);
  device->addView(view.get());
  // The depth has to be set before update(), which does the rendering. The finished picture is
  // then fetched through the RasterImage property.
  device->properties()->putAt(OdString("BitPerPixel"), OdRxVariant::createObject(OdVariant(OdInt32(24))).get());
  device->update();
  OdGsRasterImagePtr image = OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image->pixelWidth(), OdUInt32(W));
  ASSERT_EQ(image->pixelHeight(), OdUInt32(H));
  EXPECT_EQ(image->colorDepth(), 24u);

  // The same scene as SVG, in the device's own pixel coordinates.
  const OdGeMatrix3d m = view->worldToDeviceMatrix();
  // The matrix already turns y downwards, as image rows and SVG both have it, so points go into
  // the SVG without any flipping.
  auto P = [&](double x, double y) {
    const OdGePoint3d d = m * OdGePoint3d(x, y, 0);
    return px(d.x) + "," + px(d.y);
  };
  // The matrix places points, but the circle's radius is a bare length and has to be multiplied by
  // the view's scale separately.
  const double s = m.scale();
  std::ostringstream svg;
  svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "'>"
      << "<rect width='100%' height='100%' fill='#ffffff'/>"
      << "<polygon points='" << P(20, 20) << " " << P(100, 20) << " " << P(60, 90) << "' fill='#ff0000'/>"
      << "<polyline points='" << P(10, 140) << " " << P(230, 110)
      << "' fill='none' stroke='#0000ff' stroke-linecap='round' stroke-width='" << 100 / 2540.0 * 96 << "'/>";
  const OdGePoint3d c = m * OdGePoint3d(170, 60, 0);
  svg << "<circle cx='" << px(c.x) << "' cy='" << px(c.y) << "' r='" << 40 * s
      << "' fill='none' stroke='#00ff00' stroke-width='1'/>"
      << "<path fill-rule='evenodd' fill='#804000' d='M" << P(140, 30) << " L" << P(200, 30) << " L" << P(200, 90)
      << " L" << P(140, 90) << " Z M" << P(160, 50) << " L" << P(180, 50) << " L" << P(180, 70) << " L" << P(160, 70)
      << " Z'/>";
  // The block's transform first, then the view's through P, in the order in which the device
  // applies them.
  auto B = [&](double x, double y) {
    const OdGePoint3d w = blockXform * OdGePoint3d(x, y, 0);
    return P(w.x, w.y);
  };
  svg << "<polygon fill='#ff00ff' points='" << B(-8, -8) << " " << B(8, -8) << " " << B(8, 8) << " " << B(-8, 8)
      << "'/></svg>";
  const std::optional<Diff> d = compareWithSvg(*image, svg.str(), "scene");
  // This is a failure and not a skip, so a machine without the converter cannot pass the test
  // unnoticed.
  if (!d)
    FAIL() << "rsvg-convert could not render (librsvg2-bin, installed by scripts/setup.sh)";
  // Two renderers smooth edges differently, so equality is not asked for. Of the 38400 pixels
  // fewer than 192 may be far off, which leaves room for edges but not for a lost shape.
  EXPECT_LT(d->meanAbs, 2.0);
  EXPECT_LT(d->badFraction, 0.005);
  // And the scene is really there: the hole shows the background, the
  // triangle is red, the square brown.
  const OdGePoint3d hole = m * OdGePoint3d(170, 60, 0), tri = m * OdGePoint3d(60, 40, 0),
                    sq = m * OdGePoint3d(145, 35, 0);
  // Adding 0.5 before the cut to an integer picks the nearest pixel. The point is the centre of
  // the hole, and the green circle around it has a radius of 40, so neither the square nor the
  // circle should put ink here.
  EXPECT_EQ(image->pixelAt(OdUInt32(hole.x + 0.5), OdUInt32(hole.y + 0.5)), 0xFFFFFFu);
  EXPECT_EQ(image->pixelAt(OdUInt32(tri.x + 0.5), OdUInt32(tri.y + 0.5)), 0xFF0000u);
  EXPECT_EQ(image->pixelAt(OdUInt32(sq.x + 0.5), OdUInt32(sq.y + 0.5)), 0x804000u);
  // (6, 6) turns to (0, 8.49) and moves to (40, 143.49). That is just beyond the 8 units an
  // unturned square would reach above its centre, so the probe depends on the rotation.
  const OdGePoint3d corner = m * (blockXform * OdGePoint3d(6, 6, 0));  // a corner, turned to point upwards
  EXPECT_EQ(image->pixelAt(OdUInt32(corner.x + 0.5), OdUInt32(corner.y + 0.5)), 0xFF00FFu);
}

TEST(GsBitmapDevice, DepthBackgroundAndSizeLimits)
{
  OdGsDevicePtr device = bitmapDeviceFromModule();
  ASSERT_FALSE(device.isNull());
  // Three different channel values, so that red and blue changing places would be noticed. The
  // device has no view at all and is expected to deliver its background alone.
  device->setBackgroundColor(ODRGB(0x11, 0x22, 0x33));
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 9), OdGsDCPoint(19, 0)));
  device->properties()->putAt(OdString("BitPerPixel"), OdRxVariant::createObject(OdVariant(OdInt32(32))).get());
  device->update();
  OdGsRasterImagePtr image = OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image->colorDepth(), 32u);
  EXPECT_EQ(image->pixelAt(5, 5), 0x112233u);
  // At 32 bits a pixel takes four bytes in the row, and the fourth is expected to be fully opaque.
  EXPECT_EQ(image->scanLine(0)[3], 0xFF);

  // A size no memory holds gives no image, not an allocation failure.
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 2000000), OdGsDCPoint(2000000, 0)));
  // 2000001 pixels each way is about 4e12 pixels, or some 16 terabytes at 32 bits each. The pixel
  // count does not fit into 32 bits either.
  device->update();
  // The first update left an image behind, so null also shows that the render without memory does
  // not hand the old picture out again.
  EXPECT_TRUE(device->properties()->getAt(OdString("RasterImage")).isNull());
}

namespace
{
// A paper layout: the paper view shows a frame; one model viewport shows a
// circle larger than itself.
class PaperLayout : public Scene, public OdGsLayoutSource
{
public:
  // The layout holds these itself because the viewports below only refer to them. It therefore has
  // to outlive the helper that draws them.
  DrawablePtr frame, model;
  PaperLayout()
  {
    frame = makeDrawable([](OdGiWorldDraw* wd) {
      const OdGePoint3d f[5] = {OdGePoint3d(1, 1, 0), OdGePoint3d(99, 1, 0), OdGePoint3d(99, 69, 0),
                                OdGePoint3d(1, 69, 0), OdGePoint3d(1, 1, 0)};
      wd->geometry().polyline(5, f);
    });
    // Both shapes reach far beyond the viewport on purpose. At 20 model units to a paper unit the
    // circle alone has a radius of 50 on paper, while the viewport extends only 10 from its
    // centre.
    model = makeDrawable([](OdGiWorldDraw* wd) {
      wd->subEntityTraits().setColor(1);
      wd->subEntityTraits().setFillType(kOdGiFillAlways);
      wd->geometry().circle(OdGePoint3d(0, 0, 0), 1000, OdGeVector3d::kZAxis);
      const OdGePoint3d sq[4] = {OdGePoint3d(-5000, -5000, 0), OdGePoint3d(5000, -5000, 0),
                                 OdGePoint3d(5000, 5000, 0), OdGePoint3d(-5000, 5000, 0)};
      wd->geometry().polygon(4, sq);
    });
  }
  bool isModelLayout() const override { return false; }
  OdUInt32 numViewports() const override { return 2; }
  OdGsViewportInfo viewportAt(OdUInt32 i) const override
  {
    OdGsViewportInfo vp;
    if (i == 0)
    {
      // Viewport 0 is the sheet itself: the target is the middle of a field of 100 x 70, so the
      // view shows paper from (0, 0) to (100, 70).
      vp.target = OdGePoint3d(50, 35, 0);
      vp.fieldWidth = 100;
      vp.fieldHeight = 70;
      vp.drawables.push_back(OdGiDrawablePtr(frame.get()));
    }
    else
    {
      vp.viewportId = 2;
      vp.target = OdGePoint3d(0, 0, 0);
      vp.fieldWidth = 400;
      vp.fieldHeight = 400;
      // The model viewport covers 20 to 40 in x and 25 to 45 in y on the paper. Its 400 units of
      // field on 20 of paper make one paper unit 20 model units.
      vp.paperCenter = OdGePoint2d(30, 35);
      vp.paperWidth = 20;
      vp.paperHeight = 20;
      vp.drawables.push_back(OdGiDrawablePtr(model.get()));
    }
    return vp;
  }
};
} // namespace

// Checks that each model viewport draws within its own rectangle on the sheet. The red shapes
// would cover all the probes if they were not clipped, so a white pixel can only come from the
// clipping.
TEST(GsLayoutHelper, ModelViewportsAreClippedToTheirPlaceOnPaper)
{
  PaperLayout layout;
  OdGsDevicePtr device = bitmapDeviceFromModule();
  device->setBackgroundColor(ODRGB(255, 255, 255));
  device->setLogicalPalette(odcmLightPalette(), 256);
  // 100 x 70 pixels for a sheet of 100 x 70 units, about a pixel to a unit.
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 69), OdGsDCPoint(99, 0)));
  OdGsLayoutHelperPtr helper = OdGsLayoutHelper::setupActiveLayoutViews(device.get(), &layout);
  ASSERT_EQ(helper->numViews(), 2);
  helper->update();
  OdGsRasterImagePtr image = OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
  ASSERT_FALSE(image.isNull());
  // Paper (30, 35) is the viewport's centre: red. Just outside the
  // viewport (paper x 45), the background again.
  const OdGeMatrix3d paper = helper->viewAt(0)->worldToDeviceMatrix();
  // The right edge of the viewport is at x = 40 and its top at y = 45. The outside probe is 5
  // units past the right edge, and the edge probe sits one unit inside the upper right corner, so
  // together they notice a clip that is too wide or too narrow.
  const OdGePoint3d inside = paper * OdGePoint3d(30, 35, 0), outside = paper * OdGePoint3d(45, 35, 0),
                    edge = paper * OdGePoint3d(39, 44, 0);
  EXPECT_EQ(image->pixelAt(OdUInt32(inside.x + 0.5), OdUInt32(inside.y + 0.5)), 0xFF0000u);
  EXPECT_EQ(image->pixelAt(OdUInt32(outside.x + 0.5), OdUInt32(outside.y + 0.5)), 0xFFFFFFu);
  EXPECT_EQ(image->pixelAt(OdUInt32(edge.x + 0.5), OdUInt32(edge.y + 0.5)), 0xFF0000u);

  // A context that describes no layout cannot set up views.
  Scene plain;
  // Scene is a context only, whereas PaperLayout is an OdGsLayoutSource as well. The device
  // already has views at this point, and the call is still expected to throw.
  EXPECT_THROW(OdGsLayoutHelper::setupActiveLayoutViews(device.get(), &plain), OdError);
}

// Follows one circle through the abstract view interface: its extents, the zoom that fits them and
// the primitive that arrives afterwards.
TEST(GsAbstractView, ZoomExtentsFitsWhatTheViewShows)
{
  OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
  Recorder rec;
  // A recorder takes the place of a bitmap, so the test can check device coordinates as numbers
  // and not as pixels.
  device->setDestGeometry(&rec);
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 100), OdGsDCPoint(200, 0)));
  OdGsViewPtr view = device->createView();
  auto d = makeDrawable([](OdGiWorldDraw* wd) { wd->geometry().circle(OdGePoint3d(50, 20, 0), 10, OdGeVector3d::kZAxis); });
  view->add(d.get(), nullptr);
  OdAbstractViewPE* pe = odgsViewAbstractViewPE(view.get());
  ASSERT_NE(pe, nullptr);
  // The interface belongs to views. Asking for it on a drawable gives null, not an error.
  EXPECT_EQ(odgsViewAbstractViewPE(d.get()), nullptr);
  EXPECT_TRUE(pe->isKindOf(OdAbstractViewPE::desc()));
  OdGeExtents3d eye;
  ASSERT_TRUE(pe->viewExtents(view.get(), eye));
  // The circle around (50, 20) with radius 10 has its lower left corner at (40, 10). The view has
  // not been set, and its eye coordinates agree with the drawing's here.
  EXPECT_TRUE(eye.minPoint().isEqualTo(OdGePoint3d(40, 10, 0), OdGeTol(1e-6)));
  // The view has not been added to the device yet, so the zoom works from the view's own
  // drawables. A factor of 1.0 adds no margin.
  ASSERT_TRUE(pe->zoomExtents(view.get(), 1.0));
  EXPECT_TRUE(view->target().isEqualTo(OdGePoint3d(50, 20, 0), OdGeTol(1e-6)));
  // The field width is the circle's diameter although the device is twice as wide as it is high.
  // The height sets the limit: 20 units on 100 pixels make 5 pixels a unit, hence the radius of 50
  // expected below.
  EXPECT_NEAR(view->fieldWidth(), 20, 1e-6);
  // The circle now fills the device's height (100 pixels for 20 units).
  device->addView(view.get());
  rec.ctx = nullptr;
  device->update();
  ASSERT_EQ(rec.of("circle").size(), 1u);
  EXPECT_NEAR(rec.of("circle")[0].radius, 50.0, 1e-6);
  // The middle of the 200 x 100 device, since zooming put the target on the circle's centre.
  EXPECT_TRUE(rec.of("circle")[0].points[0].isEqualTo(OdGePoint3d(100, 50, 0), OdGeTol(1e-6)));
}

// Entry 0 is the background and entry 7 the foreground, and the two palettes have black and white
// exchanged there. Of the colours in between, one is sampled in each palette.
TEST(GsPalettes, DarkAndLightDifferInForegroundAndBackground)
{
  EXPECT_EQ(odcmDarkPalette()[0], ODRGB(0, 0, 0));
  EXPECT_EQ(odcmDarkPalette()[7], ODRGB(255, 255, 255));
  EXPECT_EQ(odcmLightPalette()[0], ODRGB(255, 255, 255));
  EXPECT_EQ(odcmLightPalette()[7], ODRGB(0, 0, 0));
  EXPECT_EQ(odcmLightPalette()[1], ODRGB(255, 0, 0));
  EXPECT_EQ(odcmDarkPalette()[5], ODRGB(0, 0, 255));
}

// The text is drawn by the device and also taken apart into outlines by the simplifier; the
// outlines then go into the SVG. The converter gets no text and needs no fonts, so only the
// drawing of the glyphs is compared.
TEST(GsBitmapDevice, TextRendersLikeItsOutlinesInAnSvgRenderer)
{
  const std::string shx = testdata("shx/ezdxf/iso3098.shx");
  // The stroke font may be absent. Its line of text is then left out of the drawable, and so out
  // of both renders, which keeps the comparison valid with the TrueType text alone.
  const bool haveShx = std::ifstream(shx).good();
  if (haveShx)
    odgiFontTable().addLoader(odShxFontLoader);
  OdGiTextStyle ttf, stroke;
  ttf.setFont(OdString("DejaVu Sans"), false, false);
  ttf.setTextSize(24);
  stroke.setFileName(OdString(shx.c_str()));
  stroke.setTextSize(16);
  auto text = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setColor(5);
    wd->subEntityTraits().setLineWeight(0);
    // Besides accented letters the string holds %%d, the control code for a degree sign. The
    // length of -1 means that it runs to its terminating zero.
    wd->geometry().text(OdGePoint3d(10, 45, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"\u00C5g\u00E9%%d", -1,
                        false, &ttf);
    if (haveShx)
      wd->geometry().text(OdGePoint3d(10, 10, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, L"HAZ", -1, false,
                          &stroke);
  });
  Scene ctx;
  OdGsDevicePtr device = whiteBitmapDevice(&ctx);
  const long W = 200, H = 80;
  device->onSize(OdGsDCRect(OdGsDCPoint(0, H - 1), OdGsDCPoint(W - 1, 0)));
  OdGsViewPtr view = device->createView();
  view->setView(OdGePoint3d(100, 40, 1), OdGePoint3d(100, 40, 0), OdGeVector3d::kYAxis, 200, 80);
  view->add(text.get(), nullptr);
  device->addView(view.get());
  device->update();
  OdGsRasterImagePtr image = OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
  ASSERT_FALSE(image.isNull());

  // The same outlines, taken from the simplifier in device coordinates.
  OdGiBaseVectorizer v;
  LineRecorder outlines;
  // The outlines are stroked in device coordinates, so this tolerance is a quarter of a pixel and
  // too small to matter for the limits below.
  outlines.setDeviation(0.25);
  v.setDrawContext(&ctx);
  v.setDestGeometry(&outlines);
  // The two need each other: the vectorizer sends its geometry to the recorder, and the recorder
  // asks the vectorizer for its drawing context. Both links have to be in place before the draw.
  outlines.setDrawContext(&v);
  // The same matrix as the bitmap's view uses, so that the outlines land on the same pixels. The
  // clip region set next is far larger than the 200 x 80 image and cuts nothing off.
  v.setWorldToDeviceTransform(view->worldToDeviceMatrix());
  // The recorder, being a simplifier, strokes the texts it is handed.
  v.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(-1e4, -1e4), OdGePoint2d(1e4, 1e4)));
  v.draw(text.get());
  // The TrueType glyphs are expected as filled areas. With no area of either kind the SVG path
  // would be empty and the comparison would say little.
  ASSERT_FALSE(outlines.areasWithHoles.empty() && outlines.areas.empty());
  std::ostringstream svg;
  // All contours go into this one path with the even-odd rule, so the inner loops of letters
  // become holes whichever of the two lists they arrived in.
  svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "'>"
      << "<rect width='100%' height='100%' fill='#ffffff'/><path fill='#0000ff' fill-rule='evenodd' d='";
  // Writes one closed loop: M for the first point, L for the others, then Z. An empty contour
  // would give a lone Z, which adds no area.
  auto contour = [&](const std::vector<OdGePoint3d>& c) {
    for (size_t i = 0; i < c.size(); ++i)
      svg << (i ? " L" : " M") << px(c[i].x) << "," << px(c[i].y);
    svg << " Z";
  };
  for (const auto& set : outlines.areasWithHoles)
    for (const auto& c : set)
      contour(c);
  for (const auto& c : outlines.areas)
    contour(c);
  svg << "'/>";
  // What arrives as lines gets a stroke of one pixel with round ends and joins, the counterpart of
  // the line weight 0 set on the text.
  for (const auto& l : outlines.lines)
  {
    svg << "<polyline fill='none' stroke='#0000ff' stroke-width='1' stroke-linecap='round' stroke-linejoin='round' "
           "points='";
    for (const auto& p : l)
      svg << px(p.x) << "," << px(p.y) << " ";
    svg << "'/>";
  }
  svg << "</svg>";
  const std::optional<Diff> d = compareWithSvg(*image, svg.str(), "text");
  if (!d)
    FAIL() << "rsvg-convert could not render (librsvg2-bin, installed by scripts/setup.sh)";
  EXPECT_LT(d->meanAbs, 2.0);
  // Twice the share the scene test allows, since small text consists mostly of edges. Of the 16000
  // pixels fewer than 160 may be far off.
  EXPECT_LT(d->badFraction, 0.01);
  // Ink where the text is: some pixels in its box are blue.
  size_t blue = 0;
  // Only pixels of exactly the pen's blue count. Those half covered at the edge of a glyph are
  // mixed with white and are left out.
  for (OdUInt32 y = 0; y < image->pixelHeight(); ++y)
    for (OdUInt32 x = 0; x < image->pixelWidth(); ++x)
      blue += image->pixelAt(x, y) == 0x0000FFu ? 1 : 0;
  EXPECT_GT(blue, 100u);
}

// Draws primitives with enormous or degenerate coordinates first and an ordinary square last. If
// one of them upset the drawing state or ended the drawing, the square would not appear.
TEST(GsBitmapDevice, FarAwayGeometryDoesNotSpoilTheRender)
{
  struct Image : OdGiRasterImage
  {
    OdUInt32 pixelWidth() const override { return 2; }
    OdUInt32 pixelHeight() const override { return 2; }
    OdUInt32 colorDepth() const override { return 24; }
    OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0xFF0000; }
  } image;
  Scene ctx;
  OdGsDevicePtr device = whiteBitmapDevice(&ctx);
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 49), OdGsDCPoint(49, 0)));
  OdGsViewPtr view = device->createView();
  view->setView(OdGePoint3d(25, 25, 1), OdGePoint3d(25, 25, 0), OdGeVector3d::kYAxis, 50, 50);
  auto d = makeDrawable([&](OdGiWorldDraw* wd) {
    // Almost all of this line lies outside the image, yet the short piece that crosses it has to
    // be drawn.
    const OdGePoint3d far[2] = {OdGePoint3d(-1e30, 10, 0), OdGePoint3d(1e30, 10, 0)};
    wd->geometry().polyline(2, far);  // crosses the image at y = 10
    // The whole triangle lies at or below y = -1e299 and must leave no mark. Squaring such
    // coordinates gives 1e600, more than a double can hold, so lengths computed on the way may
    // become infinite.
    const OdGePoint3d hugeArea[3] = {OdGePoint3d(-1e300, -1e300, 0), OdGePoint3d(1e300, -1e300, 0),
                                     OdGePoint3d(0, -1e299, 0)};
    wd->geometry().polygon(3, hugeArea);
    // One edge vector is enormous and the other is zero, so this image has no area at all.
    wd->geometry().image(OdGePoint3d(), OdGeVector3d(1e200, 0, 0), OdGeVector3d(0, 0, 0), &image);
    wd->subEntityTraits().setColor(5);
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    const OdGePoint3d sq[4] = {OdGePoint3d(30, 30, 0), OdGePoint3d(40, 30, 0), OdGePoint3d(40, 40, 0),
                               OdGePoint3d(30, 40, 0)};
    wd->geometry().polygon(4, sq);
  });
  view->add(d.get(), nullptr);
  device->addView(view.get());
  device->update();
  OdGsRasterImagePtr out = OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
  ASSERT_FALSE(out.isNull());
  const OdGeMatrix3d m = view->worldToDeviceMatrix();
  const OdGePoint3d inSquare = m * OdGePoint3d(35, 35, 0), onLine = m * OdGePoint3d(25, 10, 0);
  EXPECT_EQ(out->pixelAt(OdUInt32(inSquare.x + 0.5), OdUInt32(inSquare.y + 0.5)), 0x0000FFu)
    << "drawing goes on after the far-away primitives";
  // Only a difference from white is asked for, because smoothing may spread a thin line over two
  // rows and make neither of them fully dark.
  EXPECT_NE(out->pixelAt(OdUInt32(onLine.x + 0.5), OdUInt32(onLine.y + 0.5)), 0xFFFFFFu) << "the long line shows";
}

namespace
{
// Two viewports whose circles have different radii, 1 and 2, so the recorded radius tells which of
// them was drawn. The second one is the active one.
class ModelLayout : public Scene, public OdGsLayoutSource
{
public:
  DrawablePtr a, b;
  ModelLayout()
  {
    a = makeDrawable([](OdGiWorldDraw* wd) { wd->geometry().circle(OdGePoint3d(), 1, OdGeVector3d::kZAxis); });
    b = makeDrawable([](OdGiWorldDraw* wd) { wd->geometry().circle(OdGePoint3d(), 2, OdGeVector3d::kZAxis); });
  }
  bool isModelLayout() const override { return true; }
  OdUInt32 numViewports() const override { return 2; }
  OdUInt32 activeViewportIndex() const override { return 1; }
  OdGsViewportInfo viewportAt(OdUInt32 i) const override
  {
    OdGsViewportInfo vp;
    vp.viewportId = OdIntPtr(i);
    vp.fieldWidth = vp.fieldHeight = 10;
    vp.drawables.push_back(OdGiDrawablePtr(i == 0 ? a.get() : b.get()));
    return vp;
  }
};
} // namespace

TEST(GsLayoutHelper, ModelLayoutsShowTheirActiveViewport)
{
  ModelLayout layout;
  OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
  Recorder rec;
  device->setDestGeometry(&rec);
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 100), OdGsDCPoint(100, 0)));
  OdGsLayoutHelperPtr helper = OdGsLayoutHelper::setupActiveLayoutViews(device.get(), &layout);
  // A model layout gets a view for its active viewport only, although the source lists two. That
  // view has index 0 in the helper while its viewport has index 1 in the source.
  ASSERT_EQ(helper->numViews(), 1);
  ASSERT_EQ(helper->activeView(), helper->viewAt(0));
  helper->update();
  ASSERT_EQ(rec.of("circle").size(), 1u);
  // 10 units of field on 100 pixels. The inactive viewport's circle would have given a radius of
  // 10.
  EXPECT_NEAR(rec.of("circle")[0].radius, 20.0, 1e-9) << "radius 2 at 10 pixels a unit";
}

TEST(GsBitmapDevice, TransparencyBlendsWithTheBackground)
{
  Scene ctx;
  OdGsDevicePtr device = whiteBitmapDevice(&ctx);
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 9), OdGsDCPoint(9, 0)));
  OdGsViewPtr view = device->createView();
  view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d::kYAxis, 10, 10);
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setTrueColor(OdCmEntityColor(OdUInt8(0), OdUInt8(0), OdUInt8(0)));
    // 128 of 255 is about half opaque. Black over white then leaves 255 * (1 - 128 / 255) = 127,
    // and the tolerance of 2 below takes up differences in rounding.
    wd->subEntityTraits().setTransparency(OdGiTransparency::alpha(128));
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    // Larger than the field of 10 x 10, so the edges stay out of the picture and cannot blur the
    // probe.
    const OdGePoint3d sq[4] = {OdGePoint3d(-5, -5, 0), OdGePoint3d(15, -5, 0), OdGePoint3d(15, 15, 0),
                               OdGePoint3d(-5, 15, 0)};
    wd->geometry().polygon(4, sq);
  });
  view->add(d.get(), nullptr);
  device->addView(view.get());
  device->update();
  OdGsRasterImagePtr out = OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
  ASSERT_FALSE(out.isNull());
  const OdUInt32 p = out->pixelAt(5, 5);
  EXPECT_NEAR(double(p & 0xFF), 127.0, 2.0);
}

namespace
{
// Four pixels: red and green on the top row, blue and yellow below.
class FourPixels : public OdGiRasterImage
{
public:
  // When cleared, the image says that it has no pixels to show, though it still knows its size.
  // The device is then expected to draw the outline only.
  bool pixels = true;
  OdUInt32 pixelWidth() const override { return 2; }
  OdUInt32 pixelHeight() const override { return 2; }
  OdUInt32 colorDepth() const override { return 24; }
  OdUInt32 pixelAt(OdUInt32 x, OdUInt32 y) const override
  {
    // Indexed by row first, with row 0 on top. Coordinates outside the image give 0, which is
    // black.
    static const OdUInt32 c[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFF00}};
    return x < 2 && y < 2 ? c[y][x] : 0;
  }
  bool hasPixels() const override { return pixels; }
};

// Renders the image on 0..20 x 0..20 (ten units a pixel) of a 20 x 20
// device showing that square; answers the device's image.
OdGsRasterImagePtr renderImage(const FourPixels& image, const std::vector<OdGePoint2d>& boundary,
                               const std::vector<OdGePoint2d>& viewClip = {})
{
  // An empty boundary shows the whole image and an empty view clip leaves the view unclipped. The
  // boundary is in image pixels from the top left and the clip in device pixels, so the two cannot
  // be exchanged.
  Scene ctx;
  OdGsDevicePtr device = whiteBitmapDevice(&ctx);
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 19), OdGsDCPoint(19, 0)));
  OdGsViewPtr view = device->createView();
  view->setView(OdGePoint3d(10, 10, 1), OdGePoint3d(10, 10, 0), OdGeVector3d::kYAxis, 20, 20);
  if (!viewClip.empty())
  {
    // The clip region consists of one contour, and the array of counts therefore has a single
    // entry.
    const int n = int(viewClip.size());
    view->setViewportClipRegion(1, &n, viewClip.data());
  }
  auto d = makeDrawable([&](OdGiWorldDraw* wd) {
    // The vectors are the extent of one image pixel, not of the whole image: 10 units each way,
    // times 2 pixels, covers the 20 x 20 field. The origin is the lower left corner.
    wd->geometry().image(OdGePoint3d(0, 0, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 10, 0), &image,
                         boundary.empty() ? nullptr : boundary.data(), OdUInt32(boundary.size()));
  });
  view->add(d.get(), nullptr);
  device->addView(view.get());
  device->update();
  return OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
}
} // namespace

TEST(GsBitmapDevice, ImagesShowTheirPixelsWithinTheirBoundaryAndTheViewsClip)
{
  FourPixels image;
  // Device rows run from the top: pixel (4, 4) lies in the image's top
  // left quarter, (15, 15) in its bottom right one.
  struct Probe
  {
    OdUInt32 x, y, rgb;
  };
  // The probes keep clear of the seams at pixel 10, where neighbouring quarters could mix.
  const std::vector<Probe> whole = {{4, 4, 0xFF0000}, {15, 4, 0x00FF00}, {4, 15, 0x0000FF}, {15, 15, 0xFFFF00}};
  OdGsRasterImagePtr out = renderImage(image, {});
  ASSERT_FALSE(out.isNull());
  for (const Probe& p : whole)
    EXPECT_EQ(out->pixelAt(p.x, p.y), p.rgb) << p.x << "," << p.y;

  // A boundary around the left column (pixel units from the top left):
  // the right half stays white.
  out = renderImage(image, {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 2), OdGePoint2d(0, 2)});
  ASSERT_FALSE(out.isNull());
  EXPECT_EQ(out->pixelAt(4, 4), 0xFF0000u);
  EXPECT_EQ(out->pixelAt(4, 15), 0x0000FFu);
  // The boundary ends at image pixel 1 in x, which is device pixel 10, so both probes at 15 lie
  // outside it.
  EXPECT_EQ(out->pixelAt(15, 4), 0xFFFFFFu);
  EXPECT_EQ(out->pixelAt(15, 15), 0xFFFFFFu);

  // The view's clip (device pixels, the bottom half of the device) cuts
  // the image too.
  out = renderImage(image, {}, {OdGePoint2d(0, 10), OdGePoint2d(20, 10), OdGePoint2d(20, 20), OdGePoint2d(0, 20)});
  ASSERT_FALSE(out.isNull());
  EXPECT_EQ(out->pixelAt(4, 15), 0x0000FFu);
  EXPECT_EQ(out->pixelAt(15, 15), 0xFFFF00u);
  EXPECT_EQ(out->pixelAt(4, 4), 0xFFFFFFu);
  EXPECT_EQ(out->pixelAt(15, 4), 0xFFFFFFu);

  // Without its pixels the image shows its outline only.
  image.pixels = false;
  out = renderImage(image, {});
  ASSERT_FALSE(out.isNull());
  // The centre stays white where the colours would meet, while the probe at x = 0 lies on the left
  // edge of the outline.
  EXPECT_EQ(out->pixelAt(10, 10), 0xFFFFFFu);
  EXPECT_NE(out->pixelAt(0, 10), 0xFFFFFFu);
}

TEST(GsRasterImage, ScanLinesAreBottomRowFirstInBlueGreenRedPaddedToFourBytes)
{
  // Two pixels of 3 bytes a row: 6 bytes, padded to 8.
  FourPixels image;
  ASSERT_EQ(image.scanLineSize(), 8u);
  EXPECT_EQ(image.paletteDataSize(), 0u);
  // 0xEE marks bytes that were not written. The expected rows have zeros in their padding, so the
  // padding has to be written too and not just skipped.
  std::vector<OdUInt8> rows(16, 0xEE);
  image.scanLines(rows.data(), 0, 2);
  const std::vector<OdUInt8> expected = {0xFF, 0, 0, 0, 0xFF, 0xFF, 0, 0,   // blue, yellow (the bottom row)
                                         0, 0, 0xFF, 0, 0xFF, 0, 0, 0};     // red, green
  EXPECT_EQ(rows, expected);
  // Rows past the image are left alone.
  std::vector<OdUInt8> one(16, 0xEE);
  // Row 1 from the bottom is the last one, yet five are asked for. Only its 8 bytes may be
  // written: five full rows would take 40 bytes and the buffer has 16.
  image.scanLines(one.data(), 1, 5);
  EXPECT_TRUE(std::equal(one.begin(), one.begin() + 8, expected.begin() + 8));
  EXPECT_EQ(one[8], 0xEE);
}

namespace
{
// A 19 by 10 render on black: the upper half red on the left and blue on
// the right, at the depth asked for, with `palette` when there is one.
OdGsRasterImagePtr renderHalves(int bitsPerPixel, const std::vector<ODCOLORREF>& palette)
{
  // Sets up its own device because whiteBitmapDevice would impose a white background and the light
  // palette. With an empty palette the device keeps the one it starts with.
  Scene ctx;
  OdGsDevicePtr device = bitmapDeviceFromModule();
  if (device.isNull())
    return OdGsRasterImagePtr();
  device->setUserGiContext(&ctx);
  if (!palette.empty())
    device->setLogicalPalette(palette.data(), int(palette.size()));
  device->setBackgroundColor(ODRGB(0, 0, 0));
  // A width of 19 is chosen so that rows need padding at either depth: 19 bytes grow to 20 at 8
  // bits, and 57 grow to 60 at 24.
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 9), OdGsDCPoint(18, 0)));
  OdGsViewPtr view = device->createView();
  view->setView(OdGePoint3d(9.5, 5, 1), OdGePoint3d(9.5, 5, 0), OdGeVector3d::kYAxis, 19, 10);
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    wd->subEntityTraits().setTrueColor(OdCmEntityColor(OdUInt8(255), OdUInt8(0), OdUInt8(0)));
    // The areas run past the image on the outer sides and leave a gap from x = 9 to 10 between
    // them. The tests look at the outermost columns, well away from the edges.
    const OdGePoint3d left[4] = {OdGePoint3d(-20, 5, 0), OdGePoint3d(9, 5, 0), OdGePoint3d(9, 40, 0),
                                 OdGePoint3d(-20, 40, 0)};
    wd->geometry().polygon(4, left);
    wd->subEntityTraits().setTrueColor(OdCmEntityColor(OdUInt8(0), OdUInt8(0), OdUInt8(255)));
    const OdGePoint3d right[4] = {OdGePoint3d(10, 5, 0), OdGePoint3d(40, 5, 0), OdGePoint3d(40, 40, 0),
                                  OdGePoint3d(10, 40, 0)};
    wd->geometry().polygon(4, right);
  });
  view->add(d.get(), nullptr);
  device->addView(view.get());
  device->properties()->putAt(OdString("BitPerPixel"),
                              OdRxVariant::createObject(OdVariant(OdInt32(bitsPerPixel))).get());
  device->update();
  return OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
}
} // namespace

// Neither drawn colour is in the palette exactly, so each pixel has to take the closest entry:
// pure red goes to (250, 0, 0) at index 3 and pure blue to (0, 0, 240) at index 9.
TEST(GsBitmapDevice, EightBitsGiveTheNearestColourOfTheLogicalPalette)
{
  // Grey everywhere but a dark red, a dark blue and two near-blacks, of
  // which the first is the nearer one to the background.
  std::vector<ODCOLORREF> palette(256, ODRGB(128, 128, 128));
  palette[3] = ODRGB(250, 0, 0);
  palette[9] = ODRGB(0, 0, 240);
  // Entries 200 and 201 are equal and both the closest to the black background. The index 200
  // expected below settles the tie in favour of the lower one.
  palette[200] = ODRGB(10, 10, 10);
  palette[201] = ODRGB(10, 10, 10);
  OdGsRasterImagePtr image = renderHalves(8, palette);
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image->colorDepth(), 8u);
  ASSERT_EQ(image->pixelWidth(), 19u);
  ASSERT_EQ(image->pixelHeight(), 10u);
  // Rows of the image run from the top.
  EXPECT_EQ(image->scanLine(0)[0], 3);
  EXPECT_EQ(image->scanLine(0)[18], 9);
  EXPECT_EQ(image->scanLine(9)[0], 200);
  EXPECT_EQ(image->scanLine(9)[18], 200);
  // The pixel's colour is that of its palette entry and no longer the one drawn: 0xFA is the 250
  // of entry 3, and 0xF0 the 240 of entry 9.
  EXPECT_EQ(image->pixelAt(0, 0), 0xFA0000u);
  EXPECT_EQ(image->pixelAt(18, 0), 0x0000F0u);

  // The palette as a device-independent bitmap keeps it.
  ASSERT_EQ(image->paletteDataSize(), 1024u);
  std::vector<OdUInt8> entries(1024);
  image->paletteData(entries.data());
  EXPECT_EQ(std::vector<OdUInt8>(entries.begin() + 12, entries.begin() + 16), (std::vector<OdUInt8>{0, 0, 250, 0}));
  EXPECT_EQ(std::vector<OdUInt8>(entries.begin() + 36, entries.begin() + 40), (std::vector<OdUInt8>{240, 0, 0, 0}));
  EXPECT_EQ(std::vector<OdUInt8>(entries.begin() + 4, entries.begin() + 8), (std::vector<OdUInt8>{128, 128, 128, 0}));

  // Its rows: the bottom one first, each 19 indices padded to 20 bytes.
  ASSERT_EQ(image->scanLineSize(), 20u);
  std::vector<OdUInt8> rows(200, 0xEE);
  image->scanLines(rows.data(), 0, 10);
  for (int x = 0; x < 19; ++x)
    ASSERT_EQ(rows[std::size_t(x)], 200) << x;
  EXPECT_EQ(rows[19], 0);
  // The top row comes last, at 9 * 20 = 180. Its right-hand pixel is byte 180 + 18 = 198, and byte
  // 199 is the padding.
  EXPECT_EQ(rows[180], 3);
  EXPECT_EQ(rows[198], 9);
  EXPECT_EQ(rows[199], 0);
  // scanLine counts rows from the top and scanLines delivers them from the bottom, so row y of one
  // is row 9 - y of the other. The padding byte is left out of the comparison.
  for (OdUInt32 y = 0; y < 10; ++y)
    EXPECT_TRUE(std::equal(rows.begin() + 20 * (9 - y), rows.begin() + 20 * (9 - y) + 19, image->scanLine(y))) << y;
}

// The two ways to read a 24-bit render differ in both row order and byte order: scanLine gives red
// first from the top row, scanLines gives blue first from the bottom row.
TEST(GsBitmapDevice, TrueColourRendersKeepTheirRowsAndHandThemOutBottomFirst)
{
  OdGsRasterImagePtr image = renderHalves(24, {});
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image->colorDepth(), 24u);
  EXPECT_EQ(image->paletteDataSize(), 0u);
  // Red, green, blue from the top row, as the converter's pictures take them.
  EXPECT_EQ(image->scanLine(0)[0], 0xFF);
  EXPECT_EQ(image->scanLine(0)[1], 0);
  EXPECT_EQ(image->scanLine(0)[2], 0);
  // 19 pixels of 3 bytes are 57, padded to 60.
  ASSERT_EQ(image->scanLineSize(), 60u);
  std::vector<OdUInt8> rows(600, 0xEE);
  image->scanLines(rows.data(), 0, 10);
  EXPECT_EQ(std::vector<OdUInt8>(rows.begin(), rows.begin() + 3), (std::vector<OdUInt8>{0, 0, 0}));
  // The top row starts at 9 * 60 = 540, and red reads 0, 0, 0xFF with blue first. The row's last
  // pixel starts at 540 + 18 * 3 = 594, followed by three bytes of padding.
  EXPECT_EQ(std::vector<OdUInt8>(rows.begin() + 540, rows.begin() + 543), (std::vector<OdUInt8>{0, 0, 0xFF}));
  EXPECT_EQ(std::vector<OdUInt8>(rows.begin() + 594, rows.begin() + 600), (std::vector<OdUInt8>{0xFF, 0, 0, 0, 0, 0}));
}

TEST(GsView, PerspectiveViewsEnlargeWhatIsNearTheCamera)
{
  OdSmartPtr<OdGsBaseVectorizeDevice> device(new OdRxObjectImpl<OdGsBaseVectorizeDevice>(), kOdRxAttach);
  Recorder rec;
  device->setDestGeometry(&rec);
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 0), OdGsDCPoint(200, 200)));
  OdGsViewPtr view = device->createView();
  device->addView(view);
  // Camera 10 above the target; 20 units of field on 200 pixels.
  view->setView(OdGePoint3d(0, 0, 10), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 20, 20, OdGsView::kPerspective);
  ASSERT_TRUE(view->isPerspective());
  const OdGeMatrix3d m = view->worldToDeviceMatrix();
  // In the target's plane 20 units take 200 pixels, so x = 5 lies 50 pixels right of the centre at
  // 100. At height 5 the camera is half as far away and the offset doubles to 100; at -10 it is
  // twice as far and the offset halves to 25.
  EXPECT_NEAR((m * OdGePoint3d(5, 0, 0)).x, 150.0, 1e-9);
  EXPECT_NEAR((m * OdGePoint3d(5, 0, 5)).x, 200.0, 1e-9);
  EXPECT_NEAR((m * OdGePoint3d(5, 0, -10)).x, 125.0, 1e-9);
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    const OdGePoint3d post[2] = {OdGePoint3d(5, 0, 0), OdGePoint3d(5, 0, 5)};
    wd->geometry().polyline(2, post);
  });
  view->add(d.get(), nullptr);
  device->update();
  const auto lines = rec.of("polyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].points[0].x, 150.0, 1e-9);
  EXPECT_NEAR(lines[0].points[1].x, 200.0, 1e-9);
  // The same view without perspective draws the post as a dot.
  rec.prims.clear();
  // Leaving out the last argument goes back to a parallel view. The recorded primitives were
  // cleared first, or the polyline of the earlier update would be counted again.
  view->setView(OdGePoint3d(0, 0, 10), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 20, 20);
  device->update();
  ASSERT_EQ(rec.of("polyline").size(), 1u);
  EXPECT_NEAR(rec.of("polyline")[0].points[1].x, 150.0, 1e-9);
}

TEST(GsBitmapDevice, ImageFilesShowTheirAlphaWhenTransparencyIsOn)
{
  // Two pixels: red but fully clear, then opaque blue.
  const std::string path = std::string(VT_BINARY_DIR) + "/gs_alpha_" + std::to_string(::getpid()) + ".png";
  FIBITMAP* bitmap = FreeImage_Allocate(2, 1, 32);
  ASSERT_NE(bitmap, nullptr);
  BYTE* row = FreeImage_GetScanLine(bitmap, 0);
  // The FI_RGBA constants are used because the order of the channels in FreeImage's memory depends
  // on the platform.
  row[FI_RGBA_RED] = 255, row[FI_RGBA_GREEN] = 0, row[FI_RGBA_BLUE] = 0, row[FI_RGBA_ALPHA] = 0;
  row += 4;
  row[FI_RGBA_RED] = 0, row[FI_RGBA_GREEN] = 0, row[FI_RGBA_BLUE] = 255, row[FI_RGBA_ALPHA] = 255;
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
  FreeImage_Unload(bitmap);
  // The same file is drawn twice. With transparency off the alpha is ignored and the clear pixel
  // shows its red; with it on the white background shows through. The opaque blue pixel looks the
  // same both times.
  for (bool transparent : {false, true})
  {
    OdGiRasterImageFile image(OdString("pic.png"), OdString(path.c_str()), 2, 1);
    image.setTransparent(transparent);
    Scene ctx;
    OdGsDevicePtr device = whiteBitmapDevice(&ctx);
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 9), OdGsDCPoint(19, 0)));
    OdGsViewPtr view = device->createView();
    view->setView(OdGePoint3d(10, 5, 1), OdGePoint3d(10, 5, 0), OdGeVector3d::kYAxis, 20, 10);
    auto d = makeDrawable([&](OdGiWorldDraw* wd) {
      wd->geometry().image(OdGePoint3d(0, 0, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 10, 0), &image);
    });
    view->add(d.get(), nullptr);
    device->addView(view.get());
    device->update();
    OdGsRasterImagePtr out = OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out->pixelAt(5, 5), transparent ? 0xFFFFFFu : 0xFF0000u) << transparent;
    EXPECT_EQ(out->pixelAt(15, 5), 0x0000FFu) << transparent;
  }
  std::remove(path.c_str());
}

TEST(GsBitmapDevice, ImageFilesTakeTheirBrightnessContrastAndFade)
{
  // One grey pixel of level 100, on a white device.
  const std::string path = std::string(VT_BINARY_DIR) + "/gs_adjust_" + std::to_string(::getpid()) + ".png";
  FIBITMAP* bitmap = FreeImage_Allocate(1, 1, 24);
  ASSERT_NE(bitmap, nullptr);
  BYTE* px = FreeImage_GetScanLine(bitmap, 0);
  // All three channels are equal, so the order of the channels does not matter here and reading
  // one of them back is enough.
  px[FI_RGBA_RED] = px[FI_RGBA_GREEN] = px[FI_RGBA_BLUE] = 100;
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
  FreeImage_Unload(bitmap);
  struct Case
  {
    int brightness, contrast, fade;
    int level;
  };
  // Brightness and contrast are neutral at 50, fade at 0. Brightness 60 adds 0.1 * 255 to 100,
  // giving 125.5. Contrast 100 doubles the distance from 127.5, giving 72.5. Fade 50 goes halfway
  // to white, giving 177.5. The last case is limited to 100 and 0 and needs brightness added after
  // contrast: 127.5 + 127.5 = 255, where the other order would end at 127.5.
  const Case cases[] = {
    {50, 50, 0, 100},      // as it is
    {60, 50, 0, 126},      // brighter by a tenth of the range
    {50, 100, 0, 73},      // twice as far from the middle
    {50, 0, 0, 128},       // no contrast: the middle grey
    {50, 50, 100, 255},    // faded away into the white background
    {50, 50, 50, 178},     // halfway
    {200, -5, 0, 255},     // out of range: brightest, no contrast
  };
  for (const Case& c : cases)
  {
    OdGiRasterImageFile image(OdString("grey.png"), OdString(path.c_str()), 1, 1);
    image.setAdjustments(c.brightness, c.contrast, c.fade);
    Scene ctx;
    OdGsDevicePtr device = whiteBitmapDevice(&ctx);
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 9), OdGsDCPoint(9, 0)));
    OdGsViewPtr view = device->createView();
    view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d::kYAxis, 10, 10);
    auto d = makeDrawable([&](OdGiWorldDraw* wd) {
      wd->geometry().image(OdGePoint3d(0, 0, 0), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 10, 0), &image);
    });
    view->add(d.get(), nullptr);
    device->addView(view.get());
    device->update();
    OdGsRasterImagePtr out = OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
    ASSERT_FALSE(out.isNull());
    // The tolerance of one level leaves it open how halves such as 125.5 are rounded.
    EXPECT_NEAR(double(out->pixelAt(5, 5) & 0xFF), c.level, 1.0)
      << c.brightness << " " << c.contrast << " " << c.fade;
  }
  std::remove(path.c_str());
}

TEST(GsBitmapDevice, PlotStylePensColourTheRender)
{
  // A pen that turns colour 1 into a dark grey: the red square renders grey.
  struct Pens : Scene
  {
    bool hasPlotStyleTable() const override { return true; }
    bool plotStylePen(const OdGiSubEntityTraitsData& traits, OdGiPlotStylePen& pen) const override
    {
      // False means that there is no pen for this colour, and the object is drawn with its own
      // properties.
      if (traits.color() != 1)
        return false;
      // The pen's colour counts only once the object's own is switched off.
      pen.useObjectColor = false;
      pen.color = OdCmEntityColor(OdUInt8(40), OdUInt8(40), OdUInt8(40));
      return true;
    }
  };
  auto render = [](const Scene& ctx) {
    // The device takes a context that is not const, and both contexts here are const objects. The
    // methods they override are const as well.
    OdGsDevicePtr device = whiteBitmapDevice(const_cast<Scene*>(&ctx));
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 9), OdGsDCPoint(9, 0)));
    OdGsViewPtr view = device->createView();
    view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d::kYAxis, 10, 10);
    auto d = makeDrawable([](OdGiWorldDraw* wd) {
      wd->subEntityTraits().setColor(1);
      wd->subEntityTraits().setFillType(kOdGiFillAlways);
      const OdGePoint3d sq[4] = {OdGePoint3d(-5, -5, 0), OdGePoint3d(15, -5, 0), OdGePoint3d(15, 15, 0),
                                 OdGePoint3d(-5, 15, 0)};
      wd->geometry().polygon(4, sq);
    });
    view->add(d.get(), nullptr);
    device->addView(view.get());
    device->update();
    OdGsRasterImagePtr out = OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
    // The value returned without an image is 0xFFFFFF after the masking below, which matches
    // neither expected colour, so a failed render fails the test without touching a null pointer.
    return out.isNull() ? OdUInt32(0xFFFFFFFF) : out->pixelAt(5, 5);
  };
  const Scene plain;
  const Pens pens;
  // The plain context is the control: it shows that the square is red without a pen, so the grey
  // can only come from the plot style. 40 is 0x28 in each channel.
  const OdUInt32 red = render(plain), grey = render(pens);
  EXPECT_EQ(red & 0xFFFFFF, 0xFF0000u & 0xFFFFFF) << std::hex << red;
  EXPECT_EQ(grey & 0xFFFFFF, 0x282828u) << std::hex << grey;
}

namespace
{
// A black pen of the given fill, end and join styles for colour 1.
struct StylePens : Scene
{
  // By default all three styles are left to the object, so a test can set just the one it is
  // about.
  int fill = OdGiPlotStylePen::kUseObjectFillStyle;
  int end = OdGiPlotStylePen::kUseObjectEndStyle;
  int join = OdGiPlotStylePen::kUseObjectJoinStyle;
  bool hasPlotStyleTable() const override { return true; }
  bool plotStylePen(const OdGiSubEntityTraitsData& traits, OdGiPlotStylePen& pen) const override
  {
    if (traits.color() != 1)
      return false;
    pen.useObjectColor = false;
    pen.color = OdCmEntityColor(OdUInt8(0), OdUInt8(0), OdUInt8(0));
    pen.fillStyle = fill;
    pen.endStyle = end;
    pen.joinStyle = join;
    return true;
  }
};

// Renders `draw` in colour 1 on white, one drawing unit a pixel (140 x 100),
// with line weights a tenth of a pixel each.
OdGsRasterImagePtr renderPenned(const Scene& ctx, std::function<void(OdGiWorldDraw*)> draw)
{
  OdGsDevicePtr device = whiteBitmapDevice(const_cast<Scene*>(&ctx));
  if (device.isNull())
    return OdGsRasterImagePtr();
  device->onSize(OdGsDCRect(OdGsDCPoint(0, 99), OdGsDCPoint(139, 0)));
  OdGsViewPtr view = device->createView();
  view->setView(OdGePoint3d(70, 50, 1), OdGePoint3d(70, 50, 0), OdGeVector3d::kYAxis, 140, 100);
  view->setLineweightToDcScale(0.1);
  // The function is captured by value, so the drawable carries its own copy. Colour 1 is set
  // before it runs because StylePens answers for that colour only.
  auto d = makeDrawable([draw](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setColor(1);
    draw(wd);
  });
  view->add(d.get(), nullptr);
  device->addView(view.get());
  device->update();
  return OdGsRasterImage::cast(device->properties()->getAt(OdString("RasterImage")).get());
}

// Ink: darker than the middle grey (the pen is black, the paper white).
bool inkAt(const OdGsRasterImage& image, double x, double y)
{
  // Drawing y runs up, image rows down.
  const OdUInt32 p = image.pixelAt(OdUInt32(std::lround(x)), OdUInt32(std::lround(99 - y)));
  // One channel is enough as long as the ink is black and the paper white. Drawing y = 50 was read
  // from row 99 - 50 = 49.
  return (p & 0xFF) < 128;
}
} // namespace

// A pen's end style shapes the ends of a 40 pixel wide line: probes beyond
// its end tell butt, square, round and diamond ends apart.
TEST(GsBitmapDevice, PlotStylePensEndTheirLines)
{
  struct Case
  {
    int end;
    // The ends reach 20 pixels beyond the line. 16 ahead and 16 aside is 22.6 from the end point,
    // so only the square covers it. 12 and 12 is 17.0 away, inside the round end, but 12 + 12 = 24
    // is more than the 20 a diamond allows.
    bool ahead, corner, diagonal;  // ink 10 ahead; 16 ahead and 16 aside; 12 and 12
  };
  const Case cases[] = {
    {0, false, false, false},                                  // butt
    {1, true, true, true},                                     // square
    {2, true, false, true},                                    // round
    {3, true, false, false},                                   // diamond
    {OdGiPlotStylePen::kUseObjectEndStyle, true, false, true}, // the device's round ends
  };
  for (const Case& c : cases)
  {
    // Names the style in any failure below, since the probes are the same for all of them.
    SCOPED_TRACE(c.end);
    StylePens pens;
    pens.end = c.end;
    OdGsRasterImagePtr image = renderPenned(pens, [](OdGiWorldDraw* wd) {
      wd->subEntityTraits().setLineWeight(400);
      const OdGePoint3d line[2] = {OdGePoint3d(30, 50, 0), OdGePoint3d(70, 50, 0)};
      wd->geometry().polyline(2, line);
    });
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(inkAt(*image, 50, 50)) << "the line itself";
    EXPECT_EQ(inkAt(*image, 80, 50), c.ahead);
    EXPECT_EQ(inkAt(*image, 86, 66), c.corner);
    EXPECT_EQ(inkAt(*image, 82, 62), c.diagonal);
    // Both ends alike.
    EXPECT_EQ(inkAt(*image, 20, 50), c.ahead);
    // 12 beyond the left end at x = 30 and 12 below the axis, the mirror image of the diagonal
    // probe at the right end.
    EXPECT_EQ(inkAt(*image, 18, 38), c.diagonal);
  }
}

// A pen's join style shapes the outer corner of a right angle.
TEST(GsBitmapDevice, PlotStylePensJoinTheirLines)
{
  struct Case
  {
    int join;
    // The outer corner of the 40 pixel line is 20 out each way. A mitre fills it completely. A
    // bevel stops where the two distances add up to 20, so even 12 and 12 is outside. A round join
    // reaches 20 from the corner, which takes in 12 and 12 at 17.0 but not 16 and 16 at 22.6.
    bool outer, inner;  // ink 16 and 12 out along the corner's diagonal
  };
  const Case cases[] = {
    {0, true, true},                                     // mitre
    {1, false, false},                                   // bevel
    {2, false, true},                                    // round
    {3, true, true},                                     // diamond: a mitre at a right angle
    {OdGiPlotStylePen::kUseObjectJoinStyle, false, true}, // the device's round joins
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.join);
    StylePens pens;
    pens.join = c.join;
    // Butt ends add nothing beyond the line's end points, so the ends have no part in the result.
    pens.end = 0;
    OdGsRasterImagePtr image = renderPenned(pens, [](OdGiWorldDraw* wd) {
      wd->subEntityTraits().setLineWeight(400);
      // The line runs right and then up, so its outer corner is at the lower right of (80, 30).
      // The first leg ends at x = 80 and the second starts at y = 30, so ink right of and below
      // that point can only come from the join.
      const OdGePoint3d corner[3] = {OdGePoint3d(10, 30, 0), OdGePoint3d(80, 30, 0), OdGePoint3d(80, 95, 0)};
      wd->geometry().polyline(3, corner);
    });
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(inkAt(*image, 80, 30)) << "the corner itself";
    EXPECT_EQ(inkAt(*image, 96, 14), c.outer);
    EXPECT_EQ(inkAt(*image, 92, 18), c.inner);
  }
}

// A pen's fill style fills areas with its pattern in whole image pixels;
// solid and the object's own fill cover everything.
TEST(GsBitmapDevice, PlotStylePensFillWithTheirPatterns)
{
  struct Case
  {
    int fill;
    int inkPer64;  // ink pixels in each 8 x 8 cell
    bool rowsAlike, columnsAlike;
  };
  // The counts also follow from the flags where a pattern is constant one way: the horizontal bars
  // have 16 ink pixels in rows of a single colour, which is two full rows of 8 in each cell.
  const Case cases[] = {
    {64, 64, true, true},  // solid
    {65, 32, false, false}, // checkerboard
    {66, 15, false, false}, // crosshatch
    {67, 16, false, false}, // diamonds
    {68, 16, false, true},  // horizontal bars: each row one colour
    {69, 8, false, false},  // slant left
    {70, 8, false, false},  // slant right
    {71, 4, false, false},  // square dots
    {72, 16, true, false},  // vertical bars: each column one colour
    {OdGiPlotStylePen::kUseObjectFillStyle, 64, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.fill);
    StylePens pens;
    pens.fill = c.fill;
    OdGsRasterImagePtr image = renderPenned(pens, [](OdGiWorldDraw* wd) {
      wd->subEntityTraits().setFillType(kOdGiFillAlways);
      const OdGePoint3d sq[4] = {OdGePoint3d(20, 20, 0), OdGePoint3d(120, 20, 0), OdGePoint3d(120, 80, 0),
                                 OdGePoint3d(20, 80, 0)};
      wd->geometry().polygon(4, sq);
    });
    ASSERT_FALSE(image.isNull());
    // Both flags start as true and a single differing neighbour clears them for good. rowsAlike
    // compares each pixel with the one below it, columnsAlike with the one to its right.
    int ink = 0;
    bool rowsAlike = true, columnsAlike = true;
    // The window of 16 x 16 holds four cells, and for a pattern that repeats every 8 pixels the
    // count does not depend on where the cells begin. With the neighbours 8 pixels on, the probes
    // reach pixel 63 and stay well inside the filled area.
    for (OdUInt32 y = 40; y < 56; ++y)
      for (OdUInt32 x = 40; x < 56; ++x)
      {
        const bool here = (image->pixelAt(x, y) & 0xFF) < 128;
        ink += here;
        rowsAlike = rowsAlike && here == ((image->pixelAt(x, y + 1) & 0xFF) < 128);
        columnsAlike = columnsAlike && here == ((image->pixelAt(x + 1, y) & 0xFF) < 128);
        // The pattern repeats every 8 pixels each way.
        EXPECT_EQ(here, (image->pixelAt(x + 8, y) & 0xFF) < 128) << x << " " << y;
        EXPECT_EQ(here, (image->pixelAt(x, y + 8) & 0xFF) < 128) << x << " " << y;
      }
    // Four cells, so a solid fill gives 64 * 4 = 256, all the pixels of the window.
    EXPECT_EQ(ink, c.inkPer64 * 4);
    EXPECT_EQ(rowsAlike, c.rowsAlike) << "vertically constant";
    EXPECT_EQ(columnsAlike, c.columnsAlike) << "horizontally constant";
    // Outside the area the paper stays white.
    EXPECT_EQ(image->pixelAt(5, 5) & 0xFFFFFF, 0xFFFFFFu);
  }
}
