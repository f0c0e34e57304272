// The environment map table (element type 107, subtype 1): the database's
// named environment maps, each kept in an X-attribute of the element
// (0x5875/1, its id the entry's index when written) as its XML document
// (DgEnvironmentMapXml.h). The element's own record holds no entry.
#pragma once

#include <memory>
#include <vector>

#include "database/DgRecordHooks.h"
#include "elements/DgElement.h"
#include "environment/DgEnvironmentMapEntry.h"

class OdDgEnvironmentMapTableImpl;

// The entries are taken from the X-attributes when first asked for after a
// read (or whenever the X-attributes were replaced while the entries were
// not changed), in the order in which the element stores them. Once changed,
// they go back into the X-attributes before a save (prepareForSave); a
// table that was not changed keeps its X-attributes as read.
//
// Entry names are the table's keys: the changes made here keep them
// non-empty and unique (compared exactly, case counts). A table read from a
// file may hold empty or repeated names; a lookup by name finds the first.
class OdDgEnvironmentMapTable : public OdDgElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgEnvironmentMapTable);

public:
  static constexpr OdUInt32 kEntryHandlerId = 0x58750001;
  static constexpr OdUInt32 kExtendedTypeHandlerId = 0x56EC0000;
  // The extended element type of the table (the first word of its marker).
  static constexpr OdUInt32 kExtendedTypeId = 0x58740001;

  OdDgEnvironmentMapTable();
  ~OdDgEnvironmentMapTable() override;
  OdDgEnvironmentMapTable(const OdDgEnvironmentMapTable&) = delete;
  OdDgEnvironmentMapTable& operator=(const OdDgEnvironmentMapTable&) = delete;

  OdUInt32 getEnvironmentMapCount() const;
  // Copies: a change to one reaches the table only when given back. A
  // default entry for an index not below the count or a name no entry has.
  OdDgEnvironmentMapEntry getEnvironmentMapAt(OdUInt32 index) const;
  OdDgEnvironmentMapEntry getEnvironmentMap(const OdString& name) const;
  bool hasEnvironmentMap(const OdString& name) const;

  // The changes check write access first (OdError(eNotOpenForWrite)).
  // Replacing: OdError(eEmptyRecordName) for an empty name,
  // eDuplicateRecordName when an entry at another index has it; nothing
  // happens for an index not below the count.
  void setEnvironmentMapAt(OdUInt32 index, const OdDgEnvironmentMapEntry& entry);
  // Appends a copy; the same name errors as replacing.
  void addEnvironmentMap(const OdDgEnvironmentMapEntry& entry);
  // Later entries move down by one; nothing happens for an index not below
  // the count or a name no entry has.
  void deleteEnvironmentMapAt(OdUInt32 index);
  void deleteEnvironmentMap(const OdString& name);

  // Whether the entries differ from what the X-attributes hold. A new table
  // counts as changed, so that its first save writes its marker; a read
  // never marks a table changed.
  bool isChanged() const;
  // Entry X-attributes that gave no entry (of another class, or a document
  // that does not read): they are kept as they are and written back after
  // the entries.
  OdUInt32 getKeptXAttributeCount() const;

  // The record holds nothing of the entries: they are taken from the
  // X-attributes that come with it (or with the copied element).
  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;
  // Writes changed entries into the X-attributes, the count into the
  // record's two words (0, count) and the extended type marker where the
  // element has none. OdError(eNotInitializedYet) when the environment map
  // X-attribute class is not registered; the element is then left as it was.
  void prepareForSave() override;

private:
  // The entries as the X-attributes give them, unless changed since.
  OdDgEnvironmentMapTableImpl& table() const;
  std::unique_ptr<OdDgEnvironmentMapTableImpl> m_impl;
};
typedef OdSmartPtr<OdDgEnvironmentMapTable> OdDgEnvironmentMapTablePtr;

// Gives the database (database/DgDatabaseHooks.h) the table's class;
// called while the DGN module starts.
void odDgRegisterEnvironmentMapDatabaseHooks();
