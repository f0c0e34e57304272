// The dimensions of real drawings through the dimension settings and the
// dimension block: every dimension with two points takes its settings as
// overrides of a drawing dimension whose decimals follow its accuracy code,
// and gets a "*D" block with its DGN graphics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <set>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "ImportTestKit.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionExportPE.h"
#include "dimensions/DgDimensionValues.h"
#include "dimensions/DgnDimensionKindImport.h"
#include "dimensions/DgnDimensionImport.h"
#include "dimensions/DgnDimensionKindImport.h"
#include "importer/DgnImporter.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Totals over the models of all test drawings. settleModel adds to them model by model and the
// test judges them after the last one, so a dimension that fails does not hide the ones behind it.
struct Tally
{
  // The first drawing with dimensions, kept for the outside reader.
  OdDbDatabasePtr sample;
  // Settled dimensions of the one model kept in `sample`. The outside reader's counts are compared
  // with this number, not with the totals over all drawings.
  int sampleDimensions = 0;
  // Counted before the import is tried, so a dimension whose settings throw is included here and
  // missing from `settled`.
  int dimensions = 0;
  // Raised as soon as importDimensionSettings returns, ahead of the value checks and the block. An
  // error while the block is made leaves the dimension settled and shows up in `failures` instead.
  int settled = 0;
  int blocks = 0;
  // The distinct primary accuracy codes met; the size of the set tells whether the drawings try
  // more than one.
  std::set<OdUInt32> codes;
  std::vector<std::string> failures;
};

// Settles the dimensions of one model into a new drawing database. OdError is caught for each
// dimension inside the loop, so one failing dimension neither ends the model nor jumps over
// popImportContext, which has to match the push above the loop.
void settleModel(OdDgModel* model, Tally& tally, const std::string& path, OdDbHostAppServices& dbServices)
{
  OdDbDatabasePtr db = dbServices.createDatabase();
  // `settled` runs on over all models, so this model's share is a difference: 7 before and 10
  // after make 3.
  const int before = tally.settled;
  DgnImporter importer;
  // The dimension functions run outside a whole import here, so the context is pushed by hand. It
  // is given the address of a local importer, which is why it has to be popped before this
  // function returns.
  pushImportContext(&importer, false);
  OdDbBlockTableRecordPtr ms = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
  for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject(kDgOpenForWrite);
    OdDgDimension* dim = dynamic_cast<OdDgDimension*>(e.get());
    // Points 0 and 1 are both read below. A dimension with fewer is left out of `dimensions` as
    // well, so it cannot upset the comparison of settled with counted ones.
    if (!dim || dim->getPointsCount() < 2)
      continue;
    ++tally.dimensions;
    OdDgDimTextFormatData format;
    // Read ahead of the import, so the expected unit and decimals come from the DGN dimension as
    // it was before importDimensionSettings got a writable pointer to it.
    dim->getDimTextFormat(format);
    OdDbRotatedDimensionPtr target = OdDbRotatedDimension::createObject();
    // The target joins `db` before it is settled, because the settings and the block give it ids
    // of records in that same database.
    ms->appendOdDbEntity(target.get());
    try
    {
      const OdDgDimPoint first = dim->getPoint(0), second = dim->getPoint(1);
      // The geometric arguments come from points 0 and 1 alone, with the Z axis whatever plane the
      // dimension lies in. That is enough here, as the checks below look at settings and not at
      // places.
      importDimensionSettings(dim, OdGeVector3d::kZAxis, 1, first, second, first.getPoint(), second.getPoint(),
                              first.getPoint(), second.getPoint() - first.getPoint(), true, true, true, false,
                              target.get(), db.get(), 1);
      ++tally.settled;
      OdUInt32 unit = 0, decimals = 0;
      // Gives the expected values from the raw code: 132, for instance, becomes unit 2 with 3
      // decimals, so the target has to report dimlunit 2 and dimdec 3.
      convertDimAccuracy(format.getPrimaryAccuracy(), unit, decimals);
      tally.codes.insert(format.getPrimaryAccuracy());
      if (target->dimdec() != int(decimals) || target->dimlunit() != int(unit))
        tally.failures.push_back(path + ": decimals of accuracy " + std::to_string(format.getPrimaryAccuracy()));
      // A unit of size zero in a drawing could turn these quotients into infinity or NaN, which
      // isfinite catches. A text size of 0 passes; a negative one is a failure.
      if (!std::isfinite(target->dimlfac()) || !std::isfinite(target->dimmzf()) || target->dimtxt() < 0.0)
        tally.failures.push_back(path + ": a factor or size that is no number");
      setDimensionBlockFromElement(dim, 0, OdGeVector3d::kZAxis, target.get(), db.get());
      OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(target->dimBlockId().openObject().get());
      // A block that exists but is empty does not count, so `blocks` is the number of dimensions
      // that really got graphics.
      if (!block.isNull() && !block->newIterator()->done())
        ++tally.blocks;
    }
    catch (const OdError& error)
    {
      // The converted description is a temporary that lives to the end of this statement, long
      // enough for the std::string to copy its characters.
      tally.failures.push_back(path + ": " + std::string(OdAnsiString(error.description()).c_str()));
    }
  }
  popImportContext();
  // The first model in which something was settled becomes the sample and later ones cannot
  // replace it. The smart pointer in the tally keeps that database alive after this function ends.
  if (tally.sample.isNull() && tally.settled > before)
  {
    tally.sample = db;
    tally.sampleDimensions = tally.settled - before;
  }
}

// Runs `script` with the DXF path as its argument and returns what it printed. Script and output
// live in files named after the drawing. The error stream goes into the same output, so a Python
// traceback comes back behind "failed: " and is visible in the comparison that then fails.
std::string runEzdxf(const std::string& script, const std::string& dxf)
{
  const std::string py = dxf + ".py", out = dxf + ".txt";
  // The unnamed stream is closed at the end of this statement, so the whole script is on disk
  // before the interpreter opens it.
  std::ofstream(py) << script;
  const int rc = std::system(("/usr/bin/python3 " + py + " " + dxf + " > " + out + " 2>&1").c_str());
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  // The output has been copied into `text` by now, so both helper files can go whether the script
  // succeeded or not.
  std::remove(out.c_str());
  std::remove(py.c_str());
  return rc == 0 ? text.str() : "failed: " + text.str();
}
} // namespace

// One drawing of the test data's "mspython" folder read, with an import
// context for the dimension functions and a drawing database for their
// results; the test is skipped without the drawing.
class DimensionSettingsRealFiles : public ::testing::Test
{
protected:
  // Reads the drawing, then prepares the drawing database, the import context and the active
  // model. GTEST_SKIP leaves only this method, so a test has to ask IsSkipped() after the call;
  // `db` and `model` are still null in that case.
  void read(const char* file)
  {
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + file;
    dgn = services->createDatabase();
    try
    {
      dgn->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      GTEST_SKIP() << "no " << path;
    }
    db = dbServices.createDatabase();
    // Pushed only once the drawing is read, and noted in `pushed`, so that TearDown pops exactly
    // when there was a push.
    pushImportContext(&importer, false);
    pushed = true;
    model = OdDgModel::cast(dgn->getActiveModelId().openObject().get());
  }
  // Runs before the fixture's members are destroyed, so the context goes while the importer it was
  // given still exists.
  void TearDown() override
  {
    if (pushed)
      popImportContext();
  }

  // The order of declaration matters: members are built from the top and destroyed from the
  // bottom, so the module scope encloses the services and the databases made with them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDbHostAppServices dbServices;
  OdDgDatabasePtr dgn;
  OdDgModelPtr model;
  OdDbDatabasePtr db;
  DgnImporter importer;
  bool pushed = false;
};

// Settles dimensions from all models of the drawings the test kit yields, judges the tally as a
// whole and then lets ezdxf read one of the resulting drawings.
TEST_F(DimensionSettingsRealFiles, EveryDimensionTakesItsSettingsAndItsBlock)
{
  Tally tally;
  // This `dgn` hides the fixture's member of the same name, which stays null because read() is not
  // called here; only the services are taken from the fixture.
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& dgn, const std::string& path) {
    for (OdDgElementIteratorPtr it = dgn->getModelTable()->createIterator(); !it->done(); it->step())
    {
      OdDgModelPtr model = OdDgModel::cast(it->item().openObject().get());
      if (!model.isNull())
        settleModel(model.get(), tally, path, dbServices);
    }
  });
  // Without a dimension the block ratio below would hold as 0 >= 0, while the code set would be
  // empty and `sample` null, so nothing could be learned from going on.
  if (tally.dimensions == 0)
    GTEST_SKIP() << "no test drawing with dimensions";
  // ADD_FAILURE does not end the test, so the collected messages are all reported.
  for (const std::string& f : tally.failures)
    ADD_FAILURE() << f;
  // Equal only if importDimensionSettings threw for none of them. The block check after it works
  // in whole numbers: 19 blocks of 20 dimensions give 190 >= 180 and pass, 17 give 170 and fail.
  EXPECT_EQ(tally.settled, tally.dimensions);
  // Nearly every dimension draws something; a suppressed one may not.
  EXPECT_GE(tally.blocks * 10, tally.dimensions * 9) << tally.blocks << " of " << tally.dimensions;
  // The drawings hold decimal accuracies of several places.
  EXPECT_GE(tally.codes.size(), 2u);

  // An outside reader sees each dimension with its block and the text
  // size among its overrides.
  ASSERT_EQ(std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1"), 0)
      << "python3-ezdxf is missing; scripts/setup.sh installs it";
  // The process id keeps test runs at the same time apart; the names of the script and its output
  // are built from this path too.
  const std::string dxf = "/tmp/vt_dimension_settings_" + std::to_string(::getpid()) + ".dxf";
  tally.sample->writeFile(OdString(dxf.c_str()), OdDb::kDxf, OdDb::vAC27);
  // Prints three counts: the dimensions in model space, those with a geometry block that is not
  // empty, and those with a text size above 0. The `or 0` makes a missing size count as none
  // instead of raising an error in the comparison.
  const std::string out = runEzdxf("import ezdxf, sys\n"
                                   "doc = ezdxf.readfile(sys.argv[1])\n"
                                   "dims = doc.modelspace().query('DIMENSION')\n"
                                   "drawn = sum(1 for d in dims if d.get_geometry_block() is not None and"
                                   " len(d.get_geometry_block()) > 0)\n"
                                   "sized = sum(1 for d in dims if (d.override().get('dimtxt') or 0) > 0)\n"
                                   "print(len(dims), drawn, sized)\n",
                                   dxf);
  std::remove(dxf.c_str());
  const int n = tally.sampleDimensions;
  // All three counts have to agree, so 3 dimensions must print "3 3 3". For this one drawing a
  // block is demanded of each dimension, which is stricter than the nine in ten above.
  EXPECT_EQ(out, std::to_string(n) + " " + std::to_string(n) + " " + std::to_string(n) + "\n");
}

// Calls getDimensionTextStyle by itself, with no target dimension. Only the first six characters
// of the name are fixed; what follows them is left open.
TEST_F(DimensionSettingsRealFiles, ADimensionOfDefaultTextAndNoStyleSizeGetsATextStyleOfItsOwn)
{
  read("dim_with_dflt_txt_and_zero_style_size.dgn");
  // The skip inside read() returned from read() alone, so the test has to leave here before it
  // uses the null model.
  if (IsSkipped())
    return;
  ASSERT_FALSE(model.isNull());
  int found = 0;
  for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    const OdDgDimension* dim = dynamic_cast<const OdDgDimension*>(e.get());
    if (!dim)
      continue;
    OdDbTextStyleTableRecordPtr style =
        OdDbTextStyleTableRecord::cast(getDimensionTextStyle(dim, db.get()).openObject().get());
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(style->getName().left(6), OdString(L"Style_"));
    ++found;
  }
  // A drawing without dimensions would run through the loop without a single check, so at least
  // one must have been seen.
  EXPECT_GT(found, 0);
}

// Settles as settleModel does but catches nothing, so an error from the import fails the test;
// TearDown still pops the context.
TEST_F(DimensionSettingsRealFiles, APointTextBecomesTheDimensionText)
{
  read("dim_cust_text.dgn");
  if (IsSkipped())
    return;
  ASSERT_FALSE(model.isNull());
  OdDbBlockTableRecordPtr ms = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
  std::vector<OdString> texts;
  for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject(kDgOpenForWrite);
    OdDgDimension* dim = dynamic_cast<OdDgDimension*>(e.get());
    if (!dim || dim->getPointsCount() < 2)
      continue;
    OdDbRotatedDimensionPtr target = OdDbRotatedDimension::createObject();
    ms->appendOdDbEntity(target.get());
    const OdDgDimPoint first = dim->getPoint(0), second = dim->getPoint(1);
    importDimensionSettings(dim, OdGeVector3d::kZAxis, 1, first, second, first.getPoint(), second.getPoint(),
                            first.getPoint(), second.getPoint() - first.getPoint(), true, true, true, false,
                            target.get(), db.get(), 1);
    texts.push_back(target->dimensionText());
  }
  // Has to be fatal, since the first element is read right after it.
  ASSERT_EQ(texts.size(), 1u);
  // The text the DGN dimension shows around its value, which stays "<>".
  EXPECT_EQ(texts[0], OdString(L"dim <> text"));
}

// Which dimensions of a drawing carry a text of their own (a point text or
// a text item of a segment) decides which drawing dimensions get one:
// dim_ord_from_export's points carry none, so its dimensions rightly show
// their measured values only; dim_cust_text's one dimension has its text.
TEST_F(DimensionSettingsRealFiles, OnlyDimensionsWhosePointsOrSegmentsHoldATextGetOne)
{
  // `withText` is compared twice, with the dimensions that hold a text in the DGN and with those
  // that are given one. A fault in reading the texts can so be told from one in building the
  // override.
  struct Case
  {
    const char* file;
    int dimensions;
    int withText;
  } cases[] = {
    {"dim_ord_from_export.dgn", 3, 0},
    {"dim_cust_text.dgn", 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + c.file;
    // read() pushes a context on each call while TearDown pops one, so it does not suit a loop
    // over files. The databases are local here and the loop runs without an import context.
    OdDgDatabasePtr dgn = services->createDatabase();
    try
    {
      dgn->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      GTEST_SKIP() << "no " << path;
    }
    OdDgModelPtr model = OdDgModel::cast(dgn->getActiveModelId().openObject().get());
    ASSERT_FALSE(model.isNull());
    int dimensions = 0, inFile = 0, imported = 0;
    for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
    {
      OdDgElementPtr e = it->item().openObject();
      const OdDgDimension* dim = dynamic_cast<const OdDgDimension*>(e.get());
      if (!dim)
        continue;
      ++dimensions;
      // Point texts sit on the points and text items in the record, filed by segment; either is
      // enough for the dimension to hold a text.
      const EDimension record = dim->dimensionRecord();
      bool holds = false, gets = false;
      for (OdUInt32 i = 0; i < dim->getPointsCount(); ++i)
      {
        const OdDgDimPoint point = dim->getPoint(i);
        for (int t = 0; t < OdDgDimPoint::kTextCount; ++t)
          holds = holds || point.hasText(t);
        holds = holds || record.getTextItemCount(i) != 0;
        // Point i ends segment i - 1, so the last of 4 points asks for segment 2. Point 0 ends
        // none and is paired with segment 0.
        const OdString text = buildDimensionTextOverride(point, dim, i == 0 ? 0 : i - 1, OdCmColor(), 0, 1.0, 1.0);
        // An underlined value alone is no text of the dimension's own.
        gets = gets || (!text.isEmpty() && text != OdString(L"\\L<>"));
      }
      // Counts dimensions and not texts: one with texts on several points still adds 1.
      inFile += holds ? 1 : 0;
      imported += gets ? 1 : 0;
    }
    EXPECT_EQ(dimensions, c.dimensions);
    EXPECT_EQ(inFile, c.withText);
    EXPECT_EQ(imported, c.withText);
  }
}

namespace
{
// The ordinates of a drawing's default model: how many points with a
// witness line they hold (one drawing dimension each), and every
// feature's place from point 0 as a sorted list of (x, y) steps; `plain`
// while none orders its points (which may move the datum to another
// point) or starts away from its datum.
struct OrdinatePoints
{
  int withWitnessLine = 0;
  bool plain = true;
  // Grows together with `withWitnessLine`, so that number is also the length of this list.
  std::vector<std::pair<double, double>> steps;
};

// Looks at the DGN side alone, which makes it an expectation independent of the import. Without a
// model the result is empty but still `plain`; the caller's test for a count above 0 turns such a
// drawing away.
OrdinatePoints ordinatePointsOf(OdDgDatabase* dgn)
{
  OrdinatePoints out;
  OdDgModelPtr model = OdDgModel::cast(dgn->getActiveModelId().openObject().get());
  if (model.isNull())
    return out;
  for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    const OdDgDimension* dim = dynamic_cast<const OdDgDimension*>(e.get());
    // A dimension whose drawing is suppressed adds no expected points, so the import must give no
    // ordinate dimension for it either.
    if (!dim || !dynamic_cast<const OdDgDimOrdinate*>(dim) || dim->getDrawSuppression() != 0)
      continue;
    const OdDgDimensionExportPE* pe = getDimensionExportPE(dim);
    // One such ordinate marks the whole drawing, because the caller picks drawings and not single
    // dimensions.
    if (pe->getStackedFlag(dim) || pe->getInfoDistance(dim) != 0.0)
      out.plain = false;
    for (OdUInt32 i = 0; i < dim->getPointsCount(); ++i)
      if (!dim->getPoint(i).getNoWitnessLine())
      {
        ++out.withWitnessLine;
        // Point 0 stays the base even when it has no witness line and is itself passed over:
        // points at x = 0 (no line), 5 and 8 give the steps 5 and 8.
        const OdGeVector3d step = dim->getPoint(i).getPoint() - dim->getPoint(0).getPoint();
        out.steps.emplace_back(step.x, step.y);
      }
  }
  // Sorted by x and then y, as the order of the drawing dimensions need not be that of the DGN
  // points; the test sorts its own list the same way.
  std::sort(out.steps.begin(), out.steps.end());
  return out;
}
} // namespace

// The whole import run turns each ordinate point with a witness line into
// an ordinate dimension from its datum: the datum of dim_ord_from_export's
// first ordinate has none and gives no dimension of its own, yet every
// ordinate still measures from it.
TEST(DimensionKindsRealFiles, EveryOrdinatePointWithAWitnessLineBecomesAnOrdinateDimensionFromItsDatum)
{
  // The first function picks the drawings that are worth importing, the second checks the drawing
  // database after the import.
  importtest::importEachRealDrawing(
      "ordinate dimensions", [](OdDgDatabase* dgn) {
        const OrdinatePoints points = ordinatePointsOf(dgn);
        return points.withWitnessLine > 0 && points.plain;
      },
      [](OdDgDatabasePtr& dgn, OdDbDatabasePtr& db, DgnImporter*) {
        const OrdinatePoints want = ordinatePointsOf(dgn.get());
        OdDbBlockTableRecordPtr ms = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
        ASSERT_FALSE(ms.isNull());
        std::vector<std::pair<double, double>> got;
        // Grows to the longest step, which makes the tolerance relative: steps up to 5000 allow
        // 5e-6. Starting at 1 keeps it from falling below 1e-9 in tiny drawings.
        double size = 1.0;
        for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
        {
          OdDbOrdinateDimensionPtr ordinate = OdDbOrdinateDimension::cast(it->objectId().openObject().get());
          if (ordinate.isNull())
            continue;
          // Differences are compared and not places, so a shift of the whole drawing would cancel
          // out.
          const OdGeVector3d step = ordinate->definingPoint() - ordinate->origin();
          got.emplace_back(step.x, step.y);
          size = std::max(size, step.length());
          EXPECT_FALSE(ordinate->dimBlockId().isNull()) << "the DGN graphics of its point as its block";
        }
        std::sort(got.begin(), got.end());
        // Fatal, because the loop below uses the indices of `got` in the list of wanted steps.
        ASSERT_EQ(int(got.size()), want.withWitnessLine);
        for (std::size_t i = 0; i < got.size(); ++i)
        {
          EXPECT_NEAR(got[i].first, want.steps[i].first, 1e-9 * size) << i;
          EXPECT_NEAR(got[i].second, want.steps[i].second, 1e-9 * size) << i;
        }
      });
}

// The measuring kinds of real drawings give one drawing dimension per
// segment: n - 1 rotated dimensions for n linear points (each stacked one
// measured from point 0), n - 2 angular or arc dimensions about point 0.
TEST(DimensionKindsRealFiles, EveryLinearAndAngularSegmentBecomesOneDrawingDimension)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDbHostAppServices dbServices;
  int linear = 0, stacked = 0, angular = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& dgn, const std::string& path) {
    for (OdDgElementIteratorPtr m = dgn->getModelTable()->createIterator(); !m->done(); m->step())
    {
      OdDgModelPtr model = OdDgModel::cast(m->item().openObject().get());
      if (model.isNull())
        continue;
      OdDbDatabasePtr db = dbServices.createDatabase();
      DgnImporter importer;
      pushImportContext(&importer, false);
      OdSmartPtr<OdDbBlockTable> table = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
      // Starts again with each model's new drawing, so Dimension1, Dimension2 and so on are unique
      // in its block table.
      int block = 0;
      for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
      {
        OdDgElementPtr e = it->item().openObject(kDgOpenForWrite);
        OdDgDimension* dim = dynamic_cast<OdDgDimension*>(e.get());
        if (!dim || dim->getDrawSuppression() != 0)
          continue;
        // The two lists decide which importer gets the dimension and how many results are expected
        // of it. Kinds in neither list are passed over.
        const bool isLinear = dim->isKindOf(OdDgDimSizeArrow::desc()) || dim->isKindOf(OdDgDimSizeStroke::desc()) ||
                              dim->isKindOf(OdDgDimSingleLocation::desc()) ||
                              dim->isKindOf(OdDgDimStackedLocation::desc()) ||
                              dim->isKindOf(OdDgDimCustomLinear::desc());
        const bool isAngular =
          dim->isKindOf(OdDgDimAngleSize::desc()) || dim->isKindOf(OdDgDimArcSize::desc()) ||
          dim->isKindOf(OdDgDimAngleLocation::desc()) || dim->isKindOf(OdDgDimArcLocation::desc()) ||
          dim->isKindOf(OdDgDimAngleLines::desc()) || dim->isKindOf(OdDgDimAngleAxisX::desc()) ||
          dim->isKindOf(OdDgDimAngleAxisY::desc());
        if (!isLinear && !isAngular)
          continue;
        // Each dimension is converted into a block record of its own, so counting the entities in
        // it counts the results of that dimension alone. The record joins the table before the
        // conversion appends to it.
        OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::createObject();
        space->setName(OdString().format(L"Dimension%d", ++block));
        table->add(space.get());
        const OdUInt32 n = dim->getPointsCount();
        const std::string what = path + " dimension kind " + std::to_string(dim->getDimensionType());
        try
        {
          (isLinear ? linearDimensionImporter() : angularDimensionImporter())->convertElement(dim, space.get());
        }
        catch (const OdError& error)
        {
          ADD_FAILURE() << what << ": " << OdAnsiString(error.description()).c_str();
          continue;
        }
        const bool isStacked = getDimensionExportPE(dim)->getStackedFlag(dim);
        const OdGePoint3d p0 = dim->getPoint(0).getPoint();
        std::size_t made = 0;
        for (OdDbObjectIteratorPtr d = space->newIterator(); !d->done(); d->step())
        {
          OdDbEntityPtr entity = OdDbEntity::cast(d->objectId().openObject().get());
          if (OdDbRotatedDimension* r = dynamic_cast<OdDbRotatedDimension*>(entity.get()))
          {
            ++made;
            // Stacked segments share their start, so the first extension line has to begin at
            // point 0 in each of them; segments that are not stacked are not held to this.
            if (isStacked)
              EXPECT_LT(r->xLine1Point().distanceTo(p0), 1e-6) << what;
          }
          else if (dynamic_cast<OdDb3PointAngularDimension*>(entity.get()) ||
                   dynamic_cast<OdDbArcDimension*>(entity.get()))
            ++made;
        }
        if (isLinear)
        {
          // 4 points give 3 dimensions. The test for n >= 2 is needed because n is unsigned and n
          // - 1 would wrap to a huge number at 0.
          EXPECT_EQ(made, n >= 2 ? n - 1 : 0u) << what;
          ++linear;
          stacked += isStacked ? 1 : 0;
        }
        else
        {
          // Point 0 is the centre, so the first angle needs two more points: 5 points give 3
          // dimensions and fewer than 3 give none. The guard again keeps the unsigned difference
          // from wrapping.
          EXPECT_EQ(made, n >= 3 ? n - 2 : 0u) << what;
          ++angular;
        }
      }
      popImportContext();
    }
  });
  // Skips only if neither family was found. With any dimension at hand, linear, angular and
  // stacked ones must all have occurred, or the checks above would have passed over one of them
  // unseen.
  if (linear + angular == 0)
    GTEST_SKIP() << "no test drawing with linear or angular dimensions";
  EXPECT_GT(linear, 0);
  EXPECT_GT(angular, 0);
  EXPECT_GT(stacked, 0);
}
