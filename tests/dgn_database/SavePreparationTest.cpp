// A save brings the active model and its view group into step for the file
// and leaves the database in memory as it was.
#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include <cstdio>
#include <unistd.h>

#include "models/DgModelOperations.h"
#include "tables/DgTables.h"
#include "models/DgViewClasses.h"
#include "models/DgViewTables.h"
#include "levels/DgLevelClasses.h"

using namespace dbtest;

namespace
{
std::string savePath(const char* tag)
{
  return "/tmp/vt_dgn_saveprep_" + std::string(tag) + "_" + std::to_string(getpid()) + ".dgn";
}

// What a save must leave alone.
struct State
{
  OdUInt64 stubs, next, seed, activeGroup;
  OdUInt32 activeModel, groups;
  std::vector<OdDgElementId> nonModel;
  bool operator==(const State& o) const
  {
    return stubs == o.stubs && next == o.next && seed == o.seed && activeGroup == o.activeGroup &&
           activeModel == o.activeModel && groups == o.groups && nonModel == o.nonModel;
  }
};
State stateOf(OdDgDatabase* db)
{
  return State{db->getStubCount(),
               db->getNextHandle(),
               db->getHandleSeed(),
               db->getActiveViewGroupHandle(),
               db->getActiveModelEntryId(),
               db->getViewGroupTable()->count(),
               db->nonModelElementIds()};
}

// The live view groups a database read from a file lists.
std::vector<OdDgElementId> liveGroups(OdDgDatabase* db)
{
  std::vector<OdDgElementId> out;
  for (const OdDgElementId& id : odDgViewGroupIds(db))
    if (!id.isErased())
      out.push_back(id);
  return out;
}

class SavePreparation : public FreshDatabase
{
protected:
  OdDgDatabasePtr saveAndRead(const char* tag)
  {
    const std::string path = savePath(tag);
    db->writeFile(OdString(path));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path));
    std::remove(path.c_str());
    return back;
  }
  // A second model with its own view group, made active.
  OdDgModelPtr addModelWithGroup(const char* name)
  {
    OdDgModelPtr m = OdDgModel::createObject();
    m->setName(OdString(name));
    odDgModelTableAdd(db.get(), m.get(), true);
    db->setActiveModelId(m->elementId());
    return m;
  }
};
} // namespace

TEST_F(SavePreparation, AnActiveModelWithoutGroupIsSavedWithOneMadeForTheFileAlone)
{
  // A new database's model comes with its view group; without it the
  // active model has none.
  ASSERT_FALSE(db->getActiveModelId().isNull());
  const OdDgElementId own = db->findActiveModelViewGroupId();
  ASSERT_FALSE(own.isNull());
  db->eraseElement(own);
  ASSERT_TRUE(db->findActiveModelViewGroupId().isNull());
  const State before = stateOf(db.get());
  const std::size_t groupsBefore = liveGroups(db.get()).size();

  OdDgDatabasePtr back = saveAndRead("made");
  // Memory is as it was: no group, no handle used up, no filing left.
  EXPECT_TRUE(stateOf(db.get()) == before);
  EXPECT_TRUE(db->findActiveModelViewGroupId().isNull());
  EXPECT_EQ(liveGroups(db.get()).size(), groupsBefore);
  EXPECT_FALSE(db->hasUndoData());

  // The file holds the group, active, with eight views of the model, each
  // with its level mask.
  EXPECT_EQ(liveGroups(back.get()).size(), groupsBefore + 1);
  EXPECT_EQ(back->getActiveModelEntryId(), db->getActiveModelEntryId());
  const OdDgElementId group = back->getActiveViewGroupId();
  ASSERT_FALSE(group.isNull());
  EXPECT_GE(group.getHandle(), before.next);
  EXPECT_EQ(back->getViewGroupModelId(group), back->getActiveModelId());
  EXPECT_EQ(back->findActiveModelViewGroupId(), group);
  OdDgViewGroupPtr made = OdDgViewGroup::cast(group.openObject().get());
  ASSERT_FALSE(made.isNull());
  OdDgModelPtr model = OdDgModel::cast(back->getActiveModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  EXPECT_EQ(made->getName(), OdString("Default for ") + model->getName());
  const std::vector<OdDgElementId> views = made->getViewIds();
  ASSERT_EQ(views.size(), 8u);
  std::vector<OdUInt16> indexes;
  for (const OdDgElementId& id : views)
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    ASSERT_FALSE(view.isNull());
    indexes.push_back(view->getIndex());
    EXPECT_EQ(view->getModelId(), back->getActiveModelId());
    ASSERT_EQ(view->childIds().size(), 1u);
    EXPECT_FALSE(OdDgLevelMask::cast(view->childIds().front().openObject().get()).isNull());
  }
  EXPECT_EQ(indexes, (std::vector<OdUInt16>{0, 1, 2, 3, 4, 5, 6, 7}));
  // The file's handle seed counts the added records.
  EXPECT_GE(back->getHandleSeed(), views.back().getHandle());

  // A second save of the same database writes the same again.
  OdDgDatabasePtr again = saveAndRead("again");
  EXPECT_TRUE(stateOf(db.get()) == before);
  EXPECT_EQ(liveGroups(again.get()).size(), groupsBefore + 1);
  EXPECT_EQ(again->getActiveViewGroupHandle(), group.getHandle());
}

TEST_F(SavePreparation, HandlesAfterASaveAreThoseBeforeIt)
{
  OdDgDatabasePtr twin = services->createDatabase();
  twin->initialize();
  ASSERT_EQ(db->getNextHandle(), twin->getNextHandle());
  saveAndRead("handles");
  // An element added after the save takes the handle it would have had.
  OdDgModelPtr added = OdDgModel::createObject(), twinAdded = OdDgModel::createObject();
  odDgModelTableAdd(db.get(), added.get(), true);
  odDgModelTableAdd(twin.get(), twinAdded.get(), true);
  EXPECT_EQ(added->elementId().getHandle(), twinAdded->elementId().getHandle());
  EXPECT_EQ(db->getHandleSeed(), twin->getHandleSeed());
  EXPECT_EQ(db->getStubCount(), twin->getStubCount());
}

TEST_F(SavePreparation, GroupsAlreadyInStepAreKept)
{
  // Case 1: the active group shows the active model. Case 2: it shows
  // another model while the active model has a group of its own.
  for (int kase = 1; kase <= 2; ++kase)
  {
    SCOPED_TRACE(kase);
    db = services->createDatabase();
    db->initialize();
    // The default model's own group.
    const OdDgElementId otherGroup = db->modelAt(0)->getViewGroup(false);
    ASSERT_FALSE(otherGroup.isNull());
    addModelWithGroup("Second");
    const OdDgElementId ownGroup = db->findActiveModelViewGroupId();
    ASSERT_FALSE(ownGroup.isNull());
    EXPECT_EQ(db->getActiveViewGroupId(), ownGroup);
    if (kase == 2)
    {
      db->setActiveViewGroupId(otherGroup);
      ASSERT_NE(db->getViewGroupModelId(otherGroup), db->getActiveModelId());
    }
    const OdDgElementId expected = kase == 2 ? otherGroup : ownGroup;
    const State before = stateOf(db.get());
    const std::size_t groups = liveGroups(db.get()).size();
    EXPECT_EQ(groups, 2u);
    OdDgDatabasePtr back = saveAndRead("kept");
    EXPECT_TRUE(stateOf(db.get()) == before);
    EXPECT_EQ(liveGroups(back.get()).size(), groups);
    EXPECT_EQ(back->getActiveViewGroupHandle(), expected.getHandle());
    EXPECT_EQ(back->getHandleSeed(), before.seed);
  }
}

TEST_F(SavePreparation, AnActiveModelEntryNamingNoModelGivesWayToTheFirstModel)
{
  addModelWithGroup("Second");
  db->headerSettings().setActiveModelEntryId(42);
  ASSERT_TRUE(db->getActiveModelId().isNull());
  const State before = stateOf(db.get());
  OdDgDatabasePtr back = saveAndRead("entry");
  EXPECT_TRUE(stateOf(db.get()) == before);
  EXPECT_EQ(db->getActiveModelEntryId(), 42u);
  EXPECT_EQ(back->getActiveModelId(), back->modelAt(0)->elementId());
  // The first model had no group: the file has one made for it, active.
  EXPECT_EQ(back->getViewGroupModelId(back->getActiveViewGroupId()), back->getActiveModelId());
  EXPECT_EQ(liveGroups(back.get()).size(), 2u);
}
