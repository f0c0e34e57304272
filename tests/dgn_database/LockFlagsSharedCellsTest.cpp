/*
 * Checks a DGN database through its public calls: the lock flag bits in the header words, the
 * shared cell definition table, the lookup maps for references, names and handle paths, and the
 * recovery hook that runs after a read. Lock flags and recovery are extension objects, reached
 * through static accessors or through the class descriptor of the database. Elements are made from
 * raw records or a table factory and then handed to the database, so both resident and loose ones
 * are covered. The recovery tests change state shared by the whole process, so they detach their
 * extension again, and a test that expects none relies on that.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_load/DgnFixtures.h"
#include "database/DgDatabase.h"
#include "database/DgLockFlags.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "levels/DgLevelClasses.h"
#include "text/DgTextTableClasses.h"

using namespace dgtest;

namespace
{
class DgnLocksAndCells : public dbtest::FreshDatabase
{
};
} // namespace

TEST_F(DgnLocksAndCells, LockFlagsChangeOnlyTheirOwnBits)
{
  const OdDgDatabaseLockFlagsPE* pe = OdDgDatabaseLockFlagsPE::instance();
  // This handle works on the database's own header: what is written through it is seen by the
  // extension, and what the extension writes is read back through it.
  OdDgHeaderSettings s = db->headerSettings();
  ASSERT_TRUE(s.isValid());
  // Every bit but 15 is set, and 15 is the bit of flag 10. Setting the flag must give 0xFFFF and
  // clearing it must give 0x7FFF again, so a change to a neighbouring bit would show.
  s.setLockFlagWord1(static_cast<OdInt16>(0x7FFF));
  pe->setLockFlag10(db.get(), true);
  EXPECT_EQ(static_cast<OdUInt16>(db->headerSettings().getLockFlagWord1()), 0xFFFFu);
  EXPECT_TRUE(pe->getLockFlag10(db.get()));
  pe->setLockFlag10(db.get(), false);
  EXPECT_EQ(static_cast<OdUInt16>(db->headerSettings().getLockFlagWord1()), 0x7FFFu);
  EXPECT_FALSE(pe->getLockFlag10(db.get()));

  // Flag n and its word bit, a few of each word.
  const struct
  {
    // Flag numbers do not run evenly with the bits: 11 is bit 0 of word 2 and 13 is bit 3, but 22
    // is bit 20. A position cannot be worked out by subtracting a fixed offset.
    int flag, word, bit;
  } cases[] = {{1, 1, 0}, {7, 1, 9}, {11, 2, 0}, {13, 2, 3}, {22, 2, 20}, {31, 2, 31}, {32, 3, 0}, {33, 3, 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.flag);
    // The words are cleared for each case, so that a bit left from the case before cannot hide or
    // fake a result.
    s.setLockFlagWord1(0);
    s.setLockFlagWord2(0);
    s.setLockFlagWord3(0);
    pe->setLockFlag(db.get(), c.flag, true);
    // Word 1 is a signed 16-bit value, so it goes through OdUInt16 first; widened directly, a set
    // top bit would spread into the upper half.
    const OdUInt32 words[3] = {static_cast<OdUInt16>(s.getLockFlagWord1()), static_cast<OdUInt32>(s.getLockFlagWord2()),
                               static_cast<OdUInt32>(s.getLockFlagWord3())};
    // The two other words must stay zero too. For flag 13 the expected words are 0, 8 and 0.
    for (int w = 1; w <= 3; ++w)
      EXPECT_EQ(words[w - 1], w == c.word ? (1u << c.bit) : 0u) << "word " << w;
    EXPECT_TRUE(pe->getLockFlag(db.get(), c.flag));
  }

  // Bits 15 and 18 lie on either side of the two-bit value in bits 16 and 17. They are set
  // beforehand to show that writing the value does not clear them.
  s.setLockFlagWord2(static_cast<OdInt32>((1u << 15) | (1u << 18)));
  // 7 does not fit into two bits, so its low two bits are kept and 3 is read back.
  pe->setLockValue34(db.get(), 7);
  EXPECT_EQ(pe->getLockValue34(db.get()), 3u);
  EXPECT_EQ(static_cast<OdUInt32>(s.getLockFlagWord2()), (1u << 15) | (1u << 18) | (3u << 16));

  // No database, no header, a flag out of range: nothing.
  EXPECT_FALSE(pe->getLockFlag1(nullptr));
  pe->setLockFlag1(nullptr, true);
  EXPECT_EQ(pe->getLockValue34(nullptr), 0u);
  // Number 34 is the two-bit value with its own pair of calls, so the flag call answers false for
  // it, although its bits are set at this point.
  EXPECT_FALSE(pe->getLockFlag(db.get(), 34));
  // Created but not initialized, this database has no header yet: the set call is dropped without
  // an exception and the flag reads as false.
  OdDgDatabasePtr empty = services->createDatabase();
  pe->setLockFlag(empty.get(), 1, true);
  EXPECT_FALSE(pe->getLockFlag(empty.get(), 1));

  // A change through the flags is no undo step.
  EXPECT_FALSE(db->hasUndoData());
}

TEST_F(DgnLocksAndCells, SharedCellDefinitionsAreFoundByNameAndKeepTheirScale)
{
  OdDgSharedCellDefinitionTablePtr table = db->getSharedCellDefinitionTable();
  EXPECT_DOUBLE_EQ(table->scale(), 1.0);
  EXPECT_EQ(table->resetScale(), eOk);

  // The name is put into the record as a string linkage before the element is made from it; the
  // table's lookup by name depends on that linkage. The element is already resident when the table
  // gets it.
  auto definition = [&](const char* name) {
    auto r = record(34, 0, 60, 0);
    addStringLinkage(r, 1, name);
    OdDgElementPtr e = odDgCreateElementFromRecord(r);
    db->addElement(e.get(), 0);
    return e;
  };
  // Two definitions share a name on purpose: the first one added answers the lookup until it is
  // erased, then the second takes over.
  OdDgElementPtr door = definition("Door"), window = definition("Window"), door2 = definition("Door");
  table->add(door.get());
  table->add(window.get());
  table->add(door2.get());
  EXPECT_EQ(table->getAt(OdString("Door")), door->elementId());
  EXPECT_EQ(table->getAt(OdString("Window")), window->elementId());
  EXPECT_TRUE(table->getAt(OdString("door")).isNull());
  db->eraseElement(door->elementId());
  EXPECT_EQ(table->getAt(OdString("Door")), door2->elementId());
  // With the second argument true, erased definitions count again, so the earlier "Door" is found
  // before the live one.
  EXPECT_EQ(table->getAt(OdString("Door"), true), door->elementId());
  std::vector<OdDgElementId> walked;
  // The default iterator passes over the erased door and gives the rest in the order they were
  // added.
  for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
    walked.push_back(it->item());
  EXPECT_EQ(walked, (std::vector<OdDgElementId>{window->elementId(), door2->elementId()}));

  // Only definitions of this database.
  OdDgElementPtr font = db->getFontTable();
  EXPECT_THROW(table->add(font.get()), OdError);
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  auto r = record(34, 0, 60, 0);
  OdDgElementPtr stranger = odDgCreateElementFromRecord(r);
  other->addElement(stranger.get(), 0);
  try
  {
    table->add(stranger.get());
    ADD_FAILURE() << "a definition of another database was added";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eWrongDatabase);
  }
  // The count includes the erased door, so it is 3 where the walk found 2, and neither refused
  // element was added.
  EXPECT_EQ(table->count(), 3u);

  // Scale.
  EXPECT_EQ(table->setScale(0.5), eOk);
  EXPECT_EQ(table->resetScale(), eOk);
  EXPECT_DOUBLE_EQ(table->scale(), 1.0);
  // The factor applies to the current scale: 1.0 after the reset, times 3.0, gives 3.0.
  EXPECT_EQ(table->scaleBy(false, 3.0), eOk);
  EXPECT_DOUBLE_EQ(table->scale(), 3.0);
  // Zero and negative scales are refused by a return code, not an exception, and the 3.0 set
  // before stays.
  EXPECT_EQ(table->setScale(-1.0), eInvalidInput);
  EXPECT_EQ(table->setScale(0.0), eInvalidInput);
  EXPECT_DOUBLE_EQ(table->scale(), 3.0);
}

// A definition made outside any database joins the table's database when
// it is added, and a save keeps it.
TEST_F(DgnLocksAndCells, ADefinitionOutsideAnyDatabaseJoinsTheTablesDatabase)
{
  OdDgSharedCellDefinitionTablePtr table = db->getSharedCellDefinitionTable();
  auto r = record(34, 0, 60, 0);
  addStringLinkage(r, 1, "Loose");
  OdDgElementPtr loose = odDgCreateElementFromRecord(r);
  ASSERT_TRUE(loose->elementId().isNull());
  const OdUInt32 before = table->count();
  table->add(loose.get());
  EXPECT_EQ(loose->database(), db.get());
  EXPECT_FALSE(loose->elementId().isNull());
  EXPECT_EQ(table->count(), before + 1);
  EXPECT_EQ(table->getAt(OdString("Loose")), loose->elementId());
  const std::vector<OdDgElementId>& nonModel = db->nonModelElementIds();
  EXPECT_NE(std::find(nonModel.begin(), nonModel.end(), loose->elementId()), nonModel.end());
}

TEST_F(DgnLocksAndCells, LookupMapsOfReferencesNamesAndHandlePaths)
{
  const OdDgElementId attachment = db->getFontTable()->elementId();   // stands in for an attachment
  EXPECT_TRUE(db->getReferenceLevelTable(attachment).isNull());
  // Passed in empty, this pointer is filled with the table that the call makes, the same one it
  // returns.
  OdDgElementPtr table;
  OdDgElementPtr made = db->getOrCreateReferenceLevelTable(attachment, table);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(made.get(), table.get());
  EXPECT_TRUE(made->isKindOf(OdDgLevelTable::desc()));
  EXPECT_NE(made->elementId().getHandle(), attachment.getHandle());  // the handle is taken: a new one
  // Once the attachment has a table, one offered by the caller does not replace it.
  OdDgElementPtr other = odDgCreateTable(1);
  EXPECT_EQ(db->getOrCreateReferenceLevelTable(attachment, other).get(), made.get());
  EXPECT_EQ(db->getReferenceLevelTable(attachment).get(), made.get());

  // Counted before the layout exists, so that a stub made for it would show up in the comparison
  // below.
  const OdUInt64 stubs = db->getStubCount();
  // The first call makes the layout and later calls return the same object. It belongs to the
  // database but has handle 0.
  OdDgElementPtr layout = db->getReferenceLayout(attachment);
  ASSERT_FALSE(layout.isNull());
  EXPECT_EQ(db->getReferenceLayout(attachment).get(), layout.get());
  EXPECT_EQ(layout->database(), db.get());
  EXPECT_EQ(layout->elementId().getHandle(), 0u);
  EXPECT_EQ(db->getStubCount(), stubs);              // no handle reaches it

  // Named objects: replaced by a second registration; resident ones refused.
  OdDgElementPtr first = odDgCreateTable(1), second = odDgCreateTable(1);
  db->registerNamedObject(OdString("ref1"), first.get());
  db->registerNamedObject(OdString("ref1"), second.get());
  EXPECT_EQ(db->findNamedLevelTable(OdString("ref1")).get(), second.get());
  EXPECT_TRUE(first->elementId().isNull());
  EXPECT_TRUE(db->findNamedLevelTable(OdString("ref2")).isNull());
  EXPECT_THROW(db->registerNamedObject(OdString("x"), db->getFontTable().get()), OdError);
  // Registration does not check the kind of table. The typed lookup does, and throws for a wrong
  // kind, while an unknown name just gives null.
  OdDgElementPtr notTable = odDgCreateTable(2);
  db->registerNamedObject(OdString("font"), notTable.get());
  EXPECT_THROW(db->findNamedLevelTable(OdString("font")), OdError);

  EXPECT_FALSE(db->hasHandlePaths());
  db->setHandlePathElement(OdString("17_42"), attachment);
  EXPECT_EQ(db->findHandlePathElement(OdString("17_42")), attachment);
  // Paths are matched whole: "17" is the start of a stored key but finds nothing.
  EXPECT_TRUE(db->findHandlePathElement(OdString("17")).isNull());
  db->clearHandlePaths();
  EXPECT_TRUE(db->findHandlePathElement(OdString("17_42")).isNull());
}

namespace
{
// Counts the databases it was given after their reads, and what they held
// by then.
class CountingRecovery : public OdDgDatabaseRecoveryPE
{
public:
  // The three lists run in step: entry i of each comes from the same call. The pointers do not own
  // their databases.
  std::vector<OdDgDatabase*> databases;
  std::vector<OdUInt32> modelsSeen;
  std::vector<bool> loadingSeen;
  void afterRead(OdDgDatabase* db) override
  {
    databases.push_back(db);
    // Model count and loading state are recorded inside the call, since the loading state is
    // different once the read has returned.
    modelsSeen.push_back(db->numModels());
    loadingSeen.push_back(db->isLoading());
  }
};
} // namespace

TEST_F(DgnLocksAndCells, AnAttachedRecoveryExtensionRunsAfterCompleteReads)
{
  const std::string path = "/tmp/vt_dgn_recovery_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  // The test keeps its own reference, so the recorded calls can still be read after the extension
  // is detached.
  OdSmartPtr<CountingRecovery> recovery(new OdRxObjectImpl<CountingRecovery>(), kOdRxAttach);
  OdDgDatabaseRecoveryPE::attach(recovery.get());
  EXPECT_EQ(OdDgDatabaseRecoveryPE::attached().get(), recovery.get());

  OdDgDatabasePtr full = services->createDatabase();
  full->readFile(OdString(path.c_str()));
  ASSERT_EQ(recovery->databases.size(), 1u);
  EXPECT_EQ(recovery->databases[0], full.get());
  // Its models are there when the host is called, while the read still
  // counts as running (its flags go last).
  EXPECT_EQ(recovery->modelsSeen[0], db->numModels());
  EXPECT_TRUE(recovery->loadingSeen[0]);

  // A partial read leaves the file open for later loads: no recovery.
  OdDgDatabasePtr partial = services->createDatabase();
  partial->readFile(OdString(path.c_str()), true);
  EXPECT_EQ(recovery->databases.size(), 1u);

  // A read from a stream is always complete.
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get());
  OdDgDatabasePtr streamed = services->createDatabase();
  streamed->readFile(stream.get());
  ASSERT_EQ(recovery->databases.size(), 2u);
  EXPECT_EQ(recovery->databases[1], streamed.get());

  // Taken away, it is not called again; a failed read never calls it.
  OdDgDatabaseRecoveryPE::attach(nullptr);
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(OdString(path.c_str()));
  // Attached again so that a call made during the failed read would be counted; the total of 2
  // below covers this read and the one without an extension.
  OdDgDatabaseRecoveryPE::attach(recovery.get());
  OdDgDatabasePtr missing = services->createDatabase();
  EXPECT_THROW(missing->readFile(OdString("/no/such/recovery.dgn")), OdError);
  OdDgDatabaseRecoveryPE::attach(nullptr);
  EXPECT_EQ(recovery->databases.size(), 2u);
  std::remove(path.c_str());
}

TEST_F(DgnLocksAndCells, TheLockFlagsAreAnExtensionOfTheDatabaseClass)
{
  ASSERT_NE(OdDgDatabase::desc(), nullptr);
  ASSERT_NE(OdDgDatabaseLockFlagsPE::desc(), nullptr);
  ASSERT_NE(OdDgDatabaseRecoveryPE::desc(), nullptr);
  EXPECT_EQ(db->isA(), OdDgDatabase::desc());
  ASSERT_NE(OdDgTransactionReactor::desc(), nullptr);
  for (const OdRxClass* cls :
       {OdDgDatabaseLockFlagsPE::desc(), OdDgDatabaseRecoveryPE::desc(), OdDgTransactionReactor::desc()})
  {
    EXPECT_EQ(cls->myParent(), OdRxObject::desc());
    EXPECT_THROW(cls->create(), OdError);              // no pseudo-constructor
  }
  // The database answers the query with the one object of the process.
  OdSmartPtr<OdDgDatabaseLockFlagsPE> pe = OdDgDatabaseLockFlagsPE::cast(db.get());
  ASSERT_FALSE(pe.isNull());
  EXPECT_EQ(pe.get(), OdDgDatabaseLockFlagsPE::instance());
  pe->setLockFlag1(db.get(), true);
  EXPECT_TRUE(OdDgDatabaseLockFlagsPE::instance()->getLockFlag1(db.get()));
  // No recovery extension is attached to the class.
  EXPECT_TRUE(OdDgDatabaseRecoveryPE::cast(db.get()).isNull());
  // A second registration is refused.
  EXPECT_THROW(OdDgDatabaseLockFlagsPE::rxInit(), OdError);
}

TEST_F(DgnLocksAndCells, ARecoveryExtensionOfTheDatabaseClassRunsAfterAReadAsWell)
{
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get());
  OdSmartPtr<CountingRecovery> recovery(new OdRxObjectImpl<CountingRecovery>(), kOdRxAttach);
  // The extension is added to the class, not to one object, so it also serves the database created
  // after this line.
  OdDgDatabase::desc()->addX(OdDgDatabaseRecoveryPE::desc(), recovery.get());
  EXPECT_EQ(OdDgDatabaseRecoveryPE::of(db.get()).get(), recovery.get());
  OdDgDatabasePtr streamed = services->createDatabase();
  streamed->readFile(stream.get());
  // Removed before the assertion below, because a failed ASSERT leaves the test at once and would
  // keep the extension on the class for later tests.
  OdDgDatabase::desc()->delX(OdDgDatabaseRecoveryPE::desc());
  ASSERT_EQ(recovery->databases.size(), 1u);
  EXPECT_EQ(recovery->databases[0], streamed.get());
  EXPECT_TRUE(OdDgDatabaseRecoveryPE::of(db.get()).isNull());
}
