// The "General" section of the JSON parameter document: one member per
// parameter, told apart by key and by the kind of its value.

#include "DegreeFactor.h"
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <limits>

#include <rapidjson/document.h>

#include "MessageLog.h"
#include "ParameterNumbers.h"
#include "ParseCommandLine.h"
#include "PdfPermissions.h"
#include "ProcessState.h"
#include "TextConversion.h"

namespace {


bool is(const std::string& key, std::initializer_list<const char*> names)
{
  for (const char* name : names)
    if (equalsIgnoreCase(key, name))
      return true;
  return false;
}

OdString wide(const std::string& text)
{
  return OdString(text, CP_UTF_8);
}

bool isAnyOf(const std::string& text, std::initializer_list<const char*> words)
{
  return is(text, words);
}

// Text switch rule: empty, true, on, yes switch on; false, ignore, off, no off.
void textSwitch(const std::string& text, bool& target)
{
  if (text.empty() || isAnyOf(text, {"true", "on", "yes"}))
    target = true;
  else if (isAnyOf(text, {"false", "ignore", "off", "no"}))
    target = false;
}

// Short switch rule: only empty and true switch on, only false switches off.
void shortSwitch(const std::string& text, bool& target)
{
  if (text.empty() || equalsIgnoreCase(text, "true"))
    target = true;
  else if (equalsIgnoreCase(text, "false"))
    target = false;
}

bool wholeNumberText(const std::string& key, const std::string& text, int& target)
{
  int value = 0;
  const NumberRead read = readWholeNumber(text, value);
  if (read == NumberRead::OutOfRange)
    logMessageString("Number out of range", key + ": " + text);
  if (read != NumberRead::Ok)
    return false;
  target = value;
  return true;
}

bool decimalText(const CParseCommandLine& p, const std::string& key, const std::string& text, double& target)
{
  OdAnsiString narrow(text, CP_UTF_8);
  NumberRead read = NumberRead::NoNumber;
  const double value = p.AnsiTextToDouble(narrow, &read);
  if (read == NumberRead::OutOfRange)
    logMessageString("Number out of range", key + ": " + text);
  if (read != NumberRead::Ok)
    return false;
  target = value;
  return true;
}

// Decimal into a whole-number member: the fraction is cut toward zero.
bool truncated(const std::string& key, double number, int& target)
{
  const double whole = std::trunc(number);
  if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())) {
    logMessageString("Number out of range", key);
    return false;
  }
  target = static_cast<int>(whole);
  return true;
}

// Six digits after the point, written without the C locale.
std::string decimalToText(double number)
{
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::fixed, 6);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

int spaceModeOfWord(const std::string& word, OdString& viewName)
{
  struct SpaceWord { std::initializer_list<const char*> words; const char* view; int mode; };
  static const SpaceWord kWords[] = {
    {{"LAST"}, "", 0},
    {{"PAPER"}, "", 2},
    {{"MODEL"}, "", 1},
    {{"NOLAST"}, "*NOLAST*", 8},
    {{"MODELONLY"}, "*MODELONLY*", 11},
    {{"BASIC"}, "*BASIC*", 9},
    {{"ALLPAPER"}, "*ALLPAPER*", 4},
    {{"ALLMODEL"}, "*ALLMODEL*", 5},
    {{"LAYOUTSONLY", "ONLYLAYOUTS"}, "*LAYOUTSONLY*", 6},
    {{"FIRSTLAYOUT", "FIRSTSHEET", "FIRST"}, "*FIRSTLAYOUT*", 10},
    {{"VIEWSONLY", "ONLYVIEWS"}, "*VIEWSONLY*", 7}};
  if (word.empty()) {
    viewName = "*ALL*";
    return 3;
  }
  for (const SpaceWord& entry : kWords) {
    if (isAnyOf(word, entry.words)) {
      viewName = entry.view;
      return entry.mode;
    }
  }
  viewName = "*MODELONLY*";
  return 11;
}

int languageOfWord(const std::string& word)
{
  struct LanguageWord { std::initializer_list<const char*> words; int language; };
  static const LanguageWord kWords[] = {
    {{"en", "english"}, 1},          {{"ch", "chinese"}, 2},       {{"ja", "jp", "japanese"}, 3},
    {{"ko", "kr", "korean"}, 4},     {{"he", "hb", "hebrew"}, 5},  {{"ge", "de", "german"}, 6},
    {{"fr", "french"}, 7},           {{"es", "sp", "spanish"}, 8}};
  if (word.empty())
    return 1;
  for (const LanguageWord& entry : kWords)
    if (isAnyOf(word, entry.words))
      return entry.language;
  return -1;
}

int unitOfWord(const std::string& word)
{
  struct UnitWord { std::initializer_list<const char*> words; int unit; };
  static const UnitWord kWords[] = {
    {{"IN", "INCH", "INCHES"}, 1}, {{"FT", "FOOT", "FEET"}, 2}, {{"Y", "YD", "YARD", "YARDS"}, 3},
    {{"MI", "MILE", "MILES"}, 4},  {{"MM"}, 5},                 {{"CM"}, 6},
    {{"DM"}, 7},                   {{"M", "MT", "METER", "METRE"}, 8}};
  for (const UnitWord& entry : kWords)
    if (isAnyOf(word, entry.words))
      return entry.unit;
  return 0;
}

int backgroundOfWord(const std::string& word)
{
  static const struct { const char* word; int colour; } kColours[] = {
    {"BLACK", 0}, {"RED", 1},     {"YELLOW", 2}, {"GREEN", 3},  {"CYAN", 4},
    {"BLUE", 5},  {"MAGENTA", 6}, {"GRAY", 254}, {"GREY", 254}, {"WHITE", 255}};
  for (const auto& colour : kColours)
    if (equalsIgnoreCase(word, colour.word))
      return colour.colour;
  return -1;
}

// Letter A to E of a sheet text as 0 to 4; -1 for any other text.
int sheetLetter(const std::string& text)
{
  if (text.size() == 1) {
    const char letter = static_cast<char>(text[0] & ~0x20);
    if (letter >= 'A' && letter <= 'E')
      return letter - 'A';
  }
  return -1;
}

void setFormatWord(CParseCommandLine& p, const std::string& word)
{
  struct FormatWord { std::initializer_list<const char*> words; int code; bool svg; };
  static const FormatWord kWords[] = {
    {{"SVG"}, 1016, true},  {{"SVGZ"}, 1017, true}, {{"SSVG", "SIMPLESVG"}, 1018, true},
    {{"EXT"}, 1019, false}, {{"PDF"}, 1007, false}, {{"GIF"}, 2002, false},
    {{"PNG"}, 2001, false}, {{"JPG", "JPEG"}, 2000, false}, {{"TIFF"}, 2003, false},
    {{"TIFFG4", "CCITT"}, 2103, false}};
  for (const FormatWord& entry : kWords) {
    if (isAnyOf(word, entry.words)) {
      p.OutputFormat = entry.code;
      if (entry.svg)
        p.MinLineWidth = 0.6;
      return;
    }
  }
}

} // namespace

void CParseCommandLine::ReadGeneral(const rapidjson::Value& section)
{
  if (!section.IsObject())
    return;
  for (auto member = section.MemberBegin(); member != section.MemberEnd(); ++member) {
    const std::string key(member->name.GetString(), member->name.GetStringLength());
    const rapidjson::Value& value = member->value;
    if (value.IsArray())
      ApplyGeneralArray(key, value);
    else if (value.IsString())
      ApplyGeneralText(key, std::string(value.GetString(), value.GetStringLength()));
    else if (value.IsInt())
      ApplyGeneralInteger(key, value.GetInt());
    else if (value.IsDouble())
      ApplyGeneralDecimal(key, value.GetDouble());
    else if (value.IsBool())
      ApplyGeneralBoolean(key, value.GetBool());
    else
      std::cout << "** Unexpected data type ** " << key << std::endl;
  }
}

void CParseCommandLine::ApplyGeneralArray(const std::string& key, const rapidjson::Value& array)
{
  if (!is(key, {"Deny"}))
    return;
  for (const rapidjson::Value& element : array.GetArray())
    if (element.IsString())
      setPdfRestriction(*this, std::string(element.GetString(), element.GetStringLength()));
}

void CParseCommandLine::ApplyGeneralText(const std::string& key, const std::string& text)
{
  // Files and folders.
  if (is(key, {"InputFile"})) InputFile = wide(text);
  else if (is(key, {"OutputFile"})) OutputFile = wide(text);
  else if (is(key, {"WorkspaceFile", "WorkSpace", "WKSP"})) WorkspaceFile = wide(text);
  else if (is(key, {"Fontpath", "FPath"})) FontPath = wide(text);
  else if (is(key, {"XrefPath", "XPath"})) XrefPath = wide(text);
  else if (is(key, {"ServerPath", "SPath"})) ServerPath = wide(text);
  else if (is(key, {"RasterPath", "RPath"})) {
    RPath = wide(text);
    addFolderSeparator(RPath);
  } else if (is(key, {"Log"})) {
    Log = true;
    LogFile = wide(text);
  }
  // Output format and output switches.
  else if (is(key, {"Format"})) setFormatWord(*this, text);
  else if (is(key, {"OutputList", "OL"})) shortSwitch(text, OL);
  else if (is(key, {"CSV"})) shortSwitch(text, CSV);
  else if (is(key, {"savedwg"})) shortSwitch(text, SaveDwg);
  else if (is(key, {"EXT", "EXTENTS"})) Extents = !equalsIgnoreCase(text, "false");
  else if (is(key, {"NOEXTENTS"})) Extents = false;
  else if (is(key, {"BREAKBYLAYER", "BL"})) BreakByLayer = true;
  else if (is(key, {"QUIET", "Q"})) Quiet = 1;
  else if (is(key, {"POSTFIX"})) Postfix = true;
  else if (is(key, {"TLPOSTFIX"})) textLayerPostfix = text;
  else if (is(key, {"StrokeText"})) StrokeText = true;
  else if (is(key, {"NOTEXTSCALE"})) textSwitch(text, NoTextScale);
  else if (is(key, {"Autotrim", "AU"})) textSwitch(text, AutoTrim);
  else if (is(key, {"ToolTip"})) ToolTips = ToolTipsRequested = true;
  else if (is(key, {"NETWORK"})) textSwitch(text, Network);
  else if (is(key, {"Clean"})) cleanMode = true;
  // Layouts, views and layers.
  else if (is(key, {"Layout"})) LayoutName = wide(text);
  else if (is(key, {"View"})) ViewName = wide(!text.empty() && text[0] == '*' ? text : "*" + text + "*");
  else if (is(key, {"SpaceMode", "SP"})) SpaceMode = spaceModeOfWord(text, ViewName);
  else if (is(key, {"ListArea", "LA"})) ListArea = true;
  else if (is(key, {"AllLayers"})) textSwitch(text, AllLayers);
  else if (is(key, {"HLALL"}) || (is(key, {"handlelayer", "handlelayers"}) && equalsIgnoreCase(text, "*ALL*"))) {
    HandleLayersAll = true;
    HandleLayers.empty();
  } else if (is(key, {"handlelayer", "handlelayers"})) {
    HandleLayersAll = false;
    HandleLayers = wide(text);
  } else if (is(key, {"HANDLEBASED", "HB"})) HandleBased = true;
  else if (is(key, {"TREATAS"})) {
    TreatAs = equalsIgnoreCase(text, "DGN")   ? 1021
              : equalsIgnoreCase(text, "DWF") ? 1000
              : equalsIgnoreCase(text, "DWG") ? 1013
              : equalsIgnoreCase(text, "DXF") ? 1014
                                              : 0;
  }
  // Blocks, attributes and fonts.
  else if (is(key, {"BLOCKNAME"})) BlockName = wide(text);
  else if (is(key, {"AttributeName", "TAG"})) AttributeName = wide(text);
  else if (is(key, {"IGNOREBLOCK", "IGNOREBLOCKS", "IB"})) IgnoreBlocks = wide(text);
  else if (is(key, {"CreateBlocks", "T2M"})) t2mMode = true;
  else if (is(key, {"Blocks"})) textSwitch(text, Blocks);
  else if (is(key, {"NoBlocks"})) Blocks = false;
  else if (is(key, {"Regex"})) Regex = text;
  else if (is(key, {"DefaultFont", "Font"})) DefaultFont = wide(text);
  else if (is(key, {"DefaultItalicFont", "ITALIC"})) DefaultItalicFont = wide(text);
  else if (is(key, {"language"})) {
    const int language = languageOfWord(text);
    if (language > 0)
      Language = language;
  } else if (is(key, {"CodePage", "CP"})) CodePage = OdAnsiString(text);
  // Colours and attributes.
  else if (is(key, {"background", "b", "bgd"})) {
    const int colour = backgroundOfWord(text);
    if (colour >= 0)
      Background = colour;
    else
      wholeNumberText(key, text, Background);
  } else if (is(key, {"BLACKWHITE", "FORCEBLACK", "BW", "MONO"})) ColorMode = 1;
  else if (is(key, {"GRAY", "GREY", "GRAYSCALE", "GREYSCALE"})) ColorMode = 2;
  else if (is(key, {"BATTR", "BLANKATTRIBUTES"})) BlankAttributes = text.empty() ? OdString("**EMPTY**") : wide(text);
  else if (is(key, {"INVISIBLE_ATTRIBUTES", "ALL_ATTRIBUTES", "ia"})) AllAttributes = true;
  else if (is(key, {"SolidHatch", "SH"})) SolidHatch = wide(text);
  // Sheet and page.
  else if (is(key, {"A0", "A1", "A2", "A3", "A4", "A5"})) {
    DrawingSizeMode = 1;
    DrawingSize = 6 + (key[1] - '0');
  } else if (is(key, {"UA", "UB", "UC", "UCA", "UD", "UE"})) {
    // "UCA" is the historical spelling of "UC"; both are read.
    DrawingSizeMode = 0;
    DrawingSize = 1 + ((key[1] & ~0x20) - 'A');
  } else if (is(key, {"DIN"})) {
    DrawingSizeMode = 1;
    DrawingSize = 6;
    if (text.size() == 2 && (text[0] == 'A' || text[0] == 'a') && text[1] >= '0' && text[1] <= '5')
      DrawingSize = 6 + (text[1] - '0');
  } else if (is(key, {"ANSI"})) {
    DrawingSizeMode = 0;
    DrawingSize = sheetLetter(text) >= 0 ? 1 + sheetLetter(text) : 1;
  } else if (is(key, {"ARCH"})) {
    DrawingSizeMode = 0;
    DrawingSize = sheetLetter(text) >= 0 ? 12 + sheetLetter(text) : 12;
  } else if (is(key, {"VARNOK"})) {
    DrawingSizeMode = 0;
    DrawingSize = 17;
  } else if (is(key, {"Orientation", "ORNT"})) {
    Orientation = text == "-1" ? -1 : (text == "0" || equalsIgnoreCase(text, "Portrait")) ? 0 : 1;
  } else if (is(key, {"Portrait"})) Orientation = 0;
  else if (is(key, {"Landscape"})) Orientation = 1;
  else if (is(key, {"Rotation", "Rot"})) {
    int angle = 0;
    if (wholeNumberText(key, text, angle) && (angle == 0 || angle == 90 || angle == 180 || angle == 270))
      Rotation = angle;
  } else if (is(key, {"Margin", "MA"})) wholeNumberText(key, text, Margin);
  else if (is(key, {"UNIT", "UNITS"})) Units = unitOfWord(text);
  else if (is(key, {"PageNumber"})) wholeNumberText(key, text, PageNumber);
  else if (is(key, {"VERSION", "VER"})) wholeNumberText(key, text, Version);
  // Raster size and quality.
  else if (is(key, {"RWD", "WIDTH"})) {
    DefaultSize = false;
    wholeNumberText(key, text, Width);
  } else if (is(key, {"RHT", "HEIGHT"})) {
    DefaultSize = false;
    wholeNumberText(key, text, Height);
  } else if (is(key, {"RSZ", "SIZE"})) {
    DefaultSize = false;
    if (wholeNumberText(key, text, Height))
      Width = Height;
  } else if (is(key, {"HIGHPRECISION", "HIGHRES", "HIRES"})) HighRes = true;
  else if (is(key, {"Brightness"})) {
    if (decimalText(*this, key, text, Brightness))
      BrightnessSet = true;
  }
  // Lines.
  else if (is(key, {"MinimumLineWidth", "LWMIN", "ML"})) decimalText(*this, key, text, MinLineWidth);
  else if (is(key, {"LineTypeDivisor", "LTD"})) decimalText(*this, key, text, LineTypeDivisor);
  else if (is(key, {"LineWidthScale", "LWS", "LW"})) decimalText(*this, key, text, LineWidthScale);
  // Watermark.
  else if (is(key, {"WM_Content", "WM_Contents"})) WMContents = wide(text);
  else if (is(key, {"WM_XPos", "WM_X"})) WMX = text;
  else if (is(key, {"WM_YPos", "WM_Y"})) WMY = text;
  else if (is(key, {"WM_Angle"})) {
    double angle = 0.0;
    if (decimalText(*this, key, text, angle))
      WMAngle = text.find('d') != std::string::npos ? angle * kDegreeFactor : angle;
  } else if (is(key, {"WM_Anchor"})) WMAnchor = text;
  else if (is(key, {"WM_Layout"})) WMLayout = text;
  // "WM _Font" (with a blank) is how older parameter files spell it.
  else if (is(key, {"WM _Font", "WM_Font", "WM_TextStyle"})) WMTextStyle = text;
  else if (is(key, {"WM_RGB"})) WMRGB = text;
  else if (is(key, {"WM_Color"})) wholeNumberText(key, text, WMColor);
  else if (is(key, {"WM_Height"})) decimalText(*this, key, text, WMHeight);
  // PDF document.
  else if (is(key, {"Author"})) Author = OdAnsiString(text);
  else if (is(key, {"SUBJECT"})) Subject = OdAnsiString(text);
  else if (is(key, {"KEYWORDS"})) Keywords = OdAnsiString(text);
  else if (is(key, {"TITLE"})) Title = OdAnsiString(text);
  else if (is(key, {"Deny"})) setPdfRestrictionsFromText(*this, text);
}

void CParseCommandLine::ApplyGeneralInteger(const std::string& key, int number)
{
  if (is(key, {"View"})) {
    ViewName = wide(intToString(number));
    SpaceMode = 13;
  } else if (is(key, {"CodePage", "CP"})) CodePage = OdAnsiString(intToString(number));
  else if (is(key, {"Background"})) Background = number;   // not under "b" or "bgd"
  else if (is(key, {"A", "DIN"})) {
    if (number <= std::numeric_limits<int>::max() - 6) {
      DrawingSizeMode = 1;
      DrawingSize = number + 6;
    }
  } else if (is(key, {"Orientation", "ORNT"})) Orientation = (number >= -1 && number <= 1) ? number : 1;
  else if (is(key, {"Rotation", "Rot"})) {
    if (number == 0 || number == 90 || number == 180 || number == 270)
      Rotation = number;
  } else if (is(key, {"Margin", "MA"})) Margin = number;
  else if (is(key, {"UNIT", "UNITS"})) {
    if (number >= 0 && number <= 10)
      Units = number;
  } else if (is(key, {"PageNumber"})) PageNumber = number;
  else if (is(key, {"VERSION", "VER"})) Version = number;
  else if (is(key, {"RWD", "WIDTH"})) {
    DefaultSize = false;
    Width = number;
  } else if (is(key, {"RHT", "HEIGHT"})) {
    DefaultSize = false;
    Height = number;
  } else if (is(key, {"RSZ", "SIZE"})) {
    DefaultSize = false;
    Width = Height = number;
  } else if (is(key, {"Brightness"})) {
    Brightness = number;
    BrightnessSet = true;
  } else if (is(key, {"MinimumLineWidth", "LWMIN", "ML"})) MinLineWidth = number;
  else if (is(key, {"LineTypeDivisor", "LTD"})) LineTypeDivisor = number;
  else if (is(key, {"LineWidthScale", "LWS", "LW"})) LineWidthScale = number;
  else if (is(key, {"WM_XPos", "WM_X"})) WMX = intToString(number);
  else if (is(key, {"WM_YPos", "WM_Y"})) WMY = intToString(number);
  else if (is(key, {"WM_Angle"})) WMAngle = number;
  else if (is(key, {"WM_Color"})) WMColor = number;
  else if (is(key, {"WM_Height"})) WMHeight = number;
}

void CParseCommandLine::ApplyGeneralDecimal(const std::string& key, double number)
{
  if (is(key, {"Margin", "MA"})) truncated(key, number, Margin);
  else if (is(key, {"RWD", "WIDTH"})) {
    DefaultSize = false;
    truncated(key, number, Width);
  } else if (is(key, {"RHT", "HEIGHT"})) {
    DefaultSize = false;
    truncated(key, number, Height);
  } else if (is(key, {"RSZ", "SIZE"})) {
    DefaultSize = false;
    if (truncated(key, number, Height))
      Width = Height;
  } else if (is(key, {"MinimumLineWidth", "LWMIN", "ML"})) MinLineWidth = number;
  else if (is(key, {"LineTypeDivisor", "LTD"})) LineTypeDivisor = number;
  else if (is(key, {"LineWidthScale", "LWS", "LW"})) LineWidthScale = number;
  else if (is(key, {"WM_XPos", "WM_X"})) WMX = decimalToText(number);
  else if (is(key, {"WM_YPos", "WM_Y"})) WMY = decimalToText(number);
  else if (is(key, {"WM_Angle"})) WMAngle = number;
  else if (is(key, {"WM_Height"})) WMHeight = number;
}

void CParseCommandLine::ApplyGeneralBoolean(const std::string& key, bool value)
{
  if (is(key, {"OutputList", "OL"})) OL = value;
  else if (is(key, {"CSV"})) CSV = value;
  else if (is(key, {"savedwg"})) SaveDwg = value;
  else if (is(key, {"EXT", "EXTENTS"})) Extents = value;
  else if (is(key, {"BREAKBYLAYER", "BL"})) BreakByLayer = value;
  else if (is(key, {"QUIET", "Q"})) Quiet = value ? 1 : 0;
  else if (is(key, {"POSTFIX"})) Postfix = value;
  else if (is(key, {"StrokeText"})) StrokeText = value;
  else if (is(key, {"NOTEXTSCALE"})) NoTextScale = value;
  else if (is(key, {"Autotrim"})) AutoTrim = value;
  else if (is(key, {"ToolTip"})) ToolTips = ToolTipsRequested = value;
  else if (is(key, {"NETWORK"})) Network = value;
  else if (is(key, {"ListArea", "LA"})) ListArea = value;
  else if (is(key, {"AllLayers"})) AllLayers = value;
  else if (is(key, {"HANDLEBASED", "HB"})) {
    if (value)
      HandleBased = true;
  } else if (is(key, {"CreateBlocks", "Blocks"})) Blocks = value;
  else if (is(key, {"BLACKWHITE", "FORCEBLACK", "BW"})) ColorMode = value ? 1 : 0;
  else if (is(key, {"GRAY", "GREY", "GRAYSCALE", "GREYSCALE"})) {
    if (value)
      ColorMode = 2;
  } else if (is(key, {"INVISIBLE_ATTRIBUTES", "ALL_ATTRIBUTES", "ia"})) AllAttributes = value;
  else if (is(key, {"HIGHPRECISION", "HIGHRES", "HIRES"})) HighRes = value;
  else if (is(key, {"PreventEdit"})) PreventEdit = value;
  else if (is(key, {"PreventCopy"})) PreventCopy = value;
  else if (is(key, {"PreventPrint"})) PreventPrint = value;
  else if (is(key, {"PreventAnnotate"})) PreventAnnotate = value;
  else if (is(key, {"PreventAssembly"})) PreventAssembly = value;
  else if (is(key, {"PreventHiResPrint"})) PreventHiResPrint = value;
  else if (is(key, {"PreventDocOpen"})) PreventDocOpen = value;
  else if (is(key, {"PreventDocSecure"})) PreventDocSecure = value;
  else if (is(key, {"PreventFillForms"})) PreventFillForms = value;
  else if (is(key, {"PreventAccessSupport"})) PreventAccessSupport = value;
}
