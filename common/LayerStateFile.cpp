#include "LayerStateFile.h"

#include "FileServices.h"
#include "TextConversion.h"
#include "TextLists.h"

#include <fstream>

namespace {

enum class LayerStateMode { None, On, Off, PartOn, PartOff };

// A layer state file lists a few hundred names at most. A device or pipe
// named in its place (/dev/zero, a FIFO) would be read forever or block, and
// a huge line-less file would be held whole in one line: such files count as
// files that cannot be opened.
const int64_t kMaxLayerStateFileSize = 16 * 1024 * 1024;

LayerStateMode markerMode(const std::string& line)
{
  // Tested in this order: a line holding both "[on]" and "[off]" selects on.
  if (line.find("[on]") != std::string::npos)
    return LayerStateMode::On;
  if (line.find("[off]") != std::string::npos)
    return LayerStateMode::Off;
  for (const char* m : {"[part on]", "[parton]", "[partial on]", "[force on]"})
    if (line.find(m) != std::string::npos)
      return LayerStateMode::PartOn;
  for (const char* m : {"[part off]", "[partoff]", "[partial off]", "[force off]"})
    if (line.find(m) != std::string::npos)
      return LayerStateMode::PartOff;
  return LayerStateMode::None;
}

} // namespace

int wildcardMatch(const char* pattern, const char* text)
{
  if (!pattern || !text)
    return 0;
  // Iterative matching with one back-track point for the last "*": linear in
  // practice and without recursion, whatever the pattern.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*text) {
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == '?' || *pattern == *text) {
      ++pattern;
      ++text;
    } else if (star) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return 0;
    }
  }
  while (*pattern == '*')
    ++pattern;
  return *pattern == '\0';
}

int readLayerStateFile(const std::string& fileName, const std::vector<std::string>& layerNames,
                       std::vector<bool>& layerOn)
{
  if (!isRegularFile(fileName) || getFileSize(fileName) > kMaxLayerStateFileSize)
    return 0;
  std::ifstream in(fileName);
  if (!in.is_open())
    return 0;

  std::string line;
  LayerStateMode mode = LayerStateMode::None;
  while (mode == LayerStateMode::None && std::getline(in, line)) {
    line = toLowerCopy(line);
    trim(line);
    mode = markerMode(line);
  }
  // A file without a marker line changes nothing, not even the list's length.
  if (mode == LayerStateMode::None)
    return 0;

  // A flag list shorter than the names gets flags for the missing names (off).
  if (layerOn.size() < layerNames.size())
    layerOn.resize(layerNames.size(), false);
  if (mode == LayerStateMode::On || mode == LayerStateMode::Off)
    layerOn.assign(layerOn.size(), mode == LayerStateMode::Off);
  const bool on = mode == LayerStateMode::On || mode == LayerStateMode::PartOn;

  while (std::getline(in, line)) {
    line = toLowerCopy(line);
    trim(line);
    for (size_t i = 0; i < layerNames.size(); ++i)
      if (wildcardMatch(line.c_str(), layerNames[i].c_str()))
        layerOn[i] = on;
  }
  return 0;
}
