// The properties of a text or text node that live in its attribute block,
// changed the way the element interface changes them: each setter stores
// its value(s), keeps the block's presence flags in step and marks the
// override flag of the property (the element's own value then wins over
// its text style's).
#pragma once

#include "elements/DgTextPropertyBlock.h"

namespace OdDgTextProperties
{
// How the character spacing value is meant. The type is fixed so that a
// number outside the list, which callers may hand in, is still a value the
// setters can look at (they keep only the spacing then).
enum SpacingType : int
{
  kSpacingNone = 0,
  kSpacingAbsolute = 1,   // a gap after every character
  kSpacingFixedWidth = 2, // the pitch of every character
  kSpacingFactor = 3      // a factor of every advance
};

// Marks override flag `flag` and that the block carries overrides;
// nothing for a negative flag.
void markOverride(CDGTextParams& b, int flag);

void setUnderline(CDGTextParams& b, bool on);
void setOverline(CDGTextParams& b, bool on);
void setBold(CDGTextParams& b, bool on);
void setItalics(CDGTextParams& b, bool on);
// An angle beyond 1e-10 also makes the text italic.
void setSlantAngle(CDGTextParams& b, double angle);
void setSuperscript(CDGTextParams& b, bool on);
void setSubscript(CDGTextParams& b, bool on);
void setVertical(CDGTextParams& b, bool on);
// The offsets switch their line on.
void setUnderlineOffset(CDGTextParams& b, double offset);
void setOverlineOffset(CDGTextParams& b, double offset);
// Types 1 to 3 store value and type and give the spacing back to the
// element (flags 6, 19 and 43 cleared); type 0 clears the type.
void setCharacterSpacing(CDGTextParams& b, SpacingType type, double value);
// The first type whose flag is set, in the order absolute, fixed width,
// factor; none without one.
SpacingType getCharacterSpacingType(const CDGTextParams& b);
// Number 0 removes the big font.
void setBigFontEntryId(CDGTextParams& b, OdUInt32 number);
void setTextOffset(CDGTextParams& b, double x, double y);
// Colour indexes from 256 up are refused (false, nothing changed).
bool setColorIndex(CDGTextParams& b, OdUInt32 color);
void setColorFlag(CDGTextParams& b, bool on);
void setFullJustification(CDGTextParams& b, bool on);
void setLineSpacingType(CDGTextParams& b, OdUInt8 type);
void setTextStyleEntryId(CDGTextParams& b, OdInt32 id);
void setBackground(CDGTextParams& b, OdUInt32 lineStyle, OdUInt32 weight, OdUInt32 color,
                   OdUInt32 fillColor, double paddingX, double paddingY);
void setUnderlineStyle(CDGTextParams& b, OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight);
void setOverlineStyle(CDGTextParams& b, OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight);
} // namespace OdDgTextProperties
