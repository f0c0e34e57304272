// The views of real DGN drawings through the whole program. A drawing whose
// model of model space has a view group opens, in its DXF copy (read back
// by ezdxf), on the view the converter's run picks (view number 0, else the
// group's first view): an "*Active" viewport looking along that view's
// direction, a perspective one for a camera. Every drawing with a camera
// view over a model with elements converts to an SVG with something in it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdGeMatrix3d.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "models/DgViewClasses.h"
#include "module/DgModule.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

const std::string kConverter = VT_BINARY_DIR "/vt2020";

// The view the converter's run opens the drawing on: in the model's view
// group (the active one when it shows the model, else the first that
// does), view number 0, else the first view. Null when there is none.
OdDgViewPtr convertedView(OdDgDatabase* db)
{
  OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject().get());
  if (model.isNull())
    return OdDgViewPtr();
  OdDgViewGroupPtr group = OdDgViewGroup::cast(db->getActiveViewGroupId().openObject().get());
  if (!group.isNull() && group->getModelId() != model->elementId())
    group.release();
  for (OdDgElementIteratorPtr it = db->getViewGroupTable()->createIterator(); group.isNull() && !it->done(); it->step())
  {
    OdDgViewGroupPtr candidate = OdDgViewGroup::cast(it->item().openObject().get());
    if (!candidate.isNull() && candidate->getModelId() == model->elementId())
      group = candidate;
  }
  if (group.isNull())
    return OdDgViewPtr();
  OdDgViewPtr first;
  for (const OdDgElementId& id : group->getViewIds())
  {
    OdDgViewPtr v = OdDgView::cast(id.openObject().get());
    if (v.isNull())
      continue;
    if (v->getIndex() == 0)
      return v;
    if (first.isNull())
      first = v;
  }
  return first;
}

// The world direction from the view's target toward its eye.
OdGeVector3d towardEye(const OdDgView* view)
{
  const std::array<double, 9> r = view->getViewFlag22() ? view->getCameraRotation() : view->getOrthographyRotation();
  OdGeMatrix3d m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m[i][j] = r[i * 3 + j];
  return (m.inverse() * OdGeVector3d::kZAxis).normal();
}
} // namespace

TEST(DgnViewFiles, DrawingsOpenOnTheirViewAndCameraViewsStillDraw)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no test drawings";
  const fs::path dir = fs::temp_directory_path() / ("vt_dgn_views_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int withView = 0, cameras = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    OdDgViewPtr view = convertedView(db.get());
    if (view.isNull())
      continue;
    const fs::path dxf = dir / "plan.dxf";
    std::string log;
    ASSERT_EQ(runTool(shellQuoted(kConverter) + " " + shellQuoted(file) + " " + shellQuoted(dxf.string()) +
                             " -F=DXF -TREATAS=DGN -QUIET 2>&1",
                         log),
              0)
        << log;
    std::string active;
    ASSERT_EQ(runTool("/usr/bin/python3 -c " +
                             shellQuoted("import sys, ezdxf\n"
                                   "d = ezdxf.readfile(sys.argv[1])\n"
                                   "v = d.viewports.get('*Active')[0]\n"
                                   "x, y, z = v.dxf.direction\n"
                                   "print(x, y, z, v.dxf.view_mode)\n") +
                             " " + shellQuoted(dxf.string()) + " 2>&1",
                         active),
              0)
        << active;
    std::istringstream in(active);
    double x = 0, y = 0, z = 0;
    int mode = -1;
    in >> x >> y >> z >> mode;
    ASSERT_FALSE(in.fail()) << active;
    ++withView;
    const OdGeVector3d expected = towardEye(view.get());
    const OdGeVector3d written = OdGeVector3d(x, y, z).normal();
    EXPECT_TRUE(written.isEqualTo(expected, OdGeTol(1e-9))) << active;
    EXPECT_EQ((mode & 1) != 0, view->getViewFlag22()) << active;
    // A camera over a model with nothing in it has nothing to draw.
    OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject().get());
    if (!view->getViewFlag22() || model->createGraphicElementsIterator()->done())
      continue;
    ++cameras;
    const fs::path svg = dir / "plan.svg";
    EXPECT_EQ(runTool(shellQuoted(kConverter) + " " + shellQuoted(file) + " " + shellQuoted(svg.string()) + " -F=SVG 2>&1", log), 0)
        << log;
    EXPECT_EQ(log.find("Empty View"), std::string::npos) << log;
    fs::remove(svg);
  }
  fs::remove_all(dir);
  EXPECT_GT(withView, 0);
  EXPECT_GT(cameras, 0);
}

namespace
{
// The view mode of every viewport and view record of a DXF file, read by
// ezdxf: one "VPORT *Active 22" line each, in table order.
std::string viewModesOf(const fs::path& dxf)
{
  std::string out;
  EXPECT_EQ(runTool("/usr/bin/python3 -c " +
                        shellQuoted("import sys, ezdxf\n"
                                    "d = ezdxf.readfile(sys.argv[1])\n"
                                    "for t, records in (('VPORT', d.viewports), ('VIEW', d.views)):\n"
                                    "    for v in records:\n"
                                    "        print(t, v.dxf.name, v.dxf.get('view_mode', 0))\n") +
                        " " + shellQuoted(dxf.string()) + " 2>&1",
                    out),
            0)
      << out;
  return out;
}

// Whether a line of viewModesOf shows front clipping away from the eye (16).
bool clipsAwayFromEye(const std::string& modes)
{
  std::istringstream lines(modes);
  for (std::string line; std::getline(lines, line);)
  {
    const std::size_t cut = line.rfind(' ');
    if (cut != std::string::npos && (std::atoi(line.c_str() + cut + 1) & 16) != 0)
      return true;
  }
  return false;
}

// Six shards, so that ctest runs them side by side: each drawing is
// converted three times.
constexpr std::size_t kViewModeShards = 6;

class DgnViewModeCopies : public ::testing::TestWithParam<std::size_t>
{
};
} // namespace

// The DWG copy of a converted drawing keeps the view modes of its views and
// viewports, front clipping away from the eye (16) among them: a DXF copy
// of that DWG copy shows what the DXF copy of the DGN drawing shows.
TEST_P(DgnViewModeCopies, DwgCopiesKeepTheViewModesOfTheirViews)
{
  std::vector<std::string> files;
  const std::vector<std::string> all = dgntest::v8TestFiles();
  if (all.empty())
    GTEST_SKIP() << "no test drawings";
  for (std::size_t i = GetParam(); i < all.size(); i += kViewModeShards)
    files.push_back(all[i]);
  const fs::path dir =
      fs::temp_directory_path() / ("vt_dgn_view_modes_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  int compared = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    const fs::path dxf = dir / "plan.dxf", svg = dir / "plan.svg", again = dir / "again.dxf";
    const fs::path dwg = dir / "plan.svgpostbind.dwg";
    std::string log;
    if (runTool(shellQuoted(kConverter) + " " + shellQuoted(file) + " " + shellQuoted(dxf.string()) +
                    " -F=DXF -TREATAS=DGN -QUIET 2>&1",
                log) != 0)
      continue;
    const std::string direct = viewModesOf(dxf);
    if (direct.find(" ") == std::string::npos)
      continue;
    // A drawing with nothing to draw gives no DWG copy.
    if (runTool(shellQuoted(kConverter) + " " + shellQuoted(file) + " " + shellQuoted(svg.string()) +
                    " -F=DRAWSVG -TREATAS=DGN -SAVEDWG -QUIET 2>&1",
                log) != 0)
      continue;
    ASSERT_TRUE(fs::exists(dwg)) << log;
    ASSERT_EQ(runTool(shellQuoted(kConverter) + " " + shellQuoted(dwg.string()) + " " + shellQuoted(again.string()) +
                          " -F=DXF -QUIET 2>&1",
                      log),
              0)
        << log;
    EXPECT_EQ(viewModesOf(again), direct);
    ++compared;
    fs::remove(dxf);
    fs::remove(svg);
    fs::remove(dwg);
    fs::remove(again);
  }
  fs::remove_all(dir);
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, DgnViewModeCopies, ::testing::Range<std::size_t>(0, kViewModeShards));

// The comparison above means something only if some drawing clips away from
// the eye: the first one found ends the search.
TEST(DgnViewFiles, SomeTestDrawingClipsAwayFromTheEye)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no test drawings";
  const fs::path dir = fs::temp_directory_path() / ("vt_dgn_away_from_eye_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  bool found = false;
  for (const std::string& file : files)
  {
    const fs::path dxf = dir / "plan.dxf";
    std::string log;
    if (runTool(shellQuoted(kConverter) + " " + shellQuoted(file) + " " + shellQuoted(dxf.string()) +
                    " -F=DXF -TREATAS=DGN -QUIET 2>&1",
                log) == 0 &&
        clipsAwayFromEye(viewModesOf(dxf)))
    {
      found = true;
      break;
    }
  }
  fs::remove_all(dir);
  EXPECT_TRUE(found);
}
