// The database: stubs and handles, adding objects, the standard contents
// and the header variables.

#include "OdDbDatabase.h"

#include "OdDbHyperlink.h"
#include "OdDbStub.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdRxClass.h"

// Owns a drawing's objects through stubs, one for each handle, and hands out ids that point at
// those stubs. Adding an object resolves or reserves its handle, links object and stub both ways
// and takes a reference that the destructor gives back. Creating a full database builds the first
// tables and records, keeps their ids in members and leaves the rest to completeStandardContents.
// An empty database skips that step, so its table ids stay null until something fills them.
RX_DEFINE_BUILTIN_MEMBERS(OdDbDatabase, OdRxObject, nullptr)

OdDbDatabase::OdDbDatabase() = default;

OdDbDatabasePtr OdDbDatabase::createObject()
{
  odDbInitHyperlinkPE();
  OdDbDatabasePtr pDb = OdRxObjectImpl<OdDbDatabase>::createObject();
  pDb->createDefaultContents();
  return pDb;
}

// No standard contents are made here, so a caller that fills the database itself meets no handles
// taken in advance by tables. Call completeStandardContents afterwards to supply whatever is still
// absent.
OdDbDatabasePtr OdDbDatabase::createEmpty()
{
  odDbInitHyperlinkPE();
  return OdRxObjectImpl<OdDbDatabase>::createObject();
}

OdDbDatabase::~OdDbDatabase()
{
  // Objects that outlive the database leave it first, so that nothing held
  // elsewhere points back at freed stubs through its own members.
  for (OdDbStub& stub : m_stubStore)
  {
    OdDbStub* pStub = &stub;
    if (OdDbObject* pObject = pStub->object)
    {
      // The links are cut before release(), which may destroy the object; pObject must not be
      // touched after it.
      pStub->object = nullptr;
      pObject->m_pStub = nullptr;
      pObject->m_ownerId = OdDbObjectId();
      pObject->release();
    }
  }
}

// Finds the stub of a handle or, with create set, makes one that has no object yet. Such an empty
// stub lets an id exist before its object does; addOdDbObject fills it later under the same
// handle.
OdDbStub* OdDbDatabase::stubFor(const OdDbHandle& handle, bool create)
{
  auto it = m_stubs.find(handle);
  if (it != m_stubs.end())
    return it->second;
  if (!create)
    return nullptr;
  // m_stubs and the ids hold the address of this element, so m_stubStore has to be a container
  // that leaves its elements in place as it grows.
  m_stubStore.emplace_back(this, handle);
  OdDbStub* pStub = &m_stubStore.back();
  m_stubs.emplace(OdUInt64(handle), pStub);
  // Handles come from files and may be anything. At the very top the seed
  // stays on the taken handle, so that a further new object is refused as a
  // duplicate instead of wrapping round to the null handle.
  if (OdUInt64(handle) >= m_handseed)
    m_handseed = OdUInt64(handle) == ~OdUInt64(0) ? OdUInt64(handle) : OdUInt64(handle) + 1;
  return pStub;
}

// Throws for a null object, one already in a database, or a handle whose stub has an object. All
// these checks come before the first change, so a refused object keeps its state.
OdDbObjectId OdDbDatabase::addOdDbObject(OdDbObject* pObject, const OdDbObjectId& ownerId, const OdDbHandle& handle)
{
  if (!pObject)
    throw OdError(eNullObjectPointer);
  if (pObject->m_pStub)
    throw OdError(eAlreadyInDb);
  // A null handle means "take the next free one". With the seed at 0x2A the object gets 0x2A, and
  // stubFor then moves the seed to 0x2B.
  const OdDbHandle h = handle.isNull() ? OdDbHandle(m_handseed) : handle;
  OdDbStub* pExisting = stubFor(h, false);
  if (pExisting && pExisting->object)
    throw OdError(eDuplicateHandle);
  // The class may refuse before anything changes.
  pObject->subAddToDatabase(this);

  OdDbStub* pStub = pExisting ? pExisting : stubFor(h, true);
  // This reference belongs to the stub and is matched by the release() in the destructor.
  pObject->addRef();
  pStub->object = pObject;
  pObject->m_pStub = pStub;
  pObject->m_ownerId = ownerId;
  noteAdded(pStub);
  // Called last, so that the object's hook already sees its stub and owner in place.
  pObject->addedToDatabase();
  return OdDbObjectId(pStub);
}

OdDbObjectId OdDbDatabase::getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound)
{
  if (handle.isNull())
    return OdDbObjectId();
  return OdDbObjectId(stubFor(handle, createIfNotFound));
}

OdDbHandle OdDbDatabase::handseed() const
{
  return OdDbHandle(m_handseed);
}

// Compares the id with those kept in members. The current layer is among them, so the answer for
// an ordinary layer changes with setCLAYER.
bool OdDbDatabase::isPermanentObject(const OdDbObjectId& id) const
{
  // Members not set yet hold null ids, and without this test a null id would match them.
  if (id.isNull())
    return false;
  const OdDbObjectId permanent[] = {m_blockTableId,      m_layerTableId,         m_textStyleTableId,
                                    m_linetypeTableId,   m_modelSpaceId,         m_paperSpaceId,
                                    m_layerZeroId,       m_textStyleStandardId,  m_linetypeByBlockId,
                                    m_linetypeByLayerId, m_linetypeContinuousId, m_clayerId,
                                    m_regAppTableId,     m_viewTableId,          m_viewportTableId,
                                    m_ucsTableId,        m_dimStyleTableId,      m_namedObjectsDictId,
                                    m_regAppAcadId};
  for (const OdDbObjectId& p : permanent)
    if (p == id)
      return true;
  return false;
}

void OdDbDatabase::createDefaultContents()
{
  OdDbBlockTablePtr pBlocks = OdDbBlockTable::createObject();
  OdDbLayerTablePtr pLayers = OdDbLayerTable::createObject();
  OdDbTextStyleTablePtr pStyles = OdDbTextStyleTable::createObject();
  OdDbLinetypeTablePtr pLinetypes = OdDbLinetypeTable::createObject();
  m_blockTableId = addOdDbObject(pBlocks);
  m_layerTableId = addOdDbObject(pLayers);
  m_textStyleTableId = addOdDbObject(pStyles);
  m_linetypeTableId = addOdDbObject(pLinetypes);

  // Line types before the layer, so that the layer can name "Continuous".
  auto addLinetype = [&](const wchar_t* name) {
    OdDbLinetypeTableRecordPtr pLinetype = OdDbLinetypeTableRecord::createObject();
    pLinetype->setName(name);
    return pLinetypes->add(pLinetype);
  };
  m_linetypeByBlockId = addLinetype(L"ByBlock");
  m_linetypeByLayerId = addLinetype(L"ByLayer");
  m_linetypeContinuousId = addLinetype(L"Continuous");

  OdDbLayerTableRecordPtr pZero = OdDbLayerTableRecord::createObject();
  pZero->setName(L"0");
  m_layerZeroId = pLayers->add(pZero);
  m_clayerId = m_layerZeroId;

  OdDbTextStyleTableRecordPtr pStandard = OdDbTextStyleTableRecord::createObject();
  pStandard->setName(L"Standard");
  pStandard->setFileName(L"txt");
  m_textStyleStandardId = pStyles->add(pStandard);

  OdDbBlockTableRecordPtr pModel = OdDbBlockTableRecord::createObject();
  pModel->setName(L"*Model_Space");
  m_modelSpaceId = pBlocks->add(pModel);
  OdDbBlockTableRecordPtr pPaper = OdDbBlockTableRecord::createObject();
  pPaper->setName(L"*Paper_Space");
  m_paperSpaceId = pBlocks->add(pPaper);
  // The records added above are found again by name, so this call adds just what is still absent.
  // There is no audit to report to, and the count is not needed.
  completeStandardContents(nullptr);
}

OdDbObjectId OdDbDatabase::getBlockTableId() const { return m_blockTableId; }
OdDbObjectId OdDbDatabase::getLayerTableId() const { return m_layerTableId; }
OdDbObjectId OdDbDatabase::getTextStyleTableId() const { return m_textStyleTableId; }
OdDbObjectId OdDbDatabase::getLinetypeTableId() const { return m_linetypeTableId; }
OdDbObjectId OdDbDatabase::getModelSpaceId() const { return m_modelSpaceId; }
OdDbObjectId OdDbDatabase::getPaperSpaceId() const { return m_paperSpaceId; }
OdDbObjectId OdDbDatabase::getLayerZeroId() const { return m_layerZeroId; }
OdDbObjectId OdDbDatabase::getTextStyleStandardId() const { return m_textStyleStandardId; }
OdDbObjectId OdDbDatabase::getLinetypeByBlockId() const { return m_linetypeByBlockId; }
OdDbObjectId OdDbDatabase::getLinetypeByLayerId() const { return m_linetypeByLayerId; }
OdDbObjectId OdDbDatabase::getLinetypeContinuousId() const { return m_linetypeContinuousId; }

OdDbObjectId OdDbDatabase::getCLAYER() const
{
  return m_clayerId;
}

// Accepts a layer record of this database that is not erased. Each test throws before the
// assignment, so a refused id leaves the current layer as it was.
void OdDbDatabase::setCLAYER(const OdDbObjectId& layerId)
{
  // Must come first: the stub is dereferenced below, and a null id has none.
  if (layerId.isNull())
    throw OdError(eNullObjectId);
  if (layerId.database() != this)
    throw OdError(eWrongDatabase);
  OdDbObject* pObject = layerId.stub()->object;
  if (!pObject || !pObject->isKindOf(OdDbLayerTableRecord::desc()))
    throw OdError(eWrongObjectType);
  if (layerId.isErased())
    throw OdError(eWasErased);
  m_clayerId = layerId;
}

OdGePoint3d OdDbDatabase::getUCSORG() const
{
  return m_ucsOrigin;
}

void OdDbDatabase::setUCSORG(const OdGePoint3d& origin)
{
  m_ucsOrigin = origin;
}
