// The PNG writers take whatever size, layout and palette a drawing's image
// claims; any combination must be written or refused without reading or
// writing outside the image's rows and palette.
#include "RasterWriters.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// An image held in memory that a writer reads through the RasterImagePixels calls. Its fields are
// set independently of each other, so they may contradict one another.
struct FuzzImage : RasterImagePixels
{
  unsigned width = 0, height = 0, lineSize = 0;
  Format format;
  std::vector<uint32_t> colors;
  std::vector<uint8_t> palette;
  int transparent = -1;
  std::vector<uint8_t> pixels;

  unsigned pixelWidth() const override { return width; }
  unsigned pixelHeight() const override { return height; }
  unsigned scanLineSize() const override { return lineSize; }
  Format pixelFormat() const override { return format; }
  unsigned numColors() const override { return unsigned(colors.size()); }
  // at() throws on an index past the colours instead of reading beyond them.
  uint32_t color(unsigned i) const override { return colors.at(i); }
  unsigned paletteDataSize() const override { return unsigned(palette.size()); }
  void paletteData(uint8_t* bytes) const override { std::memcpy(bytes, palette.data(), palette.size()); }
  int transparentColor() const override { return transparent; }
  void scanLines(uint8_t* bytes, unsigned first, unsigned count) const override
  {
    // Testing first against height keeps the subtraction from wrapping, and comparing count with
    // what is left avoids an overflowing sum. With height 10 and first 8, two rows pass and three
    // abort.
    if (first >= height || count > height - first)
      std::abort();   // a writer asked for a row the image does not have
    std::memcpy(bytes, &pixels[size_t(first) * lineSize], size_t(count) * lineSize);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool started = [] {
    FreeImage_Initialise(FALSE);
    return true;
  }();
  (void)started;
  if (size < 16)
    return 0;
  FuzzImage image;
  image.width = 1 + data[0] % 64;
  image.height = 1 + data[1] % 16;
  // Chosen without regard to width and depth: 64 pixels of 32 bits need 256 bytes, yet the line
  // may be 1 byte long.
  image.lineSize = 1 + data[2] % 300;
  static const uint8_t kDepths[] = {1, 4, 8, 24, 32};
  image.format.bitsPerPixel = kDepths[data[3] % 5];
  const bool blueFirst = data[4] & 1;
  image.format.redOffset = blueFirst ? 16 : 0;
  image.format.blueOffset = blueFirst ? 0 : 16;
  image.format.greenOffset = 8;
  image.format.redBits = image.format.greenBits = image.format.blueBits = 8;
  if (data[4] & 2) {
    image.format.alphaOffset = 24;
    image.format.alphaBits = 8;
  }
  // The number of colours ignores the depth, so an 8-bit image may have none, and the palette's
  // byte size below follows neither.
  image.colors.assign(data[5] % 3 == 0 ? 2 : data[6], 0x123456);
  image.palette.assign(size_t(data[7]) * 8, 0x40);
  // The signed cast gives -128 to 127: byte 255 becomes -1, the field's initial value.
  image.transparent = int8_t(data[8]);
  colorQuantizeMode = data[9] % 4;
  const double angle = (data[10] % 5) * 0.4;
  const bool transparency = data[11] & 1;
  // Sized to exactly the rows claimed; whatever the input does not fill stays zero.
  image.pixels.assign(size_t(image.lineSize) * image.height, 0);
  std::memcpy(image.pixels.data(), data + 16, std::min(size - 16, image.pixels.size()));

  // mkdtemp writes the folder's name into pattern, which must therefore be a writable array. The
  // path is made once, and later runs reuse it.
  static const std::string file = [] {
    char pattern[] = "/tmp/fuzz-raster-writers-XXXXXX";
    return std::string(::mkdtemp(pattern) ? pattern : "/tmp") + "/out.png";
  }();
  unsigned w = 0, h = 0;
  createRasterFile(image, OdString(file.c_str()), w, h, transparency, angle);
  return 0;
}
