#include "text/DgTextProperties.h"

#include <cmath>

#include "text/DgTextStyleGi.h"

namespace OdDgTextProperties
{
namespace
{
void mark(OdDgTextPropertyBlock& b, std::initializer_list<unsigned> flags)
{
  for (unsigned f : flags)
    odDgSetOverrideFlag(b, f, true);
  b.extFlag18 = 1;
}

void clear(OdDgTextPropertyBlock& b, std::initializer_list<unsigned> flags)
{
  for (unsigned f : flags)
    odDgSetOverrideFlag(b, f, false);
  b.extFlag18 = 1;
}
} // namespace

void markOverride(OdDgTextPropertyBlock& b, int flag)
{
  if (flag < 0)
    return;
  odDgSetOverrideFlag(b, static_cast<unsigned>(flag), true);
  b.extFlag18 = 1;
}

void setUnderline(OdDgTextPropertyBlock& b, bool on)
{
  b.flag2 = on;
  mark(b, {13});
}

void setOverline(OdDgTextPropertyBlock& b, bool on)
{
  b.extFlag0 = on;
  mark(b, {14});
}

void setBold(OdDgTextPropertyBlock& b, bool on)
{
  b.extFlag15 = on;
  mark(b, {16});
}

void setItalics(OdDgTextPropertyBlock& b, bool on)
{
  b.flag3 = on;
  mark(b, {15});
}

void setSlantAngle(OdDgTextPropertyBlock& b, double angle)
{
  b.double2 = angle;
  mark(b, {4});
  if (std::fabs(angle) > 1e-10)
  {
    b.flag3 = 1;
    mark(b, {15});
  }
}

void setSuperscript(OdDgTextPropertyBlock& b, bool on)
{
  b.flag13 = on;
  mark(b, {17});
}

void setSubscript(OdDgTextPropertyBlock& b, bool on)
{
  b.flag12 = on;
  mark(b, {18});
}

void setVertical(OdDgTextPropertyBlock& b, bool on)
{
  b.flag4 = on;
}

void setUnderlineOffset(OdDgTextPropertyBlock& b, double offset)
{
  b.double6 = offset;
  b.flag2 = 1;
  mark(b, {7, 13});
}

void setOverlineOffset(OdDgTextPropertyBlock& b, double offset)
{
  b.double7 = offset;
  b.extFlag0 = 1;
  mark(b, {8, 14});
}

void setCharacterSpacing(OdDgTextPropertyBlock& b, SpacingType type, double value)
{
  b.flag0 = type == kSpacingAbsolute;
  b.flag1 = type == kSpacingFixedWidth;
  b.extFlag22 = type == kSpacingFactor;
  // Kept in memory without a type too; packing writes it only with one.
  b.double1 = value;
  if (type == kSpacingNone)
    return;
  clear(b, {6, 19, 43});
}

SpacingType getCharacterSpacingType(const OdDgTextPropertyBlock& b)
{
  if (b.extFlag22)
    return kSpacingFactor;
  if (b.flag1)
    return kSpacingFixedWidth;
  if (b.flag0)
    return kSpacingAbsolute;
  return kSpacingNone;
}

void setBigFontEntryId(OdDgTextPropertyBlock& b, OdUInt32 number)
{
  b.alternateFontId = number;
  b.alternateFont = number != 0;
  if (number == 0)
    clear(b, {1});
  else
    mark(b, {1});
}

void setTextOffset(OdDgTextPropertyBlock& b, double x, double y)
{
  b.pairX = x;
  b.pairY = y;
  b.flag8 = 1;
  mark(b, {32});
}

bool setColorIndex(OdDgTextPropertyBlock& b, OdUInt32 color)
{
  if (color >= 256)
    return false;
  b.extraColor = color;
  b.extraColorFlag = 1;
  mark(b, {36, 38});
  return true;
}

void setColorFlag(OdDgTextPropertyBlock& b, bool on)
{
  b.extraColorFlag = on;
  mark(b, {36});
}

void setFullJustification(OdDgTextPropertyBlock& b, bool on)
{
  b.extFlag20 = on;
  mark(b, {39});
}

void setLineSpacingType(OdDgTextPropertyBlock& b, OdUInt8 type)
{
  b.extField23 = type & 3u;
  mark(b, {40});
}

void setTextStyleEntryId(OdDgTextPropertyBlock& b, OdInt32 id)
{
  b.textStyle = id > 0;
  b.textStyleId = id > 0 ? id : -1;
}

void setBackground(OdDgTextPropertyBlock& b, OdUInt32 lineStyle, OdUInt32 weight, OdUInt32 color,
                   OdUInt32 fillColor, double paddingX, double paddingY)
{
  b.group1Style = lineStyle;
  b.group1Third = weight;
  b.group1Color = color;
  b.group1Color2 = fillColor;
  b.double3 = paddingX;
  b.double4 = paddingY;
  b.lineStyleGroup1 = 1;
  mark(b, {20, 21, 22, 23, 24, 25});
}

void setUnderlineStyle(OdDgTextPropertyBlock& b, OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight)
{
  b.group2Color = color;
  b.group2Style = lineStyle;
  b.group2Third = weight;
  b.lineStyleGroup2 = 1;
  mark(b, {26, 27, 28});
}

void setOverlineStyle(OdDgTextPropertyBlock& b, OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight)
{
  b.group3Color = color;
  b.group3Style = lineStyle;
  b.group3Third = weight;
  b.lineStyleGroup3 = 1;
  mark(b, {29, 30, 31});
}
} // namespace OdDgTextProperties
