// Look-ups of table records by name and entry id: the indexes of the tables
// with unique names, the walk of the others and while an index is off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/DgSharedCellBuild.h"
#include "database/DgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"

namespace
{
using dbtest::FreshDatabase;

class TableIndex : public FreshDatabase
{
protected:
  // A level table of its own in the database, holding levels of these
  // entry ids, named "L" and the id.
  OdDgTable* levelTable(const std::vector<OdUInt32>& entryIds)
  {
    OdDgElementPtr table = odDgCreateTable(1);
    db->addElement(table.get(), 0);
    for (OdUInt32 id : entryIds)
    {
      OdDgElementPtr level = odDgCreateLevelRecord(OdString(("L" + std::to_string(id)).c_str()), id);
      db->addElement(level.get(), 0, table->elementId());
      odDgAppendTableRecord(table.get(), level.get());
    }
    kept.push_back(table);
    return dynamic_cast<OdDgTable*>(table.get());
  }
  std::vector<OdDgElementPtr> kept;
};
} // namespace

TEST_F(TableIndex, NamesCompareExactlyWithTheIndexAndWithoutIt)
{
  OdDgTable* table = levelTable({1, 2});
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->hasUniqueNames());
  const OdDgElementId l1 = table->childIds()[0];
  for (bool indexed : {true, false})
  {
    SCOPED_TRACE(indexed);
    table->pushIndexValid(indexed, true);
    EXPECT_EQ(table->getAt(OdString("L1")), l1);
    EXPECT_TRUE(table->getAt(OdString("l1")).isNull());
    EXPECT_EQ(table->getAtEntryId(1), l1);
    EXPECT_TRUE(table->getAtEntryId(3).isNull());
    EXPECT_EQ(odDgTableGetAt(table, OdString("L2")), table->childIds()[1]);
    table->popIndexValid();
  }
  EXPECT_TRUE(table->isIndexValid());
}

TEST_F(TableIndex, AnErasedRecordIsFoundOnlyWhenAskedFor)
{
  OdDgTable* table = levelTable({1, 2});
  const OdDgElementId l2 = table->childIds()[1];
  // Indexed first, erased after: the index still holds it.
  EXPECT_EQ(table->getAt(OdString("L2")), l2);
  db->eraseElement(l2);
  for (bool indexed : {true, false})
  {
    SCOPED_TRACE(indexed);
    table->pushIndexValid(indexed, true);
    EXPECT_TRUE(table->getAt(OdString("L2")).isNull());
    EXPECT_EQ(table->getAt(OdString("L2"), true), l2);
    EXPECT_TRUE(table->getAtEntryId(2).isNull());
    EXPECT_EQ(table->getAtEntryId(2, true), l2);
    table->popIndexValid();
  }
  EXPECT_EQ(table->getRecordCount(), 1u);
  EXPECT_EQ(table->getRecordCount(false), 2u);
  EXPECT_EQ(table->getMaxEntryId(), 1u);
  EXPECT_TRUE(table->has(l2));
}

TEST_F(TableIndex, LookUpsGoThroughTheIndexWhileItIsValid)
{
  OdDgTable* table = levelTable({1, 2});
  const OdDgElementId l1 = table->childIds()[0];
  ASSERT_EQ(table->getAt(OdString("L1")), l1);
  // Taken out of the index, the record is not found through it; the walk
  // still finds it.
  table->removeFromIndex(l1);
  EXPECT_TRUE(table->getAt(OdString("L1")).isNull());
  EXPECT_TRUE(table->getAtEntryId(1).isNull());
  table->pushIndexValid(false, true);
  EXPECT_EQ(table->getAt(OdString("L1")), l1);
  table->popIndexValid();
  // Entered again under another name.
  table->addToIndex(OdString("Other"), 7, l1);
  EXPECT_EQ(table->getAtEntryId(7), l1);
  table->renameInIndex(OdString("Other"), OdString("Third"));
  table->renameInIndex(OdString("Missing"), OdString("Fourth"));
  EXPECT_TRUE(table->getAt(OdString("Fourth")).isNull());
  // The record's name is not "Third": the index is built again and the
  // name is not found; the record's own name is.
  EXPECT_TRUE(table->getAt(OdString("Third")).isNull());
  EXPECT_EQ(table->getAt(OdString("L1")), l1);
  // A record added to the table is indexed.
  OdDgElementPtr level = odDgCreateLevelRecord(OdString("New"), 9);
  db->addElement(level.get(), 0, table->elementId());
  odDgAppendTableRecord(table, level.get());
  EXPECT_EQ(table->getAt(OdString("New")), level->elementId());
  EXPECT_EQ(table->getAtEntryId(9), level->elementId());
}

TEST_F(TableIndex, ARenamedRecordIsFoundUnderItsNewName)
{
  OdDgTable* table = levelTable({1, 2});
  const OdDgElementId l1 = table->childIds()[0];
  ASSERT_EQ(table->getAt(OdString("L1")), l1);
  OdDgTableRecordPtr record = OdDgTableRecord::cast(db->openForWrite(l1).get());
  ASSERT_FALSE(record.isNull());
  record->setName(OdString("Walls"));
  EXPECT_EQ(table->getAt(OdString("Walls")), l1);
  EXPECT_TRUE(table->getAt(OdString("L1")).isNull());
}

TEST_F(TableIndex, TheFreeEntryIdIsTheFirstGapFromTheStart)
{
  std::vector<OdUInt32> full;
  for (OdUInt32 i = 10; i < 100; ++i)
    full.push_back(i);
  const struct
  {
    const char* name;
    std::vector<OdUInt32> ids;
    OdUInt32 expected;
  } cases[] = {{"gap", {5, 10, 11, 13}, 12}, {"full", full, 100}, {"empty", {}, 10}, {"above", {200}, 10}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(levelTable(c.ids)->getFreeEntryId(10, 100, false), c.expected);
  }
  // An erased record's id is free when erased ids may be used again.
  OdDgTable* table = levelTable({10, 11, 12});
  db->eraseElement(table->childIds()[1]);
  EXPECT_EQ(table->getFreeEntryId(10, 100, false), 13u);
  EXPECT_EQ(table->getFreeEntryId(10, 100, true), 11u);
}

TEST_F(TableIndex, PoppingAnEmptyStackLeavesTheFlag)
{
  OdDgTable* table = levelTable({1});
  table->popIndexValid();
  EXPECT_TRUE(table->isIndexValid());
  table->pushIndexValid(false, false);
  table->popIndexValid();
  EXPECT_FALSE(table->isIndexValid());
  table->pushIndexValid(true, true);
  table->pushIndexValid(false, true);
  table->popIndexValid();
  EXPECT_TRUE(table->isIndexValid());
  table->popIndexValid();
  EXPECT_FALSE(table->isIndexValid());
}

TEST_F(TableIndex, OnlyTheTablesOfUniqueNamesHaveIndexes)
{
  const struct
  {
    OdUInt32 subtype;
    bool unique;
  } cases[] = {{1, true},  {2, true},  {3, true},   {4, true},   {5, true},  {6, false},
               {7, true},  {8, false}, {9, false},  {10, false}, {18, true}, {19, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.subtype);
    OdDgElementPtr table = odDgCreateTable(c.subtype);
    const OdDgTable* t = dynamic_cast<const OdDgTable*>(table.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hasUniqueNames(), c.unique);
  }
}

// The real drawings: for every record of every table, the index answers
// what the walk answers.
TEST_F(TableIndex, RealDrawingsAnswerThroughTheIndexAsTheWalkDoes)
{
  if (dbtest::v8TestFiles().empty())
    GTEST_SKIP() << "no V8 test data";
  int compared = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& read, const std::string& path) {
    SCOPED_TRACE(path);
    for (const OdDgElementId& id : read->nonModelElementIds())
    {
      OdDgElementPtr e = id.isErased() ? OdDgElementPtr() : id.openObject();
      OdDgTable* table = dynamic_cast<OdDgTable*>(e.get());
      if (!table || !table->hasUniqueNames())
        continue;
      for (const OdDgElementId& child : std::vector<OdDgElementId>(table->childIds()))
      {
        OdDgElementPtr record = child.isErased() ? OdDgElementPtr() : child.openObject();
        if (record.isNull() || record->getElementType() != 95)
          continue;
        const OdString name = odDgIndexedRecordName(*record);
        const OdUInt32 entryId = odDgIndexedRecordEntryId(*record);
        const OdDgElementId byName = table->getAt(name), byEntry = table->getAtEntryId(entryId);
        table->pushIndexValid(false, true);
        EXPECT_EQ(byName, table->getAt(name));
        EXPECT_EQ(byEntry, table->getAtEntryId(entryId));
        table->popIndexValid();
        ++compared;
      }
    }
  });
  EXPECT_GT(compared, 0);
}

// The shared cell definitions are found by name through the table's index:
// the first definition of a name while it is not erased, a renamed one
// under its new name, erased ones only when asked for.
TEST_F(TableIndex, SharedCellDefinitionsAreFoundByNameThroughTheIndex)
{
  OdDgSharedCellDefinitionTablePtr table = db->getSharedCellDefinitionTable();
  OdDgSharedCellDefinitionPtr first = dgntest::addSharedCellDefinition(*db, OdString("Door"));
  OdDgSharedCellDefinitionPtr second = dgntest::addSharedCellDefinition(*db, OdString("Door"));
  OdDgSharedCellDefinitionPtr window = dgntest::addSharedCellDefinition(*db, OdString("Window"));
  EXPECT_EQ(table->getAt(OdString("Door")), first->elementId());
  EXPECT_TRUE(table->getAt(OdString("door")).isNull());
  // Renamed through the definition: found under the new name only.
  window->setName(OdString("Frame"));
  EXPECT_EQ(table->getAt(OdString("Frame")), window->elementId());
  EXPECT_TRUE(table->getAt(OdString("Window")).isNull());
  // The first of a name erased: the next one answers, the erased one only
  // when erased ones are asked for.
  db->eraseElement(first->elementId());
  EXPECT_EQ(table->getAt(OdString("Door")), second->elementId());
  db->eraseElement(second->elementId());
  EXPECT_TRUE(table->getAt(OdString("Door")).isNull());
  EXPECT_EQ(table->getAt(OdString("Door"), true), first->elementId());
  // A member taken out is no longer found.
  table->removeElementId(window->elementId());
  EXPECT_TRUE(table->getAt(OdString("Frame")).isNull());
}

TEST_F(TableIndex, AddTakesTableRecordsOfItsDatabaseAndTheIteratorWalksThem)
{
  OdDgTable* table = levelTable({1});
  OdDgElementPtr other = odDgCreateTable(4);   // no table record
  EXPECT_EQ(dbtest::codeOf([&] { table->add(other.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(dbtest::codeOf([&] { table->add(nullptr); }), eNullObjectPointer);
  OdDgDatabasePtr elsewhere = services->createDatabase();
  elsewhere->initialize();
  OdDgElementPtr foreign = odDgCreateLevelRecord(OdString("Foreign"), 5);
  elsewhere->addElement(foreign.get(), 0);
  EXPECT_EQ(dbtest::codeOf([&] { table->add(foreign.get()); }), eWrongDatabase);
  EXPECT_EQ(table->getRecordCount(), 1u);
  // A record in no database joins it, owned by the table.
  OdDgElementPtr level = odDgCreateLevelRecord(OdString("Added"), 2);
  table->add(level.get());
  EXPECT_EQ(level->ownerId(), table->elementId());
  EXPECT_EQ(table->getAt(OdString("Added")), level->elementId());
  EXPECT_EQ(table->getRecordCount(), 2u);
  db->eraseElement(table->childIds()[0]);
  std::vector<OdDgElementId> walked;
  for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
    walked.push_back(it->item());
  EXPECT_EQ(walked, std::vector<OdDgElementId>{level->elementId()});
  walked.clear();
  for (OdDgElementIteratorPtr it = table->createIterator(true, false); !it->done(); it->step(true, false))
    walked.push_back(it->item());
  EXPECT_EQ(walked.size(), 2u);
}

TEST_F(TableIndex, TheIndexAgreesWithTheWalkWhileRecordsAreAddedBetweenLookUps)
{
  OdDgTable* table = levelTable({});
  ASSERT_NE(table, nullptr);
  // Each row changes the table, then every name and entry id met so far is
  // looked up through the index and through the walk. Appends are taken in
  // one by one; an insertion or removal elsewhere makes the index start
  // over. The second record of entry id 3 stays hidden behind the first.
  struct Change
  {
    enum Kind { Append, InsertFirst, RemoveFirst } kind;
    const char* name;
    OdUInt32 entryId;
  };
  const Change changes[] = {
      {Change::Append, "A", 1},      {Change::Append, "B", 2},      {Change::Append, "C", 3},
      {Change::Append, "D", 3},      {Change::InsertFirst, "E", 5}, {Change::Append, "F", 6},
      {Change::RemoveFirst, "", 0},  {Change::Append, "G", 7},      {Change::InsertFirst, "H", 3},
      {Change::Append, "I", 9},
  };
  std::vector<std::string> names;
  std::vector<OdUInt32> entryIds;
  for (const Change& change : changes)
  {
    SCOPED_TRACE(change.name);
    if (change.kind == Change::RemoveFirst)
      ASSERT_TRUE(table->removeChildAt(0, false));
    else
    {
      OdDgElementPtr level = odDgCreateLevelRecord(OdString(change.name), change.entryId);
      db->addElement(level.get(), 0, table->elementId());
      if (change.kind == Change::Append)
        odDgAppendTableRecord(table, level.get());
      else
        table->insertChildAt(0, level->elementId(), false);
      kept.push_back(level);
      names.push_back(change.name);
      entryIds.push_back(change.entryId);
    }
    for (std::size_t i = 0; i < names.size(); ++i)
    {
      const OdString name(names[i].c_str());
      const OdDgElementId byIndex = table->getAt(name), byIdIndex = table->getAtEntryId(entryIds[i]);
      table->pushIndexValid(false, true);
      const OdDgElementId byWalk = table->getAt(name), byIdWalk = table->getAtEntryId(entryIds[i]);
      table->popIndexValid();
      EXPECT_EQ(byIndex, byWalk) << names[i];
      EXPECT_EQ(byIdIndex, byIdWalk) << entryIds[i];
    }
  }
  // The removed record ("E") is found by neither.
  EXPECT_TRUE(table->getAt(OdString("E")).isNull());
  EXPECT_EQ(table->getAtEntryId(3), table->childIds()[0]);
}
