#include "materials/DgMaterialFileSearch.h"

#include <string>
#include <vector>

#include "database/DgHostAppServices.h"
#include "OdFileStream.h"
#include "OdRxSystemServices.h"

namespace
{
std::wstring slashed(const OdString& name)
{
  std::wstring text = name.toStdWString();
  for (wchar_t& ch : text)
    if (ch == L'\\')
      ch = L'/';
  return text;
}

// The name's parts, or empty when one of them would leave the folder or
// the name is absolute (a leading "/" or a drive letter).
std::wstring relativeInside(const std::wstring& name)
{
  if (name.empty() || name[0] == L'/' || (name.size() > 1 && name[1] == L':'))
    return std::wstring();
  std::size_t start = 0;
  for (;;)
  {
    const std::size_t end = name.find(L'/', start);
    const std::wstring part = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (part.empty() || part == L"." || part == L"..")
      return std::wstring();
    if (end == std::wstring::npos)
      return name;
    start = end + 1;
  }
}

std::wstring lastPart(const std::wstring& name)
{
  const std::size_t slash = name.find_last_of(L'/');
  return relativeInside(slash == std::wstring::npos ? name : name.substr(slash + 1));
}

OdString inFolders(const std::vector<OdString>& folders, const std::wstring& relative)
{
  if (relative.empty())
    return OdString();
  for (const OdString& folder : folders)
  {
    std::wstring path = folder.toStdWString();
    if (path.empty())
      continue;   // "" + "/" + name would be the root's
    if (path.back() != L'/')
      path += L'/';
    path += relative;
    if (odrxSystemServices()->accessFile(OdString(path), OdFileMode::kFileRead))
      return OdString(path);
  }
  return OdString();
}

// Without host services nothing is found: the callers open what they are
// answered, and the name as given comes from the drawing, so handing it back
// would open a path no folder search allowed (absolute, or leaving the
// folders through "..").
OdString byHost(const OdDgHostAppServices* services, const OdDgDatabase* database, const OdString& name)
{
  if (!services || name.isEmpty())
    return OdString();
  return services->findFile(name, database, OdDgHostAppServices::kDefault);
}
} // namespace

OdString findPaletteFile(const OdDgHostAppServices* services, const OdDgDatabase* database, const OdString& name)
{
  const OdString found = byHost(services, database, name);
  if (!services || !found.isEmpty())
    return found;
  std::vector<OdString> folders;
  services->getPaletteFolders(folders);
  return inFolders(folders, lastPart(slashed(name)));
}

OdString findTextureFile(const OdDgHostAppServices* services, const OdDgDatabase* database, const OdString& name)
{
  const OdString found = byHost(services, database, name);
  if (!services || !found.isEmpty())
    return found;
  const std::wstring given = slashed(name);
  std::vector<OdString> folders;
  services->getTextureFolders(folders);
  OdString path = inFolders(folders, lastPart(given));
  if (!path.isEmpty())
    return path;
  services->getExtraTextureFolders(folders);
  return inFolders(folders, relativeInside(given));
}
