#include "ImageLookup.h"

#include "FileServices.h"
#include "MessageLog.h"
#include "PathNames.h"
#include "PathNumberText.h"
#include "TextConversion.h"

#include <climits>
#include <cstdlib>

namespace {

std::vector<std::string>& referenceFolders()
{
  static std::vector<std::string> folders;
  return folders;
}

std::string canonical(const std::string& path)
{
  char buffer[PATH_MAX];
  if (!::realpath(path.empty() ? "." : path.c_str(), buffer))
    return std::string();
  return buffer;
}

bool isInside(const std::string& path, const std::string& root)
{
  if (root.empty())
    return false;
  if (root == "/")
    return true;
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

// A drawing is untrusted input: the image it names may only be a regular file
// inside the drawing's folder or a configured reference folder, whatever
// absolute path or ".." the stored name holds, and wherever symbolic links point.
bool isAllowedImage(const std::string& path, const std::string& drawingFolder)
{
  if (!isRegularFile(path))
    return false;
  const std::string real = canonical(path);
  if (real.empty())
    return false;
  if (isInside(real, canonical(drawingFolder)))
    return true;
  for (const std::string& folder : referenceFolders())
    if (isInside(real, canonical(folder)))
      return true;
  return false;
}

bool tryCandidate(const std::string& candidate, const std::string& drawingFolder, std::string& found)
{
  std::string match;
  if (!findFileIgnoreCase(candidate, match) || !isAllowedImage(match, drawingFolder))
    return false;
  found = match;
  return true;
}

// A candidate of the search, logged under its label first.
bool tryLogged(const char* label, const std::string& candidate, const std::string& drawingFolder, std::string& found)
{
  logMessageString(label, candidate);
  return tryCandidate(candidate, drawingFolder, found);
}


} // namespace

void setReferenceImageFolders(const std::vector<std::string>& folders)
{
  referenceFolders() = folders;
}

bool isReferencedImageAllowed(const std::string& path, const OdString& drawingPath)
{
  std::string drawingFolder, drawingName, drawingExtension;
  splitPath(odStringToUtf8(drawingPath), drawingFolder, drawingName, drawingExtension);
  return isAllowedImage(path, drawingFolder);
}

bool findReferencedImage(const std::string& storedReference, std::string& found,
                         bool repository, const OdString& drawingPath, ImageLookupMiss* miss)
{
  ImageLookupMiss unused;
  ImageLookupMiss& why = miss ? *miss : unused;
  why = ImageLookupMiss();
  found.clear();
  std::string drawingFolder, drawingName, drawingExtension;
  splitPath(odStringToUtf8(drawingPath), drawingFolder, drawingName, drawingExtension);
  const std::string& D = drawingFolder;

  if (!repository && fileExists(storedReference, false) && isAllowedImage(storedReference, D)) {
    found = storedReference;
    return true;
  }

  std::string R, B, E;
  splitPath(storedReference, R, B, E);

  if (tryLogged("     iBase1", B + "." + E, D, found))
    return true;
  logMessageString("     inputFileName", odStringToUtf8(drawingPath));
  if (tryLogged("     iBase2", D + B + "." + E, D, found))
    return true;
  // A PNG made of the picture beforehand stands in for it.
  if (!equalsIgnoreCase(E, "png") && tryLogged("     iBase2b", D + B + ".png", D, found))
    return true;

  replaceAll(R, "\\", "/");
  std::string F;
  bool relative = false;
  if (R.size() >= 3 && R[0] == '.' && R[1] == '.' && R.find('/') == 2) {
    std::string parent = D;
    if (!parent.empty())
      parent.pop_back();
    const int sep = lastSeparatorPosition(parent);
    parent = sep >= 0 ? parent.substr(0, size_t(sep) + 1) : std::string();
    F = parent + R.substr(3);
    relative = true;
  } else if (R.size() >= 2 && R[0] == '.' && R[1] != '.' && R.find('/') == 1) {
    F = D + R.substr(2);
    relative = true;
  }
  if (relative) {
    resolvePathCase(F);
    const std::string candidate = F + "/" + B + "." + E;
    if (tryLogged("     iBase2c", candidate, D, found))
      return true;
    why = {"Raster Image File Not Found1", candidate};
    return false;
  }
  // A folder named without "./" ("sub/photo.jpg") is beside the drawing too;
  // a drive's folder is not.
  if (!R.empty() && R[0] != '.' && R.find(":/") == std::string::npos) {
    const std::string candidate = D + R + B + "." + E;
    if (tryLogged("     iBase2d", candidate, D, found))
      return true;
    why = {"Raster Image File Not Found2", candidate};
    return false;
  }
  if (equalsIgnoreCase(E, "png"))
    why = {"Raster Image File Not Found4", std::string()};
  else
    why = {"Raster Image File Not Found3", D + B + ".png"};
  return false;
}
