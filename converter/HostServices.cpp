/*
 * Turns the file names in a drawing into paths of existing files, or into an empty string when
 * nothing fits. findFile looks in its memory of earlier hits and otherwise runs searchFile, which
 * tries support files, the name as given, reference folders, font folders and installed fonts in
 * turn. Candidates from the search folders pass through confined, which compares real paths.
 * Setters take the exclusive folder lock and empty the memory; a search holds the shared lock
 * throughout. Code that needs both locks takes m_foldersMutex before m_foundMutex.
 */
#include "HostServices.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <sys/stat.h>

#include "CommonRoutines.h"
#include "OdDbFontServices.h"
#include "OdRxDictionary.h"
#include <unistd.h>

MyServices& hostServices()
{
  static MyServices services;
  return services;
}

namespace
{
bool endsWithSeparator(const OdString& s)
{
  const int n = s.getLength();
  return n > 0 && (s.c_str()[n - 1] == L'/' || s.c_str()[n - 1] == L'\\');
}

bool endsWithSlash(const OdString& s)
{
  const int n = s.getLength();
  return n > 0 && s.c_str()[n - 1] == L'/';
}

// `slashOnly`: only a "/" at the end counts as one (font folders: a
// folder ending with "\" gets "/" as well).
void addUnique(std::vector<OdString>& list, OdString folder, const char* trace, bool slashOnly = false)
{
  if (folder.isEmpty())
    return;
  // The separator goes on before the comparison, so "/a" and "/a/" become one entry. The
  // comparison is exact, so spellings that differ in case or through a link stay separate.
  if (slashOnly ? !endsWithSlash(folder) : !endsWithSeparator(folder))
    folder += L"/";
  for (const OdString& f : list)
    if (f == folder)
      return;
  traceOdString(trace, folder);
  list.push_back(folder);
}

// The file system resolves links, "." and "..", so the path has to exist; otherwise the result is
// empty.
std::string realPath(const std::string& path)
{
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr)
    return std::string();
  return buffer;
}

// A plain prefix is not enough: "/fonts" begins "/fonts2/a.shx", but the character at index 6 is
// "2" and not "/", so that file is outside. A path equal to the folder is not inside it either.
bool insideFolder(const std::string& file, const std::string& folder)
{
  if (folder.empty() || file.size() <= folder.size())
    return false;
  if (file.compare(0, folder.size(), folder) != 0)
    return false;
  return folder.back() == '/' || file[folder.size()] == '/';
}

OdString filePart(const OdString& name)
{
  const int sep = lastSeparatorPosition(name);
  return sep >= 0 ? name.mid(sep + 1) : name;
}

// The path made absolute against the working folder, "." and ".." resolved
// by its text alone.
std::string lexicalPath(const std::string& path)
{
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? std::string() : absolute.lexically_normal().string();
}

// Only a dot fourth from the end counts, so "a.shx" (length 5, dot at index 1) has an extension
// and "arial" has none.
bool hasExtension(const OdString& name)
{
  const int n = name.getLength();
  return n >= 4 && name.c_str()[n - 4] == L'.';
}
} // namespace

// One leading "../" or "./" is worked into the folder; further ones stay in the text. With folder
// "/a/b/" and name "../c.dwg" the folder loses its closing separator, is cut after the one at
// index 2 to "/a/", and becomes "/a/c.dwg".
void joinPath(OdString& folder, const OdString& name)
{
  if (name.isEmpty())
    return;
  if (folder.isEmpty())
  {
    folder = name;
    return;
  }
  if (!endsWithSeparator(folder))
    folder += L"/";
  OdString rest = name;
  if (rest.c_str()[0] == L'.')
  {
    if (rest.getLength() > 1 && rest.c_str()[1] == L'.')
    {
      folder = folder.left(folder.getLength() - 1);
      const int a = folder.reverseFind(L'/'), b = folder.reverseFind(L'\\');
      const int sep = a > b ? a : b;
      folder = sep >= 0 ? folder.left(sep + 1) : OdString();
      rest = rest.getLength() > 3 ? rest.mid(3) : OdString();
    }
    else
      rest = rest.getLength() > 2 ? rest.mid(2) : OdString();
  }
  else if (rest.c_str()[0] == L'/' || rest.c_str()[0] == L'\\')
    rest = rest.mid(1);
  folder += rest;
}

// Setters call this while they hold m_foldersMutex exclusively. No search through findFile can
// then be under way, so none can store an answer from the old folders after the map is emptied.
void MyServices::forgetFound()
{
  std::lock_guard<std::mutex> lock(m_foundMutex);
  m_found.clear();
}

void MyServices::setRepoMode(bool on)
{
  std::unique_lock<std::shared_mutex> folders(m_foldersMutex);
  forgetFound();
  m_repo = on;
  traceInt("REPO Mode", on ? 1 : 0);
}

bool MyServices::isRepoMode() const
{
  std::shared_lock<std::shared_mutex> folders(m_foldersMutex);
  return m_repo;
}

void MyServices::addXRefPath(const OdString& folder)
{
  std::unique_lock<std::shared_mutex> folders(m_foldersMutex);
  forgetFound();
  addUnique(m_xrefPaths, folder, "Add to XPath");
}

void MyServices::addFontPath(const OdString& folder)
{
  std::unique_lock<std::shared_mutex> folders(m_foldersMutex);
  forgetFound();
  addUnique(m_fontPaths, folder, "Add to fontPath", true);
}

// The old list is cleared and the new one filled under one lock, so a search sees either list
// whole. Calling addXRefPath here would lock the same non-recursive mutex again; addUnique does
// not lock.
void MyServices::setXRefPaths(const OdString& list)
{
  std::unique_lock<std::shared_mutex> folders(m_foldersMutex);
  forgetFound();
  m_xrefPaths.clear();
  std::vector<std::string> items;
  split(items, odStringToUtf8(list), ";");
  for (const std::string& p : items)
    addUnique(m_xrefPaths, utf8ToOdString(p), "Add to XPath");
}

void MyServices::setFontPaths(const OdString& list)
{
  std::unique_lock<std::shared_mutex> folders(m_foldersMutex);
  forgetFound();
  m_fontPaths.clear();
  std::vector<std::string> items;
  split(items, odStringToUtf8(list), ";");
  for (const std::string& p : items)
    addUnique(m_fontPaths, utf8ToOdString(p), "Add to fontPath", true);
}

std::vector<OdString> MyServices::xrefPaths() const
{
  std::shared_lock<std::shared_mutex> folders(m_foldersMutex);
  return m_xrefPaths;
}

std::vector<OdString> MyServices::fontPaths() const
{
  std::shared_lock<std::shared_mutex> folders(m_foldersMutex);
  return m_fontPaths;
}

OdString MyServices::supportFolder() const
{
  std::shared_lock<std::shared_mutex> folders(m_foldersMutex);
  return m_supportFolder;
}

namespace
{
// The text before the last separator; empty when that separator is the
// first character or there is none.
OdString folderPart(const OdString& path)
{
  const int sep = lastSeparatorPosition(path);
  return sep >= 1 ? path.left(sep) : OdString();
}
} // namespace

void MyServices::addDefaultXRefPaths(const OdString& workingDirectory, const OdString& inputFolder)
{
  std::unique_lock<std::shared_mutex> folders(m_foldersMutex);
  forgetFound();
  // Used in place of the member of the same name, which would lock m_foldersMutex a second time in
  // this thread.
  const auto addXRefPath = [this](const OdString& folder) { addUnique(m_xrefPaths, folder, "Add to XPath"); };
  // A path without a folder part takes no further part.
  OdString paths[2] = {inputFolder, workingDirectory};
  for (OdString& path : paths)
  {
    const OdString folder = folderPart(path);
    if (folder.isEmpty())
      path = OdString();
    else
      addXRefPath(folder);
  }
  if (m_xrefPaths.empty())
    return;
  // A copy, not a reference: adding folders below may reallocate the vector, and f points into
  // this string.
  const OdString first = m_xrefPaths.front();
  const wchar_t* f = first.c_str();
  auto isSeparator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
  if (f[0] == L'/')
    return;
  // Input folder "/data/in/" and first folder "../refs/": the folder part is "/data/in", its last
  // separator is at index 5, so "/data/" is joined with "refs/" and "/data/refs/" is added.
  if (f[0] == L'.' && f[1] == L'.' && isSeparator(f[2]))
  {
    const OdString rest = first.mid(3);
    for (const OdString& path : paths)
    {
      const OdString folder = folderPart(path);
      const int sep = lastSeparatorPosition(folder);
      if (path.isEmpty() || sep < 1)
        continue;
      OdString joined = folder.left(sep + 1);
      joinPath(joined, rest);
      addXRefPath(joined);
    }
    return;
  }
  if (f[0] == L'.' && isSeparator(f[1]))
  {
    const OdString rest = first.mid(2);
    for (const OdString& path : paths)
    {
      const int sep = lastSeparatorPosition(path);
      if (path.isEmpty() || sep < 1)
        continue;
      OdString joined = path.left(sep + 1);
      joinPath(joined, rest);
      addXRefPath(joined);
    }
    return;
  }
  for (const OdString& path : paths)
  {
    if (path.isEmpty())
      continue;
    OdString joined = path;
    joinPath(joined, first);
    addXRefPath(joined);
  }
}

// The database and the hint play no part. The lock is taken here for callers outside a search;
// code already inside one uses trial, since locking a std::shared_mutex twice in one thread is
// undefined.
OdString MyServices::lookupFile(const OdString& fileName, OdDbDatabase*, OdDbBaseHostAppServices::FindFileHint) const
{
  std::shared_lock<std::shared_mutex> folders(m_foldersMutex);
  return confined(odStringToUtf8(fileName));
}

void MyServices::setDrawingFolder(const OdString& folder)
{
  std::unique_lock<std::shared_mutex> folders(m_foldersMutex);
  forgetFound();
  m_drawingFolder = folder;
  if (!m_drawingFolder.isEmpty() && !endsWithSeparator(m_drawingFolder))
    m_drawingFolder += L"/";
}

void MyServices::setSupportFolder(const OdString& folder)
{
  std::unique_lock<std::shared_mutex> folders(m_foldersMutex);
  forgetFound();
  m_supportFolder = folder;
  if (!m_supportFolder.isEmpty() && !endsWithSeparator(m_supportFolder))
    m_supportFolder += L"/";
}

// Support files are asked for by their bare name and only from the program's
// folder: a drawing cannot point this search anywhere else, and drawings,
// images and fonts are never taken from there.
OdString MyServices::trial(const OdString& fileName) const
{
  return confined(odStringToUtf8(fileName));
}

// The program's folder is not among the roots of insideRoots, so the real path is checked here.
// The listed extensions count anywhere in the name: "a.shx.txt" is refused as well as "a.shx".
OdString MyServices::supportFile(const OdString& name) const
{
  if (m_supportFolder.isEmpty() || lastSeparatorPosition(name) >= 0 || name.find(L"..") >= 0)
    return OdString();
  std::string lower = odStringToUtf8(name);
  toLowerCase(lower);
  for (const char* ext : {".dwg", ".dxf", ".dgn", ".jpg", ".jpeg", ".png", ".tif", ".gif", ".bmp", ".shx", ".ttf"})
    if (lower.find(ext) != std::string::npos)
      return OdString();
  OdString candidate = m_supportFolder;
  joinPath(candidate, name);
  const std::string path = odStringToUtf8(candidate);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return OdString();
  std::string folder = realPath(odStringToUtf8(m_supportFolder));
  const std::string real = realPath(path);
  if (folder.empty() || real.empty())
    return OdString();
  if (folder.back() != '/')
    folder += '/';
  return insideFolder(real, folder) ? utf8ToOdString(real) : OdString();
}

// m_supportFolder is left as it is, so support files are still found afterwards.
void MyServices::clear()
{
  std::unique_lock<std::shared_mutex> folders(m_foldersMutex);
  forgetFound();
  m_xrefPaths.clear();
  m_fontPaths.clear();
  m_drawingFolder = OdString();
  m_repo = false;
}

// The reference and font folders and the drawing's folder: no answer lies
// outside them.
bool MyServices::insideRoots(const std::string& path, std::string (*form)(const std::string&)) const
{
  std::vector<OdString> roots = m_xrefPaths;
  roots.insert(roots.end(), m_fontPaths.begin(), m_fontPaths.end());
  if (!m_drawingFolder.isEmpty())
    roots.push_back(m_drawingFolder);
  for (const OdString& root : roots)
  {
    // Each root takes the same form as the path; a root reached through a link would otherwise not
    // match a real path. A root that cannot be resolved comes back empty and is skipped, so with
    // no usable root the result is false.
    std::string folder = form(odStringToUtf8(root));
    if (folder.empty())
      continue;
    if (folder.back() != '/')
      folder += '/';
    if (insideFolder(path, folder))
      return true;
  }
  return false;
}

bool MyServices::namesInsideRoots(const std::string& candidate) const
{
  const std::string path = lexicalPath(candidate);
  if (!path.empty() && insideRoots(path, lexicalPath))
    return true;
  traceString("Outside the search folders", candidate);
  return false;
}

// Returns the real path, not the candidate; findFile relies on that when it checks a remembered
// hit with lstat. stat follows links, so a link to a file passes the first test and is then judged
// by where it leads.
OdString MyServices::confined(const std::string& candidate) const
{
  struct stat info;
  if (candidate.empty() || ::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return OdString();
  const std::string real = realPath(candidate);
  if (real.empty())
    return OdString();
  if (insideRoots(real, realPath))
    return utf8ToOdString(real);
  traceString("Outside the search folders", candidate);
  return OdString();
}

// The name is tried as it stands and, when it holds neither ".shx" nor ".ttf", again with ".ttf"
// appended: "arial", then "arial.ttf". An answer counts only if it is a regular file this process
// can read.
OdString MyServices::systemFont(const OdString& base, const std::string& lowerBase) const
{
  OdDbFontServicesPtr fonts = OdDbFontServices::cast(odrxSysRegistry()->getAt(OdString(L"OdDbFontServices")).get());
  if (fonts.isNull())
    return OdString();
  std::vector<OdString> names{base};
  if (lowerBase.find(".shx") == std::string::npos && lowerBase.find(".ttf") == std::string::npos)
    names.push_back(base + L".ttf");
  for (const OdString& name : names)
  {
    const OdString path = fonts->getFontFilePath(name, const_cast<MyServices*>(this));
    struct stat info;
    if (!path.isEmpty() && ::stat(odStringToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(odStringToUtf8(path).c_str(), R_OK) == 0)
      return path;
  }
  return OdString();
}

OdString MyServices::findFile(const OdString& fileName, OdDbDatabase* /*pDb*/,
                              OdDbBaseHostAppServices::FindFileHint hint)
{
  // The folders stay as they are for the whole search, and an answer is
  // remembered only for the folders it was found in.
  std::shared_lock<std::shared_mutex> folders(m_foldersMutex);
  // A traced run shows every search step, so it searches every time.
  if (fileName.isEmpty() || isTraceOn())
    return searchFile(fileName, hint);
  // A relative name, and a relative search folder, are found from the
  // working folder: an answer holds only for the working folder it was
  // found from. The database asking takes no part in the search.
  char workingFolder[PATH_MAX];
  if (::getcwd(workingFolder, sizeof workingFolder) == nullptr)
    return searchFile(fileName, hint);
  // The hint belongs to the key because it changes the answer: the folder search looks for "arial"
  // as "arial.ttf" with kTrueTypeFontFile and as "arial.shx" with kCompiledShapeFile.
  const FoundKey key(int(hint), fileName.c_str(), workingFolder);
  {
    // Searches share m_foldersMutex and so run side by side; the map they write needs its own
    // lock. It is released before the slow search below.
    std::lock_guard<std::mutex> lock(m_foundMutex);
    auto it = m_found.find(key);
    if (it != m_found.end())
    {
      // The answer is a real path: still a plain file (no link put in its
      // place) means still the file the search allowed.
      struct stat info;
      if (::lstat(odStringToUtf8(it->second).c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return it->second;
      m_found.erase(it);
    }
  }
  const OdString hit = searchFile(fileName, hint);
  if (!hit.isEmpty())
  {
    // Two threads may have searched for the same name at once; emplace keeps the first entry and
    // ignores the second.
    std::lock_guard<std::mutex> lock(m_foundMutex);
    m_found.emplace(key, hit);
  }
  return hit;
}

OdString MyServices::searchFile(const OdString& fileName, OdDbBaseHostAppServices::FindFileHint hint) const
{
  if (fileName.isEmpty())
    return fileName;
  std::string lower = odStringToUtf8(fileName);
  toLowerCase(lower);
  if (lower == ".ttf" || lower == ".shx")
    return OdString();
  std::wstring text = fileName.c_str();
  // In "txt.shx.shx" the match is at index 3; erasing four characters leaves "txt.shx". The loop
  // repeats until no doubled ending is left, so three in a row also shrink to one.
  for (size_t at; (at = text.find(L".shx.shx")) != std::wstring::npos;)
    text.erase(at, 4);
  for (size_t at; (at = text.find(L".SHX.SHX")) != std::wstring::npos;)
    text.erase(at, 4);
  OdString name(text.c_str());
  const OdString support = supportFile(name);
  if (!support.isEmpty())
    return support;
  // Windows folders of the drawing's author. The file part keeps its "\":
  // there it begins a "\U+" code of the name's own characters.
  const int sep = lastSeparatorPosition(name);
  if (sep >= 0)
  {
    if (m_repo)
      name = filePart(name);
    else
    {
      OdString folder = name.left(sep + 1);
      folder.replace(L'\\', L'/');
      name = folder + name.mid(sep + 1);
    }
  }
  // In repository mode the name as given is not tried in this step. Otherwise it is tried as it
  // stands, then in the drawing's folder unless it is absolute. A miss is not the end: the search
  // goes on below.
  if (!m_repo)
  {
    OdString hit = trial(name);
    if (hit.isEmpty() && !m_drawingFolder.isEmpty() && name.c_str()[0] != L'/')
    {
      OdString inFolder = m_drawingFolder;
      joinPath(inFolder, name);
      hit = trial(inFolder);
    }
    if (!hit.isEmpty())
      return hit;
  }
  traceMessage("-------------------------------------");
  // A relative name ("./", "../") keeps its folders and is joined onto each
  // search folder below; any other is looked for by its file part.
  const bool relative = !m_repo && name.c_str()[0] == L'.';
  OdString base = relative ? name : filePart(name);
  if (!hasExtension(base))
  {
    if (hint == OdDbBaseHostAppServices::kTrueTypeFontFile)
      base += L".ttf";
    else if (hint == OdDbBaseHostAppServices::kCompiledShapeFile)
      base += L".shx";
  }
  auto found = [](const char* how, const OdString& hit) {
    traceOdString(how, hit);
    traceOdString("File Found", hit);
    return hit;
  };
  traceOdString("Checking File", base);
  {
    // The name as the drawing's own code page would spell it.
    const std::string utf8 = odStringToUtf8(base);
    const std::string latin = utf8ToLatin1(utf8);
    traceString("Checking File", latin);
    // When the conversion changed nothing, the name goes through trial. Otherwise confined gets
    // the converted bytes directly, because trial would spell an OdString as UTF-8 again.
    const OdString hit = latin == utf8 ? trial(base) : confined(latin);
    if (!hit.isEmpty())
    {
      traceOdString("File Found", hit);
      return hit;
    }
  }
  traceOdString("File Not Found", base);
  std::string lowerBase = odStringToUtf8(base);
  toLowerCase(lowerBase);
  // A relative name joined onto a folder is taken as its text says, and only
  // when that still lies in one of the search folders.
  auto joined = [&](const OdString& folder, OdString& candidate) {
    candidate = folder;
    joinPath(candidate, base);
    if (!relative)
      return true;
    // Folder "/a/b/" and base "../../c.shx": joinPath resolves the first step to "/a/../c.shx",
    // normalizing gives "/c.shx", and the candidate is refused unless a root covers it.
    std::string path = std::filesystem::path(odStringToUtf8(candidate)).lexically_normal().string();
    candidate = utf8ToOdString(path);
    return namesInsideRoots(path);
  };
  // A font hint settles the matter whatever the extension. Otherwise the extension decides, and a
  // name with none of the known ones is looked for both as a reference and as a font, references
  // first.
  const bool fontHint = hint == OdDbBaseHostAppServices::kFontFile ||
                        hint == OdDbBaseHostAppServices::kCompiledShapeFile ||
                        hint == OdDbBaseHostAppServices::kTrueTypeFontFile;
  bool reference = false, font = fontHint;
  if (!fontHint)
  {
    for (const char* ext : {".dwg", ".dxf", ".dgn", ".jpg", ".jpeg", ".png", ".tif", ".gif", ".bmp"})
      reference = reference || lowerBase.find(ext) != std::string::npos;
    if (!reference)
      font = lowerBase.find(".shx") != std::string::npos || lowerBase.find(".ttf") != std::string::npos;
    if (!reference && !font)
    {
      traceMessage("*** No extension found");
      reference = font = true;
    }
  }
  // The drawing's folder comes last, so a folder from the list wins when both hold the file.
  std::vector<OdString> referenceFolders = m_xrefPaths;
  if (!m_drawingFolder.isEmpty())
    referenceFolders.push_back(m_drawingFolder);
  if (reference)
  {
    for (const OdString& folder : referenceFolders)
    {
      OdString candidate;
      if (!joined(folder, candidate))
        continue;
      traceOdString("Checking newPath", candidate);
      const std::string utf8 = odStringToUtf8(candidate);
      OdString hit = trial(candidate);
      if (hit.isEmpty())
      {
        // The same name as it would be spelt in the drawing's own code page.
        traceString("Checking nPath as UTF8", utf8);
        traceOdString("Checking nPath as Unicode", candidate);
        const std::string latin = utf8ToLatin1(utf8);
        if (latin != utf8)
          hit = confined(latin); // the bytes as a Latin-1 file system holds them
      }
      // A name without a drawing extension gets each one in turn: "plan" is tried as "plan.dwg",
      // "plan.dxf" and "plan.dgn". This happens per folder, so "plan.dxf" in the first folder
      // beats "plan.dwg" in the second.
      if (hit.isEmpty() && lowerBase.find(".dwg") == std::string::npos &&
          lowerBase.find(".dxf") == std::string::npos && lowerBase.find(".dgn") == std::string::npos)
      {
        for (const wchar_t* ext : {L".dwg", L".dxf", L".dgn"})
          if (hit.isEmpty())
            hit = trial(candidate + ext);
      }
      if (!hit.isEmpty())
        return found("Found XRef", hit);
    }
  }
  if (font)
  {
    std::vector<OdString> fontFolders = m_fontPaths;
    if (!m_drawingFolder.isEmpty())
      fontFolders.push_back(m_drawingFolder);
    traceInt("Font Path Count", static_cast<int>(fontFolders.size()));
    int position = 0;
    for (const OdString& folder : fontFolders)
    {
      traceInt("Check Font Path Item #", ++position);
      traceOdString("   Path", folder);
      OdString candidate;
      if (!joined(folder, candidate))
        continue;
      traceOdString("Checking", candidate);
      OdString hit = trial(candidate);
      // A bare name is tried with ".shx" before ".ttf" in each folder. Folder order counts for
      // more than the extension: "a.ttf" in the first folder beats "a.shx" in the second.
      if (hit.isEmpty() && lowerBase.find(".shx") == std::string::npos && lowerBase.find(".ttf") == std::string::npos)
      {
        hit = trial(candidate + L".shx");
        if (hit.isEmpty())
        {
          hit = trial(candidate + L".ttf");
          if (!hit.isEmpty())
            return found("Found TTF Font", hit);
        }
      }
      if (!hit.isEmpty())
        return found("Found Font", hit);
    }
    // Fonts installed on the system, by bare file name only: the folder a
    // drawing names never reaches this search.
    const OdString hit = systemFont(base, lowerBase);
    if (!hit.isEmpty())
      return found("Found Font", hit);
  }
  traceOdString("File Not Found", fileName);
  return OdString();
}
