#pragma once
// Small helpers shared by the tests of the shared routines.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ProcessState.h"

// Collects what the code under test writes to std::cout.
class CoutCapture
{
public:
  CoutCapture() : m_saved(std::cout.rdbuf(m_buffer.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(m_saved); }
  std::string text() const { return m_buffer.str(); }

private:
  std::ostringstream m_buffer;
  std::streambuf* m_saved;
};

// Sets a process-wide switch for one scope.
class SwitchScope
{
public:
  SwitchScope(bool& flag, bool value) : m_flag(flag), m_saved(flag) { flag = value; }
  ~SwitchScope() { m_flag = m_saved; }

private:
  bool& m_flag;
  bool m_saved;
};

// A fresh folder under /tmp, removed with everything in it at the end.
class TempDir
{
public:
  TempDir()
  {
    char pattern[] = "/tmp/vt_common_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    m_path = made ? made : "";
  }
  ~TempDir()
  {
    std::error_code ignored;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, ignored);
  }
  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }
  std::string write(const std::string& name, const std::string& content) const
  {
    const std::string p = file(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  std::string mkdir(const std::string& name) const
  {
    const std::string p = file(name);
    ::mkdir(p.c_str(), 0755);
    return p;
  }

private:
  std::string m_path;
};

inline std::string readWhole(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Changes the working folder for one scope.
class WorkingDir
{
public:
  explicit WorkingDir(const std::string& path)
  {
    char buffer[4096];
    m_saved = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
    m_ok = ::chdir(path.c_str()) == 0;
  }
  ~WorkingDir()
  {
    int ignored = ::chdir(m_saved.c_str());
    (void)ignored;
  }
  bool ok() const { return m_ok; }

private:
  std::string m_saved;
  bool m_ok = false;
};
