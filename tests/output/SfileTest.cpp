#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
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

// Writes go through a buffer of the file's own, larger than the pieces the
// devices hand over: every byte must be on disk after Close, in order, for
// pieces smaller and larger than the buffer, and one file object must serve
// a write, a read and another write in turn (a buffer lost or shared between
// two opens would drop or mix bytes).
TEST(OutputSfile, BufferedWritesReachTheFileWholeAcrossOpens)
{
  TestFolder folder("sfile_buffer");
  std::string expected;
  for (int i = 0; expected.size() < (size_t(5) << 20) / 2; ++i)
    expected += "<g id=\"layer_" + std::to_string(i) + "\">\n";
  expected += std::string((size_t(3) << 20) / 2, 'x'); // one piece larger than the buffer
  expected += "</svg>\n";
  SFILE file;
  const std::string first = folder.Path("first.svg");
  ASSERT_EQ(0, file.Open(first.c_str(), 1));
  for (size_t at = 0; at < expected.size();) {
    const size_t piece = std::min<size_t>(at < (size_t(5) << 20) / 2 ? 37 : size_t(3) << 20, expected.size() - at);
    file.GetStream()->write(expected.data() + at, static_cast<std::streamsize>(piece));
    at += piece;
  }
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(expected, folder.Read("first.svg"));

  ASSERT_EQ(0, file.Open(first.c_str(), 0));
  char line[64];
  EXPECT_EQ(16, file.ReadLine(line, 63));
  EXPECT_STREQ("<g id=\"layer_0\">", line);
  ASSERT_EQ(0, file.Open(folder.Path("second.svg").c_str(), 1));
  *file.GetStream() << "second";
  EXPECT_TRUE(file.Close());
  EXPECT_EQ("second", folder.Read("second.svg"));
  EXPECT_EQ(expected.size(), folder.Read("first.svg").size());
}

// The buffers take turns with a thread that writes the full one: bytes must
// arrive whole and in order across many turns, a flush must leave the file
// readable as written so far, and the position told must count what is still
// buffered. Pieces of one byte, of odd sizes and larger than both buffers.
TEST(OutputSfile, WritesAcrossManyBufferTurnsArriveInOrderAndFlushShowsThem)
{
  TestFolder folder("sfile_turns");
  const std::string path = folder.Path("turns.svg");
  SFILE file;
  ASSERT_EQ(0, file.Open(path.c_str(), 1));
  std::iostream& out = *file.GetStream();
  std::string expected;
  std::uint32_t state = 12345;
  for (int round = 0; round < 7; ++round)
  {
    // Some hundred thousand small pieces: several buffers' worth.
    for (int i = 0; i < 60000; ++i)
    {
      state = state * 1664525u + 1013904223u;
      const std::string piece = "<p n=\"" + std::to_string(state % 100000) + "\"/>";
      if (i % 3 == 0)
      {
        out.put(piece[0]);
        out.write(piece.data() + 1, static_cast<std::streamsize>(piece.size() - 1));
      }
      else
        out << piece;
      expected += piece;
    }
    if (round == 3)
    {
      const std::string large(FileWriteBuffer::kBufferBytes * 2 + 17, char('a' + round));
      out.write(large.data(), static_cast<std::streamsize>(large.size()));
      expected += large;
    }
    EXPECT_EQ(static_cast<std::streamoff>(expected.size()), static_cast<std::streamoff>(out.tellp())) << round;
    if (round % 2 == 1)
    {
      out.flush();
      ASSERT_TRUE(out.good());
      EXPECT_EQ(expected, folder.Read("turns.svg")) << "after flush " << round;
    }
  }
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(expected, folder.Read("turns.svg"));
}

// The extents file is rewritten from a remembered position: a seek back
// after buffered and handed-over bytes lands where tellp said, and the
// bytes written there replace the old ones.
TEST(OutputSfile, SeekBackRewritesFromTheToldPosition)
{
  TestFolder folder("sfile_seek");
  const std::string path = folder.Path("views.json");
  for (const size_t head : {size_t(10), FileWriteBuffer::kBufferBytes + 5, 3 * FileWriteBuffer::kBufferBytes})
  {
    SFILE file;
    ASSERT_EQ(0, file.Open(path.c_str(), 1));
    std::iostream& out = *file.GetStream();
    const std::string first(head, 'h');
    out << first;
    const std::streampos mark = out.tellp();
    EXPECT_EQ(static_cast<std::streamoff>(head), static_cast<std::streamoff>(mark));
    out << "TRAILER-THAT-IS-LONG";
    out.seekp(mark);
    EXPECT_EQ(static_cast<std::streamoff>(head), static_cast<std::streamoff>(out.tellp()));
    out << "view";
    EXPECT_EQ(static_cast<std::streamoff>(head + 4), static_cast<std::streamoff>(out.tellp()));
    out << "}";
    EXPECT_TRUE(out.good());
    EXPECT_TRUE(file.Close());
    // The rewrite leaves the tail of the longer trailer behind, as a file seek does.
    EXPECT_EQ(first + "view}ER-THAT-IS-LONG", folder.Read("views.json")) << head;
  }
}

// A device that takes nothing (a full disk): the failure must reach the
// stream and Close, whether the bytes went out by the thread (several
// buffers) or at the close (a few bytes), and the file object must serve
// another file afterwards.
TEST(OutputSfile, FailedWritesAreReportedByTheStreamAndClose)
{
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  TestFolder folder("sfile_full");
  for (const size_t size : {size_t(5), 3 * FileWriteBuffer::kBufferBytes + 1})
  {
    SFILE file;
    ASSERT_EQ(0, file.Open("/dev/full", 1));
    std::iostream& out = *file.GetStream();
    const std::string text(size, 'x');
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    EXPECT_TRUE(out.fail()) << size;
    EXPECT_FALSE(file.Close()) << size;

    ASSERT_EQ(0, file.Open(folder.Path("after.txt").c_str(), 1));
    *file.GetStream() << "fine";
    EXPECT_TRUE(file.Close());
    EXPECT_EQ("fine", folder.Read("after.txt"));
  }
}
