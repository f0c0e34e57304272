// The converter's own run on a DGN file with lights: its DXF copy holds one
// LIGHT per DGN light for an outside reader, and its DWG copy keeps them, so
// that a DXF copy of that holds them again.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../dgn_testkit/DgLightsFile.h"
#include "module/DgModule.h"

namespace fs = std::filesystem;

namespace
{
const std::string kProgram = VT_BINARY_DIR "/vt2020";

int runShell(const std::string& cmd, std::string& output)
{
  output.clear();
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p)
    return -1;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p))
    output += buf;
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Name, type and on flag of each LIGHT of the file's model space, sorted,
// as the outside reader sees them.
std::string lightsOf(const fs::path& dxf)
{
  const fs::path script = dxf.parent_path() / "lights.py";
  std::ofstream(script) << "import ezdxf, sys\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "for e in sorted(doc.modelspace().query('LIGHT'), key=lambda e: e.dxf.name):\n"
                           "    print(e.dxf.name, e.dxf.type, int(e.dxf.status), round(e.dxf.falloff_angle, 3))\n";
  std::string out;
  if (runShell("/usr/bin/python3 '" + script.string() + "' '" + dxf.string() + "' 2>&1", out) != 0)
    return "reader failed: " + out;
  return out;
}

const char* const kExpected = "Bulb 2 1 160.0\n"
                              "Daylight 1 1 160.0\n"
                              "Desk 3 1 70.0\n"
                              "Panel 3 1 160.0\n";
} // namespace

TEST(LightConversion, DxfAndDwgCopiesOfADgnFileHoldItsLights)
{
  std::string log;
  if (runShell("/usr/bin/python3 -c 'import ezdxf' 2>&1", log) != 0)
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const fs::path dir = fs::temp_directory_path() / ("vt_light_conversion_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    OdDgModuleScope module;
    dgntest::writeDgLightsFile((dir / "plan.dgn").string());
  }
  const std::string dgn = (dir / "plan.dgn").string();
  ASSERT_EQ(runShell("'" + kProgram + "' '" + dgn + "' '" + (dir / "plan.dxf").string() +
                       "' -F=DXF -TREATAS=DGN -QUIET 2>&1",
                     log),
            0)
    << log;
  EXPECT_EQ(lightsOf(dir / "plan.dxf"), kExpected);

  ASSERT_EQ(runShell("'" + kProgram + "' '" + dgn + "' '" + (dir / "plan.svg").string() +
                       "' -F=DRAWSVG -TREATAS=DGN -SAVEDWG -QUIET 2>&1",
                     log),
            0)
    << log;
  const fs::path dwg = dir / "plan.svgpostbind.dwg";
  ASSERT_TRUE(fs::exists(dwg)) << log;
  ASSERT_EQ(runShell("'" + kProgram + "' '" + dwg.string() + "' '" + (dir / "again.dxf").string() +
                       "' -F=DXF -QUIET 2>&1",
                     log),
            0)
    << log;
  EXPECT_EQ(lightsOf(dir / "again.dxf"), kExpected);
  fs::remove_all(dir);
}
