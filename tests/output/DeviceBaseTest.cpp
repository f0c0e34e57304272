/*
 * Checks the state an output device keeps besides its drawn records: defaults, viewports, handles,
 * layer and font lookups, temporary files, unit names, palettes and pen widths. Part of that state
 * is global, so each test calls ResetDriverState() before it builds a device; otherwise results
 * would depend on the test order. Layer and text style queries go through the global
 * drawingDatabase, which one test fills with a small fake. Most checks read the device's public
 * fields straight after a setter.
 */
#include <gtest/gtest.h>

#include <utility>

#include <filesystem>

#include "TestDevice.h"
#include "TestFolder.h"

TEST(OutputDeviceBase, FreshDeviceDefaults)
{
  ResetDriverState();
  TestDevice d;
  EXPECT_EQ(16u, d.colorTable.size());
  EXPECT_EQ(16, d.colorCount);
  EXPECT_EQ(255, d.backgroundColor);
  EXPECT_TRUE(d.defaultLineType == OdString(L"CONTINUOUS"));
  EXPECT_DOUBLE_EQ(15.1, d.minSegment);
  EXPECT_EQ(2, d.precision);
  EXPECT_TRUE(d.views.empty());
  EXPECT_EQ(7, d.selectedColor);
  EXPECT_EQ(7, d.currentColor);
  EXPECT_TRUE(d.colorTable[7].Equals(255, 255, 255));
  EXPECT_TRUE(d.colorTable[15].Equals(0, 128, 128));
  // The base's hooks.
  TRANS_BASE2 base;
  // The plain base class must be usable as it stands, so its hooks return fixed neutral answers,
  // and GetDefaultExtension leaves the name unchanged.
  EXPECT_EQ(0, base.BeginOutput());
  EXPECT_EQ(1, base.EndOutput());
  EXPECT_EQ(1, base.OutputDrawing(true));
  EXPECT_FALSE(base.SupportsEllipses());
  EXPECT_FALSE(base.MayAddColors());
  EXPECT_EQ(0, base.GetFormatCode());
  EXPECT_DOUBLE_EQ(1.0, base.LineWidthFromLineweight(0, true, 30));
  OdString name(L"out/plan.dwg");
  EXPECT_EQ(1, base.GetDefaultExtension(name));
  EXPECT_TRUE(name == OdString(L"out/plan.dwg"));
  base.SetHyperlink(OdString(L"http://x"), OdString(L"X"), 1);
  EXPECT_TRUE(base.hyperlinkUrl == OdString(L"http://x"));
  base.ClearHyperlink();
  EXPECT_TRUE(base.hyperlinkUrl.isEmpty() && base.hyperlinkName.isEmpty());
}

TEST(OutputDeviceBase, ViewportsAndOutputSize)
{
  ResetDriverState();
  TestDevice d;
  // The return codes differ between these methods: AddViewport and GetViewport return 0 on
  // success, while SelectViewport returns 1. Number 2 is refused while the list is empty, yet 1, 2
  // and 3 in a row are accepted below.
  EXPECT_EQ(1, d.AddViewport(2, 1.0, 0, 0, 1, 1));
  EXPECT_EQ(0, d.SelectViewport(1));
  // Selecting 0 succeeds even with no viewports and means that none is current.
  EXPECT_EQ(1, d.SelectViewport(0));
  EXPECT_EQ(0, d.GetCurrentViewport());
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(0, d.AddViewport(n, n * 0.5, 10, 10, 0, 0));
  double scale = 0;
  DrawPoint lo, hi;
  EXPECT_EQ(1, d.GetViewport(4, scale, lo, hi));
  // The corners were added as (10, 10) and (0, 0) but come back sorted, the lower one in lo and
  // the upper one in hi. The scale is 2 * 0.5 = 1.0.
  ASSERT_EQ(0, d.GetViewport(2, scale, lo, hi));
  EXPECT_DOUBLE_EQ(1.0, scale);
  EXPECT_DOUBLE_EQ(0, lo.x);
  EXPECT_DOUBLE_EQ(10, hi.y);
  EXPECT_EQ(1, d.SelectViewport(3));
  EXPECT_EQ(3, d.GetCurrentViewport());
  // Resetting drops the viewports along with the selection, so no number is left pointing at a
  // removed entry.
  d.ResetViewState();
  EXPECT_EQ(0, d.GetCurrentViewport());
  EXPECT_TRUE(d.viewports.empty());

  std::int64_t w = 0, h = 0;
  EXPECT_FALSE(d.GetOutputSize(w, h));
  // Sizes are rounded up to whole units: 480.5 becomes 481, and 100.2 below becomes 101, which
  // rounding to the nearest would not give.
  d.SetOutputSize(640.0, 480.5);
  ASSERT_TRUE(d.GetOutputSize(w, h));
  EXPECT_EQ(640, w);
  EXPECT_EQ(481, h);
  d.SetOutputSize(100.2, 100.0);
  d.GetOutputSize(w, h);
  EXPECT_EQ(101, w);
  EXPECT_EQ(100, h);
}

TEST(OutputDeviceBase, IdentificationAndHandleLayers)
{
  ResetDriverState();
  TestDevice d;
  // Handles are written as upper-case hex without leading zeros. Zero still yields one digit, and
  // the largest value shows that all 64 bits are kept.
  for (const auto& [handle, text] : {std::pair<std::uint64_t, const char*>{0, "0"}, {0xA, "A"}, {0x10, "10"},
                                     {0xFFFFFFFFFFFFFFFFull, "FFFFFFFFFFFFFFFF"}, {0x1234ABCD, "1234ABCD"}}) {
    d.SetEntityHandle(handle);
    EXPECT_EQ(text, d.GetEntityHandle());
  }
  d.SetEntityHandle(std::uint64_t{0x2F});
  EXPECT_EQ("2F", d.GetEntityHandle());
  d.SetAttributeTag(OdString(L"ROOM"), true);
  // Clearing empties the tag text but leaves the hidden flag as it was set.
  d.ClearAttributeTag();
  EXPECT_TRUE(d.GetAttributeTag().isEmpty());
  EXPECT_TRUE(d.GetTagHidden());
  // Lowering a count of 0 leaves it at 0, so the raise that follows gives 1 and not 0.
  d.LowerSkippedHatches();
  EXPECT_EQ(0, d.skippedHatches);
  d.RaiseSkippedHatches();
  EXPECT_EQ(1, d.skippedHatches);

  EXPECT_FALSE(d.IsHandleLayer(OdString(L"walls")));
  // The list is split at semicolons and compared without regard to case. SetAllHandleLayers()
  // below then accepts a layer that is not in it.
  d.SetHandleLayers(OdString(L"walls;Doors"));
  EXPECT_TRUE(d.IsHandleLayer(OdString(L"WALLS")));
  EXPECT_TRUE(d.IsHandleLayer(OdString(L"doors")));
  EXPECT_FALSE(d.IsHandleLayer(OdString(L"roof")));
  d.SetAllHandleLayers();
  EXPECT_TRUE(d.IsHandleLayer(OdString(L"roof")));

  // Unlike layer names, these line type names are compared with their case.
  dashlessLinetypeNames = {"DOT"};
  EXPECT_TRUE(d.IsDotLineType(OdString(L"DOT")));
  EXPECT_FALSE(d.IsDotLineType(OdString(L"dot")));

  d.SetHatchArea("1A", 12.5);
  double area = 0;
  EXPECT_FALSE(d.GetHatchArea("1A", area)); // only with exportAreas
  d.SetExportAreas(true);
  d.SetHatchArea("1A", 12.5);
  // The area was stored under 1A and is found as 1a, so the lookup ignores case.
  EXPECT_TRUE(d.GetHatchArea("1a", area));
  EXPECT_DOUBLE_EQ(12.5, area);
}

namespace {

// A small fixed drawing. FindLayer fills only the fields that matter for each name and leaves the
// rest as the caller passed them, so the defaults of DeviceLayerState count. An unknown name
// returns false.
class FakeLayers : public DeviceDatabase
{
public:
  bool FindLayer(const OdString& name, DeviceLayerState& state) const override
  {
    if (name == OdString(L"Off")) {
      state.off = true;
      state.plottable = false;
      return true;
    }
    if (name == OdString(L"Frozen")) {
      state.frozen = true;
      return true;
    }
    if (name == OdString(L"On")) {
      state.plottable = true;
      return true;
    }
    return false;
  }
  bool ContinuousLineTypeName(OdString&) const override { return false; }
  DevicePoint3 UcsOrigin() const override { return {}; }
  std::vector<DeviceTextStyle> TextStyles() const override
  {
    // The list holds two traps: an erased Notes style ahead of the live one, and STANDARD as a
    // repeat of Standard in other letters.
    DeviceTextStyle a{OdString(L"Standard"), OdString(L"txt.shx"), false};
    DeviceTextStyle erased{OdString(L"Notes"), OdString(L"gone.shx"), true};
    DeviceTextStyle b{OdString(L"Notes"), OdString(L"arial.ttf"), false};
    DeviceTextStyle dup{OdString(L"STANDARD"), OdString(L"other.shx"), false};
    return {a, erased, b, dup};
  }
  std::vector<DeviceEntity> ModelSpaceEntities() const override { return {}; }
};

} // namespace

TEST(OutputDeviceBase, LayerQueriesAndTextStylesThroughTheDatabase)
{
  ResetDriverState();
  TestDevice d;
  EXPECT_FALSE(d.IsLayerVisible(OdString(L"On"))); // no database
  drawingDatabase = std::make_shared<FakeLayers>();
  EXPECT_TRUE(d.IsLayerVisible(OdString(L"On")));
  // IsLayerPlottable() takes no name: it answers for the layer last looked up by IsLayerVisible(),
  // so the two calls must stay in this order.
  EXPECT_TRUE(d.IsLayerPlottable());
  EXPECT_FALSE(d.IsLayerVisible(OdString(L"Off")));
  EXPECT_FALSE(d.IsLayerPlottable());
  EXPECT_FALSE(d.IsLayerVisible(OdString(L"Frozen")));
  EXPECT_FALSE(d.IsLayerVisible(OdString(L"Missing")));

  d.LoadTextStyles(*drawingDatabase);
  OdString font;
  // The erased style was skipped while loading, otherwise gone.shx would have been the first Notes
  // entry and would have stayed.
  ASSERT_TRUE(d.LookupTextStyleFont(OdString(L"NOTES"), font));
  EXPECT_TRUE(font == OdString(L"arial.ttf"));
  ASSERT_TRUE(d.LookupTextStyleFont(OdString(L"standard"), font));
  EXPECT_TRUE(font == OdString(L"txt.shx")); // the first entry of a name stays
  OdString untouched(L"keep");
  EXPECT_FALSE(d.LookupTextStyleFont(OdString(L"none"), untouched));
  EXPECT_TRUE(untouched == OdString(L"keep"));
}

TEST(OutputDeviceBase, DestructorDeletesOnlyFilesTheRunCreated)
{
  TestFolder folder("temporary_files");
  const std::string created = folder.Write("exported.png", "x");
  const std::string foreign = folder.Write("drawing_image.png", "y");
  {
    // The inner scope ends the device's life before the files are checked, since the deletion
    // happens in its destructor.
    ResetDriverState();
    TestDevice d;
    // A file is deleted only when it is both marked as created and added as temporary; either call
    // may come first.
    d.MarkCreatedFile(created);
    d.AddTemporaryFile(created);
    d.AddTemporaryFile(foreign);                  // asked for, but not written by the run
    d.MarkCreatedFile(folder.Path("gone.png"));   // no longer exists: deleted quietly
    d.AddTemporaryFile(folder.Path("gone.png"));
  }
  EXPECT_FALSE(folder.Exists("exported.png"));
  EXPECT_TRUE(folder.Exists("drawing_image.png"));
}

TEST(OutputDeviceBase, FontMappingLookup)
{
  ResetDriverState();
  TestDevice d;
  d.fontMap[OdString(L"Arial")] = FontMapEntry{OdString(L"Liberation Sans"), 0.9, 1.1};
  // The target of the first mapping is itself a key. Looking up Arial must still stop at
  // Liberation Sans, so mappings are followed for one step only.
  d.fontMap[OdString(L"Liberation Sans")] = FontMapEntry{OdString(L"DejaVu Sans"), 1.0, 1.0};
  OdString target;
  double w = 0, h = 0;
  ASSERT_TRUE(d.FindFontMapping(OdString(L"arial"), target, w, h));
  EXPECT_TRUE(target == OdString(L"Liberation Sans"));
  EXPECT_DOUBLE_EQ(0.9, w);
  EXPECT_DOUBLE_EQ(1.1, h);
  OdString empty;
  // With no key for Courier and an empty target there is nothing left to try, so the lookup fails.
  EXPECT_FALSE(d.FindFontMapping(OdString(L"Courier"), empty, w, h));
  // No key for the name: the incoming target is tried next.
  OdString incoming(L"liberation sans");
  ASSERT_TRUE(d.FindFontMapping(OdString(L"Courier"), incoming, w, h));
  EXPECT_TRUE(incoming == OdString(L"DejaVu Sans"));
  OdString unknown(L"Nothing");
  EXPECT_FALSE(d.FindFontMapping(OdString(L"Courier"), unknown, w, h));
  EXPECT_TRUE(unknown == OdString(L"Nothing"));
}

TEST(OutputDeviceSettings, UnitNamesKeepTheirLastAnswer)
{
  ResetDriverState();
  TestDevice d;
  d.SetInsertionUnits(99);
  EXPECT_EQ("", d.InsertionUnitsName()); // nothing answered yet in this run
  d.SetInsertionUnits(6);
  EXPECT_EQ("Meters", d.InsertionUnitsName());
  // An unknown number leaves the previous answer in place, so the name is still Meters.
  d.SetInsertionUnits(99);
  EXPECT_EQ("Meters", d.InsertionUnitsName());
  d.SetInsertionUnits(24);
  EXPECT_EQ("US Survey Mile", d.InsertionUnitsName());
  d.SetMeasurement(2);
  EXPECT_EQ("Metric", d.MeasurementName());
  d.SetMeasurement(0);
  EXPECT_EQ("English", d.MeasurementName());
  d.SetUnitFormat(4);
  EXPECT_EQ("Architectural", d.UnitFormatName());
  // Format 0 has no name, so the last one stays. Measurement 0 above does have a name and gives
  // English.
  d.SetUnitFormat(0);
  EXPECT_EQ("Architectural", d.UnitFormatName());
}

TEST(OutputDeviceSettings, PalettesAndPenWidths)
{
  ResetDriverState();
  TestDevice d;
  // Mode 1000 replaces the 16 colours with 256 and also moves the selected colour from 7 to 0.
  d.SetPaletteMode(1000);
  EXPECT_EQ(256u, d.colorTable.size());
  EXPECT_EQ(256, d.colorCount);
  EXPECT_EQ(225, d.substitutedColor);
  EXPECT_EQ(0, d.substituteColor);
  EXPECT_TRUE(d.colorTable[11].Equals(0, 0, 51));
  EXPECT_TRUE(d.colorTable[226].Equals(0, 0, 0));
  EXPECT_TRUE(d.colorTable[255].Equals(255, 255, 255));
  EXPECT_EQ(0, d.selectedColor);
  // Substitution replaces white (225) by black.
  d.SetColor(225);
  EXPECT_EQ(0, d.currentColor);

  TestDevice pens;
  // The pen table has to be chosen before the palette is loaded, as it changes the result: entry 9
  // is passed in as white but ends up black.
  pens.SetPenTable(3);
  std::vector<std::uint32_t> packed(16, 0x00FFFFFF);
  packed[2] = 0x000000;
  pens.LoadPackedPalette(packed);
  EXPECT_TRUE(pens.colorTable[9].Equals(0, 0, 0)); // pen tables 3 and 4
  EXPECT_EQ(2, pens.substituteColor);               // first black on white
  EXPECT_EQ(0, pens.substitutedColor);              // first white
  TestDevice dark;
  dark.SetBackgroundColor(0);
  // The lowest byte is red, so 0x0000FF loads as (255, 0, 0). On a dark background the roles swap:
  // the first white, entry 1, replaces the first black, entry 2.
  dark.LoadPackedPalette({0x0000FF, 0xFFFFFF, 0x000000});
  EXPECT_TRUE(dark.colorTable[0].Equals(255, 0, 0));
  EXPECT_EQ(1, dark.substituteColor);
  EXPECT_EQ(2, dark.substitutedColor);

  double widths[16];
  for (int i = 0; i < 16; ++i)
    widths[i] = i * 0.1;
  // The 16 input widths become 14 entries under scattered keys: key 13 takes input 1, key 200
  // input 14 and key 211 input 15. The size is checked before the lookups, because indexing a map
  // adds a missing key.
  d.LoadPenWidths(widths);
  EXPECT_EQ(14u, d.penWidths.size());
  EXPECT_DOUBLE_EQ(0.1, d.penWidths[13]);
  EXPECT_DOUBLE_EQ(1.4, d.penWidths[200]);
  EXPECT_DOUBLE_EQ(1.5, d.penWidths[211]);
}

TEST(OutputDeviceSettings, LightBackgroundSwapsBlackAndWhiteOncePerRun)
{
  ResetDriverState();
  TestDevice d;
  d.SetDarkBackground(true);
  EXPECT_TRUE(d.colorTable[0].Equals(0, 0, 0));
  d.SetDarkBackground(false);
  EXPECT_TRUE(d.colorTable[0].Equals(255, 255, 255));
  EXPECT_TRUE(d.colorTable[7].Equals(0, 0, 0));
  // A second call must not swap the two entries back, so entry 0 stays white.
  d.SetDarkBackground(false);
  EXPECT_TRUE(d.colorTable[0].Equals(255, 255, 255));
}
