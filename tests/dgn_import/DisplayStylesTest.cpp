// DGN display styles as drawing visual styles: the face part and edge model
// of each display mode, the display part from the style's switches, the
// overrides of transparency, edge colour, edge width and hidden-edge line
// style, and the table step with its names and element records, also on
// the real drawings that hold display styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DgnImport.h"
#include "OdAnsiString.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDbHostAppServicesObject.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"
#include "ImportTestKit.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbVisualStyle.h"
#include "context/DgnImportScopes.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "displaystyles/DgnDisplayStyles.h"
#include "geometry/DgColorTableElement.h"
#include "importer/DgnImportSteps.h"
#include "importer/DgnImporter.h"
#include "module/DgModule.h"
#include "storage/DgElementIterator.h"
#include "tables/DgnTableImport.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Configures one record before it is converted or added. addStyle accepts an empty callback and
// skips it, but visualOf calls it unchecked, so it must be given a real one.
typedef std::function<void(OdDgDisplayStyleTableRecord*)> StyleSetup;

// Each test gets a new fixture with two new databases. Tests reach the conversion by two routes:
// visualOf converts a single loose record through fillVisualStyle, while addStyle fills the DGN
// table for a later run of importDisplayStyles.
class DisplayStyles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dgn = services->createDatabase();
    dgn->initialize();
    drawing = drawingServices.createDatabase();
  }

  // Hands the record back so that a test can ask for its element id after the import and look up
  // what was recorded for it.
  OdSmartPtr<OdDgDisplayStyleTableRecord> addStyle(const wchar_t* name, const StyleSetup& setup = StyleSetup())
  {
    OdSmartPtr<OdDgDisplayStyleTableRecord> style = OdDgDisplayStyleTableRecord::createObject();
    style->setName(OdString(name));
    if (setup)
      setup(style.get());
    // The setup has already run, so the record joins the table with its name and switches in
    // place.
    dgn->getDisplayStyleTable(kDgOpenForWrite)->add(style.get(), false);
    return style;
  }

  // The visual style a display style set up so becomes.
  OdDbVisualStylePtr visualOf(const StyleSetup& setup)
  {
    // This record never joins the display style table, and the visual style never joins the
    // drawing, so tests that use only this helper leave both tables as they were.
    OdSmartPtr<OdDgDisplayStyleTableRecord> style = OdDgDisplayStyleTableRecord::createObject();
    style->setName(OdString(L"Probe"));
    setup(style.get());
    OdDbVisualStylePtr visual = OdDbVisualStyle::createObject();
    // The DGN database goes in separately because the loose record stands outside it, and colour
    // indices such as 3 are expected to resolve through its colour table.
    fillVisualStyle(style.get(), dgn.get(), visual.get());
    return visual;
  }

  // Colour table entries hold red in the low byte.
  OdUInt32 colorOf(OdUInt32 index)
  {
    // A table value of 0x00332211 splits into red 0x11, green 0x22 and blue 0x33. They are
    // repacked as an entity colour so that the result can be compared directly with color() of a
    // face or edge colour.
    const OdUInt32 rgb = OdDgColorTable::lookupRGB(dgn.get(), index);
    return OdCmEntityColor(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8((rgb >> 16) & 0xFF)).color();
  }

  OdDbDictionaryPtr dictionary()
  {
    // Passing true creates the dictionary when the drawing has none, and opening for write lets a
    // test put its own entry in before the import. A test that checks for a missing dictionary
    // must therefore not call this.
    return OdDbDictionary::cast(drawing->getVisualStyleDictionaryId(true).openObject(OdDb::kForWrite).get());
  }

  // Declaration order matters here: members are built from top to bottom and destroyed in reverse.
  // The module scope is thus in place before the services and databases, and outlives them all.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Held by value and declared before the drawing it creates, so the drawing pointer is released
  // first.
  OdDbHostAppServices drawingServices;
  OdDgDatabasePtr dgn;
  OdDbDatabasePtr drawing;
  DgnImporter importer;
};
} // namespace

TEST_F(DisplayStyles, EachDisplayModeGivesItsFacesAndEdges)
{
  const struct
  {
    const char* what;
    OdInt32 mode;
    // fill puts colour index 3 on the record. ignoreLights and visibleEdges change the expected
    // result only in mode 6: the lighting drops from Phong to constant, and isolines replace no
    // edges.
    bool fill, ignoreLights, visibleEdges;
    OdGiFaceStyle::LightingModel lighting;
    OdGiFaceStyle::FaceColorMode colorMode;
    OdGiFaceStyle::LightingQuality quality;
    OdGiEdgeStyle::EdgeModel edges;
  } kCases[] = {
    {"wireframe", 0, false, false, false, OdGiFaceStyle::kInvisible, OdGiFaceStyle::kNoColorMode,
     OdGiFaceStyle::kNoLighting, OdGiEdgeStyle::kIsolines},
    {"hidden line", 3, false, false, false, OdGiFaceStyle::kConstant, OdGiFaceStyle::kBackgroundColor,
     OdGiFaceStyle::kNoLighting, OdGiEdgeStyle::kIsolines},
    {"filled hidden line", 4, false, false, false, OdGiFaceStyle::kConstant, OdGiFaceStyle::kObjectColor,
     OdGiFaceStyle::kNoLighting, OdGiEdgeStyle::kIsolines},
    {"filled hidden line, fill colour", 4, true, false, false, OdGiFaceStyle::kConstant, OdGiFaceStyle::kMono,
     OdGiFaceStyle::kNoLighting, OdGiEdgeStyle::kIsolines},
    {"smooth", 6, false, false, false, OdGiFaceStyle::kPhong, OdGiFaceStyle::kNoColorMode,
     OdGiFaceStyle::kPerVertexLighting, OdGiEdgeStyle::kNoEdges},
    {"smooth ignoring lights, with edges", 6, false, true, true, OdGiFaceStyle::kConstant,
     OdGiFaceStyle::kNoColorMode, OdGiFaceStyle::kNoLighting, OdGiEdgeStyle::kIsolines},
    {"smooth, fill colour", 6, true, false, false, OdGiFaceStyle::kPhong, OdGiFaceStyle::kMono,
     OdGiFaceStyle::kPerVertexLighting, OdGiEdgeStyle::kNoEdges},
    // Another mode leaves the parts as they come new.
    {"other mode", 5, true, true, true, OdGiFaceStyle().lightingModel(), OdGiFaceStyle().faceColorMode(),
     OdGiFaceStyle().lightingQuality(), OdGiEdgeStyle().edgeModel()},
  };
  for (const auto& c : kCases)
  {
    SCOPED_TRACE(c.what);
    // Capturing the case by reference is fine because visualOf runs the callback before it
    // returns.
    OdDbVisualStylePtr visual = visualOf([&](OdDgDisplayStyleTableRecord* s) {
      s->setDisplayMode(c.mode);
      // Without a fill the setter is not called at all, since the call itself is what moves mode 4
      // from the object colour to a mono colour.
      if (c.fill)
        s->setFillColor(3);
      s->setSmoothIgnoreLightsFlag(c.ignoreLights);
      s->setDisplayVisibleEdgesFlag(c.visibleEdges);
    });
    const OdGiFaceStyle face = visual->faceStyle();
    EXPECT_EQ(face.lightingModel(), c.lighting);
    EXPECT_EQ(face.faceColorMode(), c.colorMode);
    EXPECT_EQ(face.lightingQuality(), c.quality);
    // The mono colour is compared only where the face uses it; the other colour modes make no
    // promise about its value.
    if (c.colorMode == OdGiFaceStyle::kMono)
      EXPECT_EQ(face.monoColor().color(), colorOf(3));
    EXPECT_EQ(visual->edgeStyle().edgeModel(), c.edges);
    // Mode 6 alone turns materials on, so the unhandled mode 5 must leave them off as well.
    EXPECT_EQ(visual->displayStyle().isDisplaySettingsFlagSet(OdGiDisplayStyle::kMaterials), c.mode == 6);
    // The type and the empty description hold for all cases, including the mode that leaves the
    // face and edge parts untouched.
    EXPECT_EQ(visual->type(), OdGiVisualStyle::kCustom);
    EXPECT_EQ(visual->description(), OdString());
  }
}

TEST_F(DisplayStyles, TheDisplayPartFollowsTheSwitches)
{
  const struct
  {
    // Each switch occurs both on and off. The third row, for example, expects a background and
    // lights but no textures and no shadows.
    bool background, ignoreLights, ignoreImageMaps, shadows;
  } kCases[] = {{false, false, false, false}, {true, true, true, true}, {true, false, true, false},
                {false, true, false, true}};
  for (const auto& c : kCases)
  {
    OdDbVisualStylePtr visual = visualOf([&](OdDgDisplayStyleTableRecord* s) {
      // There is no separate background switch to set: giving the record a background colour is
      // what should raise kBackgrounds.
      if (c.background)
        s->setBackgroundColor(5);
      s->setSmoothIgnoreLightsFlag(c.ignoreLights);
      s->setIgnoreImageMapsFlag(c.ignoreImageMaps);
      s->setDisplayShadowsFlag(c.shadows);
    });
    const OdGiDisplayStyle display = visual->displayStyle();
    EXPECT_EQ(display.isDisplaySettingsFlagSet(OdGiDisplayStyle::kBackgrounds), c.background);
    // Lights and textures are inverted, because the record says what to ignore while the display
    // part says what to show.
    EXPECT_EQ(display.isDisplaySettingsFlagSet(OdGiDisplayStyle::kLights), !c.ignoreLights);
    EXPECT_EQ(display.isDisplaySettingsFlagSet(OdGiDisplayStyle::kTextures), !c.ignoreImageMaps);
    // No display mode is set in this test, and none of these four switches may bring materials in.
    EXPECT_FALSE(display.isDisplaySettingsFlagSet(OdGiDisplayStyle::kMaterials));
    EXPECT_EQ(display.shadowType(), c.shadows ? OdGiDisplayStyle::kShadowsFull : OdGiDisplayStyle::kShadowsNone);
    EXPECT_DOUBLE_EQ(display.brightness(), 0.0);
  }
}

TEST_F(DisplayStyles, TransparencyBecomesTheFaceOpacity)
{
  // Opacity is the complement of transparency: 1 - 0.25 = 0.75. The modifier flag must be raised
  // too, as the level is a override that the flag switches on.
  OdDbVisualStylePtr clear = visualOf([](OdDgDisplayStyleTableRecord* s) { s->setTransparency(0.25); });
  EXPECT_TRUE(clear->faceStyle().isFaceModifierFlagSet(OdGiFaceStyle::kOpacity));
  EXPECT_DOUBLE_EQ(clear->faceStyle().opacityLevel(), 0.75);
  // A record whose transparency is never set must leave the modifier off, rather than write an
  // opacity of its own.
  OdDbVisualStylePtr plain = visualOf([](OdDgDisplayStyleTableRecord*) {});
  EXPECT_FALSE(plain->faceStyle().isFaceModifierFlagSet(OdGiFaceStyle::kOpacity));
}

TEST_F(DisplayStyles, EdgeColourAndWidthComeFromTheirOverridesOrTheFillAndWeight)
{
  const struct
  {
    const char* what;
    // Zero is a valid colour index and weight, so -1 marks the missing value. In the first row
    // edge colour 4 beats fill colour 6 and edge weight 3 beats line weight 7; in the second row 6
    // and 7 come through.
    OdInt32 edgeColor, fillColor, edgeWeight, lineWeight;   // -1: not overridden
    OdInt32 expectedColor, expectedWidth;                    // -1: modifier off
  } kCases[] = {
    {"edge values win", 4, 6, 3, 7, 4, 3},
    {"fill colour and line weight stand in", -1, 6, -1, 7, 6, 7},
    {"nothing overridden", -1, -1, -1, -1, -1, -1},
  };
  for (const auto& c : kCases)
  {
    SCOPED_TRACE(c.what);
    OdDbVisualStylePtr visual = visualOf([&](OdDgDisplayStyleTableRecord* s) {
      // A new style has some switches on: each is set as the case says.
      s->setVisibleEdgeColor(std::max(c.edgeColor, 0));
      // The switch is set after its value so that the case has the last word, whatever the value
      // setter does to it. A -1 case thus stores 0 with the switch off, and that 0 must not show
      // up as a colour or width.
      s->setVisibleEdgeColorOverridden(c.edgeColor >= 0);
      s->setFillColor(std::max(c.fillColor, 0));
      s->setFillColorOverridden(c.fillColor >= 0);
      s->setVisibleEdgeWeight(std::max(c.edgeWeight, 0));
      s->setVisibleEdgeWeightOverridden(c.edgeWeight >= 0);
      s->setLineWeight(std::max(c.lineWeight, 0));
      s->setLineWeightOverridden(c.lineWeight >= 0);
    });
    const OdGiEdgeStyle edge = visual->edgeStyle();
    EXPECT_EQ(edge.isEdgeModifierFlagSet(OdGiEdgeStyle::kColor), c.expectedColor >= 0);
    // With the modifier off, only the flag is checked and the stored colour is left out of the
    // comparison.
    if (c.expectedColor >= 0)
      EXPECT_EQ(edge.edgeColor().color(), colorOf(OdUInt32(c.expectedColor)));
    EXPECT_EQ(edge.isEdgeModifierFlagSet(OdGiEdgeStyle::kWidth), c.expectedWidth >= 0);
    if (c.expectedWidth >= 0)
      EXPECT_EQ(edge.edgeWidth(), c.expectedWidth);
  }
}

TEST_F(DisplayStyles, HiddenEdgesTakeAPatternOfTheirLineStyle)
{
  const struct
  {
    // Styles 0 to 7 have their own entries, with 4, 6 and 7 sharing one pattern. 8 and 250 lie
    // beyond that range and must fall back to dotted, the same as 0.
    OdInt32 lineStyle;
    OdGiEdgeStyle::LinePattern pattern;
  } kCases[] = {{0, OdGiEdgeStyle::kDotted},         {1, OdGiEdgeStyle::kDotted},
                {2, OdGiEdgeStyle::kDashedLine},     {3, OdGiEdgeStyle::kLongDash},
                {4, OdGiEdgeStyle::kMediumLongDash}, {5, OdGiEdgeStyle::kShortDash},
                {6, OdGiEdgeStyle::kMediumLongDash}, {7, OdGiEdgeStyle::kMediumLongDash},
                {8, OdGiEdgeStyle::kDotted},         {250, OdGiEdgeStyle::kDotted}};
  for (const auto& c : kCases)
  {
    SCOPED_TRACE(c.lineStyle);
    OdDbVisualStylePtr visual = visualOf([&](OdDgDisplayStyleTableRecord* s) {
      s->setHiddenEdgeLineStyle(c.lineStyle);
      // kObscured is expected from this switch, while the pattern comes from the line style value.
      s->setDisplayHiddenEdgesFlag(true);
    });
    EXPECT_EQ(visual->edgeStyle().obscuredLinePattern(), c.pattern);
    EXPECT_TRUE(visual->edgeStyle().isEdgeStyleFlagSet(OdGiEdgeStyle::kObscured));
  }
  // Without its override the line style value counts for nothing.
  OdDbVisualStylePtr plain = visualOf([](OdDgDisplayStyleTableRecord* s) {
    // Style 5 gives a short dash in the table above. With its override off, the pattern must stay
    // that of a newly built edge style.
    s->setHiddenEdgeLineStyle(5);
    s->setHiddenEdgeLineStyleOverridden(false);
  });
  EXPECT_EQ(plain->edgeStyle().obscuredLinePattern(), OdGiEdgeStyle().obscuredLinePattern());
  EXPECT_FALSE(plain->edgeStyle().isEdgeStyleFlagSet(OdGiEdgeStyle::kObscured));
}

TEST_F(DisplayStyles, StylesHiddenFromPickingAreForInternalUse)
{
  // Both states are checked, so a conversion that marked all styles as internal would fail on the
  // second line.
  EXPECT_TRUE(visualOf([](OdDgDisplayStyleTableRecord* s) { s->setHideInPickerFlag(true); })->isInternalUseOnly());
  EXPECT_FALSE(visualOf([](OdDgDisplayStyleTableRecord*) {})->isInternalUseOnly());
}

TEST_F(DisplayStyles, TheStepAddsEachStyleUnderItsNameAndRecordsIt)
{
  OdSmartPtr<OdDgDisplayStyleTableRecord> smooth =
      addStyle(L"Smooth", [](OdDgDisplayStyleTableRecord* s) { s->setDisplayMode(6); });
  // The angle brackets test that the name becomes the dictionary key unchanged, with no character
  // replaced.
  OdSmartPtr<OdDgDisplayStyleTableRecord> odd = addStyle(L"Plan<1>");
  OdSmartPtr<OdDgDisplayStyleTableRecord> taken = addStyle(L"Taken");
  // A visual style of that name is there before the import.
  const OdDbObjectId held = dictionary()->setAt(L"Taken", OdDbVisualStyle::createObject().get());
  // Opened before the step runs and kept until the test ends, so the record lookups below still
  // fall within the same import run.
  DgnImportContextScope run(&importer, false);
  importDisplayStyles(importer, dgn.get(), drawing.get());

  const struct
  {
    const OdDgDisplayStyleTableRecord* record;
    const wchar_t* key;
  } kExpected[] = {{smooth.get(), L"Smooth"}, {odd.get(), L"Plan<1>"}};
  for (const auto& e : kExpected)
  {
    SCOPED_TRACE(OdAnsiString(OdString(e.key)).c_str());
    const OdDbObjectId id = dictionary()->getAt(OdString(e.key));
    // Stops the test here, since a null id would make the comparison with the recorded id
    // meaningless.
    ASSERT_FALSE(id.isNull());
    OdDgnImportPathData path;
    ASSERT_TRUE(importer.getImportedPath(e.record->elementId(), path));
    // Must be an assertion that stops the test, because the next line reads the first element.
    ASSERT_EQ(path.objectIds.size(), 1u);
    EXPECT_EQ(path.objectIds[0], id);
    EXPECT_TRUE(path.wholeElement);
    EXPECT_EQ(path.value32, 0u);
  }
  OdDbVisualStylePtr smoothVisual = OdDbVisualStyle::cast(dictionary()->getAt(L"Smooth", OdDb::kForRead).get());
  // Phong lighting is what mode 6 gives, which shows that the step fills the visual style and does
  // not just add an empty one under the name.
  EXPECT_EQ(smoothVisual->faceStyle().lightingModel(), OdGiFaceStyle::kPhong);
  // The style whose name was taken is passed over: no new visual style, no
  // record.
  EXPECT_EQ(dictionary()->getAt(L"Taken"), held);
  OdDgnImportPathData path;
  EXPECT_FALSE(importer.getImportedPath(taken->elementId(), path));
  // The three are Smooth, Plan<1> and the Taken entry placed beforehand; the skipped style adds
  // nothing under another name.
  EXPECT_EQ(dictionary()->numEntries(), 3u);
}

TEST_F(DisplayStyles, TheStepNeedsBothDatabases)
{
  addStyle(L"Lonely");
  DgnImportContextScope run(&importer, false);
  // One side is missing in each call, and both must return without creating anything in the
  // drawing.
  importDisplayStyles(importer, nullptr, drawing.get());
  importDisplayStyles(importer, dgn.get(), nullptr);
  // Passing false keeps the query from creating the dictionary, so a null id proves that neither
  // call made one.
  EXPECT_TRUE(drawing->getVisualStyleDictionaryId(false).isNull());
}

TEST(DisplayStylesRun, TheRealDrawingsGiveAVisualStyleForEveryDisplayStyleTheyHold)
{
  // The first callback picks out drawings that hold at least one display style; the second checks
  // the result of the import.
  importtest::importEachRealDrawing(
      "display styles",
      [](OdDgDatabase* dgn) {
        OdDgDisplayStyleTablePtr table = dgn->getDisplayStyleTable(kDgOpenForRead);
        // A drawing without the table gives a null iterator here, which the next line counts as
        // having no styles.
        OdDgElementIteratorPtr it = table.isNull() ? OdDgElementIteratorPtr() : table->createIterator();
        return !it.isNull() && !it->done();
      },
      [](OdDgDatabasePtr& dgn, OdDbDatabasePtr& db, DgnImporter* importer) {
        // Asked for without creating it, so the dictionary has to come from the import itself.
        OdDbDictionaryPtr styles = OdDbDictionary::cast(db->getVisualStyleDictionaryId(false).openObject().get());
        ASSERT_FALSE(styles.isNull());
        // The first style of each name is in the drawing under that very
        // name with its mode's faces; a later one of the same name
        // has no record.
        std::set<std::wstring> seen;
        for (OdDgElementIteratorPtr it = dgn->getDisplayStyleTable(kDgOpenForRead)->createIterator(); !it->done();
             it->step())
        {
          OdSmartPtr<OdDgDisplayStyleTableRecord> style =
              OdDgDisplayStyleTableRecord::cast(it->item().openObject().get());
          ASSERT_FALSE(style.isNull());
          const OdString key = style->getName();
          // Fetched before the name is judged because both outcomes need it: null for a skipped
          // style, a valid id for an imported one.
          const OdDbObjectId made = importer->getImportedObjectId(it->item());
          // Names are compared without case: after "Smooth", a style called "SMOOTH" counts as a
          // repeat. makeUpper changes its string in place, so it works on a copy and key keeps its
          // spelling for the lookup below. An empty name is caught first and never enters the set.
          if (key.isEmpty() || !seen.insert(std::wstring(OdString(key).makeUpper().c_str())).second)
          {
            EXPECT_TRUE(made.isNull()) << OdAnsiString(key).c_str();
            continue;
          }
          ASSERT_FALSE(made.isNull()) << OdAnsiString(key).c_str();
          // The dictionary entry and the import record must lead to the same object.
          EXPECT_EQ(styles->getAt(key), made);
          OdDbVisualStylePtr visual = OdDbVisualStyle::cast(made.openObject().get());
          ASSERT_FALSE(visual.isNull());
          EXPECT_EQ(visual->isInternalUseOnly(), style->getHideInPickerFlag());
          // The same rule as in the mode table, here checked with whatever modes the drawings
          // bring.
          EXPECT_EQ(visual->displayStyle().isDisplaySettingsFlagSet(OdGiDisplayStyle::kMaterials),
                    style->getDisplayMode() == 6);
        }
        // The set holds one entry for each distinct non-empty name, so equal counts show that the
        // dictionary has no extra entries from skipped styles or any other source.
        EXPECT_EQ(styles->numEntries(), seen.size());
      });
}
