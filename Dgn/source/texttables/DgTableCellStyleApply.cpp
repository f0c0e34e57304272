// A cell text's style state laid over the text node of a paragraph and the
// texts of its runs: the text style of the database first, then the
// overrides one by one, in the order the document lists its properties.
#include "texttables/DgTableCellContent.h"
#include "texttables/DgTableCellText.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "text/DgTextElements.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextStyle.h"
#include "text/DgTextStyleTable.h"
#include "text/DgTextTableClasses.h"

namespace
{
typedef OdDgTableCellContentTextStyleAndOverrides Style;

constexpr double kTol = 1e-10;

// Writes a value with a setter only while the switches `keep` reads stay
// as they were: offsets and style groups must not turn their line on or
// off.
template <class Element, class Change> void keepingFlags(Element& e, bool underline, Change change)
{
  const bool on = underline ? e.getUnderlineFlag() : e.getOverlineFlag();
  const bool styled = underline ? e.getUnderlineStyleFlag() : e.getOverlineStyleFlag();
  change();
  if (underline)
  {
    e.setUnderlineFlag(on);
    e.setUnderlineStyleFlag(styled);
  }
  else
  {
    e.setOverlineFlag(on);
    e.setOverlineStyleFlag(styled);
  }
}

template <class Element> void applyDecoration(const Style& s, Element& e, double unitScale, bool underline)
{
  const Style::Property offset = underline ? Style::kUnderlineOffset : Style::kOverlineOffset;
  const Style::Property color = underline ? Style::kUnderlineColor : Style::kOverlineColor;
  const Style::Property lineStyle = underline ? Style::kUnderlineLineStyle : Style::kOverlineLineStyle;
  const Style::Property weight = underline ? Style::kUnderlineWeight : Style::kOverlineWeight;
  if (s.isOverridden(offset))
    keepingFlags(e, underline, [&]() {
      const double v = unitScale * s.getDouble(offset);
      if (underline)
        e.setUnderlineOffset(v);
      else
        e.setOverlineOffset(v);
    });
  if (s.isOverridden(color) || s.isOverridden(lineStyle) || s.isOverridden(weight))
    keepingFlags(e, underline, [&]() {
      OdUInt32 c = underline ? e.getUnderlineColor() : e.getOverlineColor();
      OdUInt32 ls = underline ? e.getUnderlineLineStyle() : e.getOverlineLineStyle();
      OdUInt32 w = underline ? e.getUnderlineWeight() : e.getOverlineWeight();
      if (s.isOverridden(color))
        c = s.getUInt(color);
      if (s.isOverridden(lineStyle))
        ls = s.getUInt(lineStyle);
      if (s.isOverridden(weight))
        w = s.getUInt(weight);
      if (underline)
        e.setUnderlineStyle(c, ls, w);
      else
        e.setOverlineStyle(c, ls, w);
    });
}

template <class Element> void applyBackground(const Style& s, Element& e, double unitScale)
{
  if (!s.isOverridden(Style::kBackgroundBorderColor) && !s.isOverridden(Style::kBackgroundBorderWeight) &&
      !s.isOverridden(Style::kBackgroundBorderLineStyle) && !s.isOverridden(Style::kBackgroundFillColor) &&
      !s.isOverridden(Style::kBackgroundBorderPadding))
    return;
  const bool shown = e.getBackgroundFlag();
  OdUInt32 lineStyle = e.getBackgroundBorderLineStyle();
  OdUInt32 weight = e.getBackgroundBorderWeight();
  OdUInt32 color = e.getBackgroundBorderColor();
  OdUInt32 fill = e.getBackgroundFillColor();
  OdGeVector2d padding = e.getBackgroundBorderPadding();
  if (s.isOverridden(Style::kBackgroundBorderLineStyle))
    lineStyle = s.getUInt(Style::kBackgroundBorderLineStyle);
  if (s.isOverridden(Style::kBackgroundBorderWeight))
    weight = s.getUInt(Style::kBackgroundBorderWeight);
  if (s.isOverridden(Style::kBackgroundBorderColor))
    color = s.getUInt(Style::kBackgroundBorderColor);
  if (s.isOverridden(Style::kBackgroundFillColor))
    fill = s.getUInt(Style::kBackgroundFillColor);
  if (s.isOverridden(Style::kBackgroundBorderPadding))
  {
    const OdGePoint2d p = s.getBackgroundBorderPadding();
    padding.set(unitScale * p.x, unitScale * p.y);
  }
  e.setBackground(lineStyle, weight, color, fill, padding);
  e.setBackgroundFlag(shown);
}

// The steps only one of the two kinds takes.
void applyLineSpacingValue(const Style&, OdDgText3d&, double) {}
void applyLineSpacingValue(const Style& s, OdDgTextNode3d& node, double unitScale)
{
  if (!s.isOverridden(Style::kLineSpacingValue))
    return;
  const double v = s.getDouble(Style::kLineSpacingValue);
  node.setLineSpacing(node.getLineSpacingType() == 3 ? v : unitScale * v);
}

// A text whose overrides and style give no colour takes the table's
// default, on the element itself, so that the text still counts as having
// no colour of its own. A node keeps the style's.
void applyColor(const Style& s, OdDgText3d& text, bool styleHasColor)
{
  if (s.isOverridden(Style::kColor))
    text.setColorIndex(s.getUInt(Style::kColor));
  else if (!styleHasColor)
    text.OdDgGraphicsElement::setColorIndex(s.getDefaultColor(), false);
}
void applyColor(const Style& s, OdDgTextNode3d& node, bool)
{
  if (s.isOverridden(Style::kColor))
    node.setColorIndex(s.getUInt(Style::kColor), false);
}

// What texts and text nodes do alike; `isText` picks the steps that only
// one of them takes.
template <class Element> void applyStyleState(const Style& s, Element& e, double unitScale, bool isText)
{
  OdDgDatabase* db = e.database();
  if (!db)
    return;
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db);
  OdDgTextStyleData styleData;
  CDGTextStyle style;
  if (odDgTableCellTextStyle(db, tables.get(), s.getTextStyleId(), style, styleData))
  {
    const OdDgTextStyleLookup none = [](OdUInt32) -> const CDGTextStyle* { return nullptr; };
    e.applyTextStyle(style, tables ? tables->styles.lookup() : none, unitScale);
  }

  if (s.isOverridden(Style::kIsVertical))
    e.setVerticalFlag(s.getBool(Style::kIsVertical));
  if (s.isOverridden(Style::kIsBackwards))
    e.setBackwardsFlag(s.getBool(Style::kIsBackwards));
  if (s.isOverridden(Style::kIsUpsideDown))
    e.setUpsideDownFlag(s.getBool(Style::kIsUpsideDown));
  if (s.isOverridden(Style::kJustification))
    e.setJustification(static_cast<OdUInt16>(s.getUInt(Style::kJustification)));
  if (s.isOverridden(Style::kIsFullJustification))
    e.setFullJustificationFlag(s.getBool(Style::kIsFullJustification));

  // Sizes: the width follows the height in force, by the width factor when
  // it is overridden, else in the proportion the element had. A text
  // remembers that proportion before its height changes; a node reads it
  // afterwards, which writes its width back as it is. A zero height has no
  // proportion to keep: the width then equals the height.
  const double oldWidth = e.getCharacterWidth(), oldHeight = e.getCharacterHeight();
  if (s.isOverridden(Style::kTextHeight))
    e.setCharacterHeight(unitScale * s.getDouble(Style::kTextHeight));
  const double height = e.getCharacterHeight();
  double width = height;
  if (s.isOverridden(Style::kWidthFactor))
    width = height * s.getDouble(Style::kWidthFactor);
  else if (isText && std::fabs(oldHeight) > kTol)
    width = height * oldWidth / oldHeight;
  else if (!isText && std::fabs(height) > kTol)
    width = height * e.getCharacterWidth() / height;
  e.setCharacterWidth(width);

  if (s.isOverridden(Style::kLineSpacingType))
    e.setLineSpacingType(static_cast<OdUInt8>(s.getUInt(Style::kLineSpacingType)));
  applyLineSpacingValue(s, e, unitScale);
  if (s.isOverridden(Style::kCharacterSpacingType) || s.isOverridden(Style::kCharacterSpacingValue))
  {
    double value = 0.0;
    OdDgTextProperties::SpacingType type = OdDgTextProperties::kSpacingNone;
    e.getCharacterSpacing(value, type);
    if (s.isOverridden(Style::kCharacterSpacingType))
      type = static_cast<OdDgTextProperties::SpacingType>(s.getUInt(Style::kCharacterSpacingType));
    if (s.isOverridden(Style::kCharacterSpacingValue))
    {
      const double v = s.getDouble(Style::kCharacterSpacingValue);
      value = type == OdDgTextProperties::kSpacingFactor ? v : unitScale * v;
    }
    e.setCharacterSpacing(type, value);
  }
  if (s.isOverridden(Style::kIsSuperScript))
    e.setSuperscriptFlag(s.getBool(Style::kIsSuperScript));
  if (s.isOverridden(Style::kIsSubScript))
    e.setSubscriptFlag(s.getBool(Style::kIsSubScript));
  if (s.isOverridden(Style::kHasColor))
    e.setColorFlag(s.getBool(Style::kHasColor));
  applyColor(s, e, styleData.hasFlag(OdDgTextStyleData::kColor));
  if (s.isOverridden(Style::kFont))
    e.setFontEntryId(s.getUInt(Style::kFont));
  if (s.isOverridden(Style::kBigFont))
    e.setBigFontEntryId(s.getUInt(Style::kBigFont));
  if (s.isOverridden(Style::kIsItalic))
    e.setItalicsFlag(s.getBool(Style::kIsItalic));
  if (s.isOverridden(Style::kIsBold))
    e.setBoldFlag(s.getBool(Style::kIsBold));
  if (s.isOverridden(Style::kCustomSlantAngle))
    e.setSlantAngle(s.getDouble(Style::kCustomSlantAngle));
  if (s.isOverridden(Style::kIsUnderlined))
    e.setUnderlineFlag(s.getBool(Style::kIsUnderlined));
  applyDecoration(s, e, unitScale, true);
  if (s.isOverridden(Style::kIsOverlined))
    e.setOverlineFlag(s.getBool(Style::kIsOverlined));
  applyDecoration(s, e, unitScale, false);
  if (s.isOverridden(Style::kShowBackground))
    e.setBackgroundFlag(s.getBool(Style::kShowBackground));
  applyBackground(s, e, unitScale);
}
} // namespace

bool odDgTableCellTextStyle(OdDgDatabase* db, const OdDgTextTables* tables, OdUInt32 entryId, CDGTextStyle& style,
                            OdDgTextStyleData& data)
{
  if (!db)
    return false;
  bool found = false;
  OdDgTextStyleTablePtr table = db->getTextStyleTable();
  if (!table.isNull())
  {
    const OdDgElementId id = table->getAtEntryId(entryId);
    if (!id.isNull())
      if (OdDgElementPtr record = id.openObject())
        found = odDgReadTextStyleRecord(*record, style);
    if (!found)
      if (OdDgTextStyleTableRecordPtr def = table->getDefaultStyle())
      {
        style = def->fields();
        found = true;
      }
  }
  if (!found)
    return false;
  const OdDgTextStyleLookup none = [](OdUInt32) -> const CDGTextStyle* { return nullptr; };
  if (style.getResolvedData(tables ? tables->styles.lookup() : none, data) != eOk)
    data = style.data();
  return true;
}

void OdDgTableCellContentTextStyleAndOverrides::applyToText(OdDgText3d* text, double unitScale) const
{
  if (!text || !text->database())
    return;
  applyStyleState(*this, *text, unitScale, true);
  if (text->getBackwardsFlag() && text->getCharacterWidth() > 0.0)
    text->setCharacterWidth(-text->getCharacterWidth());
  if (text->getUpsideDownFlag() && text->getCharacterHeight() > 0.0)
    text->setCharacterHeight(-text->getCharacterHeight());
}

void OdDgTableCellContentTextStyleAndOverrides::applyToTextNode(OdDgTextNode3d* node, double unitScale) const
{
  if (node && node->database())
    applyStyleState(*this, *node, unitScale, false);
}
