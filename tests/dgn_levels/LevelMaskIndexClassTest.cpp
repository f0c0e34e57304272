// The level-mask index table and its records as element classes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelMaskIndex.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdMutex.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
class LevelMaskIndexClass : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgLevelMaskIndexTablePtr table;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    table = db->getLevelMaskIndexTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
  }

  OdDgLevelMaskIndexTableRecordPtr record(const char* name, OdUInt32 index)
  {
    OdDgLevelMaskIndexTableRecordPtr r = OdDgLevelMaskIndexTableRecord::createObject();
    if (*name)
      r->setName(OdString(name));
    r->setIndex(index);
    return r;
  }
};
} // namespace

TEST_F(LevelMaskIndexClass, NamesAndIndexesAreFoundBothWays)
{
  table->setMaxIndex(7);
  ASSERT_EQ(table->addIndexRecord(record("A", 1).get()), eOk);
  ASSERT_EQ(table->addIndexRecord(record("b", 2).get()), eOk);
  EXPECT_EQ(table->getMaxIndex(), 7u);
  EXPECT_EQ(table->getIndex(OdString("a")), 1u);
  EXPECT_EQ(table->getIndex(OdString("B")), 2u);
  EXPECT_EQ(table->getIndex(OdString("c")), 0u);
  OdString name(L"untouched");
  EXPECT_TRUE(table->getNameAtIndex(2, name));
  EXPECT_EQ(name, OdString("b"));
  EXPECT_FALSE(table->getNameAtIndex(3, name));
  EXPECT_EQ(name, OdString("b"));

  ASSERT_EQ(table->addIndexRecord(record("C", 8).get()), eOk);
  EXPECT_EQ(table->getMaxIndex(), 8u);
  EXPECT_EQ(table->getIndex(OdString("c")), 8u);
  EXPECT_TRUE(table->getNameAtIndex(8, name));
  EXPECT_EQ(name, OdString("C"));
}

TEST_F(LevelMaskIndexClass, RefusalsLeaveTheTableAsItWas)
{
  ASSERT_EQ(table->addIndexRecord(record("A", 1).get()), eOk);
  const std::size_t children = table->childIds().size();
  EXPECT_EQ(table->addIndexRecord(record("", 4).get()), eEmptyRecordName);
  EXPECT_EQ(table->addIndexRecord(record("A", 4).get()), eDuplicateRecordName);
  EXPECT_EQ(table->addIndexRecord(record("D", 1).get()), eDuplicateIndex);
  EXPECT_EQ(table->childIds().size(), children);
  EXPECT_EQ(table->getMaxIndex(), 1u);
}

TEST_F(LevelMaskIndexClass, AnErasedNamesakeIsRevived)
{
  OdDgLevelMaskIndexTableRecordPtr first = record("A", 1);
  ASSERT_EQ(table->addIndexRecord(first.get()), eOk);
  const OdDgElementId id = first->elementId();
  ASSERT_EQ(first->erase(true), eOk);
  OdDgLevelMaskIndexTableRecordPtr second = record("A", 1);
  ASSERT_EQ(table->addIndexRecord(second.get()), eOk);
  EXPECT_FALSE(id.isErased());
  EXPECT_EQ(table->childIds().size(), 1u);
  // The new record takes the erased one's id and place.
  EXPECT_EQ(second->elementId(), id);
  EXPECT_EQ(id.openObject().get(), second.get());
  EXPECT_EQ(table->getIndex(OdString("A")), 1u);
}

// An erased record and a live one can carry one name (the live one renamed
// to it); a new record of that name meets the live one and is refused, it
// does not bring back a second record of the name.
TEST_F(LevelMaskIndexClass, ALiveNamesakeComesBeforeAnErasedOne)
{
  OdDgLevelMaskIndexTableRecordPtr first = record("A", 1);
  OdDgLevelMaskIndexTableRecordPtr other = record("B", 2);
  ASSERT_EQ(table->addIndexRecord(first.get()), eOk);
  ASSERT_EQ(table->addIndexRecord(other.get()), eOk);
  ASSERT_EQ(first->erase(true), eOk);
  other->setName(OdString("A"));
  OdDgLevelMaskIndexTableRecordPtr again = record("A", 3);
  EXPECT_EQ(table->addIndexRecord(again.get()), eDuplicateRecordName);
  EXPECT_TRUE(first->elementId().isErased());
  EXPECT_TRUE(again->elementId().isNull());
  EXPECT_EQ(table->childIds().size(), 2u);
  EXPECT_EQ(table->getMaxIndex(), 2u);
}

// Threads of a database in multi-threaded access share the name maps: the
// one that finds them stale builds them under the table's pooled lock, so
// a look-up waits while another holds that lock; outside that mode no lock
// is taken.
TEST_F(LevelMaskIndexClass, TheNameMapsAreBuiltUnderThePooledLockInModeTwo)
{
  ASSERT_EQ(table->addIndexRecord(record("A", 1).get()), eOk);
  const void* key = table->elementId().stub();
  for (const int mode : {2, 0})
  {
    SCOPED_TRACE(mode);
    ASSERT_EQ(table->addIndexRecord(record(mode == 2 ? "B" : "C", mode == 2 ? 2 : 3).get()), eOk);
    db->setMultithreadingMode(mode);
    odThreadsCounterIncrease();
    db->mutexPool().lock(key);
    std::atomic<bool> done{false};
    OdUInt32 found = 0;
    std::thread lookUp([&] {
      odThreadsCounterIncrease();
      found = table->getIndex(OdString("a"));
      done = true;
      odThreadsCounterDecrease();
    });
    for (int i = 0; i < 50 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(done.load(), mode != 2);
    db->mutexPool().unlock(key);
    lookUp.join();
    odThreadsCounterDecrease();
    EXPECT_EQ(found, 1u);
  }
  db->setMultithreadingMode(0);
  EXPECT_EQ(table->getIndex(OdString("c")), 3u);
}

TEST_F(LevelMaskIndexClass, RecordsStoreTheirIndexAndThreeZeroWords)
{
  OdDgLevelMaskIndexTableRecordPtr r = record("X", 5);
  EXPECT_EQ(r->getEntryId(), 5u);
  const OdDgByteArray own = odDgElementOwnData(*r);
  ASSERT_EQ(own.size(), OdDgLevelMaskIndexRecordFields::kSize);
  EXPECT_EQ(own, (OdDgByteArray{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}
