// Multi-line text: the formatting codes of multi-line text contents parsed
// into runs of one format, laid out in lines and paragraphs, and drawn.
//
// Codes: \P paragraph, \N column break, \~ non-breaking space, \\ \{ \} literal characters,
// { } format groups, \f<font>|b1|i1...; \F<file>; font, \H<h>; or \H<f>x;
// height, \W<f>; width, \Q<deg>; obliquing, \T<f>; tracking, \C<index>;
// colour number, \c<rgb>; true colour, \L \l underline, \O \o overline,
// \K \k strike-through, \S<top>^<bottom>; \S<top>/<bottom>; \S<top>#<bottom>;
// stacking, \A<n>; alignment (kept), \p...; paragraph settings (of which
// the alignment \pxql; \pxqc; \pxqr; is taken, the rest skipped).
#pragma once

#include <vector>

#include "OdCmEntityColor.h"
#include "OdGiDrawable.h"
#include "OdGiTextStyle.h"

struct OdGiMTextRun
{
  OdString text;
  OdString font;           // typeface or file; empty: the base style's font
  bool bold = false;
  bool italic = false;
  double height = 1.0;     // in drawing units
  double widthFactor = 1.0;
  double oblique = 0.0;    // radians
  double tracking = 1.0;
  bool colorSet = false;
  OdCmEntityColor color;
  bool underline = false;
  bool overline = false;
  bool strike = false;
  // Stacked fractions: top and bottom, and the kind ('^' tolerance, '/'
  // fraction with bar, '#' diagonal fraction).
  bool stacked = false;
  OdString stackTop, stackBottom;
  char stackType = '/';
  bool paragraphEnd = false;   // a \P follows this run
  bool columnEnd = false;      // a \N (column break) follows this run
  // Alignment its paragraph asks for with \pxq (0 left, 1 centre, 2
  // right); -1: the text's own.
  int alignment = -1;
  // Set by the layout: start of the baseline relative to the insertion
  // point (x right, y up) and the advance width.
  OdGePoint2d position;
  double width = 0.0;
};

// Splits contents into runs. Unknown codes are kept as text; an unclosed
// code ends the contents. baseHeight and the base style give the defaults.
std::vector<OdGiMTextRun> odgiParseMText(const OdString& contents, double baseHeight);

// Places the runs in lines from the insertion point (top left): lines
// break at paragraphs and, when refWidth is above 0, at blanks before a run
// would pass it. lineSpacing multiplies the standard 5/3 of the height.
// horizontalAlignment places each line within the widest: 0 left, 1
// centre, 2 right, unless its paragraph asks otherwise. Column breaks
// (\N) start a new column at the top, columnStride (column width and
// gutter) to the right of the one before; without a stride, after the
// widest line of the one before and a text height's gap. With column
// heights (one a column, the last for all further ones) a line that would
// pass its column's height flows into the next. Answers the overall width
// and height.
OdGePoint2d odgiLayoutMText(std::vector<OdGiMTextRun>& runs, const OdGiTextStyle& baseStyle, double refWidth,
                            double lineSpacing = 1.0, const OdGiContext* pContext = nullptr,
                            int horizontalAlignment = 0, double columnStride = 0.0,
                            const std::vector<double>& columnHeights = {});

// Width of a text in a style at a height (the font's advances).
double odgiMeasureText(const OdString& text, const OdGiTextStyle& style, double height,
                       const OdGiContext* pContext = nullptr);

// Draws laid-out runs: location is the insertion point, direction the
// baseline and normal the plane; colours of runs are set as traits.
void odgiDrawMText(OdGiCommonDraw& draw, const std::vector<OdGiMTextRun>& runs, const OdGiTextStyle& baseStyle,
                   const OdGePoint3d& location, const OdGeVector3d& normal, const OdGeVector3d& direction);
