// The dimension style table's own rules over the table element (element
// type 96, kind 5): unique record names, entry ids filled from 1 upward,
// and the default record — the first record without a name, entry id 1 in
// a table that makes it — which holds the active dimension settings and
// whose description names the active named style.
#pragma once

#include "elements/DgElement.h"
#include "dimensions/DgDimStyleRecord.h"

class OdDgDimStyleTableRecord;

class CDGDimStyleTable
{
public:
  // OdError(eNullObjectPointer) for a null table, eNotThatKindOfClass for
  // an element that is no dimension style table.
  explicit CDGDimStyleTable(OdDgElement* table);

  // Adds a style (write check of the table first):
  // - without a name, the default record takes over its values (keeping
  //   its own entry id and empty name) and the style is not added; with no
  //   default record, the style is added and becomes it;
  // - a name of a live record: OdError(eDuplicateRecordName);
  // - with `checkLinkedStyle`, a nonzero linked style entry id (the body's
  //   second word) that names no record: OdError(eInvalidInput);
  // - the name of an erased record: the erased record comes back and the
  //   new style takes its place, with its element id (handed over to a
  //   style in no database, exchanged with one in a database) and its
  //   entry id;
  // - otherwise the style gets the lowest free entry id from 1 and joins
  //   the table (a style in no database yet is added to the table's).
  // The id of the record that holds the style's values.
  // OdError(eNotThatKindOfClass) for a record that is no dimension style.
  OdDgElementId add(OdDgElement* record, bool checkLinkedStyle = false);

  // Puts a style into the table as it is (add calls it last): nothing for
  // null; without a name, when the table has a default record, its values
  // go into the default record (which keeps its entry id and empty name);
  // otherwise the style joins the table's records and indexes (a style in
  // no database yet is added to the table's). The id of the record that
  // holds the style's values. OdError(eNotThatKindOfClass) for an element
  // that is no dimension style.
  OdDgElementId addRecord(OdDgElement* element);

  // The first record without a name; null when there is none.
  OdDgDimStyleTableRecordPtr getDefaultRecord(bool forWrite = false) const;
  // The live record whose name the default record's description holds;
  // null when the description is empty or names none.
  OdDgDimStyleTableRecordPtr getActiveStyle(bool forWrite = false) const;
  // Makes a named style the active one: its name goes into the default
  // record's description and, with `copyValues`, its values into the
  // default record (which keeps its entry id and empty name). False, and
  // nothing changed, without a default record or for a null or unnamed
  // style.
  bool setActiveStyle(const OdDgDimStyleTableRecord* record, bool copyValues);
  // Creates the default record (defaults of a new style, entry id 1, no
  // name) as the table's first record; eInvalidInput (OdError) when the
  // table has records already.
  OdDgElementId createDefaultRecord();

  // Lookups over the live records (erased ones too by name when asked).
  OdDgElementId getAt(const OdString& name, bool includeErased = false) const;
  OdDgElementId getAtEntryId(OdUInt32 entryId) const;
  // The lowest entry id from `start` upward that no live record uses.
  OdUInt32 getNextFreeEntryId(OdUInt32 start = 1) const;

  // The values of one style given to another: body, names of symbols,
  // description, unit labels and the linkages beside the body; the target
  // keeps its own entry id and name.
  static void copyValues(const OdDgDimStyleTableRecord& from, OdDgDimStyleTableRecord& to);

private:
  OdDgDimStyleTableRecordPtr open(const OdDgElementId& id, bool forWrite) const;
  OdDgElement* m_table;
};

// Lets a dimension style table that is handed a record through the generic
// table add (OdDgTable::add) apply the rules of CDGDimStyleTable::add.
// Called once at module start-up.
void odDgRegisterDimStyleTableHooks();
