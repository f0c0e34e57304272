// A raster frame draws its image by its own fields: placement (turned
// back to the axes with ignore-rotation), tones, tint, clip switch and the
// pick region of its visible part.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/DgViewportDraw.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGiRasterImagePixels.h"
#include "OdGiRasterTransformers.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgArcElements.h"
#include "references/DgRasterImageDraw.h"

namespace
{
struct Raster
{
  OdGePoint3d origin;
  OdGeVector3d u, v;
  const OdGiRasterImage* image = nullptr;
  std::size_t boundary = 0;
  std::vector<OdGePoint2d> boundaryPoints;
  double brightness = 0, contrast = 0;
};

class FrameRecorder : public dgntest::ViewportDraw
{
public:
  std::vector<Raster> rasters;
  std::vector<std::vector<OdGePoint3d>> polygons;
  double drawDeviation = 0.0;
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return drawDeviation; }
  void polygon(OdInt32 n, const OdGePoint3d* p) override { polygons.emplace_back(p, p + n); }
  void rasterImage(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                   const OdGiRasterImage* img, const OdGePoint2d* boundary, OdUInt32 count, bool, double brightness,
                   double contrast, double) override
  {
    Raster r{origin, u, v, img, count, {}, brightness, contrast};
    if (boundary)
      r.boundaryPoints.assign(boundary, boundary + count);
    rasters.push_back(r);
  }
};

class RasterFrameViewDraw : public dbtest::FreshModel
{
protected:
  // A frame of its own (no attachment) whose image is 4 x 2 pixels.
  OdSmartPtr<OdDgRasterFrame> frameWithImage(const OdGeVector3d& u, const OdGeVector3d& v)
  {
    OdSmartPtr<OdDgRasterFrame> f = OdDgRasterFrame::createObject();
    model->addElement(f.get());
    f->setOrientation(OdGePoint3d(10, 20, 0), u, v);
    f->setFileName(OdString("held.bmp"));
    f->imageCache().setImage(OdGiRasterImagePixels::create(4, 2, 24));
    return f;
  }
};
} // namespace

TEST_F(RasterFrameViewDraw, IgnoreRotationLaysTheImageAlongTheAxes)
{
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  OdSmartPtr<OdDgRasterFrame> f = frameWithImage(OdGeVector3d(2 * c, 2 * s, 0), OdGeVector3d(-3 * s, 3 * c, 0));
  FrameRecorder turned;
  f->viewportDraw(&turned);
  ASSERT_EQ(turned.rasters.size(), 1u);
  EXPECT_TRUE(turned.rasters[0].u.isEqualTo(OdGeVector3d(2 * c, 2 * s, 0)));
  ASSERT_EQ(f->setIgnoreRotation(true), eOk);
  FrameRecorder straight;
  f->viewportDraw(&straight);
  ASSERT_EQ(straight.rasters.size(), 1u);
  EXPECT_TRUE(straight.rasters[0].u.isEqualTo(OdGeVector3d(2, 0, 0)));
  EXPECT_TRUE(straight.rasters[0].v.isEqualTo(OdGeVector3d(0, 3, 0)));
}

TEST_F(RasterFrameViewDraw, WithoutClipsThePickRegionIsTheWholeImage)
{
  OdSmartPtr<OdDgRasterFrame> f = frameWithImage(OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0));
  ASSERT_EQ(f->setContrast(-1.0), eOk);
  ASSERT_EQ(f->setBrightness(1.0), eOk);
  ASSERT_EQ(f->setTintColorIndex(0), eOk);
  FrameRecorder draw;
  f->viewportDraw(&draw);
  ASSERT_EQ(draw.rasters.size(), 1u);
  EXPECT_EQ(draw.rasters[0].boundary, 0u);
  EXPECT_EQ(draw.rasters[0].contrast, 0.0);
  EXPECT_EQ(draw.rasters[0].brightness, 100.0);
  // Tint index 0: the image itself.
  EXPECT_EQ(draw.rasters[0].image, f->getImage().get());
  ASSERT_EQ(draw.polygons.size(), 1u);
  ASSERT_EQ(draw.polygons[0].size(), 4u);
  EXPECT_TRUE(draw.polygons[0][2].isEqualTo(OdGePoint3d(18, 26, 0)));
  EXPECT_EQ(draw.traits.transparency().alpha(), 255);
}

TEST_F(RasterFrameViewDraw, ClipSwitchOffDrawsTheWholeImageButPicksTheClippedPart)
{
  OdSmartPtr<OdDgRasterFrame> f = frameWithImage(OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0));
  OdGePoint2dArray loop;
  for (const OdGePoint2d& p : {OdGePoint2d(12, 23), OdGePoint2d(16, 23), OdGePoint2d(16, 26), OdGePoint2d(12, 26)})
    loop.push_back(p);
  ASSERT_TRUE(f->addClipBoundaryFromPoints(loop));
  FrameRecorder off;
  f->viewportDraw(&off);
  ASSERT_EQ(off.rasters.size(), 1u);
  EXPECT_EQ(off.rasters[0].boundary, 0u);
  ASSERT_EQ(off.polygons.size(), 1u);
  // The pick region is the clip loop itself, where it lies.
  for (const OdGePoint3d& p : off.polygons[0])
  {
    EXPECT_GE(p.x, 12.0 - 1e-6);
    EXPECT_LE(p.x, 16.0 + 1e-6);
    EXPECT_GE(p.y, 23.0 - 1e-6);
    EXPECT_LE(p.y, 26.0 + 1e-6);
  }
  ASSERT_EQ(f->setClipOn(true), eOk);
  FrameRecorder on;
  f->viewportDraw(&on);
  ASSERT_EQ(on.rasters.size(), 1u);
  EXPECT_GE(on.rasters[0].boundary, 4u);
}

TEST_F(RasterFrameViewDraw, AFrameWithoutNameOrImageDrawsNothing)
{
  OdSmartPtr<OdDgRasterFrame> f = frameWithImage(OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0));
  f->setFileName(OdString());
  FrameRecorder draw;
  f->viewportDraw(&draw);
  EXPECT_TRUE(draw.rasters.empty());
  EXPECT_TRUE(draw.polygons.empty());
}

TEST_F(RasterFrameViewDraw, BoundaryAndPickRegionLieWhereTheClipLoopDoes)
{
  // 4 x 2 pixels of 2 x 3 from (10, 20): the image covers (10, 20) to
  // (18, 26). A triangle in its upper left quarter: nothing in it is
  // symmetric about the image's middle row.
  OdSmartPtr<OdDgRasterFrame> f = frameWithImage(OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0));
  OdGePoint2dArray loop;
  for (const OdGePoint2d& p : {OdGePoint2d(10, 23), OdGePoint2d(14, 26), OdGePoint2d(10, 26)})
    loop.push_back(p);
  ASSERT_TRUE(f->addClipBoundaryFromPoints(loop));
  ASSERT_EQ(f->setClipOn(true), eOk);
  FrameRecorder draw;
  f->viewportDraw(&draw);
  ASSERT_EQ(draw.rasters.size(), 1u);
  const Raster& r = draw.rasters[0];
  ASSERT_GE(r.boundaryPoints.size(), 3u);
  const auto inTriangle = [](const OdGePoint3d& p) {
    // x >= 10, y <= 26 and y - 23 >= (x - 10) * 3 / 4.
    return p.x >= 10 - 1e-6 && p.y <= 26 + 1e-6 && (p.y - 23) + 1e-6 >= (p.x - 10) * 0.75;
  };
  // The raster primitive counts rows from the image's top: pixel (x, y)
  // lies at origin + u x + v (height - y).
  const double height = r.image->pixelHeight();
  for (const OdGePoint2d& b : r.boundaryPoints)
  {
    const OdGePoint3d w = r.origin + r.u * b.x + r.v * (height - b.y);
    EXPECT_TRUE(inTriangle(w)) << b.x << " " << b.y << " -> " << w.x << " " << w.y;
  }
  // The pick region lies there too, and reaches the loop's corners.
  ASSERT_EQ(draw.polygons.size(), 1u);
  bool top = false, corner = false;
  for (const OdGePoint3d& p : draw.polygons[0])
  {
    EXPECT_TRUE(inTriangle(p)) << p.x << " " << p.y;
    top = top || p.isEqualTo(OdGePoint3d(14, 26, 0));
    corner = corner || p.isEqualTo(OdGePoint3d(10, 23, 0));
  }
  EXPECT_TRUE(top);
  EXPECT_TRUE(corner);
}

TEST_F(RasterFrameViewDraw, ClipCurvesAreStrokedToTheDrawingsDeviation)
{
  // A 100 x 100 pixel image of unit pixels clipped by a circle: a finer
  // deviation gives a boundary of more points, none gives half a pixel.
  OdSmartPtr<OdDgRasterFrame> f = OdDgRasterFrame::createObject();
  model->addElement(f.get());
  f->setOrientation(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  f->setFileName(OdString("held.bmp"));
  f->imageCache().setImage(OdGiRasterImagePixels::create(100, 100, 24));
  OdSmartPtr<OdDgEllipse2d> circle = OdDgEllipse2d::createObject();
  circle->setPrimaryAxis(40.0);
  circle->setSecondaryAxis(40.0);
  circle->setOrigin(OdGePoint2d(50, 50));
  ASSERT_TRUE(f->addClipBoundaryElement(circle.get()));
  ASSERT_EQ(f->setClipOn(true), eOk);
  const auto points = [&](double deviation) {
    FrameRecorder draw;
    draw.drawDeviation = deviation;
    f->viewportDraw(&draw);
    EXPECT_EQ(draw.rasters.size(), 1u);
    return draw.rasters.empty() ? std::size_t(0) : draw.rasters[0].boundaryPoints.size();
  };
  const std::size_t coarse = points(2.0), fine = points(0.01), none = points(0.0);
  EXPECT_GT(coarse, 3u);
  EXPECT_GT(fine, coarse);
  EXPECT_GT(none, coarse);
  EXPECT_LT(none, fine);
  // A deviation far below a pixel is held at a thousandth of one.
  EXPECT_EQ(points(1e-12), points(1e-3));
}
