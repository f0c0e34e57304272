#include "RasterBitmap.h"

#include "MessageLog.h"
#include "OutputFiles.h"
#include "RasterImages.h"

#include <FreeImage.h>

namespace {

const uint64_t kMaxInputPixels = uint64_t(1) << 27;

struct MemoryDeleter
{
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

} // namespace

void BitmapDeleter::operator()(FIBITMAP* bitmap) const
{
  FreeImage_Unload(bitmap);
}

bool rasterWithinPixelLimit(const std::string& path)
{
  installRasterMessageHandler();
  Bitmap header(loadRasterImage(path, FIF_LOAD_NOPIXELS));
  if (header) {
    const uint64_t pixels = uint64_t(FreeImage_GetWidth(header.get())) * FreeImage_GetHeight(header.get());
    if (pixels > kMaxInputPixels) {
      logMessageString("Raster image too large to convert", path);
      return false;
    }
  }
  return true;
}

Bitmap loadLimitedRasterImage(const std::string& path)
{
  if (!rasterWithinPixelLimit(path))
    return Bitmap();
  return Bitmap(loadRasterImage(path, 0));
}

bool encodeRasterBitmap(FIBITMAP* bitmap, int imageFormat, int flags, std::vector<uint8_t>& bytes)
{
  if (!bitmap)
    return false;
  std::unique_ptr<FIMEMORY, MemoryDeleter> memory(FreeImage_OpenMemory(nullptr, 0));
  if (!memory || !FreeImage_SaveToMemory(FREE_IMAGE_FORMAT(imageFormat), bitmap, memory.get(), flags))
    return false;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!FreeImage_AcquireMemory(memory.get(), &data, &size) || !data)
    return false;
  bytes.assign(data, data + size);
  return true;
}

bool ConvertRasterToPng(const std::string& source, const std::string& pngPath)
{
  Bitmap image = loadLimitedRasterImage(source);
  std::vector<uint8_t> bytes;
  if (image)
    encodeRasterBitmap(image.get(), FIF_PNG, 0, bytes);
  if (bytes.empty() || !writeFileReplacing(pngPath, bytes.data(), bytes.size())) {
    logMessageText("Error loading or converting raster file", source.c_str());
    return false;
  }
  return true;
}
