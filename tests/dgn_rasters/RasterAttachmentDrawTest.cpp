// How raster attachments and raster frames draw: an attachment with a
// frame leaves the image to the frame; one without draws it itself, placed,
// clipped, recoloured and toned as stored; a missing image draws nothing
// and fails nothing. The two-colour and tint wrappers recolour without
// copying pixels.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgViewportDraw.h"
#include "RasterDrawFixture.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGiRasterImagePixels.h"
#include "OdGiRasterTransformers.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgColorTableElement.h"
#include "models/DgViewClasses.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterDrawKit.h"

namespace fs = std::filesystem;

namespace
{
void writeImage(const fs::path& path, int w, int h, FREE_IMAGE_FORMAT format)
{
  FIBITMAP* b = FreeImage_Allocate(w, h, 24, 0, 0, 0);
  ASSERT_NE(b, nullptr);
  for (int y = 0; y < h; ++y)
  {
    BYTE* row = FreeImage_GetScanLine(b, y);
    for (int x = 0; x < w; ++x)
    {
      row[x * 3 + FI_RGBA_RED] = 200;
      row[x * 3 + FI_RGBA_GREEN] = 100;
      row[x * 3 + FI_RGBA_BLUE] = 50;
    }
  }
  const bool saved = FreeImage_Save(format, b, path.string().c_str(), 0);
  FreeImage_Unload(b);
  ASSERT_TRUE(saved);
}

struct Raster
{
  OdGePoint3d origin;
  OdGeVector3d u, v;
  const OdGiRasterImage* image = nullptr;
  // A two-colour wrapper lives only while it is drawn: a copy of it, taken
  // then, is what the checks read.
  std::shared_ptr<OdGiBitonalRasterTransformer> bitonal;
  std::vector<OdGePoint2d> boundary;
  bool transparent = false;
  double brightness = 0, contrast = 0, fade = -1;
};

struct Outline
{
  std::vector<OdGePoint3d> points;
  OdUInt8 alpha = 255;
  bool selectionOnly = false;
};

// A viewport drawing without a DGN context that keeps what it is given.
class Recorder : public dgntest::ViewportDraw
{
public:
  std::vector<Raster> rasters;
  std::vector<Outline> outlines;
  // Wrappers are made per draw: what they show is read while drawing.
  std::vector<OdUInt32> firstPixel;
  void polyline(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    keepOutline(n, p);
  }
  void polygon(OdInt32 n, const OdGePoint3d* p) override { keepOutline(n, p); }
  void rasterImage(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                   const OdGiRasterImage* img, const OdGePoint2d* boundary, OdUInt32 count, bool transparent,
                   double brightness, double contrast, double fade) override
  {
    Raster r{origin, u, v, img, nullptr, {}, transparent, brightness, contrast, fade};
    if (const auto* wrapper = dynamic_cast<const OdGiBitonalRasterTransformer*>(img))
      r.bitonal = std::make_shared<OdGiBitonalRasterTransformer>(*wrapper);
    if (boundary)
      r.boundary.assign(boundary, boundary + count);
    rasters.push_back(r);
    firstPixel.push_back(img ? img->pixelAt(0, 0) : 0);
  }

private:
  void keepOutline(OdInt32 n, const OdGePoint3d* p)
  {
    outlines.push_back(Outline{std::vector<OdGePoint3d>(p, p + n), traits.transparency().alpha(),
                               traits.selectionGeom()});
  }
};

std::shared_ptr<OdGiRasterImagePixels> twoColorImage()
{
  // Pixel 0 entry 0 (white), pixel 1 entry 1 (black).
  auto image = OdGiRasterImagePixels::create(2, 1, 1, {0xFFFFFF, 0x000000});
  image->scanLine(0)[0] = 0x40;
  return image;
}

// The image of twoColorImage drawn red on blue: the one raster's wrapper
// gets the darker palette entry (black) first and white second, the
// traits show red with blue filled behind.
void expectRedOnBlue(const Recorder& draw)
{
  ASSERT_EQ(draw.rasters.size(), 1u);
  const auto* bitonal = draw.rasters[0].bitonal.get();
  ASSERT_NE(bitonal, nullptr);
  EXPECT_EQ(bitonal->imageSource(), 2);
  EXPECT_EQ(bitonal->firstColor(), 0x000000u);
  EXPECT_EQ(bitonal->secondColor(), 0xFFFFFFu);
  EXPECT_EQ(draw.traits.trueColor().red(), 255);
  EXPECT_EQ(draw.traits.trueColor().blue(), 0);
  EXPECT_EQ(draw.traits.drawFlags() & 0x8000, 0x8000u);
  EXPECT_EQ(draw.traits.secondaryTrueColor().blue(), 255);
}
} // namespace

TEST(RasterTransformers, TwoColorsShowTheDarkerEntryInTheFirstColour)
{
  auto image = twoColorImage();
  OdGiBitonalRasterTransformer t;
  EXPECT_EQ(t.imageSource(), 0);
  ASSERT_EQ(t.setOriginal(image, 0xFF0000, 0x0000FF, false), eOk);
  EXPECT_EQ(t.darkerEntry(), 1u);
  EXPECT_EQ(t.pixelAt(0, 0), 0x0000FFu);
  EXPECT_EQ(t.pixelAt(1, 0), 0xFF0000u);
  EXPECT_FALSE(t.isTransparentAt(0, 0));
  OdUInt8 pal[8] = {};
  t.paletteData(pal);
  // Entry 1 (the darker) in the first colour, blue-green-red.
  EXPECT_EQ(pal[6], 0xFF);
  EXPECT_EQ(pal[4], 0x00);
  EXPECT_EQ(pal[0], 0xFF);
  EXPECT_EQ(t.pixelWidth(), 2u);
  // With the switch the lighter entry is transparent.
  ASSERT_EQ(t.setOriginal(image, 0xFF0000, 0x0000FF, true), eOk);
  EXPECT_TRUE(t.isTransparentAt(0, 0));
  EXPECT_FALSE(t.isTransparentAt(1, 0));
  // A tie counts the first entry as the darker.
  auto same = OdGiRasterImagePixels::create(1, 1, 1, {0x808080, 0x808080});
  ASSERT_EQ(t.setOriginal(same, 1, 2, false), eOk);
  EXPECT_EQ(t.darkerEntry(), 0u);
  // Anything but exactly two entries is refused and nothing is kept.
  OdGiBitonalRasterTransformer refused;
  EXPECT_EQ(refused.setOriginal(OdGiRasterImagePixels::create(1, 1, 8, {0, 1, 2}), 0, 1, false), eNotApplicable);
  EXPECT_EQ(refused.setOriginal(OdGiRasterImagePixels::create(1, 1, 24), 0, 1, false), eNotApplicable);
  EXPECT_EQ(refused.setOriginal(nullptr, 0, 1, false), eNotApplicable);
  EXPECT_EQ(refused.original(), nullptr);
  EXPECT_EQ(refused.pixelAt(0, 0), 0u);
}

TEST(RasterTransformers, TintMultipliesEachChannel)
{
  auto image = OdGiRasterImagePixels::create(1, 1, 24);
  OdUInt8* row = image->scanLine(0);
  row[0] = 40;  // blue
  row[1] = 100; // green
  row[2] = 200; // red
  const struct
  {
    double r, g, b;
    OdUInt32 expected;
  } cases[] = {
      {1, 1, 1, 0xC86428},
      {1, 0, 0, 0xC80000},
      {0.5, 0.5, 0.5, 0x643214},
      {2, -1, 1, 0xC80028}, // brought within 0 to 1
  };
  for (const auto& c : cases)
  {
    OdGiTintRasterTransformer t;
    ASSERT_EQ(t.setOriginal(image, c.r, c.g, c.b), eOk);
    EXPECT_EQ(t.pixelAt(0, 0), c.expected) << c.r << " " << c.g << " " << c.b;
    // The rows come from the pixels, tinted.
    std::vector<OdUInt8> bytes(t.scanLineSize());
    t.scanLines(bytes.data(), 0, 1);
    EXPECT_EQ(bytes[2], OdUInt8(c.expected >> 16));
  }
  // A palette image is tinted through its palette.
  OdGiTintRasterTransformer p;
  ASSERT_EQ(p.setOriginal(twoColorImage(), 0, 1, 1), eOk);
  OdUInt8 pal[8] = {};
  p.paletteData(pal);
  EXPECT_EQ(pal[0], 0xFF);
  EXPECT_EQ(pal[2], 0x00);
  EXPECT_EQ(OdGiTintRasterTransformer().setOriginal(nullptr, 1, 1, 1), eNotApplicable);
}

TEST(RasterTransformers, TintClaimsTheCountItsPaletteBytesWereLaidOutFor)
{
  // 1000 entries of four bytes claimed: more than a pixel can index, but a
  // reader of the tinted palette steps through it by size over count.
  class Many : public OdGiRasterImage, public OdGiRasterImageLayout
  {
  public:
    OdUInt32 pixelWidth() const override { return 1; }
    OdUInt32 pixelHeight() const override { return 1; }
    OdUInt32 colorDepth() const override { return 8; }
    OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0; }
    OdUInt32 paletteDataSize() const override { return 4000; }
    void paletteData(OdUInt8* bytes) const override { std::fill(bytes, bytes + 4000, OdUInt8(0x80)); }
    OdUInt32 paletteEntryCount() const override { return 1000; }
    PixelFormat pixelFormat() const override { return defaultPixelFormat(8); }
  };
  OdGiTintRasterTransformer t;
  ASSERT_EQ(t.setOriginal(std::make_shared<Many>(), 1, 0, 1), eOk);
  ASSERT_EQ(t.paletteEntryCount(), 1000u);
  EXPECT_EQ(t.paletteDataSize() / t.paletteEntryCount(), 4u);
  std::vector<OdUInt8> pal(t.paletteDataSize());
  t.paletteData(pal.data());
  // The entries a pixel can index are tinted at four-byte steps, green gone.
  EXPECT_EQ(pal[1], 0);
  EXPECT_EQ(pal[4 * 255 + 1], 0);
  EXPECT_EQ(pal[4 * 256 + 1], 0x80);
}

TEST(RasterTransformers, TintKeepsThePaletteLayoutOfItsOriginal)
{
  // Two palette entries of three bytes each, red first.
  class RedFirst : public OdGiRasterImage, public OdGiRasterImageLayout
  {
  public:
    OdUInt32 pixelWidth() const override { return 2; }
    OdUInt32 pixelHeight() const override { return 1; }
    OdUInt32 colorDepth() const override { return 8; }
    OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0; }
    OdUInt32 paletteDataSize() const override { return 6; }
    void paletteData(OdUInt8* bytes) const override
    {
      const OdUInt8 entries[6] = {200, 100, 40, 10, 20, 30};
      std::copy(entries, entries + 6, bytes);
    }
    OdUInt32 paletteEntryCount() const override { return 2; }
    PixelFormat pixelFormat() const override
    {
      PixelFormat f;
      f.firstOffset = 0;
      f.thirdOffset = 16;
      return f;
    }
  };
  OdGiTintRasterTransformer t;
  ASSERT_EQ(t.setOriginal(std::make_shared<RedFirst>(), 0, 1, 0.5), eOk);
  EXPECT_EQ(t.paletteEntryCount(), 2u);
  EXPECT_EQ(t.pixelFormat().firstOffset, 0);
  OdUInt8 pal[6] = {};
  t.paletteData(pal);
  const OdUInt8 expected[6] = {0, 100, 20, 0, 20, 15};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(pal[i], expected[i]) << i;
  // True colours come out laid out anew, whatever the original said.
  auto rgb = OdGiRasterImagePixels::create(1, 1, 24);
  OdGiTintRasterTransformer tinted;
  ASSERT_EQ(tinted.setOriginal(rgb, 1, 1, 1), eOk);
  EXPECT_EQ(tinted.pixelFormat().firstOffset, 16);
  EXPECT_EQ(tinted.pixelFormat().bitsPerPixel, 24);
}

TEST(RasterTransformers, TintReadsThePaletteOrderFromThePixelFormatAndBoundsTheEntryCount)
{
  // Entries red first where the pixel format's first channel starts the
  // pixel, blue first otherwise.
  class Palette : public OdGiRasterImage, public OdGiRasterImageLayout
  {
  public:
    OdUInt32 claimed = 2;
    bool redFirst = true;
    OdUInt32 pixelWidth() const override { return 2; }
    OdUInt32 pixelHeight() const override { return 1; }
    OdUInt32 colorDepth() const override { return 8; }
    OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0; }
    OdUInt32 paletteDataSize() const override { return 6; }
    void paletteData(OdUInt8* bytes) const override
    {
      const OdUInt8 entries[6] = {200, 100, 40, 10, 20, 30};
      std::copy(entries, entries + 6, bytes);
    }
    OdUInt32 paletteEntryCount() const override { return claimed; }
    PixelFormat pixelFormat() const override
    {
      PixelFormat f;
      if (redFirst)
      {
        f.firstOffset = 0;
        f.thirdOffset = 16;
      }
      return f;
    }
  };
  const struct
  {
    const char* what;
    OdUInt32 claimed;
    bool redFirst;
    OdUInt32 entries;
    OdUInt8 expected[6];
  } cases[] = {
      // Red zeroed, blue halved.
      {"red first", 2, true, 2, {0, 100, 20, 0, 20, 15}},
      {"blue first", 2, false, 2, {100, 100, 0, 5, 20, 0}},
      // More entries than six bytes hold colours for: two of three bytes.
      {"count past the palette", 1000, true, 2, {0, 100, 20, 0, 20, 15}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    auto image = std::make_shared<Palette>();
    image->claimed = c.claimed;
    image->redFirst = c.redFirst;
    OdGiTintRasterTransformer t;
    ASSERT_EQ(t.setOriginal(image, 0, 1, 0.5), eOk);
    EXPECT_EQ(t.paletteEntryCount(), c.entries);
    EXPECT_EQ(t.pixelFormat().firstOffset, c.redFirst ? 0 : 16);
    OdUInt8 pal[6] = {};
    t.paletteData(pal);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(pal[i], c.expected[i]) << i;
  }
}

TEST(RasterDrawKit, OnlyTheLowerCasePdfEndingIsAPdfName)
{
  const struct
  {
    const char* name;
    bool pdf;
  } cases[] = {{"plan.pdf", true},   {"PLAN.pdf", true}, {".pdf", true},        {"PLAN.PDF", false},
               {"plan.Pdf", false},  {"plan.pdF", false}, {"plan.pdfx", false}, {"pdf", false},
               {"", false},          {"raster.jpg", false}};
  for (const auto& c : cases)
    EXPECT_EQ(odDgRasterIsPdfName(OdString(c.name)), c.pdf) << c.name;
}

TEST(RasterDrawKit, PalettesAreReadWithinTheirSize)
{
  OdUInt32 c0 = 1, c1 = 1;
  odDgRasterTwoColors(*twoColorImage(), c0, c1);
  EXPECT_EQ(c0, 0xFFFFFFu);
  EXPECT_EQ(c1, 0x000000u);
  // One entry only, or none: black and white.
  odDgRasterTwoColors(*OdGiRasterImagePixels::create(1, 1, 1, {0x123456}), c0, c1);
  EXPECT_EQ(c0, 0x000000u);
  EXPECT_EQ(c1, 0xFFFFFFu);
  odDgRasterTwoColors(*OdGiRasterImagePixels::create(1, 1, 24), c0, c1);
  EXPECT_EQ(c0, 0x000000u);
  EXPECT_EQ(c1, 0xFFFFFFu);
}

TEST(RasterDrawKit, ClipLoopsOfBoundariesAndMasks)
{
  std::vector<OdGePoint2d> boundary;
  std::vector<std::vector<OdGePoint3d>> polygons;
  // No loops: the whole image, no boundary.
  odDgRasterClipLoops(boundary, 10, 5, {}, {}, polygons, false);
  EXPECT_TRUE(boundary.empty());
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].size(), 5u);
  EXPECT_TRUE(polygons[0][2].isEqualTo(OdGePoint3d(10, 5, 0)));
  // A loop outside the image cuts it all away: no boundary either.
  const std::vector<OdGePoint2d> outside = {OdGePoint2d(20, 20), OdGePoint2d(30, 20), OdGePoint2d(30, 30)};
  odDgRasterClipLoops(boundary, 10, 5, {outside}, {}, polygons, false);
  EXPECT_TRUE(boundary.empty());
  // A loop across the image's edge is cut to it.
  const std::vector<OdGePoint2d> across = {OdGePoint2d(5, -5), OdGePoint2d(15, -5), OdGePoint2d(15, 10),
                                           OdGePoint2d(5, 10)};
  odDgRasterClipLoops(boundary, 10, 5, {across}, {}, polygons, false);
  ASSERT_FALSE(boundary.empty());
  for (const OdGePoint2d& p : boundary)
  {
    EXPECT_GE(p.x, 5.0 - 1e-6);
    EXPECT_LE(p.x, 10.0 + 1e-6);
    EXPECT_LE(p.y, 5.0 + 1e-6);
  }
  EXPECT_TRUE(boundary.front().isEqualTo(boundary.back()));
  // A mask inside leaves the image with a hole; flipped rows count from
  // the top.
  const std::vector<OdGePoint2d> hole = {OdGePoint2d(2, 1), OdGePoint2d(4, 1), OdGePoint2d(4, 2),
                                         OdGePoint2d(2, 2)};
  odDgRasterClipLoops(boundary, 10, 5, {}, {hole}, polygons, true);
  ASSERT_EQ(polygons.size(), 2u);
  bool sawFlipped = false;
  for (const OdGePoint3d& p : polygons[1])
    sawFlipped = sawFlipped || std::fabs(p.y - 4.0) < 1e-6 || std::fabs(p.y - 3.0) < 1e-6;
  EXPECT_TRUE(sawFlipped);
}

namespace
{
// Whether a point is shown when the polygons are filled even-odd, as the
// drawing clips by them.
bool shownEvenOdd(const std::vector<std::vector<OdGePoint3d>>& polygons, double x, double y)
{
  bool inside = false;
  for (const auto& polygon : polygons)
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
      const OdGePoint3d& a = polygon[i];
      const OdGePoint3d& b = polygon[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
  return inside;
}

std::vector<OdGePoint2d> box(double x0, double y0, double x1, double y1)
{
  return {OdGePoint2d(x0, y0), OdGePoint2d(x1, y0), OdGePoint2d(x1, y1), OdGePoint2d(x0, y1)};
}
} // namespace

TEST(RasterDrawKit, OverlappingMasksStayMaskedAndTheLastBoundaryShapesTheRegion)
{
  struct Probe
  {
    double x, y;
    bool shown;
  };
  struct Case
  {
    const char* what;
    std::vector<std::vector<OdGePoint2d>> clips, masks;
    std::vector<Probe> probes;
  };
  const std::vector<OdGePoint2d> outside = {OdGePoint2d(20, 20), OdGePoint2d(30, 20), OdGePoint2d(30, 30)};
  const Case cases[] = {
      {"two overlapping masks",
       {},
       {box(1, 1, 5, 5), box(3, 3, 7, 7)},
       {{2, 2, false}, {4, 4, false}, {6, 6, false}, {8, 8, true}, {2, 6, true}}},
      {"a mask inside a later one",
       {box(0, 0, 9, 9)},
       {box(3, 3, 4, 4), box(2, 2, 6, 6)},
       {{3.5, 3.5, false}, {5, 5, false}, {1, 1, true}, {9.5, 9.5, false}}},
      {"two boundaries",
       {box(0, 0, 4, 10), box(6, 0, 10, 10)},
       {},
       {{2, 5, false}, {8, 5, true}, {5, 5, false}}},
      {"a boundary outside the image with a mask",
       {outside},
       {box(2, 1, 4, 2)},
       {{3, 1.5, false}, {8, 4, true}, {1, 8, true}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<OdGePoint2d> boundary;
    std::vector<std::vector<OdGePoint3d>> polygons;
    odDgRasterClipLoops(boundary, 10, 10, c.clips, c.masks, polygons, false);
    ASSERT_FALSE(polygons.empty());
    for (const Probe& p : c.probes)
      EXPECT_EQ(shownEvenOdd(polygons, p.x, p.y), p.shown) << "at " << p.x << ", " << p.y;
  }
}

namespace
{
// Whether a point is inside the outline an image is clipped by, filled
// even-odd or by winding (both as the devices may).
bool insideOutline(const std::vector<OdGePoint2d>& outline, double x, double y, bool evenOdd)
{
  int winding = 0, crossings = 0;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
  {
    const OdGePoint2d& a = outline[j];
    const OdGePoint2d& b = outline[i];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
    {
      ++crossings;
      winding += b.y > a.y ? 1 : -1;
    }
  }
  return evenOdd ? (crossings % 2) == 1 : winding != 0;
}
} // namespace

// The image is clipped by the outline: what the masks cover is left out of
// it as well as of the loops, whichever way a device fills it.
TEST(RasterDrawKit, TheOutlineLeavesTheMaskedPartsOut)
{
  struct Probe
  {
    double x, y;
    bool shown;
  };
  struct Case
  {
    const char* what;
    std::vector<std::vector<OdGePoint2d>> clips, masks;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"one mask", {}, {box(2, 2, 4, 4)}, {{3, 3, false}, {1, 1, true}, {5, 5, true}}},
      {"two overlapping masks",
       {},
       {box(1, 1, 5, 5), box(3, 3, 7, 7)},
       {{2, 2, false}, {4, 4, false}, {6, 6, false}, {8, 8, true}, {2, 6, true}}},
      {"a later mask inside an earlier one",
       {},
       {box(2, 2, 6, 6), box(3, 3, 4, 4)},
       {{2.5, 2.5, false}, {3.5, 3.5, false}, {5, 5, false}, {1, 1, true}, {7, 7, true}}},
      {"a boundary with a mask across its edge",
       {box(1, 1, 8, 8)},
       {box(6, 6, 9, 9)},
       {{3, 3, true}, {7, 7, false}, {8.5, 8.5, false}, {0.5, 0.5, false}, {7, 3, true}}},
      {"a mask outside the region", {box(0, 0, 5, 5)}, {box(7, 7, 9, 9)}, {{2, 2, true}, {8, 8, false}}},
      // Two legs in the image joined above it: the region is two pieces.
      {"a boundary leaving two pieces",
       {{OdGePoint2d(1, 5), OdGePoint2d(3, 5), OdGePoint2d(3, 12), OdGePoint2d(7, 12), OdGePoint2d(7, 5),
         OdGePoint2d(9, 5), OdGePoint2d(9, 14), OdGePoint2d(1, 14)}},
       {},
       {{2, 7, true}, {8, 7, true}, {5, 7, false}, {2, 2, false}, {5, 9.5, false}}},
      {"two pieces with a mask in one",
       {{OdGePoint2d(1, 5), OdGePoint2d(3, 5), OdGePoint2d(3, 12), OdGePoint2d(7, 12), OdGePoint2d(7, 5),
         OdGePoint2d(9, 5), OdGePoint2d(9, 14), OdGePoint2d(1, 14)}},
       {box(7.5, 6, 8.5, 8)},
       {{2, 7, true}, {8, 7, false}, {8, 9, true}, {5, 7, false}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<OdGePoint2d> outline;
    std::vector<std::vector<OdGePoint3d>> loops;
    const std::vector<OdGePoint2d>& result = odDgRasterClipLoops(outline, 10, 10, c.clips, c.masks, loops, false);
    EXPECT_EQ(&result, &outline);
    // It ends with the region's first contour, a rectangle in every case,
    // closed.
    ASSERT_GE(outline.size(), 5u);
    EXPECT_TRUE(outline.back().isEqualTo(outline[outline.size() - 5]));
    for (const Probe& p : c.probes)
      for (bool evenOdd : {true, false})
        EXPECT_EQ(insideOutline(outline, p.x, p.y, evenOdd), p.shown)
            << "at " << p.x << ", " << p.y << (evenOdd ? " even-odd" : " winding");
  }
}

TEST(RasterDrawKit, ClipLoopsCarryNoClosingVertexAndOnlyTheFirst65535BoundariesCount)
{
  std::vector<OdGePoint2d> outline;
  std::vector<std::vector<OdGePoint3d>> loops;
  // A boundary covering the image: the four corners, the outline closed.
  odDgRasterClipLoops(outline, 10, 10, {box(0, 0, 10, 10)}, {}, loops, false);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].size(), 4u);
  ASSERT_EQ(outline.size(), 5u);
  EXPECT_TRUE(outline.front().isEqualTo(outline.back()));
  // A mask piece is a loop of its own, unclosed too.
  odDgRasterClipLoops(outline, 10, 10, {}, {box(2, 2, 4, 4)}, loops, false);
  ASSERT_EQ(loops.size(), 2u);
  for (const auto& loop : loops)
  {
    ASSERT_GE(loop.size(), 3u);
    EXPECT_FALSE(loop.front().isEqualTo(loop.back()));
  }
  // Boundaries past the 65535th are not looked at: the last one counted
  // shapes the region.
  std::vector<std::vector<OdGePoint2d>> many(0xFFFF, box(1, 1, 4, 4));
  many.push_back(box(6, 6, 9, 9));
  odDgRasterClipLoops(outline, 10, 10, many, {}, loops, false);
  EXPECT_TRUE(insideOutline(outline, 2, 2, true));
  EXPECT_FALSE(insideOutline(outline, 8, 8, true));
}

class RasterAttachmentDraw : public rastertest::ModelBesideImages
{
protected:
  RasterAttachmentDraw() : ModelBesideImages("vt_raster_attachment_draw_") {}
  // An attachment outside any model: it has no frame and draws itself.
  OdSmartPtr<OdDgRasterAttachmentHeader> alone(const char* name)
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
    a->setDatabaseDefaults(db.get());
    a->setFileName(OdString(name));
    a->setOrientation(OdGePoint3d(10, 20, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0));
    a->setExtent(OdGePoint2d(8, 6));
    return a;
  }
};

TEST_F(RasterAttachmentDraw, AnAttachmentWithoutFrameDrawsItsImageToned)
{
  writeImage(folder / "site.bmp", 4, 2, FIF_BMP);
  OdSmartPtr<OdDgRasterAttachmentHeader> a = alone("file://C:\\maps\\site.bmp");
  EXPECT_FALSE(a->worldDraw(nullptr));
  Recorder draw;
  a->viewportDraw(&draw);
  ASSERT_EQ(draw.rasters.size(), 1u);
  EXPECT_TRUE(draw.rasters[0].origin.isEqualTo(OdGePoint3d(10, 20, 0)));
  EXPECT_TRUE(draw.rasters[0].u.isEqualTo(OdGeVector3d(2, 0, 0)));
  EXPECT_TRUE(draw.rasters[0].v.isEqualTo(OdGeVector3d(0, 3, 0)));
  EXPECT_EQ(draw.rasters[0].brightness, 50.0);
  EXPECT_EQ(draw.rasters[0].contrast, 50.0);
  EXPECT_EQ(draw.rasters[0].fade, 0.0);
  EXPECT_TRUE(draw.rasters[0].boundary.empty());
  // The pick outline comes first, clear and for selection only; the
  // traits are given back as they were.
  ASSERT_EQ(draw.outlines.size(), 1u);
  EXPECT_EQ(draw.outlines[0].alpha, 0);
  EXPECT_TRUE(draw.outlines[0].selectionOnly);
  EXPECT_TRUE(draw.outlines[0].points[2].isEqualTo(OdGePoint3d(18, 26, 0)));
  EXPECT_EQ(draw.traits.transparency().alpha(), 255);
  EXPECT_FALSE(draw.traits.selectionGeom());

  // Contrast 1 and brightness -1 reach the image as 100 and 0; a red tint
  // (red in the low byte) wraps the image.
  a->setLevelA(1.0);
  a->setLevelB(-1.0);
  a->setTransparentColor(0x0000FF);
  Recorder toned;
  a->viewportDraw(&toned);
  ASSERT_EQ(toned.rasters.size(), 1u);
  EXPECT_EQ(toned.rasters[0].contrast, 100.0);
  EXPECT_EQ(toned.rasters[0].brightness, 0.0);
  EXPECT_EQ(toned.firstPixel[0], 0xC80000u);
  // White: no tint.
  a->setTransparentColor(0xFFFFFF);
  Recorder white;
  a->viewportDraw(&white);
  ASSERT_EQ(white.rasters.size(), 1u);
  EXPECT_EQ(white.firstPixel[0] & 0xF0F0F0, 0xC06030u);
  EXPECT_EQ(white.rasters[0].image, a->getImage().get());
}

TEST_F(RasterAttachmentDraw, AnUntransformedAttachmentLiesAlongTheAxes)
{
  writeImage(folder / "site.bmp", 4, 2, FIF_BMP);
  OdSmartPtr<OdDgRasterAttachmentHeader> a = alone("site.bmp");
  a->setOrientation(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 2, 0), OdGeVector3d(-3, 0, 0));
  EXPECT_TRUE(a->isTransformed());
  a->setRotatedFlag(false);
  Recorder draw;
  a->viewportDraw(&draw);
  ASSERT_EQ(draw.rasters.size(), 1u);
  EXPECT_TRUE(draw.rasters[0].u.isEqualTo(OdGeVector3d(2, 0, 0)));
  EXPECT_TRUE(draw.rasters[0].v.isEqualTo(OdGeVector3d(0, 3, 0)));
}

TEST_F(RasterAttachmentDraw, ClipLoopsPassOnlyWhileClippingIsOn)
{
  writeImage(folder / "site.bmp", 4, 2, FIF_BMP);
  OdSmartPtr<OdDgRasterAttachmentHeader> a = alone("site.bmp");
  OdGePoint2dArray loop;
  for (const OdGePoint2d& p : {OdGePoint2d(1, 0.5), OdGePoint2d(3, 0.5), OdGePoint2d(3, 1.5), OdGePoint2d(1, 1.5)})
    loop.push_back(p);
  a->addClipBoundary(loop);
  // Out of range a clip getter still answers true and leaves the points.
  OdGePoint2dArray got;
  got.push_back(OdGePoint2d(7, 7));
  EXPECT_TRUE(a->getClipBoundary(1, got));
  EXPECT_TRUE(a->getClipMask(0, got));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(a->getClipBoundary(0, got));
  EXPECT_EQ(got.size(), 4u);
  // The index counts in 16 bits: 0x10000 is loop 0 again.
  OdGePoint2dArray wrapped;
  EXPECT_TRUE(a->getClipBoundary(0x10000u, wrapped));
  EXPECT_EQ(wrapped.size(), 4u);

  Recorder off;
  a->viewportDraw(&off);
  ASSERT_EQ(off.rasters.size(), 1u);
  EXPECT_TRUE(off.rasters[0].boundary.empty());
  // The pick outline follows the clipped region all the same.
  ASSERT_EQ(off.outlines.size(), 1u);
  EXPECT_TRUE(off.outlines[0].points[0].isEqualTo(OdGePoint3d(12, 21.5, 0)));

  a->setClipOn(true);
  Recorder on;
  a->viewportDraw(&on);
  ASSERT_EQ(on.rasters.size(), 1u);
  ASSERT_EQ(on.rasters[0].boundary.size(), 5u);
  EXPECT_TRUE(on.rasters[0].boundary[0].isEqualTo(OdGePoint2d(1, 0.5)));
}

// A clip mask of the attachment is left out of the clip its image is drawn
// with.
TEST_F(RasterAttachmentDraw, AClipMaskIsLeftOutOfTheImageClip)
{
  writeImage(folder / "site.bmp", 8, 8, FIF_BMP);
  OdSmartPtr<OdDgRasterAttachmentHeader> a = alone("site.bmp");
  OdGePoint2dArray hole;
  for (const OdGePoint2d& p : box(2, 2, 5, 5))
    hole.push_back(p);
  a->addClipMask(hole);
  a->setClipOn(true);
  Recorder draw;
  a->viewportDraw(&draw);
  ASSERT_EQ(draw.rasters.size(), 1u);
  const std::vector<OdGePoint2d>& clip = draw.rasters[0].boundary;
  ASSERT_FALSE(clip.empty());
  for (bool evenOdd : {true, false})
  {
    EXPECT_FALSE(insideOutline(clip, 3.5, 3.5, evenOdd)) << evenOdd;
    EXPECT_TRUE(insideOutline(clip, 1, 1, evenOdd)) << evenOdd;
    EXPECT_TRUE(insideOutline(clip, 6.5, 6.5, evenOdd)) << evenOdd;
  }
}

TEST_F(RasterAttachmentDraw, TwoColourImagesTakeTheForegroundAndBackground)
{
  // The attachment's image: entry 0 white, entry 1 black.
  OdSmartPtr<OdDgRasterAttachmentHeader> a = alone("mono.bmp");
  a->imageCache().setImage(twoColorImage());
  ASSERT_EQ(a->getImage()->paletteDataSize(), 8u);
  // Red drawn on blue (red in the low byte of stored colours).
  a->setForegroundColor(0x0000FF);
  a->setBackgroundColor(0xFF0000);
  Recorder draw;
  a->viewportDraw(&draw);
  ASSERT_NO_FATAL_FAILURE(expectRedOnBlue(draw));
  // Inverted, the colours change places; transparent, no background.
  a->setInvertOn(true);
  a->setTransparencyOn(true);
  Recorder inverted;
  a->viewportDraw(&inverted);
  ASSERT_EQ(inverted.rasters.size(), 1u);
  const auto* bitonal = inverted.rasters[0].bitonal.get();
  ASSERT_NE(bitonal, nullptr);
  EXPECT_EQ(bitonal->firstColor(), 0xFFFFFFu);
  EXPECT_TRUE(inverted.rasters[0].transparent);
  EXPECT_EQ(inverted.traits.drawFlags() & 0x8000, 0u);
}

TEST_F(RasterAttachmentDraw, WithoutImageNothingIsDrawnAndTheExtentGivesTheSize)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = alone("missing.jpg");
  a->setOrientation(OdGePoint3d(1, 1, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 0.5, 0));
  a->setExtent(OdGePoint2d(10, 4));
  Recorder draw;
  EXPECT_NO_THROW(a->viewportDraw(&draw));
  EXPECT_TRUE(draw.rasters.empty());
  EXPECT_TRUE(draw.outlines.empty());
  OdGeExtents3d ext;
  ASSERT_EQ(a->getGeomExtents(ext), eOk);
  EXPECT_TRUE(ext.minPoint().isEqualTo(OdGePoint3d(1, 1, 0)));
  EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(11, 5, 0)));
  // For a null view without image the extents stay as they were.
  OdGeExtents3d kept(OdGePoint3d(-1, -1, -1), OdGePoint3d(1, 1, 1));
  EXPECT_EQ(a->getGeomExtentsForView(OdDgElementId(), kept), eOk);
  EXPECT_TRUE(kept.maxPoint().isEqualTo(OdGePoint3d(1, 1, 1)));
  // A name that ends in ".pdf" draws nothing without frame: its file is not even looked for.
  std::ofstream(folder / "plan.pdf") << "%PDF-1.4\n";
  a->setFileName(OdString("plan.pdf"));
  Recorder pdf;
  EXPECT_NO_THROW(a->viewportDraw(&pdf));
  EXPECT_TRUE(pdf.rasters.empty());
  EXPECT_TRUE(a->imageCache().foundPath.isEmpty());
  // The upper-case ending is no page source for the drawing: it takes the image road, which
  // looks for the file and loads it.
  std::ofstream(folder / "scan.PDF") << "%PDF-1.4\n";
  a->setFileName(OdString("scan.PDF"));
  Recorder upper;
  EXPECT_NO_THROW(a->viewportDraw(&upper));
  EXPECT_FALSE(a->imageCache().foundPath.isEmpty());
  // An empty name draws nothing.
  a->setFileName(OdString());
  Recorder empty;
  a->viewportDraw(&empty);
  EXPECT_TRUE(empty.rasters.empty());
}

TEST_F(RasterAttachmentDraw, AnAttachmentWithFrameLeavesTheImageToTheFrame)
{
  writeImage(folder / "site.bmp", 4, 2, FIF_BMP);
  OdSmartPtr<OdDgRasterAttachmentHeader> a = alone("site.bmp");
  OdGiDummyTraitsOf<OdGiSubEntityTraits> traits;
  EXPECT_EQ(a->setAttributes(&traits), 1u);
  model->addElement(a.get());
  const OdDgElementId frameId = a->getRasterFrameId();
  ASSERT_FALSE(frameId.isNull());
  EXPECT_EQ(a->setAttributes(&traits), 0u);
  Recorder attachmentDraw;
  a->viewportDraw(&attachmentDraw);
  EXPECT_TRUE(attachmentDraw.rasters.empty());
  OdDgElementPtr frame = frameId.openObject();
  Recorder frameDraw;
  frame->viewportDraw(&frameDraw);
  ASSERT_EQ(frameDraw.rasters.size(), 1u);
  EXPECT_TRUE(frameDraw.rasters[0].origin.isEqualTo(OdGePoint3d(10, 20, 0)));
  EXPECT_TRUE(frameDraw.rasters[0].u.isEqualTo(OdGeVector3d(2, 0, 0)));
  // The frame's extents are its attachment's.
  OdGeExtents3d ext;
  ASSERT_EQ(frame->getGeomExtents(ext), eOk);
  EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(18, 26, 0)));
  OdGeExtents3d viewExt;
  ASSERT_EQ(frame->getGeomExtentsForView(OdDgElementId(), viewExt), eOk);
  EXPECT_TRUE(viewExt.maxPoint().isEqualTo(OdGePoint3d(18, 26, 0)));
  EXPECT_FALSE(a->isDrawnThroughFrame());
  // A frame without attachment has no extents.
  OdSmartPtr<OdDgRasterFrame> lone = OdDgRasterFrame::createObject();
  EXPECT_EQ(lone->getGeomExtents(ext), eInvalidExtents);
}

TEST_F(RasterAttachmentDraw, NamesFromTheFileNeverLeadOutOfTheSearchedFolders)
{
  // The image lies outside the drawing's folder: above it, and in a folder
  // of its own named by its absolute path.
  const fs::path above = folder.parent_path() / ("vt_raster_above_" + std::to_string(::getpid()) + ".bmp");
  const fs::path elsewhere = fs::temp_directory_path() / ("vt_raster_elsewhere_" + std::to_string(::getpid()));
  fs::create_directories(elsewhere);
  writeImage(above, 2, 2, FIF_BMP);
  writeImage(elsewhere / "abs.bmp", 2, 2, FIF_BMP);
  const std::string names[] = {"../" + above.filename().string(), (elsewhere / "abs.bmp").string(),
                               "file://" + (elsewhere / "abs.bmp").string(), "..\\" + above.filename().string()};
  for (const std::string& name : names)
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> a = alone(name.c_str());
    Recorder draw;
    EXPECT_NO_THROW(a->viewportDraw(&draw));
    EXPECT_TRUE(draw.rasters.empty()) << name;
    EXPECT_EQ(a->getImage(), nullptr) << name;
  }
  std::error_code ec;
  fs::remove(above, ec);
  fs::remove_all(elsewhere, ec);
}

TEST_F(RasterAttachmentDraw, TheViewsSwitchesDecideUnlessTheViewShowsAllRasters)
{
  writeImage(folder / "site.bmp", 4, 2, FIF_BMP);
  OdSmartPtr<OdDgRasterAttachmentHeader> a = alone("site.bmp");
  model->addElement(a.get());
  OdDgElementPtr frameElement = a->getRasterFrameId().openObject();
  OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(frameElement.get());
  ASSERT_NE(frame, nullptr);
  OdDgModelPtr m = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdDgViewGroupPtr group = OdDgViewGroup::cast(m->getViewGroup(true).openObject().get());
  const OdDgElementId viewId = group->getViewIds().at(0);
  OdDgElementPtr viewElement = db->openForWrite(viewId);
  OdDgView* view = OdDgView::cast(viewElement.get()).get();
  OdSmartPtr<OdGiContextForDgDatabase> context(new OdRxObjectImpl<OdGiContextForDgDatabase>(), kOdRxAttach);
  context->setDatabase(db.get());
  context->setView(viewId);
  const OdUInt32 index = view->getIndex();
  ASSERT_LT(index, 8u);

  const auto framesDrawn = [&] {
    Recorder draw;
    draw.drawContext = context.get();
    frame->viewportDraw(&draw);
    return draw.rasters.size();
  };
  view->setViewFlagB(15, false);
  EXPECT_EQ(framesDrawn(), 1u);
  ASSERT_EQ(frame->setViewOn(index, false), eOk);
  EXPECT_EQ(framesDrawn(), 0u);
  // A view that shows every raster draws it all the same.
  view->setViewFlagB(15, true);
  EXPECT_EQ(framesDrawn(), 1u);

  // The attachment's switches count views from 1; drawn through its
  // frame only.
  view->setViewFlagB(15, false);
  a->setDrawnThroughFrame(true);
  Recorder shown;
  shown.drawContext = context.get();
  a->viewportDraw(&shown);
  EXPECT_EQ(shown.rasters.size(), 1u);
  a->setViewOn(index + 1, false);
  Recorder hidden;
  hidden.drawContext = context.get();
  a->viewportDraw(&hidden);
  EXPECT_TRUE(hidden.rasters.empty());
  a->setDrawnThroughFrame(false);
}

TEST_F(RasterAttachmentDraw, AFramesTwoColourImageTakesItsResolvedColours)
{
  OdSmartPtr<OdDgRasterFrame> frame = OdDgRasterFrame::createObject();
  model->addElement(frame.get());
  frame->setOrientation(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  frame->setFileName(OdString("held.bmp"));
  frame->imageCache().setImage(twoColorImage());
  // Stored colours have red in the low byte.
  ASSERT_EQ(frame->setForegroundColorIndex(OdDgColorTable::getColorIndexByRGB(db.get(), 0x0000FF)), eOk);
  ASSERT_EQ(frame->setBackgroundColorIndex(OdDgColorTable::getColorIndexByRGB(db.get(), 0xFF0000)), eOk);
  OdSmartPtr<OdGiContextForDgDatabase> context(new OdRxObjectImpl<OdGiContextForDgDatabase>(), kOdRxAttach);
  context->setDatabase(db.get());

  Recorder draw;
  draw.drawContext = context.get();
  frame->viewportDraw(&draw);
  ASSERT_NO_FATAL_FAILURE(expectRedOnBlue(draw));
  // Locked traits keep their colour.
  Recorder locked;
  locked.drawContext = context.get();
  locked.traits.setLockFlags(1);
  locked.traits.setTrueColor(OdCmEntityColor(1, 2, 3));
  frame->viewportDraw(&locked);
  EXPECT_EQ(locked.traits.trueColor().red(), 1);

  // Inverted the wrapper gets white first; transparent, nothing behind.
  ASSERT_EQ(frame->setInverted(true), eOk);
  ASSERT_EQ(frame->setTransparent(true), eOk);
  Recorder inverted;
  inverted.drawContext = context.get();
  frame->viewportDraw(&inverted);
  ASSERT_EQ(inverted.rasters.size(), 1u);
  const auto* bitonal = inverted.rasters[0].bitonal.get();
  ASSERT_NE(bitonal, nullptr);
  EXPECT_EQ(bitonal->firstColor(), 0xFFFFFFu);
  EXPECT_TRUE(bitonal->isTransparent());
  EXPECT_EQ(inverted.traits.drawFlags() & 0x8000, 0u);
  // Without a DGN context neither colour resolves: the traits stay.
  Recorder plain;
  frame->viewportDraw(&plain);
  ASSERT_EQ(plain.rasters.size(), 1u);
  EXPECT_EQ(plain.traits.drawFlags() & 0x8000, 0u);
}

namespace
{
class PlainDevice : public OdGsBaseVectorizeDevice
{
public:
  void update(OdGsDCRect*) override {}
};
} // namespace

TEST_F(RasterAttachmentDraw, TheBackgroundBehindARasterIsTheDevicesElseTheViewedModels)
{
  // A drawing that is a device's view answers the device's colour, with
  // or without the model road.
  OdSmartPtr<PlainDevice> device(new OdRxObjectImpl<PlainDevice>(), kOdRxAttach);
  for (const OdUInt32 background : {0x00102030u, 0x00FFFFFFu})
  {
    ASSERT_TRUE(device->setBackgroundColor(background));
    OdGsViewPtr gsView = device->createView();
    const OdGiViewportDraw* draw = dynamic_cast<const OdGiViewportDraw*>(gsView.get());
    ASSERT_NE(draw, nullptr);
    for (const bool orModel : {false, true})
    {
      OdUInt32 rgb = 7;
      EXPECT_TRUE(odDgRasterViewBackground(draw, rgb, orModel));
      EXPECT_EQ(rgb, background);
    }
  }

  // A DGN view: the model's own colour, black when it has none; only on
  // the model road.
  OdDgModelPtr m = OdDgModel::cast(db->openForWrite(db->getDefaultModelId()).get());
  OdDgViewGroupPtr group = OdDgViewGroup::cast(m->getViewGroup(true).openObject().get());
  OdSmartPtr<OdGiContextForDgDatabase> context(new OdRxObjectImpl<OdGiContextForDgDatabase>(), kOdRxAttach);
  context->setDatabase(db.get());
  context->setView(group->getViewIds().at(0));
  Recorder viewed;
  viewed.drawContext = context.get();
  m->setBackgroundColor(0xFFFFFF);
  const struct
  {
    bool own;
    bool orModel;
    bool answers;
    OdUInt32 rgb;
  } cases[] = {{true, true, true, 0xFFFFFF}, {false, true, true, 0}, {true, false, false, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.own * 2 + c.orModel);
    m->setFlagBit4(c.own);
    OdUInt32 rgb = 7;
    EXPECT_EQ(odDgRasterViewBackground(&viewed, rgb, c.orModel), c.answers);
    if (c.answers)
      EXPECT_EQ(rgb, c.rgb);
  }
  Recorder plain;
  OdUInt32 rgb = 7;
  EXPECT_FALSE(odDgRasterViewBackground(&plain, rgb, true));

  // A transparent two-colour frame in white on the model's white turns
  // black; the attachment drawn on its own asks the device only and
  // stays white.
  m->setFlagBit4(true);
  // The view shows every raster, whatever their own view switches.
  OdDgElementPtr viewElement = db->openForWrite(group->getViewIds().at(0));
  OdDgView::cast(viewElement.get())->setViewFlagB(15, true);
  OdSmartPtr<OdDgRasterFrame> frame = OdDgRasterFrame::createObject();
  model->addElement(frame.get());
  frame->setOrientation(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  frame->setFileName(OdString("held.bmp"));
  frame->imageCache().setImage(twoColorImage());
  ASSERT_EQ(frame->setForegroundColorIndex(OdDgColorTable::getColorIndexByRGB(db.get(), 0xFFFFFF)), eOk);
  ASSERT_EQ(frame->setTransparent(true), eOk);
  frame->viewportDraw(&viewed);
  ASSERT_EQ(viewed.rasters.size(), 1u);
  EXPECT_EQ(viewed.traits.trueColor().red(), 0);
  EXPECT_EQ(viewed.traits.trueColor().blue(), 0);

  OdSmartPtr<OdDgRasterAttachmentHeader> a = alone("held.bmp");
  a->imageCache().setImage(twoColorImage());
  a->setForegroundColor(0xFFFFFF);
  a->setTransparent(true);
  Recorder alone;
  alone.drawContext = context.get();
  a->viewportDraw(&alone);
  ASSERT_EQ(alone.rasters.size(), 1u);
  EXPECT_EQ(alone.traits.trueColor().red(), 255);
}

TEST_F(RasterAttachmentDraw, ViewExtentsTurnByTheCameraRotationOfACameraView)
{
  writeImage(folder / "site.bmp", 4, 2, FIF_BMP);
  OdSmartPtr<OdDgRasterAttachmentHeader> a = alone("site.bmp");
  OdDgModelPtr m = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdDgViewGroupPtr group = OdDgViewGroup::cast(m->getViewGroup(true).openObject().get());
  const OdDgElementId viewId = group->getViewIds().at(0);
  OdDgElementPtr viewElement = db->openForWrite(viewId);
  OdDgView* view = OdDgView::cast(viewElement.get()).get();
  a->setFramePropertyBit12(true);
  const auto extents = [&] {
    OdGeExtents3d ext;
    EXPECT_EQ(a->getGeomExtentsForView(viewId, ext), eOk);
    return ext;
  };
  // The view's own rotation is the plain one: 4 x 2 pixels of 2 x 3 from
  // (10, 20).
  view->setCameraOn(false);
  view->setOrthographyRotation({1, 0, 0, 0, 1, 0, 0, 0, 1});
  OdGeExtents3d plain = extents();
  EXPECT_TRUE(plain.minPoint().isEqualTo(OdGePoint3d(10, 20, 0)));
  EXPECT_TRUE(plain.maxPoint().isEqualTo(OdGePoint3d(18, 26, 0)));
  // With the camera on, its rotation (a quarter about Z) turns the
  // vectors.
  view->setCameraOn(true);
  view->setCameraRotation({0, 1, 0, -1, 0, 0, 0, 0, 1});
  OdGeExtents3d turned = extents();
  EXPECT_TRUE(turned.minPoint().isEqualTo(OdGePoint3d(4, 20, 0)));
  EXPECT_TRUE(turned.maxPoint().isEqualTo(OdGePoint3d(10, 28, 0)));
  a->setFramePropertyBit12(false);
  // Without the frame's switch the view is not asked.
  OdGeExtents3d own = extents();
  EXPECT_TRUE(own.maxPoint().isEqualTo(OdGePoint3d(18, 26, 0)));
}
