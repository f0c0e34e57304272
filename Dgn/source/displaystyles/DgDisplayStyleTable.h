// The display style table (element type 107, subtype 2): the database's
// one table of display styles. A file keeps the styles on the table
// element, one document X-attribute (0x5866/0) per style under the style's
// index with up to three companions of that id (type filter 0x58EA/4096,
// legend 0x58EA/4097, azimuth and altitude 0x58EA/4099); in memory each
// style is a record of the table under handle 0xF00000 plus its index.
// The table element's own data are two 32-bit words: a value nothing here
// interprets and, in the files, the highest index the table holds.
#pragma once

#include "displaystyles/DgDisplayStyleRecord.h"
#include "elements/DgElement.h"

class OdDgElementIterator;

class OdDgDisplayStyleTable : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDisplayStyleTable);

public:
  OdDgDisplayStyleTable();

  // The first record in table order of that exact (case-sensitive) name,
  // or of that index; erased records never match. The null id for none.
  // OdError(eNotThatKindOfClass) for a member that is no display style.
  OdDgElementId getAt(const OdString& name, bool includeErased = false) const;
  OdDgElementId getAtIndex(OdInt32 index, bool includeErased = false) const;
  // The style of that entry id: a display style is known by its index
  // (the file keeps it under that id), so an entry id past the largest
  // index names none.
  OdDgElementId getAtEntryId(OdUInt32 entryId, bool includeErased = false) const;
  // Whether the id is one of the table's records, erased ones included.
  bool has(const OdDgElementId& id) const;
  // Files the record: write check on the table first; with `checkNames`
  // an empty name (eEmptyRecordName) or one the table holds
  // (eDuplicateRecordName) is refused and nothing changes. The record
  // keeps its index unless a record of the table (erased ones included,
  // which an undo may bring back) has it or it is negative; it then gets
  // the first index after the first live record's that no record has. A
  // record outside the database gets the handle 0xF00000 plus its index.
  void add(OdDgDisplayStyleTableRecord* record, bool checkNames = true);
  // Null while the records are hidden.
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;
  // Raised by a save while it writes the table element itself, so that
  // nothing walks the records as elements of their own then.
  bool getHideRecordsFlag() const { return m_hideRecords; }
  void setHideRecordsFlag(bool hide) { m_hideRecords = hide; }

  // The two words of the table element's data as read. A table whose
  // records changed since (a style added or erased) writes the number of
  // its live styles as the second; an unchanged one writes both as read,
  // so an unedited file saves as it came.
  OdInt32 getTableDataValue() const;
  OdUInt32 getStoredIndexWord() const;
  OdUInt32 liveRecordCount() const;
  void writeRecord(OdDgByteArray& record) const override;
  void copyRecordFrom(const OdDgElement& other) override;

  // After a read: each style of the table element becomes a record of the
  // table holding its document and the first companion of each kind of its
  // id; companions that match no style stay on the table. A damaged set is
  // left as it is; a load does not mark the table changed.
  // OdError(eNotInitializedYet) while the record class is not registered.
  void loadRecordsFromXAttributes(OdDgDatabase& db);
  // Before a save: the table's documents made anew from its live records
  // under their indices (index 0 included), each record's other
  // X-attributes beside them under the same id (replacing an identical
  // copy an earlier store left), and one extended type X-attribute
  // (0x56EC/0, id 1). The new set is built whole before it replaces the
  // old. A record of another class: OdError_NotThatKindOfClass.
  void storeRecordsAsXAttributes();

private:
  bool m_hideRecords = false;
  // Set once a style is added; the live styles a load made, so that an
  // erased one also counts as a change.
  bool m_recordsAdded = false;
  OdUInt32 m_loadedRecordCount = 0;
};
typedef OdSmartPtr<OdDgDisplayStyleTable> OdDgDisplayStyleTablePtr;

class OdDgElementTypeTable;
// Display styles travel as X-attributes of their table, which the save
// puts there: a save writes no records for them.
void odDgRegisterDisplayStyleHooks(OdDgElementTypeTable& table);
// Gives the database (database/DgDatabaseHooks.h) the table's class and
// its load and store; called while the DGN module starts.
void odDgRegisterDisplayStyleDatabaseHooks();
