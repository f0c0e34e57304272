// Where a DGN dimension style keeps the settings the drawing style takes.
// The style block names most of its bits by position only; the readings
// below follow what the dimension's own use of the style shows (the bits
// it hands to a dimension's flags and options and how the dimension then
// draws) and, where that says nothing, the view that groups the bit.
#include <cmath>

#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimstyles/OdDgnImportDimStyle.h"
#include "elements/DgElement.h"
#include "support/DgnImportSupport.h"
#include "tables/DgTables.h"
#include "text/DgTextTableClasses.h"

namespace TD_DGN_IMPORT
{
namespace
{
// A style's unit blocks count the other way round from a model's unit
// definitions: a model's master unit of feet reads 10000 over 3048 where
// a style's unit of feet reads 3048 over 10000, and a new style's sub
// unit, a tenth of its master, reads 1 over 10. Turned round here, a
// unit means the same in both and the translation's ratios hold.
DgnDimUnit unitOf(const OdDgDimUnitDefinition& u)
{
  DgnDimUnit unit;
  unit.numerator = u.denominator;
  unit.denominator = u.numerator;
  unit.label = u.label;
  return unit;
}

// The angle accuracy is kept as a decimal accuracy code (0 whole degrees,
// 0x81 one place ... 0xA0 six); the translation counts places.
OdUInt32 decimalsOfAngleCode(OdUInt32 code)
{
  switch (code)
  {
  case 0x81: return 1;
  case 0x82: return 2;
  case 0x84: return 3;
  case 0x88: return 4;
  case 0x90: return 5;
  case 0xA0: return 6;
  default: return 0;
  }
}
} // namespace

DgnDimStyleSettings readDimStyleSettings(const OdDgDimStyleTableRecord* style)
{
  DgnDimStyleSettings s;
  if (!style)
    return s;
  s.name = style->getName();
  // The unit format group: the angle accuracy and format, the
  // degrees-minutes-seconds switch, the angle zero switches, and the zero
  // switches of both units (those the dimension draws its leading and
  // trailing zeros by).
  s.angleAccuracy = decimalsOfAngleCode(style->getFractionAccuracy());
  s.angleFormat = style->getUnitFormatCode();
  s.degreesMinutesSeconds = style->getOverrideFlag16();
  s.angleLeadingZeros = style->getFormatFlag0();
  s.angleTrailingZeros = style->getFormatFlag1();
  s.leadingZeros = style->getDisplayFlag3();
  s.trailingZeros = style->getDisplayFlag4();
  s.secondaryLeadingZeros = style->getDisplayFlag30();
  s.secondaryTrailingZeros = style->getDisplayFlag31();
  s.decimalComma = style->getUseDecimalComma();
  s.primaryAccuracy = style->getPrimaryAccuracy();
  s.secondaryAccuracy = style->getSecondaryAccuracy();
  // The style keeps no tolerance accuracy of its own: tolerances are shown
  // with the accuracy of their value.
  s.primaryToleranceAccuracy = s.primaryAccuracy;
  s.secondaryToleranceAccuracy = s.secondaryAccuracy;

  // Set in a new style, as a new style shows its extension lines.
  s.extensionLines = style->getDisplayFlag29();
  s.dualUnits = style->getExtendedFlag9();
  // The style hands its own primary units to its dimensions when this bit
  // is set; otherwise they measure in the model's units.
  s.useModelUnits = !style->getExtendedFlag7();
  s.primaryMaster = unitOf(style->getPrimaryMasterUnit());
  s.primarySub = unitOf(style->getPrimarySubUnit());
  s.secondaryMaster = unitOf(style->getSecondaryMasterUnit());
  s.secondarySub = unitOf(style->getSecondarySubUnit());
  s.centerMarkSize = style->getCenterMarkSize();
  s.primaryLabelMode = style->getPrimaryLabelDisplayMode();
  s.secondaryLabelMode = style->getSecondaryLabelDisplayMode();
  // Characters 1 and 2 are the value's prefix and suffix, 5 and 6 those of
  // the upper (primary) value of dual units, 7 and 8 of the lower one.
  s.mainPrefix = style->getCharacterCode1();
  s.mainSuffix = style->getCharacterCode2();
  s.upperPrefix = style->getCharacterCode5();
  s.upperSuffix = style->getCharacterCode6();
  s.lowerPrefix = style->getCharacterCode7();
  s.lowerSuffix = style->getCharacterCode8();
  s.underline = style->getDisplayFlag22();
  // A dimension draws its fractions side by side while the bit the style
  // hands it is set; the fraction form 2 (slanted bar) is the diagonal one.
  s.stackedFractions = !style->getOverrideFlag26();
  s.fractionKind = style->getOverrideCode22() == 2 ? 1u : 0u;

  s.textHeight = style->getTextHeight();
  s.textWidth = style->getTextWidth();
  s.useTextHeight = style->getUseTextHeight();
  s.useTextWidth = style->getUseTextWidth();
  if (OdDgDatabase* db = style->database())
  {
    OdSmartPtr<OdDgTextStyleTable> texts = db->getTextStyleTable();
    const OdDgElementId id = texts.isNull() || style->getTextStyleEntryId() == 0
                                 ? OdDgElementId()
                                 : texts->getAtEntryId(style->getTextStyleEntryId());
    OdDgElementPtr opened = id.isNull() ? OdDgElementPtr() : id.openObject();
    OdDgTextStyleTableRecordPtr text = OdDgTextStyleTableRecord::cast(opened.get());
    if (!text.isNull())
    {
      s.hasTextStyle = true;
      s.textStyleHeight = text->getHeight();
      s.textStyleWidth = text->getWidth();
    }
  }

  s.tolerance = style->getStrictExtendedFlag10();
  s.limits = style->getExtendedFlag11();
  // The dimension takes the second distance as its lower tolerance and the
  // first as its upper one.
  s.firstTolerance = style->getToleranceDistance2();
  s.secondTolerance = style->getToleranceDistance1();
  s.toleranceTextScale = style->getToleranceFactor1();
  s.stackEqualTolerances = style->getExtendedFlag15();
  // The line inside, between the extension lines: the one switch the
  // extension line group holds.
  s.dimLineBetweenExtensionLines = style->getInnerLineFlag();
  // The dimension's fit option comes from this info code.
  s.fitOption = style->getInfoCode1();
  s.textMovement = style->getInfoFlag8();
  s.textMovementMode = style->getInfoCode5();

  s.textColor = style->getTextColor();
  s.useTextColor = style->getUseTextColor();
  s.dimLineColor = style->getDimLineColor();
  s.dimLineWeight = style->getDimLineWeight();
  s.dimLineStyle = style->getDimLineStyleEntryId();
  s.extensionLineColor = style->getExtensionLineColor();
  s.extensionLineWeight = style->getExtensionLineWeight();
  s.extensionLineStyle = style->getExtensionLineStyle();
  s.useExtensionLineColor = style->getUseExtensionLineColor();
  s.useExtensionLineWeight = style->getUseExtensionLineWeight();
  s.useExtensionLineStyle = style->getUseExtensionLineStyle();
  s.horizontalText = style->getTextHorizontal();
  s.textMargin = style->getTextMargin();
  s.boxText = style->getDisplayFlag1();
  s.capsuleText = style->getDisplayFlag6();
  s.textVerticalPosition = style->getTextLift();
  s.textAbove = style->getGeneralFlag2();
  s.textJustification = style->getTextJustification();
  s.extensionLineExtension = style->getWitnessLineExtension();
  s.extensionLineOffset = style->getWitnessLineOffset();
  s.arrowType = style->getArrowheadType();
  s.terminatorWidth = style->getTerminatorWidth();
  s.terminatorHeight = style->getTerminatorHeight();
  return s;
}

DgnDimModelUnits activeModelUnits(OdDgDatabase* dgnDatabase)
{
  DgnDimModelUnits units;
  if (!dgnDatabase)
    return units;
  const OdDgElementId id = dgnDatabase->getActiveModelId();
  OdDgElementPtr opened = id.isNull() ? OdDgElementPtr() : id.openObject();
  OdDgModel* model = dynamic_cast<OdDgModel*>(opened.get());
  if (!model)
    return units;
  const OdDgUnitDefinition master = model->getMasterUnit();
  const OdDgUnitDefinition sub = model->getSubUnit();
  units.master.numerator = master.numerator;
  units.master.denominator = master.denominator;
  units.master.label = master.label;
  units.sub.numerator = sub.numerator;
  units.sub.denominator = sub.denominator;
  units.sub.label = sub.label;
  units.factor = model->convertUORsToWorkingUnits(1.0);
  units.toMaster = workingToMasterUnits(model);
  return units;
}
} // namespace TD_DGN_IMPORT
