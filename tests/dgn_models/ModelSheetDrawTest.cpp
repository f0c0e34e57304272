// A sheet model shows its paper: the boundary and, inside the margins, the
// print area, grey outlines beneath its elements; an attached extension may
// draw either itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgModelSheet.h"
#include "module/DgModule.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdError.h"
#include "OdGePoint2d.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelSheetDrawElement.h"

namespace
{
// One recorded polyline, with copies of the traits in force when it was drawn, so later trait
// changes do not alter what was recorded.
struct Outline
{
  std::vector<OdGePoint3d> points;
  OdCmEntityColor color;
  int weight;
  // Compared by address with what styleStub returns; null where the traits held no line style.
  OdDbStub* style;
};

class DgnContext : public OdGiContextForDgDatabase
{
};

// Keeps each polyline with the traits it was drawn with; draws for a DGN
// drawing context unless told otherwise.
class SheetDraw : public dgntest::RecordingDraw
{
public:
  explicit SheetDraw(OdGiRegenType regen = kOdGiStandardDisplay) : RecordingDraw(regen) {}
  OdGiContextForDgDatabasePtr dgnContext = OdRxObjectImpl<DgnContext>::createObject();
  // When false, context() returns null, which is how a test plays a drawing that has no DGN
  // context.
  bool withContext = true;
  OdGiContext* context() const override { return withContext ? dgnContext.get() : nullptr; }
  // The draw interface is const throughout and the geometry holds a const pointer back here, so
  // what gets recorded has to be mutable.
  mutable std::vector<Outline> outlines;
  mutable OdGiDummySubEntityTraits traits;
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiWorldGeometry& geometry() const override { return m_geometry; }

private:
  class Geometry : public dgntest::RecordingGeometry
  {
  public:
    // Drawables handed to the geometry draw into the same recording.
    explicit Geometry(const SheetDraw* o) : draw(o) { owner = const_cast<SheetDraw*>(o); }
    // The points are copied because v belongs to the caller, and the traits are read at this
    // moment, before the drawing code puts the caller's back. Normal, extrusion and marker are
    // ignored.
    void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*,
                  OdGiSelectionMarker) override
    {
      draw->outlines.push_back(
        {std::vector<OdGePoint3d>(v, v + n), draw->traits.trueColor(), draw->traits.lineWeight(), draw->traits.lineType()});
    }
    const SheetDraw* draw;
  };
  mutable Geometry m_geometry{this};
};

// Counts the calls made before a sheet is drawn and, by its two flags, claims either outline. With
// both flags false the model draws both outlines itself.
class SheetExtension : public OdDgModelSheetPE
{
public:
  int before = 0;
  bool takeBoundary = false;
  bool takePrintArea = false;
  // Lifts the boundary to z 7, a height no other outline here has, so a test can tell that the
  // edited points are the ones drawn and can tell the boundary from the print area, which stays at
  // z 0.
  void beforeSheetDraw(const OdDgModel*, OdGiWorldDraw*, std::vector<OdGePoint3d>* boundary) override
  {
    ++before;
    // The extension may move the boundary.
    if (boundary)
      for (OdGePoint3d& p : *boundary)
        p.z = 7.0;
  }
  // Returning true claims the outline, and since nothing is drawn here, a claimed outline is
  // simply absent from the recording.
  bool drawSheetBoundary(const OdDgModel*, OdGiWorldDraw*, std::vector<OdGePoint3d>*) override { return takeBoundary; }
  bool drawPrintArea(const OdDgModel*, OdGiWorldDraw*, std::vector<OdGePoint3d>*) override { return takePrintArea; }
};

// Members are destroyed in reverse order, so the model, database and services are released before
// the module scope ends. Keep module first.
class ModelSheetDraw : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    // With both element lists emptied, a recording holds sheet outlines only, and the tests can
    // count them exactly.
    model->graphicElementIds().clear();
    model->controlElementIds().clear();
    // Type 1 is the one that shows paper; a test below sets type 0 and gets no outline.
    model->setType(1);
    OdDgSheetModelValues sheet(*model);
    sheet.setSheetWidth(10.0);
    sheet.setSheetHeight(5.0);
  }
  // Gives the entry's stub in the pointer type the traits use, for comparing addresses only. The
  // boundary is expected with entry 0 and the print area with entry 2.
  OdDbStub* styleStub(OdUInt32 entryId)
  {
    return reinterpret_cast<OdDbStub*>(db->getLineStyleTable()->getAt(entryId).stub());
  }
};

TEST_F(ModelSheetDraw, BoundaryAndPrintAreaAreGreyOutlines)
{
  OdDgSheetModelValues sheet(*model);
  {
    // SetUp sets a size but touches neither switch, so this drawing shows their initial state.
    SheetDraw draw;
    model->worldDraw(&draw);
    EXPECT_TRUE(draw.outlines.empty()) << "nothing is shown without the switches";
  }
  sheet.setShowSheetBoundary(true);
  sheet.setShowPrintArea(true);
  {
    // All margins 0: no print area, whatever its switch says.
    SheetDraw draw;
    // A colour unlike the outline's grey, so that traits left unrestored after the drawing would
    // show in the last check of this block.
    OdCmEntityColor callers;
    callers.setRGB(1, 2, 3);
    draw.traits.setTrueColor(callers);
    model->worldDraw(&draw);
    ASSERT_EQ(1u, draw.outlines.size());
    // Four corners counterclockwise from the origin, then the first again: the outline is closed
    // by repeating its start, which makes five points.
    const std::vector<OdGePoint3d> expected{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), OdGePoint3d(10, 5, 0),
                                            OdGePoint3d(0, 5, 0), OdGePoint3d(0, 0, 0)};
    EXPECT_EQ(expected, draw.outlines[0].points);
    EXPECT_EQ(74, draw.outlines[0].color.red());
    EXPECT_EQ(0, draw.outlines[0].weight);
    EXPECT_EQ(styleStub(0), draw.outlines[0].style);
    // The caller's traits come back.
    EXPECT_EQ(callers.color(), draw.traits.trueColor().color());
  }
  // Margins lie outside the sheet size. With a left margin of 1 the boundary starts at x = 0 - 1 =
  // -1, while the print area keeps the full 10 by 5 from the origin. One margin other than zero is
  // enough to bring the print area out.
  sheet.setLeftMargin(1.0);
  {
    SheetDraw draw;
    model->worldDraw(&draw);
    ASSERT_EQ(2u, draw.outlines.size());
    EXPECT_EQ(OdGePoint3d(-1, 0, 0), draw.outlines[0].points[0]);
    EXPECT_EQ(OdGePoint3d(0, 0, 0), draw.outlines[1].points[0]);
    EXPECT_EQ(OdGePoint3d(10, 5, 0), draw.outlines[1].points[2]);
    EXPECT_EQ(styleStub(2), draw.outlines[1].style);
  }
  {
    // A box being measured has no paper in it, nor a drawing that is no
    // DGN drawing; a design model none at all.
    SheetDraw extents(kOdGiForExtents);
    model->worldDraw(&extents);
    EXPECT_TRUE(extents.outlines.empty());
    SheetDraw plain;
    plain.withContext = false;
    model->worldDraw(&plain);
    EXPECT_TRUE(plain.outlines.empty());
    // Done last because it changes the model that the drawings above share; the switches stay on,
    // so the type alone suppresses the paper.
    model->setType(0);
    SheetDraw design;
    model->worldDraw(&design);
    EXPECT_TRUE(design.outlines.empty());
  }
}

TEST_F(ModelSheetDraw, AnAttachedExtensionMayDrawEitherOutline)
{
  OdDgSheetModelValues sheet(*model);
  sheet.setShowSheetBoundary(true);
  sheet.setShowPrintArea(true);
  // Without some margin there would be no print area for the extension to leave or take.
  sheet.setTopMargin(0.5);
  OdSmartPtr<SheetExtension> pe = OdRxObjectImpl<SheetExtension>::createObject();
  // Attached to the class description, not to this one model, so it has to be taken off again at
  // the end of the test.
  OdDgModel::desc()->addX(OdDgModelSheetPE::desc(), pe.get());
  {
    SheetDraw draw;
    model->worldDraw(&draw);
    EXPECT_EQ(1, pe->before);
    ASSERT_EQ(2u, draw.outlines.size());
    EXPECT_EQ(7.0, draw.outlines[0].points[0].z);
    EXPECT_EQ(0.0, draw.outlines[1].points[0].z);
  }
  pe->takeBoundary = true;
  {
    SheetDraw draw;
    model->worldDraw(&draw);
    ASSERT_EQ(1u, draw.outlines.size());
    // The only outline left is the print area: its corner is at z 0, where the boundary would be
    // at z 7.
    EXPECT_EQ(OdGePoint3d(10, 5, 0), draw.outlines[0].points[2]);
  }
  pe->takePrintArea = true;
  {
    SheetDraw draw;
    model->worldDraw(&draw);
    EXPECT_TRUE(draw.outlines.empty());
  }
  OdDgModel::desc()->delX(OdDgModelSheetPE::desc());
}

// Calls the record's outline methods directly with hand-made points, on a model that was never
// added to a database.
TEST(ModelSheetOutline, FewerThanFourPointsDrawNothing)
{
  OdDgModuleScope module;
  OdDgModelPtr loose = OdDgModel::createObject();
  SheetDraw draw;
  const CDGModel record = loose->fields();
  record.drawSheetBoundary(&draw, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)}, loose->database());
  record.drawPrintArea(&draw, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)}, loose->database());
  EXPECT_TRUE(draw.outlines.empty());
  // Outside a database the outline keeps the caller's line style.
  record.drawSheetBoundary(
    &draw, {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 0)}, loose->database());
  ASSERT_EQ(1u, draw.outlines.size());
  // Four corners go in and five points come out, as the outline closes itself.
  EXPECT_EQ(5u, draw.outlines[0].points.size());
  EXPECT_EQ(nullptr, draw.outlines[0].style);
}
} // namespace

namespace
{
TEST_F(ModelSheetDraw, AModelStartsItsElementsAtLineStyleScaleOne)
{
  OdGiDummySubEntityTraits traits;
  // Any value but 1 will do; it makes the reset visible.
  traits.setLineTypeScale(5.0);
  const OdUInt32 flags = model->setAttributes(&traits);
  EXPECT_EQ(1.0, traits.lineTypeScale());
  EXPECT_EQ(0x03u, flags & 0x03u);
  // Null traits are accepted and the flags still come back.
  EXPECT_EQ(0x02u, model->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)) & 0x02u);
}

TEST_F(ModelSheetDraw, TheSheetIsOutlinedAtLineStyleScaleOne)
{
  OdSmartPtr<OdDgModelSheetDraw> sheet = OdDgModelSheetDraw::createObject();
  OdGiDummySubEntityTraits traits;
  traits.setLineTypeScale(5.0);
  EXPECT_EQ(0x03u, sheet->setAttributes(&traits) & 0x03u);
  EXPECT_EQ(1.0, traits.lineTypeScale());
  EXPECT_EQ(0x03u, sheet->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)) & 0x03u);
}
} // namespace

namespace
{
// The sheet is drawn by an element of its own that the model makes when it
// first shows the sheet on screen, and keeps outside the file.
TEST_F(ModelSheetDraw, OneSheetElementIsMadeAtTheFirstScreenDrawingAndReused)
{
  // The wrapper is a temporary, but its setter writes through to the model, so the switch outlives
  // it.
  OdDgSheetModelValues(*model).setShowSheetBoundary(true);
  // Both counters are compared again at the end: making the sheet element must use up neither a
  // handle nor a stub.
  const OdUInt64 nextHandle = db->getNextHandle();
  const OdUInt64 stubs = db->getStubCount();
  {
    // The plot comes before any screen drawing; afterwards the sheet element would exist and a
    // null id could no longer show that plotting makes none.
    SheetDraw plot;
    plot.dgnContext->setPlotGeneration(true);
    model->worldDraw(&plot);
    EXPECT_TRUE(plot.outlines.empty()) << "a plot has no paper outline";
    EXPECT_TRUE(model->getSheetDrawId().isNull()) << "nor does it make the sheet element";
  }
  OdDgElementId first;
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    // A fresh recorder each round, so the count of one is per drawing and not a running total.
    SheetDraw draw;
    model->worldDraw(&draw);
    EXPECT_EQ(1u, draw.outlines.size());
    const OdDgElementId id = model->getSheetDrawId();
    ASSERT_FALSE(id.isNull());
    if (round == 0)
      first = id;
    EXPECT_EQ(first, id) << "later drawings reuse the element";
    OdSmartPtr<OdDgModelSheetDraw> sheet = OdDgModelSheetDraw::cast(id.openObject().get());
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(model->elementId(), sheet->getSheetModelId());
    EXPECT_EQ(model->elementId(), sheet->storedOwnerId());
    EXPECT_EQ(db.get(), sheet->database());
    EXPECT_EQ(2, sheet->getElementType());
    // No handle names it, and the model's lists do not hold it.
    EXPECT_EQ(0u, id.getHandle());
    EXPECT_TRUE(model->graphicElementIds().empty());
    EXPECT_TRUE(model->controlElementIds().empty());
  }
  EXPECT_EQ(nextHandle, db->getNextHandle());
  EXPECT_EQ(stubs, db->getStubCount());
}

TEST(ModelSheetDrawElement, DrawsTheSheetOfTheModelItNames)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  model->setType(1);
  OdDgSheetModelValues sheet(*model);
  sheet.setShowSheetBoundary(true);
  sheet.setShowPrintArea(true);
  sheet.setRightMargin(2.0);

  OdSmartPtr<OdDgModelSheetDraw> element = OdDgModelSheetDraw::createObject();
  SheetDraw draw;
  // An element with no model id still reports its drawing as done, and leaves the recorder empty
  // for the counts below.
  EXPECT_TRUE(element->worldDraw(&draw));
  EXPECT_TRUE(draw.outlines.empty()) << "without a model nothing is drawn";
  element->setSheetModelId(model->elementId());
  EXPECT_TRUE(element->worldDraw(&draw));
  ASSERT_EQ(2u, draw.outlines.size());
  // The right edge is the width plus the margin, 297 + 2 = 299; the print area ends at 297.
  EXPECT_EQ(OdGePoint3d(299, 0, 0), draw.outlines[0].points[1]) << "297 wide and a right margin of 2";
  EXPECT_EQ(OdGePoint3d(297, 0, 0), draw.outlines[1].points[1]);
  // An id of anything but a model is refused.
  element->setSheetModelId(db->getLineStyleTable()->elementId());
  try
  {
    element->worldDraw(&draw);
    ADD_FAILURE() << "a line style table drew a sheet";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eNotThatKindOfClass, e.code());
  }
}

// A file read, drawn and saved keeps exactly the records it had.
TEST_F(ModelSheetDraw, DrawingBeforeASaveAddsNoRecord)
{
  OdDgSheetModelValues(*model).setShowSheetBoundary(true);
  // The line class has to suit the model: with the bit set a 3d line is added, otherwise a 2d one.
  if (model->getFlagBit0())
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setEndPoint(OdGePoint3d(4, 3, 0));
    model->addElement(line.get());
  }
  else
  {
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    line->setEndPoint(OdGePoint2d(4, 3));
    model->addElement(line.get());
  }
  // The process id keeps test runs going on at the same time from sharing files.
  const std::string path = ::testing::TempDir() + "vt_sheet_draw_" + std::to_string(::getpid());
  db->writeFile(OdString((path + "_a.dgn").c_str()));

  // What a read file holds, model by model, element by element.
  struct Content
  {
    // Two lists per model, graphic then control, each holding handle and element type in stored
    // order. Order counts in the comparison.
    std::vector<std::vector<std::pair<OdUInt64, OdInt32>>> lists;
    OdUInt64 nextHandle = 0;
    bool operator==(const Content& o) const { return lists == o.lists && nextHandle == o.nextHandle; }
  };
  auto contentOf = [](const OdDgDatabasePtr& d) {
    Content c;
    for (const OdDgModelPtr& m : d->models())
      for (const std::vector<OdDgElementId>* list : {&m->graphicElementIds(), &m->controlElementIds()})
      {
        // Added before the loop, so an empty list still takes its place and the lists of two
        // databases stay aligned.
        c.lists.emplace_back();
        for (const OdDgElementId& id : *list)
        {
          OdDgElementPtr e = id.openObject();
          // An id that opens to nothing is recorded as type -1 and not skipped, so a lost element
          // shows as a difference.
          c.lists.back().emplace_back(id.getHandle(), e.isNull() ? -1 : e->getElementType());
        }
      }
    c.nextHandle = d->getNextHandle();
    return c;
  };
  OdDgDatabasePtr read = services->createDatabase();
  read->readFile(OdString((path + "_a.dgn").c_str()));
  // Taken before the drawing, this is the reference for both the drawn database and the file saved
  // from it.
  const Content before = contentOf(read);
  ASSERT_FALSE(read->models().empty());
  OdDgModelPtr sheetModel = read->models().front();
  ASSERT_EQ(1, sheetModel->getType());
  SheetDraw draw;
  sheetModel->worldDraw(&draw);
  // The paper and the line.
  ASSERT_EQ(2u, draw.outlines.size());
  // The paper comes first, beneath the line, and is known by its five points.
  EXPECT_EQ(5u, draw.outlines[0].points.size());
  EXPECT_FALSE(sheetModel->getSheetDrawId().isNull());
  EXPECT_TRUE(before == contentOf(read)) << "drawing changed the database";
  read->writeFile(OdString((path + "_b.dgn").c_str()));

  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(OdString((path + "_b.dgn").c_str()));
  // Both files are removed before the final checks, so a failed expectation there leaves nothing
  // behind.
  std::remove((path + "_a.dgn").c_str());
  std::remove((path + "_b.dgn").c_str());
  EXPECT_TRUE(before == contentOf(again)) << "the saved file gained or lost records";
  // The sheet element was not saved, and this database has drawn nothing yet that would make a new
  // one.
  EXPECT_TRUE(again->models().front()->getSheetDrawId().isNull());
}
} // namespace

namespace
{
// Turns a thrown OdError into its code, and a normal return into eOk. Exceptions of other types
// pass through to the test.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

TEST(ModelSheetClasses, TheExtensionClassRegistersOnce)
{
  OdDgModuleScope module;
  OdSmartPtr<SheetExtension> pe = OdRxObjectImpl<SheetExtension>::createObject();
  // The answer comes with a reference of its own.
  OdRxObject* own = pe->queryX(OdDgModelSheetPE::desc());
  EXPECT_EQ(pe.get(), own) << "the extension answers for its own class";
  if (own)
    own->release();
  // The module scope has already registered the class, so a second rxInit throws. The first
  // rxUninit then succeeds and the next one finds nothing to undo.
  EXPECT_EQ(eExtendedError, codeOf([] { OdDgModelSheetPE::rxInit(); }));
  OdDgModelSheetPE::rxUninit();
  EXPECT_EQ(eNotInitializedYet, codeOf([] { OdDgModelSheetPE::rxUninit(); }));
  // Registered again, so the module's stop finds what it started.
  OdDgModelSheetPE::rxInit();
  EXPECT_NE(nullptr, OdDgModelSheetPE::desc());
}
} // namespace
