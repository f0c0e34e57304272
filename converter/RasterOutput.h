#pragma once
// The raster road after rendering: the rendered bitmap is framed with the
// margin, turned black-and-white, grey or into a palette as asked, and written
// as JPEG, PNG, GIF, TIFF, CCITT group 4 TIFF or CALS type 1. The renderer
// (the bitmap device) hands over a 24- or 32-bit bitmap of the image library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FIBITMAP;
class CDrawingConverter;

// Result codes of the raster road.
enum RasterResult
{
  kRasterOk = 0,
  kRasterNoFormat = -1,      // the format code has no raster writer
  kRasterSaveFailed = -2000, // encoding or writing failed; no output file is left
};

struct RasterFormat
{
  int code = 0;
  int imageFormat = -1;   // the image library's format number
  int flags = 0;          // its save flags
  int depth = 24;         // 24, 8 (palette or grey) or 1
  bool cals = false;      // CALS type 1 around group 4 data
};
bool rasterFormatForCode(int code, RasterFormat& format);
// Says why a code has no raster writer; kRasterNoFormat.
int refuseRasterFormat(int code);

// Colours as 0xRRGGBB: what the renderer paints the background with, and
// what the frame of the bitmap is filled with.
struct RasterBackground
{
  uint32_t rendered = 0xFFFFFF;
  uint32_t fill = 0xFFFFFF;
};
RasterBackground rasterBackgroundFor(int background, bool dwfInput, bool tileMode);

struct RasterOutputSettings
{
  int formatCode = 2001;
  int margin = 0;            // frame in pixels on every side
  int background = 255;      // background code of the converter
  bool monochrome = false;   // black-and-white
  bool greyscale = false;
  int dpi = 0;               // for CALS; 0 means 300
  std::string outputPath;
  std::string inputPath;     // never overwritten
};
RasterOutputSettings rasterSettingsOf(const CDrawingConverter& converter);

// Rendered size for drawing extents dx x dy: W x H are the size without the
// margin; with a DPI the extents decide, else the longer side keeps the raster
// size and the other follows the ratio. CALS widths are whole bytes.
void fitRasterSize(double dx, double dy, int rasterWidth, int rasterHeight, int dpi, bool cals,
                   int& width, int& height);

// Perceived brightness 0..255 of an RGB colour (ITU-R BT.601 weights).
double rasterLuminance(unsigned red, unsigned green, unsigned blue);

int SaveRasterImage(FIBITMAP* rendered, const RasterOutputSettings& settings);
int SaveMonochromeImage(FIBITMAP* rendered, const RasterFormat& format, const RasterOutputSettings& settings);

// Group 4 data of a TIFF held in memory: only a little-endian or big-endian
// TIFF of one strip, CCITT group 4 compressed, of the given size, whose strip
// lies inside the data, is accepted.
bool findSingleG4Strip(const uint8_t* data, size_t size, unsigned width, unsigned height, size_t& offset,
                       size_t& length);

// The 16 records of 128 bytes that open a CALS type 1 file.
std::string calsHeader(unsigned pixelsPerLine, unsigned lines, int dpi, const std::string& version,
                       const std::string& timeText);
// Writes header and group 4 data; false (and no file) when the TIFF is not
// one group 4 strip of that size or the file cannot be written.
bool WriteCalsFile(const std::vector<uint8_t>& tiff, const std::string& path, unsigned pixelsPerLine,
                   unsigned lines, int dpi);
