// The converter on a drawing holding one text table: the DXF copy holds it
// as one table entity with its rows, columns and cell texts, and the SVG
// view shows the texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"

namespace fs = std::filesystem;

namespace
{
const std::string kConverter = VT_BINARY_DIR "/vt2020";

std::string quote(const std::string& s)
{
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

int run(const std::string& input, const fs::path& output, const char* format)
{
  const std::string cmd = quote(kConverter) + " " + quote(input) + " " + quote(output.string()) + " -F=" + format +
                          " -QUIET >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

// What a cell text shows: its codes ("\\C7;", "\\P", braces) left out.
std::string plainOf(const std::string& s)
{
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i)
  {
    if (s[i] == '{' || s[i] == '}')
      continue;
    if (s[i] != '\\' || i + 1 >= s.size())
    {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == '\\' || c == '{' || c == '}')
      out += c;
    else if (c == 'P')
      out += '\n';
    else if (std::string("CcFfHhWwQqTtAap").find(c) != std::string::npos)
      while (i < s.size() && s[i] != ';')
        ++i;
  }
  return out;
}

struct Group
{
  int code;
  std::string value;
};

std::vector<Group> readGroups(const fs::path& path)
{
  std::vector<Group> groups;
  std::ifstream in(path);
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value))
  {
    if (!value.empty() && value.back() == '\r')
      value.pop_back();
    groups.push_back({std::stoi(code), value});
  }
  return groups;
}

class TableConversion : public ::testing::Test
{
protected:
  void SetUp() override
  {
    input = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ReadTableDetails_Test.dgn";
    if (!fs::is_regular_file(input))
      GTEST_SKIP() << "no test drawing " << input;
    // A folder per process: the tests of this file run side by side.
    dir = fs::path(VT_BINARY_DIR) / ("table_conversion_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override
  {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string input;
  fs::path dir;
};

// The table of a DXF copy: its count, grid and cell texts.
struct TableSeen
{
  int tables = 0;
  long rows = -1, columns = -1;
  std::vector<std::string> texts;
};

TableSeen tableOf(const fs::path& dxf)
{
  TableSeen seen;
  bool inTable = false, inBody = false;
  for (const Group& g : readGroups(dxf))
  {
    if (g.code == 0)
    {
      inTable = g.value == "ACAD_TABLE";
      inBody = false;
      seen.tables += inTable;
      continue;
    }
    if (!inTable)
      continue;
    if (g.code == 100)
      inBody = g.value == "AcDbTable";
    else if (inBody && g.code == 91 && seen.rows < 0)
      seen.rows = std::stol(g.value);
    else if (inBody && g.code == 92 && seen.columns < 0)
      seen.columns = std::stol(g.value);
    else if (inBody && g.code == 1)
      seen.texts.push_back(plainOf(g.value));
  }
  return seen;
}

TEST_F(TableConversion, TheDxfCopyHoldsTheTableWithItsGridAndTexts)
{
  const fs::path dxf = dir / "table.dxf";
  ASSERT_EQ(run(input, dxf, "DXF"), 0);
  const TableSeen seen = tableOf(dxf);
  EXPECT_EQ(seen.tables, 1);
  EXPECT_EQ(seen.rows, 11);
  EXPECT_EQ(seen.columns, 2);
  ASSERT_EQ(seen.texts.size(), 22u);
  EXPECT_EQ(seen.texts[0], "Level Name");
  EXPECT_EQ(seen.texts[1], "Element Count");
  for (int level = 1; level <= 10; ++level)
  {
    EXPECT_EQ(seen.texts[2 * level], "Level " + std::to_string(level));
    EXPECT_EQ(seen.texts[2 * level + 1], std::to_string(10 * level));
  }
}

TEST_F(TableConversion, ADwgCopyKeepsTheTable)
{
  const fs::path dwg = dir / "table.dwg", dxf = dir / "back.dxf";
  ASSERT_EQ(run(input, dwg, "DWG"), 0);
  ASSERT_EQ(run(dwg.string(), dxf, "DXF"), 0);
  const TableSeen seen = tableOf(dxf);
  EXPECT_EQ(seen.tables, 1);
  EXPECT_EQ(seen.rows, 11);
  EXPECT_EQ(seen.columns, 2);
  ASSERT_EQ(seen.texts.size(), 22u);
  EXPECT_EQ(seen.texts[21], "100");
}

// An outside reader takes the table and finds its block's texts.
TEST_F(TableConversion, AnOutsideReaderReadsTheTable)
{
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const fs::path dxf = dir / "table.dxf";
  ASSERT_EQ(run(input, dxf, "DXF"), 0);
  const std::string script =
      "import ezdxf,sys\n"
      "d=ezdxf.readfile(sys.argv[1])\n"
      "t=d.modelspace().query('ACAD_TABLE')\n"
      "assert len(t)==1, len(t)\n"
      "tags=t[0].xtags.get_subclass('AcDbTable')\n"
      "assert tags.get_first_value(91)==11 and tags.get_first_value(92)==2\n"
      "b=d.blocks[t[0].xtags.get_subclass('AcDbBlockReference').get_first_value(2)]\n"
      "texts=sorted(e.plain_text() for e in b if e.dxftype()=='MTEXT')\n"
      "assert 'Level 10' in texts and 'Element Count' in texts and len(texts)==22, texts\n"
      "assert not d.audit().has_errors\n";
  const fs::path py = dir / "check.py";
  std::ofstream(py) << script;
  EXPECT_EQ(std::system(("/usr/bin/python3 " + quote(py.string()) + " " + quote(dxf.string())).c_str()), 0);
}

TEST_F(TableConversion, TheSvgViewShowsTheCellTexts)
{
  const fs::path svg = dir / "table.svg";
  ASSERT_EQ(run(input, svg, "SVG"), 0);
  std::ifstream in(svg);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  for (const char* cell : {"Level Name", "Element Count", "Level 10", ">100<"})
    EXPECT_NE(text.find(cell), std::string::npos) << cell;
}

// The cell texts are imported on the side into scratch blocks: none of them
// reaches the copy, and every cell text stands within its row, each keeping
// the colour its text has in the file.
TEST_F(TableConversion, TheCellTextsLeaveNoScratchBlockAndFitTheirRows)
{
  const fs::path dxf = dir / "table.dxf";
  ASSERT_EQ(run(input, dxf, "DXF"), 0);
  std::vector<double> rowHeights, textHeights;
  std::vector<std::string> contents;
  bool inTable = false, inBody = false, lastWasText = false;
  for (const Group& g : readGroups(dxf))
  {
    if (g.code == 2)
      EXPECT_NE(g.value.rfind("*D", 0), 0u) << g.value;
    if (g.code == 0)
    {
      inTable = g.value == "ACAD_TABLE";
      inBody = false;
      continue;
    }
    if (!inTable)
      continue;
    if (g.code == 100)
      inBody = g.value == "AcDbTable";
    else if (inBody && g.code == 141)
      rowHeights.push_back(std::stod(g.value));
    else if (inBody && g.code == 1)
      contents.push_back(g.value);
    else if (inBody && g.code == 140 && lastWasText)
      textHeights.push_back(std::stod(g.value));
    lastWasText = inBody && g.code == 1;
  }
  ASSERT_EQ(rowHeights.size(), 11u);
  ASSERT_EQ(textHeights.size(), 22u);
  ASSERT_EQ(contents.size(), 22u);
  for (std::size_t i = 0; i < textHeights.size(); ++i)
  {
    EXPECT_GT(textHeights[i], 0.0) << i;
    EXPECT_LE(textHeights[i], rowHeights[i / 2]) << i;
    // The cell texts' style gives them a true colour (black, an extended
    // colour of the file), which they draw with: the code of that colour,
    // not the palette code of the cells' element colour.
    EXPECT_EQ(contents[i].rfind("\\c0;", 0), 0u) << contents[i];
  }
}
} // namespace
