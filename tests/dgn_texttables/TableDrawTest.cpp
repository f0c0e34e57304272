// Text tables as graphics: each cell's fill, edges and placed text, the
// table's sub-tables and the walk that draws, measures and explodes them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "text/DgTextTransform.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "OdGeExtents3d.h"
#include "OdRxObjectImpl.h"

namespace
{
// The text goes into the markup as it is given, so a character with a meaning in XML, such as an
// ampersand, would have to be passed in already escaped.
OdDgProcessedXmlItemList textOf(const std::wstring& text)
{
  OdDgProcessedXmlItemList list;
  parseXmlToItemList(OdString((L"<TextBlock><Paragraphs><Paragraph><Runs><Run><Content>" + text +
                               L"</Content></Run></Runs></Paragraph></Paragraphs></TextBlock>")
                                  .c_str()),
                     list, false);
  return list;
}

// A drawing through a DGN context whose traits keep what they are given;
// each polygon notes the colour it was drawn in.
// Traits that carry drawing data, as a vectorizer's do.
class AuxTraits : public OdGiDummySubEntityTraits
{
public:
  // Null until a test sets it, so auxData() then answers null and the table is drawn without any
  // drawing scale. The annotation test fills it in.
  OdGiAuxiliaryDataPtr aux;
  OdGiAuxiliaryData* auxData() const override { return aux.get(); }
};

// Hands out the same traits and geometry for the whole draw, so a colour set through
// subEntityTraits() is what the geometry finds in the traits when the next primitive arrives. Use
// a new object for a new draw: nothing here clears the recorded shapes or colours.
class TableDraw : public dgntest::RecordingDraw
{
public:
  OdGiContextForDgDatabasePtr dgn;
  // Mutable because subEntityTraits() is const yet returns a reference through which the drawn
  // element changes the traits. The same holds for m_geometry below.
  mutable AuxTraits traits;
  std::vector<OdCmEntityColor> polygonColors;
  std::vector<OdCmEntityColor> polylineColors;
  // When false, context() answers null, which lets a test draw a cell without any context.
  bool withContext = true;

  OdGiContext* context() const override { return withContext ? dgn.get() : nullptr; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiWorldGeometry& geometry() const override { return m_geometry; }
  OdGiGeometry& rawGeometry() const override { return m_geometry; }
  const std::vector<dgntest::DrawnPrimitive>& shapes() const { return m_geometry.drawn; }
  std::size_t count(const char* kind) const
  {
    std::size_t n = 0;
    for (const dgntest::DrawnPrimitive& p : m_geometry.drawn)
      n += p.kind == kind;
    return n;
  }

private:
  // Records through the base class first and then notes the colour, so polygonColors[i] belongs to
  // the i-th polygon among the shapes, and polylineColors[i] to the i-th polyline.
  class Geometry : public dgntest::RecordingGeometry
  {
  public:
    // The enclosing drawing is still being constructed when it passes itself in here, so this
    // constructor may store the pointer but must not read through it.
    explicit Geometry(TableDraw* o) : draw(o) { owner = o; }
    void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                  OdGiSelectionMarker marker) override
    {
      RecordingGeometry::polyline(n, v, normal, extrusion, marker);
      // Copies the colour at the moment of the call. Reading the traits after the draw would give
      // just the last colour set.
      draw->polylineColors.push_back(draw->traits.trueColor());
    }
    void polygon(OdInt32 n, const OdGePoint3d* v) override
    {
      RecordingGeometry::polygon(n, v);
      draw->polygonColors.push_back(draw->traits.trueColor());
    }
    TableDraw* draw;
  };
  mutable Geometry m_geometry{this};
};

// The order of the members matters: they are constructed from top to bottom and destroyed in
// reverse, so the module is up before the services and the database are created and goes down
// after they are released.
class TableDrawing : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdGiContextForDgDatabasePtr dgn = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();

  // Texts come out a quarter high.
  void SetUp() override
  {
    dgn->setDatabase(db.get(), false);
    // The table's texts name no style in these tests, so the default style set here is what gives
    // them a known size.
    OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
    OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
    style->setName(L"Cells");
    style->setHeight(0.25);
    style->setWidth(0.25);
    styles->setDefaultStyle(style.get());
  }

  // rows x columns, rows `height` high and columns `width` wide, the
  // element of the fixture's database.
  OdDgTableElementPtr table(OdUInt32 rows, OdUInt32 columns, double height = 1.0, double width = 2.0)
  {
    // Rows and columns are inserted first and sized afterwards, since getRow() and getColumn()
    // need them to exist. With the default sizes and origin, cell (r, c) runs from (2c, -r) to (2c
    // + 2, -r - 1): cell (1, 0) from (0, -1) to (2, -2).
    OdDgTableElementPtr t = OdDgTableElement::createObject();
    for (OdUInt32 r = 0; r < rows; ++r)
      t->insertRow(r);
    for (OdUInt32 c = 0; c < columns; ++c)
      t->insertColumn(c);
    for (OdUInt32 r = 0; r < rows; ++r)
      t->getRow(r)->setHeight(height);
    for (OdUInt32 c = 0; c < columns; ++c)
      t->getColumn(c)->setWidth(width);
    t->setDatabase(db.get());
    return t;
  }

  // Gives a drawing with fresh traits and an empty record, while the context is shared with the
  // fixture. Expected colours from colorOf() and drawn colours are therefore resolved through the
  // same context.
  std::unique_ptr<TableDraw> drawing()
  {
    std::unique_ptr<TableDraw> d(new TableDraw);
    d->dgn = dgn;
    return d;
  }

  // Resolves a colour index the way a drawing would see it, so tests compare final colours and
  // need no colour values written into them.
  OdCmEntityColor colorOf(OdUInt32 index)
  {
    OdCmEntityColor c(OdCmEntityColor::kByColor);
    EXPECT_TRUE(dgn->resolveColor(index, c, nullptr, nullptr, true, db.get()));
    return c;
  }

  // Picks the pieces of one type and keeps their order, which the tests rely on when they index
  // fills by row or lines by edge.
  template <class T> static std::vector<OdSmartPtr<T>> piecesOf(const OdDgObjectArray& pieces)
  {
    std::vector<OdSmartPtr<T>> out;
    for (const OdRxObjectPtr& p : pieces)
      if (T* e = dynamic_cast<T*>(p.get()))
        out.push_back(OdSmartPtr<T>(e));
    return out;
  }
};

TEST_F(TableDrawing, CellsFillWithTheirOwnOrTheirRowsColour)
{
  OdDgTableElementPtr t = table(6, 1);
  t->setTitleRowCount(1);
  t->setHeaderRowCount(1);
  t->setFooterRowCount(1);
  t->setOddRowFillOn(true);
  t->setOddRowFillColor(3);
  t->setEvenRowFillOn(true);
  t->setEvenRowFillColor(4);
  // The header takes no row fill, so the 9 expected for it can come from nothing but this cell's
  // own colour.
  t->getCell(1, 0)->setFillColor(9);
  OdDgObjectArray pieces;
  ASSERT_EQ(eOk, t->explode(pieces));
  const std::vector<OdSmartPtr<OdDgShape3d>> fills = piecesOf<OdDgShape3d>(pieces);
  // Row 0 is the title and row 5 the footer: no row fill; row 1 (header)
  // has its own; rows 2, 3, 4 are the first, second and third body rows.
  ASSERT_EQ(4u, fills.size());
  const OdUInt32 expected[] = {9, 3, 4, 3};
  for (std::size_t i = 0; i < fills.size(); ++i)
  {
    EXPECT_EQ(expected[i], fills[i]->getColorIndex());
    EXPECT_EQ(expected[i], fills[i]->getFillColor());
  }
  // The header's fill covers its rectangle: (0, -1) to (2, -2).
  const std::vector<OdGePoint3d> v = fills[0]->getClosedVertices();
  ASSERT_GE(v.size(), 4u);
  EXPECT_TRUE(v[0].isEqualTo(OdGePoint3d(0, -1, 0)));
  EXPECT_TRUE(v[2].isEqualTo(OdGePoint3d(2, -2, 0)));

  // Drawn, the same fills go out in their colours.
  std::unique_ptr<TableDraw> d = drawing();
  EXPECT_TRUE(t->worldDraw(d.get()));
  ASSERT_EQ(4u, d->polygonColors.size());
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(colorOf(expected[i]).color(), d->polygonColors[i].color());
  // The walk has to switch filling off again after its polygons, or whatever is drawn next with
  // these traits would inherit it.
  EXPECT_EQ(kOdGiFillNever, d->traits.fillType());
}

// A merged range without a fill of its own takes its rows' fills when its
// first cell is a body cell, each band coloured by its own row; one that
// starts in a title, header or footer row takes none.
TEST_F(TableDrawing, AMergedRangeTakesRowFillsByItsFirstCell)
{
  // A merge is given as first row, first column, row count and column count: (1, 0, 3, 1) covers
  // rows 1 to 3 of column 0.
  struct Case
  {
    const char* what;
    OdDgTableElementMerge merge;
    // Fill colours from the top down. Starting in the header, rows 1 to 3 get none and just row 4,
    // the third body row, gives 3. Starting in row 4, the range gives 3 for that row and 4 for the
    // footer row it covers, whose band carries on the alternation, after 3 and 4 from rows 2 and
    // 3.
    std::vector<OdUInt32> colors;
  };
  // Rows: 0 title, 1 header, 2-4 body (odd, even, odd), 5 footer.
  const Case cases[] = {
      {"from the header into the body", OdDgTableElementMerge(1, 0, 3, 1), {3}},
      {"from the body into the footer", OdDgTableElementMerge(4, 0, 2, 1), {3, 4, 3, 4}},
      {"within the body", OdDgTableElementMerge(2, 0, 2, 1), {3, 4, 3}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgTableElementPtr t = table(6, 1);
    t->setTitleRowCount(1);
    t->setHeaderRowCount(1);
    t->setFooterRowCount(1);
    t->setOddRowFillOn(true);
    t->setOddRowFillColor(3);
    t->setEvenRowFillOn(true);
    t->setEvenRowFillColor(4);
    ASSERT_TRUE(t->addMerge(c.merge));
    OdDgObjectArray pieces;
    ASSERT_EQ(eOk, t->explode(pieces));
    // Exploding and drawing are checked against the same list, because both have to give the same
    // bands in the same order.
    std::vector<OdUInt32> exploded;
    for (const OdSmartPtr<OdDgShape3d>& f : piecesOf<OdDgShape3d>(pieces))
      exploded.push_back(f->getFillColor());
    EXPECT_EQ(c.colors, exploded);
    std::unique_ptr<TableDraw> d = drawing();
    EXPECT_TRUE(t->worldDraw(d.get()));
    std::vector<OdUInt32> drawn;
    for (const OdCmEntityColor& color : d->polygonColors)
      drawn.push_back(color.color());
    std::vector<OdUInt32> expected;
    for (OdUInt32 index : c.colors)
      expected.push_back(colorOf(index).color());
    EXPECT_EQ(expected, drawn);
  }
}

TEST_F(TableDrawing, EdgesOfAnUnfilledInnerCellAreLeftToItsNeighbours)
{
  OdDgTableElementPtr t = table(4, 3);
  // Cell (3, 2) has neighbours above and to the left. Those draw the two borders they share with
  // it, which leaves it the bottom and right edges.
  OdDgTableCellElementImplPtr cell = t->getCell(3, 2);
  struct Case
  {
    bool fill, firstRow, context;
    // Two edges by default; a fill brings back all four, since it would cover borders already
    // drawn by the neighbours; a first row adds the top edge, giving three; without a context all
    // four are drawn.
    std::size_t lines;
  } cases[] = {{false, false, true, 2}, {true, false, true, 4}, {false, true, true, 3}, {false, false, false, 4}};
  for (const Case& c : cases)
  {
    cell->setHasFill(c.fill);
    std::unique_ptr<TableDraw> d = drawing();
    d->withContext = c.context;
    // The last argument decides about the top edge, not the row's number: this cell is in row 3
    // and still gets its top edge when the flag is true.
    cell->draw(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, d.get(), c.firstRow);
    EXPECT_EQ(c.lines, d->count("polyline"));
  }
  // The bottom edge of the unfilled cell runs along its lower side.
  cell->setHasFill(false);
  std::unique_ptr<TableDraw> d = drawing();
  cell->draw(OdGePoint3d(1, 1, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, d.get(), false);
  // Drawn from (1, 1) with a width of 2 and a height of 1, the cell's lower side lies at y = 0
  // from x = 1 to x = 3. With the top edge skipped, the bottom edge comes first.
  ASSERT_EQ(2u, d->shapes().size());
  EXPECT_TRUE(d->shapes()[0].points[0].isEqualTo(OdGePoint3d(1, 0, 0)));
  EXPECT_TRUE(d->shapes()[0].points[1].isEqualTo(OdGePoint3d(3, 0, 0)));
}

TEST_F(TableDrawing, AMergedRangeFillsAndPlacesItsTextOverTheWholeRange)
{
  OdDgTableElementPtr t = table(3, 3);
  ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(0, 0, 2, 2)));
  t->getCell(0, 0)->setFillColor(5);
  t->getCell(0, 0)->setTextBlock(textOf(L"M"));
  // Alignment 4 is the middle row and middle column of the three by three positions, numbered down
  // each column.
  t->getCell(0, 0)->setAlignment(4);
  t->getCell(1, 1)->setTextBlock(textOf(L"hidden"));
  OdDgObjectArray pieces;
  ASSERT_EQ(eOk, t->explode(pieces));
  const std::vector<OdSmartPtr<OdDgShape3d>> fills = piecesOf<OdDgShape3d>(pieces);
  ASSERT_EQ(1u, fills.size());
  const std::vector<OdGePoint3d> v = fills[0]->getClosedVertices();
  EXPECT_TRUE(v[2].isEqualTo(OdGePoint3d(4, -2, 0)));
  // Only the range's first cell shows text, centred in the range.
  const std::vector<OdSmartPtr<OdDgTextNode3d>> nodes = piecesOf<OdDgTextNode3d>(pieces);
  ASSERT_EQ(1u, nodes.size());
  const OdDgTableCellElementImplPtr first = t->getCell(0, 0);
  // The range is 4 wide and 2 high, and a text's origin lies at the bottom of its box. For a text
  // 0.5 high the origin is (2 + 0.5) / 2 = 1.25 below the top, so the box spans 0.75 to 1.25 and
  // is centred.
  const OdGePoint3d anchor((4.0 - first->getTextWidthValue()) / 2, -(2.0 + first->getTextHeightValue()) / 2, 0);
  EXPECT_TRUE(nodes[0]->getOrigin().isEqualTo(anchor));
  // Every cell still gives its own visible edges, covered ones included:
  // 9 cells of 4 edges, less the 8 the range hides inside (two a cell).
  EXPECT_EQ(28u, piecesOf<OdDgLine3d>(pieces).size());
}

TEST_F(TableDrawing, TextIsAnchoredByAlignmentAndOrientation)
{
  OdDgTableElementPtr t = table(1, 1, 1.0, 3.0);
  OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
  cell->setTextBlock(textOf(L"Tx"));
  struct Case
  {
    // Alignment counts down the columns: 0 is top left, 2 bottom left, 4 the middle, 6 top right
    // and 8 bottom right. Orientation 1 turns the text to run downwards and 2 to run upwards.
    OdUInt32 alignment, orientation;
  } cases[] = {{0, 0}, {2, 0}, {4, 0}, {8, 0}, {4, 1}, {6, 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.alignment * 10 + c.orientation);
    cell->setAlignment(c.alignment);
    cell->setOrientation(c.orientation);
    OdDgObjectArray pieces;
    ASSERT_EQ(eOk, t->explode(pieces));
    const std::vector<OdSmartPtr<OdDgTextNode3d>> nodes = piecesOf<OdDgTextNode3d>(pieces);
    ASSERT_EQ(1u, nodes.size());
    // Read after the explode, so that the sizes are those of the text as placed for this case's
    // alignment and orientation.
    const double th = cell->getTextHeightValue(), tw = cell->getTextWidthValue(), e = cell->getExtraTextHeight();
    EXPECT_GT(th, 0.0);
    EXPECT_GT(tw, 0.0);
    // The expected anchor is worked out in the text's own frame: p is the corner that is top left
    // as the reader of the text sees it, x runs along the text, y points up through its lines, and
    // w and h are the cell's sides in that frame.
    double w = 3.0, h = 1.0;
    OdGePoint3d p(0, 0, 0);
    OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis;
    if (c.orientation == 1)
    {
      // Text running downwards has its top towards +x, so its top left corner is the cell's top
      // right one, and the cell is 1 wide and 3 high to it.
      p.set(3, 0, 0);
      x = -OdGeVector3d::kYAxis;
      y = OdGeVector3d::kXAxis;
      std::swap(w, h);
    }
    else if (c.orientation == 2)
    {
      // Text running upwards has its top towards -x, so it starts from the cell's bottom left
      // corner, with the sides swapped as well.
      p.set(0, -1, 0);
      x = OdGeVector3d::kYAxis;
      y = -OdGeVector3d::kXAxis;
      std::swap(w, h);
    }
    const OdUInt32 row = c.alignment % 3, column = c.alignment / 3;
    // The distance from the top of the frame down to the text's origin. The margin and the extra
    // height push the text inwards at the top and at the bottom, but play no part when it is
    // centred.
    const double v = row == 0 ? th + cell->getMarginTop() + e : row == 1 ? (h + th) / 2 : h - cell->getMarginBottom() - e;
    const double u = column == 0 ? cell->getMarginLeft() : column == 1 ? (w - tw) / 2 : w - tw - cell->getMarginRight();
    // With alignment 4 and orientation 1, a text 0.5 wide and 0.25 high would give u = (1 - 0.5) /
    // 2 = 0.25 and v = (3 + 0.25) / 2 = 1.625, so its origin is (3 - 1.625, -0.25) = (1.375,
    // -0.25).
    EXPECT_TRUE(nodes[0]->getOrigin().isEqualTo(p - y * v + x * u));
    // The copy's texts run along the turned axis.
    const OdGeVector3d along = OdGeVector3d(OdGeVector3d::kXAxis).rotateBy(
        c.orientation == 1 ? -M_PI / 2 : c.orientation == 2 ? M_PI / 2 : 0.0, OdGeVector3d::kZAxis);
    EXPECT_TRUE(odDgRotateByQuaternion(nodes[0]->getRotation(), OdGeVector3d::kXAxis).isEqualTo(along));
  }
}

TEST_F(TableDrawing, ExplodeYieldsSharedBordersTwiceAndColoursOnlyTheCopy)
{
  OdDgTableElementPtr t = table(1, 2);
  t->setTextColor(6, false);
  t->getCell(0, 0)->setTextBlock(textOf(L"A"));
  OdDgObjectArray pieces;
  ASSERT_EQ(eOk, t->explode(pieces));
  const std::vector<OdSmartPtr<OdDgLine3d>> lines = piecesOf<OdDgLine3d>(pieces);
  // A cell's edges come in the order top, bottom, left, right, cell after cell. Index 3 is thus
  // the first cell's right edge and 4 + 2 = 6 the second cell's left edge.
  ASSERT_EQ(8u, lines.size());
  // The first cell's right edge and the second's left edge are one border.
  EXPECT_TRUE(lines[3]->getStartPoint().isEqualTo(lines[6]->getStartPoint()));
  EXPECT_TRUE(lines[3]->getEndPoint().isEqualTo(lines[6]->getEndPoint()));

  const std::vector<OdSmartPtr<OdDgTextNode3d>> nodes = piecesOf<OdDgTextNode3d>(pieces);
  ASSERT_EQ(1u, nodes.size());
  ASSERT_EQ(1u, nodes[0]->getTexts().size());
  // The table's text colour is put on the exploded copy. Writing it into the cell's own node would
  // make the colour stick there, which the checks below rule out.
  EXPECT_EQ(6u, nodes[0]->getTexts()[0]->getColorIndex());
  // The cell's own text keeps no colour of its own and stays where it was.
  const OdSmartPtr<OdDgTextNode3d> own = t->getCell(0, 0)->getTextNode();
  ASSERT_EQ(1u, own->getTexts().size());
  EXPECT_FALSE(own->getTexts()[0]->getColorFlag());
  EXPECT_TRUE(own->getOrigin().isEqualTo(OdGePoint3d::kOrigin));
  EXPECT_FALSE(nodes[0]->getOrigin().isEqualTo(OdGePoint3d::kOrigin));
  // The cell's node is marked as a cell's own; the exploded copy is not.
  EXPECT_TRUE(own->getTableCellFlag());
  EXPECT_FALSE(nodes[0]->getTableCellFlag());
}

TEST_F(TableDrawing, TextIsDrawnThroughAPushedTransformAndBuiltOnce)
{
  OdDgTableElementPtr t = table(2, 2);
  t->setOrigin(OdGePoint3d(10, 20, 0));
  t->getCell(1, 1)->setTextBlock(textOf(L"Drawn"));
  // Shows that the text has not been built yet, so the draw below is what brings the node up to
  // date.
  ASSERT_TRUE(t->getCell(1, 1)->isTextNodeOutOfDate());
  std::unique_ptr<TableDraw> first = drawing();
  EXPECT_TRUE(t->worldDraw(first.get()));
  EXPECT_FALSE(t->getCell(1, 1)->isTextNodeOutOfDate());
  std::size_t texts = 0;
  OdGeExtents3d drawnText;
  // The edges are recorded without a transform, so a primitive with one belongs to the text.
  for (const dgntest::DrawnPrimitive& p : first->shapes())
    if (p.transforms != 0)
    {
      ++texts;
      EXPECT_EQ(1, p.transforms);
      EXPECT_NE("polygon", p.kind);
      for (const OdGePoint3d& q : p.points)
        drawnText.addPoint(q);
    }
  // The text's box lies in the cell from (12, 19) to (14, 18), left
  // aligned at the top.
  const OdGePoint3d mid = drawnText.minPoint() + (drawnText.maxPoint() - drawnText.minPoint()) / 2.0;
  // The middle of the text's box has to fall in the left half of the cell, x from 12 to 13, and in
  // its upper half, y from 18.5 to 19.
  EXPECT_GT(mid.x, 12.0);
  EXPECT_LT(mid.x, 13.0);
  EXPECT_GT(mid.y, 18.5);
  EXPECT_LT(mid.y, 19.0);
  EXPECT_GT(texts, 0u);
  // Drawing again draws the same.
  std::unique_ptr<TableDraw> second = drawing();
  EXPECT_TRUE(t->worldDraw(second.get()));
  // Asserted before the loop, which uses one index for both lists.
  ASSERT_EQ(first->shapes().size(), second->shapes().size());
  for (std::size_t i = 0; i < first->shapes().size(); ++i)
    EXPECT_EQ(first->shapes()[i].points, second->shapes()[i].points);
  // The walk leaves propagation as it found it.
  EXPECT_TRUE(t->record().getPropagateChanges());
}

TEST_F(TableDrawing, AnAnnotativeTableIsDrawnAtTheDrawingsScale)
{
  // A table in a model of its own database, which the drawing data reach.
  OdDgDatabasePtr modelled = services->createDatabase();
  // Sets up the models, the first of which takes the table below.
  modelled->initialize();
  OdGiContextForDgDatabasePtr context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
  context->setDatabase(modelled.get(), false);
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  for (OdUInt32 r = 0; r < 3; ++r)
    t->insertRow(r);
  t->insertColumn(0);
  modelled->models().front()->addElement(t.get());
  t->setOrigin(OdGePoint3d(10, 20, 0));
  t->setOddRowFillOn(true);
  t->setOddRowFillColor(3);
  // The cases depend on the flag being on from the start, since the plain drawing is made before
  // any case sets it.
  ASSERT_TRUE(t->getAnnotationScaleFlag());
  t->setAnnotationScale(2.0);
  // Draws the table into a new drawing at the given scale. It uses the context of the modelled
  // database in place of the fixture's, because the table lives there.
  const auto drawn = [&](double drawingScale, OdUInt8 switches) {
    std::unique_ptr<TableDraw> d(new TableDraw);
    d->dgn = context;
    OdGiAuxDataForDgDatabasePtr aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
    aux->setScale(drawingScale);
    aux->setExtraSwitches(switches);
    d->traits.aux = aux;
    EXPECT_TRUE(t->worldDraw(d.get()));
    return d;
  };
  // At the table's own scale it is drawn as it stands.
  const std::unique_ptr<TableDraw> plain = drawn(2.0, 0);
  // Makes sure that fills are among the shapes compared below, and not just edges.
  ASSERT_GT(plain->count("polygon"), 0u);
  struct Case
  {
    const char* what;
    double drawingScale;
    OdUInt8 switches;
    bool flag;
    // The drawing's scale over the table's own scale of 2: 6 / 2 = 3 and 0.5 / 2 = 0.25. It is 1
    // where scaling is off in the drawing or in the table.
    double factor;
  };
  const Case cases[] = {
    {"drawn at 6: three times about the origin", 6.0, 0, true, 3.0},
    {"drawn at 0.5: a quarter", 0.5, 0, true, 0.25},
    {"scaling switched off in the drawing", 6.0, 0x8, true, 1.0},
    {"the table's switch off", 6.0, 0, false, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    t->setAnnotationScaleFlag(c.flag);
    const std::unique_ptr<TableDraw> d = drawn(c.drawingScale, c.switches);
    // Put back before the points are compared, so the next case starts from the table at its full
    // size again.
    t->setAnnotationScaleFlag(true);
    const double stretch = c.flag ? 1.0 : 1.0 / 2.0; // switching off scales the table back
    ASSERT_EQ(plain->shapes().size(), d->shapes().size());
    for (std::size_t i = 0; i < d->shapes().size(); ++i)
    {
      const dgntest::DrawnPrimitive& p = d->shapes()[i];
      // A transform is pushed just when the factor differs from 1. With the table's switch off the
      // points are halved all the same, because the element itself has been scaled back.
      EXPECT_EQ(c.factor != 1.0 ? 1 : 0, p.transforms);
      ASSERT_EQ(plain->shapes()[i].points.size(), p.points.size());
      for (std::size_t k = 0; k < p.points.size(); ++k)
      {
        // The scaling keeps the table's origin in place. At a factor of 3, a point at (2, -1) from
        // the origin moves to (6, -3) from it.
        const OdGePoint3d want =
            t->getOrigin() + (plain->shapes()[i].points[k] - t->getOrigin()) * (c.factor * stretch);
        EXPECT_TRUE(want.isEqualTo(p.points[k], OdGeTol(1e-9))) << i << " " << k;
      }
    }
  }
}

TEST_F(TableDrawing, BreakSettingsCutTheRowsIntoSubTables)
{
  typedef std::vector<std::vector<OdUInt32>> Split;
  struct Case
  {
    const char* name;
    OdUInt32 rows, title, header, footer;
    // Repeated rows take up part of the break length. With a header and a footer of 1 each and a
    // length of 4, two body rows fit, so rows 1 to 4 split into 1, 2 and 3, 4.
    bool repeatHeaders, repeatFooters;
    OdInt32 breakType;
    // A sub-table may fill the length exactly: five rows of 1 at a length of 2 give two, two and
    // one.
    double breakLength;
    // A row higher than the break length still has to go somewhere, so it gets a sub-table of its
    // own, and the row before it is cut off too.
    std::vector<OdUInt32> tallRows; // rows 3 high instead of 1
    // Merged rows stay together. At a length of 3, row 2 would still fit after rows 0 and 1, but
    // row 3 would not, so both move on to the next sub-table.
    bool merge23;                   // rows 2 and 3 merged in column 0
    Split expected;
  } cases[] = {
      {"not broken", 4, 1, 0, 1, true, true, 0, 1.0, {}, false, {{0, 1, 2, 3}}},
      {"too few rows", 2, 1, 0, 0, true, false, 1, 1.0, {}, false, {{0, 1}}},
      {"repeated header", 5, 0, 1, 0, true, false, 1, 2.0, {}, false, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}},
      {"two a sub-table", 5, 0, 0, 0, false, false, 1, 2.0, {}, false, {{0, 1}, {2, 3}, {4}}},
      {"merge holds rows", 5, 0, 0, 0, false, false, 1, 2.0, {}, true, {{0, 1}, {2, 3}, {4}}},
      {"merge across the break", 5, 0, 0, 0, false, false, 1, 3.0, {}, true, {{0, 1}, {2, 3, 4}}},
      {"tall group alone", 4, 0, 0, 0, false, false, 1, 2.0, {1}, false, {{0}, {1}, {2, 3}}},
      {"header and footer", 6, 0, 1, 1, true, true, 1, 4.0, {}, false, {{0, 1, 2, 5}, {0, 3, 4, 5}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgTableElementPtr t = table(c.rows, 2);
    t->setTitleRowCount(c.title);
    t->setHeaderRowCount(c.header);
    t->setFooterRowCount(c.footer);
    for (OdUInt32 r : c.tallRows)
      t->getRow(r)->setHeight(3.0);
    if (c.merge23)
      ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(2, 0, 2, 1)));
    // The break settings are written straight into the record, and computeSubTables() is called on
    // it without drawing anything.
    OdDgTableElementImpl& record = t->record();
    record.repeatHeaders = c.repeatHeaders;
    record.repeatFooters = c.repeatFooters;
    record.breakType = c.breakType;
    record.breakLength = c.breakLength;
    OdArray<OdArray<OdUInt32>> subTables;
    record.computeSubTables(subTables);
    Split got;
    for (const OdArray<OdUInt32>& s : subTables)
      got.emplace_back(s.begin(), s.end());
    EXPECT_EQ(c.expected, got);
  }
}

TEST_F(TableDrawing, SubTablesArePlacedByTheBreakPosition)
{
  // Four rows of 1 by two columns of 2, broken after every second row:
  // two sub-tables 4 wide and 2 high, a gap of 0.5, a default row height
  // of 1.
  struct Case
  {
    OdInt32 position;
    // Positions 0 and 1 put the second sub-table right and left, at 4 + 0.5 = 4.5, and 2 and 3
    // above and below, at 2 + 0.5 = 2.5. Position 5 lays it over the first.
    OdGePoint3d secondStart;
  } cases[] = {{0, OdGePoint3d(4.5, 0, 0)}, {1, OdGePoint3d(-4.5, 0, 0)}, {2, OdGePoint3d(0, 2.5, 0)},
               {3, OdGePoint3d(0, -2.5, 0)}, {4, OdGePoint3d(6, 0, 0)},   {5, OdGePoint3d(0, 0, 0)}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.position);
    OdDgTableElementPtr t = table(4, 2);
    OdDgTableElementImpl& record = t->record();
    record.breakType = 1;
    record.breakLength = 2.0;
    record.breakGap = 0.5;
    record.breakPosition = c.position;
    record.defaultRowHeight = 1.0;
    OdGeExtents3d box;
    ASSERT_EQ(eOk, t->getGeomExtents(box));
    OdGeExtents3d expected;
    // The box has to hold both sub-tables, each 4 wide and 2 high from its start. For position 0
    // it runs from (0, -2) to (8.5, 0).
    for (const OdGePoint3d& s : {OdGePoint3d(0, 0, 0), c.secondStart})
    {
      expected.addPoint(s);
      expected.addPoint(s + OdGeVector3d(4, -2, 0));
    }
    EXPECT_TRUE(box.minPoint().isEqualTo(expected.minPoint()));
    EXPECT_TRUE(box.maxPoint().isEqualTo(expected.maxPoint()));

    // The first cell of the second sub-table is drawn at its start.
    OdDgObjectArray pieces;
    // Row 2 opens the second sub-table. This is the one filled cell, so the single shape's first
    // corner, its top left, shows where that sub-table starts.
    t->getCell(2, 0)->setFillColor(2);
    ASSERT_EQ(eOk, t->explode(pieces));
    const std::vector<OdSmartPtr<OdDgShape3d>> fills = piecesOf<OdDgShape3d>(pieces);
    ASSERT_EQ(1u, fills.size());
    EXPECT_TRUE(fills[0]->getClosedVertices()[0].isEqualTo(c.secondStart));
  }
}

TEST_F(TableDrawing, RowsWithoutColumnsDrawNothingAndMeasureTheirHeight)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  t->insertRow(0);
  t->insertRow(1);
  t->getRow(0)->setHeight(1.5);
  t->getRow(1)->setHeight(2.0);
  t->setOrigin(OdGePoint3d(1, 2, 3));
  t->setDatabase(db.get());
  std::unique_ptr<TableDraw> d = drawing();
  EXPECT_TRUE(t->worldDraw(d.get()));
  EXPECT_TRUE(d->shapes().empty());
  OdGeExtents3d box;
  ASSERT_EQ(eOk, t->getGeomExtents(box));
  // Without columns the box has no width, but the rows still count: from y = 2 down by 1.5 + 2 =
  // 3.5 to -1.5. The measured box is valid even though nothing is drawn.
  EXPECT_TRUE(box.minPoint().isEqualTo(OdGePoint3d(1, -1.5, 3)));
  EXPECT_TRUE(box.maxPoint().isEqualTo(OdGePoint3d(1, 2, 3)));
  OdDgObjectArray pieces;
  EXPECT_EQ(eOk, t->explode(pieces));
  EXPECT_TRUE(pieces.empty());
}

TEST_F(TableDrawing, EdgesTakeTheirOwnColourOrTheTablesDefault)
{
  OdDgTableElementPtr t = table(1, 1);
  t->setDefaultEdgeSymbology(5, 0, 1);
  OdDgTableCellElementImplPtr cell = t->getCell(0, 0);
  // Each symbology is read, changed in one respect and set back, so the edge keeps its other
  // settings.
  OdDgTableCellSymbology own = cell->getTopEdgeSymbology();
  own.setColorIndex(2);
  cell->setTopEdgeSymbologyInternal(own);
  OdDgTableCellSymbology byDefault = cell->getBottomEdgeSymbology();
  byDefault.setColorByDefault(true);
  cell->setBottomEdgeSymbologyInternal(byDefault);
  OdDgTableCellSymbology hidden = cell->getLeftEdgeSymbology();
  hidden.setVisible(false);
  cell->setLeftEdgeSymbologyInternal(hidden);

  std::unique_ptr<TableDraw> d = drawing();
  EXPECT_TRUE(t->worldDraw(d.get()));
  // The hidden left edge is left out and not replaced by a blank entry, so the right edge moves up
  // to index 2.
  ASSERT_EQ(3u, d->polylineColors.size()); // top, bottom, right
  EXPECT_EQ(colorOf(2).color(), d->polylineColors[0].color());
  EXPECT_EQ(colorOf(5).color(), d->polylineColors[1].color());

  OdDgObjectArray pieces;
  ASSERT_EQ(eOk, t->explode(pieces));
  const std::vector<OdSmartPtr<OdDgLine3d>> lines = piecesOf<OdDgLine3d>(pieces);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(2u, lines[0]->getColorIndex());
  EXPECT_EQ(5u, lines[1]->getColorIndex());
}

TEST_F(TableDrawing, ATurnedTableTurnsItsCellsAndTheirTexts)
{
  OdDgTableElementPtr t = table(1, 1, 1.0, 3.0);
  // A quarter turn takes (x, y) to (-y, x), so the cell's far corner (3, -1) ends at (1, 3).
  OdGeMatrix3d quarter;
  quarter.setToRotation(M_PI / 2, OdGeVector3d::kZAxis);
  t->setRotation(quarter);
  t->getCell(0, 0)->setTextBlock(textOf(L"Up"));
  t->getCell(0, 0)->setFillColor(1);
  OdDgObjectArray pieces;
  ASSERT_EQ(eOk, t->explode(pieces));
  // The cell runs up the y axis and rows go towards +x.
  const std::vector<OdSmartPtr<OdDgShape3d>> fills = piecesOf<OdDgShape3d>(pieces);
  ASSERT_EQ(1u, fills.size());
  EXPECT_TRUE(fills[0]->getClosedVertices()[2].isEqualTo(OdGePoint3d(1, 3, 0)));
  const std::vector<OdSmartPtr<OdDgTextNode3d>> nodes = piecesOf<OdDgTextNode3d>(pieces);
  ASSERT_EQ(1u, nodes.size());
  // The text has no orientation of its own here, so its direction along +y comes from the table's
  // rotation alone.
  EXPECT_TRUE(odDgRotateByQuaternion(nodes[0]->getRotation(), OdGeVector3d::kXAxis).isEqualTo(OdGeVector3d::kYAxis));
}
} // namespace
