/*
 * Writes small pen tables to temporary files and reads them through ImportDGNPenTable, which may
 * switch a converter to monochrome, and readDgnPenTable, which fills a summary of counts. The
 * switch needs input colours 0-255 and output colour 0 together in one BEGIN NEW section.
 * Unreadable input leaves the converter as it was.
 */
#include "DrawingConverter.h"
#include "PenTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// mkstemp creates the file under a unique name; its descriptor is closed at once and the text
// written by name. The destructor deletes the file.
struct PenTableFile
{
  std::string path;
  explicit PenTableFile(const std::string& text)
  {
    char pattern[] = "/tmp/vt-pentable-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd >= 0)
      ::close(fd);
    path = pattern;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  ~PenTableFile() { std::remove(path.c_str()); }
};

TEST(DgnPenTable, BlackAndWhiteOnlyForTheWholeMapping)
{
  struct Case { const char* name; const char* text; bool monochrome; };
  // A repeated IN_COLOR line does no harm, but two of them do not stand in for the OUT_COLOR line.
  const Case cases[] = {
    {"in and out", "BEGIN NEW\nIN_COLOR = 0-255\nOUT_COLOR = 0\nEND\n", true},
    {"lower-case markers, trailing blanks", "  begin new  \nin_color=0-255\n out_color =0 \nend   \n", true},
    {"three matching lines", "BEGIN NEW\nIN_COLOR = 0-255\nIN_COLOR = 0-255\nOUT_COLOR = 0\nEND\n", true},
    {"two IN_COLOR lines, no OUT_COLOR", "BEGIN NEW\nIN_COLOR = 0-255\nIN_COLOR = 0-255\nEND\n", false},
    {"other colour", "BEGIN NEW\nIN_COLOR = 0-255\nOUT_COLOR = 3\nEND\n", false},
    {"outside the mapping section", "IN_COLOR = 0-255\nOUT_COLOR = 0\n", false},
    {"in another section", "BEGIN_STRINGS\nIN_COLOR = 0-255\nOUT_COLOR = 0\nEND_STRINGS\n", false},
    {"section ended early", "BEGIN NEW\nIN_COLOR = 0-255\nEND\nOUT_COLOR = 0\n", false},
    {"empty", "", false},
  };
  for (const Case& c : cases) {
    PenTableFile file(c.text);
    // One converter per case, so a monochrome setting cannot carry over.
    CDrawingConverter converter;
    ImportDGNPenTable(converter, file.path);
    EXPECT_EQ(converter.IsMonochrome(), c.monochrome) << c.name;
  }
}

TEST(DgnPenTable, SectionsCountedAndMissingFileChangesNothing)
{
  // Lines that do not fit their section are not counted: "no equals" and "not a pen" drop out,
  // leaving one string and two pens.
  PenTableFile file("BEGIN_GLOBAL\nx=1\nEND_GLOBAL\nBEGIN_STRINGS\n$a = b\nno equals\nEND_STRINGS\n"
                    "BEGIN_PENMAP\n1 = 1 2 255 0 0 6 7 8 9 10\n2 = 3   4  5\nnot a pen\nEND_PENMAP\n"
                    "BEGIN_WEIGHTMAP\n0 0.1 mm 0.25\n1 0.2\nEND_WEIGHTMAP\n");
  DgnPenTableSummary s;
  ASSERT_TRUE(readDgnPenTable(file.path, s));
  EXPECT_EQ(s.stringLines, 1);
  EXPECT_EQ(s.penLines, 2);
  EXPECT_EQ(s.weightLines, 2);
  EXPECT_FALSE(s.mapsAllToColourZero);

  CDrawingConverter converter;
  ImportDGNPenTable(converter, "/nonexistent/pen.tbl");
  EXPECT_FALSE(converter.IsMonochrome());
  EXPECT_FALSE(readDgnPenTable("/tmp", s));
}

} // namespace
