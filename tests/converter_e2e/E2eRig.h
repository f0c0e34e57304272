#pragma once
// The program run as a user runs it, for the tests of this folder: its
// path, the test data folder, and a run with the output captured.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace e2e
{
namespace fs = std::filesystem;

inline const std::string kProgram = VT_BINARY_DIR "/vt2020";
inline const std::string kTestdata = VT_TESTDATA;

struct RunResult
{
  bool exited = false;
  int status = -1;
  int signal = 0;
  std::string output;
};

// Runs a program with its output captured; killed after the time limit.
inline RunResult run(const std::vector<std::string>& args, int seconds = 300)
{
  RunResult result;
  const std::string log = fs::temp_directory_path().string() + "/vt_e2e_" + std::to_string(::getpid()) + ".log";
  const pid_t pid = ::fork();
  if (pid == 0)
  {
    FILE* f = std::freopen(log.c_str(), "w", stdout);
    (void)f;
    ::dup2(1, 2);
    ::alarm(unsigned(seconds));
    std::vector<char*> raw;
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
      raw.push_back(&a[0]);
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(121);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status))
  {
    result.exited = true;
    result.status = WEXITSTATUS(status);
  }
  else if (WIFSIGNALED(status))
    result.signal = WTERMSIG(status);
  std::ifstream in(log, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  result.output = text.str();
  std::remove(log.c_str());
  return result;
}

inline bool tool(const char* path)
{
  return ::access(path, X_OK) == 0;
}

inline std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A test that writes its drawings with ezdxf into a folder of its own,
// named after the test so that parallel runs never share one; the folder
// goes when the test ends.
class DrawingFolderTest : public ::testing::Test
{
protected:
  explicit DrawingFolderTest(const char* prefix) : m_prefix(prefix) {}

  void SetUp() override
  {
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
      FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path().string() + "/vt_e2e_" + m_prefix + "_" + std::to_string(::getpid()) + "_" +
          info->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override
  {
    std::error_code ec;
    if (!dir.empty())
      fs::remove_all(dir, ec);
  }

  std::string dir;

private:
  std::string m_prefix;
};
} // namespace e2e
