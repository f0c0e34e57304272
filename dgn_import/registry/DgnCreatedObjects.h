// What was created for each DGN element, as the element importers record
// it and later steps (dimension associations, shared cells, symbology) find
// it. The records live in the importer for the whole run; the context adds
// the block references of the cells that enclose the element, and keeps the
// elements that were already imported within another one.
#pragma once

#include "OdDbObjectId.h"
#include "database/DgElementId.h"
#include "importer/DgnImporter.h"

namespace TD_DGN_IMPORT
{
// The owner path goes in front of the record's path (the record passed in
// is changed), then the importer keeps it, replacing an earlier record.
// Nothing for a null element, handle 0, no context or no importer.
void registerCreatedObjects(const OdDgElementId& element, OdDgnImportPathData& record);
// The entity of an element that became one of its own, marked as a used
// resource; null otherwise.
OdDbObjectId findCreatedObject(const OdDgElementId& element);
bool findCreatedObjects(const OdDgElementId& element, OdDgnImportPathData& record);
void registerResource(const OdDbObjectId& id);
void markResourceUsed(const OdDbObjectId& id);

// The block references of the cells being imported, outermost first.
void pushOwnerPath(const OdDbObjectId& blockReference);
void popOwnerPath();

// Elements already imported within another one: each entry skips one
// import of the element.
bool isConsumedElement(const OdDgElementId& element);
void addConsumedElement(const OdDgElementId& element);
void removeConsumedElement(const OdDgElementId& element);

} // namespace TD_DGN_IMPORT
