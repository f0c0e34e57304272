// The level filter table and its filters as element classes: members kept
// in the table's filter member linkages, filters keeping one text per
// member id, and the member list of every filter following the table's.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgLinkageKinds.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelFilter.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"

namespace
{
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

std::size_t memberLinkages(const OdDgElement& e)
{
  return e.linkages().linkages(0x56DD).size();
}

class LevelFilterClass : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgLevelFilterTablePtr table;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    table = db->getLevelFilterTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
    table->initDefaultMembers();
  }

  OdDgLevelFilterTableRecordPtr addFilter(const char* name)
  {
    OdDgLevelFilterTableRecordPtr filter = OdDgLevelFilterTableRecord::createObject();
    filter->setName(OdString(name));
    table->add(filter.get());
    return filter;
  }
};
} // namespace

TEST_F(LevelFilterClass, DefaultMembersAndIdsThatFollowThem)
{
  EXPECT_EQ(table->getStringLinkageText(1), OdString("level-filter"));
  ASSERT_EQ(table->getMemberCount(), 39u);
  EXPECT_EQ(memberLinkages(*table), 39u);
  OdString name;
  OdInt32 type = 0;
  ASSERT_TRUE(table->getMember(0, name, type));
  EXPECT_EQ(name, OdString("filter-compose"));
  EXPECT_EQ(type, 5);
  ASSERT_TRUE(table->getMember(38, name, type));
  EXPECT_EQ(name, OdString("level-locate"));
  EXPECT_EQ(type, 3);
  name = OdString("kept");
  EXPECT_FALSE(table->getMember(39, name, type));
  EXPECT_EQ(name, OdString("kept"));
  ASSERT_TRUE(table->getMemberType(OdString("level-style-name"), type));
  EXPECT_EQ(type, 4);
  EXPECT_FALSE(table->getMemberType(OdString("Level-Name"), type));   // names compare exactly

  EXPECT_FALSE(table->addMember(OdString("level-name"), 5));
  EXPECT_EQ(table->getMemberCount(), 39u);
  // A removed member's id is not given again while higher ids remain.
  ASSERT_TRUE(table->removeMember(OdString("level-attachment-name")));
  ASSERT_TRUE(table->addMember(OdString("custom"), 7));
  OdDgLevelFilterTableImpl fields = table->fields();
  EXPECT_EQ(fields.members().back().id, 40);
  EXPECT_EQ(fields.members().back().name, OdString("custom"));
  EXPECT_EQ(fields.nextMemberId(), 41);
  EXPECT_TRUE(table->setMemberType(OdString("custom"), 2));
  ASSERT_TRUE(table->getMemberType(OdString("custom"), type));
  EXPECT_EQ(type, 2);
  EXPECT_FALSE(table->setMember(99, OdString("x"), 1));
  EXPECT_FALSE(table->removeMember(OdString("missing")));

  EXPECT_EQ(table->getTableValue(), 0xFFFFFFFFu);
  table->setTableValue(7);
  EXPECT_EQ(table->getTableValue(), 7u);
  EXPECT_EQ(table->getMemberCount(), 39u);
}

TEST_F(LevelFilterClass, TheDefaultMembersComeBackOverAChangedTable)
{
  // The defaults are made once for every table: what this one held is
  // replaced, not kept beside them.
  const OdDgLevelFilterTableImpl fresh = table->fields();
  ASSERT_TRUE(table->removeMember(OdString("level-attachment-name")));
  ASSERT_TRUE(table->addMember(OdString("custom"), 7));
  table->initDefaultMembers();
  const OdDgLevelFilterTableImpl fields = table->fields();
  ASSERT_EQ(fields.members().size(), fresh.members().size());
  for (std::size_t i = 0; i < fields.members().size(); ++i)
  {
    EXPECT_EQ(fields.members()[i].id, fresh.members()[i].id) << i;
    EXPECT_EQ(fields.members()[i].name, fresh.members()[i].name) << i;
    EXPECT_EQ(fields.members()[i].type, fresh.members()[i].type) << i;
  }
  OdInt32 type = 0;
  EXPECT_FALSE(table->getMemberType(OdString("custom"), type));
  EXPECT_EQ(fields.nextMemberId(), 40);
  EXPECT_EQ(memberLinkages(*table), 39u);
}

TEST(LevelFilterNewDatabase, ANewDatabaseKnowsTheStandardMembers)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgLevelFilterTablePtr table = db->getLevelFilterTable();
  ASSERT_FALSE(table.isNull());
  EXPECT_FALSE(table->elementId().isNull());
  EXPECT_EQ(table->getStringLinkageText(1), OdString("level-filter"));
  const struct { const char* name; OdInt32 type; } expected[] = {
      {"filter-compose", 5}, {"level-id", 2}, {"level-name", 5}, {"level-description", 5},
      {"level-attachment-name", 5}, {"level-attachment-logical", 5}, {"level-color", 2}, {"level-style", 2},
      {"level-weight", 2}, {"level-fill-color", 2}, {"level-element-color", 2}, {"level-element-style", 2},
      {"level-element-weight", 2}, {"level-element-fill-color", 2}, {"level-color-override", 3},
      {"level-style-override", 3}, {"level-weight-override", 3}, {"level-fill-color-override", 3},
      {"level-display", 3}, {"level-plot", 3}, {"level-external", 3}, {"level-bycell", 3}, {"level-snap", 3},
      {"level-readonly", 3}, {"level-hidden", 3}, {"level-element-access", 2}, {"level-frozen", 3},
      {"level-used", 3}, {"level-code", 2}, {"level-used-count", 2}, {"level-group", 5},
      {"level-style-name", 4}, {"level-element-style-name", 4}, {"level-outofsync", 3}, {"level-priority", 2},
      {"level-transparency", 2}, {"level-material", 5}, {"level-element-material", 5}, {"level-locate", 3},
  };
  const OdDgLevelFilterTableImpl fields = table->fields();
  ASSERT_EQ(fields.members().size(), sizeof(expected) / sizeof(expected[0]));
  for (std::size_t i = 0; i < fields.members().size(); ++i)
  {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(fields.members()[i].id, OdInt32(i + 1));
    EXPECT_EQ(fields.members()[i].name, OdString(expected[i].name));
    EXPECT_EQ(fields.members()[i].type, expected[i].type);
    EXPECT_TRUE(fields.members()[i].expression.isEmpty());
  }
  EXPECT_EQ(fields.nextMemberId(), 40);
  EXPECT_EQ(memberLinkages(*table), 39u);
}

TEST_F(LevelFilterClass, FiltersGetEntryIdsAndRefuseBadNames)
{
  OdDgLevelFilterTableRecordPtr first = addFilter("Walls");
  OdDgLevelFilterTableRecordPtr second = addFilter("Doors");
  EXPECT_EQ(first->getEntryId(), 1u);
  EXPECT_EQ(second->getEntryId(), 2u);
  EXPECT_EQ(table->getAt(OdString("Doors")), second->elementId());
  EXPECT_TRUE(table->getAt(OdString("doors")).isNull());
  EXPECT_EQ(first->ownerId(), table->elementId());

  OdDgLevelFilterTableRecordPtr again = OdDgLevelFilterTableRecord::createObject();
  again->setName(OdString("Walls"));
  EXPECT_EQ(codeOf([&] { table->add(again.get()); }), eDuplicateRecordName);
  OdDgLevelFilterTableRecordPtr unnamed = OdDgLevelFilterTableRecord::createObject();
  EXPECT_EQ(codeOf([&] { table->add(unnamed.get()); }), eEmptyRecordName);
  OdDgElementPtr level = odDgCreateLevelRecord(OdString("L"), 70);
  EXPECT_EQ(codeOf([&] { table->add(level.get()); }), eNotThatKindOfClass);

  // A filter named like an erased one takes over its element id and entry id.
  const OdDgElementId erasedId = first->elementId();
  ASSERT_EQ(first->erase(true), eOk);
  OdDgLevelFilterTableRecordPtr revived = OdDgLevelFilterTableRecord::createObject();
  revived->setName(OdString("Walls"));
  revived->setFilterFlag(true);
  table->add(revived.get());
  EXPECT_EQ(table->getAt(OdString("Walls")), erasedId);
  OdDgLevelFilterTableRecordPtr now = OdDgLevelFilterTableRecord::cast(erasedId.openObject().get());
  // The new filter is the one the database now holds under that id.
  EXPECT_EQ(now.get(), revived.get());
  EXPECT_EQ(revived->elementId(), erasedId);
  EXPECT_EQ(now->getEntryId(), 1u);
  EXPECT_TRUE(now->getFilterFlag());
  // A new one takes the first free number.
  EXPECT_EQ(addFilter("Windows")->getEntryId(), 3u);
}

TEST_F(LevelFilterClass, FieldsOfAFilter)
{
  OdDgLevelFilterTableRecordPtr filter = addFilter("F");
  EXPECT_EQ(filter->getLinkedFilterEntryId(), 0xFFFFFFFFu);
  EXPECT_EQ(filter->getFilterWord(), 1);
  filter->setFilterWord(0);
  EXPECT_EQ(filter->getFilterWord(), 1);                    // a stored 0 answers 1
  filter->setFilterWord(9);
  EXPECT_EQ(filter->getFilterWord(), 9);
  filter->setLinkedFilterEntryId(4);
  filter->setFilterFlag(true);
  EXPECT_EQ(filter->getLinkedFilterEntryId(), 4u);
  EXPECT_TRUE(filter->getFilterFlag());
  EXPECT_EQ(filter->getEntryId(), 1u);
  EXPECT_TRUE(filter->filter(nullptr));
}

TEST_F(LevelFilterClass, TextsAreKeptByMemberIdAsTheTableChanges)
{
  OdDgLevelFilterTableRecordPtr filter = addFilter("F");
  ASSERT_EQ(filter->getFilterMemberCount(), 39u);
  EXPECT_EQ(filter->getFilterMemberName(2), OdString("level-name"));
  EXPECT_EQ(filter->getFilterMemberType(2), 5);
  EXPECT_TRUE(filter->getFilterMemberName(39).isEmpty());
  EXPECT_EQ(filter->getFilterMemberType(39), 0);
  EXPECT_EQ(memberLinkages(*filter), 0u);                   // no text, no linkage

  ASSERT_TRUE(filter->setFilterExpression(OdString("level-name"), OdString("Wall*")));
  EXPECT_FALSE(filter->setFilterExpression(OdString("no-such-member"), OdString("x")));
  EXPECT_FALSE(filter->setFilterExpressionAt(39, OdString("x")));
  ASSERT_TRUE(filter->setFilterExpressionAt(6, OdString("3")));   // level-color
  EXPECT_EQ(filter->getFilterExpression(OdString("level-name")), OdString("Wall*"));
  EXPECT_EQ(filter->getFilterExpressionAt(6), OdString("3"));
  // Stored as member id and text only.
  EXPECT_EQ(memberLinkages(*filter), 2u);
  OdDgLevelFilterTableRecordImpl fields = filter->fields();
  EXPECT_EQ(fields.getFilterExpressionAt(2), OdString("Wall*"));

  // Renaming member 3 keeps its text; removing it drops the text.
  ASSERT_TRUE(table->setMember(2, OdString("level-title"), 5));
  EXPECT_EQ(filter->getFilterExpression(OdString("level-title")), OdString("Wall*"));
  ASSERT_TRUE(table->removeMember(OdString("level-title")));
  EXPECT_EQ(filter->getFilterMemberCount(), 38u);
  EXPECT_TRUE(filter->getFilterExpression(OdString("level-title")).isEmpty());
  EXPECT_EQ(memberLinkages(*filter), 1u);
  EXPECT_EQ(filter->getFilterExpression(OdString("level-color")), OdString("3"));
}

TEST_F(LevelFilterClass, ATableOpenForReadRefusesChanges)
{
  table->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { table->addMember(OdString("x"), 5); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { table->setTableValue(3); }), eNotOpenForWrite);
  OdDgLevelFilterTableRecordPtr filter = OdDgLevelFilterTableRecord::createObject();
  filter->setName(OdString("F"));
  EXPECT_EQ(codeOf([&] { table->add(filter.get()); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { table->removeMember(OdString("missing")); }), eNotOpenForWrite);
  EXPECT_EQ(table->getMemberCount(), 39u);
}

// The level filters of the sample drawings: every text a filter stores
// lands on the table's member of its id, and reading writes nothing.
TEST(LevelFilterFiles, StoredTextsMeetTheirMembers)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int tables = 0, filters = 0, texts = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;                                    // files the loader refuses are its own tests' concern
    }
    OdDgLevelFilterTablePtr table = db->getLevelFilterTable();
    if (table.isNull())
      continue;
    ++tables;
    const OdDgLevelFilterTableImpl members = table->fields();
    for (const OdDgElementId& id : table->childIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      OdDgLevelFilterTableRecordPtr filter = OdDgLevelFilterTableRecord::cast(id.openObject().get());
      ASSERT_FALSE(filter.isNull());
      ++filters;
      const OdDgByteArray before = filter->recordBytes();
      const OdDgLevelFilterTableRecordImpl merged = filter->fields();
      EXPECT_EQ(merged.getFilterMemberCount(), members.getMemberCount());
      // The stored pairs, read without the table.
      OdDgLevelFilterTableRecordImpl own;
      for (std::size_t n = 0; n < filter->linkages().linkages(0x56DD).size(); ++n)
      {
        OdSmartPtr<OdDgFilterMemberLinkage> l =
            OdDgFilterMemberLinkage::cast(odDgLinkageAt(*filter, 0x56DD, n).get());
        ASSERT_FALSE(l.isNull());
        if (l->getSecondString().isEmpty())
          continue;
        ++texts;
        const OdString name = members.getMemberName(l->getFirstValue());
        if (!name.isEmpty())
          EXPECT_EQ(merged.getFilterExpression(name), l->getSecondString());
      }
      EXPECT_EQ(filter->recordBytes(), before);
    }
  }
  std::printf("level filter tables %d, filters %d, stored texts %d\n", tables, filters, texts);
}

namespace
{
// A name and group filter of the fixture's table, with levels to test.
class NameAndGroupFilter : public LevelFilterClass
{
protected:
  OdDgLevelNameAndGroupFilterPtr filter;
  OdDgLevelTablePtr levels;

  void SetUp() override
  {
    LevelFilterClass::SetUp();
    filter = OdDgLevelNameAndGroupFilter::createObject();
    filter->setName(OdString("Grouped"));
    table->add(filter.get());
    levels = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(levels.isNull());
  }

  OdDgLevelTableRecordPtr level(const char* name)
  {
    const OdDgElementId found = levels->getAt(OdString(name));
    if (!found.isNull())
      return OdDgLevelTableRecord::cast(found.openObject().get());
    OdDgLevelTableRecordPtr made = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    const OdDgElementId id = levels->add(made.get());
    return OdDgLevelTableRecord::cast(id.openObject().get());
  }
};
} // namespace

// The filter is a level filter record of the table and tests levels by
// both of its expressions.
TEST_F(NameAndGroupFilter, LevelsPassByNameAndGroup)
{
  EXPECT_TRUE(filter->isKindOf(OdDgLevelFilterTableRecord::desc()));
  EXPECT_EQ(table->getAt(OdString("Grouped")), filter->elementId());
  struct Case
  {
    const char* name;
    const char* group;
    const char* level;
    bool passes;
  };
  const Case cases[] = {
      {"Wall", "", "Walls", true},
      {"Wall", "", "wall", false},
      {"", "\"A\"|\"B\"", "B", true},
      {"", "\"A\"|\"B\"", "AB", false},
      {"", "A|B", "AB", true},
      {"Wall", "\"Wall-1\"|\"Roof\"", "Wall-1", true},
      {"Wall", "\"Wall-1\"|\"Roof\"", "Roof", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.name) + " / " + c.group + " / " + c.level);
    filter->setNameExpression(OdString(c.name));
    ASSERT_TRUE(filter->setFilterExpression(OdString("level-group"), OdString(c.group)));
    EXPECT_EQ(c.passes, filter->filter(level(c.level).get()));
    // What the filter tests is what its record stores.
    EXPECT_EQ(OdString(c.name), filter->getFilterExpression(OdString("level-name")));
  }
  filter->clearNameExpression();
  filter->clearGroupExpression();
  EXPECT_FALSE(filter->hasNameExpression());
  EXPECT_FALSE(filter->hasGroupExpression());
  EXPECT_TRUE(filter->filter(level("Anything").get()));
  EXPECT_FALSE(filter->filter(nullptr));
}

// The group list is edited level by level, and only on a filter open for
// write.
TEST_F(NameAndGroupFilter, TheGroupListIsEditedByLevel)
{
  const OdDgLevelTableRecordPtr a = level("A");
  const OdDgLevelTableRecordPtr b = level("B");
  filter->addGroup(a.get());
  filter->addGroup(a.get());
  filter->addGroup(b.get());
  EXPECT_EQ(OdString("\"A\"|\"B\""), filter->getFilterExpression(OdString("level-group")));
  ASSERT_EQ(2u, filter->getGroupCount());
  OdDgLevelTableRecordPtr second = filter->getGroupLevel(1);
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(b->elementId(), second->elementId());
  EXPECT_TRUE(filter->getGroupLevel(2).isNull());
  filter->addGroup(b.get());
  filter->setFilterExpression(OdString("level-group"), OdString("\"A\"|\"B\"|\"B\""));
  filter->removeGroup(b.get());
  EXPECT_EQ(OdString("\"A\"|\"B\""), filter->getFilterExpression(OdString("level-group")));
  filter->removeGroupAt(5);
  EXPECT_EQ(2u, filter->getGroupCount());
  filter->removeGroupAt(1);
  filter->removeGroupAt(0);
  EXPECT_FALSE(filter->hasGroupExpression());

  filter->addGroup(a.get());
  filter->setOpenMode(kDgForRead);
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { filter->addGroup(b.get()); }));
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { filter->removeGroupAt(0); }));
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { filter->removeGroup(a.get()); }));
  EXPECT_EQ(OdString("\"A\""), filter->getFilterExpression(OdString("level-group")));
}

