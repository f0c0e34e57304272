// How model space is set up for a view: zoomed to its extents only when the
// run asks for it or the drawing's header knows no extents, and sized by what
// it holds, without the entities that lie far beyond any sensible drawing.
#include "RoadRig.h"

namespace
{
using roadtest::Road;

// A 400 by 100 frame with a circle, saved zoomed into a square window at its
// left end; the header's extents are those of the frame, or never set (as
// ezdxf leaves them unless model space is given its own).
std::string savedWindowScript(bool headerSet)
{
  return std::string("doc = ezdxf.new('R2010')\n"
                     "msp = doc.modelspace()\n"
                     "msp.add_lwpolyline([(0, 0), (400, 0), (400, 100), (0, 100)], close=True)\n"
                     "msp.add_circle((200, 50), 20)\n"
                     "view = doc.viewports.get('*Active')[0]\n"
                     "view.dxf.center = (50, 50)\n"
                     "view.dxf.height = 60\n"
                     "view.dxf.aspect_ratio = 1.0\n") +
         (headerSet ? "msp.dxf.extmin = (0, 0, 0)\nmsp.dxf.extmax = (400, 100, 0)\n" : "") +
         "doc.saveas(path)\n";
}

// The zooms to extents the view setup made, as it traces them.
int zoomsTraced(const std::string& log)
{
  int n = 0;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line))
    if (line == "zoomExtents" || line == "    ZoomToExtents")
      ++n;
  return n;
}

TEST_F(Road, ModelSpaceIsZoomedToItsExtentsOnlyWhenAskedOrWhenTheHeaderKnowsNone)
{
  const std::string set = fixture("set.dxf", savedWindowScript(true));
  const std::string unset = fixture("unset.dxf", savedWindowScript(false));
  if (set.empty() || unset.empty())
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const struct
  {
    const char* what;
    bool headerSet;
    int mode;
    bool extents;
    int zooms;
    bool extentsAfter; // the run's zoom switch once it is done
  } cases[] = {
    {"model space as saved", true, 1, false, 0, false},
    {"model space zoomed on request", true, 1, true, 1, true},
    {"model space of a header without extents", false, 1, false, 1, true},
    {"the last saved view as saved", true, 0, false, 0, false},
    {"the last saved view of a header without extents", false, 0, false, 1, true},
    // Model space follows the last saved view, already sized: it keeps its
    // zoom unless the switch is on, as the header without extents turns it
    // for the rest of the run; the layout walk puts the run's own back.
    {"every view", true, 3, false, 0, false},
    {"every view of a header without extents", false, 3, false, 2, false},
  };
  const bool traceBefore = traceMode;
  traceMode = true;
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    bool extentsAfter = !k.extentsAfter;
    double width = 0, height = 0;
    const Outcome o = convert(
        k.headerSet ? set : unset, path("z.svg"), 1016,
        [&](CDrawingConverter& c) {
          c.SetViewMode(k.mode);
          if (k.extents)
            c.SetExtents();
        },
        [&](CDrawingConverter& c) {
          extentsAfter = c.IsExtents();
          width = c.GetViewWidth();
          height = c.GetViewHeight();
        });
    ASSERT_EQ(o.convert, 0) << o.log;
    EXPECT_EQ(zoomsTraced(o.log), k.zooms) << o.log;
    EXPECT_EQ(extentsAfter, k.extentsAfter);
    // Zoomed or not, the view takes the proportion of what it holds, not of
    // the window it was saved with (the last view of "every view" is a sheet).
    if (k.mode != 3)
    {
      EXPECT_DOUBLE_EQ(width, 2500.0);
      EXPECT_DOUBLE_EQ(height, 625.0);
    }
  }
  traceMode = traceBefore;
}

// An entity far beyond any sensible drawing (past 1e8) does not make the rest
// a speck: model space is sized without it when the box of everything is a
// sliver or reaches beyond the header's extents, and debug output names it.
// A box the header vouches for, and that is no sliver, stands.
TEST_F(Road, EntitiesFarBeyondTheDrawingAreLeftOutOfItsSizeAndNamed)
{
  const struct
  {
    const char* what;
    const char* far;    // the point's position
    const char* farY;   // its y as debug output prints it
    const char* extMax; // the header's EXTMAX (EXTMIN at the origin), or never set
    double width, height;
  } cases[] = {
    {"a sliver the header holds", "(1.5e8, 5)", "5", "(2e8, 10, 0)", 2500, 2500},
    {"beyond header extents never set", "(1.5e8, 5)", "5", nullptr, 2500, 2500},
    {"a box the header vouches for", "(1.5e8, 0.75e8)", "7.5e+07", "(2e8, 2e8, 0)", 2500, 1250},
  };
  const bool debugBefore = debugMode;
  debugMode = true;
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    const std::string name = std::string("far") + std::to_string(&k - cases) + ".dxf";
    std::string script = std::string("doc = ezdxf.new('R2010')\n"
                                     "msp = doc.modelspace()\n"
                                     "msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True)\n"
                                     "msp.add_point(") +
                         k.far + ")\n";
    if (k.extMax)
      script += std::string("msp.dxf.extmin = (0, 0, 0)\nmsp.dxf.extmax = ") + k.extMax + "\n";
    script += "doc.saveas(path)\n";
    const std::string drawing = fixture(name, script);
    if (drawing.empty())
      FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
    double width = 0, height = 0;
    const Outcome o = convert(
        drawing, path("far.svg"), 1016, [](CDrawingConverter& c) { c.SetModelSpaceMode(); },
        [&](CDrawingConverter& c) {
          width = c.GetViewWidth();
          height = c.GetViewHeight();
        });
    ASSERT_EQ(o.convert, 0) << o.log;
    EXPECT_DOUBLE_EQ(width, k.width) << o.log;
    EXPECT_DOUBLE_EQ(height, k.height);
    const std::string y = std::string("   y: ") + k.farY + "\n";
    EXPECT_NE(o.log.find("OdDbPoint\n       min x: 1.5e+08" + y + "       max x: 1.5e+08" + y), std::string::npos)
        << o.log;
  }
  debugMode = debugBefore;
}
} // namespace
