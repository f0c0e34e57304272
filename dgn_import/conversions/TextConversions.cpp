// Text and colour conversions of the element importers.
#include "conversions/DgnTextConversions.h"

#include "OdGiTextStyle.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecord.h"
#include "elements/DgElement.h"
#include "elements/DgTextRecord.h"
#include "levels/DgLevelClasses.h"
#include "context/DgnImportContext.h"
#include "symbology/DgnElementSymbology.h"
#include "importer/DgnImporter.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "textstyles/DgnTextStyles.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
OdUInt8 getMTextAttachment(OdUInt32 justification)
{
  switch (justification)
  {
  case 0:
  case 3:
    return 1;
  case 1:
  case 4:
    return 4;
  case 6:
    return 2;
  case 7:
    return 5;
  case 8:
  case 20:
    return 8;
  case 9:
  case 12:
    return 3;
  case 10:
  case 13:
    return 6;
  case 11:
  case 14:
  case 24:
    return 9;
  default:
    return 7;
  }
}

OdString whiteSpacesToText(const std::vector<OdUInt32>& codes)
{
  OdString text;
  for (OdUInt32 code : codes)
  {
    if (code == 0)
      text += L'\t';
    else if (code == 1 || code == 2)
      text += L"\\P";
  }
  return text;
}

OdString getTextWhiteSpaceText(const OdDgElement* element)
{
  if (!element)
    return OdString();
  if (OdDgTextNode2d::cast(element).get() || OdDgTextNode3d::cast(element).get())
    return whiteSpacesToText(static_cast<const OdDgTextNodeElement*>(element)->getWhiteSpaceValues());
  if (OdDgText2d::cast(element).get() || OdDgText3d::cast(element).get())
    return whiteSpacesToText(static_cast<const OdDgTextElement*>(element)->textRecord().getWhiteSpaceCodes());
  return OdString();
}

void colorFromDgnIndex(const OdDgElement* element, OdCmColor& color, OdUInt32 colorIndex)
{
  convertDgnColor(element ? element->database() : nullptr, color, colorIndex);
}

OdCmColor getElementColor(const OdDgGraphicsElement* element)
{
  OdCmColor color;
  if (!element)
    return color;
  OdUInt32 index = element->getColorIndex();
  if (OdDgnImportViewFlags::getCurrent().getLevelSymbology())
  {
    OdInt32 weight = element->getLineWeight();
    OdUInt32 style = static_cast<OdUInt32>(element->getLineStyleEntryId());
    bool styleFromLevel = false;
    applyLevelOverrideSymbology(mapLevelId(element->getLevelId()), index, weight, style, styleFromLevel);
  }
  colorFromDgnIndex(element, color, index);
  return color;
}

double divideOrKeep(double numerator, double divisor)
{
  // A zero height (a damaged or empty text) would give an infinite width
  // factor; such a height counts as 1.
  if (divisor >= -1e-10 && divisor <= 1e-10)
    divisor = 1.0;
  return numerator / divisor;
}

OdDbObjectId getTextStyleForElement(const OdDgElement* element, OdDbDatabase* drawing, double height, double width)
{
  if (!element || !drawing)
    return OdDbObjectId();
  OdDgDatabase* dgn = element->database();
  if (!dgn)
    return OdDbObjectId();
  const OdDgTextElement* text = dynamic_cast<const OdDgTextElement*>(element);

  // The element's own style, else the design file's active one.
  OdSmartPtr<OdDgTextStyleTable> styles = dgn->getTextStyleTable();
  OdDgTextStyleTableRecordPtr style;
  auto styleOf = [&](OdUInt32 entryId) {
    if (styles.isNull() || entryId == 0)
      return OdDgTextStyleTableRecordPtr();
    return OdDgTextStyleTableRecord::cast(styles->getAtEntryId(entryId).openObject().get());
  };
  // A dimension style names its text style by entry id and may give its
  // own font, as a text does.
  const OdDgDimStyleTableRecord* dimStyle = dynamic_cast<const OdDgDimStyleTableRecord*>(element);
  if (text)
  {
    const OdInt32 own = text->getTextProperties().textStyleEntryId;
    if (own > 0)
      style = styleOf(static_cast<OdUInt32>(own));
  }
  else if (dimStyle)
    style = styleOf(dimStyle->getTextStyleEntryId());
  if (style.isNull())
    style = styleOf(dgn->getActiveTextStyleEntryId());

  OdUInt32 fontNumber = text && (text->getFontOverrideFlag() || style.isNull()) ? text->getFontEntryId()
                        : style.isNull()                                       ? 0
                                                                               : style->getFontEntryId();
  if (dimStyle && dimStyle->getUseTextFont())
    fontNumber = dimStyle->getTextFontEntryId();
  OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(dgn, fontNumber);

  OdGiTextStyle gi;
  if (!style.isNull())
    style->getGiTextStyle(gi);
  gi.setTextSize(height);
  gi.setXScale(divideOrKeep(width, height));
  gi.setUnderlined(text && text->getUnderlineFlag());
  if (!font.isNull())
  {
    const OdString name = font->getName();
    if (font->getType() == 2)
      gi.setFont(name, gi.isBold(), gi.isItalic());
    else
    {
      gi.setFont(name, false, false);
      gi.setFileName(name);
      // Resource and SHX fonts are drawn from SHX files the importer makes
      // sure exist.
      if (DgnImporter* importer = currentImporter())
        importer->resolveShxFont(name);
    }
    loadDgnTextStyleFonts(gi, dgn, font.get());
  }
  gi.setVertical(false);
  // The match must hold the width factor and the size as well as the
  // fonts: a style found by its fonts alone would draw the text too wide
  // or too narrow.
  return findOrCreateTextStyle(drawing, gi, true, false);
}
} // namespace TD_DGN_IMPORT
