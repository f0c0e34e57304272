// DGN dimension styles as drawing dimension styles: the accuracy codes,
// the translation of a style's settings into the dimension variables, the
// reading of a DGN style record by role, and the table step with its
// element records, the standard style, name clashes and the unused
// resources switch, inside whole runs and on the real drawings that have
// dimension styles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "DgnImport.h"
#include "OdAnsiString.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"
#include "ImportTestKit.h"
#include "TextTestKit.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimStyleRecord.h"
#include "dimensions/DgDimStyleTable.h"
#include "dimstyles/OdDgnImportDimStyle.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "tables/DgnTableImport.h"
#include "tables/DgnTableRecords.h"
#include "text/DgTextTableClasses.h"

using namespace TD_DGN_IMPORT;

namespace
{
// An id that leads to no block record gives an empty string rather than a failure. The arrowhead
// cases rely on this to compare an unset arrow reference with L"".
OdString blockName(const OdDbObjectId& id)
{
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(id.openObject().get());
  return block.isNull() ? OdString() : block->getName();
}

// A name the table does not hold comes back as a null pointer, which the tests use to check for
// absence. Callers that need the record must check it before using it.
OdDbDimStyleTableRecordPtr styleNamed(OdDbDatabase* db, const OdString& name)
{
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getDimStyleTableId().openObject().get());
  return OdDbDimStyleTableRecord::cast(table->getAt(name).openObject().get());
}

// Erased records stay in the id list, so they are left out here. A drawing starts with styles of
// its own, so the tests compare this count before and after a step instead of expecting a fixed
// number.
int styleCount(OdDbDatabase* db)
{
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getDimStyleTableId().openObject().get());
  int n = 0;
  for (const OdDbObjectId& id : table->recordIds())
    n += id.isErased() ? 0 : 1;
  return n;
}

// A record of `db` under a name of its own, so that the objects it refers
// to are found through its database.
void addUnderOwnName(OdDbDatabase* db, OdDbDimStyleTableRecord* style)
{
  // The counter runs on for the whole process, so repeated translations into one drawing get
  // Translated1, Translated2 and so on and never ask for the same name twice.
  static int count = 0;
  OdString name;
  name.format(L"Translated%d", ++count);
  style->setName(name);
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getDimStyleTableId().openObject(OdDb::kForWrite).get());
  table->add(style);
}

// A translation of `settings` into a new record of `db`, in the units
// given (no DGN element behind it).
OdDbDimStyleTableRecordPtr translated(const DgnDimStyleSettings& settings, OdDbDatabase* db,
                                      const DgnDimModelUnits& units = DgnDimModelUnits())
{
  // The record is filled first and added last, under a generated name. Cases in one test can
  // therefore share the same settings name, and a check on the name of the result would see
  // TranslatedN.
  OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
  setDimStyleFromDgn(settings, units, style.get(), db, nullptr);
  addUnderOwnName(db, style.get());
  return style;
}

// A unit is given as its count per base unit, numerator over denominator. With metres as the base,
// millimetres are 1000/1 and feet 10000/3048, about 3.28 to the metre.
DgnDimUnit unit(double numerator, double denominator, const wchar_t* label)
{
  DgnDimUnit u;
  u.numerator = numerator;
  u.denominator = denominator;
  u.label = label;
  return u;
}

// Each test gets a fresh DGN database, a fresh drawing and an importer of its own. Tests either
// translate plain settings straight into the drawing or fill the DGN style table and run the table
// step, which needs an import context opened in the test body.
class DimStyles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dgn = services->createDatabase();
    dgn->initialize();
    drawing = drawingServices.createDatabase();
  }
  void TearDown() override
  {
    // The context stack is reached through free functions and so is not part of the fixture.
    // Anything left on it would be the active context of the next test.
    while (importContextDepth() > 0)
      popImportContext();
  }
  OdDgDimStyleTableRecordPtr addStyle(const wchar_t* name,
                                      const std::function<void(OdDgDimStyleTableRecord&)>& set = nullptr)
  {
    // The setter runs before the record enters the table, so the table receives it complete. The
    // returned pointer gives the element id under which the importer records its result.
    OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
    rec->setName(OdString(name));
    if (set)
      set(*rec);
    CDGDimStyleTable(dgn->getDimStyleTable(kDgOpenForWrite).get()).add(rec.get());
    return rec;
  }
  OdDgDimStyleTableRecordPtr defaultStyle(bool forWrite)
  {
    // The same flag opens the table and the record, so a caller that wants to change the default
    // style needs forWrite for both.
    return CDGDimStyleTable(dgn->getDimStyleTable(forWrite ? kDgOpenForWrite : kDgOpenForRead).get())
        .getDefaultRecord(forWrite);
  }

  // The module scope is declared first and therefore destroyed last, after the databases and host
  // services below it. Moving it down would end the module while DGN objects are still alive.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDbHostAppServices drawingServices;
  OdDgDatabasePtr dgn;
  OdDbDatabasePtr drawing;
  DgnImporter importer;
};
} // namespace

TEST(DimStyleAccuracy, CodesGiveTheirUnitAndDecimalPlaces)
{
  struct Case
  {
    OdUInt32 code;
    int unit, decimals;
  };
  // From 128 up, the one low bit that is set gives the decimals: 132 is 128 + 4, the third bit, so
  // 3 places, and plain 128 gives 8. Below 64 the same bits give fractions (unit 5), so 16 gives
  // 5. From 64 to 71 the form is scientific (unit 1) with one to eight places. Codes that mix
  // bits, such as 3, 131 and 255, and the codes 0 and 72 fall back to whole decimals.
  const Case cases[] = {{132, 2, 3}, {16, 5, 5}, {3, 2, 0},  {1, 5, 1},   {2, 5, 2},   {32, 5, 6},
                        {64, 1, 1},  {71, 1, 8}, {72, 2, 0}, {129, 2, 1}, {160, 2, 6}, {192, 2, 7},
                        {128, 2, 8}, {0, 2, 0},  {5, 2, 0},  {131, 2, 0}, {255, 2, 0}};
  for (const Case& c : cases)
  {
    // Starting from -1 makes a code that leaves either output unset fail, since no expected value
    // is negative.
    int unit = -1, decimals = -1;
    getDimUnitsAndPrecision(c.code, unit, decimals);
    EXPECT_EQ(unit, c.unit) << c.code;
    EXPECT_EQ(decimals, c.decimals) << c.code;
  }
}

TEST_F(DimStyles, AnglesExtensionLinesAndZerosTranslateByTheirRules)
{
  // Each case changes only the settings it names and leaves the rest at their defaults, so a
  // failing check points at one rule.
  struct Case
  {
    const char* what;
    std::function<void(DgnDimStyleSettings&)> set;
    std::function<void(const OdDbDimStyleTableRecord&)> check;
  };
  // The expected numbers are the drawing's own codes. In dimzin 4 hides leading and 8 trailing
  // zeros, so both give 12; in dimazin the same two are 1 and 2, so both give 3. The separator is
  // a character code, 44 for a comma and 46 for a full stop. An angle accuracy of 9 falls back to
  // 4, while 7 is kept.
  const Case cases[] = {
      {"angle accuracy 9", [](DgnDimStyleSettings& s) { s.angleAccuracy = 9; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimadec(), 4); }},
      {"angle accuracy 7", [](DgnDimStyleSettings& s) { s.angleAccuracy = 7; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimadec(), 7); }},
      {"radians", [](DgnDimStyleSettings& s) { s.angleFormat = 4; s.degreesMinutesSeconds = true; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimaunit(), 3); }},
      {"grads", [](DgnDimStyleSettings& s) { s.angleFormat = 3; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimaunit(), 2); }},
      {"degrees minutes seconds", [](DgnDimStyleSettings& s) { s.angleFormat = 1; s.degreesMinutesSeconds = true; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimaunit(), 1); }},
      {"decimal degrees", [](DgnDimStyleSettings& s) { s.angleFormat = 2; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimaunit(), 0); }},
      {"angle zeros hidden",
       [](DgnDimStyleSettings& s) { s.angleLeadingZeros = false; s.angleTrailingZeros = false; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimazin(), 3); }},
      {"angle trailing zeros hidden", [](DgnDimStyleSettings& s) { s.angleTrailingZeros = false; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimazin(), 2); }},
      {"no extension lines", [](DgnDimStyleSettings& s) { s.extensionLines = false; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_TRUE(d.dimse1() && d.dimse2()); }},
      {"extension lines", [](DgnDimStyleSettings& s) { s.extensionLines = true; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_FALSE(d.dimse1() || d.dimse2()); }},
      {"leading zeros hidden", [](DgnDimStyleSettings& s) { s.leadingZeros = false; s.trailingZeros = true; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimzin(), 4); }},
      {"both zeros hidden", [](DgnDimStyleSettings& s) { s.leadingZeros = false; s.trailingZeros = false; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimzin(), 12); }},
      {"decimal comma", [](DgnDimStyleSettings& s) { s.decimalComma = true; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimdsep(), 44); }},
      {"full stop", [](DgnDimStyleSettings& s) { s.decimalComma = false; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimdsep(), 46); }},
      {"primary accuracy 132", [](DgnDimStyleSettings& s) { s.primaryAccuracy = 132; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimlunit(), 2); EXPECT_EQ(d.dimdec(), 3); }},
      {"primary accuracy 16", [](DgnDimStyleSettings& s) { s.primaryAccuracy = 16; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimlunit(), 5); EXPECT_EQ(d.dimdec(), 5); }},
      {"stacked diagonal fractions", [](DgnDimStyleSettings& s) { s.stackedFractions = true; s.fractionKind = 1; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimfrac(), 1); }},
      {"fractions not stacked", [](DgnDimStyleSettings& s) { s.stackedFractions = false; s.fractionKind = 1; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_EQ(d.dimfrac(), 2); }},
      {"centre mark", [](DgnDimStyleSettings& s) { s.centerMarkSize = 2.5; },
       [](const OdDbDimStyleTableRecord& d) { EXPECT_DOUBLE_EQ(d.dimcen(), 2.5); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Settings are built anew in each round, so no case inherits what an earlier one set.
    DgnDimStyleSettings s;
    s.name = L"Case";
    c.set(s);
    OdDbDimStyleTableRecordPtr d = translated(s, drawing.get());
    c.check(*d);
    // These three values hold for every case: no setting tried here may bring in an arc symbol,
    // rounding or tick strokes.
    EXPECT_EQ(d->dimarcsym(), 0);
    EXPECT_DOUBLE_EQ(d->dimrnd(), 0.0);
    EXPECT_DOUBLE_EQ(d->dimtsz(), 0.0);
  }
}

// One settings object is changed in three stages, and each stage builds on the one before. The
// upper and lower characters are set from the start, so the first stage also shows that they stay
// out while there is only one unit.
TEST_F(DimStyles, TextsTakeTheUpperCharactersWithDualUnitsAndTheMainOnesWithout)
{
  DgnDimStyleSettings s;
  s.name = L"Texts";
  s.mainPrefix = L'a';
  s.mainSuffix = L'b';
  s.upperPrefix = L'U';
  s.upperSuffix = L'V';
  s.lowerPrefix = L'L';
  s.lowerSuffix = L'M';
  // Modes 2 and 3 put the unit labels into the texts, the master label after the value and the sub
  // label in the text for sub-units. Modes 9 and 5, used further down, leave both out.
  s.primaryLabelMode = 2;
  s.secondaryLabelMode = 3;
  s.useModelUnits = false;
  s.primaryMaster = unit(1, 1, L"m");
  s.primarySub = unit(1000, 1, L"mm");
  s.secondaryMaster = unit(10000, 3048, L"ft");
  s.secondarySub = unit(10000, 254, L"in");

  OdDbDimStyleTableRecordPtr single = translated(s, drawing.get());
  // The marker <> stands for the measured value: prefix a, value, label m, suffix b. The sub-unit
  // text has no marker and no prefix, only label and suffix.
  EXPECT_EQ(single->dimpost(), OdString(L"a<>mb"));
  EXPECT_EQ(single->dimmzs(), OdString(L"mmb"));
  EXPECT_FALSE(single->dimalt());

  s.dualUnits = true;
  s.secondaryAccuracy = 8;
  OdDbDimStyleTableRecordPtr dual = translated(s, drawing.get());
  // With dual units the primary text ends in \X, which sends what follows below the dimension
  // line. The alternate text marks its value with [] instead of <>.
  EXPECT_EQ(dual->dimpost(), OdString(L"U<>mV\\X"));
  EXPECT_EQ(dual->dimmzs(), OdString(L"mmV\\X"));
  EXPECT_TRUE(dual->dimalt());
  EXPECT_EQ(dual->dimapost(), OdString(L"L[]ftM"));
  EXPECT_EQ(dual->dimaltmzs(), OdString(L"inM"));
  // Fractions of the alternate units are the unstacked fractional form.
  EXPECT_EQ(dual->dimaltu(), 7);
  // Secondary accuracy 8 is the fourth low bit in the fractional range, hence 4.
  EXPECT_EQ(dual->dimaltd(), 4);

  s.underline = true;
  s.primaryLabelMode = 9;  // no labels
  s.secondaryLabelMode = 5;
  OdDbDimStyleTableRecordPtr underlined = translated(s, drawing.get());
  // The underline code \L comes last, after \X, and only in the primary texts; the alternate texts
  // checked below stay without it.
  EXPECT_EQ(underlined->dimpost(), OdString(L"U<>V\\X\\L"));
  EXPECT_EQ(underlined->dimmzs(), OdString(L"V\\X\\L"));
  EXPECT_EQ(underlined->dimapost(), OdString(L"L[]M"));
  EXPECT_EQ(underlined->dimaltmzs(), OdString(L"M"));
}

// Factors are ratios of counts per base unit. The length factor is the style's master unit over
// the model's, and the sub-unit factor is the style's sub unit over its own master.
TEST_F(DimStyles, UnitFactorsCompareTheStylesUnitsWithTheModels)
{
  DgnDimModelUnits model;
  model.master = unit(1000, 1, L"mm");  // the model measures in millimetres
  model.sub = unit(10000, 1, L"");
  model.factor = 0.5;

  DgnDimStyleSettings s;
  s.name = L"Units";
  // With this off the style's own units count; the later stage turns it on and the same unit
  // values must then be ignored for the primary side.
  s.useModelUnits = false;
  s.primaryMaster = unit(1, 1, L"m");
  s.primarySub = unit(100, 1, L"cm");
  s.dualUnits = true;
  s.secondaryMaster = unit(10000, 254, L"in");
  s.secondarySub = unit(10000, 254, L"in");
  s.centerMarkSize = 4.0;
  OdDbDimStyleTableRecordPtr own = translated(s, drawing.get(), model);
  // Model 1000 per metre and style 1 per metre give 1/1000. Centimetres against metres give 100/1.
  // Inches are 10000/254 per metre, about 39.37, which over 1000 is 1/25.4. The last factor
  // compares inches with inches and is 1.
  EXPECT_NEAR(own->dimlfac(), 0.001, 1e-15);
  EXPECT_NEAR(own->dimmzf(), 100.0, 1e-9);
  EXPECT_NEAR(own->dimaltf(), 1.0 / 25.4, 1e-12);
  EXPECT_NEAR(own->dimaltmzf(), 1.0, 1e-12);
  // Distances go into working units.
  EXPECT_DOUBLE_EQ(own->dimcen(), 2.0);

  s.useModelUnits = true;
  OdDbDimStyleTableRecordPtr modelUnits = translated(s, drawing.get(), model);
  // Millimetres are now compared with themselves, and the model's sub unit of 10000 per metre over
  // 1000 gives 10.
  EXPECT_DOUBLE_EQ(modelUnits->dimlfac(), 1.0);
  EXPECT_NEAR(modelUnits->dimmzf(), 10.0, 1e-9);
  // A model working in resolution units, 1000 to its master unit: the
  // factors also take the drawing's coordinates to master units.
  DgnDimModelUnits resolution = model;
  resolution.toMaster = 0.001;
  OdDbDimStyleTableRecordPtr inResolutionUnits = translated(s, drawing.get(), resolution);
  // Both length factors are multiplied by toMaster, but the sub-unit factor is a ratio inside the
  // style and stays 10. Scaling it as well would apply the conversion twice.
  EXPECT_NEAR(inResolutionUnits->dimlfac(), 0.001, 1e-15);
  EXPECT_NEAR(inResolutionUnits->dimaltf(), 0.001 / 25.4, 1e-15);
  EXPECT_NEAR(inResolutionUnits->dimmzf(), 10.0, 1e-9);

  // A unit with a zero part gives no infinite factor: it counts as the
  // base unit.
  s.useModelUnits = false;
  // One unit has a zero numerator and the other a zero denominator, because either could end up as
  // a divisor. Counted as 1 per base unit, the first gives 1/1000 again.
  s.primaryMaster = unit(0, 1, L"bad");
  s.secondaryMaster = unit(1, 0, L"bad");
  OdDbDimStyleTableRecordPtr damaged = translated(s, drawing.get(), model);
  EXPECT_TRUE(std::isfinite(damaged->dimlfac()));
  EXPECT_NEAR(damaged->dimlfac(), 0.001, 1e-15);
  EXPECT_TRUE(std::isfinite(damaged->dimmzf()));
  EXPECT_TRUE(std::isfinite(damaged->dimaltf()));
}

// The model factor of 2 makes scaled and unscaled values differ, so each check also shows whether
// a size went through the factor.
TEST_F(DimStyles, TextSizeAndTolerancesFollowTheStyle)
{
  DgnDimModelUnits model;
  model.factor = 2.0;
  DgnDimStyleSettings s;
  s.name = L"Tol";
  // No text style: 1 by 1.
  OdDbDimStyleTableRecordPtr plain = translated(s, drawing.get(), model);
  // The fallback size of 1 is already a drawing size and is not multiplied by the factor of 2.
  EXPECT_DOUBLE_EQ(plain->dimtxt(), 1.0);
  EXPECT_FALSE(plain->dimtol());

  s.hasTextStyle = true;
  s.textStyleHeight = 3.0;
  s.textStyleWidth = 2.0;
  // The height of the text style counts and its width does not: 3.0 times 2 is 6.
  EXPECT_DOUBLE_EQ(translated(s, drawing.get(), model)->dimtxt(), 6.0);
  s.useTextHeight = true;
  s.textHeight = -1.25;
  // The style's own height wins over the text style, and its sign is dropped: 1.25 times 2 is 2.5.
  EXPECT_DOUBLE_EQ(translated(s, drawing.get(), model)->dimtxt(), 2.5);

  s.tolerance = true;
  s.limits = true;
  s.firstTolerance = 0.25;
  s.secondTolerance = 0.25;
  s.toleranceTextScale = 0.5;
  s.stackEqualTolerances = true;
  // Tolerance accuracies use the same codes as the main ones: 130 is 128 + 2 for 2 places, 136 is
  // 128 + 8 for 4.
  s.primaryToleranceAccuracy = 130;
  s.secondaryToleranceAccuracy = 136;
  OdDbDimStyleTableRecordPtr stacked = translated(s, drawing.get(), model);
  EXPECT_TRUE(stacked->dimtol());
  EXPECT_TRUE(stacked->dimlim());
  EXPECT_DOUBLE_EQ(stacked->dimtp(), 0.5);
  // Equal upper and lower tolerances are drawn as a single plus-or-minus value. To keep them
  // stacked, the lower one is made smaller by 1e-9, too little to show at any usual precision. The
  // upper one stays at exactly 0.25 times 2.
  EXPECT_NEAR(stacked->dimtp() - stacked->dimtm(), 1e-9, 1e-15);
  EXPECT_EQ(stacked->dimtolj(), 1);
  EXPECT_DOUBLE_EQ(stacked->dimtfac(), 0.5);
  EXPECT_EQ(stacked->dimtdec(), 2);
  EXPECT_EQ(stacked->dimalttd(), 4);
  EXPECT_EQ(stacked->dimtzin(), 8);

  s.stackEqualTolerances = false;
  OdDbDimStyleTableRecordPtr equal = translated(s, drawing.get(), model);
  // Without the stacking flag the two must be exactly equal, since the smallest difference would
  // bring the stacked form back.
  EXPECT_DOUBLE_EQ(equal->dimtm(), equal->dimtp());

  // A tolerance text of no size shows no tolerance.
  s.toleranceTextScale = 0.0;
  OdDbDimStyleTableRecordPtr none = translated(s, drawing.get(), model);
  // The tolerance and limits flags are still set here, so the zero text scale alone turns both
  // off.
  EXPECT_FALSE(none->dimtol());
  EXPECT_FALSE(none->dimlim());
}

TEST_F(DimStyles, FitMovementPlacementAndTerminatorsTranslateByTheirRules)
{
  struct Fit
  {
    OdUInt32 option;
    int atfit;
    bool tix;
  };
  // The atfit values mean: 0 moves text and arrows together, 1 moves the arrows first, 2 the text
  // first, 3 whichever fits best. Option 4 alone also forces the text between the extension lines.
  // Options 2 and 9 show the fallback to best fit.
  for (const Fit& f : {Fit{0, 1, false}, Fit{4, 3, true}, Fit{5, 2, false}, Fit{6, 0, false}, Fit{7, 3, false},
                       Fit{2, 3, false}, Fit{9, 3, false}})
  {
    DgnDimStyleSettings s;
    s.name = L"Fit";
    s.fitOption = f.option;
    OdDbDimStyleTableRecordPtr d = translated(s, drawing.get());
    EXPECT_EQ(d->dimatfit(), f.atfit) << f.option;
    EXPECT_EQ(d->dimtix(), f.tix) << f.option;
    EXPECT_TRUE(d->dimsoxd());
  }
  struct Move
  {
    bool on;
    OdUInt32 mode;
    int tmove;
  };
  // With movement off the mode is ignored, as the first case shows with mode 1. With it on, mode 0
  // moves the text freely without a leader (2), and the other modes tried here add one (1).
  for (const Move& m : {Move{false, 1, 0}, Move{true, 0, 2}, Move{true, 1, 1}, Move{true, 3, 1}})
  {
    DgnDimStyleSettings s;
    s.name = L"Move";
    s.textMovement = m.on;
    s.textMovementMode = m.mode;
    EXPECT_EQ(translated(s, drawing.get())->dimtmove(), m.tmove);
  }
  struct Just
  {
    OdUInt32 justification;
    int just;
  };
  // Justifications 2 and 3 both become centred text (0); 1 and 4 become the first and the second
  // extension line.
  for (const Just& j : {Just{1, 1}, Just{2, 0}, Just{3, 0}, Just{4, 2}})
  {
    DgnDimStyleSettings s;
    s.name = L"Just";
    s.textJustification = j.justification;
    EXPECT_EQ(translated(s, drawing.get())->dimjust(), j.just);
  }

  DgnDimStyleSettings s;
  s.name = L"Text";
  s.textMargin = 0.8;
  s.horizontalText = true;
  s.textAbove = true;
  s.textVerticalPosition = 0.4;
  // Negative distances are given on purpose: the drawing must receive their size without the sign.
  s.extensionLineExtension = -0.3;
  s.extensionLineOffset = -0.2;
  OdDbDimStyleTableRecordPtr open = translated(s, drawing.get());
  EXPECT_DOUBLE_EQ(open->dimgap(), 0.8);
  EXPECT_TRUE(open->dimtih());
  EXPECT_TRUE(open->dimtoh());
  EXPECT_EQ(open->dimtad(), 1);
  EXPECT_DOUBLE_EQ(open->dimtvp(), 0.4);
  EXPECT_DOUBLE_EQ(open->dimexe(), 0.3);
  EXPECT_DOUBLE_EQ(open->dimexo(), 0.2);
  EXPECT_FALSE(open->dimsd1() || open->dimsd2());
  s.capsuleText = true;
  // A negative gap makes the drawing put a frame around the text. The capsule therefore takes half
  // the margin with its sign turned, so 0.8 becomes -0.4.
  EXPECT_DOUBLE_EQ(translated(s, drawing.get())->dimgap(), -0.4);

  struct Arrow
  {
    OdUInt32 type;
    const wchar_t* block;
  };
  // Type 2 leaves the block unset, which a drawing shows as its built-in filled arrowhead. Type 3
  // shares the blank closed arrow with type 1, and type 4 shows that an open arrow is the
  // fallback.
  for (const Arrow& a : {Arrow{0, L"_OPEN"}, Arrow{1, L"_CLOSEDBLANK"}, Arrow{2, L""}, Arrow{3, L"_CLOSEDBLANK"},
                         Arrow{4, L"_OPEN"}})
  {
    DgnDimStyleSettings t;
    t.name = L"Arrow";
    t.arrowType = a.type;
    t.terminatorWidth = 1.5;
    t.terminatorHeight = 0.5;
    OdDbDimStyleTableRecordPtr d = translated(t, drawing.get());
    EXPECT_EQ(blockName(d->dimblk1()), OdString(a.block)) << a.type;
    EXPECT_EQ(d->dimblk1(), d->dimblk2()) << a.type;
    // The two arrow blocks are set separately, and the drawing reads them only while this switch
    // is on.
    EXPECT_TRUE(d->dimsah());
    // The arrow size is the larger of terminator width and height, here 1.5 over 0.5.
    EXPECT_DOUBLE_EQ(d->dimasz(), 1.5);
  }
}

// The same record is translated twice, first with the override values present but their switches
// off, then with the switches on. Any difference between the two passes therefore comes from the
// switches.
TEST_F(DimStyles, SymbologyTakesTheExtensionLineOverridesWhereTheyAreSet)
{
  DgnImportContextScope scope(&importer, false);
  // Colours are looked up through the index map of this DGN database, so the map must be set
  // before the first translation.
  setColorIndexMapFromDatabase(dgn.get());
  DgnDimStyleSettings s;
  s.name = L"Lines";
  s.dimLineColor = 3;
  s.dimLineWeight = 2;
  s.dimLineStyle = 0;
  s.extensionLineColor = 5;
  s.extensionLineWeight = 7;
  s.extensionLineStyle = 0x7FFFFFFF;
  s.textColor = 4;
  OdDbDimStyleTableRecordPtr d = OdDbDimStyleTableRecord::createObject();
  OdDgDimStyleTableRecordPtr source = addStyle(L"Source");
  // Unlike the plain translations, this one passes a DGN record as its source, so that a text
  // style can be found for it.
  setDimStyleFromDgn(s, DgnDimModelUnits(), d.get(), drawing.get(), source.get());
  addUnderOwnName(drawing.get(), d.get());
  EXPECT_EQ(d->dimclrd().colorIndex(), colorFromDgnIndex(dgn.get(), 3).colorIndex());
  // Extension line colour 5 and text colour 4 are set but not switched on, so both follow
  // dimension line colour 3. Weight and line style follow in the same way.
  EXPECT_EQ(d->dimclre().colorIndex(), d->dimclrd().colorIndex());
  EXPECT_EQ(d->dimclrt().colorIndex(), d->dimclrd().colorIndex());
  EXPECT_EQ(d->dimlwe(), d->dimlwd());
  EXPECT_EQ(d->dimltype(), drawing->getLinetypeContinuousId());
  EXPECT_EQ(d->dimltex1(), drawing->getLinetypeContinuousId());
  // A text style that shows the style's text.
  EXPECT_FALSE(d->dimtxsty().isNull());

  s.useExtensionLineColor = s.useExtensionLineWeight = s.useExtensionLineStyle = true;
  s.useTextColor = true;
  setDimStyleFromDgn(s, DgnDimModelUnits(), d.get(), drawing.get(), source.get());
  d->setName(L"Lines again");
  EXPECT_EQ(d->dimclre().colorIndex(), colorFromDgnIndex(dgn.get(), 5).colorIndex());
  EXPECT_EQ(d->dimclrt().colorIndex(), colorFromDgnIndex(dgn.get(), 4).colorIndex());
  EXPECT_NE(d->dimlwe(), d->dimlwd());
  // The extension line style set above reads as ByLayer once its switch is on. The dimension
  // line's own linetype must stay Continuous.
  EXPECT_EQ(d->dimltex1(), drawing->getLinetypeByLayerId());
  EXPECT_EQ(d->dimltex2(), drawing->getLinetypeByLayerId());
  EXPECT_EQ(d->dimltype(), drawing->getLinetypeContinuousId());
}

// The record's fields have neutral or misleading names, so this test fixes which of them ends up
// in which setting. Values are chosen to differ from those of a new style wherever a flag could
// pass by accident.
TEST_F(DimStyles, ARecordIsReadByRole)
{
  OdDgDimStyleTableRecordPtr rec = addStyle(L"Read", [](OdDgDimStyleTableRecord& r) {
    // Flag 9 brings in the dual units. Flag 7 works the other way round: when set, the style uses
    // its own units, so useModelUnits reads as false.
    r.setExtendedFlag9(true);
    r.setExtendedFlag7(true);
    r.setStrictExtendedFlag10(true);
    r.setExtendedFlag11(true);
    r.setExtendedFlag15(true);
    r.setDisplayFlag3(false);
    r.setDisplayFlag4(true);
    r.setDisplayFlag1(true);
    r.setUseDecimalComma(true);
    r.setCharacterCode1(L'a');
    r.setCharacterCode5(L'U');
    r.setCharacterCode8(L'M');
    r.setPrimaryAccuracy(132);
    // 0x84 is 132, the code for three decimals. The angle accuracy is read as that count, 3, while
    // the primary accuracy keeps its raw code of 132.
    r.setFractionAccuracy(0x84);
    r.setUnitFormatCode(3);
    // The two distances are read in reverse order: the second one, 0.25, becomes the first
    // tolerance. Different values are needed here, as equal ones would hide a swap.
    r.setToleranceDistance1(0.5);
    r.setToleranceDistance2(0.25);
    r.setWitnessLineExtension(0.7);
    r.setArrowheadType(1);
    r.setTextJustification(4);
    r.setCenterMarkSize(3.0);
    OdDgDimUnitDefinition feet;
    // The record holds metres per foot, 3048/10000, and the settings hold feet per metre,
    // 10000/3048. Reading must therefore exchange the two parts, and without that every length
    // factor would be inverted.
    feet.numerator = 3048;
    feet.denominator = 10000;
    feet.label = L"'";
    r.setPrimaryMasterUnit(feet);
  });
  const DgnDimStyleSettings s = readDimStyleSettings(rec.get());
  EXPECT_EQ(s.name, OdString(L"Read"));
  EXPECT_TRUE(s.dualUnits);
  EXPECT_FALSE(s.useModelUnits);
  EXPECT_TRUE(s.tolerance);
  EXPECT_TRUE(s.limits);
  EXPECT_TRUE(s.stackEqualTolerances);
  EXPECT_FALSE(s.leadingZeros);
  EXPECT_TRUE(s.trailingZeros);
  EXPECT_TRUE(s.boxText);
  EXPECT_TRUE(s.decimalComma);
  EXPECT_EQ(s.mainPrefix, L'a');
  EXPECT_EQ(s.upperPrefix, L'U');
  EXPECT_EQ(s.lowerSuffix, L'M');
  EXPECT_EQ(s.primaryAccuracy, 132u);
  EXPECT_EQ(s.angleAccuracy, 3u);
  EXPECT_EQ(s.angleFormat, 3u);
  EXPECT_DOUBLE_EQ(s.firstTolerance, 0.25);
  EXPECT_DOUBLE_EQ(s.secondTolerance, 0.5);
  EXPECT_DOUBLE_EQ(s.extensionLineExtension, 0.7);
  EXPECT_EQ(s.arrowType, 1u);
  EXPECT_EQ(s.textJustification, 4u);
  EXPECT_DOUBLE_EQ(s.centerMarkSize, 3.0);
  // The style's unit of feet means what a model's unit of feet means.
  EXPECT_DOUBLE_EQ(s.primaryMaster.denominator / s.primaryMaster.numerator, 0.3048);
  EXPECT_EQ(s.primaryMaster.label, OdString(L"'"));

  // A new style: model units, extension lines, leading zeros shown.
  const DgnDimStyleSettings fresh = readDimStyleSettings(addStyle(L"Fresh").get());
  EXPECT_TRUE(fresh.useModelUnits);
  EXPECT_TRUE(fresh.extensionLines);
  EXPECT_TRUE(fresh.leadingZeros);
  EXPECT_FALSE(fresh.dualUnits);
  EXPECT_FALSE(fresh.tolerance);
  EXPECT_EQ(fresh.angleAccuracy, 4u);
}

// Two named records must add exactly two styles. The DGN's default style adds none, because its
// settings go to the standard style already in the drawing.
TEST_F(DimStyles, TheStepMakesAStylePerNamedRecordAndRecordsIt)
{
  const OdDgDimStyleTableRecordPtr a = addStyle(L"Arch", [](OdDgDimStyleTableRecord& r) {
    r.setTerminatorWidth(2.0);
    r.setTerminatorHeight(0.5);
  });
  const OdDgDimStyleTableRecordPtr b = addStyle(L"Civil");
  const int before = styleCount(drawing.get());
  DgnImportContextScope scope(&importer, false);
  importDimensionStyles(importer, dgn.get(), drawing.get());
  EXPECT_EQ(styleCount(drawing.get()), before + 2);
  OdDbDimStyleTableRecordPtr arch = styleNamed(drawing.get(), L"Arch");
  ASSERT_FALSE(arch.isNull());
  EXPECT_DOUBLE_EQ(arch->dimasz(), 2.0);
  EXPECT_EQ(importer.getImportedObjectId(a->elementId()), arch->objectId());
  OdDgnImportPathData path;
  // The recorded path is what later lookups by element id rest on: one object id, marked as
  // standing for the whole element, with no further value.
  ASSERT_TRUE(importer.getImportedPath(b->elementId(), path));
  ASSERT_EQ(path.objectIds.size(), 1u);
  EXPECT_EQ(path.objectIds[0], styleNamed(drawing.get(), L"Civil")->objectId());
  EXPECT_TRUE(path.wholeElement);
  EXPECT_EQ(path.value32, 0u);
  // A missing DGN database is reported by throwing, not by quietly making nothing.
  EXPECT_THROW(importDimensionStyles(importer, nullptr, drawing.get()), OdError);
}

TEST_F(DimStyles, ARecordOfAnotherKindIsPassedOverAndTheOthersStillCome)
{
  addStyle(L"Kept");
  // A level record does not belong in this table: one bad record must
  // not cost the drawing its other styles.
  OdDgElementPtr stranger = odDgCreateLevelRecord(OdString(L"Stranger"), 7);
  // The level record is added to the model and then appended to the table directly, because the
  // style table's own add is for dimension style records. It sits between two good styles, so the
  // loop must get past it to reach AfterIt.
  dgn->addElement(stranger.get(), 0);
  odDgAppendTableRecord(dgn->getDimStyleTable(kDgOpenForWrite).get(), stranger.get());
  addStyle(L"AfterIt");
  DgnImportContextScope scope(&importer, false);
  EXPECT_NO_THROW(importDimensionStyles(importer, dgn.get(), drawing.get()));
  OdDgnImportPathData path;
  EXPECT_FALSE(importer.getImportedPath(stranger->elementId(), path));
  EXPECT_FALSE(styleNamed(drawing.get(), L"Kept").isNull());
  EXPECT_FALSE(styleNamed(drawing.get(), L"AfterIt").isNull());
  EXPECT_TRUE(styleNamed(drawing.get(), L"Stranger").isNull());
}

TEST_F(DimStyles, TheDefaultStyleGivesItsSettingsToTheStandardStyleWhichKeepsItsName)
{
  {
    // The block lets go of the record opened for writing before the step reads it.
    OdDgDimStyleTableRecordPtr def = defaultStyle(true);
    ASSERT_FALSE(def.isNull());
    def->setTerminatorWidth(4.0);
    def->setTerminatorHeight(1.0);
    def->setCenterMarkSize(6.0);
  }
  const OdDbObjectId current = drawing->getDIMSTYLE();
  const int before = styleCount(drawing.get());
  DgnImportContextScope scope(&importer, false);
  importDimensionStyles(importer, dgn.get(), drawing.get());
  // The count must not change: the default style fills a record that exists and makes none.
  EXPECT_EQ(styleCount(drawing.get()), before);
  OdDbDimStyleTableRecordPtr standard =
      OdDbDimStyleTableRecord::cast(drawing->getDimStyleStandardId().openObject().get());
  EXPECT_EQ(standard->getName(), OdString(L"Standard"));
  EXPECT_DOUBLE_EQ(standard->dimasz(), 4.0);
  // The centre mark goes through the model's factor, whereas the arrow size above is expected
  // exactly as the record gives it.
  EXPECT_DOUBLE_EQ(standard->dimcen(), 6.0 * activeModelUnits(dgn.get()).factor);
  // Changing the standard style must not change which style is current in the drawing.
  EXPECT_EQ(drawing->getDIMSTYLE(), current);
  EXPECT_EQ(importer.getImportedObjectId(defaultStyle(false)->elementId()), drawing->getDimStyleStandardId());
}

TEST_F(DimStyles, NamesAreComparedAsTheDrawingWouldHaveThem)
{
  // The drawing has "A_B"; "A/B" repairs to it and "A:B" too: neither
  // makes a second style of that name nor changes the one there.
  {
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(drawing->getDimStyleTableId().openObject(OdDb::kForWrite).get());
    OdDbDimStyleTableRecordPtr taken = OdDbDimStyleTableRecord::createObject();
    taken->setName(L"A_B");
    // The size of 9 is a marker: if either clashing DGN style wrote into this record, its own
    // arrow size would replace it.
    taken->setDimasz(9.0);
    table->add(taken.get());
  }
  const OdDgDimStyleTableRecordPtr slash = addStyle(L"A/B");
  const OdDgDimStyleTableRecordPtr colon = addStyle(L"A:B");
  const OdDgDimStyleTableRecordPtr odd = addStyle(L"C*D");
  const OdDgDimStyleTableRecordPtr odder = addStyle(L"C?D");
  const int before = styleCount(drawing.get());
  DgnImportContextScope scope(&importer, false);
  importDimensionStyles(importer, dgn.get(), drawing.get());
  OdDgnImportPathData path;
  // A style that loses its name to another leaves no path behind, so a later lookup by its element
  // id finds nothing.
  EXPECT_FALSE(importer.getImportedPath(slash->elementId(), path));
  EXPECT_FALSE(importer.getImportedPath(colon->elementId(), path));
  EXPECT_DOUBLE_EQ(styleNamed(drawing.get(), L"A_B")->dimasz(), 9.0);
  // "C*D" makes "C_D", which "C?D" then finds.
  ASSERT_FALSE(styleNamed(drawing.get(), L"C_D").isNull());
  EXPECT_EQ(importer.getImportedObjectId(odd->elementId()), styleNamed(drawing.get(), L"C_D")->objectId());
  EXPECT_FALSE(importer.getImportedPath(odder->elementId(), path));
  // Of four DGN styles only one is made: two meet the existing A_B, and C?D meets the C_D made
  // just before it. The first record in table order wins.
  EXPECT_EQ(styleCount(drawing.get()), before + 1);
}

TEST_F(DimStyles, NothingIsMadeWhenUnusedResourcesAreErased)
{
  addStyle(L"Arch");
  {
    OdDgDimStyleTableRecordPtr def = defaultStyle(true);
    // The default style is given a size of its own so that a change to the standard style would
    // show in the comparison at the end.
    def->setTerminatorWidth(4.0);
  }
  // The switch belongs to the importer's properties and must be set before the step runs. It holds
  // back the named styles and the update of the standard style alike.
  importer.propertyRecord().eraseUnusedResources = true;
  const double before = OdDbDimStyleTableRecord::cast(drawing->getDimStyleStandardId().openObject().get())->dimasz();
  const int count = styleCount(drawing.get());
  DgnImportContextScope scope(&importer, false);
  importDimensionStyles(importer, dgn.get(), drawing.get());
  EXPECT_EQ(styleCount(drawing.get()), count);
  EXPECT_TRUE(styleNamed(drawing.get(), L"Arch").isNull());
  EXPECT_DOUBLE_EQ(OdDbDimStyleTableRecord::cast(drawing->getDimStyleStandardId().openObject().get())->dimasz(),
                   before);
}

namespace
{
OdDgnImportModulePtr loadImportModule()
{
  // The static module must be registered under its name first, as loading then finds it by that
  // name instead of looking for a library on disk.
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  return OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
}
} // namespace

TEST(DimStylesRun, AWrittenFileBringsItsStylesIntoTheDrawing)
{
  OdDgModuleScope module;
  // The process id in the name keeps test processes running at the same time from writing over
  // each other's file.
  const std::string path = "/tmp/vt_dimstyles_" + std::to_string(::getpid()) + ".dgn";
  {
    // Everything used for writing lives in this block, so the import starts from the file alone
    // and not from a database still in memory.
    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    OdDgDatabasePtr dgn = dgnServices->createDatabase();
    dgn->initialize();
    OdDgDimStyleTableRecordPtr rec = OdDgDimStyleTableRecord::createObject();
    rec->setName(OdString(L"Survey"));
    rec->setTerminatorWidth(3.0);
    rec->setExtendedFlag9(true);
    CDGDimStyleTable(dgn->getDimStyleTable(kDgOpenForWrite).get()).add(rec.get());
    dgn->writeFile(OdString(path.c_str()));
  }
  OdDgnImportModulePtr importModule = loadImportModule();
  ASSERT_FALSE(importModule.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  OdDgnImportPtr run = importModule->create();
  // Services and path are handed over as properties and must both be in place before import() is
  // called. The finished drawing comes back the same way, under "Database".
  run->properties()->putAt(OdString("Services"), services.get());
  run->properties()->putAt(OdString("DgnPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
  ASSERT_EQ(run->import(), 0);
  std::remove(path.c_str());
  OdDbDatabasePtr db = OdDbDatabase::cast(run->properties()->getAt(OdString("Database")).get());
  ASSERT_FALSE(db.isNull());
  OdDbDimStyleTableRecordPtr survey = styleNamed(db.get(), L"Survey");
  ASSERT_FALSE(survey.isNull());
  EXPECT_DOUBLE_EQ(survey->dimasz(), 3.0);
  EXPECT_TRUE(survey->dimalt());
  EXPECT_TRUE(survey->dimsah());
  // The run and module pointers are given up before unloading, because releasing them afterwards
  // would call into a module already unloaded.
  run.release();
  importModule.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
}

TEST(DimStylesRun, TheRealDrawingsGiveAStyleForEveryDimensionStyleTheyHold)
{
  importtest::importEachRealDrawing(
      "named dimension styles",
      [](OdDgDatabase* dgn) {
        OdSmartPtr<OdDgDimStyleTable> table = dgn->getDimStyleTable();
        // A single record would be no more than the default style, so a drawing needs at least two
        // to be worth comparing.
        return !table.isNull() && liveRecords(table.get()).size() > 1;
      },
      [](OdDgDatabasePtr& dgn, OdDbDatabasePtr& db, DgnImporter* importer) {
        const DgnDimModelUnits units = activeModelUnits(dgn.get());
        int compared = 0;
        // The names the drawing has before the step and those the step takes:
        // a DGN style whose name is among them stays without a record.
        std::set<std::wstring> taken{L"STANDARD"};
        for (const OdDgElementId& id : liveRecords(dgn->getDimStyleTable().get()))
        {
          OdDgDimStyleTableRecordPtr record = OdDgDimStyleTableRecord::cast(id.openObject().get());
          // An ASSERT in this lambda leaves only the lambda, so the remaining records of this
          // drawing are skipped when one fails.
          ASSERT_FALSE(record.isNull());
          const OdString name = record->getName();
          const OdDbObjectId recorded = importer->getImportedObjectId(id);
          if (!name.isEmpty())
          {
            // The key repeats how the drawing compares names: repaired first, then without regard
            // to case. "A/b" and "a:B" both become A_B, so the second counts as taken.
            OdString key = repairedSymbolName(name, db.get());
            key.makeUpper();
            if (!taken.insert(std::wstring(key.c_str())).second)
            {
              OdDgnImportPathData none;
              EXPECT_FALSE(importer->getImportedPath(id, none)) << OdAnsiString(name).c_str();
              continue;
            }
          }
          else
            EXPECT_EQ(recorded, db->getDimStyleStandardId());
          // Only styles that won their name, and the default style, get this far, and each of them
          // must have a recorded object.
          ASSERT_FALSE(recorded.isNull()) << OdAnsiString(name).c_str();
          OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(recorded.openObject().get());
          ASSERT_FALSE(style.isNull());
          EXPECT_EQ(style->getName(), name.isEmpty() ? OdString(L"Standard") : repairedSymbolName(name, db.get()));
          // Values read from the DGN record itself.
          EXPECT_DOUBLE_EQ(style->dimasz(), std::max(record->getTerminatorWidth(), record->getTerminatorHeight()));
          // Only the centre mark is multiplied by the model factor; arrow size and extension are
          // compared with the record's values unscaled.
          EXPECT_DOUBLE_EQ(style->dimcen(), record->getCenterMarkSize() * units.factor);
          EXPECT_DOUBLE_EQ(style->dimexe(), std::fabs(record->getWitnessLineExtension()));
          EXPECT_EQ(style->dimalt(), record->getExtendedFlag9());
          EXPECT_TRUE(style->dimsah());
          // A style in the units of its model measures as the model does:
          // the drawing's coordinates (the model's working units) to its
          // master units.
          const OdDgDimUnitDefinition own = record->getPrimaryMasterUnit();
          // Styles measuring in a unit with another label are left out, since their factor also
          // holds a conversion between units. The tolerance is relative, because toMaster can be
          // very small.
          if (!record->getExtendedFlag7() || own.label == units.master.label)
            EXPECT_NEAR(style->dimlfac(), units.toMaster, 1e-9 * units.toMaster) << OdAnsiString(name).c_str();
          ++compared;
        }
        // Without this a drawing whose styles were all skipped would pass with nothing checked.
        EXPECT_GT(compared, 0);
      });
}

namespace
{
class DimStyleTextStyle : public texttest::TextDrawings
{
};
} // namespace

// Two dimension styles share the same text style and the same font of their own, and only the
// switch for the own font differs. The resulting font therefore shows which source was used.
TEST_F(DimStyleTextStyle, TheStylesTextStyleGivesTheFontUnlessTheStyleGivesItsOwn)
{
  texttest::ImportScope import;
  OdDgTextStyleTableRecordPtr textStyle = OdDgTextStyleTableRecord::createObject();
  textStyle->setName(L"Typeface");
  textStyle->setFontEntryId(trueTypeFont);
  const OdDgElementId textStyleId = dgn->getTextStyleTable(kDgOpenForWrite)->add(textStyle.get());
  ASSERT_FALSE(textStyleId.isNull());
  // Dimension styles refer to a text style by its entry id, not its element id, so the stored
  // record is opened again to read the number it was given.
  const OdUInt32 entryId = OdDgTextStyleTableRecord::cast(textStyleId.openObject().get())->getEntryId();
  const struct
  {
    bool ownFont;
    const wchar_t* name;  // the font the drawing style names
  } cases[] = {{false, L"dejavu sans"}, {true, L"simplex"}};
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.ownFont);
    OdDgDimStyleTableRecordPtr style = OdDgDimStyleTableRecord::createObject();
    style->setName(k.ownFont ? OdString(L"Own") : OdString(L"Theirs"));
    CDGDimStyleTable(dgn->getDimStyleTable(kDgOpenForWrite).get()).add(style.get());
    style->setTextStyleEntryId(entryId);
    style->setUseTextFont(k.ownFont);
    style->setTextFontEntryId(shxFont);
    // The last two arguments are text height and width. The height becomes the size, and the width
    // factor is width over height: 2.0 / 2.5 is 0.8.
    const OdDbObjectId id = getTextStyleForElement(style.get(), db, 2.5, 2.0);
    ASSERT_FALSE(id.isNull());
    OdDbTextStyleTableRecordPtr record = id.safeOpenObject();
    EXPECT_DOUBLE_EQ(record->textSize(), 2.5);
    EXPECT_DOUBLE_EQ(record->xScale(), 0.8);
    OdString typeface;
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    record->font(typeface, bold, italic, charset, pitch);
    // A TrueType font shows up as typeface and an SHX font as file name, so both are joined and
    // one search serves both cases.
    const OdString named = typeface + L"|" + record->fileName();
    // The search runs on a lower-case copy, because makeLower changes the string it is called on
    // and the failure message should show the name as stored.
    EXPECT_GE(OdString(named).makeLower().find(k.name), 0) << OdAnsiString(named).c_str();
  }
}
