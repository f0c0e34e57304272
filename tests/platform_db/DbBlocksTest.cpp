// Block definitions, entities and the references that place blocks.

#include <gtest/gtest.h>

#include "DbFixtures.h"

using namespace dbfixtures;

TEST(DbBlockTableRecord, ReferencesAreDirectAndLiveByDefault)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId door = addBlock(pDb, L"DOOR");
  const OdDbObjectId wall = addBlock(pDb, L"WALL");
  const OdDbObjectId inModel = insert(pDb->getModelSpaceId(), door);
  const OdDbObjectId inWall = insert(wall, door);
  const OdDbObjectId wallInPaper = insert(pDb->getPaperSpaceId(), wall);
  // Placed and then erased, so it would turn up as a third direct reference to the door if erased
  // ones were counted.
  const OdDbObjectId erased = insert(pDb->getModelSpaceId(), door);
  erased.safeOpenObject(OdDb::kForWrite)->erase();

  EXPECT_EQ(referencesOf(door), (OdDbObjectIdArray{inModel, inWall}));
  EXPECT_EQ(referencesOf(wall), (OdDbObjectIdArray{wallInPaper}));
  // Through the wall placed in paper space as well.
  EXPECT_EQ(referencesOf(door, false), (OdDbObjectIdArray{inModel, inWall, wallInPaper}));
  EXPECT_TRUE(referencesOf(pDb->getModelSpaceId()).isEmpty());

  // The reference keeps two separate links: the block it draws, and the block that owns it.
  OdDbBlockReferencePtr pRef = inModel.safeOpenObject();
  EXPECT_EQ(pRef->blockTableRecord(), door);
  EXPECT_EQ(pRef->ownerId(), pDb->getModelSpaceId());
}

TEST(DbBlockTableRecord, IndirectReferencesEndOnBlocksThatPlaceEachOther)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId a = addBlock(pDb, L"A");
  const OdDbObjectId b = addBlock(pDb, L"B");
  const OdDbObjectId aInB = insert(b, a);
  const OdDbObjectId bInA = insert(a, b);
  // The walk goes from A to B, which places A, and from there to A again, which places B. It has
  // to notice that A was already visited, otherwise it would never end. Both references come out
  // once.
  EXPECT_EQ(referencesOf(a, false), (OdDbObjectIdArray{aInB, bInA}));
}

TEST(DbBlockReference, ChangingTheBlockMovesTheReference)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId first = addBlock(pDb, L"FIRST");
  const OdDbObjectId second = addBlock(pDb, L"SECOND");
  const OdDbObjectId ref = insert(pDb->getModelSpaceId(), first);
  {
    // The scope releases the write pointer before the lists are read and the reference is opened
    // again below.
    OdDbBlockReferencePtr pRef = ref.safeOpenObject(OdDb::kForWrite);
    pRef->setBlockTableRecord(second);
  }
  // The reference must leave the old block's list as well as enter the new one's. Otherwise FIRST
  // would still claim a reference that draws SECOND.
  EXPECT_TRUE(referencesOf(first).isEmpty());
  EXPECT_EQ(referencesOf(second), (OdDbObjectIdArray{ref}));

  OdDbDatabasePtr pOther = OdDbDatabase::createObject();
  const OdDbObjectId foreign = addBlock(pOther, L"FOREIGN");
  OdDbBlockReferencePtr pRef = ref.safeOpenObject(OdDb::kForWrite);
  EXPECT_EQ(errorOf([&] { pRef->setBlockTableRecord(foreign); }), eWrongDatabase);
  EXPECT_EQ(errorOf([&] { pRef->setBlockTableRecord(pDb->getLayerZeroId()); }), eWrongObjectType);
  // Both refused calls leave the earlier block in place, so the check comes before the change.
  EXPECT_EQ(pRef->blockTableRecord(), second);

  // A reference to a block of another database is refused when appended.
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  OdDbBlockReferencePtr pStray = OdDbBlockReference::createObject();
  // A reference outside any database has nothing to compare the block's database with, so this
  // call is accepted and the mismatch only shows on appending.
  pStray->setBlockTableRecord(foreign);
  EXPECT_EQ(errorOf([&] { pModel->appendOdDbEntity(pStray); }), eWrongDatabase);
  // The refused append must leave no half-done state: the entity still belongs to no database, and
  // the foreign block gains no reference.
  EXPECT_EQ(pStray->database(), nullptr);
  EXPECT_TRUE(referencesOf(foreign).isEmpty());
}

// A shift moves a reference whatever its scale: one scaled far down (a
// drawing's cells placed in its units of resolution) keeps its scale,
// rotation and normal, a mirrored one too. Axes that run together are
// still refused.
TEST(DbBlockReference, AShiftMovesAReferenceOfAnyScale)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId door = addBlock(pDb, L"DOOR");
  // Ordinary size, two tiny uniform scales, and one with a negative z factor for the mirrored
  // case.
  const struct
  {
    double scale;
    double zScale;
  } cases[] = {{1.0, 1.0}, {6.25e-6, 6.25e-6}, {1e-9, 1e-9}, {8.3e-6, -8.3e-6}};
  const OdGeVector3d shift(22369.62, 22369.62, 0.0);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.scale);
    OdDbBlockReferencePtr pRef = insert(pDb->getModelSpaceId(), door).safeOpenObject(OdDb::kForWrite);
    pRef->setPosition(OdGePoint3d(-12219.05, -12521.66, 0.0));
    pRef->setScaleFactors(OdGeScale3d(c.scale, c.scale, c.zScale));
    pRef->setRotation(1.0);
    ASSERT_EQ(pRef->transformBy(OdGeMatrix3d::translation(shift)), eOk);
    // The shift is added to the position: -12219.05 + 22369.62 = 10150.57 and -12521.66 + 22369.62
    // = 9847.96.
    EXPECT_TRUE(pRef->position().isEqualTo(OdGePoint3d(10150.57, 9847.96, 0.0), OdGeTol(1e-6)))
        << pRef->position().x << " " << pRef->position().y;
    // The tolerance shrinks with the scale. A fixed 1e-9 would let a scale of 0 pass for the 1e-9
    // case. The z check below uses the positive x scale too, since a tolerance from the mirrored
    // factor would be negative.
    EXPECT_NEAR(pRef->scaleFactors().sx, c.scale, 1e-9 * c.scale);
    EXPECT_NEAR(pRef->scaleFactors().sz, c.zScale, 1e-9 * c.scale);
    EXPECT_NEAR(pRef->rotation(), 1.0, 1e-9);
  }
  OdDbBlockReferencePtr pRef = insert(pDb->getModelSpaceId(), door).safeOpenObject(OdDb::kForWrite);
  // As small as the scales accepted above, so the refusal below comes from the matrix and not from
  // the size.
  pRef->setScaleFactors(OdGeScale3d(1e-6, 1e-6, 1e-6));
  OdGeMatrix3d flatten;
  // With the rest of the matrix an identity, these two entries make it singular: the x and y
  // directions no longer span a plane, and no scale, rotation and normal could describe the
  // result.
  flatten(1, 1) = 0.0;
  flatten(1, 0) = 1.0;
  EXPECT_EQ(pRef->transformBy(flatten), eCannotScaleNonUniformly);
}

TEST(DbBlockTableRecord, EntitiesGetDefaultsAndKeepTheirOrder)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId block = addBlock(pDb, L"B");
  addLayer(pDb, L"Walls");
  const OdDbObjectId first = insert(pDb->getModelSpaceId(), block);
  // The layer is asked for in lower case and must be found as "Walls". The check at the end
  // expects the spelling of the layer record, not the one given here.
  const OdDbObjectId second = insert(pDb->getModelSpaceId(), block, L"walls");
  const OdDbObjectId third = insert(pDb->getModelSpaceId(), block);
  third.safeOpenObject(OdDb::kForWrite)->erase();

  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
  std::vector<OdDbObjectId> seen;
  // By default the iterator starts at the first entity and passes over erased ones, so the third
  // is missing.
  for (OdDbObjectIteratorPtr pIter = pModel->newIterator(); !pIter->done(); pIter->step())
    seen.push_back(pIter->objectId());
  EXPECT_EQ(seen, (std::vector<OdDbObjectId>{first, second}));
  seen.clear();
  // Starts at the last entity and includes erased ones. The true given to step means onwards from
  // the chosen end, so here it walks backwards. The false repeats the wish to see erased entities,
  // which each step needs to be told.
  for (OdDbObjectIteratorPtr pIter = pModel->newIterator(false, false); !pIter->done(); pIter->step(true, false))
    seen.push_back(pIter->objectId());
  EXPECT_EQ(seen, (std::vector<OdDbObjectId>{third, second, first}));

  OdDbEntityPtr pFirst = first.safeOpenObject();
  // No layer or linetype was given for this entity, so it lands on layer 0 with the ByLayer
  // linetype.
  EXPECT_EQ(pFirst->layerId(), pDb->getLayerZeroId());
  EXPECT_EQ(pFirst->linetypeId(), pDb->getLinetypeByLayerId());
  EXPECT_EQ(pFirst->linetype(), OdString(L"ByLayer"));
  OdDbEntityPtr pSecond = second.safeOpenObject();
  EXPECT_EQ(pSecond->layer(), OdString(L"Walls"));
}

TEST(DbEntity, LayerAndLinetypeErrors)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbDatabasePtr pOther = OdDbDatabase::createObject();
  OdDbBlockReferencePtr pLoose = OdDbBlockReference::createObject();
  // A layer name can only be looked up in a database, which a loose entity lacks. A null id is
  // refused with an error of its own, and the layer name stays empty after both.
  EXPECT_EQ(errorOf([&] { pLoose->setLayer(OdString(L"0")); }), eNoDatabase);
  EXPECT_EQ(errorOf([&] { pLoose->setLayer(OdDbObjectId()); }), eNullObjectId);
  EXPECT_TRUE(pLoose->layer().isEmpty());

  const OdDbObjectId id = insert(pDb->getModelSpaceId(), addBlock(pDb, L"B"));
  OdDbEntityPtr pEntity = id.safeOpenObject(OdDb::kForWrite);
  // Each case pairs a call that must fail with its error. The lambdas capture by reference and run
  // in the loop below, while both databases and the entity are still alive.
  struct Case
  {
    const char* what;
    std::function<void()> action;
    OdResult error;
  } cases[] = {
    {"unknown layer", [&] { pEntity->setLayer(OdString(L"Nope")); }, eKeyNotFound},
    {"layer of another database", [&] { pEntity->setLayer(pOther->getLayerZeroId()); }, eWrongDatabase},
    {"no layer", [&] { pEntity->setLayer(pDb->getTextStyleStandardId()); }, eWrongObjectType},
    {"unknown line type", [&] { pEntity->setLinetype(OdString(L"Dashed")); }, eKeyNotFound},
    {"no line type", [&] { pEntity->setLinetype(pDb->getLayerZeroId()); }, eWrongObjectType},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorOf(c.action), c.error) << c.what;
  // None of the refused calls may have moved the entity off its layer.
  EXPECT_EQ(pEntity->layerId(), pDb->getLayerZeroId());
  // Linetype names match ignoring case too.
  pEntity->setLinetype(OdString(L"continuous"));
  EXPECT_EQ(pEntity->linetypeId(), pDb->getLinetypeContinuousId());

  // Appending needs a block in a database, open for write, and a new entity.
  OdDbBlockTableRecordPtr pLooseBlock = OdDbBlockTableRecord::createObject();
  // This entity stays new through the next two checks, because both appends fail. The errors there
  // come from the block and not from the entity.
  OdDbBlockReferencePtr pNew = OdDbBlockReference::createObject();
  EXPECT_EQ(errorOf([&] { pLooseBlock->appendOdDbEntity(pNew); }), eNoDatabase);
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForRead);
  EXPECT_EQ(errorOf([&] { pModel->appendOdDbEntity(pNew); }), eNotOpenForWrite);
  // Without write access the next two calls would stop at eNotOpenForWrite and never reach the
  // checks of the entity itself.
  pModel->upgradeOpen();
  EXPECT_EQ(errorOf([&] { pModel->appendOdDbEntity(pEntity); }), eAlreadyInDb);
  EXPECT_EQ(errorOf([&] { pModel->appendOdDbEntity(nullptr); }), eNullObjectPointer);
}

// An entity added to the database first is listed by appendAddedEntity;
// listing one twice is refused wherever it stands in the list and however
// the list was filled before (appends of its own, appends of new entities).
TEST(DbBlockTableRecord, AnAddedEntityIsListedOnceWhereverItStands)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  std::vector<OdDbLinePtr> added;
  // Gives the line a place in the database with model space as its owner, but does not list it in
  // the block. That second step is left to appendAddedEntity, whereas appendOdDbEntity does both
  // at once. The lines are kept for the repeated attempts below.
  const auto addOne = [&]() {
    OdDbLinePtr pLine = OdDbLine::createObject();
    pDb->addOdDbObject(pLine, pModel->objectId());
    added.push_back(pLine);
    return pLine;
  };
  for (int i = 0; i < 4; ++i)
  {
    OdDbLinePtr pLine = addOne();
    EXPECT_EQ(pModel->appendAddedEntity(pLine), pLine->objectId());
  }
  // Entities listed by the other road, then more of this one's.
  OdDbLinePtr pNew = OdDbLine::createObject();
  pModel->appendOdDbEntity(pNew);
  pModel->appendAddedEntity(addOne());
  // The list now holds four added lines, the new entity and a fifth added line. Repeating all five
  // covers the front, the middle and the end, on both sides of the entity that came by the other
  // way.
  for (std::size_t i = 0; i < added.size(); ++i)
    EXPECT_EQ(errorOf([&] { pModel->appendAddedEntity(added[i]); }), eAlreadyInDb) << i;
  // Five added lines and the one new entity make 6. A refused repeat must not have lengthened the
  // list.
  EXPECT_EQ(pModel->entityIds().size(), added.size() + 1);

  // An entity added later but with no listing yet is listed after all.
  OdDbLinePtr pLate = addOne();
  EXPECT_EQ(pModel->appendAddedEntity(pLate), pLate->objectId());
  EXPECT_EQ(pModel->entityIds().back(), pLate->objectId());
  EXPECT_EQ(errorOf([&] { pModel->appendAddedEntity(pLate); }), eAlreadyInDb);
}

TEST(DbBlockTableRecord, ErasingABlockErasesItsEntitiesAndUnerasingBringsThemBack)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId inner = addBlock(pDb, L"INNER");
  const OdDbObjectId outer = addBlock(pDb, L"OUTER");
  const OdDbObjectId kept = insert(outer, inner);
  // Erased by itself before its block is. It shows below whether unerasing the block tells its own
  // work from earlier erasures.
  const OdDbObjectId erasedBefore = insert(outer, inner);
  erasedBefore.safeOpenObject(OdDb::kForWrite)->erase();

  OdDbObjectPtr pOuter = outer.safeOpenObject(OdDb::kForWrite);
  pOuter->erase();
  // Erasing the block reaches the entities in it, and with them the reference that INNER counted.
  EXPECT_TRUE(kept.isErased());
  EXPECT_TRUE(referencesOf(inner).isEmpty());
  // Passing false unerases. Only what went with the block comes back: the entity erased earlier
  // stays erased, and INNER regains a single reference.
  pOuter->erase(false);
  EXPECT_FALSE(kept.isErased());
  EXPECT_TRUE(erasedBefore.isErased());
  EXPECT_EQ(referencesOf(inner), (OdDbObjectIdArray{kept}));
}

TEST(DbBlockTableRecord, LayoutsAnonymousBlocksAndExternalReferences)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId xref = addBlock(pDb, L"SITE");
  const OdDbObjectId anonymous = addBlock(pDb, L"*U1");
  // Named like a paper space with a number after it, which is enough to count as a layout.
  const OdDbObjectId layout = addBlock(pDb, L"*Paper_Space0");
  struct Case
  {
    OdDbObjectId id;
    // A leading asterisk alone does not make a block anonymous: the paper space block has one and
    // counts as a layout, while "*U1" is anonymous and no layout.
    bool layout;
    bool anonymous;
  } cases[] = {{pDb->getModelSpaceId(), true, false},
               {pDb->getPaperSpaceId(), true, false},
               {layout, true, false},
               {anonymous, false, true},
               {xref, false, false}};
  for (const Case& c : cases)
  {
    OdDbBlockTableRecordPtr pBlock = c.id.safeOpenObject();
    EXPECT_EQ(pBlock->isLayout(), c.layout) << pBlock->getName().toUtf8();
    EXPECT_EQ(pBlock->isAnonymous(), c.anonymous) << pBlock->getName().toUtf8();
  }

  OdDbBlockTableRecordPtr pXref = xref.safeOpenObject(OdDb::kForWrite);
  EXPECT_FALSE(pXref->isFromExternalReference());
  EXPECT_EQ(pXref->xrefStatus(), OdDb::kXrfNotAnXref);
  // Setting a path is what turns an ordinary block into an external reference, and its status goes
  // to unresolved by itself. A later status replaces that one.
  pXref->setPathName(L"site.dwg");
  EXPECT_TRUE(pXref->isFromExternalReference());
  EXPECT_EQ(pXref->xrefStatus(), OdDb::kXrfUnresolved);
  pXref->setXrefStatus(OdDb::kXrfFileNotFound);
  EXPECT_EQ(pXref->xrefStatus(), OdDb::kXrfFileNotFound);
}
