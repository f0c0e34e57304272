/*
 * Holds the helpers that the table steps share: repairing names, adding records, listing live
 * records, and converting colours and linetypes. recordTableObject and usedRecordObject are the
 * two ends of one mapping: a step stores the drawing object made for a DGN record, and later steps
 * fetch it by the element id and mark it used. linetypeFromDgn reads the same mapping, but takes
 * its importer from currentImporter().
 */
#include "OdCmEntityColor.h"
#include "OdDbDatabase.h"
#include "colors/DgnColorIndexMap.h"
#include "geometry/DgColorTableElement.h"
#include "OdDbObject.h"
#include "OdDbSymUtil.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "importer/DgnImporter.h"
#include "linestyles/DgTableRecordClasses.h"
#include "context/DgnImportContext.h"
#include "tables/DgnTableImport.h"
#include "tables/DgnTableRecords.h"
#include "registry/DgnCreatedObjects.h"

namespace TD_DGN_IMPORT
{
OdString repairedSymbolName(const OdString& name, const OdDbDatabase* database)
{
  OdString repaired;
  if (OdDbSymUtil::repairSymbolName(repaired, name, database, false, L'_', true) == eOk && !repaired.isEmpty())
    return repaired;
  return name;
}

// The record needs its name before the call, since the symbol table files it by name. An object
// that is no symbol table record, or an id that opens no table, throws.
OdDbObjectId addRecordKeepingHandle(OdDbDatabase* database, const OdDbObjectId& tableId, OdDbObject* record,
                                    OdUInt64 dgnHandle)
{
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObject(OdDb::kForWrite).get());
  OdDbSymbolTableRecord* entry = OdDbSymbolTableRecord::cast(record).get();
  if (table.isNull() || !entry)
    throw OdError(eNotThatKindOfClass);
  const OdDbHandle handle(dgnHandle);
  // The object enters the database under the DGN handle before the table takes it in; after
  // table->add it would already have a handle. A handle of 0 or one already taken skips this step.
  if (dgnHandle != 0 && database->getOdDbObjectId(handle).isNull())
    database->addOdDbObject(record, OdDbObjectId::kNull, handle);
  return table->add(entry);
}

// The ids are copied out, so callers loop over their own list. A null table gives an empty list.
std::vector<OdDgElementId> liveRecords(const OdDgElement* table)
{
  std::vector<OdDgElementId> out;
  if (!table)
    return out;
  for (const OdDgElementId& id : table->childIds())
    if (!id.isNull() && !id.isErased())
      out.push_back(id);
  return out;
}

bool isMissingClassError(const OdError& error)
{
  // The test goes by the message text, so code that throws for a missing class must keep these
  // words in it.
  return error.description().find(L"is not loaded") >= 0;
}

void recordTableObject(DgnImporter& importer, const OdDgElementId& element, const OdDbObjectId& object,
                       bool resource)
{
  // Without an object nothing is stored, so a later lookup does not find an entry that leads to a
  // null id.
  if (object.isNull())
    return;
  OdDgnImportPathData record;
  record.objectIds.push_back(object);
  importer.setImportedPath(element, record);
  if (resource)
    registerResource(object);
}

OdDbObjectId usedRecordObject(DgnImporter& importer, const OdDgElementId& element)
{
  if (element.isNull())
    return OdDbObjectId();
  const OdDbObjectId id = importer.getImportedObjectId(element);
  importer.markResourceUsed(id);
  return id;
}

// The packed colour holds red in its lowest byte: 0x00804020 gives red 32, green 64, blue 128. An
// index above 255, one missing from the map or one with only an inexact match takes this true
// colour.
OdCmEntityColor colorFromDgnIndex(const OdDgDatabase* dgn, OdUInt32 index)
{
  const OdUInt32 rgb = OdDgColorTable::lookupRGB(dgn, index);
  DgnColorMapEntry entry;
  OdCmEntityColor color;
  if (index <= 255 && !getConvertColorIndicesToTrueColors() && lookupColorIndex(index, entry) && !entry.inexact)
    color.setColorIndex(entry.aci);
  else
    color.setRGB(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8((rgb >> 16) & 0xFF));
  return color;
}

// The order of the tests matters: 0 also satisfies the test for 7 or less and would be looked up
// as "DGN0" if it were not caught first.
OdDbObjectId linetypeFromDgn(OdDbDatabase* database, OdDgDatabase* dgn, OdUInt32 entryId)
{
  if (!database)
    return OdDbObjectId();
  if (entryId == 0)
    return database->getLinetypeContinuousId();
  if (entryId == 0x7FFFFFFF)
    return database->getLinetypeByLayerId();
  if (entryId == 0x7FFFFFFE)
    return database->getLinetypeByBlockId();
  if (entryId <= 7)
  {
    OdDbSymbolTablePtr linetypes = OdDbSymbolTable::cast(database->getLinetypeTableId().openObject().get());
    OdString name;
    name.format(L"DGN%u", entryId);
    return linetypes.isNull() ? OdDbObjectId() : linetypes->getAt(name);
  }
  if (!dgn)
    return OdDbObjectId();
  OdSmartPtr<OdDgLineStyleTable> styles = dgn->getLineStyleTable();
  if (styles.isNull())
    return OdDbObjectId();
  // The table answers entry ids it does not hold with its standard style:
  // only a style of exactly that entry id counts.
  const OdDgElementId style = styles->getAt(entryId);
  OdDgElementPtr record = style.openObject();
  OdDgTableRecord* entry = OdDgTableRecord::cast(record.get()).get();
  if (!entry || entry->getEntryId() != entryId)
    return OdDbObjectId();
  // Only the import that is running knows which linetype was made for a style, so outside an
  // import custom line styles give null.
  DgnImporter* importer = currentImporter();
  if (!importer)
    return OdDbObjectId();
  const OdDbObjectId id = importer->getImportedObjectId(style);
  importer->markResourceUsed(id);
  return id;
}
} // namespace TD_DGN_IMPORT
