#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "environment/DgEnvironmentMapTable.h"
#include "environment/DgEnvironmentMapXml.h"
#include "extensions/DgExtensionClasses.h"

namespace
{
std::string scratchPath(const char* name)
{
  return "/tmp/vt_dgn_environment_map_files_" + std::to_string(getpid()) + "_" + name;
}

class EnvironmentMapFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no V8 test data";
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

// The environment map tables among the database's non-model elements.
std::vector<OdDgEnvironmentMapTablePtr> tablesOf(OdDgDatabase& db)
{
  std::vector<OdDgEnvironmentMapTablePtr> out;
  for (const OdDgElementId& id : db.nonModelElementIds())
    if (OdDgEnvironmentMapTablePtr t = OdDgEnvironmentMapTable::cast(id.openObject().get()))
      out.push_back(t);
  return out;
}
} // namespace

// The counts the records themselves give: every entry X-attribute of every
// table whose document reads is an entry, under the name its document holds.
TEST_F(EnvironmentMapFiles, EveryTableGivesTheEntriesItsRecordsHold)
{
  int tables = 0, entries = 0, databaseTables = 0;
  std::map<OdString, int> names;
  // The documents as stored; the fuzz seeds hold these same five.
  std::set<OdString> documents;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    const std::vector<OdDgEnvironmentMapTablePtr> found = tablesOf(*db);
    tables += static_cast<int>(found.size());
    if (!found.empty())
    {
      ++databaseTables;
      // The first table read is the database's.
      EXPECT_EQ(db->getEnvironmentMapTable(kDgOpenForRead).get(), found.front().get()) << path;
    }
    for (const OdDgEnvironmentMapTablePtr& t : found)
    {
      const std::vector<OdDgXAttributeEntry> raw = t->getXAttributes(OdDgEnvironmentMapTable::kEntryHandlerId);
      std::vector<OdString> expected;
      for (const OdDgXAttributeEntry& x : raw)
      {
        OdDgEnvironmentMapEntry e;
        documents.insert(odDgReadXmlXAttributeText(x.data));
        if (parseEnvironmentMapXml(odDgReadXmlXAttributeText(x.data), e))
          expected.push_back(e.getName());
      }
      ASSERT_EQ(t->getEnvironmentMapCount(), expected.size()) << path;
      EXPECT_EQ(t->getKeptXAttributeCount(), raw.size() - expected.size()) << path;
      for (OdUInt32 i = 0; i < t->getEnvironmentMapCount(); ++i)
      {
        EXPECT_EQ(t->getEnvironmentMapAt(i).getName(), expected[i]) << path;
        ++names[expected[i]];
      }
      entries += static_cast<int>(t->getEnvironmentMapCount());
      EXPECT_FALSE(t->isChanged()) << path;
    }
  });
  EXPECT_EQ(tables, 28);
  EXPECT_EQ(databaseTables, 28);
  EXPECT_EQ(entries, 33);
  EXPECT_EQ(names[OdString(L"Untitled")], 27);
  EXPECT_EQ(names[OdString(L"Modeling")], 6);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(documents.size(), 5u);
}

// A table nobody changed is written with exactly the X-attributes it was
// read with; a written document reads back as the entry it came from.
TEST_F(EnvironmentMapFiles, UnchangedTablesSaveByteIdentically)
{
  int compared = 0;
  const std::string path = scratchPath("resave.dgn");
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& source) {
    OdDgEnvironmentMapTablePtr t = db->getEnvironmentMapTable(kDgOpenForRead);
    if (t.isNull())
      return;
    // Asked for its entries, it is still unchanged.
    const OdUInt32 count = t->getEnvironmentMapCount();
    for (OdUInt32 i = 0; i < count; ++i)
    {
      const OdDgEnvironmentMapEntry e = t->getEnvironmentMapAt(i);
      OdDgEnvironmentMapEntry back;
      ASSERT_TRUE(parseEnvironmentMapXml(writeEnvironmentMapXml(e), back));
      EXPECT_EQ(writeEnvironmentMapXml(back), writeEnvironmentMapXml(e)) << source;
    }
    const OdDgByteArray set = t->xAttributeSet();
    const OdDgByteArray record = t->recordBytes();
    const OdUInt64 handle = t->elementId().getHandle();
    db->writeFile(OdString(path.c_str()));
    OdDgDatabasePtr again = services->createDatabase();
    again->readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    OdDgEnvironmentMapTablePtr t2 = again->getEnvironmentMapTable(kDgOpenForRead);
    ASSERT_FALSE(t2.isNull()) << source;
    EXPECT_EQ(t2->elementId().getHandle(), handle) << source;
    EXPECT_EQ(t2->xAttributeSet(), set) << source;
    EXPECT_EQ(t2->recordBytes(), record) << source;
    EXPECT_EQ(t2->getEnvironmentMapCount(), count) << source;
    EXPECT_FALSE(t2->isChanged()) << source;
    ++compared;
  });
  EXPECT_EQ(compared, 28);
}
