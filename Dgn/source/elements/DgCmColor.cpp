#include "elements/DgCmColor.h"

#include <cstdio>

#include "OdError.h"

namespace
{
OdUInt16 indexOf(OdUInt32 value)
{
  return static_cast<OdUInt16>(value & 0xFFFF);
}

// -2 by cell, -1 by level, a non-negative DGN index; nothing else.
OdUInt32 valueFromIndex(OdInt32 index)
{
  const OdInt16 low = static_cast<OdInt16>(index & 0xFFFF);
  if (low == -2)
    return OdUInt32(OdDgCmColor::kByCell) << 24;
  if (low == -1)
    return OdUInt32(OdDgCmColor::kByLevel) << 24;
  if (low < 0)
    throw OdError(eInvalidInput);
  return (OdUInt32(OdDgCmColor::kByDgnIndex) << 24) | static_cast<OdUInt32>(low);
}
} // namespace

OdDgCmColor::OdDgCmColor(OdUInt8 method) : m_value(0)
{
  setColorMethod(method);
}

OdDgCmColor::OdDgCmColor(const OdCmColorBase& color) : m_value(0)
{
  setColor(color.color());
  setNames(color.colorName(), color.bookName());
}

OdDgCmColor& OdDgCmColor::operator=(const OdDgCmColor& other)
{
  if (this != &other)
  {
    setColor(other.color());
    m_colorName = other.m_colorName;
    m_bookName = other.m_bookName;
  }
  return *this;
}

OdDgCmColor& OdDgCmColor::operator=(const OdCmColorBase& other)
{
  if (this != &other)
  {
    setColor(other.color());
    setNames(other.colorName(), other.bookName());
  }
  return *this;
}

void OdDgCmColor::setColorMethod(OdUInt8 method)
{
  switch (method)
  {
  case kByLevel:
  case kByCell:
  case kByColor:
  case kNone:
    m_value = OdUInt32(method) << 24;
    break;
  case kByACI:
  case kByPen:
  case kByDgnIndex:
    m_value = (OdUInt32(method) << 24) | indexOf(m_value);
    break;
  case kForeground:
    m_value = (OdUInt32(kByACI) << 24) | 7u;
    break;
  default:
    throw OdError(eInvalidInput);
  }
}

bool OdDgCmColor::isByLevel() const
{
  return colorMethod() == kByLevel || (colorMethod() == kByACI && indexOf(m_value) == 256);
}

bool OdDgCmColor::isByCell() const
{
  return colorMethod() == kByCell || (colorMethod() == kByACI && indexOf(m_value) == 0);
}

bool OdDgCmColor::isForeground() const
{
  return colorMethod() == kForeground || (colorMethod() == kByACI && indexOf(m_value) == 7);
}

bool OdDgCmColor::isNone() const
{
  return colorMethod() == kNone || (colorMethod() == kByACI && indexOf(m_value) == 257);
}

void OdDgCmColor::setColor(OdUInt32 value)
{
  const OdUInt8 method = static_cast<OdUInt8>(value >> 24);
  setColorMethod(method);
  switch (method)
  {
  case kByColor:
    m_value = (OdUInt32(kByColor) << 24) | (value & 0xFFFFFF);
    break;
  case kByACI:
  {
    const OdUInt16 index = indexOf(value);
    if (index == 0)
      m_value = OdUInt32(kByCell) << 24;
    else if (index == 256)
      m_value = OdUInt32(kByLevel) << 24;
    else if (index == 257)
      m_value = OdUInt32(kNone) << 24;
    else if (index <= 255)
      m_value = (OdUInt32(kByACI) << 24) | index;
    else
      throw OdError(eInvalidInput);
    break;
  }
  case kByPen:
    m_value = (OdUInt32(kByPen) << 24) | indexOf(value);
    break;
  case kByDgnIndex:
  {
    const OdInt16 low = static_cast<OdInt16>(value & 0xFFFF);
    if (low == -2)
      m_value = OdUInt32(kByCell) << 24;
    else if (low == -1)
      m_value = OdUInt32(kByLevel) << 24;
    else
      m_value = (OdUInt32(kByDgnIndex) << 24) | indexOf(value);
    break;
  }
  default:
    break;
  }
}

void OdDgCmColor::setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue)
{
  m_value = (OdUInt32(kByColor) << 24) | (OdUInt32(red) << 16) | (OdUInt32(green) << 8) | blue;
}

void OdDgCmColor::setRed(OdUInt8 red)
{
  if (!isByColor())
    throw OdError(eNotApplicable);
  m_value = (m_value & 0xFF00FFFFu) | (OdUInt32(red) << 16);
}

void OdDgCmColor::setGreen(OdUInt8 green)
{
  if (!isByColor())
    throw OdError(eNotApplicable);
  m_value = (m_value & 0xFFFF00FFu) | (OdUInt32(green) << 8);
}

void OdDgCmColor::setBlue(OdUInt8 blue)
{
  if (!isByColor())
    throw OdError(eNotApplicable);
  m_value = (m_value & 0xFFFFFF00u) | blue;
}

namespace
{
// The palette entry of a DGN index colour, 0 past the palette's end.
OdUInt32 paletteRGB(OdUInt32 value)
{
  const OdUInt16 index = indexOf(value);
  return index <= 255 ? OdCmEntityColor::lookUpRGB(static_cast<OdUInt8>(index)) : 0;
}
} // namespace

OdUInt8 OdDgCmColor::red() const
{
  if (isByColor())
    return static_cast<OdUInt8>(m_value >> 16);
  return isByDgnIndex() ? static_cast<OdUInt8>(paletteRGB(m_value) >> 16) : 0;
}

OdUInt8 OdDgCmColor::green() const
{
  if (isByColor())
    return static_cast<OdUInt8>(m_value >> 8);
  return isByDgnIndex() ? static_cast<OdUInt8>(paletteRGB(m_value) >> 8) : 0;
}

OdUInt8 OdDgCmColor::blue() const
{
  if (isByColor())
    return static_cast<OdUInt8>(m_value);
  return isByDgnIndex() ? static_cast<OdUInt8>(paletteRGB(m_value)) : 0;
}

OdUInt16 OdDgCmColor::colorIndex() const
{
  switch (colorMethod())
  {
  case kByLevel:
    return 256;
  case kByCell:
    return 0;
  case kByColor:
    return OdCmEntityColor::lookUpACI(static_cast<OdUInt8>(m_value >> 16), static_cast<OdUInt8>(m_value >> 8),
                                      static_cast<OdUInt8>(m_value));
  case kByACI:
  case kByDgnIndex:
    return indexOf(m_value);
  case kByPen:
  case kForeground:
    return 7;
  case kNone:
    return 257;
  default:
    return 0;
  }
}

void OdDgCmColor::setColorIndex(OdInt32 index)
{
  m_value = 0;
  m_value = valueFromIndex(index);
}

bool OdDgCmColor::setNames(const OdString& colorName, const OdString& bookName)
{
  m_colorName = colorName;
  if (colorName.isEmpty())
  {
    m_bookName = OdString();
    return bookName.isEmpty();
  }
  m_bookName = bookName;
  return true;
}

OdString OdDgCmColor::getDescription() const
{
  if (!m_colorName.isEmpty())
    return m_colorName;
  char buf[32];
  switch (colorMethod())
  {
  case kByLevel:
    return OdString("BYLEVEL");
  case kByCell:
    return OdString("BYCELL");
  case kByColor:
    std::snprintf(buf, sizeof(buf), "%d,%d,%d", red(), green(), blue());
    return OdString(buf);
  case kByDgnIndex:
    std::snprintf(buf, sizeof(buf), "%d", static_cast<int>(indexOf(m_value)));
    return OdString(buf);
  case kNone:
    return OdString("None");
  default:
    return OdString("INVALID");
  }
}

bool OdDgCmColor::operator==(const OdDgCmColor& other) const
{
  return m_value == other.m_value && m_colorName == other.m_colorName && m_bookName == other.m_bookName;
}

void odDgEntityColorFromIndex(OdCmEntityColor& color, OdInt32 index)
{
  // Cleared first: a refused index leaves no colour behind.
  color = OdCmEntityColor::fromRaw(0);
  const OdUInt32 value = valueFromIndex(index);
  color.setColor(value);
}
