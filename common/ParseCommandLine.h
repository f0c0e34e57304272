#pragma once
// The parameter object of one conversion run and the readers that fill it:
// the command line (ParseArguments / ParseOption), the JSON parameter file
// (ReadJSON and its section readers) and the workspace file. The entry point
// constructs one object, lets it read the arguments, then copies its members
// into the converter; nothing else writes the members.
//
// Text members keep the types the converter hands on: OdString for wide texts,
// OdAnsiString for 8-bit texts, std::string for UTF-8 texts.
//
// Numbers in option values and JSON texts are written with "." as the decimal
// separator (2,5 reads 2: "," separates list items in option values). Under a
// C locale that reads a decimal comma, the conversion turns every "." into ","
// first, so both spellings read the same there. Whole numbers cover the full
// signed 32-bit range; values beyond it are reported and leave their setting
// unchanged.

#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "BlockAttributes.h"
#include "ParameterNumbers.h"
#include "OdAnsiString.h"
#include "OdString.h"

// Result codes of ParseArguments.
enum ParseArgumentsResult
{
  kParseOk = 0,
  kParseJsonError = -1   // a JSON parameter document could not be read; the run must not go on
};

class CParseCommandLine
{
public:
  CParseCommandLine();
  ~CParseCommandLine();
  CParseCommandLine(const CParseCommandLine&) = default;
  CParseCommandLine& operator=(const CParseCommandLine&) = default;

  void SetDefaults();

  // Reads the process arguments (argv[0] is the program and is skipped).
  // Returns kParseOk, or kParseJsonError when a JSON document named by a JSON
  // option could not be opened or parsed (the message names the position).
  int ParseArguments(int count, const char* const* arguments);

  // Applies one option: name (without its sign; upper-cased in place), the
  // number splitOptionText read from the value, and the value text.
  // `numberInRange` is false when the value was a whole number beyond the
  // 32-bit range: options that take the number then report it and change nothing.
  void ParseOption(OdString& name, int number, OdString& text, bool numberInRange = true);

  // Derives the output name from the input name, the output folder and the
  // extension of the format code.
  static void BuildOutputName(int formatCode, const OdString& inputName,
                              const OdString& outputFolder, OdString& outputName);

  // Adds the folders of the workspace file to XrefPath. 1 when the file was
  // read, 0 when none is named or it cannot be read.
  int ReadWorkspaceFile();

  // Reads the JSON document named by (or held in) the member JSON. False when
  // the document could not be opened or parsed; the message is logged.
  bool ReadJSON();
  void ReadGeneral(const rapidjson::Value& section);
  void ReadBlocks(const rapidjson::Value& section);
  void ReadBlock(const rapidjson::Value& entry);
  void ReadLayers(const rapidjson::Value& section);
  void ReadVariables(const rapidjson::Value& section);
  // Finds a member by exact name, then in lower case, then in upper case.
  static bool GetJSONMember(const rapidjson::Value& object, std::string key,
                            const rapidjson::Value*& found);

  // Number conversion of option values and JSON texts (see the file comment).
  // A text without a number gives 0.0. With DecimalComma set, AnsiTextToDouble
  // turns every "." of the caller's text into "," before it reads it.
  // `read`, when given, tells whether a number was read or was out of range
  // (then the result is 0.0).
  double TextToDouble(const OdString& text, NumberRead* read = nullptr) const;
  double AnsiTextToDouble(OdAnsiString& text, NumberRead* read = nullptr) const;
  // Whether the C library's atof reads a decimal comma in the current locale;
  // SetDefaults stores it in DecimalComma.
  static bool UsesDecimalComma();

  // True once "?" (or HELP / --help, F=? or HISTORY) printed information: the
  // entry point then ends with status 0 unless a conversion was asked for too.
  bool HelpRequested() const { return m_helpRequested; }
  // True when any JSON document of this run failed to read.
  bool HasJSONError() const { return m_jsonError; }

  // PDF passwords and access restrictions are stored but no output applies
  // them; the entry point prints GetPdfProtectionWarning when this is true.
  bool HasPdfProtectionRequest() const;
  static const char* GetPdfProtectionWarning();

  // ---- getters (those that trace print "Name: value" when tracing is on) ----
  OdAnsiString GetCodePage() const { return CodePage; }
  bool GetToolTips() const { return ToolTips; }
  bool GetToolTipsRequested() const { return ToolTipsRequested; }
  bool GetBrightnessSet() const { return BrightnessSet; }
  double GetBrightness() const { return Brightness; }
  int GetPageNumber() const { return PageNumber; }
  bool GetRedline() const { return Redline; }
  OdString GetRedlineFile() const { return RedlineFile; }
  OdString GetNodeMap() const { return NodeMap; }
  OdString GetLogFile() const { return LogFile; }
  bool GetLog() const { return Log; }
  OdString GetViewName() const;
  OdString GetBuildingName() const;
  OdString GetFloorName() const;
  OdAnsiString GetUserPassword() const;    // traces its name only
  OdAnsiString GetMasterPassword() const;  // traces its name only
  OdString GetIgnoreBlocks() const { return IgnoreBlocks; }
  OdString GetLayersOff() const { return LayersOff; }
  OdString GetLayersOn() const { return LayersOn; }
  OdString GetPartOff() const { return PartOff; }
  OdString GetPartOn() const { return PartOn; }
  OdString GetHandleLayers() const { return HandleLayers; }
  bool GetHandleLayersAll() const { return HandleLayersAll; }
  bool GetListArea() const { return ListArea; }
  OdAnsiString GetAuthor() const;
  OdAnsiString GetKeywords() const;
  OdAnsiString GetSubject() const { return Subject; }
  OdAnsiString GetTitle() const { return Title; }
  OdString GetXrefPath() const { return XrefPath; }
  OdString GetFontPath() const;
  OdString GetInputFile() const { return InputFile; }
  OdString GetOutputFile() const { return OutputFile; }
  OdString GetCSVFileName() const;
  OdString GetCTBFileName() const;
  OdString GetRPath() const { return RPath; }
  OdString GetInputDirectory() const;
  OdString GetOutputDirectory() const;
  OdString GetDatabaseName() const;
  OdString GetColorWidthTable() const;
  OdString GetLayerTable() const;
  OdString GetStampName() const;
  OdString GetBlankAttributes() const { return BlankAttributes; }
  bool GetAllAttributes() const { return AllAttributes; }
  int GetPdkMode() const { return PdkMode; }
  OdString GetWatermark() const;
  OdString GetFormatExt() const;
  OdString GetLayoutName() const;
  OdString GetDefaultFont() const { return DefaultFont; }
  OdString GetDefaultItalicFont() const;
  OdString GetbList() const;
  OdString GetRLayers() const;
  OdString GetTLayers() const;
  OdString GetroomAtt() const;
  std::string GetRegex() const { return Regex; }
  OdString GetBlockName() const;
  OdString GetAttributeName() const;
  bool GetToleranceSet() const { return ToleranceSet; }
  bool GetSLMode() const { return SLMode; }
  int GetLanguage() const { return Language; }
  int GetBackground() const { return Background; }
  bool GetAutoTrim() const { return AutoTrim; }
  bool GetTextScale() const { return !NoTextScale; }
  bool GetProcessGroups() const { return ProcessGroups; }
  bool GetBlocks() const { return Blocks; }
  bool GetRasterPDF() const { return RasterPDF; }
  int GetColorMode() const { return ColorMode; }
  int GetVersion() const { return Version; }
  int GetMargin() const { return Margin; }
  int GetOrientation() const { return Orientation; }
  int GetUnits() const { return Units; }
  double GetLineTypeDivisor() const { return LineTypeDivisor; }
  int GetOutputFormat() const { return OutputFormat; }
  int GetPrecision() const { return Precision; }
  bool GetSubDirectories() const { return SubDirectories; }
  bool GetHighRes() const { return HighRes; }
  int GetWidth() const { return Width; }
  int GetHeight() const { return Height; }
  bool GetDefaultSize() const { return DefaultSize; }
  bool GetNUI() const { return NUI; }
  bool GetAllLayers() const { return AllLayers; }
  std::string GetJSON() const { return JSON; }
  int GetPTC() const { return PTC; }
  int GetQuiet() const { return Quiet; }
  int GetRotation() const { return Rotation; }
  double GetTolerance() const { return Tolerance; }
  int GetDrawingSizeMode() const { return DrawingSizeMode; }
  int GetDrawingSize() const { return DrawingSize; }
  double GetLineWidthScale() const { return LineWidthScale; }
  double GetLineTypeScale() const { return LineTypeScale; }
  double GetPenWidthScale() const { return PenWidthScale; }
  double GetMinLineWidth() const { return MinLineWidth; }
  int GetSharpen() const { return Sharpen; }
  bool GetStrokeText() const { return StrokeText; }
  bool GetListViews() const { return ListViews; }
  bool GetBreakByLayer() const { return BreakByLayer; }
  bool GetExtents() const { return Extents; }
  int GetSpaceMode() const { return SpaceMode; }
  bool GetShort() const { return Short; }
  bool GetPostfix() const { return Postfix; }
  bool GetJSUnicode() const { return JSUnicode; }
  bool GetSaveDwg() const { return SaveDwg; }
  bool GetCSV() const { return CSV; }
  bool GetOL() const { return OL; }
  int GetOverwriteMode() const { return OverwriteMode; }
  bool GetRepository() const { return Repository; }
  bool GetNetwork() const { return Network; }
  int GetColorQuantize() const { return ColorQuantize; }
  bool GetUnified() const { return Unified; }
  double GetThumbnailThreshold() const { return ThumbnailThreshold; }
  bool GetHandleBased() const { return HandleBased; }
  double GetMinFontSize() const { return MinFontSize; }
  int GetTreatAs() const { return TreatAs; }
  OdAnsiString GetDefaultHatch() const;
  double GetHatchScale() const { return HatchScale; }
  OdString GetSolidHatch() const;
  CBlockAttributes GetBlockReplacements() const { return BlockReplacements; }
  bool HasBlockReplacements() const { return BlockReplacements.RecordCount() > 0; }
  OdString GetCompare() const { return Compare; }
  double GetMaxDashSize() const { return MaxDashSize; }
  double GetMaxGapSize() const { return MaxGapSize; }
  int GetStampX() const { return StampX; }
  int GetStampY() const { return StampY; }
  double GetStampSize() const { return StampSize; }
  int GetDPI() const { return DPI; }
  bool GetDPISet() const { return DPISet; }
  int GetROR() const { return ROR; }
  int GetJPEGQuality() const { return JPEGQuality; }
  int GetFaxCompression() const { return FaxCompression; }
  int GetCCITTCompression() const { return CCITTCompression; }
  int GetImageType() const { return ImageType; }
  bool GetbListSet() const { return bListSet; }
  bool GetStrict() const { return Strict; }
  bool GetIgnorePoints() const { return IgnorePoints; }
  double GetLineSpacing() const { return LineSpacing; }
  bool GetWMSet() const { return WMSet; }
  OdString GetWMContents() const { return WMContents; }
  double GetWMHeight() const { return WMHeight; }
  std::string GetWMX() const { return WMX; }
  std::string GetWMY() const { return WMY; }
  double GetWMAngle() const { return WMAngle; }
  std::string GetWMTextStyle() const { return WMTextStyle; }
  std::string GetWMAnchor() const { return WMAnchor; }
  std::string GetWMLayout() const { return WMLayout; }
  int GetWMColor() const { return WMColor; }
  std::string GetWMRGB() const { return WMRGB; }
  OdString GetServerPath() const;
  OdString GetWorkspaceFile() const;   // traces as "WorkspaceFile"

  // ---- emptiness tests (true when the text holds something) ----
  bool HasViewName() const { return !ViewName.isEmpty(); }
  bool HasBuildingName() const { return !BuildingName.isEmpty(); }
  bool HasFloorName() const { return !FloorName.isEmpty(); }
  bool HasUserPassword() const { return !UserPassword.isEmpty(); }
  bool HasMasterPassword() const { return !MasterPassword.isEmpty(); }
  bool HasIgnoreBlocks() const { return !IgnoreBlocks.isEmpty(); }
  bool HasLayersOff() const { return !LayersOff.isEmpty(); }
  bool HasLayersOn() const { return !LayersOn.isEmpty(); }
  bool HasPartOff() const { return !PartOff.isEmpty(); }
  bool HasPartOn() const { return !PartOn.isEmpty(); }
  bool HasHandleLayers() const { return !HandleLayers.isEmpty(); }
  bool HasAuthor() const { return !Author.isEmpty(); }
  bool HasKeywords() const { return !Keywords.isEmpty(); }
  bool HasSubject() const { return !Subject.isEmpty(); }
  bool HasTitle() const { return !Title.isEmpty(); }
  bool HasXrefPath() const { return !XrefPath.isEmpty(); }
  bool HasFontPath() const { return !FontPath.isEmpty(); }
  bool HasInputFile() const { return !InputFile.isEmpty(); }
  bool HasOutputFile() const { return !OutputFile.isEmpty(); }
  bool HasCSVFileName() const { return !CSVFileName.isEmpty(); }
  bool HasCTBFileName() const { return !CTBFileName.isEmpty(); }
  bool HasInputDirectory() const { return !InputDirectory.isEmpty(); }
  bool HasOutputDirectory() const { return !OutputDirectory.isEmpty(); }
  bool HasDatabaseName() const { return !DatabaseName.isEmpty(); }
  bool HasColorWidthTable() const { return !ColorWidthTable.isEmpty(); }
  bool HasLayerTable() const { return !LayerTable.isEmpty(); }
  bool HasStampName() const { return !StampName.isEmpty(); }
  bool HasBlankAttributes() const { return !BlankAttributes.isEmpty(); }
  bool HasWatermark() const { return !Watermark.isEmpty(); }
  bool HasFormatExt() const { return !FormatExt.isEmpty(); }
  bool HasLayoutName() const { return !LayoutName.isEmpty(); }
  bool HasDefaultFont() const { return !DefaultFont.isEmpty(); }
  bool HasDefaultItalicFont() const { return !DefaultItalicFont.isEmpty(); }
  bool HasbList() const { return !bList.isEmpty(); }
  bool HasRLayers() const { return !RLayers.isEmpty(); }
  bool HasTLayers() const { return !TLayers.isEmpty(); }
  bool HasroomAtt() const { return !roomAtt.isEmpty(); }
  bool HasRegex() const { return !Regex.empty(); }
  bool HasBlockName() const { return !BlockName.isEmpty(); }
  bool HasAttributeName() const { return !AttributeName.isEmpty(); }
  bool HasDefaultHatch() const { return !DefaultHatch.isEmpty(); }
  bool HasSolidHatch() const { return !SolidHatch.isEmpty(); }
  bool HasWMContents() const { return !WMContents.isEmpty(); }
  bool HasServerPath() const { return !ServerPath.isEmpty(); }
  bool HasWorkspaceFile() const { return !WorkspaceFile.isEmpty(); }

  // ---- setters of the members that others may write ----
  void SetCodePage(const OdAnsiString& value) { CodePage = value; }
  void SetPageNumber(int value) { PageNumber = value; }
  void SetNodeMap(const OdString& value) { NodeMap = value; }
  void SetListArea(bool value) { ListArea = value; }
  void SetInputFile(const OdString& value) { InputFile = value; }
  void SetOutputFile(const OdString& value) { OutputFile = value; }
  void SetRPath(const OdString& value) { RPath = value; }
  void SetLanguage(int value) { Language = value; }
  void SetOrientation(int value) { Orientation = value; }
  void SetHandleBased(bool value) { HandleBased = value; }
  void SetMinFontSize(double value) { MinFontSize = value; }
  void SetTreatAs(int value) { TreatAs = value; }
  void SetCompare(const OdString& value) { Compare = value; }
  void SetImageType(int value) { ImageType = value; }

  // ---- members, in declaration order ----
  OdAnsiString CodePage;
  bool ToolTips = false;
  bool ToolTipsRequested = false;
  bool BrightnessSet = false;
  double Brightness = 0.0;
  int PageNumber = -1;
  bool Redline = false;
  OdString RedlineFile;
  OdString NodeMap;
  OdString LogFile;
  bool Log = false;
  OdString ViewName;
  OdString BuildingName;
  OdString FloorName;
  OdAnsiString UserPassword;
  OdAnsiString MasterPassword;
  OdString IgnoreBlocks;
  OdString LayersOff;
  OdString LayersOn;
  OdString PartOff;
  OdString PartOn;
  OdString HandleLayers;
  bool HandleLayersAll = false;
  bool NoHatch = false;
  bool ListArea = false;
  OdAnsiString Author;
  OdAnsiString Keywords;
  OdAnsiString Subject;
  OdAnsiString Title;
  OdString XrefPath;
  OdString FontPath;
  OdString InputFile;
  OdString OutputFile;
  OdString CSVFileName;
  OdString CTBFileName;
  OdString RPath;
  OdString InputDirectory;
  OdString OutputDirectory;
  OdString DatabaseName;
  OdString ColorWidthTable;
  OdString LayerTable;
  OdString StampName;
  OdString BlankAttributes;
  bool AllAttributes = false;
  int PdkMode = 0;
  OdString Watermark;
  OdString FormatExt;
  OdString LayoutName;
  OdString DefaultFont;
  OdString DefaultItalicFont;
  OdString bList;
  OdString RLayers;
  OdString TLayers;
  OdString roomAtt;
  std::string Regex;
  OdString BlockName;
  OdString AttributeName;
  bool ToleranceSet = false;
  bool SLMode = false;
  int Language = 0;
  int Background = 255;
  bool AutoTrim = false;
  bool NoTextScale = false;
  bool ProcessGroups = false;
  bool Blocks = true;
  bool RasterPDF = false;
  int ColorMode = 0;
  int Version = 0;
  int Margin = 0;
  int Orientation = -1;
  int Units = 0;
  double LineTypeDivisor = 0.125;
  int OutputFormat = 1016;
  int Precision = 2;
  bool SubDirectories = false;
  bool HighRes = false;
  int Width = 2500;
  int Height = 2500;
  bool DefaultSize = true;
  bool NUI = true;
  bool DecimalComma = false;
  bool AllLayers = false;
  std::string JSON;
  int PTC = 0;
  int Quiet = 0;
  int Rotation = 0;
  double Tolerance = 0.0;
  int DrawingSizeMode = 0;
  int DrawingSize = 0;
  double LineWidthScale = 1.0;
  double LineTypeScale = 1.0;
  double PenWidthScale = 1.0;
  double MinLineWidth = 0.5;
  int Sharpen = 0;
  bool StrokeText = false;
  bool ListViews = false;
  bool BreakByLayer = false;
  bool Extents = false;
  int SpaceMode = 0;
  bool Short = false;
  bool Postfix = false;
  bool JSUnicode = false;
  bool SaveDwg = false;
  bool CSV = false;
  bool OL = false;
  int OverwriteMode = 0;
  bool Repository = false;
  bool Network = false;
  int ColorQuantize = 3;
  bool Unified = false;
  double ThumbnailThreshold = 0.02;
  bool HandleBased = false;
  double MinFontSize = 0.0;
  bool PreventEdit = false;
  bool PreventCopy = false;
  bool PreventPrint = false;
  bool PreventAnnotate = false;
  bool PreventAssembly = false;
  bool PreventHiResPrint = false;
  bool PreventDocOpen = false;
  bool PreventDocSecure = false;
  bool PreventFillForms = false;
  bool PreventAccessSupport = false;
  int TreatAs = 0;
  OdAnsiString DefaultHatch;
  double HatchScale = 1.0;
  OdString SolidHatch;
  CBlockAttributes BlockReplacements;
  OdString Compare;
  double MaxDashSize = -1.0;
  double MaxGapSize = -1.0;
  int StampX = 50;
  int StampY = 50;
  double StampSize = 1.0;
  int DPI = 0;
  bool DPISet = false;
  int ROR = 300;
  int JPEGQuality = 25;
  int FaxCompression = 2;
  int CCITTCompression = 2;
  int ImageType = 0;
  bool bListSet = false;
  bool Strict = true;
  bool IgnorePoints = false;
  double LineSpacing = 1.0;
  bool WMSet = false;
  OdString WMContents;
  double WMHeight = 0.0;
  std::string WMX;
  std::string WMY;
  double WMAngle = 0.0;
  std::string WMTextStyle;
  std::string WMAnchor;
  std::string WMLayout;
  int WMColor = 7;
  std::string WMRGB;
  OdString ServerPath;
  OdString WorkspaceFile;

private:
  void ApplyGeneralText(const std::string& key, const std::string& text);
  void ApplyGeneralInteger(const std::string& key, int number);
  void ApplyGeneralDecimal(const std::string& key, double number);
  void ApplyGeneralBoolean(const std::string& key, bool value);
  void ApplyGeneralArray(const std::string& key, const rapidjson::Value& array);
  bool ReadJSONDocument(const std::string& text, const std::string& source);

  bool m_helpRequested = false;
  bool m_jsonError = false;

  friend struct OptionContext;
  friend class OptionTables;
};

// Splits an option text (without its sign) at its first "=" into a name and a
// value. ON/TRUE give the number 1 and OFF/FALSE 0 with an empty text; a value
// of digits (and "-") gives its 32-bit number, and `numberInRange` false when
// it does not fit; any other value gives 0 and keeps the text as typed.
void splitOptionText(const OdString& option, OdString& name, int& number, OdString& text,
                     bool& numberInRange);
// The plain name/value split of the LAYOUT option: no words become numbers.
void splitNameValue(const OdString& option, OdString& name, OdString& value);
// Makes a folder text end in a separator (the text's own kind of separator);
// trailing blanks go, a trailing quote becomes the separator, empty stays empty.
void addFolderSeparator(OdString& folder);

// The argument with the value of a secret option (the PDF passwords UP and MP)
// replaced by "***", for echoing arguments in trace lines and logs.
std::string maskSecretArgument(const std::string& argument);
// The process arguments after the program name, each masked as above; a
// password given as a separate argument after a bare -UP or -MP is masked too.
std::vector<std::string> maskSecretArguments(int count, const char* const* arguments);
