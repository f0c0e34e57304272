// Text tables: their value classes, cells, rows, columns and merges, the
// two stored forms of the table record and the public table operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "texttables/DgTableElementGrid.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "texttables/DgTableElement.h"

namespace
{
// Streams are held as plain byte vectors, so two tables can be compared by the equality of what
// they write, and a test can patch or cut a stream before it is read back.
typedef std::vector<OdUInt8> Bytes;

// Copies the whole stream whatever its current position, which is left behind the last byte.
Bytes streamBytes(OdMemoryStream* stream)
{
  Bytes out(static_cast<std::size_t>(stream->length()));
  // The filer has just written, so the position is at the end; without this seek the read would
  // start there and not at byte 0.
  stream->seek(0, OdDb::kSeekFromStart);
  if (!out.empty())
    stream->getBytes(out.data(), static_cast<OdUInt32>(out.size()));
  return out;
}

// What a copy filer gets from `write`.
Bytes written(const std::function<void(OdDgFiler*)>& write)
{
  // The stream and its filer live only for this call, so the bytes are copied out before it
  // returns.
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  OdDgFilerPtr filer = OdDgCopyFiler::createObject(stream.get(), nullptr);
  write(filer.get());
  return streamBytes(stream.get());
}

// A copy filer over `bytes`, at their start.
OdDgFilerPtr readerOf(const Bytes& bytes, OdMemoryStreamPtr& stream)
{
  // The stream goes back to the caller through the reference, so the caller holds it for as long
  // as it uses the filer, which is created from a raw pointer.
  stream = OdMemoryStream::create(256);
  if (!bytes.empty())
    stream->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  // Writing the bytes moved the position to their end; the filer has to start at the first one.
  stream->seek(0, OdDb::kSeekFromStart);
  return OdDgCopyFiler::createObject(stream.get(), nullptr);
}

// The second argument is the same for every stream made here, so two results differ only where the
// tables themselves differ.
Bytes tableStream(const OdDgTableElementImpl& table)
{
  return written([&](OdDgFiler* f) { table.writeTableToFiler(f, 1.0); });
}

// An error thrown while reading passes straight through to the caller, and the smart pointers
// release the stream and filer on the way. The malformed stream test relies on this.
void readTable(OdDgTableElementImpl& table, const Bytes& bytes)
{
  OdMemoryStreamPtr stream;
  OdDgFilerPtr filer = readerOf(bytes, stream);
  table.readTableFromFiler(filer.get());
}

OdDgProcessedXmlItemList textBlock(const wchar_t* run)
{
  OdDgProcessedXmlItemList block;
  parseXmlToItemList(OdString(run), block, false);
  return block;
}

// Offsets of the flat stream of a table whose element body is 8 bytes.
constexpr std::size_t kBodyEnd = 4 + 8;
// The offsets build on each other, so a field added to the stream moves every constant after it.
// Here 12 + 1 + 8 + 24 gives 45. They hold only while the body has 8 bytes, as it has in a table
// that was not read from a record.
constexpr std::size_t kRotationAt = kBodyEnd + 1 + 8 + 24;
constexpr std::size_t kFlagsAt = kRotationAt + 32 + 56;            // odd and even row fill
// 45 + 32 + 56 puts the two fill flags at 133, one byte each, and so the words at 135.
constexpr std::size_t kWordsAt = kFlagsAt + 2;                     // sixteen 32-bit values
constexpr std::size_t kPrototypeAt = kWordsAt + 64 + 2 + 16 + 16 + 2;
// 135 + 64 + 2 + 16 + 16 + 2 gives 235 for the prototype index, and 13 bytes more give 248 for the
// merge count. The merges follow at 252 and take 16 bytes each.
constexpr std::size_t kMergeCountAt = kPrototypeAt + 4 + 1 + 8;

class TableElement : public ::testing::Test
{
protected:
  // Members are built in the order of declaration and destroyed in reverse, so the module is up
  // before the services are created and goes down after they are released.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  // 3 rows by 4 columns with a title row, a merge over two columns, fills,
  // texts, edges and settings that differ from the defaults.
  OdDgTableElementPtr builtTable()
  {
    // Rows and columns come first, because the row, column, cell and merge calls below need them
    // to exist. Other tests rely on the exact values set here, and the malformed stream test on
    // there being just one merge.
    OdDgTableElementPtr t = OdDgTableElement::createObject();
    for (int i = 0; i < 3; ++i)
      t->insertRow(static_cast<OdUInt32>(i));
    for (int i = 0; i < 4; ++i)
      t->insertColumn(static_cast<OdUInt32>(i));
    t->setTitleRowCount(1);
    t->setOrigin(OdGePoint3d(10, 20, 0.5));
    t->setTextColor(5, false);
    t->setTextWeight(3, false);
    t->setOddRowFillOn(true);
    t->setOddRowFillColor(12);
    t->setEvenRowFillColor(13);
    t->setDefaultEdgeSymbology(2, 1, 4);
    t->getRow(1)->setHeight(2.5);
    t->getColumn(2)->setWidthLock(true);
    // The merge covers cells (1, 1) and (1, 2). EXPECT is used because the ASSERT macros return
    // without a value, which does not compile in a function that returns a pointer.
    EXPECT_TRUE(t->addMerge(OdDgTableElementMerge(1, 1, 1, 2)));
    t->getCell(0, 0)->setFillColor(6);
    // All bits set is a real fill colour here, not a sign for "no fill"; the round trip test
    // checks that it comes back as it is.
    t->getCell(2, 3)->setFillColor(0xFFFFFFFFu);
    t->getCell(0, 0)->setTextBlock(textBlock(L"<TextBlock><Paragraph><Run>Title</Run></Paragraph></TextBlock>"));
    t->getCell(2, 1)->setTextBlock(textBlock(L"<TextBlock><Paragraph><Run>\u00e9t\u00e9</Run></Paragraph></TextBlock>"));
    OdDgTableCellSymbology edge;
    edge.setColorIndex(9);
    edge.setVisible(false);
    // This edge lies in row 2, below the merge in row 1, so hiding the inner edges of the merge
    // does not touch it and its hidden state comes from this call alone.
    t->getCell(2, 2)->setLeftEdgeSymbologyInternal(edge);
    t->getCell(1, 3)->setAlignment(4);
    t->getCell(1, 3)->setOrientation(2);
    return t;
  }
};

TEST(TableValues, DefaultsAndSettersKeepTheirFlags)
{
  const OdDgTableElementMerge m;
  EXPECT_EQ(0u, m.getRowIndex());
  EXPECT_EQ(0u, m.getColumnIndex());
  EXPECT_EQ(1u, m.getRowCount());
  EXPECT_EQ(1u, m.getColumnCount());

  OdDgTableCellSymbology s;
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(0xFFFFFFFFu, s.getColorIndex());
  EXPECT_EQ(0x7FFFFFFF, s.getLineStyleEntryId());
  EXPECT_EQ(0xFFFFFFFFu, s.getLineWeight());
  EXPECT_TRUE(s.isColorByDefault() && s.isWeightByDefault() && s.isLineStyleByDefault());
  // Setting a value clears the by-default flag of that value and leaves the other two flags alone.
  s.setLineWeight(2);
  EXPECT_FALSE(s.isWeightByDefault());
  EXPECT_TRUE(s.isColorByDefault() && s.isLineStyleByDefault());
  // The flag and the value are separate: clearing the flag leaves the stored colour as it was.
  s.setColorByDefault(false);
  EXPECT_EQ(0xFFFFFFFFu, s.getColorIndex());

  OdDgTableCellSymbology d;
  // Resolving fills in the values but keeps the flags, so an edge still knows that its values came
  // from the defaults.
  d.resolveDefaults(1, 2, 3);
  EXPECT_EQ(1u, d.getColorIndex());
  EXPECT_EQ(2, d.getLineStyleEntryId());
  EXPECT_EQ(3u, d.getLineWeight());
  EXPECT_TRUE(d.isColorByDefault() && d.isWeightByDefault() && d.isLineStyleByDefault());
  OdDgTableCellSymbology own;
  own.setColorIndex(7);
  // The colour was set explicitly and stays 7; the line style is still by default and becomes 2.
  own.resolveDefaults(1, 2, 3);
  EXPECT_EQ(7u, own.getColorIndex());
  EXPECT_EQ(2, own.getLineStyleEntryId());
}

TEST(TableValues, EdgeStreamHoldsThreeWordsAndFourFlagBytes)
{
  OdDgModuleScope module;
  OdDgTableCellSymbology s;
  s.setColorIndex(4);
  s.setLineStyleByDefault(true);
  const Bytes b = written([&](OdDgFiler* f) { s.writeFields(f); });
  // Three little-endian words: colour 4, line style 0x7FFFFFFF and weight 0xFFFFFFFF. Then the
  // visible flag, 1, and the colour-by-default flag, 0 because setting the colour cleared it; the
  // two flags left are both still set.
  const Bytes expected = {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 1, 1};
  EXPECT_EQ(expected, b);

  // A visible byte of 0x80 reads as hidden, a colour-by-default byte of 2
  // as set.
  Bytes odd = expected;
  // Flag bytes act as signed numbers that count as set only above zero: 0x80 is -128 and reads as
  // false, 2 reads as true. The fill switches of the table follow the same rule with 0xFF and
  // 0x7F.
  odd[12] = 0x80;
  odd[13] = 2;
  OdMemoryStreamPtr stream;
  OdDgFilerPtr filer = readerOf(odd, stream);
  OdDgTableCellSymbology back;
  back.readFields(filer.get());
  EXPECT_FALSE(back.isVisible());
  EXPECT_TRUE(back.isColorByDefault());
  EXPECT_EQ(4u, back.getColorIndex());
  EXPECT_EQ(0x7FFFFFFF, back.getLineStyleEntryId());
}

TEST_F(TableElement, NewTableHasItsDefaultsAndAnEightByteBody)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  EXPECT_EQ(0u, t->getRowCount());
  EXPECT_EQ(0u, t->getColumnCount());
  // A cell outside the table is a null pointer, not an error, so callers have to check before they
  // use it.
  EXPECT_TRUE(t->getCell(0, 0).isNull());
  EXPECT_TRUE(t->getTextColorByDefault());
  EXPECT_TRUE(t->getTextWeightByDefault());
  EXPECT_EQ(0xFFFFFFFFu, t->getDefaultEdgeColor());
  EXPECT_EQ(1u, t->getPrototypeId());
  EXPECT_TRUE(t->is3d());
  EXPECT_EQ(Bytes(8, 0), t->record().recordBody());
  // The element's record ends in the same eight zero bytes.
  OdDgByteArray r;
  t->writeRecord(r);
  // The body starts at byte 108 of the record, after the headers, so the whole record has 116
  // bytes.
  ASSERT_EQ(108u + 8u, r.size());
  EXPECT_EQ(Bytes(8, 0), Bytes(r.begin() + 108, r.end()));
  // The word at offset 8 counts 16-bit units after the first four bytes: (116 - 4) / 2 = 56.
  EXPECT_EQ((r.size() - 4) / 2, dgel::getU32(r, 8));
  // A stream of a new table: body length, body, ..., no merges, rows or
  // columns, padded to an even length.
  const Bytes s = tableStream(t->record());
  EXPECT_EQ(8u, dgel::getU32(s, 0));
  EXPECT_EQ(0u, s.size() % 2);
}

TEST_F(TableElement, CellTypesFollowTheTitleHeaderAndFooterCounts)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  for (int i = 0; i < 10; ++i)
    t->insertRow(0);
  for (int i = 0; i < 5; ++i)
    t->insertColumn(0);
  for (OdUInt32 r = 0; r < 10; ++r)
    for (OdUInt32 c = 0; c < 5; ++c)
      EXPECT_EQ(kBodyCell, t->getCell(r, c)->getCellType());
  // The counts change after the cells exist, so the types have to follow a later change and not
  // stay as they were on insertion.
  t->setTitleRowCount(1);
  t->setHeaderRowCount(1);
  t->setFooterRowCount(1);
  t->setHeaderColumnCount(1);
  t->setFooterColumnCount(1);
  // Corner cells show which count wins: rows go before columns. Cell (1, 4) is in the header row
  // and the footer column and is a header row cell; (9, 0) is in the footer row and the header
  // column and is a footer row cell.
  struct Case
  {
    OdUInt32 row, column, type;
  } cases[] = {{0, 0, kTitleRowCell}, {1, 4, kHeaderRowCell}, {9, 0, kFooterRowCell},
               {5, 0, kHeaderColumnCell}, {5, 4, kFooterColumnCell}, {5, 2, kBodyCell}};
  for (const Case& c : cases)
    EXPECT_EQ(c.type, t->getCell(c.row, c.column)->getCellType()) << c.row << "," << c.column;
  EXPECT_EQ(kHeaderRowCell, t->getRow(1)->getRowType());
  EXPECT_EQ(kFooterColumnCell, t->getColumn(4)->getColumnType());
}

TEST_F(TableElement, NewCellsTakeTheTableDefaults)
{
  // A cell without a table has its own margins and a null table id.
  OdDgTableCellElementImplPtr free = OdDgTableCellElementImpl::createObject();
  EXPECT_EQ(1, free->numRefs());
  EXPECT_EQ(2u, free->getMarginMode());
  EXPECT_DOUBLE_EQ(0.05, free->getMarginTop());
  EXPECT_DOUBLE_EQ(0.1, free->getMarginRight());
  EXPECT_TRUE(free->isModified());
  EXPECT_TRUE(free->isTextBlockOutOfDate());
  // Setting the modified flag leaves the text block out of date; only clearing it brings the text
  // block up to date.
  free->setModified(true);
  EXPECT_TRUE(free->isTextBlockOutOfDate());
  free->setModified(false);
  EXPECT_FALSE(free->isTextBlockOutOfDate());
  free->setFillColor(5);
  EXPECT_TRUE(free->hasFill());
  EXPECT_TRUE(free->getTableId().isNull());

  OdDgTableElementPtr t = OdDgTableElement::createObject();
  // The edge defaults are set before the row and column are inserted, so that the new cell finds
  // them: colour 3, line style 2, weight 1.
  t->setDefaultEdgeSymbology(3, 2, 1);
  t->insertRow(0);
  t->insertColumn(0);
  OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
  EXPECT_FALSE(cell->hasFill());
  EXPECT_EQ(0u, cell->getFillColor());
  EXPECT_EQ(t->getDefaultRowHeight(), cell->getHeight());
  const OdDgTableCellSymbology top = cell->getTopEdgeSymbology();
  EXPECT_EQ(3u, top.getColorIndex());
  EXPECT_EQ(2, top.getLineStyleEntryId());
  // The edge holds the resolved values, yet it is still marked as by default.
  EXPECT_TRUE(top.isColorByDefault() && top.isVisible());
  // Growing a row or column resizes its cells with it.
  t->getRow(0)->setHeight(3.0);
  t->getColumn(0)->setWidth(4.0);
  EXPECT_EQ(3.0, cell->getHeight());
  EXPECT_EQ(4.0, cell->getWidth());
  // With a single column the row is as wide as that column, and with a single row the column is as
  // high as that row.
  EXPECT_EQ(4.0, t->getRow(0)->getRowWidth());
  EXPECT_EQ(3.0, t->getColumn(0)->getColumnHeight());

  // Scaling takes in the margins as well as the size: 0.05 becomes 0.1 and the width of 4 becomes
  // 8.
  cell->scaleBy(2.0);
  EXPECT_DOUBLE_EQ(0.1, cell->getMarginTop());
  EXPECT_DOUBLE_EQ(8.0, cell->getWidth());

  // A copy takes everything but the table; an object of another kind
  // changes nothing.
  OdDgTableCellElementImplPtr copy = OdDgTableCellElementImpl::createObject();
  copy->copyFrom(cell.get());
  EXPECT_EQ(nullptr, copy->getTable());
  EXPECT_EQ(cell->getTopEdgeSymbology(), copy->getTopEdgeSymbology());
  EXPECT_DOUBLE_EQ(8.0, copy->getWidth());
  copy->copyFrom(t->getRow(0).get());
  EXPECT_DOUBLE_EQ(8.0, copy->getWidth());
}

TEST_F(TableElement, MergesMarkTheirCellsAndHideTheirInnerEdges)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  for (int i = 0; i < 4; ++i)
  {
    t->insertRow(0);
    t->insertColumn(0);
  }
  // One cell: an anchor, no edge changes.
  EXPECT_TRUE(t->addMerge(OdDgTableElementMerge(3, 3, 1, 1)));
  // Merge state 0 is a cell outside any merge, 1 the anchor at the top left, 2 a cell covered by
  // the merge.
  EXPECT_EQ(1u, t->getCell(3, 3)->getMergeState());
  EXPECT_TRUE(t->getCell(3, 3)->getRightEdgeSymbology().isVisible());
  // No rows at all: accepted, marks nothing.
  EXPECT_TRUE(t->addMerge(OdDgTableElementMerge(0, 0, 0, 2)));
  EXPECT_EQ(0u, t->getCell(0, 0)->getMergeState());
  EXPECT_EQ(2u, t->getMergeCount());
  // 2 by 2 at (0, 0).
  EXPECT_TRUE(t->addMerge(OdDgTableElementMerge(0, 0, 2, 2)));
  EXPECT_EQ(1u, t->getCell(0, 0)->getMergeState());
  EXPECT_EQ(2u, t->getCell(1, 1)->getMergeState());
  // The two merges accepted before have the indices 0 and 1, the empty one included, so this one
  // has index 2.
  EXPECT_EQ(2u, t->getCell(1, 1)->getMergeIndex());
  // Only edges between two cells of the merge are hidden. The right edge of (0, 0) and the top
  // edge of (1, 1) are inside it; the bottom edge of (1, 1) and the top edge of (0, 0) are on its
  // border.
  EXPECT_FALSE(t->getCell(0, 0)->getRightEdgeSymbology().isVisible());
  EXPECT_FALSE(t->getCell(1, 1)->getTopEdgeSymbology().isVisible());
  EXPECT_TRUE(t->getCell(1, 1)->getBottomEdgeSymbology().isVisible());
  EXPECT_TRUE(t->getCell(0, 0)->getTopEdgeSymbology().isVisible());
  // Overlapping by one cell, or leaving the table: refused, nothing changes.
  EXPECT_FALSE(t->addMerge(OdDgTableElementMerge(1, 1, 2, 2)));
  // Columns 3 and 4 are asked for, but the last column is 3.
  EXPECT_FALSE(t->addMerge(OdDgTableElementMerge(2, 3, 1, 2)));
  EXPECT_EQ(3u, t->getMergeCount());
  EXPECT_EQ(0u, t->getCell(2, 2)->getMergeState());
  // Grown by a column over its own cells: the old inner edges come back
  // before the new ones are hidden.
  EXPECT_TRUE(t->setMerge(2, OdDgTableElementMerge(0, 0, 2, 3)));
  // A merge is not checked against its own old range, or growing it in place would be refused as
  // an overlap.
  EXPECT_EQ(2u, t->getCell(0, 2)->getMergeState());
  EXPECT_FALSE(t->getCell(0, 1)->getRightEdgeSymbology().isVisible());
  // An index past the end returns true without looking at the range, although 4 by 4 cells would
  // meet the other merges.
  EXPECT_TRUE(t->setMerge(9, OdDgTableElementMerge(0, 0, 4, 4))) << "past the end: nothing to do";
  // Row 0, columns 2 and 3 share cell (0, 2) with merge 2, which now covers columns 0 to 2.
  EXPECT_FALSE(t->setMerge(0, OdDgTableElementMerge(0, 2, 1, 2))) << "meets merge 2";
  // Removing the first: later merges move down and the cells follow.
  t->removeMerge(0);
  EXPECT_EQ(2u, t->getMergeCount());
  EXPECT_EQ(0u, t->getCell(3, 3)->getMergeState());
  // The 2 by 3 merge moved from index 2 to 1, and the index stored in its cells has to move with
  // it, or they would point at the wrong merge.
  EXPECT_EQ(1u, t->getCell(1, 1)->getMergeIndex());
  EXPECT_EQ(1u, t->getCell(0, 0)->getMergeState());
  // Inserting a row through a merge grows it.
  t->insertRow(1);
  // Rows 0 and 1 become rows 0 to 2, so (2, 2) is now covered while (3, 0) stays outside.
  EXPECT_EQ(3u, t->getMerge(1).getRowCount());
  EXPECT_EQ(2u, t->getCell(2, 2)->getMergeState());
  EXPECT_EQ(0u, t->getCell(3, 0)->getMergeState());
  // A default merge past the end.
  EXPECT_EQ(1u, t->getMerge(7).getRowCount());
  EXPECT_EQ(0u, t->getMerge(7).getRowIndex());
}

TEST_F(TableElement, InsertingKeepsTheSizesOfTheRowsAndColumnsThatMove)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  t->insertRow(0);
  t->insertColumn(0);
  t->getRow(0)->setHeight(3.0);
  t->getColumn(0)->setWidth(5.0);
  // Inserting at 0 moves the old row and column to index 1, and the new ones have the default size
  // of 1.0.
  t->insertRow(0);
  t->insertColumn(0);
  EXPECT_EQ(3.0, t->getRow(1)->getHeight());
  EXPECT_EQ(3.0, t->getCell(1, 1)->getHeight());
  // A cell of the new column takes the height of the row it lies in, here the old row with 3.0.
  EXPECT_EQ(3.0, t->getCell(1, 0)->getHeight());
  EXPECT_EQ(1.0, t->getCell(0, 1)->getHeight());
  EXPECT_EQ(5.0, t->getCell(0, 1)->getWidth());
  EXPECT_EQ(1.0, t->getCell(1, 0)->getWidth());
  EXPECT_EQ(1u, t->getCell(1, 1)->getRowIndex());
  // The table adds up its columns, 1 + 5, and its rows, 1 + 3.
  EXPECT_EQ(6.0, t->getWidth());
  EXPECT_EQ(4.0, t->getHeight());
}

TEST_F(TableElement, MergeReadWithAnyCountIsRemovedWithoutWalkingItsRange)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  for (int i = 0; i < 2; ++i)
  {
    t->insertRow(0);
    t->insertColumn(0);
  }
  ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(0, 0, 2, 2)));
  Bytes s = tableStream(t->record());
  // The first merge starts right after the 4-byte count, and its row and column counts are its
  // third and fourth words, at 260 and 264. Reading accepts such counts as they are.
  dgel::putU32(s, kMergeCountAt + 4 + 8, 0xFFFFFFFFu);
  dgel::putU32(s, kMergeCountAt + 4 + 12, 0xFFFFFFFFu);
  OdDgTableElementPtr back = OdDgTableElement::createObject();
  readTable(back->record(), s);
  EXPECT_EQ(0xFFFFFFFFu, back->getMerge(0).getRowCount());
  // Visiting every cell of the stored range would mean about 2^64 steps, so the removal has to go
  // by the cells the table really has. It still clears their state and brings back the hidden
  // edges.
  back->removeMerge(0);
  EXPECT_EQ(0u, back->getMergeCount());
  EXPECT_EQ(0u, back->getCell(1, 1)->getMergeState());
  EXPECT_TRUE(back->getCell(0, 0)->getRightEdgeSymbology().isVisible());
}

TEST_F(TableElement, MultiThreadedAccessSwitchesPropagationOffWithoutLosingIt)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  db->models().front()->addElement(t.get());
  EXPECT_TRUE(t->record().getPropagateChanges());
  // The mode of the database only masks propagation: the getter gives false while mode 2 is on and
  // true again after mode 0, even though it was switched off and cells were added in between.
  db->setMultithreadingMode(2);
  EXPECT_FALSE(t->record().getPropagateChanges());
  t->record().setPropagateChanges(false);
  t->insertRow(0);
  t->insertColumn(0);
  db->setMultithreadingMode(0);
  EXPECT_TRUE(t->record().getPropagateChanges());
}

TEST_F(TableElement, BuiltTableComesBackFromItsStreamByteForByte)
{
  OdDgTableElementPtr t = builtTable();
  const Bytes first = tableStream(t->record());
  OdDgTableElementPtr back = OdDgTableElement::createObject();
  readTable(back->record(), first);
  // Comparing the two streams covers every stored field at once; the checks below show which
  // values they are.
  EXPECT_EQ(first, tableStream(back->record()));

  ASSERT_EQ(3u, back->getRowCount());
  ASSERT_EQ(4u, back->getColumnCount());
  EXPECT_EQ(2.5, back->getRow(1)->getHeight());
  EXPECT_TRUE(back->getColumn(2)->getWidthLock());
  ASSERT_EQ(1u, back->getMergeCount());
  EXPECT_EQ(2u, back->getMerge(0).getColumnCount());
  EXPECT_EQ(1u, back->getCell(1, 1)->getMergeState());
  EXPECT_EQ(2u, back->getCell(1, 2)->getMergeState());
  EXPECT_TRUE(back->getCell(0, 0)->hasFill());
  EXPECT_EQ(6u, back->getCell(0, 0)->getFillColor());
  // A fill colour with all bits set comes back as a fill, while cell (1, 0), which was never
  // filled, stays without one.
  EXPECT_EQ(0xFFFFFFFFu, back->getCell(2, 3)->getFillColor());
  EXPECT_FALSE(back->getCell(1, 0)->hasFill());
  EXPECT_EQ(4u, back->getCell(1, 3)->getAlignment());
  EXPECT_EQ(2u, back->getCell(1, 3)->getOrientation());
  EXPECT_EQ(kTitleRowCell, back->getCell(0, 2)->getCellType());
  EXPECT_FALSE(back->getCell(2, 2)->getLeftEdgeSymbology().isVisible());
  EXPECT_EQ(9u, back->getCell(2, 2)->getLeftEdgeSymbology().getColorIndex());
  // Cells that were read point to the table they were read into, not to the one that wrote them.
  EXPECT_EQ(&back->record(), back->getCell(2, 2)->getTable());
  EXPECT_EQ(5u, back->getTextColor());
  EXPECT_FALSE(back->getTextColorByDefault());
  EXPECT_EQ(3u, back->getTextWeight());
  EXPECT_EQ(12u, back->getOddRowFillColor());
  EXPECT_EQ(OdGePoint3d(10, 20, 0.5), back->getOrigin());
  // The texts, accents included.
  OdString xml;
  writeItemListToXml(xml, back->getCell(2, 1)->getTextBlock());
  EXPECT_NE(-1, xml.find(L"\u00e9t\u00e9")) << xml.toUtf8();
  EXPECT_TRUE(back->getCell(2, 1)->hasText());
  EXPECT_TRUE(back->getCell(2, 1)->isTextNodeOutOfDate());
  EXPECT_FALSE(back->getCell(1, 1)->hasText());
}

TEST_F(TableElement, CopiesCarryTheWholeTableButKeepTheirOwnPropagation)
{
  OdDgTableElementPtr t = builtTable();
  OdDgTableElementPtr copy = OdDgTableElement::createObject();
  // These two settings belong to the target and have to outlast the copy, which replaces
  // everything the stream holds.
  copy->record().setPropagateChanges(false);
  copy->record().setUnitChangeScale(3.0);
  copy->copyRecordFrom(*t);
  EXPECT_EQ(tableStream(t->record()), tableStream(copy->record()));
  EXPECT_FALSE(copy->record().getPropagateChanges());
  EXPECT_EQ(3.0, copy->record().getUnitChangeScale());
  // Cells of the copy are its own.
  copy->getCell(0, 0)->setFillColor(99);
  // Changing the copy leaves the source at 6, so the two tables share no cells.
  EXPECT_EQ(6u, t->getCell(0, 0)->getFillColor());
}

TEST_F(TableElement, StreamEdgeCases)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  // Rotation: a pure rotation survives, a translation does not.
  OdGeMatrix3d rotation;
  rotation.setToRotation(M_PI / 6, OdGeVector3d::kZAxis);
  t->setRotation(rotation);
  OdDgTableElementPtr back = OdDgTableElement::createObject();
  readTable(back->record(), tableStream(t->record()));
  EXPECT_TRUE(back->getRotation().isEqualTo(rotation));
  OdGeMatrix3d moved = rotation;
  // The fourth column of the matrix holds the translation; the stream has room for the rotation
  // only, so this 5.0 is lost.
  moved[0][3] = 5.0;
  t->setRotation(moved);
  readTable(back->record(), tableStream(t->record()));
  EXPECT_TRUE(back->getRotation().isEqualTo(rotation));

  // The temporary table lives to the end of the full expression, so it is still there while its
  // stream is written.
  Bytes s = tableStream(OdDgTableElement::createObject()->record());
  // The prototype index is read back in 16 bits.
  Bytes p = s;
  // The field takes four bytes in the stream, but only the low 16 bits are kept: 0x12345 becomes
  // 0x2345.
  dgel::putU32(p, kPrototypeAt, 0x12345);
  readTable(back->record(), p);
  EXPECT_EQ(0x2345u, back->getPrototypeId());
  // A flag byte of 0xFF reads as false (the odd row fill switch).
  Bytes f = s;
  // As signed bytes 0xFF is -1 and reads as false, and 0x7F is 127 and reads as true.
  f[kFlagsAt] = 0xFF;
  f[kFlagsAt + 1] = 0x7F;
  readTable(back->record(), f);
  EXPECT_FALSE(back->getOddRowFillOn());
  EXPECT_TRUE(back->getEvenRowFillOn());
}

TEST_F(TableElement, ThreeRowsWithoutColumnsGiveThreeEmptyCellRows)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  for (int i = 0; i < 3; ++i)
    t->insertRow(0);
  const Bytes s = tableStream(t->record());
  OdDgTableElementPtr back = OdDgTableElement::createObject();
  readTable(back->record(), s);
  EXPECT_EQ(3u, back->getRowCount());
  EXPECT_EQ(0u, back->getColumnCount());
  EXPECT_TRUE(back->getCell(2, 0).isNull());
  // The rows have to survive without any cells, and the count of zero columns must not upset what
  // is read after them.
  EXPECT_EQ(s, tableStream(back->record()));
}

TEST_F(TableElement, MalformedStreamsFailAndLeaveTheTableAsItWas)
{
  OdDgTableElementPtr source = builtTable();
  const Bytes good = tableStream(source->record());
  // The built table has one merge of 16 bytes, so its row count is at 248 + 4 + 16 = 268. Adding a
  // merge to builtTable() moves it.
  const std::size_t rowCountAt = kMergeCountAt + 4 + 16;
  struct Case
  {
    const char* name;
    // Each stream is made only when its case runs. The functions hold `good` by reference, which
    // works because it outlives the loop.
    std::function<Bytes()> make;
  } cases[] = {
      {"empty", [] { return Bytes(); }},
      {"body longer than the stream", [&] { Bytes b = good; dgel::putU32(b, 0, 0x7FFFFFF0u); return b; }},
      {"negative body length", [&] { Bytes b = good; dgel::putU32(b, 0, 0xFFFFFFFFu); return b; }},
      {"cut in the settings", [&] { return Bytes(good.begin(), good.begin() + kWordsAt + 7); }},
      {"merge count past the end", [&] { Bytes b = good; dgel::putU32(b, kMergeCountAt, 0x10000000u); return b; }},
      {"negative merge count", [&] { Bytes b = good; dgel::putU32(b, kMergeCountAt, 0x80000000u); return b; }},
      {"row count past the end", [&] { Bytes b = good; dgel::putU32(b, rowCountAt, 0x7FFFFFFFu); return b; }},
      {"more rows than rows written", [&] { Bytes b = good; dgel::putU32(b, rowCountAt, 40); return b; }},
      {"cut in the cells", [&] { return Bytes(good.begin(), good.end() - 40); }},
      {"cut in a cell text", [&] { return Bytes(good.begin(), good.end() - 3); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgTableElementPtr target = builtTable();
    // The target now differs from the source of the streams, which has colour 6 in this cell. If a
    // failed read had already replaced some cells, the comparison below would show it.
    target->getCell(0, 0)->setFillColor(77);
    const Bytes before = tableStream(target->record());
    EXPECT_THROW(readTable(target->record(), c.make()), OdError);
    EXPECT_EQ(before, tableStream(target->record()));
  }
}

TEST_F(TableElement, ElementBodyIsKeptAsTheRecordGivesIt)
{
  struct Case
  {
    const char* name;
    // A record of 130 bytes leaves 130 - 108 = 22 for the body. A header of 500 words claims 1004
    // bytes, one of 10 words only 24, less than the headers take; in both cases the body runs to
    // the end of the bytes given.
    OdUInt32 size, words;
    std::size_t body;
  } cases[] = {
      {"as the header says", 130, (130 - 4) / 2, 22},
      {"header promises more than there is", 130, 500, 22},
      {"header too small for the headers", 130, 10, 22},
      {"no body", 108, (108 - 4) / 2, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Bytes r = dgel::graphicRecord(106, c.size, c.size, 0x44);
    // Each body byte holds its own offset, so a body that is shifted or cut cannot compare equal.
    for (std::size_t i = 108; i < r.size(); ++i)
      r[i] = static_cast<OdUInt8>(i);
    // The word count is overwritten before the key is read, because the key takes its header from
    // these bytes.
    dgel::putU32(r, 8, c.words);
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 0);
    OdDgTableElementPtr t = OdDgTableElement::createObject();
    t->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    // The size is checked with ASSERT because the next line compares against a range of that
    // length.
    ASSERT_EQ(c.body, t->record().recordBody().size());
    EXPECT_EQ(Bytes(r.begin() + 108, r.begin() + 108 + c.body), t->record().recordBody());
    // A file filer writes the body back as it was.
    const Bytes out = [&] {
      // A copy filer gets the whole table, a file filer only the body kept from the record.
      OdMemoryStreamPtr stream = OdMemoryStream::create(256);
      OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
      t->record().writeFields(filer.get(), 1.0);
      return streamBytes(stream.get());
    }();
    EXPECT_EQ(t->record().recordBody(), out);
  }
}

TEST_F(TableElement, SettersCheckWriteAccessAndMarkTheDataChanged)
{
  OdDgTableElementPtr t = builtTable();
  // Building the table has set this flag, so it is cleared before each step to show what that step
  // does.
  t->record().setDataChanged(false);
  t->setOddRowFillOn(false);
  EXPECT_TRUE(t->record().getDataChanged());
  t->record().setDataChanged(false);
  // Nine rows and columns do not fit into 3 by 4, so the merge is refused; the data is marked as
  // changed all the same.
  EXPECT_FALSE(t->addMerge(OdDgTableElementMerge(0, 0, 9, 9)));
  EXPECT_TRUE(t->record().getDataChanged()) << "a refused merge still counts";

  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTableElementPtr inDb = builtTable();
  db->models().front()->addElement(inDb.get());
  inDb->record().setDataChanged(false);
  inDb->setOpenMode(kDgForRead);
  // The write check comes before anything else in the setter, so the refused call must not leave
  // the data marked as changed.
  EXPECT_THROW(inDb->setOddRowFillOn(true), OdError);
  EXPECT_TRUE(inDb->getOddRowFillOn());
  EXPECT_FALSE(inDb->record().getDataChanged());
}

TEST_F(TableElement, TablesOfTheTestDrawingsKeepTheirBodies)
{
  int tables = 0;
  const int read = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    std::vector<OdUInt64> handles;
    db->forEachStub([&](OdDgElementStub& s) {
      OdDgElementPtr e = OdDgElementId(&s).openObject();
      OdDgTableElement* t = e.isNull() ? nullptr : dynamic_cast<OdDgTableElement*>(e.get());
      if (!t)
        return;
      SCOPED_TRACE(path);
      ++tables;
      // Handles are kept because they find the same element in both databases; the drawing written
      // and read back has objects of its own.
      handles.push_back(s.handle);
      const OdDgByteArray& r = t->recordBytes();
      // An ASSERT in this lambda leaves only the lambda, so the walk goes on with the next
      // element.
      ASSERT_GE(r.size(), 108u);
      EXPECT_EQ(Bytes(r.begin() + 108, r.end()), t->record().recordBody());
      // Through a copy the body and everything else come back unchanged.
      OdDgTableElementPtr copy = OdDgTableElement::createObject();
      copy->copyRecordFrom(*t);
      EXPECT_EQ(t->record().recordBody(), copy->record().recordBody());
      EXPECT_EQ(tableStream(t->record()), tableStream(copy->record()));
    });
    // Drawings without a table are not written out again.
    if (handles.empty())
      return;
    // The same name serves every drawing; the file is removed at the end of each round.
    const std::string out = std::string(VT_BINARY_DIR) + "/dgn_test_tables_roundtrip.dgn";
    db->writeFile(OdString(out.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out.c_str()));
    for (OdUInt64 h : handles)
    {
      OdDgElementPtr before = db->getElementId(h).openObject();
      OdDgElementPtr after = back->getElementId(h).openObject();
      ASSERT_FALSE(after.isNull());
      OdDgTableElement* t = dynamic_cast<OdDgTableElement*>(after.get());
      ASSERT_NE(nullptr, t);
      EXPECT_EQ(dynamic_cast<OdDgTableElement*>(before.get())->record().recordBody(), t->record().recordBody());
    }
    std::remove(out.c_str());
  });
  // Without drawings, or without a table in them, nothing above was checked, so the test reports a
  // skip and not a pass.
  if (read == 0)
    GTEST_SKIP() << "no DGN V8 test data";
  if (tables == 0)
    GTEST_SKIP() << "no table element in the test drawings";
}
} // namespace
