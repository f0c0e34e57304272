#include <algorithm>
#include <cmath>
#include <new>

#include "OdDbArrowBlocks.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "conversions/DgnTextConversions.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimstyles/OdDgnImportDimStyle.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "support/DgnNumbers.h"
#include "tables/DgTables.h"
#include "tables/DgnTableImport.h"
#include "tables/DgnTableRecords.h"

namespace TD_DGN_IMPORT
{
namespace
{


// r(u) = denominator / numerator. A unit with a zero part (a damaged
// style) counts as the base unit, so that no factor becomes infinite or
// undefined and reaches the drawing as such.
double unitRatio(const DgnDimUnit& u)
{
  if (isNearZero(u.numerator) || isNearZero(u.denominator) || !std::isfinite(u.numerator) || !std::isfinite(u.denominator))
    return 1.0;
  return u.denominator / u.numerator;
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

OdString charText(OdUInt16 code)
{
  if (code == 0)
    return OdString();
  OdString text;
  text += OdChar(code);
  return text;
}

// Label modes 0, 5 and 9 show no label.
bool showsLabels(OdUInt32 mode) { return mode != 0 && mode != 5 && mode != 9; }

int zeroSuppression(bool leadingShown, bool trailingShown)
{
  return (leadingShown ? 0 : 4) + (trailingShown ? 0 : 8);
}

OdCmEntityColor drawingColor(const OdDgElement* source, OdUInt32 index)
{
  OdCmColor color;
  colorFromDgnIndex(source, color, index);
  return color.entityColor();
}
} // namespace

void getDimUnitsAndPrecision(OdUInt32 accuracy, int& unitCode, int& decimals)
{
  switch (accuracy)
  {
  case 1: case 2: case 4: case 8: case 16: case 32:
  {
    unitCode = 5;
    int places = 1;
    for (OdUInt32 c = accuracy; c > 1; c >>= 1)
      ++places;
    decimals = places;
    return;
  }
  case 129: decimals = 1; break;
  case 130: decimals = 2; break;
  case 132: decimals = 3; break;
  case 136: decimals = 4; break;
  case 144: decimals = 5; break;
  case 160: decimals = 6; break;
  case 192: decimals = 7; break;
  case 128: decimals = 8; break;
  default:
    if (accuracy >= 64 && accuracy <= 71)
    {
      unitCode = 1;
      decimals = int(accuracy - 63);
      return;
    }
    decimals = 0;
    break;
  }
  unitCode = 2;
}

void setDimStyleFromDgn(const DgnDimStyleSettings& s, const DgnDimModelUnits& units, OdDbDimStyleTableRecord* d,
                        OdDbDatabase* database, const OdDgElement* source)
{
  if (!d)
    throw OdError(eNullObjectPointer);
  const double f = finiteOr(units.factor, 1.0);
  OdDgDatabase* dgn = source ? source->database() : nullptr;

  // 1. The name.
  d->setName(repairedSymbolName(s.name.isEmpty() ? OdString(L"Default") : s.name, database));
  // 2-7. Angles, extension lines, centre mark.
  d->setDimarcsym(0);
  d->setDimadec(s.angleAccuracy <= 7 ? int(s.angleAccuracy) : 4);
  d->setDimaunit(s.angleFormat == 4 ? 3 : s.angleFormat == 3 ? 2 : s.degreesMinutesSeconds ? 1 : 0);
  d->setDimazin((s.angleLeadingZeros ? 0 : 1) + (s.angleTrailingZeros ? 0 : 2));
  d->setDimse1(!s.extensionLines);
  d->setDimse2(!s.extensionLines);
  d->setDimcen(s.centerMarkSize * f);

  // 8. Primary texts, in the style's own units unless it takes the model's.
  const DgnDimUnit& primaryMaster = s.useModelUnits ? units.master : s.primaryMaster;
  const DgnDimUnit& primarySub = s.useModelUnits ? units.sub : s.primarySub;
  const bool primaryLabels = showsLabels(s.primaryLabelMode);
  const OdString masterLabel = primaryLabels ? primaryMaster.label : OdString();
  const OdString subLabel = primaryLabels ? primarySub.label : OdString();
  const OdString prefix = charText(s.dualUnits ? s.upperPrefix : s.mainPrefix);
  const OdString suffix = charText(s.dualUnits ? s.upperSuffix : s.mainSuffix);
  OdString post = prefix + L"<>" + masterLabel + suffix;
  OdString subPost = subLabel + suffix;
  if (s.dualUnits)
  {
    post += L"\\X";
    subPost += L"\\X";
    if (s.underline)
    {
      post += L"\\L";
      subPost += L"\\L";
    }
  }

  // 9. Primary units. The drawing keeps the model's coordinates in its
  // working units: the length factors also take those to master units,
  // so that a length measured in the drawing reads as the DGN shows it.
  const double modelRatio = unitRatio(units.master) * units.toMaster;
  d->setDimlfac(finiteOr(modelRatio / unitRatio(primaryMaster), 1.0));
  d->setDimmzf(finiteOr(unitRatio(primaryMaster) / unitRatio(primarySub), 1.0));
  d->setDimrnd(0.0);
  int unitCode = 2, decimals = 0;
  getDimUnitsAndPrecision(s.primaryAccuracy, unitCode, decimals);
  d->setDimlunit(unitCode);
  d->setDimdec(decimals);
  d->setDimdsep(s.decimalComma ? 44 : 46);
  d->setDimzin(zeroSuppression(s.leadingZeros, s.trailingZeros));
  d->setDimpost(post);
  d->setDimmzs(subPost);

  // 10. Alternate units.
  d->setDimalt(s.dualUnits);
  if (s.dualUnits)
  {
    const int altZeros = zeroSuppression(s.secondaryLeadingZeros, s.secondaryTrailingZeros);
    const bool secondaryLabels = showsLabels(s.secondaryLabelMode);
    const OdString altMaster = secondaryLabels ? s.secondaryMaster.label : OdString();
    const OdString altSub = secondaryLabels ? s.secondarySub.label : OdString();
    const OdString altPrefix = charText(s.lowerPrefix);
    const OdString altSuffix = charText(s.lowerSuffix);
    int altUnit = 2, altDecimals = 0;
    getDimUnitsAndPrecision(s.secondaryAccuracy, altUnit, altDecimals);
    if (altUnit == 5)
      altUnit = 7;
    d->setDimaltf(finiteOr(modelRatio / unitRatio(s.secondaryMaster), 1.0));
    d->setDimaltmzf(finiteOr(unitRatio(s.secondaryMaster) / unitRatio(s.secondarySub), 1.0));
    d->setDimaltrnd(0.0);
    d->setDimaltd(altDecimals);
    d->setDimaltu(altUnit);
    d->setDimaltz(altZeros);
    d->setDimapost(altPrefix + L"[]" + altMaster + altSuffix);
    d->setDimaltmzs(altSub + altSuffix);
  }

  // 11. Fractions.
  d->setDimfrac(s.stackedFractions ? 2 - int(s.fractionKind & 1u) : 2);

  // 12. Text size: the text style's, then the style's own overrides.
  double height = 1.0, width = 1.0;
  if (s.hasTextStyle)
  {
    height = s.textStyleHeight * f;
    width = s.textStyleWidth * f;
  }
  if (s.useTextHeight)
    height = s.textHeight * f;
  if (s.useTextWidth)
    width = s.textWidth * f;

  // 13. Tolerances.
  const bool tolerance =
      s.tolerance && !isNearZero(s.toleranceTextScale * height) && !isNearZero(s.toleranceTextScale * width);
  d->setDimtol(tolerance);
  if (tolerance)
  {
    d->setDimlim(s.limits);
    double a = s.firstTolerance * f;
    const double b = s.secondTolerance * f;
    // Equal tolerances the style shows stacked stay two values apart by a
    // hair, so that the drawing does not show them as one plus-minus.
    if (std::fabs(a - b) <= kDgnZeroTolerance && s.stackEqualTolerances)
      a -= 1e-9;
    d->setDimtm(a);
    d->setDimtp(b);
    d->setDimtolj(1);
    d->setDimtfac(s.toleranceTextScale);
    int toleranceUnit = 2, toleranceDecimals = 0;
    getDimUnitsAndPrecision(s.primaryToleranceAccuracy, toleranceUnit, toleranceDecimals);
    d->setDimtdec(toleranceDecimals);
    getDimUnitsAndPrecision(s.secondaryToleranceAccuracy, toleranceUnit, toleranceDecimals);
    d->setDimalttd(toleranceDecimals);
    d->setDimtzin(8);
  }

  // 14-16. Fit and movement.
  d->setDimtofl(s.dimLineBetweenExtensionLines);
  d->setDimsoxd(true);
  d->setDimatfit(3);
  switch (s.fitOption)
  {
  case 0: d->setDimatfit(1); break;
  case 4: d->setDimtix(true); break;
  case 5: d->setDimatfit(2); break;
  case 6: d->setDimatfit(0); break;
  case 7: d->setDimatfit(3); break;
  default: break;
  }
  d->setDimtmove(!s.textMovement ? 0 : s.textMovementMode == 0 ? 2 : 1);

  // 17-23. Text.
  d->setDimtfill(0);
  if (!isNearZero(height))
    d->setDimtxt(std::fabs(height));
  d->setDimtxtdirection(false);
  d->setDimclrt(drawingColor(source, s.useTextColor ? s.textColor : s.dimLineColor));
  d->setDimtih(s.horizontalText);
  d->setDimtoh(s.horizontalText);
  d->setDimgap(s.boxText || s.capsuleText ? s.textMargin * -0.5 : s.textMargin);
  d->setDimtvp(s.textVerticalPosition);
  d->setDimtad(s.textAbove ? 1 : 0);
  d->setDimjust(s.textJustification == 1 ? 1 : s.textJustification == 4 ? 2 : 0);
  if (source && database)
    d->setDimtxsty(getTextStyleForElement(source, database, height, width));
  d->setDimexe(std::fabs(s.extensionLineExtension));
  d->setDimexo(std::fabs(s.extensionLineOffset));
  d->setDimsd1(false);
  d->setDimsd2(false);

  // 24. Line symbology: the extension lines take the dimension line's
  // unless the style overrides them.
  const OdUInt32 c = s.dimLineColor, w = s.dimLineWeight, st = s.dimLineStyle;
  const OdUInt32 ec = s.useExtensionLineColor ? s.extensionLineColor : c;
  const OdUInt32 ew = s.useExtensionLineWeight ? s.extensionLineWeight : w;
  const OdUInt32 es = s.useExtensionLineStyle ? s.extensionLineStyle : st;
  d->setDimclre(drawingColor(source, ec));
  d->setDimlwe(convertLineWeight(OdInt32(ew)));
  const OdDbObjectId extensionType = linetypeFromDgn(database, dgn, es);
  d->setDimltex1(extensionType);
  d->setDimltex2(extensionType);
  d->setDimclrd(drawingColor(source, c));
  d->setDimlwd(convertLineWeight(OdInt32(w)));
  d->setDimltype(linetypeFromDgn(database, dgn, st));

  // 25. Terminators.
  OdUInt32 t = s.arrowType;
  if (t > 2)
    t &= 1u;
  const double size = std::max(s.terminatorWidth, s.terminatorHeight);
  const OdString arrow = t == 1 ? OdString(L"_CLOSEDBLANK") : t == 2 ? OdString() : OdString(L"_OPEN");
  const OdDbObjectId block = odDbArrowBlock(database, arrow);
  d->setDimsah(true);
  d->setDimblk1(block);
  d->setDimblk2(block);
  d->setDimasz(size);
  d->setDimtsz(0.0);
}

void setDimStyleFromDgn(const OdDgDimStyleTableRecord* dgnStyle, OdDbDimStyleTableRecord* dimStyle,
                        OdDbDatabase* database)
{
  if (!dgnStyle)
    throw OdError(eNullObjectPointer);
  setDimStyleFromDgn(readDimStyleSettings(dgnStyle), activeModelUnits(dgnStyle->database()), dimStyle, database,
                     dgnStyle);
}

namespace
{
OdDbDimStyleTableRecordPtr newDimStyle()
{
  if (!OdDbDimStyleTableRecord::desc())
    throw OdError(OdString(L"OdDbOdDbDimStyleTableRecordis not loaded"));
  return OdDbDimStyleTableRecord::createObject();
}

void recordStyle(DgnImporter& importer, const OdDgElementId& dgnStyle, const OdDbObjectId& style)
{
  OdDgnImportPathData path;
  path.objectIds.push_back(style);
  importer.setImportedPath(dgnStyle, path);
}
} // namespace

void importDimensionStyles(DgnImporter& importer, OdDgDatabase* dgnDatabase, OdDbDatabase* database)
{
  if (!dgnDatabase || !database)
    throw OdError(eNullObjectPointer);
  if (importer.propertyRecord().eraseUnusedResources)
    return;
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(database->getDimStyleTableId().openObject(OdDb::kForWrite).get());
  OdSmartPtr<OdDgDimStyleTable> dgnTable = dgnDatabase->getDimStyleTable();
  if (table.isNull() || dgnTable.isNull())
    return;
  const DgnDimModelUnits units = activeModelUnits(dgnDatabase);
  for (const OdDgElementId& id : liveRecords(dgnTable.get()))
  {
    try
    {
      OdDgElementPtr element = id.openObject();
      OdDgDimStyleTableRecordPtr dgnStyle = OdDgDimStyleTableRecord::cast(element.get());
      // Another kind of record in the table is no style: passed over.
      if (dgnStyle.isNull())
        continue;
      const DgnDimStyleSettings settings = readDimStyleSettings(dgnStyle.get());
      if (!settings.name.isEmpty())
      {
        // The name the drawing would give the style decides whether it is
        // there already: two DGN names that repair alike, or a DGN name that
        // repairs to a drawing style's name, must not make a second style of
        // that name.
        if (!table->getAt(repairedSymbolName(settings.name, database)).isNull())
          continue;
        OdDbDimStyleTableRecordPtr style = newDimStyle();
        setDimStyleFromDgn(settings, units, style.get(), database, dgnStyle.get());
        recordStyle(importer, id, table->add(style.get()));
        continue;
      }

      // The DGN default style: its settings go to the drawing's standard
      // style when there is one, which keeps its name.
      OdDbDimStyleTableRecordPtr filled = newDimStyle();
      setDimStyleFromDgn(settings, units, filled.get(), database, dgnStyle.get());
      filled->setName(OdString(L"Standard"));
      const OdDbObjectId standardId = database->getDimStyleStandardId();
      OdDbDimStyleTableRecordPtr standard =
          standardId.isNull() ? OdDbDimStyleTableRecordPtr()
                              : OdDbDimStyleTableRecord::cast(standardId.openObject(OdDb::kForWrite).get());
      if (!standard.isNull())
      {
        standard->copyDimVarsFrom(*filled);
        recordStyle(importer, id, standardId);
        continue;
      }
      const OdDbObjectId added = table->add(filled.get());
      database->setDIMSTYLE(added);
      recordStyle(importer, id, added);
    }
    catch (const std::bad_alloc&)
    {
      throw OdError(eOutOfMemory);
    }
    catch (const OdError& error)
    {
      // One style that cannot be read or taken by the drawing is passed
      // over and the others still come; running out of memory or a
      // missing drawing class ends the run.
      if (error.code() == eOutOfMemory || isMissingClassError(error))
        throw;
    }
  }
}
} // namespace TD_DGN_IMPORT
