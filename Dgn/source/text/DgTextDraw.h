// Drawing a text element through the platform's drawing interface: the
// text with its font, size, width factor, slant, spacing and placement
// (offset, sub- and superscript, mirroring), then its underline and
// overline. Resource fonts are drawn stroke by stroke (filled fonts as
// shells); other fonts go out as text primitives with a platform text style
// naming the font.
#pragma once

#include "text/DgTextLayout.h"
#include "OdGeExtents3d.h"

class OdDgElement;
class OdGiGeometry;
class OdGiSubEntityTraits;

// What drawing a text as an element adds to drawing its record: the traits
// each part (decoration, characters, field underscores) puts its own
// colour, weight, line style and fill on, the drawing context that
// resolves them, and whether the element holds a text field.
struct OdDgTextDrawParts
{
  const OdDgElement* element = nullptr; // the text element: level, colour, database
  OdGiSubEntityTraits* traits = nullptr;
  const OdGiContext* context = nullptr;
  bool textField = false;               // a text field X-attribute: grey field box, no background
};

// False only when no font entry exists, not even a fallback (nothing is
// drawn). A text of zero height or width draws nothing and answers true.
// A font that measures the text wider than the width the drawing stored
// for it is narrowed to that width. Parts in their order: text field
// background or background box, underline, overline, diagonal fraction
// bar, the characters, enter-data-field underscores. Without `parts` (or
// without its element and traits) the parts draw with the traits as they
// are and a text field background is never drawn.
bool odDgDrawText(const OdDgTextRecord& text, const OdDgTextEnvironment& env, OdGiGeometry& geometry,
                  const OdDgTextDrawParts* parts = nullptr);

// The corners of the text's box in world space (start at the origin, after
// offset, taken along the unmirrored axes, and sub- or superscript shift):
// lower left, lower right, upper right, upper left. The box spans the
// measured width and the font's descent below the baseline up to the
// character height.
void odDgTextBoxPoints(const OdDgTextRecord& text, const OdDgTextEnvironment& env, OdGePoint3d corners[4]);
// The box points as extents.
OdGeExtents3d odDgTextExtents(const OdDgTextRecord& text, const OdDgTextEnvironment& env);
