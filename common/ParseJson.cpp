// The JSON parameter document: where its text comes from, how it is parsed,
// and how its sections are found. The section readers are in
// ParseJsonGeneral.cpp and ParseJsonSections.cpp.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "FileServices.h"
#include "JsonRoutines.h"
#include "MessageLog.h"
#include "ParseCommandLine.h"
#include "TextConversion.h"

namespace {

// A parameter document is a few kilobytes; anything near this size is not one,
// and reading it whole would only exhaust memory.
const int64_t kMaxJsonFileSize = 16 * 1024 * 1024;

const char* const kSectionNames[] = {"General", "Blocks", "Layers", "Variables"};

std::string memberName(const rapidjson::Value& name)
{
  return std::string(name.GetString(), name.GetStringLength());
}

// Line and column (both from 1) of a byte offset, for messages a user can act on.
void lineAndColumn(const std::string& text, std::size_t offset, std::size_t& line, std::size_t& column)
{
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// Parameter files are written with every backslash of the JSON text doubled
// (four in the file are one in the value): each pair of backslashes is one,
// the scan going on behind the one kept (four are two, three are two, a lone
// one stays). `origin` receives, for each character kept, its offset in
// `text`, and one more entry for the end.
std::string halvedBackslashes(const std::string& text, std::vector<std::size_t>& origin)
{
  std::string kept;
  kept.reserve(text.size());
  origin.clear();
  origin.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    origin.push_back(i);
    kept += text[i];
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\')
      ++i;
  }
  origin.push_back(text.size());
  return kept;
}

// The padding of a parameter document goes before it is parsed: tabs and line
// breaks wherever they stand (a value broken over lines reads as one line,
// and a tab typed into a value disappears from it), blanks outside quoted
// texts. An escaped character is no padding and no quote: "\"" inside a text
// does not end it. `origin` receives, for each character kept, its offset in
// `text`, and one more entry for the end, so messages can point into the
// document as written.
std::string withoutPadding(const std::string& text, std::vector<std::size_t>& origin)
{
  std::string kept;
  kept.reserve(text.size());
  origin.clear();
  origin.reserve(text.size() + 1);
  bool inText = false;
  bool escaped = false;
  std::size_t doubleQuotes = 0;
  std::size_t singleQuotes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (escaped) {
      escaped = false;
    } else if (inText && c == '\\') {
      escaped = true;
    } else {
      if (isJsonPadding(c))
        continue;
      if (c == '"') {
        inText = !inText;
        ++doubleQuotes;
      } else if (c == '\'') {
        ++singleQuotes;
      }
    }
    kept += c;
    origin.push_back(i);
  }
  // The padding test keeps its quote state from one call to the next: after a
  // document with an odd count of either quote it is turned back, so that the
  // next document starts outside quotes again.
  if (doubleQuotes % 2 != 0)
    isJsonPadding('"');
  if (singleQuotes % 2 != 0)
    isJsonPadding('\'');
  origin.push_back(text.size());
  return kept;
}

} // namespace

bool CParseCommandLine::GetJSONMember(const rapidjson::Value& object, std::string key,
                                      const rapidjson::Value*& found)
{
  found = nullptr;
  if (!object.IsObject())
    return false;
  auto lookFor = [&](const std::string& name) {
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
      if (memberName(member->name) == name) {
        found = &member->value;
        return true;
      }
    }
    return false;
  };
  if (lookFor(key))
    return true;
  toLowerCase(key);
  if (lookFor(key))
    return true;
  toUpperCase(key);
  return lookFor(key);
}

bool CParseCommandLine::ReadJSON()
{
  if (JSON.empty())
    return true;
  const std::size_t start = JSON.find_first_not_of(" \t\r\n");
  if (start != std::string::npos && (JSON[start] == '{' || JSON[start] == '['))
    return ReadJSONDocument(JSON, "inline JSON text");

  const int64_t size = getFileSize(JSON);
  // A folder, device or pipe has no size of its own to go by (/dev/zero and a
  // pipe show 0, a folder its block size): none is a parameter file.
  if (size < 0 || !isRegularFile(JSON)) {
    logMessageString("Error Opening JSON File", JSON);
    m_jsonError = true;
    return false;
  }
  if (size > kMaxJsonFileSize) {
    logMessageString("JSON File Too Large", JSON);
    m_jsonError = true;
    return false;
  }
  std::string text;
  if (size > 0 && readFileToString(JSON, text) <= 0) {
    logMessageString("Error Opening JSON File", JSON);
    m_jsonError = true;
    return false;
  }
  // The file reader closes the text with a NUL of its own.
  while (!text.empty() && text.back() == '\0')
    text.pop_back();
  std::string nonEmpty;
  if (!getNonEmptyJson(text, nonEmpty)) {
    logMessageString("JSON File Is Empty", JSON);
    m_jsonError = true;
    return false;
  }
  // Editors on some systems start UTF-8 files with a byte order mark.
  if (nonEmpty.compare(0, 3, "\xEF\xBB\xBF") == 0)
    nonEmpty.erase(0, 3);
  return ReadJSONDocument(nonEmpty, JSON);
}

bool CParseCommandLine::ReadJSONDocument(const std::string& written, const std::string& source)
{
  // The pairs are halved first, so that the padding pass and the parser agree
  // on where each quoted text ends.
  std::vector<std::size_t> halvedOrigin;
  const std::string halved = halvedBackslashes(written, halvedOrigin);
  std::vector<std::size_t> origin;
  const std::string text = withoutPadding(halved, origin);
  for (std::size_t& at : origin)
    at = halvedOrigin[at];
  rapidjson::Document document;
  // The iterative parser keeps its nesting on the heap: a document of a few
  // megabytes of "[" must end in a parse error, not in a stack overflow.
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (document.HasParseError()) {
    std::size_t line = 0;
    std::size_t column = 0;
    const std::size_t offset = origin[std::min(document.GetErrorOffset(), origin.size() - 1)];
    lineAndColumn(written, offset, line, column);
    logMessageString("Error in JSON Parameters",
                     source + ": offset " + std::to_string(offset) + " (line " + std::to_string(line) +
                       ", column " + std::to_string(column) + "): " +
                       rapidjson::GetParseError_En(document.GetParseError()));
    m_jsonError = true;
    return false;
  }

  auto readSection = [this](std::size_t index, const rapidjson::Value& section) {
    switch (index) {
    case 0: ReadGeneral(section); break;
    case 1: ReadBlocks(section); break;
    case 2: ReadLayers(section); break;
    default: ReadVariables(section); break;
    }
  };

  if (document.IsArray()) {
    for (const rapidjson::Value& element : document.GetArray()) {
      if (!element.IsObject())
        continue;
      for (auto member = element.MemberBegin(); member != element.MemberEnd(); ++member) {
        const std::string name = memberName(member->name);
        bool known = false;
        for (std::size_t i = 0; i < 4 && !known; ++i) {
          if (equalsIgnoreCase(name, kSectionNames[i])) {
            readSection(i, member->value);
            known = true;
          }
        }
        if (!known)
          std::cout << "** Unexpected data type ** " << name << std::endl;
      }
    }
    return true;
  }
  if (document.IsObject()) {
    for (std::size_t i = 0; i < 4; ++i) {
      const rapidjson::Value* section = nullptr;
      if (GetJSONMember(document, kSectionNames[i], section))
        readSection(i, *section);
    }
    return true;
  }
  logMessageString("Error in JSON Parameters", source + ": the document is neither an object nor an array");
  m_jsonError = true;
  return false;
}
