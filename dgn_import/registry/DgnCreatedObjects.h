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
void registerCreatedObjects(const OdDgElementId& element, DgnElementImportRecord& record);
// The entity of an element that became one of its own, marked as a used
// resource; null otherwise.
OdDbObjectId findCreatedObject(const OdDgElementId& element);
bool findCreatedObjects(const OdDgElementId& element, DgnElementImportRecord& record);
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

// The same services under the names the element importers and the
// importer's maps know them by.
inline void setPathForElement(const OdDgElementId& element, DgnElementImportRecord& record)
{
  registerCreatedObjects(element, record);
}
inline void registerImportedElement(const OdDgElementId& element, DgnElementImportRecord& record)
{
  registerCreatedObjects(element, record);
}
inline OdDbObjectId getObjectIdForElement(const OdDgElementId& element) { return findCreatedObject(element); }
inline OdDbObjectId findImportedObjectId(const OdDgElementId& element) { return findCreatedObject(element); }
inline bool getPathForElement(const OdDgElementId& element, DgnElementImportRecord& record)
{
  return findCreatedObjects(element, record);
}
inline void addImportedResource(const OdDbObjectId& id) { registerResource(id); }
inline void pushOwnerBlockReference(const OdDbObjectId& blockReference) { pushOwnerPath(blockReference); }
inline void popOwnerBlockReference() { popOwnerPath(); }
inline bool isInSkipList(const OdDgElementId& element) { return isConsumedElement(element); }
inline void addToSkipList(const OdDgElementId& element) { addConsumedElement(element); }
inline void removeFromSkipList(const OdDgElementId& element) { removeConsumedElement(element); }
} // namespace TD_DGN_IMPORT
