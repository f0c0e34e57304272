#pragma once
// Shared by the fuzz targets that take the converter's whole road: the bytes
// become a DXF input file in a private folder, one conversion runs, and the
// folder is checked and emptied again for the next input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "CommonRoutines.h"
#include "DrawingConverter.h"

// Makes the run's folder from a mkdtemp pattern of its name, in memory
// (/dev/shm) where the system has it: every run writes its input there, the
// road its output and its private temporary folder (under TMPDIR, pointed
// there too), which on a disk cost a run more than converting a small
// drawing. The log goes nowhere: libFuzzer reports on standard error.
inline std::string makeRoadFolder(const char* pattern)
{
  if (!std::freopen("/dev/null", "w", stdout))
    std::abort();
  const bool inMemory = ::access("/dev/shm", W_OK | X_OK) == 0;
  if (inMemory && ::setenv("TMPDIR", "/dev/shm", 1) != 0)
    std::abort();
  static std::string path;
  path = std::string(inMemory ? "/dev/shm/" : "/tmp/") + pattern;
  if (!::mkdtemp(&path[0]))
    std::abort();
  // Memory is not cleared by a reboot only: the folder goes when the
  // process ends.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  });
  return path;
}

// Writes the body as the input file, lets `configure` set the converter up,
// converts, and clears the folder. A failed run must leave no output behind.
template <class Configure>
void runRoad(const std::string& dir, const uint8_t* body, size_t size, const Configure& configure)
{
  const std::string input = dir + "/in.dxf";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(body), std::streamsize(size));
  }
  // The road's last try at reading copies the input into the working
  // folder: the run's own folder (in memory) is that while it converts.
  const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home < 0 || ::chdir(dir.c_str()) != 0)
    std::abort();
  int status = -1;
  {
    CDrawingConverter c;
    configure(c);
    c.readyToConvert = true;
    if (c.ReadInputFile(utf8ToOdString(input)) == 0)
    {
      status = c.StartConversion();
      c.ReleaseDatabase();
    }
  }
  if (::fchdir(home) != 0)
    std::abort();
  ::close(home);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
  {
    if (status < 0 && entry.path().filename().string().rfind("out", 0) == 0)
      std::abort();   // a failed run left output behind
    if (entry.path() != input)
      std::filesystem::remove(entry.path(), ec);
  }
}
