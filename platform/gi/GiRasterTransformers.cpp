// Two-colour and tint wrappers over a raster image: each pixel and palette
// entry is read from the wrapped image and recoloured on the way out.
#include <algorithm>
#include <vector>

#include "OdGiRasterTransformers.h"

namespace
{
// Weighted brightness times 100, from 0 to 25500 for white; used only to compare two colours, so
// it is never scaled back.
OdUInt32 luminance(OdUInt32 rgb)
{
  return 30 * ((rgb >> 16) & 0xFF) + 59 * ((rgb >> 8) & 0xFF) + 11 * (rgb & 0xFF);
}

void putEntry(OdUInt8* at, OdUInt32 rgb)
{
  at[0] = OdUInt8(rgb);
  at[1] = OdUInt8(rgb >> 8);
  at[2] = OdUInt8(rgb >> 16);
  at[3] = 0;
}

// Masks to the low byte, so callers may pass a shifted colour with higher channels still in it.
// Adding 0.5 rounds: 201 * 0.5 + 0.5 gives 101.
OdUInt32 channel(OdUInt32 value, double factor)
{
  const double scaled = double(value & 0xFF) * factor + 0.5;
  return static_cast<OdUInt32>(std::clamp(scaled, 0.0, 255.0));
}

// Written so that NaN, which fails the first comparison, becomes 0.
double unit(double value) { return value >= 0.0 ? (value <= 1.0 ? value : 1.0) : 0.0; }
} // namespace

// Accepts only images with an 8-byte palette, two entries of four bytes. A refusal returns before
// any member changes, so an earlier image stays in use.
OdResult OdGiBitonalRasterTransformer::setOriginal(const std::shared_ptr<const OdGiRasterImage>& image,
                                                   OdUInt32 firstColor, OdUInt32 secondColor, bool transparent)
{
  if (!image || image->paletteDataSize() != 8)
    return eNotApplicable;
  OdUInt8 palette[8] = {};
  image->paletteData(palette);
  for (int i = 0; i < 2; ++i)
    m_entry[i] = (OdUInt32(palette[4 * i + 2]) << 16) | (OdUInt32(palette[4 * i + 1]) << 8) | palette[4 * i];
  // With equal luminance entry 0 counts as the darker one.
  m_darker = luminance(m_entry[1]) < luminance(m_entry[0]) ? 1 : 0;
  m_original = image;
  m_first = firstColor & 0xFFFFFF;
  m_second = secondColor & 0xFFFFFF;
  m_transparent = transparent;
  return eOk;
}

bool OdGiBitonalRasterTransformer::isDarkerPixel(OdUInt32 x, OdUInt32 y) const
{
  // Compares colours, not indexes, so two equal entries make every pixel darker. Callers check
  // m_original first.
  return (m_original->pixelAt(x, y) & 0xFFFFFF) == m_entry[m_darker];
}

bool OdGiBitonalRasterTransformer::isTransparentAt(OdUInt32 x, OdUInt32 y) const
{
  return m_original && m_transparent && !isDarkerPixel(x, y);
}

OdUInt32 OdGiBitonalRasterTransformer::pixelAt(OdUInt32 x, OdUInt32 y) const
{
  if (!m_original)
    return 0;
  return isDarkerPixel(x, y) ? m_first : m_second;
}

void OdGiBitonalRasterTransformer::paletteData(OdUInt8* bytes) const
{
  if (!m_original || !bytes)
    return;
  // The new colours keep the places of the old entries, so the indexes scanLines passes through
  // unchanged still pick the right one.
  putEntry(bytes + 4 * m_darker, m_first);
  putEntry(bytes + 4 * (1 - m_darker), m_second);
}

void OdGiBitonalRasterTransformer::scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const
{
  // The rows hold palette indexes: only the palette changes colour.
  if (m_original)
    m_original->scanLines(bytes, first, count);
}

// Factors are limited to 0..1, so a tint can darken a channel but never brighten it.
OdResult OdGiTintRasterTransformer::setOriginal(const std::shared_ptr<const OdGiRasterImage>& image, double red,
                                                double green, double blue)
{
  if (!image)
    return eNotApplicable;
  m_original = image;
  m_red = unit(red);
  m_green = unit(green);
  m_blue = unit(blue);
  return eOk;
}

OdUInt32 OdGiTintRasterTransformer::tint(OdUInt32 rgb) const
{
  // For 0xFF8040 with factors 1, 0.5 and 0 the channels become 255, 64 and 0, giving 0xFF4000.
  return (channel(rgb >> 16, m_red) << 16) | (channel(rgb >> 8, m_green) << 8) | channel(rgb, m_blue);
}

OdUInt32 OdGiTintRasterTransformer::pixelAt(OdUInt32 x, OdUInt32 y) const
{
  return m_original ? tint(m_original->pixelAt(x, y) & 0xFFFFFF) : 0;
}

OdUInt32 OdGiTintRasterTransformer::paletteEntryCount() const
{
  if (!m_original)
    return 0;
  const OdUInt32 size = m_original->paletteDataSize();
  const OdUInt32 claimed = OdGiRasterImageLayout::paletteEntryCountOf(*m_original);
  // The claimed count stands if each entry gets at least three bytes: 1024 bytes for 256 entries
  // do, 256 bytes for 256 do not and count as 85.
  return claimed && size / claimed >= 3 ? claimed : size / 3;
}

void OdGiTintRasterTransformer::paletteData(OdUInt8* bytes) const
{
  if (!m_original || !bytes)
    return;
  const OdUInt32 size = m_original->paletteDataSize();
  const OdUInt32 claimed = OdGiRasterImageLayout::paletteEntryCountOf(*m_original);
  // An entry takes the bytes the claimed count gives it; a count the
  // palette cannot hold with colours is bounded to entries of three bytes,
  // and entries no pixel can index are left as they are.
  const OdUInt32 entries = OdGiRasterImageLayout::usablePaletteEntriesOf(*m_original);
  // 1024 bytes for 256 entries step by 4, 768 bytes by 3. Division by a claimed count of 0 is
  // avoided.
  const OdUInt32 claimedStep = claimed ? size / claimed : 0;
  const OdUInt32 step = claimedStep >= 3 ? claimedStep : 3;
  // The whole palette is copied first and then tinted in place, so fourth bytes and entries beyond
  // the loop keep the original's values.
  m_original->paletteData(bytes);
  // Red comes first where the first channel starts the pixel, else last.
  const bool redFirst = OdGiRasterImageLayout::pixelFormatOf(*m_original).firstOffset == 0;
  const int r = redFirst ? 0 : 2, b = redFirst ? 2 : 0;
  for (OdUInt32 k = 0, at = 0; k < entries; ++k, at += step)
  {
    const OdUInt32 rgb = (OdUInt32(bytes[at + r]) << 16) | (OdUInt32(bytes[at + 1]) << 8) | bytes[at + b];
    const OdUInt32 tinted = tint(rgb);
    bytes[at + b] = OdUInt8(tinted);
    bytes[at + 1] = OdUInt8(tinted >> 8);
    bytes[at + r] = OdUInt8(tinted >> 16);
  }
}

OdGiRasterImageLayout::PixelFormat OdGiTintRasterTransformer::pixelFormat() const
{
  // Must agree with scanLines: at 24 and 32 bits the rows come from the base class, not from the
  // original, so the original's channel order does not apply.
  const OdUInt32 depth = colorDepth();
  if (!m_original || depth == 24 || depth == 32)
    return OdGiRasterImageLayout::defaultPixelFormat(depth);
  return OdGiRasterImageLayout::pixelFormatOf(*m_original);
}

void OdGiTintRasterTransformer::scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const
{
  if (!m_original)
    return;
  const OdUInt32 depth = m_original->colorDepth();
  if (depth != 24 && depth != 32)
  {
    // Palette indexes: the palette carries the tint.
    m_original->scanLines(bytes, first, count);
    return;
  }
  // True-colour rows hold the colours themselves, so passing the original's rows through would
  // lose the tint.
  OdGiRasterImage::scanLines(bytes, first, count);
}
