// The format, colour, view, size and raster options through vt2020: a small
// drawing of our own is converted with and without each option, and the
// output shows what the option stands for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "CliRun.h"

namespace fs = std::filesystem;

namespace {

using clitest::readFile;
using clitest::RunResult;
using clitest::runVt;

// A red line from (0, 0) to (100, 50) and a blue circle of radius 10 at
// (50, 25): at the default size of 2500 the SVG canvas is 2500 by 1250.
const char* const kPlanDxf =
  "0\nSECTION\n2\nENTITIES\n"
  "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n100\n21\n50\n31\n0\n"
  "0\nCIRCLE\n8\n0\n62\n5\n10\n50\n20\n25\n30\n0\n40\n10\n"
  "0\nENDSEC\n0\nEOF\n";

struct Case
{
  std::vector<std::string> options;
  const char* extension;             // of the output file
  std::vector<std::string> present;  // regular expressions
  std::vector<std::string> absent;   // plain texts
};

class OptionFamilies : public clitest::Cli
{
protected:
  void SetUp() override
  {
    Cli::SetUp();
    std::ofstream(path("plan.dxf"), std::ios::binary) << kPlanDxf;
  }

  // Converts with the options and answers the output, "" when none was written.
  std::string convert(const std::vector<std::string>& options, const std::string& extension)
  {
    const std::string output = dir + "/out" + std::to_string(++runs) + "." + extension;
    std::vector<std::string> args = {dir + "/plan.dxf", output};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult r = runVt(args, dir);
    EXPECT_EQ(r.status, 0) << r.output;
    return fs::exists(output) ? readFile(output) : std::string();
  }

  void check(const std::vector<Case>& cases)
  {
    for (const Case& c : cases) {
      std::string name;
      for (const std::string& o : c.options)
        name += o + " ";
      SCOPED_TRACE(name);
      std::string out = convert(c.options, c.extension);
      ASSERT_FALSE(out.empty());
      // PDF page contents are compressed: read them through qpdf.
      if (std::string(c.extension) == "pdf") {
        const std::string pdf = dir + "/page.pdf";
        std::ofstream(pdf, std::ios::binary) << out;
        const std::string qdf = dir + "/page.qdf";
        ASSERT_EQ(std::system(("qpdf --qdf --object-streams=disable " + pdf + " " + qdf).c_str()), 0);
        out = readFile(qdf);
      }
      for (const std::string& p : c.present)
        EXPECT_TRUE(std::regex_search(out, std::regex(p))) << p;
      for (const std::string& a : c.absent)
        EXPECT_EQ(out.find(a), std::string::npos) << a;
    }
  }

  // Width and height of a PNG, from its header.
  static std::pair<unsigned, unsigned> pngSize(const std::string& png)
  {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0)
      return {0, 0};
    auto be32 = [&](std::size_t at) {
      return unsigned(static_cast<unsigned char>(png[at])) << 24 | unsigned(static_cast<unsigned char>(png[at + 1])) << 16 |
             unsigned(static_cast<unsigned char>(png[at + 2])) << 8 | unsigned(static_cast<unsigned char>(png[at + 3]));
    };
    return {be32(16), be32(20)};
  }

  int runs = 0;
};

const char* const kRedLine = "<g id=\"lmclr_[0-9]+\" stroke=\"#F00\" fill=\"none\">\\s*<path id=\"lm_[0-9]+\" class=\"ZW\" "
                             "d=\"M0,1250L2500,0\" />";

// The format option in its spellings, the format flags, the background
// words and numbers, and the colour modes.
TEST_F(OptionFamilies, FormatBackgroundAndColourOptions)
{
  const std::string white = "background-color: white;";
  check({
    {{}, "svg", {kRedLine, white}, {}},
    {{"-F=svg"}, "svg", {kRedLine, white}, {}},
    {{"/F=SVG"}, "svg", {kRedLine}, {}},
    {{"-f=.svg"}, "svg", {kRedLine}, {}},
    {{"-F=1016"}, "svg", {kRedLine}, {}},
    {{"-F=SSVG"}, "svg", {"M0,1250L2500,0"}, {}},
    {{"-SIMPLESVG"}, "svg", {"M0,1250L2500,0"}, {}},
    {{"-F=PDF"}, "pdf", {"^%PDF-", "\n1 0 0 RG\n", "\n0 0 1 RG\n"}, {}},
    {{"-PDF"}, "pdf", {"^%PDF-", "\n1 0 0 RG\n"}, {}},
    {{"-F=SVG", "-BLACK"}, "svg", {"background-color: black;"}, {white}},
    {{"-F=SVG", "-B=BLACK"}, "svg", {"background-color: black;"}, {white}},
    {{"-F=SVG", "-BACKGROUND=Cyan"}, "svg", {"background-color: cyan;"}, {white}},
    {{"-F=SVG", "-BGDCOLOR=0"}, "svg", {"background-color: black;"}, {white}},
    {{"-F=SVG", "-BACKGROUND=Pink"}, "svg", {white}, {}},
    {{"-F=SVG", "-BLACK", "-WHITE"}, "svg", {white}, {}},
    // Monochrome draws the red line black; the blue circle goes black too.
    {{"-F=SVG", "-MONO"}, "svg", {"stroke=\"#000\" fill=\"none\">\\s*<path"}, {"stroke=\"#F00\"", "stroke=\"#00F\""}},
    {{"-F=SVG", "-BW"}, "svg", {"stroke=\"#000\" fill=\"none\">\\s*<path"}, {"stroke=\"#F00\""}},
    // The PDF page of a greyscale run has grey levels (0.3 red, 0.11 blue), no RGB.
    {{"-F=PDF", "-GREY"}, "pdf", {"\n0\\.302 G\n", "\n0\\.1098 G\n"}, {" RG\n"}},
    {{"-F=PDF", "-GS"}, "pdf", {"\n0\\.302 G\n"}, {" RG\n"}},
    {{"-F=PDF", "-MONO"}, "pdf", {"\n0 G\n"}, {" RG\n"}},
  });
  // A raster format writes an image.
  EXPECT_EQ(pngSize(convert({"-F=PNG"}, "png")), std::make_pair(2500u, 1250u));
  EXPECT_EQ(pngSize(convert({"-PNG"}, "png")), std::make_pair(2500u, 1250u));
}

// The size options set the canvas; model space and the drawing extents
// make the model the first page of the SVG.
TEST_F(OptionFamilies, ViewAndSizeOptions)
{
  const std::string canvas = "width=\"2500\" height=\"1250\" viewBox=\"0 0 2500 1250\"";
  const std::string layoutFirst = "\"currentPage\":2,";
  check({
    {{"-F=SVG"}, "svg", {canvas, layoutFirst}, {}},
    {{"-F=SVG", "-SIZE=1200"}, "svg", {"width=\"1200\" height=\"600\" viewBox=\"0 0 1200 600\"", "M0,600L1200,0"}, {canvas}},
    {{"-F=SVG", "-RSZ=1200"}, "svg", {"width=\"1200\" height=\"600\""}, {canvas}},
    {{"-F=SVG", "-WIDTH=1000"}, "svg", {"width=\"1000\" height=\"500\""}, {canvas}},
    {{"-F=SVG", "-HEIGHT=500"}, "svg", {"width=\"1000\" height=\"500\""}, {canvas}},
    {{"-F=SVG", "-MODEL"}, "svg", {canvas, "\"currentPage\":1,"}, {layoutFirst}},
    {{"-F=SVG", "-EXTENTS"}, "svg", {"\"currentPage\":1,"}, {layoutFirst}},
    {{"-F=SVG", "-EXTENTS", "-NOEXTENTS"}, "svg", {layoutFirst}, {}},
  });
  // The selections decide which pages become files: the model and the one
  // layout of the drawing.
  struct Selection { const char* option; std::vector<std::string> files; };
  const Selection selections[] = {
    {"-LAST", {"sel.svg"}},
    {"-ALL", {"sel.svg", "sel_Layout_Layout1.svg", "sel__ModelSpace.svg"}},
    {"-BASIC", {"sel.svg", "sel_Layout_Layout1.svg"}},
    {"-MODELONLY", {"sel.svg"}},
  };
  for (const Selection& c : selections) {
    const std::string folder = path(std::string("sel") + c.option);
    fs::create_directory(folder);
    const RunResult r = runVt({path("plan.dxf"), folder + "/sel.svg", "-F=SVG", c.option}, dir);
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
      files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files) << c.option;
  }
  // The list mode reports the fonts the drawing uses.
  for (const bool list : {false, true}) {
    std::vector<std::string> args = {path("plan.dxf"), path("list.svg"), "-F=SVG"};
    if (list)
      args.push_back("-LIST");
    const RunResult r = runVt(args, dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Used Font Files") != std::string::npos, list) << r.output;
  }
  // On an A4 sheet the PDF page is the sheet in points, turned by the
  // orientation; calculated, the wide drawing gets a landscape page.
  const std::string landscape = "/MediaBox \\[\\s*0\\s*0\\s*842\\s*596\\s*\\]";
  const std::string portrait = "/MediaBox \\[\\s*0\\s*0\\s*596\\s*842\\s*\\]";
  check({
    {{"-F=PDF", "-A4"}, "pdf", {landscape}, {}},
    {{"-F=PDF", "-A4", "-PORTRAIT"}, "pdf", {portrait}, {}},
    {{"-F=PDF", "-A4", "-R=0"}, "pdf", {portrait}, {}},
    // The drawing turns the sheet, not the shape of the size asked for.
    {{"-F=PDF", "-A4", "-WIDTH=1000", "-HEIGHT=2000"}, "pdf", {landscape}, {}},
    {{"-F=PDF", "-A4", "-PORTRAIT", "-ORNT=1"}, "pdf", {landscape}, {}},
    {{"-F=PDF", "-A4", "-PORTRAIT", "-LANDSCAPE"}, "pdf", {landscape}, {}},
    // An orientation out of range is refused and the earlier one stays.
    {{"-F=PDF", "-A4", "-PORTRAIT", "-ORNT=2"}, "pdf", {portrait}, {}},
  });
}

// Decimal numbers of options and JSON texts are written with "."; a ","
// ends the number, and in a list option only the item after the last ","
// counts. The minimum line width shows in the SVG's style block.
TEST_F(OptionFamilies, DecimalNumbersAreWrittenWithAPoint)
{
  const auto json = [](const char* value) {
    return std::string("-JSON={\"General\": {\"MinimumLineWidth\": ") + value + "}}";
  };
  check({
    {{"-F=SVG"}, "svg", {"--brwMinLineWidth: 0\\.6;"}, {}},
    {{"-F=SVG", json("\"2.5\"")}, "svg", {"--brwMinLineWidth: 2\\.5;"}, {}},
    {{"-F=SVG", json("2.5")}, "svg", {"--brwMinLineWidth: 2\\.5;"}, {}},
    {{"-F=SVG", json("\"2,5\"")}, "svg", {"--brwMinLineWidth: 2;"}, {}},
    {{"-F=SVG", "-LWMIN=1.25"}, "svg", {"--brwMinLineWidth: 1\\.25;"}, {}},
    {{"-F=SVG", "-ML=1,0.75"}, "svg", {"--brwMinLineWidth: 0\\.75;"}, {}},
    {{"-F=SVG", "-ML=0,5"}, "svg", {"--brwMinLineWidth: 5;"}, {}},
  });
}

// The raster options: the size of the image and its resolution.
TEST_F(OptionFamilies, RasterOptions)
{
  struct RasterCase { std::vector<std::string> options; unsigned width, height; };
  const RasterCase cases[] = {
    {{"-F=PNG"}, 2500, 1250},
    {{"-F=PNG", "-SIZE=400"}, 400, 200},
    {{"-F=PNG", "-*RWD=800"}, 800, 400},
    // A forced resolution renders the drawing at that many dots per unit.
    {{"-F=PNG", "-DPI=100"}, 10000, 5000},
    {{"-F=PNG", "-RDPI=100.9"}, 10000, 5000},
  };
  for (const RasterCase& c : cases) {
    std::string name;
    for (const std::string& o : c.options)
      name += o + " ";
    SCOPED_TRACE(name);
    EXPECT_EQ(pngSize(convert(c.options, "png")), std::make_pair(c.width, c.height));
  }
}

} // namespace

namespace {
// A 6 by 4 pixel red PNG.
const char kRedPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x06\x00\x00\x00\x04\x08\x02"
    "\x00\x00\x00\x22\x66\xd9\x14\x00\x00\x00\x12\x49\x44\x41\x54\x78\x9c\x63\x38\xc1\xc0\x80\x86\xd0\xf9\x44"
    "\x0b\x01\x00\xdb\xaa\x12\xc1\x35\xa6\x84\x60\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
} // namespace

// In repository mode the path a drawing stores for an image is not taken as
// it stands: an image found only under that path is left out, one found by
// the repository's own rules (its name beside the drawing) is embedded.
TEST_F(OptionFamilies, RepositoryOptionChangesWhereImagesAreFound)
{
  fs::create_directories(path("sub"));
  std::ofstream(path("sub/pic.png"), std::ios::binary) << std::string(kRedPng, sizeof kRedPng - 1);
  const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nIMAGE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbRasterImage\n"
                          "10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n13\n6\n23\n4\n340\n2F\n70\n7\n"
                          "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nIMAGEDEF\n5\n2F\n100\nAcDbRasterImageDef\n1\n" +
                          path("sub/pic.png") + "\n10\n6\n20\n4\n0\nENDSEC\n0\nEOF\n";
  std::ofstream(path("plan.dxf"), std::ios::binary) << dxf;
  const std::string embedded = "xlink:href=\"data:image/png;base64,iVBORw0KGgo";
  struct ImageCase
  {
    std::vector<std::string> options;
    bool besideDrawing;  // a copy of the image under its name beside the drawing
    bool embedded;
  };
  const ImageCase cases[] = {
    {{"-F=SVG"}, false, true},
    {{"-F=SVG", "-REPOSITORY"}, false, false},
    {{"-F=SVG", "-RE"}, true, true},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.options.back() + (c.besideDrawing ? " beside" : ""));
    if (c.besideDrawing)
      fs::copy_file(path("sub/pic.png"), path("pic.png"), fs::copy_options::overwrite_existing);
    const std::string svg = convert(c.options, "svg");
    ASSERT_FALSE(svg.empty());
    EXPECT_EQ(svg.find(embedded) != std::string::npos, c.embedded);
  }
}
