// Running the converter and the outside readers from the file tests: a
// command's exit status and what it printed, a path quoted for the shell,
// and the fixture of a real drawing the converter is run on.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace filestest
{
// The command's exit status (-1 when it could not run or did not exit);
// `output` takes what it printed.
inline int runTool(const std::string& cmd, std::string& output)
{
  output.clear();
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p)
    return -1;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p))
    output += buf;
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `s` as one shell word, whatever it holds.
inline std::string shellQuoted(const std::string& s)
{
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A real drawing of the test data, named by the test's parameter (its path
// below dgn/v8/), and a folder of this process for what the converter
// writes from it, removed at the end. The test skips without the drawing.
class RealDrawingRun : public ::testing::TestWithParam<const char*>
{
protected:
  void setUpRun(const char* below, const char* folderPrefix)
  {
    input = std::string(VT_TESTDATA) + "/dgn/v8/" + below + GetParam();
    if (!std::filesystem::is_regular_file(input))
      GTEST_SKIP() << "no test drawing " << GetParam();
    out = std::filesystem::temp_directory_path() / (folderPrefix + std::to_string(::getpid()));
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
  }
  void TearDown() override
  {
    std::error_code ec;
    if (!out.empty())
      std::filesystem::remove_all(out, ec);
  }
  // The converter from `from` to `to` in `format`.
  static int convert(const std::filesystem::path& from, const std::filesystem::path& to, const char* format,
                     std::string& log)
  {
    return runTool(shellQuoted(VT_BINARY_DIR "/vt2020") + " " + shellQuoted(from.string()) + " " +
                       shellQuoted(to.string()) + " -F=" + format + " -QUIET 2>&1",
                   log);
  }
  // The converter from the drawing to `output` in `format`.
  int convert(const std::filesystem::path& output, const char* format, std::string& log) const
  {
    return convert(input, output, format, log);
  }
  std::string input;
  std::filesystem::path out;
};
} // namespace filestest
