// The dual-unit text layout: two rows, one per unit, about the separator.
#include "dimensions/DgDimTextLayoutsDual.h"

#include <algorithm>
#include <cmath>

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimTextGeometryDraw.h"
#include "OdGiDrawable.h"

using namespace OdDgDimTextLayoutSteps;

OdDgDimAltFormatSettings odDgDimAltFormatOf(const OdDgDimOptionAltFormat* alt, bool keepFractionDenominator)
{
  OdDgDimAltFormatSettings s;
  if (!alt)
    return s;
  s.enabled = true;
  s.accuracy = alt->getAccuracy();
  s.keepFractionDenominator = keepFractionDenominator;
  s.showZeroMaster = alt->getShowZeroMaster();
  s.showZeroSub = alt->getShowZeroSub();
  s.comparison = (alt->getComparisonOrEqual() ? 2u : 0u) + (alt->getComparisonGreater() ? 0u : 1u);
  s.threshold = alt->getThreshold();
  s.unitFormat = odDgDimUnitFormat(alt->getFlag8(), alt->getFlag9(), alt->getFlag10(), alt->getFlag11());
  return s;
}

OdDgDimSimpleDoubleUnitTextImpl::OdDgDimSimpleDoubleUnitTextImpl() = default;
OdDgDimSimpleDoubleUnitTextImpl::~OdDgDimSimpleDoubleUnitTextImpl() = default;

void OdDgDimSimpleDoubleUnitTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  readTextRotation(dimension);
  setUpValueBlock(dimension, record, m_primary, m_primaryAltFormat, m_scale, m_primaryUnitFactor, m_arcLengthSymbol);
  m_textStyle = m_primary.textStyle;

  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  OdDgDimTextFormatData F;
  dimension.getDimTextFormat(F);

  // The secondary row: the primary block's settings, its own units and
  // number format.
  m_secondary = m_primary;
  unitsOf(dimension, OdDgDimOption::kSecondaryUnits, m_secondary.masterUnit, m_secondary.subUnit,
          m_secondaryUnitFactor);
  m_secondary.accuracy = F.getSecondaryAccuracy();
  m_secondary.keepFractionDenominator = dimension.getSecondaryKeepFractionDenominator();
  m_secondary.unitFormat =
    odDgDimUnitFormat(F.getFlagBit(20), F.getFlagBit(21), F.getFlagBit(22), A.getSecondaryLabelExtension());
  m_secondary.leadingZero = dimension.getFlagBit23();
  m_secondary.trailingZeros = dimension.getFlagBit24();
  m_secondary.showZeroMaster = F.getFlagBit(27);
  m_secondary.showZeroSub = !F.getFlagBit(29);

  // The rows take the option's per-unit characters; the dimension's
  // symbols stand beside both rows.
  const OdSmartPtr<OdDgDimOption> affixOption = dimension.getOption(OdDgDimOption::kPrefixSuffix);
  const OdDgDimOptionPrefixSuffix* affixes = dynamic_cast<const OdDgDimOptionPrefixSuffix*>(affixOption.get());
  m_primary.prefix = affixes ? charText(affixes->getChar3()) : OdString();
  m_primary.suffix = affixes ? charText(affixes->getChar4()) : OdString();
  m_secondary.prefix = affixes ? charText(affixes->getChar5()) : OdString();
  m_secondary.suffix = affixes ? charText(affixes->getChar6()) : OdString();

  OdDgDimGeometrySettings geometry;
  dimension.getDimGeometry(geometry);
  m_textGap = geometry.getDistance(2);
  m_textHeight = A.getHeight();
  m_textWidth = A.getWidth();
  m_prefixSymbol = getDimSymbolText(symbolCode(record, 12), true, false);
  m_suffixSymbol = getDimSymbolText(symbolCode(record, 16), false, false);

  const OdSmartPtr<OdDgDimOption> altOption = dimension.getOption(OdDgDimOption::kSecondaryAltFormat);
  m_secondaryAltFormat = odDgDimAltFormatOf(dynamic_cast<const OdDgDimOptionAltFormat*>(altOption.get()),
                                            dimension.getSecondaryAltKeepFractionDenominator());
}

bool OdDgDimSimpleDoubleUnitTextImpl::computeTexts(const OdDgDimension& dimension, const EDimension* record,
                                                   OdGiWorldDraw* wd, OdUInt32 segment, double value,
                                                   double multiplier)
{
  formatBlocks(dimension, wd, segment, scaledValue(dimension, record, wd, m_scale, value, multiplier));
  placeParts();
  return true;
}

void OdDgDimSimpleDoubleUnitTextImpl::formatBlocks(const OdDgDimension& dimension, OdGiWorldDraw* wd,
                                                   OdUInt32 segment, double x)
{
  applyAlternateFormat(m_primary, m_primaryUnitFactor, x, m_primaryAltFormat);
  applyAlternateFormat(m_secondary, m_secondaryUnitFactor, x, m_secondaryAltFormat);
  m_primary.textTemplate = L"*";
  m_secondary.textTemplate = L"*";
  if (segment < dimension.getPointsCount())
  {
    const OdDgDimPoint p = dimension.getPoint(segment);
    if (p.getPrimaryTextFlag())
      m_primary.textTemplate = p.getPrimaryText();
    if (p.getSecondaryTextFlag())
      m_secondary.textTemplate = p.getSecondaryText();
  }
  clearBoxes(m_primary);
  clearBoxes(m_secondary);
  // Last-digit marks belong to the primary value only.
  m_primary.formatValue(&dimension, wd, false, true, x);
  m_secondary.formatValue(&dimension, wd, false, false, x);
}

void OdDgDimSimpleDoubleUnitTextImpl::placeParts()
{
  m_hasPrefixSymbol = !m_prefixSymbol.isEmpty();
  m_hasSuffixSymbol = !m_suffixSymbol.isEmpty();
  const double u = m_hasPrefixSymbol ? countTextChars(m_prefixSymbol) * m_textWidth : 0.0;
  const double wp = maxX(m_primary), ws = maxX(m_secondary);
  const double M = std::max(wp, ws);
  const double h = m_textHeight, g = m_textGap;
  m_prefixSymbolAnchor.set(0.0, -h * 0.5);
  m_suffixSymbolAnchor.set(u + M, -h * 0.5);
  m_primaryAnchor.set(u + (M - wp) * 0.5, g);
  m_secondaryAnchor.set(u + (M - ws) * 0.5, -g - h);
  m_separatorStart.set(u, 0.0);
  m_separatorEnd.set(u + M, 0.0);
}

bool OdDgDimSimpleDoubleUnitTextImpl::getSeparatorLine(OdGePoint3d& start, OdGePoint3d& end, OdGePoint3d O,
                                                       OdGeVector3d X, OdGeVector3d Y) const
{
  start = m_separatorStart.at(O, X, Y);
  end = m_separatorEnd.at(O, X, Y);
  return true;
}

void OdDgDimSimpleDoubleUnitTextImpl::drawSymbolTexts(const OdDgDimension& dimension, OdGiWorldDraw* wd,
                                                      const OdGePoint3d& P, const OdGeVector3d& X,
                                                      const OdGeVector3d& Y, const OdGeVector3d& N) const
{
  if (!wd || (m_prefixSymbol.isEmpty() && m_suffixSymbol.isEmpty()))
    return;
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  OdGiTextStyle style;
  OdDgTextDecorations decorations;
  setUpStringStyle(dimension, wd, m_textStyle.get(), A.getFontEntryId(), m_textHeight, style, decorations);
  const double w = std::fabs(m_textWidth), h = std::fabs(m_textHeight);
  if (!m_prefixSymbol.isEmpty())
    drawString(dimension, wd, m_prefixSymbolAnchor.at(P, X, Y), X, Y, N, style, decorations, m_prefixSymbol,
               drawnLengthChars(m_prefixSymbol) * w, w, h);
  if (!m_suffixSymbol.isEmpty())
    drawString(dimension, wd, m_suffixSymbolAnchor.at(P, X, Y), X, Y, N, style, decorations, m_suffixSymbol,
               drawnLengthChars(m_suffixSymbol) * w, w, h);
}

bool OdDgDimSimpleDoubleUnitTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                           OdGeVector3d X, OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  const EndDraw end(*this, wd, state);
  const DrawFrame f = drawFrame(*this, P, X, N);
  m_primary.draw(&dimension, wd, f.at(m_primaryAnchor), f.X, f.N);
  m_secondary.draw(&dimension, wd, f.at(m_secondaryAnchor), f.X, f.N);
  drawSymbolTexts(dimension, wd, f.P, f.X, f.Y, f.N);
  drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}

void OdDgDimSimpleDoubleUnitTextImpl::addSymbolTexts(OdGeExtents3d& box) const
{
  if (!m_prefixSymbol.isEmpty())
    addCorner(box, m_prefixSymbolAnchor, countTextChars(m_prefixSymbol) * m_textWidth, m_textHeight);
  if (!m_suffixSymbol.isEmpty())
    addCorner(box, m_suffixSymbolAnchor, countTextChars(m_suffixSymbol) * m_textWidth, m_textHeight);
}

OdGeExtents3d OdDgDimSimpleDoubleUnitTextImpl::getExtents() const
{
  OdGeExtents3d box;
  addBlock(box, m_primaryAnchor, m_primary);
  addBlock(box, m_secondaryAnchor, m_secondary);
  addSymbolTexts(box);
  return box;
}
