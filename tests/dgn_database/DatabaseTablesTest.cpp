#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "displaystyles/DgDisplayStyleTable.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "levels/DgLevelTable.h"
#include "record/DgXAttributes.h"
#include "OdAnsiString.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "levels/DgElementTemplateTable.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "environment/DgEnvironmentMapTable.h"
#include "printstyles/DgPrintStyleTable.h"
#include "linestyles/DgTableRecordClasses.h"
#include "geometry/DgColorTableElement.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "levels/DgLinkSetElement.h"
#include "dimensions/DgDimension.h"
#include "text/DgTextTableClasses.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgViewClasses.h"

namespace
{
using dbtest::codeOf;

std::string className(const OdRxObject* o)
{
  return o ? std::string(OdAnsiString(o->isA()->name()).c_str()) : std::string("(none)");
}

// Every stored element's class and record bytes by handle (models and
// elements without a record are left out: they are not stored).
std::map<OdUInt64, std::pair<std::string, OdDgByteArray>> storedRecords(OdDgDatabase* db)
{
  std::map<OdUInt64, std::pair<std::string, OdDgByteArray>> out;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || e->recordBytes().size() < OdDgRecord::kHeaderSize)
      return;
    out[stub.handle] = {className(e.get()), e->recordBytes()};
  });
  return out;
}

std::string scratchPath(const char* name)
{
  return "/tmp/vt_dgn_database_" + std::to_string(getpid()) + "_" + name;
}

class DgnDatabase : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(DgnDatabase, InitializeMakesTheDefaultObjectsResidentUnderHandlesOneToSixteen)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const struct
  {
    OdUInt64 handle;
    const char* cls;
  } expected[] = {
    {1, "OdDgLevelTable"},          {2, "OdDgLevelMaskIndexTable"}, {3, "OdDgLevelFilterTable"},
    {4, "OdDgFontTable"},           {5, "OdDgTextStyleTable"},      {6, "OdDgDimStyleTable"},
    {7, "OdDgMaterialTable"},       {8, "OdDgMaterialTable"},       {9, "OdDgMultilineStyleTable"},
    {10, "OdDgLineStyleTable"},     {11, "OdDgLineStyleDefTable"},  {12, "OdDgRegAppTable"},
    {13, "OdDgModelTable"},         {14, "OdDgLightDistant"},       {15, "OdDgImageBackground"},
    {16, "OdDgWhiteMaterial"},
  };
  for (const auto& row : expected)
  {
    SCOPED_TRACE(row.handle);
    OdDgElementPtr e = db->getElementId(row.handle).openObject();
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(className(e.get()), row.cls);
    // A stored record names its element by the handle it has.
    if (e->recordBytes().size() >= OdDgRecord::kHeaderSize)
    {
        EXPECT_EQ(e->header().elementId, row.handle);
    }
  }
  // The getters hand out the resident tables, the material getter the first.
  EXPECT_EQ(db->getLevelTable()->elementId().getHandle(), 1u);
  EXPECT_EQ(db->getMaterialTable()->elementId().getHandle(), 8u);
  EXPECT_EQ(db->getRegAppTable(kDgOpenForWrite)->elementId().getHandle(), 12u);
  EXPECT_EQ(db->getModelTable()->elementId().getHandle(), 13u);

  // The default model and level, and the header naming them as active.
  ASSERT_EQ(db->numModels(), 1u);
  EXPECT_EQ(std::string(OdAnsiString(db->modelAt(0)->getName()).c_str()), "Model");
  EXPECT_EQ(db->getModelTable()->count(), 1u);
  EXPECT_EQ(db->getModelTable()->getAt(0), db->modelAt(0)->elementId());
  EXPECT_EQ(db->getDefaultModelId(), db->modelAt(0)->elementId());
  EXPECT_EQ(db->getActiveModelId(), db->modelAt(0)->elementId());
  OdDgElementId level = odDgTableGetAt(db->getLevelTable().get(), OdString("Default"));
  ASSERT_FALSE(level.isNull());
  EXPECT_EQ(odDgTableGetAtEntryId(db->getLevelTable().get(), 64), level);
  EXPECT_TRUE(odDgTableGetAt(db->getLevelTable().get(), OdString("default")).isNull());
  EXPECT_EQ(db->getActiveLevelEntryId(), 64u);
  EXPECT_EQ(db->getLevelTable()->childIds().size(), 1u);

  // Unknown handles answer the null id and make no stub.
  const OdUInt64 stubs = db->getStubCount();
  EXPECT_TRUE(db->getElementId(0).isNull());
  EXPECT_TRUE(db->getElementId(999999).isNull());
  EXPECT_EQ(db->getStubCount(), stubs);

  // Handles go on above everything handed out, and the seed follows them.
  const OdUInt64 next = db->getNextHandle();
  EXPECT_GT(next, level.getHandle());
  EXPECT_EQ(db->getHandleSeed() + 1, next);
}

TEST_F(DgnDatabase, InitializeRefusesWithoutServicesAndOnADatabaseThatIsNotNew)
{
  OdDgDatabasePtr orphan(new OdDgDatabase(nullptr), kOdRxAttach);
  EXPECT_EQ(codeOf([&] { orphan->initialize(); }), eInvalidContext);
  EXPECT_EQ(orphan->getStubCount(), 0u);

  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const OdUInt64 stubs = db->getStubCount();
  EXPECT_EQ(codeOf([&] { db->initialize(); }), eInvalidInput);
  EXPECT_EQ(db->getStubCount(), stubs);
}

TEST_F(DgnDatabase, InitializeMakesTheDefaultModelTheFlagAsksFor)
{
  const struct
  {
    int contentsMode;      // 0: createDatabase(0), then initialize
    int flag;              // -1: initialize without the flag
    bool threeD;           // the three-dimensional model the flag asks for
  } cases[] = {{1, 1, true}, {2, 0, false}, {3, 0, false}, {0, 1, true}, {0, 0, false}, {0, -1, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "mode " << c.contentsMode << " flag " << c.flag);
    OdDgDatabasePtr db = services->createDatabase(c.contentsMode);
    if (c.contentsMode == 0)
    {
      if (c.flag < 0)
        db->initialize();
      else
        db->initialize(c.flag == 1);
    }
    // Every road gets the model table's default model, flat or not.
    ASSERT_EQ(db->numModels(), 1u);
    OdDgModelPtr model = db->modelAt(0);
    EXPECT_EQ(model->getName(), OdString("Model"));
    EXPECT_EQ(model->getDescription(), OdString("Default Model"));
    EXPECT_EQ(model->getFlagBit0(), c.threeD);
    EXPECT_EQ(model->getEntryId(), 0u);
    EXPECT_EQ(db->getModelTable()->count(), 1u);
    EXPECT_EQ(model->ownerId(), db->getModelTable()->elementId());
    EXPECT_EQ(db->getDefaultModelId(), model->elementId());
    EXPECT_EQ(db->getActiveModelId(), model->elementId());
    EXPECT_EQ(model->fields().getInfo().elementId, model->elementId().getHandle());
    // The model comes with its view group, which is active: four views on
    // for a three-dimensional model, one for a flat one.
    const std::vector<OdDgElementId> groups = odDgModelViewGroupIds(*model);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(db->getActiveViewGroupId(), groups.front());
    OdDgViewGroupPtr group = OdDgViewGroup::cast(groups.front().openObject().get());
    ASSERT_FALSE(group.isNull());
    EXPECT_EQ(group->getName(), OdString("Default for Model"));
    int on = 0;
    for (const OdDgElementId& id : group->getViewIds())
      if (OdDgViewPtr view = OdDgView::cast(id.openObject().get()))
        on += view->getViewOn() ? 1 : 0;
    EXPECT_EQ(on, c.threeD ? 4 : 1);
    // The table numbers on from the default model.
    OdDgModelPtr next = OdDgModel::createObject();
    EXPECT_EQ(odDgModelTableAdd(db.get(), next.get(), false), 1u);
  }
}

TEST_F(DgnDatabase, ANewDatabasesLevelFilterTableHasTheStandardFiltersFromItsMaking)
{
  // Before any initialisation, and the same after it.
  OdDgDatabasePtr db = services->createDatabase();
  OdDgLevelFilterTablePtr filters = db->getLevelFilterTable();
  ASSERT_FALSE(filters.isNull());
  EXPECT_EQ(filters->getMemberCount(), 39u);
  EXPECT_EQ(filters->getStringLinkageText(1), OdString("level-filter"));
  OdString first;
  OdInt32 type = 0;
  ASSERT_TRUE(filters->getMember(0, first, type));
  db->initialize();
  filters = db->getLevelFilterTable();
  EXPECT_EQ(filters->getMemberCount(), 39u);
  OdString again;
  ASSERT_TRUE(filters->getMember(0, again, type));
  EXPECT_EQ(again, first);
}

namespace
{
int levelFilterTablesStored(OdDgDatabase* db)
{
  int tables = 0;
  for (const OdDgElementId& id : db->nonModelElementIds())
    if (OdDgElementPtr e = id.openObject())
      tables += e->isKindOf(OdDgLevelFilterTable::desc());
  return tables;
}
} // namespace

TEST_F(DgnDatabase, AReadFileWithoutALevelFilterTableGetsTheStandardOneSavedOnlyOnceChanged)
{
  // A drawing saved without its level filter table.
  const std::string bare = scratchPath("no_level_filters.dgn");
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    ASSERT_EQ(db->getLevelFilterTable(kDgOpenForWrite)->erase(), eOk);
    db->writeFile(OdString(bare.c_str()));
  }
  struct Case
  {
    const char* name;
    std::function<void(OdDgLevelFilterTable&)> edit;  // null: left as made
    int storedAfterSave;
  };
  const Case cases[] = {
    {"unchanged", nullptr, 0},
    {"member type changed", [](OdDgLevelFilterTable& t) { ASSERT_TRUE(t.setMemberType(OdString("level-name"), 3)); }, 1},
    {"member added", [](OdDgLevelFilterTable& t) { ASSERT_TRUE(t.addMember(OdString("my-column"), 1)); }, 1},
    {"filter added",
     [](OdDgLevelFilterTable& t) {
       OdDgLevelFilterTableRecordPtr filter = OdDgLevelFilterTableRecord::createObject();
       filter->setName(OdString("Walls"));
       t.add(filter.get());
     },
     1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(bare.c_str()));
    ASSERT_EQ(levelFilterTablesStored(db.get()), 0);
    // The database answers the standard table for the one the file lacks.
    OdDgLevelFilterTablePtr made = db->getLevelFilterTable();
    ASSERT_FALSE(made.isNull());
    EXPECT_FALSE(made->isMarkedLoaded());
    EXPECT_EQ(made->getMemberCount(), 39u);
    EXPECT_EQ(made->getStringLinkageText(1), OdString("level-filter"));
    EXPECT_TRUE(made->isMadeByDatabaseUnchanged());
    if (c.edit)
    {
      OdDgLevelFilterTablePtr table = db->getLevelFilterTable(kDgOpenForWrite);
      c.edit(*table);
      EXPECT_FALSE(table->isMadeByDatabaseUnchanged());
    }
    const std::string path = scratchPath("level_filters_saved.dgn");
    db->writeFile(OdString(path.c_str()));
    // The save itself leaves the mark as it was.
    EXPECT_EQ(db->getLevelFilterTable()->isMadeByDatabaseUnchanged(), !c.edit);
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    EXPECT_EQ(levelFilterTablesStored(back.get()), c.storedAfterSave);
    OdDgLevelFilterTablePtr table = back->getLevelFilterTable();
    ASSERT_FALSE(table.isNull());
    EXPECT_EQ(table->isMarkedLoaded(), c.storedAfterSave == 1);
    OdInt32 type = 0;
    ASSERT_TRUE(table->getMemberType(OdString("level-name"), type));
    if (std::string(c.name) == "member type changed")
      EXPECT_EQ(type, 3);
    if (std::string(c.name) == "member added")
      EXPECT_EQ(table->getMemberCount(), 40u);
    else
      EXPECT_EQ(table->getMemberCount(), 39u);
    if (std::string(c.name) == "filter added")
      EXPECT_FALSE(table->getAt(OdString("Walls")).isNull());
  }
  std::remove(bare.c_str());
}

TEST_F(DgnDatabase, TablesOfTheSecondKindBecomeResidentOnTheirFirstOpeningForWrite)
{
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgLevelTable> read = db->getLevelTable(kDgOpenForRead);
  ASSERT_FALSE(read.isNull());
  EXPECT_TRUE(read->elementId().isNull());
  EXPECT_EQ(db->getStubCount(), 0u);

  OdSmartPtr<OdDgLevelTable> write = db->getLevelTable(kDgOpenForWrite);
  EXPECT_EQ(write.get(), read.get());
  EXPECT_FALSE(write->elementId().isNull());
  EXPECT_NE(write->elementId().getHandle(), 0u);
  EXPECT_EQ(db->getLevelTable(kDgOpenForRead).get(), write.get());
  // Every built-in table is answered with its own class.
  EXPECT_EQ(className(db->getFontTable().get()), "OdDgFontTable");
  EXPECT_EQ(className(db->getTextStyleTable().get()), "OdDgTextStyleTable");
  EXPECT_EQ(className(db->getDimStyleTable().get()), "OdDgDimStyleTable");
  EXPECT_EQ(className(db->getMultilineStyleTable().get()), "OdDgMultilineStyleTable");
  EXPECT_EQ(className(db->getLineStyleTable().get()), "OdDgLineStyleTable");
  EXPECT_EQ(className(db->getLineStyleDefTable().get()), "OdDgLineStyleDefTable");
  EXPECT_EQ(className(db->getLevelFilterTable().get()), "OdDgLevelFilterTable");
  EXPECT_EQ(className(db->getLevelMaskIndexTable().get()), "OdDgLevelMaskIndexTable");
  EXPECT_EQ(className(db->getMaterialTable().get()), "OdDgMaterialTable");
}

TEST_F(DgnDatabase, CollectionsIgnoreTheModeAndAreNeverStored)
{
  OdDgDatabasePtr db = services->createDatabase();
  EXPECT_EQ(db->getModelTable(kDgOpenForRead).get(), db->getModelTable(kDgOpenForWrite).get());
  EXPECT_EQ(db->getViewGroupTable(kDgOpenForRead).get(), db->getViewGroupTable(kDgOpenForWrite).get());
  EXPECT_EQ(className(db->getNamedViewTable().get()), "OdDgNamedViewTable");
  EXPECT_EQ(className(db->getPrintStyleTable().get()), "OdDgPrintStyleTable");
  EXPECT_EQ(className(db->getSharedCellDefinitionTable().get()), "OdDgSharedCellDefinitionTable");
  EXPECT_EQ(className(db->getTagDefinitionSetTable().get()), "OdDgTagDefinitionSetTable");
  EXPECT_EQ(className(db->getElementTemplateTable().get()), "OdDgElementTemplateTable");
  EXPECT_EQ(className(db->getLinkSetTable().get()), "OdDgLinkSetTable");
  EXPECT_EQ(className(db->getColorBookTable().get()), "OdDgColorBookTable");
  EXPECT_EQ(className(db->getNonModelElementCollection().get()), "OdDgNonModelElementCollection");
  EXPECT_EQ(className(db->getPrototypeElementTable().get()), "OdDgPrototypeElementTable");

  OdDgNonDBROCollectionPtr c = db->getNamedViewTable();
  OdDgByteArray record(4, 1);
  c->writeRecord(record);
  EXPECT_TRUE(record.empty());
  // Members: no null id, no duplicate; removal of a stranger changes nothing.
  OdDgElementPtr e = db->getFontTable(kDgOpenForWrite);
  EXPECT_FALSE(c->add(OdDgElementId()));
  EXPECT_TRUE(c->add(e->elementId()));
  EXPECT_FALSE(c->add(e->elementId()));
  EXPECT_EQ(c->count(), 1u);
  EXPECT_EQ(c->getAt(0), e->elementId());
  EXPECT_EQ(codeOf([&] { c->getAt(1); }), eInvalidIndex);
  c->removeElementId(OdDgElementId());
  EXPECT_EQ(c->count(), 1u);
  c->removeElementId(e->elementId());
  EXPECT_EQ(c->count(), 0u);
  EXPECT_FALSE(c->has(e->elementId()));
}

TEST_F(DgnDatabase, TablesOfTheThirdKindAreCreatedOnceOnTheFirstOpeningForWrite)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  EXPECT_TRUE(db->getDictionaryTable(kDgOpenForRead).isNull());
  EXPECT_TRUE(db->getDictionaryTableId().isNull());
  OdSmartPtr<OdDgDictionaryTable> dict = db->getDictionaryTable(kDgOpenForWrite);
  ASSERT_FALSE(dict.isNull());
  EXPECT_EQ(db->getDictionaryTable(kDgOpenForWrite)->elementId(), dict->elementId());
  EXPECT_EQ(db->getDictionaryTable(kDgOpenForRead).get(), dict.get());
  EXPECT_EQ(db->headerSettings().getDictionaryTableHandle(), dict->elementId().getHandle());
  EXPECT_EQ(db->getDictionaryTableId(), dict->elementId());
  ASSERT_EQ(db->collection(kDgDictionaries).size(), 1u);

  EXPECT_TRUE(db->getDisplayStyleTable(kDgOpenForRead).isNull());
  OdSmartPtr<OdDgDisplayStyleTable> styles = db->getDisplayStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(styles.isNull());
  EXPECT_EQ(db->getDisplayStyleTable(kDgOpenForRead).get(), styles.get());
  EXPECT_TRUE(db->getEnvironmentMapTable(kDgOpenForRead).isNull());
  EXPECT_FALSE(db->getEnvironmentMapTable(kDgOpenForWrite).isNull());
  // A new database has no colour table to read.
  EXPECT_TRUE(db->getColorTable(kDgOpenForRead).isNull());
}

TEST_F(DgnDatabase, DisplayStyleAndEnvironmentMapTablesMadeOnFirstWriteAreSaved)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const OdDgElementId styles = db->getDisplayStyleTable(kDgOpenForWrite)->elementId();
  OdSmartPtr<OdDgEnvironmentMapTable> mapTable = db->getEnvironmentMapTable(kDgOpenForWrite);
  const OdDgElementId maps = mapTable->elementId();
  ASSERT_FALSE(styles.isNull());
  ASSERT_FALSE(maps.isNull());
  // An environment map table is saved when it holds an entry.
  OdDgEnvironmentMapEntry sky;
  sky.setName(L"Sky");
  mapTable->addEnvironmentMap(sky);
  EXPECT_NE(styles, maps);
  // A second opening for write gives the same table, not a second one.
  EXPECT_EQ(db->getDisplayStyleTable(kDgOpenForWrite)->elementId(), styles);
  EXPECT_EQ(std::count(db->nonModelElementIds().begin(), db->nonModelElementIds().end(), styles), 1);

  const std::string path = scratchPath("extended_tables.dgn");
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  OdSmartPtr<OdDgDisplayStyleTable> styles2 = back->getDisplayStyleTable(kDgOpenForRead);
  OdSmartPtr<OdDgEnvironmentMapTable> maps2 = back->getEnvironmentMapTable(kDgOpenForRead);
  ASSERT_FALSE(styles2.isNull());
  ASSERT_FALSE(maps2.isNull());
  EXPECT_EQ(styles2->elementId().getHandle(), styles.getHandle());
  EXPECT_EQ(maps2->elementId().getHandle(), maps.getHandle());
  // The stored X-attributes name their own element.
  OdDgRawXAttributeSet set;
  ASSERT_TRUE(set.parse(styles2->xAttributeSet().data(), styles2->xAttributeSet().size()));
  EXPECT_EQ(set.ownerHandle(), styles.getHandle());
  // Saved again, the tables are not doubled.
  back->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  int tables = 0;
  for (const OdDgElementId& id : again->nonModelElementIds())
  {
    OdDgElementPtr e = id.openObject();
    tables += e.get() && (e->isKindOf(OdDgDisplayStyleTable::desc()) || e->isKindOf(OdDgEnvironmentMapTable::desc()));
  }
  EXPECT_EQ(tables, 2);
}

TEST_F(DgnDatabase, AddElementKeepsResidentElementsAndReplacesTakenHandles)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  EXPECT_TRUE(db->addElement(nullptr, 0).isNull());

  OdDgElementPtr level = odDgCreateLevelRecord(OdString("Walls"), 65);
  const OdUInt64 free = db->getNextHandle() + 100;
  const OdDgElementId id = db->addElement(level.get(), free);
  EXPECT_EQ(id.getHandle(), free);
  EXPECT_EQ(level->header().elementId, free);
  // Already resident here: left alone.
  EXPECT_TRUE(db->addElement(level.get(), 0).isNull());
  EXPECT_EQ(level->elementId(), id);
  // Resident in another database: refused.
  OdDgDatabasePtr other = services->createDatabase();
  EXPECT_EQ(codeOf([&] { other->addElement(level.get(), 0); }), eAlreadyInDb);

  // A taken handle is replaced, and the record says the new one.
  OdDgElementPtr second = odDgCreateLevelRecord(OdString("Doors"), 66);
  const OdDgElementId id2 = db->addElement(second.get(), 1);
  EXPECT_NE(id2.getHandle(), 1u);
  EXPECT_EQ(second->header().elementId, id2.getHandle());
  EXPECT_EQ(db->getElementId(1), db->getLevelTable()->elementId());

  // Appending to a table keeps the stored component count in step.
  OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
  odDgAppendTableRecord(table.get(), level.get());
  odDgAppendTableRecord(table.get(), second.get());
  const OdDgByteArray& r = table->recordBytes();
  EXPECT_EQ(r[36] | (r[37] << 8), 3);
  EXPECT_EQ(level->ownerId(), table->elementId());
  EXPECT_EQ(codeOf([&] { odDgAppendTableRecord(table.get(), db->getFontTable().get()); }), eNotThatKindOfClass);
  OdDgElementPtr loose = odDgCreateLevelRecord(OdString("Loose"), 67);
  EXPECT_EQ(codeOf([&] { odDgAppendTableRecord(table.get(), loose.get()); }), eNotInDatabase);
}

TEST_F(DgnDatabase, ANewDatabaseSavesAndReloadsWithItsRecords)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
  OdDgElementPtr walls = odDgCreateLevelRecord(OdString("Walls"), 65);
  db->addElement(walls.get(), 0, table->elementId());
  odDgAppendTableRecord(table.get(), walls.get());
  const OdUInt64 dictHandle = db->getDictionaryTable(kDgOpenForWrite)->elementId().getHandle();
  auto before = storedRecords(db.get());
  // The second material table (handle 7) is the database's own.
  ASSERT_EQ(before.erase(7), 1u);
  // The tables, their two levels, the default dimension style, the design
  // file header, the dictionary, the model's view group and its eight views.
  EXPECT_EQ(before.size(), 11u + 2u + 1u + 1u + 1u + 1u + 8u);

  const std::string path = scratchPath("new.dgn");
  db->writeFile(OdString(path));
  // Tables without records, linkages or X-attributes are not saved: of a
  // new database those are the level mask index, font, material,
  // multiline style, line style, line style definition and registered
  // application tables (the dimension style table holds its default style).
  std::set<OdUInt64> empty;
  for (const auto& entry : before)
  {
    OdDgElementPtr e = db->getElementId(entry.first).openObject();
    if (e.get() && e->getElementType() == 96 && e->getElementSubType() != 9 && !OdDgDatabase::isTableWritten(*e))
      empty.insert(entry.first);
  }
  EXPECT_EQ(empty, (std::set<OdUInt64>{2, 4, 8, 9, 10, 11, 12}));
  for (OdUInt64 handle : empty)
    before.erase(handle);
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  // The dictionary table comes back as the root dictionary, its record as
  // it was.
  ASSERT_EQ(before.count(dictHandle), 1u);
  before[dictHandle].first = "OdDgDictionary";
  // The model's view group comes back as it was, the one the header names
  // as active; its views' level masks get their records from the save.
  auto reread = storedRecords(back.get());
  std::map<std::string, int> added;
  OdUInt64 lastAdded = 0;
  for (auto it = reread.begin(); it != reread.end();)
    if (!before.count(it->first))
    {
      ++added[it->second.first];
      lastAdded = std::max(lastAdded, it->first);
      it = reread.erase(it);
    }
    else
      ++it;
  EXPECT_EQ(added, (std::map<std::string, int>{{"OdDgLevelMask", 8}}));
  const OdDgElementId group = back->getActiveViewGroupId();
  ASSERT_FALSE(group.isNull());
  EXPECT_EQ(group.getHandle(), db->getActiveViewGroupId().getHandle());
  EXPECT_EQ(back->getViewGroupModelId(group), back->getActiveModelId());
  const OdUInt64 headerHandle = db->getDesignFileHeaderId().getHandle();
  ASSERT_EQ(reread.count(headerHandle), 1u);
  EXPECT_EQ(reread[headerHandle].first, before[headerHandle].first);
  reread[headerHandle] = before[headerHandle];
  // The save writes what the model's view group and its views count at
  // that time: their components (the group's eight views and their level
  // masks, each view's mask) and the group's view order, a linkage naming
  // view 0 (stored as 1) as the one view on of the flat default model.
  // Everything else of their records reads back as it was.
  const OdDgByteArray viewOrder = {0x0B, 0x10, 0x51, 0x57, 0x06, 0x58, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
                                   0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  OdDgViewGroupPtr shown = OdDgViewGroup::cast(db->getActiveViewGroupId().openObject().get());
  ASSERT_FALSE(shown.isNull());
  std::vector<OdUInt64> counted = {shown->elementId().getHandle()};
  for (const OdDgElementId& view : shown->getViewIds())
    counted.push_back(view.getHandle());
  ASSERT_EQ(counted.size(), 9u);
  for (OdUInt64 handle : counted)
  {
    SCOPED_TRACE(handle);
    const bool isGroup = handle == counted.front();
    ASSERT_EQ(before.count(handle), 1u);
    ASSERT_EQ(reread.count(handle), 1u);
    const OdDgByteArray& was = before[handle].second;
    const OdDgByteArray& now = reread[handle].second;
    ASSERT_EQ(now.size(), was.size() + (isGroup ? viewOrder.size() : 0u));
    EXPECT_EQ(now[36] | (now[37] << 8), isGroup ? 16 : 1);
    OdDgByteArray head(now.begin(), now.begin() + was.size());
    // The record's size word and component count.
    for (std::size_t at : {8, 9, 36, 37})
      head[at] = was[at];
    EXPECT_EQ(head, was);
    if (isGroup)
      EXPECT_EQ(OdDgByteArray(now.begin() + was.size(), now.end()), viewOrder);
    reread[handle] = before[handle];
  }
  EXPECT_EQ(reread, before);
  ASSERT_EQ(back->numModels(), 1u);
  EXPECT_EQ(std::string(OdAnsiString(back->modelAt(0)->getName()).c_str()), "Model");
  EXPECT_EQ(back->getModelTable()->count(), 1u);
  EXPECT_EQ(back->getActiveLevelEntryId(), 64u);
  // The level masks were made with their views: the save hands out no
  // handle, and the file keeps the seed.
  EXPECT_LT(lastAdded, db->getHandleSeed());
  EXPECT_EQ(back->getHandleSeed(), db->getHandleSeed());
  EXPECT_EQ(back->getDictionaryTableId().getHandle(), dictHandle);
  OdSmartPtr<OdDgLevelTable> levels = back->getLevelTable();
  ASSERT_FALSE(levels.isNull());
  EXPECT_EQ(levels->elementId().getHandle(), 1u);
  EXPECT_FALSE(odDgTableGetAt(levels.get(), OdString("Walls")).isNull());
  EXPECT_FALSE(odDgTableGetAt(levels.get(), OdString("Default")).isNull());
  // A handle handed out after the reload is new.
  EXPECT_TRUE(back->getElementId(back->getNextHandle()).isNull());

  // Another reader of compound files sees the streams of a DGN file.
  ASSERT_EQ(std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1"), 0)
    << "python3-olefile is needed (scripts/setup.sh installs it)";
  {
    const std::string cmd = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                            "sys.exit(0 if o.exists('Dgn~H') and o.exists('Dgn^Nm') and o.exists('Dgn-Md/#000000/Dgn~Mh') "
                            "else 3)\" '" + path + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    // The independent record count of the load tests agrees with ours.
    const std::string count = "/usr/bin/python3 '" + std::string(VT_SOURCE_DIR) +
                              "/tests/dgn_load/count_records.py' '" + path + "'";
    FILE* p = popen(count.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::map<std::pair<int, unsigned>, int> counted;
    int type = 0, n = 0;
    unsigned key = 0;
    while (std::fscanf(p, "%d %u %d", &type, &key, &n) == 3)
      counted[{type, key}] = n;
    EXPECT_EQ(pclose(p), 0);
    // Of a new database's elements only the text style table carries an
    // X-attribute set: its default text style.
    EXPECT_EQ(counted[std::make_pair(-1, 0u)], 1);
    counted.erase(std::make_pair(-1, 0u));
    std::map<std::pair<int, unsigned>, int> ours;
    for (const auto& entry : before)
    {
      OdByteReader r(entry.second.second.data(), entry.second.second.size());
      OdDgElementHeader h;
      h.read(r);
      const bool keyed = h.type == 5 || h.type == 66 || h.type == 95 || h.type == 96;
      ++ours[{h.type, keyed ? h.levelOrSubtype : 0u}];
    }
    ours[{99, 0u}] += 8;
    EXPECT_EQ(counted, ours);
  }
  std::remove(path.c_str());
}

namespace
{
std::vector<std::string> someV8Files()
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/tika", "/dgn/v8/mspython"})
  {
    const std::string dir = std::string(VT_TESTDATA) + sub;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dgn") == 0 &&
            name.find(".i.dgn") == std::string::npos)
          files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}
} // namespace

TEST_F(DgnDatabase, AReadFileAnswersItsOwnTables)
{
  const std::vector<std::string> files = someV8Files();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  int checked = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    const OdUInt64 stubs = db->getStubCount();
    // Read mode never makes anything resident on a read database.
    OdSmartPtr<OdDgLevelTable> levels = db->getLevelTable(kDgOpenForRead);
    ASSERT_FALSE(levels.isNull());
    EXPECT_EQ(levels->elementId(), db->getLevelTableId());
    EXPECT_EQ(db->getModelTable()->count(), db->numModels());
    EXPECT_EQ(db->getViewGroupTable()->count(), db->collection(kDgViewGroups).size());
    EXPECT_EQ(db->getNamedViewTable()->count(), db->collection(kDgNamedViews).size());
    if (!db->getColorTableId().isNull())
    {
        EXPECT_EQ(db->getColorTable()->elementId(), db->getColorTableId());
    }
    if (!db->getLevelTableId().isNull())
      for (const OdDgElementId& child : levels->childIds())
      {
        OdDgElementPtr record = child.openObject();
        if (record.isNull())
          continue;
        EXPECT_EQ(odDgTableGetAt(levels.get(), odDgTableRecordName(record.get())).isNull(), false);
      }
    EXPECT_EQ(db->getStubCount(), stubs);
    if (++checked == 12)
      break;
  }
}

TEST_F(DgnDatabase, ASavedDatabaseAnswersTheTimeItsSaveWrote)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const std::string path = scratchPath("saved-at.dgn");
  const std::string second = scratchPath("saved-at-2.dgn");
  // Back-date the header so that the save's time cannot match by chance.
  db->headerSavedAt(1000.0);
  ASSERT_EQ(db->getHeaderTimeStamp(), 1000.0);
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  EXPECT_GT(back->getHeaderTimeStamp(), 1000.0);
  EXPECT_EQ(db->getHeaderTimeStamp(), back->getHeaderTimeStamp());
  // A second save from the same database keys its stamp to its own time,
  // which the database then answers too; the file reads back unchanged.
  db->writeFile(OdString(second.c_str()));
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(OdString(second.c_str()));
  EXPECT_EQ(db->getHeaderTimeStamp(), again->getHeaderTimeStamp());
  EXPECT_GE(again->getHeaderTimeStamp(), back->getHeaderTimeStamp());
  EXPECT_EQ(again->getSavedByVersion(), back->getSavedByVersion());
  std::remove(path.c_str());
  std::remove(second.c_str());
}

TEST_F(DgnDatabase, TheHeaderTimeStampIsTheUniversalTimeOfCreationOrOfTheSave)
{
  // Milliseconds since 1970, universal time.
  const double expected = static_cast<double>(std::time(nullptr)) * 1000.0;
  OdDgDatabasePtr db = services->createDatabase();
  EXPECT_EQ(db->getHeaderTimeStamp(), 0.0);
  db->initialize();
  EXPECT_NEAR(db->getHeaderTimeStamp(), expected, 60000.0);
  const double made = db->getHeaderTimeStamp();
  const std::string path = scratchPath("stamp.dgn");
  const double beforeSave = static_cast<double>(std::time(nullptr)) * 1000.0;
  db->writeFile(OdString(path.c_str()));
  const double afterSave = static_cast<double>(std::time(nullptr)) * 1000.0;
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  // The file holds the time it was saved at.
  EXPECT_GE(back->getHeaderTimeStamp(), beforeSave);
  EXPECT_LE(back->getHeaderTimeStamp(), afterSave);
  EXPECT_GE(back->getHeaderTimeStamp(), made);

  // Real drawings were made between 1995 and now.
  const std::vector<std::string> files = someV8Files();
  int dated = 0;
  for (const std::string& file : files)
  {
    OdDgDatabasePtr read = services->createDatabase();
    read->readFile(OdString(file.c_str()));
    const double stamp = read->getHeaderTimeStamp();
    if (stamp == 0.0)
      continue;
    EXPECT_GT(stamp, 788918400000.0) << file;
    EXPECT_LT(stamp, expected + 86400000.0) << file;
    if (++dated == 10)
      break;
  }
  if (!files.empty())
    EXPECT_EQ(dated, 10);
}

TEST(DgnCollectionClasses, AFailedSecondRegistrationLeavesTheFirstInPlace)
{
  OdDgModuleScope module;
  ASSERT_NE(OdDgModelTable::desc(), nullptr);
  EXPECT_THROW(odDgRegisterCollectionClasses(), OdError);
  EXPECT_NE(OdDgModelTable::desc(), nullptr);
  EXPECT_NE(OdDgSharedCellDefinitionTable::desc(), nullptr);
  // The collections stand directly under the element class.
  EXPECT_EQ(OdDgModelTable::desc()->myParent(), OdDgElement::desc());
}

TEST_F(DgnDatabase, HeaderDefaultsTakeTheFirstLiveLevelOrNone)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgElementPtr levels = db->getLevelTable(kDgOpenForWrite);
  const OdDgElementId defaultLevel = odDgTableGetAtEntryId(levels.get(), 64);
  ASSERT_FALSE(defaultLevel.isNull());
  OdDgElementPtr second = odDgCreateLevelRecord(OdString("Second"), 70);
  db->addElement(second.get(), 0, levels->elementId());
  odDgAppendTableRecord(levels.get(), second.get());
  db->setActiveLevelEntryId(70);
  db->headerSettings().setActiveModelEntryId(5);
  db->initHeaderDefaults();
  EXPECT_EQ(db->getActiveLevelEntryId(), 64u);
  EXPECT_EQ(db->getActiveModelId(), db->modelAt(0)->elementId());
  // The erased first level is passed over; with no live level none is active.
  db->eraseElement(defaultLevel);
  db->initHeaderDefaults();
  EXPECT_EQ(db->getActiveLevelEntryId(), 70u);
  db->eraseElement(second->elementId());
  db->initHeaderDefaults();
  EXPECT_EQ(static_cast<OdInt32>(db->getActiveLevelEntryId()), -1);
  // The view group stays the default model's own.
  EXPECT_EQ(db->getActiveViewGroupId(), db->modelAt(0)->getViewGroup(false));
  EXPECT_FALSE(db->getActiveViewGroupId().isNull());
}

TEST_F(DgnDatabase, HeaderDefaultsMakeTheFirstViewGroupOfTheActiveModelActive)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModel* model = db->modelAt(0);
  ASSERT_NE(model, nullptr);
  // The default model's own group, made with it, is active.
  const OdDgElementId first = db->getActiveViewGroupId();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(db->getViewGroupModelId(first), model->elementId());
  OdDgViewGroupTablePtr groups = db->getViewGroupTable(kDgOpenForWrite);
  ASSERT_FALSE(groups.isNull());
  const OdDgElementId later = groups->createModelViewGroup(model);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(later.isNull());
  // A later group of the same model that was active gives way to the first.
  db->setActiveViewGroupId(later);
  ASSERT_EQ(db->getActiveViewGroupId(), later);
  db->initHeaderDefaults();
  EXPECT_EQ(db->getActiveViewGroupId(), first);
  // With no group of the model left, none is active.
  db->eraseElement(first);
  db->eraseElement(later);
  db->initHeaderDefaults();
  EXPECT_EQ(db->getActiveViewGroupId(), OdDgElementId());
}

TEST_F(DgnDatabase, TheActiveLevelCarriesTheActiveMarkAndItMovesWithTheSetting)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const auto marked = [&](OdUInt32 entry) {
    OdDgElementPtr table = db->getLevelTable();
    OdDgElementPtr e = odDgLevelTableGetAtEntryId(table.get(), entry).openObject();
    const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(e.get());
    return level && level->getRunTimeSwitch2();
  };
  // The defaults make the first level active and mark it.
  const OdUInt32 first = db->getActiveLevelEntryId();
  EXPECT_TRUE(marked(first));

  OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
  OdDgElementPtr walls = odDgCreateLevelRecord(OdString("Walls"), 65);
  db->addElement(walls.get(), 0, table->elementId());
  odDgAppendTableRecord(table.get(), walls.get());
  const OdDgByteArray bytes = walls->recordBytes();
  EXPECT_FALSE(marked(65));

  db->setActiveLevelEntryId(65);
  EXPECT_EQ(db->getActiveLevelEntryId(), 65u);
  EXPECT_TRUE(marked(65));
  EXPECT_FALSE(marked(first));
  // The mark is beside the record: its bytes are as they were.
  EXPECT_EQ(walls->recordBytes(), bytes);

  // An entry no level has: the previous level loses the mark all the same.
  db->setActiveLevelEntryId(999);
  EXPECT_FALSE(marked(65));
  EXPECT_FALSE(marked(first));
}
