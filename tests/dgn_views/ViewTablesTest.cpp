/*
 * Looks up view groups and named views, and creates and lays out groups, through both the free
 * functions that take a database and the database's own table objects. One test reads drawings
 * from disk and compares the two ways of lookup. The fixture tests instead start from a newly
 * initialized database and build their own elements. Within such a test the steps share one group
 * table, so what an earlier step adds is still there for later lookups and index-based access.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <dirent.h>
#include <functional>
#include <string>

#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "models/DgViewRecord.h"
#include "models/DgViewTables.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "models/DgViewClasses.h"

// The prefix is put in front even of an empty name, and a null database yields an empty list or a
// null id rather than an error.
TEST(DgViewTables, ModelViewGroupName)
{
  EXPECT_EQ(OdString("Default for Model"), odDgModelViewGroupName(OdString("Model")));
  EXPECT_EQ(OdString("Default for "), odDgModelViewGroupName(OdString()));
  EXPECT_TRUE(odDgViewGroupIds(nullptr).empty());
  EXPECT_TRUE(odDgFindViewGroup(nullptr, OdString("x")).isNull());
}

// In the sample files every view group is found by its name in any case
// (the first of equal names wins), and the named views carry the switch.
TEST(DgViewTables, SampleFilesFindByName)
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/mspython", "/dgn/v8/tika"})
  {
    const std::string dir = std::string(VT_TESTDATA) + sub;
    // A directory that cannot be opened adds no files; only when both add none is the test
    // skipped.
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        // The length test must come first: for a three-character name size() - 4 wraps round to
        // npos, which is also what rfind returns when nothing matches, so "abc" would be taken as
        // a drawing. The comparison is case-sensitive, so "A.DGN" is passed over.
        if (name.size() > 4 && name.rfind(".dgn") == name.size() - 4)
          files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test files under " << VT_TESTDATA;
  // Declared before the services and the databases so that it is destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int named = 0, namedGroups = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      // A drawing that fails with an OdError is left out; any other exception still fails the
      // test.
      continue;
    }
    const std::vector<OdDgElementId> groups = odDgViewGroupIds(db.get());
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
      OdDgElementPtr g = groups[i].openObject();
      ASSERT_TRUE(g);
      EXPECT_EQ(97, g->getElementType());
      const OdString name = g->getStringLinkageText(1);
      if (name.isEmpty())
        continue;
      // The expected id comes from a scan in list order. When two groups share a name, the later
      // one's round also expects the earlier id, not groups[i].
      OdDgElementId first;
      for (const OdDgElementId& id : groups)
        if (id.openObject()->getStringLinkageText(1) == name)
        {
          first = id;
          break;
        }
      OdString upper = name;
      upper.makeUpper();
      EXPECT_EQ(first, odDgFindViewGroup(db.get(), upper));
      // The database's view group table finds the same group.
      EXPECT_EQ(first, db->getViewGroupTable()->getAt(upper));
      EXPECT_TRUE(db->getViewGroupTable()->has(groups[i]));
      ++namedGroups;
    }
    for (const OdDgElementId& id : odDgNamedViewIds(db.get()))
    {
      OdDgElementPtr v = id.openObject();
      CDGView view;
      view.readRecord(v->recordBytes());
      EXPECT_TRUE(view.isNamedView());
      ++named;
      const OdString name = v->getStringLinkageText(1);
      if (!name.isEmpty())
      {
        // Only a hit is required, not this very id, because several views may carry the same name.
        EXPECT_FALSE(odDgFindNamedView(db.get(), name).isNull());
      }
    }
    EXPECT_TRUE(odDgFindViewGroup(db.get(), OdString("no such group \x01")).isNull());
  }
  // The checks above run once per element found, so without these totals the test would pass if no
  // drawing could be read or none held a named group or view.
  EXPECT_GT(namedGroups, 0);
  EXPECT_GT(named, 0);
}

namespace
{
// Turns a thrown OdError into its code so that refusals can be compared as values; eOk means the
// call returned normally. Other exception types pass through.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// Member order matters: destruction runs in reverse, so the table is released first, then the
// database and the services, and the module scope goes last.
class ViewGroupTable : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgViewGroupTablePtr groups;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    groups = db->getViewGroupTable(kDgOpenForWrite);
    // A fatal failure here keeps the test body from running, so the tests can use the table
    // without checking it again.
    ASSERT_FALSE(groups.isNull());
  }

  // The name is set after the add, so lookup has to see names given to a group already in the
  // table.
  OdDgElementId addGroup(const char* name)
  {
    OdDgViewGroupPtr g = OdDgViewGroup::createObject();
    groups->add(g.get());
    g->setName(OdString(name));
    return g->elementId();
  }
};
} // namespace

// Names are found in any case, the first of equal names wins, the empty
// name finds a group without one, and erased groups are found by nothing
// but the membership test.
TEST_F(ViewGroupTable, FindByNameAndMembership)
{
  const OdDgElementId a = addGroup("Alpha");
  const OdDgElementId b = addGroup("Plan");
  const OdDgElementId c = addGroup("plan");
  OdDgViewGroupPtr unnamed = OdDgViewGroup::createObject();
  groups->add(unnamed.get());
  EXPECT_EQ(a, groups->getAt(OdString("ALPHA")));
  EXPECT_EQ(b, groups->getAt(OdString("PLAN")));
  EXPECT_EQ(unnamed->elementId(), groups->getAt(OdString()));
  // With b erased the later "plan" moves up: "PLAN" gave b above, "Plan" now gives c.
  ASSERT_EQ(eOk, b.openObject()->erase(true));
  EXPECT_EQ(c, groups->getAt(OdString("Plan")));
  EXPECT_TRUE(groups->has(b));
  for (OdDgElementIteratorPtr it = groups->createIterator(); !it->done(); it->step())
    EXPECT_NE(b, it->item());
  EXPECT_TRUE(groups->getAt(OdString("Section")).isNull());
}

TEST_F(ViewGroupTable, MembersOfTheWrongKindOrDatabaseAreRefused)
{
  OdDgNamedViewTablePtr named = db->getNamedViewTable(kDgOpenForWrite);
  ASSERT_FALSE(named.isNull());
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  OdDgViewPtr view = OdDgView::createObject();
  EXPECT_EQ(eNotThatKindOfClass, codeOf([&] { named->add(group.get()); }));
  EXPECT_EQ(eNotThatKindOfClass, codeOf([&] { groups->add(view.get()); }));
  EXPECT_TRUE(group->elementId().isNull());
  // Adding null passes quietly, unlike creating a model's group from null, which raises
  // eNullObjectPointer.
  EXPECT_EQ(eOk, codeOf([&] { groups->add(nullptr); }));

  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdDgViewPtr foreign = OdDgView::createObject();
  // The view has to belong to the other database to be refused; one that is in no database yet,
  // like the one added below, is accepted.
  other->addElement(foreign.get(), 0);
  const OdUInt32 before = named->count();
  EXPECT_EQ(eWrongDatabase, codeOf([&] { named->add(foreign.get()); }));
  EXPECT_EQ(before, named->count());

  view->setName(OdString("Saved"));
  named->add(view.get());
  EXPECT_FALSE(view->elementId().isNull());
  EXPECT_EQ(view->elementId(), named->getAt(OdString("saved")));
}

// A model's group has eight views with a level mask each, the first four
// on for a 3D model and only the first for a 2D one, all showing the
// model; "Default" has one view on.
TEST_F(ViewGroupTable, CreatedGroupsHaveEightViewsWithMasks)
{
  OdDgModelPtr model = db->models().front();
  struct Case
  {
    bool threeD;
    int on;
  };
  for (const Case& c : {Case{true, 4}, Case{false, 1}})
  {
    SCOPED_TRACE(c.threeD);
    model->setFlagBit0(c.threeD);
    // Both rounds use the same model, so the second group gets the same name as the first. The
    // group is therefore opened by the returned id; a lookup by name would give the first round's
    // group.
    const OdDgElementId id = groups->createModelViewGroup(model.get());
    OdDgViewGroupPtr group = OdDgViewGroup::cast(id.openObject().get());
    ASSERT_FALSE(group.isNull());
    EXPECT_EQ(odDgModelViewGroupName(model->getName()), group->getName());
    EXPECT_TRUE(groups->has(id));
    const std::vector<OdDgElementId> views = group->getViewIds();
    ASSERT_EQ(8u, views.size());
    for (std::size_t i = 0; i < views.size(); ++i)
    {
      OdDgViewPtr v = OdDgView::cast(views[i].openObject().get());
      ASSERT_FALSE(v.isNull());
      // For i = 3 this expects on in 3D (3 < 4) and off in 2D (3 < 1 is false); views 4 to 7 are
      // off in both.
      EXPECT_EQ(static_cast<int>(i) < c.on, v->getViewOn()) << i;
      EXPECT_EQ(i, v->getIndex());
      EXPECT_EQ(model->elementId(), v->getModelId());
      ASSERT_EQ(1u, v->childIds().size());
      EXPECT_TRUE(v->childIds()[0].openObject()->isKindOf(OdDgLevelMask::desc()));
    }
    EXPECT_EQ(model->elementId(), group->getModelId());
    // A 3D model's group is laid out as the standard views.
    OdDgViewPtr second = OdDgView::cast(views[1].openObject().get());
    OdDgViewPtr fourth = OdDgView::cast(views[3].openObject().get());
    if (c.threeD)
    {
      EXPECT_EQ((std::array<OdUInt16, 4>{{563, 82, 1004, 342}}), second->fields().getWindowRectangle());
      EXPECT_EQ((std::array<OdUInt16, 4>{{563, 384, 1004, 643}}), fourth->fields().getWindowRectangle());
      EXPECT_EQ((std::array<double, 4>{{0.5, 0, 1, 0.5}}), second->getScreenFraction());
      EXPECT_NEAR(0.0, second->getRotation()[2], 1e-12);
    }
    else
    {
      EXPECT_EQ((std::array<double, 4>{{0, 0, 1, 1}}), second->getScreenFraction());
    }
  }
  EXPECT_EQ(eNullObjectPointer, codeOf([&] { groups->createModelViewGroup(nullptr); }));

  groups->createDefaultViewGroup();
  // The new group is taken by position, as the last entry, because the table already holds the two
  // groups made above.
  OdDgViewGroupPtr standard = OdDgViewGroup::cast(groups->getAt(groups->count() - 1).openObject().get());
  ASSERT_FALSE(standard.isNull());
  EXPECT_EQ(OdString("Default"), standard->getName());
  ASSERT_FALSE(standard.isNull());
  int on = 0;
  for (const OdDgElementId& v : standard->getViewIds())
    on += OdDgView::cast(v.openObject().get())->getViewOn() ? 1 : 0;
  EXPECT_EQ(1, on);
}

// The standard layout reaches as many views as the group has (here three):
// windows, quarters and the rotations top, isometric and front.
TEST_F(ViewGroupTable, StandardViewsOfAGroupWithThreeViews)
{
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  groups->add(group.get());
  std::vector<OdDgViewPtr> views;
  for (int i = 0; i < 3; ++i)
  {
    views.push_back(OdDgView::createObject());
    group->add(views.back().get());
  }
  // The arguments are the windows of the first and the fourth place in a two-by-two grid; the
  // other places are combined from them.
  group->setUpStandardViews({{99, 82, 540, 342}}, {{563, 384, 1004, 643}});
  EXPECT_EQ((std::array<OdUInt16, 4>{{99, 82, 540, 342}}), views[0]->fields().getWindowRectangle());
  // The third view takes its first and third numbers (99, 540) from the first window and the other
  // two (384, 643) from the fourth, which puts it in the first column and second row.
  EXPECT_EQ((std::array<OdUInt16, 4>{{99, 384, 540, 643}}), views[2]->fields().getWindowRectangle());
  EXPECT_EQ((std::array<double, 4>{{0, 0.5, 0.5, 1}}), views[2]->getScreenFraction());
  const std::array<double, 9> top{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const double r = std::sqrt(0.5);
  // Each row is one view axis in world coordinates, of length 1: for the second, 0.25 + 0.25 + 0.5
  // = 1.
  const std::array<double, 9> iso{{r, -r, 0, 0.5, 0.5, r, -0.5, -0.5, r}};
  // The last row makes the view's z axis point along world -y, and the middle row makes world z
  // its y axis.
  const std::array<double, 9> front{{1, 0, 0, 0, 0, 1, 0, -1, 0}};
  const std::array<double, 9>* expected[3] = {&top, &iso, &front};
  for (int v = 0; v < 3; ++v)
    for (int k = 0; k < 9; ++k)
      EXPECT_NEAR((*expected[v])[k], views[v]->getRotation()[k], 1e-12) << v << " " << k;
}
