// A raster image whose pixels are all in memory, rows kept as a
// device-independent bitmap keeps them: bottom row first, each row padded to
// four bytes, 1, 4 or 8 bits of palette index a pixel or 24 or 32 bits of
// blue, green, red (and a fourth byte).
#pragma once

#include <memory>
#include <vector>

#include "OdGiGeometry.h"

class OdGiRasterImagePixels : public OdGiRasterImage
{
public:
  // Images of more pixels than this are refused (a stored size may claim
  // far more than memory holds).
  static constexpr OdUInt64 kMaxPixels = OdUInt64(100) * 1000 * 1000;

  // A blank image (every byte 0). `palette` holds one 0xRRGGBB colour an
  // entry and is used only at depths up to 8. Null for a depth other than
  // 1, 4, 8, 24 or 32, a width or height of 0, or more than kMaxPixels.
  static std::shared_ptr<OdGiRasterImagePixels> create(OdUInt32 width, OdUInt32 height, OdUInt32 depth,
                                                       const std::vector<OdUInt32>& palette = {});

  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_depth; }
  // 0xRRGGBB of the pixel, row y counted from the top; 0 outside the image
  // and for a palette index past the palette.
  OdUInt32 pixelAt(OdUInt32 x, OdUInt32 y) const override;
  OdUInt32 paletteDataSize() const override { return static_cast<OdUInt32>(m_palette.size() * 4); }
  void paletteData(OdUInt8* bytes) const override;
  OdUInt32 scanLineSize() const override { return m_rowSize; }
  void scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const override;

  // The palette index (depths up to 8) or the stored colour value (blue in
  // the low byte) of a pixel, row y from the top; 0 outside the image.
  OdUInt32 pixelValue(OdUInt32 x, OdUInt32 y) const;
  // Row `row` counted from the bottom, scanLineSize() bytes; null outside.
  OdUInt8* scanLine(OdUInt32 row);
  const OdUInt8* scanLine(OdUInt32 row) const;
  const std::vector<OdUInt32>& palette() const { return m_palette; }

private:
  OdGiRasterImagePixels() = default;
  OdUInt32 m_width = 0, m_height = 0, m_depth = 0, m_rowSize = 0;
  std::vector<OdUInt32> m_palette;
  std::vector<OdUInt8> m_bits;
};

// Reads an uncompressed Windows bitmap (file header and 40-byte info
// header; 1, 4, 8, 24 or 32 bits a pixel, rows bottom first or top first)
// from `bytes`. Null, with the reason in `error` when given, for anything
// else: a short or inconsistent stream, compression, a size of 0 or more
// than OdGiRasterImagePixels::kMaxPixels.
std::shared_ptr<OdGiRasterImagePixels> odGiReadBitmap(const OdUInt8* bytes, std::size_t size,
                                                      OdString* error = nullptr);
