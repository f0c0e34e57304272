// DGN text tables into drawing tables: the cell services (alignment,
// rotation, margins, fills, breaking, vertical styles), the conversion of
// tables built in code, and the table of a real drawing through a whole
// import and a DXF copy of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServicesObject.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "module/OdDgnImport.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "conversions/DgnTextConversions.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "text/DgTextElements.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgnTableElementImport.h"

using namespace TD_DGN_IMPORT;

namespace
{
const double kPi = 3.14159265358979323846;

// The characters multi-line text contents show: codes ("\\C7;", "\\P",
// braces) left out.
std::wstring plainOf(const std::wstring& s)
{
  std::wstring out;
  for (std::size_t i = 0; i < s.size(); ++i)
  {
    if (s[i] == L'{' || s[i] == L'}')
      continue;
    if (s[i] != L'\\' || i + 1 >= s.size())
    {
      out += s[i];
      continue;
    }
    const wchar_t c = s[++i];
    if (c == L'\\' || c == L'{' || c == L'}')
      out += c;
    else if (c == L'P')
      out += L'\n';
    else if (std::wstring(L"CcFfHhWwQqTtAap").find(c) != std::wstring::npos)
      while (i < s.size() && s[i] != L';')
        ++i;
  }
  return out;
}


TEST(TableCellServices, AlignmentCodesCountDownEachColumn)
{
  struct Case
  {
    OdUInt32 code;
    OdDbTable::CellAlignment want;
  };
  const Case cases[] = {{0, OdDbTable::kTopLeft},     {1, OdDbTable::kMiddleLeft},   {2, OdDbTable::kBottomLeft},
                        {3, OdDbTable::kTopCenter},   {4, OdDbTable::kMiddleCenter}, {5, OdDbTable::kBottomCenter},
                        {6, OdDbTable::kTopRight},    {7, OdDbTable::kMiddleRight},  {8, OdDbTable::kBottomRight},
                        {9, OdDbTable::kTopLeft},     {0xFFFFFFFFu, OdDbTable::kTopLeft}};
  for (const Case& c : cases)
    EXPECT_EQ(getTableCellAlignment(c.code), c.want) << c.code;
}

TEST(TableCellServices, OrientationsBreakFlowsAndBreakOptions)
{
  EXPECT_DOUBLE_EQ(getTableCellRotation(0), 0.0);
  EXPECT_DOUBLE_EQ(getTableCellRotation(1), 1.5 * kPi);
  EXPECT_DOUBLE_EQ(getTableCellRotation(2), 0.5 * kPi);
  EXPECT_DOUBLE_EQ(getTableCellRotation(3), 0.0);

  EXPECT_EQ(getTableBreakFlowDirection(0), OdDbTable::kTableBreakFlowRight);
  EXPECT_EQ(getTableBreakFlowDirection(1), OdDbTable::kTableBreakFlowLeft);
  for (OdInt32 code : {2, 3, -1})
    EXPECT_EQ(getTableBreakFlowDirection(code), OdDbTable::kTableBreakFlowDownOrUp) << code;

  EXPECT_EQ(getTableBreakOption(false, false), 1u);
  EXPECT_EQ(getTableBreakOption(true, false), 3u);
  EXPECT_EQ(getTableBreakOption(false, true), 5u);
  EXPECT_EQ(getTableBreakOption(true, true), 7u);
}

TEST(TableCellServices, MarginModesFromTheTableDefaults)
{
  TableCellMargins d;
  d.top = 0.1;
  d.bottom = 0.2;
  d.left = 0.3;
  d.right = 0.4;
  struct Case
  {
    OdUInt32 mode;
    double top, bottom, left, right;
  };
  const Case cases[] = {{2, 0.1, 0.2, 0.3, 0.4}, {3, 0.4, 0.4, 0.4, 0.4}, {1, 0.1, 0.2, 0.1, 0.2},
                        {0, 0, 0, 0, 0},         {4, 0, 0, 0, 0}};
  for (const Case& c : cases)
  {
    const TableCellMargins m = getTableCellMargins(c.mode, d);
    EXPECT_NEAR(m.top, c.top, 1e-12) << c.mode;
    EXPECT_NEAR(m.bottom, c.bottom, 1e-12) << c.mode;
    EXPECT_NEAR(m.left, c.left, 1e-12) << c.mode;
    EXPECT_NEAR(m.right, c.right, 1e-12) << c.mode;
  }
}

TEST(TableCellServices, RowFillsAlternateFromTheFirstBodyRow)
{
  TableRowFills rows;
  rows.titleRows = 1;
  rows.evenOn = true;
  rows.evenColor = 5;
  rows.oddOn = true;
  rows.oddColor = 9;
  for (OdUInt32 r = 1; r <= 4; ++r)
  {
    OdUInt32 color = 0;
    ASSERT_TRUE(getTableCellFill(false, 0, 0, r, rows, color)) << r;
    EXPECT_EQ(color, r % 2 == 0 ? 9u : 5u) << "row " << r;
  }
  OdUInt32 color = 0;
  // Its own fill wins; a cell of another kind takes none of the rows'.
  EXPECT_TRUE(getTableCellFill(true, 3, 2, 1, rows, color));
  EXPECT_EQ(color, 3u);
  EXPECT_FALSE(getTableCellFill(false, 0, 2, 1, rows, color));
  // A switch that is off gives no fill.
  rows.oddOn = false;
  EXPECT_FALSE(getTableCellFill(false, 0, 0, 2, rows, color));
  EXPECT_TRUE(getTableCellFill(false, 0, 0, 3, rows, color));
}

TEST(TableCellServices, FontCodesAreFoundInEitherCase)
{
  EXPECT_TRUE(hasTableCellFontCode(L"{\\Farial|b0;x}"));
  EXPECT_TRUE(hasTableCellFontCode(L"a\\fromans;b"));
  EXPECT_FALSE(hasTableCellFontCode(L"plain \\P text"));
}

TEST(TableCellServices, VerticalCopiesTakeTheFirstFreeName)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(db->getTextStyleTableId().openObject(OdDb::kForWrite).get());
  OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
  style->setName(L"Cells");
  style->setXScale(0.8);
  const OdDbObjectId id = styles->add(style.get());
  styles.release();

  const wchar_t* names[] = {L"Cells_V", L"Cells_V_1", L"Cells_V_2"};
  for (const wchar_t* name : names)
  {
    const OdDbObjectId copy = createVerticalTableTextStyle(db.get(), id);
    ASSERT_FALSE(copy.isNull());
    OdDbTextStyleTableRecordPtr made = OdDbTextStyleTableRecord::cast(copy.openObject().get());
    EXPECT_EQ(made->getName(), OdString(name));
    EXPECT_TRUE(made->isVertical());
    EXPECT_DOUBLE_EQ(made->xScale(), 0.8);
    EXPECT_EQ(made->fileName(), OdString(L"txt.shx"));
  }
  EXPECT_TRUE(createVerticalTableTextStyle(db.get(), OdDbObjectId()).isNull());
}

TEST(TableCellServices, VerticalCellsOfATableShareOneCopy)
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(db->getTextStyleTableId().openObject(OdDb::kForWrite).get());
  OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
  style->setName(L"Grid");
  const OdDbObjectId id = styles->add(style.get());
  styles.release();

  TableVerticalStyle first(id);
  const OdDbObjectId a = first.styleFor(db.get());
  EXPECT_EQ(first.styleFor(db.get()), a);
  TableVerticalStyle second(id);
  const OdDbObjectId b = second.styleFor(db.get());
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_NE(a, b);
  EXPECT_EQ(OdDbTextStyleTableRecord::cast(a.openObject().get())->getName(), OdString(L"Grid_V"));
  EXPECT_EQ(OdDbTextStyleTableRecord::cast(b.openObject().get())->getName(), OdString(L"Grid_V_1"));
  // Without a table style no copy is made.
  TableVerticalStyle none{OdDbObjectId()};
  EXPECT_TRUE(none.styleFor(db.get()).isNull());
}

class TableImport : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  int blocks = 0;

  OdDgTableElementPtr grid(OdUInt32 rows, OdUInt32 columns)
  {
    OdDgTableElementPtr t = OdDgTableElement::createObject();
    for (OdUInt32 i = 0; i < rows; ++i)
      t->insertRow(i);
    for (OdUInt32 i = 0; i < columns; ++i)
      t->insertColumn(i);
    return t;
  }

  OdDbBlockTableRecordPtr newBlock()
  {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(L"B") + OdString(std::to_string(++blocks).c_str()));
    OdSmartPtr<OdDbBlockTable> table = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
    table->add(block.get());
    return block;
  }

  std::vector<OdDbTablePtr> tablesIn(const OdDbBlockTableRecord* block)
  {
    std::vector<OdDbTablePtr> out;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      if (OdDbTablePtr t = OdDbTable::cast(it->objectId().openObject().get()); !t.isNull())
        out.push_back(t);
    return out;
  }
};

TEST_F(TableImport, AGridBecomesATableWithItsSizesMergesMarginsFillsAndBreaking)
{
  OdDgTableElementPtr t = grid(3, 5);
  t->setOrigin(OdGePoint3d(2, 3, 0));
  t->getColumn(4)->setWidth(7.5);
  t->getRow(2)->setHeight(1.25);
  OdDgTableElementMerge merge;
  merge.setRowIndex(1);
  merge.setColumnIndex(2);
  merge.setRowCount(2);
  merge.setColumnCount(3);
  ASSERT_TRUE(t->addMerge(merge));
  t->record().defaultMarginTop = 0.1;
  t->record().defaultMarginBottom = 0.2;
  t->record().defaultMarginLeft = 0.3;
  t->record().defaultMarginRight = 0.4;
  t->getCell(0, 1)->setMarginMode(3);
  t->getCell(0, 0)->setFillColor(6);
  t->setBreakType(1);
  t->setRepeatHeaders(true);
  t->setRepeatFooters(true);
  t->setBreakLength(12.0);
  t->setBreakPosition(1);

  OdDbBlockTableRecordPtr block = newBlock();
  tableElementImporter()->convertElement(t.get(), block.get());
  const std::vector<OdDbTablePtr> made = tablesIn(block.get());
  ASSERT_EQ(made.size(), 1u);
  const OdDbTable* table = made[0].get();
  EXPECT_EQ(table->numRows(), 3u);
  EXPECT_EQ(table->numColumns(), 5u);
  EXPECT_TRUE(table->position().isEqualTo(OdGePoint3d(2, 3, 0)));
  EXPECT_DOUBLE_EQ(table->columnWidth(4), t->getColumn(4)->getWidth());
  EXPECT_DOUBLE_EQ(table->rowHeight(2), t->getRow(2)->getHeight());
  for (OdUInt32 c = 0; c < 5; ++c)
    EXPECT_FALSE(table->isMergedCell(0, c)) << c;
  OdUInt32 r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  ASSERT_TRUE(table->isMergedCell(2, 4, &r0, &r1, &c0, &c1));
  EXPECT_EQ(r0, 1u);
  EXPECT_EQ(r1, 2u);
  EXPECT_EQ(c0, 2u);
  EXPECT_EQ(c1, 4u);
  for (OdDbTable::CellMargin m : {OdDbTable::kCellMarginTop, OdDbTable::kCellMarginBottom, OdDbTable::kCellMarginLeft,
                                  OdDbTable::kCellMarginRight})
    EXPECT_NEAR(table->margin(0, 1, m), 0.4, 1e-12);
  EXPECT_FALSE(table->isBackgroundColorNone(0, 0));
  EXPECT_TRUE(table->isBackgroundColorNone(1, 0));
  EXPECT_EQ(table->breakOption(), 7u);
  EXPECT_DOUBLE_EQ(table->breakHeight(0), 12.0);
  EXPECT_EQ(table->breakFlowDirection(), OdDbTable::kTableBreakFlowLeft);
  // The groups a copy writes carry the grid.
  EXPECT_EQ(table->dxfGroups().getInt(91, 0, "AcDbTable"), 3);
  EXPECT_EQ(table->dxfGroups().getInt(92, 0, "AcDbTable"), 5);
  EXPECT_FALSE(table->blockTableRecord().isNull());
}

TEST_F(TableImport, HiddenEdgesStayHiddenAndOwnColoursWin)
{
  OdDgTableElementPtr t = grid(1, 2);
  t->setDefaultEdgeSymbology(3, 0, 2);
  OdDgTableCellSymbology hidden;
  hidden.setVisible(false);
  t->getCell(0, 0)->setTopEdgeSymbology(hidden);
  OdDgTableCellSymbology own;
  own.setColorIndex(1);
  t->getCell(0, 1)->setBottomEdgeSymbology(own);
  OdDbBlockTableRecordPtr block = newBlock();
  tableElementImporter()->convertElement(t.get(), block.get());
  const std::vector<OdDbTablePtr> made = tablesIn(block.get());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FALSE(made[0]->gridVisibility(0, 0, OdDbTable::kTopMask));
  EXPECT_TRUE(made[0]->gridVisibility(0, 0, OdDbTable::kBottomMask));
  // The default colour index 3 and the cell's own 1, each as the file's
  // colours show it.
  OdCmEntityColor byDefault, byCell;
  colorFromDgnIndex(t.get(), byDefault, 3);
  colorFromDgnIndex(t.get(), byCell, 1);
  ASSERT_NE(byDefault, byCell);
  EXPECT_EQ(made[0]->gridColor(0, 0, OdDbTable::kLeftMask), byDefault);
  EXPECT_EQ(made[0]->gridColor(0, 1, OdDbTable::kTopMask), byDefault);
  EXPECT_EQ(made[0]->gridColor(0, 1, OdDbTable::kBottomMask), byCell);
}

// A cell's text node: one text, outside any database.
OdSmartPtr<OdDgTextNode3d> cellNode(const wchar_t* chars, double height)
{
  OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
  text->setOpenMode(kDgForWrite);
  text->setText(chars);
  text->setTextHeight(height);
  text->setTextWidth(height);
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  node->setOpenMode(kDgForWrite);
  node->setTextHeight(height);
  node->setTextWidth(height);
  node->add(text.get());
  return node;
}

TEST_F(TableImport, CellTextsKeepTheirHeightAlignmentAndTurn)
{
  OdDgTableElementPtr t = grid(2, 2);
  struct Case
  {
    OdUInt32 row, column;
    const wchar_t* chars;
    OdUInt32 alignment, orientation;
    OdDbTable::CellAlignment wantAlignment;
    double wantRotation;
  };
  const Case cases[] = {{0, 0, L"plain", 0, 0, OdDbTable::kTopLeft, 0.0},
                        {0, 1, L"turned", 4, 1, OdDbTable::kMiddleCenter, 1.5 * kPi},
                        {1, 0, L"back", 8, 2, OdDbTable::kBottomRight, 0.5 * kPi},
                        // Vertical text without a drawing style for the table's
                        // style: no copy is made, the cell keeps the table's.
                        {1, 1, L"down", 2, 3, OdDbTable::kBottomLeft, 0.0}};
  for (const Case& c : cases)
  {
    t->getCell(c.row, c.column)->setTextNode(cellNode(c.chars, 0.75));
    t->getCell(c.row, c.column)->setAlignment(c.alignment);
    t->getCell(c.row, c.column)->setOrientation(c.orientation);
  }
  OdDbBlockTableRecordPtr block = newBlock();
  tableElementImporter()->convertElement(t.get(), block.get());
  const std::vector<OdDbTablePtr> made = tablesIn(block.get());
  ASSERT_EQ(made.size(), 1u);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdString(c.chars).toUtf8());
    EXPECT_EQ(plainOf(made[0]->textString(c.row, c.column).c_str()), c.chars);
    EXPECT_DOUBLE_EQ(made[0]->textHeight(c.row, c.column), 0.75);
    EXPECT_EQ(made[0]->alignment(c.row, c.column), c.wantAlignment);
    EXPECT_NEAR(made[0]->textRotation(c.row, c.column), c.wantRotation, 1e-12);
    EXPECT_TRUE(made[0]->textStyle(c.row, c.column).isNull());
  }
  OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(db->getTextStyleTableId().openObject().get());
  for (OdDbSymbolTableIteratorPtr it = styles->newIterator(); !it->done(); it->step())
  {
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(it->getRecordId().openObject().get());
    EXPECT_EQ(rec->getName().find(L"_V"), -1) << rec->getName().toUtf8();
  }
}

TEST_F(TableImport, ATableWithoutGridIsSkippedAndLeavesNothing)
{
  // A table whose stored counts were out of bounds is read without grid:
  // it makes no table, and the run's error handling passes it over.
  OdDgTableElementPtr empty = OdDgTableElement::createObject();
  OdDbBlockTableRecordPtr block = newBlock();
  EXPECT_THROW(tableElementImporter()->convertElement(empty.get(), block.get()), OdError);
  tableElementImporter()->runImport(empty.get(), block.get());
  EXPECT_TRUE(tablesIn(block.get()).empty());
  OdDbObjectIteratorPtr it = block->newIterator();
  EXPECT_TRUE(it->done());
}

bool exists(const std::string& path)
{
  if (FILE* f = std::fopen(path.c_str(), "rb"))
  {
    std::fclose(f);
    return true;
  }
  return false;
}

// The one table of a real drawing through a whole import run, and through
// a DXF copy of the drawing read back.
TEST(TableImportRealFile, TheTableKeepsItsRowsColumnsAndTexts)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ReadTableDetails_Test.dgn";
  if (!exists(path))
    GTEST_SKIP() << "no test data";
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  OdDgnImportModulePtr module = OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
  ASSERT_FALSE(module.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  {
    OdDgnImportPtr importer = module->create();
    importer->properties()->putAt(OdString("Services"), services.get());
    importer->properties()->putAt(OdString("DgnPath"),
                                  OdRxObjectPtr(OdRxVariant::createObject(OdVariant(OdString(path.c_str())))).get());
    ASSERT_EQ(0, importer->import());
    OdDbDatabasePtr db = OdDbDatabase::cast(importer->properties()->getAt(OdString("Database")).get());
    ASSERT_FALSE(db.isNull());

    const std::string copy = std::string(VT_BINARY_DIR) + "/table_import_copy.dxf";
    db->writeFile(OdString(copy.c_str()), OdDb::kDxf, OdDb::kDHL_CURRENT);
    OdDbDatabasePtr back = dbServices.readFile(OdString(copy.c_str()));
    std::remove(copy.c_str());
    for (OdDbDatabase* d : {db.get(), back.get()})
    {
      OdDbBlockTableRecordPtr space = d->getModelSpaceId().openObject();
      std::vector<OdDbTablePtr> tables;
      for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        if (OdDbTablePtr t = OdDbTable::cast(it->objectId().openObject().get()); !t.isNull())
          tables.push_back(t);
      ASSERT_EQ(tables.size(), 1u);
      const OdDbTable* t = tables[0].get();
      EXPECT_EQ(t->numRows(), 11u);
      EXPECT_EQ(t->numColumns(), 2u);
      auto plain = [&](OdUInt32 r, OdUInt32 c) { return plainOf(t->textString(r, c).c_str()); };
      EXPECT_EQ(plain(0, 0), L"Level Name");
      EXPECT_EQ(plain(0, 1), L"Element Count");
      for (OdUInt32 level = 1; level <= 10; ++level)
      {
        EXPECT_EQ(plain(level, 0), L"Level " + std::to_wstring(level));
        EXPECT_EQ(plain(level, 1), std::to_wstring(level * 10));
        // Counts stand at the right, names at the left.
        EXPECT_EQ(t->alignment(level, 0) % 3, 1);
        EXPECT_EQ(t->alignment(level, 1) % 3, 0);
        EXPECT_GT(t->textHeight(level, 0), 0.0);
      }
      EXPECT_GT(t->width(), 0.0);
      EXPECT_GT(t->height(), 0.0);
      EXPECT_FALSE(t->blockTableRecord().isNull());
    }
  }
  module.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
}
} // namespace
