#include "OdCmEntityColor.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cmath>

#include "OdError.h"

namespace
{
// The palette of colour numbers. Numbers 10 to 249 are 24 hues 15 degrees
// apart, each in five brightness steps at full and at half saturation;
// components are truncated, which is how the published table was made.
std::array<OdUInt32, 256> makePalette()
{
  std::array<OdUInt32, 256> p{};
  const OdUInt32 fixed[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                              0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  for (int i = 0; i < 10; ++i)
    p[i] = fixed[i];
  const double brightness[5] = {255.0, 204.0, 153.0, 127.0, 76.0};
  for (int i = 10; i < 250; ++i)
  {
    const int hue = (i - 10) / 10;
    const int step = (i - 10) % 10;
    const double top = brightness[step / 2];
    const double bottom = (step % 2 == 0) ? 0.0 : top * 0.5;
    const double h = hue * 15.0;
    const int sector = int(h / 60.0);
    const double f = (h - sector * 60.0) / 60.0;
    const double rising = bottom + (top - bottom) * f;
    const double falling = bottom + (top - bottom) * (1.0 - f);
    double r = 0, g = 0, b = 0;
    switch (sector)
    {
    case 0: r = top; g = rising; b = bottom; break;
    case 1: r = falling; g = top; b = bottom; break;
    case 2: r = bottom; g = top; b = rising; break;
    case 3: r = bottom; g = falling; b = top; break;
    case 4: r = rising; g = bottom; b = top; break;
    default: r = top; g = bottom; b = falling; break;
    }
    p[i] = (OdUInt32(std::floor(r)) << 16) | (OdUInt32(std::floor(g)) << 8) | OdUInt32(std::floor(b));
  }
  const OdUInt32 greys[6] = {51, 91, 132, 173, 214, 255};
  for (int i = 0; i < 6; ++i)
    p[250 + i] = (greys[i] << 16) | (greys[i] << 8) | greys[i];
  return p;
}

const std::array<OdUInt32, 256>& palette()
{
  static const std::array<OdUInt32, 256> table = makePalette();
  return table;
}

bool isMethod(OdUInt32 code)
{
  return code >= 0xC0 && code <= 0xC8 && code != 0xC6;
}
} // namespace

OdUInt32 OdCmEntityColor::lookUpRGB(OdUInt8 colorIndex)
{
  return palette()[colorIndex];
}

namespace
{
OdUInt8 nearestACI(OdUInt8 red, OdUInt8 green, OdUInt8 blue)
{
  // Through a plain pointer: the search runs 255 times per colour, and
  // the checked element access of an unoptimised build costs more than
  // the arithmetic.
  const OdUInt32* p = palette().data();
  int best = 1;
  long bestDist = -1;
  for (int i = 1; i < 256; ++i)
  {
    const long dr = long((p[i] >> 16) & 0xFF) - red;
    const long dg = long((p[i] >> 8) & 0xFF) - green;
    const long db = long(p[i] & 0xFF) - blue;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || d < bestDist)
    {
      best = i;
      bestDist = d;
      if (d == 0)
        break;
    }
  }
  return OdUInt8(best);
}

// The answers of recent searches: every true colour of a drawing asks for
// its colour number, the drawings use few colours and each search walks
// the palette. A slot holds the colour in its high 24 bits and the answer
// (never 0) in its low 8, 0 while empty; one word, so threads asking at
// once see a whole entry or none.
constexpr std::size_t kRecentSlots = 4096;
std::array<std::atomic<OdUInt32>, kRecentSlots> g_recent{};
} // namespace

OdUInt8 OdCmEntityColor::lookUpACI(OdUInt8 red, OdUInt8 green, OdUInt8 blue)
{
  const OdUInt32 rgb = (OdUInt32(red) << 16) | (OdUInt32(green) << 8) | OdUInt32(blue);
  std::atomic<OdUInt32>& slot = g_recent[(rgb * 2654435761u >> 20) % kRecentSlots];
  const OdUInt32 seen = slot.load(std::memory_order_relaxed);
  if (seen != 0 && (seen >> 8) == rgb)
    return OdUInt8(seen & 0xFF);
  const OdUInt8 aci = nearestACI(red, green, blue);
  slot.store((rgb << 8) | aci, std::memory_order_relaxed);
  return aci;
}

void OdCmEntityColor::setColorMethod(ColorMethod method)
{
  const OdUInt32 code = OdUInt32(method);
  if (!isMethod(code))
    throw OdError(eInvalidInput);
  switch (method)
  {
  case kByACI:
  case kByPen:
  case kByDgnIndex:
    m_value = (code << 24) | (m_value & 0xFFFF);
    break;
  case kForeground:
    m_value = (OdUInt32(kByACI) << 24) | kACIforeground;
    break;
  default:
    m_value = code << 24;
    break;
  }
}

void OdCmEntityColor::setColor(OdUInt32 value)
{
  const OdUInt32 code = value >> 24;
  if (!isMethod(code))
    throw OdError(eInvalidInput);
  const OdUInt32 saved = m_value;
  setColorMethod(ColorMethod(code));
  switch (ColorMethod(code))
  {
  case kByColor:
    m_value = (code << 24) | (value & 0xFFFFFF);
    break;
  case kByACI:
    try
    {
      setColorIndex(OdInt16(value & 0xFFFF));
    }
    catch (...)
    {
      m_value = saved;
      throw;
    }
    break;
  case kByPen:
  case kByDgnIndex:
    m_value = (code << 24) | (value & 0xFFFF);
    break;
  default:
    break;
  }
}

void OdCmEntityColor::setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue)
{
  m_value = (OdUInt32(kByColor) << 24) | (OdUInt32(red) << 16) | (OdUInt32(green) << 8) | blue;
}

void OdCmEntityColor::setRed(OdUInt8 red)
{
  if (!isByColor())
    throw OdError(eNotApplicable);
  m_value = (m_value & 0xFF00FFFF) | (OdUInt32(red) << 16);
}

void OdCmEntityColor::setGreen(OdUInt8 green)
{
  if (!isByColor())
    throw OdError(eNotApplicable);
  m_value = (m_value & 0xFFFF00FF) | (OdUInt32(green) << 8);
}

void OdCmEntityColor::setBlue(OdUInt8 blue)
{
  if (!isByColor())
    throw OdError(eNotApplicable);
  m_value = (m_value & 0xFFFFFF00) | blue;
}

namespace
{
OdUInt32 componentsOf(OdUInt32 value)
{
  switch (value >> 24)
  {
  case OdCmEntityColor::kByColor:
    return value & 0xFFFFFF;
  case OdCmEntityColor::kByACI:
  case OdCmEntityColor::kByDgnIndex:
    // Only the 256 palette numbers have components; larger indexes name
    // colours the palette does not hold.
    return (value & 0xFFFF) < 256 ? OdCmEntityColor::lookUpRGB(OdUInt8(value & 0xFF)) : 0;
  default:
    return 0;
  }
}
} // namespace

OdUInt8 OdCmEntityColor::red() const { return OdUInt8(componentsOf(m_value) >> 16); }
OdUInt8 OdCmEntityColor::green() const { return OdUInt8(componentsOf(m_value) >> 8); }
OdUInt8 OdCmEntityColor::blue() const { return OdUInt8(componentsOf(m_value)); }

OdInt16 OdCmEntityColor::colorIndex() const
{
  switch (colorMethod())
  {
  case kByLayer: return kACIbyLayer;
  case kByBlock: return kACIbyBlock;
  case kByColor: return lookUpACI(OdUInt8(m_value >> 16), OdUInt8(m_value >> 8), OdUInt8(m_value));
  case kByACI:
  case kByDgnIndex: return OdInt16(index());
  case kByPen:
  case kForeground: return kACIforeground;
  case kNone: return kACInone;
  default: return 0;
  }
}

void OdCmEntityColor::setColorIndex(OdInt16 colorIndex)
{
  if (colorIndex == kACIbyBlock)
    m_value = OdUInt32(kByBlock) << 24;
  else if (colorIndex == kACIbyLayer)
    m_value = OdUInt32(kByLayer) << 24;
  else if (colorIndex == kACInone)
    m_value = OdUInt32(kNone) << 24;
  else if (colorIndex >= 1 && colorIndex <= 255)
    m_value = (OdUInt32(kByACI) << 24) | OdUInt32(colorIndex);
  else
    throw OdError(eInvalidInput);
}
