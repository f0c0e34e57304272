/*
 * Reads a design file that stores no tables, then checks what the database holds and what a save
 * writes. The bare file is built from raw bytes, read, saved and read back, and handles from
 * before and after are compared. fileTables() tells the tables that came with a file from those
 * the read supplied, so an empty set means the file had none. A table supplied by the read stays
 * out of the saved file while it is empty and goes into it once it has a record.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "DgnFixtures.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"

using namespace dgtest;

namespace
{
// The tables every database keeps resident, whether its file holds them or not.
const OdDgBuiltinTable kResidentTables[] = {kDgLevelTable,         kDgLevelFilterTable, kDgFontTable,
                                            kDgTextStyleTable,     kDgDimStyleTable,    kDgMaterialTable,
                                            kDgMultilineStyleTable, kDgLineStyleTable,  kDgLineStyleDefTable,
                                            kDgRegAppTable};

class ResidentTables : public ::testing::Test
{
protected:
  // Members are destroyed in reverse order, so the module, declared first, is still running when
  // the services are released.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  // A file holding its design file header and nothing of a table.
  std::string writeBare(const std::string& name)
  {
    // One record: type 9, no flags, 10348 bytes, handle 0x10. The count of 1 passed to chunkData()
    // below matches it.
    std::vector<std::vector<OdUInt8>> recs = {record(9, 0, 10348, 0x10)};
    const std::string path = tempPath(name);
    writeV8(path, {}, nullptr, nullptr, {{"$1", stream(chunkData(recs, 1), 16)}});
    return path;
  }

  // The tables a read found in the file (what the read adds itself is left out).
  static std::set<OdUInt64> fileTables(OdDgDatabase& db)
  {
    std::set<OdUInt64> found;
    db.forEachStub([&](OdDgElementStub& stub) {
      // Looks only at an object the stub already holds; the cast of a null pointer gives null, so
      // an unloaded stub is skipped.
      if (OdDgElement* e = dynamic_cast<OdDgElement*>(stub.object.get()))
        if (e->isKindOf(OdDgTable::desc()))
          found.insert(stub.handle);
    });
    return found;
  }
};
} // namespace

TEST_F(ResidentTables, AReadMakesTheTablesAFileLacksResident)
{
  const std::string path = writeBare("resident_bare.dgn");
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  std::set<OdUInt64> handles;
  for (OdDgBuiltinTable which : kResidentTables)
  {
    SCOPED_TRACE(static_cast<int>(which));
    OdDgElementPtr table = db->getBuiltinTable(which, kDgOpenForRead);
    ASSERT_TRUE(table.get());
    ASSERT_FALSE(table->elementId().isNull());
    EXPECT_EQ(table->elementId().database(), db.get());
    EXPECT_NE(table->elementId().getHandle(), 0u);
    // insert() reports false for a handle already in the set, so two table kinds sharing one table
    // fail here.
    EXPECT_TRUE(handles.insert(table->elementId().getHandle()).second);
    // Opened for write it is the same table.
    EXPECT_EQ(db->getBuiltinTable(which, kDgOpenForWrite)->elementId(), table->elementId());
  }
  EXPECT_TRUE(fileTables(*db).empty());

  // Empty, they are not saved: the file read back holds no table either.
  const std::string out = tempPath("resident_bare_back.dgn");
  db->writeFile(OdString(out));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  EXPECT_TRUE(fileTables(*back).empty());
  for (OdDgBuiltinTable which : kResidentTables)
    EXPECT_FALSE(back->getBuiltinTable(which, kDgOpenForRead)->elementId().isNull());
  std::remove(path.c_str());
  std::remove(out.c_str());
}

TEST_F(ResidentTables, ATableGivenRecordsAfterTheReadIsSaved)
{
  const std::string path = writeBare("resident_filled.dgn");
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  OdDgElementPtr levels = db->getBuiltinTable(kDgLevelTable, kDgOpenForWrite);
  // Kept to show after the save that the table was written under the handle it had in this
  // database.
  const OdUInt64 tableHandle = levels->elementId().getHandle();
  OdDgElementPtr level = odDgCreateLevelRecord(OdString("Added"), 70);
  db->addElement(level.get(), 0, levels->elementId());
  odDgAppendTableRecord(levels.get(), level.get());
  const std::string out = tempPath("resident_filled_back.dgn");
  db->writeFile(OdString(out));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  OdDgElementPtr backLevels = back->getBuiltinTable(kDgLevelTable, kDgOpenForRead);
  EXPECT_EQ(backLevels->elementId().getHandle(), tableHandle);
  EXPECT_EQ(fileTables(*back).count(tableHandle), 1u);
  int named = 0;
  // Counts matches instead of stopping at the first, so a record saved twice gives 2 and fails.
  for (const OdDgElementId& id : backLevels->childIds())
    named += odDgTableRecordName(id.openObject().get()) == OdString("Added") ? 1 : 0;
  EXPECT_EQ(named, 1);
  std::remove(path.c_str());
  std::remove(out.c_str());
}
