#include "CodePages.h"

#include "DrawingConverter.h"

#include "CommonRoutines.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <unistd.h>

namespace {

struct CodePageRow
{
  const char* name;
  const char* font;
};

const CodePageRow kCodePages[kCodePageCount] = {
  {"CP_UNDEFINED", ""},          {"CP_ASCII", "arial"},          {"CP_8859_1", "arial"},
  {"CP_8859_2", "arial"},        {"CP_8859_3", "arial"},         {"CP_8859_4", "arial"},
  {"CP_8859_5", "arial"},        {"CP_8859_6", "arial"},         {"CP_8859_7", "arial"},
  {"CP_8859_8", "arial"},        {"CP_8859_9", "arial"},         {"CP_DOS437", "arial"},
  {"CP_DOS850", "arial"},        {"CP_DOS852", "arial"},         {"CP_DOS855", "arial unicode"},
  {"CP_DOS857", "arial"},        {"CP_DOS860", "arial unicode"}, {"CP_DOS861", "arial unicode"},
  {"CP_DOS863", "arial unicode"},{"CP_DOS864", "simplified arabic"}, {"CP_DOS865", "arial unicode"},
  {"CP_DOS869", "arial unicode"},{"CP_DOS932", "ms gothic"},     {"CP_MACINTOSH", "arial"},
  {"CP_BIG5", "simsun"},         {"CP_KSC5601", "nanum gothic"}, {"CP_JOHAB", "batang"},
  {"CP_DOS866", "arial unicode"},{"CP_ANSI_1250", "arial unicode"}, {"CP_ANSI_1251", "arial unicode"},
  {"CP_ANSI_1252", "arial"},     {"CP_GB2312", "simsun"},        {"CP_ANSI_1253", "arial unicode"},
  {"CP_ANSI_1254", "arial unicode"}, {"CP_ANSI_1255", "david"},  {"CP_ANSI_1256", "arabic"},
  {"CP_ANSI_1257", "arial unicode"}, {"CP_ANSI_874", "norasi"},  {"CP_ANSI_932", "ms gothic"},
  {"CP_ANSI_936", "simsun"},     {"CP_ANSI_949", "batang"},      {"CP_ANSI_950", "batang"},
  {"CP_ANSI_1361", "batang"},    {"CP_ANSI_1200", "arial"},      {"CP_ANSI_1258", "calibri"},
  {"CP_UTF_8", "arial"}};

const char* const kMapFileName = "vt_codepage_map.csv";
// A site map is a few dozen lines; anything far larger is not one.
const std::streamoff kMapFileLimit = 1 << 20;

std::string trimBlanks(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

} // namespace

const char* codePageName(int number)
{
  return number >= 0 && number < kCodePageCount ? kCodePages[number].name : nullptr;
}

const char* codePageFont(int number)
{
  return number >= 0 && number < kCodePageCount ? kCodePages[number].font : nullptr;
}

bool splitCsvLine(const std::string& line, std::vector<std::string>& fields)
{
  fields.clear();
  size_t i = 0;
  const size_t n = line.size();
  while (true) {
    while (i < n && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    std::string field;
    if (i < n && line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        field += line[i++];
      }
      if (!closed)
        return false;
      // Whatever follows the closing quote up to the comma is kept as well,
      // without quotes, so that a stray quote cannot hide a field.
      const size_t comma = line.find(',', i);
      std::string rest = line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
      rest.erase(std::remove(rest.begin(), rest.end(), '"'), rest.end());
      field += trimBlanks(rest);
      fields.push_back(field);
      if (comma == std::string::npos)
        return true;
      i = comma + 1;
    } else {
      const size_t comma = line.find(',', i);
      field = trimBlanks(line.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
      // Quotes inside an unquoted field are no part of a name.
      field.erase(std::remove(field.begin(), field.end(), '"'), field.end());
      fields.push_back(field);
      if (comma == std::string::npos)
        return true;
      i = comma + 1;
    }
  }
}

bool findCodePageFontInMap(const std::string& mapPath, const std::string& name, std::string& font,
                           std::string& error)
{
  error.clear();
  if (!isRegularFile(mapPath)) {
    error = "not a readable file";
    return false;
  }
  std::ifstream in(mapPath, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return false;
  }
  std::string line;
  std::vector<std::string> fields;
  std::streamoff consumed = 0;
  auto nextLine = [&]() -> bool {
    if (!std::getline(in, line))
      return false;
    consumed += std::streamoff(line.size()) + 1;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    return true;
  };
  if (!nextLine()) {
    error = "has no header";
    return false;
  }
  if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
    line.erase(0, 3);
  if (!splitCsvLine(line, fields)) {
    error = "header has an unterminated quote";
    return false;
  }
  const size_t columns = fields.size();
  size_t codePageColumn = columns, fontColumn = columns;
  for (size_t c = 0; c < columns; ++c) {
    if (fields[c] == "codepage" && codePageColumn == columns)
      codePageColumn = c;
    else if (fields[c] == "font" && fontColumn == columns)
      fontColumn = c;
  }
  if (codePageColumn == columns || fontColumn == columns) {
    error = "header names no \"codepage\" and \"font\" columns";
    return false;
  }
  int lineNumber = 1;
  while (nextLine()) {
    ++lineNumber;
    if (consumed > kMapFileLimit) {
      error = "is too large";
      return false;
    }
    if (trimBlanks(line).empty())
      continue;
    if (!splitCsvLine(line, fields) || fields.size() != columns) {
      error = "line " + std::to_string(lineNumber) + " does not have the header's fields";
      return false;
    }
    if (equalsIgnoreCase(fields[codePageColumn], name)) {
      font = fields[fontColumn];
      return true;
    }
  }
  return false;
}

std::string codePageDefaultFont(const std::string& currentDefault, int codePage, const std::string& mapFolder)
{
  if (!equalsIgnoreCase(currentDefault, "Arial") || codePage < 1 || codePage >= kCodePageCount)
    return currentDefault;
  const std::string name = codePageName(codePage);
  traceString("CodePage", name);
  const std::string mapPath = mapFolder + kMapFileName;
  if (!fileExists(mapPath, false))
    return codePageFont(codePage);
  std::string font, error;
  if (findCodePageFontInMap(mapPath, name, font, error))
    return font;
  // A broken map must not stop the conversion: the table's font stands in.
  if (!error.empty())
    logMessageString(("Code page map not used, the file " + error).c_str(), mapPath);
  return codePageFont(codePage);
}

std::string programFolderPath()
{
  if (!programFolder.empty())
    return programFolder;
  // Started through the search path: argv[0] carries no folder, and the
  // working folder is not the program's.
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0)
    return std::string("./");
  std::string path(buffer, size_t(n));
  return path.substr(0, path.find_last_of('/') + 1);
}

int ApplyCodePageDefaultFont(CDrawingConverter& converter, int codePage)
{
  const std::string current = converter.GetDefaultFont().c_str();
  // The site's map in the working folder; an installation's own map beside
  // the program when the working folder has none.
  const std::string folder = fileExists(std::string(kMapFileName), false) ? std::string() : programFolderPath();
  const std::string chosen = codePageDefaultFont(current, codePage, folder);
  if (chosen != current)
    converter.SetDefaultFont(OdString(chosen, CP_UTF_8));
  return 0;
}
