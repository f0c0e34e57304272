/*
 * Splits the import of an entity into two steps tied together by m_added: the constructor puts it
 * in the database, and complete() lists it in the block and releases it from that guard.
 */
#include "text/DgnImportedEntity.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "elements/DgElement.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
ImportedEntity::ImportedEntity(OdDbEntity* entity, OdDbBlockTableRecord* owner, const OdDgGraphicsElement* element)
  : m_entity(entity), m_owner(owner), m_element(element)
{
  if (!entity || !owner)
    throw OdError(eNullObjectPointer);
  setImportedEntityDefaults(entity, owner);
  m_added.add(addImportedEntityToDatabase(entity, owner));
  if (element)
    applyElementSymbology(element, entity);
}

void ImportedEntity::complete()
{
  const OdDbObjectId id = appendImportedEntity(m_entity, m_owner);
  // Comes after the append, since a throw there must still leave the entity to m_added.
  m_added.keep();
  if (m_element)
    registerCreatedObjects(m_element->elementId(), id);
}
} // namespace TD_DGN_IMPORT
