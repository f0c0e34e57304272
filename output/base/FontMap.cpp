// The font map and the unmapped-font list of the program folder, and the
// Fontconfig lookup of font files.
#include <algorithm>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <iostream>
#include <map>

#include "CommonRoutines.h"
#include "FontLookup.h"
#include "TRANS_BASE2.h"

namespace {

const char* const kFontMapFile = "vt_font_map.txt";
const char* const kUnmappedFontsFile = "vt_unmapped_fonts.txt";
// Longest line taken from the side files; a longer one is read in pieces.
const int kMaxSideFileLine = 4096;

std::string TrimmedCopy(std::string text)
{
  return trimWhitespace(text);
}

OdString TrimmedOdString(const std::string& narrow)
{
  OdString text(narrow.c_str());
  text.trim();
  return text;
}

void ParseMappingLine(const std::string& line, std::map<OdString, FontMapEntry>& fontMap)
{
  std::string text = line;
  FontMapEntry entry;
  // The factors are cut off before the arrow is looked for, so the first '@' ends the names and
  // cannot be part of one.
  const size_t at = text.find('@');
  if (at != std::string::npos) {
    const std::string factors = text.substr(at + 1);
    text.resize(at);
    std::string widthText = factors;
    std::string heightText;
    const size_t comma = factors.find(',');
    if (comma != std::string::npos) {
      widthText = factors.substr(0, comma);
      heightText = factors.substr(comma + 1);
    }
    // An empty width, as in "@,1.1", leaves the entry's default in place.
    if (!widthText.empty())
      entry.widthFactor = std::atof(widthText.c_str());
    entry.heightFactor = heightText.empty() ? entry.widthFactor : std::atof(heightText.c_str());
  }
  const size_t arrow = text.find("==>");
  if (arrow == std::string::npos)
    return;
  const OdString source = TrimmedOdString(text.substr(0, arrow));
  entry.target = TrimmedOdString(text.substr(arrow + 3));
  fontMap.emplace(source, entry); // the first mapping of a name wins
}

// Reads the names of the unmapped-font list: trimmed, each once.
std::vector<OdString> ReadFontList(const std::string& path)
{
  // A missing file, one that cannot be opened and an empty one all give an empty list, so callers
  // cannot tell them apart.
  std::vector<OdString> names;
  if (!fileExists(path, false))
    return names;
  SFILE file;
  if (file.Open(path.c_str(), 0) != 0)
    return names;
  char buffer[256];
  while (file.ReadLine(buffer, 255) > 0) {
    const OdString name = TrimmedOdString(buffer);
    if (name.isEmpty())
      continue;
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  file.Close();
  return names;
}

} // namespace

void TRANS_BASE2::ReadFontMap()
{
  // The file name is appended without a separator, so programFolder has to bring its own.
  const std::string path = programFolder + kFontMapFile;
  if (!fileExists(path, false))
    return;
  SFILE file;
  if (file.Open(path.c_str(), 0) != 0) {
    logMessageString("Error Opening Font Mapping File", path);
    return;
  }
  // Lines ahead of any section heading count as mappings, because the reading starts outside the
  // stroke section.
  bool strokeSection = false;
  std::vector<char> buffer(kMaxSideFileLine + 1);
  while (file.ReadLine(buffer.data(), kMaxSideFileLine) > 0) {
    const std::string line = TrimmedCopy(buffer.data());
    if (line.empty())
      continue;
    // The lower-cased copy serves only to recognize headings; names go on in their original case.
    // rfind with position 0 tests the start of the line alone, so text after the bracket is
    // ignored.
    std::string lower = line;
    toLowerCase(lower);
    if (lower.rfind("[stroke]", 0) == 0) {
      strokeSection = true;
      continue;
    }
    if (lower.rfind("[map]", 0) == 0) {
      strokeSection = false;
      continue;
    }
    if (strokeSection) {
      // Stroke font names are stored in lower case, so a name compared with them must be lowered
      // too.
      OdString name = TrimmedOdString(line);
      if (!name.isEmpty())
        strokeFonts.push_back(name.makeLower());
    } else {
      ParseMappingLine(line, fontMap);
    }
  }
  // Checked before Close, while the stream still holds its state. Entries read before the error
  // stay in use.
  if (file.GetStream()->bad())
    logMessageString("Error while reading font mapping file", path);
  file.Close();
}

void TRANS_BASE2::ReadUnmappedFonts()
{
  unmappedFonts = ReadFontList(programFolder + kUnmappedFontsFile);
  // Keeps the names as they were read, apart from those AddUnmappedFont appends later.
  unmappedFontsRead = unmappedFonts;
}

// Returns true only when the name was new. The search uses the trimmed name, matching the trimmed
// entries ReadFontList supplies, so surrounding blanks cannot create a duplicate.
bool TRANS_BASE2::AddUnmappedFont(const OdString& name)
{
  OdString trimmed = name;
  trimmed.trim();
  if (trimmed.isEmpty())
    return false;
  if (std::find(unmappedFonts.begin(), unmappedFonts.end(), trimmed) != unmappedFonts.end())
    return false;
  unmappedFonts.push_back(trimmed);
  return true;
}

void TRANS_BASE2::WriteUnmappedFonts()
{
  if (unmappedFonts.empty())
    return;
  if (isDebugMode()) {
    std::cout << std::endl << "Unmapped Fonts" << std::endl << "==============" << std::endl;
    for (const OdString& name : unmappedFonts)
      std::cout << "   " << odStringToUtf8(name) << std::endl;
  }
  // The list is rewritten only when this run met a font the file does not
  // hold yet; the names already in the file (also those a CLEAN run did not
  // read) are kept first, in their order.
  const std::string path = programFolder + kUnmappedFontsFile;
  std::vector<OdString> merged = ReadFontList(path);
  bool added = false;
  // If the file holds A and B and this run has B and C, the merged list is A, B, C. With B alone
  // nothing is added and the file is left untouched.
  for (const OdString& name : unmappedFonts) {
    if (std::find(merged.begin(), merged.end(), name) == merged.end()) {
      merged.push_back(name);
      added = true;
    }
  }
  if (!added)
    return;
  SFILE file;
  if (file.Open(path.c_str(), 1) != 0)
    return;
  // UTF-8 both ways, so that the next run reads back the same names.
  for (const OdString& name : merged)
    *file.GetStream() << odStringToUtf8(name) << "\n";
  file.Close();
}

// Each word cuts the name at its first occurrence and drops what follows: "Foo Bold Italic"
// becomes "Foo Bold", then "Foo". A word found at position 0 is not cut, since that would leave an
// empty name.
std::string ReducedFontName(const std::string& fullName)
{
  std::string name = fullName;
  for (const char* word : {" Italic", " Bold", " Regular", " Condensed"}) {
    const size_t position = name.find(word);
    if (position != std::string::npos && position > 0)
      name.resize(position);
  }
  return trimWhitespace(name);
}

namespace {

// Both caches use the requested name exactly as given, so two spellings that differ only in case
// are searched separately although the match itself ignores case.
std::map<std::string, std::string> fontPathCache;
std::vector<std::string> fontsNotFound;

} // namespace

// The name is compared with reduced full names, so it must be reduced already: "Foo Bold" can
// never match, because that font's own name is shortened to "Foo". The first match in Fontconfig's
// list wins.
int lxGetFontPath(const std::string& name, std::string& path)
{
  const auto cached = fontPathCache.find(name);
  if (cached != fontPathCache.end()) {
    path = cached->second;
    return 1;
  }
  if (std::find(fontsNotFound.begin(), fontsNotFound.end(), name) != fontsNotFound.end()) {
    path.clear();
    return 0;
  }
  if (isDebugMode())
    std::cout << "lxGetFontPath : " << name << std::endl;
  path.clear();
  // A static initializer runs once, so FcFini is registered a single time, and only if some lookup
  // gets past the caches.
  static const bool releaseAtExit = [] {
    // Fontconfig keeps its configuration until FcFini; releasing it at exit
    // keeps leak checks of the whole program meaningful.
    std::atexit([] { FcFini(); });
    return true;
  }();
  (void)releaseAtExit;
  FcInit();
  FcConfig* config = FcConfigGetCurrent();
  // An interval of 0 turns off Fontconfig's periodic check for changed fonts.
  FcConfigSetRescanInterval(config, 0);
  // An empty pattern matches every font; the object set names the properties to be returned for
  // each.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FULLNAME, FC_FAMILY, FC_STYLE, FC_LANG, nullptr);
  FcFontSet* fonts = (pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
  if (objects)
    FcObjectSetDestroy(objects);
  if (pattern)
    FcPatternDestroy(pattern);
  bool found = false;
  if (fonts != nullptr) {
    for (int i = 0; i < fonts->nfont && !found; ++i) {
      FcChar8* file = nullptr;
      FcChar8* fullName = nullptr;
      FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file);
      if (FcPatternGetString(fonts->fonts[i], FC_FULLNAME, 0, &fullName) != FcResultMatch || fullName == nullptr)
        continue;
      const std::string reduced = ReducedFontName(reinterpret_cast<const char*>(fullName));
      if (equalsIgnoreCase(reduced, name) && file != nullptr) {
        // file points into the font set, so the path must be copied before FcFontSetDestroy
        // releases it.
        path = reinterpret_cast<const char*>(file);
        found = true;
      }
    }
    FcFontSetDestroy(fonts);
  }
  if (found) {
    fontPathCache[name] = path;
    return 1;
  }
  // Also reached when Fontconfig gave no list at all, so such a failure is remembered as not found
  // for the rest of the run.
  fontsNotFound.push_back(name);
  return 0;
}
