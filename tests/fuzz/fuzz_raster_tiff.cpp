// The group 4 strip finder reads TIFF directories the image library wrote;
// any bytes must give a clean refusal or a strip inside the data.
#include "RasterOutput.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 4)
    return 0;
  const unsigned width = data[0] | (data[1] << 8);
  const unsigned height = data[2] | (data[3] << 8);
  size_t offset = 0, length = 0;
  if (findSingleG4Strip(data + 4, size - 4, width, height, offset, length)) {
    if (offset < 8 || offset > size - 4 || length > size - 4 - offset)
      std::abort();
  }
  return 0;
}
