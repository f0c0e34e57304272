#include "textstyles/DgnTextStyles.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "OdError.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "text/DgTextExtensions.h"
#include "text/DgTextTableClasses.h"

namespace TD_DGN_IMPORT
{
namespace
{
const OdUInt32 kResourceFontType = 5;
const int kMaxFontNameLength = 64;

bool endsWithShx(const OdString& name)
{
  if (name.getLength() <= 4)
    return false;
  OdString tail = name.right(4);
  tail.makeUpper();
  return tail == OdString(L".SHX");
}

// The private folder of this process and the files written into it; they
// are removed when the process ends.
struct ShxFolder
{
  std::mutex mutex;
  std::string path; // with a closing "/"
  std::vector<std::string> files;
};

ShxFolder& shxFolder()
{
  static ShxFolder* folder = [] {
    ShxFolder* f = new ShxFolder;
    std::atexit([] {
      ShxFolder& s = shxFolder();
      std::lock_guard<std::mutex> lock(s.mutex);
      for (const std::string& file : s.files)
        ::unlink(file.c_str());
      if (!s.path.empty())
        ::rmdir(s.path.c_str());
    });
    return f;
  }();
  return *folder;
}

// Makes the private folder inside `base` (the temporary folder when empty)
// once; empty when it cannot be made.
std::string privateFolder(const OdString& base)
{
  ShxFolder& s = shxFolder();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.path.empty())
    return s.path;
  std::string root = base.toUtf8();
  for (char& c : root)
    if (c == '\\')
      c = '/';
  const char* tmp = std::getenv("TMPDIR");
  const std::string temporary = tmp && *tmp ? tmp : "/tmp";
  // The folder asked for first; a folder that cannot take ours (missing,
  // read-only) leaves the temporary one.
  for (std::string at : {root, temporary})
  {
    if (at.empty())
      continue;
    if (at.back() != '/')
      at += '/';
    std::string pattern = at + "dgnshx-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()))
    {
      s.path = std::string(buf.data()) + "/";
      return s.path;
    }
  }
  return std::string();
}

void rememberWritten(const std::string& file)
{
  ShxFolder& s = shxFolder();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.files.push_back(file);
}

bool writtenEarlier(const std::string& file)
{
  ShxFolder& s = shxFolder();
  std::lock_guard<std::mutex> lock(s.mutex);
  return std::find(s.files.begin(), s.files.end(), file) != s.files.end();
}

// The services of a run find the fonts of the private folder; each run has
// services of its own, so a file an earlier run wrote needs its folder on
// this run's list as well.
void searchFolder(OdDgHostAppServices* services, const std::string& dir)
{
  if (!services)
    return;
  std::vector<OdString> paths;
  services->getFontPaths(paths);
  const OdString dirPath(dir.c_str());
  if (std::find(paths.begin(), paths.end(), dirPath) == paths.end())
  {
    paths.push_back(dirPath);
    services->setFontPaths(paths);
  }
}

bool knownFontName(const OdString& name)
{
  const OdUInt32 n = getFontNameCount();
  for (OdUInt32 i = 0; i < n; ++i)
    if (getFontName(i) == name)
      return true;
  return false;
}
} // namespace

bool addFontName(const OdString& fontName)
{
  if (fontName.isEmpty() || knownFontName(fontName))
    return false;
  DgnImportContext* c = currentImportContext();
  if (!c)
    return false;
  try
  {
    c->fontNames.push_back(fontName);
  }
  catch (const std::bad_alloc&)
  {
    throw OdError(eOutOfMemory);
  }
  return true;
}

bool isSafeFontBaseName(const OdString& fontName)
{
  const int n = fontName.getLength();
  if (n == 0 || n > kMaxFontNameLength || fontName.getAt(0) == L'.')
    return false;
  for (int i = 0; i < n; ++i)
  {
    const wchar_t c = fontName.getAt(i);
    const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L' ' ||
                    c == L'_' || c == L'-' || c == L'+' || c == L'(' || c == L')' || c == L'.';
    if (!ok)
      return false;
  }
  return fontName.find(L"..") < 0;
}

void ensureShxFontFile(const OdString& fontName, OdDgDatabase* dgnDb, OdDgHostAppServices* services,
                       const OdString& folder)
{
  if (!dgnDb)
    return;
  const OdDgFontTablePtr table = dgnDb->getFontTable();
  if (table.isNull())
    return;
  // Handled once per import, whatever the outcome: a font that cannot be
  // written is not tried again for every text.
  if (fontName.isEmpty() || knownFontName(fontName))
    return;
  addFontName(fontName);
  if (endsWithShx(fontName))
    return;
  const OdDgFontTableRecordPtr entry = table->getFontByName(fontName);
  if (entry.isNull() || entry->getType() != kResourceFontType)
    return;
  const OdString file = fontName + L".shx";
  if (services && !services->findFile(file, nullptr, OdDgHostAppServices::kSHXFont).isEmpty())
    return;
  // Only a name that stays one file inside the private folder is written.
  if (!isSafeFontBaseName(fontName))
    return;
  const std::string dir = privateFolder(folder);
  if (dir.empty())
    return;
  const std::string target = dir + file.toUtf8();
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0)
  {
    // Never over a file; one this process wrote is the font itself.
    if (writtenEarlier(target))
      searchFolder(services, dir);
    return;
  }
  OdRxObjectPtr x(table->queryX(OdDgFontTablePE::desc()), kOdRxAttach);
  if (x.isNull() || !x->isKindOf(OdDgFontTablePE::desc()))
    return;
  const OdString path(target.c_str());
  if (!static_cast<const OdDgFontTablePE*>(x.get())->saveRscFontAsShx(table.get(), fontName, path))
    return;
  rememberWritten(target);
  searchFolder(services, dir);
}

OdString makeShxFontFolder(const OdString& folder)
{
  return OdString(privateFolder(folder).c_str());
}

OdString shxFontFolder()
{
  ShxFolder& s = shxFolder();
  std::lock_guard<std::mutex> lock(s.mutex);
  return OdString(s.path.c_str());
}
} // namespace TD_DGN_IMPORT
