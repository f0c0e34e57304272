// Raster attachment images: names searched, images loaded once and kept,
// PDF pages rendered for what a view shows under the pixel cap, and the
// raster frame's drawing of them.
#include <gtest/gtest.h>

#include <FreeImage.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/DgViewportDraw.h"
#include "OdError.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGiWorldDrawDummy.h"
#include "OdRxDynamicLinker.h"
#include "OdRxPdfToRasterServices.h"
#include "OdRxRasterServices.h"
#include "OdRxObjectImpl.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgUnitDefinition.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterImageDraw.h"
#include "references/DgReferenceImages.h"

namespace fs = std::filesystem;

#include "../dgn_testkit/TestAllocator.h"

namespace
{
using dbtest::codeOf;

fs::path scratchFolder(const std::string& name)
{
  const fs::path p = fs::temp_directory_path() / ("dgn_raster_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void writeJpeg(const fs::path& path, int w, int h)
{
  FIBITMAP* b = FreeImage_Allocate(w, h, 24, 0, 0, 0);
  ASSERT_NE(b, nullptr);
  for (int y = 0; y < h; ++y)
  {
    BYTE* row = FreeImage_GetScanLine(b, y);
    for (int x = 0; x < w; ++x)
    {
      row[x * 3 + FI_RGBA_RED] = BYTE(x);
      row[x * 3 + FI_RGBA_GREEN] = BYTE(y);
      row[x * 3 + FI_RGBA_BLUE] = 128;
    }
  }
  const bool saved = FreeImage_Save(FIF_JPEG, b, path.string().c_str(), 0);
  FreeImage_Unload(b);
  ASSERT_TRUE(saved);
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-6) { return a.distanceTo(b) < tol; }
bool near(const OdGeVector3d& a, const OdGeVector3d& b, double tol = 1e-9) { return (a - b).length() < tol; }

// A viewport drawing that keeps its images and polylines; its device
// transform, bounds and pixel density are the test's.
class Recorder : public dgntest::ViewportDraw
{
public:
  struct Image
  {
    OdGePoint3d origin;
    OdGeVector3d u, v;
    const OdGiRasterImage* image;
  };
  std::vector<Image> images;
  std::vector<std::vector<OdGePoint3d>> polylines;
  OdGeMatrix3d toDevice;
  bool bounded = false;
  OdGePoint2d lo, hi;
  double density = 1.0;

  void polyline(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    polylines.emplace_back(p, p + n);
  }
  void image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* image,
             const OdGePoint2d*, OdUInt32) override
  {
    images.push_back(Image{origin, u, v, image});
  }
  OdGeMatrix3d getModelToEyeTransform() const override { return toDevice; }
  OdGeMatrix3d getEyeToModelTransform() const override { return toDevice.inverse(); }
  OdGeMatrix3d getWorldToEyeTransform() const override { return toDevice; }
  OdGeMatrix3d getEyeToWorldTransform() const override { return toDevice.inverse(); }
  void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& area) const override { area.set(density, density); }
  bool getViewportDcCorners(OdGePoint2d& l, OdGePoint2d& h) const override
  {
    l = lo;
    h = hi;
    return bounded;
  }
};

class WorldRecorder : public OdGiWorldDraw_Dummy
{
public:
  OdGiRegenType type = kOdGiForExtents;
  std::vector<std::vector<OdGePoint3d>> polylines;
  OdGiRegenType regenType() const override { return type; }
  std::vector<std::vector<OdGePoint3d>> polygons;
  void polygon(OdInt32 n, const OdGePoint3d* p) override { polygons.emplace_back(p, p + n); }
  void polyline(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    polylines.emplace_back(p, p + n);
  }
};

// A PDF page converter that renders nothing but says what it was asked.
struct PdfLog
{
  double width = 612, height = 792;
  // Where the page rectangle starts along x (points).
  double left = 0;
  std::vector<OdGiPdfConversion> conversions;
  int loads = 0;
};
PdfLog g_pdf;

class SizeOnlyImage : public OdGiRasterImage
{
public:
  SizeOnlyImage(OdUInt32 w, OdUInt32 h) : m_w(w), m_h(h) {}
  OdUInt32 pixelWidth() const override { return m_w; }
  OdUInt32 pixelHeight() const override { return m_h; }
  OdUInt32 colorDepth() const override { return 32; }
  OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0; }

private:
  OdUInt32 m_w, m_h;
};

class LoggingConverter : public OdGiPdfPageConverter
{
public:
  bool loadFile(const OdString& path, const OdString&) override
  {
    ++g_pdf.loads;
    m_path = path;
    return true;
  }
  OdString loadedPath() const override { return m_path; }
  OdUInt32 pageNumber() const override { return 1; }
  bool setPageNumber(OdUInt32 page) override { return page == 1; }
  OdGiPdfLayerArray layers() const override { return {OdGiPdfLayer{OdString("walls"), true}}; }
  void pageRect(double& x0, double& y0, double& x1, double& y1) const override
  {
    x0 = g_pdf.left;
    y0 = 0;
    x1 = g_pdf.width;
    y1 = g_pdf.height;
  }
  std::shared_ptr<OdGiRasterImage> convert(const OdGiPdfConversion& c) override
  {
    g_pdf.conversions.push_back(c);
    const double w = c.crop.isEmpty() ? g_pdf.width : double(c.crop.x1 - c.crop.x0);
    const double h = c.crop.isEmpty() ? g_pdf.height : double(c.crop.y1 - c.crop.y0);
    return std::make_shared<SizeOnlyImage>(OdUInt32(w / 72 * c.dpi), OdUInt32(h / 72 * c.dpi));
  }

private:
  OdString m_path;
};

class LoggingPdfServices : public OdRxPdfToRasterServices
{
public:
  void initApp() override {}
  void uninitApp() override {}
  std::shared_ptr<OdGiPdfPageConverter> createConverter() override { return std::make_shared<LoggingConverter>(); }
};

class NotPdfServices : public OdRxModule
{
public:
  void initApp() override {}
  void uninitApp() override {}
};

// A model whose file lies in a folder of its own, with raster attachments
// and their frames.
class RasterImages : public dbtest::FreshModel
{
protected:
  fs::path folder;
  void SetUp() override
  {
    dbtest::FreshModel::SetUp();
    folder = scratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    db->setFilename(OdString((folder / "host.dgn").string().c_str()));
    g_pdf = PdfLog();
  }
  void TearDown() override
  {
    fs::remove_all(folder);
    dbtest::FreshModel::TearDown();
  }
  struct Attached
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> attachment;
    OdSmartPtr<OdDgRasterFrame> frame;
  };
  Attached attach(const OdString& name, const OdGePoint3d& origin = OdGePoint3d(100, 200, 0),
                  const OdGePoint2d& extent = OdGePoint2d(40, 20), int w = 20, int h = 10)
  {
    Attached r;
    r.attachment = OdDgRasterAttachmentHeader::createObject();
    r.attachment->setDatabaseDefaults(db.get());
    r.attachment->setFileName(name);
    r.attachment->setOrientation(origin, OdGeVector3d(extent.x / w, 0, 0), OdGeVector3d(0, extent.y / h, 0));
    r.attachment->setExtent(extent);
    // A new attachment comes with its frame, which takes its settings: the
    // frame shows the image by its own fields.
    model->addElement(r.attachment.get());
    OdDgElementPtr frame = r.attachment->getRasterFrameId().openObject();
    r.frame = OdSmartPtr<OdDgRasterFrame>(dynamic_cast<OdDgRasterFrame*>(frame.get()));
    EXPECT_FALSE(r.frame.isNull());
    return r;
  }
  void touch(const std::string& name) { std::ofstream(folder / name) << "%PDF-1.4\n"; }
};
} // namespace

TEST(RasterImageNames, StoredNamesLoseALeadingFileUrl)
{
  const struct
  {
    const char* stored;
    const char* searched;
  } cases[] = {
      {"file://D:\\dataset\\override\\raster.jpg", "D:\\dataset\\override\\raster.jpg"},
      {"FILE://site.tif", "site.tif"},
      {"File://a", "a"},
      {"file://", "file://"},
      {"C:\\maps\\site.tif", "C:\\maps\\site.tif"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(odDgStripFileUrl(OdString(c.stored)), OdString(c.searched)) << c.stored;
}

TEST(RasterImageNames, OneTestOfTheFileNamesExtensionSaysWhatIsShown)
{
  OdDgModuleScope module;
  const struct
  {
    const char* path;
    OdDgImageSourceKind kind;
  } cases[] = {
      {"/data/plan.pdf", OdDgImageSourceKind::kPdf},
      {"/data/plan.PDF", OdDgImageSourceKind::kPdf},
      {"/data/plan", OdDgImageSourceKind::kNone},
      // Dots in folders do not count: the file's own extension does.
      {"/data/v1.2/site.tif", OdDgImageSourceKind::kRaster},
      {"/data/v1.2/site", OdDgImageSourceKind::kNone},
      {"/data/site.pdf.tif", OdDgImageSourceKind::kRaster},
      {"/data/site.tif.pdf", OdDgImageSourceKind::kPdf},
      {"C:\\maps\\raster.JPG", OdDgImageSourceKind::kRaster},
      {"/data/wmts2025421.xwmts", OdDgImageSourceKind::kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(odDgImageSourceKind(OdString(c.path)), c.kind) << c.path;
}

TEST(RasterImageNames, FrameResolutionsRoundHalfAwayAndStayWithin16Bits)
{
  const struct
  {
    double resolution;
    OdUInt16 dpi;
  } cases[] = {{150.5, 151}, {150.49, 150}, {-2.5, 1}, {0.0, 1}, {0.4, 1}, {65535.4, 65535}, {70000.0, 65535},
               {1e15, 65535}};
  for (const auto& c : cases)
    EXPECT_EQ(odDgRasterDpi(c.resolution), c.dpi) << c.resolution;
  for (double bad : {std::nan(""), HUGE_VAL, 1e19, -1e30})
    EXPECT_EQ(codeOf([&] { odDgRasterDpi(bad); }), eArithmeticOverflow) << bad;
}

TEST(RasterImageNames, PdfRendersAreLoweredInFivePercentStepsUnderThePixelCap)
{
  const struct
  {
    double dpi, width, height;
    bool renders;
    OdUInt16 result;
  } cases[] = {
      {300, 612, 792, true, 300},     // 8,415,000 pixels
      {600, 612, 792, true, 464},     // 33,660,000: five steps
      {96, 612, 792, true, 96},       //
      {0.2, 612, 792, true, 1},       // at least one dot per inch
      {1e9, 612, 792, true, 0},       // brought to 65,535, then lowered
      {300, 1e12, 1e12, false, 0},    // not even one dot per inch fits
      {300, 0, 792, false, 0},        //
      {std::nan(""), 612, 792, false, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.width << " x " << c.height);
    OdUInt16 dpi = 0;
    ASSERT_EQ(odDgCappedPdfDpi(c.dpi, c.width, c.height, dpi), c.renders);
    if (!c.renders)
      continue;
    if (c.result)
    {
      EXPECT_EQ(dpi, c.result);
    }
    const double pixels = (c.width / 72 * dpi) * (c.height / 72 * dpi);
    EXPECT_LE(pixels, kMaxPdfRenderPixels);
    EXPECT_GE(dpi, 1);
  }
}

TEST(RasterImageNames, PixelRectanglesGrowToAboutTwiceTheirSize)
{
  const struct
  {
    OdInt64 x0, y0, x1, y1, ex0, ey0, ex1, ey1;
  } cases[] = {
      {100, 200, 300, 400, 0, 99, 401, 501},
      {10, 10, 20, 30, 4, 0, 26, 41},
      {0, 0, 0, 0, 0, 0, 1, 1},
  };
  for (const auto& c : cases)
  {
    OdGiPdfRect r;
    r.x0 = c.x0, r.y0 = c.y0, r.x1 = c.x1, r.y1 = c.y1;
    const OdGiPdfRect e = RasterImageCache::expandPixelRect(r);
    EXPECT_EQ(e.x0, c.ex0);
    EXPECT_EQ(e.y0, c.ey0);
    EXPECT_EQ(e.x1, c.ex1);
    EXPECT_EQ(e.y1, c.ey1);
  }
}

TEST_F(RasterImages, AnAttachedImageIsFoundLoadedOnceAndDrawnAtItsPlacement)
{
  writeJpeg(folder / "site.jpg", 20, 10);
  // The stored name carries another machine's folders and a file URL.
  Attached a = attach(OdString("file://C:\\maps\\site.jpg"));
  Recorder first;
  a.frame->viewportDraw(&first);
  ASSERT_EQ(first.images.size(), 1u);
  EXPECT_TRUE(near(first.images[0].origin, OdGePoint3d(100, 200, 0)));
  EXPECT_TRUE(near(first.images[0].u, OdGeVector3d(2, 0, 0)));
  EXPECT_TRUE(near(first.images[0].v, OdGeVector3d(0, 2, 0)));
  ASSERT_NE(first.images[0].image, nullptr);
  EXPECT_EQ(first.images[0].image->pixelWidth(), 20u);
  EXPECT_EQ(first.images[0].image->pixelHeight(), 10u);
  EXPECT_EQ(a.attachment->imageCache().foundPath, OdString((folder / "site.jpg").string().c_str()));

  // Kept: a second drawing uses the same image, the file no longer needed.
  fs::remove(folder / "site.jpg");
  Recorder second;
  a.frame->viewportDraw(&second);
  ASSERT_EQ(second.images.size(), 1u);
  EXPECT_EQ(second.images[0].image, first.images[0].image);

  // A reload asked for drops the image; the file is gone, so none is left.
  a.attachment->imageCache().setReloadRequested(true);
  EXPECT_EQ(a.attachment->imageCache().image, nullptr);
  EXPECT_FALSE(a.attachment->imageCache().isReloadRequested());
  Recorder third;
  a.frame->viewportDraw(&third);
  EXPECT_TRUE(third.images.empty());
}

TEST_F(RasterImages, AMarkedReloadLoadsTheImageAgainOnlyWhenOneWasLoaded)
{
  // No image loaded (the file comes later): the mark is served by
  // clearing it, and nothing is loaded by it.
  Attached late = attach(OdString("late.jpg"));
  ASSERT_EQ(late.attachment->getImageHolder().image, nullptr);
  writeJpeg(folder / "late.jpg", 20, 10);
  RasterImageCache& lateHolder = late.attachment->markImageReload(1);
  EXPECT_TRUE(lateHolder.isReloadRequested());
  EXPECT_EQ(&late.attachment->getImageHolder(), &lateHolder);
  EXPECT_FALSE(lateHolder.isReloadRequested());
  EXPECT_EQ(lateHolder.image, nullptr);

  // Loaded: a marked reload reads the file anew, at its new size.
  writeJpeg(folder / "site.jpg", 20, 10);
  Attached a = attach(OdString("site.jpg"));
  ASSERT_NE(a.attachment->getImage(), nullptr);
  const std::shared_ptr<OdGiRasterImage> first = a.attachment->getImageHolder().image;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pixelWidth(), 20u);
  writeJpeg(folder / "site.jpg", 30, 15);
  a.attachment->markImageReload(1);
  const std::shared_ptr<OdGiRasterImage> again = a.attachment->getImageHolder().image;
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first);
  EXPECT_EQ(again->pixelWidth(), 30u);
  // A zero value clears the mark, once the pending reload is served.
  a.attachment->markImageReload(1);
  writeJpeg(folder / "site.jpg", 40, 20);
  RasterImageCache& cleared = a.attachment->markImageReload(0);
  EXPECT_FALSE(cleared.isReloadRequested());
  ASSERT_NE(cleared.image, nullptr);
  EXPECT_EQ(cleared.image->pixelWidth(), 40u);
}

TEST_F(RasterImages, TheFramesReloadRequestServesTheAttachmentsPendingOneFirst)
{
  writeJpeg(folder / "site.jpg", 20, 10);
  Attached a = attach(OdString("site.jpg"));
  ASSERT_NE(a.attachment->getImage(), nullptr);
  RasterImageCache& holder = a.attachment->markImageReload(1);
  writeJpeg(folder / "site.jpg", 30, 15);
  // Another page asks for a reload through the frame: the pending one is
  // served at once, and a new one is marked.
  ASSERT_EQ(a.frame->setPageNumber(a.frame->getPageNumber() + 1), eOk);
  ASSERT_NE(holder.image, nullptr);
  EXPECT_EQ(holder.image->pixelWidth(), 30u);
  EXPECT_TRUE(holder.isReloadRequested());
  writeJpeg(folder / "site.jpg", 40, 20);
  EXPECT_EQ(a.attachment->getImageHolder().image->pixelWidth(), 40u);
  EXPECT_FALSE(holder.isReloadRequested());
}

TEST_F(RasterImages, TheAlternateNameIsTriedWhenTheFileNameIsNotFound)
{
  writeJpeg(folder / "other.jpg", 8, 4);
  Attached a = attach(OdString("absent.jpg"));
  a.attachment->setStringLinkageText(31, OdString("D:\\elsewhere\\other.jpg"));
  std::shared_ptr<OdGiRasterImage> image = a.attachment->getImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), 8u);
  EXPECT_EQ(a.attachment->imageCache().foundPath, OdString((folder / "other.jpg").string().c_str()));
}

TEST_F(RasterImages, AMissingImageDrawsNothingAndIsNotSearchedAgainUntilItsNameChanges)
{
  Attached a = attach(OdString("raster.jpg"));
  Recorder draw;
  EXPECT_EQ(codeOf([&] { a.frame->viewportDraw(&draw); }), eOk);
  EXPECT_TRUE(draw.images.empty());
  EXPECT_TRUE(draw.polylines.empty());
  EXPECT_TRUE(a.attachment->imageCache().loadFailed);

  writeJpeg(folder / "raster.jpg", 4, 4);
  EXPECT_EQ(a.attachment->getImage(), nullptr);
  writeJpeg(folder / "renamed.jpg", 6, 3);
  a.attachment->setFileName(OdString("renamed.jpg"));
  std::shared_ptr<OdGiRasterImage> image = a.attachment->getImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), 6u);

  // Both names empty: nothing is searched and the load fails.
  Attached none = attach(OdString());
  EXPECT_EQ(none.attachment->getImage(), nullptr);
  EXPECT_TRUE(none.attachment->imageCache().loadFailed);
  EXPECT_TRUE(none.attachment->imageCache().foundPath.isEmpty());
}

TEST_F(RasterImages, FramesOutlineTheirImageForExtentsAndLeaveTheRestToTheView)
{
  writeJpeg(folder / "site.jpg", 20, 10);
  Attached a = attach(OdString("site.jpg"));
  WorldRecorder extents;
  EXPECT_TRUE(a.frame->worldDraw(&extents));
  // The image's region, as one polygon.
  EXPECT_TRUE(extents.polylines.empty());
  ASSERT_EQ(extents.polygons.size(), 1u);
  const std::vector<OdGePoint3d> expected = {OdGePoint3d(100, 200, 0), OdGePoint3d(140, 200, 0),
                                             OdGePoint3d(140, 220, 0), OdGePoint3d(100, 220, 0)};
  ASSERT_EQ(extents.polygons[0].size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(near(extents.polygons[0][i], expected[i])) << i;
  WorldRecorder display;
  display.type = kOdGiStandardDisplay;
  EXPECT_FALSE(a.frame->worldDraw(&display));
  EXPECT_TRUE(display.polylines.empty());
}

TEST_F(RasterImages, APdfWithoutAPageRendererFailsToLoadAndDrawsNothing)
{
  touch("plan.pdf");
  Attached a = attach(OdString("plan.pdf"));
  Recorder draw;
  a.frame->viewportDraw(&draw);
  EXPECT_TRUE(draw.images.empty());
  EXPECT_TRUE(draw.polylines.empty());
  EXPECT_TRUE(a.attachment->imageCache().loadFailed);

  // A module of another class under the services' name is refused.
  odrxDynamicLinker()->registerStaticModule(OdString(kOdRxPdfToRasterServicesModuleName),
                                            &OdRxStaticModule<NotPdfServices>::createModule);
  Attached b = attach(OdString("plan.pdf"));
  EXPECT_EQ(codeOf([&] { b.attachment->getImage(); }), eNotThatKindOfClass);
}

TEST_F(RasterImages, APdfPageRendersTheVisiblePartAtTheResolutionTheViewNeeds)
{
  odrxDynamicLinker()->registerStaticModule(OdString(kOdRxPdfToRasterServicesModuleName),
                                            &OdRxStaticModule<LoggingPdfServices>::createModule);
  touch("plan.pdf");
  // One pixel of the whole page at 96 dpi is 0.75 points.
  Attached a = attach(OdString("plan.pdf"), OdGePoint3d(0, 0, 0), OdGePoint2d(816, 1056), 816, 1056);
  RasterImageCache& cache = a.attachment->imageCache();
  ASSERT_NE(a.attachment->getImage(), nullptr);
  ASSERT_EQ(g_pdf.conversions.size(), 1u);
  // Without the frame's own resolution the page is rendered at 96 dpi.
  EXPECT_EQ(g_pdf.conversions[0].dpi, 96);
  EXPECT_TRUE(g_pdf.conversions[0].crop.isEmpty());
  EXPECT_EQ(g_pdf.conversions[0].flags, 0x7000u);
  EXPECT_EQ(g_pdf.conversions[0].background, 0xFFFFFFFFu);
  ASSERT_EQ(cache.getPdfLayers()->size(), 1u);
  EXPECT_EQ((*cache.getPdfLayers())[0].name, OdString("walls"));

  const UnitDefinition master = model->getMasterUnit();
  const double p = 0.0254 * master.numerator / (72 * master.denominator);
  const double scale = 1.0 / (612 * p / 816);
  // The pixel density that makes the view need `dpi` dots per inch.
  const auto densityFor = [&](double dpi) { return (dpi - 0.25) / (0.0254 * master.numerator / master.denominator * scale); };

  const struct
  {
    double needed;
    bool renders;
  } cases[] = {{120, false}, {99, true}, {188, true}, {150, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.needed);
    cache.croppedImage.reset();
    cache.croppedRect = OdGiPdfRect();
    cache.renderedResolution = 0;
    Recorder at150;
    at150.density = densityFor(150);
    OdGePoint3d origin;
    OdGeVector3d u, v;
    ASSERT_NE(cache.getVisiblePdfImage(&at150, a.frame.get(), origin, u, v), nullptr);
    ASSERT_EQ(cache.renderedResolution, 150);
    const std::size_t before = g_pdf.conversions.size();
    Recorder view;
    view.density = densityFor(c.needed);
    std::shared_ptr<OdGiRasterImage> part = cache.getVisiblePdfImage(&view, a.frame.get(), origin, u, v);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(g_pdf.conversions.size(), before + (c.renders ? 1 : 0));
    // The whole page is in view: the part covers it, placed from the
    // frame's origin with its pixels spread over the page.
    EXPECT_EQ(cache.croppedRect.x0, 0);
    EXPECT_EQ(cache.croppedRect.x1, 612);
    EXPECT_EQ(cache.croppedRect.y1, 792);
    EXPECT_TRUE(near(origin, OdGePoint3d(0, 0, 0)));
    EXPECT_NEAR(u.x * part->pixelWidth(), 816.0, 1e-6);
    EXPECT_NEAR(v.y * part->pixelHeight(), 1056.0, 1e-6);
  }
  // The converter and its file are kept: one load for all the drawings.
  EXPECT_EQ(g_pdf.loads, 2);

  // A view that shows none of the page draws nothing and renders nothing.
  Recorder away;
  away.bounded = true;
  away.lo.set(5000, 5000);
  away.hi.set(6000, 6000);
  away.density = densityFor(300);
  const std::size_t before = g_pdf.conversions.size();
  OdGePoint3d origin;
  OdGeVector3d u, v;
  EXPECT_EQ(cache.getVisiblePdfImage(&away, a.frame.get(), origin, u, v), nullptr);
  EXPECT_EQ(g_pdf.conversions.size(), before);

  // A view of the lower left quarter renders about twice that quarter.
  Recorder quarter;
  quarter.bounded = true;
  quarter.lo.set(0, 0);
  quarter.hi.set(408, 528);
  quarter.density = densityFor(600);
  ASSERT_NE(cache.getVisiblePdfImage(&quarter, a.frame.get(), origin, u, v), nullptr);
  EXPECT_EQ(cache.croppedRect.x0, 0);
  EXPECT_EQ(cache.croppedRect.y0, 0);
  EXPECT_EQ(cache.croppedRect.x1, 462);
  EXPECT_EQ(cache.croppedRect.y1, 597);
  const OdGiPdfConversion& last = g_pdf.conversions.back();
  EXPECT_EQ(last.crop, cache.croppedRect);
  EXPECT_LE(double(last.crop.x1 - last.crop.x0) / 72 * last.dpi * (double(last.crop.y1 - last.crop.y0) / 72 * last.dpi),
            kMaxPdfRenderPixels);
  ASSERT_EQ(last.layers.size(), 1u);
  EXPECT_TRUE(last.layers[0].on);

  // A plot is drawn once: the visible part is rendered without room for
  // panning.
  OdSmartPtr<OdGiContextForDgDatabase> plot(new OdRxObjectImpl<OdGiContextForDgDatabase>(), kOdRxAttach);
  plot->setDatabase(db.get());
  plot->setPlotGeneration(true);
  quarter.drawContext = plot.get();
  cache.croppedRect = OdGiPdfRect();
  ASSERT_NE(cache.getVisiblePdfImage(&quarter, a.frame.get(), origin, u, v), nullptr);
  EXPECT_EQ(cache.croppedRect.x0, 0);
  EXPECT_EQ(cache.croppedRect.x1, 307);
  EXPECT_EQ(cache.croppedRect.y1, 397);

  // Through the frame: the visible part is drawn.
  Recorder drawn;
  drawn.density = densityFor(150);
  a.frame->viewportDraw(&drawn);
  ASSERT_EQ(drawn.images.size(), 1u);
  // Only the pick outline of the rendered part, closed.
  ASSERT_EQ(drawn.polylines.size(), 1u);
  EXPECT_EQ(drawn.polylines[0].size(), 5u);
}

TEST_F(RasterImages, MasterUnitsConvertTheViewsDensityIntoDotsPerInch)
{
  odrxDynamicLinker()->registerStaticModule(OdString(kOdRxPdfToRasterServicesModuleName),
                                            &OdRxStaticModule<LoggingPdfServices>::createModule);
  touch("plan.pdf");
  UnitDefinition mm = model->getMasterUnit();
  mm.numerator = 1000;
  mm.denominator = 1;
  mm.label = OdString("mm");
  model->setMasterUnit(mm);
  // A page point is 0.352778 mm; one image pixel of the 96 dpi page is
  // laid as 0.264583 mm, so the page keeps its own size (scale 1).
  const double pixel = 25.4 / 96;
  Attached a = attach(OdString("plan.pdf"), OdGePoint3d(0, 0, 0), OdGePoint2d(816 * pixel, 1056 * pixel), 816, 1056);
  ASSERT_NE(a.attachment->getImage(), nullptr);
  Recorder view;
  view.density = 1.0;  // one device pixel a millimetre: 25.4 dots per inch
  OdGePoint3d origin;
  OdGeVector3d u, v;
  ASSERT_NE(a.attachment->imageCache().getVisiblePdfImage(&view, a.frame.get(), origin, u, v), nullptr);
  EXPECT_EQ(a.attachment->imageCache().renderedResolution, 25);
}

namespace
{
// Copies a corpus file into a folder of its own, so that images can be put
// beside it.
fs::path corpusCopy(const fs::path& folder, const char* name)
{
  const fs::path source = fs::path(VT_TESTDATA) / "dgn" / "v8" / "mspython" / name;
  if (!fs::exists(source))
    return fs::path();
  fs::copy_file(source, folder / name, fs::copy_options::overwrite_existing);
  return folder / name;
}

struct FrameDrawing
{
  OdString fileName;
  OdGePoint3d origin;
  OdGePoint2d extent;
  std::size_t images = 0, polylines = 0;
  OdUInt32 pixelWidth = 0, pixelHeight = 0;
  bool decodes = false;
  OdGePoint3d imageOrigin;
  OdGeVector3d u, v;
};

std::vector<FrameDrawing> drawFrames(OdDgDatabase* db, std::size_t& largestAllocation)
{
  std::vector<FrameDrawing> out;
  largestAllocation = 0;
  for (const OdDgModelPtr& m : db->models())
    for (const OdDgElementId& id : m->controlElementIds())
    {
      OdDgElementPtr e = id.openObject();
      OdDgRasterAttachmentHeader* a = dynamic_cast<OdDgRasterAttachmentHeader*>(e.get());
      if (!a)
        continue;
      FrameDrawing d;
      d.fileName = a->getFileName();
      OdGeVector3d u, v;
      a->getOrientation(d.origin, u, v);
      d.extent = a->getExtent();
      OdDgElementPtr frame = a->getRasterFrameId().isNull() ? OdDgElementPtr() : a->getRasterFrameId().openObject();
      if (!frame.isNull())
      {
        Recorder r;
        testalloc::largest = 0;
        testalloc::watching = true;
        frame->viewportDraw(&r);
        testalloc::watching = false;
        largestAllocation = std::max<std::size_t>(largestAllocation, testalloc::largest);
        d.images = r.images.size();
        d.polylines = r.polylines.size();
        if (!r.images.empty())
        {
          d.pixelWidth = r.images[0].image ? r.images[0].image->pixelWidth() : 0;
          d.pixelHeight = r.images[0].image ? r.images[0].image->pixelHeight() : 0;
          d.decodes = r.images[0].image && r.images[0].image->hasPixels();
          d.imageOrigin = r.images[0].origin;
          d.u = r.images[0].u;
          d.v = r.images[0].v;
        }
      }
      out.push_back(d);
    }
  return out;
}
} // namespace

namespace
{
const char* const kRasterFiles[] = {"RasterOverrides.dgn", "rasteroverrides_empty.dgn",
                                    "FindMultiLinesByScanCriteria.dgn"};

// The frames of the corpus files with raster attachments, copied into
// `folder` and drawn there; empty when the files are absent.
std::vector<FrameDrawing> drawCorpusFrames(const fs::path& folder, std::size_t& largest)
{
  std::vector<FrameDrawing> all;
  largest = 0;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  for (const char* name : kRasterFiles)
  {
    const fs::path dgn = corpusCopy(folder, name);
    if (dgn.empty())
      return {};
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(dgn.string().c_str()));
    std::size_t big = 0;
    const std::vector<FrameDrawing> frames = drawFrames(db.get(), big);
    largest = std::max(largest, big);
    all.insert(all.end(), frames.begin(), frames.end());
  }
  return all;
}
} // namespace

TEST(CorpusRasterImages, EachFrameDrawsTheGeneratedImageAtItsGeoOrigin)
{
  OdDgModuleScope module;
  const fs::path folder = scratchFolder("corpus_with");
  writeJpeg(folder / "raster.jpg", 640, 430);
  std::size_t largest = 0;
  const std::vector<FrameDrawing> frames = drawCorpusFrames(folder, largest);
  if (frames.empty())
    GTEST_SKIP() << "no raster attachment files below " << VT_TESTDATA;
  ASSERT_EQ(frames.size(), 7u);
  std::size_t drawn = 0;
  for (const FrameDrawing& f : frames)
  {
    SCOPED_TRACE(f.fileName.toUtf8());
    if (f.fileName != OdString("raster.jpg"))
    {
      // The oversized tile service: nothing drawn.
      EXPECT_EQ(f.fileName, OdString("wmts2025421.xwmts"));
      EXPECT_EQ(f.images, 0u);
      EXPECT_EQ(f.polylines, 0u);
      continue;
    }
    ASSERT_EQ(f.images, 1u);
    ++drawn;
    EXPECT_TRUE(near(f.imageOrigin, f.origin));
    EXPECT_EQ(f.pixelWidth, 640u);
    EXPECT_EQ(f.pixelHeight, 430u);
    EXPECT_TRUE(f.decodes);
    EXPECT_NEAR(f.extent.x, 2257.782, 1e-3);
    EXPECT_NEAR(f.extent.y, 1516.947, 1e-3);
    EXPECT_NEAR(f.u.length() * 640, f.extent.x, 1e-6);
    EXPECT_NEAR(f.v.length() * 430, f.extent.y, 1e-6);
  }
  EXPECT_EQ(drawn, 6u);
  fs::remove_all(folder);
}

TEST(CorpusRasterImages, WithoutTheImageNothingIsDrawnNothingFailsAndNothingBigIsAllocated)
{
  OdDgModuleScope module;
  const fs::path folder = scratchFolder("corpus_without");
  // A file under the tile service's name is no image either.
  std::ofstream(folder / "wmts2025421.xwmts") << "<Capabilities/>";
  std::size_t largest = 0;
  std::vector<FrameDrawing> frames;
  EXPECT_EQ(codeOf([&] { frames = drawCorpusFrames(folder, largest); }), eOk);
  if (frames.empty())
    GTEST_SKIP() << "no raster attachment files below " << VT_TESTDATA;
  ASSERT_EQ(frames.size(), 7u);
  for (const FrameDrawing& f : frames)
  {
    EXPECT_EQ(f.images, 0u);
    EXPECT_EQ(f.polylines, 0u);
  }
  // The drawings of the frames, the oversized one among them.
  EXPECT_LT(largest, std::size_t(1) << 20);
  fs::remove_all(folder);
}

TEST_F(RasterImages, AnImageReferenceFrameLaysAPdfPageAtThePagesOwnSize)
{
  odrxDynamicLinker()->registerStaticModule(OdString(kOdRxPdfToRasterServicesModuleName),
                                            &OdRxStaticModule<LoggingPdfServices>::createModule);
  touch("plan.pdf");
  UnitDefinition mm = model->getMasterUnit();
  mm.numerator = 1000;
  mm.denominator = 1;
  mm.label = OdString("mm");
  model->setMasterUnit(mm);
  const OdString path((folder / "plan.pdf").string().c_str());
  OdSmartPtr<OdDgRasterFrame> f = odDgCreateImageReferenceFrame(db.get(), model, path, 300);
  ASSERT_FALSE(f.isNull());
  // The page is rendered at the resolution the frame's pixel size assumes.
  ASSERT_EQ(g_pdf.conversions.size(), 1u);
  EXPECT_EQ(g_pdf.conversions[0].dpi, 300);
  ASSERT_NE(f->getImage(), nullptr);
  EXPECT_EQ(f->getImage()->pixelWidth(), 2550u);
  EXPECT_EQ(f->getImage()->pixelHeight(), 3300u);
  // 612 x 792 points are 215.9 x 279.4 mm.
  EXPECT_NEAR(f->getExtent().x, 215.9, 1e-9);
  EXPECT_NEAR(f->getExtent().y, 279.4, 1e-9);
  OdGePoint3d origin;
  OdGeVector3d xAxis, yAxis;
  f->getOrientation(origin, xAxis, yAxis);
  const double p = 25.4 / 72;
  EXPECT_NEAR(f->imageCache().pixelScale(0, 612, xAxis, f.get(), p), 1.0, 1e-12);

  // The viewport drawing covers the frame's extent with the whole page.
  Recorder view;
  view.density = 1.0;
  f->viewportDraw(&view);
  ASSERT_EQ(view.images.size(), 1u);
  const Recorder::Image& drawn = view.images[0];
  EXPECT_TRUE(drawn.origin.isEqualTo(origin, OdGeTol(1e-9)));
  EXPECT_NEAR(drawn.u.length() * drawn.image->pixelWidth(), f->getExtent().x, 1e-9);
  EXPECT_NEAR(drawn.v.length() * drawn.image->pixelHeight(), f->getExtent().y, 1e-9);
  // The frame draws itself: besides the page only its pick region, the
  // page's rectangle, and no outline of its own.
  ASSERT_EQ(view.polylines.size(), 1u);
  ASSERT_EQ(view.polylines[0].size(), 5u);
  const OdGePoint3d far = origin + OdGeVector3d(f->getExtent().x, f->getExtent().y, 0);
  EXPECT_TRUE(view.polylines[0][0].isEqualTo(origin, OdGeTol(1e-6)));
  EXPECT_TRUE(view.polylines[0][2].isEqualTo(far, OdGeTol(1e-6)));
}

TEST_F(RasterImages, AVisiblePartThatFallsOutsideThePageRectangleRendersNothing)
{
  odrxDynamicLinker()->registerStaticModule(OdString(kOdRxPdfToRasterServicesModuleName),
                                            &OdRxStaticModule<LoggingPdfServices>::createModule);
  touch("plan.pdf");
  // The view shows a narrow strip at the page's left edge. When the page
  // rectangle starts right of that strip, the part clamped to it comes out
  // inverted: nothing is drawn, and the whole page is not rendered instead.
  const struct
  {
    double left;
    bool drawn;
  } cases[] = {{0, true}, {500, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.left);
    g_pdf = PdfLog();
    g_pdf.left = c.left;
    Attached a = attach(OdString("plan.pdf"), OdGePoint3d(0, 0, 0), OdGePoint2d(816, 1056), 816, 1056);
    RasterImageCache& cache = a.attachment->imageCache();
    ASSERT_NE(a.attachment->getImage(), nullptr);
    const std::shared_ptr<OdGiRasterImage> whole = cache.image;
    const std::size_t before = g_pdf.conversions.size();
    Recorder strip;
    strip.bounded = true;
    strip.lo.set(0, 0);
    strip.hi.set(40, 1056);
    OdGePoint3d origin;
    OdGeVector3d u, v;
    const std::shared_ptr<OdGiRasterImage> part = cache.getVisiblePdfImage(&strip, a.frame.get(), origin, u, v);
    EXPECT_EQ(part != nullptr, c.drawn);
    EXPECT_EQ(g_pdf.conversions.size(), before + (c.drawn ? 1 : 0));
    EXPECT_EQ(cache.image, whole);
    for (std::size_t i = before; i < g_pdf.conversions.size(); ++i)
      EXPECT_FALSE(g_pdf.conversions[i].crop.isEmpty());
  }
}
