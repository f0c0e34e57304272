// Which layouts and views a run converts, and under which file names.
#include <set>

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
  } cases[] = {
    {"model space", 1, "", 0, {"plan.svg"}},
    {"last saved view", 0, "", 0, {"plan.svg"}},
    {"everything: the empty layout is left out", 3, "", 0,
     {"plan.svg", "plan__ModelSpace.svg", "plan_Layout_Sheet.svg"}},
    {"layouts only", 6, "", 0, {"plan.svg"}},
    {"model space and layouts", 9, "", 0, {"plan.svg", "plan_Layout_Sheet.svg"}},
    {"first layout with something in it", 10, "", 0, {"plan.svg"}},
    {"model only", 11, "", 0, {"plan.svg"}},
    {"one layout by name", 12, "Sheet", 0, {"plan.svg"}},
    {"a layout the drawing lacks", 12, "Nope", kNoLayouts, {}},
    {"an empty layout by name", 12, "Layout1", kOutputFailed, {}},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    const std::string out = path(std::string("m") + std::to_string(&k - cases));
    fs::create_directories(out);
    const Outcome o = convert(plan, out + "/plan.svg", 1016, [&](CDrawingConverter& c) {
      c.SetViewMode(k.mode);
      if (*k.layout)
        c.SetLayoutName(OdString(k.layout));
    });
    ASSERT_EQ(o.read, 0) << o.log;
    EXPECT_EQ(o.convert, k.status) << o.log;
    EXPECT_EQ(svgFiles(out), k.files) << o.log;
  }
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
