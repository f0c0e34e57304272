/*
 * Checks the fixed fields of the level-mask index table and its records, and the cache that
 * answers look-ups by name and by index. The field test works on raw bytes and needs no database.
 * The cache test builds a table in a database and queries before and after it grows: the answers
 * gathered earlier hold until markStale is called.
 */
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelMaskIndex.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"

TEST(LevelMaskIndex, FieldsRoundTrip)
{
  // Only bytes 4 to 7 survive the round trip; the write puts zeros where the 9s and 1, 2, 3, 4
  // stood.
  const OdUInt8 d[] = {9, 9, 9, 9, 7, 0, 0, 0, 1, 2, 3, 4};
  OdDgLevelMaskIndexTableImpl t;
  t.readFields(d, sizeof(d));
  EXPECT_EQ(t.getMaxIndex(), 7u);
  OdDgByteArray out;
  t.writeFields(out);
  EXPECT_EQ(out, (OdDgByteArray{0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_THROW(t.readFields(d, 11), OdError);
  EXPECT_EQ(t.getMaxIndex(), 7u);

  OdDgLevelMaskIndexRecordFields r;
  const OdUInt8 rd[16] = {5};
  r.read(rd, 16);
  EXPECT_EQ(r.index, 5u);
  r.write(out);
  EXPECT_EQ(out.size(), 16u);
  EXPECT_THROW(r.read(rd, 15), OdError);
}

TEST(LevelMaskIndex, CacheKeysNamesInUpperCase)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // Records that carry their index where table records keep the entry id.
  OdDgElementPtr table = odDgCreateTable(19);
  // The table goes in first, because add passes its element id along with each record.
  db->addElement(table.get(), 0);
  auto add = [&](const char* name, OdUInt32 index) {
    OdDgElementPtr rec = odDgCreateLevelRecord(OdString(name), index);
    db->addElement(rec.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), rec.get());
  };
  add("Walls", 1);
  add("Doors", 2);
  OdDgLevelMaskIndexCache cache;
  EXPECT_EQ(cache.getIndex(*table, "WALLS"), 1u);
  EXPECT_EQ(cache.getIndex(*table, "doors"), 2u);
  EXPECT_EQ(cache.getIndex(*table, "Roof"), 0u);
  OdString name("untouched");
  EXPECT_FALSE(cache.getNameAtIndex(*table, 3, name));
  EXPECT_EQ(name, OdString("untouched"));
  ASSERT_TRUE(cache.getNameAtIndex(*table, 2, name));
  EXPECT_EQ(name, OdString("Doors"));
  add("Roof", 3);
  EXPECT_EQ(cache.getIndex(*table, "Roof"), 0u);   // until it is marked stale
  cache.markStale();
  EXPECT_EQ(cache.getIndex(*table, "roof"), 3u);
}
