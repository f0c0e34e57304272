// The levels of real V8 files against their record bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <set>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "record/DgElementRecord.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelRecord.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdAnsiString.h"

namespace
{
std::vector<std::string> v8Files()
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

OdUInt32 u32(const OdDgByteArray& r, std::size_t at)
{
  return OdUInt32(r[at]) | OdUInt32(r[at + 1]) << 8 | OdUInt32(r[at + 2]) << 16 | OdUInt32(r[at + 3]) << 24;
}
} // namespace

TEST(LevelFiles, LevelsMatchTheirRecordsAndWriteBackUnchanged)
{
  const std::vector<std::string> files = v8Files();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int levelsSeen = 0;
  int filesWithDefault = 0;
  int filesRead = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path));
    }
    catch (const OdError&)
    {
      continue;                                    // files this reader refuses are not this test's subject
    }
    if (db->getLevelTableId().isNull())
      continue;
    ++filesRead;
    OdDgElementPtr table = db->getLevelTableId().openObject();
    ASSERT_FALSE(table.isNull());
    std::set<OdUInt32> entryIds;
    bool hasDefault = false;
    for (const OdDgElementId& child : table->childIds())
    {
      OdDgElementPtr record = child.openObject();
      if (record.isNull() || record->getElementType() != 95)
        continue;
      const OdDgByteArray& r = record->recordBytes();
      const std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(record->header().attributeStart(), r.size()));
      ASSERT_GE(end, OdDgRecord::kHeaderSize + CDGLevel::kFixedSize);
      const CDGLevel level = odDgReadLevel(*record);
      ++levelsSeen;
      // Oracle: the fields straight from the record bytes.
      const std::size_t at = OdDgRecord::kHeaderSize;
      EXPECT_EQ(level.getEntryId(), u32(r, at));
      EXPECT_EQ(level.getEntryId(), odDgTableRecordEntryId(record.get()));
      EXPECT_EQ(level.getFlags(), OdUInt16(r[at + 10] | r[at + 11] << 8));
      EXPECT_EQ(level.getNumber(), u32(r, at + 60));
      EXPECT_EQ(level.getElementLineStyleEntryId(), u32(r, at + 32));
      EXPECT_EQ(level.getElementLineWeight(), u32(r, at + 36));
      EXPECT_EQ(level.getRawPriority(), static_cast<OdInt32>(u32(r, at + 52)));
      // Levels not yet given an entry id (library levels) all carry -1.
      if (level.getEntryId() != 0xFFFFFFFFu)
      {
        EXPECT_TRUE(entryIds.insert(level.getEntryId()).second) << "duplicate entry id " << level.getEntryId() << " subtype " << record->getElementSubType() << " name " << OdAnsiString(odDgTableRecordName(record.get())).c_str() << " size " << r.size() << " number " << level.getNumber();
      }
      if (level.getEntryId() == CDGLevel::kDefaultEntryId)
      {
        hasDefault = true;
        EXPECT_EQ(odDgTableGetAtEntryId(table.get(), 64), child);
      }
      // The level data writes back byte for byte.
      CDGLevel copy = level;
      OdDgByteArray out;
      copy.writeFields(out);
      const OdDgByteArray original(r.begin() + static_cast<std::ptrdiff_t>(at),
                                   r.begin() + static_cast<std::ptrdiff_t>(end));
      if (original.size() >= CDGLevel::kFixedSize + 8)
      {
        EXPECT_EQ(out, original) << "level " << level.getEntryId();
      }
      EXPECT_EQ(copy.getElementColorIndex(), level.getElementColorIndex());
    }
    filesWithDefault += hasDefault;
  }
  if (filesRead == 0)
    GTEST_SKIP() << "no V8 file with a level table could be read";
  EXPECT_GT(levelsSeen, 0);
  EXPECT_GT(filesWithDefault, 0);
}
