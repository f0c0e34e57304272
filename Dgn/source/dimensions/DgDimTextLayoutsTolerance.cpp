// The one-unit tolerance layouts and the steps they share with the other
// layouts that draw strings beside their blocks.
#include "dimensions/DgDimTextLayoutsTolerance.h"

#include <algorithm>
#include <cmath>

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimTextGeometryDraw.h"
#include "elements/DgElement.h"
#include "elements/DgUnitDefinition.h"
#include "OdGiDrawable.h"

namespace
{
constexpr double kZero = 1e-10;
constexpr double kHalfPi = 1.5707963267948966;

// Written as a negation so that NaN counts as zero; scaledValue then takes a NaN multiplier as 1.
bool isZero(double x) { return !(x > kZero || x < -kZero); }

// The point's text of `which`, else `fallback`.
OdString pointText(const OdDgDimension& dimension, OdUInt32 segment, int which, const OdString& fallback)
{
  // A segment past the last point has no text of its own, and getPoint is not called for it.
  if (segment >= dimension.getPointsCount())
    return fallback;
  const OdDgDimPoint p = dimension.getPoint(segment);
  // Code 0 is the value text, 1 the upper tolerance and 2 the lower. A text counts only when its
  // flag is set, so a text set to the empty string differs from one not set.
  switch (which)
  {
  case 0: return p.getPrimaryTextFlag() ? p.getPrimaryText() : fallback;
  case 1: return p.getPrimaryUpperToleranceTextFlag() ? p.getPrimaryUpperToleranceText() : fallback;
  case 2: return p.getPrimaryLowerToleranceTextFlag() ? p.getPrimaryLowerToleranceText() : fallback;
  default: return fallback;
  }
}
// The upper tolerance text, else the lower one, else "*".
OdString singleToleranceText(const OdDgDimension& dimension, OdUInt32 segment)
{
  // The inner call supplies the fallback of the outer one, so the lower text is seen only when the
  // upper one is not set.
  return pointText(dimension, segment, 1, pointText(dimension, segment, 2, L"*"));
}

// The settings in which a tolerance block differs from the value block.
void makeToleranceBlock(OdDgDimTextBlock& block, const OdDgDimTextBlock& value, const OdDgDimToleranceSettings& t,
                        const OdDgDimTextAttributes& A)
{
  // The copy brings over the units, the format and the text style, and the lines below replace
  // only what differs. A setting of the value block that tolerances should share must therefore be
  // made before this call.
  block = value;
  // On an OdString, empty() clears the string; isEmpty() is the query.
  block.prefix.empty();
  block.suffix.empty();
  block.showSign = false;
  block.zeroSign = 1;
  // A font id of 0 in the option means none chosen and gives the dimension's font. The sizes have
  // no such fallback: with the option present they are taken even if they are 0.
  block.fontEntryId = t.present && t.fontEntryId != 0 ? t.fontEntryId : A.getFontEntryId();
  block.textHeight = t.present ? t.textHeight : A.getHeight();
  block.textWidth = t.present ? t.textWidth : A.getWidth();
  // Without an accuracy of its own the tolerance keeps the one copied from the value.
  if (t.hasAccuracy)
    block.accuracy = t.accuracy;
  block.keepFractionDenominator = t.keepFractionDenominator;
  block.showZeroMaster = false;
  block.showZeroSub = false;
}

// A unit as the value block takes it. Models and units options keep the
// unit system (2 metric) beside a base code (1 the metre); the block reads
// its metric mark from its `base` slot, so the system code goes there and
// the base code into `system`.
OdDgDimUnitDefinition blockUnit(OdUInt32 base, OdUInt32 system, double numerator, double denominator,
                                const OdString& label)
{
  OdDgDimUnitDefinition out;
  out.base = system;
  out.system = base;
  out.numerator = numerator;
  out.denominator = denominator;
  out.label = label;
  return out;
}

// A tolerance other than 0 shows its sign with or without the option; a zero shows it only if the
// option asks for it.
bool signShown(double tolerance, const OdDgDimToleranceSettings& t)
{
  return !isZero(tolerance) || (t.present && t.showSignForZero);
}
} // namespace

// --- Shared steps ----------------------------------------------------------------

OdDgDimToleranceSettings OdDgDimToleranceSettings::of(const OdDgDimension& dimension)
{
  // When the option is missing, the result still carries the accuracy and the denominator switch.
  // Callers must test `present` before they use the margins, sizes or characters.
  OdDgDimToleranceSettings s;
  // The accuracy and the denominator switch are the dimension's own, with
  // or without the option.
  s.hasAccuracy = dimension.getToleranceAccuracy(s.accuracy);
  s.keepFractionDenominator = dimension.getToleranceKeepFractionDenominator();
  const OdSmartPtr<OdDgDimOption> option = dimension.getOption(OdDgDimOption::kTolerance);
  // The cast gives null both for a missing option and for one of another class, and the two are
  // treated alike.
  const OdDgDimOptionTolerance* t = dynamic_cast<const OdDgDimOptionTolerance*>(option.get());
  if (!t)
    return s;
  s.present = true;
  s.upper = t->getUpperValue();
  s.lower = t->getLowerValue();
  s.textHeight = t->getTextHeight();
  s.textWidth = t->getTextWidth();
  s.fontEntryId = t->getFontEntryId();
  // Values 5 and 6 are the left and the separator margin; flag bit 3 shows
  // the sign of a zero tolerance; words 1 to 3 hold the plus-minus, prefix
  // and suffix characters.
  s.leftMargin = t->getValue(4);
  s.separatorMargin = t->getValue(5);
  s.showSignForZero = t->getFlag3();
  // Only the low 16 bits are kept, which gives a code from 0 to 65535; charText turns 0 into no
  // character at all.
  s.plusMinusChar = static_cast<OdInt32>(static_cast<OdUInt32>(t->getWord1()) & 0xFFFFu);
  s.prefixChar = static_cast<OdInt32>(static_cast<OdUInt32>(t->getWord2()) & 0xFFFFu);
  s.suffixChar = static_cast<OdInt32>(static_cast<OdUInt32>(t->getWord3()) & 0xFFFFu);
  return s;
}

namespace OdDgDimTextLayoutSteps
{
OdUInt32 symbolCode(const EDimension& record, int shift)
{
  // The field is three bits wide and can hold 0 to 7, but only codes up to 5 are accepted. Flags
  // of 0x5000 with a shift of 12 give 5, while 0x6000 gives 6 and so 0.
  const OdUInt32 code = (record.getTemplateFlags() >> shift) & 7u;
  return code > 5 ? 0u : code;
}

OdString charText(OdInt32 code)
{
  // Code 0 gives an empty string, and the layouts rely on that: a part with an empty string gets
  // no width and is not drawn.
  OdString s;
  if (code != 0)
    s += static_cast<OdChar>(code & 0xFFFF);
  return s;
}

void addCorner(OdGeExtents3d& box, const OdDgDimTextAnchor& a, double mx, double my)
{
  // Both the anchor and the opposite corner go in, so a part of no size still stretches the box to
  // its anchor.
  box.addPoint(OdGePoint3d(a.x, a.y, 0.0));
  box.addPoint(OdGePoint3d(a.x + mx, a.y + my, 0.0));
}

void addBlock(OdGeExtents3d& box, const OdDgDimTextAnchor& a, const OdDgDimTextBlock& block)
{
  // The block counts from its anchor to its upper right corner; a part of its box left of or below
  // the anchor is not taken in.
  addCorner(box, a, maxX(block), maxY(block));
}

double maxX(const OdDgDimTextBlock& b)
{
  const OdGeExtents3d e = b.getExtents();
  // A block not measured yet gives 0 and so takes up no room in the layouts.
  return e.isValidExtents() ? e.maxPoint().x : 0.0;
}

double maxY(const OdDgDimTextBlock& b)
{
  const OdGeExtents3d e = b.getExtents();
  return e.isValidExtents() ? e.maxPoint().y : 0.0;
}

DrawFrame drawFrame(const OdDgDimTextDraw& layout, OdGePoint3d P, OdGeVector3d X, const OdGeVector3d& N)
{
  // A direction of no length cannot be normalised, so the text then runs along the world X axis.
  if (X.length() <= kZero)
    X = OdGeVector3d::kXAxis;
  X.normalize();
  // The frame is filled in after this call, so P, X and the Y derived from X all agree with the
  // placed text.
  layout.rotatePlacement(P, X, N);
  DrawFrame f;
  f.P = P;
  f.X = X;
  f.N = N;
  f.Y = X;
  f.Y.rotateBy(kHalfPi, N);
  return f;
}

void setUpValueBlock(const OdDgDimension& dimension, const EDimension& record, OdDgDimTextBlock& value,
                     OdDgDimAltFormatSettings& altFormat, double& scale, double& unitFactor, bool& arcLengthSymbol)
{
  // The one-value layout reads the value's settings; its block is taken
  // as it is and its prefix and suffix are the caller's to replace.
  OdDgDimSimpleOneUnitTextImpl simple;
  // This layout object exists only to read the settings and is dropped on return, so everything
  // the caller needs is copied out below.
  simple.setupTexts(dimension, record);
  value = simple.valueBlock();
  altFormat = simple.altFormat();
  scale = simple.scale();
  unitFactor = simple.unitFactor();
  arcLengthSymbol = simple.arcLengthSymbol();
}

double scaledValue(const OdDgDimension& dimension, const EDimension* record, OdGiWorldDraw* wd, double scale,
                   double value, double multiplier)
{
  // A multiplier of 0 means none given. With multiplier 0, value 10 and scale 2 the result is 20,
  // not 0, before the drawing's own factor, which comes in only with a record.
  const double k = isZero(multiplier) ? 1.0 : multiplier;
  return k * value * scale * (record ? odDgDimTextScaleOfDrawing(dimension, wd) : 1.0);
}

void clearBoxes(OdDgDimTextBlock& block)
{
  // The boxes of the fraction's parts are reset with the text's, so none of them still holds the
  // measure of an earlier value when the new one is formatted.
  block.textBox = OdGeExtents3d();
  block.numeratorBox = OdGeExtents3d();
  block.denominatorBox = OdGeExtents3d();
  block.afterFractionBox = OdGeExtents3d();
}

void setUpStringStyle(const OdDgDimension& dimension, OdGiWorldDraw* wd, const OdDgTextStyleTableRecord* textStyle,
                      OdUInt32 fontEntryId, double size, OdGiTextStyle& style, OdDgTextDecorations& decorations)
{
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  OdDgDimTextStyleSource source;
  source.textStyle = textStyle;
  source.fontEntryId = fontEntryId;
  source.textHeight = size;
  // The string keeps the proportions of the dimension text at its own size: width 3 and height 4
  // with a size of 2 give a width of 1.5. A text height of 0 gives square characters.
  const double aspect = A.getHeight() != 0.0 ? A.getWidth() / A.getHeight() : 1.0;
  source.textWidth = size * aspect;
  source.textStyleFlag = dimension.getFlagBit18();
  setUpDimTextStyle(&dimension, wd, source, style, decorations);
}

void drawString(const OdDgDimension& dimension, OdGiWorldDraw* wd, const OdGePoint3d& P, const OdGeVector3d& X,
                const OdGeVector3d& Y, const OdGeVector3d& N, OdGiTextStyle& style,
                const OdDgTextDecorations& decorations, const OdString& string, double length, double charWidth,
                double height)
{
  OdDgDimTextGeometryDraw drawer;
  drawer.takeDiameterSymbol(&dimension);
  // The colour goes in as index 0 with its flag off, so these strings bring no colour of their
  // own.
  drawer.drawString(dimension.database(), dimension.getLevelId(), wd, 0, false, length, charWidth, height, P, X, Y,
                    N, style, string, decorations);
}

int drawnLengthChars(const OdString& string)
{
  // An escape such as %%c is three characters long but draws one symbol, so 3 - 2 = 1 is counted.
  return string.find(L"%%") >= 0 ? string.getLength() - 2 : string.getLength();
}

void unitsOf(const OdDgDimension& dimension, OdDgDimOption::Type optionType, OdDgDimUnitDefinition& masterUnit,
             OdDgDimUnitDefinition& subUnit, double& unitFactor)
{
  UnitDefinition M, S;
  // Codes 1 and 2 stand for the metre and the metric system, and they apply when the dimension has
  // no model.
  M.base = S.base = 1;
  M.system = S.system = 2;
  const OdDgElementId modelId = dimension.getRootModelId();
  if (!modelId.isNull())
  {
    const OdDgElementPtr e = modelId.openObject();
    if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(e.get()))
    {
      M = model->getMasterUnit();
      S = model->getSubUnit();
    }
  }
  const OdSmartPtr<OdDgDimOption> option = dimension.getOption(optionType);
  if (const OdDgDimOptionUnits* units = dynamic_cast<const OdDgDimOptionUnits*>(option.get()))
  {
    // The option states its units against the base unit, while the block wants them against the
    // model's master unit. With 1000 model units and 100 option units to the base, k is 0.001, the
    // numerator becomes 0.1 and the unit factor 10: one option unit is ten model units.
    const double k = M.numerator != 0.0 ? M.denominator / M.numerator : 1.0;
    OdDgDimUnitDefinition P, Q;
    units->getMasterUnit(P);
    units->getSubUnit(Q);
    P.numerator *= k;
    Q.numerator *= k;
    // This uses the numerator already multiplied by k, so it must stay below the two conversions.
    unitFactor = P.numerator != 0.0 ? P.denominator / P.numerator : 1.0;
    masterUnit = blockUnit(P.base, P.system, P.numerator, P.denominator, P.label);
    subUnit = blockUnit(Q.base, Q.system, Q.numerator, Q.denominator, Q.label);
    return;
  }
  // Without the option the model's master unit is the measure itself, 1 to 1, and the sub unit is
  // given relative to it: a master unit of 1/1 and a sub unit of 1000/1 give 1000/1.
  masterUnit = blockUnit(M.base, M.system, 1.0, 1.0, M.label);
  subUnit = blockUnit(S.base, S.system, M.numerator != 0.0 ? S.numerator / M.numerator : 1.0,
                      M.denominator != 0.0 ? S.denominator / M.denominator : 1.0, S.label);
  unitFactor = 1.0;
}
} // namespace OdDgDimTextLayoutSteps

using namespace OdDgDimTextLayoutSteps;

// The layouts below read their settings through this method and not from of() directly, so their
// set-up does not depend on where the settings come from.
OdDgDimToleranceSettings OdDgDimToleranceOneUnitTextImpl::readTolerance(const OdDgDimension& dimension) const
{
  return OdDgDimToleranceSettings::of(dimension);
}

// --- Equal tolerance ---------------------------------------------------------------

OdDgDimEqualToleranceOneUnitTextImpl::OdDgDimEqualToleranceOneUnitTextImpl() = default;
OdDgDimEqualToleranceOneUnitTextImpl::~OdDgDimEqualToleranceOneUnitTextImpl() = default;

void OdDgDimEqualToleranceOneUnitTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  readTextRotation(dimension);
  // This fills the value block first, since the tolerance block is made as a copy of it.
  setUpValueBlock(dimension, record, m_value, m_altFormat, m_scale, m_unitFactor, m_arcLengthSymbol);
  const OdDgDimToleranceSettings t = readTolerance(dimension);
  m_upper = t.present ? t.upper : 0.0;
  m_leftMargin = t.present ? t.leftMargin : 0.0;
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  const OdSmartPtr<OdDgDimOption> affixOption = dimension.getOption(OdDgDimOption::kPrefixSuffix);
  const OdDgDimOptionPrefixSuffix* affixes = dynamic_cast<const OdDgDimOptionPrefixSuffix*>(affixOption.get());

  makeToleranceBlock(m_tolerance, m_value, t, A);
  // Three bits from bit 12 of the template flags choose the symbol before the value and three from
  // bit 16 the one after it. The dimension's symbol stands outside the option's character.
  m_value.prefix = getDimSymbolText(symbolCode(record, 12), true, false) +
                   (affixes ? charText(affixes->getPrefixChar()) : OdString());
  m_value.suffix = affixes ? charText(affixes->getSuffixChar()) : OdString();
  // The escape %%p draws the plus-minus sign and is used when the option is missing or names no
  // character.
  const OdString plusMinus = t.present && t.plusMinusChar != 0 ? charText(t.plusMinusChar) : OdString(L"%%p");
  m_tolerance.prefix = (t.present ? charText(t.prefixChar) : OdString()) + plusMinus;
  // The dimension's closing symbol goes to the tolerance and not to the value, so that it ends the
  // whole text.
  m_tolerance.suffix = (t.present ? charText(t.suffixChar) : OdString()) +
                       getDimSymbolText(symbolCode(record, 16), false, false);
}

bool OdDgDimEqualToleranceOneUnitTextImpl::computeTexts(const OdDgDimension& dimension, const EDimension* record,
                                                        OdGiWorldDraw* wd, OdUInt32 segment, double value,
                                                        double multiplier)
{
  const double v = scaledValue(dimension, record, wd, m_scale, value, multiplier);
  // The option's tolerance is in primary units and is converted to those of the value: with a unit
  // factor of 10, a tolerance of 0.5 becomes 5.
  const double tol = m_unitFactor * m_upper;
  // Each block gets the alternate format for its own number, so value and tolerance can end up in
  // different formats.
  applyAlternateFormat(m_value, m_unitFactor, v, m_altFormat);
  applyAlternateFormat(m_tolerance, m_unitFactor, tol, m_altFormat);
  m_value.textTemplate = pointText(dimension, segment, 0, L"*");
  m_tolerance.textTemplate = singleToleranceText(dimension, segment);
  clearBoxes(m_value);
  clearBoxes(m_tolerance);
  m_value.formatValue(&dimension, wd, false, true, v);
  m_tolerance.formatValue(&dimension, wd, false, false, tol);
  // The parts are placed last because their positions come from the boxes that the formatting has
  // just measured.
  placeParts();
  return true;
}

void OdDgDimEqualToleranceOneUnitTextImpl::placeParts()
{
  // The lower of the two blocks is centred on the taller one, whose base line stays at 0: a value
  // 2 high beside a tolerance 1 high puts the tolerance at 0.5.
  const double hv = maxY(m_value), ht = maxY(m_tolerance);
  const double M = std::max(hv, ht);
  m_valueAnchor.set(0.0, (M - hv) * 0.5);
  m_toleranceAnchor.set(maxX(m_value) + m_leftMargin, (M - ht) * 0.5);
}

bool OdDgDimEqualToleranceOneUnitTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                                OdGeVector3d X, OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  // Declared after beginDraw so that it goes out of scope once the decorations are done, or
  // earlier if a block throws.
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  m_value.draw(&dimension, wd, m_valueAnchor.at(f.P, f.X, f.Y), f.X, f.N);
  m_tolerance.draw(&dimension, wd, m_toleranceAnchor.at(f.P, f.X, f.Y), f.X, f.N);
  drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}

OdGeExtents3d OdDgDimEqualToleranceOneUnitTextImpl::getExtents() const
{
  OdGeExtents3d box;
  addBlock(box, m_valueAnchor, m_value);
  addBlock(box, m_toleranceAnchor, m_tolerance);
  return box;
}

double OdDgDimEqualToleranceOneUnitTextImpl::getRightEdge(bool valueOnly) const
{
  if (!valueOnly)
    return OdDgDimTextDraw::getRightEdge(false);
  // The value starts at x = 0, so this is the width of its block, without the margin and the
  // tolerance.
  OdGeExtents3d box;
  addBlock(box, m_valueAnchor, m_value);
  return box.maxPoint().x;
}

double OdDgDimEqualToleranceOneUnitTextImpl::getHeight(bool valueOnly) const
{
  if (!valueOnly)
    return OdDgDimTextDraw::getHeight(false);
  OdGeExtents3d box;
  addBlock(box, m_valueAnchor, m_value);
  // This is the top of the value above the text origin. A value 1 high beside a tolerance 2 high
  // is lifted by 0.5, and the result is 1.5.
  return box.maxPoint().y;
}

// --- Stacked tolerance ------------------------------------------------------------

void OdDgDimStackedToleranceParts::takeStackedTolerance(const OdDgDimToleranceSettings& t, double& upper)
{
  // The upper tolerance goes out through the parameter because the layouts keep it in a field of
  // their own, while the rest lands in the shared parts. Without the option the tolerances and
  // margins are 0 and the characters empty.
  m_hasToleranceOption = t.present;
  m_toleranceFont = t.fontEntryId;
  upper = t.present ? t.upper : 0.0;
  m_lower = t.present ? t.lower : 0.0;
  m_leftMargin = t.present ? t.leftMargin : 0.0;
  m_separatorMargin = t.present ? t.separatorMargin : 0.0;
  m_tolerancePrefix = t.present ? charText(t.prefixChar) : OdString();
  m_toleranceSuffix = t.present ? charText(t.suffixChar) : OdString();
}

OdDgDimStackToleranceOneUnitTextImpl::OdDgDimStackToleranceOneUnitTextImpl() = default;
OdDgDimStackToleranceOneUnitTextImpl::~OdDgDimStackToleranceOneUnitTextImpl() = default;

void OdDgDimStackToleranceOneUnitTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  readTextRotation(dimension);
  setUpValueBlock(dimension, record, m_value, m_altFormat, m_scale, m_unitFactor, m_arcLengthSymbol);
  // The style is kept because draw makes the symbols as separate strings, which no block carries.
  m_textStyle = m_value.textStyle;
  const OdDgDimToleranceSettings t = readTolerance(dimension);
  takeStackedTolerance(t, m_upper);
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  m_textHeight = A.getHeight();
  m_toleranceTextHeight = t.present ? t.textHeight : A.getHeight();
  // With a text height of 0 the aspect is 0 and the symbols take no width.
  m_textAspect = A.getHeight() != 0.0 ? A.getWidth() / A.getHeight() : 0.0;

  const OdSmartPtr<OdDgDimOption> affixOption = dimension.getOption(OdDgDimOption::kPrefixSuffix);
  const OdDgDimOptionPrefixSuffix* affixes = dynamic_cast<const OdDgDimOptionPrefixSuffix*>(affixOption.get());
  makeToleranceBlock(m_upperBlock, m_value, t, A);
  makeToleranceBlock(m_lowerBlock, m_value, t, A);
  // The upper and lower block differ only here: zeroSign gives a zero tolerance a plus above and a
  // minus below, and it matters only when the sign is shown.
  m_upperBlock.showSign = signShown(m_upper, t);
  m_upperBlock.zeroSign = 1;
  m_lowerBlock.showSign = signShown(m_lower, t);
  m_lowerBlock.zeroSign = -1;
  m_value.prefix = getDimSymbolText(symbolCode(record, 12), true, false) +
                   (affixes ? charText(affixes->getPrefixChar()) : OdString());
  m_value.suffix = affixes ? charText(affixes->getSuffixChar()) : OdString();
  // The dimension's closing symbol is held apart from the value's suffix, because it is drawn to
  // the right of the stack.
  m_dimensionSuffix = getDimSymbolText(symbolCode(record, 16), false, false);
}

bool OdDgDimStackToleranceOneUnitTextImpl::computeTexts(const OdDgDimension& dimension, const EDimension* record,
                                                        OdGiWorldDraw* wd, OdUInt32 segment, double value,
                                                        double multiplier)
{
  const double v = scaledValue(dimension, record, wd, m_scale, value, multiplier);
  const double up = m_unitFactor * m_upper;
  // The lower tolerance is kept as a positive amount and turned negative for its text: 0.2 with a
  // unit factor of 10 is formatted as -2.
  const double low = -(m_unitFactor * m_lower);
  applyAlternateFormat(m_value, m_unitFactor, v, m_altFormat);
  applyAlternateFormat(m_upperBlock, m_unitFactor, up, m_altFormat);
  applyAlternateFormat(m_lowerBlock, m_unitFactor, low, m_altFormat);
  m_value.textTemplate = pointText(dimension, segment, 0, L"*");
  m_upperBlock.textTemplate = pointText(dimension, segment, 1, L"*");
  m_lowerBlock.textTemplate = pointText(dimension, segment, 2, L"*");
  clearBoxes(m_value);
  clearBoxes(m_upperBlock);
  clearBoxes(m_lowerBlock);
  m_value.formatValue(&dimension, wd, false, true, v);
  m_upperBlock.formatValue(&dimension, wd, false, false, up);
  m_lowerBlock.formatValue(&dimension, wd, false, false, low);
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  // The height is read from the dimension again here, since it sets the lines and the closing
  // symbol against the value.
  placeParts(A.getHeight());
  return true;
}

void OdDgDimStackToleranceOneUnitTextImpl::placeParts(double h)
{
  const double t = m_toleranceTextHeight, g = m_separatorMargin, a = m_textAspect;
  const double S = stackHeight();
  // The tolerance characters are as tall as the whole stack and as wide as the text's aspect makes
  // them. A missing one takes no width, so the parts after it move left.
  const double p = m_tolerancePrefix.isEmpty() ? 0.0 : S * a;
  const double q = m_toleranceSuffix.isEmpty() ? 0.0 : S * a;
  const double Ws = std::max(maxX(m_upperBlock), maxX(m_lowerBlock));
  const double dv = maxY(m_value) * 0.5;
  const double ds = g * 0.5 + t;
  // The parts follow one another from left to right: with a value 10 wide, a margin of 1, a prefix
  // of 2, a stack of 5 and a suffix of 2, they start at 11, 13, 18 and 20.
  const double x1 = maxX(m_value) + m_leftMargin, x2 = x1 + p, x3 = x2 + Ws, x4 = x3 + q;
  // Here the stack is taller than the value, so it stands on the base line and the value is
  // centred on it. With t = 2, g = 1 and a value 3 high, ds is 2.5 and dv 1.5: the value goes to
  // 1, the upper line to 3 and the lower to 0.
  if (ds > dv)
  {
    m_anchors[kValueSlot].set(0.0, ds - dv);
    m_anchors[kTolerancePrefixSlot].set(x1, 0.0);
    m_anchors[kUpperSlot].set(x2, t + g);
    m_anchors[kLowerSlot].set(x2, 0.0);
    m_anchors[kToleranceSuffixSlot].set(x3, 0.0);
    m_anchors[kSuffixSlot].set(x4, ds - h * 0.5);
  }
  else
  {
    // Here the value is at least as tall and stays on the base line, with the stack centred beside
    // it. With t = 1, g = 0.5 and both the value and h at 4, the lower line goes to 0.75 and the
    // upper to 2.25.
    m_anchors[kValueSlot].set(0.0, 0.0);
    m_anchors[kTolerancePrefixSlot].set(x1, dv - ds);
    m_anchors[kUpperSlot].set(x2, g * 0.5 + h * 0.5);
    m_anchors[kLowerSlot].set(x2, h * 0.5 - g * 0.5 - t);
    m_anchors[kToleranceSuffixSlot].set(x3, dv - ds);
    m_anchors[kSuffixSlot].set(x4, 0.0);
  }
}

bool OdDgDimStackToleranceOneUnitTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                                OdGeVector3d X, OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  m_value.draw(&dimension, wd, m_anchors[kValueSlot].at(f.P, f.X, f.Y), f.X, f.N);
  m_upperBlock.draw(&dimension, wd, m_anchors[kUpperSlot].at(f.P, f.X, f.Y), f.X, f.N);
  m_lowerBlock.draw(&dimension, wd, m_anchors[kLowerSlot].at(f.P, f.X, f.Y), f.X, f.N);
  // The blocks have drawn their own text; the symbols are separate strings and need a drawing
  // context.
  if (wd && (!m_tolerancePrefix.isEmpty() || !m_toleranceSuffix.isEmpty() || !m_dimensionSuffix.isEmpty()))
  {
    OdDgDimTextAttributes A;
    odDgDimDrawnTextAttributes(dimension, A);
    const double S = stackHeight();
    const double sa = S * m_textAspect;
    OdGiTextStyle style;
    OdDgTextDecorations decorations;
    // The tolerance font counts only with the option present. Both characters use one style, at
    // the height of the stack.
    setUpStringStyle(dimension, wd, m_textStyle.get(), m_hasToleranceOption ? m_toleranceFont : A.getFontEntryId(),
                     S, style, decorations);
    if (!m_tolerancePrefix.isEmpty())
      drawString(dimension, wd, m_anchors[kTolerancePrefixSlot].at(f.P, f.X, f.Y), f.X, f.Y, f.N, style, decorations,
                 m_tolerancePrefix, sa, sa, std::fabs(S));
    if (!m_toleranceSuffix.isEmpty())
      drawString(dimension, wd, m_anchors[kToleranceSuffixSlot].at(f.P, f.X, f.Y), f.X, f.Y, f.N, style,
                 decorations, m_toleranceSuffix, sa, sa, std::fabs(S));
    if (!m_dimensionSuffix.isEmpty())
    {
      // The dimension's own symbol goes back to the dimension text's font
      // and size.
      setUpStringStyle(dimension, wd, m_textStyle.get(), A.getFontEntryId(), A.getHeight(), style, decorations);
      const double aw = std::fabs(A.getWidth()), ah = std::fabs(A.getHeight());
      drawString(dimension, wd, m_anchors[kSuffixSlot].at(f.P, f.X, f.Y), f.X, f.Y, f.N, style, decorations,
                 m_dimensionSuffix, drawnLengthChars(m_dimensionSuffix) * aw, aw, ah);
    }
  }
  drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}

OdGeExtents3d OdDgDimStackToleranceOneUnitTextImpl::valueBox() const
{
  OdGeExtents3d box;
  addBlock(box, m_anchors[kValueSlot], m_value);
  // The closing symbol stands to the right of the stack, so when there is one this box reaches
  // across the stack's width too.
  if (!m_dimensionSuffix.isEmpty())
    addCorner(box, m_anchors[kSuffixSlot], countTextChars(m_dimensionSuffix) * m_textAspect * m_textHeight,
            m_textHeight);
  return box;
}

OdGeExtents3d OdDgDimStackToleranceOneUnitTextImpl::getExtents() const
{
  // The stack and its characters are added to the box that the value-only queries use, so the two
  // results cannot disagree about the value and its symbol.
  OdGeExtents3d box = valueBox();
  addBlock(box, m_anchors[kUpperSlot], m_upperBlock);
  addBlock(box, m_anchors[kLowerSlot], m_lowerBlock);
  const double S = stackHeight();
  if (!m_tolerancePrefix.isEmpty())
    addCorner(box, m_anchors[kTolerancePrefixSlot], S * m_textAspect, S);
  if (!m_toleranceSuffix.isEmpty())
    addCorner(box, m_anchors[kToleranceSuffixSlot], S * m_textAspect, S);
  return box;
}

double OdDgDimStackToleranceOneUnitTextImpl::getRightEdge(bool valueOnly) const
{
  if (!valueOnly)
    return OdDgDimTextDraw::getRightEdge(false);
  return valueBox().maxPoint().x;
}

double OdDgDimStackToleranceOneUnitTextImpl::getHeight(bool valueOnly) const
{
  if (!valueOnly)
    return OdDgDimTextDraw::getHeight(false);
  // Measured from the bottom of the box to its top, so the lift that centres the value on a taller
  // stack is not counted.
  const OdGeExtents3d box = valueBox();
  return box.maxPoint().y - box.minPoint().y;
}

// --- Limits ------------------------------------------------------------------------

OdDgDimLimitToleranceOneUnitTextImpl::OdDgDimLimitToleranceOneUnitTextImpl() = default;
OdDgDimLimitToleranceOneUnitTextImpl::~OdDgDimLimitToleranceOneUnitTextImpl() = default;

void OdDgDimLimitToleranceOneUnitTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  readTextRotation(dimension);
  // The settings go straight into the upper limit's block, as this layout shows no plain value.
  setUpValueBlock(dimension, record, m_upperLimit, m_altFormat, m_scale, m_unitFactor, m_arcLengthSymbol);
  m_textStyle = m_upperLimit.textStyle;
  const OdDgDimToleranceSettings t = readTolerance(dimension);
  m_upper = t.present ? t.upper : 0.0;
  m_lower = t.present ? t.lower : 0.0;
  m_separatorMargin = t.present ? t.separatorMargin : 0.0;
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  m_textHeight = A.getHeight();
  m_textWidth = A.getWidth();
  // The limits carry no affixes: the dimension's symbols are drawn beside
  // them, and the prefix/suffix option's characters are not shown.
  m_upperLimit.prefix.empty();
  m_upperLimit.suffix.empty();
  // The copy is made after the affixes are cleared, so neither limit has any and both share one
  // format.
  m_lowerLimit = m_upperLimit;
  m_dimensionPrefix = getDimSymbolText(symbolCode(record, 12), true, false);
  m_dimensionSuffix = getDimSymbolText(symbolCode(record, 16), false, false);
}

bool OdDgDimLimitToleranceOneUnitTextImpl::computeTexts(const OdDgDimension& dimension, const EDimension* record,
                                                        OdGiWorldDraw* wd, OdUInt32 segment, double value,
                                                        double multiplier)
{
  const double v = scaledValue(dimension, record, wd, m_scale, value, multiplier);
  // Both tolerances are amounts away from the value: with a value of 100, a unit factor of 10, an
  // upper tolerance of 0.5 and a lower one of 0.2, the limits are 105 and 98.
  const double up = v + m_unitFactor * m_upper;
  const double low = v - m_unitFactor * m_lower;
  applyAlternateFormat(m_upperLimit, m_unitFactor, up, m_altFormat);
  applyAlternateFormat(m_lowerLimit, m_unitFactor, low, m_altFormat);
  m_upperLimit.textTemplate = pointText(dimension, segment, 0, L"*");
  m_lowerLimit.textTemplate = singleToleranceText(dimension, segment);
  clearBoxes(m_upperLimit);
  clearBoxes(m_lowerLimit);
  m_upperLimit.formatValue(&dimension, wd, false, true, up);
  m_lowerLimit.formatValue(&dimension, wd, false, true, low);
  placeParts();
  return true;
}

void OdDgDimLimitToleranceOneUnitTextImpl::placeParts()
{
  // The closing symbol has to clear the wider of the two limits.
  const double W = std::max(maxX(m_upperLimit), maxX(m_lowerLimit));
  const double h = m_textHeight, g = m_separatorMargin;
  const double p = m_dimensionPrefix.isEmpty() ? 0.0 : countTextChars(m_dimensionPrefix) * m_textWidth;
  // Both limits start at the same x, behind the opening symbol if there is one, and the upper
  // stands one text height and the gap above the lower.
  m_anchors[kUpperLimitSlot].set(p, h + g);
  m_anchors[kLowerLimitSlot].set(p, 0.0);
  // The symbols are centred on the pair: with h = 2 and g = 1 the pair is 5 high and the symbol
  // sits at 1.5, with its middle at 2.5.
  m_anchors[kPrefixSlot].set(0.0, h + (g - h) * 0.5);
  m_anchors[kSuffixSlot].set(p + W, h + (g - h) * 0.5);
}

bool OdDgDimLimitToleranceOneUnitTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                                OdGeVector3d X, OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  m_upperLimit.draw(&dimension, wd, m_anchors[kUpperLimitSlot].at(f.P, f.X, f.Y), f.X, f.N);
  m_lowerLimit.draw(&dimension, wd, m_anchors[kLowerLimitSlot].at(f.P, f.X, f.Y), f.X, f.N);
  if (wd && (!m_dimensionPrefix.isEmpty() || !m_dimensionSuffix.isEmpty()))
  {
    OdDgDimTextAttributes A;
    odDgDimDrawnTextAttributes(dimension, A);
    OdGiTextStyle style;
    OdDgTextDecorations decorations;
    // Both symbols have the dimension text's font and size, so one style serves for the two.
    setUpStringStyle(dimension, wd, m_textStyle.get(), A.getFontEntryId(), m_textHeight, style, decorations);
    const double aw = std::fabs(A.getWidth()), ah = std::fabs(A.getHeight());
    if (!m_dimensionPrefix.isEmpty())
      drawString(dimension, wd, m_anchors[kPrefixSlot].at(f.P, f.X, f.Y), f.X, f.Y, f.N, style, decorations,
                 m_dimensionPrefix, drawnLengthChars(m_dimensionPrefix) * aw, aw, ah);
    if (!m_dimensionSuffix.isEmpty())
      drawString(dimension, wd, m_anchors[kSuffixSlot].at(f.P, f.X, f.Y), f.X, f.Y, f.N, style, decorations,
                 m_dimensionSuffix, drawnLengthChars(m_dimensionSuffix) * aw, aw, ah);
  }
  drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}

OdGeExtents3d OdDgDimLimitToleranceOneUnitTextImpl::getExtents() const
{
  OdGeExtents3d box;
  addBlock(box, m_anchors[kUpperLimitSlot], m_upperLimit);
  addBlock(box, m_anchors[kLowerLimitSlot], m_lowerLimit);
  // The symbols are drawn outside the blocks, so the blocks' boxes do not hold them and their room
  // is added by character count.
  if (!m_dimensionPrefix.isEmpty())
    addCorner(box, m_anchors[kPrefixSlot], countTextChars(m_dimensionPrefix) * m_textWidth, m_textHeight);
  if (!m_dimensionSuffix.isEmpty())
    addCorner(box, m_anchors[kSuffixSlot], countTextChars(m_dimensionSuffix) * m_textWidth, m_textHeight);
  return box;
}
