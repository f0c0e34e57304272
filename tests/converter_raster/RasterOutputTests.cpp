#include "RasterOutput.h"
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

struct LibraryOn : ::testing::Test
{
  static void SetUpTestSuite() { FreeImage_Initialise(FALSE); }
  ScratchFolder folder;

  RasterOutputSettings settings(int code, const std::string& name, int margin = 0)
  {
    RasterOutputSettings s;
    s.formatCode = code;
    s.margin = margin;
    s.outputPath = folder.file(name);
    return s;
  }
};

TEST(RasterFormats, EachCodeHasItsWriterAndOthersNone)
{
  struct Case { int code; int format; int flags; int depth; bool cals; };
  const Case cases[] = {
    {2000, FIF_JPEG, 0x60100, 24, false}, {9, FIF_JPEG, 0x60100, 24, false},
    {2001, FIF_PNG, 0, 24, false},        {11, FIF_PNG, 0, 24, false},
    {2002, FIF_GIF, 0, 8, false},         {10, FIF_GIF, 0, 8, false},
    {2003, FIF_TIFF, 0, 24, false},       {12, FIF_TIFF, 0, 24, false},
    {2103, FIF_TIFF, 0x2000, 1, false},   {13, FIF_TIFF, 0x2000, 1, false}, {14, FIF_TIFF, 0x2000, 1, false},
    {2101, FIF_TIFF, 0x2000, 1, true}};
  for (const Case& c : cases) {
    RasterFormat f;
    ASSERT_TRUE(rasterFormatForCode(c.code, f)) << c.code;
    EXPECT_EQ(f.imageFormat, c.format) << c.code;
    EXPECT_EQ(f.flags, c.flags) << c.code;
    EXPECT_EQ(f.depth, c.depth) << c.code;
    EXPECT_EQ(f.cals, c.cals) << c.code;
  }
  RasterFormat f;
  for (int code : {2102, 1016, 1007, 0, -1, 2004})
    EXPECT_FALSE(rasterFormatForCode(code, f)) << code;
}

TEST(RasterBackgrounds, RenderedColourAndFrameFill)
{
  struct Case { int background; bool dwf; bool tile; uint32_t rendered; uint32_t fill; };
  const Case cases[] = {{-1, true, false, 0xFFFFFF, 0xFFFFFF}, {-1, false, true, 0xFFFFFF, 0xFFFFFF},
                        {-1, false, false, 0xA8A8A8, 0xFFFFFF}, {0, false, true, 0x000000, 0xFFFFFF},
                        {255, false, true, 0xFFFFFF, 0xFFFFFF}, {254, false, true, 0xA8A8A8, 0x000000},
                        {7, false, true, 0xA8A8A8, 0xFFFFFF}};
  for (const Case& c : cases) {
    const RasterBackground b = rasterBackgroundFor(c.background, c.dwf, c.tile);
    EXPECT_EQ(b.rendered, c.rendered) << c.background;
    EXPECT_EQ(b.fill, c.fill) << c.background;
  }
}

TEST(RasterSize, DpiRatioAndCalsWidth)
{
  struct Case { double dx, dy; int rw, rh, dpi; bool cals; int w, h; };
  const Case cases[] = {
    {10, 7.5, 2500, 2500, 200, false, 2000, 1500},
    {10, 7.5, 2500, 2500, 200, true, 2000, 1500},     // already whole bytes
    {10.02, 7.5, 2500, 2500, 200, true, 2008, 1500},  // 2004 rounded up to a byte
    {10.02, 7.5, 2500, 2500, 200, false, 2004, 1500},
    {20, 10, 2500, 2500, 0, false, 2464, 1250},       // wide: the height follows
    {10, 20, 2500, 2500, 0, false, 1250, 2464},       // tall: the width follows
    {10, 10, 2500, 2500, 0, false, 2464, 2464},       // square: unchanged
  };
  for (const Case& c : cases) {
    int w = 2464, h = 2464;
    fitRasterSize(c.dx, c.dy, c.rw, c.rh, c.dpi, c.cals, w, h);
    EXPECT_EQ(w, c.w) << c.dx << "x" << c.dy;
    EXPECT_EQ(h, c.h) << c.dx << "x" << c.dy;
  }
  int w = 5, h = 6;
  fitRasterSize(0, 3, 100, 100, 0, false, w, h);   // empty extents change nothing
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 6);
}

TEST(RasterThreshold, RedGreenAndBlueCarryTheirOwnWeights)
{
  // Orange is light and its mirror with blue in place of red is dark; a
  // threshold that swaps red and blue gets both wrong.
  EXPECT_GT(rasterLuminance(255, 110, 0), 127);
  EXPECT_LT(rasterLuminance(0, 110, 255), 127);
  EXPECT_NEAR(rasterLuminance(255, 255, 255), 255, 1e-9);
  EXPECT_NEAR(rasterLuminance(0, 255, 0), 149.685, 1e-9);
}

TEST_F(LibraryOn, FramedPngKeepsPixelsAndFillsTheMargin)
{
  TestBitmap image = makeBitmap(4, 3, 0x102030);
  setPixel(image.get(), 0, 0, 0xFF0000);
  setPixel(image.get(), 3, 2, 0x00FF00);
  RasterOutputSettings s = settings(2001, "framed.png", 2);
  ASSERT_EQ(SaveRasterImage(image.get(), s), kRasterOk);
  TestBitmap back = loadFile(s.outputPath);
  ASSERT_TRUE(back);
  EXPECT_EQ(FreeImage_GetWidth(back.get()), 8u);
  EXPECT_EQ(FreeImage_GetHeight(back.get()), 7u);
  EXPECT_EQ(pixelAt(back.get(), 2, 2), 0xFF0000u);
  EXPECT_EQ(pixelAt(back.get(), 5, 4), 0x00FF00u);
  EXPECT_EQ(pixelAt(back.get(), 3, 3), 0x102030u);
  EXPECT_EQ(pixelAt(back.get(), 0, 0), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(back.get(), 7, 6), 0xFFFFFFu);

  // Background 254 frames the picture in black.
  s.background = 254;
  s.outputPath = folder.file("dark.png");
  ASSERT_EQ(SaveRasterImage(image.get(), s), kRasterOk);
  back = loadFile(s.outputPath);
  ASSERT_TRUE(back);
  EXPECT_EQ(pixelAt(back.get(), 0, 0), 0x000000u);
  EXPECT_EQ(pixelAt(back.get(), 3, 3), 0x102030u);
}

TEST_F(LibraryOn, BlackAndWhiteKeepsPaperWhiteAndInkBlack)
{
  struct Case { int background; uint32_t paper; uint32_t ink; };
  // Dark rendering (background 0) with white strokes, light rendering with
  // coloured strokes, grey rendering (254): paper always white, ink black.
  const Case cases[] = {{0, 0x000000, 0xFFFFFF}, {255, 0xFFFFFF, 0xFF0000}, {255, 0xFFFFFF, 0xF0F0F0},
                        {254, 0xA8A8A8, 0xFFFFFF}, {-1, 0xFFFFFF, 0x202020}};
  for (const Case& c : cases) {
    TestBitmap image = makeBitmap(5, 5, c.paper);
    setPixel(image.get(), 2, 2, c.ink);
    RasterOutputSettings s = settings(2001, "bw" + std::to_string(c.background) + ".png", 1);
    s.background = c.background;
    s.monochrome = true;
    ASSERT_EQ(SaveRasterImage(image.get(), s), kRasterOk) << c.background;
    TestBitmap back = loadFile(s.outputPath);
    ASSERT_TRUE(back);
    EXPECT_EQ(pixelAt(back.get(), 0, 0), 0xFFFFFFu) << "frame, background " << c.background;
    EXPECT_EQ(pixelAt(back.get(), 1, 1), 0xFFFFFFu) << "paper, background " << c.background;
    EXPECT_EQ(pixelAt(back.get(), 3, 3), 0x000000u) << "ink, background " << c.background;
  }
}

TEST_F(LibraryOn, GifOfManyColoursFallsBackToAnotherQuantiser)
{
  TestBitmap image = makeBitmap(64, 64, 0);
  for (unsigned y = 0; y < 64; ++y)
    for (unsigned x = 0; x < 64; ++x)
      setPixel(image.get(), x, y, (x * 4) << 16 | (y * 4) << 8 | ((x + y) * 2));   // 4096 colours
  RasterOutputSettings s = settings(2002, "many.gif");
  ASSERT_EQ(SaveRasterImage(image.get(), s), kRasterOk);
  TestBitmap back = loadFile(s.outputPath);
  ASSERT_TRUE(back);
  EXPECT_EQ(FreeImage_GetFileType(s.outputPath.c_str(), 0), FIF_GIF);
  EXPECT_EQ(FreeImage_GetBPP(back.get()), 8u);
  EXPECT_EQ(FreeImage_GetWidth(back.get()), 64u);
  // The quantised picture still resembles the source.
  const uint32_t corner = pixelAt(back.get(), 63, 63);
  EXPECT_GT((corner >> 16) & 0xFF, 200u);
  EXPECT_GT((corner >> 8) & 0xFF, 200u);
}

TEST_F(LibraryOn, GreyscaleAndJpegAndTiff)
{
  TestBitmap image = makeBitmap(16, 8, 0x3366CC);
  struct Case { int code; const char* name; FREE_IMAGE_FORMAT format; bool grey; unsigned bpp; };
  const Case cases[] = {{2001, "g.png", FIF_PNG, true, 8},   {2000, "c.jpg", FIF_JPEG, false, 24},
                        {2000, "g.jpg", FIF_JPEG, true, 8},  {2003, "c.tif", FIF_TIFF, false, 24},
                        {2003, "g.tif", FIF_TIFF, true, 8},  {2002, "g.gif", FIF_GIF, true, 8}};
  for (const Case& c : cases) {
    RasterOutputSettings s = settings(c.code, c.name);
    s.greyscale = c.grey;
    ASSERT_EQ(SaveRasterImage(image.get(), s), kRasterOk) << c.name;
    EXPECT_EQ(FreeImage_GetFileType(s.outputPath.c_str(), 0), c.format) << c.name;
    TestBitmap back = loadFile(s.outputPath);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(FreeImage_GetBPP(back.get()), c.bpp) << c.name;
    if (c.grey) {
      const uint32_t p = pixelAt(back.get(), 1, 1);
      EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF) << c.name;
    }
  }
}

TEST_F(LibraryOn, FormatWithoutWriterAndBadBitmapsWriteNothing)
{
  TestBitmap image = makeBitmap(4, 4, 0);
  EXPECT_EQ(SaveRasterImage(image.get(), settings(2102, "g4.g4")), kRasterNoFormat);
  EXPECT_EQ(SaveRasterImage(nullptr, settings(2001, "none.png")), kRasterSaveFailed);
  TestBitmap grey(FreeImage_Allocate(4, 4, 8));
  EXPECT_EQ(SaveRasterImage(grey.get(), settings(2001, "grey.png")), kRasterSaveFailed);
  EXPECT_TRUE(folder.names().empty());
}

TEST_F(LibraryOn, FailedWritesLeaveNoFileAndKeepTheOldOne)
{
  TestBitmap image = makeBitmap(4, 4, 0);
  // A folder that does not exist.
  EXPECT_EQ(SaveRasterImage(image.get(), settings(2001, "missing/out.png")), kRasterSaveFailed);
  // A folder where the file should be: the rename fails, the scratch file goes.
  ASSERT_EQ(::mkdir(folder.file("taken.png").c_str(), 0700), 0);
  EXPECT_EQ(SaveRasterImage(image.get(), settings(2001, "taken.png")), kRasterSaveFailed);
  EXPECT_EQ(SaveRasterImage(image.get(), settings(2101, "taken.png")), kRasterSaveFailed);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"taken.png"});
}

TEST_F(LibraryOn, TheInputIsNeverOverwritten)
{
  TestBitmap image = makeBitmap(4, 4, 0x00FF00);
  const std::string input = folder.file("input.png");
  ASSERT_TRUE(saveBitmap(image.get(), FIF_PNG, input));
  const std::string before = readBytes(input);
  RasterOutputSettings s = settings(2003, "input.png");
  s.inputPath = input;
  EXPECT_EQ(SaveRasterImage(image.get(), s), kRasterSaveFailed);
  EXPECT_EQ(readBytes(input), before);
}

// The G4 TIFF: one strip, decoded back to the same black and white.
TEST_F(LibraryOn, GroupFourTiffIsOneStripAndDecodesBack)
{
  TestBitmap image = makeBitmap(40, 30, 0xFFFFFF);
  for (unsigned x = 5; x < 35; ++x)
    setPixel(image.get(), x, 10, 0x000000);
  setPixel(image.get(), 1, 1, 0xFF6E00);   // light orange: paper
  setPixel(image.get(), 2, 1, 0x006EFF);   // dark blue: ink
  RasterOutputSettings s = settings(2103, "g4.tif", 3);
  ASSERT_EQ(SaveRasterImage(image.get(), s), kRasterOk);

  TestBitmap back = loadFile(s.outputPath);
  ASSERT_TRUE(back);
  EXPECT_EQ(FreeImage_GetBPP(back.get()), 1u);
  EXPECT_EQ(FreeImage_GetWidth(back.get()), 46u);
  EXPECT_EQ(FreeImage_GetHeight(back.get()), 36u);
  EXPECT_EQ(pixelAt(back.get(), 0, 0), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(back.get(), 3 + 20, 3 + 10), 0x000000u);
  EXPECT_EQ(pixelAt(back.get(), 3 + 20, 3 + 11), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(back.get(), 3 + 1, 3 + 1), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(back.get(), 3 + 2, 3 + 1), 0x000000u);

  const std::string bytes = readBytes(s.outputPath);
  size_t offset = 0, length = 0;
  EXPECT_TRUE(findSingleG4Strip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 46, 36, offset, length));

  if (!toolThere("tiffinfo") || !toolThere("tiffdump"))
    return; // toolThere has failed the test
  int status = 0;
  const std::string info = runTool("/usr/bin/tiffinfo '" + s.outputPath + "'", status);
  EXPECT_EQ(status, 0) << info;
  EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
  EXPECT_NE(info.find("min-is-white"), std::string::npos) << info;
  EXPECT_NE(info.find("Image Width: 46 Image Length: 36"), std::string::npos) << info;
  const std::string dump = runTool("/usr/bin/tiffdump '" + s.outputPath + "'", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(dump.find("StripOffsets (273) LONG (4) 1<"), std::string::npos) << dump;
  EXPECT_NE(dump.find("StripByteCounts (279) LONG (4) 1<" + std::to_string(length) + ">"), std::string::npos) << dump;
}

TEST_F(LibraryOn, GroupFourOnADarkRenderingKeepsPaperWhite)
{
  struct Case { int background; uint32_t paper; uint32_t stroke; };
  const Case cases[] = {{0, 0x000000, 0xFFFFFF}, {0, 0x000000, 0xFFFF00}, {254, 0xA8A8A8, 0x000000},
                        {255, 0xFFFFFF, 0x000000}, {255, 0xFFFFFF, 0x0000FF}};
  for (const Case& c : cases) {
    TestBitmap image = makeBitmap(16, 8, c.paper);
    setPixel(image.get(), 4, 4, c.stroke);
    RasterOutputSettings s = settings(2103, "dark" + std::to_string(c.background) + ".tif");
    s.background = c.background;
    ASSERT_EQ(SaveRasterImage(image.get(), s), kRasterOk);
    TestBitmap back = loadFile(s.outputPath);
    ASSERT_TRUE(back);
    EXPECT_EQ(pixelAt(back.get(), 0, 0), 0xFFFFFFu) << c.background << " " << c.stroke;
    EXPECT_EQ(pixelAt(back.get(), 4, 4), 0x000000u) << c.background << " " << c.stroke;
  }
}

// A TIFF around CALS data, so the group 4 bytes can be decoded back.
std::string tiffAroundG4(const std::string& data, uint32_t width, uint32_t height)
{
  std::string t("II*\0", 4);
  auto u16 = [&](uint32_t v) { t += char(v & 0xFF); t += char((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  u32(uint32_t(8 + data.size()));
  t += data;
  const uint32_t entries[][3] = {{256, 4, width}, {257, 4, height}, {258, 3, 1}, {259, 3, 4}, {262, 3, 0},
                                 {273, 4, 8},     {277, 3, 1},      {278, 4, height}, {279, 4, uint32_t(data.size())}};
  u16(9);
  for (const auto& e : entries) {
    u16(e[0]);
    u16(e[1]);
    u32(1);
    if (e[1] == 3) { u16(e[2]); u16(0); } else u32(e[2]);
  }
  u32(0);
  return t;
}

TEST_F(LibraryOn, CalsHeaderFieldByFieldAndDataDecodesBack)
{
  TestBitmap image = makeBitmap(1000, 700, 0xFFFFFF);
  for (unsigned y = 100; y < 200; ++y)
    for (unsigned x = 300; x < 320; ++x)
      setPixel(image.get(), x, y, 0x000000);
  RasterOutputSettings s = settings(2101, "plan.cal");
  ASSERT_EQ(SaveRasterImage(image.get(), s), kRasterOk);
  const std::string bytes = readBytes(s.outputPath);
  ASSERT_GT(bytes.size(), 2048u);

  const char* const expected[11] = {"srcdocid: NONE", "dstdocid: NONE", "txtfilid: W", "figid: NONE",
                                    "srcgph: NONE", "doccls: Unclassified", "rtype: 1", "rorient: 000,270",
                                    "rpelcnt: 001000,000700", "rdensty: 0300", "notes: Created by VT2020, version "};
  for (int r = 0; r < 16; ++r) {
    const std::string record = bytes.substr(size_t(r) * 128, 128);
    const size_t end = record.find_last_not_of(' ');
    const std::string text = end == std::string::npos ? std::string() : record.substr(0, end + 1);
    if (r < 10)
      EXPECT_EQ(text, expected[r]) << "record " << r + 1;
    else if (r == 10)
      EXPECT_EQ(text.rfind(expected[r], 0), 0u) << text;
    else
      EXPECT_TRUE(text.empty()) << "record " << r + 1;
    EXPECT_EQ(record.find('\0'), std::string::npos) << "record " << r + 1;
  }

  const std::string tiff = tiffAroundG4(bytes.substr(2048), 1000, 700);
  const std::string path = folder.file("decoded.tif");
  { std::ofstream(path, std::ios::binary) << tiff; }
  TestBitmap back = loadFile(path);
  ASSERT_TRUE(back);
  ASSERT_EQ(FreeImage_GetWidth(back.get()), 1000u);
  EXPECT_EQ(pixelAt(back.get(), 310, 150), 0x000000u);
  EXPECT_EQ(pixelAt(back.get(), 330, 150), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(back.get(), 310, 250), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(back.get(), 0, 0), 0xFFFFFFu);

  s.dpi = 150;
  s.outputPath = folder.file("dpi.cal");
  ASSERT_EQ(SaveRasterImage(image.get(), s), kRasterOk);
  EXPECT_EQ(readBytes(s.outputPath).substr(9 * 128, 13), "rdensty: 0150");
}

TEST(CalsHeader, RecordsArePaddedAndLongNotesCut)
{
  const std::string h = calsHeader(8, 9, 0, std::string(200, 'v'), "now");
  ASSERT_EQ(h.size(), 2048u);
  EXPECT_EQ(h.substr(8 * 128, 22), "rpelcnt: 000008,000009");
  EXPECT_EQ(h.substr(10 * 128, 34), "notes: Created by VT2020, version ");
  EXPECT_EQ(h.substr(11 * 128), std::string(5 * 128, ' '));
}

// Group 4 data is only taken from a TIFF of one strip whose place the
// directory gives and which lies inside the data.
TEST(GroupFourStrip, OnlyOneValidStripIsAccepted)
{
  auto build = [](uint32_t stripOffset, uint32_t stripCount, uint32_t byteCount, uint32_t compression,
                  uint32_t width, uint32_t rows) {
    std::string t("II*\0", 4);
    auto u16 = [&](uint32_t v) { t += char(v & 0xFF); t += char((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    u32(8 + 16);
    t += std::string(16, 'x');
    const uint32_t entries[][3] = {{256, 4, width}, {257, 4, 20},  {258, 3, 1},
                                   {259, 3, compression}, {273, 4, stripOffset}, {278, 4, rows},
                                   {279, 4, byteCount}};
    u16(7);
    for (const auto& e : entries) {
      u16(e[0]);
      u16(e[1]);
      u32(e[0] == 273 || e[0] == 279 ? stripCount : 1);
      if (e[1] == 3) { u16(e[2]); u16(0); } else u32(e[2]);
    }
    u32(0);
    return t;
  };
  struct Case { const char* name; std::string tiff; bool ok; };
  const Case cases[] = {
    {"valid", build(8, 1, 16, 4, 10, 20), true},
    {"two strips", build(8, 2, 16, 4, 10, 20), false},
    {"rows per strip short", build(8, 1, 16, 4, 10, 10), false},
    {"strip beyond the data", build(8, 1, 4000, 4, 10, 20), false},
    {"offset beyond the data", build(90000, 1, 1, 4, 10, 20), false},
    {"offset inside the header", build(2, 1, 16, 4, 10, 20), false},
    {"LZW, not group 4", build(8, 1, 16, 5, 10, 20), false},
    {"other width", build(8, 1, 16, 4, 11, 20), false},
    {"truncated", build(8, 1, 16, 4, 10, 20).substr(0, 40), false},
    {"too short", std::string("II*\0", 4), false},
    {"big-endian", std::string("MM\0*", 4) + std::string(40, '\0'), false},
    {"directory far away", std::string("II*\0\xff\xff\xff\x7f", 8) + std::string(40, '\0'), false},
    {"entry count beyond the data", std::string("II*\0\x08\0\0\0\xff\xff", 10), false},
  };
  for (const Case& c : cases) {
    size_t offset = 0, length = 0;
    EXPECT_EQ(findSingleG4Strip(reinterpret_cast<const uint8_t*>(c.tiff.data()), c.tiff.size(), 10, 20, offset, length),
              c.ok)
      << c.name;
    if (c.ok) {
      EXPECT_EQ(offset, 8u);
      EXPECT_EQ(length, 16u);
    }
  }
  ScratchFolder folder;
  const std::string two = build(8, 2, 16, 4, 10, 20);
  EXPECT_FALSE(WriteCalsFile(std::vector<uint8_t>(two.begin(), two.end()), folder.file("bad.cal"), 10, 20, 0));
  EXPECT_TRUE(folder.names().empty());
  const std::string good = build(8, 1, 16, 4, 10, 20);
  ASSERT_TRUE(WriteCalsFile(std::vector<uint8_t>(good.begin(), good.end()), folder.file("good.cal"), 10, 20, 0));
  const std::string cals = readBytes(folder.file("good.cal"));
  ASSERT_EQ(cals.size(), 2048u + 16u);
  EXPECT_EQ(cals.substr(8 * 128, 22), "rpelcnt: 000010,000020");
  EXPECT_EQ(cals.substr(2048), std::string(16, 'x'));
}

} // namespace

namespace {
// Pixels copied row by row: every pixel of 24- and 32-bit renderings, framed
// by margins that shift rows and (for one bit a pixel) bytes, lands in place.
TEST_F(LibraryOn, EveryPixelLandsInItsPlaceWhateverTheDepthAndMargin)
{
  struct Case { int code; unsigned bpp; int margin; };
  const Case cases[] = {{2001, 24, 0}, {2001, 24, 3}, {2001, 32, 0}, {2001, 32, 5},
                        {2103, 24, 0}, {2103, 24, 3}, {2103, 32, 5}};
  const unsigned w = 13, h = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " depth " + std::to_string(c.bpp) + " margin " + std::to_string(c.margin));
    TestBitmap image(FreeImage_Allocate(int(w), int(h), int(c.bpp)));
    ASSERT_TRUE(image);
    std::vector<uint32_t> expected(w * h);
    for (unsigned y = 0; y < h; ++y)
      for (unsigned x = 0; x < w; ++x) {
        // Ink (black) on a diagonal pattern, colours elsewhere for the PNG.
        const bool ink = (x * 3 + y * 5) % 7 < 2;
        const uint32_t rgb = ink ? 0x000000u : (c.code == 2103 ? 0xFFFFFFu : 0x400000u + x * 0x100u + y * 0x10u + 8u);
        expected[y * w + x] = rgb;
        setPixel(image.get(), x, y, rgb);
      }
    RasterOutputSettings s = settings(c.code, "every" + std::to_string(&c - cases) + ".tif", c.margin);
    ASSERT_EQ(SaveRasterImage(image.get(), s), kRasterOk);
    TestBitmap back = loadFile(s.outputPath);
    ASSERT_TRUE(back);
    ASSERT_EQ(FreeImage_GetWidth(back.get()), w + 2 * unsigned(c.margin));
    ASSERT_EQ(FreeImage_GetHeight(back.get()), h + 2 * unsigned(c.margin));
    for (unsigned y = 0; y < h; ++y)
      for (unsigned x = 0; x < w; ++x)
        ASSERT_EQ(pixelAt(back.get(), x + unsigned(c.margin), y + unsigned(c.margin)), expected[y * w + x])
            << x << "," << y;
    if (c.margin > 0) {
      EXPECT_EQ(pixelAt(back.get(), 0, 0), 0xFFFFFFu);
      EXPECT_EQ(pixelAt(back.get(), w + 2 * unsigned(c.margin) - 1, h + 2 * unsigned(c.margin) - 1), 0xFFFFFFu);
    }
  }
}
} // namespace
