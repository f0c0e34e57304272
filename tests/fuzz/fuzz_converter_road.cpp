// Fuzzes the converter's road as one run takes it: the bytes as a DXF input
// file, read (with repairs), then converted to SVG, PDF or the extents
// description by the first byte. Whatever the file holds, the run must end
// with a status, never with a fault, a hang or an unbounded allocation, and a
// failed run leaves no output behind.
#include "FuzzSupportRoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  static const std::string dir = makeRoadFolder("vt_fuzz_road_XXXXXX");
  static const int kFormats[] = {1016, 1007, 1019, 1018};
  const int format = kFormats[data[0] % 4];
  runRoad(dir, data + 1, size - 1, [&](CDrawingConverter& c) {
    c.SetOutputFile(utf8ToOdString(dir + "/out.svg"));
    c.SetOutputFormat(format);
    c.SetViewMode(data[0] / 4 % 12);
  });
  return 0;
}
