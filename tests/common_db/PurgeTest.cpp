// Purging block definitions and layers that nothing uses.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../platform_db/DbFixtures.h"
#include "DrawingDatabaseRoutines.h"

using namespace dbfixtures;

namespace
{
// Runs the purge and answers what it printed.
std::string purge(OdDbDatabase* pDb)
{
  // Only the purge runs under capture. The result is checked after the text has been taken, so a
  // failure message can't get mixed into the output that the tests compare.
  testing::internal::CaptureStdout();
  const int result = purgeUnusedBlocksAndLayers(pDb);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);
  return out;
}

bool hasRecord(const OdDbObjectId& tableId, const OdString& name)
{
  // The lookup goes by name, and a record the purge has erased counts as absent.
  OdDbSymbolTablePtr pTable = tableId.safeOpenObject();
  return pTable->has(name);
}

// An owner whose class cannot even be asked about: every query fails with
// something that is no OdError.
class UnreadableOwner : public OdDbObject
{
public:
  static OdSmartPtr<UnreadableOwner> create()
  {
    // kOdRxAttach hands the reference that new creates to the smart pointer without adding
    // another, so the object is freed with its last holder.
    return OdSmartPtr<UnreadableOwner>(new UnreadableOwner, kOdRxAttach);
  }
  OdRxObject* queryX(const OdRxClass*) const override { throw std::runtime_error("unreadable"); }
};

// A reference to blockId held by ownerId (which need not be a block).
OdDbObjectId referenceOwnedBy(OdDbDatabase* pDb, const OdDbObjectId& ownerId, const OdDbObjectId& blockId)
{
  // The reference is added to the database with a bare owner id instead of being appended to an
  // opened block. That is what lets the tests give it a null, erased or unreadable owner.
  OdDbBlockReferencePtr pRef = OdDbBlockReference::createObject();
  pRef->setBlockTableRecord(blockId);
  return pDb->addOdDbObject(pRef, ownerId);
}

// Each test gets a new fixture and so a fresh database. db must stay declared first, because model
// and paper are initialised from it in declaration order.
class Purge : public testing::Test
{
protected:
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId model = db->getModelSpaceId();
  OdDbObjectId paper = db->getPaperSpaceId();

  bool block(const OdString& name) const { return hasRecord(db->getBlockTableId(), name); }
  bool layer(const OdString& name) const { return hasRecord(db->getLayerTableId(), name); }
};
} // namespace

// Two chains differ only in their root. OUTER is inserted in model space, which keeps INNER and
// DEEPEST below it. Nothing inserts ORPHAN_OUTER, so it goes, and ORPHAN_INNER goes too because
// its only reference sat inside it.
TEST_F(Purge, NestedBlocksLiveAndDieWithTheirOwners)
{
  const OdDbObjectId outer = addBlock(db, L"OUTER");
  const OdDbObjectId inner = addBlock(db, L"INNER");
  const OdDbObjectId deepest = addBlock(db, L"DEEPEST");
  const OdDbObjectId orphanOuter = addBlock(db, L"ORPHAN_OUTER");
  const OdDbObjectId orphanInner = addBlock(db, L"ORPHAN_INNER");
  insert(model, outer);
  insert(outer, inner);
  insert(inner, deepest);
  insert(orphanOuter, orphanInner);
  addBlock(db, L"UNUSED");

  EXPECT_EQ(purge(db), "");
  EXPECT_TRUE(block(L"OUTER"));
  EXPECT_TRUE(block(L"INNER"));
  EXPECT_TRUE(block(L"DEEPEST"));
  EXPECT_FALSE(block(L"ORPHAN_OUTER"));
  EXPECT_FALSE(block(L"ORPHAN_INNER"));
  EXPECT_FALSE(block(L"UNUSED"));
  // Checks the record itself as well as the name lookup.
  EXPECT_TRUE(orphanInner.isErased());
  EXPECT_TRUE(block(L"*Model_Space"));
  EXPECT_TRUE(block(L"*Paper_Space"));
}

// A block stays while a live reference to it has a surviving owner, even when no layout leads to
// it: P and Q are kept only by inserting each other. The anonymous *U5 has no insert at all, yet
// it stays and keeps ARROW.
TEST_F(Purge, PaperSpacesAnonymousBlocksAndMutualInsertsKeepBlocks)
{
  const OdDbObjectId otherLayout = addBlock(db, L"*Paper_Space0");
  const OdDbObjectId anonymous = addBlock(db, L"*U5");
  const OdDbObjectId onOtherLayout = addBlock(db, L"TITLE");
  const OdDbObjectId onPaper = addBlock(db, L"STAMP");
  const OdDbObjectId inAnonymous = addBlock(db, L"ARROW");
  const OdDbObjectId p = addBlock(db, L"P");
  const OdDbObjectId q = addBlock(db, L"Q");
  insert(otherLayout, onOtherLayout);
  insert(paper, onPaper);
  insert(anonymous, inAnonymous);
  insert(p, q);
  insert(q, p);

  EXPECT_EQ(purge(db), "");
  for (const wchar_t* kept : {L"TITLE", L"STAMP", L"ARROW", L"P", L"Q", L"*U5", L"*Paper_Space0"})
    EXPECT_TRUE(block(kept)) << OdString(kept).toUtf8();
}

TEST_F(Purge, ListsOnlyBlocksWhoseNamesBeginWithA2)
{
  const OdDbObjectId door = addBlock(db, L"DOOR");
  const OdDbObjectId a2Door = addBlock(db, L"A2-DOOR");
  const OdDbObjectId a2Frame = addBlock(db, L"A2-FRAME");
  const OdDbObjectId a2Site = addBlock(db, L"A2-SITE");
  const OdDbObjectId a2Lonely = addBlock(db, L"A2-LONELY");
  const OdDbObjectId wing = addBlock(db, L"WING");
  insert(model, door);
  // Two model space inserts and one in paper space give a single "Owned by ModelSpace" line, since
  // the first layout owner settles the usage and the later references are not listed.
  insert(model, a2Door);
  insert(model, a2Door);
  insert(paper, a2Door);
  insert(a2Door, a2Frame);
  // Neither owner of A2-FRAME is a layout, so the listing goes on past the first one. WING inserts
  // it twice but is named once.
  insert(wing, a2Frame);
  insert(wing, a2Frame);
  insert(model, wing);
  insert(model, a2Site);
  {
    // The external reference status adds "XREF" after the name in the expected listing. The path
    // names a file that need not exist.
    OdDbBlockTableRecordPtr pSite = a2Site.safeOpenObject(OdDb::kForWrite);
    pSite->setPathName(L"site.dwg");
    pSite->setXrefStatus(OdDb::kXrfFileNotFound);
  }
  (void)a2Lonely;

  // Blocks in table order; "Owned by" only while the usage is undecided,
  // each owner block once.
  EXPECT_EQ(purge(db),
            "Block Name:  A2-DOOR     \n"
            "    Owned by ModelSpace\n"
            "Block Name:  A2-FRAME     \n"
            "    Owner Block Name:  A2-DOOR\n"
            "    Owner Block Name:  WING\n"
            "Block Name:  A2-SITE     XREF\n"
            "    Owned by ModelSpace\n"
            "Block Name:  A2-LONELY     \n");
  EXPECT_TRUE(block(L"DOOR"));
  EXPECT_TRUE(block(L"A2-FRAME"));
  EXPECT_FALSE(block(L"A2-LONELY"));
}

// With the paper space insert made first, that is the one line printed; the model space insert
// after it adds nothing. A2-DOOR in the listing test shows the reverse order.
TEST_F(Purge, PaperSpaceOwnershipIsListed)
{
  const OdDbObjectId a2 = addBlock(db, L"A2-NOTE");
  insert(paper, a2);
  insert(model, a2);
  EXPECT_EQ(purge(db), "Block Name:  A2-NOTE     \n    Owned by PaperSpace\n");
}

// Layers have to be judged after the blocks are purged. Hidden is used only by the insert inside
// UNUSED, so it becomes free once that block is gone. TARGET loses that same insert but stays
// through the one in USED. Current has no entities and is kept as the current layer.
TEST_F(Purge, UnusedLayersGoWithTheBlocksThatUsedThem)
{
  addLayer(db, L"Walls");
  addLayer(db, L"Hidden");
  addLayer(db, L"Nothing");
  const OdDbObjectId current = addLayer(db, L"Current");
  db->setCLAYER(current);
  const OdDbObjectId used = addBlock(db, L"USED");
  const OdDbObjectId unused = addBlock(db, L"UNUSED");
  const OdDbObjectId target = addBlock(db, L"TARGET");
  insert(model, used, L"Walls");
  insert(unused, target, L"Hidden");
  insert(used, target);
  {
    // Erased layers stay erased and are passed over.
    OdDbObjectPtr pOld = addLayer(db, L"Old").safeOpenObject(OdDb::kForWrite);
    pOld->erase();
  }

  purge(db);
  EXPECT_TRUE(layer(L"0"));
  EXPECT_TRUE(layer(L"Walls"));
  EXPECT_TRUE(layer(L"Current"));
  EXPECT_FALSE(layer(L"Hidden"));
  EXPECT_FALSE(layer(L"Nothing"));
  EXPECT_FALSE(block(L"UNUSED"));
  EXPECT_TRUE(block(L"TARGET"));
}

TEST_F(Purge, ErasedAndOwnerlessReferencesDoNotKeepABlock)
{
  const OdDbObjectId gone = addBlock(db, L"GONE");
  const OdDbObjectId loose = addBlock(db, L"LOOSE");
  const OdDbObjectId erasedOwner = addBlock(db, L"*U9");
  // GONE had a proper owner, so only the erased state of its single reference lets it go.
  insert(model, gone).safeOpenObject(OdDb::kForWrite)->erase();
  referenceOwnedBy(db, OdDbObjectId(), loose);
  // An anonymous block would otherwise keep what it holds, as *U5 does with ARROW. The reference
  // is added after the erase, so it is live itself and only its owner is gone.
  erasedOwner.safeOpenObject(OdDb::kForWrite)->erase();
  referenceOwnedBy(db, erasedOwner, loose);

  EXPECT_EQ(purge(db), "");
  EXPECT_FALSE(block(L"GONE"));
  EXPECT_FALSE(block(L"LOOSE"));
}

TEST_F(Purge, OwnersThatCannotBeReadAreReportedAndKeepTheirBlocks)
{
  const OdDbObjectId a = addBlock(db, L"A");
  const OdDbObjectId b = addBlock(db, L"B");
  // Passing true creates an id for a handle that has no object behind it, so opening this owner
  // fails with ePermanentlyErased.
  const OdDbObjectId missingOwner = db->getOdDbObjectId(OdDbHandle(0x4000), true);
  referenceOwnedBy(db, missingOwner, a);
  OdSmartPtr<UnreadableOwner> pOwner = UnreadableOwner::create();
  const OdDbObjectId strangeOwner = db->addOdDbObject(pOwner);
  // The two owners fail differently: the missing one raises an OdError, printed with its
  // description, while the unreadable one throws something else, reported by the handle of the
  // reference. That is why this id is kept.
  const OdDbObjectId strangeRef = referenceOwnedBy(db, strangeOwner, b);

  // Printed without the listing switch (neither name begins with "A2").
  EXPECT_EQ(purge(db), "ZIV Error:" + OdString(odResultDescription(ePermanentlyErased)).toUtf8() +
                         "\n"
                         "Problem accessing block information: " +
                         strangeRef.handle().ascii().toUtf8() + "\n");
  // The references are live: erasing their blocks would leave them dangling.
  EXPECT_TRUE(block(L"A"));
  EXPECT_TRUE(block(L"B"));
}

// A null database raises an error instead of returning a result code.
TEST_F(Purge, NoDatabaseIsAnError)
{
  EXPECT_EQ(errorOf([] { purgeUnusedBlocksAndLayers(nullptr); }), eNoDatabase);
}
