// A raster image read from an image file (through FreeImage) when its
// pixels are first asked for. Until then, and when the file cannot be
// read, the image has the size it was announced with, so that whoever only
// places images never pays for decoding them.
#pragma once

#include <memory>

#include "OdGiGeometry.h"

class OdGiRasterImageFile : public OdGiRasterImage
{
public:
  // Files of more pixels than this are not decoded (the size comes from
  // the file).
  static constexpr OdUInt64 kMaxPixels = OdUInt64(1) << 26;

  // sourceName is the name the drawing gives, path the file found for it
  // (empty: none); width and height the size the drawing announces.
  OdGiRasterImageFile(const OdString& sourceName, const OdString& path, OdUInt32 width, OdUInt32 height);
  ~OdGiRasterImageFile() override;

  // The file's size once it is decoded, else the announced one.
  OdUInt32 pixelWidth() const override;
  OdUInt32 pixelHeight() const override;
  OdUInt32 colorDepth() const override { return 32; }
  // 0xRRGGBB; 0 outside the image or without pixels.
  OdUInt32 pixelAt(OdUInt32 x, OdUInt32 y) const override;
  // Alpha of a pixel (255 opaque).
  OdUInt8 alphaAt(OdUInt32 x, OdUInt32 y) const;
  OdString sourceFileName() const override { return m_sourceName; }
  // Whether the alpha of the pixels shows what lies below (off: opaque).
  void setTransparent(bool on) { m_transparent = on; }
  bool isTransparent() const { return m_transparent; }
  // How the image is shown, each 0 to 100: brightness and contrast (50
  // leave the pixels as they are) and fade towards the background (0 none).
  // Values outside are brought within.
  void setAdjustments(int brightness, int contrast, int fade);
  int brightness() const { return m_brightness; }
  int contrast() const { return m_contrast; }
  int fade() const { return m_fade; }
  bool hasPixels() const override;
  // Why the pixels could not be had (empty when they could or were not
  // asked for yet).
  OdString loadError() const;

  // The decoded pixels (opaque outside the decoder).
  struct Pixels;

private:
  const Pixels& pixels() const;

  OdString m_sourceName;
  OdString m_path;
  OdUInt32 m_width, m_height;
  bool m_transparent = false;
  int m_brightness = 50, m_contrast = 50, m_fade = 0;
  mutable std::unique_ptr<Pixels> m_pixels;
};

// The image type FreeImage reads files of an extension by (given without
// its dot, in any case); -1 for an extension it reads nothing by.
int odGiImageFileType(const OdString& extension);
// The image file at `path` with the size its header gives, its pixels
// decoded when first asked for; null when the file is no image that can be
// read or holds no pixels. Only the header is read here.
std::shared_ptr<OdGiRasterImageFile> odGiOpenImageFile(const OdString& path);
