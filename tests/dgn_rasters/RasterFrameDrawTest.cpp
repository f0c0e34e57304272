// A raster frame draws the image its file name names when the file lies
// beside the drawing, at the frame's placement; without the file nothing
// is drawn and nothing fails.
#include <gtest/gtest.h>

#include <functional>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgViewportDraw.h"
#include "RasterDrawFixture.h"
#include "OdGeMatrix3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGiWorldDrawDummy.h"
#include "OdMemoryStream.h"
#include "elements/DgOwnRecordElements.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterImageDraw.h"
#include "elements/DgLayerOverrides.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdRxObjectImpl.h"
#include "OdError.h"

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

  static Drawn of(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
                  const OdGePoint2d* boundary, OdUInt32 count)
  {
    Drawn d{origin, u, v, img ? img->pixelWidth() : 0, img ? img->pixelHeight() : 0, {}};
    if (boundary)
      d.boundary.assign(boundary, boundary + count);
    return d;
  }
};

// Measures: keeps the images and outlines it is given.
class ImageDraw : public OdGiWorldDraw_Dummy
{
public:
  std::vector<Drawn> images;
  std::vector<std::vector<OdGePoint3d>> polylines, polygons;
  OdGiRegenType type = kOdGiStandardDisplay;
  void polygon(OdInt32 n, const OdGePoint3d* p) override { polygons.emplace_back(p, p + n); }
  OdGiRegenType regenType() const override { return type; }
  void polyline(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    polylines.emplace_back(p, p + n);
  }
  void image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
             const OdGePoint2d* boundary, OdUInt32 count) override
  {
    images.push_back(Drawn::of(origin, u, v, img, boundary, count));
  }
};

// A view without bounds that keeps the images it is given: the images
// are drawn per view.
class ViewDraw : public dgntest::ViewportDraw
{
public:
  std::vector<Drawn> images;
  void image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
             const OdGePoint2d* boundary, OdUInt32 count) override
  {
    images.push_back(Drawn::of(origin, u, v, img, boundary, count));
  }
};

class RasterFrameDraw : public rastertest::ModelBesideImages
{
protected:
  RasterFrameDraw() : ModelBesideImages("vt_raster_frame_draw_") {}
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
  // Measured, the frame loads its image and gives its region: 4 x 2
  // pixels of 2 x 3 from (100, 200).
  ImageDraw measure;
  measure.type = kOdGiForExtents;
  EXPECT_TRUE(f->worldDraw(&measure));
  EXPECT_TRUE(measure.images.empty());
  EXPECT_NE(f->imageCache().image, nullptr);
  ASSERT_EQ(measure.polygons.size(), 1u);
  ASSERT_EQ(measure.polygons[0].size(), 4u);
  EXPECT_TRUE(measure.polygons[0][2].isEqualTo(OdGePoint3d(108, 206, 0)));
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

namespace
{
// Traits that carry drawing data, as a vectorizer's do.
class AuxTraits : public OdGiDummySubEntityTraits
{
public:
  OdGiAuxiliaryDataPtr aux;
  OdGiAuxiliaryData* auxData() const override { return aux.get(); }
};

class AuxViewDraw : public ViewDraw
{
public:
  mutable AuxTraits auxTraits;
  OdGiSubEntityTraits& subEntityTraits() const override { return auxTraits; }
};

// Measures with traits that carry drawing data.
class AuxMeasure : public ImageDraw
{
public:
  AuxMeasure() { type = kOdGiForExtents; }
  mutable AuxTraits auxTraits;
  OdGiSubEntityTraits& subEntityTraits() const override { return auxTraits; }
};

OdResult codeOfDrawing(const std::function<void()>& draw)
{
  try
  {
    draw();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace

// The frame's level is the one the drawing shows: a drawing whose level
// overrides put another kind of record in its place is refused.
TEST_F(RasterFrameDraw, TheLevelIsTakenAsTheDrawingTranslatesIt)
{
  writeBmp(folder / "level.bmp", 2, 2, 0, 0, 255);
  OdSmartPtr<OdDgRasterFrame> f = placedFrame(L"level.bmp");
  if (f->getLevelId().isNull())
    f->setLevelEntryId(64);
  const OdDgElementId level = f->getLevelId();
  ASSERT_FALSE(level.isNull());

  OdGiAuxDataForDgDatabasePtr aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  OdGiLayerOverridesForDgDatabasePtr overrides = OdRxObjectImpl<OdGiLayerOverridesForDgDatabase>::createObject();
  aux->setLayerOverrides(overrides.get());
  AuxViewDraw plain;
  plain.auxTraits.aux = aux;
  f->viewportDraw(&plain);
  EXPECT_EQ(plain.images.size(), 1u);

  // The level translated onto the frame itself: not a level.
  overrides->set(level, f->elementId());
  AuxViewDraw refused;
  refused.auxTraits.aux = aux;
  OdResult code = eOk;
  try
  {
    f->viewportDraw(&refused);
  }
  catch (const OdError& e)
  {
    code = e.code();
  }
  EXPECT_EQ(code, eNotThatKindOfClass);
  EXPECT_TRUE(refused.images.empty());

  // Measured, the frame is refused the same way before it adds anything.
  AuxMeasure refusedMeasure;
  refusedMeasure.auxTraits.aux = aux;
  EXPECT_EQ(codeOfDrawing([&] { f->worldDraw(&refusedMeasure); }), eNotThatKindOfClass);
  EXPECT_TRUE(refusedMeasure.polygons.empty());

  // Onto a level of the table: drawn and measured as before.
  overrides->set(level, level);
  AuxViewDraw kept;
  kept.auxTraits.aux = aux;
  f->viewportDraw(&kept);
  EXPECT_EQ(kept.images.size(), 1u);
  AuxMeasure keptMeasure;
  keptMeasure.auxTraits.aux = aux;
  EXPECT_EQ(codeOfDrawing([&] { EXPECT_TRUE(f->worldDraw(&keptMeasure)); }), eOk);
  EXPECT_EQ(keptMeasure.polygons.size(), 1u);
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

TEST_F(RasterFrameDraw, AnUnloadStandsUntilALoadWhileAMissingFileIsLookedForAgain)
{
  // A frame of its own: its image holder is not its attachment's.
  OdSmartPtr<OdDgRasterFrame> f = placedFrame(L"late.bmp");
  EXPECT_EQ(f->getImage(), nullptr);
  // The file comes after the first try: the frame's image asks the loader
  // once more and finds it.
  writeBmp(folder / "late.bmp", 3, 2, 0, 0, 255);
  ASSERT_NE(f->getImage(), nullptr);
  EXPECT_EQ(f->getImage()->pixelWidth(), 3u);

  // Unloaded, nothing loads though the file is there: neither a draw nor
  // the image nor its size.
  f->unloadImage();
  EXPECT_TRUE(f->imageCache().unloadRequested);
  EXPECT_EQ(f->getImage(), nullptr);
  ViewDraw draw;
  f->viewportDraw(&draw);
  EXPECT_TRUE(draw.images.empty());
  OdUInt32 w = 0, h = 0;
  f->getImageSize(w, h);
  EXPECT_EQ(w, 0u);
  // Loading withdraws the request.
  EXPECT_EQ(f->loadImage(), eOk);
  EXPECT_FALSE(f->imageCache().unloadRequested);
  f->viewportDraw(&draw);
  ASSERT_EQ(draw.images.size(), 1u);

  // Another name withdraws it as well.
  f->unloadImage();
  writeBmp(folder / "next.bmp", 2, 2, 0, 255, 0);
  f->setFileName(OdString(L"next.bmp"));
  EXPECT_FALSE(f->imageCache().unloadRequested);
  ASSERT_NE(f->getImage(), nullptr);
  EXPECT_EQ(f->getImage()->pixelWidth(), 2u);
}

TEST_F(RasterFrameDraw, AnAttachmentsUnloadIsNotAFailedLoad)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  a->setDatabaseDefaults(db.get());
  a->setFileName(OdString(L"held.bmp"));
  // A missing file is tried once; asking to load tries again.
  EXPECT_EQ(a->getImage(), nullptr);
  EXPECT_TRUE(a->imageCache().loadFailed);
  writeBmp(folder / "held.bmp", 5, 1, 255, 255, 0);
  EXPECT_EQ(a->loadImage(), eOk);
  EXPECT_FALSE(a->imageCache().loadFailed);
  // Unloading keeps the image out until the next load, and is told apart
  // from a failed load.
  a->unloadImage();
  EXPECT_TRUE(a->imageCache().unloadRequested);
  EXPECT_FALSE(a->imageCache().loadFailed);
  EXPECT_EQ(a->getImage(), nullptr);
  OdUInt32 w = 9, h = 9;
  a->getImageSize(w, h);
  EXPECT_EQ(w, 9u);
  EXPECT_EQ(a->loadImage(), eOk);
  a->getImageSize(w, h);
  EXPECT_EQ(w, 5u);
  EXPECT_EQ(h, 1u);
}

TEST_F(RasterFrameDraw, SavingFramesWhoseImagesAreMissingOrUnreadableFailsNothingAndEnds)
{
  // Frames made here, measured by their images while the drawing is
  // written: missing files, a file that is no image, an attachment's
  // pair; each is looked for a bounded number of times.
  std::ofstream(folder / "broken.bmp") << "not an image";
  std::vector<OdSmartPtr<OdDgRasterFrame>> frames;
  for (int i = 0; i < 40; ++i)
    frames.push_back(placedFrame(i % 2 ? L"broken.bmp" : L"file://D:\\gone\\missing.jpg"));
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  a->setDatabaseDefaults(db.get());
  a->setFileName(OdString(L"missing.png"));
  a->setExtent(OdGePoint2d(10, 5));
  model->addElement(a.get());
  ASSERT_FALSE(a->getRasterFrameId().isNull());
  const auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 3; ++pass)
  {
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
    EXPECT_NO_THROW(db->writeFile(stream.get()));
    EXPECT_GT(stream->length(), 0u);
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
  for (const auto& f : frames)
    EXPECT_EQ(f->getImage(), nullptr);
  EXPECT_EQ(a->getImage(), nullptr);
}

TEST_F(RasterFrameDraw, MeasuredTheClippedRegionLiesWhereTheClipLoopDoes)
{
  // 4 x 2 pixels of 2 x 3 from (100, 200); a triangle in the image's
  // upper left quarter.
  writeBmp(folder / "raster.bmp", 4, 2, 255, 0, 0);
  OdSmartPtr<OdDgRasterFrame> f = placedFrame(L"raster.bmp");
  OdGePoint2dArray loop;
  for (const OdGePoint2d& p : {OdGePoint2d(100, 203), OdGePoint2d(104, 206), OdGePoint2d(100, 206)})
    loop.push_back(p);
  ASSERT_TRUE(f->addClipBoundaryFromPoints(loop));
  ImageDraw measure;
  measure.type = kOdGiForExtents;
  EXPECT_TRUE(f->worldDraw(&measure));
  ASSERT_EQ(measure.polygons.size(), 1u);
  bool apex = false;
  for (const OdGePoint3d& p : measure.polygons[0])
  {
    EXPECT_GE(p.x, 100 - 1e-6);
    EXPECT_LE(p.y, 206 + 1e-6);
    EXPECT_GE(p.y - 203 + 1e-6, (p.x - 100) * 0.75) << p.x << " " << p.y;
    apex = apex || p.isEqualTo(OdGePoint3d(104, 206, 0));
  }
  EXPECT_TRUE(apex);
}
