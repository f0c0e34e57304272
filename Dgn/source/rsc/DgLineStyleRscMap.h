// Line styles from RSC resource files: every line-style resource of the
// files read becomes a definition kept in one process-wide map, with the
// names that the files' name tables give them, a number per name and the
// file each name came from. References inside the definitions hold RSC
// positions (places in the map), resolved against the ids of their own file.
//
// The reader checks every count, offset and length against the file before
// it uses it, and stops a file whose resources repeat beyond its size, so a
// hostile file is refused quickly and without large allocations.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "rsc/DgLineStyleResources.h"
#include "OdFont.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgHostAppServices;

// One definition read from an RSC file: its name and its resource. (The
// line-style definition record of a database holds the same two.)
class OdDgRscLineStyleDef : public OdRxObject
{
public:
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdDgLineStyleResource* getResource() const { return m_resource.get(); }
  void setResource(OdDgLineStyleResource* resource) { m_resource = resource; }
  // The resource's kind, 0 without a resource.
  int getResourceKind() const { return m_resource.isNull() ? 0 : m_resource->getKind(); }

private:
  OdString m_name;
  OdDgLineStyleResourcePtr m_resource;
};
typedef OdSmartPtr<OdDgRscLineStyleDef> OdDgRscLineStyleDefPtr;

class OdDgLineStyleDefRscMap : public OdRxObject
{
public:
  static OdSmartPtr<OdDgLineStyleDefRscMap> createObject();

  // Reads one RSC file (any OdError while opening or reading ends that file
  // silently, keeping what it loaded before).
  void readRscFile(const OdString& path);
  // The same over the bytes of a file.
  void readRscBytes(const OdUInt8* bytes, std::size_t size, const OdString& path);
  // Reads the files a host lists, each found by its file search.
  void loadFromHostServices(const OdDgHostAppServices* host, const std::vector<OdString>& fileNames);

  OdDgRscLineStyleDefPtr getDefinition(const OdString& name) const;
  OdInt32 getIndex(const OdString& name) const;
  OdUInt32 getNumber(const OdString& name) const;
  OdUInt32 getCount() const { return OdUInt32(m_nameIndex.size()); }
  OdString getNameAt(OdUInt32 n) const;
  // Throws OdError(eInvalidIndex) when the n-th name's value is no position.
  OdDgRscLineStyleDefPtr getDefinitionByOrder(OdUInt32 n) const;
  OdDgRscLineStyleDefPtr getDefinitionAt(OdUInt32 position, int typeIndex) const;
  OdString getRscFileName(const OdString& name) const;
  void setRscFileName(const OdString& name, const OdString& path);
  void clearRscFileNames() { m_nameFiles.clear(); }
  OdUInt32 getDefinitionCount() const { return OdUInt32(m_definitions.size()); }
  // The positions of the last file's resources of a type index (1 to 5)
  // by resource id; empty for any other index.
  const std::map<OdUInt32, OdUInt32>& getIdMap(int typeIndex) const;

  // The shape font of the map's point symbols, made after the host's files
  // are read (linestyles/DgLineStyleShapeFont.h); null until then, and
  // when the V7 module is missing.
  OdFontPtr getShapeFont() const { return m_shapeFont; }

  // The process-wide map.
  static OdSmartPtr<OdDgLineStyleDefRscMap> getInstance(const OdDgHostAppServices* host,
                                                       const std::vector<OdString>& fileNames);
  static void loadFile(const OdString& path);

private:
  struct Resource
  {
    OdUInt32 id = 0;
    OdUInt32 offset = 0;
    OdUInt32 size = 0;
  };
  struct TypeEntry
  {
    OdUInt32 typeCode = 0;
    std::vector<Resource> resources;
  };
  struct File
  {
    std::vector<TypeEntry> directory;
    std::map<OdUInt32, std::size_t> typeIndex;
  };
  void loadResources(OdByteReader& in, const File& file, const OdString& path);
  void loadResourcesOfType(OdByteReader& in, const File& file, OdUInt32 typeCode, OdUInt64& budget);
  void loadNames(OdByteReader& in, const File& file, const OdString& path);
  void resolveReferences(std::size_t first);
  bool findId(int typeIndex, OdInt32 id, OdUInt32& position) const;

  std::vector<OdDgRscLineStyleDefPtr> m_definitions;
  std::map<OdUInt32, OdUInt32> m_idMaps[5];
  std::map<std::string, OdInt32> m_nameIndex;
  std::vector<std::pair<OdString, OdString>> m_nameFiles;
  std::map<std::string, OdUInt32> m_nameNumbers;
  OdFontPtr m_shapeFont;
};
typedef OdSmartPtr<OdDgLineStyleDefRscMap> OdDgLineStyleDefRscMapPtr;

// Over the shared map; without one: false, null, 0 or an empty text.
bool odDgRscLineStyleMapExists();
void odDgReleaseRscLineStyleMap();
OdDgRscLineStyleDefPtr odDgGetRscLineStyleDefinition(const OdString& name);
OdInt32 odDgGetRscLineStyleIndex(const OdString& name);
OdUInt32 odDgGetRscLineStyleNumber(const OdString& name);
OdUInt32 odDgGetRscLineStyleCount();
OdString odDgGetRscLineStyleName(OdUInt32 n);
OdDgRscLineStyleDefPtr odDgGetRscLineStyleDefinitionByOrder(OdUInt32 n);
OdDgRscLineStyleDefPtr odDgGetRscLineStyleDefinitionAt(OdUInt32 position, int typeIndex);
OdString odDgGetRscLineStyleFileName(const OdString& name);
OdFontPtr odDgGetRscLineStyleShapeFont();
