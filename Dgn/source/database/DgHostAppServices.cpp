#include "DgHostAppServices.h"

#include <cstdlib>
#include <cwctype>
#include <sys/stat.h>
#include <unistd.h>

#include "DgDatabase.h"
#include "DgRxEvent.h"
#include "OdAnsiString.h"

OdDgDatabasePtr OdDgHostAppServices::createDatabase()
{
  OdDgDatabasePtr db(new OdRxObjectImpl<OdDgDatabase>(this), kOdRxAttach);
  if (OdDgRxEventPtr events = odDgRxEvent())
    events->fire([&](OdDgRxEventReactor* r) { r->databaseCreated(db.get()); });
  return db;
}

void OdDgHostAppServices::warning(const OdString& message)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // A damaged file can say the same thing for every record: the list keeps
  // a bounded number and counts the rest in its last entry.
  if (m_warnings.size() < kMaxWarnings)
    m_warnings.push_back(message);
  else
  {
    ++m_droppedWarnings;
    m_warnings.back() = OdString(std::to_string(m_droppedWarnings + 1) + " further warnings", CP_UTF_8);
  }
}

std::vector<OdString> OdDgHostAppServices::warnings() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_warnings;
}

void OdDgHostAppServices::clearWarnings()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_warnings.clear();
  m_droppedWarnings = 0;
}

void OdDgHostAppServices::setOption(OdUInt16 mask, bool on)
{
  if (mask)
    m_options = on ? static_cast<OdUInt16>(m_options | mask) : static_cast<OdUInt16>(m_options & ~mask);
  else if (on)
    m_options = 0;
}

int OdDgHostAppServices::numThreads(int purpose) const
{
  return purpose == kLoading ? m_loadThreads : purpose == kDisplay ? m_displayThreads : 0;
}

void OdDgHostAppServices::setNumThreads(int purpose, int count)
{
  if (count < 0)
    count = 0;
  if (purpose == kLoading)
    m_loadThreads = count;
  else if (purpose == kDisplay)
    m_displayThreads = count;
}

namespace
{
// Splits at "/" and keeps the name only when every segment is a plain
// name: no empty segment (which an absolute start or "//" makes), no "."
// and no "..".
bool isContained(const std::wstring& name)
{
  if (name.empty() || name.find(L'\0') != std::wstring::npos)
    return false;
  std::size_t start = 0;
  for (;;)
  {
    const std::size_t end = name.find(L'/', start);
    const std::wstring seg = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (seg.empty() || seg == L"." || seg == L"..")
      return false;
    if (end == std::wstring::npos)
      return true;
    start = end + 1;
  }
}

bool readable(const std::wstring& path)
{
  if (path.empty())
    return false;
  const OdAnsiString narrow{OdString(path)};
  struct stat st;
  return ::stat(narrow.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::access(narrow.c_str(), R_OK) == 0;
}

// folder + "/" + name, for a non-empty folder and a contained name.
std::wstring join(std::wstring folder, const std::wstring& name)
{
  if (folder.empty() || !isContained(name))
    return std::wstring();
  if (folder.back() != L'/')
    folder += L'/';
  return folder + name;
}
} // namespace

OdString OdDgHostAppServices::findFile(const OdString& fileName, const OdDgDatabase* database, FindFileHint hint) const
{
  std::wstring name = fileName.toStdWString();
  if (name.empty())
    return OdString();
  for (wchar_t& ch : name)
    if (ch == L'\\')
      ch = L'/';
  if (name.size() < 4 || name[name.size() - 4] != L'.')
  {
    if (hint == kTrueTypeFont)
      name += L".ttf";
    else if (hint == kSHXFont || hint == kSHXFile)
      name += L".shx";
  }
  if (name.size() > 1 && name[1] == L':')
    name = name.substr(2);
  // The name as stored may carry the folders of the machine that wrote the
  // file; beside the bare name only a relative path inside a searched
  // folder is tried.
  while (!name.empty() && name[0] == L'/')
    name = name.substr(1);
  const std::size_t slash = name.find_last_of(L'/');
  const std::wstring bare = slash == std::wstring::npos ? name : name.substr(slash + 1);
  const std::wstring full = name;
  if (!isContained(bare))
    return OdString();

  std::wstring dgnFolder;
  if (database)
  {
    std::wstring dgn = database->getFilename().toStdWString();
    for (wchar_t& ch : dgn)
      if (ch == L'\\')
        ch = L'/';
    const std::size_t cut = dgn.find_last_of(L'/');
    dgnFolder = cut == std::wstring::npos ? std::wstring() : dgn.substr(0, cut + 1);
  }
  auto found = [](const std::wstring& candidate) { return readable(candidate); };

  if (!dgnFolder.empty() && (hint == kImageFile || hint == kReferenceFile))
  {
    std::vector<std::wstring> candidates = {join(dgnFolder, bare)};
    if (hint == kReferenceFile)
      candidates.push_back(join(dgnFolder, bare + L".dgn"));
    candidates.push_back(join(dgnFolder, full));
    if (hint == kReferenceFile)
      candidates.push_back(join(dgnFolder, full + L".dgn"));
    for (const std::wstring& c : candidates)
      if (found(c))
        return OdString(c);
    return OdString();
  }

  if (const char* env = std::getenv("ZIV_DG"))
  {
    const std::wstring value = OdString(env).toStdWString();
    std::size_t start = 0;
    for (;;)
    {
      const std::size_t end = value.find(L':', start);
      const std::wstring segment = value.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
      // An empty segment would make "/" + name: the root is no search folder.
      const std::wstring c = join(segment, bare);
      if (found(c))
        return OdString(c);
      if (end == std::wstring::npos)
        break;
      start = end + 1;
    }
  }

  if (hint == kTrueTypeFont)
  {
    for (const OdString& p : m_fontPaths)
    {
      const std::wstring c = join(p.toStdWString(), bare);
      if (found(c))
        return OdString(c);
    }
    return OdString();
  }

  if (!dgnFolder.empty())
  {
    const std::wstring c = join(dgnFolder, bare);
    if (found(c))
      return OdString(c);
  }

  if (hint == kSHXFont && bare.size() > 3)
  {
    std::wstring ext = bare.substr(bare.size() - 4);
    for (wchar_t& ch : ext)
      ch = static_cast<wchar_t>(std::towupper(ch));
    if (ext == L".SHX")
      for (const OdString& p : m_fontPaths)
      {
        const std::wstring c = join(p.toStdWString(), bare);
        if (found(c))
          return OdString(c);
      }
  }
  return OdString();
}

OdString OdDgHostAppServices::findInFolders(const OdString& fileName, const std::vector<OdString>& folders)
{
  std::wstring name = fileName.toStdWString();
  for (wchar_t& ch : name)
    if (ch == L'\\')
      ch = L'/';
  const std::size_t slash = name.find_last_of(L'/');
  const std::wstring bare = slash == std::wstring::npos ? name : name.substr(slash + 1);
  for (const OdString& folder : folders)
  {
    const std::wstring c = join(folder.toStdWString(), bare);
    if (readable(c))
      return OdString(c);
  }
  return OdString();
}

OdDgHostAppServicesPtr odDgCreateHostAppServices()
{
  return OdDgHostAppServicesPtr(new OdRxObjectImpl<OdDgHostAppServices>(), kOdRxAttach);
}
