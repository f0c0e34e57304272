// OdDbEntity: an object with a place in a drawing, owned by a block
// definition; it names its layer and line type by id. OdDbBlockReference:
// an entity that places a block definition.
#pragma once

#include "OdDbObject.h"

class OdDbEntity : public OdDbObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbEntity)

public:
  // The layer; a null id (and an empty name) until one is set or the entity
  // joins a database, which gives it the current layer (CLAYER).
  OdDbObjectId layerId() const;
  OdString layer() const;
  // Needs write access. Throws OdError(eNullObjectId) for a null id,
  // OdError(eWrongDatabase) for a record of another database and
  // OdError(eWrongObjectType) for an object that is no layer.
  void setLayer(const OdDbObjectId& layerId);
  // By name, in the entity's database: OdError(eNoDatabase) when it is in
  // none, OdError(eKeyNotFound) when the layer table has no such layer.
  void setLayer(const OdString& layerName);

  // The line type; like the layer, but an entity joining a database without
  // one gets "ByLayer".
  OdDbObjectId linetypeId() const;
  OdString linetype() const;
  void setLinetype(const OdDbObjectId& linetypeId);
  void setLinetype(const OdString& linetypeName);

protected:
  OdDbEntity();
  void subAddToDatabase(OdDbDatabase* pDb) override;

private:
  OdDbObjectId m_layerId;
  OdDbObjectId m_linetypeId;
};

typedef OdSmartPtr<OdDbEntity> OdDbEntityPtr;

class OdDbBlockReference : public OdDbEntity
{
  DB_DECLARE_MEMBERS(OdDbBlockReference)

public:
  // The block definition placed.
  OdDbObjectId blockTableRecord() const;
  // Needs write access. While the reference is in a database the id must be
  // a block definition of the same database (OdError(eWrongDatabase),
  // OdError(eWrongObjectType)); the definition then lists this reference
  // among its references.
  void setBlockTableRecord(const OdDbObjectId& blockId);

protected:
  OdDbBlockReference();
  void subAddToDatabase(OdDbDatabase* pDb) override;
  void addedToDatabase() override;

private:
  OdDbObjectId m_blockId;
};

typedef OdSmartPtr<OdDbBlockReference> OdDbBlockReferencePtr;
