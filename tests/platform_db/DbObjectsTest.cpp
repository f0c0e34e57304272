// Ids, handles, open modes and erasing.

#include <gtest/gtest.h>

#include "DbFixtures.h"
#include "OdRxClass.h"

using namespace dbfixtures;

namespace
{
// A plain object class for tests of the root's behaviour.
class TestObject : public OdDbObject
{
public:
  static OdSmartPtr<TestObject> create() { return OdSmartPtr<TestObject>(new TestObject, kOdRxAttach); }
};
} // namespace

TEST(DbDatabase, StandardContentsAreThereAndFoundByName)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  struct Case
  {
    OdDbObjectId tableId;
    const wchar_t* lookedUp;
    OdDbObjectId expected;
  } cases[] = {
    {pDb->getBlockTableId(), L"*MODEL_SPACE", pDb->getModelSpaceId()},
    {pDb->getBlockTableId(), L"*Paper_Space", pDb->getPaperSpaceId()},
    {pDb->getLayerTableId(), L"0", pDb->getLayerZeroId()},
    {pDb->getTextStyleTableId(), L"standard", pDb->getTextStyleStandardId()},
    {pDb->getLinetypeTableId(), L"BYBLOCK", pDb->getLinetypeByBlockId()},
    {pDb->getLinetypeTableId(), L"ByLayer", pDb->getLinetypeByLayerId()},
    {pDb->getLinetypeTableId(), L"continuous", pDb->getLinetypeContinuousId()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdString(c.lookedUp).toUtf8());
    ASSERT_FALSE(c.expected.isNull());
    OdDbSymbolTablePtr pTable = c.tableId.safeOpenObject();
    EXPECT_EQ(pTable->getAt(c.lookedUp), c.expected);
    EXPECT_TRUE(pTable->has(c.expected));
    EXPECT_EQ(c.expected.database(), pDb.get());
  }
  EXPECT_EQ(pDb->getCLAYER(), pDb->getLayerZeroId());
  OdDbTextStyleTableRecordPtr pStandard = pDb->getTextStyleStandardId().safeOpenObject();
  EXPECT_EQ(pStandard->getName(), OdString(L"Standard"));
}

TEST(DbDatabase, HandlesAreUniqueAndFindTheirObjects)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId a = addLayer(pDb, L"A");
  const OdDbObjectId b = addLayer(pDb, L"B");
  EXPECT_NE(a.handle(), b.handle());
  EXPECT_LT(OdUInt64(b.handle()), OdUInt64(pDb->handseed()));
  EXPECT_EQ(pDb->getOdDbObjectId(a.handle()), a);
  EXPECT_TRUE(pDb->getOdDbObjectId(OdDbHandle(0x7777)).isNull());
  EXPECT_TRUE(pDb->getOdDbObjectId(OdDbHandle()).isNull());

  // An explicit handle raises the seed; taking it twice is refused.
  OdSmartPtr<TestObject> pFirst = TestObject::create();
  const OdDbObjectId placed = pDb->addOdDbObject(pFirst, OdDbObjectId::kNull, OdDbHandle(0x1000));
  EXPECT_EQ(OdUInt64(placed.handle()), 0x1000u);
  EXPECT_EQ(OdUInt64(pDb->handseed()), 0x1001u);
  OdSmartPtr<TestObject> pSecond = TestObject::create();
  EXPECT_EQ(errorOf([&] { pDb->addOdDbObject(pSecond, OdDbObjectId::kNull, OdDbHandle(0x1000)); }), eDuplicateHandle);
  EXPECT_EQ(pSecond->database(), nullptr);
  EXPECT_EQ(errorOf([&] { pDb->addOdDbObject(pFirst); }), eAlreadyInDb);
  EXPECT_EQ(errorOf([&] { pDb->addOdDbObject(nullptr); }), eNullObjectPointer);

  // A reserved handle is filled by the object added under it later.
  const OdDbObjectId reserved = pDb->getOdDbObjectId(OdDbHandle(0x2000), true);
  EXPECT_FALSE(reserved.isNull());
  EXPECT_FALSE(reserved.isValid());
  EXPECT_EQ(pDb->addOdDbObject(pSecond, OdDbObjectId::kNull, OdDbHandle(0x2000)), reserved);
  EXPECT_TRUE(reserved.isValid());

  // The highest handle leaves no room for a seed: new objects are refused
  // rather than given the null handle.
  pDb->addOdDbObject(TestObject::create(), OdDbObjectId::kNull, OdDbHandle(~OdUInt64(0)));
  EXPECT_EQ(errorOf([&] { pDb->addOdDbObject(TestObject::create()); }), eDuplicateHandle);
}

TEST(DbHandle, AsciiIsUpperCaseHexWithoutLeadingZeros)
{
  EXPECT_EQ(OdDbHandle(0x1a).ascii(), OdString(L"1A"));
  EXPECT_EQ(OdDbHandle(0).ascii(), OdString(L"0"));
  EXPECT_EQ(OdDbHandle(0xFFFFFFFFFFFFFFFFull).ascii(), OdString(L"FFFFFFFFFFFFFFFF"));
}

TEST(DbObjectId, OpeningNullMissingAndErasedObjects)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId missing = pDb->getOdDbObjectId(OdDbHandle(0x5000), true);
  const OdDbObjectId erased = addLayer(pDb, L"Gone");
  {
    OdDbObjectPtr pLayer = erased.safeOpenObject(OdDb::kForWrite);
    pLayer->erase();
  }
  struct Case
  {
    const char* what;
    OdDbObjectId id;
    OdResult safeError;
  } cases[] = {
    {"null", OdDbObjectId(), eNullObjectId},
    {"missing object", missing, ePermanentlyErased},
    {"erased", erased, eWasErased},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.id.openObject().isNull());
    EXPECT_EQ(errorOf([&] { c.id.safeOpenObject(); }), c.safeError);
    EXPECT_FALSE(c.id.isValid());
  }
  EXPECT_TRUE(erased.isErased());
  EXPECT_FALSE(erased.openObject(OdDb::kForRead, true).isNull());
  EXPECT_FALSE(erased.safeOpenObject(OdDb::kForRead, true).isNull());
  EXPECT_TRUE(OdDbObjectId().handle().isNull());
  EXPECT_EQ(OdDbObjectId().database(), nullptr);
}

TEST(DbObject, OpenModesFollowTheOutsidePointers)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId id = addLayer(pDb, L"Walls");
  {
    OdDbLayerTableRecordPtr pLayer = id.safeOpenObject(OdDb::kForRead);
    EXPECT_TRUE(pLayer->isReadEnabled());
    EXPECT_FALSE(pLayer->isWriteEnabled());
    EXPECT_EQ(errorOf([&] { pLayer->setIsOff(true); }), eNotOpenForWrite);
    EXPECT_FALSE(pLayer->isOff());
    pLayer->upgradeOpen();
    pLayer->setIsOff(true);
    // A read open while it is open for write keeps write access.
    OdDbLayerTableRecordPtr pAgain = id.safeOpenObject(OdDb::kForRead);
    EXPECT_TRUE(pLayer->isWriteEnabled());
    pLayer->downgradeOpen();
    EXPECT_EQ(errorOf([&] { pLayer->setIsFrozen(true); }), eNotOpenForWrite);
  }
  // Every pointer gone: the object is closed, and opens afresh for read.
  OdDbLayerTableRecordPtr pLayer = id.safeOpenObject(OdDb::kForRead);
  EXPECT_EQ(pLayer->openMode(), OdDb::kForRead);
  EXPECT_TRUE(pLayer->isOff());

  // An object in no database can always be written.
  OdDbLayerTableRecordPtr pLoose = OdDbLayerTableRecord::createObject();
  EXPECT_TRUE(pLoose->isWriteEnabled());
  pLoose->setIsFrozen(true);
  EXPECT_TRUE(pLoose->isFrozen());
}

TEST(DbObject, EraseNeedsWriteAccessAndADatabase)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId id = addLayer(pDb, L"Temp");
  OdDbObjectPtr pLayer = id.safeOpenObject(OdDb::kForRead);
  EXPECT_EQ(errorOf([&] { pLayer->erase(); }), eNotOpenForWrite);
  EXPECT_FALSE(id.isErased());
  pLayer->upgradeOpen();
  pLayer->erase();
  EXPECT_TRUE(pLayer->isErased());
  pLayer->erase(); // twice changes nothing
  EXPECT_TRUE(id.isErased());
  pLayer->erase(false);
  EXPECT_FALSE(id.isErased());

  OdSmartPtr<TestObject> pLoose = TestObject::create();
  EXPECT_EQ(errorOf([&] { pLoose->erase(); }), eNotInDatabase);
}

TEST(DbObject, RecordsAndTablesTheDatabaseReliesOnRefuseErasing)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId current = addLayer(pDb, L"Current");
  pDb->setCLAYER(current);
  const OdDbObjectId ids[] = {pDb->getModelSpaceId(),      pDb->getPaperSpaceId(),    pDb->getLayerZeroId(),
                              pDb->getTextStyleStandardId(), pDb->getLinetypeByLayerId(), pDb->getLinetypeByBlockId(),
                              pDb->getLinetypeContinuousId(), pDb->getLayerTableId(),    pDb->getBlockTableId(),
                              current};
  for (const OdDbObjectId& id : ids)
  {
    SCOPED_TRACE(id.handle().ascii().toUtf8());
    OdDbObjectPtr pObject = id.safeOpenObject(OdDb::kForWrite);
    EXPECT_EQ(errorOf([&] { pObject->erase(); }), eCannotBeErasedByCaller);
    EXPECT_FALSE(id.isErased());
  }
}

TEST(DbDatabase, CurrentLayerMustBeALayerOfThisDatabase)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbDatabasePtr pOther = OdDbDatabase::createObject();
  EXPECT_EQ(errorOf([&] { pDb->setCLAYER(OdDbObjectId()); }), eNullObjectId);
  EXPECT_EQ(errorOf([&] { pDb->setCLAYER(pOther->getLayerZeroId()); }), eWrongDatabase);
  EXPECT_EQ(errorOf([&] { pDb->setCLAYER(pDb->getModelSpaceId()); }), eWrongObjectType);
  EXPECT_EQ(pDb->getCLAYER(), pDb->getLayerZeroId());

  pDb->setUCSORG(OdGePoint3d(1.5, -2.0, 3.0));
  EXPECT_EQ(pDb->getUCSORG().x, 1.5);
  EXPECT_EQ(pDb->getUCSORG().y, -2.0);
  EXPECT_EQ(pDb->getUCSORG().z, 3.0);
}

TEST(DbDatabase, ObjectsHeldAfterTheDatabaseIsGoneLeaveIt)
{
  OdDbLayerTableRecordPtr pLayer;
  {
    OdDbDatabasePtr pDb = OdDbDatabase::createObject();
    pLayer = addLayer(pDb, L"Kept").safeOpenObject(OdDb::kForWrite);
    EXPECT_EQ(pLayer->database(), pDb.get());
  }
  EXPECT_EQ(pLayer->database(), nullptr);
  EXPECT_TRUE(pLayer->objectId().isNull());
  EXPECT_EQ(pLayer->getName(), OdString(L"Kept"));
  EXPECT_EQ(pLayer->numRefs(), 1);
}

TEST(DbObject, DatabaseClassesAreKnownByName)
{
  EXPECT_TRUE(OdDbBlockTableRecord::desc()->isDerivedFrom(OdDbSymbolTableRecord::desc()));
  EXPECT_TRUE(OdDbBlockReference::desc()->isDerivedFrom(OdDbEntity::desc()));
  EXPECT_EQ(OdDbLayerTableRecord::desc()->name(), OdString(L"OdDbLayerTableRecord"));
  OdRxObjectPtr pMade = OdDbLinetypeTableRecord::desc()->create();
  EXPECT_TRUE(pMade->isKindOf(OdDbLinetypeTableRecord::desc()));
  EXPECT_TRUE(OdDbLayerTableRecord::cast(pMade).isNull());
}
