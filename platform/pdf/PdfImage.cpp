/*
 * Decodes a PNG file with FreeImage into tightly packed 8-bit gray or RGB rows, with alpha kept
 * apart as PDF image objects need it. loadPngImage checks type and size, converts the bitmap to
 * one of three layouts and copies it pixel by pixel. The two holders free the bitmaps on every
 * return path.
 */
#include "PdfImage.h"

#include <FreeImage.h>

namespace
{
// Larger images are refused rather than allocated: 64 megapixels is far
// beyond any image a drawing places on a page.
const unsigned long long maximumPixels = 64ull * 1024 * 1024;

struct BitmapHolder
{
  FIBITMAP* bitmap = nullptr;
  explicit BitmapHolder(FIBITMAP* b) : bitmap(b) {}
  ~BitmapHolder()
  {
    if (bitmap)
      FreeImage_Unload(bitmap);
  }
  void reset(FIBITMAP* b)
  {
    // Setting the bitmap already held must not free it.
    if (bitmap && b != bitmap)
      FreeImage_Unload(bitmap);
    bitmap = b;
  }
};
} // namespace

bool loadPngImage(const std::string& path, PdfImageData& image, std::string& reason)
{
  if (FreeImage_GetFileType(path.c_str(), 0) != FIF_PNG)
  {
    reason = "not a PNG file";
    return false;
  }
  BitmapHolder source(FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT));
  if (!source.bitmap)
  {
    reason = "the PNG file cannot be decoded";
    return false;
  }
  unsigned width = FreeImage_GetWidth(source.bitmap), height = FreeImage_GetHeight(source.bitmap);
  // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
  if (width == 0 || height == 0 || static_cast<unsigned long long>(width) * height > maximumPixels)
  {
    reason = "the image has no pixels or is too large";
    return false;
  }
  FREE_IMAGE_TYPE type = FreeImage_GetImageType(source.bitmap);
  // Transparent gray images are treated as colour, because the 8-bit layout has no room for alpha.
  bool gray = (type == FIT_BITMAP || type == FIT_UINT16) && FreeImage_GetColorType(source.bitmap) == FIC_MINISBLACK &&
              !FreeImage_IsTransparent(source.bitmap);
  bool withAlpha = FreeImage_IsTransparent(source.bitmap) || FreeImage_GetColorType(source.bitmap) == FIC_RGBALPHA;

  BitmapHolder converted(nullptr);
  if (gray)
    converted.reset(FreeImage_ConvertTo8Bits(source.bitmap));
  else if (withAlpha)
    converted.reset(FreeImage_ConvertTo32Bits(source.bitmap));
  else
    converted.reset(FreeImage_ConvertTo24Bits(source.bitmap));
  if (!converted.bitmap)
  {
    reason = "the image's pixel format cannot be converted";
    return false;
  }

  // The caller's image is changed only from here on, after the last check that can fail.
  image.width = width;
  image.height = height;
  image.gray = gray;
  image.pixels.clear();
  image.alpha.clear();
  image.pixels.reserve(static_cast<size_t>(width) * height * (gray ? 1 : 3));
  if (withAlpha)
    image.alpha.reserve(static_cast<size_t>(width) * height);
  bool opaque = true;
  // FreeImage keeps the bottom row first and its pixels in its own byte order.
  for (unsigned row = height; row-- > 0;)
  {
    const BYTE* line = FreeImage_GetScanLine(converted.bitmap, row);
    for (unsigned x = 0; x < width; ++x)
    {
      if (gray)
        image.pixels += static_cast<char>(line[x]);
      else
      {
        const BYTE* p = line + x * (withAlpha ? 4 : 3);
        image.pixels += static_cast<char>(p[FI_RGBA_RED]);
        image.pixels += static_cast<char>(p[FI_RGBA_GREEN]);
        image.pixels += static_cast<char>(p[FI_RGBA_BLUE]);
        if (withAlpha)
        {
          image.alpha += static_cast<char>(p[FI_RGBA_ALPHA]);
          opaque = opaque && p[FI_RGBA_ALPHA] == 255;
        }
      }
    }
  }
  // An alpha channel of nothing but 255 is dropped, so empty alpha also stands for a file whose
  // transparency has no effect.
  if (opaque)
    image.alpha.clear();
  return true;
}
