// What every DGN table (type 96) and table record (type 95) is, the own
// data of a record (what lies between its element header and its
// linkages, read and replaced the same way for every kind of record), and
// the table and table record classes without members of their own
// (registered applications, dimension style tables), and the dictionary
// table with its records. The kinds' tables derive from these in their own
// folders.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "elements/DgElement.h"
#include "storage/DgElementIterator.h"

// The own data of an element's record: the bytes between the element header
// and the linkages (empty for a record too short to hold any).
OdDgByteArray odDgElementOwnData(const OdDgElement& element);
// The element's whole record with other own data: the header and the
// linkages stay, the header's word counts follow. OdError(eInvalidInput)
// for an element without a whole header.
OdDgByteArray odDgRecordWithOwnData(const OdDgElement& element, const OdDgByteArray& data);

// What every entry of a DGN table is: an element with a name and, for most
// kinds, an entry id by which elements refer to it.
class OdDgTableRecord : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTableRecord);

public:
  // A plain table record (element type 95); each kind starts its own
  // record over it.
  OdDgTableRecord();
  // The record's name: by default the text of its name string linkage
  // (key 1), which is where most kinds keep it.
  virtual OdString getName() const;
  // Passes the write check, then stores the name the way the kind keeps it.
  void setName(const OdString& name);
  // The entry id; kinds without one answer all bits set and ignore a set.
  virtual OdUInt32 getEntryId() const { return 0xFFFFFFFFu; }
  virtual void setEntryId(OdUInt32) {}
  // The entry id the table's index knows the record by: the entry id, for
  // kinds that keep no other.
  virtual OdUInt32 getTableEntryId() const { return getEntryId(); }

  // The record's own data: the bytes between the element header and the
  // linkages (empty for a record too short to hold any).
  OdDgByteArray ownData() const;

protected:
  virtual void subSetName(const OdString& name);
  // Replaces the own data; the header and the linkages stay, the header's
  // word counts follow. The element is re-read from the new bytes and keeps
  // its open state and record flags.
  void replaceOwnData(const OdDgByteArray& data);
  // Re-reads the element from whole record bytes, keeping its record flags.
  void rereadRecord(const OdDgByteArray& record);
};
typedef OdSmartPtr<OdDgTableRecord> OdDgTableRecordPtr;

// What every DGN table (type 96) is.
class OdDgTable : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTable);

public:
  double getLastModifiedTime() const override { return lastModifiedTimeNotKept(); }
  // A plain table (element type 96, a complex record with no records yet);
  // each kind starts its own record over it.
  OdDgTable();
  // Set for the tables the database keeps as its own; such a table has the
  // database's reference besides the id's, so a user's release is the last
  // one at 3 references, not 2.
  bool isDatabaseMemberTable() const { return m_member; }
  void setDatabaseMemberTable(bool member) { m_member = member; }
  int releaseThreshold() const override { return m_member ? 3 : 2; }

  // The multiline style and dimension style tables keep their default
  // style as the first record; it is never moved, and nothing is put in
  // front of it. The dimension style table answers here, the multiline
  // style table by its own override.
  virtual bool hasFixedFirstRecord() const;
  // Whether the table's first record may be neither removed nor erased:
  // only the dimension style table's, whose first record is the default
  // style every dimension falls back on.
  bool isFirstRecordProtected() const;
  // Reposition a record among the table's records after the write check.
  // Results: eNullObjectId for a null id, eInvalidOwnerObject when the
  // record's owner is not this table, eWasErased for an erased record with
  // `refuseErased`, eInvalidObjectId for a fixed first record, eInvalidIndex
  // for index 0 of a table with one, eInvalidInput (moveTo) when the record
  // is not listed. Positions count erased records unless `refuseErased`.
  // OdError(eNotThatKindOfClass) for an id that is no element.
  OdResult moveToFront(const OdDgElementId& id, bool refuseErased = true);
  OdResult moveToEnd(const OdDgElementId& id, bool refuseErased = true);
  OdResult moveTo(int index, const OdDgElementId& id, bool refuseErased = true);

  // The record of that name or entry id: by the rules of the table's kind
  // where it keeps some for look-ups (the material table's palettes, the
  // line style table's standard styles, elements/DgElementHooks.h), else as
  // baseGetAt and baseGetAtEntryId.
  OdDgElementId getAt(const OdString& name, bool getErased = false) const;
  OdDgElementId getAtEntryId(OdUInt32 entryId, bool getErased = false) const;
  // The table's own look-up, which the kinds' rules build on: the first
  // record of that name (exact: letter case counts) or entry id; the null
  // id when there is none. Erased records only with `getErased`.
  // Tables with unique names (level, level filter, level mask index, line
  // style, text style, dimension style, font and material tables) answer
  // from their name and entry id indexes while those are valid, the others
  // by walking their records.
  OdDgElementId baseGetAt(const OdString& name, bool getErased = false) const;
  OdDgElementId baseGetAtEntryId(OdUInt32 entryId, bool getErased = false) const;
  // The largest entry id of the live records (unsigned), 0 for none.
  OdUInt32 getMaxEntryId() const;
  // The records of the table (erased ones too unless `skipErased`).
  OdUInt32 getRecordCount(bool skipErased = true) const;
  // Whether the id is a record of the table, erased or not.
  bool has(const OdDgElementId& id) const;
  // After the write check the record joins the table by the rules of the
  // table's kind where it keeps some for new records (elements/
  // DgElementHooks.h), else as appendRecord does.
  // OdError(eNullObjectPointer) for none, eNotThatKindOfClass for an element
  // that is no table record (or that the kind does not hold),
  // eWrongDatabase for one of another database, eNoDatabase for a table in
  // none. The table is unchanged when it throws.
  void add(OdDgElement* record);
  // The table's own add, once those checks passed (the kinds' rules end
  // with it): a record in no database joins the table's first, then the
  // record is put at the table's end.
  void appendRecord(OdDgElement* record);
  // An iterator over the records; the table must not change while it is
  // used.
  OdDgElementIteratorPtr createIterator(bool atBeginning = true, bool skipErased = true) const;
  // What a table of a new database puts into itself once it is in the
  // database (the database runs it while it sets up a new drawing). Most
  // tables start empty.
  virtual void setUpNewTable() {}

  // A new table of the same class outside any database, holding a copy of
  // this one's record and listing the same records in the same order.
  // OdError(eNotThatKindOfClass) when the class makes no element.
  OdDgElementPtr clone() const;

  // Set once the file loader has filed the table; a table made here, or a
  // clone, is not marked.
  bool isMarkedLoaded() const { return m_loaded; }

  // Set for a table the database made, with contents of its own, in place
  // of one the read file lacks: a save leaves it out while it is so, for
  // the file never had it. Any change of the table clears it; a record
  // added to the table is written whatever the mark says.
  bool isMadeByDatabaseUnchanged() const { return m_madeUnchanged; }
  void setMadeByDatabaseUnchanged(bool unchanged) { m_madeUnchanged = unchanged; }
  void noteModified() override { m_madeUnchanged = false; }

  // The record as it is stored. The bytes after the component count are
  // the table's own and go back as read when they hold at least a 32-bit
  // word; a shorter rest is written as one 32-bit 0, which is what every
  // table stores at the least (its linkages move behind it).
  void writeRecord(OdDgByteArray& record) const override;

  // ---- the indexes of a table with unique names
  bool hasUniqueNames() const;
  // Enters the record under its name and entry id (replacing what either
  // key held).
  void addToIndex(const OdString& name, OdUInt32 entryId, const OdDgElementId& id);
  // Removes the first name entry and the first entry id entry of the id.
  void removeFromIndex(const OdDgElementId& id);
  // The record just appended as the last component, entered under the name
  // and entry id its adder read from it, without the indexes reading it
  // again. False (nothing entered; the next look-up takes it in) unless
  // the indexes were up to date before it came.
  bool indexAppended(const OdString& name, OdUInt32 entryId, const OdDgElementId& id) const;
  // The record of `oldName` is entered under `newName` instead; nothing
  // when `oldName` is not entered.
  void renameInIndex(const OdString& oldName, const OdString& newName);
  // The first entry id from `start` that no record takes (with
  // `reuseErased`, one an erased record takes counts as free); it may be
  // `limit` or above when every id below is taken.
  OdUInt32 getFreeEntryId(OdUInt32 start, OdUInt32 limit, bool reuseErased) const;
  // While the indexes are not valid, look-ups walk the records.
  bool isIndexValid() const { return m_indexValid; }
  // Sets the flag, first saving the current one when `save`.
  void pushIndexValid(bool valid, bool save);
  // Restores the last saved flag; nothing when none is saved.
  void popIndexValid();

private:
  OdResult reposition(int index, const OdDgElementId& id, bool refuseErased);
  OdDgElementId walkAt(const OdString& name, bool getErased) const;
  OdDgElementId walkAtEntryId(OdUInt32 entryId, bool getErased) const;
  // Builds the indexes from the records when the record list changed since
  // they were built.
  void refreshIndex() const;
  void buildIndex() const;
  // Enters the records from position `first` on into the indexes.
  void indexChildrenFrom(std::size_t first) const;
  void enterInIndex(const OdString& name, OdUInt32 entryId, const OdDgElementId& id) const;
  OdDgElementId fromIndex(const OdDgElementId& found, bool getErased) const;
  friend void odDgTableMarkLoaded(OdDgElement* table);
  bool m_member = false;
  bool m_loaded = false;
  bool m_madeUnchanged = false;
  mutable std::map<std::wstring, OdDgElementId> m_names;
  mutable std::map<OdUInt32, OdDgElementId> m_entryIds;
  mutable bool m_indexBuilt = false;
  mutable OdUInt32 m_indexedGeneration = 0;
  mutable OdUInt32 m_indexedRewrites = 0;
  mutable std::size_t m_indexedCount = 0;
  bool m_indexValid = true;
  std::vector<bool> m_validStack;
};

// Marks a table element as filed by the file loader; nothing for an element
// that is no table.
void odDgTableMarkLoaded(OdDgElement* table);

// The name and entry id a table indexes a record by: its name and entry
// id as a table record (the name string linkage and the first field of its
// own data for other type 95 elements).
OdString odDgIndexedRecordName(const OdDgElement& record);
OdUInt32 odDgIndexedRecordEntryId(const OdDgElement& record);

// The member-less classes under the table and the table record.
#define DG_KINDS_UNDER_OdDgTable ~, 1
#define DG_KINDS_UNDER_OdDgTableRecord ~, 1
#include "elements/DgElementKindRows.h"
#undef DG_KINDS_UNDER_OdDgTableRecord
#undef DG_KINDS_UNDER_OdDgTable

// ---------------------------------------------------------------------------
// The dictionary table form of a file's dictionary tree: a dictionary table
// (element type 96, subtype 9) whose records (type 95, subtype 9) each carry
// a name in their string linkage of key 1 and the handle of the element
// they stand for; a record reaches the table of its own entries through a
// dependency linkage. Loading converts this form into dictionaries and a
// save converts it back (DgDictionaryRebuild.cpp); these are the accessors
// that correspondence relies on.

// The dimension style table. Its rules live with the dimension styles
// (dimensions/DgDimStyleTable.h), which this table forwards to; until that
// kind has registered, adding raises OdError(eNotInitializedYet) and the
// lookups find nothing.
class OdDgDimStyleTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDimStyleTable);

public:
  OdDgDimStyleTable() { initNewRecord(96, 5, false); }

  using OdDgTable::add;
  // Adds a dimension style record by the table's rules; with
  // `checkLinkedStyle` a nonzero linked style entry id must name a record
  // of the table (OdError(eInvalidInput)). The id of the record that holds
  // the style's values.
  OdDgElementId add(OdDgElement* record, bool checkLinkedStyle);
  // The default record (the first record without a name), opened in
  // `mode` (kDgOpenForRead or kDgOpenForWrite); null when there is none.
  OdDgElementPtr getDefaultRecord(int mode = 0) const;
  // The live named style the default record's description names, opened
  // in `mode`; null when the description is empty or names none.
  OdDgElementPtr getActiveStyle(int mode = 0) const;
  // Makes a named style the active one (with `copyValues` its values go
  // into the default record too); false without a default record or for a
  // null or unnamed style.
  bool setActiveStyle(const OdDgElement* record, bool copyValues);
  // A new database's table starts with its default record.
  void setUpNewTable() override;
};
typedef OdSmartPtr<OdDgDimStyleTable> OdDgDimStyleTablePtr;

class OdDgIdMapping;

// After its component count the table keeps two 16-bit words and a 64-bit
// item handle. Getters of a record too short for a field answer 0; setters
// check write access and rebuild such a record's fields to hold them.
class OdDgDictionaryTable : public OdDgTable
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDictionaryTable);

public:
  OdDgDictionaryTable() { initNewRecord(96, 9, false); }
  // The database holds no reference of its own on it, member or not.
  int releaseThreshold() const override { return 2; }

  // The element of the item handle in the table's database; the null id
  // without a database or for handle 0.
  OdDgElementId getItemId() const;
  // Stores the id's handle (0 for the null id); a table outside any
  // database takes the id's database.
  void setItemId(const OdDgElementId& id);
  OdUInt64 getItemHandle() const;
  // Write check; the handle as it is (the save writes back the handle a
  // dictionary carried over, whatever element it names).
  void setItemHandle(OdUInt64 handle);
  OdUInt16 getWord1() const;
  void setWord1(OdUInt16 value);
  OdUInt16 getWord2() const;
  void setWord2(OdUInt16 value);

private:
  std::size_t fieldsAt() const;
  bool readField(std::size_t offset, std::size_t size, OdUInt64& value) const;
  void writeField(std::size_t offset, std::size_t size, OdUInt64 value);
};
typedef OdSmartPtr<OdDgDictionaryTable> OdDgDictionaryTablePtr;

// Its own fields are the item handle alone; the name is the table record
// base's (the string linkage of key 1).
class OdDgDictionaryTableRecord : public OdDgTableRecord
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDictionaryTableRecord);

public:
  OdDgDictionaryTableRecord() { initNewRecord(95, 9, false); }

  OdDgElementId getItemId() const;
  // Without a write check, as for dictionaries (no undo data, no modified
  // mark); a record outside any database takes the id's database.
  void setItemId(const OdDgElementId& id);
  OdUInt64 getItemHandle() const;

  // Cloning: the item element, reported so that a clone takes it along,
  // then mapped to its clone (an unmapped one stays).
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;
  void translateReferences(const OdDgIdMapping& mapping);
};
typedef OdSmartPtr<OdDgDictionaryTableRecord> OdDgDictionaryTableRecordPtr;

// Storing an id into an element of the dictionary tree: a null id stores
// handle 0; an element outside any database takes the id's database, and
// one whose own id already names a database refuses with
// OdError(eAlreadyInDb).
OdUInt64 odDgDictionaryHandleOf(OdDgElement& element, const OdDgElementId& id);
