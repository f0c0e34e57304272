// The text nodes of real V7 drawings through the whole program: the DXF
// copy holds every text the outside reader finds, each node's texts as
// lines of their own in the node's multi-line text, and no line of a
// multi-line text that is not one of those texts (run-together lines are
// none of them). Texts on levels the copy shows off are left out of the
// copy, as the import leaves out what such levels hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_import_files/ToolRun.h"
#include "../dgn_testkit/V7TestFiles.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

// Drawings with text nodes: "MAINTENANCE" / "AREA" / "OFFICES", about 90
// nodes in 1344468370, two in cities2001 (whose most levels are off).
const char* const kFiles[] = {"tika/maintenanceareaoffices.dgn", "tika/1344468729.dgn", "tika/1344468370.dgn",
                              "tika/cities.dgn",                 "tika/cities2001.dgn", "tika/1344469714.dgn"};

struct CopyTexts
{
  std::multiset<std::string> all;         // every line of every text
  std::multiset<std::string> mtextLines;  // the lines of the multi-line texts
  std::set<std::string> offLayers;
};

bool copyTexts(const std::string& dxf, CopyTexts& out)
{
  std::string printed;
  if (v7files::runOutsideScript("tests/dgn_v7_text/dxf_text_lines.py", dxf, printed) != 0)
    return false;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);)
  {
    if (line.compare(0, 4, "OFF ") == 0)
      out.offLayers.insert(line.substr(4));
    else if (line.compare(0, 2, "M ") == 0)
    {
      out.mtextLines.insert(line.substr(2));
      out.all.insert(line.substr(2));
    }
    else if (line.compare(0, 2, "T ") == 0)
      out.all.insert(line.substr(2));
  }
  return true;
}

// The outside reader's texts (code point lines) by level.
bool gdalTexts(const std::string& drawing, std::vector<std::pair<int, std::string>>& out)
{
  std::string printed;
  if (v7files::runOutsideScript("tests/dgn_v7_text/gdal_texts.py", drawing, printed, "--levels") != 0)
    return false;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);)
  {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos)
      continue;
    out.emplace_back(std::stoi(line.substr(0, space)), line.substr(space + 1));
  }
  return true;
}

// Code points back to readable text for the failure messages.
std::string readable(const std::string& points)
{
  std::string text;
  std::istringstream in(points);
  for (std::string hex; in >> hex;)
  {
    const unsigned long c = hex == "-" ? 0 : std::stoul(hex, nullptr, 16);
    if (c)
      text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  return text;
}

std::string listed(const std::multiset<std::string>& lines)
{
  std::string out;
  std::size_t n = 0;
  for (const std::string& line : lines)
  {
    if (++n > 12)
      return out + " ...";
    out += " \"" + readable(line) + "\"";
  }
  return out;
}

std::multiset<std::string> without(const std::multiset<std::string>& from, const std::multiset<std::string>& what)
{
  std::multiset<std::string> rest;
  std::set_difference(from.begin(), from.end(), what.begin(), what.end(), std::inserter(rest, rest.end()));
  return rest;
}

TEST(V7TextNodeRealFiles, EveryTextIsALineOfItsOwnInTheDxfCopy)
{
  if (!v7files::present(v7files::pathOf(kFiles[0])))
    GTEST_SKIP() << "no V7 test data under " << v7files::root();
  std::vector<std::pair<int, std::string>> probe;
  if (!gdalTexts(v7files::pathOf(kFiles[0]), probe))
    GTEST_SKIP() << "the GDAL python bindings are not there";
  const fs::path out = fs::temp_directory_path() / ("vt_v7_nodes_" + std::to_string(::getpid()));
  fs::create_directories(out);
  for (const char* file : kFiles)
  {
    SCOPED_TRACE(file);
    const std::string drawing = v7files::pathOf(file);
    const std::string dxf = (out / (fs::path(file).stem().string() + ".dxf")).string();
    std::string log;
    ASSERT_EQ(runTool(shellQuoted(VT_BINARY_DIR "/vt2020") + " " + shellQuoted(drawing) + " " + shellQuoted(dxf) +
                          " -F=DXF -QUIET 2>&1",
                      log),
              0)
        << log;
    CopyTexts copy;
    ASSERT_TRUE(copyTexts(dxf, copy)) << "ezdxf cannot read the copy (or is missing)";
    std::vector<std::pair<int, std::string>> texts;
    ASSERT_TRUE(gdalTexts(drawing, texts));
    std::multiset<std::string> expected;
    for (const auto& t : texts)
      if (!copy.offLayers.count("Level " + std::to_string(t.first)))
        expected.insert(t.second);
    EXPECT_FALSE(copy.mtextLines.empty()) << "no text node became a multi-line text";
    const std::multiset<std::string> lost = without(expected, copy.all);
    const std::multiset<std::string> extra = without(copy.all, expected);
    EXPECT_TRUE(lost.empty()) << lost.size() << " texts are no line of the copy:" << listed(lost);
    EXPECT_TRUE(extra.empty()) << extra.size() << " lines of the copy are no text of the drawing:" << listed(extra);
  }
  std::error_code ec;
  fs::remove_all(out, ec);
}
} // namespace
