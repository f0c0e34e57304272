// What the drawing platform needs of a text style and of the override
// flags texts, text nodes and styles carry.
#pragma once

#include "text/DgTextLayout.h"
#include "text/DgTextStyle.h"

class OdDgTextRecord;
struct CDGTextParams;
using OdDgTextPropertyBlock = CDGTextParams;

// Fills a platform text style from a text style (its parents resolved
// through the environment's styles; its bold, italics, underline and
// overline switches are its own): the font (TrueType by typeface with
// the style's bold and italics, others by file name; a missing font falls
// back to the host's substitute or fast font), an SHX big font, size,
// width factor, slant, underline, overline, direction and name. What the
// style does not set stays as `out` had it. eInvalidInput (and `out` as
// far as filled from the style's own values) when its parents loop.
OdResult odDgGetGiTextStyle(const CDGTextStyle& style, const OdDgTextEnvironment& env, OdGiTextStyle& out);

// The 44 override flags of a text or text node, kept in two words of its
// attribute block (flags 0 to 31 and 32 to 43). Setting or clearing a flag
// also says that the element carries overrides; bits of the second word
// above flag 43 are never changed.
bool odDgGetOverrideFlag(const CDGTextParams& block, unsigned flag);
void odDgSetOverrideFlag(CDGTextParams& block, unsigned flag, bool on);

// Mirrors a text along its baseline (backwards) or across it (upside
// down), keeping its justification point where it was. 2D texts take the
// flag and the sign of the multiplier; 3D texts turn half a turn about
// their own Y (backwards) or X axis (upside down) when the flag changes.
// Marks override flag 41 or 42.
void setMirroredX(OdDgTextRecord& text, bool on, const OdDgTextEnvironment& env);
void setMirroredY(OdDgTextRecord& text, bool on, const OdDgTextEnvironment& env);
