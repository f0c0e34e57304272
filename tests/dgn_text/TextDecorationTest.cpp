/*
 * Checks how decorating a text (underline, overline, background, grey box) changes the sub-entity
 * traits it is drawn with. The tests put known values into dummy traits, call one of the
 * odDgApplyText functions, and compare both the traits and the OdDgTextTraitsState, which notes
 * what was saved and what was changed. Small resolvers answer the line style lookups and remember
 * them, so a test can tell whether a lookup took place and with which level. Two tests build a
 * database with levels, because the level handed to the resolver may come from the text, from the
 * traits or from the drawing's overrides.
 */
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "geometry/DgTextDecoration.h"
#include "symbology/DgDrawUtilities.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "levels/DgLevelClasses.h"
#include "tables/DgTables.h"
#include "elements/DgLayerOverrides.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdRxObjectImpl.h"

namespace
{
// A resolver that answers every line style and weight as given and
// remembers what it was asked.
class Resolver : public OdDgTextDecorationResolver
{
public:
  // Mutable because resolveLineStyle is const. A count of zero proves that a locked line type is
  // not even looked up.
  mutable int styleAsks = 0;
  bool resolveLineStyle(OdInt32&, const OdDgElement*) const override
  {
    ++styleAsks;
    return true;
  }
};

class TextDecoration : public ::testing::Test
{
protected:
  // Declared first, so the module is up before the text below is created and goes down only after
  // the text is released.
  OdDgModuleScope module;
  OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
  OdGiDummySubEntityTraits traits;
  // Shared by all calls within one test, so saved values and flags add up from call to call.
  OdDgTextTraitsState state;
  Resolver resolver;

  void SetUp() override
  {
    // Distinct starting values, so that a value left alone, saved or overwritten can be told
    // apart. Draw flag 0x1 shows whether the fill bit is added without losing the bits already
    // there.
    traits.setTrueColor(OdCmEntityColor(1, 2, 3));
    traits.setLineWeight(7);
    traits.setDrawFlags(0x1);
  }
};
} // namespace

TEST_F(TextDecoration, TrueColourSwapsRedAndBlue)
{
  // The argument holds red in its low byte, while the entity colour holds it in bits 16 to 23,
  // under the method byte 0xC2. So 0x0000FF becomes FF, 00, 00, and 0x112233 further down becomes
  // 33, 22, 11.
  odDgApplyTextTrueColor(*text, traits, 0x0000FF, state, false);
  EXPECT_EQ(traits.trueColor().color(), 0xC2FF0000u);
  EXPECT_TRUE(state.colorSaved);
  EXPECT_TRUE(state.colorChanged);
  EXPECT_EQ(state.savedTrueColor.color(), OdCmEntityColor(1, 2, 3).color());
  EXPECT_EQ(state.savedDrawFlags, 0x1u);
  EXPECT_EQ(traits.drawFlags(), 0x1u);
  // A fill goes to the secondary colour with draw-flag bit 15.
  odDgApplyTextTrueColor(*text, traits, 0x112233, state, true);
  EXPECT_EQ(traits.secondaryTrueColor().color(), 0xC2332211u);
  EXPECT_EQ(traits.drawFlags(), 0x8001u);
  // The fill leaves the primary colour as the first call set it.
  EXPECT_EQ(traits.trueColor().color(), 0xC2FF0000u);
}

TEST_F(TextDecoration, GreyBox)
{
  OdDgTextDecorationProperties props;
  odDgApplyTextDecorationSymbology(*text, traits, &resolver, props, state, kDgTextGreyBox, 0, 0xA0A0A0);
  EXPECT_EQ(traits.drawFlags() & 0x8000, 0x8000u);
  EXPECT_EQ(traits.secondaryTrueColor().color(), 0xC2A0A0A0u);
  EXPECT_EQ(traits.trueColor().color(), 0xC2A0A0A0u);
  EXPECT_EQ(traits.lineWeight(), 0);
  // SetUp gives no line type, so the null checked next says little without this flag.
  EXPECT_TRUE(state.lineTypeChanged);
  EXPECT_EQ(traits.lineType(), nullptr);
}

TEST_F(TextDecoration, LockedTraitsAreLeftAndNotSaved)
{
  traits.setLockFlags(OdDgTraitsLocks::kColor | OdDgTraitsLocks::kLineWeight | OdDgTraitsLocks::kLineType);
  OdDgTextDecorationProperties props;
  odDgApplyTextDecorationSymbology(*text, traits, &resolver, props, state, kDgTextGreyBox, 0, 0xA0A0A0);
  EXPECT_EQ(traits.trueColor().color(), OdCmEntityColor(1, 2, 3).color());
  EXPECT_EQ(traits.lineWeight(), 7);
  // The fill bit belongs to the colour, so the colour lock keeps the draw flags unchanged as well.
  EXPECT_EQ(traits.drawFlags(), 0x1u);
  EXPECT_FALSE(state.colorSaved || state.weightSaved || state.lineTypeSaved);
  EXPECT_EQ(resolver.styleAsks, 0);
}

// The layer lock keeps nothing from being set: it makes the traits' layer
// the level that resolves, in place of the text's own.
TEST_F(TextDecoration, TheLayerLockResolvesWithTheTraitsLayer)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgElementPtr record = odDgCreateLevelRecord(OdString("Layer"), 300);
  const OdDgElementId level = db->getLevelTable(kDgOpenForWrite)->add(OdDgLevelTableRecord::cast(record.get()).get());
  ASSERT_FALSE(level.isNull());
  // The traits name a layer by the stub of the level's id.
  traits.setLayer(reinterpret_cast<OdDbStub*>(level.stub()));
  for (bool locked : {false, true})
  {
    SCOPED_TRACE(locked);
    traits.setLockFlags(locked ? OdDgTraitsLocks::kLayer : 0u);
    // Passed by reference and filled by the call, so each pass starts with a null level. It stays
    // null when unlocked and holds the traits' level when locked.
    OdDgElementPtr resolving;   // the text's own level: none
    odDgApplyTextLineStyle(*text, traits, &resolver, resolving, 1, state);
    EXPECT_EQ(locked ? level : OdDgElementId(), resolving.isNull() ? OdDgElementId() : resolving->elementId());
    EXPECT_TRUE(state.lineTypeChanged);
  }
}

TEST_F(TextDecoration, DecorationsWithoutOwnSymbologyLeaveTheTraits)
{
  // The colours are set while the own-symbology flags keep their defaults. Colour 3 would turn the
  // traits red if it were used, as the last call of this test shows.
  OdDgTextDecorationProperties props;
  props.underlineColor = 3;
  props.overlineColor = 3;
  for (int kind : {int(kDgTextUnderline), int(kDgTextOverline), 7})
  {
    odDgApplyTextDecorationSymbology(*text, traits, &resolver, props, state, kind, 1, 0xA0A0A0);
    EXPECT_EQ(traits.trueColor().color(), OdCmEntityColor(1, 2, 3).color()) << kind;
    EXPECT_FALSE(state.colorSaved);
  }
  props.underlineOwnSymbology = true;
  props.underlineLineWeight = 4;
  odDgApplyTextDecorationSymbology(*text, traits, &resolver, props, state, kDgTextUnderline, 1, 0xA0A0A0);
  EXPECT_EQ(traits.trueColor().color(), 0xC2FF0000u);   // index 3 of the built-in palette
  EXPECT_EQ(traits.lineWeight(), 4);
}

TEST_F(TextDecoration, TheStateKeepsTheValuesFromBeforeTheFirstDecoration)
{
  OdDgTextDecorationProperties props;
  props.backgroundFillColor = 1;
  props.backgroundLineColor = 2;
  // The background takes its line weight from the underline's property: this 5 is the weight
  // expected after the first call.
  props.underlineLineWeight = 5;
  odDgApplyTextDecorationSymbology(*text, traits, &resolver, props, state, kDgTextBackground, 0, 0xA0A0A0);
  EXPECT_EQ(traits.lineWeight(), 5);
  EXPECT_EQ(traits.drawFlags(), 0x8001u);
  odDgApplyTextDecorationSymbology(*text, traits, &resolver, props, state, kDgTextGreyBox, 0, 0xA0A0A0);
  EXPECT_EQ(state.savedTrueColor.color(), OdCmEntityColor(1, 2, 3).color());
  // The grey box comes second and finds weight 5, yet the saved weight is still 7. Saving again on
  // each call would lose the values from before the decorations.
  EXPECT_EQ(state.savedLineWeight, 7);
  EXPECT_EQ(state.savedDrawFlags, 0x1u);
}

TEST_F(TextDecoration, WithoutADgnContextOnlyTheSavingHappens)
{
  OdDgTextDecorationProperties props;
  props.backgroundLineColor = 3;
  props.underlineLineWeight = 9;
  // The null resolver is the missing context: colour 3 and weight 9 are not applied, though the
  // old values are still saved.
  odDgApplyTextDecorationSymbology(*text, traits, nullptr, props, state, kDgTextBackground, 0, 0xA0A0A0);
  EXPECT_TRUE(state.colorSaved);
  EXPECT_TRUE(state.lineTypeSaved);
  EXPECT_TRUE(state.weightSaved);
  EXPECT_FALSE(state.colorChanged || state.lineTypeChanged || state.weightChanged);
  EXPECT_EQ(traits.lineWeight(), 7);
  EXPECT_EQ(traits.trueColor().color(), OdCmEntityColor(1, 2, 3).color());
  // The grey box needs no context for its colours.
  odDgApplyTextDecorationSymbology(*text, traits, nullptr, props, state, kDgTextGreyBox, 0, 0xA0A0A0);
  EXPECT_EQ(traits.trueColor().color(), 0xC2A0A0A0u);
}

namespace
{
// Remembers the level each line style was resolved with.
class LevelRecordingResolver : public OdDgTextDecorationResolver
{
public:
  mutable std::vector<OdDgElementId> levels;
  bool resolveLineStyle(OdInt32&, const OdDgElement* level) const override
  {
    // A null level is kept as a null id, so every lookup leaves one entry.
    levels.push_back(level ? level->elementId() : OdDgElementId());
    return true;
  }
};

// Traits that carry drawing data, as a vectorizer's do.
class AuxTraits : public OdGiDummySubEntityTraits
{
public:
  // Owns the data that auxData hands out as a bare pointer; null until a test sets it.
  OdGiAuxiliaryDataPtr aux;
  OdGiAuxiliaryData* auxData() const override { return aux.get(); }
};
} // namespace

// A text shown through a reference resolves its decorations with its level
// as the drawing maps it, not with the level its record names.
TEST_F(TextDecoration, DecorationsResolveWithTheLevelAsTheDrawingMapsIt)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgLevelTable> table = db->getLevelTable(kDgOpenForWrite);
  const OdDgElementId own =
      table->add(OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Own"), 300).get()).get());
  const OdDgElementId shown =
      table->add(OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Shown"), 301).get()).get());
  ASSERT_FALSE(own.isNull());
  ASSERT_FALSE(shown.isNull());
  OdSmartPtr<OdDgText2d> placed = OdDgText2d::createObject();
  db->addElement(placed.get(), 0, db->getDefaultModelId());
  // The text names its level by number; 300 is the number "Own" was created with, so getLevelId
  // answers that level's id.
  ASSERT_EQ(placed->setLevelEntryId(300), eOk);
  ASSERT_EQ(placed->getLevelId(), own);

  AuxTraits drawn;
  OdGiAuxDataForDgDatabasePtr aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  // Both pointers share one object, so overrides set through aux in the loop are seen through the
  // traits.
  drawn.aux = aux;
  OdDgTextDecorationProperties props;
  struct Case
  {
    bool mapped;
    OdDgElementId expected;
  };
  for (const Case& c : {Case{false, own}, Case{true, shown}})
  {
    SCOPED_TRACE(c.mapped);
    // New overrides for each pass, so no mapping carries over. Without an entry the text's own
    // level is expected; with own mapped to shown, the resolver must get shown.
    OdGiLayerOverridesForDgDatabasePtr overrides = OdRxObjectImpl<OdGiLayerOverridesForDgDatabase>::createObject();
    if (c.mapped)
      overrides->set(own, shown);
    aux->setLayerOverrides(overrides.get());
    LevelRecordingResolver recording;
    OdDgTextTraitsState fresh;
    odDgApplyTextDecorationSymbology(*placed, drawn, &recording, props, fresh, kDgTextGreyBox, 0, 0xA0A0A0);
    // One decoration asks for one line style; the assertion also guards the index below.
    ASSERT_EQ(recording.levels.size(), 1u);
    EXPECT_EQ(recording.levels[0], c.expected);
  }
}
