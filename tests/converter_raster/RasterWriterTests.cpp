/*
 * Builds small images in memory, sends them through createRasterFile or one of the export
 * functions, and reads the files back to check depth, colours and size. Further tests drive
 * savePngBitmap and findRasterSource, and look at which files are left in the folders. The code
 * under test is steered by global state: colorQuantizeMode, sinkImageFileCounter and the reference
 * image folders. The fixture resets the first around each test; the other two are set by the tests
 * that depend on them, before the calls they affect.
 */
#include "RasterTestSupport.h"
#include "RasterWriters.h"

#include "DrawingConverter.h"
#include "ImageLookup.h"
#include "ParameterHandOver.h"
#include "ParseCommandLine.h"
#include "RasterImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// A raster image held in memory, as the drawing's images hand theirs over.
struct FakeImage : RasterImagePixels
{
  unsigned width = 0, height = 0, lineSize = 0;
  Format format;
  // Colours can be supplied in two ways: here as 0xRRGGBB values, or in palette as raw entries of
  // four bytes with red first. A test fills one and leaves the other empty.
  std::vector<uint32_t> colors;
  std::vector<uint8_t> palette;
  int transparent = -1;
  std::vector<uint8_t> pixels;   // height lines of lineSize bytes

  unsigned pixelWidth() const override { return width; }
  unsigned pixelHeight() const override { return height; }
  unsigned scanLineSize() const override { return lineSize; }
  Format pixelFormat() const override { return format; }
  unsigned numColors() const override { return unsigned(colors.size()); }
  uint32_t color(unsigned i) const override { return colors.at(i); }
  unsigned paletteDataSize() const override { return unsigned(palette.size()); }
  void paletteData(uint8_t* bytes) const override { std::memcpy(bytes, palette.data(), palette.size()); }
  int transparentColor() const override { return transparent; }
  void scanLines(uint8_t* bytes, unsigned first, unsigned count) const override
  {
    // Whole rows are copied, padding included. pixels must therefore hold height * lineSize bytes,
    // as image() allocates them; at() checks just the start of the first row.
    std::memcpy(bytes, &pixels.at(size_t(first) * lineSize), size_t(count) * lineSize);
  }
};

// The caller gives lineSize in bytes, so a test can choose padded rows or rows that do not match
// the width. bpp sets the depth alone; a true-colour image also needs its format assigned from
// trueColour.
FakeImage image(unsigned w, unsigned h, unsigned lineSize, uint8_t bpp)
{
  FakeImage i;
  i.width = w;
  i.height = h;
  i.lineSize = lineSize;
  i.format.bitsPerPixel = bpp;
  i.pixels.assign(size_t(h) * lineSize, 0);
  return i;
}

// Offsets are bit positions within a pixel whose first byte is the lowest. With blueFirst, the
// bytes 10 20 30 mean blue 0x10, green 0x20, red 0x30, which is 0x302010.
RasterImagePixels::Format trueColour(bool blueFirst, bool alpha)
{
  RasterImagePixels::Format f;
  f.redOffset = blueFirst ? 16 : 0;
  f.blueOffset = blueFirst ? 0 : 16;
  f.greenOffset = 8;
  f.redBits = f.greenBits = f.blueBits = 8;
  if (alpha) {
    f.alphaOffset = 24;
    f.alphaBits = 8;
  }
  f.bitsPerPixel = alpha ? 32 : 24;
  return f;
}

struct Writers : ::testing::Test
{
  ScratchFolder folder;
  void SetUp() override
  {
    FreeImage_Initialise(FALSE);
    // The mode is global, so a value left by another test would turn true-colour output into
    // palette files. TearDown also runs after a failed ASSERT, which covers tests that stop
    // halfway.
    colorQuantizeMode = 0;
  }
  void TearDown() override { colorQuantizeMode = 0; }
  OdString name(const std::string& n) { return OdString(folder.file(n), CP_UTF_8); }
};

TEST_F(Writers, OneBitRowsSetBitsAreBlack)
{
  FakeImage i = image(4, 1, 4, 1);
  i.colors = {0x000000, 0xFFFFFF};
  // 0xB0 is 1011 0000, so the four pixels are 1, 0, 1, 1. The expected result is black, white,
  // black, black although colors[1] is white: the set bit decides, not the colour table.
  i.pixels[0] = 0xB0;
  unsigned w = 0, h = 0;
  ASSERT_EQ(createRasterFile(i, name("mono.png"), w, h, false, 0), 0);
  EXPECT_EQ(w, 4u);
  EXPECT_EQ(h, 1u);
  TestBitmap back = loadFile(folder.file("mono.png"));
  ASSERT_TRUE(back);
  EXPECT_EQ(FreeImage_GetBPP(back.get()), 1u);
  const uint32_t expected[4] = {0x000000, 0xFFFFFF, 0x000000, 0x000000};
  for (unsigned x = 0; x < 4; ++x)
    EXPECT_EQ(pixelAt(back.get(), x, 0), expected[x]) << x;
}

TEST_F(Writers, WriterChosenByDepthColoursAndLineSize)
{
  unsigned w = 0, h = 0;
  // Two colours at 8 bits per pixel: the monochrome writer.
  FakeImage two = image(8, 2, 8, 8);
  two.colors = {0, 0xFFFFFF};
  ASSERT_EQ(createRasterFile(two, name("two.png"), w, h, false, 0), 0);
  // The depth of the file read back shows which writer ran, since createRasterFile returns 0 even
  // when it picks none.
  EXPECT_EQ(FreeImage_GetBPP(loadFile(folder.file("two.png")).get()), 1u);
  // Four bits per pixel: no writer, no file, still 0.
  FakeImage four = image(8, 2, 4, 4);
  four.colors.assign(16, 0);
  EXPECT_EQ(createRasterFile(four, name("four.png"), w, h, false, 0), 0);
  EXPECT_FALSE(fileThere(folder.file("four.png")));
  // True colour one pixel wide: width / 8 = 0 lies within the line size +- 4.
  FakeImage narrow = image(1, 3, 3, 24);
  narrow.format = trueColour(false, false);
  ASSERT_EQ(createRasterFile(narrow, name("narrow.png"), w, h, false, 0), 0);
  EXPECT_EQ(FreeImage_GetBPP(loadFile(folder.file("narrow.png")).get()), 1u);
  // An unnamed 24-bit layout: nothing.
  FakeImage odd = image(40, 2, 120, 24);
  odd.format = trueColour(false, false);
  odd.format.greenOffset = 4;
  EXPECT_EQ(createRasterFile(odd, name("odd.png"), w, h, false, 0), 0);
  EXPECT_FALSE(fileThere(folder.file("odd.png")));
}

TEST_F(Writers, PaletteImagesStayInsideTheirRows)
{
  unsigned w = 0, h = 0;
  FakeImage one = image(1, 2, 4, 8);   // one pixel wide, rows of 4 bytes
  one.colors = {0xFF0000, 0x00FF00, 0x0000FF};
  // The 9s are row padding and lie outside the three-colour palette, so a writer that took them
  // for pixels would be noticed. Row 0 has index 2, blue; row 1 has index 1, green.
  one.pixels = {2, 9, 9, 9, 1, 9, 9, 9};
  ASSERT_EQ(createRasterFile(one, name("one.png"), w, h, false, 0), 0);
  TestBitmap back = loadFile(folder.file("one.png"));
  ASSERT_TRUE(back);
  EXPECT_EQ(pixelAt(back.get(), 0, 0), 0x0000FFu);
  EXPECT_EQ(pixelAt(back.get(), 0, 1), 0x00FF00u);

  // Palette data claiming more than 256 entries fills the 256 and no more.
  FakeImage big = image(2, 1, 4, 8);
  // 300 entries of four bytes make 1200 bytes, where a palette of 256 takes 1024. colors stays
  // empty, so the colours have to come from this data.
  big.palette.assign(4 * 300, 0);
  big.palette[4 * 1 + 0] = 0x12;   // entry 1: red first
  big.palette[4 * 1 + 1] = 0x34;
  big.palette[4 * 1 + 2] = 0x56;
  big.pixels = {1, 1, 0, 0};
  big.transparent = 7000;          // out of range: index 0
  ASSERT_EQ(createRasterFile(big, name("big.png"), w, h, true, 0), 0);
  back = loadFile(folder.file("big.png"));
  ASSERT_TRUE(back);
  EXPECT_EQ(pixelAt(back.get(), 0, 0), 0x123456u);
  // This shows that transparency was stored, not which index received it.
  EXPECT_TRUE(FreeImage_IsTransparent(back.get()));
}

TEST_F(Writers, TrueColourOrderAlphaAndTransparencySnap)
{
  struct Case { bool blueFirst; bool transparency; uint8_t in[4]; uint32_t rgb; unsigned alpha; };
  // With transparency asked for, near-white at alpha 0 becomes pure white and near-black becomes
  // pure black: 252, 251, 255 gives 0xFFFFFF and 3, 4, 0 gives 0x000000. Without it the same bytes
  // pass unchanged, as 0xFCFBFF and 0x030400. The middle tones of the last two rows keep their
  // values and show the two channel orders.
  const Case cases[] = {
    {false, true, {252, 251, 255, 0}, 0xFFFFFF, 0},
    {false, true, {3, 4, 0, 255}, 0x000000, 255},
    {false, false, {252, 251, 255, 0}, 0xFCFBFF, 0},
    {false, false, {3, 4, 0, 255}, 0x030400, 255},
    {true, false, {0x10, 0x20, 0x30, 128}, 0x302010, 128},
    {false, true, {0x10, 0x20, 0x30, 128}, 0x102030, 128},
  };
  for (const Case& c : cases) {
    FakeImage i = image(16, 1, 64, 32);   // wide enough for the true-colour writer
    i.format = trueColour(c.blueFirst, true);
    // The 16 pixels are identical, so the one read back at column 3 speaks for the row.
    for (unsigned x = 0; x < 16; ++x)
      std::memcpy(&i.pixels[4 * x], c.in, 4);
    unsigned w = 0, h = 0;
    ASSERT_EQ(createRasterFile(i, name("tc.png"), w, h, c.transparency, 0), 0);
    TestBitmap back = loadFile(folder.file("tc.png"));
    ASSERT_TRUE(back);
    // A wholly opaque bitmap may be stored without its alpha.
    const unsigned bpp = FreeImage_GetBPP(back.get());
    ASSERT_TRUE(bpp == 24 || bpp == 32);
    if (c.transparency && c.alpha != 255)
    {
      EXPECT_EQ(bpp, 32u);
    }
    RGBQUAD q{};
    FreeImage_GetPixelColor(back.get(), 3, 0, &q);
    EXPECT_EQ((uint32_t(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue, c.rgb);
    // Alpha is compared just for the cases that asked for transparency; in the others the alpha
    // column is informative. A 24-bit file has no alpha to read, so it counts as 255.
    if (c.transparency)
    {
      EXPECT_EQ(bpp == 32 ? unsigned(q.rgbReserved) : 255u, c.alpha);
    }
  }
}

TEST_F(Writers, QuantiserModesAndShortLines)
{
  FakeImage i = image(16, 4, 48, 24);
  i.format = trueColour(false, false);
  // The values wrap at 256: k = 37 gives 259, stored as 3. Because 7 is odd, the 192 bytes are all
  // different, which makes 64 distinct colours.
  for (size_t k = 0; k < i.pixels.size(); ++k)
    i.pixels[k] = uint8_t(k * 7);
  unsigned w = 0, h = 0;
  for (int mode : {1, 2, 3}) {
    colorQuantizeMode = mode;
    const std::string file = "q" + std::to_string(mode) + ".png";
    ASSERT_EQ(createRasterFile(i, name(file), w, h, false, 0), 0) << mode;
    EXPECT_EQ(FreeImage_GetBPP(loadFile(folder.file(file)).get()), 8u) << mode;
  }
  colorQuantizeMode = 0;
  ASSERT_EQ(createRasterFile(i, name("full.png"), w, h, false, 0), 0);
  EXPECT_EQ(FreeImage_GetBPP(loadFile(folder.file("full.png")).get()), 24u);

  // Rows shorter than their pixels: refused instead of read past their end.
  EXPECT_TRUE(exportTrueColorRaster(i, name("short.png"), 17, 4, false, false, 0, false));
  // 17 pixels of three bytes need 51 bytes, but a row has 48. The export functions return true on
  // failure, so the EXPECT_TRUE above asks for a refusal.
  EXPECT_FALSE(fileThere(folder.file("short.png")));
}

// The quantizer options reach the writers through the parameter hand-over:
// QUANT / CQ given on the command line reduce a true-colour image to a
// palette, CQ=0 keeps it whole.
TEST_F(Writers, QuantizerOptionsReachTheWriterThroughTheHandOver)
{
  FakeImage i = image(16, 4, 48, 24);
  i.format = trueColour(false, false);
  for (size_t k = 0; k < i.pixels.size(); ++k)
    i.pixels[k] = uint8_t(k * 7);
  struct Case { const char* option; unsigned bpp; };
  // The order of the cases matters. The mode stays in the global between them, so -CQ=0 after
  // -CQ=3 passes if the hand-over really replaces the 3 with 0. A mode of 7 leaves the image at 24
  // bits.
  const Case cases[] = {{"-CQ=1", 8}, {"-QUANTIZE=2", 8}, {"-CQ=3", 8}, {"-CQ=0", 24}, {"-QUANT=7", 24}};
  int n = 0;
  for (const Case& c : cases) {
    // Parser and converter are new for each case, so no option carries over inside them.
    CParseCommandLine p;
    const char* argv[] = {"vt2020", "plan.dwg", "plan.svg", c.option};
    ASSERT_EQ(p.ParseArguments(4, argv), kParseOk);
    CDrawingConverter converter;
    handOverParameters(p, converter);
    const std::string file = "h" + std::to_string(++n) + ".png";
    unsigned w = 0, h = 0;
    ASSERT_EQ(createRasterFile(i, name(file), w, h, false, 0), 0) << c.option;
    EXPECT_EQ(FreeImage_GetBPP(loadFile(folder.file(file)).get()), c.bpp) << c.option;
  }
}

TEST_F(Writers, RotationTakesRadians)
{
  // 16 pixels of one bit fill exactly two bytes per row.
  FakeImage i = image(16, 8, 2, 1);
  i.colors = {0, 0xFFFFFF};
  // A quarter turn swaps the sides, 16 x 8 to 8 x 16. Taken as degrees, 1.57 would not do that,
  // which is how the test tells the units apart. False means success here.
  ASSERT_FALSE(exportMonochromeRaster(i, name("r90.png"), 16, 8, M_PI / 2));
  TestBitmap back = loadFile(folder.file("r90.png"));
  ASSERT_TRUE(back);
  EXPECT_EQ(FreeImage_GetWidth(back.get()), 8u);
  EXPECT_EQ(FreeImage_GetHeight(back.get()), 16u);
  // A 1-bit image at an angle that is no right angle is still written.
  EXPECT_FALSE(exportMonochromeRaster(i, name("r30.png"), 16, 8, M_PI / 6));
  EXPECT_TRUE(fileThere(folder.file("r30.png")));
}

TEST_F(Writers, FailedSavesReportAndLeaveNothing)
{
  TestBitmap b = makeBitmap(4, 4, 0);
  // The folder "missing" is never created, so the file cannot be opened. A null bitmap gives the
  // same status, -2000.
  EXPECT_EQ(savePngBitmap(name("missing/x.png"), b.get(), FIF_PNG, 0), -2000);
  EXPECT_EQ(savePngBitmap(name("x.png"), nullptr, FIF_PNG, 0), -2000);
  EXPECT_EQ(savePngBitmap(name("x.png"), b.get(), FIF_PNG, 0), 0);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"x.png"});
}

TEST_F(Writers, SourcesOnlyFromAllowedFoldersAndConvertedBesideTheOutput)
{
  ScratchFolder drawingDir, outsideDir;
  TestBitmap b = makeBitmap(5, 5, 0x00FF00);
  ASSERT_TRUE(saveBitmap(b.get(), FIF_PNG, drawingDir.file("logo.png")));
  ASSERT_TRUE(saveBitmap(b.get(), FIF_TIFF, drawingDir.file("scan.tif")));
  ASSERT_TRUE(saveBitmap(b.get(), FIF_PNG, outsideDir.file("secret.png")));
  // The list is global, so it is emptied first. What is found afterwards comes from the drawing's
  // own folder.
  setReferenceImageFolders({});
  const std::string drawing = drawingDir.file("plan.dwg");
  const std::string output = folder.file("plan.svg");
  std::string png;
  // Starts as true so that the false expected for logo.png must have been set by the call.
  bool temporary = true;
  ASSERT_TRUE(findRasterSource(OdString("logo.png"), png, temporary, drawing, output, false));
  EXPECT_EQ(png, drawingDir.file("logo.png"));
  EXPECT_FALSE(temporary);

  // Numbering restarts so that the converted file has a predictable name: the output's stem, two
  // underscores and the raised counter, plan__1.png.
  sinkImageFileCounter = 0;
  // The folder part of a Windows path is dropped and letter case ignored, so SCAN.TIF finds
  // scan.tif. The TIFF becomes a PNG beside the output, and the drawing's folder gains no file.
  ASSERT_TRUE(findRasterSource(OdString("C:\\img\\SCAN.TIF"), png, temporary, drawing, output, false));
  EXPECT_EQ(png, folder.file("plan__1.png"));
  EXPECT_TRUE(temporary);
  EXPECT_EQ(FreeImage_GetFileType(png.c_str(), 0), FIF_PNG);
  EXPECT_EQ(drawingDir.names(), (std::vector<std::string>{"logo.png", "scan.tif"}));

  // An absolute path to an existing file elsewhere, a step to the parent folder and an absent name
  // are all refused. The TIFF left temporary at true, so the first refusal also has to reset it.
  for (const std::string& escape : {outsideDir.file("secret.png"), std::string("../") + "secret.png",
                                    std::string("missing.png")}) {
    EXPECT_FALSE(findRasterSource(OdString(escape, CP_UTF_8), png, temporary, drawing, output, false)) << escape;
    EXPECT_FALSE(temporary);
  }
}

TEST_F(Writers, SourcesOfAnotherBrightnessAreCopiedLighterOrDarker)
{
  ScratchFolder drawingDir;
  TestBitmap b = makeBitmap(4, 4, 0x404040);
  ASSERT_TRUE(saveBitmap(b.get(), FIF_PNG, drawingDir.file("grey.png")));
  ASSERT_TRUE(saveBitmap(b.get(), FIF_TIFF, drawingDir.file("grey.tif")));
  setReferenceImageFolders({});
  const std::string drawing = drawingDir.file("plan.dwg");
  const std::string output = folder.file("plan.svg");
  // Reads one pixel's red value; the images are a uniform grey, so the position does not matter. A
  // file that cannot be loaded gives 0, which compares as darker.
  auto redOf = [](const std::string& path) {
    FIBITMAP* image = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0);
    RGBQUAD pixel{};
    if (image)
      FreeImage_GetPixelColor(image, 1, 1, &pixel);
    FreeImage_Unload(image);
    return int(pixel.rgbRed);
  };
  struct Case
  {
    const char* source;
    int brightness;
    bool copied;
    int redCompared; // -1 darker, 0 same, 1 lighter than the source's 0x40
  };
  // Brightness 50 is neutral and uses the source file in place; 80 and 20 force a copy even of a
  // PNG. The TIFF row checks that conversion and brightening work together.
  const Case cases[] = {
    {"grey.png", 50, false, 0},
    {"grey.png", 80, true, 1},
    {"grey.png", 20, true, -1},
    {"grey.tif", 80, true, 1},
  };
  sinkImageFileCounter = 0;
  for (const Case& c : cases) {
    std::string png;
    bool temporary = false;
    ASSERT_TRUE(findRasterSource(OdString(c.source), png, temporary, drawing, output, false, c.brightness))
      << c.source << " " << c.brightness;
    EXPECT_EQ(c.copied, temporary) << c.source << " " << c.brightness;
    EXPECT_EQ(c.copied, png != drawingDir.file(c.source)) << png;
    const int red = redOf(png);
    // The two comparisons form a sign: 0x60 gives 1 - 0 = 1, 0x20 gives 0 - 1 = -1, and 0x40 gives
    // 0.
    EXPECT_EQ(c.redCompared, (red > 0x40) - (red < 0x40)) << c.source << " " << c.brightness << ": " << red;
  }
  EXPECT_EQ(0x40, redOf(drawingDir.file("grey.png"))) << "the drawing's own file stays as it was";
}

// What the image library cannot read is handed to the external image program;
// its PNG takes its name beside the output only when the program made one.
TEST_F(Writers, SourcesTheLibraryCannotReadAreConvertedByTheImageProgram)
{
  ASSERT_TRUE(fileThere(kImageConvertProgram)) << kImageConvertProgram << " is missing: install imagemagick";
  ScratchFolder drawingDir;
  {
    // The enclosing block closes the stream, so the SVG is completely on disk before the
    // conversion reads it.
    std::ofstream svg(drawingDir.file("mark.svg"));
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\">"
           "<rect width=\"6\" height=\"4\" fill=\"#c80000\"/></svg>";
  }
  std::ofstream(drawingDir.file("junk.tif")) << "neither library nor program reads this";
  setReferenceImageFolders({});
  const std::string drawing = drawingDir.file("plan.dwg");
  const std::string output = folder.file("plan.svg");
  sinkImageFileCounter = 0;
  std::string png;
  bool temporary = false;
  // At the neutral brightness of 50 the fill #c80000 must come back as exactly 0xC80000.
  ASSERT_TRUE(findRasterSource(OdString("mark.svg"), png, temporary, drawing, output, false, 50));
  EXPECT_TRUE(temporary);
  EXPECT_EQ(png, folder.file("plan__1.png"));
  TestBitmap converted = loadFile(png);
  ASSERT_TRUE(converted);
  EXPECT_EQ(FreeImage_GetWidth(converted.get()), 6u);
  EXPECT_EQ(pixelAt(converted.get(), 2, 2), 0xC80000u);

  EXPECT_FALSE(findRasterSource(OdString("junk.tif"), png, temporary, drawing, output, false, 50));
  // Neither a PNG for the junk nor a private file of either conversion is left.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"plan__1.png"});
}

} // namespace
