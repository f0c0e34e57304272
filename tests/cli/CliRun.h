#pragma once
// Black-box runs of the vt2020 program for the tests of this folder: the
// program run in a working folder as a parent process runs it, and a private
// folder per test.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace clitest
{
inline const std::string kProgram = VT_BINARY_DIR "/vt2020";
inline const char* const kSetpriv = "/usr/bin/setpriv";

struct RunResult
{
  int status = -1;     // exit status (low 8 bits), -1 when it did not exit
  std::string output;  // standard output and standard error together
  long maxResidentKb = 0;  // the most memory the run held at once
};

// Runs the program (optionally as the unprivileged user) in a working folder.
inline RunResult runVt(const std::vector<std::string>& args, const std::string& cwd, bool unprivileged = false)
{
  std::vector<std::string> argv;
  if (unprivileged)
    argv = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
  argv.push_back(kProgram);
  argv.insert(argv.end(), args.begin(), args.end());

  RunResult result;
  int fds[2];
  if (::pipe(fds) != 0)
    return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    if (::chdir(cwd.c_str()) != 0)
      ::_exit(120);
    std::vector<char*> raw;
    for (std::string& a : argv)
      raw.push_back(&a[0]);
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(121);
  }
  ::close(fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0)
      result.output.append(buffer, size_t(n));
  ::close(fds[0]);
  int status = 0;
  struct rusage usage = {};
  ::wait4(pid, &status, 0, &usage);
  result.maxResidentKb = usage.ru_maxrss;
  if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  return result;
}

inline std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Cli : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vt_cli_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    ::chmod(dir.c_str(), 0777);
    std::ofstream(dir + "/plan.dwg", std::ios::binary) << "AC1015 not really a drawing";
  }
  void TearDown() override
  {
    std::error_code ignored;
    std::filesystem::permissions(dir, std::filesystem::perms::all, ignored);
    std::filesystem::remove_all(dir, ignored);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  bool canDropPrivileges() const
  {
    return ::geteuid() == 0 && ::access(kSetpriv, X_OK) == 0 &&
           runVt({}, dir, true).status == 1;
  }

  std::string dir;
};

} // namespace clitest
