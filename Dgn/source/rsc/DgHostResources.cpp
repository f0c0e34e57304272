// The resource fonts and line styles of the host's resource files: loaded
// when the services make a database, reloaded, released and added to on
// the host's request.
#include <mutex>
#include <vector>

#include "database/DgDatabaseHooks.h"
#include "database/DgHostAppServices.h"
#include "rsc/DgLineStyleRscMap.h"
#include "rsc/DgRscFontMap.h"
#include "rsc/RscFont.h"

namespace
{
// The fonts of the map are objects of the resource font class: a run that
// has not registered it gets it registered here for good.
void ensureRscFontClass()
{
  if (OdRscFont::desc())
    return;
  static std::once_flag registered;
  std::call_once(registered, [] { odDgInitRscFontClass(); });
}

// A database made over services loads the fonts of their resource files
// when the map has not been asked for all of them yet; a map that already
// holds fonts of a file stays as it is until it is dropped.
void loadResourceFontMap(const OdDgHostAppServices& services)
{
  ensureRscFontClass();
  const OdDgRscFontHost fonts(&services);
  if (OdDgRscFontMap::needsLoading(&fonts))
    OdDgRscFontMap::loadResourceFonts(&fonts);
}
// The process-wide resources follow the settings of the services the
// newest database is made by.
void loadResources(const OdDgHostAppServices& services)
{
  loadResourceFontMap(services);
  // A map made without files would stay empty: it waits for a host that
  // names some (its symbol font is built in a scratch database of its own).
  std::vector<OdString> files;
  services.getResourceFiles(files);
  if (!files.empty() && !odDgRscLineStyleMapExists())
    OdDgLineStyleDefRscMap::getInstance(&services, files);
}
} // namespace

void OdDgHostAppServices::resetResourceFonts() const
{
  ensureRscFontClass();
  OdDgRscFontMap::releaseInstance();
  const OdDgRscFontHost fonts(this);
  OdDgRscFontMap::loadResourceFonts(&fonts);
}

void OdDgHostAppServices::releaseResourceFonts() const
{
  ensureRscFontClass();
  OdDgRscFontMap::releaseInstance();
  const OdDgRscFontHost fonts(this);
  OdDgRscFontMap::addResourceFonts(&fonts);
}

void OdDgHostAppServices::releaseLineStyleResources() const
{
  odDgReleaseRscLineStyleMap();
}

void OdDgHostAppServices::reloadLineStyleResources() const
{
  odDgReleaseRscLineStyleMap();
  std::vector<OdString> files;
  getResourceFiles(files);
  OdDgLineStyleDefRscMap::getInstance(this, files);
}

bool OdDgHostAppServices::addResourceFontFile(const OdString& name) const
{
  const OdString path = findFile(name, nullptr, kDefault);
  if (path.isEmpty())
    return false;
  ensureRscFontClass();
  // The file found is the one read: the map's own font search might not
  // find the name.
  const OdDgRscFontHost fonts(this);
  return OdDgRscFontMap::addResourceFile(path, &fonts);
}

bool OdDgHostAppServices::addLineStyleFile(const OdString& name) const
{
  const OdString path = findFile(name, nullptr, kDefault);
  if (path.isEmpty())
    return false;
  std::vector<OdString> files;
  getResourceFiles(files);
  OdSmartPtr<OdDgLineStyleDefRscMap> map = OdDgLineStyleDefRscMap::getInstance(this, files);
  const OdUInt32 before = map->getDefinitionCount();
  map->readRscFile(path);
  return map->getDefinitionCount() > before;
}

void odDgRegisterResourceDatabaseHooks()
{
  odDgDatabaseHooks().loadResources = &loadResources;
}
