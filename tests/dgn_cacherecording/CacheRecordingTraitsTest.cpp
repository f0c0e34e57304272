// Symbology in a recording: the initial traits of the element, only changes
// written before each primitive, level sections, and the tool that gives
// the recording back as a geometry cache.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "cacherecording/DgCacheRecording.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGraphicsElementPE.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgElementDrawSymbology.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelRecord.h"
#include "levels/DgLevelTable.h"
#include "models/DgViewClasses.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "geometry/DgColorTableElement.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

namespace
{
// Puts the recorder on the stack, so a test or a table row starts with one of its own that holds
// no actions from an earlier case.
typedef OdStaticRxObject<OdGiDrawDgnElementToCreateCache> Recorder;
// Two points shared by the direct polyline calls. The count passed with the array decides how much
// of it is drawn, so the one-point case can use the same array with a count of 1.
const OdGePoint3d kLine[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};

// Packs the colour method into the top byte and the index into the bits below it. For index 5 the
// low 24 bits are 0x000005; an index of 2^24 or more would run into the method byte.
OdCmEntityColor dgnIndex(OdUInt32 index)
{
  OdCmEntityColor c;
  c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | index);
  return c;
}

// The actions between the n-th polyline and the one before it.
std::vector<OdDgGeometryCacheActionPtr> before(const OdGiDrawDgnElementToCreateCache& v, int n)
{
  // Collects actions and throws the collection away at each polyline, so what is left on reaching
  // polyline n is what was written since the previous one. The count starts at zero: before(v, 1)
  // gives the actions between the first and the second polyline. With n polylines or fewer the
  // result is empty, which looks the same as a polyline that had nothing written before it.
  std::vector<OdDgGeometryCacheActionPtr> run;
  int seen = 0;
  for (const OdDgGeometryCacheActionPtr& a : v.recordedActions())
  {
    if (a->getType() == 1)
    {
      // The old value of the counter is compared, so n = 0 matches the very first polyline and
      // returns everything recorded ahead of it.
      if (seen++ == n)
        return run;
      run.clear();
      continue;
    }
    run.push_back(a);
  }
  return std::vector<OdDgGeometryCacheActionPtr>();
}
// Reduces a run to its type numbers in recorded order, so a test can compare the sequence as a
// whole, order included.
std::vector<OdUInt32> typesOf(const std::vector<OdDgGeometryCacheActionPtr>& run)
{
  std::vector<OdUInt32> out;
  for (const OdDgGeometryCacheActionPtr& a : run)
    out.push_back(a->getType());
  return out;
}
// Finds the first traits action (type 28) of a run and gives a null pointer when there is none.
// Callers have to establish that it is there before they dereference the result.
OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> traitsIn(const std::vector<OdDgGeometryCacheActionPtr>& run)
{
  for (const OdDgGeometryCacheActionPtr& a : run)
    if (a->getType() == 28)
      return OdDgSetTraitsDataGeometryCacheAction::cast(a.get());
  return OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction>();
}
// The same search for the by-level action (type 40), again null when the run has none.
OdSmartPtr<OdDgByLevelOrGradientDataGeometryCacheAction> byLevelIn(const std::vector<OdDgGeometryCacheActionPtr>& run)
{
  for (const OdDgGeometryCacheActionPtr& a : run)
    if (a->getType() == 40)
      return OdDgByLevelOrGradientDataGeometryCacheAction::cast(a.get());
  return OdSmartPtr<OdDgByLevelOrGradientDataGeometryCacheAction>();
}

// Gives each test a new database with its default model, plus helpers that add levels and drawable
// line strings to it.
class CacheRecordingTraits : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    // A fatal failure here keeps the test body from running, so the tests can use the model
    // without checking it again.
    ASSERT_FALSE(model.isNull());
  }
  OdDgLevelTableRecordPtr addLevel(const char* name, OdUInt32 color)
  {
    OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    // The level is opened again through the id the table returned, and the colour is set on that
    // object. Callers get the opened record, so its element id and entry id can be used at once.
    const OdDgElementId id = table->add(level.get());
    OdDgLevelTableRecordPtr added = OdDgLevelTableRecord::cast(id.openObject().get());
    added->setElementColorIndex(color);
    return added;
  }
  OdSmartPtr<OdDgLineString3d> lineString(OdDgElement* owner = nullptr)
  {
    OdSmartPtr<OdDgLineString3d> line = OdDgLineString3d::createObject();
    line->addVertex(OdGePoint3d(0, 0, 0));
    line->addVertex(OdGePoint3d(2, 1, 0));
    line->addVertex(OdGePoint3d(3, 3, 0));
    // A null owner makes the cast null as well, so the default argument puts the line string into
    // the model. With a cell as owner it becomes a child of that cell and is reached by drawing
    // the cell.
    if (OdDgCellHeader3d* cell = dynamic_cast<OdDgCellHeader3d*>(owner))
      cell->add(line.get());
    else
      model->addElement(line.get());
    // What has no range is not drawn.
    const OdInt64 range[6] = {0, 0, 0, 3, 3, 1};
    // The range covers the vertices, which run from (0, 0, 0) to (3, 3, 0), with one unit of depth
    // in z. EXPECT is used because the fatal ASSERT macros need a function that returns void.
    EXPECT_EQ(line->setRange(range, false), eOk);
    return line;
  }

  // Members are destroyed in reverse order, so the module, declared first, outlives the services,
  // the database and the model. Moving it further down would change that.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
};
} // namespace

// A table of symbology sequences: what the second of two primitives gets
// written before it.
TEST_F(CacheRecordingTraits, OnlyChangesAreWrittenBeforeAPrimitive)
{
  // The table's lambda captures this object by reference and passes on its address, so it has to
  // live until the last row has run.
  OdGiDgLinetypeModifiers dashes;
  dashes.setDashScaleFlag(true);
  dashes.setDashScale(2.0);
  typedef std::function<void(OdGiDrawDgnElementToCreateCache&)> Setup;
  typedef std::function<void(const std::vector<OdDgGeometryCacheActionPtr>&)> Check;
  // One case: `first` runs before the first polyline and `second` between the two, `types` is the
  // exact action sequence expected before the second, and `check` looks at the values inside it. A
  // null `check` means that the sequence says enough.
  struct Row
  {
    const char* name;
    Setup first, second;
    std::vector<OdUInt32> types;
    Check check;
  };
  // Stands for a step that leaves the traits alone. Used on both sides it shows that a second
  // primitive with equal traits gets no actions at all.
  const Setup nothing = [](OdGiDrawDgnElementToCreateCache&) {};
  const std::vector<Row> rows = {
    {"the same traits", nothing, nothing, {}, nullptr},
    {"by layer to a colour index", nothing, [](OdGiDrawDgnElementToCreateCache& v) { v.setTrueColor(dgnIndex(5)); },
     {40, 28},
     [](const std::vector<OdDgGeometryCacheActionPtr>& run) {
       // The flags are present but the word is 0: the recording says outright that nothing is by
       // level any more, and the traits action that follows carries the index.
       EXPECT_TRUE(byLevelIn(run)->hasByLevelFlags());
       EXPECT_EQ(byLevelIn(run)->getByLevelWord(), 0u);
       EXPECT_TRUE(traitsIn(run)->hasColorIndex());
       EXPECT_EQ(traitsIn(run)->getColorIndex(), 5u);
     }},
    {"a colour index to by layer", [](OdGiDrawDgnElementToCreateCache& v) { v.setTrueColor(dgnIndex(5)); },
     [](OdGiDrawDgnElementToCreateCache& v) { v.setTrueColor(OdCmEntityColor(OdCmEntityColor::kByLayer)); },
     {40, 28},
     [](const std::vector<OdDgGeometryCacheActionPtr>& run) {
       // Only the colour has gone back to by level. The weight was not touched and must not be
       // reported as by level along with it.
       EXPECT_TRUE(byLevelIn(run)->isColorByLevel());
       EXPECT_FALSE(byLevelIn(run)->isLineWeightByLevel());
       // No level recorded: no colour to write.
       EXPECT_FALSE(traitsIn(run)->hasColorIndex());
       EXPECT_FALSE(traitsIn(run)->hasTrueColor());
     }},
    {"a true colour", nothing, [](OdGiDrawDgnElementToCreateCache& v) { v.setTrueColor(OdCmEntityColor(1, 2, 3)); },
     {40, 28},
     [](const std::vector<OdDgGeometryCacheActionPtr>& run) {
       // Red sits in the lowest byte: 1 + (2 << 8) + (3 << 16) gives 0x00030201.
       EXPECT_EQ(traitsIn(run)->getTrueColor(), 0x00030201u);
     }},
    {"a weight", [](OdGiDrawDgnElementToCreateCache& v) { v.setLineWeight(3); },
     [](OdGiDrawDgnElementToCreateCache& v) { v.setLineWeight(5); }, {28},
     [](const std::vector<OdDgGeometryCacheActionPtr>& run) {
       // Going from weight 3 to 5 changes no by-level state, so a single traits action is enough,
       // and it holds the weight without repeating the colour.
       EXPECT_EQ(traitsIn(run)->getLineWeight(), 5u);
       EXPECT_FALSE(traitsIn(run)->hasColorIndex());
     }},
    {"transparency back to opaque", [](OdGiDrawDgnElementToCreateCache& v) { v.setTransparency(OdGiTransparency::alpha(100)); },
     [](OdGiDrawDgnElementToCreateCache& v) { v.setTransparency(OdGiTransparency::alpha(255)); }, {28},
     [](const std::vector<OdDgGeometryCacheActionPtr>& run) {
       // Opaque has to be written as a value here. Alpha 255 becomes transparency 0.0, and leaving
       // it out would let the earlier alpha of 100 go on applying to the second polyline.
       EXPECT_TRUE(traitsIn(run)->hasTransparency());
       EXPECT_DOUBLE_EQ(traitsIn(run)->getTransparency(), 0.0);
     }},
    {"modifiers that change the style, again",
     [&](OdGiDrawDgnElementToCreateCache& v) { v.setLineStyleModifiers(&dashes); },
     nothing, {28},
     [](const std::vector<OdDgGeometryCacheActionPtr>& run) {
       // Nothing changes between the two polylines, yet the traits are written again: modifiers
       // that alter the style are repeated for the next primitive, unlike the plain traits of the
       // first row.
       EXPECT_TRUE(traitsIn(run)->hasLineStyleModifiers());
       EXPECT_DOUBLE_EQ(traitsIn(run)->getLineStyleModifiers().getDashScale(), 2.0);
     }},
    {"a line-type scale", nothing, [](OdGiDrawDgnElementToCreateCache& v) { v.setLineTypeScale(4.0); }, {28},
     [](const std::vector<OdDgGeometryCacheActionPtr>& run) {
       // The scale travels in the traits action alone, with no by-level action beside it.
       EXPECT_DOUBLE_EQ(traitsIn(run)->getLineStyleScale(), 4.0);
     }},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    Recorder v;
    row.first(v);
    v.polyline(2, kLine);
    row.second(v);
    v.polyline(2, kLine);
    // Index 1 leaves out what was written before the first polyline. That run also ends the
    // inherited line style and would hide the difference the row is about.
    const std::vector<OdDgGeometryCacheActionPtr> run = before(v, 1);
    EXPECT_EQ(typesOf(run), row.types);
    // The checks dereference what traitsIn and byLevelIn return, which is null when the action is
    // absent. They run only once the sequence is known to match, so a mismatch is reported as a
    // failure and does not crash the test.
    if (row.check && typesOf(run) == row.types)
      row.check(run);
  }
}

// The recorded line style starts by level: the first primitive through the
// kit counts it as changed.
TEST_F(CacheRecordingTraits, TheFirstKitPrimitiveEndsTheInheritedLineStyle)
{
  Recorder v;
  EXPECT_TRUE(v.recordedLineStyleByLevel());
  v.polyline(2, kLine);
  const std::vector<OdDgGeometryCacheActionPtr> run = before(v, 0);
  // Fatal, because the lines below dereference both actions. No trait was set by the test, so the
  // pair comes from the line style alone.
  ASSERT_EQ(typesOf(run), (std::vector<OdUInt32>{40, 28}));
  EXPECT_FALSE(byLevelIn(run)->isLineStyleByLevel());
  EXPECT_TRUE(traitsIn(run)->hasLineStyle());
  // Style 0 is written as a value. Ending the by-level state and naming the new style go together,
  // in the by-level action and the traits action.
  EXPECT_EQ(traitsIn(run)->getLineStyle(), 0);
  EXPECT_FALSE(v.recordedLineStyleByLevel());
}

// Four polylines on level A, level B, level B again and no level. A section opens when the level
// differs from the one before, and the previous section is closed first, so the third polyline
// adds no section and three are opened in all.
TEST_F(CacheRecordingTraits, LevelChangesOpenSections)
{
  OdDgLevelTableRecordPtr a = addLevel("A", 3);
  OdDgLevelTableRecordPtr b = addLevel("B", 4);
  Recorder v;
  v.setDatabase(db.get(), false);
  // setLayer takes the layer as a stub pointer, so the element id has to be turned into one first.
  auto stub = [](const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); };
  v.setLayer(stub(a->elementId()));
  v.polyline(2, kLine);
  v.setLayer(stub(b->elementId()));
  // An explicit colour in between makes the later return to by layer a real change. Without it the
  // third polyline would have the same traits as the second and there would be no colour to look
  // at.
  v.setTrueColor(dgnIndex(9));
  v.polyline(2, kLine);
  // By layer again on level B: the level's own colour is written.
  v.setTrueColor(OdCmEntityColor(OdCmEntityColor::kByLayer));
  v.polyline(2, kLine);
  // A null layer is recorded as level 64, the same number levelNumberOf gives for a null id.
  v.setLayer(nullptr);
  v.polyline(2, kLine);
  // Pairs of action type and level number. The end of a section has no level, so 0 fills its place
  // and both kinds fit into one ordered comparison.
  std::vector<std::pair<OdUInt32, OdUInt32>> sections;
  for (const OdDgGeometryCacheActionPtr& x : v.recordedActions())
    if (x->getType() == 41)
      sections.emplace_back(41, OdDgExtraDataSectionBeginGeometryCacheAction::cast(x.get())->getIntegerValue());
    else if (x->getType() == 44)
      sections.emplace_back(44, 0);
  const std::vector<std::pair<OdUInt32, OdUInt32>> expected = {
    {41, a->getEntryId()}, {44, 0}, {41, b->getEntryId()}, {44, 0}, {41, 64}};
  EXPECT_EQ(sections, expected);
  // The last section stays open because the primitives were sent straight to the recorder. The
  // closing at the end belongs to recordElement.
  EXPECT_TRUE(v.isExtraDataSectionOpen());
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> levelColor = traitsIn(before(v, 2));
  ASSERT_FALSE(levelColor.isNull());
  EXPECT_TRUE(levelColor->hasColorIndex());
  // 4 is the colour given to level B above. In the table of changes the same step writes no
  // colour, as no level is known there.
  EXPECT_EQ(levelColor->getColorIndex(), 4u);
}

// The initial traits come from the element; by-level values are told by a
// by-level action.
TEST_F(CacheRecordingTraits, InitialTraitsFollowTheElement)
{
  // One element symbology and what the recording must say of it. The three bits are looked at only
  // where a by-level action is expected.
  struct Row
  {
    OdInt32 lineStyle;
    OdUInt32 color;
    OdInt32 weight;
    bool styleBit, colorBit, weightBit, byLevelAction;
  };
  // 0x7FFFFFFF as line style, 0xFFFFFFFF as colour and -1 as weight mean by level. The line style
  // 0x7FFFFFFE in the second row is neither written as a style nor reported as by level, so that
  // row has the traits action alone.
  const std::vector<Row> rows = {
    {0x7FFFFFFF, 3, 2, true, false, false, true},
    {0x7FFFFFFE, 3, 2, false, false, false, false},
    {0, 0xFFFFFFFFu, -1, false, true, true, true},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.lineStyle);
    OdSmartPtr<OdDgLineString3d> line = lineString();
    line->setLineStyleEntryId(row.lineStyle);
    line->setColorIndex(row.color);
    line->setLineWeight(row.weight);
    Recorder v;
    v.setDatabase(db.get(), false);
    v.initTraitsFromElement(OdDgGraphicsElementPtr(line.get()));
    const std::vector<OdDgGeometryCacheActionPtr>& actions = v.recordedActions();
    // Fatal, since the elements are reached by index below. The order is the reverse of that
    // before a primitive: here the traits come first and the by-level action second.
    ASSERT_EQ(actions.size(), row.byLevelAction ? 2u : 1u);
    OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> traits = OdDgSetTraitsDataGeometryCacheAction::cast(actions[0].get());
    ASSERT_FALSE(traits.isNull());
    if (row.lineStyle != 0)
      EXPECT_FALSE(traits->hasLineStyle());
    else
      EXPECT_EQ(traits->getLineStyle(), 0);
    EXPECT_TRUE(traits->hasFillType());
    EXPECT_EQ(traits->getFillType(), 0u);
    // A value that is by level is left out of the traits and told by its bit alone, so presence
    // here is the opposite of the by-level bit.
    EXPECT_EQ(traits->hasColorIndex(), row.color == 3);
    EXPECT_EQ(traits->hasLineWeight(), row.weight == 2);
    if (row.byLevelAction)
    {
      OdSmartPtr<OdDgByLevelOrGradientDataGeometryCacheAction> byLevel =
        OdDgByLevelOrGradientDataGeometryCacheAction::cast(actions[1].get());
      EXPECT_EQ(byLevel->isLineStyleByLevel(), row.styleBit);
      EXPECT_EQ(byLevel->isColorByLevel(), row.colorBit);
      EXPECT_EQ(byLevel->isLineWeightByLevel(), row.weightBit);
    }
    // The element's own symbology again changes nothing.
    v.updateTraitsFromElement(*line);
    // Still the same count: the state kept from the initial traits equals what the element gives,
    // so there is no difference to write.
    EXPECT_EQ(v.recordedActions().size(), row.byLevelAction ? 2u : 1u);
  }
}

// The tool draws an element into a new cache that converts back.
TEST_F(CacheRecordingTraits, TheToolGivesACacheOfTheElement)
{
  OdSmartPtr<OdDgLineString3d> line = lineString();
  line->setColorIndex(6);
  OdDgCreateGraphicsCacheTool tool;
  OdSmartPtr<OdDgXAttribute> made = tool.createGraphicsCache(OdDgGraphicsElementPtr(line.get()), 2, 3330);
  OdDgGeometryCacheXAttributePtr cache = OdDgGeometryCacheXAttribute::cast(made.get());
  ASSERT_FALSE(cache.isNull());
  // The last argument of the call comes back as the header word of the cache.
  EXPECT_EQ(cache->getHeaderWord(), 3330);
  std::vector<OdUInt32> types;
  for (OdUInt32 i = 0; i < cache->getActionCount(); ++i)
    types.push_back(cache->getAction(i)->getType());
  ASSERT_FALSE(types.empty());
  // The cache starts with the initial traits of the element, ahead of any geometry.
  EXPECT_EQ(types.front(), 28u);
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> initial =
    OdDgSetTraitsDataGeometryCacheAction::cast(cache->getAction(0).get());
  EXPECT_EQ(initial->getColorIndex(), 6u);
  // The line string itself, as three vertices.
  OdSmartPtr<OdDgPolyline3dGeometryCacheAction> polyline;
  // The cast gives null for an action of another class, so the loop goes on until the first 3D
  // polyline and ends with null if there is none.
  for (OdUInt32 i = 0; i < cache->getActionCount() && polyline.isNull(); ++i)
    polyline = OdDgPolyline3dGeometryCacheAction::cast(cache->getAction(i).get());
  ASSERT_FALSE(polyline.isNull()) << ::testing::PrintToString(types);
  EXPECT_EQ(polyline->getVertexCount(), 3u);
  EXPECT_EQ(polyline->getVertexAt(2), OdGePoint3d(3, 3, 0));

  // A missing element gives no cache.
  EXPECT_TRUE(tool.createGraphicsCache(OdDgGraphicsElementPtr(), 2, 3330).isNull());
}

// Children on another level than the first one open a section that the
// drawing closes at its end.
TEST_F(CacheRecordingTraits, ASectionOpenedByTheDrawingIsClosedAtTheEnd)
{
  // The two children lie on different levels, so the drawing has to change level between them and
  // a section is open when the last child is done.
  OdDgLevelTableRecordPtr a = addLevel("A", 1);
  OdDgLevelTableRecordPtr b = addLevel("B", 2);
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  model->addElement(cell.get());
  OdSmartPtr<OdDgLineString3d> first = lineString(cell.get());
  OdSmartPtr<OdDgLineString3d> second = lineString(cell.get());
  first->setLevelEntryId(a->getEntryId());
  second->setLevelEntryId(b->getEntryId());
  const OdInt64 range[6] = {0, 0, 0, 3, 3, 1};
  // The cell needs a range of its own besides those of its children, or it would not be drawn.
  ASSERT_EQ(cell->setRange(range, false), eOk);
  Recorder v;
  // The whole path through recordElement, in contrast to direct primitive calls, which leave the
  // last section open.
  ASSERT_EQ(v.recordElement(OdDgGraphicsElementPtr(cell.get())), eOk);
  const std::vector<OdDgGeometryCacheActionPtr>& actions = v.recordedActions();
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions.back()->getType(), 44u);
  EXPECT_FALSE(v.isExtraDataSectionOpen());
  int polylines = 0;
  for (const OdDgGeometryCacheActionPtr& x : actions)
    polylines += x->getType() == 1 ? 1 : 0;
  // Both children must be in the recording. Otherwise the closing action could be there although
  // the change of level was never drawn.
  EXPECT_EQ(polylines, 2);
}

namespace
{
// Notes the pattern switch the drawing sees.
class SwitchProbe : public OdGiDrawDgnElementToCreateCache
{
public:
  // Starts as true so that a drawing which never reaches drawDgnElement fails the later check for
  // false.
  bool seen = true;
  void drawDgnElement(const OdDgGraphicsElementPtr& element) override
  {
    // Read before the base class draws, from the data attached to this vectorizer at that moment,
    // since that data is gone again once the recording has ended.
    OdGiAuxDataForDgDatabasePtr data = OdGiAuxDataForDgDatabase::fromSubEntityTraits(this);
    seen = OdGiAuxDataForDgDatabase::getDisplayFlag4(data.get(), nullptr);
    // The base call does the actual drawing. Without it nothing would be recorded, and
    // recordElement does not return eOk for an empty drawing.
    OdGiDrawDgnElementToCreateCache::drawDgnElement(element);
  }
};
} // namespace

// The recording turns the pattern switch off in data of its own: the view
// keeps its switch, and the vectorizer its drawing data.
TEST_F(CacheRecordingTraits, TheViewKeepsItsSwitches)
{
  OdSmartPtr<OdDgLineString3d> line = lineString();
  // The model shown in a view group whose first view is on.
  if (db->getViewGroupTable()->createIterator()->done())
  {
    const OdDgElementId made = db->getViewGroupTable(kDgOpenForWrite)->createModelViewGroup(model.get());
    OdSmartPtr<OdDgViewGroup> group = OdDgViewGroup::cast(made.openObject().get());
    ASSERT_FALSE(group.isNull());
    ASSERT_FALSE(group->getViewIds().empty());
    OdDgViewPtr first = OdDgView::cast(group->getViewIds().front().openObject().get());
    ASSERT_FALSE(first.isNull());
    first->setViewOn(true);
  }
  OdDgViewGroupTablePtr groups = db->getViewGroupTable();
  OdSmartPtr<OdDgView> onView;
  // Looks for the first view that is on in a group of the active model, the one the recorder is
  // expected to pick. The inner break leaves only the loop over the ids; the outer loop stops
  // through its own test of onView.
  for (OdDgElementIteratorPtr it = groups->createIterator(); !it->done() && onView.isNull(); it->step())
  {
    OdSmartPtr<OdDgViewGroup> group = OdDgViewGroup::cast(it->item().openObject().get());
    if (group.isNull() || !(group->getModelId() == db->getActiveModelId()))
      continue;
    for (const OdDgElementId& id : group->getViewIds())
    {
      OdSmartPtr<OdDgView> view = OdDgView::cast(id.openObject().get());
      if (!view.isNull() && view->getViewOn())
      {
        onView = view;
        break;
      }
    }
  }
  ASSERT_FALSE(onView.isNull());
  // Both settings are needed: with true the drawing must see something other than the view says,
  // with false the view must not come back switched on.
  for (bool on : {true, false})
  {
    SCOPED_TRACE(on);
    onView->setViewFlag(4, on);
    // A new probe for each setting, so that `seen` is true again at the start.
    OdStaticRxObject<SwitchProbe> v;
    ASSERT_EQ(v.recordElement(OdDgGraphicsElementPtr(line.get())), eOk);
    EXPECT_EQ(v.getView(), onView->elementId());
    // Off while drawing, whatever the view says; the view keeps its own.
    EXPECT_FALSE(v.seen);
    EXPECT_EQ(onView->getViewFlag(4), on);
    // The recorder had no drawing data before the recording and must have none after it, so the
    // data made for the drawing does not stay attached.
    EXPECT_TRUE(v.auxData() == nullptr);
  }
}

// Without an active model, or with no view of it on, the element is
// recorded all the same, without a view.
TEST_F(CacheRecordingTraits, ADatabaseWithoutAViewStillRecords)
{
  OdSmartPtr<OdDgLineString3d> line = lineString();
  struct Row
  {
    const char* name;
    std::function<void()> setUp;
  };
  // The rows run in order on one database. The first clears the active model, and the second
  // therefore sets it again before it turns the views off.
  const std::vector<Row> rows = {
    {"no active model", [&] { db->setActiveModelId(OdDgElementId()); }},
    {"no view on", [&] {
       db->setActiveModelId(model->elementId());
       // Makes sure that a view group exists, so the case tested is views that are all off and not
       // a table without views.
       if (db->getViewGroupTable()->createIterator()->done())
         db->getViewGroupTable(kDgOpenForWrite)->createModelViewGroup(model.get());
       ASSERT_EQ(db->getActiveModelId(), model->elementId());
       OdDgViewGroupTablePtr groups = db->getViewGroupTable();
       for (OdDgElementIteratorPtr it = groups->createIterator(); !it->done(); it->step())
       {
         OdSmartPtr<OdDgViewGroup> group = OdDgViewGroup::cast(it->item().openObject().get());
         if (group.isNull())
           continue;
         for (const OdDgElementId& id : group->getViewIds())
           if (OdSmartPtr<OdDgView> view = OdDgView::cast(id.openObject().get()); !view.isNull())
             view->setViewOn(false);
       }
     }},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    // The setup runs just before its recording. Building the table changes nothing in the
    // database, as the lambdas are only stored there.
    row.setUp();
    Recorder v;
    ASSERT_EQ(v.recordElement(OdDgGraphicsElementPtr(line.get())), eOk);
    EXPECT_TRUE(v.getView().isNull());
    int polylines = 0;
    for (const OdDgGeometryCacheActionPtr& x : v.recordedActions())
      polylines += x->getType() == 1 ? 1 : 0;
    // The line string is drawn exactly once, so the missing view costs neither the geometry nor a
    // failed status.
    EXPECT_EQ(polylines, 1);
  }
}

// A shared cell reference works in the units of its model: custom line
// styles are scaled by the model's UORs per working unit.
TEST_F(CacheRecordingTraits, SharedCellReferencesScaleLineStylesByTheirModelsUnits)
{
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  const double factor = model->convertWorkingUnitsToUORs(1.0);
  // A factor of 1 would prove nothing: the comparisons below would hold even if no scaling took
  // place.
  ASSERT_GT(std::fabs(factor - 1.0), 1e-6);
  OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::createObject();
  // The reference goes into the database first, because the model's list on the next line needs
  // its element id.
  db->addElement(ref.get(), 0, model->elementId());
  model->graphicElementIds().push_back(ref->elementId());
  // Style 20 is a custom style, the kind that the unit factor applies to.
  ref->setLineStyleEntryId(20);
  Recorder v;
  v.setDatabase(db.get(), false);
  v.initTraitsFromElement(OdDgGraphicsElementPtr(ref.get()));
  EXPECT_DOUBLE_EQ(v.modelUnitFactor(), factor);
  // The element has no scale set here, so the recorded scale is the unit factor by itself.
  EXPECT_DOUBLE_EQ(v.recordedLineStyleScale(), factor);
  OdSmartPtr<OdDgSetTraitsDataGeometryCacheAction> initial =
    OdDgSetTraitsDataGeometryCacheAction::cast(v.recordedActions().front().get());
  EXPECT_DOUBLE_EQ(initial->getLineStyleScale(), factor);

  // Drawn inside another drawing, the factor holds only meanwhile.
  Recorder nested;
  // This recorder never takes its initial traits from the reference. It stands for an outer
  // drawing whose own factor is 1 and must be 1 again after the reference is drawn.
  nested.setDatabase(db.get(), false);
  nested.draw(ref.get());
  EXPECT_DOUBLE_EQ(nested.modelUnitFactor(), 1.0);
  EXPECT_DOUBLE_EQ(nested.recordedLineStyleScale(), 1.0);
}

// A by-level line style takes its scale and modifiers through the level's
// line style: a standard line code there means scale 1 and no modifiers,
// a custom style the element's own.
TEST_F(CacheRecordingTraits, ByLevelLineStylesTakeTheirParametersThroughTheLevel)
{
  OdDgLevelTableRecordPtr level = addLevel("Styled", 1);
  OdSmartPtr<OdDgLineString3d> line = lineString();
  ASSERT_EQ(line->setLevelEntryId(level->getEntryId()), eOk);
  // Makes the line style by level, so the style that decides is the one set on the level in each
  // row.
  line->setLineStyleEntryId(0x7FFFFFFF);
  // The smart pointer holds the extension object while the raw pointer from the cast is used, so
  // it must stay in scope as long as `data` does.
  OdRxObjectPtr x = line->isA()->getX(OdDgLineStyleDataElementPE::desc());
  const OdDgLineStyleDataElementPE* data = dynamic_cast<const OdDgLineStyleDataElementPE*>(x.get());
  ASSERT_NE(data, nullptr);
  data->setLineStyleScale(line.get(), 3.0);
  // Confirms that the element really has scale 3. Without this, the rows that expect 1 could pass
  // just because the scale was never stored.
  ASSERT_DOUBLE_EQ(data->getLineStyleScale(line.get()), 3.0);
  // Level styles 2 and 0 are standard codes and replace the element's scale of 3 by 1. Style 20 is
  // custom and lets the 3 through.
  const struct
  {
    OdUInt32 levelStyle;
    double scale;
  } rows[] = {{2, 1.0}, {0, 1.0}, {20, 3.0}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.levelStyle);
    level->setElementLineStyleEntryId(row.levelStyle);
    // An impossible starting value, so a call that leaves the scale unset is noticed.
    double scale = -1.0;
    OdDgLineStyleModifierValues modifiers;
    odDgGetLineStyleParams(*line, scale, modifiers);
    EXPECT_DOUBLE_EQ(scale, row.scale);
    Recorder v;
    v.setDatabase(db.get(), false);
    v.initTraitsFromElement(OdDgGraphicsElementPtr(line.get()));
    // The recorder must arrive at the same scale as the direct query above.
    EXPECT_DOUBLE_EQ(v.recordedLineStyleScale(), row.scale);
  }
}

// An element that draws nothing but its symbology gives no cache.
TEST_F(CacheRecordingTraits, AnElementThatDrawsNothingGivesNoCache)
{
  OdSmartPtr<OdDgCellHeader3d> empty = OdDgCellHeader3d::createObject();
  model->addElement(empty.get());
  // A cell without children still gets a range, so that the missing range is not the reason for
  // the empty result.
  const OdInt64 range[6] = {1, 1, 0, 1, 1, 1};
  ASSERT_EQ(empty->setRange(range, false), eOk);
  Recorder v;
  EXPECT_NE(v.recordElement(OdDgGraphicsElementPtr(empty.get())), eOk);
  // The initial traits do not stay behind: a recording without geometry ends with an empty list,
  // not with symbology alone.
  EXPECT_TRUE(v.recordedActions().empty());
  OdDgCreateGraphicsCacheTool tool;
  EXPECT_TRUE(tool.createGraphicsCache(OdDgGraphicsElementPtr(empty.get()), 2, 3330).isNull());

  // A polyline of one point is no drawing either.
  Recorder single;
  // The count of 1 makes the recorder ignore the call before any traits are written, whereas the
  // same call with two points records 40 and 28 ahead of the polyline.
  single.polyline(1, kLine);
  EXPECT_TRUE(single.recordedActions().empty());
}

// Covers the static conversions: the two highest colour values stand for by layer and by block, a
// small index stays an index, and an extended one becomes a true colour. Null ids give the
// defaults, level 64 and line style 0.
TEST_F(CacheRecordingTraits, DgnColoursBecomeEntityColours)
{
  typedef OdGiDrawDgnElementToCreateCache V;
  EXPECT_EQ(V::dgnColorToEntityColor(0xFFFFFFFFu, db.get()).colorMethod(), OdCmEntityColor::kByLayer);
  EXPECT_EQ(V::dgnColorToEntityColor(0xFFFFFFFEu, db.get()).colorMethod(), OdCmEntityColor::kByBlock);
  const OdCmEntityColor indexed = V::dgnColorToEntityColor(5, db.get());
  EXPECT_EQ(indexed.colorMethod(), OdCmEntityColor::kByDgnIndex);
  // The mask removes the method byte that the packed value carries at its top.
  EXPECT_EQ(indexed.color() & 0xFFFFu, 5u);
  // An extended colour: its RGB from the database's table.
  const OdUInt32 rgb = 17u | (33u << 8) | (201u << 16);
  const OdUInt32 extended = OdDgColorTable::getColorIndexByRGB(db.get(), rgb);
  // Indices from 256 on are the extended ones. A smaller index would stay an index and the
  // true-colour checks below would not apply.
  ASSERT_GE(extended, 256u);
  const OdCmEntityColor trueColor = V::dgnColorToEntityColor(extended, db.get());
  EXPECT_EQ(trueColor.colorMethod(), OdCmEntityColor::kByColor);
  // The byte order is turned round: the table value 0x00C92111 has red in its lowest byte, while
  // the entity colour 0x001121C9 has red at the top of its 24 bits.
  EXPECT_EQ(trueColor.color() & 0xFFFFFFu, (17u << 16) | (33u << 8) | 201u);

  EXPECT_EQ(V::levelNumberOf(OdDgElementId()), 64u);
  EXPECT_EQ(V::lineStyleNumberOf(OdDgElementId()), 0);
  OdDgLevelTableRecordPtr level = addLevel("L", 1);
  EXPECT_EQ(V::levelNumberOf(level->elementId()), level->getEntryId());
  // A level where a line style is asked for is the wrong kind of record.
  EXPECT_THROW(V::lineStyleNumberOf(level->elementId()), OdError);
  EXPECT_TRUE(V::isPlainLineStyleModifiers(0x80));
  EXPECT_FALSE(V::isPlainLineStyleModifiers(0x200));
}


// Here the test neither creates nor switches on a view, so the switch has to be off whatever the
// database holds. The probe starts with true, so false shows that the drawing was reached.
TEST_F(CacheRecordingTraits, ThePatternSwitchIsOffWhileDrawing)
{
  OdSmartPtr<OdDgLineString3d> line = lineString();
  OdStaticRxObject<SwitchProbe> v;
  ASSERT_EQ(v.recordElement(OdDgGraphicsElementPtr(line.get())), eOk);
  EXPECT_FALSE(v.seen);
  EXPECT_TRUE(v.auxData() == nullptr);
}
