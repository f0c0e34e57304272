// Defaults, traced getters and number conversion of the parameter object.

#include <cstdlib>

#include "MessageLog.h"
#include "ParameterNumbers.h"
#include "ParseCommandLine.h"
#include "ProcessState.h"
#include "TextConversion.h"

CParseCommandLine::CParseCommandLine()
{
  // The reset also covers process-wide switches such as debugMode, so creating a second object
  // changes them for the whole process.
  SetDefaults();
}

CParseCommandLine::~CParseCommandLine() = default;

// Runs from the constructor and again between parameter sources. A member reset here loses what an
// earlier source gave it; one left out needs its first value from somewhere else, as the
// constructor does nothing more.
void CParseCommandLine::SetDefaults()
{
  // Members left out here keep their value on purpose: the block attribute
  // store, the layer lists, the passwords and document fields are owned by
  // the second reset in ParseArguments, so a reset between two parameter
  // sources does not drop what the first one gave.
  CodePage.empty();
  ToolTips = false;
  ToolTipsRequested = false;
  // Flag and value are reset together, since a flag left true would pass off the default 0.0 as a
  // given value.
  BrightnessSet = false;
  Brightness = 0.0;
  PageNumber = -1;
  Redline = false;
  // On an OdString, empty() clears the text and isEmpty() is the test. A std::string member needs
  // clear() instead: its empty() only tests and would leave the old value in place.
  RedlineFile.empty();
  NodeMap.empty();
  LogFile.empty();
  Log = false;
  ViewName.empty();
  HandleLayersAll = false;
  ListArea = false;
  XrefPath.empty();
  FontPath.empty();
  InputFile.empty();
  OutputFile.empty();
  CSVFileName.empty();
  CTBFileName.empty();
  InputDirectory.empty();
  OutputDirectory.empty();
  DatabaseName.empty();
  ColorWidthTable.empty();
  LayerTable.empty();
  BlankAttributes.empty();
  AllAttributes = false;
  PdkMode = 0;
  Watermark.empty();
  FormatExt.empty();
  LayoutName.empty();
  DefaultFont = "ARIAL";
  DefaultItalicFont = "ARIALI";
  RLayers.empty();
  TLayers.empty();
  roomAtt.empty();
  Regex.clear();
  ToleranceSet = false;
  SLMode = false;
  Background = 255;
  AutoTrim = false;
  NoTextScale = false;
  ProcessGroups = false;
  Blocks = true;
  RasterPDF = false;
  ColorMode = 0;
  Version = 0;
  Margin = 0;
  Orientation = -1;
  Units = 0;
  LineTypeDivisor = 0.125;
  // BuildOutputName gives this format code the extension ".svg".
  OutputFormat = 1016;
  Precision = 2;
  SubDirectories = false;
  HighRes = false;
  Width = 2500;
  Height = 2500;
  DefaultSize = true;
  NUI = true;
  // Measured at each reset, so the process locale must be set before this runs; a later locale
  // change goes unnoticed until the next reset.
  DecimalComma = UsesDecimalComma();
  AllLayers = false;
  JSON.clear();
  PTC = 0;
  Quiet = 0;
  Rotation = 0;
  Tolerance = 0.0;
  DrawingSizeMode = 0;
  DrawingSize = 0;
  LineWidthScale = 1.0;
  LineTypeScale = 1.0;
  PenWidthScale = 1.0;
  MinLineWidth = 0.5;
  Sharpen = 0;
  StrokeText = false;
  ListViews = false;
  BreakByLayer = false;
  Extents = false;
  SpaceMode = 0;
  Short = false;
  Postfix = false;
  JSUnicode = false;
  SaveDwg = false;
  CSV = false;
  OL = false;
  OverwriteMode = 0;
  Repository = false;
  Network = false;
  ColorQuantize = 3;
  Unified = false;
  ThumbnailThreshold = 0.02;
  HandleBased = false;
  MinFontSize = 0.0;
  // HasPdfProtectionRequest tests these ten flags together with the two passwords. The passwords
  // are not cleared here, so it can still return true right after a reset.
  PreventEdit = false;
  PreventCopy = false;
  PreventPrint = false;
  PreventAnnotate = false;
  PreventAssembly = false;
  PreventHiResPrint = false;
  PreventDocOpen = false;
  PreventDocSecure = false;
  PreventFillForms = false;
  PreventAccessSupport = false;
  TreatAs = 0;
  HatchScale = 1.0;
  SolidHatch.empty();
  Compare.empty();
  MaxDashSize = -1.0;
  MaxGapSize = -1.0;
  StampX = 50;
  StampY = 50;
  StampSize = 1.0;
  DPI = 0;
  DPISet = false;
  ROR = 300;
  JPEGQuality = 25;
  FaxCompression = 2;
  CCITTCompression = 2;
  bListSet = false;
  Strict = true;
  IgnorePoints = false;
  LineSpacing = 1.0;
  WMSet = false;
  WMContents.empty();
  WMHeight = 0.0;
  WMX.clear();
  WMY.clear();
  WMAngle = 0.0;
  WMTextStyle.clear();
  WMAnchor.clear();
  WMColor = 7;
  WMRGB.clear();
  ServerPath.empty();
  WorkspaceFile.empty();

  // From here on the reset reaches beyond the object: with debugMode off, printOnce in the message
  // log goes back to printing each distinct line once.
  debugMode = false;
  cleanMode = false;
  efrMode = false;
  unicodeFileNames = false;
  textLayerTag.clear();
  textLayerPostfix = kDefaultTextLayerPostfix;
}

bool CParseCommandLine::UsesDecimalComma()
{
  // atof follows the locale's decimal sign. Where that is a comma it stops at the "." and returns
  // 0 for "0.1"; elsewhere it returns 0.1.
  return std::atof("0.1") == 0.0;
}

double CParseCommandLine::TextToDouble(const OdString& text, NumberRead* read) const
{
  // The system code page of this platform is UTF-8, OdAnsiString's own.
  OdAnsiString narrow(text);
  // The conversion may rewrite the text it is given, so it works on this local copy and the
  // caller's text stays as typed.
  return AnsiTextToDouble(narrow, read);
}

// Changes the caller's text when DecimalComma is set. The read argument may be null when the
// outcome does not matter.
double CParseCommandLine::AnsiTextToDouble(OdAnsiString& text, NumberRead* read) const
{
  // Values are written with "."; a locale that reads a decimal comma gets the
  // text in its own spelling, so a value written with "," reads there too.
  char separator = '.';
  if (DecimalComma) {
    // With a decimal comma, "2.5" becomes "2,5" and reads as 2.5, as does a typed "2,5". Without
    // it the text is left alone and "2,5" reads as 2.
    text.replace('.', ',');
    separator = ',';
  }
  double value = 0.0;
  const NumberRead result = readDecimalNumber(text.str(), value, separator);
  // A text without a number and one out of range both return 0.0, so only this outcome tells them
  // from a real "0".
  if (read)
    *read = result;
  return value;
}

bool CParseCommandLine::HasPdfProtectionRequest() const
{
  // One password or one flag is enough. A new restriction flag has to be added both here and in
  // SetDefaults, or it goes unreported or outlives a reset.
  return !UserPassword.isEmpty() || !MasterPassword.isEmpty() || PreventEdit || PreventCopy ||
         PreventPrint || PreventAnnotate || PreventAssembly || PreventHiResPrint || PreventDocOpen ||
         PreventDocSecure || PreventFillForms || PreventAccessSupport;
}

const char* CParseCommandLine::GetPdfProtectionWarning()
{
  // Points to a string literal, which stays valid for the whole process and must not be freed.
  return "Warning: PDF passwords and access restrictions are not applied, the output is not protected";
}

// ---- traced getters ----

namespace {

// Prints "name: value" while the trace is on and hands the value on. The caller gets a string
// object of its own, not a reference to the member.
OdString traced(const char* name, const OdString& value)
{
  traceOdString(name, value);
  return value;
}

// Chosen by the member's type; narrow text goes to the trace without the UTF-8 conversion that the
// OdString overload needs.
OdAnsiString traced(const char* name, const OdAnsiString& value)
{
  traceAnsiString(name, value);
  return value;
}

} // namespace

// Each getter passes its trace name by hand, so renaming one means changing the text too. Code
// that reads the member directly leaves no trace line.
OdString CParseCommandLine::GetViewName() const { return traced("GetViewName", ViewName); }
OdString CParseCommandLine::GetBuildingName() const { return traced("GetBuildingName", BuildingName); }
OdString CParseCommandLine::GetFloorName() const { return traced("GetFloorName", FloorName); }
OdAnsiString CParseCommandLine::GetAuthor() const { return traced("GetAuthor", Author); }
OdAnsiString CParseCommandLine::GetKeywords() const { return traced("GetKeywords", Keywords); }
OdString CParseCommandLine::GetCSVFileName() const { return traced("GetCSVFileName", CSVFileName); }
OdString CParseCommandLine::GetFontPath() const { return traced("GetFontPath", FontPath); }
OdString CParseCommandLine::GetServerPath() const { return traced("GetServerPath", ServerPath); }
OdString CParseCommandLine::GetCTBFileName() const { return traced("GetCTBFileName", CTBFileName); }
OdString CParseCommandLine::GetInputDirectory() const { return traced("GetInputDirectory", InputDirectory); }
OdString CParseCommandLine::GetOutputDirectory() const { return traced("GetOutputDirectory", OutputDirectory); }
OdString CParseCommandLine::GetDatabaseName() const { return traced("GetDatabaseName", DatabaseName); }
OdString CParseCommandLine::GetColorWidthTable() const { return traced("GetColorWidthTable", ColorWidthTable); }
OdString CParseCommandLine::GetLayerTable() const { return traced("GetLayerTable", LayerTable); }
OdString CParseCommandLine::GetStampName() const { return traced("GetStampName", StampName); }
OdString CParseCommandLine::GetWatermark() const { return traced("GetWatermark", Watermark); }
OdString CParseCommandLine::GetFormatExt() const { return traced("GetFormatExt", FormatExt); }
OdString CParseCommandLine::GetLayoutName() const { return traced("GetLayoutName", LayoutName); }
OdString CParseCommandLine::GetDefaultItalicFont() const { return traced("GetDefaultItalicFont", DefaultItalicFont); }
OdString CParseCommandLine::GetbList() const { return traced("GetbList", bList); }
OdString CParseCommandLine::GetRLayers() const { return traced("GetRLayers", RLayers); }
OdString CParseCommandLine::GetSolidHatch() const { return traced("GetSolidHatch", SolidHatch); }
OdString CParseCommandLine::GetBlockName() const { return traced("GetBlockName", BlockName); }
OdString CParseCommandLine::GetAttributeName() const { return traced("GetAttributeName", AttributeName); }
OdString CParseCommandLine::GetTLayers() const { return traced("GetTLayers", TLayers); }
OdString CParseCommandLine::GetroomAtt() const { return traced("GetroomAtt", roomAtt); }
OdAnsiString CParseCommandLine::GetDefaultHatch() const { return traced("GetDefaultHatch", DefaultHatch); }
// Appears in a trace as "WorkspaceFile", without the "Get" that its neighbours have, so search for
// that name.
OdString CParseCommandLine::GetWorkspaceFile() const { return traced("WorkspaceFile", WorkspaceFile); }

// The passwords are traced by name alone, so a trace shows that a password
// was asked for without ever showing it.
OdAnsiString CParseCommandLine::GetUserPassword() const
{
  traceMessage("GetUserPassword");
  // The caller receives the real password and must keep it out of log and trace calls;
  // kMaskedSecret is what gets printed in its place.
  return UserPassword;
}

OdAnsiString CParseCommandLine::GetMasterPassword() const
{
  // Even an empty password leaves this line, so the trace tells that the getter ran, not that a
  // password was set.
  traceMessage("GetMasterPassword");
  return MasterPassword;
}
