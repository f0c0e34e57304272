// OdDbObject: the root of everything a drawing database holds. An object
// belongs to at most one database (through its stub), has an owner id and
// an open mode, and can be erased and unerased; it stays in the database
// when erased, so that ids and handles keep their meaning.
//
// Objects are reference-counted here, not through OdRxObjectImpl: the
// database holds one reference on every object it contains, and when every
// other reference is given up the object is closed (its open mode returns to
// kNotOpen). An object that is in no database is always open for write.
#pragma once

#include <atomic>
#include <vector>

#include "OdDbDxfGroups.h"
#include "OdDbObjectId.h"
#include "OdGiDrawable.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdDbDatabase;
class OdDbDwgFiler;
class OdDbDxfFiler;

// Run-time class members of a creatable database class: the built-in class
// members (the descriptor exists from first use, so no module has to
// register it) and createObject, which makes a new object holding one
// reference. Define them with DB_DEFINE_MEMBERS in one .cpp file; abstract
// classes use RX_DECLARE_BUILTIN_MEMBERS / RX_DEFINE_BUILTIN_MEMBERS alone.
#define DB_DECLARE_MEMBERS(ClassName)                                                                \
  RX_DECLARE_BUILTIN_MEMBERS(ClassName)                                                                \
  static OdSmartPtr<ClassName> createObject();

#define DB_DEFINE_MEMBERS(ClassName, ParentName)                                                     \
  static OdRxObjectPtr odDbPseudoConstructor##ClassName()                                              \
  {                                                                                                    \
    return OdRxObjectPtr(ClassName::createObject());                                                   \
  }                                                                                                    \
  RX_DEFINE_BUILTIN_MEMBERS(ClassName, ParentName, &odDbPseudoConstructor##ClassName)                  \
  OdSmartPtr<ClassName> ClassName::createObject()                                                      \
  {                                                                                                    \
    return OdSmartPtr<ClassName>(new ClassName, kOdRxAttach);                                       \
  }

class OdDbObject : public OdGiDrawable
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbObject)

public:
  ~OdDbObject() override;

  void addRef() override;
  void release() override;
  long numRefs() const override;

  // Null ids and a null database while the object is in no database.
  OdDbObjectId objectId() const;
  OdDbDatabase* database() const;
  OdDbObjectId ownerId() const;
  // Needs write access.
  void setOwnerId(const OdDbObjectId& ownerId);
  OdDbHandle getDbHandle() const { return objectId().handle(); }

  bool isErased() const;
  // Erases (or with false unerases) the object. Needs write access; throws
  // OdError(eNotInDatabase) for an object in no database, and what the class
  // raises when it refuses (eCannotBeErasedByCaller for the records and
  // tables the database itself relies on). Erasing an erased object, or
  // unerasing one that is not erased, changes nothing.
  void erase(bool eraseIt = true);

  // Open state.
  OdDb::OpenMode openMode() const;
  bool isReadEnabled() const;
  bool isWriteEnabled() const;
  bool isNotifyEnabled() const;
  // Throw OdError(eNotOpenForRead) / OdError(eNotOpenForWrite).
  void assertReadEnabled() const;
  void assertWriteEnabled() const;
  // From read (or notify) to write, and back to read. Closed objects throw
  // OdError(eNotOpenForRead).
  void upgradeOpen();
  void downgradeOpen();

  // Drawing (DbDraw*.cpp): the object's traits and geometry through the
  // drawing interface; never changes the object.
  OdUInt32 setAttributes(OdGiDrawableTraits* pTraits) const override;
  bool worldDraw(OdGiWorldDraw* pWd) const override;
  void viewportDraw(OdGiViewportDraw* pVd) const override;
  bool isPersistent() const override;
  OdDbStub* id() const override;

  // The record name of the object's class in DXF files ("LINE",
  // "DICTIONARY"). Proxies answer the name they were read with.
  virtual OdString dxfName() const;

  // The class body as DXF groups: everything of the object after the groups
  // every object shares (handle, reactors, extension dictionary, owner) and,
  // for entities, after the entity's common properties. Extended data
  // (from group 1001) comes last. Readers fill it; the typed accessors of
  // each class read and change it.
  const OdDbDxfGroups& dxfGroups() const
  {
    if (m_bodyDeferred)
      writeDeferredBodyNow();
    return m_groups;
  }
  // Needs write access. Every call counts as a change of the body (see
  // bodyVersion).
  OdDbDxfGroups& dxfGroupsForWrite();
  // Changes with every write access to the body, so that classes can keep
  // what they parsed from it until it changes.
  OdUInt32 bodyVersion() const { return m_bodyVersion; }

  // Field by field filing through the platform's filers (OdDbFiler.h), for
  // classes whose data does not live in the DXF body. The root files what
  // every object shares outside its body: the owner, the persistent
  // reactors and the extension dictionary. Reading needs write access and
  // answers eOk; what the filer throws (eEndOfFile on data that runs out)
  // passes through. A class answering eMakeMeProxy asks its reader to keep
  // the object as a proxy.
  virtual OdResult readDwgFields(OdDbDwgFiler* pFiler);
  virtual void writeDwgFields(OdDbDwgFiler* pFiler) const;
  // The fields of a class whose data lives in fields of its own rather than
  // in its DXF body, without the root's: saving answers true for such a
  // class (false, filing nothing, for the others; a null filer only asks
  // which it is), loading reads what
  // saving wrote and answers as readDwgFields. Transactions keep objects
  // and the DWG writer stores them through these; they are called in any
  // open state, so neither checks access.
  virtual bool saveOwnFields(OdDbDwgFiler* pFiler) const;
  virtual OdResult loadOwnFields(OdDbDwgFiler* pFiler);

  // The DXF body through a DXF filer: the root takes every group from the
  // filer's position on as its body (write access, eOk), and writes its
  // body.
  virtual OdResult readDxfFields(OdDbDxfFiler* pFiler);
  virtual void writeDxfFields(OdDbDxfFiler* pFiler) const;

  // The extension dictionary; null when the object has none.
  OdDbObjectId extensionDictionary() const;
  // Needs write access; the object must be in a database (eNoDatabase).
  // Answers the existing dictionary when there is one already.
  OdDbObjectId createExtensionDictionary();
  void setExtensionDictionary(const OdDbObjectId& dictionaryId);
  // Objects told of changes to this one (persistent reactors).
  OdDbObjectIdArray getPersistentReactors() const;
  void addPersistentReactor(const OdDbObjectId& reactorId);
  void removePersistentReactor(const OdDbObjectId& reactorId);

  // Extended data of one registered application (empty name: of all), as
  // groups beginning with its 1001 group. Empty when there is none.
  OdDbDxfGroups xData(const OdString& regAppName = OdString()) const;
  // Whether the object has extended data of any application (never makes
  // the groups a class keeps typed).
  bool hasXData() const { return m_groups.xdataOffset() < m_groups.byteSize(); }
  // Replaces the application's extended data by the groups, which begin
  // with a 1001 group naming it; groups holding only that 1001 group
  // remove the application's data. Needs write access.
  void setXData(const OdDbDxfGroups& groups);

protected:
  OdDbObject();

  // Called by the database before the object joins it; may throw to refuse
  // (the object is then left out). pDb is the database it is about to join.
  virtual void subAddToDatabase(OdDbDatabase* pDb);
  // Called once the object has its id and owner in the database.
  virtual void addedToDatabase();
  // Called before the erased flag changes; throws to refuse.
  virtual void subErase(bool erasing);

  // A class may keep part of its body as typed values and leave its groups
  // stale (deferBody) until someone asks for them: an entity made or moved
  // in code then costs no text, which only a DXF or DWG copy needs. It
  // writes those groups in writeDeferredBody, called once before the body is
  // read or written as groups. Its own accessors of the other groups may use
  // m_groups directly (ownGroupsForWrite to change them).
  virtual void writeDeferredBody() {}
  void deferBody() { m_bodyDeferred = true; }
  bool bodyDeferred() const { return m_bodyDeferred; }
  OdDbDxfGroups& ownGroupsForWrite();
  // The body as groups for the platform's readers and writers of whole
  // bodies: the deferred part written first.
  OdDbDxfGroups& bodyGroups()
  {
    if (m_bodyDeferred)
      writeDeferredBodyNow();
    return m_groups;
  }
  // The body was replaced as a whole: what a class kept typed is stale now.
  void bodyReplaced()
  {
    m_bodyDeferred = false;
    ++m_bodyVersion;
  }

  OdDbDxfGroups m_groups;
  OdUInt32 m_bodyVersion = 0;

private:
  // Logically const: the groups come to say what the typed values say.
  void writeDeferredBodyNow() const
  {
    OdDbObject* self = const_cast<OdDbObject*>(this);
    self->m_bodyDeferred = false;
    self->writeDeferredBody();
  }
  bool m_bodyDeferred = false;

  friend class OdDbDatabase;
  friend class OdDbObjectId;
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  friend class OdDbBlockTableRecord;
  friend class DbCloner;
  friend class DbTransactionLog;
  // Sets the open mode for an open through an id; an object that is open
  // already keeps the stronger of the two modes.
  void openedAs(OdDb::OpenMode mode);

  std::atomic<long> m_nRefs{1};
  OdDbStub* m_pStub = nullptr;
  OdDbObjectId m_ownerId;
  OdDbObjectId m_xdictId;
  std::vector<OdDbObjectId> m_reactors;
  OdDb::OpenMode m_openMode = OdDb::kForWrite;

public:
  // Added for the DGN import: the two objects exchange their ids, handles
  // and owners (with `swapXdata` and `swapExtDict` the extended data and
  // extension dictionaries stay with the ids). Both must be in the same
  // database; needs write access.
  void swapIdWith(const OdDbObjectId& otherId, bool swapXdata = false, bool swapExtDict = false);
};
