#include "printstyles/DgPrintStyleTable.h"

#include "database/DgDatabase.h"
#include "OdError.h"

DG_DEFINE_COLLECTION_MEMBERS(OdDgPrintStyleTable)
// A collection is never stored: it has no pair of its own.
OdInt32 OdDgPrintStyleTable::getElementType() const { return -1; }
OdInt32 OdDgPrintStyleTable::getElementSubType() const { return -1; }

bool OdDgPrintStyleTable::isValidRecord(const OdDgElement* element) const
{
  return element && acceptsChildClass(element->isA());
}

bool OdDgPrintStyleTable::acceptsChildClass(const OdRxClass* cls) const
{
  return cls && OdDgPrintStyleTableRecord::desc() && cls->isDerivedFrom(OdDgPrintStyleTableRecord::desc());
}

OdDgElementId OdDgPrintStyleTable::getAt(const OdString& name) const
{
  for (OdDgElementIteratorPtr it = createIterator(); !it->done(); it->step())
  {
    const OdDgElementId id = it->item();
    OdDgElementPtr element = id.openObject();
    const OdDgPrintStyleTableRecord* record =
      element.isNull() ? nullptr : OdDgPrintStyleTableRecord::cast(element.get()).get();
    if (record && record->getName().iCompare(name) == 0)
      return record->elementId();
  }
  return OdDgElementId();
}

void OdDgPrintStyleTable::add(const OdDgPrintStyleTableRecordPtr& record)
{
  add(static_cast<OdDgElement*>(record.get()));
}

void OdDgPrintStyleTable::add(OdDgElement* element)
{
  assertWriteEnabled(false, true);
  if (!element)
    return;
  if (!isValidRecord(element))
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = owningDatabase();
  if (!db)
    throw OdError(eNoDatabase);
  if (!element->elementId().isNull())
  {
    if (element->database() != db)
      throw OdError(eWrongDatabase);
  }
  else
    db->addElement(element, 0);
  // Filed among the non-model elements, the record is written with them;
  // filing lists it here too.
  db->addNonModelElement(element->elementId());
  OdDgNonDBROCollection::add(element->elementId());
}

OdDgElementIteratorPtr OdDgPrintStyleTable::createIterator(bool, bool) const
{
  return OdDgNonDBROCollection::createIterator(true, true);
}
