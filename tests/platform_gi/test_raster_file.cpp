// Image files read for raster images: decoded only when asked, and files
// that are damaged, missing or too large give no pixels and say why.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "OdGiRasterImageFile.h"

namespace
{
std::string scratch(const std::string& name)
{
  return std::string(VT_BINARY_DIR) + "/gi_raster_" + std::to_string(::getpid()) + "_" + name;
}

// The header of a 24-bit Windows bitmap of w x h pixels, followed by
// `pixelBytes` bytes of pixel data (which may fall short of the size).
void writeBmp(const std::string& path, OdUInt32 w, OdUInt32 h, const std::vector<OdUInt8>& pixelBytes)
{
  std::vector<OdUInt8> b(54, 0);
  auto put32 = [&](size_t at, OdUInt32 v) {
    for (int i = 0; i < 4; ++i)
      b[at + i] = OdUInt8(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, OdUInt32(54 + pixelBytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1, b[28] = 24;
  b.insert(b.end(), pixelBytes.begin(), pixelBytes.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
} // namespace

TEST(GiRasterImageFile, PixelsComeFromTheFileRowsFromTheTop)
{
  // 1 x 2: the bottom row (stored first) blue, the top one red; rows are
  // padded to four bytes.
  const std::string path = scratch("ok.bmp");
  writeBmp(path, 1, 2, {0xFF, 0, 0, 0, 0, 0, 0xFF, 0});
  OdGiRasterImageFile image(OdString("ok.bmp"), OdString(path), 7, 7);
  // Before the pixels are asked for, the announced size.
  EXPECT_EQ(image.pixelWidth(), 7u);
  EXPECT_TRUE(image.hasPixels());
  EXPECT_EQ(image.pixelWidth(), 1u);
  EXPECT_EQ(image.pixelHeight(), 2u);
  EXPECT_EQ(image.pixelAt(0, 0), 0xFF0000u);
  EXPECT_EQ(image.pixelAt(0, 1), 0x0000FFu);
  EXPECT_EQ(image.pixelAt(1, 0), 0u);
  EXPECT_EQ(image.alphaAt(0, 0), 255);
  EXPECT_EQ(image.sourceFileName(), OdString("ok.bmp"));
  EXPECT_TRUE(image.loadError().isEmpty());
  std::remove(path.c_str());
}

TEST(GiRasterImageFile, BadFilesGiveNoPixelsAndAReason)
{
  struct Case
  {
    const char* name;
    OdUInt32 w, h;
    std::vector<OdUInt8> pixels;
    bool bmp;
  };
  const Case cases[] = {
    {"huge.bmp", 100000, 100000, {1, 2, 3}, true},   // more pixels than are decoded
    {"noise.png", 0, 0, {}, false},                   // not an image at all
    {"", 0, 0, {}, false},                            // not found
  };
  for (const Case& c : cases)
  {
    std::string path;
    if (*c.name)
    {
      path = scratch(c.name);
      if (c.bmp)
        writeBmp(path, c.w, c.h, c.pixels);
      else
        std::ofstream(path, std::ios::binary) << "this is no image at all, only text";
    }
    OdGiRasterImageFile image(OdString("x"), OdString(path), 4, 3);
    EXPECT_FALSE(image.hasPixels()) << c.name;
    EXPECT_FALSE(image.loadError().isEmpty()) << c.name;
    EXPECT_EQ(image.pixelWidth(), 4u) << c.name;
    EXPECT_EQ(image.pixelAt(0, 0), 0u) << c.name;
    if (!path.empty())
      std::remove(path.c_str());
  }
}
