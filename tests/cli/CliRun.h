#pragma once
// Runs of the vt2020 program as a parent process sees them: its exit
// status, what it prints, the memory it held.

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace clitest {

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

} // namespace clitest
