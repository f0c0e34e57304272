// The rest of what host code asks of a DGN database: its export drawing
// context, named views, text walks and styles, open-mode changes, the
// plot-extents zoom and the reactor that hears of the database going away.
#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include <cmath>
#include <string>
#include <vector>

#include "drawing/DgDatabasePE.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "drawing/DgGsLayoutHelper.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelOperations.h"
#include "tables/DgTables.h"
#include "text/DgTextIterator.h"
#include "text/DgTextTableClasses.h"
#include "models/DgViewClasses.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"
#include "levels/DgLevelClasses.h"

using dbtest::codeOf;

namespace
{
// These tests drive the database access object through its less common calls and compare each
// result with values worked out independently in the test. Most take a fresh database from the
// fixture; the reactor and real-file tests build their own, because they need to control how long
// a database lives or what it is read from. Small helper classes play the host's side: contexts, a
// device, listeners, and an object of a foreign kind used to provoke errors. Expected failures are
// caught through codeOf and compared by error code. Many steps build on the state left by earlier
// ones, so the order inside a test matters.
class DgnDatabasePEOps : public dbtest::FreshDatabase
{
protected:
  OdDgDatabasePE* pe = static_cast<OdDgDatabasePE*>(odDgDatabasePE());
};

template <class T> OdSmartPtr<T> make()
{
  // The wrapper adds the reference counting that T leaves open. Attaching takes over the reference
  // the new object starts with, so nothing is leaked when the smart pointer lets go.
  return OdSmartPtr<T>(new OdRxObjectImpl<T>(), kOdRxAttach);
}

// Export contexts as a module would register them; isA answers the class
// registered for the run.
OdRxClass* g_exportClass = nullptr;
// Used where the registered class makes a real context. Its run-time class is whatever ClassScope
// has registered, and that class descends directly from OdRxObject.
class ExportContext : public OdGiContextForDgDatabase
{
public:
  OdRxClass* isA() const override { return g_exportClass; }
};
// Answers the same run-time class as ExportContext, so only the C++ type tells the two apart. That
// is what makes it a fair test of the kind check on a created object.
class NotAContext : public OdRxObject
{
public:
  OdRxClass* isA() const override { return g_exportClass; }
};
OdRxObjectPtr makeExportContext()
{
  // The temporary smart pointer drops its reference at the end of the statement. The returned
  // pointer has taken its own by then, which keeps the object alive.
  return OdRxObjectPtr(make<ExportContext>().get());
}
OdRxObjectPtr makeStranger()
{
  return OdRxObjectPtr(make<NotAContext>().get());
}
OdRxObjectPtr makeNothing()
{
  // A constructor function that yields null, for the case where the class is registered but makes
  // no object.
  return OdRxObjectPtr();
}

// Registers a replacement export class for one block. There is a single global class pointer, so
// two scopes must not overlap, and the test unregisters the real class of the same name before it
// opens the first one.
struct ClassScope
{
  explicit ClassScope(OdRxPseudoConstructorFn fn)
  {
    g_exportClass = odrxCreateClass(OdString(L"OdGiContextForDgDatabaseToExport"), OdRxObject::desc(), fn, 0, 0, 0,
                                    OdString(), OdString(), nullptr, 0, nullptr, nullptr);
  }
  ~ClassScope()
  {
    // The class goes before the pointer is cleared, since the pointer is the only handle to it.
    odrxDeleteClass(g_exportClass);
    g_exportClass = nullptr;
  }
};

class TestDevice : public OdGsBaseVectorizeDevice
{
};
class TestContext : public OdGiContextForDgDatabase
{
};

// Keeps each database it is told about, in order, so a test can check both which one was announced
// and how often.
class Listener : public OdDbBaseDatabasePE::DatabaseUnloadReactor
{
public:
  // These are addresses to compare, not objects to use: by the time a test looks at them the
  // database may be gone.
  std::vector<const OdDgDatabase*> heard;
  void goodbye(const OdDgDatabase* database) override { heard.push_back(database); }
};

class CountingReactor : public OdDgDatabaseReactor
{
public:
  int modified = 0;
  void elementModified(const OdDgDatabase*, const OdDgElement*) override { ++modified; }
};

// An object that is neither a database, an element nor a reactor. It lives on the stack, so
// counting is switched off and no smart pointer can delete it.
class Stranger : public OdRxObject
{
public:
  void addRef() override {}
  void release() override {}
};
// A line from the origin to (40, 10) whose range says so.
bool addFortyByTenLine(OdDgModel& model)
{
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(40, 10, 0));
  model.addElement(line.get());
  // Minimum x, y, z first, then maximum x, y, z, matching the two end points above.
  const OdInt64 range[6] = {0, 0, 0, 40, 10, 0};
  // The result reports only whether the range was accepted; callers assert it, because the extents
  // checks depend on this box.
  return line->setRange(range, true) == eOk;
}
} // namespace

// Goes from the real class to no class, then to three replacements under the same name, and back
// to none. The last check shows that a finished ClassScope leaves nothing registered.
TEST_F(DgnDatabasePEOps, DrawingContextComesFromTheRegisteredExportClass)
{
  // The module registers the export context: that is what comes.
  {
    OdGiDefaultContextPtr context = pe->createDrawingContext(db.get());
    ASSERT_FALSE(context.isNull());
    EXPECT_TRUE(context->isKindOf(OdGiContextForDgDatabaseToExport::desc()));
    // isKindOf asks the registered class, dynamic_cast the C++ type. Both must agree before the
    // members can be used.
    auto* dg = dynamic_cast<OdGiContextForDgDatabaseToExport*>(context.get());
    ASSERT_NE(dg, nullptr);
    EXPECT_EQ(dg->getDatabase(), db.get());
    EXPECT_TRUE(dg->keepsDrawingLineWeights());
  }
  // Without it nothing can be made; another class in its place is asked.
  OdGiContextForDgDatabaseToExport::rxUninit();
  // Runs on every way out, including an early return from a failed ASSERT, so later tests in the
  // process find the real class again. The scopes below sit in inner blocks and are therefore gone
  // before this destructor runs.
  struct Restore
  {
    ~Restore() { OdGiContextForDgDatabaseToExport::rxInit(); }
  } restore;
  EXPECT_EQ(codeOf([&] { pe->createDrawingContext(db.get()); }), eNotInitializedYet);
  {
    ClassScope scope(&makeExportContext);
    OdGiDefaultContextPtr context = pe->createDrawingContext(db.get());
    auto* dg = dynamic_cast<OdGiContextForDgDatabase*>(context.get());
    ASSERT_NE(dg, nullptr);
    EXPECT_EQ(dg->getDatabase(), db.get());
    // A working class is registered here, so the refusal can only come from the argument not being
    // a database.
    Stranger stranger;
    EXPECT_EQ(codeOf([&] { pe->createDrawingContext(&stranger); }), eNotThatKindOfClass);
  }
  {
    ClassScope scope(&makeStranger);
    EXPECT_EQ(codeOf([&] { pe->createDrawingContext(db.get()); }), eNotThatKindOfClass);
  }
  {
    ClassScope scope(&makeNothing);
    // An empty result of the constructor function is handed on as a null pointer, unlike a wrong
    // object, which is an error.
    EXPECT_TRUE(pe->createDrawingContext(db.get()).isNull());
  }
  EXPECT_EQ(codeOf([&] { pe->createDrawingContext(db.get()); }), eNotInitializedYet);
}

TEST_F(DgnDatabasePEOps, NamedViewsGiveTheirWorldBoxMaximumFirst)
{
  struct Case
  {
    const char* name;
    // The turned matrix is a quarter turn about z, so in view axes the box is 20 by 10 while its
    // world box stays 10 by 20.
    std::array<double, 9> rotation;
  };
  // Fitted around the same world box, an upright and a turned view both
  // cover it; the depth is padded by half the box's diagonal each way.
  const Case cases[] = {
      {"top", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"turned", {0, 1, 0, -1, 0, 0, 0, 0, 1}},
  };
  std::vector<OdDgElementId> ids;
  for (const Case& c : cases)
  {
    OdDgViewPtr view = OdDgView::createObject();
    view->setName(OdString(c.name));
    view->setRotation(c.rotation);
    // No window: the fit adds no margin for the window's shape.
    view->setWindowRectangle({0, 0, 0, 0});
    ASSERT_TRUE(view->fitToExtents({0, 0, 0}, {10, 20, 0}));
    db->getNamedViewTable(kDgOpenForWrite)->add(view.get());
    ids.push_back(view->elementId());
  }
  // The box is 10 by 20 by 0, so its diagonal is the root of 100 + 400, about 22.36, and half of
  // it is about 11.18. The z values run from -11.18 to 11.18 although the box itself is flat.
  const double halfDepth = 0.5 * std::sqrt(500.0);

  std::vector<OdString> names;
  std::vector<OdGePoint3d> points;
  // With the id of the active model every named view is taken; further down, the id of one view
  // selects just that view.
  pe->collectNamedViews(db.get(), db->getActiveModelId(), names, points);
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(points.size(), 4u);
  for (std::size_t i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(names[i], OdString(cases[i].name));
    // Each name owns two points: entry 2i is the maximum and 2i + 1 the minimum. View 1 therefore
    // has its corners at 2 and 3.
    const OdGePoint3d& hi = points[2 * i];
    const OdGePoint3d& lo = points[2 * i + 1];
    EXPECT_NEAR(hi.x, 10, 1e-9);
    EXPECT_NEAR(hi.y, 20, 1e-9);
    EXPECT_NEAR(hi.z, halfDepth, 1e-9);
    EXPECT_NEAR(lo.x, 0, 1e-9);
    EXPECT_NEAR(lo.y, 0, 1e-9);
    EXPECT_NEAR(lo.z, -halfDepth, 1e-9);
  }

  // One view asked for by its own id; the arrays are appended to.
  pe->collectNamedViews(db.get(), ids[1], names, points);
  // The first two names are still there and one was added. The points grow by two for it, from 4
  // to 6.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], OdString("turned"));
  EXPECT_EQ(points.size(), 6u);
  // Any other id takes none.
  pe->collectNamedViews(db.get(), db->getLevelTable()->elementId(), names, points);
  EXPECT_EQ(names.size(), 3u);
  // Erased views are passed over.
  ids[0].openObject()->erase();
  // Since the call appends, the three names already held would otherwise make the count below 4
  // instead of 1.
  names.clear();
  points.clear();
  pe->collectNamedViews(db.get(), db->getActiveModelId(), names, points);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], OdString("turned"));
}

TEST_F(DgnDatabasePEOps, TextIteratorWalksTheTextInTheStylesCodePage)
{
  OdGiTextStyle style;
  style.setCodePage(CP_ANSI_1252);
  const OdString text(L"Ab%%dC");
  struct Case
  {
    bool raw;
    // The style's code page is 1252, where the degree sign is 0xB0. The six characters of the text
    // stay six when raw and become four otherwise, because the three characters of the sequence
    // turn into one.
    std::vector<OdUInt16> expected;
  };
  // Raw text keeps the control sequence; otherwise it is the degree sign.
  const Case cases[] = {{true, {'A', 'b', '%', '%', 'd', 'C'}}, {false, {'A', 'b', 0xB0, 'C'}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.raw);
    OdRxObjectPtr object = pe->createTextIterator(db.get(), text.c_str(), text.getLength(), c.raw, &style);
    auto* it = dynamic_cast<OdBaseTextIterator*>(object.get());
    ASSERT_NE(it, nullptr);
    std::vector<OdUInt16> got;
    // The iterator signals its end with character 0. The limit of 20 keeps a walk that never ends
    // from hanging the test; the comparison then fails on the extra characters.
    for (OdUInt16 ch = it->getNextCharacter(); ch != 0 && got.size() < 20; ch = it->getNextCharacter())
      got.push_back(ch);
    EXPECT_EQ(got, c.expected);
  }
  // The style supplies the code page, so a null one is an error even though the text and its
  // length are valid.
  EXPECT_EQ(codeOf([&] { pe->createTextIterator(db.get(), text.c_str(), 1, true, nullptr); }), eNullPtr);
}

TEST_F(DgnDatabasePEOps, TextStylesByIdFillTheGiStyle)
{
  OdDgTextStyleTableRecordPtr a = OdDgTextStyleTableRecord::createObject();
  a->setName(OdString("Notes"));
  a->setHeight(2.5);
  db->getTextStyleTable(kDgOpenForWrite)->add(a.get());
  OdDgTextStyleTableRecordPtr b = OdDgTextStyleTableRecord::createObject();
  b->setName(OdString("Titles"));
  b->setHeight(7.0);
  db->getTextStyleTable(kDgOpenForWrite)->add(b.get());

  struct Case
  {
    OdDgElementId id;
    bool found;
    const char* name;
  };
  // Two records show that the id picks the style rather than the first entry of the table. The
  // other two ids, one of an element that is no text style and one null, must be answered with
  // false and not with an error.
  const Case cases[] = {{a->elementId(), true, "Notes"},
                        {b->elementId(), true, "Titles"},
                        {db->getLevelTable()->elementId(), false, ""},
                        {OdDgElementId(), false, ""}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdGiTextStyle style;
    // A name that no record has. If a failed lookup wrote to the style, this value would be lost
    // and the check below would show it.
    style.setStyleName(OdString("untouched"));
    EXPECT_EQ(pe->getTextStyle(db.get(), c.id, style), c.found);
    EXPECT_EQ(style.styleName(), OdString(c.found ? c.name : "untouched"));
  }
}

TEST_F(DgnDatabasePEOps, OpenModeGoesUpAndDownForElementsOnly)
{
  OdDgElementPtr level = db->getLevelTable()->elementId().openObject();
  // Starts from read mode explicitly, so that the first upgrade is a real change. Each direction
  // is then called twice: repeating it must succeed and leave the mode where it is.
  level->setOpenMode(kDgForRead);
  EXPECT_TRUE(pe->upgradeObjectOpen(level.get()));
  EXPECT_EQ(level->openMode(), kDgForWrite);
  EXPECT_TRUE(pe->upgradeObjectOpen(level.get()));
  EXPECT_EQ(level->openMode(), kDgForWrite);
  pe->downgradeObjectOpen(level.get());
  EXPECT_EQ(level->openMode(), kDgForRead);
  pe->downgradeObjectOpen(level.get());
  EXPECT_EQ(level->openMode(), kDgForRead);

  Stranger stranger;
  // A foreign object or null is answered with false here, and the downgrades simply return.
  // Nothing wraps these calls, so an error thrown by any of them would fail the test.
  EXPECT_FALSE(pe->upgradeObjectOpen(&stranger));
  pe->downgradeObjectOpen(&stranger);
  pe->downgradeObjectOpen(nullptr);
  EXPECT_FALSE(pe->upgradeObjectOpen(nullptr));
}

TEST(DgnDatabasePEReactors, UnloadReactorHearsTheDatabaseGoAndCanBeTakenOff)
{
  // Declared first and so destroyed last: the services and the databases below must be gone before
  // the module is shut down.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDbBaseDatabasePE* base = odDgDatabasePE();
  auto* pe = static_cast<OdDgDatabasePE*>(base);
  // Outlives every database it is registered with, because goodbye is called on it while a
  // database is being destroyed.
  Listener listener;
  const OdDgDatabase* gone = nullptr;
  // Declared outside the block so that the reactor outlives its database, which is the order of
  // destruction tested first.
  OdRxObjectPtr kept;
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    gone = db.get();
    // With no reactor passed in, the call makes one that forwards to the listener and returns it.
    // The caller's reference is what keeps it alive, as the later release shows.
    kept = pe->addUnloadReactor(db.get(), nullptr, &listener);
    ASSERT_FALSE(kept.isNull());
    std::vector<OdDgDatabaseReactor*> reactors;
    db->getReactors(reactors);
    ASSERT_EQ(reactors.size(), 1u);
    EXPECT_EQ(static_cast<OdRxObject*>(reactors[0]), kept.get());
    // Other notifications are not passed on.
    reactors[0]->elementModified(db.get(), nullptr);
    EXPECT_TRUE(listener.heard.empty());
  }
  // Closing the block dropped the last reference to the database, and its destruction was
  // announced exactly once.
  ASSERT_EQ(listener.heard.size(), 1u);
  EXPECT_EQ(listener.heard[0], gone);
  kept.release();  // after its database: nothing left to take it off

  // Taken off, it hears nothing; released while registered, it takes
  // itself off.
  listener.heard.clear();
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    OdRxObjectPtr r = pe->addUnloadReactor(db.get(), nullptr, &listener);
    pe->removeUnloadReactor(db.get(), r.get());
    std::vector<OdDgDatabaseReactor*> reactors;
    db->getReactors(reactors);
    EXPECT_TRUE(reactors.empty());
    OdRxObjectPtr dropped = pe->addUnloadReactor(db.get(), nullptr, &listener);
    // This was the only reference, so the reactor is destroyed here and must remove itself;
    // otherwise the database would keep a pointer to a dead object.
    dropped.release();
    db->getReactors(reactors);
    EXPECT_TRUE(reactors.empty());
  }
  // The second database has died by now, but both of its reactors were off, so nothing was added
  // after the clear.
  EXPECT_TRUE(listener.heard.empty());

  // A reactor of the host's own is registered as it is.
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<CountingReactor> own = make<CountingReactor>();
  OdRxObjectPtr same = pe->addUnloadReactor(db.get(), own.get(), &listener);
  EXPECT_EQ(same.get(), static_cast<OdRxObject*>(own.get()));
  std::vector<OdDgDatabaseReactor*> reactors;
  db->getReactors(reactors);
  ASSERT_EQ(reactors.size(), 1u);
  EXPECT_EQ(reactors[0], own.get());
  pe->removeUnloadReactor(db.get(), own.get());
  // The vector still holds the entry from the call before. Finding it empty also shows that
  // getReactors replaces the contents instead of appending.
  db->getReactors(reactors);
  EXPECT_TRUE(reactors.empty());
  Stranger stranger;
  // A host object is accepted only if it is a database reactor; the valid database and listener do
  // not make up for it.
  EXPECT_EQ(codeOf([&] { pe->addUnloadReactor(db.get(), &stranger, &listener); }), eNotThatKindOfClass);
}

TEST_F(DgnDatabasePEOps, PlotExtentsZoomWidensTheFittedView)
{
  const OdDgElementId modelId = db->getActiveModelId();
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  ASSERT_FALSE(model.isNull());
  const OdDgElementId groupId = model->getViewGroup(true);
  OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
  ASSERT_FALSE(group.isNull());
  ASSERT_FALSE(group->getViewIds().empty());
  const OdDgElementId viewId = group->getViewIds()[0];

  OdSmartPtr<TestDevice> device = make<TestDevice>();
  OdSmartPtr<TestContext> context = make<TestContext>();
  context->setDatabase(db.get());
  // The context must know its database, the device its context, and the context its view before
  // any helper is set up below.
  device->setUserGiContext(context.get());
  context->setView(viewId);

  // A model that shows nothing: the box comes back empty and the view is
  // left as it was.
  {
    OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get());
    OdGsViewPtr view = helper->activeView();
    ASSERT_FALSE(view.isNull());
    const double w = view->fieldWidth();
    // Starts out valid on purpose, so that an invalid box afterwards must have been produced by
    // the call.
    OdGeExtents3d box(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
    pe->zoomToPlotExtents(OdGsDCRect(0, 300, 200, 0), helper.get(), db.get(), box, 0, viewId);
    EXPECT_FALSE(box.isValidExtents());
    EXPECT_EQ(view->fieldWidth(), w);
    OdGsDCRect size;
    device->getSize(size);
    // The device takes its size from the rectangle, 0 to 300 in x, even though there is nothing to
    // fit.
    EXPECT_EQ(size.m_max.x, 300);
  }

  // Added only now, since the block above needs a model without geometry.
  ASSERT_TRUE(addFortyByTenLine(*model));

  struct Case
  {
    OdUInt32 flags;
    double fieldWidth, fieldHeight;
    // Expected ratio to a plain zoom. For 100 by 50, 100.5 / 100 is 1.005 and is cut to 1.001; for
    // 1000 by 400 it is 1.0005; for 250 by 5000 the height is the larger value and gives 1.0001.
    double factor;
  };
  // With bit 0 the margin follows the view's larger field value, at most
  // 1.001; without it, it is fixed.
  const Case cases[] = {
      {0, 100, 50, 1.00001},
      {1, 100, 50, 1.001},
      {1, 1000, 400, 1000.5 / 1000},
      {3, 250, 5000, 5000.5 / 5000},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.flags);
    SCOPED_TRACE(c.fieldWidth);
    OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get());
    OdGsViewPtr view = helper->activeView();
    ASSERT_FALSE(view.isNull());
    // The margin is worked out from these field values, as they stand before the fit, so they have
    // to be set before the zoom call.
    view->setView(view->position(), view->target(), view->upVector(), c.fieldWidth, c.fieldHeight);
    // The kit's own zoom of a twin view is the reference.
    OdGsViewPtr twin = device->createView();
    twin->setView(view->position(), view->target(), view->upVector(), c.fieldWidth, c.fieldHeight);

    OdGeExtents3d box;
    pe->zoomToPlotExtents(OdGsDCRect(0, 300, 200, 0), helper.get(), db.get(), box, c.flags, viewId);
    ASSERT_TRUE(box.isValidExtents());
    OdGeExtents3d expected;
    model->getGeomExtents(expected);
    EXPECT_EQ(box.minPoint(), expected.minPoint());
    EXPECT_EQ(box.maxPoint(), expected.maxPoint());
    // The twin starts with the same camera and is zoomed to the same box without a margin, so the
    // two differ by the factor alone. The target must match exactly, because widening does not
    // move the view.
    twin->zoomExtents(box.minPoint(), box.maxPoint());
    EXPECT_NEAR(view->fieldWidth(), twin->fieldWidth() * c.factor, 1e-9 * twin->fieldWidth());
    EXPECT_NEAR(view->fieldHeight(), twin->fieldHeight() * c.factor, 1e-9 * twin->fieldHeight());
    EXPECT_EQ(view->target(), twin->target());
  }

  // A sheet plotted as a sheet: its boundary, not its elements; plotted
  // as extents: its elements.
  model->setType(1);
  OdDgSheetModelValues sheet(*model);
  sheet.setSheetOrigin(OdGePoint2d(0, 0));
  sheet.setSheetWidth(100);
  sheet.setSheetHeight(50);
  OdGeExtents3d boundary, elements;
  ASSERT_EQ(model->getSheetBoundaryExtents(boundary), eOk);
  model->getGeomExtents(elements);
  // Guards the loop below: if both boxes ended at the same point, it could not tell which one was
  // used.
  ASSERT_NE(boundary.maxPoint(), elements.maxPoint());
  // Type 2 plots the sheet and must give its boundary, 100 by 50 from the origin; type 1 plots the
  // extents of the elements.
  for (OdInt32 plotType : {2, 1})
  {
    SCOPED_TRACE(plotType);
    db->plotSettings().type = plotType;
    OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get());
    OdGeExtents3d box;
    pe->zoomToPlotExtents(OdGsDCRect(0, 300, 200, 0), helper.get(), db.get(), box, 0, viewId);
    const OdGeExtents3d& expected = plotType == 2 ? boundary : elements;
    EXPECT_EQ(box.minPoint(), expected.minPoint());
    EXPECT_EQ(box.maxPoint(), expected.maxPoint());
  }

  // A device that is not a layout helper has no model views to zoom. That is a different error
  // from passing no device at all.
  OdSmartPtr<TestDevice> plain = make<TestDevice>();
  OdGeExtents3d box;
  EXPECT_EQ(codeOf([&] { pe->zoomToPlotExtents(OdGsDCRect(0, 10, 10, 0), plain.get(), db.get(), box, 0, viewId); }),
            eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { pe->zoomToPlotExtents(OdGsDCRect(0, 10, 10, 0), nullptr, db.get(), box, 0, viewId); }),
            eNullPtr);
}

TEST_F(DgnDatabasePEOps, PageSetUpFitsPlacesAndScalesThePlottedView)
{
  const OdDgElementId modelId = db->getActiveModelId();
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  ASSERT_FALSE(model.isNull());
  ASSERT_TRUE(addFortyByTenLine(*model));
  model->getViewGroup(true);

  OdSmartPtr<TestDevice> device = make<TestDevice>();
  OdSmartPtr<TestContext> context = make<TestContext>();
  context->setDatabase(db.get());

  struct Case
  {
    const char* what;
    OdInt32 plotType;
    bool sheetModel;
    bool centred;
    double standardScale;
    OdInt32 rotation;
    double offsetX, offsetY;
  };
  // 1:1 pixels to millimetres; A4 with margins 20 top and bottom, 7.5 left
  // and right unless the case turns them.
  const Case cases[] = {
      {"extents", 1, false, false, 1.0, 0, 0, 0},
      {"extents, centred", 1, false, true, 1.0, 0, 0, 0},
      {"extents at half size, centred", 1, false, true, 0.5, 0, 0, 0},
      {"extents, offset", 1, false, false, 1.0, 0, 3, 4},
      {"sheet plot of a design model", 2, false, false, 1.0, 0, 0, 0},
      {"view at double scale", 0, false, false, 2.0, 0, 0, 0},
      {"view with a zero scale", 0, false, true, 0.0, 0, 0, 0},
      {"sheet", 2, true, false, 1.0, 0, 0, 0},
      {"sheet, centred", 2, true, true, 1.0, 0, 0, 0},
      {"extents, quarter turn, offset", 1, false, false, 1.0, 1, 3, 4},
      {"extents, half turn, offset", 1, false, false, 1.0, 2, 3, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Back to the defaults first, so that no setting of one case reaches the next. The reference
    // taken afterwards refers to the same stored settings.
    db->plotSettings() = OdDgDatabase::PlotSettings();
    OdDgDatabase::PlotSettings& page = db->plotSettings();
    page.type = c.plotType;
    page.standardScale = c.standardScale;
    page.rotation = c.rotation;
    page.originX = c.offsetX;
    page.originY = c.offsetY;
    // Differs from the default left margin of 7.5, so that a turn which mixed up the two sides
    // would be noticed.
    page.marginRight = 10.0;
    db->setPlotCentered(c.centred);
    model->setType(c.sheetModel ? 1 : 0);
    if (c.sheetModel)
    {
      OdDgSheetModelValues sheet(*model);
      sheet.setSheetOrigin(OdGePoint2d(10, 20));
      sheet.setSheetWidth(100);
      sheet.setSheetHeight(50);
      sheet.setSheetRotation(0.0);
    }

    // The layout device of the active model is what gets plotted; its view
    // looks straight down at the origin.
    OdGsDevicePtr layout = pe->setUpActiveModelViews(device.get(), context.get());
    ASSERT_FALSE(layout.isNull());
    auto* helper = dynamic_cast<OdGsDeviceForDgModel*>(layout.get());
    ASSERT_NE(helper, nullptr);
    OdGsViewPtr view = helper->activeView();
    ASSERT_FALSE(view.isNull());
    // The eye is 5 above the target. The same offset is expected after the call, which shows that
    // the camera was moved sideways and not tilted or lifted.
    view->setView(OdGePoint3d(0, 0, 5), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 7, 7);
    OdDgViewPtr dgView = OdDgView::cast(context->getView().openObject().get());
    ASSERT_FALSE(dgView.isNull());
    // The expectations below are worked out for a view with this flag off, so the test stops if it
    // is set.
    ASSERT_FALSE(dgView->getViewFlag22());

    OdGsDCRect clip;
    // At 25.4 dots per inch one pixel is one millimetre, so the clip can be compared with the page
    // directly.
    pe->applyPageSettings(clip, layout.get(), db.get(), 0, 25.4);

    // The margins as the page turns them: top, bottom, left, right.
    double top = 20, bottom = 20, left = 7.5, right = 10, ox = c.offsetX, oy = c.offsetY;
    if (c.rotation == 1)
    {
      // The right margin of 10 goes to the top, the left one of 7.5 to the bottom, and the two 20s
      // to the sides. The offsets 3 and 4 change places with them.
      top = 10, right = 20, bottom = 7.5, left = 20;
      std::swap(ox, oy);
    }
    else if (c.rotation == 2)
    {
      std::swap(top, bottom);
      std::swap(left, right);
    }
    // The clip holds whole pixels cut off, not rounded: a left margin of 7.5 gives 7, and after a
    // half turn 210 - 7.5 gives 202.
    EXPECT_EQ(clip.m_min.x, long(left));
    EXPECT_EQ(clip.m_min.y, long(bottom));
    EXPECT_EQ(clip.m_max.x, long(210 - right));
    EXPECT_EQ(clip.m_max.y, long(297 - top));
    // Placement uses the exact margins and not the clipped pixels: unturned, this is 192.5 by 257.
    const double printW = 210 - left - right, printH = 297 - top - bottom;

    // What the camera must show.
    const double s = c.standardScale == 0.0 ? 1.0 : c.standardScale;
    double width, height;
    OdGePoint3d target;
    if (c.plotType == 0)
    {
      // For a view plot the scale changes how much the camera shows: double scale shows half the
      // width. The target stays at the origin.
      width = std::fabs(dgView->getDelta()[0]) / s;
      height = std::fabs(dgView->getDelta()[1]) / s;
    }
    else if (c.sheetModel)
    {
      width = 100, height = 50;
      // The middle of the sheet: 10 + 100 / 2 and 20 + 50 / 2.
      target = OdGePoint3d(60, 45, 0);
    }
    else
    {
      OdGeExtents3d box;
      model->getGeomExtents(box);
      ASSERT_TRUE(box.isValidExtents());
      // Extents get five per cent of room, so a box of 40 by 10 is shown as 42 by 10.5 around its
      // centre.
      width = 1.05 * (box.maxPoint().x - box.minPoint().x);
      height = 1.05 * (box.maxPoint().y - box.minPoint().y);
      target = OdGePoint3d((box.minPoint().x + box.maxPoint().x) / 2, (box.minPoint().y + box.maxPoint().y) / 2, 0);
    }
    EXPECT_NEAR(view->fieldWidth(), width, 1e-9);
    EXPECT_NEAR(view->fieldHeight(), height, 1e-9);
    EXPECT_NEAR(view->target().distanceTo(target), 0.0, 1e-9);
    EXPECT_NEAR(view->position().distanceTo(target + OdGeVector3d(0, 0, 5)), 0.0, 1e-9);
    EXPECT_EQ(view->upVector(), OdGeVector3d::kYAxis);

    // Where it lands on the paper, in millimetres.
    double sx = printW / width, sy = printH / height;
    if (c.plotType != 0)
      sx = sy = std::min(sx, sy) * s;
    if (c.centred)
    {
      // Half of what is left over on each axis. At half size a fitted width is 96.25 of 192.5,
      // which moves the plot by 48.125.
      ox += 0.5 * (printW - width * sx);
      oy += 0.5 * (printH - height * sy);
    }
    OdGePoint2d lo, hi;
    // The viewport is given in fractions of the whole page, so multiplying by 210 and 297 turns it
    // into millimetres.
    view->getViewport(lo, hi);
    EXPECT_NEAR(lo.x * 210, left + ox, 1e-9);
    EXPECT_NEAR(lo.y * 297, bottom + oy, 1e-9);
    EXPECT_NEAR((hi.x - lo.x) * 210, width * sx, 1e-9);
    EXPECT_NEAR((hi.y - lo.y) * 297, height * sy, 1e-9);
    // A fitted plot fills the printable area along one side at 1:1.
    if (c.plotType != 0 && s == 1.0)
      EXPECT_NEAR(std::max((hi.x - lo.x) * 210 / printW, (hi.y - lo.y) * 297 / printH), 1.0, 1e-9);
  }
  model->setType(0);

  // A device without views gets only the printable area; no device is an
  // error.
  db->plotSettings() = OdDgDatabase::PlotSettings();
  OdSmartPtr<TestDevice> bare = make<TestDevice>();
  OdGsDCRect clip;
  // A4 at 72 dots per inch: 7.5 mm is 21.26 pixels and 20 mm is 56.69, both cut to whole pixels.
  // The far edges, 202.5 and 277 mm, give 574 and 785.
  pe->applyPageSettings(clip, bare.get(), db.get(), 0, 72.0);
  EXPECT_EQ(clip.m_min.x, 21);
  EXPECT_EQ(clip.m_min.y, 56);
  EXPECT_EQ(clip.m_max.x, 574);
  EXPECT_EQ(clip.m_max.y, 785);
  EXPECT_EQ(codeOf([&] { pe->applyPageSettings(clip, nullptr, db.get(), 0, 72.0); }), eNullPtr);
}

TEST(DgnDatabasePEFiles, NamedViewsAndTextStylesOfRealDrawings)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  auto* pe = static_cast<OdDgDatabasePE*>(odDgDatabasePE());
  int styles = 0;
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
      // A file that cannot be read is passed over, so this test does not judge the reader.
      continue;
    }
    std::vector<OdString> names;
    std::vector<OdGePoint3d> points;
    pe->collectNamedViews(db.get(), db->getActiveModelId(), names, points);
    // Must hold before the loop, which reads two points for each name.
    ASSERT_EQ(points.size(), 2 * names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
    {
      // Equal values are allowed, as a view may have no extent along an axis.
      EXPECT_LE(points[2 * i + 1].x, points[2 * i].x);
      EXPECT_LE(points[2 * i + 1].y, points[2 * i].y);
      EXPECT_LE(points[2 * i + 1].z, points[2 * i].z);
    }
    OdSmartPtr<OdDgTextStyleTable> table = db->getTextStyleTable();
    if (table.isNull())
      continue;
    for (const OdDgElementId& id : table->childIds())
    {
      // Children of another kind cast to null and are skipped; each real style must be found by
      // its id under its own name.
      OdDgTextStyleTableRecordPtr record = OdDgTextStyleTableRecord::cast(id.openObject().get());
      if (record.isNull())
        continue;
      OdGiTextStyle style;
      ASSERT_TRUE(pe->getTextStyle(db.get(), id, style));
      EXPECT_EQ(style.styleName(), record->getName());
      ++styles;
    }
  }
  // Only reported, not checked: drawings without text styles do not make the test fail.
  RecordProperty("text styles", styles);
}
