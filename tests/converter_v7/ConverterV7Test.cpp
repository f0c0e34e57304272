// The whole program on V7 design files of the test data: each converts to
// SVG without a crash, and every SVG it writes is well formed XML with
// drawn content; texts in the built-in fast font take that font, on the
// files of the test data and on files built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

// View 0 of the header (at byte 46: flags, level mask, origin, delta, the
// rotation's 2 x 2 block) shows every level over the w by h rectangle
// from (x, y).
void viewEveryLevel(v7test::V7FileBuilder& file, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
  const std::size_t view = 46;
  for (int i = 0; i < 8; ++i)
    file.setByte(view + 2 + i, 0xFF);
  const std::int32_t origin[] = {x, y, 0}, delta[] = {w, h, 0};
  for (int i = 0; i < 3; ++i)
  {
    file.setInt32AtByte(view + 10 + 4 * i, origin[i]);
    file.setInt32AtByte(view + 22 + 4 * i, delta[i]);
  }
  const double rotation[] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i)
    file.setDFloatAtByte(view + 34 + 8 * i, rotation[i]);
}

// A 2D cell header placed at (x, y), its own frame w by h and its 2 x 2
// matrix the uniform `scale` (214748.36475 stands for 1): a blank name, the
// class word, the level mask, the range in its own frame, the matrix and
// the origin. Word 18 counts its words after word 19 to the end of its last
// member: closeCell fills it in once the members (complex bit 0x80) follow.
std::size_t openCell(v7test::V7FileBuilder& file, std::uint16_t flags, std::int32_t x, std::int32_t y,
                     std::int32_t w, std::int32_t h, double scale = 1.0)
{
  auto e = file.element(2, 1, flags);
  e.range(x, y, 0, x + w, y + h, 0).display(0, 0, 0, 0);
  e.word(0).int32(0).word(0);
  for (int i = 0; i < 4; ++i)
    e.word(0xFFFF);
  e.int32(0).int32(0).int32(w).int32(h);
  const std::int32_t m = static_cast<std::int32_t>(std::lround(scale * 214748.36475));
  e.int32(m).int32(0).int32(0).int32(m);
  e.int32(x).int32(y);
  return e.done();
}

void closeCell(v7test::V7FileBuilder& file, std::size_t at)
{
  file.allWords()[at + 18] = static_cast<std::uint16_t>(file.allWords().size() - (at + 19));
}

// A 2D file of texts in font 0 (no resource file names it: the fast font
// draws it) placed by their centre, their right end and their left end,
// a text node of two of them, and a line to give the view its extent.
std::string textFile(const std::string& path)
{
  v7test::V7FileBuilder file(false);
  file.setUnits(10, 100, "ft", "in");
  viewEveryLevel(file, -1000, -1000, 22000, 9000);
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

// The groups of a DXF file: each code (leading blanks gone) with its value.
std::vector<std::pair<std::string, std::string>> dxfGroups(const std::string& path)
{
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
  {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  std::vector<std::pair<std::string, std::string>> groups;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
  {
    const std::size_t first = lines[i].find_first_not_of(' ');
    groups.emplace_back(first == std::string::npos ? std::string() : lines[i].substr(first), lines[i + 1]);
  }
  return groups;
}

// A 2D file in feet (1000 units of resolution per foot) of a line, a line
// string, a shape, a complex chain of two line strings and a cell of a
// line, a shape and a nested cell of a line string, all in the standard
// dashed line code 2, and no line style scale of their own.
std::string dashedFile(const std::string& path)
{
  v7test::V7FileBuilder file(false);
  file.setUnits(10, 100, "ft", "in");
  viewEveryLevel(file, -1000, -1000, 42000, 42000);
  // The symbology word: line code in bits 0-2, weight, colour.
  const std::uint16_t dashed = 2;
  // A line (type 3: its two points) or a vertex list (its vertex count and
  // points) in the code, its range around its points; flags 0x80 for a
  // member of a chain or a cell.
  auto coded = [&file](std::uint16_t type, const std::vector<std::int32_t>& xy, std::uint16_t flags = 0) {
    std::int32_t lo[2] = {xy[0], xy[1]}, hi[2] = {xy[0], xy[1]};
    for (std::size_t i = 0; i < xy.size(); ++i)
    {
      lo[i % 2] = std::min(lo[i % 2], xy[i]);
      hi[i % 2] = std::max(hi[i % 2], xy[i]);
    }
    auto e = file.element(type, 1, flags);
    e.range(lo[0], lo[1], 0, hi[0], hi[1], 0).display(0, 0, 0, dashed);
    if (type != 3)
      e.word(static_cast<std::uint16_t>(xy.size() / 2));
    for (std::int32_t v : xy)
      e.int32(v);
    e.done();
  };
  coded(3, {0, 0, 40000, 0});
  coded(4, {0, 5000, 20000, 5000, 40000, 10000});
  coded(6, {0, 12000, 30000, 12000, 30000, 20000, 0, 20000, 0, 12000});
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
    coded(4, xy, 0x80);
  // A cell of a line and a shape and a nested cell of a line string.
  const std::size_t outer = openCell(file, 0, 0, 22000, 40000, 18000);
  coded(3, {0, 22000, 40000, 22000}, 0x80);
  coded(6, {0, 24000, 30000, 24000, 30000, 30000, 0, 30000, 0, 24000}, 0x80);
  const std::size_t inner = openCell(file, 0x80, 0, 32000, 40000, 8000);
  coded(4, {0, 32000, 20000, 32000, 40000, 40000}, 0x80);
  closeCell(file, inner);
  closeCell(file, outer);
  return file.write(path);
}

// Moving the drawing from units of resolution into master units re-states
// every length; the line code's dashes are no length of the drawing and
// stay as the code draws them. Lines, line strings, shapes, the members
// of a complex chain and the members of cells, nested cells included,
// alike carry no line style scale afterwards: the SVG draws them with the
// code's own pattern, the DXF writes no line type scale for them, neither
// in its entities nor in the blocks the cells become.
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
  // Each path: its class and whether it states a dash array of its own;
  // the paths of the code's class hold one subpath for each element.
  int styled = 0, paths = 0, styledSubpaths = 0;
  for (std::size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1))
  {
    const std::string tag = svg.substr(at, svg.find('>', at) - at);
    ++paths;
    EXPECT_EQ(tag.find("stroke-dasharray"), std::string::npos) << tag.substr(0, 200);
    if (tag.find("sLt_DGN2") == std::string::npos)
      continue;
    ++styled;
    const std::size_t d = tag.find(" d=\"");
    if (d != std::string::npos)
      styledSubpaths += static_cast<int>(std::count(tag.begin() + d, tag.end(), 'M'));
  }
  EXPECT_GT(paths, 0) << svg.substr(0, 2000);
  EXPECT_GT(styled, 0) << svg.substr(0, 2000);
  // The line, line string, shape and chain, the cell's line and shape and
  // its nested cell's line string.
  EXPECT_GE(styledSubpaths, 7) << svg.substr(0, 2000);

  const RunResult dxf = run({kProgram, file, (out / "dashed.dxf").string(), "-F=DXF"});
  ASSERT_TRUE(dxf.exited) << dxf.output;
  ASSERT_EQ(dxf.status, 0) << dxf.output;
  // Group 48 of an entity is its line type scale; none is 1. The cells'
  // members are the entities of their blocks, in the code's line type
  // (group 6).
  std::string section, last;
  int entities = 0, codedBlockMembers = 0;
  for (const auto& [code, value] : dxfGroups((out / "dashed.dxf").string()))
  {
    const bool drawn = section == "ENTITIES" || section == "BLOCKS";
    if (code == "2" && last == "SECTION")
      section = value;
    else if (code == "0" && value == "ENDSEC")
      section.clear();
    else if (section == "ENTITIES" && code == "0")
      ++entities;
    else if (section == "BLOCKS" && code == "6" && value == "DGN2")
      ++codedBlockMembers;
    else if (drawn && code == "48")
      ADD_FAILURE() << "an entity of " << section << " with line type scale " << value;
    if (code == "0")
      last = value;
  }
  EXPECT_GE(entities, 4);
  // The cell's line and shape and its nested cell's line string.
  EXPECT_GE(codedBlockMembers, 3);
  fs::remove_all(out);
}

// A file whose global origin lies off its zero (as the design plane's
// centre does in many files) is shifted by it after the change into
// master units: a cell placed at a scale far below the file's units (100000
// units of resolution per master unit, a cell at 0.6) goes along with the
// line beside it rather than staying behind at its unshifted place.
TEST(ConverterV7, ACellOfATinyScaleTakesTheGlobalOriginsShift)
{
  const fs::path out = fs::temp_directory_path() / ("vt_v7_shift_" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  v7test::V7FileBuilder file(false);
  file.setUnits(10, 10000, "m", "cm");
  // The global origin: D-floats at byte 1240, in units of resolution.
  file.setDFloatAtByte(1240, -1000000.0);
  file.setDFloatAtByte(1248, -1000000.0);
  const std::int32_t x = 2000000, y = 3000000;
  viewEveryLevel(file, x - 10000, y - 10000, 70000, 20000);
  auto line = [&file, x, y](std::uint16_t flags, std::int32_t length) {
    file.element(3, 1, flags).range(x, y, 0, x + length, y, 0).display(0, 0, 0, 0).int32(x).int32(y).int32(x + length).int32(y).done();
  };
  line(0, 50000);
  const std::size_t at = openCell(file, 0, x, y, 50000, 0, 0.6);
  line(0x80, 30000);
  closeCell(file, at);
  const std::string dgn = file.write((out / "shift.dgn").string());
  const RunResult r = run({kProgram, dgn, (out / "shift.dxf").string(), "-F=DXF"});
  if (r.output.find("DGN V7 is not supported yet") != std::string::npos)
  {
    fs::remove_all(out);
    GTEST_SKIP() << "this build reads no V7 files";
  }
  ASSERT_TRUE(r.exited) << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  // The first point (groups 10 and 20) of each kind of entity in ENTITIES.
  std::string section, last, entity;
  std::vector<std::pair<std::string, std::pair<double, double>>> placed;
  for (const auto& [code, value] : dxfGroups((out / "shift.dxf").string()))
  {
    if (code == "2" && last == "SECTION")
      section = value;
    if (code == "0")
    {
      last = entity = value;
      if (section == "ENTITIES" && (value == "LINE" || value == "INSERT"))
        placed.push_back({value, {NAN, NAN}});
      continue;
    }
    if (section != "ENTITIES" || placed.empty() || placed.back().first != entity)
      continue;
    if (code == "10" && std::isnan(placed.back().second.first))
      placed.back().second.first = std::stod(value);
    else if (code == "20" && std::isnan(placed.back().second.second))
      placed.back().second.second = std::stod(value);
  }
  ASSERT_EQ(placed.size(), 2u);
  // (2000000 + 1000000) / 100000 and (3000000 + 1000000) / 100000.
  for (const auto& [kind, point] : placed)
  {
    EXPECT_NEAR(point.first, 30.0, 1e-6) << kind;
    EXPECT_NEAR(point.second, 40.0, 1e-6) << kind;
  }
  fs::remove_all(out);
}

// A 2D file of one shape without fill (type 6, no fill linkage, no hole
// bit) at `depth` 0 at the top level, 1 as the member of a cell and 2 as
// the member of a cell nested in a cell.
std::string unfilledShapeFile(const std::string& path, int depth)
{
  v7test::V7FileBuilder file(false);
  file.setUnits(10, 100, "ft", "in");
  viewEveryLevel(file, -1000, -1000, 42000, 42000);
  std::vector<std::size_t> cells;
  for (int i = 0; i < depth; ++i)
    cells.push_back(openCell(file, i == 0 ? 0 : 0x80, 0, 10000, 30000, 10000));
  const std::int32_t xy[] = {0, 10000, 30000, 10000, 30000, 20000, 0, 20000, 0, 10000};
  auto e = file.element(6, 1, depth > 0 ? 0x80 : 0);
  e.range(0, 10000, 0, 30000, 20000, 0).display(0, 0, 0, 0).word(5);
  for (std::int32_t v : xy)
    e.int32(v);
  e.done();
  for (auto it = cells.rbegin(); it != cells.rend(); ++it)
    closeCell(file, *it);
  return file.write(path);
}

// A shape is filled only when its own fill says so: one without fill,
// alone at the top level, alone in a cell or alone in a nested cell, is
// drawn as its outline, and the DXF holds no solid hatch for it.
TEST(ConverterV7, AShapeWithoutFillIsDrawnUnfilledInACellOrNot)
{
  const fs::path out = fs::temp_directory_path() / ("vt_v7_unfilled_" + std::to_string(::getpid()));
  for (int depth : {0, 1, 2})
  {
    SCOPED_TRACE("cell depth " + std::to_string(depth));
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string file = unfilledShapeFile((out / "shape.dgn").string(), depth);
    const RunResult r = run({kProgram, file, (out / "shape.svg").string(), "-F=SVG"});
    if (r.output.find("DGN V7 is not supported yet") != std::string::npos)
    {
      fs::remove_all(out);
      GTEST_SKIP() << "this build reads no V7 files";
    }
    ASSERT_TRUE(r.exited) << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(out / "shape.svg");
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The shape is drawn, and no colour group of the drawing fills.
    EXPECT_NE(svg.find("<path "), std::string::npos) << svg.substr(0, 2000);
    for (std::size_t at = svg.find("<g id=\"lmclr_"); at != std::string::npos; at = svg.find("<g id=\"lmclr_", at + 1))
    {
      const std::string tag = svg.substr(at, svg.find('>', at) - at);
      EXPECT_NE(tag.find("fill=\"none\""), std::string::npos) << tag;
    }
    const RunResult dxf = run({kProgram, file, (out / "shape.dxf").string(), "-F=DXF"});
    ASSERT_TRUE(dxf.exited) << dxf.output;
    ASSERT_EQ(dxf.status, 0) << dxf.output;
    // No hatch in the entities or in the blocks the cells become; the
    // shape's outline is there.
    int hatches = 0, outlines = 0;
    std::string section, last;
    for (const auto& [code, value] : dxfGroups((out / "shape.dxf").string()))
    {
      if (code == "2" && last == "SECTION")
        section = value;
      if ((section == "ENTITIES" || section == "BLOCKS") && code == "0")
      {
        hatches += value == "HATCH";
        outlines += value == "LWPOLYLINE" || value == "POLYLINE";
      }
      if (code == "0")
        last = value;
    }
    EXPECT_EQ(hatches, 0);
    EXPECT_EQ(outlines, 1);
  }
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
