#include "RasterImages.h"

#include "FileServices.h"
#include "MessageLog.h"
#include "OutputFiles.h"
#include "TextConversion.h"

#include <FreeImage.h>

#include <unistd.h>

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
  if (!quantize || (bpp != 24 && bpp != 32))
    return FreeImage_Save(format, bitmap, fileName.c_str(), flags) != 0;
  FIBITMAP* reduced = FreeImage_ColorQuantize(bitmap, FIQ_LFPQUANT);
  if (!reduced)
    reduced = FreeImage_ColorQuantize(bitmap, FIQ_NNQUANT);
  if (!reduced)
    return false;
  const bool ok = FreeImage_Save(format, reduced, fileName.c_str(), flags) != 0;
  FreeImage_Unload(reduced);
  return ok;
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
  // A target that is the source itself is never deleted or rewritten: the
  // image the drawing references stays as it is.
  if (isSameExistingFile(located, target)) {
    traceString("Image is already the target", target);
    return 0;
  }
  if (refusesInputFile(target))
    return 1;
  if (fileExists(target, false))
    ::unlink(target.c_str());

  // The first page or frame of the source, written as PNG; no shell is involved.
  const int status = runProgram({kImageConvertProgram, programFileArgument(located) + "[0]",
                                 "png:" + programFileArgument(target)},
                                nullptr, kImageConvertSeconds);
  if (status != 0)
    logMessageInt("Image conversion program failed with status", status);

  installRasterMessageHandler();
  FIBITMAP* bitmap = loadRasterImage(located, 0);
  if (!bitmap) {
    // Only the external program's result can stand; without it there is no PNG.
    return status == 0 && fileExists(target, false) ? 0 : 1;
  }
  if (brightness != 50) {
    logMessageInt("Adjusting brightness", brightness);
    adjustBrightness(bitmap, brightness);
  }
  saveOrLog(bitmap, target, located);
  FreeImage_Unload(bitmap);
  return 0;
}
