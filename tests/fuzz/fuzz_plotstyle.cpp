// Any bytes as a plot style table: either the whole file, or (first byte
// odd) the table text wrapped in a valid file so the text parser sees it.
// A table that reads must write and read again.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "OdPsPlotStylesImpl.h"
#include "OdRxModule.h"

namespace
{
OdPsPlotStyleServices* services()
{
  static OdRxModule* module = [] {
    OdRxModule* m = odPsCreatePlotStyleServicesModule(OdString(L"PlotStyleServices"));
    m->addRef();
    m->initApp();
    return m;
  }();
  return static_cast<OdPsPlotStyleServices*>(module);
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(std::uint8_t(v >> (8 * i)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<std::uint8_t> file;
  if (size > 0 && (data[0] & 1))
  {
    uLongf zsize = compressBound(uLong(size - 1));
    std::vector<std::uint8_t> z(zsize);
    if (compress(z.data(), &zsize, data + 1, uLong(size - 1)) != Z_OK)
      return 0;
    const char head[] = "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec";
    file.assign(head, head + 48);
    put32(file, 0);
    put32(file, std::uint32_t(size - 1));
    put32(file, std::uint32_t(zsize));
    file.insert(file.end(), z.begin(), z.begin() + long(zsize));
  }
  else
    file.assign(data, data + size);

  OdStreamBufPtr in = OdFlatMemStream::create(static_cast<const void*>(file.data()), file.size());
  OdPsPlotStyleTablePtr table = services()->readPlotStyleTable(in.get());
  if (table.isNull())
    return 0;
  OdSmartPtr<OdMemoryStream> out = OdMemoryStream::create();
  services()->writePlotStyleTable(out.get(), table.get());
  out->rewind();
  OdPsPlotStyleTablePtr again = services()->readPlotStyleTable(out.get());
  // What the writer wrote is a table the reader reads. (Its style count may
  // differ: a colour table presents at most its 255 colour numbers.)
  if (again.isNull())
    __builtin_trap();
  return 0;
}
