// Where a DGN dimension style keeps the settings the drawing style takes.
// The style block names most of its bits by position only; the readings
// below follow what the dimension's own use of the style shows (the bits
// it hands to a dimension's flags and options and how the dimension then
// draws) and, where that says nothing, the view that groups the bit.
#include <cmath>

#include "database/DgDatabase.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleRecordBody.h"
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
  // Each getter of the record reads the whole style block and its
  // linkages again: the settings are read from one reading.
  const CDGDimStyle v = style->readStyle();
  // The unit format group: the angle accuracy and format, the
  // degrees-minutes-seconds switch, the angle zero switches, and the zero
  // switches of both units (those the dimension draws its leading and
  // trailing zeros by).
  s.angleAccuracy = decimalsOfAngleCode(v.getFractionAccuracy());
  s.angleFormat = v.getUnitFormatCode();
  s.degreesMinutesSeconds = v.getOverrideFlag16();
  s.angleLeadingZeros = v.getFormatFlag0();
  s.angleTrailingZeros = v.getFormatFlag1();
  s.leadingZeros = v.getDisplayFlag3();
  s.trailingZeros = v.getDisplayFlag4();
  s.secondaryLeadingZeros = v.getDisplayFlag30();
  s.secondaryTrailingZeros = v.getDisplayFlag31();
  s.decimalComma = v.getUseDecimalComma();
  s.primaryAccuracy = v.getPrimaryAccuracy();
  s.secondaryAccuracy = v.getSecondaryAccuracy();
  // The style keeps no tolerance accuracy of its own: tolerances are shown
  // with the accuracy of their value.
  s.primaryToleranceAccuracy = s.primaryAccuracy;
  s.secondaryToleranceAccuracy = s.secondaryAccuracy;

  // Set in a new style, as a new style shows its extension lines.
  s.extensionLines = v.getDisplayFlag29();
  s.dualUnits = v.getExtendedFlag9();
  // The style hands its own primary units to its dimensions when this bit
  // is set; otherwise they measure in the model's units.
  s.useModelUnits = !v.getExtendedFlag7();
  s.primaryMaster = unitOf(v.getPrimaryMasterUnit());
  s.primarySub = unitOf(v.getPrimarySubUnit());
  s.secondaryMaster = unitOf(v.getSecondaryMasterUnit());
  s.secondarySub = unitOf(v.getSecondarySubUnit());
  s.centerMarkSize = v.getCenterMarkSize();
  s.primaryLabelMode = v.getPrimaryLabelDisplayMode();
  s.secondaryLabelMode = v.getSecondaryLabelDisplayMode();
  // Characters 1 and 2 are the value's prefix and suffix, 5 and 6 those of
  // the upper (primary) value of dual units, 7 and 8 of the lower one.
  s.mainPrefix = v.getCharacterCode1();
  s.mainSuffix = v.getCharacterCode2();
  s.upperPrefix = v.getCharacterCode5();
  s.upperSuffix = v.getCharacterCode6();
  s.lowerPrefix = v.getCharacterCode7();
  s.lowerSuffix = v.getCharacterCode8();
  s.underline = v.getDisplayFlag22();
  // A dimension draws its fractions side by side while the bit the style
  // hands it is set; the fraction form 2 (slanted bar) is the diagonal one.
  s.stackedFractions = !v.getOverrideFlag26();
  s.fractionKind = v.getOverrideCode22() == 2 ? 1u : 0u;

  s.textHeight = v.getTextHeight();
  s.textWidth = v.getTextWidth();
  s.useTextHeight = v.getUseTextHeight();
  s.useTextWidth = v.getUseTextWidth();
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

  s.tolerance = v.getStrictExtendedFlag10();
  s.limits = v.getExtendedFlag11();
  // The dimension takes the second distance as its lower tolerance and the
  // first as its upper one.
  s.firstTolerance = v.getToleranceDistance2();
  s.secondTolerance = v.getToleranceDistance1();
  s.toleranceTextScale = v.getToleranceFactor1();
  s.stackEqualTolerances = v.getExtendedFlag15();
  // The line inside, between the extension lines: the one switch the
  // extension line group holds.
  s.dimLineBetweenExtensionLines = v.getInnerLineFlag();
  // The dimension's fit option comes from this info code.
  s.fitOption = v.getInfoCode1();
  s.textMovement = v.getInfoFlag8();
  s.textMovementMode = v.getInfoCode5();

  s.textColor = v.getTextColor();
  s.useTextColor = v.getUseTextColor();
  s.dimLineColor = v.getDimLineColor();
  s.dimLineWeight = v.getDimLineWeight();
  s.dimLineStyle = v.getDimLineStyleEntryId();
  s.extensionLineColor = v.getExtensionLineColor();
  s.extensionLineWeight = v.getExtensionLineWeight();
  s.extensionLineStyle = v.getExtensionLineStyle();
  s.useExtensionLineColor = v.getUseExtensionLineColor();
  s.useExtensionLineWeight = v.getUseExtensionLineWeight();
  s.useExtensionLineStyle = v.getUseExtensionLineStyle();
  s.horizontalText = v.getTextHorizontal();
  s.textMargin = v.getTextMargin();
  s.boxText = v.getDisplayFlag1();
  s.capsuleText = v.getDisplayFlag6();
  s.textVerticalPosition = v.getTextLift();
  s.textAbove = v.getGeneralFlag2();
  s.textJustification = v.getTextJustification();
  s.extensionLineExtension = v.getWitnessLineExtension();
  s.extensionLineOffset = v.getWitnessLineOffset();
  s.arrowType = v.getArrowheadType();
  s.terminatorWidth = v.getTerminatorWidth();
  s.terminatorHeight = v.getTerminatorHeight();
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
  const UnitDefinition master = model->getMasterUnit();
  const UnitDefinition sub = model->getSubUnit();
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
