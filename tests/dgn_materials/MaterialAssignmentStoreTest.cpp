// The material assignments of a database by level and colour: the list,
// the lookups it keeps (the material added last wins), the level records
// kept in step, and what drawing asks of them.
#include <gtest/gtest.h>

#include "cells/DgCellLeafSymbology.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgOwnRecordElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgMaterialAssignmentPE.h"
#include "materials/DgMaterialTableExtData.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"

namespace
{
typedef OdDgMaterialAssignmentElementPE PE;
typedef OdDgLevelMaterialAssignmentData LevelData;

// Each test gets a new database with two levels and two materials, so no assignment is carried
// from one test to the next. The members are built from the top down and destroyed from the bottom
// up: the module scope is there before the services are created, and both outlive the database.
class MaterialAssignmentStore : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgElementId walls, roofs, brick, glass;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    walls = addLevel("Walls");
    roofs = addLevel("Roofs");
    brick = addMaterial("Brick");
    glass = addMaterial("Glass");
  }
  OdDgElementId addLevel(const char* name)
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    return db->getLevelTable(kDgOpenForWrite)->add(level.get());
  }
  OdDgElementId addMaterial(const char* name)
  {
    OdSmartPtr<OdDgMaterialTableRecord> m = OdDgMaterialTableRecord::createObject();
    m->setName(OdString(name));
    db->getMaterialTable(kDgOpenForWrite)->add(m.get());
    // The id is read only after the table has taken the record, since it is the adding that gives
    // the record its place in the database.
    return m->elementId();
  }
  OdDgMaterialTableExtData& store() { return *OdDgMaterialTableExtData::of(db.get()); }
  OdDgElement* table() { return db->getMaterialTable(kDgOpenForRead).get(); }
  // Builds an assignment with one level entry. Handle and name are set independently, so a test
  // can pair them freely; a null material id gives handle 0, which is how the tests make an
  // assignment known by name only.
  static OdDgMaterialAssignment assignment(const OdDgElementId& material, const char* name, const char* level,
                                           std::initializer_list<OdUInt32> indexes,
                                           std::initializer_list<OdUInt32> rgbs = {})
  {
    OdDgMaterialAssignment a;
    a.setMaterialHandle(material.getHandle());
    a.setMaterialName(OdString(name));
    LevelData d;
    d.setLevelName(OdString(level));
    for (OdUInt32 i : indexes)
      d.setColorIndexAssigned(i, true);
    for (OdUInt32 c : rgbs)
      d.setTrueColorAssigned(c, true);
    a.addLevelMaterialAssignment(d);
    return a;
  }
  // The material the level record itself keeps for a colour index.
  OdString levelSays(const OdDgElementId& level, OdInt32 index)
  {
    OdDgLevelTableRecordPtr record = OdDgLevelTableRecord::cast(level.openObject().get());
    for (OdUInt32 i = 0; i < record->getMaterialAssignmentCount(); ++i)
      if (record->getMaterialAssignment(i).first == index)
        return record->getMaterialAssignment(i).second;
    // An empty string stands for "no pair for this index", so the tests use isEmpty() to show that
    // a level record was not told of an assignment, or that its pair was taken back.
    return OdString();
  }
};
} // namespace

// A plain TEST without the fixture: the two value classes are exercised with no database behind
// them.
TEST(MaterialAssignmentRecords, LevelDataAndAssignmentsKeepTheirRules)
{
  LevelData d;
  d.setLevelName(OdString("L"));
  EXPECT_TRUE(d.isEmpty());                      // a name alone is empty
  // 261 is 256 + 5, so the low 8 bits leave index 5, which the next line finds.
  d.setColorIndexAssigned(261, true);             // the low 8 bits
  EXPECT_TRUE(d.isColorIndexAssigned(5));
  EXPECT_FALSE(d.isEmpty());
  // The colours are given as 0x30, 0x10, 0x10. The count of 2 shows that a repeated colour is kept
  // once, and 0x10 at position 0 that the list is not in the order of the calls but has the
  // smaller value first.
  d.setTrueColorAssigned(0x30, true);
  d.setTrueColorAssigned(0x10, true);
  d.setTrueColorAssigned(0x10, true);
  EXPECT_EQ(d.getTrueColorCount(), 2u);
  EXPECT_EQ(d.getTrueColor(0), 0x10u);
  // Two colours fill positions 0 and 1, so position 2 is just past the end: it gives 0 and does
  // not throw.
  EXPECT_EQ(d.getTrueColor(2), 0u);
  // Taking away a colour that was not assigned leaves the others as they were.
  d.setTrueColorAssigned(0x99, false);
  EXPECT_EQ(d.getTrueColorCount(), 2u);

  OdDgMaterialAssignment a;
  a.addLevelMaterialAssignment(d);
  LevelData other;
  other.setLevelName(OdString("M"));
  other.setColorIndexAssigned(7, true);
  a.addLevelMaterialAssignment(other);
  // Copies share the list until one changes.
  const OdDgMaterialAssignment copy = a;
  LevelData same;
  same.setLevelName(OdString("L"));
  same.setColorIndexAssigned(9, true);
  a.setLevelMaterialAssignment(1, same);          // names level 0: merged, position 1 goes
  ASSERT_EQ(a.getLevelMaterialAssignmentCount(), 1u);
  // The merge is a union: "L" gains index 9 from the new data and keeps the 5 it had.
  EXPECT_TRUE(a.getLevelMaterialAssignment(0).isColorIndexAssigned(9));
  EXPECT_TRUE(a.getLevelMaterialAssignment(0).isColorIndexAssigned(5));
  // The copy still has both "L" and "M", so the change to the assignment went to a list of its
  // own.
  EXPECT_EQ(copy.getLevelMaterialAssignmentCount(), 2u);
  a.setLevelMaterialAssignment(4, same);          // past the end: nothing
  a.deleteLevelMaterialAssignment(3);
  EXPECT_EQ(a.getLevelMaterialAssignmentCount(), 1u);
  // Reading past the end gives level data with an empty name, so a caller can tell it from a real
  // entry without checking the position first.
  EXPECT_TRUE(a.getLevelMaterialAssignment(8).getLevelName().isEmpty());
  a.deleteLevelMaterialAssignment(0);
  EXPECT_EQ(a.getLevelMaterialAssignmentCount(), 0u);
}

TEST_F(MaterialAssignmentStore, TheLastAppliedWinsAndDeletingItBringsBackTheOneBefore)
{
  // Brick and Glass overlap on index 5 and on the true colour, while index 6 is Brick's alone.
  // That one index shows that a later assignment hides an earlier one colour by colour, not for
  // the whole level.
  store().addMaterialAssignment(assignment(brick, "Brick", "Walls", {5, 6}, {0x0000FF}));
  store().addMaterialAssignment(assignment(glass, "Glass", "Walls", {5}, {0x0000FF}));
  EXPECT_EQ(store().getMaterialByColorIndex(walls, 5), glass);
  EXPECT_EQ(store().getMaterialByColorIndex(walls, 6), brick);
  EXPECT_EQ(store().getMaterialByTrueColor(walls, 0x0000FF), glass);
  EXPECT_TRUE(store().getMaterialByColorIndex(roofs, 5).isNull());
  // Index 256 and a null level name nothing.
  EXPECT_TRUE(store().getMaterialByColorIndex(walls, 256).isNull());
  EXPECT_TRUE(store().getMaterialByColorIndex(OdDgElementId(), 5).isNull());
  EXPECT_TRUE(store().getMaterialByTrueColor(OdDgElementId(), 0x0000FF).isNull());
  // The level record heard of both, the last one holding index 5.
  EXPECT_EQ(levelSays(walls, 5), OdString("Glass"));
  EXPECT_EQ(levelSays(walls, 6), OdString("Brick"));

  store().deleteMaterialAssignment(glass);
  EXPECT_EQ(store().getMaterialByColorIndex(walls, 5), brick);
  // True colours keep one material each: deleting it leaves none.
  EXPECT_TRUE(store().getMaterialByTrueColor(walls, 0x0000FF).isNull());
  // Brick is still listed, so the empty true colour lookup above does not come from a lost
  // assignment: the lookup is not filled again from the list.
  EXPECT_EQ(store().getMaterialAssignmentCount(), 1u);

  // After the only assignment of a level goes, its lookups are empty.
  store().deleteMaterialAssignment(OdString("Brick"));
  EXPECT_TRUE(store().getMaterialByColorIndex(walls, 5).isNull());
  EXPECT_TRUE(store().getMaterialByColorIndex(walls, 6).isNull());
  EXPECT_TRUE(levelSays(walls, 6).isEmpty());
  EXPECT_TRUE(store().isEmpty());
}

TEST_F(MaterialAssignmentStore, AddingMatchesByHandleThenByName)
{
  OdDgMaterialAssignment byName = assignment(OdDgElementId(), "Brick", "Walls", {1});
  store().addMaterialAssignment(byName);
  store().addMaterialAssignment(assignment(OdDgElementId(), "Brick", "Roofs", {2}));  // replaces in place
  ASSERT_EQ(store().getMaterialAssignmentCount(), 1u);
  // Replacing takes the new assignment whole. The entry for "Walls" is gone and not merged with
  // the one for "Roofs", unlike level data of the same name within one assignment.
  EXPECT_EQ(store().getMaterialAssignment(0u).getLevelMaterialAssignment(0).getLevelName(), OdString("Roofs"));
  // No handle: nothing is looked up, even by name.
  EXPECT_TRUE(store().getMaterialByColorIndex(roofs, 2).isNull());
  store().addMaterialAssignment(assignment(glass, "Glass", "Walls", {3}));
  EXPECT_EQ(store().getMaterialAssignmentCount(), 2u);
  // The null id's handle is 0: the first assignment without one.
  EXPECT_EQ(store().getMaterialAssignment(OdDgElementId()).getMaterialName(), OdString("Brick"));
  EXPECT_EQ(store().getMaterialAssignment(OdString("Glass")).getMaterialHandle(), glass.getHandle());
  EXPECT_TRUE(store().getMaterialAssignment(OdString("None")).getMaterialName().isEmpty());
  EXPECT_TRUE(store().getMaterialAssignment(7u).getMaterialName().isEmpty());

  // Setting position 0 to what position 1 holds: position 1 takes it and
  // position 0 goes.
  store().setMaterialAssignment(0u, assignment(glass, "Glass", "Roofs", {4}));
  // The list was Brick without a handle, then Glass. The new value matches Glass by its handle, so
  // Glass is updated where it stands and Brick drops out, which leaves one and not two of the same
  // material.
  ASSERT_EQ(store().getMaterialAssignmentCount(), 1u);
  EXPECT_EQ(store().getMaterialByColorIndex(roofs, 4), glass);
  // Index 3 came from the Glass assignment that was replaced. Its lookups must go with it, or the
  // level would still answer with a colour that is no longer listed.
  EXPECT_TRUE(store().getMaterialByColorIndex(walls, 3).isNull());
  // By id or name: replaced when found, else added.
  store().setMaterialAssignment(brick, assignment(brick, "Brick", "Walls", {8}));
  // The Brick without a handle went with position 0, so this id finds nothing and the assignment
  // is added. The next call finds it by name and replaces it, so the count stays at 2 and index 8
  // gives way to 9.
  EXPECT_EQ(store().getMaterialAssignmentCount(), 2u);
  store().setMaterialAssignment(OdString("Brick"), assignment(brick, "Brick", "Walls", {9}));
  EXPECT_EQ(store().getMaterialAssignmentCount(), 2u);
  EXPECT_EQ(store().getMaterialByColorIndex(walls, 9), brick);
  EXPECT_TRUE(store().getMaterialByColorIndex(walls, 8).isNull());
}

TEST_F(MaterialAssignmentStore, UnknownLevelsAndHandlesStayListedAndChangeNothing)
{
  // The entry for the unknown level comes first on purpose: index 2 on "Walls" is found below, so
  // an entry that matches no level does not stop those after it.
  OdDgMaterialAssignment a = assignment(brick, "Brick", "Nowhere", {5});
  LevelData w;
  w.setLevelName(OdString("Walls"));
  w.setColorIndexAssigned(2, true);
  a.addLevelMaterialAssignment(w);
  store().addMaterialAssignment(a);
  EXPECT_EQ(store().getMaterialByColorIndex(walls, 2), brick);
  // A handle no element has: listed, but no lookup and no level record.
  OdDgMaterialAssignment lost = assignment(OdDgElementId(), "Lost", "Roofs", {3});
  // The helper takes the handle from an element id, so a handle that belongs to no element has to
  // be set afterwards.
  lost.setMaterialHandle(0x7FFFFF);
  store().addMaterialAssignment(lost);
  EXPECT_TRUE(store().getMaterialByColorIndex(roofs, 3).isNull());
  EXPECT_TRUE(levelSays(roofs, 3).isEmpty());
  ASSERT_EQ(store().getMaterialAssignmentCount(), 2u);

  // Both are written back as they are.
  OdDgMaterialTableExtXAttributePtr x;
  // The pointer goes in null and is filled by the call. What is written comes from the list and
  // not from the lookups, which hold neither "Nowhere" nor the lost handle.
  store().writeToXAttribute(x);
  ASSERT_FALSE(x.isNull());
  ASSERT_EQ(x->getMaterialAssignmentCount(), 2u);
  EXPECT_EQ(x->getMaterialAssignment(0).getLevelMaterialAssignment(0).getLevelName(), OdString("Nowhere"));
  EXPECT_EQ(x->getMaterialAssignment(1).getMaterialHandle(), 0x7FFFFFu);
}

TEST_F(MaterialAssignmentStore, LevelPatternsTakeEveryLevelTheyMatch)
{
  // The level is there before any assignment is added, so the cases below cover only levels that
  // exist when a pattern is applied.
  const OdDgElementId level2 = addLevel("Level2");
  const struct
  {
    const char* pattern;
    bool walls, roofs, level2;
  } cases[] = {{"*", true, true, true},
               {"**e*el*", false, false, true},
               {"?oofs", false, true, false},
               {"W*s", true, false, false},
               {"level2", false, false, false}};     // letter case counts
  // Each pass adds Brick and deletes it again, so a match from one pattern cannot pass for a match
  // of the next. In "**e*el*" against "Level2" the stars take "L", then "v", then "2".
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.pattern);
    store().addMaterialAssignment(assignment(brick, "Brick", c.pattern, {14}));
    // Comparing the match with the expected flag checks both directions in one line: a level that
    // should match and does not fails, and so does one that matches when it should not.
    EXPECT_EQ(store().getMaterialByColorIndex(walls, 14) == brick, c.walls);
    EXPECT_EQ(store().getMaterialByColorIndex(roofs, 14) == brick, c.roofs);
    EXPECT_EQ(store().getMaterialByColorIndex(level2, 14) == brick, c.level2);
    EXPECT_EQ(levelSays(level2, 14) == OdString("Brick"), c.level2);
    store().deleteMaterialAssignment(brick);
    EXPECT_TRUE(store().getMaterialByColorIndex(level2, 14).isNull());
  }
  // The star takes "XX" and the question mark "Y". In the next line only "c" follows the "b": the
  // question mark must take exactly one character, which leaves nothing for the final "c".
  EXPECT_TRUE(odDgLevelNameMatches(OdString("a*b?c"), OdString("aXXbYc")));
  EXPECT_FALSE(odDgLevelNameMatches(OdString("a*b?c"), OdString("aXXbc")));
}

TEST_F(MaterialAssignmentStore, ChangesByLevelAndColourKeepListAndLookupInStep)
{
  // Through the extension, as level records report their tables.
  PE::addColorIndexMaterial(table(), walls, 3, OdString("Brick"));
  PE::addColorIndexMaterial(table(), walls, 4, OdString("Brick"));
  PE::addColorIndexMaterial(table(), roofs, 4, brick);
  // Two calls name the material by text and one by id, yet they meet in one assignment, with one
  // level entry for each of the two levels.
  ASSERT_EQ(PE::getMaterialAssignmentCount(table()), 1u);
  const OdDgMaterialAssignment a = PE::getMaterialAssignment(table(), 0u);
  EXPECT_EQ(a.getMaterialHandle(), brick.getHandle());
  ASSERT_EQ(a.getLevelMaterialAssignmentCount(), 2u);
  EXPECT_TRUE(a.getLevelMaterialAssignment(0).isColorIndexAssigned(4));
  EXPECT_EQ(PE::getMaterialByColorIndex(table(), roofs, 4), brick);
  // Level records are not told by these.
  EXPECT_TRUE(levelSays(walls, 3).isEmpty());

  // A material the table does not know: handle 0, no lookup.
  PE::addColorIndexMaterial(table(), walls, 9, OdString("Unknown"));
  EXPECT_EQ(PE::getMaterialAssignment(table(), OdString("Unknown")).getMaterialHandle(), 0u);
  EXPECT_TRUE(PE::getMaterialByColorIndex(table(), walls, 9).isNull());

  PE::deleteColorIndexMaterial(table(), walls, 3, OdString("Brick"));
  EXPECT_TRUE(PE::getMaterialByColorIndex(table(), walls, 3).isNull());
  // Deleting works on one index of one level: index 4 on "Walls" outlives the removal of 3, and
  // further down "Roofs" keeps its own 4 after "Walls" has lost it.
  EXPECT_EQ(PE::getMaterialByColorIndex(table(), walls, 4), brick);
  PE::deleteColorIndexMaterial(table(), walls, 4, brick);
  EXPECT_TRUE(PE::getMaterialByColorIndex(table(), walls, 4).isNull());
  PE::deleteColorIndexMaterial(table(), walls, 4, OdDgElementId());   // a null id does nothing
  EXPECT_EQ(PE::getMaterialByColorIndex(table(), roofs, 4), brick);

  PE::addTrueColorMaterial(table(), walls, 0x123456, glass);
  EXPECT_EQ(PE::getMaterialByTrueColor(table(), walls, 0x123456), glass);
  EXPECT_TRUE(PE::getMaterialAssignment(table(), glass).getLevelMaterialAssignment(0).isTrueColorAssigned(0x123456));
  PE::deleteTrueColorMaterial(table(), walls, 0x123456, OdString("Glass"));
  EXPECT_TRUE(PE::getMaterialByTrueColor(table(), walls, 0x123456).isNull());

  // No element or no database: nothing.
  EXPECT_EQ(PE::getMaterialAssignmentCount(nullptr), 0u);
  // A table made on its own belongs to no database, so there is no store to reach: the add is
  // dropped quietly and the lookup gives a null id.
  OdSmartPtr<OdDgMaterialTable> loose = OdDgMaterialTable::createObject();
  PE::addColorIndexMaterial(loose.get(), walls, 1, OdString("Brick"));
  EXPECT_TRUE(PE::getMaterialByColorIndex(loose.get(), walls, 1).isNull());
}

TEST_F(MaterialAssignmentStore, DrawingFindsTheMaterialOfAnElementWithoutItsOwn)
{
  store().addMaterialAssignment(assignment(brick, "Brick", "Roofs", {14}, {0x563412}));
  OdDgDatabaseMaterialSources sources(db.get());
  EXPECT_EQ(sources.assignedByIndex(roofs, 14), brick);
  // Level and colour must both match: "Roofs" has an assignment but not for 15, and "Walls" has
  // none for this true colour. Either miss gives a null id.
  EXPECT_TRUE(sources.assignedByIndex(roofs, 15).isNull());
  EXPECT_EQ(sources.assignedByTrueColor(roofs, 0x563412), brick);
  EXPECT_TRUE(sources.assignedByTrueColor(walls, 0x563412).isNull());
}

TEST_F(MaterialAssignmentStore, DrawingAsksTheMaterialTablesAssignmentService)
{
  store().addMaterialAssignment(assignment(brick, "Brick", "Roofs", {14}, {0x563412}));
  OdDgDatabaseMaterialSources sources(db.get());
  // This must hold before the service is taken away; otherwise the null id further down would
  // prove nothing.
  ASSERT_EQ(sources.assignedByTrueColor(roofs, 0x563412), brick);

  // With the service taken off the table's class the drawing finds no
  // assignment by level and true colour (the level records hold colour
  // indexes only); put back, it finds it again.
  OdRxObjectPtr service = OdDgMaterialTable::desc()->delX(OdDgMaterialAssignmentElementPE::desc());
  ASSERT_FALSE(service.isNull());
  // An EXPECT and not an ASSERT: a failure here must not leave the test before the next line puts
  // the service back on the class, which is shared by all material tables.
  EXPECT_TRUE(sources.assignedByTrueColor(roofs, 0x563412).isNull());
  OdDgMaterialTable::desc()->addX(OdDgMaterialAssignmentElementPE::desc(), service.get());
  EXPECT_EQ(sources.assignedByTrueColor(roofs, 0x563412), brick);
}

TEST_F(MaterialAssignmentStore, TheMaterialTableClassAnswersTheExtension)
{
  OdDgMaterialAssignmentElementPE* pe = PE::of(*db->getMaterialTable(kDgOpenForRead));
  ASSERT_NE(pe, nullptr);
  EXPECT_EQ(OdDgMaterialAssignmentElementPE::desc()->name(), OdString("OdDgMaterialAssignmentElementPE"));
  pe->addColorIndexMaterial(table(), walls, 12, brick);
  EXPECT_EQ(pe->getMaterialByColorIndex(table(), walls, 12), brick);
  // Another kind of element does not answer it.
  OdDgElementPtr level = walls.openObject();
  // Asking an element whose class has no such extension throws, so a caller cannot count on a null
  // pointer to learn that it is missing.
  EXPECT_THROW(PE::of(*level), OdError);
  // Level records report through it: a level's own table reaches the store.
  OdDgLevelTableRecordPtr writable = OdDgLevelTableRecord::cast(db->openForWrite(roofs).get());
  // Here the level record is changed and the store follows, with the name "Glass" resolved to the
  // material's id. The other way round, changes made directly through the extension do not reach
  // the level record.
  writable->addMaterialAssignment({7, OdString("Glass")});
  EXPECT_EQ(store().getMaterialByColorIndex(roofs, 7), glass);
  // Removal goes by position, not by colour index: the pair just added is the only one on "Roofs",
  // so it stands at 0.
  writable->removeMaterialAssignment(0);
  EXPECT_TRUE(store().getMaterialByColorIndex(roofs, 7).isNull());
}
