/*
 * Fills and serves the process-wide table of resource fonts, one slot for a font number. A host
 * object supplies file names and the file search; loadFiles puts the records read into fontData,
 * and registerFont then creates the shared font and copies its name to fontNames. reload starts
 * from empty slots and finishes by making sure the fast font has one, while addResourceFile and
 * addResourceFonts add to what is there. Changes of names raise a generation counter, by which
 * holders of a font found by name notice that it may be stale.
 */
#include "rsc/DgRscFontMap.h"

#include <atomic>

#include "database/DgHostAppServices.h"
#include "OdRxObjectImpl.h"
#include "rsc/RscFont.h"

namespace
{
OdDgRscFontMapPtr& instance()
{
  // Never destroyed: a module stop run by a static destructor at exit
  // still releases it.
  static auto* map = new OdDgRscFontMapPtr();
  return *map;
}

std::atomic<unsigned> g_generation{0};

void changed()
{
  // The release pairs with the acquire in generation(): a thread that sees the new number also
  // sees what was written before it was raised.
  g_generation.fetch_add(1, std::memory_order_release);
}

OdDgRscFontMap* createIfAbsent()
{
  if (instance().isNull())
    instance() = OdRxObjectImpl<OdDgRscFontMap>::createObject();
  return instance().get();
}
} // namespace

// The names are taken over once, here; settings changed in the services later do not reach this
// object.
OdDgRscFontHost::OdDgRscFontHost(const OdDgHostAppServices* services) : m_services(services)
{
  if (!services)
    return;
  // A host that names no fast font keeps the built-in one's name.
  const OdString fast = services->getFastFont();
  if (!fast.isEmpty())
    m_fastFontName = fast;
  m_resourceFile = services->getResourceFileName();
  services->getResourceFiles(m_symbolFiles);
}

void OdDgRscFontHost::getSymbolResourceFiles(std::vector<OdString>& files) const
{
  files.insert(files.end(), m_symbolFiles.begin(), m_symbolFiles.end());
}

OdString OdDgRscFontHost::findFile(const OdString& name) const
{
  // Without services no file is found, so loadFiles notes the names but reads nothing.
  if (!m_services || name.isEmpty())
    return OdString();
  return m_services->findFile(name, nullptr, OdDgHostAppServices::kSHXFont);
}

void OdDgRscFontHost::warning(const OdString& message) const
{
  if (m_services)
    const_cast<OdDgHostAppServices*>(m_services)->warning(message);
}

// Only grows the tables. It must run before registerFont or a direct write to a slot, since
// neither checks the index.
void OdDgRscFontMap::ensureSlots()
{
  if (fontData.size() < kFontSlots)
    fontData.resize(kFontSlots);
  if (fontNames.size() < kFontSlots)
    fontNames.resize(kFontSlots);
}

void OdDgRscFontMap::registerFont(std::size_t number)
{
  // The shared font is found by name: if one of that name exists already it is kept, and this
  // record's strokes are not used for it.
  getRscFont(fontData[number]);
  fontNames[number] = fontData[number].name;
  changed();
}

void OdDgRscFontMap::addResourceFonts(const OdDgRscFontHost* host)
{
  addFastFont(createIfAbsent(), host);
}

bool OdDgRscFontMap::addResourceFile(const OdString& path, const OdDgRscFontHost* host)
{
  OdDgRscFontMap* map = createIfAbsent();
  map->ensureSlots();
  return loadFiles(map, {path}, host);
}

void OdDgRscFontMap::loadResourceFonts(const OdDgRscFontHost* host)
{
  // While no file could be read noFileFonts stays true, so the next call tries the files again.
  if (hasFileFonts())
    return;
  reload(createIfAbsent(), host);
}

bool OdDgRscFontMap::needsLoading(const OdDgRscFontHost* host)
{
  if (instance().isNull() || !host)
    return true;
  std::vector<OdString> names{host->getResourceFileName()};
  host->getSymbolResourceFiles(names);
  // loadedFiles holds the names tried, found or not, so a file that is missing does not ask for
  // loading again and again.
  for (const OdString& name : names)
    if (!instance()->loadedFiles.count(name))
      return true;
  return false;
}

void OdDgRscFontMap::releaseInstance()
{
  // The shared fonts live in a table of their own (RscFont.cpp) and are not dropped here.
  instance().release();
  changed();
}

bool OdDgRscFontMap::hasFileFonts()
{
  return !instance().isNull() && !instance()->noFileFonts;
}

bool OdDgRscFontMap::isAbsent()
{
  return instance().isNull();
}

OdString OdDgRscFontMap::getFontName(OdUInt32 number)
{
  if (instance().isNull() || number >= instance()->fontNames.size())
    return OdString();
  return instance()->fontNames[number];
}

void OdDgRscFontMap::setFontName(OdUInt32 number, const OdString& name)
{
  if (instance().isNull() || number >= instance()->fontNames.size())
    return;
  // The record in fontData keeps its own name; only the name returned by getFontName changes.
  instance()->fontNames[number] = name;
  changed();
}

unsigned OdDgRscFontMap::generation()
{
  return g_generation.load(std::memory_order_acquire);
}

const OdRscFontData* OdDgRscFontMap::getFontData(OdUInt32 number)
{
  if (instance().isNull() || number >= instance()->fontData.size())
    return nullptr;
  // The pointer leads into the map's own table: do not keep it across a reload or release.
  return &instance()->fontData[number];
}

void OdDgRscFontMap::addFastFont(OdDgRscFontMap* map, const OdDgRscFontHost* host)
{
  if (!map || !host)
    return;
  map->ensureSlots();
  const OdString fast = host->getFastFontName();
  // Nothing is done when a slot has the fast font's name already, whatever its number, so repeated
  // calls add it once.
  for (const OdRscFontData& data : map->fontData)
    if (data.name == fast)
      return;
  OdRscFontData data;
  initFastFontData(data);
  data.name = fast;
  if (data.fontNumber < kFontSlots)
  {
    map->fontData[data.fontNumber] = data;
    map->registerFont(data.fontNumber);
  }
}

bool OdDgRscFontMap::loadFiles(OdDgRscFontMap* map, const std::vector<OdString>& names,
                               const OdDgRscFontHost* host)
{
  bool result = false;
  map->ensureSlots();
  for (const OdString& name : names)
  {
    // Noted before the search, because needsLoading asks which names were tried.
    map->loadedFiles.insert(name);
    const OdString path = host ? host->findFile(name) : OdString();
    if (path.isEmpty())
      continue;
    std::vector<OdRscFontData> fonts;
    if (!readRscFontFile(path, fonts))
      continue;
    map->noFileFonts = false;
    result = true;
    // A later file replaces fonts of the same number from earlier ones; numbers from 256 up have
    // no slot and are passed over.
    for (const OdRscFontData& font : fonts)
      if (font.fontNumber < kFontSlots)
      {
        map->fontData[font.fontNumber] = font;
        map->registerFont(font.fontNumber);
      }
  }
  return result;
}

void OdDgRscFontMap::reload(OdDgRscFontMap* map, const OdDgRscFontHost* host)
{
  changed();
  map->loadedFiles.clear();
  map->fontNames.assign(kFontSlots, OdString());
  map->fontData.assign(kFontSlots, OdRscFontData());
  const OdString fast = host ? host->getFastFontName() : OdString(L"CHAR_FAST_FONT");
  const bool a = loadFiles(map, {host ? host->getResourceFileName() : OdString()}, host);
  std::vector<OdString> symbolFiles;
  if (host)
    host->getSymbolResourceFiles(symbolFiles);
  // Read after the main resource file, so symbol files win where both have a font of one number.
  const bool b = loadFiles(map, symbolFiles, host);

  OdRscFontData fastData;
  initFastFontData(fastData);
  fastData.name = fast;
  if (a || b)
  {
    bool named = false;
    int firstFree = -1;
    for (std::size_t n = 0; n < kFontSlots; ++n)
    {
      if (!map->fontData[n].name.isEmpty())
      {
        named = named || map->fontData[n].name == fast;
        map->registerFont(n);
      }
      else if (firstFree < 0)
        firstFree = int(n);
    }
    if (!named)
    {
      // The fast font goes to slot 127, or to the lowest free slot if 127 is taken: with 0 to 127
      // in use it gets 128. When all 256 slots are taken, the font in 127 stays and is renamed
      // instead, so a lookup of the fast name still succeeds.
      std::size_t k = kFastFontNumber;
      if (!map->fontData[k].name.isEmpty() && firstFree >= 0)
        k = std::size_t(firstFree);
      if (!map->fontData[k].name.isEmpty())
        map->fontData[k].name = fast;
      else
        map->fontData[k] = fastData;
      map->registerFont(k);
    }
    return;
  }
  // No file was read: the map holds the built-in fast font alone.
  map->fontNames.assign(kFontSlots, OdString());
  map->fontData.assign(kFontSlots, OdRscFontData());
  map->fontData[kFastFontNumber] = fastData;
  map->registerFont(kFastFontNumber);
}
