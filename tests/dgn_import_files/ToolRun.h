// Running the converter and the outside readers from the file tests: a
// command's exit status and what it printed, and a path quoted for the
// shell.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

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
} // namespace filestest
