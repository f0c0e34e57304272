#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "SFILE.h"
#include "TestFolder.h"

namespace {

std::vector<std::string> ReadAllLines(const std::string& path, int max)
{
  SFILE file;
  std::vector<std::string> lines;
  if (file.Open(path.c_str(), 0) != 0)
    return lines;
  std::vector<char> buffer(static_cast<size_t>(max) + 1);
  int n;
  while ((n = file.ReadLine(buffer.data(), max)) > 0)
    lines.emplace_back(buffer.data(), static_cast<size_t>(n));
  // Once exhausted it stays exhausted.
  EXPECT_EQ(0, file.ReadLine(buffer.data(), max));
  return lines;
}

} // namespace

TEST(OutputSfile, ReadLineSplitsSkipsBlankLinesAndLongLines)
{
  TestFolder folder("sfile_read");
  struct Case
  {
    const char* name;
    std::string content;
    int max;
    std::vector<std::string> expected;
  };
  const std::string longLine(300, 'x');
  const std::vector<Case> cases = {
    {"crlf", "a\r\n\r\nb", 255, {"a", "b"}},
    {"long", longLine + "\nnext\n", 255, {std::string(255, 'x'), std::string(45, 'x'), "next"}},
    {"empty", "", 255, {}},
    {"no_final_end", "one\ntwo", 255, {"one", "two"}},
    {"only_line_ends", "\r\n\n\r", 255, {}},
  };
  for (const Case& c : cases) {
    const std::string path = folder.Write(c.name, c.content);
    EXPECT_EQ(c.expected, ReadAllLines(path, c.max)) << c.name;
  }
}

TEST(OutputSfile, OpenWriteTruncatesAndFailedOpenLeavesClosed)
{
  TestFolder folder("sfile_open");
  const std::string path = folder.Write("out.txt", "old content that is long");
  SFILE file;
  ASSERT_EQ(0, file.Open(path.c_str(), 1));
  EXPECT_TRUE(file.IsOpen());
  *file.GetStream() << "new";
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  file.Close(); // a second close does nothing
  EXPECT_EQ("new", folder.Read("out.txt"));

  SFILE missing;
  EXPECT_EQ(1, missing.Open(folder.Path("absent.txt").c_str(), 0));
  EXPECT_FALSE(missing.IsOpen());
  char buffer[16];
  EXPECT_EQ(0, missing.ReadLine(buffer, 15));
  EXPECT_STREQ("", buffer);
  // Still usable for another Open.
  EXPECT_EQ(0, missing.Open(path.c_str(), 0));
  EXPECT_EQ(3, missing.ReadLine(buffer, 15));
  EXPECT_STREQ("new", buffer);

  SFILE never;
  never.Close();
  EXPECT_FALSE(never.IsOpen());
}
