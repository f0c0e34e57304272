/*
 * Finds files and folders whose stored names differ from the requested ones in letter case. Each
 * lookup compares upper-cased names within a single folder and refuses to choose when several fit.
 * resolvePathCase builds on the subfolder lookup, walking a path from the root and correcting one
 * piece at a time.
 */
#include "FileServices.h"

#include "MessageLog.h"
#include "PathNames.h"
#include "TextConversion.h"

#include <dirent.h>

namespace {

std::string upper(std::string text)
{
  toUpperCase(text);
  return text;
}

// Entry names of a folder whose upper-cased form equals `wanted`. False when
// the folder cannot be read.
bool matchingEntries(const std::string& folder, const std::string& wanted, std::vector<std::string>& names)
{
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return false;
  while (const dirent* entry = ::readdir(dir)) {
    if (upper(entry->d_name) == wanted)
      names.push_back(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

} // namespace

bool findFileIgnoreCase(const std::string& path, std::string& found)
{
  found.clear();
  // The exact spelling wins, so variants in other cases matter just when it is absent.
  if (fileExists(path, false)) {
    found = path;
    return true;
  }
  std::string folder, name, extension;
  splitPath(path, folder, name, extension);
  const std::string wanted = upper(name + "." + extension);
  if (folder.empty())
    folder = ".";
  std::vector<std::string> names;
  if (!matchingEntries(folder, wanted, names)) {
    logMessageString("Unable to open directory", folder);
    return false;
  }
  // With "A.SHX" and "a.shx" both present and "A.shx" wanted, neither is preferred.
  if (names.size() > 1) {
    logMessageString("Multiple matching files found", path);
    return false;
  }
  if (names.empty())
    return false;
  // A one-character folder, such as the "." put in above, gets its slash here; a longer one is
  // joined to the name as it stands.
  if (folder.size() == 1)
    folder += "/";
  found = folder + names.front();
  return true;
}

bool findSubfolderIgnoreCase(const std::string& folder, const std::string& name, std::string& found)
{
  // resolvePathCase passes an empty parent for the first piece, which means the root.
  const std::string base = folder.empty() ? "/" : folder;
  std::vector<std::string> names;
  if (!matchingEntries(base, upper(name), names)) {
    logMessageString("Unable to open directory", base);
    return false;
  }
  // Plain files are dropped before counting, so a file with the same name does not make the folder
  // ambiguous.
  std::vector<std::string> folders;
  for (const std::string& n : names)
    if (isDirectory(base + "/" + n))
      folders.push_back(n);
  if (folders.size() > 1) {
    logMessageString("Multiple matching files found", name);
    return false;
  }
  if (folders.empty())
    return false;
  found = base + "/" + folders.front();
  return true;
}

bool resolvePathCase(std::string& folder)
{
  if (isDirectory(folder))
    return true;
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : folder) {
    // Both separators split, and empty pieces vanish: "\Fonts//shx" gives "Fonts" and "shx".
    if (c == '/' || c == '\\') {
      if (!piece.empty())
        pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty())
    pieces.push_back(piece);

  // Rebuilt from the root, so a relative path is resolved as if it began with "/".
  std::string current;
  for (const std::string& p : pieces) {
    // Kept before the piece is appended, because the search needs the part already corrected.
    const std::string parent = current;
    current += "/" + p;
    if (!isDirectory(current)) {
      std::string found;
      if (!findSubfolderIgnoreCase(parent, p, found))
        return false;
      current = found;
    }
  }
  // Assigned once every piece is resolved; a failure above leaves the caller's text unchanged.
  folder = current;
  return isDirectory(folder);
}
