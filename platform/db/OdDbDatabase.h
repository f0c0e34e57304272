// OdDbDatabase: one drawing in memory. It gives every object a handle and
// a stub (OdDbObjectId), holds the symbol tables with their standard
// records and the header variables, and keeps every object it was given
// until it is destroyed itself; objects still held elsewhere then leave it
// (their ids turn null).
#pragma once

#include <map>
#include <memory>

#include "OdDbObject.h"
#include "OdGePoint3d.h"

class OdDbDatabase;
typedef OdSmartPtr<OdDbDatabase> OdDbDatabasePtr;

class OdDbDatabase : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbDatabase)

public:
  // A new drawing with the standard contents: the block, layer, text style
  // and line type tables; the blocks "*Model_Space" and "*Paper_Space"; the
  // layer "0" (current layer); the text style "Standard"; the line types
  // "ByBlock", "ByLayer" and "Continuous".
  static OdDbDatabasePtr createObject();
  ~OdDbDatabase() override;

  OdDbObjectId getBlockTableId() const;
  OdDbObjectId getLayerTableId() const;
  OdDbObjectId getTextStyleTableId() const;
  OdDbObjectId getLinetypeTableId() const;

  OdDbObjectId getModelSpaceId() const;
  OdDbObjectId getPaperSpaceId() const;
  OdDbObjectId getLayerZeroId() const;
  OdDbObjectId getTextStyleStandardId() const;
  OdDbObjectId getLinetypeByBlockId() const;
  OdDbObjectId getLinetypeByLayerId() const;
  OdDbObjectId getLinetypeContinuousId() const;

  // Header variables.
  // $CLAYER, the current layer. Must be a layer of this database
  // (OdError(eWrongDatabase), OdError(eWrongObjectType)).
  OdDbObjectId getCLAYER() const;
  void setCLAYER(const OdDbObjectId& layerId);
  // $UCSORG, the origin of the current user coordinate system.
  OdGePoint3d getUCSORG() const;
  void setUCSORG(const OdGePoint3d& origin);
  // $HANDSEED: the handle the next new object gets.
  OdDbHandle handseed() const;

  // Adds an object to the database under ownerId and answers its id. A null
  // handle takes the seed; a given one must not belong to another object
  // (OdError(eDuplicateHandle)). An object in a database already throws
  // OdError(eAlreadyInDb), a null one OdError(eNullObjectPointer).
  OdDbObjectId addOdDbObject(OdDbObject* pObject, const OdDbObjectId& ownerId = OdDbObjectId::kNull,
                             const OdDbHandle& handle = OdDbHandle());

  // The id of a handle; null when no object has it, unless createIfNotFound
  // asks for an empty stub (which a reader fills later). The null handle
  // always gives the null id.
  OdDbObjectId getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound = false);

  // Whether the database relies on this record or table (the standard
  // records, the tables and the current layer): such objects cannot be
  // erased.
  bool isPermanentObject(const OdDbObjectId& id) const;

protected:
  OdDbDatabase();

private:
  OdDbStub* stubFor(const OdDbHandle& handle, bool create);
  void createDefaultContents();

  std::map<OdUInt64, std::unique_ptr<OdDbStub>> m_stubs;
  OdUInt64 m_handseed = 1;

  OdDbObjectId m_blockTableId;
  OdDbObjectId m_layerTableId;
  OdDbObjectId m_textStyleTableId;
  OdDbObjectId m_linetypeTableId;
  OdDbObjectId m_modelSpaceId;
  OdDbObjectId m_paperSpaceId;
  OdDbObjectId m_layerZeroId;
  OdDbObjectId m_textStyleStandardId;
  OdDbObjectId m_linetypeByBlockId;
  OdDbObjectId m_linetypeByLayerId;
  OdDbObjectId m_linetypeContinuousId;
  OdDbObjectId m_clayerId;
  OdGePoint3d m_ucsOrigin;
};
