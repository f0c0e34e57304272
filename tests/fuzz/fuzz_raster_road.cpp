// Fuzzes the raster road and the watermark as a run takes them: the bytes as
// a DXF input file, read (with repairs), then rendered into a small raster
// image of the format the first byte picks, or converted to SVG with a
// watermark. Whatever the drawing holds (no extents, huge or degenerate
// ones), the run ends with a status, never with a fault, a hang or an
// unbounded allocation, and a failed run leaves no output behind.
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
    if (!std::freopen("/dev/null", "w", stdout))
      std::abort();
    char pattern[] = "/tmp/vt_fuzz_raster_XXXXXX";
    if (!::mkdtemp(pattern))
      std::abort();
    return std::string(pattern);
  }();
  return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  const std::string& dir = folder();
  const std::string input = dir + "/in.dxf";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 2), std::streamsize(size - 2));
  }
  static const int kFormats[] = {2001, 2000, 2002, 2003, 2101, 2103, 1016, 1016};
  const int format = kFormats[data[0] % 8];
  int status = -1;
  {
    CDrawingConverter c;
    c.SetOutputFile(utf8ToOdString(dir + "/out.img"));
    c.SetOutputFormat(format);
    c.SetViewMode(data[0] / 8 % 3);
    c.SetWidth(64 + data[1] % 64);
    c.SetHeight(64 + data[1] / 4 % 64);
    c.SetMargin(data[1] % 5);
    c.SetDpi(data[1] & 0x80 ? 3 : 0);
    c.SetMonochrome(data[0] & 0x40);
    if (format == 1016)
    {
      c.SetWMContents(OdString(L"W/Psecond"));
      c.SetWMX(data[1] & 1 ? "50%" : "10");
      c.SetWMY("20");
      c.SetWMRGB("(10,20,30)");
    }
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
