// Dictionaries (element type 95, subtype 250): a tree of named non-graphic
// complex elements whose entries are further dictionaries. Besides its
// name a dictionary keeps the handle of the element it stands for, and
// what it carries over from the dictionary table form of the tree (the
// handle and two 16-bit words of the table of its entries, and that table's
// id, kept in memory only).
//
// A dictionary holds one of three records:
// - its own (a new dictionary, or one a file keeps as type 95, subtype
//   250): the item handle, the table item handle, the two words, then the
//   name as a byte count and that many bytes of 16-bit units;
// - the dictionary table record (95/9) it was converted from on loading:
//   its name is the record's string linkage of key 1 and its item handle
//   the first 64-bit field; the table values live beside the record;
// - the dictionary table (96/9) the root dictionary was converted from:
//   the two words and the table item handle are the table's fields.
// Every setter writes into the record it holds, so that a save of the tree
// in its table form (DgDictionaryRebuild.cpp) writes what was set.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"
#include "OdByteReader.h"
#include "OdRxIterator.h"
#include "OdString.h"
#include "storage/DgElementIterator.h"

class OdDgDictionaryIterator;
class OdDgIdMapping;

class OdDgDictionary : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgDictionary);

public:
  // The record's own fields in the dictionary form.
  struct Fields
  {
    OdUInt64 itemHandle = 0;
    OdUInt64 tableItemHandle = 0;
    OdUInt16 tableWord1 = 0;
    OdUInt16 tableWord2 = 0;
    OdString name;
  };
  // Reads the fields from `in`; false when the fixed part is cut short. A
  // name byte count beyond the bytes present takes only those present (no
  // allocation for more); an odd last byte is ignored.
  static bool readFields(OdByteReader& in, Fields& f);
  // The fields as the record stores them: byte count 2 × length, then the
  // characters as 16-bit units (each truncated to its low 16 bits).
  static std::vector<OdUInt8> fieldBytes(const Fields& f);

  OdDgDictionary();

  OdString getName() const { return m_fields.name; }
  // Write check; stores the name when no sibling under an owner dictionary
  // has it (isNameAvailable) and answers that verdict.
  bool setName(const OdString& name);
  // The element of the item handle in the dictionary's database; the null
  // id without a database or for handle 0.
  OdDgElementId getItemId() const;
  // Stores the id's handle (0 for the null id) without a write check: no
  // undo data, no modified mark. A dictionary outside any database takes
  // the id's database.
  void setItemId(const OdDgElementId& id);
  OdDgElementId getTableItemId() const;
  // The same for the table item handle, with the write check.
  void setTableItemId(const OdDgElementId& id);
  OdUInt64 getItemHandle() const { return m_fields.itemHandle; }
  OdUInt64 getTableItemHandle() const { return m_fields.tableItemHandle; }
  OdUInt16 getTableWord1() const { return m_fields.tableWord1; }
  void setTableWord1(OdUInt16 value);
  OdUInt16 getTableWord2() const { return m_fields.tableWord2; }
  void setTableWord2(OdUInt16 value);
  // The dictionary table the dictionary was converted from or is written
  // back to; in memory only.
  OdDgElementId getSourceTableId() const { return m_sourceTableId; }
  void setSourceTableId(const OdDgElementId& id) { m_sourceTableId = id; }
  // What the conversion of the table form (DgDictionaryRebuild.cpp) hands
  // a dictionary whose record links a table of its entries: that table's
  // id, two words and item handle. No write check: converting what a file
  // holds is no change of the drawing.
  void takeEntryTable(const OdDgElementId& tableId, OdUInt16 word1, OdUInt16 word2, OdUInt64 itemHandle);

  // Whether an entry that is not erased exists.
  bool hasEntries() const;
  // False without a database; else whether this is the database's root.
  bool isRootDictionary() const;
  // The direct entry that is a dictionary of exactly that name (letter case
  // counts), erased entries included from the first on; the null id when
  // none. OdError(eNotThatKindOfClass) for an entry that is no element.
  OdDgElementId getAt(const OdString& name) const;
  // Whether the id is among the entries, erased or not.
  bool has(const OdDgElementId& id) const;
  // Write check, then appends a dictionary as an entry: it joins this
  // dictionary's database when it is in none. OdError: eNullObjectPointer
  // for none, eNotThatKindOfClass for an element that is no dictionary,
  // eNotInDatabase for a dictionary outside any database, eWrongDatabase
  // for an entry of another database.
  void add(OdDgElement* entry);
  OdDgElementIteratorPtr createIterator(bool atBeginning = true, bool skipErased = true) const;
  // Over the entries, erased ones skipped.
  OdSmartPtr<OdDgDictionaryIterator> createDictionaryIterator(bool atBeginning = true) const;
  // Write check, then takes the id off the entries; nothing for an id that
  // is no entry.
  void remove(const OdDgElementId& id);
  // A copy of the dictionary with copies of its live entries, in order. The
  // copy of a dictionary in a database joins it without an owner.
  OdDgElementPtr clone() const;

  // Whether the dictionary may take `name`: always without an owner or
  // with an owner that is no dictionary; else when the owner's entry of
  // that name is none or this one. OdError(eNotThatKindOfClass) for an
  // owner that is no element.
  bool isNameAvailable(const OdString& name) const;
  // Only dictionaries are entries.
  bool acceptsChildClass(const OdRxClass* cls) const override;

  // Cloning: the item and table item elements, reported so that a clone
  // takes them along; then mapped to their clones (unmapped ones stay).
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;
  void translateReferences(const OdDgIdMapping& mapping);

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  void copyRecordFrom(const OdDgElement& other) override;

private:
  enum Form
  {
    kOwnForm,
    kTableRecordForm,
    kTableForm
  };
  Form form() const;
  // Where the fields of the record's form begin (after the component
  // count of a complex record).
  std::size_t fieldsAt() const;
  // The members from the record it holds.
  void takeFieldsFromRecord();
  // The members into the record it holds.
  void storeOwnFields();
  void storeHandle(OdUInt64& field, const OdDgElementId& id, bool tableItem);
  void storeWord(bool first, OdUInt16 value);
  OdDgElementId idOfHandle(OdUInt64 handle) const;

  Fields m_fields;
  OdDgElementId m_sourceTableId;
};
typedef OdSmartPtr<OdDgDictionary> OdDgDictionaryPtr;

// Walks a dictionary's entries, erased ones skipped; it keeps the
// dictionary alive while it is used.
class OdDgDictionaryIterator : public OdRxIterator
{
  RX_DECLARE_MEMBERS(OdDgDictionaryIterator);

public:
  static OdSmartPtr<OdDgDictionaryIterator> createObject(const OdDgDictionary* dictionary, bool atBeginning);

  bool done() const override;
  // One entry on, past erased ones; answers done (true once the end is
  // reached).
  bool next() override;
  // The current entry opened for read; null when done.
  OdRxObjectPtr object() const override;
  // The current entry's name when it is a dictionary, else (and when done
  // or not openable) the empty string.
  OdString entryName() const;
  // The current entry opened (erased ones not); null when done or when it
  // does not open.
  OdDgElementPtr openEntry(OdDgOpenMode mode = kDgForRead) const;
  OdDgElementId entryId() const;

private:
  OdDgElementPtr m_dictionary;
  OdDgElementIteratorPtr m_children;
};
typedef OdSmartPtr<OdDgDictionaryIterator> OdDgDictionaryIteratorPtr;
