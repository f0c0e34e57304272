// The V7 drawings of the test data (VT_TESTDATA/dgn/v7, two folders: tika
// and mspython): where they are, which there are and their bytes, for the
// real-file tests of every V7 area. Without the folder every list is empty
// and nothing is present, so that those tests skip.
#pragma once

#include <dirent.h>
#include <sys/wait.h>

#include <cstdio>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace v7files
{
inline std::string root() { return std::string(VT_TESTDATA) + "/dgn/v7"; }

// A drawing by its path below the root ("tika/0416t.dgn").
inline std::string pathOf(const std::string& relative) { return root() + "/" + relative; }

// Every drawing (a name ending in ".dgn") of the two folders by its full
// path, sorted.
inline std::vector<std::string> all()
{
  std::vector<std::string> files;
  for (const char* sub : {"/tika", "/mspython"})
  {
    const std::string dir = root() + sub;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".dgn")
          files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The same by base name ("0416t").
inline std::map<std::string, std::string> byName()
{
  std::map<std::string, std::string> files;
  for (const std::string& path : all())
  {
    const std::string name = path.substr(path.rfind('/') + 1);
    files[name.substr(0, name.size() - 4)] = path;
  }
  return files;
}

inline bool present(const std::string& path) { return std::ifstream(path).good(); }

// The bytes of a file; none when it cannot be read.
inline std::vector<std::uint8_t> bytesOf(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// An outside reader's script (a path below the source tree, such as
// "tests/dgn_v7_text/gdal_texts.py") run by python3 on a drawing: its exit
// status, and what it printed in `text`; -1 when it could not be run. The
// scripts exit with 3 when the GDAL bindings are missing. `option`, when
// given, follows the drawing as one more argument.
inline int runOutsideScript(const std::string& script, const std::string& drawing, std::string& text,
                            const std::string& option = std::string())
{
  text.clear();
  const std::string command = "/usr/bin/python3 '" + std::string(VT_SOURCE_DIR) + "/" + script + "' '" + drawing +
                              "'" + (option.empty() ? std::string() : " '" + option + "'") + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return -1;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    text.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace v7files
