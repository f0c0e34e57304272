// The colour table, colour selection and naming, and the layer-and-colour
// buckets (DrawPath) that every primitive is sorted into.
#include <algorithm>
#include <cstdio>

#include "CommonRoutines.h"
#include "DeviceShared.h"
#include "TRANS_BASE2.h"

namespace {

// Grey levels for colour indexes 250 to 255. The light-background row ends in
// 179, not 229: that is the level the viewer's files have always carried.
const int kGreysDark[6] = {51, 91, 132, 173, 214, 255};
const int kGreysLight[6] = {0, 45, 91, 137, 183, 179};

std::uint64_t ColorKey(std::int16_t red, std::int16_t green, std::int16_t blue)
{
  return (static_cast<std::uint64_t>(static_cast<std::uint16_t>(red)) << 32) |
         (static_cast<std::uint64_t>(static_cast<std::uint16_t>(green)) << 16) |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(blue));
}

} // namespace

int TRANS_BASE2::SetColorTableEntry(int index, int red, int green, int blue)
{
  const int size = static_cast<int>(colorTable.size());
  if (index >= 0 && index < size) {
    DrawColor& entry = colorTable[static_cast<size_t>(index)];
    const DrawColor replaced = entry;
    entry = DrawColor(red, green, blue);
    if (index >= 1 && static_cast<size_t>(index) < colorIndexSize) {
      const int* old = colorIndex.Find(ColorKey(replaced.red, replaced.green, replaced.blue));
      if (old != nullptr && *old == index) {
        // A later entry may hold the old colour too: only a fresh scan knows.
        InvalidateColorIndex();
      } else {
        int& first = colorIndex.Emplace(ColorKey(entry.red, entry.green, entry.blue), index);
        if (first > index)
          first = index;
      }
    }
    if (index >= colorCount)
      colorCount = index + 1;
    return 0;
  }
  if (index >= 0) {
    colorTable.emplace_back(red, green, blue);
    colorCount = static_cast<int>(colorTable.size());
  }
  return 1;
}

int TRANS_BASE2::SetColor(int color)
{
  try {
    int c = color;
    if (paletteSubstitution) {
      if (c == substitutedColor)
        c = substituteColor;
      selectedColor = c;
      currentColor = c;
      return 0;
    }
    if (c == 7 && forceContrastColor) {
      // A wipeout must contrast with the colour 7 of the table.
      forceContrastColor = false;
      if (colorTable.size() > 7 && colorTable[7].Equals(0, 0, 0))
        c = SelectRGBColor(255, 255, 255);
      else if (colorTable.size() > 7 && colorTable[7].Equals(255, 255, 255))
        c = SelectRGBColor(0, 0, 0);
    } else if (c >= 250 && c <= 255 && !forceContrastColor) {
      const int g = darkBackground ? kGreysDark[c - 250] : kGreysLight[c - 250];
      return SetRGBColor(g, g, g);
    }
    selectedColor = c;
    currentColor = c;
    return 0;
  } catch (...) {
    logMessage("Error in SetColor");
    return 0;
  }
}

int TRANS_BASE2::SetRGBColor(int red, int green, int blue)
{
  return SelectRGBColor(static_cast<std::int16_t>(red), static_cast<std::int16_t>(green),
                        static_cast<std::int16_t>(blue));
}

int TRANS_BASE2::SelectRGBColor(std::int16_t red, std::int16_t green, std::int16_t blue)
{
  const int found = FindColorEntry(red, green, blue);
  if (found >= 1) {
    selectedColor = found;
    currentColor = found;
    return found;
  }
  if (MayAddColors()) {
    colorTable.emplace_back(red, green, blue);
    colorCount = static_cast<int>(colorTable.size());
    UseColorIndex(colorCount - 1);
    return colorCount - 1;
  }
  auto distance = [&](size_t i) {
    const long dr = colorTable[i].red - red;
    const long dg = colorTable[i].green - green;
    const long db = colorTable[i].blue - blue;
    return dr * dr + dg * dg + db * db;
  };
  if (colorTable.empty())
    return 0;
  size_t best = 0;
  long bestDistance = distance(0);
  const size_t limit = std::min(colorTable.size(), static_cast<size_t>(colorCount > 0 ? colorCount : 0));
  for (size_t i = 1; i < limit; ++i) {
    const long d = distance(i);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  UseColorIndex(static_cast<int>(best));
  return static_cast<int>(best);
}

void TRANS_BASE2::InvalidateColorIndex()
{
  colorIndex.Clear();
  colorIndexSize = 0;
}

// A drawing of true colours asks for as many colours as it has entities, so the
// exact match is looked up in colorIndex rather than searched for. Index 0 is
// never matched: it stands for "by background" in the tables the bridge loads.
int TRANS_BASE2::FindColorEntry(std::int16_t red, std::int16_t green, std::int16_t blue)
{
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (colorIndexSize > colorTable.size())
      InvalidateColorIndex();
    // Entries appended since the last look; emplace keeps a lower index.
    for (size_t i = std::max<size_t>(colorIndexSize, 1); i < colorTable.size(); ++i)
      colorIndex.Emplace(ColorKey(colorTable[i].red, colorTable[i].green, colorTable[i].blue), static_cast<int>(i));
    colorIndexSize = colorTable.size();
    const int* found = colorIndex.Find(ColorKey(red, green, blue));
    if (found == nullptr)
      return -1;
    if (colorTable[static_cast<size_t>(*found)].Equals(red, green, blue))
      return *found;
    // The table was changed behind the index: index it afresh.
    InvalidateColorIndex();
  }
  return -1;
}

// Makes an index found by SelectRGBColor current, with the palette
// substitution of SetColor but without its grey ramp: a ramp index found as the
// nearest colour would otherwise send SetColor back here without end.
void TRANS_BASE2::UseColorIndex(int color)
{
  if (paletteSubstitution && color == substitutedColor)
    color = substituteColor;
  selectedColor = color;
  currentColor = color;
}

int TRANS_BASE2::SyncColor()
{
  currentColor = selectedColor;
  return currentColor;
}

std::string TRANS_BASE2::ColorName(int index, bool namedGreys) const
{
  if (namedGreys) {
    if (index == 255)
      return "white";
    if (index == 254)
      return "grey";
    if (index == 0)
      return "black";
  }
  const int size = static_cast<int>(colorTable.size());
  if (index >= size && index == 255)
    return "white";
  if (monochrome || index < 0 || index >= size)
    return "black";
  const DrawColor& c = colorTable[static_cast<size_t>(index)];
  if (c.Equals(0, 0, 0)) return "black";
  if (c.Equals(255, 255, 255)) return "white";
  if (c.Equals(255, 0, 0)) return "red";
  if (c.Equals(255, 255, 0)) return "yellow";
  if (c.Equals(0, 255, 0)) return "green";
  if (c.Equals(0, 255, 255)) return "cyan";
  if (c.Equals(0, 0, 255)) return "blue";
  if (c.Equals(255, 0, 255)) return "magenta";
  char text[48];
  std::snprintf(text, sizeof text, "rgb(%d,%d,%d)", c.red, c.green, c.blue);
  return text;
}

std::string TRANS_BASE2::ColorHex(int index) const
{
  const bool blackBackground = backgroundColor == 0;
  if (monochrome) {
    if (index == 0)
      return blackBackground ? "#000" : "#FFF";
    return blackBackground ? "#FFF" : "#000";
  }
  const int size = static_cast<int>(colorTable.size());
  if (index >= size && index == 255)
    return blackBackground ? "#FFF" : "#000";
  if (index < 0 || index >= size)
    return blackBackground ? "#000" : "#FFF";
  const DrawColor& c = colorTable[static_cast<size_t>(index)];
  if (c.Equals(0, 0, 0)) return "#000";
  if (c.Equals(255, 255, 255)) return "#FFF";
  if (c.Equals(255, 0, 0)) return "#F00";
  if (c.Equals(255, 255, 0)) return "#FF0";
  if (c.Equals(0, 255, 0)) return "#0F0";
  if (c.Equals(0, 255, 255)) return "#0FF";
  if (c.Equals(0, 0, 255)) return "#00F";
  if (c.Equals(255, 0, 255)) return "#F0F";
  // "#%06lX", written out: a drawing of true colours asks for one per entity.
  static const char kDigits[] = "0123456789ABCDEF";
  const unsigned value = (static_cast<unsigned>(c.red) & 0xFF) << 16 | (static_cast<unsigned>(c.green) & 0xFF) << 8 |
                         (static_cast<unsigned>(c.blue) & 0xFF);
  char text[7] = {'#'};
  for (int i = 0; i < 6; ++i)
    text[6 - i] = kDigits[(value >> (4 * i)) & 0xF];
  return std::string(text, sizeof text);
}

void TRANS_BASE2::SetColorMode(int mode)
{
  monochrome = mode == 1;
  grayscale = mode == 2;
}

double TRANS_BASE2::Luminance(double red, double green, double blue)
{
  return 0.3 * red + 0.59 * green + 0.11 * blue;
}

int TRANS_BASE2::SetAttributes()
{
  PlaceQueuedLines();
  try {
    if (layerName.isEmpty()) {
      layerName = OdString(L"0");
      placedLayerHash = nullptr; // the hash of another name
    }
    // The name is compared for every primitive; a name handed on from the last
    // one shares its text, and the same text is the same name.
    if (pathColor == currentColor && (currentPath != nullptr || inNode) &&
        (layerName.c_str() == lastLayerName.c_str() || layerName == lastLayerName))
      return 0;
    if (currentColor == -1)
      currentColor = 7;

    static const OdString kNodePrefix(L"NODE_");
    // Compared in place: a new text for the first five characters of every
    // layer name met was a large part of a change of layer.
    if (layerName.getLength() >= 5 && std::char_traits<OdChar>::compare(layerName.c_str(), L"NODE_", 5) == 0) {
      // The prefix goes only before a name of two letters or more: "NODE_A"
      // and "NODE_" alone name their nodes as the layer is named.
      nodeName = layerName.getLength() > kNodePrefix.getLength() + 1 ? layerName.mid(kNodePrefix.getLength()) : layerName;
      lastLayerName = layerName;
      inNode = true;
      // Node layers are looked up by name: a drawing of many rooms changes
      // between them at almost every entity. The list only ever grows; an
      // index that does not cover it (the list was changed from outside) is
      // made afresh.
      if (nodeIndex.size() != nodes.size()) {
        nodeIndex.clear();
        for (DrawNode& node : nodes)
          nodeIndex.emplace(node.name.toStdWString(), &node);
      }
      const auto found = nodeIndex.find(nodeName.toStdWString());
      if (found != nodeIndex.end()) {
        currentNode = found->second;
      } else {
        nodes.push_back(DrawNode{nodeName});
        currentNode = &nodes.back();
        nodeIndex.emplace(nodeName.toStdWString(), currentNode);
      }
      return 0;
    }

    inNode = false;
    if (currentView == nullptr) {
      // No view defined: nothing can be collected.
      currentLayer = nullptr;
      currentPath = nullptr;
      currentPolylines = nullptr;
      currentLines = nullptr;
      currentArcs = nullptr;
      currentPoints = nullptr;
      currentFills = nullptr;
      currentEllipses = nullptr;
      currentFonts = nullptr;
      currentImages = nullptr;
      currentFont = nullptr;
      return 0;
    }
    const bool grouped = inGroup && currentGroup != nullptr;
    DrawLayerList& layers = grouped ? currentGroup->layers : currentView->layers;
    DrawLayerIndex& layerIndex = grouped ? currentGroup->layerIndex : currentView->layerIndex;
    // A drawing whose entities are not sorted by layer changes layer at almost
    // every entity: the first layer of the name is looked up, not searched for.
    DrawLayer* layer =
      placedLayerHash ? layerIndex.Find(layers, layerName, *placedLayerHash) : layerIndex.Find(layers, layerName);
    DrawPath* path = nullptr;
    if (layer != nullptr) {
      path = layer->pathIndex.Find(layer->paths, currentColor);
    } else {
      // Made in place: a drawing of many layers makes one for nearly every
      // entity, and a layer moved into the list cost as much again.
      layer = &layers.emplace_back();
      try {
        layer->name = layerName;
        AssignHexHandle(layer->handleText, layerHandle);
        layer->flags = 0;
      } catch (...) {
        layers.pop_back(); // a layer half made is no layer
        throw;
      }
    }
    if (path == nullptr) {
      path = &layer->paths.emplace_back();
      try {
        path->layer = layerName;
        path->color = currentColor;
        path->lines.UsePool(linePool.get());
        path->arcs.UsePool(arcPool.get());
        path->polylines.UsePool(polyPool.get());
        path->fills.UsePool(polyPool.get());
        // No room is set aside for lines ahead: a drawing of true colours
        // makes a bucket for nearly every entity, most of them of one line.
      } catch (...) {
        layer->paths.pop_back();
        throw;
      }
    }
    currentLayer = layer;
    currentPath = path;
    pathColor = currentColor;
    currentPolylines = &path->polylines;
    currentLines = &path->lines;
    currentArcs = &path->arcs;
    currentPoints = &path->points;
    currentFills = &path->fills;
    currentEllipses = &path->ellipses;
    currentFonts = &path->fonts;
    currentImages = &path->images;
    currentFont = nullptr;
    lastLayerName = layerName;
    return 0;
  } catch (...) {
    logMessage("Error in SetAttributes");
    return 0;
  }
}

int TRANS_BASE2::LineWidthIndex(double width) const
{
  for (size_t i = 0; i < standardWidths.size(); ++i) {
    const double d = standardWidths[i] - width;
    if (d < 0.01 && d > -0.01)
      return static_cast<int>(i);
  }
  return 0;
}

void TRANS_BASE2::SetLineWidthScale(double scale)
{
  if (scale < 0.01) {
    lineWidthScale = 0.01;
    logMessageDouble("LineWidthScale out of bounds. Limitted to 0.01. Was", scale);
  } else {
    lineWidthScale = scale;
  }
}
