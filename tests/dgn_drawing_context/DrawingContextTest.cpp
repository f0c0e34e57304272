// The DGN drawing context: colour, weight and line-style resolution with
// level symbology and the display switches, the weight conversions, the
// line-weight configuration, the drawing data and its switch rule, the
// class registration and the line-style scale reactors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/LevelDatabaseFixture.h"
#include "database/DgDatabase.h"
#include "elements/DgCmColor.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgElementVisibility.h"
#include "models/DgViewClasses.h"
#include "module/DgModule.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "symbology/DgLineStyleScaleReactors.h"
#include "OdGiBaseVectorizer.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"

namespace
{
using levelfixture::errorOf;

// A context that keeps the warnings it is told.
class WarningContext : public OdGiContextForDgDatabase
{
public:
  // Mutable because reportWarning is const. Tests check that it stays empty, which proves that a
  // fallback to another colour is silent.
  mutable std::vector<std::string> warnings;
  void reportWarning(const OdString& message) const override { warnings.push_back(message.toUtf8()); }
};

OdGiAuxDataForDgDatabasePtr newData()
{
  return OdGiAuxDataForDgDatabase::createObject();
}

// Gives each test a context already attached to the fixture's database. Tests that count database
// reactors must therefore allow for this context being on the list.
class DrawingContext : public levelfixture::DatabaseTest
{
protected:
  void SetUp() override
  {
    // The base fixture is set up first, since the context is then handed its database.
    DatabaseTest::SetUp();
    context = OdRxObjectImpl<WarningContext>::createObject();
    context->setDatabase(db.get());
  }
  // The first view of the default model's view group.
  OdDgElementId firstViewId()
  {
    // The way to a view leads from the default model to its view group and on to the group's list
    // of view ids. Both opened objects must be of the expected class for the next step to work.
    OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    OdDgViewGroupPtr group = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
    return group->getViewIds().at(0);
  }
  OdSmartPtr<WarningContext> context;
};

TEST_F(DrawingContext, ColoursLeaveAsByLevelByCellAndDgnIndexColours)
{
  // An extended colour the table lacks draws as its low byte.
  OdCmEntityColor missing;
  // 300 is 0x12C, so its low byte is 0x2C = 44. The top byte 0xC7 of the result marks a DGN
  // palette index.
  ASSERT_TRUE(context->resolveColor(300, missing, nullptr, nullptr, false, db.get()));
  EXPECT_EQ(missing.color(), 0xC7000000u | 44);
  // The argument has red in the lowest byte: red 0x01, green 0x22, blue 0x33. The resolved colour
  // has red highest, which is why the cases expect 0x012233. The check on 255 makes sure that the
  // index really is an extended one.
  const OdUInt32 extended = OdDgColorTable::getColorIndexByRGB(db.get(), 0x00000001u | (0x22u << 8) | (0x33u << 16));
  ASSERT_GT(extended, 255u);
  OdDgLevelTableRecordPtr byIndex = addLevel("override index");
  byIndex->setUseOverrideColor(true);
  byIndex->setOverrideColorIndex(5);
  OdDgLevelTableRecordPtr byRgb = addLevel("override rgb");
  byRgb->setUseOverrideColor(true);
  byRgb->setOverrideColorIndex(extended);
  OdDgLevelTableRecordPtr plain = addLevel("plain");

  // The top byte of the expected word names the method: 0xC0 by level, 0xC1 by cell, 0xC2 true
  // colour, 0xC7 DGN index. A level changes the result only if it carries an override and
  // levelSwitch is on; the byIndex rows give 5 with the switch and 3 without.
  struct Case
  {
    const char* what;
    OdUInt32 value;
    const OdDgElement* level;
    bool levelSwitch;
    OdUInt32 expected;
  } cases[] = {
      {"by level", 0xFFFFFFFFu, nullptr, false, 0xC0000000u},
      {"by level with a level", 0xFFFFFFFFu, plain.get(), true, 0xC0000000u},
      {"by cell", 0xFFFFFFFEu, nullptr, false, 0xC1000000u},
      {"index", 7, nullptr, false, 0xC7000007u},
      {"missing extended colour: its low byte", 0x0A2C, nullptr, false, 0xC7000000u | 44},
      {"extended colour", extended, nullptr, false, 0xC2000000u | 0x012233u},
      {"level override index", 3, byIndex.get(), true, 0xC7000005u},
      {"level override index with the switch off", 3, byIndex.get(), false, 0xC7000003u},
      {"level override by an extended colour", 3, byRgb.get(), true, 0xC2000000u | 0x012233u},
      {"a level without override", 3, plain.get(), true, 0xC7000003u},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // New data for each case, so that no switch carries over. The level flag of the call is true
    // throughout, which leaves flag 10 and the level's own override to decide.
    OdGiAuxDataForDgDatabasePtr data = newData();
    data->setFlag10(c.levelSwitch);
    OdCmEntityColor out;
    ASSERT_TRUE(context->resolveColor(c.value, out, c.level, data.get(), true, db.get()));
    EXPECT_EQ(out.color(), c.expected);
  }
  // Covers the missing extended colour too: drawing with the low byte is a normal result, not
  // something to warn about.
  EXPECT_TRUE(context->warnings.empty());
}

TEST_F(DrawingContext, ColoursBelowMinusTwoAreExtendedColours)
{
  // -3 is 0xFFFFFFFD: above 255, so an extended colour; the table lacks
  // it, so it draws as its low byte.
  OdCmEntityColor out;
  ASSERT_TRUE(context->resolveColor(static_cast<OdUInt32>(-3), out, nullptr, nullptr, false, db.get()));
  // Holds the test to its premise. If the table knew this value, the fallback would not be
  // exercised.
  ASSERT_FALSE(OdDgColorTable::isCorrectIndex(db.get(), static_cast<OdUInt32>(-3)));
  // The expected colour comes from the palette conversion itself with 0xFD = 253. Only -1 and -2
  // are special, so -3 must not be taken for another "by" value.
  OdCmEntityColor lowByte;
  odDgEntityColorFromIndex(lowByte, 0xFD);
  EXPECT_EQ(out.color(), lowByte.color());
  EXPECT_EQ(out.colorMethod(), OdCmEntityColor::kByDgnIndex);
  EXPECT_TRUE(context->warnings.empty());
}

TEST_F(DrawingContext, WithoutADatabaseNothingResolvesButHiddenWeights)
{
  OdSmartPtr<WarningContext> bare = OdRxObjectImpl<WarningContext>::createObject();
  // Each output starts with a recognisable value, by block here and 42 below, so that a refused
  // call can be shown to leave its output untouched.
  OdCmEntityColor out(OdCmEntityColor::kByBlock);
  EXPECT_FALSE(bare->resolveColor(5, out, nullptr, nullptr, false, nullptr));
  EXPECT_EQ(out.colorMethod(), OdCmEntityColor::kByBlock);
  OdInt32 style = 42;
  EXPECT_FALSE(bare->resolveLineStyle(3, style, nullptr, nullptr, false));
  EXPECT_EQ(style, 42);
  OdInt32 weight = 42;
  // Weights are shown by default when there is neither data nor view, so this call gets past the
  // display switch and then fails for want of a database. With flag 3 off, below, the answer 0
  // needs none.
  EXPECT_FALSE(bare->resolveLineWeight(3, weight, nullptr, nullptr, true, false));
  EXPECT_EQ(weight, 42);
  // Weights the view hides draw at 0 whether or not a database is there.
  OdGiAuxDataForDgDatabasePtr data = newData();
  data->setFlag3(false);
  EXPECT_TRUE(bare->resolveLineWeight(3, weight, nullptr, data.get(), true, false));
  EXPECT_EQ(weight, 0);
}

TEST_F(DrawingContext, WeightsFollowTheWeightSwitchAndTheLevelOverride)
{
  OdDgLevelTableRecordPtr level = addLevel("heavy");
  level->setUseOverrideLineWeight(true);
  level->setOverrideLineWeight(7);
  // Every row passes the same level with override 7, so the switches alone decide. Both the level
  // switch in the data and the honourLevel argument must be on for 7 to come out; likewise hidden
  // weights give 0 only if honourDisplay is on.
  struct Case
  {
    const char* what;
    OdInt32 weight;
    bool weightsShown, levelSwitch, honourDisplay, honourLevel;
    OdInt32 expected;
  } cases[] = {
      {"plain", 3, true, false, true, true, 3},
      {"by level passes", -1, true, false, true, true, -1},
      {"by cell passes", -2, true, false, true, true, -2},
      {"weights hidden", 3, false, false, true, true, 0},
      {"weights hidden but not honoured", 3, false, false, false, true, 3},
      {"level override", 3, true, true, true, true, 7},
      {"level override not honoured", 3, true, true, true, false, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdGiAuxDataForDgDatabasePtr data = newData();
    data->setFlag3(c.weightsShown);
    data->setFlag10(c.levelSwitch);
    // 99 is none of the expected weights, so a call that writes nothing fails the comparison.
    OdInt32 out = 99;
    ASSERT_TRUE(context->resolveLineWeight(c.weight, out, level.get(), data.get(), c.honourDisplay, c.honourLevel));
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(DrawingContext, CustomLineStylesGiveWayToSolidWhileTheViewSuppressesThem)
{
  OdDgLevelTableRecordPtr level = addLevel("dashed");
  level->setUseOverrideLineStyle(true);
  level->setOverrideLineStyleEntryId(4);
  // Suppression touches custom ids only: 9 and -15 become 0, while standard code 7 and the
  // by-level and by-cell values stay. In the last row level symbology is on without a level; the
  // call is refused and out keeps its starting 123.
  struct Case
  {
    const char* what;
    OdInt32 style;
    bool b8, levelSwitch;
    const OdDgElement* level;
    bool resolved;
    OdInt32 expected;
  } cases[] = {
      {"custom style suppressed", 9, true, false, nullptr, true, 0},
      {"standard style kept", 7, true, false, nullptr, true, 7},
      {"by level kept", 0x7FFFFFFF, true, false, nullptr, true, 0x7FFFFFFF},
      {"by cell kept", 0x7FFFFFFE, true, false, nullptr, true, 0x7FFFFFFE},
      {"negative custom id suppressed", -15, true, false, nullptr, true, 0},
      {"custom style shown", 9, false, false, nullptr, true, 9},
      {"level override", 9, false, true, level.get(), true, 4},
      {"level symbology without a level", 9, false, true, nullptr, false, 123},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdGiAuxDataForDgDatabasePtr data = newData();
    data->setFlagB8(c.b8);
    data->setFlag10(c.levelSwitch);
    OdInt32 out = 123;
    EXPECT_EQ(context->resolveLineStyle(c.style, out, c.level, data.get(), true), c.resolved);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(DrawingContext, TheViewDecidesWhenNoDrawingDataIsThere)
{
  const OdDgElementId viewId = firstViewId();
  {
    // The block releases the view opened for write before the context starts to read it. Flag B8
    // suppresses custom line styles and clearing flag 3 hides weights, so style 12 and weight 5
    // both resolve to 0.
    OdDgElementPtr view = db->openForWrite(viewId);
    OdDgView::cast(view.get())->setViewFlagB8(true);
    OdDgView::cast(view.get())->setViewFlag3(false);
  }
  context->setView(viewId);
  OdInt32 out = 0;
  ASSERT_TRUE(context->resolveLineStyle(12, out, nullptr, nullptr, false));
  EXPECT_EQ(out, 0);
  ASSERT_TRUE(context->resolveLineWeight(5, out, nullptr, nullptr, true, false));
  EXPECT_EQ(out, 0);
  // Drawing data wins over the view.
  OdGiAuxDataForDgDatabasePtr data = newData();
  // Fresh data neither suppresses custom styles nor hides weights. The view has not changed, so
  // getting 12 and 5 back shows that it is no longer asked.
  ASSERT_TRUE(context->resolveLineStyle(12, out, nullptr, data.get(), false));
  EXPECT_EQ(out, 12);
  ASSERT_TRUE(context->resolveLineWeight(5, out, nullptr, data.get(), true, false));
  EXPECT_EQ(out, 5);
}

TEST(DgDrawingWeights, WeightNumbersAndLineWeightsConvertBothWays)
{
  // Numbers 0 to 31 are converted. The rows outside that range, 32 and the negative ones, come
  // back as they went in, which keeps -1 and -2 usable as by level and by cell.
  const struct
  {
    OdInt32 weight, lineWeight;
  } toLineWeight[] = {{0, 0}, {1, 35}, {2, 48}, {3, 56}, {31, 448}, {32, 32}, {-1, -1}, {-2, -2}, {-7, -7}};
  for (const auto& c : toLineWeight)
    EXPECT_EQ(odDgLineWeightFromWeight(c.weight), c.lineWeight) << c.weight;
  // Going back, in-between values also get an answer: 211 gives 14 and 8 gives 0. The small values
  // 5 and 7 give -1, although 0 itself is weight 0.
  const struct
  {
    OdUInt32 lineWeight;
    OdInt32 weight;
  } toWeight[] = {{0, 0}, {448, 31}, {5, -1}, {7, -1}, {8, 0}, {35, 1}, {48, 2}, {56, 3}, {211, 14}};
  for (const auto& c : toWeight)
    EXPECT_EQ(odDgWeightFromLineWeight(c.lineWeight), c.weight) << c.lineWeight;
  // Holds for the whole range, so no two weight numbers may share a line weight. 32 is outside it,
  // because it is passed through and not converted.
  for (OdInt32 w = 0; w <= 31; ++w)
    EXPECT_EQ(odDgWeightFromLineWeight(static_cast<OdUInt32>(odDgLineWeightFromWeight(w))), w) << w;
}

TEST_F(DrawingContext, LineWeightConfigurationTakesOnlyWhatTheKitNumbers)
{
  // Entry 0 holds points, 1 caps and 2 joins. An unknown entry such as 7 reads as 0.
  EXPECT_EQ(context->lineWeightConfiguration(0), 1u);
  EXPECT_EQ(context->lineWeightConfiguration(1), 0u);
  EXPECT_EQ(context->lineWeightConfiguration(2), 3u);
  EXPECT_EQ(context->lineWeightConfiguration(7), 0u);
  // The steps build on each other, so their order matters. Joins stay 3 after the value 4 and then
  // take 5; caps ignore 5 and take 4; points turn 9 into 1. Entries 3 and -1 change nothing.
  const struct
  {
    int entry;
    OdUInt32 value;
    OdUInt32 points, caps, joins;
  } steps[] = {{2, 4, 1, 0, 3}, {2, 5, 1, 0, 5}, {1, 5, 1, 0, 5}, {1, 4, 1, 4, 5}, {0, 0, 0, 4, 5},
               {0, 9, 1, 4, 5}, {2, 2, 1, 4, 2}, {3, 1, 1, 4, 2}, {-1, 1, 1, 4, 2}};
  for (const auto& s : steps)
  {
    SCOPED_TRACE(::testing::Message() << s.entry << " " << s.value);
    context->setLineWeightConfiguration(s.entry, s.value);
    EXPECT_EQ(context->lineWeightConfiguration(0), s.points);
    EXPECT_EQ(context->lineWeightConfiguration(1), s.caps);
    EXPECT_EQ(context->lineWeightConfiguration(2), s.joins);
  }
}

TEST_F(DrawingContext, AFreshContextAnswersTheKitsQueries)
{
  EXPECT_EQ(context->getDatabase(), db.get());
  EXPECT_EQ(context->database(), db.get());
  EXPECT_DOUBLE_EQ(context->getCommonLineStyleScale(), 1.0);
  EXPECT_DOUBLE_EQ(context->getLineWeightDisplayFactor(), 1.0 / 7.2);
  EXPECT_TRUE(context->getDeferReferences());
  EXPECT_FALSE(context->supportsPlotStyles());
  EXPECT_FALSE(context->isPlotGeneration());
  EXPECT_TRUE(context->openView().isNull());
  OdGiTextStyle style;
  // Set to another size first, so that the 1.0 checked below can only come from the context
  // filling in its defaults.
  style.setTextSize(5.0);
  context->getDefaultTextStyle(style);
  EXPECT_TRUE(style.fileName() == OdString(L"CHAR_FAST_FONT"));
  EXPECT_TRUE(style.bigFontFileName().isEmpty());
  EXPECT_DOUBLE_EQ(style.textSize(), 1.0);
  EXPECT_DOUBLE_EQ(style.xScale(), 1.0);
  // Drawables by id, and null for none.
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  // The cast turns the line into its drawable base before the addresses are compared. The context
  // must hand back the resident object itself, not a copy.
  EXPECT_EQ(context->openDrawable(line->elementId()).get(), static_cast<OdGiDrawable*>(line.get()));
  EXPECT_TRUE(context->openDrawable(OdDgElementId()).isNull());
  // A view set by an id of another kind is refused when opened.
  context->setView(line->elementId());
  // errorOf runs the call and gives the code of the error it throws. setView has accepted the id
  // without complaint; the class is checked when the view is opened.
  EXPECT_EQ(errorOf([&] { context->openView(); }), static_cast<int>(eNotThatKindOfClass));
  context->setView(OdDgElementId());
  EXPECT_TRUE(context->openView().isNull());
  // The display-style and print-style variants.
  OdGiContextForDgDatabasePtr plot = OdGiContextForDgDatabaseToPlotStyleSupport::createObject();
  EXPECT_TRUE(plot->supportsPlotStyles());
  // The plot-style variant also counts as a display-style one, so code that tests for the latter
  // accepts both.
  EXPECT_TRUE(plot->isKindOf(OdGiContextForDgDatabaseToDisplayStyleSupport::desc()));
}

TEST_F(DrawingContext, MaterialsAreFoundByNameInTheirDatabase)
{
  EXPECT_TRUE(context->getMaterialIdByName(OdString("nothing")).isNull());
  OdSmartPtr<OdDgMaterialTable> table = db->getMaterialTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  OdSmartPtr<OdDgMaterialTableRecord> material = make<OdDgMaterialTableRecord>();
  material->setName(OdString("Glass"));
  // The material is added with the table as its owner, and its id is then entered in the table's
  // list of children.
  const OdDgElementId id = db->addElement(material.get(), 0, table->elementId());
  table->appendChildId(id);
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(context->getMaterialIdByName(OdString("Glass")), id);
  EXPECT_EQ(context->getMaterialIdByName(OdString("Glass"), db.get()), id);
  // An object that is no database gives a null id. The context's own database is not searched in
  // its place, although it holds "Glass".
  OdSmartPtr<OdDgLine3d> stranger = make<OdDgLine3d>();
  EXPECT_TRUE(context->getMaterialIdByName(OdString("Glass"), stranger.get()).isNull());
  OdSmartPtr<WarningContext> bare = OdRxObjectImpl<WarningContext>::createObject();
  // A context without a database answers null here and throws nothing.
  EXPECT_TRUE(bare->getMaterialIdByName(OdString("Glass")).isNull());
}

TEST_F(DrawingContext, AContextLeavesOnlyTheReactorsItJoined)
{
  OdDgDatabasePtr first = services->createDatabase();
  first->initialize();
  OdDgDatabasePtr second = services->createDatabase();
  second->initialize();
  std::vector<OdDgDatabaseReactor*> reactors;
  {
    // This block sets the order of destruction: second goes while the context still draws it, then
    // the context goes, and first is still there to be left.
    OdSmartPtr<WarningContext> c = OdRxObjectImpl<WarningContext>::createObject();
    c->setDatabase(first.get());
    // Handed a database without attaching: the context draws it but stays
    // on the reactors of the one it joined, and the new one never hears of it.
    c->setDatabase(second.get(), false);
    EXPECT_EQ(c->getDatabase(), second.get());
    // getReactors replaces what the vector held, which is why the same vector can go from one
    // entry for first to none for second.
    first->getReactors(reactors);
    EXPECT_EQ(reactors.size(), 1u);
    second->getReactors(reactors);
    EXPECT_TRUE(reactors.empty());
    // A database it never joined may go first: the context leaves it alone.
    second = nullptr;
  }
  // The context that went left the reactors it joined.
  first->getReactors(reactors);
  // Shows that the context remembers which database it joined. Leaving the one it last drew would
  // keep a dangling reactor on first.
  EXPECT_TRUE(reactors.empty());
}

TEST_F(DrawingContext, TheContextLetsGoOfADatabaseThatGoesAway)
{
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdSmartPtr<WarningContext> c = OdRxObjectImpl<WarningContext>::createObject();
  c->setDatabase(other.get());
  std::vector<OdDgDatabaseReactor*> reactors;
  other->getReactors(reactors);
  EXPECT_EQ(reactors.size(), 1u);
  // The context holds no counted reference, so this destroys the database. Being on its reactor
  // list, the context is told and clears its pointer, which would otherwise dangle.
  other = nullptr;
  EXPECT_EQ(c->getDatabase(), nullptr);
  // A context that goes leaves no reactor behind.
  std::vector<OdDgDatabaseReactor*> before;
  // The fixture's own context is already on this list, so the checks compare with a starting count
  // and not with 0 or 1. The context c is reused after its first database went.
  db->getReactors(before);
  c->setDatabase(db.get());
  db->getReactors(reactors);
  EXPECT_EQ(reactors.size(), before.size() + 1);
  c = nullptr;
  db->getReactors(reactors);
  EXPECT_EQ(reactors.size(), before.size());
  // Without attaching the holder stays off the database's list.
  OdSmartPtr<WarningContext> quiet = OdRxObjectImpl<WarningContext>::createObject();
  // Staying off the list has a price: such a context is not told when the database goes, so its
  // user must see that the database lives long enough.
  quiet->setDatabase(db.get(), false);
  db->getReactors(reactors);
  EXPECT_EQ(reactors.size(), before.size());
  EXPECT_EQ(quiet->getDatabase(), db.get());
}

// Traits that belong to no DGN context give null, as a null pointer does. Callers can therefore
// ask for any traits and need only test the result.
TEST(DgDrawingContextTraits, ForeignTraitsHaveNoDgnContext)
{
  OdGiDummySubEntityTraits plain;
  EXPECT_EQ(OdGiContextForDgDatabase::fromDrawContext(&plain), nullptr);
  EXPECT_EQ(OdGiContextForDgDatabase::fromDrawContext(nullptr), nullptr);
  dgntest::RecordingDraw draw;
  EXPECT_EQ(OdGiContextForDgDatabase::fromDrawContext(&draw.subEntityTraits()), nullptr);
}

TEST(DgDrawingContextTraits, AVectorizersTraitsLeadToItsContext)
{
  // A vectorizer is a world and a viewport drawing at once: its traits
  // must still lead to the DGN context it draws with, or no element would
  // resolve its symbology through the context.
  OdDgModuleScope module;
  OdSmartPtr<OdGiContextForDgDatabase> context = OdGiContextForDgDatabase::createObject();
  OdGiBaseVectorizer vectorizer;
  vectorizer.setDrawContext(context.get());
  EXPECT_EQ(OdGiContextForDgDatabase::fromDrawContext(&vectorizer.subEntityTraits()), context.get());
  // A vectorizer has several base classes, so its world-draw part may lie at another address than
  // the object. The cast picks that part before the pointers are compared.
  EXPECT_EQ(odgiCommonDrawOf(&vectorizer.subEntityTraits()), static_cast<const OdGiWorldDraw*>(&vectorizer));
  OdGiBaseVectorizer other;
  // A vectorizer that was never given a DGN context gives null, not the context of the one above.
  EXPECT_EQ(OdGiContextForDgDatabase::fromDrawContext(&other.subEntityTraits()), nullptr);
}

// ---------------------------------------------------------------------------
// The drawing data

TEST(DgDrawingData, AFreshInstanceHoldsTheDefaults)
{
  OdDgModuleScope module;
  OdGiAuxDataForDgDatabasePtr data = newData();
  // Compares the stored words as wholes, so a change to any default bit fails here. The switches
  // read below are answers drawn from these words.
  EXPECT_EQ(data->getFlags(), 0x0005B278u);
  EXPECT_EQ(data->getFlags2(), 0u);
  EXPECT_EQ(data->getExtraSwitches(), 0u);
  EXPECT_EQ(data->getTransparency(), 0x020000FFu);
  EXPECT_EQ(data->getReferenceValue(), -1);
  EXPECT_EQ(data->getColorAdjustment(), nullptr);
  EXPECT_DOUBLE_EQ(data->getScale(), 1.0);
  EXPECT_EQ(data->getDatabase(), nullptr);
  EXPECT_TRUE(data->getLayerOverrides().isNull());
  // Both are true while the extra switches are 0, because they are stored inverted: a set bit
  // means off.
  EXPECT_TRUE(data->excludeLayoutReferences());
  EXPECT_TRUE(data->annotationScaling());
  // The switches of a fresh instance win over any view; without data and
  // view the defaults hold.
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::getDisplayFlag3(data.get(), nullptr));
  EXPECT_FALSE(OdGiAuxDataForDgDatabase::getDisplayFlag10(data.get(), nullptr));
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::getDisplayFlag3(nullptr, nullptr));
  EXPECT_FALSE(OdGiAuxDataForDgDatabase::getDisplayFlag10(nullptr, nullptr));
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::getDisplayFlag13(nullptr, nullptr));
  // With neither data nor view this answer is a default of its own and is not read from a stored
  // bit.
  EXPECT_FALSE(OdGiAuxDataForDgDatabase::getDisplayFlagB12Clear(nullptr, nullptr));
  EXPECT_EQ(OdGiAuxDataForDgDatabase::getDisplayValue(nullptr, nullptr), 0u);
}

TEST(DgDrawingData, FieldsSwitchesAndTheReferenceStack)
{
  OdDgModuleScope module;
  OdGiAuxDataForDgDatabasePtr data = newData();
  // A value with 0x01 in its top byte is ignored and the default stays. The next one has 0x02
  // there and is taken whole.
  data->setTransparency(0x01000080);
  EXPECT_EQ(data->getTransparency(), 0x020000FFu);
  data->setTransparency(0x02000040);
  EXPECT_EQ(data->getTransparency(), 0x02000040u);
  data->setReferenceValue(4);
  EXPECT_EQ(data->getReferenceValue(), 4);
  data->setColorAdjustment(0.5, 0.25, 1.0);
  ASSERT_NE(data->getColorAdjustment(), nullptr);
  EXPECT_DOUBLE_EQ(data->getColorAdjustment()[1], 0.25);

  // The inverted switch: set true clears the stored bit and answers the
  // old value.
  data->setFlags2(1u << 12);
  // The answer is the switch's old value, false, because bit 12 was set. Afterwards the bit is
  // clear and the switch reads true.
  EXPECT_FALSE(OdGiAuxDataForDgDatabase::setDisplayFlagB12Clear(true, data.get(), nullptr));
  EXPECT_EQ(data->getFlags2() & (1u << 12), 0u);
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::getDisplayFlagB12Clear(data.get(), nullptr));
  // Returns the old value 0. Only six bits are kept, so 77 = 0x4D is stored as 0x0D = 13.
  EXPECT_EQ(OdGiAuxDataForDgDatabase::setDisplayValue(77, data.get(), nullptr), 0u);
  EXPECT_EQ(OdGiAuxDataForDgDatabase::getDisplayValue(data.get(), nullptr), 77u & 0x3Fu);

  // Layout exclusion and annotation scaling are the extra switches 2 and 3,
  // stored inverted; the display-flags word does not change.
  const OdUInt32 flags = data->getFlags();
  // Switching both off sets bits 2 and 3, 4 + 8 = 0x0C. Switch 1 then adds 2, giving 0x0E, while
  // number 6 is out of range and is ignored.
  data->setExcludeLayoutReferences(false);
  data->setAnnotationScaling(false);
  EXPECT_EQ(data->getExtraSwitches(), 0x0Cu);
  EXPECT_EQ(data->getFlags(), flags);
  data->setExtraSwitch(1, true);
  data->setExtraSwitch(6, true);
  EXPECT_EQ(data->getExtraSwitches(), 0x0Eu);

  // Nothing that is no attachment joins the stack.
  data->pushReferenceAttachment(nullptr, true);
  data->pushReferenceAttachment(OdDgLine2d::createObject().get(), true);
  EXPECT_TRUE(data->isElementStackEmpty());
  // Asking for an entry that the empty stack does not have gives a null id and number 0, not an
  // error.
  EXPECT_TRUE(data->getReferenceEntry(5).id.isNull());
  EXPECT_EQ(data->getReferenceEntry(5).number, 0);

  // A clone copies everything but the level overrides; a copy into an
  // existing instance replaces what it had.
  OdSmartPtr<OdGiLayerOverridesForDgDatabase> overrides = OdGiLayerOverridesForDgDatabase::createObject();
  data->setLayerOverrides(overrides.get());
  EXPECT_EQ(data->getLayerOverrides().get(), static_cast<OdGiLayerOverrides*>(overrides.get()));
  EXPECT_EQ(errorOf([&] { data->setLayerOverrides(OdDgLine2d::createObject().get()); }), eNotThatKindOfClass);
  // Set again after the refused call, so that the overrides are surely present when the clone is
  // made. The null found in the clone then shows that cloning drops them.
  data->setLayerOverrides(overrides.get());
  OdGiAuxDataForDgDatabasePtr copy = data->clone();
  EXPECT_EQ(copy->getFlags(), data->getFlags());
  EXPECT_EQ(copy->getFlags2(), data->getFlags2());
  EXPECT_EQ(copy->getExtraSwitches(), data->getExtraSwitches());
  EXPECT_EQ(copy->getTransparency(), 0x02000040u);
  EXPECT_EQ(copy->getReferenceValue(), 4);
  ASSERT_NE(copy->getColorAdjustment(), nullptr);
  // The adjustment must be a copy in memory of its own. Sharing the pointer would tie the clone to
  // the life and later changes of its source.
  EXPECT_NE(copy->getColorAdjustment(), data->getColorAdjustment());
  EXPECT_DOUBLE_EQ(copy->getColorAdjustment()[0], 0.5);
  EXPECT_TRUE(copy->getLayerOverrides().isNull());
  OdGiAuxDataForDgDatabasePtr target = newData();
  // Gives the target an adjustment first, so the copy has to replace existing values: the third
  // goes from 9 to 1.0.
  target->setColorAdjustment(9, 9, 9);
  target->copyFrom(data.get());
  EXPECT_DOUBLE_EQ(target->getColorAdjustment()[2], 1.0);
}

TEST(DgDrawingData, TheMasterDatabaseOrTheTraitsKeepTheData)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdGiAuxDataForDgDatabasePtr data = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
  EXPECT_EQ(data->getDatabase(), db.get());
  // Creating data for a database notes the database in the data but does not make it that
  // database's current data. That takes the call below.
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::fromMasterDatabase(db.get()).isNull());
  // With no traits to carry it, the data is kept for the database, and a lookup without a drawing
  // finds it there.
  OdGiAuxDataForDgDatabase::setOnSubEntityTraits(nullptr, db.get(), data.get());
  EXPECT_EQ(OdGiAuxDataForDgDatabase::fromMasterDatabase(db.get()).get(), data.get());
  EXPECT_EQ(OdGiAuxDataForDgDatabase::fromContextOrMasterDatabase(nullptr, db.get()).get(), data.get());
  // A drawing with traits answers for its traits, even when they carry none.
  dgntest::RecordingDraw draw;
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::fromContextOrMasterDatabase(&draw, db.get()).isNull());
  // Passing null removes the data again, and asking for no database at all also gives null.
  OdGiAuxDataForDgDatabase::setForMasterDatabase(db.get(), nullptr);
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::fromMasterDatabase(db.get()).isNull());
  EXPECT_TRUE(OdGiAuxDataForDgDatabase::fromMasterDatabase(nullptr).isNull());
}

TEST_F(DrawingContext, ASwitchSetWithoutDataWritesOnlyIntoAViewOpenForWrite)
{
  const OdDgElementId viewId = firstViewId();
  // Neither a view handed out unopened nor one open for read takes it.
  OdDgViewPtr read = OdDgView::cast(viewId.openObject().get());
  read->setOpenMode(kDgForRead);
  // -1 from errorOf means that nothing was thrown: the refusal is silent, and the flag checked
  // next simply has not changed.
  EXPECT_EQ(errorOf([&] { OdGiAuxDataForDgDatabase::setDisplayFlag10(true, nullptr, read.get()); }), -1);
  EXPECT_FALSE(read->getViewFlag10());
  read->setOpenMode(kDgNotOpen);
  const bool before = read->getViewFlag3();
  // The return value is the switch's old value and says nothing about success. It is the same
  // here, where the write is refused, as below, where it is done, so a caller cannot tell the two
  // apart by it.
  EXPECT_EQ(OdGiAuxDataForDgDatabase::setDisplayFlag3(!before, nullptr, read.get()), before);
  EXPECT_EQ(OdDgView::cast(viewId.openObject().get())->getViewFlag3(), before);
  EXPECT_EQ(OdGiAuxDataForDgDatabase::setDisplayFlagC0(true, nullptr, read.get()), false);
  EXPECT_EQ(read->getPrimaryCellSwitch(), 0);
  // Lets go of the view before it is opened for write below.
  read = nullptr;
  {
    OdDgViewPtr write = OdDgView::cast(db->openForWrite(viewId).get());
    write->setOpenMode(kDgForWrite);
    EXPECT_EQ(OdGiAuxDataForDgDatabase::setDisplayFlag3(!before, nullptr, write.get()), before);
    EXPECT_EQ(write->getViewFlag3(), !before);
    EXPECT_TRUE(OdGiAuxDataForDgDatabase::setDisplayFlagB18Clear(false, nullptr, write.get()) ||
                write->getViewFlagB(18));
    // An inverted switch: setting it to false sets bit 18 of the view.
    EXPECT_TRUE(write->getViewFlagB(18));
    OdGiAuxDataForDgDatabase::setDisplayFlagC0(true, nullptr, write.get());
    // This switch is kept in the view as a number of its own, 0 or 1, and also reaches the display
    // switches as the area filter.
    EXPECT_EQ(write->getPrimaryCellSwitch(), 1);
    EXPECT_TRUE(OdDgDisplaySwitches::fromView(*write).primaryAreaFilter);
    // Puts the object back to not open, the mode in which the sets above were ignored. The last
    // check reads the view again through its id to show that the change has stayed.
    write->setOpenMode(kDgNotOpen);
  }
  EXPECT_EQ(OdDgView::cast(viewId.openObject().get())->getViewFlag3(), !before);
}

TEST_F(DrawingContext, DisplaySwitchesForTheDrawingFollowTheDataBeforeTheView)
{
  const OdDgElementId viewId = firstViewId();
  {
    OdDgViewPtr write = OdDgView::cast(db->openForWrite(viewId).get());
    // These two flags are turned off because they are on in fresh data, so the answers below show
    // whether the view or the data was read.
    write->setViewFlag13(false);
    write->setViewFlag16(false);
  }
  OdDgViewPtr view = OdDgView::cast(viewId.openObject().get());
  EXPECT_FALSE(OdDgDisplaySwitches::fromDrawing(nullptr, view.get()).dimensionsShown);
  EXPECT_FALSE(OdDgDisplaySwitches::fromDrawing(nullptr, view.get()).fillShown);
  OdGiAuxDataForDgDatabasePtr data = newData();
  const OdDgDisplaySwitches s = OdDgDisplaySwitches::fromDrawing(data.get(), view.get());
  EXPECT_TRUE(s.dimensionsShown);
  EXPECT_TRUE(s.fillShown);
  EXPECT_TRUE(s.lineWeightsShown);
  EXPECT_TRUE(s.tagsShown);
  // After the copy the data carries the view's setting itself and gives the same answer with no
  // view passed.
  data->setFromView(*view);
  EXPECT_FALSE(OdDgDisplaySwitches::fromDrawing(data.get(), nullptr).dimensionsShown);
  // The words of a reference's stored flags are taken whole.
  data->setFromViewFlags(0x8u, 0x100u);
  // The first word is now exactly 0x8, with no default bit left. 0x100 is bit 8 of the second
  // word, the one flag B8 reads.
  EXPECT_EQ(data->getFlags(), 0x8u);
  EXPECT_TRUE(data->getFlagB8());
  EXPECT_FALSE(data->getFlagC0());
}

// ---------------------------------------------------------------------------
// Registration

TEST(DgDrawingContextClasses, TheModuleRegistersAndRemovesTheClasses)
{
  // Needs a process in which no module is alive. A scope left over from another test would make
  // the checks for missing classes meaningless.
  ASSERT_FALSE(odDgIsInitialized());
  EXPECT_EQ(OdGiContextForDgDatabase::desc(), nullptr);
  EXPECT_EQ(errorOf([] { OdGiAuxDataForDgDatabase::rxUninit(); }), eNotInitializedYet);
  EXPECT_EQ(errorOf([] { OdGiAuxDataForDgDatabase::createForDatabase(nullptr); }), eNotInitializedYet);
  {
    OdDgModuleScope module;
    const struct
    {
      const char* name;
      const char* parent;
    } classes[] = {
        {"OdGiContextForDgDatabase", "OdGiDefaultContext"},
        {"OdGiContextForDgDatabaseToDisplayStyleSupport", "OdGiContextForDgDatabase"},
        {"OdGiContextForDgDatabaseToPlotStyleSupport", "OdGiContextForDgDatabaseToDisplayStyleSupport"},
        {"OdGiContextForDgDatabaseToExport", "OdGiContextForDgDatabaseToPlotStyleSupport"},
        {"OdGiLayerOverridesForDgDatabase", "OdGiLayerOverrides"},
        {"OdGiAuxDataForDgDatabase", "OdGiAuxiliaryData"},
    };
    // Each class must be found by name, have the listed parent and create objects whose own class
    // is exactly the one asked. A class that creates objects of its parent would pass the first
    // two checks but not the last.
    for (const auto& c : classes)
    {
      SCOPED_TRACE(c.name);
      OdRxClassPtr cls = OdRxClass::cast(odrxClassDictionary()->getAt(OdString(c.name)).get());
      ASSERT_FALSE(cls.isNull());
      // Asserted before the parent's name is read, since a class registered without a parent would
      // otherwise crash the test.
      ASSERT_NE(cls->myParent(), nullptr);
      EXPECT_EQ(cls->myParent()->name().toUtf8(), std::string(c.parent));
      OdRxObjectPtr made = cls->create();
      ASSERT_FALSE(made.isNull());
      EXPECT_EQ(made->isA(), cls.get());
    }
    // A second registration is refused while the first holds, just as removal is refused once the
    // module has gone.
    EXPECT_EQ(errorOf([] { OdGiContextForDgDatabase::rxInit(); }), eExtendedError);
    EXPECT_EQ(errorOf([] { OdGiAuxDataForDgDatabase::rxInit(); }), eExtendedError);
    EXPECT_EQ(errorOf([] { OdGiLayerOverridesForDgDatabase::rxInit(); }), eExtendedError);
    EXPECT_EQ(errorOf([] { OdGiContextForDgDatabaseToExport::rxInit(); }), eExtendedError);
  }
  EXPECT_EQ(errorOf([] { OdGiContextForDgDatabaseToExport::rxUninit(); }), eNotInitializedYet);
  EXPECT_EQ(OdGiContextForDgDatabase::desc(), nullptr);
  EXPECT_EQ(errorOf([] { OdGiContextForDgDatabaseToPlotStyleSupport::rxUninit(); }), eNotInitializedYet);
}

// ---------------------------------------------------------------------------
// Line-style scale tracking

int countModelReactors(const OdDgElementId& modelId)
{
  // The second argument lets an erased model be opened too, which the test with an erased model
  // depends on.
  OdDgElementPtr model = modelId.openObject(kDgForRead, true);
  int n = 0;
  // A model may carry reactors of other kinds. The cast gives null for those, so they add 0.
  for (const OdDgElementReactorPtr& r : model->getReactors())
    n += dynamic_cast<OdDgChangeLineStyleScaleModelReactor*>(r.get()) != nullptr;
  return n;
}

// The list mixes contexts and scale reactors, since every attached context is on it as well. Only
// the scale reactors are counted, so tests need no starting count.
int countDatabaseReactors(OdDgDatabase* db)
{
  std::vector<OdDgDatabaseReactor*> reactors;
  db->getReactors(reactors);
  int n = 0;
  for (OdDgDatabaseReactor* r : reactors)
    n += dynamic_cast<OdDgChangeLineStyleScaleDatabaseReactor*>(r) != nullptr;
  return n;
}

TEST_F(DrawingContext, TheCommonLineStyleScaleFollowsTheViewsModel)
{
  const OdDgElementId modelId = db->getDefaultModelId();
  context->setView(firstViewId());
  context->attachLineStyleScaleReactors();
  // The second call must find the reactors of the first. The counts of 1 below would otherwise be
  // 2.
  context->attachLineStyleScaleReactors();
  EXPECT_TRUE(context->areLineStyleScaleReactorsAttached());
  EXPECT_EQ(countModelReactors(modelId), 1);
  EXPECT_EQ(countDatabaseReactors(db.get()), 1);
  EXPECT_NE(context->lineStyleScaleReactor(), nullptr);

  // The model's scale changes: the context follows.
  {
    OdDgModelPtr model = OdDgModel::cast(db->openForWrite(modelId).get());
    // The block ends right after this change, so the model opened for write is released before the
    // scale is read.
    model->setLineStyleScale(2.5);
  }
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  // The expected value comes from the model through the library's own function. It need not be
  // 2.5, as the factor may depend on more than the scale just set.
  const double factor = getModelScaleFactor(model.get());
  EXPECT_DOUBLE_EQ(context->getCommonLineStyleScale(), factor);
  // A change of the design file header recomputes it.
  context->setCommonLineStyleScale(99.0);
  db->setActiveColor(3);
  EXPECT_DOUBLE_EQ(context->getCommonLineStyleScale(), factor);

  // Another view (here none) lets go of both reactors.
  context->setView(OdDgElementId());
  EXPECT_FALSE(context->areLineStyleScaleReactorsAttached());
  // Both lists are checked, because a reactor left on either would go on calling a context that
  // has moved to another view.
  EXPECT_EQ(countModelReactors(modelId), 0);
  EXPECT_EQ(countDatabaseReactors(db.get()), 0);
  EXPECT_EQ(context->lineStyleScaleReactor(), nullptr);
  // Without a view nothing attaches.
  context->attachLineStyleScaleReactors();
  EXPECT_FALSE(context->areLineStyleScaleReactorsAttached());
}

TEST_F(DrawingContext, ADestroyedContextLeavesNoScaleReactorsBehind)
{
  const OdDgElementId modelId = db->getDefaultModelId();
  {
    OdSmartPtr<WarningContext> other = OdRxObjectImpl<WarningContext>::createObject();
    other->setDatabase(db.get());
    other->setView(firstViewId());
    other->attachLineStyleScaleReactors();
    // Both contexts watch the same model, and each has a reactor pair of its own, so the counts
    // are 2. The search for an existing reactor thus goes by context as well as by model.
    context->setView(firstViewId());
    context->attachLineStyleScaleReactors();
    EXPECT_EQ(countModelReactors(modelId), 2);
    EXPECT_EQ(countDatabaseReactors(db.get()), 2);
  }
  // Only the other context's went; a header change reaches the one left.
  EXPECT_EQ(countModelReactors(modelId), 1);
  EXPECT_EQ(countDatabaseReactors(db.get()), 1);
  // If the destroyed context had left its database reactor behind, this change would call into
  // freed memory.
  db->setActiveColor(4);
  // The find functions do nothing for null arguments.
  findOrAttachModelReactor(OdDgElementId(), context.get());
  EXPECT_TRUE(findOrAttachDatabaseReactor(nullptr, context.get()).isNull());
  EXPECT_TRUE(findOrAttachDatabaseReactor(db.get(), nullptr).isNull());
  // A model id that is no model is refused.
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  // A null model id is passed over in silence, but an id that opens as something other than a
  // model throws.
  EXPECT_EQ(errorOf([&] { findOrAttachModelReactor(line->elementId(), context.get()); }), eNotThatKindOfClass);
}

TEST_F(DrawingContext, AnErasedModelStillTakesAndGivesUpItsScaleReactor)
{
  const OdDgElementId modelId = db->getDefaultModelId();
  db->eraseElement(modelId);
  ASSERT_TRUE(modelId.isErased());
  // Called twice on purpose: the second call has to find the first reactor although the model is
  // erased, so the count stays 1.
  findOrAttachModelReactor(modelId, context.get());
  findOrAttachModelReactor(modelId, context.get());
  EXPECT_EQ(countModelReactors(modelId), 1);
  // Detaching must open the erased model as well. Otherwise its reactor would outlive the context
  // it refers to.
  detachModelReactor(modelId, context.get());
  EXPECT_EQ(countModelReactors(modelId), 0);
}

TEST_F(DrawingContext, AViewWithoutAModelAttachesNoReactors)
{
  const OdDgElementId viewId = firstViewId();
  {
    OdDgViewPtr write = OdDgView::cast(db->openForWrite(viewId).get());
    // No model has this index, so the view's model id comes out null. The assertion after the
    // block confirms that before anything is attached.
    write->setModelIndex(12345);
  }
  ASSERT_TRUE(OdDgView::cast(viewId.openObject().get())->getModelId().isNull());
  context->setView(viewId);
  context->attachLineStyleScaleReactors();
  // The flag says that attaching was carried out for this view, not that reactors exist. It is
  // true here while the database carries none.
  EXPECT_TRUE(context->areLineStyleScaleReactorsAttached());
  EXPECT_EQ(countDatabaseReactors(db.get()), 0);
}
} // namespace
