#pragma once
// Owning bitmaps of the image library, and the image loading and PNG
// conversion that the converter and the vectorization floor share. Images are
// decoded in this process; source files are only ever read.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FIBITMAP;

// Frees the image library's bitmap when the owner goes.
struct BitmapDeleter
{
  void operator()(FIBITMAP* bitmap) const;
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// False (and logged) when the image's header claims more pixels than any scan
// or photo needs, so that such a file is refused before its pixels are
// allocated. A file whose header cannot be read is left to the loader.
bool rasterWithinPixelLimit(const std::string& path);

// The decoded image, or none when it cannot be read or breaks the pixel limit.
Bitmap loadLimitedRasterImage(const std::string& path);

// The bitmap encoded in the image library's format number, in memory, so that
// nothing reaches an output name before the whole file exists.
bool encodeRasterBitmap(FIBITMAP* bitmap, int imageFormat, int flags, std::vector<uint8_t>& bytes);

// Decodes the source and writes it as PNG; false (logged, and no file at
// pngPath) when the source cannot be loaded, converted or written.
bool ConvertRasterToPng(const std::string& source, const std::string& pngPath);
