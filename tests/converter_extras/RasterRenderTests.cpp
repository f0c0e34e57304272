/*
 * Renders small in-memory drawings, and one DXF from the test data, through ConvertToRaster and
 * judges the files that come out. Most tests share a path: build a drawing, fill
 * RasterRenderSettings, convert into a ScratchFolder, check the return code, then load the image
 * and look at its size and ink. CALS output is checked as raw header text instead of as a picture.
 * Return code 0 means success; the failure tests also require the folder to stay empty. Two
 * further tests check that the render leaves the drawing's own line weight settings as they were.
 */
#include "ExtrasSupport.h"
#include "OdError.h"
#include "RasterBitmap.h"
#include "RasterRender.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <fstream>

namespace
{
// Holds a loaded image and answers questions about its pixels. The bitmap is empty when loading
// failed, so tests assert it before they ask for a size or a pixel.
struct Loaded
{
  Bitmap bitmap;
  unsigned width() const { return FreeImage_GetWidth(bitmap.get()); }
  unsigned height() const { return FreeImage_GetHeight(bitmap.get()); }
  // 0xRRGGBB, rows counted from the top.
  uint32_t at(unsigned x, unsigned y) const
  {
    // Starts as zeros because FreeImage_GetPixelColor leaves the colour alone when the position is
    // outside the image; such a read gives black and would count as ink.
    RGBQUAD q{};
    // FreeImage numbers its rows from the bottom, so the row is flipped: in an image 200 high, y 0
    // reads row 199.
    FreeImage_GetPixelColor(bitmap.get(), x, height() - 1 - y, &q);
    return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
  }
  // Tests the blue byte alone, which is enough for black ink on white. Pure red or green would
  // count as dark too, pure blue would not.
  int dark() const
  {
    int n = 0;
    for (unsigned y = 0; y < height(); ++y)
      for (unsigned x = 0; x < width(); ++x)
        n += (at(x, y) & 0xFF) < 128;
    return n;
  }
};

Loaded load(const std::string& path)
{
  Loaded l;
  // The type comes from the file's contents, so a wrong extension does not mislead the load.
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  l.bitmap.reset(FreeImage_Load(format, path.c_str(), 0));
  // Palette images have to be widened first, since FreeImage_GetPixelColor serves only true-colour
  // bitmaps. The converted copy is made before reset() frees the bitmap it was made from.
  if (l.bitmap && FreeImage_GetBPP(l.bitmap.get()) != 24)
    l.bitmap.reset(FreeImage_ConvertTo24Bits(l.bitmap.get()));
  return l;
}

// The extents are exactly 200 x 100 units: the two lines span them, and the circle, covering 70 to
// 130 by 20 to 80, lies inside. The size checks in the model space test depend on this box, and
// the upper left corner is left without ink.
OdDbDatabasePtr plan()
{
  OdDbDatabasePtr db = newDrawing();
  addLine(db, 0, 0, 200, 0);
  addLine(db, 200, 0, 200, 100);
  addCircle(db, 100, 50, 30);
  return db;
}

// Settings shared by the tests that draw model space: a 400 x 400 raster with a margin of 18. The
// dpi keeps its default, so a test that depends on it sets it afterwards.
RasterRenderSettings modelSettings(const std::string& path, int code)
{
  RasterRenderSettings s;
  s.output.formatCode = code;
  s.output.outputPath = path;
  s.output.margin = 18;
  s.viewMode = 1;
  s.rasterWidth = 400;
  s.rasterHeight = 400;
  return s;
}

TEST(RasterRender, ModelSpaceFillsTheImageAndKeepsTheRatio)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = plan();
  RasterRenderSettings s = modelSettings(dir.file("plan.png"), 2001);
  ASSERT_EQ(ConvertToRaster(db, s), 0);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.png"});
  Loaded image = load(dir.file("plan.png"));
  ASSERT_TRUE(image.bitmap);
  // 200 x 100 units: the width stays the raster width less the margins and
  // the height follows the ratio from the raster width (400 / 2); the
  // margin turned into drawing units, so there is no frame on top.
  EXPECT_EQ(image.width(), 364u);
  EXPECT_EQ(image.height(), 200u);
  EXPECT_GT(image.dark(), 300);
  // Nothing in plan() touches the upper left corner, so this pixel shows the bare background.
  EXPECT_EQ(image.at(0, 0), 0xFFFFFFu);
  // The right-hand line lies inside the border on the right.
  int inkNearRight = 0;
  // Looks along the middle row in the last 40 columns, 324 to 363. The circle ends at 130 of 200
  // units, well to the left, so ink found here can only come from the right-hand line.
  for (unsigned x = image.width() - 40; x < image.width(); ++x)
    inkNearRight += (image.at(x, image.height() / 2) & 0xFF) < 128;
  EXPECT_GT(inkNearRight, 0);
  // The last column has to be white, or the line would sit on the very edge of the image.
  EXPECT_EQ(image.at(image.width() - 1, image.height() / 2), 0xFFFFFFu);
}

TEST(RasterRender, EveryRasterFormatIsWritten)
{
  struct Case
  {
    // Two codes lead to TIFF, 2003 and 2103, so the format alone does not tell them apart.
    int code;
    const char* name;
    FREE_IMAGE_FORMAT format;
  } cases[] = {
      {2000, "p.jpg", FIF_JPEG}, {2001, "p.png", FIF_PNG}, {2002, "p.gif", FIF_GIF},
      {2003, "p.tif", FIF_TIFF}, {2103, "g.tif", FIF_TIFF},
  };
  OdDbDatabasePtr db = plan();
  for (const Case& c : cases)
  {
    ScratchFolder dir;
    RasterRenderSettings s = modelSettings(dir.file(c.name), c.code);
    s.output.monochrome = c.code == 2002;   // few colours for the palette
    ASSERT_EQ(ConvertToRaster(db, s), 0) << c.code;
    // Reads the type from the written bytes, so a file with the right name but the wrong contents
    // fails.
    EXPECT_EQ(FreeImage_GetFileType(dir.file(c.name).c_str(), 0), c.format) << c.code;
  }
}

TEST(RasterRender, CalsKeepsTheDrawingsLineWeights)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = plan();
  addLayer(db, "Walls");
  RasterRenderSettings s = modelSettings(dir.file("plan.cal"), 2101);
  // A dpi of 0 has to be replaced by a usable value: the header is expected to state a density of
  // 0300.
  s.output.dpi = 0;
  ASSERT_EQ(ConvertToRaster(db, s), 0);
  const std::string bytes = readBytes(dir.file("plan.cal"));
  // A CALS file opens with a text header of 2048 bytes, so a larger size means that image data
  // follows it.
  ASSERT_GT(bytes.size(), 2048u);
  EXPECT_EQ(bytes.compare(0, 14, "srcdocid: NONE"), 0);
  EXPECT_NE(bytes.find("rdensty: 0300"), std::string::npos);
  // Thinned for the rendering only.
  OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
  OdDbLayerTableRecordPtr walls = OdDbLayerTableRecord::cast(layers->getAt(OdString("Walls"), OdDb::kForRead).get());
  EXPECT_EQ(walls->lineWeight(), OdDb::kLnWtByLwDefault);
}

// The four failures share one folder and one drawing, so the last check covers leftovers from each
// of them, partial images as well as temporary files.
TEST(RasterRender, FailuresAreReportedAndLeaveNoFile)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = plan();
  // A code without a writer.
  EXPECT_EQ(ConvertToRaster(db, modelSettings(dir.file("a.g4"), 2102)), kRasterNoFormat);
  // No drawing.
  EXPECT_EQ(ConvertToRaster(nullptr, modelSettings(dir.file("a.png"), 2001)), -667);
  // A size no device draws: no image, and that is no success.
  RasterRenderSettings huge = modelSettings(dir.file("huge.png"), 2001);
  huge.output.dpi = 100000;
  EXPECT_EQ(ConvertToRaster(db, huge), kRasterSaveFailed);
  // A folder that is not there.
  EXPECT_EQ(ConvertToRaster(db, modelSettings(dir.file("none/a.png"), 2001)), kRasterSaveFailed);
  EXPECT_TRUE(dir.names().empty());
}

// The optional callback runs while the view is being set up, and its outcome decides the result: a
// negative return value is passed on unchanged, a standard exception becomes -2002, and an OdError
// becomes some negative code. In none of these cases may a file appear.
TEST(RasterRender, ViewSetupResultsEndTheRoad)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = plan();
  RasterRenderSettings s = modelSettings(dir.file("a.png"), 2001);
  EXPECT_EQ(ConvertToRaster(db, s, [](OdGsDevice*, OdGiContextForDbDatabase*, OdGsLayoutHelperPtr&, RasterRenderSettings&) { return -668; }),
            -668);
  EXPECT_EQ(ConvertToRaster(db, s,
                            [](OdGsDevice*, OdGiContextForDbDatabase*, OdGsLayoutHelperPtr&, RasterRenderSettings&) -> int {
                              // The lambda has to spell out its int result, because a body that
                              // only throws would be deduced as void.
                              throw std::runtime_error("x");
                            }),
            -2002);
  const int sdkError = ConvertToRaster(db, s, [](OdGsDevice*, OdGiContextForDbDatabase*, OdGsLayoutHelperPtr&, RasterRenderSettings&) -> int {
    throw OdError(eKeyNotFound);
  });
  // Only the sign is checked, so the test does not depend on how the SDK error is mapped to a
  // number.
  EXPECT_LT(sdkError, 0);
  EXPECT_TRUE(dir.names().empty());
}

TEST(RasterRender, BlackAndWhiteOverBlackKeepsInkBlackOnWhite)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = plan();
  RasterRenderSettings s = modelSettings(dir.file("bw.png"), 2001);
  s.output.background = 0;
  s.output.monochrome = true;
  ASSERT_EQ(ConvertToRaster(db, s), 0);
  Loaded image = load(dir.file("bw.png"));
  ASSERT_TRUE(image.bitmap);
  EXPECT_EQ(image.at(0, 0), 0xFFFFFFu);
  const int dark = image.dark();
  EXPECT_GT(dark, 300);
  // The upper limit catches an inverted picture, where the background would be the dark part. For
  // 364 x 200 pixels the limit is 72800 / 4 = 18200.
  EXPECT_LT(dark, int(image.width() * image.height() / 4));
}

TEST(RasterRender, RealDrawingsRenderToPng)
{
  const std::string file = testdata("dxf/libredwg/example_r12.dxf");
  if (!fileThere(file))
    GTEST_SKIP() << "no test data at " << file;
  OdDbDatabasePtr db = readDxfFile(file);
  ASSERT_FALSE(db.isNull());
  ScratchFolder dir;
  // Both modes write to the same r.png, so the second render also has to replace an existing file.
  for (int mode : {1, 2})
  {
    RasterRenderSettings s = modelSettings(dir.file("r.png"), 2001);
    s.viewMode = mode;
    s.rasterWidth = 800;
    s.rasterHeight = 600;
    ASSERT_EQ(ConvertToRaster(db, s), 0) << mode;
    Loaded image = load(dir.file("r.png"));
    ASSERT_TRUE(image.bitmap);
    EXPECT_GT(image.dark(), 500) << mode;
  }
}
} // namespace

namespace
{
// A sheet layout holding a rectangle of w x h units, made current.
OdDbDatabasePtr sheet(double w, double h)
{
  OdDbDatabasePtr db = newDrawing();
  OdDbObjectId blockId;
  db->createLayout(OdString("Sheet"), &blockId);
  OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
  // Start and end points of the four sides; each side starts where the one before ended, so the
  // rectangle closes.
  const double corners[][4] = {{0, 0, w, 0}, {w, 0, w, h}, {w, h, 0, h}, {0, h, 0, 0}};
  for (const auto& c : corners)
  {
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(c[0], c[1], 0));
    line->setEndPoint(OdGePoint3d(c[2], c[3], 0));
    block->appendOdDbEntity(line);
  }
  // Closes the block, which was open for writing, before the layout is made current.
  block.release();
  db->setCurrentLayout(OdString("Sheet"));
  return db;
}

// Paper size times dpi gives the pixels: 10 x 200 = 2000 and 7.5 x 200 = 1500. A margin of 18 is
// added on both sides, 2000 + 36 = 2036. For CALS, 10.02 x 200 = 2004 goes up to 2008, the next
// multiple of 8, so that a row of one-bit pixels fills whole bytes.
TEST(RasterRender, PaperSizesFollowTheDpiAndCalsWidthsAreWholeBytes)
{
  struct Case
  {
    double w, h;
    int code;
    int margin;
    unsigned width, height;
  } cases[] = {
      {10, 7.5, 2001, 0, 2000, 1500},
      {10, 7.5, 2001, 18, 2036, 1536},   // the margin frames the paper
      {10.02, 7.5, 2101, 0, 2008, 1500},
  };
  for (const Case& c : cases)
  {
    ScratchFolder dir;
    OdDbDatabasePtr db = sheet(c.w, c.h);
    RasterRenderSettings s;
    s.output.formatCode = c.code;
    s.output.outputPath = dir.file(c.code == 2101 ? "s.cal" : "s.png");
    s.output.margin = c.margin;
    s.output.dpi = 200;
    s.viewMode = 2;
    ASSERT_EQ(ConvertToRaster(db, s), 0) << c.w;
    // The CALS size is read from the header text. The expected string is written out here, so
    // another CALS case would need its own.
    if (c.code == 2101)
    {
      const std::string bytes = readBytes(s.output.outputPath);
      EXPECT_NE(bytes.find("rpelcnt: 002008,001500"), std::string::npos) << bytes.substr(0, 1200);
      continue;
    }
    Loaded image = load(s.output.outputPath);
    ASSERT_TRUE(image.bitmap);
    EXPECT_EQ(image.width(), c.width) << c.margin;
    EXPECT_EQ(image.height(), c.height) << c.margin;
  }
}

TEST(RasterRender, APlotStyleShowsLineWeightsForTheRenderingOnly)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = plan();
  db->setLWDISPLAY(false);
  {
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the render looks for it.
    std::ofstream(dir.file("style.ctb")) << "x";
  }
  RasterRenderSettings s = modelSettings(dir.file("p.png"), 2001);
  s.plotStyleFile = dir.file("style.ctb");
  ASSERT_EQ(ConvertToRaster(db, s), 0);
  // Display of line weights was switched off above; whatever the render changed for the plot style
  // must be undone by now.
  EXPECT_FALSE(db->getLWDISPLAY());
}
} // namespace
