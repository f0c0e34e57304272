// Reference attachments that name an image, a PDF file or a DWG drawing:
// which files are shown, the frame made for an image, its drawing under the
// attachment's placement and its reuse, and the DWG road.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/DgViewportDraw.h"
#include "OdError.h"
#include "OdGiDrawable.h"
#include "OdGiRasterImagePixels.h"
#include "OdGiGeometry.h"
#include "OdGiWorldDrawDummy.h"
#include "OdGsBitmapDevice.h"
#include "OdRxObjectImpl.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgUnitDefinition.h"
#include "levels/DgLevelClasses.h"
#include "models/DgViewClasses.h"
#include "geometry/DgArcElements.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceClip.h"
#include "references/DgReferenceImages.h"
#include "references/DgReferenceRecord.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

namespace fs = std::filesystem;

namespace
{
fs::path scratchFolder(const std::string& name)
{
  const fs::path p = fs::temp_directory_path() / ("dgn_refimg_" + std::to_string(::getpid())) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// A 24-bit Windows bitmap of w x h grey pixels (whatever its file is named).
void writeBmp(const fs::path& path, OdUInt32 w, OdUInt32 h)
{
  const OdUInt32 row = (w * 3 + 3) / 4 * 4;
  std::vector<OdUInt8> b(54 + std::size_t(row) * h, 0x80);
  auto put32 = [&](std::size_t at, OdUInt32 v) {
    for (int i = 0; i < 4; ++i)
      b[at + i] = OdUInt8(v >> (8 * i));
  };
  std::fill(b.begin(), b.begin() + 54, 0);
  b[0] = 'B', b[1] = 'M';
  put32(2, OdUInt32(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1, b[28] = 24;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-6) { return a.distanceTo(b) < tol; }

// What a drawing was given: model transforms and clips pushed and popped,
// polylines and images.
struct Log
{
  std::vector<OdGeMatrix3d> transforms;
  int depth = 0, pops = 0;
  std::vector<std::vector<OdGePoint3d>> polylines;
  struct Image
  {
    OdGePoint3d origin;
    OdGeVector3d u, v;
    OdUInt32 w, h;
    const OdGiRasterImage* image;
  };
  std::vector<Image> images;

  void pushed(const OdGeMatrix3d& m)
  {
    transforms.push_back(m);
    ++depth;
  }
  void popped()
  {
    --depth;
    ++pops;
  }
};

class WorldLog : public OdGiWorldDraw_Dummy
{
public:
  OdGiRegenType type = kOdGiForExtents;
  Log log;
  OdGiRegenType regenType() const override { return type; }
  void polyline(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    log.polylines.emplace_back(p, p + n);
  }
  void pushModelTransform(const OdGeMatrix3d& m) override { log.pushed(m); }
  void popModelTransform() override { log.popped(); }
};

class ViewLog : public dgntest::ViewportDraw
{
public:
  Log log;
  void polyline(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    log.polylines.emplace_back(p, p + n);
  }
  void image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* image,
             const OdGePoint2d*, OdUInt32) override
  {
    log.images.push_back(Log::Image{origin, u, v, image->pixelWidth(), image->pixelHeight(), image});
  }
  void pushModelTransform(const OdGeMatrix3d& m) override { log.pushed(m); }
  void popModelTransform() override { log.popped(); }
};

class ReferenceImages : public dbtest::FreshModel
{
protected:
  fs::path folder;
  void SetUp() override
  {
    dbtest::FreshModel::SetUp();
    useFolder("host");
  }
  void TearDown() override
  {
    fs::remove_all(folder.parent_path());
    dbtest::FreshModel::TearDown();
  }
  void useFolder(const std::string& name)
  {
    folder = scratchFolder(name);
    db->setFilename(OdString((folder / "host.dgn").string().c_str()));
  }
  OdDgReferenceAttachmentHeaderPtr attach(const OdString& name)
  {
    OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::createObject();
    a->setFileName(name);
    a->setScale(1.0);
    model->addElement(a.get());
    return a;
  }
};
} // namespace

TEST_F(ReferenceImages, AFoundFileIsShownByItsOwnExtension)
{
  writeBmp(folder / "site.tif", 4, 2);
  std::ofstream(folder / "plan.pdf") << "%PDF-1.4\n";
  std::ofstream(folder / "loud.PDF") << "%PDF-1.4\n";
  std::ofstream(folder / "plan") << "no extension";
  std::ofstream(folder / "drawing.dwg") << "AC1032";
  const struct
  {
    const char* name;
    const char* found;  // empty: not found
    bool shown;
  } cases[] = {
      {"C:\\maps\\site.tif", "site.tif", true}, {"plan.pdf", "plan.pdf", true}, {"loud.PDF", "loud.PDF", true},
      {"plan", "plan", false},                 {"absent.tif", "", false},      {"drawing.dwg", "drawing.dwg", false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgReferenceAttachmentHeaderPtr a = attach(OdString(c.name));
    OdString path;
    EXPECT_EQ(odDgFindImageReferenceFile(*a, path), c.shown);
    const std::string expected = *c.found ? (folder / c.found).string() : std::string();
    EXPECT_EQ(path, OdString(expected.c_str()));
  }
  // The full file name is searched when the file name is not found.
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("missing.tif"));
  a->setFullFileName(OdString("D:\\elsewhere\\site.tif"));
  OdString path;
  EXPECT_TRUE(odDgFindImageReferenceFile(*a, path));
  EXPECT_EQ(path, OdString((folder / "site.tif").string().c_str()));
}

TEST_F(ReferenceImages, DotsInTheFoldersDoNotDecideTheImageType)
{
  useFolder("v1.2");
  writeBmp(folder / "site.tif", 4, 2);
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("site.tif"));
  OdString path;
  EXPECT_TRUE(odDgFindImageReferenceFile(*a, path));
  EXPECT_EQ(path, OdString((folder / "site.tif").string().c_str()));
}

TEST_F(ReferenceImages, AnImageFrameIsSizedByItsImageTheResolutionAndTheMasterUnit)
{
  writeBmp(folder / "site.tif", 2000, 1000);
  const OdString path((folder / "site.tif").string().c_str());
  UnitDefinition mm = model->getMasterUnit();
  mm.numerator = 1000;
  mm.denominator = 1;
  mm.label = OdString("mm");
  model->setMasterUnit(mm);

  OdSmartPtr<OdDgRasterFrame> f = odDgCreateImageReferenceFrame(db.get(), model, path, 300);
  ASSERT_FALSE(f.isNull());
  // A raster frame that no database holds, with the host's defaults.
  EXPECT_TRUE(f->elementId().isNull());
  EXPECT_EQ(f->database(), db.get());
  EXPECT_EQ(f->getFileName(), OdString("site.tif"));
  EXPECT_EQ(f->getFullFileName(), path);
  EXPECT_FALSE(f->getFrameSwitch1());
  EXPECT_FALSE(f->isTransparent());
  EXPECT_FALSE(f->isInverted());
  for (OdUInt32 view = 0; view < 8; ++view)
    EXPECT_TRUE(f->isViewOn(view)) << view;
  EXPECT_TRUE(f->getScanResolution().isEqualTo(OdGePoint2d(300, 300)));
  // The frame loaded its image, which it keeps.
  const std::shared_ptr<OdGiRasterImage> image = f->getImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), 2000u);
  OdGePoint3d origin;
  OdGeVector3d x, y;
  f->getOrientation(origin, x, y);
  EXPECT_NEAR(x.x, 0.0846667, 1e-7);
  EXPECT_NEAR(y.y, 0.0846667, 1e-7);
  EXPECT_NEAR(f->getExtent().x, 169.333, 1e-3);
  EXPECT_NEAR(f->getExtent().y, 84.667, 1e-3);
  EXPECT_NEAR(origin.y, -99.99997, 1e-5);

  // Without a host model the pixel size stays in metres; without an image
  // the frame is 100 by 100 pixels.
  const struct
  {
    const OdDgModel* host;
    OdString path;
    double pixel, w, h;
  } cases[] = {
      {nullptr, path, 25.4 / 300 / 1000, 2000, 1000},
      {model, OdString((folder / "gone.tif").string().c_str()), 25.4 / 300, 100, 100},
  };
  for (const auto& c : cases)
  {
    OdSmartPtr<OdDgRasterFrame> g = odDgCreateImageReferenceFrame(db.get(), c.host, c.path, 300);
    g->getOrientation(origin, x, y);
    EXPECT_NEAR(x.x, c.pixel, 1e-12);
    EXPECT_NEAR(g->getExtent().x, c.w * c.pixel, 1e-9);
    EXPECT_NEAR(g->getExtent().y, c.h * c.pixel, 1e-9);
    EXPECT_NEAR(origin.y, -1.181102 * c.h * c.pixel, 1e-9);
  }
  // A backslashed path keeps its last part as the name.
  EXPECT_EQ(odDgCreateImageReferenceFrame(db.get(), nullptr, OdString("C:\\maps\\x.tif"), 300)->getFileName(),
            OdString("x.tif"));
}

TEST_F(ReferenceImages, AnExtentsDrawingOutlinesTheFrameUnderThePlacement)
{
  writeBmp(folder / "site.tif", 20, 10);
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("site.tif"));
  a->setScale(2.0);
  a->setMasterOrigin(OdGePoint3d(10, 20, 0));
  const OdGeMatrix3d placement = OdGeMatrix3d::translation(OdGeVector3d(10, 20, 0)) * OdGeMatrix3d::scaling(2.0);
  EXPECT_TRUE(odDgImageReferencePlacement(*a).isEqualTo(placement));

  WorldLog extents;
  EXPECT_TRUE(odDgWorldDrawImageReference(*a, model, &extents));
  ASSERT_EQ(extents.log.transforms.size(), 1u);
  EXPECT_TRUE(extents.log.transforms[0].isEqualTo(placement));
  EXPECT_EQ(extents.log.depth, 0);
  ASSERT_EQ(extents.log.polylines.size(), 1u);
  // Four corners, not closed.
  ASSERT_EQ(extents.log.polylines[0].size(), 4u);
  const double f = 25.4 / 300 / 1000 * model->getMasterUnit().numerator / model->getMasterUnit().denominator;
  EXPECT_TRUE(near(extents.log.polylines[0][0], OdGePoint3d(0, -1.181102 * 10 * f, 0)));
  EXPECT_TRUE(near(extents.log.polylines[0][2], OdGePoint3d(20 * f, -1.181102 * 10 * f + 10 * f, 0)));

  WorldLog display;
  display.type = kOdGiStandardDisplay;
  EXPECT_TRUE(odDgWorldDrawImageReference(*a, model, &display));
  EXPECT_TRUE(display.log.polylines.empty());
  EXPECT_TRUE(display.log.transforms.empty());

  OdDgReferenceAttachmentHeaderPtr absent = attach(OdString("absent.tif"));
  WorldLog none;
  EXPECT_FALSE(odDgWorldDrawImageReference(*absent, model, &none));
  EXPECT_TRUE(none.log.polylines.empty());
}

namespace
{
// An extents drawing at a deviation of 0.5 under an outer transform, that
// keeps the loops of the clips pushed on it.
class ScaledWorldLog : public WorldLog
{
public:
  OdGeMatrix3d outer = OdGeMatrix3d::kIdentity;
  std::vector<OdInt32> clipLoopPoints;
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return 0.5; }
  OdGeMatrix3d getModelToWorldTransform() const override { return outer; }
  void pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary* info) override
  {
    const OdGiComplexClipBoundary* loops = dynamic_cast<const OdGiComplexClipBoundary*>(info);
    clipLoopPoints.push_back(loops && !loops->m_loopCounts.empty() ? loops->m_loopCounts[0] : 0);
  }
  void popClipBoundary() override {}
};
} // namespace

TEST_F(ReferenceImages, TheClipElementIsStrokedAtTheDeviationScaledByTheOuterTransform)
{
  writeBmp(folder / "site.tif", 20, 10);
  OdSmartPtr<OdDgEllipse3d> circle = OdDgEllipse3d::createObject();
  ASSERT_EQ(circle->setPrimaryAxis(20.0), eOk);
  ASSERT_EQ(circle->setSecondaryAxis(20.0), eOk);
  model->addElement(circle.get());
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("site.tif"));
  odDgSetReferenceClipElement(*a, circle->elementId());

  // The boundary's points at a given stroke tolerance.
  const auto pointsAt = [&](double tolerance) {
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    EXPECT_TRUE(odDgGetReferenceClipBoundary(*a, clip, loops, true, nullptr, false, tolerance,
                                             odDgImageReferencePlacement(*a)));
    return loops.m_loopCounts.empty() ? 0 : loops.m_loopCounts[0];
  };
  ASSERT_GT(pointsAt(0.005), pointsAt(0.5));
  // Drawn a hundred times smaller, the circle is stroked a hundred times
  // finer in its own units; drawn as it is, at the drawing's deviation.
  const struct
  {
    double scale, tolerance;
  } cases[] = {{0.01, 0.005}, {1.0, 0.5}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.scale);
    ScaledWorldLog draw;
    draw.outer = OdGeMatrix3d::scaling(c.scale);
    EXPECT_TRUE(odDgWorldDrawImageReference(*a, model, &draw));
    ASSERT_EQ(draw.clipLoopPoints.size(), 1u);
    EXPECT_EQ(draw.clipLoopPoints[0], pointsAt(c.tolerance));
  }
}

TEST_F(ReferenceImages, TheAttachmentsOwnDrawingTakesTheImageRoads)
{
  writeBmp(folder / "site.tif", 20, 10);
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("site.tif"));
  a->setMasterOrigin(OdGePoint3d(5, 6, 0));
  a->setDisplayFlag(true);

  // A normal drawing asks for the viewport drawing, which shows the image.
  WorldLog display;
  display.type = kOdGiStandardDisplay;
  EXPECT_FALSE(a->worldDraw(&display));
  ViewLog view;
  a->viewportDraw(&view);
  ASSERT_EQ(view.log.images.size(), 1u);
  EXPECT_EQ(view.log.images[0].w, 20u);

  // A drawing for extents is complete with the frame's outline.
  WorldLog extents;
  EXPECT_TRUE(a->worldDraw(&extents));
  EXPECT_EQ(extents.log.polylines.size(), 1u);

  // The extents measure that outline at the master origin.
  OdGeExtents3d box;
  ASSERT_EQ(eOk, a->getGeomExtents(box));
  ASSERT_TRUE(box.isValidExtents());
  EXPECT_NEAR(box.minPoint().x, 5.0, 1e-9);

  // A missing image draws nothing and is complete.
  OdDgReferenceAttachmentHeaderPtr absent = attach(OdString("absent.tif"));
  absent->setDisplayFlag(true);
  WorldLog none;
  none.type = kOdGiStandardDisplay;
  EXPECT_TRUE(absent->worldDraw(&none));
  ViewLog noView;
  absent->viewportDraw(&noView);
  EXPECT_TRUE(noView.log.images.empty());
}

TEST_F(ReferenceImages, TheViewportDrawingShowsTheImageAndReusesTheFrameWhileThePathStays)
{
  writeBmp(folder / "site.tif", 20, 10);
  writeBmp(folder / "other.tif", 8, 8);
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("site.tif"));
  a->setMasterOrigin(OdGePoint3d(5, 6, 0));
  ViewLog first;
  odDgViewportDrawImageReference(*a, model, &first);
  ASSERT_EQ(first.log.images.size(), 1u);
  EXPECT_EQ(first.log.images[0].w, 20u);
  EXPECT_EQ(first.log.images[0].h, 10u);
  ASSERT_EQ(first.log.transforms.size(), 1u);
  EXPECT_TRUE(first.log.transforms[0].isEqualTo(OdGeMatrix3d::translation(OdGeVector3d(5, 6, 0))));
  EXPECT_EQ(first.log.depth, 0);
  const OdRxObjectPtr kept = a->getCachedDrawable();
  ASSERT_FALSE(kept.isNull());
  OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(kept.get());
  ASSERT_NE(frame, nullptr);
  OdGePoint3d origin;
  OdGeVector3d x, y;
  frame->getOrientation(origin, x, y);
  EXPECT_TRUE(near(first.log.images[0].origin, origin));
  EXPECT_NEAR(first.log.images[0].u.x * 20, frame->getExtent().x, 1e-9);
  // The frame's own image is what is drawn.
  EXPECT_EQ(first.log.images[0].image, frame->getImage().get());

  ViewLog second;
  odDgViewportDrawImageReference(*a, model, &second);
  EXPECT_EQ(a->getCachedDrawable().get(), kept.get());
  ASSERT_EQ(second.log.images.size(), 1u);
  // Decoded once: the second drawing shows the same image.
  EXPECT_EQ(second.log.images[0].image, first.log.images[0].image);

  a->setFileName(OdString("other.tif"));
  ViewLog third;
  odDgViewportDrawImageReference(*a, model, &third);
  EXPECT_NE(a->getCachedDrawable().get(), kept.get());
  ASSERT_EQ(third.log.images.size(), 1u);
  EXPECT_EQ(third.log.images[0].w, 8u);

  // A PDF file without a page renderer gives a frame without an image,
  // which draws nothing (its extents still count its outline).
  std::ofstream(folder / "plan.pdf") << "%PDF-1.4\n";
  OdDgReferenceAttachmentHeaderPtr pdf = attach(OdString("plan.pdf"));
  ViewLog page;
  odDgViewportDrawImageReference(*pdf, model, &page);
  EXPECT_TRUE(page.log.images.empty());
  EXPECT_TRUE(page.log.polylines.empty());
  EXPECT_EQ(page.log.depth, 0);
  WorldLog pageExtents;
  EXPECT_TRUE(odDgWorldDrawImageReference(*pdf, model, &pageExtents));
  ASSERT_EQ(pageExtents.log.polylines.size(), 1u);
}

TEST_F(ReferenceImages, AFrameForAPathBeyondTheBasicPlaneIsKeptAndShows)
{
  // A folder named with a character above U+FFFF (U+1F5FA).
  useFolder("maps\xF0\x9F\x97\xBA");
  writeBmp(folder / "site.tif", 20, 10);
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("site.tif"));
  OdString path;
  ASSERT_TRUE(odDgFindImageReferenceFile(*a, path));
  ASSERT_GE(path.find(L"\U0001F5FA"), 0);

  ViewLog first;
  odDgViewportDrawImageReference(*a, model, &first);
  const OdRxObjectPtr kept = a->getCachedDrawable();
  OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(kept.get());
  ASSERT_NE(frame, nullptr);
  // The frame gives back the path it was made for, so it finds its image.
  EXPECT_EQ(frame->getFullFileName(), path);
  ASSERT_EQ(first.log.images.size(), 1u);
  EXPECT_EQ(first.log.images[0].w, 20u);

  // The next drawing reuses the frame and its decoded image.
  ViewLog second;
  odDgViewportDrawImageReference(*a, model, &second);
  EXPECT_EQ(a->getCachedDrawable().get(), kept.get());
  ASSERT_EQ(second.log.images.size(), 1u);
  EXPECT_EQ(second.log.images[0].image, first.log.images[0].image);
}

TEST_F(ReferenceImages, TheImageFrameDrawsItselfInTheViewsItIsShownIn)
{
  writeBmp(folder / "site.tif", 20, 10);
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("site.tif"));
  a->setDisplayFlag(true);
  OdDgViewGroupPtr group = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
  const OdDgElementId viewId = group->getViewIds().at(0);
  OdDgElementPtr viewElement = db->openForWrite(viewId);
  OdDgView* view = OdDgView::cast(viewElement.get()).get();
  view->setViewFlagB(15, false);
  const OdUInt32 index = view->getIndex();
  ASSERT_LT(index, 8u);
  OdSmartPtr<OdGiContextForDgDatabase> context(new OdRxObjectImpl<OdGiContextForDgDatabase>(), kOdRxAttach);
  context->setDatabase(db.get());
  context->setView(viewId);
  const auto imagesDrawn = [&] {
    ViewLog draw;
    draw.drawContext = context.get();
    a->viewportDraw(&draw);
    EXPECT_EQ(draw.log.depth, 0);
    return draw.log.images.size();
  };
  // The frame is shown in views 0 to 7.
  EXPECT_EQ(imagesDrawn(), 1u);
  OdSmartPtr<OdDgRasterFrame> frame = OdDgRasterFrame::cast(a->getCachedDrawable().get());
  ASSERT_FALSE(frame.isNull());
  // Its own switches decide: off in this view, it is not drawn there,
  // unless the view shows every raster.
  ASSERT_EQ(frame->setViewOn(index, false), eOk);
  EXPECT_EQ(imagesDrawn(), 0u);
  view->setViewFlagB(15, true);
  EXPECT_EQ(imagesDrawn(), 1u);
  EXPECT_EQ(a->getCachedDrawable().get(), frame.get());
}

namespace
{
// A 2 x 1 Windows bitmap of one bit per pixel: palette entry 0 black,
// entry 1 white; the left pixel takes entry 0, the right one entry 1.
void writeTwoColorBmp(const fs::path& path)
{
  const unsigned char bmp[] = {'B', 'M', 66, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,              // file head
                               40,  0,   0,  0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0,       // 2 x 1, 1 bit
                               0,   0,   0,  0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,       // row of 4 bytes
                               2,   0,   0,  0, 2, 0, 0, 0,                               // two colours
                               0,   0,   0,  0, 255, 255, 255, 0,                         // black, white
                               0x40, 0,  0,  0};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof(bmp));
}
} // namespace

TEST_F(ReferenceImages, ATwoColourImageDrawnWithADgnContextKeepsBothColours)
{
  // The image frame joins no database, so its colour indexes are never
  // given their defaults: the foreground and background both resolve from
  // index 0. The picture must still show its two colours, both as the file
  // decodes (full colour) and as a two-colour palette image.
  writeTwoColorBmp(folder / "plan.bmp");
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("plan.bmp"));
  a->setDisplayFlag(true);
  OdSmartPtr<OdGiContextForDgDatabase> context(new OdRxObjectImpl<OdGiContextForDgDatabase>(), kOdRxAttach);
  context->setDatabase(db.get());

  // The frame the drawing makes, and where its image lies.
  ViewLog first;
  first.drawContext = context.get();
  a->viewportDraw(&first);
  ASSERT_EQ(first.log.images.size(), 1u);
  OdSmartPtr<OdDgRasterFrame> frame = OdDgRasterFrame::cast(a->getCachedDrawable().get());
  ASSERT_FALSE(frame.isNull());
  EXPECT_FALSE(frame->hasColor(2));
  EXPECT_FALSE(frame->hasColor(3));
  EXPECT_EQ(frame->getForegroundColorIndex(), frame->getBackgroundColorIndex());
  OdGePoint3d origin;
  OdGeVector3d x, y;
  frame->getOrientation(origin, x, y);
  const OdGePoint2d extent = frame->getExtent();
  const OdGePoint3d centre = origin + OdGeVector3d(extent.x / 2, extent.y / 2, 0);

  // Through a device, 200 x 100 pixels over the image on green: the left
  // half shows the left pixel, the right half the right one.
  const auto rendered = [&](OdUInt32& left, OdUInt32& right) {
    OdGsDevicePtr device = OdGsBitmapDevice::createObject();
    device->setUserGiContext(context.get());
    device->setBackgroundColor(ODRGB(0, 128, 0));
    device->onSize(OdGsDCRect(OdGsDCPoint(0, 99), OdGsDCPoint(199, 0)));
    OdGsViewPtr view = device->createView();
    view->setView(centre + OdGeVector3d::kZAxis, centre, OdGeVector3d::kYAxis, extent.x, extent.y);
    view->add(a.get(), nullptr);
    device->addView(view);
    device->update();
    OdGsRasterImagePtr out = static_cast<OdGsBitmapDevice*>(device.get())->rasterImage();
    ASSERT_FALSE(out.isNull());
    left = out->pixelAt(50, 50);
    right = out->pixelAt(150, 50);
  };
  // As decoded from the file: its own pixels.
  const std::shared_ptr<OdGiRasterImage> decoded = frame->getImage();
  ASSERT_NE(decoded, nullptr);
  ASSERT_NE(decoded->pixelAt(0, 0), decoded->pixelAt(1, 0));
  OdUInt32 left = 0, right = 0;
  ASSERT_NO_FATAL_FAILURE(rendered(left, right));
  EXPECT_EQ(left, decoded->pixelAt(0, 0));
  EXPECT_EQ(right, decoded->pixelAt(1, 0));

  // As a palette image (entry 0 black on the left, entry 1 white on the
  // right): the two-colour wrapper shows the darker entry in the lighter
  // colour and the lighter entry in the darker one, whatever the traits.
  auto palette = OdGiRasterImagePixels::create(2, 1, 1, {0x000000, 0xFFFFFF});
  palette->scanLine(0)[0] = 0x40;
  frame->imageCache().setImage(palette);
  ASSERT_NO_FATAL_FAILURE(rendered(left, right));
  EXPECT_EQ(left, 0xFFFFFFu);
  EXPECT_EQ(right, 0x000000u);
}

TEST_F(ReferenceImages, ADwgAttachmentShowsNothingOnEitherRoad)
{
  std::ofstream(folder / "drawing.dwg") << "AC1032";
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("drawing.dwg"));
  WorldLog world;
  EXPECT_FALSE(odDgDrawDwgReference(*a, model, nullptr, nullptr, &world));
  EXPECT_FALSE(odDgDrawDwgReference(*a, nullptr, nullptr, nullptr, &world));
  EXPECT_FALSE(odDgWorldDrawImageReference(*a, model, &world));
  ViewLog view;
  odDgViewportDrawImageReference(*a, model, &view);
  EXPECT_TRUE(world.log.polylines.empty());
  EXPECT_TRUE(view.log.images.empty());
  EXPECT_TRUE(view.log.polylines.empty());
  EXPECT_TRUE(a->getCachedDrawable().isNull());
}

namespace
{
// An extension that notes what it is asked.
struct DwgCalls
{
  int draws = 0, levelTables = 0, unitScales = 0;
  OdString model;
  // What the extension answers for the drawing's units (0: it cannot
  // tell), and the display switch it was given.
  double unitScaleAnswer = 0;
  bool displayFlag = false;
};
DwgCalls g_dwg;

class NotingDwgExtension : public OdDgDwgReferenceAttachmentPE
{
public:
  void drawReferencedDrawing(OdDgDatabase*, OdDgDatabase* referenced, const OdString& model, bool displayFlag,
                             OdGiWorldDraw*) const override
  {
    ++g_dwg.draws;
    g_dwg.model = model;
    g_dwg.displayFlag = displayFlag;
    EXPECT_NE(referenced, nullptr);
  }
  double getDrawingUnitsFactor(OdDgDatabase*, OdDgDatabase*) const override
  {
    ++g_dwg.unitScales;
    return g_dwg.unitScaleAnswer > 0 ? g_dwg.unitScaleAnswer : 1.0;
  }
  void applyLevelsToLayers(OdDgDatabase*, OdDgLevelTable*) const override { ++g_dwg.levelTables; }
};
} // namespace

TEST(ReferenceImagesCorpus, AReferencedDrawingIsHandedToTheExtensionUnderThePlacement)
{
  const fs::path path = fs::path(VT_TESTDATA) / "dgn" / "v8" / "mspython" / "Reference.dgn";
  if (!fs::exists(path) || !fs::exists(path.parent_path() / "tags.dgn"))
    GTEST_SKIP() << "no Reference.dgn with tags.dgn below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.string().c_str()));
  OdDgReferenceAttachmentHeaderPtr a;
  OdDgModel* host = nullptr;
  for (const OdDgModelPtr& m : db->models())
    for (const OdDgElementId& id : m->controlElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (OdDgReferenceAttachmentHeader* r = dynamic_cast<OdDgReferenceAttachmentHeader*>(e.get()))
        if (a.isNull() && r->getFileName() == OdString("tags.dgn"))
        {
          a = r;
          host = m.get();
        }
    }
  ASSERT_FALSE(a.isNull());
  WorldLog world;
  // No extension: settled, nothing drawn.
  EXPECT_TRUE(odDgDrawDwgReference(*a, host, nullptr, nullptr, &world));
  EXPECT_TRUE(world.log.transforms.empty());

  g_dwg = DwgCalls();
  OdRxObjectPtr extension = OdRxObjectImpl<NotingDwgExtension>::createObject();
  OdDgReferenceAttachmentHeader::desc()->addX(OdDgDwgReferenceAttachmentPE::desc(), extension.get());
  EXPECT_FALSE(odDgDrawDwgReference(*a, nullptr, nullptr, nullptr, &world));
  EXPECT_EQ(g_dwg.draws, 0);
  EXPECT_TRUE(odDgDrawDwgReference(*a, host, nullptr, nullptr, &world));
  OdDgReferenceAttachmentHeader::desc()->delX(OdDgDwgReferenceAttachmentPE::desc());
  EXPECT_EQ(g_dwg.draws, 1);
  EXPECT_EQ(g_dwg.model, a->getModelName());
  ASSERT_EQ(world.log.transforms.size(), 1u);
  EXPECT_EQ(world.log.depth, 0);
  // The reference origin lands on the master origin (50000, 150000, 0).
  const OdGePoint3d referenceOrigin = OdDgReferenceAttachment(*a).fields().referenceOrigin;
  EXPECT_TRUE(near(world.log.transforms[0] * referenceOrigin, OdGePoint3d(50000, 150000, 0), 1e-6));
}

namespace
{
// The extension attached to the attachment class for one test.
struct DwgExtensionScope
{
  OdRxObjectPtr extension = OdRxObjectImpl<NotingDwgExtension>::createObject();
  DwgExtensionScope()
  {
    g_dwg = DwgCalls();
    OdDgReferenceAttachmentHeader::desc()->addX(OdDgDwgReferenceAttachmentPE::desc(), extension.get());
  }
  ~DwgExtensionScope() { OdDgReferenceAttachmentHeader::desc()->delX(OdDgDwgReferenceAttachmentPE::desc()); }
};
} // namespace

TEST_F(ReferenceImages, TheDwgRoadScalesByTheAttachmentsOwnUnits)
{
  // The host file itself stands for the referenced drawing.
  // The host is shown when the search finds its own file on disk.
  std::ofstream(folder / "host.dgn") << "";
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("host.dgn"));
  DwgExtensionScope scope;
  g_dwg.unitScaleAnswer = 0.25;
  const double k = model->getUnitConversionFactor(2, model->getWorkingUnitKind());
  const struct
  {
    int units;        // -1: never set
    double metres;    // per unit, as the drawing is scaled
    bool asked;       // the extension gives the factor
  } cases[] = {{-1, 1.0, false}, {1, 1.0, false}, {5, 0.001, false}, {12, 0.3048, false}, {3, 0.25, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.units);
    if (c.units >= 0)
      a->setReferenceUnits(c.units);
    g_dwg.unitScales = 0;
    WorldLog world;
    EXPECT_TRUE(odDgDrawDwgReference(*a, model, nullptr, nullptr, &world));
    ASSERT_EQ(world.log.transforms.size(), 1u);
    EXPECT_NEAR(world.log.transforms[0].getCsXAxis().length(), k * c.metres, 1e-12 * k);
    EXPECT_EQ(g_dwg.unitScales, c.asked ? 1 : 0);
  }
  // Units 3 is stored as code 1000, not 3.
  EXPECT_EQ(OdDgReferenceAttachment(*a).fields().unitsCode, 1000);
}

TEST_F(ReferenceImages, TheDwgRoadHandsOnTheLineWeightSwitchOfTheDataElseTheView)
{
  // The host is shown when the search finds its own file on disk.
  std::ofstream(folder / "host.dgn") << "";
  OdDgReferenceAttachmentHeaderPtr a = attach(OdString("host.dgn"));
  DwgExtensionScope scope;
  OdDgViewGroupPtr group = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
  ASSERT_FALSE(group.isNull());
  const OdDgElementId viewId = group->getViewIds().at(0);
  OdSmartPtr<OdGiContextForDgDatabase> context = OdGiContextForDgDatabase::createObject();
  context->setDatabase(db.get());
  context->setView(viewId);
  const auto setViewFlag = [&](bool on) {
    OdDgElementPtr view = db->openForWrite(viewId);
    OdDgView::cast(view.get())->setViewFlag3(on);
  };
  const auto data = [](bool on) {
    OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::createObject();
    aux->setFlag3(on);
    return aux;
  };
  const struct
  {
    const char* what;
    OdGiAuxDataForDgDatabasePtr aux;
    bool withContext, viewFlag, expected;
  } cases[] = {
      {"no data, no context: the default", OdGiAuxDataForDgDatabasePtr(), false, false, true},
      {"no data: the view's switch off", OdGiAuxDataForDgDatabasePtr(), true, false, false},
      {"no data: the view's switch on", OdGiAuxDataForDgDatabasePtr(), true, true, true},
      {"the data's switch off over the view's", data(false), true, true, false},
      {"the data's switch on over the view's", data(true), true, false, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    setViewFlag(c.viewFlag);
    g_dwg.displayFlag = !c.expected;
    WorldLog world;
    EXPECT_TRUE(odDgDrawDwgReference(*a, model, c.aux.get(), c.withContext ? context.get() : nullptr, &world));
    EXPECT_EQ(g_dwg.displayFlag, c.expected);
  }
}
