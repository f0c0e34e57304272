// Line-style definition records made in a test database.
#pragma once

#include "DgDatabase.h"
#include "DgLineStyleDefRecord.h"
#include "DgTables.h"

namespace lstest
{
// A definition record holding `impl`'s resource, appended to the database's
// definition table `definitions`.
inline OdDgElementId addDefinition(OdDgDatabase& db, OdDgElement& definitions, OdDgLineStyleDefTableRecordImpl& impl)
{
  OdDgLineStyleDefTableRecordPtr made = OdDgLineStyleDefTableRecord::createWithResourceKind(impl.getResourceKind());
  impl.packResourceHandles();
  OdDgByteArray own;
  impl.writeFields(own);
  OdDgElementPtr e = odDgCreateElementFromRecord(odDgRecordWithOwnData(*made, own));
  db.addElement(e.get(), 0, definitions.elementId());
  odDgAppendTableRecord(&definitions, e.get());
  return e->elementId();
}
} // namespace lstest
