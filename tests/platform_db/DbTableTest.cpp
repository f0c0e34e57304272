// Drawing tables built in code: the grid and its bounds, merges, the block a
// table draws through and its DXF form read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "DbFixtures.h"
#include "OdDbCore.h"
#include "OdDbEntities.h"
#include "OdError.h"

namespace
{
class DbTable : public ::testing::Test
{
protected:
  OdDbHostAppServices services;
  OdDbDatabasePtr db = services.createDatabase();

  // A table in model space with the grid given.
  OdDbTablePtr table(OdUInt32 rows, OdUInt32 columns)
  {
    OdDbTablePtr t = OdDbTable::createObject();
    t->setDatabaseDefaults(db.get());
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
    space->appendOdDbEntity(t.get());
    t->setSize(rows, columns);
    return t;
  }

  // What the table's block holds, by class name.
  std::map<std::string, int> blockContent(const OdDbTable* t)
  {
    std::map<std::string, int> kinds;
    OdDbBlockTableRecordPtr block = t->blockTableRecord().openObject();
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    {
      OdDbObjectPtr o = it->objectId().openObject();
      ++kinds[o->isKindOf(OdDbLine::desc())    ? "line"
              : o->isKindOf(OdDbSolid::desc()) ? "fill"
              : o->isKindOf(OdDbMText::desc()) ? "text"
                                               : "other"];
    }
    return kinds;
  }
};

TEST_F(DbTable, TheGridHasItsRowsAndColumnsAndNoMergeOfItsOwn)
{
  OdDbTablePtr t = table(3, 4);
  EXPECT_EQ(t->numRows(), 3u);
  EXPECT_EQ(t->numColumns(), 4u);
  for (OdUInt32 c = 0; c < 4; ++c)
    EXPECT_FALSE(t->isMergedCell(0, c));
  EXPECT_THROW(t->textString(3, 0), OdError);
  EXPECT_THROW(t->setTextString(0, 4, L"x"), OdError);
}

TEST_F(DbTable, AGridBeyondTheCellLimitIsRefusedAndTheTableStays)
{
  OdDbTablePtr t = table(2, 2);
  t->setTextString(1, 1, L"kept");
  struct Case
  {
    OdUInt32 rows, columns;
  };
  for (const Case& c : {Case{1000000, 1000000}, Case{1000000, 2}, Case{0xFFFFFFFFu, 1}})
  {
    try
    {
      t->setSize(c.rows, c.columns);
      ADD_FAILURE() << c.rows << " x " << c.columns << " was made";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eOutOfMemory);
    }
    EXPECT_EQ(t->numRows(), 2u);
    EXPECT_EQ(t->numColumns(), 2u);
    EXPECT_EQ(t->textString(1, 1), OdString(L"kept"));
  }
}

TEST_F(DbTable, MergesCoverTheirRangeAndRefuseRangesBeyondTheGrid)
{
  OdDbTablePtr t = table(4, 6);
  t->mergeCells(1, 2, 2, 4);
  OdUInt32 r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  ASSERT_TRUE(t->isMergedCell(2, 4, &r0, &r1, &c0, &c1));
  EXPECT_EQ(r0, 1u);
  EXPECT_EQ(r1, 2u);
  EXPECT_EQ(c0, 2u);
  EXPECT_EQ(c1, 4u);
  EXPECT_FALSE(t->isMergedCell(3, 4));
  EXPECT_FALSE(t->isMergedCell(1, 5));

  struct Bad
  {
    OdUInt32 r0, r1, c0, c1;
  };
  for (const Bad& b : {Bad{3, 4, 0, 0}, Bad{0, 0, 5, 6}, Bad{2, 1, 0, 0}, Bad{0, 0, 3, 2}})
  {
    try
    {
      t->mergeCells(b.r0, b.r1, b.c0, b.c1);
      ADD_FAILURE() << "merge " << b.r0 << "-" << b.r1 << " " << b.c0 << "-" << b.c1 << " accepted";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput);
    }
  }
  // A single cell changes nothing; the earlier merge stays.
  t->mergeCells(3, 3, 0, 0);
  EXPECT_FALSE(t->isMergedCell(3, 0));
  EXPECT_TRUE(t->isMergedCell(1, 2));
  // Unmerging any cell of a merge undoes all of it.
  t->unmergeCells(2, 2, 3, 3);
  EXPECT_FALSE(t->isMergedCell(1, 2));
  EXPECT_FALSE(t->isMergedCell(2, 4));
}

TEST_F(DbTable, ShrinkingTheGridUndoesMergesItCuts)
{
  OdDbTablePtr t = table(4, 4);
  t->mergeCells(0, 1, 0, 1);
  t->mergeCells(2, 3, 2, 3);
  t->setSize(3, 4);
  EXPECT_TRUE(t->isMergedCell(1, 1));
  EXPECT_FALSE(t->isMergedCell(2, 2));
  EXPECT_FALSE(t->isMergedCell(2, 3));
}

TEST_F(DbTable, TheBlockDrawsVisibleEdgesFillsAndTexts)
{
  OdDbTablePtr t = table(2, 3);
  // Every cell draws its four edges unless hidden.
  t->setGridVisibility(0, 0, OdDbTable::kTopMask | OdDbTable::kLeftMask, false);
  t->setBackgroundColor(1, 2, OdCmEntityColor(OdCmEntityColor::kByACI));
  t->setTextString(0, 1, L"A");
  t->setTextString(1, 0, L"B");
  t->mergeCells(0, 1, 2, 2);
  t->recomputeTableBlock();
  ASSERT_FALSE(t->blockTableRecord().isNull());
  std::map<std::string, int> kinds = blockContent(t.get());
  // Grid lines drawn once each: the 2 x 3 grid's 17, less the inner one
  // the merge covers, its right edge one line for both rows, its left edge
  // one more over both rows beside its neighbours' own, less the two
  // hidden.
  EXPECT_EQ(kinds["line"], 14);
  // The fill belongs to a covered cell: the merge's first cell has none.
  EXPECT_EQ(kinds["fill"], 0);
  EXPECT_EQ(kinds["text"], 2);

  t->unmergeCells(0, 1, 2, 2);
  t->recomputeTableBlock();
  kinds = blockContent(t.get());
  // Three rows of three horizontal lines and two of four vertical ones,
  // two of them hidden.
  EXPECT_EQ(kinds["line"], 3 * 3 + 2 * 4 - 2);
  EXPECT_EQ(kinds["fill"], 1);
}

TEST_F(DbTable, TextsSitInTheirCellsAlongTheDirection)
{
  OdDbTablePtr t = table(2, 2);
  t->setPosition(OdGePoint3d(10, 20, 0));
  t->setColumnWidth(0, 4);
  t->setColumnWidth(1, 6);
  t->setRowHeight(0, 2);
  t->setRowHeight(1, 3);
  t->setTextString(1, 1, L"Q");
  t->setAlignment(1, 1, OdDbTable::kMiddleCenter);
  for (OdDbTable::CellMargin m : {OdDbTable::kCellMarginTop, OdDbTable::kCellMarginBottom, OdDbTable::kCellMarginLeft,
                                  OdDbTable::kCellMarginRight})
    t->setMargin(1, 1, m, 0.0);
  t->recomputeTableBlock();
  EXPECT_DOUBLE_EQ(t->width(), 10.0);
  EXPECT_DOUBLE_EQ(t->height(), 5.0);
  OdDbBlockTableRecordPtr block = t->blockTableRecord().openObject();
  int texts = 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    if (OdDbMTextPtr m = OdDbMText::cast(it->objectId().openObject().get()); !m.isNull())
    {
      ++texts;
      // The middle of cell (1, 1): 4 + 6 / 2 across, 2 + 3 / 2 down.
      EXPECT_NEAR(m->location().x, 7.0, 1e-9);
      EXPECT_NEAR(m->location().y, -3.5, 1e-9);
      EXPECT_EQ(m->attachment(), OdDbMText::kMiddleCenter);
      EXPECT_EQ(m->contents(), OdString(L"Q"));
    }
  EXPECT_EQ(texts, 1);
  OdGeExtents3d box;
  ASSERT_EQ(t->getGeomExtents(box), eOk);
  EXPECT_NEAR(box.minPoint().x, 10.0, 1e-9);
  EXPECT_NEAR(box.maxPoint().x, 20.0, 1e-9);
  EXPECT_NEAR(box.maxPoint().y, 20.0, 1e-9);
  EXPECT_NEAR(box.minPoint().y, 15.0, 1e-9);
}

TEST_F(DbTable, ADxfCopyReadsBackWithItsGridTextsAndMerges)
{
  OdDbTablePtr t = table(3, 2);
  t->setTextString(0, 0, L"Title");
  t->setTextString(2, 1, OdString(std::wstring(300, L'x').c_str()));
  t->setRowHeight(2, 2.5);
  t->mergeCells(0, 0, 0, 1);
  t->recomputeTableBlock();
  const std::string path = std::string(VT_BINARY_DIR) + "/db_table_copy.dxf";
  db->writeFile(OdString(path.c_str()), OdDb::kDxf, OdDb::kDHL_CURRENT);
  t.release();

  OdDbDatabasePtr back = services.readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  OdDbBlockTableRecordPtr space = back->getModelSpaceId().openObject();
  OdDbTablePtr read;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    if (OdDbTablePtr p = OdDbTable::cast(it->objectId().openObject().get()); !p.isNull())
      read = p;
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->numRows(), 3u);
  EXPECT_EQ(read->numColumns(), 2u);
  EXPECT_EQ(read->textString(0, 0), OdString(L"Title"));
  EXPECT_EQ(read->textString(2, 1).getLength(), 300);
  EXPECT_DOUBLE_EQ(read->rowHeight(2), 2.5);
  EXPECT_TRUE(read->isMergedCell(0, 1));
  EXPECT_FALSE(read->blockTableRecord().isNull());
}

TEST_F(DbTable, ATableReadWithCountsItsGroupsDoNotHoldStaysEmpty)
{
  // A file announcing a million rows with the groups of one cell.
  const std::string path = std::string(VT_BINARY_DIR) + "/db_table_counts.dxf";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("0\nSECTION\n2\nENTITIES\n0\nACAD_TABLE\n5\n2A\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n"
             "2\n*T1\n10\n0\n20\n0\n30\n0\n100\nAcDbTable\n91\n1000000\n92\n1\n141\n1.0\n142\n1.0\n"
             "171\n1\n1\nonly\n0\nENDSEC\n0\nEOF\n",
             f);
  std::fclose(f);
  OdDbDatabasePtr back = services.readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  OdDbBlockTableRecordPtr space = back->getModelSpaceId().openObject(OdDb::kForWrite);
  OdDbTablePtr read;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    if (OdDbTablePtr p = OdDbTable::cast(it->objectId().openObject(OdDb::kForWrite).get()); !p.isNull())
      read = p;
  ASSERT_FALSE(read.isNull());
  // No grid is made from it: its cells are out of reach and the counts
  // stay what the file says.
  EXPECT_THROW(read->textString(0, 0), OdError);
  EXPECT_THROW(read->setTextString(0, 0, L"x"), OdError);
  EXPECT_EQ(read->numRows(), 1000000u);
  EXPECT_DOUBLE_EQ(read->height(), 0.0);
  // A grid set on it replaces it.
  read->setSize(2, 1);
  EXPECT_EQ(read->numRows(), 2u);
  read->setTextString(1, 0, L"new");
  EXPECT_EQ(read->textString(1, 0), OdString(L"new"));
}
} // namespace
