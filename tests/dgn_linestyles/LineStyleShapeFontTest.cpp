// Point symbols as shapes of in-memory shape fonts: the shape record each
// symbol gets, the index and shape bytes of the font, the font of a
// database's definitions and the text styles of the line style table, and
// the shape data a dash that carries a symbol takes.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "rsc/DgLineStyleResources.h"
#include "linestyles/DgLineStyleShapeFont.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "elements/DgUnitDefinition.h"
#include "LineStyleDefinitionFixture.h"
#include "OdError.h"
#include "OdGiTextStyle.h"
#include "OdRxObjectImpl.h"
#include "OdShxFont.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"

namespace
{
// The scale goes through setScale() and may read back changed: a scale of 0 comes back from
// getScale() as 1.
OdSmartPtr<OdDgPointSymbolResource> newSymbol(double scale = 1.0)
{
  OdSmartPtr<OdDgPointSymbolResource> s = OdRxObjectImpl<OdDgPointSymbolResource>::createObject();
  s->setScale(scale);
  return s;
}

// Rewinds before reading, because a stream that has just been written stands at its end. The
// position afterwards is the end again, so a later reader has to rewind for itself.
std::vector<OdUInt8> bytesOf(OdStreamBuf* s)
{
  std::vector<OdUInt8> out(static_cast<std::size_t>(s->length()));
  s->rewind();
  // An empty vector may give a null data(), so nothing is read for a stream of length 0.
  if (!out.empty())
    s->getBytes(out.data(), out.size());
  return out;
}

// Gives each test a fresh definition table from the base fixture and builds the elements the shape
// font code reads. The helpers are used in a fixed order: make a cell, which enters the database
// and so gets a handle, then a definition that names that handle, and only then ask for the font.
class LineStyleShapeFont : public lstest::DefinitionTableTest
{
protected:
  // The SHX font classes have to be registered before a shape font can be created. They are
  // registered once for the suite, and the teardown undoes it after the last test.
  static void SetUpTestSuite() { odShxInitFontClasses(); }
  static void TearDownTestSuite() { odShxUninitFontClasses(); }

  void SetUp() override
  {
    // The base class has to run first, since setUnitsPerStorage() needs the database it opens. A
    // value of 1 makes the unit factor neutral, so only tests that set another value see file
    // symbols scaled by it.
    lstest::DefinitionTableTest::SetUp();
    setUnitsPerStorage(1.0);
  }

  // Returns void because ASSERT_FALSE needs a function without a result. A failed assertion leaves
  // only this helper, and the calling test runs on.
  void setUnitsPerStorage(double uors)
  {
    OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    // This is a local copy, so the change reaches the model only through setStorageUnit().
    OdDgStorageUnitDefinition storage = model->getStorageUnit();
    storage.uorPerStorage = uors;
    model->setStorageUnit(storage);
  }

  // A 2D cell of lines (x1, y1, x2, y2) in the definition table.
  OdSmartPtr<OdDgCellHeader2d> lineCell(const std::vector<std::vector<double>>& lines)
  {
    OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
    // The cell enters the database before its members are added and before addSymbolCell(), with
    // the definition table as its owner. That gives it the element id from which
    // addSymbolDefinition() takes the handle.
    db->addElement(cell.get(), 0, definitions->elementId());
    // An empty list is allowed and gives a cell without members, which has no extents of its own.
    for (const std::vector<double>& l : lines)
    {
      OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
      line->setStartPoint(OdGePoint2d(l[0], l[1]));
      line->setEndPoint(OdGePoint2d(l[2], l[3]));
      cell->add(line.get());
    }
    static_cast<OdDgLineStyleDefTable*>(definitions.get())->addSymbolCell(cell.get());
    return cell;
  }

  // Makes a cell with one text as its sole member, which is the form odDgLsGetSymbolText()
  // accepts. Adding any line to it turns it into a cell without symbol text.
  OdSmartPtr<OdDgCellHeader2d> textCell(const char* text, const OdGePoint2d& origin)
  {
    OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
    db->addElement(cell.get(), 0, definitions->elementId());
    OdSmartPtr<OdDgText2d> t = OdDgText2d::createObject();
    t->setText(OdString(text));
    t->setOrigin(OdGePoint3d(origin.x, origin.y, 0));
    cell->add(t.get());
    static_cast<OdDgLineStyleDefTable*>(definitions.get())->addSymbolCell(cell.get());
    return cell;
  }

  // A point-symbol definition whose cell is `cell` (by handle).
  OdDgElementId addSymbolDefinition(const OdDgElement* cell, double scale = 1.0)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setName(OdString("Symbol"));
    // The kind has to be set before resource() is used: the cast below is unchecked and relies on
    // the resource being a point symbol.
    impl.setResourceKind(OdDgLineStyleResource::kPointSymbol);
    auto* symbol = static_cast<OdDgPointSymbolResource*>(impl.resource());
    symbol->setScale(scale);
    // Without a cell the handle is 0, so the definition refers to no symbol and gets no shape
    // record.
    symbol->setSymbolHandle(cell ? cell->elementId().getHandle() : 0);
    return lstest::addDefinition(*db, *definitions, impl);
  }

  OdDgLineStyleTablePtr lineStyles() { return db->getLineStyleTable(kDgOpenForRead); }

  // Returns the font built from the point symbols in the definition table, or null if the style is
  // not of the extended class. Tests add their definitions and set the storage unit before calling
  // this, because initSymbolStyles() makes the styles once and a second call keeps them.
  OdFontPtr fileFont()
  {
    OdDgLineStyleTablePtr styles = lineStyles();
    styles->initSymbolStyles();
    OdDgElementPtr e = styles->fileShapeStyleId().openObject();
    const auto* style = dynamic_cast<const OdDgTextStyleTableRecordEx*>(e.get());
    return style ? style->getFont() : OdFontPtr();
  }
};
} // namespace

TEST_F(LineStyleShapeFont, SymbolsBecomeShapesOrTextsWithTheirScale)
{
  struct Case
  {
    const char* name;
    bool text;
    double scale;          // the symbol's
    // The RSC rows with a 2 x 1 cell use a factor of 10 and still expect 2 and 0.5, which shows
    // that the factor is left out for RSC symbols. The same cell as a file symbol gives 2 / 1 / 10
    // = 0.2.
    double unitFactor;
    bool fromRsc;
    // Checked for shapes only. The text row leaves it at 0, as its scale is worked out from the
    // measured extents further down.
    double shapeScale;
    double offsetX, offsetY;
    bool empty = false;    // a cell without members
  } const cases[] = {
    // The larger side over the scale; a scale of 0 counts as 1.
    {"rsc shape, scale 0, 2 x 1", false, 0.0, 10.0, true, 2.0, 0, 0},
    {"rsc shape, scale 4, 2 x 1", false, 4.0, 10.0, true, 0.5, 0, 0},
    // File symbols are scaled by the unit factor as well.
    {"file shape, scale 0, 2 x 1", false, 0.0, 10.0, false, 0.2, 0, 0},
    // A cell without extents takes the symbol's range, its larger side 4.
    {"empty rsc shape, scale 4", false, 4.0, 1.0, true, 1.0, 0, 0, true},
    // A text's offset is its origin over the scale; its scale undoes the
    // text style's size of 10000.
    {"file text", true, 2.0, 1.0, false, 0.0, 1.5, -0.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new builder for each case, so that every shape here is number 1 and the stream lengths
    // belong to one symbol.
    ShapeFontBuilder builder;
    builder.setUnitFactor(c.unitFactor);
    OdSmartPtr<OdDgPointSymbolResource> symbol = newSymbol(c.scale);
    // The range is 4 wide and 2 high, deliberately unlike the 2 x 1 cell. Had the range been used
    // for the first row, the scale would be 4 and not 2; only the empty cell may fall back on it,
    // giving 4 / 4 = 1.
    symbol->setRange(OdGePoint3d(-1, 0, 0), OdGePoint3d(3, 2, 0));
    if (c.scale == 0.0)
      EXPECT_DOUBLE_EQ(symbol->getScale(), 1.0);
    OdSmartPtr<OdDgCellHeader2d> cell =
        c.text ? textCell("A", OdGePoint2d(3, -1))
               : lineCell(c.empty ? std::vector<std::vector<double>>{}
                                               : std::vector<std::vector<double>>{{0, 0, 2, 0}, {2, 0, 2, 1}});
    builder.addSymbol(cell.get(), *symbol, c.fromRsc);
    // Has to stop the test on failure, since the record is dereferenced in the next statement.
    ASSERT_TRUE(symbol->getShapeRecord());
    const OdDgLineStyleSimpleDash& r = *symbol->getShapeRecord();
    if (c.text)
    {
      EXPECT_EQ(r.shapeFlags, OdDgLineStyleShapeFlags::kText);
      EXPECT_EQ(r.shapeText, OdString("A"));
      EXPECT_EQ(r.shapeNumber, 0);
      // With the origin at (3, -1) and a scale of 2, the offset is (1.5, -0.5).
      EXPECT_DOUBLE_EQ(r.shapeOffsetX, c.offsetX);
      EXPECT_DOUBLE_EQ(r.shapeOffsetY, c.offsetY);
      // A text made here has no stored range; it still has extents (its
      // measured box, one character of the default size), and they, not
      // the symbol's range, give the scale.
      OdGeExtents3d ext;
      ASSERT_TRUE(cell->getGeomExtents(ext) == eOk && ext.isValidExtents());
      const double side = std::max(ext.maxPoint().x - ext.minPoint().x, ext.maxPoint().y - ext.minPoint().y);
      // The larger side of the symbol's range is exactly 4, so a side above 4 makes sure that the
      // next check can tell the two sources apart.
      EXPECT_GT(side, 4.0);
      EXPECT_DOUBLE_EQ(r.shapeScale, side / 2.0 / 10000.0);
      // A text leaves both streams empty and takes no number, so the next geometric symbol still
      // becomes shape 1.
      EXPECT_EQ(builder.indexStream()->length(), 0u);
      EXPECT_EQ(builder.dataStream()->length(), 0u);
      EXPECT_EQ(builder.nextShapeNumber(), 1);
    }
    else
    {
      EXPECT_EQ(r.shapeFlags, OdDgLineStyleShapeFlags::kShape);
      EXPECT_EQ(r.shapeNumber, 1);
      EXPECT_TRUE(r.shapeText.isEmpty());
      EXPECT_DOUBLE_EQ(r.shapeScale, c.shapeScale);
      // One index entry takes 6 bytes: 2 for the number and 4 for the offset.
      EXPECT_EQ(builder.indexStream()->length(), 6u);
    }
    EXPECT_DOUBLE_EQ(r.length, 0.0);
    EXPECT_DOUBLE_EQ(r.shapeRotation, 0.0);
    // The record names no text style. The style is chosen when odDgLsMakeSymbolDash() copies the
    // record to a dash, as it depends on where the symbol comes from.
    EXPECT_TRUE(r.shapeStyle.isNull());
  }
}

TEST_F(LineStyleShapeFont, GeometricSymbolsAreNumberedAndIndexedInConversionOrder)
{
  ShapeFontBuilder builder;
  std::vector<OdSmartPtr<OdDgPointSymbolResource>> symbols;
  for (int i = 0; i < 3; ++i)
  {
    symbols.push_back(newSymbol());
    builder.addSymbol(lineCell({{0, 0, 10, 0}}).get(), *symbols.back(), true);
    EXPECT_EQ(symbols.back()->getShapeRecord()->shapeNumber, i + 1);
  }
  // A symbol converted before keeps its record and adds nothing.
  const auto first = symbols[0]->getShapeRecord();
  builder.addSymbol(lineCell({{0, 0, 5, 5}}).get(), *symbols[0], true);
  EXPECT_EQ(symbols[0]->getShapeRecord(), first);
  EXPECT_EQ(builder.nextShapeNumber(), 4);

  // Index: number, then the offset of the shape's bytes; each shape is the
  // empty name, the line at 127 units, pen up and the end.
  const std::vector<OdUInt8> shape = {0, 2, 8, 0, 0, 1, 8, 127, 0, 2, 0};
  // Each shape takes 11 bytes, so the offsets are 0, 11 and 22. Numbers and offsets are stored
  // with the low byte first.
  EXPECT_EQ(bytesOf(builder.indexStream()),
            (std::vector<OdUInt8>{1, 0, 0, 0, 0, 0, 2, 0, 11, 0, 0, 0, 3, 0, 22, 0, 0, 0}));
  std::vector<OdUInt8> data;
  for (int i = 0; i < 3; ++i)
    data.insert(data.end(), shape.begin(), shape.end());
  EXPECT_EQ(bytesOf(builder.dataStream()), data);

  // Turns the collected index and data into a font. The entries found below have to match the
  // streams checked above, so that shape 3 starts at 2 * 11 = 22.
  OdFontPtr font = builder.finish();
  ASSERT_FALSE(font.isNull());
  const auto* shx = dynamic_cast<const OdShxFont*>(font.get());
  ASSERT_NE(shx, nullptr);
  EXPECT_EQ(shx->entryCount(), 3u);
  ASSERT_NE(shx->findEntry(3), nullptr);
  EXPECT_EQ(shx->findEntry(3)->offset, 22u);
  EXPECT_EQ(shx->getFlags(), ShapeFontBuilder::kShapeFontKind);
  EXPECT_DOUBLE_EQ(shx->getAbove(), 127.0);
  EXPECT_DOUBLE_EQ(shx->getBelow(), 6.0);
  EXPECT_EQ(shx->modes(), 2);
  for (OdChar code : {1, 2, 3})
    EXPECT_TRUE(font->hasCharacter(code)) << int(code);
  // Number 4 is what the builder would have given out next, so it must not exist in the font.
  EXPECT_FALSE(font->hasCharacter(4));
  // A null cell, here on a builder that has already finished, has to end in an OdError.
  EXPECT_THROW(builder.addSymbol(nullptr, *newSymbol(), true), OdError);
}

// Five definitions go in, but only the two with a line cell may become characters. The text gets a
// record without a number, and the two whose handle finds no cell get no record at all.
TEST_F(LineStyleShapeFont, TheFileFontHoldsTheSymbolsWhoseCellTheDatabaseKnows)
{
  const OdDgElementId shape = addSymbolDefinition(lineCell({{0, 0, 4, 2}}).get());
  const OdDgElementId text = addSymbolDefinition(textCell("Q", OdGePoint2d(0, 0)).get());
  const OdDgElementId noCell = addSymbolDefinition(nullptr);
  OdDgLineStyleDefTableRecordImpl unknownImpl;
  unknownImpl.setResourceKind(OdDgLineStyleResource::kPointSymbol);
  // A handle that is set but belongs to no element of this database, in contrast to the handle 0
  // of the definition before it. It is written directly, because addSymbolDefinition() can only
  // take a handle from an existing cell.
  static_cast<OdDgPointSymbolResource*>(unknownImpl.resource())->setSymbolHandle(0x7FFFFFF0);
  const OdDgElementId unknown = lstest::addDefinition(*db, *definitions, unknownImpl);
  // Added last on purpose: it has to become shape 2, which proves that the text and the two
  // definitions without a cell leave no gap in the numbers.
  const OdDgElementId second = addSymbolDefinition(lineCell({{0, 0, 1, 1}}).get());

  OdFontPtr font = fileFont();
  ASSERT_FALSE(font.isNull());
  OdCharArray codes;
  EXPECT_EQ(font->getAvailableCharacters(codes), 2u);
  const auto* table = static_cast<const OdDgLineStyleDefTable*>(definitions.get());
  ASSERT_TRUE(table->findShapeRecord(shape));
  EXPECT_EQ(table->findShapeRecord(shape)->shapeNumber, 1);
  ASSERT_TRUE(table->findShapeRecord(text));
  EXPECT_EQ(table->findShapeRecord(text)->shapeText, OdString("Q"));
  EXPECT_FALSE(table->findShapeRecord(noCell));
  EXPECT_FALSE(table->findShapeRecord(unknown));
  ASSERT_TRUE(table->findShapeRecord(second));
  EXPECT_EQ(table->findShapeRecord(second)->shapeNumber, 2);

  // The styles are made once; the text style draws at 10000; the RSC style
  // has no font without an RSC map.
  OdDgLineStyleTablePtr styles = lineStyles();
  // fileFont() has already run initSymbolStyles(), so these ids come from the first call and the
  // call below is a repeat that must not replace them.
  const OdDgElementId ids[3] = {styles->textSymbolStyleId(), styles->fileShapeStyleId(), styles->rscShapeStyleId()};
  styles->initSymbolStyles();
  EXPECT_EQ(styles->textSymbolStyleId(), ids[0]);
  EXPECT_EQ(styles->fileShapeStyleId(), ids[1]);
  EXPECT_EQ(styles->rscShapeStyleId(), ids[2]);
  OdDgTextStyleTableRecordPtr textStyle = OdDgTextStyleTableRecord::cast(ids[0].openObject().get());
  ASSERT_FALSE(textStyle.isNull());
  EXPECT_DOUBLE_EQ(textStyle->getHeight(), 10000.0);
  EXPECT_DOUBLE_EQ(textStyle->getWidth(), 10000.0);
  OdDgElementPtr rsc = ids[2].openObject();
  ASSERT_NE(dynamic_cast<OdDgTextStyleTableRecordEx*>(rsc.get()), nullptr);
  EXPECT_TRUE(static_cast<OdDgTextStyleTableRecordEx*>(rsc.get())->getFont().isNull());

  // The file style hands its font over as loaded, drawing shape numbers.
  OdDgElementPtr file = ids[1].openObject();
  OdGiTextStyle gi;
  static_cast<OdDgTextStyleTableRecordEx*>(file.get())->getGiTextStyle(gi);
  EXPECT_TRUE(gi.isShape());
  EXPECT_TRUE(gi.isLoaded());
  // Compares pointers: the style passes on the very font object that fileFont() returned, not an
  // equal copy.
  EXPECT_EQ(gi.getFont().get(), font.get());
  // Drawn through the style, text style traits get the same: the shape
  // font made in memory, not a font of the font table.
  struct Keeper : OdGiDummySubEntityTraits, OdGiTextStyleTraits
  {
  } keeper;
  file->setAttributes(&keeper);
  EXPECT_TRUE(keeper.textStyle().isShape());
  EXPECT_TRUE(keeper.textStyle().isLoaded());
  EXPECT_EQ(keeper.textStyle().getFont().get(), font.get());
}

TEST_F(LineStyleShapeFont, FileSymbolsAreScaledByTheUnitsOfResolution)
{
  // Has to come before the font is made, because the factor goes into the stored shape scale. With
  // 10 units the 2 x 1 cell gives 2 / 1 / 10 = 0.2, the scale of 0 counting as 1.
  setUnitsPerStorage(10.0);
  const OdDgElementId id = addSymbolDefinition(lineCell({{0, 0, 2, 1}}).get(), 0.0);
  ASSERT_FALSE(fileFont().isNull());
  const auto* table = static_cast<const OdDgLineStyleDefTable*>(definitions.get());
  ASSERT_TRUE(table->findShapeRecord(id));
  EXPECT_DOUBLE_EQ(table->findShapeRecord(id)->shapeScale, 0.2);
}

// Checks that the dash's own offset, the record's and the placement's are summed. For the plain
// file shape, X is 1 + 0.5 + 4 = 5.5 and the scale 2 * 10 = 20; with master units the placement
// shrinks instead, so X is 1 + 0.5 + 0.4 = 1.9 and the scale stays 2.
TEST_F(LineStyleShapeFont, DashesTakeTheShapeAsTheirSymbolIsPlaced)
{
  setUnitsPerStorage(10.0);
  OdDgLineStyleTablePtr styles = lineStyles();
  struct Case
  {
    const char* name;
    bool text, fromRsc, masterUnits, upright;
    double offsetX, offsetY, scale;
    // Index into the expected ids below. Texts share one style whether they come from an RSC file
    // or the design file, while shapes have a separate one for each source.
    int style;             // 0 text, 1 file, 2 RSC
  } const cases[] = {
    // RSC symbols and master units divide the placement offset by k = 10
    // (for RSC symbols k is 1) and keep the record's scale.
    {"rsc shape", false, true, false, false, 4 + 0.5 + 1, 8 + 0.25, 2, 2},
    {"file shape, master units", false, false, true, false, 0.4 + 0.5 + 1, 0.8 + 0.25, 2, 1},
    {"file shape", false, false, false, true, 4 + 0.5 + 1, 8 + 0.25, 20, 1},
    {"rsc text", true, true, false, false, 4 + 0.5 + 1, 8 + 0.25, 2, 0},
    {"file text, upright", true, false, false, true, 4 + 0.5 + 1, 8 + 0.25, 20, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgPointSymbolResource> symbol = newSymbol();
    // The record is made by hand and not by a builder, so each field has a value of its own and a
    // mixed-up copy would show.
    auto record = std::make_shared<OdDgLineStyleSimpleDash>();
    record->shapeScale = 2.0;
    record->shapeOffsetX = 0.5;
    record->shapeOffsetY = 0.25;
    record->shapeRotation = 0.125;
    record->shapeFlags = c.text ? OdDgLineStyleShapeFlags::kText : OdDgLineStyleShapeFlags::kShape;
    record->shapeNumber = c.text ? 0 : 7;
    record->shapeText = c.text ? OdString("T") : OdString();
    ASSERT_TRUE(symbol->setShapeRecord(record));
    // A symbol takes a record only once. The second, empty record is refused, and the checks below
    // still find the values of the first.
    EXPECT_FALSE(symbol->setShapeRecord(std::make_shared<OdDgLineStyleSimpleDash>()));
    OdDgLinePointSymbolInfo placement;
    placement.setOffset(4.0, 8.0);
    placement.setRotation(1.5);
    // Bit 6 of the placement has to arrive at the dash as kUpright, added to the record's own
    // flag.
    placement.setFlagBit(6, c.upright);
    OdDgLineStyleSimpleDash dash;
    dash.length = 3.0;
    // A starting offset shows that the symbol's offsets are added to it and do not replace it. The
    // Y offset is left at its default of 0.
    dash.shapeOffsetX = 1.0;
    odDgLsMakeSymbolDash(*symbol, dash, db.get(), c.fromRsc, placement, c.masterUnits);
    EXPECT_DOUBLE_EQ(dash.length, 3.0);
    EXPECT_DOUBLE_EQ(dash.shapeOffsetX, c.offsetX);
    EXPECT_DOUBLE_EQ(dash.shapeOffsetY, c.offsetY);
    EXPECT_DOUBLE_EQ(dash.shapeScale, c.scale);
    EXPECT_NEAR(dash.shapeRotation, 1.625, 1e-12);
    EXPECT_EQ(dash.shapeFlags, OdUInt16(record->shapeFlags | (c.upright ? OdDgLineStyleShapeFlags::kUpright : 0)));
    EXPECT_EQ(dash.shapeNumber, record->shapeNumber);
    EXPECT_EQ(dash.shapeText, record->shapeText);
    // The test never calls initSymbolStyles() itself, and the ids are read after the dash has been
    // made. The null check below keeps two null ids from passing as a match.
    const OdDgElementId expected[3] = {styles->textSymbolStyleId(), styles->fileShapeStyleId(),
                                       styles->rscShapeStyleId()};
    EXPECT_FALSE(expected[c.style].isNull());
    EXPECT_EQ(dash.shapeStyle, expected[c.style]);
  }
  // Without a shape record the dash stays as it was.
  OdDgLineStyleSimpleDash dash;
  dash.length = 2.0;
  dash.shapeOffsetX = 0.5;
  odDgLsMakeSymbolDash(*newSymbol(), dash, db.get(), true, OdDgLinePointSymbolInfo(), false);
  EXPECT_DOUBLE_EQ(dash.length, 2.0);
  EXPECT_DOUBLE_EQ(dash.shapeOffsetX, 0.5);
  EXPECT_EQ(dash.shapeFlags, 0);
  EXPECT_TRUE(dash.shapeStyle.isNull());
  // This symbol has no record either, so a null database has to be refused even when there would
  // be nothing to copy.
  EXPECT_THROW(odDgLsMakeSymbolDash(*newSymbol(), dash, nullptr, true, OdDgLinePointSymbolInfo(), false), OdError);
}

// The text counts only if it is the sole member of a cell: a second member of another kind, a bare
// text element and a null pointer all give a null result, without an exception.
TEST_F(LineStyleShapeFont, TextSymbolsAreFoundOnlyAsTheOnlyTextOfACell)
{
  EXPECT_FALSE(odDgLsGetSymbolText(textCell("X", OdGePoint2d(0, 0)).get()).isNull());
  EXPECT_TRUE(odDgLsGetSymbolText(lineCell({{0, 0, 1, 0}}).get()).isNull());
  OdSmartPtr<OdDgCellHeader2d> two = textCell("X", OdGePoint2d(0, 0));
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  two->add(line.get());
  EXPECT_TRUE(odDgLsGetSymbolText(two.get()).isNull());
  // Not a cell: no symbol text even for a text itself.
  OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
  EXPECT_TRUE(odDgLsGetSymbolText(text.get()).isNull());
  EXPECT_TRUE(odDgLsGetSymbolText(nullptr).isNull());
}

namespace
{
// A line style of the file drawn from a line point on a two-stroke line
// code (dash 2, gap 1) whose one symbol (`symbolDef`, by handle) has the
// stroke placement `placement` on stroke 0.
OdDgLineStyleTableRecordPtr linePointStyle(OdDgDatabase& db, OdDgElement& definitions, const OdDgElementId& symbolDef,
                                           int placement, OdUInt32 unitsType, const char* name)
{
  OdDgLineStyleDefTableRecordImpl code;
  code.setResourceKind(OdDgLineStyleResource::kLineCode);
  // The strokes are added in drawing order, so the dash of length 2 is stroke 0, the one the
  // symbol is placed on.
  for (const auto& s : {std::make_pair(2.0, true), std::make_pair(1.0, false)})
  {
    OdDgLineCodeStrokeInfo stroke;
    stroke.setLength(s.first);
    stroke.setDash(s.second);
    static_cast<OdDgLineCodeResource*>(code.resource())->addStroke(stroke);
  }
  // The line code has to be in the database first, because the line point refers to it by handle.
  const OdDgElementId codeId = lstest::addDefinition(db, definitions, code);
  OdDgLineStyleDefTableRecordImpl point;
  point.setResourceKind(OdDgLineStyleResource::kLinePoint);
  auto* lp = static_cast<OdDgLinePointResource*>(point.resource());
  lp->setLineCodeType(kLsTypeLineCode);
  lp->setLineCodeHandle(codeId.getHandle());
  OdDgLinePointSymbolInfo symbol;
  symbol.setType(kLsTypePointSymbolV8);
  symbol.setHandle(symbolDef.getHandle());
  symbol.setStrokeNumber(0);
  symbol.setStrokePlacement(placement);
  // The offset of 0.25 shows up in the expected dash offsets, and bit 6 asks for an upright
  // symbol.
  symbol.setOffset(0.25, 0.0);
  symbol.setFlagBit(6, true);
  lp->addSymbol(symbol);
  const OdDgElementId pointId = lstest::addDefinition(db, definitions, point);
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
  style->setName(OdString(name));
  db.addElement(style.get(), 0);
  // The style joins the database and then the line style table before it is given its definition.
  EXPECT_EQ(db.getLineStyleTable(kDgOpenForWrite)->add(style.get()), eOk);
  style->setDefinitionId(pointId);
  // Marks the style as one of the file. The test over real files picks its styles by the same bit.
  style->setFlagBit0(true);
  style->setUnitsType(unitsType);
  return style;
}
} // namespace

TEST_F(LineStyleShapeFont, TheDashThatCarriesASymbolOfTheFileCarriesItsShape)
{
  // The cell is 4 x 2 and the symbol's scale 2, so the expected shape scale is 4 / 2 = 2. The
  // storage unit is 1 here, so the unit factor changes nothing.
  const OdDgElementId symbolDef = addSymbolDefinition(lineCell({{0, 0, 4, 2}}).get(), 2.0);
  // The dash of length 2 is split into halves of length 1, and the expected offsets fit a position
  // counted from the end of the carrying half. The end placement is then offset 0 of the second
  // half, the centre offset 0 of the first, and the origin offset -1 of the first; the placement's
  // 0.25 is added to each.
  struct Case
  {
    int placement;
    std::size_t carrier;
    double offsetX;        // the half's own offset, the placement's, the record's (0)
  } const cases[] = {
    {1, 0, -1.0 + 0.25, }, // origin: the first half, moved back by its length
    {2, 1, 0.25},          // end: the second half
    {3, 0, 0.25},          // centre: the first half
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.placement);
    // All three styles go into the same table of one database, hence a separate name for each
    // placement.
    OdDgLineStyleTableRecordPtr style =
        linePointStyle(*db, *definitions, symbolDef, c.placement, 0, c.placement == 1 ? "A" : c.placement == 2 ? "B" : "C");
    ASSERT_TRUE(style->buildSimpleDashes());
    const std::vector<OdDgLineStyleSimpleDash>& dashes = style->simpleDashes();
    // Two halves of the dash and the gap. The indexes in the cases rely on this order, so a wrong
    // count ends the test.
    ASSERT_EQ(dashes.size(), 3u);
    for (std::size_t i = 0; i < dashes.size(); ++i)
    {
      const OdDgLineStyleSimpleDash& d = dashes[i];
      if (i != c.carrier)
      {
        // The symbol must not be repeated: the other half and the gap carry neither shape flags
        // nor a style.
        EXPECT_EQ(d.shapeFlags, 0) << i;
        EXPECT_TRUE(d.shapeStyle.isNull()) << i;
        continue;
      }
      EXPECT_TRUE(d.carriesSymbol);
      // A shape of the file font, kept upright by the placement's bit 6.
      EXPECT_EQ(d.shapeFlags, OdDgLineStyleShapeFlags::kShape | OdDgLineStyleShapeFlags::kUpright);
      // The number stays 1 in all three rounds, as the styles share the one symbol definition.
      EXPECT_EQ(d.shapeNumber, 1);
      EXPECT_DOUBLE_EQ(d.shapeScale, 4.0 / 2.0);
      EXPECT_DOUBLE_EQ(d.shapeOffsetX, c.offsetX);
      EXPECT_EQ(d.shapeStyle, lineStyles()->fileShapeStyleId());
    }
  }
}

// Holds for any set of test files, so it checks relations between records, font and dashes instead
// of fixed values. It is outside the fixture and therefore has to register the font classes and
// load the module itself.
TEST(LineStyleShapeFontFiles, PointSymbolsOfRealFilesBecomeOneShapeEach)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  odShxInitFontClasses();
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Totals over all databases, for the printed summary and the last check.
  int symbols = 0, shapes = 0, texts = 0, carried = 0;
  // A failed ASSERT inside the lambda leaves only the lambda, so the font classes are still
  // unregistered at the end.
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    OdDgLineStyleDefTablePtr table = db->getLineStyleDefTable();
    OdDgLineStyleTablePtr styles = db->getLineStyleTable();
    if (table.isNull() || styles.isNull())
      return;
    styles->initSymbolStyles();
    OdDgElementPtr fileStyle = styles->fileShapeStyleId().openObject();
    const auto* ex = dynamic_cast<const OdDgTextStyleTableRecordEx*>(fileStyle.get());
    ASSERT_NE(ex, nullptr);
    // Required even for a database without point symbols; its font then simply has no characters.
    ASSERT_FALSE(ex->getFont().isNull());
    OdCharArray codes;
    const OdUInt32 fontShapes = ex->getFont()->getAvailableCharacters(codes);
    // Kept per database, because the shape numbers start at 1 in each one.
    std::set<OdUInt16> numbers;
    for (const OdDgElementId& id : table->childIds())
    {
      // An erased id gives a null record and is skipped without being opened.
      OdDgLineStyleDefTableRecordPtr def =
          id.isErased() ? OdDgLineStyleDefTableRecordPtr() : OdDgLineStyleDefTableRecord::cast(id.openObject().get());
      if (def.isNull() || def->getResourceKind() != OdDgLineStyleResource::kPointSymbol)
        continue;
      // Counted before the assertions below, so a symbol that fails them is missing from shapes
      // and texts and also upsets the final sum.
      ++symbols;
      const auto record = table->findShapeRecord(id);
      ASSERT_TRUE(record);
      if (record->shapeFlags == OdDgLineStyleShapeFlags::kText)
      {
        ++texts;
        EXPECT_FALSE(record->shapeText.isEmpty());
        EXPECT_EQ(record->shapeNumber, 0);
        continue;
      }
      ASSERT_EQ(record->shapeFlags, OdDgLineStyleShapeFlags::kShape);
      // insert() reports false for a number already in the set, which would mean two symbols
      // sharing one shape.
      EXPECT_TRUE(numbers.insert(record->shapeNumber).second) << record->shapeNumber;
      EXPECT_TRUE(ex->getFont()->hasCharacter(record->shapeNumber));
      EXPECT_TRUE(std::isfinite(record->shapeScale));
      EXPECT_GE(record->shapeScale, 0.0);
      ++shapes;
    }
    // The font holds the shapes 1 to n, one per geometric symbol.
    EXPECT_EQ(fontShapes, numbers.size());
    // With n distinct numbers, a lowest of 1 and a highest of n leave no room for gaps: {1, 3} has
    // size 2 but ends at 3 and fails. An empty set has no first element to read.
    if (!numbers.empty())
    {
      EXPECT_EQ(*numbers.begin(), 1);
      EXPECT_EQ(*numbers.rbegin(), numbers.size());
    }
    // Styles of the file whose dashes carry a symbol carry its shape.
    for (const OdDgElementId& id : styles->childIds())
    {
      OdDgLineStyleTableRecordPtr style =
          id.isErased() ? OdDgLineStyleTableRecordPtr() : OdDgLineStyleTableRecord::cast(id.openObject().get());
      // The bit is tested first, so dashes are built only for styles of the file. A style whose
      // dashes can't be built is passed over, not counted as a failure.
      if (style.isNull() || !style->getFlagBit0() || !style->buildSimpleDashes())
        continue;
      for (const OdDgLineStyleSimpleDash& d : style->simpleDashes())
        if (d.carriesSymbol && d.shapeFlags != 0)
        {
          ++carried;
          EXPECT_FALSE(d.shapeStyle.isNull());
        }
    }
  });
  odShxUninitFontClasses();
  std::printf("point symbols %d: shapes %d, texts %d; dashes carrying a shape %d\n", symbols, shapes, texts, carried);
  // Every point symbol has to end up as either a shape or a text.
  if (symbols > 0)
    EXPECT_EQ(shapes + texts, symbols);
}
