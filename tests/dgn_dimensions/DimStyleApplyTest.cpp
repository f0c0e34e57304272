// A dimension style applied to a dimension: what the dimension reads back
// afterwards, the fall-backs of the text size, the points, the angular
// accuracy, the option blocks and the kind settings; the style record is
// never changed, not even when a setter throws; unit factors that cannot
// be used apply the style unscaled with a warning. Also the style settings
// that live in its info linkage.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimStyleApply.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleRecordBody.h"
#include "dimensions/DgDimStyleTable.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "tables/DgTables.h"
#include "text/DgTextTableClasses.h"

namespace
{
// Shared setup for the tests that need a real database. Each test gets a fresh host, database and
// style table, so styles and dimensions added by one test cannot reach another. The usual path
// through the helpers is addStyle for a named record, ofCode or dimension for a target in a model,
// then applyDimStyle with the record's entry id.
class DimStyleApply : public ::testing::Test
{
protected:
  // Runs before each test body. The ASSERT macros end SetUp at once, and a fatal failure here
  // makes the framework skip the body, so a test can rely on a first model and a writable style
  // table. The model is kept as a raw pointer and stays usable only as long as db holds it.
  void SetUp() override
  {
    services = odDgCreateHostAppServices();
    db = services->createDatabase();
    db->initialize();
    ASSERT_FALSE(db->models().empty());
    model = db->models().front().get();
    table = db->getDimStyleTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
  }

  // The first kind whose object passes `test`, with `points` points at
  // x = 0, 10, ..., the first of them justified 2 and the others 0, in
  // `in` (the first model when null).
  OdSmartPtr<OdDgDimension> dimension(const std::function<bool(OdDgDimension&)>& test, OdUInt32 points = 2,
                                      OdDgModel* in = nullptr)
  {
    // Objects are created in table order until one passes the predicate, so the result is the
    // first match and depends on the order of kOdDgDimensionKinds. The predicate sees a bare
    // object, before flags, scale and points are set, and must judge by kind or class alone.
    for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
    {
      OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(row.desc()->create().get());
      if (d.isNull() || !test(*d))
        continue;
      // A known start state: the tests compare scale and text sizes afterwards, so the dimension
      // must not bring a scale of its own.
      d->set3dFlag(false);
      d->setScaleFactor(1.0);
      for (OdUInt32 i = 0; i < points; ++i)
      {
        OdDgDimPoint p;
        p.setPoint(OdGePoint3d(10.0 * i, 0, 0));
        // The two starting values show which points the style's justification reaches: with a
        // style value of 4, the point that began at 2 becomes 4 and the one that began at 0 stays
        // 0.
        p.setJustification(i == 0 ? 2 : 0);
        d->appendPoint(p);
      }
      (in ? in : model)->addElement(d.get());
      return d;
    }
    // A non-fatal failure, because the ASSERT macros cannot be used in a function that returns a
    // value. The caller receives a null pointer.
    ADD_FAILURE() << "no such kind";
    return OdSmartPtr<OdDgDimension>();
  }

  OdSmartPtr<OdDgDimension> ofCode(OdUInt32 code, OdUInt32 points = 2, OdDgModel* in = nullptr)
  {
    // The code is captured by value and compared with what the created object reports, so the row
    // itself is not consulted for its code.
    return dimension([code](OdDgDimension& d) { return d.getKindCode() == code; }, points, in);
  }

  // A named style with the settings `set` gives it, in the table.
  OdDgDimStyleTableRecordPtr addStyle(const wchar_t* name, const std::function<void(CDGDimStyle&)>& set)
  {
    // The settings start from what a new record yields when loaded, are changed by the callback
    // and are stored back before the record joins the table. Anything the callback leaves alone
    // therefore keeps the new record's value. The entry id is checked after the add because
    // applyDimStyle finds the style by it, and 0 is what a dimension without a style reads.
    OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
    rec->setName(OdString(name));
    CDGDimStyle s;
    EXPECT_EQ(s.loadFrom(*rec), eOk);
    set(s);
    EXPECT_EQ(s.storeInto(*rec), eOk);
    CDGDimStyleTable(table.get()).add(rec.get());
    EXPECT_NE(rec->getEntryId(), 0u);
    return rec;
  }

  // One storage unit of the model in its working units: the factor the
  // style's distances take in a database of a single model.
  double unitScale() const { return model->convertUORsToWorkingUnits(1.0); }

  static OdDgDimTextAttributes attributes(const OdDgDimension& d)
  {
    // Returns the attributes by value, so a caller can keep them or read one of them in a single
    // expression. They are a snapshot: a later applyDimStyle does not change them.
    OdDgDimTextAttributes a;
    d.getDimTextAttributes(a);
    return a;
  }

  // Declared first so that it is constructed before the other members and destroyed after them.
  // The table, database and services are thus released while the module scope still exists.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services;
  OdDgDatabasePtr db;
  OdDgModel* model = nullptr;
  OdSmartPtr<OdDgDimStyleTable> table;
};

// One line of a comparison table. Both values are doubles so that flags, codes and distances fit
// in the same list; a flag compares as 0 or 1.
struct Row
{
  const char* what;
  double expected;
  double actual;
};

void expectRows(const std::vector<Row>& rows)
{
  // The tolerance grows with the expected value: 1e-9 for an expected 0 and about 1.33e-7 for 132.
  // Flags and whole-number codes differ by at least 1, so for them this is as strict as equality,
  // while scaled distances may carry rounding.
  for (const Row& r : rows)
    EXPECT_NEAR(r.actual, r.expected, 1e-9 * (1.0 + std::fabs(r.expected))) << r.what;
}

// Gives a style a value for each row of the read-back test. Some of them are meant not to arrive
// unchanged, so a new setting here needs a matching row with the value the dimension should
// report, which is not always the value set.
void fullStyle(CDGDimStyle& s)
{
  s.setUseTextHeight(true);
  s.setTextHeight(0.5);
  s.setUseTextWidth(true);
  s.setTextWidth(0.75);
  s.setUseTextColor(true);
  s.setTextColor(5);
  s.setUseTextWeight(true);
  s.setTextWeight(3);
  s.setPrimaryAltFlag15(true);
  s.setPrimaryLabelDisplayMode(9);
  s.setOverrideCode22(2);
  s.setOverrideCode24(1);
  s.setUseExtensionLineColor(true);
  s.setExtensionLineColor(7);
  // Set without a use flag, unlike the colour just before it. The dimension must then read weight
  // 0 and not 4.
  s.setExtensionLineWeight(4);
  // Kept in a two-bit field that cannot hold 4, so the style stores 3 and translates on reading.
  // The dimension's first point must still receive 4.
  s.setTextJustification(4);
  s.setUnitFormatCode(3);
  s.setUseDecimalComma(true);
  s.setOverrideFlag16(true);
  s.setDisplayFlag9(true);
  s.setExtendedFlag6(true);
  s.setPrimaryAccuracy(132);
  s.setSecondaryAccuracy(2);
  s.setMiscFlag7(false);
  s.setDisplayFlag7(true);
  // This width, the witness line offset and the minimum leader are multiples of the text height.
  // With a height of 0.5 they come to 1.0, 0.125 and 1.5 before the unit factor.
  s.setTerminatorWidth(2.0);
  s.setWitnessLineOffset(0.25);
  s.setMinLeader(3.0);
  s.setScaleFactor(2.5);
  // Mode 0 is the one that locks the text placement, so mode 2 must leave the lock off.
  s.setExtendedMode(2);
  s.setInfoFactor2(1.5);
  s.setInfoValue1(7);
  s.setInfoValue2(-3);
  s.setInfoDistance5(3.0);
  s.setInnerLineFlag(true);
  s.setDisplayFlag1(true);
  s.setExtendedFlag9(true);
  EXPECT_EQ(s.setStrictExtendedFlag10(1), eOk);
  s.setTextHorizontal(true);
  s.setFitOff(true);
  s.setDisplayFlag28(false);
  s.setDisplayFlag31(true);
  s.setProjectionMode(2);
  s.setArrowheadType(1);
  s.setTerminatorMode(3);
  s.setMiscFlag0(true);
  s.setMiscFlag3(true);
  // These settings are held per dimension type, and the first argument picks the type. The test
  // applies the style to a dimension of code 1, so entries for another type would not show up
  // there.
  s.setFirstTerminator(1, 3);
  s.setTextLocation(1, 2);
  s.setStackedFlag(1, true);
  s.setCenterMarkTopFlag(1, true);
  s.setLeftWitnessLineFlag(1, false);
}
} // namespace

TEST_F(DimStyleApply, NothingChangesWithoutADatabaseOrAStyleOfThatEntryId)
{
  // This dimension is not added to a model, so there is no database in which entry id 1 could be
  // looked up.
  OdSmartPtr<OdDgDimension> outside = OdDgDimension::cast(kOdDgDimensionKinds[0].desc()->create().get());
  outside->setScaleFactor(1.0);
  EXPECT_FALSE(outside->applyDimStyle(1));

  OdSmartPtr<OdDgDimension> d = ofCode(1);
  // The flag word and scale are taken beforehand and compared exactly: a failed lookup has to
  // return before anything is written, the link to the style included.
  const OdUInt32 flags = d->getFlagWord();
  const double scale = d->getScaleFactor();
  EXPECT_FALSE(d->applyDimStyle(4711));
  EXPECT_EQ(d->getDimStyleEntryId(), 0u);
  EXPECT_EQ(d->getFlagWord(), flags);
  EXPECT_EQ(d->getScaleFactor(), scale);
}

TEST_F(DimStyleApply, AStyleAppliedToANewDimensionReadsBack)
{
  OdDgDimStyleTableRecordPtr rec = addStyle(L"full", fullStyle);
  OdSmartPtr<OdDgDimension> d = ofCode(1);
  ASSERT_TRUE(d->applyDimStyle(rec->getEntryId()));
  const double s = unitScale();
  // The text height already carries the unit factor. Distances given as multiples of the height
  // use this value and must not be multiplied by the factor again.
  const double height = 0.5 * s;

  EXPECT_EQ(d->getDimStyleEntryId(), rec->getEntryId());
  const OdDgDimTextAttributes a = attributes(*d);
  OdDgDimTextFormatData f;
  d->getDimTextFormat(f);
  OdDgDimGeometrySettings g;
  d->getDimGeometry(g);
  int value1 = 0, value2 = 0;
  // These getters report through their result whether the dimension has the value. Asserting it
  // keeps the initial 0 from being compared as if it had been read.
  ASSERT_TRUE(d->getInfoValue1(value1));
  ASSERT_TRUE(d->getInfoValue2(value2));
  std::unique_ptr<OdDgDimTool> tool = OdDgDimTool::allPairsOf(*d);
  // Text height and width are expected scaled by the units, terminator width, offset and leader
  // scaled through the height, while scale factor, info factor 2 and info distance 5 arrive
  // exactly as the style gives them. The rows with 0 matter as much as the others, since they show
  // that a neighbouring flag was not set by mistake.
  expectRows({
    {"text height", height, a.getHeight()},
    {"text width", 0.75 * s, a.getWidth()},
    {"uses text colour", 1, a.getUseColor()},
    {"text colour", 5, static_cast<double>(a.getColor())},
    {"uses text weight", 1, a.getUseWeight()},
    {"text weight", 3, static_cast<double>(a.getWeight())},
    {"text flag bit 3", 1, a.getTextFlagBit3()},
    {"text flag bit 5", 0, a.getTextFlagBit5()},
    {"primary label extension", 1, a.getPrimaryLabelExtension()},
    {"secondary label extension", 0, a.getSecondaryLabelExtension()},
    {"text code A", 2, static_cast<double>(a.getTextCodeA())},
    {"text code B", 1, static_cast<double>(a.getTextCodeB())},
    {"point 0 justification", 4, static_cast<double>(d->getPoint(0).getJustification())},
    {"point 1 justification", 0, static_cast<double>(d->getPoint(1).getJustification())},
    {"point 0 alternate symbology", 1, d->getPoint(0).getUseAltSymbology()},
    {"point 1 alternate symbology", 1, d->getPoint(1).getUseAltSymbology()},
    {"format bit 0", 1, f.getFlagBit0()},
    {"unit format code", 3, static_cast<double>(f.getFormatCode3())},
    {"decimal comma", 1, f.getUseDecimalComma()},
    {"format bit 16", 1, f.getFlagBit16()},
    {"format bit 12", 1, f.getFlagBit12()},
    {"format bit 26", 1, f.getFlagBit26()},
    {"format bit 27", 0, f.getFlagBit27()},
    {"format bit 31", 1, f.getFlagBit31()},
    {"format bit 9", 1, f.getFlagBit9()},
    {"primary accuracy", 132, static_cast<double>(f.getPrimaryAccuracy())},
    {"secondary accuracy", 2, static_cast<double>(f.getSecondaryAccuracy())},
    {"terminator width", 2.0 * height, g.getTerminatorWidth()},
    {"witness line offset", 0.25 * height, g.getWitnessLineOffset()},
    {"minimum leader", 3.0 * height, g.getMinLeader()},
    {"extension line colour", 7, static_cast<double>(d->getExtensionLineColor())},
    {"extension line weight (not overridden)", 0, static_cast<double>(d->getExtensionLineWeight())},
    {"extension line style", 0, static_cast<double>(d->getExtensionLineStyle())},
    {"scale factor", 2.5, d->getScaleFactor()},
    {"extended mode", 2, static_cast<double>(d->getExtendedMode())},
    {"info factor 2", 1.5, d->getInfoFactor2()},
    {"info value 1", 7, static_cast<double>(value1)},
    {"info value 2", -3, static_cast<double>(value2)},
    {"info distance 5", 3.0, d->getInfoDistance5()},
    {"inner line", 1, d->getInnerLineFlag()},
    {"box text", 1, d->getBoxTextFlag()},
    {"capsule text", 0, d->getCapsuleTextFlag()},
    {"dual units", 1, d->getDualUnitsFlag()},
    {"tolerance", 1, d->getToleranceFlag()},
    {"text placement lock (mode 2)", 0, d->getTextPlacementLock()},
    {"text horizontal", 1, d->isTextHorizontal()},
    {"fit off", 1, d->isFitOff()},
    {"flag bit 24", 1, d->getFlagBit24()},
    {"flag bit 29", 1, d->getFlagBit29()},
    {"projection mode", 2, static_cast<double>(d->getProjectionMode())},
    {"arrowhead type", 1, static_cast<double>(d->getArrowheadType())},
    {"terminator mode", 3, static_cast<double>(d->getTerminatorMode())},
    {"option bit 0", 1, d->getOptionBit0()},
    {"option bit 1", 0, d->getOptionBit1()},
    {"option bit 3", 1, d->getOptionBit3()},
    {"first terminator", 3, static_cast<double>(tool->getFirstTerminator())},
    {"text location", 2, static_cast<double>(tool->getTextLocation())},
    {"stacked", 1, tool->getStackedFlag()},
    {"centre mark top", 1, tool->getCenterMarkTopFlag()},
    {"left witness line", 0, tool->getLeftWitnessLineFlag()},
  });
}

TEST_F(DimStyleApply, TextSizeFallsBackToTheTablesDefaultStyleThenTheHost)
{
  // The dimension style links a text style whose height and width are both 0. It offers no size,
  // which forces the search on to the table's default style and then to the host.
  OdSmartPtr<OdDgTextStyleTable> texts = db->getTextStyleTable(kDgOpenForWrite);
  OdDgTextStyleTableRecordPtr flat = OdDgTextStyleTableRecord::createObject();
  flat->setName(OdString(L"flat"));
  flat->setHeight(0.0);
  flat->setWidth(0.0);
  texts->add(flat.get());
  const double s = unitScale();
  const double host = services->getDefaultTextSize();

  // The expected sizes are given before the unit factor, so the loop multiplies both by s.
  struct Case
  {
    const char* what;
    double defaultHeight;  // of the table's default style; < 0: none set
    double styleHeight;    // the dimension style's own text height
    double height, width;  // expected, before the unit factor
  };
  // The style's use flag for the text height is not set, so its own height does not become the
  // dimension's height. In the second case the default style's 4.0 gives the height while the
  // style's 1.5 gives the width. In the first case 1.5 is replaced by 0, and the width follows the
  // height to 4.0. In the third nothing gives a size, and the host's default serves for both.
  const Case cases[] = {
    {"the table's default style", 4.0, 0.0, 4.0, 4.0},
    {"width from the style's text height", 4.0, 1.5, 4.0, 1.5},
    {"the host's default size", 0.0, 0.0, host, host},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgTextStyleTableRecordPtr def = OdDgTextStyleTableRecord::createObject();
    def->setHeight(c.defaultHeight);
    texts->setDefaultStyle(def.get());
    // Reading the default back proves that the table took this case's height. Otherwise a case
    // could pass or fail on the default left by the one before it.
    OdDgTextStyleTableRecordPtr current = texts->getDefaultStyle();
    ASSERT_FALSE(current.isNull());
    ASSERT_EQ(current->getHeight(), c.defaultHeight);
    // All cases share one style table, so each style gets a name of its own.
    const std::wstring name = L"fallback " + std::to_wstring(n++);
    OdDgDimStyleTableRecordPtr rec = addStyle(name.c_str(), [&](CDGDimStyle& st) {
      st.setTextHeight(c.styleHeight);
      EXPECT_EQ(st.setTextStyleEntryId(flat->getEntryId(), db.get()), eOk);
    });
    OdSmartPtr<OdDgDimension> d = ofCode(1);
    ASSERT_TRUE(d->applyDimStyle(rec->getEntryId()));
    // The link to the text style survives even though its zero size was passed over.
    EXPECT_EQ(d->getTextStyleEntryId(), flat->getEntryId());
    EXPECT_NEAR(attributes(*d).getHeight(), c.height * s, 1e-12);
    EXPECT_NEAR(attributes(*d).getWidth(), c.width * s, 1e-12);
  }
}

TEST_F(DimStyleApply, FractionAccuracyCountsDigitsForAngles)
{
  struct Case
  {
    OdUInt32 code;
    OdUInt32 fraction;
    bool formatBit0;
    OdUInt32 expected;
  };
  // For codes 5, 8 and 50 the result is the number of binary digits in the low seven bits of the
  // fraction accuracy. 0x84 leaves 4, binary 100, which gives 3; 0xA0 leaves 0x20, which gives 6;
  // 0 gives 0. Code 1 is not treated as an angle, and with format bit 0 off the fraction is not
  // used either, so both of those cases keep the primary accuracy of 136.
  const Case cases[] = {
    {5, 0x84, true, 3}, {5, 0x81, true, 1}, {50, 0xA0, true, 6}, {8, 0x90, true, 5},
    {5, 0, true, 0},    {1, 0x84, true, 136}, {5, 0x84, false, 136},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " fraction " << c.fraction << " bit 0 " << c.formatBit0);
    const std::wstring name = L"angles " + std::to_wstring(n++);
    OdDgDimStyleTableRecordPtr rec = addStyle(name.c_str(), [&](CDGDimStyle& s) {
      // General flag 7 of the style becomes format bit 0 of the dimension, and it decides whether
      // the fraction accuracy is looked at.
      s.setGeneralFlag7(c.formatBit0);
      s.setFractionAccuracy(c.fraction);
      // A value that no digit count in the table equals, so the result tells which of the two
      // accuracies was used.
      s.setPrimaryAccuracy(136);
    });
    OdSmartPtr<OdDgDimension> d = ofCode(c.code, 3);
    ASSERT_TRUE(d->applyDimStyle(rec->getEntryId()));
    OdDgDimTextFormatData f;
    d->getDimTextFormat(f);
    EXPECT_EQ(f.getPrimaryAccuracy(), c.expected);
  }
}

TEST_F(DimStyleApply, WithoutExtensionLineOverridesTheDimensionsOwnValuesGo)
{
  // The colour 9 is given without its use flag. It must neither reach the dimension nor protect
  // the dimension's own colour 4: the result is 0.
  OdDgDimStyleTableRecordPtr rec = addStyle(L"plain", [](CDGDimStyle& s) { s.setExtensionLineColor(9); });
  OdSmartPtr<OdDgDimension> d = ofCode(1, 3);
  d->setExtensionLineColor(4);
  d->setExtensionLineWeight(2);
  d->setExtensionLineStyle(3);
  for (OdUInt32 i = 0; i < 3; ++i)
  {
    // The point is a copy, so the change takes effect only when setPoint writes it back. The flag
    // is set on all three points because applying the style has to clear it on each, not just on
    // the first.
    OdDgDimPoint p = d->getPoint(i);
    p.setUseAltSymbology(true);
    d->setPoint(i, p);
  }
  ASSERT_TRUE(d->applyDimStyle(rec->getEntryId()));
  EXPECT_EQ(d->getExtensionLineColor(), 0u);
  EXPECT_EQ(d->getExtensionLineWeight(), 0);
  EXPECT_EQ(d->getExtensionLineStyle(), 0u);
  for (OdUInt32 i = 0; i < 3; ++i)
    EXPECT_FALSE(d->getPoint(i).getUseAltSymbology()) << i;
}

TEST_F(DimStyleApply, TheOptionBlocksCarryTheStylesSettings)
{
  // The order matters: adding the cell to the database gives it an element id, and the table then
  // makes it findable by name. The style stores just the name, so without the table entry the
  // terminator would get handle 0, like the unknown cell further down.
  OdDgSharedCellDefinitionPtr cell = OdDgSharedCellDefinition::createObject();
  ASSERT_EQ(cell->setName(OdString(L"ARROWCELL")), eOk);
  db->addElement(cell.get(), 0);
  ASSERT_FALSE(cell->elementId().isNull());
  db->getSharedCellDefinitionTable(kDgOpenForWrite)->add(cell.get());
  ASSERT_EQ(db->getSharedCellDefinitionTable()->getAt(OdString(L"ARROWCELL")), cell->elementId());

  OdDgDimStyleTableRecordPtr rec = addStyle(L"options", [](CDGDimStyle& s) {
    s.setUseTerminatorColor(true);
    // The colour comes with its use flag and the weight on the following line does not. The
    // symbology block must therefore exist with colour 9 and without a weight override.
    s.setTerminatorColor(9);
    s.setTerminatorWeight(6);
    s.setToleranceDistance1(0.2);
    s.setToleranceFactor1(2.0);
    s.setSymbol7Char(0xB1);
    s.setExtendedFlag15(true);
    s.setExtendedFlag7(true);
    OdDgDimUnitDefinition master;
    master.numerator = 1000.0;
    master.label = OdString(L"mm");
    s.setPrimaryMasterUnit(master);
    s.setCharacterCode1('A');
    s.setCharacterCode5('E');
    s.setPrimaryAltFlag15(true);
    s.setPrimaryAltThreshold(2.5);
    s.setPrimaryAltAccuracy(0x82);
    s.setPrimaryAltMode(2);
    s.setPrimaryAltLabelDisplayMode(11);
    s.setPrimaryAltFlag7(true);
    // Type 1 draws a terminator from a character and a font, type 2 from a named cell. Slot 0
    // covers the first form, slot 1 a cell that exists, slot 2 a name that cannot be resolved, and
    // slot 3 is left alone to show that it stays 0.
    s.symbol(0).setType(1);
    s.setSymbol0Char('a');
    s.setSymbol0FontEntryId(3);
    s.symbol(1).setType(2);
    s.setSymbol1CellName(OdString(L"ARROWCELL"));
    s.symbol(2).setType(2);
    s.setSymbol2CellName(OdString(L"NOSUCHCELL"));
    // Symbol 4 fills the prefix block and symbol 6 the diameter block. Symbol 5 is not set, and
    // the suffix block must then be missing altogether instead of being present but empty.
    s.setSymbol4Char('X');
    s.setSymbol6Char('D');
    s.setSymbol6FontEntryId(2);
    s.setLeaderFlag11(true);
    s.setLeaderCode0(5);
    s.setLeaderCode9(2);
    s.setLeaderFlag12(true);
  });
  OdSmartPtr<OdDgDimension> d = ofCode(1);
  ASSERT_TRUE(d->applyDimStyle(rec->getEntryId()));
  const double s = unitScale();

  auto symbology = OdDgDimOptionTerminatorSymbology::cast(d->getOption(OdDgDimOption::kTerminatorSymbology).get());
  ASSERT_FALSE(symbology.isNull());
  EXPECT_TRUE(symbology->getUseColor());
  EXPECT_EQ(symbology->getColor(), 9u);
  EXPECT_FALSE(symbology->getUseWeight()) << "weight not overridden";

  auto tolerance = OdDgDimOptionTolerance::cast(d->getOption(OdDgDimOption::kTolerance).get());
  ASSERT_FALSE(tolerance.isNull());
  // The style fixes no text size, so the height and width come from the fall-backs. The tolerance
  // text is checked against what the dimension really reads, because its two size values are the
  // style's factor times that height and width.
  const OdDgDimTextAttributes a = attributes(*d);
  EXPECT_NEAR(tolerance->getValue(3), 0.2 * s, 1e-12) << "upper tolerance, a distance the units scale";
  EXPECT_NEAR(tolerance->getValue(1), 2.0 * a.getHeight(), 1e-12);
  EXPECT_NEAR(tolerance->getValue(0), 2.0 * a.getWidth(), 1e-12);
  EXPECT_EQ(tolerance->getWord(0), 0xB1);
  // The mask looks at two bits together: bit 0 must be set and bit 3 clear.
  EXPECT_EQ(tolerance->getFlags() & 0x9u, 0x1u);

  auto units = OdDgDimOptionUnits::cast(d->getOption(OdDgDimOption::kPrimaryUnits).get());
  ASSERT_FALSE(units.isNull());
  OdDgDimUnitDefinition unit;
  units->getMasterUnit(unit);
  EXPECT_EQ(unit.numerator, 1000.0);
  EXPECT_TRUE(d->getOption(OdDgDimOption::kSecondaryUnits).isNull()) << "no dual units";

  auto chars = OdDgDimOptionPrefixSuffix::cast(d->getOption(OdDgDimOption::kPrefixSuffix).get());
  ASSERT_FALSE(chars.isNull());
  EXPECT_EQ(chars->getChar1(), 'A');
  EXPECT_EQ(chars->getChar3(), 'E') << "character code 5 goes to the block's third character";

  auto alt = OdDgDimOptionAltFormat::cast(d->getOption(OdDgDimOption::kPrimaryAltFormat).get());
  ASSERT_FALSE(alt.isNull());
  EXPECT_DOUBLE_EQ(alt->getThreshold(), 2.5);
  EXPECT_EQ(alt->getAccuracy(), 0x82);
  EXPECT_TRUE(alt->getFlag12()) << "mode 2 compares or equal";
  EXPECT_TRUE(alt->getFlag14());
  EXPECT_TRUE(alt->getFlag13());
  EXPECT_TRUE(alt->getNotFlag15()) << "flag 8 clear";
  bool la = false, lb = false, lc = false, lt = false;
  // The expected flags come from the same helper that splits a label mode into its four parts.
  // This shows that mode 11 is carried over to the right flags; it does not test the split itself.
  odDgDimLabelDisplayBits(11, la, lb, lc, lt);
  EXPECT_EQ(alt->getFlag8(), la);
  EXPECT_EQ(alt->getFlag9(), lb);
  EXPECT_EQ(alt->getFlag10(), lc);
  EXPECT_EQ(alt->getFlag11(), lt);
  EXPECT_TRUE(d->getOption(OdDgDimOption::kSecondaryAltFormat).isNull());

  auto terminators = OdDgDimOptionTerminators::cast(d->getOption(OdDgDimOption::kTerminators).get());
  ASSERT_FALSE(terminators.isNull());
  EXPECT_EQ(terminators->getTerminatorStyle(0), 1u);
  EXPECT_EQ(terminators->getArrowSymbolFont(), 3u) << "font of a symbol";
  EXPECT_EQ(terminators->getArrowSymbolChar(), OdUInt32('a')) << "character of a symbol";
  EXPECT_EQ(terminators->getTerminatorStyle(1), 2u);
  EXPECT_EQ(terminators->getCellHandle(1), cell->elementId().getHandle());
  EXPECT_EQ(terminators->getTerminatorStyle(2), 2u);
  // An unknown name does not make the application fail. The slot keeps its cell type and holds
  // handle 0.
  EXPECT_EQ(terminators->getCellHandle(2), 0u) << "a cell the database lacks";
  EXPECT_EQ(terminators->getTerminatorStyle(3), 0u);

  auto prefix = OdDgDimOptionPrefixSuffixSymbol::cast(d->getOption(OdDgDimOption::kPrefixSymbol).get());
  ASSERT_FALSE(prefix.isNull());
  EXPECT_EQ(prefix->getSymbolChar(), static_cast<OdUInt32>('X'));
  EXPECT_TRUE(d->getOption(OdDgDimOption::kSuffixSymbol).isNull());
  auto diameter = OdDgDimOptionSymbol::cast(d->getOption(OdDgDimOption::kDiameterSymbol).get());
  ASSERT_FALSE(diameter.isNull());
  EXPECT_EQ(diameter->getSymbolChar(), static_cast<OdUInt32>('D'));
  EXPECT_EQ(diameter->getSymbolFont(), 2);

  auto offset = OdDgDimOptionOffset::cast(d->getOption(OdDgDimOption::kOffset).get());
  ASSERT_FALSE(offset.isNull());
  // Each leader setting has its own bits in one word: code 0 takes bits 0 to 3, code 9 takes bits
  // 9 and 10, and flag 11 takes bit 11. Bit 8 is checked to be clear, so a value that spills over
  // its field would be noticed.
  EXPECT_EQ(offset->getBits0to3(), 5u);
  EXPECT_EQ(offset->getBits9to10(), 2u);
  EXPECT_TRUE(offset->getBit11());
  EXPECT_FALSE(offset->getBit8());
}

TEST_F(DimStyleApply, BlocksTheStyleDoesNotGiveStayAsTheyWere)
{
  OdDgDimStyleTableRecordPtr rec = addStyle(L"bare", [](CDGDimStyle&) {});
  OdSmartPtr<OdDgDimension> d = ofCode(1);
  OdSmartPtr<OdDgDimOptionPrefixSuffix> own =
      OdDgDimOptionPrefixSuffix::cast(OdDgDimOption::createObject(OdDgDimOption::kPrefixSuffix).get());
  // A mark of the dimension's own. The style gives no characters, so applying it must leave the
  // block alone and not replace it with an empty one.
  own->setChar1('Q');
  d->setOption(own.get());
  ASSERT_TRUE(d->applyDimStyle(rec->getEntryId()));
  auto chars = OdDgDimOptionPrefixSuffix::cast(d->getOption(OdDgDimOption::kPrefixSuffix).get());
  ASSERT_FALSE(chars.isNull());
  EXPECT_EQ(chars->getChar1(), 'Q');
  EXPECT_TRUE(d->getOption(OdDgDimOption::kTerminatorSymbology).isNull());
  EXPECT_TRUE(d->getOption(OdDgDimOption::kOffset).isNull());
  EXPECT_TRUE(d->getOption(OdDgDimOption::kPrimaryUnits).isNull());
  // The two tolerance margins of a new style are not 0, so every style
  // gives a tolerance block.
  auto tolerance = OdDgDimOptionTolerance::cast(d->getOption(OdDgDimOption::kTolerance).get());
  ASSERT_FALSE(tolerance.isNull());
  EXPECT_EQ(tolerance->getValue(4), 0.5);
}

TEST_F(DimStyleApply, TheOrdinateNoteAndLabelLineKindsTakeTheirSettings)
{
  OdDgDimStyleTableRecordPtr rec = addStyle(L"kinds", [](CDGDimStyle& s) {
    s.setInfoStorageDistance(5.0);
    s.setInfoFlag1(true);
    s.setInfoFlag2(true);
    s.setNoteElbowLength(2.0);
    s.setNoteTextGap(0.3);
    s.setNoteSecondGap(0.4);
    s.setNoteScaleFactor(2.0);
    s.setNoteTerminator(3);
    s.setNoteElbowMode(1);
    s.setNoteCurvedLeaderFlag(true);
    s.setInfoCode2(5);
  });

  // The kind is chosen by its class and not by a code, so the cast that follows for the tool's own
  // getters cannot come back null on the object found.
  OdSmartPtr<OdDgDimension> ord = dimension([](OdDgDimension& d) { return dynamic_cast<OdDgDimToolOrdinate*>(&d); });
  ASSERT_TRUE(ord->applyDimStyle(rec->getEntryId()));
  OdDgDimToolOrdinate* tool = dynamic_cast<OdDgDimToolOrdinate*>(ord.get());
  // The start value is expected as exactly the 5.0 the style gives, without the unit factor that
  // the text sizes take.
  EXPECT_NEAR(tool->getStartValue(), 5.0, 1e-9);
  EXPECT_TRUE(tool->getSignedValueFlag());
  EXPECT_TRUE(tool->getFreeTextLocationFlag());

  OdSmartPtr<OdDgDimension> noteDim = dimension([](OdDgDimension& d) { return dynamic_cast<OdDgDimToolNote*>(&d); });
  ASSERT_TRUE(noteDim->applyDimStyle(rec->getEntryId()));
  OdDgDimToolNote* note = dynamic_cast<OdDgDimToolNote*>(noteDim.get());
  // One variable serves all three reads. Each getter's result is asserted first, so a value left
  // from the previous read cannot pass for the next one.
  double v = 0.0;
  ASSERT_TRUE(note->getNoteElbowLength(v));
  EXPECT_DOUBLE_EQ(v, 2.0);
  ASSERT_TRUE(note->getNoteTextGap(v));
  EXPECT_DOUBLE_EQ(v, 0.3);
  ASSERT_TRUE(note->getNoteSecondGap(v));
  EXPECT_DOUBLE_EQ(v, 0.4);
  EXPECT_DOUBLE_EQ(note->getNoteScaleFactor(), 2.0);
  EXPECT_EQ(note->getNoteTerminator(), 3u);
  EXPECT_EQ(note->getNoteElbowMode(), 1u);
  EXPECT_TRUE(note->getNoteCurvedLeaderFlag());

  OdSmartPtr<OdDgDimension> labelDim =
      dimension([](OdDgDimension& d) { return dynamic_cast<OdDgDimToolLabelLine*>(&d); });
  ASSERT_TRUE(labelDim->applyDimStyle(rec->getEntryId()));
  EXPECT_EQ(dynamic_cast<OdDgDimToolLabelLine*>(labelDim.get())->getLabelLineMode(), 5u);

  // A linear dimension has none of these settings.
  OdSmartPtr<OdDgDimension> linear = ofCode(1);
  // Settings meant for other kinds are passed over without an error: the call still succeeds and
  // links the style.
  ASSERT_TRUE(linear->applyDimStyle(rec->getEntryId()));
  EXPECT_EQ(linear->getDimStyleEntryId(), rec->getEntryId());
}

TEST_F(DimStyleApply, TheStyleRecordStaysAsItWasEvenWhenASetterThrows)
{
  OdDgDimStyleTableRecordPtr rec = addStyle(L"scaled", [](CDGDimStyle& s) {
    s.setTextHeight(3.0);
    s.setStackOffset(0.5);
    s.setCenterMarkSize(0.75);
    s.setToleranceDistance2(0.1);
  });
  // The whole byte array is copied, so the comparison also notices a change in a setting that has
  // no check of its own. Lengths such as the text height of 3.0 are scaled for the dimension, and
  // that scaling must not find its way back into the record.
  const OdDgByteArray before = rec->getStyleData();
  OdSmartPtr<OdDgDimension> d = ofCode(1);
  ASSERT_TRUE(d->applyDimStyle(rec->getEntryId()));
  EXPECT_EQ(rec->getStyleData(), before);
  CDGDimStyle after;
  ASSERT_EQ(after.loadFrom(*rec), eOk);
  EXPECT_EQ(after.getTextHeight(), 3.0);
  EXPECT_EQ(after.getCenterMarkSize(), 0.75);

  // A font the font table does not know: the text attributes throw, the
  // link made before stays, the style is untouched.
  OdDgDimStyleTableRecordPtr bad = addStyle(L"unknown font", [](CDGDimStyle& s) {
    s.setUseTextFont(true);
    s.setTextFontEntryId(4242);
    s.setTextHeight(3.0);
  });
  const OdDgByteArray badBefore = bad->getStyleData();
  OdSmartPtr<OdDgDimension> e = ofCode(1);
  EXPECT_THROW(e->applyDimStyle(bad->getEntryId()), OdError);
  // The entry id is written before the text attributes, so it remains after the throw. A caller
  // that catches the error has a dimension that is linked to the style but only partly styled.
  EXPECT_EQ(e->getDimStyleEntryId(), bad->getEntryId());
  EXPECT_EQ(bad->getStyleData(), badBefore);
}

TEST_F(DimStyleApply, UnitFactorsThatCannotBeUsedApplyTheStyleUnscaledWithAWarning)
{
  // The third and fourth members are the numerator and the denominator, as the zero cases below
  // show by setting one of them to 0 in turn.
  const UnitDefinition metre{1, 2, 1.0, 1.0, OdString(L"m")};
  const UnitDefinition millimetre{1, 2, 1000.0, 1.0, OdString(L"mm")};
  struct Case
  {
    const char* what;
    UnitDefinition model, first;
    double uors;
    double expected;
    bool warns;
  };
  // The factor is the storage factor times the model's ratio divided by the first model's ratio. A
  // model in millimetres gives 0.001 * 1000 / 1 = 1.0, and a first model in millimetres gives 0.5
  // * 1 / 1000 = 0.0005. A zero in any of the five inputs gives 1.0. The millimetre case also
  // yields 1.0, so the warning is what tells a computed 1.0 from the fall-back.
  const Case cases[] = {
    {"same units", metre, metre, 0.001, 0.001, false},
    {"model in millimetres", millimetre, metre, 0.001, 1.0, false},
    {"first in millimetres", metre, millimetre, 0.5, 0.0005, false},
    {"zero model numerator", {1, 2, 0.0, 1.0, OdString(L"x")}, metre, 0.001, 1.0, true},
    {"zero model denominator", {1, 2, 1.0, 0.0, OdString(L"x")}, metre, 0.001, 1.0, true},
    {"zero first numerator", metre, {1, 2, 0.0, 1.0, OdString(L"x")}, 0.001, 1.0, true},
    {"zero first denominator", metre, {1, 2, 1.0, 0.0, OdString(L"x")}, 0.001, 1.0, true},
    {"no usable storage factor", metre, metre, 0.0, 1.0, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Warnings pile up in the one host for all cases, so what counts is whether the number grew
    // during this call.
    const std::size_t warned = services->warnings().size();
    EXPECT_NEAR(odDgDimStyleUnitFactor(c.uors, c.model, c.first, db.get()), c.expected, 1e-15);
    EXPECT_EQ(services->warnings().size() > warned, c.warns);
  }
  // Without a database to tell, the factor is the same.
  EXPECT_EQ(odDgDimStyleUnitFactor(0.001, metre, {1, 2, 0.0, 1.0, OdString(L"x")}, nullptr), 1.0);
}

TEST_F(DimStyleApply, TheTextSizeFollowsTheModelsMasterUnitAgainstTheFirstModel)
{
  OdDgModelPtr second = OdDgModel::createObject();
  db->getModelTable(kDgOpenForWrite)->add(second.get());
  // A copy of the first model's unit, changed and given to the second model alone. The ratio
  // between the two is then exactly 10, whatever the first model's unit is.
  UnitDefinition master = model->getMasterUnit();
  master.numerator *= 10.0;
  master.label = OdString(L"ten");
  second->setMasterUnit(master);
  OdDgDimStyleTableRecordPtr rec = addStyle(L"sized", [](CDGDimStyle& s) {
    s.setUseTextHeight(true);
    s.setTextHeight(2.0);
  });
  OdSmartPtr<OdDgDimension> inFirst = ofCode(1);
  OdSmartPtr<OdDgDimension> inSecond = ofCode(1, 2, second.get());
  ASSERT_TRUE(inFirst->applyDimStyle(rec->getEntryId()));
  ASSERT_TRUE(inSecond->applyDimStyle(rec->getEntryId()));
  const double h1 = attributes(*inFirst).getHeight();
  EXPECT_NEAR(h1, 2.0 * unitScale(), 1e-12);
  // The same style gives 2.0 times the storage factor in the first model and ten times that in the
  // second. The tolerance is relative to h1 because the heights may be very small numbers.
  EXPECT_NEAR(attributes(*inSecond).getHeight(), 10.0 * h1, 1e-9 * h1);
}

// --- Style settings with a part in the info linkage -------------------------

TEST(DimStyleInfoSettings, JustificationThreeLivesInTheInfoLinkage)
{
  OdDgModuleScope module;
  CDGDimStyle s;
  s.setDefaults();
  EXPECT_EQ(s.getTextJustification(), 2u);
  s.setTextJustification(3);
  // Bits 5 and 6 of the general flags hold the justification. The value 3 is stored there as 2,
  // and a flag in the info linkage tells it from a real 2. Setting 2 afterwards has to clear that
  // flag, or the style would go on reading 3.
  EXPECT_EQ((s.generalFlags() >> 5) & 3u, 2u);
  EXPECT_FALSE(s.getInfoLinkage(false).isNull());
  EXPECT_EQ(s.getTextJustification(), 3u);
  s.setTextJustification(2);
  EXPECT_EQ(s.getTextJustification(), 2u);
  // The two bits hold at most 3, so 4 is stored as 3. That is possible because 3 itself is written
  // as 2 with the extra flag.
  const struct
  {
    OdUInt32 value, stored, reads;
  } cases[] = {{1, 1, 1}, {4, 3, 4}, {2, 2, 2}};
  for (const auto& c : cases)
  {
    s.setTextJustification(c.value);
    EXPECT_EQ((s.generalFlags() >> 5) & 3u, c.stored) << c.value;
    EXPECT_EQ(s.getTextJustification(), c.reads) << c.value;
  }
  // The last case left 2 behind, so reading 2 here means the 5 was refused.
  s.setTextJustification(5);
  EXPECT_EQ(s.getTextJustification(), 2u) << "another value changes nothing";
}

TEST(DimStyleInfoSettings, ExtendedModeAndOverrideCodeHandLargerValuesToTheLinkage)
{
  OdDgModuleScope module;
  CDGDimStyle s;
  s.setDefaults();
  EXPECT_EQ(s.getExtendedMode(), 1u);
  // Asking with false finds a linkage without making one, so this check does not disturb what it
  // tests. Modes 0 and 1 fit in the style's own data and need no linkage.
  EXPECT_TRUE(s.getInfoLinkage(false).isNull());
  s.setExtendedMode(0);
  EXPECT_EQ(s.getExtendedMode(), 0u);
  EXPECT_TRUE(s.getInfoLinkage(false).isNull());
  // Going down from 3 leaves a linkage in place when 1 and 0 are set. A larger mode remembered
  // there must not win over the smaller one set later.
  for (OdUInt32 mode : {3u, 2u, 1u, 0u})
  {
    s.setExtendedMode(mode);
    EXPECT_EQ(s.getExtendedMode(), mode);
  }
  s.setExtendedMode(7);
  EXPECT_EQ(s.getExtendedMode(), 0u);

  // The field at bit 10 has two bits and stops at 3. Code 9 is stored as 3 and its full value
  // comes from the linkage; 3 itself reads back as 3. The 1 and 0 that follow 9 check that the
  // remembered larger value is no longer used.
  for (OdUInt32 code : {2u, 3u, 9u, 1u, 0u})
  {
    s.setOverrideCode10(code);
    EXPECT_EQ(s.getOverrideCode10(), code);
    EXPECT_EQ((s.u32(392) >> 10) & 3u, code > 3 ? 3u : code);
  }
}

TEST(DimStyleInfoSettings, ValuesWithAUseFlagFollowTheirForm)
{
  OdDgModuleScope module;
  CDGDimStyle s;
  s.setDefaults();
  // Form A: the fallback and (for a factor) zero make no linkage.
  s.setAnnotationScale(1.0);
  s.setAnnotationScale(0.0);
  s.setInfoFactor2(1.0);
  s.setInfoValue1(0);
  s.setInfoCode1(0);
  s.setUseMinLeader(true);
  s.setNoteElbowLength(-1.0);
  s.setNoteScaleFactor(0.0);
  s.setNoteTextGap(0.0);
  EXPECT_TRUE(s.getInfoLinkage(false).isNull());
  s.setAnnotationScale(2.5);
  ASSERT_FALSE(s.getInfoLinkage(false).isNull());
  EXPECT_EQ(s.getAnnotationScale(), 2.5);
  // The linkage now exists and holds 2.5, so setting the fallback can no longer be skipped. It has
  // to replace the stored scale, or the old one would still be read.
  s.setAnnotationScale(1.0);
  EXPECT_EQ(s.getAnnotationScale(), 1.0);

  // A linkage that lacks a code's word answers the code's fallback.
  EXPECT_EQ(s.getNoteElbowMode(), 0u);
  EXPECT_EQ(s.getNoteTerminator(), 1u);
  EXPECT_EQ(s.getInfoCode2(), 0u);
  EXPECT_EQ(s.getInfoCode7(), 2u);

  // Form B: an existing linkage takes the fallback with its use flag clear.
  s.setNoteTextGap(0.25);
  EXPECT_EQ(s.getNoteTextGap(), 0.25);
  s.setNoteTextGap(0.0);
  EXPECT_EQ(s.getNoteTextGap(), 0.0);
  // The gap reads 0 because its use flag is off, not because the linkage went away.
  EXPECT_FALSE(s.getInfoLinkage(false)->hasValue8());

  // Getters of different types are wrapped to return a double, so one loop can compare them all.
  // The expected values differ from the fallbacks: info code 7 is set to 0 where its fallback is
  // 2, and the minimum leader is switched off where on is the fallback.
  const struct
  {
    const char* what;
    std::function<void(CDGDimStyle&)> set;
    std::function<double(const CDGDimStyle&)> get;
    double expected;
  } cases[] = {
    {"info code 1", [](CDGDimStyle& x) { x.setInfoCode1(3); }, [](const CDGDimStyle& x) { return double(x.getInfoCode1()); }, 3},
    {"info code 2", [](CDGDimStyle& x) { x.setInfoCode2(6); }, [](const CDGDimStyle& x) { return double(x.getInfoCode2()); }, 6},
    {"info code 7", [](CDGDimStyle& x) { x.setInfoCode7(0); }, [](const CDGDimStyle& x) { return double(x.getInfoCode7()); }, 0},
    {"note terminator", [](CDGDimStyle& x) { x.setNoteTerminator(4); }, [](const CDGDimStyle& x) { return double(x.getNoteTerminator()); }, 4},
    {"use minimum leader", [](CDGDimStyle& x) { x.setUseMinLeader(false); }, [](const CDGDimStyle& x) { return double(x.getUseMinLeader()); }, 0},
    {"info flag 15", [](CDGDimStyle& x) { x.setInfoFlag15(true); }, [](const CDGDimStyle& x) { return double(x.getInfoFlag15()); }, 1},
    {"info value 2", [](CDGDimStyle& x) { x.setInfoValue2(-12); }, [](const CDGDimStyle& x) { return double(x.getInfoValue2()); }, -12},
    {"info distance 1", [](CDGDimStyle& x) { x.setInfoDistance1(4.5); }, [](const CDGDimStyle& x) { return x.getInfoDistance1(); }, 4.5},
    {"info distance 5", [](CDGDimStyle& x) { x.setInfoDistance5(-2.0); }, [](const CDGDimStyle& x) { return x.getInfoDistance5(); }, -2.0},
    {"storage distance", [](CDGDimStyle& x) { x.setInfoStorageDistance(0.75); }, [](const CDGDimStyle& x) { return x.getInfoStorageDistance(); }, 0.75},
    {"note scale factor", [](CDGDimStyle& x) { x.setNoteScaleFactor(3.0); }, [](const CDGDimStyle& x) { return x.getNoteScaleFactor(); }, 3.0},
  };
  for (const auto& c : cases)
  {
    // A new style for each case, so the setter has to make the linkage itself and cannot lean on
    // one left by an earlier case.
    CDGDimStyle fresh;
    fresh.setDefaults();
    c.set(fresh);
    EXPECT_NEAR(c.get(fresh), c.expected, 1e-12) << c.what;
    // A copy of the style keeps every value, placed or not.
    const CDGDimStyle copy(fresh);
    EXPECT_NEAR(c.get(copy), c.expected, 1e-12) << c.what << " (copy)";
  }
  CDGDimStyle st;
  st.setDefaults();
  st.setInfoStorageDistance(0.75);
  // A distance of 0.75 is kept as 7.5e9, that is 1e10 storage units for each unit, and the getter
  // divides it back. The tolerance is one storage unit.
  EXPECT_NEAR(st.getInfoLinkage(false)->getValue4(), 0.75e10, 1.0) << "kept in storage units";
}

// --- The styles of the test drawings ------------------------------------------

TEST(DimStyleApplyFiles, TheStylesOfProblemDimsApplyToAFreshDimension)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/problem_dims.dgn";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  // The drawing is optional test data. A read that throws skips the test instead of failing it.
  try
  {
    db->readFile(OdString(path.c_str()));
  }
  catch (const OdError&)
  {
    GTEST_SKIP() << "no " << path;
  }
  std::vector<OdDgDimStyleTableRecordPtr> styles;
  // Walks all elements of the database and keeps the style records that are not erased. The stored
  // smart pointers hold the records for the loops below.
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    OdDgDimStyleTableRecordPtr rec = e.isNull() ? OdDgDimStyleTableRecordPtr() : OdDgDimStyleTableRecord::cast(e.get());
    if (!rec.isNull() && !rec->elementId().isErased())
      styles.push_back(rec);
  });
  ASSERT_GE(styles.size(), 5u);
  // The text heights of the drawing's own dimensions, by the style they
  // link.
  std::map<OdUInt32, std::vector<double>> heights;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    const OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimension*>(e.get());
    if (!dim)
      return;
    OdDgDimTextAttributes a;
    dim->getDimTextAttributes(a);
    heights[dim->getDimStyleEntryId()].push_back(a.getHeight());
  });
  OdDgModel* model = db->models().front().get();
  int compared = 0;
  const double s = model->convertUORsToWorkingUnits(1.0);
  int applied = 0;
  for (const OdDgDimStyleTableRecordPtr& rec : styles)
  {
    SCOPED_TRACE(std::string(rec->getName().toUtf8()));
    CDGDimStyle style;
    ASSERT_EQ(style.loadFrom(*rec), eOk);
    const OdDgByteArray before = rec->getStyleData();
    OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(kOdDgDimensionKinds[0].desc()->create().get());
    d->set3dFlag(false);
    d->setScaleFactor(1.0);
    for (int i = 0; i < 2; ++i)
    {
      OdDgDimPoint p;
      p.setPoint(OdGePoint3d(100.0 * i, 0, 0));
      p.setJustification(2);
      d->appendPoint(p);
    }
    model->addElement(d.get());
    bool ok = false;
    try
    {
      ok = d->applyDimStyle(rec->getEntryId());
    }
    catch (const OdError& e)
    {
      // A style whose font the drawing lacks ends the application there.
      ADD_FAILURE() << "threw " << e.code();
      // The remaining styles are still tried. The count of applied styles then falls short, so the
      // check at the end reports the problem as well.
      continue;
    }
    ASSERT_TRUE(ok);
    ++applied;
    EXPECT_EQ(rec->getStyleData(), before);
    EXPECT_EQ(d->getDimStyleEntryId(), rec->getEntryId());
    EXPECT_EQ(d->getTextStyleEntryId(), style.getTextStyleEntryId());
    OdDgDimTextAttributes a;
    d->getDimTextAttributes(a);
    if (style.getUseTextHeight())
      EXPECT_NEAR(a.getHeight(), style.getTextHeight() * s, 1e-9 * std::fabs(style.getTextHeight() * s) + 1e-12);
    EXPECT_GT(a.getHeight(), 0.0);
    // A style that fixes the text height gives a new dimension the height
    // the drawing's dimensions of that style have (the two of DIM0096 were
    // drawn 96 times larger than their style says, so not every style
    // matches).
    const auto linked = heights.find(rec->getEntryId());
    if (style.getUseTextHeight() && linked != heights.end() &&
        std::all_of(linked->second.begin(), linked->second.end(),
                    [&](double h) { return std::fabs(h - a.getHeight()) <= 1e-9 * h; }))
      ++compared;
    OdDgDimTextFormatData f;
    d->getDimTextFormat(f);
    EXPECT_EQ(f.getFlagBit0(), style.getGeneralFlag7());
    EXPECT_EQ(f.getUseDecimalComma(), style.getUseDecimalComma());
    // A scale that is not positive is left out of the comparison, since it is not a value the
    // dimension can be expected to take over.
    if (style.getScaleFactor() > 0.0)
      EXPECT_EQ(d->getScaleFactor(), style.getScaleFactor());
    EXPECT_EQ(d->getBoxTextFlag(), style.getDisplayFlag1());
    // The lock is on exactly when the style's extended mode is 0.
    EXPECT_EQ(d->getTextPlacementLock(), style.getExtendedMode() == 0);
    EXPECT_EQ(d->getExtensionLineColor(), style.getUseExtensionLineColor() ? style.getExtensionLineColor() : 0u);
    EXPECT_EQ(d->getPoint(0).getJustification(), style.getTextJustification());
    std::unique_ptr<OdDgDimTool> tool = OdDgDimTool::allPairsOf(*d);
    // The terminator and the text location are looked up by the dimension's stored type code, as
    // the style keeps one entry for each type.
    EXPECT_EQ(tool->getFirstTerminator(), style.getFirstTerminator(d->getStoredTypeCode()));
    EXPECT_EQ(tool->getTextLocation(), style.getTextLocation(d->getStoredTypeCode()));
  }
  EXPECT_EQ(applied, static_cast<int>(styles.size()));
  // Keeps the height comparison from passing empty: at least two styles must fix the height, be
  // linked by dimensions of the drawing and agree with all of them.
  EXPECT_GE(compared, 2);
}

TEST(DimStyleInfoSettings, TheMeasureUnitViewsShowTheUnitsOfTheLastRead)
{
  OdDgModuleScope module;
  CDGDimStyle s;
  s.setDefaults();
  typedef OdResult (CDGDimStyle::*Getter)(CDGMeasureUnit*);
  // The getters stand in the order of the index that setUnit takes: primary master, primary sub,
  // secondary master, secondary sub. The numerators 10 to 13 differ, so a getter that shows the
  // wrong unit is noticed.
  const Getter getters[4] = {&CDGDimStyle::getPrimaryMasterMeasureUnit, &CDGDimStyle::getPrimarySubMeasureUnit,
                             &CDGDimStyle::getSecondaryMasterMeasureUnit, &CDGDimStyle::getSecondarySubMeasureUnit};
  for (int which = 0; which < 4; ++which)
  {
    SCOPED_TRACE(which);
    OdDgDimUnitDefinition unit;
    unit.numerator = 10.0 + which;
    unit.denominator = 2.0;
    s.setUnit(which, unit);
    CDGMeasureUnit view;
    ASSERT_EQ((s.*getters[which])(&view), eOk);
    EXPECT_NE(view.getNumerator(), 10.0 + which) << "the block changed, the held units wait for a read";
    // The style is read again from its own bytes. This refreshes the held units from the block
    // that setUnit changed, and only then does the view show the new numerator.
    const auto body = s.body();
    ASSERT_EQ(s.readData(body.data(), body.size()), eOk);
    ASSERT_EQ((s.*getters[which])(&view), eOk);
    EXPECT_EQ(view.getNumerator(), 10.0 + which);
    EXPECT_EQ(view.getDenominator(), 2.0);
    ASSERT_EQ(view.setNumerator(40.0), eOk);
    EXPECT_EQ(s.unitDefinition(which).numerator, 40.0) << "the view changes the held definition";
    // A refused numerator returns an error, as does a null view passed to a getter.
    EXPECT_EQ(view.setNumerator(-1.0), eInvalidInput);
    EXPECT_EQ((s.*getters[which])(nullptr), eInvalidInput);
  }
}

TEST(DimStyleInfoSettings, OnlySettingsWithAStoredPlaceReachTheRecordsLinkage)
{
  OdDgModuleScope module;
  // The linkage column says whether the record still has one after a store and a load. All the
  // cases make a linkage in memory, so a false there means that the setting was not written and is
  // lost with the style object.
  const struct
  {
    const char* what;
    std::function<void(CDGDimStyle&)> set;
    bool linkage;
  } cases[] = {
    {"a numbered flag", [](CDGDimStyle& s) { s.setInfoFlag4(true); }, false},
    {"the justification flag", [](CDGDimStyle& s) { s.setTextJustification(3); }, false},
    {"an unplaced code", [](CDGDimStyle& s) { s.setInfoCode5(3); }, false},
    {"a factor", [](CDGDimStyle& s) { s.setInfoFactor2(1.5); }, true},
    {"the label line code", [](CDGDimStyle& s) { s.setInfoCode2(2); }, true},
    {"the extended mode", [](CDGDimStyle& s) { s.setExtendedMode(3); }, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
    CDGDimStyle s;
    ASSERT_EQ(s.loadFrom(*rec), eOk);
    c.set(s);
    // Makes sure that the setter did create a linkage. Without this check, a missing linkage after
    // the load could also mean that there was nothing to store.
    ASSERT_FALSE(s.getInfoLinkage(false).isNull());
    ASSERT_EQ(s.storeInto(*rec), eOk);
    CDGDimStyle back;
    ASSERT_EQ(back.loadFrom(*rec), eOk);
    EXPECT_EQ(!back.getInfoLinkage(false).isNull(), c.linkage);
  }
}

// A style read once answers as the record's own getters, and stays as it
// was read while the record changes.
TEST_F(DimStyleApply, AStyleReadOnceAnswersAsTheRecordAndDoesNotFollowIt)
{
  OdDgDimStyleTableRecordPtr rec = addStyle(L"Once", [](CDGDimStyle& s) {
    s.setTextHeight(2.5);
    s.setDimLineColor(5);
    s.setExtendedFlag9(true);
  });
  // One read serves many getters, where the record's own getters are asked one at a time. The
  // result is a separate value, so the colour set on the record below goes to 9 there while this
  // copy keeps 5.
  const CDGDimStyle read = rec->readStyle();
  EXPECT_EQ(read.getTextHeight(), rec->getTextHeight());
  EXPECT_EQ(read.getDimLineColor(), rec->getDimLineColor());
  EXPECT_EQ(read.getExtendedFlag9(), rec->getExtendedFlag9());
  EXPECT_EQ(read.getInfoCode1(), rec->getInfoCode1());
  EXPECT_EQ(read.getPrimaryAccuracy(), rec->getPrimaryAccuracy());
  EXPECT_EQ(read.getDimLineColor(), 5u);
  rec->setDimLineColor(9);
  EXPECT_EQ(rec->getDimLineColor(), 9u);
  EXPECT_EQ(read.getDimLineColor(), 5u);
}
