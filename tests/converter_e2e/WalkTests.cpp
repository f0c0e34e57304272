// Which views a run converts and how each is sized, through the program: on
// a drawing of our own whose sheets and saved view are known by
// construction, and on an imported PDF of the test data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "E2eRig.h"

using namespace e2e;

namespace
{
// Model space: a 400 by 100 frame with a circle, the header's extents set to
// it, saved zoomed into a square window at its left end. Sheets Layout1,
// Sheet1 and Sheet2, a sheet "OLE" (an embedded object's) and one whose name
// only begins so, "OLEplan", each with a line. With "paper" the drawing was
// saved showing Sheet2.
const char* kSheets = R"(import ezdxf, sys
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (400, 0), (400, 100), (0, 100)], close=True)
msp.add_circle((200, 50), 20)
msp.dxf.extmin = (0, 0, 0)
msp.dxf.extmax = (400, 100, 0)
view = doc.viewports.get('*Active')[0]
view.dxf.center = (50, 50)
view.dxf.height = 60
view.dxf.aspect_ratio = 1.0
doc.layouts.get('Layout1').add_line((0, 0), (100, 50))
for name in ('OLE', 'OLEplan', 'Sheet1', 'Sheet2'):
    doc.layouts.new(name).add_line((0, 0), (100, 50))
if sys.argv[2] == 'paper':
    doc.layouts.set_active_layout('Sheet2')
    doc.header['$TILEMODE'] = 0
doc.saveas(sys.argv[1])
)";

// The views a run converted, in order, as the program names them.
std::vector<std::string> convertedViews(const std::string& log)
{
  std::vector<std::string> views;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("ViewName: ", 0) == 0)
      views.push_back(line.substr(10));
  return views;
}

class Walk : public DrawingFolderTest
{
protected:
  Walk() : DrawingFolderTest("walk") {}

  void SetUp() override
  {
    DrawingFolderTest::SetUp();
    if (HasFatalFailure())
      return;
    std::ofstream(dir + "/sheets.py") << kSheets;
    for (const char* kind : {"paper", "model"})
    {
      const RunResult r = run({"/usr/bin/python3", dir + "/sheets.py", dir + "/" + kind + ".dxf", kind});
      ASSERT_EQ(r.status, 0) << r.output;
    }
  }

  // Converts into a fresh folder; the log of the run.
  std::string convert(const std::string& input, const std::string& output, const std::vector<std::string>& options)
  {
    fs::remove_all(dir + "/out");
    fs::create_directories(dir + "/out");
    std::vector<std::string> args = {kProgram, input, dir + "/out/" + output};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult r = run(args);
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
};

// A run converts the sheets its options choose: the last saved view zoomed
// to extents of a drawing saved on paper is the sheet shown last, under its
// own name and page; the layout walk leaves out the embedded object's sheet
// but not the sheet whose name only begins like it.
TEST_F(Walk, EachRunConvertsTheSheetsItsOptionsChoose)
{
  const struct
  {
    const char* drawing;
    std::vector<std::string> options;
    std::vector<std::string> views;
    const char* currentPage; // the page the first file says it is
  } cases[] = {
    {"paper", {"-LAST", "-EXT"}, {"Sheet2"}, "Sheet2"},
    {"paper", {"-LAYOUTSONLY"}, {"Layout1", "OLEplan", "Sheet1", "Sheet2"}, "Layout1"},
    {"paper", {"-LAST"}, {"Last Saved View"}, nullptr},
    {"model", {"-LAST", "-EXT"}, {"ModelSpace"}, "ModelSpace"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.drawing) + " " + c.options[0]);
    const std::string log = convert(dir + "/" + c.drawing + ".dxf", "o.svg", c.options);
    EXPECT_EQ(convertedViews(log), c.views) << log;

    const std::string svg = readFile(dir + "/out/o.svg");
    std::vector<std::string> files, pages;
    const std::regex entry("\\{ \"fileName\":\"([^\"]*)\", \"pageName\":\"([^\"]*)\"\\}");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), entry); it != std::sregex_iterator(); ++it)
    {
      files.push_back((*it)[1]);
      pages.push_back((*it)[2]);
    }
    const std::vector<std::string> sheets = {"ModelSpace", "Layout1", "OLEplan", "Sheet1", "Sheet2"};
    EXPECT_EQ(pages, sheets);
    std::smatch current;
    ASSERT_TRUE(std::regex_search(svg, current, std::regex("\"currentPage\":([0-9]+)")));
    const size_t page = size_t(std::atoi(current[1].str().c_str()));
    ASSERT_GE(page, 1u);
    ASSERT_LE(page, pages.size());
    if (c.currentPage)
    {
      EXPECT_EQ(pages[page - 1], c.currentPage);
      EXPECT_EQ(files[page - 1], "o");
    }
  }
}

// The last saved view shows all that model space holds, in the proportion of
// what it holds, whatever window the drawing was saved with: the raster it
// is fitted to has the frame's proportion, one scale for both axes.
TEST_F(Walk, TheLastSavedViewHasTheProportionOfWhatItShows)
{
  const std::string log = convert(dir + "/model.dxf", "o.extents", {"-F=EXT"});
  EXPECT_EQ(convertedViews(log), std::vector<std::string>{"Last Saved View"}) << log;
  const std::string extents = readFile(dir + "/out/o.extents");
  auto value = [&](const char* key) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(extents, m, std::regex(std::string("\"") + key + "\": \"([-0-9.e+]+)\"")))
        << key << "\n" << extents;
    return m.empty() ? -1.0 : std::strtod(m[1].str().c_str(), nullptr);
  };
  EXPECT_EQ(value("Raster_Width"), 2500.0);
  EXPECT_EQ(value("Raster_Height"), 625.0);
  EXPECT_NEAR(value("Scale_X"), value("Scale_Y"), 1e-9);
  EXPECT_NEAR(value("Scale_X") * 400.0, 2500.0, 1e-6);
}

// An imported PDF is its page, drawn into model space: a run over every view
// converts it and gives none of the drawing's (empty) layouts a viewport.
TEST(WalkOfAnImportedPdf, ConvertsItsPageAndNoLayout)
{
  const std::string pdf = kTestdata + "/pdf/qcad/flange.pdf";
  if (!fs::exists(pdf))
    GTEST_SKIP() << "no " << pdf;
  const std::string dir = fs::temp_directory_path().string() + "/vt_e2e_walk_pdf_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const RunResult r = run({kProgram, pdf, dir + "/f.svg", "-ALL"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(convertedViews(r.output), (std::vector<std::string>{"Last Saved View", "ModelSpace"})) << r.output;
  EXPECT_EQ(r.output.find("Creating Modelspace Viewport"), std::string::npos) << r.output;
  std::error_code ec;
  fs::remove_all(dir, ec);
}
} // namespace
