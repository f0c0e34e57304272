// How a raster image lays out its palette and its pixels, for an image
// that holds them otherwise than every raster image does by default:
// four bytes a palette entry (blue, green, red, 0) and pixels of blue,
// green and red (and alpha at 32 bits), colorDepth() bits each. An image
// that holds them otherwise derives from this as well and says so.
#pragma once

#include "OdGiGeometry.h"

class OdGiRasterImageLayout
{
public:
  // Where the colours of a pixel of an image without a palette lie within
  // its bits: the first, second and third colour channel and alpha, each
  // as a bit offset from the pixel's first bit and a bit count, then the
  // bits a pixel takes. The first channel is the low byte of a colour
  // value (red), the third its high byte (blue).
  struct PixelFormat
  {
    OdUInt8 firstOffset = 16, firstCount = 8;
    OdUInt8 secondOffset = 8, secondCount = 8;
    OdUInt8 thirdOffset = 0, thirdCount = 8;
    OdUInt8 alphaOffset = 24, alphaCount = 0;
    OdUInt8 bitsPerPixel = 0;
  };

  virtual ~OdGiRasterImageLayout() = default;
  // How many entries the palette holds; each takes paletteDataSize()
  // divided by that many bytes, its first three bytes a colour.
  virtual OdUInt32 paletteEntryCount() const = 0;
  virtual PixelFormat pixelFormat() const = 0;

  // What `image` answers, or the default layout when it says nothing.
  static OdUInt32 paletteEntryCountOf(const OdGiRasterImage& image)
  {
    const OdGiRasterImageLayout* layout = dynamic_cast<const OdGiRasterImageLayout*>(&image);
    return layout ? layout->paletteEntryCount() : image.paletteDataSize() / 4;
  }
  // The entries of `image`'s palette that can be looked up and hold a
  // colour: a pixel indexes at most 256, and an entry takes at least three
  // bytes, however many entries the image claims.
  static OdUInt32 usablePaletteEntriesOf(const OdGiRasterImage& image)
  {
    OdUInt32 n = paletteEntryCountOf(image);
    if (n > 256)
      n = 256;
    const OdUInt32 fit = image.paletteDataSize() / 3;
    return n < fit ? n : fit;
  }
  static PixelFormat pixelFormatOf(const OdGiRasterImage& image)
  {
    if (const OdGiRasterImageLayout* layout = dynamic_cast<const OdGiRasterImageLayout*>(&image))
      return layout->pixelFormat();
    return defaultPixelFormat(image.colorDepth());
  }
  static PixelFormat defaultPixelFormat(OdUInt32 colorDepth)
  {
    PixelFormat f;
    f.alphaCount = colorDepth == 32 ? 8 : 0;
    f.bitsPerPixel = static_cast<OdUInt8>(colorDepth);
    return f;
  }
};
