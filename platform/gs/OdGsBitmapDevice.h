// The bitmap device (module "WinBitmap.txv"): renders its views
// anti-aliased into an image with Cairo. Set the output rectangle with
// onSize, the property "BitPerPixel" (8, 24 or 32), palette and background;
// after update the property "RasterImage" holds the image. At 8 bits each
// pixel is the index of the logical palette's colour nearest to it.
#pragma once

#include <vector>

#include "OdGsDevice.h"
#include "OdRxModule.h"

// A rendered image: rows from the top, 1 (8 bits: a palette index), 3 (24
// bits) or 4 (32 bits: red, green, blue, alpha) bytes a pixel.
class OdGsRasterImage : public OdRxObject, public OdGiRasterImage
{
  RX_DECLARE_BUILTIN_MEMBERS(OdGsRasterImage)

public:
  // Any depth but 8 and 32 makes a 24-bit image. An 8-bit one starts with
  // a black palette of 256 colours.
  static OdSmartPtr<OdGsRasterImage> create(OdUInt32 width, OdUInt32 height, OdUInt32 bitsPerPixel);
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_bpp; }
  // 0xRRGGBB (at 8 bits the palette's colour); 0 outside the image.
  OdUInt32 pixelAt(OdUInt32 x, OdUInt32 y) const override;
  // The palette of an 8-bit image (ODRGB values; empty at other depths).
  const std::vector<ODCOLORREF>& palette() const { return m_palette; }
  // Entries past 256 are ignored, missing ones black; nothing at other
  // depths.
  void setPalette(const ODCOLORREF* colors, int count);
  OdUInt32 paletteDataSize() const override { return OdUInt32(m_palette.size() * 4); }
  void paletteData(OdUInt8* bytes) const override;
  void scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const override;
  const OdUInt8* scanLine(OdUInt32 y) const { return m_pixels.data() + size_t(y) * rowBytes(); }
  OdUInt8* scanLine(OdUInt32 y) { return m_pixels.data() + size_t(y) * rowBytes(); }
  size_t rowBytes() const { return size_t(m_width) * (m_bpp / 8); }

protected:
  OdGsRasterImage() = default;

private:
  OdUInt32 m_width = 0, m_height = 0, m_bpp = 24;
  std::vector<OdUInt8> m_pixels;
  std::vector<ODCOLORREF> m_palette;
};
typedef OdSmartPtr<OdGsRasterImage> OdGsRasterImagePtr;

class OdGsBitmapDevice : public OdGsBaseVectorizeDevice
{
public:
  // Images larger than this many pixels are refused (update reports no
  // image): the size comes from settings and drawings.
  static constexpr OdUInt64 kMaxPixels = OdUInt64(1) << 28;

  static OdGsDevicePtr createObject();
  ~OdGsBitmapDevice() override;

  OdGsViewPtr createView(const OdGsClientViewInfo* pViewInfo = nullptr,
                         bool enableLayerVisibilityPerView = false) override;
  void update(OdGsDCRect* pUpdatedRect = nullptr) override;
  // Line weights (hundredths of a millimetre) to pixels: dots per inch of
  // the output (default 96). Line weights below one pixel draw one pixel.
  void setLineWeightDpi(double dpi);
  // Whether line weights are drawn (else every line is one pixel).
  void setLineWeightDisplay(bool on) { m_lineWeights = on; }
  // The image of the last update, or null.
  OdGsRasterImagePtr rasterImage() const { return m_image; }

protected:
  OdGsBitmapDevice();

private:
  class Renderer;
  friend class Renderer;
  // The render (Cairo's premultiplied ARGB over an opaque background) as
  // indices of the image's palette.
  static void mapToPalette(const unsigned char* data, int stride, OdGsRasterImage& image);
  Renderer* m_pRenderer = nullptr;
  double m_dpi = 96.0;
  bool m_lineWeights = true;
  OdGsRasterImagePtr m_image;
};

// A module that makes devices.
class OdGsBaseModule : public OdRxModule
{
public:
  virtual OdGsDevicePtr createDevice() = 0;
};

// Enters the bitmap device module under "WinBitmap.txv" in the static
// module table (harmless when repeated).
void odgsRegisterBitmapModule();
