// Drawing a text element through the platform's drawing interface: the
// text with its font, size, width factor, slant, spacing and placement
// (offset, sub- and superscript, mirroring), then its underline and
// overline. Resource fonts are drawn stroke by stroke (filled fonts as
// shells); other fonts go out as text primitives with a platform text style
// naming the font.
#pragma once

#include "DgTextLayout.h"
#include "OdGeExtents3d.h"

class OdGiGeometry;

// False only when no font entry exists, not even a fallback (nothing is
// drawn). A text of zero height or width draws nothing and answers true.
// A font that measures the text wider than the width the drawing stored
// for it is narrowed to that width. Decorations: background box, underline,
// overline, diagonal fraction bar and enter-data-field underscores.
bool odDgDrawText(const OdDgTextRecord& text, const OdDgTextEnvironment& env, OdGiGeometry& geometry);

// The corners of the text's box in world space (start at the origin, after
// offset and sub- or superscript shift): lower left, lower right, upper
// right, upper left. The box spans the measured width and the font's
// descent below the baseline up to the character height.
void odDgTextBoxPoints(const OdDgTextRecord& text, const OdDgTextEnvironment& env, OdGePoint3d corners[4]);
// The box points as extents.
OdGeExtents3d odDgTextExtents(const OdDgTextRecord& text, const OdDgTextEnvironment& env);
