// DwgDrawing: what a DWG file holds, read into plain records above the
// container (DwgFile): the class list, the object map and every object with
// its common data, its references and its own properties as DXF groups, so
// that the database can take objects from a DWG file the way it takes them
// from a DXF file. Objects of classes this reader does not decode keep their
// class name and bytes (proxies).
//
// Reading never trusts the file: an object that cannot be decoded is kept
// as a proxy with a problem noted, a missing one is noted, and reading goes
// on; `problems` then makes the audit report of a recovering read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "OdResult.h"
#include "OdString.h"
#include "dwg/DwgBitReader.h"
#include "dwg/DwgFile.h"

struct DwgClass
{
  int number = 0;                                  // the object type that names this class
  int proxyFlags = 0;
  OdString appName;
  OdString cppName;
  OdString dxfName;
  bool wasZombie = false;
  bool isEntity = false;
};

// One DXF group of an object's own data (value as DXF writes it, UTF-8).
struct DwgGroup
{
  int code = 0;
  std::string value;
};

struct DwgObject
{
  OdUInt64 handle = 0;
  int type = 0;
  std::string dxfName;                             // "LINE", "LAYER", a class's DXF name
  bool isEntity = false;
  bool decoded = false;                            // its own data was read (else a proxy)
  bool bodyError = false;                          // its own data is damaged (kept as stored)
  std::string problem;                             // what was wrong with it
  OdUInt64 owner = 0;
  std::vector<OdUInt64> reactors;
  OdUInt64 xdictionary = 0;
  // Entities: where and how they draw.
  int entityMode = 0;                              // 0 owner given, 1 paper space, 2 model space
  OdUInt64 layer = 0;
  OdUInt64 linetype = 0;                           // 0 with linetypeFlags 0..2 (by layer/block/continuous)
  int linetypeFlags = 0;
  OdUInt64 material = 0;                           // 0 by layer (or by block)
  DwgColor color;
  double linetypeScale = 1.0;
  int lineWeight = -1;
  bool invisible = false;
  // The neighbours an entity of R13 to R2000 links to (0 when it stores no
  // links); readers that walk a block's entities follow them.
  OdUInt64 previous = 0;
  OdUInt64 next = 0;
  // Table records and blocks: their name. Text entities: their text.
  OdString name;
  OdString text;
  // The object's own data in DXF groups (without the common groups above).
  std::vector<DwgGroup> groups;
  // Handles the object refers to in its own data (block of an insert,
  // entries of a table or dictionary, owned vertices ...), in file order.
  std::vector<OdUInt64> references;
  std::vector<std::pair<OdString, OdUInt64>> dictionaryEntries;
  // Extended data per application (its APPID handle), as DXF groups from
  // 1000 on.
  std::vector<std::pair<OdUInt64, std::vector<DwgGroup>>> extendedData;
  // The object's bytes as stored, for proxies and for what is not decoded:
  // from its type to its last handle (without the size before and the CRC
  // after). From 2010 on the size of its handle stream in bits goes with
  // them, since the bytes alone do not say where that stream begins.
  std::string data;
  OdUInt64 handleBits = 0;
  // The drawing instructions an entity stored for itself, kept for the
  // entities not decoded so that they can still be shown.
  std::string graphics;
  // A proxy saved with DXF data: read back as the record of its class
  // (dxfName and groups are that record's).
  bool fromDxfData = false;
};

// The shortest text that reads back as the same double (DXF values).
std::string dwgNumber(double value);

// The data of a proxy saved from a DXF record of a kind that has no DWG form
// here (its "DXF data" flag set): a 32-bit count of the bytes that follow,
// then the record's groups after its common ones, each a 16-bit code and its
// value as UTF-8 text ending in a zero byte. Both the writer and the reader
// use this form; a reader rebuilds the record of its class from it.
std::string dwgDxfProxyData(const std::vector<DwgGroup>& groups);
// False when the bytes do not hold such data whole (groups is left empty).
bool dwgReadDxfProxyData(const std::string& bytes, std::vector<DwgGroup>& groups);

class OdDbAuditInfo;
class OdDbDatabase;
class OdDbObject;

// Reads, from an object's stored data, the fields that its class files
// itself (OdDbObject::loadOwnFields) into pTarget; references name objects
// of pDb. Answers what loading answers; damaged data throws OdError.
OdResult dwgReadOwnFields(const DwgObject& object, DwgVersion version, OdCodePageId codePage, OdDbDatabase* pDb,
                          OdDbObject* pTarget, OdDbAuditInfo* pAudit);

class DwgDrawing
{
public:
  // Reads classes, the object map and all objects of an opened file. Throws
  // OdError only when nothing can be read (no object map, or an empty one);
  // every other fault is noted in problems().
  static DwgDrawing read(const DwgFile& file);

  DwgVersion version() const { return m_version; }
  const std::vector<DwgClass>& classes() const { return m_classes; }
  // Object handle -> offset in the objects section, in handle order.
  const std::map<OdUInt64, OdUInt64>& objectMap() const { return m_objectMap; }
  const std::map<OdUInt64, DwgObject>& objects() const { return m_objects; }
  const DwgObject* object(OdUInt64 handle) const;
  const std::vector<std::string>& problems() const { return m_problems; }
  // Objects kept as stored because their data could not be decoded (a
  // form this reader does not know, or damage inside one object's data):
  // reported by a recovering read, not a reason to refuse the file.
  const std::vector<std::string>& notes() const { return m_notes; }
  // Header variables read: $HANDSEED and the handles of the table controls
  // and standard objects (named as in DXF: "$CLAYER", "BLOCK_CONTROL" ...).
  const std::map<std::string, OdUInt64>& headerHandles() const { return m_headerHandles; }
  OdUInt64 handseed() const { return m_handseed; }
  // Other header variables read, as DXF names them with their groups
  // ("$LTSCALE" 40 "1.0", "$EXTMIN" 10/20/30 ...), in file order.
  const std::vector<std::pair<std::string, std::vector<DwgGroup>>>& headerVariables() const
  {
    return m_headerVariables;
  }

  // The building blocks, callable on their own (tests, fuzzing).
  static std::vector<DwgClass> readClasses(const std::vector<OdUInt8>& section, DwgVersion version,
                                           int maintenance, OdCodePageId codePage,
                                           std::vector<std::string>& problems);
  static std::map<OdUInt64, OdUInt64> readObjectMap(const std::vector<OdUInt8>& section,
                                                    std::vector<std::string>& problems);
  // Handles and offsets of the objects found by walking an objects section
  // (for a damaged map): every stretch with a right CRC and a handle.
  static std::map<OdUInt64, OdUInt64> scanObjects(const std::vector<OdUInt8>& objects, DwgVersion version,
                                                  std::vector<std::string>& problems);
  // One object at an offset of the objects section.
  static DwgObject readObject(const std::vector<OdUInt8>& objects, OdUInt64 offset, DwgVersion version,
                              OdCodePageId codePage, const std::vector<DwgClass>& classes);

private:
  void readHeader(const std::vector<OdUInt8>& section, int maintenance);

  DwgVersion m_version = DwgVersion::kUnknown;
  std::vector<DwgClass> m_classes;
  std::map<OdUInt64, OdUInt64> m_objectMap;
  std::map<OdUInt64, DwgObject> m_objects;
  std::vector<std::string> m_problems;
  std::vector<std::string> m_notes;
  std::map<std::string, OdUInt64> m_headerHandles;
  std::vector<std::pair<std::string, std::vector<DwgGroup>>> m_headerVariables;
  OdUInt64 m_handseed = 0;
};
