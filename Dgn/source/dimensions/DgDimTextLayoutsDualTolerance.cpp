// The dual-unit text layouts with tolerances: each unit's row carries its
// own tolerance parts.
#include "dimensions/DgDimTextLayoutsDualTolerance.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimTextGeometryDraw.h"
#include "OdGiDrawable.h"

using namespace OdDgDimTextLayoutSteps;

namespace
{
// Magnitudes up to this count as zero when the stacked layout decides whether a tolerance shows
// its sign.
constexpr double kZero = 1e-10;

// A block and the anchor it stands at.
struct Part
{
  // Both members are references, so a Part must not outlive the layout whose block and anchor it
  // names. The lists below are built in the call itself and used up before it returns.
  const OdDgDimTextBlock& block;
  const OdDgDimTextAnchor& anchor;
};

// The anchors are offsets in the text's own plane; the frame turns each into a world point. All
// parts share the frame's X and N, so they cannot turn against one another.
void drawParts(const OdDgDimension& dimension, OdGiWorldDraw* wd, const DrawFrame& f,
               std::initializer_list<Part> parts)
{
  for (const Part& p : parts)
    p.block.draw(&dimension, wd, f.at(p.anchor), f.X, f.N);
}

// Works on the anchors alone, without a frame, so the box stays in the text's own coordinates with
// the separator at y = 0.
void addParts(OdGeExtents3d& box, std::initializer_list<Part> parts)
{
  for (const Part& p : parts)
    addBlock(box, p.anchor, p.block);
}

// A point's text of the given kind, or `fallback` when it has none.
OdString pointText(const OdDgDimension& dimension, OdUInt32 segment, OdDgDimPoint::Text which,
                   const OdString& fallback)
{
  // A segment number may lie past the last point. With 3 points, segment 3 gets the fallback and
  // getPoint is not called.
  if (segment >= dimension.getPointsCount())
    return fallback;
  const OdDgDimPoint p = dimension.getPoint(segment);
  return p.hasText(which) ? p.getText(which) : fallback;
}

// The upper tolerance text of a unit, else its lower one, else "*".
OdString singleToleranceText(const OdDgDimension& dimension, OdUInt32 segment, bool secondary)
{
  // The inner call is an argument, so the lower text is looked up first and serves as the fallback
  // for the upper one. With a lower text "A" and no upper text the result is "A"; with both, the
  // upper text wins.
  return pointText(dimension, segment,
                   secondary ? OdDgDimPoint::kSecondaryUpperToleranceText : OdDgDimPoint::kPrimaryUpperToleranceText,
                   pointText(dimension, segment,
                             secondary ? OdDgDimPoint::kSecondaryLowerToleranceText : OdDgDimPoint::kPrimaryLowerToleranceText,
                             L"*"));
}

// The tolerance accuracies and denominator switches of the two rows: each
// row's value accuracy, replaced by the dimension's own tolerance accuracy
// of that unit when it defines one.
struct RowAccuracy
{
  OdUInt32 primary = 0;
  OdUInt32 secondary = 0;
  bool keepPrimary = false;
  bool keepSecondary = false;
};
// The primary accuracy comes from the tolerance settings and the secondary one from the dimension
// itself, so the two rows can be rounded differently.
RowAccuracy rowAccuracy(const OdDgDimension& dimension, const OdDgDimToleranceSettings& t)
{
  OdDgDimTextFormatData F;
  dimension.getDimTextFormat(F);
  RowAccuracy a;
  a.primary = t.hasAccuracy ? t.accuracy : F.getPrimaryAccuracy();
  a.secondary = F.getSecondaryAccuracy();
  // The value accuracy is stored beforehand because it has to stand when the dimension has no
  // secondary tolerance accuracy to give.
  dimension.getSecondaryToleranceAccuracy(a.secondary);
  a.keepPrimary = t.keepFractionDenominator;
  a.keepSecondary = dimension.getSecondaryToleranceKeepFractionDenominator();
  return a;
}

// A tolerance block as a copy of its row's value block with the
// tolerance's accuracy, denominator switch, font and sizes.
void makeToleranceBlock(OdDgDimTextBlock& block, const OdDgDimTextBlock& value, OdUInt32 accuracy,
                        bool keepFractionDenominator, const OdDgDimToleranceSettings& t,
                        const OdDgDimTextAttributes& A)
{
  // The copy takes over the whole value block, its prefix and suffix included, so callers must set
  // or clear those two afterwards or the value's own would appear again beside the tolerance.
  block = value;
  block.accuracy = accuracy;
  block.keepFractionDenominator = keepFractionDenominator;
  // Without tolerance settings the block keeps the value's font and sizes from the copy. With
  // them, a font entry of 0 falls back to the font of the drawn dimension text.
  if (t.present)
  {
    block.fontEntryId = t.fontEntryId != 0 ? t.fontEntryId : A.getFontEntryId();
    block.textHeight = t.textHeight;
    block.textWidth = t.textWidth;
  }
}

} // namespace

// --- Shared steps ---------------------------------------------------------------

OdDgDimToleranceSettings OdDgDimToleranceDoubleUnitTextImpl::readTolerance(const OdDgDimension& dimension) const
{
  // The result may have `present` false. The callers test that flag before they use the
  // characters, margins and tolerance values.
  return OdDgDimToleranceSettings::of(dimension);
}

// Covers the two values and the prefix symbol, and leaves out the tolerances and the suffix
// symbol. It reads the anchors, so it has meaning once placeParts has run. The getters that take
// `valueOnly` measure by it.
OdGeExtents3d OdDgDimToleranceDoubleUnitTextImpl::valuePartsBox() const
{
  OdGeExtents3d box;
  addBlock(box, m_primaryAnchor, m_primary);
  addBlock(box, m_secondaryAnchor, m_secondary);
  // The symbol has no text block to measure, so its width is its character count times the text
  // width, the same figure placeParts uses to shift the rows right.
  if (!m_prefixSymbol.isEmpty())
    addCorner(box, m_prefixSymbolAnchor, countTextChars(m_prefixSymbol) * m_textWidth, m_textHeight);
  return box;
}

// --- Equal tolerance ------------------------------------------------------------

OdDgDimEqualToleranceDoubleUnitTextImpl::OdDgDimEqualToleranceDoubleUnitTextImpl() = default;
OdDgDimEqualToleranceDoubleUnitTextImpl::~OdDgDimEqualToleranceDoubleUnitTextImpl() = default;

void OdDgDimEqualToleranceDoubleUnitTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  // The base call has to come first: it prepares the two value blocks, and the tolerance blocks
  // are copied from them below.
  OdDgDimSimpleDoubleUnitTextImpl::setupTexts(dimension, record);
  const OdDgDimToleranceSettings t = readTolerance(dimension);
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  const RowAccuracy a = rowAccuracy(dimension, t);
  makeToleranceBlock(m_primaryTolerance, m_primary, a.primary, a.keepPrimary, t, A);
  makeToleranceBlock(m_secondaryTolerance, m_secondary, a.secondary, a.keepSecondary, t, A);
  // The dimension's suffix symbol stands after both rows, not in the
  // tolerance's suffix.
  const OdString plusMinus = t.present && t.plusMinusChar != 0 ? charText(t.plusMinusChar) : OdString(L"%%p");
  // The tolerance's own prefix character goes in front of the plus-minus sign. With "(" and ")" as
  // the characters and a tolerance of 0.1, the part reads as "(", plus-minus, "0.1", ")". Both
  // rows share the same prefix and suffix.
  const OdString prefix = (t.present ? charText(t.prefixChar) : OdString()) + plusMinus;
  const OdString suffix = t.present ? charText(t.suffixChar) : OdString();
  m_primaryTolerance.prefix = prefix;
  m_primaryTolerance.suffix = suffix;
  m_secondaryTolerance.prefix = prefix;
  m_secondaryTolerance.suffix = suffix;
  // With no settings the tolerance is zero, but its block is still formatted and placed, so the
  // row keeps its two parts.
  m_upper = t.present ? t.upper : 0.0;
  m_leftMargin = t.present ? t.leftMargin : 0.0;
}

void OdDgDimEqualToleranceDoubleUnitTextImpl::formatBlocks(const OdDgDimension& dimension, OdGiWorldDraw* wd,
                                                           OdUInt32 segment, double x)
{
  // The option keeps its tolerances in primary units; both rows show the
  // same length, each in its own units, as the value they stand beside.
  const double t1 = m_primaryUnitFactor * m_upper;
  const double t2 = t1;
  // Each block is given its own length to choose a format by, so a small tolerance can be judged
  // differently from the large value beside it.
  applyAlternateFormat(m_primary, m_primaryUnitFactor, x, m_primaryAltFormat);
  applyAlternateFormat(m_secondary, m_secondaryUnitFactor, x, m_secondaryAltFormat);
  applyAlternateFormat(m_primaryTolerance, m_primaryUnitFactor, t1, m_primaryAltFormat);
  applyAlternateFormat(m_secondaryTolerance, m_secondaryUnitFactor, t2, m_secondaryAltFormat);
  m_primary.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryText, L"*");
  m_secondary.textTemplate = pointText(dimension, segment, OdDgDimPoint::kSecondaryText, L"*");
  m_primaryTolerance.textTemplate = singleToleranceText(dimension, segment, false);
  m_secondaryTolerance.textTemplate = singleToleranceText(dimension, segment, true);
  // placeParts takes widths and heights from these boxes. They are emptied before formatting so
  // that an earlier segment's measurements cannot widen this one.
  clearBoxes(m_primary);
  clearBoxes(m_secondary);
  clearBoxes(m_primaryTolerance);
  clearBoxes(m_secondaryTolerance);
  m_primary.formatValue(&dimension, wd, false, true, x);
  m_primaryTolerance.formatValue(&dimension, wd, false, false, t1);
  m_secondary.formatValue(&dimension, wd, false, false, x);
  m_secondaryTolerance.formatValue(&dimension, wd, false, false, t2);
}

// Needs the boxes that formatBlocks has just filled. Take a prefix symbol 2 wide, a margin of 1, a
// primary row of 6 and 3 and a secondary row of 5 and 2. The rows are then 10 and 8 wide, so M is
// 10, the primary row starts at x = 2 and the secondary at x = 3. The separator runs from 2 to 12,
// where the suffix symbol begins.
void OdDgDimEqualToleranceDoubleUnitTextImpl::placeParts()
{
  // hasSymbolTexts answers from these two flags, so they must be brought up to date along with the
  // anchors.
  m_hasPrefixSymbol = !m_prefixSymbol.isEmpty();
  m_hasSuffixSymbol = !m_suffixSymbol.isEmpty();
  const double u = m_hasPrefixSymbol ? countTextChars(m_prefixSymbol) * m_textWidth : 0.0;
  const double m = m_leftMargin, h = m_textHeight, g = m_textGap;
  const double W1 = maxX(m_primary) + m + maxX(m_primaryTolerance);
  const double W2 = maxX(m_secondary) + m + maxX(m_secondaryTolerance);
  const double M = std::max(W1, W2);
  const double H1 = std::max(maxY(m_primaryTolerance), maxY(m_primary));
  const double H2 = std::max(maxY(m_secondaryTolerance), maxY(m_secondary));
  const double x1 = u + (M - W1) * 0.5;
  // The higher part rests on y = g and the lower one is raised by half the difference. With g = 1,
  // a value 4 high and a tolerance 2 high, the value stands at y = 1 and the tolerance at y = 2,
  // both centred on y = 3.
  m_primaryAnchor.set(x1, g + (H1 - maxY(m_primary)) * 0.5);
  m_primaryToleranceAnchor.set(x1 + maxX(m_primary) + m, g + (H1 - maxY(m_primaryTolerance)) * 0.5);
  // Both secondary parts hang from -g - h: they are centred on each other
  // only when equally high.
  const double x2 = u + (M - W2) * 0.5;
  m_secondaryAnchor.set(x2, -g - h - (H2 - maxY(m_secondary)) * 0.5);
  m_secondaryToleranceAnchor.set(x2 + maxX(m_secondary) + m, -g - h - (H2 - maxY(m_secondaryTolerance)) * 0.5);
  // Anchors mark the lower left corner of a text, so half the text height below zero centres the
  // symbol on the separator.
  m_prefixSymbolAnchor.set(0.0, -h * 0.5);
  m_suffixSymbolAnchor.set(u + M, -h * 0.5);
  m_separatorStart.set(u, 0.0);
  m_separatorEnd.set(u + M, 0.0);
}

bool OdDgDimEqualToleranceDoubleUnitTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                                   OdGeVector3d X, OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  // The guard must be a named object: it closes what beginDraw opened when the method returns,
  // after the symbols and decorations are drawn. An unnamed temporary would close it at once.
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  drawParts(dimension, wd, f, {{m_primary, m_primaryAnchor}, {m_primaryTolerance, m_primaryToleranceAnchor},
                               {m_secondary, m_secondaryAnchor}, {m_secondaryTolerance, m_secondaryToleranceAnchor}});
  drawSymbolTexts(dimension, wd, f.P, f.X, f.Y, f.N);
  drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}

// Lists the same blocks and anchors as draw. A part added to one has to be added to the other, or
// the box no longer fits what is drawn.
OdGeExtents3d OdDgDimEqualToleranceDoubleUnitTextImpl::getExtents() const
{
  OdGeExtents3d box;
  addParts(box, {{m_primary, m_primaryAnchor}, {m_primaryTolerance, m_primaryToleranceAnchor},
                 {m_secondary, m_secondaryAnchor}, {m_secondaryTolerance, m_secondaryToleranceAnchor}});
  addSymbolTexts(box);
  return box;
}


double OdDgDimEqualToleranceDoubleUnitTextImpl::getRightEdge(bool valueOnly) const
{
  // The base class is named explicitly because a plain call would come back to this override and
  // never end.
  if (!valueOnly)
    return OdDgDimTextDraw::getRightEdge(false);
  const OdGeExtents3d box = valuePartsBox();
  // A box to which nothing was added is not valid and its corners are no real coordinates, so the
  // edge is then 0. In the example given at placeParts both values end at x = 8, while the whole
  // text reaches x = 12.
  return box.isValidExtents() ? box.maxPoint().x : 0.0;
}

double OdDgDimEqualToleranceDoubleUnitTextImpl::getHeight(bool valueOnly) const
{
  if (!valueOnly)
    return OdDgDimTextDraw::getHeight(false);
  const OdGeExtents3d box = valuePartsBox();
  return box.isValidExtents() ? box.maxPoint().y : 0.0;
}

// --- Stacked tolerance ----------------------------------------------------------

OdDgDimStackToleranceDoubleUnitTextImpl::OdDgDimStackToleranceDoubleUnitTextImpl() = default;
OdDgDimStackToleranceDoubleUnitTextImpl::~OdDgDimStackToleranceDoubleUnitTextImpl() = default;

void OdDgDimStackToleranceDoubleUnitTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  OdDgDimSimpleDoubleUnitTextImpl::setupTexts(dimension, record);
  const OdDgDimToleranceSettings t = readTolerance(dimension);
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  const RowAccuracy a = rowAccuracy(dimension, t);
  // Has to precede the sign flags, which are worked out from m_upper and m_lower.
  takeStackedTolerance(t, m_upper);
  m_toleranceTextHeight = t.present ? t.textHeight : m_textHeight;
  // A tolerance of practically zero has no sign unless the settings ask for one. With upper 0.2,
  // lower 0 and showSignForZero off, the upper line is signed and the lower one is not.
  const bool upperSign = t.present && (std::fabs(m_upper) > kZero || t.showSignForZero);
  const bool lowerSign = t.present && (std::fabs(m_lower) > kZero || t.showSignForZero);
  struct Row
  {
    // The row refers to the layout's own blocks, so the loop below changes the members themselves,
    // not copies.
    OdDgDimTextBlock& block;
    const OdDgDimTextBlock& value;
    OdUInt32 accuracy;
    bool keep;
    bool sign;
    // The sign to show for a zero value, which has none of its own: plus on the upper line, minus
    // on the lower.
    OdInt32 zeroSign;
  };
  const Row rows[] = {
    {m_primaryUpper, m_primary, a.primary, a.keepPrimary, upperSign, 1},
    {m_primaryLower, m_primary, a.primary, a.keepPrimary, lowerSign, -1},
    {m_secondaryUpper, m_secondary, a.secondary, a.keepSecondary, upperSign, 1},
    {m_secondaryLower, m_secondary, a.secondary, a.keepSecondary, lowerSign, -1},
  };
  for (const Row& r : rows)
  {
    makeToleranceBlock(r.block, r.value, r.accuracy, r.keep, t, A);
    // OdString's empty() clears the string; isEmpty() is the test. The copied value prefix and
    // suffix must go, since the stack's own symbols are drawn once across both lines rather than
    // on each line.
    r.block.prefix.empty();
    r.block.suffix.empty();
    r.block.showSign = r.sign;
    r.block.zeroSign = r.zeroSign;
  }
}

void OdDgDimStackToleranceDoubleUnitTextImpl::formatBlocks(const OdDgDimension& dimension, OdGiWorldDraw* wd,
                                                           OdUInt32 segment, double x)
{
  // The tolerances are scaled by the primary factor for both rows. The secondary blocks get the
  // same lengths and differ by the unit factor given to applyAlternateFormat and by their own
  // format.
  const double pu = m_primaryUnitFactor * m_upper, pl = m_primaryUnitFactor * m_lower;
  const double su = pu, sl = pl;
  applyAlternateFormat(m_primary, m_primaryUnitFactor, x, m_primaryAltFormat);
  applyAlternateFormat(m_secondary, m_secondaryUnitFactor, x, m_secondaryAltFormat);
  applyAlternateFormat(m_primaryUpper, m_primaryUnitFactor, pu, m_primaryAltFormat);
  applyAlternateFormat(m_secondaryUpper, m_secondaryUnitFactor, su, m_secondaryAltFormat);
  applyAlternateFormat(m_primaryLower, m_primaryUnitFactor, pl, m_primaryAltFormat);
  applyAlternateFormat(m_secondaryLower, m_secondaryUnitFactor, sl, m_secondaryAltFormat);
  m_primary.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryText, L"*");
  m_secondary.textTemplate = pointText(dimension, segment, OdDgDimPoint::kSecondaryText, L"*");
  m_primaryUpper.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryUpperToleranceText, L"*");
  m_primaryLower.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryLowerToleranceText, L"*");
  m_secondaryUpper.textTemplate = pointText(dimension, segment, OdDgDimPoint::kSecondaryUpperToleranceText, L"*");
  m_secondaryLower.textTemplate = pointText(dimension, segment, OdDgDimPoint::kSecondaryLowerToleranceText, L"*");
  for (OdDgDimTextBlock* b : {&m_primary, &m_primaryUpper, &m_primaryLower, &m_secondary, &m_secondaryUpper,
                              &m_secondaryLower})
    clearBoxes(*b);
  // The lower tolerances are shown negated: a positive one reads as minus.
  m_primary.formatValue(&dimension, wd, false, true, x);
  m_primaryUpper.formatValue(&dimension, wd, false, false, pu);
  // The stored lower tolerance counts downwards: 0.5 is formatted as -0.5, and a stored -0.5 comes
  // out as +0.5.
  m_primaryLower.formatValue(&dimension, wd, false, false, -pl);
  m_secondary.formatValue(&dimension, wd, false, false, x);
  m_secondaryUpper.formatValue(&dimension, wd, false, false, su);
  m_secondaryLower.formatValue(&dimension, wd, false, false, -sl);
}

// Keeps the proportions of the dimension text: with text 3 wide and 4 high, a stack 8 high gets
// symbols 6 wide. A text height of zero gives width 0 instead of a division by zero.
double OdDgDimStackToleranceDoubleUnitTextImpl::symbolWidth() const
{
  const double a = m_textHeight != 0.0 ? m_textWidth / m_textHeight : 0.0;
  return stackHeight() * a;
}

// Each row is laid out from left to right as value, margin, tolerance prefix, the two tolerance
// lines, tolerance suffix. The rows are then centred on the wider one, M. The anchors depend on
// the boxes from formatBlocks.
void OdDgDimStackToleranceDoubleUnitTextImpl::placeParts()
{
  m_hasPrefixSymbol = !m_prefixSymbol.isEmpty();
  m_hasSuffixSymbol = !m_suffixSymbol.isEmpty();
  const double u = m_hasPrefixSymbol ? countTextChars(m_prefixSymbol) * m_textWidth : 0.0;
  const double t = m_toleranceTextHeight, s = m_separatorMargin, m = m_leftMargin;
  const double h = m_textHeight, g = m_textGap;
  const double S = stackHeight();
  // A missing symbol takes no width, so its column closes up. Its anchor is still set, but draw
  // and getExtents pass over it.
  const double ps = m_tolerancePrefix.isEmpty() ? 0.0 : symbolWidth();
  const double qs = m_toleranceSuffix.isEmpty() ? 0.0 : symbolWidth();
  // Half the height of the two tolerance lines with the gap between them. Compared with half the
  // value's height, it decides which of the two touches the row's edge and which is centred on the
  // other.
  const double ds = t + s * 0.5;
  // Upper and lower tolerance start at the same x, so the wider one decides where the suffix goes.
  const double Kp = std::max(maxX(m_primaryUpper), maxX(m_primaryLower));
  const double Ks = std::max(maxX(m_secondaryUpper), maxX(m_secondaryLower));
  const double W1 = maxX(m_primary) + m + ps + Kp + qs;
  const double W2 = maxX(m_secondary) + m + ps + Ks + qs;
  const double M = std::max(W1, W2);

  // The primary row rests on y = g.
  const double X0 = u + (M - W1) * 0.5, X1 = X0 + maxX(m_primary) + m, X2 = X1 + ps, X3 = X2 + Kp;
  double dv = maxY(m_primary) * 0.5;
  if (ds > dv)
  {
    // The stack is the higher part here. With t = 2, s = 1 and a value 4 high, ds = 2.5 exceeds dv
    // = 2: the stack fills g to g + 5 and the value starts at g + 0.5, so both centre on g + 2.5.
    m_primaryAnchor.set(X0, g + t + (s - maxY(m_primary)) * 0.5);
    m_anchors[kPrimaryTolerancePrefixSlot].set(X1, g);
    m_anchors[kPrimaryUpperSlot].set(X2, g + t + s);
    m_anchors[kPrimaryLowerSlot].set(X2, g);
    m_anchors[kPrimaryToleranceSuffixSlot].set(X3, g);
  }
  else
  {
    // The value is at least as high as the stack. With t = 2, s = 1 and a value 6 high, the value
    // rests on g, the lower tolerance stands at g + 0.5 and the upper at g + 3.5, and the middle
    // of both is g + 3.
    m_primaryAnchor.set(X0, g);
    m_anchors[kPrimaryTolerancePrefixSlot].set(X1, g + dv - ds);
    m_anchors[kPrimaryUpperSlot].set(X2, g + dv + s * 0.5);
    m_anchors[kPrimaryLowerSlot].set(X2, g + dv - s * 0.5 - t);
    m_anchors[kPrimaryToleranceSuffixSlot].set(X3, g + dv - ds);
  }

  // The secondary row hangs from y = -g.
  const double Y0 = u + (M - W2) * 0.5, Y1 = Y0 + maxX(m_secondary) + m, Y2 = Y1 + ps, Y3 = Y2 + Ks;
  // Decided anew for this row: the secondary value may have another height, so one row can take
  // the first branch and the other the second.
  dv = maxY(m_secondary) * 0.5;
  if (ds > dv)
  {
    // The row hangs, so the top of the upper tolerance touches -g. With t = 2, s = 1 and both the
    // text height and the value's height 4, the value starts at -g - 4.5 and is centred with the
    // stack on -g - 2.5.
    m_secondaryAnchor.set(Y0, -g - h - t - (s - maxY(m_secondary)) * 0.5);
    m_anchors[kSecondaryTolerancePrefixSlot].set(Y1, -g - S);
    m_anchors[kSecondaryUpperSlot].set(Y2, -g - t);
    m_anchors[kSecondaryLowerSlot].set(Y2, -g - 2.0 * t - s);
    m_anchors[kSecondaryToleranceSuffixSlot].set(Y3, -g - S);
  }
  else
  {
    // Here the value sets the row's height. With t = 2, s = 1 and both heights 6, it starts at -g
    // - 6, and the tolerances at -g - 2.5 and -g - 5.5 centre on -g - 3 with it.
    m_secondaryAnchor.set(Y0, -g - h);
    m_anchors[kSecondaryTolerancePrefixSlot].set(Y1, -g - dv - ds);
    m_anchors[kSecondaryUpperSlot].set(Y2, -g - dv + s * 0.5);
    m_anchors[kSecondaryLowerSlot].set(Y2, -g - dv - ds);
    m_anchors[kSecondaryToleranceSuffixSlot].set(Y3, -g - dv - ds);
  }

  m_prefixSymbolAnchor.set(0.0, -h * 0.5);
  m_suffixSymbolAnchor.set(u + M, -h * 0.5);
  m_separatorStart.set(u, 0.0);
  m_separatorEnd.set(u + M, 0.0);
}

bool OdDgDimStackToleranceDoubleUnitTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                                   OdGeVector3d X, OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  drawParts(dimension, wd, f, {{m_primary, m_primaryAnchor}, {m_primaryUpper, m_anchors[kPrimaryUpperSlot]},
                               {m_primaryLower, m_anchors[kPrimaryLowerSlot]}, {m_secondary, m_secondaryAnchor},
                               {m_secondaryUpper, m_anchors[kSecondaryUpperSlot]},
                               {m_secondaryLower, m_anchors[kSecondaryLowerSlot]}});
  // The stack symbols are strings, not blocks, and need a style of their own. The step is skipped
  // without a draw context or when both symbols are empty.
  if (wd && (!m_tolerancePrefix.isEmpty() || !m_toleranceSuffix.isEmpty()))
  {
    OdDgDimTextAttributes A;
    odDgDimDrawnTextAttributes(dimension, A);
    const double S = stackHeight(), sa = symbolWidth();
    OdGiTextStyle style;
    OdDgTextDecorations decorations;
    // One style serves all four symbols, as they share the stack height. The tolerance font is
    // used when an option gives one that is not 0, otherwise the dimension text's font.
    setUpStringStyle(dimension, wd, m_textStyle.get(),
                     m_hasToleranceOption && m_toleranceFont != 0 ? m_toleranceFont : A.getFontEntryId(), S, style,
                     decorations);
    // Each symbol spans its row's whole stack, once per row.
    const Slot order[] = {kPrimaryTolerancePrefixSlot, kSecondaryTolerancePrefixSlot, kPrimaryToleranceSuffixSlot,
                          kSecondaryToleranceSuffixSlot};
    for (Slot slot : order)
    {
      const bool prefix = slot == kPrimaryTolerancePrefixSlot || slot == kSecondaryTolerancePrefixSlot;
      const OdString& symbol = prefix ? m_tolerancePrefix : m_toleranceSuffix;
      if (!symbol.isEmpty())
        drawString(dimension, wd, m_anchors[slot].at(f.P, f.X, f.Y), f.X, f.Y, f.N, style, decorations, symbol, sa,
                   sa, std::fabs(S));
    }
  }
  // The dimension's symbols go back to the dimension text's font and size.
  drawSymbolTexts(dimension, wd, f.P, f.X, f.Y, f.N);
  drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}

OdGeExtents3d OdDgDimStackToleranceDoubleUnitTextImpl::getExtents() const
{
  OdGeExtents3d box;
  addParts(box, {{m_primary, m_primaryAnchor}, {m_primaryUpper, m_anchors[kPrimaryUpperSlot]},
                 {m_primaryLower, m_anchors[kPrimaryLowerSlot]}, {m_secondary, m_secondaryAnchor},
                 {m_secondaryUpper, m_anchors[kSecondaryUpperSlot]},
                 {m_secondaryLower, m_anchors[kSecondaryLowerSlot]}});
  // The same height and width that draw gives the symbols, so that the box matches them.
  const double S = stackHeight(), sa = symbolWidth();
  if (!m_tolerancePrefix.isEmpty())
  {
    addCorner(box, m_anchors[kPrimaryTolerancePrefixSlot], sa, S);
    addCorner(box, m_anchors[kSecondaryTolerancePrefixSlot], sa, S);
  }
  if (!m_toleranceSuffix.isEmpty())
  {
    addCorner(box, m_anchors[kPrimaryToleranceSuffixSlot], sa, S);
    addCorner(box, m_anchors[kSecondaryToleranceSuffixSlot], sa, S);
  }
  addSymbolTexts(box);
  return box;
}

double OdDgDimStackToleranceDoubleUnitTextImpl::getRightEdge(bool valueOnly) const
{
  if (!valueOnly)
    return OdDgDimTextDraw::getRightEdge(false);
  const OdGeExtents3d box = valuePartsBox();
  return box.isValidExtents() ? box.maxPoint().x : 0.0;
}

// With `valueOnly` the height runs from the lowest to the highest point of the two values and the
// prefix symbol, so it includes the space around the separator between the rows.
double OdDgDimStackToleranceDoubleUnitTextImpl::getHeight(bool valueOnly) const
{
  if (!valueOnly)
    return OdDgDimTextDraw::getHeight(false);
  const OdGeExtents3d box = valuePartsBox();
  return box.isValidExtents() ? box.maxPoint().y - box.minPoint().y : 0.0;
}

// --- Limits ---------------------------------------------------------------------

OdDgDimLimitToleranceDoubleUnitTextImpl::OdDgDimLimitToleranceDoubleUnitTextImpl() = default;
OdDgDimLimitToleranceDoubleUnitTextImpl::~OdDgDimLimitToleranceDoubleUnitTextImpl() = default;

void OdDgDimLimitToleranceDoubleUnitTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  OdDgDimSimpleDoubleUnitTextImpl::setupTexts(dimension, record);
  const OdDgDimToleranceSettings t = readTolerance(dimension);
  // The limits carry no per-unit characters; the value format, font and
  // sizes stay those of their unit.
  m_primary.prefix.empty();
  // empty() clears the string here as well. All four calls must come before the copies below, so
  // that the lower limits start without these characters too.
  m_primary.suffix.empty();
  m_secondary.prefix.empty();
  m_secondary.suffix.empty();
  // The value blocks themselves become the upper limits; just the lower limits need blocks of
  // their own, with the same font, sizes and accuracy.
  m_primaryLowerLimit = m_primary;
  m_secondaryLowerLimit = m_secondary;
  // Without settings both tolerances are zero, and the two limits of a row show the same value.
  m_upper = t.present ? t.upper : 0.0;
  m_lower = t.present ? t.lower : 0.0;
  m_separatorMargin = t.present ? t.separatorMargin : 0.0;
}

void OdDgDimLimitToleranceDoubleUnitTextImpl::formatBlocks(const OdDgDimension& dimension, OdGiWorldDraw* wd,
                                                           OdUInt32 segment, double x)
{
  // The lower tolerance is subtracted, so a positive one lowers the limit. With x = 10, a factor
  // of 1, upper 0.2 and lower 0.1, the limits are 10.2 and 9.9. The secondary row shows these same
  // two lengths in its own units.
  const double pu = x + m_primaryUnitFactor * m_upper, pl = x - m_primaryUnitFactor * m_lower;
  const double su = pu, sl = pl;
  // The format is chosen by the limit, not by the plain value, so the two limits of a row can fall
  // on different sides of an alternate format's threshold.
  applyAlternateFormat(m_primary, m_primaryUnitFactor, pu, m_primaryAltFormat);
  applyAlternateFormat(m_primaryLowerLimit, m_primaryUnitFactor, pl, m_primaryAltFormat);
  applyAlternateFormat(m_secondary, m_secondaryUnitFactor, su, m_secondaryAltFormat);
  applyAlternateFormat(m_secondaryLowerLimit, m_secondaryUnitFactor, sl, m_secondaryAltFormat);
  m_primary.textTemplate = pointText(dimension, segment, OdDgDimPoint::kPrimaryText, L"*");
  m_primaryLowerLimit.textTemplate = singleToleranceText(dimension, segment, false);
  m_secondary.textTemplate = pointText(dimension, segment, OdDgDimPoint::kSecondaryText, L"*");
  m_secondaryLowerLimit.textTemplate = singleToleranceText(dimension, segment, true);
  for (OdDgDimTextBlock* b : {&m_primary, &m_primaryLowerLimit, &m_secondary, &m_secondaryLowerLimit})
    clearBoxes(*b);
  m_primary.formatValue(&dimension, wd, false, true, pu);
  m_primaryLowerLimit.formatValue(&dimension, wd, false, true, pl);
  m_secondary.formatValue(&dimension, wd, false, false, su);
  m_secondaryLowerLimit.formatValue(&dimension, wd, false, false, sl);
}

void OdDgDimLimitToleranceDoubleUnitTextImpl::placeParts()
{
  m_hasPrefixSymbol = !m_prefixSymbol.isEmpty();
  m_hasSuffixSymbol = !m_suffixSymbol.isEmpty();
  const double u = m_hasPrefixSymbol ? countTextChars(m_prefixSymbol) * m_textWidth : 0.0;
  const double h = m_textHeight, g = m_textGap, J = m_separatorMargin;
  // The two limits of a row share one left edge; the row is centred as a whole by its wider limit.
  // With limits 6 and 5 wide above and 4 and 4 below, G is 6: the upper row starts at u, the lower
  // row at u + 1.
  const double A = std::max(maxX(m_primaryLowerLimit), maxX(m_primary));
  const double C = std::max(maxX(m_secondaryLowerLimit), maxX(m_secondary));
  const double G = std::max(A, C);
  // The lines sit by the text height, whatever the blocks measure.
  const double xa = u + (G - A) * 0.5, xc = u + (G - C) * 0.5;
  // With h = 4, g = 1 and J = 0.5, the four lines stand at y = 5.5, 1, -5 and -9.5. That leaves
  // 0.5 between the limits of each row and 1 on either side of the separator.
  m_primaryAnchor.set(xa, h + g + J);
  m_primaryLowerLimitAnchor.set(xa, g);
  m_secondaryAnchor.set(xc, -g - h);
  m_secondaryLowerLimitAnchor.set(xc, -g - 2.0 * h - J);
  m_prefixSymbolAnchor.set(0.0, -h * 0.5);
  m_suffixSymbolAnchor.set(u + G, -h * 0.5);
  m_separatorStart.set(u, 0.0);
  m_separatorEnd.set(u + G, 0.0);
}

bool OdDgDimLimitToleranceDoubleUnitTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                                   OdGeVector3d X, OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  drawParts(dimension, wd, f, {{m_primary, m_primaryAnchor}, {m_primaryLowerLimit, m_primaryLowerLimitAnchor},
                               {m_secondary, m_secondaryAnchor},
                               {m_secondaryLowerLimit, m_secondaryLowerLimitAnchor}});
  drawSymbolTexts(dimension, wd, f.P, f.X, f.Y, f.N);
  drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}

OdGeExtents3d OdDgDimLimitToleranceDoubleUnitTextImpl::getExtents() const
{
  OdGeExtents3d box;
  addParts(box, {{m_primary, m_primaryAnchor}, {m_primaryLowerLimit, m_primaryLowerLimitAnchor},
                 {m_secondary, m_secondaryAnchor}, {m_secondaryLowerLimit, m_secondaryLowerLimitAnchor}});
  addSymbolTexts(box);
  return box;
}
