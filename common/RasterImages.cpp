#include "RasterImages.h"

#include "FileServices.h"
#include "MessageLog.h"
#include "OutputFiles.h"
#include "RasterBitmap.h"
#include "TextConversion.h"

#include <FreeImage.h>

#include <unistd.h>
#include <vector>

const char* const kImageConvertProgram = "/usr/bin/convert";

namespace {

// A picture in a drawing is small; a conversion that takes longer than this
// is stuck or fed something hostile.
const int kImageConvertSeconds = 120;

} // namespace

namespace {

RasterFileFinder& rasterFileFinder()
{
  static RasterFileFinder finder;
  return finder;
}

void DLL_CALLCONV onImageLibraryMessage(FREE_IMAGE_FORMAT format, const char* message)
{
  rasterMessageHandler(int(format), message);
}

// Finds the source file: the name itself, a single case-insensitive match in
// its folder, then (when asked) the host services' search paths.
bool locateSource(const std::string& name, bool useHostServices, std::string& located)
{
  if (findFileIgnoreCase(name, located))
    return true;
  if (useHostServices && rasterFileFinder()) {
    const std::string found = rasterFileFinder()(name);
    if (!found.empty()) {
      located = found;
      return true;
    }
  }
  logMessageString("Input Raster File Not Found", name);
  return false;
}

bool adjustBrightness(FIBITMAP* bitmap, int brightness)
{
  const double percentage = (brightness - 50.0) * 2;
  if (!FreeImage_AdjustBrightness(bitmap, percentage)) {
    logMessage("Error adjusting brightness");
    return false;
  }
  return true;
}

void saveOrLog(FIBITMAP* bitmap, const std::string& target, const std::string& located)
{
  if (!saveRasterImage(bitmap, target, 0, false))
    logMessageString("Error loading or converter raster file", located);
}

// The external program reads a leading "-" as an option and a leading
// "word:" as a coder name (some coders run scripts or read other files);
// "./" in front of every relative name makes it a plain file name.
std::string programFileArgument(const std::string& name)
{
  if (!name.empty() && name[0] != '/')
    return "./" + name;
  return name;
}

// The first page or frame of the source, written as PNG by the external
// program (no shell involved) under a private name beside the target, which
// becomes the target only when the program succeeded and wrote something.
int convertWithProgram(const std::string& located, const std::string& target)
{
  ReplacementFile png(target);
  if (!png.isOpen())
    return 1;
  const std::string scratch = png.scratchPath();
  const int status = runProgram({kImageConvertProgram, programFileArgument(located) + "[0]",
                                 "png:" + programFileArgument(scratch)},
                                nullptr, kImageConvertSeconds);
  if (status != 0) {
    logMessageInt("Image conversion program failed with status", status);
    return 1;
  }
  return getFileSize(scratch) > 0 && png.commit() ? 0 : 1;
}

} // namespace

void setRasterFileFinder(RasterFileFinder finder)
{
  rasterFileFinder() = std::move(finder);
}

void installRasterMessageHandler()
{
  FreeImage_SetOutputMessage(onImageLibraryMessage);
}

void rasterMessageHandler(int format, const char* message)
{
  if (format != int(FIF_UNKNOWN)) {
    const char* name = FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(format));
    logMessageText("Error in Raster File, Format", name ? name : "");
  }
  logMessage(message ? message : "");
}

FIBITMAP* loadRasterImage(const std::string& fileName, int flags)
{
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(fileName.c_str(), 0);
  if (format == FIF_UNKNOWN)
    format = FreeImage_GetFIFFromFilename(fileName.c_str());
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
    return nullptr;
  return FreeImage_Load(format, fileName.c_str(), flags);
}

bool saveRasterImage(FIBITMAP* bitmap, const std::string& fileName, int flags, bool quantize)
{
  if (!bitmap || refusesInputFile(fileName))
    return false;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(fileName.c_str());
  if (format == FIF_UNKNOWN)
    return false;
  const unsigned bpp = FreeImage_GetBPP(bitmap);
  if (!FreeImage_FIFSupportsWriting(format) || !FreeImage_FIFSupportsExportBPP(format, int(bpp)))
    return false;
  // The file is made whole in memory and takes the target's place only then:
  // a failed save leaves no partial image and keeps an older one.
  std::vector<uint8_t> bytes;
  bool encoded = false;
  if (!quantize || (bpp != 24 && bpp != 32)) {
    encoded = encodeRasterBitmap(bitmap, int(format), flags, bytes);
  } else {
    FIBITMAP* reduced = FreeImage_ColorQuantize(bitmap, FIQ_LFPQUANT);
    if (!reduced)
      reduced = FreeImage_ColorQuantize(bitmap, FIQ_NNQUANT);
    if (!reduced)
      return false;
    encoded = encodeRasterBitmap(reduced, int(format), flags, bytes);
    FreeImage_Unload(reduced);
  }
  return encoded && writeFileReplacing(fileName, bytes.data(), bytes.size());
}

bool getRasterImageSize(const std::string& fileName, uint64_t& width, uint64_t& height)
{
  std::string located;
  if (!locateSource(fileName, false, located))
    return false;
  installRasterMessageHandler();
  FIBITMAP* bitmap = loadRasterImage(located, 0);
  if (!bitmap)
    return false;
  width = FreeImage_GetWidth(bitmap);
  height = FreeImage_GetHeight(bitmap);
  FreeImage_Unload(bitmap);
  return true;
}

int flipRasterFile(const std::string& source, const std::string& target)
{
  std::string located;
  if (!locateSource(source, false, located))
    return 1;
  const std::string out = target.empty() ? source : target;
  installRasterMessageHandler();
  FIBITMAP* bitmap = loadRasterImage(located, 0);
  if (!bitmap)
    return 0;
  FreeImage_FlipVertical(bitmap);
  saveOrLog(bitmap, out, located);
  FreeImage_Unload(bitmap);
  return 0;
}

int convertRasterFile(const std::string& source, std::string& target)
{
  if (target.empty())
    target = source;
  return flipRasterFile(source, target);
}

int adjustRasterBrightness(const std::string& source, const std::string& target, int brightness)
{
  std::string located;
  if (!locateSource(source, true, located))
    return 1;
  installRasterMessageHandler();
  FIBITMAP* bitmap = loadRasterImage(located, 0);
  if (!bitmap)
    return 1;
  adjustBrightness(bitmap, brightness);
  saveOrLog(bitmap, target, located);
  FreeImage_Unload(bitmap);
  return 0;
}

int ConvertToPNG(const std::string& source, const std::string& target, int brightness)
{
  traceString("ConvertToPNG", source);
  std::string located;
  if (!locateSource(source, true, located))
    return 1;
  // A target that is the source itself is never rewritten: the image the
  // drawing references stays as it is.
  if (isSameExistingFile(located, target)) {
    traceString("Image is already the target", target);
    return 0;
  }
  if (refusesInputFile(target))
    return 1;

  // The image library converts what it can read, with the brightness
  // applied; the external program what the library cannot read or cannot
  // write as PNG (16-bit grey, 48-bit colour), the cases where its result
  // would stand. A header that claims more pixels than any picture has is
  // refused before anything is decoded.
  installRasterMessageHandler();
  if (!rasterWithinPixelLimit(located))
    return 1;
  Bitmap bitmap(loadRasterImage(located, 0));
  if (!bitmap)
    return convertWithProgram(located, target);
  if (brightness != 50) {
    logMessageInt("Adjusting brightness", brightness);
    adjustBrightness(bitmap.get(), brightness);
  }
  // A save that fails leaves the target untouched; the program's PNG, made
  // without the brightness change, is then the image. Without either the
  // caller has no image to place, which is a failure.
  if (!saveRasterImage(bitmap.get(), target, 0, false)) {
    logMessageString("Error loading or converter raster file", located);
    return convertWithProgram(located, target);
  }
  return 0;
}
