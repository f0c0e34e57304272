// The row, column, fill, symbology and edge-run records of the test
// drawing's text table read through their schemas against the table
// prototype's stored layouts, and written back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "texttables/DgTableSchemas.h"
#include "SchemaFileFixtures.h"

using namespace schematest;

namespace
{
// The prototype's stored layout of that class name, as the schemas see it.
struct Layouts
{
  // Gives the tests the layout id by which they fetch the records, and the item count.
  OdDgPrototypeSchema schema;
  // Holds that one layout under the drawing prototype's own index; the tests turn it into an
  // element for each read and write.
  OdDgTablePrototypeData prototype;
};

// Returns false when the prototype stores no layout of that name, so callers assert on the result
// before using out. The index is taken over from the element because a record naming another
// prototype is refused when it is read through named values.
bool layoutOf(const OdDgElement& prototype, const OdString& name, Layouts& out)
{
  if (!storedLayout(prototype, name, out.schema))
    return false;
  out.prototype = prototypeWith(odDgPrototypeIndex(prototype), {out.schema});
  return true;
}
} // namespace

// Rows cannot take the fixed record here, because the extra item makes checkPrototype() fail. They
// are read and written as named values instead, so this test compares the head and the re-read
// fields rather than whole records.
TEST_F(TableSchemaFiles, RowRecordsReadThroughTheirLongerLayout)
{
  Layouts rows;
  ASSERT_TRUE(layoutOf(*prototype, L"RowData", rows));
  EXPECT_EQ(3, rows.schema.getId());
  // A fifth item beyond the standard four: the named values.
  ASSERT_EQ(5u, rows.schema.getItemCount());
  const std::vector<OdBinaryData> records = tableRecords(rows.schema.getId());
  ASSERT_EQ(11u, records.size());
  // Eleven records with indices from 0 to 10 that leave no slot false must hold each index exactly
  // once, whatever order they are stored in.
  std::vector<bool> seen(11, false);
  for (const OdBinaryData& stored : records)
  {
    // The fixed row record is 38 bytes: 21 of head, 4 of null flags, 4 of index, 1 of lock and 8
    // of height. The fifth item accounts for the other 8, giving 46.
    ASSERT_EQ(46u, stored.size());
    OdDgRowTableElementSchemaPtr r = OdDgRowTableElementSchema::createObject();
    EXPECT_FALSE(r->checkPrototype(schematest::prototypeElementOf(rows.prototype)));
    ASSERT_TRUE(r->readData(schematest::prototypeElementOf(rows.prototype), stored));
    // These two must be assertions, not expectations: the index is used on the vector right after
    // them.
    ASSERT_GE(r->getIndex(), 0);
    ASSERT_LT(r->getIndex(), 11);
    seen[r->getIndex()] = true;
    EXPECT_NEAR(52.9166667, r->getHeight(), 1e-6);
    EXPECT_FALSE(r->getHeightLock());
    EXPECT_EQ(0xFFFFFFFAu, r->getNullFlags());
    EXPECT_EQ(3, r->getSchemaId());
    EXPECT_EQ(7u, r->getHeaderWord2());

    // Written back through the same layout: the same length and head, and
    // the same row when read again.
    ASSERT_TRUE(r->applyPrototype(schematest::prototypeElementOf(rows.prototype)));
    // False means that applyPrototype() chose the named values, which is what keeps the written
    // record at 46 bytes instead of 38.
    EXPECT_FALSE(r->isFixedLayout());
    const OdBinaryData written = r->getData();
    ASSERT_EQ(stored.size(), written.size());
    // The first 25 bytes are the 21-byte head and the 4-byte null-flags word. The values behind
    // them are checked by reading the written record again.
    EXPECT_EQ(std::vector<OdUInt8>(stored.getPtr(), stored.getPtr() + 25),
              std::vector<OdUInt8>(written.getPtr(), written.getPtr() + 25));
    OdDgRowTableElementSchemaPtr again = OdDgRowTableElementSchema::createObject();
    ASSERT_TRUE(again->readData(schematest::prototypeElementOf(rows.prototype), written));
    EXPECT_EQ(r->getIndex(), again->getIndex());
    EXPECT_EQ(r->getHeight(), again->getHeight());
    EXPECT_EQ(r->getHeightLock(), again->getHeightLock());
    // The fixed row record has no place for this value, so finding it shows that the longer layout
    // survived the write.
    EXPECT_TRUE(again->hasProperty(L"FixedMinimumHeight"));
  }
  EXPECT_EQ(std::vector<bool>(11, true), seen);
}

// The stored column layout is the standard one, so read and write both use the fixed record and
// the result can be compared whole. Its 38 bytes divide up like those of a fixed row, with the
// width in place of the height.
TEST_F(TableSchemaFiles, ColumnRecordsWriteBackByteForByte)
{
  Layouts columns;
  ASSERT_TRUE(layoutOf(*prototype, L"ColumnData", columns));
  EXPECT_EQ(4, columns.schema.getId());
  const std::vector<OdBinaryData> records = tableRecords(columns.schema.getId());
  ASSERT_EQ(2u, records.size());
  // Filled by column index, not by the order of the records. A column that never turned up would
  // leave 0.0 and fail the width checks below.
  std::vector<double> widths(2, 0.0);
  for (const OdBinaryData& stored : records)
  {
    ASSERT_EQ(38u, stored.size());
    OdDgColumnTableElementSchemaPtr c = OdDgColumnTableElementSchema::createObject();
    EXPECT_TRUE(c->checkPrototype(schematest::prototypeElementOf(columns.prototype)));
    ASSERT_TRUE(c->readData(schematest::prototypeElementOf(columns.prototype), stored));
    ASSERT_GE(c->getIndex(), 0);
    ASSERT_LT(c->getIndex(), 2);
    widths[c->getIndex()] = c->getWidth();
    EXPECT_FALSE(c->getWidthLock());
    ASSERT_TRUE(c->applyPrototype(schematest::prototypeElementOf(columns.prototype)));
    EXPECT_TRUE(c->isFixedLayout());
    EXPECT_EQ(vec(stored), vec(c->getData()));
  }
  EXPECT_NEAR(282.2222222, widths[0], 1e-6);
  EXPECT_NEAR(359.8333333, widths[1], 1e-6);
}

// A prototype can store the merge layout while the table holds no record of it, so the layout must
// be found before the empty record list means anything.
TEST_F(TableSchemaFiles, TheTableHasNoMergedRanges)
{
  Layouts merges;
  ASSERT_TRUE(layoutOf(*prototype, L"MergeData", merges));
  EXPECT_EQ(7, merges.schema.getId());
  // The stored layout is the standard one: a merge would take the fixed road.
  EXPECT_TRUE(OdDgMergeDataTableElementSchema::createObject()->checkPrototype(schematest::prototypeElementOf(merges.prototype)));
  EXPECT_TRUE(tableRecords(merges.schema.getId()).empty());
}

TEST_F(TableSchemaFiles, FillSymbologyAndEdgeRunRecordsWriteBackByteForByte)
{
  const struct
  {
    const wchar_t* name;
    // The id of the layout in this drawing's prototype, which differs from the id a new schema
    // starts with: a fill is 2 here, but 4 when freshly created.
    OdUInt16 id;
    std::size_t count;
    // Fill: 21 of head plus 3 words is 33. Symbology: 21 plus 5 words and the visible byte is 42.
    // Edge run: 21 plus 6 words is 45. The null flags count as one of the words.
    OdUInt32 size;
    // Makes a new schema for each record, so no value read from one record can help the next one
    // to pass.
    std::function<OdDgPrototypeBasedElementSchemaPtr()> make;
  } kinds[] = {
    {L"Fill", 2, 1, 33, [] { return OdDgFillTableElementSchema::createObject(); }},
    {L"Symbology", 5, 2, 42, [] { return OdDgSymbologyTableElementSchema::createObject(); }},
    {L"EdgeRun", 1, 15, 45, [] { return OdDgEdgeRunTableElementSchema::createObject(); }},
  };
  for (const auto& k : kinds)
  {
    Layouts layouts;
    ASSERT_TRUE(layoutOf(*prototype, k.name, layouts));
    EXPECT_EQ(k.id, layouts.schema.getId());
    const std::vector<OdBinaryData> records = tableRecords(k.id);
    ASSERT_EQ(k.count, records.size());
    for (const OdBinaryData& stored : records)
    {
      EXPECT_EQ(k.size, stored.size());
      OdDgPrototypeBasedElementSchemaPtr s = k.make();
      EXPECT_TRUE(s->checkPrototype(schematest::prototypeElementOf(layouts.prototype)));
      ASSERT_TRUE(s->readData(schematest::prototypeElementOf(layouts.prototype), stored));
      ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(layouts.prototype)));
      EXPECT_EQ(vec(stored), vec(s->getData()));
    }
  }
}

// The byte comparison above would also pass if two fields were swapped in the same way on reading
// and writing; this test pins the meaning of the fields by their values.
TEST_F(TableSchemaFiles, FillSymbologyAndEdgeRunValues)
{
  Layouts fills, symbologies, runs;
  ASSERT_TRUE(layoutOf(*prototype, L"Fill", fills));
  ASSERT_TRUE(layoutOf(*prototype, L"Symbology", symbologies));
  ASSERT_TRUE(layoutOf(*prototype, L"EdgeRun", runs));

  for (const OdBinaryData& stored : tableRecords(fills.schema.getId()))
  {
    OdDgFillTableElementSchemaPtr f = OdDgFillTableElementSchema::createObject();
    ASSERT_TRUE(f->readData(schematest::prototypeElementOf(fills.prototype), stored));
    EXPECT_EQ(1, f->getKey());
    EXPECT_EQ(256, f->getColor());
  }

  int visible = 0, invisible = 0;
  for (const OdBinaryData& stored : tableRecords(symbologies.schema.getId()))
  {
    OdDgSymbologyTableElementSchemaPtr s = OdDgSymbologyTableElementSchema::createObject();
    ASSERT_TRUE(s->readData(schematest::prototypeElementOf(symbologies.prototype), stored));
    EXPECT_FALSE(s->getColorAbsent());
    EXPECT_FALSE(s->getLineStyleAbsent());
    EXPECT_FALSE(s->getWeightAbsent());
    // The key tells the two symbologies apart, so their order in the file does not matter. The
    // counters after the loop make sure that both were met.
    if (s->getKey() == 0)
    {
      ++visible;
      EXPECT_TRUE(s->getVisible());
      EXPECT_EQ(-1, s->getColor());
      EXPECT_EQ(0x7FFFFFFF, s->getLineStyle());
      EXPECT_EQ(-1, s->getWeight());
    }
    else
    {
      ++invisible;
      EXPECT_EQ(1, s->getKey());
      EXPECT_FALSE(s->getVisible());
      EXPECT_EQ(1008, s->getColor());
    }
  }
  EXPECT_EQ(1, visible);
  EXPECT_EQ(1, invisible);

  // Every run uses the invisible key 1; the first line of each direction
  // has no host.
  int hostless = 0, onColumns = 0;
  for (const OdBinaryData& stored : tableRecords(runs.schema.getId()))
  {
    OdDgEdgeRunTableElementSchemaPtr e = OdDgEdgeRunTableElementSchema::createObject();
    ASSERT_TRUE(e->readData(schematest::prototypeElementOf(runs.prototype), stored));
    EXPECT_EQ(1, e->getSymbKey());
    EXPECT_FALSE(e->getSymbKeyAbsent());
    EXPECT_GE(e->getHostType(), 0);
    EXPECT_LE(e->getHostType(), 3);
    EXPECT_GE(e->getSpan(), 1);
    // Two runs have no host, and each must lie on a row top or a column left, the outer edges
    // where no earlier row or column exists.
    if (e->getHostAbsent())
    {
      ++hostless;
      EXPECT_TRUE(e->getHostType() == OdDgEdgeRunTableElementSchema::kRowTop ||
                  e->getHostType() == OdDgEdgeRunTableElementSchema::kColumnLeft);
    }
    // Two columns have three vertical lines, and each is a single run from row 0 over all 11 rows.
    // That leaves 12 of the 15 runs on rows, matching the 12 horizontal lines of 11 rows.
    if (e->getHostType() == OdDgEdgeRunTableElementSchema::kColumnLeft ||
        e->getHostType() == OdDgEdgeRunTableElementSchema::kColumnRight)
    {
      ++onColumns;
      EXPECT_EQ(0, e->getRowIndex());
      EXPECT_EQ(11, e->getSpan());
    }
  }
  EXPECT_EQ(2, hostless);
  EXPECT_EQ(3, onColumns);
}
