// The table records of V7 files: views layout, colour table, level names,
// level symbology and custom line style names.
#include "V7SettingsKit.h"

using namespace v7settings;
using v7test::V7FileBuilder;

namespace
{
// A pattern for 256 colours of three bytes in which neighbouring bytes differ, so a table read one
// byte off would not match. Values wrap at 256: index 37 gives 262, stored as 6.
std::vector<std::uint8_t> ramp()
{
  std::vector<std::uint8_t> rgb(768);
  for (int i = 0; i < 768; ++i)
    rgb[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return rgb;
}
} // namespace

TEST(V7ColorMap, OnlyTheTableOfScreenZeroIsTheFilesColourTable)
{
  for (std::uint16_t screen : {0, 1})
  {
    V7FileBuilder file(false);
    addColorMap(file, screen, ramp(), field("pal.tbl", 8), 7);
    ReadList read(file.bytes());
    ASSERT_NE(read.list, nullptr);
    I_dgColorMap* map = odIsffInterface<I_dgColorMap>(read.list->getColorMap());
    EXPECT_EQ(read.records(5, 1).size(), screen == 0 ? 1u : 0u);
    // A table for another screen leaves no trace: it is missing from the list, and getColorMap
    // gives null, which odIsffInterface passes on as null.
    if (screen != 0)
    {
      EXPECT_EQ(map, nullptr);
      continue;
    }
    ASSERT_NE(map, nullptr);
    const std::vector<std::uint8_t> rgb = ramp();
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), map->getColorsForRead()));
    // Both getters hand out the same storage, so a change made through the one is seen through the
    // other.
    EXPECT_EQ(map->getColors(), map->getColorsForRead());
  }
}

TEST(V7ColorMap, NamesFillSixtyFourPlacesCountingTheirStoredLength)
{
  // The blanks are 64 minus the stored length, not minus the characters shown. In the third case
  // the two zero bytes are dropped from the text but still count: three letters and 64 - 5 = 59
  // blanks make 62 characters. A name of 70 bytes is neither padded nor cut to 64.
  struct Case
  {
    std::vector<std::uint8_t> bytes;
    std::uint16_t length;
    std::string text;  // before the blanks
    int blanks;
  } cases[] = {
    {field("ten_bytes!", 10), 10, "ten_bytes!", 54},
    {std::vector<std::uint8_t>(70, 'x'), 70, std::string(70, 'x'), 0},
    {{'a', 0, 'b', 0, 'c'}, 5, "abc", 59},
    {{}, 0, "", 64},
  };
  for (const Case& c : cases)
  {
    V7FileBuilder file(false);
    addColorMap(file, 0, ramp(), c.bytes, c.length);
    ReadList read(file.bytes());
    const std::vector<CRecHeader*> maps = read.records(5, 1);
    ASSERT_EQ(maps.size(), 1u);
    const CIsffColorMap* map = dynamic_cast<CIsffColorMap*>(maps.front());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getName(), OdString((c.text + std::string(c.blanks, ' ')).c_str())) << c.text;
    EXPECT_EQ(map->getNameLength(), c.length);
  }
}

TEST(V7ColorMap, SetColorsCopiesOnlyRangesInsideTheTable)
{
  // No byte here is zero, so in a map that starts out all zero the number of non-zero bytes is the
  // number copied.
  const std::uint8_t three[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case
  {
    // A range fits when start is not negative and start + count is at most 256: 253 + 3 = 256 is
    // copied, 254 + 3 = 257 is not. A range that does not fit is skipped whole, not shortened.
    int start, count;
    bool copied;
  } cases[] = {{0, 3, true}, {253, 3, true}, {254, 3, false}, {-1, 2, false}, {255, 1, true}};
  for (const Case& c : cases)
  {
    CIsffColorMap map;
    // The result is 0 for refused ranges too, so a caller cannot tell from it whether the colours
    // were copied.
    EXPECT_EQ(map.setColors(c.start, c.count, three), 0);
    const OdUInt8* rgb = map.getColorsForRead();
    int nonZero = 0;
    for (int i = 0; i < 768; ++i)
      nonZero += rgb[i] != 0;
    EXPECT_EQ(nonZero, c.copied ? 3 * c.count : 0) << c.start << " " << c.count;
    if (c.copied)
      EXPECT_EQ(rgb[3 * c.start], 1);
  }
  CIsffColorMap fresh;
  EXPECT_EQ(fresh.getName().getLength(), 64);
  EXPECT_EQ(fresh.getNameLength(), 25);
}

TEST(V7NamedLevels, LaterRecordsReplaceEarlierNamesAndWithinARecordTheFirstWins)
{
  V7FileBuilder file(false);
  // Level 5 stands twice in this record and its first entry, FIRST, is kept. The later record then
  // puts LATER in its place at index 0 and adds level 9 at the end, so the order is 5, 7, 9.
  addLevelNames(file, {{5, "FIRST", "one", 1}, {7, "SEVEN", "", 2}, {5, "IGNORED", "x", 3}});
  // Entries of form 1 go into a list of their own, with its own count and indices, and do not
  // disturb the level entries read before and after them.
  addNameEntries(file, {{"NAMED", 11, 12}, {"OTHER", 13, 14}});
  addLevelNames(file, {{5, "LATER", "two", 4}, {9, "NINE", "c9", 5}});
  ReadList read(file.bytes());
  // Every level name record feeds the one object of the first.
  ASSERT_EQ(read.records(66, 6).size(), 1u);
  I_dgNamedLevel* named = read.first<I_dgNamedLevel>(66, 6);
  ASSERT_NE(named, nullptr);
  ASSERT_EQ(named->getLevelEntryCount(), 3u);
  EXPECT_EQ(named->getLevelNumber(0), 5);
  EXPECT_EQ(named->getLevelName(0), OdString(L"LATER"));
  EXPECT_EQ(named->getLevelComment(0), OdString(L"two"));
  EXPECT_EQ(named->getLevelAttributes(0), 4);
  EXPECT_EQ(named->getLevelName(1), OdString(L"SEVEN"));
  EXPECT_EQ(named->getLevelNumber(2), 9);
  ASSERT_EQ(named->getNameEntryCount(), 2u);
  EXPECT_EQ(named->getNameEntryName(1), OdString(L"OTHER"));
  EXPECT_EQ(named->getNameEntryP(0), 11);
  EXPECT_EQ(named->getNameEntryQ(1), 14);
}

TEST(V7NamedLevels, IndicesOutOfRangeFailAndLeaveTheEntries)
{
  CIsffNamedLevel named;
  named.setLevelEntryCount(2);
  named.setNameEntryCount(1);
  named.setLevelName(1, L"B");
  named.setLevelNumber(1, 12);
  named.setNameEntryQ(0, 3);
  // Covers every getter and setter that takes an index, mostly with the index equal to the count,
  // which is the first one past the end.
  const std::vector<std::function<void()>> outOfRange = {
    [&] { named.getLevelName(2); },        [&] { named.getLevelComment(5); },
    [&] { named.getLevelNumber(2); },      [&] { named.getLevelAttributes(2); },
    [&] { named.getNameEntryName(1); },    [&] { named.getNameEntryP(1); },
    [&] { named.getNameEntryQ(1); },       [&] { named.setLevelName(2, L"X"); },
    [&] { named.setLevelComment(2, L"X"); }, [&] { named.setLevelNumber(2, 1); },
    [&] { named.setLevelAttributes(2, 1); }, [&] { named.setNameEntryName(1, L"X"); },
    [&] { named.setNameEntryP(1, 1); },    [&] { named.setNameEntryQ(1, 1); },
  };
  for (const auto& call : outOfRange)
    EXPECT_EQ(codeOf(call), eInvalidIndex);
  EXPECT_EQ(named.getLevelName(1), OdString(L"B"));
  EXPECT_EQ(named.getLevelNumber(1), 12);
  EXPECT_EQ(named.getNameEntryQ(0), 3);
  // Shrinking the count drops the entries at the end, so index 1, valid a moment ago, is now
  // refused.
  named.setLevelEntryCount(1);
  EXPECT_EQ(named.getLevelEntryCount(), 1u);
  EXPECT_EQ(codeOf([&] { named.getLevelName(1); }), eInvalidIndex);
}

TEST(V7LevelSymbology, SixtyFourLevelsAndTheFourFlagBits)
{
  std::vector<std::uint16_t> words(64);
  // Gives each level its own word, from 0 for level 1 to 0x3F07 for level 64, so that a level read
  // from the wrong place is noticed.
  for (int i = 0; i < 64; ++i)
    words[i] = static_cast<std::uint16_t>(0x100 * i + i % 8);
  struct Case
  {
    std::int32_t flags;
    // f16Clear is the inverse of its bit: it is true while bit 16 is 0, so flags of 0 give true
    // here and false for the other three.
    bool f16Clear, f17, f18, f31;
  } cases[] = {{0, true, false, false, false},
               {0x10000, false, false, false, false},
               {0x60000, true, true, true, false},
               {static_cast<std::int32_t>(0x80000000u), true, false, false, true}};
  for (const Case& c : cases)
  {
    V7FileBuilder file(false);
    addLevelSymbology(file, c.flags, words);
    // A second record, all zeros. Unlike level name records the two are not merged: both stay in
    // the list.
    addLevelSymbology(file, 0, {});
    ReadList read(file.bytes());
    const std::vector<CRecHeader*> all = read.records(10, 0);
    ASSERT_EQ(all.size(), 2u);
    // The first of the file is the file's.
    EXPECT_EQ(read.list->getLevelSymbology(), all.front());
    I_dgLevelSymbology* s = odIsffInterface<I_dgLevelSymbology>(all.front());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getFlag16Clear(), c.f16Clear);
    EXPECT_EQ(s->getFlag17(), c.f17);
    EXPECT_EQ(s->getFlag18(), c.f18);
    EXPECT_EQ(s->getFlag31(), c.f31);
    // Levels count from 1, so level n is word n - 1 of the record, and 0 is as much out of range
    // as 65.
    EXPECT_EQ(s->getSymbology(1), words[0]);
    EXPECT_EQ(s->getSymbology(64), words[63]);
    EXPECT_EQ(codeOf([&] { s->getSymbology(0); }), eInvalidIndex);
    EXPECT_EQ(codeOf([&] { s->getSymbology(65); }), eInvalidIndex);
  }
  CIsffLevelSymbology s;
  // Clearing this property sets bit 16 (0x10000). Together with bit 31, and with bit 17 set and
  // taken back, the flags come to 0x80010000.
  s.setFlag16Clear(false);
  s.setFlag31(true);
  s.setFlag17(true);
  s.setFlag17(false);
  EXPECT_EQ(s.getFlags(), 0x80010000u);
  s.setSymbology(64, 0xABCD);
  EXPECT_EQ(s.getSymbology(64), 0xABCD);
  EXPECT_EQ(codeOf([&] { s.setSymbology(65, 1); }), eInvalidIndex);
}

TEST(V7LineStyleNames, EntriesUntilTheFirstWithoutAName)
{
  struct Case
  {
    std::vector<std::pair<std::int32_t, std::string>> entries;
    // An empty name ends the list whatever its number: with {3, ""} in front, "After" is never
    // reached and nothing is kept.
    std::size_t kept;
  } cases[] = {{{{7, "Dash"}, {0x10000005, "Border"}}, 2}, {{{3, ""}, {4, "After"}}, 0}, {{}, 0}};
  for (const Case& c : cases)
  {
    V7FileBuilder file(false);
    addLineStyleNames(file, c.entries);
    ReadList read(file.bytes());
    I_dgCustLineStyles* styles = read.first<I_dgCustLineStyles>(66, 23);
    ASSERT_NE(styles, nullptr);
    ASSERT_EQ(styles->getEntryCount(), c.kept);
    for (std::size_t i = 0; i < c.kept; ++i)
    {
      EXPECT_EQ(styles->getEntry(static_cast<OdUInt32>(i))->number, c.entries[i].first);
      EXPECT_EQ(styles->getEntry(static_cast<OdUInt32>(i))->name, OdString(c.entries[i].second.c_str()));
    }
    EXPECT_EQ(codeOf([&] { styles->getEntry(static_cast<OdUInt32>(c.kept)); }), eInvalidIndex);
  }
  CIsffCustLineStyleDef def;
  def.setEntryCount(2);
  IsffLineStyleEntry e;
  e.number = 9;
  e.name = L"Nine";
  def.setEntry(1, e);
  EXPECT_EQ(def.getEntry(1)->name, OdString(L"Nine"));
  // Entries made by setEntryCount start with empty names, and here an empty name ends nothing:
  // entry 1 stays reachable behind it.
  EXPECT_TRUE(def.getEntry(0)->name.isEmpty());
  EXPECT_EQ(codeOf([&] { def.setEntry(2, e); }), eInvalidIndex);
}

TEST(V7ViewsLayout, SlotsNotInUseKeepNoRectangle)
{
  V7FileBuilder file(false);
  // The first number of each slot tells whether it is in use, and any value but 0 will do, as the
  // 2 in the third slot shows. The second slot has 0, so its stored 5, 6, 7, 8 read as zeros.
  addViewsLayout(file, {1, 2, 3, 4}, {{1, {10, 20, 300, 400}}, {0, {5, 6, 7, 8}}, {2, {0, 0, 1, 1}}});
  ReadList read(file.bytes());
  I_dgViewsLayout* layout = read.first<I_dgViewsLayout>(66, 7);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(std::vector<OdUInt16>(layout->getLayoutValues(), layout->getLayoutValues() + 4),
            (std::vector<OdUInt16>{1, 2, 3, 4}));
  struct Rect
  {
    OdUInt16 x0, y0, x1, y1;
  } expect[] = {{10, 20, 300, 400}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}};
  for (int v = 0; v < 4; ++v)
  {
    const IsffViewRect* r = layout->getViewRect(v);
    EXPECT_EQ(r->x0, expect[v].x0) << v;
    EXPECT_EQ(r->y0, expect[v].y0) << v;
    EXPECT_EQ(r->x1, expect[v].x1) << v;
    EXPECT_EQ(r->y1, expect[v].y1) << v;
  }
  // Eight views: any other index is refused, the rectangles unchanged.
  CIsffViewsLayout* record = dynamic_cast<CIsffViewsLayout*>(read.records(66, 7).front());
  for (int index : {-1, 8, 100})
  {
    EXPECT_EQ(codeOf([&] { layout->getViewRect(index); }), eInvalidIndex) << index;
    EXPECT_EQ(codeOf([&] { record->setViewRect(index, IsffViewRect()); }), eInvalidIndex) << index;
  }
  // Index 7 is the last view. The record and the interface are one object, so the rectangle set
  // through the class is read back through layout.
  record->setViewRect(7, IsffViewRect{1, 2, 3, 4});
  EXPECT_EQ(layout->getViewRect(7)->x1, 3);
}
