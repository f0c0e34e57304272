// With all layers converted, a layer that was off or frozen in the drawing is
// drawn but written hidden, with its status, so that the viewer can switch it
// on; that holds for a name with letters beyond ASCII as for any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "E2eRig.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
struct LayerCase
{
  const char* name;   // UTF-8
  int color;          // negative: off
  int flags;          // 1: frozen
  const char* id;     // the layer group's id
  const char* status; // the status line written
};

// A DXF of the 2007 format (UTF-8 text) with one line on each layer.
std::string dxfOfLayers(const std::vector<LayerCase>& layers)
{
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n";
  s += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" + std::to_string(layers.size()) + "\n";
  for (const LayerCase& l : layers)
    s += std::string("0\nLAYER\n2\n") + l.name + "\n70\n" + std::to_string(l.flags) + "\n62\n" +
         std::to_string(l.color) + "\n6\nCONTINUOUS\n";
  s += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  int y = 0;
  for (const LayerCase& l : layers)
  {
    s += std::string("0\nLINE\n8\n") + l.name + "\n10\n0\n20\n" + std::to_string(y) + "\n11\n100\n21\n" +
         std::to_string(y + 10) + "\n";
    y += 40;
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}
} // namespace

TEST(AllLayers, OffAndFrozenLayersAreWrittenHiddenWhateverTheirLetters)
{
  const std::string dir = fs::temp_directory_path().string() + "/vt_e2e_layerstatus_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::vector<LayerCase> layers = {
    {"W\xC3\xA4nde", -3, 0, "Wande", " lmjs:status=\"OFF\" visibility=\"hidden\">"},
    {"Walls", -5, 0, "Walls", " lmjs:status=\"OFF\" visibility=\"hidden\">"},
    {"\xC3\x96l", 4, 1, "Ol", " lmjs:status=\"FROZEN\" visibility=\"hidden\">"},
    {"T\xC3\xBCr", 2, 0, "Tur", " lmjs:status=\"ON\" visibility=\"visible\">"},
  };
  const std::string input = dir + "/plan.dxf";
  std::ofstream(input, std::ios::binary) << dxfOfLayers(layers);
  const std::string output = dir + "/plan.svg";
  const RunResult r = run({kProgram, input, output, "-F=SVG", "-ALLLAYERS", "-QUIET"});
  ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string svg = readFile(output);
  for (const LayerCase& l : layers)
  {
    SCOPED_TRACE(l.id);
    const size_t head = svg.find(std::string("<g id=\"layer_") + l.id + "\"");
    ASSERT_NE(head, std::string::npos) << svg;
    const size_t line = svg.find('\n', head);
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(svg.compare(line + 1, std::string(l.status).size(), l.status), 0) << svg.substr(head, 300);
  }
  fs::remove_all(dir);
}
