// Fuzzes the converter's road as one run takes it: the bytes as a DXF input
// file, read (with repairs), then converted to SVG, PDF or the extents
// description by the first byte. Whatever the file holds, the run must end
// with a status, never with a fault, a hang or an unbounded allocation, and a
// failed run leaves no output behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CommonRoutines.h"
#include "DrawingConverter.h"

namespace
{
const std::string& folder()
{
  static const std::string path = [] {
    // The log goes nowhere: libFuzzer reports on standard error.
    if (!std::freopen("/dev/null", "w", stdout))
      std::abort();
    char pattern[] = "/tmp/vt_fuzz_road_XXXXXX";
    if (!::mkdtemp(pattern))
      std::abort();
    return std::string(pattern);
  }();
  return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const std::string& dir = folder();
  const std::string input = dir + "/in.dxf";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  static const int kFormats[] = {1016, 1007, 1019, 1018};
  const int format = kFormats[data[0] % 4];
  int status = -1;
  {
    CDrawingConverter c;
    c.SetOutputFile(utf8ToOdString(dir + "/out.svg"));
    c.SetOutputFormat(format);
    c.SetViewMode(data[0] / 4 % 12);
    c.readyToConvert = true;
    if (c.ReadInputFile(utf8ToOdString(input)) == 0)
    {
      status = c.StartConversion();
      c.ReleaseDatabase();
    }
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
  {
    if (status < 0 && entry.path().filename().string().rfind("out", 0) == 0)
      std::abort();   // a failed run left output behind
    if (entry.path() != input)
      std::filesystem::remove(entry.path(), ec);
  }
  return 0;
}
