// Walks every element a read made resident, for tests that look at what
// the elements of a file carry.
#pragma once

#include "displaystyles/DgDisplayStyleTable.h"
#include "database/DgDatabase.h"
#include "elements/DgRecordOnlyElements.h"

namespace dgntest
{
// The elements of the database's stub walk, then the records of its
// display style table, which the table keeps outside that walk (in the
// file they are X-attributes of the table element).
template <class Fn> void forEachLoadedElement(OdDgDatabase* db, Fn fn)
{
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (!e.isNull())
      fn(e);
  });
  OdSmartPtr<OdDgDisplayStyleTable> styles = db->getDisplayStyleTable();
  if (styles.isNull())
    return;
  for (const OdDgElementId& id : std::vector<OdDgElementId>(styles->childIds()))
    if (OdDgElementPtr e = id.openObject())
      fn(e);
}
} // namespace dgntest
