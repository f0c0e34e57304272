// The print styles of a database: a collection that lives only in memory
// and lists the ids of its records (application-data elements among the
// file's non-model elements) in the order they were added. There is no
// index by name and no default style of the table: each record carries its
// own default switch.
#pragma once

#include "printstyles/DgPrintStyleTableRecord.h"
#include "tables/DgTables.h"

class OdDgPrintStyleTable : public OdDgNonDBROCollection
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgPrintStyleTable);

public:
  using OdDgNonDBROCollection::getAt;
  // The first live record whose name equals `name` ignoring case, in the
  // order of addition; the null id for none.
  OdDgElementId getAt(const OdString& name) const override;
  // Whether the id is a member, erased records included.
  virtual bool has(const OdDgElementId& id) const { return OdDgNonDBROCollection::has(id); }
  // After the write check (the change recorded, no undo image): a null
  // record adds nothing; one of another database is OdError(eWrongDatabase);
  // one without an id joins the table's database among its non-model
  // elements. Names are not checked. A record listed already is not
  // listed twice.
  void add(const OdDgPrintStyleTableRecordPtr& record);
  // Elements of other classes are OdError(eNotThatKindOfClass).
  void add(OdDgElement* element);
  // From the first member, erased records passed over, whatever is asked.
  OdDgElementIteratorPtr createIterator(bool atBeginning = true, bool skipErased = true) const;
  // Whether the element is a print style record (of a class derived from
  // it included); add refuses every other. Null is no record.
  bool isValidRecord(const OdDgElement* element) const;
  // The element-wide hook answers as isValidRecord does for its class.
  bool acceptsChildClass(const OdRxClass* cls) const override;
};
typedef OdSmartPtr<OdDgPrintStyleTable> OdDgPrintStyleTablePtr;
