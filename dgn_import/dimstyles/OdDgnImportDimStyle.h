// DGN dimension styles as drawing dimension styles. A DGN style record is
// first read into its settings by role (what the translation needs, in the
// units stored), then translated into the dimension variables of a drawing
// style record; the table step makes one drawing style per DGN style and
// records it for the dimensions that use the style.
#pragma once

#include "OdDbObjectId.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDbDatabase;
class OdDbDimStyleTableRecord;
class OdDgDatabase;
class OdDgDimStyleTableRecord;
class OdDgElement;

namespace TD_DGN_IMPORT
{
class DgnImporter;

// A master or sub unit as the translation uses it.
struct DgnDimUnit
{
  double numerator = 1.0;
  double denominator = 1.0;
  OdString label;
};

// The settings of one DGN dimension style by role. Where the style block
// keeps a role is our reading of it (readDimStyleSettings says where);
// distances are as stored, in the storage units of the style's file.
struct DgnDimStyleSettings
{
  OdString name;
  // Angles: decimal places, format (0 degrees, 1 degrees and minutes, 2
  // with seconds, 3 grads, 4 radians), the degrees-minutes-seconds switch
  // and whether leading and trailing zeros are shown.
  OdUInt32 angleAccuracy = 4;
  OdUInt32 angleFormat = 0;
  bool degreesMinutesSeconds = false;
  bool angleLeadingZeros = true;
  bool angleTrailingZeros = true;
  bool extensionLines = true;
  bool dualUnits = false;
  bool leadingZeros = true;
  bool trailingZeros = false;
  bool secondaryLeadingZeros = true;
  bool secondaryTrailingZeros = false;
  // Set: the primary units are those of the model; clear: the style's own.
  bool useModelUnits = true;
  DgnDimUnit primaryMaster, primarySub, secondaryMaster, secondarySub;
  double centerMarkSize = 0.0;
  OdUInt32 primaryLabelMode = 0;
  OdUInt32 secondaryLabelMode = 0;
  // Character codes (0: none).
  OdUInt16 mainPrefix = 0, mainSuffix = 0;
  OdUInt16 upperPrefix = 0, upperSuffix = 0;
  OdUInt16 lowerPrefix = 0, lowerSuffix = 0;
  bool underline = false;
  // Accuracy codes.
  OdUInt32 primaryAccuracy = 0;
  OdUInt32 secondaryAccuracy = 0;
  OdUInt32 primaryToleranceAccuracy = 0;
  OdUInt32 secondaryToleranceAccuracy = 0;
  bool decimalComma = false;
  bool stackedFractions = false;
  // 0 or 1.
  OdUInt32 fractionKind = 0;
  // The text style of the style's text entry id, when the file has one.
  bool hasTextStyle = false;
  double textStyleHeight = 1.0;
  double textStyleWidth = 1.0;
  double textHeight = 0.0;
  double textWidth = 0.0;
  bool useTextHeight = false;
  bool useTextWidth = false;
  bool tolerance = false;
  bool limits = false;
  // The lower (minus) and upper (plus) tolerance.
  double firstTolerance = 0.0;
  double secondTolerance = 0.0;
  double toleranceTextScale = 1.0;
  bool stackEqualTolerances = false;
  bool dimLineBetweenExtensionLines = true;
  OdUInt32 fitOption = 0;
  bool textMovement = false;
  OdUInt32 textMovementMode = 0;
  // DGN colour indexes, weights and line style entry ids.
  OdUInt32 textColor = 0;
  bool useTextColor = false;
  OdUInt32 dimLineColor = 0;
  OdUInt32 dimLineWeight = 0;
  OdUInt32 dimLineStyle = 0;
  OdUInt32 extensionLineColor = 0;
  OdUInt32 extensionLineWeight = 0;
  OdUInt32 extensionLineStyle = 0;
  bool useExtensionLineColor = false;
  bool useExtensionLineWeight = false;
  bool useExtensionLineStyle = false;
  bool horizontalText = false;
  double textMargin = 0.0;
  bool boxText = false;
  bool capsuleText = false;
  double textVerticalPosition = 0.0;
  bool textAbove = false;
  // 1 left, 2 centre, 3 centre with outside text after the end, 4 right.
  OdUInt32 textJustification = 2;
  double extensionLineExtension = 0.0;
  double extensionLineOffset = 0.0;
  // 0 open, 1 closed, 2 filled (values above 2 as their lowest bit).
  OdUInt32 arrowType = 0;
  double terminatorWidth = 0.0;
  double terminatorHeight = 0.0;
};

// The units of the translation: the master and sub units of the DGN
// database's active model, its factor from storage to working units and
// its factor from working units (the drawing's coordinates) to master
// units (without an active model: factors 1, master 1 over 1, sub the
// same).
struct DgnDimModelUnits
{
  DgnDimUnit master, sub;
  double factor = 1.0;
  double toMaster = 1.0;
};

DgnDimStyleSettings readDimStyleSettings(const OdDgDimStyleTableRecord* style);
DgnDimModelUnits activeModelUnits(OdDgDatabase* dgnDatabase);

// A DGN accuracy code as a drawing unit code and a number of decimal
// places: 1, 2, 4, 8, 16, 32 fractions (unit 5, 1 to 6 places); 64 to 71
// scientific (unit 1, 1 to 8); 129, 130, 132, 136, 144, 160, 192 decimals
// (unit 2, 1 to 7); 128 decimals with 8 places; any other code unit 2
// with none.
void getDimUnitsAndPrecision(OdUInt32 accuracy, int& unitCode, int& decimals);

// Fills a drawing dimension style record (open for write, not yet in the
// database) from the settings. `source` is the DGN element whose database
// gives colours and text fonts and whose text the drawing text style
// shows (null: the colours by the built-in rules, no text style).
void setDimStyleFromDgn(const DgnDimStyleSettings& settings, const DgnDimModelUnits& units,
                        OdDbDimStyleTableRecord* dimStyle, OdDbDatabase* database, const OdDgElement* source);
// The same for a DGN style record, in the units of its database's active
// model.
void setDimStyleFromDgn(const OdDgDimStyleTableRecord* dgnStyle, OdDbDimStyleTableRecord* dimStyle,
                        OdDbDatabase* database);

// The table step: one drawing style per DGN dimension style (nothing with
// "EraseUnusedResources" on), recorded for the DGN style. A DGN style
// whose name, repaired as a drawing name, the drawing has already stays
// without a record; the unnamed DGN style gives its settings to the
// drawing's standard style.
void importDimensionStyles(DgnImporter& importer, OdDgDatabase* dgnDatabase, OdDbDatabase* database);
} // namespace TD_DGN_IMPORT
