// The text items of a dimension segment: collected from the record's
// linkages, filled with the value, laid out in lines and drawn one string
// each.
#include "dimensions/DgDimTextLayoutsMultiline.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionTextItem.h"
#include "dimensions/DgDimTextBlock.h"
#include "dimensions/DgDimTextLayoutsTolerance.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"
#include "OdGiGeometry.h"

namespace
{
constexpr double kZero = 1e-10;
constexpr double kHalfPi = 1.5707963267948966;
// The kit draws obliqued text up to this angle either way, upright beyond.
constexpr double kMaxObliquing = 85.0 * 3.14159265358979323846 / 180.0;

// A NaN does not count as zero here, because the comparison is false for it.
bool nearZero(double v) { return std::fabs(v) <= kZero; }

// The vector comes in by value, so the caller's axis stays as it was and the turned copy is
// returned.
OdGeVector3d rotated(OdGeVector3d v, double angle, const OdGeVector3d& axis)
{
  v.rotateBy(angle, axis);
  return v;
}

// A box never measured has no width and starts at the origin.
double widthOf(const OdGeExtents3d& box)
{
  return box.isValidExtents() ? box.maxPoint().x - box.minPoint().x : 0.0;
}
double minXOf(const OdGeExtents3d& box) { return box.isValidExtents() ? box.minPoint().x : 0.0; }
double maxXOf(const OdGeExtents3d& box) { return box.isValidExtents() ? box.maxPoint().x : 0.0; }

// 0 left, 1 centred, 2 right for a DGN justification code.
int alignmentOf(OdUInt32 justification)
{
  // Code 7, for example, gives 1 and code 12 gives 2, while a code outside 6 to 14 falls through
  // to the left alignment.
  if (justification >= 6 && justification <= 8)
    return 1;
  if (justification >= 9 && justification <= 14)
    return 2;
  return 0;
}

// The item's own style when it names one, else the dimension's, else the
// table's default.
OdDgTextStyleTableRecordPtr itemStyle(const OdDgDimension& dimension, OdInt32 ownEntryId)
{
  OdDgDatabase* db = dimension.database();
  if (!db)
    return OdDgTextStyleTableRecordPtr();
  OdSmartPtr<OdDgTextStyleTable> table = db->getTextStyleTable(kDgOpenForRead);
  if (table.isNull())
    return OdDgTextStyleTableRecordPtr();
  // Zero and negative entry ids both count as "no style of its own". The result can still be null,
  // without a database, a table or a default style, and the caller has to handle that.
  const OdUInt32 entryId = ownEntryId > 0 ? static_cast<OdUInt32>(ownEntryId) : dimension.getTextStyleEntryId();
  OdDgTextStyleTableRecordPtr style = odDgDimTextStyleAt(*table, entryId);
  if (style.isNull())
    style = table->getDefaultStyle();
  return style;
}

// The value text of the layouts: one line, as the items carry it.
template <class Items> void layOut(Items& items, const OdDgDimension& dimension, OdGiWorldDraw* wd,
                                   const EDimension* record, OdUInt32 segment, const OdString& value)
{
  // The items are read from the record again for each computation, because the layout step
  // overwrites both their text and their offsets and cannot start from its own results.
  collectMultilineTextItems(items, &dimension, record, segment);
  layoutMultilineTextItems(items, &dimension, wd, value);
}
} // namespace

// --- One item ---------------------------------------------------------------------

int OdDgDimensionMultilineTextItem::attributeFlag(int index) const
{
  // Index 33, for example, reads bit 1 of the second word (33 - 32).
  if (index >= 0 && index < 32)
    return static_cast<int>((attributes.attributeFlags1 >> index) & 1u);
  if (index >= 32 && index < 44)
    return static_cast<int>((attributes.attributeFlags2 >> (index - 32)) & 1u);
  throw OdError(eInvalidIndex);
}

void OdDgDimensionMultilineTextItem::setFromLinkage(const OdDgElementId& rootModelId,
                                                    const OdDgDimensionTextItemLinkageImpl& linkage,
                                                    OdUInt32 defaultFont)
{
  // The casts keep the bit pattern, so a stored font of -1 becomes 0xFFFFFFFF, the value tested
  // further down.
  fontEntryId = static_cast<OdUInt32>(linkage.getValue1());
  height = linkage.getValue7();
  width = linkage.getValue6();
  linkage.getValue2(offsetX, offsetY);
  text = linkage.getText();
  justification = linkage.getTrailingWord();

  // The switches are the block's 32 byte fields; the values follow the
  // block's order from the spacing on.
  OdDgTextDecorations& d = attributes;
  // Switch k comes from block field k + 1, so the 32 switches take fields 1 to 32 and the doubles
  // and colours follow from 33 on.
  for (int k = 0; k < 32; ++k)
    d.switches[k] = static_cast<OdUInt8>(linkage.getBlockField(k + 1));
  // The selector is read only because it comes with the spacing in one call; its value is not
  // kept.
  int selector = 0;
  linkage.getValue33AndSelector(d.characterSpacing, selector);
  d.slantAngle = linkage.getBlockDouble(34);
  d.underlineOffset = linkage.getBlockDouble(35);
  d.offsetX = linkage.getBlockDouble(36);
  d.offsetY = linkage.getBlockDouble(37);
  d.carried1 = linkage.getBlockField(38);
  d.carried2 = linkage.getBlockField(39);
  d.borderColor = linkage.getBlockField(40);
  d.borderLineStyle = linkage.getBlockField(41);
  d.borderWeight = linkage.getBlockField(42);
  d.borderMarginX = linkage.getBlockDouble(43);
  d.borderMarginY = linkage.getBlockDouble(44);
  d.fillColor = linkage.getBlockField(45);
  d.overlineOffset = linkage.getBlockDouble(46);
  d.textStyleEntryId = static_cast<OdInt32>(linkage.getBlockField(47));
  d.underlineColor = linkage.getBlockField(48);
  d.underlineLineStyle = linkage.getBlockField(49);
  d.underlineWeight = linkage.getBlockField(50);
  d.overlineColor = linkage.getBlockField(51);
  d.overlineLineStyle = linkage.getBlockField(52);
  d.overlineWeight = linkage.getBlockField(53);
  d.carried3 = linkage.getBlockDouble(54);
  linkage.getBlockFlagWords(d.attributeFlags1, d.attributeFlags2);
  d.color = linkage.getBlockField(57);
  d.lineBreak = linkage.getBlockField(58) != 0;

  if (fontEntryId == 0xFFFFFFFFu)
    fontEntryId = defaultFont;
  // The slant is dropped here once, so measuring and drawing can take slantAngle without asking
  // for the italic switch again.
  if (!d.is(OdDgTextDecorations::kItalic))
    d.slantAngle = 0.0;

  // Without a model to convert by, the item keeps its lengths in storage units; everything else is
  // already filled in at this point.
  if (rootModelId.isNull())
    return;
  const OdDgElementPtr opened = rootModelId.openObject();
  const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get());
  if (!model)
    return;
  // Height and width are converted by the same model, so their ratio, which becomes the width
  // factor in draw, does not change. The offsets must be in the same units as the height, since
  // the line layout adds them to it.
  for (double* length : {&height, &width, &offsetX, &offsetY, &d.carried3, &d.underlineOffset, &d.overlineOffset,
                         &d.offsetX, &d.offsetY, &d.borderMarginX, &d.borderMarginY})
    *length = model->convertUORsToWorkingUnits(*length);
}

void OdDgDimensionMultilineTextItem::substituteAndMeasure(const OdDgDimension* dimension,
                                                          const OdGiCommonDraw* drawContext,
                                                          const OdString& valueText)
{
  // The measuring function works on a copy of the fields it needs, and only the text and the box
  // come back. The "*" is gone from the text afterwards, so another value needs an item freshly
  // read from the linkage.
  OdDgDimTextItemMetrics m;
  m.text = text;
  m.fontEntryId = fontEntryId;
  m.height = height;
  m.width = width;
  m.textStyleEntryId = attributes.textStyleEntryId;
  m.underline = attributes.is(OdDgTextDecorations::kUnderline);
  m.subscript = attributes.is(OdDgTextDecorations::kSubscript);
  m.superscript = attributes.is(OdDgTextDecorations::kSuperscript);
  m.slant = attributes.slantAngle;
  odDgSubstituteAndMeasureTextItem(dimension, drawContext, valueText, m);
  text = m.text;
  box = m.box;
}

bool OdDgDimensionMultilineTextItem::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                          const OdGeVector3d& X, const OdGeVector3d& N) const
{
  OdDgDatabase* db = dimension.database();
  const OdDgTextDecorations& d = attributes;

  // The style first: a wrong kind of entry fails before anything is drawn.
  const OdDgTextStyleTableRecordPtr textStyle = itemStyle(dimension, d.textStyleEntryId);
  // The style is built in layers: first the text style or the context's default, then the font,
  // then the item's own size, width, spacing and slant, which have to come last to override what
  // the style brought along.
  OdGiTextStyle style;
  if (!textStyle.isNull())
    textStyle->getGiTextStyle(style);
  else if (const OdGiContextForDgDatabase* dg =
             OdGiContextForDgDatabase::fromContext(wd ? wd->context() : nullptr))
    // No style anywhere: the drawing's default, as the value blocks take.
    dg->getDefaultTextStyle(style);

  OdUInt32 colorIndex = 0;
  bool colorFlag = false;
  // An item with its own colour always uses it. Otherwise the dimension's text colour counts, and
  // only if the dimension says to use it; failing that, index 0 is passed with the flag off.
  if (d.is(OdDgTextDecorations::kOwnColor))
  {
    colorIndex = d.color;
    colorFlag = true;
  }
  else
  {
    OdDgDimTextAttributes A;
    dimension.getDimTextAttributes(A);
    colorFlag = A.getUseColor();
    colorIndex = colorFlag ? A.getColor() : 0u;
  }

  // Without a database there is no font either, and the item is given up before any geometry is
  // made.
  const OdDgFontTableRecordPtr font = db ? OdDgFontTable::getFontOrDefault(db, fontEntryId) : OdDgFontTableRecordPtr();
  if (font.isNull())
    return false;
  const bool italic = d.is(OdDgTextDecorations::kItalic);
  // The font is asked for its italic form only when the item has no slant angle. With an angle,
  // the obliquing set further down does the slanting, so the two are not combined.
  applyDimTextFont(*font, db, d.is(OdDgTextDecorations::kBold), italic && nearZero(d.slantAngle), style);

  style.setTextSize(height);
  // Width 3 at height 2 gives a factor of 1.5. A height of 0 makes the quotient infinite or NaN
  // and a width of 0 makes it 0; both cases fall back to 1.
  const double widthFactor = std::fabs(width) / std::fabs(height);
  style.setXScale(std::isfinite(widthFactor) && widthFactor > 0.0 ? widthFactor : 1.0);

  // With this switch the spacing is a factor on the normal advance: 0 is read as 1, and the rest
  // is held between 0.75 and 4, so 5 becomes 4 and 0.5 becomes 0.75.
  if (d.is(OdDgTextDecorations::kTrackingFactor))
  {
    style.setUseInterCharSpacing(false);
    style.setFixedInterCharSpacing(false);
    const double tracking = nearZero(d.characterSpacing) ? 1.0 : d.characterSpacing;
    style.setTrackingPercent(std::min(4.0, std::max(0.75, tracking)));
  }
  else
  {
    style.setUseInterCharSpacing(true);
    style.setFixedInterCharSpacing(d.is(OdDgTextDecorations::kFixedSpacing));
    // Here the spacing is a length and the style wants it relative to the text height: 0.5 at
    // height 2 gives 0.25. A height of 0 would give no finite number, so the spacing is then 0.
    const double spacing = d.characterSpacing / height;
    style.setInterCharSpacing(std::isfinite(spacing) ? spacing : 0.0);
  }
  // The limit is about 1.4835 radians, so a slant of 1.4 is used as it is, while 1.5 is replaced
  // by 0 and not by the limit.
  if (italic && !nearZero(d.slantAngle))
    style.setObliquingAngle(std::fabs(d.slantAngle) <= kMaxObliquing ? d.slantAngle : 0.0);

  // The item's own offset is applied along the upright axes, before Y is tilted for italics; doing
  // it later would push a slanted item sideways by part of its vertical offset.
  OdGeVector3d Y = rotated(X, kHalfPi, N);
  if (d.is(OdDgTextDecorations::kOwnOffset))
    P += d.offsetX * X + d.offsetY * Y;
  // The length comes from the measured box and is not reduced with the character sizes further
  // down.
  const double length = maxXOf(box);
  double charWidth = std::fabs(width);
  double textHeight = std::fabs(height);
  // Turning Y by the negative angle leans it towards X for a positive slant, so the shift of a
  // sub- or superscript follows the slanted letters.
  if (italic)
    Y = rotated(Y, -d.slantAngle, N);

  // Sub- and superscripts are drawn at 0.3 of the size, below and above
  // the base line; their length was measured at that size.
  const bool sub = d.is(OdDgTextDecorations::kSubscript);
  if (sub || d.is(OdDgTextDecorations::kSuperscript))
  {
    // At height 2 the string is drawn 0.6 high, moved up by 1.5 as a superscript or down by 0.5 as
    // a subscript. If both switches are set, the subscript wins.
    style.setTextSize(0.3 * height);
    P += ((sub ? -0.25 : 0.75) * std::fabs(height)) * Y;
    charWidth *= 0.3;
    textHeight *= 0.3;
  }

  OdDgDimTextGeometryDraw drawer;
  drawer.setMeasuringFont(fontEntryId);
  drawer.takeDiameterSymbol(&dimension);
  drawer.drawString(db, dimension.getLevelId(), wd, colorIndex, colorFlag, length, charWidth, textHeight, P, X, Y, N,
                    style, text, d);
  return true;
}

// --- The item list ----------------------------------------------------------------

void collectMultilineTextItems(OdDgDimensionMultilineTextItems& items, const OdDgDimension* dimension,
                               const EDimension* record, OdUInt32 segment)
{
  // This return comes before the clear, so a call without a dimension or a record leaves the list
  // untouched.
  if (!dimension || !record)
    return;
  items.clear();
  const OdUInt32 s = segment == 0 ? 0 : segment - 1;
  const std::size_t n = record->getTextItemCount(s);
  OdDgDimTextAttributes A;
  dimension->getDimTextAttributes(A);
  const OdDgElementId modelId = dimension->getRootModelId();
  items.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    const OdSmartPtr<OdDgDimensionTextItemLinkageImpl> linkage = record->getTextItem(s, i);
    // A skipped slot leaves no gap, so an item's index in the list can be lower than its slot
    // number in the record.
    if (linkage.isNull())
      continue;
    OdDgDimensionMultilineTextItem item;
    item.setFromLinkage(modelId, *linkage, A.getFontEntryId());
    items.push_back(item);
  }
}

void layoutMultilineTextItems(OdDgDimensionMultilineTextItems& items, const OdDgDimension* dimension,
                              const OdGiCommonDraw* drawContext, const OdString& valueText)
{
  // The code below reads items[0] and subtracts 1 from the size, which for an empty list would
  // wrap around.
  if (items.empty())
    return;
  // All items are measured before any line is formed, since the widths and the question whether an
  // item is empty both come from the boxes.
  for (OdDgDimensionMultilineTextItem& item : items)
    item.substituteAndMeasure(dimension, drawContext, valueText);

  // Line widths and heights. A line is as tall as its first item plus the
  // spread of the offsets y its non-empty items brought along.
  std::vector<double> W, H;
  // For the line being built, w is the width so far, h the height of its first item, r the offset
  // y of its first non-empty item, and dMax and dMin the largest drop below and rise above r. The
  // gap g stays 0 until the last line is known.
  double w = 0.0, h = items[0].height, r = 0.0, dMax = 0.0, dMin = 0.0, g = 0.0;
  OdUInt32 j = 0;
  bool haveReference = false, newLine = false, first = false;
  const std::size_t last = items.size() - 1;
  for (std::size_t k = 0; k < items.size(); ++k)
  {
    const OdDgDimensionMultilineTextItem& item = items[k];
    // The flag turns true after item 0, so this runs once, and only that item decides the
    // justification of all lines.
    if (!first)
    {
      j = item.justification;
      h = item.height;
    }
    // The previous item ended its line: that line is stored now, and the counters restart with
    // this item.
    if (newLine)
    {
      W.push_back(w);
      H.push_back(dMax - dMin + h);
      w = widthOf(item.box);
      h = item.height;
      // An item of no width, such as an empty string, does not fix the reference; the next item
      // with a width will.
      haveReference = !nearZero(w);
      r = item.offsetY;
      dMax = dMin = 0.0;
      // A last item that starts a line has no successor to close it, so its line is stored at
      // once.
      if (k == last)
      {
        W.push_back(w);
        H.push_back(h);
        if (nearZero(g))
          g = 0.5 * h;
      }
    }
    else
    {
      const double d = widthOf(item.box);
      w += d;
      if (!nearZero(d))
      {
        if (haveReference)
        {
          const double e = r - item.offsetY;
          if (e > dMax)
            dMax = e;
          else
            dMin = std::min(e, dMin);
        }
        else
        {
          r = item.offsetY;
          haveReference = true;
        }
      }
      if (k == last)
      {
        h += dMax - dMin;
        W.push_back(w);
        H.push_back(h);
        if (nearZero(g))
          g = 0.5 * h;
      }
    }
    first = true;
    newLine = item.attributes.lineBreak;
  }

  // Lines stacked upwards, the last on y = 0, a gap g between them.
  const double Wmax = *std::max_element(W.begin(), W.end());
  // T counts a gap for the last line too, and the first base line takes it off again. With heights
  // 2 and 3 and a gap of 1.5, T is 8, the first line starts at 8 - 3.5 = 4.5 and the second at 4.5
  // - 4.5 = 0.
  double T = 0.0;
  for (double height : H)
    T += height + g;
  const int alignment = alignmentOf(j);
  auto startOf = [&](std::size_t l) {
    return alignment == 1 ? (Wmax - W[l]) * 0.5 : alignment == 2 ? Wmax - W[l] : 0.0;
  };

  std::size_t l = 0;
  double base = T - (g + H[0]);
  double x = startOf(0);
  for (std::size_t k = 0; k < items.size(); ++k)
  {
    OdDgDimensionMultilineTextItem& item = items[k];
    // This must break lines at the same items as the first pass, or l would no longer match the
    // stored widths and heights.
    if (k > 0 && items[k - 1].attributes.lineBreak && l + 1 < H.size())
    {
      ++l;
      base -= g + H[l];
      x = startOf(l);
    }
    // Subtracting the box's left edge puts the visible start of the string at x, even where its
    // box does not begin at 0. From here on the offsets are positions in the layout and the
    // linkage's own offsets are lost.
    item.offsetX = x - minXOf(item.box);
    item.offsetY = base + (H[l] - item.height) * 0.5;
    x += widthOf(item.box);
  }
}

void drawMultilineTextItems(const OdDgDimensionMultilineTextItems& items, const OdDgDimension& dimension,
                            OdGiWorldDraw* wd, const OdGePoint3d& O, const OdGeVector3d& X, const OdGeVector3d& N)
{
  const OdGeVector3d Y = rotated(X, kHalfPi, N);
  for (const OdDgDimensionMultilineTextItem& item : items)
  {
    // Such items still counted in the layout: an empty one can carry a line break and so keep a
    // blank line.
    if (nearZero(maxXOf(item.box)))
      continue;
    item.draw(dimension, wd, O + item.offsetX * X + item.offsetY * Y, X, N);
  }
}

OdGeExtents3d getMultilineTextExtents(const OdDgDimensionMultilineTextItems& items)
{
  // The box starts as the single point at the origin, so a list without drawable items gives a
  // valid box of no size.
  OdGeExtents3d extents(OdGePoint3d(0.0, 0.0, 0.0), OdGePoint3d(0.0, 0.0, 0.0));
  for (const OdDgDimensionMultilineTextItem& item : items)
  {
    if (nearZero(maxXOf(item.box)))
      continue;
    // The measured box is relative to the item's start, so both corners are moved by the item's
    // offset before they are added.
    const OdGePoint3d& hi = item.box.maxPoint();
    const OdGePoint3d& lo = item.box.minPoint();
    extents.addPoint(OdGePoint3d(item.offsetX + hi.x, item.offsetY + hi.y, hi.z));
    extents.addPoint(OdGePoint3d(item.offsetX + lo.x, item.offsetY + lo.y, lo.z));
  }
  return extents;
}

OdGePoint2d maxPoint2d() { return OdGePoint2d(1.7976931348623157e308, 1.7976931348623157e308); }

// --- The layouts --------------------------------------------------------------------

namespace
{
// The drawing both layouts make: the items in the layout's frame, with its
// traits and decorations.
bool drawItemsLayout(const OdDgDimTextDraw& layout, const OdDgDimensionMultilineTextItems& items,
                     const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P, OdGeVector3d X, OdGeVector3d N)
{
  OdDgDimTextDrawState state;
  layout.beginDraw(dimension, wd, state);
  // This local is created after beginDraw and destroyed when the function is left, after the
  // decorations, or earlier if an item throws.
  const OdDgDimTextLayoutSteps::EndDraw end(layout, wd, state);
  // The frame's X has length 1, which the items need: their offsets are multiplied by the axes,
  // and a longer X would spread them apart.
  const OdDgDimTextLayoutSteps::DrawFrame f = OdDgDimTextLayoutSteps::drawFrame(layout, P, X, N);
  // An explode gathers the items into one text node.
  dimension.kindRecord().pushTextOrigin(f.P);
  drawMultilineTextItems(items, dimension, wd, f.P, f.X, f.N);
  dimension.kindRecord().popTextOrigin();
  layout.drawDecorations(dimension, wd, f.P, f.X, f.Y, state);
  return true;
}
} // namespace

OdDgDimMultilineLinearImpl::OdDgDimMultilineLinearImpl() = default;
OdDgDimMultilineLinearImpl::~OdDgDimMultilineLinearImpl() = default;

bool OdDgDimMultilineLinearImpl::computeTexts(const OdDgDimension& dimension, const EDimension* record,
                                              OdGiWorldDraw* wd, OdUInt32 segment, double value, double multiplier)
{
  // A local product, as in the one-value layout: computing again for the
  // same drawing gives the same texts.
  const double x = OdDgDimTextLayoutSteps::scaledValue(dimension, record, wd, m_scale, value, multiplier);
  // The alternate format is chosen for the scaled number, before that number is formatted.
  applyAlternateFormat(m_value, m_unitFactor, x, m_altFormat);
  // The items carry the text: the value alone goes into their "*".
  m_value.textTemplate = L"*";
  OdDgDimTextLayoutSteps::clearBoxes(m_value);
  m_value.formatValue(&dimension, wd, false, false, x);
  // The items take the value as one string, so a fraction has to be flattened into a single line
  // before it can replace a "*".
  m_valueText = m_value.getSingleLineText();
  layOut(m_items, dimension, wd, record, segment, m_valueText);
  return true;
}

bool OdDgDimMultilineLinearImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                      OdGeVector3d X, OdGeVector3d N) const
{
  return drawItemsLayout(*this, m_items, dimension, wd, P, X, N);
}

OdDgDimMultilineAngularImpl::OdDgDimMultilineAngularImpl() = default;
OdDgDimMultilineAngularImpl::~OdDgDimMultilineAngularImpl() = default;

// The multiplier is left unnamed and unused: an angle is formatted as it comes.
bool OdDgDimMultilineAngularImpl::computeTexts(const OdDgDimension& dimension, const EDimension* record,
                                               OdGiWorldDraw* wd, OdUInt32 segment, double value, double)
{
  m_angle.textTemplate = L"*";
  m_angle.textBox = OdGeExtents3d();
  m_angle.formatValue(&dimension, wd, false, value);
  m_valueText = m_angle.text;
  layOut(m_items, dimension, wd, record, segment, m_valueText);
  return true;
}

bool OdDgDimMultilineAngularImpl::draw(const OdDgDimension& dimension, OdGiWorldDraw* wd, OdGePoint3d P,
                                       OdGeVector3d X, OdGeVector3d N) const
{
  return drawItemsLayout(*this, m_items, dimension, wd, P, X, N);
}
