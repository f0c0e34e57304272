// The simplified SVG device: construction, hooks, the per-file reset, layer
// names and the output hook that names, opens and writes one file per view.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "CommonRoutines.h"
#include "DRAWSIMPLESVG.h"
#include "SvgClassNames.h"

DRAWSIMPLESVG::DRAWSIMPLESVG()
{
  outputBaseName.empty();
  SetOutputHeight(2500);
  SetOutputWidth(2500);
  coordinateFactor = 1.0;
  SetMinLineWidth(0.3);
  ResetFile();
  geoOriginSet = false;
  currentGroup = nullptr;
  svgVersion = 2;
  // The bridge opens no group per block reference: every shape lands in the
  // view's own layers, which is all this device writes.
  SetGroupBlocks(false);
}

int DRAWSIMPLESVG::GetDefaultExtension(OdString& name)
{
  SetOutputBaseName(name);
  name += ".svg";
  return 0;
}

int DRAWSIMPLESVG::SetHyperlink(const OdString&, const OdString&, int)
{
  return 0;
}

int DRAWSIMPLESVG::ClearHyperlink()
{
  hyperlinkUrl.empty();
  hyperlinkName.empty();
  return 0;
}

double DRAWSIMPLESVG::LineWidthFromLineweight(int viewport, bool weighted, double lineweight)
{
  const double g = lineScaleFactor;
  if (weighted && g > 1.0) {
    const double t = lineWidthScale * lineweight / (4.0 * g);
    return minLineWidth > t ? minLineWidth : t;
  }
  // The scale of the viewport the shape was drawn in, capped at 0.1; a layout
  // without viewport scales (model space) takes the cap.
  double f = 0.1;
  if (!viewportScales.empty()) {
    const size_t i = (viewport >= 0 && static_cast<size_t>(viewport) < viewportScales.size())
                         ? static_cast<size_t>(viewport)
                         : 0;
    f = viewportScales[i] < 0.1 ? viewportScales[i] : 0.1;
  }
  double width = f * lineweight;
  const auto pen = penWidths.find(static_cast<int>(lineweight));
  if (pen != penWidths.end())
    width = f * pen->second;
  return lineWidthScale * (minLineWidth > width ? minLineWidth : width);
}

int DRAWSIMPLESVG::ResetFile()
{
  try {
    traceMessage("In ResetFile Simple SVG");
    minSegment = 0.001;
    SetColor(7);
    backgroundColor = 255;
    selectedColor = -1;
    currentColor = -1;
    currentFont = nullptr;
    allExtentsRestart = true;
    currentPolylines = nullptr;
    currentLines = nullptr;
    currentArcs = nullptr;
    currentFills = nullptr;
    currentEllipses = nullptr;
    currentFonts = nullptr;
  } catch (...) {
    logMessage("Error in SVG ResetFile");
  }
  return 0;
}

int DRAWSIMPLESVG::StandardizeLayerNames()
{
  StandardizeViewLayerNames(views, layerNameList, sourceLayerNames);
  return 0;
}

int DRAWSIMPLESVG::BeginDocument()
{
  outputStream = GetStream();
  standardWidths.clear();
  standardWidths.push_back(minLineWidth);
  standardWidths.push_back(minLineWidth / 10.0);
  OdString name = outputFileName;
  const int separator = lastSeparatorPosition(name);
  if (separator >= 0 && separator < name.getLength() - 1)
    name = name.mid(separator + 1);
  const int dot = name.reverseFind(L'.');
  if (dot >= 0)
    name = name.left(dot);
  outputBaseName = name;
  if (paletteSubstitution) {
    selectedColor = 7;
    currentColor = 7;
  } else {
    selectedColor = substituteColor;
    currentColor = substituteColor;
  }
  return 0;
}

namespace {

OdString ViewLabel(const DrawView& view)
{
  switch (view.kind) {
    case 0: return OdString(L"LastSavedView.");
    case 1: return OdString(L"ModelSpace");
    case 2: return OdString(L"PaperSpace");
    default: return view.name;
  }
}

OdString NumberedSuffix(const wchar_t* stem, int number)
{
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", number);
  return OdString(stem) + OdString(digits);
}

} // namespace

OdString DRAWSIMPLESVG::KindSuffix(int kind)
{
  switch (kind) {
    case 0: return OdString(L"__LastSavedView");
    case 1: return OdString(L"__ModelSpace");
    case 2: return OdString(L"__PaperSpace");
    case 3: return NumberedSuffix(L"__Layout", ++layoutCounter);
    case 4: return NumberedSuffix(L"__View", ++viewCounter);
    default: return OdString();
  }
}

int DRAWSIMPLESVG::OutputDrawing(bool firstConversion)
{
  traceMessage("OutputDrawing");
  traceMessage("Standardize Layer Names");
  StandardizeLayerNames();
  traceMessage("Set Base Drawing Name");
  if (baseName.isEmpty()) {
    // Only a dot of the file name itself starts the extension.
    const int dot = ExtensionDot(outputFileName);
    baseName = dot > 0 ? outputFileName.left(dot) : outputFileName;
  }
  if (baseName.isEmpty()) {
    // Without a name the file would become a hidden ".svg" in the working folder.
    logMessage("No output file name for simplified SVG");
    return 1;
  }
  if (layerFiles && !layerFilesNoted) {
    // This device has no per-layer writer: it writes the whole view into one
    // file rather than into a stream that was never opened.
    logMessage("Layer files are not available for simplified SVG; one file per view is written");
    layerFilesNoted = true;
  }

  bool first = firstConversion;
  bool firstWritten = true;
  for (DrawView& view : views) {
    SetExtentsFromView(view);
    if (IsViewEmpty(view)) {
      logMessageOdString("Empty View", ViewLabel(view));
      continue;
    }
    const bool bareName = first || (firstWritten && view.kind >= 0 && view.kind <= 2);
    OdString fileName = baseName;
    if (!bareName || writtenFiles.count(odStringToUtf8(fileName)) != 0) {
      const OdString suffix = KindSuffix(view.kind);
      fileName = baseName + suffix;
      // A file of this run is never written over by a later view of the
      // same kind: such a view gets a number of its own.
      for (int copy = 2; writtenFiles.count(odStringToUtf8(fileName)) != 0; ++copy)
        fileName = baseName + suffix + NumberedSuffix(L"_", copy);
    }
    writtenFiles.insert(odStringToUtf8(fileName));

    traceOdString("Open Output File", fileName);
    outputFileName = fileName;
    const std::string path = odStringToUtf8(fileName) + ".svg";
    if (Open(path.c_str(), 1) != 0) {
      std::cout << "Output File Open Error" << std::endl;
      std::cout << "File May Be In Use By Another Program" << std::endl;
      return 1;
    }
    BeginDocument();
    WriteHeader(view);

    logMessageOdString("Drawing Name", fileName);
    WriteDrawing(view, fileName);
    if (WriteTrailer() != 0) {
      // A cut-off document is not left behind for the viewer to choke on.
      logMessageString("Output File Write Error", path);
      std::error_code ec;
      std::filesystem::remove(path, ec);
      ResetFile();
      ClearDrawing();
      return 1;
    }

    ResetFile();
    firstWritten = false;
    first = false;
  }
  ClearDrawing();
  return 0;
}
