// The least sizes of text table cells, rows and columns: a cell asks for
// one default character cell of its table or for what its margins and
// text need, a row (column) for the most any unmerged cell along it asks,
// and the size setters give a table in a database no less. A table built
// in memory, and every load, keep exactly the sizes given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgWriteModeScope.h"
#include "module/DgModule.h"
#include "text/DgTextElements.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "../dgn_testkit/ErrorOf.h"
#include "OdError.h"

using dgntest::errorOf;

namespace
{
class TableMinimumSize : public ::testing::Test
{
protected:
  OdDgTableElementPtr grid(OdUInt32 rows, OdUInt32 columns, bool inDatabase)
  {
    OdDgTableElementPtr t = OdDgTableElement::createObject();
    for (OdUInt32 i = 0; i < rows; ++i)
      t->insertRow(i);
    for (OdUInt32 i = 0; i < columns; ++i)
      t->insertColumn(i);
    if (inDatabase)
    {
      if (db.isNull())
      {
        db = services->createDatabase();
        db->initialize();
      }
      db->models().front()->addElement(t.get());
    }
    return t;
  }

  // What the cell's margins and text need.
  static void required(const OdDgTableCellElementImpl& cell, double& width, double& height)
  {
    width = height = 0.0;
    cell.getRequiredSize(width, height);
  }

  // The cell holds its text and the size of its row and column.
  static void expectCellHoldsItsText(const OdDgTableElement& t, OdUInt32 row, OdUInt32 column)
  {
    const OdDgTableCellElementImplPtr cell = t.getCell(row, column);
    double w = 0.0, h = 0.0;
    required(*cell, w, h);
    EXPECT_LE(w, cell->getWidth() + 1e-9);
    EXPECT_LE(h, cell->getHeight() + 1e-9);
    EXPECT_DOUBLE_EQ(t.getRow(row)->getHeight(), cell->getHeight());
    EXPECT_DOUBLE_EQ(t.getColumn(column)->getWidth(), cell->getWidth());
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
};

TEST_F(TableMinimumSize, ACellAsksForADefaultCharacterCellOrForWhatItsTextNeeds)
{
  // No table: nothing to ask for.
  OdDgTableCellElementImplPtr alone = OdDgTableCellElementImpl::createObject();
  EXPECT_EQ(0.0, alone->getMinimumHeight());
  EXPECT_EQ(0.0, alone->getMinimumWidth());

  // A cell without text asks for its table's minimum cell size, which
  // follows the table's defaults.
  OdDgTableElementPtr empty = grid(1, 1, false);
  for (double columnWidth : {1.0, 4.5})
  {
    empty->record().defaultColumnWidth = columnWidth;
    empty->record().defaultRowHeight = columnWidth / 3.0;
    double w = 0.0, h = 0.0;
    empty->record().getMinimumCellSize(w, h);
    EXPECT_DOUBLE_EQ(w, empty->getCell(0, 0)->getMinimumWidth()) << columnWidth;
    EXPECT_DOUBLE_EQ(columnWidth / 3.0, empty->getCell(0, 0)->getMinimumHeight()) << columnWidth;
  }

  // With text, the greater of the two, for upright and for turned text.
  OdDgTableElementPtr t = grid(1, 1, true);
  OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
  cell->setText(OdString(L"A cell text of some length"));
  ASSERT_GT(cell->getTextWidthValue(), 0.0) << "the text was laid out";
  struct Case
  {
    const char* name;
    OdUInt32 orientation;
    double rowHeight, columnWidth;
  } cases[] = {
      {"small defaults", 0, 0.01, 0.05},
      {"large defaults", 0, 1000.0, 5000.0},
      {"turned, small defaults", 1, 0.01, 0.05},
      {"turned, large defaults", 2, 1000.0, 5000.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    cell->setOrientation(c.orientation);
    t->record().defaultRowHeight = c.rowHeight;
    t->record().defaultColumnWidth = c.columnWidth;
    double leastWidth = 0.0, leastHeight = 0.0, textWidth = 0.0, textHeight = 0.0;
    t->record().getMinimumCellSize(leastWidth, leastHeight);
    required(*cell, textWidth, textHeight);
    EXPECT_DOUBLE_EQ(std::max(leastWidth, textWidth), cell->getMinimumWidth());
    EXPECT_DOUBLE_EQ(std::max(leastHeight, textHeight), cell->getMinimumHeight());
  }
}

TEST_F(TableMinimumSize, AnOutOfDateTextIsMeasuredBeforeItIsAskedFor)
{
  OdDgTableElementPtr t = grid(1, 2, true);
  OdDgTableCellElementImplPtr source = t->getCell(0, 0), cell = t->getCell(0, 1);
  source->setText(OdString(L"Text given by its document alone"));
  t->record().defaultColumnWidth = 0.05;
  t->record().defaultRowHeight = 0.01;

  // The document alone, as a load gives it: nothing measured yet.
  cell->setTextBlock(source->storedTextBlock());
  ASSERT_TRUE(cell->isTextNodeOutOfDate());
  ASSERT_EQ(0.0, cell->getTextWidthValue());
  const struct
  {
    const char* name;
    std::function<double()> ask;
  } asks[] = {{"width", [&] { return cell->getMinimumWidth(); }},
              {"height", [&] { return cell->getMinimumHeight(); }}};
  for (const auto& a : asks)
  {
    SCOPED_TRACE(a.name);
    cell->setTextBlock(source->storedTextBlock());
    const double least = a.ask();
    EXPECT_FALSE(cell->isTextNodeOutOfDate());
    ASSERT_GT(cell->getTextWidthValue(), 0.0);
    double leastWidth = 0.0, leastHeight = 0.0, textWidth = 0.0, textHeight = 0.0;
    t->record().getMinimumCellSize(leastWidth, leastHeight);
    required(*cell, textWidth, textHeight);
    ASSERT_GT(textWidth, leastWidth);
    ASSERT_GT(textHeight, leastHeight);
    EXPECT_DOUBLE_EQ(a.name[0] == 'w' ? textWidth : textHeight, least);
  }
}

TEST_F(TableMinimumSize, RowsAndColumnsAskForTheirGreatestUnmergedCell)
{
  OdDgTableElementPtr t = grid(2, 2, true);
  t->getCell(0, 0)->setText(OdString(L"The widest text of the table"));
  t->getCell(1, 1)->setText(OdString(L"Two"));
  const auto greatest = [&](bool across, OdUInt32 line) {
    double most = 0.0;
    for (OdUInt32 k = 0; k < 2; ++k)
    {
      const OdDgTableCellElementImplPtr cell = across ? t->getCell(k, line) : t->getCell(line, k);
      if (cell->getMergeState() == 0)
        most = std::max(most, across ? cell->getMinimumWidth() : cell->getMinimumHeight());
    }
    return most;
  };
  for (OdUInt32 line = 0; line < 2; ++line)
  {
    EXPECT_DOUBLE_EQ(greatest(false, line), t->record().getMinimumRowHeight(line)) << line;
    EXPECT_DOUBLE_EQ(greatest(true, line), t->record().getMinimumColumnWidth(line)) << line;
  }
  const double wide = t->record().getMinimumColumnWidth(0);
  EXPECT_DOUBLE_EQ(t->getCell(0, 0)->getMinimumWidth(), wide);
  EXPECT_GT(wide, t->getCell(1, 0)->getMinimumWidth());

  // Merged, the text asks nothing of its column: the range holds it.
  ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(0, 0, 1, 2)));
  EXPECT_DOUBLE_EQ(t->getCell(1, 0)->getMinimumWidth(), t->record().getMinimumColumnWidth(0));
  EXPECT_DOUBLE_EQ(0.0, t->record().getMinimumRowHeight(0)) << "every cell of the row is merged";
  EXPECT_DOUBLE_EQ(greatest(false, 1), t->record().getMinimumRowHeight(1));

  // No cells: nothing to hold. A line outside the grid is no line.
  EXPECT_EQ(0.0, grid(0, 0, true)->record().getMinimumRowHeight(0));
  EXPECT_EQ(0.0, grid(0, 0, true)->record().getMinimumColumnWidth(0));
  EXPECT_EQ(0.0, grid(2, 0, true)->record().getMinimumRowHeight(1));
  EXPECT_EQ(eInvalidIndex, errorOf([&] { t->record().getMinimumRowHeight(2); }));
  EXPECT_EQ(eInvalidIndex, errorOf([&] { t->record().getMinimumColumnWidth(7); }));
}

// A size asked for below what the cells need: a table in a database takes
// what they need, one built in memory (and every load) exactly the size
// asked for. Sizes above the need are taken as asked everywhere.
TEST_F(TableMinimumSize, TheSettersKeepTheTextInsideATableOfADatabaseOnly)
{
  struct Case
  {
    const char* name;
    bool rows;      // the row's height, else the column's width
    bool minimum;   // the minimum applies in a database
    double asked;   // as a share of the size the cells need
    std::function<void(OdDgTableElement&, double)> change;
    double scale;   // the annotation scale the table takes after the change
  };
  const auto setHeight = [](OdDgTableElement& t, double v) { t.getRow(0)->setHeight(v); };
  const auto setWidth = [](OdDgTableElement& t, double v) { t.getColumn(0)->setWidth(v); };
  const auto heightAsLoaded = [](OdDgTableElement& t, double v) { t.getRow(0)->setHeightInternal(false, v); };
  const auto widthAsLoaded = [](OdDgTableElement& t, double v) { t.getColumn(0)->setWidthInternal(false, v); };
  const auto heightWithMinimum = [](OdDgTableElement& t, double v) { t.getRow(0)->setHeightInternal(true, v); };
  const Case cases[] = {
      {"row below its text", true, true, 0.1, setHeight, 1.0},
      {"row above its text", true, true, 3.0, setHeight, 1.0},
      {"column below its text", false, true, 0.1, setWidth, 1.0},
      {"column above its text", false, true, 3.0, setWidth, 1.0},
      {"row as a load gives it", true, false, 0.1, heightAsLoaded, 1.0},
      {"column as a load gives it", false, false, 0.1, widthAsLoaded, 1.0},
      {"row through the minimum", true, true, 0.1, heightWithMinimum, 1.0},
      // The scaling sets each row and column anew: the minimum applies to
      // what it gives, measured on the scaled texts.
      {"row as loaded, annotation scale down", true, true, 0.1, heightAsLoaded, 0.5},
      {"column as loaded, annotation scale down", false, true, 0.1, widthAsLoaded, 0.5},
      {"row above its text, annotation scale down", true, true, 3.0, setHeight, 0.5},
      {"row as loaded, annotation scale up", true, true, 0.1, heightAsLoaded, 2.0},
  };
  for (const Case& c : cases)
    for (bool inDatabase : {true, false})
    {
      SCOPED_TRACE(std::string(c.name) + (inDatabase ? ", in a database" : ", in memory"));
      OdDgTableElementPtr t = grid(2, 2, inDatabase);
      // Large defaults would be a minimum of their own: these leave the
      // text to set it.
      t->record().defaultRowHeight = 0.05;
      t->record().defaultColumnWidth = 0.1;
      OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
      cell->setText(OdString(L"Text of a cell"));
      // Outside a database a cell has no text to measure: the need is
      // that of a text in a database.
      double needWidth = 0.0, needHeight = 0.0;
      if (inDatabase)
        required(*cell, needWidth, needHeight);
      else
        needWidth = needHeight = 2.0;
      ASSERT_GT(needHeight, 0.0);

      const double asked = c.asked * (c.rows ? needHeight : needWidth);
      c.change(*t, asked);
      if (c.scale != 1.0)
        t->setAnnotationScale(c.scale);
      const double given = asked * c.scale;
      const double size = c.rows ? t->getRow(0)->getHeight() : t->getColumn(0)->getWidth();
      if (inDatabase && c.minimum)
      {
        const double least =
            c.rows ? t->record().getMinimumRowHeight(0) : t->record().getMinimumColumnWidth(0);
        EXPECT_DOUBLE_EQ(std::max(given, least), size);
        if (c.asked < 1.0)
        {
          EXPECT_GT(size, given) << "the minimum was taken";
          expectCellHoldsItsText(*t, 0, 0);
        }
      }
      else
        EXPECT_DOUBLE_EQ(given, size) << "exactly as asked";
      // Every cell along the line has the line's size.
      for (OdUInt32 k = 0; k < 2; ++k)
        EXPECT_DOUBLE_EQ(size, c.rows ? t->getCell(0, k)->getHeight() : t->getCell(k, 0)->getWidth());
      EXPECT_TRUE(t->record().getPropagateChanges());
    }
}

// The table of the test drawing loads its rows and columns as stored; its
// texts set the least size they take from then on.
TEST_F(TableMinimumSize, TheTestDrawingsTableKeepsItsSizesUntilTheyAreSet)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ReadTableDetails_Test.dgn";
  if (access(path.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no table test drawing";
  db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  OdDgTableElementPtr t = OdDgTableElement::cast(OdDgElementId(db->getElementId(0x45F)).openObject().get());
  ASSERT_FALSE(t.isNull());
  ASSERT_EQ(11u, t->getRowCount());
  ASSERT_EQ(2u, t->getColumnCount());
  const double storedHeight = t->getRow(0)->getHeight();
  for (OdUInt32 r = 0; r < t->getRowCount(); ++r)
    EXPECT_DOUBLE_EQ(storedHeight, t->getRow(r)->getHeight()) << r;
  EXPECT_FALSE(t->record().isDataChanged());

  OdDgWriteModeScope writing(*t);
  for (OdUInt32 r = 0; r < t->getRowCount(); ++r)
  {
    const double least = t->record().getMinimumRowHeight(r);
    ASSERT_GT(least, 0.0) << r;
    t->getRow(r)->setHeight(0.0);
    EXPECT_DOUBLE_EQ(least, t->getRow(r)->getHeight()) << r;
    for (OdUInt32 c = 0; c < t->getColumnCount(); ++c)
      expectCellHoldsItsText(*t, r, c);
  }
  for (OdUInt32 c = 0; c < t->getColumnCount(); ++c)
  {
    const double least = t->record().getMinimumColumnWidth(c);
    t->getColumn(c)->setWidth(least / 4.0);
    EXPECT_DOUBLE_EQ(least, t->getColumn(c)->getWidth()) << c;
    for (OdUInt32 r = 0; r < t->getRowCount(); ++r)
      expectCellHoldsItsText(*t, r, c);
  }
  EXPECT_TRUE(t->record().isDataChanged());
}
} // namespace
