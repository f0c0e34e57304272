/*
 * Drives DGN databases through transactions, undo, redo and cloning, and compares what remains
 * byte by byte. Most tests take record bytes, child counts or whole snapshots first, run an
 * operation, then compare again, so a change that is only partly taken back shows up. Erased
 * elements keep their stub, so an id stays usable after an abort or undo and a redo can revive it.
 * The undo group tests run short letter scripts through a common runner, against hosts that differ
 * in the undo controller they give the database. Module scopes are declared before services and
 * databases, so they are destroyed last.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <map>
#include <algorithm>
#include <functional>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "storage/DgElementIterator.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "database/DgRxEvent.h"
#include "OdRxObjectImpl.h"
#include "tables/DgTables.h"
#include "record/DgXAttributes.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "text/DgTextTableClasses.h"

namespace
{
using dbtest::codeOf;

// Lets gtest compare and print the string. The temporary OdAnsiString lives until the end of the
// return expression, long enough for std::string to copy its characters.
std::string text(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

// A record's bytes without its handle (bytes 20 to 27), which a clone
// changes.
OdDgByteArray withoutHandle(OdDgByteArray r)
{
  // The second bound keeps a short record from being written past its end: of 24 bytes, 20 to 23
  // are zeroed. Zeroing instead of cutting leaves the later bytes at their offsets.
  for (int i = 20; i < 28 && i < static_cast<int>(r.size()); ++i)
    r[i] = 0;
  return r;
}

// The copy shows each level whose namesake the source showed and hides
// each level whose namesake it hid.
void expectSameLevelsShown(const OdDgLevelMask& source, const OdDgLevelMask& copy)
{
  // Levels are matched by name because their ids differ between the two databases. A visibility of
  // 2 counts as hidden, any other value as shown.
  std::map<std::wstring, bool> shown;
  // An erased id is turned into a null pointer before the cast, so erased levels drop out of the
  // comparison here and in the loop below.
  for (const OdDgElementId& id : source.database()->getLevelTable()->childIds())
    if (OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.isErased() ? nullptr : id.openObject().get()))
      shown.emplace(level->getName().toStdWString(), source.getLevelIsVisible(id) != 2);
  for (const OdDgElementId& id : copy.database()->getLevelTable()->childIds())
    if (OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.isErased() ? nullptr : id.openObject().get()))
    {
      const auto it = shown.find(level->getName().toStdWString());
      // A level whose name the source does not have is expected to be shown; the short circuit
      // also keeps the end iterator from being dereferenced.
      EXPECT_EQ(it == shown.end() || it->second, copy.getLevelIsVisible(id) != 2) << level->getEntryId();
    }
}

// Writes each notification as "name:event" to a log that several reactors can share, so that their
// relative order can be checked. The log must be set before the reactor is registered, because it
// is used without a null check.
struct CountingReactor : OdDgTransactionReactor
{
  std::vector<std::string>* log = nullptr;
  std::string name;
  OdDgDatabase* db = nullptr;
  // When set, this reactor is removed from db as soon as a transaction has started, that is, while
  // the database is still telling its reactors. It needs db to be set too.
  OdDgTransactionReactor* victim = nullptr;
  // Reference counting does nothing because the reactors are local variables of the test; a
  // release must not delete them.
  void addRef() override {}
  void release() override {}
  void beforeTransactionStart(OdDgDatabase*) override { log->push_back(name + ":beforeStart"); }
  void afterTransactionStart(OdDgDatabase*) override
  {
    log->push_back(name + ":afterStart");
    if (victim)
      db->removeTransactionReactor(victim);
  }
  void beforeOutermostTransactionEnd(OdDgDatabase*) override { log->push_back(name + ":outermost"); }
  void afterTransactionEnd(OdDgDatabase*) override { log->push_back(name + ":afterEnd"); }
  void afterTransactionAbort(OdDgDatabase*) override { log->push_back(name + ":afterAbort"); }
};

// Adds a level helper to the fixture that supplies db and services. The helper takes the database
// as an argument because the clone tests also fill a second one.
class DgnUndoClone : public dbtest::FreshDatabase
{
protected:
  // Creates a level and hooks it into the level table, which takes two changes: the new element
  // and the table's own record. An abort or undo therefore has to take back both.
  OdDgElementId addLevel(OdDgDatabase* d, const char* name, OdUInt32 entry)
  {
    OdDgElementPtr table = d->getLevelTable(kDgOpenForWrite);
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(name), entry);
    // The level becomes an element of the database, with the table as its owner, before the table
    // lists it.
    d->addElement(level.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), level.get());
    return level->elementId();
  }
};
} // namespace

// Erases the first and last of five ids, so that a walk from either end has to skip one before its
// first item and another before it is done.
TEST(DgElementIterator, WalksBothWaysAndSkipsErasedIds)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  std::vector<OdDgElementId> ids;
  for (OdUInt64 h = 1; h <= 5; ++h)
    ids.push_back(db->getElementId(h));
  db->eraseElement(ids[0]);
  db->eraseElement(ids[4]);

  const std::vector<OdDgElementId> none;
  OdDgElementIteratorPtr empty = odDgCreateElementIterator(&none);
  EXPECT_TRUE(empty->done());
  EXPECT_TRUE(empty->item().isNull());
  // Starting from the back of an empty list must not step before its beginning.
  empty->start(false);
  EXPECT_TRUE(empty->done());

  OdDgElementIteratorPtr it = odDgCreateElementIterator(&ids);
  std::vector<OdUInt64> seen;
  for (; !it->done(); it->step())
    seen.push_back(it->item().getHandle());
  EXPECT_EQ(seen, (std::vector<OdUInt64>{2, 3, 4}));
  it->step();                                    // done stays done
  EXPECT_TRUE(it->done());

  seen.clear();
  for (it->start(false); !it->done(); it->step(false))
    seen.push_back(it->item().getHandle());
  EXPECT_EQ(seen, (std::vector<OdUInt64>{4, 3, 2}));

  it->start(true, false);                        // without skipping, the erased first id answers
  EXPECT_EQ(it->item(), ids[0]);
  // Stepping back from the first id leaves the list at the front, which counts as done just as
  // running off the end does.
  it->step(false, false);
  EXPECT_TRUE(it->done());

  // A seek makes a finished iterator usable again. The null id is not in the list, so seeking it
  // fails and leaves the iterator done.
  EXPECT_TRUE(it->seek(ids[3]));
  EXPECT_EQ(it->item(), ids[3]);
  EXPECT_FALSE(it->seek(OdDgElementId()));
  EXPECT_TRUE(it->done());

  // All erased: done at once.
  const std::vector<OdDgElementId> erased{ids[0], ids[4]};
  EXPECT_TRUE(odDgCreateElementIterator(&erased)->done());
  EXPECT_EQ(codeOf([] { odDgCreateElementIterator(nullptr); }), eNullObjectPointer);
}

// Checks the mapping as a store of pairs: lookup goes by key, removal hides a pair from the
// iteration, and a key's place is fixed when it is first assigned.
TEST_F(DgnUndoClone, IdMappingKeepsPairsInTheOrderOfFirstAssignment)
{
  OdDgIdMappingPtr m = OdDgIdMapping::createObject();
  EXPECT_EQ(m->cloneContext(), 8);
  EXPECT_EQ(m->duplicateRecordMode(), 1);
  // A pair without a key cannot be looked up, so the mapping refuses it.
  EXPECT_EQ(codeOf([&] { m->assign(OdDgIdPair()); }), eNullObjectId);
  const OdDgElementId a = db->getElementId(1), b = db->getElementId(2), c = db->getElementId(3);
  m->assign(OdDgIdPair(b, c, true));
  // The value may be null, unlike the key. The three flags are read back below as cloned,
  // ownerTranslated and primary, and are chosen to differ from each other so that a swap of the
  // neighbouring ones would show.
  m->assign(OdDgIdPair(a, OdDgElementId(), false, true, false));
  OdDgIdPair p(a);
  ASSERT_TRUE(m->lookup(p));
  EXPECT_TRUE(p.value.isNull());
  EXPECT_FALSE(p.cloned);
  EXPECT_TRUE(p.ownerTranslated);
  EXPECT_FALSE(p.primary);
  // c is in the mapping only as the value of b, so a lookup by c finds nothing.
  OdDgIdPair q(c);
  EXPECT_FALSE(m->lookup(q));

  // b removed and assigned again keeps its first place.
  EXPECT_TRUE(m->remove(b));
  EXPECT_FALSE(m->remove(b));
  std::vector<OdDgElementId> order;
  for (OdDgIdMappingIterPtr it = m->newIterator(); !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    order.push_back(pair.key);
  }
  EXPECT_EQ(order, (std::vector<OdDgElementId>{a}));
  m->assign(OdDgIdPair(b, c, true));
  order.clear();
  // Declared outside the loop because the finished iterator is needed once more below.
  OdDgIdMappingIterPtr it = m->newIterator();
  for (; !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    order.push_back(pair.key);
  }
  // Simply appending the new pair would give a, b; the expected b, a shows that the place of the
  // first assignment was kept.
  EXPECT_EQ(order, (std::vector<OdDgElementId>{b, a}));
  // Unlike the element iterator, whose step does nothing once it is done, this one throws when
  // moved past its end.
  EXPECT_EQ(codeOf([&] { it->next(); }), eOutOfRange);
}

// Mixes an added level, a changed table and an erased element in one transaction, since an abort
// has to take back each kind in its own way.
TEST_F(DgnUndoClone, AbortPutsBackEveryChangeAndAddOfTheTransaction)
{
  OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
  const OdDgByteArray tableBefore = table->recordBytes();
  const std::size_t childrenBefore = table->childIds().size();
  // With no transaction open, both calls are refused with an error instead of being ignored.
  EXPECT_EQ(codeOf([&] { db->abortTransaction(); }), eNoActiveTransactions);
  EXPECT_EQ(codeOf([&] { db->endTransaction(); }), eNoActiveTransactions);

  db->startTransaction();
  db->startTransaction();
  // The level is added in the inner transaction. Its end must hand the change to the outer one, or
  // the abort below would not reach it.
  const OdDgElementId walls = addLevel(db.get(), "Walls", 65);
  db->endTransaction();                          // folded into the outer one
  const OdDgElementId font = db->getFontTable()->elementId();
  db->eraseElement(font);
  EXPECT_EQ(db->activeTransactionCount(), 1u);
  db->abortTransaction();
  EXPECT_EQ(db->activeTransactionCount(), 0u);
  // Taking back an addition means erasing it: the id stays valid and answers that it is erased,
  // while the erased font comes back to life.
  EXPECT_TRUE(walls.isErased());
  EXPECT_FALSE(font.isErased());
  EXPECT_EQ(table->recordBytes(), tableBefore);
  EXPECT_EQ(table->childIds().size(), childrenBefore);
  // An aborted transaction leaves nothing behind that could be undone.
  EXPECT_FALSE(db->hasUndoData());
}

// Follows one added level through undo and redo. The table's bytes are taken before and after the
// addition, so each direction can be compared with the exact state it should give.
TEST_F(DgnUndoClone, UndoAndRedoOfAnEndedTransactionKeepRecordBytes)
{
  EXPECT_EQ(codeOf([&] { db->undo(); }), eUndoOperationNotAvailable);
  OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
  const OdDgByteArray before = table->recordBytes();
  db->startTransaction();
  const OdDgElementId walls = addLevel(db.get(), "Walls", 65);
  db->endTransaction();
  const OdDgByteArray after = table->recordBytes();
  // If the addition had not changed the table's record, the byte comparisons below would pass
  // without proving anything.
  ASSERT_NE(after, before);
  ASSERT_TRUE(db->hasUndoData());

  db->startTransaction();
  db->undo();                                    // nothing inside a transaction
  EXPECT_FALSE(walls.isErased());
  // This transaction ends without a change and must not replace the earlier undo record, as the
  // next undo still has to take Walls back.
  db->endTransaction();

  db->undo();
  EXPECT_TRUE(walls.isErased());
  EXPECT_EQ(table->recordBytes(), before);
  // After the undo the name may lead nowhere or to the erased id; both mean that no live level has
  // it.
  EXPECT_TRUE(odDgTableGetAt(table.get(), OdString("Walls")).isNull() ||
              odDgTableGetAt(table.get(), OdString("Walls")).isErased());
  EXPECT_TRUE(db->hasRedo());
  db->redo();
  // Redo revives the same element instead of adding another, so the id taken before the undo is
  // good again.
  EXPECT_FALSE(walls.isErased());
  EXPECT_EQ(table->recordBytes(), after);
  EXPECT_EQ(odDgTableGetAt(table.get(), OdString("Walls")), walls);

  // A new step (the host's next command) drops the redo data.
  db->undo();
  db->startUndoRecord();
  db->startTransaction();
  addLevel(db.get(), "Doors", 66);
  db->endTransaction();
  EXPECT_FALSE(db->hasRedo());
}

// Compares the exact sequence of calls for an ended and an aborted transaction, with two reactors
// writing to one log.
TEST_F(DgnUndoClone, TransactionReactorsAreToldInOrderAndMayRemoveEachOther)
{
  std::vector<std::string> log;
  CountingReactor a, b;
  a.log = b.log = &log;
  a.name = "a";
  b.name = "b";
  a.db = db.get();
  // Registrations are counted: a is added twice and removed once, and is still told, though once
  // per event. It keeps its place before b.
  db->addTransactionReactor(&a);
  db->addTransactionReactor(&a);
  db->addTransactionReactor(&b);
  db->removeTransactionReactor(&a);
  db->startTransaction();
  db->endTransaction();
  EXPECT_EQ(log, (std::vector<std::string>{"a:beforeStart", "b:beforeStart", "a:afterStart", "b:afterStart",
                                           "a:outermost", "b:outermost", "a:afterEnd", "b:afterEnd"}));
  log.clear();
  a.victim = &b;                                 // a takes b out while told
  db->startTransaction();
  db->abortTransaction();
  // b hears of the beginning but is gone before its turn for afterStart, so a removal takes effect
  // within the running round. An abort reports afterAbort alone, without the outermost and end
  // calls.
  EXPECT_EQ(log, (std::vector<std::string>{"a:beforeStart", "b:beforeStart", "a:afterStart", "a:afterAbort"}));
  // The reactors are locals and the database belongs to the fixture, so a must be taken out before
  // it goes out of scope. b has already been removed by a.
  db->removeTransactionReactor(&a);
}

// Copies two levels into a second database, then follows the copies through a repeated clone, a
// save and reload, and an undo.
TEST_F(DgnUndoClone, CloneIntoAnotherDatabaseKeepsRecordsAndSurvivesSaveAndReload)
{
  addLevel(db.get(), "Walls", 65);
  addLevel(db.get(), "Doors", 66);
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdSmartPtr<OdDgLevelTable> sourceLevels = db->getLevelTable();
  // Leaves out the first level, which the database had before Walls and Doors were added; a new
  // target has one of its own.
  const std::vector<OdDgElementId> ids(sourceLevels->childIds().begin() + 1, sourceLevels->childIds().end());
  ASSERT_EQ(ids.size(), 2u);

  // Three refusals: no owner, a duplicate record mode of 6, and an owner from the source instead
  // of the target. They use the mapping of the real clone below, so they must leave nothing in it
  // that would stop that clone.
  EXPECT_EQ(codeOf([&] { target->wblockCloneObjects(db.get(), ids, OdDgElementId(), mapping.get()); }), eOwnerNotSet);
  OdDgElementPtr targetLevels = target->getLevelTable(kDgOpenForWrite);
  EXPECT_EQ(codeOf([&] { target->wblockCloneObjects(db.get(), ids, targetLevels.get(), mapping.get(), 6); }),
            eInvalidInput);
  EXPECT_EQ(codeOf([&] { target->wblockCloneObjects(db.get(), ids, sourceLevels.get(), mapping.get()); }),
            eWrongDatabase);

  target->wblockCloneObjects(db.get(), ids, targetLevels.get(), mapping.get());
  EXPECT_EQ(mapping->originDatabase(), db.get());
  EXPECT_EQ(mapping->destinationDatabase(), target.get());
  for (const OdDgElementId& id : ids)
  {
    // The pair starts with just its key; lookup fills in the value and flags.
    OdDgIdPair pair(id);
    ASSERT_TRUE(mapping->lookup(pair));
    EXPECT_TRUE(pair.cloned);
    ASSERT_EQ(pair.value.database(), target.get());
    EXPECT_EQ(withoutHandle(pair.value.openObject()->recordBytes()), withoutHandle(id.openObject()->recordBytes()));
    // The handle inside the record must be the copy's own, as the comparison above leaves those
    // bytes out.
    EXPECT_EQ(pair.value.openObject()->header().elementId, pair.value.getHandle());
    // The source database translates its own handle through the mapping into the one of the copy.
    EXPECT_EQ(db->remapElementHandle(id.getHandle(), mapping.get(), true), pair.value.getHandle());
  }
  // Handle 3 is not in the mapping. The last argument decides what that gives: with false the
  // handle comes back as it is, 3, and with true it becomes 0.
  EXPECT_EQ(db->remapElementHandle(3, mapping.get(), false), 3u);
  EXPECT_EQ(db->remapElementHandle(3, mapping.get(), true), 0u);
  // The target's own level and the two copies make three.
  EXPECT_EQ(targetLevels->childIds().size(), 3u);
  // Cloning again with the same mapping makes no second copy.
  target->wblockCloneObjects(db.get(), ids, targetLevels.get(), mapping.get());
  EXPECT_EQ(targetLevels->childIds().size(), 3u);

  // The process id in the name keeps test runs at the same time from writing each other's file.
  const std::string path = "/tmp/vt_dgn_clone_" + std::to_string(getpid()) + ".dgn";
  target->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  OdSmartPtr<OdDgLevelTable> backLevels = back->getLevelTable();
  for (const char* name : {"Default", "Walls", "Doors"})
  {
    SCOPED_TRACE(name);
    const OdDgElementId was = odDgTableGetAt(targetLevels.get(), OdString(name));
    const OdDgElementId now = odDgTableGetAt(backLevels.get(), OdString(name));
    ASSERT_FALSE(now.isNull());
    EXPECT_EQ(now.getHandle(), was.getHandle());
    // Here the whole records are compared, handle included, because saving and loading keeps
    // handles while cloning gives new ones.
    EXPECT_EQ(now.openObject()->recordBytes(), was.openObject()->recordBytes());
  }
  std::remove(path.c_str());

  // The clone was one transaction: undo takes every copy back.
  target->undo();
  // The undo leaves the mapping alone: it still finds each pair, whose value is now an erased id.
  for (const OdDgElementId& id : ids)
  {
    OdDgIdPair pair(id);
    ASSERT_TRUE(mapping->lookup(pair));
    EXPECT_TRUE(pair.value.isErased());
  }
}

// Clones real file content and checks each pair of the mapping, which takes in components that
// were not named in the list of ids.
TEST_F(DgnUndoClone, DeepCloneOfAFilesModelElementsCopiesComponentsToo)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/tika/testDGN8.dgn";
  if (access(path.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgDatabasePtr source = services->createDatabase();
  source->readFile(OdString(path));
  ASSERT_GT(source->numModels(), 0u);
  std::vector<OdDgElementId> ids;
  // The body runs at most once. The loop stands in for a null check: without a first model, ids
  // stays empty and the fallback below applies.
  for (OdDgModel* m = source->modelAt(0); m; m = nullptr)
    ids = m->graphicElementIds();
  // The file's first model may be empty; its control elements then serve.
  if (ids.empty())
    ids = source->nonModelElementIds();
  std::vector<OdDgElementId> cloneable;
  for (const OdDgElementId& id : ids)
  {
    OdDgElementPtr e = id.openObject();
    // Ids without an object and elements of type 9 are left out, so the count of new graphic
    // elements can be compared with this list.
    if (e.get() && e->getElementType() != 9)
      cloneable.push_back(id);
  }
  ASSERT_FALSE(cloneable.empty());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  OdDgModel* model = db->modelAt(0);
  db->wblockCloneObjects(source.get(), cloneable, model->elementId(), mapping.get());
  EXPECT_EQ(model->graphicElementIds().size(), cloneable.size());
  for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    OdDgElementPtr from = pair.key.openObject(), to = pair.value.openObject();
    ASSERT_FALSE(to.isNull());
    EXPECT_EQ(text(to->isA()->name()), text(from->isA()->name()));
    // A level mask shows in another database the levels of the names it
    // showed: it is set again by name there, so its record is its own. Every
    // other copy keeps the source's record.
    if (OdDgLevelMask* mask = dynamic_cast<OdDgLevelMask*>(to.get()))
      expectSameLevelsShown(*dynamic_cast<OdDgLevelMask*>(from.get()), *mask);
    else
      EXPECT_EQ(withoutHandle(to->recordBytes()), withoutHandle(from->recordBytes()));
    // The copy must have as many children as its source, so no component is lost or doubled.
    EXPECT_EQ(to->childIds().size(), from->childIds().size());
    // The same X-attributes, in a set that names the clone as its owner.
    OdDgRawXAttributeSet toSet, fromSet;
    // Both parses must give the same result, since the comparisons below rest on the two parsed
    // sets.
    ASSERT_EQ(toSet.parse(to->xAttributeSet().data(), to->xAttributeSet().size()),
              fromSet.parse(from->xAttributeSet().data(), from->xAttributeSet().size()));
    // An element without X-attributes has no set, and so no owner handle to check.
    if (!to->xAttributeSet().empty())
      EXPECT_EQ(toSet.ownerHandle(), pair.value.getHandle());
    // The owner handle is meant to differ, so it is evened out first; any difference left in the
    // bytes then lies in the attributes.
    fromSet.setOwnerHandle(toSet.ownerHandle());
    EXPECT_EQ(toSet.toBytes(), fromSet.toBytes());
    // Components are owned by the clone of their owner.
    if (pair.ownerTranslated)
    {
        EXPECT_EQ(to->ownerId().database(), db.get());
    }
  }
  // A deep clone inside one database works the same way.
  OdDgIdMappingPtr inner = OdDgIdMapping::createObject();
  // Takes the id into a list of its own before the clone adds to the model's elements.
  const std::vector<OdDgElementId> firstClone(1, model->graphicElementIds().front());
  db->deepCloneObjects(firstClone, model->elementId(), inner.get());
  EXPECT_EQ(model->graphicElementIds().size(), cloneable.size() + 1);
}

// With clone context 6 the source element stands for itself: no element is made, no pair is
// entered, and cloneForMapping answers the id it was given.
TEST_F(DgnUndoClone, CloneContextSixMakesNoCopy)
{
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  // Erased elements keep their stubs, so an unchanged count also rules out a copy that was made
  // and then erased.
  const OdUInt64 stubs = target->getStubCount();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(6);
  const std::vector<OdDgElementId> ids(1, db->getFontTable()->elementId());
  target->wblockCloneObjects(db.get(), ids, target->getNonModelElementCollection().get(), mapping.get());
  EXPECT_EQ(target->getStubCount(), stubs);
  OdDgIdPair pair(ids[0]);
  EXPECT_FALSE(mapping->lookup(pair));
  EXPECT_EQ(target->cloneForMapping(ids[0].openObject().get(), mapping.get()), ids[0]);
}

TEST(DgnCloneNames, NamesAndPrefixesOfClones)
{
  // Mode 4 replaces an old number instead of adding one in front: "$2$Door" with number 3 gives
  // "$3$Door". Mode 3 joins prefix and name with a bar, or with the number between dollar signs
  // when it is not 0. Mode 5 strips what stands before the bar, but leaves "|Door" alone, where
  // nothing does. Modes 1 and 2 give no name.
  const struct
  {
    const wchar_t* name;
    int mode, number;
    const wchar_t* prefix;
    const wchar_t* expected;
  } cases[] = {
    {L"$2$Door", 4, 3, L"", L"$3$Door"}, {L"Ref|Door", 5, 0, L"", L"Door"},  {L"Door", 3, 0, L"site", L"site|Door"},
    {L"Door", 3, 2, L"site", L"site$2$Door"}, {L"Door", 1, 0, L"", L""},       {L"Door", 2, 4, L"x", L""},
    {L"|Door", 5, 0, L"", L"|Door"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(text(OdString(c.name)));
    EXPECT_EQ(text(OdDgDatabase::makeCloneName(OdString(c.name), c.mode, c.number, OdString(c.prefix))),
              text(OdString(c.expected)));
  }
  EXPECT_TRUE(OdDgDatabase::cloneNamePrefix(nullptr).isEmpty());
}

namespace
{
// Logs the bare name of each clone event. It is created through OdRxObjectImpl and held by a smart
// pointer, unlike the transaction reactor above, which lives on the stack.
struct CloneLog : OdDgRxEventReactor
{
  std::vector<std::string> log;
  void wblockStarting(OdDgDatabase*, OdDgIdMapping*) override { log.push_back("wblockStarting"); }
  void cloneStarting(OdDgDatabase*, OdDgIdMapping*) override { log.push_back("cloneStarting"); }
  void translationStarting(OdDgIdMapping*) override { log.push_back("translationStarting"); }
  void cloneAborted(OdDgIdMapping*) override { log.push_back("cloneAborted"); }
  void cloneEnded(OdDgIdMapping*) override { log.push_back("cloneEnded"); }
};
} // namespace

// Runs several clones with one mapping, since what is reported depends on whether that mapping has
// been used before.
TEST_F(DgnUndoClone, CloneNotificationsStartOncePerMappingAndReportAborts)
{
  OdSmartPtr<CloneLog> reactor(new OdRxObjectImpl<CloneLog>(), kOdRxAttach);
  OdDgRxEventPtr events = odDgRxEvent();
  ASSERT_FALSE(events.isNull());
  events->addReactor(reactor.get());
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  OdDgElementPtr owner = target->getNonModelElementCollection();
  const std::vector<OdDgElementId> fonts(1, db->getFontTable()->elementId());
  target->wblockCloneObjects(db.get(), fonts, owner.get(), mapping.get());
  EXPECT_EQ(reactor->log, (std::vector<std::string>{"cloneStarting", "wblockStarting", "translationStarting",
                                                    "cloneEnded"}));
  reactor->log.clear();
  const std::vector<OdDgElementId> regapps(1, db->getRegAppTable()->elementId());
  target->wblockCloneObjects(db.get(), regapps, owner.get(), mapping.get());
  // The mapping has already been announced, so a second clone with it skips cloneStarting and
  // wblockStarting.
  EXPECT_EQ(reactor->log, (std::vector<std::string>{"translationStarting", "cloneEnded"}));

  // An id of another database fails the clone: aborted, nothing kept.
  reactor->log.clear();
  const OdUInt64 stubs = target->getStubCount();
  // The first id is good and the second belongs to the target itself, so the clone fails after one
  // copy has been made.
  const std::vector<OdDgElementId> mixed{db->getTextStyleTable()->elementId(), target->getFontTable()->elementId()};
  EXPECT_EQ(codeOf([&] { target->wblockCloneObjects(db.get(), mixed, owner.get(), mapping.get()); }), eWrongDatabase);
  // The failure comes while copies are still being made, before translation, so
  // translationStarting is not reported.
  EXPECT_EQ(reactor->log, (std::vector<std::string>{"cloneAborted"}));
  OdDgIdPair pair(mixed[0]);
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_TRUE(pair.value.isErased());            // the transaction took the copy back
  // The one stub more is that of the copy which was made and taken back; it stays, erased.
  EXPECT_EQ(target->getStubCount(), stubs + 1);
  // Cloning it again makes a new copy.
  target->wblockCloneObjects(db.get(), std::vector<OdDgElementId>(1, mixed[0]), owner.get(), mapping.get());
  // A pair whose value is erased does not count as cloned. The new copy replaces it, and this
  // lookup overwrites the old value in pair.
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_FALSE(pair.value.isErased());
  // The event object is not part of the fixture, so the reactor is taken out again before the test
  // ends.
  events->removeReactor(reactor.get());
}

// Source and target both have a level Walls, with entry ids 65 and 70, so the entry id tells whose
// content a record carries after the clone.
TEST_F(DgnUndoClone, TableRecordsOfATakenNameFollowTheDuplicateRecordMode)
{
  const OdDgElementId walls = addLevel(db.get(), "Walls", 65);
  auto text = [](const OdString& s) { return std::string(OdAnsiString(s).c_str()); };
  // Mode 1 keeps the existing record, mode 2 gives it the clone's content, and modes 3 and 4 place
  // the clone under a new name. The prefix is empty here, so mode 3 gives "|Walls"; mode 4 begins
  // with number 0 and gives "$0$Walls".
  const struct
  {
    int mode;
    const char* placedAs;   // the name the clone is placed under; empty: not placed
    bool existingTakesClone;
  } cases[] = {{1, "", false}, {2, "", true}, {3, "|Walls", false}, {4, "$0$Walls", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    OdDgDatabasePtr target = services->createDatabase();
    target->initialize();
    const OdDgElementId existing = addLevel(target.get(), "Walls", 70);
    const OdDgByteArray before = existing.openObject()->recordBytes();
    OdDgElementPtr levels = target->getLevelTable(kDgOpenForWrite);
    const std::size_t count = levels->childIds().size();
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    target->wblockCloneObjects(db.get(), std::vector<OdDgElementId>(1, walls), levels.get(), mapping.get(), c.mode);
    OdDgIdPair pair(walls);
    ASSERT_TRUE(mapping->lookup(pair));
    // An empty placedAs begins with the terminating zero, which makes this test false.
    if (*c.placedAs)
    {
      EXPECT_EQ(text(odDgTableRecordName(pair.value.openObject().get())), c.placedAs);
      EXPECT_EQ(odDgTableGetAt(levels.get(), OdString(c.placedAs)), pair.value);
      // A placed clone keeps its entry id although its name changes.
      EXPECT_EQ(odDgTableRecordEntryId(pair.value.openObject().get()), 65u);
      EXPECT_EQ(existing.openObject()->recordBytes(), before);
      continue;
    }
    // Not placed: the pair names the record that keeps the name.
    EXPECT_EQ(pair.value, existing);
    EXPECT_EQ(levels->childIds().size(), count);
    OdDgElementPtr kept = existing.openObject();
    EXPECT_EQ(odDgTableRecordEntryId(kept.get()), c.existingTakesClone ? 65u : 70u);
    // Even when the record takes over the clone's content, it must keep its own handle, or
    // references to it would break.
    EXPECT_EQ(kept->header().elementId, existing.getHandle());
  }

  // Mode 5 strips the mangling of a name that is taken: a free base name
  // is taken, a held one replaced.
  const OdDgElementId mangled = addLevel(db.get(), "$3$Doors", 66);
  for (bool baseHeld : {false, true})
  {
    SCOPED_TRACE(baseHeld);
    OdDgDatabasePtr target = services->createDatabase();
    target->initialize();
    // Mode 5 acts only on a name that is taken, so the target needs a "$3$Doors" of its own.
    addLevel(target.get(), "$3$Doors", 71);
    const OdDgElementId doors = baseHeld ? addLevel(target.get(), "Doors", 72) : OdDgElementId();
    OdDgElementPtr levels = target->getLevelTable(kDgOpenForWrite);
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    target->wblockCloneObjects(db.get(), std::vector<OdDgElementId>(1, mangled), levels.get(), mapping.get(), 5);
    OdDgIdPair pair(mangled);
    ASSERT_TRUE(mapping->lookup(pair));
    if (baseHeld)
    {
      EXPECT_EQ(pair.value, doors);
      // The held Doors had entry id 72 and now has the clone's 66, under its own id and the
      // stripped name.
      EXPECT_EQ(odDgTableRecordEntryId(doors.openObject().get()), 66u);
      EXPECT_EQ(text(odDgTableRecordName(doors.openObject().get())), "Doors");
    }
    else
      EXPECT_EQ(text(odDgTableRecordName(pair.value.openObject().get())), "Doors");
  }
}

// Renames a level that belongs to no database to a longer name and back, and expects the first
// bytes again.
TEST(DgnTableRecordNames, RenamingKeepsTheRestOfTheRecord)
{
  OdDgModuleScope module;
  OdDgElementPtr level = odDgCreateLevelRecord(OdString("Walls"), 65);
  const OdDgByteArray before = level->recordBytes();
  odDgSetTableRecordName(level.get(), OdString("Ground floor walls"));
  EXPECT_EQ(std::string(OdAnsiString(odDgTableRecordName(level.get())).c_str()), "Ground floor walls");
  EXPECT_EQ(odDgTableRecordEntryId(level.get()), 65u);
  const OdDgByteArray& after = level->recordBytes();
  // Makes sure that the range compared next lies within the record.
  ASSERT_GT(after.size(), 108u);
  // The longer name changes the record's length, so just bytes 12 to 107 are compared here; the
  // next check covers the stated size.
  EXPECT_TRUE(std::equal(before.begin() + 12, before.begin() + 108, after.begin() + 12));
  EXPECT_EQ(level->header().recordSize(), after.size());
  odDgSetTableRecordName(level.get(), OdString("Walls"));
  EXPECT_EQ(level->recordBytes(), before);
  // A name longer than a linkage can say is refused; the record stays.
  EXPECT_THROW(odDgSetTableRecordName(level.get(), OdString(std::string(9000, 'x').c_str())), OdError);
  EXPECT_EQ(level->recordBytes(), before);
}

// Repeats erase with abort, and clone with undo, on each test file that can be read, comparing
// full snapshots of the database.
TEST(DgnUndoFiles, UndoOfErasingAndCloningInEveryFileGivesBackItsRecords)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Maps each handle to its erased flag and record bytes. A stub without an element object gets
  // empty bytes, so it still counts in the comparison.
  auto snapshot = [](OdDgDatabase* db) {
    std::map<OdUInt64, std::pair<bool, OdDgByteArray>> s;
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElement* e = dynamic_cast<OdDgElement*>(stub.object.get());
      s[stub.handle] = {stub.hasFlag(OdDgStubFlags::kErased), e ? e->recordBytes() : OdDgByteArray()};
    });
    return s;
  };
  // Counts the files that got through both parts. Files that fail to load or have no graphic
  // elements are passed over, so the check at the end keeps the test from passing without having
  // cloned anything.
  int checked = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path));
    }
    catch (const OdError&)
    {
      continue;
    }
    const auto before = snapshot(db.get());
    const std::vector<OdDgElementId> nonModel = db->nonModelElementIds();
    db->startTransaction();
    for (const OdDgElementId& id : nonModel)
      db->eraseElement(id);
    for (OdDgModelPtr m : db->models())
      for (const OdDgElementId& id : std::vector<OdDgElementId>(m->graphicElementIds()))
        db->eraseElement(id);
    db->abortTransaction();
    // Compared with == inside EXPECT_TRUE so that a failure does not print the records of a whole
    // file.
    EXPECT_TRUE(snapshot(db.get()) == before);

    // A clone of the non-model elements into the same file, then undone.
    if (db->numModels() == 0)
      continue;
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
    std::vector<OdDgElementId> graphic = db->modelAt(0)->graphicElementIds();
    const std::size_t count = graphic.size();
    if (count == 0)
      continue;
    db->deepCloneObjects(graphic, db->modelAt(0)->elementId(), mapping.get());
    // The copies go into the model of their sources, so its list doubles: 5 elements become 10,
    // and the undo brings back the same 5 in the same order.
    EXPECT_EQ(db->modelAt(0)->graphicElementIds().size(), 2 * count);
    db->undo();
    EXPECT_EQ(db->modelAt(0)->graphicElementIds(), graphic);
    auto after = snapshot(db.get());
    // The clones stay as erased stubs; everything else is as it was.
    for (auto it = after.begin(); it != after.end();)
    {
      if (before.count(it->first))
      {
        ++it;
        continue;
      }
      EXPECT_TRUE(it->second.first);
      it = after.erase(it);
    }
    EXPECT_TRUE(after == before);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

namespace
{
// A host whose databases keep every finished undo record.
class KeepingHost : public OdDgHostAppServices
{
public:
  // Lets a test check that a database asks for its controller just once.
  int controllersMade = 0;
  OdDgUndoControllerPtr newUndoController() override
  {
    ++controllersMade;
    // The object starts with one reference, which kOdRxAttach hands to the smart pointer without
    // adding another.
    return OdDgUndoControllerPtr(new OdRxObjectImpl<OdDgUndoController>(), kOdRxAttach);
  }
};

// Runs a script on a database: L adds a level in a transaction of its own,
// B and E begin and end an undo group, M sets a mark, W writes a mark that
// is not counted, U undoes, T undoes to the mark, R redoes. Answers how many of the levels added are alive.
struct UndoScript
{
  OdDgDatabase* db;
  // Holds each level ever added, undone or not. Its size gives the next name and entry id, so
  // these stay unique after an undo, and a redo makes the old ids count again.
  std::vector<OdDgElementId> levels;
  // The answer of the latest T: whether a mark was reached.
  bool lastToMark = false;
  // May be called several times on one database, as the levels are kept between calls. Letters
  // without a case are ignored, and an empty script just counts the living levels.
  int run(const std::string& script)
  {
    for (char op : script)
      switch (op)
      {
      case 'L':
      {
        // One command of the host: a top-level record of its own.
        db->startUndoRecord();
        db->startTransaction();
        OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
        const std::string name = "Level" + std::to_string(levels.size());
        OdDgElementPtr level = odDgCreateLevelRecord(OdString(name.c_str()), 100 + OdUInt32(levels.size()));
        db->addElement(level.get(), 0, table->elementId());
        odDgAppendTableRecord(table.get(), level.get());
        levels.push_back(level->elementId());
        db->endTransaction();
        break;
      }
      case 'B': db->markUndoGroup(true); break;
      case 'E': db->markUndoGroup(false); break;
      case 'M': db->setUndoMark(); break;
      case 'W': db->writeUndoMark(); break;
      case 'U': db->undo(); break;
      case 'T': lastToMark = db->undoToMark(); break;
      case 'R': db->redo(); break;
      }
    return static_cast<int>(std::count_if(levels.begin(), levels.end(),
                                          [](const OdDgElementId& id) { return !id.isErased(); }));
  }
};
} // namespace

// Checks how many levels a script leaves alive and the undo state it ends in, with a host that
// keeps all records.
TEST(DgnUndoGroups, GroupsUndoAsOneAndMarksStopAnUndoToMark)
{
  // In "LMLMTT" the first T finds the second mark on top and takes back just that, leaving 2
  // levels and 1 mark. The second T takes back a level and the first mark, leaving 1 level and no
  // marks.
  const struct
  {
    const char* script;
    int alive;
    bool hasUndo, groupOpen;
    OdUInt32 marks;
  } cases[] = {
    {"LLU", 1, true, false, 0},
    {"LLUU", 0, false, false, 0},
    {"BLLEU", 0, false, false, 0},       // the group at once
    {"LBLLEU", 1, true, false, 0},
    {"LBLLE", 3, true, false, 0},
    {"LBLL", 3, true, true, 0},
    {"LBLLBLEU", 3, true, false, 0},     // a begin while open ends the open group
    {"LBLLBLEUU", 1, true, false, 0},
    {"LEU", 0, false, false, 0},         // an end without a group does nothing
    {"LLEU", 1, true, false, 0},
    {"LMLLT", 1, true, false, 0},        // back to the mark, the mark included
    {"LMLM", 2, true, false, 2},
    {"LMLMT", 2, true, false, 1},
    {"LMLMTT", 1, true, false, 0},
    {"LBLLT", 1, true, false, 0},        // ends the open group, undoes to its begin
    {"BMLE", 1, true, false, 0},         // marks inside a group do not count
    {"BLLEUR", 2, true, false, 0},       // redo puts the group back ...
    {"BLLEURU", 0, false, false, 0},     // ... to be undone as one again
    {"LLURL", 3, true, false, 0},
    {"LLUURR", 2, true, false, 0},       // each redo takes one undo back
    {"LLUURRR", 2, true, false, 0},      // a redo with nothing to redo does nothing
    {"LLUULR", 1, true, false, 0},       // a new record drops the redo data
    {"LMLLTR", 1, true, false, 1},       // undo to the mark, redo the mark ...
    {"LMLLTRRR", 3, true, false, 1},     // ... and the rest
    {"LWLLT", 1, true, false, 0},        // an uncounted mark stops an undo to the mark too
    {"LWLM", 2, true, false, 1},         // but is not counted
    {"LWLWTT", 1, true, false, 0},
    {"LWU", 1, true, false, 0},          // undone on its own, like any record
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.script);
    // Each script gets its own module, host and database, so no undo data carries over from the
    // case before.
    OdDgModuleScope module;
    OdSmartPtr<KeepingHost> host(new OdRxObjectImpl<KeepingHost>(), kOdRxAttach);
    OdDgDatabasePtr db = host->createDatabase();
    db->initialize();
    UndoScript s{db.get(), {}};
    EXPECT_EQ(s.run(c.script), c.alive);
    EXPECT_EQ(db->hasUndoData(), c.hasUndo);
    EXPECT_EQ(db->isUndoGroupOpen(), c.groupOpen);
    EXPECT_EQ(db->undoMarkCount(), c.marks);
  }
}

// With the default host a new record pushes out the one before it, so groups and marks have
// nothing older to reach back to.
TEST(DgnUndoGroups, WithoutAControllerOnlyTheNewestRecordIsKept)
{
  const struct
  {
    const char* script;
    int alive;
    // In "BLLEU" the undo takes back just the group's end, the newest record, so both levels stay.
    // In "LMT" it is the mark that goes.
    bool hasUndo;
  } cases[] = {{"LLU", 1, false}, {"BLLEU", 2, false}, {"LMT", 1, false}, {"LLUR", 2, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.script);
    OdDgModuleScope module;
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    UndoScript s{db.get(), {}};
    EXPECT_EQ(s.run(c.script), c.alive);
    EXPECT_EQ(db->hasUndoData(), c.hasUndo);
    EXPECT_FALSE(db->isUndoGroupOpen());
    // At most one record is left, as after "LLUR", so the second U at the latest finds nothing and
    // throws.
    EXPECT_EQ(codeOf([&] { s.run("UUU"); }), eUndoOperationNotAvailable);
  }
}

// Covers the calls that have nothing to work on, with a controller present: some are refused with
// an error, others are quietly ignored.
TEST(DgnUndoGroups, NothingToUndoAndGroupsInsideTransactions)
{
  OdDgModuleScope module;
  OdSmartPtr<KeepingHost> host(new OdRxObjectImpl<KeepingHost>(), kOdRxAttach);
  OdDgDatabasePtr db = host->createDatabase();
  db->initialize();
  EXPECT_EQ(codeOf([&] { db->undo(); }), eUndoOperationNotAvailable);
  // Undoing to a mark with no records answers false, where a plain undo throws.
  EXPECT_FALSE(db->undoToMark());
  EXPECT_EQ(db->undoMarkCount(), 0u);
  db->startTransaction();
  EXPECT_EQ(codeOf([&] { db->markUndoGroup(true); }), eTransactionIsActive);
  db->setUndoMark();  // nothing inside a transaction
  db->endTransaction();
  EXPECT_FALSE(db->hasUndoData());
  EXPECT_EQ(db->undoMarkCount(), 0u);
  // Undoing to a mark that is not there takes everything back.
  UndoScript s{db.get(), {}};
  EXPECT_EQ(s.run("LLLT"), 0);
  EXPECT_FALSE(s.lastToMark);
  // Clearing the history forgets the marks and the kept records.
  s.run("LMLM");
  EXPECT_EQ(db->undoMarkCount(), 2u);
  db->clearUndoHistory();
  EXPECT_EQ(db->undoMarkCount(), 0u);
  EXPECT_FALSE(db->hasUndoData());
  // Clearing the history does not make the database ask for a new controller.
  EXPECT_EQ(host->controllersMade, 1);
}

namespace
{
// A controller that loses the records it was given and hands back
// something else.
class ForgetfulController : public OdDgUndoController
{
public:
  OdRxObjectPtr takeNewestPage(OdUInt32& value) override
  {
    // The base call removes the page and sets value, so the value stays right and just the page
    // object is wrong.
    OdDgUndoController::takeNewestPage(value);
    return OdRxObjectPtr(new OdRxObjectImpl<OdDgUndoController>(), kOdRxAttach);
  }
};
// Gives its databases the controller above, so the first page they ask back is not one of theirs.
class ForgetfulHost : public OdDgHostAppServices
{
public:
  OdDgUndoControllerPtr newUndoController() override
  {
    return OdDgUndoControllerPtr(new OdRxObjectImpl<ForgetfulController>(), kOdRxAttach);
  }
};
} // namespace

TEST(DgnUndoGroups, AForeignPageFromTheHostIsRefused)
{
  OdDgModuleScope module;
  OdSmartPtr<ForgetfulHost> host(new OdRxObjectImpl<ForgetfulHost>(), kOdRxAttach);
  OdDgDatabasePtr db = host->createDatabase();
  db->initialize();
  UndoScript s{db.get(), {}};
  // The newest record is still with the database and not yet a page, so this first undo works
  // without the controller. The next one needs the page of the first level.
  EXPECT_EQ(s.run("LLU"), 1);
  EXPECT_EQ(codeOf([&] { db->undo(); }), eNotThatKindOfClass);
  // The empty script just counts again: the refused undo must not have touched the remaining
  // level.
  EXPECT_EQ(s.run(""), 1);
}

namespace
{
// A host whose controller also lists the values of the pages it was given.
class RecordingController : public OdDgUndoController
{
public:
  std::vector<OdUInt32> values;
  // Notes the value and passes the page on, so that undo still works as with a plain controller.
  void storePage(OdRxObject* page, OdUInt32 value) override
  {
    values.push_back(value);
    OdDgUndoController::storePage(page, value);
  }
};
class RecordingHost : public OdDgHostAppServices
{
public:
  // Shared with the database, so the test can read the values. Null until a database asks for a
  // controller.
  OdSmartPtr<RecordingController> controller;
  OdDgUndoControllerPtr newUndoController() override
  {
    controller = OdSmartPtr<RecordingController>(new OdRxObjectImpl<RecordingController>(), kOdRxAttach);
    // Built without kOdRxAttach, so it adds a reference of its own beside the one the member
    // holds.
    return OdDgUndoControllerPtr(controller.get());
  }
};
} // namespace

TEST(DgnUndoGroups, AnUndoStepIsAMarkOrAGroupBeginNotClosedByANewerEnd)
{
  // Kept pages are read newest first: an end makes the begin before it no
  // step; a mark is a step wherever it lies.
  const struct
  {
    const char* script;
    bool keeping, step, hasUndo;
  } cases[] = {
    {"", true, false, false},       {"L", true, false, true},       {"M", true, true, true},
    {"B", true, true, true},        {"ML", true, true, true},       {"LBL", true, true, true},
    {"BLE", true, true, true},      {"BLEL", true, false, true},    {"BLELM", true, true, true},
    {"BLELML", true, true, true},   {"BBLEEL", true, false, true},  {"MLU", true, true, true},
    {"BLELU", true, false, true},   {"MLLUUU", true, false, false}, {"M", false, true, true},
    {"ML", false, false, true},     {"BLEL", false, false, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.script) + (c.keeping ? " kept" : " newest only"));
    OdDgModuleScope module;
    // The same scripts run with and without kept pages: "ML" has a step when the mark is kept, and
    // none when the level has pushed it out.
    OdDgHostAppServicesPtr services = c.keeping
                                        ? OdDgHostAppServicesPtr(new OdRxObjectImpl<KeepingHost>(), kOdRxAttach)
                                        : odDgCreateHostAppServices();
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    UndoScript s{db.get(), {}};
    s.run(c.script);
    EXPECT_EQ(db->hasUndoStep(), c.step);
    // The host's question whether there is an undo is the one of a step.
    EXPECT_EQ(db->hasUndo(), c.step);
    // Whether anything can be undone at all is another question.
    EXPECT_EQ(db->hasUndoData(), c.hasUndo);
  }
}

TEST(DgnUndoGroups, PageValuesCarryTheKindLowAndTheMarkCountHigh)
{
  OdDgModuleScope module;
  OdSmartPtr<RecordingHost> host(new OdRxObjectImpl<RecordingHost>(), kOdRxAttach);
  OdDgDatabasePtr db = host->createDatabase();
  db->initialize();
  UndoScript s{db.get(), {}};
  // Nine records give eight pages. The first five are 0, 1, 0, 2 for level, begin, level, end, and
  // 65539 for the mark: kind 3 plus one counted mark times 65536. The mark inside the second group
  // stays a plain 3, between its 1 and 2, and the last level is still held back.
  s.run("LBLEMBMEL");
  ASSERT_FALSE(host->controller.isNull());
  // Step 0, group begin 1, group end 2, mark 3 (counted only outside a
  // group); the newest record is not a page yet.
  const std::vector<OdUInt32> expected = {0, 1, 0, 2, 3 + 65536, 1, 3, 2};
  EXPECT_EQ(host->controller->values, expected);
}
