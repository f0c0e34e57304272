// The fit of a paper layout: the overall paper viewport shows what its sheet
// holds, with the viewport's proportion where the contents are wider, and
// the output page takes that size; the device hears of the page's origin
// and of the drawing's extents in paper units.
#include <FreeImage.h>

#include <algorithm>
#include <cmath>

#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "RoadRig.h"
#include "TRANS_BASE2.h"

namespace
{
using roadtest::Road;

// The width and height the SVG root names, as numbers.
bool svgSize(const std::string& svg, double& w, double& h)
{
  const size_t root = svg.find("<svg");
  if (root == std::string::npos)
    return false;
  const std::string tag = svg.substr(root, svg.find('>', root) - root);
  const size_t wAt = tag.find("width=\""), hAt = tag.find(" height=\"");
  if (wAt == std::string::npos || hAt == std::string::npos)
    return false;
  w = std::atof(tag.c_str() + wAt + 7);
  h = std::atof(tag.c_str() + hAt + 9);
  return w > 0 && h > 0;
}

// One layout converted to SVG as the entry point converts it, with what
// the device was told of the page and the extents.
struct LayoutRun
{
  int read = -9999, convert = -9999;
  std::string log;
  double viewWidth = 0, viewHeight = 0;
  bool originSet = false, extentsSet = false;
  double originX = 0, originY = 0;
  double extents[4] = {0, 0, 0, 0};
};

LayoutRun convertWith(const std::string& input, const std::string& output,
                      const std::function<void(CDrawingConverter&)>& configure, bool debug = false)
{
  LayoutRun r;
  CDrawingConverter c;
  c.SetOutputFile(utf8ToOdString(output));
  c.SetOutputFormat(1016);
  configure(c);
  c.readyToConvert = true;
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  const bool traceBefore = traceMode, debugBefore = debugMode;
  traceMode = true;
  debugMode = debug;
  r.read = c.ReadInputFile(utf8ToOdString(input));
  if (r.read == 0)
    r.convert = c.StartConversion();
  traceMode = traceBefore;
  debugMode = debugBefore;
  std::cout.rdbuf(saved);
  r.log = sink.str();
  r.viewWidth = c.GetViewWidth();
  r.viewHeight = c.GetViewHeight();
  if (const TRANS_BASE2* device = c.GetOutputDevice())
  {
    r.originSet = device->geoOriginSet;
    r.originX = device->geoOriginX;
    r.originY = device->geoOriginY;
    r.extentsSet = device->GetDrawingExtents(r.extents[0], r.extents[1], r.extents[2], r.extents[3]);
  }
  c.ReleaseDatabase();
  return r;
}

LayoutRun convertLayout(const std::string& input, const std::string& output, const char* layout, bool debug = false,
                        int dpi = 0)
{
  return convertWith(
      input, output,
      [&](CDrawingConverter& c) {
        c.SetLayoutName(utf8ToOdString(layout));
        if (dpi != 0)
          c.SetDpi(dpi);
      },
      debug);
}

// The paper sizes the view setup traced.
bool tracedPaperSize(const std::string& log, double& width, double& height)
{
  const size_t w = log.find("PS Width: "), h = log.find("PS Height: ");
  if (w == std::string::npos || h == std::string::npos)
    return false;
  width = std::atof(log.c_str() + w + 10);
  height = std::atof(log.c_str() + h + 11);
  return true;
}

// An A4 landscape sheet in millimetres whose overall viewport is 326.7 by
// 231 (ezdxf's page set-up), then what the case puts on it.
std::string sheetScript(const std::string& contents)
{
  return "doc = ezdxf.new('R2010')\n"
         "msp = doc.modelspace()\n"
         "msp.add_circle((0, 0), 40)\n"
         "sheet = doc.layouts.new('Sheet')\n"
         "sheet.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units='mm')\n" +
         contents + "\ndoc.saveas(path)\n";
}

TEST_F(Road, APaperLayoutIsFittedToWhatItsSheetHolds)
{
  if (!roadtest::ezdxfAvailable())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const double vpAspect = 326.7 / 231.0;
  const struct
  {
    const char* what;
    const char* contents;
    double width, height;     // what the view shows, in paper units
    double originX, originY;  // its lower left corner
  } cases[] = {
      // Contents wider than the viewport: the height follows the viewport.
      // The model viewport's frame counts, the circle it shows does not
      // reach beyond it.
      {"wider than the viewport",
       "sheet.add_viewport(center=(100, 80), size=(150, 100), view_center_point=(0, 0), view_height=100)\n"
       "sheet.add_line((0, 0), (200, 0))",
       200, 200 / vpAspect, 0, 0},
      // Contents narrower than the viewport keep their own proportion.
      {"narrower than the viewport",
       "sheet.add_line((10, 20), (110, 20))\nsheet.add_line((10, 20), (10, 320))", 100, 300, 10, 20},
      // One horizontal line: the missing height comes from the viewport.
      {"one line", "sheet.add_line((5, 7), (105, 7))", 100, 100 / vpAspect, 5, 7},
      // Contents beyond any sheet are held to 1e101: the sizes stay finite.
      {"far beyond the sheet", "sheet.add_line((0, 0), (1e150, 0))\nsheet.add_line((0, 0), (0, 50))", 1e101,
       1e101 / vpAspect, 0, 0},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    const std::string file = fixture(std::string("fit") + std::to_string(&k - cases) + ".dxf", sheetScript(k.contents));
    const std::string out = path("fit.svg");
    const LayoutRun r = convertLayout(file, out, "Sheet");
    ASSERT_EQ(r.read, 0) << r.log;
    ASSERT_EQ(r.convert, 0) << r.log;
    // The traced sizes are the contents', the view takes their proportion.
    double pw = 0, ph = 0;
    ASSERT_TRUE(tracedPaperSize(r.log, pw, ph)) << r.log;
    EXPECT_NEAR(pw, k.width, 1e-5 * k.width);
    EXPECT_NEAR(ph, k.height, 1e-5 * k.height);
    const double aspect = k.width / k.height;
    const double expectW = aspect > 1 ? 2500 : std::floor(2500 * aspect + 0.999);
    const double expectH = aspect > 1 ? std::floor(2500 / aspect + 0.999) : 2500;
    EXPECT_DOUBLE_EQ(r.viewWidth, expectW);
    EXPECT_DOUBLE_EQ(r.viewHeight, expectH);
    // The page holds what was drawn, scaled to reach the view's width or
    // its height.
    const std::string svg = roadtest::readText(out);
    double sw = 0, sh = 0;
    ASSERT_TRUE(svgSize(svg, sw, sh)) << svg.substr(0, 600);
    EXPECT_LE(sw, expectW + 1.0);
    EXPECT_LE(sh, expectH + 1.0);
    EXPECT_TRUE(std::fabs(sw - expectW) <= 1.0 || std::fabs(sh - expectH) <= 1.0) << sw << " x " << sh;
    // The device's page begins at the contents' corner on the sheet.
    EXPECT_TRUE(r.originSet);
    EXPECT_NEAR(r.originX, k.originX, 1e-6);
    EXPECT_NEAR(r.originY, k.originY, 1e-6);
    EXPECT_TRUE(r.extentsSet);
    for (const char* line : {"Create pLayoutHelper", "Valid Viewport", "Write Page Size"})
      EXPECT_NE(r.log.find(line), std::string::npos) << line;
  }
}

// A layout without a viewport of its own is fitted through the paper view
// made from its limits.
TEST_F(Road, ALayoutWithoutItsOwnViewportIsFittedThroughItsPaperView)
{
  const std::string file = fixture("bare.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_circle((0, 0), 40)
bare = doc.layouts.new('Bare')
bare.add_lwpolyline([(0, 0), (300, 0), (300, 100), (0, 100)], close=True)
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const LayoutRun r = convertLayout(file, path("bare.svg"), "Bare");
  ASSERT_EQ(r.convert, 0) << r.log;
  // The limits (420 by 297) give the proportion the wide contents take.
  double pw = 0, ph = 0;
  ASSERT_TRUE(tracedPaperSize(r.log, pw, ph)) << r.log;
  EXPECT_NEAR(pw, 300.0, 1e-9);
  EXPECT_NEAR(ph, 300.0 * 297.0 / 420.0, 1e-3);
  EXPECT_DOUBLE_EQ(r.viewWidth, 2500.0);
  EXPECT_DOUBLE_EQ(r.viewHeight, std::floor(2500.0 * 297.0 / 420.0 + 0.999));
  EXPECT_NEAR(r.originX, 0.0, 1e-9);
  EXPECT_NEAR(r.originY, 0.0, 1e-9);
}

// Debug mode names each viewport's scale and its standard-scale code.
TEST_F(Road, DebugModeNamesEachViewportsStandardScale)
{
  const std::string file = fixture("scales.dxf", sheetScript(
      "sheet.add_viewport(center=(100, 80), size=(150, 100), view_center_point=(0, 0), view_height=5000)\n"
      "sheet.add_viewport(center=(250, 80), size=(50, 100), view_center_point=(0, 0), view_height=4800)\n"
      "sheet.add_viewport(center=(250, 180), size=(50, 30), view_center_point=(0, 0), view_height=81)"));
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const LayoutRun r = convertLayout(file, path("scales.svg"), "Sheet", true);
  ASSERT_EQ(r.convert, 0) << r.log;
  // The sheet's own viewport at 1:1, then 1:50, 1/4" = 1' (1:48) and a
  // scale of no name.
  const char* expected[] = {"Custom Scale: 1\nStandard Scale: 2\n", "Custom Scale: 0.02\nStandard Scale: 11\n",
                            "Custom Scale: 0.0208333\nStandard Scale: 25\n", "Custom Scale: 0.37037\nStandard Scale: 1\n"};
  size_t from = 0;
  for (const char* lines : expected)
  {
    const size_t at = r.log.find(lines, from);
    EXPECT_NE(at, std::string::npos) << lines << "\n" << r.log;
    if (at != std::string::npos)
      from = at;
  }
}

// A drawing without units of its own is measured in its sheet's units: at
// 100 dots per inch, 10 inches and 254 millimetres are both 1000 dots.
TEST_F(Road, ADrawingWithoutUnitsIsMeasuredInItsSheetsUnits)
{
  if (!roadtest::ezdxfAvailable())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const struct
  {
    const char* setup;
    double length;
  } cases[] = {
      {"sheet.page_setup(size=(11, 8.5), margins=(0.5, 0.5, 0.5, 0.5), units='inch')", 10},
      {"sheet.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units='mm')", 254},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.setup);
    const std::string l = std::to_string(k.length);
    const std::string file = fixture("units.dxf", std::string("doc = ezdxf.new('R2010')\ndoc.units = 0\n"
                                                              "doc.header['$INSUNITS'] = 0\n"
                                                              "sheet = doc.layouts.new('Sheet')\n") +
                                                      k.setup + "\nsheet.add_lwpolyline([(0, 0), (" + l + ", 0), (" + l +
                                                      ", " + l + " / 4), (0, " + l + " / 4)], close=True)\n"
                                                      "doc.saveas(path)");
    const LayoutRun r = convertLayout(file, path("units.svg"), "Sheet", false, 100);
    ASSERT_EQ(r.convert, 0) << r.log;
    EXPECT_NEAR(r.viewWidth, 1000.0, 1e-6) << r.log;
    EXPECT_NE(r.log.find("DPI: 100"), std::string::npos) << r.log;
  }
}

// Model space is a page of the header's extents when the last saved view
// or a named view is drawn; the whole model drawn by itself names no page.
TEST_F(Road, TheLastSavedViewIsAPageOfTheHeadersExtents)
{
  const std::string file = fixture("model.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_line((-20, 5), (80, 45))
doc.saveas(path)
# The writer resets the header's extents: they are set in the file itself.
import re
text = open(path).read()
text = re.sub(r'\$EXTMIN\n 10\n[^\n]*\n 20\n[^\n]*\n', '$EXTMIN\n 10\n-20\n 20\n5\n', text)
text = re.sub(r'\$EXTMAX\n 10\n[^\n]*\n 20\n[^\n]*\n', '$EXTMAX\n 10\n80\n 20\n45\n', text)
open(path, 'w').write(text)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const LayoutRun last = convertWith(file, path("last.svg"), [](CDrawingConverter& c) { c.SetLastSavedViewMode(); });
  ASSERT_EQ(last.convert, 0) << last.log;
  EXPECT_NE(last.log.find("Process ModelSpace\n"), std::string::npos) << last.log;
  EXPECT_TRUE(last.originSet);
  EXPECT_NEAR(last.originX, -20.0, 1e-9);
  EXPECT_NEAR(last.originY, 5.0, 1e-9);
  const LayoutRun model = convertWith(file, path("model.svg"), [](CDrawingConverter& c) { c.SetModelSpaceMode(); });
  ASSERT_EQ(model.convert, 0) << model.log;
  EXPECT_FALSE(model.originSet);
}

// The raster road meets an empty layout in the view setup itself: it is
// drawn through a viewport onto model space, as the vector road draws it.
TEST_F(Road, AnEmptyLayoutIsRenderedThroughAViewportOntoModelSpace)
{
  const std::string file = fixture("empty.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (100, 0), (100, 60), (0, 60)], close=True, dxfattribs={'lineweight': 200})
msp.add_line((0, 0), (100, 60), dxfattribs={'lineweight': 200})
empty = doc.layouts.new('Empty')
empty.page_setup(size=(297, 210), margins=(10, 10, 10, 10), units='mm')
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const bool before = traceMode;
  traceMode = true;
  const Outcome o = convert(file, path("empty.png"), 2001, [](CDrawingConverter& c) {
    c.SetLayoutName(OdString("Empty"));
    c.SetWidth(400);
    c.SetHeight(400);
  });
  traceMode = before;
  ASSERT_EQ(o.convert, 0) << o.log;
  EXPECT_NE(o.log.find("Empty Layout, Creating Modelspace Viewport: Empty"), std::string::npos) << o.log;
  EXPECT_NE(o.log.find("Process PaperSpace: Empty"), std::string::npos) << o.log;
  const std::string png = path("empty.png");
  FIBITMAP* image = FreeImage_Load(FIF_PNG, png.c_str(), 0);
  ASSERT_NE(image, nullptr);
  // The model's lines are ink on the white sheet.
  unsigned ink = 0;
  for (unsigned y = 0; y < FreeImage_GetHeight(image); ++y)
    for (unsigned x = 0; x < FreeImage_GetWidth(image); ++x)
    {
      RGBQUAD q{};
      FreeImage_GetPixelColor(image, x, y, &q);
      ink += (q.rgbRed + q.rgbGreen + q.rgbBlue) < 3 * 128 ? 1 : 0;
    }
  FreeImage_Unload(image);
  EXPECT_GT(ink, 100u);
}

TEST(ViewportScales, EachNamedRatioHasItsCodeAndOthersAreCustom)
{
  if (!roadtest::ezdxfAvailable())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const struct
  {
    double viewHeight;  // the viewport is 100 high on paper
    int code;
  } cases[] = {
      {100, 2},   {200, 3},     {400, 4},    {800, 5},     {1000, 6},   {1600, 7},    {2000, 8},    {3000, 9},
      {4000, 10}, {5000, 11},   {10000, 12}, {50, 13},     {25, 14},    {12.5, 15},   {10, 16},     {1, 17},
      {153600, 18}, {76800, 19}, {38400, 20}, {19200, 21}, {12800, 22}, {9600, 23},   {6400, 24},   {4800, 25},
      {3200, 26}, {2400, 27},   {1200, 29},  {123, 1},     {99.9, 1},
  };
  std::string script = "doc = ezdxf.new('R2010')\nsheet = doc.layouts.new('S')\n";
  for (const auto& k : cases)
    script += "sheet.add_viewport(center=(0, 0), size=(100, 100), view_center_point=(0, 0), view_height=" +
              std::to_string(k.viewHeight) + ")\n";
  script += "doc.saveas(path)\n";
  const std::string folder = fs::temp_directory_path().string() + "/vt_scales_" + std::to_string(::getpid());
  fs::create_directories(folder);
  const std::string file = folder + "/s.dxf";
  std::ofstream(file + ".py") << "import ezdxf\npath = '" << file << "'\n" << script;
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + file + ".py'").c_str()), 0);
  OdDbDatabasePtr db;
  {
    CDrawingConverter c;
    std::ostringstream sink;
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    const int read = c.ReadDwgFile(utf8ToOdString(file), db);
    std::cout.rdbuf(saved);
    ASSERT_EQ(read, 0) << sink.str();
  }
  ASSERT_FALSE(db.isNull());
  OdDbLayoutPtr layout = OdDbLayout::cast(db->findLayoutNamed(OdString("S")).openObject().get());
  ASSERT_FALSE(layout.isNull());
  const OdDbObjectIdArray ids = layout->getViewportArray();
  ASSERT_EQ(ids.length(), sizeof(cases) / sizeof(cases[0]));
  for (unsigned i = 0; i < ids.length(); ++i)
  {
    OdDbViewportPtr vp = OdDbViewport::cast(ids[i].openObject().get());
    ASSERT_FALSE(vp.isNull());
    EXPECT_EQ(vp->standardScale(), cases[i].code) << "view height " << cases[i].viewHeight;
  }
  db.release();
  fs::remove_all(folder);
}

// The drawings nobody here wrote: every paper layout of the test drawings
// is fitted to a finite page of the contents' proportion, and a sheet that
// draws nothing keeps its viewport's shape.
TEST_F(Road, RealPaperLayoutsAreFittedToTheirContents)
{
  const std::string root = std::string(VT_TESTDATA) + "/dxf";
  if (!fs::exists(root))
    GTEST_SKIP() << "no test drawings at " << root;
  const struct
  {
    const char* file;
    const char* layout;
    double width, height;  // 0: only checked for a usable size
    double originX, originY;
  } cases[] = {
      // A model viewport of 8.4 by 6.4 inside the screen-wide overall one.
      {"acadsharp/sample_AC1015_ascii.dxf", "Layout1", 8.4, 6.4, 1.05, 0.8},
      {"acadsharp/sample_AC1032_binary.dxf", "Layout1", 8.4, 6.4, 1.05, 0.8},
      // A sheet whose own viewport is numbered 0, and an empty layout that
      // is given a viewport onto model space for the run.
      {"libredwg/example_2000.dxf", "Layout1", 0, 0, 0, 0},
      {"acadsharp/sample_AC1015_ascii.dxf", "MyLayout", 0, 0, 0, 0},
      {"ezdxf/text.dxf", "Layout1", 0, 0, 0, 0},
      {"libredwg/2004/material.dxf", "Layout2", 0, 0, 0, 0},
      {"libredwg/2013/gh109_1.dxf", "layout1", 0, 0, 0, 0},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(std::string(k.file) + " " + k.layout);
    const std::string file = root + "/" + k.file;
    if (!fs::exists(file))
      continue;
    const LayoutRun r = convertLayout(file, path("real.svg"), k.layout);
    ASSERT_EQ(r.read, 0) << r.log.substr(0, 2000);
    ASSERT_EQ(r.convert, 0) << r.log.substr(0, 2000);
    double pw = 0, ph = 0;
    ASSERT_TRUE(tracedPaperSize(r.log, pw, ph)) << r.log.substr(0, 4000);
    ASSERT_TRUE(std::isfinite(pw) && std::isfinite(ph) && pw > 0 && ph > 0) << pw << " x " << ph;
    // The view keeps the traced proportion within the size limit.
    EXPECT_LE(std::max(r.viewWidth, r.viewHeight), 2500.0);
    EXPECT_NEAR(r.viewWidth / r.viewHeight, pw / ph, 2e-3 * std::max(1.0, pw / ph));
    double sw = 0, sh = 0;
    const std::string svg = roadtest::readText(path("real.svg"));
    ASSERT_TRUE(svgSize(svg, sw, sh)) << svg.substr(0, 600);
    EXPECT_LE(sw, r.viewWidth + 1.0);
    EXPECT_LE(sh, r.viewHeight + 1.0);
    if (k.width > 0)
    {
      EXPECT_NEAR(pw, k.width, 1e-5 * k.width);
      EXPECT_NEAR(ph, k.height, 1e-5 * k.height);
    }
    if (k.originX != 0)
    {
      EXPECT_TRUE(r.originSet);
      EXPECT_NEAR(r.originX, k.originX, 1e-5);
      EXPECT_NEAR(r.originY, k.originY, 1e-5);
    }
  }
}
} // namespace

namespace
{
using roadtest::Road;

// Every layout of every test drawing: each paper view that is fitted gets
// a finite size of its own, and a run either writes its layouts or says
// that it had nothing to write.
TEST_F(Road, EveryLayoutOfTheTestDrawingsIsFittedFinitely)
{
  const std::string root = std::string(VT_TESTDATA) + "/dxf";
  if (!fs::exists(root))
    GTEST_SKIP() << "no test drawings at " << root;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".dxf")
      files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  int fitted = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    const LayoutRun r = convertWith(file, path("all.svg"), [](CDrawingConverter& c) { c.SetViewMode(6); });
    if (r.read != 0)
      continue;  // what cannot be read is the reader's tests' concern
    EXPECT_TRUE(r.convert == 0 || r.convert == kOutputFailed || r.convert == kEmptyDrawing || r.convert == kNoLayouts)
        << r.convert;
    for (size_t at = r.log.find("PS Width: "); at != std::string::npos; at = r.log.find("PS Width: ", at + 1))
    {
      const size_t h = r.log.find("PS Height: ", at);
      ASSERT_NE(h, std::string::npos);
      const double w = std::atof(r.log.c_str() + at + 10), hh = std::atof(r.log.c_str() + h + 11);
      EXPECT_TRUE(std::isfinite(w) && std::isfinite(hh) && w > 0 && hh > 0) << w << " x " << hh;
      ++fitted;
    }
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind("all", 0) == 0)
        fs::remove(entry.path());
  }
  EXPECT_GT(fitted, 20);
}
} // namespace
