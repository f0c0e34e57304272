// The shared steps of the dimension text layouts, their holder, the
// factory's choice of layout and the plain one-value layout.
#include "dimensions/DgDimTextDraw.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionKinds.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimTextGeometryDraw.h"
#include "dimensions/DgDimTextLayoutsDual.h"
#include "dimensions/DgDimTextLayoutsDualTolerance.h"
#include "dimensions/DgDimTextLayoutsTolerance.h"
#include "dimensions/DgDimTextLayoutsAngular.h"
#include "dimensions/DgDimTextLayoutsMultiline.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "symbology/DgDrawUtilities.h"
#include "OdError.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "text/DgTextTableClasses.h"

namespace
{
// Lengths, sizes and factors within this distance of zero are treated as zero throughout the
// layouts here.
constexpr double kZero = 1e-10;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;

// Written as a negation so that NaN, which fails both comparisons, also counts as zero. Code that
// replaces a zero by a default therefore replaces a NaN too.
bool isZero(double x) { return !(x > kZero || x < -kZero); }

// Takes the vector by value, because rotateBy changes the object it is called on and the callers
// still need their original axis.
OdGeVector3d turned(OdGeVector3d v, double angle, const OdGeVector3d& axis)
{
  v.rotateBy(angle, axis);
  return v;
}

// Bits of the record's template word that the texts read: the arc-length
// symbol (19) and the prefix and suffix symbol codes (12-14, 16-18; a code
// above 5 reads 0).
bool arcLengthSymbolFlag(const EDimension& record) { return ((record.getTemplateFlags() >> 19) & 1u) != 0; }
OdUInt32 symbolCode(const EDimension& record, int shift)
{
  const OdUInt32 code = (record.getTemplateFlags() >> shift) & 7u;
  return code > 5 ? 0u : code;
}

// Fractions of values keep the accuracy's denominator: bit 9 of the info
// linkage's first flag word (false without the linkage).
bool keepFractionDenominator(const EDimension& record) { return record.getInfoFlag(5, 9); }

OdString charText(OdInt32 code)
{
  OdString s;
  // Code 0 means no character and gives an empty string; of other codes the low 16 bits are used.
  if (code != 0)
    s += static_cast<OdChar>(code & 0xFFFF);
  return s;
}

// The text style a record links: its own copy of the style where it keeps
// one, else the table's entry of the id.
OdDgTextStyleTableRecordPtr recordTextStyle(const EDimension& record, OdDgDatabase* db)
{
  // The database must not be null, since the table lookup below dereferences it; both callers test
  // it first. A table, entry or id that cannot be resolved gives a null style, which the text
  // block takes as the default style.
  if (record.hasTextStyleData())
    return record.createTextStyle(db);
  OdSmartPtr<OdDgTextStyleTable> table = db->getTextStyleTable(kDgOpenForRead);
  if (table.isNull())
    return OdDgTextStyleTableRecordPtr();
  const OdDgElementId id = table->getAtEntryId(record.fixedPart().textStyleEntryId);
  if (id.isNull())
    return OdDgTextStyleTableRecordPtr();
  const OdDgElementPtr entry = id.openObject();
  // The cast below is unchecked, so the class has to be tested before it.
  if (entry.isNull() || !entry->isKindOf(OdDgTextStyleTableRecord::desc()))
    return OdDgTextStyleTableRecordPtr();
  return OdDgTextStyleTableRecordPtr(static_cast<OdDgTextStyleTableRecord*>(entry.get()));
}

// The traits the text asks for: its colour and weight where the text
// attributes give them, and the solid line style so that fraction bars and
// symbols never take the element's dashes. Only a DGN drawing resolves
// them (through the level and view); elsewhere nothing changes and no flag
// stays set.
void applyTextSymbology(const OdDgDimension& dimension, OdGiWorldDraw* wd, const OdDgDimTextAttributes& attributes,
                        bool& restoreColor, bool& restoreWeight, bool& restoreLineType)
{
  // The three flags go in as the caller's wishes and are passed on by reference, so after the call
  // they tell which traits have to be put back.
  applyDimensionSymbology(wd, dimension.getLevelId(), dimension.database(), attributes.getColor(),
                          attributes.getWeight(), 0, restoreColor, restoreWeight, restoreLineType);
}
} // namespace

// --- Alternate format --------------------------------------------------------

bool OdDgDimAltFormatSettings::applies(double unitFactor, double value) const
{
  // The threshold is brought to the units of the value before comparing: 10 with a unit factor of
  // 1000 is tested as 10000. An unknown comparison code does not apply the format.
  const double t = threshold * unitFactor;
  switch (comparison)
  {
  case 0: return value > t;
  case 1: return value < t;
  case 2: return value >= t;
  case 3: return value <= t;
  default: return false;
  }
}

// Replaces the five settings that the alternate format carries and leaves the others alone. It has
// to run before the block's formatValue, which reads them.
void OdDgDimTextDraw::applyAlternateFormat(OdDgDimTextBlock& block, double unitFactor, double value,
                                           const OdDgDimAltFormatSettings& settings)
{
  if (!settings.enabled || !settings.applies(unitFactor, value))
    return;
  block.accuracy = settings.accuracy;
  block.keepFractionDenominator = settings.keepFractionDenominator;
  block.showZeroMaster = settings.showZeroMaster;
  block.showZeroSub = settings.showZeroSub;
  block.unitFormat = settings.unitFormat;
}

OdUInt32 odDgDimAngleAccuracyCode(OdUInt32 decimals)
{
  // Looks at the low byte alone. The codes are the ones angleDecimals turns back into decimals; a
  // count above 6 falls back to the code for four decimals.
  switch (decimals & 0xFFu)
  {
  case 0: return 0;
  case 1: return 129;
  case 2: return 130;
  case 3: return 132;
  case 4: return 136;
  case 5: return 144;
  case 6: return 160;
  default: return 136;
  }
}

// Turns the flags into the block's unitFormat. Without flag5, flag7 and the label extension have
// no effect. With flag5 and flag6 set, the result is 11 with the extension, otherwise 7 or 3
// depending on flag7.
OdUInt32 odDgDimUnitFormat(bool flag5, bool flag6, bool flag7, bool labelExtension)
{
  if (!flag5)
    return flag6 ? 2u : 0u;
  if (labelExtension)
    return flag6 ? 11u : 9u;
  if (flag6)
    return flag7 ? 7u : 3u;
  return flag7 ? 5u : 0u;
}

double odDgDimTextScaleOfDrawing(const OdDgDimension& dimension, OdGiWorldDraw* drawContext)
{
  // A dimension with a root model id gets no scale from the drawing, nor does one without a draw.
  if (!drawContext || !dimension.getRootModelId().isNull())
    return 1.0;
  const double s = drawContext->geometry().getModelToWorldTransform().scale();
  // A transform whose scale is zero, negative, infinite or NaN counts as unscaled, so the value is
  // not wiped out or turned around.
  return std::isfinite(s) && s > 0.0 ? s : 1.0;
}

double odDgDimAnnotationFactor(const OdDgDimension& dimension, OdGiWorldDraw* drawContext)
{
  if (!drawContext || !OdDgGraphicsElement::usesAnnotationScale(&dimension, drawContext))
    return 1.0;
  const double own = dimension.getAnnotationScale();
  // The sizes already contain the dimension's own annotation scale, so the drawing's scale is
  // divided by it: 50 in the drawing and 10 of its own give 5. An own scale of zero is taken as 1.
  const double factor = OdDgGraphicsElement::getDrawAnnotationScale(&dimension, drawContext) / (std::fabs(own) <= kZero ? 1.0 : own);
  return std::isfinite(factor) && std::fabs(factor) > kZero ? factor : 1.0;
}

double odDgDimTextCacheScale(const OdDgDimension& dimension, OdGiWorldDraw* drawContext)
{
  // Both factors fall back to 1.0, so without a draw the result is exactly 1.0.
  return odDgDimTextScaleOfDrawing(dimension, drawContext) * odDgDimAnnotationFactor(dimension, drawContext);
}

void odDgDimDrawnTextAttributes(const OdDgDimension& dimension, OdDgDimTextAttributes& attributes)
{
  dimension.getDimTextAttributes(attributes);
  // The factor comes from the state held for this dimension's draw. Setup, beginDraw and
  // drawDecorations all read their attributes through this function, which keeps the text and the
  // margins of its frame at the same scale.
  const double factor = OdDgDimDrawScope::stateOf(&dimension).annotationFactor;
  if (factor != 1.0)
  {
    attributes.setWidth(attributes.getWidth() * factor);
    attributes.setHeight(attributes.getHeight() * factor);
  }
}

// --- Base ----------------------------------------------------------------------

OdDgDimTextDraw::~OdDgDimTextDraw() = default;

double OdDgDimTextDraw::getRightEdge(bool) const { return getExtents().maxPoint().x; }

double OdDgDimTextDraw::getHeight(bool) const
{
  // The full height from the lowest to the highest point, which can exceed the text height when a
  // fraction is stacked.
  const OdGeExtents3d e = getExtents();
  return e.maxPoint().y - e.minPoint().y;
}

bool OdDgDimTextDraw::getSeparatorLine(OdGePoint3d&, OdGePoint3d&, OdGePoint3d, OdGeVector3d, OdGeVector3d) const
{
  // The default for layouts without a separator line; the two output points are left untouched.
  return false;
}

void OdDgDimTextDraw::readTextRotation(const OdDgDimension& dimension)
{
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : dimension.getLinkageObjects())
  {
    // Filters by linkage id first, then by subtype, because other linkages on the dimension carry
    // no text rotation. When no segment supplies one, m_textRotation keeps its value.
    if (l.isNull() || l->getPrimaryId() != 0x56DE)
      continue;
    const OdDgDimensionLinkage* d = dynamic_cast<const OdDgDimensionLinkage*>(l.get());
    if (!d || d->getDimensionSubType() != OdDgDimensionLinkage::kSegment)
      continue;
    const OdDgDimensionSegmentLinkageImpl* segment = dynamic_cast<const OdDgDimensionSegmentLinkageImpl*>(d);
    // The subtype promises a segment linkage, so an object of another class is an error and not
    // something to skip.
    if (!segment)
      throw OdError(eNotThatKindOfClass);
    // Every text of the dimension takes the last rotation given, whatever
    // segment the linkage belongs to.
    if (segment->getUseTextRotation())
      m_textRotation = segment->getTextRotation();
  }
}

// Saves the traits, then sets the text's own. The flags start out true and are turned off for
// traits the text does not change, so that endDraw puts back no more than was replaced. Each call
// needs an endDraw with the same state.
void OdDgDimTextDraw::beginDraw(const OdDgDimension& dimension, OdGiWorldDraw* wd,
                                OdDgDimTextDrawState& state) const
{
  state.restoreFillType = state.restoreColor = state.restoreLineWeight = state.restoreLineType = true;
  // The saving has to come before applyTextSymbology, which overwrites these traits.
  if (wd)
  {
    const OdGiSubEntityTraits& traits = wd->subEntityTraits();
    state.savedColor = traits.trueColor();
    state.savedLineType = traits.lineType();
    state.savedLineWeight = traits.lineWeight();
    state.savedFillType = static_cast<OdInt32>(traits.fillType());
  }
  OdDgDimTextAttributes attributes;
  odDgDimDrawnTextAttributes(dimension, attributes);
  if (!attributes.getUseColor())
    state.restoreColor = false;
  if (!attributes.getUseWeight())
    state.restoreLineWeight = false;
  applyTextSymbology(dimension, wd, attributes, state.restoreColor, state.restoreLineWeight, state.restoreLineType);
  // Keeps closed outlines such as the text box from being filled over the text. Without a draw
  // nothing was saved, so the flag is dropped.
  if (wd)
    wd->subEntityTraits().setFillType(kOdGiFillNever);
  else
    state.restoreFillType = false;
}

// Turns the text about the centre of its extents and not about its origin. A box from (0, 0) to
// (10, 2) placed at the origin along x has its centre at (5, 1); after a quarter turn the origin
// is (6, -4) and the centre has not moved. The direction must have unit length, or the centre
// would be misplaced.
void OdDgDimTextDraw::rotatePlacement(OdGePoint3d& origin, OdGeVector3d& direction, const OdGeVector3d& normal) const
{
  if (m_textRotation == 0.0)
    return;
  const OdGeExtents3d e = getExtents();
  const OdGeVector3d y = turned(direction, kHalfPi, normal);
  // The sum of minimum and maximum; half of it is the centre's coordinate along the text, also
  // when the box does not start at 0.
  const double c = e.minPoint().x + e.maxPoint().x;
  const double h = e.minPoint().y + e.maxPoint().y;
  const OdGePoint3d centre = origin + (c / 2) * direction + (h / 2) * y;
  const OdGeVector3d x2 = turned(direction, m_textRotation, normal);
  const OdGeVector3d y2 = turned(x2, kHalfPi, normal);
  origin = centre - (c / 2) * x2 - (h / 2) * y2;
  direction = x2;
}

// Gives the frame the colour and line type from before the text, while the line weight stays the
// text's until endDraw. Clearing the two flags keeps endDraw from setting them a second time.
void OdDgDimTextDraw::restoreFrameSymbology(OdGiWorldDraw* wd, OdDgDimTextDrawState& state)
{
  if (wd)
  {
    OdGiSubEntityTraits& traits = wd->subEntityTraits();
    if (state.restoreLineType)
      traits.setLineType(state.savedLineType);
    if (state.restoreColor)
      setTraitsTrueColorUnlessLocked(state.savedColor, &traits);
  }
  state.restoreLineType = state.restoreColor = false;
}

// Works on the placement after rotatePlacement, so the symbol and the frame turn with the text. It
// must follow the drawing of the text, because it may put back the colour the text needs.
void OdDgDimTextDraw::drawDecorations(const OdDgDimension& dimension, OdGiWorldDraw* wd, const OdGePoint3d& P,
                                      const OdGeVector3d& X, const OdGeVector3d& Y,
                                      OdDgDimTextDrawState& state) const
{
  if (!m_decorationsEnabled || !wd)
    return;
  OdDgDimTextAttributes attributes;
  odDgDimDrawnTextAttributes(dimension, attributes);
  const double w = attributes.getWidth(), h = attributes.getHeight();
  const OdGeExtents3d E = getExtents();
  const double x0 = E.minPoint().x, y0 = E.minPoint().y, x1 = E.maxPoint().x, y1 = E.maxPoint().y;
  OdGiWorldGeometry& geometry = wd->geometry();

  if (m_arcLengthSymbol)
  {
    // The symbol's half width: a text height of 4 gives 6 with dual units and 3 otherwise.
    const double r = isDualUnit() ? 1.5 * h : h * 3.0 * 0.25;
    const OdGePoint3d centre = P + (x1 / 2) * X + (y1 + w * 0.25 * 0.95) * Y;
    // The angles 0 to pi, with Y as the minor axis, draw the upper half of a flat ellipse over the
    // text. A radius that is not positive draws nothing.
    if (r > 0.0)
      geometry.ellipArc(OdGeEllipArc3d(centre, X, Y, r, r / 2.5, 0.0, kPi), nullptr, kOdGiArcSimple);
  }

  const bool box = dimension.getBoxTextFlag();
  // The box wins when both flags are set.
  const bool capsule = !box && dimension.getCapsuleTextFlag();
  if (!box && !capsule)
    return;
  restoreFrameSymbology(wd, state);
  if (box)
  {
    // The margin is half a character width on all sides: extents of 10 by 2 with a width of 1 give
    // a box of 11 by 3 that starts at (-0.5, -0.5) for a text box at the origin.
    const double W = (x1 - x0) + w, H = (y1 - y0) + w;
    const OdGePoint3d p0 = P + (x0 - w / 2) * X + (y0 - w / 2) * Y;
    const OdGePoint3d p1 = p0 + W * X, p2 = p1 + H * Y, p3 = p2 - W * X;
    // The first corner is repeated because a polyline does not close by itself.
    const OdGePoint3d pts[5] = {p0, p1, p2, p3, p0};
    geometry.polyline(5, pts, nullptr, nullptr, -1);
    return;
  }
  const double H2 = (y1 - y0) + w;
  const double R = H2 / 2;
  // The ends bulge by the height's share of the text top; a box whose top
  // lies on the base line has no such share and gets half circles.
  const double b = (h >= w && !isZero(y1)) ? w * R / y1 : R;
  // The straight sides are shortened to leave room for the ends. In the example above they are
  // 9.125 long and start at x 0.375.
  const double L = (x1 - x0) - w / 2 - b / 2;
  const OdGePoint3d S = P + (b / 2) * X + (y0 - w / 2) * Y;
  const OdGePoint3d bottom[2] = {S, S + L * X};
  const OdGePoint3d top[2] = {S + H2 * Y, S + H2 * Y + L * X};
  geometry.polyline(2, bottom);
  geometry.polyline(2, top);
  const OdGePoint3d C1 = S + (H2 / 2) * Y;
  const OdGePoint3d C2 = C1 + L * X;
  // A text top below the base line makes b negative; the end arcs are then left out and the
  // straight sides remain.
  if (R > 0.0 && b > 0.0)
  {
    // Y is the major axis, so both arcs run from the top side to the bottom side. The minor axis
    // decides the bulge: -X to the left here, X to the right for the other end.
    geometry.ellipArc(OdGeEllipArc3d(C1, Y, -X, R, b, 0.0, kPi), nullptr, kOdGiArcSimple);
    geometry.ellipArc(OdGeEllipArc3d(C2, Y, X, R, b, 0.0, kPi), nullptr, kOdGiArcSimple);
  }
}

// Puts back the traits whose flags are still set, which leaves out those the text did not change
// and those restoreFrameSymbology has already returned.
void OdDgDimTextDraw::endDraw(OdGiWorldDraw* wd, OdDgDimTextDrawState& state) const
{
  if (wd)
  {
    OdGiSubEntityTraits& traits = wd->subEntityTraits();
    if (state.restoreFillType)
      traits.setFillType(static_cast<OdGiFillType>(state.savedFillType));
    if (state.restoreColor)
      setTraitsTrueColorUnlessLocked(state.savedColor, &traits);
    if (state.restoreLineWeight)
      traits.setLineWeight(state.savedLineWeight);
    if (state.restoreLineType)
      traits.setLineType(state.savedLineType);
  }
  // With all flags cleared, a second call on the same state changes nothing.
  state.restoreFillType = state.restoreColor = state.restoreLineWeight = state.restoreLineType = false;
}

// --- Holder ----------------------------------------------------------------------

OdDgDimTextDrawHolder::OdDgDimTextDrawHolder(OdDgDimTextDraw* layout)
{
  // An empty holder has no counter, which is why the other methods test m_count before they use
  // it.
  if (!layout)
    return;
  // The holder owns the layout from the moment it is passed in. If the counter cannot be allocated
  // no destructor will run for this object, so the layout has to be deleted here.
  try
  {
    m_count = new std::atomic<OdUInt32>(1);
  }
  catch (...)
  {
    delete layout;
    throw;
  }
  m_layout = layout;
}

OdDgDimTextDrawHolder::OdDgDimTextDrawHolder(const OdDgDimTextDrawHolder& other)
  : m_layout(other.m_layout), m_count(other.m_count)
{
  // The copy shares the layout and the counter; the layout itself is not duplicated.
  if (m_count)
    m_count->fetch_add(1);
}

OdDgDimTextDrawHolder& OdDgDimTextDrawHolder::operator=(const OdDgDimTextDrawHolder& other)
{
  // Covers assignment to itself and between holders of the same layout, where the count would end
  // up unchanged.
  if (other.m_layout == m_layout)
    return *this;
  // The new layout is claimed before the old one is let go, so it stays alive even if releasing
  // the old one destroys the holder it came from.
  if (other.m_count)
    other.m_count->fetch_add(1);
  release();
  m_layout = other.m_layout;
  m_count = other.m_count;
  return *this;
}

OdDgDimTextDrawHolder::~OdDgDimTextDrawHolder() { release(); }

void OdDgDimTextDrawHolder::release()
{
  // fetch_sub returns the count before the subtraction, so 1 identifies the last holder. Of
  // several threads releasing at once, exactly one sees it and deletes.
  if (m_count && m_count->fetch_sub(1) == 1)
  {
    delete m_count;
    delete m_layout;
  }
  // Leaves the holder empty, so a further release does nothing.
  m_count = nullptr;
  m_layout = nullptr;
}

// --- Factory ---------------------------------------------------------------------

OdDgDimTextLayoutKind OdDgDimTextDrawCreator::chooseLayout(const OdDgDimension& dimension, const EDimension& record,
                                                          OdUInt32 segment, bool angular, bool labelLine, bool note)
{
  // Decides by precedence: a note without text items, a label line, the angular layouts, text
  // items, dual units, and last the one-unit layouts. Moving a test changes the result for
  // dimensions that meet several of them.
  OdDgDimTextFormatData format;
  dimension.getDimTextFormat(format);
  const OdSmartPtr<OdDgDimOption> tolOption = dimension.getOption(OdDgDimOption::kTolerance);
  const OdDgDimOptionTolerance* tolerance = dynamic_cast<const OdDgDimOptionTolerance*>(tolOption.get());
  const OdSmartPtr<OdDgDimOption> secOption = dimension.getOption(OdDgDimOption::kSecondaryUnits);
  const bool secondaryUnits = dynamic_cast<const OdDgDimOptionUnits*>(secOption.get()) != nullptr;
  // Segments 0 and 1 both read item list 0, and segment 3 reads list 2.
  const OdUInt32 s = segment > 0 ? segment - 1 : 0;
  const std::size_t m = record.getTextItemCount(s);

  if (note && m == 0)
    return kDgDimNoteText;
  if (labelLine)
    return angular ? kDgDimLabelLineAngularText : kDgDimSimpleOneUnitText;

  // A tolerance whose text has no height or width counts as no tolerance, as does a missing
  // option.
  const bool noToleranceText =
    !tolerance || isZero(tolerance->getTextHeight()) || isZero(tolerance->getTextWidth());
  // Upper 0.2 and lower 0.1 differ and are stacked, while 0.1 and 0.1 take the equal form unless
  // the stack flag is set. With both at zero and no flag, neither form applies and the plain
  // layout is used.
  const bool stacked = tolerance && (tolerance->getStackEqualFlag() ||
                                     !isZero(tolerance->getUpperValue() - tolerance->getLowerValue()));
  const bool upper = tolerance && !isZero(tolerance->getUpperValue());
  // An angular dimension without format bit 0 falls through to the linear choices below.
  if (angular && format.getFlagBit(0))
  {
    if (m != 0)
      return kDgDimMultilineAngularText;
    // Limits have no angular layout of their own and use the plain angle.
    if (noToleranceText || !dimension.getToleranceFlag() || dimension.getLimitsFlag())
      return kDgDimSimpleAngularText;
    if (stacked)
      return kDgDimAngularStackToleranceText;
    return upper ? kDgDimAngularEqualToleranceText : kDgDimSimpleAngularText;
  }
  if (m != 0)
    return kDgDimMultilineLinearText;
  if (secondaryUnits && dimension.getDualUnitsFlag())
  {
    // A tolerance option with text sizes is enough here: the tolerance
    // flag is not asked.
    if (noToleranceText)
      return kDgDimSimpleDoubleUnitText;
    if (dimension.getLimitsFlag())
      return kDgDimLimitToleranceDoubleUnitText;
    if (stacked)
      return kDgDimStackToleranceDoubleUnitText;
    return upper ? kDgDimEqualToleranceDoubleUnitText : kDgDimSimpleDoubleUnitText;
  }
  if (noToleranceText || !dimension.getToleranceFlag())
    return kDgDimSimpleOneUnitText;
  if (dimension.getLimitsFlag())
    return kDgDimLimitToleranceOneUnitText;
  if (stacked)
    return kDgDimStackToleranceOneUnitText;
  return upper ? kDgDimEqualToleranceOneUnitText : kDgDimSimpleOneUnitText;
}

namespace
{
// A new layout of a kind.
OdDgDimTextDraw* newLayout(OdDgDimTextLayoutKind kind)
{
  switch (kind)
  {
  case kDgDimEqualToleranceOneUnitText: return new OdDgDimEqualToleranceOneUnitTextImpl();
  case kDgDimStackToleranceOneUnitText: return new OdDgDimStackToleranceOneUnitTextImpl();
  case kDgDimLimitToleranceOneUnitText: return new OdDgDimLimitToleranceOneUnitTextImpl();
  case kDgDimSimpleDoubleUnitText: return new OdDgDimSimpleDoubleUnitTextImpl();
  case kDgDimSimpleAngularText: return new OdDgDimSimpleAngularTextImpl();
  case kDgDimAngularEqualToleranceText: return new OdDgDimAngularEqualToleranceTextImpl();
  case kDgDimAngularStackToleranceText: return new OdDgDimAngularStackToleranceTextImpl();
  case kDgDimLabelLineAngularText: return new OdDgDimLabelLineAngularTextImpl();
  case kDgDimNoteText: return new OdDgDimNoteTextImpl();
  case kDgDimEqualToleranceDoubleUnitText: return new OdDgDimEqualToleranceDoubleUnitTextImpl();
  case kDgDimStackToleranceDoubleUnitText: return new OdDgDimStackToleranceDoubleUnitTextImpl();
  case kDgDimLimitToleranceDoubleUnitText: return new OdDgDimLimitToleranceDoubleUnitTextImpl();
  case kDgDimMultilineLinearText: return new OdDgDimMultilineLinearImpl();
  case kDgDimMultilineAngularText: return new OdDgDimMultilineAngularImpl();
  case kDgDimSimpleOneUnitText:
    break;
  }
  // Serves the one-unit kind and any value outside the list, so the result is not null and the
  // holder can be used without a test.
  return new OdDgDimSimpleOneUnitTextImpl();
}
} // namespace

OdDgDimTextDrawHolder OdDgDimTextDrawCreator::createTextDraw(const OdDgDimension& dimension,
                                                             const EDimension& record, OdUInt32 segment,
                                                             bool angular, bool labelLine, bool note)
{
  // The holder owns the layout from here: what setupTexts throws frees it.
  OdDgDimTextDrawHolder holder(newLayout(chooseLayout(dimension, record, segment, angular, labelLine, note)));
  holder->setupTexts(dimension, record);
  // Has to follow setupTexts, which fills the prefix and suffix that are cleared here.
  if (labelLine)
  {
    holder->clearValueAffixes();
    holder->disableDecorations();
  }
  return holder;
}

// --- The one-value layout --------------------------------------------------------

OdDgDimSimpleOneUnitTextImpl::OdDgDimSimpleOneUnitTextImpl() = default;
OdDgDimSimpleOneUnitTextImpl::~OdDgDimSimpleOneUnitTextImpl() = default;

// Copies everything the value block needs from the dimension and the record, so that computeTexts
// adds just the value, the alternate format and the template. It must run first; otherwise the
// block would be formatted with its neutral settings and a text size of 0.
void OdDgDimSimpleOneUnitTextImpl::setupTexts(const OdDgDimension& dimension, const EDimension& record)
{
  readTextRotation(dimension);
  m_arcLengthSymbol = arcLengthSymbolFlag(record);

  const OdSmartPtr<OdDgDimOption> affixOption = dimension.getOption(OdDgDimOption::kPrefixSuffix);
  const OdDgDimOptionPrefixSuffix* affixes = dynamic_cast<const OdDgDimOptionPrefixSuffix*>(affixOption.get());
  const OdSmartPtr<OdDgDimOption> altOption = dimension.getOption(OdDgDimOption::kPrimaryAltFormat);
  const OdDgDimOptionAltFormat* alt = dynamic_cast<const OdDgDimOptionAltFormat*>(altOption.get());
  OdDgDimTextAttributes A;
  odDgDimDrawnTextAttributes(dimension, A);
  OdDgDimTextFormatData F;
  dimension.getDimTextFormat(F);

  m_scale = dimension.getScaleFactor();
  m_value.showSign = false;
  m_value.zeroSign = 1;

  // Units: those of the units option, relative to the dimension's model,
  // else the model's own.
  OdDgDimTextLayoutSteps::unitsOf(dimension, OdDgDimOption::kPrimaryUnits, m_value.masterUnit, m_value.subUnit,
                                  m_unitFactor);

  m_value.accuracy = F.getPrimaryAccuracy();
  m_value.decimalComma = F.getFlagBit(8);
  m_value.fractionAlignment = A.getTextCodeB();
  m_value.fractionForm = A.getTextCodeA();
  m_value.stackFractions = !dimension.getFlagBit20();
  // Without format bit 15 there is no separator; with it, dimension bit 27 picks code 2 over code
  // 1.
  m_value.thousandsSeparator = !F.getFlagBit(15) ? 0u : dimension.getFlagBit27() ? 2u : 1u;
  // The dimension keeps no fraction text scale of its own: fractions are
  // drawn at the text size.
  m_value.fractionScale = 1.0;
  m_value.fractionLabelSpace = !F.getFlagBit(31);
  m_value.keepFractionDenominator = keepFractionDenominator(record);
  m_value.unitFormat =
    odDgDimUnitFormat(F.getFlagBit(5), F.getFlagBit(6), F.getFlagBit(7), A.getPrimaryLabelExtension());
  m_value.leadingZero = dimension.getFlagBit3();
  m_value.trailingZeros = dimension.getFlagBit4();
  m_value.showZeroMaster = F.getFlagBit(26);
  // Bit 28 hides the zero sub part, so it is inverted, unlike bit 26 for the master part.
  m_value.showZeroSub = !F.getFlagBit(28);
  m_value.textStyleFlag = dimension.getFlagBit18();
  m_value.fontEntryId = A.getFontEntryId();
  m_value.textHeight = A.getHeight();
  m_value.textWidth = A.getWidth();

  const OdString p = affixes ? charText(affixes->getPrefixChar()) : OdString();
  const OdString q = affixes ? charText(affixes->getSuffixChar()) : OdString();
  // The option's character stands next to the value and the symbol outside it. Code 2 with the
  // character "~" gives the prefix "R ~", while the suffix side gives "~R" without a blank.
  m_value.prefix = getDimSymbolText(symbolCode(record, 12), true, true) + p;
  m_value.suffix = q + getDimSymbolText(symbolCode(record, 16), false, false);

  // Reset first, so that without the option the format is off and nothing from an earlier setup
  // remains.
  m_altFormat = OdDgDimAltFormatSettings();
  if (alt)
  {
    m_altFormat.enabled = true;
    m_altFormat.accuracy = alt->getAccuracy();
    m_altFormat.keepFractionDenominator = dimension.getAltKeepFractionDenominator();
    m_altFormat.showZeroMaster = alt->getShowZeroMaster();
    m_altFormat.showZeroSub = alt->getShowZeroSub();
    // Builds the code that applies() expects: 2 for "or equal" plus 1 for "less". Greater or equal
    // gives 2, and plain less gives 1.
    m_altFormat.comparison = (alt->getComparisonOrEqual() ? 2u : 0u) + (alt->getComparisonGreater() ? 0u : 1u);
    m_altFormat.threshold = alt->getThreshold();
    m_altFormat.unitFormat = odDgDimUnitFormat(alt->getFlag8(), alt->getFlag9(), alt->getFlag10(), alt->getFlag11());
  }

  // Drops the style of an earlier setup. If the record names no style or there is no database, the
  // pointer stays null and the default style is used.
  m_value.textStyle.release();
  if (record.fixedPart().textStyleEntryId != 0 && dimension.database())
    m_value.textStyle = recordTextStyle(record, dimension.database());
}

bool OdDgDimSimpleOneUnitTextImpl::computeTexts(const OdDgDimension& dimension, const EDimension* record,
                                                OdGiWorldDraw* wd, OdUInt32 segment, double value,
                                                double multiplier)
{
  // A multiplier of zero means that none is given: a value of 2 with multiplier 0 and scale 10
  // shows as 20, not as 0.
  const double k = isZero(multiplier) ? 1.0 : multiplier;
  // A local product: the layout's own scale stays the dimension's.
  const double scale = m_scale * (record ? odDgDimTextScaleOfDrawing(dimension, wd) : 1.0);
  const double x = k * value * scale;
  // Compared with the scaled value, the one that will be shown, and before formatting, because it
  // changes the accuracy and unit format.
  applyAlternateFormat(m_value, m_unitFactor, x, m_altFormat);

  m_value.textTemplate = L"*";
  // A segment beyond the last point has no text of its own and keeps the bare "*", which shows the
  // value alone. A point's text may hold a "*" too, and the value then takes its place.
  if (segment < dimension.getPointsCount())
  {
    const OdDgDimPoint point = dimension.getPoint(segment);
    if (point.getPrimaryTextFlag())
      m_value.textTemplate = point.getPrimaryText();
  }
  // The boxes grow as the block is placed: a new computation starts from
  // empty ones.
  m_value.textBox = OdGeExtents3d();
  m_value.numeratorBox = OdGeExtents3d();
  m_value.denominatorBox = OdGeExtents3d();
  m_value.afterFractionBox = OdGeExtents3d();
  m_value.formatValue(&dimension, wd, true, true, x);
  return true;
}

bool OdDgDimSimpleOneUnitTextImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                        OdGeVector3d X, OdGeVector3d N) const
{
  OdDgDimTextDrawState state;
  beginDraw(dimension, wd, state);
  // A named local, so it lives until draw returns or throws; this function contains no endDraw
  // call of its own.
  const OdDgDimTextLayoutSteps::EndDraw end(*this, wd, state);
  if (X.length() <= kZero)
    X = OdGeVector3d::kXAxis;
  X.normalize();
  // Comes after normalizing, since the centre is found in multiples of X, and before Y is derived,
  // so that the decorations get the turned axes.
  rotatePlacement(P, X, N);
  const OdGeVector3d Y = turned(X, kHalfPi, N);
  m_value.draw(&dimension, wd, P, X, N);
  drawDecorations(dimension, wd, P, X, Y, state);
  return true;
}

void OdDgDimSimpleOneUnitTextImpl::clearValueAffixes()
{
  // Takes effect when called between setupTexts, which writes both strings, and computeTexts,
  // which formats with them.
  m_value.prefix.empty();
  m_value.suffix.empty();
}

void OdDgDimCachedTextLayout::setPlacement(const OdGePoint3d& origin, const OdGeVector3d& direction, bool flag)
{
  // The origin, direction and flag change together under the lock, so getPlacement cannot return a
  // mixture of two placements.
  std::lock_guard<std::mutex> guard(m_lock);
  m_origin = origin;
  m_direction = direction;
  m_flag = flag;
}

void OdDgDimCachedTextLayout::getPlacement(OdGePoint3d& origin, OdGeVector3d& direction, bool& flag) const
{
  // Copies the values out under the same lock, so the caller can go on using them after it is
  // released.
  std::lock_guard<std::mutex> guard(m_lock);
  origin = m_origin;
  direction = m_direction;
  flag = m_flag;
}

OdDgTextStyleTableRecordPtr odDgDimRecordTextStyle(const EDimension& record, OdDgDatabase* database)
{
  // Makes the helper above available outside this file and adds the null test it needs, since it
  // dereferences the database.
  return database ? recordTextStyle(record, database) : OdDgTextStyleTableRecordPtr();
}
