#include "rsc/DgLineStyleRscMap.h"

#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleShapeFont.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "rsc/RscFontData.h"

namespace
{
enum : OdUInt32
{
  kL8PS = 0x6C385053,
  kLsPS = 0x6C735053,
  kLsLS = 0x6C734C53,
  kLsLP = 0x6C734C50,
  kLsLC = 0x6C734C43,
  kLsNM = 0x6C734E4D
};

// Type index of an RSC directory's type code: the five resource kinds, 0
// for none, -1 for anything else (the name table included).
int rscTypeIndex(OdUInt32 code)
{
  switch (code)
  {
  case kL8PS: return 1;
  case kLsPS: return 2;
  case kLsLS: return 3;
  case kLsLP: return 4;
  case kLsLC: return 5;
  case 0: return 0;
  default: return -1;
  }
}

int kindOfTypeIndex(int typeIndex)
{
  static const int kinds[6] = {0, 1, 1, 2, 4, 3};
  return typeIndex >= 1 && typeIndex <= 5 ? kinds[typeIndex] : 0;
}

// Line-style numbers continue over the whole run, also across rebuilt maps.
OdUInt32 g_nextNumber = 9;

OdDgLineStyleDefRscMapPtr& sharedMap()
{
  // Never destroyed: a module stop run by a static destructor at exit
  // still releases it.
  static auto* map = new OdDgLineStyleDefRscMapPtr();
  return *map;
}

std::string narrowName(const OdString& name)
{
  std::string out;
  for (int i = 0; i < name.getLength(); ++i)
  {
    const OdChar c = name.getAt(i);
    out.push_back(c < 256 ? char(c) : '?');
  }
  return out;
}

OdString wideName(const std::string& name)
{
  OdString out;
  for (unsigned char c : name)
    out += OdChar(c);
  return out;
}

std::string upperAscii(std::string s)
{
  for (char& c : s)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return s;
}
} // namespace

OdDgLineStyleDefRscMapPtr OdDgLineStyleDefRscMap::createObject()
{
  return OdRxObjectImpl<OdDgLineStyleDefRscMap>::createObject();
}

void OdDgLineStyleDefRscMap::readRscFile(const OdString& path)
{
  OdBinaryData bytes;
  if (!odDgReadRscFileBytes(path, bytes))
    return;
  readRscBytes(bytes.getPtr(), bytes.size(), path);
}

void OdDgLineStyleDefRscMap::readRscBytes(const OdUInt8* bytes, std::size_t size, const OdString& path)
{
  try
  {
    OdByteReader in(bytes, size);
    in.skip(64);
    in.skip(12);
    const OdUInt32 dirOffset = in.readU32();
    const OdUInt32 dirCount = in.readU32();
    const OdUInt32 version = in.readU32();
    if (version != 1 && version != 10 && version != 20)
      return;
    File file;
    in.seek(dirOffset);
    in.requireCount(dirCount, 24);
    file.directory.resize(dirCount);
    std::vector<std::pair<OdUInt32, OdUInt32>> tables(dirCount);
    for (OdUInt32 i = 0; i < dirCount; ++i)
    {
      in.skip(4);
      file.directory[i].typeCode = in.readU32();
      tables[i].first = in.readU32();
      tables[i].second = in.readU32();
      in.skip(8);
      if (file.directory[i].typeCode)
        file.typeIndex[file.directory[i].typeCode] = i;
    }
    // Each resource-table entry takes 32 bytes of its own: tables that
    // together claim more than the file are not believed.
    OdUInt64 claimed = 0;
    for (const auto& t : tables)
    {
      claimed += OdUInt64(t.first) * 32;
      if (claimed > size)
        throw OdError(eInvalidInput);
    }
    for (OdUInt32 i = 0; i < dirCount; ++i)
    {
      in.seek(tables[i].second);
      in.requireCount(tables[i].first, 32);
      std::vector<Resource>& resources = file.directory[i].resources;
      resources.resize(tables[i].first);
      for (Resource& r : resources)
      {
        in.skip(4);
        r.id = in.readU32();
        r.offset = in.readU32();
        r.size = in.readU32();
        in.skip(16);
      }
    }
    loadResources(in, file, path);
  }
  catch (const OdError&)
  {
    // What was loaded before the error stays; the rest of the file is lost.
  }
}

void OdDgLineStyleDefRscMap::loadResources(OdByteReader& in, const File& file, const OdString& path)
{
  const std::size_t first = m_definitions.size();
  for (auto& ids : m_idMaps)
    ids.clear();
  // Resources that share their bytes are read again for each entry; the
  // reading of one file may take a few times its size, not more.
  OdUInt64 budget = 8 * OdUInt64(in.size()) + 65536;
  for (OdUInt32 type : {kL8PS, kLsPS, kLsLS, kLsLC, kLsLP})
    loadResourcesOfType(in, file, type, budget);
  loadNames(in, file, path);
  resolveReferences(first);
}

void OdDgLineStyleDefRscMap::loadResourcesOfType(OdByteReader& in, const File& file, OdUInt32 typeCode,
                                                 OdUInt64& budget)
{
  auto found = file.typeIndex.find(typeCode);
  if (found == file.typeIndex.end())
    return;
  const int typeIndex = rscTypeIndex(typeCode);
  for (const Resource& r : file.directory[found->second].resources)
  {
    in.seek(r.offset);
    OdDgLineStyleResourcePtr resource = OdDgLineStyleResource::createByKind(kindOfTypeIndex(typeIndex));
    resource->readData(in, r.size);
    const OdUInt64 cost = std::max<OdUInt64>(resource->readExtent(), 32);
    if (cost > budget)
      throw OdError(eInvalidInput);
    budget -= cost;
    OdDgRscLineStyleDefPtr definition = OdRxObjectImpl<OdDgRscLineStyleDef>::createObject();
    definition->setResource(resource.get());
    m_definitions.push_back(definition);
    m_idMaps[typeIndex - 1][r.id] = OdUInt32(m_definitions.size() - 1);
  }
}

void OdDgLineStyleDefRscMap::loadNames(OdByteReader& in, const File& file, const OdString& path)
{
  auto found = file.typeIndex.find(kLsNM);
  if (found == file.typeIndex.end() || file.directory[found->second].resources.empty())
    return;
  in.seek(file.directory[found->second].resources.front().offset);
  const OdUInt32 version = in.readU32();
  if (version < 5 || version > 7)
    return;
  const OdUInt32 count = in.readU32();
  // Every entry takes at least 16 bytes, so a count beyond the file ends
  // with the file.
  for (OdUInt32 e = 0; e < count; ++e)
  {
    const OdUInt32 words = in.readU32();
    if (version == 7 && words != 7)
      break;
    // Fewer than two words leave nothing to skip and no way forward.
    if (words < 2)
      break;
    const OdUInt32 typeCode = in.readU32();
    const OdUInt32 id = in.readU32();
    in.requireCount(words - 2, 4);
    in.skip(std::size_t(words - 2) * 4);
    const OdUInt32 length = in.readU32();
    in.requireCount(length, 1);
    std::string name(reinterpret_cast<const char*>(in.current()), length);
    in.skip(length);
    // Padding to a multiple of 4, read byte by byte: files without padding
    // start their next entry where a padding byte was due.
    const OdUInt32 padding = (4 - length % 4) % 4;
    for (OdUInt32 p = 0; p < padding && !in.atEnd(); ++p)
    {
      if (in.peekU8() == (words & 0xFF) && in.canRead(4) && in.peekU32() == words)
        break;
      in.skip(1);
    }

    const int k = rscTypeIndex(typeCode);
    if (k >= 1 && k <= 5)
    {
      auto at = m_idMaps[k - 1].find(id);
      if (at == m_idMaps[k - 1].end())
        continue;
      m_definitions[at->second]->setName(wideName(name));
      m_nameIndex[name] = OdInt32(at->second);
      m_nameNumbers[name] = g_nextNumber++;
    }
    else
    {
      m_nameIndex[name] = OdInt32(id);
      m_nameNumbers[name] = id;
    }
    setRscFileName(wideName(name), path);
  }
}

bool OdDgLineStyleDefRscMap::findId(int typeIndex, OdInt32 id, OdUInt32& position) const
{
  if (typeIndex < 1 || typeIndex > 5)
    return false;
  auto at = m_idMaps[typeIndex - 1].find(OdUInt32(id));
  if (at == m_idMaps[typeIndex - 1].end() || at->second >= m_definitions.size())
    return false;
  position = at->second;
  return true;
}

void OdDgLineStyleDefRscMap::resolveReferences(std::size_t first)
{
  for (std::size_t i = first; i < m_definitions.size(); ++i)
  {
    OdDgLineStyleResource* resource = m_definitions[i]->getResource();
    if (!resource)
      continue;
    if (resource->getKind() == OdDgLineStyleResource::kCompound)
    {
      auto* compound = static_cast<OdDgCompoundLineStyleResource*>(resource);
      for (OdUInt32 c = 0; c < compound->getComponentsCount(); ++c)
      {
        OdDgCompoundComponentInfo component;
        compound->getComponent(c, component);
        const int type = component.getType();
        if (type == 0 || type == -1)
          continue;
        OdUInt32 position = 0;
        if (findId(type, component.getId(), position))
          component.setId(OdInt32(position));
        else
        {
          component.setType(0);
          component.setId(0);
        }
        compound->setComponent(c, component);
      }
    }
    else if (resource->getKind() == OdDgLineStyleResource::kLinePoint)
    {
      auto* linePoint = static_cast<OdDgLinePointResource*>(resource);
      const int type = linePoint->getLineCodeType();
      if (type != 0 && type != -1)
      {
        OdUInt32 position = 0;
        if (findId(type, linePoint->getLineCodeId(), position))
          linePoint->setLineCodeId(OdInt32(position));
        else
        {
          linePoint->setLineCodeType(0);
          linePoint->setLineCodeId(0);
        }
      }
      for (OdUInt32 s = 0; s < linePoint->getSymbolsCount(); ++s)
      {
        OdDgLinePointSymbolInfo symbol;
        linePoint->getSymbol(s, symbol);
        OdUInt32 position = 0;
        symbol.setId(findId(symbol.getType(), symbol.getId(), position) ? OdInt32(position) : 0);
        linePoint->setSymbol(s, symbol);
      }
    }
  }
}

void OdDgLineStyleDefRscMap::loadFromHostServices(const OdDgHostAppServices* host,
                                                  const std::vector<OdString>& fileNames)
{
  if (!host)
    return;
  for (const OdString& name : fileNames)
  {
    const OdString path = host->findFile(name, nullptr, OdDgHostAppServices::kDefault);
    if (!path.isEmpty())
      readRscFile(path);
  }
  ShapeFontBuilder builder;
  m_shapeFont = odDgLsCreateRscShapeFont(builder, host, this);
}

const std::map<OdUInt32, OdUInt32>& OdDgLineStyleDefRscMap::getIdMap(int typeIndex) const
{
  static const std::map<OdUInt32, OdUInt32> none;
  return typeIndex >= 1 && typeIndex <= 5 ? m_idMaps[typeIndex - 1] : none;
}

OdDgRscLineStyleDefPtr OdDgLineStyleDefRscMap::getDefinition(const OdString& name) const
{
  const std::string key = narrowName(name);
  auto exact = m_nameIndex.find(key);
  if (exact != m_nameIndex.end())
  {
    const OdUInt32 v = OdUInt32(exact->second);
    if (v < m_definitions.size())
      return m_definitions[v];
  }
  const std::string upper = upperAscii(key);
  for (const auto& entry : m_nameIndex)
    if (upperAscii(entry.first) == upper)
    {
      const OdUInt32 v = OdUInt32(entry.second);
      return v < m_definitions.size() ? m_definitions[v] : OdDgRscLineStyleDefPtr();
    }
  return OdDgRscLineStyleDefPtr();
}

OdInt32 OdDgLineStyleDefRscMap::getIndex(const OdString& name) const
{
  auto at = m_nameIndex.find(narrowName(name));
  if (at == m_nameIndex.end())
    return 0;
  const OdInt32 v = at->second;
  return (v < 0 || OdUInt32(v) < m_definitions.size()) ? v : 0;
}

OdUInt32 OdDgLineStyleDefRscMap::getNumber(const OdString& name) const
{
  auto at = m_nameNumbers.find(narrowName(name));
  return at == m_nameNumbers.end() ? 0 : at->second;
}

OdString OdDgLineStyleDefRscMap::getNameAt(OdUInt32 n) const
{
  if (n >= m_nameIndex.size())
    return OdString();
  auto at = m_nameIndex.begin();
  std::advance(at, n);
  return wideName(at->first);
}

OdDgRscLineStyleDefPtr OdDgLineStyleDefRscMap::getDefinitionByOrder(OdUInt32 n) const
{
  if (n >= m_nameIndex.size())
    return OdDgRscLineStyleDefPtr();
  auto at = m_nameIndex.begin();
  std::advance(at, n);
  const OdUInt32 v = OdUInt32(at->second);
  if (v >= m_definitions.size())
    throw OdError(eInvalidIndex);
  return m_definitions[v];
}

OdDgRscLineStyleDefPtr OdDgLineStyleDefRscMap::getDefinitionAt(OdUInt32 position, int typeIndex) const
{
  if (typeIndex == 0 || typeIndex == -1 || position >= m_definitions.size())
    return OdDgRscLineStyleDefPtr();
  return m_definitions[position];
}

OdString OdDgLineStyleDefRscMap::getRscFileName(const OdString& name) const
{
  for (const auto& pair : m_nameFiles)
    if (pair.first == name)
      return pair.second;
  return OdString();
}

void OdDgLineStyleDefRscMap::setRscFileName(const OdString& name, const OdString& path)
{
  for (auto& pair : m_nameFiles)
    if (pair.first == name)
    {
      pair.second = path;
      return;
    }
  m_nameFiles.emplace_back(name, path);
}

OdDgLineStyleDefRscMapPtr OdDgLineStyleDefRscMap::getInstance(const OdDgHostAppServices* host,
                                                              const std::vector<OdString>& fileNames)
{
  if (sharedMap().isNull())
  {
    sharedMap() = createObject();
    sharedMap()->loadFromHostServices(host, fileNames);
  }
  return sharedMap();
}

void OdDgLineStyleDefRscMap::loadFile(const OdString& path)
{
  if (sharedMap().isNull())
    sharedMap() = createObject();
  sharedMap()->readRscFile(path);
}

bool odDgRscLineStyleMapExists()
{
  return !sharedMap().isNull();
}

void odDgReleaseRscLineStyleMap()
{
  sharedMap().release();
}

OdDgRscLineStyleDefPtr odDgGetRscLineStyleDefinition(const OdString& name)
{
  return sharedMap().isNull() ? OdDgRscLineStyleDefPtr() : sharedMap()->getDefinition(name);
}

OdInt32 odDgGetRscLineStyleIndex(const OdString& name)
{
  return sharedMap().isNull() ? 0 : sharedMap()->getIndex(name);
}

OdUInt32 odDgGetRscLineStyleNumber(const OdString& name)
{
  return sharedMap().isNull() ? 0 : sharedMap()->getNumber(name);
}

OdUInt32 odDgGetRscLineStyleCount()
{
  return sharedMap().isNull() ? 0 : sharedMap()->getCount();
}

OdString odDgGetRscLineStyleName(OdUInt32 n)
{
  return sharedMap().isNull() ? OdString() : sharedMap()->getNameAt(n);
}

OdDgRscLineStyleDefPtr odDgGetRscLineStyleDefinitionByOrder(OdUInt32 n)
{
  return sharedMap().isNull() ? OdDgRscLineStyleDefPtr() : sharedMap()->getDefinitionByOrder(n);
}

OdDgRscLineStyleDefPtr odDgGetRscLineStyleDefinitionAt(OdUInt32 position, int typeIndex)
{
  return sharedMap().isNull() ? OdDgRscLineStyleDefPtr() : sharedMap()->getDefinitionAt(position, typeIndex);
}

OdString odDgGetRscLineStyleFileName(const OdString& name)
{
  return sharedMap().isNull() ? OdString() : sharedMap()->getRscFileName(name);
}

OdFontPtr odDgGetRscLineStyleShapeFont()
{
  return sharedMap().isNull() ? OdFontPtr() : sharedMap()->getShapeFont();
}
