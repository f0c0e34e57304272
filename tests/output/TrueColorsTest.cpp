// Drawings of many true colours: the colour table and the layer buckets are
// found through indexes, and these must give exactly what a search of the
// table or of the layer's path list from the front would give.
#include <gtest/gtest.h>

#include <iterator>
#include <list>
#include <map>
#include <tuple>
#include <vector>

#include "TestDevice.h"

namespace {

struct Rgb
{
  int r, g, b;
};

// A scrambled run of distinct colours, with some of the initial table's
// colours and black (entry 0, never matched exactly) among them.
std::vector<Rgb> ManyColours(int count)
{
  std::vector<Rgb> colours = {{255, 0, 0}, {0, 0, 0}, {192, 192, 192}, {0, 128, 128}};
  for (int k = 1; static_cast<int>(colours.size()) < count; ++k) {
    const unsigned rgb = (static_cast<unsigned>(k) * 0x9E3779u) & 0xFFFFFFu;
    colours.push_back({static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb >> 16)});
  }
  return colours;
}

// The first entry from 1 up holding the colour, or -1.
int FirstExact(const std::vector<DrawColor>& table, const Rgb& c)
{
  for (size_t i = 1; i < table.size(); ++i)
    if (table[i].Equals(c.r, c.g, c.b))
      return static_cast<int>(i);
  return -1;
}

// The nearest of the first count entries; ties keep the lower index.
int Nearest(const std::vector<DrawColor>& table, int count, const Rgb& c)
{
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count && i < static_cast<int>(table.size()); ++i) {
    const long dr = table[static_cast<size_t>(i)].red - c.r;
    const long dg = table[static_cast<size_t>(i)].green - c.g;
    const long db = table[static_cast<size_t>(i)].blue - c.b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

} // namespace

TEST(OutputTrueColors, DistinctColoursKeepTheirIndexesAndOrder)
{
  auto d = MakeDevice();
  d->mayAdd = true;
  const std::vector<Rgb> colours = ManyColours(3000);

  std::vector<int> first;
  for (const Rgb& c : colours) {
    std::vector<DrawColor> before = d->colorTable;
    const int expected = FirstExact(before, c) >= 1 ? FirstExact(before, c) : static_cast<int>(before.size());
    const int index = d->SetRGBColor(c.r, c.g, c.b);
    ASSERT_EQ(expected, index);
    EXPECT_EQ(index, d->selectedColor);
    EXPECT_EQ(index, d->currentColor);
    first.push_back(index);
  }
  EXPECT_EQ(1, first[0]);   // (255, 0, 0) is entry 1
  EXPECT_EQ(16, first[1]);  // black is appended: entry 0 is never matched
  EXPECT_EQ(8, first[2]);
  EXPECT_EQ(15, first[3]);
  // New colours are appended in the order they were first met.
  ASSERT_EQ(16u + colours.size() - 3, d->colorTable.size());
  EXPECT_EQ(static_cast<int>(d->colorTable.size()), d->colorCount);
  for (size_t k = 1; k < colours.size(); ++k) {
    if (k == 2 || k == 3)
      continue;
    const DrawColor& entry = d->colorTable[static_cast<size_t>(first[k])];
    EXPECT_TRUE(entry.Equals(colours[k].r, colours[k].g, colours[k].b)) << k;
  }

  // The same colours again, in reverse: the same indexes, nothing appended.
  const size_t size = d->colorTable.size();
  for (size_t k = colours.size(); k-- > 0;)
    ASSERT_EQ(first[k], d->SetRGBColor(colours[k].r, colours[k].g, colours[k].b)) << k;
  EXPECT_EQ(size, d->colorTable.size());

  // Without appending, a known colour is still found exactly and an unknown one
  // takes the nearest entry below colorCount.
  d->mayAdd = false;
  EXPECT_EQ(first[1234], d->SelectRGBColor(static_cast<std::int16_t>(colours[1234].r),
                                           static_cast<std::int16_t>(colours[1234].g),
                                           static_cast<std::int16_t>(colours[1234].b)));
  const Rgb odd{3, 250, 77};
  ASSERT_EQ(-1, FirstExact(d->colorTable, odd));
  EXPECT_EQ(Nearest(d->colorTable, d->colorCount, odd), d->SetRGBColor(odd.r, odd.g, odd.b));
  EXPECT_EQ(size, d->colorTable.size());
}

TEST(OutputTrueColors, TableChangesKeepExactMatchesRight)
{
  auto d = MakeDevice();
  d->mayAdd = true;
  const std::vector<Rgb> colours = ManyColours(300);
  for (const Rgb& c : colours)
    d->SetRGBColor(c.r, c.g, c.b);

  auto expectAllFound = [&](const char* step) {
    const std::vector<Rgb> probes = ManyColours(320);
    for (size_t k = 0; k < probes.size(); ++k) {
      const int expected = FirstExact(d->colorTable, probes[k]);
      if (expected < 1)
        continue; // would append
      ASSERT_EQ(expected, d->SelectRGBColor(static_cast<std::int16_t>(probes[k].r),
                                            static_cast<std::int16_t>(probes[k].g),
                                            static_cast<std::int16_t>(probes[k].b)))
        << step << " " << k;
    }
  };

  // Overwriting the first holder of a colour that a later entry also holds
  // must make the later entry the match; a colour written below its first
  // holder must become the match at once.
  const DrawColor later = d->colorTable[200];
  d->SetColorTableEntry(5, later.red, later.green, later.blue);
  EXPECT_EQ(5, d->SetRGBColor(later.red, later.green, later.blue));
  d->SetColorTableEntry(5, 1, 2, 3);
  EXPECT_EQ(200, d->SetRGBColor(later.red, later.green, later.blue));
  d->SetColorTableEntry(200, 9, 9, 9);
  EXPECT_EQ(-1, FirstExact(d->colorTable, {later.red, later.green, later.blue}));
  const size_t size = d->colorTable.size();
  EXPECT_EQ(static_cast<int>(size), d->SetRGBColor(later.red, later.green, later.blue));
  expectAllFound("entries replaced");

  // Entries appended by the table loader, then a whole new palette.
  for (int i = 0; i < 40; ++i)
    d->SetColorTableEntry(100000, i, 200, 7);
  expectAllFound("entries appended");
  const int palette[4][3] = {{0, 0, 0}, {255, 255, 255}, {12, 34, 56}, {12, 34, 56}};
  d->LoadPalette(palette, 4);
  ASSERT_EQ(4u, d->colorTable.size());
  EXPECT_EQ(2, d->SelectRGBColor(12, 34, 56));
  expectAllFound("palette loaded");
  d->SetDarkBackground(false); // swaps entries 0 and 7 once per process when the table is long enough
  expectAllFound("background set");

  // A caller that changed the table itself and said so.
  d->colorTable.assign(50, DrawColor(10, 10, 10));
  d->colorCount = 50;
  d->InvalidateColorIndex();
  EXPECT_EQ(1, d->SelectRGBColor(10, 10, 10));
}

TEST(OutputTrueColors, PathsAreGroupedByLayerAndColourInOrderOfArrival)
{
  auto d = MakeDevice();
  d->mayAdd = true;
  const std::vector<Rgb> colours = ManyColours(400);
  const OdString layers[3] = {OdString(L"A"), OdString(L"B"), OdString(L"C")};

  // Expected: per layer, the colours in order of first arrival and the lines of
  // each colour in order of arrival (a line's x is its sequence number).
  std::map<int, std::vector<int>> colourOrder;
  std::map<std::pair<int, int>, std::vector<double>> linesOf;
  for (int i = 0; i < 2000; ++i) {
    const int layer = (i / 7) % 3;
    const Rgb& c = colours[static_cast<size_t>((i * 37) % 400)];
    d->SetLayerName(layers[layer]);
    const int index = d->SetRGBColor(c.r, c.g, c.b);
    d->DrawLine(DrawPoint(i, 0), DrawPoint(i, 5), Continuous(), 1, true, 0, 0);
    std::vector<int>& order = colourOrder[layer];
    if (linesOf.find({layer, index}) == linesOf.end())
      order.push_back(index);
    linesOf[{layer, index}].push_back(i);
  }

  auto check = [&](const DrawLayerList& got) {
    ASSERT_EQ(3u, got.size());
    int layer = 0;
    for (const DrawLayer& l : got) {
      EXPECT_TRUE(l.name == layers[layer]);
      const std::vector<int>& order = colourOrder[layer];
      ASSERT_EQ(order.size(), l.paths.size());
      size_t k = 0;
      for (const DrawPath& path : l.paths) {
        ASSERT_EQ(order[k], path.color) << layer << " " << k;
        EXPECT_TRUE(path.layer == layers[layer]);
        const std::vector<double>& xs = linesOf[{layer, path.color}];
        ASSERT_EQ(xs.size(), path.lines.size());
        for (size_t j = 0; j < xs.size(); ++j)
          EXPECT_EQ(xs[j], path.lines[j].start.x);
        ++k;
      }
      ++layer;
    }
  };
  check(d->views.front().layers);

  // A copy of the records (as a device's output hook may take) files further
  // primitives into its own paths, not into those of the original.
  DrawLayerList copy = d->views.front().layers;
  DrawLayer& first = copy.front();
  const int colour = colourOrder[0][3];
  DrawPath* found = first.pathIndex.Find(first.paths, colour);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(&*std::next(first.paths.begin(), 3), found);
  DrawLayerList moved = std::move(copy);
  DrawLayer& again = moved.front();
  EXPECT_EQ(&*std::next(again.paths.begin(), 3), again.pathIndex.Find(again.paths, colour));
  check(moved);
}

TEST(OutputTrueColors, PathIndexFollowsChangesOfTheList)
{
  DrawLayer layer;
  for (int color : {4, 9, 4, 2})
    layer.paths.emplace_back().color = color;
  EXPECT_EQ(&layer.paths.front(), layer.pathIndex.Find(layer.paths, 4)); // the first of two
  EXPECT_EQ(nullptr, layer.pathIndex.Find(layer.paths, 5));
  // Appended outside the device: indexed on the next look.
  layer.paths.emplace_back().color = 5;
  EXPECT_EQ(&layer.paths.back(), layer.pathIndex.Find(layer.paths, 5));
  // A colour changed behind the index: the old colour's next holder is found.
  layer.paths.front().color = 7;
  EXPECT_EQ(&*std::next(layer.paths.begin(), 2), layer.pathIndex.Find(layer.paths, 4));
  // Paths removed: the list is shorter, so the index starts over.
  layer.paths.pop_front();
  layer.paths.pop_front();
  EXPECT_EQ(&layer.paths.front(), layer.pathIndex.Find(layer.paths, 4));
  EXPECT_EQ(nullptr, layer.pathIndex.Find(layer.paths, 9));
  layer.paths.clear();
  EXPECT_EQ(nullptr, layer.pathIndex.Find(layer.paths, 4));
}
