// The whole program on the V7 design files of the test data: each converts
// to SVG without a crash, and every SVG it writes is well formed XML with
// drawn content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::string kProgram = VT_BINARY_DIR "/vt2020";

struct RunResult
{
  bool exited = false;
  int status = -1;
  std::string output;
};

// Runs a program with its output captured; killed after the time limit.
RunResult run(const std::vector<std::string>& args, const std::string& log, int seconds = 300)
{
  RunResult result;
  const pid_t pid = ::fork();
  if (pid == 0)
  {
    if (!std::freopen(log.c_str(), "w", stdout))
      ::_exit(120);
    ::dup2(1, 2);
    ::alarm(unsigned(seconds));
    std::vector<std::string> copy = args;
    std::vector<char*> raw;
    for (std::string& a : copy)
      raw.push_back(&a[0]);
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(121);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  std::ifstream in(log, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  result.output = text.str();
  return result;
}

std::vector<std::string> v7Files()
{
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path root = fs::path(VT_TESTDATA) / "dgn" / "v7";
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file() && it->path().extension() == ".dgn")
      out.push_back(it->path().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ConverterV7, EveryV7FileConvertsToWellFormedSvg)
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
    const RunResult r = run({kProgram, file, (out / (name + ".svg")).string(), "-F=SVG"}, (out / "log").string());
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
} // namespace
