// A raster frame draws the image its file name names when the file lies
// beside the drawing, at the frame's placement; without the file nothing
// is drawn and nothing fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdGeMatrix3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGiWorldDrawDummy.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterImageDraw.h"

namespace fs = std::filesystem;

namespace
{
// A 24-bit uncompressed BMP of w x h pixels, all of one colour.
void writeBmp(const fs::path& path, int w, int h, OdUInt8 r, OdUInt8 g, OdUInt8 b)
{
  const int row = (3 * w + 3) & ~3;
  const OdUInt32 size = 54 + row * h;
  std::vector<OdUInt8> f(size, 0);
  auto put32 = [&](std::size_t at, OdUInt32 v) {
    for (int i = 0; i < 4; ++i)
      f[at + i] = static_cast<OdUInt8>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<OdUInt32>(w));
  put32(22, static_cast<OdUInt32>(h));
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      OdUInt8* p = &f[54 + y * row + 3 * x];
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
}

struct Drawn
{
  OdGePoint3d origin;
  OdGeVector3d u, v;
  OdUInt32 width = 0, height = 0;
  std::vector<OdGePoint2d> boundary;
};

// Measures: keeps the images and outlines it is given.
class ImageDraw : public OdGiWorldDraw_Dummy
{
public:
  std::vector<Drawn> images;
  std::vector<std::vector<OdGePoint3d>> polylines;
  OdGiRegenType type = kOdGiStandardDisplay;
  OdGiRegenType regenType() const override { return type; }
  void polyline(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    polylines.emplace_back(p, p + n);
  }
  void image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
             const OdGePoint2d* boundary, OdUInt32 count) override
  {
    Drawn d{origin, u, v, img ? img->pixelWidth() : 0, img ? img->pixelHeight() : 0, {}};
    if (boundary)
      d.boundary.assign(boundary, boundary + count);
    images.push_back(d);
  }
};

// A view without bounds that keeps the images it is given: the images
// are drawn per view.
class ViewDraw : public OdGiViewportDraw, public OdGiViewportGeometry, public OdGiViewport
{
public:
  std::vector<Drawn> images;
  mutable OdGiDummyTraitsOf<OdGiSubEntityTraits> traits;
  OdGiContext* context() const override { return nullptr; }
  OdGiViewport& viewport() const override { return const_cast<ViewDraw&>(*this); }
  OdGiViewportGeometry& geometry() const override { return const_cast<ViewDraw&>(*this); }
  OdGiGeometry& rawGeometry() const override { return const_cast<ViewDraw&>(*this); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
             const OdGePoint2d* boundary, OdUInt32 count) override
  {
    Drawn d{origin, u, v, img ? img->pixelWidth() : 0, img ? img->pixelHeight() : 0, {}};
    if (boundary)
      d.boundary.assign(boundary, boundary + count);
    images.push_back(d);
  }
  OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getWorldToEyeTransform() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d getEyeToWorldTransform() const override { return OdGeMatrix3d(); }
  OdGePoint3d getCameraLocation() const override { return OdGePoint3d(0, 0, 1); }
  OdGePoint3d getCameraTarget() const override { return OdGePoint3d::kOrigin; }
  OdGeVector3d getCameraUpVector() const override { return OdGeVector3d::kYAxis; }
  OdUInt32 viewportId() const override { return 1; }
  void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& area) const override { area.set(1, 1); }
  bool getViewportDcCorners(OdGePoint2d&, OdGePoint2d&) const override { return false; }
};

class RasterFrameDraw : public dbtest::FreshModel
{
protected:
  fs::path folder;
  void SetUp() override
  {
    dbtest::FreshModel::SetUp();
    folder = fs::temp_directory_path() / ("vt_raster_frame_draw_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    db->setFilename(OdString((folder / "drawing.dgn").string().c_str()));
  }
  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  OdSmartPtr<OdDgRasterFrame> placedFrame(const wchar_t* name)
  {
    OdSmartPtr<OdDgRasterFrame> f = OdDgRasterFrame::createObject();
    model->addElement(f.get());
    OdGeMatrix3d m;
    m.setCoordSystem(OdGePoint3d(100, 200, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0), OdGeVector3d::kZAxis);
    f->setTransformation(m);
    f->setExtent(OdGePoint2d(8, 6));
    // A stored name carries the folders of the machine that wrote it.
    f->setFileName(OdString(name));
    return f;
  }
};
} // namespace

TEST_F(RasterFrameDraw, TheImageBesideTheDrawingIsDrawnAtThePlacement)
{
  writeBmp(folder / "raster.bmp", 4, 2, 255, 0, 0);
  OdSmartPtr<OdDgRasterFrame> f = placedFrame(L"file://D:\\dataset\\override\\raster.bmp");
  // Measured before it is loaded, the frame loads nothing.
  ImageDraw measure;
  measure.type = kOdGiForExtents;
  EXPECT_TRUE(f->worldDraw(&measure));
  EXPECT_TRUE(measure.images.empty());
  EXPECT_EQ(f->imageCache().image, nullptr);
  // Its outline is the placement's: 8 x 6 from (100, 200).
  ASSERT_EQ(measure.polylines.size(), 1u);
  ASSERT_EQ(measure.polylines[0].size(), 5u);
  EXPECT_TRUE(measure.polylines[0][2].isEqualTo(OdGePoint3d(108, 206, 0)));
  // A display drawing leaves the image to each view.
  ImageDraw display;
  EXPECT_FALSE(f->worldDraw(&display));
  EXPECT_TRUE(display.images.empty());
  ViewDraw draw;
  f->viewportDraw(&draw);
  ASSERT_EQ(draw.images.size(), 1u);
  EXPECT_TRUE(draw.images[0].origin.isEqualTo(OdGePoint3d(100, 200, 0)));
  EXPECT_TRUE(draw.images[0].u.isEqualTo(OdGeVector3d(2, 0, 0)));
  EXPECT_TRUE(draw.images[0].v.isEqualTo(OdGeVector3d(0, 3, 0)));
  EXPECT_EQ(draw.images[0].width, 4u);
  EXPECT_EQ(draw.images[0].height, 2u);
  EXPECT_TRUE(draw.images[0].boundary.empty());

  // With clipping on, the first boundary loop clips, in pixels.
  OdGePoint2dArray loop;
  for (const OdGePoint2d& p : {OdGePoint2d(102, 203), OdGePoint2d(106, 203), OdGePoint2d(106, 206)})
    loop.push_back(p);
  ASSERT_TRUE(f->addClipBoundaryFromPoints(loop));
  ASSERT_EQ(f->setClipOn(true), eOk);
  ViewDraw clipped;
  f->viewportDraw(&clipped);
  ASSERT_EQ(clipped.images.size(), 1u);
  ASSERT_GE(clipped.images[0].boundary.size(), 3u);
  EXPECT_TRUE(clipped.images[0].boundary[0].isEqualTo(OdGePoint2d(1, 1)));
  EXPECT_TRUE(clipped.images[0].boundary[1].isEqualTo(OdGePoint2d(3, 1)));
}

TEST_F(RasterFrameDraw, WithoutTheFileNothingIsDrawnAndNothingFails)
{
  OdSmartPtr<OdDgRasterFrame> f = placedFrame(L"file://D:\\dataset\\override\\raster.jpg");
  ViewDraw draw;
  f->viewportDraw(&draw);
  EXPECT_TRUE(draw.images.empty());
  EXPECT_TRUE(f->imageCache().loadFailed);
  // The failure is remembered until the name changes.
  writeBmp(folder / "raster.jpg.bmp", 1, 1, 0, 0, 0);
  f->viewportDraw(&draw);
  EXPECT_TRUE(draw.images.empty());
  writeBmp(folder / "other.bmp", 2, 2, 0, 255, 0);
  f->setFileName(OdString(L"other.bmp"));
  f->viewportDraw(&draw);
  ASSERT_EQ(draw.images.size(), 1u);
  EXPECT_EQ(draw.images[0].width, 2u);
}
