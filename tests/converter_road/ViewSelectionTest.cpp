// Which layouts and views a run converts, and under which file names.
#include <regex>
#include <set>

#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "RoadRig.h"

namespace
{
using roadtest::Road;

std::set<std::string> svgFiles(const std::string& folder)
{
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".svg")
      out.insert(entry.path().filename().string());
  return out;
}

TEST_F(Road, ViewModesChooseTheirLayoutsAndViews)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const struct
  {
    const char* what;
    int mode;
    const char* layout;
    int status;
    std::set<std::string> files;
    bool keepEmptyLayouts = true;
  } cases[] = {
    {"model space", 1, "", 0, {"plan.svg"}},
    {"last saved view", 0, "", 0, {"plan.svg"}},
    {"everything: the empty layout shows model space", 3, "", 0,
     {"plan.svg", "plan__ModelSpace.svg", "plan_Layout_Layout1.svg", "plan_Layout_Sheet.svg"}},
    {"everything without initialising empty layouts", 3, "", 0,
     {"plan.svg", "plan__ModelSpace.svg", "plan_Layout_Sheet.svg"}, false},
    {"layouts only", 6, "", 0, {"plan.svg", "plan_Layout_Sheet.svg"}},
    {"layouts only without initialising empty layouts", 6, "", 0, {"plan.svg"}, false},
    {"model space and layouts", 9, "", 0, {"plan.svg", "plan_Layout_Layout1.svg", "plan_Layout_Sheet.svg"}},
    {"first layout with something in it", 10, "", 0, {"plan.svg"}},
    {"model only", 11, "", 0, {"plan.svg"}},
    {"one layout by name", 12, "Sheet", 0, {"plan.svg"}},
    {"a layout the drawing lacks", 12, "Nope", kNoLayouts, {}},
    {"an empty layout by name", 12, "Layout1", 0, {"plan.svg"}},
    {"an empty layout by name without initialising it", 12, "Layout1", kOutputFailed, {}, false},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    const std::string out = path(std::string("m") + std::to_string(&k - cases));
    fs::create_directories(out);
    const Outcome o = convert(plan, out + "/plan.svg", 1016, [&](CDrawingConverter& c) {
      c.SetViewMode(k.mode);
      c.SetNUI(k.keepEmptyLayouts);
      if (*k.layout)
        c.SetLayoutName(OdString(k.layout));
    });
    ASSERT_EQ(o.read, 0) << o.log;
    EXPECT_EQ(o.convert, k.status) << o.log;
    EXPECT_EQ(svgFiles(out), k.files) << o.log;
  }
}

// An empty paper layout gets a viewport onto model space filling its paper,
// zoomed to model space: what model space holds is on the sheet.
TEST_F(Road, AnEmptyLayoutShowsModelSpaceThroughANewViewport)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // Every log line shows, also when an earlier test printed it.
  const bool debugBefore = debugMode;
  debugMode = true;
  const Outcome o = convert(plan, path("sheet.svg"), 1016, [](CDrawingConverter& c) {
    c.SetViewMode(12);
    c.SetLayoutName(OdString("Layout1"));
  });
  debugMode = debugBefore;
  ASSERT_EQ(o.read, 0) << o.log;
  ASSERT_EQ(o.convert, 0) << o.log;
  EXPECT_NE(o.log.find("Empty Layout, Creating Modelspace Viewport: Layout1"), std::string::npos) << o.log;
  const std::string svg = roadtest::readText(path("sheet.svg"));
  EXPECT_NE(svg.find("Hello road"), std::string::npos);

  // The viewport itself: inside the paper, numbered after the paper's own,
  // and showing all of model space (the polyline spans 0..100 x 0..50).
  CDrawingConverter c;
  c.readyToConvert = true;
  std::ostringstream quiet;
  std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
  ASSERT_EQ(c.ReadInputFile(utf8ToOdString(plan)), 0);
  std::cout.rdbuf(saved);
  const OdDbObjectId layoutId = drawingDb->findLayoutNamed(OdString("Layout1"));
  OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject().get());
  ASSERT_FALSE(layout.isNull());
  const unsigned before = layout->getViewportArray().length();
  ASSERT_TRUE(c.CreateModelSpaceViewport(layoutId, layout->getBlockTableRecordId()));
  const OdDbObjectIdArray viewports = layout->getViewportArray();
  ASSERT_EQ(viewports.length(), before + 1);
  OdDbViewportPtr added = OdDbViewport::cast(viewports[viewports.length() - 1].openObject().get());
  ASSERT_FALSE(added.isNull());
  EXPECT_NE(added->number(), 1);
  EXPECT_TRUE(added->isOn());
  EXPECT_GT(added->width(), 0.0);
  EXPECT_GT(added->height(), 0.0);
  if (before > 0)
  {
    OdDbViewportPtr paper = OdDbViewport::cast(viewports[0].openObject().get());
    EXPECT_NEAR(added->width(), paper->width() / 1.058, 1e-9);
    EXPECT_NEAR(added->height(), paper->height() / 1.058, 1e-9);
  }
  const double shownHeight = added->viewHeight();
  const double shownWidth = shownHeight * added->width() / added->height();
  EXPECT_GE(shownWidth, 100.0 - 1e-6);
  EXPECT_GE(shownHeight, 50.0 - 1e-6);
  // Looking straight down, the middle of the view is target + view centre.
  EXPECT_NEAR(added->viewTarget().x + added->viewCenter().x, 50.0, 1.0);
  EXPECT_NEAR(added->viewTarget().y + added->viewCenter().y, 25.0, 1.0);
  // A block that is no layout's gets nothing.
  EXPECT_FALSE(c.CreateModelSpaceViewport(layoutId, drawingDb->getModelSpaceId()));
  c.ReleaseDatabase();
}
} // namespace

namespace
{
TEST_F(Road, ANamedViewIsSizedByItsOwnWindow)
{
  const std::string file = fixture("views.dxf", R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0))
msp.add_line((5, 0), (5, 4))
msp.add_line((0, 100), (10, 100))
msp.add_line((2, 1), (2, 50))
msp.add_text('insidetext', dxfattribs={'height': 1}).set_placement((1, 1))
msp.add_text('outsidetext', dxfattribs={'height': 1}).set_placement((0, 90))
doc.views.new('PART', dxfattribs={'center': (5, 0), 'width': 20, 'height': 10, 'direction': (0, 0, 1), 'target': (0, 0, 0)})
doc.saveas(path)
)");
  if (file.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // A named view leaves out what lies wholly outside its window.
  const struct
  {
    const char* view;
    double width, height;
    bool outsideShown;
  } cases[] = {
    {"PART", 2500, 1250, false}, // the window, 2:1
    {"", 250, 2500, true},       // the whole drawing, 10 by 100
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.view);
    CDrawingConverter c;
    c.SetOutputFile(utf8ToOdString(path("v.svg")));
    if (*k.view)
      c.SetViewName(OdString(k.view));
    c.SetModelSpaceMode();
    c.readyToConvert = true;
    std::ostringstream sink;
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    ASSERT_EQ(c.ReadInputFile(utf8ToOdString(file)), 0);
    EXPECT_EQ(c.StartConversion(), 0);
    std::cout.rdbuf(saved);
    EXPECT_DOUBLE_EQ(c.GetViewWidth(), k.width) << sink.str();
    EXPECT_DOUBLE_EQ(c.GetViewHeight(), k.height);
    const std::string svg = roadtest::readText(path("v.svg"));
    EXPECT_NE(svg.find("insidetext"), std::string::npos);
    EXPECT_EQ(svg.find("outsidetext") != std::string::npos, k.outsideShown);
    // The long line across the window is cut at its edge: nothing of the
    // view lies beyond the window's width.
    if (!k.outsideShown)
    {
      for (std::size_t at = svg.find(" d=\""); at != std::string::npos; at = svg.find(" d=\"", at + 1))
      {
        const std::size_t end = svg.find('"', at + 4);
        const std::string path = svg.substr(at + 4, end - at - 4);
        for (std::size_t i = 0; i < path.size();)
        {
          char* stop = nullptr;
          const double v = std::strtod(path.c_str() + i, &stop);
          if (stop == path.c_str() + i)
          {
            ++i;
            continue;
          }
          EXPECT_GE(v, -1.0) << path;
          EXPECT_LE(v, 2501.0) << path;
          i = std::size_t(stop - path.c_str());
        }
      }
    }
  }
}
} // namespace

namespace
{
// The page list each file carries: file name and page name of every entry.
std::vector<std::pair<std::string, std::string>> pageList(const std::string& svg)
{
  std::vector<std::pair<std::string, std::string>> out;
  const std::regex entry("\\{ \"fileName\":\"([^\"]*)\", \"pageName\":\"([^\"]*)\"\\}");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), entry); it != std::sregex_iterator(); ++it)
    out.emplace_back((*it)[1], (*it)[2]);
  return out;
}

// The walk names its files as the device does, whatever dots the output name
// holds: a run over every view writes a file for each page of its list. The
// converter keeps the name without its extension, and the name registered
// last once the last saved view is converted.
TEST_F(Road, ThePageListNamesTheFilesTheRunWrote)
{
  const std::string plan = fixture("plan.dxf", roadtest::kPlan);
  if (plan.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const struct
  {
    const char* output;
    int mode;
    const char* nameAfter;
    bool everyPageWritten;
  } cases[] = {
    {"plan.svg", 1, "plan", false},
    {"plan.svg", 3, "plan_Layout_Sheet", true},
    {"plan.v2.svg", 3, "plan.v2_Layout_Sheet", true},
    {"plan.v2.svg", 6, "plan.v2", false},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(std::string(k.output) + " mode " + std::to_string(k.mode));
    const std::string out = path(std::string("n") + std::to_string(&k - cases));
    fs::create_directories(out);
    std::string nameAfter;
    const Outcome o = convert(
        plan, out + "/" + k.output, 1016, [&](CDrawingConverter& c) { c.SetViewMode(k.mode); },
        [&](CDrawingConverter& c) { nameAfter = odStringToUtf8(c.GetOutputFile()); });
    ASSERT_EQ(o.convert, 0) << o.log;
    EXPECT_EQ(nameAfter, out + "/" + k.nameAfter);
    const std::set<std::string> written = svgFiles(out);
    ASSERT_FALSE(written.empty());
    const auto pages = pageList(roadtest::readText(out + "/" + *written.begin()));
    ASSERT_FALSE(pages.empty());
    for (const std::string& file : written)
      EXPECT_EQ(pageList(roadtest::readText(out + "/" + file)), pages) << file;
    for (const auto& page : pages)
    {
      EXPECT_EQ(page.first.find('/'), std::string::npos) << page.first;
      if (k.everyPageWritten)
      {
        EXPECT_EQ(written.count(page.first + ".svg"), 1u) << page.first << " of " << page.second;
      }
    }
  }
}
} // namespace
