// The drawing database floor of the platform, in one include.
//
// What the folder offers:
//   names      OdDbHandle (64-bit, stored in files), OdDbObjectId (open,
//              safeOpenObject, isErased, handle, database), OdDb::OpenMode
//   objects    OdDbObject (owner, erase, open modes) -> OdDbEntity (layer,
//              line type) -> OdDbBlockReference
//   tables     OdDbSymbolTable (getAt, has, add, newIterator) with
//              OdDbBlockTable, OdDbLayerTable (generateUsageData),
//              OdDbTextStyleTable, OdDbLinetypeTable; OdDbSymbolTableIterator
//   records    OdDbSymbolTableRecord (name) -> OdDbBlockTableRecord
//              (entities, references, xref state), OdDbLayerTableRecord,
//              OdDbTextStyleTableRecord, OdDbLinetypeTableRecord (dashes)
//   database   OdDbDatabase (standard contents, table and record ids,
//              $CLAYER, $UCSORG, $HANDSEED, adding objects)
//   audit      OdAuditInfo / OdDbAuditInfo (fix switch, counters, last
//              message, silent report hooks)
// Failures throw OdError with the code named at each operation.
#pragma once

#include "OdDbAuditInfo.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbHandle.h"
#include "OdDbObject.h"
#include "OdDbObjectId.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
