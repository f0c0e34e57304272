// The whole program on V7 design files of the test data: each converts to
// SVG without a crash, and every SVG it writes is well formed XML with
// drawn content; texts in the built-in fast font take that font, on the
// files of the test data and on files built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../converter_e2e/E2eRig.h"
#include "../dgn_testkit/V7FixtureBuilder.h"

namespace fs = std::filesystem;
using e2e::kProgram;
using e2e::run;
using e2e::RunResult;

namespace
{
// A 2D file in feet with 100 units of resolution per foot, one with
// attachments whose files are missing and a 3D file with 96000: the
// kinds of V7 file the whole program meets.
std::vector<std::string> v7Files()
{
  std::vector<std::string> out;
  const fs::path root = fs::path(VT_TESTDATA) / "dgn" / "v7" / "tika";
  for (const char* name : {"maintenanceareaoffices", "gpsoverlay", "1344469865"})
  {
    const fs::path p = root / (std::string(name) + ".dgn");
    if (fs::is_regular_file(p))
      out.push_back(p.string());
  }
  return out;
}

TEST(ConverterV7, V7FilesConvertToWellFormedSvg)
{
  const std::vector<std::string> files = v7Files();
  if (files.empty())
    GTEST_SKIP() << "no V7 test data";
  // setup.sh installs the checking tool: a missing one fails the test.
  ASSERT_EQ(::access("/usr/bin/xmllint", X_OK), 0) << "xmllint is missing; scripts/setup.sh installs it";
  const fs::path out = fs::temp_directory_path() / ("vt_v7_" + std::to_string(::getpid()));
  for (const std::string& file : files)
  {
    const std::string name = fs::path(file).stem().string();
    fs::remove_all(out);
    fs::create_directories(out);
    const RunResult r = run({kProgram, file, (out / (name + ".svg")).string(), "-F=SVG"});
    if (r.output.find("DGN V7 is not supported yet") != std::string::npos)
    {
      fs::remove_all(out);
      GTEST_SKIP() << "this build reads no V7 files";
    }
    ASSERT_TRUE(r.exited) << name << " did not end by itself\n" << r.output;
    EXPECT_EQ(r.status, 0) << name << "\n" << r.output;
    int svgs = 0;
    for (const auto& entry : fs::directory_iterator(out))
    {
      if (entry.path().extension() != ".svg")
        continue;
      ++svgs;
      const std::string check = "/usr/bin/xmllint --noout '" + entry.path().string() + "' 2>/dev/null";
      EXPECT_EQ(std::system(check.c_str()), 0) << entry.path() << " is not well formed";
      std::ifstream in(entry.path());
      const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(svg.find("<path") != std::string::npos || svg.find("<text") != std::string::npos ||
                  svg.find("<polyline") != std::string::npos || svg.find("<line") != std::string::npos)
          << entry.path() << " draws nothing";
    }
    EXPECT_GT(svgs, 0) << name << " gave no SVG\n" << r.output;
  }
  fs::remove_all(out);
}

// The fonts of the run's stand-in warnings ("warning: font "X" not found").
std::set<std::string> standInFonts(const std::string& output)
{
  std::set<std::string> fonts;
  const std::string key = "warning: font \"", tail = "\" not found";
  for (std::size_t at = output.find(key); at != std::string::npos; at = output.find(key, at + 1))
  {
    const std::size_t start = at + key.size();
    const std::size_t end = output.find('"', start);
    if (end != std::string::npos && output.compare(end, tail.size(), tail) == 0)
      fonts.insert(output.substr(start, end - start));
  }
  return fonts;
}

// A 2D file of texts in font 0 (no resource file names it: the fast font
// draws it) placed by their centre, their right end and their left end,
// a text node of two of them, and a line to give the view its extent.
std::string textFile(const std::string& path)
{
  v7test::V7FileBuilder file(false);
  file.setUnits(10, 100, "ft", "in");
  // View 0 of the header (at byte 46: flags, level mask, origin, delta,
  // the rotation's 2 x 2 block) shows every level over the drawing.
  const std::size_t view = 46;
  for (int i = 0; i < 8; ++i)
    file.setByte(view + 2 + i, 0xFF);
  const std::int32_t origin[] = {-1000, -1000, 0}, delta[] = {22000, 9000, 0};
  for (int i = 0; i < 3; ++i)
  {
    file.setInt32AtByte(view + 10 + 4 * i, origin[i]);
    file.setInt32AtByte(view + 22 + 4 * i, delta[i]);
  }
  const double rotation[] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i)
    file.setDFloatAtByte(view + 34 + 8 * i, rotation[i]);
  file.element(3, 1).range(0, 0, 0, 20000, 7000, 0).display(0, 0, 0, 0).int32(0).int32(0).int32(20000).int32(7000).done();
  // Words 18 on: font and justification, multipliers, rotation, origin,
  // character and field counts, the characters.
  auto addText = [&file](std::uint8_t justification, std::int32_t y, bool component) {
    const std::string text = "CENTRE 12";
    auto e = file.element(17, 1, component ? 0x80 : 0);
    e.range(0, 0, 0, 20000, 7000, 0).display(0, 0, 0, 0);
    e.word(static_cast<std::uint16_t>(0 | (justification << 8)));
    e.int32(20000).int32(20000).int32(0).int32(10000).int32(y);
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(text.size()), 0};
    bytes.insert(bytes.end(), text.begin(), text.end());
    e.bytes(bytes);
    e.done();
  };
  addText(7, 1000, false);
  addText(13, 2000, false);
  addText(1, 3000, false);
  // Words 18 on: component words (not kept), component count, node number,
  // maximum length, font and justification, line spacing, multipliers,
  // rotation, origin.
  file.element(7, 1)
      .range(0, 0, 0, 20000, 7000, 0)
      .display(0, 0, 0, 0)
      .word(0)
      .word(2)
      .word(1)
      .word(0x00FF)
      .word(static_cast<std::uint16_t>(0 | (7 << 8)))
      .int32(300)
      .int32(20000)
      .int32(20000)
      .int32(0)
      .int32(10000)
      .int32(5000)
      .done();
  addText(2, 5000, true);
  addText(2, 4700, true);
  return file.write(path);
}

// The run's own drawing standard names "txt", which is no font of the
// DGN file: only that may be missing.
void expectNoStandIn(const std::string& name, const std::string& output)
{
  std::set<std::string> fonts = standInFonts(output);
  fonts.erase("txt");
  EXPECT_TRUE(fonts.empty()) << name << " draws texts in a stand-in font:\n" << output;
}

TEST(ConverterV7, TextsInTheFastFontTakeIt)
{
  const fs::path out = fs::temp_directory_path() / ("vt_v7_fast_" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  const std::string file = textFile((out / "texts.dgn").string());
  const RunResult r = run({kProgram, file, (out / "texts.svg").string(), "-F=SVG"});
  ASSERT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  expectNoStandIn("texts.dgn", r.output);
  std::ifstream in(out / "texts.svg");
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(svg.find("CENTRE 12"), std::string::npos) << svg;
  EXPECT_NE(svg.find("char_fast_font"), std::string::npos) << svg;
  // A raster output draws the glyphs themselves.
  const RunResult png = run({kProgram, file, (out / "texts.png").string(), "-F=PNG"});
  ASSERT_TRUE(png.exited) << png.output;
  EXPECT_EQ(png.status, 0) << png.output;
  expectNoStandIn("texts.dgn as PNG", png.output);
  fs::remove_all(out);
}

// A 2D file in feet (1000 units of resolution per foot) of a line, a line
// string, a shape and a complex chain of two line strings, all in the
// standard dashed line code 2, and no line style scale of their own.
std::string dashedFile(const std::string& path)
{
  v7test::V7FileBuilder file(false);
  file.setUnits(10, 100, "ft", "in");
  // View 0 (at byte 46: flags, level mask, origin, delta, the rotation's
  // 2 x 2 block) shows every level over the drawing.
  const std::size_t view = 46;
  for (int i = 0; i < 8; ++i)
    file.setByte(view + 2 + i, 0xFF);
  const std::int32_t origin[] = {-1000, -1000, 0}, delta[] = {42000, 22000, 0};
  for (int i = 0; i < 3; ++i)
  {
    file.setInt32AtByte(view + 10 + 4 * i, origin[i]);
    file.setInt32AtByte(view + 22 + 4 * i, delta[i]);
  }
  const double rotation[] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i)
    file.setDFloatAtByte(view + 34 + 8 * i, rotation[i]);
  // The symbology word: line code in bits 0-2, weight, colour.
  const std::uint16_t dashed = 2;
  file.element(3, 1).range(0, 0, 0, 40000, 0, 0).display(0, 0, 0, dashed).int32(0).int32(0).int32(40000).int32(0).done();
  auto vertexList = [&file](std::uint16_t type, const std::vector<std::int32_t>& xy) {
    auto e = file.element(type, 1);
    e.range(0, 5000, 0, 40000, 20000, 0).display(0, 0, 0, dashed);
    e.word(static_cast<std::uint16_t>(xy.size() / 2));
    for (std::int32_t v : xy)
      e.int32(v);
    e.done();
  };
  vertexList(4, {0, 5000, 20000, 5000, 40000, 10000});
  vertexList(6, {0, 12000, 30000, 12000, 30000, 20000, 0, 20000, 0, 12000});
  // A complex chain of two line strings in the same code. Words 18 and 19
  // of its header: the words of the chain after word 19, its member count.
  const std::vector<std::vector<std::int32_t>> members = {{0, 1000, 20000, 1000}, {20000, 1000, 40000, 3000}};
  std::uint16_t memberWords = 0;
  for (const auto& xy : members)
    memberWords = static_cast<std::uint16_t>(memberWords + 19 + xy.size() * 2);
  file.element(12, 1)
      .range(0, 1000, 0, 40000, 3000, 0)
      .display(0, 0, 0, dashed)
      .word(memberWords)
      .word(static_cast<std::uint16_t>(members.size()))
      .done();
  for (const auto& xy : members)
  {
    auto e = file.element(4, 1, 0x80);
    e.range(0, 1000, 0, 40000, 3000, 0).display(0, 0, 0, dashed);
    e.word(static_cast<std::uint16_t>(xy.size() / 2));
    for (std::int32_t v : xy)
      e.int32(v);
    e.done();
  }
  return file.write(path);
}

// Moving the drawing from units of resolution into master units re-states
// every length; the line code's dashes are no length of the drawing and
// stay as the code draws them. Lines, line strings, shapes and the members
// of a complex chain alike carry no line style scale afterwards: the SVG
// draws them with the code's own pattern, the DXF writes no line type
// scale for them.
TEST(ConverterV7, AChangeIntoMasterUnitsLeavesTheLineCodesDashesAsTheyAre)
{
  const fs::path out = fs::temp_directory_path() / ("vt_v7_dashes_" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  const std::string file = dashedFile((out / "dashed.dgn").string());
  const RunResult r = run({kProgram, file, (out / "dashed.svg").string(), "-F=SVG"});
  if (r.output.find("DGN V7 is not supported yet") != std::string::npos)
  {
    fs::remove_all(out);
    GTEST_SKIP() << "this build reads no V7 files";
  }
  ASSERT_TRUE(r.exited) << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(out / "dashed.svg");
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each path: its class and whether it states a dash array of its own.
  int styled = 0, paths = 0;
  for (std::size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1))
  {
    const std::string tag = svg.substr(at, svg.find('>', at) - at);
    ++paths;
    EXPECT_EQ(tag.find("stroke-dasharray"), std::string::npos) << tag.substr(0, 200);
    if (tag.find("sLt_DGN2") != std::string::npos)
      ++styled;
  }
  EXPECT_GT(paths, 0) << svg.substr(0, 2000);
  EXPECT_GT(styled, 0) << svg.substr(0, 2000);

  const RunResult dxf = run({kProgram, file, (out / "dashed.dxf").string(), "-F=DXF"});
  ASSERT_TRUE(dxf.exited) << dxf.output;
  ASSERT_EQ(dxf.status, 0) << dxf.output;
  std::ifstream din(out / "dashed.dxf");
  std::vector<std::string> lines;
  for (std::string line; std::getline(din, line);)
  {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  // Group 48 of an entity is its line type scale; none is 1.
  bool inEntities = false;
  int entities = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
  {
    const std::size_t first = lines[i].find_first_not_of(' ');
    const std::string code = first == std::string::npos ? std::string() : lines[i].substr(first);
    const std::string& value = lines[i + 1];
    if (code == "2" && value == "ENTITIES")
      inEntities = true;
    else if (code == "0" && value == "ENDSEC")
      inEntities = false;
    else if (inEntities && code == "0")
      ++entities;
    else if (inEntities && code == "48")
      ADD_FAILURE() << "an entity with line type scale " << value;
  }
  EXPECT_GE(entities, 3);
  fs::remove_all(out);
}

TEST(ConverterV7, TextsOfTheTestDataTakeTheirFont)
{
  const fs::path root = fs::path(VT_TESTDATA) / "dgn" / "v7" / "tika";
  std::vector<std::string> files;
  for (const char* name : {"maintenanceareaoffices", "gpsoverlay", "cities", "1344468729", "1344469865"})
    if (fs::is_regular_file(root / (std::string(name) + ".dgn")))
      files.push_back(name);
  if (files.empty())
    GTEST_SKIP() << "no V7 test data";
  const fs::path out = fs::temp_directory_path() / ("vt_v7_fonts_" + std::to_string(::getpid()));
  for (const std::string& name : files)
  {
    fs::remove_all(out);
    fs::create_directories(out);
    const RunResult r = run({kProgram, (root / (name + ".dgn")).string(), (out / (name + ".svg")).string(), "-F=SVG"});
    ASSERT_TRUE(r.exited) << name << "\n" << r.output;
    EXPECT_EQ(r.status, 0) << name << "\n" << r.output;
    expectNoStandIn(name, r.output);
  }
  fs::remove_all(out);
}
} // namespace
