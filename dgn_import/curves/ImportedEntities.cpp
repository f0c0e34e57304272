// The adding sequence of imported entities and the record that removes a
// failed conversion's entities again.
#include "curves/DgnImportedEntities.h"

#include <algorithm>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "elements/DgElement.h"
#include "registry/DgnCreatedObjects.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
void setImportedEntityDefaults(OdDbEntity* entity, const OdDbBlockTableRecord* owner)
{
  if (!entity || !owner || !owner->database())
    return;
  entity->setDatabaseDefaults(owner->database());
}

OdDbObjectId addImportedEntityToDatabase(OdDbEntity* entity, OdDbBlockTableRecord* owner)
{
  if (!entity || !owner)
    throw OdError(eNullObjectPointer);
  OdDbDatabase* database = owner->database();
  if (!database)
    throw OdError(eNoDatabase);
  return database->addOdDbObject(entity, owner->objectId());
}

OdDbObjectId appendImportedEntity(OdDbEntity* entity, OdDbBlockTableRecord* owner)
{
  if (!entity || !owner)
    throw OdError(eNullObjectPointer);
  // An entity added to the database already is only listed; a new one is
  // added and listed in one go.
  if (entity->database())
    return owner->appendAddedEntity(entity);
  return owner->appendOdDbEntity(entity);
}

void registerCreatedObjects(const OdDgElementId& element, const OdDbObjectId& object)
{
  if (element.isNull() || object.isNull())
    return;
  OdDgnImportPathData record;
  record.objectIds.push_back(object);
  record.wholeElement = true;
  registerCreatedObjects(element, record);
}

OdDbObjectId addImportedEntity(const OdDgGraphicsElement* element, OdDbEntity* entity, OdDbBlockTableRecord* owner,
                               bool record)
{
  setImportedEntityDefaults(entity, owner);
  // Once in the database the entity must not stay there half made: a
  // failing symbology step takes it out again.
  ImportedEntities added;
  added.add(addImportedEntityToDatabase(entity, owner));
  if (element)
    applyElementSymbology(element, entity);
  const OdDbObjectId id = appendImportedEntity(entity, owner);
  added.keep();
  if (element && record)
    registerCreatedObjects(element->elementId(), id);
  return id;
}

ImportedEntities::~ImportedEntities()
{
  if (!m_kept)
    discard();
}

void ImportedEntities::watch(const OdDbBlockTableRecord* owner)
{
  if (!owner)
    return;
  m_owner = owner->objectId();
  m_ownerCount = owner->entityIds().size();
}

void ImportedEntities::add(const OdDbObjectId& id)
{
  if (!id.isNull())
    m_ids.push_back(id);
}

void ImportedEntities::forget(const OdDbObjectId& id)
{
  for (auto it = m_ids.begin(); it != m_ids.end(); ++it)
  {
    if (*it == id)
    {
      m_ids.erase(it);
      return;
    }
  }
}

void ImportedEntities::keep()
{
  m_kept = true;
}

void ImportedEntities::discard()
{
  if (!m_owner.isNull())
  {
    try
    {
      OdDbBlockTableRecordPtr owner = m_owner.openObject(OdDb::kForRead, false);
      if (!owner.isNull())
      {
        const std::vector<OdDbObjectId>& listed = owner->entityIds();
        for (std::size_t i = m_ownerCount; i < listed.size(); ++i)
        {
          if (std::find(m_ids.begin(), m_ids.end(), listed[i]) == m_ids.end())
            m_ids.push_back(listed[i]);
        }
      }
    }
    catch (...)
    {
    }
    m_owner = OdDbObjectId();
  }
  // Last first, so that an entity is never left pointing at one erased
  // before it; a single failure must not keep the others.
  for (auto it = m_ids.rbegin(); it != m_ids.rend(); ++it)
  {
    try
    {
      OdDbObjectPtr object = it->openObject(OdDb::kForWrite, false);
      if (!object.isNull() && !object->isErased())
        object->erase(true);
    }
    catch (...)
    {
    }
  }
  m_ids.clear();
}
} // namespace TD_DGN_IMPORT
