// A text table rebuilt from its stored schema instances as the database
// finishes its load: the real table of the test drawing, and tables whose
// instances are made here to reach the rules a drawing does not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "extensions/DgNamedControls.h"
#include "module/DgModule.h"
#include "text/DgTextElements.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgTablePrototype.h"
#include "texttables/DgTableSchemas.h"
#include "SchemaFileFixtures.h"
#include "CellTextOf.h"

using schematest::TableSchemaFiles;

namespace
{
// Opens the table by its handle in the test drawing. The cast gives null for an element of another
// class, so the tests check the result before they use it.
OdDgTableElementPtr realTable(OdDgDatabase* db)
{
  return OdDgTableElement::cast(OdDgElementId(db->getElementId(0x45F)).openObject().get());
}

} // namespace

TEST_F(TableSchemaFiles, TheRealTableLoadsItsGridSettingsAndTexts)
{
  OdDgTableElementPtr table = realTable(db.get());
  ASSERT_FALSE(table.isNull());
  // record() exposes the fields the load fills in, so the test can compare them directly with what
  // the drawing stores.
  const OdDgTableElementImpl& t = table->record();
  ASSERT_EQ(table->getRowCount(), 11u);
  ASSERT_EQ(table->getColumnCount(), 2u);
  EXPECT_EQ(t.textStyleId, 4);
  EXPECT_EQ(t.headerRowCount, 1u);
  EXPECT_EQ(t.headerRowTextStyle, 5);
  // A style the stored record marks as absent loads as -1, not as style 0.
  for (OdInt32 style : {t.titleRowTextStyle, t.footerRowTextStyle, t.headerColumnTextStyle, t.footerColumnTextStyle})
    EXPECT_EQ(style, -1);
  EXPECT_NEAR(t.origin.x, 11812.49198802224, 1e-9);
  EXPECT_NEAR(t.origin.y, 11345.5373320662, 1e-9);
  EXPECT_NEAR(t.origin.z, 0.0, 1e-12);
  EXPECT_TRUE(t.rotation.isEqualTo(OdGeMatrix3d::kIdentity));
  EXPECT_EQ(t.prototypeId, 1u);
  // These sizes are far from the default width 54000 and default height 11423.828125 checked
  // further down, so they cannot have come from the table's defaults.
  EXPECT_NEAR(table->getColumn(0)->getWidth(), 282.2222222, 1e-6);
  EXPECT_NEAR(table->getColumn(1)->getWidth(), 359.8333333, 1e-6);
  for (OdUInt32 r = 0; r < 11; ++r)
    EXPECT_NEAR(table->getRow(r)->getHeight(), 52.9166667, 1e-6) << r;
  // The header row count is 1 and there is no title row, so row 0 is the only header and the body
  // starts at row 1.
  EXPECT_EQ(table->getRow(0)->getRowType(), OdUInt32(kHeaderRowCell));
  EXPECT_EQ(table->getRow(1)->getRowType(), OdUInt32(kBodyCell));

  std::vector<std::wstring> expected = {L"Level Name", L"Element Count"};
  for (int level = 1; level <= 10; ++level)
  {
    expected.push_back(L"Level " + std::to_wstring(level));
    expected.push_back(std::to_wstring(level * 10));
  }
  int leftAligned = 0, rightAligned = 0;
  for (OdUInt32 r = 0; r < 11; ++r)
    for (OdUInt32 c = 0; c < 2; ++c)
    {
      const OdDgTableCellElementImplPtr cell = table->getCell(r, c);
      ASSERT_FALSE(cell.isNull());
      // The expected texts are listed row by row with two to a row. Row 3, column 1 reads index 3
      // * 2 + 1 = 7, which is "30", the count of level 3.
      EXPECT_EQ(std::wstring(cellText(*cell).c_str()), expected[r * 2 + c]) << r << "," << c;
      EXPECT_TRUE(cell->hasText());
      EXPECT_TRUE(cell->hasFill());
      EXPECT_EQ(cell->getFillColor(), 256u);
      // The margin is compared only on the side the text is aligned to: the left one for alignment
      // 2 and the right one for alignment 8.
      if (cell->getAlignment() == 2)
      {
        ++leftAligned;
        EXPECT_NEAR(cell->getMarginLeft(), 1.9402778, 1e-6);
      }
      else if (cell->getAlignment() == 8)
      {
        ++rightAligned;
        EXPECT_NEAR(cell->getMarginRight(), 1.9402778, 1e-6);
      }
      // Every edge run names key 1, the invisible one.
      for (const OdDgTableCellSymbology& e : {cell->getTopEdgeSymbology(), cell->getBottomEdgeSymbology(),
                                              cell->getLeftEdgeSymbology(), cell->getRightEdgeSymbology()})
      {
        EXPECT_FALSE(e.isVisible());
        EXPECT_EQ(e.getColorIndex(), 1008u);
      }
    }
  // 12 and 10 add up to the 22 cells of the grid, so no cell has a third alignment.
  EXPECT_EQ(leftAligned, 12);
  EXPECT_EQ(rightAligned, 10);
  // Key 0 gives the table's default edges: all three follow the table.
  EXPECT_EQ(t.defaultEdgeColor, 0xFFFFFFFFu);
  EXPECT_EQ(t.defaultEdgeLineStyle, 0x7FFFFFFF);
  EXPECT_EQ(t.defaultEdgeWeight, 0xFFFFFFFFu);
  // Loaded, nothing counts as changed.
  EXPECT_FALSE(t.isDataChanged());
  // Zero defaults are filled from the text style once the grid is built.
  for (double v : {t.defaultMarginTop, t.defaultMarginBottom, t.defaultMarginLeft, t.defaultMarginRight})
    EXPECT_GT(v, 0.0);
  // The defaults keep their stored values even though no row or column of this table has those
  // sizes.
  EXPECT_DOUBLE_EQ(t.defaultColumnWidth, 54000.0);
  EXPECT_DOUBLE_EQ(t.defaultRowHeight, 11423.828125);
  EXPECT_DOUBLE_EQ(t.backupTextHeight, 5000.0);
  EXPECT_TRUE(services->warnings().empty());
}

// The same table rebuilt on the loading workers, and when a partial read
// restores it only as it is opened: each read gives the full read's table.
TEST_F(TableSchemaFiles, TheRealTableLoadsTheSameOnTheLoadingWorkersAndOnDemand)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ReadTableDetails_Test.dgn";
  struct Read
  {
    const char* name;
    bool workers;
    bool partial;
  };
  // The three reads cover the workers and the partial read apart and together; each is compared
  // with the fixture's own database.
  for (const Read& read : {Read{"workers", true, false}, Read{"partial", false, true},
                           Read{"partial on workers", true, true}})
  {
    SCOPED_TRACE(read.name);
    // Each read has its own services, so the loading option set on one does not carry over to the
    // next, and the warnings checked at the end belong to this read alone.
    OdDgHostAppServicesPtr host = odDgCreateHostAppServices();
    host->setOption(OdDgHostAppServices::kMtLoading, read.workers);
    OdDgDatabasePtr other = host->createDatabase();
    other->readFile(OdString(path.c_str()), read.partial);
    if (read.partial)
    {
      // The flag has to be looked at before realTable is called, because opening the element is
      // what restores it after a partial read.
      ASSERT_NE(other->getElementId(0x45F).stub(), nullptr);
      EXPECT_TRUE(other->getElementId(0x45F).stub()->hasFlag(OdDgStubFlags::kRestorePending));
    }
    OdDgTableElementPtr a = realTable(db.get()), b = realTable(other.get());
    ASSERT_FALSE(a.isNull() || b.isNull());
    ASSERT_EQ(a->getRowCount(), 11u);
    ASSERT_EQ(a->getColumnCount(), 2u);
    ASSERT_EQ(b->getRowCount(), a->getRowCount());
    ASSERT_EQ(b->getColumnCount(), a->getColumnCount());
    // Comparing a with b alone would also pass if both had lost their texts, so two cells are
    // checked against fixed strings first.
    EXPECT_EQ(cellText(*b->getCell(0, 0)), OdString(L"Level Name"));
    EXPECT_EQ(cellText(*b->getCell(0, 1)), OdString(L"Element Count"));
    for (OdUInt32 r = 0; r < a->getRowCount(); ++r)
    {
      EXPECT_NEAR(b->getRow(r)->getHeight(), a->getRow(r)->getHeight(), 1e-9) << r;
      for (OdUInt32 c = 0; c < a->getColumnCount(); ++c)
      {
        EXPECT_EQ(cellText(*b->getCell(r, c)), cellText(*a->getCell(r, c)));
        EXPECT_EQ(b->getCell(r, c)->getAlignment(), a->getCell(r, c)->getAlignment());
      }
    }
    // Building the grid must not mark the table as edited, however late it happens: a table marked
    // as changed no longer takes its content from the stored instances.
    EXPECT_FALSE(b->record().isDataChanged());
    // Opened again, the table is the one already finished, not rebuilt.
    EXPECT_EQ(realTable(other.get()).get(), b.get());
    EXPECT_TRUE(host->warnings().empty());
  }
}

namespace
{
// A drawing through a DGN context that records what it is given.
class RecordedTable : public dgntest::RecordingDraw
{
public:
  OdGiContextForDgDatabasePtr dgn;
  // subEntityTraits is const but hands out a reference that can be written through, so the member
  // has to be mutable.
  mutable OdGiDummySubEntityTraits traits;
  OdGiContext* context() const override { return dgn.get(); }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
};
} // namespace

// The drawing is recorded as a list of primitives, and texts, fills and edges are then told apart
// by kind and, for edges, by length.
TEST_F(TableSchemaFiles, TheRealTableDrawsItsTextsAndFillsButNoEdges)
{
  OdDgTableElementPtr table = realTable(db.get());
  ASSERT_FALSE(table.isNull());
  RecordedTable drawing;
  drawing.dgn = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
  // The context needs its database before worldDraw runs, since the table draws through it.
  drawing.dgn->setDatabase(db.get(), false);
  EXPECT_TRUE(table->worldDraw(&drawing));
  std::vector<std::string> texts;
  std::size_t fills = 0, edges = 0;
  // Edges run a whole row height or column width; nothing shorter is one.
  double shortest = table->getRow(0)->getHeight();
  // The shortest edge possible is the smaller of the row height and the narrowest column. Here
  // that is the row height, about 52.92 against widths of about 282.22 and 359.83. Row 0 can stand
  // for all rows because they share one height.
  for (OdUInt32 c = 0; c < table->getColumnCount(); ++c)
    shortest = std::min(shortest, table->getColumn(c)->getWidth());
  for (const dgntest::DrawnPrimitive& p : drawing.drawn())
  {
    if (p.kind == "text")
      texts.push_back(p.text);
    fills += p.kind == "polygon";
    // An edge is a polyline of exactly two points at least as long as the shortest one. The 1e-6
    // allowance keeps rounding in the drawn points from hiding an edge of exactly that length.
    if (p.kind == "polyline" && p.points.size() == 2 && p.points[0].distanceTo(p.points[1]) >= shortest - 1e-6)
      ++edges;
  }
  std::vector<std::string> expected = {"Level Name", "Element Count"};
  for (int level = 1; level <= 10; ++level)
  {
    expected.push_back("Level " + std::to_string(level));
    expected.push_back(std::to_string(level * 10));
  }
  // Each cell's text once, row by row.
  std::vector<std::string> cellTexts;
  // Repeated texts are kept, so a cell drawn twice or out of order makes the two lists differ.
  for (const std::string& t : texts)
    if (std::find(expected.begin(), expected.end(), t) != expected.end())
      cellTexts.push_back(t);
  EXPECT_EQ(cellTexts, expected);
  // One fill for each cell of the 11 by 2 grid.
  EXPECT_EQ(fills, 22u);
  // Every edge run names the invisible symbology.
  EXPECT_EQ(edges, 0u);
}

// ---------------------------------------------------------------------------
// Tables whose instances are made here, read by a private prototype of the
// standard layouts with the ids a new prototype gives its kinds.

namespace
{
using schematest::schemaOf;
typedef std::vector<std::pair<const wchar_t*, OdInt32>> Items;

// These ids are used twice: SetUp registers each layout under its id, and store writes the same id
// into each instance. The two must agree, or an instance would be read through the wrong layout.
enum Kind : OdUInt16
{
  kTableData = 0,
  kCellData = 1,
  kColumnData = 2,
  kEdgeRun = 3,
  kFill = 4,
  kMergeData = 5,
  kRowData = 6,
  kSymbology = 7
};

// What a fixture table's TableData instance says beyond its defaults.
struct Grid
{
  // Without changes this is a 3 by 3 grid with no bands, so every row and column in it is a body
  // one.
  OdInt32 rows = 3, columns = 3;
  OdInt32 titleRows = 0, headerRows = 0, footerRows = 0, headerColumns = 0, footerColumns = 0;
};

// SetUp files the prototype that the load reads instances through. A test then stores a grid and
// whatever instances it needs, calls load, and looks at the finished table. Tests with several
// cases replace the table for each case and keep the database and its prototype.
class TableSchemaLoad : public ::testing::Test
{
protected:
  // Members are built in this order and destroyed in reverse, so the module scope is there before
  // the services, database and table are made and outlasts all of them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgTableElementPtr table = OdDgTableElement::createObject();

  void SetUp() override
  {
    OdDgPrototypeElementPtr p = OdDgPrototypeElement::createObject();
    // Index 1 is what store writes as the prototype id of each instance, so the two have to change
    // together.
    p->setIndex(1);
    p->setName(L"TextTableElementPrivateSchema");
    // The two large layouts come from the shared fixture, while the six small ones are spelled out
    // item by item. Each carries its Kind value as its schema id.
    std::vector<OdDgPrototypeSchema> schemas = {
      schematest::standardTableData(kTableData, true), schematest::standardCellData(kCellData),
      schemaOf(kColumnData, L"ColumnData", {{L"Index", 5}, {L"WidthLock", 2}, {L"Width", 4}}),
      schemaOf(kEdgeRun, L"EdgeRun",
               {{L"HostType", 5}, {L"Host", 5}, {L"Start", 5}, {L"Span", 5}, {L"SymbKey", 5}}),
      schemaOf(kFill, L"Fill", {{L"Key", 5}, {L"Color", 5}}),
      schemaOf(kMergeData, L"MergeData", {{L"RowIndex", 5}, {L"ColIndex", 5}, {L"RowCount", 5}, {L"ColCount", 5}}),
      schemaOf(kRowData, L"RowData", {{L"Index", 5}, {L"HeightLock", 2}, {L"Height", 4}}),
      schemaOf(kSymbology, L"Symbology",
               {{L"Key", 5}, {L"Visible", 2}, {L"Color", 5}, {L"LineStyle", 5}, {L"Weight", 5}})};
    for (OdDgPrototypeSchema& s : schemas)
      p->setSchema(s);
    // Filed the way a read files it, where the database's look-ups find it.
    db->addNonModelElement(db->addElement(p.get(), 0));
    table->setDatabase(db.get());
  }

  template <class S> OdSmartPtr<S> make()
  {
    // The class description creates an object of a general type, so the cast is needed to get back
    // to S.
    return OdSmartPtr<S>(S::cast(S::desc()->create().get()));
  }

  // Wraps the schema instance in an extended attribute, labels it with the prototype and layout to
  // read it by, and adds it to the table. Nothing in the grid changes until load runs.
  void store(const OdDgElementSchemaPtr& schema, OdUInt16 kind)
  {
    OdDgElementSchemaXAttributePtr x = OdDgElementSchemaXAttribute::createObject();
    x->setSchema(schema);
    x->setPrototypeId(1);
    x->setSchemaId(kind);
    table->addXAttribute(*x);
  }

  // A key of -1 stands for no key. The default sizes, 2.0 and 5.0, are the values the tests expect
  // in rows and columns that have no instance of their own.
  void storeGrid(const Grid& g, double rowHeight = 2.0, double columnWidth = 5.0, OdInt32 oddKey = -1,
                 OdInt32 textKey = -1)
  {
    OdDgTableDataTableElementSchemaPtr s = make<OdDgTableDataTableElementSchema>();
    s->setRowCount(g.rows);
    s->setColumnCount(g.columns);
    s->setTitleRowCount(g.titleRows);
    s->setHeaderRowCount(g.headerRows);
    s->setFooterRowCount(g.footerRows);
    s->setHeaderColumnCount(g.headerColumns);
    s->setFooterColumnCount(g.footerColumns);
    s->setDefaultRowHeight(rowHeight);
    s->setDefaultColumnWidth(columnWidth);
    // The margins are not zero because zero defaults would be filled in from the text style, and
    // the unit scale test could then not predict them. The loop calls the four setters through
    // member pointers.
    for (auto set : {&OdDgTableDataTableElementSchema::setDefaultMarginTop,
                     &OdDgTableDataTableElementSchema::setDefaultMarginBottom,
                     &OdDgTableDataTableElementSchema::setDefaultMarginLeft,
                     &OdDgTableDataTableElementSchema::setDefaultMarginRight})
      ((*s).*set)(0.25);
    s->setBackupTextHeight(1.0);
    // The flag and the key are set together, so without a key the instance keeps its own initial
    // state for odd rows.
    if (oddKey != -1)
    {
      s->setUseOddFill(true);
      s->setOddFillSymbKey(oddKey);
    }
    // The text key is written even when it is -1, so that value reaches the load as a stored one.
    s->setTextSymbKey(textKey);
    store(s.get(), kTableData);
  }

  // Weight and line style are fixed because the tests tell symbologies apart by colour and
  // visibility only.
  void storeSymbology(OdInt32 key, OdInt32 color, bool visible)
  {
    OdDgSymbologyTableElementSchemaPtr s = make<OdDgSymbologyTableElementSchema>();
    s->setKey(key);
    s->setColor(color);
    s->setWeight(2);
    s->setLineStyle(0);
    s->setVisible(visible);
    store(s.get(), kSymbology);
  }

  // For host types 0 and 2, top and bottom, the row is the host and the run starts at the column.
  // For 1 and 3, left and right, the column is the host and the run starts at the row.
  void storeEdgeRun(OdInt32 hostType, OdInt32 row, OdInt32 column, OdInt32 span, OdInt32 key, bool hostAbsent = false)
  {
    OdDgEdgeRunTableElementSchemaPtr s = make<OdDgEdgeRunTableElementSchema>();
    // The cast lets a number outside the enumeration through, which the case with host type 7
    // relies on.
    s->setHostType(static_cast<OdDgEdgeRunTableElementSchema::HostType>(hostType));
    s->setRowIndex(row);
    s->setColIndex(column);
    s->setSpan(span);
    s->setSymbKey(key);
    s->setHostAbsent(hostAbsent);
    store(s.get(), kEdgeRun);
  }

  // Stores no text block; the alignment is the mark by which a test sees whether the instance
  // reached its cell.
  void storeCell(OdInt32 row, OdInt32 column, OdInt32 align)
  {
    OdDgCellTableElementSchemaPtr s = make<OdDgCellTableElementSchema>();
    s->setRowIndex(row);
    s->setColIndex(column);
    s->setAlign(align);
    store(s.get(), kCellData);
  }

  // Runs the step that finishes a table's load directly, with no file involved. The instances have
  // to be stored before this call.
  void load() { table->setLevelFromModel(true, false, nullptr); }
  const OdDgTableElementImpl& t() const { return table->record(); }
};
} // namespace

TEST_F(TableSchemaLoad, ATableWithoutInstancesLoadsEmpty)
{
  load();
  EXPECT_EQ(table->getRowCount(), 0u);
  EXPECT_EQ(table->getColumnCount(), 0u);
  EXPECT_EQ(table->getMergeCount(), 0u);
  EXPECT_FALSE(t().isDataChanged());
  // Having no instances at all is an ordinary empty table and gives no warning, unlike a grid
  // record with implausible counts.
  EXPECT_TRUE(services->warnings().empty());
}

TEST_F(TableSchemaLoad, RowAndColumnTypesFollowTheBandCountsUnsigned)
{
  struct Case
  {
    const char* name;
    Grid grid;
    std::vector<OdUInt32> rowTypes, columnTypes;
  };
  Grid bands;
  bands.rows = 4;
  bands.columns = 3;
  // With four rows the footer starts at 4 - 1 = 3, which gives title, header, body, footer. With
  // three columns the footer column starts at 3 - 1 = 2, which leaves column 1 as the only body
  // column.
  bands.titleRows = bands.headerRows = bands.footerRows = 1;
  bands.headerColumns = bands.footerColumns = 1;
  Grid wideFooter = bands;
  // 4 - 9 in unsigned 32-bit arithmetic is 4294967291, a start no row index reaches, so row 3
  // stays a body row.
  wideFooter.footerRows = 9;
  Grid rowsOnly;
  rowsOnly.rows = 2;
  rowsOnly.columns = 0;
  Grid columnsOnly;
  columnsOnly.rows = 0;
  columnsOnly.columns = 3;
  const Case cases[] = {
    {"title, header, body, footer", bands, {1, 2, 0, 3}, {4, 0, 5}},
    // The footer start wraps below zero: what follows the header is body.
    {"footer wider than the table", wideFooter, {1, 2, 0, 0}, {4, 0, 5}},
    {"rows without columns", rowsOnly, {0, 0}, {}},
    {"columns without rows", columnsOnly, {}, {0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Instances add up on a table, so each case starts from a new one. It must be given the
    // database again to find the prototype.
    table = OdDgTableElement::createObject();
    table->setDatabase(db.get());
    storeGrid(c.grid);
    load();
    ASSERT_EQ(table->getRowCount(), c.rowTypes.size());
    ASSERT_EQ(table->getColumnCount(), c.columnTypes.size());
    for (OdUInt32 r = 0; r < c.rowTypes.size(); ++r)
    {
      EXPECT_EQ(table->getRow(r)->getRowType(), c.rowTypes[r]);
      EXPECT_DOUBLE_EQ(table->getRow(r)->getHeight(), 2.0);
    }
    for (OdUInt32 k = 0; k < c.columnTypes.size(); ++k)
    {
      EXPECT_EQ(table->getColumn(k)->getColumnType(), c.columnTypes[k]);
      EXPECT_DOUBLE_EQ(table->getColumn(k)->getWidth(), 5.0);
    }
    // Every row holds a cell row, empty without columns.
    for (OdUInt32 r = 0; r < c.rowTypes.size(); ++r)
      EXPECT_EQ(table->getCell(r, 0).isNull(), c.columnTypes.empty());
  }
}

TEST_F(TableSchemaLoad, RowAndColumnInstancesApplyInsideTheGridOnly)
{
  storeGrid(Grid());
  // The grid has rows 0 to 2. Index 3 is the first one past the end and -1 would be a huge number
  // if taken as unsigned, so both have to be passed over without touching a row.
  const std::pair<OdInt32, double> rows[] = {{1, 7.0}, {3, 9.0}, {-1, 11.0}};
  for (const auto& r : rows)
  {
    OdDgRowTableElementSchemaPtr s = make<OdDgRowTableElementSchema>();
    s->setIndex(r.first);
    s->setHeight(r.second);
    s->setHeightLock(r.first == 1);
    store(s.get(), kRowData);
  }
  OdDgColumnTableElementSchemaPtr c = make<OdDgColumnTableElementSchema>();
  c->setIndex(2);
  c->setWidth(12.0);
  c->setWidthLock(true);
  store(c.get(), kColumnData);
  load();
  ASSERT_EQ(table->getRowCount(), 3u);
  EXPECT_DOUBLE_EQ(table->getRow(0)->getHeight(), 2.0);
  EXPECT_DOUBLE_EQ(table->getRow(1)->getHeight(), 7.0);
  EXPECT_TRUE(table->getRow(1)->getHeightLock());
  EXPECT_DOUBLE_EQ(table->getRow(2)->getHeight(), 2.0);
  // The cell reports the same height as its row, so a row instance has to reach the row's cells as
  // well as the row.
  EXPECT_DOUBLE_EQ(table->getCell(1, 0)->getHeight(), 7.0);
  EXPECT_DOUBLE_EQ(table->getColumn(2)->getWidth(), 12.0);
  EXPECT_TRUE(table->getColumn(2)->getWidthLock());
  EXPECT_DOUBLE_EQ(table->getCell(0, 2)->getWidth(), 12.0);
  EXPECT_FALSE(t().isDataChanged());
}

TEST_F(TableSchemaLoad, FillsAndTextSymbologyResolveThroughTheirKeys)
{
  struct Case
  {
    const char* name;
    OdInt32 oddKey, textKey;
    bool oddOn;
    OdUInt32 oddColor;
    bool textColorByDefault;
    OdUInt32 textColor;
  };
  // Every case stores fill key 3 with colour 44 and symbology keys 0 and 5 with colours 7 and 9;
  // only the keys the grid asks for differ. Fill key 8 finds nothing, so the odd row fill stays
  // off with colour 0. Text key 6 finds nothing and ends at colour 7, just as -1 does.
  const Case cases[] = {
    {"keys found", 3, 5, true, 44, false, 9},
    // Without a text symbology the text takes key 0's colour, the
    // table's default edge colour.
    {"fill key missing, text key -1", 8, -1, false, 0, true, 7},
    {"text key missing", 3, 6, true, 44, true, 7},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    table = OdDgTableElement::createObject();
    table->setDatabase(db.get());
    storeGrid(Grid(), 2.0, 5.0, c.oddKey, c.textKey);
    OdDgFillTableElementSchemaPtr fill = make<OdDgFillTableElementSchema>();
    fill->setKey(3);
    fill->setColor(44);
    store(fill.get(), kFill);
    // Key 0 is stored as not visible, so the visible edge checked below can only be the load's
    // doing.
    storeSymbology(0, 7, false);
    storeSymbology(5, 9, true);
    load();
    EXPECT_EQ(t().oddRowFillOn, c.oddOn);
    EXPECT_EQ(t().oddRowFillColor, c.oddColor);
    EXPECT_EQ(t().textColorByDefault, c.textColorByDefault);
    EXPECT_EQ(t().textColor, c.textColor);
    EXPECT_EQ(t().defaultEdgeColor, 7u);
    // Key 0 follows the table and is forced visible on every edge.
    const OdDgTableCellSymbology edge = table->getCell(1, 1)->getTopEdgeSymbology();
    EXPECT_TRUE(edge.isVisible());
    EXPECT_TRUE(edge.isColorByDefault());
  }
}

TEST_F(TableSchemaLoad, EdgeRunsSetTheEdgesOnTheirLine)
{
  struct Case
  {
    const char* name;
    OdInt32 hostType, row, column, span;
    bool hostAbsent;
    // Cells whose edge on the given side takes the run (0 top, 1 bottom,
    // 2 left, 3 right).
    std::vector<std::array<OdUInt32, 3>> set;
  };
  // A line between two cells belongs to both. The top of row 2 from column 1 with span 1 sets the
  // top of cell 2,1 and also the bottom of cell 1,1, while the top of row 0 has no neighbour to
  // set. A span is cut at the grid: start 2 with span 3 reaches column 2 only. When the host is
  // marked absent its stored column, 7 here, is ignored and column 0 is used, so the run covers
  // rows 1 and 2 on the right of column 0 and the left of column 1.
  const Case cases[] = {
    {"top of row 0", 0, 0, 0, 3, false, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}},
    {"top of row 2 and bottom of row 1", 0, 2, 1, 1, false, {{2, 1, 0}, {1, 1, 1}}},
    {"span past the last column", 0, 1, 2, 3, false, {{1, 2, 0}, {0, 2, 1}}},
    {"right of a column without host", 3, 1, 7, 2, true, {{1, 0, 3}, {2, 0, 3}, {1, 1, 2}, {2, 1, 2}}},
    {"bottom of the last row", 2, 2, 0, 1, false, {{2, 0, 1}}},
    {"left of column 1", 1, 0, 1, 1, false, {{0, 1, 2}, {0, 0, 3}}},
    // A damaged span does no more than the line's cells.
    {"huge span", 0, 1, 0, 0x7FFFFFFF, false, {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {0, 0, 1}, {0, 1, 1}, {0, 2, 1}}},
    {"host type outside 0-3", 7, 0, 0, 3, false, {}},
    {"negative start", 0, 0, -1, 3, false, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    table = OdDgTableElement::createObject();
    table->setDatabase(db.get());
    storeGrid(Grid());
    // Colour 33 occurs nowhere else in the table, so an edge that shows it took the run.
    storeSymbology(4, 33, true);
    storeEdgeRun(c.hostType, c.row, c.column, c.span, 4, c.hostAbsent);
    load();
    ASSERT_EQ(table->getRowCount(), 3u);
    int expectedRuns = 0;
    for (OdUInt32 r = 0; r < 3; ++r)
      for (OdUInt32 k = 0; k < 3; ++k)
      {
        const OdDgTableCellElementImplPtr cell = table->getCell(r, k);
        // The order of this array has to match the side numbers used in the cases: top, bottom,
        // left, right.
        const OdDgTableCellSymbology edges[4] = {cell->getTopEdgeSymbology(), cell->getBottomEdgeSymbology(),
                                                 cell->getLeftEdgeSymbology(), cell->getRightEdgeSymbology()};
        for (OdUInt32 side = 0; side < 4; ++side)
        {
          bool want = false;
          for (const auto& s : c.set)
            want = want || (s[0] == r && s[1] == k && s[2] == side);
          expectedRuns += want;
          // Comparing the two truth values catches both an edge the run missed and one it should
          // have left alone.
          EXPECT_EQ(edges[side].getColorIndex() == 33u, want) << r << "," << k << " side " << side;
        }
      }
    // An expected entry that names a cell outside the grid or appears twice would never be counted
    // in full above, so this check guards the case table itself.
    EXPECT_EQ(expectedRuns, static_cast<int>(c.set.size()));
  }
}

TEST_F(TableSchemaLoad, CellsTakeTheirLastInstanceAndMergesMustFit)
{
  storeGrid(Grid());
  storeCell(0, 0, 2);
  storeCell(0, 0, 8);
  // Row -1 and column 3 both lie outside the 3 by 3 grid.
  storeCell(-1, 0, 5);
  storeCell(0, 3, 5);
  // Each entry is row, column, row count, column count. The first covers rows 0 and 1 of columns 0
  // and 1. The second also wants cell 1,1, the third would run from column 2 to column 6, and the
  // fourth fits in row 2.
  const std::array<OdInt32, 4> merges[] = {{0, 0, 2, 2}, {1, 1, 2, 2}, {2, 2, 1, 5}, {2, 0, 1, 2}};
  for (const auto& m : merges)
  {
    OdDgMergeDataTableElementSchemaPtr s = make<OdDgMergeDataTableElementSchema>();
    s->setRowIndex(m[0]);
    s->setColIndex(m[1]);
    s->setRowCount(m[2]);
    s->setColCount(m[3]);
    store(s.get(), kMergeData);
  }
  load();
  ASSERT_EQ(table->getRowCount(), 3u);
  EXPECT_EQ(table->getCell(0, 0)->getAlignment(), 8u);
  // No other cell may have an alignment, which shows that the two instances outside the grid were
  // dropped and not moved to a nearby cell.
  for (OdUInt32 r = 0; r < 3; ++r)
    for (OdUInt32 k = 0; k < 3; ++k)
      if (r != 0 || k != 0)
        EXPECT_EQ(table->getCell(r, k)->getAlignment(), 0u) << r << "," << k;
  // The second meets the first and the third leaves the grid.
  ASSERT_EQ(table->getMergeCount(), 2u);
  EXPECT_EQ(table->getMerge(0).getRowCount(), 2u);
  // Merges keep their stored order once the unfit ones are gone, so the fourth instance is now at
  // index 1.
  EXPECT_EQ(table->getMerge(1).getRowIndex(), 2u);
  EXPECT_EQ(table->getMerge(1).getColumnCount(), 2u);
}

TEST_F(TableSchemaLoad, DamagedInstancesAreSkippedAndTheRestLoads)
{
  storeGrid(Grid());
  storeCell(1, 1, 8);
  // A record too short for its head reads as a proxy: passed over.
  table->addXAttribute(OdDgElementSchemaXAttribute::kHandlerId, 0, OdDgByteArray{1, 0, kCellData, 0, 9, 9});
  // A cell record cut short inside its text block.
  OdDgCellTableElementSchemaPtr cut = make<OdDgCellTableElementSchema>();
  cut->setRowIndex(2);
  cut->setColIndex(2);
  cut->setAlign(5);
  OdDgProcessedXmlItemList block;
  parseXmlToItemList(L"<TextBlock><Paragraphs><Paragraph><Runs><Run><Content>abc</Content></Run></Runs>"
                     L"</Paragraph></Paragraphs></TextBlock>",
                     block, false);
  cut->setTextBlock(block);
  OdBinaryData bytes = cut->getData();
  OdDgByteArray shortened(bytes.getPtr(), bytes.getPtr() + bytes.size() - 12);
  // A record begins with two 16-bit ids, low byte first: the prototype, then the schema. store
  // sets them through the attribute, but these bytes are added raw, so the head is filled in by
  // hand.
  shortened[0] = 1;
  shortened[2] = kCellData;
  table->addXAttribute(OdDgElementSchemaXAttribute::kHandlerId, 0, shortened);
  // Cleared just before the load, so that the count at the end covers only what the load reports.
  services->clearWarnings();
  load();
  ASSERT_EQ(table->getRowCount(), 3u);
  EXPECT_EQ(table->getCell(1, 1)->getAlignment(), 8u);
  // The instance is dropped as a whole: its alignment 5 must not reach the cell even though the
  // damage is in the text.
  EXPECT_NE(table->getCell(2, 2)->getAlignment(), 5u);
  // One warning for each instance left out.
  EXPECT_EQ(services->warnings().size(), 2u);
}

TEST_F(TableSchemaLoad, ImplausibleCountsLeaveTheTableEmptyWithAWarning)
{
  // Two cases have a negative count and one a single enormous count. In the last, each count is
  // modest but the product is 4900000000, which does not fit in 32 bits and would wrap to
  // 605032704, so a check on a wrapped product would see a smaller grid.
  const std::pair<OdInt32, OdInt32> counts[] = {{-1, 3}, {3, -5}, {0x7FFFFFFF, 2}, {70000, 70000}};
  for (const auto& c : counts)
  {
    table = OdDgTableElement::createObject();
    table->setDatabase(db.get());
    // Cleared for each case, so the single warning expected below belongs to this table.
    services->clearWarnings();
    Grid g;
    g.rows = c.first;
    g.columns = c.second;
    storeGrid(g);
    load();
    EXPECT_EQ(table->getRowCount(), 0u) << c.first << " x " << c.second;
    EXPECT_EQ(table->getColumnCount(), 0u);
    EXPECT_EQ(services->warnings().size(), 1u);
  }
}

TEST_F(TableSchemaLoad, ATableEditedInMemoryKeepsItsEdits)
{
  storeGrid(Grid());
  table->insertRow(0);
  table->insertColumn(0);
  table->insertColumn(1);
  // The changed mark is what makes load leave the table alone, so the test is only meaningful if
  // the edits have set it.
  ASSERT_TRUE(t().isDataChanged());
  load();
  EXPECT_EQ(table->getRowCount(), 1u);
  EXPECT_EQ(table->getColumnCount(), 2u);
  // Once stored and unchanged, the instances are the table again.
  table->record().setAllDataChanged(false);
  // The stored instances are still on the table, so this load replaces the edited 1 by 2 grid with
  // the stored 3 by 3 one.
  load();
  EXPECT_EQ(table->getRowCount(), 3u);
}

TEST_F(TableSchemaLoad, APendingUnitScaleScalesTheTableOnce)
{
  // Each pair is the factor set and the scale expected. With 0.5 the height goes from 2.0 to 1.0,
  // the width from 5.0 to 2.5 and the margin from 0.25 to 0.125. A factor within 1e-12 of 1 counts
  // as no scaling; the comparisons below are tight enough to notice if it were applied.
  const std::pair<double, double> cases[] = {{0.5, 0.5}, {1.0 + 1e-12, 1.0}};
  for (const auto& c : cases)
  {
    table = OdDgTableElement::createObject();
    table->setDatabase(db.get());
    storeGrid(Grid());
    table->setUnitsFactor(c.first);
    load();
    ASSERT_EQ(table->getRowCount(), 3u);
    EXPECT_DOUBLE_EQ(table->getRow(0)->getHeight(), 2.0 * c.second);
    EXPECT_DOUBLE_EQ(table->getColumn(0)->getWidth(), 5.0 * c.second);
    EXPECT_DOUBLE_EQ(t().defaultMarginLeft, 0.25 * c.second);
    // An applied factor goes back to 1, so a later load would not scale the table again. The
    // factor that was too close to 1 to apply stays as it was set, and the 1e-15 tolerance can
    // tell it from 1.
    EXPECT_NEAR(table->getUnitsFactor(), c.first == 0.5 ? 1.0 : c.first, 1e-15);
  }
}
