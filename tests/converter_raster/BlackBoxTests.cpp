// Runs of the vt2020 program on a PNG input, to every raster format, to PDF
// and to SVG.
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// VT_BINARY_DIR is a string literal supplied by the build; the compiler joins it with the program
// name.
const std::string kProgram = VT_BINARY_DIR "/vt2020";

struct ProgramRun : ::testing::Test
{
  ScratchFolder folder;
  std::string input;

  void SetUp() override
  {
    FreeImage_Initialise(FALSE);
    // A white 120 x 80 picture with a black bar over columns 10 to 109 and rows 38 to 41. It is
    // wider than high, which the format test relies on to notice a turned image.
    TestBitmap b = makeBitmap(120, 80, 0xFFFFFF);
    for (unsigned x = 10; x < 110; ++x)
      for (unsigned y = 38; y < 42; ++y)
        setPixel(b.get(), x, y, 0x000000);
    input = folder.file("drawing.png");
    ASSERT_TRUE(saveBitmap(b.get(), FIF_PNG, input));
  }

  // Runs the program from inside the scratch folder, so files it drops into its working folder
  // show up in folder.names(). The paths stand in single quotes for the shell and must not contain
  // one themselves. Returns the exit status; the output is handed over on request.
  int run(const std::string& output, const std::string& format, std::string* log = nullptr)
  {
    int status = 0;
    const std::string text = runTool("cd '" + folder.path() + "' && '" + kProgram + "' '" + input + "' '" + output +
                                       "' -F=" + format + " -QUIET", status);
    if (log)
      *log = text;
    return status;
  }
};

TEST_F(ProgramRun, PngInputToEveryRasterFormat)
{
  struct Case { const char* format; const char* name; FREE_IMAGE_FORMAT type; unsigned bpp; };
  const Case cases[] = {{"PNG", "o.png", FIF_PNG, 24}, {"JPG", "o.jpg", FIF_JPEG, 24}, {"GIF", "o.gif", FIF_GIF, 8},
                        {"TIFF", "o.tif", FIF_TIFF, 24}, {"CCITT", "o4.tif", FIF_TIFF, 1}};
  const std::string before = readBytes(input);
  for (const Case& c : cases) {
    std::string log;
    ASSERT_EQ(run(folder.file(c.name), c.format, &log), 0) << c.format << "\n" << log;
    EXPECT_EQ(FreeImage_GetFileType(folder.file(c.name).c_str(), 0), c.type) << c.format;
    TestBitmap back = loadFile(folder.file(c.name));
    ASSERT_TRUE(back) << c.format;
    // The depth tells the formats apart where the type does not: both TIFF cases have the same
    // type, but CCITT has to be 1 bit.
    EXPECT_EQ(FreeImage_GetBPP(back.get()), c.bpp) << c.format;
    EXPECT_GT(FreeImage_GetWidth(back.get()), FreeImage_GetHeight(back.get())) << c.format;
  }
  ASSERT_EQ(run(folder.file("o.cal"), "CALS"), 0);
  const std::string cals = readBytes(folder.file("o.cal"));
  ASSERT_GT(cals.size(), 2048u);
  EXPECT_EQ(cals.substr(0, 14), "srcdocid: NONE");
  // The CALS header consists of records of 128 bytes, so this is the seventh one, at byte 768.
  EXPECT_EQ(cals.substr(6 * 128, 8), "rtype: 1");
  EXPECT_EQ(readBytes(input), before);
}

TEST_F(ProgramRun, PngInputToPdfAndSvg)
{
  ASSERT_EQ(run(folder.file("o.pdf"), "PDF"), 0);
  ASSERT_EQ(run(folder.file("o.svg"), "SVG"), 0);
  EXPECT_EQ(readBytes(folder.file("o.pdf")).substr(0, 8), "%PDF-1.3");
  EXPECT_NE(readBytes(folder.file("o.svg")).find("<g id=\"layer_drawing\""), std::string::npos);
  if (!toolThere("qpdf"))
    return; // toolThere has failed the test
  int status = 0;
  runTool("/usr/bin/qpdf --check '" + folder.file("o.pdf") + "'", status);
  EXPECT_EQ(status, 0);
}

TEST_F(ProgramRun, FailuresEndWithNonZeroStatusAndNoFile)
{
  { std::ofstream(input, std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n broken"; }
  // The input starts with a PNG signature but holds no picture, so recognising the file works and
  // the failure has to come from decoding it.
  for (const char* format : {"PNG", "CALS", "PDF", "SVG"})
    EXPECT_NE(run(folder.file(std::string("broken.") + format), format), 0) << format;
  EXPECT_EQ(folder.names(), std::vector<std::string>{"drawing.png"});
  // G4 (2102) has no writer: refused, not reported as done.
  SetUp();
  EXPECT_NE(run(folder.file("o.g4"), "G4"), 0);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"drawing.png"});
}

} // namespace
