// The record tree of a V7 design file: the root list holds the records in
// file order, and every complex record (cell, cell library header, shared
// cell definition, complex chain or shape, text node, surface or solid,
// raster header) is a list of its components in the same way, to any depth.
// A list owns its records; a complex record's components are never in the
// enclosing list.
#pragma once

#include "OdArray.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "v7io/IsffRecord.h"

class I_dgSharedCellDef;

class I_dgRecordsList
{
public:
  // Deletes every record (each deletes its components in turn).
  virtual ~I_dgRecordsList() = default;
  // The file's colour table record (type 5, level 1), or null.
  virtual CRecHeader* getColorMap() = 0;
  // The first record when it is the design settings record (type 9).
  virtual CRecHeader* getDesignHeader() = 0;
  // The first level symbology record; made (type 10, level 0) when the list
  // has none, and the same one on every later call.
  virtual CRecHeader* getLevelSymbology() = 0;
  // The design header application record (type 66, level 9), or null.
  virtual CRecHeader* getAppHeader() = 0;
  // A new record of that type and level, appended (records for writing).
  virtual CRecHeader* Create(OdUInt16 type, OdUInt16 level) = 0;
  // A shared cell definition made from a cell library header, a cell or a
  // shared cell definition, appended; null for a record of another type.
  virtual I_dgSharedCellDef* makeSharedCellDefinition(CRecHeader* source) = 0;
  // The record at `index`, null past the end.
  virtual CRecHeader* getAt(OdUInt32 index) = 0;
  virtual OdUInt32 getCount() const = 0;
  // Depth first: the display record with that association id (a display
  // record without association linkage answers id 0).
  virtual CRecHeader* findByAssocId(OdUInt32 id) = 0;
  virtual bool isRecordsList() const = 0;
};

class CIsffRecordsList : public OdArray<CRecHeader*, OdObjectsAllocator<CRecHeader*>>, public I_dgRecordsList
{
public:
  CIsffRecordsList() = default;
  CIsffRecordsList(const CIsffRecordsList&) = delete;
  CIsffRecordsList& operator=(const CIsffRecordsList&) = delete;
  ~CIsffRecordsList() override;

  CRecHeader* getColorMap() override { return m_colorMap; }
  CRecHeader* getDesignHeader() override;
  CRecHeader* getLevelSymbology() override;
  CRecHeader* getAppHeader() override { return m_tcb; }
  CRecHeader* Create(OdUInt16 type, OdUInt16 level) override;
  I_dgSharedCellDef* makeSharedCellDefinition(CRecHeader* source) override;
  CRecHeader* getAt(OdUInt32 index) override;
  OdUInt32 getCount() const override { return static_cast<OdUInt32>(size()); }
  CRecHeader* findByAssocId(OdUInt32 id) override;
  bool isRecordsList() const override { return true; }

  // The first record at or after `start` of that type and, when level is
  // not 0, that level; with `recurse` a record's components are searched
  // before the next record of this list.
  CRecHeader* findRecord(OdUInt16 type, OdUInt16 level, bool recurse, OdUInt32 start = 0);

  // The record at `index`; OdError(eInvalidIndex) past the end.
  CRecHeader* recordAt(OdUInt32 index) const;
  // Appends a record the list then owns.
  void appendRecord(CRecHeader* record);
  // Takes a record out of the list without deleting it (and out of the
  // members that point at it); false when it is not in the list.
  bool detachRecord(CRecHeader* record);
  // Deletes the record at `index` when it is `record`, leaving an empty
  // place so that the places of the others stay (and out of the members
  // that point at it); false when that place holds another record.
  bool deleteRecordAt(OdUInt32 index, CRecHeader* record);
  // Deletes every record and empties the members.
  void clearRecords();

private:
  // The members that point at `record` point at nothing.
  void forgetMember(const CRecHeader* record);

public:

  // Members the dispatcher sets on the root list (records of the array).
  void setColorMap(CRecHeader* record) { m_colorMap = record; }
  void setLevelSymbology(CRecHeader* record) { m_levelSymbology = record; }
  // The level symbology member as it is (getLevelSymbology makes one).
  CRecHeader* levelSymbologyMember() const { return m_levelSymbology; }
  void setAppHeader(CRecHeader* record) { m_tcb = record; }
  const OdArray<CRecHeader*>& tagSets() const { return m_tagSets; }
  void addTagSet(CRecHeader* record) { m_tagSets.push_back(record); }

  // What the read of a root list dropped: the count of elements a parse
  // error dropped and one warning for each.
  OdUInt32 droppedElements() const { return m_dropped; }
  const OdArray<OdString>& readWarnings() const { return m_warnings; }
  void setReadReport(OdUInt32 dropped, const OdArray<OdString>& warnings)
  {
    m_dropped = dropped;
    m_warnings = warnings;
  }

private:
  CRecHeader* m_colorMap = nullptr;
  OdArray<CRecHeader*> m_tagSets;
  CRecHeader* m_levelSymbology = nullptr;
  CRecHeader* m_tcb = nullptr;
  OdUInt32 m_dropped = 0;
  OdArray<OdString> m_warnings;
};

// The components of any record: its list when it has one, else null.
inline CIsffRecordsList* odIsffComponents(I_dgRecHeader* record)
{
  return record ? dynamic_cast<CIsffRecordsList*>(record->getRecordsList()) : nullptr;
}
