/*
 * Changes single properties of a text's attribute block in memory. A setter stores its value,
 * brings the presence flag that goes with it into line, then records through two small helpers
 * which override flags are set or cleared. The block is the only state, so the setters can run in
 * any order, though the offset and slant setters also switch on the property they belong to.
 */
#include "text/DgTextProperties.h"

#include <cmath>

#include "text/DgTextStyleGi.h"

namespace OdDgTextProperties
{
namespace
{
void mark(CDGTextParams& b, std::initializer_list<unsigned> flags)
{
  for (unsigned f : flags)
    odDgSetOverrideFlag(b, f, true);
  b.overridesFlag = 1;
}

// Clearing still leaves overridesFlag at 1: the block goes on carrying its flag words, now with
// these bits off.
void clear(CDGTextParams& b, std::initializer_list<unsigned> flags)
{
  for (unsigned f : flags)
    odDgSetOverrideFlag(b, f, false);
  b.overridesFlag = 1;
}
} // namespace

void markOverride(CDGTextParams& b, int flag)
{
  // Tested before the cast, since -1 would turn into a huge unsigned flag number.
  if (flag < 0)
    return;
  odDgSetOverrideFlag(b, static_cast<unsigned>(flag), true);
  b.overridesFlag = 1;
}

void setUnderline(CDGTextParams& b, bool on)
{
  b.underline = on;
  mark(b, {13});
}

void setOverline(CDGTextParams& b, bool on)
{
  b.overline = on;
  mark(b, {14});
}

void setBold(CDGTextParams& b, bool on)
{
  b.bold = on;
  mark(b, {16});
}

void setItalics(CDGTextParams& b, bool on)
{
  b.slant = on;
  mark(b, {15});
}

void setSlantAngle(CDGTextParams& b, double angle)
{
  b.slantAngle = angle;
  mark(b, {4});
  // The sign does not matter, so -0.2 makes the text italic as 0.2 does. An angle of 0 leaves the
  // italic switch as it was; setItalics turns it off.
  if (std::fabs(angle) > 1e-10)
  {
    b.slant = 1;
    mark(b, {15});
  }
}

void setSuperscript(CDGTextParams& b, bool on)
{
  b.superscript = on;
  mark(b, {17});
}

void setSubscript(CDGTextParams& b, bool on)
{
  b.subscript = on;
  mark(b, {18});
}

void setVertical(CDGTextParams& b, bool on)
{
  b.vertical = on;
}

void setUnderlineOffset(CDGTextParams& b, double offset)
{
  b.underlineOffset = offset;
  // Even an offset of 0 switches the line on.
  b.underline = 1;
  mark(b, {7, 13});
}

void setOverlineOffset(CDGTextParams& b, double offset)
{
  b.overlineOffset = offset;
  b.overline = 1;
  mark(b, {8, 14});
}

void setCharacterSpacing(CDGTextParams& b, SpacingType type, double value)
{
  // At most one of the three flags ends up set. A type outside the list, such as 7, clears all
  // three but still passes the test for no type below.
  b.interCharSpacing = type == kSpacingAbsolute;
  b.fixedWidthSpacing = type == kSpacingFixedWidth;
  b.factorSpacing = type == kSpacingFactor;
  // Kept in memory without a type too; packing writes it only with one.
  b.characterSpacing = value;
  // Without a type the override flags keep their state.
  if (type == kSpacingNone)
    return;
  clear(b, {6, 19, 43});
}

SpacingType getCharacterSpacingType(const CDGTextParams& b)
{
  // The flag setters of each type can leave several set: the first in the
  // order absolute, fixed width, factor is the one meant.
  if (b.interCharSpacing)
    return kSpacingAbsolute;
  if (b.fixedWidthSpacing)
    return kSpacingFixedWidth;
  if (b.factorSpacing)
    return kSpacingFactor;
  return kSpacingNone;
}

void setBigFontEntryId(CDGTextParams& b, OdUInt32 number)
{
  b.bigFontEntryId = number;
  // The presence flag and override flag 1 follow the number together, so 0 drops both.
  b.bigFontFlag = number != 0;
  if (number == 0)
    clear(b, {1});
  else
    mark(b, {1});
}

void setTextOffset(CDGTextParams& b, double x, double y)
{
  b.textOffsetX = x;
  b.textOffsetY = y;
  b.textOffsetFlag = 1;
  mark(b, {32});
}

bool setColorIndex(CDGTextParams& b, OdUInt32 color)
{
  if (color >= 256)
    return false;
  b.colorIndex = color;
  b.colorFlag = 1;
  mark(b, {36, 38});
  return true;
}

void setColorFlag(CDGTextParams& b, bool on)
{
  b.colorFlag = on;
  mark(b, {36});
}

void setFullJustification(CDGTextParams& b, bool on)
{
  b.fullJustification = on;
  mark(b, {39});
}

void setLineSpacingType(CDGTextParams& b, OdUInt8 type)
{
  // Two bits are kept, so 5 is stored as 1.
  b.lineSpacingType = type & 3u;
  mark(b, {40});
}

void setTextStyleEntryId(CDGTextParams& b, OdInt32 id)
{
  b.textStyleFlag = id > 0;
  // Zero and negative ids all mean no style and are stored as -1.
  b.textStyleEntryId = id > 0 ? id : -1;
}

void setBackground(CDGTextParams& b, OdUInt32 lineStyle, OdUInt32 weight, OdUInt32 color,
                   OdUInt32 fillColor, double paddingX, double paddingY)
{
  b.backgroundBorderLineStyle = lineStyle;
  b.backgroundBorderWeight = weight;
  b.backgroundBorderColor = color;
  b.backgroundFillColor = fillColor;
  b.backgroundBorderPaddingX = paddingX;
  b.backgroundBorderPaddingY = paddingY;
  b.backgroundFlag = 1;
  mark(b, {20, 21, 22, 23, 24, 25});
}

void setUnderlineStyle(CDGTextParams& b, OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight)
{
  b.underlineColor = color;
  b.underlineLineStyle = lineStyle;
  b.underlineWeight = weight;
  b.underlineStyleFlag = 1;
  mark(b, {26, 27, 28});
}

void setOverlineStyle(CDGTextParams& b, OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight)
{
  b.overlineColor = color;
  b.overlineLineStyle = lineStyle;
  b.overlineWeight = weight;
  b.overlineStyleFlag = 1;
  mark(b, {29, 30, 31});
}
} // namespace OdDgTextProperties
