// Any bytes through the text routines of the converter with rules of their
// own: escapes ("\uXXXX" decoding, non-ASCII escaping), UTF-8 to Latin-1,
// path splitting around "\U+XXXX" escapes, and the readers of small side
// files (layer state file with its wildcards, workspace file, the release
// test of a drawing header), and file names that are not UTF-8. Besides crashes and hangs, the routines' own
// promises are checked: a broken promise aborts with a message.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommonRoutines.h"
#include "FuzzSupport.h"
#include "ParseCommandLine.h"

namespace {

std::string& tempFolder()
{
  static std::string folder;
  return folder;
}

std::string tempPath(const char* name)
{
  return tempFolder() + "/" + name;
}

void removeTempFolder()
{
  if (tempFolder().empty())
    return;
  for (const char* name : {"layers.txt", "workspace.txt", "drawing.dwg", "drawing.dxf"})
    ::unlink(tempPath(name).c_str());
  ::rmdir(tempFolder().c_str());
}

bool writeFile(const std::string& path, const std::string& bytes)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

void require(bool condition, const char* promise)
{
  if (!condition) {
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
  }
}

bool isAscii(const std::string& text)
{
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

void checkEscapes(const std::string& text)
{
  const OdString wide(text, CP_UTF_8);
  // Without the wide flag only printable ASCII may remain.
  const std::string xml = escapeNonAscii(wide, OdString(L"&#x"), OdString(L";"), false);
  for (char c : xml)
    require(static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 128,
            "escapeNonAscii leaves printable ASCII only");
  escapeNonAscii(wide, OdString(L"\\u"), OdString(), true);
  escapeNonAscii(wide, OdString(L"&#X"), OdString(L";"), true);
  decodeUnicodeEscapes(text);
  const OdString decoded = decodeUnicodeEscapes(wide);
  odStringToUtf8(decoded);
  urlEncode(text);
  hexEscapeBytes(wide, OdAnsiString("%"));
  toHexCodes(text);
}

void checkLatin1(const std::string& text)
{
  const std::string latin1 = utf8ToLatin1(text);
  require(latin1.size() <= text.size(), "utf8ToLatin1 never grows the text");
  // Every Latin-1 text survives the way to UTF-8 and back.
  require(utf8ToLatin1(latin1ToUtf8(text)) == text, "Latin-1 round trip");
  std::string folded = latin1;
  foldAccentsLatin1(folded);
  OdString wide(text, CP_UTF_8);
  foldAccentsUtf8(wide);
}

void checkPaths(const std::string& bytes)
{
  // A path is a C string: the wide text ends at the first NUL, so the
  // comparisons use that part only.
  const std::string text = bytes.substr(0, bytes.find('\0'));
  const int narrow = lastSeparatorPosition(text);
  require(narrow >= -1 && narrow < int(text.size()), "lastSeparatorPosition within the text");
  if (narrow >= 0) {
    require(text[narrow] == '/' || text[narrow] == '\\', "lastSeparatorPosition names a separator");
    require(text.compare(narrow, 3, "\\U+") != 0, "an escape's backslash is no separator");
  }
  const OdString wide(text, CP_UTF_8);
  const int widePosition = lastSeparatorPosition(wide);
  require(widePosition >= -1 && widePosition < wide.getLength(), "wide position within the text");
  if (isAscii(text))
    require(widePosition == narrow, "narrow and wide positions agree on ASCII");

  std::string folder, name, extension;
  const bool hasExtension = splitPath(text, folder, name, extension);
  require(folder + name + (hasExtension ? "." + extension : std::string()) == text,
          "splitPath keeps every byte");
  OdString wideFolder, wideName, wideExtension;
  const bool wideHasExtension = splitPath(wide, wideFolder, wideName, wideExtension);
  OdString joined = wideFolder + wideName;
  if (wideHasExtension)
    joined += OdString(L".") + wideExtension;
  require(joined == wide, "wide splitPath keeps every character");

  getLowerExtension(text);
  getExtension(wide);
  getBaseName(wide);
  wchar_t separator = L'/';
  detectPathSeparator(wide, separator);
}

// Whole-text wildcard match by dynamic programming: slow, plainly right.
bool referenceMatch(const std::string& pattern, const std::string& text)
{
  // matches[j]: the pattern so far covers the first j characters of the text.
  std::vector<bool> matches(text.size() + 1, false);
  matches[0] = true;
  for (char p : pattern) {
    std::vector<bool> next(text.size() + 1, false);
    for (std::size_t j = 0; j <= text.size(); ++j) {
      if (p == '*')
        next[j] = matches[j] || (j > 0 && next[j - 1]);
      else if (j > 0)
        next[j] = matches[j - 1] && (p == '?' || p == text[j - 1]);
    }
    matches.swap(next);
  }
  return matches[text.size()];
}

void checkLayerState(const std::string& text)
{
  // Names from the last line ("|"-separated), and a few fixed ones.
  std::vector<std::string> names = {"0", "", "walls", "Walls*", "a?c", "layer 0", "\xC3\xA9tage"};
  const std::size_t lastLine = text.rfind('\n');
  std::vector<std::string> pieces;
  split(pieces, lastLine == std::string::npos ? text : text.substr(lastLine + 1), "|");
  for (std::size_t i = 0; i < pieces.size() && i < 16; ++i)
    names.push_back(pieces[i]);
  const std::string path = tempPath("layers.txt");
  if (!writeFile(path, text))
    return;
  std::vector<bool> on(names.size() / 2, true);
  readLayerStateFile(path, names, on);
  require(on.size() == names.size() / 2 || on.size() == names.size(), "layer flags fit the names");

  // Pattern and text as C strings: before the first NUL and after it.
  const std::size_t cut = text.find('\0');
  if (cut != std::string::npos) {
    const std::string pattern = text.substr(0, cut);
    const std::string rest = text.substr(cut + 1);
    const std::string subject = rest.substr(0, rest.find('\0'));
    const bool match = wildcardMatch(pattern.c_str(), subject.c_str()) != 0;
    if (pattern.size() <= 64 && subject.size() <= 64)
      require(match == referenceMatch(pattern, subject), "wildcardMatch agrees with the reference");
  }
}

void checkWorkspace(const std::string& text)
{
  const std::string path = tempPath("workspace.txt");
  if (!writeFile(path, text))
    return;
  CParseCommandLine parameters;
  resetParameters(parameters);
  parameters.WorkspaceFile = OdString(path, CP_UTF_8);
  parameters.ReadWorkspaceFile();
  parameters.ServerPath = OdString(L"/srv/drawings");
  parameters.ReadWorkspaceFile();
}

void checkVersion(const std::string& text)
{
  for (const char* name : {"drawing.dwg", "drawing.dxf"}) {
    const std::string path = tempPath(name);
    if (!writeFile(path, text))
      continue;
    std::string version;
    getDwgVersion(path, version);
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  silenceStandardOutput();
  char folder[] = "/tmp/fuzz_common_text_XXXXXX";
  if (::mkdtemp(folder)) {
    tempFolder() = folder;
    std::atexit(removeTempFolder);
  }
  return 0;
}

// A file name is bytes: whatever they are, the text made of them gives them
// back, through the platform's conversion and through odStringToUtf8.
void checkFileNames(const std::string& text)
{
  const std::string name = text.substr(0, text.find('\0'));
  const OdString asText = odFileNameToString(name);
  require(odStringToFileName(asText) == name, "a file name comes back as its bytes");
  require(odStringToUtf8(asText) == name, "odStringToUtf8 gives a file name's bytes back");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  resetProcessState();
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkEscapes(text);
  checkLatin1(text);
  checkPaths(text);
  checkFileNames(text);
  if (!tempFolder().empty()) {
    checkLayerState(text);
    checkWorkspace(text);
    checkVersion(text);
  }
  return 0;
}
