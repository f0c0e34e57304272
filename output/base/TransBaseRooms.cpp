// Rooms: closed outlines on room layers linked to the text or room label that
// lies inside them, written to the ".rl" link file beside the output.
#include <algorithm>
#include <cctype>
#include <fstream>

#include "CommonRoutines.h"
#include "OutputText.h"
#include "OutputFiles.h"
#include "TRANS_BASE2.h"
#include "TextConversion.h"

namespace {

// Pairs room outlines with the text that lies inside them and writes the pairs to a link file.
// WriteRoomLinks first gathers the marked texts as unlinked, then walks the outlines on the room
// layers, asks FindRoomText for a text per text layer, writes a record for each hit and strikes
// that text from the unlinked list; what remains closes the file. MarkRooms serves the opposite
// setup, room layers without text layers, and only flags closed outlines. The methods that read
// the view call PlaceQueuedLines before they look at it.
PolygonPoints OutlinePolygon(const DrawPolyShape& outline)
{
  PolygonPoints polygon;
  polygon.reserve(outline.points.size());
  for (const DrawPoint& p : outline.points)
    polygon.emplace_back(p.x, p.y);
  return polygon;
}

bool NameMatches(const DrawLayer& layer, const std::string& name)
{
  return equalsIgnoreCase(layer.nameText, name);
}

// The visitor cannot end the walk, so a caller that wants only the first hit has to keep a flag of
// its own.
template <typename Visit>
void ForEachText(DrawLayer& layer, Visit visit)
{
  for (DrawPath& path : layer.paths)
    for (DrawFont& font : path.fonts)
      for (DrawText& text : font.texts)
        visit(text);
}

} // namespace

std::string TRANS_BASE2::RoomLinkFileName() const
{
  std::string name = odStringToUtf8(outputFileName);
  const size_t separator = name.find_last_of('/');
  const size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: "out.v2/plan" becomes "out.v2/plan.rl", and
  // "out.v2/plan.dxf" gives the same name.
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
    name.resize(dot);
  return name + ".rl";
}

void TRANS_BASE2::WriteRoomLinks()
{
  PlaceQueuedLines();
  // Leaving before the stream is opened means that a run without rooms neither creates a link file
  // nor empties an existing one.
  if (roomLayers.empty() || textLayers.empty() || currentView == nullptr)
    return;
  usedRoomTexts.clear();
  duplicateCount = 0;
  std::vector<std::string> unlinked;
  // Must come before the outlines are visited, because linkOutline removes entries from this list.
  CollectMarkedTexts(unlinked);

  // The link file must never replace the output itself, nor the input.
  const std::string fileName = RoomLinkFileName();
  std::ofstream out;
  // When the name is refused the stream stays closed and the writes below go nowhere, but the
  // outlines still receive their labels.
  if (fileName != odStringToUtf8(outputFileName) && !refusesInputFile(fileName))
    out.open(fileName, std::ios::out | std::ios::trunc);
  out << odStringToUtf8(outputFileName) << "  Version:2\n";
  out << "[LINKED]\n";

  bool anyLink = false;
  auto linkOutline = [&](DrawPolyShape& outline) {
    std::string roomText;
    // Each text layer is tried, so one outline can give several records; its label is then the
    // last text found.
    for (const std::string& textLayer : textLayers) {
      if (!FindRoomText(DrawPolyShape(outline), textLayer, roomText))
        continue;
      // The first outline with a text keeps it plain and later ones get the suffix. The counter
      // runs over all texts together: with the pattern "-%DCNT", the texts 101, 101, 102, 102
      // become 101, 101-1, 102, 102-2.
      if (std::find(usedRoomTexts.begin(), usedRoomTexts.end(), roomText) != usedRoomTexts.end()) {
        ++duplicateCount;
        std::string suffix = duplicateLabelPattern;
        replaceAll(suffix, "%DCNT", std::to_string(duplicateCount));
        roomText += suffix;
      } else {
        usedRoomTexts.push_back(roomText);
      }
      outline.label = roomText;
      std::string id, name;
      RoomIdAndName(roomText, id, name);
      out << EscapeCsvField(id) << "," << EscapeCsvField(outline.handle) << ","
          << FormatFixed(outline.area, outline.area > 100.0 ? 0 : 2) << "," << QuoteCsvField(name) << "\n";
      anyLink = true;
      const auto found = std::find(unlinked.begin(), unlinked.end(), roomText);
      if (found != unlinked.end())
        unlinked.erase(found);
    }
  };
  auto visitLayer = [&](DrawLayer& layer, const std::string& roomLayer) {
    if (!NameMatches(layer, roomLayer))
      return;
    for (DrawPath& path : layer.paths)
      for (DrawPolyShape& outline : path.polylines)
        linkOutline(outline);
  };
  // This order, room layer by room layer and the view's own layers before those of its groups,
  // decides which of several outlines with equal text keeps the plain one.
  for (const std::string& roomLayer : roomLayers) {
    for (DrawLayer& layer : currentView->layers)
      visitLayer(layer, roomLayer);
    for (DrawGroup& group : currentView->groups)
      for (DrawLayer& layer : group.layers)
        visitLayer(layer, roomLayer);
  }
  if (!anyLink)
    out << "** empty **\n";
  out << "[UNLINKED]\n";
  if (unlinked.empty())
    out << "** empty **\n";
  for (const std::string& text : unlinked)
    out << EscapeCsvField(text) << "\n";
  out.close();
}

// Tries three sources and takes the first hit: room labels, whatever textLayer says, then marked
// texts on that layer of the view, then texts within groups. On false, roomText is left as it was.
bool TRANS_BASE2::FindRoomText(const DrawPolyShape& outline, const std::string& textLayer, std::string& roomText)
{
  PlaceQueuedLines();
  const PolygonPoints polygon = OutlinePolygon(outline);
  for (const DrawRoomLabel& label : roomLabels) {
    if (pointInPolygon(polygon, label.point.x, label.point.y)) {
      roomText = odStringToUtf8(label.text);
      return true;
    }
  }
  if (currentView == nullptr)
    return false;
  bool found = false;
  for (DrawLayer& layer : currentView->layers) {
    if (found || !NameMatches(layer, textLayer))
      continue;
    ForEachText(layer, [&](const DrawText& text) {
      if (!found && text.marker && pointInPolygon(polygon, text.position.x, text.position.y)) {
        roomText = odStringToUtf8(text.text);
        found = true;
      }
    });
  }
  if (found)
    return true;
  for (DrawGroup& group : currentView->groups) {
    for (DrawLayer& layer : group.layers) {
      // Within a group, texts on layer "0" count as well as those on the text layer.
      if (found || !(NameMatches(layer, textLayer) || NameMatches(layer, "0")))
        continue;
      ForEachText(layer, [&](const DrawText& text) {
        // An unmarked text also qualifies by its tag, compared without regard to case. The test
        // for an empty labelTag keeps texts without a tag from matching.
        const bool qualifies = text.marker || (!labelTag.isEmpty() && text.tag.iCompare(labelTag) == 0);
        if (!found && qualifies && pointInPolygon(polygon, text.position.x, text.position.y)) {
          roomText = odStringToUtf8(text.text);
          found = true;
        }
      });
    }
  }
  return found;
}

// Appends each marked text once, in drawing order. Layer "0" and tagged but unmarked texts, which
// FindRoomText accepts in groups, are not gathered here and so never show up as unlinked.
int TRANS_BASE2::CollectMarkedTexts(std::vector<std::string>& unlinked)
{
  PlaceQueuedLines();
  if (currentView == nullptr)
    return 0;
  auto collect = [&](DrawLayer& layer) {
    if (!containsIgnoreCase(textLayers, layer.nameText))
      return;
    ForEachText(layer, [&](const DrawText& text) {
      if (!text.marker)
        return;
      // The same UTF-8 form that FindRoomText returns, so that WriteRoomLinks can find the entry
      // again by plain comparison.
      const std::string utf8 = odStringToUtf8(text.text);
      if (std::find(unlinked.begin(), unlinked.end(), utf8) == unlinked.end())
        unlinked.push_back(utf8);
    });
  };
  for (DrawLayer& layer : currentView->layers)
    collect(layer);
  for (DrawGroup& group : currentView->groups)
    for (DrawLayer& layer : group.layers)
      collect(layer);
  return 0;
}

// Works only while textLayers is empty, the case in which WriteRoomLinks does nothing. The flag is
// only ever set here, not cleared.
int TRANS_BASE2::MarkRooms()
{
  PlaceQueuedLines();
  if (roomLayers.empty() || !textLayers.empty() || !detectRooms || currentView == nullptr)
    return 0;
  auto mark = [&](DrawLayer& layer) {
    if (!containsIgnoreCase(roomLayers, layer.nameText))
      return;
    for (DrawPath& path : layer.paths)
      for (DrawPolyShape& outline : path.polylines)
        if (outline.closed)
          outline.room = true;
  };
  for (DrawLayer& layer : currentView->layers)
    mark(layer);
  for (DrawGroup& group : currentView->groups)
    for (DrawLayer& layer : group.layers)
      mark(layer);
  return 0;
}

void TRANS_BASE2::RoomIdAndName(const std::string& text, std::string& id, std::string& name)
{
  id = text;
  name = text;
  // Works byte by byte while both copies still have the length of text. A two-byte "é" becomes
  // "__" in the id but stays whole in the name, which loses only control characters.
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 128) {
      id[i] = '_';
    } else if (c < 32) {
      id[i] = '_';
      name[i] = '_';
    }
  }
  // A character reference "&#xHHHH;" stands for one character of the room text.
  size_t position = 0;
  // Has to run before the loop below turns '#' into '_', or no reference would be found.
  // "A&#x00E9;" becomes "A_"; a reference without exactly four digits, such as "&#xE9;", is passed
  // over and ends as "&_xE9;".
  while ((position = id.find("&#x", position)) != std::string::npos) {
    const size_t semicolon = id.find(';', position);
    if (semicolon != std::string::npos && semicolon == position + 7)
      id.replace(position, 8, "_");
    ++position;
  }
  for (char& c : id) {
    switch (c) {
    case '*': case '%': case '^': case '$': case '#': case '@': case '!': case ' ':
      c = '_';
      break;
    default:
      break;
    }
  }
}

bool TRANS_BASE2::IsRoomLayer(const OdString& name) const
{
  const std::string text = odStringToUtf8(name);
  for (const std::string& room : roomLayers) {
    // The sizes are compared first because std::equal reads as many characters of text as room
    // has. The casts matter too: tolower is undefined for a negative char.
    if (room.size() == text.size() &&
        std::equal(room.begin(), room.end(), text.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
  }
  return false;
}
