// A graphic element's symbology as drawing traits: the level as layer, the
// context's colour, fill, weight and line style, the line-style scale and
// modifiers only for custom styles, and the print-style path while a plot
// is generated with a print style.
#include <gtest/gtest.h>

#include "database/DgBuiltInLineStyles.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgElementRedirection.h"
#include "levels/DgElementDrawSymbology.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgLineStyleRecord.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// A DGN index colour as the drawing context hands it on (method 199).
inline OdCmEntityColor dgnIndexColor(OdUInt32 index)
{
  OdCmEntityColor c;
  c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | index);
  return c;
}
OdDbStub* stubOf(const OdDgElementId& id)
{
  return reinterpret_cast<OdDbStub*>(id.stub());
}

// Traits that are a drawing too, as a vectorizer's are.
class DrawingTraits : public OdGiDummySubEntityTraits, public OdGiCommonDraw
{
public:
  OdGiGeometry& rawGeometry() const override { throw OdError(eNotImplementedYet); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiContext* context() const override { return ctx; }
  OdGiContext* ctx = nullptr;
  OdUInt32 set(const OdDgElement& e) { return e.setAttributes(static_cast<OdGiSubEntityTraits*>(static_cast<OdGiDummySubEntityTraits*>(this))); }
};

// A graphics system's node that keeps the extents it is given, or none.
class ExtentsNode : public OdGsCache
{
public:
  bool keeps = false;
  OdGeExtents3d kept;
  mutable int asked = 0;
  OdGsModel* model() const override { return nullptr; }
  bool extents(OdGeExtents3d& out) const override
  {
    ++asked;
    if (keeps)
      out = kept;
    return keeps;
  }
};

class ScreenContext : public OdGiContextForDgDatabase
{
};
class PrintContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};

class DgGraphicsAttributes : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(levels.isNull());
    level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Kerbs"), 0).get());
    ASSERT_FALSE(level.isNull());
    level->setElementColorIndex(3);
    level->setElementLineStyleEntryId(5);
    level->setElementLineWeight(4);
    levelId = levels->add(level.get());
    ASSERT_FALSE(levelId.isNull());
    screen->setDatabase(db.get());
    print->setDatabase(db.get());
    traits.ctx = screen.get();
  }
  OdSmartPtr<OdDgLineString3d> lineString()
  {
    OdSmartPtr<OdDgLineString3d> e = OdDgLineString3d::createObject();
    e->addVertex(OdGePoint3d(0, 0, 0));
    e->addVertex(OdGePoint3d(5, 0, 0));
    db->addElement(e.get(), 0);
    EXPECT_EQ(e->setLevelEntryId(level->getEntryId()), eOk);
    EXPECT_EQ(e->setColorIndex(5), eOk);
    // A range never computed shows nothing: give it one.
    const OdInt64 range[6] = {0, 0, 0, 5, 1, 1};
    EXPECT_EQ(e->setRange(range, false), eOk);
    return e;
  }
  // A line string of the line style with the element's own modifiers and
  // line-style scale.
  OdSmartPtr<OdDgLineString3d> styledLineString(OdUInt32 style, const OdGiDgLinetypeModifiers& m, double scale)
  {
    OdSmartPtr<OdDgLineString3d> e = lineString();
    EXPECT_EQ(e->setLineStyleEntryId(style), eOk);
    e->setLineStyleModifiers(m);
    e->setLineStyleScale(scale);
    return e;
  }
  OdDgElementId lineType(OdUInt32 entry) const { return db->getLineStyleTable()->getAt(entry, false); }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgLevelTableRecordPtr level;
  OdDgElementId levelId;
  OdSmartPtr<ScreenContext> screen{new OdRxObjectImpl<ScreenContext>(), kOdRxAttach};
  OdSmartPtr<PrintContext> print{new OdRxObjectImpl<PrintContext>(), kOdRxAttach};
  DrawingTraits traits;
};
} // namespace

TEST_F(DgGraphicsAttributes, TheLevelIsTheLayerAndTheContextGivesColourWeightAndLineType)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  ASSERT_EQ(e->setLineWeight(2), eOk);
  ASSERT_EQ(e->setLineStyleEntryId(2), eOk);
  EXPECT_EQ(traits.set(*e) & 0x111, 0x01u);
  EXPECT_EQ(traits.layer(), stubOf(levelId));
  EXPECT_EQ(traits.trueColor(), dgnIndexColor(5));
  EXPECT_EQ(traits.lineWeight(), 2);
  EXPECT_EQ(traits.lineType(), stubOf(lineType(2)));
  EXPECT_EQ(traits.lineTypeScale(), 1.0);
  EXPECT_EQ(traits.lineStyleModifiers(), nullptr);

  // Invisible: not to be drawn, but the traits are set all the same.
  ASSERT_EQ(e->setInvisibleFlag(true, false), eOk);
  DrawingTraits hidden;
  hidden.ctx = screen.get();
  EXPECT_EQ(hidden.set(*e) & 0x11, 0x11u);
  EXPECT_EQ(hidden.layer(), stubOf(levelId));
  EXPECT_EQ(hidden.trueColor(), dgnIndexColor(5));
  EXPECT_EQ(hidden.lineType(), stubOf(lineType(2)));
}

TEST_F(DgGraphicsAttributes, ByLevelSymbologyComesFromTheLevel)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  ASSERT_EQ(e->setColorIndex(0xFFFFFFFFu), eOk);
  ASSERT_EQ(e->setLineWeight(-1), eOk);
  ASSERT_EQ(e->setLineStyleEntryId(0x7FFFFFFF), eOk);
  OdGiDgLinetypeModifiers m;
  m.setDashScaleFlag(true);
  m.setDashScale(3.0);
  e->setLineStyleModifiers(m);
  e->setLineStyleScale(7.0);
  traits.set(*e);
  EXPECT_EQ(traits.layer(), stubOf(levelId));
  EXPECT_EQ(traits.trueColor(), OdCmEntityColor(OdCmEntityColor::kByLayer));
  // The traits keep by level; the kit takes it from the layer.
  EXPECT_EQ(traits.lineWeight(), -1);
  // The line type is the table's by-level record, while the decisions use
  // the level's style 5, a standard one: scale 1 and no modifiers.
  EXPECT_EQ(traits.lineType(), stubOf(lineType(0x7FFFFFFF)));
  EXPECT_FALSE(lineType(0x7FFFFFFF).isNull());
  EXPECT_EQ(traits.lineTypeScale(), 1.0);
  EXPECT_EQ(traits.lineStyleModifiers(), nullptr);
}

// Line codes 1, 4 and 6 drawn with a weight take the database's own
// records of them (dots with a length, strokes with a width); at weight 0,
// by level and for the other codes the table's record of the number.
TEST_F(DgGraphicsAttributes, WeightedLineCodes146DrawTheDatabasesOwnRecords)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  struct Case
  {
    OdUInt32 style;
    OdInt32 weight;
    OdDgElementPtr own; // null: the table's record of the number
  };
  const Case cases[] = {
    {1, 2, db->getLineStyleRecord1()}, {4, 3, db->getLineStyleRecord4()}, {6, 1, db->getLineStyleRecord6()},
    {1, 0, OdDgElementPtr()},          {4, 0, OdDgElementPtr()},          {2, 2, OdDgElementPtr()},
    {7, 5, OdDgElementPtr()},          {0, 2, OdDgElementPtr()},          {0x7FFFFFFF, 2, OdDgElementPtr()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " weight " << c.weight);
    ASSERT_EQ(e->setLineStyleEntryId(c.style), eOk);
    ASSERT_EQ(e->setLineWeight(c.weight), eOk);
    DrawingTraits t;
    t.ctx = screen.get();
    t.set(*e);
    ASSERT_NE(t.lineType(), nullptr);
    OdDgElementPtr drawn = OdDgElementId(reinterpret_cast<OdDgElementStub*>(t.lineType())).openObject();
    OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::cast(drawn.get());
    ASSERT_FALSE(record.isNull());
    if (c.style <= 7)
      EXPECT_EQ(record->getEntryId(), c.style);
    if (c.own.isNull())
    {
      EXPECT_EQ(t.lineType(), stubOf(lineType(c.style)));
      continue;
    }
    ASSERT_FALSE(c.own.isNull());
    EXPECT_EQ(drawn.get(), c.own.get());
    EXPECT_NE(t.lineType(), stubOf(lineType(c.style)));
    // The built-in strokes, not the table's record of the code.
    const OdDgBuiltInLineStyle* builtIn = odDgBuiltInLineStyle(c.style);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(record->simplePatternLength(), builtIn->patternLength);
    EXPECT_NE(record->simplePatternLength(),
              OdDgLineStyleTableRecord::cast(lineType(c.style).openObject().get())->simplePatternLength());
    ASSERT_EQ(record->simpleDashes().size(), builtIn->strokes.size());
    EXPECT_EQ(record->simpleDashes()[0].length, builtIn->strokes[0].length);
    // Asked again, the same id.
    DrawingTraits again;
    again.ctx = screen.get();
    again.set(*e);
    EXPECT_EQ(again.lineType(), t.lineType());
  }
}

TEST_F(DgGraphicsAttributes, CustomStylesTakeTheElementsScaleAndModifiersUnlessTheTraitsKeepTheirs)
{
  OdGiDgLinetypeModifiers m;
  m.setGapScaleFlag(true);
  m.setGapScale(2.5);
  OdSmartPtr<OdDgLineString3d> e = styledLineString(12, m, 4.0);
  struct Case
  {
    const char* what;
    OdUInt32 lockFlags;
    OdInt32 weight;
    double scale;
    bool modifiers;
  };
  const Case cases[] = {
    {"custom style", 0, 1, 4.0, true},
    {"custom style at weight 0", 0, 0, 4.0, true},
    {"the enclosing drawing keeps its scale", 0x08, 1, 1.0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(e->setLineWeight(c.weight), eOk);
    DrawingTraits t;
    t.ctx = screen.get();
    t.setLockFlags(c.lockFlags);
    t.set(*e);
    EXPECT_EQ(t.lineTypeScale(), c.scale);
    // Weight 0 takes the table's own record, other weights the one drawn
    // for the number: here the same.
    EXPECT_EQ(t.lineType(), stubOf(lineType(12)));
    ASSERT_EQ(t.lineStyleModifiers() != nullptr, c.modifiers);
    if (c.modifiers)
    {
      EXPECT_TRUE(t.lineStyleModifiers()->getGapScaleFlag());
      EXPECT_EQ(t.lineStyleModifiers()->getGapScale(), 2.5);
    }
  }
  // Without modifiers a custom style hands over none.
  e->setLineStyleModifiers(OdGiDgLinetypeModifiers());
  DrawingTraits plain;
  plain.ctx = screen.get();
  plain.OdGiDummySubEntityTraits::setLineStyleModifiers(&m);
  plain.set(*e);
  EXPECT_EQ(plain.lineStyleModifiers(), nullptr);
  EXPECT_EQ(plain.lineTypeScale(), 4.0);
}

TEST_F(DgGraphicsAttributes, TheHostsStandardStyleSwitchMarksCurvesForRegeneration)
{
  OdSmartPtr<OdDgLineString3d> curve = lineString();
  ASSERT_EQ(curve->setLineStyleEntryId(3), eOk);
  OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
  db->addElement(text.get(), 0);
  ASSERT_EQ(text->setLineStyleEntryId(3), eOk);
  EXPECT_EQ(traits.set(*curve) & 0x100, 0u);
  services->setStandardLineStyleSwitch(true);
  EXPECT_EQ(traits.set(*curve) & 0x100, 0x100u);
  EXPECT_EQ(traits.set(*text) & 0x100, 0u);
  // Custom and solid styles are no standard styles.
  ASSERT_EQ(curve->setLineStyleEntryId(0), eOk);
  EXPECT_EQ(traits.set(*curve) & 0x100, 0u);
  ASSERT_EQ(curve->setLineStyleEntryId(9), eOk);
  EXPECT_EQ(traits.set(*curve) & 0x100, 0u);
  services->setStandardLineStyleSwitch(false);
}

TEST_F(DgGraphicsAttributes, APrintStyleCountsOnlyWhileAPlotIsGeneratedWithOne)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  ASSERT_EQ(e->setLineWeight(2), eOk);
  OdDgSymbologyCacheEntry entry;
  entry.plotStyle.setColorOverride(OdDgPlotStyleData::kColorRgb, 0x0000FF);
  entry.plotStyle.setOverride8(0, 9);
  entry.plotStyle.setFillFlag(true);
  e->pushSymbologyCache(entry);
  OdSmartPtr<OdDgInternalPlotStyle> style = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
  ASSERT_FALSE(style.isNull());
  const OdDgElementId styleId = db->addElement(style.get(), 0);
  print->setPlotStyleObject(style.get());
  traits.ctx = print.get();

  struct Case
  {
    const char* what;
    bool plotting;
    bool withStyle;
    bool printed;
  };
  const Case cases[] = {
    {"a screen drawing through the print context", false, true, false},
    {"a plot without a print style", true, false, false},
    {"a plot with a print style", true, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    print->setPlotGeneration(c.plotting);
    print->setPlotStyleObject(c.withStyle ? style.get() : nullptr);
    DrawingTraits t;
    t.ctx = print.get();
    t.set(*e);
    EXPECT_EQ(t.layer(), stubOf(levelId));
    if (c.printed)
    {
      EXPECT_EQ(t.trueColor(), OdCmEntityColor(0xFF, 0, 0));
      // The print style's weight number, in the print context's own
      // weights (hundredths of a millimetre).
      EXPECT_EQ(t.lineWeight(), odDgLineWeightFromWeight(9));
      EXPECT_EQ(t.lineWeight(), 140);
      EXPECT_EQ(t.fillType(), kOdGiFillAlways);
      // Equal print styles share the database's one id for them.
      OdSmartPtr<OdDgInternalPlotStyle> equal =
          OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
      equal->setPlotStyleData(style->getPlotStyleData());
      const OdDgElementId shared = db->findPlotStyle(equal.get());
      ASSERT_FALSE(shared.isNull());
      EXPECT_NE(shared, styleId);
      EXPECT_EQ(t.plotStyleName(), stubOf(shared));
    }
    else
    {
      EXPECT_EQ(t.trueColor(), dgnIndexColor(5));
      // The print context answers drawing line weights (hundredths of a
      // millimetre), not weight numbers.
      EXPECT_EQ(t.lineWeight(), odDgLineWeightFromWeight(2));
      EXPECT_NE(t.fillType(), kOdGiFillAlways);
      EXPECT_EQ(t.plotStyleName(), nullptr);
    }
  }
  // The entry handed its fill to the print style.
  EXPECT_TRUE(style->getFillFlag());

  // A print style object of another kind is refused.
  print->setPlotGeneration(true);
  print->setPlotStyleObject(level.get());
  DrawingTraits wrong;
  wrong.ctx = print.get();
  try
  {
    wrong.set(*e);
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eNotThatKindOfClass);
  }
  e->popSymbologyCache();
}

// While a reference is drawn a level may stand in for the element's own:
// the layer is the level standing in, and its by-level style decides.
TEST_F(DgGraphicsAttributes, ALevelStandingInForTheElementsOwnIsTheLayerAndDecidesByLevel)
{
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr standIn = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Stand-in"), 0).get());
  ASSERT_FALSE(standIn.isNull());
  standIn->setElementLineStyleEntryId(9);
  const OdDgElementId standInId = levels->add(standIn.get());
  ASSERT_FALSE(standInId.isNull());

  OdGiDgLinetypeModifiers m;
  m.setDashScaleFlag(true);
  m.setDashScale(3.0);
  OdSmartPtr<OdDgLineString3d> e = styledLineString(0x7FFFFFFF, m, 7.0);

  struct Case
  {
    bool redirected;
    OdDgElementId layer;
    double scale;
    bool modifiers;
  };
  const Case cases[] = {
      {false, levelId, 1.0, false}, // the own level's style 5 is a standard one
      {true, standInId, 7.0, true}, // the stand-in's style 9 is a custom one
      {false, levelId, 1.0, false}, // the redirection ended
  };
  for (const Case& c : cases)
  {
    odDgRedirectElementId(levelId, c.redirected ? standInId : OdDgElementId());
    DrawingTraits t;
    t.ctx = screen.get();
    t.set(*e);
    odDgRedirectElementId(levelId, OdDgElementId());
    EXPECT_EQ(t.layer(), stubOf(c.layer)) << c.redirected;
    EXPECT_EQ(t.lineType(), stubOf(lineType(0x7FFFFFFF))) << c.redirected;
    EXPECT_EQ(t.lineTypeScale(), c.scale) << c.redirected;
    EXPECT_EQ(t.lineStyleModifiers() != nullptr, c.modifiers) << c.redirected;
  }
}

// Extents in a view: none where the element does not show (the output
// untouched), else what the graphics system keeps, else the element's own.
TEST_F(DgGraphicsAttributes, ExtentsForAViewComeFromTheGraphicsSystemWhereItKeepsThem)
{
  const OdGePoint3d far(100, 100, 100);
  const struct
  {
    const char* what;
    bool invisible;
    bool keeps;
    OdGePoint3d lo, hi;
    OdResult expected;
    OdGePoint3d wantLo, wantHi;
    int asked;
  } cases[] = {
      {"own extents", false, false, {}, {}, eOk, far, far, 1}, // as getGeomExtents answers
      {"kept by the node", false, true, {10, 10, 10}, {11, 12, 13}, eOk, {10, 10, 10}, {11, 12, 13}, 1},
      {"kept inverted", false, true, {10, 10, 10}, {11, 9, 13}, eInvalidExtents, {10, 10, 10}, {11, 9, 13}, 1},
      {"not shown", true, true, {10, 10, 10}, {11, 12, 13}, eInvalidExtents, far, far, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgLineString3d> e = lineString();
    ASSERT_EQ(e->setInvisibleFlag(c.invisible, false), eOk);
    OdSmartPtr<ExtentsNode> node(new OdRxObjectImpl<ExtentsNode>(), kOdRxAttach);
    node->keeps = c.keeps;
    node->kept.set(c.lo, c.hi);
    e->setGsNode(node.get());
    OdGeExtents3d box(far, far);
    const OdResult r = e->getGeomExtentsForView(OdDgElementId(), box);
    e->setGsNode(nullptr);
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(node->asked, c.asked);
    OdGeExtents3d want(c.wantLo, c.wantHi);
    if (!c.keeps)
      ASSERT_EQ(e->getGeomExtents(want), eOk);
    EXPECT_TRUE(box.minPoint().isEqualTo(want.minPoint()));
    EXPECT_TRUE(box.maxPoint().isEqualTo(want.maxPoint()));
  }
}

// A graphic element that does not measure itself answers the extents of its
// drawing, plainly and in a view the graphics system keeps nothing for, not
// the whole units of its stored range; measured without drawing it answers
// that range, and a chain it is a member of takes it the same way. A view
// id that opens to no view is refused.
TEST_F(DgGraphicsAttributes, ExtentsAreThoseOfTheDrawingAndWithoutDrawingTheStoredRange)
{
  const OdInt64 range[6] = {0, 0, 0, 100, 100, 100};
  const auto circle = [&](OdDgEllipse3d& c) {
    ASSERT_EQ(c.setOrigin(OdGePoint3d(10.25, 20.25, 0)), eOk);
    ASSERT_EQ(c.setPrimaryAxis(2.5), eOk);
    ASSERT_EQ(c.setSecondaryAxis(2.5), eOk);
    ASSERT_EQ(c.setRange(range, false), eOk);
  };
  OdSmartPtr<OdDgEllipse3d> e = OdDgEllipse3d::createObject();
  db->addElement(e.get(), 0);
  ASSERT_EQ(e->setLevelEntryId(level->getEntryId()), eOk);
  circle(*e);
  const OdGePoint3d circleLo(7.75, 17.75, 0), circleHi(12.75, 22.75, 0);

  OdGeExtents3d plain, inView;
  ASSERT_EQ(e->getGeomExtents(plain), eOk);
  ASSERT_EQ(e->getGeomExtentsForView(OdDgElementId(), inView), eOk);
  for (const OdGeExtents3d& drawn : {plain, inView})
  {
    EXPECT_TRUE(drawn.minPoint().isEqualTo(circleLo, OdGeTol(1e-4)))
        << drawn.minPoint().x << " " << drawn.minPoint().y << " " << drawn.minPoint().z;
    EXPECT_TRUE(drawn.maxPoint().isEqualTo(circleHi, OdGeTol(1e-4)))
        << drawn.maxPoint().x << " " << drawn.maxPoint().y << " " << drawn.maxPoint().z;
  }

  OdGeExtents3d stored;
  ASSERT_EQ(e->getExtentsWithoutDrawing(stored), eOk);
  EXPECT_TRUE(stored.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(stored.maxPoint().isEqualTo(OdGePoint3d(100, 100, 100)));

  // A chain measures its members; without drawing, the ellipse among them
  // gives its stored range and the line its points.
  OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
  OdSmartPtr<OdDgEllipse3d> member = OdDgEllipse3d::createObject();
  circle(*member);
  chain->add(member.get());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(100, 100, 100));
  line->setEndPoint(OdGePoint3d(150.5, 100, 100));
  chain->add(line.get());
  db->addElement(chain.get(), 0);
  OdGeExtents3d chainStored, chainDrawn;
  ASSERT_EQ(chain->getExtentsWithoutDrawing(chainStored), eOk);
  EXPECT_TRUE(chainStored.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(chainStored.maxPoint().isEqualTo(OdGePoint3d(150.5, 100, 100)));
  ASSERT_EQ(chain->getGeomExtents(chainDrawn), eOk);
  EXPECT_TRUE(chainDrawn.minPoint().isEqualTo(circleLo, OdGeTol(1e-4)));
  EXPECT_TRUE(chainDrawn.maxPoint().isEqualTo(OdGePoint3d(150.5, 100, 100), OdGeTol(1e-4)));
  // Measuring without drawing leaves the plain extents to the drawing.
  ASSERT_EQ(e->getGeomExtents(plain), eOk);
  EXPECT_TRUE(plain.maxPoint().isEqualTo(circleHi, OdGeTol(1e-4)));

  OdGeExtents3d untouched(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_THROW(e->getGeomExtentsForView(level->elementId(), untouched), OdError);
}

namespace
{
// An ellipse whose drawing puts nothing down.
class UndrawnEllipse : public OdDgEllipse3d
{
  bool subWorldDraw(OdGiWorldDraw*) const override { return true; }
};
} // namespace

// A drawing that leaves nothing gives no extents, plainly or in a view,
// whatever range the element stores: the inverted box goes out with
// eInvalidExtents.
TEST_F(DgGraphicsAttributes, ADrawingThatLeavesNothingHasNoExtents)
{
  OdSmartPtr<UndrawnEllipse> e(new OdRxObjectImpl<UndrawnEllipse>(), kOdRxAttach);
  db->addElement(e.get(), 0);
  ASSERT_EQ(e->setLevelEntryId(level->getEntryId()), eOk);
  const OdInt64 range[6] = {0, 0, 0, 100, 100, 100};
  ASSERT_EQ(e->setRange(range, false), eOk);
  OdGeExtents3d plain, inView;
  EXPECT_EQ(e->getGeomExtents(plain), eInvalidExtents);
  EXPECT_EQ(e->getGeomExtentsForView(OdDgElementId(), inView), eInvalidExtents);
  for (const OdGeExtents3d& box : {plain, inView})
    EXPECT_GT(box.minPoint().x, box.maxPoint().x);
  OdGeExtents3d stored;
  EXPECT_EQ(e->getExtentsWithoutDrawing(stored), eOk);
  EXPECT_TRUE(stored.maxPoint().isEqualTo(OdGePoint3d(100, 100, 100)));
}

TEST_F(DgGraphicsAttributes, WithoutTraitsOnlyTheFlagsAreComputed)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  EXPECT_EQ(e->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)) & 0x11, 0x01u);
  ASSERT_EQ(e->setInvisibleFlag(true, false), eOk);
  EXPECT_EQ(e->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)) & 0x11, 0x11u);
}

TEST_F(DgGraphicsAttributes, ASymbologyFixPutsThePrintStyleOfTheTraitsInForceWhileItLives)
{
  OdSmartPtr<OdDgInternalPlotStyle> style = OdDgInternalPlotStyle::cast(OdDgInternalPlotStyle::desc()->create().get());
  style->plotStyleData().setColorOverride(OdDgPlotStyleData::kColorIndex, 6);
  style->plotStyleData().setOverride8(0, 7);
  style->plotStyleData().setOverride9(2);
  const OdDgElementId styleId = db->addElement(style.get(), 0);
  DrawingTraits t;
  t.ctx = print.get();
  t.setPlotStyleName(stubOf(styleId));
  const OdGiSubEntityTraits* traitsOf = static_cast<OdGiDummySubEntityTraits*>(&t);

  // On screen nothing changes.
  {
    const OdDgContextSymbologyFix fix(traitsOf, false);
    EXPECT_EQ(print->activePlotStyleData(), nullptr);
  }
  print->setPlotGeneration(true);
  {
    const OdDgContextSymbologyFix fix(traitsOf, false);
    const OdDgPlotStyleData* inForce = print->activePlotStyleData();
    ASSERT_NE(inForce, nullptr);
    EXPECT_TRUE(inForce->hasColorOverride());
    EXPECT_EQ(inForce->getColorValue(), 6u);
    EXPECT_TRUE(inForce->hasOverride8());
    EXPECT_TRUE(inForce->hasOverride9());
  }
  EXPECT_EQ(print->activePlotStyleData(), nullptr);
  {
    const OdDgContextSymbologyFix fix(traitsOf, true);
    const OdDgPlotStyleData* inForce = print->activePlotStyleData();
    ASSERT_NE(inForce, nullptr);
    EXPECT_TRUE(inForce->hasColorOverride());
    EXPECT_FALSE(inForce->hasOverride8());
    EXPECT_FALSE(inForce->hasOverride9());
  }
  // Traits naming anything but a print style are refused, and the
  // context is left alone.
  t.setPlotStyleName(stubOf(levelId));
  EXPECT_THROW({ const OdDgContextSymbologyFix fix(traitsOf, false); }, OdError);
  EXPECT_EQ(print->activePlotStyleData(), nullptr);
  // A context given beside traits that are no drawing.
  OdGiDummySubEntityTraits bare;
  bare.setPlotStyleName(stubOf(styleId));
  {
    const OdDgContextSymbologyFix fix(&bare, false, print.get());
    EXPECT_NE(print->activePlotStyleData(), nullptr);
  }
  EXPECT_EQ(print->activePlotStyleData(), nullptr);
}

// Every line, line string, shape, ellipse and arc of the V8 drawings hands
// over its level as the layer, its palette colour as the drawing's own
// palette gives it, a line type and, filled, its fill colour.
TEST(DgGraphicsAttributesFiles, SimpleGraphicsOfRealDrawingsHandOverTheirSymbology)
{
  const std::vector<std::string> files = dgel::v8Files();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int checked = 0, filled = 0;
  for (const std::string& path : files)
  {
    // Enough drawings to see every kind; the rest would only take time.
    if (checked > 3000 && filled > 20)
      break;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    OdSmartPtr<ScreenContext> screen(new OdRxObjectImpl<ScreenContext>(), kOdRxAttach);
    screen->setDatabase(db.get());
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      const OdInt32 type = e->getElementType();
      if (type != 3 && type != 4 && type != 6 && type != 15 && type != 16)
        return;
      DrawingTraits t;
      t.ctx = screen.get();
      t.set(*e);
      SCOPED_TRACE(stub.handle);
      if (!odDgLevelForDraw(*e).isNull())
        EXPECT_EQ(t.layer(), stubOf(e->getLevelId()));
      if (e->getColorIndex() <= 255)
        EXPECT_EQ(t.trueColor(), dgnIndexColor(e->getColorIndex()));
      EXPECT_NE(t.lineType(), nullptr);
      if (e->getFillType() == 1)
      {
        EXPECT_TRUE(t.drawFlags() & 0x8000);
        ++filled;
      }
      ++checked;
    });
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(filled, 0);
}
