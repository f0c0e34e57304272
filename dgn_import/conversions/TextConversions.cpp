// Text and colour conversions of the element importers.
#include "conversions/DgnTextConversions.h"

#include "elements/DgElement.h"
#include "elements/DgTextRecord.h"
#include "levels/DgLevelClasses.h"
#include "context/DgnImportContext.h"
#include "symbology/DgnElementSymbology.h"
#include "text/DgTextElements.h"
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
    return whiteSpacesToText(static_cast<const OdDgTextNodeElement*>(element)->getWhiteSpaceCodes());
  if (OdDgText2d::cast(element).get() || OdDgText3d::cast(element).get())
    return whiteSpacesToText(static_cast<const OdDgTextElement*>(element)->textRecord().getWhiteSpaceCodes());
  return OdString();
}

void colorFromDgnIndex(const OdDgElement* element, OdCmEntityColor& color, OdUInt32 colorIndex)
{
  convertDgnColor(element ? element->database() : nullptr, color, colorIndex);
}

OdCmEntityColor getElementColor(const OdDgGraphicsElement* element)
{
  OdCmEntityColor color;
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

OdDbObjectId getTextStyleForElement(const OdDgElement*, OdDbDatabase*, double, double) { return OdDbObjectId(); }
} // namespace TD_DGN_IMPORT
