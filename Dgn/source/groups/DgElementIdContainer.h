// A child list kept as a paged list of element ids: for owner kinds that
// take children before they are database-resident (the children are then
// held themselves and become ids once the owner is resident), hand the
// same symbology to every child, and answer "the child after this one"
// in one step while a caller walks them in order. Pages have a fixed size
// and are never moved: appending adds a page when the last is full.
// It sits with the kinds because the levels it hands on are set through
// the level tables' own setters.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "database/DgElementId.h"
#include "storage/DgElementIterator.h"
#include "OdSmartPtr.h"

class OdDgDatabase;
class OdDgElement;
class OdDgFiler;
class OdDgGraphicsElement;
class OdRxClass;

class OdDgElementIdContainer
{
public:
  // One entry: an id, or while the owner is not resident the child itself.
  struct Entry
  {
    OdDgElementId id;
    OdSmartPtr<OdDgElement> element;
  };
  struct Page
  {
    Page* prev = nullptr;
    Page* next = nullptr;
    OdUInt32 count = 0;
    std::unique_ptr<Entry[]> entries;
  };

  // OdError(eInvalidInput) for a page size of 0.
  explicit OdDgElementIdContainer(OdUInt32 pageSize);
  virtual ~OdDgElementIdContainer();
  OdDgElementIdContainer(const OdDgElementIdContainer&) = delete;
  OdDgElementIdContainer& operator=(const OdDgElementIdContainer&) = delete;

  // The owner element (its id, or the database it keeps outside one) and
  // which children it takes: supplied by each owner kind.
  virtual const OdDgElement* ownerRecord() const = 0;
  virtual bool isClassAllowed(const OdRxClass* cls) const = 0;

  // The held children become ids of the owner's database, owned by it, in
  // order; an id list is checked to belong to the owner's database (by its
  // first entry). OdError: eIllegalReplacement for ids of another database,
  // eInvalidIndex for a first page without entries, eNoDatabase when the
  // owner has none to add the held children to. Children handled before an
  // error stay handled.
  virtual void makeResident();

  // Each child, erased ones included, opened for write and changed without
  // handing the change on to its own children. OdError(eNotApplicable)
  // while children are held (no ids to open), eNotThatKindOfClass for a
  // child that is no graphic element (those before it stay changed).
  virtual void setColorIndex(OdUInt32 index);
  virtual void setColor(OdUInt32 rgb);
  virtual void setTransparency(OdUInt32 value);
  virtual void setDatabaseDefaults(OdDgDatabase* database);
  virtual void setLevelId(const OdDgElementId& level);
  // Bit 7 of the properties word: cleared with true, set with false.
  virtual void clearPropertyBit7(bool clear);
  virtual void setLineWeight(OdInt32 weight);
  // The database binding of `from` (OdError(eAlreadyInDb) for a child of
  // another database), then its colour, level, line style and weight.
  virtual void setPropertiesFrom(const OdDgGraphicsElement& from);

  // The live child after `id` (the first for the null id), erased ids
  // passed over; the null id at the end. The iterator is kept between
  // calls, so that a walk by successive calls costs one step per child.
  virtual OdDgElementId nextId(const OdDgElementId& id);

  // What an element becomes as an entry: its id once the owner is resident
  // (an element outside the database joins it under the owner, one without
  // an owner is given this one), the element itself before. OdError:
  // eNullObjectPointer, eIllegalEntityType for a class the owner refuses,
  // eAlreadyInDb for an element of another owner, eOwnerNotInDatabase for an
  // element with an id while the owner is not resident.
  virtual Entry prepareEntry(OdDgElement* element);

  // Appends a child: its id when the owner is resident, else the null id.
  // OdError(eNotInDatabase) for a non-resident owner whose list already
  // holds ids.
  OdDgElementId append(OdDgElement* element);
  // An iterator over the entries, started with the two arguments: over ids,
  // or (while children are held) over the children, whose ids it refuses.
  OdDgElementIteratorPtr createIterator(bool atBeginning = true, bool skipErased = true) const;
  // The count, then every id in order (erased ones included).
  void writeIds(OdDgFiler* filer) const;
  // A count and that many ids, replacing the entries; pages are added or
  // dropped to fit. OdError(eInvalidInput) for a count the bytes left
  // cannot hold.
  void readIds(OdDgFiler* filer);
  // Lets the held children go; the list then holds ids.
  void releasePending();

  OdUInt32 count() const { return m_count; }
  OdUInt32 pageCount() const { return m_pageCount; }
  OdUInt32 pageSize() const { return m_pageSize; }
  bool isHoldingIds() const { return m_holdingIds; }
  const Page* firstPage() const { return m_first; }
  const Page* lastPage() const { return m_last; }

private:
  bool ownerResident() const;
  Page* addPage();
  void dropLastPage();
  void forEachChild(const std::function<void(OdDgGraphicsElement&)>& change);

  Page* m_first = nullptr;
  Page* m_last = nullptr;
  OdUInt32 m_pageCount = 0;
  OdUInt32 m_pageSize;
  OdUInt32 m_count = 0;
  OdDgElementIteratorPtr m_cached;
  bool m_holdingIds = true;
};
