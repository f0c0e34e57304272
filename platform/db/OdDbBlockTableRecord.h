// OdDbBlockTableRecord: a block definition, i.e. a named list of entities.
// Model space ("*Model_Space") and paper space ("*Paper_Space...") are block
// definitions too (layouts). OdDbObjectIterator walks a definition's
// entities.
#pragma once

#include <vector>

#include "OdDbEntity.h"
#include "OdDbSymbolTableRecord.h"

namespace OdDb
{
// How an external reference was resolved.
enum XrefStatus
{
  kXrfNotAnXref = 0,
  kXrfResolved = 1,
  kXrfUnloaded = 2,
  kXrfUnreferenced = 3,
  kXrfFileNotFound = 4,
  kXrfUnresolved = 5
};
} // namespace OdDb

class OdDbObjectIterator : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbObjectIterator)

public:
  // Positions at the first (or last) entity; erased ones are passed over
  // when skipErased is true.
  virtual void start(bool atBeginning = true, bool skipErased = true) = 0;
  virtual bool done() const = 0;
  virtual void step(bool backwards = false, bool skipErased = true) = 0;
  // Null when done.
  virtual OdDbObjectId objectId() const = 0;
  // The current entity opened in the mode; null when done or not openable.
  virtual OdDbEntityPtr entity(OdDb::OpenMode openMode = OdDb::kForRead, bool openErasedEntity = false) = 0;
  // Positions at the entity; false (and done) when the list does not hold it.
  virtual bool seek(const OdDbObjectId& id) = 0;
};

typedef OdSmartPtr<OdDbObjectIterator> OdDbObjectIteratorPtr;

class OdDbBlockTableRecord : public OdDbSymbolTableRecord
{
  DB_DECLARE_MEMBERS(OdDbBlockTableRecord)

public:
  // Adds a new entity at the end of the definition and answers its id. Needs
  // write access and a definition in a database (OdError(eNoDatabase));
  // an entity that is in a database already throws OdError(eAlreadyInDb).
  OdDbObjectId appendOdDbEntity(OdDbEntity* pEntity);
  // Walks the entities in the order they were appended.
  OdDbObjectIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true) const;

  // The block references that place this definition, not erased, in the
  // order they were placed. With bDirectOnly false also those that place,
  // at any depth, a definition holding such a reference. Nothing is loaded
  // lazily here, so every id answered is valid whatever bForceValidity says.
  void getBlockReferenceIds(OdDbObjectIdArray& ids, bool bDirectOnly = true, bool bForceValidity = false) const;

  // Model space and the paper spaces.
  bool isLayout() const;
  // The name is one of a space ("*Model_Space", "*Paper_Space..."),
  // whatever the open state.
  bool isLayoutName() const;
  // A name beginning with "*" that is no layout.
  bool isAnonymous() const;

  // External references: the path of the referenced drawing (empty for an
  // ordinary block) and how it was resolved.
  OdString pathName() const;
  void setPathName(const OdString& pathName);
  bool isFromExternalReference() const;
  // kXrfNotAnXref for an ordinary block; an external reference is
  // kXrfUnresolved until its reader says otherwise.
  OdDb::XrefStatus xrefStatus() const;
  void setXrefStatus(OdDb::XrefStatus status);

  // The base point (group 10 of the block's begin record).
  OdGePoint3d origin() const;
  void setOrigin(const OdGePoint3d& origin);
  OdString comments() const;
  // The layout of a model or paper space (null for other blocks).
  OdDbObjectId getLayoutId() const;
  void setLayoutId(const OdDbObjectId& layoutId);
  bool hasAttributeDefinitions() const;
  // The records that open and close the block's entity list in files
  // ("BLOCK", "ENDBLK"), with their own handles and layer.
  OdDbObjectId blockBeginId() const { return m_blockBegin; }
  OdDbObjectId blockEndId() const { return m_blockEnd; }
  // The entities in order, erased ones included.
  const std::vector<OdDbObjectId>& entityIds() const { return m_entities; }

protected:
  OdDbBlockTableRecord();
  // Erasing a definition erases its entities with it; unerasing brings back
  // the ones it erased.
  void subErase(bool erasing) override;

private:
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  friend class OdDbDatabase;
  friend class DbCloner;
  friend class DbTransactionLog;
  OdDbObjectId m_blockBegin;
  OdDbObjectId m_blockEnd;
  OdDbObjectId m_layoutId;
  OdGePoint3d m_origin;
  friend class OdDbBlockReference;
  friend class BlockEntityIterator;
  void addReferenceId(const OdDbObjectId& id);
  void removeReferenceId(const OdDbObjectId& id);

  std::vector<OdDbObjectId> m_entities;
  // The largest handle among m_entities when it held m_appendBoundCount ids:
  // an entity with a larger handle is not listed yet, so an import appending
  // its new entities one by one never searches the list.
  OdUInt64 m_appendBound = 0;
  std::size_t m_appendBoundCount = 0;
  std::vector<OdDbObjectId> m_references;
  std::vector<OdDbObjectId> m_erasedWithBlock;
  OdString m_pathName;
  OdDb::XrefStatus m_xrefStatus = OdDb::kXrfUnresolved;

public:
  // Lists at the end of the definition an entity already added to its
  // database with this definition as owner (importers add an entity first,
  // give it symbology that needs the database, then list it). Needs write
  // access; OdError(eNullObjectPointer), OdError(eNotInDatabase) for an
  // entity in no database, OdError(eWrongDatabase) for another database,
  // OdError(eInvalidOwnerObject) for another owner, OdError(eAlreadyInDb)
  // for an entity the definition lists already.
  OdDbObjectId appendAddedEntity(OdDbEntity* pEntity);
  // The description (group 4 of the block's begin record, made for a
  // definition in a database that has none yet). Needs write access;
  // OdError(eNoDatabase) for a definition in no database.
  void setComments(const OdString& comments);
};

typedef OdSmartPtr<OdDbBlockTableRecord> OdDbBlockTableRecordPtr;

// The records that open and close a block's entities in files.
class OdDbBlockBegin : public OdDbEntity
{
  DB_DECLARE_MEMBERS(OdDbBlockBegin)
  OdString dxfName() const override;

protected:
  OdDbBlockBegin();
};
class OdDbBlockEnd : public OdDbEntity
{
  DB_DECLARE_MEMBERS(OdDbBlockEnd)
  OdString dxfName() const override;

protected:
  OdDbBlockEnd();
};
typedef OdSmartPtr<OdDbBlockBegin> OdDbBlockBeginPtr;
typedef OdSmartPtr<OdDbBlockEnd> OdDbBlockEndPtr;
