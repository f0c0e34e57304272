/*
 * Each function here looks up the import under way through currentImportContext() or
 * currentImporter() and works on what it finds, keeping no state of its own. Without a context or
 * importer, calls do nothing or answer null or false. Created paths and resources go to the
 * importer, while the owner path and the consumed elements sit in the context.
 */
#include "registry/DgnCreatedObjects.h"

#include "context/DgnImportContext.h"

namespace TD_DGN_IMPORT
{
void registerCreatedObjects(const OdDgElementId& element, OdDgnImportPathData& record)
{
  if (element.isNull() || element.getHandle() == 0)
    return;
  const DgnImportContext* c = currentImportContext();
  if (!c || !c->importer)
    return;
  if (!c->ownerPath.empty())
  {
    // Working on a copy leaves the context's path as it was for the next element. With owner path
    // [A, B] and record [E], the record becomes [A, B, E]; registering that same record again
    // would prefix A and B twice.
    OdDbObjectIdArray path = c->ownerPath;
    for (unsigned i = 0; i < record.objectIds.size(); ++i)
      path.push_back(record.objectIds[i]);
    record.objectIds = path;
  }
  c->importer->setImportedPath(element, record);
}

OdDbObjectId findCreatedObject(const OdDgElementId& element)
{
  DgnImporter* importer = currentImporter();
  if (!importer)
    return OdDbObjectId();
  const OdDbObjectId id = importer->getImportedObjectId(element);
  importer->markResourceUsed(id);
  return id;
}

// Unlike findCreatedObject, this marks nothing as used.
bool findCreatedObjects(const OdDgElementId& element, OdDgnImportPathData& record)
{
  const DgnImporter* importer = currentImporter();
  return importer && importer->getImportedPath(element, record);
}

void registerResource(const OdDbObjectId& id)
{
  if (DgnImporter* importer = currentImporter())
    importer->addResource(id);
}

void markResourceUsed(const OdDbObjectId& id)
{
  if (DgnImporter* importer = currentImporter())
    importer->markResourceUsed(id);
}

void pushOwnerPath(const OdDbObjectId& blockReference)
{
  if (DgnImportContext* c = currentImportContext())
    c->ownerPath.push_back(blockReference);
}

void popOwnerPath()
{
  DgnImportContext* c = currentImportContext();
  // Pops must pair with pushes: an extra one drops an enclosing cell's entry, or does nothing once
  // the path is empty.
  if (c && !c->ownerPath.empty())
    c->ownerPath.removeLast();
}

// Ids compare by their stubs: a stub is the element's one name in its
// database, and ids of other databases never share one.
bool isConsumedElement(const OdDgElementId& element)
{
  const DgnImportContext* c = currentImportContext();
  if (!c)
    return false;
  for (unsigned i = 0; i < c->consumedElements.size(); ++i)
    if (c->consumedElements[i] == element)
      return true;
  return false;
}

void addConsumedElement(const OdDgElementId& element)
{
  // Duplicates are kept, so an element added twice stays consumed until it is removed twice.
  if (DgnImportContext* c = currentImportContext())
    c->consumedElements.push_back(element);
}

void removeConsumedElement(const OdDgElementId& element)
{
  DgnImportContext* c = currentImportContext();
  if (!c)
    return;
  for (unsigned i = 0; i < c->consumedElements.size(); ++i)
    if (c->consumedElements[i] == element)
    {
      // Only the first match goes.
      c->consumedElements.removeAt(i);
      return;
    }
}
} // namespace TD_DGN_IMPORT
