/*
 * Checks the process-wide hook table through which a database reaches the element kinds: their
 * classes, and the functions it calls while it initializes, reads and updates. Each test opens a
 * module scope first, which fills the table. Tests that change it then take a SavedHooks copy,
 * replace or clear entries, and only after that create a database and drive it. Two of them put
 * counting functions in place that pass the call on to the real hook, so the database still gets
 * its normal set-up. The last two take hooks away and check what a database does without them.
 */
#include <gtest/gtest.h>

#include "levels/DgColorBookElement.h"
#include "texttables/DgTablePrototype.h"

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLinkSetElement.h"
#include "linestyles/DgTableRecordClasses.h"
#include "lights/DgImageBackground.h"
#include "lights/DgLightElements.h"
#include "models/DgViewClasses.h"
#include "printstyles/DgPrintStyleTableRecord.h"
#include "module/DgModule.h"
#include "text/DgTextTableClasses.h"
#include "environment/DgEnvironmentMapTable.h"
#include "ecschemas/DgECSchemaElement.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "tags/DgTagElements.h"

namespace
{
// Puts the table of the process back however a test ends.
struct SavedHooks
{
  // Copied when the object is made, so it must be declared after the module scope has filled the
  // table and before a test changes an entry. Tests also read the real functions from this copy.
  OdDgDatabaseHooks saved = odDgDatabaseHooks();
  // odDgDatabaseHooks gives a reference to the shared table, so this assignment restores every
  // entry at once, also when an ASSERT leaves the test early.
  ~SavedHooks() { odDgDatabaseHooks() = saved; }
};

// A hook is a plain function pointer and can't carry state, so the counter and the real function
// live in globals. Each test sets them anew before it installs the counting function.
int g_textSetUps = 0;
void (*g_textSetUp)(OdDgDatabase&) = nullptr;
void countingTextSetUp(OdDgDatabase& db)
{
  ++g_textSetUps;
  // Passes the call on, so g_textSetUp must be set before this function is installed.
  g_textSetUp(db);
}

int g_levelsFinished = 0;
// Starts as true, the opposite of what the test expects, so the check can pass only if the hook
// really ran and was given false.
bool g_lastPartial = true;
void (*g_finishLevels)(OdDgDatabase&, bool) = nullptr;
void countingFinishLevels(OdDgDatabase& db, bool partial)
{
  ++g_levelsFinished;
  g_lastPartial = partial;
  // Hands on the same partial flag, so the level kind finishes the read as it would without the
  // counter.
  g_finishLevels(db, partial);
}
} // namespace

TEST(DgnDatabaseHooks, TheKindsGiveTheirClassesAtStartUp)
{
  // Has to come first: the classes and hooks checked below are there only while the module is
  // started.
  OdDgModuleScope module;
  const struct
  {
    OdDgDatabaseKindClass which;
    OdRxClass* expected;
  } rows[] = {
    {kDgLevelTableClass, OdDgLevelTable::desc()},
    {kDgLevelTableRecordClass, OdDgLevelTableRecord::desc()},
    {kDgLevelMaskIndexTableClass, OdDgLevelMaskIndexTable::desc()},
    {kDgLevelFilterTableClass, OdDgLevelFilterTable::desc()},
    {kDgFontTableClass, OdDgFontTable::desc()},
    {kDgTextStyleTableClass, OdDgTextStyleTable::desc()},
    {kDgMultilineStyleTableClass, OdDgMultilineStyleTable::desc()},
    {kDgLineStyleTableClass, OdDgLineStyleTable::desc()},
    {kDgLineStyleDefTableClass, OdDgLineStyleDefTable::desc()},
    {kDgColorTableClass, OdDgColorTable::desc()},
    {kDgElementTemplateClass, OdDgElementTemplate::desc()},
    {kDgLinkSetClass, OdDgLinkSet::desc()},
    {kDgSharedCellDefinitionClass, OdDgSharedCellDefinition::desc()},
    {kDgSunLightClass, OdDgLightDistant::desc()},
    {kDgImageBackgroundClass, OdDgImageBackground::desc()},
    {kDgViewGroupClass, OdDgViewGroup::desc()},
    {kDgViewClass, OdDgView::desc()},
    {kDgColorBookClass, OdDgColorBook::desc()},
    {kDgEnvironmentMapTableClass, OdDgEnvironmentMapTable::desc()},
    {kDgPrintStyleTableRecordClass, OdDgPrintStyleTableRecord::desc()},
    {kDgDisplayStyleTableClass, OdDgDisplayStyleTable::desc()},
    {kDgTagDefinitionSetClass, OdDgTagDefinitionSet::desc()},
    {kDgPrototypeElementClass, OdDgPrototypeElement::desc()},
    {kDgECSchemaClass, OdDgECSchema::desc()},
    {kDgItemTypeLibraryClass, OdDgItemTypeLibrary::desc()},
    {kDgXMLSchemaContainerClass, OdDgXMLSchemaContainer::desc()},
    {kDgXMLCustomSchemaContainerClass, OdDgXMLCustomSchemaContainer::desc()},
  };
  // Ties the rows to the enum's count: a kind added to the enum without a row here fails the test.
  ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), static_cast<std::size_t>(kDgDatabaseKindClassCount));
  for (const auto& row : rows)
  {
    // Checked before the comparison, since two null pointers would otherwise count as a match.
    ASSERT_NE(row.expected, nullptr) << row.which;
    EXPECT_EQ(odDgDatabaseKindClass(row.which), row.expected) << row.which;
  }
  const OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  // Only the presence of these functions is checked here; what some of them do is covered by the
  // tests below.
  EXPECT_NE(hooks.isReferenceLevelTable, nullptr);
  EXPECT_NE(hooks.setUpLevelFilterTable, nullptr);
  EXPECT_NE(hooks.finishLoadedLevels, nullptr);
  EXPECT_NE(hooks.setUpNewText, nullptr);
  EXPECT_NE(hooks.updateSunLight, nullptr);
  EXPECT_NE(hooks.updateViewLights, nullptr);
  EXPECT_NE(hooks.setImageBackgroundName, nullptr);
  EXPECT_NE(hooks.nameNewModel, nullptr);
  EXPECT_NE(hooks.switchModelUnits, nullptr);
  EXPECT_NE(hooks.selectViewGroupForModel, nullptr);
  EXPECT_NE(hooks.ensureActiveViewGroup, nullptr);
  EXPECT_NE(hooks.dependencyHandles, nullptr);
  EXPECT_NE(hooks.loadDisplayStyleRecords, nullptr);
  EXPECT_NE(hooks.storeDisplayStyleRecords, nullptr);
  EXPECT_NE(hooks.loadResources, nullptr);
  EXPECT_NE(hooks.takeMultithreadingMode, nullptr);
  EXPECT_NE(hooks.collectReferenceLinks, nullptr);
}

TEST(DgnDatabaseHooks, ANewDrawingAsksTheTextKindOnce)
{
  OdDgModuleScope module;
  // Declared after the module scope and before the services and database. Locals are destroyed in
  // reverse order, so the database pointer is released first, then the hooks are restored, and the
  // module scope ends last.
  SavedHooks saved;
  g_textSetUps = 0;
  // Taken from the saved copy. Reading it from the live table after the counter is installed would
  // make countingTextSetUp call itself without end.
  g_textSetUp = saved.saved.setUpNewText;
  ASSERT_NE(g_textSetUp, nullptr);
  odDgDatabaseHooks().setUpNewText = &countingTextSetUp;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // Exactly one call: zero would mean that initialize bypassed the hook, two that the text set-up
  // was repeated.
  EXPECT_EQ(g_textSetUps, 1);
  // What the kind did is there: the new drawing has its text style table.
  EXPECT_FALSE(db->getTextStyleTableId().isNull());
}

TEST(DgnDatabaseHooks, AReadFinishesItsLevelsThroughTheLevelKind)
{
  OdDgModuleScope module;
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN files to read";
  // Made after the skip above, so a run without test files leaves the hooks untouched.
  SavedHooks saved;
  g_levelsFinished = 0;
  g_finishLevels = saved.saved.finishLoadedLevels;
  ASSERT_NE(g_finishLevels, nullptr);
  odDgDatabaseHooks().finishLoadedLevels = &countingFinishLevels;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  // One file is enough here, and front() is valid because an empty list has already left the test.
  db->readFile(OdString(files.front().c_str()), false);
  EXPECT_EQ(g_levelsFinished, 1);
  EXPECT_FALSE(g_lastPartial);
}

TEST(DgnDatabaseHooks, WithoutTheModelKindInitializeRefusesAndChangesNothing)
{
  OdDgModuleScope module;
  SavedHooks saved;
  odDgDatabaseHooks().createDefaultModel = nullptr;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  // Counted before the attempt, so the checks after it can show that the refused initialize left
  // no element ids behind.
  const OdUInt64 stubs = db->getStubCount();
  try
  {
    db->initialize();
    // Reached only if initialize didn't throw. ADD_FAILURE records that and lets the state checks
    // below run as well.
    ADD_FAILURE() << "initialize made a database without its default model";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
  EXPECT_EQ(db->getStubCount(), stubs);
  EXPECT_TRUE(db->models().empty());
  EXPECT_TRUE(db->getDesignFileHeaderId().isNull());
  // With the kind back the same database is still new and takes its defaults.
  odDgDatabaseHooks().createDefaultModel = saved.saved.createDefaultModel;
  // A second call on the same object works only because the refused one left it new. With the hook
  // restored it goes on to make one model.
  ASSERT_NO_THROW(db->initialize());
  EXPECT_EQ(db->models().size(), 1u);
}

TEST(DgnDatabaseHooks, WithoutTheKindsADatabaseStillForms)
{
  OdDgModuleScope module;
  SavedHooks saved;
  // Only the model table's default model is kept: a new database has one.
  odDgDatabaseHooks() = OdDgDatabaseHooks();
  // Must follow the assignment that replaces the whole table, which would otherwise wipe it out.
  // Without this hook initialize throws eNotInitializedYet, as the test above shows.
  odDgDatabaseHooks().createDefaultModel = saved.saved.createDefaultModel;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  ASSERT_NO_THROW(db->initialize());
  // The header and the default model don't depend on the cleared hooks.
  EXPECT_FALSE(db->getDesignFileHeaderId().isNull());
  EXPECT_EQ(db->models().size(), 1u);
  // The database knows no kind's class: it finds no table of one.
  EXPECT_TRUE(db->getLevelTableId().isNull());
  EXPECT_TRUE(db->getColorTableId().isNull());
  EXPECT_TRUE(db->getColorTableElement().isNull());
  // What the kinds would do is left undone, without an error.
  EXPECT_NO_THROW(db->updateSunLight(true));
  EXPECT_NO_THROW(db->updateViewLights());
  EXPECT_NO_THROW(db->setImageBackgroundName(OdString("sky.jpg")));
  // Called with a nonzero mode and then with 0, so both switching on and going back are tried
  // without the hook.
  EXPECT_NO_THROW(db->setMultithreadingMode(2));
  EXPECT_NO_THROW(db->setMultithreadingMode(0));
  // No view group was made or selected either, so the active one stays null.
  EXPECT_TRUE(db->getActiveViewGroupId().isNull());
}
