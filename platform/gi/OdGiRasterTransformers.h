// Wrappers that show an image in other colours without copying its pixels:
// a two-colour image in two chosen colours, and any image tinted. Each holds
// the image it wraps by reference and reads it afresh on every pixel.
#pragma once

#include <memory>

#include "OdGiGeometry.h"
#include "OdGiRasterImageLayout.h"
#include "OdResult.h"

// A parameter a drawing hands an image it made (what the value means is the
// consumer's: 0 until set).
class OdGiRasterImageParam
{
public:
  virtual ~OdGiRasterImageParam() = default;
  void setImageSource(OdInt32 value) { m_imageSource = value; }
  OdInt32 imageSource() const { return m_imageSource; }

private:
  OdInt32 m_imageSource = 0;
};

// A two-colour image shown in two colours: of the image's two palette
// entries the darker one (luminance 30 R + 59 G + 11 B; the first entry on
// a tie) is shown in the first colour, the lighter one in the second; with
// the transparency switch on the lighter entry is transparent. Colours are
// 0xRRGGBB.
class OdGiBitonalRasterTransformer : public OdGiRasterImage, public OdGiRasterImageParam
{
public:
  // eNotApplicable, nothing kept, for no image or one whose palette does
  // not hold exactly two entries.
  OdResult setOriginal(const std::shared_ptr<const OdGiRasterImage>& image, OdUInt32 firstColor,
                       OdUInt32 secondColor, bool transparent);
  const OdGiRasterImage* original() const { return m_original.get(); }
  OdUInt32 firstColor() const { return m_first; }
  OdUInt32 secondColor() const { return m_second; }
  bool isTransparent() const { return m_transparent; }
  // The palette entry (0 or 1) shown in the first colour.
  OdUInt32 darkerEntry() const { return m_darker; }
  // Whether the pixel is the lighter entry while the switch is on.
  bool isTransparentAt(OdUInt32 x, OdUInt32 y) const;

  OdUInt32 pixelWidth() const override { return m_original ? m_original->pixelWidth() : 0; }
  OdUInt32 pixelHeight() const override { return m_original ? m_original->pixelHeight() : 0; }
  OdUInt32 colorDepth() const override { return m_original ? m_original->colorDepth() : 0; }
  OdUInt32 pixelAt(OdUInt32 x, OdUInt32 y) const override;
  OdString sourceFileName() const override { return m_original ? m_original->sourceFileName() : OdString(); }
  OdUInt32 paletteDataSize() const override { return m_original ? 8 : 0; }
  // The two entries recoloured (blue, green, red, 0 each).
  void paletteData(OdUInt8* bytes) const override;
  OdUInt32 scanLineSize() const override { return m_original ? m_original->scanLineSize() : 0; }
  void scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const override;

private:
  bool isDarkerPixel(OdUInt32 x, OdUInt32 y) const;
  std::shared_ptr<const OdGiRasterImage> m_original;
  OdUInt32 m_first = 0, m_second = 0xFFFFFF;
  OdUInt32 m_entry[2] = {0, 0};
  OdUInt32 m_darker = 0;
  bool m_transparent = false;
};

// An image tinted: each channel multiplied by the tint's (0 to 1).
class OdGiTintRasterTransformer : public OdGiRasterImage, public OdGiRasterImageParam, public OdGiRasterImageLayout
{
public:
  // eNotApplicable for no image; channels are brought within 0 to 1.
  OdResult setOriginal(const std::shared_ptr<const OdGiRasterImage>& image, double red, double green, double blue);
  const OdGiRasterImage* original() const { return m_original.get(); }
  double red() const { return m_red; }
  double green() const { return m_green; }
  double blue() const { return m_blue; }
  // 0xRRGGBB tinted.
  OdUInt32 tint(OdUInt32 rgb) const;

  OdUInt32 pixelWidth() const override { return m_original ? m_original->pixelWidth() : 0; }
  OdUInt32 pixelHeight() const override { return m_original ? m_original->pixelHeight() : 0; }
  OdUInt32 colorDepth() const override { return m_original ? m_original->colorDepth() : 0; }
  OdUInt32 pixelAt(OdUInt32 x, OdUInt32 y) const override;
  OdString sourceFileName() const override { return m_original ? m_original->sourceFileName() : OdString(); }
  OdUInt32 paletteDataSize() const override { return m_original ? m_original->paletteDataSize() : 0; }
  // The count the original's bytes, handed on whole, are laid out for: the
  // claimed one while its entries take three bytes or more, else entries of
  // three bytes (as paletteData steps), so size over count is an entry's size.
  OdUInt32 paletteEntryCount() const override;
  // Tinted true colours are laid out anew (blue, green, red); palette
  // entries keep the original's order of channels.
  PixelFormat pixelFormat() const override;
  void paletteData(OdUInt8* bytes) const override;
  OdUInt32 scanLineSize() const override { return m_original ? m_original->scanLineSize() : 0; }
  void scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const override;

private:
  std::shared_ptr<const OdGiRasterImage> m_original;
  double m_red = 1.0, m_green = 1.0, m_blue = 1.0;
};
