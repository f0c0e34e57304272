#pragma once
// Rules that several output devices apply in exactly the same way: the ASCII
// form of Latin-1 letters in layer names, the layer selection of the writers,
// the canvas of the devices that draw onto a fixed page and the stroke fonts.
// Each device calls these instead of keeping its own copy, so the devices
// cannot drift apart.

#include <cmath>
#include <cstdint>
#include <string>

#include "OdString.h"

class TRANS_BASE2;

// The plain ASCII letter for a Latin-1 letter (codes 192 to 255), used where a
// name must stay readable but only ASCII is safe: accented letters lose their
// accent, the multiplication sign becomes "x", the division sign "_", thorn
// "P"/"p" and eth "D"/"o". 0 for every character it does not replace (codes
// outside 192-255 and the letters Latin1SpelledLetter spells out).
OdChar FoldLatin1Letter(OdChar c);

// The letters of the Latin-1 range that need two ASCII letters: 198 "AE",
// 216 "OE", 223 "SS", 230 "ae", 248 "oe". Null for every other character.
const wchar_t* Latin1SpelledLetter(OdChar c);

// Whether a writer outputs a layer, from its name text (UTF-8, matched against
// the selection lists ignoring case) and its name in the drawing (looked up
// with TRANS_BASE2::IsLayerVisible). The helper layer
// "brwExtraLayerDoNotConvert" is never written; a non-empty onlyLayers list
// decides alone, else a non-empty skipLayers list; otherwise the drawing's
// layer state holds, overridden by visibleLayers and then by hiddenLayers.
bool IsLayerSelected(TRANS_BASE2& device, const std::string& nameText, const OdString& drawingName);

// Settings of a device that draws onto a fixed canvas of 2500 by 2500 units
// in drawing coordinates: no block groups (blocks arrive as plain geometry),
// no output base name yet, coordinate factor 1 and no minimum line width.
void UseFixedCanvas(TRANS_BASE2& device);

// Appends the right-to-left SHX fonts, which the PDF and SVG devices draw as
// strokes, to the device's strokeFonts: texts in them reach the device as geometry
// (TRANS_BASE2::IsStrokeFont), not as text records.
void AddStrokeFontNames(TRANS_BASE2& device);

// Whether the device base takes a coordinate, radius, angle or size from the
// drawing: it must be finite and at most 1e100 in magnitude. A drawing may hold
// NaN, infinite or absurd numbers (damaged entities, failed conversions); one
// of them in the extents would turn the scale of the whole view into NaN, and
// within this bound sums, differences and products of two values stay finite
// through the fit. A primitive with any number outside it is dropped.
// Inline: asked several times for every primitive. (NaN fails the comparison.)
inline bool IsUsableNumber(double v)
{
  return std::fabs(v) <= 1e100;
}
inline bool IsUsablePoint(double x, double y)
{
  return IsUsableNumber(x) && IsUsableNumber(y);
}

// Upper-case hexadecimal digits of handle ("%llX") into text; asked for every
// entity and every layer made, so without the formatted-output machinery and
// into the string it replaces.
void AssignHexHandle(std::string& text, std::uint64_t handle);
