// Where a text's characters go: the font it is measured and drawn with, the
// extent of its string, its axes and its justification point.
//
// A text stores its size per character (height and width multipliers), not
// the extent of its string, so every caller that needs the extent measures
// the string with the text's font. The font is looked up with the default
// fallbacks (a missing font becomes the host's substitute or the fast font,
// with a message), so a text always has a font to measure and draw with
// while the fast font can be made.
#pragma once

#include "rsc/DgFontTable.h"
#include "text/DgTextStyleTable.h"
#include "OdFont.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGiTextStyle.h"

class OdDgRscFontHost;
class OdDgTextRecord;
class OdGiContext;
struct CDGTextParams;
using OdDgTextPropertyBlock = CDGTextParams;

// What measuring and drawing take from the drawing a text belongs to. All
// members may be null: no font table means only the built-in fonts, no
// styles means no text style, no drawing context means fonts are searched
// only where the platform searches. Without fonts, styles and host alike
// the text belongs to no drawing: it is not measured (the estimates
// stand) and has no justification point but its origin.
struct OdDgTextEnvironment
{
  const CDGFontTable* fonts = nullptr;
  const CDGTextStyleTable* styles = nullptr;
  const OdDgRscFontHost* host = nullptr;
  const OdGiContext* giContext = nullptr;
  // The drawing's enter-data-field switch: off, fields get no underscores.
  bool fieldUnderscores = true;

  bool inDrawing() const { return fonts || styles || host; }
};

// The font a text is measured and drawn with.
struct OdDgTextFont
{
  CDGFontPtr entry;        // the font table entry (or the fallback's)
  OdFontPtr font;          // the loaded font; null when none could be loaded
  bool resource = false;   // a resource font: drawn stroke by stroke
  bool trueType = false;
  OdGiTextStyle style;     // for the other fonts: the platform style naming it

  double above() const;
  double below() const;
};

// Looks the font number up (with the fallbacks) and loads it. False when
// not even a fallback entry exists.
bool odDgResolveTextFont(const OdDgTextEnvironment& env, OdUInt32 fontNumber, OdDgTextFont& out);

// The text style a text is measured and drawn in: the style its flag and
// entry id name when the drawing has it, else the drawing's active
// (default) style; null without either. The justification of a 3D text
// takes an entry id above 0 whether the flag is set or not
// (`idWithoutFlag`).
const CDGTextStyle* odDgTextStyleOf(const OdDgTextRecord& text, const OdDgTextEnvironment& env,
                                    bool idWithoutFlag = false);

// The font parameters for character i of a string of n characters: the
// last one carries the flag that makes the font forget the string.
OdShxTextParams odDgCharacterParams(const OdShxTextParams& params, int i, int n);

// The text's axes in world space, unit length: along the text (towards its
// end), across it (upwards) and its normal. 2D texts turn their axes by
// their rotation, 3D texts take their quaternion (the rows of its rotation
// matrix). A negative width mirrors the text along its baseline and a
// negative height across it; 2D texts take their backwards / upside-down
// flags as the same mirroring, 3D texts ignore those flags. The normal is
// the rotation's, mirrored or not.
void odDgTextAxes(const OdDgTextRecord& text, OdGeVector3d& u, OdGeVector3d& v, OdGeVector3d& normal);
// The same axes turned by the rotation alone, before any mirroring.
void odDgTextRotationAxes(const OdDgTextRecord& text, OdGeVector3d& u, OdGeVector3d& v, OdGeVector3d& normal);
// Whether the characters run mirrored along the baseline (backwards) and
// across it (upside down), as odDgTextAxes mirrors the axes.
bool odDgTextMirroredAlong(const OdDgTextRecord& text);
bool odDgTextMirroredAcross(const OdDgTextRecord& text);

// The character spacing value a text is drawn with, in absolute widths or
// heights: its stored value, negated for a text of negative width unless
// it is a tracking factor, which has no direction. Measuring takes the
// stored value as it is.
double odDgDrawnTextSpacing(const OdDgTextRecord& text);

// The measured extent of a text.
struct OdDgTextMeasure
{
  double boxWidth = 0.0;   // along the baseline
  double advance = 0.0;    // from the start to the pen after the last character
  double height = 0.0;     // |character height|
  double cellHeight = 0.0; // the full cell of the font: ascent and descent
  double descent = 0.0;    // below the baseline
  double scale = 1.0;      // the height ratio of a resource font, else 1
  bool measured = false;   // false: estimates only (no font could be loaded)
};

// Measures the string with the text's font, size, width factor and
// spacing. Without a loaded font the estimates are the stored width (or the
// character width times the number of characters) and the character height.
// Sub- and superscripts are measured at 0.3 of the height. The box width
// runs from the text's origin, or with `fromMinimum` from the box's own
// left end (a spacing that steps back may take the pen behind the origin).
OdDgTextMeasure measureText(const OdDgTextRecord& text, const OdDgTextEnvironment& env, bool fromMinimum = false);
// The measure of the text as it is drawn: with the spacing drawing gives
// it (odDgDrawnTextSpacing).
OdDgTextMeasure odDgMeasureDrawnText(const OdDgTextRecord& text, const OdDgTextEnvironment& env);

// A text standing as a column of characters: the widest character across
// the column and the length of the column (the font's own vertical layout,
// else characters one height apart with the spacing between them; sub- and
// superscripts at 0.3).
struct OdDgTextColumnMeasure
{
  double width = 0.0;
  double length = 0.0;
  double descent = 0.0;
  // The column at the full height as the font's own vertical layout gives
  // it (one cell of the font per character); 0 for a font without one,
  // whose column is the characters with their spacing.
  double fontColumn = 0.0;
};
OdDgTextColumnMeasure measureVerticalText(const OdDgTextRecord& text, const OdDgTextEnvironment& env);

// The text box the justification codes refer to: the stored width when
// the text keeps one (and is not vertical), else the measured one; the
// height is |character height|. A vertical text's box is the extent of
// its characters as the vertical layout places them (one cell of the font
// per character, the spacing not applied): its widest inked character
// across; along, the characters up to the trailing blanks, then one
// character height (with its sign) for every trailing blank.
void odDgTextBox(const OdDgTextRecord& text, const OdDgTextEnvironment& env, double& width, double& height);

// The descender depth per character height: |below / above| of a TrueType
// font, 0.3 otherwise.
double odDgDescenderRatio(const OdDgTextRecord& text, const OdDgTextEnvironment& env);

// The point the justification code names (codes 0 to 14, 16, 20, 24; any
// other code, and a text with a zero size, give the origin).
OdGePoint3d getJustificationPoint(const OdDgTextRecord& text, const OdDgTextEnvironment& env);
// Moves the origin so that the justification point lands on `point`.
void setJustificationPoint(OdDgTextRecord& text, const OdGePoint3d& point, const OdDgTextEnvironment& env);
