// The model walk: import order, the reference order, the line-style scale
// of a model, the move by the global origin of only what the walk added,
// the context left as found, sheet plot settings; and on the real
// drawings, one importer call per element of the active model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DgnImport.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdAnsiString.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdRxObjectImpl.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "ImportTestKit.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgRecordOnlyElements.h"
#include "groups/DgNamedGroup.h"
#include "elements/DgUnitDefinition.h"
#include "linkages/DgDependencyKinds.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelRecord.h"
#include "linkages/DgLinkageKinds.h"
#include "geometry/DgLinearElements.h"
#include "model/DgnModelImport.h"
#include "context/DgnImportScopes.h"
#include "importer/DgnImporter.h"
#include "models/DgModelOperations.h"
#include "models/DgViewClasses.h"
#include "tables/DgTables.h"
#include "module/DgModule.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgnReferenceImport.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Stands for the element importers: each element becomes a line from the
// element's first point (or the origin), and its class and handle are
// noted in call order.
class RecordingImporter : public OdDgnImportPE
{
public:
  // One call leaves one line in the owner and one entry in each list, so a test can count calls
  // from either side. The import walk reaches this method through the extension that the fixture
  // puts on OdDgElement.
  void runImport(OdDgElement* element, OdDbBlockTableRecord* owner) override
  {
    calls.push_back(std::string(OdAnsiString(element->isA()->name()).c_str()));
    handles.push_back(element->elementId().getHandle());
    // An element that is not a 3D line keeps the default start point, the origin. Its line
    // therefore shows nothing but the shift that the import applied afterwards.
    OdDbLinePtr line = OdDbLine::createObject();
    OdGePoint3d at;
    if (OdDgLine3d* l = OdDgLine3d::cast(element).get())
      at = l->getStartPoint();
    line->setStartPoint(at);
    // The end lies one unit along x whatever the element's own length, so only the start point
    // tells where the element was.
    line->setEndPoint(at + OdGeVector3d(1, 0, 0));
    owner->appendOdDbEntity(line.get());
  }
  std::vector<std::string> calls;
  std::vector<OdUInt64> handles;
};

class ModelImport : public ::testing::Test
{
protected:
  // The import run registers the protocol; here the test stands in.
  void SetUp() override
  {
    // Remembers whether this fixture initialised the protocol class, so that TearDown undoes only
    // its own initialisation. addX below needs the class descriptor, which is null until rxInit
    // has run.
    registered = OdDgnImportPE::desc() == nullptr;
    if (registered)
      OdDgnImportPE::rxInit();
    // The class now refers to a member of the fixture. The registration has to be gone before the
    // fixture is destroyed, which TearDown sees to.
    OdDgElement::desc()->addX(OdDgnImportPE::desc(), &importer);
  }
  void TearDown() override
  {
    // The extension comes off first because this call still needs the protocol's descriptor, which
    // rxUninit takes away.
    OdDgElement::desc()->delX(OdDgnImportPE::desc());
    if (registered)
      OdDgnImportPE::rxUninit();
    // Contexts pushed by a test and still open here would be seen by the next test in the same
    // process, so the stack is emptied whatever the test left.
    while (importContextDepth() > 0)
      popImportContext();
  }
  // Declared first, so it is constructed before the importer and the drawing services and
  // destroyed after them. Reordering these members would change that lifetime.
  OdDgModuleScope module;
  RecordingImporter importer;
  bool registered = false;
  // Lives in the fixture and so outlasts the drawings that the test bodies create from it as
  // locals.
  OdDbHostAppServices drawingServices;
};

// A sheet model of the database, put into its model table.
OdDgSheetModelPtr addSheetModel(OdDgDatabase* db)
{
  OdDgSheetModelPtr sheet = OdDgSheetModel::createObject();
  odDgModelTableAdd(db, sheet.get(), false);
  return sheet;
}

// The line is five units long along x. The returned id matters to tests that name elements by
// handle, such as the named group members; others ignore it.
OdDgElementId addLine(OdDgModel* model, const OdGePoint3d& start)
{
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(start);
  line->setEndPoint(start + OdGeVector3d(5, 0, 0));
  return model->addElement(line.get());
}

// Entities that are not lines are passed over, so an index into the result counts lines in block
// order, not entities.
std::vector<OdGePoint3d> lineStarts(OdDbBlockTableRecord* block)
{
  std::vector<OdGePoint3d> out;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    if (OdDbLinePtr line = OdDbLine::cast(it->entity().get()))
      out.push_back(line->startPoint());
  return out;
}
} // namespace

// No fixture is needed: orderReferences is given handles and ids and no model. Its two result
// lists are the attachments to import before the graphics and those to import after them.
TEST(ModelImportOrder, TheReferenceOrderSplitsTheAttachmentsAroundTheGraphics)
{
  importtest::IdKit ids;
  const OdDgElementId r1 = ids.dgId(0x11), r2 = ids.dgId(0x12), r3 = ids.dgId(0x13);
  struct Case
  {
    const char* name;
    std::vector<OdUInt64> order;
    std::vector<OdDgElementId> before, after;
  };
  // A zero handle marks the place of the graphics. In the first case 0x12 stands before the zero,
  // so r2 goes first; 0x11 stands behind it and 0x13 is not named, so r1 and r3 follow the
  // graphics. Without a zero the named ones go first, in the order named: {0x13, 0x11} gives r3,
  // r1 and leaves r2 for afterwards. In each case every attachment ends up in exactly one of the
  // two lists.
  const Case cases[] = {
    {"null entry between", {0x12, 0, 0x11}, {r2}, {r1, r3}},
    {"no null entry", {0x13, 0x11}, {r3, r1}, {r2}},
    {"unknown entries are passed over", {0x99, 0x12, 0, 0x77}, {r2}, {r1, r3}},
    {"a handle named twice goes once", {0x11, 0x11, 0}, {r1}, {r2, r3}},
    {"empty order", {}, {}, {r1, r2, r3}},
  };
  for (const Case& c : cases)
  {
    // The cases share the same assertion lines, so the name in the trace is what tells a failing
    // case from the others.
    SCOPED_TRACE(c.name);
    std::vector<OdDgElementId> before, after;
    orderReferences(c.order, {r1, r2, r3}, before, after);
    EXPECT_EQ(before, c.before);
    EXPECT_EQ(after, c.after);
  }
}

TEST_F(ModelImport, TheLineStyleScaleFollowsTheModelFlags)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  // The two flags choose the rule: a product of own and annotation scale, the annotation scale
  // alone, or the own scale. For the product, 3.0 * 0.5 gives 1.5, and an own scale of 0 counts as
  // 1 and gives 0.5. No row sets both flags, so the table does not fix which of them wins.
  struct Case
  {
    const char* name;
    bool times, is;
    double own, annotation, expected;
  };
  // The annotation scale keeps only values above 1e-10: 1 stands for
  // "unset" where a case needs none.
  const Case cases[] = {
    {"times: own 0 counts as 1", true, false, 0.0, 0.5, 0.5},
    {"times: product", true, false, 3.0, 0.5, 1.5},
    {"annotation scale itself", false, true, 7.0, 0.25, 0.25},
    {"own scale", false, false, 4.0, 0.5, 4.0},
    {"nothing set: the file's, else 1", false, false, 0.0, 1.0, 1.0},
  };
  // One model serves all the rows, so each pass sets all four values; a value left out would carry
  // over from the row before.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    model->setLineStyleScaleTimesAnnotationScale(c.times);
    model->setLineStyleScaleIsAnnotationScale(c.is);
    model->setLineStyleScale(c.own);
    model->setAnnotationScale(c.annotation);
    // Only the last row meets this condition: no flag and no own scale. What it expects depends on
    // the scale a new database holds, which is used when its size is above 1e-10; otherwise the
    // 1.0 of the table stands.
    const double expected = (!c.times && !c.is && c.own == 0.0 && std::fabs(db->getLineStyleScale()) > 1e-10)
                                ? db->getLineStyleScale()
                                : c.expected;
    EXPECT_DOUBLE_EQ(modelLineStyleScale(model.get()), expected);
  }
}

TEST_F(ModelImport, RastersReferencesAndGraphicsComeInTheirOrderAndOnlyNewEntitiesMove)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  OdSmartPtr<OdDgReferenceAttachmentHeader> reference = OdDgReferenceAttachmentHeader::createObject();
  // The reference is added before the raster and the raster before the lines. The expected call
  // order differs from this one, so a walk that merely followed the order of adding would fail.
  model->addElement(reference.get());
  OdSmartPtr<OdDgRasterAttachmentHeader> raster = OdDgRasterAttachmentHeader::createObject();
  model->addElement(raster.get());
  // The frame a new attachment is given draws the outline of an empty
  // image: the order is watched here without it.
  const OdDgElementId frame = raster->getRasterFrameId();
  ASSERT_FALSE(frame.isNull());
  // The raster lets go of its frame before the frame is erased, so that it does not keep the id of
  // an erased element.
  raster->setRasterFrameId(OdDgElementId());
  frame.openObject()->erase(true);
  addLine(model.get(), OdGePoint3d(10, 10, 0));
  addLine(model.get(), OdGePoint3d(20, 20, 0));
  // The import subtracts this point from what it adds: a line at (10, 10, 0) ends up at (-90, -40,
  // 0).
  model->setGlobalOrigin(OdGePoint3d(100, 50, 0));

  OdDbDatabasePtr drawing = drawingServices.createDatabase();
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing->getModelSpaceId().openObject(OdDb::kForWrite).get());
  // A line that is in the block before the import starts. It shows that the move is limited to
  // entities added by the walk rather than applied to the whole block.
  OdDbLinePtr earlier = OdDbLine::createObject();
  earlier->setStartPoint(OdGePoint3d(1, 2, 3));
  earlier->setEndPoint(OdGePoint3d(4, 5, 6));
  space->appendOdDbEntity(earlier.get());

  DgnImportContextScope run(nullptr, false);
  // The false asks for the move by the global origin; the second import further down passes true
  // there and leaves the entities in place.
  importModel(model.get(), space.get(), false, kNoImportView, true);
  // A raster without a rendering component sits on the back plane; the
  // reference has no order element, so it follows the graphics.
  const std::vector<std::string> expected = {"OdDgRasterAttachmentHeader", "OdDgLine3d", "OdDgLine3d",
                                             "OdDgReferenceAttachmentHeader"};
  EXPECT_EQ(importer.calls, expected);
  const std::vector<OdGePoint3d> starts = lineStarts(space.get());
  // One earlier line plus one for each of the four importer calls. This is an ASSERT because the
  // checks below index into the vector.
  ASSERT_EQ(starts.size(), 5u);
  EXPECT_EQ(starts[0], OdGePoint3d(1, 2, 3));  // there before: not moved
  EXPECT_EQ(starts[1], OdGePoint3d(-100, -50, 0));
  EXPECT_EQ(starts[2], OdGePoint3d(-90, -40, 0));
  EXPECT_EQ(starts[3], OdGePoint3d(-80, -30, 0));

  // Kept global origin: nothing moves.
  importer.calls.clear();
  OdDbBlockTableRecordPtr other = OdDbBlockTableRecord::createObject();
  other->setName(L"kept");
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(drawing->getBlockTableId().openObject(OdDb::kForWrite).get());
  // The block joins the block table before the import, so entities are appended to a record that
  // already belongs to the drawing.
  blocks->add(other.get());
  importModel(model.get(), other.get(), true, kNoImportView, false);
  EXPECT_EQ(lineStarts(other.get())[1], OdGePoint3d(10, 10, 0));
}

// Stands for the element importers as above, but the n-th element becomes
// the n-th entity of `make`.
class KindsImporter : public OdDgnImportPE
{
public:
  // The element itself is ignored and only the count of calls matters. Calls beyond the end of the
  // list add nothing to the block.
  void runImport(OdDgElement*, OdDbBlockTableRecord* owner) override
  {
    if (next < make.size())
    {
      OdDbEntityPtr entity = make[next++](owner);
      owner->appendOdDbEntity(entity.get());
    }
  }
  std::vector<std::function<OdDbEntityPtr(OdDbBlockTableRecord*)>> make;
  // Moves on only in runImport. The test later calls the makers of its table directly for
  // comparison, which leaves this position alone.
  std::size_t next = 0;
};

// The shift by a far global origin moves every kind of entity the import
// makes, a block reference at a scale far below 1 and a multileader
// included; a kind that cannot be moved is not left behind quietly: the
// run counts it among the elements it could not import.
TEST_F(ModelImport, EveryKindOfEntityTakesTheGlobalOriginsShiftOrIsReported)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  // About 22369.62 in x and y. The global origin is set to the negative of this vector, and as the
  // import subtracts the origin, entities are expected to move by plus the vector.
  const OdGeVector3d shift(2147483648.0 / 96000.0, 2147483648.0 / 96000.0, 0.0);
  model->setGlobalOrigin(OdGePoint3d::kOrigin - shift);

  OdDbDatabasePtr drawing = drawingServices.createDatabase();
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing->getModelSpaceId().openObject(OdDb::kForWrite).get());
  // The block needs an object id before a reference can point to it, so it is added to the drawing
  // here, ahead of the makers that use it.
  OdDbBlockTableRecordPtr door = OdDbBlockTableRecord::createObject();
  door->setName(L"door");
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(drawing->getBlockTableId().openObject(OdDb::kForWrite).get());
  blocks->add(door.get());
  OdDbLinePtr leaf = OdDbLine::createObject();
  leaf->setStartPoint(OdGePoint3d(0, 0, 0));
  // At the reference's scale of 6.25e-6 this length is drawn as 0.5625 units: a far shift applied
  // to a very small scale is what this kind puts to the test.
  leaf->setEndPoint(OdGePoint3d(90000, 0, 0));
  door->appendOdDbEntity(leaf.get());

  KindsImporter kinds;
  // Swaps the fixture's importer for the local one. Until the swap back below, the class refers to
  // a local of this test, so an ASSERT in between, which returns early, would leave the
  // registration pointing at a destroyed object. Keep such checks after the swap back.
  OdDgElement::desc()->delX(OdDgnImportPE::desc());
  OdDgElement::desc()->addX(OdDgnImportPE::desc(), &kinds);
  const OdGePoint3d at(3, 4, 0);
  // Each maker is used twice: during the import, and afterwards to build the same entity unmoved.
  // It must therefore give the same geometry on each call and keep no state.
  struct Kind
  {
    const char* name;
    std::function<OdDbEntityPtr(OdDbBlockTableRecord*)> make;
  };
  const std::vector<Kind> table = {
      {"line", [&](OdDbBlockTableRecord*) {
         OdDbLinePtr e = OdDbLine::createObject();
         e->setStartPoint(at);
         e->setEndPoint(at + OdGeVector3d(2, 1, 0));
         return OdDbEntityPtr(e);
       }},
      {"circle", [&](OdDbBlockTableRecord*) {
         OdDbCirclePtr e = OdDbCircle::createObject();
         e->setCenter(at);
         e->setRadius(2);
         return OdDbEntityPtr(e);
       }},
      {"polyline", [&](OdDbBlockTableRecord*) {
         OdDbPolylinePtr e = OdDbPolyline::createObject();
         e->addVertexAt(0, OdGePoint2d(at.x, at.y));
         e->addVertexAt(1, OdGePoint2d(at.x + 2, at.y + 1));
         return OdDbEntityPtr(e);
       }},
      {"text", [&](OdDbBlockTableRecord*) {
         OdDbTextPtr e = OdDbText::createObject();
         e->setPosition(at);
         e->setHeight(1);
         e->setTextString(L"A");
         return OdDbEntityPtr(e);
       }},
      {"solid", [&](OdDbBlockTableRecord*) {
         OdDbSolidPtr e = OdDbSolid::createObject();
         // The points come as (0,0), (1,0), (0,1), (1,1): a solid takes its corners in this zigzag
         // order, not around the outline.
         for (int i = 0; i < 4; ++i)
           e->setPointAt(i, at + OdGeVector3d(i % 2, i / 2, 0));
         return OdDbEntityPtr(e);
       }},
      {"block reference of a tiny scale", [&](OdDbBlockTableRecord*) {
         OdDbBlockReferencePtr e = OdDbBlockReference::createObject();
         e->setBlockTableRecord(door->objectId());
         e->setPosition(at);
         e->setScaleFactors(OdGeScale3d(6.25e-6));
         return OdDbEntityPtr(e);
       }},
      {"multileader", [&](OdDbBlockTableRecord*) {
         OdDbMLeaderPtr e = OdDbMLeader::createObject();
         int line = 0;
         // The index of the new leader line comes back through the second argument, and the next
         // call needs it to add the end of that line.
         e->addLeaderLine(at, line);
         e->addLastVertex(line, at + OdGeVector3d(2, 1, 0));
         e->setTextLocation(at + OdGeVector3d(3, 1, 0));
         return OdDbEntityPtr(e);
       }},
  };
  for (const Kind& k : table)
  {
    // One maker and one model line are added together, so the n-th element met by the walk turns
    // into the n-th kind and entity i can be compared with row i.
    kinds.make.push_back(k.make);
    addLine(model.get(), OdGePoint3d());
  }
  // A viewport cannot be moved (it has no place in model space to keep).
  kinds.make.push_back([](OdDbBlockTableRecord*) { return OdDbEntityPtr(OdDbViewport::createObject()); });
  addLine(model.get(), OdGePoint3d());

  // This test passes an importer to the context, where others pass null, because the failures are
  // read from its element errors at the end.
  DgnImporterPtr run = DgnImporter::createObject();
  {
    DgnImportContextScope scope(run.get(), false);
    importModel(model.get(), space.get(), false, kNoImportView, true);
  }
  // Puts the fixture's importer back before the first ASSERT, so that an early return below
  // already finds the registration TearDown expects.
  OdDgElement::desc()->delX(OdDgnImportPE::desc());
  OdDgElement::desc()->addX(OdDgnImportPE::desc(), &importer);

  std::vector<OdDbEntityPtr> entities;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    entities.push_back(it->entity());
  // Seven kinds and the viewport make eight. The viewport counts too: failing to move it does not
  // take it out of the block.
  ASSERT_EQ(entities.size(), table.size() + 1);
  for (std::size_t i = 0; i < table.size(); ++i)
  {
    // The same entity made afresh, where it was before the shift.
    OdDbEntityPtr unmoved = table[i].make(space.get());
    // The fresh entity is not appended to a block; it only supplies the extents from before the
    // shift.
    OdGeExtents3d before, after;
    ASSERT_EQ(unmoved->getGeomExtents(before), eOk) << table[i].name;
    ASSERT_EQ(entities[i]->getGeomExtents(after), eOk) << table[i].name;
    // The displacement is measured at the lower corner, and the last check requires the same one
    // at the upper corner. Together they show a plain shift: an entity that was scaled or moved
    // only in part would displace its corners differently.
    const OdGeVector3d moved = after.minPoint() - before.minPoint();
    EXPECT_NEAR(moved.x, shift.x, 1e-6) << table[i].name;
    EXPECT_NEAR(moved.y, shift.y, 1e-6) << table[i].name;
    EXPECT_NEAR((after.maxPoint() - before.maxPoint() - moved).length(), 0.0, 1e-6) << table[i].name;
  }
  // Only the viewport is reported, once, under its class.
  ASSERT_EQ(run->elementErrors().size(), 1u);
  EXPECT_EQ(run->elementErrors().begin()->first, OdDbViewport::desc()->name());
  EXPECT_EQ(run->elementErrors().begin()->second, 1u);
}

// The order test runs without a host and gets its reference imported; here the mode 0 alone keeps
// the same kind of element away from the importer.
TEST_F(ModelImport, XRefImportModeZeroLeavesReferencesOut)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgReferenceAttachmentHeader> reference = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(reference.get());
  addLine(model.get(), OdGePoint3d());
  OdDbDatabasePtr drawing = drawingServices.createDatabase();
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing->getModelSpaceId().openObject(OdDb::kForWrite).get());

  DgnImporter host;
  // Set before the context is opened. The check that follows reads the mode back through the
  // current context, which is where code without access to the host would ask for it.
  host.propertyRecord().xrefImportMode = 0;
  DgnImportContextScope run(&host, false);
  EXPECT_EQ(currentXRefImportMode(), 0u);
  importModel(model.get(), space.get(), true, kNoImportView, false);
  EXPECT_EQ(importer.calls, std::vector<std::string>({"OdDgLine3d"}));
}

TEST_F(ModelImport, TheContextIsLeftAsFoundAndFindingAViewChangesNothing)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  // A model without views: its own view group, made with it, goes.
  db->eraseElement(model->getViewGroup(false));
  ASSERT_TRUE(model->getViewGroup(false).isNull());
  addLine(model.get(), OdGePoint3d());
  OdDbDatabasePtr drawing = drawingServices.createDatabase();
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing->getModelSpaceId().openObject(OdDb::kForWrite).get());

  DgnImportContextScope run(nullptr, false);
  // Gives the stack one entry from an enclosing import. The loop below requires that entry to be
  // still alone there after each search for a view.
  OdDgnImportViewFlags outer;
  outer.pushCurrent();
  // The loop runs one past the last view, since indexes go from 0 to 7. For 8, as for a null
  // model, the result is a null view and not an error.
  for (OdUInt32 view = 0; view <= 8; ++view)
  {
    SCOPED_TRACE(view);
    findModelView(model.get(), view);
    EXPECT_TRUE(getCurrentView().isNull());
    EXPECT_EQ(currentImportContext()->viewFlagsStack.size(), 1u);
  }
  EXPECT_TRUE(findModelView(model.get(), 8).isNull());
  EXPECT_TRUE(findModelView(nullptr, 0).isNull());
  // Read before the imports. They ask for the view's line weight display, yet the model has no
  // view to take it from, so the drawing's setting must come out unchanged.
  const bool lineWeights = drawing->getLWDISPLAY();
  for (OdUInt32 view : {0u, 3u, 255u})
  {
    SCOPED_TRACE(view);
    importModel(model.get(), space.get(), false, view, true);
    double scale = 0.0;
    // A false result means that no scale is in force. The scale, the level mask and the view which
    // an import sets for itself have to be taken off again before it returns.
    EXPECT_FALSE(getLineStyleScale(scale));
    EXPECT_FALSE(hasLevelMask());
    EXPECT_TRUE(getCurrentView().isNull());
  }
  EXPECT_EQ(drawing->getLWDISPLAY(), lineWeights);
  // An element whose importer throws would be the importer's business;
  // a null model or block is the caller's.
  EXPECT_THROW(importModel(nullptr, space.get(), false, 0, false), OdError);
  EXPECT_THROW(importModel(model.get(), nullptr, false, 0, false), OdError);
}

TEST_F(ModelImport, SheetValuesBecomePlotSettings)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgSheetModelPtr sheet = addSheetModel(db.get());
  EXPECT_EQ(sheet->getType(), 1);
  // 1000 over 1 gives a unit factor of 1, that is, one millimetre per master unit. The layout test
  // uses 1 over 1 and gets 1000.
  UnitDefinition master = sheet->getMasterUnit();
  master.numerator = 1000.0;
  master.denominator = 1.0;
  sheet->setMasterUnit(master);
  OdDgSheetModel& values = *sheet;
  values.setSheetWidth(420.0);
  values.setSheetHeight(297.0);
  values.setSheetOrigin(OdGePoint2d(10.0, 20.0));
  sheet->setAnnotationScale(2.0);
  const double pi = 3.14159265358979323846;
  // The rotation turns into a code of 0 to 3 quarter turns, and the code decides how the origin is
  // mapped. With v = (-5, -10) on 420 by 297 paper, code 1 gives (v.y, height + v.x) = (-10, 292),
  // code 2 gives (width + v.x, height + v.y) = (415, 287) and code 3 gives (width + v.y, v.x) =
  // (410, -5). An angle only 1e-11 away from a quarter turn still counts as one; 0.3 counts as no
  // turn.
  struct Case
  {
    const char* name;
    double rotation;
    int code;
    OdGePoint2d origin;
  };
  // v = (-10 / 2, -20 / 2) = (-5, -10), turned by the code's quarter turns.
  const Case cases[] = {
    {"no turn", 0.0, 0, OdGePoint2d(-5, -10)},
    {"not a quarter turn", 0.3, 0, OdGePoint2d(-5, -10)},
    {"quarter turn", pi / 2 + 1e-11, 1, OdGePoint2d(-10, 297 - 5)},
    {"half turn", pi, 2, OdGePoint2d(420 - 5, 297 - 10)},
    {"three quarters", 3 * pi / 2, 3, OdGePoint2d(420 - 10, -5)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    values.setSheetRotation(c.rotation);
    // Paper size and scale do not depend on the rotation, so their expected values are the same
    // for all rows. The scale is one over the annotation scale: 1 / 2 = 0.5.
    const SheetLayoutSettings s = sheetLayoutSettings(sheet.get());
    EXPECT_DOUBLE_EQ(s.unitFactor, 1.0);
    EXPECT_DOUBLE_EQ(s.paperWidth, 420.0);
    EXPECT_DOUBLE_EQ(s.paperHeight, 297.0);
    EXPECT_EQ(s.rotation, c.code);
    EXPECT_NEAR(s.origin.x, c.origin.x, 1e-9);
    EXPECT_NEAR(s.origin.y, c.origin.y, 1e-9);
    EXPECT_DOUBLE_EQ(s.scale, 0.5);
  }
}

TEST_F(ModelImport, ASheetModelBecomesALayoutWithItsPlotSettingsAndElements)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // A design model is no sheet to lay out: refused before a layout is made.
  {
    // A drawing and host of their own keep the refused import apart from the layouts counted on
    // later. The lookup after the throw shows that no layout of that name was left behind.
    OdDbDatabasePtr drawing = drawingServices.createDatabase();
    DgnImporter host;
    DgnImportContextScope run(&host, false);
    OdDgModelPtr design = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    design->setName(L"Design");
    EXPECT_THROW(importSheetModelToLayout(host, design.get(), drawing.get()), OdError);
    EXPECT_TRUE(drawing->findLayoutNamed(L"Design").isNull());
  }
  OdDgSheetModelPtr sheet = addSheetModel(db.get());
  // The colon cannot stand in a layout name; the import replaces it by an underscore, and the
  // lookup below asks for "Sheet_1".
  sheet->setName(L"Sheet:1");
  UnitDefinition master = sheet->getMasterUnit();
  master.numerator = 1.0;
  master.denominator = 1.0;  // metres: 1000 mm per master unit
  sheet->setMasterUnit(master);
  OdDgSheetModel& values = *sheet;
  // Sizes and margins are in master units, here metres, and arrive as millimetres: 0.42 * 1000 =
  // 420. The four margins all differ, so a swapped pair would show.
  values.setSheetWidth(0.42);
  values.setSheetHeight(0.297);
  values.setLeftMargin(0.01);
  values.setBottomMargin(0.02);
  values.setRightMargin(0.03);
  values.setTopMargin(0.04);
  values.setSheetRotation(0.0);
  sheet->setAnnotationScale(4.0);
  addLine(sheet.get(), OdGePoint3d(1, 2, 0));
  OdDbDatabasePtr drawing = drawingServices.createDatabase();
  DgnImporter host;
  DgnImportContextScope run(&host, false);
  importSheetModelToLayout(host, sheet.get(), drawing.get());
  OdDbLayoutPtr layout = OdDbLayout::cast(drawing->findLayoutNamed(L"Sheet_1").openObject().get());
  ASSERT_FALSE(layout.isNull());
  double width = 0, height = 0, left = 0, bottom = 0, right = 0, top = 0;
  layout->getPlotPaperSize(width, height);
  EXPECT_NEAR(width, 420.0, 1e-9);
  EXPECT_NEAR(height, 297.0, 1e-9);
  layout->getPlotPaperMargins(left, bottom, right, top);
  EXPECT_NEAR(left, 10.0, 1e-9);
  EXPECT_NEAR(bottom, 20.0, 1e-9);
  EXPECT_NEAR(right, 30.0, 1e-9);
  EXPECT_NEAR(top, 40.0, 1e-9);
  EXPECT_EQ(layout->plotPaperUnits(), OdDbPlotSettings::kMillimeters);
  EXPECT_EQ(layout->plotRotation(), OdDbPlotSettings::k0degrees);
  OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject().get());
  ASSERT_FALSE(block.isNull());
  // The block behind the layout holds the sheet's one line, which shows that the elements went to
  // the layout and not to model space.
  EXPECT_EQ(lineStarts(block.get()).size(), 1u);
  EXPECT_EQ(importer.calls, std::vector<std::string>({"OdDgLine3d"}));
  // The print scale: 1000 mm per master unit over the sheet scale, or
  // 1000 : 1 where a validator sets it last.
  double numerator = 0, denominator = 0;
  // Only the quotient is compared, as the same scale can be stored as different pairs. With the
  // annotation scale of 4 it is 1000 / 4 = 250 unless a validator is present.
  layout->getCustomPrintScale(numerator, denominator);
  EXPECT_NEAR(numerator / denominator, drawingServices.plotSettingsValidator() ? 1000.0 : 250.0, 1e-9);
  // Without a form name the media name stays as the layout was made.
  OdDbLayoutPtr fresh = OdDbLayout::cast(drawing->createLayout(L"Fresh").openObject().get());
  ASSERT_FALSE(fresh.isNull());
  EXPECT_EQ(layout->getCanonicalMediaName(), fresh->getCanonicalMediaName());
  // The same sheet is imported again under another name, so the two layouts differ in the form
  // name and not in the other plot values.
  values.setSheetSizeName(L"A3 form");
  sheet->setName(L"Second");
  importSheetModelToLayout(host, sheet.get(), drawing.get());
  OdDbLayoutPtr second = OdDbLayout::cast(drawing->findLayoutNamed(L"Second").openObject().get());
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(second->getCanonicalMediaName(), OdString(L"A3 form"));
}

TEST_F(ModelImport, ANamedGroupLimitsTheImportAndAnUnknownNameTakesTheWholeModel)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  addLine(model.get(), OdGePoint3d());
  addLine(model.get(), OdGePoint3d(1, 1, 0));
  OdSmartPtr<OdDgNamedGroupHeader> group = OdDgNamedGroupHeader::createObject();
  // The group's name is held as a linkage text on its header; the import is expected to find the
  // group by it.
  group->setStringLinkageText(43, L"Empty");
  model->addElement(group.get());
  OdDbDatabasePtr drawing = drawingServices.createDatabase();
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing->getModelSpaceId().openObject(OdDb::kForWrite).get());
  DgnImportContextScope run(nullptr, false);
  struct Case
  {
    const char* group;
    std::size_t calls;
  };
  // A group without members imports nothing; the names are compared
  // exactly.
  const Case cases[] = {{"Empty", 0}, {"empty", 2}, {"No such group", 2}};
  // "Empty" matches and has no members, so nothing is imported. "empty" differs in case only and
  // still counts as unknown, so both lines of the model come in.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.group);
    importer.calls.clear();
    importModelNamedGroup(model.get(), OdString(c.group), space.get(), 0);
    EXPECT_EQ(importer.calls.size(), c.calls);  // the whole model: its two lines
    EXPECT_FALSE(hasLevelMask());
  }
  importer.calls.clear();
  // A null model or block is passed over without an exception, unlike in importModel, which throws
  // for both.
  importModelNamedGroup(nullptr, L"Empty", space.get(), 0);
  importModelNamedGroup(model.get(), L"Empty", nullptr, 0);
  EXPECT_TRUE(importer.calls.empty());
}

namespace
{
// One member component of a named group holding the dependency linkage.
void addGroupMembers(OdDgDatabase* db, OdDgElement* group, const OdDgAttributeLinkage& members)
{
  OdDgElementPtr component = OdDgElement::cast(OdDgNamedGroupComponent::desc()->create().get());
  const OdDgLinkageBytes whole = odDgLinkageStoredForm(members);
  // Guards the subtraction below: the size is unsigned, and a form shorter than four bytes would
  // wrap to a huge length.
  ASSERT_GT(whole.size(), 4u);
  ASSERT_EQ(component->addRawLinkage(0x56D0, whole.data() + 4, whole.size() - 4), eOk);
  // The component is added with the group as its owner, and its id is then entered in the group's
  // child list, so that the link exists in both directions.
  group->appendChildId(db->addElement(component.get(), 0, group->elementId()));
}
} // namespace

TEST_F(ModelImport, NamedGroupMembersOfTheModelComeInMemberOrderAndTheModeDecidesAboutReferences)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  // The handles are kept because the linkages name their members by handle, and the importer notes
  // handles to compare with.
  const OdUInt64 first = addLine(model.get(), OdGePoint3d(1, 0, 0)).getHandle();
  const OdUInt64 second = addLine(model.get(), OdGePoint3d(2, 0, 0)).getHandle();
  const OdUInt64 third = addLine(model.get(), OdGePoint3d(3, 0, 0)).getHandle();
  OdSmartPtr<OdDgReferenceAttachmentHeader> reference = OdDgReferenceAttachmentHeader::createObject();
  const OdUInt64 attachment = model->addElement(reference.get()).getHandle();
  OdSmartPtr<OdDgNamedGroupHeader> group = OdDgNamedGroupHeader::createObject();
  group->setStringLinkageText(43, L"Doors");
  model->addElement(group.get());

  // Single handles: the second line, the attachment, a handle of nothing.
  OdSmartPtr<OdDgDepLinkageElementIdVImpl> singles = OdDgDepLinkageElementIdVImpl::createObject();
  for (OdUInt64 handle : {second, attachment, OdUInt64(0x7FFFFF)})
  {
    OdDgDepElementIdV entry;
    entry.elementHandle = handle;
    singles->append(entry);
  }
  addGroupMembers(db.get(), group.get(), *singles);
  // The first line seen through the attachment lies in the referenced
  // file: not imported, in both forms of a longer path.
  OdSmartPtr<OdDgDepLinkageFarElementIdImpl> far = OdDgDepLinkageFarElementIdImpl::createObject();
  OdDgDepFarElementId farEntry;
  farEntry.elementHandle = first;
  farEntry.referenceAttachmentHandle = attachment;
  far->append(farEntry);
  addGroupMembers(db.get(), group.get(), *far);
  OdSmartPtr<OdDgDepLinkagePathImpl> paths = OdDgDepLinkagePathImpl::createObject();
  // The last handle of a path is the element and those before it are attachments. A path of one
  // handle therefore names an element of this model, while the longer one leads into the
  // referenced file. The longer one is appended first, so skipping it must not end the walk.
  OdDgDepPath own, through;
  own.idPath = {third};
  through.idPath = {attachment, first};
  paths->append(through);
  paths->append(own);
  addGroupMembers(db.get(), group.get(), *paths);

  OdDbDatabasePtr drawing = drawingServices.createDatabase();
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing->getModelSpaceId().openObject(OdDb::kForWrite).get());
  // The single handles give the second line and the attachment, the unknown handle is passed over,
  // the far entry gives nothing, and the paths give the third line. Mode 0 drops just the
  // attachment. The first line never appears although it is in the model, since the group names it
  // only through the attachment.
  struct Case
  {
    OdUInt32 mode;
    std::vector<OdUInt64> handles;
  };
  const Case cases[] = {{2, {second, attachment, third}}, {1, {second, attachment, third}}, {0, {second, third}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mode);
    // Host and context are made anew for each mode. The block is shared and keeps filling up, so
    // the comparison is made on the handles and not on its entities.
    DgnImporter host;
    host.propertyRecord().xrefImportMode = c.mode;
    DgnImportContextScope run(&host, false);
    importer.handles.clear();
    importModelNamedGroup(model.get(), L"Doors", space.get(), kNoImportView);
    EXPECT_EQ(importer.handles, c.handles);
  }
}

TEST_F(ModelImport, TheLevelVisibilityComesFromTheViewsOwnMaskElseFromNoMask)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(L"Hidden", 0).get());
  // The mask and the visibility lookups work with the level's entry id, which is read from the
  // record after the table has taken it.
  const OdUInt32 hidden = OdDgLevelTableRecord::cast(levels->add(level.get(), true).openObject().get())->getEntryId();
  if (findModelView(model.get(), 0).isNull())
    db->getViewGroupTable(kDgOpenForWrite)->createModelViewGroup(model.get());
  OdDgViewPtr masked = findModelView(model.get(), 0), plain = findModelView(model.get(), 1);
  ASSERT_FALSE(masked.isNull());
  ASSERT_FALSE(plain.isNull());
  // View 0 shows through a mask of its own that hides the level; view 1
  // has no mask at all.
  for (OdDgView* view : {masked.get(), plain.get()})
    for (const OdDgElementId& child : std::vector<OdDgElementId>(view->childIds()))
      view->removeChildId(child);
  // The loop above goes over a copy of the child ids, because removing a child changes the list
  // being walked. With both views emptied, this mask is the only one that can decide.
  OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
  mask->setLevelIsVisible(hidden, false);
  masked->appendChildId(db->addElement(mask.get(), 0, masked->elementId()));

  struct Case
  {
    OdUInt32 view;
    bool pushed;         // a map is on the stack afterwards
    bool hiddenVisible;  // the hidden level, by default visible
    bool emptyMap;       // no mask: every level keeps its own state
  };
  // View 8 lies past the last view and kNoImportView names none, so nothing is pushed for them.
  // View 1 exists without a mask: a map is pushed, but it is empty and each level keeps its own
  // state.
  const Case cases[] = {
    {0, true, false, false}, {1, true, true, true}, {8, false, true, true}, {kNoImportView, false, true, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.view);
    // A new context for each pass, so that a map pushed for one view is not still in force for the
    // next.
    DgnImportContextScope run(nullptr, false);
    pushModelLevelVisibility(model.get(), c.view);
    EXPECT_EQ(hasLevelMask(), c.pushed);
    // The second argument is the level's own state, which is the answer when no map covers the
    // level. A false result here can thus come only from the mask.
    EXPECT_EQ(isLevelVisible(hidden, true), c.hiddenVisible);
    EXPECT_EQ(getLevelMaskSignature().isEmpty(), c.emptyMap);
  }
  DgnImportContextScope run(nullptr, false);
  pushModelLevelVisibility(nullptr, 0);
  EXPECT_FALSE(hasLevelMask());
}

// A model walked for a reference takes the attachment's mask for the view
// with levels the mask does not cover shown, whatever the run says about
// new levels of references: that setting is the reference import's own.
TEST_F(ModelImport, TheAttachmentsMaskShowsTheLevelsItDoesNotCover)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  // Returns the entry id of the new level. The ids are compared below, so the order of the two
  // calls matters.
  auto addLevel = [&](const wchar_t* name) {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(name, 0).get());
    return OdDgLevelTableRecord::cast(levels->add(level.get(), true).openObject().get())->getEntryId();
  };
  const OdUInt32 hidden = addLevel(L"Hidden");
  const OdUInt32 later = addLevel(L"Later");
  // The mask is written for the first level only. The later one needs a higher id to lie beyond
  // what the mask covers; otherwise the test would not reach the case it is about.
  ASSERT_GT(later, hidden);
  OdSmartPtr<OdDgReferenceAttachmentHeader> attachment = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(attachment.get());
  OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
  // The index must agree with the view asked for in pushModelLevelVisibility below, as the
  // attachment's mask is looked up for that view.
  mask->setViewIndex(0);
  mask->setLevelIsVisible(hidden, false);
  attachment->addLevelMask(mask.get());

  for (const bool showNewXRefLevels : {false, true})
  {
    SCOPED_TRACE(showNewXRefLevels);
    DgnImportContextScope run(nullptr, false);
    setShowNewXRefLevels(showNewXRefLevels);
    pushXRefImport(L"ref", OdDgElementId(), OdDgElementId(), attachment->elementId(), 1, OdString());
    // The attachment has to be current before the visibility is pushed, since that is what makes
    // the walk take the attachment's mask instead of the view's.
    setCurrentXRefAttachment(attachment->elementId());
    pushModelLevelVisibility(model.get(), 0);
    ASSERT_TRUE(hasLevelMask());
    EXPECT_FALSE(isLevelVisible(hidden, true));
    // Passing false as the level's own state makes this check strict: true can come only from the
    // pushed map. The hidden level above is asked with true for the same reason.
    EXPECT_TRUE(isLevelVisible(later, false));
    // Taken off in reverse order of pushing, so that the next pass starts without a mask or a
    // reference in force.
    popLevelMask();
    popXRefImport();
  }
}

TEST_F(ModelImport, TheChosenViewGivesItsSwitchesAndLineWeightDisplayForTheImportOnly)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  addLine(model.get(), OdGePoint3d());
  OdDgViewPtr view = findModelView(model.get(), 0);
  if (view.isNull())
  {
    // A fresh file may have no view group: give the model its own.
    db->getViewGroupTable(kDgOpenForWrite)->createModelViewGroup(model.get());
    view = findModelView(model.get(), 0);
  }
  ASSERT_FALSE(view.isNull());
  EXPECT_EQ(view->getModelId(), model->elementId());
  EXPECT_EQ(view->getIndex(), 0);
  OdDbDatabasePtr drawing = drawingServices.createDatabase();
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing->getModelSpaceId().openObject(OdDb::kForWrite).get());
  for (bool weights : {true, false})
  {
    SCOPED_TRACE(weights);
    view->setViewFlag3(weights);
    DgnImportContextScope run(nullptr, false);
    // Two entries are pushed on purpose: the import must replace the whole stack, and the empty
    // stack afterwards shows that neither entry was brought back.
    OdDgnImportViewFlags outer;
    outer.pushCurrent();
    outer.pushCurrent();
    // Starts from the opposite of the view's flag, so that the display can match the flag only if
    // the import has set it. The second import starts the same way and, with the last argument
    // false, must leave it alone.
    drawing->setLWDISPLAY(!weights);
    importModel(model.get(), space.get(), false, 0, true);
    EXPECT_EQ(drawing->getLWDISPLAY(), weights);
    // The chosen view replaced the stack and was taken off again.
    EXPECT_TRUE(currentImportContext()->viewFlagsStack.empty());
    EXPECT_TRUE(getCurrentView().isNull());
    // Without the switch the drawing's display stays.
    drawing->setLWDISPLAY(!weights);
    importModel(model.get(), space.get(), false, 0, false);
    EXPECT_EQ(drawing->getLWDISPLAY(), !weights);
    // An enclosing import's view stays: nothing is pushed.
    setCurrentView(view.get());
    EXPECT_FALSE(pushModelViewFlags(model.get(), 0));
    setCurrentView(nullptr);
    // With no view current the push succeeds and makes the view current. The repeated call further
    // down returns false, because by then this view is the enclosing one. The result tells a
    // caller whether there is something to take off again.
    EXPECT_TRUE(pushModelViewFlags(model.get(), 0));
    EXPECT_EQ(getCurrentView().get(), view.get());
    EXPECT_EQ(currentImportContext()->viewFlagsStack.size(), 1u);
    EXPECT_FALSE(pushModelViewFlags(model.get(), 0));
  }
}

TEST_F(ModelImport, TheActiveModelOfEachDrawingImportsEveryElementOnce)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no test data";
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Counts the drawings that had an active model; those without one leave the callback before the
  // count.
  int checked = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject().get());
    if (model.isNull())
      return;
    // Gathered from the model's own iterator before the import, so the expected order does not
    // depend on the walk under test.
    std::vector<OdUInt64> expected;
    for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
      expected.push_back(it->item().getHandle());
    importer.calls.clear();
    importer.handles.clear();
    OdDbDatabasePtr drawing = drawingServices.createDatabase();
    DgnImporter host;
    DgnImportContextScope run(&host, false);
    importModelToModelSpace(host, model.get(), drawing.get());
    // Controls come around the graphics; the graphics keep their order.
    std::vector<OdUInt64> graphics;
    // Handles from outside the graphic elements are filtered out, while repeated ones stay in.
    // Comparing the whole vectors thus catches a missing element, one imported twice and a changed
    // order alike.
    for (std::size_t i = 0; i < importer.handles.size(); ++i)
      if (std::find(expected.begin(), expected.end(), importer.handles[i]) != expected.end())
        graphics.push_back(importer.handles[i]);
    EXPECT_EQ(graphics, expected);
    double scale = 0.0;
    EXPECT_FALSE(getLineStyleScale(scale));
    EXPECT_TRUE(getCurrentView().isNull());
    ++checked;
  });
  // Keeps the test from passing on next to nothing: the checks inside the callback prove little if
  // only a few drawings could be opened.
  EXPECT_GT(checked, 10);
}

// With paper models on (the run's default) every sheet of a real drawing
// that does not fill model space becomes a layout of its name: the sheets
// are told from design models by the class a read gives them.
TEST(ModelImportRun, TheSheetsOfRealDrawingsBecomeLayoutsOfTheirNames)
{
  // Layout names found, by file name of the drawing. The imports fill it, and the table at the end
  // is checked against it.
  std::map<std::string, std::set<std::string>> made;
  importtest::importEachRealDrawing(
      "sheet models",
      [](OdDgDatabase* dgn) {
        for (const OdDgModelPtr& m : dgn->models())
          if (m->isKindOf(OdDgSheetModel::desc()))
            return true;
        return false;
      },
      [&](OdDgDatabasePtr& dgn, OdDbDatabasePtr& db, DgnImporter*) {
        // The entry is created even when the drawing yields no layout. A drawing whose only sheet
        // is the active model so appears with an empty set, which a row such as "testDGN8.dgn"
        // expects.
        std::set<std::string>& names = made[std::string(OdAnsiString(dgn->getFilename()).c_str())];
        for (const OdDgModelPtr& m : dgn->models())
        {
          // The active model fills model space, sheet or not.
          if (!m->isKindOf(OdDgSheetModel::desc()) || m->elementId() == dgn->getActiveModelId())
            continue;
          const std::string name = OdAnsiString(m->getName()).c_str();
          EXPECT_FALSE(db->findLayoutNamed(m->getName()).isNull()) << name;
          names.insert(name);
        }
      });
  // The drawings with sheets that the test data holds, and the layouts
  // their sheets give.
  const struct
  {
    const char* file;
    std::set<std::string> layouts;
  } known[] = {
      {"AnnotationAttachment_Section_Plan_Elevantion.dgn", {"Section [Sheet]", "Elevation [Sheet]", "Plan [Sheet]"}},
      {"leader.dgn", {"Sheet"}},
      {"problem_dims.dgn", {"Paper"}},
      {"ref4.dgn", {"abc"}},
      {"testDGN8.dgn", {}},
  };
  std::size_t matched = 0;
  // The full path must end in the listed name with a slash just before it, so "ref4.dgn" does not
  // match a file called "xref4.dgn". The length is compared first, which keeps the unsigned
  // subtractions from wrapping.
  for (const auto& k : known)
    for (const auto& m : made)
      if (m.first.size() > std::strlen(k.file) && m.first[m.first.size() - std::strlen(k.file) - 1] == '/' &&
          m.first.compare(m.first.size() - std::strlen(k.file), std::string::npos, k.file) == 0)
      {
        EXPECT_EQ(m.second, k.layouts) << k.file;
        ++matched;
      }
  // Every drawing with sheets is one of those.
  EXPECT_EQ(matched, made.size());
}
