// Entities: layer and line type by id or name, and block references with
// their registration in the definition they place.

#include "OdDbEntity.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbStub.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdRxClass.h"

RX_DEFINE_BUILTIN_MEMBERS(OdDbEntity, OdDbObject, nullptr)
DB_DEFINE_MEMBERS(OdDbBlockReference, OdDbEntity)

namespace
{
// The object behind an id without opening it (the database's own look).
OdDbObject* objectOf(const OdDbObjectId& id)
{
  return id.stub() ? id.stub()->object : nullptr;
}

// An id that an entity of pDb may refer to as a record of class pClass.
void checkReference(const OdDbObjectId& id, OdDbDatabase* pDb, OdRxClass* pClass)
{
  if (id.isNull())
    throw OdError(eNullObjectId);
  if (pDb && id.database() != pDb)
    throw OdError(eWrongDatabase);
  const OdDbObject* pObject = objectOf(id);
  if (pObject && !pObject->isKindOf(pClass))
    throw OdError(eWrongObjectType);
}

OdString recordName(const OdDbObjectId& id)
{
  OdDbSymbolTableRecord* pRecord = nullptr;
  if (OdDbObject* pObject = objectOf(id))
    if (pObject->isKindOf(OdDbSymbolTableRecord::desc()))
      pRecord = static_cast<OdDbSymbolTableRecord*>(pObject);
  return pRecord ? pRecord->getName() : OdString();
}

// The record of that name in the table of the entity's database.
OdDbObjectId lookUp(OdDbDatabase* pDb, const OdDbObjectId& tableId, const OdString& name)
{
  if (!pDb)
    throw OdError(eNoDatabase);
  OdDbSymbolTablePtr pTable = tableId.safeOpenObject();
  const OdDbObjectId id = pTable->getAt(name);
  if (id.isNull())
    throw OdError(eKeyNotFound);
  return id;
}
} // namespace

// ---------------------------------------------------------------------------
// OdDbEntity

OdDbEntity::OdDbEntity() = default;

OdDbObjectId OdDbEntity::layerId() const
{
  return m_layerId;
}

OdString OdDbEntity::layer() const
{
  return recordName(m_layerId);
}

void OdDbEntity::setLayer(const OdDbObjectId& layerId)
{
  assertWriteEnabled();
  checkReference(layerId, database(), OdDbLayerTableRecord::desc());
  m_layerId = layerId;
}

void OdDbEntity::setLayer(const OdString& layerName)
{
  OdDbDatabase* pDb = database();
  setLayer(lookUp(pDb, pDb ? pDb->getLayerTableId() : OdDbObjectId(), layerName));
}

OdDbObjectId OdDbEntity::linetypeId() const
{
  return m_linetypeId;
}

OdString OdDbEntity::linetype() const
{
  return recordName(m_linetypeId);
}

void OdDbEntity::setLinetype(const OdDbObjectId& linetypeId)
{
  assertWriteEnabled();
  checkReference(linetypeId, database(), OdDbLinetypeTableRecord::desc());
  m_linetypeId = linetypeId;
}

void OdDbEntity::setLinetype(const OdString& linetypeName)
{
  OdDbDatabase* pDb = database();
  setLinetype(lookUp(pDb, pDb ? pDb->getLinetypeTableId() : OdDbObjectId(), linetypeName));
}

void OdDbEntity::subAddToDatabase(OdDbDatabase* pDb)
{
  // Ids set while the entity was in no database must belong to the one it
  // joins; missing ones take the database's defaults.
  if (!m_layerId.isNull() && m_layerId.database() != pDb)
    throw OdError(eWrongDatabase);
  if (!m_linetypeId.isNull() && m_linetypeId.database() != pDb)
    throw OdError(eWrongDatabase);
  if (m_layerId.isNull())
    m_layerId = pDb->getCLAYER();
  if (m_linetypeId.isNull())
    m_linetypeId = pDb->getLinetypeByLayerId();
}

// ---------------------------------------------------------------------------
// OdDbBlockReference

OdDbBlockReference::OdDbBlockReference() = default;

OdDbObjectId OdDbBlockReference::blockTableRecord() const
{
  return m_blockId;
}

void OdDbBlockReference::setBlockTableRecord(const OdDbObjectId& blockId)
{
  assertWriteEnabled();
  OdDbDatabase* pDb = database();
  if (!pDb)
  {
    m_blockId = blockId;
    return;
  }
  checkReference(blockId, pDb, OdDbBlockTableRecord::desc());
  if (blockId == m_blockId)
    return;
  if (OdDbObject* pOld = objectOf(m_blockId))
    static_cast<OdDbBlockTableRecord*>(pOld)->removeReferenceId(objectId());
  m_blockId = blockId;
  if (OdDbObject* pNew = objectOf(m_blockId))
    static_cast<OdDbBlockTableRecord*>(pNew)->addReferenceId(objectId());
}

void OdDbBlockReference::subAddToDatabase(OdDbDatabase* pDb)
{
  if (!m_blockId.isNull())
    checkReference(m_blockId, pDb, OdDbBlockTableRecord::desc());
  OdDbEntity::subAddToDatabase(pDb);
}

void OdDbBlockReference::addedToDatabase()
{
  if (OdDbObject* pBlock = objectOf(m_blockId))
    static_cast<OdDbBlockTableRecord*>(pBlock)->addReferenceId(objectId());
}
