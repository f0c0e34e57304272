// Block definitions: their entities, the references that place them, and
// external reference state.

#include "OdDbBlockTableRecord.h"

#include <set>

#include "DbEntityHelpers.h"
#include "DbIdCursor.h"
#include "OdDbEntities.h"
#include "OdDbDatabase.h"
#include "OdDbStub.h"
#include "OdError.h"
#include "OdRxClass.h"

// Holds a block definition as two lists of ids: the entities it owns, in order, and the references
// elsewhere that place it. Appending fills the first list and iterators read it live; the second
// is kept up through addReferenceId and removeReferenceId and is what the search for references
// climbs. Erasing works on the entities' stubs and remembers which ones it changed. The base point
// and comments come from the block's begin record when there is one.
RX_DEFINE_BUILTIN_MEMBERS(OdDbObjectIterator, OdRxObject, nullptr)
DB_DEFINE_MEMBERS(OdDbBlockTableRecord, OdDbSymbolTableRecord)

namespace
{
// Looks only at what the stub already holds and opens nothing; null means a null id or a stub
// without an object. An erased object is still returned, so callers test for that themselves.
OdDbObject* objectOf(const OdDbObjectId& id)
{
  return id.stub() ? id.stub()->object : nullptr;
}

bool beginsWith(const OdString& text, const wchar_t* prefix)
{
  // The comparison ignores case, and a text shorter than the prefix fails it.
  const OdString head(prefix);
  return text.left(head.getLength()).iCompare(head) == 0;
}
} // namespace

// Walks the definition's live list by position, like the table iterator.
class BlockEntityIterator : public OdDbObjectIterator
{
public:
  explicit BlockEntityIterator(const OdDbBlockTableRecord* pBlock) : m_pBlock(pBlock) {}

  void start(bool atBeginning, bool skipErased) override { m_cursor.start(entities(), atBeginning, skipErased); }
  bool done() const override { return m_cursor.done(entities()); }
  // The cursor takes its direction as forward, the iterator interface as backwards, hence the
  // negation.
  void step(bool backwards, bool skipErased) override { m_cursor.step(entities(), !backwards, skipErased); }
  OdDbObjectId objectId() const override { return m_cursor.current(entities()); }

  OdDbEntityPtr entity(OdDb::OpenMode openMode, bool openErasedEntity) override
  {
    return OdDbEntity::cast(objectId().openObject(openMode, openErasedEntity));
  }

  bool seek(const OdDbObjectId& id) override { return m_cursor.seek(entities(), id); }

private:
  // Fetched anew on each call, so entities appended during a walk are seen by it.
  const std::vector<OdDbObjectId>& entities() const { return m_pBlock->m_entities; }

  // A smart pointer, so the block outlives the iterator that reads its list.
  OdDbBlockTableRecordPtr m_pBlock;
  DbIdCursor m_cursor;
};

OdDbBlockTableRecord::OdDbBlockTableRecord() = default;

OdDbObjectId OdDbBlockTableRecord::appendOdDbEntity(OdDbEntity* pEntity)
{
  // The block must already be in a database, since that is what gives the entity its id and owner.
  // All checks come before the first change, so a refused entity leaves the list as it was.
  assertWriteEnabled();
  if (!pEntity)
    throw OdError(eNullObjectPointer);
  OdDbDatabase* pDb = database();
  if (!pDb)
    throw OdError(eNoDatabase);
  if (pEntity->database())
    throw OdError(eAlreadyInDb);
  const OdDbObjectId id = pDb->addOdDbObject(pEntity, objectId());
  m_entities.push_back(id);
  return id;
}

OdDbObjectIteratorPtr OdDbBlockTableRecord::newIterator(bool atBeginning, bool skipErased) const
{
  assertReadEnabled();
  OdDbObjectIteratorPtr pIter(new OdRxObjectImpl<BlockEntityIterator>(this), kOdRxAttach);
  pIter->start(atBeginning, skipErased);
  return pIter;
}

void OdDbBlockTableRecord::getBlockReferenceIds(OdDbObjectIdArray& ids, bool bDirectOnly, bool) const
{
  assertReadEnabled();
  ids.clear();
  // Breadth first over the definitions that hold references; the visited
  // set stops definitions that place each other from looping.
  std::set<const OdDbBlockTableRecord*> visited{this};
  std::vector<const OdDbBlockTableRecord*> pending{this};
  // Goes by index because pending grows inside the loop, which would invalidate an iterator. If A
  // is placed in B by r1, and B in model space by r2, the first pass gives r1 and queues B, the
  // second gives r2 and stops at the layout.
  for (std::size_t next = 0; next < pending.size(); ++next)
  {
    for (const OdDbObjectId& refId : pending[next]->m_references)
    {
      if (refId.isErased() || !objectOf(refId))
        continue;
      ids.push_back(refId);
      if (bDirectOnly)
        continue;
      const OdDbObject* pOwner = objectOf(objectOf(refId)->ownerId());
      if (!pOwner || pOwner->isErased() || !pOwner->isKindOf(OdDbBlockTableRecord::desc()))
        continue;
      const OdDbBlockTableRecord* pHolder = static_cast<const OdDbBlockTableRecord*>(pOwner);
      if (!pHolder->isLayout() && visited.insert(pHolder).second)
        pending.push_back(pHolder);
    }
  }
}

bool OdDbBlockTableRecord::isLayout() const
{
  const OdString name = getName();
  // Only the start of the name counts, so *Paper_Space0 is a layout as well.
  return beginsWith(name, L"*Model_Space") || beginsWith(name, L"*Paper_Space");
}

bool OdDbBlockTableRecord::isLayoutName() const
{
  return isLayout();
}

bool OdDbBlockTableRecord::isAnonymous() const
{
  // Layout names also start with an asterisk and must be ruled out: *U3 is anonymous, *Model_Space
  // is not.
  return getName().left(1) == OdString(L"*") && !isLayout();
}

OdString OdDbBlockTableRecord::pathName() const
{
  assertReadEnabled();
  return m_pathName;
}

void OdDbBlockTableRecord::setPathName(const OdString& pathName)
{
  assertWriteEnabled();
  m_pathName = pathName;
}

bool OdDbBlockTableRecord::isFromExternalReference() const
{
  assertReadEnabled();
  return !m_pathName.isEmpty();
}

OdDb::XrefStatus OdDbBlockTableRecord::xrefStatus() const
{
  // The stored status shows only while a path is set; without one the block reports that it is no
  // external reference.
  return isFromExternalReference() ? m_xrefStatus : OdDb::kXrfNotAnXref;
}

void OdDbBlockTableRecord::setXrefStatus(OdDb::XrefStatus status)
{
  assertWriteEnabled();
  m_xrefStatus = status;
}

void OdDbBlockTableRecord::subErase(bool erasing)
{
  OdDbSymbolTableRecord::subErase(erasing);
  if (erasing)
  {
    // Only entities that this erase marks are remembered. With three entities, one of them erased
    // earlier, two are recorded, and undoing the erase revives those two and leaves the third
    // erased.
    m_erasedWithBlock.clear();
    for (const OdDbObjectId& id : m_entities)
      if (id.stub() && !id.stub()->erased)
      {
        id.stub()->erased = true;
        m_erasedWithBlock.push_back(id);
      }
    return;
  }
  for (const OdDbObjectId& id : m_erasedWithBlock)
    if (id.stub())
      id.stub()->erased = false;
  m_erasedWithBlock.clear();
}

void OdDbBlockTableRecord::addReferenceId(const OdDbObjectId& id)
{
  // A reference registers once, when it joins the database or changes its
  // definition, so no search for a copy is needed.
  m_references.push_back(id);
}

void OdDbBlockTableRecord::removeReferenceId(const OdDbObjectId& id)
{
  // Takes out the first match only; an id that is not listed is ignored.
  for (auto it = m_references.begin(); it != m_references.end(); ++it)
    if (*it == id)
    {
      m_references.erase(it);
      return;
    }
}

// ---------------------------------------------------------------------------
// Base point, layout and the records that open and close a block in files

OdGePoint3d OdDbBlockTableRecord::origin() const
{
  // The begin record's point wins over m_origin, which serves blocks that have no such record. A
  // record without group 10 gives the default point.
  if (OdDbObject* pBegin = m_blockBegin.stub() ? m_blockBegin.stub()->object : nullptr)
    return pBegin->dxfGroups().getPoint(10, OdGePoint3d(), "AcDbBlockBegin");
  return m_origin;
}

void OdDbBlockTableRecord::setOrigin(const OdGePoint3d& origin)
{
  assertWriteEnabled();
  // Written to both places, because origin() reads the record whenever there is one.
  if (OdDbObject* pBegin = m_blockBegin.stub() ? m_blockBegin.stub()->object : nullptr)
    pBegin->m_groups.setPoint(10, origin, "AcDbBlockBegin");
  m_origin = origin;
}

OdString OdDbBlockTableRecord::comments() const
{
  if (OdDbObject* pBegin = m_blockBegin.stub() ? m_blockBegin.stub()->object : nullptr)
    return odDbDxfDecodeText(pBegin->dxfGroups().getText(4, "AcDbBlockBegin"));
  return OdString();
}

OdDbObjectId OdDbBlockTableRecord::getLayoutId() const
{
  return m_layoutId;
}

void OdDbBlockTableRecord::setLayoutId(const OdDbObjectId& layoutId)
{
  assertWriteEnabled();
  m_layoutId = layoutId;
}

bool OdDbBlockTableRecord::hasAttributeDefinitions() const
{
  for (const OdDbObjectId& id : m_entities)
  {
    // Attribute definitions whose stub holds no object are passed over, as nothing is opened here.
    OdDbObject* p = id.stub() ? id.stub()->object : nullptr;
    if (p && !id.isErased() && p->isKindOf(OdDbAttributeDefinition::desc()))
      return true;
  }
  return false;
}
