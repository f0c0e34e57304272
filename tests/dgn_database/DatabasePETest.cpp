// What host code asks of a DGN database and its layouts: page settings and
// their defaults, layouts by name, the built-in linetypes, the palette and
// the printable area of a page.
#include "displaystyles/DgDisplayStyleTable.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "drawing/DgDatabasePE.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgEditorServices.h"
#include "models/DgViewRecord.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"
#include "elements/DgRecordOnlyElements.h"
#include "models/DgViewClasses.h"
#include "levels/DgLevelClasses.h"
#include "references/DgReferenceAttachment.h"

using dbtest::codeOf;

namespace
{
// Checks the answers a host gets through the base interfaces of the database and of its layouts,
// mostly on the fresh database of the fixture. Values are set on the database directly and read
// back through the interface, so a stale copy or a wrong default shows up. Wrong arguments are
// tested next to valid ones, since some calls answer null or an empty id while others throw. The
// last tests read real drawings, walk or switch their views, and are skipped when there is no test
// data.
class DgnDatabasePE : public dbtest::FreshDatabase
{
protected:
  OdDbBaseDatabasePE* pe = odDgDatabasePE();
  OdDbBaseLayoutPE* layout = odDgLayoutPE();
};

// Something that is no database.
class Stranger : public OdRxObject
{
public:
  // The object sits on the stack, so counting does nothing and no smart pointer can delete it.
  void addRef() override {}
  void release() override {}
};
} // namespace

TEST_F(DgnDatabasePE, ForwardsTheDatabaseAndRefusesOtherObjects)
{
  EXPECT_EQ(pe->appServices(db.get()), services.get());
  // No database means no services here, but an object of the wrong kind is an error. Other calls,
  // such as modelCount, refuse null as well, with a code of their own.
  EXPECT_EQ(pe->appServices(nullptr), nullptr);
  EXPECT_TRUE(pe->getFilename(db.get()).isEmpty());
  Stranger stranger;
  EXPECT_EQ(codeOf([&] { pe->appServices(&stranger); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { pe->modelCount(nullptr); }), eNoDatabase);

  // This is the id of the level table itself. It serves as an element that exists but does not
  // belong to a model.
  const OdDgElementId level = db->getLevelTable()->elementId();
  EXPECT_EQ(pe->getElementIdByHandle(db.get(), level.getHandle()), level);
  EXPECT_TRUE(pe->getElementIdByHandle(nullptr, level.getHandle()).isNull());
  EXPECT_EQ(pe->getObjectId(db->getLevelTable().get()), level);
  EXPECT_TRUE(pe->getObjectId(&stranger).isNull());
  EXPECT_EQ(pe->openElement(level).get(), db->getLevelTable().get());
  EXPECT_TRUE(pe->openElement(OdDgElementId()).isNull());

  // One units formatter per database, bound to it.
  OdRxObjectPtr formatter = pe->getUnitsFormatter(db.get());
  OdDgUnitsFormatterImpl* impl = dynamic_cast<OdDgUnitsFormatterImpl*>(formatter.get());
  ASSERT_NE(impl, nullptr);
  EXPECT_EQ(impl->database(), db.get());
  // Asking again must return the same object, not an equal one, so whatever a host sets on the
  // formatter is seen by later callers.
  EXPECT_EQ(pe->getUnitsFormatter(db.get()).get(), formatter.get());
  EXPECT_EQ(codeOf([&] { pe->getUnitsFormatter(&stranger); }), eNotThatKindOfClass);

  const OdDgElementId model = db->modelAt(0)->elementId();
  EXPECT_EQ(pe->getCurrentLayoutId(db.get()), db->getActiveModelId());
  EXPECT_EQ(pe->getModelBlockId(db.get()), db->getActiveModelId());
  EXPECT_EQ(pe->modelCount(db.get()), 1u);
  // A model counts as its own owner, while the level table has none and gives a null id.
  EXPECT_EQ(pe->getOwnerModelId(model), model);
  EXPECT_TRUE(pe->getOwnerModelId(level).isNull());

  pe->setMultithreadedAccess(db.get(), true);
  // Switching access on stores mode 2, not 1; switching it off stores 0.
  EXPECT_EQ(db->getMultithreadingMode(), 2);
  pe->setMultithreadedAccess(db.get(), false);
  EXPECT_EQ(db->getMultithreadingMode(), 0);
}

// The host is given the header's units code only up to 20; a larger one
// (a newer code it cannot know) reads as no units.
TEST_F(DgnDatabasePE, DrawingUnitsAreTheHeadersCodeUpTo20)
{
  struct Case
  {
    // Signed, although the code is judged as an unsigned word: -1 counts as 65535 and -32768 as
    // 32768, so both are above 20. A signed comparison would let them through.
    OdInt16 stored;
    OdInt32 answered;
  };
  // A negative word is a code far above 20 too.
  const Case cases[] = {{0, 0}, {1, 1}, {8, 8}, {20, 20}, {21, 0}, {300, 0}, {-1, 0}, {-32768, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.stored);
    db->setUnitsCode(c.stored);
    EXPECT_EQ(pe->getDrawingUnits(db.get()), c.answered);
  }
  Stranger stranger;
  EXPECT_EQ(codeOf([&] { pe->getDrawingUnits(&stranger); }), eNotThatKindOfClass);
}

TEST_F(DgnDatabasePE, AttachmentsAnswerTheModelThatOwnsThem)
{
  const OdDgElementId model = db->modelAt(0)->elementId();
  OdDgElementPtr attachment = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
  // The third argument names the owning model. The second attachment is added without it, and that
  // is the only difference between the two.
  db->addElement(attachment.get(), 0, model);
  EXPECT_EQ(pe->getOwnerModelId(attachment->elementId()), model);
  // Without an owning model: none.
  OdDgElementPtr loose = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
  db->addElement(loose.get(), 0);
  EXPECT_TRUE(pe->getOwnerModelId(loose->elementId()).isNull());
}

TEST_F(DgnDatabasePE, LayoutsAreFoundWithOrWithoutAViewSuffix)
{
  const OdString name = db->modelAt(0)->getName();
  // The checks below add characters to this name, so an empty one would make them meaningless.
  ASSERT_FALSE(name.isEmpty());
  EXPECT_EQ(pe->openLayoutByName(db.get(), name).get(), static_cast<OdDgElement*>(db->modelAt(0)));
  // The last two characters go, whatever they are.
  EXPECT_EQ(pe->openLayoutByName(db.get(), name + OdString("$2")).get(), static_cast<OdDgElement*>(db->modelAt(0)));
  EXPECT_EQ(pe->openLayoutByName(db.get(), name + OdString("12")).get(), static_cast<OdDgElement*>(db->modelAt(0)));
  // Taking off two characters leaves the name with a 1 at the end, which no model has. Just one
  // suffix is removed, and only of that length.
  EXPECT_TRUE(pe->openLayoutByName(db.get(), name + OdString("123")).isNull());
  EXPECT_TRUE(pe->openLayoutByName(db.get(), OdString("No such model")).isNull());

  // Level and model iterators pass over erased entries.
  OdRxIteratorPtr models = pe->createModelIterator(db.get());
  ASSERT_FALSE(models->done());
  EXPECT_EQ(models->object().get(), static_cast<OdRxObject*>(db->modelAt(0)));
  // There is a single model, so the first step already reaches the end. From there the iterator
  // reports done and hands out null.
  EXPECT_FALSE(models->next());
  EXPECT_TRUE(models->done());
  EXPECT_TRUE(models->object().isNull());
  OdRxIteratorPtr levels = pe->createLevelIterator(db.get());
  int count = 0;
  for (; !levels->done(); levels->next())
    ++count;
  EXPECT_EQ(count, 1);
}

TEST_F(DgnDatabasePE, DisplayStylesAreWalkedLikeLevels)
{
  OdDgDatabasePE* dg = static_cast<OdDgDatabasePE*>(pe);
  // A database without a display style table walks none.
  OdSmartPtr<OdDgDisplayStyleTable> table = db->getDisplayStyleTable();
  // Counted from the table itself, leaving out erased entries as the iterator should, so the test
  // does not depend on how many styles a new database has.
  int expected = 0;
  if (table.get())
    for (const OdDgElementId& id : table->childIds())
      expected += id.isErased() ? 0 : 1;
  OdRxIteratorPtr styles = dg->createDisplayStyleIterator(db.get());
  // Even without a table there is an iterator, which is done at once; only a missing database is
  // an error.
  ASSERT_FALSE(styles.isNull());
  int count = 0;
  for (; !styles->done(); styles->next())
    ++count;
  EXPECT_EQ(count, expected);
  EXPECT_EQ(codeOf([&] { dg->createDisplayStyleIterator(nullptr); }), eNoDatabase);
}

TEST_F(DgnDatabasePE, BuiltInLinetypesFollowTheTable)
{
  struct Case
  {
    OdUInt32 code;
    double length;
    // Positive values are dashes, negative ones gaps, and 0.0 is a dot.
    std::vector<double> dashes;
  };
  // The patterns are whole multiples of this length. Code 4, for example, is 8 + 4 + 0 + 4 = 16
  // units, about 0.09887.
  const double u = 0.006179526174844955;
  const Case cases[] = {
    {1, 0.03707715704906973, {0.0, -6 * u}},
    {4, 0.09887241879751929, {8 * u, -4 * u, 0.0, -4 * u}},
    {6, 0.11741099732205415, {0.0, -4 * u, 7 * u, -4 * u, 0.0, -4 * u}},
    {7, 0.1235905234968991, {9 * u, -4 * u, 3 * u, -4 * u}},
  };
  for (const Case& c : cases)
  {
    OdDgBaseLinetype lt;
    // Both flags are set beforehand, so the check can show that filling in a pattern clears the
    // one and keeps the other.
    lt.flags = OdDgBaseLinetype::kByLayer | OdDgBaseLinetype::kByBlock;
    ASSERT_TRUE(pe->getLinetype(db.get(), c.code, lt)) << c.code;
    EXPECT_DOUBLE_EQ(lt.patternLength, c.length) << c.code;
    ASSERT_EQ(lt.dashes.size(), c.dashes.size()) << c.code;
    double sum = 0.0;
    for (std::size_t i = 0; i < c.dashes.size(); ++i)
    {
      EXPECT_NEAR(lt.dashes[i], c.dashes[i], 1e-15) << c.code << " dash " << i;
      // Gaps are negative, so the sizes are added without their signs.
      sum += std::fabs(lt.dashes[i]);
    }
    // The pattern length is the sum of the dashes and gaps.
    EXPECT_NEAR(sum, c.length, 1e-15) << c.code;
    EXPECT_EQ(lt.flags, static_cast<OdUInt32>(OdDgBaseLinetype::kByBlock)) << c.code;
  }
  // Solid and defined styles leave the linetype as it was.
  OdDgBaseLinetype kept;
  // Values that no built-in pattern has, to show that a refused code writes nothing.
  kept.patternLength = 5.0;
  kept.dashes = {1.0};
  EXPECT_FALSE(pe->getLinetype(db.get(), 0, kept));
  EXPECT_FALSE(pe->getLinetype(db.get(), 8, kept));
  EXPECT_EQ(kept.patternLength, 5.0);
  EXPECT_EQ(kept.dashes.size(), 1u);
  // No database clears it.
  kept.flags = 0xFF;
  EXPECT_FALSE(pe->getLinetype(nullptr, 4, kept));
  EXPECT_EQ(kept.patternLength, 0.0);
  EXPECT_TRUE(kept.dashes.empty());
  // From 0xFF to 0xF9, two bits are cleared and the rest stay, so the flags are not simply reset
  // to zero.
  EXPECT_EQ(kept.flags, 0xF9u);
}

TEST_F(DgnDatabasePE, PaletteTakesTheBackgroundAndKeepsWhiteVisible)
{
  // Taken before any change and used as the reference for the entries that should stay as they
  // are.
  const OdDgPalette current = odDgCurrentPalette(db.get());
  const OdDgPalette white = pe->setUpPalette(db.get(), 0xFFFFFF);
  ASSERT_EQ(white.size(), 256u);
  EXPECT_EQ(white[255], 0xFFFFFFu);
  int whites = 0;
  // Entry 255 holds the background and was checked above, so the loop leaves it out.
  for (std::size_t i = 0; i < 255; ++i)
  {
    // White is recognised by its lower three bytes and must turn black on a white background. The
    // increment never gives zero, so it only counts and does not affect the choice.
    if ((current[i] & 0xFFFFFF) == 0xFFFFFF && ++whites)
      EXPECT_EQ(white[i] & 0xFFFFFF, 0u) << i;
    else
      EXPECT_EQ(white[i], current[i]) << i;
  }
  // Without a white entry in the current palette the loop would have proved nothing about the
  // replacement.
  EXPECT_GT(whites, 0);
  // A colour with a method byte counts by its red, green and blue only.
  const OdDgPalette black = pe->setUpPalette(db.get(), 0x01000000);
  EXPECT_EQ(black[255], 0u);
  EXPECT_EQ(black[0], current[0]);
  EXPECT_EQ(codeOf([&] { pe->setUpPalette(nullptr, 0); }), eNoDatabase);
}

TEST_F(DgnDatabasePE, PrintableAreaOfThePage)
{
  // A4 with the default margins at 72 dots per inch.
  OdDgPlotClip clip = pe->applyPageSettings(db.get(), 72.0, false);
  EXPECT_EQ(clip.minX, 21);
  EXPECT_EQ(clip.minY, 56);
  EXPECT_EQ(clip.maxX, 574);
  EXPECT_EQ(clip.maxY, 785);
  EXPECT_EQ(clip.scale, 1.0);

  // A standard scale of 0 counts as 1; a custom scale is numerator over
  // denominator.
  db->plotSettings().standardScale = 0.0;
  EXPECT_EQ(pe->applyPageSettings(db.get(), 72.0, false).scale, 1.0);
  // The custom scale counts only while the standard one is switched off; 1 over 4 gives 0.25.
  db->plotSettings().useStandardScale = false;
  db->plotSettings().customNumerator = 1.0;
  db->plotSettings().customDenominator = 4.0;
  EXPECT_EQ(pe->applyPageSettings(db.get(), 72.0, false).scale, 0.25);

  // A quarter turn: the right margin becomes the top one, the offsets swap.
  db->plotSettings().rotation = 1;
  db->plotSettings().marginRight = 10.0;
  db->plotSettings().originX = 3.0;
  db->plotSettings().originY = 4.0;
  // One pixel per millimetre, so the turned margins can be read from the edges: minX is the new
  // left margin of 20 and maxY is 297 - 10.
  clip = pe->applyPageSettings(db.get(), 25.4, false);
  EXPECT_EQ(clip.marginTop, 10.0);
  EXPECT_EQ(clip.marginRight, 20.0);
  EXPECT_EQ(clip.marginLeft, 20.0);
  EXPECT_EQ(clip.marginBottom, 7.5);
  EXPECT_EQ(clip.offsetX, 4.0);
  EXPECT_EQ(clip.offsetY, 3.0);
  EXPECT_EQ(clip.minX, 20);
  EXPECT_EQ(clip.maxY, 287);

  // Sheet plots need a sheet model.
  db->plotSettings().type = 2;
  // The last argument says whether the model is a sheet. If it is not, plot type 2 falls back to
  // type 1, the extents.
  EXPECT_EQ(pe->applyPageSettings(db.get(), 72.0, false).plotType, 1);
  EXPECT_EQ(pe->applyPageSettings(db.get(), 72.0, true).plotType, 2);
}

TEST_F(DgnDatabasePE, PlotExtentsMarginFactor)
{
  // Without bit 0 the sizes do not matter.
  EXPECT_DOUBLE_EQ(pe->plotExtentsMarginFactor(0, 100.0, 50.0), 1.00001);
  // (100 + 0.5) / 100 is above the cap.
  EXPECT_DOUBLE_EQ(pe->plotExtentsMarginFactor(1, 100.0, 50.0), 1.001);
  // The larger value counts, here the second: 2000.5 / 2000 is 1.00025, below the cap.
  EXPECT_DOUBLE_EQ(pe->plotExtentsMarginFactor(1, 1000.0, 2000.0), 2000.5 / 2000.0);
  // There is nothing to divide by when both sizes are zero, so the cap is the answer.
  EXPECT_DOUBLE_EQ(pe->plotExtentsMarginFactor(1, 0.0, 0.0), 1.001);
}

TEST_F(DgnDatabasePE, PlotStyleTableIsFoundOnlyWhenNamed)
{
  // An empty name and a name that leads to no file give the same empty answer, so a caller needs
  // only one check.
  EXPECT_TRUE(pe->findPlotStyleTableFile(db.get()).isEmpty());
  db->setPlotStyleTableName(OdString("no-such-table.tbl"));
  EXPECT_TRUE(pe->findPlotStyleTableFile(db.get()).isEmpty());
}

namespace
{
// A context that notes the tables it is asked to load.
class PlotStyleContext : public OdGiContextForDgDatabase
{
public:
  // What the context answers when asked whether it supports plot styles; the cases switch it.
  bool plots = false;
  std::vector<OdString> loaded;
  bool supportsPlotStyles() const override { return plots; }
  bool loadPlotStyleTable(const OdString& fileName) override
  {
    // Only the name is noted and the file is not opened, so what the test writes into it does not
    // matter.
    loaded.push_back(fileName);
    return true;
  }
};
} // namespace

TEST_F(DgnDatabasePE, PlotStyleTableIsLoadedOnlyIntoAContextThatPlotsWithIt)
{
  // The host searches the folders the environment names.
  std::string dir = ::testing::TempDir();
  // The file path below adds its own slash.
  if (!dir.empty() && dir.back() == '/')
    dir.pop_back();
  const char* before = std::getenv("ZIV_DG");
  // Copied at once, because the text getenv points to may change when setenv is called below.
  // Afterwards the pointer only tells whether the variable was set at all.
  const std::string kept = before ? before : "";
  setenv("ZIV_DG", dir.c_str(), 1);
  const std::string file = dir + "/vt_dgnpe_styles.tbl";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("table", f);
    std::fclose(f);
  }
  OdDgDatabasePE* dg = dynamic_cast<OdDgDatabasePE*>(pe);
  ASSERT_NE(dg, nullptr);
  struct Case
  {
    const char* what;
    bool plots;
    const char* name;
    // True for one case only: the context must support plot styles, a table must be named, and the
    // host must find it.
    bool loads;
  } cases[] = {
    {"a context without plot styles", false, "vt_dgnpe_styles.tbl", false},
    {"no table named", true, "", false},
    {"a name the host does not find", true, "no-such-table.tbl", false},
    {"the table found", true, "vt_dgnpe_styles.tbl", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A new context for each case, so the list of loaded tables starts empty. It lives on the
    // stack and is not deleted by reference counting.
    OdStaticRxObject<PlotStyleContext> context;
    context.plots = c.plots;
    db->setPlotStyleTableName(OdString(c.name));
    dg->loadPlotStyleTable(&context, db.get());
    // Has to stop the test on a mismatch, as front() below needs an entry.
    ASSERT_EQ(context.loaded.size(), c.loads ? 1u : 0u);
    if (c.loads)
      EXPECT_EQ(context.loaded.front(), pe->findPlotStyleTableFile(db.get()));
  }
  // A missing context is passed over without an error.
  dg->loadPlotStyleTable(nullptr, db.get());
  std::remove(file.c_str());
  // A variable that was not set is removed again and not left empty, which are different states
  // for whatever reads it later.
  if (before)
    setenv("ZIV_DG", kept.c_str(), 1);
  else
    unsetenv("ZIV_DG");
}

TEST_F(DgnDatabasePE, LayoutsReportTheDatabasePageOrTheDefaults)
{
  OdDgModel* model = db->modelAt(0);
  // A model that was never added to a database, so it has no page settings to report.
  OdDgModelPtr orphan = OdDgModel::cast(OdDgModel::desc()->create().get());
  struct Expect
  {
    const OdRxObject* layout;
    bool standardScale;
    double scale;
  };
  // The three agree on paper, margins, plot type and window. Only the standard scale differs:
  // switched on at 1.0 through a database, off at 0.0 for the orphan and for null.
  for (const Expect& e : {Expect{model, true, 1.0}, Expect{orphan.get(), false, 0.0}, Expect{nullptr, false, 0.0}})
  {
    EXPECT_EQ(layout->getPaperName(e.layout), OdString("ISO_A4_(210.00_x_297.00_MM)"));
    double w = 0, h = 0;
    layout->getPaperSize(e.layout, w, h);
    EXPECT_EQ(w, 210.0);
    EXPECT_EQ(h, 297.0);
    EXPECT_EQ(layout->getTopMargin(e.layout), 20.0);
    EXPECT_EQ(layout->getRightMargin(e.layout), 7.5);
    EXPECT_EQ(layout->getBottomMargin(e.layout), 20.0);
    EXPECT_EQ(layout->getLeftMargin(e.layout), 7.5);
    EXPECT_EQ(layout->getStandardScaleSwitch(e.layout), e.standardScale);
    EXPECT_EQ(layout->getStandardScale(e.layout), e.scale);
    EXPECT_EQ(layout->getPlotType(e.layout), 0);
    double x1, y1, x2, y2;
    layout->getPlotWindow(e.layout, x1, y1, x2, y2);
    EXPECT_EQ(x2, 100.0);
    EXPECT_EQ(y2, 100.0);
    double n, d;
    layout->getCustomScale(e.layout, n, d);
    EXPECT_EQ(n, 1.0);
    EXPECT_EQ(d, 1.0);
  }
  EXPECT_TRUE(layout->getPageSwitch1(model));
  EXPECT_FALSE(layout->getPageSwitch1(orphan.get()));
  EXPECT_EQ(layout->getPageOption2(model), 1);
  EXPECT_EQ(layout->getPageOption2(nullptr), 0);
  EXPECT_EQ(layout->getLayoutName(model), model->getName());
  // A layout has no separate block: the model itself stands for it.
  EXPECT_EQ(layout->getLayoutBlockId(model), model->elementId());

  // Every model of a database reports the one page of the database.
  db->plotSettings().marginTop = 33.0;
  EXPECT_EQ(layout->getTopMargin(model), 33.0);
  Stranger stranger;
  EXPECT_EQ(codeOf([&] { layout->getTopMargin(&stranger); }), eNotThatKindOfClass);
}

TEST(DgnDatabasePEFiles, VisibleViewsOfTheActiveModelAndOfLayouts)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDbBaseDatabasePE* pe = odDgDatabasePE();
  int withViews = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    const OdDgElementId group = db->findViewGroupOfActiveModel();
    std::vector<OdDgElementId> seen;
    // A null id starts the walk, each answer is passed in to get the next one, and null ends it.
    for (OdDgElementId v = pe->nextVisibleViewOfActiveModel(db.get(), OdDgElementId()); !v.isNull();
         v = pe->nextVisibleViewOfActiveModel(db.get(), v))
    {
      // Also stops the loop if the walk goes round in circles and never returns null.
      ASSERT_LT(seen.size(), 8u) << "a view group holds eight views at most";
      EXPECT_EQ(std::find(seen.begin(), seen.end(), v), seen.end());
      seen.push_back(v);
      // Each is a view of that group.
      const std::vector<OdDgElementId>& members = group.openObject()->childIds();
      EXPECT_NE(std::find(members.begin(), members.end(), v), members.end());
    }
    if (seen.empty())
      continue;
    // Counted so that the test fails at the end if no readable file had a visible view, instead of
    // passing without having checked one.
    ++withViews;
    // The layout of the active model, with or without a view suffix, shows
    // the same first view.
    const OdString name = static_cast<OdDgModel*>(db->getActiveModelId().openObject().get())->getName();
    EXPECT_EQ(pe->findFirstVisibleViewOfLayout(db.get(), name), seen.front());
    EXPECT_EQ(pe->findFirstVisibleViewOfLayout(db.get(), name + OdString("$3")), seen.front());
  }
  EXPECT_GT(withViews, 0);
}

namespace
{
// Index and on-state of the views of a group, by index.
std::map<OdUInt16, bool> viewStates(const OdDgElementId& group)
{
  std::map<OdUInt16, bool> states;
  for (const OdDgElementId& id : group.openObject()->childIds())
  {
    OdDgElementPtr v = id.openObject();
    // A view group may have children that cannot be opened or are no views; they have no state to
    // report.
    if (v.isNull() || !v->isKindOf(OdDgView::desc()))
      continue;
    CDGView fields;
    // Decoded from the stored record, so a switched view shows up here only if the change reached
    // the record itself.
    fields.readRecord(v->recordBytes());
    states[fields.getIndex()] = fields.getViewOn();
  }
  return states;
}
} // namespace

TEST(DgnDatabasePEFiles, ActivatingALayoutWithAViewSuffixTurnsThatViewOn)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDbBaseDatabasePE* pe = odDgDatabasePE();
  int tried = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    // The id stays valid for the checks below, because activating the same model again does not
    // change its view group.
    const OdDgElementId group = db->findViewGroupOfActiveModel();
    if (group.isNull())
      continue;
    std::map<OdUInt16, bool> before = viewStates(group);
    // Wanted: view 2 off and some lower view on.
    if (!before.count(2) || before[2] || !(before[0] || before[1]))
      continue;
    // Only files with a suitable starting state count, as the change would not be visible in the
    // others.
    ++tried;
    const OdDgElementId model = db->getActiveModelId();
    const OdString name = static_cast<OdDgModel*>(model.openObject().get())->getName();
    // A digit beyond 7: the model is made active, no view changes.
    pe->activateLayoutByName(db.get(), name + OdString("$9"));
    EXPECT_EQ(db->getActiveModelId(), model);
    // The suffix is still cut off to find the model, but 9 names no view, so all states must be
    // the same as before.
    EXPECT_EQ(viewStates(group), before);

    pe->activateLayoutByName(db.get(), name + OdString("$2"));
    EXPECT_EQ(db->getActiveModelId(), model);
    std::map<OdUInt16, bool> after = viewStates(group);
    // View 2 goes on and the views below it go off, while those above it keep their state. This is
    // why a file needed a lower view that was on.
    EXPECT_TRUE(after[2]);
    EXPECT_FALSE(after[0]);
    EXPECT_FALSE(after[1]);
    for (const auto& v : before)
      if (v.first > 2)
        EXPECT_EQ(after[v.first], v.second) << v.first;
    // The changed views write back and read again the same way.
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
    db->writeFile(stream.get());
    OdDgDatabasePtr again = services->createDatabase();
    again->readFile(stream.get());
    EXPECT_EQ(viewStates(again->findViewGroupOfActiveModel()), after);

    // No model of that name: none is active.
    pe->activateLayoutByName(db.get(), OdString("No such model"));
    // A name that is not found clears the active model and does not keep the earlier one. This
    // comes last because the checks above need the model to be active.
    EXPECT_TRUE(db->getActiveModelId().isNull());
    if (tried >= 3)
      break;
  }
  // Reported as skipped, since passing would suggest that the switch had been tested.
  if (tried == 0)
    GTEST_SKIP() << "no test drawing has a view group with view 2 off and a lower view on";
  std::printf("activated a layout's view 2 in %d files\n", tried);
}
