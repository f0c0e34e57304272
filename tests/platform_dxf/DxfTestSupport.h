// Helpers of the DXF tests: running Debian's python3 with ezdxf (the
// oracle and the fixture maker), reading files, counting a database's
// entities the way the oracle does.
#pragma once

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"

namespace dxftest
{
inline const char* kPython = "/usr/bin/python3";

inline std::string sourceDir()
{
  return std::string(VT_SOURCE_DIR) + "/tests/platform_dxf";
}

inline std::string tempDir()
{
  const std::string dir = std::string(VT_BINARY_DIR) + "/platform_dxf_tmp";
  std::string cmd = "mkdir -p '" + dir + "'";
  if (std::system(cmd.c_str()) != 0)
    return "/tmp";
  return dir;
}

// Runs a command and answers its standard output.
inline std::string run(const std::string& command)
{
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), pipe)) > 0)
    out.append(buf, n);
  ::pclose(pipe);
  return out;
}

// Whether Debian's ezdxf is there. Tests that need it fail (not skip)
// without it: the setup script installs it.
inline bool haveEzdxf()
{
  return run(std::string(kPython) + " -c 'import ezdxf; print(1)' 2>/dev/null").find('1') != std::string::npos;
}

inline std::string readBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Makes a fixture by running a Python snippet with ezdxf imported and
// `path` set to the file to write; answers the path.
inline std::string makeFixture(const std::string& name, const std::string& body)
{
  const std::string path = tempDir() + "/" + name;
  const std::string script = tempDir() + "/" + name + ".py";
  writeBytes(script, "import ezdxf\nfrom ezdxf import colors\npath = '" + path + "'\n" + body + "\n");
  const std::string out = run(std::string(kPython) + " '" + script + "' 2>&1");
  EXPECT_TRUE(out.empty()) << out;
  return path;
}

typedef std::map<std::string, std::map<std::string, int>> BlockCounts;

// Per block (upper-case name): entities by record name, "+VERTEX" and
// "+ATTRIB" for polyline vertices and attributes.
BlockCounts countEntities(OdDbDatabase* pDb);

// Parses the oracle's output: file -> counts, or "ERROR" in the map's
// special entry.
std::map<std::string, BlockCounts> parseOracle(const std::string& text);

// Files of the test data, sorted; empty when the folder is missing.
std::vector<std::string> testdataDxfFiles();
} // namespace dxftest
