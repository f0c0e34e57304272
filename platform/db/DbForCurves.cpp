// Block definition members the DGN curve importers need.
#include <algorithm>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdError.h"

OdDbObjectId OdDbBlockTableRecord::appendAddedEntity(OdDbEntity* pEntity)
{
  assertWriteEnabled();
  if (!pEntity)
    throw OdError(eNullObjectPointer);
  if (!pEntity->database())
    throw OdError(eNotInDatabase);
  if (pEntity->database() != database())
    throw OdError(eWrongDatabase);
  const OdDbObjectId id = pEntity->objectId();
  if (pEntity->ownerId() != objectId())
    throw OdError(eInvalidOwnerObject);
  if (std::find(m_entities.begin(), m_entities.end(), id) != m_entities.end())
    throw OdError(eAlreadyInDb);
  m_entities.push_back(id);
  return id;
}

