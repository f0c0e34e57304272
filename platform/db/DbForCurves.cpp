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
  // The list changed by other roads since the last append: take its bound
  // again (a reordering keeps it; a removal leaves it an upper bound).
  if (m_entities.size() != m_appendBoundCount)
  {
    m_appendBound = 0;
    for (const OdDbObjectId& e : m_entities)
      m_appendBound = std::max<OdUInt64>(m_appendBound, OdUInt64(e.handle()));
  }
  const OdUInt64 handle = OdUInt64(id.handle());
  if (handle <= m_appendBound && std::find(m_entities.begin(), m_entities.end(), id) != m_entities.end())
    throw OdError(eAlreadyInDb);
  m_entities.push_back(id);
  m_appendBound = std::max(m_appendBound, handle);
  m_appendBoundCount = m_entities.size();
  return id;
}

