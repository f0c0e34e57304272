// The angle and note text layouts: their settings from the dimension, the
// formatting and placing of their blocks, their drawing and their boxes;
// and the drawing of the note's text block.
#include "dimensions/DgDimTextLayoutsAngular.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimTextGeometryDraw.h"
#include "dimensions/DgDimTextMeasurer.h"
#include "elements/DgElement.h"
#include "OdGeVector3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

using OdDgDimTextLayoutSteps::charText;
using OdDgDimTextLayoutSteps::clearBoxes;
using OdDgDimTextLayoutSteps::DrawFrame;
using OdDgDimTextLayoutSteps::drawFrame;
using OdDgDimTextLayoutSteps::EndDraw;

namespace
{
// Tolerance values no larger than this count as zero when the stacked layout decides whether a
// line shows its sign.
constexpr double kZero = 1e-10;
// A quarter turn in radians, which takes a text direction to the text's up axis.
constexpr double kHalfPi = 1.5707963267948966;

// Layout coordinates lie in the text plane, so z is zero for every anchor and box corner made
// here.
OdGePoint3d pt(double x, double y) { return OdGePoint3d(x, y, 0.0); }

// The arc-length symbol: bit 19 of the record's template word.
bool arcLengthSymbolFlag(const EDimension& record) { return ((record.getTemplateFlags() >> 19) & 1u) != 0; }

// The record's text style when it links one and the dimension lies in a
// database; `out` keeps what it holds otherwise.
void takeRecordTextStyle(const OdDgDimension& dimension, const EDimension& record, OdDgTextStyleTableRecordPtr& out)
{
  // Style entry id 0 means that the record links no style. A block whose style stays null is drawn
  // with the database's default style.
  if (record.fixedPart().textStyleEntryId != 0 && dimension.database())
    out = odDgDimRecordTextStyle(record, dimension.database());
}

// Whether the angle shows degrees and minutes only: the angle flag (format
// bit 1) with the no-seconds flag (bit 30).
bool degreesAndMinutes(const OdDgDimTextFormatData& format)
{
  // Both bits are needed: bit 1 without bit 30 is another angle format, and bit 30 alone changes
  // nothing here. The tolerance set-up asks the same question, so the angle and its tolerance
  // agree on the format.
  return format.getFlagBit(1) && format.getFlagBit(30);
}

// The settings both tolerance layouts give their value blocks.
void setUpToleranceBlock(const OdDgDimension& dimension,
                         const OdDgDimToleranceSettings& option, OdDgDimTextBlock& block)
{
  // The dimension's drawn text attributes are the fallback for the font and sizes that the
  // tolerance option does not give.
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  OdDgDimTextFormatData F;
  dimension.getDimTextFormat(F);

  block.unitFormat = 0;
  // Master and sub unit share one definition with a ratio of 1 to 1 and no label, so the set-up
  // brings in no scale or unit text of its own.
  OdDgDimUnitDefinition unit;
  unit.system = 1;
  unit.base = 2;
  unit.numerator = 1.0;
  unit.denominator = 1.0;
  // On an OdString, empty() clears the string; the test for emptiness is isEmpty().
  unit.label.empty();
  block.masterUnit = unit;
  block.subUnit = unit;
  block.leadingZero = dimension.getFlagBit3();
  block.trailingZeros = dimension.getFlagBit4();
  block.textStyleFlag = dimension.getFlagBit18();
  block.showZeroMaster = false;
  block.showZeroSub = false;
  block.decimalComma = false;
  block.thousandsSeparator = 0;
  block.fractionLabelSpace = !F.getFlagBit(31);
  block.stackFractions = !dimension.getFlagBit20();
  // The font falls back to the text font when there is no option or its font id is 0. The height
  // and width below depend on the option's presence alone, so a present option's sizes are taken
  // even when they are zero.
  block.fontEntryId = option.present && option.fontEntryId != 0 ? option.fontEntryId : A.getFontEntryId();
  block.textHeight = option.present ? option.textHeight : A.getHeight();
  block.textWidth = option.present ? option.textWidth : A.getWidth();
  block.fractionForm = A.getTextCodeA();
  block.fractionAlignment = A.getTextCodeB();
  // The dimension keeps no fraction text scale of its own: fractions are
  // drawn at the text size.
  block.fractionScale = 1.0;
  // Degrees and minutes force code 0 whatever the primary accuracy says. The variable is then
  // handed to getToleranceAccuracy, which may replace it, so the block must take its accuracy only
  // after that call.
  OdUInt32 accuracy = degreesAndMinutes(F) ? 0u : odDgDimAngleAccuracyCode(F.getPrimaryAccuracy());
  // A tolerance accuracy the dimension defines replaces the angle's.
  dimension.getToleranceAccuracy(accuracy);
  block.accuracy = accuracy;
  block.keepFractionDenominator = dimension.getToleranceKeepFractionDenominator();
}

// The maximum corner of a box that was never filled is the origin.
OdGePoint3d maxOf(const OdGeExtents3d& box) { return box.isValidExtents() ? box.maxPoint() : OdGePoint3d(); }

// A part's anchor and its anchor plus the part's box maximum.
void addPart(OdGeExtents3d& out, const OdGePoint3d& anchor, const OdGeExtents3d& box)
{
  // Only the maximum corner counts; the box's minimum is ignored. An anchor at (5, 1) with a box
  // maximum of (3, 2) adds the points (5, 1) and (8, 3). A part whose box was never filled adds
  // its anchor twice and so still stretches the result to that anchor.
  const OdGePoint3d m = maxOf(box);
  out.addPoint(anchor);
  out.addPoint(pt(anchor.x + m.x, anchor.y + m.y));
}

// The text `which` of the point at `index`. The fallback serves both an index past the last point
// and a point without that text; a text that the point does have is returned as it stands, even if
// it is empty. The angle layouts fall back to "*", the value alone, and the note to no text.
OdString pointText(const OdDgDimension& dimension, OdUInt32 index, int which, const OdChar* fallback)
{
  if (index < dimension.getPointsCount())
  {
    const OdDgDimPoint point = dimension.getPoint(index);
    if (point.hasText(which))
      return point.getText(which);
  }
  return OdString(fallback);
}

// The upper tolerance text, else the lower one, else the value alone.
OdString toleranceTemplate(const OdDgDimension& dimension, OdUInt32 index)
{
  // The plus-minus layout has a single tolerance line, so one template must serve both sides; the
  // upper text wins when the point has both.
  if (index < dimension.getPointsCount())
  {
    const OdDgDimPoint point = dimension.getPoint(index);
    if (point.hasText(OdDgDimPoint::kPrimaryUpperToleranceText))
      return point.getPrimaryUpperToleranceText();
    if (point.hasText(OdDgDimPoint::kPrimaryLowerToleranceText))
      return point.getPrimaryLowerToleranceText();
  }
  return OdString(L"*");
}

// The value part of a tolerance layout: the angle's anchor and its
// anchor plus the angle box's maximum.
OdGeExtents3d anglePart(const OdGePoint3d& anchor, const OdDgDimAngleTextBlock& angle)
{
  // The tolerance is left out on purpose: this serves the value-only edge and height queries of
  // the tolerance layouts.
  OdGeExtents3d out;
  addPart(out, anchor, angle.textBox);
  return out;
}
} // namespace

// --- Tolerance option --------------------------------------------------------------


// --- Note block ----------------------------------------------------------------------

OdUInt32 OdDgDimNoteTextBlock::draw(const OdDgDimension* dimension, OdGiWorldDraw* worldDraw,
                                    const OdGePoint3d& origin, const OdGeVector3d& direction,
                                    const OdGeVector3d& normal) const
{
  // Nothing to draw on or nothing to draw is not an error: the result is 1, as after a drawing,
  // and the traits are not touched.
  if (!worldDraw || text.isEmpty())
    return 1;
  // A null dimension gives a null database and a null level. The symbology call then clears its
  // flags, so no colour is applied and none is given back.
  OdDgDatabase* database = dimension ? dimension->database() : nullptr;
  const OdDgElementId level = dimension ? dimension->getLevelId() : OdDgElementId();

  // The note's colour over the traits' own, given back at the end.
  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  // The colour has to be read before applyDimensionSymbology replaces it; read later, the note's
  // own colour would be put back and would leak into whatever is drawn next.
  const OdCmEntityColor kept = traits.trueColor();
  // Only the colour is asked for. The zeros passed for weight and line style are never applied,
  // because their flags go in as false.
  bool color = true, weight = false, lineStyle = false;
  applyDimensionSymbology(worldDraw, level, database, colorIndex, 0, 0, color, weight, lineStyle);
  // Gives the colour back from a destructor, so it also happens when the text set-up or the
  // drawing throws. `applied` copies the flag after the symbology call, so a colour that did not
  // resolve is not written back. The guard refers to `kept`, which must stay declared before it in
  // order to outlive it.
  struct GiveColorBack
  {
    OdGiSubEntityTraits& traits;
    const OdCmEntityColor& color;
    bool applied;
    ~GiveColorBack()
    {
      if (applied)
        drawUnlessAborted(traits, color);
    }
  } giveBack{traits, kept, color};

  // The block's settings are handed over unchanged. With `ownBoldItalic` set, the note's own bold
  // and italic apply to a TrueType font.
  OdDgDimTextStyleSource source;
  source.textStyle = textStyle.get();
  source.fontEntryId = fontEntryId;
  source.textHeight = textHeight;
  source.textWidth = textWidth;
  source.textStyleFlag = textStyleFlag;
  source.ownBoldItalic = true;
  source.bold = bold;
  source.italic = italic;
  source.verticalOffWithTrueType = true;
  OdGiTextStyle style;
  OdDgTextDecorations decorations;
  // The result is ignored: false only reports that no text style was found, and the note is then
  // drawn with the default style.
  setUpDimTextStyle(dimension, worldDraw, source, style, decorations);

  // rotateBy turns the vector in place, hence the copy of `direction`. With a direction of (1, 0,
  // 0) and a normal of (0, 0, 1), Y becomes (0, 1, 0).
  OdGeVector3d Y = direction;
  Y.rotateBy(kHalfPi, normal);
  OdDgDimTextGeometryDraw drawer;
  // The measuring font and the diameter symbol are set before drawString, which places its symbols
  // by them.
  drawer.setMeasuringFont(fontEntryId);
  drawer.takeDiameterSymbol(dimension);
  // Colour index 0 goes with a false colour flag, so the string keeps the colour applied above.
  // The length comes from the text box, so the note must have been measured first; an unfilled box
  // gives length 0. The height is passed without its sign.
  drawer.drawString(database, level, worldDraw, 0, false, maxOf(textBox).x, textWidth, std::fabs(textHeight),
                    origin, direction, Y, normal, style, text, decorations);
  return 1;
}

// --- One angle -------------------------------------------------------------------------

OdDgDimSimpleAngularTextImpl::OdDgDimSimpleAngularTextImpl() = default;
OdDgDimSimpleAngularTextImpl::~OdDgDimSimpleAngularTextImpl() = default;

// Shared by the single angle and, through setUpAngle, by both tolerance layouts, so the angle
// looks the same with or without a tolerance. It leaves the template and the box alone;
// computeTexts fills those for each segment.
void OdDgDimSimpleAngularTextImpl::setUpAngleBlock(const OdDgDimension& dimension, const EDimension& record,
                                                   OdDgDimAngleTextBlock& block)
{
  OdDgDimTextFormatData F;
  dimension.getDimTextFormat(F);
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);

  // The order of the tests sets the priority. Degrees and minutes must be asked before flag bit 1
  // alone, since they include that bit: bits 1 and 30 give format 1, bit 1 alone gives 2, and
  // neither gives 0. Format bit 25 beats all of them, so bits 1, 25 and 30 together give 4.
  if (F.getFlagBit(25))
    block.angleFormat = 4;
  else if (dimension.getFlagBit28())
    block.angleFormat = 3;
  else if (degreesAndMinutes(F))
    block.angleFormat = 1;
  else if (F.getFlagBit(1))
    block.angleFormat = 2;
  else
    block.angleFormat = 0;
  // The label line layout replaces this accuracy after the shared set-up.
  block.accuracy = odDgDimAngleAccuracyCode(F.getPrimaryAccuracy());
  block.fontEntryId = A.getFontEntryId();
  block.textHeight = A.getHeight();
  block.textWidth = A.getWidth();
  block.trailingZeros = dimension.getFlagBit4();
  block.leadingZero = dimension.getFlagBit3();
  block.textStyleFlag = dimension.getFlagBit18();
  takeRecordTextStyle(dimension, record, block.textStyle);
}

void OdDgDimSimpleAngularTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  readTextRotation(dimension);
  m_arcLengthSymbol = arcLengthSymbolFlag(record);
  setUpAngleBlock(dimension, record, m_angle);
}

// Runs once setupTexts has filled the block. The segment picks the point whose primary text
// becomes the template; the second value is not used by this layout.
bool OdDgDimSimpleAngularTextImpl::computeTexts(const OdDgDimension& dimension, const EDimension*,
                                                OdGiWorldDraw* wd, OdUInt32 segment, double value, double)
{
  m_angle.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryText, L"*");
  // Extents only grow as points are added, so the box of the segment before must be dropped first.
  m_angle.textBox = OdGeExtents3d();
  m_angle.formatValue(&dimension, wd, true, value);
  return true;
}

bool OdDgDimSimpleAngularTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                        OdGeVector3d X, OdGeVector3d N) const
{
  // `end` takes `state` and does its work on leaving the scope, so it has to be declared after it
  // and is destroyed before it. All placing below uses the frame `f` and not the raw P, X and N.
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  m_angle.draw(&dimension, wd, f.P, f.X, f.N);
  drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}

// --- Label line angle ------------------------------------------------------------------

void OdDgDimLabelLineAngularTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  // The base set-up must come first, because it writes the primary accuracy that the last line
  // here replaces with the secondary one.
  OdDgDimSimpleAngularTextImpl::setupTexts(dimension, record);
  OdDgDimTextFormatData F;
  dimension.getDimTextFormat(F);
  m_angle.accuracy = odDgDimAngleAccuracyCode(F.getSecondaryAccuracy());
}

bool OdDgDimLabelLineAngularTextImpl::computeTexts(const OdDgDimension& dimension, const EDimension*,
                                                   OdGiWorldDraw* wd, OdUInt32 segment, double value, double)
{
  // The label line takes its template from the point's upper tolerance text and not from the
  // primary text, so the two angle texts of a point can differ.
  m_angle.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryUpperToleranceText, L"*");
  m_angle.textBox = OdGeExtents3d();
  m_angle.formatValue(&dimension, wd, false, value);
  return true;
}

// --- Angle with a plus-minus tolerance ---------------------------------------------------

OdDgDimAngularEqualToleranceTextImpl::OdDgDimAngularEqualToleranceTextImpl() = default;
OdDgDimAngularEqualToleranceTextImpl::~OdDgDimAngularEqualToleranceTextImpl() = default;

void OdDgDimAngularEqualToleranceTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  // The option is read once here and feeds the fonts and sizes, the prefix and suffix, the value
  // and the margin.
  const OdDgDimToleranceSettings option = setUpAngle(dimension, record);
  setUpToleranceBlock(dimension, option, m_tolerance);
  // The block shows no sign of its own because its prefix already carries the plus-minus sign.
  m_tolerance.showSign = false;
  m_tolerance.zeroSign = 1;
  m_tolerance.prefix.empty();
  m_tolerance.suffix.empty();
  if (option.present)
  {
    // %%p is the text code for the plus-minus sign and stands in when the option names no
    // character. With the prefix character "(", the suffix character ")" and no plus-minus
    // character, the value is drawn between "(%%p" and ")".
    m_tolerance.prefix = charText(option.prefixChar);
    m_tolerance.prefix += option.plusMinusChar != 0 ? charText(option.plusMinusChar) : OdString(L"%%p");
    m_tolerance.suffix = charText(option.suffixChar);
  }
  else
    m_tolerance.prefix = L"%%p";
  // One value stands for both sides of this tolerance, so the option's lower value is not read.
  m_upperValue = option.upper;
  m_leftMargin = option.leftMargin;
  takeRecordTextStyle(dimension, record, m_tolerance.textStyle);
}

bool OdDgDimAngularEqualToleranceTextImpl::computeTexts(const OdDgDimension& dimension, const EDimension*,
                                                        OdGiWorldDraw* wd, OdUInt32 segment, double value, double)
{
  m_angle.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryText, L"*");
  m_tolerance.textTemplate = toleranceTemplate(dimension, segment);
  m_angle.textBox = OdGeExtents3d();
  clearBoxes(m_tolerance);
  m_angle.formatValue(&dimension, wd, false, value);
  m_tolerance.formatValue(&dimension, wd, false, false, m_upperValue);
  // The blocks are placed last, since placing reads the boxes that the two formatValue calls fill.
  placeBlocks();
  return true;
}

// Puts the tolerance to the right of the angle and centres both on the taller one. With an angle
// box of 10 by 2, a tolerance box of 6 by 1 and a margin of 0.5, H is 2, the angle stands at (0,
// 0) and the tolerance at (10.5, 0.5).
void OdDgDimAngularEqualToleranceTextImpl::placeBlocks()
{
  const OdGePoint3d a = maxOf(m_angle.textBox);
  const OdGePoint3d b = maxOf(m_tolerance.getExtents());
  const double H = std::max(a.y, b.y);
  m_angleAnchor = pt(0.0, (H - a.y) / 2);
  m_toleranceAnchor = pt(a.x + m_leftMargin, (H - b.y) / 2);
}

bool OdDgDimAngularEqualToleranceTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                                OdGeVector3d X, OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  // The anchors are layout coordinates; f.at turns them into points of the drawing. They come from
  // placeBlocks, so computeTexts must have run for the segment being drawn.
  m_angle.draw(&dimension, wd, f.at(m_angleAnchor), f.X, f.N);
  m_tolerance.draw(&dimension, wd, f.at(m_toleranceAnchor), f.X, f.N);
  drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}

// Uses the same anchors as draw, so the box follows what placeBlocks decided.
OdGeExtents3d OdDgDimAngularEqualToleranceTextImpl::getExtents() const
{
  OdGeExtents3d out;
  addPart(out, m_angleAnchor, m_angle.textBox);
  addPart(out, m_toleranceAnchor, m_tolerance.getExtents());
  return out;
}

// The part of the set-up that both tolerance layouts share. It returns the tolerance settings so
// that the caller need not read them again; without an option, callers see `present` as false.
OdDgDimToleranceSettings OdDgDimAngularToleranceTextImpl::setUpAngle(const OdDgDimension& dimension,
                                                                      const EDimension& record)
{
  readTextRotation(dimension);
  m_arcLengthSymbol = arcLengthSymbolFlag(record);
  OdDgDimSimpleAngularTextImpl::setUpAngleBlock(dimension, record, m_angle);
  return OdDgDimToleranceSettings::of(dimension);
}

// With `valueOnly` the tolerance is left out and the edge is that of the angle block; otherwise
// the base class answers.
double OdDgDimAngularToleranceTextImpl::getRightEdge(bool valueOnly) const
{
  return valueOnly ? anglePart(m_angleAnchor, m_angle).maxPoint().x : OdDgDimTextDraw::getRightEdge(false);
}

// The value-only height is the top edge measured from the layout's origin, not the angle box's own
// height: an angle raised by 0.5 with a box 2 high answers 2.5.
double OdDgDimAngularToleranceTextImpl::getHeight(bool valueOnly) const
{
  return valueOnly ? anglePart(m_angleAnchor, m_angle).maxPoint().y : OdDgDimTextDraw::getHeight(false);
}

// --- Angle with stacked tolerances -------------------------------------------------------

OdDgDimAngularStackToleranceTextImpl::OdDgDimAngularStackToleranceTextImpl() = default;
OdDgDimAngularStackToleranceTextImpl::~OdDgDimAngularStackToleranceTextImpl() = default;

void OdDgDimAngularStackToleranceTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  const OdDgDimToleranceSettings option = setUpAngle(dimension, record);
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  m_upperValue = option.upper;
  m_lowerValue = option.lower;
  m_leftMargin = option.leftMargin;
  m_separatorMargin = option.separatorMargin;
  // The tolerance lines use the option's height when there is an option; placeBlocks stacks them
  // by this nominal height and not by their measured boxes.
  m_toleranceTextHeight = option.present ? option.textHeight : A.getHeight();
  // The proportion comes from the dimension's text, not from the option: a width of 2 at a height
  // of 4 gives 0.5. A text height of zero gives 0, which leaves the prefix and suffix without
  // width in the layout.
  m_widthFactor = A.getHeight() != 0.0 ? A.getWidth() / A.getHeight() : 0.0;

  setUpToleranceBlock(dimension, option, m_upper);
  setUpToleranceBlock(dimension, option, m_lower);
  // A value that counts as zero shows a sign only when the option asks for it, while any other
  // value always does. The two lines get opposite zero signs, 1 for the upper and -1 for the
  // lower.
  m_upper.showSign = std::fabs(m_upperValue) > kZero || option.showSignForZero;
  m_upper.zeroSign = 1;
  m_lower.showSign = std::fabs(m_lowerValue) > kZero || option.showSignForZero;
  m_lower.zeroSign = -1;
  // The lines carry no prefix or suffix themselves. The option's characters are kept in m_prefix
  // and m_suffix and drawn once, at the height of the whole stack.
  m_upper.prefix.empty();
  m_upper.suffix.empty();
  m_lower.prefix.empty();
  m_lower.suffix.empty();
  m_prefix = charText(option.prefixChar);
  m_suffix = charText(option.suffixChar);

  takeRecordTextStyle(dimension, record, m_upper.textStyle);
  takeRecordTextStyle(dimension, record, m_lower.textStyle);
  // This third reference is for the prefix and suffix, which belong to neither tolerance block.
  takeRecordTextStyle(dimension, record, m_textStyle);
}

bool OdDgDimAngularStackToleranceTextImpl::computeTexts(const OdDgDimension& dimension, const EDimension*,
                                                        OdGiWorldDraw* wd, OdUInt32 segment, double value, double)
{
  m_angle.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryText, L"*");
  // Each line has a template of its own; a missing one falls back to the value alone and not to
  // the other line's text.
  m_upper.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryUpperToleranceText, L"*");
  m_lower.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryLowerToleranceText, L"*");
  m_angle.textBox = OdGeExtents3d();
  clearBoxes(m_upper);
  clearBoxes(m_lower);
  m_angle.formatValue(&dimension, wd, false, value);
  m_upper.formatValue(&dimension, wd, false, false, m_upperValue);
  // The lower value is negated on its way in: a stored 0.02 is formatted as -0.02.
  m_lower.formatValue(&dimension, wd, false, false, -m_lowerValue);
  placeBlocks();
  return true;
}

// Lays out, from left to right, the angle, the prefix, the two tolerance lines and the suffix,
// with the angle and the stack centred on each other. It needs the boxes that computeTexts has
// just had filled.
void OdDgDimAngularStackToleranceTextImpl::placeBlocks()
{
  const OdGePoint3d A = maxOf(m_angle.textBox);
  const double h = m_toleranceTextHeight, g = m_separatorMargin;
  // Without a prefix no room is kept and the tolerance lines start right after the margin.
  const double p = m_prefix.isEmpty() ? 0.0 : stackHeight() * m_widthFactor;
  // `c` is half the height of two lines and the gap between them, `a` half the height of the
  // angle; the larger one decides which part rests on y = 0.
  const double c = h + g / 2, a = A.y / 2;
  // The suffix must clear the wider of the two lines.
  const double W = std::max(maxOf(m_upper.getExtents()).x, maxOf(m_lower.getExtents()).x);
  const double x1 = A.x + m_leftMargin, x2 = x1 + p;
  // The stack is the taller part here, so the angle is raised by the difference of the half
  // heights: with c = 3 and a = 2 it stands at y = 1.
  if (c > a)
  {
    m_angleAnchor = pt(0.0, c - a);
    m_prefixAnchor = pt(x1, 0.0);
    m_upperAnchor = pt(x2, c);
    m_lowerAnchor = pt(x2, 0.0);
    m_suffixAnchor = pt(x2 + W, 0.0);
  }
  else
  {
    // The angle is at least as tall and stays on the base line. With an angle of 10 by 4, h = 1.5,
    // g = 0.5, a margin of 1 and no prefix, c is 1.75 and a is 2: the upper line stands at (11,
    // 2.25), the lower one and the suffix at y = 0.25.
    m_angleAnchor = pt(0.0, 0.0);
    m_prefixAnchor = pt(x1, a - c);
    m_upperAnchor = pt(x2, a + g / 2);
    m_lowerAnchor = pt(x2, a - g / 2 - h);
    m_suffixAnchor = pt(x2 + W, a - c);
  }
}

bool OdDgDimAngularStackToleranceTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                                OdGeVector3d X, OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  m_angle.draw(&dimension, wd, f.at(m_angleAnchor), f.X, f.N);
  m_upper.draw(&dimension, wd, f.at(m_upperAnchor), f.X, f.N);
  m_lower.draw(&dimension, wd, f.at(m_lowerAnchor), f.X, f.N);

  // The prefix and suffix need a style set-up of their own because they are drawn at the stack's
  // height; it is skipped when both are empty or there is nothing to draw on.
  if (wd && (!m_prefix.isEmpty() || !m_suffix.isEmpty()))
  {
    OdDgDimTextAttributes A;
    odDgDimDrawnTextAttributes(dimension, A);
    const OdDgDimToleranceSettings option = OdDgDimToleranceSettings::of(dimension);
    const double S = stackHeight();
    // A tolerance option without a font of its own (0) leaves the text
    // font, as the tolerance lines have it.
    OdDgDimTextStyleSource source;
    source.textStyle = m_textStyle.get();
    source.fontEntryId = option.present && option.fontEntryId != 0 ? option.fontEntryId : A.getFontEntryId();
    source.textHeight = S;
    // The width keeps the text's proportions at the new height: text 2 wide and 4 high at S = 10
    // becomes 5 wide.
    source.textWidth = A.getHeight() != 0.0 ? A.getWidth() * S / A.getHeight() : S;
    source.textStyleFlag = dimension.getFlagBit18();
    OdGiTextStyle style;
    OdDgTextDecorations decorations;
    setUpDimTextStyle(&dimension, wd, source, style, decorations);
    // Each of these strings comes from a single character, so `q` serves both as the string's
    // length and as its character width.
    const double q = A.getHeight() != 0.0 ? A.getWidth() * S / A.getHeight() : 0.0;
    // Every string gets a fresh drawer, so no saved trait values pass from the prefix to the
    // suffix. The style is shared by reference and drawString changes it, while the decorations
    // are passed by value.
    const auto drawTall = [&](const OdString& s, const OdGePoint3d& anchor) {
      if (s.isEmpty())
        return;
      OdDgDimTextGeometryDraw drawer;
      drawer.setMeasuringFont(source.fontEntryId);
      drawer.takeDiameterSymbol(&dimension);
      drawer.drawString(dimension.database(), dimension.getLevelId(), wd, 0, false, q, q, std::fabs(S),
                        f.at(anchor), f.X, f.Y, f.N, style, s, decorations);
    };
    drawTall(m_prefix, m_prefixAnchor);
    drawTall(m_suffix, m_suffixAnchor);
  }
  drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}

OdGeExtents3d OdDgDimAngularStackToleranceTextImpl::getExtents() const
{
  OdGeExtents3d out;
  addPart(out, m_angleAnchor, m_angle.textBox);
  addPart(out, m_upperAnchor, m_upper.getExtents());
  addPart(out, m_lowerAnchor, m_lower.getExtents());
  const double S = stackHeight();
  // One box serves both characters. It has the same width that placeBlocks keeps for the prefix,
  // stack height times width factor, so box and layout agree: S = 10 with a factor of 0.5 gives 5
  // by 10.
  OdGeExtents3d tall;
  tall.addPoint(pt(0.0, 0.0));
  tall.addPoint(pt(S * m_widthFactor, S));
  if (!m_prefix.isEmpty())
    addPart(out, m_prefixAnchor, tall);
  if (!m_suffix.isEmpty())
    addPart(out, m_suffixAnchor, tall);
  return out;
}

// --- Note --------------------------------------------------------------------------------

OdDgDimNoteTextImpl::OdDgDimNoteTextImpl() = default;
OdDgDimNoteTextImpl::~OdDgDimNoteTextImpl() = default;

void OdDgDimNoteTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  readTextRotation(dimension);
  // A note shows no arc-length symbol, whatever the record's template word says.
  m_arcLengthSymbol = false;
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  // Unlike the angle layouts, this one hands its block a colour index, because the note block
  // applies its colour itself when it draws.
  m_note.colorIndex = A.getColor();
  m_note.fontEntryId = A.getFontEntryId();
  m_note.textHeight = A.getHeight();
  m_note.textWidth = A.getWidth();
  m_note.italic = false;
  m_note.bold = false;
  m_note.textStyleFlag = dimension.getFlagBit18();
  takeRecordTextStyle(dimension, record, m_note.textStyle);
}

bool OdDgDimNoteTextImpl::computeTexts(const OdDgDimension& dimension, const EDimension*, OdGiWorldDraw* wd,
                                       OdUInt32 segment, double, double)
{
  // Without a point for the segment there is no note: the result is false and the text and box
  // stay as they were. The angle layouts instead fall back to the plain value and return true.
  if (segment >= dimension.getPointsCount())
    return false;
  // Has to be reset here, since setTextAndMeasure only adds points to the box.
  m_note.textBox = OdGeExtents3d();
  setTextAndMeasure(pointText(dimension, segment, OdDgDimPoint::kPrimaryText, L""), dimension, wd);
  return true;
}

void OdDgDimNoteTextImpl::setTextAndMeasure(const OdString& text, const OdDgDimension& dimension,
                                            const OdGiCommonDraw* drawContext)
{
  m_note.text = text;
  if (text.isEmpty())
  {
    // An empty note still gets a box, of zero size at the origin, so that its extents are valid.
    m_note.textBox.addPoint(pt(0.0, 0.0));
    return;
  }
  OdDgDimTextMeasurer measurer;
  // Without a drawing context the measurer is not set up. The width factor is the ratio of width
  // to height, or 1 for a height of zero, which avoids the division.
  if (drawContext)
    measurer.setUp(drawContext, dimension.database(), m_note.textStyle.get(), m_note.fontEntryId,
                   m_note.textHeight != 0.0 ? m_note.textWidth / m_note.textHeight : 1.0);
  OdGeExtents3d box;
  double W = 0.0;
  // The space before the first glyph is added again on the right: a text reaching from 0.5 to 9.5
  // gets a width of 10. If measuring fails, the width is estimated from the character count, so 5
  // characters of width 2 also give 10.
  if (measurer.measure(text, m_note.textStyleFlag, box, false, m_note.textHeight, 0.0))
    W = box.maxPoint().x + box.minPoint().x;
  else
    W = text.getLength() * m_note.textWidth;
  m_note.textBox.addPoint(pt(0.0, 0.0));
  // The height is the nominal text height, so tall or low glyphs do not change the box. The width
  // in it is later the length that the note's string is drawn with.
  m_note.textBox.addPoint(pt(W, m_note.textHeight));
}

// The note stands at the frame's origin and, unlike the angle layouts, ends without a
// drawDecorations call. The result is true even when the text is empty and nothing was drawn.
bool OdDgDimNoteTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P, OdGeVector3d X,
                               OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  m_note.draw(&dimension, wd, f.P, f.X, f.N);
  return true;
}
