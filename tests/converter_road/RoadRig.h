#pragma once
// Fixtures of the converter's road: a private folder per test, drawings
// written with Debian's python3-ezdxf, and a converter run as the entry point
// runs it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <fstream>
#include <sstream>
#include <string>

#include "CommonRoutines.h"
#include "DrawingConverter.h"
#include "DriverGlobals.h"
#include "DriverState.h"
#include "ProcessState.h"

namespace roadtest
{
namespace fs = std::filesystem;

inline std::string readText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline bool ezdxfAvailable()
{
  return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
}

// Process-wide tables of the driver back to a clean run.
inline void resetDriverTables()
{
  lineClasses.clear();
  roomLabels.clear();
  viewportScales.clear();
  linetypeDashTable.clear();
  dashlessLinetypeNames.clear();
  complexLinetypeNames.clear();
  viewportClipPolygons.clear();
  modelSpaceActive = false;
}

class Road : public ::testing::Test
{
protected:
  void SetUp() override
  {
    resetDriverTables();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path().string() + "/vt_road_" + std::to_string(::getpid()) + "_" +
             info->test_suite_name() + "_" + info->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override
  {
    drawingDb.release();
    drawingDatabase.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  std::string path(const std::string& name) const { return folder + "/" + name; }

  // A drawing written by ezdxf from the script body (doc, msp and path are
  // defined for it); skips the test when ezdxf is missing.
  std::string fixture(const std::string& name, const std::string& body)
  {
    if (!ezdxfAvailable())
      return std::string();
    const std::string file = path(name);
    const std::string script = file + ".py";
    std::ofstream(script) << "import ezdxf\npath = '" << file << "'\n" << body << "\n";
    const int rc = std::system(("/usr/bin/python3 '" + script + "'").c_str());
    EXPECT_EQ(rc, 0);
    std::remove(script.c_str());
    return file;
  }

  // Reads and converts as the entry point does; the read's and the
  // conversion's results. `inspect` sees the converter once it has
  // converted, before the drawing goes.
  struct Outcome
  {
    int read = -9999;
    int convert = -9999;
    std::string log;
  };
  Outcome convert(const std::string& input, const std::string& output, int format,
                  const std::function<void(CDrawingConverter&)>& configure = nullptr,
                  const std::function<void(CDrawingConverter&)>& inspect = nullptr)
  {
    Outcome o;
    std::ostringstream captured;
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    {
      CDrawingConverter c;
      c.SetOutputFile(utf8ToOdString(output));
      c.SetOutputFormat(format);
      if (configure)
        configure(c);
      c.readyToConvert = true;
      o.read = c.ReadInputFile(utf8ToOdString(input));
      if (o.read == 0)
      {
        o.convert = c.StartConversion();
        if (inspect)
          inspect(c);
        c.ReleaseDatabase();
      }
    }
    std::cout.rdbuf(saved);
    o.log = captured.str();
    return o;
  }

  std::string folder;
};

// A small plan: layers A, B, C (B off), a closed polyline on A, a circle on
// B, a text on C and a paper layout with a viewport.
inline const char* kPlan = R"(
doc = ezdxf.new('R2010')
msp = doc.modelspace()
doc.layers.add('A', color=1)
b = doc.layers.add('B', color=3)
b.off()
doc.layers.add('C', color=5)
doc.layers.add('AB', color=2)
msp.add_lwpolyline([(0, 0), (100, 0), (100, 50), (0, 50)], close=True, dxfattribs={'layer': 'A'})
msp.add_circle((50, 25), 10, dxfattribs={'layer': 'B'})
msp.add_line((0, 0), (100, 50), dxfattribs={'layer': 'AB'})
msp.add_text('Hello road', dxfattribs={'layer': 'C', 'height': 5}).set_placement((10, 10))
sheet = doc.layouts.new('Sheet')
sheet.add_viewport(center=(100, 80), size=(150, 100), view_center_point=(50, 25), view_height=60)
sheet.add_line((0, 0), (200, 0))
doc.saveas(path)
)";

} // namespace roadtest

namespace fs = std::filesystem;
