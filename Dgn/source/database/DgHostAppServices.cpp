#include "DgHostAppServices.h"

#include <sys/stat.h>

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
  m_warnings.push_back(message);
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
}

namespace
{
// A name that stays inside whatever folder it is joined to: relative, no
// empty, "." or ".." segment, no drive or backslash tricks.
bool isContainedName(const std::wstring& name)
{
  if (name.empty() || name[0] == L'/' || name.find(L'\\') != std::wstring::npos ||
      name.find(L':') != std::wstring::npos || name.find(L'\0') != std::wstring::npos)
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

bool isRegularFile(const std::wstring& path)
{
  struct stat st;
  return ::stat(OdAnsiString(OdString(path)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

OdString OdDgHostAppServices::findFile(const OdString& fileName, const OdDgDatabase* database, FindFileHint) const
{
  std::wstring name = fileName.toStdWString();
  // Referenced files are often stored with the path they had on the
  // author's machine: only the last segment is looked up here.
  const std::size_t cut = name.find_last_of(L"/\\");
  if (cut != std::wstring::npos && (name[0] == L'/' || name.find(L'\\') != std::wstring::npos ||
                                    (name.size() > 1 && name[1] == L':')))
    name = name.substr(cut + 1);
  if (!isContainedName(name))
    return OdString();
  std::vector<std::wstring> folders;
  if (database)
  {
    const std::wstring dgn = database->getFilename().toStdWString();
    const std::size_t slash = dgn.find_last_of(L'/');
    folders.push_back(slash == std::wstring::npos ? std::wstring(L".") : dgn.substr(0, slash));
  }
  for (const OdString& f : m_folders)
    if (!f.isEmpty())
      folders.push_back(f.toStdWString());
  for (std::wstring folder : folders)
  {
    while (folder.size() > 1 && folder.back() == L'/')
      folder.pop_back();
    const std::wstring candidate = folder + L"/" + name;
    if (isRegularFile(candidate))
      return OdString(candidate);
  }
  return OdString();
}

OdDgHostAppServicesPtr odDgCreateHostAppServices()
{
  return OdDgHostAppServicesPtr(new OdRxObjectImpl<OdDgHostAppServices>(), kOdRxAttach);
}
