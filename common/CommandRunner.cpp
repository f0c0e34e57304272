#include "FileServices.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline; -1 (wait forever) without one.
int remainingMs(bool limited, Clock::time_point deadline)
{
  if (!limited)
    return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

} // namespace

int runProgram(const std::vector<std::string>& argv, std::string* output, int timeoutSeconds)
{
  // The program is started directly with its arguments as they are: no shell
  // reads them, so no name from a drawing or the command line can become a
  // command. Only absolute program paths are accepted, so the search path
  // cannot choose the program either.
  if (argv.empty() || argv.front().empty() || argv.front()[0] != '/')
    return -1;

  int pipeFds[2] = {-1, -1};
  if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0)
    return -1;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output)
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);

  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (output)
    ::close(pipeFds[1]);
  if (rc != 0) {
    if (output)
      ::close(pipeFds[0]);
    return -1;
  }

  const bool limited = timeoutSeconds > 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limited ? timeoutSeconds : 0);
  bool timedOut = false;
  if (output) {
    char buffer[4096];
    for (;;) {
      pollfd p = {pipeFds[0], POLLIN, 0};
      const int ready = ::poll(&p, 1, remainingMs(limited, deadline));
      if (ready == 0) {
        timedOut = true;
        break;
      }
      if (ready < 0) {
        if (errno == EINTR)
          continue;
        break;
      }
      const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n > 0) {
        output->append(buffer, size_t(n));
        continue;
      }
      if (n < 0 && errno == EINTR)
        continue;
      break;
    }
    ::close(pipeFds[0]);
  }

  // A program that outlives its time is ended: a run must not hang on it.
  if (timedOut)
    ::kill(pid, SIGKILL);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, limited && !timedOut ? WNOHANG : 0);
    if (done == pid)
      break;
    if (done < 0) {
      if (errno == EINTR)
        continue;
      return -1;
    }
    if (remainingMs(limited, deadline) == 0) {
      timedOut = true;
      ::kill(pid, SIGKILL);
    } else {
      ::usleep(10000);
    }
  }
  if (!WIFEXITED(status))
    return -2;
  return WEXITSTATUS(status);
}

std::string runCommand(const std::vector<std::string>& argv)
{
  std::string output;
  if (runProgram(argv, &output) == -1)
    throw std::runtime_error("popen() failed!");
  return output;
}

namespace {

std::string withoutWhitespace(const std::string& text)
{
  std::string clean;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f')
      clean += c;
  return clean;
}

// The effective user's name from the password database, or the number when
// the database has no entry for it.
std::string passwordDatabaseName()
{
  const uid_t uid = ::geteuid();
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0)
    size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry;
  passwd* result = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name)
    return withoutWhitespace(result->pw_name);
  return std::to_string(unsigned(uid));
}

} // namespace

std::string currentUserName()
{
  // The system's own answer, from the program at its fixed place (no search
  // path, no shell). A system without it still gets a name: the report of an
  // unwritable output must not end the run with an exception of its own.
  try {
    const std::string name = withoutWhitespace(runCommand({"/usr/bin/whoami"}));
    if (!name.empty())
      return name;
  } catch (const std::runtime_error&) {
  }
  return passwordDatabaseName();
}
