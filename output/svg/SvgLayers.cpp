// The drawing of one view as layer groups: the viewer switches layers through
// these groups (id and class "layer_" and the layer's SVG name, its name,
// plot flag and state as lmjs attributes). Images first, then the fills of an
// imported PDF, then one group per visible layer with its colour groups and
// blocks, last one "_block" group per layer that only blocks use.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CommonRoutines.h"
#include "DRAWSVG.h"
#include "DeviceShared.h"
#include "DrawRecordWalk.h"
#include "OutputText.h"
#include "SvgSafeText.h"

namespace
{
const char* const kPdfFillsLayer = "PDF_Solid Fills";

// The handled form of a layer's SVG name: ids take no "\u" and no ampersand.
// Most names hold none of the characters the replacements below look for,
// and a drawing may have a hundred thousand layers: those names are left as
// they are at the cost of one look.
bool HasAnyOf(const std::string& text, const char* characters)
{
  // A plain walk: find_first_of searches the set once for every character.
  for (const char ch : text)
    for (const char* c = characters; *c != '\0'; ++c)
      if (ch == *c)
        return true;
  return false;
}

std::string HandledName(const OdString& svgName)
{
  std::string text = odStringToUtf8(svgName);
  if (!HasAnyOf(text, "\\&"))
    return text;
  replaceAll(text, "\\U+", "_u");
  replaceAll(text, "\\u", "_u");
  replaceAll(text, "&amp;", "_");
  replaceAll(text, "&", "_");
  return text;
}

// The key under which equalsIgnoreCase finds a name: ASCII letters folded.
std::string FoldedName(std::string text)
{
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Printable ASCII from the first to the last character that is no blank:
// what escapeNonAscii gives for a text of printable ASCII only, which most
// layer names are, without its work per character.
template <typename Char> bool TrimmedPrintableAscii(const Char* chars, size_t length, std::string& text)
{
  for (size_t i = 0; i < length; ++i)
  {
    if (chars[i] < 32 || chars[i] > 126)
      return false;
  }
  size_t first = 0;
  while (first < length && chars[first] == ' ')
    ++first;
  while (length > first && chars[length - 1] == ' ')
    --length;
  text.assign(chars + first, chars + length);
  return true;
}

// escapeNonAscii(name, "\\u", "", false).
std::string SpelledName(const OdString& name)
{
  std::string text;
  if (!TrimmedPrintableAscii(name.c_str(), static_cast<size_t>(name.getLength()), text))
    text = escapeNonAscii(name, OdString("\\u"), OdString(), false);
  return text;
}

std::string SpelledName(const std::string& utf8)
{
  std::string text;
  if (!TrimmedPrintableAscii(reinterpret_cast<const signed char*>(utf8.data()), utf8.size(), text))
    text = escapeNonAscii(utf8ToOdString(utf8), OdString("\\u"), OdString(), false);
  return text;
}

// Id text of a layer group from its handled name.
std::string LayerIdText(const std::string& handled)
{
  std::string text = SpelledName(handled);
  if (HasAnyOf(text, "\\"))
  {
    replaceAll(text, "\\U+", "_u");
    replaceAll(text, "\\u", "_u");
  }
  return SvgXmlText(text);
}

// Display text of a layer group from the layer's name in the drawing.
std::string LayerDisplayText(const OdString& name)
{
  std::string text = SpelledName(name);
  if (HasAnyOf(text, "\\$"))
  {
    replaceAll(text, "\\U+", "\\u");
    replaceAll(text, "$$", "|");
  }
  return SvgXmlText(text);
}

// Letters, digits, "_", "-" and "." only (most layer names): every form of
// the name below (handled, spelled, XML text) is then the name itself, and
// text receives it without the conversions and copies those forms make.
// On false text holds no meaning.
bool PlainLayerName(const OdString& name, std::string& text)
{
  const OdChar* chars = name.c_str();
  const size_t length = static_cast<size_t>(name.getLength());
  text.resize(length);
  for (size_t i = 0; i < length; ++i)
  {
    const OdChar c = chars[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
          c == '.'))
      return false;
    text[i] = static_cast<char>(c);
  }
  return true;
}

bool PolyIsVisible(const DrawPolyShape& poly, double factor, double minSegment)
{
  if (poly.points.size() < 2)
    return false;
  double minX = poly.points[0].x, maxX = minX, minY = poly.points[0].y, maxY = minY;
  for (const DrawPoint& p : poly.points)
  {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return (maxX - minX) * factor > minSegment || (maxY - minY) * factor > minSegment;
}
} // namespace

bool DRAWSVG::IsSvgLayerVisible(const std::string& nameText, const OdString& layerNameInDrawing)
{
  return IsLayerSelected(*this, nameText, layerNameInDrawing);
}

bool DRAWSVG::HasVisibleGeometry(const DrawPathList& paths, double factor) const
{
  for (const DrawPath& path : paths)
  {
    if (!path.fonts.empty() || !path.images.empty() || !path.points.empty())
      return true;
    for (const DrawPolyShape& fill : path.fills)
      if (PolyIsVisible(fill, factor, minSegment))
        return true;
    for (const DrawPolyShape& poly : path.polylines)
      if (PolyIsVisible(poly, factor, minSegment))
        return true;
    for (const DrawLineShape& line : path.lines)
      if (std::fabs(line.end.x - line.start.x) * factor > minSegment ||
          std::fabs(line.end.y - line.start.y) * factor > minSegment)
        return true;
    for (const DrawArcShape& arc : path.arcs)
      if (arc.radius > minSegment)
        return true;
    for (const DrawEllipseShape& shape : path.ellipses)
      if (shape.majorRadius > minSegment)
        return true;
  }
  return false;
}

ElementScope DRAWSVG::OpenColorGroup(bool fill)
{
  WriterScope out(writer);
  ++elementCounter;
  out << "<g id=\"lmclr_" << IdPrefixText() << elementCounter;
  if (fill)
    out << "\" stroke=\"none\" fill=\"" << colorText << "\" opacity=\"1.\">" << '\n';
  else
    out << "\" stroke=\"" << colorText << "\" fill=\"none\">" << '\n';
  return ElementScope(writer, "</g>\n");
}

void DRAWSVG::WriteBlockContent(DrawGroup& group, DrawLayer& layer, bool special, bool unified, bool alwaysHandle)
{
  if (layer.paths.empty())
    return;
  const std::string handle = group.GetHandle();
  DrawRecordFunctions block;
  block.begin = [&](DrawLayer&) {
    BeginBlockGroup(group.name, OdString(), OdString(), (special || alwaysHandle) ? handle : std::string());
    return true;
  };
  // A block's strokes and texts of one colour share a colour group.
  block.bucket = [&](DrawPath& path, unsigned parts) {
    WriterScope out(writer);
    colorText = ColorHex(path.color);
    if (parts == kPartFills)
    {
      const ElementScope group = OpenColorGroup(true);
      OutputFill(path.fills);
      return;
    }
    const ElementScope group = OpenColorGroup(false);
    if (!path.polylines.empty())
      OutputPath(path.polylines, special ? 1 : 0);
    if (!path.lines.empty())
      OutputLines(path.lines);
    if (!path.arcs.empty())
      OutputArcs(path.arcs);
    if (!path.ellipses.empty())
      OutputCircles(path.ellipses);
    if (!path.fonts.empty())
      OutputFontGroups(path.fonts, special ? handle : std::string(), unified);
    if (handlesOn && blockBox.IsValid())
    {
      OutputNodePath(roomName.empty() ? handle : roomName, blockBox);
      handlesOn = false;
      blockBoxOn = false;
      blockBox.Clear();
    }
  };
  block.end = [&](DrawLayer&) {
    EndBlockGroup(group.name, false);
    return true;
  };
  WalkLayer(layer, block, {kPartFills, kPartStrokes | kPartTexts});
}

int DRAWSVG::OutputLayers(DrawView& view, const OdString& baseName, bool unified)
{
  if (outputStream == nullptr)
    return 0;
  // A unified file holds every layer in its pages; per-layer files apply to
  // the per-view output only.
  const bool perLayerFiles = layerFiles && !unified;
  const double factor = coordinateFactor;

  for (const OdString& name : handleLayers)
    traceOdString("Handle Layer", name);

  // Images of all visible layers, then those of the blocks, in one group.
  bool imageGroupOpen = false;
  bool anyLayerVisible = false;
  auto openImageGroup = [&]() {
    if (imageGroupOpen)
      return;
    const std::string prefix = IdPrefixText();
    WriterScope(writer) << "<g id=\"layer_" << prefix << "Image_Layer\" class=\"layer_" << prefix
                  << "Image_Layer\" lmjs:layerName = \"Image Layer\" lmjs:status=\"ON\" visibility=\"visible\">"
                  << '\n';
    imageGroupOpen = true;
  };
  // Each layer's selection is decided once (it asks the drawing's layer
  // table): the layer walk below meets the view's layers in the same order
  // and reads the decisions back in that order.
  std::vector<char> visible;
  DrawRecordFunctions images;
  images.takes = [&](DrawLayer& layer) {
    const bool takes = IsSvgLayerVisible(layer.nameText, layer.name);
    visible.push_back(takes ? 1 : 0);
    return takes;
  };
  images.begin = [&](DrawLayer&) {
    anyLayerVisible = true;
    return true;
  };
  images.bucket = [&](DrawPath& path, unsigned) {
    openImageGroup();
    colorText = ColorHex(path.color);
    OutputImages(path.images);
  };
  WalkLayers(view.layers, images, {kPartImages});
  // Block images belong to no visible layer of the view; they are written
  // once, not once for every visible layer.
  if (anyLayerVisible)
  {
    images.takes = nullptr;
    for (DrawGroup& group : view.groups)
      WalkLayers(group.layers, images, {kPartImages});
  }
  if (imageGroupOpen)
    WriterScope(writer) << "</g>" << '\n';

  if (pdfInputDrawing)
  {
    DrawRecordFunctions fills;
    fills.takes = [](DrawLayer& layer) { return equalsIgnoreCase(layer.nameText, kPdfFillsLayer); };
    fills.bucket = [&](DrawPath& path, unsigned) {
      colorText = ColorHex(path.color);
      const ElementScope group = OpenColorGroup(true);
      OutputFill(path.fills);
    };
    WalkLayers(view.layers, fills, {kPartFills});
  }

  // The drawing's own off and frozen layers, looked up once per layer.
  const std::unordered_set<std::string> offNames(offLayers.begin(), offLayers.end());
  const std::unordered_set<std::string> frozenNames(frozenLayers.begin(), frozenLayers.end());
  auto writeHead = [&](const std::string& id, const std::string& display, const char* suffix,
                       const OdString& nameInDrawing) {
    WriterScope out(writer);
    const std::string& prefix = IdPrefixText();
    // The plot flag of this layer, not of the layer the selection rules
    // happened to look up last.
    DeviceLayerState state;
    const bool plottable =
      !drawingDatabase || !drawingDatabase->FindLayer(nameInDrawing, state) ? true : state.plottable;
    out << "<g id=\"layer_" << prefix << id << suffix << "\" class=\"layer_" << prefix << id << suffix
        << "\"  lmjs:layerName=\"" << display << "\"" << " lmjs:plottable=\"" << (plottable ? "YES" : "NO") << "\""
        << '\n';
    // Most drawings turn no layer off: the name is spelled only to be looked up.
    // The driver lists a layer by its name in UTF-8; the name spelled with
    // backslash-u escapes counts as well, so that a layer with a letter
    // beyond ASCII is not shown while it is off.
    std::string utf8Name;
    std::string escaped;
    if (!offNames.empty() || !frozenNames.empty())
    {
      utf8Name = odStringToUtf8(nameInDrawing);
      escaped = SpelledName(nameInDrawing);
    }
    auto listed = [&](const std::unordered_set<std::string>& names) {
      return !names.empty() && (names.count(utf8Name) != 0 || names.count(escaped) != 0);
    };
    if (listed(offNames))
      out << " lmjs:status=\"OFF\" visibility=\"hidden\">" << '\n';
    else if (listed(frozenNames))
      out << " lmjs:status=\"FROZEN\" visibility=\"hidden\">" << '\n';
    else
      out << " lmjs:status=\"ON\" visibility=\"visible\">" << '\n';
  };
  auto openLayerFile = [&](const std::string& layerText) -> bool {
    const std::string fileName = LayerFileName(baseName, layerText);
    traceString("Open Output File", fileName);
    std::cout << "OpenFile: " << fileName << std::endl;
    if (!OpenSvgFile(fileName))
      return false;
    BeginDocument();
    WriteHeader(view);
    return true;
  };

  // Block layers by the name forms the two steps below match them on, in the
  // order of the groups: one pass here instead of a walk over every block
  // layer for every layer of the view.
  using BlockLayers = std::vector<std::pair<DrawGroup*, DrawLayer*>>;
  std::unordered_map<std::string, BlockLayers> blockLayersByHandled;
  std::unordered_map<std::string, BlockLayers> blockLayersBySvgName;
  DrawLayer* lastBlockLayer = nullptr;
  for (DrawGroup& group : view.groups)
  {
    for (DrawLayer& groupLayer : group.layers)
    {
      blockLayersByHandled[HandledName(groupLayer.displayName)].emplace_back(&group, &groupLayer);
      blockLayersBySvgName[odStringToUtf8(groupLayer.displayName)].emplace_back(&group, &groupLayer);
      lastBlockLayer = &groupLayer;
    }
  }

  // Handled names written by the layer step, folded as equalsIgnoreCase folds.
  std::unordered_set<std::string> writtenLayers;
  int result = 0;
  std::string handled;
  bool roomFlag = false;
  DrawRecordFunctions layers;
  size_t nextDecision = 0;
  layers.takes = [&](DrawLayer& layer) {
    const bool takes = nextDecision < visible.size() && visible[nextDecision] != 0;
    ++nextDecision;
    return takes &&
           !(pdfInputDrawing && equalsIgnoreCase(layer.nameText, kPdfFillsLayer)) && !layer.paths.empty();
  };
  layers.begin = [&](DrawLayer& layer) {
    handlesOn = IsHandleLayer(layer.name) || IsHandleLayer(layer.displayName);
    if (handlesOn)
      traceOdString("Handle Layer", layer.name);
    if (perLayerFiles && !openLayerFile(layer.nameText))
    {
      result = 1;
      return false;
    }
    std::string idText;
    if (PlainLayerName(layer.displayName, handled))
      idText = handled;
    else
    {
      handled = HandledName(layer.displayName);
      idText = LayerIdText(handled);
    }
    std::string displayText;
    if (!PlainLayerName(layer.name, displayText))
      displayText = LayerDisplayText(layer.name);
    // Only the step of the block-only layers below asks what was written.
    if (!blockLayersBySvgName.empty())
      writtenLayers.insert(FoldedName(handled));
    roomFlag = !roomLayers.empty() && containsIgnoreCase(roomLayers, layer.nameText) && textLayers.empty();
    writeHead(idText, displayText, "", layer.name);
    return true;
  };
  layers.bucket = [&](DrawPath& path, unsigned parts) {
    WriterScope out(writer);
    colorText = ColorHex(path.color);
    if (parts == kPartTexts)
    {
      OutputFontGroups(path.fonts, std::string(), unified);
      return;
    }
    const ElementScope group = OpenColorGroup(parts == kPartFills);
    if (parts == kPartFills)
      OutputFill(path.fills);
    else
      OutputBucketStrokes(*this, path, roomFlag ? 1 : 0);
  };
  layers.end = [&](DrawLayer&) {
    const auto blockLayers = blockLayersByHandled.find(handled);
    if (blockLayers != blockLayersByHandled.end())
    {
      for (const auto& [group, groupLayer] : blockLayers->second)
      {
        if (!HasVisibleGeometry(groupLayer->paths, factor))
          continue;
        WriteBlockContent(*group, *groupLayer, IsSpecialBlock(group->name), unified, false);
      }
    }
    WriterScope(writer) << "</g>" << '\n';
    if (perLayerFiles && WriteTrailer() != 0)
    {
      result = 1;
      return false;
    }
    return true;
  };
  if (!WalkLayers(view.layers, layers, {kPartFills, kPartStrokes | kPartPoints, kPartTexts}))
    return result;

  // Layers that only blocks use get a group of their own. Without block
  // layers there is nothing to write here, and a drawing of many layers would
  // spell every name once more for nothing.
  if (blockLayersBySvgName.empty())
    return 0;
  for (size_t i = 0; i < svgLayerNames.size(); ++i)
  {
    const OdString& svgName = svgLayerNames[i];
    const std::string handled = HandledName(svgName);
    if (writtenLayers.count(FoldedName(handled)) != 0)
      continue;
    const OdString source = i < sourceLayerNames.size() ? sourceLayerNames[i] : svgName;
    if (!IsSvgLayerVisible(odStringToUtf8(source), source))
      continue;
    // The whole name: a block layer "AB" belongs to "AB" alone, not also to "A".
    const auto blockLayers = blockLayersBySvgName.find(odStringToUtf8(svgName));
    bool opened = false;
    bool lastWritten = false;
    if (blockLayers != blockLayersBySvgName.end())
    {
      for (const auto& [group, groupLayer] : blockLayers->second)
      {
        lastWritten = false;
        if (!HasVisibleGeometry(groupLayer->paths, factor) || groupLayer->paths.empty())
          continue;
        handlesOn = IsHandleLayer(groupLayer->name) || IsHandleLayer(groupLayer->displayName);
        if (!opened)
        {
          if (perLayerFiles && !openLayerFile(odStringToUtf8(source)))
            return 1;
          writeHead(LayerIdText(handled), LayerDisplayText(source), "_block", source);
          opened = true;
        }
        WriteBlockContent(*group, *groupLayer, IsSpecialBlock(group->name), unified, true);
        lastWritten = groupLayer == lastBlockLayer;
      }
    }
    // The handle switch is left as the last block layer of the view set it,
    // whether or not that layer was written here.
    if (lastBlockLayer != nullptr && !lastWritten)
      handlesOn = IsHandleLayer(lastBlockLayer->name) || IsHandleLayer(lastBlockLayer->displayName);
    if (opened)
    {
      WriterScope(writer) << "</g>" << '\n';
      if (perLayerFiles && WriteTrailer() != 0)
        return 1;
    }
  }
  return 0;
}
