#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelFilter.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"

namespace
{
OdDgLevelFilterMember stored(OdInt32 id, const char* expression, const char* name = "", OdInt32 type = 0)
{
  OdDgLevelFilterMember m;
  m.id = id;
  m.type = type;
  m.name = name;
  m.expression = expression;
  return m;
}
} // namespace

TEST(LevelFilter, DefaultMembersAndIdsThatAreNeverReused)
{
  OdDgLevelFilterTableImpl t;
  t.initDefaultMembers();
  ASSERT_EQ(t.getMemberCount(), 39u);
  EXPECT_EQ(t.members().front().name, OdString("filter-compose"));
  EXPECT_EQ(t.members().front().id, 1);
  EXPECT_EQ(t.members().back().name, OdString("level-locate"));
  EXPECT_EQ(t.members().back().id, 39);
  EXPECT_EQ(t.getMemberName(32), OdString("level-style-name"));
  OdInt32 type = 0;
  ASSERT_TRUE(t.getMemberType("level-style-name", type));
  EXPECT_EQ(type, 4);
  EXPECT_FALSE(t.getMemberType("Level-Name", type));   // exact names

  EXPECT_FALSE(t.addMember("level-name", 5));
  EXPECT_EQ(t.getMemberCount(), 39u);
  EXPECT_EQ(t.nextMemberId(), 40);
  ASSERT_TRUE(t.removeMember("level-attachment-name"));   // id 5
  ASSERT_TRUE(t.addMember("mine", 5));
  EXPECT_EQ(t.members().back().id, 40);
  EXPECT_FALSE(t.removeMember("absent"));
  OdString name;
  EXPECT_FALSE(t.getMember(39, name, type));
  ASSERT_TRUE(t.getMember(38, name, type));
  EXPECT_EQ(name, OdString("mine"));
}

TEST(LevelFilter, RecordsKeepTheirExpressionsByMemberId)
{
  OdDgLevelFilterTableImpl t;
  t.initDefaultMembers();
  OdDgLevelFilterTableRecordImpl r;
  // As read: ids and expressions only.
  r.loadEntries({stored(3, "Walls*"), stored(7, "1-5"), stored(77, "gone")});
  EXPECT_TRUE(r.getFilterExpression("level-name").isEmpty());
  r.mergeWith(t);
  EXPECT_EQ(r.getFilterExpression("level-name"), OdString("Walls*"));
  EXPECT_EQ(r.getFilterExpression("level-color"), OdString("1-5"));
  EXPECT_EQ(r.getFilterMemberCount(), 39u);
  EXPECT_TRUE(r.expressionsChanged());            // member 77 lost its expression

  OdDgLevelFilterMemberArray out;
  ASSERT_TRUE(r.entriesToWrite(out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].id, 3);
  EXPECT_TRUE(out[0].name.isEmpty());
  EXPECT_EQ(out[0].type, 0);
  EXPECT_FALSE(r.entriesToWrite(out));           // cleared by the write

  // Renaming member 3 keeps the expression; removing it drops it.
  ASSERT_TRUE(t.setMember(2, "renamed", 5));
  r.mergeWith(t);
  EXPECT_EQ(r.getFilterExpression("renamed"), OdString("Walls*"));
  EXPECT_FALSE(r.expressionsChanged());
  ASSERT_TRUE(t.removeMember("renamed"));
  r.mergeWith(t);
  EXPECT_TRUE(r.expressionsChanged());
  EXPECT_EQ(r.getFilterMemberCount(), 38u);

  // Expression setters by index and by name.
  EXPECT_FALSE(r.setFilterExpressionAt(38, "x"));
  EXPECT_TRUE(r.setFilterExpression("level-frozen", "1"));
  EXPECT_FALSE(r.setFilterExpression("nothing", "1"));
  EXPECT_TRUE(r.getFilterExpressionAt(99).isEmpty());
  EXPECT_EQ(r.getFilterMemberType(99), 0);

  // Without any expression no member linkage is written.
  OdDgLevelFilterTableRecordImpl empty;
  empty.mergeWith(t);
  empty.setFilterExpressionAt(0, "");
  ASSERT_TRUE(empty.entriesToWrite(out));
  EXPECT_TRUE(out.empty());
}

TEST(LevelFilter, StoredMembersSetTheNextId)
{
  OdDgLevelFilterTableImpl t;
  OdDgLevelFilterMemberArray list;
  for (OdInt32 id = 1; id <= 39; ++id)
    list.push_back(stored(id, "", "m", 2));
  list.push_back(stored(45, "", "n", 2));
  t.loadMembers(list);
  EXPECT_EQ(t.nextMemberId(), 46);
  EXPECT_FALSE(t.membersChanged());
  OdDgLevelFilterMemberArray out;
  EXPECT_FALSE(t.membersToWrite(out));
  // An id at the top of the range does not wrap the next id around.
  t.loadMembers({stored(0x7FFFFFFF, "", "top", 2)});
  EXPECT_EQ(t.nextMemberId(), 46);
}

TEST(LevelFilter, Fields)
{
  OdDgLevelFilterTableRecordImpl r;
  EXPECT_EQ(r.getFilterWord(), 1);
  r.setFilterWord(0);
  EXPECT_EQ(r.getFilterWord(), 1);
  r.setFilterFlag(true);
  r.setEntryId(9);
  OdDgByteArray out;
  r.writeFields(out);
  ASSERT_EQ(out.size(), 16u);
  OdDgLevelFilterTableRecordImpl back;
  back.readFields(out.data(), out.size());
  EXPECT_EQ(back.getEntryId(), 9u);
  EXPECT_EQ(back.getLinkedFilterEntryId(), 0xFFFFFFFFu);
  EXPECT_TRUE(back.getFilterFlag());
  OdDgByteArray again;
  back.writeFields(again);
  EXPECT_EQ(again, out);
  OdDgLevelFilterTableRecordImpl shortRecord;
  EXPECT_THROW(shortRecord.readFields(out.data(), 13), OdError);

  OdDgLevelFilterTableImpl t;
  const OdUInt8 onlyWords[] = {5, 0, 0, 0};
  t.readFields(onlyWords, 4);
  EXPECT_EQ(t.getTableValue(), 0xFFFFFFFFu);
  const OdUInt8 full[] = {5, 0, 0, 0, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0};
  t.readFields(full, sizeof(full));
  EXPECT_EQ(t.getTableValue(), 0x12345678u);
  t.writeFields(out);
  EXPECT_EQ(out, OdDgByteArray(full, full + sizeof(full)));
  EXPECT_THROW(t.readFields(full, 6), OdError);
}

namespace
{
// A filter record with the standard members.
OdDgLevelFilterTableRecordImpl standardRecord()
{
  OdDgLevelFilterTableImpl table;
  table.initDefaultMembers();
  OdDgLevelFilterTableRecordImpl record;
  record.mergeWith(table);
  return record;
}

std::vector<OdString> names(std::initializer_list<const char*> list)
{
  std::vector<OdString> out;
  for (const char* n : list)
    out.push_back(OdString(n));
  return out;
}
} // namespace

TEST(LevelNameAndGroupFilter, GroupNamesAreTheQuotedTexts)
{
  struct Case
  {
    const char* expression;
    std::vector<OdString> names;
  };
  const Case cases[] = {
    {"\"A\"|\"B\"", names({"A", "B"})},
    {"x\"A\"y\"B", names({"A"})},          // the last quote has no partner
    {"\"\"|\"C\"", names({"C"})},          // an empty name is none
    {"A|B", names({})},
    {"", names({})},
    {"\" Wall 1 \"  ,\"roof\"", names({" Wall 1 ", "roof"})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.names, odDgLevelGroupNames(OdString(c.expression))) << c.expression;
  EXPECT_EQ(OdString("\"A\"|\"B\""), odDgLevelGroupExpression(names({"A", "B"})));
  EXPECT_EQ(OdString(), odDgLevelGroupExpression({}));
}

TEST(LevelNameAndGroupFilter, NameAndGroupCriteria)
{
  struct Case
  {
    const char* name;
    const char* group;
    const char* level;
    bool passes;
  };
  const Case cases[] = {
    {"Wall", "", "Wall", true},       {"Wall", "", "Walls", true},   {"Wall", "", "OldWall", true},
    {"Wall", "", "wall", false},      {"Wall", "", "WALL", false},   {"A*", "", "xA*y", true},
    {"A*", "", "AB", false},          {"", "\"A\"|\"B\"", "A", true}, {"", "\"A\"|\"B\"", "B", true},
    {"", "\"A\"|\"B\"", "AB", false}, {"", "\"A\"|\"B\"", "a", false}, {"", "A|B", "anything", true},
    {"Wall", "\"Wall-1\"|\"Roof\"", "Wall-1", true}, {"Wall", "\"Wall-1\"|\"Roof\"", "Roof", false},
    {"Wall", "\"Wall-1\"|\"Roof\"", "Wall", false},  {"", "", "", true},
  };
  for (const Case& c : cases)
  {
    OdDgLevelFilterTableRecordImpl record = standardRecord();
    OdDgLevelNameAndGroupCriteria f(record);
    f.setNameExpression(OdString(c.name));
    ASSERT_TRUE(record.setFilterExpression(OdString("level-group"), OdString(c.group)));
    EXPECT_EQ(c.passes, f.filter(OdString(c.level))) << c.name << " / " << c.group << " / " << c.level;
  }
  // Without the members there is nothing to test against.
  OdDgLevelFilterTableRecordImpl bare;
  OdDgLevelNameAndGroupCriteria none(bare);
  none.setNameExpression(OdString("Wall"));
  EXPECT_FALSE(none.hasNameExpression());
  EXPECT_TRUE(none.filter(OdString("Roof")));
  EXPECT_FALSE(none.filter(static_cast<const OdDgElement*>(nullptr)));
}

TEST(LevelNameAndGroupFilter, EditingTheGroupList)
{
  OdDgLevelFilterTableRecordImpl record = standardRecord();
  OdDgLevelNameAndGroupCriteria f(record);
  EXPECT_FALSE(f.hasGroupExpression());
  f.addGroup(OdString("A"));
  f.addGroup(OdString("A"));
  f.addGroup(OdString("B"));
  EXPECT_EQ(OdString("\"A\"|\"B\""), record.getFilterExpression(OdString("level-group")));
  EXPECT_EQ(2u, f.getGroupCount());
  EXPECT_EQ(OdString("B"), f.getGroupName(1));
  EXPECT_EQ(OdString(), f.getGroupName(2));
  f.removeGroupAt(5);
  EXPECT_EQ(2u, f.getGroupCount());
  f.removeGroupAt(0);
  EXPECT_EQ(OdString("\"B\""), record.getFilterExpression(OdString("level-group")));
  f.removeGroupAt(0);
  EXPECT_FALSE(f.hasGroupExpression());

  // Writing back drops what lies outside the quotes; the first of equal
  // names goes.
  record.setFilterExpression(OdString("level-group"), OdString("x\"A\" | \"B\"\"B\""));
  f.removeGroup(OdString("B"));
  EXPECT_EQ(OdString("\"A\"|\"B\""), record.getFilterExpression(OdString("level-group")));
  f.removeGroup(OdString("C"));
  EXPECT_EQ(OdString("\"A\"|\"B\""), record.getFilterExpression(OdString("level-group")));
  f.clearGroupExpression();
  EXPECT_FALSE(f.hasGroupExpression());
  f.setNameExpression(OdString("x"));
  EXPECT_TRUE(f.hasNameExpression());
  f.clearNameExpression();
  EXPECT_FALSE(f.hasNameExpression());
}

TEST(LevelNameAndGroupFilter, GroupLevelsAreFoundInTheDatabase)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgLevelFilterTableRecordImpl record = standardRecord();
  OdDgLevelNameAndGroupCriteria f(record);
  f.addGroup(OdString("Default"));
  f.addGroup(OdString("Missing"));
  const OdDgElementId level = db->getLevelTable()->getAt(OdString("Default"));
  ASSERT_FALSE(level.isNull());
  EXPECT_EQ(level, f.getGroupLevelId(0, db.get()));
  EXPECT_TRUE(f.getGroupLevelId(1, db.get()).isNull());
  EXPECT_TRUE(f.getGroupLevelId(2, db.get()).isNull());
  EXPECT_TRUE(f.getGroupLevelId(0, nullptr).isNull());
  // A level record passes by its name.
  EXPECT_TRUE(f.filter(level.openObject().get()));

  // The level itself, opened as asked; the same misses give null.
  OdDgLevelTableRecordPtr read = f.getGroupLevel(0, db.get(), kDgOpenForRead);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->elementId(), level);
  OdDgLevelTableRecordPtr written = f.getGroupLevel(0, db.get(), kDgOpenForWrite);
  ASSERT_FALSE(written.isNull());
  written->setDescription(OdString("grouped"));
  EXPECT_EQ(OdDgLevelTableRecord::cast(level.openObject().get())->getDescription(), OdString("grouped"));
  for (OdUInt32 index : {1u, 2u, 100u})
    EXPECT_TRUE(f.getGroupLevel(index, db.get(), kDgOpenForRead).isNull()) << index;
  EXPECT_TRUE(f.getGroupLevel(0, nullptr, kDgOpenForRead).isNull());
}
