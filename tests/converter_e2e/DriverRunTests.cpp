// The driver's set-up of a run, through the program, on small drawings of our
// own: which space a raster of several views shows, where references and the
// site's code page map are looked for, and the layer the converter adds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "E2eRig.h"

using namespace e2e;

namespace
{
// Width and height from a PNG's header; (0, 0) when it is none.
std::pair<unsigned, unsigned> pngSize(const std::string& path)
{
  const std::string data = readFile(path);
  if (data.size() < 24 || data.compare(1, 3, "PNG") != 0)
    return {0, 0};
  auto be32 = [&](size_t at) {
    return (unsigned(uint8_t(data[at])) << 24) | (unsigned(uint8_t(data[at + 1])) << 16) |
           (unsigned(uint8_t(data[at + 2])) << 8) | unsigned(uint8_t(data[at + 3]));
  };
  return {be32(16), be32(20)};
}

class DriverRun : public DrawingFolderTest
{
protected:
  DriverRun() : DrawingFolderTest("driver") {}

  // Runs a python script with the arguments given; the test fails when it does.
  void python(const std::string& script, const std::vector<std::string>& args)
  {
    std::ofstream(dir + "/script.py") << script;
    std::vector<std::string> all = {"/usr/bin/python3", dir + "/script.py"};
    all.insert(all.end(), args.begin(), args.end());
    const RunResult r = run(all);
    ASSERT_EQ(r.status, 0) << r.output;
  }

  // The program run in the folder given; its output.
  std::string convertIn(const std::string& folder, const std::vector<std::string>& args)
  {
    std::string command = "cd '" + folder + "' && exec '" + kProgram + "'";
    for (const std::string& a : args)
      command += " '" + a + "'";
    const RunResult r = run({"/bin/sh", "-c", command});
    EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
};

// Model space a wide frame, 400 by 100; the sheet Sheet2, shown when the
// drawing was saved, a line of 100 by 50.
const char* kSavedOnPaper = R"(import ezdxf, sys
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (400, 0), (400, 100), (0, 100)], close=True)
doc.layouts.new('Sheet2').add_line((0, 0), (100, 50))
if sys.argv[2] == 'paper':
    doc.layouts.set_active_layout('Sheet2')
    doc.header['$TILEMODE'] = 0
doc.saveas(sys.argv[1])
)";

// A raster of a run over several views that names no view is one picture of
// the space the drawing was saved in, as the last saved view shows it; it is
// not model space when the drawing was saved on a sheet.
TEST_F(DriverRun, ARasterOfSeveralViewsShowsTheSpaceTheDrawingWasSavedIn)
{
  for (const char* kind : {"paper", "model"})
  {
    SCOPED_TRACE(kind);
    const std::string drawing = dir + "/" + kind + ".dxf";
    python(kSavedOnPaper, {drawing, kind});
    const std::string all = convertIn(dir, {drawing, dir + "/all.png", "-PNG", "-ALL", "-VN=", "-TRACE"});
    convertIn(dir, {drawing, dir + "/last.png", "-PNG", "-LAST"});
    convertIn(dir, {drawing, dir + "/model.png", "-PNG", "-MODEL"});
    const auto size = pngSize(dir + "/all.png");
    ASSERT_GT(size.first, 0u) << all;
    EXPECT_EQ(size, pngSize(dir + "/last.png")) << all;
    if (std::string(kind) == "paper")
    {
      EXPECT_NE(size, pngSize(dir + "/model.png")) << all;
      EXPECT_EQ(all.find("Process ModelSpace"), std::string::npos) << all;
    }
    else
      EXPECT_EQ(size, pngSize(dir + "/model.png")) << all;
  }
}

// A plan (argument 1) that references, under the name given (argument 3), a
// drawing of a circle written to argument 2.
const char* kReferencingPlan = R"(import ezdxf, sys
ref = ezdxf.new('R2010')
ref.modelspace().add_circle((0, 0), 7)
ref.saveas(sys.argv[2])
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_line((0, 0), (100, 50))
doc.add_xref_def(sys.argv[3], 'REF')
msp.add_blockref('REF', (50, 25))
doc.saveas(sys.argv[1])
)";

// A relative reference folder is a folder of the drawing's and of the
// working folder: the drawing's reference is found beside the drawing, and
// without the option it is not found.
TEST_F(DriverRun, ARelativeReferenceFolderIsTakenBesideTheDrawing)
{
  fs::create_directories(dir + "/in/refs");
  fs::create_directories(dir + "/elsewhere");
  python(kReferencingPlan, {dir + "/in/plan.dxf", dir + "/in/refs/ref.dxf", "ref.dxf"});
  const std::string where = fs::canonical(dir + "/in/refs/ref.dxf").string();
  const std::string with =
      convertIn(dir + "/elsewhere", {"../in/plan.dxf", "o.svg", "-XPATH=refs", "-TRACE"});
  EXPECT_NE(with.find("Modified XRef Name: " + where), std::string::npos) << with;
  const std::string without = convertIn(dir + "/elsewhere", {"../in/plan.dxf", "p.svg", "-TRACE"});
  EXPECT_EQ(without.find("Modified XRef Name"), std::string::npos) << without;
}

// Drawings that stand side by side (one folder per job) never reach each
// other's files: the parent of the drawing's folder is no search folder, the
// working folder's parent is.
TEST_F(DriverRun, ADrawingCannotReachTheFilesOfItsNeighbourJob)
{
  fs::create_directories(dir + "/uploads/job1");
  fs::create_directories(dir + "/uploads/job2");
  fs::create_directories(dir + "/srv/app");
  fs::create_directories(dir + "/srv/shared");
  const std::string secret = fs::weakly_canonical(dir + "/uploads/job2/secret.dxf").string();
  const std::string shared = fs::weakly_canonical(dir + "/srv/shared/common.dxf").string();
  python(kReferencingPlan, {dir + "/uploads/job1/plan.dxf", secret, secret});
  const std::string out = convertIn(dir + "/srv/app", {dir + "/uploads/job1/plan.dxf", "o.svg", "-TRACE"});
  EXPECT_EQ(out.find("Modified XRef Name"), std::string::npos) << out;
  EXPECT_EQ(out.find("Add to XPath: " + dir + "/uploads/\n"), std::string::npos) << out;
  python(kReferencingPlan, {dir + "/uploads/job1/plan.dxf", shared, shared});
  const std::string in = convertIn(dir + "/srv/app", {dir + "/uploads/job1/plan.dxf", "p.svg", "-TRACE"});
  EXPECT_NE(in.find("Modified XRef Name: " + shared), std::string::npos) << in;
}

// A reference named relative to the drawing's author's folder is looked for
// relative to each reference folder, but only inside the search folders.
TEST_F(DriverRun, ARelativeReferenceNameIsJoinedOntoTheReferenceFolders)
{
  for (const char* sub : {"/jobs/a", "/lib/plans", "/lib/common", "/srv/app"})
    fs::create_directories(dir + sub);
  python(kReferencingPlan, {dir + "/jobs/a/plan.dxf", dir + "/lib/common/t.dxf", "..\\common\\t.dxf"});
  const std::string where = fs::canonical(dir + "/lib/common/t.dxf").string();
  const std::string inside = convertIn(
      dir + "/srv/app", {dir + "/jobs/a/plan.dxf", "o.svg", "-TRACE", "-XPATH=" + dir + "/lib/plans;" + dir + "/lib"});
  EXPECT_NE(inside.find("Modified XRef Name: " + where), std::string::npos) << inside;
  const std::string outside =
      convertIn(dir + "/srv/app", {dir + "/jobs/a/plan.dxf", "p.svg", "-TRACE", "-XPATH=" + dir + "/lib/plans"});
  EXPECT_EQ(outside.find("Modified XRef Name"), std::string::npos) << outside;
}

// The site's code page map in the working folder picks the default font of a
// drawing of its code page; without it the table's font is taken.
TEST_F(DriverRun, TheCodePageMapOfTheWorkingFolderPicksTheDefaultFont)
{
  python(R"(import ezdxf, sys
doc = ezdxf.new('R2010')
msp = doc.modelspace()
msp.add_line((0, 0), (100, 50))
msp.add_text('Hello', dxfattribs={'height': 5}).set_placement((10, 10))
doc.saveas(sys.argv[1])
# The writer keeps its own code page; the drawing's is Cyrillic.
text = open(sys.argv[1]).read().replace('\nANSI_1252\n', '\nANSI_1251\n')
open(sys.argv[1], 'w').write(text)
)",
         {dir + "/cyrillic.dxf"});
  fs::create_directories(dir + "/site");
  std::ofstream(dir + "/site/vt_codepage_map.csv") << "codepage,font\ncp_ansi_1251,\"Working Sans\"\n";
  convertIn(dir + "/site", {dir + "/cyrillic.dxf", dir + "/with.svg"});
  EXPECT_NE(readFile(dir + "/with.svg").find("font-family: working sans"), std::string::npos);
  convertIn(dir, {dir + "/cyrillic.dxf", dir + "/without.svg"});
  const std::string without = readFile(dir + "/without.svg");
  EXPECT_EQ(without.find("working sans"), std::string::npos);
  EXPECT_NE(without.find("font-family: arial unicode"), std::string::npos);
}

// The converter's helper layer is part of the drawing it converts: a copy
// carries it; the layer list of the viewer does not name it.
TEST_F(DriverRun, TheHelperLayerIsInTheDrawingButNotInTheLayerList)
{
  python(R"(import ezdxf, sys
doc = ezdxf.new('R2010')
doc.modelspace().add_line((0, 0), (100, 50))
doc.saveas(sys.argv[1])
)",
         {dir + "/plain.dxf"});
  convertIn(dir, {dir + "/plain.dxf", dir + "/copy.dwg", "-F=DWG"});
  convertIn(dir, {dir + "/copy.dwg", dir + "/back.dxf", "-F=DXF"});
  python(R"(import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
sys.exit(0 if 'brwExtraLayerDoNotConvert' in [l.dxf.name for l in doc.layers] else 3)
)",
         {dir + "/back.dxf"});
  convertIn(dir, {dir + "/plain.dxf", dir + "/plain.svg", "-CSV"});
  const std::string csv = readFile(dir + "/plain.csv");
  EXPECT_NE(csv.find("L,"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("brwExtraLayerDoNotConvert"), std::string::npos) << csv;
}
} // namespace

namespace
{
// A raster run's plot style table named without a folder is found as any file
// the drawing needs, beside the drawing, wherever the run stands: the run then
// shows line weights; a table found nowhere leaves them as the drawing has them.
TEST_F(DriverRun, ARasterRunFindsItsPlotStyleTableBesideTheDrawing)
{
  fs::create_directories(dir + "/in");
  fs::create_directories(dir + "/elsewhere");
  python(R"(import ezdxf, sys
from ezdxf.addons import acadctb
doc = ezdxf.new('R2010')
doc.header['$LWDISPLAY'] = 0
doc.modelspace().add_line((0, 0), (100, 50), dxfattribs={'lineweight': 200})
doc.saveas(sys.argv[1])
acadctb.new_ctb().save(sys.argv[2])
)",
         {dir + "/in/plan.dxf", dir + "/in/mono.ctb"});
  const struct
  {
    const char* ctb;
    bool shown;
  } cases[] = {
    {"mono.ctb", true}, {"../in/mono.ctb", true}, {"absent.ctb", false},
  };
  for (const auto& c : cases)
  {
    const std::string log = convertIn(dir + "/elsewhere", {"../in/plan.dxf", "o.png", "-PNG", "-TRACE",
                                                           std::string("-CTB=") + c.ctb});
    EXPECT_EQ(log.find("CTB File: ") != std::string::npos, c.shown) << c.ctb << "\n" << log;
  }
}
} // namespace
