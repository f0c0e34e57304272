// Fuzzes the raster road and the watermark as a run takes them: the bytes as
// a DXF input file, read (with repairs), then rendered into a small raster
// image of the format the first byte picks, or converted to SVG with a
// watermark. Whatever the drawing holds (no extents, huge or degenerate
// ones), the run ends with a status, never with a fault, a hang or an
// unbounded allocation, and a failed run leaves no output behind.
#include "FuzzSupportRoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  static const std::string dir = makeRoadFolder("vt_fuzz_raster_XXXXXX");
  static const int kFormats[] = {2001, 2000, 2002, 2003, 2101, 2103, 1016, 1016};
  const int format = kFormats[data[0] % 8];
  runRoad(dir, data + 2, size - 2, [&](CDrawingConverter& c) {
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
  });
  return 0;
}
