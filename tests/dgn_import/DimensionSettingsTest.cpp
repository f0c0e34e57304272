// The shared pieces of the dimension import and the settings a DGN
// dimension hands to its drawing dimension: accuracy codes, terminator
// blocks, the "*D" block, the text override and the variable overrides of
// small DGN dimensions made here.
#include <gtest/gtest.h>

#include <cmath>

#include "../dgn_testkit/DgModelUnits.h"
#include "CellsFixtures.h"
#include "OdDbSymbolTableRecord.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgLinearElements.h"
#include "tables/DgTables.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimRotation.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionExportPE.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionTextItem.h"
#include "linkages/DgAssociations.h"
#include "dimensions/DgDimensionValues.h"
#include "elements/DgUnitDefinition.h"
#include "dimensions/DgnDimensionImport.h"
#include "importer/DgnProperties.h"
#include "text/DgTextTableClasses.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Pairs a small DGN dimension with a drawing: linear() makes the source in the model, settle()
// runs the import on it and returns the result, and the other methods prepare or read what lies
// between. The model, the drawing, its space and the importer are not declared here but come from
// the base fixture.
class DimensionSettings : public cellstest::CellFixture
{
protected:
  // A linear dimension of the model from (0, 0) to (10, 0) with text size
  // 1, the geometry distances given and the flag word given.
  OdSmartPtr<OdDgDimension> linear(OdUInt32 flagWord = 0, OdUInt32 accuracy = 130)
  {
    OdSmartPtr<OdDgDimension> dim = OdDgDimSizeArrow::createObject();
    // The record is taken, changed and put back with setDimensionRecord. The result is checked
    // because a refused record would leave the dimension without the text size the tests count on.
    EDimension r = dim->dimensionRecord();
    EDimensionFixedPart& f = r.fixedPartForChange();
    f.textHeight = 1.0;
    f.textWidth = 1.0;
    // The code sits above the low eight bits of the field, which stay 0: 130 is stored as 130 *
    // 256 = 33280.
    f.accuracy = accuracy << 8;
    EXPECT_EQ(dim->setDimensionRecord(r), eOk);
    OdDgDimPoint p;
    p.setPoint(OdGePoint3d(0, 0, 0));
    dim->appendPoint(p);
    p.setPoint(OdGePoint3d(10, 0, 0));
    // Set on the second point only. The 2 agrees with the y = 2 of the places that settle() passes
    // for this dimension.
    p.setOffset(2.0);
    dim->appendPoint(p);
    // Tests pass single bits here to turn one feature on, such as 1u << 18 for underlined text.
    dim->setFlagWord(flagWord);
    model->addElement(dim.get());
    return dim;
  }

  // Returns a new rotated dimension that has taken the settings of points 0 and 1 of `dim`. It is
  // appended to the drawing before the import so that it can hold ids of that drawing's records.
  // Calling it again for the same `dim` gives a separate result, which lets a test change the
  // dimension in between.
  OdSmartPtr<OdDbRotatedDimension> settle(OdDgDimension* dim, bool noTextTemplates = false)
  {
    OdSmartPtr<OdDbRotatedDimension> db = OdDbRotatedDimension::createObject();
    space->appendOdDbEntity(db.get());
    importDimensionSettings(dim, OdGeVector3d::kZAxis, 1, dim->getPoint(0), dim->getPoint(1), OdGePoint3d(0, 2, 0),
                            OdGePoint3d(10, 2, 0), OdGePoint3d(0, 2, 0), OdGeVector3d::kXAxis, true, true, true,
                            noTextTemplates, db.get(), drawing.get(), 1);
    return db;
  }

  // Gives an empty string if no block record opens for the id, so a wrong id fails as a name
  // comparison and not through a null pointer.
  OdString blockName(const OdDbObjectId& id)
  {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(id.openObject().get());
    return block.isNull() ? OdString() : block->getName();
  }

  // Puts an empty block into the drawing, which is enough where a test only compares ids. The name
  // is set before the record is added, as the table files its records by name.
  OdDbObjectId addBlock(const OdString& name)
  {
    OdDbBlockTablePtr blocks = OdDbBlockTable::cast(drawing->getBlockTableId().openObject(OdDb::kForWrite).get());
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return blocks->add(block.get());
  }

  // Attaches a new terminators option and returns the one the dimension then reports. The callers
  // change that and pass it to setOption again; keep this second step when adding a test.
  OdSmartPtr<OdDgDimOptionTerminators> terminatorsOf(OdDgDimension* dim)
  {
    OdSmartPtr<OdDgDimOptionTerminators> t = OdDgDimOptionTerminators::cast(
        OdDgDimOption::createObject(OdDgDimOption::kTerminators).get());
    EXPECT_FALSE(t.isNull());
    dim->setOption(t.get());
    return OdDgDimOptionTerminators::cast(dim->getOption(OdDgDimOption::kTerminators).get());
  }
};
} // namespace

// Where 128 is part of the code, the remaining bit gives the decimals by its place: 129 is 128 + 1
// for 1, 132 is 128 + 4 for 3 and 192 is 128 + 64 for 7, while 128 alone gives 8. Fractions count
// bits likewise, 1 for 1, 16 for 5 and 32 for 6. Codes that fit no pattern, such as 3, 72 and 255,
// end as format 2 with precision 0.
TEST(DimensionCodes, AccuracyCodesGiveTheUnitFormatAndPrecision)
{
  struct Case
  {
    OdUInt32 code, format, precision;
  } cases[] = {{132, 2, 3}, {16, 5, 5}, {3, 2, 0},  {1, 5, 1},   {32, 5, 6},   {64, 1, 1},
               {71, 1, 8},  {128, 2, 8}, {129, 2, 1}, {192, 2, 7}, {72, 2, 0}, {255, 2, 0}};
  for (const Case& c : cases)
  {
    // No case expects 99, so an output the function leaves unwritten is noticed.
    OdUInt32 format = 99, precision = 99;
    convertDimAccuracy(c.code, format, precision);
    EXPECT_EQ(format, c.format) << c.code;
    EXPECT_EQ(precision, c.precision) << c.code;
  }
}

// "%%c" is the drawing text code of the diameter sign. Codes without a prefix, here 0 and 3, give
// an empty string and no error.
TEST(DimensionCodes, SymbolCodesGiveTheirPrefixes)
{
  EXPECT_EQ(getDimSymbolPrefix(1), OdString(L"%%c"));
  EXPECT_EQ(getDimSymbolPrefix(2), OdString(L"R"));
  EXPECT_EQ(getDimSymbolPrefix(4), OdString(L"SR"));
  EXPECT_EQ(getDimSymbolPrefix(5), OdString(L"S%%c"));
  EXPECT_TRUE(getDimSymbolPrefix(3).isEmpty());
  EXPECT_TRUE(getDimSymbolPrefix(0).isEmpty());
}

TEST_F(DimensionSettings, DefaultTerminatorsAreTheStandardArrowheadsAtTheirSizes)
{
  OdSmartPtr<OdDgDimension> dim = linear();
  struct Case
  {
    OdUInt32 selector, arrowHead;
    const wchar_t* name; // null: the drawing's default arrowhead
    double factor;
  } cases[] = {{0, 0, L"_NONE", 1.0},     {1, 0, L"_OPEN", 1.0},    {1, 1, L"_CLOSEDBLANK", 1.0},
               {1, 2, nullptr, 1.0},      {2, 1, L"_OBLIQUE", 1.0}, {3, 0, L"_ORIGIN", 0.7},
               {4, 2, L"_DOT", 0.2},      {4, 0, L"_ORIGIN", 0.2},  {4, 1, L"_ORIGIN", 0.2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "selector " << c.selector << " kind " << c.arrowHead);
    // Set afresh for each case, because the call multiplies it in place.
    double size = 2.0;
    const OdDbObjectId block = getTerminatorArrowBlock(c.selector, c.arrowHead, dim.get(), drawing.get(), size, 1.0);
    if (c.name)
      EXPECT_EQ(blockName(block), OdString(c.name));
    else
      EXPECT_TRUE(block.isNull());
    EXPECT_NEAR(size, 2.0 * c.factor, 1e-12);
  }
  // Each standard block is made once.
  double size = 1.0;
  // The second call passes no dimension, which the default blocks do not need. Both calls shrink
  // `size`, but only the two ids are compared.
  EXPECT_EQ(getTerminatorArrowBlock(4, 2, dim.get(), drawing.get(), size, 1.0),
            getTerminatorArrowBlock(4, 2, nullptr, drawing.get(), size, 1.0));
}

TEST_F(DimensionSettings, SymbolTerminatorsBecomeOneGlyphBlockPerDrawing)
{
  OdSmartPtr<OdDgDimension> dim = linear();
  OdSmartPtr<OdDgDimOptionTerminators> t = terminatorsOf(dim.get());
  ASSERT_FALSE(t.isNull());
  // Slot 0 of the option serves selector 1: the slot is one below the selector given to
  // getTerminatorArrowBlock. Style 1 asks for a character of a font, here character 65, the "A"
  // found in the block below.
  t->setTerminatorStyle(0, 1);
  t->setTerminatorSymbol(0, 0, 65);
  dim->setOption(t.get());
  bool trueType = false;
  const OdString font = getFontNameAndKind(dgn.get(), 0, trueType);
  double size = 1.5;
  const OdDbObjectId glyph = getTerminatorArrowBlock(1, 0, dim.get(), drawing.get(), size, 1.0);
  // Font name and character code together make the block name, so the same symbol on another
  // dimension leads to the same block.
  EXPECT_EQ(blockName(glyph), font + OdString(L"65"));
  // A symbol leaves the arrow size as it was, unlike the default blocks with a factor of their
  // own.
  EXPECT_DOUBLE_EQ(size, 1.5);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(glyph.openObject().get());
  ASSERT_FALSE(block.isNull());
  const std::vector<OdDbEntityPtr> entities = entitiesOf(block.get());
  ASSERT_EQ(entities.size(), 1u);
  const OdDbText* text = dynamic_cast<const OdDbText*>(entities[0].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textString(), OdString(L"A"));
  // At height 1 the glyph is a unit drawing and the arrow size of the dimension alone scales it.
  // Right and middle alignment puts the character to the left of its alignment point and centres
  // it in height.
  EXPECT_DOUBLE_EQ(text->height(), 1.0);
  EXPECT_EQ(text->horizontalMode(), OdDb::kTextRight);
  EXPECT_EQ(text->verticalMode(), OdDb::kTextVertMid);
  // A second dimension with the same symbol reuses the block.
  OdSmartPtr<OdDgDimension> other = linear();
  OdSmartPtr<OdDgDimOptionTerminators> t2 = terminatorsOf(other.get());
  t2->setTerminatorStyle(0, 1);
  t2->setTerminatorSymbol(0, 0, 65);
  other->setOption(t2.get());
  EXPECT_EQ(getTerminatorArrowBlock(1, 0, other.get(), drawing.get(), size, 1.0), glyph);
}

TEST_F(DimensionSettings, CellTerminatorsTakeTheImportedBlockAndItsScale)
{
  // A definition 4 units wide and 2 high, imported as a block.
  OdDgSharedCellDefinitionPtr definition = OdDgSharedCellDefinition::createObject();
  // The definition needs its element id first: the option stores its handle, and the importer
  // files the imported block under the id.
  dgn->addElement(definition.get(), 0x7000);
  definition->setName(L"ARROW");
  OdDgSharedCellDefinitionTablePtr table = dgn->getSharedCellDefinitionTable(kDgOpenForWrite);
  table->add(definition.get());
  OdSmartPtr<OdDgLine3d> stroke = OdDgLine3d::createObject();
  stroke->setStartPoint(OdGePoint3d(0, 0, 0));
  stroke->setEndPoint(OdGePoint3d(4, 2, 0));
  definition->add(stroke.get());
  // The factor brings the cell to a width of one: 1 / 4 = 0.25 for the 4 x 2 extents of the
  // stroke. An id that leads to no cell gives 1.0, whatever the second argument is.
  EXPECT_NEAR(getCellTerminatorScale(definition->elementId(), 1.0), 0.25, 1e-12);
  EXPECT_DOUBLE_EQ(getCellTerminatorScale(OdDgElementId(), 3.0), 1.0);

  OdSmartPtr<OdDgDimension> dim = linear();
  OdSmartPtr<OdDgDimOptionTerminators> t = terminatorsOf(dim.get());
  // Slots 1 and 2 name the same cell in two styles, so both lead to the same block and differ only
  // in the rule for its size.
  t->setTerminatorStyle(1, 2);
  t->setTerminatorCellId(1, definition->elementId().getHandle());
  t->setTerminatorStyle(2, 3);
  t->setTerminatorCellId(2, definition->elementId().getHandle());
  t->setScale(3.0);
  dim->setOption(t.get());
  // Not imported as a block: the slot's own default.
  double size = 1.0;
  // The option names a cell, but the importer has no block for it yet, so the call falls back to
  // the same block as without an option. For selector 3 this includes the factor 0.7.
  EXPECT_EQ(blockName(getTerminatorArrowBlock(2, 0, dim.get(), drawing.get(), size, 1.0)), OdString(L"_OBLIQUE"));
  size = 1.0;
  EXPECT_EQ(blockName(getTerminatorArrowBlock(3, 0, dim.get(), drawing.get(), size, 1.0)), OdString(L"_ORIGIN"));
  EXPECT_NEAR(size, 0.7, 1e-12);

  const OdDbObjectId block = addBlock(L"ARROW");
  OdDgnImportPathData record;
  record.objectIds.append(block);
  // From here on the definition counts as imported and the calls made above find the block.
  importer.setImportedPath(definition->elementId(), record);
  size = 1.0;
  // Style 2 sizes by the extents of the cell, 1 * 0.25.
  EXPECT_EQ(getTerminatorArrowBlock(2, 0, dim.get(), drawing.get(), size, 1.0), block);
  EXPECT_NEAR(size, 0.25, 1e-12);
  size = 1.0;
  // Style 3 takes the option's scale and the last argument, 1 * 3.0 * 0.5 = 1.5; the extents of
  // the cell play no part.
  EXPECT_EQ(getTerminatorArrowBlock(3, 0, dim.get(), drawing.get(), size, 0.5), block);
  EXPECT_NEAR(size, 1.5, 1e-12);
}

// The four fields get four different numbers, so a result tells which field it came from.
TEST_F(DimensionSettings, TemplateFieldsChooseTheTerminatorsOfBothEnds)
{
  OdSmartPtr<OdDgDimension> dim = linear();
  OdSmartPtr<OdDgDimensionExportPE> pe(dim->isA()->getX(OdDgDimensionExportPE::desc()));
  ASSERT_FALSE(pe.isNull());
  pe->setFirstTerminator(dim.get(), 3);
  pe->setLeftTerminator(dim.get(), 1);
  pe->setRightTerminator(dim.get(), 2);
  pe->setJointTerminator(dim.get(), 4);
  // The start of the dimension takes the first terminator (3) if asked for, otherwise the joint
  // one (4). The end takes the right one (2) unless it is to be cleared to 0. The left one (1)
  // appears in no row as long as the others are set.
  struct Case
  {
    bool useFirst, clearSecond;
    OdUInt32 first, second;
  } cases[] = {{true, false, 3, 2}, {false, false, 4, 2}, {true, true, 3, 0}, {false, true, 4, 0}};
  for (const Case& c : cases)
  {
    OdUInt32 first = 9, second = 9;
    getDimTerminators(dim.get(), c.useFirst, c.clearSecond, first, second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
  // Without joint and first terminators the template's own ends stay.
  pe->setFirstTerminator(dim.get(), 0);
  pe->setJointTerminator(dim.get(), 0);
  OdUInt32 first = 9, second = 9;
  // The same two switches gave 3 and 0 above. With neither a first nor a joint terminator they
  // have no effect, and the left and right fields come out as they are.
  getDimTerminators(dim.get(), true, true, first, second);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
}

TEST_F(DimensionSettings, TheViewOptionGivesTheRotationInTheDimensionsForm)
{
  OdSmartPtr<OdDgDimension> dim = linear();
  OdDgDimRotation rotation;
  // Without a view option the rotation is the identity and not an error.
  getDimensionViewRotation(dim.get(), rotation);
  EXPECT_TRUE(rotation.getMatrix().isEqualTo(OdGeMatrix3d::kIdentity));
  OdSmartPtr<OdDgDimOptionView> view =
      OdDgDimOptionView::cast(OdDgDimOption::createObject(OdDgDimOption::kView).get());
  ASSERT_FALSE(view.isNull());
  // A quarter turn as a 2 x 2 matrix, column by column: (0, 1), (-1, 0).
  view->setRotation3d(0.0, 1.0, -1.0, 0.0);
  dim->setOption(view.get());
  getDimensionViewRotation(dim.get(), rotation);
  const OdGeVector3d x = rotation.rotateVector(OdGeVector3d::kXAxis);
  EXPECT_NEAR(x.x, 0.0, 1e-12);
  // Only the axis is fixed: x has to land on y in either direction, which is why the absolute
  // value is compared.
  EXPECT_NEAR(std::fabs(x.y), 1.0, 1e-12);
}

// The base case for the tests below: no flags, no options, and the accuracy code 130 that linear()
// uses by default.
TEST_F(DimensionSettings, ALinearDimensionWithPlainUnitsShowsTheValueAlone)
{
  OdSmartPtr<OdDgDimension> dim = linear();
  OdSmartPtr<OdDbRotatedDimension> db = settle(dim.get());
  EXPECT_EQ(db->dimpost(), OdString(L"<>"));
  EXPECT_TRUE(db->dimmzs().isEmpty());
  // Code 130 is 128 + 2 and gives two decimals in the decimal format.
  EXPECT_EQ(db->dimdec(), 2);
  EXPECT_EQ(db->dimlunit(), 2);
  // The separator is held as a character code; 46 is the full stop.
  EXPECT_EQ(db->dimdsep(), 46);
  EXPECT_EQ(db->dimzin(), 12);
  EXPECT_FALSE(db->dimalt());
  EXPECT_FALSE(db->dimtol());
  EXPECT_DOUBLE_EQ(db->dimtxt(), 1.0);
  // A tick size other than 0 would draw strokes in place of arrow blocks, and dimsah is what lets
  // the two ends have different ones.
  EXPECT_EQ(db->dimtsz(), 0.0);
  EXPECT_TRUE(db->dimsah());
  EXPECT_EQ(db->dimsoxd(), true);
  EXPECT_FALSE(db->dimtxsty().isNull());
  // The text override stays empty when there is nothing of the dimension's own to say; the "<>" in
  // dimpost then shows the measured value.
  EXPECT_TRUE(db->dimensionText().isEmpty());
  // The factor has to be stored on the dimension itself. Reading dimlfac would not tell an
  // override from a value of the dimension style.
  EXPECT_TRUE(db->hasDimVarOverride(144)); // DIMLFAC
  // No text templates asked for: both stay empty.
  OdSmartPtr<OdDbRotatedDimension> bare = settle(dim.get(), true);
  EXPECT_TRUE(bare->dimpost().isEmpty());
}

// Follows three codes of the conversion table through the whole import, starting from the
// dimension record that linear() fills.
TEST_F(DimensionSettings, AccuracyCodesOfTheDimensionReachItsDecimals)
{
  struct Case
  {
    OdUInt32 code;
    int lunit, dec;
  } cases[] = {{132, 2, 3}, {16, 5, 5}, {3, 2, 0}};
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgDimension> dim = linear(0, c.code);
    OdSmartPtr<OdDbRotatedDimension> db = settle(dim.get());
    EXPECT_EQ(db->dimlunit(), c.lunit) << c.code;
    EXPECT_EQ(db->dimdec(), c.dec) << c.code;
  }
}

TEST_F(DimensionSettings, BoxedOrCapsuleTextHalvesTheGapBelowTheLine)
{
  struct Case
  {
    OdUInt32 flags;
    double factor;
  } cases[] = {{0, 1.0}, {1u << 1, -0.5}, {1u << 2, -0.5}, {(1u << 1) | (1u << 2), -0.5}};
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgDimension> dim = linear(c.flags);
    OdDgDimGeometrySettings g;
    dim->getDimGeometry(g);
    g.setTextMargin(0.4);
    // The settings were read first and are put back whole, so only the margin differs from the
    // dimension's own values.
    dim->setDimGeometry(g);
    OdSmartPtr<OdDbRotatedDimension> db = settle(dim.get());
    EXPECT_NEAR(db->dimgap(), 0.4 * c.factor, 1e-12) << c.flags;
  }
}

// All cases carry the same tolerance flag in linear(), so the one that ends without a tolerance
// does so because of its text width alone.
TEST_F(DimensionSettings, ToleranceNeedsItsTextSizeAndKeepsStackedEqualValuesApart)
{
  // A drawing dimension shows equal limits as a single plus/minus value. Two stacked equal values
  // are kept apart by taking 1e-9 off the lower one, so 0.1 becomes 0.099999999; values side by
  // side or already different are left as they are.
  struct Case
  {
    const char* what;
    double width, lower, upper;
    bool stack, on;
    double dimtm;
  } cases[] = {
    {"equal stacked", 0.5, 0.1, 0.1, true, true, 0.1 - 1e-9},
    {"equal side by side", 0.5, 0.1, 0.1, false, true, 0.1},
    {"different", 0.5, 0.2, 0.1, true, true, 0.2},
    {"no text width", 0.0, 0.1, 0.1, true, false, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgDimension> dim = linear(1u << 7);
    OdSmartPtr<OdDgDimOptionTolerance> t =
        OdDgDimOptionTolerance::cast(OdDgDimOption::createObject(OdDgDimOption::kTolerance).get());
    ASSERT_FALSE(t.isNull());
    // Values 0 and 1 are the width and height of the tolerance text, 2 and 3 the lower and upper
    // limit.
    t->setValue(0, c.width);
    t->setValue(1, 0.5);
    t->setValue(2, c.lower);
    t->setValue(3, c.upper);
    t->setFlags(c.stack ? 1 : 0);
    dim->setOption(t.get());
    OdSmartPtr<OdDbRotatedDimension> db = settle(dim.get());
    EXPECT_EQ(db->dimtol(), c.on);
    if (!c.on)
      continue;
    // The allowance of 1e-15 is far below the shift of 1e-9, so the stacked and the side by side
    // case cannot pass for each other.
    EXPECT_NEAR(db->dimtm(), c.dimtm, 1e-15);
    EXPECT_DOUBLE_EQ(db->dimtp(), c.upper);
    EXPECT_EQ(db->dimtolj(), 1);
    // The tolerance text of 0.5 against the text size 1 from linear().
    EXPECT_DOUBLE_EQ(db->dimtfac(), 0.5);
    EXPECT_EQ(db->dimtzin(), 8);
  }
}

// Needs three things together: the flag bit for the secondary value, its accuracy code and a
// secondary units option.
TEST_F(DimensionSettings, SecondaryFractionsUseTheAlternateFractionForm)
{
  OdSmartPtr<OdDgDimension> dim = linear(1u << 6);
  OdDgDimTextFormatData format;
  dim->getDimTextFormat(format);
  format.setSecondaryAccuracy(8);
  dim->setDimTextFormat(format);
  OdSmartPtr<OdDgDimOptionUnits> units =
      OdDgDimOptionUnits::cast(OdDgDimOption::createObject(OdDgDimOption::kSecondaryUnits).get());
  ASSERT_FALSE(units.isNull());
  dim->setOption(units.get());
  OdSmartPtr<OdDbRotatedDimension> db = settle(dim.get());
  EXPECT_TRUE(db->dimalt());
  // Fractions have their own number among the alternate units, 7, where the primary unit gives 5
  // for them. Code 8 is the fourth bit and gives precision 4.
  EXPECT_EQ(db->dimaltu(), 7);
  EXPECT_EQ(db->dimaltd(), 4);
  EXPECT_EQ(db->dimapost(), OdString(L"[]"));
  // The "\X" sends what follows it below the dimension line, so the alternate value stands under
  // the primary one.
  EXPECT_EQ(db->dimpost(), OdString(L"<>\\X"));
}

TEST_F(DimensionSettings, UnderlinedTextWithoutItemsOrPointTextsIsTheUnderlinedValue)
{
  const OdCmColor color(OdCmEntityColor::kByLayer);
  OdSmartPtr<OdDgDimension> plain = linear();
  // An empty override leaves the text to the measured value, so plain dimensions stay associative.
  EXPECT_TRUE(buildDimensionTextOverride(plain->getPoint(1), plain.get(), 0, color, 0, 1.0, 1.0).isEmpty());
  OdSmartPtr<OdDgDimension> underlined = linear(1u << 18);
  EXPECT_EQ(buildDimensionTextOverride(underlined->getPoint(1), underlined.get(), 0, color, 0, 1.0, 1.0),
            OdString(L"\\L<>"));
  // Point texts: "*" stands for the value, the secondary text follows.
  OdDgDimPoint p = plain->getPoint(1);
  // Only the first text with a star gets the value: "* mm" becomes "<> mm", and the star of the
  // secondary "(*)" then stays a plain character.
  p.setPrimaryText(L"* mm");
  p.setSecondaryText(L"(*)");
  EXPECT_EQ(buildDimensionTextOverride(p, plain.get(), 0, color, 0, 1.0, 1.0), OdString(L"<> mm\\X(*)"));
  // Underlined, the point texts are underlined too.
  OdDgDimPoint u = underlined->getPoint(1);
  // The underline code is written once in front of the whole text and needs no repeat at the value
  // inside it.
  u.setPrimaryText(L"R*");
  EXPECT_EQ(buildDimensionTextOverride(u, underlined.get(), 0, color, 0, 1.0, 1.0), OdString(L"\\LR<>"));
  OdDgDimPoint q = plain->getPoint(1);
  // With no primary text the star of the secondary one stands for the value, and the "\X" is still
  // written before it.
  q.setSecondaryText(L"* in");
  EXPECT_EQ(buildDimensionTextOverride(q, plain.get(), 0, color, 0, 1.0, 1.0), OdString(L"\\X<> in"));
}

TEST_F(DimensionSettings, TheDimensionBlockHoldsTheDgnGraphicsUnlessDimensionsAreRecomputed)
{
  OdSmartPtr<OdDgDimension> dim = linear();
  OdSmartPtr<OdDbRotatedDimension> db = OdDbRotatedDimension::createObject();
  space->appendOdDbEntity(db.get());
  // The setting is changed on the fixture's importer between two calls with the same arguments, so
  // the different result can only come from it.
  importer.propertyRecord().recomputeDimensionsAfterImport = true;
  setDimensionBlockFromElement(dim.get(), 0, OdGeVector3d::kZAxis, db.get(), drawing.get());
  EXPECT_TRUE(db->dimBlockId().isNull());
  importer.propertyRecord().recomputeDimensionsAfterImport = false;
  setDimensionBlockFromElement(dim.get(), 0, OdGeVector3d::kZAxis, db.get(), drawing.get());
  const OdDbObjectId block = db->dimBlockId();
  ASSERT_FALSE(block.isNull());
  // Marks the block as belonging to this one dimension, which fits the separate block demanded for
  // the second dimension below.
  EXPECT_TRUE(db->isSingleDimBlockReference());
  EXPECT_EQ(blockName(block).left(2), OdString(L"*D"));
  OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.openObject().get());
  EXPECT_FALSE(entitiesOf(record.get()).empty());
  // A second dimension gets a block of its own.
  OdSmartPtr<OdDbRotatedDimension> other = OdDbRotatedDimension::createObject();
  space->appendOdDbEntity(other.get());
  // The same DGN dimension is used again, so even identical graphics are not shared between two
  // drawing dimensions.
  setDimensionBlockFromElement(dim.get(), 0, OdGeVector3d::kZAxis, other.get(), drawing.get());
  EXPECT_NE(other->dimBlockId(), block);
  // Nothing without either dimension.
  EXPECT_NO_THROW(setDimensionBlockFromElement(nullptr, 0, OdGeVector3d::kZAxis, db.get(), drawing.get()));
  EXPECT_NO_THROW(setDimensionBlockFromElement(dim.get(), 0, OdGeVector3d::kZAxis, nullptr, drawing.get()));
}

TEST_F(DimensionSettings, APointOnTheAngularArcIsAThirdInFromOneEnd)
{
  OdGeVector3d middle;
  // The arc runs from 0 to 90 degrees. A third of it is 30 degrees, which gives cos 30 for x and
  // 0.5 for y, while `middle` is the direction at 45 degrees with sqrt(0.5) for both.
  const OdGePoint3d p = getAngularArcPoint(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 0),
                                           OdGeVector3d::kZAxis, 1, nullptr, middle);
  EXPECT_NEAR(p.x, std::cos(3.14159265358979323846 / 6.0), 1e-12);
  EXPECT_NEAR(p.y, 0.5, 1e-12);
  EXPECT_NEAR(middle.x, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(middle.y, std::sqrt(0.5), 1e-12);
  // A start at the centre gives the end.
  const OdGePoint3d e = getAngularArcPoint(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 0),
                                           OdGeVector3d::kZAxis, 1, nullptr, middle);
  // A start at the centre has no direction to measure an angle from, so the end point is returned
  // unchanged.
  EXPECT_EQ(e, OdGePoint3d(0, 1, 0));
}

namespace
{
// Builds one text item as it hangs on a dimension record. Height goes into both value 5 and value
// 7, and `lineEnd` sets block field 58, which comes out as "\P" after the item's text when the
// override is built.
OdSmartPtr<OdDgDimensionTextItemLinkageImpl> textItem(const wchar_t* text, double height, bool lineEnd = false)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> l = EDimension::createTextItemLinkage();
  l->setText(OdString(text));
  l->setValue1(0);
  l->setValue7(height);
  l->setValue5(height);
  l->setBlockField(58, lineEnd ? 1u : 0u);
  return l;
}
} // namespace

TEST_F(DimensionSettings, TextItemsWriteAHeightChangeOnceAndStandInForTheValue)
{
  OdSmartPtr<OdDgDimension> dim = linear(1u << 18);
  EDimension r = dim->dimensionRecord();
  // Two items of segment 0 in the order they are to appear. The line end of this one gives the
  // "\P" in front of "B".
  r.addTextItem(0, textItem(L"A *", 2.0, true).get());
  // As high as the item before it, so the expected text has one height code at the start and none
  // before "B".
  r.addTextItem(0, textItem(L"B", 2.0).get());
  // An item of another segment stays out.
  r.addTextItem(1, textItem(L"C", 2.0).get());
  ASSERT_EQ(dim->setDimensionRecord(r), eOk);
  const OdCmColor color(OdCmEntityColor::kByLayer);
  OdDgDimPoint p = dim->getPoint(1);
  // The star of the item "A *" is replaced by this point text, whose own star becomes the value:
  // "A *" turns into "A *!" and then into "A <>!".
  p.setPrimaryText(L"*!");
  // Items in units of resolution, the factor 1 here: twice the text height.
  EXPECT_EQ(buildDimensionTextOverride(p, dim.get(), 0, color, 0, 1.0, 1.0),
            OdString(L"\\L\\H0.500000x;A <>!\\PB"));

  // Item by item: the state starts at the dimension's text and follows.
  DimensionTextItemState state;
  const OdSmartPtr<OdDgDimensionTextItemLinkageImpl> same = textItem(L"x", 1.0);
  // The last argument marks the first item, at which the state takes over the dimension's text.
  // Its height of 1 equals the item's, so no code is written.
  EXPECT_EQ(formatDimensionTextItem(same.get(), color, 0, dgn.get(), state, 1.0, 1.0, true), OdString(L"x"));
  EXPECT_DOUBLE_EQ(state.textHeight, 1.0);
  // An item of no height counts as one of height 1 for the factor.
  const OdSmartPtr<OdDgDimensionTextItemLinkageImpl> flat = textItem(L"y", 0.0);
  EXPECT_EQ(formatDimensionTextItem(flat.get(), color, 0, dgn.get(), state, 2.0, 1.0, false),
            OdString(L"\\H2.000000x;y"));
  // A missing item is an error and not an empty text, so callers must pass a real one.
  EXPECT_THROW(formatDimensionTextItem(nullptr, color, 0, dgn.get(), state, 1.0, 1.0, false), OdError);
}

TEST_F(DimensionSettings, TextItemsOfTheirOwnColourChangeItOnce)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> a = textItem(L"a", 1.0), b = textItem(L"b", 1.0);
  for (OdDgDimensionTextItemLinkageImpl* item : {a.get(), b.get()})
  {
    // Field 24 switches the item's own colour on and field 57 holds the colour index. Both items
    // get index 3, so the second has nothing left to change.
    item->setBlockField(24, 1);
    item->setBlockField(57, 3);
  }
  DimensionTextItemState state;
  const OdCmColor byLayer(OdCmEntityColor::kByLayer);
  const OdString first = formatDimensionTextItem(a.get(), byLayer, 0, dgn.get(), state, 1.0, 1.0, true);
  // Goes on with the state the first item left behind, which is why the colour code is not written
  // again. A fresh state or `true` as the last argument would start over from the dimension's
  // colour.
  const OdString second = formatDimensionTextItem(b.get(), byLayer, 0, dgn.get(), state, 1.0, 1.0, false);
  ASSERT_GE(first.getLength(), 4);
  EXPECT_EQ(first.left(1), OdString(L"\\"));
  // "\C" gives a colour by index and "\c" as a true colour. Which one is written depends on how
  // the index is turned into a drawing colour, so both are accepted.
  EXPECT_TRUE(first.mid(1, 1) == OdString(L"C") || first.mid(1, 1) == OdString(L"c")) << first.c_str();
  EXPECT_EQ(first.right(2), OdString(L";a"));
  EXPECT_EQ(second, OdString(L"b"));
}

TEST_F(DimensionSettings, TheTextItemStateTakesTheDimensionTextColourWhole)
{
  // A text colour of a colour book: the state starts with all of it.
  OdCmColor text;
  text.setRGB(200, 100, 50);
  // A colour book entry is more than its RGB value, so the names are checked on their own below in
  // addition to the comparison of the whole colour.
  ASSERT_TRUE(text.setNames(OdString(L"3020"), OdString(L"RAL")));
  DimensionTextItemState state;
  const OdSmartPtr<OdDgDimensionTextItemLinkageImpl> plain = textItem(L"x", 1.0);
  EXPECT_EQ(formatDimensionTextItem(plain.get(), text, 0, dgn.get(), state, 1.0, 1.0, true), OdString(L"x"));
  EXPECT_EQ(state.color, text);
  EXPECT_EQ(state.color.colorName(), OdString(L"3020"));
  EXPECT_EQ(state.color.bookName(), OdString(L"RAL"));

  // An item of its own colour hands the state the drawing colour of its
  // index, which names no book.
  const OdSmartPtr<OdDgDimensionTextItemLinkageImpl> own = textItem(L"y", 1.0);
  own->setBlockField(24, 1);
  own->setBlockField(57, 3);
  const OdString written = formatDimensionTextItem(own.get(), text, 0, dgn.get(), state, 1.0, 1.0, false);
  EXPECT_EQ(written.right(2), OdString(L";y"));
  EXPECT_NE(state.color, text);
  EXPECT_TRUE(state.color.bookName().isEmpty());
  EXPECT_TRUE(state.color.colorName().isEmpty());
  // The colour value has to differ too, or a state that had merely lost its book names would pass.
  EXPECT_NE(state.color.entityColor(), text.entityColor());
}

TEST_F(DimensionSettings, AssociatedPointsAreCollectedByPointNumber)
{
  OdSmartPtr<OdDgDimension> dim = linear();
  std::map<OdUInt32, OdDgAssocPointRootPtr> roots;
  // Without an association the result is false and the map stays empty.
  EXPECT_FALSE(collectAssocPointRoots(dim.get(), roots));
  EXPECT_TRUE(roots.empty());
  OdSmartPtr<OdDgLinearAssociation> association = OdDgLinearAssociation::createObject();
  association->setElementId(0x42);
  OdDgDimPoint p = dim->getPoint(1);
  p.setDimAssoc(association);
  // The point was changed in a local variable, so it has to be stored again before the dimension
  // knows the association.
  dim->setPoint(1, p);
  EXPECT_TRUE(collectAssocPointRoots(dim.get(), roots));
  ASSERT_EQ(roots.size(), 1u);
  // The key is the number of the point and not a running count: with point 0 free, the only entry
  // is found under 1.
  ASSERT_EQ(roots.count(1), 1u);
  EXPECT_EQ(roots[1]->getElementId(), 0x42u);
  // A null dimension counts as one without associations and does not throw.
  EXPECT_FALSE(collectAssocPointRoots(nullptr, roots));
}

TEST_F(DimensionSettings, UnitsOfNoSizeGiveFiniteFactors)
{
  OdSmartPtr<OdDgDimension> dim = linear();
  OdSmartPtr<OdDgDimOptionUnits> units =
      OdDgDimOptionUnits::cast(OdDgDimOption::createObject(OdDgDimOption::kPrimaryUnits).get());
  ASSERT_FALSE(units.isNull());
  OdDgDimUnitDefinition master, sub;
  // A master unit of 0 / 0 and a sub-unit of 0 / 1000 would make quotients NaN or infinite if used
  // as they are. The test asks only for finite factors and leaves their value open.
  master.numerator = 0.0;
  master.denominator = 0.0;
  sub.numerator = 0.0;
  sub.denominator = 1000.0;
  units->setMasterUnit(master);
  units->setSubUnit(sub);
  dim->setOption(units.get());
  OdSmartPtr<OdDbRotatedDimension> db = settle(dim.get());
  EXPECT_TRUE(std::isfinite(db->dimlfac()));
  EXPECT_TRUE(std::isfinite(db->dimmzf()));
}

// The drawing keeps the model's coordinates in its working units: the
// length factor takes them to the master units the DGN text shows, so a
// dimension measured again reads the same number.
TEST_F(DimensionSettings, TheLengthFactorTakesWorkingUnitsToMasterUnits)
{
  dgntest::setOneUnitOf(*model, 1000.0);
  // With one unit set to 1000, kind 0 keeps coordinates a thousand times finer than the master
  // unit: a measured 10000 times 0.001 reads 10. In kinds 1 and 3 the coordinates already are
  // master units and the factor is 1.
  struct Case
  {
    int workingKind;
    double dimlfac;
  } cases[] = {{0, 0.001}, {1, 1.0}, {3, 1.0}};
  for (const Case& c : cases)
  {
    // The model is shared by the cases, so the kind has to be set before settle(), which works out
    // the factor.
    ASSERT_EQ(model->setWorkingUnitKind(c.workingKind), eOk);
    OdSmartPtr<OdDgDimension> dim = linear();
    OdSmartPtr<OdDbRotatedDimension> db = settle(dim.get());
    EXPECT_NEAR(db->dimlfac(), c.dimlfac, 1e-12) << c.workingKind;
  }
}

// Fits 1 and 3 flip the arrowheads by themselves; with fit 2 the orientation decides, where 1 and
// 3 flip and 0 and 2 do not. Fit 4 is the one that forces the text between the extension lines.
TEST_F(DimensionSettings, TheFitOptionAndTheTerminatorOrientationChooseFitAndFlips)
{
  struct Case
  {
    OdUInt32 fit, orientation;
    int atfit;
    bool flipped, tix;
  } cases[] = {{0, 0, 1, false, false}, {1, 0, 3, true, false}, {2, 0, 3, false, false}, {3, 0, 3, true, false},
               {4, 0, 3, false, true},  {5, 0, 2, false, false}, {6, 0, 0, false, false}, {7, 0, 3, false, false},
               {2, 1, 3, true, false},  {2, 3, 3, true, false},  {2, 2, 3, false, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "fit " << c.fit << " orientation " << c.orientation);
    OdSmartPtr<OdDgDimension> dim = linear();
    dim->setInfoCode1(c.fit);
    dim->setTerminatorMode(c.orientation);
    OdSmartPtr<OdDbRotatedDimension> db = settle(dim.get());
    EXPECT_EQ(db->dimatfit(), c.atfit);
    // Fit and orientation hold for the whole dimension, so both arrowheads must flip together.
    EXPECT_EQ(db->getArrowFirstIsFlipped(), c.flipped);
    EXPECT_EQ(db->getArrowSecondIsFlipped(), c.flipped);
    EXPECT_EQ(db->dimtix(), c.tix);
  }
}

// Justification 0 counts as text placed by the user, so the drawing must not return it to the
// default place; 1 and 4 leave it there and choose the side through dimjust.
TEST_F(DimensionSettings, TheJustificationOfThePointPlacesTheText)
{
  struct Case
  {
    OdUInt32 justification;
    bool userPlaced;
    int dimjust;
  } cases[] = {{0, true, 0}, {1, false, 1}, {4, false, 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.justification);
    OdSmartPtr<OdDgDimension> dim = linear();
    OdDgDimPoint p = dim->getPoint(1);
    // Set on point 1, the end of the segment, because settle() passes it as the second of the two
    // points.
    p.setJustification(c.justification);
    dim->setPoint(1, p);
    OdSmartPtr<OdDbRotatedDimension> db = settle(dim.get());
    EXPECT_EQ(db->isUsingDefaultTextPosition(), !c.userPlaced);
    EXPECT_EQ(db->dimjust(), c.dimjust);
  }
}

TEST_F(DimensionSettings, HorizontalTextStaysHorizontalExceptOnOrdinates)
{
  OdSmartPtr<OdDgDimension> dim = linear(1u << 10);
  OdSmartPtr<OdDbRotatedDimension> db = settle(dim.get());
  EXPECT_TRUE(db->dimtih());
  EXPECT_TRUE(db->dimtoh());
  OdSmartPtr<OdDbOrdinateDimension> ord = OdDbOrdinateDimension::createObject();
  space->appendOdDbEntity(ord.get());
  // The last argument marks the target as an ordinate. The DGN dimension and its horizontal flag
  // are the same as above, so this argument alone keeps dimtih and dimtoh off. The 1 before it is
  // the text movement asked for by the caller.
  importDimensionSettings(dim.get(), OdGeVector3d::kZAxis, 1, dim->getPoint(0), dim->getPoint(1), OdGePoint3d(),
                          OdGePoint3d(10, 0, 0), OdGePoint3d(), OdGeVector3d::kXAxis, true, true, true, false, ord.get(),
                          drawing.get(), 1, true);
  EXPECT_FALSE(ord->dimtih());
  EXPECT_FALSE(ord->dimtoh());
  // Without an offset option the caller's text movement applies; with one
  // its mode decides.
  EXPECT_EQ(db->dimtmove(), 1);
  OdSmartPtr<OdDgDimOptionOffset> offset =
      OdDgDimOptionOffset::cast(OdDgDimOption::createObject(OdDgDimOption::kOffset).get());
  ASSERT_FALSE(offset.isNull());
  dim->setOption(offset.get());
  // Has to be settled again, as the new option only reaches a dimension imported after it was set.
  // Its mode gives 2 in place of the caller's 1.
  EXPECT_EQ(settle(dim.get())->dimtmove(), 2);
}

TEST_F(DimensionSettings, ADimensionWithoutItsExportExtensionIsRefused)
{
  OdSmartPtr<OdDgDimension> dim = linear();
  // The library attaches the extension to the dimension class.
  const OdRxObjectPtr library = OdDgDimension::desc()->getX(OdDgDimensionExportPE::desc());
  ASSERT_FALSE(library.isNull());
  // This takes the extension from the class and so from all dimensions in the process. `library`
  // holds on to it, and it must be back before anything can leave the test.
  OdDgDimension::desc()->delX(OdDgDimensionExportPE::desc());
  OdResult result = eOk;
  // The error code is only noted here and compared after the extension is attached again, so a
  // failed check cannot leave later tests without it.
  try
  {
    settle(dim.get());
  }
  catch (const OdError& e)
  {
    result = e.code();
  }
  OdDgDimension::desc()->addX(OdDgDimensionExportPE::desc(), library.get());
  EXPECT_EQ(result, eNotThatKindOfClass);
}

// The point chooses between the dimension's own colour and the extension line colour, and the
// caller can overrule the point with the last argument.
TEST_F(DimensionSettings, WitnessLinesTakeTheAlternateSymbologyWhenThePointAsks)
{
  struct Case
  {
    bool alternate, ignored;
    // The DGN colour expected for the witness lines: 3 is the colour of the dimension, 5 that of
    // its extension lines.
    int witness;
  } cases[] = {{false, false, 3}, {true, false, 5}, {true, true, 3}};
  // Colours 3 and 5 of the DGN table stay apart in the drawing.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.alternate << c.ignored);
    OdSmartPtr<OdDgDimension> dim = linear();
    ASSERT_EQ(dim->setColorIndex(3), eOk);
    dim->setExtensionLineColor(5);
    OdDgDimPoint p = dim->getPoint(1);
    p.setUseAltSymbology(c.alternate);
    dim->setPoint(1, p);
    OdSmartPtr<OdDbRotatedDimension> db = OdDbRotatedDimension::createObject();
    space->appendOdDbEntity(db.get());
    // Called directly because settle() leaves the last two arguments at their defaults, and the
    // last one, which ignores the alternate symbology, is what the third case is about.
    importDimensionSettings(dim.get(), OdGeVector3d::kZAxis, 1, dim->getPoint(0), dim->getPoint(1), OdGePoint3d(),
                            OdGePoint3d(10, 0, 0), OdGePoint3d(), OdGeVector3d::kXAxis, true, true, true, false,
                            db.get(), drawing.get(), 1, false, c.ignored);
    // Compares the two drawing colours with each other, so the test need not know which drawing
    // colour a DGN index becomes.
    EXPECT_EQ(db->dimclre() == db->dimclrd(), c.witness == 3);
  }
}

TEST_F(DimensionSettings, TextAlongTheWitnessLinesTakesAVerticalStyleUnlessItsFontIsTrueType)
{
  OdDgFontTablePtr fonts = dgn->getFontTable(kDgOpenForWrite);
  // Returns the number the table gave the new font, since a dimension record refers to its font by
  // number and not by name. Type 1 stands for the SHX font here and 2 for the TrueType one.
  auto addFont = [&](const wchar_t* name, OdUInt32 type) {
    OdDgFontTableRecordPtr font = OdDgFontTableRecord::createObject();
    font->setName(OdString(name));
    font->setType(type);
    return OdDgFontTableRecord::cast(fonts->add(font.get()).openObject().get())->getNumber();
  };
  const OdUInt32 shx = addFont(L"simplex", 1), trueType = addFont(L"DejaVu Sans", 2);
  // Taken from the dimension class and not from one dimension, so the same extension serves all
  // the cases.
  OdSmartPtr<OdDgDimensionExportPE> pe(OdDgDimension::desc()->getX(OdDgDimensionExportPE::desc()));
  ASSERT_FALSE(pe.isNull());
  // Only location 1 together with the SHX font gives a vertical style. The other rows change one
  // of the two each, to show that neither is enough alone.
  struct Case
  {
    OdUInt32 font, location;
    bool vertical;
  } cases[] = {{shx, 1, true}, {shx, 0, false}, {shx, 2, false}, {trueType, 1, false}};
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgDimension> dim = linear();
    EDimension r = dim->dimensionRecord();
    r.setTextFontEntryId(c.font);
    ASSERT_EQ(dim->setDimensionRecord(r), eOk);
    pe->setTextLocation(dim.get(), c.location);
    // Read back first, because a location that was not stored would let the rows without a
    // vertical style pass for the wrong reason.
    ASSERT_EQ(pe->getTextLocation(dim.get()), c.location);
    const OdDbObjectId id = getDimensionTextStyle(dim.get(), drawing.get());
    OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(id.openObject().get());
    ASSERT_FALSE(style.isNull()) << c.font << " " << c.location;
    EXPECT_EQ(style->isVertical(), c.vertical) << c.font << " " << c.location;
  }
}
