// Text tables edited: rows and columns inserted and removed around merges,
// shared edges, cell types, scaling by factors, annotation scale,
// transforms and units, defaults from the text style, copies of edited
// tables and the 2D cell a table becomes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGraphicsElementPE.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "storage/DgIdMapping.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "texttables/DgTableElementGrid.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "texttables/DgTableElement.h"

namespace
{
// A table's written form held as plain bytes. Tests take one before a call and one after it, so a
// single equality check covers everything the table writes, without listing fields.
typedef std::vector<OdUInt8> Bytes;

// Writes the table through a copy filer into memory and returns what was written. The scale passed
// is 1.0, so stored sizes can be compared directly. State that the table doesn't write can't show
// up in a comparison of two results, which is why the changed flags are checked separately.
Bytes tableStream(const OdDgTableElementImpl& table)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  OdDgFilerPtr filer = OdDgCopyFiler::createObject(stream.get(), nullptr);
  table.writeTableToFiler(filer.get(), 1.0);
  Bytes out(static_cast<std::size_t>(stream->length()));
  // Writing leaves the position at the end of the stream. Without the move back to the start, the
  // read below would find nothing left to copy.
  stream->seek(0, OdDb::kSeekFromStart);
  // An empty vector may return a null data pointer, so the read is skipped and the empty result is
  // returned as it is.
  if (!out.empty())
    stream->getBytes(out.data(), static_cast<OdUInt32>(out.size()));
  return out;
}

// The expected place of a merge: its first row and column, then its extent. The removal cases also
// use a row count of 0 to mean that there is no merge.
struct Range
{
  OdUInt32 row, column, rows, columns;
};

bool sameRange(const OdDgTableElementMerge& m, const Range& r)
{
  return m.getRowIndex() == r.row && m.getColumnIndex() == r.column && m.getRowCount() == r.rows &&
         m.getColumnCount() == r.columns;
}

std::string describe(const OdDgTableElementMerge& m)
{
  return std::to_string(m.getRowIndex()) + "," + std::to_string(m.getColumnIndex()) + " " +
         std::to_string(m.getRowCount()) + "x" + std::to_string(m.getColumnCount());
}

// A symbology that tests recognise by its colour index. Each place gets its own number, so a
// failed comparison shows which edge the value came from.
OdDgTableCellSymbology edge(OdUInt32 color, bool visible = true)
{
  OdDgTableCellSymbology s;
  s.setColorIndex(color);
  s.setVisible(visible);
  return s;
}

class TableEdit : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  // Rows go in before columns because a column put into a table without rows brings no cells. With
  // the rows present, each new column fills them. The result has the built-in sizes, a width and
  // height of 1.0 per column and row, on which the expected values in the scaling tests rest.
  OdDgTableElementPtr grid(OdUInt32 rows, OdUInt32 columns)
  {
    OdDgTableElementPtr t = OdDgTableElement::createObject();
    for (OdUInt32 i = 0; i < rows; ++i)
      t->insertRow(i);
    for (OdUInt32 i = 0; i < columns; ++i)
      t->insertColumn(i);
    return t;
  }

  // The marks every cell must carry for the table's merges: anchors,
  // covered cells and their indices.
  static void expectMarksFollowMerges(const OdDgTableElement& t)
  {
    // The expected mark of each cell is worked out from the merge list alone and then compared
    // with what the cell stores. A table without merges must therefore have state 0 everywhere,
    // which catches marks left behind when a merge is dropped.
    for (OdUInt32 r = 0; r < t.getRowCount(); ++r)
      for (OdUInt32 c = 0; c < t.getColumnCount(); ++c)
      {
        // State 0 is a cell outside the merges, 1 the anchor at a merge's first row and column, 2
        // a covered cell. For a merge at 1,0 of 2 rows by 1 column, cell 1,0 must be 1 and cell
        // 2,0 must be 2.
        OdUInt32 state = 0, index = 0;
        for (OdUInt32 k = 0; k < t.getMergeCount(); ++k)
        {
          const OdDgTableElementMerge m = t.getMerge(k);
          // The ends are 32-bit unsigned sums, so this check needs merges whose start plus extent
          // fits that type. The test with extents of 0xFFFFFFFF looks at single cells instead of
          // calling this helper.
          if (r >= m.getRowIndex() && r < m.getRowIndex() + m.getRowCount() && c >= m.getColumnIndex() &&
              c < m.getColumnIndex() + m.getColumnCount())
          {
            state = r == m.getRowIndex() && c == m.getColumnIndex() ? 1 : 2;
            index = k;
          }
        }
        EXPECT_EQ(state, t.getCell(r, c)->getMergeState()) << r << "," << c;
        // The index means something only for a cell in a merge, so a stale value in a plain cell
        // is not an error here.
        if (state)
        {
          EXPECT_EQ(index, t.getCell(r, c)->getMergeIndex()) << r << "," << c;
        }
        EXPECT_EQ(r, t.getCell(r, c)->getRowIndex());
        EXPECT_EQ(c, t.getCell(r, c)->getColumnIndex());
      }
  }
};

// An insertion at or before a merge's first line moves the merge, one strictly inside makes it
// grow, and one just past its end leaves it alone. With a merge on rows 0-1, inserting at 0 gives
// rows 1-2, at 1 gives rows 0-2, and at 2 changes nothing. Columns follow the same rule.
TEST_F(TableEdit, InsertionPlacesAppendsAndMovesOrGrowsMerges)
{
  struct Case
  {
    bool rows;
    OdUInt32 at;
    Range before, after;
  } cases[] = {
      {true, 0, {0, 0, 2, 1}, {1, 0, 2, 1}},       {true, 1, {0, 0, 2, 1}, {0, 0, 3, 1}},
      {true, 2, {0, 0, 2, 1}, {0, 0, 2, 1}},       {true, 0xFFFFFFFFu, {1, 1, 2, 2}, {1, 1, 2, 2}},
      {false, 0, {1, 0, 1, 2}, {1, 1, 1, 2}},      {false, 1, {1, 0, 1, 2}, {1, 0, 1, 3}},
      {false, 2, {1, 0, 1, 2}, {1, 0, 1, 2}},      {false, 1000, {0, 1, 2, 2}, {0, 1, 2, 2}},
  };
  for (const Case& k : cases)
  {
    // The table is built anew for each case, so the expected counts are always 4 on the edited
    // side and 3 on the other.
    OdDgTableElementPtr t = grid(3, 3);
    ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(k.before.row, k.before.column, k.before.rows, k.before.columns)));
    if (k.rows)
      t->insertRow(k.at);
    else
      t->insertColumn(k.at);
    const std::string label = std::string(k.rows ? "row " : "column ") + std::to_string(k.at);
    EXPECT_EQ(k.rows ? 4u : 3u, t->getRowCount()) << label;
    EXPECT_EQ(k.rows ? 3u : 4u, t->getColumnCount()) << label;
    EXPECT_TRUE(sameRange(t->getMerge(0), k.after)) << label << ": " << describe(t->getMerge(0));
    expectMarksFollowMerges(*t);
  }
  // Past the end, or negative as signed: appended with one new cell per
  // column.
  for (OdUInt32 at : {0xFFFFFFFFu, 1000u})
  {
    OdDgTableElementPtr t = grid(2, 3);
    // The last row gets a height of its own to tell appending from inserting before it. After an
    // append the 4.0 is still at index 1 and the new row at index 2 has the default height.
    t->getRow(1)->setHeight(4.0);
    t->insertRow(at);
    ASSERT_EQ(3u, t->getRowCount());
    EXPECT_EQ(4.0, t->getRow(1)->getHeight());
    EXPECT_EQ(t->getDefaultRowHeight(), t->getRow(2)->getHeight());
    for (OdUInt32 c = 0; c < 3; ++c)
      EXPECT_EQ(2u, t->getCell(2, c)->getRowIndex());
  }
  // No rows: a column and no cells.
  OdDgTableElementPtr empty = OdDgTableElement::createObject();
  empty->insertColumn(0);
  EXPECT_EQ(1u, empty->getColumnCount());
  // A cell position without a cell gives a null pointer rather than an error, so callers can test
  // for it.
  EXPECT_TRUE(empty->getCell(0, 0).isNull());
}

TEST_F(TableEdit, RowsInsertedInsideAMergeAreCoveredWithHiddenInnerEdges)
{
  // A merge over rows 0-2 and columns 1-2 of a 3 x 4 table; a row goes in
  // at 1, inside it.
  OdDgTableElementPtr t = grid(3, 4);
  ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(0, 1, 3, 2)));
  // Index 1 lies strictly inside rows 0-2, so the merge becomes four rows high and the new row's
  // cells in columns 1 and 2 are covered from the start.
  t->insertRow(1);
  EXPECT_TRUE(sameRange(t->getMerge(0), {0, 1, 4, 2}));
  expectMarksFollowMerges(*t);
  // The three cells stand for the first covered column, the last covered column and a column
  // outside the merge. Left and right edges must be hidden only where the neighbour on that side
  // belongs to the merge too.
  const OdDgTableCellElementImplPtr left = t->getCell(1, 1), right = t->getCell(1, 2), out = t->getCell(1, 0);
  EXPECT_EQ(2u, left->getMergeState());
  EXPECT_FALSE(left->getTopEdgeSymbology().isVisible());
  EXPECT_FALSE(left->getBottomEdgeSymbology().isVisible());
  EXPECT_TRUE(left->getLeftEdgeSymbology().isVisible()) << "the merge's border";
  EXPECT_FALSE(left->getRightEdgeSymbology().isVisible()) << "the merge goes on to the right";
  EXPECT_FALSE(right->getLeftEdgeSymbology().isVisible());
  EXPECT_TRUE(right->getRightEdgeSymbology().isVisible());
  EXPECT_EQ(0u, out->getMergeState());
  EXPECT_TRUE(out->getTopEdgeSymbology().isVisible());

  // A first row: default top edges, bottom edges from the row below.
  OdDgTableElementPtr u = grid(2, 2);
  t->setDefaultEdgeSymbology(3, 2, 1);
  // The arguments are colour, line style and weight, in that order, so the default edge can be
  // recognised by colour 3 in the checks below.
  u->setDefaultEdgeSymbology(3, 2, 1);
  u->getCell(0, 1)->setTopEdgeSymbologyInternal(edge(44));
  // The cell with top edge 44 moves down to row 1. That edge is now the line between the two rows,
  // so the new cell above must hold the same value as its bottom edge, while its own top starts
  // from the default.
  u->insertRow(0);
  EXPECT_EQ(u->record().defaultEdgeValue(), u->getCell(0, 0)->getTopEdgeSymbology());
  EXPECT_EQ(3u, u->getCell(0, 1)->getTopEdgeSymbology().getColorIndex());
  EXPECT_EQ(edge(44), u->getCell(0, 1)->getBottomEdgeSymbology());
}

// The rules for removal are that the last remaining row or column stays, an index past the end
// does nothing, and a merge loses the removed line. A merge left with one cell is dropped, since
// it joins nothing. One that loses its only row goes as well, even if it was several columns wide.
TEST_F(TableEdit, RemovalGuardsMergesAndEdges)
{
  struct Case
  {
    const char* what;
    OdUInt32 rows, columns;
    Range merge;  // rows 0 none
    bool removeRows;
    // The index to remove, in the table as built. Removing a merge's first line keeps its start
    // index, because the next line moves into that place: a merge at row 1, two rows high, stays
    // at row 1 and becomes one row high.
    OdUInt32 at;
    OdUInt32 rowsAfter, columnsAfter;
    Range mergeAfter;  // rows 0: the merge is gone
  } cases[] = {
      {"only row", 1, 2, {0, 0, 0, 0}, true, 0, 1, 2, {}},
      {"first of two rows", 2, 2, {0, 0, 0, 0}, true, 0, 1, 2, {}},
      {"row past the end", 3, 2, {0, 0, 0, 0}, true, 3, 3, 2, {}},
      {"inner row of a 2-wide merge", 4, 3, {1, 0, 2, 2}, true, 1, 3, 3, {1, 0, 1, 2}},
      {"inner row of a 1-wide merge", 4, 3, {1, 0, 2, 1}, true, 1, 3, 3, {0, 0, 0, 0}},
      {"row of a one-row merge", 3, 3, {0, 0, 1, 2}, true, 0, 2, 3, {0, 0, 0, 0}},
      {"row above a merge", 4, 3, {2, 1, 2, 2}, true, 0, 3, 3, {1, 1, 2, 2}},
      {"last row of a merge", 4, 3, {1, 1, 3, 2}, true, 3, 3, 3, {1, 1, 2, 2}},
      {"only column", 2, 1, {0, 0, 0, 0}, false, 0, 2, 1, {}},
      {"inner column of a 2-high merge", 3, 4, {0, 1, 2, 2}, false, 2, 3, 3, {0, 1, 2, 1}},
      {"inner column of a 1-high merge", 3, 4, {0, 1, 1, 2}, false, 1, 3, 3, {0, 0, 0, 0}},
      {"column left of a merge", 3, 4, {0, 2, 2, 2}, false, 0, 3, 3, {0, 1, 2, 2}},
  };
  for (const Case& k : cases)
  {
    OdDgTableElementPtr t = grid(k.rows, k.columns);
    // The cases marked with 0 rows run on a table without merges, so nothing is added for them.
    if (k.merge.rows)
    {
      ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(k.merge.row, k.merge.column, k.merge.rows, k.merge.columns)))
          << k.what;
    }
    if (k.removeRows)
      t->removeRow(k.at);
    else
      t->removeColumn(k.at);
    EXPECT_EQ(k.rowsAfter, t->getRowCount()) << k.what;
    EXPECT_EQ(k.columnsAfter, t->getColumnCount()) << k.what;
    // For a 2 by 1 merge that loses a row the count must fall to 0, while a 2 by 2 merge under the
    // same removal stays as 1 by 2.
    EXPECT_EQ(k.mergeAfter.rows ? 1u : 0u, t->getMergeCount()) << k.what;
    // A wrong merge count has already been reported without ending the test, so the range is
    // compared only when there is a merge to read.
    if (k.mergeAfter.rows && t->getMergeCount())
    {
      EXPECT_TRUE(sameRange(t->getMerge(0), k.mergeAfter)) << k.what << ": " << describe(t->getMerge(0));
    }
    // After a dropped merge this also requires the cells it covered to be plain again, with their
    // row and column indices matching their new places.
    expectMarksFollowMerges(*t);
  }
}

TEST_F(TableEdit, RemovalJoinsTheEdgesAlongTheGap)
{
  // Last row of a merge over rows 1-2 removed: the covered cell left in
  // the new last row takes the default bottom edge.
  OdDgTableElementPtr t = grid(3, 2);
  t->setDefaultEdgeSymbology(7, 1, 2);
  // The merge covers the whole 3 by 2 grid. Cell 1,1 thus has its bottom edge inside the merge
  // until row 2 goes, and on the table's outer border afterwards.
  ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(0, 0, 3, 2)));
  t->removeRow(2);
  EXPECT_EQ(t->record().defaultEdgeValue(), t->getCell(1, 1)->getBottomEdgeSymbology());
  // An inner row: a plain cell above the gap hands its bottom edge to the
  // cell below; a merged cell above takes the edge of the cell below.
  OdDgTableElementPtr u = grid(4, 2);
  // Only column 1 is merged, over rows 0-1, so removing row 1 meets both situations at once: a
  // plain cell above the gap in column 0 and a merged one in column 1.
  ASSERT_TRUE(u->addMerge(OdDgTableElementMerge(0, 1, 2, 1)));
  u->getCell(0, 0)->setBottomEdgeSymbologyInternal(edge(11));
  u->getCell(2, 0)->setTopEdgeSymbologyInternal(edge(12));
  u->getCell(2, 1)->setTopEdgeSymbologyInternal(edge(13));
  // The old row 2 becomes row 1. In column 0 the values 11 from above and 12 from below compete
  // for one line and 11 wins. In column 1 the anchor's old bottom edge was inside the merge, so 13
  // from below is taken.
  u->removeRow(1);
  EXPECT_EQ(edge(11), u->getCell(1, 0)->getTopEdgeSymbology());
  EXPECT_EQ(edge(13), u->getCell(0, 1)->getBottomEdgeSymbology());
  EXPECT_EQ(0u, u->getMergeCount()) << "left as one cell";
  // First column removed under a merge: the covered cell now first takes
  // the default left edge.
  OdDgTableElementPtr v = grid(2, 3);
  ASSERT_TRUE(v->addMerge(OdDgTableElementMerge(0, 0, 2, 3)));
  // Cell 1,0 is now what was the covered cell 1,1. Its left edge lay inside the merge and becomes
  // the outer border, so it needs a visible value of its own.
  v->removeColumn(0);
  EXPECT_EQ(v->record().defaultEdgeValue(), v->getCell(1, 0)->getLeftEdgeSymbology());
}

// Cell types are derived from the title, header and footer counts and the position in the grid.
// They have to be worked out again after each insertion or removal, because a row that moves can
// change its role.
TEST_F(TableEdit, TypesFollowTheCountsAfterEveryChange)
{
  OdDgTableElementPtr t = grid(5, 3);
  t->setTitleRowCount(1);
  t->setHeaderRowCount(1);
  t->setFooterRowCount(1);
  t->setHeaderColumnCount(1);
  // With five rows and a count of one each for title, header and footer, row 0 is the title, row 1
  // the header, row 4 the footer, and the two between them are body.
  const OdUInt32 rowTypes[] = {kTitleRowCell, kHeaderRowCell, kBodyCell, kBodyCell, kFooterRowCell};
  for (OdUInt32 r = 0; r < 5; ++r)
    EXPECT_EQ(rowTypes[r], t->getRow(r)->getRowType()) << r;
  // The header column shows only in body rows here: cell 2,0 gets that type, but cell 0,0 in the
  // same column stays a title cell, so the row's role comes first.
  EXPECT_EQ(kHeaderColumnCell, t->getCell(2, 0)->getCellType());
  EXPECT_EQ(kTitleRowCell, t->getCell(0, 0)->getCellType());
  // A row inserted at the top: the footer stays the last row.
  t->insertRow(0);
  // There are six rows now. The former footer row 4 has moved to row 5 and keeps the role, and row
  // 4 holds a former body row.
  EXPECT_EQ(kFooterRowCell, t->getCell(5, 1)->getCellType());
  EXPECT_EQ(kBodyCell, t->getCell(4, 1)->getCellType());
  // Removed again: the counts fall on the rows by position.
  t->removeRow(0);
  EXPECT_EQ(kTitleRowCell, t->getCell(0, 1)->getCellType());
  EXPECT_EQ(kHeaderRowCell, t->getCell(1, 1)->getCellType());
  // A footer count beyond the rows wraps: nothing is footer.
  t->setFooterRowCount(9);
  // Row 4 was the footer while the count was one. With nine asked for on five rows it is body
  // again, and its first cell returns to the header column type.
  EXPECT_EQ(kBodyCell, t->getCell(4, 1)->getCellType());
  EXPECT_EQ(kHeaderColumnCell, t->getCell(4, 0)->getCellType());
}

// One line between two cells is stored in both of them, so the public setters must write both
// sides. Inside a merge there is no line to draw, and such a call has to leave the cell unchanged.
TEST_F(TableEdit, SharedEdgesChangeOnBothSidesAndOnlyOnMergeBorders)
{
  OdDgTableElementPtr t = grid(3, 3);
  // The top of cell 1,1 and the bottom of cell 0,1 are the same line, so setting one must be
  // readable from the other.
  t->getCell(1, 1)->setTopEdgeSymbology(edge(21));
  EXPECT_EQ(edge(21), t->getCell(0, 1)->getBottomEdgeSymbology());
  t->getCell(1, 1)->setRightEdgeSymbology(edge(22));
  EXPECT_EQ(edge(22), t->getCell(1, 2)->getLeftEdgeSymbology());
  // The outer border has no neighbour.
  t->getCell(2, 2)->setBottomEdgeSymbology(edge(23));
  EXPECT_EQ(edge(23), t->getCell(2, 2)->getBottomEdgeSymbology());

  ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(0, 0, 2, 2)));
  // The value is read after the merge is added, because only what the refused call below does
  // matters, not what merging did to the edge.
  const OdDgTableCellSymbology inner = t->getCell(1, 1)->getTopEdgeSymbology();
  // Cell 0,1 above belongs to the same merge, so this edge is interior. The bottom edge set next
  // faces row 2, which is outside, and is therefore accepted and shared.
  t->getCell(1, 1)->setTopEdgeSymbology(edge(24));
  EXPECT_EQ(inner, t->getCell(1, 1)->getTopEdgeSymbology()) << "inside the range";
  t->getCell(1, 1)->setBottomEdgeSymbology(edge(25));
  EXPECT_EQ(edge(25), t->getCell(2, 1)->getTopEdgeSymbology()) << "on its border";

  // New defaults reach only what is by default.
  OdDgTableCellSymbology own;
  // Setting the colour ends its by-default state, while line style and weight remain by default.
  // The symbology is thus half own, half inherited.
  own.setColorIndex(9);
  t->getCell(2, 0)->setLeftEdgeSymbologyInternal(own);
  t->setTextColor(1, true);
  // Colour, style and weight change to 5, 6 and 7 together. The mixed edge must keep its colour 9
  // yet take style 6 and weight 7, so the by-default state is honoured for each property and not
  // for the edge as a whole.
  t->setDefaultEdgeSymbology(5, 6, 7);
  const OdDgTableCellSymbology kept = t->getCell(2, 0)->getLeftEdgeSymbology();
  EXPECT_EQ(9u, kept.getColorIndex());
  EXPECT_EQ(6, kept.getLineStyleEntryId());
  EXPECT_EQ(7u, kept.getLineWeight());
  EXPECT_TRUE(kept.isLineStyleByDefault() && kept.isWeightByDefault() && !kept.isColorByDefault());
  EXPECT_EQ(5u, t->getCell(0, 2)->getTopEdgeSymbology().getColorIndex());
  // The text colour was set to 1 but flagged as by default, so it follows the default edge colour
  // to 5.
  EXPECT_EQ(5u, t->getTextColor()) << "the text colour is by default";
}

// The first factor acts on widths and on left and right margins, the second on heights and on top
// and bottom margins. Stored cell sizes have to move together with their row and column, or the
// two would disagree.
TEST_F(TableEdit, ScalingByFactors)
{
  OdDgTableElementPtr t = grid(2, 2);
  t->getColumn(1)->setWidth(3.0);
  const Bytes before = tableStream(t->record());
  // A factor this close to 1 counts as no scaling at all. The stream must be identical to the
  // byte, so rounding can't creep in through repeated calls with nearly neutral factors.
  t->record().scaleTable(1.0, 1.0 + 1e-12);
  EXPECT_EQ(before, tableStream(t->record()));

  t->record().scaleTable(2.0, 1.0);
  EXPECT_DOUBLE_EQ(2.0, t->getColumn(0)->getWidth());
  // The column's own width of 3.0 is doubled just like the default of 1.0, and the cell in that
  // column must report the same 6.0.
  EXPECT_DOUBLE_EQ(6.0, t->getColumn(1)->getWidth());
  EXPECT_DOUBLE_EQ(6.0, t->getCell(1, 1)->getWidth());
  EXPECT_DOUBLE_EQ(2.0, t->getDefaultColumnWidth());
  EXPECT_DOUBLE_EQ(0.2, t->getDefaultMarginLeft());
  EXPECT_DOUBLE_EQ(0.2, t->getCell(0, 1)->getMarginRight());
  EXPECT_DOUBLE_EQ(1.0, t->getDefaultRowHeight());
  EXPECT_DOUBLE_EQ(0.05, t->getDefaultMarginTop());
  EXPECT_DOUBLE_EQ(0.05, t->getCell(0, 1)->getMarginBottom());
  EXPECT_DOUBLE_EQ(1.0, t->getBreakLength());
  EXPECT_DOUBLE_EQ(1.0, t->getBreakGap());

  double w = 0, h = 0;
  // A table without any rows or columns must still give a minimum cell size, so the answer can't
  // depend on cells being there.
  grid(0, 0)->record().getMinimumCellSize(w, h);
  EXPECT_DOUBLE_EQ(0.28, w);
  EXPECT_DOUBLE_EQ(1.0, h);
}

// Stored sizes already include the annotation scale while the flag is on. A change therefore
// multiplies them by new scale over old scale, and switching the flag multiplies or divides by the
// scale, so no step may be applied twice.
TEST_F(TableEdit, AnnotationScaleScalesByTheRatio)
{
  OdDgTableElementPtr t = grid(1, 1);
  ASSERT_TRUE(t->getAnnotationScaleFlag());
  // The steps run in order on one table, each starting from the last one's sizes. Going from scale
  // 1 to 2 doubles the width to 2. Switching off divides it back to 1. Setting 4 while off is only
  // remembered, and switching on then gives 4.
  struct Step
  {
    std::function<void()> change;
    double width, scale;
  } steps[] = {
      {[&] { t->setAnnotationScale(2.0); }, 2.0, 2.0},
      {[&] { t->setAnnotationScale(2.0); }, 2.0, 2.0},
      {[&] { t->setAnnotationScaleFlag(false); }, 1.0, 2.0},
      {[&] { t->setAnnotationScale(4.0); }, 1.0, 4.0},
      {[&] { t->setAnnotationScaleFlag(true); }, 4.0, 4.0},
      {[&] { t->setAnnotationScaleFlag(true); }, 4.0, 4.0},
  };
  int i = 0;
  for (const Step& s : steps)
  {
    s.change();
    EXPECT_DOUBLE_EQ(s.width, t->getColumn(0)->getWidth()) << "step " << i;
    EXPECT_DOUBLE_EQ(s.width, t->getDefaultRowHeight()) << "step " << i;
    EXPECT_DOUBLE_EQ(s.scale, t->getAnnotationScale()) << "step " << i;
    ++i;
  }
  for (double bad : {0.0, -1.0, std::nan("")})
  {
    // The flag is cleared before each bad value so that it can show whether the call touched the
    // table. A refused scale must throw before anything is stored.
    t->record().setDataChanged(false);
    EXPECT_THROW(t->setAnnotationScale(bad), OdError);
    EXPECT_DOUBLE_EQ(4.0, t->getAnnotationScale());
    EXPECT_FALSE(t->record().getDataChanged());
  }
  // A stored scale of 0 has no ratio: switching on keeps the sizes.
  OdDgTableElementPtr u = grid(1, 1);
  u->setAnnotationScaleFlag(false);
  // The field is written directly because the setter refuses 0.
  u->record().annotationScale = 0.0;
  u->setAnnotationScaleFlag(true);
  EXPECT_DOUBLE_EQ(1.0, u->getColumn(0)->getWidth());
  // The step from 0 to 3 would divide by zero, so the sizes stay as they are, just as they did
  // when the flag was switched on.
  u->setAnnotationScale(3.0);
  EXPECT_DOUBLE_EQ(1.0, u->getColumn(0)->getWidth());
}

// Top and bottom margins are a fifth of the text height, left and right ones two fifths of its
// width, and a column holds ten text widths plus its margins. With both sizes 1 that gives 0.2,
// 0.4 and 10 + 0.4 + 0.4 = 10.8.
TEST_F(TableEdit, DefaultsFromTextMetrics)
{
  OdDgTableElementPtr t = grid(2, 2);
  // This row departs from the default height, so it must not follow when the default changes. Row
  // 0 still has the old default and has to.
  t->getRow(1)->setHeight(5.0);
  t->record().applyTextMetrics(1.0, 1.0, 0.25, 1.0, false);
  EXPECT_DOUBLE_EQ(0.2, t->getDefaultMarginTop());
  EXPECT_DOUBLE_EQ(0.2, t->getDefaultMarginBottom());
  EXPECT_DOUBLE_EQ(0.4, t->getDefaultMarginLeft());
  EXPECT_DOUBLE_EQ(0.4, t->getDefaultMarginRight());
  EXPECT_DOUBLE_EQ(1.9, t->getDefaultRowHeight());
  EXPECT_DOUBLE_EQ(10.8, t->getDefaultColumnWidth());
  EXPECT_DOUBLE_EQ(1.0, t->getBackupTextHeight());
  EXPECT_DOUBLE_EQ(1.9, t->getRow(0)->getHeight()) << "was of the old default";
  EXPECT_DOUBLE_EQ(5.0, t->getRow(1)->getHeight());
  EXPECT_DOUBLE_EQ(10.8, t->getCell(1, 1)->getWidth());

  // Only what is zero is filled; nothing at all when nothing is zero.
  const Bytes before = tableStream(t->record());
  // The last argument limits the call to values that are zero. None is, so even the much larger
  // metrics must leave the stream as it was.
  t->record().applyTextMetrics(3.0, 3.0, 0.5, 1.0, true);
  EXPECT_EQ(before, tableStream(t->record()));
  // Two defaults and one row height are cleared, and each must be filled from the new metrics
  // while everything around them keeps its value.
  t->record().defaultMarginLeft = 0.0;
  t->record().defaultRowHeight = 0.0;
  t->getRow(1)->setHeight(0.0);
  t->record().applyTextMetrics(2.0, 2.0, 0.0, 1.0, true);
  // The filled margin is 2 * 2.0 / 5 = 0.8, whereas the right margin keeps 0.4 from the first
  // call. The new row height adds the kept top and bottom margins of 0.2 to the text height, which
  // gives 2.4.
  EXPECT_DOUBLE_EQ(0.8, t->getDefaultMarginLeft());
  EXPECT_DOUBLE_EQ(0.4, t->getDefaultMarginRight());
  EXPECT_DOUBLE_EQ(2.0 + 0.2 + 0.2, t->getDefaultRowHeight());
  EXPECT_DOUBLE_EQ(2.4, t->getRow(1)->getHeight());
  EXPECT_DOUBLE_EQ(1.9, t->getRow(0)->getHeight());
  EXPECT_DOUBLE_EQ(10.8, t->getDefaultColumnWidth());
}

// The style defaults are looked up through the table's database. Without one, the calls must do
// nothing instead of failing or writing half of the values.
TEST_F(TableEdit, TextStyleDefaultsNeedADatabase)
{
  OdDgTableElementPtr free = grid(1, 1);
  const Bytes before = tableStream(free->record());
  free->applyTextStyleDefaults();
  free->setTextStyleId(0, true);
  free->record().fillMissingDefaults();
  EXPECT_EQ(before, tableStream(free->record())) << "no database, no style";

  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTableElementPtr t = grid(1, 1);
  db->models().front()->addElement(t.get());
  const OdDgTextStyleTableRecordPtr style = OdDgTextStyleTable::defaultStyleOf(db.get());
  ASSERT_FALSE(style.isNull());
  const double height = std::fabs(style->getHeight()), width = std::fabs(style->getWidth());
  // With a height of 0 the expected margins and backup height would all be 0, and the comparisons
  // would say little, so the test stops here in that case.
  ASSERT_GT(height, 0.0);
  t->record().setDataChanged(false);
  t->applyTextStyleDefaults();
  EXPECT_TRUE(t->record().getDataChanged());
  // Style sizes are multiplied by this factor to get the table's own units. Each expected value
  // below must carry it, or the test would hold only for a factor of 1.
  const double u = t->getUnitsFactor();
  EXPECT_DOUBLE_EQ(u * height / 5, t->getDefaultMarginTop());
  EXPECT_DOUBLE_EQ(2 * u * width / 5, t->getDefaultMarginRight());
  EXPECT_DOUBLE_EQ(u * height, t->getBackupTextHeight());
  EXPECT_DOUBLE_EQ(u * width * 10 + 4 * u * width / 5, t->getDefaultColumnWidth());
  // Text height plus two margins of a fifth makes 1.4 heights. The row may be higher than that
  // depending on the style's font, so only the lower bound is checked.
  EXPECT_GE(t->getDefaultRowHeight(), u * height * 1.4 - 1e-9);
  EXPECT_DOUBLE_EQ(t->getDefaultColumnWidth(), t->getColumn(0)->getWidth());
  EXPECT_TRUE(t->record().getPropagateChanges());
}

// Scale and rotation are kept apart: a scaling transform goes into the row, column and margin
// sizes, and the rotation matrix stays free of it. If both held the scale, the table would be
// drawn enlarged twice.
TEST_F(TableEdit, TransformsAndUnits)
{
  OdDgTableElementPtr t = grid(1, 2);
  t->setOrigin(OdGePoint3d(1, 2, 0));
  // The origin 1,2,0 goes to 3,6,0, two columns of 1.0 become 6.0 wide in all, and the one row
  // becomes 3.0 high.
  ASSERT_EQ(eOk, t->transformBy(OdGeMatrix3d::scaling(3.0)));
  EXPECT_TRUE(t->getRotation().isEqualTo(OdGeMatrix3d::kIdentity));
  EXPECT_TRUE(t->getOrigin().isEqualTo(OdGePoint3d(3, 6, 0)));
  EXPECT_DOUBLE_EQ(6.0, t->getWidth());
  EXPECT_DOUBLE_EQ(3.0, t->getHeight());

  // The matrix starts as the identity, so changing one entry gives a reflection in x. A negative
  // width can't express that, so the rotation takes it, as its negative determinant shows, and the
  // width stays 6.0.
  OdGeMatrix3d mirror;
  mirror[0][0] = -1.0;
  ASSERT_EQ(eOk, t->transformBy(mirror));
  EXPECT_LT(t->getRotation().det(), 0.0);
  EXPECT_DOUBLE_EQ(6.0, t->getWidth());
  EXPECT_TRUE(t->getOrigin().isEqualTo(OdGePoint3d(-3, 6, 0)));

  OdDgTableElementPtr u = grid(2, 1);
  u->setOrigin(OdGePoint3d(1, 1, 1));
  // The annotation scale doubles the sizes before the unit change. Two rows of 2.0 make 4.0 and
  // ten times that is 40, and the top margin goes from 0.05 to 0.1 to 1.0. The scale is a ratio
  // without units, so it stays 2.
  u->setAnnotationScale(2.0);
  ASSERT_EQ(eOk, u->applyUnitScale(10.0));
  EXPECT_TRUE(u->getOrigin().isEqualTo(OdGePoint3d(10, 10, 10)));
  EXPECT_DOUBLE_EQ(40.0, u->getHeight());
  EXPECT_DOUBLE_EQ(20.0, u->getDefaultColumnWidth());
  EXPECT_DOUBLE_EQ(1.0, u->getCell(1, 0)->getMarginTop());
  EXPECT_DOUBLE_EQ(2.0, u->getAnnotationScale());
}

// Each public setter must ask for write access before it changes anything, then mark the table
// changed and keep change propagation switched on. All slots act on one table in turn, so later
// ones see the effects of earlier ones.
TEST_F(TableEdit, PublicSlotsCheckWriteAccessAndMarkChanges)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTableElementPtr t = grid(2, 2);
  db->models().front()->addElement(t.get());
  struct Slot
  {
    const char* name;
    std::function<void()> call;
  } slots[] = {
      {"removeRow", [&] { t->removeRow(0); }},
      {"removeColumn", [&] { t->removeColumn(0); }},
      {"setAnnotationScale", [&] { t->setAnnotationScale(3.0); }},
      {"setAnnotationScaleFlag", [&] { t->setAnnotationScaleFlag(false); }},
      {"setTextStyleId", [&] { t->setTextStyleId(4, false); }},
      {"setTitleRowTextStyle", [&] { t->setTitleRowTextStyle(2); }},
      {"setFooterColumnTextStyle", [&] { t->setFooterColumnTextStyle(3); }},
      {"setBreakType", [&] { t->setBreakType(1); }},
      {"setBreakPosition", [&] { t->setBreakPosition(2); }},
      {"setBreakLength", [&] { t->setBreakLength(5.0); }},
      {"setBreakGap", [&] { t->setBreakGap(0.5); }},
      {"setRepeatHeaders", [&] { t->setRepeatHeaders(true); }},
      {"setRepeatFooters", [&] { t->setRepeatFooters(true); }},
      {"setDefaultEdgeSymbology", [&] { t->setDefaultEdgeSymbology(1, 2, 3); }},
      {"applyTextStyleDefaults", [&] { t->applyTextStyleDefaults(); }},
  };
  for (const Slot& s : slots)
  {
    // The flag is cleared for each slot, since the slot before it has just set it. Otherwise the
    // checks after the refused call would see that old mark.
    t->record().setDataChanged(false);
    const Bytes before = tableStream(t->record());
    // The call is tried first on a table open for read, where it must throw and leave both flag
    // and stream untouched. The same call then has to succeed in write mode, which shows that the
    // open mode alone made the difference.
    t->setOpenMode(kDgForRead);
    EXPECT_THROW(s.call(), OdError) << s.name;
    EXPECT_FALSE(t->record().getDataChanged()) << s.name;
    EXPECT_EQ(before, tableStream(t->record())) << s.name;
    t->setOpenMode(kDgForWrite);
    s.call();
    EXPECT_TRUE(t->record().getDataChanged()) << s.name;
    EXPECT_TRUE(t->record().getPropagateChanges()) << s.name;
  }
  EXPECT_EQ(1u, t->getRowCount());
  EXPECT_EQ(1u, t->getColumnCount());
  EXPECT_EQ(4u, t->getTextStyleId());
  EXPECT_EQ(2u, t->getTitleRowTextStyle());
  // This style was set by none of the slots. 0xFFFFFFFF is how a part reports that it has no style
  // of its own.
  EXPECT_EQ(0xFFFFFFFFu, t->getHeaderRowTextStyle());
  EXPECT_EQ(2, t->getBreakPosition());
  EXPECT_TRUE(t->getRepeatFooters());
  // Reading past the end is defined: a merge comes back as a plain range one row high, and a row
  // as a null pointer.
  EXPECT_TRUE(t->getMerge(t->getMergeCount()).getRowCount() == 1);
  EXPECT_TRUE(t->getRow(t->getRowCount()).isNull());
}

// Two questions are kept apart: getDataChanged answers for the table's own flag alone, while
// isDataChanged also looks at its cells and columns. A changed cell must show in the second and
// leave the first untouched.
TEST_F(TableEdit, ChangedFlagsOfTheWholeTable)
{
  OdDgTableElementPtr t = grid(2, 2);
  t->record().setAllDataChanged(false);
  EXPECT_FALSE(t->record().isDataChanged());
  t->getCell(1, 1)->setModified(true);
  EXPECT_TRUE(t->record().isDataChanged());
  EXPECT_FALSE(t->record().getDataChanged());
  t->record().setAllDataChanged(false);
  t->getColumn(1)->setModified(true);
  EXPECT_TRUE(t->record().isDataChanged());
  t->record().setAllDataChanged(true);
  EXPECT_TRUE(t->getRow(0)->isModified() && t->getCell(0, 0)->isModified() && t->record().getDataChanged());
}

// The edits leave a 4 by 4 table. The merge at 1,1 of 2 by 2 grows to three rows by the row put in
// at 2 and moves to column 2 by the column put in at 0. The row and column removed at index 4 lie
// outside it.
TEST_F(TableEdit, EditedTableCopiesEqual)
{
  OdDgTableElementPtr t = grid(4, 4);
  t->setTitleRowCount(1);
  ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(1, 1, 2, 2)));
  t->insertRow(2);
  t->insertColumn(0);
  t->removeRow(4);
  t->removeColumn(4);
  t->getCell(0, 0)->setRightEdgeSymbology(edge(8));
  t->setDefaultEdgeSymbology(4, 3, 2);
  t->record().scaleTable(1.5, 0.5);
  t->setAnnotationScale(2.0);
  OdDgTableElementPtr copy = OdDgTableElement::createObject();
  copy->copyFrom(t.get());
  // Equal streams show that the written data agree. The merge marks on the copy's cells are
  // checked separately below, because they have to fit the copy's own grid.
  EXPECT_EQ(tableStream(t->record()), tableStream(copy->record()));
  EXPECT_TRUE(copy->record().getPropagateChanges());
  EXPECT_EQ(t->getMergeCount(), copy->getMergeCount());
  expectMarksFollowMerges(*copy);
  // The copy edits on its own.
  copy->removeRow(0);
  EXPECT_EQ(4u, t->getRowCount());
  EXPECT_EQ(3u, copy->getRowCount());
}

// A table has no 2D counterpart of its own, so it becomes a 2D cell header which takes the table's
// default edge as its colour, style and weight, along with level and class.
TEST_F(TableEdit, TwoDimensionalFormIsACellOfTheTableSymbology)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  t->setDefaultEdgeSymbology(5, 2, 3);
  OdDgElementPtr made = t->convertTo2d();
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::cast(made.get());
  ASSERT_FALSE(cell.isNull());
  EXPECT_EQ(5u, cell->getColorIndex());
  EXPECT_EQ(3u, cell->getLineWeight());
  EXPECT_EQ(2, cell->getLineStyleEntryId());
  EXPECT_EQ(t->getLevelEntryId(), cell->getLevelEntryId());
  EXPECT_EQ(t->getElementClass(), cell->getElementClass());
  // Through the graphic element extension too; the table stays as it was.
  const Bytes before = tableStream(t->record());
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(t.get());
  ASSERT_FALSE(pe.isNull());
  OdDgElementPtr viaPe = pe->convertTo2d(t.get());
  EXPECT_FALSE(OdDgCellHeader2d::cast(viaPe.get()).isNull());
  EXPECT_EQ(before, tableStream(t->record()));
}
} // namespace

namespace
{
OdSmartPtr<OdDgTextNode3d> textNode(OdUInt16 justification, bool vertical)
{
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  node->setJustification(justification);
  node->setVerticalFlag(vertical);
  return node;
}

// Mode 1 uses the top default for the left side and the bottom default for the right, mode 2 takes
// all four defaults, and mode 3 sets 0.15 all round. Modes 0 and 7 give no margins.
TEST_F(TableEdit, MarginModesTakeTheTableDefaults)
{
  OdDgTableElementPtr t = grid(1, 1);
  // The four defaults all differ, so a side that takes its margin from the wrong default can't
  // pass unnoticed.
  t->record().defaultMarginTop = 0.05;
  t->record().defaultMarginBottom = 0.06;
  t->record().defaultMarginLeft = 0.1;
  t->record().defaultMarginRight = 0.12;
  struct Case
  {
    OdUInt32 mode;
    double top, bottom, left, right;
  } cases[] = {{1, 0.05, 0.06, 0.05, 0.06}, {2, 0.05, 0.06, 0.1, 0.12}, {3, 0.15, 0.15, 0.15, 0.15},
               {0, 0, 0, 0, 0},             {7, 0, 0, 0, 0},             {2, 0.05, 0.06, 0.1, 0.12}};
  OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
  // No two neighbouring cases have the same mode, since setting the mode a cell already has
  // changes nothing. The last case leaves the cell in mode 2, which the checks after the loop rely
  // on.
  for (const Case& k : cases)
  {
    cell->setMarginMode(k.mode);
    EXPECT_EQ(k.mode, cell->getMarginMode());
    EXPECT_DOUBLE_EQ(k.top, cell->getMarginTop()) << k.mode;
    EXPECT_DOUBLE_EQ(k.bottom, cell->getMarginBottom()) << k.mode;
    EXPECT_DOUBLE_EQ(k.left, cell->getMarginLeft()) << k.mode;
    EXPECT_DOUBLE_EQ(k.right, cell->getMarginRight()) << k.mode;
  }
  // The mode it has: margins and modified flag stay.
  cell->setModified(false);
  // The flag is cleared first, so the final check also requires setting a single margin to leave
  // it clear. The 0.7 then shows whether setting mode 2 again has put the default 0.12 or 0.1
  // back.
  cell->setMarginLeft(0.7);
  cell->setMarginMode(2);
  EXPECT_DOUBLE_EQ(0.7, cell->getMarginLeft());
  EXPECT_FALSE(cell->isModified());
}

TEST_F(TableEdit, UnchangedAlignmentOrOrientationTellsNobody)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTableElementPtr t = grid(1, 1);
  db->models().front()->addElement(t.get());
  OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
  // The read mode serves as the probe here: a cell that tells its table of a change switches it to
  // write mode, so the open mode afterwards shows whether the table was told.
  t->setOpenMode(kDgForRead);
  // Unchanged values tell nobody: the table stays as it is held.
  EXPECT_NO_THROW(cell->setAlignment(0));
  EXPECT_NO_THROW(cell->setOrientation(0));
  EXPECT_FALSE(t->isWriteEnabled());
  // A change tells the table first, which is put in write mode (it is held
  // for read here) before the cell changes.
  cell->setAlignment(4);
  EXPECT_TRUE(t->isWriteEnabled()) << "the table is told first";
  EXPECT_EQ(4u, cell->getAlignment());
  t->setOpenMode(kDgForRead);
  cell->setTopEdgeSymbology(edge(3));
  EXPECT_TRUE(t->isWriteEnabled());
  EXPECT_TRUE(edge(3) == cell->getTopEdgeSymbology());
  EXPECT_TRUE(t->record().getPropagateChanges());
}

// A node's justification decides the cell's alignment and its vertical flag the orientation. A
// vertical node gives orientation 3. One that isn't vertical turns a cell at 3 back to 0 but
// leaves 0, 1 and 2 alone, because the flag can't tell those apart.
TEST_F(TableEdit, TextNodesGiveOrientationAndAlignment)
{
  OdDgTableElementPtr t = grid(1, 1);
  OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
  struct Case
  {
    OdUInt16 justification;
    bool vertical;
    OdUInt32 orientationBefore, orientation, alignment;
  } cases[] = {{20, true, 0, 3, 5}, {0, false, 3, 0, 0}, {3, false, 1, 1, 0},
               {24, false, 2, 2, 8}, {9, false, 0, 0, 6}, {16, false, 3, 0, 2}};
  for (const Case& k : cases)
  {
    // The previous node is taken away first. Otherwise the orientation set next would also change
    // the vertical flag of that node, and the cases would depend on each other.
    cell->setTextNode(OdSmartPtr<OdDgTextNode3d>());
    cell->setOrientation(k.orientationBefore);
    cell->setTextNode(textNode(k.justification, k.vertical));
    EXPECT_EQ(k.orientation, cell->getOrientation()) << k.justification;
    EXPECT_EQ(k.alignment, cell->getAlignment()) << k.justification;
    EXPECT_TRUE(cell->hasText());
    EXPECT_TRUE(cell->isTextBlockOutOfDate());
  }
  // The alignment reaches the node's justification; turning the text
  // upright clears its vertical flag.
  cell->setTextNode(textNode(0, true));
  // Alignment 7 corresponds to justification 13. The nine alignments run from 0 to 8, so the 11
  // tried next has no counterpart and the node must keep 13.
  cell->setAlignment(7);
  EXPECT_EQ(13, cell->getTextNode()->getJustification());
  cell->setAlignment(11);
  EXPECT_EQ(13, cell->getTextNode()->getJustification()) << "beyond the nine positions";
  cell->setOrientation(1);
  EXPECT_FALSE(cell->getTextNode()->getVerticalFlag());
  cell->setOrientation(3);
  EXPECT_TRUE(cell->getTextNode()->getVerticalFlag());
  // No node: the text goes, propagation stays.
  cell->setTextNode(OdSmartPtr<OdDgTextNode3d>());
  EXPECT_TRUE(cell->getTextNode().isNull());
  EXPECT_TRUE(t->record().getPropagateChanges());
}

// A node that belongs to a database is refused, and the refusal must come before the first change
// to the cell. A cell altered halfway would have an orientation or a modified flag without the
// text that goes with it.
TEST_F(TableEdit, NodeOfADatabaseIsRefusedBeforeTheCellChanges)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // The node is vertical, so had the cell begun to take it over, its orientation would have become
  // 3. The check for 0 below can therefore fail.
  OdSmartPtr<OdDgTextNode3d> placed = textNode(20, true);
  db->models().front()->addElement(placed.get());
  OdDgTableElementPtr t = grid(1, 1);
  OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
  cell->setModified(false);
  // The exception is caught by hand because its code matters as well as its type. The failure
  // before the catch covers the case that nothing is thrown.
  try
  {
    cell->setTextNode(placed);
    ADD_FAILURE() << "a node of a database was taken";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eAlreadyInDb, e.code());
  }
  EXPECT_TRUE(cell->getTextNode().isNull());
  EXPECT_FALSE(cell->hasText());
  EXPECT_FALSE(cell->isModified());
  EXPECT_EQ(0u, cell->getOrientation());
  EXPECT_TRUE(t->record().getPropagateChanges());
}

TEST_F(TableEdit, DroppedCellGraphicsAreMadeAgainButEditsStay)
{
  OdDgTableElementPtr t = grid(1, 2);
  OdDgProcessedXmlItemList block;
  parseXmlToItemList(OdString(L"<TextBlock><Paragraph><Run>A</Run></Paragraph></TextBlock>"), block, false);
  t->getCell(0, 0)->setTextBlock(block);
  t->getCell(0, 1)->setTextNode(textNode(0, false));
  // A new text colour makes the built text graphics stale. A cell with a text block can have its
  // node built again from it, but the second cell has nothing except its node, so dropping that
  // would lose the text.
  t->setTextColor(5, false);
  EXPECT_EQ(5u, t->getTextColor());
  EXPECT_FALSE(t->getTextColorByDefault());
  EXPECT_TRUE(t->getCell(0, 0)->isTextNodeOutOfDate()) << "made again from its block";
  EXPECT_TRUE(t->getCell(0, 0)->hasText());
  EXPECT_FALSE(t->getCell(0, 1)->getTextNode().isNull()) << "the edited node is all there is";
}
} // namespace

namespace
{
TEST_F(TableEdit, TextFromAStringTakesTheStyleOfTheCellsPart)
{
  OdDgTableElementPtr free = grid(1, 1);
  // Text needs a style from the database to be built. Without a database the string is ignored and
  // the cell stays empty.
  free->getCell(0, 0)->setText(OdString(L"none"));
  EXPECT_FALSE(free->getCell(0, 0)->hasText()) << "no database";

  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTableElementPtr t = grid(2, 1);
  // The table has to be in the database before any text is set, for the reason shown by the table
  // without one above.
  db->models().front()->addElement(t.get());
  t->setTitleRowCount(1);
  OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
  // Alignment and orientation are set while the cell is empty, so the node built from the string
  // must pick them up: alignment 4 becomes justification 7, and orientation 3 the vertical flag.
  cell->setAlignment(4);
  cell->setOrientation(3);
  cell->setText(OdString(L"Title"));
  OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
  ASSERT_FALSE(node.isNull());
  EXPECT_EQ(7, node->getJustification());
  EXPECT_TRUE(node->getVerticalFlag());
  EXPECT_EQ(4u, cell->getAlignment());
  EXPECT_EQ(3u, cell->getOrientation());
  const std::vector<OdDgElementPtr> children = node->getChildren();
  ASSERT_EQ(1u, children.size());
  OdDgText3d* line = dynamic_cast<OdDgText3d*>(children[0].get());
  ASSERT_NE(nullptr, line);
  EXPECT_EQ(OdString(L"Title"), line->getText());
  EXPECT_TRUE(line->getParagraphEnd()) << "the one text ends its paragraph";
  EXPECT_TRUE(line->getVerticalFlag());
  EXPECT_EQ(7, line->getJustification());

  // A part with a style of its own sets its texts in it; the others take
  // the table's.
  OdDgTextStyleTableRecordPtr titles = OdDgTextStyleTableRecord::createObject();
  titles->setName(OdString(L"Titles"));
  titles->setHeight(3.0);
  titles->setWidth(2.0);
  db->getTextStyleTable(kDgOpenForWrite)->add(titles.get());
  t->setTitleRowTextStyle(titles->getEntryId());
  // The text is set again because the style is chosen when the node is built. Row 0 is the title
  // row, so this cell must use the title style, while the body cell below falls back to the
  // table's.
  cell->setText(OdString(L"Styled"));
  EXPECT_EQ(static_cast<OdInt32>(titles->getEntryId()), cell->getTextNode()->getTextStyleEntryId());
  t->getCell(1, 0)->setText(OdString(L"Body"));
  EXPECT_NE(static_cast<OdInt32>(titles->getEntryId()), t->getCell(1, 0)->getTextNode()->getTextStyleEntryId());
}
} // namespace

namespace
{
// Adds a named style that is otherwise as created. The record gets its entry number from the table
// it joins, so the same name can have different numbers in two databases.
OdDgTextStyleTableRecordPtr addStyle(OdDgDatabase* db, const wchar_t* name)
{
  OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
  s->setName(OdString(name));
  db->getTextStyleTable(kDgOpenForWrite)->add(s.get());
  return s;
}

// A table names its styles by entry number, which holds only within one database. After a copy,
// each number has to be turned into that of the matching style in the target, for the table, its
// parts and single cells alike.
TEST_F(TableEdit, CopiedTablesNameTheirTargetsStyles)
{
  OdDgDatabasePtr source = services->createDatabase(), target = services->createDatabase();
  source->initialize();
  target->initialize();
  const OdDgTextStyleTableRecordPtr body = addStyle(source, L"Body"), heads = addStyle(source, L"Heads");
  // These two fill the first places in the target, so that Body gets a different number there.
  // With equal numbers an untranslated table would pass, and the assertion below makes sure of it.
  addStyle(target, L"Taken first");
  addStyle(target, L"Taken second");
  const OdDgTextStyleTableRecordPtr bodyThere = addStyle(target, L"Body"), headsThere = addStyle(target, L"Heads");
  ASSERT_NE(body->getEntryId(), bodyThere->getEntryId());

  OdDgTableElementPtr t = grid(1, 2);
  t->setTextStyleId(body->getEntryId(), false);
  t->setHeaderRowTextStyle(heads->getEntryId());
  t->getCell(0, 1)->setTextStyleId(heads->getEntryId());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  mapping->setOriginDatabase(source.get());
  mapping->setDestinationDatabase(target.get());
  // The mapping pairs element ids, while the table stores entry numbers. The translation has to
  // find the style record for a number, map its id, and read the number of the record it arrives
  // at.
  mapping->assign(OdDgIdPair(body->elementId(), bodyThere->elementId(), true));
  mapping->assign(OdDgIdPair(heads->elementId(), headsThere->elementId(), true));
  t->record().setDataChanged(false);
  t->translateReferences(*mapping);
  EXPECT_EQ(bodyThere->getEntryId(), t->getTextStyleId());
  EXPECT_EQ(headsThere->getEntryId(), t->getHeaderRowTextStyle());
  EXPECT_EQ(0xFFFFFFFFu, t->getTitleRowTextStyle()) << "none stays none";
  EXPECT_EQ(headsThere->getEntryId(), t->getCell(0, 1)->getTextStyleId());
  EXPECT_TRUE(t->record().getDataChanged());
}

// A move can involve a change of units, during which a scale is held on the table. It must be back
// at 1.0 afterwards, or the next write would apply it again.
TEST_F(TableEdit, MovingToAModelLeavesNoUnitChangeBehind)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTableElementPtr t = grid(1, 1);
  db->models().front()->addElement(t.get());
  t->moveToModel(db->models().front()->elementId());
  EXPECT_EQ(1.0, t->record().getUnitChangeScale());
  EXPECT_EQ(db->models().front()->elementId(), t->getRootModelId());
}
} // namespace

namespace
{
// The merge covers rows 1-2 and columns 1-2 of a 4 by 4 grid, leaving a plain ring around it.
// Edges between two covered cells refuse a change, edges on the merge's border reach the cell
// beyond, and those on the table's border have no neighbour.
TEST_F(TableEdit, EdgeSettersInsideAndOnAMergedRange)
{
  enum Side { kTop, kBottom, kLeft, kRight };
  struct Case
  {
    OdUInt32 row, column;
    Side side;
    bool own;                            // the cell's edge changes
    int neighbourRow, neighbourColumn;   // -1: no neighbour changes
  } cases[] = {
      {2, 1, kTop, false, -1, -1},  {1, 1, kTop, true, 0, 1},     {1, 1, kRight, false, -1, -1},
      {1, 2, kRight, true, 1, 3},   {1, 2, kBottom, false, -1, -1}, {2, 2, kBottom, true, 3, 2},
      {0, 0, kTop, true, -1, -1},   {3, 3, kBottom, true, -1, -1},  {3, 3, kRight, true, -1, -1},
  };
  for (const Case& k : cases)
  {
    OdDgTableElementPtr t = grid(4, 4);
    ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(1, 1, 2, 2)));
    const Bytes before = tableStream(t->record());
    OdDgTableCellElementImplPtr cell = t->getCell(k.row, k.column);
    const OdDgTableCellSymbology s = edge(31);
    // Reads the edge named by the side, so one check serves both the cell and, with the opposite
    // side, its neighbour.
    const auto get = [](const OdDgTableCellElementImpl& c, Side side) {
      return side == kTop ? c.getTopEdgeSymbology()
             : side == kBottom ? c.getBottomEdgeSymbology()
             : side == kLeft ? c.getLeftEdgeSymbology() : c.getRightEdgeSymbology();
    };
    switch (k.side)
    {
    case kTop: cell->setTopEdgeSymbology(s); break;
    case kBottom: cell->setBottomEdgeSymbology(s); break;
    case kLeft: cell->setLeftEdgeSymbology(s); break;
    case kRight: cell->setRightEdgeSymbology(s); break;
    }
    const std::string label = std::to_string(k.row) + "," + std::to_string(k.column) + " side " + std::to_string(k.side);
    EXPECT_EQ(k.own, get(*cell, k.side) == s) << label;
    // A refused edge must leave no trace anywhere, so the whole table is compared and not just the
    // cell that was addressed.
    if (!k.own)
    {
      EXPECT_EQ(before, tableStream(t->record())) << label;
    }
    if (k.neighbourRow >= 0)
    {
      // The neighbour sees the shared line from the other side: the right edge of cell 1,2 is the
      // left edge of cell 1,3.
      const Side opposite = k.side == kTop ? kBottom : k.side == kBottom ? kTop : k.side == kLeft ? kRight : kLeft;
      EXPECT_EQ(s, get(*t->getCell(k.neighbourRow, k.neighbourColumn), opposite)) << label;
    }
  }
}
} // namespace

namespace
{
// The 2D cell is built from the same pieces that exploding the table yields, each brought to 2D.
// Its origin is the middle of the table's extents in x and y, or the zero point if there are no
// valid extents.
TEST_F(TableEdit, TwoDimensionalCellHoldsTheExplodedPiecesIn2D)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTableElementPtr t = grid(2, 2);
  db->models().front()->addElement(t.get());
  // The z of 5 puts the table off the 2D plane, so the pieces really have to lose their height in
  // the conversion.
  t->setOrigin(OdGePoint3d(10, 20, 5));
  t->getCell(0, 0)->setFillColor(3);
  t->getCell(1, 1)->setText(OdString(L"x"));
  const Bytes before = tableStream(t->record());
  OdDgObjectArray pieces;
  const bool exploded = t->explode(pieces) == eOk;
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::cast(t->convertTo2d().get());
  ASSERT_FALSE(cell.isNull());
  const std::vector<OdDgElementPtr> members = cell->members();
  // If the table can't be exploded there are no pieces to take, and the cell must then be empty.
  EXPECT_EQ(exploded ? pieces.size() : 0u, members.size());
  for (const OdDgElementPtr& m : members)
    EXPECT_FALSE(m->is3d());
  OdGeExtents3d box;
  if (t->getGeomExtents(box) == eOk && box.isValidExtents())
  {
    const OdGePoint3d mid = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
    EXPECT_NEAR(mid.x, cell->getOrigin().x, 1e-9);
    EXPECT_NEAR(mid.y, cell->getOrigin().y, 1e-9);
  }
  else
    EXPECT_TRUE(cell->getOrigin().isEqualTo(OdGePoint3d::kOrigin));
  EXPECT_EQ(before, tableStream(t->record())) << "the table stays as it was";
}
} // namespace

namespace
{
// Where the merges start in the flat stream of a table whose element body
// is 8 bytes: after the body, the settings and the prototype, change flag
// and unit scale.
constexpr std::size_t kMergeCountAt = 4 + 8 + 1 + 8 + 24 + 32 + 56 + 2 + 64 + 2 + 16 + 16 + 2 + 4 + 1 + 8;

TEST_F(TableEdit, MergesOfAnySizeFromAStreamDoNotStopGridEdits)
{
  OdDgTableElementPtr t = grid(3, 3);
  ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(1, 1, 2, 2)));
  Bytes s = tableStream(t->record());
  // The offset sums to 248. A change to what the table writes before its merges would shift it, so
  // the count found there must be 1 before any byte is overwritten.
  ASSERT_EQ(1u, s[kMergeCountAt]);
  // The merge follows the four-byte count as row, column, row count and column count, four bytes
  // each. Bytes 8 to 15 are thus the two counts, which become 0xFFFFFFFF, while the start stays at
  // 1,1.
  for (std::size_t i = 8; i < 16; ++i)
    s[kMergeCountAt + 4 + i] = 0xFF;
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  stream->putBytes(s.data(), static_cast<OdUInt32>(s.size()));
  // The bytes were just written, so the position is at the end and must return to the start for
  // the reading below.
  stream->seek(0, OdDb::kSeekFromStart);
  OdDgFilerPtr filer = OdDgCopyFiler::createObject(stream.get(), nullptr);
  OdDgTableElementPtr back = OdDgTableElement::createObject();
  back->record().readTableFromFiler(filer.get());
  ASSERT_EQ(0xFFFFFFFFu, back->getMerge(0).getRowCount());
  // Each edit walks the grid only.
  back->insertRow(0);
  back->insertColumn(3);
  back->removeRow(3);
  back->removeColumn(0);
  EXPECT_EQ(3u, back->getRowCount());
  EXPECT_EQ(3u, back->getColumnCount());
  // Moved down by the row, to the first column by the removal; never
  // wrapped to no size by the column inserted across it.
  EXPECT_EQ(2u, back->getMerge(0).getRowIndex());
  EXPECT_EQ(0u, back->getMerge(0).getColumnIndex());
  EXPECT_EQ(0xFFFFFFFFu, back->getMerge(0).getColumnCount());
  // The merge now starts at 2,0 and reaches far beyond the grid. Its marks must stop at the real
  // cells: 2,0 is the anchor, 2,2 is covered, and 1,2 above it is plain.
  EXPECT_EQ(1u, back->getCell(2, 0)->getMergeState());
  EXPECT_EQ(2u, back->getCell(2, 2)->getMergeState());
  EXPECT_EQ(0u, back->getCell(1, 2)->getMergeState());
  EXPECT_TRUE(back->record().getPropagateChanges());
}
} // namespace

namespace
{
// Starts each test with a 2 by 2 table that is already in a model. Text can only be laid out with
// the styles of a database, so tests that depend on measured text use this fixture.
class TableEditInDrawing : public TableEdit
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    t = grid(2, 2);
    db->models().front()->addElement(t.get());
  }

  // The cell holds what its margins and text need, and so do its row and
  // column.
  static void expectRoomFor(const OdDgTableElement& table, const OdDgTableCellElementImpl& cell, const char* what)
  {
    double w = 0, h = 0;
    // The required size may equal the actual one, so a small tolerance absorbs rounding. The
    // checks after it also need the cell's stored size to match its row and column, which holds
    // for a cell that isn't merged.
    cell.getRequiredSize(w, h);
    EXPECT_LE(w, cell.getWidth() + 1e-9) << what;
    EXPECT_LE(h, cell.getHeight() + 1e-9) << what;
    EXPECT_DOUBLE_EQ(cell.getWidth(), table.getColumn(cell.getColumnIndex())->getWidth()) << what;
    EXPECT_DOUBLE_EQ(cell.getHeight(), table.getRow(cell.getRowIndex())->getHeight()) << what;
  }

  OdDgDatabasePtr db;
  OdDgTableElementPtr t;
};

TEST_F(TableEditInDrawing, TextAndMarginsGrowTheirRowAndColumn)
{
  OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
  cell->setText(OdString(L"A text much wider than the default column"));
  // If the text had no measured width, the growth checks below would test nothing, so the test
  // stops here.
  ASSERT_GT(cell->getTextWidthValue(), 0.0) << "the text was laid out";
  EXPECT_GT(t->getColumn(0)->getWidth(), 1.0);
  expectRoomFor(*t, *cell, "text");
  EXPECT_DOUBLE_EQ(1.0, t->getColumn(1)->getWidth()) << "the other column keeps its width";

  // Turned a quarter: the text's length now runs down the row.
  const double rowBefore = t->getRow(0)->getHeight();
  cell->setOrientation(1);
  EXPECT_GT(t->getRow(0)->getHeight(), rowBefore);
  expectRoomFor(*t, *cell, "turned");

  // Margins from large table defaults.
  OdDgTableCellElementImplPtr other = t->getCell(1, 1);
  t->record().defaultMarginTop = 3.0;
  t->record().defaultMarginBottom = 2.0;
  // Setting the mode a cell already has does nothing. Going through mode 0 makes sure that mode 2
  // is a real change and picks up the new defaults of 3.0 and 2.0, which need a row at least 5.0
  // high.
  other->setMarginMode(0);
  other->setMarginMode(2);
  EXPECT_GE(t->getRow(1)->getHeight(), 5.0);
  expectRoomFor(*t, *other, "margins");
  EXPECT_TRUE(t->record().getPropagateChanges());
}

// A merged cell spreads over several columns, so its text says nothing about how large a single
// row or column should be. Turning it must therefore leave the grid's sizes alone, unlike the
// turned plain cell in the previous test.
TEST_F(TableEditInDrawing, MergedCellsKeepTheirSizeWhenTurned)
{
  ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(0, 0, 1, 2)));
  OdDgTableCellElementImplPtr anchor = t->getCell(0, 0);
  anchor->setText(OdString(L"Merged title text, long"));
  const double height = t->getRow(0)->getHeight(), width = t->getWidth();
  anchor->setOrientation(2);
  EXPECT_DOUBLE_EQ(height, t->getRow(0)->getHeight());
  EXPECT_DOUBLE_EQ(width, t->getWidth());
  // The alignment reaches the built node and keeps the orientation.
  anchor->setAlignment(8);
  // Alignment 8 corresponds to justification 14. The node is updated in place, and the orientation
  // of 2 must survive that.
  EXPECT_EQ(14, anchor->getTextNode()->getJustification());
  EXPECT_EQ(2u, anchor->getOrientation());
}
} // namespace

namespace
{
// The node a cell is given is the cell's own from then on: marked as a
// cell's, in the table's database and model, and what is done to it later
// is done to the cell's text.
TEST_F(TableEditInDrawing, TheCellHoldsTheNodeItIsGiven)
{
  OdDgTableCellElementImplPtr cell = t->getCell(0, 1);
  OdSmartPtr<OdDgTextNode3d> node = textNode(7, false);
  node->setOpenMode(kDgForWrite);
  OdSmartPtr<OdDgText3d> line = OdDgText3d::createObject();
  line->setOpenMode(kDgForWrite);
  line->setText(OdString(L"Given"));
  node->add(line.get());
  // The node starts without the mark and without a database, so finding both afterwards shows that
  // the cell has set them.
  ASSERT_FALSE(node->getTableCellFlag());
  ASSERT_EQ(nullptr, node->database());

  cell->setTextNode(node);
  EXPECT_TRUE(node->getTableCellFlag());
  EXPECT_EQ(db.get(), node->database());
  EXPECT_EQ(t->getRootModelId(), node->getRootModelId());
  EXPECT_EQ(4u, cell->getAlignment());
  EXPECT_TRUE(cell->getTextNode()->getTableCellFlag()) << "copies carry the mark";

  // The line is changed through the pointer kept from before the hand-over. The cell must show the
  // new text, which it can do only if it holds this very node and not a copy made when it was
  // given.
  line->setText(OdString(L"Edited"));
  std::vector<OdSmartPtr<OdDgTextElement>> texts = cell->getTextNode()->getTexts();
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(OdString(L"Edited"), texts[0]->getText());

  // The node it holds, given again, stays.
  cell->setTextNode(node);
  texts = cell->getTextNode()->getTexts();
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(OdString(L"Edited"), texts[0]->getText());
  EXPECT_TRUE(t->record().getPropagateChanges());
}

// A text from a string starts as any new element of the drawing does, with
// the header's active symbology, and its node is the cell's.
TEST_F(TableEditInDrawing, TextFromAStringStartsWithTheActiveSymbology)
{
  // Two colours are tried in turn on the same cell, so a match can't come from a built-in default,
  // and the second text must not keep the colour of the node it replaces.
  for (OdUInt32 color : {6u, 11u})
  {
    db->setActiveColor(color);
    OdDgTableCellElementImplPtr cell = t->getCell(1, 1);
    cell->setText(OdString(L"Active"));
    OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
    ASSERT_FALSE(node.isNull());
    EXPECT_TRUE(node->getTableCellFlag());
    EXPECT_EQ(color, node->getColorIndex());
    EXPECT_EQ(db->getActiveLevelEntryId(), node->getLevelEntryId());
  }
}

TEST_F(TableEditInDrawing, ScalingScalesTheCellsTexts)
{
  OdDgTableCellElementImplPtr cell = t->getCell(1, 0);
  cell->setText(OdString(L"Scaled"));
  const double height = cell->getTextHeightValue(), width = cell->getTextWidthValue();
  ASSERT_GT(height, 0.0);
  // The factors differ on purpose: text height has to follow the second and text width the first.
  // The tolerances are relative to the starting size, because the laid-out sizes depend on the
  // font.
  t->record().scaleTable(2.0, 3.0);
  EXPECT_NEAR(3.0 * height, cell->getTextHeightValue(), 1e-6 * height);
  EXPECT_NEAR(2.0 * width, cell->getTextWidthValue(), 1e-6 * width);
  expectRoomFor(*t, *cell, "scaled");
  // The block was not scaled with the node, so it no longer describes the text and must be marked
  // for renewal.
  EXPECT_TRUE(cell->isTextBlockOutOfDate()) << "the node was changed";
}
} // namespace

// A transform carries the cell built from an element's geometry cache along
// with the element; a table writes its cache anew from its own data when
// it is saved, and its cell is left to that.
TEST_F(TableEdit, ATransformLeavesTheTablesCacheCellToTheSave)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // The cache holds one line from 0,0,0 to 4,0,0. It is turned into raw bytes so that both
  // elements below can be given the same attribute as if it had been read from a drawing.
  OdSmartPtr<OdDgGeometryCacheXAttribute> cache = OdDgGeometryCacheXAttribute::createObject();
  OdSmartPtr<OdDgPolyline3dGeometryCacheAction> run =
    OdDgPolyline3dGeometryCacheAction::cast(createGeometryCacheAction(1).get());
  run->addVertex(OdGePoint3d(0, 0, 0));
  run->addVertex(OdGePoint3d(4, 0, 0));
  cache->addAction(run);
  std::vector<OdUInt8> raw;
  cache->writeData(raw);

  struct Case
  {
    const char* what;
    OdDgElementPtr element;
    // Whether the element's cache cell moves with it. The same value is expected from
    // refreshesGeometryCache, so the answer and the behaviour are tested together.
    bool follows;
  };
  OdSmartPtr<OdDgLineString3d> line = OdDgLineString3d::createObject();
  line->addVertex(OdGePoint3d(0, 0, 0));
  line->addVertex(OdGePoint3d(1, 0, 0));
  const Case cases[] = {{"a line string", line, true}, {"a table", grid(1, 2), false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.element->refreshesGeometryCache(), c.follows);
    db->addElement(c.element.get(), 0);
    c.element->addXAttribute(OdDgGeometryCacheXAttribute::kHandlerId, 0, raw);
    // Turns the attached bytes into the cell whose extents are measured before and after the
    // transform.
    c.element->buildGeometryCacheElements(c.element.get());
    const OdDgElementPtr cell = c.element->getGeometryCacheCell();
    ASSERT_FALSE(cell.isNull());
    OdGeExtents3d before;
    ASSERT_EQ(cell->getGeomExtents(before), eOk);
    c.element->setOpenMode(kDgForWrite);
    ASSERT_EQ(c.element->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 10, 0))), eOk);
    OdGeExtents3d after;
    ASSERT_EQ(cell->getGeomExtents(after), eOk);
    // The element is moved by 10 in y. The line string's cell must move by the same amount, while
    // the table's cell must stay where it was, a difference of 0.
    EXPECT_NEAR(after.minPoint().y - before.minPoint().y, c.follows ? 10.0 : 0.0, 1e-9);
  }
}
