// DGN text tables into drawing tables: the cell services (alignment,
// rotation, margins, fills, breaking, vertical styles), the conversion of
// tables built in code, and the table of a real drawing through a whole
// import and a DXF copy of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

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
#include "texttables/DgTableCellContent.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgnTableElementImport.h"
#include "context/DgnImportContext.h"
#include "geometry/DgLinearElements.h"
#include "importer/DgnImportRegistry.h"
#include "importer/DgnImporter.h"
#include "protocol/OdDgnImportPE.h"
#include "text/DgTextTableClasses.h"
#include "text/DgnTextImport.h"
#include "support/DgnImportSupport.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Lets the cell text cases state turns as fractions: orientation 1 expects 1.5 * kPi, orientation
// 2 expects 0.5 * kPi.
const double kPi = 3.14159265358979323846;

// The characters multi-line text contents show: codes ("\\C7;", "\\P",
// braces) left out.
std::wstring plainOf(const std::wstring& s)
{
  std::wstring out;
  for (std::size_t i = 0; i < s.size(); ++i)
  {
    // Bare braces only group formatting, so they vanish. An escaped brace never reaches this
    // check, because the step past its backslash below also consumes the brace.
    if (s[i] == L'{' || s[i] == L'}')
      continue;
    // A backslash as the very last character starts no code and is kept as an ordinary character.
    if (s[i] != L'\\' || i + 1 >= s.size())
    {
      out += s[i];
      continue;
    }
    // From here i stands on the code letter. A listed letter carries an argument that is skipped
    // up to its semicolon, so "\\C7;red" leaves "red"; with no semicolon the rest of the string
    // goes. A letter outside the list, such as S, is dropped alone and its argument stays in the
    // result.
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


// The file counts cell positions down the columns, the drawing along the rows. For codes 0 to 8
// the result is (code % 3) * 3 + code / 3 + 1: code 5 gives 2 * 3 + 1 + 1 = 8, bottom centre.
// Anything from 9 up, the largest unsigned value included, falls back to 1, top left.
TEST(TableCellServices, AlignmentCodesGiveTheDrawingCellAlignment)
{
  // The DXF values: 1 top left ... 9 bottom right.
  const OdUInt32 cases[][2] = {{0, 1}, {1, 4}, {2, 7}, {3, 2}, {4, 5},  {5, 8},
                               {6, 3}, {7, 6}, {8, 9}, {9, 1}, {100, 1}, {0xFFFFFFFFu, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(getTableCellAlignment(c[0]), c[1]) << c[0];
  // Ties the plain numbers above to the table's own enumeration, so a change to either side shows
  // here.
  EXPECT_EQ(getTableCellAlignment(4), OdUInt32(OdDbTable::kMiddleCenter));
}

TEST(TableCellServices, OrientationsTurnTheContentAndBreakPositionsGiveTheFlow)
{
  // Orientation 1 is three quarters of a turn, 2 is a quarter. Code 3 stands for vertical text,
  // which is made by a text style and not by an angle, so it gives 0 just like unknown and
  // negative codes.
  const struct
  {
    int code;
    double radians;
  } turns[] = {{0, 0.0}, {1, 4.71238898038469}, {2, 1.5707963267948966}, {3, 0.0}, {-1, 0.0}, {7, 0.0}};
  for (const auto& c : turns)
    EXPECT_DOUBLE_EQ(getTableCellRotation(c.code), c.radians) << c.code;

  // Position 0 gives 1 and position 1 gives 4; the other values tried, negative and large ones
  // included, end at 2.
  const int flows[][2] = {{0, 1}, {1, 4}, {2, 2}, {3, 2}, {-1, 2}, {1000, 2}};
  for (const auto& c : flows)
    EXPECT_EQ(getTableBreakFlowDirection(c[0]), c[1]) << c[0];
  EXPECT_EQ(getTableBreakFlowDirection(1), int(OdDbTable::kTableBreakFlowLeft));

  // The option is a sum of bits: 1 is there whatever the arguments, the first flag adds 2 and the
  // second adds 4. Both together make 1 + 2 + 4 = 7, the value the grid test expects for a table
  // with repeated headers and footers.
  EXPECT_EQ(getTableBreakOption(false, false), 1u);
  EXPECT_EQ(getTableBreakOption(true, false), 3u);
  EXPECT_EQ(getTableBreakOption(false, true), 5u);
  EXPECT_EQ(getTableBreakOption(true, true), 7u);
}

TEST(TableCellServices, MarginModesFromTheTableDefaults)
{
  // Four different defaults, so that a margin taken from the wrong side shows up as a wrong
  // number.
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
  // Mode 2 hands each side its own default. Mode 1 uses the top value for the left side and the
  // bottom value for the right. Mode 3 puts one value on all four sides, here 0.4, which is also
  // top plus left, 0.1 + 0.3. Mode 0 and the unknown mode 4 give no margins.
  const Case cases[] = {{2, 0.1, 0.2, 0.3, 0.4}, {3, 0.4, 0.4, 0.4, 0.4}, {1, 0.1, 0.2, 0.1, 0.2},
                        {0, 0, 0, 0, 0},         {4, 0, 0, 0, 0}};
  for (const Case& c : cases)
  {
    // The comparisons below allow a tiny difference, because a margin may be a sum of decimals
    // that have no exact binary form.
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
  // With one title row the body starts at row 1, and even and odd are counted from there: row 1 is
  // body row 0 and takes the even colour 5, row 2 is body row 1 and takes the odd colour 9.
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
  // The first two arguments are the cell's own fill switch and colour, the third is the kind of
  // cell, where 0 is a body cell.
  OdUInt32 color = 0;
  // Its own fill wins; a cell of another kind takes none of the rows'.
  EXPECT_TRUE(getTableCellFill(true, 3, 2, 1, rows, color));
  EXPECT_EQ(color, 3u);
  EXPECT_FALSE(getTableCellFill(false, 0, 2, 1, rows, color));
  // A switch that is off gives no fill.
  rows.oddOn = false;
  // Row 2 is body row 1, an odd one, and has lost its fill. Row 3 is body row 2, so the even
  // switch, still on, serves it.
  EXPECT_FALSE(getTableCellFill(false, 0, 0, 2, rows, color));
  EXPECT_TRUE(getTableCellFill(false, 0, 0, 3, rows, color));
}

TEST(TableCellServices, FontCodesAreFoundInEitherCase)
{
  // Both "\\F" and "\\f" count as font codes. Another code, such as the paragraph break "\\P",
  // must not be mistaken for one.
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
  // Values that differ from one another, so that the checks on the copies can tell each property
  // apart.
  style->setXScale(0.8);
  style->setTextSize(2.5);
  style->setPriorSize(1.75);
  style->setObliquingAngle(0.25);
  style->setIsBackwards(true);
  style->setBigFontFileName(L"big.shx");
  const OdDbObjectId id = styles->add(style.get());
  // Lets go of the table opened for writing, since the function under test has to add its copies
  // to that same table.
  styles.release();

  // The same source style is copied three times. The plain suffix is used while it is free, then a
  // counter starting at 1 is appended.
  const wchar_t* names[] = {L"Cells_V", L"Cells_V_1", L"Cells_V_2"};
  for (const wchar_t* name : names)
  {
    const OdDbObjectId copy = createVerticalTableTextStyle(db.get(), id);
    ASSERT_FALSE(copy.isNull());
    OdDbTextStyleTableRecordPtr made = OdDbTextStyleTableRecord::cast(copy.openObject().get());
    EXPECT_EQ(made->getName(), OdString(name));
    // The two things a copy changes besides its name: the vertical flag is set and the font file
    // becomes txt.shx, although the big font file is carried over.
    EXPECT_TRUE(made->isVertical());
    EXPECT_EQ(made->fileName(), OdString(L"txt.shx"));
    // Everything else is the table style's own.
    EXPECT_DOUBLE_EQ(made->xScale(), 0.8);
    EXPECT_DOUBLE_EQ(made->textSize(), 2.5);
    EXPECT_DOUBLE_EQ(made->priorSize(), 1.75);
    EXPECT_DOUBLE_EQ(made->obliquingAngle(), 0.25);
    EXPECT_TRUE(made->isBackwards());
    EXPECT_FALSE(made->isUpsideDown());
    EXPECT_EQ(made->bigFontFileName(), OdString(L"big.shx"));
  }
  // The source style must come out unchanged, because the table's other cells go on using it.
  OdDbTextStyleTableRecordPtr original = OdDbTextStyleTableRecord::cast(id.openObject().get());
  EXPECT_FALSE(original->isVertical());
  EXPECT_EQ(original->getName(), OdString(L"Cells"));
  // A null style id gives a null copy, with no record made.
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

  // Each TableVerticalStyle stands for one table. It makes its copy on the first request and
  // returns the same id afterwards, so many vertical cells do not fill the style table with
  // copies.
  TableVerticalStyle first(id);
  const OdDbObjectId a = first.styleFor(db.get());
  EXPECT_EQ(first.styleFor(db.get()), a);
  // A second object does not look for the copy the first one made, even though the source is the
  // same: it makes its own, and the taken name pushes it to "Grid_V_1".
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

// Shared ground for the conversion tests: builds tables in code, gives them a fresh block to be
// converted into, and collects the drawing tables that come out.
class TableImport : public ::testing::Test
{
protected:
  // Declared ahead of the drawing database, so it is set up before it and torn down after it.
  // Elements created in a test body are gone by then too.
  OdDgModuleScope module;
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // Number of blocks handed out so far; it keeps the names B1, B2 and so on distinct within one
  // test.
  int blocks = 0;

  OdDgTableElementPtr grid(OdUInt32 rows, OdUInt32 columns)
  {
    // The table belongs to no file. Each row and column is inserted at the current end, so the
    // indexes run from 0 without gaps.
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
    // The name is set before the record goes into the block table, which looks its records up by
    // name.
    block->setName(OdString(L"B") + OdString(std::to_string(++blocks).c_str()));
    OdSmartPtr<OdDbBlockTable> table = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
    table->add(block.get());
    return block;
  }

  std::vector<OdDbTablePtr> tablesIn(const OdDbBlockTableRecord* block)
  {
    std::vector<OdDbTablePtr> out;
    // Goes by the type of each opened entity, so other entities in the block are passed over and
    // the tables keep the block's order.
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      if (OdDbTablePtr t = OdDbTable::cast(it->objectId().openObject().get()); !t.isNull())
        out.push_back(t);
    return out;
  }
};

TEST_F(TableImport, AGridBecomesATableWithItsSizesMergesMarginsFillsAndBreaking)
{
  // Different numbers of rows and columns, so that a swap of the two cannot go unnoticed.
  OdDgTableElementPtr t = grid(3, 5);
  t->setOrigin(OdGePoint3d(2, 3, 0));
  t->getColumn(4)->setWidth(7.5);
  t->getRow(2)->setHeight(1.25);
  // The merge starts at row 1, column 2 and spans 2 rows by 3 columns, so its last cell is row 1 +
  // 2 - 1 = 2, column 2 + 3 - 1 = 4. It ends exactly at the corner of the grid, the largest span
  // that fits from there.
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
  // Margin mode 3 applies one value to all four sides; with the defaults above that is 0.4.
  t->getCell(0, 1)->setMarginMode(3);
  t->getCell(0, 0)->setFillColor(6);
  // Breaking is set up with both repeat flags, a length and a position, and each of them is looked
  // for in the result: option 7, height 12 and flow to the left.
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
  // Sizes are compared with what the element itself reports, so this checks the conversion and not
  // how the element stores 7.5 or 1.25.
  EXPECT_DOUBLE_EQ(table->columnWidth(4), t->getColumn(4)->getWidth());
  EXPECT_DOUBLE_EQ(table->rowHeight(2), t->getRow(2)->getHeight());
  // Row 0 lies above the merge and must stay unmerged in all five columns.
  for (OdUInt32 c = 0; c < 5; ++c)
    EXPECT_FALSE(table->isMergedCell(0, c)) << c;
  OdUInt32 r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  // Asked through the last cell of the merge, the table must still report the whole range, as
  // first row, last row, first column, last column.
  ASSERT_TRUE(table->isMergedCell(2, 4, &r0, &r1, &c0, &c1));
  EXPECT_EQ(r0, 1u);
  EXPECT_EQ(r1, 2u);
  EXPECT_EQ(c0, 2u);
  EXPECT_EQ(c1, 4u);
  for (OdDbTable::CellMargin m : {OdDbTable::kCellMarginTop, OdDbTable::kCellMarginBottom, OdDbTable::kCellMarginLeft,
                                  OdDbTable::kCellMarginRight})
    EXPECT_NEAR(table->margin(0, 1, m), 0.4, 1e-12);
  // One cell was given a fill. Its neighbour below must have none, which shows that the colour
  // does not spread.
  EXPECT_FALSE(table->isBackgroundColorNone(0, 0));
  EXPECT_TRUE(table->isBackgroundColorNone(1, 0));
  EXPECT_EQ(table->breakOption(), 7u);
  EXPECT_DOUBLE_EQ(table->breakHeight(0), 12.0);
  EXPECT_EQ(table->breakFlowDirection(), OdDbTable::kTableBreakFlowLeft);
  // The groups a copy writes carry the grid.
  EXPECT_EQ(table->dxfGroups().getInt(91, 0, "AcDbTable"), 3);
  EXPECT_EQ(table->dxfGroups().getInt(92, 0, "AcDbTable"), 5);
  // The table refers to a block of its own besides the block it stands in.
  EXPECT_FALSE(table->blockTableRecord().isNull());
}

TEST_F(TableImport, HiddenEdgesStayHiddenAndOwnColoursWin)
{
  OdDgTableElementPtr t = grid(1, 2);
  // Colour index 3 becomes the default for edges that have no symbology of their own.
  t->setDefaultEdgeSymbology(3, 0, 2);
  // Hides one edge of the left cell, while the right cell gets its own colour on one edge. The
  // remaining edges are left to the defaults.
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
  // Visibility is kept edge by edge: hiding the top must not take the bottom of the same cell with
  // it.
  EXPECT_FALSE(made[0]->gridVisibility(0, 0, OdDbTable::kTopMask));
  EXPECT_TRUE(made[0]->gridVisibility(0, 0, OdDbTable::kBottomMask));
  // The default colour index 3 and the cell's own 1, each as the file's
  // colours show it.
  OdCmColor byDefault, byCell;
  colorFromDgnIndex(t.get(), byDefault, 3);
  colorFromDgnIndex(t.get(), byCell, 1);
  // If both indexes showed the same colour, the checks below could not tell the default from the
  // override, so the test stops here in that case.
  ASSERT_NE(byDefault, byCell);
  EXPECT_EQ(made[0]->gridColor(0, 0, OdDbTable::kLeftMask), byDefault.entityColor());
  // The right cell overrides its bottom edge alone; its top edge still shows the default.
  EXPECT_EQ(made[0]->gridColor(0, 1, OdDbTable::kTopMask), byDefault.entityColor());
  EXPECT_EQ(made[0]->gridColor(0, 1, OdDbTable::kBottomMask), byCell.entityColor());
}

// A cell's text node: one text, outside any database.
OdSmartPtr<OdDgTextNode3d> cellNode(const wchar_t* chars, double height)
{
  OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
  // No database has opened this element, so its write mode is set by hand before the setters are
  // called. The node below is treated the same way.
  text->setOpenMode(kDgForWrite);
  text->setText(chars);
  text->setCharacterHeight(height);
  text->setCharacterWidth(height);
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  node->setOpenMode(kDgForWrite);
  node->setCharacterHeight(height);
  node->setCharacterWidth(height);
  node->add(text.get());
  return node;
}

// The element importers attached and an import context around an
// importer for the life of the scope, as during a run; "ExplodeTextNodes"
// as asked.
class RunScope
{
public:
  // Builds the run in dependent order: the protocol class first, then the importers registered
  // under it, then the context that points at the importer. The explode flag goes both into the
  // properties and into the registration, so the two agree.
  explicit RunScope(bool explodeTextNodes = false)
  {
    // The class may already be registered, for instance by a loaded import module. It is
    // initialised only when absent, and the flag remembers that, so the destructor removes nothing
    // it did not set up.
    if (!OdDgnImportPE::desc())
    {
      OdDgnImportPE::rxInit();
      m_ownsProtocolClass = true;
    }
    importer.properties()->putAt(OdString("ExplodeTextNodes"),
                                 OdRxVariant::createObject(OdVariant(explodeTextNodes)).get());
    registerElementImportPEs(explodeTextNodes);
    pushImportContext(&importer, false);
  }
  // Undoes the constructor in reverse. The importer is a member and is destroyed after this body,
  // so the context never outlives the object it points to.
  ~RunScope()
  {
    popImportContext();
    unregisterElementImportPEs();
    if (m_ownsProtocolClass)
      OdDgnImportPE::rxUninit();
  }
  // A copy would pop the context and unregister the importers a second time.
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  DgnImporter importer;

private:
  // True when this scope initialised the protocol class and therefore has to uninitialise it.
  bool m_ownsProtocolClass = false;
};

// A 3D text node outside any database holding texts of the heights and
// characters given, one paragraph each, its own height `nodeHeight`.
OdSmartPtr<OdDgTextNode3d> nodeOf(const std::vector<std::pair<const wchar_t*, double>>& texts, double nodeHeight)
{
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  node->setOpenMode(kDgForWrite);
  node->setCharacterHeight(nodeHeight);
  node->setCharacterWidth(nodeHeight);
  for (const auto& t : texts)
  {
    OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
    text->setOpenMode(kDgForWrite);
    text->setText(t.first);
    text->setCharacterHeight(t.second);
    text->setCharacterWidth(t.second);
    // Ends the paragraph after each text but the last, so two texts give two lines and no empty
    // third. Addresses are compared, not contents, so texts that happen to be equal are still told
    // apart.
    if (&t != &texts.back())
      text->setParagraphEnd(true);
    node->add(text.get());
  }
  return node;
}

std::size_t liveBlockCount(OdDbDatabase* db)
{
  // Used as a before and after comparison, because a new database already holds blocks of its own.
  std::size_t n = 0;
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject().get());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step())
    ++n;
  return n;
}

TEST_F(TableImport, CellTextsKeepTheirHeightAlignmentAndTurn)
{
  // Cell texts are converted by the importers of a running import. Without this scope the strings
  // would come out empty.
  RunScope run;
  OdDgTableElementPtr t = grid(2, 2);
  struct Case
  {
    OdUInt32 row, column;
    const wchar_t* chars;
    OdUInt32 alignment, orientation;
    OdDbTable::CellAlignment wantAlignment;
    double wantRotation;
  };
  // Each cell has its own alignment and orientation, so a value that lands in the wrong cell is
  // noticed. Alignment 8 in cell (1, 0), for example, must arrive there as bottom right.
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
  // Counted before the owner block is made, so that block is one of the two expected at the end.
  const std::size_t blocksBefore = liveBlockCount(db.get());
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
    // The source table names no style that exists in the drawing, so no cell gets one, the
    // vertical cell included.
    EXPECT_TRUE(made[0]->textStyle(c.row, c.column).isNull());
  }
  // Looks through the whole style table for the "_V" suffix, which a vertical copy would carry.
  OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(db->getTextStyleTableId().openObject().get());
  for (OdDbSymbolTableIteratorPtr it = styles->newIterator(); !it->done(); it->step())
  {
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(it->getRecordId().openObject().get());
    EXPECT_EQ(rec->getName().find(L"_V"), -1) << rec->getName().toUtf8();
  }
  // Only the owner block and the table's own block are left: the scratch
  // blocks the cell texts were imported into are gone.
  EXPECT_EQ(liveBlockCount(db.get()), blocksBefore + 2);
}

// A cell's stored document of runs of every kind: one paragraph of the
// given runs each.
OdDgProcessedXmlItemList cellDocument(const std::vector<std::vector<OdDgTableCellContentRun>>& paragraphs)
{
  // Goes through the parser's own writer, so the cells receive the stored form of a document and
  // the import has to parse it again.
  OdDgTableCellContentParser parser;
  for (const auto& runs : paragraphs)
  {
    OdDgTableCellContentParagraph paragraph;
    for (const OdDgTableCellContentRun& content : runs)
    {
      // A paragraph holds runs together with their style overrides. The content is wrapped with
      // the overrides left at their defaults, so no formatting codes are expected in the result.
      OdDgTableCellContentTextStyleAndOverrides run;
      run.setRunContent(content);
      paragraph.m_runs.push_back(run);
    }
    parser.paragraphs().push_back(paragraph);
  }
  OdDgProcessedXmlItemList block;
  parser.writeTextBlock(block);
  return block;
}

OdDgTableCellContentRun textRun(const wchar_t* text)
{
  OdDgTableCellContentRun run;
  // The kind decides which members of the run count; the helpers below each fill the members that
  // belong to their own kind.
  run.m_kind = OdDgTableCellContentRun::kRunText;
  run.m_text = text;
  return run;
}

OdDgTableCellContentRun fractionRun(const wchar_t* numerator, const wchar_t* denominator, OdUInt32 type)
{
  OdDgTableCellContentRun run;
  run.m_kind = OdDgTableCellContentRun::kRunStackedFraction;
  run.m_numerator = numerator;
  run.m_denominator = denominator;
  // The type picks the separator in the drawing's stack code: the cases expect "^" for 0, "/" for
  // 1 and "#" for 2.
  run.m_fractionType = type;
  return run;
}

OdDgTableCellContentRun fieldRun(const wchar_t* shown)
{
  OdDgTableCellContentRun run;
  run.m_kind = OdDgTableCellContentRun::kRunFieldText;
  // A field holds both its definition and the text it last showed. The definition must not turn up
  // in the cell, so the two differ here.
  run.m_field = L"<field/>";
  run.m_fieldText = shown;
  return run;
}

OdDgTableCellContentRun enterDataRun(const wchar_t* chars)
{
  OdDgTableCellContentRun run;
  run.m_kind = OdDgTableCellContentRun::kRunEnterDataField;
  run.m_enterDataFieldText = chars;
  return run;
}

// A cell that has its document but no text node to import (a table outside
// a database makes none) keeps what the document holds: fields as the text
// they show, enter-data fields, fractions as stacks, paragraphs as lines,
// characters that are codes in the drawing's text escaped.
TEST_F(TableImport, ACellWithoutTextNodeKeepsTheFieldsFractionsAndTextsOfItsDocument)
{
  RunScope run;
  OdDgTableElementPtr t = grid(1, 4);
  struct Case
  {
    std::vector<std::vector<OdDgTableCellContentRun>> paragraphs;
    const wchar_t* want;
  };
  // Traced for the third case: 1 over 8 with type 2 gives "\\S1#8;". In "a/b" over "c" with type 0
  // the slash belongs to the numerator, so it is escaped, or it would be read as the separator of
  // the stack. In the last case braces and the backslash are escaped for the same kind of reason.
  const Case cases[] = {
      {{{textRun(L"Total "), fieldRun(L"42")}, {enterDataRun(L"AB__")}}, L"Total 42\\PAB__"},
      {{{fractionRun(L"3", L"4", 1), textRun(L" in")}}, L"\\S3/4; in"},
      {{{fractionRun(L"1", L"8", 2), fractionRun(L"a/b", L"c", 0)}}, L"\\S1#8;\\Sa\\/b^c;"},
      {{{textRun(L"{x}\\y")}}, L"\\{x\\}\\\\y"}};
  for (OdUInt32 c = 0; c < 4; ++c)
  {
    t->getCell(0, c)->setTextBlock(cellDocument(cases[c].paragraphs));
    // Makes sure the cell really takes the path under test: with a text node present, the string
    // would come from importing that node.
    ASSERT_TRUE(t->getCell(0, c)->getTextNode().isNull());
  }
  OdDbBlockTableRecordPtr block = newBlock();
  tableElementImporter()->convertElement(t.get(), block.get());
  const std::vector<OdDbTablePtr> made = tablesIn(block.get());
  ASSERT_EQ(made.size(), 1u);
  // Compares the raw strings and not plainOf, because the codes and escapes are themselves the
  // point here.
  for (OdUInt32 c = 0; c < 4; ++c)
    EXPECT_EQ(std::wstring(made[0]->textString(0, c).c_str()), std::wstring(cases[c].want)) << c;
}

// A document of blanks alone shows nothing: the cell stays empty.
TEST_F(TableImport, ACellWhoseDocumentShowsNothingStaysEmpty)
{
  RunScope run;
  OdDgTableElementPtr t = grid(1, 1);
  // Three blanks in two kinds of run. The cell must end up with an empty string and not with the
  // blanks.
  t->getCell(0, 0)->setTextBlock(cellDocument({{textRun(L"  "), enterDataRun(L" ")}}));
  OdDbBlockTableRecordPtr block = newBlock();
  tableElementImporter()->convertElement(t.get(), block.get());
  const std::vector<OdDbTablePtr> made = tablesIn(block.get());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made[0]->textString(0, 0).isEmpty());
}

TEST(TableCellText, ANodeTakesTheHeightOfItsTallestText)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    std::vector<std::pair<const wchar_t*, double>> texts;
    double nodeHeight, want;
  };
  // In the second case the node's own 5.0 drops to 3.5: its height takes no part in the comparison
  // and is simply replaced. It survives only when there are no texts, as in the last case.
  const Case cases[] = {
      {"the taller of two", {{L"a", 2.5}, {L"b", 3.5}}, 1.0, 3.5},
      {"taller first", {{L"a", 3.5}, {L"b", 2.5}}, 5.0, 3.5},
      {"no texts keeps its own", {}, 2.0, 2.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgTextNode3d> node = nodeOf(c.texts, c.nodeHeight);
    // The node is handed over in read mode, so the function has to manage write access for itself.
    node->setOpenMode(kDgForRead);
    prepareTableCellText(node.get());
    EXPECT_DOUBLE_EQ(node->getCharacterHeight(), c.want);
  }
  // A 2D node and no element at all are left alone.
  OdSmartPtr<OdDgTextNode2d> flat = OdDgTextNode2d::createObject();
  // The 2D node holds a text of height 4.0 but keeps its own 1.0, which shows it was passed over.
  flat->setOpenMode(kDgForWrite);
  flat->setCharacterHeight(1.0);
  OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
  text->setOpenMode(kDgForWrite);
  text->setCharacterHeight(4.0);
  flat->add(text.get());
  prepareTableCellText(flat.get());
  EXPECT_DOUBLE_EQ(flat->getCharacterHeight(), 1.0);
  prepareTableCellText(nullptr);
}

TEST(TableCellText, ACellOfTextsOfTwoHeightsTakesTheTaller)
{
  OdDgModuleScope module;
  // The host services are declared before the database they create, so they outlive it.
  OdDbHostAppServices dbServices;
  OdDbDatabasePtr db = dbServices.createDatabase();
  RunScope run;
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  t->insertRow(0);
  t->insertRow(1);
  t->insertColumn(0);
  // Gives the empty cell's row a known height, from which the fallback text height is worked out.
  t->getRow(1)->setHeight(6.0);
  // The node's own height of 2.5 equals the smaller text, so a result of 3.5 can only come from
  // the taller one.
  t->getCell(0, 0)->setTextNode(nodeOf({{L"low", 2.5}, {L"high", 3.5}}, 2.5));
  // A text of no characters imports as nothing textual: the cell is empty.
  t->getCell(1, 0)->setTextNode(nodeOf({{L"", 2.0}}, 2.0));
  OdDbBlockTableRecordPtr owner = db->getModelSpaceId().openObject(OdDb::kForWrite);
  tableElementImporter()->convertElement(t.get(), owner.get());
  OdDbTablePtr table;
  // Stops at the first table found in model space.
  for (OdDbObjectIteratorPtr it = owner->newIterator(); !it->done() && table.isNull(); it->step())
    table = OdDbTable::cast(it->objectId().openObject().get());
  ASSERT_FALSE(table.isNull());
  EXPECT_DOUBLE_EQ(table->textHeight(0, 0), 3.5);
  EXPECT_EQ(plainOf(table->textString(0, 0).c_str()), L"low\nhigh");
  EXPECT_TRUE(table->textString(1, 0).isEmpty());
  // An empty cell takes its height from the row, not from the node that yielded no text. The check
  // after it makes sure the two heights differ, so this one proves something.
  EXPECT_DOUBLE_EQ(table->textHeight(1, 0), emptyCellTextHeight(t.get(), 1, 0));
  EXPECT_NE(table->textHeight(1, 0), 2.0);
}

TEST(TableCellText, TheStringIsWhatTheTextBecomesAndTheScratchBlockGoes)
{
  OdDgModuleScope module;
  OdDbHostAppServices dbServices;
  OdDbDatabasePtr db = dbServices.createDatabase();
  OdSmartPtr<OdDgTextNode3d> node = nodeOf({{L"first", 1.0}, {L"second", 1.0}}, 1.0);
  // Without an import run nothing is imported.
  EXPECT_TRUE(textElementToString(db.get(), node.get()).isEmpty());

  struct Case
  {
    const char* what;
    bool explode;
  };
  // A cell can hold one string only: a node keeps all its texts also in a
  // run that explodes text nodes, and the run's importers are back after.
  for (const Case& c : {Case{"whole nodes", false}, Case{"exploding run", true}})
  {
    SCOPED_TRACE(c.what);
    RunScope run(c.explode);
    // A scratch block name already taken is passed over.
    OdDbBlockTableRecordPtr taken = OdDbBlockTableRecord::createObject();
    // Occupies a name the scratch block might want, so the conversion has to find another one and
    // must leave this block alone.
    taken->setName(L"*D");
    OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get())->add(taken.get());
    // Counted after the occupying block is added, so the scratch block is the one thing that could
    // change the number.
    const std::size_t blocks = liveBlockCount(db.get());
    const OdString s = textElementToString(db.get(), node.get());
    EXPECT_EQ(plainOf(s.c_str()), L"first\nsecond");
    EXPECT_EQ(liveBlockCount(db.get()), blocks);
    // The two importers have different types, so both are cast to the common base to let the
    // conditional expression choose between them.
    OdRxObject* expected = c.explode ? static_cast<OdRxObject*>(textNode3dExplodeImporter())
                                     : static_cast<OdRxObject*>(textNode3dImporter());
    // The conversion may swap the importer for 3D text nodes while it works. Afterwards the one
    // the run registered must be attached again: the exploding one in an exploding run, the whole
    // node one otherwise.
    EXPECT_EQ(OdDgTextNode3d::desc()->getX(OdDgnImportPE::desc()).get(), expected);
    // Frees the name again, so the next pass of the loop can add its own block under it.
    taken->erase(true);
  }

  RunScope run;
  // A text alone becomes a single-line text: its string; a text of no
  // characters imports as nothing textual.
  OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
  text->setOpenMode(kDgForWrite);
  text->setText(L"single");
  text->setCharacterHeight(1.0);
  text->setCharacterWidth(1.0);
  EXPECT_EQ(plainOf(textElementToString(db.get(), text.get()).c_str()), L"single");
  // A line becomes an entity without text, so its string is empty.
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setOpenMode(kDgForWrite);
  line->setEndPoint(OdGePoint3d(1, 0, 0));
  EXPECT_TRUE(textElementToString(db.get(), line.get()).isEmpty());
}

TEST(TableCellText, TheOwningModelIsTheFirstModelUpTheOwnersOrTheModelItself)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->createDatabase();
  // Sets up the new file with its default model, which the next line opens.
  dgn->initialize();
  OdDgModelPtr model = OdDgModel::cast(dgn->getDefaultModelId().openObject(kDgForWrite).get());
  ASSERT_FALSE(model.isNull());
  OdDgTableElementPtr inModel = OdDgTableElement::createObject();
  // Adding the element makes the model its owner; the loose table below has no owner and therefore
  // no owning model.
  model->addElement(inModel.get());
  OdDgTableElementPtr loose = OdDgTableElement::createObject();
  EXPECT_EQ(findOwningModel(inModel.get()), model->elementId());
  EXPECT_EQ(findOwningModel(model.get()), model->elementId());
  EXPECT_TRUE(findOwningModel(loose.get()).isNull());
  EXPECT_TRUE(findOwningModel(nullptr).isNull());
}

TEST(TableCellText, AnEmptyCellTakesTheRowLessItsMarginsCappedByItsTextStyle)
{
  OdDgModuleScope module;
  // With no table to measure, the height falls back to 1.0.
  EXPECT_DOUBLE_EQ(emptyCellTextHeight(nullptr, 0, 0), 1.0);

  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->createDatabase();
  dgn->initialize();
  OdDgModelPtr model = OdDgModel::cast(dgn->getDefaultModelId().openObject(kDgForWrite).get());
  ASSERT_FALSE(model.isNull());
  OdSmartPtr<OdDgTextStyleTable> styles = dgn->getTextStyleTable(kDgOpenForWrite);
  // Working units per resolution unit. Styles store resolution units while row heights are in
  // working units, so the two must be brought to one unit before they are compared.
  const double toWorking = model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(toWorking, 0.0);
  // Styles of 3 and 12 working units, kept in resolution units.
  auto style = [&](const wchar_t* name, double workingHeight) {
    OdDgTextStyleTableRecordPtr s = OdDgTextStyleTableRecord::createObject();
    s->setName(name);
    // Divides where the function under test multiplies: a style meant as 3 working units is stored
    // as 3 / toWorking and must come back as 3.
    s->setHeight(workingHeight / toWorking);
    const OdDgElementId id = styles->add(s.get());
    // Returns the entry id and not the element id, since the entry id is what a table's style
    // fields refer to.
    return OdDgTextStyleTableRecord::cast(id.openObject().get())->getEntryId();
  };
  const OdUInt32 small = style(L"Small", 3.0), large = style(L"Large", 12.0);
  // The first value becomes -1 in the signed record field and means no style; the second is a
  // plausible id that no style in this file has.
  const OdUInt32 none = 0xFFFFFFFFu, missing = 9999;

  struct Case
  {
    const char* what;
    double top, bottom, left;
    OdUInt32 marginMode;
    OdUInt32 bodyStyle, headerStyle;
    bool headerCell;
    double want;
  };
  // The row is 10 high. Modes 1 and 2 leave 10 - 1 - 1 = 8, mode 3 leaves 10 - 2 * (1 + 2) = 4.
  // Margins of 6 + 5 or 5 + 5 would leave nothing, so they are ignored and the full 10 stays. A
  // style can then only lower the result: 8 against a style of 3 gives 3, against 12 it stays 8.
  const Case cases[] = {
      {"mode 2 keeps top and bottom", 1, 1, 2, 2, none, none, false, 8},
      {"mode 1 too", 1, 1, 2, 1, none, none, false, 8},
      {"mode 3 top plus left on both", 1, 1, 2, 3, none, none, false, 4},
      {"mode 0 none", 1, 1, 2, 0, none, none, false, 10},
      {"modes above 3 none", 1, 1, 2, 7, none, none, false, 10},
      {"margins past the row leave the row", 6, 5, 0, 2, none, none, false, 10},
      {"margins filling the row leave the row", 5, 5, 0, 2, none, none, false, 10},
      {"the body style caps", 1, 1, 2, 2, small, none, false, 3},
      {"a style above what is left does not", 1, 1, 2, 2, large, none, false, 8},
      {"the header row's own style", 0, 0, 0, 0, large, small, true, 3},
      {"a header without one takes the body's", 0, 0, 0, 0, small, none, true, 3},
      {"a style the file lacks counts as none", 0, 0, 0, 0, small, missing, true, 3},
      {"no style at all leaves the row", 0, 0, 0, 0, missing, missing, true, 10},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgTableElementPtr t = OdDgTableElement::createObject();
    t->insertRow(0);
    t->insertRow(1);
    t->insertColumn(0);
    // The table has to belong to the model, because the text styles and the unit scale are found
    // through the file it is in.
    model->addElement(t.get());
    t->getRow(0)->setHeight(10.0);
    t->getRow(1)->setHeight(10.0);
    t->record().defaultMarginTop = c.top;
    t->record().defaultMarginBottom = c.bottom;
    t->record().defaultMarginLeft = c.left;
    t->record().textStyleId = static_cast<OdInt32>(c.bodyStyle);
    t->record().headerRowTextStyle = static_cast<OdInt32>(c.headerStyle);
    t->getCell(0, 0)->setMarginMode(c.marginMode);
    // Cell type 2 marks a header cell, which tries the header row's style before the body's; 0 is
    // a body cell.
    t->getCell(0, 0)->setCellType(c.headerCell ? 2 : 0);
    EXPECT_NEAR(emptyCellTextHeight(t.get(), 0, 0), c.want, 1e-9);
  }
}

TEST_F(TableImport, ATableWithoutGridIsSkippedAndLeavesNothing)
{
  // A table whose stored counts were out of bounds is read without grid:
  // it makes no table, and the run's error handling passes it over.
  OdDgTableElementPtr empty = OdDgTableElement::createObject();
  OdDbBlockTableRecordPtr block = newBlock();
  // Called directly, the conversion reports the missing grid by throwing. The call after it goes
  // through runImport, which must catch that error, or the test would end there.
  EXPECT_THROW(tableElementImporter()->convertElement(empty.get(), block.get()), OdError);
  tableElementImporter()->runImport(empty.get(), block.get());
  EXPECT_TRUE(tablesIn(block.get()).empty());
  // Stricter than counting tables: the block must hold no entity of any kind, so nothing half
  // built is left behind.
  OdDbObjectIteratorPtr it = block->newIterator();
  EXPECT_TRUE(it->done());
}

bool exists(const std::string& path)
{
  // Opening for reading is the test, so a file that is there but cannot be read counts as absent.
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
  // The module is linked in statically, so its entry point must be registered under the name
  // before loadModule can find it.
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  OdDgnImportModulePtr module = OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
  ASSERT_FALSE(module.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  {
    // The inner scope makes sure the importer, both databases and their open objects are gone
    // before the module is unloaded below.
    OdDgnImportPtr importer = module->create();
    importer->properties()->putAt(OdString("Services"), services.get());
    importer->properties()->putAt(OdString("DgnPath"),
                                  OdRxObjectPtr(OdRxVariant::createObject(OdVariant(OdString(path.c_str())))).get());
    // Zero is the result of a successful run; the finished drawing is then picked up from the
    // "Database" property.
    ASSERT_EQ(0, importer->import());
    OdDbDatabasePtr db = OdDbDatabase::cast(importer->properties()->getAt(OdString("Database")).get());
    ASSERT_FALSE(db.isNull());

    const std::string copy = std::string(VT_BINARY_DIR) + "/table_import_copy.dxf";
    db->writeFile(OdString(copy.c_str()), OdDb::kDxf, OdDb::kDHL_CURRENT);
    OdDbDatabasePtr back = dbServices.readFile(OdString(copy.c_str()));
    // Removed before the checks, so a failing assertion that leaves the test early does not leave
    // the file on disk.
    std::remove(copy.c_str());
    // The same checks run on the imported drawing and on the one read back, so whatever the DXF
    // copy loses shows up in the second pass.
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
      // Row 0 is the header, so the row number is also the level number: row 3 must read "Level 3"
      // and "30". Ten levels and the header make the 11 rows.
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
  // The last reference to the module is given up before it is unloaded, so no pointer into it is
  // left to be released afterwards.
  module.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
}
} // namespace
