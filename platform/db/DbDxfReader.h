// The DXF reader: one pass over the whole file in memory, ASCII or binary,
// filling a new database. Only the database floor uses it; callers go
// through odDbReadDxf or the host services.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "OdByteReader.h"
#include "OdDbAuditInfo.h"
#include "OdDbDatabase.h"

class OdDbEntity;
class OdDbSymbolTable;
class OdDbHostAppServices;

class OdDbDxfReader
{
public:
  OdDbDxfReader(const void* data, std::size_t size, OdDbAuditInfo* pAudit,
                class OdDbHostAppProgressMeter* pMeter = nullptr);
  OdDbDatabasePtr read();
  // The input is a read-only mapping of a file: pages read past are given
  // back to the system as the reader moves on (they would be read from the
  // file again if needed), so that the file does not add to the peak
  // memory of the load.
  void setInputIsFileMapping(bool on) { m_releaseInput = on; }

private:
  struct Pair
  {
    int code;
    // Binary chunks of binary files are their bytes, not hex text.
    bool bytes;
    std::string_view value;
  };
  static void appendPair(OdDbDxfGroups& groups, const Pair& p);

  // Tokens.
  bool next();
  bool nextAscii();
  bool nextBinary();
  // The group at position, moving it past the group.
  bool scanAscii(std::size_t& position, Pair& out);
  bool scanBinary(std::size_t& position, Pair& out);
  int codeOfLine(const char* start, const char* end);
  [[noreturn]] static void valueMissing(int code);
  // Code lines seen lately (their bytes, at most seven, and their code);
  // no line matches the empty entries' all-ones bytes.
  struct CodeLine
  {
    OdUInt64 line = ~OdUInt64(0);
    int code = 0;
  };
  std::array<CodeLine, 64> m_codeLines{};
  std::string_view hold(std::string&& text);

  // Sections and records.
  void readRecord();
  void readHeader();
  void readClasses();
  void readTables();
  void readBlocksOrEntities(bool blocks);
  void readObjects();
  void readThumbnail();
  void readUnknownSection(const std::string& name);
  void skipSection();
  void finish();

  OdDbObjectPtr createObject(std::string_view type, bool inEntitiesSection);
  OdDbObjectId addObject(OdDbObject* pObject, std::size_t firstBodyGroup, const OdDbObjectId& defaultOwner,
                         bool isEntity);
  void normalizeCoordinates(std::size_t first);
  void fillEntityCommon(OdDbEntity* pEntity, std::size_t& firstBody);
  // The lookup key of a record name: decoded, ASCII letters upper-cased.
  std::string nameKey(std::string_view raw) const;
  OdDbObjectId layerByName(std::string_view name);
  OdDbObjectId linetypeByName(std::string_view name);
  std::string text(std::string_view raw) const;
  void problem(const char* what, const std::string& detail, const char* fix);

  OdByteReader m_bytes;
  bool m_binary = false;
  bool m_twoByteCodes = true;
  std::size_t m_line = 0;
  bool m_haveToken = false;
  Pair m_token{0, false, {}};
  std::deque<std::string> m_scratch;
  std::size_t m_scratchUsed = 0;
  // Numbers of binary files as text, in blocks that never move while a
  // record is read (a string_view points into them).
  std::vector<std::unique_ptr<char[]>> m_numberBlocks;
  std::size_t m_numberBlock = 0;
  std::size_t m_numberUsed = 0;
  char* numberSlot();
  void releaseNumbers()
  {
    m_numberBlock = 0;
    m_numberUsed = 0;
  }
  std::string_view holdNumber(double value);
  std::string_view holdNumber(OdInt64 value);
  [[noreturn]] static void cutOff(std::size_t position);

  std::vector<Pair> m_record;
  std::string m_recordType;
  OdDbAuditInfo* m_pAudit;
  OdDbDatabasePtr m_pDb;
  OdDbDatabase* m_db = nullptr;
  OdCodePageId m_codePage = CP_ANSI_1252;
  bool m_utf8 = false;
  OdDb::DwgVersion m_version = OdDb::vAC12;
  OdUInt64 m_headerSeed = 0;

  std::unordered_map<std::string, OdDbObjectId> m_layers;
  std::unordered_map<std::string, OdDbObjectId> m_linetypes;
  std::unordered_map<std::string, OdDbObjectId> m_blocksByName;
  std::vector<std::pair<OdDbObjectId, std::string>> m_inserts;
  std::vector<std::pair<OdDbObjectId, OdUInt64>> m_blockLayouts;
  std::vector<OdDbObjectId> m_columnTexts;   // texts naming their further columns
  OdDbObjectId m_currentParent;   // polyline or block reference taking sub-entities
  OdDbObjectId m_currentBlock;    // block definition being read
  OdDbObjectId m_firstDictionary;
  std::string m_clayerName;
  bool m_paperFlag = false;
  std::string m_lastOwnerText;
  std::string m_lastLayerText;
  OdDbObjectId m_lastLayer;
  std::string m_lastLinetypeText;
  OdDbObjectId m_lastLinetype;
  OdDbObjectId m_lastOwner;
  bool m_inEntities = false;
  int m_problems = 0;
  // Progress in hundredths of the file, told to the meter as it grows.
  class OdDbHostAppProgressMeter* m_pMeter = nullptr;
  int m_percent = 0;
  void progress();
  bool m_releaseInput = false;
  std::size_t m_released = 0;
  void releaseReadInput();
};

// odDbReadDxf for the bytes of a file mapped read-only (see
// setInputIsFileMapping).
OdDbDatabasePtr odDbReadDxfMapping(const void* data, std::size_t size, OdDbAuditInfo* pAudit,
                                   OdDbHostAppServices* pServices);
