// The cell records of the test drawing's text table read through the cell
// schema and written back: 22 cells, their texts row by row, alignments,
// margins and fill keys, each written record reading back to the same
// cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cmath>
#include <string>
#include <vector>

#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "extensions/DgNamedControls.h"
#include "module/DgModule.h"
#include "texttables/DgTableSchemas.h"
#include "SchemaFileFixtures.h"

using namespace schematest;

namespace
{
struct Cell
{
  OdInt32 row, column, align, fillKey;
  double left, right;
  std::string text;
};
} // namespace

TEST_F(TableSchemaFiles, TableDataOfTheTableDrawingReadsThroughItsStoredLayout)
{
  OdDgPrototypeSchema tableData;
  ASSERT_TRUE(storedLayout(*prototype, L"TableData", tableData));
  EXPECT_EQ(0, tableData.getId());
  ASSERT_EQ(52u, tableData.getItemCount());
  EXPECT_EQ(101, tableData.getItemAt(0).getType());
  OdDgTablePrototypeData layouts = prototypeWith(odDgPrototypeIndex(*prototype), {tableData});

  OdDgElementPtr table = OdDgElementId(db->getElementId(0x45F)).openObject();
  ASSERT_FALSE(table.isNull());
  int read = 0;
  for (const OdDgXAttributeEntry& x : table->getXAttributes(kElementSchemaHandler))
  {
    OdUInt16 prototypeIndex = 0, schemaId = 0;
    ASSERT_TRUE(odDgReadElementSchemaReference(x.data, prototypeIndex, schemaId));
    if (schemaId != tableData.getId())
      continue;
    ++read;
    const OdBinaryData stored = binary(x);
    ASSERT_EQ(373u, stored.size());
    OdDgTableDataTableElementSchemaPtr s = OdDgTableDataTableElementSchema::createObject();
    // Fifty-one properties: not the standard layout, so the named values.
    EXPECT_FALSE(s->checkPrototype(schematest::prototypeElementOf(layouts)));
    ASSERT_TRUE(s->readData(schematest::prototypeElementOf(layouts), stored));
    EXPECT_EQ(11, s->getRowCount());
    EXPECT_EQ(2, s->getColumnCount());
    EXPECT_EQ(4, s->getTextStyleId());
    EXPECT_EQ(1, s->getHeaderRowCount());
    EXPECT_EQ(5, s->getHeaderRowTextStyle());
    // Absent by their bits, whatever their slots hold.
    EXPECT_EQ(-1, s->getTitleRowTextStyle());
    EXPECT_EQ(-1, s->getFooterRowTextStyle());
    EXPECT_EQ(-1, s->getHeaderColTextStyle());
    EXPECT_EQ(-1, s->getFooterColTextStyle());
    EXPECT_DOUBLE_EQ(11812.49198802224, s->getOrigin().x);
    EXPECT_DOUBLE_EQ(11345.5373320662, s->getOrigin().y);
    EXPECT_EQ(0.0, s->getOrigin().z);
    const OdGeMatrix3d rotation = s->getRotation();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(r == c ? 1.0 : 0.0, rotation(r, c));
    EXPECT_EQ(54000.0, s->getDefaultColumnWidth());
    EXPECT_EQ(11423.828125, s->getDefaultRowHeight());
    EXPECT_EQ(0.0, s->getDefaultMarginTop());
    EXPECT_EQ(0.0, s->getDefaultMarginLeft());
    EXPECT_EQ(5000.0, s->getBackupTextHeight());
    // The file's null bits follow its items' positions, and its layout has
    // items the standard one lacks (a summary band), so from the header
    // column count on each bit sits one or more further on than in the
    // standard layout. Read by the standard numbers, the alignment would
    // take the stray bytes of its slot and the header row text style (5
    // above) would be absent. The break type's slot holds stray bytes too.
    EXPECT_EQ(0, s->getDefaultCellAlignment());
    EXPECT_EQ(0, s->getBreakType());
    EXPECT_EQ(0, s->getBreakPosition());

    // Written back through the same layout: the same ids and header
    // bytes and length; slots whose bits say absent (their stored bytes
    // garbage) hold the values absence stands for, so the record is
    // value-equal, and a second pass writes the same bytes again.
    ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(layouts)));
    const OdBinaryData written = s->getData();
    ASSERT_EQ(stored.size(), written.size());
    EXPECT_EQ(std::vector<OdUInt8>(stored.getPtr(), stored.getPtr() + 21),
              std::vector<OdUInt8>(written.getPtr(), written.getPtr() + 21));
    OdDgTableDataTableElementSchemaPtr again = OdDgTableDataTableElementSchema::createObject();
    ASSERT_TRUE(again->readData(schematest::prototypeElementOf(layouts), written));
    EXPECT_EQ(s->getRowCount(), again->getRowCount());
    EXPECT_EQ(s->getTitleRowCount(), again->getTitleRowCount());
    EXPECT_EQ(s->getHeaderRowTextStyle(), again->getHeaderRowTextStyle());
    EXPECT_EQ(s->getDefaultRowHeight(), again->getDefaultRowHeight());
    // Properties the schema has no member for travel as they were read.
    OdDgSchemaValue name, extra;
    ASSERT_TRUE(s->getProperty(L"TableName", name));
    ASSERT_TRUE(again->getProperty(L"TableName", extra));
    EXPECT_EQ(name.getString(), extra.getString());
    EXPECT_EQ(s->getNullFlags64(), again->getNullFlags64());
    ASSERT_TRUE(again->applyPrototype(schematest::prototypeElementOf(layouts)));
    EXPECT_EQ(vec(written), vec(again->getData()));
  }
  EXPECT_EQ(1, read);
}

TEST_F(TableSchemaFiles, CellRecordsOfTheTableDrawingReadAndWriteBack)
{
  EXPECT_EQ(0x458u, prototype->elementId().getHandle());
  EXPECT_EQ(10u, prototype->getXAttributes(kElementSchemaHandler).size());
  OdDgPrototypeSchemaRef cellData;
  ASSERT_TRUE(odDgPrototypeSchemaByName(*prototype, L"CellData", cellData));
  EXPECT_EQ(6, cellData.id);

  // The prototype's cell layout is the standard one (eleven items).
  OdDgTablePrototypeData layouts = prototypeWith(odDgPrototypeIndex(*prototype), {standardCellData(cellData.id)});
  std::vector<Cell> cells;
  std::size_t smallest = 1u << 20, largest = 0;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || e->getElementType() != 106)
      return;
    EXPECT_EQ(0x45Fu, e->elementId().getHandle());
    const std::vector<OdDgXAttributeEntry> records = e->getXAttributes(kElementSchemaHandler);
    EXPECT_EQ(54u, records.size());
    for (const OdDgXAttributeEntry& x : records)
    {
      OdUInt16 prototypeIndex = 0, schemaId = 0;
      ASSERT_TRUE(odDgReadElementSchemaReference(x.data, prototypeIndex, schemaId));
      EXPECT_EQ(1, prototypeIndex);
      if (schemaId != cellData.id)
        continue;
      const OdBinaryData stored = binary(x);
      smallest = std::min<std::size_t>(smallest, stored.size());
      largest = std::max<std::size_t>(largest, stored.size());
      OdDgCellTableElementSchemaPtr cell = OdDgCellTableElementSchema::createObject();
      ASSERT_TRUE(cell->checkPrototype(schematest::prototypeElementOf(layouts)));
      ASSERT_TRUE(cell->readData(schematest::prototypeElementOf(layouts), stored));
      EXPECT_TRUE(cell->getHasTextBlock());
      const std::string text = odDgCellTextBlockText(cell->getTextBlock()).toUtf8();
      cells.push_back({cell->getRowIndex(), cell->getColIndex(), cell->getAlign(), cell->getFillKey(),
                       cell->getMarginLeftUsesDefault() ? -1.0 : cell->getMarginLeft(),
                       cell->getMarginRightUsesDefault() ? -1.0 : cell->getMarginRight(), text});

      // Written back on the fixed road, the record reads as the same cell.
      ASSERT_TRUE(cell->applyPrototype(schematest::prototypeElementOf(layouts)));
      const OdBinaryData written = cell->getData();
      EXPECT_EQ(std::vector<OdUInt8>(stored.getPtr(), stored.getPtr() + 21),
                std::vector<OdUInt8>(written.getPtr(), written.getPtr() + 21));
      OdDgCellTableElementSchemaPtr again = OdDgCellTableElementSchema::createObject();
      ASSERT_TRUE(again->readData(schematest::prototypeElementOf(layouts), written));
      EXPECT_EQ(cell->getNullFlags(), again->getNullFlags());
      EXPECT_EQ(cell->getRowIndex(), again->getRowIndex());
      EXPECT_EQ(cell->getColIndex(), again->getColIndex());
      EXPECT_EQ(cell->getAlign(), again->getAlign());
      EXPECT_EQ(cell->getFillKey(), again->getFillKey());
      EXPECT_EQ(cell->getMarginLeft(), again->getMarginLeft());
      EXPECT_EQ(cell->getMarginRight(), again->getMarginRight());
      EXPECT_EQ(text, odDgCellTextBlockText(again->getTextBlock()).toUtf8());
    }
  });
  ASSERT_EQ(22u, cells.size());
  EXPECT_EQ(524u, smallest);
  EXPECT_EQ(534u, largest);
  std::sort(cells.begin(), cells.end(),
            [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
  std::vector<std::string> expected = {"Level Name", "Element Count"};
  for (int level = 1; level <= 10; ++level)
  {
    expected.push_back("Level " + std::to_string(level));
    expected.push_back(std::to_string(10 * level));
  }
  int leftAligned = 0, rightAligned = 0;
  for (std::size_t i = 0; i < cells.size(); ++i)
  {
    const Cell& c = cells[i];
    EXPECT_EQ(static_cast<OdInt32>(i / 2), c.row);
    EXPECT_EQ(static_cast<OdInt32>(i % 2), c.column);
    EXPECT_NE(std::string::npos, c.text.find(">" + expected[i] + "<")) << expected[i];
    EXPECT_EQ(1, c.fillKey);
    if (c.align == 2)
    {
      ++leftAligned;
      EXPECT_NEAR(1.9402778, c.left, 1e-6);
    }
    else if (c.align == 8)
    {
      ++rightAligned;
      EXPECT_NEAR(1.9402778, c.right, 1e-6);
    }
  }
  EXPECT_EQ(12, leftAligned);
  EXPECT_EQ(10, rightAligned);
}
