// The level-mask index table and its records as element classes.
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelMaskIndex.h"
#include "module/DgModule.h"
#include "OdError.h"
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

TEST_F(LevelMaskIndexClass, RecordsStoreTheirIndexAndThreeZeroWords)
{
  OdDgLevelMaskIndexTableRecordPtr r = record("X", 5);
  EXPECT_EQ(r->getEntryId(), 5u);
  const OdDgByteArray own = odDgElementOwnData(*r);
  ASSERT_EQ(own.size(), OdDgLevelMaskIndexRecordFields::kSize);
  EXPECT_EQ(own, (OdDgByteArray{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}
