/*
 * Checks the help table and the listing printed from it, both for their form and for agreement
 * with the parser. The tests look at the table's shape first, then at single rows, then parse an
 * alias and the setting quoted for it into two parsers and compare the results, and last read the
 * printed text. The text goes through PrintHelp into a string stream and is split into lines, so
 * the layout checks work on line and column positions.
 */
#include <algorithm>
#include <sstream>

#include "HelpTable.h"
#include "ParserTestSupport.h"

namespace {

// Expects PrintHelp to return 0, so a test that takes its lines from here checks that as well.
// getline drops the line breaks and adds nothing after a final one, so an empty last element means
// that the output ends with an empty line.
std::vector<std::string> helpLines()
{
  std::ostringstream out;
  EXPECT_EQ(PrintHelp(out), 0);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The match is exact and case-sensitive, and the first row wins. Section rows have an empty name,
// so an empty argument would find a heading.
const HelpRow* findRow(const std::string& name)
{
  for (const HelpRow& row : helpTable)
    if (row.name == name)
      return &row;
  return nullptr;
}

} // namespace

TEST_F(CommonParserTest, HelpTableShape)
{
  ASSERT_FALSE(helpTable.empty());
  EXPECT_TRUE(helpTable.front().name.empty());
  EXPECT_EQ(helpTable.back().name, "Z");
  const auto sections = std::count_if(helpTable.begin(), helpTable.end(), [](const HelpRow& r) { return r.name.empty(); });
  EXPECT_EQ(sections, 14);
  for (const HelpRow& row : helpTable) {
    // The marker is a fixed column of three characters, blank or "*R ". The name column is 19
    // wide, so a name of at most 18 leaves a blank before the marker: "RQL" is followed by 16
    // blanks.
    EXPECT_EQ(row.marker.size(), 3u) << row.name;
    EXPECT_LT(row.name.size(), 19u) << row.name;
  }
}

TEST_F(CommonParserTest, HelpRowsDescribeWhatTheParserDoes)
{
  struct Case { const char* name; const char* marker; const char* description; };
  const Case cases[] = {
    {"B", "   ", "Background  (0:Black   255:White - Default    254:Grey)"},
    {"BW", "   ", "Force to Black & White "},
    {"RQL", "*R ", "JPEG Quality  0:Coarse  100:Lossless"},
    {"DENY=Hi", "   ", "Prevent PDF HiRes Printing"},
    {"ORNT", "   ", "Orientation (-1: Calculate  0: Portrait  1: Landscape)"},
    {"GREY", "   ", "Alias for Drawing in greyscale (-GREYSCALE)"},
    {"METER[S]", "   ", "Alias for input file units in metres (-UN=8)"},
    {"PON", "   ", "Turn a given layer on"},
    {"JPG", "*R ", "Alias for JPEG Output (-F=JPG)"},
  };
  for (const Case& c : cases) {
    const HelpRow* row = findRow(c.name);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(row->marker, c.marker) << c.name;
    EXPECT_EQ(row->description, c.description) << c.name;
  }
  // Names the parser does not read are not offered.
  for (const char* absent : {"PARTIAL_ON", "CADKEY", "RBP", "THUMBSIZE", "TS", "LTB", "BLDG"})
    EXPECT_EQ(findRow(absent), nullptr) << absent;
}

TEST_F(CommonParserTest, HelpAliasesMatchTheParser)
{
  // Every "(-X=v)" setting quoted in the help gives the same result as the row's own option.
  struct Case { const char* alias; const char* setting; };
  const Case cases[] = {{"-LOW", "-PREC=0"},   {"-HIGH", "-PREC=2"},  {"-METERS", "-UN=8"},
                        {"-MODEL", "-SP=1"},   {"-LAST", "-SP=0"},    {"-PAPER", "-SP=2"},
                        {"-WHITE", "-B=255"},  {"-BLACK", "-B=0"},    {"-LANDSCAPE", "-ORNT=1"},
                        {"-PTS", "-DRAWSZ=2"}, {"-GREY", "-GREYSCALE"}};
  for (const Case& c : cases) {
    CParseCommandLine a;
    CParseCommandLine b;
    // The shared options move the settings first. -MEDIUM makes Precision 1, so a -LOW without
    // effect would leave 1 against the 0 of -PREC=0. An alias that acts on a member not compared
    // below needs its own line there.
    parseArgs(a, {"plan.dwg", "-MEDIUM", "-FT", "-PAPER", "-B=4", "-ORNT=-1", c.alias});
    parseArgs(b, {"plan.dwg", "-MEDIUM", "-FT", "-PAPER", "-B=4", "-ORNT=-1", c.setting});
    EXPECT_EQ(a.Precision, b.Precision) << c.alias;
    EXPECT_EQ(a.Units, b.Units) << c.alias;
    EXPECT_EQ(a.SpaceMode, b.SpaceMode) << c.alias;
    EXPECT_EQ(a.Background, b.Background) << c.alias;
    EXPECT_EQ(a.Orientation, b.Orientation) << c.alias;
    EXPECT_EQ(a.DrawingSizeMode, b.DrawingSizeMode) << c.alias;
    EXPECT_EQ(a.ColorMode, b.ColorMode) << c.alias;
  }
}

TEST_F(CommonParserTest, HelpListingLayout)
{
  const std::vector<std::string> lines = helpLines();
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], std::string(24, ' ') + "Parameters");
  EXPECT_EQ(lines[1], std::string(75, '='));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], std::string(24, ' ') + "Input/Output Parameters");
  EXPECT_EQ(lines[4], std::string(24, ' ') + std::string(23, '-'));
  const std::string rql = "RQL" + std::string(16, ' ') + "*R   JPEG Quality  0:Coarse  100:Lossless";
  EXPECT_NE(std::find(lines.begin(), lines.end(), rql), lines.end());
  // Mixed-case names print upper-cased.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DENY=ED" + std::string(12, ' ') + "     Prevent PDF Editing"),
            lines.end());
  // The continuation row's codes stand under those of the row above.
  const auto un = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("UN ", 0) == 0; });
  // The blank after "UN" keeps longer names that begin with UN from matching. The check for the
  // end must come first, as the next line reads from this row and the one after it.
  ASSERT_NE(un, lines.end());
  EXPECT_EQ(un->find("1:Inch"), (un + 1)->find("5:MM"));
  // "Z" ends the table: two empty lines, the empty line before the notices.
  const auto z = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Z ", 0) == 0; });
  ASSERT_NE(z, lines.end());
  EXPECT_EQ(*(z + 1), "");
  EXPECT_EQ(*(z + 2), "");
  EXPECT_EQ(*(z + 3), "");
  EXPECT_EQ(*(z + 4), std::string(28, ' ') + "License Notices");
  EXPECT_EQ(lines.back(), "");
  // Counts the underlines of the section headings, which start at column 24, and so must match the
  // 14 section rows of the table. The size test comes first to keep l[24] in range. "License
  // Notices" is indented by 28 and has a blank there, so it is not counted.
  const auto headings = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.size() > 24 && l.compare(0, 24, std::string(24, ' ')) == 0 && l[24] == '-';
  });
  EXPECT_EQ(headings, 14);
}
