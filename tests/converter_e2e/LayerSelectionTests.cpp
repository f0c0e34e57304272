// The layer options choose what both SVG devices write: only the listed
// layers (ignoring case), all but the listed ones, a layer that is off in the
// drawing shown, a shown one hidden, and handle attributes for the elements of
// the handle layers (viewer SVG only).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "E2eRig.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
size_t countOf(const std::string& text, const std::string& part)
{
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// One line on each of the layers A (red), B (yellow) and C (green, off).
std::string dxfOfThreeLayers()
{
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                  "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n3\n";
  const std::vector<std::pair<std::string, int>> layers = {{"A", 1}, {"B", 2}, {"C", -3}};
  for (const auto& [name, color] : layers)
    s += "0\nLAYER\n2\n" + name + "\n70\n0\n62\n" + std::to_string(color) + "\n6\nCONTINUOUS\n";
  s += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  int y = 0;
  for (const auto& layer : layers)
  {
    s += "0\nLINE\n5\n" + std::to_string(40 + y) + "\n100\nAcDbEntity\n8\n" + layer.first + "\n100\nAcDbLine\n10\n0\n20\n" +
         std::to_string(y) + "\n11\n100\n21\n" + std::to_string(y + 10) + "\n";
    y += 40;
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}
} // namespace

TEST(LayerOptions, ChooseTheLayersBothSvgDevicesWrite)
{
  const std::string dir = fs::temp_directory_path().string() + "/vt_e2e_layersel_" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string input = dir + "/plan.dxf";
  std::ofstream(input, std::ios::binary) << dxfOfThreeLayers();
  const std::string a = "stroke=\"#F00\"", b = "stroke=\"#FF0\"", c = "stroke=\"#0F0\"";
  struct Case
  {
    std::vector<std::string> options;
    std::vector<std::string> written;
    std::vector<std::string> left;
    size_t handledElements; // viewer SVG; the simplified device writes no handles
  };
  const Case cases[] = {
    {{}, {a, b}, {c}, 0},
    {{"-LON=a"}, {a}, {b, c}, 0},
    {{"-LOFF=B"}, {a}, {b}, 0},
    {{"-PON=C"}, {a, b, c}, {}, 0},
    {{"-POFF=A"}, {b}, {a, c}, 0},
    {{"-HL=A"}, {a, b}, {c}, 1},
  };
  for (const char* format : {"-F=SVG", "-F=SSVG"})
  {
    for (const Case& k : cases)
    {
      std::string label = format;
      for (const std::string& o : k.options)
        label += " " + o;
      SCOPED_TRACE(label);
      const std::string output = dir + "/plan.svg";
      fs::remove(output);
      std::vector<std::string> args = {kProgram, input, output, format, "-QUIET"};
      args.insert(args.end(), k.options.begin(), k.options.end());
      const RunResult r = run(args);
      ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output;
      ASSERT_EQ(r.status, 0) << r.output;
      const std::string svg = readFile(output);
      for (const std::string& colour : k.written)
        EXPECT_NE(svg.find(colour), std::string::npos) << colour << "\n" << svg;
      for (const std::string& colour : k.left)
        EXPECT_EQ(svg.find(colour), std::string::npos) << colour << "\n" << svg;
      const bool viewer = std::string(format) == "-F=SVG";
      EXPECT_EQ(countOf(svg, "lmjs_handles AcDbLine"), viewer ? k.handledElements : 0u) << svg;
    }
  }
  fs::remove_all(dir);
}
