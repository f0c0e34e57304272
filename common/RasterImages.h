#pragma once
// Raster image files through the image library, and conversion to PNG.

#include <cstdint>
#include <functional>
#include <string>

struct FIBITMAP;

FIBITMAP* loadRasterImage(const std::string& fileName, int flags);
bool saveRasterImage(FIBITMAP* bitmap, const std::string& fileName, int flags, bool quantize);
// The image library's output-message callback (format code, message).
void rasterMessageHandler(int format, const char* message);
void installRasterMessageHandler();
bool getRasterImageSize(const std::string& fileName, uint64_t& width, uint64_t& height);
int flipRasterFile(const std::string& source, const std::string& target);   // 0 found, 1 not found
// Same as flipRasterFile; an empty target becomes the source name.
int convertRasterFile(const std::string& source, std::string& target);
int adjustRasterBrightness(const std::string& source, const std::string& target, int brightness);
int ConvertToPNG(const std::string& source, const std::string& target, int brightness);

// The host services' file finder (installed by the converter): given a name,
// returns the file found in the configured search paths, or empty.
using RasterFileFinder = std::function<std::string(const std::string&)>;
void setRasterFileFinder(RasterFileFinder finder);

// The external image program, started without a shell.
extern const char* const kImageConvertProgram;
