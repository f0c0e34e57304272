/*
 * Tests the conversion of image files, rather than drawings, to SVG, PDF and other raster formats.
 * The helpers for names, sizes and page placement are checked first as plain calculations. The
 * fixture then runs whole conversions with its own folders for files, temporaries and logs, so
 * each run can be checked for leftovers and for an unchanged input. ConvertRasterInput reports
 * success as 1 and failure as 0, while CDrawingConverter's ReadInputFile and StartConversion use 0
 * for success.
 */
#include "DrawingConverter.h"
#include "RasterInput.h"
#include "RasterTestSupport.h"

#include "Base64.h"
#include "MessageLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <zlib.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// The match is exact: the dot is required, capitals are not accepted, and ".tif" passes while
// ".tiff" does not. A caller with a name such as "A.PNG" has to bring the extension into this form
// first.
TEST(RasterInputNames, ExtensionsOfTheRasterRoad)
{
  for (const char* e : {".tif", ".png", ".jpg", ".jpeg", ".gif", ".bmp", ".webp", ".targa", ".j2c"})
    EXPECT_TRUE(isRasterInputExtension(e)) << e;
  for (const char* e : {".tiff", ".PNG", ".dwg", "", "png", ".svg"})
    EXPECT_FALSE(isRasterInputExtension(e)) << e;
}

// The id goes into an SVG attribute, so quotes and angle brackets must not survive. An ampersand
// becomes "and"; the other replaced characters turn into one underscore each and runs are not
// merged, so "100% done" gets two. Letters, digits and dots stay.
TEST(RasterInputNames, LayerIdsAreEscaped)
{
  struct Case { const char* name; const char* id; };
  const Case cases[] = {{"site plan & notes 2-A", "site_plan_and_notes_2_A"},
                        {"scan", "scan"},
                        {"100% done", "100__done"},
                        {"a\"b'c<d>e", "a_b_c_d_e"},
                        {"x\" onload=\"alert(1)", "x__onload__alert_1_"},
                        {"v1.2", "v1.2"}};
  for (const Case& c : cases)
    EXPECT_EQ(rasterLayerId(c.name), c.id) << c.name;
}

// Both sides shrink by the same factor, and smaller images are not enlarged. 3000 x 6000 is scaled
// by 2500 / 6000 to 1250 x 2500. For 5001 x 2500 the shorter side comes to 1249.75 and is rounded
// to 1250.
TEST(RasterInputSizes, SvgLongerSideAtMost2500)
{
  struct Case { unsigned w, h, W, H; };
  const Case cases[] = {{3000, 6000, 1250, 2500}, {640, 480, 640, 480}, {2500, 10, 2500, 10}, {5001, 2500, 2500, 1250}};
  for (const Case& c : cases) {
    unsigned W = 0, H = 0;
    rasterSvgSize(c.w, c.h, W, H);
    EXPECT_EQ(W, c.W) << c.w << "x" << c.h;
    EXPECT_EQ(H, c.H) << c.w << "x" << c.h;
  }
}

// The whole image lies on the page: placed at (x0, y0) with one unit per
// pixel under the scale.
void expectInsidePage(const RasterPdfPlacement& p, unsigned w, unsigned h, const std::string& label)
{
  // The offsets are in image pixels and the page is in points, so each edge is multiplied by the
  // scale before it is compared. The small tolerance absorbs rounding in that product.
  const double eps = 1e-6;
  EXPECT_GE(p.x0 * p.scale, -eps) << label;
  EXPECT_GE(p.y0 * p.scale, -eps) << label;
  EXPECT_LE((p.x0 + w) * p.scale, p.pageWidth + eps) << label;
  EXPECT_LE((p.y0 + h) * p.scale, p.pageHeight + eps) << label;
}

TEST(RasterInputPdf, ImageFitsItsPage)
{
  // Without paper: capped to 14380 plus margins of 10.
  RasterPdfPlacement p = rasterPdfPlacement(20000, 10000, false, 0, 0, 0);
  // The scale is 14380 / 20000 = 0.719, so the height becomes 7190; with 10 on each side the page
  // is 14400 x 7210.
  EXPECT_DOUBLE_EQ(p.pageWidth, 14400);
  EXPECT_DOUBLE_EQ(p.pageHeight, 7210);
  EXPECT_NEAR(p.x0 * p.scale, 10, 1e-9);
  EXPECT_NEAR(p.y0 * p.scale, 10, 1e-9);
  expectInsidePage(p, 20000, 10000, "20000x10000");
  // Stricter than the page check above: the right edge also keeps its margin of 10, 14400 - 10 =
  // 14390.
  EXPECT_LE((p.x0 + 20000) * p.scale, 14390 + 1e-6);

  p = rasterPdfPlacement(100, 50, false, 0, 0, 0);
  EXPECT_DOUBLE_EQ(p.pageWidth, 120);
  EXPECT_DOUBLE_EQ(p.pageHeight, 70);
  // An image below the cap keeps one point per pixel and the page grows around it.
  EXPECT_DOUBLE_EQ(p.scale, 1);
  EXPECT_DOUBLE_EQ(p.x0, 10);
  expectInsidePage(p, 100, 50, "100x50");

  // Letter paper, automatic orientation, landscape image: 792 x 612, centred.
  p = rasterPdfPlacement(1100, 500, true, 612, 792, -1);
  // The paper was given upright as 612 x 792 and has been turned to suit the wide image.
  EXPECT_DOUBLE_EQ(p.pageWidth, 792);
  EXPECT_DOUBLE_EQ(p.pageHeight, 612);
  EXPECT_NEAR(p.scale, 792.0 / 1100, 1e-12);
  // Twice the lower offset plus the image must fill the page height, which holds only when it is
  // centred: 500 x 0.72 = 360 leaves 126 above and below.
  EXPECT_NEAR(p.y0 * p.scale * 2 + 500 * p.scale, 612, 1e-9);
  expectInsidePage(p, 1100, 500, "letter landscape");

  // Portrait orientation keeps the paper upright.
  p = rasterPdfPlacement(1100, 500, true, 612, 792, 0);
  EXPECT_DOUBLE_EQ(p.pageWidth, 612);
  expectInsidePage(p, 1100, 500, "letter portrait");
  // 14380 is the longest side that needs no scaling and 14381 the first that does, so both sides
  // of the limit are covered, along with very small and very large images.
  for (unsigned side : {1u, 7u, 14380u, 14381u, 100000u})
    expectInsidePage(rasterPdfPlacement(side, 3, false, 0, 0, 0), side, 3, std::to_string(side));
}

// Gives each test fresh folders and points TMPDIR and the log at them. TearDown puts both back, as
// they belong to the whole process and would otherwise carry over into the next test.
struct RasterInputRun : ::testing::Test
{
  ScratchFolder folder;
  ScratchFolder temp;   // TMPDIR while the test runs: must end empty
  ScratchFolder logs;   // critical errors go here, not into the working folder
  std::string savedTmp;

  void SetUp() override
  {
    FreeImage_Initialise(FALSE);
    const char* t = std::getenv("TMPDIR");
    // Copies the text before TMPDIR is changed, since the pointer from getenv need not stay valid
    // after setenv.
    savedTmp = t ? t : "";
    ::setenv("TMPDIR", temp.path().c_str(), 1);
    // Only the folder part of this path matters to the critical errors: they are later read from
    // critical_errors.log in the same folder.
    setLogFolder(OdString(logs.file("run.log"), CP_UTF_8));
  }
  void TearDown() override
  {
    // Closed here because TearDown runs before the fixture's folders are destroyed.
    closeCriticalErrorsLog();
    setLogFolder(OdString("./"));
    if (savedTmp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", savedTmp.c_str(), 1);
  }

  // Writes a white image with a red band of five rows across its middle, rows 8 to 12 for a height
  // of 20. The height should be at least 5, so that the band lies fully inside; h / 2 - 2 is
  // unsigned and would wrap below 4.
  std::string image(const std::string& name, FREE_IMAGE_FORMAT format, unsigned w = 30, unsigned h = 20)
  {
    TestBitmap b = makeBitmap(w, h, 0xFFFFFF);
    for (unsigned x = 0; x < w; ++x)
      for (unsigned y = h / 2 - 2; y <= h / 2 + 2; ++y)
        setPixel(b.get(), x, y, 0xFF0000);
    const std::string path = folder.file(name);
    EXPECT_TRUE(saveBitmap(b.get(), format, path));
    return path;
  }

  // Calls the raster road directly, without ReadInputFile and StartConversion. The raster size is
  // 200 x 200 without a margin, which the raster outputs must fit into while SVG and PDF keep the
  // size of the image.
  int convert(const std::string& input, const std::string& output, int code)
  {
    CDrawingConverter c;
    c.SetOutputFormat(code);
    c.SetOutputFile(output);
    c.SetWidth(200);
    c.SetHeight(200);
    c.SetMargin(0);
    return ConvertRasterInput(c, OdString(input, CP_UTF_8));
  }
};

std::string base64Of(const std::string& path)
{
  std::ostringstream out;
  // Has to come first: base64EncodeFile is given only a path and writes to the stream chosen here.
  setBase64Output(out);
  base64EncodeFile(path.c_str());
  return out.str();
}

TEST_F(RasterInputRun, PngInputIsEmbeddedAsItIsAndKept)
{
  const std::string input = image("site plan & notes 2-A.png", FIF_PNG);
  const std::string before = readBytes(input);
  const std::string out = folder.file("out.svg");
  ASSERT_EQ(convert(input, out, 1016), 1);
  EXPECT_EQ(readBytes(input), before);
  const std::string svg = readBytes(out);
  EXPECT_NE(svg.find("<g id=\"layer_site_plan_and_notes_2_A\" display=\"inline\">"), std::string::npos) << svg;
  // The size is that of the image, 30 x 20, and not the 200 x 200 set in convert().
  EXPECT_NE(svg.find("width = \"30\" height = \"20\" viewBox = \"0 0 30 20\""), std::string::npos);
  // Compares with the encoding of the input file itself, so a PNG that was decoded and written
  // anew would fail. The match also covers the closing tags that follow the data.
  EXPECT_NE(svg.find("data:image/png;base64,\n" + base64Of(input) + "\" /></g></g></svg>"), std::string::npos);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"out.svg", "site plan & notes 2-A.png"}));
  EXPECT_TRUE(temp.names().empty());
  if (toolThere("xmllint")) {
    int status = 0;
    runTool("/usr/bin/xmllint --noout '" + out + "'", status);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(RasterInputRun, TiffInputIsConvertedInPrivateAndNothingIsLeft)
{
  const std::string input = image("scan.tif", FIF_TIFF);
  const std::string before = readBytes(input);
  ASSERT_EQ(convert(input, folder.file("scan.svg"), 1017), 1);
  EXPECT_EQ(readBytes(input), before);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"scan.svg", "scan.tif"}));
  // The TIFF is turned into a PNG on the way; no intermediate file may remain, neither here nor
  // beside the input.
  EXPECT_TRUE(temp.names().empty());
  const std::string svg = readBytes(folder.file("scan.svg"));
  EXPECT_NE(svg.find("id=\"layer_scan\""), std::string::npos);
  EXPECT_NE(svg.find("data:image/png;base64,\niVBORw0KGgo"), std::string::npos);
}

TEST_F(RasterInputRun, PdfPageHoldsTheImage)
{
  const std::string input = image("photo.jpg", FIF_JPEG, 300, 120);
  const std::string out = folder.file("photo.pdf");
  ASSERT_EQ(convert(input, out, 1007), 1);
  EXPECT_TRUE(temp.names().empty());
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"photo.jpg", "photo.pdf"}));
  if (!toolThere("qpdf") || !toolThere("pdfimages") || !toolThere("pdfinfo"))
    return; // toolThere has failed the test
  int status = 0;
  const std::string check = runTool("/usr/bin/qpdf --check '" + out + "'", status);
  EXPECT_EQ(status, 0) << check;
  const std::string images = runTool("/usr/bin/pdfimages -list '" + out + "'", status);
  EXPECT_EQ(status, 0);
  // The picture is stored with its own 300 x 120 pixels, not reduced to the raster size.
  EXPECT_NE(images.find("image     300   120  rgb"), std::string::npos) << images;
  const std::string info = runTool("/usr/bin/pdfinfo '" + out + "'", status);
  // One point per pixel plus 10 on each side: 300 + 20 by 120 + 20.
  EXPECT_NE(info.find("320 x 140 pts"), std::string::npos) << info;
  if (toolThere("pdftoppm")) {
    // At 72 dpi one pixel is one point, so page positions can be used as pixel positions. The tool
    // adds the page number to the name, hence page-1.png.
    runTool("/usr/bin/pdftoppm -r 72 -png '" + out + "' '" + folder.file("page") + "'", status);
    EXPECT_EQ(status, 0);
    TestBitmap page = loadFile(folder.file("page-1.png"));
    ASSERT_TRUE(page);
    EXPECT_EQ(FreeImage_GetWidth(page.get()), 320u);
    // The red line crosses the middle of the image, 10 points in from the left.
    const uint32_t p = pixelAt(page.get(), 160, 70);   // bottom-up rows: 10 + 60
    // Limits instead of an exact red, because the JPEG input does not keep colours exactly.
    EXPECT_GT((p >> 16) & 0xFF, 200u);
    EXPECT_LT((p >> 8) & 0xFF, 60u);
  }
}

TEST_F(RasterInputRun, RefusedAndFailedRunsWriteNothing)
{
  const std::string input = image("in.png", FIF_PNG);
  const std::string before = readBytes(input);
  EXPECT_EQ(convert(input, folder.file("out.dxf"), 1014), 0);        // no raster road to DXF
  EXPECT_EQ(convert(input, input, 1016), 0);                          // would replace the input
  EXPECT_EQ(convert(input, input, 2001), 0);
  EXPECT_EQ(convert(folder.file("none.png"), folder.file("o.svg"), 1016), 0);
  // Closes the log so that its text is on disk before it is read.
  closeCriticalErrorsLog();
  EXPECT_NE(readBytes(logs.file("critical_errors.log")).find("Input Raster File Not Found"), std::string::npos);
  // The file begins like a TIFF but holds no image, so the failure comes only when it is decoded.
  // It is tried on the SVG, PDF and raster roads.
  const std::string broken = folder.file("broken.tif");
  { std::ofstream(broken, std::ios::binary) << "II*\0garbage"; }
  EXPECT_EQ(convert(broken, folder.file("b.svg"), 1016), 0);
  EXPECT_EQ(convert(broken, folder.file("b.pdf"), 1007), 0);
  EXPECT_EQ(convert(broken, folder.file("b.png"), 2001), 0);
  EXPECT_EQ(convert(input, folder.file("missing/o.pdf"), 1007), 0);
  EXPECT_EQ(readBytes(input), before);
  // Only the two inputs remain after all refusals, so neither a partial output nor a temporary
  // file was left.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"broken.tif", "in.png"}));
  EXPECT_TRUE(temp.names().empty());
}

// The smaller of the two ratios decides: 200 / 400 = 0.5 against 200 / 100 = 2, so 400 x 100
// becomes 200 x 50 and keeps its shape.
TEST_F(RasterInputRun, RasterOutputsFitTheImageIntoTheRasterSize)
{
  const std::string input = image("wide.bmp", FIF_BMP, 400, 100);
  struct Case { int code; const char* name; FREE_IMAGE_FORMAT format; };
  const Case cases[] = {{2001, "o.png", FIF_PNG}, {2000, "o.jpg", FIF_JPEG}, {2002, "o.gif", FIF_GIF},
                        {2003, "o.tif", FIF_TIFF}, {2103, "g4.tif", FIF_TIFF}};
  for (const Case& c : cases) {
    ASSERT_EQ(convert(input, folder.file(c.name), c.code), 1) << c.name;
    TestBitmap back = loadFile(folder.file(c.name));
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(FreeImage_GetWidth(back.get()), 200u) << c.name;
    EXPECT_EQ(FreeImage_GetHeight(back.get()), 50u) << c.name;
  }
}

} // namespace

namespace {

// A PNG of only a header claiming 20000 x 20000 pixels.
std::string hugePngHeader()
{
  std::string png("\x89PNG\r\n\x1a\n", 8);
  // PNG stores its numbers with the highest byte first, whatever the machine does.
  auto u32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      png += char((v >> shift) & 0xFF);
  };
  // Writes one chunk: length, type, data, checksum. The length counts the data alone, while the
  // checksum covers type and data; a wrong one could get the file rejected for another reason than
  // its size.
  auto chunk = [&](const char* type, const std::string& data) {
    u32(uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    u32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  };
  std::string ihdr;
  for (uint32_t v : {20000u, 20000u})
    for (int shift = 24; shift >= 0; shift -= 8)
      ihdr += char((v >> shift) & 0xFF);
  // The explicit length is needed because the bytes include zeros, where a plain C string would
  // end.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  chunk("IHDR", ihdr);
  // A few rows' worth of data: enough for a reader to start, far too little for the picture.
  std::string raw(1000, '\0');
  // compress() needs room for the worst case. It takes the capacity in packedSize and returns the
  // real length there, to which the buffer is then cut.
  std::string packed(compressBound(uLong(raw.size())), '\0');
  uLongf packedSize = uLongf(packed.size());
  compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  packed.resize(packedSize);
  chunk("IDAT", packed);
  chunk("IEND", "");
  return png;
}

TEST_F(RasterInputRun, ImagesClaimingTooManyPixelsAreRefusedUpfront)
{
  // Takes the raster, SVG and PDF roads in turn. The header claims 400 million pixels, so the size
  // has to be refused from the header, with a message of its own rather than as a failed decode.
  for (int code : {2001, 1016, 1007}) {
    // One file per road: the log prints each distinct line once.
    const std::string input = folder.file("huge" + std::to_string(code) + ".png");
    { std::ofstream(input, std::ios::binary) << hugePngHeader(); }
    ::testing::internal::CaptureStdout();
    // EXPECT and not ASSERT: leaving the test at this point would keep the standard output
    // captured.
    EXPECT_EQ(convert(input, folder.file("out" + std::to_string(code)), code), 0) << code;
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Raster image too large to convert"), std::string::npos) << code << ": " << log;
    // Removes the input, so that the final check sees nothing but what the conversions left
    // behind.
    std::remove(input.c_str());
  }
  EXPECT_TRUE(folder.names().empty());
}

} // namespace

namespace {

TEST_F(RasterInputRun, ConverterReadsRasterInputsAndReportsTheResult)
{
  const std::string input = image("plan.bmp", FIF_BMP);
  CDrawingConverter c;
  c.SetOutputFormat(2001);
  c.SetOutputFile(folder.file("plan.png"));
  c.SetWidth(100);
  c.SetHeight(100);
  // Set by hand, as the test fills in the converter itself. ReadInputFile has to come before
  // StartConversion, which reports the result.
  c.readyToConvert = true;
  EXPECT_EQ(c.ReadInputFile(OdString(input, CP_UTF_8)), 0);
  EXPECT_EQ(c.StartConversion(), 0);
  EXPECT_EQ(FreeImage_GetFileType(folder.file("plan.png").c_str(), 0), FIF_PNG);

  CDrawingConverter refused;
  refused.SetOutputFormat(1019);   // extents: no raster road
  refused.SetOutputFile(folder.file("plan.ext"));
  refused.readyToConvert = true;
  // The refusal already shows when the input is read, and StartConversion must not turn it into a
  // success afterwards.
  EXPECT_EQ(refused.ReadInputFile(OdString(input, CP_UTF_8)), 1);
  EXPECT_NE(refused.StartConversion(), 0);
  EXPECT_FALSE(fileThere(folder.file("plan.ext")));
}

} // namespace
