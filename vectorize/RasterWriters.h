#pragma once
// PNG files from the pixels of raster images that drawings carry without a
// file, and the PNG behind an image's source file name.

#include <cstdint>
#include <string>
#include <vector>

#include "OdString.h"

struct FIBITMAP;
class OdGiContext;

// What the writers need of a raster image: the questions the platform's
// raster images answer. Scan lines are numbered as the image stores them.
class RasterImagePixels
{
public:
  virtual ~RasterImagePixels() = default;
  virtual unsigned pixelWidth() const = 0;
  virtual unsigned pixelHeight() const = 0;
  virtual unsigned scanLineSize() const = 0;
  // Bit offsets and counts of red, green, blue and alpha, and bits per pixel.
  struct Format
  {
    uint8_t redOffset = 0, redBits = 0, greenOffset = 0, greenBits = 0, blueOffset = 0, blueBits = 0;
    uint8_t alphaOffset = 0, alphaBits = 0, bitsPerPixel = 0;
  };
  virtual Format pixelFormat() const = 0;
  virtual unsigned numColors() const = 0;
  virtual uint32_t color(unsigned index) const = 0;      // 0xRRGGBB
  virtual unsigned paletteDataSize() const = 0;          // bytes, 4 per entry
  virtual void paletteData(uint8_t* bytes) const = 0;
  virtual int transparentColor() const = 0;              // -1 for none
  virtual void scanLines(uint8_t* bytes, unsigned firstLine, unsigned count) const = 0;
};

// Colour reduction of true-colour PNGs: 1 Wu, 2 fast lossless, 3 NeuQuant,
// others none. The process-wide quantizer setting under this floor's name.
extern int& colorQuantizeMode;

// 0 when a writer saved the file or no writer suits the image; non-zero when
// saving failed. Width and height are set to the image's size.
int createRasterFile(const RasterImagePixels& image, const OdString& fileName, unsigned& width, unsigned& height,
                     bool transparency, double angleRadians);
// true when saving failed.
bool exportMonochromeRaster(const RasterImagePixels& image, const OdString& fileName, unsigned width,
                            unsigned height, double angleRadians);
bool exportPaletteRaster(const RasterImagePixels& image, const OdString& fileName, unsigned width, unsigned height,
                         bool transparency, double angleRadians);
bool exportTrueColorRaster(const RasterImagePixels& image, const OdString& fileName, unsigned width,
                           unsigned height, bool blueFirst, bool hasAlpha, double angleRadians, bool transparency);
// 0, or -2000 when the PNG could not be written (no partial file is left).
int16_t savePngBitmap(const OdString& fileName, FIBITMAP* bitmap, int format, int flags);

// The PNG for an image's source name: the file the drawing's host services
// find for it (given a drawing context), else the one found inside the
// drawing's folder or the reference folders (see findReferencedImage); in
// both cases only a file the drawing may reference. Converted in
// this process into the output folder as <output base>__<n>.png when it is
// no PNG (temporary then true). A brightness other than 50 (the image's
// own, -100..100) makes that copy lighter or darker, for PNG sources too.
bool findRasterSource(const OdString& sourceName, std::string& pngPath, bool& temporary,
                      const std::string& drawingPath, const std::string& outputPath, bool repository,
                      int brightness = 50, const OdGiContext* context = nullptr);
extern int sinkImageFileCounter;
