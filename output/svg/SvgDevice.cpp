// The viewer SVG device: construction, hooks, the per-file reset, naming and
// opening the output files, the SVG form of layer names and the line-width
// services the element writers share.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "CommonRoutines.h"
#include "DRAWSVG.h"
#include "DeviceShared.h"
#include "OutputText.h"
#include "Dates.h"

namespace
{
std::string ViewLabel(const DrawView& view)
{
  switch (view.kind)
  {
    case 0: return "LastSavedView.";
    case 1: return "ModelSpace";
    case 2: return "PaperSpace";
    default: return odStringToUtf8(view.name);
  }
}

// The suffix a view of this kind adds to the drawing's name; the view's own
// name passes the safe file-name rule, so it can neither climb out of the
// output folder nor name a folder.
std::string ViewSuffix(const DrawView& view)
{
  switch (view.kind)
  {
    case 0: return "__LastSavedView";
    case 1: return "__ModelSpace";
    case 2: return "__PaperSpace";
    case 3: return "_Layout_" + SafeFileName(odStringToUtf8(view.name));
    default: return "_View_" + SafeFileName(odStringToUtf8(view.name));
  }
}

std::string WidthClassText(double width)
{
  char number[64];
  std::snprintf(number, sizeof number, "%f", width);
  std::string text = number;
  while (!text.empty() && text.back() == '0')
    text.pop_back();
  std::string name = "sLW_" + text;
  std::replace(name.begin(), name.end(), '.', '_');
  if (!name.empty() && name.back() == '_')
    name += '0';
  return name;
}

// The name without the extension the driver gave it; a dot that starts the
// name does not begin an extension.
OdString WithoutExtension(const OdString& name)
{
  const int dot = TRANS_BASE2::ExtensionDot(name);
  return dot > 0 ? name.left(dot) : name;
}
} // namespace

DRAWSVG::DRAWSVG()
{
  outputBaseName.empty();
  groupBlocks = true;
  outputWidth = 2500;
  outputHeight = 2500;
  outputSizeSet = true;
  coordinateFactor = 1.0;
  minLineWidth = 0.3;
  backgroundColor = 255;
  outputStream = GetStream();
  ResetFile();
  currentGroup = nullptr;
  svgOpenGroupNames.clear();
  AddStrokeFontNames(*this);
  svgRootElementId = "brwSVG" + std::to_string(randomNumber(1, 100));
}

DRAWSVG::~DRAWSVG()
{
  // A unified file left open (the run ended before its last view) is closed
  // as a complete document rather than left cut off.
  if (unifiedOpen)
    FinishHeader();
}

int DRAWSVG::GetDefaultExtension(OdString& name)
{
  SetOutputBaseName(name);
  name += ".svg";
  return 0;
}

OdString DRAWSVG::FileNameOnDisk(const OdString& name) const
{
  // The files of single layers keep the name as given.
  if (!unicodeFileNames || layerFiles)
    return name;
  const int sep = lastSeparatorPosition(name);
  const OdString file = sep < 0 ? name : name.mid(sep + 1);
  return (sep < 0 ? OdString() : name.left(sep + 1)) +
         utf8ToOdString(escapeNonAscii(file, OdString("_u"), OdString(), false));
}

int DRAWSVG::ResetFile()
{
  traceMessage("In ResetFile SVG");
  try
  {
    minSegment = 0.001;
    elementCounter = 0;
    layerName = OdString(L"0");
    SetColor(7);
    // The background colour is a setting of the run, not of one file: it is
    // kept, so that every view of a conversion gets the colour that was asked for.
    selectedColor = -1;
    currentColor = -1;
    currentPolylines = nullptr;
    currentLines = nullptr;
    currentArcs = nullptr;
    currentPoints = nullptr;
    currentFills = nullptr;
    currentEllipses = nullptr;
    currentFonts = nullptr;
    currentImages = nullptr;
    currentFont = nullptr;
    allExtentsRestart = true;
    hyperlinkOff = false;
    inBlock = false;
    blockNameStored = false;
    SetBlockGroup(OdString(), 0);
    specialHandle.clear();
    roomName.clear();
    handlesOn = false;
    blockBoxOn = false;
    blockBox.Clear();
  }
  catch (...)
  {
    logMessage("Error in SVG ResetFile");
  }
  return 0;
}

int DRAWSVG::BeginDocument()
{
  outputStream = GetStream();
  // Every file starts with the stream's default number format; the header
  // switches it to fixed notation for the drawing.
  writer.numbersFixed = false;
  standardWidths.clear();
  standardWidths.push_back(minLineWidth);
  standardWidths.push_back(minLineWidth / 10.0);

  const std::string name = odStringToUtf8(outputFileName);
  std::string base = name;
  const size_t slash = base.find_last_of('/');
  if (slash != std::string::npos && slash + 1 < base.size())
    base = base.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos)
    base.resize(dot);
  outputBaseName = utf8ToOdString(base);
  basePath = WithoutExtension(outputFileName);

  if (paletteSubstitution)
  {
    selectedColor = 7;
    currentColor = 7;
  }
  else
  {
    selectedColor = substituteColor;
    currentColor = substituteColor;
  }
  return 0;
}

bool DRAWSVG::OpenSvgFile(const std::string& fileName)
{
  if (Open(fileName.c_str(), 1) != 0)
  {
    std::cout << "Output File Open Error" << std::endl;
    std::cout << "File May Be In Use By Another Program" << std::endl;
    return false;
  }
  MarkCreatedFile(fileName);
  openFileName = fileName;
  return true;
}

std::vector<std::string> DRAWSVG::TakeFinishedFiles()
{
  std::vector<std::string> files;
  files.swap(finishedFiles);
  return files;
}

int DRAWSVG::CompressFinishedFiles()
{
  int failures = 0;
  for (const std::string& file : TakeFinishedFiles())
  {
    if (gzipFile(utf8ToOdString(file), utf8ToOdString(file + "z")))
    {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    else
    {
      // The SVG is the only copy of the view: it stays when it cannot be compressed.
      logMessageString("Compression failed, SVG kept", file);
      ++failures;
    }
  }
  return failures;
}

OdString DRAWSVG::ViewFileName(const OdString& base, const DrawView& view, bool suffixed)
{
  const std::string baseText = odStringToUtf8(base);
  std::string name = suffixed ? baseText + ViewSuffix(view) : baseText;
  auto used = [this](const std::string& candidate) {
    return usedFileNames.count(candidate) != 0;
  };
  // A later view never replaces the file of an earlier one.
  if (used(name) && !suffixed)
    name = baseText + ViewSuffix(view);
  const std::string stem = name;
  for (int n = 2; used(name); ++n)
    name = stem + "_" + std::to_string(n);
  usedFileNames.insert(name);
  return utf8ToOdString(name);
}

std::string DRAWSVG::LayerFileName(const OdString& base, const std::string& layerText)
{
  const std::string stem = odStringToUtf8(base) + "__" + SafeFileName(layerText);
  std::string name = stem;
  // Layer names that differ only in characters a file name cannot hold still
  // get files of their own.
  for (int n = 2; usedFileNames.count(name) != 0; ++n)
    name = stem + "_" + std::to_string(n);
  usedFileNames.insert(name);
  return name + ".svg";
}

int DRAWSVG::OutputDrawing(bool firstConversion)
{
  traceMessage("OutputDrawing");
  traceMessage("Standardize Layer Names");
  StandardizeLayerNames();

  traceMessage("Process RoomLayer/TextLayer");
  if (!roomLayers.empty())
  {
    if (!textLayers.empty())
      WriteRoomLinks();
    else if (detectRooms)
      MarkRooms();
  }

  traceMessage("Set Base Drawing Name");
  if (originalBasePath.isEmpty())
    originalBasePath = WithoutExtension(outputFileName);
  drawingName = originalBasePath;

  if (unifiedOutput)
    return OutputUnifiedDrawing();

  bool first = true;
  bool flag = firstConversion;
  for (DrawView& view : views)
  {
    SetExtentsFromView(view);
    if (IsViewEmpty(view))
    {
      logMessageOdString("Empty View", utf8ToOdString(ViewLabel(view)));
      continue;
    }
    const bool suffixed = !flag && (!first || view.kind == 3 || view.kind == 4);
    const OdString name = ViewFileName(drawingName, view, suffixed);
    if (!layerFiles)
    {
      traceOdString("Open Output File", name);
      outputFileName = FileNameOnDisk(name);
      if (!OpenSvgFile(odStringToUtf8(outputFileName) + ".svg"))
        return 1;
      BeginDocument();
      WriteHeader(view);
    }
    first = false;
    int result = OutputLayers(view, name, false);
    if (!layerFiles && WriteTrailer() != 0 && result == 0)
      result = 1;
    ResetFile();
    flag = false;
    if (result != 0)
      return result;
  }
  writingView = nullptr;
  ClearDrawing();
  return 0;
}

int DRAWSVG::OutputUnifiedDrawing()
{
  traceMessage("Output Unified Drawing");
  bool firstCall = false;
  if (!unifiedOpen)
  {
    traceOdString("Open Output File", drawingName);
    outputFileName = FileNameOnDisk(drawingName);
    if (!OpenSvgFile(odStringToUtf8(outputFileName) + ".svg"))
      return 1;
    usedFileNames.insert(odStringToUtf8(drawingName));

    idPrefix.clear();
    if (uniqueIds)
    {
      for (int i = 0; i < 3; ++i)
        idPrefix += randomLetterOrDigit();
    }
    BeginDocument();
    WriterScope out(writer);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>" << '\n';
    out << "<!-- Generated by Quillmark " << versionText << " from Brenwick Software -->" << '\n';
    out << kSvgMakerComment << '\n';
    out << "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.0//EN' " << '\n';
    out << "'" << kSvgDtdSystemId << "'>" << '\n';
    out << "<svg contentScriptType=\"text/ecmascript\" xmlns:xlink=\"" << kXlinkNamespace
        << "\" zoomAndPan=\"magnify\" " << '\n';
    out << "contentStyleType=\"text/css\" preserveAspectRatio=\"xMidYMid meet\" " << '\n';
    out << "width=\"2500\" height=\"2500\" viewBox=\"0 0 2500 2500\" " << '\n';
    out << "version=\"1.1\" xmlns=\"" << kSvgNamespace << "\" xmlns:lmjs=\"" << kViewerNamespace
        << "\" stroke-linecap=\"butt\" stroke-linejoin=\"round\" fill-rule=\"evenodd\" >" << '\n';
    out << "<defs>" << '\n';
    out << "\t<style id=\"lm_styles\" type = \"text/css\">" << '\n';
    out << "\t    <![CDATA[" << '\n';
    out << "\t    svg{ background-color: " << ColorName(backgroundColor, true) << "; opacity: 1.}" << '\n';
    out << "\t]]></style>" << '\n';
    out << "\t</defs>" << '\n';
    out << "<metadata>" << '\n';
    unifiedOpen = true;
    firstCall = true;
  }
  WriteUnifiedPages(firstCall);
  // Each view is one page: the views written here must not come back as
  // pages of the next call.
  writingView = nullptr;
  ClearDrawing();
  return 0;
}

int DRAWSVG::StandardizeLayerNames()
{
  StandardizeViewLayerNames(views, svgLayerNames, sourceLayerNames);
  return 0;
}

void DRAWSVG::StandardizeLayerName(OdString& name, bool keepBlanks)
{
  StandardizeSvgName(name, keepBlanks);
}

double DRAWSVG::LineWidthFromLineweight(int viewport, bool weighted, double lineweight)
{
  double width;
  if (weighted)
  {
    width = lineWidthScale * lineweight * lineScaleFactor / 2.0;
    if (minLineWidth > width)
      width = minLineWidth;
  }
  else
  {
    double s = 0.1;
    if (!viewportScales.empty())
    {
      const size_t index = (viewport >= 0 && static_cast<size_t>(viewport) < viewportScales.size())
                             ? static_cast<size_t>(viewport)
                             : 0;
      s = std::min(viewportScales[index], 0.1);
    }
    double base = lineweight;
    const auto pen = penWidths.find(static_cast<int>(lineweight));
    if (pen != penWidths.end())
      base = pen->second;
    double scaled = base * s;
    if (minLineWidth > scaled)
      scaled = minLineWidth;
    width = lineWidthScale * scaled;
  }
  if (!std::isfinite(width))
    width = minLineWidth;
  return width;
}

int DRAWSVG::RotateDegrees(double rotation)
{
  double degrees = 360.0 - rotation;
  if (!(std::fabs(degrees) < 2147483647.0))
    degrees = 360.0 - std::fmod(rotation, 360.0); // NaN stays NaN
  return std::isfinite(degrees) ? static_cast<int>(degrees) : 0;
}

void DRAWSVG::BuildLineWidthClasses()
{
  std::set<double> widths{0.2};
  for (const DrawLineClass& entry : lineClasses)
    widths.insert(LineWidthFromLineweight(entry.viewport, entry.weighted, entry.lineweight));
  for (double width : widths)
    widthClasses.emplace(width, WidthClassText(width));
}

const std::string& DRAWSVG::LineWidthClassName(double width)
{
  auto found = widthClasses.find(width);
  if (found == widthClasses.end())
    found = widthClasses.emplace(width, WidthClassText(width)).first;
  return found->second;
}

bool DRAWSVG::DashArray(const OdString& lineType, std::string& text, double scale)
{
  text.clear();
  if (!drawingDatabase)
    return false;
  // The driver lists its line types by their upper-cased names; a shape
  // carries the name as the drawing spells it.
  const std::string name = odStringToUtf8(lineType);
  const LinetypeDashRecord* pattern = FindLinetypeDashRecord(name);
  for (size_t i = 0; pattern == nullptr && i < linetypeDashTable.size(); ++i)
    if (equalsIgnoreCase(linetypeDashTable[i].name, name))
      pattern = &linetypeDashTable[i];
  if (pattern == nullptr)
    return false;
  for (size_t i = 0; i < pattern->dashes.size(); ++i)
  {
    const double d = pattern->dashes[i];
    double value = d != 0.0 ? std::fabs(d * scale * dashScale * frameRatio) * 0.625 : std::max(4.0 * minLineWidth, 2.0);
    if (!std::isfinite(value))
      value = 0.0;
    char number[64];
    std::snprintf(number, sizeof number, "%f", value);
    if (i > 0)
      text += ' ';
    text += number;
  }
  return true;
}
