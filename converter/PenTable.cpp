/*
 * Scans a sectioned text file line by line and reduces it to three line counts and one flag. The
 * flag alone reaches the converter, as a switch to monochrome output. Marker lines set the current
 * section, and that section decides how the lines after them are split: at an equals sign, into
 * blank-separated fields, or both. The field values themselves go no further than the debug
 * output.
 */
#include "PenTable.h"

#include "DrawingConverter.h"

#include "CommonRoutines.h"

#include <fstream>
#include <iostream>
#include <vector>

namespace {

// Pen tables are a few hundred lines.
const std::streamoff kPenTableLimit = 4 << 20;

enum class Section { None, Global, Strings, NewMap, PenMap, WeightMap };

std::string trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos)
    return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

std::string collapseBlanks(std::string text)
{
  // Runs of three go first, then pairs. Tabs inside the line stay, and a double blank that
  // survives does no harm in blankFields, which drops empty fields.
  replaceAll(text, "   ", " ");
  replaceAll(text, "  ", " ");
  return text;
}

bool splitAtEquals(const std::string& line, std::string& key, std::string& value)
{
  // The first equals sign divides the line, so "A = B=C" gives the key A and the value B=C.
  // Without one, key and value stay untouched.
  const size_t equals = line.find('=');
  if (equals == std::string::npos)
    return false;
  key = trimmed(line.substr(0, equals));
  value = trimmed(line.substr(equals + 1));
  return true;
}

std::vector<std::string> blankFields(const std::string& text)
{
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < text.size()) {
    const size_t blank = text.find(' ', i);
    const std::string field = text.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
    if (!field.empty())
      fields.push_back(field);
    if (blank == std::string::npos)
      break;
    i = blank + 1;
  }
  return fields;
}

} // namespace

bool readDgnPenTable(const std::string& path, DgnPenTableSummary& summary)
{
  // Cleared before any check, so a summary that is used again holds no old counts when the file
  // cannot be read.
  summary = DgnPenTableSummary();
  if (!isRegularFile(path))
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  const bool debug = isDebugMode();
  Section section = Section::None;
  bool inColour = false, outColour = false;
  std::streamoff consumed = 0;
  std::string raw;
  while (std::getline(in, raw)) {
    // getline drops the line feed, hence the extra 1. The carriage return of a DOS line is still
    // in raw, because the stream is binary, and goes with the trimming below.
    consumed += std::streamoff(raw.size()) + 1;
    if (consumed > kPenTableLimit) {
      logMessageString("Pen table too large, ignored", path);
      summary = DgnPenTableSummary();
      return false;
    }
    const std::string line = trimmed(raw);
    if (line.empty())
      continue;
    struct Marker { const char* text; Section section; const char* title; };
    static const Marker kBegin[] = {{"BEGIN_GLOBAL", Section::Global, nullptr},
                                    {"BEGIN_STRINGS", Section::Strings, "Strings"},
                                    {"BEGIN NEW", Section::NewMap, "New Map"},
                                    {"BEGIN_PENMAP", Section::PenMap, "Pen Map"},
                                    {"BEGIN_WEIGHTMAP", Section::WeightMap, "Weight Map"}};
    bool marker = false;
    for (const Marker& m : kBegin) {
      // Compared before blanks are collapsed, so BEGIN NEW needs its single blank. A begin marker
      // changes the section even if the one before was not closed.
      if (equalsIgnoreCase(line, m.text)) {
        section = m.section;
        if (debug && m.title)
          std::cout << "\n" << m.title << "\n\n";
        marker = true;
      }
    }
    for (const char* end : {"END_GLOBAL", "END_STRINGS", "END", "END_PENMAP", "END_WEIGHTMAP"}) {
      // End markers are not matched with the open section: any of them closes it, and the lines up
      // to the next begin marker are then ignored.
      if (equalsIgnoreCase(line, end)) {
        section = Section::None;
        marker = true;
      }
    }
    if (marker)
      continue;

    const std::string content = collapseBlanks(line);
    std::string key, value;
    switch (section) {
    case Section::Strings:
    case Section::NewMap:
      if (!splitAtEquals(content, key, value))
        break;
      if (section == Section::Strings)
        ++summary.stringLines;
      if (section == Section::NewMap) {
        // The values are compared as text, so 0-255 has to be the whole value. The flags outlive
        // the section, which lets the two halves come in either order.
        if (equalsIgnoreCase(key, "IN_COLOR") && equalsIgnoreCase(value, "0-255"))
          inColour = true;
        if (equalsIgnoreCase(key, "OUT_COLOR") && equalsIgnoreCase(value, "0"))
          outColour = true;
      }
      if (debug)
        std::cout << key << " " << value << "\n";
      break;
    case Section::PenMap: {
      if (!splitAtEquals(content, key, value))
        break;
      ++summary.penLines;
      const std::vector<std::string> fields = blankFields(value);
      if (debug) {
        if (fields.size() == 10)
          std::cout << "Pen #" << key << "   red: " << fields[2] << " green: " << fields[3] << " blue: " << fields[4]
                    << "\n";
        else
          for (const std::string& f : fields)
            std::cout << f << "\n";
      }
      break;
    }
    case Section::WeightMap: {
      // Counted without looking for an equals sign, whereas string and pen lines that lack one are
      // skipped uncounted.
      ++summary.weightLines;
      const std::vector<std::string> fields = blankFields(content);
      if (debug && fields.size() == 4)
        std::cout << fields[0] << " " << fields[3] << "\n";
      break;
    }
    default:
      break;
    }
  }
  // Every input colour to colour 0 needs both halves of the mapping; two
  // copies of one half are no such mapping.
  summary.mapsAllToColourZero = inColour && outColour;
  return true;
}

void ImportDGNPenTable(CDrawingConverter& converter, const std::string& path)
{
  logMessage("ImportDGNPenTable");
  logMessageString("ImportDGNPenTable", path);
  DgnPenTableSummary summary;
  if (!readDgnPenTable(path, summary))
    return;
  // Monochrome is switched on here but not off: without the mapping, the converter keeps the
  // setting it had.
  if (summary.mapsAllToColourZero)
    converter.SetMonochrome(true);
}
