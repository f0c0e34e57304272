// The lookup maps of a database: reference level tables and layouts,
// named objects and handle paths.
#include "database/DgDatabase.h"
#include "OdError.h"
#include "OdMutex.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgRecordOnlyElements.h"

OdDgElementStub* OdDgDatabase::createDetachedStub(OdDgElement* element)
{
  m_detachedStubs.emplace_back(new OdDgElementStub());
  OdDgElementStub* stub = m_detachedStubs.back().get();
  stub->database = this;
  stub->object = element;
  stub->setFlag(OdDgStubFlags::kLoaded);
  return stub;
}

OdDgElementPtr OdDgDatabase::getReferenceLevelTable(const OdDgElementId& attachmentId) const
{
  const auto it = m_referenceLevelTables.find(attachmentId);
  return it == m_referenceLevelTables.end() ? OdDgElementPtr() : it->second;
}

OdDgElementPtr OdDgDatabase::getOrCreateReferenceLevelTable(const OdDgElementId& attachmentId, OdDgElementPtr& table)
{
  const auto it = m_referenceLevelTables.find(attachmentId);
  if (it != m_referenceLevelTables.end())
    return it->second;
  if (table.isNull())
  {
    table = odDgCreateTable(1);
    // The attachment's handle is asked for; it is taken, so the table gets
    // the next free one.
    addElement(table.get(), attachmentId.getHandle());
  }
  if (!odDgIsDatabaseKind(*table, kDgLevelTableClass))
    throw OdError(eNotThatKindOfClass);
  m_referenceLevelTables[attachmentId] = table;
  return table;
}

OdDgElementPtr OdDgDatabase::getReferenceLayout(const OdDgElementId& attachmentId)
{
  const auto it = m_referenceLayouts.find(attachmentId);
  if (it != m_referenceLayouts.end() && !it->second.isNull())
  {
    OdDgElementPtr e = OdDgElementPtr(dynamic_cast<OdDgElement*>(it->second.stub()->object.get()));
    if (e.isNull())
      throw OdError(eNotThatKindOfClass);
    return e;
  }
  OdRxClass* cls = OdDgReferenceLayout::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr layout = OdDgElement::cast(cls->create().get());
  if (layout.isNull())
    throw OdError(eNotThatKindOfClass);
  if (!layout->elementId().isNull())
    throw OdError(eAlreadyInDb);
  layout->storeOwnerId(attachmentId);
  if (OdDgReferenceLayout* l = dynamic_cast<OdDgReferenceLayout*>(layout.get()))
    l->setReferencedId(attachmentId);
  OdDgElementStub* stub = createDetachedStub(layout.get());
  layout->setElementId(OdDgElementId(stub));
  m_referenceLayouts[attachmentId] = OdDgElementId(stub);
  return layout;
}

OdDgElementId OdDgDatabase::addDetachedElement(OdDgElement* element, const OdDgElementId& ownerId)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  if (!element->elementId().isNull())
    throw OdError(eAlreadyInDb);
  element->storeOwnerId(ownerId);
  const OdDgElementId id(createDetachedStub(element));
  element->setElementId(id);
  return id;
}

void OdDgDatabase::registerNamedObject(const OdString& name, OdDgElement* element)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  // Attachments of several threads name their level tables at once in
  // multi-threaded access: the map changes under the database's pool lock.
  struct NamesLock
  {
    OdDgMutexPool* pool = nullptr;
    const void* key = nullptr;
    ~NamesLock()
    {
      if (pool)
        pool->unlock(key);
    }
  } lock;
  if (m_mtMode == 2 && odRunningThreadCount() > 1)
  {
    lock.key = this;
    m_mutexPool.lock(this);
    lock.pool = &m_mutexPool;
  }
  if (!element->elementId().isNull() && element->elementId().stub()->handle != 0)
    throw OdError(eAlreadyInDb);
  const auto it = m_namedObjects.find(name);
  if (it != m_namedObjects.end())
  {
    // The old object leaves its stub; the stub stays owned here, empty.
    if (OdDgElement* old = dynamic_cast<OdDgElement*>(it->second->object.get()))
      old->setElementId(OdDgElementId());
    it->second->object = nullptr;
    it->second->setFlag(OdDgStubFlags::kNoElement);
    m_namedObjects.erase(it);
  }
  OdDgElementStub* stub = createDetachedStub(element);
  element->setElementId(OdDgElementId(stub));
  m_namedObjects[name] = stub;
}

OdDgElementPtr OdDgDatabase::findNamedLevelTable(const OdString& name) const
{
  const auto it = m_namedObjects.find(name);
  if (it == m_namedObjects.end())
    return OdDgElementPtr();
  OdDgElementPtr e(dynamic_cast<OdDgElement*>(it->second->object.get()));
  if (e.isNull() || !odDgIsDatabaseKind(*e, kDgLevelTableClass))
    throw OdError(eNotThatKindOfClass);
  return e;
}

void OdDgDatabase::setHandlePathElement(const OdString& key, const OdDgElementId& id)
{
  m_handlePaths[key] = id;
}

OdDgElementId OdDgDatabase::findHandlePathElement(const OdString& key) const
{
  const auto it = m_handlePaths.find(key);
  return it == m_handlePaths.end() ? OdDgElementId() : it->second;
}
