/*
 * Turns the pixels of raster images into PNG files through FreeImage, and finds or makes the PNG
 * behind an image's source name. createRasterFile weighs colour count, scan line length and
 * channel layout to pick one of three exporters, which fill a bitmap line by line and pass it
 * through rotated and saveFailed to savePngBitmap, where it is encoded in memory and then written.
 * The exporters answer true for a failure, savePngBitmap a non-zero code. findRasterSource works
 * apart from this path.
 */
#include "RasterWriters.h"

#include "CommonRoutines.h"
#include "HostFiles.h"
#include "OutputFiles.h"
#include "ProcessState.h"
#include "RasterBitmap.h"
#include "RasterImages.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <memory>

// The quantizer the entry point hands over from the QUANT / CQ options.
int& colorQuantizeMode = colorQuantizeMethod;
// Raised before a converted copy is named, so the first copy gets 1 and a number stays used when
// its conversion fails.
int sinkImageFileCounter = 0;

namespace {

// Without alpha the alpha bit count must be 0 while its offset is ignored, so 32-bit pixels with
// an unused fourth byte match none of the layouts createRasterFile asks for.
bool isFormat(const RasterImagePixels::Format& f, unsigned bpp, unsigned r, unsigned g, unsigned b, bool alpha)
{
  return f.bitsPerPixel == bpp && f.redOffset == r && f.greenOffset == g && f.blueOffset == b && f.redBits == 8 &&
         f.greenBits == 8 && f.blueBits == 8 && (alpha ? (f.alphaOffset == 24 && f.alphaBits == 8) : f.alphaBits == 0);
}

// The angle comes in radians and the library turns by degrees. A 1-bit
// bitmap only turns by right angles there, so it is widened first.
Bitmap rotated(Bitmap bitmap, double angleRadians)
{
  if (angleRadians == 0 || !std::isfinite(angleRadians))
    return bitmap;
  const double degrees = angleRadians * 180.0 / M_PI;
  const double quarter = degrees / 90.0;
  // An angle of pi/4 gives quarter 0.5 and widens the bitmap to 8 bits; pi/2 gives 1 and leaves it
  // at 1 bit. The small allowance absorbs rounding from the radians.
  if (FreeImage_GetBPP(bitmap.get()) == 1 && std::fabs(quarter - std::round(quarter)) > 1e-9) {
    Bitmap wide(FreeImage_ConvertTo8Bits(bitmap.get()));
    if (!wide)
      return Bitmap();
    bitmap = std::move(wide);
  }
  return Bitmap(FreeImage_Rotate(bitmap.get(), degrees, nullptr));
}

// Takes the bitmap over. A null from a failed allocation or turn can be handed in directly and is
// logged here for all three exporters.
bool saveFailed(Bitmap bitmap, const OdString& fileName)
{
  if (!bitmap) {
    logMessageString("Error saving bitmap", odStringToUtf8(fileName));
    return true;
  }
  return savePngBitmap(fileName, bitmap.get(), FIF_PNG, 0) != 0;
}

} // namespace

int16_t savePngBitmap(const OdString& fileName, FIBITMAP* bitmap, int format, int flags)
{
  traceOdString("Output File Name", fileName);
  const std::string name = odStringToUtf8(fileName);
  std::vector<uint8_t> bytes;
  // When encoding fails the write is not reached, so a file already under that name is left alone.
  const bool ok =
    encodeRasterBitmap(bitmap, format, flags, bytes) && writeFileReplacing(name, bytes.data(), bytes.size());
  if (!ok) {
    logMessageString("Error saving bitmap", name);
    return -2000;
  }
  return 0;
}

bool exportMonochromeRaster(const RasterImagePixels& image, const OdString& fileName, unsigned width,
                            unsigned height, double angleRadians)
{
  Bitmap bitmap(FreeImage_Allocate(int(width), int(height), 1));
  if (!bitmap)
    return saveFailed(Bitmap(), fileName);
  RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
  palette[0] = RGBQUAD{0, 0, 0, 0};
  palette[1] = RGBQUAD{255, 255, 255, 0};
  const unsigned lineSize = image.scanLineSize();
  std::vector<uint8_t> line(lineSize);
  for (unsigned y = 0; y < height; ++y) {
    image.scanLines(line.data(), y, 1);
    // createRasterFile also sends lines a few bytes shorter than the width needs, so the byte
    // index is checked too: with 2 bytes and a width of 20 the loop stops at x = 16.
    for (unsigned x = 0; x < width && x / 8 < lineSize; ++x) {
      const bool set = (line[x / 8] >> (7 - x % 8)) & 1;
      // A set bit becomes index 0, black, and a clear one index 1, white; the image's own colours
      // play no part.
      BYTE index = set ? 0 : 1;
      FreeImage_SetPixelIndex(bitmap.get(), x, y, &index);
    }
  }
  return saveFailed(rotated(std::move(bitmap), angleRadians), fileName);
}

bool exportPaletteRaster(const RasterImagePixels& image, const OdString& fileName, unsigned width, unsigned height,
                         bool transparency, double angleRadians)
{
  Bitmap bitmap(FreeImage_Allocate(int(width), int(height), 8));
  if (!bitmap)
    return saveFailed(Bitmap(), fileName);
  RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
  const unsigned n = image.numColors();
  if (n > 2 && n <= 256) {
    for (unsigned i = 0; i < n; ++i) {
      // The low byte is blue, which RGBQUAD lists first: 0xFF8000 is stored as blue 0x00, green
      // 0x80, red 0xFF.
      const uint32_t c = image.color(i);
      palette[i] = RGBQUAD{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
    }
  } else if (image.paletteDataSize() > 0) {
    std::vector<uint8_t> data(image.paletteDataSize());
    image.paletteData(data.data());
    // The bitmap has 256 entries, whatever size the image claims.
    const size_t entries = std::min<size_t>(data.size() / 4, 256);
    // Raw entries are read as red, green, blue and a fourth byte, so red and blue change places
    // for RGBQUAD.
    for (size_t j = 0; j < entries; ++j)
      palette[j] = RGBQUAD{data[4 * j + 2], data[4 * j + 1], data[4 * j], data[4 * j + 3]};
  }
  const unsigned lineSize = image.scanLineSize();
  std::vector<uint8_t> line(lineSize);
  for (unsigned y = 0; y < height; ++y) {
    image.scanLines(line.data(), y, 1);
    for (unsigned x = 0; x < width && x < lineSize; ++x)
      FreeImage_SetPixelIndex(bitmap.get(), x, y, &line[x]);
  }
  if (transparency) {
    FreeImage_SetTransparent(bitmap.get(), TRUE);
    const int index = image.transparentColor();
    FreeImage_SetTransparentIndex(bitmap.get(), index >= 0 && index < 256 ? index : 0);
  }
  return saveFailed(rotated(std::move(bitmap), angleRadians), fileName);
}

bool exportTrueColorRaster(const RasterImagePixels& image, const OdString& fileName, unsigned width,
                           unsigned height, bool blueFirst, bool hasAlpha, double angleRadians, bool transparency)
{
  const unsigned bytesPerPixel = hasAlpha ? 4 : 3;
  // Dividing avoids a product that could overflow. At 3 bytes per pixel and a width of 100, a
  // 299-byte line gives 99 and is refused; a padded 304-byte line gives 101 and passes.
  const unsigned lineSize = image.scanLineSize();
  // A scan line shorter than its pixels would be read past its end.
  if (width > 0 && lineSize / bytesPerPixel < width)
    return saveFailed(Bitmap(), fileName);
  Bitmap bitmap(FreeImage_Allocate(int(width), int(height), hasAlpha ? 32 : 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                   FI_RGBA_BLUE_MASK));
  if (!bitmap)
    return saveFailed(Bitmap(), fileName);
  if (transparency)
    FreeImage_SetTransparent(bitmap.get(), TRUE);
  std::vector<uint8_t> line(std::max<size_t>(lineSize, size_t(4) * width));
  // Stays 255 for images without alpha, so of the two snaps below just the near-black one can
  // apply to them.
  BYTE alpha = 255;
  for (unsigned y = 0; y < height; ++y) {
    image.scanLines(line.data(), y, 1);
    for (unsigned x = 0; x < width; ++x) {
      const uint8_t* p = &line[size_t(x) * bytesPerPixel];
      BYTE red = blueFirst ? p[2] : p[0];
      BYTE green = p[1];
      BYTE blue = blueFirst ? p[0] : p[2];
      if (hasAlpha)
        alpha = p[3];
      // Near-white fully transparent pixels and near-black opaque ones are
      // snapped, so that their edges do not keep a tinted fringe.
      if (transparency && red >= 251 && green >= 251 && blue >= 251 && alpha == 0)
        red = green = blue = 255;
      else if (transparency && red <= 4 && green <= 4 && blue <= 4 && alpha == 255)
        red = green = blue = 0;
      RGBQUAD q{blue, green, red, alpha};
      FreeImage_SetPixelColor(bitmap.get(), x, y, &q);
    }
  }
  Bitmap turned = rotated(std::move(bitmap), angleRadians);
  if (turned) {
    static const FREE_IMAGE_QUANTIZE kModes[] = {FIQ_WUQUANT, FIQ_LFPQUANT, FIQ_NNQUANT};
    // Setting 1 picks kModes[0] and 3 picks kModes[2]; other values keep full colour.
    if (colorQuantizeMode >= 1 && colorQuantizeMode <= 3) {
      // The quantizer is given 24-bit pixels. A 32-bit bitmap is converted first, which drops its
      // alpha; source stays null for one that has 24 bits already.
      Bitmap source(FreeImage_GetBPP(turned.get()) == 24 ? nullptr : FreeImage_ConvertTo24Bits(turned.get()));
      // A null result, as the lossless method gives for more than 256 colours, is no failure: the
      // full-colour bitmap is saved below.
      if (Bitmap reduced{FreeImage_ColorQuantize(source ? source.get() : turned.get(), kModes[colorQuantizeMode - 1])})
        return saveFailed(std::move(reduced), fileName);
    }
  }
  return saveFailed(std::move(turned), fileName);
}

int createRasterFile(const RasterImagePixels& image, const OdString& fileName, unsigned& width, unsigned& height,
                     bool transparency, double angleRadians)
{
  traceOdString("Create Raster File", fileName);
  width = image.pixelWidth();
  height = image.pixelHeight();
  const RasterImagePixels::Format f = image.pixelFormat();
  const unsigned lineSize = image.scanLineSize();
  if (width == 0 || height == 0 || lineSize == 0)
    return 0;
  bool failed = false;
  // Up to 8 bits the colour count decides: two colours go out as black and white whatever the
  // depth, while a 4-bit image with 16 colours is logged and left out with result 0.
  if (f.bitsPerPixel <= 8) {
    if (image.numColors() == 2)
      failed = exportMonochromeRaster(image, fileName, width, height, angleRadians);
    else if (f.bitsPerPixel == 8)
      failed = exportPaletteRaster(image, fileName, width, height, transparency, angleRadians);
    else
      logMessage("Unknown Raster Format");
    return failed ? 1 : 0;
  }
  // Above 8 bits the line length is tried before the channel layout. For a width of 800, a
  // 100-byte line counts as 1 bit per pixel, an 800-byte one as palette indices, and 2400 bytes go
  // on to the layout tests. The slack of a few bytes takes in line padding, and signed values keep
  // s - 4 from wrapping round on very short lines.
  const long w8 = long(width / 8), w = long(width), s = long(lineSize);
  if (w8 >= s - 4 && w8 <= s + 4)
    failed = exportMonochromeRaster(image, fileName, width, height, angleRadians);
  else if (w >= s - 3 && w <= s + 3)
    failed = exportPaletteRaster(image, fileName, width, height, transparency, angleRadians);
  else if (isFormat(f, 24, 0, 8, 16, false))
    failed = exportTrueColorRaster(image, fileName, width, height, false, false, angleRadians, transparency);
  else if (isFormat(f, 32, 0, 8, 16, true))
    failed = exportTrueColorRaster(image, fileName, width, height, false, true, angleRadians, transparency);
  else if (isFormat(f, 24, 16, 8, 0, false))
    failed = exportTrueColorRaster(image, fileName, width, height, true, false, angleRadians, transparency);
  else if (isFormat(f, 32, 16, 8, 0, true))
    failed = exportTrueColorRaster(image, fileName, width, height, true, true, angleRadians, transparency);
  return failed ? 1 : 0;
}

bool findRasterSource(const OdString& sourceName, std::string& pngPath, bool& temporary,
                      const std::string& drawingPath, const std::string& outputPath, bool repository, int brightness,
                      const OdGiContext* context)
{
  temporary = false;
  const std::string name = odStringToUtf8(sourceName);
  const OdString drawing(drawingPath, CP_UTF_8);
  // The run's own search first (its reference folders by the file's name);
  // what it finds still has to be a file the drawing may reference.
  std::string found = odStringToUtf8(hostFindFile(context, sourceName));
  if (!found.empty() && !isReferencedImageAllowed(found, drawing))
    found.clear();
  ImageLookupMiss miss;
  if (found.empty())
    logMessageString("imageFileName", name);
  if (found.empty() && !findReferencedImage(name, found, repository, drawing, &miss)) {
    logMessageString(miss.message.c_str(), miss.value);
    // A picture missing from the output is an error the run's owner must
    // hear of, as is every input file that cannot be found.
    logCriticalError("Raster File Not found", name);
    return false;
  }
  const bool adjusted = brightness != 50;
  if (getLowerExtension(found) == ".png" && !adjusted) {
    pngPath = found;
    return true;
  }
  std::string folder, base, extension;
  const bool hasExtension = splitPath(outputPath, folder, base, extension);
  // For an output plan.pdf and a counter at 2 the copy is named plan__3.png; an output path
  // without extension is used whole.
  const std::string stem = hasExtension ? folder + base : outputPath;
  const std::string target = stem + "__" + std::to_string(++sinkImageFileCounter) + ".png";
  // Converted to PNG, as bright as the drawing and the run ask: a copy made
  // lighter or darker, never the drawing's own file.
  if (ConvertToPNG(found, target, brightness) != 0)
    return false;
  // Raised after the conversion has succeeded, so true means that pngPath names a copy made here,
  // not a source file.
  temporary = true;
  pngPath = target;
  return true;
}
