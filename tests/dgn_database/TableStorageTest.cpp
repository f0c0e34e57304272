// The stored form of table elements (the table's own bytes after its
// component count), the mark of tables filed from a file, table clones and
// the look-ups on a table element.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "record/DgRecordView.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"

namespace
{
using dbtest::FreshDatabase;
typedef std::vector<OdUInt8> Bytes;

// Stores the low byte first, so 96 becomes 0x60, 0x00. The index is unchecked: the vector must
// already reach at + 1.
void putU16(Bytes& b, std::size_t at, OdUInt16 v)
{
  b[at] = static_cast<OdUInt8>(v);
  b[at + 1] = static_cast<OdUInt8>(v >> 8);
}
void putU32(Bytes& b, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<OdUInt8>(v >> (8 * i));
}
// Reads back what putU32 stores. Each byte is widened to 32 unsigned bits before the shift,
// because a plain byte would be promoted to signed int and a top byte of 0x80 or more would not
// fit after shifting by 24.
OdUInt32 getU32(const Bytes& b, std::size_t at)
{
  OdUInt32 v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<OdUInt32>(b[at + i]) << (8 * i);
  return v;
}

// A registered applications table record (type 96, subtype 10, complex)
// with no components and `own` bytes of its own after the component count.
Bytes tableRecord(const Bytes& own)
{
  Bytes r(40, 0);
  putU16(r, 4, 96);
  putU16(r, 6, OdDgRecord::kComplexFlag);
  putU32(r, 16, 10);
  r.insert(r.end(), own.begin(), own.end());
  // Both sizes count 16-bit words without the first four bytes, so they can only be set once the
  // own bytes are in. With no own bytes that is (40 - 4) / 2 = 18; with four it is 20.
  putU32(r, 8, static_cast<OdUInt32>((r.size() - 4) / 2));
  putU32(r, 12, static_cast<OdUInt32>((r.size() - 4) / 2));
  return r;
}

Bytes written(const OdDgElement& e)
{
  Bytes out;
  e.writeRecord(out);
  return out;
}
} // namespace

// Each test gets its own fixture object, so elements added, erased or marked in one test do not
// reach the next.
class TableStorage : public FreshDatabase
{
};

// Four own bytes are the threshold: from there on the record must come back byte for byte, odd
// lengths of words such as six bytes included. Below it the own bytes are dropped, so 0xAB, 0xCD
// comes back as four zero bytes.
TEST_F(TableStorage, ATableWritesItsOwnBytesAsReadOnlyWhenTheyHoldAWholeWord)
{
  const struct
  {
    const char* name;
    Bytes own;
    bool kept;
  } cases[] = {{"none", {}, false},
               {"two bytes", {0xAB, 0xCD}, false},
               {"four bytes", {1, 2, 3, 4}, true},
               {"six bytes", {9, 8, 7, 6, 5, 4}, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Bytes record = tableRecord(c.own);
    OdDgElementPtr table = odDgCreateElementFromRecord(record);
    ASSERT_NE(dynamic_cast<OdDgTable*>(table.get()), nullptr);
    const Bytes out = written(*table);
    if (c.kept)
    {
      EXPECT_EQ(out, record);
      continue;
    }
    // One 32-bit 0 after the component count, and sizes that say so.
    ASSERT_EQ(out.size(), 44u);
    // Only the first four bytes are compared with the input, since the size fields after them
    // change: the empty case goes from 18 words to 20.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes(record.begin(), record.begin() + 4));
    // Offset 36 is the component count, the last field of the 40-byte head; the replacing word
    // follows it at 40.
    EXPECT_EQ(getU32(out, 36), 0u);
    EXPECT_EQ(getU32(out, 40), 0u);
    EXPECT_EQ(OdDgRecordView(out).recordSize(), 44u);
    EXPECT_EQ(OdDgRecordView(out).attributeStart(), 44u);
    // What is written reads as a table again and writes the same bytes.
    OdDgElementPtr back = odDgCreateElementFromRecord(out);
    EXPECT_EQ(written(*back), out);
  }
}

TEST_F(TableStorage, LinkagesFollowTheWordThatReplacesShortOwnBytes)
{
  for (const Bytes& own : {Bytes{}, Bytes{0x11, 0x22}, Bytes{1, 2, 3, 4}})
  {
    SCOPED_TRACE(own.size());
    OdDgElementPtr table = odDgCreateElementFromRecord(tableRecord(own));
    table->setStringLinkageText(1, OdString("Apps"));
    const Bytes out = written(*table);
    const OdDgRecordView view(out);
    // All three cases give 44: none and two bytes are raised to the four-byte minimum, and four
    // bytes already meet it. A linkage starting earlier would overlap the table's own word.
    EXPECT_EQ(view.attributeStart(), 40u + std::max<std::size_t>(own.size(), 4));
    EXPECT_EQ(view.recordSize(), out.size());
    if (own.size() >= 4)
      EXPECT_EQ(Bytes(out.begin() + 40, out.begin() + 44), own);
    OdDgElementPtr back = odDgCreateElementFromRecord(out);
    EXPECT_EQ(back->getStringLinkageText(1), OdString("Apps"));
  }
}

TEST_F(TableStorage, TablesOfRealDrawingsWriteTheirBytesUnchangedAndAreMarkedFiled)
{
  if (dbtest::v8TestFiles().empty())
    GTEST_SKIP() << "no V8 test data";
  int tables = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& read, const std::string& path) {
    SCOPED_TRACE(path);
    for (const OdDgElementId& id : read->nonModelElementIds())
    {
      // Erased or unloaded ids are not opened. They yield a null pointer, which the cast below
      // passes on as null, so they are skipped like elements that are no tables.
      OdDgElementPtr e = id.isErased() || !id.isLoaded() ? OdDgElementPtr() : id.openObject();
      const OdDgTable* table = dynamic_cast<const OdDgTable*>(e.get());
      if (!table)
        continue;
      ++tables;
      EXPECT_TRUE(table->isMarkedLoaded());
      const Bytes& stored = table->recordBytes();
      const OdDgRecordView view(stored);
      const std::size_t start = view.childCountOffset() + 4;
      // Only tables with at least one whole 32-bit word of their own are compared, because a
      // shorter rest is replaced on writing and would differ from the stored bytes.
      if (view.fieldsEnd() >= start + 4)
        EXPECT_EQ(written(*table), stored) << "table of subtype " << table->recordSubType();
    }
  });
  // Without this the test would pass even if the walk had met no table.
  EXPECT_GT(tables, 0);
}

TEST_F(TableStorage, TablesReadBackFromASavedDrawingAreMarkedAndWriteAsRead)
{
  // The process id keeps test programs running side by side from sharing the file.
  const std::string path = "/tmp/vt_dgn_tables_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  // Removed before the first check, so a failing one leaves no file behind.
  std::remove(path.c_str());
  int tables = 0;
  for (const OdDgElementId& id : back->nonModelElementIds())
  {
    OdDgElementPtr e = id.isErased() ? OdDgElementPtr() : id.openObject();
    const OdDgTable* table = dynamic_cast<const OdDgTable*>(e.get());
    if (!table)
      continue;
    SCOPED_TRACE(table->recordSubType());
    ++tables;
    EXPECT_TRUE(table->isMarkedLoaded());
    // No minimum length is asked for here, since this file comes from the library's own writer.
    EXPECT_EQ(written(*table), table->recordBytes());
  }
  EXPECT_GT(tables, 0);
  OdDgElementPtr levels = back->getLevelTable();
  EXPECT_TRUE(dynamic_cast<const OdDgTable*>(levels.get())->isMarkedLoaded());
}

TEST_F(TableStorage, OnlyTablesTheLoaderFiledAreMarked)
{
  OdDgElementPtr levels = db->getLevelTable();
  const OdDgTable* table = dynamic_cast<const OdDgTable*>(levels.get());
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->isMarkedLoaded());
  OdDgElementPtr made = odDgCreateTable(10);
  EXPECT_FALSE(dynamic_cast<OdDgTable*>(made.get())->isMarkedLoaded());
  // Marking by hand shows that the two false results above come from the tables' state, not from a
  // mark that can't be set.
  odDgTableMarkLoaded(made.get());
  EXPECT_TRUE(dynamic_cast<OdDgTable*>(made.get())->isMarkedLoaded());
  // Elements that are no tables, and none, are passed over.
  odDgTableMarkLoaded(nullptr);
  // Nothing is expected afterwards: these calls pass by returning normally.
  OdDgElementPtr level = odDgCreateLevelRecord(OdString("L"), 3);
  odDgTableMarkLoaded(level.get());
}

namespace
{
// A level table of its own in the database holding levels "A" (entry id 1)
// and "B" (2).
OdDgElementPtr levelTable(OdDgDatabase* db)
{
  // The table joins the database first because its element id is handed on as the owner of each
  // level. Appending in the order 1, 2 makes childIds()[0] level "A" and childIds()[1] level "B",
  // which the tests below index by.
  OdDgElementPtr table = odDgCreateTable(1);
  db->addElement(table.get(), 0);
  for (OdUInt32 id : {1u, 2u})
  {
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(id == 1 ? "A" : "B"), id);
    db->addElement(level.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), level.get());
  }
  return table;
}
} // namespace

TEST_F(TableStorage, ACloneIsANewTableListingTheSameRecords)
{
  OdDgElementPtr source = levelTable(db.get());
  OdDgTable* table = dynamic_cast<OdDgTable*>(source.get());
  // Both marks are set on the source so that the false values read from the clone prove they are
  // not carried over.
  odDgTableMarkLoaded(table);
  table->setDatabaseMemberTable(true);

  OdDgElementPtr copy = table->clone();
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->isA(), source->isA());
  const OdDgTable* clone = dynamic_cast<const OdDgTable*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->elementId().isNull());
  EXPECT_TRUE(clone->ownerId().isNull());
  EXPECT_FALSE(clone->isMarkedLoaded());
  EXPECT_FALSE(clone->isDatabaseMemberTable());
  // Stops the test on a mismatch, as the look-ups below are compared by position in this list.
  ASSERT_EQ(clone->childIds(), table->childIds());
  // The records are found through the clone, by name and entry id.
  EXPECT_EQ(clone->getAt(OdString("B")), table->childIds()[1]);
  EXPECT_EQ(clone->getAtEntryId(1), table->childIds()[0]);
  // The clone's stored bytes are the source's but for the element id.
  Bytes a = written(*table), b = written(*clone);
  ASSERT_EQ(a.size(), b.size());
  // The eight id bytes are blanked in both copies, as the source has an id and the clone's is
  // null.
  std::fill(a.begin() + OdDgRecord::kElementIdAt, a.begin() + OdDgRecord::kElementIdAt + 8, 0);
  std::fill(b.begin() + OdDgRecord::kElementIdAt, b.begin() + OdDgRecord::kElementIdAt + 8, 0);
  EXPECT_EQ(a, b);
  // The source keeps its records.
  EXPECT_EQ(table->getRecordCount(), 2u);
}

TEST_F(TableStorage, TheFreeLookUpsFindAnErasedRecordOnlyWhenAskedFor)
{
  OdDgElementPtr table = levelTable(db.get());
  // Taken before the erase, so the expected id does not depend on what the table lists afterwards.
  const OdDgElementId b = table->childIds()[1];
  db->eraseElement(b);
  const struct
  {
    bool getErased;
    OdDgElementId expected;
  } cases[] = {{false, OdDgElementId()}, {true, b}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.getErased);
    EXPECT_EQ(odDgTableGetAt(table.get(), OdString("B"), c.getErased), c.expected);
    EXPECT_EQ(odDgTableGetAtEntryId(table.get(), 2, c.getErased), c.expected);
    // Letter case counts.
    EXPECT_TRUE(odDgTableGetAt(table.get(), OdString("b"), c.getErased).isNull());
  }
  // Called without the last argument: a live record is found by default, even with an erased one
  // beside it.
  EXPECT_EQ(odDgTableGetAt(table.get(), OdString("A")), table->childIds()[0]);
  EXPECT_TRUE(odDgTableGetAt(nullptr, OdString("A"), true).isNull());
}
