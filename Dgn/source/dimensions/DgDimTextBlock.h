// The text blocks of a dimension: one formatted length (or tolerance)
// value and one formatted angle, each with its strings and where they lie.
// A text layout fills a block's settings, hands it the measured value once
// and then only reads it; the formatting and the small routines the
// layouts share live here too.
//
// Text coordinates: x along the text, y up, z always 0; the origin is the
// left end of the main text's base line; lengths are in the units of the
// dimension's text sizes.
#pragma once

#include "dimensions/DgDimOptions.h"
#include "OdGeExtents3d.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "text/DgTextTableClasses.h"

class OdDgDimension;
class OdGiCommonDraw;
class OdGiWorldDraw;
class OdGeVector3d;

// What a dimension adds to the formatting of its value: a prefix or
// suffix symbol, drawn in place of the prefix's last and the suffix's
// first character, and the last-digit marks.
struct OdDgDimValueSettings
{
  bool hasPrefixChar = false;
  bool hasSuffixChar = false;
  bool lastDigitMarks = false;
  bool halfMarks = false;

  // From the dimension's prefix/suffix option (type 8) and its text
  // format; marks only when `allowLastDigitMarks`. A null dimension has
  // neither.
  static OdDgDimValueSettings of(const OdDgDimension* dimension, bool allowLastDigitMarks);
};

class OdDgDimTextMeasurer;

// One formatted value. The layout fills every setting before the value is
// formatted; the constructor leaves them at neutral values (units equal
// to the base unit, as a new units option has them; whole numbers; no
// flags).
class OdDgDimTextBlock
{
public:
  // unitFormat: 0 master value, 2 with its label, 3 / 7 master and sub part
  // with labels (" " / "-" between), 5 both parts without labels ("-"
  // between), 9 sub value, 11 with its label; others show no value.
  OdUInt32 unitFormat = 0;
  // Base 2 marks a metric unit.
  OdDgDimUnitDefinition masterUnit;
  OdDgDimUnitDefinition subUnit;
  // 0 whole, 1-32 fractions of 1/2 to 1/64, 129-192 and 128 one to eight
  // decimals, 64-71 scientific; any other code is a whole number.
  OdUInt32 accuracy = 0;
  bool keepFractionDenominator = false;
  bool leadingZero = false;
  bool trailingZeros = false;
  bool showZeroMaster = false;
  bool showZeroSub = false;
  bool decimalComma = false;
  bool textStyleFlag = false;
  bool showSign = false;
  OdInt32 zeroSign = 0;
  // 0 none, 1 " ", 2 "," (or "." with decimalComma); metric units only.
  OdUInt32 thousandsSeparator = 0;
  bool stackFractions = false;
  // 1 numerator over denominator, 2 side by side with a slanted bar, others
  // side by side at 0.75 of the text height.
  OdUInt32 fractionForm = 0;
  OdUInt32 fractionAlignment = 0;
  double fractionScale = 1.0;
  bool fractionLabelSpace = false;
  OdUInt32 fontEntryId = 0;
  double textHeight = 0.0;
  double textWidth = 0.0;
  // Its first "*" stands for the value; without one it is shown as it is.
  OdString textTemplate;
  OdString prefix;
  OdString suffix;
  // Null: the database's default text style.
  OdDgTextStyleTableRecordPtr textStyle;

  // Results: the text (or the part before a stacked fraction), the
  // stacked fraction's digits and what follows it, and where each lies.
  OdString text;
  OdString numeratorText;
  OdString denominatorText;
  OdString afterFractionText;
  OdGeExtents3d textBox;
  OdGeExtents3d numeratorBox;
  OdGeExtents3d denominatorBox;
  OdGeExtents3d afterFractionBox;
  OdGePoint3d fractionBarStart;
  OdGePoint3d fractionBarEnd;

  OdDgDimTextBlock();
  ~OdDgDimTextBlock();

  // Formats `value` (base units) into the strings, measures them through
  // the draw's context (a null draw, or one without a context or the
  // dimension without a database: character widths) and places them. The
  // boxes only grow: a block is formatted once.
  void formatValue(const OdDgDimension* dimension, const OdGiCommonDraw* drawContext, bool excludeEndPoint,
                   bool allowLastDigitMarks, double value);
  // The same with the dimension's contribution given and a measurer set
  // up (or null: character widths).
  void formatValue(const OdDgDimValueSettings& settings, OdDgDimTextMeasurer* measurer, bool excludeEndPoint,
                   double value);

  // The two forms formatValue chooses between.
  void formatSingleUnit(bool metricUnit, const OdString& label, bool subUnitsOnly, const OdString& masterLabel,
                        bool lastDigitMarks, double value, bool halfMarks);
  void formatTwoUnits(bool metricUnit, const OdString& masterLabel, const OdString& subLabel,
                      const OdString& separator, double masterWhole, double subRest);

  // Places the formatted strings of widths W0 (text), Wn, Wd (numerator,
  // denominator) and Wa (after the fraction) into the boxes and the bar.
  void placeParts(double w0, double wn, double wd, double wa);

  OdGeExtents3d getExtents() const;

  // Draws the block for `dimension` with the left end of its base line at
  // `origin`, running along `direction` (a direction of no length: the x
  // axis) in the plane of `normal`: the value text, the stacked fraction
  // with its bar and what follows it, in the block's text style with the
  // decorations that style asks for. The world draw's traits leave as they
  // came. Returns 1.
  OdUInt32 draw(const OdDgDimension* dimension, OdGiWorldDraw* worldDraw, const OdGePoint3d& origin,
                const OdGeVector3d& direction, const OdGeVector3d& normal) const;
  // The text, " n/d" of a stacked fraction and " " + what follows it.
  OdString getSingleLineText() const;

private:
  void measureAndPlace(OdDgDimTextMeasurer* measurer, bool excludeEndPoint);
  // A template without "*": the text alone, its end position included.
  void measureUserText(OdDgDimTextMeasurer* measurer);
  OdString groupThousands(const OdString& whole, bool metricUnit) const;
  OdChar decimalSeparator(bool metricUnit) const;
};

// One formatted angle.
class OdDgDimAngleTextBlock
{
public:
  // 0 degrees with "%%d", 1 degrees and minutes, 2 with seconds, 3 grads
  // with "g", 4 radians with "r"; others show no number.
  OdUInt32 angleFormat = 0;
  // 0, 129, 130, 132, 136, 144, 160: 0 to 6 decimals (others none).
  OdUInt32 accuracy = 0;
  bool leadingZero = false;
  bool trailingZeros = false;
  bool textStyleFlag = false;
  OdUInt32 fontEntryId = 0;
  double textHeight = 0.0;
  double textWidth = 0.0;
  OdString textTemplate;
  OdDgTextStyleTableRecordPtr textStyle;

  OdString text;
  OdGeExtents3d textBox;

  OdDgDimAngleTextBlock();
  ~OdDgDimAngleTextBlock();

  // Formats `angle` (radians) into the text and measures it as the block
  // of a value is measured.
  void formatValue(const OdDgDimension* dimension, const OdGiCommonDraw* drawContext, bool excludeEndPoint,
                   double angle);
  void formatValue(OdDgDimTextMeasurer* measurer, bool excludeEndPoint, double angle);
  OdString getText() const { return text; }
  // Draws the text as one string starting at `origin`, along `direction`
  // as given, in the block's text style. Returns 1.
  OdUInt32 draw(const OdDgDimension* dimension, OdGiWorldDraw* worldDraw, const OdGePoint3d& origin,
                const OdGeVector3d& direction, const OdGeVector3d& normal) const;
};

// The whole part of x by the accuracy's carry rule: a fraction part at or
// above 1 minus half a step of the accuracy shows as the next whole number
// (away from zero). Scientific and unknown codes never carry.
double carryIntegerPart(OdUInt32 accuracy, double x);
// x rounded to `decimals` decimals, halves up (a hair above x, so that a
// value printed a hair below a half still rounds up).
double roundToDecimals(int decimals, double x);
// Replaces the last digit by its mark (half mode: 5 to 9 by "%", 0 to 4 by
// nothing); false for an empty string.
bool markLastDigit(bool halfMode, OdString& digits);
// The text of a prefix or suffix symbol code (0 none, 1 "%%c", 2 "R", 3 the
// square, 4 "SR", 5 "S%%c"); a text holding "R" gets a blank after it
// (`blankAfter`) or before it when `blankForRadius` is set.
OdString getDimSymbolText(OdUInt32 code, bool blankAfter, bool blankForRadius);
// Characters as drawn: a "%%" code counts as one.
int countTextChars(const OdString& text);

// One text item of a multi-line dimension text as its measuring sees it:
// the item's text, font, sizes and box, and of its attributes the text
// style entry, the underline, sub- and superscript switches and the slant.
struct OdDgDimTextItemMetrics
{
  OdString text;
  OdUInt32 fontEntryId = 0;
  double height = 0.0;
  double width = 0.0;
  OdGeExtents3d box;
  OdInt32 textStyleEntryId = 0;
  bool underline = false;
  bool subscript = false;
  bool superscript = false;
  double slant = 0.0;
};
// Puts `valueText` in place of the item's first "*" and measures the item
// with its text style (an entry id of 0 or less, or one the table lacks:
// the default style) into its box, which then reaches at least the
// item's width. A text style table or entry of another kind throws
// OdError(eNotThatKindOfClass).
void odDgSubstituteAndMeasureTextItem(const OdDgDimension* dimension, const OdGiCommonDraw* drawContext,
                                      const OdString& valueText, OdDgDimTextItemMetrics& item);
// The text style entry of `entryId` in the table; null when the id names
// none or its entry cannot be opened. An entry of another kind throws
// OdError(eNotThatKindOfClass).
OdDgTextStyleTableRecordPtr odDgDimTextStyleAt(const OdDgTextStyleTable& table, OdUInt32 entryId);
