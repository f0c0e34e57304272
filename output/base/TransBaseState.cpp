// Construction, destruction, the hooks' defaults and the small per-view state
// operations of the device base.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "CommonRoutines.h"
#include "DeviceShared.h"
#include "OdGeTol.h"
#include "TRANS_BASE2.h"

namespace {

// The 16-colour start table; not the CAD colour-index order (the bridge
// overwrites it with the SDK palette before the first view).
const int kInitialColors[16][3] = {
  {0, 0, 0},     {255, 0, 0},     {0, 255, 0},   {255, 255, 0}, {0, 0, 255},   {255, 0, 255},
  {0, 255, 255}, {255, 255, 255}, {192, 192, 192}, {128, 128, 128}, {128, 0, 128}, {0, 128, 0},
  {128, 0, 0},   {128, 128, 0},   {0, 0, 128},   {0, 128, 128}};

} // namespace

TRANS_BASE2::TRANS_BASE2()
{
  traceMessage("Define Generic Defaults");
  allExtentsRestart = true;
  viewExtentsRestart = true;
  monochrome = false;
  grayscale = false;
  sdkView = false;
  thumbnailFraction = 0.02;
  lineWidthScale = 1.0;
  currentViewport = 0;
  penTable = 0;
  paletteSubstitution = false;
  substitutedColor = -1;
  substituteColor = -1;

  traceMessage("Define Color Table");
  colorTable.clear();
  for (const auto& rgb : kInitialColors)
    colorTable.emplace_back(rgb[0], rgb[1], rgb[2]);
  InvalidateColorIndex();
  colorCount = 16;
  darkBackground = false;

  hyperlinkUrl.empty();
  minLineWidth = 0.01;
  coordinateFactor = 1.0;
  precision = 2;
  outputBaseName.empty();
  SetColor(7);
  layerName.empty();
  SetPaletteMode(0);
  backgroundColor = 255;
  skippedHatches = 0;
  widthFactorMode = true;
  lastLayerName.empty();
  pathColor = -1;
  inNode = false;
  inGroup = false;
  minSegment = 15.1;
  frameSet = false;
  defaultLineType = OdString(L"CONTINUOUS");
  currentLineType = defaultLineType;
  dashScale = 1.0;
  recentLineCount = 0;
  uniqueIds = false;
  layerFiles = false;
  tooltips = false;

  ReadFontMap();
  if (isDebugMode()) {
    std::cout << "FontMap contains:" << std::endl;
    for (const auto& entry : fontMap) {
      std::cout << odStringToUtf8(entry.first) << " => " << odStringToUtf8(entry.second.target) << " @ "
                << entry.second.widthFactor << "," << entry.second.heightFactor << std::endl;
    }
    std::cout << std::endl << "StrokeFonts contains:" << std::endl;
    for (const OdString& name : strokeFonts)
      std::cout << odStringToUtf8(name) << std::endl;
  }
  if (!cleanMode)
    ReadUnmappedFonts();
}

TRANS_BASE2::~TRANS_BASE2()
{
  colorTable.clear();
  WriteUnmappedFonts();
  CloseCsv();
  // Only files this run wrote are deleted: a writer may ask for the deletion of
  // an image it used, but an image the run did not create stays untouched.
  for (const std::string& file : temporaryFiles) {
    if (createdFiles.count(file) == 0)
      continue;
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
  if (currentOutputDevice == this)
    currentOutputDevice = nullptr;
}

int TRANS_BASE2::BeginOutput()
{
  return 0;
}

int TRANS_BASE2::EndOutput()
{
  return 1;
}

int TRANS_BASE2::OutputDrawing(bool)
{
  return 1;
}

bool TRANS_BASE2::SupportsEllipses() const
{
  return false;
}

int TRANS_BASE2::GetDefaultExtension(OdString&)
{
  return 1;
}

void TRANS_BASE2::FinishHeader()
{
}

int TRANS_BASE2::SetHyperlink(const OdString& url, const OdString& name, int)
{
  hyperlinkUrl = url;
  hyperlinkName = name;
  return 0;
}

int TRANS_BASE2::ClearHyperlink()
{
  hyperlinkUrl.empty();
  hyperlinkName.empty();
  return 0;
}

double TRANS_BASE2::LineWidthFromLineweight(int, bool, double)
{
  return 1.0;
}

bool TRANS_BASE2::MayAddColors() const
{
  return false;
}

int TRANS_BASE2::GetFormatCode() const
{
  return 0;
}

OdString TRANS_BASE2::FileNameOnDisk(const OdString& name) const
{
  return name;
}

void TRANS_BASE2::ResetViewState()
{
  currentViewport = 0;
  geoLocationSet = false;
  // A view without a page of its own names its frame's corner as its
  // origin, never the page of the view before it.
  geoOriginSet = false;
  viewports.clear();
  viewportBoxes.clear();
  widthClasses.clear();
  lineClasses.clear();
}

int TRANS_BASE2::SetOutputBaseName(OdString& name)
{
  // Only a dot of the file name starts an extension: "out.v2/plan" has none.
  const int dot = ExtensionDot(name);
  if (dot >= 0)
    name = name.left(dot);
  outputBaseName = name;
  return 0;
}

int TRANS_BASE2::ExtensionDot(const OdString& name)
{
  const int dot = name.reverseFind(L'.');
  const int slash = name.reverseFind(L'/');
  const int backslash = name.reverseFind(L'\\');
  return (dot > slash && dot > backslash) ? dot : -1;
}

void TRANS_BASE2::SetEntityHandle(const std::string& handle)
{
  entityHandle = handle;
}

void TRANS_BASE2::SetEntityHandle(std::uint64_t handle)
{
  AssignHexHandle(entityHandle, handle);
}

void TRANS_BASE2::SetBlockHandle(const std::string& handle)
{
  blockHandle = handle;
}

void TRANS_BASE2::SetEntityClass(const std::string& className)
{
  entityClass = className;
}

void TRANS_BASE2::SetAttributeTag(const OdString& tag, bool hidden)
{
  attributeTag = tag;
  tagHidden = hidden;
}

void TRANS_BASE2::ClearAttributeTag()
{
  attributeTag.empty();
}

int TRANS_BASE2::SetLayerName(const OdString& name)
{
  // Callers name the layer of every entity, often in a text of their own each
  // time: the same name keeps the text the device has, so that the bucket of
  // the entity before is told the same by its text's address alone.
  const int length = name.getLength();
  if (length == layerName.getLength() &&
      (name.c_str() == layerName.c_str() ||
       std::char_traits<OdChar>::compare(name.c_str(), layerName.c_str(), static_cast<size_t>(length)) == 0))
    return 0;
  layerName = name;
  return 0;
}

int TRANS_BASE2::SetCurrentLayerObject(std::uint64_t handle)
{
  currentLayerObject = handle;
  return 0;
}

void TRANS_BASE2::SetLayerHandle(std::uint64_t handle)
{
  layerHandle = handle;
}

void TRANS_BASE2::RaiseSkippedHatches()
{
  ++skippedHatches;
}

void TRANS_BASE2::LowerSkippedHatches()
{
  if (skippedHatches > 0)
    --skippedHatches;
}

int TRANS_BASE2::AddViewport(int number, double scale, double x1, double y1, double x2, double y2)
{
  // Numbers start at 1 and have no gaps.
  if (number != static_cast<int>(viewports.size()) + 1)
    return 1;
  viewports.emplace_back(number, scale, x1, y1, x2, y2);
  return 0;
}

int TRANS_BASE2::GetViewport(int number, double& scale, DrawPoint& minimum, DrawPoint& maximum) const
{
  if (number < 1 || number > static_cast<int>(viewports.size()))
    return 1;
  const DrawViewport& v = viewports[static_cast<size_t>(number - 1)];
  scale = v.scale;
  minimum = v.min;
  maximum = v.max;
  return 0;
}

int TRANS_BASE2::SelectViewport(int number)
{
  if (number < 0 || number > static_cast<int>(viewports.size()))
    return 0;
  currentViewport = number;
  return 1;
}

void TRANS_BASE2::UpdateExtentsSlow(bool counted, double x, double y)
{
  const double tolerance = OdGeGlobals::tolerance.equalPoint();
  if (viewExtentsRestart && counted) {
    viewExtents.SetCorners(x, y, x, y);
    viewExtentsRestart = false;
  } else if (viewExtentsRestart) {
    // An uncounted first point only ends the restart; the view box then grows
    // from what it held before.
    viewExtentsRestart = false;
  } else if (counted) {
    if (viewExtents.IsEmpty())
      viewExtents.SetCorners(x, y, x, y);
    else
      GrowExtents(viewExtents, x, y, tolerance);
  }

  if (allExtentsRestart) {
    allExtents.SetCorners(x, y, x, y);
    allExtentsRestart = false;
  } else {
    GrowExtents(allExtents, x, y, tolerance);
  }
}

void TRANS_BASE2::SetExtentsFromView(const DrawView& view)
{
  allExtents = view.extents;
  viewExtents = view.viewBox;
  allExtentsRestart = false;
}

void TRANS_BASE2::GetViewExtents(double& minX, double& minY, double& maxX, double& maxY) const
{
  minX = viewExtents.minX;
  minY = viewExtents.minY;
  maxX = viewExtents.maxX;
  maxY = viewExtents.maxY;
}

double TRANS_BASE2::ViewExtentsWidth() const
{
  return viewExtents.maxX - viewExtents.minX;
}

double TRANS_BASE2::ViewExtentsHeight() const
{
  return viewExtents.maxY - viewExtents.minY;
}

bool TRANS_BASE2::IsViewEmpty(const DrawView& view) const
{
  // A view that drew anything has something to show, also when it is one
  // horizontal line, a column of vertical lines or one point: the fit gives
  // such a view a side of its own. Only a view that drew nothing, or whose
  // box holds no usable number, is left out.
  return view.extents.IsEmpty() || !(view.extents.Width() >= 0.0) || !(view.extents.Height() >= 0.0);
}

namespace {

// A canvas side as a whole number: NaN gives 0, and the side is held within
// 1e15 either way, where every whole number is exact and the conversion defined.
std::int64_t CanvasSide(double side)
{
  if (std::isnan(side))
    return 0;
  return static_cast<std::int64_t>(std::max(-1e15, std::min(1e15, side + 0.99)));
}

} // namespace

void TRANS_BASE2::SetOutputSize(double width, double height)
{
  outputWidth = CanvasSide(width);
  outputHeight = CanvasSide(height);
  outputSizeSet = true;
}

bool TRANS_BASE2::GetOutputSize(std::int64_t& width, std::int64_t& height) const
{
  if (!outputSizeSet)
    return false;
  width = outputWidth;
  height = outputHeight;
  return true;
}

bool TRANS_BASE2::IsLayerVisible(const OdString& name)
{
  if (!drawingDatabase)
    return false;
  DeviceLayerState state;
  if (!drawingDatabase->FindLayer(name, state))
    return false;
  lastLayerPlottable = state.plottable;
  return !state.off && !state.frozen;
}

bool TRANS_BASE2::IsTextLayer(const OdString& name) const
{
  return containsIgnoreCase(textLayers, odStringToUtf8(name));
}

void TRANS_BASE2::SetHandleLayers(const OdString& listText)
{
  logMessageOdString("Handle Layers", listText);
  OdString upper = listText;
  upper.makeUpper();
  std::vector<std::string> pieces;
  splitToList(pieces, odStringToUtf8(upper), ";");
  for (const std::string& piece : pieces)
    handleLayers.push_back(utf8ToOdString(piece));
}

bool TRANS_BASE2::IsHandleLayer(const OdString& name) const
{
  if (allHandleLayers)
    return true;
  if (handleLayers.empty())
    return false;
  OdString upper = name;
  upper.makeUpper();
  for (const OdString& entry : handleLayers) {
    if (entry == upper)
      return true;
  }
  return false;
}

bool TRANS_BASE2::IsDotLineType(const OdString& name) const
{
  if (dashlessLinetypeNames.empty())
    return false;
  const std::string text = odStringToUtf8(name);
  for (const std::string& entry : dashlessLinetypeNames) {
    if (entry == text)
      return true;
  }
  return false;
}

bool TRANS_BASE2::FindFontMapping(const OdString& name, OdString& target, double& first, double& second) const
{
  auto search = [&](const OdString& wanted) {
    for (const auto& entry : fontMap) {
      if (isDebugMode())
        std::cout << "Checking " << odStringToUtf8(wanted) << " against " << odStringToUtf8(entry.first) << std::endl;
      if (entry.first.iCompare(wanted) == 0) {
        target = entry.second.target;
        first = entry.second.widthFactor;
        second = entry.second.heightFactor;
        return true;
      }
    }
    return false;
  };
  if (search(name))
    return true;
  if (target.isEmpty())
    return false;
  const OdString incoming = target;
  return search(incoming);
}

void TRANS_BASE2::SetHatchArea(const std::string& handle, double area)
{
  if (!exportAreas)
    return;
  areaHandle = handle;
  areaValue = area;
}

bool TRANS_BASE2::GetHatchArea(const std::string& handle, double& area) const
{
  if (equalsIgnoreCase(handle, areaHandle) && areaValue > 0.0) {
    area = areaValue;
    return true;
  }
  return false;
}

void TRANS_BASE2::MarkCreatedFile(const std::string& path)
{
  if (!path.empty())
    createdFiles.insert(path);
}

void TRANS_BASE2::AddTemporaryFile(const std::string& path)
{
  if (path.empty())
    return;
  for (const std::string& existing : temporaryFiles) {
    if (existing == path)
      return;
  }
  temporaryFiles.push_back(path);
}
