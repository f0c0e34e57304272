/*
 * Checks how an output device picks colours, names them, and files drawn lines under views,
 * layers, paths, nodes and groups. Each test builds its own device with MakeDevice(), drives it
 * through setters and DrawLine, then reads the public fields directly. The current layer and
 * colour stay in force from one call to the next, so the order of the setters decides where a line
 * ends up. A few tests also switch mayAdd on, which lets the device append colours to its table of
 * 16.
 */
#include <gtest/gtest.h>

#include "TestDevice.h"

// The exact search skips entry 0, so black is returned as 0 only by the fallback to the nearest
// colour.
TEST(OutputColors, SelectRgbSearchesFromOneAndFallsBackToNearest)
{
  auto d = MakeDevice();
  EXPECT_EQ(0, d->SelectRGBColor(0, 0, 0)); // entry 0 only as the nearest
  EXPECT_EQ(1, d->SelectRGBColor(255, 0, 0));
  EXPECT_EQ(1, d->currentColor);
  EXPECT_EQ(1, d->GetColor());
  // No entry matches (250, 10, 5), and the table may not grow yet, so the nearest entry, red at 1,
  // is returned and the size stays 16.
  EXPECT_EQ(1, d->SelectRGBColor(250, 10, 5));
  EXPECT_EQ(16u, d->colorTable.size());
  // With adding allowed, the same colour is appended instead of approximated. Its index is the old
  // table size, 16.
  d->mayAdd = true;
  EXPECT_EQ(16, d->SelectRGBColor(250, 10, 5));
  EXPECT_EQ(17u, d->colorTable.size());
  EXPECT_EQ(16, d->selectedColor);
}

TEST(OutputColors, WipeoutContrastAndGreyRamp)
{
  auto d = MakeDevice();
  d->mayAdd = true;
  // This global flag works once: the next SetColor call uses it up and clears it, so the second
  // SetColor(7) below really selects 7.
  forceContrastColor = true;
  d->SetColor(7); // entry 7 is white: black is chosen (appended)
  EXPECT_FALSE(forceContrastColor);
  ASSERT_GE(d->selectedColor, 0);
  EXPECT_TRUE(d->colorTable[static_cast<size_t>(d->selectedColor)].Equals(0, 0, 0));
  // Entry 0 is already black, but the exact search starts at 1 and misses it, so an appended entry
  // is expected.
  EXPECT_NE(0, d->selectedColor);
  d->SetColor(7);
  EXPECT_EQ(7, d->selectedColor);

  const int light = d->SetColor(255);
  EXPECT_TRUE(d->colorTable[static_cast<size_t>(light)].Equals(179, 179, 179));
  // The grey ramp depends on the background. Index 255 gives (179, 179, 179) on a light one and
  // pure white on a dark one, and white already exists as entry 7.
  d->SetDarkBackground(true);
  const int dark = d->SetColor(255);
  EXPECT_EQ(7, dark); // (255, 255, 255)
  // A grey found only as the nearest entry must not loop back into the ramp.
  auto base = MakeDevice();
  // All 256 entries are the same dark grey, so the grey wanted for 251 has no exact match and the
  // nearest search settles on the first entry.
  base->colorTable.assign(256, DrawColor(10, 10, 10));
  base->colorCount = 256;
  EXPECT_EQ(0, base->SetColor(251));
}

TEST(OutputColors, NamesAndHexTable)
{
  auto d = MakeDevice();
  d->SetColorTableEntry(8, 1, 2, 3);
  // Chosen so that each hex digit differs: 171, 205 and 239 are AB, CD and EF, which would show
  // swapped channels or digits.
  d->SetColorTableEntry(9, 171, 205, 239);
  d->SetColorTableEntry(10, 128, 0, 128);
  struct Case
  {
    int index;
    bool named;
    const char* name;
    const char* hex;
  };
  // Colours made of 0 and 255 use the three-digit form, the others six digits. Indexes outside the
  // table still get an answer: 255 is named white but written as #000, while 99 and -1 are named
  // black and written as #FFF.
  const std::vector<Case> cases = {
    {0, false, "black", "#000"},   {1, false, "red", "#F00"},       {2, false, "green", "#0F0"},
    {3, false, "yellow", "#FF0"},  {4, false, "blue", "#00F"},      {5, false, "magenta", "#F0F"},
    {6, false, "cyan", "#0FF"},    {7, false, "white", "#FFF"},     {8, false, "rgb(1,2,3)", "#010203"},
    {9, false, "rgb(171,205,239)", "#ABCDEF"}, {10, false, "rgb(128,0,128)", "#800080"},
    {255, false, "white", "#000"}, {99, false, "black", "#FFF"},    {-1, false, "black", "#FFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.name, d->ColorName(c.index, c.named)) << c.index;
    EXPECT_EQ(c.hex, d->ColorHex(c.index)) << c.index;
  }
  EXPECT_EQ("grey", d->ColorName(254, true));
  EXPECT_EQ("white", d->ColorName(255, true));
  EXPECT_EQ("black", d->ColorName(0, true));
  // Changing the background from 255 to 0 flips the hex values of the indexes outside the table:
  // 255 becomes #FFF and 99 becomes #000.
  d->SetBackgroundColor(0);
  EXPECT_EQ("#FFF", d->ColorHex(255));
  EXPECT_EQ("#000", d->ColorHex(99));
  // In mode 1 yellow, entry 3, is no longer #FF0 but #FFF, and its name turns to black. The
  // background is still 0 from the step above.
  d->SetColorMode(1);
  EXPECT_TRUE(d->IsMonochrome());
  EXPECT_EQ("#000", d->ColorHex(0));
  EXPECT_EQ("#FFF", d->ColorHex(3));
  EXPECT_EQ("black", d->ColorName(3, false));
  d->SetColorMode(2);
  EXPECT_TRUE(d->IsGrayscale());
  EXPECT_FALSE(d->IsMonochrome());
  // The weights give 3 + 11.8 + 3.3 = 18.1.
  EXPECT_DOUBLE_EQ(0.3 * 10 + 0.59 * 20 + 0.11 * 30, TRANS_BASE2::Luminance(10, 20, 30));
}

// The return value is 0 for a replaced entry and 1 otherwise. Index 40 does not stretch the table
// to 41 entries: the colour goes into the next slot, 16. Giving the same colour under -1 also
// returns 1 but leaves the size at 17.
TEST(OutputColors, TableEntriesReplaceOrAppend)
{
  auto d = MakeDevice();
  EXPECT_EQ(0, d->SetColorTableEntry(3, 1, 1, 1));
  EXPECT_EQ(1, d->SetColorTableEntry(40, 2, 2, 2));
  EXPECT_EQ(17u, d->colorTable.size());
  EXPECT_TRUE(d->colorTable[16].Equals(2, 2, 2));
  EXPECT_EQ(1, d->SetColorTableEntry(-1, 2, 2, 2));
  EXPECT_EQ(17u, d->colorTable.size());
}

// A name handed on from the last primitive shares its text and is settled at
// once; a name changed in place between two primitives is a new layer.
TEST(OutputColors, LayerNameChangedInPlaceIsALayerOfItsOwn)
{
  auto d = MakeDevice();
  const DrawPoint a(0, 0), b(10, 0), c(0, 10), e(10, 10);
  const OdString walls(L"Walls");
  d->SetLayerName(walls);
  d->DrawLine(a, b, Continuous(), 1, true, 0, 0);
  d->SetLayerName(walls);
  d->DrawLine(a, c, Continuous(), 1, true, 0, 0);
  d->layerName += L"2";
  d->DrawLine(b, e, Continuous(), 1, true, 0, 0);
  // Names that differ only in case count as separate layers here, so WALLS2 does not join Walls2.
  d->layerName.makeUpper();
  d->DrawLine(c, e, Continuous(), 1, true, 0, 0);

  const DrawView& v = d->views.front();
  ASSERT_EQ(3u, v.layers.size());
  const std::pair<const wchar_t*, size_t> expected[] = {{L"Walls", 2}, {L"Walls2", 1}, {L"WALLS2", 1}};
  auto layer = v.layers.begin();
  for (const auto& [name, lines] : expected) {
    EXPECT_TRUE(layer->name == OdString(name));
    ASSERT_EQ(1u, layer->paths.size());
    EXPECT_EQ(lines, layer->paths.front().lines.size());
    ++layer;
  }
}

TEST(OutputColors, RecordsAreGroupedByLayerAndColour)
{
  auto d = MakeDevice();
  const DrawPoint a(0, 0), b(10, 0), c(0, 10), e(10, 10);
  d->SetLayerName(OdString(L"Walls"));
  d->SetColor(1);
  d->DrawLine(a, b, Continuous(), 1, true, 0, 0);
  d->SetColor(3);
  d->DrawLine(a, c, Continuous(), 1, true, 0, 0);
  // Only the layer changes; colour 3 stays selected for the line on Doors.
  d->SetLayerName(OdString(L"Doors"));
  d->DrawLine(b, e, Continuous(), 1, true, 0, 0);
  // Going back to a layer and colour used before must reuse the existing layer and path. That is
  // why Walls ends with two paths, the first holding two lines, and not with a second Walls layer.
  d->SetLayerName(OdString(L"Walls"));
  d->SetColor(1);
  d->DrawLine(c, e, Continuous(), 1, true, 0, 0);
  d->SetLayerName(OdString());
  d->DrawLine(a, e, Continuous(), 1, true, 0, 0);

  const DrawView& v = d->views.front();
  ASSERT_EQ(3u, v.layers.size());
  auto layer = v.layers.begin();
  EXPECT_TRUE(layer->name == OdString(L"Walls"));
  ASSERT_EQ(2u, layer->paths.size());
  EXPECT_EQ(1, layer->paths.front().color);
  EXPECT_EQ(2u, layer->paths.front().lines.size());
  EXPECT_EQ(3, layer->paths.back().color);
  ++layer;
  EXPECT_TRUE(layer->name == OdString(L"Doors"));
  ++layer;
  EXPECT_TRUE(layer->name == OdString(L"0")); // an empty layer name files under "0"
  EXPECT_TRUE(d->GetLayerName() == OdString(L"0"));
}

TEST(OutputColors, NodeLayersAndGroupLayers)
{
  auto d = MakeDevice();
  d->SetLayerName(OdString(L"NODE_AB"));
  d->SetAttributes();
  EXPECT_TRUE(d->inNode);
  ASSERT_EQ(1u, d->nodes.size());
  EXPECT_TRUE(d->nodes.front().name == OdString(L"AB"));
  // Only a name of two letters or more after the prefix loses it: a node of
  // one letter keeps the whole layer name, as the bare prefix does.
  d->SetLayerName(OdString(L"NODE_A"));
  d->SetAttributes();
  EXPECT_TRUE(d->nodes.back().name == OdString(L"NODE_A"));
  d->SetLayerName(OdString(L"NODE_"));
  d->SetAttributes();
  EXPECT_TRUE(d->nodes.back().name == OdString(L"NODE_"));
  d->SetLayerName(OdString(L"NODE_AB"));
  d->SetAttributes();
  // The second NODE_AB finds the node made at the start, so there are three nodes and currentNode
  // points back at the first.
  EXPECT_EQ(3u, d->nodes.size());
  EXPECT_TRUE(d->currentNode == &d->nodes.front());

  d->SetLayerName(OdString(L"Walls"));
  d->DrawLine(DrawPoint(0, 0), DrawPoint(5, 0), Continuous(), 1, true, 0, 0);
  EXPECT_FALSE(d->inNode);
  // Lines drawn between BeginGroup and EndGroup go into the group's own layer list. The view's
  // Walls layer therefore holds only the lines before and after, two in all, and the group holds
  // one.
  d->BeginGroup(OdString(L"Door"));
  d->DrawLine(DrawPoint(0, 1), DrawPoint(5, 1), Continuous(), 1, true, 0, 0);
  d->EndGroup(OdString(L"Door"));
  d->DrawLine(DrawPoint(0, 2), DrawPoint(5, 2), Continuous(), 1, true, 0, 0);
  const DrawView& v = d->views.front();
  ASSERT_EQ(1u, v.layers.size());
  EXPECT_EQ(2u, v.layers.front().paths.front().lines.size());
  ASSERT_EQ(1u, v.groups.size());
  ASSERT_EQ(1u, v.groups.front().layers.size());
  EXPECT_TRUE(v.groups.front().layers.front().name == OdString(L"Walls"));
  EXPECT_EQ(1u, v.groups.front().layers.front().paths.front().lines.size());
}

TEST(OutputColors, LineWidthSettings)
{
  auto d = MakeDevice();
  // Scales below 0.01 are raised to 0.01.
  d->SetLineWidthScale(0.005);
  EXPECT_DOUBLE_EQ(0.01, d->GetLineWidthScale());
  d->SetLineWidthScale(2);
  EXPECT_DOUBLE_EQ(2, d->GetLineWidthScale());
  EXPECT_EQ(0, d->LineWidthIndex(0.3));
  d->standardWidths = {0.1, 0.25, 0.5};
  // A width must lie close to a standard one: 0.255 matches 0.25 at index 1, but 0.9 falls back to
  // 0 even though 0.5 at index 2 is the nearest. Index 0 is also the answer when no standard
  // widths are set.
  EXPECT_EQ(1, d->LineWidthIndex(0.255));
  EXPECT_EQ(0, d->LineWidthIndex(0.9));
}
