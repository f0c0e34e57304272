// The colour book element (element type 66, subtype 17), an element class
// that owns its record.
#pragma once

#include <memory>

#include "database/DgRecordHooks.h"
#include "elements/DgElement.h"
#include "levels/DgColorBookEntry.h"
#include "tables/DgTables.h"

class OdDgColorBookImpl;

// A colour book (element type 66, subtype 17): a named list of named
// colours. Its 64 bytes of fields are kept as read; its name is string
// linkage 1 and its entries live in colour book X-attributes (0x5704/0).
// The entries are taken from the X-attributes when first asked for after a
// read; once they were changed, a save (or prepareForSave) replaces every
// colour book X-attribute by one that holds them all.
class OdDgColorBook : public OdDgElement, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgColorBook);

public:
  static constexpr OdUInt32 kEntriesHandlerId = 0x57040000;

  OdDgColorBook();
  ~OdDgColorBook() override;
  OdDgColorBook(const OdDgColorBook&) = delete;
  OdDgColorBook& operator=(const OdDgColorBook&) = delete;

  OdString getName() const;
  void setName(const OdString& name);
  OdUInt32 getEntryCount() const;
  // OdError(eInvalidIndex) for an index not below the count; the setters
  // change nothing then. Setters check write access first.
  OdDgColorBookEntry getEntry(OdUInt32 index) const;
  void setEntry(OdUInt32 index, const OdDgColorBookEntry& entry);
  void addEntry(const OdDgColorBookEntry& entry);
  void deleteEntry(OdUInt32 index);
  bool areEntriesModified() const;
  // The 64 bytes of field data as read (zeros for a new book, and for a
  // record too short to hold them, which still writes back as read).
  OdDgByteArray rawFieldData() const;

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  // Folds changed entries into the X-attributes. OdError(eNotInitializedYet)
  // when the colour book X-attribute class is not registered; the stored
  // X-attributes are then left as they are.
  void prepareForSave() override;

private:
  // The record with its entries as the X-attributes give them, unless the
  // entries changed since: a set taken over by a copy reloads them.
  OdDgColorBookImpl& book() const;
  std::unique_ptr<OdDgColorBookImpl> m_book;
  mutable OdDgByteArray m_entriesSource;
};

// The colour books of a database, in the order they were filed.
class OdDgColorBookTable : public OdDgNonDBROCollection
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgColorBookTable);

public:
  bool acceptsChildClass(const OdRxClass* cls) const override;

  using OdDgNonDBROCollection::add;
  using OdDgNonDBROCollection::getAt;
  // After the write check, a colour book joins the table; anything else is
  // left out without an error (the table holds colour books only).
  void add(OdDgElement* element);
  // The colour book of that exact name (case-sensitive), erased ones
  // skipped; the null id for none. OdError(eNotThatKindOfClass) for a
  // member that is no colour book.
  OdDgElementId getAt(const OdString& name) const override;
};
typedef OdSmartPtr<OdDgColorBookTable> OdDgColorBookTablePtr;
