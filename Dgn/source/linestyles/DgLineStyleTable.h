// The line style table: the ten standard styles every database has (solid,
// the seven built-in line codes, by level, by cell) in fixed slots, and the
// records of the file, indexed by name and by entry id.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "linestyles/DgLineStyleRecord.h"
#include "rsc/DgLineStyleRscMap.h"

// The standard record of built-in line code 1 to 7 (its simple dashes and
// pattern length); null for any other code.
const OdDgLineStyleTableRecordImpl* odDgBuiltInLineCode(OdUInt32 code);
// Its simple dashes; null for any other code.
const std::vector<OdDgLineStyleSimpleDash>* odDgBuiltInLineCodeDashes(OdUInt32 code);

class OdDgLineStyleTableImpl
{
public:
  static constexpr int kStandardSlots = 10;
  static constexpr OdUInt32 kFirstFreeEntryId = 9;

  OdDgLineStyleTableImpl();

  // Fills the ten standard slots (done by the constructor; again replaces them).
  void createStandardRecords();
  OdDgLineStyleTableRecordImpl* standardRecord(int slot) const;

  // A record read from a file: registered under its own name and entry id.
  // A name or entry id that an earlier record holds keeps the earlier one in
  // the index (a damaged file must not make a style unreachable by swapping).
  OdDgLineStyleTableRecordImpl* addLoaded(std::unique_ptr<OdDgLineStyleTableRecordImpl> record);
  // Reads one stored record and keeps it; eEndOfFile for a short record.
  OdDgLineStyleTableRecordImpl* readRecord(OdByteReader& reader);

  // A new record from a caller: eEmptyRecordName, eDuplicateRecordName, or
  // eOutOfMemory when no entry id from 9 to 0x7FFFFFFD is free. A record
  // named like an erased one takes over its entry id and its slot.
  OdDgLineStyleTableRecordImpl* add(std::unique_ptr<OdDgLineStyleTableRecordImpl> record);

  // Erases a file record (the built-in entries 0 to 7 refuse).
  OdResult erase(OdDgLineStyleTableRecordImpl* record);

  // Lookups; null when nothing matches.
  OdDgLineStyleTableRecordImpl* getAtEntryId(OdUInt32 entryId, bool openErased = false) const;
  OdDgLineStyleTableRecordImpl* getAt(const OdString& name, bool openErased = false) const;

  const std::vector<std::unique_ptr<OdDgLineStyleTableRecordImpl>>& fileRecords() const { return m_records; }

  // Line styles of the RSC files. Without a map of its own the table reads
  // the process-wide one; without either, counts are 0 and lookups null.
  void setRscMap(const OdDgLineStyleDefRscMap* map) { m_rscMap = map; }
  OdUInt32 getRscLineStyleCount() const;
  // The n-th RSC style by name order, made into a record on first use.
  OdDgLineStyleTableRecordImpl* getRscLineStyleAt(OdUInt32 n);
  // The RSC style of that name; null for an unknown name or the style at
  // RSC position 0 (only the ordinal lookup reaches that one).
  OdDgLineStyleTableRecordImpl* getRscLineStyle(const OdString& name);
  OdDgLineStyleTableRecordImpl* findRscRecord(const OdString& name) const;
  OdDgLineStyleTableRecordImpl* findRscRecordByEntryId(OdUInt32 entryId) const;
  // Records made for RSC styles stay outside the file's records and indexes.
  const std::vector<std::unique_ptr<OdDgLineStyleTableRecordImpl>>& rscRecords() const { return m_rscRecords; }
  // The RSC file of a record: its own for a definition stored in the file,
  // else the file the RSC map read its name from.
  OdString rscFileNameOf(const OdDgLineStyleTableRecordImpl& record) const;

  // The simple dashes of a style whose definition comes from an RSC file
  // (line code, line point, or a compound's first line code and line
  // point); built once and kept until the cache is cleared or the map gives
  // the name another number. True when there are dashes. Definitions stored
  // in the file are not built here.
  // With a database, the dashes that carry a symbol take its shape there.
  bool buildSimpleDashes(OdDgLineStyleTableRecordImpl& record, OdDgDatabase* db = nullptr) const;

  // The DGN linetype components of a style whose definition comes from an
  // RSC file (or of a built-in line code 1 to 7), handed to `traits`; built
  // once and kept like the simple dashes. True when `traits` received
  // components (or the name stands for a raw built-in id that draws as it
  // is).
  bool fillDgLinetypeTraits(OdDgLineStyleTableRecordImpl& record, OdGiDgLinetypeTraits& traits) const;

  // Finds the resource a reference names (type index, id, stored handle);
  // null when it cannot be found.
  typedef OdDgLineStyleTableRecordImpl::ResourceResolver Resolver;
  // Fills the record's simple dashes from a definition's resource: a line
  // code, a line point on its line code, or a compound's first line code
  // and first line point. `factor` divides lengths in units type 1. Marks
  // the drawing data valid (with `rscNumber`); true when there are dashes.
  // `shape` gives the dashes that carry a symbol its shape (none: no
  // shape data).
  static bool buildSimpleDashesFrom(OdDgLineStyleTableRecordImpl& record, const OdDgLineStyleResource* resource,
                                    const Resolver& resolve, double factor, OdUInt32 rscNumber,
                                    const OdDgLineStyleTableRecordImpl::SymbolShaper& shape = {});

private:
  OdDgLinetypeSources rscSources() const;
  OdDgLineStyleTableRecordImpl* indexedByName(const OdString& name, bool openErased) const;
  OdDgLineStyleTableRecordImpl* indexedByEntryId(OdUInt32 entryId, bool openErased) const;
  OdUInt32 freeEntryId() const;
  OdDgLineStyleTableRecordImpl* addRscRecord(const OdString& name, OdUInt32 entryId);
  OdString rscName(OdUInt32 n) const;
  OdInt32 rscIndex(const OdString& name) const;
  OdString rscFile(const OdString& name) const;
  int rscKind(const OdString& name) const;
  OdDgRscLineStyleDefPtr rscDefinition(const OdString& name) const;
  OdDgRscLineStyleDefPtr rscDefinitionAt(OdUInt32 position, int typeIndex) const;
  OdUInt32 rscNumber(const OdString& name) const;

  std::unique_ptr<OdDgLineStyleTableRecordImpl> m_standard[kStandardSlots];
  std::vector<std::unique_ptr<OdDgLineStyleTableRecordImpl>> m_records;
  std::map<std::wstring, std::size_t> m_nameIndex;   // exact, case-sensitive
  std::map<OdUInt32, std::size_t> m_entryIndex;
  std::vector<std::unique_ptr<OdDgLineStyleTableRecordImpl>> m_rscRecords;
  const OdDgLineStyleDefRscMap* m_rscMap = nullptr;
};
