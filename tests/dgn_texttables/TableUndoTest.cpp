// A text table's data held in memory through state blocks (undo, a
// hand-over and its undo) and through copies: the rows, columns, cells,
// texts, merges and the pending unit scale come back, and a copy leaves its
// source as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CellDocumentFixtures.h"
#include "CellTextOf.h"
#include "TableSaveFixtures.h"
#include "elements/DgElementCopy.h"
#include "elements/DgElementUndo.h"
#include "storage/DgFiler.h"
#include "tables/DgTables.h"
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgTablePrototype.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
const OdString kPrivateSchema(L"TextTableElementPrivateSchema");

// What a reader of the table sees of it: its shape, every cell's text,
// its merges and a few table-wide settings.
struct TableView
{
  OdUInt32 rows = 0, columns = 0;
  // Each cell's text as its text node shows it.
  std::vector<std::string> texts;
  std::vector<OdUInt32> merges;
  OdUInt32 headerRows = 0;
  double breakGap = 0.0;
  OdGePoint3d origin;

  bool operator==(const TableView& o) const
  {
    return rows == o.rows && columns == o.columns && texts == o.texts && merges == o.merges &&
           headerRows == o.headerRows && breakGap == o.breakGap && origin == o.origin;
  }
};

TableView viewOf(const OdDgTableElement& t)
{
  TableView v;
  v.rows = t.getRowCount();
  v.columns = t.getColumnCount();
  for (OdUInt32 r = 0; r < v.rows; ++r)
    for (OdUInt32 c = 0; c < v.columns; ++c)
    {
      const OdDgTableCellElementImplPtr cell = t.getCell(r, c);
      v.texts.push_back(std::string(cellText(*cell).toUtf8()));
    }
  for (OdUInt32 i = 0; i < t.getMergeCount(); ++i)
  {
    const OdDgTableElementMerge m = t.getMerge(i);
    v.merges.insert(v.merges.end(), {m.getRowIndex(), m.getColumnIndex(), m.getRowCount(), m.getColumnCount()});
  }
  v.headerRows = t.getHeaderRowCount();
  v.breakGap = t.getBreakGap();
  v.origin = t.getOrigin();
  return v;
}

OdDgProcessedXmlItemList blockOf(const std::wstring& text)
{
  return listOf(L"<TextBlock><Paragraph><Run>" + text + L"</Run></Paragraph></TextBlock>");
}

// Texts in every cell (as a user sets them, in a database), a merge and
// settings off their defaults.
void fill(OdDgTableElement& t)
{
  for (OdUInt32 r = 0; r < t.getRowCount(); ++r)
    for (OdUInt32 c = 0; c < t.getColumnCount(); ++c)
      t.getCell(r, c)->setText(OdString((L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c)).c_str()));
  t.addMerge(OdDgTableElementMerge(1, 0, 2, 1));
  t.setHeaderRowCount(1);
  t.setBreakGap(2.5);
  t.setOrigin(OdGePoint3d(3, 4, 0));
}

class TableUndo : public tablesave::TableInDatabase
{
protected:
  OdDgTableElementPtr filledTable()
  {
    OdDgTableElementPtr t = placedTable(3, 2);
    fill(*t);
    return t;
  }
  OdDgTableElementPtr tableAt(const OdDgElementId& id)
  {
    return OdDgTableElement::cast(id.openObject().get());
  }
};
} // namespace

// Edits recorded for undo (a cell text, a row, a merge, a setting) are
// taken back and done again with every row, cell and text the table held.
TEST_F(TableUndo, EditsAreUndoneAndRedoneWithTheirCellsAndTexts)
{
  OdDgTableElementPtr t = filledTable();
  const OdDgElementId id = t->elementId();
  const TableView before = viewOf(*t);
  ASSERT_EQ(before.texts.size(), 6u);
  ASSERT_EQ(before.texts[5], "r2c1");
  ASSERT_NE(db->undoFiler(true), nullptr);
  db->startUndoRecord();
  t->getCell(0, 1)->setText(L"edited");
  t->insertRow(3);
  t->setBreakGap(7.0);
  const TableView after = viewOf(*t);
  ASSERT_EQ(after.rows, 4u);
  ASSERT_EQ(after.texts[1], "edited");
  t.release();

  db->undo();
  OdDgTableElementPtr undone = tableAt(id);
  ASSERT_FALSE(undone.isNull());
  EXPECT_TRUE(viewOf(*undone) == before);
  undone.release();

  db->redo();
  OdDgTableElementPtr redone = tableAt(id);
  ASSERT_FALSE(redone.isNull());
  EXPECT_TRUE(viewOf(*redone) == after);
}

// A hand-over recorded in the undo history gives the id back to a table
// rebuilt from the recorded block: the same grid and texts, and the
// pending unit scale the table had.
TEST_F(TableUndo, AHandOverUndoneGivesTheWholeTableBack)
{
  OdDgTableElementPtr t = filledTable();
  t->setUnitsFactor(0.125);
  const OdDgElementId id = t->elementId();
  const TableView before = viewOf(*t);
  ASSERT_NE(db->undoFiler(true), nullptr);
  db->startUndoRecord();
  OdDgTableElementPtr replacement = OdDgTableElement::createObject();
  t->handOverTo(replacement.get());
  EXPECT_EQ(tableAt(id).get(), replacement.get());
  EXPECT_EQ(replacement->getRowCount(), 0u);

  db->undo();
  OdDgTableElementPtr back = tableAt(id);
  ASSERT_FALSE(back.isNull());
  EXPECT_NE(back.get(), replacement.get());
  EXPECT_TRUE(viewOf(*back) == before);
  EXPECT_DOUBLE_EQ(back->getUnitsFactor(), 0.125);
  // The rebuilt cells belong to the rebuilt table: an edit through one
  // reaches it.
  back->getCell(2, 1)->setText(L"after");
  EXPECT_EQ(std::string(cellText(*back->getCell(2, 1)).toUtf8()), "after");
  EXPECT_TRUE(back->record().isDataChanged());
}

// The session recorder's hand-over takes the same block.
TEST_F(TableUndo, TheRecordersHandOverGivesTheWholeTableBack)
{
  OdDgTableElementPtr t = filledTable();
  const OdDgElementId id = t->elementId();
  const TableView before = viewOf(*t);
  OdDgUndoRecorder recorder;
  OdDgTableElementPtr replacement = OdDgTableElement::createObject();
  odDgHandOver(*t, *replacement, &recorder);
  ASSERT_EQ(recorder.size(), 1u);
  recorder.undoAll();
  OdDgTableElementPtr back = tableAt(id);
  ASSERT_FALSE(back.isNull());
  EXPECT_NE(back.get(), replacement.get());
  EXPECT_TRUE(viewOf(*back) == before);
}

// A state block read into another table makes it the same table; one cut
// short at any point leaves the reader's table as it was.
TEST_F(TableUndo, AStateBlockCutShortLeavesTheTableAsItWas)
{
  OdDgTableElementPtr t = filledTable();
  t->setUnitsFactor(0.5);
  OdMemoryStreamPtr stream = OdMemoryStream::create(4096);
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), db.get());
  odDgWriteAllFields(*t, out.get());
  out->rewind();
  OdDgByteArray block(static_cast<std::size_t>(out->length()));
  out->readBytes(block.data(), static_cast<OdUInt32>(block.size()));
  const OdDgByteArray record = t->recordBytes();
  ASSERT_GT(block.size(), record.size() + 16) << "the table's stream follows the element bytes";

  const auto readInto = [&](OdDgTableElement& into, std::size_t size) {
    OdMemoryStreamPtr in = OdMemoryStream::create(4096);
    in->putBytes(block.data(), size);
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(in.get(), db.get());
    filer->rewind();
    odDgReadAllFields(into, filer.get());
  };
  // A free element of the drawing, where cell texts find their styles.
  OdDgTableElementPtr whole = OdDgTableElement::createObject();
  whole->setDatabaseFrom(*t, true);
  readInto(*whole, block.size());
  EXPECT_TRUE(viewOf(*whole) == viewOf(*t));
  EXPECT_DOUBLE_EQ(whole->getUnitsFactor(), 0.5);

  // Cut inside the table's stream: after the element bytes, in the cells.
  const std::size_t streamStart = 8 + record.size();
  for (std::size_t size : {streamStart + 3, streamStart + 200, block.size() - 9})
  {
    SCOPED_TRACE(size);
    OdDgTableElementPtr reader = OdDgTableElement::createObject();
    reader->insertRow(0);
    reader->insertColumn(0);
    reader->getCell(0, 0)->setTextBlock(blockOf(L"mine"));
    const TableView mine = viewOf(*reader);
    const std::string block = xmlOf(reader->getCell(0, 0)->getTextBlock());
    EXPECT_THROW(readInto(*reader, size), OdError);
    EXPECT_TRUE(viewOf(*reader) == mine);
    EXPECT_EQ(xmlOf(reader->getCell(0, 0)->getTextBlock()), block);
  }
}

// The pending unit scale of the element reaches the copy, through the
// element's copy and the record's.
TEST_F(TableUndo, ACopyTakesThePendingUnitScale)
{
  for (double factor : {1.0, 0.001, 0.25, 40.0})
  {
    SCOPED_TRACE(factor);
    OdDgTableElementPtr source = OdDgTableElement::createObject();
    source->insertRow(0);
    source->insertColumn(0);
    source->setUnitsFactor(factor);
    OdDgTableElementPtr viaElement = OdDgTableElement::createObject();
    viaElement->copyFrom(source.get());
    EXPECT_DOUBLE_EQ(viaElement->getUnitsFactor(), factor);
    EXPECT_EQ(viaElement->getRowCount(), 1u);
    OdDgTableElementPtr viaRecord = OdDgTableElement::createObject();
    viaRecord->record().copyFrom(source->record());
    EXPECT_DOUBLE_EQ(viaRecord->getUnitsFactor(), factor);
    // The source keeps its own.
    EXPECT_DOUBLE_EQ(source->getUnitsFactor(), factor);
  }
}

// Copying a changed table, never stored, in its database leaves the
// source's X-attributes, its prototype index and the database's prototype
// table as they were; the copy still holds the grid and texts.
TEST_F(TableUndo, ACopyLeavesItsSourceUntouched)
{
  OdDgTableElementPtr t = filledTable();
  ASSERT_TRUE(t->record().isDataChanged());
  const OdDgByteArray xattr = t->xAttributeSet();
  const OdUInt16 prototype = t->getPrototypeId();
  ASSERT_TRUE(db->getPrototypeElementTable()->getAt(kPrivateSchema).isNull());
  const TableView before = viewOf(*t);

  const std::vector<std::function<OdDgTableElementPtr()>> copies = {
    [&] {
      OdDgTableElementPtr copy = OdDgTableElement::createObject();
      copy->copyFrom(t.get());
      return copy;
    },
    [&] {
      OdDgTableElementPtr copy = OdDgTableElement::createObject();
      copy->setDatabaseFrom(*t, true);
      odDgCopyElement(*copy, t.get());
      copy->copyRecordFrom(*t);
      return copy;
    },
    [&] {
      const OdDgByteArray bytes = odDgCopyRecordBytes(*t, db.get());
      EXPECT_FALSE(bytes.empty());
      OdDgTableElementPtr copy = OdDgTableElement::createObject();
      copy->setDatabaseFrom(*t, true);
      copy->copyRecordFrom(*t);
      return copy;
    },
  };
  for (std::size_t i = 0; i < copies.size(); ++i)
  {
    SCOPED_TRACE(i);
    OdDgTableElementPtr copy = copies[i]();
    EXPECT_TRUE(viewOf(*copy) == before);
    EXPECT_EQ(t->xAttributeSet(), xattr);
    EXPECT_EQ(t->getPrototypeId(), prototype);
    EXPECT_TRUE(db->getPrototypeElementTable()->getAt(kPrivateSchema).isNull());
    EXPECT_TRUE(t->record().isDataChanged()) << "the source keeps its change mark";
  }
}
